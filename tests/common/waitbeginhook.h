#pragma once

#include <functional>
#include <utility>

#include "waitprogress.h"

// Runs a step once, on the GUI thread, as the next wait for a step on another
// thread begins (OffThreadStep): the waiting step has looked at the table and
// its thread has not started yet, so what the hook does comes before that
// thread in every run. Stands in for the wait's display while it lives and
// hands begin and end on to the display it replaced, which it puts back.
class WaitBeginHook : public WaitProgress::Display {
public:
    explicit WaitBeginHook(std::function<void()> step)
        : m_step(std::move(step))
        , m_previous(WaitProgress::display())
    {
        WaitProgress::setDisplay(this);
    }
    ~WaitBeginHook() override { WaitProgress::setDisplay(m_previous); }
    WaitBeginHook(WaitBeginHook const&) = delete;
    WaitBeginHook& operator=(WaitBeginHook const&) = delete;

    void begin() override
    {
        if (m_previous)
            m_previous->begin();
        // Taken out first: a wait within the step begins no second run.
        if (std::function<void()> step = std::exchange(m_step, {})) {
            step();
            m_ran = true;
        }
    }
    void end() override
    {
        if (m_previous)
            m_previous->end();
    }

    // Whether the step has run.
    bool ran() const { return m_ran; }

private:
    std::function<void()> m_step;
    Display* m_previous = nullptr;
    bool m_ran = false;
};
