// Sorts 1,000,000 mixed cell texts (numbers, names with numbers, dates, codes
// with leading zeros, empties) with the natural comparison, the way a sort
// orders rows: a stable sort, since the comparison is no strict weak ordering.
//
// Figures, in milliseconds of processor time: key_prepare_ms (one NaturalSortKey per cell, lower-cased for a
// case-insensitive sort), key_sort_ms (stable sort of the keys with their row
// numbers),
// text_sort_ms (stable sort calling qStringCompare on the texts directly),
// compare_allocations (heap allocations during 1,000,000 comparisons of each
// kind; must be 0).

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <numeric>
#include <random>
#include <vector>

#include <QtCore/QString>

#include "naturalcompare.h"
#include "naturalsortkey.h"

// Counts every heap allocation of the process (Qt's containers call malloc
// directly, operator new ends there too).
namespace {
std::atomic<long long> allocations {0};
}
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* malloc(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
void* realloc(void* pointer, std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(pointer, size);
}
}

namespace {

constexpr int row_count = 1'000'000;

// Processor time of this thread, which a busy machine disturbs less than
// the wall clock.
class CpuTimer {
public:
    CpuTimer() { restart(); }
    void restart() { m_start = now(); }
    long long elapsedMs() const { return (now() - m_start) / 1'000'000; }

private:
    static long long now()
    {
        timespec t {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return t.tv_sec * 1'000'000'000LL + t.tv_nsec;
    }
    long long m_start = 0;
};

std::vector<QString> makeCells()
{
    std::mt19937_64 random(42);
    static char const* const words[] = {"apple",  "Banana", "cherry", "file",  "Item",
                                        "report", "x",      "Zeta",   "order", "alpha beta"};
    std::vector<QString> cells;
    cells.reserve(row_count);
    for (int i = 0; i < row_count; ++i) {
        auto const r = random();
        switch (r % 10) {
        case 0:
            cells.push_back(QString()); // empty cell
            break;
        case 1:
            cells.push_back(QString::number(qint64(r >> 20) % 2'000'000 - 1'000'000));
            break;
        case 2:
            cells.push_back(QString::number(double(r >> 11) / double(1ull << 40), 'f', 3));
            break;
        case 3:
            cells.push_back(QString::asprintf("%04d-%02d-%02d", 1950 + int(r >> 8) % 80, 1 + int(r >> 16) % 12,
                                              1 + int(r >> 24) % 28));
            break;
        case 4:
            cells.push_back(QString::asprintf("%s%d", words[(r >> 8) % 10], int(r >> 20) % 5000));
            break;
        case 5:
            cells.push_back(QString::asprintf("%05d", int(r >> 12) % 100000)); // a code: text order
            break;
        case 6:
            cells.push_back(QString::asprintf("%s %s", words[(r >> 8) % 10], words[(r >> 12) % 10]));
            break;
        case 7:
            cells.push_back(
                QString::asprintf("%d,%03d.%02d", int(r >> 20) % 1000, int(r >> 30) % 1000, int(r >> 40) % 100));
            break;
        case 8:
            cells.push_back(QString::asprintf("v%d.%d.%d-rc%d", int(r >> 8) % 5, int(r >> 16) % 20, int(r >> 24) % 50,
                                              int(r >> 32) % 3));
            break;
        default:
            cells.push_back(QString::asprintf("%.3e", double(r >> 11) * 1e-6));
            break;
        }
    }
    return cells;
}

} // namespace

int main()
{
    const std::vector<QString> cells = makeCells();
    CpuTimer timer;

    // Each row's key travels with its row number, so that the merges of the
    // sort read keys in order instead of jumping through an index.
    struct Entry {
        NaturalSortKey key;
        int row;
    };
    timer.restart();
    std::vector<Entry> entries;
    entries.reserve(cells.size());
    for (int row = 0; row < row_count; ++row)
        entries.push_back({NaturalSortKey(cells[row], false), row});
    long long const prepare_ms = timer.elapsedMs();

    timer.restart();
    std::stable_sort(entries.begin(), entries.end(),
                     [](Entry const& a, Entry const& b) { return a.key.lessThan(b.key, false); });
    long long const key_sort_ms = timer.elapsedMs();

    std::vector<NaturalSortKey> keys(row_count);
    for (Entry& entry : entries)
        keys[entry.row] = std::move(entry.key);
    entries = {};

    std::vector<int> rows(cells.size());

    std::iota(rows.begin(), rows.end(), 0);
    timer.restart();
    std::stable_sort(rows.begin(), rows.end(),
                     [&cells](int a, int b) { return Utilities::qStringCompare(cells[a], cells[b], false); });
    long long const text_sort_ms = timer.elapsedMs();

    // Random pairs, so that every rule of the comparison is reached.
    std::mt19937 random(7);
    std::vector<std::pair<int, int>> pairs(row_count);
    for (auto& pair : pairs)
        pair = {int(random() % row_count), int(random() % row_count)};
    long long answers = 0;
    long long const before = allocations.load();
    for (auto const& [a, b] : pairs) {
        answers += Utilities::qStringCompare(cells[a], cells[b], (a & 1) != 0);
        answers += keys[a].lessThan(keys[b], (b & 1) != 0);
    }
    long long const compare_allocations = allocations.load() - before;

    std::printf("rows=%d key_prepare_ms=%lld key_sort_ms=%lld text_sort_ms=%lld "
                "compare_allocations=%lld checksum=%lld\n",
                row_count, prepare_ms, key_sort_ms, text_sort_ms, compare_allocations, answers);
    return compare_allocations == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
