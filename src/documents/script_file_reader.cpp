#include "documents/script_file_reader.h"

#include "shared/ansi_text.h"

#include <QFile>

#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

// Follows the length of the line being read across pieces; false once a line grew too long.
class Line_Length_Check {
public:
    bool Take(const char *bytes, qsizetype size)
    {
        const char *end = bytes + size;
        for (const char *at = bytes; at < end;) {
            const char *stop = std::find_if(at, end, [](char c) { return c == '\n' || c == '\r'; });
            current_ += stop - at;
            if (current_ > kLongestScriptLine)
                return false;
            if (stop == end)
                break;
            current_ = 0;
            at = stop + 1;
        }
        return true;
    }

private:
    qint64 current_ = 0;
};

} // namespace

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
    constexpr qsizetype kPieceSize = qsizetype(1) << 20;
    QByteArray piece(kPieceSize, Qt::Uninitialized);
    QByteArray content;
    content.reserve(qsizetype(info.st_size) + qsizetype(info.st_size) / 8);
    qint64 total = 0;
    Line_Length_Check lines;
    for (;;) {
        // A file that grows while it is read is read up to the limit, and one byte more only to
        // learn that it went beyond it.
        const qint64 wanted = total < kLargestScriptSize ? std::min<qint64>(kPieceSize, kLargestScriptSize - total) : 1;
        const ssize_t got = ::read(file.Get(), piece.data(), size_t(wanted));
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (total >= kLargestScriptSize)
            return std::nullopt;
        total += got;
        if (!lines.Take(piece.constData(), got))
            return std::nullopt;
        Append_Ansi_As_Utf8(QByteArrayView(piece.constData(), got), content);
    }
    return content;
}
