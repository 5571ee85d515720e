#include "shared/layout_cost.h"

#include "shared/ansi_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

bool Is_Plain_Ascii(unsigned char byte)
{
    return (byte >= 0x20 && byte < 0x7F) || byte == '\t';
}

// Whole words of eight bytes from the start of data, up to size, that are printable ASCII (no
// tab among them), as many bytes as they hold: a byte below 0x20, 0x7F or one beyond ASCII sets
// the top bit of its place in one of the three terms. The bytes after them are for the caller.
qsizetype Printable_Ascii_Run(const char *data, qsizetype size)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kTops = 0x8080808080808080ULL;
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + i, sizeof(word));
        if ((((word - kOnes * 0x20) & ~word) | (word + kOnes) | word) & kTops)
            break;
    }
    return i;
}

Line_Kind Kind_Of_Byte(unsigned char byte)
{
    return Is_Plain_Ascii(byte) ? Line_Kind::Plain_Ascii : Line_Kind::Other;
}

// What kind of line a character beyond ASCII makes: the code page's letters and signs, which
// the editor's fixed-pitch font draws with its one advance, and the C1 controls and the line and
// paragraph separators, drawn as named boxes, are measured by arithmetic; the soft hyphen (drawn
// without width) and any character the code page lacks are shaped.
Line_Kind Kind_Of(char32_t code_point)
{
    if ((code_point >= 0x80 && code_point < 0xA0) || code_point == 0x2028 || code_point == 0x2029)
        return Line_Kind::Other;
    return code_point != 0xAD && Ansi_Holds(code_point) ? Line_Kind::Other : Line_Kind::Shaped;
}

// The code point of the UTF-8 sequence at data, of its first byte and following bytes (which may
// be cut short).
char32_t Code_Point(const char *data, int following, qsizetype available)
{
    char32_t code_point = static_cast<unsigned char>(data[0]) & (0x3F >> following);
    for (int i = 1; i <= following && i < available; ++i)
        code_point = (code_point << 6) | (static_cast<unsigned char>(data[i]) & 0x3F);
    return code_point;
}

bool Is_Continuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// How many bytes follow the first of a UTF-8 sequence; 0 for a byte that starts none.
int Continuation_Bytes(unsigned char byte)
{
    if (byte < 0xC0 || byte >= 0xF8)
        return 0;
    return byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
}

// What a line's characters count for in a run.
qint64 Weighted(qint64 characters, bool shaped)
{
    return shaped ? characters * Batch_Limit::kShapedWeight : characters;
}

} // namespace

void Line_Rest::Take(QByteArrayView text, bool utf8)
{
    if (ended)
        return;
    // What is left of a refused line may be a gigabyte: its end is looked for first.
    const char *const data = text.data();
    qsizetype end = text.size();
    for (const char line_break : {'\r', '\n'}) {
        if (const void *found = std::memchr(data, line_break, std::size_t(end)))
            end = static_cast<const char *>(found) - data;
    }
    ended = end < text.size();
    if (!utf8) {
        // One character a byte; the soft hyphen is the code page's one character that is shaped.
        characters += end;
        for (qsizetype at = 0; at < end && kind != Line_Kind::Shaped; ++at) {
            const auto byte = static_cast<unsigned char>(data[at]);
            kind = std::max(kind, byte == 0xAD ? Line_Kind::Shaped : Kind_Of_Byte(byte));
        }
        return;
    }
    for (qsizetype at = 0; at < end; ++at) {
        const auto byte = static_cast<unsigned char>(data[at]);
        if (Is_Continuation(byte))
            continue;
        ++characters;
        if (kind == Line_Kind::Shaped)
            continue;
        const int following = Continuation_Bytes(byte);
        kind = std::max(kind, following > 0 ? Kind_Of(Code_Point(data + at, following, end - at)) : Kind_Of_Byte(byte));
    }
}

Line_Cost_Check::Line_Cost_Check()
{
    recent_.reserve(64);
}

bool Line_Cost_Check::Fits() const
{
    if (characters_ > Line_Limit::Of(kind_))
        return false;
    // The run that ends with this line leaves out the oldest line counted.
    qint64 batch = batch_;
    if (recent_.size() == std::size_t(Batch_Limit::kLines)) {
        const Counted_Line &oldest = recent_[std::size_t(lines_ % Batch_Limit::kLines)];
        batch -= Weighted(oldest.characters, oldest.shaped);
    }
    return batch + Weighted(characters_, kind_ == Line_Kind::Shaped) <= Batch_Limit::kCharacters;
}

void Line_Cost_Check::Check(bool line_ended)
{
    if (over_ || Fits())
        return;
    over_ = true;
    excess_.run_of_lines = characters_ <= Line_Limit::Of(kind_);
    excess_.last_line = lines_;
    excess_.first_line = lines_;
    if (excess_.run_of_lines) {
        // The run is the batch that ends with this line; its first lines may hold nothing.
        qsizetype first = qMax<qsizetype>(0, lines_ - Batch_Limit::kLines + 1);
        while (first < lines_ && recent_[std::size_t(first % Batch_Limit::kLines)].characters == 0)
            ++first;
        excess_.first_line = first;
        for (qsizetype line = first; line < lines_; ++line) {
            const Counted_Line &counted = recent_[std::size_t(line % Batch_Limit::kLines)];
            excess_.before += counted.characters;
            excess_.before_shaped += counted.shaped ? counted.characters : 0;
        }
    }
    // A character whose first bytes were read counts, its last ones being what follows.
    excess_.characters = characters_ + (pending_bytes_ > 0 ? 1 : 0);
    excess_.kind = kind_;
    excess_.line_ended = line_ended;
}

void Line_Cost_Check::End_Line()
{
    // A line that fits with all the lines counted so far fits with the run that ends with it,
    // which leaves the oldest of them out: most lines of a script need no more look than that.
    const bool shaped = kind_ == Line_Kind::Shaped;
    if (characters_ > Line_Limit::kShaped || batch_ + Weighted(characters_, shaped) > Batch_Limit::kCharacters)
        Check(true);
    const Counted_Line line {characters_, shaped};
    if (recent_.size() < std::size_t(Batch_Limit::kLines)) {
        recent_.push_back(line);
    } else {
        Counted_Line &oldest = recent_[std::size_t(lines_ % Batch_Limit::kLines)];
        batch_ -= Weighted(oldest.characters, oldest.shaped);
        oldest = line;
    }
    ++lines_;
    batch_ += Weighted(line.characters, line.shaped);
    characters_ = 0;
    kind_ = Line_Kind::Plain_Ascii;
}

bool Line_Cost_Check::Take(QByteArrayView utf8)
{
    qsizetype unchecked = 0;
    for (taken_ = 0; taken_ < utf8.size(); ++taken_) {
        // A line is looked at now and then on its way too, so a huge one is refused early; only
        // between characters, so that the rest of a refused line starts with a whole one.
        if (++unchecked >= 0x10000 && pending_bytes_ == 0) {
            unchecked = 0;
            Check(false);
        }
        if (over_)
            return false;
        const auto byte = static_cast<unsigned char>(utf8[taken_]);
        if (pending_bytes_ == 0 && Is_Plain_Ascii(byte)) {
            // A run of printable ASCII and tabs, most of any script, is counted in one go, up
            // to the next look at the line.
            const qsizetype limit = qMin(utf8.size(), taken_ + qMax<qsizetype>(1, 0x10000 - unchecked));
            qsizetype end = taken_ + 1;
            end += Printable_Ascii_Run(utf8.data() + end, limit - end);
            while (end < limit && Is_Plain_Ascii(static_cast<unsigned char>(utf8[end])))
                ++end;
            characters_ += end - taken_;
            unchecked += end - taken_ - 1;
            taken_ = end - 1;
            after_cr_ = false;
            continue;
        }
        if (pending_bytes_ > 0) {
            if (Is_Continuation(byte)) {
                pending_ = (pending_ << 6) | (byte & 0x3F);
                if (--pending_bytes_ == 0) {
                    ++characters_;
                    kind_ = std::max(kind_, Kind_Of(pending_));
                }
                continue;
            }
            // A sequence cut short: the editor shows its bytes as boxes.
            pending_bytes_ = 0;
            ++characters_;
            kind_ = std::max(kind_, Line_Kind::Other);
        }
        const bool after_cr = after_cr_;
        after_cr_ = byte == '\r';
        if (byte == '\r' || byte == '\n') {
            // CR LF is one line break.
            if (!(after_cr && byte == '\n'))
                End_Line();
        } else if (const int following = Continuation_Bytes(byte); following > 0) {
            if (note_)
                note_(utf8.sliced(taken_, qMin<qsizetype>(following + 1, utf8.size() - taken_)));
            pending_bytes_ = following;
            pending_ = Code_Point(utf8.data() + taken_, following, 1);
        } else {
            ++characters_;
            kind_ = std::max(kind_, Kind_Of_Byte(byte));
        }
    }
    // The line still open counts too, alone and with the lines before it.
    Check(false);
    return !over_;
}
