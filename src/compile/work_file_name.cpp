#include "compile/work_file_name.h"

#include "shared/name_match.h"

#include <QDir>

std::optional<QString> Find_Work_File(const QString &name)
{
    // Only ordinary files count: no directories, no hidden files, no devices or broken links.
    return Match_Name(QDir::current().entryList(QDir::Files, QDir::Name), name);
}

QString Work_File_Name(const QString &name)
{
    return Find_Work_File(name).value_or(name);
}
