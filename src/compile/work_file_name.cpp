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

QString Work_File_Entry(const QString &name)
{
    const QStringList entries =
        QDir::current().entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    return Match_Name(entries, name).value_or(name);
}
