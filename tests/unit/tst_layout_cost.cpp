// The check that keeps lines the editor cannot lay out quickly out of a document: lines count
// characters, a line of plain ASCII and tabs may be longer than one with any other character,
// where lines end, runs of long lines, and text handed over in pieces.

#include "shared/ansi_text.h"
#include "shared/layout_cost.h"

#include <QRandomGenerator>
#include <QTest>

#include <set>
#include <utility>

namespace {

// A file of bytes of every value, as a user may open by mistake, in lines of up to 10,000
// bytes, in the editor's UTF-8.
QByteArray Bytes_Of_Every_Value(qsizetype size)
{
    QRandomGenerator random(37);
    QByteArray file;
    while (file.size() < size) {
        const qsizetype length = random.bounded(10001);
        for (qsizetype i = 0; i < length; ++i) {
            char byte = char(random.bounded(256));
            if (byte == '\r' || byte == '\n')
                byte = '\0';
            file += byte;
        }
        file += "\r\n";
    }
    return Ansi_To_Utf8(file);
}

} // namespace

class Tst_Layout_Cost : public QObject {
    Q_OBJECT

private slots:
    void lines_that_fit_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("fits");
        const QByteArray ascii(Line_Limit::kPlainAscii, 'x');
        const QByteArray other = QByteArray(Line_Limit::kOther - 1, 'x') + "\x1b";
        QTest::newRow("nothing") << QByteArray() << true;
        QTest::newRow("the longest line of ASCII") << ascii << true;
        QTest::newRow("one character more") << ascii + "x" << false;
        QTest::newRow("a tab is plain ASCII") << ascii.left(ascii.size() - 1) + "\t" << true;
        QTest::newRow("the longest line with a control character") << other << true;
        QTest::newRow("one character more in it") << "x" + other << false;
        QTest::newRow("a control character at the end of a line too long for it, seen after the limit")
            << ascii.left(Line_Limit::kOther + 100000) + "\x01" << false;
        QTest::newRow("NUL bytes are control characters") << QByteArray(Line_Limit::kOther + 1, '\0') << false;
        // Runs of printable ASCII are passed over eight bytes at a time: a character of another
        // kind is seen at every place of a word.
        for (const auto &[at, character] : {std::pair<int, QByteArray>(0, "\x7f"), {7, "\x1f"}, {8, "\xc3\xa4"},
                                            {13, "\x01"}, {15, "\xc2\x81"}}) {
            QByteArray line(Line_Limit::kOther + 1, 'x');
            line.replace(4096 + at, 1, character);
            QTest::addRow("a character of another kind at byte %d of a word, one too many for it", at) << line << false;
            QTest::addRow("the same a character shorter, at byte %d", at) << line.sliced(1) << true;
        }
        QTest::newRow("the longest line of umlauts, two bytes each")
            << QByteArray("\xc3\xa4").repeated(int(Line_Limit::kOther)) << true;
        QTest::newRow("one umlaut more") << QByteArray("\xc3\xa4").repeated(int(Line_Limit::kOther) + 1) << false;
        QTest::newRow("C1 controls") << QByteArray("\xc2\x81").repeated(int(Line_Limit::kOther) + 1) << false;
        const QByteArray shaped = QByteArray(Line_Limit::kShaped - 1, 'x') + "\xc2\xad";
        QTest::newRow("the longest line with a soft hyphen") << shaped << true;
        QTest::newRow("one character more in it") << "\x01" + shaped << false;
        QTest::newRow("letters the code page lacks, three bytes each")
            << QByteArray("\xe6\xbc\xa2").repeated(int(Line_Limit::kShaped)) << true;
        QTest::newRow("one of them more") << QByteArray("\xe6\xbc\xa2").repeated(int(Line_Limit::kShaped) + 1) << false;
        QTest::newRow("a line of code page letters with one the code page lacks at its end")
            << QByteArray("\xe2\x82\xac").repeated(int(Line_Limit::kShaped)) + "\xf0\x9f\x98\x80" << false;
        QTest::newRow("CR, LF and CR LF end lines") << other + "\r" + other + "\n" + other + "\r\nabc" << true;
        // Messages with an escape character in them, as the scripts a user brought had: a control
        // character does not make a short line long.
        QTest::newRow("94 characters with a control character, in 10,000 lines in a row")
            << (QByteArray(46, 'x') + "\x1b" + QByteArray(47, 'y') + "\r\n").repeated(int(Batch_Limit::kLines)) << true;
        // Tab-indented lines, a quarter of them with German messages, and long ones among them.
        QByteArray script;
        for (int line = 0; line < 40000; ++line) {
            script += line % 4 == 0 ? "\t\tCall Say(Index, \"Grüß dich! Über die Brücke, 5 €\")\r\n"
                                    : "\tIf Player_Level(Index) > 10 Then Warp Index, 2, 10, 4\r\n";
            if (line % 100 == 0)
                script += QByteArray(900, 'y') + "\r\n";
        }
        QTest::newRow("a script like real ones, of any length") << script << true;
        QTest::newRow("two megabytes of bytes of every value in lines of up to 10,000")
            << Bytes_Of_Every_Value(2 << 20) << true;
        // A run holds the characters of its lines, whatever their kind.
        const qint64 runs = Batch_Limit::kCharacters / Line_Limit::kOther;
        const QByteArray long_lines = (other + "\r\n").repeated(int(runs - 1)) + ascii.left(Line_Limit::kOther);
        QTest::newRow("as many characters as the editor wraps in one go") << long_lines << true;
        QTest::newRow("one character more") << long_lines + "x" << false;
        const QByteArray shaped_line = shaped + "\r\n";
        const QByteArray shaped_lines = shaped_line.repeated(
            int(Batch_Limit::kCharacters / (Line_Limit::kShaped * Batch_Limit::kShapedWeight)));
        QTest::newRow("as many lines with soft hyphens as the editor wraps in one go, at three times their characters")
            << shaped_lines << true;
        QTest::newRow("one such line more") << shaped_lines + shaped_line << false;
        // The second run of long lines ends a batch that just leaves out the first run, or not.
        QTest::newRow("long lines far enough apart")
            << long_lines + QByteArray("\r\n").repeated(int(Batch_Limit::kLines - runs + 1)) + long_lines << true;
        QTest::newRow("long lines not quite far enough apart")
            << long_lines + QByteArray("\r\n").repeated(int(Batch_Limit::kLines - runs)) + long_lines << false;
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

    // What the check says went over, in characters and lines of the text, with what followed
    // of the last line counted on as the check counts.
    void what_went_over_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("run_of_lines");
        QTest::addColumn<qsizetype>("first_line");
        QTest::addColumn<qsizetype>("last_line");
        QTest::addColumn<qint64>("characters");
        QTest::addColumn<Line_Kind>("kind");
        // For a run, how many of its characters are in lines with a shaped character.
        QTest::addColumn<qint64>("shaped");
        const QByteArray ascii(Line_Limit::kPlainAscii + 1, 'x');
        QTest::newRow("a line of ASCII") << "a\r\nb\n" + ascii + "\r\nc" << false << qsizetype(2) << qsizetype(2)
                                         << Line_Limit::kPlainAscii + 1 << Line_Kind::Plain_Ascii << qint64(0);
        QTest::newRow("its last character an umlaut")
            << "a\r" + ascii + "\xc3\xa4" << false << qsizetype(1) << qsizetype(1) << Line_Limit::kPlainAscii + 2 << Line_Kind::Other << qint64(0);
        QTest::newRow("a line of NUL") << QByteArray(Line_Limit::kOther * 3, '\0') << false << qsizetype(0)
                                       << qsizetype(0) << Line_Limit::kOther * 3 << Line_Kind::Other << qint64(0);
        const QByteArray other = QByteArray(Line_Limit::kOther, '\x01') + "\r\n";
        const qint64 runs = Batch_Limit::kCharacters / Line_Limit::kOther;
        QTest::newRow("a run after empty lines")
            << QByteArray("\r\n\r\n") + other.repeated(int(runs)) + "abc\r\nd" << true << qsizetype(2)
            << qsizetype(runs + 2) << Batch_Limit::kCharacters + 3 << Line_Kind::Plain_Ascii << qint64(0);
        QTest::newRow("a line with a soft hyphen, and more of it")
            << "a\n" + QByteArray(Line_Limit::kShaped, 'x') + "\xc2\xad" + QByteArray(Line_Limit::kOther, '\t') + "\r"
            << false << qsizetype(1) << qsizetype(1) << Line_Limit::kShaped + Line_Limit::kOther + 1 << Line_Kind::Shaped << qint64(0);
        // Lines with a soft hyphen at their end, after a line without: the run goes over with
        // the last soft hyphen.
        const QByteArray shaped = QByteArray(Line_Limit::kShaped - 1, 'x') + "\xc2\xad\r\n";
        const qint64 fit = Batch_Limit::kCharacters / (Line_Limit::kShaped * Batch_Limit::kShapedWeight);
        QTest::newRow("a run of lines with soft hyphens")
            << "abc\r\n" + shaped.repeated(int(fit + 1)) << true << qsizetype(0) << qsizetype(fit + 1)
            << 3 + (fit + 1) * Line_Limit::kShaped << Line_Kind::Shaped << (fit + 1) * Line_Limit::kShaped;
    }

    void what_went_over()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, run_of_lines);
        QFETCH(qsizetype, first_line);
        QFETCH(qsizetype, last_line);
        QFETCH(qint64, characters);
        QFETCH(Line_Kind, kind);
        QFETCH(qint64, shaped);
        Line_Cost_Check check;
        QVERIFY(!check.Take(text));
        const Line_Cost_Check::Excess &excess = check.What_Went_Over();
        Line_Rest rest;
        if (!excess.line_ended)
            rest.Take(QByteArrayView(text).sliced(check.Taken()));
        QCOMPARE(excess.run_of_lines, run_of_lines);
        QCOMPARE(excess.first_line, first_line);
        QCOMPARE(excess.last_line, last_line);
        QCOMPARE(excess.before + excess.characters + rest.characters, characters);
        QCOMPARE(std::max(excess.kind, rest.kind), kind);
        if (run_of_lines) {
            const qint64 last = excess.characters + rest.characters;
            QCOMPARE(excess.before_shaped + (kind == Line_Kind::Shaped ? last : 0), shaped);
        }
    }

    void refused_for_good()
    {
        Line_Cost_Check check;
        QVERIFY(!check.Take(QByteArray(Line_Limit::kPlainAscii + 1, 'x')));
        QVERIFY(!check.Take("\r\nshort"));
    }

    // The paste guard finds the characters the code page lacks in what the check shows it:
    // the same ones as a pass of their own over the text finds, also among bytes that are no
    // UTF-8 (sequences cut short, stray continuation bytes, overlong and out-of-range ones).
    void characters_beyond_ascii_are_shown()
    {
        QRandomGenerator random(41);
        QByteArray text = Ansi_To_Utf8("plain \xE4\x80") + QString::fromUcs4(U"\u200B\U0001F600\u2028").toUtf8();
        for (int i = 0; i < 20000; ++i)
            text += char(random.bounded(4) == 0 ? random.bounded(128) : 0x80 + random.bounded(128));
        text += "\xE2\x82";
        const auto unheld = [](QByteArrayView utf8, std::set<std::pair<char32_t, QByteArray>> &found) {
            for (Unheld_Character character = First_Unheld(utf8); character.position >= 0;
                 character = First_Unheld(utf8, character.position + character.length)) {
                if (character.code_point != kNot_Utf8)
                    found.emplace(character.code_point, utf8.sliced(character.position, character.length).toByteArray());
            }
        };
        std::set<std::pair<char32_t, QByteArray>> whole;
        unheld(text, whole);
        QVERIFY(whole.size() > 3);
        std::set<std::pair<char32_t, QByteArray>> shown;
        Line_Cost_Check check;
        check.Note_Beyond_Ascii([&](QByteArrayView character) { unheld(character, shown); });
        QVERIFY(check.Take(text));
        QCOMPARE(shown, whole);
    }
};

QTEST_MAIN(Tst_Layout_Cost)
#include "tst_layout_cost.moc"
