#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The whole content of a script file, converted from the Windows-1252 code page to the editor's
// UTF-8. No value when the path cannot be read or names something that is not a regular file
// (a directory, a named pipe, a device): reading those would block or never end. None either for
// a file of more than kLargestScriptSize bytes, which is refused before anything is read, nor
// for one with a line of more than kLongestScriptLine characters, refused as soon as the reading
// reaches the end of that limit.
std::optional<QByteArray> Read_Script_File(const QString &path);

// Each byte of a script is one character, and character offsets are 32-bit signed.
constexpr qint64 kLargestScriptSize = 0x7fffffff;
// The editor lays out a line as a whole, every time it shows a part of it: beyond this length
// one line would keep the window from answering for seconds (a file that is one 50 MB line,
// or a gigabyte of NUL bytes), so such a file is no script and is not opened.
constexpr qint64 kLongestScriptLine = qint64(1) << 20;
