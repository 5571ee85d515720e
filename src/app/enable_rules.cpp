/*
 * Ties the enabled state of listed menu entries to whether a document is active, matching menus
 * and actions to a constant table by object name. Installation hooks the menus present at that
 * moment, and each opening then recomputes the states.
 */
#include "app/enable_rules.h"

#include "documents/open_documents.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <iterator>

namespace {

struct Enable_Rule {
    const char *menu;
    const char *entries[5]; // unused places are nullptr
};

// A name that matches no object name is skipped silently, so renaming a menu or action must be
// repeated here.
constexpr Enable_Rule kEnableRules[] = {
    {"mnu_File", {"mnu_Close", "mnu_Close_All", "mnu_Close_All_Without_Save", "mnu_Save", "mnu_Save_As"}},
    {"mnu_Edit", {"mnu_Copy", "mnu_Cut", "mnu_Paste", "mnu_Search", nullptr}},
    {"mnu_Window", {"mnu_Cascade", "mnu_Horizontal", "mnu_Symbols", "mnu_Vertical", nullptr}},
    {"mnu_Compile", {"mnu_Test", nullptr, nullptr, nullptr, nullptr}},
};

const Enable_Rule *Rule_Of(const QMenu &menu)
{
    for (const Enable_Rule &rule : kEnableRules) {
        if (menu.objectName() == QLatin1String(rule.menu))
            return &rule;
    }
    return nullptr;
}

} // namespace

void Run_Enable_Rule(QMenu &menu, const Open_Documents &documents)
{
    const Enable_Rule *rule = Rule_Of(menu);
    if (!rule)
        return;
    const bool enabled = documents.Active() != nullptr;
    for (QAction *entry : menu.actions()) {
        for (const char *name : rule->entries) {
            // Without the null check, an unused place would compare as an empty string and match
            // actions without an object name.
            if (name && entry->objectName() == QLatin1String(name))
                entry->setEnabled(enabled);
        }
    }
}

void Install_Enable_Rules(QMenuBar &menu_bar, const Open_Documents &documents)
{
    for (QAction *top : menu_bar.actions()) {
        QMenu *menu = top->menu();
        if (!menu || !Rule_Of(*menu))
            continue;
        // The lambda keeps a reference, so the documents must outlive the menu, whose destruction
        // ends the connection.
        QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, &documents] { Run_Enable_Rule(*menu, documents); });
    }
}
