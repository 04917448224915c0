#pragma once

// Holds back the user's input while it lives: keys, shortcuts, mouse buttons
// and moves, the wheel, context menus and window closes, to every window of
// the program, those behind a modal window of another main window included.
// Only the wait's own modal windows take their input at once: those shown
// after the outermost hold began (the progress dialog of a wait, whose
// Cancel must work, or a question asked from within the wait) and the
// windows standing over them. Once the outermost hold ends and the event
// loop runs again outside any hold, what was held is handed on in the order
// it came. Drags are refused instead: their data does not outlive them.
//
// A wait that dispatches events in a local event loop while a worker owns
// the table makes one, so that nothing typed, clicked or closed meanwhile
// reaches the table before the worker's result is in. Timers and queued
// calls still run.
//
// Does nothing outside the thread of a GUI application. GUI thread only;
// holds nest.
class UserInputHold {
public:
    UserInputHold();
    ~UserInputHold();
    UserInputHold(UserInputHold const&) = delete;
    UserInputHold& operator=(UserInputHold const&) = delete;

    // Whether a hold is in force.
    static bool isHolding();

private:
    bool m_active = false;
};
