#include "tabledataworker.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

#include <QtCore/QReadLocker>
#include <QtCore/QWriteLocker>

#include "cellbytes.h"
#include "editabledatacontainer.h"
#include "naturalsortkey.h"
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

bool isPermutation(const std::vector<int>& order)
{
    const int n = int(order.size());
    std::vector<bool> seen(order.size(), false);
    for (int target : order) {
        if (target < 0 || target >= n || seen[std::size_t(target)])
            return false;
        seen[std::size_t(target)] = true;
    }
    return true;
}

} // namespace

// The key line's cells from h on, each decoded and prepared once. Returns the
// number of key values v (the lines along the sorted axis), or 0 when the key
// line has no cells.
int TableDataWorker::readKeys(std::vector<KeyedLine>& keys, int index, Axis sort_axis, int h, const Source& source)
{
    const bool column = keyLineIsColumn(sort_axis, source.transposed);
    auto add = [&](std::string_view bytes, int line) {
        keys.push_back({NaturalSortKey(Utilities::cellBytesToQString(bytes, source.encoding, source.codec),
                                       source.case_sensitive),
                        line});
    };

    if (source.read_only) {
        const auto& container = static_cast<const ReadOnlyDataContainer&>(*source.container);
        // The key index names a presented line; the stored line behind it is
        // read with the lines along the sort in stored order, so that every
        // sort of a read-only table starts from the order of the file.
        const std::vector<int>& view = column ? container.colViewOrder() : container.rowViewOrder();
        if (index >= 0 && index < int(view.size()))
            index = view[std::size_t(index)];
        std::vector<std::vector<char>> cells;
        if (column)
            container.getCol(cells, index, true, GetRowColMaskType::ALL, {});
        else
            container.getRow(cells, index, true, GetRowColMaskType::ALL, {});
        const int v = int(cells.size());
        h = std::clamp(h, 0, v);
        keys.reserve(std::size_t(v - h));
        for (int line = h; line < v; ++line)
            add(std::string_view(cells[std::size_t(line)].data(), cells[std::size_t(line)].size()), line);
        return v;
    }

    const auto& container = static_cast<const EditableDataContainer&>(*source.container);
    if (column) {
        const int v = container.numRows();
        const int stored = container.numStoredRows();
        h = std::clamp(h, 0, v);
        keys.reserve(std::size_t(v - h));
        for (int line = h; line < v; ++line)
            add(line < stored ? container.storedRow(line).cellOrEmpty(index) : std::string_view(), line);
        return v;
    }
    if (index < 0 || index >= container.numStoredRows() || container.storedRow(index).size() == 0)
        return 0;
    const CellRow& row = container.storedRow(index);
    // A short key row still orders every column: the columns it does not
    // store have empty keys, which must move like any other (first when
    // descending), not stay where they are.
    const int v = std::max(row.size(), container.numCols());
    h = std::clamp(h, 0, v);
    keys.reserve(std::size_t(v - h));
    for (int line = h; line < v; ++line)
        add(row.cellOrEmpty(line), line);
    return v;
}

TableDataWorker::TableDataWorker(QObject* parent)
    : Worker(nullptr, nullptr, parent)
{
}

bool TableDataWorker::computeSortIndexes(std::vector<int>& indexes, int index, Axis sort_axis, SortType sort_type,
                                         int num_header_rows_or_cols, const Source& source)
{
    initiateProgressUpdate();
    indexes.clear();
    if (!source.container)
        return false;
    std::vector<KeyedLine> keys;
    const int v = readKeys(keys, index, sort_axis, num_header_rows_or_cols, source);
    return orderKeys(indexes, keys, v, sort_type, source.read_only);
}

bool TableDataWorker::orderKeys(std::vector<int>& indexes, std::vector<KeyedLine>& keys, int v, SortType sort_type,
                                bool read_only)
{
    indexes.clear();
    if (v == 0)
        return false;
    const int h = v - int(keys.size());

    const bool descending = sort_type == SortType::DESCENDING;
    const std::uint64_t n = keys.size();
    const auto expected = n > 1 ? std::uint64_t(double(n) * std::log2(double(n))) : std::uint64_t(1);
    std::uint64_t comparisons = 0;
    try {
        // Stable: equal keys keep their order in both directions, and the
        // natural comparison is no strict weak ordering, which std::sort
        // does not tolerate.
        std::stable_sort(keys.begin(), keys.end(), [&](const KeyedLine& a, const KeyedLine& b) {
            if (++comparisons % kComparisonsPerClockCheck == 0 && readyForUpdate()) {
                const float proportion = std::min(1.0f, float(comparisons) / float(expected));
                if (!updateProgress(proportion))
                    throw SortCanceledException();
            }
            return a.key.lessThan(b.key, descending);
        });
    } catch (const SortCanceledException&) {
        // An order cut short must not be applied; an empty one changes nothing.
        return false;
    }
    if (isCanceled())
        return false;

    std::vector<int> view;
    view.reserve(std::size_t(v));
    for (int line = 0; line < h; ++line)
        view.push_back(line);
    for (const KeyedLine& keyed : keys)
        view.push_back(keyed.line);
    keys = {};

    if (read_only) {
        indexes = std::move(view);
        return false;
    }
    indexes = inverseOrder(view);
    return true;
}

std::vector<int> TableDataWorker::inverseOrder(const std::vector<int>& order)
{
    if (!isPermutation(order))
        return {};
    std::vector<int> inverse(order.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        inverse[std::size_t(order[i])] = int(i);
    return inverse;
}

bool TableDataWorker::permuteRows(EditableDataContainer& container, const std::vector<int>& destination)
{
    const int n = int(destination.size());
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

bool TableDataWorker::permuteCols(EditableDataContainer& container, const std::vector<int>& destination)
{
    const int n = int(destination.size());
    if (n > container.numCols() || !isPermutation(destination))
        return false;
    std::vector<std::string_view> cells;
    for (CellRow& row : container.storedRows()) {
        const int size = row.size();
        if (size == 0)
            continue;
        // The row keeps its stored length unless a filled cell moves past it.
        int newSize = size;
        for (int c = 0; c < std::min(size, n); ++c) {
            if (!row.cell(c).empty())
                newSize = std::max(newSize, destination[std::size_t(c)] + 1);
        }
        cells.assign(std::size_t(newSize), std::string_view());
        for (int c = 0; c < size; ++c) {
            const int to = c < n ? destination[std::size_t(c)] : c;
            if (to < newSize)
                cells[std::size_t(to)] = row.cell(c);
        }
        row = CellRow::fromCells(cells);
    }
    return true;
}

void TableDataWorker::getSortIndexes(std::vector<int>* indexes, int index, Axis sort_axis, SortType sort_type,
                                     int num_header_rows_or_cols, const TableData* data)
{
    initiateProgressUpdate();
    if (!indexes) {
        emit getSortIndexesFinishedSignal(false);
        return;
    }
    indexes->clear();
    std::vector<KeyedLine> keys;
    int v = 0;
    bool read_only = false;
    if (data) {
        // The keys are private copies: the table is locked only while they
        // are read, not while they are sorted.
        QReadLocker lock(&data->m_tableLock);
        if (data->m_dataContainer && !data->m_loading) {
            Source source;
            source.container = data->m_dataContainer;
            source.read_only = data->m_dataContainerType == TableData::DataContainerType::READ_ONLY;
            source.transposed = data->m_transposed;
            source.case_sensitive = data->m_caseSensitiveSorting;
            source.encoding = data->m_encoding;
            source.codec = data->m_codec;
            read_only = source.read_only;
            v = readKeys(keys, index, sort_axis, num_header_rows_or_cols, source);
        }
    }
    emit getSortIndexesFinishedSignal(orderKeys(*indexes, keys, v, sort_type, read_only));
}

void TableDataWorker::sortRowsEditable(std::vector<int>* indexes, EditableDataContainer* data_container)
{
    if (!indexes || !data_container) {
        emit finishedSignal(false);
        return;
    }
    bool done = false;
    if (m_tableLock) {
        QWriteLocker lock(m_tableLock);
        done = permuteRows(*data_container, *indexes);
    } else {
        done = permuteRows(*data_container, *indexes);
    }
    emit finishedSignal(done);
}
