/*
 * Finds the first occurrence of a wanted text in a range of UTF-8 bytes, either byte for byte or
 * by case-folded characters. Find_In_Utf8 clamps the range, drops empty searches and picks between
 * the two. The folded search decodes the wanted text once, picks candidate positions by cheap byte
 * tests, and lets its verify step decode and compare the text there. An occurrence must lie inside
 * the range, but its word limits are judged against the whole text. The table of case variants is
 * built on first use and then kept.
 */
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

// Needs at < end, and returns the bytes used, at least 1, so a caller's loop moves on. E2 82 AC
// gives 0x20AC and 3; if the range ends after E2 82, the result is the stray 0x1100E2 and 1, and
// 82 is read next on its own.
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
    // C0 and C1 are left out because as lead bytes they could only spell characters below 0x80,
    // which take one byte.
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
    // Set before the checks, so that each early return below hands back the stray form of the lead
    // byte.
    character = kStray_Byte + lead;
    if (length == 0 || end - at < length)
        return 1;
    for (int i = 1; i < length; ++i) {
        if ((at[i] & 0xC0) != 0x80)
            return 1;
        value = (value << 6) | (at[i] & 0x3F);
    }
    // Refuses overlong forms, surrogates and values past the last code point. E0 80 80 has the
    // right shape but gives 0, below the 0x800 that three bytes start at.
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 1;
    character = value;
    return length;
}

// The byte that Decode would meet first for this character: 0x20AC shifted right by 12 is 2, which
// gives E2. A stray gives back its own byte.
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
    // Strays lie beyond Unicode, so they skip Qt's folding and equal only themselves.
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
        // Pairs sort by folding first, which the equal_range and binary_search calls in
        // Find_Folded rely on.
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

// Steps back over continuation bytes to a possible lead byte, looking at no more than four bytes
// before the position.
bool Word_Character_Before(const uchar *text, qsizetype at)
{
    if (at == 0)
        return false;
    qsizetype start = at - 1;
    while (start > 0 && at - start < 4 && (text[start] & 0xC0) == 0x80)
        --start;
    char32_t character = 0;
    // The decoded character must end exactly at the position. With 'a' and a loose A9 before it,
    // decoding from 'a' ends one byte short, so A9 counts as a stray and not as part of a word.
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

// Takes the size of the whole text, not the end of the search range, so a letter just outside the
// range still spoils a whole word.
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
        // Moves on by one byte, not past the refused hit, since the next one may overlap it.
        // Looking for "--" as a whole word in "x---", the hit at 1 follows a letter, and the one
        // at 2 counts.
        from = begin + 1;
    }
    return {};
}

// Needs a wanted text that is not empty, because it reads the first folded character. An
// occurrence may differ from it in byte length: k takes one byte and the Kelvin sign three, so the
// end comes from verify.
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
    // Case_Variants holds nothing below 0x80, so the upper-case ASCII partner is added here.
    if (first >= 'a' && first <= 'z')
        starts[first - ('a' - 'A')] = true;
    const auto &variants = Case_Variants();
    // The comparison looks at the folding alone, so the 0 in the key plays no part and the range
    // holds all variants of the first character.
    const auto range = std::equal_range(variants.begin(), variants.end(), std::pair<char32_t, char32_t>(first, 0),
                                        [](const auto &a, const auto &b) { return a.first < b.first; });
    for (auto it = range.first; it != range.second; ++it)
        starts[Lead_Byte(it->second)] = true;

    // Compares one folded character at a time and returns begin -1 on a mismatch. Decoding stops
    // at the end of the range, so a character cut by it is read as stray bytes.
    const auto verify = [&](qsizetype begin) -> Text_Match {
        qsizetype at = begin;
        for (const char32_t want : folded) {
            if (at >= to)
                return {};
            char32_t character = text[at];
            if (character < 0x80) {
                character = kAscii_Fold[character];
                ++at;
            } else {
                at += Decode(text + at, text + to, character);
                character = Fold(character);
            }
            if (character != want)
                return {};
        }
        const Text_Match match{begin, at};
        if (whole_word && !Is_Whole_Word(text, size, match))
            return {};
        return match;
    };

    // Every character takes at least one byte.
    const qsizetype last_begin = to - qsizetype(folded.size());

    // When the wanted text begins with two or more ASCII characters that no other character
    // folds to, their bytes stand at the same distances in every occurrence: test its first and
    // last such byte at sixteen positions at once, and look closer only where both fit.
    qsizetype plain = 0;
    // "book" gives 3: b, o and o qualify, but the Kelvin sign also folds to k and is longer, so
    // positions after it are not fixed.
    while (plain < qsizetype(folded.size()) && folded[size_t(plain)] < 0x80 &&
           !std::binary_search(variants.begin(), variants.end(), std::pair<char32_t, char32_t>(folded[size_t(plain)], 0),
                               [](const auto &a, const auto &b) { return a.first < b.first; }))
        ++plain;
    if (plain >= 2) {
        qsizetype begin = from;
        using Bytes = unsigned char __attribute__((vector_size(16)));
        const qsizetype last = plain - 1;
        const auto is_letter = [](char32_t c) { return c >= 'a' && c <= 'z'; };
        // A letter matches both its cases: setting bit 5 makes an upper-case ASCII letter lower.
        const uchar first_case_bit = is_letter(folded.front()) ? 0x20 : 0;
        // The bit is set for letters only: '[' is 0x5B, and with bit 5 set it would become 0x7B
        // and never match itself.
        const uchar last_case_bit = is_letter(folded[size_t(last)]) ? 0x20 : 0;
        Bytes first_wanted;
        Bytes last_wanted;
        Bytes first_bit;
        Bytes last_bit;
        for (int lane = 0; lane < 16; ++lane) {
            first_wanted[lane] = uchar(folded.front());
            last_wanted[lane] = uchar(folded[size_t(last)]);
            first_bit[lane] = first_case_bit;
            last_bit[lane] = last_case_bit;
        }
        // All sixteen starts stay at or before last_begin. The second load stays inside the range
        // too, because last is smaller than the number of wanted characters.
        for (; begin + 16 <= last_begin + 1; begin += 16) {
            Bytes firsts;
            Bytes lasts;
            // Copying makes the load valid at unaligned addresses.
            std::memcpy(&firsts, text + begin, 16);
            std::memcpy(&lasts, text + begin + last, 16);
            const auto both = ((firsts | first_bit) == first_wanted) & ((lasts | last_bit) == last_wanted);
            quint64 halves[2];
            std::memcpy(halves, &both, 16);
            if ((halves[0] | halves[1]) == 0)
                continue;
            // Lanes go upwards, so the first one verified is the earliest occurrence.
            for (int lane = 0; lane < 16; ++lane) {
                if (both[lane] == 0)
                    continue;
                const Text_Match match = verify(begin + lane);
                if (match.begin >= 0)
                    return match;
            }
        }
        // Handles the starts left over when fewer than sixteen remain. Here only the first byte is
        // tested before verify.
        for (; begin <= last_begin; ++begin) {
            if ((text[begin] | first_case_bit) != folded.front())
                continue;
            const Text_Match match = verify(begin);
            if (match.begin >= 0)
                return match;
        }
        return {};
    }

    std::array<uchar, 256> lead_bytes{};
    int lead_count = 0;
    for (int byte = 0; byte < 256; ++byte) {
        if (starts[size_t(byte)])
            lead_bytes[size_t(lead_count++)] = uchar(byte);
    }

    // A letter can begin an occurrence in two or three ways (a, A; k, K, the Kelvin sign):
    // one memchr stream per lead byte, taken in order, is many times faster than looking at
    // every byte.
    constexpr int kMost_Streams = 4;
    if (lead_count <= kMost_Streams) {
        // Holds the next position of each lead byte, or -1 once that byte has run out.
        std::array<qsizetype, kMost_Streams> next{};
        const auto find_next = [&](int stream, qsizetype from_here) {
            // Past last_begin the length would turn negative and wrap to a huge size_t, so memchr
            // is not called.
            const void *hit = from_here <= last_begin
                                  ? std::memchr(text + from_here, lead_bytes[size_t(stream)],
                                                size_t(last_begin - from_here + 1))
                                  : nullptr;
            next[size_t(stream)] = hit ? static_cast<const uchar *>(hit) - text : -1;
        };
        for (int stream = 0; stream < lead_count; ++stream)
            find_next(stream, from);
        for (;;) {
            int earliest = -1;
            for (int stream = 0; stream < lead_count; ++stream) {
                if (next[size_t(stream)] >= 0 && (earliest < 0 || next[size_t(stream)] < next[size_t(earliest)]))
                    earliest = stream;
            }
            if (earliest < 0)
                return {};
            const qsizetype begin = next[size_t(earliest)];
            const Text_Match match = verify(begin);
            if (match.begin >= 0)
                return match;
            // Only the stream just used moves on; the others already stand further ahead. For "k"
            // in "xKk", K waits at 1 and k at 2, so 1 is tried first.
            find_next(earliest, begin + 1);
        }
    }
    // With more than four lead bytes, a table lookup per byte takes the place of the streams.
    for (qsizetype begin = from; begin <= last_begin; ++begin) {
        if (!starts[text[begin]])
            continue;
        const Text_Match match = verify(begin);
        if (match.begin >= 0)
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
    // Also covers an empty text, since the clamped end is then at most 0.
    if (wanted.isEmpty() || from >= to)
        return {};
    const auto *bytes = reinterpret_cast<const uchar *>(text.data());
    const bool whole_word = options & Find_Whole_Word;
    if (options & Find_Match_Case)
        return Find_Exact(bytes, text.size(), wanted, from, to, whole_word);
    return Find_Folded(bytes, text.size(), wanted, from, to, whole_word);
}
