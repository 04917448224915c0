#pragma once

#include <atomic>

#include <QtCore/QSemaphore>
#include <QtCore/QThread>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>

#include "tablemodel.h"
#include "tablemodelworker.h"
#include "tableview.h"

// Watches the model's worker jobs from inside (TableModelWorker's
// onTableLocked): counts the jobs that ran on the worker's own thread and
// those that ran anywhere else. With stop set, each job on the worker waits
// until the window's thread, waiting for it, has been sent Escape, the key
// that stops a job under way; the job then goes on and hears of the stop.
class WorkerJobWatch {
public:
    WorkerJobWatch(TableView& view, bool stop)
        : m_worker(view.getModel()->getWorker())
    {
        QThread* gui = QThread::currentThread();
        m_worker->onTableLocked = [this, &view, gui, stop] {
            bool const on_worker = QThread::currentThread() == m_worker->thread() && QThread::currentThread() != gui;
            ++(on_worker ? m_onWorker : m_elsewhere);
            if (!stop || !on_worker)
                return;
            QMetaObject::invokeMethod(
                &view,
                [&view, this] {
                    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                    QApplication::sendEvent(&view, &press);
                    m_escapeSent.release();
                },
                Qt::QueuedConnection);
            if (m_escapeSent.tryAcquire(1, 10000))
                ++m_escapes;
        };
    }
    ~WorkerJobWatch() { m_worker->onTableLocked = nullptr; }
    WorkerJobWatch(WorkerJobWatch const&) = delete;
    WorkerJobWatch& operator=(WorkerJobWatch const&) = delete;

    int onWorker() const { return m_onWorker.load(); }
    int elsewhere() const { return m_elsewhere.load(); }
    // The jobs that went on only after Escape had reached the window.
    int escapes() const { return m_escapes.load(); }

private:
    TableModelWorker* m_worker;
    std::atomic<int> m_onWorker {0};
    std::atomic<int> m_elsewhere {0};
    std::atomic<int> m_escapes {0};
    QSemaphore m_escapeSent;
};
