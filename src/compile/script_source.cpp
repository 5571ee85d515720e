#include "compile/script_source.h"

#include "shared/ansi_text.h"

Unwritable_Script::Unwritable_Script()
    : Failure(QStringLiteral("The script holds a character that the Windows-1252 code page cannot hold"))
{
}

QList<QByteArrayView> Script_Source::Pieces() const
{
    return {include_lines, text, QByteArrayView("\r\n")};
}

QByteArray Script_Source::Bytes() const
{
    return include_lines + text.toByteArray() + "\r\n";
}

Script_Source Make_Script_Source(QByteArrayView include_file, QByteArrayView editor_text)
{
    Script_Source source;
    source.include_lines.reserve(include_file.size() + 2);
    qsizetype at = 0;
    while (at < include_file.size()) {
        qsizetype end = include_file.indexOf('\r', at);
        if (end < 0)
            end = include_file.size();
        source.include_lines.append(include_file.sliced(at, end - at));
        source.include_lines.append("\r\n");
        ++source.include_line_count;
        at = end + 1;
        if (end < include_file.size() - 1 && include_file[end + 1] == '\n')
            ++at;
    }
    if (Is_Ascii(editor_text)) {
        source.text = editor_text;
        return source;
    }
    if (!Append_Utf8_As_Ansi(editor_text, source.converted_text))
        throw Unwritable_Script();
    source.text = source.converted_text;
    return source;
}
