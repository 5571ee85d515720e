#include "documents/script_file_reader.h"

#include "shared/ansi_text.h"
#include "shared/descriptor.h"
#include "shared/posix_io.h"

#include <QFile>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>

bool Script_Text::Take(QByteArrayView ansi)
{
    const qsizetype converted = content_.size();
    Append_Ansi_As_Utf8(ansi, content_);
    return lines_.Take(QByteArrayView(content_).sliced(converted));
}

std::optional<QByteArray> Read_Script_File(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty())
        return std::nullopt;
    // Look before opening: opening some devices has effects of its own.
    struct stat info {};
    if (::stat(native.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    // Without O_NONBLOCK a named pipe put in the file's place meanwhile would block the open.
    const Descriptor file(::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.Get() < 0)
        return std::nullopt;
    if (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;

    // Every byte of a script is one character, and offsets into a document are 32-bit.
    if (info.st_size > kLargestScriptSize)
        return std::nullopt;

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
            return std::nullopt;
        if (got == 0)
            break;
        if (total >= kLargestScriptSize)
            return std::nullopt;
        total += got;
        if (!text.Take(QByteArrayView(piece.constData(), got)))
            return std::nullopt;
    }
    return std::move(text.Content());
}
