#include "platform/real_command_line.h"
#include "platform/real_parts.h"
#include "platform/real_wine.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// Starts programs with posix_spawn, never through a shell: the words of the command line reach
// the program as they are. Each program gets a process group of its own, so that Stop reaches
// whatever it starts in turn, and reads no input from the terminal the editor was started in.
class Spawned_Processes final : public Processes {
public:
    qint32 Start(const QString &command_line) override
    {
        const std::optional<QStringList> arguments = Argument_Vector(command_line);
        if (!arguments)
            return 0;
        std::vector<QByteArray> encoded;
        for (const QString &argument : *arguments)
            encoded.push_back(QFile::encodeName(argument));
        std::vector<char *> argv;
        for (QByteArray &argument : encoded)
            argv.push_back(argument.data());
        argv.push_back(nullptr);

        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t no_signals;
        sigemptyset(&no_signals);
        sigset_t default_signals;
        sigemptyset(&default_signals);
        sigaddset(&default_signals, SIGPIPE);
        sigaddset(&default_signals, SIGINT);
        sigaddset(&default_signals, SIGTERM);
        posix_spawnattr_setsigmask(&attributes, &no_signals);
        posix_spawnattr_setsigdefault(&attributes, &default_signals);
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

        pid_t pid = 0;
        std::vector<char *> environment = Compiler_Environment();
        const int result = posix_spawn(&pid, argv.front(), &actions, &attributes, argv.data(), environment.data());
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        if (result != 0 || pid <= 0)
            return 0;
        children_.insert(pid);
        return qint32(pid);
    }

    bool Has_Ended(qint32 process_id, int longest_wait_ms) override
    {
        if (!children_.count(process_id))
            return true;
        if (Reaped(process_id))
            return true;
        if (longest_wait_ms <= 0)
            return false;
        // A process file descriptor wakes us the moment the process ends; kernels without one
        // get a short nap instead.
        const int descriptor = int(syscall(SYS_pidfd_open, pid_t(process_id), 0));
        if (descriptor >= 0) {
            pollfd ended{descriptor, POLLIN, 0};
            poll(&ended, 1, longest_wait_ms);
            close(descriptor);
        } else {
            usleep(useconds_t(qMin(longest_wait_ms, 2)) * 1000);
        }
        return Reaped(process_id);
    }

    void Stop(qint32 process_id) override
    {
        if (!children_.count(process_id))
            return;
        kill(-process_id, SIGKILL);
        int status = 0;
        while (waitpid(process_id, &status, 0) < 0 && errno == EINTR) {
        }
        children_.erase(process_id);
    }

private:
    bool Reaped(qint32 process_id)
    {
        int status = 0;
        pid_t result;
        do {
            result = waitpid(process_id, &status, WNOHANG);
        } while (result < 0 && errno == EINTR);
        if (result == 0)
            return false;
        children_.erase(process_id);
        return true;
    }

    // Started and not yet seen to end: only these are ever waited for or stopped.
    std::set<qint32> children_;
};

} // namespace

std::unique_ptr<Processes> Make_Real_Processes() { return std::make_unique<Spawned_Processes>(); }

} // namespace platform
