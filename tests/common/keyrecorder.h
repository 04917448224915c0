#pragma once

#include <QtCore/QList>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QWidget>

// A widget that records the keys it receives and accepts them, so that a
// test sees which keys a child passed on to its parent.
class KeyRecorder : public QWidget {
public:
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        keys << event->key();
        event->accept();
    }
};
