#include "compile/work_file_name.h"

#include "shared/name_match.h"

#include <QDir>

Work_Folder List_Work_Folder()
{
    // Only ordinary files count: no directories, no hidden files, no devices or broken links.
    return {QDir::current().entryList(QDir::Files, QDir::Name)};
}

std::optional<QString> Find_Work_File(const Work_Folder &folder, const QString &name)
{
    return Match_Name(folder.entries, name);
}

QString Work_File_Name(const Work_Folder &folder, const QString &name)
{
    return Find_Work_File(folder, name).value_or(name);
}
