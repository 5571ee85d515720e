#pragma once

class QMdiSubWindow;

// A document window's caption is a file's full path, which the title bar cuts off at its end
// when it does not fit: tiled or minimised, two scripts of one folder then read the same. From
// this call on the window's title bar (also while minimised) leaves out the middle of a caption
// that does not fit instead, so that the file's own name stays readable. The caption itself
// (the window title, the name a screen reader is told) stays the full text.
void Elide_Caption_In_The_Middle(QMdiSubWindow &window);
