#pragma once

// The program's entry: creates, loads and shows the main window. Returns the event loop's result.
int Main();

// The program ends when its last loaded window has closed, whichever it is: a search dialog or
// the events window keeps it running after the main window has gone.
void End_With_The_Last_Window();
