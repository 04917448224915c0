#pragma once

#include <map>

#include <QtGui/QBrush>
#include <QtWidgets/QAbstractButton>

class QPropertyAnimation;

// The on/off switch inside a ToggleButton: a checkable button drawn as a
// rounded track with a circular thumb that slides between the two ends. The
// track and thumb brushes of each state come from the ToggleButton's colour
// properties; without them nothing is drawn. Owned by its ToggleButton; GUI
// thread only.
class ToggleButtonBase : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(int offset READ getOffset WRITE setOffset)

public:
    ToggleButtonBase(int track_radius, int thumb_radius, QWidget* parent = nullptr);

    // Hides QAbstractButton::setChecked: sets the state and puts the thumb at
    // that state's end at once, without a slide. Call it through a
    // ToggleButtonBase pointer.
    void setChecked(bool checked);

    int getOffset() const { return int(offset); }
    void setOffset(int value);

    // The brushes of the track and of the thumb for one state.
    void setTrackBrush(bool state, QBrush const& brush);
    void setThumbBrush(bool state, QBrush const& brush);

    QSize sizeHint() const override;

    // The slide of the last left-button release.
    QPropertyAnimation* slideAnimation() const { return animation; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double endOffset(bool state) const { return end_offsets.at(state); }

    double offset = 0;
    double base_offset = 0;
    double margin = 0;
    double track_radius = 0;
    double thumb_radius = 0;
    double opacity = 0.5;
    QPropertyAnimation* animation = nullptr;
    std::map<bool, double> end_offsets;
    std::map<bool, QBrush> track_brushes;
    std::map<bool, QBrush> thumb_brushes;
};
