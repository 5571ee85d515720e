#pragma once

class Open_Documents;

// Copy, Cut and Paste between the active document and the system clipboard. Each does nothing
// without an active document and reports its own failures with the standard failure report.
//
// The Linux clipboard speaks LF: Copy puts the selection with LF line breaks, and Paste turns
// every line break of the clipboard's text (LF, CR LF or a lone CR) into the editor's CR LF.
void mnu_Copy_Click(Open_Documents &documents);
void mnu_Cut_Click(Open_Documents &documents);
void mnu_Paste_Click(Open_Documents &documents);
