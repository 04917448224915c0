#include "backgrounddisposal.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "heaptrim.h"

namespace {

using BackgroundDisposal::Value;

thread_local bool onDisposalThread = false;

// Set once the disposal thread has ended at the process's exit: values are
// then destroyed where they are handed over. Constant-initialized, so that
// it can be read after every other static has gone.
std::atomic<bool> disposalClosed {false};

class Disposal {
public:
    ~Disposal()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        disposalClosed = true;
    }

    void handOver(std::unique_ptr<Value>& value)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopping)
                return;
            if (!m_thread.joinable()) {
                try {
                    m_thread = std::thread([this] { run(); });
                } catch (std::system_error const&) {
                    // No thread to spare: the caller destroys the value.
                    return;
                }
            }
            m_queue.push_back(std::move(value));
            ++m_handed;
        }
        m_wake.notify_one();
    }

    void waitUntilDone()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        std::int64_t const handed = m_handed;
        m_settled.wait(lock, [&] { return m_trimmed >= handed; });
    }

    std::int64_t destroyed()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_destroyed;
    }

private:
    void run()
    {
        onDisposalThread = true;
        HeapTrim::collectOnThisThread();
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            while (!m_queue.empty()) {
                std::unique_ptr<Value> value = std::move(m_queue.front());
                m_queue.pop_front();
                lock.unlock();
                value.reset();
                lock.lock();
                ++m_destroyed;
            }
            // Once no value waits: the trims that the values asked for, as
            // one.
            if (HeapTrim::takeCollected()) {
                lock.unlock();
                HeapTrim::now();
                lock.lock();
            }
            if (m_queue.empty()) {
                m_trimmed = m_destroyed;
                m_settled.notify_all();
                if (m_stopping)
                    return;
            }
        }
    }

    std::mutex m_mutex;
    // Values wait, or the thread is to end.
    std::condition_variable m_wake;
    // Values have been destroyed and the heap trimmed after them.
    std::condition_variable m_settled;
    std::deque<std::unique_ptr<Value>> m_queue;
    std::thread m_thread;
    bool m_stopping = false;
    std::int64_t m_handed = 0;
    std::int64_t m_destroyed = 0;
    std::int64_t m_trimmed = 0;
};

// A trim asked for: collected once the disposal thread destroys it, and run
// there once no value waits; at once where it could not be handed over.
class TrimRequest final : public Value {
public:
    ~TrimRequest() override
    {
        if (onDisposalThread)
            HeapTrim::schedule();
        else
            HeapTrim::now();
    }
};

// Made with the first value handed over; destroyed at the exit, after the
// statics made after it (which may still hand values over).
Disposal& disposal()
{
    static Disposal instance;
    return instance;
}

} // namespace

void BackgroundDisposal::handOver(std::unique_ptr<Value> value)
{
    if (!value || disposalClosed)
        return;
    disposal().handOver(value);
    // Still here when the value could not be handed over: it goes now.
}

void BackgroundDisposal::trimHeap()
{
    handOver(std::make_unique<TrimRequest>());
}

void BackgroundDisposal::waitUntilDone()
{
    if (!disposalClosed && !onDisposalThread)
        disposal().waitUntilDone();
}

bool BackgroundDisposal::isDisposalThread()
{
    return onDisposalThread;
}

std::int64_t BackgroundDisposal::disposedCount()
{
    return disposalClosed ? 0 : disposal().destroyed();
}
