#include "shared/text_find.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// A byte that starts no valid UTF-8 character stands for itself, as one character that equals
// nothing but the same byte.
constexpr char32_t kStray_Byte = 0x110000;

int Decode(const uchar *at, const uchar *end, char32_t &character)
{
    const uchar lead = *at;
    if (lead < 0x80) {
        character = lead;
        return 1;
    }
    int length = 0;
    char32_t value = 0;
    char32_t smallest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
        smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        smallest = 0x10000;
    }
    character = kStray_Byte + lead;
    if (length == 0 || end - at < length)
        return 1;
    for (int i = 1; i < length; ++i) {
        if ((at[i] & 0xC0) != 0x80)
            return 1;
        value = (value << 6) | (at[i] & 0x3F);
    }
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 1;
    character = value;
    return length;
}

uchar Lead_Byte(char32_t character)
{
    if (character < 0x80)
        return uchar(character);
    if (character < 0x800)
        return uchar(0xC0 | (character >> 6));
    if (character < 0x10000)
        return uchar(0xE0 | (character >> 12));
    if (character <= 0x10FFFF)
        return uchar(0xF0 | (character >> 18));
    return uchar(character - kStray_Byte);
}

constexpr std::array<char32_t, 128> Make_Ascii_Fold()
{
    std::array<char32_t, 128> fold{};
    for (char32_t c = 0; c < 128; ++c)
        fold[c] = (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
    return fold;
}
constexpr std::array<char32_t, 128> kAscii_Fold = Make_Ascii_Fold();

char32_t Fold(char32_t character)
{
    if (character < 0x80)
        return kAscii_Fold[character];
    if (character >= kStray_Byte)
        return character;
    return QChar::toCaseFolded(character);
}

// Every character above ASCII whose folding is another character, ordered by that folding:
// the characters that an occurrence may begin with when case is ignored. Folding stops short
// of 0x20000, so the first two planes hold them all.
const std::vector<std::pair<char32_t, char32_t>> &Case_Variants()
{
    static const std::vector<std::pair<char32_t, char32_t>> variants = [] {
        std::vector<std::pair<char32_t, char32_t>> found;
        for (char32_t c = 0x80; c < 0x20000; ++c) {
            const char32_t folded = QChar::toCaseFolded(c);
            if (folded != c)
                found.emplace_back(folded, c);
        }
        std::sort(found.begin(), found.end());
        return found;
    }();
    return variants;
}

bool Is_Word_Character(char32_t character)
{
    if (character < 0x80)
        return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') ||
               (character >= '0' && character <= '9') || character == '_';
    if (character >= kStray_Byte)
        return false;
    return QChar::isLetter(character) || QChar::isDigit(character);
}

bool Word_Character_Before(const uchar *text, qsizetype at)
{
    if (at == 0)
        return false;
    qsizetype start = at - 1;
    while (start > 0 && at - start < 4 && (text[start] & 0xC0) == 0x80)
        --start;
    char32_t character = 0;
    if (start + Decode(text + start, text + at, character) != at)
        character = kStray_Byte + text[at - 1];
    return Is_Word_Character(character);
}

bool Word_Character_At(const uchar *text, qsizetype size, qsizetype at)
{
    if (at >= size)
        return false;
    char32_t character = 0;
    Decode(text + at, text + size, character);
    return Is_Word_Character(character);
}

bool Is_Whole_Word(const uchar *text, qsizetype size, Text_Match match)
{
    return !Word_Character_Before(text, match.begin) && !Word_Character_At(text, size, match.end);
}

Text_Match Find_Exact(const uchar *text, qsizetype size, QByteArrayView wanted, qsizetype from,
                      qsizetype to, bool whole_word)
{
    const auto length = wanted.size();
    while (to - from >= length) {
        const void *hit = memmem(text + from, size_t(to - from), wanted.data(), size_t(length));
        if (!hit)
            return {};
        const qsizetype begin = static_cast<const uchar *>(hit) - text;
        const Text_Match match{begin, begin + length};
        if (!whole_word || Is_Whole_Word(text, size, match))
            return match;
        from = begin + 1;
    }
    return {};
}

Text_Match Find_Folded(const uchar *text, qsizetype size, QByteArrayView wanted, qsizetype from,
                       qsizetype to, bool whole_word)
{
    std::vector<char32_t> folded;
    const auto *wanted_bytes = reinterpret_cast<const uchar *>(wanted.data());
    for (qsizetype at = 0; at < wanted.size();) {
        char32_t character = 0;
        at += Decode(wanted_bytes + at, wanted_bytes + wanted.size(), character);
        folded.push_back(Fold(character));
    }

    // Bytes that can begin an occurrence: the lead bytes of every character that folds to the
    // first wanted one. Elsewhere the scan does not stop.
    std::array<bool, 256> starts{};
    const char32_t first = folded.front();
    starts[Lead_Byte(first)] = true;
    if (first >= 'a' && first <= 'z')
        starts[first - ('a' - 'A')] = true;
    const auto &variants = Case_Variants();
    const auto range = std::equal_range(variants.begin(), variants.end(), std::pair<char32_t, char32_t>(first, 0),
                                        [](const auto &a, const auto &b) { return a.first < b.first; });
    for (auto it = range.first; it != range.second; ++it)
        starts[Lead_Byte(it->second)] = true;

    // Every character takes at least one byte.
    const qsizetype last_begin = to - qsizetype(folded.size());
    for (qsizetype begin = from; begin <= last_begin; ++begin) {
        if (!starts[text[begin]])
            continue;
        qsizetype at = begin;
        bool same = true;
        for (const char32_t want : folded) {
            if (at >= to) {
                same = false;
                break;
            }
            char32_t character = text[at];
            if (character < 0x80) {
                character = kAscii_Fold[character];
                ++at;
            } else {
                at += Decode(text + at, text + to, character);
                character = Fold(character);
            }
            if (character != want) {
                same = false;
                break;
            }
        }
        if (!same)
            continue;
        const Text_Match match{begin, at};
        if (!whole_word || Is_Whole_Word(text, size, match))
            return match;
    }
    return {};
}

} // namespace

Text_Match Find_In_Utf8(QByteArrayView text, QByteArrayView wanted, qsizetype from, qsizetype to,
                        int options)
{
    from = std::max<qsizetype>(from, 0);
    to = std::min(to, text.size());
    if (wanted.isEmpty() || from >= to)
        return {};
    const auto *bytes = reinterpret_cast<const uchar *>(text.data());
    const bool whole_word = options & Find_Whole_Word;
    if (options & Find_Match_Case)
        return Find_Exact(bytes, text.size(), wanted, from, to, whole_word);
    return Find_Folded(bytes, text.size(), wanted, from, to, whole_word);
}
