#include "compile/work_file_io.h"

#include "compile/work_file_name.h"
#include "platform/failure_report.h"
#include "shared/descriptor.h"
#include "shared/posix_io.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

enum class Links { Follow, Refuse };

QString Error_Text(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString Kind_Of(mode_t mode)
{
    if (S_ISLNK(mode))
        return QStringLiteral("it is a symbolic link");
    if (S_ISFIFO(mode))
        return QStringLiteral("it is a named pipe");
    if (S_ISDIR(mode))
        return QStringLiteral("it is a folder");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("it is a device");
    if (S_ISSOCK(mode))
        return QStringLiteral("it is a socket");
    return QStringLiteral("it is not an ordinary file");
}

[[noreturn]] void Fail(const char *doing, const QString &entry, const QString &reason)
{
    throw Failure(QStringLiteral("Cannot %1 the work file %2: %3").arg(QLatin1String(doing), entry, reason));
}

// Opens a work file without ever waiting: a named pipe with nobody at its other end would
// otherwise block the program for good. No value when the file does not exist and missing_ok.
Descriptor Open_Work_File(const QString &entry, int flags, Links links, const char *doing, bool missing_ok = false)
{
    const QByteArray native = QFile::encodeName(entry);
    const int all_flags = flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (links == Links::Refuse ? O_NOFOLLOW : 0);
    Descriptor file(::open(native.constData(), all_flags, 0666));
    if (file.Get() < 0) {
        const int error = errno;
        if (error == ENOENT && missing_ok)
            return file;
        // Say what stands in the file's place rather than how opening it went wrong.
        struct stat info {};
        if (::lstat(native.constData(), &info) == 0 && !S_ISREG(info.st_mode) &&
            (links == Links::Refuse || !S_ISLNK(info.st_mode)))
            Fail(doing, entry, Kind_Of(info.st_mode));
        Fail(doing, entry, Error_Text(error));
    }
    // The descriptor, not the name, is what gets written: a name swapped meanwhile changes nothing.
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0)
        Fail(doing, entry, Error_Text(errno));
    if (!S_ISREG(info.st_mode))
        Fail(doing, entry, Kind_Of(info.st_mode));
    // A file with other names is refused rather than written through: a scripts folder copied
    // with cp -al or rsync --link-dest shares its files with the original, which would then
    // hold the script too. Replacing the name with a new file instead would need a temporary
    // file in the compiler's folder and would change the owner and rights of a work file that
    // another user made; the report tells the user which name to remove.
    if ((flags & O_ACCMODE) != O_RDONLY && info.st_nlink > 1)
        Fail(doing, entry, QStringLiteral("it has other names (hard links)"));
    return file;
}

// Up to size bytes; fewer only at the end of the file.
qsizetype Read_Some(const Descriptor &file, char *into, qsizetype size, const QString &entry)
{
    const qsizetype got = Read_All(file.Get(), into, size);
    if (got < 0)
        Fail("read", entry, Error_Text(errno));
    return got;
}

} // namespace

QByteArray Read_Work_File(const Work_Folder &folder, const QString &name)
{
    constexpr qsizetype kChunk = 64 * 1024;
    const QString entry = Work_File_Name(folder, name);
    const Descriptor file = Open_Work_File(entry, O_RDONLY, Links::Follow, "read");
    QByteArray bytes;
    for (;;) {
        const qsizetype size = bytes.size();
        bytes.resize(size + kChunk);
        const qsizetype got = Read_Some(file, bytes.data() + size, kChunk, entry);
        bytes.resize(size + got);
        if (got < kChunk)
            return bytes;
    }
}

void Write_Work_Files(const Work_Folder &folder, const QList<Work_File> &files)
{
    QStringList entries;
    std::vector<Descriptor> opened;
    for (const Work_File &file : files) {
        entries.append(Work_File_Entry(folder, file.name));
        opened.push_back(Open_Work_File(entries.back(), O_WRONLY, Links::Refuse, "write", true));
    }
    // Only once every existing file has passed are the missing ones made; one that turned up
    // meanwhile, of whatever kind, is refused rather than opened.
    for (std::size_t i = 0; i < opened.size(); ++i) {
        if (opened[i].Get() < 0)
            opened[i] = Open_Work_File(entries[qsizetype(i)], O_WRONLY | O_CREAT | O_EXCL, Links::Refuse, "write");
    }
    for (std::size_t i = 0; i < opened.size(); ++i) {
        const QString &entry = entries[qsizetype(i)];
        // Overwritten in place and then cut to size rather than emptied first: the file system
        // then has no reason to push the old content to disk before the new one is written.
        const QList<QByteArrayView> &pieces = files[qsizetype(i)].pieces;
        if (!Write_All(opened[i].Get(), std::span(pieces.constData(), size_t(pieces.size()))))
            Fail("write", entry, Error_Text(errno));
        off_t size = 0;
        for (const QByteArrayView piece : pieces)
            size += off_t(piece.size());
        if (::ftruncate(opened[i].Get(), size) != 0)
            Fail("write", entry, Error_Text(errno));
        if (::close(opened[i].Release()) != 0)
            Fail("write", entry, Error_Text(errno));
    }
}

QByteArray Read_First_Line(const Work_Folder &folder, const QString &name, qsizetype max_length)
{
    constexpr qsizetype kChunk = 64 * 1024;
    const QString entry = Work_File_Name(folder, name);
    const Descriptor file = Open_Work_File(entry, O_RDONLY, Links::Refuse, "read");
    QByteArray line;
    while (line.size() < max_length) {
        const qsizetype size = line.size();
        const qsizetype wanted = qMin(kChunk, max_length - size);
        line.resize(size + wanted);
        const qsizetype got = Read_Some(file, line.data() + size, wanted, entry);
        line.resize(size + got);
        const qsizetype end = line.indexOf('\r', size);
        if (end >= 0) {
            line.truncate(end);
            return line;
        }
        if (got < wanted)
            break;
    }
    return line;
}
