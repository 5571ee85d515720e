#include "app/window_arrangement.h"

#include "platform/failure_report.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>

namespace {

QRect Transposed(const QRect &r)
{
    return {r.y(), r.x(), r.height(), r.width()};
}

// The shown document windows in the order they were created.
QList<QMdiSubWindow *> Shown_Windows(const QMdiArea &area)
{
    QList<QMdiSubWindow *> shown;
    for (QMdiSubWindow *window : area.subWindowList(QMdiArea::CreationOrder)) {
        if (!window->isHidden())
            shown << window;
    }
    return shown;
}

void Tile(QMdiArea &area, Arrangement arrangement)
{
    QList<QMdiSubWindow *> windows;
    int min_width = 1;
    int min_height = 1;
    for (QMdiSubWindow *window : Shown_Windows(area)) {
        if (window->isMinimized())
            continue;
        windows << window;
        const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
        min_width = std::max(min_width, least.width());
        min_height = std::max(min_height, least.height());
    }
    const QRect space = area.viewport()->rect();
    const QList<QRect> cells = arrangement == Arrangement::Tile_Horizontal
                                   ? Tile_Bands(space, int(windows.size()), min_height)
                                   : Tile_Columns(space, int(windows.size()), min_width);
    for (qsizetype i = 0; i < windows.size(); ++i) {
        if (windows[i]->isMaximized())
            windows[i]->showNormal();
        windows[i]->setGeometry(cells[i]);
    }
}

void Arrange_Minimised(QMdiArea &area)
{
    QList<QMdiSubWindow *> icons;
    QList<QSize> sizes;
    for (QMdiSubWindow *window : Shown_Windows(area)) {
        if (window->isMinimized()) {
            icons << window;
            sizes << window->size();
        }
    }
    const QList<QPoint> places = Icon_Positions(area.viewport()->rect(), sizes);
    for (qsizetype i = 0; i < icons.size(); ++i)
        icons[i]->move(places[i]);
}

} // namespace

QList<QRect> Tile_Bands(const QRect &area, int count, int min_height)
{
    QList<QRect> cells;
    if (count <= 0 || area.isEmpty())
        return cells;
    const int fit = std::max(1, area.height() / std::max(1, min_height));
    const int bands = std::min(count, fit);
    const int per_band = count / bands;
    const int wider = count % bands; // the first bands take one window more
    for (int band = 0; band < bands; ++band) {
        const int top = area.top() + area.height() * band / bands;
        const int bottom = area.top() + area.height() * (band + 1) / bands;
        const int in_band = per_band + (band < wider ? 1 : 0);
        for (int cell = 0; cell < in_band; ++cell) {
            const int left = area.left() + area.width() * cell / in_band;
            const int right = area.left() + area.width() * (cell + 1) / in_band;
            cells << QRect(left, top, right - left, bottom - top);
        }
    }
    return cells;
}

QList<QRect> Tile_Columns(const QRect &area, int count, int min_width)
{
    QList<QRect> cells = Tile_Bands(Transposed(area), count, min_width);
    for (QRect &cell : cells)
        cell = Transposed(cell);
    return cells;
}

QList<QPoint> Icon_Positions(const QRect &area, const QList<QSize> &icons)
{
    QList<QPoint> places;
    int x = area.left();
    int row_bottom = area.bottom() + 1;
    int row_height = 0;
    for (const QSize &icon : icons) {
        if (x > area.left() && x + icon.width() > area.right() + 1) {
            row_bottom -= row_height;
            x = area.left();
            row_height = 0;
        }
        row_height = std::max(row_height, icon.height());
        places << QPoint(x, row_bottom - icon.height());
        x += icon.width();
    }
    return places;
}

void Arrange(QMdiArea &area, Arrangement arrangement)
{
    Run_Reporting_Failures([&area, arrangement] {
        switch (arrangement) {
        case Arrangement::Cascade: area.cascadeSubWindows(); break;
        case Arrangement::Tile_Horizontal:
        case Arrangement::Tile_Vertical: Tile(area, arrangement); break;
        case Arrangement::Arrange_Icons: Arrange_Minimised(area); break;
        }
    });
}
