#include "shared/ansi_text.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace {

// Code points of the bytes 0x80 to 0x9F; 0xA0 to 0xFF are the same numbers as code points.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char32_t Code_Point_Of(unsigned char byte)
{
    return byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : byte;
}

struct Utf8_Table {
    std::array<std::array<char, 3>, 128> bytes{};
    std::array<unsigned char, 128> length{};
    Utf8_Table()
    {
        for (int i = 0; i < 128; ++i) {
            const char32_t cp = Code_Point_Of(static_cast<unsigned char>(0x80 + i));
            if (cp < 0x800) {
                bytes[i] = {char(0xC0 | (cp >> 6)), char(0x80 | (cp & 0x3F)), 0};
                length[i] = 2;
            } else {
                bytes[i] = {char(0xE0 | (cp >> 12)), char(0x80 | ((cp >> 6) & 0x3F)),
                            char(0x80 | (cp & 0x3F))};
                length[i] = 3;
            }
        }
    }
};

const Utf8_Table &Table()
{
    static const Utf8_Table table;
    return table;
}

int Ansi_Byte_Of(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return int(cp);
    for (int i = 0; i < 32; ++i) {
        if (kHighControls[i] == cp)
            return 0x80 + i;
    }
    return -1;
}

// Length of the leading run of ASCII bytes, eight at a time.
qsizetype Ascii_Run(const char *data, qsizetype size)
{
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t chunk;
        std::memcpy(&chunk, data + i, 8);
        if (chunk & 0x8080808080808080ULL)
            break;
    }
    while (i < size && static_cast<unsigned char>(data[i]) < 0x80)
        ++i;
    return i;
}

// Copies eight bytes at once when they are all ASCII, as most of a script is.
inline bool Copy_Ascii_Word(const unsigned char *in, qsizetype &i, qsizetype size, char *&out)
{
    if (i + 8 > size)
        return false;
    std::uint64_t chunk;
    std::memcpy(&chunk, in + i, 8);
    if (chunk & 0x8080808080808080ULL)
        return false;
    std::memcpy(out, &chunk, 8);
    out += 8;
    i += 8;
    return true;
}

// One character of UTF-8 that does not start with an ASCII byte: its code point and length, or
// a length of 0 where the bytes are no UTF-8. The conversion and the search for what it cannot
// hold both decode through here, so they fail at the same place.
struct Utf8_Character {
    char32_t code_point = 0;
    int length = 0;
};

Utf8_Character Decode_Utf8(const unsigned char *in, qsizetype i, qsizetype size)
{
    const unsigned char lead = in[i];
    int extra = 0;
    char32_t cp = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        cp = lead & 0x1F;
        extra = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        cp = lead & 0x0F;
        extra = 2;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        cp = lead & 0x07;
        extra = 3;
    } else {
        return {};
    }
    if (i + extra >= size)
        return {};
    for (int k = 1; k <= extra; ++k) {
        const unsigned char next = in[i + k];
        if ((next & 0xC0) != 0x80)
            return {};
        cp = (cp << 6) | (next & 0x3F);
    }
    if (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF))
        return {};
    return {cp, 1 + extra};
}

} // namespace

bool Ansi_Holds(char32_t code_point)
{
    return Ansi_Byte_Of(code_point) >= 0;
}

Unheld_Character First_Unheld(QByteArrayView utf8, qsizetype from)
{
    const auto *in = reinterpret_cast<const unsigned char *>(utf8.data());
    const qsizetype size = utf8.size();
    for (qsizetype i = from; i < size;) {
        i += Ascii_Run(utf8.data() + i, size - i);
        if (i >= size)
            break;
        const Utf8_Character character = Decode_Utf8(in, i, size);
        if (character.length == 0)
            return {i, 1, kNot_Utf8};
        // Four bytes are never in the code page.
        if (character.length == 4 || !Ansi_Holds(character.code_point))
            return {i, character.length, character.code_point};
        i += character.length;
    }
    return {};
}

QByteArray Code_Point_Name(char32_t code_point)
{
    return "U+" + QByteArray::number(uint(code_point), 16).toUpper().rightJustified(4, '0');
}

bool Is_Ascii(QByteArrayView bytes)
{
    return Ascii_Run(bytes.data(), bytes.size()) == bytes.size();
}

QByteArray Ansi_To_Utf8(QByteArrayView ansi)
{
    if (Is_Ascii(ansi))
        return ansi.toByteArray();
    QByteArray out;
    Append_Ansi_As_Utf8(ansi, out);
    return out;
}

void Append_Ansi_As_Utf8(QByteArrayView ansi, QByteArray &out)
{
    const auto *in = reinterpret_cast<const unsigned char *>(ansi.data());
    const qsizetype size = ansi.size();
    // Measured first and filled through a pointer: two plain passes instead of growing the
    // result character by character.
    const Utf8_Table &table = Table();
    qsizetype extra = 0;
    for (qsizetype i = 0; i < size;) {
        // Most of a script is ASCII, which needs no more room: passed over a word at a time.
        i += Ascii_Run(ansi.data() + i, size - i);
        if (i < size) {
            extra += table.length[in[i] - 0x80] - 1;
            ++i;
        }
    }
    const qsizetype start = out.size();
    out.resize(start + size + extra);
    char *o = out.data() + start;
    for (qsizetype i = 0; i < size;) {
        if (Copy_Ascii_Word(in, i, size, o))
            continue;
        const unsigned char byte = in[i++];
        if (byte < 0x80) {
            *o++ = char(byte);
            continue;
        }
        const auto &utf8 = table.bytes[byte - 0x80];
        const int length = table.length[byte - 0x80];
        o[0] = utf8[0];
        o[1] = utf8[1];
        if (length == 3)
            o[2] = utf8[2];
        o += length;
    }
}

bool Append_Utf8_As_Ansi(QByteArrayView utf8, QByteArray &out)
{
    const auto *in = reinterpret_cast<const unsigned char *>(utf8.data());
    const qsizetype size = utf8.size();
    // The code page never needs more bytes than UTF-8 does, so the room is made once and filled
    // through a pointer.
    const qsizetype start = out.size();
    out.resize(start + size);
    char *const first = out.data();
    char *o = first + start;
    for (qsizetype i = 0; i < size;) {
        if (Copy_Ascii_Word(in, i, size, o))
            continue;
        const unsigned char lead = in[i];
        if (lead < 0x80) {
            *o++ = char(lead);
            ++i;
            continue;
        }
        const Utf8_Character character = Decode_Utf8(in, i, size);
        const int byte = character.length == 0 ? -1 : Ansi_Byte_Of(character.code_point);
        if (byte < 0)
            return false;
        *o++ = char(byte);
        i += character.length;
    }
    out.resize(o - first);
    return true;
}
