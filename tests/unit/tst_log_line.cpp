// The reading of the compiler log's first line and the making of the compiler's input: pure
// functions, checked against the cases a compiler and an include file really produce.

#include "compile/log_line.h"
#include "compile/script_source.h"
#include "platform/failure_report.h"

#include <QTest>

#include <cmath>
#include <limits>

// Follows a compiler message back to a line of the script. Log_Line_Number_Value reads a number
// from text, Read_Log_Line splits a log line at its first colon into number and message, and
// Target_Line takes off the lines of the include file to find the script's own line.
// Make_Script_Source builds the compiler's input and counts those include lines, so its count and
// the subtraction have to agree on what ends a line. Each table of rows feeds the test function of
// the same name.
class Tst_Log_Line : public QObject {
    Q_OBJECT
private slots:
    void number_value_data();
    void number_value();
    void log_line_data();
    void log_line();
    void target_line_data();
    void target_line();
    void script_source_data();
    void script_source();
    void script_source_refuses_unwritable_text();
};

// Reading stops at the first character that does not fit and keeps what was read up to there; if
// there is no digit by then, the value is 0. Bad input therefore gives a number and not an error.
void Tst_Log_Line::number_value_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<double>("value");
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("plain") << QByteArray("12") << 12.0;
    QTest::newRow("fraction") << QByteArray("12.9") << 12.9;
    // Blanks, tabs and line feeds are skipped even between digits, so 1, 2 and 3 join to 123.
    QTest::newRow("blanks tabs and line feeds anywhere") << QByteArray(" 1 \t2\n3 ") << 123.0;
    QTest::newRow("negative") << QByteArray("-7") << -7.0;
    QTest::newRow("plus sign with blank after it") << QByteArray("+ 7") << 7.0;
    QTest::newRow("stops at a letter") << QByteArray("12abc") << 12.0;
    QTest::newRow("second point ends it") << QByteArray("1.2.3") << 1.2;
    QTest::newRow("leading point") << QByteArray(".5") << 0.5;
    QTest::newRow("comma is no decimal point") << QByteArray("1,5") << 1.0;
    QTest::newRow("exponent E") << QByteArray("1.5E2") << 150.0;
    QTest::newRow("exponent d lower case") << QByteArray("2d3") << 2000.0;
    QTest::newRow("negative exponent") << QByteArray("5e-1") << 0.5;
    // An exponent mark without digits after it is dropped, with its sign if it has one, and the 12
    // before it stands.
    QTest::newRow("exponent without digits") << QByteArray("12E") << 12.0;
    QTest::newRow("exponent sign without digits") << QByteArray("12e+") << 12.0;
    // After &H the digits are hexadecimal, 1 * 16 + 15 = 31, and after &O octal, 1 * 8 + 7 = 15.
    // An ampersand followed by anything else gives 0.
    QTest::newRow("hexadecimal") << QByteArray("&H1F") << 31.0;
    QTest::newRow("hexadecimal lower case, stops at g") << QByteArray("&hag") << 10.0;
    QTest::newRow("octal") << QByteArray("&O17") << 15.0;
    QTest::newRow("octal stops at 8") << QByteArray("&o78") << 7.0;
    QTest::newRow("ampersand alone") << QByteArray("&12") << 0.0;
    QTest::newRow("letter first") << QByteArray("L12") << 0.0;
    QTest::newRow("sign alone") << QByteArray("-") << 0.0;
    QTest::newRow("point alone") << QByteArray(".") << 0.0;
    QTest::newRow("double sign") << QByteArray("--5") << 0.0;
    QTest::newRow("empty") << QByteArray() << 0.0;
    // Too large a value becomes infinity with its sign, which Target_Line then refuses.
    QTest::newRow("overflow") << QByteArray("1e400") << inf;
    QTest::newRow("negative overflow") << QByteArray("-1e400") << -inf;
    QTest::newRow("underflow") << QByteArray("1e-400") << 0.0;
    QTest::newRow("many digits") << QByteArray(400, '9') << inf;
}

void Tst_Log_Line::number_value()
{
    QFETCH(QByteArray, text);
    QFETCH(double, value);
    QCOMPARE(Log_Line_Number_Value(text), value);
}

// Without a colon, or with the colon in first place, there is no line number and the whole line is
// the message. Any text before a later colon counts as a number, even L12, which has the value 0.
void Tst_Log_Line::log_line_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("has_number");
    QTest::addColumn<double>("number");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("error") << QByteArray("12:Syntax error") << true << 12.0 << QByteArray("Syntax error");
    QTest::newRow("fraction floored") << QByteArray("12.9:x") << true << 12.0 << QByteArray("x");
    // The number is rounded down and not towards zero, which would give 0 here.
    QTest::newRow("negative fraction floored down") << QByteArray("-0.5:x") << true << -1.0 << QByteArray("x");
    QTest::newRow("no number before colon") << QByteArray("L12:x") << true << 0.0 << QByteArray("x");
    QTest::newRow("colon first") << QByteArray(":oops") << false << 0.0 << QByteArray(":oops");
    QTest::newRow("no colon") << QByteArray("Out of memory") << false << 0.0 << QByteArray("Out of memory");
    QTest::newRow("empty message") << QByteArray("12:") << true << 12.0 << QByteArray();
    QTest::newRow("blanks after colon kept, later colons too")
        << QByteArray("3:  a:b") << true << 3.0 << QByteArray("  a:b");
}

void Tst_Log_Line::log_line()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, has_number);
    QFETCH(double, number);
    QFETCH(QByteArray, message);
    const Log_Line_Report report = Read_Log_Line(line);
    QCOMPARE(report.has_line_number, has_number);
    QCOMPARE(report.line_number, number);
    QCOMPARE(report.message, message);
}

// The target counts from 0 while the log counts from 1, so it is number - include_lines - 1: 12 -
// 10 - 1 = 1, the script's second line. Where fits is false, the 0 in the last column is a filler
// that is not compared.
void Tst_Log_Line::target_line_data()
{
    QTest::addColumn<double>("number");
    QTest::addColumn<qint64>("include_lines");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<qint32>("target");
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("after ten include lines") << 12.0 << qint64(10) << true << 1;
    QTest::newRow("without include lines") << 12.0 << qint64(0) << true << 11;
    // An error inside the include file is not refused but gives a negative line: 10 - 10 - 1 = -1.
    QTest::newRow("in the include's last line") << 10.0 << qint64(10) << true << -1;
    // The range is checked after the subtraction: 2147483648 is too large for a qint32, but less 1
    // it is the largest value that fits.
    QTest::newRow("largest that fits") << 2147483648.0 << qint64(0) << true << 2147483647;
    QTest::newRow("one above") << 2147483649.0 << qint64(0) << false << 0;
    // The lowest qint32 is written as a difference because 2147483648 without its sign does not
    // fit an int.
    QTest::newRow("smallest that fits") << -2147483647.0 << qint64(0) << true << qint32(-2147483647 - 1);
    QTest::newRow("one below") << -2147483648.0 << qint64(0) << false << 0;
    QTest::newRow("infinite") << inf << qint64(0) << false << 0;
    QTest::newRow("minus infinite") << -inf << qint64(3) << false << 0;
}

void Tst_Log_Line::target_line()
{
    QFETCH(double, number);
    QFETCH(qint64, include_lines);
    QFETCH(bool, fits);
    QFETCH(qint32, target);
    const std::optional<qint32> line = Target_Line(number, include_lines);
    QCOMPARE(line.has_value(), fits);
    if (fits)
        QCOMPARE(*line, target);
}

void Tst_Log_Line::script_source_data()
{
    QTest::addColumn<QByteArray>("include_file");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("include_lines");
    QTest::newRow("CR LF") << QByteArray("A\r\nB\r\n") << QByteArray("x") << QByteArray("A\r\nB\r\nx\r\n") << qint64(2);
    QTest::newRow("lone CR ends a line") << QByteArray("A\rB\r") << QByteArray("x") << QByteArray("A\r\nB\r\nx\r\n") << qint64(2);
    // A lone line feed does not end a line here, so the whole include is one line without a final
    // break. It gets a CR LF, and the count is 1.
    QTest::newRow("lone LF stays in its line")
        << QByteArray("A\nB\n") << QByteArray("x") << QByteArray("A\nB\n\r\nx\r\n") << qint64(1);
    QTest::newRow("no final break") << QByteArray("A\r\nB") << QByteArray("x") << QByteArray("A\r\nB\r\nx\r\n") << qint64(2);
    QTest::newRow("empty lines count") << QByteArray("\r\n\r\n") << QByteArray("x") << QByteArray("\r\n\r\nx\r\n") << qint64(2);
    // The lines are "A" and "\nB", because the second line feed belongs to the line after the CR
    // LF. The empty script still adds its own break at the end.
    QTest::newRow("LF right after CR LF") << QByteArray("A\r\n\nB") << QByteArray("") << QByteArray("A\r\n\nB\r\n\r\n") << qint64(2);
    QTest::newRow("empty include") << QByteArray() << QByteArray("x") << QByteArray("x\r\n") << qint64(0);
    QTest::newRow("script ending in a break gets an empty last line")
        << QByteArray("A") << QByteArray("x\r\n") << QByteArray("A\r\nx\r\n\r\n") << qint64(1);
    QTest::newRow("script in Windows-1252")
        << QByteArray() << QByteArray("\xe2\x82\xac\xc3\xa4") << QByteArray("\x80\xe4\r\n") << qint64(0);
    // The lengths 4 and 8 keep the NUL from cutting the arrays short. The eight bytes are the four
    // of the include, its added break and the break of the empty script.
    QTest::newRow("include bytes copied unconverted")
        << QByteArray("\x80\xff\0z", 4) << QByteArray() << QByteArray("\x80\xff\0z\r\n\r\n", 8) << qint64(1);
}

void Tst_Log_Line::script_source()
{
    QFETCH(QByteArray, include_file);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, include_lines);
    const Script_Source source = Make_Script_Source(include_file, text);
    QCOMPARE(source.Bytes(), bytes);
    QCOMPARE(source.include_line_count, include_lines);
}

// The script text is converted to Windows-1252, which lacks this character, so the call throws and
// does not put a substitute into the compiler's input.
void Tst_Log_Line::script_source_refuses_unwritable_text()
{
    QVERIFY_THROWS_EXCEPTION(Failure, Make_Script_Source("A", "\xe6\xbc\xa2"));
}

// Creates no application object, since the functions tested here need neither windows nor an event
// loop.
QTEST_APPLESS_MAIN(Tst_Log_Line)
#include "tst_log_line.moc"
