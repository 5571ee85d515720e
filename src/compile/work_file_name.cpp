#include "compile/work_file_name.h"

#include <QDir>

std::optional<QString> Find_Work_File(const QString &name)
{
    // Only ordinary files count: no directories, no hidden files, no devices or broken links.
    const QStringList entries = QDir::current().entryList(QDir::Files, QDir::Name);
    std::optional<QString> found;
    for (const QString &entry : entries) {
        if (entry == name)
            return entry;
        if (!found && entry.compare(name, Qt::CaseInsensitive) == 0)
            found = entry;
    }
    return found;
}

QString Work_File_Name(const QString &name)
{
    return Find_Work_File(name).value_or(name);
}
