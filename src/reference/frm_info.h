#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;

// The about box: a small fixed tool window, modal over the window it is opened from.
class Frm_Info : public QDialog {
    Q_OBJECT
public:
    // Builds the box centred over its owner; not yet shown.
    explicit Frm_Info(QWidget *owner);

    QGroupBox *Frame_Main() const { return frame_main_; }
    QLabel *Label1() const { return label1_; }
    QPushButton *Cmd_Ok() const { return cmd_ok_; }

    // The designed client area, 6570 x 2610 twips.
    QSize sizeHint() const override;

    void done(int result) override;

private:
    void Cmd_Ok_Click();

    QGroupBox *frame_main_ = nullptr;
    QLabel *label1_ = nullptr;
    QPushButton *cmd_ok_ = nullptr;
};

// Shows the about box modally over the main window; returns when it has closed.
void mnu_Info_Click(QWidget *main_form);
