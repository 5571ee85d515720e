#include "platform/real_parts.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDesktopServices>
#include <QMessageBox>
#include <QSettings>
#include <QUrl>

namespace platform {

namespace {

class Qt_Message_Boxes final : public Message_Boxes {
public:
    Box_Answer Show(const Box_Request &request) override
    {
        QMessageBox box(QApplication::activeWindow());
        box.setObjectName(QStringLiteral("Message_Box"));
        box.setText(request.text);
        box.setWindowTitle(request.title.value_or(QStringLiteral("VELKIDE")));
        switch (request.icon) {
        case Box_Icon::None: box.setIcon(QMessageBox::NoIcon); break;
        case Box_Icon::Critical: box.setIcon(QMessageBox::Critical); break;
        case Box_Icon::Question: box.setIcon(QMessageBox::Question); break;
        case Box_Icon::Exclamation: box.setIcon(QMessageBox::Warning); break;
        }
        switch (request.buttons) {
        case Box_Buttons::Ok:
            box.setStandardButtons(QMessageBox::Ok);
            box.setDefaultButton(QMessageBox::Ok);
            break;
        case Box_Buttons::Yes_No:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.setDefaultButton(QMessageBox::Yes);
            break;
        case Box_Buttons::Yes_No_Cancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            box.setDefaultButton(QMessageBox::Yes);
            break;
        }
        switch (box.exec()) {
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

class Desktop_Url_Opener final : public Url_Opener {
public:
    void Open_Url(const QString &address) override { QDesktopServices::openUrl(QUrl(address)); }
};

} // namespace

std::unique_ptr<Message_Boxes> Make_Real_Message_Boxes() { return std::make_unique<Qt_Message_Boxes>(); }
std::unique_ptr<Settings_Store> Make_Real_Settings_Store() { return std::make_unique<Ini_Settings_Store>(); }
std::unique_ptr<Clipboard> Make_Real_Clipboard() { return std::make_unique<Qt_Clipboard>(); }
std::unique_ptr<Clock> Make_Real_Clock() { return std::make_unique<System_Clock>(); }
std::unique_ptr<Url_Opener> Make_Real_Url_Opener() { return std::make_unique<Desktop_Url_Opener>(); }

std::unique_ptr<Platform> Make_Real_Platform()
{
    auto sys = std::make_unique<Platform>();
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
