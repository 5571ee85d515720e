#pragma once

// The recovery folder: where each window that has unsaved changes keeps one store file (see
// store_format.h for what a store holds, recovery_journal.h for how a window writes it), the
// start-up listing of what editors that have ended left behind, and the thread that puts the
// stores on the disk, so that a slow disk never holds up a key.
//
// A running editor holds a lock on each of its store files, so another editor never takes
// them; a file whose lock nobody holds was left by an editor that has ended.

#include "recovery/store_format.h"
#include "shared/descriptor.h"

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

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

    bool On() const { return directory_.Get() >= 0 && !off_; }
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
        std::vector<Descriptor> files;    // descriptors of our own, closed after the sync
        bool folder = false;              // a name was added: the folder's entry too
        std::vector<QByteArray> obsolete; // names to remove once the files are on the disk
    };

    explicit Recovery_Folder(const QByteArray &path);
    void Queue(Sync_Job job);
    void Sync_Loop();

    QByteArray path_;
    Descriptor directory_;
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
