#include "shared/posix_io.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

bool Write_All(int fd, QByteArrayView bytes)
{
    return Write_All(fd, std::span<const QByteArrayView>(&bytes, 1));
}

bool Write_All(int fd, std::span<const QByteArrayView> pieces)
{
    std::vector<iovec> left;
    left.reserve(pieces.size());
    for (const QByteArrayView piece : pieces) {
        if (!piece.isEmpty())
            left.push_back({const_cast<char *>(piece.data()), size_t(piece.size())});
    }
    size_t first = 0;
    while (first < left.size()) {
        const ssize_t written = ::writev(fd, left.data() + first, int(std::min<size_t>(left.size() - first, IOV_MAX)));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        size_t done = size_t(written);
        while (first < left.size() && done >= left[first].iov_len) {
            done -= left[first].iov_len;
            ++first;
        }
        if (first < left.size()) {
            left[first].iov_base = static_cast<char *>(left[first].iov_base) + done;
            left[first].iov_len -= done;
        }
    }
    return true;
}

namespace {

// offset < 0 reads from the descriptor's own offset.
qsizetype Read_Into(int fd, char *into, qsizetype size, qint64 offset)
{
    qsizetype done = 0;
    while (done < size) {
        const size_t want = size_t(std::min<qsizetype>(size - done, SSIZE_MAX));
        const ssize_t got = offset < 0 ? ::read(fd, into + done, want) : ::pread(fd, into + done, want, off_t(offset + done));
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        done += got;
    }
    return done;
}

} // namespace

qsizetype Read_All(int fd, char *into, qsizetype size)
{
    return Read_Into(fd, into, size, -1);
}

qsizetype Read_All_At(int fd, char *into, qsizetype size, qint64 offset)
{
    return Read_Into(fd, into, size, offset);
}
