#pragma once

#include <QString>

struct Work_Folder;

// Whether the listing of the working directory holds an ordinary, visible file of this name,
// matched without regard to case. A directory of that name counts as missing.
bool File_Exists(const Work_Folder &folder, const QString &name);
