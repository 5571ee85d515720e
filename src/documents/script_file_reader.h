#pragma once

#include "shared/layout_cost.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// What reading a script file came to.
struct Script_File_Reading {
    // The whole content, converted from the Windows-1252 code page to the editor's UTF-8. No
    // value when the path cannot be read or names something that is not a regular file (a
    // directory, a named pipe, a device: reading those would block or never end), nor when the
    // file is refused. Empty when the text went to the sink given to Read_Script_File, which
    // then took it (Script_Sink::Begin).
    std::optional<QByteArray> text;
    // Why the editor will not take the file, in a sentence that names it; empty when it takes it
    // or could not read it at all. A file of more than kLargestScriptSize bytes is refused before
    // anything is read; one with a line that would cost the editor more to lay out than a line
    // may (layout_cost.h), as soon as the reading reaches the end of that limit.
    QString refusal;
};
// Where the text of a file may go as it is read, a piece at a time, instead of into text: a
// box of its own, for a window's box to take it from there, so that no copy of the whole text
// is made on the way (Text_Box::Begin_Loading).
class Script_Sink {
public:
    virtual ~Script_Sink() = default;
    // Whether it takes the text of a file of so many bytes; if so, about as many bytes of text
    // as will come.
    virtual bool Begin(qsizetype file_size, qsizetype expected) = 0;
    // Each piece in turn, converted and checked.
    virtual void Take(QByteArrayView utf8) = 0;
};
Script_File_Reading Read_Script_File(const QString &path, Script_Sink *into = nullptr);

// The sentence that refuses a file for what went over a limit of the layout, naming the line or
// lines (counted from 1), how many characters they hold and the limit, in characters too. rest
// is what followed of the (last) line after what the check had read of it.
QString Line_Refusal(const QString &path, const Line_Cost_Check::Excess &excess, const Line_Rest &rest);

// What the reading makes of a file's bytes, handed over in pieces as they are read: the text in
// the editor's UTF-8, as long as no line costs more to lay out than a line may.
class Script_Text {
public:
    Script_Text() = default;
    // Each piece, once converted and checked, goes to the sink instead of staying in Content().
    explicit Script_Text(Script_Sink *sink) : sink_(sink) {}
    void Reserve(qsizetype file_size)
    {
        if (!sink_)
            content_.reserve(file_size + file_size / 8);
    }
    // False once the text holds a line that costs too much; it then stays false.
    bool Take(QByteArrayView ansi);
    QByteArray &Content() { return content_; }
    const Line_Cost_Check &Lines() const { return lines_; }
    // Once Take has refused a line: what of it follows what the check looked at in the last
    // piece, and whether the line ends in that piece.
    Line_Rest Rest_Of_Line() const;

private:
    Script_Sink *sink_ = nullptr;
    QByteArray content_;
    qsizetype last_piece_ = 0;
    Line_Cost_Check lines_;
};

// Each byte of a script is one character, and character offsets are 32-bit signed.
constexpr qint64 kLargestScriptSize = 0x7fffffff;
