#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The whole content of a script file, converted from the Windows-1252 code page to the editor's
// UTF-8. No value when the path cannot be read or names something that is not a regular file
// (a directory, a named pipe, a device): reading those would block or never end.
std::optional<QByteArray> Read_Script_File(const QString &path);
