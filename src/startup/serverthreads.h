#pragma once

#include <vector>

#include <QtCore/QPointer>
#include <QtCore/QThread>

class ExternalServer;

// The m_threads of the update server's requests. Each request's server runs in
// a new thread of its own; the server quits the thread once its reply has
// finished, and the thread's finished() deletes both. Whatever still runs
// when the owner goes (a request without an answer yet) is asked to quit and
// waited for, so that no thread outlives the application.
//
// Owned by the application object; GUI thread only.
class ServerThreads {
public:
    ServerThreads() = default;
    ServerThreads(ServerThreads const&) = delete;
    ServerThreads& operator=(ServerThreads const&) = delete;
    ~ServerThreads();

    // Makes a thread for the server (built without a parent on this thread),
    // moves the server into it and ties the thread's started() to the work
    // slot with the given connection type. The caller connects the server's
    // signals, then calls start().
    QThread* host(ExternalServer* server, char const* work_slot, Qt::ConnectionType start_connection);
    static void start(QThread* thread);

    // Threads that have not finished yet.
    int running() const;
    // Asks every thread to quit and waits for it; the m_threads and their
    // servers are deleted.
    void stopAll();

private:
    std::vector<QPointer<QThread>> m_threads;
};
