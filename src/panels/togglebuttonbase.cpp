#include "togglebuttonbase.h"

ToggleButtonBase::ToggleButtonBase(int track_radius, int thumb_radius, QWidget* parent)
    : QAbstractButton(parent)
{
    Q_UNUSED(track_radius);
    Q_UNUSED(thumb_radius);
    setCheckable(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ToggleButtonBase::setChecked(bool checked)
{
    QAbstractButton::setChecked(checked);
}

void ToggleButtonBase::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
}
