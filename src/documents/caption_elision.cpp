#include "documents/caption_elision.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionTitleBar>

#include <algorithm>

namespace {

// Where the file's own name begins: its separator, the last slash or backslash; -1 for none.
qsizetype Last_Separator(const QString &caption)
{
    return std::max(caption.lastIndexOf(QLatin1Char('/')), caption.lastIndexOf(QLatin1Char('\\')));
}

// The caption as it fits the room: whole when it fits; else as much of its start as fits, an
// ellipsis, and the file's own name from its last separator on; else, where even the name does
// not fit with a letter of the start, an ellipsis and the two ends of the name.
QString Fitted_Caption(const QString &caption, const QFontMetrics &metrics, int room)
{
    if (metrics.horizontalAdvance(caption) <= room)
        return caption;
    const qsizetype separator = Last_Separator(caption);
    if (separator > 0) {
        const QString name = caption.mid(separator);
        const int head_room = room - metrics.horizontalAdvance(name);
        const QString shortened = metrics.elidedText(caption.left(separator), Qt::ElideRight, head_room);
        if (head_room > metrics.horizontalAdvance(QChar(0x2026)) && shortened.size() > 1)
            return shortened + name;
        const QString ellipsis(QChar(0x2026));
        return ellipsis + metrics.elidedText(name, Qt::ElideMiddle, room - metrics.horizontalAdvance(ellipsis));
    }
    return metrics.elidedText(caption, Qt::ElideMiddle, room);
}

// The application's own style in everything but the title bar's text.
class Caption_Style final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override
    {
        const auto *bar = qstyleoption_cast<const QStyleOptionTitleBar *>(option);
        if (control != CC_TitleBar || !bar || !widget || bar->text.isEmpty()) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        // The styles draw the text in the painter's font, some of them in bold and inside a
        // margin, and cut at its end what does not fit there. Cut in the middle to fit the
        // narrower room in the wider font, it is left as it is.
        QStyleOptionTitleBar middle(*bar);
        const QRect label = subControlRect(CC_TitleBar, bar, SC_TitleBarLabel, widget);
        QFont bold = painter->font();
        bold.setBold(true);
        const int room = std::max(0, label.width() - kStyleMargin);
        middle.text = Fitted_Caption(widget->windowTitle(), QFontMetrics(bold), room);
        QProxyStyle::drawComplexControl(control, &middle, painter, widget);
    }

    // A minimised window is as wide as the style makes it, or wider where the file's name needs
    // more room, up to twice that.
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        const int width = QProxyStyle::pixelMetric(metric, option, widget);
        if (metric != PM_MdiSubWindowMinimizedWidth || !widget)
            return width;
        const QString caption = widget->windowTitle();
        QStyleOptionTitleBar bar;
        bar.initFrom(widget);
        bar.text = caption;
        bar.titleBarState = Qt::WindowMinimized;
        bar.titleBarFlags = widget->windowFlags();
        bar.subControls = SC_All;
        bar.rect = QRect(0, 0, width, QProxyStyle::pixelMetric(PM_TitleBarHeight, &bar, widget));
        const int beside_label = width - subControlRect(CC_TitleBar, &bar, SC_TitleBarLabel, widget).width();
        QFont bold = QApplication::font("QMdiSubWindowTitleBar");
        bold.setBold(true);
        const qsizetype separator = std::max<qsizetype>(0, Last_Separator(caption));
        const QString shown = caption.left(std::min<qsizetype>(separator, 3)) + QChar(0x2026) + caption.mid(separator);
        const int needed = beside_label + kStyleMargin + QFontMetrics(bold).horizontalAdvance(shown);
        return std::clamp(needed, width, 2 * width);
    }

private:
    // The widest margin a style keeps around the title bar's text, with a pixel to spare.
    static constexpr int kStyleMargin = 16;
};

Caption_Style *Shared_Caption_Style()
{
    // One for every document window, living as long as the application; made on the style the
    // application runs with, so the windows look as they did.
    static QPointer<Caption_Style> style;
    if (!style) {
        QStyle *base = QStyleFactory::create(QApplication::style()->name());
        style = new Caption_Style(base);
        style->setParent(qApp);
    }
    return style;
}

} // namespace

void Elide_Caption_In_The_Middle(QMdiSubWindow &window)
{
    window.setStyle(Shared_Caption_Style());
}
