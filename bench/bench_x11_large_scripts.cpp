// Large and hostile scripts as a user meets them: on a real X server, with real key events sent
// through XTest, each key waited for until it is handled and painted. Every figure is printed
// with the same work done by the bare QScintilla widget with the same settings (UTF-8, word
// wrap, the editor's font and size) and the ratio of the two.
//
// Runs on an X display (bench/run_x11_benches.sh starts Xvfb, once plainly and once with the
// accessibility bus running, as for a screen reader):
//   bench_x11_large_scripts keys <script>      per key at the start and end of the script
//   bench_x11_large_scripts open <script>      open to idle, then Ctrl+End, Page Down, a click
//                                               on the scroll bar, the line lookup of F5
//   bench_x11_large_scripts hostile <file>     open, then how long until a key is answered
//   bench_x11_large_scripts ctrl-end[-bare] <script>  only one subject: open, then Ctrl+End
//                                               (for a profiler)
//   bench_x11_large_scripts wide <file>        open, the first key, then keys that scroll
//   bench_x11_large_scripts paste <kind> <characters>  Paste of one line, then the first key
//   bench_x11_large_scripts make-wide <file> <kind> <lines> [characters]  lines of one kind of
//                                               character (ascii, nul, control, e4, euro), each
//                                               as long as a line may be unless told
#include "app/mdi_frm_main.h"
#include "documents/clipboard_commands.h"
#include "documents/file_commands.h"
#include "documents/frm_document.h"
#include "documents/script_file_reader.h"
#include "documents/text_box.h"
#include "platform/fake_platform.h"
#include "shared/ansi_text.h"
#include "shared/layout_cost.h"
#include "shared/mod_var.h"

#include "bench_support.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QScrollBar>
#include <QTimer>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// Xlib's event names would hide Qt's.
#undef KeyPress
#undef KeyRelease

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <vector>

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

// Counts what reaches a widget, so a key can be waited for until it has been handled.
class Event_Counter : public QObject {
public:
    int key_releases = 0;
    int mouse_releases = 0;
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyRelease: ++key_releases; break;
        case QEvent::MouseButtonRelease: ++mouse_releases; break;
        case QEvent::Paint: ++paints; break;
        default: break;
        }
        return false;
    }
};

// The editor under test: the program's own, inside its main window, or the bare widget.
struct Subject {
    QsciScintilla *editor = nullptr;
    QWidget *window = nullptr;
    Event_Counter counter;
    std::function<void(const QString &)> open;
};

void Watch(Subject &subject)
{
    subject.editor->installEventFilter(&subject.counter);
    subject.editor->viewport()->installEventFilter(&subject.counter);
    subject.editor->verticalScrollBar()->installEventFilter(&subject.counter);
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
        subject.editor = main->Documents().Active()->rtf_Text();
        Watch(subject);
    };
}

void Make_Bare_Subject(Subject &subject, QSize size)
{
    auto *bare = new QsciScintilla;
    bare->setUtf8(true);
    QFont font(QStringLiteral("Courier New"));
    font.setPointSizeF(14.25);
    bare->setFont(font);
    bare->setWrapMode(QsciScintilla::WrapWord);
    bare->resize(size);
    bare->show();
    subject.window = bare;
    subject.editor = bare;
    Watch(subject);
    subject.open = [bare](const QString &path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        const QByteArray bytes = file.readAll();
        bare->SendScintilla(QsciScintillaBase::SCI_CLEARALL);
        bare->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()),
                            bytes.constData());
    };
}

// Sends one key (with modifiers) through XTest and waits until the editor has handled it and
// painted. Milliseconds; negative when it was not answered within the limit.
double Press(Subject &subject, KeySym key, std::initializer_list<KeySym> modifiers = {}, int limit_ms = 120000)
{
    Display *display = X_Display();
    const int before = subject.counter.key_releases;
    QElapsedTimer timer;
    timer.start();
    for (KeySym modifier : modifiers)
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, modifier), True, CurrentTime);
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), True, CurrentTime);
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), False, CurrentTime);
    for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it)
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, *it), False, CurrentTime);
    XFlush(display);
    while (subject.counter.key_releases == before) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        if (timer.elapsed() > limit_ms)
            return -1;
    }
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e6;
}

double Click_Scroll_Bar(Subject &subject)
{
    QScrollBar *bar = subject.editor->verticalScrollBar();
    const QPoint point = bar->mapToGlobal(QPoint(bar->width() / 2, bar->height() * 3 / 4));
    Display *display = X_Display();
    const int before = subject.counter.mouse_releases;
    QElapsedTimer timer;
    timer.start();
    XTestFakeMotionEvent(display, -1, point.x(), point.y(), CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    while (subject.counter.mouse_releases == before) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        if (timer.elapsed() > 120000)
            return -1;
    }
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Opens the file and waits for its first paint; milliseconds.
double Open_And_Paint(Subject &subject, const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    subject.open(path);
    const int paints = subject.counter.paints;
    subject.editor->viewport()->update();
    while (subject.counter.paints == paints && timer.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    return double(timer.nsecsElapsed()) / 1e6;
}

// Milliseconds until the process has used less than a tenth of a 200 ms stretch of time.
double Until_Idle(double limit_ms = 120000)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        const double start_ms = double(timer.nsecsElapsed()) / 1e6;
        const double cpu = Cpu_Seconds();
        Settle(200);
        if (Cpu_Seconds() - cpu < 0.02)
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

void Report(const char *what, double ours, double bare, const char *unit = "ms")
{
    std::printf("  %-46s %9.2f %s  bare %9.2f %s  ratio %6.2f\n", what, ours, unit, bare, unit,
                bare > 0 ? ours / bare : 0.0);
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
    Press(subject, XK_Home, {XK_Control_L});
    Press(subject, XK_Down);
    figures.move_start = Median_Key_Ms(subject, XK_Right, XK_Left, 15);
    figures.type_start = Median_Key_Ms(subject, XK_x, XK_BackSpace, 15);
    Press(subject, XK_End, {XK_Control_L});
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
    Subject bare;
    Make_Bare_Subject(bare, ours.editor->size());
    const Key_Figures b = Measure_Keys(bare, path);
    std::printf("%s (%.1f MB)\n", qPrintable(path), double(QFile(path).size()) / 1e6);
    Report("caret move at the start", a.move_start, b.move_start);
    Report("type or erase a character at the start", a.type_start, b.type_start);
    Report("caret move at the end", a.move_end, b.move_end);
    Report("type or erase a character at the end", a.type_end, b.type_end);
    return 0;
}

struct Open_Figures {
    double paint, idle, ctrl_end, page_down, scroll_click;
};

Open_Figures Measure_Open(Subject &subject, const QString &path)
{
    Open_Figures figures {};
    figures.paint = Open_And_Paint(subject, path);
    Give_Focus(subject);
    figures.ctrl_end = Press(subject, XK_End, {XK_Control_L});
    Press(subject, XK_Home, {XK_Control_L});
    figures.page_down = Press(subject, XK_Next);
    figures.scroll_click = Click_Scroll_Bar(subject);
    return figures;
}

int Run_Open(const QString &path)
{
    std::printf("%s (%.1f MB)\n", qPrintable(path), double(QFile(path).size()) / 1e6);
    Subject ours;
    Make_Program_Subject(ours);
    QElapsedTimer timer;
    timer.start();
    Open_And_Paint(ours, path);
    const double ours_idle = double(timer.nsecsElapsed()) / 1e6 + Until_Idle();
    Subject bare;
    Make_Bare_Subject(bare, ours.editor->size());
    timer.restart();
    Open_And_Paint(bare, path);
    const double bare_idle = double(timer.nsecsElapsed()) / 1e6 + Until_Idle();
    Report("open to idle", ours_idle, bare_idle);
    delete ours.window;
    delete bare.window;
    Mod_Var::Reset();

    Subject ours2;
    Make_Program_Subject(ours2);
    const Open_Figures a = Measure_Open(ours2, path);
    Frm_Document *document = static_cast<Mdi_Frm_Main *>(ours2.window)->Documents().Active();
    QElapsedTimer lookup;
    lookup.start();
    const qint32 start = document->Script_Line_Start(1000);
    document->Script_Line_Length(start);
    const double f5_lookup = double(lookup.nsecsElapsed()) / 1e6;
    Subject bare2;
    Make_Bare_Subject(bare2, ours2.editor->size());
    const Open_Figures b = Measure_Open(bare2, path);
    Report("open to first paint", a.paint, b.paint);
    Report("Ctrl+End right after opening", a.ctrl_end, b.ctrl_end);
    Report("Page Down after that", a.page_down, b.page_down);
    Report("click on the scroll bar", a.scroll_click, b.scroll_click);
    std::printf("  %-46s %9.2f ms\n", "line 1000 as F5 selects it (after the above)", f5_lookup);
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
    const Open_Figures figures = Measure_Open(subject, path);
    std::printf("  %-10s open to first paint %9.2f ms  Ctrl+End %9.2f ms\n", bare_widget ? "bare" : "program",
                figures.paint, figures.ctrl_end);
    return 0;
}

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
    Give_Focus(subject);
    const double key = Press(subject, XK_Right, {}, 600000);
    const double total = double(timer.nsecsElapsed()) / 1e6;
    std::printf("  %-10s open %9.1f ms  first key answered %9.1f ms after open returned"
                "  (%.1f s in all)  peak memory %8.0f MB  text bytes %ld\n",
                bare_widget ? "bare" : "program", opened, key, total / 1000.0, Peak_Rss_Mb(),
                subject.editor ? subject.editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH) : -1L);
    return 0;
}

// One character of a kind, in the code page, and what the editor is charged for it.
struct Wide_Kind {
    const char *name;
    char byte;
    qint64 weight;
};

constexpr Wide_Kind kWideKinds[] = {
    {"ascii", 'x', Layout_Weight::kPlainAscii},
    {"nul", '\0', Layout_Weight::kControl},
    {"control", '\x01', Layout_Weight::kControl},
    {"e4", '\xe4', Layout_Weight::kCodePageLetter},
    {"euro", '\x80', Layout_Weight::kCodePageLetter},
    {"tab", '\t', Layout_Weight::kTab},
    // Printable ASCII with an 'ä' every 64 characters: what ASCII costs beside other characters.
    {"mixed", 'x', Layout_Weight::kAscii},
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
        characters = kLongestLineCost / kind.weight;
    QByteArray line(characters, kind.byte);
    if (std::strcmp(kind.name, "mixed") == 0) {
        for (qint64 i = 0; i < characters; i += 64)
            line[i] = '\xe4';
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
    QElapsedTimer timer;
    timer.start();
    subject.open(path);
    Give_Focus(subject);
    const double key = Press(subject, XK_Right, {}, 600000);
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

int Run_Paste(const Wide_Kind &kind, qint64 characters)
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
    const double key = Press(subject, XK_Right, {}, 600000);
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
        std::fprintf(stderr, "usage: %s keys|open|ctrl-end|ctrl-end-bare|hostile|hostile-bare <file>  (on an X display)\n"
                     "       %s make-script|make-line <file> <bytes>\n", argv[0], argv[0]);
        return 2;
    }
    const bool making = std::strncmp(argv[1], "make-", 5) == 0;
    if (making)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!making && QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::fprintf(stderr, "usage: %s keys|open|ctrl-end|ctrl-end-bare|hostile|hostile-bare <file>  (on an X display)\n", argv[0]);
        return 2;
    }
    const QString what = QString::fromLocal8Bit(argv[1]);
    const QString path = QString::fromLocal8Bit(argv[2]);
    // Generating the inputs needs no display.
    if (what == QLatin1String("make-script") && argc == 4) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) &&
               file.write(Make_Script(QByteArray(argv[3]).toLongLong())) > 0 ? 0 : 1;
    }
    if (what == QLatin1String("make-wide") && argc >= 5) {
        const Wide_Kind *kind = Find_Wide_Kind(argv[3]);
        return kind ? Make_Wide(path, *kind, QByteArray(argv[4]).toLongLong(),
                                argc > 5 ? QByteArray(argv[5]).toLongLong() : 0)
                    : 2;
    }
    if (what == QLatin1String("make-line") && argc == 4) {
        QByteArray line = Make_Script(QByteArray(argv[3]).toLongLong());
        line.replace("\r\n", "  ");
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(line) > 0 ? 0 : 1;
    }
    g_fakes = platform::Install_Fakes();
    Mod_Var::Reset();
    if (what == QLatin1String("keys"))
        return Run_Keys(path);
    if (what == QLatin1String("open"))
        return Run_Open(path);
    if (what == QLatin1String("ctrl-end"))
        return Run_Ctrl_End(path, false);
    if (what == QLatin1String("ctrl-end-bare"))
        return Run_Ctrl_End(path, true);
    if (what == QLatin1String("hostile"))
        return Run_Hostile(path, false);
    if (what == QLatin1String("wide"))
        return Run_Wide(path);
    if (what == QLatin1String("paste") && argc == 4) {
        const Wide_Kind *kind = Find_Wide_Kind(argv[2]);
        return kind ? Run_Paste(*kind, QByteArray(argv[3]).toLongLong()) : 2;
    }
    if (what == QLatin1String("hostile-bare"))
        return Run_Hostile(path, true);
    return 2;
}
