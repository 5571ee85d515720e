#include "platform/real_parts.h"

#include <QGuiApplication>

#include <X11/XKBlib.h>

namespace platform {

namespace {

// Scroll Lock and Num Lock are read from the keyboard's indicators on X11. Linux keeps no
// Insert toggle, so the program keeps its own, flipped by the Insert key.
class X11_Keyboard_Locks final : public Keyboard_Locks {
public:
    bool Insert_On() override { return insert_on_; }
    bool Scroll_Lock_On() override { return Indicator("Scroll Lock"); }
    bool Num_Lock_On() override { return Indicator("Num Lock"); }
    void Toggle_Insert() override { insert_on_ = !insert_on_; }

private:
    static bool Indicator(const char *name)
    {
        auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        Display *display = x11 ? x11->display() : nullptr;
        if (!display)
            return false;
        Bool on = False;
        const Atom atom = XInternAtom(display, name, True);
        if (atom == None || !XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr))
            return false;
        return on == True;
    }

    bool insert_on_ = false;
};

} // namespace

std::unique_ptr<Keyboard_Locks> Make_Real_Keyboard_Locks() { return std::make_unique<X11_Keyboard_Locks>(); }

} // namespace platform
