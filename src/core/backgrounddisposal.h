#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

// Destroys large values beside the window. The rows of a table that closes,
// or of an undo step that goes away, can take seconds to free: millions of
// heap blocks, gigabytes of mapped arena blocks, and the heap trim that gives
// the freed memory back to the system. On the GUI thread that would hold the
// window meanwhile. A value handed over here is destroyed on the disposal
// thread instead, in the order the values were handed over, and the heap is
// trimmed there once no value waits (trims that HeapTrim is asked for on
// that thread).
//
// The thread starts with the first value and ends at the process's exit,
// after it has destroyed every value still waiting; a value handed over
// after that is destroyed at once, by the caller. A value handed over must
// own everything it frees (a shared block only through its shared owner),
// and nothing may use it any more: its destructor runs on another thread,
// ordered after the hand-over and nothing else. Any thread.
namespace BackgroundDisposal {

// What the disposal thread destroys.
class Value {
public:
    virtual ~Value() = default;
};

// Hands value over to be destroyed on the disposal thread.
void handOver(std::unique_ptr<Value> value);

// Moves value into a holder and hands that over.
template <typename T> void dispose(T&& value)
{
    static_assert(!std::is_lvalue_reference_v<T>, "a value is handed over by moving it");
    struct Holder final : Value {
        explicit Holder(T&& moved)
            : held(std::move(moved))
        {
        }
        T held;
    };
    handOver(std::make_unique<Holder>(std::move(value)));
}

// Asks for a trim of the heap on the disposal thread, after the values
// handed over before are gone (HeapTrim::schedule asks this way once the
// event loop turns). Counts as a value handed over.
void trimHeap();
// Waits until every value handed over before the call has been destroyed and
// the heap trimmed after it, for a measurement or a test that needs the
// memory given back. Not on the disposal thread.
void waitUntilDone();
// Whether the calling thread is the disposal thread.
bool isDisposalThread();
// How many values the disposal thread has destroyed so far.
std::int64_t disposedCount();

} // namespace BackgroundDisposal
