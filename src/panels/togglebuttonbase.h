#pragma once

#include <QtWidgets/QAbstractButton>

// The on/off switch inside a ToggleButton: a checkable button drawn as a
// rounded track with a thumb. Owned by its ToggleButton; GUI thread only.
// Not built yet: it holds its state and draws nothing.
class ToggleButtonBase : public QAbstractButton {
    Q_OBJECT

public:
    ToggleButtonBase(int track_radius, int thumb_radius, QWidget* parent = nullptr);

    // Sets the state without a slide.
    void setChecked(bool checked);

protected:
    void paintEvent(QPaintEvent* event) override;
};
