// Finding the first character of a text that the scripts' code page cannot hold: the character,
// where it starts and how long it is, and that the search stops exactly where the conversion to
// the code page fails, whatever the bytes.

#include "shared/ansi_text.h"

#include <QRandomGenerator>
#include <QTest>

class Tst_Ansi_Text : public QObject {
    Q_OBJECT

private slots:
    void first_unheld_character_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qsizetype>("from");
        QTest::addColumn<qsizetype>("position");
        QTest::addColumn<qsizetype>("length");
        QTest::addColumn<uint>("code_point");
        const uint none = 0;
        const uint not_utf8 = uint(kNot_Utf8);
        QTest::newRow("ASCII") << QByteArray("Sub Joingame\r\n") << qsizetype(0) << qsizetype(-1) << qsizetype(0) << none;
        QTest::newRow("the code page's letters and signs, the five undefined bytes' controls")
            << QByteArray("Gr\xc3\xbc\xc3\x9f \xe2\x82\xac \xe2\x80\x9c \xc2\xa0 \xc2\x81\xc2\x8d\xc2\x8f\xc2\x90\xc2\x9d")
            << qsizetype(0) << qsizetype(-1) << qsizetype(0) << none;
        QTest::newRow("zero-width space after a long ASCII run")
            << QByteArray(40, 'x') + "\xe2\x80\x8b!" << qsizetype(0) << qsizetype(40) << qsizetype(3) << 0x200Bu;
        QTest::newRow("a control character the code page lacks") << QByteArray("a\xc2\x80") << qsizetype(0)
                                                                   << qsizetype(1) << qsizetype(2) << 0x80u;
        QTest::newRow("emoji") << QByteArray("ab\xf0\x9f\x98\x80") << qsizetype(0) << qsizetype(2) << qsizetype(4) << 0x1F600u;
        QTest::newRow("the second, searched from past the first")
            << QByteArray("\xe2\x80\x8bx\xe3\x80\x80") << qsizetype(3) << qsizetype(4) << qsizetype(3) << 0x3000u;
        QTest::newRow("a lone continuation byte") << QByteArray("ab\x80") << qsizetype(0) << qsizetype(2) << qsizetype(1) << not_utf8;
        QTest::newRow("a character cut off at the end") << QByteArray("ab\xe2\x80") << qsizetype(0) << qsizetype(2)
                                                        << qsizetype(1) << not_utf8;
        QTest::newRow("an overlong two-byte form") << QByteArray("\xc0\x80") << qsizetype(0) << qsizetype(0) << qsizetype(1) << not_utf8;
        QTest::newRow("past the last code point") << QByteArray("\xf4\x90\x80\x80") << qsizetype(0) << qsizetype(0)
                                                  << qsizetype(1) << not_utf8;
    }

    void first_unheld_character()
    {
        QFETCH(QByteArray, text);
        QFETCH(qsizetype, from);
        QFETCH(qsizetype, position);
        QFETCH(qsizetype, length);
        QFETCH(uint, code_point);
        const Unheld_Character found = First_Unheld(text, from);
        QCOMPARE(found.position, position);
        QCOMPARE(found.length, length);
        QCOMPARE(uint(found.code_point), code_point);
    }

    // Texts built at random of ASCII, the code page's characters, others and broken bytes.
    void stops_where_the_conversion_fails()
    {
        const QByteArray pieces[] = {"a", "\r\n", QByteArray(9, 'x'), "\xc3\xa4", "\xe2\x82\xac", "\xc2\x81", "\xe2\x80\x8b",
                                     "\xc2\x80", "\xf0\x9f\x98\x80", "\x80", "\xe2\x80", "\xc0\xaf", "\xed\xa0\x80", "\xff"};
        QRandomGenerator random(26);
        for (int round = 0; round < 20000; ++round) {
            QByteArray text;
            const int count = int(random.bounded(8));
            for (int i = 0; i < count; ++i)
                text += pieces[random.bounded(int(std::size(pieces)))];
            QByteArray converted;
            const bool converts = Append_Utf8_As_Ansi(text, converted);
            const Unheld_Character found = First_Unheld(text);
            QVERIFY2(converts == (found.position < 0), text.toHex(' ').constData());
            if (!converts) {
                converted.clear();
                QVERIFY2(Append_Utf8_As_Ansi(text.first(found.position), converted), text.toHex(' ').constData());
            }
        }
    }

    void names_of_characters_data()
    {
        QTest::addColumn<uint>("code_point");
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("four digits at least") << 0x80u << QByteArray("U+0080");
        QTest::newRow("capital hex digits") << 0x200Bu << QByteArray("U+200B");
        QTest::newRow("beyond the first plane") << 0x1F600u << QByteArray("U+1F600");
    }

    void names_of_characters()
    {
        QFETCH(uint, code_point);
        QFETCH(QByteArray, name);
        QCOMPARE(Code_Point_Name(char32_t(code_point)), name);
    }
};

QTEST_MAIN(Tst_Ansi_Text)
#include "tst_ansi_text.moc"
