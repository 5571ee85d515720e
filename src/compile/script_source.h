#pragma once

// The compiler's input "script.bas": the include file's lines, then the script.

#include "platform/failure_report.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QtGlobal>

// The file in three pieces, written one after the other: the include file's lines; the script,
// which is the editor's own bytes when they are plain ASCII (the same in the code page, so a
// large script is not copied) and their conversion otherwise; the closing CR LF.
struct Script_Source {
    QByteArray include_lines;
    QByteArray converted_text;
    // The editor's bytes, or converted_text; valid until the editor's text next changes.
    QByteArrayView text;
    qint64 include_line_count = 0;

    QList<QByteArrayView> Pieces() const;
    QByteArray Bytes() const;
};

// The refusal of a script that holds a character the code page cannot hold.
class Unwritable_Script : public Failure {
public:
    Unwritable_Script();
};

// Every line of the include file followed by CR LF, then the editor's text (UTF-8) in the
// Windows-1252 code page followed by CR LF. A line of the include file ends at CR LF or at a
// lone CR; a lone LF stays part of its line; a last line without a break is still a line.
// Throws Unwritable_Script when the text holds a character the code page cannot hold.
Script_Source Make_Script_Source(QByteArrayView include_file, QByteArrayView editor_text);
