#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// The toolbar's pictures, 16 x 16 in 16 colours, by index (from 1) and by key. Light grey
// C0C0C0 is their transparent colour.
namespace imlToolbarIcons {

int Count();
QString Key(int index);
QPixmap Picture(const QString &key);
// The picture with its 32 x 32 double-size drawing beside it, for the toolbar.
QIcon Icon(const QString &key);

} // namespace imlToolbarIcons
