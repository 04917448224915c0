#pragma once

#include <atomic>
#include <cstdint>

#include <QtCore/QReadWriteLock>

// The lock that guards one table against jobs on other threads: a plain
// read-write lock, read with QReadLocker as ever, that also lets a write get
// in promptly past a long read. A write takes it only through Writer, which
// says that it waits before it does and counts the change once it is in; a
// long read on a thread of its own holds it through YieldingReader, which
// steps aside between two steps of its work when a write waits, takes the lock
// back after that write, and tells whether the table changed meanwhile.
// (Qt's lock lets no new reader in while a writer waits, so the write goes in
// at once.) Owned by its TableData; any thread.
class TableLock : public QReadWriteLock {
public:
    // Holds the lock for writing for its whole life.
    class Writer {
    public:
        explicit Writer(TableLock& lock);
        explicit Writer(TableLock* lock)
            : Writer(*lock)
        {
        }
        ~Writer();
        Writer(Writer const&) = delete;
        Writer& operator=(Writer const&) = delete;

    private:
        TableLock& m_lock;
    };

    // Holds the lock for reading for its whole life, except while it lets a
    // waiting write go first. The thread must hold the lock through nothing
    // else meanwhile: a second hold would keep the write out, and the step
    // aside would wait for that write for ever.
    class YieldingReader {
    public:
        explicit YieldingReader(TableLock& lock);
        ~YieldingReader();
        YieldingReader(YieldingReader const&) = delete;
        YieldingReader& operator=(YieldingReader const&) = delete;

        // Called between two steps of the read (every few hundred cells, say:
        // it costs one atomic load unless a write waits). Lets a waiting
        // write go first. True while the table is the one the read started
        // on (or last started over on); false once a write has changed it,
        // and from then on until startOver: the caller then stops, or starts
        // its read over and calls startOver first. Never mixes the cells of
        // two tables into one result.
        bool letWritesPass()
        {
            if (m_lock.m_writesWaiting.load(std::memory_order_relaxed) != 0)
                stepAside();
            return !m_changed;
        }
        // The read starts over on the table as it now is.
        void startOver();

    private:
        void stepAside();

        TableLock& m_lock;
        std::uint64_t m_seen = 0;
        bool m_changed = false;
    };

    // How many writes have held the lock so far; changes only under it.
    std::uint64_t changes() const { return m_changes.load(std::memory_order_acquire); }

private:
    std::atomic<int> m_writesWaiting {0};
    std::atomic<std::uint64_t> m_changes {0};
};
