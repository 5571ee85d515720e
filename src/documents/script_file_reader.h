#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The whole content of a script file, read in one go. No value when the path cannot be read or
// names something that is not a regular file (a directory, a named pipe, a device): reading
// those would block or never end.
std::optional<QByteArray> Read_Script_File(const QString &path);
