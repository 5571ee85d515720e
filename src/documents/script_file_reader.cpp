#include "documents/script_file_reader.h"

#include <QFile>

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

    // One byte of room beyond the size lets the read that meets the end find it without growing.
    QByteArray content;
    content.resize(qsizetype(info.st_size) + 1);
    qsizetype filled = 0;
    for (;;) {
        if (filled == content.size())
            content.resize(content.size() + qMax<qsizetype>(4096, content.size() / 2));
        const ssize_t got = ::read(file.Get(), content.data() + filled, size_t(content.size() - filled));
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        filled += got;
    }
    content.resize(filled);
    return content;
}
