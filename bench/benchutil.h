#pragma once

#include <ctime>
#include <fstream>

#include <sys/resource.h>
#include <unistd.h>

// Memory figures the benchmark programs print.
namespace Bench {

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

// The processor time of every thread of the process so far, in seconds: on a
// busy machine the wall time also counts waits for a processor.
inline double processCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

} // namespace Bench
