#pragma once

#include <malloc.h>
#include <sched.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>

#include "backgrounddisposal.h"

// For tests of what a step does when the system refuses it memory: lowers the
// process's address-space limit (RLIMIT_AS, as `ulimit -v` or `prlimit --as`
// sets it) to what the process maps now plus `headroom` bytes, and puts the
// old limit back when it goes. An allocation past the limit then fails as it
// does for a user who runs the program under such a limit: malloc returns
// null, new throws std::bad_alloc, an mmap fails.
//
// The sanitizers map terabytes of shadow memory and cannot run under a
// limit: supported() is false there, and a test skips.
//
// While it is in force the allocator is set for it (see below); when it is
// lifted the allocator's settings go back, so that the tests that follow in
// the same program run with the allocator as the program starts with it.
//
// A thread whose allocation the limit refuses is moved by glibc to another
// heap, that of another thread, for good; the unused part of that heap (up
// to 64 MiB, mapped already) is room that a later limit does not see. A test
// that must meet a refusal after another one in the same program asks for
// more than that, or for a block of more than 64 MiB at once.
class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(std::int64_t headroom)
    {
        if (!supported() || getrlimit(RLIMIT_AS, &m_old) != 0)
            return;
        // The room must be headroom, neither more nor less. Freed memory
        // that the process still maps is room the limit does not see: what
        // is being freed beside the test (the rows of a table that went
        // before) is waited for, the heap trimmed, and large blocks are
        // mapped and unmapped on their own (the allocator would otherwise
        // raise its threshold and keep freed megabytes in its heap for the
        // next step to take). And a thread started under the limit takes no
        // heap of its own, which reserves 64 MiB of address space at once,
        // but shares the existing ones.
        if (s_tuned++ == 0) {
            mallopt(M_MMAP_THRESHOLD, 256 * 1024);
            mallopt(M_ARENA_MAX, 1);
        }
        m_tuned = true;
        BackgroundDisposal::waitUntilDone();
        malloc_trim(0);
        std::int64_t const mapped = mappedBytes();
        if (mapped <= 0)
            return;
        rlimit lowered = m_old;
        lowered.rlim_cur = rlim_t(mapped + headroom);
        if (m_old.rlim_max != RLIM_INFINITY && lowered.rlim_cur > m_old.rlim_max)
            lowered.rlim_cur = m_old.rlim_max;
        m_active = setrlimit(RLIMIT_AS, &lowered) == 0;
    }
    ~AddressSpaceLimit() { lift(); }
    AddressSpaceLimit(AddressSpaceLimit const&) = delete;
    AddressSpaceLimit& operator=(AddressSpaceLimit const&) = delete;

    // Whether the limit is in force.
    bool active() const { return m_active; }
    // Puts the old limit and the allocator's settings back before the
    // object goes.
    void lift()
    {
        if (m_active)
            setrlimit(RLIMIT_AS, &m_old);
        m_active = false;
        if (m_tuned && --s_tuned == 0)
            restoreAllocator();
        m_tuned = false;
    }

    static bool supported()
    {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
        return false;
#else
        return true;
#endif
#else
        return true;
#endif
    }

    // What the process maps now (VmSize), in bytes; -1 when unknown.
    static std::int64_t mappedBytes()
    {
        std::FILE* file = std::fopen("/proc/self/status", "r");
        if (!file)
            return -1;
        char line[256];
        std::int64_t result = -1;
        while (std::fgets(line, sizeof line, file)) {
            long long kib = 0;
            if (std::sscanf(line, "VmSize: %lld kB", &kib) == 1) {
                result = std::int64_t(kib) * 1024;
                break;
            }
        }
        std::fclose(file);
        return result;
    }

private:
    // glibc has no getter for these settings: they go back to the values it
    // starts a program with, which is what "back" means here.
    // - Blocks from 128 KiB on are mapped on their own again, and the heap's
    //   free top beyond 128 KiB given back. A program starts with both
    //   thresholds there but lets them slide up to the largest mapped block
    //   it frees (up to 32 MiB); setting either stops that sliding for good,
    //   so after a limit they stay at their starting values.
    // - Threads take heaps of their own again, up to 8 a processor, the
    //   limit glibc works out by itself (it ignores a setting of 0, "work it
    //   out"). glibc fixes that limit the first time a thread looks for
    //   another heap (a new thread, or one refused memory), though: when
    //   that happened under a limit, the threads started later keep sharing
    //   the heaps there are.
    static void restoreAllocator()
    {
        constexpr int start_threshold = 128 * 1024;
        mallopt(M_MMAP_THRESHOLD, start_threshold);
        mallopt(M_TRIM_THRESHOLD, start_threshold);
        cpu_set_t cpus;
        CPU_ZERO(&cpus);
        int processors = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 0;
        if (processors < 1)
            processors = 2;
        mallopt(M_ARENA_MAX, 8 * processors);
    }

    rlimit m_old {};
    bool m_active = false;
    bool m_tuned = false;
    // The limits that have set the allocator up and not yet put it back.
    static inline int s_tuned = 0;
};
