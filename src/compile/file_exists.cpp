#include "compile/file_exists.h"

#include "compile/work_file_name.h"

bool File_Exists(const Work_Folder &folder, const QString &name)
{
    return Find_Work_File(folder, name).has_value();
}
