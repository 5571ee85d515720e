#pragma once

#include <QString>

// The web page with the tutorial for the script language.
inline const QString Tutorial_Address = QStringLiteral("https://velk.example.org/tutorials/toskel-scripting.html");

// Hands the tutorial's address to the desktop and returns at once; shows nothing itself.
void mnu_Toskel_Click();
