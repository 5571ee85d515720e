#pragma once

// The program's entry: creates, loads and shows the main window. Returns the event loop's result.
int Main();
