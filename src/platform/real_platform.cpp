#include "platform/activation_from_x_focus.h"
#include "platform/answer_keys.h"
#include "platform/box_stacking.h"
#include "platform/failure_report.h"
#include "platform/focus_return.h"
#include "platform/late_keys.h"
#include "platform/real_box_button_press.h"
#include "platform/real_factories.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScreen>
#include <QSettings>

namespace platform {

namespace {

// A box never grows beyond the screen, whatever it is given to say: a compiler's log line can be
// one word of 64 KiB. A text that would not fit into half the screen's width and height as the
// box lays it out goes into a read-only text view of that size instead, which breaks a line
// anywhere when it must and scrolls; the text stays whole there, to read, select and copy, also
// for a screen reader. Shorter texts keep the plain label of the box.
void Put_Text(QMessageBox &box, const QString &text)
{
    const QScreen *screen = box.parentWidget() ? box.parentWidget()->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 640, 480);
    // The widest a box's label gets before it wraps, and the room it may take.
    const QSize room(qMin(available.width() / 2, 500), available.height() / 2);
    QLabel *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    const QRect needed = QFontMetrics(label ? label->font() : box.font())
                             .boundingRect(QRect(QPoint(), QSize(room.width(), QWIDGETSIZE_MAX)),
                                           Qt::TextWordWrap | Qt::TextExpandTabs, text);
    const int index = label && grid ? grid->indexOf(label) : -1;
    if ((needed.width() <= room.width() && needed.height() <= room.height()) || index < 0) {
        box.setText(text);
        return;
    }
    int row = 0;
    int column = 0;
    int row_span = 0;
    int column_span = 0;
    grid->getItemPosition(index, &row, &column, &row_span, &column_span);
    label->hide();
    auto *view = new QPlainTextEdit(&box);
    view->setObjectName(QStringLiteral("Message_Text"));
    view->setReadOnly(true);
    view->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    view->setPlainText(text);
    view->setFixedSize(room);
    grid->addWidget(view, row, column, row_span, column_span);
}

// A box closed by its close box or by Escape, before the box turns that into a button.
class Dismissal_Watch final : public QObject {
public:
    using QObject::QObject;

    bool dismissed = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A box closes itself after a button too; only the window system's close is the user's.
        const bool escape = event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Cancel);
        if (dismissed || (!escape && !(event->type() == QEvent::Close && event->spontaneous())))
            return false;
        dismissed = true;
        static_cast<QDialog *>(watched)->reject();
        return true;
    }
};

class Qt_Message_Boxes final : public Message_Boxes {
public:
    Box_Answer Show(const Box_Request &request) override
    {
        // Made first, so that it hands the focus back after the box has gone.
        const Focus_Return focus_return;
        const Closing_Window<QMessageBox> box(new QMessageBox(focus_return.Owner()));
        box->setObjectName(QStringLiteral("Message_Box"));
        box->setWindowTitle(request.title.value_or(QStringLiteral("VELKIDE")));
        switch (request.icon) {
        case Box_Icon::None: box->setIcon(QMessageBox::NoIcon); break;
        case Box_Icon::Critical: box->setIcon(QMessageBox::Critical); break;
        case Box_Icon::Question: box->setIcon(QMessageBox::Question); break;
        case Box_Icon::Exclamation: box->setIcon(QMessageBox::Warning); break;
        }
        switch (request.buttons) {
        case Box_Buttons::Ok:
            box->setStandardButtons(QMessageBox::Ok);
            box->setDefaultButton(QMessageBox::Ok);
            break;
        case Box_Buttons::Yes_No:
            box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box->setDefaultButton(QMessageBox::Yes);
            break;
        case Box_Buttons::Yes_No_Cancel:
            box->setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            box->setDefaultButton(QMessageBox::Yes);
            break;
        }
        if (!request.informative_text.isEmpty()) {
            box->setInformativeText(request.informative_text);
            // Captions are file names, never markup.
            if (auto *informative = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
                informative->setTextFormat(Qt::PlainText);
        }
        // Last, as the icon and the buttons lay the box out anew.
        Put_Text(*box, request.text);
        Answer_At_Once(*box);
        Forward_Late_Keys(*box);
        auto *dismissal = new Dismissal_Watch(box.get());
        if (request.may_go_unanswered)
            box->installEventFilter(dismissal);
        Place_Box(*box);
        const int result = box->exec();
        if (dismissal->dismissed)
            return Box_Answer::Unanswered;
        switch (result) {
        case QMessageBox::Yes: return Box_Answer::Yes;
        case QMessageBox::No: return Box_Answer::No;
        case QMessageBox::Cancel: return Box_Answer::Cancel;
        default:
            // Escape on a Yes/No box: the box cannot be dismissed without an answer on
            // Windows either; treat it as the non-committal button.
            return request.buttons == Box_Buttons::Ok ? Box_Answer::Ok
                   : request.buttons == Box_Buttons::Yes_No ? Box_Answer::No
                                                            : Box_Answer::Cancel;
        }
    }
};

// Values live in an INI file in the user's configuration folder, one file per application,
// one group per section.
class Ini_Settings_Store final : public Settings_Store {
public:
    QString Get_Setting(const QString &application, const QString &section, const QString &key,
                        const QString &default_value) override
    {
        QSettings store(QSettings::IniFormat, QSettings::UserScope, application, application);
        return store.value(section + QLatin1Char('/') + key, default_value).toString();
    }
};

class Qt_Clipboard final : public Clipboard {
public:
    void Clear() override { QGuiApplication::clipboard()->clear(); }
    void Set_Text(const QString &text) override { QGuiApplication::clipboard()->setText(text); }
    QString Get_Text() override { return QGuiApplication::clipboard()->text(); }
};

class System_Clock final : public Clock {
public:
    QDate Utc_Date() override { return QDateTime::currentDateTimeUtc().date(); }
};

// xdg-open is the desktop's own URL handler. It gets the address as its one argument, never
// through a shell, and runs detached: the program neither waits for it nor keeps its process.
class Desktop_Url_Opener final : public Url_Opener {
public:
    void Open_Url(const QString &address) override
    {
        QProcess handler;
        handler.setProgram(QStringLiteral("xdg-open"));
        handler.setArguments({address});
        handler.setStandardInputFile(QProcess::nullDevice());
        if (!handler.startDetached())
            throw Failure(handler.errorString());
    }
};

} // namespace

std::unique_ptr<Message_Boxes> Make_Real_Message_Boxes()
{
    Press_Box_Buttons_At_Once();
    return std::make_unique<Qt_Message_Boxes>();
}
std::unique_ptr<Settings_Store> Make_Real_Settings_Store() { return std::make_unique<Ini_Settings_Store>(); }
std::unique_ptr<Clipboard> Make_Real_Clipboard() { return std::make_unique<Qt_Clipboard>(); }
std::unique_ptr<Clock> Make_Real_Clock() { return std::make_unique<System_Clock>(); }
std::unique_ptr<Url_Opener> Make_Real_Url_Opener() { return std::make_unique<Desktop_Url_Opener>(); }

std::unique_ptr<Platform> Make_Real_Platform()
{
    auto sys = std::make_unique<Platform>();
    // Where the focus was is known from the first box on, and the active window follows the X
    // focus where the toolkit loses track of it.
    Follow_The_Focus();
    Follow_X_Focus_Into_Activation();
    sys->boxes = Make_Real_Message_Boxes();
    sys->dialogs = Make_Real_File_Dialogs();
    sys->settings = Make_Real_Settings_Store();
    sys->clipboard = Make_Real_Clipboard();
    sys->clock = Make_Real_Clock();
    sys->keys = Make_Real_Keyboard_Locks();
    sys->processes = Make_Real_Processes();
    sys->urls = Make_Real_Url_Opener();
    sys->stacking = Make_Real_Window_Stacking();
    return sys;
}

} // namespace platform
