#pragma once

#include <malloc.h>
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
class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(std::int64_t headroom)
    {
        if (!supported() || getrlimit(RLIMIT_AS, &m_old) != 0)
            return;
        // The room must be headroom, neither more nor less. Freed memory
        // that the process still maps is room the limit does not see: what
        // is being freed beside the test (the rows of a table that went
        // before) is waited for, the heap trimmed, and from the first limit
        // on large blocks are mapped and unmapped on their own (the
        // allocator would otherwise raise its threshold and keep freed
        // megabytes in its heap for the next step to take). And a thread
        // started under the limit takes no heap of its own, which reserves
        // 64 MiB of address space at once, but shares the existing ones.
        [[maybe_unused]] static bool const ownMappings =
            mallopt(M_MMAP_THRESHOLD, 256 * 1024) == 1 && mallopt(M_ARENA_MAX, 1) == 1;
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
    // Puts the old limit back before the object goes.
    void lift()
    {
        if (m_active)
            setrlimit(RLIMIT_AS, &m_old);
        m_active = false;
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
    rlimit m_old {};
    bool m_active = false;
};
