#include "offthreadstep.h"

#include <exception>
#include <memory>

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QThread>

#include "localwait.h"
#include "threadhandoff.h"
#include "userinputhold.h"
#include "waitprogress.h"

void OffThreadStep::run(QString const& label, std::function<void()> const& step, std::atomic<bool>* stop_flag)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        step();
        return;
    }
    UserInputHold const hold;
    WaitProgress const progress(label, stop_flag);
    bool ended = false;
    // Nothing may leave the thread's function: the process would end. What
    // the step throws (most often std::bad_alloc, a step of a large table
    // under a memory limit) is thrown again here, once the step has ended.
    std::exception_ptr failure;
    QEventLoop loop;
    std::unique_ptr<QThread> thread(QThread::create([&step, &ended, &failure] {
        ThreadHandoff::acquire(&ended);
        try {
            step();
        } catch (...) {
            failure = std::current_exception();
        }
        ThreadHandoff::release(&ended);
    }));
    QObject::connect(thread.get(), &QThread::finished, &loop, [&] {
        ThreadHandoff::acquire(&ended);
        ended = true;
        loop.quit();
    });
    ThreadHandoff::release(&ended);
    thread->start();
    if (!thread->isRunning() && !thread->isFinished()) {
        // The system gave no thread (short of memory for its stack, or of
        // threads): the step runs here, and the window waits for it.
        thread.reset();
        step();
        return;
    }
    // The step uses this frame: only its end lets the caller go on.
    LocalWait::until(loop, ended);
    thread->wait();
    if (failure)
        std::rethrow_exception(failure);
}
