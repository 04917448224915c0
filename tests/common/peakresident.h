#pragma once

#include <malloc.h>

#include <cstdint>

#include <QtCore/QByteArray>
#include <QtCore/QFile>

#include "backgrounddisposal.h"

// For tests of a step that must weigh its memory while it builds, not only
// once it has built: how far the process's resident memory rose above where
// it stood when the watch began, at its highest. The kernel's high-water mark
// (VmHWM) is set back to the current figure when the watch begins (by
// /proc/self/clear_refs), after what is being freed beside the test is
// waited for and the heap trimmed, so that a step cannot hide its growth in
// memory that earlier steps freed and the process still holds.
class PeakResident {
public:
    PeakResident()
    {
        BackgroundDisposal::waitUntilDone();
        malloc_trim(0);
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        m_active = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
        clear.close();
        m_start = statusBytes("VmRSS:");
        m_active = m_active && m_start > 0 && !sanitized();
    }

    // Whether the mark could be set back (Linux, with /proc), in a build
    // without the sanitizers: their quarantine keeps freed memory resident
    // and hands out fresh pages instead, and their shadow grows with it.
    bool active() const { return m_active; }
    // The highest resident bytes since the watch began, less those at its
    // start.
    std::int64_t grownBytes() const { return statusBytes("VmHWM:") - m_start; }

    // The heap trim at the watch's start gives back the free memory of every
    // thread's heap except the free top of a heap that a thread other than
    // the main one uses: a step on such a thread (a table's worker) would
    // take that top, resident already, without growing the process. Run on
    // that thread before the watch begins, this gives its top back: with the
    // trim threshold low, a block freed there trims it.
    static void trimThisThreadsHeap()
    {
        mallopt(M_TRIM_THRESHOLD, 128 * 1024);
        // Under the 128 KiB at which blocks are mapped on their own, over
        // the size that frees with a trim.
        void* const block = malloc(96 * 1024);
        free(block);
    }

    // A figure of /proc/self/status in bytes; -1 when there is none.
    static std::int64_t statusBytes(char const* key)
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (QByteArray const& line : status.readAll().split('\n')) {
            if (line.startsWith(key)) {
                QByteArray figure = line.mid(qsizetype(qstrlen(key))).trimmed();
                figure.chop(3); // " kB"
                bool ok = false;
                std::int64_t const kb = figure.trimmed().toLongLong(&ok);
                return ok ? kb * 1024 : -1;
            }
        }
        return -1;
    }

private:
    static bool sanitized()
    {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
        return true;
#else
        return false;
#endif
#else
        return false;
#endif
    }

    bool m_active = false;
    std::int64_t m_start = 0;
};
