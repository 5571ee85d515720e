#pragma once

#include <QIcon>
#include <QPixmap>

// A picture compiled in from its XPM source, light grey C0C0C0 made transparent, as the
// program's pictures are drawn.
QPixmap Transparent_Picture(const char *const *xpm);

// The program's icon with its 32 x 32 and 16 x 16 pictures, and a 64 x 64 one for screens at 200 %.
QIcon Program_Icon();
