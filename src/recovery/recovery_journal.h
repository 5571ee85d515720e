#pragma once

// One window's store while its text is unsaved: its generations and its writing ahead.
//
// The store holds where it belongs, the window's caption and file name, the whole text once,
// and then every insertion and deletion as it happens. Every record is written (reaches the
// operating system) at once; a single-shot timer armed by a write has the folder's thread flush
// it to the disk within a second. When the edits have grown as large as the text, the store
// starts afresh with the whole text in a new file (a new generation), and the old file goes
// once the new one is on the disk.
//
// A text just read from a file can be written ahead, on a thread of its own, into a file that
// has no name yet: the first edit waits for it (if it is not done already), appends itself and
// names the file, so the first key after opening a large script does not write the whole
// script. A crash before that leaves nothing, as the window's text is still in its file.

#include "recovery/recovery_folder.h"
#include "recovery/store_format.h"
#include "shared/descriptor.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QTimer>

#include <future>
#include <memory>
#include <utility>
#include <vector>

// Every call that writes returns false once the store can no longer be written; the folder is
// then off and the store's files are gone.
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
    Descriptor fd_;
    QByteArray name_;
    // Files of older generations (name, still open and locked), and whether a name was added
    // since the last flush.
    std::vector<std::pair<QByteArray, Descriptor>> obsolete_;
    bool new_name_ = false;
    // Not named yet (written ahead, or being written).
    bool unnamed_ = false;
    // The writing ahead: 0 or the error it met.
    std::future<int> body_;
    qint64 edit_bytes_ = 0;
    QTimer sync_timer_;
};
