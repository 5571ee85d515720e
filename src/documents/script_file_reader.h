#pragma once

#include "shared/layout_cost.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// The whole content of a script file, converted from the Windows-1252 code page to the editor's
// UTF-8. No value when the path cannot be read or names something that is not a regular file
// (a directory, a named pipe, a device): reading those would block or never end. None either for
// a file of more than kLargestScriptSize bytes, which is refused before anything is read, nor
// for one with a line that would cost the editor more to lay out than a line may
// (layout_cost.h), refused as soon as the reading reaches the end of that limit.
std::optional<QByteArray> Read_Script_File(const QString &path);

// What the reading makes of a file's bytes, handed over in pieces as they are read: the text in
// the editor's UTF-8, as long as no line costs more to lay out than a line may.
class Script_Text {
public:
    void Reserve(qsizetype file_size) { content_.reserve(file_size + file_size / 8); }
    // False once the text holds a line that costs too much; it then stays false.
    bool Take(QByteArrayView ansi);
    QByteArray &Content() { return content_; }

private:
    QByteArray content_;
    Line_Cost_Check lines_;
};

// Each byte of a script is one character, and character offsets are 32-bit signed.
constexpr qint64 kLargestScriptSize = 0x7fffffff;
