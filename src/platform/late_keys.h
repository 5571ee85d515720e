#pragma once

#include <memory>

class QWidget;

// Keys typed ahead of a menu or a box closing: the user presses Alt+F, N, or answers a question
// with its letter, and types on at once.
//
// While a menu is open it holds the keyboard, and while a box is shown it has the focus: the X
// server sends them every key typed until the program has closed them, and on a busy machine
// (or one that holds the program a while) the keys typed after the one that chose the command
// still arrive addressed to the menu or the box after it has closed. The toolkit hands them to
// the closed window, which drops them, or, for a menu, takes a letter for one of its own access
// keys (the 'e' of a typed word ended the program through File, Exit).
//
// So each menu and box of the program watches its own window (QObject::installEventFilter on
// its QWidget::windowHandle(), which the toolkit hands every key of the window before anything
// else in it): a key that finds the window hidden goes, in the order typed, to the focus widget
// of the window the user works in, or of the box the command opened. It is handed on once the
// event that closed the window has been carried out, as a command can close a box and then the
// dialog under it (the replace question, then Save As): the key goes where the user is by then.
// Its window saw it once; a filter of the whole application counts it once, at that window.
// Sent to a widget, a key press is offered to the shortcuts first, as a typed one is: the Alt+F
// of the next command, typed while the last menu still held the keyboard, opens the File menu
// (handed to a window instead, it would be typed into the script as "f"), and the keys after it
// go to that menu while it is open.
//
// A menu that the toolkit made the active window when it took the keyboard is not one the user
// works in: when it closes while active, or is made active once closed, activation goes back to
// the window it belongs to, so that shortcuts (F5) match for the keys that follow.
//
// A box, a dialog or a window of the program that closes for good keeps its native window until
// the keys typed into it are in. The X server sends a window the keys typed while it has the
// keyboard until it has carried out the program's request to unmap it, and on a busy machine
// those keys are read after the window has closed; the toolkit drops a key that names a native
// window it no longer knows. So the closed window is deleted only once the event loop has run
// again and QGuiApplication::sync() has made a round trip to the window system and delivered
// all that it had sent before, every key for the window among it. Until then its keys find the
// window hidden and are handed on as above. A popup still open closes with the window.
//
// Meanwhile the command goes on and may show a box of its own (Yes to "Save?" opens the Save As
// dialog): the toolkit then blocks the closed window, as every window outside the new box, and
// drops the keys of a blocked window before anything in the program sees them. A closed window
// told that it is blocked (QEvent::WindowBlocked) becomes a transient of the modal window that
// blocks it (QWindow::setTransientParent): a modal window blocks none of the windows that belong
// to it, as the question a dialog asks keeps its keys, and the keys go on to that box.
namespace platform {

// Watches the menu or box (a top-level widget of the program); once is enough.
void Forward_Late_Keys(QWidget &window);

// Deletes the window, which has closed or is closing, once its keys are in.
void Delete_When_Keys_Are_In(QWidget &window);

// Owns a box or dialog shown for one answer; it goes through Delete_When_Keys_Are_In.
struct Delete_When_Keys_In {
    void operator()(QWidget *window) const
    {
        if (window)
            Delete_When_Keys_Are_In(*window);
    }
};
template <class Window>
using Closing_Window = std::unique_ptr<Window, Delete_When_Keys_In>;

} // namespace platform
