/*
 * Tests the progress and cancellation side of Worker: splitting the bar into stages and parts,
 * scaling reports into them, throttling, and relaying a sub-worker's reports through a
 * coordinator. A report is a fraction from 0 to 1 that updateProgress maps into the current range
 * and emits as a proportion of the whole bar, unless the shared cancel flag is set. Flag and mutex
 * are held through shared pointers, because jobs read them on other threads. Relays are queued
 * connections, so these tests must deliver posted events before they count relayed signals.
 */
#include <QtTest/QtTest>

#include <atomic>
#include <memory>

#include "worker.h"

using IntList = std::vector<int>;

namespace {

// Exposes the listened-to list and runs a throttled job loop.
class ProbeWorker : public Worker {
public:
    using Worker::progress_sources;
    using Worker::Worker;

    // Busy job of the given length that reports as a real job does.
    void run(int duration_ms)
    {
        QElapsedTimer job;
        job.start();
        // Starts the throttle, so the first report has to wait for a full interval. Without this
        // call it would be let through at once.
        initiateProgressUpdate();
        while (job.elapsed() < duration_ms) {
            // updateProgress runs only when the throttle allows it. It returns false once the job
            // is canceled, and that ends the loop early.
            if (readyForUpdate() && !updateProgress(float(job.elapsed()) / float(duration_ms)))
                return;
        }
    }
};

// Flag and mutex as a job's owner would hold them. Workers get copies of the shared pointers, so
// one call to set() reaches every worker built from the same state.
struct CancelState {
    std::shared_ptr<bool> flag = std::make_shared<bool>(false);
    std::shared_ptr<QMutex> mutex = std::make_shared<QMutex>();

    void set(bool value)
    {
        // Workers on other threads read the flag under this same mutex, so writing it without the
        // lock would be a data race.
        QMutexLocker locker(mutex.get());
        *flag = value;
    }
};

float proportionAt(QSignalSpy const& spy, int i)
{
    // An emission is stored as a list of its arguments; the proportion is the first and only one.
    return spy.at(i).at(0).toFloat();
}

} // namespace

class TestWorker : public QObject {
    Q_OBJECT

private slots:
    // Boundaries are the inner cut points in percent, so {25, 75} makes three stages: 0 to 25, 25
    // to 75 and 75 to 100. The first step enters stage 0. Stepping past the last stage falls back
    // to the whole bar, 0 to 100.
    void incrementIndex_data()
    {
        QTest::addColumn<IntList>("boundaries");
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("stage_min");
        QTest::addColumn<int>("stage_max");
        QTest::newRow("first half") << IntList {50} << 1 << 0 << 50;
        QTest::newRow("second half") << IntList {50} << 2 << 50 << 100;
        QTest::newRow("past the last stage") << IntList {50} << 3 << 0 << 100;
        QTest::newRow("far past the last stage") << IntList {50} << 6 << 0 << 100;
        QTest::newRow("no boundaries") << IntList {} << 1 << 0 << 100;
        QTest::newRow("no boundaries, twice") << IntList {} << 2 << 0 << 100;
        QTest::newRow("middle stage") << IntList {25, 75} << 2 << 25 << 75;
        QTest::newRow("last stage") << IntList {25, 75} << 3 << 75 << 100;
    }
    void incrementIndex()
    {
        QFETCH(IntList, boundaries);
        QFETCH(int, steps);
        QFETCH(int, stage_min);
        QFETCH(int, stage_max);
        ProgressBoundaries p;
        p.boundaries = boundaries;
        for (int i = 0; i < steps; ++i) {
            // A narrowed part must not survive the step.
            p.current_min = p.current_max = 13;
            p.incrementIndex();
        }
        // One step leads to index 0, so a new object starts just before its first stage. The index
        // keeps growing past the last stage.
        QCOMPARE(p.index, steps - 1);
        QCOMPARE(p.stage_min, stage_min);
        QCOMPARE(p.stage_max, stage_max);
        QCOMPARE(p.current_min, stage_min);
        QCOMPARE(p.current_max, stage_max);
    }

    // Part k of n covers the stage from k/n to (k+1)/n, rounded to whole percents. Thirds of 0 to
    // 100 cut at 33.3 and 66.7, giving 33 and 67, and neighbouring parts share their border, so
    // the bar has no gaps.
    void setCurrentMinMax_data()
    {
        QTest::addColumn<int>("stage_min");
        QTest::addColumn<int>("stage_max");
        QTest::addColumn<int>("part");
        QTest::addColumn<int>("parts");
        QTest::addColumn<int>("current_min");
        QTest::addColumn<int>("current_max");
        QTest::newRow("first third") << 0 << 100 << 0 << 3 << 0 << 33;
        QTest::newRow("second third") << 0 << 100 << 1 << 3 << 33 << 67;
        QTest::newRow("last third") << 0 << 100 << 2 << 3 << 67 << 100;
        QTest::newRow("half of second stage") << 50 << 100 << 1 << 2 << 75 << 100;
        // Half of 10 to 15 ends at 12.5, which becomes 13.
        QTest::newRow("half rounds away from zero") << 10 << 15 << 0 << 2 << 10 << 13;
        QTest::newRow("one part") << 20 << 60 << 0 << 1 << 20 << 60;
        // Zero parts must not lead to a division by zero; the range stays the whole stage.
        QTest::newRow("no parts") << 20 << 60 << 0 << 0 << 20 << 60;
    }
    void setCurrentMinMax()
    {
        QFETCH(int, stage_min);
        QFETCH(int, stage_max);
        QFETCH(int, part);
        QFETCH(int, parts);
        QFETCH(int, current_min);
        QFETCH(int, current_max);
        ProgressBoundaries p;
        p.stage_min = stage_min;
        p.stage_max = stage_max;
        p.setCurrentMinMax(part, parts);
        QCOMPARE(p.current_min, current_min);
        QCOMPARE(p.current_max, current_max);
    }

    // The proportion is (min + fraction * (max - min)) / 100. For 50 to 100 and a fraction of 0.5
    // that is 75 / 100 = 0.75.
    void updateProgress_data()
    {
        QTest::addColumn<int>("current_min");
        QTest::addColumn<int>("current_max");
        QTest::addColumn<float>("fraction");
        QTest::addColumn<float>("proportion");
        QTest::newRow("half of second half") << 50 << 100 << 0.5f << 0.75f;
        QTest::newRow("whole") << 0 << 100 << 1.0f << 1.0f;
        QTest::newRow("start of a slice") << 33 << 67 << 0.0f << 0.33f;
        QTest::newRow("end of a slice") << 33 << 67 << 1.0f << 0.67f;
    }
    void updateProgress()
    {
        QFETCH(int, current_min);
        QFETCH(int, current_max);
        QFETCH(float, fraction);
        QFETCH(float, proportion);
        CancelState cancel;
        ProbeWorker worker(cancel.flag, cancel.mutex);
        // The range is set directly, so this test does not depend on incrementIndex or
        // setCurrentMinMax.
        worker.progress_boundaries.current_min = current_min;
        worker.progress_boundaries.current_max = current_max;
        QSignalSpy spy(&worker, &Worker::updateProgressSignal);
        QVERIFY(worker.updateProgress(fraction));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(proportionAt(spy, 0), proportion);
    }

    void cancellation()
    {
        CancelState cancel;
        ProbeWorker worker(cancel.flag, cancel.mutex);
        QSignalSpy spy(&worker, &Worker::updateProgressSignal);
        QVERIFY(!worker.isCanceled());

        cancel.set(true);
        QVERIFY(worker.isCanceled());
        // With the throttle not started, the worker is ready even while canceled. A job loop thus
        // gets to updateProgress, where it learns of the cancellation.
        QVERIFY(worker.readyForUpdate());
        QVERIFY(!worker.updateProgress(0.5f));
        QCOMPARE(spy.count(), 0);

        // Cancellation is not remembered by the worker: once the flag is cleared, it reports
        // again.
        cancel.set(false);
        QVERIFY(worker.updateProgress(0.5f));
        QCOMPARE(spy.count(), 1);

        // Without a flag or without a mutex nothing is ever canceled.
        ProbeWorker no_pointers(nullptr, nullptr);
        ProbeWorker no_mutex(cancel.flag, nullptr);
        ProbeWorker no_flag(nullptr, cancel.mutex);
        // Set after the three workers are built, so no_mutex really holds a flag that is true and
        // still counts as not canceled.
        cancel.set(true);
        QVERIFY(!no_pointers.isCanceled());
        QVERIFY(!no_mutex.isCanceled());
        QVERIFY(!no_flag.isCanceled());
        QVERIFY(no_pointers.updateProgress(1.0f));
    }

    void setCancelPointersSwitchesFlag()
    {
        CancelState first;
        CancelState second;
        second.set(true);
        ProbeWorker worker(first.flag, first.mutex);
        QVERIFY(!worker.isCanceled());
        worker.setCancelPointers(second.flag, second.mutex);
        QVERIFY(worker.isCanceled());
        // The second flag is still true here, so a result of false shows that the worker has let
        // go of it.
        worker.setCancelPointers(nullptr, nullptr);
        QVERIFY(!worker.isCanceled());
    }

    // A job thread keeps reading the flag while the owner hands the worker new
    // pointers and drops the old ones. Under the sanitizers a reader still
    // inside a released mutex shows up as a use after free.
    void setCancelPointersWhileJobRuns()
    {
        // The test keeps no copy of these pointers, so replacing them can destroy flag and mutex
        // while the reader is using them.
        ProbeWorker worker(std::make_shared<bool>(false), std::make_shared<QMutex>());
        std::atomic<bool> stop {false};
        std::atomic<int> reads {0};
        std::atomic<int> canceled_reads {0};
        // Read through the base: a lambda of this class may not hold the
        // file-local type.
        Worker const& read = worker;
        // QThread::create hands ownership to the caller. The lambda captures locals by reference,
        // so the thread has to end before they go out of scope.
        std::unique_ptr<QThread> reader(QThread::create([&] {
            while (!stop.load()) {
                if (read.isCanceled())
                    ++canceled_reads;
                ++reads;
            }
        }));
        reader->start();
        // Waits for the first read, so the swaps overlap with a reader that is already running.
        QTRY_VERIFY(reads.load() > 0);
        // Odd rounds hand over true. The last round is 19999, so the worker ends up canceled.
        for (int i = 0; i < 20000; ++i)
            worker.setCancelPointers(std::make_shared<bool>(i % 2 == 1), std::make_shared<QMutex>());
        int const reads_during_swaps = reads.load();
        stop = true;
        QVERIFY(reader->wait(5000));
        QVERIFY(reads_during_swaps > 1);
        // The first read came before any swap and saw the initial false, so at least one read was
        // not canceled.
        QVERIFY(canceled_reads.load() < reads.load());
        QVERIFY(worker.isCanceled()); // the last flag handed over was true
    }

    void throttle()
    {
        ProbeWorker fresh(nullptr, nullptr);
        // A throttle that was never started lets the first report through.
        QVERIFY(fresh.readyForUpdate());
        fresh.initiateProgressUpdate();
        QVERIFY(!fresh.readyForUpdate());
        QVERIFY(fresh.updateProgress(0.1f));
        // A sent report leaves the throttle closed, so the next one must wait again.
        QVERIFY(!fresh.readyForUpdate());
    }

    // The one test that spends real time: a 350 ms job reports at most every
    // 100 ms.
    void jobReportsAtMostEvery100ms()
    {
        ProbeWorker worker(nullptr, nullptr);
        QElapsedTimer clock;
        std::vector<qint64> emitted_ns;
        // A direct connection runs the lambda inside the emit, so the recorded time is that of the
        // report and not of a later event delivery.
        connect(
            &worker, &Worker::updateProgressSignal, &worker, [&] { emitted_ns.push_back(clock.nsecsElapsed()); },
            Qt::DirectConnection);
        clock.start();
        worker.run(350);
        // Reports are due just after 100, 200 and 300 ms, and a fourth would come after the job's
        // 350 ms. The lower limit of 2 leaves room for a slow machine.
        QVERIFY2(emitted_ns.size() >= 2 && emitted_ns.size() <= 3, qPrintable(QString::number(emitted_ns.size())));
        // The clock starts before run() starts the throttle, so the first report can't come
        // earlier than one full interval.
        QVERIFY(emitted_ns.front() > 100'000'000);
        for (std::size_t i = 1; i < emitted_ns.size(); ++i)
            QVERIFY2(emitted_ns[i] - emitted_ns[i - 1] > 100'000'000, qPrintable(QString::number(emitted_ns[i])));
    }

    void listenTwiceConnectsOnce()
    {
        ProbeWorker coordinator(nullptr, nullptr);
        ProbeWorker source(nullptr, nullptr);
        QSignalSpy spy(&coordinator, &Worker::updateProgressSignal);

        coordinator.listenToProgressUpdates(true, &source);
        coordinator.listenToProgressUpdates(true, &source);
        // The list has an entry for each of the two calls, yet the signal below arrives once.
        // Stopping once must then clear both entries.
        QCOMPARE(coordinator.progress_sources.size(), 2);
        emit source.updateProgressSignal(0.5f);
        QCOMPARE(spy.count(), 0); // queued, even within one thread
        QCoreApplication::sendPostedEvents();
        QCOMPARE(spy.count(), 1);

        coordinator.listenToProgressUpdates(false, &source);
        QVERIFY(coordinator.progress_sources.isEmpty());
        emit source.updateProgressSignal(0.5f);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(spy.count(), 1);
    }

    void stopListening()
    {
        ProbeWorker coordinator(nullptr, nullptr);
        ProbeWorker first(nullptr, nullptr);
        ProbeWorker never_added(nullptr, nullptr);
        auto gone = std::make_unique<ProbeWorker>(nullptr, nullptr);
        QSignalSpy spy(&coordinator, &Worker::updateProgressSignal);

        coordinator.listenToProgressUpdates(true, &first);
        coordinator.listenToProgressUpdates(true, gone.get());
        // Removing a source that was never added must leave the list as it is.
        coordinator.listenToProgressUpdates(false, &never_added);
        QCOMPARE(coordinator.progress_sources.size(), 2);

        // The source is destroyed while still listed, so stopListeningToAll must cope with an
        // entry whose object is gone.
        gone.reset();
        coordinator.stopListeningToAll();
        QVERIFY(coordinator.progress_sources.isEmpty());
        emit first.updateProgressSignal(0.5f);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(spy.count(), 0);
    }

    // A coordinator on this thread relays a sub-worker running on its own
    // thread into its slice of the bar, and drops everything once the shared
    // flag is set.
    void relayFromWorkerThread()
    {
        CancelState cancel;
        ProbeWorker coordinator(cancel.flag, cancel.mutex);
        coordinator.progress_boundaries.boundaries = {40};
        coordinator.progress_boundaries.incrementIndex();
        coordinator.progress_boundaries.incrementIndex(); // stage 40 to 100

        QThread thread;
        // Created without a parent, as moveToThread requires. The thread's finished signal deletes
        // it, so the test must not.
        auto* sub = new ProbeWorker(cancel.flag, cancel.mutex);
        sub->moveToThread(&thread);
        connect(&thread, &QThread::finished, sub, &QObject::deleteLater);
        // The sub-worker's spy records before the queued relay is posted.
        QSignalSpy reported(sub, &Worker::updateProgressSignal);
        QSignalSpy relayed(&coordinator, &Worker::updateProgressSignal);
        coordinator.listenToProgressUpdates(true, sub);
        thread.start();
        // Declared last so that it runs first on leaving, also when a failed QVERIFY returns
        // early. The thread must have stopped before the spies, the coordinator and the QThread
        // object are destroyed.
        auto const stop_thread = qScopeGuard([&thread] {
            thread.quit();
            thread.wait();
        });

        // Runs updateProgress on the sub-worker's own thread. The call is looked up by name, so
        // the argument type has to be exactly float.
        QVERIFY(QMetaObject::invokeMethod(sub, "updateProgress", Qt::QueuedConnection, Q_ARG(float, 0.5f)));
        // Waiting runs this thread's event loop, which delivers the queued relay to the
        // coordinator.
        QVERIFY(relayed.wait(5000));
        QCOMPARE(relayed.count(), 1);
        // Half of the stage from 40 to 100 is 40 + 0.5 * 60 = 70 percent.
        QCOMPARE(proportionAt(relayed, 0), 0.7f);
        QCOMPARE(reported.count(), 1);

        cancel.set(true);
        // Starts as true, so the false checked below must come from the call.
        bool accepted = true;
        // Blocks until the sub-worker has finished the call, so accepted and the spy's count are
        // settled afterwards. The target must live on another thread, or this would deadlock.
        QVERIFY(QMetaObject::invokeMethod(sub, "updateProgress", Qt::BlockingQueuedConnection,
                                          Q_RETURN_ARG(bool, accepted), Q_ARG(float, 0.9f)));
        QVERIFY(!accepted);
        QCOMPARE(reported.count(), 1);

        // A report that was already on its way when the flag was set is dropped
        // by the coordinator.
        Worker* const sending = sub;
        // Emitting the signal directly goes around the sub-worker's own cancel check, so the
        // report does leave it. The blocking call guarantees that the relay is already posted when
        // sendPostedEvents runs.
        QVERIFY(QMetaObject::invokeMethod(
            sub, [sending] { emit sending->updateProgressSignal(0.9f); }, Qt::BlockingQueuedConnection));
        QCOMPARE(reported.count(), 2);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(relayed.count(), 1);
    }
};

// Creates a QCoreApplication without a GUI, which is enough for the event delivery that the queued
// relays need.
QTEST_GUILESS_MAIN(TestWorker)
#include "tst_worker.moc"
