#include "platform/real_factories.h"
#include "platform/scroll_lock_toggle.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>

#include <X11/XKBlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

#include <cstdint>
#include <cstring>

namespace platform {

namespace {

Display *X11_Display()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

// Num Lock is read from the keyboard's light on X11. Scroll Lock is a toggle of our own, flipped
// by every press of the key whichever program has the keyboard, since a standard X keymap never
// lights its light; where the light does change, it is followed (Scroll_Lock_Toggle). Linux keeps
// no Insert toggle either, so the program keeps its own, flipped by the Insert key.
//
// The X server tells of every change of the lights once asked to (an XKB indicator state event),
// and of every key press on the desktop as a raw input event; both arrive on the connection the
// toolkit already reads, and are picked out of its stream here. Nothing is asked in between.
class X11_Keyboard_Locks final : public Keyboard_Locks, private QAbstractNativeEventFilter {
public:
    ~X11_Keyboard_Locks() override
    {
        if (filtering_ && QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    bool Insert_On() override { return insert_on_; }
    bool Scroll_Lock_On() override { return watching_keys_ ? scroll_lock_.On() : Indicator("Scroll Lock"); }
    bool Num_Lock_On() override { return Indicator("Num Lock"); }
    void Toggle_Insert() override { insert_on_ = !insert_on_; }

    void Watch(std::function<void()> changed) override
    {
        changed_ = std::move(changed);
        if (changed_ && !filtering_)
            Ask_For_Indicator_Events();
    }

private:
    static bool Indicator(const char *name)
    {
        Display *display = X11_Display();
        if (!display)
            return false;
        Bool on = False;
        const Atom atom = XInternAtom(display, name, True);
        if (atom == None || !XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr))
            return false;
        return on == True;
    }

    void Ask_For_Indicator_Events()
    {
        Display *display = X11_Display();
        if (!display || !QCoreApplication::instance())
            return;
        int opcode = 0;
        int error_base = 0;
        int major = XkbMajorVersion;
        int minor = XkbMinorVersion;
        if (!XkbQueryExtension(display, &opcode, &xkb_event_base_, &error_base, &major, &minor))
            return;
        // Only this one kind of event is added to what the toolkit itself asked XKB for.
        XkbSelectEvents(display, XkbUseCoreKbd, XkbIndicatorStateNotifyMask, XkbIndicatorStateNotifyMask);
        Ask_For_Key_Presses(display);
        XFlush(display);
        QCoreApplication::instance()->installNativeEventFilter(this);
        filtering_ = true;
    }

    // Raw key events on the root window come for every key pressed on the desktop, whichever
    // window has the focus and whatever grabs the keyboard.
    void Ask_For_Key_Presses(Display *display)
    {
        int event_base = 0;
        int error_base = 0;
        if (!XQueryExtension(display, "XInputExtension", &xi_opcode_, &event_base, &error_base))
            return;
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_RawKeyPress);
        XISetMask(bits, XI_RawKeyRelease);
        // The master keyboard reports each press once, whichever keyboard (or XTEST) it came from.
        XIEventMask mask{XIAllMasterDevices, int(sizeof bits), bits};
        if (XISelectEvents(display, DefaultRootWindow(display), &mask, 1) != Success)
            return;
        scroll_lock_ = Scroll_Lock_Toggle(Indicator("Scroll Lock"));
        watching_keys_ = true;
    }

    static bool Is_Scroll_Lock(unsigned keycode)
    {
        Display *display = X11_Display();
        return display && keycode <= 255 && XkbKeycodeToKeysym(display, KeyCode(keycode), 0, 0) == XK_Scroll_Lock;
    }

    // A raw key event, as the toolkit hands it on: a generic event of the input extension whose
    // kind stands at byte 8 and, after the device and the time, whose key code at byte 16: within
    // the 32 bytes every event has.
    bool Raw_Key_Event(const unsigned char *event)
    {
        constexpr unsigned char kGenericEvent = 35;
        if (!watching_keys_ || (event[0] & 0x7f) != kGenericEvent || event[1] != xi_opcode_)
            return false;
        std::uint16_t kind = 0;
        std::uint32_t keycode = 0;
        std::memcpy(&kind, event + 8, sizeof kind);
        std::memcpy(&keycode, event + 16, sizeof keycode);
        if ((kind != XI_RawKeyPress && kind != XI_RawKeyRelease) || !Is_Scroll_Lock(keycode))
            return false;
        if (kind == XI_RawKeyPress)
            scroll_lock_.Key_Down();
        else
            scroll_lock_.Key_Up();
        return true;
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (!changed_ || type != "xcb_generic_event_t")
            return false;
        // Every XKB event shares one event code and names its kind in the second byte.
        const auto *event = static_cast<const unsigned char *>(message);
        if ((event[0] & 0x7f) == xkb_event_base_ && event[1] == XkbIndicatorStateNotify) {
            if (watching_keys_)
                scroll_lock_.Light(Indicator("Scroll Lock"));
            changed_();
        } else if (Raw_Key_Event(event)) {
            changed_();
        }
        return false;
    }

    bool insert_on_ = false;
    bool filtering_ = false;
    int xkb_event_base_ = -1;
    int xi_opcode_ = -1;
    bool watching_keys_ = false;
    Scroll_Lock_Toggle scroll_lock_;
    std::function<void()> changed_;
};

} // namespace

std::unique_ptr<Keyboard_Locks> Make_Real_Keyboard_Locks() { return std::make_unique<X11_Keyboard_Locks>(); }

} // namespace platform
