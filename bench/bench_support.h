#pragma once

// What the benchmarks share: a generated script, a stopwatch and a fresh run of the program.

#include "app/mdi_frm_main.h"
#include "documents/new_document.h"
#include "shared/mod_var.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <functional>
#include <vector>

// A script of CR LF lines of about the given size, written as script writers write them: event
// handlers of short and long lines, some long enough to wrap in the editor's window. With
// beyond_ascii, the players' messages and some comments are German, so that about a quarter of
// the lines hold letters beyond ASCII (ä ö ü ß, €, typographic quotes); else they are English.
inline QByteArray Make_Script(qsizetype bytes, bool beyond_ascii = false)
{
    const char *const greeting = beyond_ascii ? "Grüß dich, Reisender! Der Schlüssel öffnet die Tür zur Höhle."
                                              : "Greetings, traveller! The key opens the door to the cave.";
    const char *const briefing =
        beyond_ascii ? "Willkommen im Reich. Das Tor öffnet sich bei Tagesanbruch; bring den alten Schlüssel, "
                       "drei Fackeln und 50 € für den Fährmann mit – „sonst bleibt es zu“."
                     : "Welcome to the realm. The gate opens at dawn; bring the old key, three torches and "
                       "50 gold for the ferryman with you - \"or it stays shut\".";
    const char *const comment = beyond_ascii ? "    ' Begrüßt Spieler, die das Gebiet betreten"
                                             : "    ' Greets players who enter the area";
    QByteArray script;
    script.reserve(bytes + 400);
    int n = 0;
    while (script.size() < bytes) {
        script += "Sub OnPlayerEnter" + QByteArray::number(n) + "(Player)\r\n";
        // Every other handler's comment is in the script writer's language, the rest English.
        script += QByteArray(n % 2 ? comment : "    ' Greets players who enter the area") + "\r\n";
        script += "    If Player.Level > 10 Then\r\n";
        script += QByteArray("        Call SendMessage(Player, \"") + greeting + "\")\r\n";
        script += "        Call GiveItem(Player, 42)\r\n";
        script += "    Else\r\n";
        script += QByteArray("        Call SendMessage(Player, \"") + briefing + "\")\r\n";
        script += "    End If\r\n";
        script += "End Sub\r\n\r\n";
        ++n;
    }
    return script;
}

// The median of several runs, in microseconds.
inline double Time_Us(const std::function<void()> &work, int runs = 5)
{
    std::vector<double> samples;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        samples.push_back(double(timer.nsecsElapsed()) / 1000.0);
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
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

// A file's whole content; empty when it cannot be read.
inline QByteArray Read_File(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
