#include "compile/frm_wait.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

Frm_Wait::Frm_Wait(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint)
    , lab_waiting_(new QLabel(QStringLiteral("Waiting for the compiler..."), this))
    , cmd_stop_(new QPushButton(QStringLiteral("Stop"), this))
{
    setObjectName(QStringLiteral("Frm_Wait"));
    setWindowTitle(QStringLiteral("VELKIDE"));
    setWindowModality(Qt::ApplicationModal);
    lab_waiting_->setObjectName(QStringLiteral("Lab_Waiting"));
    cmd_stop_->setObjectName(QStringLiteral("Cmd_Stop"));
    cmd_stop_->setDefault(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lab_waiting_);
    layout->addWidget(cmd_stop_, 0, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(cmd_stop_, &QPushButton::clicked, this, &QDialog::reject);
}
