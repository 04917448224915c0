#include "memoryguard.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <limits>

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

std::int64_t editBudget()
{
    std::int64_t const available = availableBytes();
    if (available < 0)
        return std::numeric_limits<std::int64_t>::max();
    // The window, its later steps and the other programs keep a quarter of
    // what is free, and never less than half a gigabyte: an edit that took
    // nearly all would leave the system to end a program at the next demand.
    constexpr std::int64_t least_reserve = std::int64_t(512) * 1024 * 1024;
    return available - std::max(least_reserve, available / 4);
}

void setAvailableBytesForTesting(std::int64_t bytes)
{
    testing_available.store(bytes, std::memory_order_relaxed);
}

} // namespace MemoryGuard
