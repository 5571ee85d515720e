#pragma once

#include "documents/com_dialog.h"
#include "documents/open_documents.h"

#include <QList>
#include <QMainWindow>

#include <memory>

class QAction;
class QMdiArea;
class QToolBar;
class Status_Bar;

// The main window: the frame around every document window, with the menu tree, the toolbar,
// the status bar and the shared file dialog.
class Mdi_Frm_Main : public QMainWindow {
    Q_OBJECT
public:
    Mdi_Frm_Main();

    // Builds the window's menus, toolbar and status bar and runs its load step; not yet shown.
    void Load();

    // The document windows, handed to every command that works on them.
    Open_Documents &Documents() { return *documents_; }

    QMdiArea *Mdi_Area() const { return mdi_area_; }
    QToolBar *tbToolBar() const { return toolbar_; }
    Status_Bar *StatusBar() const { return status_bar_; }
    // The toolbar's ten items in order, separators included; index 1 is the first.
    const QList<QAction *> &Toolbar_Items() const { return toolbar_items_; }
    QAction *Menu_Entry(const QString &name) const;

    // The one file dialog of the main window, shared by the file commands.
    Common_Dialog Com_Dialog;

    // A toolbar click by button index: 1 New, 2 Open, 3 Save, 7 Cut, 8 Copy, 9 Paste; any other
    // index (the print button, a separator) starts nothing. The buttons run the menu entries'
    // very commands whatever the entries' enabled states.
    void tbToolBar_ButtonClick(int index);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Create_Menus();
    void Create_Toolbar();
    void Create_Status_Bar();
    void Form_Load();

    QMdiArea *mdi_area_ = nullptr;
    std::unique_ptr<Open_Documents> documents_;
    QToolBar *toolbar_ = nullptr;
    Status_Bar *status_bar_ = nullptr;
    QList<QAction *> toolbar_items_;
};

// Exit: ends the program at once.
void mnu_Exit_Click();
