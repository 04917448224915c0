/*
 * Draws a two-state switch and slides its thumb after a left-button release. The constructor works
 * out the two resting positions from the radii. The thumb's current centre is kept in offset,
 * which setChecked() sets at once and the animation moves step by step; paintEvent() draws from
 * it, the checked state and the brushes stored for that state.
 */
#include "togglebuttonbase.h"

#include <algorithm>

#include <QtCore/QPropertyAnimation>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

namespace {

constexpr int kSlideMilliseconds = 120;
// A disabled switch shows its track fainter than the enabled one.
constexpr double kDisabledTrackFactor = 0.8;

} // namespace

ToggleButtonBase::ToggleButtonBase(int track_radius, int thumb_radius, QWidget* parent)
    : QAbstractButton(parent)
    , track_radius(track_radius)
    , thumb_radius(thumb_radius)
{
    setCheckable(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The name must match the Q_PROPERTY, through which each step calls setOffset() and so
    // repaints.
    animation = new QPropertyAnimation(this, "offset", this);
    // With radii 6 and 8 the margin is 2 and the base 8, so the thumb's centre rests at 4 * 6 + 2
    // * 2 - 8 = 20 when on and at 8 when off. A thumb smaller than the track gives margin 0.
    margin = std::max(0.0, this->thumb_radius - this->track_radius);
    base_offset = std::max(this->track_radius, this->thumb_radius);
    end_offsets[true] = 4 * this->track_radius + 2 * margin - base_offset;
    end_offsets[false] = base_offset;
    offset = base_offset;
    opacity = 0.5;
}

void ToggleButtonBase::setChecked(bool checked)
{
    // A slide still under way would carry the thumb off its new end.
    animation->stop();
    QAbstractButton::setChecked(checked);
    offset = endOffset(checked);
    update();
}

void ToggleButtonBase::setOffset(int value)
{
    offset = value;
    update();
}

void ToggleButtonBase::setTrackBrush(bool state, QBrush const& brush)
{
    track_brushes[state] = brush;
    update();
}

void ToggleButtonBase::setThumbBrush(bool state, QBrush const& brush)
{
    thumb_brushes[state] = brush;
    update();
}

QSize ToggleButtonBase::sizeHint() const
{
    return QSize(int(4 * track_radius + 2 * margin), int(2 * track_radius + 2 * margin));
}

void ToggleButtonBase::mouseReleaseEvent(QMouseEvent* event)
{
    // A completed click has flipped the state and sent toggled() by now;
    // the colours follow the state at once, only the thumb slides.
    QAbstractButton::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    animation->stop();
    animation->setDuration(kSlideMilliseconds);
    // Starting from the present offset lets a click in mid-slide turn the thumb round without a
    // jump.
    animation->setStartValue(getOffset());
    animation->setEndValue(int(endOffset(isChecked())));
    animation->start();
}

void ToggleButtonBase::enterEvent(QEnterEvent* event)
{
    setCursor(Qt::PointingHandCursor);
    QAbstractButton::enterEvent(event);
}

void ToggleButtonBase::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setPen(Qt::NoPen);

    QBrush track_brush;
    QBrush thumb_brush;
    double track_opacity = opacity;
    if (!isEnabled()) {
        track_brush = palette().brush(QPalette::Shadow);
        thumb_brush = palette().brush(QPalette::Mid);
        track_opacity = opacity * kDisabledTrackFactor;
    } else {
        bool const state = isChecked();
        // A state without a brush draws nothing: the style sheet has not
        // given the switch its colours.
        if (auto it = track_brushes.find(state); it != track_brushes.end())
            track_brush = it->second;
        if (auto it = thumb_brushes.find(state); it != thumb_brushes.end())
            thumb_brush = it->second;
    }

    painter.setBrush(track_brush);
    painter.setOpacity(track_opacity);
    // At 28 x 16, the size hint for radii 6 and 8, the track is 24 x 12, set in by 2 on each side
    // to leave room for the larger thumb.
    painter.drawRoundedRect(QRect(int(margin), int(margin), int(width() - 2 * margin), int(height() - 2 * margin)),
                            track_radius, track_radius);
    painter.setBrush(thumb_brush);
    painter.setOpacity(1.0);
    // The offset is a centre: at 20 a thumb of radius 8 spans 12 to 28, up to the right edge.
    painter.drawEllipse(QRect(int(offset - thumb_radius), int(base_offset - thumb_radius), int(2 * thumb_radius),
                              int(2 * thumb_radius)));
}

void ToggleButtonBase::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    // The ends depend on the radii alone, so a new width does not change them.
    offset = endOffset(isChecked());
}
