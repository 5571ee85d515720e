#pragma once

class QMessageBox;

// A question answered with the access key of one of its buttons (N or Alt+N for No) is answered
// at once.
//
// The toolkit presses a button chosen by its access key for a tenth of a second before it
// clicks it (QAbstractButton::animateClick()): the box stays open that long and has the focus,
// so the keys a user types on right after the answer reach the box, which has no use for them,
// and are lost; one that is another button's access key presses that one too. The program's
// boxes click the button at once instead, as the button's shortcut and the box's letter keys
// (QAbstractButton::shortcut()) say, and the keys typed next find the box closed (late_keys.h
// hands them on to the window the user works in).
namespace platform {

// For a box of the program, once its buttons are set.
void Answer_At_Once(QMessageBox &box);

} // namespace platform
