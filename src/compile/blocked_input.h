#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <vector>

// While it lives, no window of the program takes input, except one window that is let through
// (and its children): keys, mouse, wheel, touch, shortcuts, drops and close requests are
// swallowed. Painting, resizing and every other event go on as usual, so windows keep being
// drawn while the program waits. A window that was asked to close meanwhile (its close box, the
// window manager) is asked again once the wait is over, as a user who clicked it expects.
class Blocked_Input final : public QObject {
public:
    explicit Blocked_Input(QObject *let_through = nullptr);
    ~Blocked_Input() override;

    void Let_Through(QObject *window) { let_through_ = window; }

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override;

private:
    bool Is_Let_Through(QObject *receiver) const;
    void Remember_Close(QObject *receiver);

    QPointer<QObject> let_through_;
    std::vector<QPointer<QWidget>> asked_to_close_;
};
