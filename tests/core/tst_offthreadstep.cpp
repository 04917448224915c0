#include <QtCore/QSemaphore>
#include <QtCore/QTimer>
#include <QtTest/QTest>

#include <atomic>
#include <new>
#include <stdexcept>

#include "exitduringwait.h"
#include "offthreadstep.h"

class TestOffThreadStep : public QObject {
    Q_OBJECT

private slots:
    void exitDuringTheWaitReturnsAfterTheStep();
    void failureComesBackToTheCaller_data();
    void failureComesBackToTheCaller();
};

void TestOffThreadStep::exitDuringTheWaitReturnsAfterTheStep()
{
    std::atomic<bool> ended {false};
    QSemaphore exit_asked;
    {
        ExitDuringWait const watchdog("OffThreadStep::run");
        QTimer::singleShot(0, [&] {
            QCoreApplication::exit(0);
            exit_asked.release();
        });
        OffThreadStep::run(QStringLiteral("Working..."), [&] {
            // The step outlives the exit: the wait must not leave its frame
            // before the step has ended, nor spin.
            exit_asked.acquire();
            QThread::msleep(50);
            ended = true;
        });
        QVERIFY(ended);
    }
    // The loops run again afterwards.
    bool turned = false;
    QTimer::singleShot(0, [&] { turned = true; });
    QTRY_VERIFY(turned);
}

void TestOffThreadStep::failureComesBackToTheCaller_data()
{
    QTest::addColumn<bool>("outOfMemory");
    QTest::newRow("allocation") << true;
    QTest::newRow("other") << false;
}

void TestOffThreadStep::failureComesBackToTheCaller()
{
    // What the step throws on its thread is thrown again by run, on the
    // caller's thread, once the step has ended: the caller reports it, and
    // the process goes on.
    QFETCH(bool, outOfMemory);
    QThread const* stepThread = nullptr;
    bool caught = false;
    try {
        OffThreadStep::run(QStringLiteral("Working..."), [&] {
            stepThread = QThread::currentThread();
            if (outOfMemory)
                throw std::bad_alloc();
            throw std::length_error("too long");
        });
    } catch (std::bad_alloc const&) {
        caught = outOfMemory;
    } catch (std::length_error const&) {
        caught = !outOfMemory;
    }
    QVERIFY(caught);
    QVERIFY(stepThread && stepThread != QThread::currentThread());
    // The loops run again afterwards.
    bool turned = false;
    QTimer::singleShot(0, [&] { turned = true; });
    QTRY_VERIFY(turned);
}

QTEST_GUILESS_MAIN(TestOffThreadStep)
#include "tst_offthreadstep.moc"
