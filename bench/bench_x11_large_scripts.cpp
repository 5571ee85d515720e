// Large and hostile scripts as a user meets them: on a real X server, with real key events sent
// through XTest, each timed until its result is on the screen: until the X server reports the
// window's pixels changed (X DAMAGE, watched through a connection of its own), not until the
// program has painted in its own memory. Every figure is printed beside the floor: the same
// QScintilla widget with the same settings (UTF-8, word wrap, the editor's font and size) and
// its two known pathologies switched off (its accessible's counting on every change and caret
// move, and wrapping the whole text while it is inserted); `outside` also against Qt's own plain
// text widget. The in-process modes send keys from the editor's own process, whose event loop is
// already awake; `outside` starts each editor as a process of its own, asleep between keys as a
// user's editor is, and is the figure a user feels.
//
// Runs on an X display; bench/run_x11_benches.sh starts Xvfb, runs each several times, once
// plainly and once with the accessibility bus running as for a screen reader, and prints medians
// with their spread. Each run prints tab-separated lines: script, measure, ours, floor.
//   bench_x11_large_scripts keys <script>      per key at the start and end of the script
//   bench_x11_large_scripts open <script>      open to idle, then Ctrl+End, Page Down, a click
//                                               on the scroll bar, the line lookup of F5
//   bench_x11_large_scripts paste <script> <bytes>  Ctrl+V of a clipboard of that many bytes of
//                                               script at the end of the script
//   bench_x11_large_scripts hostile <file>     open, then how long until a key is answered
//   bench_x11_large_scripts open-idle <script>  only the program: open to idle (and its CPU
//                                               time), memory at rest, the first keys after it
//   bench_x11_large_scripts ctrl-end[-bare] <script>  only one subject: open, then Ctrl+End
//                                               (for a profiler)
//   bench_x11_large_scripts recovery <script>  open, the first key after it and keys at the end,
//                                               with the recovery store on against off, and the
//                                               store's size against the text's
//   VELK_BENCH_SETTINGS_ONLY=<entries>: the program's editor without our measuring, with a
//                                               position cache of that many entries instead
//   bench_x11_large_scripts outside <script>   the program, the floor's widget and Qt's plain
//                                               text widget each started in a process of its own
//                                               with the script and driven from outside: start
//                                               to first page, Ctrl+End right after it, start to
//                                               idle, then keys at the end
//   bench_x11_large_scripts peer <script> [paste-bytes] -- <editor command...>
//                                               another editor, started with the script, driven
//                                               as outside drives ours; with paste-bytes only
//                                               Ctrl+V of that many at the end (printed in the
//                                               ours column, floor 0); the clipboard is owned
//                                               by another program (xclip) and the paste timed
//                                               until the window shows the frame it settles on,
//                                               with the processor time it took;
//                                               "-- bench_x11_large_scripts serve" is ours
//                                               measured so
//   bench_x11_large_scripts peer-idle <script> -- <editor command...>
//                                               the same start, then only the time until it
//                                               idles, untouched, and its memory at rest
//   bench_x11_large_scripts peer-rest <script> -- <editor command...>
//                                               the same start, untouched: the first page as
//                                               the frame from which the window stays as it
//                                               is, the time until the process rests, its
//                                               processor time and its memory then
//   bench_x11_large_scripts enter-to-rest <script> <pid> <window>
//                                               Enter pressed in another editor's dialog (its
//                                               path typed in already), then as peer-rest from
//                                               Enter on, the window given by its X id
//   bench_x11_large_scripts peer-burst[-end] <script> -- <editor command...>
//                                               the same start, then a burst of keys typed from
//                                               the first page on (at the end: after a Ctrl+End),
//                                               while the editor may still be wrapping: the first
//                                               key, the median and the slowest
//   bench_x11_large_scripts serve|serve-floor|serve-qt <script>  what outside starts
//   bench_x11_large_scripts outside-lines <file>  the program alone, started with a file of long
//                                               lines as outside starts it: the slowest key
//                                               while it wraps, Ctrl+End, then keys at the end
//                                               (median and slowest)
//   bench_x11_large_scripts wide <file>        open, the first key, then keys that scroll
//   bench_x11_large_scripts paste-line <kind> <characters>  Paste of one line, then the first key
//   bench_x11_large_scripts make-wide <file> <kind> <lines> [characters]  lines of one kind of
//                                               character (ascii, nul, control, e4, euro, tab,
//                                               mixed, bytes, shy), each as long as a line of
//                                               its kind may be unless told
//   bench_x11_large_scripts make-every-byte <file> <bytes>  bytes of every value in lines of up
//                                               to 10,000
#include "app/mdi_frm_main.h"
#include "documents/clipboard_commands.h"
#include "documents/file_commands.h"
#include "documents/frm_document.h"
#include "documents/script_file_reader.h"
#include "editor/text_box.h"
#include "platform/fake_platform.h"
#include "shared/ansi_text.h"
#include "shared/layout_cost.h"
#include "shared/mod_var.h"
#include "recovery/recovery_folder.h"

#include "bench_support.h"

#include <Qsci/qsciscintilla.h>

#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
// Xlib's event names would hide Qt's.
#undef KeyPress
#undef KeyRelease

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

extern char **environ;

namespace {

platform::Fakes g_fakes;

Display *X_Display()
{
    return qApp->nativeInterface<QNativeInterface::QX11Application>()->display();
}

double Cpu_Seconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double Peak_Rss_Mb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Counts what reaches a widget, so that only what a key or click has changed is waited for.
class Event_Counter : public QObject {
public:
    int key_presses = 0;
    int mouse_presses = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress: ++key_presses; break;
        case QEvent::MouseButtonPress: ++mouse_presses; break;
        default: break;
        }
        return false;
    }
};

// The pixels of a window as the X server has them, watched through a connection of our own: the
// area changed since it was last asked.
class Damage_Watch {
public:
    ~Damage_Watch()
    {
        if (display_)
            XCloseDisplay(display_);
    }

    void Watch(WId window)
    {
        if (!display_) {
            display_ = XOpenDisplay(nullptr);
            int error_base = 0;
            if (!display_ || !XDamageQueryExtension(display_, &event_base_, &error_base)) {
                std::fprintf(stderr, "the X server has no DAMAGE extension\n");
                std::exit(2);
            }
            // Wakes the event loop as soon as the server reports a change, and reads the report
            // at once (unread, it would keep waking the loop).
            notifier_ = new QSocketNotifier(ConnectionNumber(display_), QSocketNotifier::Read, qApp);
            QObject::connect(notifier_, &QSocketNotifier::activated, [this] { Read_Reports(); });
        }
        XDamageCreate(display_, Window(window), XDamageReportRawRectangles);
        XSync(display_, False);
        Changed_Area();
    }

    long Changed_Area()
    {
        Read_Reports();
        const long area = area_;
        area_ = 0;
        return area;
    }

private:
    void Read_Reports()
    {
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == event_base_ + XDamageNotify) {
                const auto *damage = reinterpret_cast<const XDamageNotifyEvent *>(&event);
                area_ += long(damage->area.width) * damage->area.height;
            }
        }
    }

    long area_ = 0;
    Display *display_ = nullptr;
    int event_base_ = 0;
    QSocketNotifier *notifier_ = nullptr;
};

Damage_Watch g_damage;

// The editor under test: the program's own, inside its main window, or the bare widget.
struct Subject {
    QsciScintilla *editor = nullptr;
    QWidget *window = nullptr;
    Event_Counter counter;
    std::function<void(const QString &)> open;
};

// What the program's last message box said.
QString Last_Box()
{
    return g_fakes.boxes->shown.isEmpty() ? QString() : g_fakes.boxes->shown.last().text;
}

void Watch(Subject &subject)
{
    subject.editor->installEventFilter(&subject.counter);
    subject.editor->viewport()->installEventFilter(&subject.counter);
    subject.editor->verticalScrollBar()->installEventFilter(&subject.counter);
    g_damage.Watch(subject.window->winId());
}

// What a scroll, a jump or a paste repaints: a quarter of the editor at least, so that the caret
// alone does not count.
long Page_Area(const Subject &subject)
{
    return long(subject.editor->viewport()->width()) * subject.editor->viewport()->height() / 4;
}

// Runs the event loop until the editor has received what was sent (as counted by seen) and then
// the X server reports at least min_area changed; milliseconds since timer started, negative
// past the limit.
double Until_On_Screen(const std::function<bool()> &seen, long min_area, const QElapsedTimer &timer,
                       int limit_ms)
{
    long area = 0;
    bool arrived = false;
    for (;;) {
        const long changed = g_damage.Changed_Area();
        if (arrived)
            area += changed;
        if (arrived && area >= min_area)
            return double(timer.nsecsElapsed()) / 1e6;
        if (timer.elapsed() > limit_ms)
            return -1;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        arrived = arrived || seen();
    }
}

// Runs the event loop for a while without spinning, so that idle time stays idle.
void Settle(int ms = 50)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void Give_Focus(Subject &subject)
{
    subject.window->activateWindow();
    subject.window->raise();
    Settle(100);
    XSetInputFocus(X_Display(), Window(subject.window->winId()), RevertToParent, CurrentTime);
    XSync(X_Display(), False);
    subject.editor->setFocus();
    Settle(100);
}

void Make_Program_Subject(Subject &subject)
{
    auto *main = new Mdi_Frm_Main;
    Mod_Var::Main_Form = main;
    main->Load();
    main->show();
    subject.window = main;
    subject.open = [main, &subject](const QString &path) {
        g_fakes.dialogs->answers.push_back(path);
        mnu_Open_Click(main->Documents());
        // A file the program refuses gives it no window.
        Frm_Document *document = main->Documents().Active();
        subject.editor = document ? document->rtf_Text() : nullptr;
        if (!subject.editor)
            return;
        // The alternative to our library patches that needs only settings: the library's own
        // measuring and a position cache of that many entries.
        if (const int entries = qEnvironmentVariableIntValue("VELK_BENCH_SETTINGS_ONLY"); entries > 0) {
#ifdef VELK_PATCHED_QSCINTILLA
            subject.editor->SendScintilla(QsciScintillaBase::SCI_SETFIXEDPITCHMEASURING, 0UL);
#endif
            subject.editor->SendScintilla(QsciScintillaBase::SCI_SETPOSITIONCACHE, static_cast<unsigned long>(entries));
        }
        Watch(subject);
    };
}

// The library's accessible counts characters from the start of the text on every caret move
// (when it exists) and every change (always); the floor's widget hears of no change and is given
// a plain accessible instead (Qt asks the factories for the most derived class first, the
// library's answers for its base class).
QAccessibleInterface *Plain_Accessible(const QString &class_name, QObject *object)
{
    if (class_name == QLatin1String("QsciScintilla"))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::EditableText);
    return nullptr;
}

// The floor's widget: the library's own, with the editor's font, size and word wrap.
QsciScintilla *Make_Floor_Widget(QSize size)
{
    static const bool plain_accessible = [] {
        QAccessible::installFactory(Plain_Accessible);
        return true;
    }();
    Q_UNUSED(plain_accessible);
    auto *bare = new QsciScintilla;
    bare->setUtf8(true);
    bare->SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, 0UL);
    // Nor does it lay out every line of a paste at once for annotations it never shows.
    bare->setAnnotationDisplay(QsciScintilla::AnnotationHidden);
    QFont font(QStringLiteral("Courier New"));
    font.setPointSizeF(14.25);
    bare->setFont(font);
    bare->setWrapMode(QsciScintilla::WrapWord);
    bare->resize(size);
    bare->show();
    return bare;
}

void Open_In_Floor_Widget(QsciScintilla *bare, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = Ansi_To_Utf8(file.readAll());
    // Inserted with wrapping on, every line would be wrapped at once.
    bare->setWrapMode(QsciScintilla::WrapNone);
    bare->SendScintilla(QsciScintillaBase::SCI_CLEARALL);
    bare->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()),
                        bytes.constData());
    bare->setWrapMode(QsciScintilla::WrapWord);
}

void Make_Bare_Subject(Subject &subject, QSize size)
{
    QsciScintilla *bare = Make_Floor_Widget(size);
    subject.window = bare;
    subject.editor = bare;
    Watch(subject);
    subject.open = [bare](const QString &path) { Open_In_Floor_Widget(bare, path); };
}

// Sends one key (with modifiers) through XTest and waits until the editor has it and its result
// is on the screen (at least min_area changed). Milliseconds; negative when it was not answered
// within the limit.
double Press(Subject &subject, KeySym key, std::initializer_list<KeySym> modifiers = {}, long min_area = 1,
             int limit_ms = 120000)
{
    Display *display = X_Display();
    const int before = subject.counter.key_presses;
    g_damage.Changed_Area();
    QElapsedTimer timer;
    timer.start();
    for (KeySym modifier : modifiers)
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, modifier), True, CurrentTime);
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), True, CurrentTime);
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), False, CurrentTime);
    for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it)
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, *it), False, CurrentTime);
    XFlush(display);
    return Until_On_Screen([&] { return subject.counter.key_presses != before; }, min_area, timer, limit_ms);
}

double Click_Scroll_Bar(Subject &subject)
{
    QScrollBar *bar = subject.editor->verticalScrollBar();
    const QPoint point = bar->mapToGlobal(QPoint(bar->width() / 2, bar->height() * 3 / 4));
    Display *display = X_Display();
    const int before = subject.counter.mouse_presses;
    XTestFakeMotionEvent(display, -1, point.x(), point.y(), CurrentTime);
    XSync(display, False);
    Settle();
    g_damage.Changed_Area();
    QElapsedTimer timer;
    timer.start();
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    return Until_On_Screen([&] { return subject.counter.mouse_presses != before; }, Page_Area(subject), timer,
                           120000);
}

// Opens the file and waits until its first page is on the screen; milliseconds.
double Open_And_Paint(Subject &subject, const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    subject.open(path);
    return Until_On_Screen([] { return true; }, Page_Area(subject), timer, 600000);
}

// Milliseconds until the process has used less than a tenth of a 100 ms stretch of time.
double Until_Idle(double limit_ms = 120000)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        const double start_ms = double(timer.nsecsElapsed()) / 1e6;
        const double cpu = Cpu_Seconds();
        Settle(100);
        if (Cpu_Seconds() - cpu < 0.01)
            return start_ms;
        if (start_ms > limit_ms)
            return -1;
    }
}

double Median_Key_Ms(Subject &subject, KeySym first, KeySym second, int pairs)
{
    std::vector<double> samples;
    for (int i = 0; i < pairs; ++i) {
        samples.push_back(Press(subject, first));
        samples.push_back(Press(subject, second));
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

QString g_script_name;

// One line for bench/run_x11_benches.sh to gather: script, measure, ours, floor (milliseconds;
// negative: not answered in time).
void Report(const QByteArray &what, double ours, double floor)
{
    std::printf("%s\t%s\t%.3f\t%.3f\n", qPrintable(g_script_name), what.constData(), ours, floor);
    std::fflush(stdout);
}

struct Key_Figures {
    double move_start, type_start, move_end, type_end;
};

Key_Figures Measure_Keys(Subject &subject, const QString &path)
{
    Open_And_Paint(subject, path);
    Give_Focus(subject);
    // Let idle wrapping finish, so that only the key itself is timed.
    subject.editor->SendScintilla(QsciScintillaBase::SCI_ENSUREVISIBLE,
                                  subject.editor->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT) - 1);
    Until_Idle();
    Key_Figures figures {};
    Press(subject, XK_Home, {XK_Control_L}, Page_Area(subject));
    Press(subject, XK_Down);
    figures.move_start = Median_Key_Ms(subject, XK_Right, XK_Left, 15);
    figures.type_start = Median_Key_Ms(subject, XK_x, XK_BackSpace, 15);
    Press(subject, XK_End, {XK_Control_L}, Page_Area(subject));
    Press(subject, XK_Up);
    figures.move_end = Median_Key_Ms(subject, XK_Right, XK_Left, 15);
    figures.type_end = Median_Key_Ms(subject, XK_x, XK_BackSpace, 15);
    return figures;
}

int Run_Keys(const QString &path)
{
    Subject ours;
    Make_Program_Subject(ours);
    const Key_Figures a = Measure_Keys(ours, path);
    Subject floor;
    Make_Bare_Subject(floor, ours.editor->size());
    const Key_Figures b = Measure_Keys(floor, path);
    Report("caret move at the start", a.move_start, b.move_start);
    Report("type or erase a character at the start", a.type_start, b.type_start);
    Report("caret move at the end", a.move_end, b.move_end);
    Report("type or erase a character at the end", a.type_end, b.type_end);
    return 0;
}

struct Open_Figures {
    double paint, ctrl_end, page_down, scroll_click;
};

// Opens, and right after the first page is on the screen presses Ctrl+End (the focus given at
// once, as a user's hand is already on the keys), then Ctrl+Home, Page Down and a click on the
// scroll bar.
Open_Figures Measure_Open(Subject &subject, const QString &path)
{
    Open_Figures figures {};
    figures.paint = Open_And_Paint(subject, path);
    XSetInputFocus(X_Display(), Window(subject.window->winId()), RevertToParent, CurrentTime);
    subject.editor->setFocus();
    figures.ctrl_end = Press(subject, XK_End, {XK_Control_L}, Page_Area(subject));
    Press(subject, XK_Home, {XK_Control_L}, Page_Area(subject));
    figures.page_down = Press(subject, XK_Next, {}, Page_Area(subject));
    figures.scroll_click = Click_Scroll_Bar(subject);
    return figures;
}

// Open to idle: the open, the first page on the screen and every pass the editor makes after it
// while idle (wrapping the rest of the text), until the process uses less than a tenth of the CPU.
double Open_To_Idle(Subject &subject, const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    Open_And_Paint(subject, path);
    return double(timer.nsecsElapsed()) / 1e6 + Until_Idle();
}

int Run_Open(const QString &path)
{
    {
        Subject ours;
        Make_Program_Subject(ours);
        Settle(300);
        const double ours_idle = Open_To_Idle(ours, path);
        Subject floor;
        Make_Bare_Subject(floor, ours.editor->size());
        Settle(300);
        const double floor_idle = Open_To_Idle(floor, path);
        Report("open to idle", ours_idle, floor_idle);
        delete ours.window;
        delete floor.window;
        Mod_Var::Reset();
    }

    Subject ours;
    Make_Program_Subject(ours);
    Settle(300);
    const Open_Figures a = Measure_Open(ours, path);
    Frm_Document *document = static_cast<Mdi_Frm_Main *>(ours.window)->Documents().Active();
    QElapsedTimer lookup;
    lookup.start();
    const qint32 start = document->Script_Line_Start(1000);
    document->Script_Line_Length(start);
    const double f5_lookup = double(lookup.nsecsElapsed()) / 1e6;
    Subject floor;
    Make_Bare_Subject(floor, ours.editor->size());
    Settle(300);
    const Open_Figures b = Measure_Open(floor, path);
    Report("open to first page on the screen", a.paint, b.paint);
    Report("Ctrl+End right after that", a.ctrl_end, b.ctrl_end);
    Report("Page Down after Ctrl+Home", a.page_down, b.page_down);
    Report("click on the scroll bar", a.scroll_click, b.scroll_click);
    Report("line 1000 as F5 selects it (after the above)", f5_lookup, 0);
    return 0;
}

// Ctrl+V of a clipboard of script lines (LF breaks, as the Linux clipboard holds them) at the
// end of the script, until the pasted end is on the screen.
double Measure_Paste(Subject &subject, const QString &path, const QString &clip)
{
    Open_And_Paint(subject, path);
    Give_Focus(subject);
    Press(subject, XK_End, {XK_Control_L}, Page_Area(subject));
    Until_Idle();
    QGuiApplication::clipboard()->setText(clip);
    Settle(200);
    return Press(subject, XK_v, {XK_Control_L}, Page_Area(subject));
}

int Run_Paste(const QString &path, qsizetype clip_bytes)
{
    const QString clip = QString::fromUtf8(Make_Script(clip_bytes, true)).replace(QLatin1String("\r\n"),
                                                                                  QLatin1String("\n"));
    Subject ours;
    Make_Program_Subject(ours);
    const double a = Measure_Paste(ours, path, clip);
    Subject floor;
    Make_Bare_Subject(floor, ours.editor->size());
    const double b = Measure_Paste(floor, path, clip);
    const QByteArray what = "paste of " + QByteArray::number(double(clip_bytes) / 1e6, 'f', 1) + " MB at the end";
    Report(what.constData(), a, b);
    return 0;
}

double Resident_Mb_Of(pid_t pid)
{
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    long pages = 0;
    long resident = -1;
    statm >> pages >> resident;
    return resident < 0 ? -1 : double(resident) * double(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

double Resident_Mb()
{
    return Resident_Mb_Of(getpid());
}

// The program only, so that a profiler sees nothing else: open to idle with the CPU time it
// took, the memory at rest after it, and the first keys typed after it (at the caret, the start
// of the script), none of which should be much slower than the others.
int Run_Open_Idle(const QString &path)
{
    Subject subject;
    Make_Program_Subject(subject);
    Settle(300);
    const double cpu = Cpu_Seconds();
    QElapsedTimer timer;
    timer.start();
    subject.open(path);
    if (subject.editor)
        Settle(10);
    // Idle for half a second on end: a program that paints while it wraps waits for the X server
    // between its steps, which a single quiet tenth of a second can mistake for idleness.
    for (int quiet = 0; quiet < 5 && timer.elapsed() < 600000;) {
        const double before = Cpu_Seconds();
        Settle(100);
        quiet = Cpu_Seconds() - before < 0.01 ? quiet + 1 : 0;
    }
    const double idle = double(timer.nsecsElapsed()) / 1e6 - 500;
    const double cpu_ms = (Cpu_Seconds() - cpu) * 1000;
    if (!subject.editor) {
        std::printf("%s: refused, saying: %s\n", qPrintable(path), qPrintable(Last_Box()));
        return 0;
    }
    Report("open to idle", idle, 0);
    Report("open to idle, CPU", cpu_ms, 0);
    Report("resident memory at rest, MB", Resident_Mb(), 0);
    Give_Focus(subject);
    std::vector<double> keys;
    for (int i = 0; i < 16; ++i)
        keys.push_back(Press(subject, XK_x));
    const auto slowest = std::max_element(keys.begin(), keys.end());
    const double slowest_ms = *slowest;
    const int slowest_key = int(slowest - keys.begin()) + 1;
    const std::vector<double> unsorted = keys;
    std::sort(keys.begin(), keys.end());
    Report("first 16 keys after opening, median", keys[keys.size() / 2], 0);
    Report("first 16 keys after opening, slowest", slowest_ms, 0);
    Report("first 16 keys after opening, slowest / median", slowest_ms / keys[keys.size() / 2], 0);
    std::fprintf(stderr, "slowest was key %d of:", slowest_key);
    for (const double ms : unsorted)
        std::fprintf(stderr, " %.1f", ms);
    std::fprintf(stderr, " ms\n");
    return 0;
}

// One subject only, so that a profiler sees nothing else: open, paint, Ctrl+End.
int Run_Ctrl_End(const QString &path, bool bare_widget)
{
    Subject subject;
    if (bare_widget)
        Make_Bare_Subject(subject, QSize(1000, 700));
    else
        Make_Program_Subject(subject);
    Settle(300);
    Open_And_Paint(subject, path);
    XSetInputFocus(X_Display(), Window(subject.window->winId()), RevertToParent, CurrentTime);
    subject.editor->setFocus();
    // The CPU time too: on a machine busy with other work it tells what the wall time cannot.
    const double cpu = Cpu_Seconds();
    const double ctrl_end = Press(subject, XK_End, {XK_Control_L}, Page_Area(subject));
    std::printf("  %-10s Ctrl+End right after the first page %9.2f ms (CPU %.2f ms)\n",
                bare_widget ? "floor" : "program", ctrl_end, (Cpu_Seconds() - cpu) * 1000);
    return 0;
}

struct Recovery_Figures {
    double open, first_key, key_end, store_ratio, key_after_save;
};

// One run of the program's editor, its store in the folder (none: the store off); the script
// is saved under save_path at the end.
Recovery_Figures Measure_Recovery(const QString &path, const QString &folder, const QString &save_path)
{
    Subject subject;
    Make_Program_Subject(subject);
    auto *main = static_cast<Mdi_Frm_Main *>(subject.window);
    if (!folder.isEmpty())
        main->Documents().Keep_For_Recovery(Recovery_Folder::Open(QFile::encodeName(folder)));
    Recovery_Figures figures {};
    figures.open = Open_And_Paint(subject, path);
    Give_Focus(subject);
    Until_Idle();
    Press(subject, XK_End, {XK_Control_L});
    Until_Idle();
    figures.first_key = Press(subject, XK_x);
    Until_Idle();
    figures.key_end = Median_Key_Ms(subject, XK_x, XK_BackSpace, 15);
    if (!folder.isEmpty()) {
        qint64 store = 0;
        for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files))
            store += file.size();
        figures.store_ratio = double(store) / double(subject.editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    }
    main->Documents().Active()->Set_File_Name(save_path);
    mnu_Save_Click(main->Documents());
    Until_Idle();
    figures.key_after_save = Press(subject, XK_x);
    delete main;
    Mod_Var::Reset();
    if (!folder.isEmpty())
        QDir(folder).removeRecursively();
    return figures;
}

void Report_Spread(const char *what, std::vector<double> on, std::vector<double> off)
{
    std::sort(on.begin(), on.end());
    std::sort(off.begin(), off.end());
    const double median_on = on[on.size() / 2];
    const double median_off = off[off.size() / 2];
    std::printf("  %-34s store on %9.2f ms (%.2f-%.2f)  off %9.2f ms (%.2f-%.2f)  ratio %5.2f\n", what, median_on,
                on.front(), on.back(), median_off, off.front(), off.back(), median_off > 0 ? median_on / median_off : 0.0);
    std::fflush(stdout);
}

int Run_Recovery(const QString &path)
{
    std::printf("%s (%.1f MB), the recovery store on against off: medians of 5 runs (min-max)\n", qPrintable(path),
                double(QFile(path).size()) / 1e6);
    QTemporaryDir state;
    std::vector<double> open[2], first_key[2], key_end[2], after_save[2], ratio;
    for (int run = 0; run < 5; ++run) {
        // Alternating, so that a busy moment of the machine falls on both alike.
        for (const bool on : {run % 2 == 0, run % 2 != 0}) {
            const Recovery_Figures figures = Measure_Recovery(
                path, on ? state.filePath(QStringLiteral("recovery")) : QString(), state.filePath(QStringLiteral("saved.bas")));
            open[on].push_back(figures.open);
            first_key[on].push_back(figures.first_key);
            key_end[on].push_back(figures.key_end);
            after_save[on].push_back(figures.key_after_save);
            if (on)
                ratio.push_back(figures.store_ratio);
        }
    }
    Report_Spread("open to first paint", open[1], open[0]);
    Report_Spread("first key after opening (at the end)", first_key[1], first_key[0]);
    Report_Spread("type or erase a character at the end", key_end[1], key_end[0]);
    Report_Spread("first key after a save", after_save[1], after_save[0]);
    std::sort(ratio.begin(), ratio.end());
    std::printf("  %-34s %.3f times the text\n", "store after those keys", ratio[ratio.size() / 2]);
    return 0;
}

// A hostile file is refused by the program (its window stays empty) and taken by the floor:
// how long either takes, and then how long a key takes to be answered.
int Run_Hostile(const QString &path, bool bare_widget)
{
    Subject subject;
    if (bare_widget)
        Make_Bare_Subject(subject, QSize(350, 280));
    else
        Make_Program_Subject(subject);
    QElapsedTimer timer;
    timer.start();
    subject.open(path);
    const double opened = double(timer.nsecsElapsed()) / 1e6;
    if (!subject.editor) {
        std::printf("  %-8s refused in %9.1f ms, saying: %s\n", "program", opened, qPrintable(Last_Box()));
        return 0;
    }
    Give_Focus(subject);
    const double key = Press(subject, XK_Right, {}, 1, 600000);
    const double total = double(timer.nsecsElapsed()) / 1e6;
    const long text_bytes = subject.editor ? subject.editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH) : -1L;
    std::printf("  %-8s %s in %9.1f ms  first key answered %9.1f ms later  (%.1f s in all)  peak memory %6.0f MB\n",
                bare_widget ? "floor" : "program", text_bytes == 0 ? "refused" : "opened ", opened, key,
                total / 1000.0, Peak_Rss_Mb());
    return 0;
}

// CPU time another process has used so far, in seconds.
double Cpu_Seconds_Of(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t after_name = text.rfind(')');
    if (after_name == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(after_name + 2));
    std::string field;
    double ticks = 0;
    // utime and stime are the 12th and 13th fields after the name.
    for (int i = 0; i < 13 && fields >> field; ++i) {
        if (i >= 11)
            ticks += std::stod(field);
    }
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// Processor time all threads of another process have run so far, in milliseconds, to the
// nanosecond the scheduler counts (/proc/<pid>/stat counts ticks of 10 ms, too coarse for a paste).
// With main_thread_only, only the thread that started it (the window's).
double Cpu_Ms_Of_Threads(pid_t pid, bool main_thread_only = false)
{
    double ns = 0;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    const QStringList all = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : main_thread_only ? QStringList {QString::number(pid)} : all) {
        std::ifstream stat((tasks + QLatin1Char('/') + task + QStringLiteral("/schedstat")).toStdString());
        double run_ns = 0;
        if (stat >> run_ns)
            ns += run_ns;
    }
    return ns / 1e6;
}

// A typist's pause before each key sent from outside: keys sent back to back time an editor's
// frame clock (a key that comes while a frame is due waits for it), not its work.
constexpr int kTypistPauseMs = 150;

// Another program owns the clipboard, as when a user copies in one program and pastes in
// another: every paste then fetches the text over X from that program, which answers at once
// (the benchmark's own event loop, busy timing, would not). The owner's process id, or -1.
pid_t Own_Clipboard_Elsewhere(Display *display, const QString &folder, const QByteArray &text)
{
    const QString file = folder + QStringLiteral("/clipboard");
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
        return -1;
    out.close();
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Window before = XGetSelectionOwner(display, clipboard);
    std::string path = file.toStdString();
    std::vector<std::string> argv {"xclip", "-quiet", "-selection", "clipboard", "-i", path};
    std::vector<char *> args;
    for (std::string &arg : argv)
        args.push_back(arg.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const bool started = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!started)
        return -1;
    QElapsedTimer waited;
    waited.start();
    while (XGetSelectionOwner(display, clipboard) == before && waited.elapsed() < 10000)
        Settle(10);
    return pid;
}

// The pixels of a window.
struct Frame {
    double ms = 0;
    std::vector<quint32> pixels;
};

Frame Grab(Display *display, Window window, double ms)
{
    Frame frame {ms, {}};
    XWindowAttributes attributes {};
    if (!XGetWindowAttributes(display, window, &attributes))
        return frame;
    XImage *image = XGetImage(display, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                              AllPlanes, ZPixmap);
    if (!image)
        return frame;
    // The server's own pixel format: the frames are only compared with each other.
    const size_t words = size_t(image->bytes_per_line) * size_t(image->height) / sizeof(quint32);
    frame.pixels.resize(words);
    std::memcpy(frame.pixels.data(), image->data, words * sizeof(quint32));
    image->f.destroy_image(image);
    return frame;
}

// Whether two frames show the same, but for a blinking caret (a few hundred pixels at most).
bool Same_Frame(const Frame &a, const Frame &b)
{
    if (a.pixels.size() != b.pixels.size())
        return false;
    size_t differing = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        differing += a.pixels[i] != b.pixels[i];
    return differing <= 400;
}

// After a key: every frame the window shows until it settles (nothing changed for a second),
// and the time of the first frame that shows what it settled on. A first change may only
// repaint what was there before, so the first damage is not the answer.
double Until_Final_Frame(Display *display, Window window, QElapsedTimer &timer, int limit_ms)
{
    std::vector<Frame> frames;
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < 1000) {
        if (timer.elapsed() > limit_ms)
            return -1;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        if (g_damage.Changed_Area() > 0) {
            frames.push_back(Grab(display, window, double(timer.nsecsElapsed()) / 1e6));
            quiet.restart();
        }
    }
    const Frame last = Grab(display, window, 0);
    for (const Frame &frame : frames) {
        if (Same_Frame(frame, last))
            return frame.ms;
    }
    return -1;
}

// From a moment on until another process rests, as a user sees it: the time of the frame from
// which its window stays as it is (the last frame compared with every one before it, a blinking
// caret aside), the time the process came to rest (the first of five looks of 100 ms in a row in
// which it ran less than 10 ms: one quiet look may be a wait for the X server between two
// steps; not before the first page, and with after_change not before the window has changed at
// all: a dialog may wait a while, quiet, before it closes), its processor time from the moment
// on (all its threads, those ended too) and its resident memory then. Milliseconds from the
// timer's start; negative when it did not rest within the limit.
struct Rest_Figures {
    double first_page = -1, idle = -1, cpu_ms = -1, resident_mb = -1;
};

Rest_Figures Frames_Until_Rest(Display *display, Window window, pid_t pid, const QElapsedTimer &timer, double cpu_before_ms,
                               bool after_change, int limit_ms)
{
    Rest_Figures figures;
    const auto now_ms = [&timer] { return double(timer.nsecsElapsed()) / 1e6; };
    // The frame that has stayed so far; only one is kept, so that a long open is no burden.
    // Each is read at once: a change left for later could come after the last look.
    Frame stayed = Grab(display, window, now_ms());
    bool changed = !after_change;
    int quiet = 0;
    double quiet_since = -1;
    double look_start = now_ms();
    double look_cpu = Cpu_Seconds_Of(pid);
    while (quiet < 5) {
        if (timer.elapsed() > limit_ms || kill(pid, 0) != 0)
            return figures;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        if (g_damage.Changed_Area() > 0) {
            Frame frame = Grab(display, window, now_ms());
            if (!Same_Frame(frame, stayed)) {
                stayed = std::move(frame);
                changed = true;
            }
        }
        if (now_ms() - look_start >= 100) {
            const double cpu = Cpu_Seconds_Of(pid);
            if (cpu - look_cpu < 0.01 && changed) {
                if (quiet++ == 0)
                    quiet_since = look_start;
            } else {
                quiet = 0;
            }
            look_cpu = cpu;
            look_start = now_ms();
        }
    }
    const Frame last = Grab(display, window, now_ms());
    figures.first_page = Same_Frame(stayed, last) ? stayed.ms : -1;
    // A window that changed after the process went quiet was not at rest then.
    figures.idle = std::max(quiet_since, figures.first_page);
    figures.cpu_ms = Cpu_Seconds_Of(pid) * 1000 - cpu_before_ms;
    figures.resident_mb = Resident_Mb_Of(pid);
    return figures;
}

// What an editor started with a script shows from outside; milliseconds, negative when not
// answered.
struct Outside_Figures {
    double first_page = -1, ctrl_end = -1, idle = -1, move_end = -1, type_end = -1, paste = -1, resident_mb = -1;
    // The processor time of the paste, from Ctrl+V until its last frame, and of it the window's
    // thread's.
    double paste_cpu_ms = -1, paste_main_cpu_ms = -1;
    // The slowest of the keys typed while the editor wrapped in its idle time, and of those at
    // the end.
    double slowest_while_wrapping = -1, slowest_move_end = -1, slowest_type_end = -1;
    // Processor time of the editor's process from its start until it idled.
    double cpu_ms = -1;
    // A burst of keys typed from the first page on: the first, the median and the slowest.
    double first_key = -1, key_median = -1, key_slowest = -1;
};

// What Drive_From_Outside does once the editor's first page is on the screen; Lines: keys while
// the rest is wrapped, then Ctrl+End and keys at the end, with the slowest of each.
enum class Outside_Drive { Keys, Paste, Idle, Rest, Lines, Burst_At_Start, Burst_At_End };

// Keys of a burst typed right after the first page, while the editor still wraps.
constexpr int kBurstKeys = 40;

// An editor as a user meets it, started with the script, driven and watched from outside its
// process: its first page, Ctrl+End right after it, the time until it idles, then keys at the
// end; or only Ctrl+V of paste_bytes at the end; or only the time until it idles after its first
// page, untouched, and the memory it then holds.
Outside_Figures Drive_From_Outside(const QString &path, Outside_Drive drive, qsizetype paste_bytes,
                                   const std::vector<std::string> &command)
{
    Outside_Figures figures;
    Display *display = XOpenDisplay(nullptr);
    int damage_base = 0;
    int error_base = 0;
    if (!display || !XDamageQueryExtension(display, &damage_base, &error_base))
        return figures;
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, True);
    std::vector<std::string> argv = command;
    argv.push_back(path.toStdString());
    std::vector<char *> args;
    for (std::string &arg : argv)
        args.push_back(arg.data());
    args.push_back(nullptr);
    QElapsedTimer timer;
    timer.start();
    QElapsedTimer since_start;
    since_start.start();
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) {
        XCloseDisplay(display);
        return figures;
    }

    // The first large window that is mapped and painted is the editor's.
    Window window = 0;
    long window_area = 0;
    std::vector<Window> large;
    std::vector<Damage> damages;
    std::vector<Window> mapped;
    double first_page = -1;
    while (first_page < 0 && timer.elapsed() < 120000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == CreateNotify && event.xcreatewindow.width >= 400 && event.xcreatewindow.height >= 300) {
                large.push_back(event.xcreatewindow.window);
                damages.push_back(XDamageCreate(display, event.xcreatewindow.window, XDamageReportNonEmpty));
            } else if (event.type == MapNotify) {
                mapped.push_back(event.xmap.window);
            } else if (event.type == damage_base + XDamageNotify) {
                const auto *damage = reinterpret_cast<const XDamageNotifyEvent *>(&event);
                const bool is_large = std::count(large.begin(), large.end(), damage->drawable) != 0;
                if (is_large && std::count(mapped.begin(), mapped.end(), damage->drawable) != 0) {
                    window = damage->drawable;
                    XWindowAttributes attributes {};
                    XGetWindowAttributes(display, window, &attributes);
                    window_area = long(attributes.width) * attributes.height;
                    first_page = double(timer.nsecsElapsed()) / 1e6;
                }
            }
        }
    }
    // From here on the editor's window alone is watched, as our own editor is.
    for (Damage damage : damages)
        XDamageDestroy(display, damage);
    XSelectInput(display, root, NoEventMask);
    XSync(display, True);
    if (first_page >= 0)
        g_damage.Watch(window);
    // Each key is timed until the first change on the screen; a key with a modifier (a jump)
    // until a quarter of the window has changed.
    const auto send = [&](KeySym key, KeySym modifier) {
        Settle(kTypistPauseMs);
        g_damage.Changed_Area();
        timer.restart();
        if (modifier != NoSymbol)
            XTestFakeKeyEvent(display, XKeysymToKeycode(display, modifier), True, CurrentTime);
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), True, CurrentTime);
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), False, CurrentTime);
        if (modifier != NoSymbol)
            XTestFakeKeyEvent(display, XKeysymToKeycode(display, modifier), False, CurrentTime);
        XFlush(display);
    };
    const auto press = [&](KeySym key, KeySym modifier = NoSymbol) {
        send(key, modifier);
        return Until_On_Screen([] { return true; }, modifier != NoSymbol ? window_area / 4 : 1, timer, 120000);
    };
    // The median of pairs of keys, and the slowest of them; an unanswered key is the slowest.
    const auto pairs = [&](KeySym first, KeySym second, int count) {
        std::vector<double> samples;
        for (int i = 0; i < count; ++i) {
            samples.push_back(press(first));
            samples.push_back(press(second));
        }
        std::sort(samples.begin(), samples.end());
        const double slowest = samples.front() < 0 ? -1 : samples.back();
        return std::pair {samples[samples.size() / 2], slowest};
    };
    const auto median_of_pairs = [&](KeySym first, KeySym second) { return pairs(first, second, 25).first; };
    const auto until_idle = [&] {
        QElapsedTimer idle;
        idle.start();
        for (;;) {
            const double start_ms = double(idle.nsecsElapsed()) / 1e6;
            const double cpu = Cpu_Seconds_Of(pid);
            Settle(100);
            if (Cpu_Seconds_Of(pid) - cpu < 0.01 || start_ms > 120000)
                return start_ms;
        }
    };
    if (first_page >= 0) {
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        XSync(display, False);
        if (drive == Outside_Drive::Rest) {
            const Rest_Figures rest = Frames_Until_Rest(display, window, pid, since_start, 0, false, 600000);
            figures.first_page = rest.first_page;
            figures.idle = rest.idle;
            figures.cpu_ms = rest.cpu_ms;
            figures.resident_mb = rest.resident_mb;
        } else if (drive == Outside_Drive::Idle) {
            figures.first_page = first_page;
            figures.idle = first_page + until_idle();
            figures.cpu_ms = Cpu_Seconds_Of(pid) * 1000;
            figures.resident_mb = Resident_Mb_Of(pid);
        } else if (drive == Outside_Drive::Burst_At_Start || drive == Outside_Drive::Burst_At_End) {
            figures.first_page = first_page;
            if (drive == Outside_Drive::Burst_At_End)
                press(XK_End, XK_Control_L);
            std::vector<double> keys;
            for (int i = 0; i < kBurstKeys; ++i)
                keys.push_back(press(i % 2 == 0 ? XK_x : XK_BackSpace));
            figures.first_key = keys.front();
            if (std::count_if(keys.begin(), keys.end(), [](double ms) { return ms < 0; }) == 0) {
                figures.key_slowest = *std::max_element(keys.begin(), keys.end());
                std::sort(keys.begin(), keys.end());
                figures.key_median = keys[keys.size() / 2];
            }
        } else if (drive == Outside_Drive::Paste) {
            until_idle();
            press(XK_End, XK_Control_L);
            until_idle();
            QTemporaryDir folder;
            const pid_t owner = Own_Clipboard_Elsewhere(
                display, folder.path(), Make_Script(paste_bytes, true).replace("\r\n", "\n"));
            if (owner > 0) {
                const double cpu_before = Cpu_Ms_Of_Threads(pid);
                const double main_before = Cpu_Ms_Of_Threads(pid, true);
                send(XK_v, XK_Control_L);
                figures.paste = Until_Final_Frame(display, window, timer, 120000);
                figures.paste_cpu_ms = Cpu_Ms_Of_Threads(pid) - cpu_before;
                figures.paste_main_cpu_ms = Cpu_Ms_Of_Threads(pid, true) - main_before;
                kill(owner, SIGTERM);
                waitpid(owner, nullptr, 0);
            }
        } else if (drive == Outside_Drive::Lines) {
            figures.first_page = first_page;
            // Keys as a user types on at once, while the rest of the text is wrapped in the
            // editor's idle time: each waits for the batch of lines under way.
            figures.slowest_while_wrapping = 0;
            for (int key = 0; key < 1000; ++key) {
                const double answer = press(key % 2 == 0 ? XK_Down : XK_Up);
                if (answer < 0) {
                    figures.slowest_while_wrapping = -1;
                    break;
                }
                figures.slowest_while_wrapping = std::max(figures.slowest_while_wrapping, answer);
                // Nothing to do once the key is answered: the wrapping is done.
                const double cpu = Cpu_Seconds_Of(pid);
                Settle(100);
                if (Cpu_Seconds_Of(pid) - cpu < 0.01)
                    break;
            }
            until_idle();
            figures.idle = double(since_start.nsecsElapsed()) / 1e6;
            figures.ctrl_end = press(XK_End, XK_Control_L);
            until_idle();
            press(XK_Up);
            until_idle();
            // Up and down: a caret moved across a soft hyphen, which has no width, shows nothing.
            std::tie(figures.move_end, figures.slowest_move_end) = pairs(XK_Down, XK_Up, 5);
            std::tie(figures.type_end, figures.slowest_type_end) = pairs(XK_x, XK_BackSpace, 5);
        } else {
            figures.first_page = first_page;
            figures.ctrl_end = press(XK_End, XK_Control_L);
            figures.idle = first_page + figures.ctrl_end + until_idle();
            press(XK_Up);
            until_idle();
            figures.move_end = median_of_pairs(XK_Right, XK_Left);
            figures.type_end = median_of_pairs(XK_x, XK_BackSpace);
        }
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    XCloseDisplay(display);
    return figures;
}

// Another editor, started with the script as its command's last argument.
int Run_Peer(const QString &path, Outside_Drive drive, qsizetype paste_bytes, const std::vector<std::string> &command)
{
    const Outside_Figures peer = Drive_From_Outside(path, drive, paste_bytes, command);
    if (drive == Outside_Drive::Rest) {
        Report("first page", peer.first_page, 0);
        Report("idle", peer.idle, 0);
        Report("CPU", peer.cpu_ms, 0);
        Report("resident MB", peer.resident_mb, 0);
        return peer.idle >= 0 ? 0 : 1;
    }
    if (drive == Outside_Drive::Idle) {
        Report("start to first page on the screen", peer.first_page, 0);
        Report("start to idle, untouched", peer.idle, 0);
        Report("start to idle, CPU", peer.cpu_ms, 0);
        Report("resident memory at rest, MB", peer.resident_mb, 0);
        return peer.idle >= 0 ? 0 : 1;
    }
    if (drive == Outside_Drive::Burst_At_Start || drive == Outside_Drive::Burst_At_End) {
        const char *const where = drive == Outside_Drive::Burst_At_End ? " at the end (after Ctrl+End)" : " at the start";
        Report("start to first page on the screen", peer.first_page, 0);
        Report(QByteArray("first key after the first page") + where, peer.first_key, 0);
        Report(QByteArray("keys of a burst, median") + where, peer.key_median, 0);
        Report(QByteArray("keys of a burst, slowest") + where, peer.key_slowest, 0);
        return peer.key_median >= 0 ? 0 : 1;
    }
    if (drive == Outside_Drive::Paste) {
        const QByteArray what = "paste of " + QByteArray::number(double(paste_bytes) / 1e6, 'f', 1) +
                                " MB at the end";
        Report(what.constData(), peer.paste, 0);
        Report("the paste's processor time", peer.paste_cpu_ms, 0);
        Report("the paste's processor time, window's thread", peer.paste_main_cpu_ms, 0);
        return peer.paste >= 0 ? 0 : 1;
    }
    Report("start to first page on the screen", peer.first_page, 0);
    Report("Ctrl+End right after that", peer.ctrl_end, 0);
    Report("start to idle (with the Ctrl+End)", peer.idle, 0);
    Report("caret move at the end", peer.move_end, 0);
    Report("type or erase a character at the end", peer.type_end, 0);
    return peer.first_page >= 0 ? 0 : 1;
}

// Enter in another process's dialog, whose name field holds the path already and has the
// keyboard, and what follows it until that process rests, its main window watched.
int Run_Enter_To_Rest(pid_t pid, Window window)
{
    Display *display = X_Display();
    g_damage.Watch(WId(window));
    const double cpu_before_ms = Cpu_Seconds_Of(pid) * 1000;
    QElapsedTimer timer;
    timer.start();
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Return), True, CurrentTime);
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Return), False, CurrentTime);
    XFlush(display);
    const Rest_Figures rest = Frames_Until_Rest(display, window, pid, timer, cpu_before_ms, true, 600000);
    Report("first page", rest.first_page, 0);
    Report("idle", rest.idle, 0);
    Report("CPU", rest.cpu_ms, 0);
    Report("resident MB", rest.resident_mb, 0);
    return rest.idle >= 0 ? 0 : 1;
}

// The editor under test alone in a process of its own, started as a user starts it, for
// Run_Outside to drive: the program with the script opened (its recovery store in
// VELK_BENCH_RECOVERY), the floor's widget, or Qt's own plain text widget.
int Serve(const QString &kind, const QString &path)
{
    // A blinking caret would be taken for the answer to a key.
    QApplication::setCursorFlashTime(0);
    if (kind == QLatin1String("serve")) {
        // The real platform (the clipboard above all), but the Open dialog answered with the
        // script and the settings of no user.
        std::unique_ptr<platform::Platform> real = platform::Make_Real_Platform();
        auto dialogs = std::make_unique<platform::Fake_File_Dialogs>();
        dialogs->answers.push_back(path);
        real->dialogs = std::move(dialogs);
        real->settings = std::make_unique<platform::Fake_Settings_Store>();
        platform::Install(std::move(real));
        auto *main = new Mdi_Frm_Main;
        Mod_Var::Main_Form = main;
        main->Load();
        if (const QByteArray folder = qgetenv("VELK_BENCH_RECOVERY"); !folder.isEmpty())
            main->Documents().Keep_For_Recovery(Recovery_Folder::Open(folder));
        mnu_Open_Click(main->Documents());
        // As a user works on a large script: its window filling the main window, the editor
        // about as large as the floors'. A jump then changes a quarter of the window.
        if (Frm_Document *document = main->Documents().Active()) {
            if (auto *sub = qobject_cast<QMdiSubWindow *>(document->parentWidget()))
                sub->showMaximized();
        }
        main->resize(1040, 820);
        main->show();
    } else if (kind == QLatin1String("serve-floor")) {
        Open_In_Floor_Widget(Make_Floor_Widget(QSize(1000, 700)), path);
    } else {
        auto *plain = new QPlainTextEdit;
        QFont font(QStringLiteral("Courier New"));
        font.setPointSizeF(14.25);
        plain->setFont(font);
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            plain->setPlainText(QString::fromUtf8(Ansi_To_Utf8(file.readAll())));
        plain->resize(1000, 700);
        plain->show();
    }
    return QCoreApplication::exec();
}

// Our program alone, started with a file of long lines or many of them and driven from outside:
// whether a key answers while the rest is wrapped, at the end, and typing into the last line.
int Run_Outside_Lines(const QString &path)
{
    const std::string self = QCoreApplication::applicationFilePath().toStdString();
    const Outside_Figures ours = Drive_From_Outside(path, Outside_Drive::Lines, 0, {self, "serve"});
    Report("start to first page on the screen", ours.first_page, 0);
    Report("slowest key while it wraps", ours.slowest_while_wrapping, 0);
    Report("start to idle (with those keys)", ours.idle, 0);
    Report("Ctrl+End", ours.ctrl_end, 0);
    Report("caret move at the end", ours.move_end, 0);
    Report("slowest caret move at the end", ours.slowest_move_end, 0);
    Report("type or erase a character at the end", ours.type_end, 0);
    Report("slowest type or erase at the end", ours.slowest_type_end, 0);
    return ours.first_page >= 0 ? 0 : 1;
}

// Our program, the floor's widget and Qt's plain text widget, each started in a process of its
// own and driven from outside, as a user meets them.
int Run_Outside(const QString &path)
{
    const std::string self = QCoreApplication::applicationFilePath().toStdString();
    QTemporaryDir recovery;
    qputenv("VELK_BENCH_RECOVERY", QFile::encodeName(recovery.path()));
    const Outside_Figures ours = Drive_From_Outside(path, Outside_Drive::Keys, 0, {self, "serve"});
    const Outside_Figures floor = Drive_From_Outside(path, Outside_Drive::Keys, 0, {self, "serve-floor"});
    const Outside_Figures plain = Drive_From_Outside(path, Outside_Drive::Keys, 0, {self, "serve-qt"});
    for (const auto &[against, name] : {std::pair {&floor, "the same widget"}, std::pair {&plain, "Qt's text widget"}}) {
        const auto what = [name = name](const char *measure) {
            return QByteArray(measure) + " (floor: " + name + ")";
        };
        Report(what("start to first page on the screen"), ours.first_page, against->first_page);
        Report(what("Ctrl+End right after that"), ours.ctrl_end, against->ctrl_end);
        Report(what("start to idle (with the Ctrl+End)"), ours.idle, against->idle);
        Report(what("caret move at the end"), ours.move_end, against->move_end);
        Report(what("type or erase a character at the end"), ours.type_end, against->type_end);
    }
    return ours.first_page >= 0 ? 0 : 1;
}

// One character of a kind, in the code page, and the kind of line it makes.
struct Wide_Kind {
    const char *name;
    char byte;
    Line_Kind line;
};

constexpr Wide_Kind kWideKinds[] = {
    {"ascii", 'x', Line_Kind::Plain_Ascii},
    {"nul", '\0', Line_Kind::Other},
    {"control", '\x01', Line_Kind::Other},
    {"e4", '\xe4', Line_Kind::Other},
    // Three bytes in the editor.
    {"euro", '\x80', Line_Kind::Other},
    {"tab", '\t', Line_Kind::Plain_Ascii},
    // Printable ASCII with a control character every 64.
    {"mixed", 'x', Line_Kind::Other},
    // Bytes of every value but CR and LF, in a scrambled order, as in a file that is no text;
    // soft hyphens among them.
    {"bytes", '\0', Line_Kind::Shaped},
    // Printable ASCII with a soft hyphen every 64.
    {"shy", 'x', Line_Kind::Shaped},
};

const Wide_Kind *Find_Wide_Kind(const char *name)
{
    for (const Wide_Kind &kind : kWideKinds) {
        if (std::strcmp(kind.name, name) == 0)
            return &kind;
    }
    return nullptr;
}

// Lines of one kind of character joined by CR LF; as long as a line may be unless told.
int Make_Wide(const QString &path, const Wide_Kind &kind, qint64 lines, qint64 characters)
{
    if (characters <= 0)
        characters = Line_Limit::Of(kind.line);
    QByteArray line(characters, kind.byte);
    if (std::strcmp(kind.name, "mixed") == 0 || std::strcmp(kind.name, "shy") == 0) {
        for (qint64 i = 0; i < characters; i += 64)
            line[i] = kind.name[0] == 'm' ? '\x01' : '\xad';
    } else if (std::strcmp(kind.name, "bytes") == 0) {
        quint32 state = 1;
        for (qint64 i = 0; i < characters; ++i) {
            do {
                state = state * 1664525u + 1013904223u;
                line[i] = char(state >> 24);
            } while (line[i] == '\r' || line[i] == '\n');
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    for (qint64 i = 0; i < lines; ++i) {
        if ((i > 0 && file.write("\r\n") != 2) || file.write(line) != line.size())
            return 1;
    }
    return 0;
}

// Bytes of every value, as in a file that is no text, in lines of up to 10,000 bytes.
int Make_Every_Byte(const QString &path, qint64 bytes)
{
    QByteArray file;
    quint32 state = 37;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state;
    };
    while (file.size() < bytes) {
        const qsizetype length = qsizetype(next() >> 8) % 10001;
        for (qsizetype i = 0; i < length; ++i) {
            const char byte = char(next() >> 24);
            file += byte == '\r' || byte == '\n' ? '\0' : byte;
        }
        file += "\r\n";
    }
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(file) == file.size() ? 0 : 1;
}

// Keys that move through the text and scroll it, each timed until it is answered.
void Report_Scroll_Keys(Subject &subject)
{
    std::vector<double> samples;
    for (int i = 0; i < 6; ++i)
        samples.push_back(Press(subject, XK_Next));
    samples.push_back(Press(subject, XK_End, {XK_Control_L}));
    for (int i = 0; i < 3; ++i)
        samples.push_back(Press(subject, XK_Prior));
    samples.push_back(Press(subject, XK_Home, {XK_Control_L}));
    for (int i = 0; i < 3; ++i)
        samples.push_back(Press(subject, XK_Down));
    samples.push_back(Press(subject, XK_End));
    samples.push_back(Press(subject, XK_x));
    samples.push_back(Press(subject, XK_BackSpace));
    const bool unanswered = std::find(samples.begin(), samples.end(), -1.0) != samples.end();
    std::sort(samples.begin(), samples.end());
    std::printf("  %zu keys that scroll and type: median %8.1f ms  slowest %8.1f ms%s\n", samples.size(),
                samples[samples.size() / 2], samples.back(), unanswered ? "  (some not answered)" : "");
}

int Run_Wide(const QString &path)
{
    Subject subject;
    Make_Program_Subject(subject);
    Settle(300);
    QElapsedTimer timer;
    timer.start();
    subject.open(path);
    if (!subject.editor) {
        std::printf("%s (%.1f MB): refused in %8.1f ms, saying: %s\n", qPrintable(path),
                    double(QFile(path).size()) / 1e6, double(timer.nsecsElapsed()) / 1e6, qPrintable(Last_Box()));
        return 0;
    }
    Give_Focus(subject);
    const double key = Press(subject, XK_Right, {}, 1, 600000);
    const double total = double(timer.nsecsElapsed()) / 1e6;
    const long length = subject.editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    std::printf("%s (%.1f MB): %s\n  Open to the first key answered %8.1f ms (the key itself %8.1f ms)"
                "  peak memory %6.0f MB\n",
                qPrintable(path), double(QFile(path).size()) / 1e6, length > 0 ? "opened" : "refused", total, key,
                Peak_Rss_Mb());
    if (length > 0)
        Report_Scroll_Keys(subject);
    return 0;
}

int Run_Paste_Line(const Wide_Kind &kind, qint64 characters)
{
    Subject subject;
    Make_Program_Subject(subject);
    auto *main = static_cast<Mdi_Frm_Main *>(subject.window);
    mnu_New_Click(main->Documents());
    subject.editor = main->Documents().Active()->rtf_Text();
    Watch(subject);
    Give_Focus(subject);
    g_fakes.clipboard->Set_Text(QString::fromUtf8(Ansi_To_Utf8(QByteArray(characters, kind.byte))));
    QElapsedTimer timer;
    timer.start();
    mnu_Paste_Click(main->Documents());
    const double key = Press(subject, XK_Right, {}, 1, 600000);
    const double total = double(timer.nsecsElapsed()) / 1e6;
    const long length = subject.editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    std::printf("Paste of one line of %lld %s characters: %s\n  Paste to the first key answered %8.1f ms"
                " (the key itself %8.1f ms)  peak memory %6.0f MB\n",
                static_cast<long long>(characters), kind.name, length > 0 ? "pasted" : "refused", total, key,
                Peak_Rss_Mb());
    if (length > 0)
        Report_Scroll_Keys(subject);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s keys|open|ctrl-end|ctrl-end-bare|hostile|hostile-bare|recovery <file>  (on an X display)\n"
                     "       %s paste <file> <bytes>  (on an X display)\n"
                     "       %s make-script|make-german-script|make-line <file> <bytes>\n", argv[0], argv[0], argv[0]);
        return 2;
    }
    const bool making = std::strncmp(argv[1], "make-", 5) == 0;
    if (making)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!making && QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::fprintf(stderr, "usage: %s keys|open|ctrl-end|ctrl-end-bare|hostile|hostile-bare|recovery <file>  (on an X display)\n", argv[0]);
        return 2;
    }
    const QString what = QString::fromLocal8Bit(argv[1]);
    const QString path = QString::fromLocal8Bit(argv[2]);
    // Generating the inputs needs no display.
    if ((what == QLatin1String("make-script") || what == QLatin1String("make-german-script")) && argc == 4) {
        // Scripts are stored in Windows-1252.
        QByteArray script;
        Append_Utf8_As_Ansi(Make_Script(QByteArray(argv[3]).toLongLong(), what.contains(QLatin1String("german"))),
                            script);
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(script) > 0 ? 0 : 1;
    }
    if (what == QLatin1String("make-wide") && argc >= 5) {
        const Wide_Kind *kind = Find_Wide_Kind(argv[3]);
        return kind ? Make_Wide(path, *kind, QByteArray(argv[4]).toLongLong(),
                                argc > 5 ? QByteArray(argv[5]).toLongLong() : 0)
                    : 2;
    }
    if (what == QLatin1String("make-every-byte") && argc == 4)
        return Make_Every_Byte(path, QByteArray(argv[3]).toLongLong());
    if (what == QLatin1String("make-line") && argc == 4) {
        QByteArray line = Make_Script(QByteArray(argv[3]).toLongLong());
        line.replace("\r\n", "  ");
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(line) > 0 ? 0 : 1;
    }
    g_fakes = platform::Install_Fakes();
    Mod_Var::Reset();
    g_script_name = QFileInfo(path).fileName();
    if (what == QLatin1String("paste") && argc == 4)
        return Run_Paste(path, QByteArray(argv[3]).toLongLong());
    if (what == QLatin1String("peer") || what.startsWith(QLatin1String("peer-"))) {
        std::vector<std::string> command;
        qsizetype paste_bytes = 0;
        bool after_dashes = false;
        for (int i = 3; i < argc; ++i) {
            if (after_dashes)
                command.push_back(argv[i]);
            else if (std::strcmp(argv[i], "--") == 0)
                after_dashes = true;
            else
                paste_bytes = QByteArray(argv[i]).toLongLong();
        }
        const Outside_Drive drive = what == QLatin1String("peer-idle")         ? Outside_Drive::Idle
                                    : what == QLatin1String("peer-rest")       ? Outside_Drive::Rest
                                    : what == QLatin1String("peer-burst")      ? Outside_Drive::Burst_At_Start
                                    : what == QLatin1String("peer-burst-end")  ? Outside_Drive::Burst_At_End
                                    : paste_bytes > 0                          ? Outside_Drive::Paste
                                                                               : Outside_Drive::Keys;
        return command.empty() ? 2 : Run_Peer(path, drive, paste_bytes, command);
    }
    if (what == QLatin1String("enter-to-rest") && argc == 5)
        return Run_Enter_To_Rest(pid_t(QByteArray(argv[3]).toLong()), Window(QByteArray(argv[4]).toULong()));
    if (what == QLatin1String("keys"))
        return Run_Keys(path);
    if (what == QLatin1String("outside"))
        return Run_Outside(path);
    if (what == QLatin1String("outside-lines"))
        return Run_Outside_Lines(path);
    if (what.startsWith(QLatin1String("serve")))
        return Serve(what, path);
    if (what == QLatin1String("open"))
        return Run_Open(path);
    if (what == QLatin1String("open-idle"))
        return Run_Open_Idle(path);
    if (what == QLatin1String("ctrl-end"))
        return Run_Ctrl_End(path, false);
    if (what == QLatin1String("recovery"))
        return Run_Recovery(path);
    if (what == QLatin1String("ctrl-end-bare"))
        return Run_Ctrl_End(path, true);
    if (what == QLatin1String("hostile"))
        return Run_Hostile(path, false);
    if (what == QLatin1String("wide"))
        return Run_Wide(path);
    if (what == QLatin1String("paste-line") && argc == 4) {
        const Wide_Kind *kind = Find_Wide_Kind(argv[2]);
        return kind ? Run_Paste_Line(*kind, QByteArray(argv[3]).toLongLong()) : 2;
    }
    if (what == QLatin1String("hostile-bare"))
        return Run_Hostile(path, true);
    return 2;
}
