#include "tablelock.h"

TableLock::Writer::Writer(TableLock& lock)
    : m_lock(lock)
{
    // Said before the wait, so that a long reader steps aside at its next
    // step instead of at its end.
    m_lock.m_writesWaiting.fetch_add(1);
    m_lock.lockForWrite();
    m_lock.m_writesWaiting.fetch_sub(1);
    // Every write counts as a change: a reader that started over for one that
    // changed nothing loses only time.
    m_lock.m_changes.fetch_add(1, std::memory_order_release);
}

TableLock::Writer::~Writer()
{
    m_lock.unlock();
}

TableLock::YieldingReader::YieldingReader(TableLock& lock)
    : m_lock(lock)
{
    m_lock.lockForRead();
    m_seen = m_lock.changes();
}

TableLock::YieldingReader::~YieldingReader()
{
    m_lock.unlock();
}

void TableLock::YieldingReader::startOver()
{
    m_seen = m_lock.changes();
    m_changed = false;
}

void TableLock::YieldingReader::stepAside()
{
    // The waiting writer goes in as soon as the last reader lets go; this
    // read comes back after it, since no reader gets in while a writer waits.
    // A writer that has said it waits but not yet asked the lock may let the
    // read back first: the next step steps aside again.
    m_lock.unlock();
    m_lock.lockForRead();
    if (m_lock.changes() != m_seen)
        m_changed = true;
}
