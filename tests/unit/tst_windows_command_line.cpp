// How a command line is turned into one process on Linux: the program looked for as a Windows
// command interpreter would, batch files standing for their command, Windows programs through
// wine. Real files in a scratch working directory and a scratch PATH.

#include "compile/windows_command_line.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// "NAME|kind": kind is script, elf, mz, pe32, pe64, text or dir, "bat:" followed by the batch's
// content, or "wine32=" followed by the 32-bit loader that a wine script like Debian's names.
bool Make_Entry(const QDir &dir, const QString &entry)
{
    const QString name = entry.section(QLatin1Char('|'), 0, 0);
    const QString kind = entry.section(QLatin1Char('|'), 1);
    const QString path = dir.filePath(name);
    if (kind == QLatin1String("dir"))
        return dir.mkdir(name);
    if (kind == QLatin1String("elf"))
        return QFile::copy(QStringLiteral("/bin/true"), path);
    QByteArray content;
    if (kind == QLatin1String("script"))
        content = "#!/bin/sh\n";
    else if (kind == QLatin1String("mz"))
        content = QByteArray("MZ\x90\0", 4);
    else if (kind == QLatin1String("pe32") || kind == QLatin1String("pe64"))
        content = "MZ" + QByteArray(0x3A, '\0') + QByteArray("\x40\0\0\0PE\0\0", 8) +
                  (kind == QLatin1String("pe32") ? QByteArray("\x4c\x01", 2) : QByteArray("\x64\x86", 2));
    else if (kind.startsWith(QLatin1String("wine32=")))
        content = "#!/bin/sh\n" + kind.toUtf8() + "\nwine64=/usr/lib/wine/wine64\n";
    else if (kind == QLatin1String("text"))
        content = "just text\n";
    else if (kind.startsWith(QLatin1String("bat:")))
        content = kind.mid(4).toUtf8().replace("\\r\\n", "\r\n");
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() &&
           file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

class Tst_Windows_Command_Line : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void splitWords_data();
    void splitWords();
    void argumentVector_data();
    void argumentVector();

private:
    std::unique_ptr<QTemporaryDir> cwd_;
    std::unique_ptr<QTemporaryDir> path_;
    QString old_cwd_;
    QByteArray old_path_;
};

void Tst_Windows_Command_Line::init()
{
    old_cwd_ = QDir::currentPath();
    old_path_ = qgetenv("PATH");
    cwd_ = std::make_unique<QTemporaryDir>();
    path_ = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir::setCurrent(cwd_->path()));
    qputenv("PATH", QFile::encodeName(path_->path()));
}

void Tst_Windows_Command_Line::cleanup()
{
    qputenv("PATH", old_path_);
    QDir::setCurrent(old_cwd_);
    cwd_.reset();
    path_.reset();
}

void Tst_Windows_Command_Line::splitWords_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("blanks and tabs") << "VELK  a\tb " << QStringList{"VELK", "a", "b"};
    QTest::newRow("quotes group and go") << "\"my tool\" \"a b\"c" << QStringList{"my tool", "a bc"};
    QTest::newRow("empty quotes are a word") << "x \"\"" << QStringList{"x", ""};
    QTest::newRow("nothing") << "   " << QStringList{};
}

void Tst_Windows_Command_Line::splitWords()
{
    QFETCH(QString, line);
    QFETCH(QStringList, words);
    QCOMPARE(Split_Command_Line(line), words);
}

void Tst_Windows_Command_Line::argumentVector_data()
{
    QTest::addColumn<QStringList>("cwd_entries");
    QTest::addColumn<QStringList>("path_entries");
    QTest::addColumn<QString>("command_line");
    // <cwd>/ and <path>/ stand for the two scratch folders; an empty list: cannot be run.
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("found without regard to case") << QStringList{"velk.exe|script"} << QStringList{} << "VELK a b"
                                                  << QStringList{"<cwd>/velk.exe", "a", "b"};
    QTest::newRow("name as given comes first") << QStringList{"VELK|script", "VELK.EXE|script"} << QStringList{}
                                               << "VELK" << QStringList{"<cwd>/VELK"};
    QTest::newRow("COM before EXE") << QStringList{"VELK.EXE|script", "VELK.COM|script"} << QStringList{} << "VELK"
                                    << QStringList{"<cwd>/VELK.COM"};
    QTest::newRow("working directory before PATH") << QStringList{"tool.exe|script"} << QStringList{"tool|script"}
                                                   << "TOOL" << QStringList{"<cwd>/tool.exe"};
    QTest::newRow("PATH when not in the working directory")
        << QStringList{} << QStringList{"tool|script"} << "tool x" << QStringList{"<path>/tool", "x"};
    QTest::newRow("a directory is no program") << QStringList{"VELK.EXE|dir"} << QStringList{} << "VELK.EXE"
                                               << QStringList{};
    QTest::newRow("batch stands for its first command")
        << QStringList{"compile.bat|bat:\\r\\n@VELK SCRIPT.BAS \"a b\"\\r\\nignored\\r\\n", "VELK.EXE|script"}
        << QStringList{} << "COMPILE.BAT" << QStringList{"<cwd>/VELK.EXE", "SCRIPT.BAS", "a b"};
    QTest::newRow("batch calling itself ends") << QStringList{"LOOP.BAT|bat:LOOP\\r\\n"} << QStringList{} << "LOOP"
                                               << QStringList{};
    QTest::newRow("empty batch") << QStringList{"E.CMD|bat:\\r\\n"} << QStringList{} << "E" << QStringList{};
    QTest::newRow("ELF program runs directly") << QStringList{"VELK.EXE|elf"} << QStringList{} << "VELK x"
                                               << QStringList{"<cwd>/VELK.EXE", "x"};
    QTest::newRow("Windows program through wine") << QStringList{"VELK.EXE|mz"} << QStringList{"wine|script"}
                                                  << "VELK x" << QStringList{"<path>/wine", "<cwd>/VELK.EXE", "x"};
    QTest::newRow("Windows program without wine") << QStringList{"VELK.EXE|mz"} << QStringList{} << "VELK x"
                                                  << QStringList{};
    QTest::newRow("32-bit program, Wine with its 32-bit loader")
        << QStringList{"VELK.EXE|pe32"} << QStringList{"wine|wine32=/bin/true"} << "VELK x"
        << QStringList{"<path>/wine", "<cwd>/VELK.EXE", "x"};
    QTest::newRow("32-bit program, Wine without its 32-bit loader")
        << QStringList{"VELK.EXE|pe32"} << QStringList{"wine|wine32=/nonexistent/wine"} << "VELK x" << QStringList{};
    QTest::newRow("64-bit program, Wine without its 32-bit loader")
        << QStringList{"VELK.EXE|pe64"} << QStringList{"wine|wine32=/nonexistent/wine"} << "VELK x"
        << QStringList{"<path>/wine", "<cwd>/VELK.EXE", "x"};
    QTest::newRow("plain text is no program") << QStringList{"VELK.EXE|text"} << QStringList{} << "VELK"
                                              << QStringList{};
    QTest::newRow("missing") << QStringList{} << QStringList{} << "VELK" << QStringList{};
    QTest::newRow("empty command line") << QStringList{} << QStringList{} << "" << QStringList{};
}

void Tst_Windows_Command_Line::argumentVector()
{
    QFETCH(QStringList, cwd_entries);
    QFETCH(QStringList, path_entries);
    QFETCH(QString, command_line);
    QFETCH(QStringList, expected);
    for (const QString &entry : cwd_entries)
        QVERIFY(Make_Entry(QDir(cwd_->path()), entry));
    for (const QString &entry : path_entries)
        QVERIFY(Make_Entry(QDir(path_->path()), entry));
    expected.replaceInStrings(QStringLiteral("<cwd>"), QDir::currentPath());
    expected.replaceInStrings(QStringLiteral("<path>"), path_->path());

    // What is missing goes to the terminal, as one line.
    if (expected.isEmpty() && cwd_entries.value(0).contains(QLatin1String("|pe32")))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^velk_ide: VELK.EXE is a 32-bit Windows program and "
                                                              "the installed Wine runs only 64-bit programs; .*wine32"));
    else if (expected.isEmpty() && cwd_entries.value(0).endsWith(QLatin1String("|mz")))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^velk_ide: VELK.EXE is a Windows program and Wine is "
                                                              "not installed; .*scripts/install-wine"));

    const std::optional<QStringList> arguments = Argument_Vector(command_line);

    QCOMPARE(arguments.value_or(QStringList{}), expected);
}

QTEST_GUILESS_MAIN(Tst_Windows_Command_Line)
#include "tst_windows_command_line.moc"
