#pragma once

namespace platform {

// Scroll Lock as a toggle: every press of the key flips it, whatever the keymap makes of the key.
// A standard X keymap gives Scroll Lock no lock and never lights its light, so the light alone
// would never change. Where the keymap does light it, or another program sets it, a change of
// the light has the last word.
class Scroll_Lock_Toggle {
public:
    explicit Scroll_Lock_Toggle(bool light = false) : on_(light), light_(light) {}

    bool On() const { return on_; }

    // The key went down. Held down it repeats without a release in between; that is one press.
    void Key_Down()
    {
        if (!down_)
            on_ = !on_;
        down_ = true;
    }

    void Key_Up() { down_ = false; }

    // The keyboard's Scroll Lock light reads light now. Only a change counts: the lights are
    // reported together, and a change of Num Lock's says nothing about Scroll Lock.
    void Light(bool light)
    {
        if (light != light_)
            on_ = light;
        light_ = light;
    }

private:
    bool on_;
    bool light_;
    bool down_ = false;
};

} // namespace platform
