#pragma once

// Keys typed ahead of a menu closing: the user presses Alt+F, N and types on at once.
//
// While a menu is open it holds the keyboard, and the X server sends it every key typed until
// the program has closed it and let go. Keys that were already on their way to the menu when
// the command closed it arrive for a window that is no longer shown: the window system would
// hand them to the closed menu, which drops them or takes a letter for one of its own access
// keys (the 'e' of a typed word ended the program through File, Exit). They go to the window
// the user is working in instead, or to the box the command opened, in the order they were
// typed.
namespace platform {

// Installs the redirection for the application; once is enough, a second call does nothing.
void Deliver_Late_Keys();

} // namespace platform
