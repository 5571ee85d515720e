#pragma once

// While one command waits with the event loop running (the test compile waiting for its
// compiler), no other command of the program may start, whatever route its trigger takes: a
// click, a shortcut, a screen reader's "press", a queued call, a timer. Every entry point of a
// command asks Program_Busy() first and does nothing while it answers true.
bool Program_Busy();

// Marks the program busy while it lives; scopes nest.
class Busy_Scope {
public:
    Busy_Scope();
    ~Busy_Scope();
    Busy_Scope(const Busy_Scope &) = delete;
    Busy_Scope &operator=(const Busy_Scope &) = delete;
};
