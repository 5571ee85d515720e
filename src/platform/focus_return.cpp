#include "platform/focus_return.h"

#include <QApplication>

namespace platform {

namespace {

// The widget that last had the keyboard focus, kept while no window of the program has it
// (between a box going and its owner being activated again).
class Focus_Tracker final : public QObject {
public:
    Focus_Tracker()
    {
        if (QWidget *now = QApplication::focusWidget())
            last_ = now;
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
            if (now)
                last_ = now;
        });
    }

    QWidget *Last() const { return last_; }

private:
    QPointer<QWidget> last_;
};

Focus_Tracker &Tracker()
{
    static auto *tracker = new Focus_Tracker;
    return *tracker;
}

bool Shown(const QWidget *widget)
{
    return widget && widget->isVisible() && !widget->window()->isMinimized();
}

} // namespace

QWidget *Box_Owner()
{
    QWidget *last = Tracker().Last();
    if (QWidget *active = QApplication::activeWindow())
        return active;
    if (Shown(last))
        return last->window();
    // Nothing had the focus yet (a question at start-up): the program's main window.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->windowType() == Qt::Window && Shown(window))
            return window;
    }
    return nullptr;
}

Focus_Return::Focus_Return(QWidget *closing)
    : closing_(closing)
{
    QWidget *last = Tracker().Last();
    QWidget *owner = Box_Owner();
    if (owner == closing)
        owner = nullptr;
    owner_ = owner;
    if (owner && last && last->window() == owner)
        focus_ = last;
}

Focus_Return::~Focus_Return()
{
    if (!Shown(owner_))
        return;
    // A window that has the focus already keeps it, and the widget it has it in: the owner
    // given it back by the window manager, or a window the user went to meanwhile.
    QWidget *active = QApplication::activeWindow();
    if (active && active != closing_ && active->isVisible())
        return;
    owner_->activateWindow();
    if (Shown(focus_) && focus_->window() == owner_)
        focus_->setFocus(Qt::ActiveWindowFocusReason);
}

} // namespace platform
