#pragma once

#include <cstddef>

// Gives the memory that the C library's allocator holds free back to the
// system. The allocator returns on its own only what lies free at the top of
// a heap; a large table's rows leave up to gigabytes free all through the
// heaps of every thread that made them, which the process would otherwise
// keep after the table has gone.
namespace HeapTrim {

// From this many freed rows a table or an undo step is worth a trim.
constexpr std::size_t kRowsWorthTrim = 50000;

// Trims once the event loop runs again, after whatever else is being freed
// with the table in the same turn (its undo steps, its view), on the disposal
// thread (BackgroundDisposal::trimHeap); without an application, at once.
// Requests made before the trim has run share it. Any thread; on a thread
// that collects its trims, the request is collected there.
void schedule();
// Trims now.
void now();
// From now on, trims asked for on the calling thread are collected there
// instead of scheduled, for a thread that frees large values and trims after
// them itself (BackgroundDisposal's).
void collectOnThisThread();
// Whether a trim was asked for on the calling thread since the last call,
// after collectOnThisThread.
bool takeCollected();
// How many trims have run so far.
int count();

} // namespace HeapTrim
