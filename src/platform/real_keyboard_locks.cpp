#include "platform/real_parts.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>

#include <X11/XKBlib.h>

namespace platform {

namespace {

Display *X11_Display()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

// Scroll Lock and Num Lock are read from the keyboard's indicators on X11. Linux keeps no
// Insert toggle, so the program keeps its own, flipped by the Insert key.
//
// The X server tells of every change of the indicators once asked to (an XKB indicator state
// event), also while another program has the keyboard; the event arrives on the connection the
// toolkit already reads, and is picked out of its stream here.
class X11_Keyboard_Locks final : public Keyboard_Locks, private QAbstractNativeEventFilter {
public:
    ~X11_Keyboard_Locks() override
    {
        if (filtering_ && QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    bool Insert_On() override { return insert_on_; }
    bool Scroll_Lock_On() override { return Indicator("Scroll Lock"); }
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
        XFlush(display);
        QCoreApplication::instance()->installNativeEventFilter(this);
        filtering_ = true;
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (!changed_ || type != "xcb_generic_event_t")
            return false;
        // Every XKB event shares one event code and names its kind in the second byte.
        const auto *event = static_cast<const unsigned char *>(message);
        if ((event[0] & 0x7f) == xkb_event_base_ && event[1] == XkbIndicatorStateNotify)
            changed_();
        return false;
    }

    bool insert_on_ = false;
    bool filtering_ = false;
    int xkb_event_base_ = -1;
    std::function<void()> changed_;
};

} // namespace

std::unique_ptr<Keyboard_Locks> Make_Real_Keyboard_Locks() { return std::make_unique<X11_Keyboard_Locks>(); }

} // namespace platform
