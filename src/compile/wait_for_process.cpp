#include "compile/wait_for_process.h"

#include "compile/blocked_input.h"
#include "compile/frm_wait.h"
#include "platform/platform.h"
#include "shared/mod_var.h"

#include "app/mdi_frm_main.h"

#include <QEventLoop>
#include <QTimer>

#include <memory>

namespace {

// Most compiles end within milliseconds: look often at first, then settle to a calm pace.
constexpr int kFirstPollMs = 1;
constexpr int kLongestPollMs = 20;
constexpr int kWaitWindowDelayMs = 1000;

} // namespace

bool Wait_For_Process(qint32 process_id)
{
    platform::Processes &processes = *platform::Sys().processes;
    if (processes.Has_Ended(process_id))
        return true;

    Blocked_Input blocked_input;
    QEventLoop loop;
    bool stopped = false;
    std::unique_ptr<Frm_Wait> wait_window;

    QTimer poll;
    poll.setSingleShot(true);
    int poll_ms = kFirstPollMs;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (processes.Has_Ended(process_id)) {
            loop.quit();
            return;
        }
        poll_ms = qMin(poll_ms * 2, kLongestPollMs);
        poll.start(poll_ms);
    });

    QTimer show_wait_window;
    show_wait_window.setSingleShot(true);
    QObject::connect(&show_wait_window, &QTimer::timeout, &loop, [&] {
        wait_window = std::make_unique<Frm_Wait>(Mod_Var::Main_Form);
        blocked_input.Let_Through(wait_window.get());
        QObject::connect(wait_window.get(), &QDialog::rejected, &loop, [&] {
            processes.Stop(process_id);
            stopped = true;
            loop.quit();
        });
        wait_window->show();
    });

    poll.start(poll_ms);
    show_wait_window.start(kWaitWindowDelayMs);
    loop.exec();
    return !stopped;
}
