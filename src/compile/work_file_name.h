#pragma once

// The work files of the test compile are named by bare names in the working directory and
// matched without regard to case, as on the compiler's home platform: "velk.inc" reads an
// existing "VELK.INC", and writing "script.bas" rewrites an existing "SCRIPT.BAS" rather than
// creating a second file beside it.

#include <QString>
#include <QStringList>

#include <optional>

// The working directory's ordinary, visible files at one moment. A run lists the directory once
// and looks every work file up in that listing, rather than listing it again for each name.
struct Work_Folder {
    // The ordinary, visible files (a link to one counts as one).
    QStringList entries;
    // Every entry of any kind, hidden ones, links, pipes and folders too.
    QStringList all_entries;
};

// Lists the working directory now.
Work_Folder List_Work_Folder();

// The entry of the listing that a name stands for: an ordinary, visible file whose name matches
// without regard to case (the exact spelling wins when there are several). No value when there
// is none.
std::optional<QString> Find_Work_File(const Work_Folder &folder, const QString &name);

// The file to open for a name: the matching entry, or the name as given when there is none.
QString Work_File_Name(const Work_Folder &folder, const QString &name);

// The entry to write for a name: whatever matches, of any kind (a link, a named pipe, a folder
// all stand in the file's place and are refused when written), or the name as given.
QString Work_File_Entry(const Work_Folder &folder, const QString &name);
