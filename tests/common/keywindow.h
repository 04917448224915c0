#pragma once

#include <QtCore/QList>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWindow>

// A window without widgets that records the keys and mouse presses it
// receives, in order: what a test of the data layers types or clicks while
// a wait dispatches events.
class KeyWindow : public QWindow {
public:
    QList<int> keys;
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        keys << event->key();
        event->accept();
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        ++presses;
        event->accept();
    }
};
