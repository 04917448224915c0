#pragma once

#include <atomic>
#include <vector>

#include <QtCore/QtGlobal>

// One asynchronous sort job of a table: its number, and the order that the
// threaded worker computes into it (or applies from it, or applies the
// inverse of, computed there too). The waiting caller
// and the worker share it, so that a worker ending after its caller stopped
// waiting still writes into memory it owns. The worker takes it by its
// number from the table's list of jobs (under a standard mutex), never from
// the queued call itself; `done` is set, with release order, once the
// worker is through with `indexes`, and the caller reads them only after
// seeing it set. Both steps give the order that the thread sanitizer can
// see, which the event queue of the uninstrumented Qt library does not.
struct SortJob {
    quint64 id = 0;
    std::vector<int> indexes;
    bool inverse = false;
    // The table's load when the job was asked for: rows moved by a job find
    // the same load, or none move.
    quint64 loadGeneration = 0;
    // The worker ran out of memory: no order, or no row moved. Written
    // before done is set.
    bool outOfMemory = false;
    std::atomic<bool> done {false};
};
