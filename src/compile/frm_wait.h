#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The small modal window shown while the compiler takes longer than a moment: it keeps the user
// informed and offers the only way out of a compiler that never ends. Stop, Escape and the
// window's close button all reject the window.
class Frm_Wait : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Wait(QWidget *parent = nullptr);

    QLabel *Lab_Waiting() const { return lab_waiting_; }
    QPushButton *Cmd_Stop() const { return cmd_stop_; }

private:
    QLabel *lab_waiting_;
    QPushButton *cmd_stop_;
};
