#include "compile/wait_for_process.h"

#include "compile/blocked_input.h"
#include "compile/frm_wait.h"
#include "platform/platform.h"
#include "shared/program_busy.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <memory>

namespace {

// Windows are painted at least this often while the wait goes on; the end of the process
// itself is noticed at once.
constexpr int kPaintSliceMs = 15;
constexpr qint64 kWaitWindowDelayMs = 1000;

} // namespace

bool Wait_For_Process(qint32 process_id, QWidget *owner)
{
    platform::Processes &processes = *platform::Sys().processes;
    if (processes.Has_Ended(process_id, 0))
        return true;

    Blocked_Input blocked_input;
    const Busy_Scope busy;
    std::unique_ptr<Frm_Wait> wait_window;
    bool stopped = false;
    QElapsedTimer waited;
    waited.start();
    while (!processes.Has_Ended(process_id, kPaintSliceMs)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (stopped) {
            processes.Stop(process_id);
            return false;
        }
        if (!wait_window && waited.elapsed() >= kWaitWindowDelayMs) {
            wait_window = std::make_unique<Frm_Wait>(owner);
            blocked_input.Let_Through(wait_window.get());
            QObject::connect(wait_window.get(), &QDialog::rejected, [&stopped] { stopped = true; });
            wait_window->show();
        }
    }
    return true;
}
