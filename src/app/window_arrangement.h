#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

class QMdiArea;

// The Window menu's arrangements of the document windows, by their codes.
enum class Arrangement { Cascade = 0, Tile_Horizontal = 1, Tile_Vertical = 2, Arrange_Icons = 3 };

// Arranges the shown document windows of the area. Tiling and cascading leave minimised windows
// where they are; arranging icons moves only the minimised ones. Failures give the standard
// failure report.
void Arrange(QMdiArea &area, Arrangement arrangement);

// The geometry, apart from the widgets so that it can be checked without a screen.
//
// count cells that share the area without overlap as bands one above another, in order from the
// top. A band is never lower than min_height while the area has room for one: with more windows
// than bands fit, the bands share out the windows side by side.
QList<QRect> Tile_Bands(const QRect &area, int count, int min_height);
// The same as columns side by side, in order from the left, never narrower than min_width.
QList<QRect> Tile_Columns(const QRect &area, int count, int min_width);
// Top-left corners for minimised windows of the given sizes, lined up from the bottom-left
// corner of the area to the right, a new row above the last when a row is full.
QList<QPoint> Icon_Positions(const QRect &area, const QList<QSize> &icons);
