// The check that keeps lines the editor cannot lay out quickly out of a document: what each kind
// of character costs, where lines end, runs of long lines, and text handed over in pieces.

#include "shared/layout_cost.h"

#include <QTest>

class Tst_Layout_Cost : public QObject {
    Q_OBJECT

private slots:
    void lines_that_fit_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("fits");
        const qint64 longest = kLongestLineCost / Layout_Weight::kPlainAscii;
        const QByteArray ascii(longest, 'x');
        QTest::newRow("nothing") << QByteArray() << true;
        QTest::newRow("the longest line of ASCII") << ascii << true;
        QTest::newRow("one character more") << ascii + "x" << false;
        QTest::newRow("a tab is a plain character") << ascii.left(longest - 1) + "\t" << true;
        // A script line with an escape character in it, as some messages have.
        QTest::newRow("one control character in 11,000 plain characters")
            << ascii.left(5500) + "\x1b" + ascii.left(5500) << true;
        QTest::newRow("one control character in a line as long as may be, but for its cost")
            << ascii.left(longest - Layout_Weight::kControl - Layout_Weight::kBesideControl) + "\x1b" << true;
        QTest::newRow("one plain character more")
            << ascii.left(longest - Layout_Weight::kControl - Layout_Weight::kBesideControl + 1) + "\x1b" << false;
        QByteArray dense = ascii.left(2 * kLongestLineCost / Layout_Weight::kAscii);
        for (qsizetype at = 0; at < dense.size(); at += 64)
            dense[at] = '\x01';
        QTest::newRow("beside a control character every 64, ASCII costs as shaped") << dense << false;
        QTest::newRow("beside a letter the code page lacks, ASCII is shaped")
            << ascii.left(kLongestLineCost / Layout_Weight::kAscii) + "\xe6\xbc\xa2" << false;
        QTest::newRow("CR, LF and CR LF end lines")
            << ascii + "\r" + ascii + "\n" + ascii + "\r\n" + ascii.left(10) << (4 * longest <= kWrapBatchCost);
        QTest::newRow("NUL bytes cost as control characters")
            << QByteArray(kLongestLineCost / Layout_Weight::kControl + 1, '\0') << false;
        QTest::newRow("the longest line of umlauts")
            << QByteArray("\xc3\xa4").repeated(int(kLongestLineCost / Layout_Weight::kCodePageLetter)) << true;
        QTest::newRow("one umlaut more")
            << QByteArray("\xc3\xa4").repeated(int(kLongestLineCost / Layout_Weight::kCodePageLetter) + 1) << false;
        QTest::newRow("C1 controls cost as control characters")
            << QByteArray("\xc2\x81").repeated(int(kLongestLineCost / Layout_Weight::kControl) + 1) << false;
        QTest::newRow("letters the code page lacks")
            << QByteArray("\xe6\xbc\xa2").repeated(int(kLongestLineCost / Layout_Weight::kOtherLetter) + 1) << false;
        // Tab-indented lines, a quarter of them with German messages, and long ones among them:
        // every byte of them is laid out by arithmetic, however many lines there are.
        QByteArray script;
        for (int line = 0; line < 40000; ++line) {
            script += line % 4 == 0 ? "\t\tCall Say(Index, \"Grüß dich! Über die Brücke, 5 €\")\r\n"
                                    : "\tIf Player_Level(Index) > 10 Then Warp Index, 2, 10, 4\r\n";
            if (line % 100 == 0)
                script += QByteArray(900, 'y') + "\r\n";
        }
        QTest::newRow("a script like real ones, of any length") << script << true;
        const QByteArray long_lines = (ascii + "\r\n").repeated(int(kWrapBatchCost / kLongestLineCost));
        QTest::newRow("as many long lines as the editor wraps in one go") << long_lines << true;
        QTest::newRow("one long line more") << long_lines + ascii << false;
        // The second run of long lines ends a batch that just leaves out the first run, or not.
        const int runs = int(kWrapBatchCost / kLongestLineCost);
        QTest::newRow("long lines far enough apart")
            << long_lines + QByteArray("\r\n").repeated(int(kWrapBatchLines) - runs) + long_lines << true;
        QTest::newRow("long lines not quite far enough apart")
            << long_lines + QByteArray("\r\n").repeated(int(kWrapBatchLines) - runs - 1) + long_lines << false;
    }

    void lines_that_fit()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, fits);
        Line_Cost_Check whole;
        QCOMPARE(whole.Take(text), fits);
        // In pieces of every size, even cut inside a character, the verdict is the same.
        for (const qsizetype piece : {qsizetype(1) << 20, qsizetype(4093), qsizetype(3)}) {
            if (text.size() / piece > 2000000)
                continue;
            Line_Cost_Check pieces;
            bool all = true;
            for (qsizetype at = 0; at < text.size() && all; at += piece)
                all = pieces.Take(QByteArrayView(text).sliced(at, qMin(piece, text.size() - at)));
            QCOMPARE(all, fits);
        }
    }

    void refused_for_good()
    {
        Line_Cost_Check check;
        QVERIFY(!check.Take(QByteArray(kLongestLineCost + 1, 'x')));
        QVERIFY(!check.Take("\r\nshort"));
    }
};

QTEST_MAIN(Tst_Layout_Cost)
#include "tst_layout_cost.moc"
