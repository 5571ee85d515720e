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
    return only_plain_ ? plain_ * Layout_Weight::kPlainAscii : plain_ * Layout_Weight::kAscii + weighted_;
}

bool Line_Cost_Check::Fits(qint64 line_cost) const
{
    // The batch that ends with this line leaves out the oldest line counted.
    qint64 batch = batch_;
    if (recent_.size() == std::size_t(kWrapBatchLines))
        batch -= recent_[std::size_t(lines_ % kWrapBatchLines)];
    return line_cost <= kLongestLineCost && batch + Batch_Share(line_cost) <= kWrapBatchCost;
}

void Line_Cost_Check::End_Line()
{
    const qint64 cost = Current_Cost();
    if (!Fits(cost))
        over_ = true;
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
    only_plain_ = true;
}

bool Line_Cost_Check::Take(QByteArrayView utf8)
{
    qsizetype unchecked = 0;
    for (const char ch : utf8) {
        // A line is looked at now and then on its way too, so a huge one is refused early.
        if (++unchecked == 0x10000) {
            unchecked = 0;
            if (!Fits(Current_Cost()))
                over_ = true;
        }
        if (over_)
            return false;
        const auto byte = static_cast<unsigned char>(ch);
        if (pending_bytes_ > 0) {
            if ((byte & 0xC0) == 0x80) {
                pending_ = (pending_ << 6) | (byte & 0x3F);
                if (--pending_bytes_ == 0) {
                    if (Is_Plain(pending_)) {
                        plain_ += pending_length_;
                    } else {
                        only_plain_ = false;
                        weighted_ += Weight_Of(pending_);
                    }
                }
                continue;
            }
            // A sequence cut short: the editor shows its bytes as boxes.
            pending_bytes_ = 0;
            only_plain_ = false;
            weighted_ += Layout_Weight::kControl;
        }
        const bool after_cr = after_cr_;
        after_cr_ = byte == '\r';
        if (byte == '\r' || byte == '\n') {
            // CR LF is one line break.
            if (!(after_cr && byte == '\n'))
                End_Line();
        } else if ((byte >= 0x20 && byte < 0x7F) || byte == '\t') {
            ++plain_;
        } else if (byte < 0xC0 || byte >= 0xF8) {
            // Control characters, and bytes that start no character, are drawn as boxes.
            only_plain_ = false;
            weighted_ += Layout_Weight::kControl;
        } else {
            pending_bytes_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
            pending_length_ = pending_bytes_ + 1;
            pending_ = byte & (0x3F >> pending_bytes_);
        }
    }
    // The line still open counts too, alone and with the lines before it.
    if (!Fits(Current_Cost()))
        over_ = true;
    return !over_;
}
