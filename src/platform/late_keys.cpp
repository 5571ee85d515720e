#include "platform/late_keys.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

namespace platform {

namespace {

// Where a key that came too late for its window goes: the box the command opened, or else the
// window the user was in. The toolkit may have made the menu itself the active window when it
// took the keyboard, and hears otherwise only after these keys: a window that has closed stands
// for the one it belongs to.
QWindow *Late_Key_Target()
{
    QWidget *active = QApplication::activeModalWidget();
    if (!active)
        active = QApplication::activeWindow();
    while (active && !active->isVisible() && active->parentWidget())
        active = active->parentWidget()->window();
    QWindow *target = active && active->isVisible() ? active->windowHandle() : nullptr;
    return target && target->handle() ? target : nullptr;
}

bool Is_Live_Window(xcb_window_t id)
{
    const QWindowList windows = QGuiApplication::allWindows();
    for (const QWindow *window : windows) {
        if (window->handle() && window->winId() == id)
            return true;
    }
    return false;
}

// A key comes too late in one of two ways. Read before the command closed the menu, it is
// queued for the menu's window, now hidden. Read after, it names a native window the toolkit has
// already let go of with the menu, and the toolkit drops it unseen; it is readdressed on the way
// in. Every key event the program is sent is for one of its own windows.
class Late_Key_Filter final : public QObject, public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto *event = static_cast<xcb_generic_event_t *>(message);
        const uint8_t kind = event->response_type & 0x7f;
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE)
            return false;
        // A key release has the same layout.
        auto *key = reinterpret_cast<xcb_key_press_event_t *>(event);
        if (Is_Live_Window(key->event))
            return false;
        if (const QWindow *target = Late_Key_Target())
            key->event = static_cast<xcb_window_t>(target->winId());
        return false;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
            return false;
        // While another popup is open, the toolkit's own routing already finds it.
        auto *window = qobject_cast<QWindow *>(watched);
        if (!window || window->type() != Qt::Popup || window->isVisible() || QApplication::activePopupWidget())
            return false;
        QWindow *target = Late_Key_Target();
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
    qApp->installNativeEventFilter(filter);
}

} // namespace platform
