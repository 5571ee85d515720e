#include "documents/replacing_file.h"

#include "documents/save_leftovers.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray Directory_Of(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    if (slash == 0)
        return QByteArrayLiteral("/");
    return path.left(slash);
}

// Follows a symbolic link to the file it names, so that saving through a link rewrites the
// linked file instead of putting a plain file where the link was. Empty when the link leads
// nowhere.
QByteArray Resolved_Target(const QByteArray &path)
{
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    char *resolved = ::realpath(path.constData(), nullptr);
    if (!resolved)
        return {};
    QByteArray result(resolved);
    std::free(resolved);
    return result;
}

} // namespace

Replacing_File::Replacing_File(const QString &path)
    : target_(QFile::encodeName(path))
{
}

Replacing_File::~Replacing_File()
{
    Discard();
}

void Replacing_File::Discard()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.isEmpty()) {
        ::unlink(temporary_.constData());
        temporary_.clear();
    }
}

bool Replacing_File::Open()
{
    if (target_.isEmpty() || target_.endsWith('/'))
        return false;
    target_ = Resolved_Target(target_);
    if (target_.isEmpty())
        return false;

    struct stat info {};
    if (::stat(target_.constData(), &info) == 0) {
        if (!S_ISREG(info.st_mode))
            return false;
        // Mode bits without any write permission mark a read-only file, also for root, whom
        // access() would let through.
        if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(target_.constData(), W_OK) != 0)
            return false;
        exists_ = true;
        mode_ = info.st_mode & 07777;
        owner_ = info.st_uid;
        group_ = info.st_gid;
    } else if (errno != ENOENT) {
        return false;
    }

    // A hidden name in the same directory, so the rename stays on one file system.
    const QByteArray directory = Directory_Of(target_);
    QByteArray name;
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        name = Save_Temporary_Name(::getpid(), QRandomGenerator::global()->generate());
        temporary_ = directory + '/' + name;
        // 0666 lets the user's umask decide the bits of a new file, as for any file created.
        fd_ = ::open(temporary_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd_ < 0 && errno != EEXIST)
            break;
    }
    if (fd_ < 0) {
        temporary_.clear();
        return false;
    }
    // Held until the file is closed, so that the saves of other editors in this directory can
    // tell this file from one that a killed editor left behind, and clear only those away.
    Hold_Save_Lock(fd_);
    Remove_Save_Leftovers(directory, name);
    return true;
}

bool Replacing_File::Write(QByteArrayView bytes)
{
    if (fd_ < 0 || failed_)
        return false;
    const char *data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd_, data, size_t(qMin<qsizetype>(left, SSIZE_MAX)));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            failed_ = true;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

bool Replacing_File::Commit()
{
    if (fd_ < 0 || failed_)
        return false;
    if (exists_) {
        // Changing the owner needs privileges most users lack; the file then belongs to whoever
        // saved it, as any new file would. The bits come after, as a change of owner clears some.
        [[maybe_unused]] const int kept_owner = ::fchown(fd_, owner_, group_);
        if (::fchmod(fd_, mode_) != 0)
            return false;
    }
    if (::fsync(fd_) != 0)
        return false;
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        return false;
    if (::rename(temporary_.constData(), target_.constData()) != 0)
        return false;
    // The directory is not synced: after a crash either the old or the new file stands there,
    // complete, which is all the save promises.
    temporary_.clear();
    return true;
}
