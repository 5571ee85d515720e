#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The whole content of a script file, converted from the Windows-1252 code page to the editor's
// UTF-8. No value when the path cannot be read or names something that is not a regular file
// (a directory, a named pipe, a device): reading those would block or never end. None either for
// a file of more than kLargestScriptSize bytes, which is refused before anything is read.
std::optional<QByteArray> Read_Script_File(const QString &path);

// Each byte of a script is one character, and character offsets are 32-bit signed.
constexpr qint64 kLargestScriptSize = 0x7fffffff;
