#include "documents/new_document.h"

#include "app/mdi_frm_main.h"
#include "documents/frm_document.h"
#include "shared/failure_report.h"
#include "shared/mod_var.h"

void mnu_New_Click()
{
    Run_Reporting_Failures([] {
        Mod_Var::Main_Form->Load_New_Doc();
        Frm_Document *document = Mod_Var::New_Doc;
        if (!document)
            return;
        Mod_Var::Script_Count += 1;
        document->Set_Caption(QStringLiteral("Script ") + QString::number(Mod_Var::Script_Count));
        Mod_Var::Main_Form->Show_Document(document);
    });
}
