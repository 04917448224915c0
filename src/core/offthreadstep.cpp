#include "offthreadstep.h"

#include <memory>

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QThread>

#include "localwait.h"
#include "threadhandoff.h"
#include "userinputhold.h"
#include "waitprogress.h"

void OffThreadStep::run(QString const& label, std::function<void()> const& step)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        step();
        return;
    }
    UserInputHold const hold;
    WaitProgress const progress(label);
    bool ended = false;
    QEventLoop loop;
    std::unique_ptr<QThread> thread(QThread::create([&step, &ended] {
        ThreadHandoff::acquire(&ended);
        step();
        ThreadHandoff::release(&ended);
    }));
    QObject::connect(thread.get(), &QThread::finished, &loop, [&] {
        ThreadHandoff::acquire(&ended);
        ended = true;
        loop.quit();
    });
    ThreadHandoff::release(&ended);
    thread->start();
    // The step uses this frame: only its end lets the caller go on.
    LocalWait::until(loop, ended);
    thread->wait();
}
