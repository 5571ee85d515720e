#pragma once

// Reading and writing the work files of the test compile. Each operation opens, reads or
// writes, and closes its file in one go; a failure throws Failure with the file system's own
// description of what went wrong. A name is looked up in the given listing of the working
// directory (work_file_name.h).

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

struct Work_Folder;

// The whole content of a work file.
QByteArray Read_Work_File(const Work_Folder &folder, const QString &name);

// Creates the work file, or empties it when it exists, and writes the bytes.
void Write_Work_File(const Work_Folder &folder, const QString &name, QByteArrayView bytes);
// The same for bytes in pieces, written one after the other.
void Write_Work_File(const Work_Folder &folder, const QString &name, const QList<QByteArrayView> &pieces);

// The first line of a work file without its line break (a line ends at CR LF or at a lone CR),
// empty for an empty file. Reads no further than the first line, and at most max_length bytes
// of it, so a huge log never has to fit into memory.
QByteArray Read_First_Line(const Work_Folder &folder, const QString &name, qsizetype max_length);
