#include "reference/frm_info.h"

#include "documents/loaded_forms.h"
#include "platform/box_stacking.h"
#include "platform/failure_report.h"
#include "platform/focus_return.h"
#include "platform/late_keys.h"
#include "shared/twips.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

Frm_Info::Frm_Info(QWidget *owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Frm_Info"));
    setWindowTitle(QStringLiteral("Info"));
    setModal(true);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.25);
    setFont(font);

    frame_main_ = new QGroupBox(QStringLiteral("Info"), this);
    frame_main_->setObjectName(QStringLiteral("Frame_Main"));
    frame_main_->setGeometry(Twips_Rect(90, 30, 4575, 2475));

    label1_ = new QLabel(QStringLiteral("VELK IDE by Ulmoth, an editor for VELK event scripts"), frame_main_);
    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->setGeometry(Twips_Rect(90, 1080, 4335, 465));
    label1_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label1_->setWordWrap(true);

    cmd_ok_ = new QPushButton(QStringLiteral("OK"), this);
    cmd_ok_->setObjectName(QStringLiteral("Cmd_Ok"));
    cmd_ok_->setGeometry(Twips_Rect(4710, 150, 1815, 375));
    cmd_ok_->setFocus();
    connect(cmd_ok_, &QPushButton::clicked, this, &Frm_Info::Cmd_Ok_Click);

    setFixedSize(sizeHint());
    // Centred over the owner's window; placing it here also keeps Qt from placing it anew.
    if (owner) {
        const QPoint centre = owner->window()->frameGeometry().center();
        setGeometry(QRect(centre - QPoint(width() / 2, height() / 2), size()));
    }
}

QSize Frm_Info::sizeHint() const
{
    return {Twips_To_Pixels_X(6570), Twips_To_Pixels_Y(2610)};
}

void Frm_Info::Cmd_Ok_Click()
{
    Run_Reporting_Failures([this] { accept(); });
}

void Frm_Info::done(int result)
{
    Loaded_Forms::Remove(this);
    QDialog::done(result);
}

void mnu_Info_Click(QWidget *main_form)
{
    Run_Reporting_Failures([main_form] {
        const platform::Focus_Return focus_return;
        const platform::Closing_Window<Frm_Info> box(new Frm_Info(main_form));
        platform::Forward_Late_Keys(*box);
        Loaded_Forms::Add(box.get());
        platform::Place_Box(*box);
        box->exec();
    });
}
