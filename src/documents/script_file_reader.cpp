#include "documents/script_file_reader.h"

#include "shared/ansi_text.h"
#include "shared/descriptor.h"
#include "shared/posix_io.h"

#include <QFile>
#include <QLocale>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

bool Script_Text::Take(QByteArrayView ansi)
{
    last_piece_ = content_.size();
    Append_Ansi_As_Utf8(ansi, content_);
    return lines_.Take(QByteArrayView(content_).sliced(last_piece_));
}

std::pair<qint64, bool> Script_Text::Rest_Of_Line() const
{
    qint64 characters = 0;
    for (const char ch : QByteArrayView(content_).sliced(last_piece_ + lines_.Taken())) {
        if (ch == '\r' || ch == '\n')
            return {characters, true};
        // Each character but its UTF-8 continuation bytes.
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80)
            ++characters;
    }
    return {characters, false};
}

namespace {

QString Number(qint64 value)
{
    return QLocale(QLocale::English).toString(value);
}

QString Size_Refusal(const QString &path, qint64 size)
{
    return QStringLiteral("Cannot open %1: it is %2 bytes long, and the editor takes scripts of up to %3 bytes.")
        .arg(path, Number(size), Number(kLargestScriptSize));
}

// Reads on to the end of the line the reading stopped in: how many characters are left of it.
qint64 Rest_Of_Line(int file, QByteArray &piece)
{
    qint64 rest = 0;
    for (;;) {
        const qsizetype got = Read_All(file, piece.data(), piece.size());
        if (got <= 0)
            return rest;
        const char *const start = piece.constData();
        const char *end = start + got;
        for (const char line_break : {'\r', '\n'}) {
            if (const void *found = std::memchr(start, line_break, size_t(end - start)))
                end = static_cast<const char *>(found);
        }
        rest += end - start;
        if (end < start + got || rest >= kLargestScriptSize)
            return rest;
    }
}

} // namespace

QString Line_Refusal(const QString &path, const Line_Cost_Check::Excess &excess, qint64 characters)
{
    if (excess.run_of_lines) {
        return QStringLiteral("Cannot open %1: its lines %2 to %3 are too long together. The editor wraps at most "
                              "%4 characters of long lines in any %5 lines in a row (beyond the first %6 of each).")
            .arg(path, Number(excess.first_line + 1), Number(excess.last_line + 1), Number(kWrapBatchCost),
                 Number(kWrapBatchLines), Number(kShortLineCost));
    }
    if (excess.plain) {
        return QStringLiteral("Cannot open %1: its line %2 is %3 characters long, and the editor takes lines of up "
                              "to %4 characters.")
            .arg(path, Number(excess.first_line + 1), Number(characters), Number(kLongestLineCost));
    }
    return QStringLiteral("Cannot open %1: its line %2 is %3 characters long, and its characters beyond plain "
                          "ASCII take the editor longer to lay out: it takes lines that cost no more to lay out "
                          "than %4 characters of plain ASCII.")
        .arg(path, Number(excess.first_line + 1), Number(characters), Number(kLongestLineCost));
}

Script_File_Reading Read_Script_File(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty())
        return {};
    // Look before opening: opening some devices has effects of its own.
    struct stat info {};
    if (::stat(native.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    // Without O_NONBLOCK a named pipe put in the file's place meanwhile would block the open.
    const Descriptor file(::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.Get() < 0)
        return {};
    if (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};

    // Every byte of a script is one character, and offsets into a document are 32-bit.
    if (info.st_size > kLargestScriptSize)
        return {std::nullopt, Size_Refusal(path, info.st_size)};

    // Read in pieces and converted as it comes: the raw file never needs a buffer of its own,
    // which for a large script costs as much as the reading itself.
    // A small file is read whole at once, and learns its end in the same reading.
    constexpr qint64 kPieceSize = qint64(1) << 20;
    QByteArray piece(qsizetype(std::min<qint64>(kPieceSize, info.st_size + 1)), Qt::Uninitialized);
    Script_Text text;
    text.Reserve(qsizetype(info.st_size));
    qint64 total = 0;
    for (;;) {
        // A file that grows while it is read is read up to the limit, and one byte more only to
        // learn that it went beyond it.
        const qint64 wanted = total < kLargestScriptSize ? std::min<qint64>(piece.size(), kLargestScriptSize - total) : 1;
        const qsizetype got = Read_All(file.Get(), piece.data(), qsizetype(wanted));
        if (got < 0)
            return {};
        if (got == 0)
            break;
        if (total >= kLargestScriptSize)
            return {std::nullopt, Size_Refusal(path, total + got)};
        total += got;
        if (!text.Take(QByteArrayView(piece.constData(), got))) {
            const Line_Cost_Check::Excess &excess = text.Lines().What_Went_Over();
            qint64 characters = excess.characters;
            // Each byte of the file is one character; a line named must be named with its length.
            if (!excess.run_of_lines && !excess.line_ended) {
                const auto [rest, ended] = text.Rest_Of_Line();
                characters += rest;
                if (!ended)
                    characters += Rest_Of_Line(file.Get(), piece);
            }
            return {std::nullopt, Line_Refusal(path, excess, characters)};
        }
    }
    return {std::move(text.Content()), {}};
}
