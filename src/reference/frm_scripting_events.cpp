#include "reference/frm_scripting_events.h"

#include "documents/loaded_forms.h"
#include "platform/failure_report.h"
#include "platform/late_keys.h"
#include "shared/twips.h"

#include <QCloseEvent>
#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace {

QPointer<frmScriptingEvents> &Open_Window()
{
    static QPointer<frmScriptingEvents> window;
    return window;
}

} // namespace

QByteArray Scripting_Events_Text()
{
    QFile file(QStringLiteral(":/reference/scripting_events.txt"));
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(file.errorString());
    return file.readAll();
}

frmScriptingEvents::frmScriptingEvents()
{
    setObjectName(QStringLiteral("frmScriptingEvents"));
    focus_return_ = std::make_unique<platform::Focus_Return>(this);
    platform::Forward_Late_Keys(*this);
    setWindowTitle(QStringLiteral("Scripting Events"));

    // Created in tab order: the button first, so it holds the focus when the window opens.
    cmd_ok_ = new QPushButton(QStringLiteral("OK"), this);
    cmd_ok_->setObjectName(QStringLiteral("cmdOK"));
    cmd_ok_->setGeometry(Twips_Rect(3600, 6120, 975, 375));
    connect(cmd_ok_, &QPushButton::clicked, this, &frmScriptingEvents::cmdOK_Click);

    text1_ = new QPlainTextEdit(this);
    text1_->setObjectName(QStringLiteral("Text1"));
    text1_->setAccessibleName(QStringLiteral("Scripting events"));
    text1_->setGeometry(Twips_Rect(0, 0, 8175, 6015));
    text1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text1_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text1_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Locked: the reader scrolls, selects and copies, but cannot change the reference.
    text1_->setReadOnly(true);
    text1_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text1_->setPlainText(QString::fromLatin1(Scripting_Events_Text()));

    setTabOrder(cmd_ok_, text1_);
    cmd_ok_->setFocus();
    // The controls keep their designed places: no layout, so resizing moves nothing.
    resize(sizeHint());
}

QSize frmScriptingEvents::sizeHint() const
{
    return {Twips_To_Pixels_X(8205), Twips_To_Pixels_Y(6585)};
}

void frmScriptingEvents::cmdOK_Click()
{
    close();
}

void frmScriptingEvents::closeEvent(QCloseEvent *event)
{
    Loaded_Forms::Remove(this);
    event->accept();
    platform::Delete_When_Keys_Are_In(*this);
}

frmScriptingEvents *Open_Scripting_Events()
{
    frmScriptingEvents *window = Open_Window();
    // A closed window waits for its deletion hidden; it no longer counts as open.
    return window && window->isVisible() ? window : nullptr;
}

void mnu_ScrptingEvents_Click()
{
    Run_Reporting_Failures([] {
        if (frmScriptingEvents *open = Open_Scripting_Events()) {
            open->setWindowState((open->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
            open->raise();
            open->activateWindow();
            return;
        }
        auto *window = new frmScriptingEvents;
        Open_Window() = window;
        Loaded_Forms::Add(window);
        window->show();
        window->activateWindow();
    });
}
