// Feeds arbitrary bytes, valid UTF-8 or not, to the find over the editor's bytes. Whatever the
// text and the wanted text hold, the find must stay inside the text, report an occurrence that
// lies within the range and holds the wanted text, and, when case counts and words do not,
// find the same first occurrence as a plain byte search.

#include "shared/text_find.h"

#include <QString>

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    const int options = (data[0] & 3) * 2;
    const auto wanted_size = qsizetype(data[1] % 8);
    const auto *rest = reinterpret_cast<const char *>(data + 2);
    const auto rest_size = qsizetype(size - 2);
    if (wanted_size > rest_size)
        return 0;
    const QByteArrayView wanted(rest, wanted_size);
    const QByteArrayView text(rest + wanted_size, rest_size - wanted_size);
    const qsizetype from = text.isEmpty() ? 0 : qsizetype(data[2]) % (text.size() + 1);
    const qsizetype to = text.size() - (text.isEmpty() ? 0 : qsizetype(data[0] >> 2) % (text.size() + 1));

    const Text_Match match = Find_In_Utf8(text, wanted, from, to, options);
    if (match.begin < 0) {
        if (match.end != -1)
            std::abort();
    } else {
        if (wanted.isEmpty() || match.begin < from || match.end > to || match.end <= match.begin)
            std::abort();
        const QByteArrayView found = text.sliced(match.begin, match.end - match.begin);
        if ((options & Find_Match_Case) && found != wanted)
            std::abort();
        const bool valid = QString::fromUtf8(wanted).toUtf8() == wanted && QString::fromUtf8(found).toUtf8() == found;
        if (valid && QString::fromUtf8(found).toCaseFolded() != QString::fromUtf8(wanted).toCaseFolded())
            std::abort();
    }
    if (options == Find_Match_Case && !wanted.isEmpty() && from <= to) {
        const std::string_view haystack(text.data() + from, size_t(to - from));
        const size_t plain = haystack.find(std::string_view(wanted.data(), size_t(wanted.size())));
        const qsizetype expected = plain == std::string_view::npos ? -1 : from + qsizetype(plain);
        if (match.begin != expected)
            std::abort();
    }
    return 0;
}
