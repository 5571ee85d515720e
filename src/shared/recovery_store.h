#pragma once

// The recovery store: on disk, what it takes to rebuild a document window whose text is not
// safely in a file, so that a crash, a kill, Exit or a power cut loses no typed text.
//
// Each window that has unsaved changes keeps one store file in the recovery folder: a sequence
// of records, each with its own checksum: where it belongs (the editor's run, the window),
// the window's caption and file name, the whole text once, and then every insertion and
// deletion as it happens. Every record is written (reaches the operating system) at once; a
// single-shot timer armed by a write flushes it to the disk within a second, on a thread of its
// own so that a slow disk never holds up a key. When the edits have grown as large as the text,
// the store starts afresh with the whole text in a new file, and the old file goes once the new
// one is on the disk.
//
// A text just read from a file can be written ahead, on a thread of its own, into a file that
// has no name yet: the first edit waits for it (if it is not done already), appends itself and
// names the file, so the first key after opening a large script does not write the whole
// script. A crash before that leaves nothing, as the window's text is still in its file.
//
// A running editor holds a lock on each of its store files, so another editor never takes
// them; a file whose lock nobody holds was left by an editor that has ended.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QTimer>

#include <condition_variable>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

// The caption and file name that a window had.
struct Recovery_Names {
    QString caption;
    QString file_name;
    bool operator==(const Recovery_Names &) const = default;
};

// A window's text as a store left it: the last state that every record up to it confirms.
struct Recovered_Window {
    Recovery_Names names;
    QByteArray text;
    // Where it came from, for the order of the windows: the run's start, its process, the
    // window's number in that run.
    quint64 run = 0;
    quint32 process = 0;
    quint32 window = 0;
    quint32 generation = 0;
    // Every file of this window in the folder, older generations included.
    std::vector<QByteArray> files;
};

class Recovery_Journal;

// The folder of the stores, one per run. Once a store cannot be written (the disk is full, the
// folder unwritable) recovery is off for the rest of the run, said once on stderr; editing and
// saving go on as ever.
class Recovery_Folder {
public:
    // $XDG_STATE_HOME/velk-ide/recovery, or ~/.local/state/velk-ide/recovery.
    static QByteArray Default_Path();

    // Opens the folder, making it (and its parents) private to the user where it is missing.
    // The result may already be off.
    static std::shared_ptr<Recovery_Folder> Open(const QByteArray &path);

    ~Recovery_Folder();
    Recovery_Folder(const Recovery_Folder &) = delete;
    Recovery_Folder &operator=(const Recovery_Folder &) = delete;

    bool On() const { return directory_ >= 0 && !off_; }
    // Turns recovery off for the rest of the run; says why on stderr the first time.
    void Switch_Off(const QString &why);
    const QByteArray &Path() const { return path_; }

    // A number for a new window of this run.
    quint32 Next_Window() { return ++windows_; }

    // The windows that editors which no longer run left with unsaved text, oldest run first,
    // each run's windows in the order they were opened. Stores that a running editor holds,
    // and files that are no whole store, are left out.
    std::vector<Recovered_Window> Left_Behind() const;
    // Removes every file of a window that Left_Behind gave.
    void Remove(const Recovered_Window &window) const;

    // Waits until everything queued for the disk is there.
    void Wait_For_Disk();

private:
    friend class Recovery_Journal;

    struct Sync_Job {
        std::vector<int> files;        // descriptors of our own, closed after the sync
        bool folder = false;           // a name was added: the folder's entry too
        std::vector<QByteArray> obsolete; // names to remove once the files are on the disk
    };

    explicit Recovery_Folder(const QByteArray &path);
    void Queue(Sync_Job job);
    void Sync_Loop();

    QByteArray path_;
    int directory_ = -1;
    bool off_ = false;
    quint64 run_ = 0;
    quint32 windows_ = 0;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Sync_Job> jobs_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread syncer_;
};

// One window's store while its text is unsaved. Every call that writes returns false once the
// store can no longer be written; the folder is then off and the store's files are gone.
class Recovery_Journal {
public:
    // Starts a store with the names and the whole text (given as the pieces it lies in).
    static std::unique_ptr<Recovery_Journal> Start(std::shared_ptr<Recovery_Folder> folder, quint32 window,
                                                   quint32 generation, const Recovery_Names &names,
                                                   QByteArrayView first, QByteArrayView second = {});
    // Writes a clean text's store ahead, without a name: it is named (and so kept) by the first
    // edit. Null when that cannot be done; the first edit then starts the store itself.
    static std::unique_ptr<Recovery_Journal> Prepare(std::shared_ptr<Recovery_Folder> folder, quint32 window,
                                                     quint32 generation, const Recovery_Names &names,
                                                     const QByteArray &text);
    // Closes the store and keeps its files: they outlive the run.
    ~Recovery_Journal();
    Recovery_Journal(const Recovery_Journal &) = delete;
    Recovery_Journal &operator=(const Recovery_Journal &) = delete;

    bool Names(const Recovery_Names &names);
    // Names a store that was written ahead, once it is whole: from now on it is kept.
    bool Publish();
    bool Insert(qint64 position, QByteArrayView bytes);
    bool Delete(qint64 position, qint64 length);
    // Starts a new generation with the whole text; the old one goes once this is on the disk.
    bool Restart(quint32 generation, const Recovery_Names &names, QByteArrayView first, QByteArrayView second = {});

    // The bytes of edits written since the whole text.
    qint64 Edit_Bytes() const { return edit_bytes_; }

    // Puts everything on the disk now, before returning.
    void Sync_Now();
    // Removes the store's files.
    void Remove();

private:
    Recovery_Journal(std::shared_ptr<Recovery_Folder> folder, quint32 window);
    bool Create(quint32 generation, const Recovery_Names &names, QByteArrayView first, QByteArrayView second);
    static bool Write_Head(int fd, const QByteArray &start, const Recovery_Names &names, QByteArrayView first,
                           QByteArrayView second = {});
    QByteArray Start_Payload(quint32 generation) const;
    QByteArray File_Name(quint32 generation) const;
    // Waits for the text written ahead; false when it could not be written.
    bool Settle();
    bool Append(char kind, QByteArrayView head, QByteArrayView first = {}, QByteArrayView second = {});
    bool Fail(const QString &what, int error);
    void Arm_Sync();
    void Queue_Sync();
    void Close();

    std::shared_ptr<Recovery_Folder> folder_;
    quint32 window_;
    int fd_ = -1;
    QByteArray name_;
    // Files of older generations (name, still open and locked), and whether a name was added
    // since the last flush.
    std::vector<std::pair<QByteArray, int>> obsolete_;
    bool new_name_ = false;
    // Not named yet (written ahead, or being written).
    bool unnamed_ = false;
    // The writing ahead: 0 or the error it met.
    std::future<int> body_;
    qint64 edit_bytes_ = 0;
    QTimer sync_timer_;
};

// What a store file holds, when it is a whole store: the state after the last good record.
std::optional<Recovered_Window> Read_Recovery_Store(QByteArrayView bytes);
