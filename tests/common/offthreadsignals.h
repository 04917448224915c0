#pragma once

#include <QtCore/QMetaMethod>
#include <QtCore/QMetaObject>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QThread>

// Watches every signal of one object, its own and those of its base classes,
// and records each emission that happens on a thread other than the object's
// own. The receiving method is called directly in the emitting thread, as a
// signal spy's is, so that the thread can be seen.
//
// Built without moc: like QSignalSpy it connects each signal to a method
// index past QObject's own and answers it in qt_metacall.
class OffThreadSignals : public QObject {
public:
    explicit OffThreadSignals(QObject* watched)
        : m_home(watched->thread())
    {
        QMetaObject const* meta = watched->metaObject();
        int const first_slot = QObject::staticMetaObject.methodCount();
        for (int i = 0; i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() != QMetaMethod::Signal)
                continue;
            m_signatures.append(QString::fromLatin1(method.methodSignature()));
            m_indexes.append(i);
            QMetaObject::connect(watched, i, this, first_slot + int(m_indexes.size()) - 1, Qt::DirectConnection);
        }
    }

    // The signatures of the signals emitted off the object's thread, in the
    // order they were emitted.
    QStringList offThread() const
    {
        QMutexLocker lock(&m_mutex);
        return m_offThread;
    }

    // Every emission seen, on any thread: shows that the watch is connected.
    int emitted() const
    {
        QMutexLocker lock(&m_mutex);
        return m_emitted;
    }

    int watchedSignals() const { return int(m_indexes.size()); }

    int qt_metacall(QMetaObject::Call call, int id, void** arguments) override
    {
        id = QObject::qt_metacall(call, id, arguments);
        if (id < 0 || call != QMetaObject::InvokeMetaMethod)
            return id;
        bool const off = QThread::currentThread() != m_home;
        QMutexLocker lock(&m_mutex);
        ++m_emitted;
        if (off && id < m_signatures.size())
            m_offThread.append(m_signatures.at(id));
        return -1;
    }

private:
    QThread* m_home;
    QStringList m_signatures;
    QList<int> m_indexes;
    mutable QMutex m_mutex;
    QStringList m_offThread;
    int m_emitted = 0;
};
