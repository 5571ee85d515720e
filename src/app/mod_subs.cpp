#include "app/mod_subs.h"

#include "app/mdi_frm_main.h"
#include "app/recovery_question.h"
#include "documents/loaded_forms.h"
#include "platform/failure_report.h"
#include "shared/mod_var.h"
#include "recovery/recovery_folder.h"

#include <QApplication>

void End_With_The_Last_Window()
{
    // Qt's own rule leaves tool windows such as the search dialog out of its count.
    QApplication::setQuitOnLastWindowClosed(false);
    Loaded_Forms::When_Last_Closed([] { QCoreApplication::quit(); });
}

int Main()
{
    End_With_The_Last_Window();
    bool started = false;
    Run_Reporting_Failures([&started] {
        Mod_Var::Main_Form = new Mdi_Frm_Main;
        Mod_Var::Main_Form->Load();
        Mod_Var::Main_Form->show();
        Mod_Var::Close_Without_Save = 0;
        started = true;
        Start_Recovery(Mod_Var::Main_Form->Documents(), Recovery_Folder::Default_Path());
    });
    return started ? QApplication::exec() : 1;
}
