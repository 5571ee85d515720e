#pragma once

// Reading the first line of the compiler's log: "N:message" reports the first error in line N of
// the compiler's input; any other non-empty text is shown as it stands. Pure functions, so that
// the fuzz target can drive them without a window.

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <optional>

struct Log_Line_Report {
    // True when a line number stands before a colon; only then is a line selected.
    bool has_line_number = false;
    // The number before the colon, floored (possibly infinite for absurd texts).
    double line_number = 0;
    // The text to show: after the colon, or the whole line. Bytes as the log holds them.
    QByteArray message;
};

// The numeric reading of a text: blanks, tabs and line feeds are ignored anywhere; reading stops
// at the first character that cannot continue a number; a leading sign, a decimal point, an
// exponent (E or D) and the prefixes &H and &O are understood; a text that does not begin with a
// number is 0.
double Log_Line_Number_Value(QByteArrayView text);

Log_Line_Report Read_Log_Line(QByteArrayView log_line);

// The 0-based script line to select for a reported line of the compiler's input, which starts
// with the include file's lines. No value when the line does not fit a 32-bit signed integer.
std::optional<qint32> Target_Line(double line_number, qint64 include_line_count);
