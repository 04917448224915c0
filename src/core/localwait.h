#pragma once

class QEventLoop;

// The end of a wait in a local event loop for work on another thread that
// uses the waiting caller's frame (its locals, its table): the caller may go
// on only once that work has ended.
namespace LocalWait {

// Runs loop until ended is true. A nested wait's quit, or the application's
// exit, leaves the loop early: the loop then runs again. Once the
// application has been asked to exit, QEventLoop::exec returns at once
// without dispatching anything, so the events are dispatched here instead,
// sleeping between them, until the work's end has been handled. GUI thread
// (or the loop's own thread) only.
void until(QEventLoop& loop, bool const& ended);

} // namespace LocalWait
