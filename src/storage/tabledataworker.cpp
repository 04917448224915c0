#include "tabledataworker.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <numeric>
#include <stdexcept>
#include <string_view>

#include <QtCore/QReadLocker>
#include <QtCore/QScopeGuard>

#include "cellbytes.h"
#include "editabledatacontainer.h"
#include "memoryguard.h"
#include "naturalsortkey.h"
#include "numbertext.h"
#include "readonlydatacontainer.h"
#include "sortcanceledexception.h"
#include "tabledata.h"

namespace {

// Progress is looked at every this many comparisons: reading the clock on
// every one would cost more than the comparison itself.
constexpr std::uint64_t kComparisonsPerClockCheck = 1024;
constexpr int kRowsPerClockCheck = 4096;

// Whether the key line is a stored column (one cell per stored row) rather
// than a stored row.
bool keyLineIsColumn(Axis sort_axis, bool transposed)
{
    return (sort_axis == Axis::VERTICAL) != transposed;
}

// What an order holds per line beyond its key bytes, at the most: the end
// of each key (8 bytes), and while the keys are ordered either a number and
// its line for each (16) with half of that again for the stable sort's
// buffer (8) and the sorted lines (4), or a value id (4), a slot of the hash
// of distinct values (up to 16) and the sorted lines (4).
constexpr std::int64_t kBytesPerKeyLine = 8 + 16 + 8 + 4;
// Per line of the whole axis: the order in view form and its inverse, which
// the step keeps.
constexpr std::int64_t kBytesPerOrderLine = 4 + 4;
// A read-only table's order is also shown: the view order it keeps and the
// lists that carry the model's lines from the old view to the new one.
constexpr std::int64_t kBytesPerShownLine = 4 * 6;
// A decoded text beyond its UTF-16 units: the string's header and the
// allocator's own.
constexpr std::int64_t kBytesPerText = 32;
// What a sort holds beside its keys and orders, whatever their size (the
// job, its wait and the heap's first pages for it), measured at about a
// third of a mebibyte; a few lines take less.
constexpr std::int64_t kSortFixedBytes = std::int64_t(512) << 10;

bool isPermutation(std::vector<int> const& order)
{
    int const n = int(order.size());
    std::vector<bool> seen(order.size(), false);
    for (int target : order) {
        if (target < 0 || target >= n || seen[std::size_t(target)])
            return false;
        seen[std::size_t(target)] = true;
    }
    return true;
}

} // namespace

// Copies the key line's cells from h on. The number of key values (the lines
// along the sorted axis) is 0 when the key line has no cells.
void TableDataWorker::readKeys(KeyCells& keys, int index, Axis sort_axis, int h, Source const& source)
{
    keys = KeyCells();
    bool const column = keyLineIsColumn(sort_axis, source.transposed);
    // The key bytes are counted before they are copied: the copy, and the
    // lists of the order after it, are weighed first and reserved whole.
    auto start = [&](int v, std::size_t key_bytes) {
        keys.num_values = v;
        keys.num_headers = std::clamp(h, 0, v);
        std::size_t const n = std::size_t(v - keys.num_headers);
        weighLines(n, v, key_bytes, source.read_only);
        keys.bytes.reserve(key_bytes);
        keys.ends.reserve(n);
    };
    auto add = [&](std::string_view bytes) {
        keys.bytes.append(bytes);
        keys.ends.push_back(keys.bytes.size());
    };

    if (source.read_only) {
        auto const& container = static_cast<ReadOnlyDataContainer const&>(*source.container);
        // The key index names a presented line; the stored line behind it is
        // read with the lines along the sort in stored order, so that every
        // sort of a read-only table starts from the order of the file.
        std::vector<int> const& view = column ? container.colViewOrder() : container.rowViewOrder();
        if (index >= 0 && index < int(view.size()))
            index = view[std::size_t(index)];
        std::vector<std::vector<char>> cells;
        if (column)
            container.getCol(cells, index, true, GetRowColMaskType::ALL, {});
        else
            container.getRow(cells, index, true, GetRowColMaskType::ALL, {});
        // The cells read from the file are held until the keys are copied:
        // a list entry and a block of the allocator each.
        std::size_t cell_bytes = 0;
        for (std::size_t line = std::size_t(std::clamp(h, 0, int(cells.size()))); line < cells.size(); ++line)
            cell_bytes += cells[line].size();
        weigh(std::int64_t(cells.size()) * std::int64_t(sizeof(std::vector<char>) + kBytesPerText)
              + std::int64_t(cell_bytes));
        start(int(cells.size()), cell_bytes);
        for (int line = keys.num_headers; line < keys.num_values; ++line)
            add(std::string_view(cells[std::size_t(line)].data(), cells[std::size_t(line)].size()));
        return;
    }

    auto const& container = static_cast<EditableDataContainer const&>(*source.container);
    if (column) {
        int const stored = container.numStoredRows();
        int const v = container.numRows();
        std::size_t key_bytes = 0;
        for (int line = std::clamp(h, 0, v); line < std::min(v, stored); ++line)
            key_bytes += container.storedRow(line).cellOrEmpty(index).size();
        start(v, key_bytes);
        for (int line = keys.num_headers; line < keys.num_values; ++line)
            add(line < stored ? container.storedRow(line).cellOrEmpty(index) : std::string_view());
        return;
    }
    if (index < 0 || index >= container.numStoredRows() || container.storedRow(index).size() == 0)
        return;
    CellRow const& row = container.storedRow(index);
    // A short key row still orders every column: the columns it does not
    // store have empty keys, which must move like any other (first when
    // descending), not stay where they are.
    start(std::max(row.size(), container.numCols()), row.bytes().size());
    for (int line = keys.num_headers; line < keys.num_values; ++line)
        add(row.cellOrEmpty(line));
}

TableDataWorker::TableDataWorker(QObject* parent)
    : Worker(nullptr, nullptr, parent)
{
}

TableDataWorker::~TableDataWorker() = default;

void TableDataWorker::startWeighing()
{
    m_claim = std::make_unique<MemoryGuard::Claim>();
    m_claim->availableBytes();
    m_weighed = 0;
}

void TableDataWorker::weigh(std::int64_t bytes)
{
    m_weighed += bytes;
    if (m_claim && !m_claim->fits(m_weighed, m_weighed))
        throw std::bad_alloc();
}

void TableDataWorker::unweigh(std::int64_t bytes)
{
    m_weighed -= bytes;
    if (m_claim)
        m_claim->update(m_weighed, m_weighed);
}

void TableDataWorker::endWeighing()
{
    m_claim.reset();
}

void TableDataWorker::weighLines(std::size_t n, int v, std::size_t key_bytes, bool read_only)
{
    std::int64_t const lines = std::int64_t(std::max(v, 0));
    std::int64_t const ordered = std::int64_t(key_bytes) + std::int64_t(n) * kBytesPerKeyLine
        + lines * kBytesPerOrderLine + (read_only ? lines * kBytesPerShownLine : 0);
    weigh(ordered + std::min(ordered, kSortFixedBytes));
}

bool TableDataWorker::computeSortIndexes(std::vector<int>& indexes, int index, Axis sort_axis, SortType sort_type,
                                         int num_header_rows_or_cols, Source const& source)
{
    initiateProgressUpdate();
    indexes.clear();
    m_outOfMemory = false;
    if (!source.container)
        return false;
    startWeighing();
    auto const weighed = qScopeGuard([this] { endWeighing(); });
    try {
        KeyCells keys;
        readKeys(keys, index, sort_axis, num_header_rows_or_cols, source);
        return orderKeys(indexes, keys, sort_type, source);
    } catch (std::bad_alloc const&) {
    } catch (std::length_error const&) {
    }
    indexes = std::vector<int>();
    m_outOfMemory = true;
    return false;
}

void TableDataWorker::countComparison(std::uint64_t& comparisons, std::uint64_t expected)
{
    // The clock is read every so many comparisons, not on each one.
    if (++comparisons % kComparisonsPerClockCheck == 0 && readyForUpdate()) {
        float const proportion = std::min(1.0f, float(comparisons) / float(expected));
        if (!updateProgress(proportion))
            throw SortCanceledException();
    }
}

bool TableDataWorker::sortNumbers(std::vector<int>& sorted, KeyCells const& keys, bool descending, bool& all_numbers)
{
    // A column of numbers (and empty cells) orders by value alone, which
    // needs neither texts nor keys: each cell is read straight from its
    // bytes, by the rules of the natural comparison. Any other cell sends
    // the whole column to the text sort.
    all_numbers = false;
    char const decimal = Utilities::getLocalDecimalChar();
    char const group = Utilities::getLocalThousandsSeparatorChar();
    const std::size_t n = keys.ends.size();
    std::vector<std::pair<double, int>> numbers;
    numbers.reserve(n);
    std::vector<int> empties;
    char buffer[64];
    for (std::size_t i = 0; i < n; ++i) {
        const std::string_view cell = keys.cell(i);
        if (cell.empty()) {
            empties.push_back(int(i));
            continue;
        }
        // A leading "0" not followed by "." makes a code, compared as text;
        // a leading space could be a code's too.
        if (cell.size() >= sizeof(buffer) || cell[0] == ' ' || (cell[0] == '0' && (cell.size() == 1 || cell[1] != '.')))
            return true;
        for (char const c : cell) {
            auto const u = static_cast<unsigned char>(c);
            bool const number_byte = (u >= '0' && u <= '9') || u == '-' || u == '+' || u == 'e' || u == 'E'
                || (u != 0 && u < 0x80 && (c == decimal || c == group));
            if (!number_byte || u == '_')
                return true;
        }
        std::copy(cell.begin(), cell.end(), buffer);
        buffer[cell.size()] = '\0';
        double const value = Utilities::convertStringToDouble(buffer, false);
        if (std::isnan(value))
            return true;
        numbers.emplace_back(value, int(i));
    }
    all_numbers = true;

    const std::uint64_t count = numbers.size();
    auto const expected = count > 1 ? std::uint64_t(double(count) * std::log2(double(count))) : std::uint64_t(1);
    std::uint64_t comparisons = 0;
    try {
        std::stable_sort(numbers.begin(), numbers.end(), [&](auto const& a, auto const& b) {
            countComparison(comparisons, expected);
            return descending ? b.first < a.first : a.first < b.first;
        });
    } catch (SortCanceledException const&) {
        return false;
    }
    // Empty cells last when ascending, first when descending.
    sorted.clear();
    sorted.reserve(n);
    if (descending)
        sorted.insert(sorted.end(), empties.begin(), empties.end());
    for (auto const& number : numbers)
        sorted.push_back(number.second);
    if (!descending)
        sorted.insert(sorted.end(), empties.begin(), empties.end());
    return true;
}

bool TableDataWorker::sortTexts(std::vector<int>& sorted, KeyCells const& keys, bool descending, Source const& source)
{
    const std::size_t n = keys.ends.size();
    // Columns repeat their values (names, cities, states): each distinct
    // cell is decoded, prepared and sorted once, and the lines then follow
    // their value's rank. Ids are given in order of first appearance.
    std::vector<int> ids(n);
    std::vector<std::string_view> distinct;
    std::size_t distinct_bytes = 0;
    {
        std::size_t capacity = 16;
        while (capacity < 2 * n)
            capacity *= 2;
        std::vector<int> bucket(capacity, -1);
        const std::hash<std::string_view> hash;
        for (std::size_t i = 0; i < n; ++i) {
            const std::string_view cell = keys.cell(i);
            std::size_t slot = hash(cell) & (capacity - 1);
            while (bucket[slot] >= 0 && distinct[std::size_t(bucket[slot])] != cell)
                slot = (slot + 1) & (capacity - 1);
            if (bucket[slot] < 0) {
                bucket[slot] = int(distinct.size());
                distinct.push_back(cell);
                distinct_bytes += cell.size();
            }
            ids[i] = bucket[slot];
        }
    }

    // The key beside its id, so that the comparison reads the key where
    // the sort keeps it.
    struct KeyedValue {
        NaturalSortKey key;
        int id;
    };
    // Now that the distinct values are known, their keys are weighed: each
    // value with half again for the stable sort's buffer, its text decoded
    // (no more UTF-16 units than it has bytes), the list that held it and
    // its rank.
    weigh(std::int64_t(distinct.size())
              * std::int64_t(sizeof(KeyedValue) * 3 / 2 + kBytesPerText + sizeof(std::string_view) + 2 * sizeof(int))
          + 2 * std::int64_t(distinct_bytes));
    std::vector<KeyedValue> values;
    values.reserve(distinct.size());
    for (std::size_t id = 0; id < distinct.size(); ++id)
        values.push_back({NaturalSortKey(Utilities::cellBytesToQString(distinct[id], source.encoding, source.codec),
                                         source.case_sensitive),
                          int(id)});

    const std::uint64_t count = values.size();
    auto const expected = count > 1 ? std::uint64_t(double(count) * std::log2(double(count))) : std::uint64_t(1);
    std::uint64_t comparisons = 0;
    try {
        // Stable: the natural comparison is no strict weak ordering, which
        // std::sort does not tolerate.
        std::stable_sort(values.begin(), values.end(), [&](KeyedValue const& a, KeyedValue const& b) {
            countComparison(comparisons, expected);
            return a.key.lessThan(b.key, descending);
        });
    } catch (SortCanceledException const&) {
        return false;
    }

    // Equivalent values (the same text by another case, "1.0" and "1") share
    // a rank, so that their lines keep their order.
    std::vector<int> rank(distinct.size());
    int ranks = 0;
    for (std::size_t k = 0; k < values.size(); ++k) {
        if (k > 0 && NaturalSortKey::compare(values[k - 1].key, values[k].key) != 0)
            ++ranks;
        rank[std::size_t(values[k].id)] = ranks;
    }
    ++ranks;
    values = {};

    // Lines by rank, in line order within a rank: a counting sort.
    std::vector<int> first(std::size_t(ranks) + 1, 0);
    for (std::size_t i = 0; i < n; ++i)
        ++first[std::size_t(rank[std::size_t(ids[i])]) + 1];
    for (std::size_t r = 1; r < first.size(); ++r)
        first[r] += first[r - 1];
    sorted.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i)
        sorted[std::size_t(first[std::size_t(rank[std::size_t(ids[i])])]++)] = int(i);
    return true;
}

bool TableDataWorker::orderKeys(std::vector<int>& indexes, KeyCells const& keys, SortType sort_type,
                                Source const& source)
{
    indexes.clear();
    int const v = keys.num_values;
    if (v == 0)
        return false;
    int const h = keys.num_headers;
    bool const descending = sort_type == SortType::DESCENDING;

    // Exact ties: the keys are first put in the order of their bytes, which
    // the stable sorts below keep among equivalent keys; the sorted lines
    // are then mapped back to the keys' own numbering.
    KeyCells const* sort_keys = &keys;
    KeyCells exact_keys;
    std::vector<int> exact_order;
    if (m_exactTextTies) {
        const std::size_t n = keys.ends.size();
        // A second copy of the keys, in byte order, and that order.
        weigh(std::int64_t(keys.bytes.size()) + std::int64_t(n) * std::int64_t(sizeof(std::size_t) + sizeof(int)));
        exact_order.resize(n);
        std::iota(exact_order.begin(), exact_order.end(), 0);
        std::stable_sort(exact_order.begin(), exact_order.end(),
                         [&keys](int a, int b) { return keys.cell(std::size_t(a)) < keys.cell(std::size_t(b)); });
        exact_keys.num_values = keys.num_values;
        exact_keys.num_headers = keys.num_headers;
        exact_keys.bytes.reserve(keys.bytes.size());
        exact_keys.ends.reserve(n);
        for (int const line : exact_order) {
            exact_keys.bytes.append(keys.cell(std::size_t(line)));
            exact_keys.ends.push_back(exact_keys.bytes.size());
        }
        sort_keys = &exact_keys;
    }

    std::vector<int> sorted;
    bool all_numbers = false;
    // Number texts are the same bytes in UTF-8 and ISO 8859-1; other
    // encodings go the way of texts.
    bool const ascii_bytes = source.encoding == EncodingType::UTF_8 || source.encoding == EncodingType::ISO_8859_1;
    if (ascii_bytes && !sortNumbers(sorted, *sort_keys, descending, all_numbers))
        return false;
    if (!all_numbers && !sortTexts(sorted, *sort_keys, descending, source))
        return false;
    if (m_exactTextTies) {
        for (int& line : sorted)
            line = exact_order[std::size_t(line)];
    }
    // A cancel that came after the last progress report.
    if (isCanceled())
        return false;

    std::vector<int> view;
    view.reserve(std::size_t(v));
    for (int line = 0; line < h; ++line)
        view.push_back(line);
    for (int const line : sorted)
        view.push_back(h + line);

    if (source.read_only) {
        indexes = std::move(view);
        return false;
    }
    indexes = inverseOrder(view);
    return true;
}

std::vector<int> TableDataWorker::inverseOrder(std::vector<int> const& order)
{
    if (!isPermutation(order))
        return {};
    std::vector<int> inverse(order.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        inverse[std::size_t(order[i])] = int(i);
    return inverse;
}

bool TableDataWorker::permuteRows(EditableDataContainer& container, std::vector<int> const& destination)
{
    int const n = int(destination.size());
    if (n > container.numRows() || !isPermutation(destination))
        return false;
    initiateProgressUpdate();

    std::vector<CellRow>& rows = container.storedRows();
    // Counted rows past the stored ones are empty; store them for the move.
    if (rows.size() < std::size_t(n))
        rows.resize(std::size_t(n));

    // Cycle by cycle: each row is moved once, and only one row is held aside
    // at a time.
    std::vector<bool> placed(std::size_t(n), false);
    int moved = 0;
    for (int start = 0; start < n; ++start) {
        if (placed[std::size_t(start)])
            continue;
        CellRow carried = std::move(rows[std::size_t(start)]);
        int at = start;
        do {
            placed[std::size_t(at)] = true;
            at = destination[std::size_t(at)];
            std::swap(carried, rows[std::size_t(at)]);
            if (++moved % kRowsPerClockCheck == 0 && readyForUpdate())
                updateProgress(float(moved) / float(n)); // a cancel is not honoured here
        } while (at != start);
    }

    // Empty rows at the end need no storage; readers take them for empty.
    while (!rows.empty() && rows.back().empty())
        rows.pop_back();
    return true;
}

bool TableDataWorker::permuteCols(EditableDataContainer& container, std::vector<int> const& destination)
{
    std::vector<CellRow> rebuilt;
    if (!permutedColRows(container, destination, rebuilt))
        return false;
    swapInRows(container, rebuilt);
    return true;
}

bool TableDataWorker::permutedColRows(EditableDataContainer const& container, std::vector<int> const& destination,
                                      std::vector<CellRow>& rebuilt)
{
    int const n = int(destination.size());
    if (n > container.numCols() || !isPermutation(destination))
        return false;
    std::vector<CellRow> const& rows = container.storedRows();
    // Every new row is built before the first one is replaced, so that a
    // row the system has no memory for leaves the table as it was; a table
    // whose new rows would not fit is refused before the first is built.
    std::int64_t need = std::int64_t(rows.size() * sizeof(CellRow));
    for (CellRow const& row : rows) {
        if (row.size() > 0)
            need += std::int64_t(row.bytes().size()) + 4 * std::int64_t(row.size()) + kBytesPerText;
    }
    if (!MemoryGuard::fits(need, MemoryGuard::availableBytes()))
        throw std::bad_alloc();
    rebuilt.assign(rows.size(), CellRow());
    std::vector<std::string_view> cells;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        CellRow const& row = rows[r];
        int const size = row.size();
        if (size == 0)
            continue;
        // The row keeps its stored length unless a filled cell moves past it.
        int newSize = size;
        for (int c = 0; c < std::min(size, n); ++c) {
            if (!row.cell(c).empty())
                newSize = std::max(newSize, destination[std::size_t(c)] + 1);
        }
        // The permutation back leaves such a row grown: its count is kept.
        if (newSize > size && container.rowLengthsRecord())
            container.rowLengthsRecord()->push_back({int(r), size});
        cells.assign(std::size_t(newSize), std::string_view());
        for (int c = 0; c < size; ++c) {
            int const to = c < n ? destination[std::size_t(c)] : c;
            if (to < newSize)
                cells[std::size_t(to)] = row.cell(c);
        }
        rebuilt[r] = CellRow::fromCells(cells);
    }
    return true;
}

void TableDataWorker::swapInRows(EditableDataContainer& container, std::vector<CellRow>& rebuilt)
{
    std::vector<CellRow>& rows = container.storedRows();
    for (std::size_t r = 0; r < std::min(rows.size(), rebuilt.size()); ++r) {
        if (rows[r].size() > 0)
            std::swap(rows[r], rebuilt[r]);
    }
}

void TableDataWorker::getSortIndexes(std::vector<int>* indexes, int index, Axis sort_axis, SortType sort_type,
                                     int num_header_rows_or_cols, TableData const* data)
{
    initiateProgressUpdate();
    m_outOfMemory = false;
    if (!indexes) {
        emit getSortIndexesFinishedSignal(false);
        return;
    }
    indexes->clear();
    startWeighing();
    auto const weighed = qScopeGuard([this] { endWeighing(); });
    bool finished = false;
    // Nothing thrown may leave a slot: on the worker's thread it would end
    // the process. Memory that runs out leaves no order, and says so.
    try {
        KeyCells keys;
        Source source;
        if (data) {
            // The key cells are copied out: the table is locked only while
            // they are read, not while they are sorted.
            QReadLocker lock(&data->m_tableLock);
            if (data->m_dataContainer && !data->m_loading) {
                source.container = data->m_dataContainer;
                source.read_only = data->m_dataContainerType == TableData::DataContainerType::READ_ONLY;
                source.transposed = data->m_transposed;
                source.case_sensitive = data->m_caseSensitiveSorting;
                source.encoding = data->m_encoding;
                source.codec = data->m_codec;
                readKeys(keys, index, sort_axis, num_header_rows_or_cols, source);
            }
        }
        finished = orderKeys(*indexes, keys, sort_type, source);
    } catch (std::bad_alloc const&) {
        m_outOfMemory = true;
    } catch (std::length_error const&) {
        m_outOfMemory = true;
    }
    if (m_outOfMemory)
        *indexes = std::vector<int>();
    emit getSortIndexesFinishedSignal(finished);
}

void TableDataWorker::sortRowsEditable(std::vector<int>* indexes, EditableDataContainer* data_container)
{
    m_outOfMemory = false;
    if (!indexes || !data_container) {
        emit finishedSignal(false);
        return;
    }
    bool done = false;
    // permuteRows allocates all it needs before the first row moves.
    try {
        if (m_tableLock) {
            TableLock::Writer lock(*m_tableLock);
            done = permuteRows(*data_container, *indexes);
        } else {
            done = permuteRows(*data_container, *indexes);
        }
    } catch (std::bad_alloc const&) {
        m_outOfMemory = true;
    }
    emit finishedSignal(done);
}

void TableDataWorker::runSortIndexesJob(quint64 id, int index, Axis sort_axis, SortType sort_type,
                                        int num_header_rows_or_cols, TableData const* data)
{
    std::shared_ptr<SortJob> const job = data ? data->sortJob(id) : nullptr;
    if (job) {
        getSortIndexes(&job->indexes, index, sort_axis, sort_type, num_header_rows_or_cols, data);
        job->outOfMemory = m_outOfMemory;
        job->done.store(true, std::memory_order_release);
    }
    emit sortJobFinishedSignal(id);
}

void TableDataWorker::runSortRowsEditableJob(quint64 id, EditableDataContainer* data_container, TableData const* data)
{
    std::shared_ptr<SortJob> const job = data ? data->sortJob(id) : nullptr;
    if (job) {
        bool done = false;
        // Whatever the moves allocate (the inverse order, the marks of the
        // rows placed) is allocated before the first row moves: memory that
        // runs out leaves every row where it was.
        try {
            std::vector<int> inverse;
            if (job->inverse)
                inverse = inverseOrder(job->indexes);
            TableLock::Writer lock(*m_tableLock);
            // A load since the job was asked for has replaced the container
            // (and freed it, or will): the order was made for rows that are
            // gone.
            if (data_container && data->m_loadGeneration == job->loadGeneration && !data->m_loading
                && data->m_dataContainer == data_container)
                done = permuteRows(*data_container, job->inverse ? inverse : job->indexes);
        } catch (std::bad_alloc const&) {
            job->outOfMemory = true;
        }
        emit finishedSignal(done);
        job->done.store(true, std::memory_order_release);
    }
    emit sortJobFinishedSignal(id);
}
