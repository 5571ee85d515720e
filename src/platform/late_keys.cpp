#include "platform/late_keys.h"

#include "platform/focus_return.h"

#include <QApplication>
#include <QKeyEvent>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace platform {

namespace {

bool Is_Key(QEvent::Type type)
{
    return type == QEvent::KeyPress || type == QEvent::KeyRelease;
}

// Takes the keys that came too late for their window and hands each on, in the order they
// came, once the event loop has carried out what closed the window. One for the program, as a
// box is destroyed as soon as it has been answered.
class Late_Key_Courier final : public QObject {
public:
    void Hand_On_Later(const QKeyEvent &key) { QCoreApplication::postEvent(this, key.clone()); }

protected:
    bool event(QEvent *event) override
    {
        if (!Is_Key(event->type()))
            return QObject::event(event);
        // A key handed on before opened a menu (Alt+F of the next command, typed while the last
        // menu still held the keyboard): the keys after it are that menu's, as the toolkit
        // routes them while a popup is open.
        if (QWidget *popup = QApplication::activePopupWidget()) {
            QCoreApplication::sendEvent(popup->focusWidget() ? popup->focusWidget() : popup, event);
            return true;
        }
        QWidget *window = Work_Window();
        if (!window)
            return true;
        // Shortcuts match against the active window, and the window system may not yet have
        // said that the window the key goes to has the keyboard.
        if (QApplication::activeWindow() != window)
            Activate_Now(*window);
        QWidget *target = window->focusWidget() ? window->focusWidget() : window;
        // Sent to a widget, a key press is first offered to the shortcuts, as a typed one is.
        QCoreApplication::sendEvent(target, event);
        return true;
    }
};

Late_Key_Courier &Courier()
{
    static auto *courier = [] {
        auto *made = new Late_Key_Courier;
        made->setParent(qApp);
        return made;
    }();
    return *courier;
}

// Watches one menu or box: its widget, for its closing and activation, and its native window,
// which is handed every key for it first.
class Late_Key_Watch final : public QObject {
public:
    explicit Late_Key_Watch(QWidget &window)
        : QObject(&window)
        , window_(&window)
    {
        setObjectName(QStringLiteral("Late_Key_Watch"));
        window.installEventFilter(this);
        Watch_Native_Window();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (watched == window_) {
            if (type == QEvent::Show)
                Watch_Native_Window();
            else if (type == QEvent::Hide)
                Give_Activation_Back();
            else if (type == QEvent::WindowActivate && !window_->isVisible())
                // Made active from within the toolkit's own activation: once that has ended.
                QMetaObject::invokeMethod(this, &Late_Key_Watch::Give_Activation_Back, Qt::QueuedConnection);
        }
        if (window_->isVisible())
            return false;
        // A shortcut is not looked up now, ahead of the keys typed before it: the key comes
        // in as a key, and is handed on in its turn.
        if (type == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        if (!Is_Key(type))
            return false;
        Courier().Hand_On_Later(*static_cast<QKeyEvent *>(event));
        return true;
    }

private:
    void Watch_Native_Window()
    {
        QWindow *native = window_->windowHandle();
        if (!native || native == native_)
            return;
        native_ = native;
        native->installEventFilter(this);
    }

    // A menu made the active window gives activation back to the window it belongs to.
    void Give_Activation_Back()
    {
        if (window_->windowType() != Qt::Popup || window_->isVisible())
            return;
        QWidget *active = QApplication::activeWindow();
        if (active && active != window_)
            return;
        if (QWidget *window = Work_Window())
            Activate_Now(*window);
    }

    QWidget *window_;
    QPointer<QWindow> native_;
};

// The closed windows still waited for; any left when the event loop ends go with it.
QList<QPointer<QWidget>> &Waiting()
{
    static QList<QPointer<QWidget>> waiting = [] {
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] {
            for (const QPointer<QWidget> &window : std::exchange(Waiting(), {}))
                delete window.data();
        });
        return QList<QPointer<QWidget>>();
    }();
    return waiting;
}

// Keeps a closed window until the event loop has run again and a round trip to the window
// system has brought in everything it had sent before; its own native window and those of the
// boxes within it are kept clear of the boxes shown meanwhile.
class Key_Wait final : public QObject {
public:
    explicit Key_Wait(QWidget &window)
        : QObject(&window)
        , window_(&window)
    {
        setObjectName(QStringLiteral("Key_Wait"));
        Waiting().removeAll(nullptr);
        Waiting().append(&window);
        QList<QWidget *> windows = window.findChildren<QWidget *>();
        windows.prepend(&window);
        for (QWidget *widget : windows) {
            if (QWindow *native = widget->isWindow() ? widget->windowHandle() : nullptr)
                native->installEventFilter(this);
        }
        // A popup still open came from the window (a popup holds the keyboard and the mouse
        // while it is open): the list of names the file dialog completes, which the toolkit
        // keeps apart from the dialog. It closes with the window; left open, it would hold the
        // keyboard, and the toolkit activates no window while a popup is open.
        while (QWidget *popup = QApplication::activePopupWidget()) {
            popup->close();
            if (popup == QApplication::activePopupWidget())
                break;
        }
        QMetaObject::invokeMethod(this, &Key_Wait::Delete_Once_In, Qt::QueuedConnection);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowBlocked && watched->isWindowType()) {
            if (QWindow *modal = QGuiApplication::modalWindow(); modal && modal != watched)
                static_cast<QWindow *>(watched)->setTransientParent(modal);
        }
        return false;
    }

private:
    void Delete_Once_In()
    {
        QGuiApplication::sync();
        window_->deleteLater();
    }

    QWidget *window_;
};

} // namespace

void Forward_Late_Keys(QWidget &window)
{
    Courier();
    if (!window.findChild<QObject *>(QStringLiteral("Late_Key_Watch"), Qt::FindDirectChildrenOnly))
        new Late_Key_Watch(window);
}

void Delete_When_Keys_Are_In(QWidget &window)
{
    if (!window.findChild<QObject *>(QStringLiteral("Key_Wait"), Qt::FindDirectChildrenOnly))
        new Key_Wait(window);
}

} // namespace platform
