#pragma once

#include <QByteArray>

// A save writes the new content under a hidden name beside its target and renames it over the
// target at the end. A save that never ended (the editor was killed, the machine lost power)
// leaves that file behind; these routines name such files and clear them away again. A save
// holds the file lock (shared/file_lock.h) on its file while it writes it; where the file system
// keeps no locks, the process id in the name stands alone.

// The hidden name for the new content of a save made by the process with the given id.
QByteArray Save_Temporary_Name(qint64 process_id, quint32 tag);

// Removes from the directory the files a save left behind: regular files of this user, named as
// a save names them, that nobody holds the lock of and whose writer no longer runs (or that have
// not changed for so long that their process id now names some other process). Symbolic links,
// directories and every other name are left alone, as is the file named keep.
void Remove_Save_Leftovers(const QByteArray &directory, const QByteArray &keep = QByteArray());
