#pragma once

// Keys typed ahead of a menu closing: the user presses Alt+F, N and types on at once.
//
// While a menu is open it holds the keyboard, and the X server sends it every key typed until
// the program has closed it and let go. On a busy machine keys typed after the one that chose
// the command still arrive addressed to the menu after it has closed: the toolkit hands them to
// the closed menu, which drops them or takes a letter for one of its own access keys (the 'e' of
// a typed word ended the program through File, Exit), or drops them unseen once it has let go of
// the menu's window. They go to the window the user is working in instead, or to the box the
// command opened, in the order they were typed.
namespace platform {

// Installs the redirection for the application; once is enough, a second call does nothing.
void Deliver_Late_Keys();

} // namespace platform
