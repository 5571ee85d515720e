#include "platform/late_keys.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

namespace platform {

namespace {

class Late_Key_Filter final : public QObject {
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
            return false;
        // The window system addresses a key to a window; a closed popup has no one to give it
        // to. While another popup is open, the window system's own routing already finds it.
        auto *window = qobject_cast<QWindow *>(watched);
        if (!window || window->type() != Qt::Popup || window->isVisible() || QApplication::activePopupWidget())
            return false;
        // The window the user was in while the menu was open stays the active one, unless the
        // command has opened a box over it.
        QWidget *active = QApplication::activeModalWidget();
        if (!active)
            active = QApplication::activeWindow();
        QWindow *target = active && active->isVisible() ? active->windowHandle() : nullptr;
        if (!target)
            return false;
        QCoreApplication::sendEvent(target, event);
        return true;
    }
};

} // namespace

void Deliver_Late_Keys()
{
    static Late_Key_Filter *filter = nullptr;
    if (filter)
        return;
    filter = new Late_Key_Filter;
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
}

} // namespace platform
