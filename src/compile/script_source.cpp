#include "compile/script_source.h"

#include "platform/failure_report.h"
#include "shared/ansi_text.h"

Script_Source Make_Script_Source(QByteArrayView include_file, QByteArrayView editor_text)
{
    Script_Source source;
    source.bytes.reserve(include_file.size() + editor_text.size() + 2);
    qsizetype at = 0;
    while (at < include_file.size()) {
        qsizetype end = include_file.indexOf('\r', at);
        if (end < 0)
            end = include_file.size();
        source.bytes.append(include_file.sliced(at, end - at));
        source.bytes.append("\r\n");
        ++source.include_line_count;
        at = end + 1;
        if (end < include_file.size() - 1 && include_file[end + 1] == '\n')
            ++at;
    }
    if (!Append_Utf8_As_Ansi(editor_text, source.bytes))
        throw Failure(QStringLiteral("The script holds a character that the Windows-1252 code page cannot hold"));
    source.bytes.append("\r\n");
    return source;
}
