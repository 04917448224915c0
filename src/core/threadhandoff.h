#pragma once

// Marks the places where one thread hands data to another through Qt's event
// queue (a queued signal or call), so that ThreadSanitizer sees the order
// that the queue gives: Qt's own synchronization is invisible to it unless Qt
// itself was built with it. release() goes before the request or answer is
// sent, acquire() where it is received, both with the same key. Nothing in
// other builds.
#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

namespace ThreadHandoff {

inline void release([[maybe_unused]] void const* key)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_release(const_cast<void*>(key));
#endif
}

inline void acquire([[maybe_unused]] void const* key)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(const_cast<void*>(key));
#endif
}

} // namespace ThreadHandoff
