#include "documents/replacing_file.h"

#include "documents/save_leftovers.h"
#include "shared/file_lock.h"
#include "shared/posix_io.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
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
    file_ = Descriptor();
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
    for (int attempt = 0; attempt < 100 && file_.Get() < 0; ++attempt) {
        name = Save_Temporary_Name(::getpid(), QRandomGenerator::global()->generate());
        temporary_ = directory + '/' + name;
        // 0666 lets the user's umask decide the bits of a new file, as for any file created.
        file_ = Descriptor(::open(temporary_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
        if (file_.Get() < 0 && errno != EEXIST)
            break;
    }
    if (file_.Get() < 0) {
        temporary_.clear();
        return false;
    }
    // Held until the file is closed, so that the saves of other editors in this directory can
    // tell this file from one that a killed editor left behind, and clear only those away.
    Hold_File_Lock(file_.Get());
    Remove_Save_Leftovers(directory, name);
    return true;
}

bool Replacing_File::Write(QByteArrayView bytes)
{
    if (file_.Get() < 0 || failed_)
        return false;
    failed_ = !Write_All(file_.Get(), bytes);
    return !failed_;
}

bool Replacing_File::Commit()
{
    if (file_.Get() < 0 || failed_)
        return false;
    if (exists_) {
        // Changing the owner needs privileges most users lack; the file then belongs to whoever
        // saved it, as any new file would. The bits come after, as a change of owner clears some.
        [[maybe_unused]] const int kept_owner = ::fchown(file_.Get(), owner_, group_);
        if (::fchmod(file_.Get(), mode_) != 0)
            return false;
    }
    if (::fsync(file_.Get()) != 0)
        return false;
    if (::close(file_.Release()) != 0)
        return false;
    if (::rename(temporary_.constData(), target_.constData()) != 0)
        return false;
    // The directory is not synced: after a crash either the old or the new file stands there,
    // complete, which is all the save promises.
    temporary_.clear();
    return true;
}
