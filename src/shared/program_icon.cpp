#include "shared/program_icon.h"

#include <QBitmap>
#include <QImage>

namespace {

// Compiled in as C arrays: they become pixmaps directly, without a resource lookup.
#include "icons/velk_16.xpm"
#include "icons/velk_32.xpm"
#include "icons/velk_64.xpm"

} // namespace

QPixmap Transparent_Picture(const char *const *xpm)
{
    QPixmap picture = QPixmap::fromImage(QImage(xpm));
    if (!picture.isNull())
        picture.setMask(picture.createMaskFromColor(QColor(0xC0, 0xC0, 0xC0)));
    return picture;
}

QIcon Program_Icon()
{
    QIcon icon;
    icon.addPixmap(Transparent_Picture(velk_64_xpm));
    icon.addPixmap(Transparent_Picture(velk_32_xpm));
    icon.addPixmap(Transparent_Picture(velk_16_xpm));
    return icon;
}
