#pragma once

#include <QString>

// The scripting tutorial is a page shipped with the program, so it opens without a network and
// always matches the reference it teaches. An installed program finds it under its data folder
// (share/velk-ide/tutorial, beside the bin folder that holds the program); a program run from its
// build tree finds the repository's copy. Returns the page's path in the first place that has it,
// or the installed place when none has.
QString Tutorial_Page(const QString &program_folder);

// The page's file:// address for the program that runs.
QString Tutorial_Address();

// Hands the tutorial's address to the desktop and returns at once; shows nothing itself.
void mnu_Toskel_Click();
