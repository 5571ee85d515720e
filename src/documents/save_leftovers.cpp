#include "documents/save_leftovers.h"

#include "shared/file_lock.h"
#include "shared/process_table.h"

#include <QtGlobal>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kPrefix[] = ".velk-save-";
// A writer that has created its file but not yet locked it is at most a moment away from the
// lock, and every piece it writes moves the file's time on. A file that has stayed unlocked and
// unchanged for this long is nobody's save any more, even where its process id has since been
// given to another process (after a restart, say).
constexpr time_t kAbandonedAfterSeconds = 10 * 60;

// The writer's process id out of a name "<prefix><decimal id>-<hex tag>"; 0 for any other name.
pid_t Writer_Of(const char *name)
{
    const size_t prefix_length = sizeof(kPrefix) - 1;
    for (size_t i = 0; i < prefix_length; ++i) {
        if (name[i] != kPrefix[i])
            return 0;
    }
    const char *p = name + prefix_length;
    qint64 id = 0;
    int digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p, ++digits) {
        id = id * 10 + (*p - '0');
        if (digits == 10 || id > 0x7FFFFFFF)
            return 0;
    }
    if (digits == 0 || (digits > 1 && name[prefix_length] == '0') || id == 0 || *p != '-')
        return 0;
    ++p;
    int tag_digits = 0;
    for (; (*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'f'); ++p)
        ++tag_digits;
    if (tag_digits == 0 || tag_digits > 8 || *p != '\0')
        return 0;
    return pid_t(id);
}

bool Process_Runs(pid_t id)
{
    if (::kill(id, 0) != 0 && errno == ESRCH)
        return false;
    // A process that has ended but has not been waited for yet holds no files any more; one the
    // system tells nothing of is taken as running.
    const std::optional<Process_Entry> entry = Read_Process_Entry(id);
    return !entry || (entry->state != 'Z' && entry->state != 'X');
}

bool Abandoned(int directory, const char *name, pid_t writer)
{
    struct stat entry {};
    if (::fstatat(directory, name, &entry, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(entry.st_mode) ||
        entry.st_uid != ::geteuid())
        return false;
    const int fd = ::openat(directory, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat opened {};
    const bool same = ::fstat(fd, &opened) == 0 && opened.st_dev == entry.st_dev && opened.st_ino == entry.st_ino;
    const bool abandoned =
        same && !File_Lock_Held(fd) &&
        (!Process_Runs(writer) || std::time(nullptr) - opened.st_mtime > kAbandonedAfterSeconds);
    ::close(fd);
    return abandoned;
}

} // namespace

QByteArray Save_Temporary_Name(qint64 process_id, quint32 tag)
{
    return kPrefix + QByteArray::number(process_id) + '-' + QByteArray::number(tag, 16);
}

void Remove_Save_Leftovers(const QByteArray &directory, const QByteArray &keep)
{
    const int fd = ::open(directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    const int listing_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    DIR *listing = listing_fd >= 0 ? ::fdopendir(listing_fd) : nullptr;
    if (!listing) {
        if (listing_fd >= 0)
            ::close(listing_fd);
        ::close(fd);
        return;
    }
    while (const dirent *entry = ::readdir(listing)) {
        const pid_t writer = Writer_Of(entry->d_name);
        if (writer == 0 || keep == entry->d_name)
            continue;
        if (Abandoned(fd, entry->d_name, writer))
            ::unlinkat(fd, entry->d_name, 0);
    }
    ::closedir(listing);
    ::close(fd);
}
