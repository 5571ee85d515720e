#pragma once

#include <QPointer>
#include <QWidget>

// Where the keyboard focus goes back to once a box, a dialog or another window of the program
// that took it has gone.
//
// Nobody else can be trusted to hand it back. Without a window manager the X server gives it
// to the root window when the box is unmapped, and the program's windows never hear of it. A
// window manager falls back to a window it still believes in: under load it handles the unmap
// of the replace question after the Save As dialog under it is already gone, hands the focus to
// that dialog, fails, and leaves it nowhere. So the program asks for its own window once the
// box has gone, as Windows activates a dialog's owner: an activation request goes to the window
// manager after the unmaps it must not act on, and it is handled after them.
namespace platform {

// The window a box about to be shown belongs to: the active window, or else the window the
// keyboard focus was last in. Tracking starts with the first call; the real platform calls it
// at start-up.
QWidget *Box_Owner();

// Records where the focus is (or, while no window has it, where it was last) when made, and
// gives it back when destroyed, unless a window of the program has it by then.
class Focus_Return {
public:
    // closing: the window that will have gone (hidden) by then; nullptr for a box or dialog that
    // runs within the object's lifetime.
    explicit Focus_Return(QWidget *closing = nullptr);
    ~Focus_Return();
    Focus_Return(const Focus_Return &) = delete;
    Focus_Return &operator=(const Focus_Return &) = delete;

    QWidget *Owner() const { return owner_; }

private:
    QPointer<QWidget> closing_;
    QPointer<QWidget> owner_;
    QPointer<QWidget> focus_;
};

} // namespace platform
