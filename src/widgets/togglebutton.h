#pragma once

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

class QLabel;
class ToggleButtonBase;

// The toggle switch. The application style sheet sets the colours of its track
// and thumb, for the on and off states, through its colour properties.
// It holds one switch (`toggle_switch`, whose isChecked/setChecked the users
// call) and an optional text beside it, and relays the switch's toggled(bool).
// Until the style sheet sets the colours the switch draws nothing. GUI thread
// only.
class ToggleButton : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor trackTrueColor READ getTrackTrueColor WRITE setTrackTrueColor NOTIFY trackTrueColorChanged)
    Q_PROPERTY(QColor trackFalseColor READ getTrackFalseColor WRITE setTrackFalseColor NOTIFY trackFalseColorChanged)
    Q_PROPERTY(QColor thumbTrueColor READ getThumbTrueColor WRITE setThumbTrueColor NOTIFY thumbTrueColorChanged)
    Q_PROPERTY(QColor thumbFalseColor READ getThumbFalseColor WRITE setThumbFalseColor NOTIFY thumbFalseColorChanged)

public:
    explicit ToggleButton(QWidget* parent = nullptr);
    explicit ToggleButton(QString text, QWidget* parent = nullptr);

    void setAlignment(Qt::Alignment alignment);

    QColor getTrackTrueColor() const { return track_true_color; }
    QColor getTrackFalseColor() const { return track_false_color; }
    QColor getThumbTrueColor() const { return thumb_true_color; }
    QColor getThumbFalseColor() const { return thumb_false_color; }

    // An equal colour changes nothing and emits nothing.
    void setTrackTrueColor(QColor const& color);
    void setTrackFalseColor(QColor const& color);
    void setThumbTrueColor(QColor const& color);
    void setThumbFalseColor(QColor const& color);

signals:
    void trackTrueColorChanged();
    void trackFalseColorChanged();
    void thumbTrueColorChanged();
    void thumbFalseColorChanged();
    void toggled(bool checked);

public:
    ToggleButtonBase* toggle_switch = nullptr;

private:
    void setup();
    enum class Part { TRACK, THUMB };
    void change(QColor& member, QColor const& color, Part part, bool state, void (ToggleButton::*changed)());

    QColor track_true_color;
    QColor track_false_color;
    QColor thumb_true_color;
    QColor thumb_false_color;
    QLabel* label = nullptr;
    QString text;
    int track_radius = 6;
    int thumb_radius = 8;
};
