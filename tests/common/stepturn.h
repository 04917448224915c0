#pragma once

#include <functional>
#include <vector>

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QTimer>

#include "tablemodel.h"
#include "userinputhold.h"
#include "waitprogress.h"

// What the GUI thread saw at the first turn of its event loop during a step:
// a step that runs beside the window lets the loop turn while it works, with
// the table busy, the user's input held and the step shown as progress that
// the user can stop.
struct StepTurn {
    bool during = false;
    bool busy = false;
    // A job moves the stored rows: the views paint nothing of the table.
    bool reordering = false;
    bool holding = false;
    bool stoppable = false;
    QString progress;
};

// Runs step with a call due at the event loop's first turn, and tells
// whether that turn came before the step returned, and what it saw.
inline StepTurn firstTurnDuring(TableModel const& model, std::function<void()> const& step)
{
    StepTurn seen;
    // Owned here: a step that never turned the event loop leaves no call
    // behind to write into this frame once it is gone.
    QTimer turn;
    turn.setSingleShot(true);
    QObject::connect(&turn, &QTimer::timeout, [&] {
        seen.during = true;
        seen.busy = model.isWorkerJobRunning();
        seen.reordering = model.isReorderingRows();
        seen.holding = UserInputHold::isHolding();
        seen.stoppable = WaitProgress::isStoppable();
        seen.progress = WaitProgress::label();
    });
    turn.start(0);
    step();
    return seen;
}

// What the GUI thread saw at every turn of its event loop during a step, in
// order: a step that runs beside the window in several parts turns it in
// each.
inline std::vector<StepTurn> turnsDuring(TableModel const& model, std::function<void()> const& step)
{
    std::vector<StepTurn> seen;
    QTimer turn;
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, [&] {
        StepTurn& now = seen.emplace_back();
        now.during = true;
        now.busy = model.isWorkerJobRunning();
        now.reordering = model.isReorderingRows();
        now.holding = UserInputHold::isHolding();
        now.stoppable = WaitProgress::isStoppable();
        now.progress = WaitProgress::label();
    });
    turn.start();
    step();
    turn.stop();
    return seen;
}
