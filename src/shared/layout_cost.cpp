#include "shared/layout_cost.h"

#include "shared/ansi_text.h"

namespace {

// Whether the editor's font draws a character beyond ASCII with the common advance, so that its
// line can still be measured by arithmetic: the code page's printable characters but the soft
// hyphen.
bool Is_Plain(char32_t code_point)
{
    return code_point >= 0xA0 && code_point != 0xAD && Ansi_Holds(code_point);
}

qint64 Weight_Of(char32_t code_point)
{
    // The editor draws the C1 controls and the line and paragraph separators as named boxes too.
    if ((code_point >= 0x80 && code_point < 0xA0) || code_point == 0x2028 || code_point == 0x2029)
        return Layout_Weight::kControl;
    return Layout_Weight::kOtherLetter;
}

bool Is_Plain_Ascii(unsigned char byte)
{
    return (byte >= 0x20 && byte < 0x7F) || byte == '\t';
}

// What a line adds to the batch it is wrapped in.
qint64 Batch_Share(qint64 line_cost)
{
    return qMax<qint64>(0, line_cost - kShortLineCost);
}

} // namespace

Line_Cost_Check::Line_Cost_Check()
{
    recent_.reserve(64);
}

qint64 Line_Cost_Check::Current_Cost() const
{
    if (only_plain_)
        return plain_ * Layout_Weight::kPlainAscii;
    if (shaped_)
        return plain_ * Layout_Weight::kAscii + weighted_;
    // Control characters are boxes of their own; the plain characters between them are still
    // measured by arithmetic, but the more boxes, the dearer each of them, up to the cost of a
    // line shaped in full.
    return plain_ * Layout_Weight::kPlainAscii + weighted_ +
           qMin(plain_ * (Layout_Weight::kAscii - Layout_Weight::kPlainAscii), controls_ * Layout_Weight::kBesideControl);
}

bool Line_Cost_Check::Fits(qint64 line_cost) const
{
    // The batch that ends with this line leaves out the oldest line counted.
    qint64 batch = batch_;
    if (recent_.size() == std::size_t(kWrapBatchLines))
        batch -= recent_[std::size_t(lines_ % kWrapBatchLines)];
    return line_cost <= kLongestLineCost && batch + Batch_Share(line_cost) <= kWrapBatchCost;
}

void Line_Cost_Check::Check(qint64 line_cost, bool line_ended)
{
    if (over_ || Fits(line_cost))
        return;
    over_ = true;
    excess_.run_of_lines = line_cost <= kLongestLineCost;
    excess_.last_line = lines_;
    excess_.first_line = lines_;
    if (excess_.run_of_lines) {
        // The run is the batch that ends with this line; its first lines may cost it nothing.
        qsizetype first = qMax<qsizetype>(0, lines_ - kWrapBatchLines + 1);
        while (first < lines_ && recent_[std::size_t(first % kWrapBatchLines)] == 0)
            ++first;
        excess_.first_line = first;
    }
    // A character whose first bytes were read counts, its last ones being what follows.
    excess_.characters = characters_ + (pending_bytes_ > 0 ? 1 : 0);
    excess_.line_ended = line_ended;
    excess_.plain = only_plain_ && plain_ == characters_;
}

void Line_Cost_Check::End_Line()
{
    const qint64 cost = Current_Cost();
    Check(cost, true);
    const qint64 share = Batch_Share(cost);
    if (recent_.size() < std::size_t(kWrapBatchLines)) {
        recent_.push_back(share);
    } else {
        qint64 &oldest = recent_[std::size_t(lines_ % kWrapBatchLines)];
        batch_ -= oldest;
        oldest = share;
    }
    ++lines_;
    batch_ += share;
    plain_ = 0;
    weighted_ = 0;
    controls_ = 0;
    only_plain_ = true;
    shaped_ = false;
    characters_ = 0;
}

bool Line_Cost_Check::Take(QByteArrayView utf8)
{
    qsizetype unchecked = 0;
    for (taken_ = 0; taken_ < utf8.size(); ++taken_) {
        // A line is looked at now and then on its way too, so a huge one is refused early.
        if (++unchecked == 0x10000) {
            unchecked = 0;
            Check(Current_Cost(), false);
        }
        if (over_)
            return false;
        const auto byte = static_cast<unsigned char>(utf8[taken_]);
        if (pending_bytes_ == 0 && Is_Plain_Ascii(byte)) {
            // A run of printable ASCII and tabs, most of any script, is counted in one go, up
            // to the next look at the line.
            const qsizetype limit = qMin(utf8.size(), taken_ + (0x10000 - unchecked));
            qsizetype end = taken_ + 1;
            while (end < limit && Is_Plain_Ascii(static_cast<unsigned char>(utf8[end])))
                ++end;
            plain_ += end - taken_;
            characters_ += end - taken_;
            unchecked += end - taken_ - 1;
            taken_ = end - 1;
            after_cr_ = false;
            continue;
        }
        if (pending_bytes_ > 0) {
            if ((byte & 0xC0) == 0x80) {
                pending_ = (pending_ << 6) | (byte & 0x3F);
                if (--pending_bytes_ == 0) {
                    ++characters_;
                    if (Is_Plain(pending_)) {
                        plain_ += pending_length_;
                    } else {
                        only_plain_ = false;
                        const qint64 weight = Weight_Of(pending_);
                        weighted_ += weight;
                        if (weight == Layout_Weight::kControl)
                            ++controls_;
                        else
                            shaped_ = true;
                    }
                }
                continue;
            }
            // A sequence cut short: the editor shows its bytes as boxes.
            pending_bytes_ = 0;
            ++characters_;
            only_plain_ = false;
            weighted_ += Layout_Weight::kControl;
            ++controls_;
        }
        const bool after_cr = after_cr_;
        after_cr_ = byte == '\r';
        if (byte == '\r' || byte == '\n') {
            // CR LF is one line break.
            if (!(after_cr && byte == '\n'))
                End_Line();
        } else if ((byte >= 0x20 && byte < 0x7F) || byte == '\t') {
            ++plain_;
            ++characters_;
        } else if (byte < 0xC0 || byte >= 0xF8) {
            // Control characters, and bytes that start no character, are drawn as boxes.
            ++characters_;
            only_plain_ = false;
            weighted_ += Layout_Weight::kControl;
            ++controls_;
        } else {
            pending_bytes_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
            pending_length_ = pending_bytes_ + 1;
            pending_ = byte & (0x3F >> pending_bytes_);
        }
    }
    // The line still open counts too, alone and with the lines before it.
    Check(Current_Cost(), false);
    return !over_;
}
