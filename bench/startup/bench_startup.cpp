// Start-up and memory at rest of the editor against a bare Qt program of the same widgets
// (startup/bare_main_window.cpp), both real X11 clients of a private Xvfb display:
//   - start-up: from just before the process is started to the first paint of its main window,
//     seen from outside through the X DAMAGE extension, and the CPU time the process used for
//     it, which other work on the machine disturbs less;
//   - memory: RSS and PSS of both processes resting side by side after their first paint, from
//     smaps_rollup.
// Prints the median of the starts with their spread (lowest-highest), and the ratios editor / bare
// of the medians; the goal is at most 1.15 for each.
//   build/release/bench/bench_startup [runs]
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <fcntl.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Sample {
    double startup_ms = 0;
    double cpu_ms = 0;
    double rss_kb = 0;
    double pss_kb = 0;
};

pid_t Spawn(const std::vector<std::string> &argv, const std::vector<std::string> &env, int stdout_fd = -1)
{
    std::vector<char *> args;
    for (const std::string &arg : argv)
        args.push_back(const_cast<char *>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<char *> envp;
    for (const std::string &entry : env)
        envp.push_back(const_cast<char *>(entry.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdout_fd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdout_fd, 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

// Starts Xvfb on a display number of its own choosing; returns the display name.
std::string Start_Xvfb(pid_t *pid)
{
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0)
        return {};
    *pid = Spawn({"/usr/bin/Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
                 {}, pipe_fds[1]);
    close(pipe_fds[1]);
    std::string number;
    char c;
    while (read(pipe_fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(pipe_fds[0]);
    return number.empty() ? std::string() : ":" + number;
}

std::vector<std::string> Environment_For(const std::string &display)
{
    std::vector<std::string> env;
    for (char **entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (text.rfind("DISPLAY=", 0) != 0 && text.rfind("QT_QPA_PLATFORM=", 0) != 0)
            env.push_back(text);
    }
    env.push_back("DISPLAY=" + display);
    env.push_back("QT_QPA_PLATFORM=xcb");
    return env;
}

// CPU time that all threads of the process have used so far; less disturbed by other work on the
// machine than the wall-clock time.
double Cpu_Ms(pid_t pid)
{
    double total_ns = 0;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto &task : std::filesystem::directory_iterator(tasks)) {
        std::ifstream schedstat(task.path() / "schedstat");
        double on_cpu_ns = 0;
        if (schedstat >> on_cpu_ns)
            total_ns += on_cpu_ns;
    }
    return total_ns / 1e6;
}

bool Read_Memory(pid_t pid, Sample *sample)
{
    std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string key;
    double value = 0;
    std::string unit;
    bool rss = false;
    bool pss = false;
    while (smaps >> key) {
        if (key == "Rss:" && smaps >> value >> unit) {
            sample->rss_kb = value;
            rss = true;
        } else if (key == "Pss:" && smaps >> value >> unit) {
            sample->pss_kb = value;
            pss = true;
        } else {
            smaps.ignore(4096, '\n');
        }
    }
    return rss && pss;
}

// Starts the program and waits for the first paint of a mapped top-level window of at least the
// main window's size; returns its process id, or -1.
pid_t Start_And_Wait_For_Paint(Display *display, int damage_event, const std::string &program,
                               const std::vector<std::string> &env, Sample *sample)
{
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, True);

    const Clock::time_point start = Clock::now();
    const pid_t pid = Spawn({program}, env);
    if (pid < 0)
        return -1;

    std::set<Window> large;
    std::set<Window> mapped;
    std::vector<Damage> damages;
    bool painted = false;
    const Clock::time_point give_up = start + std::chrono::seconds(30);
    while (!painted && Clock::now() < give_up) {
        if (!XPending(display)) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == CreateNotify && event.xcreatewindow.width >= 400 && event.xcreatewindow.height >= 300) {
            large.insert(event.xcreatewindow.window);
            damages.push_back(XDamageCreate(display, event.xcreatewindow.window, XDamageReportNonEmpty));
        } else if (event.type == MapNotify) {
            mapped.insert(event.xmap.window);
        } else if (event.type == damage_event + XDamageNotify) {
            const auto *notify = reinterpret_cast<XDamageNotifyEvent *>(&event);
            painted = large.count(notify->drawable) && mapped.count(notify->drawable);
        }
    }
    sample->startup_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (painted)
        sample->cpu_ms = Cpu_Ms(pid);
    for (Damage damage : damages)
        XDamageDestroy(display, damage);
    XSelectInput(display, root, NoEventMask);
    XSync(display, True);
    if (!painted) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

// One start of each program, in the given order. Both then rest side by side before their memory
// is read, so that they share the Qt libraries alike whatever else runs on the machine.
bool Measure_Pair(Display *display, int damage_event, const std::string (&programs)[2],
                  const std::vector<std::string> &env, bool bare_first, Sample (&samples)[2])
{
    pid_t pids[2] = {-1, -1};
    bool ok = true;
    for (int step = 0; step < 2 && ok; ++step) {
        const int which = bare_first ? 1 - step : step;
        pids[which] = Start_And_Wait_For_Paint(display, damage_event, programs[which], env, &samples[which]);
        ok = pids[which] > 0;
    }
    if (ok) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        ok = Read_Memory(pids[0], &samples[0]) && Read_Memory(pids[1], &samples[1]);
    }
    for (pid_t pid : pids) {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    return ok;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}


} // namespace

int main(int argc, char **argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    pid_t xvfb = -1;
    const std::string display_name = Start_Xvfb(&xvfb);
    Display *display = nullptr;
    for (int i = 0; i < 100 && !display_name.empty() && !display; ++i) {
        display = XOpenDisplay(display_name.c_str());
        if (!display)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    int damage_event = 0;
    int damage_error = 0;
    if (!display || !XDamageQueryExtension(display, &damage_event, &damage_error)) {
        std::fprintf(stderr, "bench_startup: no Xvfb with the DAMAGE extension\n");
        if (xvfb > 0)
            kill(xvfb, SIGTERM);
        return 1;
    }
    const std::vector<std::string> env = Environment_For(display_name);

    const std::string programs[2] = {VELK_IDE_PATH, VELK_BARE_PATH};
    std::vector<Sample> samples[2];
    bool ok = true;
    // One pair first, not counted, so that both find their libraries in the page cache.
    for (int run = -1; run < runs && ok; ++run) {
        Sample pair[2];
        ok = Measure_Pair(display, damage_event, programs, env, run % 2 != 0, pair);
        for (int which = 0; which < 2 && ok && run >= 0; ++which)
            samples[which].push_back(pair[which]);
    }
    XCloseDisplay(display);
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    if (!ok) {
        std::fprintf(stderr, "bench_startup: a program did not paint its main window\n");
        return 1;
    }

    const auto values_of = [&](int which, double Sample::*field) {
        std::vector<double> values;
        for (const Sample &sample : samples[which])
            values.push_back(sample.*field);
        std::sort(values.begin(), values.end());
        return values;
    };
    std::printf("%d starts each on Xvfb: start-up to first paint and its CPU time, memory at rest;\n"
                "medians (lowest-highest)\n", runs);
    std::printf("%-22s %24s %24s %8s\n", "", "editor", "bare Qt", "ratio");
    const struct {
        const char *label;
        double Sample::*field;
        double scale;
        const char *unit;
    } rows[] = {{"start-up", &Sample::startup_ms, 1, "ms"},
                {"start-up CPU", &Sample::cpu_ms, 1, "ms"},
                {"RSS", &Sample::rss_kb, 1.0 / 1024, "MiB"},
                {"PSS", &Sample::pss_kb, 1.0 / 1024, "MiB"}};
    for (const auto &row : rows) {
        const std::vector<double> editor = values_of(0, row.field);
        const std::vector<double> bare = values_of(1, row.field);
        std::printf("%-18s %-3s %8.1f (%5.1f-%5.1f) %8.1f (%5.1f-%5.1f) %8.2f\n", row.label, row.unit,
                    Median(editor) * row.scale, editor.front() * row.scale, editor.back() * row.scale,
                    Median(bare) * row.scale, bare.front() * row.scale, bare.back() * row.scale,
                    Median(editor) / Median(bare));
    }
    return 0;
}
