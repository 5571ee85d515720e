#include "platform/real_factories.h"
#include "shared/process_table.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <map>
#include <set>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace platform {

namespace {

// Orphans adopted after a compile that ended by itself are waited for this often, so that their
// ends never pile up as zombies.
constexpr int kReapIntervalMs = 1000;
// How long Stop waits for the processes it killed to be handed to the editor and end.
constexpr int kLongestReapMs = 2000;
constexpr int kMostKillRounds = 100;

void Become_Subreaper(bool on) { ::prctl(PR_SET_CHILD_SUBREAPER, on ? 1 : 0, 0, 0, 0); }

// Waits for a process without blocking: its id when it had ended (and is now gone), 0 while it
// runs, -1 when it is not a child of the editor.
pid_t Wait_Now(pid_t pid)
{
    int status = 0;
    pid_t result;
    do {
        result = ::waitpid(pid, &status, WNOHANG);
    } while (result < 0 && errno == EINTR);
    return result;
}

// Starts programs with posix_spawn, never through a shell: the arguments reach the program as
// they are. Each program gets a process group of its own, reads no input from the terminal the
// editor was started in, and writes its output nowhere.
//
// A program may start others that leave its process group, even its session, or outlive it. So
// while a program runs, the editor is a child subreaper: whatever the program's processes leave
// behind when they end is handed to the editor instead of to init, and Stop finds the whole tree
// through the parent links in /proc, however its members have regrouped. Orphans are told apart
// from the toolkit's own children by their start (not before the program's) and their process
// group (not the editor's); only processes found that way are ever waited for, never "any child",
// which would take the exit status of a child the toolkit waits for.
class Spawned_Processes final : public Processes {
public:
    Spawned_Processes()
    {
        reap_timer_.setInterval(kReapIntervalMs);
        reap_timer_.callOnTimeout([this] { Reap_Adopted(); });
    }

    ~Spawned_Processes() override
    {
        for (const auto &child : children_) {
            if (child.second.end_descriptor >= 0)
                ::close(child.second.end_descriptor);
        }
        Reap_Adopted();
    }

    qint32 Start(const QStringList &arguments, const QStringList &added_environment) override
    {
        if (arguments.isEmpty())
            return 0;
        std::vector<QByteArray> encoded;
        for (const QString &argument : arguments)
            encoded.push_back(QFile::encodeName(argument));
        std::vector<char *> argv;
        for (QByteArray &argument : encoded)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        std::vector<QByteArray> added;
        for (const QString &variable : added_environment)
            added.push_back(QFile::encodeName(variable));
        std::vector<char *> environment;
        for (char **variable = environ; *variable; ++variable)
            environment.push_back(*variable);
        for (QByteArray &variable : added)
            environment.push_back(variable.data());
        environment.push_back(nullptr);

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
        // Nothing of what the program writes to its output is shown or read (the compiler says
        // what it found in its log), and a program that writes without end must not fill the
        // editor's own output, a terminal or the log file of the desktop session: it goes nowhere.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);

        if (children_.empty())
            Become_Subreaper(true);
        pid_t pid = 0;
        const int result = posix_spawn(&pid, argv.front(), &actions, &attributes, argv.data(), environment.data());
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        if (result != 0 || pid <= 0) {
            if (children_.empty())
                Become_Subreaper(false);
            return 0;
        }
        const std::optional<Process_Entry> started = Read_Process_Entry(pid);
        // Opened while the process is still the editor's unwaited child, so its id cannot yet
        // name anybody else.
        const int end_descriptor = int(::syscall(SYS_pidfd_open, pid, 0));
        children_[pid] = Child{started ? started->start : 0, end_descriptor};
        return qint32(pid);
    }

    bool Has_Ended(qint32 process_id) override
    {
        return !children_.count(process_id) || Reaped(process_id);
    }

    int End_Descriptor(qint32 process_id) override
    {
        const auto child = children_.find(process_id);
        return child == children_.end() ? -1 : child->second.end_descriptor;
    }

    void Stop(qint32 process_id) override
    {
        const auto child = children_.find(process_id);
        if (child == children_.end())
            return;
        const quint64 since = child->second.start;
        ::kill(-process_id, SIGKILL);
        ::kill(process_id, SIGKILL);
        std::map<pid_t, quint64> killed{{process_id, since}};
        // A killed parent hands its children to the editor, and a process may start another until
        // it is killed itself: look again until a look finds nobody new.
        for (int round = 0; round < kMostKillRounds; ++round) {
            const std::vector<Process_Entry> table = Read_Process_Table();
            std::set<Process_Key> roots(killed.begin(), killed.end());
            for (const Process_Entry &entry : table) {
                if (Orphan_Since(entry, since))
                    roots.insert({entry.pid, entry.start});
            }
            bool found_new = false;
            for (const Process_Entry &entry : Descendants(table, roots)) {
                if (killed.insert({entry.pid, entry.start}).second) {
                    ::kill(entry.pid, SIGKILL);
                    found_new = true;
                }
            }
            if (!found_new)
                break;
        }

        int status = 0;
        while (waitpid(process_id, &status, 0) < 0 && errno == EINTR) {
        }
        Forget(child);
        killed.erase(process_id);
        Reap_Killed(killed);
        if (children_.empty())
            Become_Subreaper(false);
    }

private:
    bool Reaped(qint32 process_id)
    {
        if (Wait_Now(process_id) == 0)
            return false;
        const auto child = children_.find(process_id);
        const quint64 since = child->second.start;
        Forget(child);
        // Whatever the program left running is the editor's child now; its end is waited for.
        for (const Process_Entry &entry : Read_Process_Table()) {
            if (Orphan_Since(entry, since))
                adopted_.insert(entry.pid);
        }
        if (children_.empty())
            Become_Subreaper(false);
        Reap_Adopted();
        return true;
    }

    // An orphan the editor adopted from a program started at since (in ticks since boot).
    bool Orphan_Since(const Process_Entry &entry, quint64 since) const
    {
        return entry.parent == ::getpid() && entry.group != ::getpgrp() && entry.start >= since &&
               !children_.count(entry.pid);
    }

    // Waits for the killed processes as each reaches the editor; a process waited for by its own
    // parent before that parent was killed is simply gone.
    void Reap_Killed(std::map<pid_t, quint64> &killed)
    {
        QElapsedTimer waited;
        waited.start();
        while (!killed.empty() && waited.elapsed() < kLongestReapMs) {
            for (auto process = killed.begin(); process != killed.end();) {
                const pid_t result = Wait_Now(process->first);
                bool done = result == process->first;
                if (result < 0) {
                    const std::optional<Process_Entry> entry = Read_Process_Entry(process->first);
                    done = !entry || entry->start != process->second;
                }
                process = done ? killed.erase(process) : std::next(process);
            }
            if (!killed.empty())
                ::usleep(1000);
        }
        // One that takes longer to end is waited for later, as long as it is the editor's child.
        for (const auto &process : killed)
            adopted_.insert(process.first);
        Reap_Adopted();
    }

    void Reap_Adopted()
    {
        for (auto pid = adopted_.begin(); pid != adopted_.end();)
            pid = Wait_Now(*pid) == 0 ? std::next(pid) : adopted_.erase(pid);
        if (adopted_.empty())
            reap_timer_.stop();
        else if (!reap_timer_.isActive())
            reap_timer_.start();
    }

    struct Child {
        quint64 start = 0;
        int end_descriptor = -1;
    };

    void Forget(std::map<qint32, Child>::iterator child)
    {
        if (child->second.end_descriptor >= 0)
            ::close(child->second.end_descriptor);
        children_.erase(child);
    }

    // Started and not yet seen to end: only these are ever stopped.
    std::map<qint32, Child> children_;
    // Orphans of started programs that the editor adopted and still has to wait for.
    std::set<pid_t> adopted_;
    QTimer reap_timer_;
};

} // namespace

std::unique_ptr<Processes> Make_Real_Processes() { return std::make_unique<Spawned_Processes>(); }

} // namespace platform
