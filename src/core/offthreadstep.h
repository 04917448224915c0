#pragma once

#include <atomic>
#include <functional>

#include <QtCore/QString>

// Runs a long step of the GUI thread, one that would otherwise hold the
// window for seconds, on a thread of its own while the GUI thread waits for
// it in a local event loop: the window goes on painting, the user's input is
// held (UserInputHold) and handed on once the step has ended, and the step
// is shown under its label as progress (WaitProgress) when it lasts.
//
// The step must touch only what nothing on the GUI thread changes or reads
// unlocked meanwhile: the callers mark the table busy first, so that edits
// are refused and the view reads nothing that moves. Timers and queued calls
// still run during the wait.
namespace OffThreadStep {

// Runs step and returns when it has ended. Called on the application's
// thread, the step runs on a new thread; anywhere else (no application, a
// worker thread) it runs at once, on the caller's thread. Whatever the step
// throws is thrown again by run on the caller's thread, after the step has
// ended, as if it had run there: a step that runs out of memory ends in
// std::bad_alloc for the caller to report, never in the end of the process.
// With stop_flag, the step can be stopped: the wait's display offers the
// user a way to set the flag, which the step reads as it works.
void run(QString const& label, std::function<void()> const& step, std::atomic<bool>* stop_flag = nullptr);

} // namespace OffThreadStep
