#pragma once

// Script and work files are 8-bit text in the Windows-1252 code page; the editor holds UTF-8.
// Every byte value survives a round trip: the five byte values that Windows-1252 leaves
// undefined map to the C1 control characters of the same number.

#include <QByteArray>
#include <QByteArrayView>

// Whether every byte is ASCII, which reads the same in the code page and in UTF-8.
bool Is_Ascii(QByteArrayView bytes);

// Whether the code page holds the character.
bool Ansi_Holds(char32_t code_point);

// A character of a UTF-8 text that the code page cannot hold: where it starts, how many bytes it
// takes and which it is (kNot_Utf8 for a byte that begins no UTF-8 sequence, taken alone).
// position is -1 when the text holds none.
constexpr char32_t kNot_Utf8 = 0xFFFFFFFF;
struct Unheld_Character {
    qsizetype position = -1;
    qsizetype length = 0;
    char32_t code_point = 0;
};
// The first such character at or after the byte position from: where Append_Utf8_As_Ansi would
// fail. Runs of ASCII are passed over eight bytes at a time.
Unheld_Character First_Unheld(QByteArrayView utf8, qsizetype from = 0);

// How the program names a character to the user: "U+200B", "U+1F600".
QByteArray Code_Point_Name(char32_t code_point);

QByteArray Ansi_To_Utf8(QByteArrayView ansi);
// The same, appending to an existing buffer, so that a file can be converted piece by piece.
void Append_Ansi_As_Utf8(QByteArrayView ansi, QByteArray &out);

// Appends the text in the code page. False (the buffer then unspecified) when the text holds a
// character that the code page cannot hold, or is not UTF-8: such a text is never written as
// something else.
bool Append_Utf8_As_Ansi(QByteArrayView utf8, QByteArray &out);
