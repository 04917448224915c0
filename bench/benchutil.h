#pragma once

#include <algorithm>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

// Figures the benchmark programs print: memory, processor time and the
// statistics of repeated timings.
namespace Bench {

// The median of repeated timings (the upper one of an even count); 0 for none.
inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The slowest of repeated timings; 0 for none.
inline double maximum(std::vector<double> const& values)
{
    return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

// The largest resident size the process has had, in MiB.
inline double peakRssMb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// The resident size now, in MiB.
inline double currentRssMb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Starts the resident high-water mark again from the current size (Linux).
inline void resetPeakRss()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

// The resident high-water mark since the last reset, in MiB; 0 when unknown.
inline double peakRssSinceResetMb()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            double kib = 0;
            status >> kib;
            return kib / 1024.0;
        }
    }
    return 0.0;
}

// The processor time of every thread of the process so far, in seconds: on a
// busy machine the wall time also counts waits for a processor.
inline double processCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

} // namespace Bench
