#pragma once

#include <QtCore/QElapsedTimer>
#include <QtCore/QEvent>
#include <QtCore/QObject>

namespace Bench {

// Notes when a watched widget is first painted, as an event filter. The paint
// may come while the widget builds itself from the event loop, before control
// returns to the loop that waits for it: the time is taken in the paint
// itself, in ms since the timer started.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QElapsedTimer const& timer)
        : timer(timer)
    {
    }
    bool painted = false;
    double first_paint_ms = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            first_paint_ms = double(timer.nsecsElapsed()) / 1e6;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QElapsedTimer const& timer;
};

} // namespace Bench
