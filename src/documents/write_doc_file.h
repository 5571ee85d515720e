#pragma once

#include <QString>

class Frm_Document;

// A write that did not happen failed either way; the second names the one cause the user can
// mend in the text itself.
enum class Write_Outcome { Written, Failed, Unwritable_Character };

// Writes the document's whole text to the file at the path, in the Windows-1252 code page,
// followed by CR LF when asked. Failed when the file cannot be created or written or is
// read-only; Unwritable_Character when the text holds a character the code page cannot hold.
// The old file is then left untouched.
Write_Outcome Write_Doc_File(Frm_Document &document, const QString &path, bool append_crlf);
