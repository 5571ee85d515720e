/*
 * Writes window text as checksummed records and reads it back once the editor has ended. A journal
 * appends records on its window's thread and arms a timer; the timer hands descriptors to the
 * folder, whose single thread flushes them and then unlinks replaced generations. Left_Behind goes
 * the other way: it passes unlocked files through Parse, which replays the edits into a Gap_Text.
 * Writer and reader share the record layout, so Write_Record, Names_Payload and Start_Payload must
 * change together with Parse. The job queue, busy_ and stopping_ are shared between threads and
 * touched only under mutex_.
 */
#include "shared/recovery_store.h"

#include "shared/file_lock.h"

#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <tuple>
#include <unistd.h>
#include <zlib.h>

namespace {

constexpr char kMagic[8] = {'V', 'E', 'L', 'K', 'R', 'C', 'V', '1'};
// A record: checksum (4 bytes), kind (1), three zero bytes, payload length (8), payload. The
// checksum covers everything after itself.
constexpr qsizetype kRecordHead = 16;
constexpr char kStart = 'H';
constexpr char kNames = 'N';
constexpr char kText = 'T';
constexpr char kInsert = 'I';
constexpr char kDelete = 'D';
// Run, process, window and generation, in the order Start_Payload writes them: 20 bytes, and Parse
// accepts no other length.
constexpr qsizetype kStartSize = 8 + 4 + 4 + 4;
// A flush follows the first unflushed write after this long, well within the second that a
// power cut may cost.
constexpr int kSyncDelayMs = 500;

// Continues a running CRC-32, so a record's pieces can be summed one after another without joining
// them; the result equals one call over the whole. The first call passes 0.
quint32 Checksum(quint32 crc, QByteArrayView bytes)
{
    // zlib starts over when handed no buffer at all.
    if (bytes.isEmpty())
        return crc;
    return quint32(crc32_z(crc, reinterpret_cast<const Bytef *>(bytes.data()), size_t(bytes.size())));
}

// Numbers are stored little-endian whatever the machine: 258 becomes the bytes 2, 1, 0, 0.
void Put_32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void Put_64(QByteArray &out, quint64 value)
{
    char bytes[8];
    qToLittleEndian(value, bytes);
    out.append(bytes, 8);
}

quint32 Get_32(const char *at) { return qFromLittleEndian<quint32>(at); }
quint64 Get_64(const char *at) { return qFromLittleEndian<quint64>(at); }

// Writes every byte of the pieces, however the system splits the writing.
bool Write_All(int fd, std::vector<iovec> pieces)
{
    std::erase_if(pieces, [](const iovec &piece) { return piece.iov_len == 0; });
    size_t first = 0;
    while (first < pieces.size()) {
        const ssize_t written = ::writev(fd, pieces.data() + first, int(std::min<size_t>(pieces.size() - first, IOV_MAX)));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A write may end inside a piece. With pieces of 4 and 10 bytes and 6 written, the first
        // is passed over, 2 are left, and the second goes on from its third byte with 8 to write.
        size_t left = size_t(written);
        while (first < pieces.size() && left >= pieces[first].iov_len) {
            left -= pieces[first].iov_len;
            ++first;
        }
        if (first < pieces.size()) {
            pieces[first].iov_base = static_cast<char *>(pieces[first].iov_base) + left;
            pieces[first].iov_len -= left;
        }
    }
    return true;
}

iovec Piece(QByteArrayView bytes)
{
    return {const_cast<char *>(bytes.data()), size_t(bytes.size())};
}

// Writes one record: its checksum, kind, length and the payload in up to three pieces.
bool Write_Record(int fd, char kind, QByteArrayView head, QByteArrayView first = {}, QByteArrayView second = {})
{
    QByteArray record(4, '\0');
    record += kind;
    record += QByteArray(3, '\0');
    Put_64(record, quint64(head.size() + first.size() + second.size()));
    const quint32 crc = Checksum(Checksum(Checksum(Checksum(0, QByteArrayView(record).sliced(4)), head), first), second);
    qToLittleEndian(crc, record.data());
    // One gathered write spares copying a large text into the head's buffer. If it stops partway,
    // the length or the checksum gives the torn record away to Parse.
    return Write_All(fd, {Piece(record), Piece(head), Piece(first), Piece(second)});
}

// Each string follows its length in UTF-8 bytes, not characters. A caption "ab" and a file name
// "x.c" give 4 + 2 + 4 + 3 = 13 bytes.
QByteArray Names_Payload(const Recovery_Names &names)
{
    const QByteArray caption = names.caption.toUtf8();
    const QByteArray file_name = names.file_name.toUtf8();
    QByteArray payload;
    Put_32(payload, quint32(caption.size()));
    payload += caption;
    Put_32(payload, quint32(file_name.size()));
    payload += file_name;
    return payload;
}

// The text being rebuilt: edits land where the last one ended, so a gap there makes a run of
// typing cost nothing, however long the text.
class Gap_Text {
public:
    explicit Gap_Text(QByteArrayView text) : bytes_(text.toByteArray()), gap_start_(bytes_.size()), gap_end_(bytes_.size()) {}

    qint64 Size() const { return bytes_.size() - (gap_end_ - gap_start_); }

    // The position counts in the text without the gap and must lie within 0 to Size(); Parse
    // checks this before calling.
    void Insert(qint64 position, QByteArrayView inserted)
    {
        Move_Gap(position);
        if (gap_end_ - gap_start_ < inserted.size()) {
            // Growing by at least half the buffer plus 4096 bytes keeps small insertions from
            // moving the tail each time. The tail shifts to the new end, which leaves the added
            // room in the gap.
            const qsizetype grow = std::max<qsizetype>(inserted.size(), bytes_.size() / 2 + 4096);
            const qsizetype tail = bytes_.size() - gap_end_;
            bytes_.resize(bytes_.size() + grow);
            std::memmove(bytes_.data() + gap_end_ + grow, bytes_.constData() + gap_end_, size_t(tail));
            gap_end_ += grow;
        }
        std::memcpy(bytes_.data() + gap_start_, inserted.data(), size_t(inserted.size()));
        gap_start_ += inserted.size();
    }

    // Erases no bytes: the gap swallows those that follow it. In "abcdef", Delete(2, 1) makes a
    // gap from 2 to 3 and leaves "ab" and "def". The caller ensures that position + length stays
    // within Size().
    void Delete(qint64 position, qint64 length)
    {
        Move_Gap(position);
        gap_end_ += length;
    }

    QByteArray Text() const
    {
        return bytes_.first(gap_start_) + bytes_.sliced(gap_end_);
    }

private:
    // Carries the bytes between the old and the new place across the gap, whose width stays the
    // same. With "ab", a gap from 2 to 3 and "def", moving to 4 copies "de" from offset 3 to 2,
    // and the gap then runs from 4 to 5. The ranges can overlap, hence memmove.
    void Move_Gap(qint64 position)
    {
        if (position < gap_start_) {
            const qsizetype moved = gap_start_ - position;
            std::memmove(bytes_.data() + gap_end_ - moved, bytes_.constData() + position, size_t(moved));
            gap_start_ -= moved;
            gap_end_ -= moved;
        } else if (position > gap_start_) {
            const qsizetype moved = position - gap_start_;
            std::memmove(bytes_.data() + gap_start_, bytes_.constData() + gap_end_, size_t(moved));
            gap_start_ += moved;
            gap_end_ += moved;
        }
    }

    QByteArray bytes_;
    qsizetype gap_start_;
    qsizetype gap_end_;
};

// A store read record by record. Every record is checked before it counts; reading stops at
// the first one that is cut short, damaged or does not fit the text (what a power cut leaves
// at the end of a file), keeping the state before it.
struct Parsed_Store {
    bool started = false;
    bool whole = false;
    Recovered_Window window;
};

Parsed_Store Parse(QByteArrayView bytes)
{
    Parsed_Store parsed;
    if (bytes.size() < qsizetype(sizeof kMagic) || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return parsed;
    std::optional<Gap_Text> text;
    bool named = false;
    qsizetype at = sizeof kMagic;
    while (bytes.size() - at >= kRecordHead) {
        const char *head = bytes.data() + at;
        const quint64 length = Get_64(head + 8);
        // The length is held against the bytes that remain before anything is sliced, so a damaged
        // length cannot reach past the end.
        if (length > quint64(bytes.size() - at - kRecordHead) || head[5] || head[6] || head[7])
            break;
        const QByteArrayView payload = bytes.sliced(at + kRecordHead, qsizetype(length));
        if (Checksum(Checksum(0, bytes.sliced(at + 4, kRecordHead - 4)), payload) != Get_32(head))
            break;
        const char kind = head[4];
        const char *p = payload.data();
        if (!parsed.started) {
            if (kind != kStart || length != kStartSize)
                break;
            parsed.started = true;
            parsed.window.run = Get_64(p);
            parsed.window.process = Get_32(p + 8);
            parsed.window.window = Get_32(p + 12);
            parsed.window.generation = Get_32(p + 16);
        } else if (kind == kNames) {
            if (length < 8)
                break;
            // In a 13-byte payload with a 2-byte caption, 2 is at most 13 - 8 = 5, and the second
            // length, at offset 6, must be 13 - 8 - 2 = 3. The caption test comes first because it
            // keeps that second read inside the payload.
            const quint64 caption = Get_32(p);
            if (caption > length - 8 || Get_32(p + 4 + caption) != length - 8 - caption)
                break;
            parsed.window.names.caption = QString::fromUtf8(payload.sliced(4, qsizetype(caption)));
            parsed.window.names.file_name = QString::fromUtf8(payload.sliced(8 + qsizetype(caption)));
            named = true;
        } else if (kind == kText) {
            text.emplace(payload);
        } else if (kind == kInsert && text && length >= 8 && Get_64(p) <= quint64(text->Size())) {
            text->Insert(qint64(Get_64(p)), payload.sliced(8));
        } else if (kind == kDelete && text && length == 16 && Get_64(p) <= quint64(text->Size()) &&
                   Get_64(p + 8) <= quint64(text->Size()) - Get_64(p)) {
            // The length was compared with Size() minus the position, not added to the position: a
            // sum of two 64-bit values could wrap round and pass.
            text->Delete(qint64(Get_64(p)), qint64(Get_64(p + 8)));
        } else {
            break;
        }
        at += kRecordHead + qsizetype(length);
    }
    // Being whole does not require reading to the end: a file torn in its last edit still counts,
    // just without that edit.
    parsed.whole = parsed.started && named && text;
    if (parsed.whole)
        parsed.window.text = text->Text();
    return parsed;
}

QByteArray Read_Whole(int fd, qint64 size)
{
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    qint64 done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, bytes.data() + done, size_t(size - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += got;
    }
    bytes.truncate(qsizetype(done));
    return bytes;
}

} // namespace

QByteArray Recovery_Folder::Default_Path()
{
    QByteArray state = qgetenv("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is to be ignored, as the XDG base directories say.
    if (!state.startsWith('/')) {
        // An unset or empty HOME falls back to the password database; a user unknown there too
        // leaves a path that starts at /.local/state.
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
    // Nanoseconds since 1970 identify the run: they begin each file name and, as the first part of
    // the key in Left_Behind, sort older runs first.
    run_ = quint64(now.tv_sec) * 1000000000ULL + quint64(now.tv_nsec);
}

std::shared_ptr<Recovery_Folder> Recovery_Folder::Open(const QByteArray &path)
{
    std::shared_ptr<Recovery_Folder> folder(new Recovery_Folder(path));
    // Every missing level is made private to the user, as the state folder should be.
    for (qsizetype slash = path.indexOf('/', 1); slash != -1; slash = path.indexOf('/', slash + 1))
        ::mkdir(path.first(slash).constData(), 0700);
    ::mkdir(path.constData(), 0700);
    // The mkdir results go unread, since a folder that already exists makes them fail too; this
    // open decides.
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0) {
        folder->Switch_Off(QStringLiteral("%1: %2").arg(QString::fromLocal8Bit(path), QString::fromLocal8Bit(std::strerror(errno))));
        return folder;
    }
    folder->directory_ = fd;
    if (::fstat(fd, &info) != 0 || info.st_uid != ::geteuid()) {
        folder->Switch_Off(QStringLiteral("%1: the folder belongs to another user").arg(QString::fromLocal8Bit(path)));
        return folder;
    }
    if ((info.st_mode & 0077) != 0)
        ::fchmod(fd, 0700);
    // Asks for the effective user, as the ownership test does. The descriptor is kept even when
    // writing is refused, so Left_Behind can still read the folder.
    if (::faccessat(fd, ".", W_OK, AT_EACCESS) != 0)
        folder->Switch_Off(QStringLiteral("%1: %2").arg(QString::fromLocal8Bit(path), QString::fromLocal8Bit(std::strerror(errno))));
    return folder;
}

Recovery_Folder::~Recovery_Folder()
{
    // The thread exists only if something was queued. It empties the queue before it ends and uses
    // directory_ meanwhile, so the join must come before the close.
    if (syncer_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        syncer_.join();
    }
    if (directory_ >= 0)
        ::close(directory_);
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
        // An empty queue at this point means that stopping_ is set; jobs still waiting at a stop
        // are flushed first.
        if (jobs_.empty())
            return;
        Sync_Job job = std::move(jobs_.front());
        jobs_.pop_front();
        // Tells Wait_For_Disk that an empty queue does not yet mean finished. The lock is then let
        // go, so a slow flush does not hold up Queue.
        busy_ = true;
        lock.unlock();
        bool synced = true;
        for (const int fd : job.files) {
            // The flush stands to the left of && so that it runs for each file even after an
            // earlier one failed. A single failure is enough to keep the obsolete files.
            synced = ::fdatasync(fd) == 0 && synced;
            ::close(fd);
        }
        if (job.folder)
            synced = ::fsync(directory_) == 0 && synced;
        // An old generation goes only once its successor is safely on the disk.
        for (const QByteArray &name : job.obsolete) {
            if (synced)
                ::unlinkat(directory_, name.constData(), 0);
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
    if (directory_ < 0)
        return windows;
    // Needs a descriptor of its own: closedir closes the one fdopendir was given, and directory_
    // must stay open.
    const int listing_fd = ::openat(directory_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *listing = listing_fd >= 0 ? ::fdopendir(listing_fd) : nullptr;
    if (!listing) {
        if (listing_fd >= 0)
            ::close(listing_fd);
        return windows;
    }
    using Key = std::tuple<quint64, quint32, quint32>;
    struct Found {
        bool whole = false;
        Recovered_Window window;
    };
    std::map<Key, Found> found;
    while (const dirent *entry = ::readdir(listing)) {
        if (entry->d_name[0] == '.')
            continue;
        const int fd = ::openat(directory_, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info {};
        // Anything but an unlocked regular file of this user yields no bytes, which Parse reports
        // as not started, so the entry is passed over.
        const bool ours = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && !File_Lock_Held(fd);
        const QByteArray bytes = ours ? Read_Whole(fd, info.st_size) : QByteArray();
        ::close(fd);
        Parsed_Store parsed = Parse(bytes);
        if (!parsed.started)
            continue;
        const Key key {parsed.window.run, parsed.window.process, parsed.window.window};
        Found &window = found[key];
        // Noted even when the file is not whole, so that Remove later deletes this generation too.
        window.window.files.push_back(entry->d_name);
        // The newest whole generation holds the text; the others only go with it.
        if (parsed.whole && (!window.whole || parsed.window.generation > window.window.generation)) {
            // The names gathered so far move into the newer window before it replaces the older
            // one; otherwise the assignment would lose them.
            parsed.window.files = std::move(window.window.files);
            window.window = std::move(parsed.window);
            window.whole = true;
        }
    }
    ::closedir(listing);
    // The map's order of run, process and window becomes the order of the result. A window without
    // a whole generation is dropped, and its files stay in the folder.
    for (auto &[key, window] : found) {
        if (window.whole)
            windows.push_back(std::move(window.window));
    }
    return windows;
}

void Recovery_Folder::Remove(const Recovered_Window &window) const
{
    for (const QByteArray &name : window.files)
        ::unlinkat(directory_, name.constData(), 0);
}

Recovery_Journal::Recovery_Journal(std::shared_ptr<Recovery_Folder> folder, quint32 window)
    : folder_(std::move(folder)), window_(window)
{
    sync_timer_.setSingleShot(true);
    sync_timer_.setInterval(kSyncDelayMs);
    QObject::connect(&sync_timer_, &QTimer::timeout, [this] { Queue_Sync(); });
}

// The flush runs on the folder's own thread, with descriptors of its own: the store may be
// closed meanwhile. The old generations' descriptors go along, keeping their locks until the
// files are gone.
void Recovery_Journal::Queue_Sync()
{
    Recovery_Folder::Sync_Job job;
    const int fd = fd_ >= 0 ? ::fcntl(fd_, F_DUPFD_CLOEXEC, 0) : -1;
    if (fd >= 0)
        job.files.push_back(fd);
    // The folder needs a flush only when an entry was added: flushing a file's data does not
    // promise that its name is on the disk.
    job.folder = new_name_;
    new_name_ = false;
    for (auto &[name, old_fd] : obsolete_) {
        job.obsolete.push_back(name);
        job.files.push_back(old_fd);
    }
    // The descriptors now belong to the job; if they stayed here, Close would close them a second
    // time.
    obsolete_.clear();
    folder_->Queue(std::move(job));
}

std::unique_ptr<Recovery_Journal> Recovery_Journal::Start(std::shared_ptr<Recovery_Folder> folder, quint32 window,
                                                          quint32 generation, const Recovery_Names &names,
                                                          QByteArrayView first, QByteArrayView second)
{
    if (!folder->On())
        return nullptr;
    std::unique_ptr<Recovery_Journal> journal(new Recovery_Journal(std::move(folder), window));
    if (!journal->Create(generation, names, first, second))
        return nullptr;
    return journal;
}

Recovery_Journal::~Recovery_Journal()
{
    Close();
}

bool Recovery_Journal::Create(quint32 generation, const Recovery_Names &names, QByteArrayView first, QByteArrayView second)
{
    const int directory = folder_->directory_;
    name_ = File_Name(generation);
    // Made without a name, locked, filled and only then named: another editor never finds a
    // store of ours unlocked or half written.
    fd_ = ::openat(directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    const bool unnamed = fd_ >= 0;
    // Some file systems do not support O_TMPFILE. There the file has its name from the start, and
    // O_EXCL refuses a name that already exists.
    if (!unnamed)
        fd_ = ::openat(directory, name_.constData(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0)
        return Fail(QString::fromLocal8Bit(folder_->path_), errno);
    if (!Hold_File_Lock(fd_))
        return Fail(QString::fromLocal8Bit(folder_->path_ + '/' + name_), errno);
    if (!Write_Head(fd_, Start_Payload(generation), names, first, second))
        return Fail(QString::fromLocal8Bit(folder_->path_ + '/' + name_), errno);
    edit_bytes_ = 0;
    unnamed_ = unnamed;
    new_name_ = true;
    Arm_Sync();
    return Publish();
}

QByteArray Recovery_Journal::Start_Payload(quint32 generation) const
{
    QByteArray start;
    Put_64(start, folder_->run_);
    Put_32(start, quint32(::getpid()));
    Put_32(start, window_);
    Put_32(start, generation);
    return start;
}

bool Recovery_Journal::Write_Head(int fd, const QByteArray &start, const Recovery_Names &names, QByteArrayView first,
                                  QByteArrayView second)
{
    return Write_All(fd, {Piece(QByteArrayView(kMagic, sizeof kMagic))}) && Write_Record(fd, kStart, start) &&
           Write_Record(fd, kNames, Names_Payload(names)) && Write_Record(fd, kText, {}, first, second);
}

std::unique_ptr<Recovery_Journal> Recovery_Journal::Prepare(std::shared_ptr<Recovery_Folder> folder, quint32 window,
                                                            quint32 generation, const Recovery_Names &names,
                                                            const QByteArray &text)
{
    if (!folder->On())
        return nullptr;
    std::unique_ptr<Recovery_Journal> journal(new Recovery_Journal(std::move(folder), window));
    Recovery_Journal &self = *journal;
    const int directory = self.folder_->directory_;
    self.name_ = self.File_Name(generation);
    // Only a file without a name can be written behind the window's back: nobody finds it
    // before the first edit names it, by which time it is whole.
    self.fd_ = ::openat(directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    // A failure here leaves the folder on. The journal's destructor closes the descriptor, and the
    // nameless file vanishes with it.
    if (self.fd_ < 0 || !Hold_File_Lock(self.fd_))
        return nullptr;
    self.unnamed_ = true;
    // The writer gets copies of what it needs and never touches the journal. Its errno comes back
    // as the result, because errno belongs to the thread that set it.
    self.body_ = std::async(std::launch::async, [fd = self.fd_, start = self.Start_Payload(generation), names, text] {
        return Write_Head(fd, start, names, text) ? 0 : errno;
    });
    return journal;
}

bool Recovery_Journal::Settle()
{
    if (!body_.valid())
        return true;
    // Blocks until the writer is done. get() also empties the future, so later calls return true
    // at once and an error is reported a single time.
    const int error = body_.get();
    if (error != 0)
        return Fail(QString::fromLocal8Bit(folder_->path_ + '/' + name_), error);
    return true;
}

bool Recovery_Journal::Publish()
{
    if (!Settle())
        return false;
    if (!unnamed_)
        return true;
    // The open file gets its first name by way of its /proc entry. AT_SYMLINK_FOLLOW makes linkat
    // link the file behind that entry, not the entry itself.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd_);
    if (::linkat(AT_FDCWD, self.constData(), folder_->directory_, name_.constData(), AT_SYMLINK_FOLLOW) != 0)
        return Fail(QString::fromLocal8Bit(folder_->path_ + '/' + name_), errno);
    unnamed_ = false;
    new_name_ = true;
    Arm_Sync();
    return true;
}

// Run 255, process 42, window 1 and generation 3 give ff-42-1-3. Left_Behind does not take names
// apart; it goes by the start record.
QByteArray Recovery_Journal::File_Name(quint32 generation) const
{
    return QByteArray::number(folder_->run_, 16) + '-' + QByteArray::number(::getpid()) + '-' +
           QByteArray::number(window_) + '-' + QByteArray::number(generation);
}

bool Recovery_Journal::Append(char kind, QByteArrayView head, QByteArrayView first, QByteArrayView second)
{
    if (fd_ < 0 || !Settle())
        return false;
    if (!Write_Record(fd_, kind, head, first, second))
        return Fail(QString::fromLocal8Bit(folder_->path_ + '/' + name_), errno);
    // The record head counts too: inserting one byte adds 16 + 8 + 1 = 25.
    edit_bytes_ += kRecordHead + head.size() + first.size() + second.size();
    Arm_Sync();
    return true;
}

// Does not publish: a changed caption alone leaves a store written ahead without a name.
bool Recovery_Journal::Names(const Recovery_Names &names)
{
    return Append(kNames, Names_Payload(names));
}

bool Recovery_Journal::Insert(qint64 position, QByteArrayView bytes)
{
    QByteArray head;
    Put_64(head, quint64(position));
    // The record goes in before the name does, so a store written ahead already holds its first
    // edit when it can first be found.
    return Append(kInsert, head, bytes) && Publish();
}

bool Recovery_Journal::Delete(qint64 position, qint64 length)
{
    QByteArray head;
    Put_64(head, quint64(position));
    Put_64(head, quint64(length));
    return Append(kDelete, head) && Publish();
}

bool Recovery_Journal::Restart(quint32 generation, const Recovery_Names &names, QByteArrayView first, QByteArrayView second)
{
    // The old generation stays locked and on the disk until the new one is there.
    obsolete_.emplace_back(name_, fd_);
    // obsolete_ now owns the old descriptor, and the next flush passes it on. If Create fails
    // instead, Fail removes both generations.
    fd_ = -1;
    return Create(generation, names, first, second);
}

void Recovery_Journal::Arm_Sync()
{
    // Not pushed back by further writes: the first unflushed one sets the time.
    if (!sync_timer_.isActive())
        sync_timer_.start();
}

void Recovery_Journal::Sync_Now()
{
    if (fd_ < 0)
        return;
    sync_timer_.stop();
    Queue_Sync();
    folder_->Wait_For_Disk();
}

bool Recovery_Journal::Fail(const QString &what, int error)
{
    folder_->Switch_Off(what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)));
    Remove();
    return false;
}

void Recovery_Journal::Remove()
{
    const int directory = folder_->directory_;
    if (body_.valid())
        body_.wait();
    // Names go before Close releases the descriptors, so another editor does not come upon a file
    // that is still listed but no longer locked.
    if (fd_ >= 0 && !unnamed_)
        ::unlinkat(directory, name_.constData(), 0);
    for (const auto &[name, fd] : obsolete_)
        ::unlinkat(directory, name.constData(), 0);
    Close();
}

// Named files stay in the folder, while a nameless one disappears with its last descriptor.
// Afterwards fd_ is -1, which makes Append return false and Sync_Now do nothing, and a second
// Close finds nothing to close.
void Recovery_Journal::Close()
{
    sync_timer_.stop();
    // The body's writer still uses the descriptor.
    if (body_.valid())
        body_.wait();
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    for (const auto &[name, fd] : obsolete_)
        ::close(fd);
    obsolete_.clear();
}

// A store torn before its text is complete gives nothing; one torn later gives the text up to the
// tear. The files list stays empty, as the bytes carry no file name.
std::optional<Recovered_Window> Read_Recovery_Store(QByteArrayView bytes)
{
    Parsed_Store parsed = Parse(bytes);
    if (!parsed.whole)
        return std::nullopt;
    return std::move(parsed.window);
}
