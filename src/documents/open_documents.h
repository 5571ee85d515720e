#pragma once

#include "documents/frm_document.h"

#include <algorithm>
#include <memory>

class Common_Dialog;
class QMdiArea;
class Recovery_Folder;

// The open documents: the document windows in the main window's document area. The main window
// owns it and hands it to every command that works on documents; it also gives them the main
// window's shared file dialog. Every document window it creates runs close_request when it closes.
class Open_Documents {
public:
    Open_Documents(QMdiArea &area, Common_Dialog &com_dialog, Frm_Document::Close_Request_Handler close_request);

    // Creates a document window, stores it in New_Doc and loads it; the caller shows it.
    // A failure is reported and gives no window.
    Frm_Document *Load_New_Doc();
    // Shows a loaded document window; it becomes the active document.
    void Show(Frm_Document &document);
    // The active document, or none. It stays active while another window of the program has
    // the focus.
    Frm_Document *Active() const;

    // Windows loaded from now on keep their unsaved text in the recovery folder.
    void Keep_For_Recovery(std::shared_ptr<Recovery_Folder> folder) { recovery_ = std::move(folder); }

    // Windows brought back from the recovery folder carry captions up to "Script <largest>";
    // New's captions number on after them, so no two windows share one. Script_Count still
    // counts New's windows only.
    void Number_New_After(qint32 largest) { new_numbers_after_ = std::max(new_numbers_after_, largest); }
    qint32 New_Numbers_After() const { return new_numbers_after_; }

    QMdiArea &Area() const { return area_; }
    Common_Dialog &Com_Dialog() const { return com_dialog_; }

private:
    QMdiArea &area_;
    Common_Dialog &com_dialog_;
    Frm_Document::Close_Request_Handler close_request_;
    std::shared_ptr<Recovery_Folder> recovery_;
    qint32 new_numbers_after_ = 0;
};
