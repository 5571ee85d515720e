// The editor widget as we build it: lines of the script code page in a fixed-pitch font are
// measured and wrapped by arithmetic, and position lookups remember where they last looked.
// Whatever way a line is counted, the display lines it is given must be the ones it is drawn on,
// its characters must sit where the library's own full layout puts them, and every line and
// display-line lookup must stay right through any sequence of edits.
#include "editor/text_box.h"

#include <QApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <cstdlib>

namespace {

using Sci = QsciScintillaBase;

#ifdef VELK_PATCHED_QSCINTILLA
constexpr unsigned int Set_Fixed_Pitch_Measuring = Sci::SCI_SETFIXEDPITCHMEASURING;
constexpr unsigned int Get_Fixed_Pitch_Measuring = Sci::SCI_GETFIXEDPITCHMEASURING;
#else
// The installed library has no such switch; initTestCase skips every test before one is sent.
constexpr unsigned int Set_Fixed_Pitch_Measuring = 0;
constexpr unsigned int Get_Fixed_Pitch_Measuring = 0;
#endif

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

// Every printable character of Windows-1252, the code page scripts are written in.
QString Every_Printable_Windows_1252_Character()
{
    QString chars;
    for (char16_t ch = 0x20; ch < 0x7f; ++ch)
        chars += QChar(ch);
    for (const char16_t ch : {0x20ac, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160,
                              0x2039, 0x0152, 0x017d, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014,
                              0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0x017e, 0x0178})
        chars += QChar(ch);
    for (char16_t ch = 0xa0; ch <= 0xff; ++ch)
        chars += QChar(ch);
    return chars;
}

// Lines of every length up to the longest, each cut from the pattern repeated, so that they end
// in every place of the pattern and cross the wrap width once or several times.
QByteArray Lines_Of(const QString &pattern, int longest, int step)
{
    QByteArray text;
    for (int length = 1; length <= longest; length += step) {
        QString line;
        while (line.size() < length)
            line += pattern;
        line.truncate(length);
        text += line.toUtf8() + "\r\n";
    }
    return text;
}

// What the editor makes of its text: where the caret stands at every character, and how many
// display lines each line is given and drawn on.
struct Layout {
    QList<QPoint> carets;
    QList<long> display_lines;
};

Layout Layout_Of(Text_Box &box)
{
    Wrap_All(box);
    Layout layout;
    const long length = Send(box, Sci::SCI_GETLENGTH);
    for (long position = 0;; position = Send(box, Sci::SCI_POSITIONAFTER, static_cast<unsigned long>(position))) {
        layout.carets.push_back(QPoint(int(Send(box, Sci::SCI_POINTXFROMPOSITION, 0, position)),
                                       int(Send(box, Sci::SCI_POINTYFROMPOSITION, 0, position))));
        if (position >= length)
            break;
    }
    for (long line = 0; line < Send(box, Sci::SCI_GETLINECOUNT); ++line) {
        layout.display_lines.push_back(Given_Display_Lines(box, line));
        layout.display_lines.push_back(Drawn_Display_Lines(box, line));
    }
    return layout;
}

// The first difference between two layouts, or an empty text.
QString Difference(const Layout &ours, const Layout &library)
{
    if (ours.carets.size() != library.carets.size())
        return QStringLiteral("%1 caret places against %2").arg(ours.carets.size()).arg(library.carets.size());
    for (qsizetype i = 0; i < ours.carets.size(); ++i) {
        if (ours.carets[i] != library.carets[i])
            return QStringLiteral("character %1: caret at (%2, %3), the library puts it at (%4, %5)")
                .arg(i).arg(ours.carets[i].x()).arg(ours.carets[i].y())
                .arg(library.carets[i].x()).arg(library.carets[i].y());
    }
    for (qsizetype i = 0; i < ours.display_lines.size(); ++i) {
        if (ours.display_lines[i] != library.display_lines[i])
            return QStringLiteral("line %1: %2 display lines %3, the library's %4")
                .arg(i / 2).arg(i % 2 ? QStringLiteral("drawn on") : QStringLiteral("given"))
                .arg(ours.display_lines[i]).arg(library.display_lines[i]);
    }
    return {};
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

    void cleanup()
    {
        Text_Box box;
        Send(box, Set_Fixed_Pitch_Measuring, 1);
    }

    void layout_is_the_library_s_own_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<double>("points");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<bool>("by_arithmetic");
        const QString editor_face = QStringLiteral("Courier New");
        const QString script = QStringLiteral("    Call SendMessage(Player, \"Grüße! Über Äpfel, Öl & Maß: 5 €\")\t' ok ");
        QTest::newRow("editor's face") << editor_face << 14.25 << false << false << script << 0 << true;
        QTest::newRow("bold") << editor_face << 14.25 << true << false << script << 0 << true;
        QTest::newRow("italic") << editor_face << 14.25 << false << true << script << 0 << true;
        QTest::newRow("larger size") << editor_face << 22.0 << false << false << script << 0 << true;
        QTest::newRow("second monospace face") << QStringLiteral("DejaVu Sans Mono") << 12.0 << false << false
                                               << script << 0 << true;
        QTest::newRow("proportional face") << QStringLiteral("DejaVu Sans") << 12.0 << false << false << script
                                           << 0 << false;
        QTest::newRow("every printable Windows-1252 character")
            << editor_face << 14.25 << false << false << Every_Printable_Windows_1252_Character() << 0 << true;
        QTest::newRow("zoomed in after the first layout") << editor_face << 14.25 << false << false << script << 4
                                                          << true;
        QTest::newRow("zoomed out after the first layout") << editor_face << 14.25 << false << false << script
                                                           << -3 << true;
    }

    // The same text in the same box, measured by arithmetic and laid out in full by the library
    // (its switch turns arithmetic off for the whole process): every caret place and every
    // line's display lines must be the same, at widths a pixel apart.
    void layout_is_the_library_s_own()
    {
        QFETCH(QString, family);
        QFETCH(double, points);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QFETCH(QString, pattern);
        QFETCH(int, zoom);
        QFETCH(bool, by_arithmetic);
        Text_Box box;
        QFont font(family);
        font.setPointSizeF(points);
        font.setBold(bold);
        font.setItalic(italic);
        box.setFont(font);
        box.show();
        box.Replace_All(Lines_Of(pattern, 260, 7) + QByteArray(3000, 'y') + "\r\n");
        for (int width = 500; width < 500 + 3; ++width) {
            box.resize(width, 400);
            QCoreApplication::processEvents();
            if (zoom != 0) {
                Send(box, Sci::SCI_SETZOOM, 0);
                Layout_Of(box);
                Send(box, Sci::SCI_SETZOOM, static_cast<unsigned long>(zoom));
            }
            QCOMPARE(Send(box, Get_Fixed_Pitch_Measuring, 0) != 0, by_arithmetic);
            const Layout ours = Layout_Of(box);
            Send(box, Set_Fixed_Pitch_Measuring, 0);
            QCOMPARE(Send(box, Get_Fixed_Pitch_Measuring, 0), 0L);
            const Layout library = Layout_Of(box);
            Send(box, Set_Fixed_Pitch_Measuring, 1);
            const QString difference = Difference(ours, library);
            QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("%1 px: %2").arg(width).arg(difference)));
            QVERIFY2(std::count_if(library.display_lines.begin(), library.display_lines.end(),
                                   [](long lines) { return lines > 1; }) > 20,
                     "many lines should be wider than the box");
        }
    }

    void display_lines_are_the_drawn_ones_data()
    {
        QTest::addColumn<QByteArray>("pattern");
        // The style of the second half of every line (of the whole line when negative).
        QTest::addColumn<int>("style");
        // How the sub-lines after the first are indented, and the marks that show wrapping.
        QTest::addColumn<int>("indent");
        QTest::addColumn<int>("marks");
        const int fixed = Sci::SC_WRAPINDENT_FIXED;
        QTest::newRow("words") << QByteArray("Call Give(Player, 42) ' done. ") << 0 << fixed << 0;
        QTest::newRow("one long word") << QByteArray("x") << 0 << fixed << 0;
        QTest::newRow("tabs") << QByteArray("\tIf a\t\tThen b ") << 0 << fixed << 0;
        QTest::newRow("runs of spaces") << QByteArray("ab    cd      ") << 0 << fixed << 0;
        QTest::newRow("letters beyond ASCII") << QByteArray("Grüße an äöü ") << 0 << fixed << 0;
        QTest::newRow("control characters") << QByteArray("ab\x01" "cd \x7f ") << 0 << fixed << 0;
        QTest::newRow("bold") << QByteArray("Call Give(Player, 42) ") << 1 << fixed << 0;
        QTest::newRow("italic") << QByteArray("Call Give(Player, 42) ") << 2 << fixed << 0;
        QTest::newRow("large font") << QByteArray("Call Give(Player, 42) ") << 3 << fixed << 0;
        QTest::newRow("whole lines italic") << QByteArray("Call Give(Player, 42) ") << -2 << fixed << 0;
        QTest::newRow("whole lines in a large font") << QByteArray("Call Give(Player, 42) ") << -3 << fixed << 0;
        QTest::newRow("indented, wrapped to the indent")
            << QByteArray("    Call Give(Player, 42) ' done. ") << 0 << int(Sci::SC_WRAPINDENT_INDENT) << 0;
        QTest::newRow("indented, wrapped deeper")
            << QByteArray("  If a Then b ") << 0 << int(Sci::SC_WRAPINDENT_DEEPINDENT) << 0;
        QTest::newRow("wrap marks at both ends, a fixed indent")
            << QByteArray("Call Give(Player, 42) ' done. ") << 0 << fixed
            << int(Sci::SC_WRAPVISUALFLAG_START | Sci::SC_WRAPVISUALFLAG_END);
    }

    // Lines of every length from 1 to 200 characters cross the wrap width of the box once or
    // several times; the count given to each line must be the count it is drawn with.
    void display_lines_are_the_drawn_ones()
    {
        QFETCH(QByteArray, pattern);
        QFETCH(int, style);
        QFETCH(int, indent);
        QFETCH(int, marks);
        Text_Box box;
        box.show();
        if (style != 0) {
            // The box's own document keeps no styles: one that does, in the same encoding.
            Send(box, Sci::SCI_SETDOCPOINTER, 0, 0);
            box.setUtf8(true);
        }
        Send(box, Sci::SCI_STYLESETBOLD, 1, 1);
        Send(box, Sci::SCI_STYLESETITALIC, 2, 1);
        Send(box, Sci::SCI_STYLESETSIZE, 3, 22);
        Send(box, Sci::SCI_SETWRAPINDENTMODE, static_cast<unsigned long>(indent));
        Send(box, Sci::SCI_SETWRAPVISUALFLAGS, static_cast<unsigned long>(marks));
        if (marks != 0)
            Send(box, Sci::SCI_SETWRAPSTARTINDENT, 3);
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
            // The second half of every line in the other style, or the whole line.
            for (long line = 0; line < Send(box, Sci::SCI_GETLINECOUNT); ++line) {
                const long start = Send(box, Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
                const long end = Send(box, Sci::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
                const long from = style < 0 ? start : (start + end) / 2;
                Send(box, Sci::SCI_STARTSTYLING, static_cast<unsigned long>(from));
                Send(box, Sci::SCI_SETSTYLING, static_cast<unsigned long>(end - from), std::abs(style));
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

    // Ctrl+End the moment a long script is shown: the caret's lines are wrapped at once, the
    // lines above it later while idle, and the end must be in view then and after, with every
    // line given the display lines it is drawn on.
    void a_caret_sent_ahead_of_wrapping_stays_in_view()
    {
        Text_Box box;
        box.resize(500, 300);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QByteArray text;
        for (int line = 0; line < 20000; ++line)
            text += "Call Say(Index, \"" + QByteArray(line % 97, 'w') + " Grüße\") ' " + QByteArray::number(line) +
                    "\r\n";
        text += "' the end";
        box.Replace_All(text);
        const long last = Send(box, Sci::SCI_GETLINECOUNT) - 1;
        const auto end_in_view = [&] {
            const long first = Send(box, Sci::SCI_GETFIRSTVISIBLELINE);
            const long caret = Send(box, Sci::SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(last));
            return caret >= first && caret < first + Send(box, Sci::SCI_LINESONSCREEN);
        };
        Send(box, Sci::SCI_DOCUMENTEND);
        QVERIFY(end_in_view());
        // Lines 96, 193, ... are the longest, each drawn on several display lines. Those far
        // above still wait for idle wrapping, which must keep the end in view; it wraps in order.
        QCOMPARE(Given_Display_Lines(box, 96), 1L);
        QTRY_VERIFY_WITH_TIMEOUT(Given_Display_Lines(box, 97 * 203 + 96) > 1, 60000);
        QVERIFY(end_in_view());
        long display = 0;
        for (long line = 0; line < last; ++line)
            display += Drawn_Display_Lines(box, line);
        QCOMPARE(Send(box, Sci::SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(last)), display);
    }

    void edits_while_idle_wrapping_is_under_way_data()
    {
        QTest::addColumn<QByteArray>("piece");
        QTest::addColumn<bool>("erase");
        QTest::newRow("type at the start") << QByteArray("x") << false;
        QTest::newRow("type and erase at the start") << QByteArray("x") << true;
        QTest::newRow("insert lines above the wrapping") << QByteArray("Call Say(\"" + QByteArray(150, 'w') + "\")\r\n\r\n")
                                                        << false;
        QTest::newRow("join lines above the wrapping") << QByteArray() << true;
    }

    // Edits above the lines idle wrapping has reached and below them, one between each of its
    // steps, as a user types while a large script is still being wrapped: once idle wrapping is
    // done, every line has the display lines a full wrapping of the final text gives it.
    void edits_while_idle_wrapping_is_under_way()
    {
        QFETCH(QByteArray, piece);
        QFETCH(bool, erase);
        QByteArray text;
        for (int line = 0; line < 60000; ++line)
            text += "Call Say(Index, \"" + QByteArray(line % 97, 'w') + " Grüße\") ' " + QByteArray::number(line) +
                    "\r\n";
        Text_Box box;
        box.resize(500, 300);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        box.Replace_All(text);
        const long last = Send(box, Sci::SCI_GETLINECOUNT) - 1;
        QRandomGenerator random(20270105);
        int edits_ahead = 0;
        for (int edit = 0; edit < 60; ++edit) {
            QCoreApplication::processEvents();
            // The first line idle wrapping has not reached yet: line 97 k + 96 is the longest of
            // its stretch and wraps onto several display lines.
            long reached = 0;
            while (reached < last && Given_Display_Lines(box, std::min(reached + 96, last)) > 1)
                reached += 97;
            edits_ahead += reached < last;
            const long line_count = Send(box, Sci::SCI_GETLINECOUNT);
            // Mostly above what is wrapped, now and then below it or at the very start.
            const long line = edit % 5 == 0 ? 0
                              : edit % 5 == 4 ? long(random.bounded(int(line_count)))
                                              : long(random.bounded(int(std::max(reached, 1L))));
            const long at = std::min(Send(box, Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)) +
                                         (edit % 5 == 0 ? 0 : long(random.bounded(20))),
                                     Send(box, Sci::SCI_GETLENGTH));
            if (!piece.isEmpty())
                Send(box, Sci::SCI_INSERTTEXT, static_cast<unsigned long>(at), reinterpret_cast<long>(piece.constData()));
            if (erase) {
                // Without a piece, a line's end goes: the line joins the next.
                const long end = piece.isEmpty()
                                     ? Send(box, Sci::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line))
                                     : at;
                const long length = piece.isEmpty() ? 2 + long(random.bounded(3)) : long(piece.size());
                Send(box, Sci::SCI_DELETERANGE, static_cast<unsigned long>(end), length);
            }
        }
        QVERIFY2(edits_ahead > 10, "idle wrapping should still have been under way during most edits");

        Text_Box wrapped_anew;
        wrapped_anew.resize(500, 300);
        wrapped_anew.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wrapped_anew));
        wrapped_anew.Replace_All(box.bytes(0, int(Send(box, Sci::SCI_GETLENGTH))).chopped(1));
        Wrap_All(wrapped_anew);
        const long lines = Send(box, Sci::SCI_GETLINECOUNT);
        QCOMPARE(Send(wrapped_anew, Sci::SCI_GETLINECOUNT), lines);
        const auto first_difference = [&] {
            for (long line = 0; line <= lines; ++line) {
                if (Send(box, Sci::SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(line)) !=
                    Send(wrapped_anew, Sci::SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(line)))
                    return line;
            }
            return -1L;
        };
        QTRY_COMPARE_WITH_TIMEOUT(first_difference(), -1L, 60000);
    }
};

QTEST_MAIN(Tst_Editor_Wrapping)
#include "tst_editor_wrapping.moc"
