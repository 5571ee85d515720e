#include "app/iml_toolbar_icons.h"

#include "shared/program_icon.h"

#include <QIcon>
#include <QStringList>

#include <iterator>

static void Init_Velk_Resources()
{
    // The pictures are also compiled into the program's library as files under :/icons, which Qt
    // does not register by itself; they are read from there by the tests that look at them raw.
    Q_INIT_RESOURCE(resources);
}

namespace {

// The pictures are XPM files, which are C arrays: compiled in, they become pixmaps directly,
// without a resource lookup and an image reader that first probes each file's format. Start-up
// reads fourteen of them here.
#include "icons/copy.xpm"
#include "icons/copy_2x.xpm"
#include "icons/cut.xpm"
#include "icons/cut_2x.xpm"
#include "icons/new.xpm"
#include "icons/new_2x.xpm"
#include "icons/open.xpm"
#include "icons/open_2x.xpm"
#include "icons/paste.xpm"
#include "icons/paste_2x.xpm"
#include "icons/print.xpm"
#include "icons/print_2x.xpm"
#include "icons/save.xpm"
#include "icons/save_2x.xpm"

struct Drawing {
    const char *key;
    const char *const *picture;
    const char *const *double_size;
};

// By index from 1: the order of the image list.
const Drawing kDrawings[] = {
    {"New", new_xpm, new_2x_xpm},       {"Open", open_xpm, open_2x_xpm}, {"Save", save_xpm, save_2x_xpm},
    {"Print", print_xpm, print_2x_xpm}, {"Cut", cut_xpm, cut_2x_xpm},    {"Copy", copy_xpm, copy_2x_xpm},
    {"Paste", paste_xpm, paste_2x_xpm},
};

const Drawing *Find(const QString &key)
{
    for (const Drawing &drawing : kDrawings) {
        if (key == QLatin1String(drawing.key))
            return &drawing;
    }
    return nullptr;
}

} // namespace

namespace imlToolbarIcons {

int Count()
{
    return int(std::size(kDrawings));
}

QString Key(int index)
{
    return index >= 1 && index <= Count() ? QString::fromLatin1(kDrawings[index - 1].key) : QString();
}

QPixmap Picture(const QString &key)
{
    Init_Velk_Resources();
    const Drawing *drawing = Find(key);
    return drawing ? Transparent_Picture(drawing->picture) : QPixmap();
}

QIcon Icon(const QString &key)
{
    const Drawing *drawing = Find(key);
    if (!drawing)
        return {};
    // Both sizes, so that a screen at 200 % shows the drawn double-size picture, not a blur.
    QIcon icon;
    icon.addPixmap(Transparent_Picture(drawing->picture));
    icon.addPixmap(Transparent_Picture(drawing->double_size));
    return icon;
}

} // namespace imlToolbarIcons
