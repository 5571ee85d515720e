#pragma once

// Reading and writing the work files of the test compile. Each operation opens, reads or
// writes, and closes its files in one go. Only regular files are read or written: a named pipe,
// a device or a folder in a work file's place is refused rather than opened for good (nothing
// waits for a pipe's other end), and the files written and the log are never reached through a
// symbolic link, so a link planted in a shared folder cannot make a run overwrite the file it
// points to. A file written must have no other name (hard link) either. A failure throws Failure naming the file and saying what is wrong with it.
// A name is looked up in the given listing of the working directory (work_file_name.h).

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

struct Work_Folder;

// The whole content of a work file, through a symbolic link too (the include file may be one
// that points into the compiler's installation).
QByteArray Read_Work_File(const Work_Folder &folder, const QString &name);

struct Work_File {
    QString name;
    // Written one after the other.
    QList<QByteArrayView> pieces;
};

// Creates each work file, or empties it when it exists, and writes its pieces. Every file's
// place is looked at before any is written: when one of them cannot be written, none is.
void Write_Work_Files(const Work_Folder &folder, const QList<Work_File> &files);

// The first line of a work file without its line break (a line ends at CR LF or at a lone CR),
// empty for an empty file. Reads no further than the first line, and at most max_length bytes
// of it, so a huge log never has to fit into memory.
QByteArray Read_First_Line(const Work_Folder &folder, const QString &name, qsizetype max_length);
