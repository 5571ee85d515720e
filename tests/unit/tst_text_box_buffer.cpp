// The buffer of a loaded script: the text goes in once with room at both of its ends, so that
// the first key at its start or at its end moves none of it, and the text stays right through
// any edits after that, the buffer's growth among them. Its lines and characters are counted as
// the text goes in, however it is cut.
#include "editor/text_box.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

namespace {

using Sci = QsciScintillaBase;

long Send(Text_Box &box, unsigned int message, unsigned long w = 0, long l = 0)
{
    return box.SendScintilla(message, w, l);
}

// Where the character at a position lies in memory now. A range that does not cross the gap is
// handed out where it lies, without moving anything.
const char *Address_Of(Text_Box &box, long position)
{
    return reinterpret_cast<const char *>(Send(box, Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(position), 1));
}

QByteArray Text_Of(Text_Box &box)
{
    const long length = Send(box, Sci::SCI_GETLENGTH);
    QByteArray text(length + 1, Qt::Uninitialized);
    box.SendScintilla(Sci::SCI_GETTEXTRANGE, 0UL, length, text.data());
    text.chop(1);
    return text;
}

void Insert(Text_Box &box, long at, const QByteArray &piece)
{
    Send(box, Sci::SCI_INSERTTEXT, static_cast<unsigned long>(at), reinterpret_cast<long>(piece.constData()));
}

QByteArray Script(int lines)
{
    QByteArray text;
    for (int line = 0; line < lines; ++line)
        text += "Call Say(Index, \"line " + QByteArray::number(line) + "\")\r\n";
    return text;
}

// Where each line starts, as the editor counts lines: a line ends at CR LF, a lone CR or a lone
// LF.
QList<long> Line_Starts_Of(const QByteArray &text)
{
    QList<long> starts {0};
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
            starts.push_back(long(i + 1));
    }
    return starts;
}

// The characters of UTF-8 text before a position: every byte but a continuation byte starts one.
qint32 Characters_Before(const QByteArray &text, long position)
{
    qint32 characters = 0;
    for (long i = 0; i < position; ++i)
        characters += (static_cast<unsigned char>(text.at(qsizetype(i))) & 0xC0) != 0x80;
    return characters;
}

} // namespace

class Tst_Text_Box_Buffer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
#ifndef VELK_PATCHED_QSCINTILLA
        QSKIP("the editor widget is the installed QScintilla, without our patch: nothing of ours to check");
#endif
    }

    void the_first_keys_move_no_text_data()
    {
        QTest::addColumn<QList<bool>>("at_end");
        // Loaded in pieces into a box of its own, which the box then takes the text from, as
        // Open loads a large script; or at once.
        QTest::addColumn<bool>("in_pieces");
        for (const bool pieces : {false, true}) {
            const char *const how = pieces ? ", loaded in pieces" : "";
            QTest::addRow("at the start%s", how) << QList<bool> {false} << pieces;
            QTest::addRow("at the end%s", how) << QList<bool> {true} << pieces;
            QTest::addRow("at the end, then the start%s", how) << QList<bool> {true, false} << pieces;
            QTest::addRow("at the start, then the end%s", how) << QList<bool> {false, true} << pieces;
            QTest::addRow("to and fro%s", how) << QList<bool> {true, false, true, false, true} << pieces;
        }
    }

    // The text stays where loading put it while keys go in at either end of it.
    void the_first_keys_move_no_text()
    {
        QFETCH(QList<bool>, at_end);
        QFETCH(bool, in_pieces);
        Text_Box box;
        const QByteArray script = Script(20000);
        if (in_pieces) {
            Text_Box loading;
            loading.Begin_Loading(script.size());
            for (qsizetype at = 0; at < script.size(); at += 65536)
                loading.Append_Loaded(QByteArrayView(script).sliced(at, std::min<qsizetype>(65536, script.size() - at)));
            box.Take_Loaded_Text(loading);
        } else {
            box.Replace_All(script);
        }
        // A character well inside the text, which no key at either end moves unless the whole
        // text moves.
        const long inside = long(script.size() / 2);
        const char *const loaded = Address_Of(box, inside);
        QCOMPARE(*loaded, script[qsizetype(inside)]);
        QByteArray model = script;
        for (const bool end : at_end) {
            const long at = end ? long(model.size()) : 0;
            const long shift = end ? 0 : 1;
            Insert(box, at, "x");
            model.insert(at, 'x');
            QCOMPARE(Address_Of(box, inside + shift), loaded);
            model.remove(end ? model.size() - 1 : 0, 1);
            Send(box, Sci::SCI_DELETERANGE, static_cast<unsigned long>(end ? model.size() : 0), 1);
        }
        QCOMPARE(Text_Of(box), model);
    }

    void lines_and_characters_data()
    {
        QTest::addColumn<QByteArray>("text");
        // The line breaks are looked for eight bytes at a time and characters counted so: each
        // kind of break and a letter beyond ASCII at every place of a word, and at its ends.
        QByteArray every_place;
        for (int at = 0; at < 17; ++at) {
            for (const QByteArray line_break : {"\r\n", "\r", "\n", "\n\r", "\r\r\n\n"})
                every_place += QByteArray(at, 'x') + line_break;
            every_place += QByteArray(at, 'y') + "\xc3\xa4" + QByteArray(16 - at, 'z') + "\r\n";
        }
        QTest::newRow("breaks and letters at every place of a word") << every_place;
        QTest::newRow("no break") << QByteArray("Call Say(Index, \"one line\") with no break at all");
        QTest::newRow("only breaks") << QByteArray("\r\n\r\n\n\r\r\n\r");
        QTest::newRow("a break as the last byte of a word") << QByteArray("1234567\n1234567\r1234567\r\n");
        QTest::newRow("a text that ends in CR") << QByteArray("Sub Main()\r\nEnd Sub\r");
        // NEL (U+0085) is no line break here.
        QTest::newRow("NUL bytes and control characters")
            << QByteArray("a\0b\x01\x1f\x7f\r\n\x0b\x0c\xc2\x85x\r\n", 15);
        QTest::newRow("letters of three bytes and of four")
            << QByteArray("\xe2\x82\xac" "12345678\xf0\x9f\x98\x80\r\n\xe2\x80\x9cx\xe2\x80\x9d\n");
        QTest::newRow("a script") << Script(3000);
    }

    // Where every line starts and how many characters come before it, for a text loaded at
    // once and for the same text put in piece by piece at its end.
    void lines_and_characters()
    {
        QFETCH(QByteArray, text);
        const QList<long> starts = Line_Starts_Of(text);
        for (const int piece : {0, 1, 3, 8, 13}) {
            Text_Box box;
            if (piece == 0) {
                box.Replace_All(text);
            } else {
                // Never between the CR and the LF of a break: the library then counts the
                // characters of the line before it one short, as it did before our patches.
                for (qsizetype at = 0, next = 0; at < text.size(); at = next) {
                    next = std::min(text.size(), at + piece);
                    if (next < text.size() && text[next - 1] == '\r' && text[next] == '\n')
                        ++next;
                    const QByteArray part = text.mid(at, next - at);
                    box.SendScintilla(Sci::SCI_APPENDTEXT, static_cast<unsigned long>(part.size()), part.constData());
                }
            }
            QCOMPARE(Text_Of(box), text);
            QCOMPARE(Send(box, Sci::SCI_GETLINECOUNT), long(starts.size()));
            for (qsizetype line = 0; line < starts.size(); ++line) {
                QCOMPARE(Send(box, Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)), starts[line]);
                QVERIFY2(box.Offset_Of(starts[line]) == Characters_Before(text, starts[line]),
                         qPrintable(QStringLiteral("pieces of %1: line %2 at offset %3, not %4").arg(piece).arg(line)
                                        .arg(box.Offset_Of(starts[line])).arg(Characters_Before(text, starts[line]))));
            }
            QCOMPARE(box.Length_In_Characters(), Characters_Before(text, long(text.size())));
        }
    }

    // Random edits at both ends and anywhere between, a few of them larger than all the room
    // the text was given, so that the buffer grows with the gap at either end.
    void the_text_stays_right_through_edits()
    {
        Text_Box box;
        QByteArray model = Script(500);
        box.Replace_All(model);
        QRandomGenerator random(20270105);
        const QByteArray large = Script(40000);
        for (int step = 0; step < 300; ++step) {
            const int where = int(random.bounded(4));
            const long at = where == 0 ? 0 : where == 1 ? long(model.size()) : long(random.bounded(model.size() + 1));
            if (random.bounded(3) != 0 || model.size() < 20) {
                const QByteArray piece = step % 50 == 7 ? large : QByteArray("Call ") + QByteArray::number(step) + "\r\n";
                Insert(box, at, piece);
                model.insert(at, piece);
            } else {
                const long length = std::min<long>(long(random.bounded(1, 40)), long(model.size()) - at);
                Send(box, Sci::SCI_DELETERANGE, static_cast<unsigned long>(at), length);
                model.remove(at, length);
            }
            QCOMPARE(Send(box, Sci::SCI_GETLENGTH), long(model.size()));
            if (step % 10 == 0)
                QCOMPARE(Text_Of(box), model);
        }
        QCOMPARE(Text_Of(box), model);
        // The whole text in one piece, as a save reads it.
        const auto *whole = reinterpret_cast<const char *>(Send(box, Sci::SCI_GETCHARACTERPOINTER));
        QCOMPARE(QByteArray(whole, model.size()), model);
    }
};

QTEST_MAIN(Tst_Text_Box_Buffer)
#include "tst_text_box_buffer.moc"
