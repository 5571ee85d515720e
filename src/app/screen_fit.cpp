#include "app/screen_fit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

// A common title bar and border, in logical pixels, until the window manager has shown its own.
constexpr QMargins kGuessedFrame(4, 30, 4, 4);

int Fit_Axis(int design, int minimum, int frame_before, int frame_after, int available_start,
             int available_length, int *length)
{
    const int room = available_length - frame_before - frame_after;
    *length = std::max(std::min(design, room), minimum);
    const int outer = *length + frame_before + frame_after;
    if (outer > available_length)
        return available_start + frame_before;
    return available_start + (available_length - outer) / 2 + frame_before;
}

QRect Available_Area(const QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// The layout sets a top-level window's minimum size only when it is shown; ask it directly.
QSize Minimum_Size(const QWidget *window)
{
    return window->minimumSize().expandedTo(window->minimumSizeHint());
}

QMargins Frame_Of(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                    frame.right() - client.right(), frame.bottom() - client.bottom());
}

// Waits for the window manager to frame the window, then fits it again if the frame sticks out.
class Refit_When_Framed final : public QObject {
public:
    Refit_When_Framed(QWidget *window, const QSize &client) : QObject(window), window_(window), client_(client)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Move && type != QEvent::Resize && type != QEvent::Show)
            return false;
        if (!window_ || !window_->isVisible())
            return false;
        const QMargins frame = Frame_Of(window_);
        if (frame.isNull())
            return false;
        const QRect available = Available_Area(window_);
        window_->removeEventFilter(this);
        deleteLater();
        if (available.isValid() && !available.contains(window_->frameGeometry()))
            window_->setGeometry(Fit_Into_Screen(client_, Minimum_Size(window_), frame, available));
        return false;
    }

private:
    QPointer<QWidget> window_;
    QSize client_;
};

} // namespace

QRect Fit_Into_Screen(const QSize &client, const QSize &minimum, const QMargins &frame,
                      const QRect &available)
{
    int width = 0;
    int height = 0;
    const int x = Fit_Axis(client.width(), minimum.width(), frame.left(), frame.right(), available.x(),
                           available.width(), &width);
    const int y = Fit_Axis(client.height(), minimum.height(), frame.top(), frame.bottom(), available.y(),
                           available.height(), &height);
    return QRect(x, y, width, height);
}

void Fit_Window_To_Screen(QWidget *window, const QSize &client)
{
    const QRect available = Available_Area(window);
    if (!available.isValid()) {
        window->resize(client);
        return;
    }
    // A window that fits with room for any likely frame opens at exactly its design size.
    window->setGeometry(Fit_Into_Screen(client, Minimum_Size(window), kGuessedFrame, available));
    new Refit_When_Framed(window, client);
}
