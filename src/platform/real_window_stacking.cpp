#include "platform/real_factories.h"

#include <QWidget>

namespace platform {

namespace {

class Qt_Window_Stacking final : public Window_Stacking {
public:
    void Set_Topmost(QWidget &window, bool topmost) override
    {
        // Changing a window's flags hides it and lets Qt rethink whether closing it may end the
        // program; both stay as they were.
        const bool visible = window.isVisible();
        const bool quit_on_close = window.testAttribute(Qt::WA_QuitOnClose);
        window.setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
        window.setAttribute(Qt::WA_QuitOnClose, quit_on_close);
        if (visible)
            window.show();
    }
};

} // namespace

std::unique_ptr<Window_Stacking> Make_Real_Window_Stacking() { return std::make_unique<Qt_Window_Stacking>(); }

} // namespace platform
