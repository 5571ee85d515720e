#include "compile/file_exists.h"

#include "compile/work_file_name.h"

bool File_Exists(const QString &name)
{
    return Find_Work_File(name).has_value();
}
