#pragma once

#include "platform/focus_return.h"

#include <QByteArray>
#include <QWidget>

#include <memory>

class QPlainTextEdit;
class QPushButton;

// The reference of the game server's scripting events: which routines a script declares to
// receive each event, and the parameters the server passes. A window of its own, not owned by
// the main window, so it stays open (and keeps the program running) after the main window closes.
class frmScriptingEvents : public QWidget {
    Q_OBJECT
public:
    frmScriptingEvents();

    QPlainTextEdit *Text1() const { return text1_; }
    QPushButton *cmdOK() const { return cmd_ok_; }

    // The designed client area, 8205 x 6585 twips.
    QSize sizeHint() const override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void cmdOK_Click();

    QPushButton *cmd_ok_ = nullptr;
    QPlainTextEdit *text1_ = nullptr;
    // Gives the focus back to where it was when the window opened, once it has closed.
    std::unique_ptr<platform::Focus_Return> focus_return_;
};

// The reference text exactly as stored: printable ASCII, every line ended by CR LF.
QByteArray Scripting_Events_Text();

// The reference window that is open now, or none.
frmScriptingEvents *Open_Scripting_Events();

// Opens the reference window, or brings the one that is open to the front.
void mnu_ScrptingEvents_Click();
