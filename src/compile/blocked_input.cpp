#include "compile/blocked_input.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

bool Is_Input(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

} // namespace

Blocked_Input::Blocked_Input(QObject *let_through)
    : let_through_(let_through)
{
    QCoreApplication::instance()->installEventFilter(this);
}

Blocked_Input::~Blocked_Input()
{
    QCoreApplication::instance()->removeEventFilter(this);
    for (const QPointer<QWidget> &window : asked_to_close_) {
        if (window)
            QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
    }
}

bool Blocked_Input::Is_Let_Through(QObject *receiver) const
{
    if (!let_through_)
        return false;
    for (QObject *object = receiver; object; object = object->parent()) {
        if (object == let_through_)
            return true;
    }
    // The native window of a widget window is no QObject child of the widget.
    if (auto *window = qobject_cast<QWindow *>(receiver)) {
        auto *widget = qobject_cast<QWidget *>(let_through_.data());
        return widget && widget->windowHandle() == window;
    }
    return false;
}

// A close request from outside reaches the native window first; the widget it belongs to is the
// one asked again afterwards.
void Blocked_Input::Remember_Close(QObject *receiver)
{
    QWidget *window = nullptr;
    if (auto *widget = qobject_cast<QWidget *>(receiver); widget && widget->isWindow()) {
        window = widget;
    } else if (auto *native = qobject_cast<QWindow *>(receiver)) {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->windowHandle() == native)
                window = top;
        }
    }
    if (window && std::find(asked_to_close_.begin(), asked_to_close_.end(), window) == asked_to_close_.end())
        asked_to_close_.emplace_back(window);
}

bool Blocked_Input::eventFilter(QObject *receiver, QEvent *event)
{
    if (!Is_Input(event->type()) || Is_Let_Through(receiver))
        return false;
    // An accepted shortcut override keeps the key from reaching any shortcut; the key itself
    // is then swallowed as well.
    if (event->type() == QEvent::Close)
        Remember_Close(receiver);
    if (event->type() == QEvent::ShortcutOverride)
        event->accept();
    else
        event->ignore();
    return true;
}
