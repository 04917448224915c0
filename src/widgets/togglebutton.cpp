/*
 * Lays a switch and an optional label side by side and passes colours on to the switch. Both
 * constructors end in setup(), which builds the children; the colour setters go through change(),
 * which keeps the stored colour, the switch's brush and the change signal in step.
 */
#include "togglebutton.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

#include "togglebuttonbase.h"

ToggleButton::ToggleButton(QWidget* parent)
    : QWidget(parent)
{
    setup();
}

ToggleButton::ToggleButton(QString text, QWidget* parent)
    : QWidget(parent)
    , text(std::move(text))
{
    setup();
}

void ToggleButton::setup()
{
    toggle_switch = new ToggleButtonBase(track_radius, thumb_radius, this);
    auto* layout = new QHBoxLayout;
    layout->addWidget(toggle_switch, 1, Qt::AlignLeft | Qt::AlignVCenter);
    if (!text.isEmpty()) {
        label = new QLabel(text, this);
        layout->addWidget(label, 1, Qt::AlignLeft | Qt::AlignVCenter);
        // The heavy stretch takes nearly all the spare width, so the text stays close to the
        // switch.
        layout->addStretch(255);
    }
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    setLayout(layout);
    connect(toggle_switch, &ToggleButtonBase::toggled, this, &ToggleButton::toggled);
}

// A label goes to plain left here, without the vertical centring that setup() gave it.
void ToggleButton::setAlignment(Qt::Alignment alignment)
{
    layout()->setAlignment(toggle_switch, alignment);
    if (label)
        layout()->setAlignment(label, Qt::AlignLeft);
}

void ToggleButton::setTrackTrueColor(QColor const& color)
{
    change(track_true_color, color, Part::TRACK, true, &ToggleButton::trackTrueColorChanged);
}

void ToggleButton::setTrackFalseColor(QColor const& color)
{
    change(track_false_color, color, Part::TRACK, false, &ToggleButton::trackFalseColorChanged);
}

void ToggleButton::setThumbTrueColor(QColor const& color)
{
    change(thumb_true_color, color, Part::THUMB, true, &ToggleButton::thumbTrueColorChanged);
}

void ToggleButton::setThumbFalseColor(QColor const& color)
{
    change(thumb_false_color, color, Part::THUMB, false, &ToggleButton::thumbFalseColorChanged);
}

void ToggleButton::change(QColor& member, QColor const& color, Part part, bool state, void (ToggleButton::*changed)())
{
    // An unset member is an invalid QColor, unequal even to black, so the first valid colour gets
    // through.
    if (member == color)
        return;
    member = color;
    if (part == Part::TRACK)
        toggle_switch->setTrackBrush(state, QBrush(color));
    else
        toggle_switch->setThumbBrush(state, QBrush(color));
    // Sent after the brush is set, so a listener finds the new colour in both the getter and the
    // switch.
    emit(this->*changed)();
    update();
}
