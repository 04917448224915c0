/*
 * Free memory is handed back with malloc_trim under glibc; elsewhere now() only clears the flag
 * and counts. schedule() queues one call on the application's thread, and trimPending merges
 * further requests until it runs. A collecting thread instead sets its own thread-local flag,
 * which takeCollected() reads and clears.
 */
#include "heaptrim.h"

#include <atomic>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

#include "backgrounddisposal.h"

namespace {

std::atomic<bool> trimPending {false};
std::atomic<int> trimsRun {0};
thread_local bool collecting = false;
thread_local bool collected = false;

} // namespace

void HeapTrim::now()
{
    trimPending.store(false);
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    ++trimsRun;
}

void HeapTrim::schedule()
{
    if (collecting) {
        collected = true;
        return;
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        now();
        return;
    }
    if (trimPending.exchange(true))
        return;
    // The trim itself runs beside the window: after gigabytes were freed it
    // takes long.
    QMetaObject::invokeMethod(
        app,
        [] {
            // Cleared before the trim is requested, so that memory freed from here on can schedule
            // another.
            trimPending.store(false);
            BackgroundDisposal::trimHeap();
        },
        Qt::QueuedConnection);
}

int HeapTrim::count()
{
    return trimsRun.load();
}

void HeapTrim::collectOnThisThread()
{
    collecting = true;
}

bool HeapTrim::takeCollected()
{
    bool const asked = collected;
    collected = false;
    return asked;
}
