#include "documents/file_commands.h"

#include "documents/com_dialog.h"
#include "documents/frm_document.h"
#include "documents/loaded_forms.h"
#include "documents/open_documents.h"
#include "documents/script_file_reader.h"
#include "documents/write_doc_file.h"
#include "editor/text_box.h"
#include "platform/failure_report.h"
#include "platform/platform.h"
#include "shared/mod_var.h"

#include <QPointer>

#include <memory>

namespace {

const QString kFileFilter = QStringLiteral("All Types (*.*)|*.*|Text Files (*.txt)|*.txt");

// A name whose tail is shorter than this is not written by Save As.
constexpr qint32 kShortestTail = 4;

// Read afresh before every dialog; the program never writes it.
void Read_Active_Dir()
{
    Mod_Var::Active_Dir_Value = platform::Sys().settings->Get_Setting(
        QStringLiteral("Tessivo"), QStringLiteral("Attitudes"), QStringLiteral("Active_Dir"),
        QStringLiteral("C:\\"));
}

Common_Dialog &Prepared_Dialog(Open_Documents &documents)
{
    Read_Active_Dir();
    Common_Dialog &dialog = documents.Com_Dialog();
    dialog.InitDir = Mod_Var::Active_Dir_Value;
    dialog.Filter = kFileFilter;
    return dialog;
}

bool Is_Loaded_Caption(const QString &name)
{
    for (qsizetype position = 1; position < Loaded_Forms::Count(); ++position) {
        if (Loaded_Forms::Caption(position) == name)
            return true;
    }
    return false;
}

// A failed write leaves the document without a file, so the next Save asks for a name again.
// When a character the file's code page cannot hold was the cause, it is selected once the box
// is closed: the box cannot say more than it does, and the character may well look like nothing.
void Write_Or_Report(Frm_Document *document, const QString &file_name)
{
    QPointer<Frm_Document> guard(document);
    const Write_Outcome outcome = Write_Doc_File(*document, file_name, true);
    if (outcome == Write_Outcome::Written)
        return;
    platform::Sys().boxes->Show({QStringLiteral("Unkown error while saving file ") + file_name,
                                 platform::Box_Icon::Critical, platform::Box_Buttons::Ok,
                                 QStringLiteral("File Save Error")});
    if (!guard)
        return;
    guard->Set_File_Name(QString());
    if (outcome != Write_Outcome::Unwritable_Character)
        return;
    if (const std::optional<Frm_Document::Unwritable_Character> found = guard->First_Unwritable_Character())
        guard->Select_Character(found->offset);
}

// A text larger than a screen reader is told of goes into a box of its own as it is read; a
// smaller one costs little to copy, and goes in as any text does, told as any is.
struct Loading_Box : Script_Sink {
    std::unique_ptr<Text_Box> box;
    bool Begin(qsizetype file_size, qsizetype expected) override
    {
        if (file_size <= Text_Box::kLargestToldChange)
            return false;
        box = std::make_unique<Text_Box>();
        box->Begin_Loading(expected);
        return true;
    }
    void Take(QByteArrayView utf8) override { box->Append_Loaded(utf8); }
};

} // namespace

void Count_Extension(const QString &file_name)
{
    Mod_Var::Ext_Length = 0;
    for (const QChar character : file_name) {
        if (character == QLatin1Char('.'))
            Mod_Var::Ext_Length = 1;
        else
            Mod_Var::Ext_Length += 1;
    }
}

void mnu_Open_Click(Open_Documents &documents)
{
    // A file that is missing or cannot be read ends Open without a word, with an empty window
    // captioned with its name. A file the editor will not take is refused with the reason before
    // any window is made: an empty window would pass for an empty script, and a Save onto its
    // name would replace the real file.
    try {
        Common_Dialog &dialog = Prepared_Dialog(documents);
        if (!dialog.ShowOpen())
            return;
        const QString name = dialog.FileName;
        Mod_Var::Open_File_Name = name;
        if (Is_Loaded_Caption(name))
            return;
        if (name.size() < 3)
            return;
        // A large file is read into a box of its own, which the window's box then takes the
        // text from, so that no copy of the whole text is made on the way.
        Loading_Box loaded;
        const Script_File_Reading reading = Read_Script_File(name, &loaded);
        if (!reading.refusal.isEmpty()) {
            Report_Failure(reading.refusal);
            return;
        }
        QPointer<Frm_Document> document = documents.Load_New_Doc();
        if (!document)
            return;
        documents.Show(*document);
        document->Set_Caption(name);
        if (!reading.text || !document)
            return;
        if (loaded.box)
            document->Set_Loaded_Text(*loaded.box, name);
        else
            document->Set_Text(*reading.text, name);
    } catch (const std::exception &) {
    }
}

void mnu_Save_Click(Open_Documents &documents)
{
    Run_Reporting_Failures([&documents] {
        Frm_Document *document = documents.Active();
        if (!document)
            return;
        if (document->File_Name().isEmpty()) {
            mnu_Save_As_Click(documents);
            return;
        }
        Write_Or_Report(document, document->File_Name());
    });
}

void mnu_Save_As_Click(Open_Documents &documents)
{
    Run_Reporting_Failures([&documents] {
        QPointer<Frm_Document> document = documents.Active();
        if (!document)
            return;
        QString name;
        // Up to the choice of a name, a failure ends Save As without a word.
        try {
            Common_Dialog &dialog = Prepared_Dialog(documents);
            if (!dialog.ShowSave())
                return;
            name = dialog.FileName;
        } catch (const std::exception &) {
            return;
        }
        if (!document)
            return;
        document->Set_File_Name(name);
        Count_Extension(name);
        if (Mod_Var::Ext_Length < kShortestTail)
            return;
        Write_Or_Report(document, name);
    });
}
