#pragma once

#include <atomic>

#include <QtCore/QString>

// Marks a long step of the GUI thread's wait while it lives, so that a
// progress display can show it: the display appears when the step has lasted
// half a second and goes when the outermost step ends. The display itself
// belongs to a widget layer, which installs it once (setDisplay); without one
// nothing is shown. Nested steps show the innermost step's label.
//
// Construct and destroy on the GUI thread only, in a wait that lets the event
// loop run (the display is shown and refreshed by a timer). setProportion may
// be called from any thread.
//
// A step may be stoppable: it then gives a flag that it reads as it works,
// and ends early, changing nothing, once the flag is set. The display offers
// the user a way to set it (stop), for the innermost step only.
class WaitProgress {
public:
    explicit WaitProgress(QString const& label, std::atomic<bool>* stop_flag = nullptr);
    ~WaitProgress();
    WaitProgress(WaitProgress const&) = delete;
    WaitProgress& operator=(WaitProgress const&) = delete;

    // How far the innermost step has come, from 0 to 1; a negative value (the
    // start of every step) shows a busy bar instead.
    static void setProportion(float proportion);
    static float proportion();
    // Whether a step is being shown (or waits to be).
    static bool isActive();
    // The innermost step's label, empty when none.
    static QString label();
    // Whether the innermost step can be stopped.
    static bool isStoppable();
    // Asks the innermost step to stop, when it can be stopped.
    static void stop();

    // What shows the steps. begin() comes when the first step starts, end()
    // when the last one ends; label changes in between are read by the
    // display itself.
    class Display {
    public:
        virtual ~Display() = default;
        virtual void begin() = 0;
        virtual void end() = 0;
    };
    // Installed once by the layer that shows it; the display is kept for the
    // rest of the program.
    static void setDisplay(Display* display);
    static bool hasDisplay();
    // The display installed, null when none.
    static Display* display();
};
