#include "serverthreads.h"

#include <algorithm>

#include "externalserver.h"

ServerThreads::~ServerThreads()
{
    stopAll();
}

QThread* ServerThreads::host(ExternalServer* server, char const* work_slot, Qt::ConnectionType start_connection)
{
    auto* thread = new QThread;
    server->moveToThread(thread);
    QObject::connect(thread, SIGNAL(started()), server, work_slot, start_connection);
    // The server quits the thread once its reply is done; both go then.
    QObject::connect(thread, &QThread::finished, server, &QObject::deleteLater);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);

    // Forget threads that are gone already.
    m_threads.erase(
        std::remove_if(m_threads.begin(), m_threads.end(), [](QPointer<QThread> const& t) { return t.isNull(); }),
        m_threads.end());
    m_threads.emplace_back(thread);
    return thread;
}

void ServerThreads::start(QThread* thread)
{
    thread->start(QThread::InheritPriority);
}

int ServerThreads::running() const
{
    return int(std::count_if(m_threads.begin(), m_threads.end(),
                             [](QPointer<QThread> const& t) { return t && !t->isFinished(); }));
}

void ServerThreads::stopAll()
{
    for (QPointer<QThread> const& thread : m_threads) {
        if (!thread)
            continue;
        thread->quit();
        thread->wait();
        // Its deferred deletion may never run once the event loop is over;
        // the server has gone with the thread's last events.
        delete thread.data();
    }
    m_threads.clear();
}
