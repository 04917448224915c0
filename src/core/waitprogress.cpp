#include "waitprogress.h"

#include <atomic>
#include <vector>

namespace {

struct WaitProgressState {
    std::vector<QString> labels;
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

WaitProgress::WaitProgress(QString const& label)
{
    WaitProgressState& s = waitProgressState();
    s.labels.push_back(label);
    sharedProportion().store(-1.0f);
    if (s.labels.size() == 1 && s.display)
        s.display->begin();
}

WaitProgress::~WaitProgress()
{
    WaitProgressState& s = waitProgressState();
    if (!s.labels.empty())
        s.labels.pop_back();
    if (s.labels.empty() && s.display)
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
    return !waitProgressState().labels.empty();
}

QString WaitProgress::label()
{
    WaitProgressState const& s = waitProgressState();
    return s.labels.empty() ? QString() : s.labels.back();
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
