#pragma once

#include <QString>

class Frm_Document;

enum class Write_Outcome { Written, Failed };

// Writes the document's whole text to the file at the path, in the Windows-1252 code page,
// followed by CR LF when asked. Failed when the file cannot be created or written, is read-only,
// or the text holds a character the code page cannot hold; the old file is then left untouched.
Write_Outcome Write_Doc_File(Frm_Document &document, const QString &path, bool append_crlf);
