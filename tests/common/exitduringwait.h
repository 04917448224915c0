#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>

// For tests that ask the application to exit while a wait of the GUI thread
// runs: a wait that no longer returns after the exit never hands control
// back to the test, so a watchdog thread ends the program with a message
// instead of letting it hang.
class ExitDuringWait {
public:
    explicit ExitDuringWait(char const* what, std::chrono::seconds limit = std::chrono::seconds(30))
        : m_watchdog([this, what, limit] {
            std::unique_lock lock(m_mutex);
            if (!m_ended.wait_for(lock, limit, [this] { return m_disarmed; })) {
                std::fprintf(stderr, "FAIL: %s did not return after the application was asked to exit\n", what);
                std::fflush(stderr);
                std::abort();
            }
        })
    {
    }

    // Disarms the watchdog, then lets the thread's event loops run again:
    // after QCoreApplication::exit every new loop returns at once until the
    // application's own exec has run.
    ~ExitDuringWait()
    {
        {
            std::lock_guard lock(m_mutex);
            m_disarmed = true;
        }
        m_ended.notify_all();
        m_watchdog.join();
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }

    ExitDuringWait(ExitDuringWait const&) = delete;
    ExitDuringWait& operator=(ExitDuringWait const&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_disarmed = false;
    std::thread m_watchdog;
};
