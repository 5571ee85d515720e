#include "compile/log_line.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace {

// Walks a text while skipping the characters that the numeric reading ignores.
class Number_Cursor {
public:
    explicit Number_Cursor(QByteArrayView text) : text_(text) { Skip_Ignored(); }

    bool At_End() const { return at_ >= text_.size(); }
    char Peek() const { return At_End() ? '\0' : text_[at_]; }
    void Next()
    {
        ++at_;
        Skip_Ignored();
    }

private:
    void Skip_Ignored()
    {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n'))
            ++at_;
    }

    QByteArrayView text_;
    qsizetype at_ = 0;
};

bool Is_Digit(char c) { return c >= '0' && c <= '9'; }

int Digit_Value(char c, int base)
{
    int value = -1;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    return value < base ? value : -1;
}

double Prefixed_Value(Number_Cursor &cursor, int base)
{
    double value = 0;
    for (int digit; (digit = Digit_Value(cursor.Peek(), base)) >= 0; cursor.Next())
        value = value * base + digit;
    return value;
}

// Moves a leading sign of the number into it.
void Take_Sign(Number_Cursor &cursor, QByteArray &number)
{
    if (cursor.Peek() == '+' || cursor.Peek() == '-') {
        number += cursor.Peek();
        cursor.Next();
    }
}

// Moves a run of decimal digits into the number; false when there was none.
bool Take_Digits(Number_Cursor &cursor, QByteArray &number)
{
    bool any = false;
    for (; Is_Digit(cursor.Peek()); cursor.Next()) {
        number += cursor.Peek();
        any = true;
    }
    return any;
}

// Collects the decimal number in the C locale's notation and converts it in one step, so the
// value is the correctly rounded one and does not depend on the user's locale.
double Decimal_Value(Number_Cursor &cursor)
{
    QByteArray number;
    Take_Sign(cursor, number);
    bool mantissa_digits = Take_Digits(cursor, number);
    if (cursor.Peek() == '.') {
        number += '.';
        cursor.Next();
        mantissa_digits = Take_Digits(cursor, number) || mantissa_digits;
    }
    if (!mantissa_digits)
        return 0;
    const char marker = cursor.Peek();
    if (marker == 'e' || marker == 'E' || marker == 'd' || marker == 'D') {
        cursor.Next();
        QByteArray exponent = "e";
        Take_Sign(cursor, exponent);
        if (Take_Digits(cursor, exponent))
            number += exponent;
    }
    // The C locale's reading: an overflow gives an infinity, an underflow 0.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return strtod_l(number.constData(), nullptr, c_locale);
}

} // namespace

double Log_Line_Number_Value(QByteArrayView text)
{
    Number_Cursor cursor(text);
    if (cursor.Peek() == '&') {
        cursor.Next();
        const char prefix = cursor.Peek();
        if (prefix == 'h' || prefix == 'H') {
            cursor.Next();
            return Prefixed_Value(cursor, 16);
        }
        if (prefix == 'o' || prefix == 'O') {
            cursor.Next();
            return Prefixed_Value(cursor, 8);
        }
        return 0;
    }
    return Decimal_Value(cursor);
}

Log_Line_Report Read_Log_Line(QByteArrayView log_line)
{
    Log_Line_Report report;
    const qsizetype colon = log_line.indexOf(':');
    if (colon < 1) {
        report.message = log_line.toByteArray();
        return report;
    }
    report.has_line_number = true;
    report.line_number = std::floor(Log_Line_Number_Value(log_line.first(colon)));
    report.message = log_line.sliced(colon + 1).toByteArray();
    return report;
}

std::optional<qint32> Target_Line(double line_number, qint64 include_line_count)
{
    const double target = line_number - double(include_line_count) - 1.0;
    if (!(target >= double(std::numeric_limits<qint32>::min()) &&
          target <= double(std::numeric_limits<qint32>::max())))
        return std::nullopt;
    return qint32(target);
}
