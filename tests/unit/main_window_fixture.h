#pragma once

// A fresh run for a widget test: the fake platform, the shared variables at their start values,
// and the main window loaded and shown.

#include "app/mdi_frm_main.h"
#include "platform/fake_platform.h"
#include "shared/mod_var.h"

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
