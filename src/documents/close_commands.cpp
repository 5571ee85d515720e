#include "documents/close_commands.h"

#include "documents/com_dialog.h"
#include "documents/frm_document.h"
#include "documents/loaded_forms.h"
#include "documents/open_documents.h"
#include "documents/write_doc_file.h"
#include "platform/failure_report.h"
#include "platform/platform.h"
#include "shared/mod_var.h"
#include "shared/program_busy.h"

#include <QMdiSubWindow>
#include <QPointer>

namespace {

// The name a document without a file is saved under while closing; none when the user cancels.
std::optional<QString> Choose_Name(Common_Dialog *com_dialog)
{
    if (!com_dialog)
        return std::nullopt;
    // No initial directory here: the dialog starts where its last use left it.
    com_dialog->Filter = QStringLiteral("*.*|*.*");
    if (!com_dialog->ShowSave())
        return std::nullopt;
    return com_dialog->FileName;
}

bool Save_Before_Closing(QPointer<Frm_Document> document, Common_Dialog *com_dialog)
{
    if (!document)
        return false;
    if (!document->File_Name().isEmpty())
        return Write_Doc_File(*document, document->File_Name(), false) == Write_Outcome::Written;
    const std::optional<QString> name = Choose_Name(com_dialog);
    // The dialog runs its own event loop; the window may be gone when it returns.
    if (!name || !document || Write_Doc_File(*document, *name, false) != Write_Outcome::Written)
        return false;
    document->Set_Caption(*name);
    document->Set_File_Name(*name);
    return true;
}

// Passes of Close All: the window at position 1 is asked each time, never the pass number.
void Close_Passes(qint16 close_without_save)
{
    const qsizetype passes = Loaded_Forms::Count() - 1;
    for (qsizetype pass = 0; pass < passes; ++pass) {
        Mod_Var::Close_Without_Save = close_without_save;
        Loaded_Forms::Close(1);
    }
}

} // namespace

bool Close_Request(Frm_Document &document, Common_Dialog *com_dialog)
{
    // A document stays while the compiler runs on it or another one.
    if (Program_Busy())
        return false;
    if (Mod_Var::Close_Without_Save == 1)
        return true;
    try {
        QPointer<Frm_Document> closing(&document);
        const platform::Box_Answer answer = platform::Sys().boxes->Show(
            {QStringLiteral("Save ") + document.Caption() + QStringLiteral(" before closing?"),
             platform::Box_Icon::Question, platform::Box_Buttons::Yes_No_Cancel, QStringLiteral("Save File?")});
        switch (answer) {
        case platform::Box_Answer::Yes: return Save_Before_Closing(closing, com_dialog);
        case platform::Box_Answer::No: return true;
        default: return false;
        }
    } catch (const std::exception &) {
        return false;
    }
}

void mnu_Close_Click(Open_Documents &documents)
{
    Run_Reporting_Failures([&documents] {
        Frm_Document *document = documents.Active();
        if (!document)
            return;
        if (QMdiSubWindow *sub = document->Sub_Window())
            sub->close();
    });
}

void mnu_Close_All_Click()
{
    Run_Reporting_Failures([] { Close_Passes(0); });
}

void mnu_Close_All_Without_Save_Click(Open_Documents &documents)
{
    Run_Reporting_Failures([&documents] {
        if (!documents.Active())
            return;
        const platform::Box_Answer answer = platform::Sys().boxes->Show(
            {QStringLiteral("Are you sure you want to close everything without saving?"),
             platform::Box_Icon::Question, platform::Box_Buttons::Yes_No, std::nullopt});
        if (answer != platform::Box_Answer::Yes)
            return;
        // Whatever happens in the passes, the prompts are on again afterwards.
        struct Flag_Reset {
            ~Flag_Reset() { Mod_Var::Close_Without_Save = 0; }
        } reset;
        Close_Passes(1);
    });
}
