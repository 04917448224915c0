#include "memoryguard.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

std::atomic<std::int64_t> testing_available {-1};

// The kernel's MemAvailable figure, in bytes.
std::int64_t readMemAvailable()
{
    std::FILE* file = std::fopen("/proc/meminfo", "r");
    if (!file)
        return -1;
    char line[256];
    std::int64_t result = -1;
    while (std::fgets(line, sizeof line, file)) {
        long long kib = 0;
        if (std::sscanf(line, "MemAvailable: %lld kB", &kib) == 1) {
            result = std::int64_t(kib) * 1024;
            break;
        }
    }
    std::fclose(file);
    return result;
}

} // namespace

namespace MemoryGuard {

std::int64_t availableBytes()
{
    std::int64_t const forced = testing_available.load(std::memory_order_relaxed);
    if (forced >= 0)
        return forced;
    return readMemAvailable();
}

bool fits(std::int64_t bytes, std::int64_t available)
{
    if (available < 0)
        return true;
    // A few tens of megabytes for the window whatever the edit's size, and a
    // quarter of what the edit holds: the allocator rounds up, and the
    // window's next steps take some too.
    constexpr std::int64_t window_room = std::int64_t(32) * 1024 * 1024;
    std::int64_t const need = std::max<std::int64_t>(bytes, 0);
    // Compared alone first, so that the sum cannot overflow.
    return need <= available && need + need / 4 + window_room <= available;
}

void setAvailableBytesForTesting(std::int64_t bytes)
{
    testing_available.store(bytes, std::memory_order_relaxed);
}

} // namespace MemoryGuard
