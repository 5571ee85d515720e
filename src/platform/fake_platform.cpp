#include "platform/fake_platform.h"

#include "platform/failure_report.h"
#include "platform/real_parts.h"

#include <QWidget>

namespace platform {

Box_Answer Fake_Message_Boxes::Show(const Box_Request &request)
{
    shown << request;
    // The hook runs before the queue is looked at, so it can still queue the answer to this very
    // box.
    if (while_shown)
        while_shown(request);
    if (!answers.empty()) {
        const Box_Answer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    return request.buttons == Box_Buttons::Ok ? Box_Answer::Ok : Box_Answer::Yes;
}

std::optional<QString> Fake_File_Dialogs::Run(const Dialog_Request &request)
{
    requests << request;
    if (answers.empty())
        return std::nullopt;
    // Whether a value was queued is kept apart from the name, so a queued empty name counts as a
    // choice, not as a cancel.
    const bool chosen = answers.front().has_value();
    const QString name = answers.front().value_or(QString());
    answers.pop_front();
    return chosen ? std::optional<QString>(name) : std::nullopt;
}

void Fake_Url_Opener::Open_Url(const QString &address)
{
    // Recorded before the throw, so a failed attempt is listed too.
    opened << address;
    if (!start_failure.isEmpty())
        throw Failure(start_failure);
}

void Fake_Window_Stacking::Set_Topmost(QWidget &window, bool topmost)
{
    // Name and visibility are taken at the time of the call, as both may change later.
    calls << Call{window.objectName(), topmost, window.isVisible()};
}

static QString Setting_Key(const QString &application, const QString &section, const QString &key)
{
    // The line breaks keep keys distinct: without them, section "ab" with key "c" would match
    // section "a" with key "bc".
    return application + QLatin1Char('\n') + section + QLatin1Char('\n') + key;
}

QString Fake_Settings_Store::Get_Setting(const QString &application, const QString &section,
                                         const QString &key, const QString &default_value)
{
    ++reads;
    return values.value(Setting_Key(application, section, key), default_value);
}

void Fake_Settings_Store::Set(const QString &application, const QString &section,
                              const QString &key, const QString &value)
{
    values.insert(Setting_Key(application, section, key), value);
}

Fakes Install_Fakes()
{
    auto sys = std::make_unique<Platform>();
    Fakes fakes{};
    sys->boxes = std::make_unique<Fake_Message_Boxes>();
    fakes.boxes = static_cast<Fake_Message_Boxes *>(sys->boxes.get());
    sys->dialogs = std::make_unique<Fake_File_Dialogs>();
    fakes.dialogs = static_cast<Fake_File_Dialogs *>(sys->dialogs.get());
    sys->settings = std::make_unique<Fake_Settings_Store>();
    fakes.settings = static_cast<Fake_Settings_Store *>(sys->settings.get());
    sys->clipboard = std::make_unique<Fake_Clipboard>();
    fakes.clipboard = static_cast<Fake_Clipboard *>(sys->clipboard.get());
    sys->clock = std::make_unique<Fake_Clock>();
    fakes.clock = static_cast<Fake_Clock *>(sys->clock.get());
    sys->keys = std::make_unique<Fake_Keyboard_Locks>();
    fakes.keys = static_cast<Fake_Keyboard_Locks *>(sys->keys.get());
    // Fakes has no pointer for this part, as it records nothing.
    sys->processes = Make_Real_Processes();
    sys->urls = std::make_unique<Fake_Url_Opener>();
    fakes.urls = static_cast<Fake_Url_Opener *>(sys->urls.get());
    sys->stacking = std::make_unique<Fake_Window_Stacking>();
    fakes.stacking = static_cast<Fake_Window_Stacking *>(sys->stacking.get());
    Install(std::move(sys));
    return fakes;
}

} // namespace platform
