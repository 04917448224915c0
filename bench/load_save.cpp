// Loads a delimited file the way the program loads a large one (the editable
// container on a load thread of its own, with the progress handshake), then
// saves it, and prints one line of figures:
//   load_s=… save_s=… load_cpu_s=… save_cpu_s=… rows=… cols=… cells=… peak_rss_mb=…
//   file_mb=… load_ns_per_byte=… save_ns_per_byte=… peak_per_file=… free_s=…
//   scan_s=… load_per_scan=… save_per_scan=… user_s=… sys_s=…
// load_s runs from the start of the load thread to the finished signal; the
// _cpu_s figures are the processor time of the loading
// thread and of the save (user and system), which stay honest on a busy
// machine where wall-clock times do not. The save writes every line and ends
// with the disk sync, as any save does: to OUT when --save gives it, else to
// a file in a temporary folder that is removed afterwards (FILE itself is
// left alone). --no-save loads only. The per-byte figures and peak_per_file
// (the peak resident size over the file's size) compare files of any size;
// free_s is the time the table takes to go. scan_s is the processor time of
// the plainest pass over the same file: read it in blocks into one buffer
// and count its line ends with memchr (the median of three passes after one
// that warms the cache); load_per_scan and save_per_scan set the load's and
// the save's processor time against it. user_s and sys_s are the whole
// process's processor time in user and in kernel mode, load_user_s the load
// thread's in user mode (without the kernel's work of supplying fresh pages).
// With --read-only it indexes FILE instead, reads 1,000 random cells and one
// whole column (in row batches, as whole-column work does), and prints
//   index_s=… index_cpu_s=… random_1000_ms=… column_s=… index_mb=… peak_rss_mb=…
//   … scan_s=… index_per_scan=…
// With --sort COL and/or --find TEXT it loads FILE into a table as the
// program does, computes the ascending order of rows by column COL (one
// header row) on the table's sort worker thread, applies it and restores the
// file order, then finds every cell holding TEXT, and prints
//   rows=… load_s=… sort_s=… apply_s=… unsort_s=… find_s=… find_matches=… peak_rss_mb=…
// (on the make-csv file, column 5 is numeric and column 2 text).
// --warm MIB, given first, has a child process write to MIB of fresh memory
// and free it before anything is timed. Some virtual machines' hosts back
// guest memory only when it is first touched after a while unused, at a
// fifth of a gigabyte a second or less, which on a 30,000,000-row load would
// time the host rather than the program; a small file's load does not reach
// past memory the kernel has just freed, so it never pays that. The child
// keeps the figures honest: nothing of its memory counts in this process's
// peak.
// usage: load_save [--warm MIB] FILE [--save OUT | --no-save | --read-only | [--sort COL] [--find TEXT]]

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QWaitCondition>

#include <QtCore/QRandomGenerator>

#include "benchutil.h"
#include "editabledatacontainer.h"
#include "readonlydatacontainer.h"
#include "tabledata.h"

namespace {

using Bench::peakRssMb;

// Processor time of the calling thread, in seconds.
double threadCpuSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double seconds(QElapsedTimer const& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// The processor time of reading path in 1 MiB blocks into one buffer and
// counting its line ends with memchr: the least any parse has to do. The
// median of three passes, after one that brings the file into the cache.
double scanSeconds(QString const& path)
{
    QByteArray const name = QFile::encodeName(path);
    std::vector<char> buffer(1024 * 1024);
    std::vector<double> times;
    std::size_t lines = 0;
    for (int pass = 0; pass < 4; ++pass) {
        int const fd = ::open(name.constData(), O_RDONLY);
        if (fd < 0)
            return 0;
        double const before = threadCpuSeconds();
        lines = 0;
        for (;;) {
            ssize_t const got = ::read(fd, buffer.data(), buffer.size());
            if (got <= 0)
                break;
            char const* p = buffer.data();
            char const* const end = p + got;
            while ((p = static_cast<char const*>(std::memchr(p, '\n', std::size_t(end - p)))) != nullptr) {
                ++lines;
                ++p;
            }
        }
        double const spent = threadCpuSeconds() - before;
        ::close(fd);
        if (pass > 0)
            times.push_back(spent);
    }
    // Keeps the count from being optimised away.
    if (lines == std::size_t(-1))
        std::fprintf(stderr, "\n");
    return Bench::median(times);
}

// The process's processor time so far in user and in kernel mode, seconds.
void processTimes(double& user, double& system)
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    user = double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) / 1e6;
    system = double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) / 1e6;
}

// How a threaded load went: wall time and the load thread's processor time.
struct LoadTimes {
    double wallSeconds = 0;
    double cpuSeconds = 0;
    double userSeconds = 0; // of cpuSeconds, the time in user mode
};

// Loads input into container on a load thread of its own, with the progress
// handshake the view answers, as the program loads a large file. The
// container comes back to the calling thread.
LoadTimes loadThreaded(QCoreApplication& app, AbstractDataContainer* container, QString const& input)
{
    QMutex progressMutex;
    QWaitCondition progressCondition;
    container->setFilepath(input);
    container->setDelimiter(QStringLiteral(","), QStringLiteral(","));
    container->setLineEnding(LineEndingType::UNIX);
    container->setEncoding(EncodingType::UTF_8);
    container->setParsingStandard(ParsingStandard::RFC_4180);
    container->setSaveWithTrailingDelimiters(true);
    container->setProgressMutex(&progressMutex);
    container->setProgressWaitCondition(&progressCondition);

    QThread loadThread;
    container->moveToThread(&loadThread);
    QObject::connect(&loadThread, SIGNAL(started()), container, SLOT(loadCSV()), Qt::QueuedConnection);
    QEventLoop loop;
    QObject::connect(container, &AbstractDataContainer::loadFinishedSignal, &loop, &QEventLoop::quit,
                     Qt::QueuedConnection);
    // The view wakes the loader as soon as it has shown the progress.
    auto wake = [&progressMutex, &progressCondition] {
        QMutexLocker lock(&progressMutex);
        progressCondition.wakeAll();
    };
    QObject::connect(container, &AbstractDataContainer::startProgressUpdateSignal, &app, wake, Qt::QueuedConnection);
    QObject::connect(container, &AbstractDataContainer::loadProgressUpdateSignal, &app, wake, Qt::QueuedConnection);
    // Read on the load thread itself as the load ends, which then hands the
    // container back.
    LoadTimes times;
    QThread* const owner = QThread::currentThread();
    QObject::connect(
        container, &AbstractDataContainer::loadFinishedSignal, container,
        [&times, container, owner] {
            times.cpuSeconds = threadCpuSeconds();
            rusage usage {};
            getrusage(RUSAGE_THREAD, &usage);
            times.userSeconds = double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) / 1e6;
            container->moveToThread(owner);
        },
        Qt::DirectConnection);

    QElapsedTimer timer;
    timer.start();
    loadThread.start(QThread::InheritPriority);
    loop.exec();
    times.wallSeconds = seconds(timer);
    loadThread.quit();
    loadThread.wait();
    container->setProgressMutex(nullptr);
    container->setProgressWaitCondition(nullptr);
    return times;
}

int runReadOnly(QCoreApplication& app, QString const& input)
{
    double const scan = scanSeconds(input);
    auto* container = new ReadOnlyDataContainer;
    LoadTimes const load = loadThreaded(app, container, input);
    double const indexCpuSeconds = load.cpuSeconds;
    double const indexSeconds = load.wallSeconds;

    int const rows = container->numRows();
    int const cols = container->numCols();
    if (rows == 0 || cols == 0) {
        std::fprintf(stderr, "empty table\n");
        return 1;
    }
    QRandomGenerator rng(42);
    std::size_t bytes = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 1000; ++i)
        bytes += container->getValue(int(rng.bounded(rows)), int(rng.bounded(cols)), false).size();
    double const randomMs = double(timer.nsecsElapsed()) / 1e6;

    timer.restart();
    int const column = cols > 3 ? 3 : 0;
    constexpr int kBatch = 262144;
    std::vector<int> batch;
    for (int first = 0; first < rows; first += kBatch) {
        batch.clear();
        for (int r = first; r < std::min(rows, first + kBatch); ++r)
            batch.push_back(r);
        std::vector<std::vector<char>> cells;
        container->getCol(cells, column, false, GetRowColMaskType::ONLY_LISTED, batch);
        for (auto const& cell : cells)
            bytes += cell.size();
    }
    double const columnSeconds = double(timer.nsecsElapsed()) / 1e9;

    std::printf("index_s=%.3f index_cpu_s=%.3f random_1000_ms=%.1f column_s=%.3f index_mb=%.1f peak_rss_mb=%.1f "
                "rows=%d cols=%d bytes_read=%zu scan_s=%.3f index_per_scan=%.2f\n",
                indexSeconds, indexCpuSeconds, randomMs, columnSeconds,
                double(container->indexMemoryBytes()) / 1048576.0, peakRssMb(), rows, cols, bytes, scan,
                scan > 0 ? indexCpuSeconds / scan : 0.0);
    delete container;
    return 0;
}

int runSortFind(QString const& input, int sortColumn, QString const& findText)
{
    TableData table;
    QElapsedTimer timer;
    timer.start();
    table.loadCSV(input, false, TableData::DataContainerType::EDITABLE, ",", ",", EncodingType::UTF_8,
                  ParsingStandard::RFC_4180);
    double const loadSeconds = seconds(timer);
    int const rows = table.numRawRows(true);
    if (!table.isLoadComplete() || rows == 0) {
        std::fprintf(stderr, "could not load %s: %s\n", qPrintable(input), qPrintable(table.getLastLoadError()));
        return 1;
    }

    double sortSeconds = 0;
    double applySeconds = 0;
    double unsortSeconds = 0;
    if (sortColumn >= 0) {
        std::vector<int> order;
        timer.restart();
        table.getSortIndexes(order, sortColumn, Axis::VERTICAL, SortType::ASCENDING, 1, true);
        sortSeconds = seconds(timer);
        if (int(order.size()) != rows) {
            std::fprintf(stderr, "incomplete order\n");
            return 1;
        }
        timer.restart();
        table.sortRows(order, true, true);
        applySeconds = seconds(timer);
        timer.restart();
        table.unsortRows(order, true, true);
        unsortSeconds = seconds(timer);
    }

    double findSeconds = 0;
    std::size_t matches = 0;
    if (!findText.isEmpty()) {
        FindReplaceQuery query;
        query.mode = FindReplaceQuery::FIND_QUERY;
        query.find_text = findText;
        timer.restart();
        matches = table.findAll(query).size();
        findSeconds = seconds(timer);
    }

    std::printf("rows=%d load_s=%.3f sort_s=%.3f apply_s=%.3f unsort_s=%.3f find_s=%.3f find_matches=%zu "
                "peak_rss_mb=%.1f\n",
                rows, loadSeconds, sortSeconds, applySeconds, unsortSeconds, findSeconds, matches, peakRssMb());
    return 0;
}

// Has a child process write to megabytes of fresh memory on four threads and
// free it; returns false if no child could run.
bool warmMemory(std::size_t megabytes)
{
    pid_t const child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        std::size_t const size = megabytes << 20;
        void* const area = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (area == MAP_FAILED)
            ::_exit(1);
        auto* const bytes = static_cast<char*>(area);
        std::size_t const part = size / 4;
        std::vector<std::thread> threads;
        for (std::size_t t = 0; t < 4; ++t)
            threads.emplace_back([bytes, part, t] {
                for (std::size_t i = t * part; i < (t + 1) * part; i += 4096)
                    bytes[i] = 1;
            });
        for (std::thread& thread : threads)
            thread.join();
        ::_exit(0);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Before the application exists, so that the child is a plain copy of
    // this one thread.
    if (argc >= 3 && std::strcmp(argv[1], "--warm") == 0) {
        if (!warmMemory(std::strtoull(argv[2], nullptr, 10))) {
            std::fprintf(stderr, "could not warm the memory\n");
            return 1;
        }
        argv[2] = argv[0];
        argv += 2;
        argc -= 2;
    }
    QCoreApplication app(argc, argv);
    QStringList const args = app.arguments();
    if (args.size() >= 4 && (args[2] == QLatin1String("--sort") || args[2] == QLatin1String("--find"))) {
        int sortColumn = -1;
        QString findText;
        for (int i = 2; i + 1 < args.size(); i += 2) {
            if (args[i] == QLatin1String("--sort"))
                sortColumn = args[i + 1].toInt();
            else if (args[i] == QLatin1String("--find"))
                findText = args[i + 1];
        }
        return runSortFind(args[1], sortColumn, findText);
    }
    bool const readOnly = args.size() == 3 && args[2] == QLatin1String("--read-only");
    bool const noSave = args.size() == 3 && args[2] == QLatin1String("--no-save");
    if (args.size() < 2
        || (args.size() != 2 && !readOnly && !noSave && !(args.size() == 4 && args[2] == QLatin1String("--save")))) {
        std::fprintf(
            stderr,
            "usage: load_save [--warm MIB] FILE [--save OUT | --no-save | --read-only | [--sort COL] [--find TEXT]]\n");
        return 2;
    }
    QString const input = args[1];
    if (!QFileInfo(input).isReadable()) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(input));
        return 1;
    }
    if (readOnly)
        return runReadOnly(app, input);

    // Without --save the table is saved as a new file in a temporary folder:
    // a save to the loaded file's own path would replace the input.
    QTemporaryDir scratch;
    QString output;
    if (args.size() == 4) {
        output = args[3];
    } else if (!noSave) {
        if (!scratch.isValid()) {
            std::fprintf(stderr, "cannot make a temporary folder: %s\n", qPrintable(scratch.errorString()));
            return 1;
        }
        output = scratch.filePath(QStringLiteral("saved.csv"));
    }

    double const scan = scanSeconds(input);
    double userBefore = 0;
    double systemBefore = 0;
    processTimes(userBefore, systemBefore);
    auto* container = new EditableDataContainer;
    LoadTimes const load = loadThreaded(app, container, input);
    double const loadSeconds = load.wallSeconds;
    double const loadCpuSeconds = load.cpuSeconds;

    double saveSeconds = 0;
    double saveCpuSeconds = 0;
    if (!output.isEmpty()) {
        QElapsedTimer timer;
        timer.start();
        double const cpuBefore = threadCpuSeconds();
        bool const saved = container->saveCSV(output, false, false, {}, {});
        saveCpuSeconds = threadCpuSeconds() - cpuBefore;
        saveSeconds = seconds(timer);
        if (!saved) {
            std::fprintf(stderr, "save failed: %s\n", qPrintable(container->getLastSaveError()));
            return 1;
        }
    }

    // What the save wrote goes at once: a large copy would otherwise stay on
    // the disk until the folder goes at exit.
    if (!output.isEmpty() && args.size() != 4)
        QFile::remove(output);

    long long const rows = container->numRows();
    long long const cols = container->numCols();
    QElapsedTimer freeTimer;
    freeTimer.start();
    delete container;
    double const freeSeconds = seconds(freeTimer);
    double const fileBytes = double(QFileInfo(input).size());
    double const peakMb = peakRssMb();
    double user = 0;
    double system = 0;
    processTimes(user, system);
    std::printf("load_s=%.3f save_s=%.3f load_cpu_s=%.3f save_cpu_s=%.3f rows=%lld cols=%lld cells=%lld "
                "peak_rss_mb=%.1f file_mb=%.1f load_ns_per_byte=%.3f save_ns_per_byte=%.3f peak_per_file=%.3f "
                "free_s=%.3f scan_s=%.3f load_per_scan=%.2f save_per_scan=%.2f user_s=%.3f sys_s=%.3f "
                "load_user_s=%.3f\n",
                loadSeconds, saveSeconds, loadCpuSeconds, saveCpuSeconds, rows, cols, rows * cols, peakMb,
                fileBytes / 1048576.0, loadSeconds * 1e9 / fileBytes, saveSeconds * 1e9 / fileBytes,
                peakMb * 1048576.0 / fileBytes, freeSeconds, scan, scan > 0 ? loadCpuSeconds / scan : 0.0,
                scan > 0 ? saveCpuSeconds / scan : 0.0, user - userBefore, system - systemBefore, load.userSeconds);
    return 0;
}
