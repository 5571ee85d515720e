#pragma once

// What the benchmarks share: a generated script, a stopwatch and a fresh run of the program.

#include "app/mdi_frm_main.h"
#include "documents/new_document.h"
#include "shared/mod_var.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <vector>

// A script of CR LF lines of about the given size; with non_ascii, a few letters near its start
// are not ASCII, so that character offsets and byte positions part.
inline QByteArray Make_Script(qsizetype bytes, bool non_ascii = false)
{
    QByteArray script;
    script.reserve(bytes + 100);
    int n = 0;
    while (script.size() < bytes) {
        script += "Sub OnPlayerEvent" + QByteArray::number(n) + "(Player)\r\n";
        script += "    Call SendMessage(Player, \"Welcome to the realm, traveller\")\r\n";
        script += "    If Player.Level > 10 Then Call GiveItem(Player, 42)\r\n";
        script += "End Sub\r\n\r\n";
        ++n;
    }
    if (non_ascii)
        script.replace(0, 9, "Süß € é ");
    return script;
}

// Best of several runs, in microseconds.
inline double Time_Us(const std::function<void()> &work, int runs = 5)
{
    std::vector<double> samples;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        samples.push_back(double(timer.nsecsElapsed()) / 1000.0);
    }
    return *std::min_element(samples.begin(), samples.end());
}

// The program as it starts, its main window loaded and shown, with one new, empty script open.
inline Frm_Document *Start_With_New_Script()
{
    Mod_Var::Reset();
    auto *main = new Mdi_Frm_Main;
    Mod_Var::Main_Form = main;
    main->Load();
    main->show();
    mnu_New_Click(main->Documents());
    return main->Documents().Active();
}
