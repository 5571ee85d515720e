#include "documents/new_document.h"

#include "documents/frm_document.h"
#include "documents/open_documents.h"
#include "platform/failure_report.h"
#include "shared/mod_var.h"

void mnu_New_Click(Open_Documents &documents)
{
    Run_Reporting_Failures([&documents] {
        Frm_Document *document = documents.Load_New_Doc();
        if (!document)
            return;
        Mod_Var::Script_Count += 1;
        document->Set_Caption(QStringLiteral("Script ") + QString::number(Mod_Var::Script_Count + documents.New_Numbers_After()));
        documents.Show(*document);
    });
}
