#pragma once

// A fresh run for a widget test: the fake platform, the shared variables at their start values,
// and the main window loaded and shown.

#include "app/mdi_frm_main.h"
#include "platform/fake_platform.h"
#include "shared/mod_var.h"

#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

struct Main_Window_Fixture {
    platform::Fakes fakes{};
    Mdi_Frm_Main *main = nullptr;

    void Start()
    {
        Mod_Var::Reset();
        fakes = platform::Install_Fakes();
        main = new Mdi_Frm_Main;
        Mod_Var::Main_Form = main;
        main->Load();
        main->show();
    }

    void Finish()
    {
        delete main;
        main = nullptr;
        Mod_Var::Reset();
    }
};

// The window's client area below its menu bar, as its bands lie: from the toolbar's top edge to
// the status bar's bottom edge, over the whole width.
inline QRect Client_Area_Below_Menu(Mdi_Frm_Main &main)
{
    return QRect(QPoint(0, main.tbToolBar()->geometry().top()),
                 QPoint(main.width() - 1, main.statusBar()->geometry().bottom()));
}
