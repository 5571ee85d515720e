// Drives the stand-in compiler the way the editor's test compile does: the
// script saved in lower case, the batch file's upper-case names on the command
// line, and nothing read back but the log's first line and whether the
// compiled file exists.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Source, assembly, binary and log, in the order the compiler takes them. The names have no
// directory, so they only work because compileIn() sets the working directory.
const QStringList kBatchArguments = {"SCRIPT.BAS", "SCRIPT.ASM", "SCRIPT.BIN", "SCRIPT.LOG"};

// Works on its own copy, so the caller's text stays as it is. The input must use bare \n: a line
// end that is already \r\n would come out as \r\r\n.
QByteArray crlf(QByteArray text)
{
    return text.replace("\n", "\r\n");
}

// Replaces whatever the file held. A short or failed write gives a count other than the content's
// size and so returns false.
bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// A missing file and an empty one both give an empty array, so tests that care about existence ask
// entriesNamed() instead.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The log up to and including its first line end, which is all the editor reads.
QByteArray firstLine(const QByteArray& log)
{
    // The line end is kept so that a blank first line, meaning success, can be told from an empty
    // or missing log: "\r\n" against nothing. Without any line end the whole log is returned.
    const qsizetype end = log.indexOf('\n');
    return end < 0 ? log : log.left(end + 1);
}

// Entries Windows would take for `name`. QDir name filters ignore case.
QStringList entriesNamed(const QString& dir, const QString& name)
{
    // On a file system that respects case, two spellings of one name give two entries, which is
    // how the tests notice a duplicate.
    return QDir(dir).entryList({name}, QDir::Files, QDir::Name);
}

// Exit code of the compiler run in `dir`, or -1 when it crashed or never ran.
int compileIn(const QString& dir, const QStringList& arguments = kBatchArguments)
{
    QProcess compiler;
    compiler.setWorkingDirectory(dir);
    // The compiler's error output goes straight to the test's own, so its messages appear in the
    // test log.
    compiler.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    compiler.start(QStringLiteral(VELK_COMPILER_PATH), arguments);
    // waitForFinished() has no time limit here and returns false if the process could not start. A
    // crash shows only in the exit status, so both are checked before the exit code is used.
    if (!compiler.waitForFinished(-1) || compiler.exitStatus() != QProcess::NormalExit)
        return -1;
    return compiler.exitCode();
}

}  // namespace

// Each test, and each data row, works in a temporary directory of its own that is removed with its
// QTemporaryDir object. No row can therefore find another row's log or bin, and leftovers exist
// only where a test writes them on purpose.
class TestStandInCompiler : public QObject {
    Q_OBJECT

private slots:
    void reportsFirstError_data();
    void reportsFirstError();
    void replacesResultsOfEarlierRun();
    void reportsUnreadableSource();
    void demoWorkspaceScriptsCompileAsIntended_data();
    void demoWorkspaceScriptsCompileAsIntended();
};

// The expected line has the form "line:message", counting from 1. A wrong closing line is reported
// where it stands and names the closer the innermost open block needs. Only a block still open at
// the end of the file is reported where it was opened.
void TestStandInCompiler::reportsFirstError_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QByteArray>("expectedFirstLine");

    // An empty expected line means success, which must also leave the bin.
    QTest::newRow("clean script using every kind of block") << crlf(
        "' Greets players\n"
        "Const GREETING = \"Hello: it's \"\"you\"\"\"\n"
        "Dim Visits\n"
        "Sub Joingame(Index)\n"
        "    If Visits = 0 Then ' first visit\n"
        "        Visits = 1\n"
        "    ElseIf Visits < 10 Then\n"
        "        Visits = Visits + 1\n"
        "    Else\n"
        "        Rem a regular: \"no count\n"
        "    End If\n"
        "    If Visits > 5 Then SendMessage Index, \"Regular\" Else SendMessage Index, GREETING\n"
        "    If Visits > 6 Then Visits = 6: Else Visits = 0\n"
        "    If Visits > 7 Then: Visits = 7\n"
        "    For i = 1 To 3: GiveItem Index, i: Next\n"
        "    For Row = 1 To 2\n"
        "        For Col = 1 To 2\n"
        "        Next Col, Row\n"
        "    Do While Visits > 0\n"
        "        Visits = Visits - 1\n"
        "    Loop\n"
        "    Do\n"
        "        If Visits > 2 Then Exit Do\n"
        "    Loop Until Visits = 0\n"
        "    While Visits < 3\n"
        "        Visits = Visits + 1\n"
        "    Wend\n"
        "    Select Case Visits\n"
        "        Case 1, 2\n"
        "            Exit Sub\n"
        "        Case Else\n"
        "            End\n"
        "    End Select\n"
        "End Sub\n"
        "\n"
        "Private Function Twice(Value)\n"
        "    Twice = Value * 2\n"
        "End Function\n") << QByteArray();
    QTest::newRow("keywords in any letter case") << crlf(
        "sub Partgame(Index)\n"
        "  IF x THEN\n"
        "  end if\n"
        "  fOr i = 1 To 2: NEXT\n"
        "END SUB\n") << QByteArray();
    // The single quotation marks in the two comments matter as well: read as string starts, they
    // would be reported as unterminated.
    QTest::newRow("block words inside strings and comments are not blocks") << crlf(
        "Sub A\n"
        "  x = \"End Sub\": y = \"For i = 1 To 2\"\n"
        "  ' If x Then \"\n"
        "  z = 1: Rem Do While \"x\n"
        "End Sub\n") << QByteArray();
    // The bytes above 0x7F are single-byte characters and do not form valid UTF-8, so the script
    // must pass through without being decoded as such.
    QTest::newRow("Windows-1252 text in strings and comments") << crlf(
        "Const SIGN = \"Caf\xe9 \xabouvert\xbb\"\n"
        "' \xbfQu\xe9 tal? \x80 5\n") << QByteArray();

    QTest::newRow("unterminated string") << crlf(
        "Sub A\n"
        "  SendMessage Index, \"Hello\n"
        "End Sub\n") << QByteArray("2:Unterminated string");
    // Each doubled quote stands for a quote character inside the string. After the pair following
    // "hi" nothing is left on the line to close it.
    QTest::newRow("doubled quote does not end a string") << crlf(
        "x = \"say \"\"hi\"\"\n") << QByteArray("1:Unterminated string");
    QTest::newRow("apostrophe inside a string does not start a comment") << crlf(
        "Sub A\n"
        "  x = 1\n"
        "  Msg \"it's here\n"
        "End Sub\n") << QByteArray("3:Unterminated string");
    QTest::newRow("name beginning with Rem is not a comment") << crlf(
        "Sub A\n"
        "  Remaining = 1: For i = 1 To 2\n"
        "End Sub\n") << QByteArray("3:Next expected");
    QTest::newRow("lone LF and lone CR end lines too")
        << QByteArray("Sub A\r\n\n\rFor i = 1 To 2\rEnd If\nEnd Sub\r\n")
        << QByteArray("5:Next expected");
    QTest::newRow("first of several errors wins") << crlf(
        "Sub A\n"
        "  Next\n"
        "  x = \"oops\n"
        "Sub B\n") << QByteArray("2:Next without For");

    QTest::newRow("For closed by End If") << crlf(
        "Sub A\n"
        "  For i = 1 To 3\n"
        "  End If\n"
        "End Sub\n") << QByteArray("3:Next expected");
    QTest::newRow("If closed by Next") << crlf(
        "Sub A\n"
        "  If x Then\n"
        "  Next\n"
        "End Sub\n") << QByteArray("3:End If expected");
    // Only the Sub is open here, so the message says what is missing in front of Next. With
    // another block open inside the Sub it would name that block's closer instead, as in the row
    // before.
    QTest::newRow("Next without For") << crlf(
        "Sub A\n"
        "  Next i\n"
        "End Sub\n") << QByteArray("2:Next without For");
    // The first name closes the only open loop, and the second then finds nothing but the Sub.
    QTest::newRow("Next naming more loops than are open") << crlf(
        "Sub A\n"
        "  For i = 1 To 3\n"
        "  Next j, i\n"
        "End Sub\n") << QByteArray("3:Next without For");
    QTest::newRow("Loop without Do") << crlf("Sub A\n  Loop\nEnd Sub\n")
                                     << QByteArray("2:Loop without Do");
    QTest::newRow("Wend without While") << crlf("Sub A\n  Wend\nEnd Sub\n")
                                        << QByteArray("2:Wend without While");
    QTest::newRow("End Select without Select Case") << crlf("Sub A\n  End Select\nEnd Sub\n")
                                                    << QByteArray("2:End Select without Select Case");
    // A statement after Then completes the If on its own line, so no block is open when End If
    // arrives.
    QTest::newRow("End If after a single-line If") << crlf(
        "Sub A\n"
        "  If x Then y = 1\n"
        "  End If\n"
        "End Sub\n") << QByteArray("3:End If without If");
    // The comment does not count as a statement after Then, so the If opens a block and End Sub
    // finds it open.
    QTest::newRow("comment after Then still opens a block") << crlf(
        "Sub A\n"
        "  If x Then ' y = 1\n"
        "End Sub\n") << QByteArray("3:End If expected");
    QTest::newRow("If without Then") << crlf(
        "Sub A\n"
        "  If x = 1\n"
        "  End If\n"
        "End Sub\n") << QByteArray("2:Then expected");
    QTest::newRow("ElseIf without Then") << crlf(
        "Sub A\n"
        "  If x = 1 Then\n"
        "  ElseIf x = 2\n"
        "  End If\n"
        "End Sub\n") << QByteArray("3:Then expected");

    QTest::newRow("Else outside If") << crlf("Sub A\n  Else\nEnd Sub\n")
                                     << QByteArray("2:Else without If");
    QTest::newRow("ElseIf outside If") << crlf("Sub A\n  ElseIf x Then\nEnd Sub\n")
                                       << QByteArray("2:ElseIf without If");
    QTest::newRow("Case outside Select Case") << crlf("Sub A\n  Case 1\nEnd Sub\n")
                                              << QByteArray("2:Case without Select Case");
    QTest::newRow("Case while an If inside the Select is open") << crlf(
        "Sub A\n"
        "  Select Case x\n"
        "    Case 1\n"
        "      If y Then\n"
        "    Case 2\n"
        "  End Select\n"
        "End Sub\n") << QByteArray("5:End If expected");
    QTest::newRow("second Else in one If") << crlf(
        "Sub A\n"
        "  If x Then\n"
        "  Else\n"
        "  Else\n"
        "  End If\n"
        "End Sub\n") << QByteArray("4:Else after Else");

    QTest::newRow("End Sub closing a Function") << crlf(
        "Function F()\n"
        "  F = 1\n"
        "End Sub\n") << QByteArray("3:End Function expected");
    QTest::newRow("End Sub outside any routine") << crlf("Const A = 1\nEnd Sub\n")
                                                 << QByteArray("2:End Sub without Sub");
    QTest::newRow("Sub opened inside a Sub") << crlf(
        "Sub A\n"
        "  x = 1\n"
        "Sub B\n"
        "End Sub\n") << QByteArray("3:End Sub expected");
    QTest::newRow("block still open at End Sub") << crlf(
        "Sub A\n"
        "  Do\n"
        "    x = x + 1\n"
        "End Sub\n") << QByteArray("4:Loop expected");
    QTest::newRow("Sub still open at end of file") << crlf(
        "Sub Joingame(Index)\n"
        "  x = 1\n") << QByteArray("1:Sub without End Sub");
    QTest::newRow("innermost block open at end of file reported where it opened") << crlf(
        "Function F()\n"
        "  While x\n"
        "    If y Then\n"
        "      z = 1\n") << QByteArray("3:If without End If");
}

void TestStandInCompiler::reportsFirstError()
{
    QFETCH(QByteArray, script);
    QFETCH(QByteArray, expectedFirstLine);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeFile(dir.filePath("script.bas"), script));

    // The exit code is 0 for rows with a script error too. Errors in the script are told through
    // the log, not through the exit code.
    QCOMPARE(compileIn(dir.path()), 0);

    // On success the expected text is empty, so the first line must be a bare line end. No log
    // existed before, so the new one has the upper-case name from the command line.
    QCOMPARE(firstLine(readFile(dir.filePath("SCRIPT.LOG"))), expectedFirstLine + "\r\n");
    const QStringList expectedBins = expectedFirstLine.isEmpty() ? QStringList{"SCRIPT.BIN"} : QStringList{};
    QCOMPARE(entriesNamed(dir.path(), "script.bin"), expectedBins);
}

// The editor decides success from the log and the bin alone, so leftovers from
// the previous compile must neither survive a failure nor pile up beside new
// files spelt in another case.
void TestStandInCompiler::replacesResultsOfEarlierRun()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The leftovers are made to look like a success, a bin and a log with a blank first line, so a
    // compiler that left them alone would be caught.
    QVERIFY(writeFile(dir.filePath("script.bin"), "compiled by an earlier run"));
    QVERIFY(writeFile(dir.filePath("script.log"), "\r\nfrom an earlier run\r\n"));

    QVERIFY(writeFile(dir.filePath("script.bas"), crlf("Sub A\n  For i = 1 To 2\nEnd Sub\n")));
    QCOMPARE(compileIn(dir.path()), 0);
    QCOMPARE(entriesNamed(dir.path(), "script.bin"), QStringList{});
    // The existing lower-case log is reused although the command line spells it in upper case, so
    // there is one entry and it keeps its name.
    QCOMPARE(entriesNamed(dir.path(), "script.log"), QStringList{"script.log"});
    // Compares the whole file, not just the first line, to show that nothing of the older, longer
    // log is left at its end.
    QCOMPARE(readFile(dir.filePath("script.log")), QByteArray("3:Next expected\r\n"));

    // Now the other way round: a good script after a failed one has to replace the error line with
    // a blank one and bring the bin back.
    QVERIFY(writeFile(dir.filePath("script.bas"), crlf("Sub A\nEnd Sub\n")));
    QCOMPARE(compileIn(dir.path()), 0);
    QCOMPARE(entriesNamed(dir.path(), "script.log"), QStringList{"script.log"});
    QCOMPARE(firstLine(readFile(dir.filePath("script.log"))), QByteArray("\r\n"));
    // Only the number of entries is checked, so either spelling of the bin's name is accepted.
    QCOMPARE(entriesNamed(dir.path(), "script.bin").size(), 1);
}

// No script is written here, so the source cannot be read. The old bin has to go in this case as
// well.
void TestStandInCompiler::reportsUnreadableSource()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeFile(dir.filePath("script.bin"), "compiled by an earlier run"));

    // Greater than 0 and not merely unequal to it, because compileIn() returns -1 for a compiler
    // that crashed or never started.
    QVERIFY(compileIn(dir.path()) > 0);

    // Line number 0 marks an error that belongs to no line of the script.
    QCOMPARE(firstLine(readFile(dir.filePath("SCRIPT.LOG"))), QByteArray("0:Cannot read SCRIPT.BAS\r\n"));
    QCOMPARE(entriesNamed(dir.path(), "script.bin"), QStringList{});
    // Two arguments instead of four are refused with an exit code of their own.
    QCOMPARE(compileIn(dir.path(), {"SCRIPT.BAS", "SCRIPT.LOG"}), 2);
}

void TestStandInCompiler::demoWorkspaceScriptsCompileAsIntended_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QByteArray>("expectedFirstLine");

    // The include is compiled in front of the script, so errors count its lines.
    const int includeLines = int(readFile(QStringLiteral(VELK_SOURCE_DIR "/demo/VELK.INC")).count('\n'));
    QTest::newRow("welcome") << "welcome.bas" << QByteArray();
    QTest::newRow("treasure chest") << "treasure_chest.bas" << QByteArray();
    QTest::newRow("broken door") << "broken_door.bas"
                                 << QByteArray::number(includeLines + 11) + ":Next expected";
}

void TestStandInCompiler::demoWorkspaceScriptsCompileAsIntended()
{
    QFETCH(QString, script);
    QFETCH(QByteArray, expectedFirstLine);

    const QString demo = QStringLiteral(VELK_SOURCE_DIR "/demo/");
    const QByteArray include = readFile(demo + "VELK.INC");
    const QByteArray body = readFile(demo + script);
    // The two texts are joined with nothing between them. Without a final line end the script's
    // first line would run on from the include's last one, and the expected line number would be
    // off by one.
    QVERIFY(include.endsWith("\r\n"));
    // readFile() returns nothing for a missing file, so a demo script that is gone shows up here
    // and not as a puzzling compiler result.
    QVERIFY(!body.isEmpty());

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeFile(dir.filePath("script.bas"), include + body));
    QCOMPARE(compileIn(dir.path()), 0);
    QCOMPARE(firstLine(readFile(dir.filePath("SCRIPT.LOG"))), expectedFirstLine + "\r\n");
}

// No widgets are used, so an application object without a GUI is enough and the test runs without
// a display.
QTEST_GUILESS_MAIN(TestStandInCompiler)
#include "tst_stand_in_compiler.moc"
