#include "compile/work_file_name.h"

#include "shared/name_match.h"

#include <QDir>
#include <QFileInfo>

Work_Folder List_Work_Folder()
{
    Work_Folder folder;
    const QFileInfoList infos =
        QDir::current().entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &info : infos) {
        folder.all_entries.append(info.fileName());
        // Only ordinary files count: no directories, no hidden files, no devices or broken links.
        if (info.isFile() && !info.isHidden())
            folder.entries.append(info.fileName());
    }
    return folder;
}

std::optional<QString> Find_Work_File(const Work_Folder &folder, const QString &name)
{
    return Match_Name(folder.entries, name);
}

QString Work_File_Name(const Work_Folder &folder, const QString &name)
{
    return Find_Work_File(folder, name).value_or(name);
}

QString Work_File_Entry(const Work_Folder &folder, const QString &name)
{
    return Match_Name(folder.all_entries, name).value_or(name);
}
