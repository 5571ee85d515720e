#include "recovery/recovery_folder.h"

#include "shared/file_lock.h"
#include "shared/posix_io.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <pwd.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace {

// A store that cannot be read is no store: empty.
QByteArray Read_Whole(int fd, qint64 size)
{
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    bytes.truncate(std::max<qsizetype>(0, Read_All(fd, bytes.data(), qsizetype(size))));
    return bytes;
}

} // namespace

QByteArray Recovery_Folder::Default_Path()
{
    QByteArray state = qgetenv("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is to be ignored, as the XDG base directories say.
    if (!state.startsWith('/')) {
        QByteArray home = qgetenv("HOME");
        if (home.isEmpty()) {
            if (const passwd *user = ::getpwuid(::geteuid()))
                home = user->pw_dir;
        }
        state = home + "/.local/state";
    }
    return state + "/velk-ide/recovery";
}

Recovery_Folder::Recovery_Folder(const QByteArray &path) : path_(path)
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    run_ = quint64(now.tv_sec) * 1000000000ULL + quint64(now.tv_nsec);
}

std::shared_ptr<Recovery_Folder> Recovery_Folder::Open(const QByteArray &path)
{
    std::shared_ptr<Recovery_Folder> folder(new Recovery_Folder(path));
    // Every missing level is made private to the user, as the state folder should be.
    for (qsizetype slash = path.indexOf('/', 1); slash != -1; slash = path.indexOf('/', slash + 1))
        ::mkdir(path.first(slash).constData(), 0700);
    ::mkdir(path.constData(), 0700);
    Descriptor directory(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat info {};
    if (directory.Get() < 0) {
        folder->Switch_Off(QStringLiteral("%1: %2").arg(QString::fromLocal8Bit(path), QString::fromLocal8Bit(std::strerror(errno))));
        return folder;
    }
    const int fd = directory.Get();
    folder->directory_ = std::move(directory);
    if (::fstat(fd, &info) != 0 || info.st_uid != ::geteuid()) {
        folder->Switch_Off(QStringLiteral("%1: the folder belongs to another user").arg(QString::fromLocal8Bit(path)));
        return folder;
    }
    if ((info.st_mode & 0077) != 0)
        ::fchmod(fd, 0700);
    if (::faccessat(fd, ".", W_OK, AT_EACCESS) != 0)
        folder->Switch_Off(QStringLiteral("%1: %2").arg(QString::fromLocal8Bit(path), QString::fromLocal8Bit(std::strerror(errno))));
    return folder;
}

Recovery_Folder::~Recovery_Folder()
{
    if (syncer_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        syncer_.join();
    }
}

void Recovery_Folder::Switch_Off(const QString &why)
{
    if (off_)
        return;
    off_ = true;
    std::fprintf(stderr, "velk-ide: unsaved scripts are not kept for recovery: %s\n", why.toLocal8Bit().constData());
}

void Recovery_Folder::Queue(Sync_Job job)
{
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        if (!syncer_.joinable())
            syncer_ = std::thread([this] { Sync_Loop(); });
    }
    wake_.notify_all();
}

void Recovery_Folder::Sync_Loop()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty())
            return;
        Sync_Job job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        lock.unlock();
        bool synced = true;
        for (Descriptor &file : job.files) {
            synced = ::fdatasync(file.Get()) == 0 && synced;
            file = Descriptor();
        }
        if (job.folder)
            synced = ::fsync(directory_.Get()) == 0 && synced;
        // An old generation goes only once its successor is safely on the disk.
        for (const QByteArray &name : job.obsolete) {
            if (synced)
                ::unlinkat(directory_.Get(), name.constData(), 0);
        }
        lock.lock();
        busy_ = false;
        idle_.notify_all();
    }
}

void Recovery_Folder::Wait_For_Disk()
{
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

std::vector<Recovered_Window> Recovery_Folder::Left_Behind() const
{
    std::vector<Recovered_Window> windows;
    if (directory_.Get() < 0)
        return windows;
    Descriptor listing_fd(::openat(directory_.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    DIR *listing = listing_fd.Get() >= 0 ? ::fdopendir(listing_fd.Get()) : nullptr;
    if (!listing)
        return windows;
    // The listing owns the descriptor from here on.
    listing_fd.Release();
    using Key = std::tuple<quint64, quint32, quint32>;
    struct Found {
        bool whole = false;
        Recovered_Window window;
    };
    std::map<Key, Found> found;
    while (const dirent *entry = ::readdir(listing)) {
        if (entry->d_name[0] == '.')
            continue;
        const Descriptor fd(::openat(directory_.Get(), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (fd.Get() < 0)
            continue;
        struct stat info {};
        const bool ours = ::fstat(fd.Get(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
                          !File_Lock_Held(fd.Get());
        const QByteArray bytes = ours ? Read_Whole(fd.Get(), info.st_size) : QByteArray();
        store_format::Read_Result parsed = store_format::Read(bytes);
        if (!parsed.started)
            continue;
        parsed.window.last_change = qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
        const Key key {parsed.window.run, parsed.window.process, parsed.window.window};
        Found &window = found[key];
        window.window.files.push_back(entry->d_name);
        // The newest whole generation holds the text; the others only go with it.
        if (parsed.whole && (!window.whole || parsed.window.generation > window.window.generation)) {
            parsed.window.files = std::move(window.window.files);
            window.window = std::move(parsed.window);
            window.whole = true;
        }
    }
    ::closedir(listing);
    for (auto &[key, window] : found) {
        if (window.whole)
            windows.push_back(std::move(window.window));
    }
    return windows;
}

void Recovery_Folder::Remove(const Recovered_Window &window) const
{
    for (const QByteArray &name : window.files)
        ::unlinkat(directory_.Get(), name.constData(), 0);
}
