#pragma once

#include <QObject>
#include <QPointer>

// While it lives, no window of the program takes input, except one window that is let through
// (and its children): keys, mouse, wheel, touch, shortcuts, drops and close requests are
// swallowed. Painting, resizing and every other event go on as usual, so windows keep being
// drawn while the program waits.
class Blocked_Input final : public QObject {
public:
    explicit Blocked_Input(QObject *let_through = nullptr);
    ~Blocked_Input() override;

    void Let_Through(QObject *window) { let_through_ = window; }

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override;

private:
    bool Is_Let_Through(QObject *receiver) const;

    QPointer<QObject> let_through_;
};
