// Feeds arbitrary first lines of a compiler log to the reading that turns them into a line to
// select and a message to show. Whatever a compiler writes, the reading must not crash, and
// the message must be the text after the first colon or the whole line.

#include "compile/log_line.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView line(reinterpret_cast<const char *>(data), qsizetype(size));
    const Log_Line_Report report = Read_Log_Line(line);
    const qsizetype colon = line.indexOf(':');
    if (report.has_line_number != (colon >= 1))
        std::abort();
    if (report.has_line_number) {
        if (report.message != line.sliced(colon + 1) || std::isnan(report.line_number) ||
            report.line_number != std::floor(report.line_number))
            std::abort();
        for (const qint64 include_lines : {qint64(0), qint64(10), qint64(2147483647)}) {
            if (const auto target = Target_Line(report.line_number, include_lines)) {
                if (double(*target) != report.line_number - double(include_lines) - 1.0)
                    std::abort();
            }
        }
    } else if (report.message != line) {
        std::abort();
    }
    return 0;
}
