// The editor widget as we build it: lines of plain ASCII in its fixed-pitch font are measured and
// wrapped by arithmetic, and position lookups remember where they last looked. Whatever way a
// line is counted, the display lines it is given must be the ones it is drawn on, its characters
// must sit where the font puts them, and every line and display-line lookup must stay right
// through any sequence of edits.
#include "documents/text_box.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

namespace {

using Sci = QsciScintillaBase;

long Send(Text_Box &box, unsigned int message, unsigned long w = 0, long l = 0)
{
    return box.SendScintilla(message, w, l);
}

// Wraps every line now rather than while idle.
void Wrap_All(Text_Box &box)
{
    Send(box, Sci::SCI_ENSUREVISIBLE, static_cast<unsigned long>(Send(box, Sci::SCI_GETLINECOUNT) - 1));
}

// The display lines that wrapping has given a line, as the scroll range and every display-line
// lookup count them.
long Given_Display_Lines(Text_Box &box, long line)
{
    return Send(box, Sci::SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(line + 1)) -
           Send(box, Sci::SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(line));
}

// The display lines a line is drawn on: the editor lays it out anew to tell.
long Drawn_Display_Lines(Text_Box &box, long line)
{
    return Send(box, Sci::SCI_WRAPCOUNT, static_cast<unsigned long>(line));
}

} // namespace

class Tst_Editor_Wrapping : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
#ifndef VELK_PATCHED_QSCINTILLA
        QSKIP("the editor widget is the installed QScintilla, without our patch: nothing of ours to check");
#endif
    }

    void display_lines_are_the_drawn_ones_data()
    {
        QTest::addColumn<QByteArray>("pattern");
        QTest::addColumn<int>("style");
        QTest::newRow("words") << QByteArray("Call Give(Player, 42) ' done. ") << 0;
        QTest::newRow("one long word") << QByteArray("x") << 0;
        QTest::newRow("tabs") << QByteArray("\tIf a\t\tThen b ") << 0;
        QTest::newRow("runs of spaces") << QByteArray("ab    cd      ") << 0;
        QTest::newRow("letters beyond ASCII") << QByteArray("Grüße an äöü ") << 0;
        QTest::newRow("control characters") << QByteArray("ab\x01" "cd \x7f ") << 0;
        QTest::newRow("bold") << QByteArray("Call Give(Player, 42) ") << 1;
        QTest::newRow("italic") << QByteArray("Call Give(Player, 42) ") << 2;
        QTest::newRow("large font") << QByteArray("Call Give(Player, 42) ") << 3;
    }

    // Lines of every length from 1 to 200 characters cross the wrap width of the box once or
    // several times; the count given to each line must be the count it is drawn with.
    void display_lines_are_the_drawn_ones()
    {
        QFETCH(QByteArray, pattern);
        QFETCH(int, style);
        Text_Box box;
        box.show();
        Send(box, Sci::SCI_STYLESETBOLD, 1, 1);
        Send(box, Sci::SCI_STYLESETITALIC, 2, 1);
        Send(box, Sci::SCI_STYLESETSIZE, 3, 22);
        QByteArray text;
        for (int length = 1; length <= 200; ++length) {
            QByteArray line;
            while (line.size() < length)
                line += pattern;
            line.truncate(length);
            text += line + "\r\n";
        }
        // A line too long to be checked character by character.
        text += QByteArray(3000, 'y') + "\r\n";
        box.Replace_All(text);
        if (style != 0) {
            // The second half of every line in the other style.
            for (long line = 0; line < Send(box, Sci::SCI_GETLINECOUNT); ++line) {
                const long start = Send(box, Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
                const long end = Send(box, Sci::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
                Send(box, Sci::SCI_STARTSTYLING, static_cast<unsigned long>((start + end) / 2));
                Send(box, Sci::SCI_SETSTYLING, static_cast<unsigned long>(end - (start + end) / 2), style);
            }
        }
        // Widths a pixel apart put the end of the box at every place within a character.
        for (int width = 500; width < 500 + 16; ++width) {
            box.resize(width, 400);
            QCoreApplication::processEvents();
            Wrap_All(box);
            long wrapped = 0;
            // The last line is empty.
            for (long line = 0; line + 1 < Send(box, Sci::SCI_GETLINECOUNT); ++line) {
                const long count = Given_Display_Lines(box, line);
                QVERIFY2(count == Drawn_Display_Lines(box, line),
                         qPrintable(QStringLiteral("%1 px, line %2: %3 display lines, drawn on %4")
                                        .arg(width).arg(line).arg(count).arg(Drawn_Display_Lines(box, line))));
                wrapped += count > 1;
            }
            QVERIFY2(wrapped > 100, "most of the lines should be wider than the box");
        }
    }

    // Every character of plain text sits where the font itself puts it.
    void plain_text_is_measured_as_the_font_draws_it()
    {
        Text_Box box;
        box.resize(1600, 200);
        box.show();
        QCoreApplication::processEvents();
        const QByteArray line = "    Call GiveItem(Player, 42) ' a gift {x} [y] ~z";
        box.Replace_All(line);
        const QFontMetricsF metrics(box.font());
        const long x0 = Send(box, Sci::SCI_POINTXFROMPOSITION, 0, 0);
        for (int i = 1; i <= line.size(); ++i) {
            const double drawn = double(Send(box, Sci::SCI_POINTXFROMPOSITION, 0, i) - x0);
            const double font = metrics.horizontalAdvance(QString::fromLatin1(line.left(i)));
            QVERIFY2(qAbs(drawn - font) <= 1.0,
                     qPrintable(QStringLiteral("after %1 characters: %2 px, the font says %3 px")
                                    .arg(i).arg(drawn).arg(font)));
        }
    }

    // Random insertions and deletions, each followed by a check of every line start, of the
    // line of random positions and of the first display line of every line.
    void lookups_stay_right_through_edits()
    {
        Text_Box box;
        box.resize(400, 300);
        box.show();
        QCoreApplication::processEvents();
        QRandomGenerator random(20261218);
        QByteArray model;
        const QList<QByteArray> pieces = {"a", "word ", "\r\n", "\n", "\r", "Call Give(Player, 42)\r\n",
                                          QByteArray(90, 'w') + ' ', "x y z ", "\r\n\r\n"};
        for (int step = 0; step < 400; ++step) {
            const long at = model.isEmpty() ? 0 : long(random.bounded(model.size() + 1));
            if (random.bounded(3) != 0 || model.size() < 20) {
                QByteArray piece;
                for (int n = int(random.bounded(1, 6)); n > 0; --n)
                    piece += pieces[int(random.bounded(pieces.size()))];
                Send(box, Sci::SCI_INSERTTEXT, static_cast<unsigned long>(at),
                     reinterpret_cast<long>(piece.constData()));
                model.insert(at, piece);
            } else {
                const long length = std::min<long>(long(random.bounded(1, 40)), long(model.size()) - at);
                Send(box, Sci::SCI_DELETERANGE, static_cast<unsigned long>(at), length);
                model.remove(at, length);
            }
            // Lines end at CR LF, LF or a lone CR.
            QList<long> starts = {0};
            for (qsizetype i = 0; i < model.size(); ++i) {
                if (model[i] == '\n' || (model[i] == '\r' && (i + 1 == model.size() || model[i + 1] != '\n')))
                    starts.push_back(long(i) + 1);
            }
            QCOMPARE(Send(box, Sci::SCI_GETLINECOUNT), long(starts.size()));
            for (long line = 0; line < starts.size(); ++line)
                QCOMPARE(Send(box, Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)), starts[line]);
            for (int probe = 0; probe < 20; ++probe) {
                const long position = long(random.bounded(model.size() + 1));
                const long line = long(std::upper_bound(starts.begin(), starts.end(), position) - starts.begin()) - 1;
                QCOMPARE(Send(box, Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position)), line);
            }
            if (step % 10 == 0) {
                Wrap_All(box);
                long display = 0;
                for (long line = 0; line < starts.size(); ++line) {
                    QCOMPARE(Send(box, Sci::SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(line)), display);
                    display += Drawn_Display_Lines(box, line);
                }
            }
        }
    }
};

QTEST_MAIN(Tst_Editor_Wrapping)
#include "tst_editor_wrapping.moc"
