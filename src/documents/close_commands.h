#pragma once

class Common_Dialog;
class Frm_Document;
class Open_Documents;

// The close request of a document window, run on every way it closes. Unless Close_Without_Save
// is set, it asks whether to save the script first. Yes writes the text as it stands to the
// document's file, or to a name chosen in the shared dialog (com_dialog; none: such a document
// cannot be saved while closing). Returns whether the close is granted; any failure while asking
// or saving refuses it without a word and leaves the document as it was.
bool Close_Request(Frm_Document &document, Common_Dialog *com_dialog);

// Close: runs the active document's close request.
void mnu_Close_Click(Open_Documents &documents);
// Close All: asks every loaded window after the main window to close, always the first of them,
// once for each window that was loaded when it started.
void mnu_Close_All_Click();
// Close All Without Save: after a confirmation, closes every window as Close All does, with no
// save prompts.
void mnu_Close_All_Without_Save_Click(Open_Documents &documents);
