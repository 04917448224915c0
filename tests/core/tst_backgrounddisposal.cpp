#include <QtTest/QtTest>

#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "backgrounddisposal.h"
#include "heaptrim.h"

namespace {

// What the destructors of the values handed over saw.
struct Destructions {
    std::mutex mutex;
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    std::vector<int> contents;
};

// A value that notes where and when it is destroyed, and what its buffer,
// written by the thread that made it, holds by then.
class NotedValue {
public:
    NotedValue(int number, Destructions& seen)
        : m_number(number)
        , m_buffer(std::make_unique<int[]>(1024))
        , m_seen(&seen)
    {
        for (int i = 0; i < 1024; ++i)
            m_buffer[i] = number;
    }
    NotedValue(NotedValue&& other) noexcept
        : m_number(other.m_number)
        , m_buffer(std::move(other.m_buffer))
        , m_seen(std::exchange(other.m_seen, nullptr))
    {
    }
    NotedValue(NotedValue const&) = delete;
    NotedValue& operator=(NotedValue const&) = delete;
    NotedValue& operator=(NotedValue&&) = delete;
    ~NotedValue()
    {
        if (!m_seen)
            return;
        int sum = 0;
        for (int i = 0; i < 1024; ++i)
            sum += m_buffer[i];
        std::lock_guard<std::mutex> lock(m_seen->mutex);
        m_seen->order.push_back(m_number);
        m_seen->threads.push_back(BackgroundDisposal::isDisposalThread() ? std::this_thread::get_id()
                                                                         : std::thread::id());
        m_seen->contents.push_back(sum / 1024);
    }

private:
    int m_number;
    std::unique_ptr<int[]> m_buffer;
    Destructions* m_seen;
};

} // namespace

class TestBackgroundDisposal : public QObject {
    Q_OBJECT

private slots:
    void valuesGoOnTheDisposalThread_data();
    void valuesGoOnTheDisposalThread();
    void trimAskedForRunsOnTheDisposalThread();
};

void TestBackgroundDisposal::valuesGoOnTheDisposalThread_data()
{
    QTest::addColumn<int>("handers");
    QTest::newRow("handed over by this thread") << 0;
    QTest::newRow("handed over by four threads at once") << 4;
}

void TestBackgroundDisposal::valuesGoOnTheDisposalThread()
{
    // Every value is destroyed on the one disposal thread, never the one
    // that handed it over, in the order each thread handed its values, and
    // sees what that thread wrote into it before.
    QFETCH(int, handers);
    constexpr int per_hander = 50;
    Destructions seen;
    std::int64_t const before = BackgroundDisposal::disposedCount();
    auto handValues = [&seen](int first) {
        for (int i = 0; i < per_hander; ++i)
            BackgroundDisposal::dispose(NotedValue(first + i, seen));
    };
    if (handers == 0) {
        handValues(0);
    } else {
        std::vector<std::thread> threads;
        for (int t = 0; t < handers; ++t)
            threads.emplace_back(handValues, t * per_hander);
        for (std::thread& thread : threads)
            thread.join();
    }
    BackgroundDisposal::waitUntilDone();

    int const values = std::max(handers, 1) * per_hander;
    QCOMPARE(BackgroundDisposal::disposedCount() - before, std::int64_t(values));
    std::lock_guard<std::mutex> lock(seen.mutex);
    QCOMPARE(int(seen.order.size()), values);
    QVERIFY(seen.threads.front() != std::thread::id());
    QVERIFY(seen.threads.front() != std::this_thread::get_id());
    for (std::size_t i = 0; i < seen.order.size(); ++i) {
        QCOMPARE(seen.threads[i], seen.threads.front());
        QCOMPARE(seen.contents[i], seen.order[i]);
    }
    // Each thread's values in the order it handed them.
    std::vector<int> last(std::size_t(std::max(handers, 1)), -1);
    for (int number : seen.order) {
        int& previous = last[std::size_t(number / per_hander)];
        QVERIFY2(number > previous, qPrintable(QString::number(number)));
        previous = number;
    }
}

void TestBackgroundDisposal::trimAskedForRunsOnTheDisposalThread()
{
    // A trim after gigabytes were freed takes long: asked for on this
    // thread, it runs once the event loop turns, on the disposal thread.
    BackgroundDisposal::waitUntilDone();
    std::int64_t const before = BackgroundDisposal::disposedCount();
    int const trims = HeapTrim::count();
    HeapTrim::schedule();
    HeapTrim::schedule();
    QCOMPARE(HeapTrim::count(), trims);
    QCoreApplication::processEvents();
    BackgroundDisposal::waitUntilDone();
    QCOMPARE(BackgroundDisposal::disposedCount() - before, std::int64_t(1));
    QCOMPARE(HeapTrim::count(), trims + 1);
}

QTEST_GUILESS_MAIN(TestBackgroundDisposal)
#include "tst_backgrounddisposal.moc"
