/*
 * Keeps the running wait steps on a stack, whose top supplies the label and the stop flag, and
 * tells the installed display when the stack fills and empties. The stack has no lock and belongs
 * to the GUI thread; the proportion is a separate atomic so that a worker can report without
 * touching the stack.
 */
#include "waitprogress.h"

#include <atomic>
#include <vector>

namespace {

struct WaitStep {
    QString label;
    std::atomic<bool>* stop_flag = nullptr;
};

struct WaitProgressState {
    std::vector<WaitStep> steps;
    WaitProgress::Display* display = nullptr;
};

WaitProgressState& waitProgressState()
{
    static WaitProgressState instance;
    return instance;
}

std::atomic<float>& sharedProportion()
{
    static std::atomic<float> value {-1.0f};
    return value;
}

} // namespace

WaitProgress::WaitProgress(QString const& label, std::atomic<bool>* stop_flag)
{
    WaitProgressState& s = waitProgressState();
    // Pushed before begin(), so that a display asking for label() or isActive() from there already
    // finds this step.
    s.steps.push_back({label, stop_flag});
    sharedProportion().store(-1.0f);
    if (s.steps.size() == 1 && s.display)
        s.display->begin();
}

WaitProgress::~WaitProgress()
{
    WaitProgressState& s = waitProgressState();
    // Removes the top entry, whichever object made it, so steps must be destroyed in the reverse
    // order of their construction.
    if (!s.steps.empty())
        s.steps.pop_back();
    if (s.steps.empty() && s.display)
        s.display->end();
}

void WaitProgress::setProportion(float proportion)
{
    sharedProportion().store(proportion);
}

float WaitProgress::proportion()
{
    return sharedProportion().load();
}

bool WaitProgress::isActive()
{
    return !waitProgressState().steps.empty();
}

QString WaitProgress::label()
{
    WaitProgressState const& s = waitProgressState();
    return s.steps.empty() ? QString() : s.steps.back().label;
}

bool WaitProgress::isStoppable()
{
    WaitProgressState const& s = waitProgressState();
    return !s.steps.empty() && s.steps.back().stop_flag;
}

void WaitProgress::stop()
{
    // Relaxed order is enough for a bare request: the flag publishes no other data.
    if (isStoppable())
        waitProgressState().steps.back().stop_flag->store(true, std::memory_order_relaxed);
}

void WaitProgress::setDisplay(Display* display)
{
    waitProgressState().display = display;
}

bool WaitProgress::hasDisplay()
{
    return waitProgressState().display != nullptr;
}

WaitProgress::Display* WaitProgress::display()
{
    return waitProgressState().display;
}
