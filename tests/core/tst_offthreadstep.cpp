#include <QtCore/QSemaphore>
#include <QtCore/QTimer>
#include <QtTest/QTest>

#include <atomic>

#include "exitduringwait.h"
#include "offthreadstep.h"

class TestOffThreadStep : public QObject {
    Q_OBJECT

private slots:
    void exitDuringTheWaitReturnsAfterTheStep();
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

QTEST_GUILESS_MAIN(TestOffThreadStep)
#include "tst_offthreadstep.moc"
