#include "app/image_list.h"

#include <QBitmap>
#include <QIcon>
#include <QStringList>

static void Init_Velk_Resources()
{
    // The pictures are compiled into the program's library, which Qt does not register by itself.
    Q_INIT_RESOURCE(resources);
}

namespace {

const QStringList &Keys()
{
    static const QStringList keys = {"New", "Open", "Save", "Print", "Cut", "Copy", "Paste"};
    return keys;
}

QPixmap Load_Transparent(const QString &path)
{
    Init_Velk_Resources();
    QPixmap picture(path);
    if (!picture.isNull())
        picture.setMask(picture.createMaskFromColor(QColor(0xC0, 0xC0, 0xC0)));
    return picture;
}

} // namespace

namespace imlToolbarIcons {

int Count()
{
    return int(Keys().size());
}

QString Key(int index)
{
    return Keys().value(index - 1);
}

QPixmap Picture(const QString &key)
{
    if (!Keys().contains(key))
        return {};
    return Load_Transparent(QStringLiteral(":/icons/%1.xpm").arg(key.toLower()));
}

QIcon Icon(const QString &key)
{
    if (!Keys().contains(key))
        return {};
    // Both sizes, so that a screen at 200 % shows the drawn double-size picture, not a blur.
    QIcon icon;
    icon.addPixmap(Picture(key));
    icon.addPixmap(Load_Transparent(QStringLiteral(":/icons/%1_2x.xpm").arg(key.toLower())));
    return icon;
}

} // namespace imlToolbarIcons

QIcon Program_Icon()
{
    QIcon icon;
    icon.addPixmap(Load_Transparent(QStringLiteral(":/icons/velk_64.xpm")));
    icon.addPixmap(Load_Transparent(QStringLiteral(":/icons/velk_32.xpm")));
    icon.addPixmap(Load_Transparent(QStringLiteral(":/icons/velk_16.xpm")));
    return icon;
}
