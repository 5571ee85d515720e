#pragma once

#include <QString>

// Whether the working directory holds an ordinary, visible file of this name, matched without
// regard to case. A directory of that name counts as missing.
bool File_Exists(const QString &name);
