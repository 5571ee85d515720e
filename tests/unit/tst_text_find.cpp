// Finding a text in UTF-8 bytes: case folding beyond ASCII, word boundaries, the bounds of the
// range, and agreement with a plain character-by-character model on random texts.
#include "shared/text_find.h"

#include <QChar>
#include <QRandomGenerator>
#include <QString>
#include <QTest>

#include <string>
#include <vector>

namespace {

QByteArray Utf8_Of(const std::u32string &text)
{
    return QString::fromUcs4(text.data(), qsizetype(text.size())).toUtf8();
}

// The plain model: the text as characters, each compared by its simple case folding.
struct Model_Match {
    qsizetype begin = -1;
    qsizetype length = 0;
};

bool Model_Word_Character(char32_t c)
{
    return c == U'_' || QChar::isLetter(c) || QChar::isDigit(c);
}

Model_Match Model_Find(const std::u32string &text, const std::u32string &wanted, qsizetype from,
                       qsizetype to, int options)
{
    const bool match_case = options & Find_Match_Case;
    const auto fold = [match_case](char32_t c) { return match_case ? c : QChar::toCaseFolded(c); };
    if (wanted.empty())
        return {};
    for (qsizetype begin = from; begin + qsizetype(wanted.size()) <= to; ++begin) {
        bool same = true;
        for (size_t i = 0; i < wanted.size() && same; ++i)
            same = fold(text[size_t(begin) + i]) == fold(wanted[i]);
        if (!same)
            continue;
        const qsizetype end = begin + qsizetype(wanted.size());
        if (options & Find_Whole_Word) {
            if (begin > 0 && Model_Word_Character(text[size_t(begin) - 1]))
                continue;
            if (end < qsizetype(text.size()) && Model_Word_Character(text[size_t(end)]))
                continue;
        }
        return {begin, qsizetype(wanted.size())};
    }
    return {};
}

qsizetype Byte_Position(const std::u32string &text, qsizetype characters)
{
    return Utf8_Of(text.substr(0, size_t(characters))).size();
}

} // namespace

class Tst_Text_Find : public QObject {
    Q_OBJECT

private slots:
    void finds_the_first_occurrence_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<int>("options");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("expected"); // character offset, -1 none

        QTest::newRow("case ignored, ASCII") << "x One" << "oNE" << 0 << 0 << 2;
        QTest::newRow("match case, ASCII") << "One one" << "one" << int(Find_Match_Case) << 0 << 4;
        QTest::newRow("umlauts ignore case") << "Grüße ÄRGER" << "ärger" << 0 << 0 << 6;
        QTest::newRow("umlauts with match case") << "ÄRGER ärger" << "ärger" << int(Find_Match_Case) << 0 << 6;
        QTest::newRow("Windows-1252 letters above Latin-1") << "xŠŒŽŸ" << "šœžÿ" << 0 << 0 << 1;
        QTest::newRow("sharp s folds from capital sharp s") << "STRAẞE" << "straße" << 0 << 0 << 0;
        QTest::newRow("Kelvin sign folds to k") << "\u212Aelvin" << "kelvin" << 0 << 0 << 0;
        QTest::newRow("match case tells the Kelvin sign from k") << "k\u212A" << "\u212A" << int(Find_Match_Case) << 0 << 1;
        QTest::newRow("whole word: letters around") << "someone one" << "one" << int(Find_Whole_Word) << 0 << 8;
        QTest::newRow("whole word: umlaut is a letter") << "äund und" << "und" << int(Find_Whole_Word) << 0 << 5;
        QTest::newRow("whole word: digits and underscore") << "1one one_ one" << "one" << int(Find_Whole_Word) << 0 << 10;
        QTest::newRow("whole word: punctuation and line breaks") << "x(one)\r\none" << "one" << int(Find_Whole_Word) << 0 << 2;
        QTest::newRow("whole word: the character before the range counts") << "someone" << "one" << int(Find_Whole_Word) << 4 << -1;
        QTest::newRow("whole word and match case") << "one One someOne" << "One" << int(Find_Whole_Word | Find_Match_Case) << 0 << 4;
        QTest::newRow("begins before the start: skipped") << "aaaa" << "aa" << 0 << 1 << 1;
        QTest::newRow("overlap after the start") << "aaaa" << "aa" << 0 << 2 << 2;
        QTest::newRow("needs more than what is left") << "aaaa" << "aa" << 0 << 3 << -1;
        QTest::newRow("across CR LF") << "a\r\nb" << "\r\nB" << 0 << 0 << 1;
        QTest::newRow("leading blank is kept") << "one one" << " one" << 0 << 0 << 3;
        QTest::newRow("empty wanted text") << "abc" << "" << 0 << 0 << -1;
        QTest::newRow("start past the end") << "abc" << "c" << 0 << 10 << -1;
        QTest::newRow("no occurrence") << "abc" << "abd" << 0 << 0 << -1;
        QTest::newRow("euro sign") << "5 € 6 €" << "€" << 0 << 3 << 6;
    }

    void finds_the_first_occurrence()
    {
        QFETCH(QString, text);
        QFETCH(QString, wanted);
        QFETCH(int, options);
        QFETCH(int, from);
        QFETCH(int, expected);
        const std::u32string chars = text.toStdU32String();
        const QByteArray bytes = text.toUtf8();
        const qsizetype from_byte = from > qsizetype(chars.size()) ? bytes.size() + 1 : Byte_Position(chars, from);
        const Text_Match match = Find_In_Utf8(bytes, wanted.toUtf8(), from_byte, bytes.size(), options);
        if (expected < 0) {
            QCOMPARE(match.begin, qsizetype(-1));
            return;
        }
        QCOMPARE(match.begin, Byte_Position(chars, expected));
        const QByteArray found = bytes.mid(match.begin, match.end - match.begin);
        QCOMPARE(QString::fromUtf8(found).toCaseFolded(), wanted.toCaseFolded());
    }

    void occurrence_must_end_within_the_range()
    {
        const QByteArray text("one two");
        QCOMPARE(Find_In_Utf8(text, "two", 0, 6, 0).begin, qsizetype(-1));
        QCOMPARE(Find_In_Utf8(text, "two", 0, 7, 0).begin, qsizetype(4));
        QCOMPARE(Find_In_Utf8(text, "two", 0, 7, Find_Match_Case).begin, qsizetype(4));
        QCOMPARE(Find_In_Utf8(text, "two", 0, 6, Find_Match_Case).begin, qsizetype(-1));
        // The character after the range still decides whether a word ends.
        QCOMPARE(Find_In_Utf8("onex", "one", 0, 3, Find_Whole_Word).begin, qsizetype(-1));
    }

    void stray_bytes_and_nul_are_characters_of_their_own()
    {
        const QByteArray text("a\0b\xFF\xC3z\xE4x", 8);
        QCOMPARE(Find_In_Utf8(text, QByteArray("\0b", 2), 0, text.size(), 0).begin, qsizetype(1));
        QCOMPARE(Find_In_Utf8(text, "z", 0, text.size(), Find_Whole_Word).begin, qsizetype(5));
        QCOMPARE(Find_In_Utf8(text, "\xE4", 0, text.size(), 0).begin, qsizetype(6));
        QCOMPARE(Find_In_Utf8(text, "X", 0, text.size(), 0).begin, qsizetype(7));
        // A stray byte is not the start of a letter: "ä" is not found in a lone lead byte.
        QCOMPARE(Find_In_Utf8(text, "ä", 0, text.size(), 0).begin, qsizetype(-1));
    }

    // Random texts over an alphabet chosen to make the cases meet: folding pairs inside and
    // outside ASCII, word and non-word characters, line breaks.
    void agrees_with_a_plain_model()
    {
        const char32_t alphabet[] = {U'a', U'A', U'b', U'_', U'1', U' ', U'\r', U'\n', U'\u00E4', U'\u00C4',
                                     U'\u00DF', U'\u1E9E', U'\u212A', U'k', U'K', U'\u20AC', U'\u0160', U'\u0161'};
        QRandomGenerator random(1217);
        const auto pick = [&] { return alphabet[random.bounded(int(std::size(alphabet)))]; };
        for (int round = 0; round < 6000; ++round) {
            std::u32string text;
            const int length = random.bounded(0, 90);
            for (int i = 0; i < length; ++i)
                text += pick();
            std::u32string wanted;
            const int wanted_length = random.bounded(1, 6);
            if (length > 0 && random.bounded(2) == 0) {
                const int at = random.bounded(length);
                wanted = text.substr(size_t(at), size_t(wanted_length));
            } else {
                for (int i = 0; i < wanted_length; ++i)
                    wanted += pick();
            }
            const int options = random.bounded(4) * 2;
            const qsizetype from = random.bounded(0, length + 1);
            const qsizetype to = random.bounded(int(from), length + 1);
            const Model_Match model = Model_Find(text, wanted, from, to, options);
            const Text_Match found = Find_In_Utf8(Utf8_Of(text), Utf8_Of(wanted), Byte_Position(text, from),
                                                  Byte_Position(text, to), options);
            const QByteArray context = "text " + Utf8_Of(text).toHex() + " wanted " + Utf8_Of(wanted).toHex() +
                                       " options " + QByteArray::number(options) + " range " +
                                       QByteArray::number(from) + ".." + QByteArray::number(to);
            if (model.begin < 0) {
                QVERIFY2(found.begin == -1, context.constData());
                continue;
            }
            QVERIFY2(found.begin == Byte_Position(text, model.begin), context.constData());
            QVERIFY2(found.end == Byte_Position(text, model.begin + model.length), context.constData());
        }
    }
};

QTEST_MAIN(Tst_Text_Find)
#include "tst_text_find.moc"
