// Open, Save and Save As against real files in a scratch directory, with the file dialog and the
// settings store replaced by fakes that answer from a queue.

#include "main_window_fixture.h"
#include "test_files.h"

#include "app/mdi_frm_main.h"
#include "documents/file_commands.h"
#include "documents/frm_document.h"
#include "documents/loaded_forms.h"
#include "documents/new_document.h"
#include "documents/script_file_reader.h"
#include "shared/ansi_text.h"
#include "shared/layout_cost.h"
#include "platform/fake_platform.h"
#include "shared/mod_var.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Holds the bytes 0 to 255 in rising order, so the line feed (10) and the carriage return (13)
// both stand alone in it and never form a pair. A test that saves these bytes therefore also shows
// that lone breaks are not turned into pairs.
QByteArray All_Byte_Values()
{
    QByteArray bytes;
    for (int value = 0; value < 256; ++value)
        bytes.append(char(value));
    return bytes;
}

// Opens a named pipe for writing as soon as anyone reads it, and feeds it a text. An Open that
// blocked on the pipe is set free by it and then shows that text, so the fault shows as a wrong
// text instead of a hung test.
class Pipe_Feeder {
public:
    // The path is captured by value because callers pass a temporary, which is gone before the
    // thread is done with it.
    explicit Pipe_Feeder(const QByteArray &path)
        : thread_([this, path] {
            while (!stop_) {
                // With O_NONBLOCK, opening a pipe for writing fails at once while nobody has it
                // open for reading. The loop can thus keep looking at stop_; a blocking open would
                // hold the thread here, and the destructor with it, whenever the pipe is never
                // read.
                const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    [[maybe_unused]] const ssize_t written = ::write(fd, "blocked", 7);
                    ::close(fd);
                    // One delivery is enough. Closing the descriptor gives the reader its end of
                    // file, so a read that did block comes to an end.
                    return;
                }
                std::this_thread::yield();
            }
        })
    {
    }
    // The flag has to be set before the join. If the pipe was never opened for reading, which is
    // what the test hopes for, the thread is still in its loop and only the flag ends it.
    ~Pipe_Feeder()
    {
        stop_ = true;
        thread_.join();
    }

private:
    // Declared before thread_ because members are initialised in this order, and the thread reads
    // the flag as soon as it starts.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace

// Qt Test runs each private slot as a test, and a slot with the suffix _data supplies the rows for
// the slot of the same name. init and cleanup run around every row, so each row gets its own
// scratch directory and a newly started main window.
class Tst_File_Commands : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void open_shows_file_content_data();
    void open_shows_file_content();
    void open_of_a_loaded_caption_data();
    void open_of_a_loaded_caption();
    void open_ends_without_a_window_data();
    void open_ends_without_a_window();
    void open_of_an_unreadable_path_leaves_an_empty_window_data();
    void open_of_an_unreadable_path_leaves_an_empty_window();
    void open_refuses_a_file_the_editor_cannot_take_data();
    void open_refuses_a_file_the_editor_cannot_take();
    void dialogs_read_the_directory_afresh_and_offer_the_last_name();

    void count_extension_measures_the_tail_data();
    void count_extension_measures_the_tail();
    void save_as_writes_names_with_a_long_enough_tail_data();
    void save_as_writes_names_with_a_long_enough_tail();
    void save_after_a_refused_save_as_writes_without_asking();
    void save_without_a_document_does_nothing();
    void save_of_an_opened_document_asks_for_a_name_and_adds_one_line_break_each_time();
    void empty_document_writes_a_line_break();
    void two_documents_save_to_their_own_files();
    void every_byte_value_survives_open_and_save_data();
    void every_byte_value_survives_open_and_save();
    void failed_write_reports_and_keeps_the_old_file_data();
    void failed_write_reports_and_keeps_the_old_file();
    void replacing_a_file_keeps_its_permissions_and_links();

private:
    // The name must be relative to the scratch directory, as QTemporaryDir::filePath refuses
    // absolute ones. Nothing is created and the file need not exist.
    QString Path(const QString &name) const { return dir_->filePath(name); }
    Frm_Document *New_Script(const QByteArray &utf8);
    Frm_Document *Open(const QString &name);
    // Counts the windows in the MDI area itself, so a window left behind by a refused Open would
    // be seen even if it never became the active document.
    qsizetype Document_Count() const { return run_.main->Mdi_Area()->subWindowList().size(); }

    // Held by pointer so that each row can have a new directory; resetting it deletes the
    // directory with all its files.
    std::unique_ptr<QTemporaryDir> dir_;
    Main_Window_Fixture run_;
};

void Tst_File_Commands::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    run_.Start();
}

// The main window is shut down first, then any widget still alive at top level fails the row, and
// the directory goes last, when no document is left that might use its files.
void Tst_File_Commands::cleanup()
{
    run_.Finish();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
    dir_.reset();
}

// Goes through the New command as a user would, then fills the document that became active.
// Returns null if no document is active afterwards.
Frm_Document *Tst_File_Commands::New_Script(const QByteArray &utf8)
{
    mnu_New_Click(run_.main->Documents());
    Frm_Document *document = run_.main->Documents().Active();
    if (document)
        document->Set_Text(utf8);
    return document;
}

// The answer has to be queued before the command runs, since the fake dialog takes it during the
// call. The result is whatever document is active afterwards: when Open makes no window, that is
// the one that was active before, or null.
Frm_Document *Tst_File_Commands::Open(const QString &name)
{
    run_.fakes.dialogs->answers.push_back(name);
    mnu_Open_Click(run_.main->Documents());
    return run_.main->Documents().Active();
}

void Tst_File_Commands::open_shows_file_content_data()
{
    // "file" holds the bytes on disk, in the ANSI code page, and "text" what the document hands
    // back, in UTF-8. The two differ only for characters beyond ASCII.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty file") << QByteArray() << QByteArray();
    QTest::newRow("lines with commas and quotes")
        << QByteArray("Sub Main()\r\n  Say \"Hello, world\", 1, \"\"\r\nEnd Sub\r\n")
        << QByteArray("Sub Main()\r\n  Say \"Hello, world\", 1, \"\"\r\nEnd Sub\r\n");
    // The length 7 is given because a QByteArray made from a plain literal would end at the NUL
    // and lose the "d".
    QTest::newRow("lone line feeds, carriage returns and NUL kept")
        << QByteArray("a\nb\rc\0d", 7) << QByteArray("a\nb\rc\0d", 7);
    // Exactly at the limit, which must still open. The refusal test below uses one character more,
    // so the two rows together pin down the boundary.
    const QByteArray longest(Line_Limit::kPlainAscii, 'x');
    QTest::newRow("the longest line, across pieces of the reading") << longest << longest;
    // NUL falls under the limit for other characters, not under the one for plain ASCII. The short
    // line in front makes the long one start at an offset other than 0.
    const QByteArray nul(Line_Limit::kOther, '\0');
    QTest::newRow("the longest line of NUL bytes") << "x\r\n" + nul << "x\r\n" + nul;
    // Each byte E4 becomes the two bytes C3 A4, so the expected text is twice kOther bytes long
    // and still allowed: the limit counts characters, not UTF-8 bytes. The expected text is built
    // by replacing each pair of zero bytes with one such pair.
    QTest::newRow("the longest line of letters beyond ASCII")
        << QByteArray(Line_Limit::kOther, '\xe4')
        << QByteArray(Line_Limit::kOther * 2, '\0').replace(QByteArray(2, '\0'), "\xc3\xa4");
    // Short lines with control characters, as scripts with escape sequences in their messages.
    const QByteArray escapes = QByteArray("\tSay \"\x1b[1m").append(80, 'm').append("\"\r\n").repeated(312);
    // Escape is a control character, so each of these lines falls under kOther. A line is 91
    // characters plus its break and there are 312 of them, 29,016 bytes in all; the line limits
    // apply to each line and not to that sum.
    QTest::newRow("short lines with control characters") << escapes << escapes;
    // Two megabytes of bytes of every value, in lines of up to 10,000 bytes.
    QByteArray bytes;
    // A fixed seed gives the same bytes on every run, so a failure can be repeated. The unsigned
    // 32-bit state wraps around, as such a generator needs. The size is tested only between lines,
    // so the last line may carry the total somewhat past 2,097,152 bytes.
    for (quint32 state = 37; bytes.size() < (2 << 20);) {
        state = state * 1664525u + 1013904223u;
        // The remainder by 10001 gives lengths from 0 to 10,000, so empty lines can occur too.
        const qsizetype length = qsizetype(state >> 8) % 10001;
        for (qsizetype i = 0; i < length; ++i) {
            state = state * 1664525u + 1013904223u;
            // Takes the top eight bits, because the low bits of a generator of this kind repeat
            // after short periods.
            const char byte = char(state >> 24);
            // Breaks drawn by chance become NUL, so lines end only at the pair added below and
            // keep the length that was drawn.
            bytes += byte == '\r' || byte == '\n' ? '\0' : byte;
        }
        bytes += "\r\n";
    }
    // The expected text comes from Ansi_To_Utf8, so this row tests the reading of a large file
    // rather than the mapping of characters. The next row spells that mapping out by hand.
    QTest::newRow("bytes of every value in lines of up to 10,000") << bytes << Ansi_To_Utf8(bytes);
    // One byte can grow to two or three: FC becomes C3 BC, 80 becomes E2 82 AC, and the quotes 93
    // and 94 become E2 80 9C and E2 80 9D.
    QTest::newRow("code page characters")
        << QByteArray("Gr\xfc\xdf \x80 \x93x\x94") << QByteArray("Gr\xc3\xbc\xc3\x9f \xe2\x82\xac \xe2\x80\x9cx\xe2\x80\x9d");
}

void Tst_File_Commands::open_shows_file_content()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, text);
    const QString name = Path(QStringLiteral("script.bas"));
    QVERIFY(Write_File(name, file));

    Frm_Document *document = Open(name);

    QVERIFY(document);
    QCOMPARE(document->Caption(), name);
    QCOMPARE(document->Text(), text);
    // Opening sets the caption but not the name to save under, which is why the first Save of an
    // opened document asks for one.
    QVERIFY(document->File_Name().isEmpty());
    QCOMPARE(document->SelStart(), 0);
    QCOMPARE(Mod_Var::Open_File_Name, name);
    QVERIFY(run_.fakes.boxes->shown.isEmpty());
}

void Tst_File_Commands::open_of_a_loaded_caption_data()
{
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("new_windows");
    QTest::newRow("same name opens nothing") << "Scripts/a.txt" << "Scripts/a.txt" << 0;
    QTest::newRow("name differing in case opens a second window") << "Scripts/a.txt" << "scripts/A.txt" << 1;
}

void Tst_File_Commands::open_of_a_loaded_caption()
{
    QFETCH(QString, loaded);
    QFETCH(QString, chosen);
    QFETCH(int, new_windows);
    // The two folders differ only in case, so the second row needs a file system that tells them
    // apart.
    QVERIFY(QDir(dir_->path()).mkpath(QStringLiteral("Scripts")));
    QVERIFY(QDir(dir_->path()).mkpath(QStringLiteral("scripts")));
    QVERIFY(Write_File(Path(loaded), "loaded"));
    QVERIFY(Write_File(Path(chosen), "chosen"));
    Frm_Document *first = Open(Path(loaded));
    QVERIFY(first);
    // A third document is made active so that the first row can tell "nothing happened" from "the
    // loaded window was brought to the front": the active document must still be this one.
    Frm_Document *other = New_Script("other");
    const qsizetype before = Document_Count();

    Frm_Document *active = Open(Path(chosen));

    QCOMPARE(Document_Count(), before + new_windows);
    QCOMPARE(active == other, new_windows == 0);
    // The new document is "Script 1" although it is the second window; the opened one before it is
    // captioned with its path and uses up no number.
    QCOMPARE(active->Caption(), new_windows ? Path(chosen) : QStringLiteral("Script 1"));
    // The chosen name is recorded even when no window is opened for it.
    QCOMPARE(Mod_Var::Open_File_Name, Path(chosen));
    QVERIFY(run_.fakes.boxes->shown.isEmpty());
}

void Tst_File_Commands::open_ends_without_a_window_data()
{
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::addColumn<QString>("open_file_name");
    QTest::newRow("cancelled") << std::optional<QString>() << QStringLiteral("earlier");
    // The short name opens nothing, yet it replaces "earlier" in Open_File_Name. Only a cancelled
    // dialog leaves the old value alone.
    QTest::newRow("name of two characters") << std::optional<QString>(QStringLiteral("ab")) << QStringLiteral("ab");
}

void Tst_File_Commands::open_ends_without_a_window()
{
    QFETCH(std::optional<QString>, answer);
    QFETCH(QString, open_file_name);
    // A value set beforehand shows whether a cancelled dialog keeps the name or clears it.
    Mod_Var::Open_File_Name = QStringLiteral("earlier");
    run_.fakes.dialogs->answers.push_back(answer);

    mnu_Open_Click(run_.main->Documents());

    QCOMPARE(Document_Count(), 0);
    QCOMPARE(Mod_Var::Open_File_Name, open_file_name);
    QVERIFY(run_.fakes.boxes->shown.isEmpty());
}

void Tst_File_Commands::open_of_an_unreadable_path_leaves_an_empty_window_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing file") << "missing";
    QTest::newRow("directory") << "directory";
    QTest::newRow("named pipe") << "pipe";
}

void Tst_File_Commands::open_of_an_unreadable_path_leaves_an_empty_window()
{
    QFETCH(QString, kind);
    const QString name = Path(QStringLiteral("target.bas"));
    if (kind == QLatin1String("directory"))
        QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("target.bas")));
    if (kind == QLatin1String("pipe"))
        QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0644), 0);
    // Optional, so that the thread runs only in the pipe row. It has to be running before Open,
    // because a blocked Open would leave this thread unable to start it.
    std::optional<Pipe_Feeder> feeder;
    if (kind == QLatin1String("pipe"))
        feeder.emplace(QFile::encodeName(name));

    Frm_Document *document = Open(name);

    // Stops and joins the feeder before anything is checked. Had Open read the pipe, the text
    // below would be "blocked" instead of empty.
    feeder.reset();
    QVERIFY(document);
    QCOMPARE(Document_Count(), 1);
    QCOMPARE(document->Caption(), name);
    QCOMPARE(document->Text(), QByteArray());
    QVERIFY(run_.fakes.boxes->shown.isEmpty());
}

void Tst_File_Commands::open_refuses_a_file_the_editor_cannot_take_data()
{
    // What the file holds, or the size of a sparse file of NUL bytes, and the report ("%1" the
    // file): every number in it is one the user can count in the file.
    QTest::addColumn<QByteArray>("content");
    // Zero means that "content" is written as it stands; any larger value makes a file of that
    // size and leaves "content" unused.
    QTest::addColumn<qint64>("sparse");
    QTest::addColumn<QString>("report");
    // English grouping puts commas between the thousands, so 10000 reads "10,000" whatever the
    // locale of the machine.
    const auto number = [](qint64 value) { return QLocale(QLocale::English).toString(value); };
    // In the rows below, arg gets "%1" as its own first value. The form with several arguments
    // replaces all places in one pass, so that "%1" survives in the report and the test fills in
    // the file name with a second arg.
    const QString plain = QStringLiteral("Cannot open %1: its line %2 is %3 characters long, and the editor takes lines "
                                         "of up to %4 characters.");
    const QString other = QStringLiteral("Cannot open %1: its line %2 is %3 characters long and holds characters beyond "
                                         "plain ASCII and tabs (such as \u00e4, \u20ac or control characters), and the "
                                         "editor takes such lines of up to %4 characters.");
    const QString run = QStringLiteral("Cannot open %1: its lines %2 to %3 hold %4 characters together, and the editor "
                                       "takes at most %5 characters in any 10,000 lines in a row.");
    const QString ascii_limit = number(Line_Limit::kPlainAscii);
    const QString other_limit = number(Line_Limit::kOther);
    // The size is 2 to the power of 31, one more than a signed 32-bit offset can hold.
    QTest::newRow("more characters than an offset can count")
        << QByteArray() << kLargestScriptSize + 1
        << QStringLiteral("Cannot open %1: it is 2,147,483,648 bytes long, and the editor takes scripts of up to "
                          "2,147,483,647 bytes.");
    QTest::newRow("a line of ASCII one character too long")
        << "Sub A\r\n" + QByteArray(Line_Limit::kPlainAscii + 1, 'x') + "\r\nEnd Sub\r\n" << qint64(0)
        << plain.arg(QStringLiteral("%1"), QStringLiteral("2"), number(Line_Limit::kPlainAscii + 1), ascii_limit);
    // The lines are separated by a lone line feed and a lone carriage return. Both must count as
    // breaks, or the report would give another line number or length.
    QTest::newRow("a line of NUL bytes one too long")
        << "Sub A\n" + QByteArray(Line_Limit::kOther + 1, '\0') + "\rEnd Sub\r\n" << qint64(0)
        << other.arg(QStringLiteral("%1"), QStringLiteral("2"), number(Line_Limit::kOther + 1), other_limit);
    // The first kOther + 300,000 characters are plain ASCII and only the last one puts the line
    // under kOther. The report must therefore wait for the end of the line, both for its wording
    // and for the length of kOther + 300,001.
    QTest::newRow("an umlaut at the end of a line of ASCII, read after the limit for it")
        << "Sub A\r\n" + QByteArray(Line_Limit::kOther + 300000, 'x') + "\xe4\r\n" << qint64(0)
        << other.arg(QStringLiteral("%1"), QStringLiteral("2"), number(Line_Limit::kOther + 300001), other_limit);
    // The soft hyphen (AD) is beyond ASCII as well, but it has a limit and a wording of its own,
    // which take precedence here over those for other characters.
    QTest::newRow("a line with a soft hyphen one character too long")
        << "Sub A\r\n" + QByteArray(Line_Limit::kShaped, 'x') + "\xad\r\nEnd Sub\r\n" << qint64(0)
        << QStringLiteral("Cannot open %1: its line 2 is %2 characters long and holds soft hyphens, and the editor "
                          "takes such lines of up to %3 characters.")
               .arg(QStringLiteral("%1"), number(Line_Limit::kShaped + 1), number(Line_Limit::kShaped));
    // Lines with soft hyphens count three times in a run.
    const QByteArray shaped = QByteArray(Line_Limit::kShaped - 1, 'x') + "\xad\r\n";
    // The division gives the number of full lines that still fit at their weight, and one more
    // goes over. If it gave 20, the 21st line would break the limit. Each line is exactly kShaped
    // characters long, hyphen included, so no line is refused by itself.
    const qint64 shaped_lines = Batch_Limit::kCharacters / (Line_Limit::kShaped * Batch_Limit::kShapedWeight) + 1;
    QTest::newRow("more lines with soft hyphens in a row than the editor wraps without a pause")
        << "ab\r\n" + shaped.repeated(int(shaped_lines)) + "End Sub" << qint64(0)
        << QStringLiteral("Cannot open %1: its lines 1 to %2 hold %3 characters together, %4 of them in lines with "
                          "soft hyphens, which count %5 times each, and the editor takes at most %6 characters in "
                          "any 10,000 lines in a row.")
               .arg(QStringLiteral("%1"), number(shaped_lines + 1), number(shaped_lines * Line_Limit::kShaped + 2),
                    number(shaped_lines * Line_Limit::kShaped), number(Batch_Limit::kShapedWeight),
                    number(Batch_Limit::kCharacters));
    QTest::newRow("a gigabyte of NUL bytes")
        << QByteArray() << (qint64(1) << 30)
        << other.arg(QStringLiteral("%1"), QStringLiteral("1"), QStringLiteral("1,073,741,824"), other_limit);
    // Long lines after a short one, cut by the reading's pieces: all of each counts, line breaks
    // not, and the run starts at the first line.
    const QByteArray long_line = QByteArray(Line_Limit::kOther, '\x01');
    // The number of full lines that fit. The row relies on the division leaving at most 1 over, so
    // that the 2 characters of "ab" are what takes the sum past the limit.
    const qint64 runs = Batch_Limit::kCharacters / Line_Limit::kOther;
    QTest::newRow("more characters in a row than the editor wraps without a pause")
        << "ab\r\n\r\n" + (long_line + "\r\n").repeated(int(runs)) + "End Sub" << qint64(0)
        << run.arg(QStringLiteral("%1"), QStringLiteral("1"), number(runs + 2), number(runs * Line_Limit::kOther + 2),
                   number(Batch_Limit::kCharacters));
}

void Tst_File_Commands::open_refuses_a_file_the_editor_cannot_take()
{
    QFETCH(QByteArray, content);
    QFETCH(qint64, sparse);
    QFETCH(QString, report);
    const QString name = Path(QStringLiteral("target.bas"));
    if (sparse > 0) {
        // Its size is all there is to it: a file too large is refused before a byte is read.
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Growing the file by its size alone writes no data, so even the row of two gigabytes is
        // quick and takes hardly any disk space where sparse files are supported.
        QVERIFY(file.resize(sparse));
    } else {
        QVERIFY(Write_File(name, content));
    }
    // Must still be the only window and the active one afterwards, which shows that a refused Open
    // leaves nothing behind.
    Frm_Document *before = New_Script("kept");

    run_.fakes.dialogs->answers.push_back(name);
    mnu_Open_Click(run_.main->Documents());

    QCOMPARE(Document_Count(), 1);
    QCOMPARE(run_.main->Documents().Active(), before);
    QCOMPARE(run_.fakes.boxes->shown.size(), 1);
    const platform::Box_Request &box = run_.fakes.boxes->shown.first();
    QCOMPARE(box.icon, platform::Box_Icon::Critical);
    QCOMPARE(box.buttons, platform::Box_Buttons::Ok);
    QCOMPARE(box.title, std::optional<QString>(QStringLiteral("VELKIDE")));
    QCOMPARE(box.text, report.arg(name));
}

void Tst_File_Commands::dialogs_read_the_directory_afresh_and_offer_the_last_name()
{
    const QString first = Path(QStringLiteral("first.bas"));
    QVERIFY(Write_File(first, "x"));
    Open(first);
    // Changed between the two dialogs on purpose: the second must start in the new directory, so a
    // value kept from the first read would fail. The first dialog ran with nothing set and falls
    // back to "C:\".
    run_.fakes.settings->Set(QStringLiteral("Tessivo"), QStringLiteral("Attitudes"), QStringLiteral("Active_Dir"),
                         dir_->path());
    run_.fakes.dialogs->answers.push_back(std::nullopt);
    mnu_Save_As_Click(run_.main->Documents());

    QCOMPARE(run_.fakes.dialogs->requests.size(), 2);
    const platform::Dialog_Request &open = run_.fakes.dialogs->requests[0];
    const platform::Dialog_Request &save = run_.fakes.dialogs->requests[1];
    QCOMPARE(open.mode, platform::Dialog_Mode::Open);
    QCOMPARE(open.init_dir, QStringLiteral("C:\\"));
    QCOMPARE(open.filter, QStringLiteral("All Types (*.*)|*.*|Text Files (*.txt)|*.txt"));
    QCOMPARE(save.mode, platform::Dialog_Mode::Save);
    QCOMPARE(save.init_dir, dir_->path());
    QCOMPARE(save.filter, open.filter);
    // The name offered is that of the last opened file, even though the document itself has no
    // File_Name yet.
    QCOMPARE(save.file_name, first);
    QCOMPARE(Mod_Var::Active_Dir_Value, dir_->path());
    // One read for each dialog.
    QCOMPARE(run_.fakes.settings->reads, 2);
    QVERIFY(run_.main->Documents().Active()->File_Name().isEmpty());
}

// The tail runs from the last dot to the end and includes the dot, so ".bas" is 4. The search
// takes in the whole path: in "C:\s.d\test" the dot of the folder counts and the tail ".d\test" is
// 7 long.
void Tst_File_Commands::count_extension_measures_the_tail_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("length");
    QTest::newRow("tail .bas") << "C:\\s\\test.bas" << 4;
    QTest::newRow("no dot: the whole name") << "C:\\s\\test" << 9;
    QTest::newRow("tail .c") << "C:\\s\\test.c" << 2;
    QTest::newRow("ending in a dot") << "C:\\s\\test." << 1;
    QTest::newRow("dot in a directory name") << "C:\\s.d\\test" << 7;
    QTest::newRow("empty") << "" << 0;
}

void Tst_File_Commands::count_extension_measures_the_tail()
{
    QFETCH(QString, name);
    QFETCH(int, length);
    // The result is left in a global. A value that no row expects shows that it is really written,
    // also for the empty name, where 0 could otherwise be a leftover.
    Mod_Var::Ext_Length = 99;
    Count_Extension(name);
    QCOMPARE(Mod_Var::Ext_Length, length);
}

// A tail of 4 or more is written here and one of 1 or 2 is not. The names without a dot of their
// own pass because their tail reaches back into the path.
void Tst_File_Commands::save_as_writes_names_with_a_long_enough_tail_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("written");
    QTest::newRow("tail .bas") << "s/test.bas" << true;
    QTest::newRow("no dot") << "s/test" << true;
    QTest::newRow("tail .c") << "s/test.c" << false;
    QTest::newRow("ending in a dot") << "s/test." << false;
    QTest::newRow("dot in a directory name") << "s.d/test" << true;
}

void Tst_File_Commands::save_as_writes_names_with_a_long_enough_tail()
{
    QFETCH(QString, name);
    QFETCH(bool, written);
    QVERIFY(QDir(dir_->path()).mkpath(QStringLiteral("s")));
    QVERIFY(QDir(dir_->path()).mkpath(QStringLiteral("s.d")));
    Frm_Document *document = New_Script("Sub Main()\r\nEnd Sub");
    // An earlier Save As under another name must not change the outcome.
    const QString earlier = Path(written ? QStringLiteral("s/x.c") : QStringLiteral("s/earlier.bas"));
    // The earlier name is always of the opposite kind: a refused ".c" before a row that writes, a
    // written ".bas" before a row that does not. A length left over from the first call would turn
    // the result round.
    run_.fakes.dialogs->answers.push_back(earlier);
    mnu_Save_As_Click(run_.main->Documents());
    run_.fakes.dialogs->answers.push_back(Path(name));

    mnu_Save_As_Click(run_.main->Documents());

    QCOMPARE(QFileInfo::exists(Path(name)), written);
    if (written)
        QCOMPARE(Read_File(Path(name)), QByteArray("Sub Main()\r\nEnd Sub\r\n"));
    // The document takes the name even when no file was written, and its caption stays as it was.
    QCOMPARE(document->File_Name(), Path(name));
    QCOMPARE(document->Caption(), QStringLiteral("Script 1"));
    QVERIFY(run_.fakes.boxes->shown.isEmpty());
}

// The refused Save As has already given the document its name, so Save finds one, shows no second
// dialog and writes the file. The tail is thus no obstacle for Save.
void Tst_File_Commands::save_after_a_refused_save_as_writes_without_asking()
{
    const QString name = Path(QStringLiteral("test.c"));
    New_Script("text");
    run_.fakes.dialogs->answers.push_back(name);
    mnu_Save_As_Click(run_.main->Documents());
    QVERIFY(!QFileInfo::exists(name));

    mnu_Save_Click(run_.main->Documents());

    QCOMPARE(run_.fakes.dialogs->requests.size(), 1);
    QCOMPARE(Read_File(name), QByteArray("text\r\n"));
}

void Tst_File_Commands::save_without_a_document_does_nothing()
{
    // Button 3 is Save, as the next test shows by the dialog it brings up. Without a document not
    // even the settings are read.
    run_.main->tbToolBar_ButtonClick(3);
    mnu_Save_As_Click(run_.main->Documents());
    QVERIFY(run_.fakes.dialogs->requests.isEmpty());
    QVERIFY(run_.fakes.boxes->shown.isEmpty());
    QCOMPARE(run_.fakes.settings->reads, 0);
}

void Tst_File_Commands::save_of_an_opened_document_asks_for_a_name_and_adds_one_line_break_each_time()
{
    const QString name = Path(QStringLiteral("script.bas"));
    QVERIFY(Write_File(name, "Sub Main()\r\nEnd Sub"));
    Frm_Document *document = Open(name);
    run_.fakes.dialogs->answers.push_back(name);

    run_.main->tbToolBar_ButtonClick(3);

    QCOMPARE(run_.fakes.dialogs->requests.size(), 2);
    QCOMPARE(run_.fakes.dialogs->requests[1].mode, platform::Dialog_Mode::Save);
    QCOMPARE(document->File_Name(), name);
    QCOMPARE(document->Caption(), name);
    QCOMPARE(Read_File(name), QByteArray("Sub Main()\r\nEnd Sub\r\n"));

    // Queued in case closing asks about the document. The windows have to go first, because Open
    // does nothing for a name that is already the caption of a loaded one.
    run_.fakes.boxes->answers.push_back(platform::Box_Answer::No);
    run_.main->Mdi_Area()->closeAllSubWindows();
    Open(name);
    run_.fakes.dialogs->answers.push_back(name);
    mnu_Save_Click(run_.main->Documents());

    // Open, Save, Open, Save: the reopened document has no name to save under either, so it asks
    // again. Its text already ends in the break added the first time, and a second one follows it.
    QCOMPARE(run_.fakes.dialogs->requests.size(), 4);
    QCOMPARE(Read_File(name), QByteArray("Sub Main()\r\nEnd Sub\r\n\r\n"));
}

void Tst_File_Commands::empty_document_writes_a_line_break()
{
    const QString name = Path(QStringLiteral("empty.bas"));
    New_Script("");
    run_.fakes.dialogs->answers.push_back(name);
    mnu_Save_Click(run_.main->Documents());
    QCOMPARE(Read_File(name), QByteArray("\r\n"));
}

// Each Save must use the name held by the active document. A name kept in one shared place would
// send the text of the first document to two.bas, the file named last.
void Tst_File_Commands::two_documents_save_to_their_own_files()
{
    Frm_Document *first = New_Script("one");
    run_.fakes.dialogs->answers.push_back(Path(QStringLiteral("one.bas")));
    mnu_Save_As_Click(run_.main->Documents());
    Frm_Document *second = New_Script("two");
    run_.fakes.dialogs->answers.push_back(Path(QStringLiteral("two.bas")));
    mnu_Save_As_Click(run_.main->Documents());
    first->Set_Text("one changed");
    second->Set_Text("two changed");

    run_.main->Documents().Show(*first);
    mnu_Save_Click(run_.main->Documents());
    run_.main->Documents().Show(*second);
    mnu_Save_Click(run_.main->Documents());

    QCOMPARE(run_.fakes.dialogs->requests.size(), 2);
    QCOMPARE(Read_File(Path(QStringLiteral("one.bas"))), QByteArray("one changed\r\n"));
    QCOMPARE(Read_File(Path(QStringLiteral("two.bas"))), QByteArray("two changed\r\n"));
}

void Tst_File_Commands::every_byte_value_survives_open_and_save_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("every byte value") << All_Byte_Values();
    // A file of more than a megabyte is read into a box of its own, and the window's box
    // takes the text from there.
    QTest::newRow("every byte value, in a file of two megabytes")
        << (All_Byte_Values() + "\r\n" + All_Byte_Values().repeated(7) + "\n").repeated(1000);
}

void Tst_File_Commands::every_byte_value_survives_open_and_save()
{
    QFETCH(QByteArray, file);
    const QString name = Path(QStringLiteral("bytes.bas"));
    QVERIFY(Write_File(name, file));
    Frm_Document *document = Open(name);
    QVERIFY(document);
    run_.fakes.dialogs->answers.push_back(name);

    mnu_Save_Click(run_.main->Documents());

    // The only difference allowed is the line break that each save adds at the end.
    QCOMPARE(Read_File(name), file + "\r\n");
    QVERIFY(run_.fakes.boxes->shown.isEmpty());
}

void Tst_File_Commands::failed_write_reports_and_keeps_the_old_file_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("text");
    // What is selected once the box is closed: the first character the file could not take,
    // where that was the cause; otherwise the caret stays where it was.
    QTest::addColumn<qint32>("selection_start");
    QTest::addColumn<QByteArray>("selected");
    // Moving a new file over the old one needs write permission only for the folder, so this row
    // shows that the permission of the file itself is respected.
    QTest::newRow("read-only file") << "read-only" << QByteArray("new") << 0 << QByteArray();
    // The arrow occurs twice and the first, after the four characters of "new ", must be selected.
    QTest::newRow("character outside the code page")
        << "plain" << QByteArray("new \xe2\x86\x92 text \xe2\x86\x92") << 4 << QByteArray("\xe2\x86\x92");
    // Positions count characters, not UTF-8 bytes: the first line is 8 characters and its break 2,
    // and 23 more lead up to the space, which makes 33. Counted in bytes it would be 35, as the
    // two letters beyond ASCII take two each.
    QTest::newRow("zero-width space on the second line, after a letter beyond ASCII")
        << "plain" << QByteArray("Sub Gr\xc3\xbc\xc3\x9f\r\n    Call SendToAll(\"Bye\xe2\x80\x8b!\")\r\nEnd Sub")
        << 33 << QByteArray("\xe2\x80\x8b");
    QTest::newRow("character outside the code page past the first megabyte")
        << "plain" << QByteArray(3 << 20, 'x') + "\xf0\x9f\x98\x80" << (3 << 20) << QByteArray("\xf0\x9f\x98\x80");
    QTest::newRow("directory in the file's place") << "directory" << QByteArray("new") << 0 << QByteArray();
    QTest::newRow("folder that does not exist") << "no folder" << QByteArray("new") << 0 << QByteArray();
}

void Tst_File_Commands::failed_write_reports_and_keeps_the_old_file()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, text);
    QFETCH(qint32, selection_start);
    QFETCH(QByteArray, selected);
    QString name = Path(QStringLiteral("old.bas"));
    if (kind == QLatin1String("directory"))
        QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("old.bas")));
    else if (kind == QLatin1String("no folder"))
        name = Path(QStringLiteral("missing/old.bas"));
    else
        QVERIFY(Write_File(name, "old content\r\n"));
    if (kind == QLatin1String("read-only"))
        QVERIFY(QFile::setPermissions(name, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    // Hidden entries are listed too, so that a temporary file left behind by the failed save, or a
    // folder made for it, shows up in the comparison below.
    const QStringList entries_before = QDir(dir_->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    Frm_Document *document = New_Script(text);
    run_.fakes.dialogs->answers.push_back(name);

    mnu_Save_As_Click(run_.main->Documents());

    QCOMPARE(run_.fakes.boxes->shown.size(), 1);
    const platform::Box_Request &box = run_.fakes.boxes->shown[0];
    QCOMPARE(box.text, QStringLiteral("Unkown error while saving file ") + name);
    QCOMPARE(box.icon, platform::Box_Icon::Critical);
    QCOMPARE(box.buttons, platform::Box_Buttons::Ok);
    QCOMPARE(box.title, std::optional<QString>(QStringLiteral("File Save Error")));
    QVERIFY(document->File_Name().isEmpty());
    // Only these two kinds start with a file whose old content can be compared.
    if (kind == QLatin1String("read-only") || kind == QLatin1String("plain"))
        QCOMPARE(Read_File(name), QByteArray("old content\r\n"));
    QCOMPARE(QDir(dir_->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), entries_before);
    QCOMPARE(document->SelStart(), selection_start);
    QCOMPARE(document->SelText(), selected);
    QCOMPARE(document->Text(), text);

    // The failed save must not have given the document a name. A plain Save therefore has to ask
    // again, and the cancelled dialog ends it there.
    run_.fakes.dialogs->answers.push_back(std::nullopt);
    mnu_Save_Click(run_.main->Documents());
    QCOMPARE(run_.fakes.dialogs->requests.size(), 2);
    QCOMPARE(run_.fakes.dialogs->requests[1].mode, platform::Dialog_Mode::Save);
}

void Tst_File_Commands::replacing_a_file_keeps_its_permissions_and_links()
{
    const QString real = Path(QStringLiteral("real.bas"));
    const QString link = Path(QStringLiteral("link.bas"));
    QVERIFY(Write_File(real, "old"));
    // Set explicitly because the mode of a new file depends on the umask of the process, and 0640
    // is unlikely to come about by itself.
    QCOMPARE(::chmod(QFile::encodeName(real).constData(), 0640), 0);
    QVERIFY(QFile::link(real, link));
    New_Script("new");
    run_.fakes.dialogs->answers.push_back(link);

    mnu_Save_As_Click(run_.main->Documents());

    QVERIFY(run_.fakes.boxes->shown.isEmpty());
    // The save goes to the name of the link. Simply moving a new file over that name would replace
    // the link and leave the old text in the real file.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(Read_File(real), QByteArray("new\r\n"));
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(real).constData(), &info), 0);
    // The mask drops the bits for the file type and leaves the permission bits.
    QCOMPARE(info.st_mode & 07777, 0640u);
}

// Supplies main with a QApplication, which the windows need. The moc output is included after the
// class because Q_OBJECT is used in a source file, and the generated code needs the full class
// definition.
QTEST_MAIN(Tst_File_Commands)
#include "tst_file_commands.moc"
