#include "platform/answer_keys.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QMessageBox>
#include <QShortcutEvent>

namespace platform {

namespace {

class Answer_Keys final : public QObject {
public:
    explicit Answer_Keys(QMessageBox &box)
        : QObject(&box)
        , box_(&box)
    {
        setObjectName(QStringLiteral("Answer_Keys"));
        box.installEventFilter(this);
        for (QAbstractButton *button : box.buttons())
            button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Shortcut) {
            // A button hears only its own access key; one shared by two buttons moves the focus.
            auto *button = qobject_cast<QAbstractButton *>(watched);
            if (!button || static_cast<QShortcutEvent *>(event)->isAmbiguous())
                return false;
            return Click(button);
        }
        if (event->type() != QEvent::KeyPress || watched != box_)
            return false;
        // The box answers a plain letter for the button it is the access key of.
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier))
            return false;
        for (QAbstractButton *button : box_->buttons()) {
            const QKeySequence shortcut = button->shortcut();
            if (!shortcut.isEmpty() && shortcut[0].key() == key->key())
                return Click(button);
        }
        return false;
    }

private:
    static bool Click(QAbstractButton *button)
    {
        if (!button->isEnabled() || !button->isVisible())
            return false;
        button->click();
        return true;
    }

    QMessageBox *box_;
};

} // namespace

void Answer_At_Once(QMessageBox &box)
{
    if (!box.findChild<QObject *>(QStringLiteral("Answer_Keys"), Qt::FindDirectChildrenOnly))
        new Answer_Keys(box);
}

} // namespace platform
