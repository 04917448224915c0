#include "pivottablewidgetworker.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

#include <QtCore/QCoreApplication>
#include <QtCore/QReadLocker>
#include <QtCore/QThread>

#include "cellrow.h"
#include "columntexts.h"
#include "memoryguard.h"
#include "numbertext.h"
#include "statistics.h"
#include "tabledata.h"
#include "tablelock.h"
#include "tablemodel.h"
#include "tablemodelworker.h"
#include "threadhandoff.h"

namespace {

// The distinct header combinations the scan meets, each kept once as bytes:
// every cell as its length (four bytes) followed by its UTF-8 bytes, so that
// "ab","c" and "a","bc" differ. An open-addressing table over them finds a
// row's combination from a key built in a reused buffer, without allocating;
// only a new combination is copied.
class PivotKeyTable {
public:
    PivotKeyTable() { buckets.assign(64, -1); }

    // The combination's index; added with the next index when it is new.
    int findOrAdd(std::string_view key, bool& added)
    {
        std::size_t const hash = std::hash<std::string_view>()(key);
        std::size_t slot = hash & (buckets.size() - 1);
        for (; buckets[slot] >= 0; slot = (slot + 1) & (buckets.size() - 1)) {
            int const index = buckets[slot];
            if (hashes[std::size_t(index)] == hash && this->key(index) == key) {
                added = false;
                return index;
            }
        }
        added = true;
        int const index = size();
        bytes.append(key);
        ends.push_back(bytes.size());
        hashes.push_back(hash);
        buckets[slot] = index;
        // At most half full, so that probes stay short.
        if (ends.size() * 2 > buckets.size())
            grow();
        return index;
    }

    // The index of a combination, -1 when it has not been met.
    int find(std::string_view key) const
    {
        std::size_t const hash = std::hash<std::string_view>()(key);
        for (std::size_t slot = hash & (buckets.size() - 1); buckets[slot] >= 0;
             slot = (slot + 1) & (buckets.size() - 1)) {
            int const index = buckets[slot];
            if (hashes[std::size_t(index)] == hash && this->key(index) == key)
                return index;
        }
        return -1;
    }

    int size() const { return int(ends.size()); }
    // The bytes of every combination together.
    std::int64_t byteSize() const { return std::int64_t(bytes.size()); }

    std::string_view key(int index) const
    {
        std::size_t const begin = index == 0 ? 0 : ends[std::size_t(index) - 1];
        return std::string_view(bytes).substr(begin, ends[std::size_t(index)] - begin);
    }

private:
    void grow()
    {
        buckets.assign(buckets.size() * 2, -1);
        for (std::size_t index = 0; index < hashes.size(); ++index) {
            std::size_t slot = hashes[index] & (buckets.size() - 1);
            while (buckets[slot] >= 0)
                slot = (slot + 1) & (buckets.size() - 1);
            buckets[slot] = int(index);
        }
    }

    std::string bytes;
    std::vector<std::size_t> ends;
    std::vector<std::size_t> hashes;
    std::vector<int> buckets;
};

// About what a table's copy of a row of `width` cells of `bytes` bytes in
// all holds: the row's block and its entry in the list of stored rows.
std::int64_t pivotCopiedRowBytes(int width, std::int64_t bytes)
{
    return std::int64_t(sizeof(CellRow))
        + AnalysisColumns::heapBlockBytes(std::int64_t(CellRow::packedBlockSize(width, std::size_t(bytes))));
}

// About what the computation holds for each of `rows` rows of the table
// before it knows the groups: the copy of the columns it reads (`width`
// cells a row, of `bytes` bytes in all), and from the scan each row's group,
// its `numData` numbers and its place in its group's list.
std::int64_t pivotRowsBytes(std::int64_t rows, int width, std::int64_t bytes, std::size_t numData)
{
    if (rows <= 0)
        return 0;
    std::int64_t const scan = 2 * std::int64_t(sizeof(int)) + std::int64_t(numData * sizeof(double));
    return rows * (pivotCopiedRowBytes(width, bytes / rows) + scan);
}

// About what the computation holds for `groups` distinct combinations of
// `headerCells` header cells whose keys take keyBytes (each cell as four
// bytes of length and its bytes): the keys with their ends, hashes and
// slots, in lists that double as they grow; the lists that order the groups
// and their rows; each group's entry in the result, with its texts (a
// UTF-16 unit for each byte) and its measures of `numData` data columns;
// and the table of the distinct combinations, a row for each. (The sorts
// that then remove its repeated rows weigh themselves.)
std::int64_t pivotGroupsBytes(std::int64_t groups, std::int64_t keyBytes, int headerCells, std::size_t numData)
{
    if (groups <= 0)
        return 0;
    std::int64_t const cells = std::max(headerCells, 1);
    std::int64_t const cell_bytes = std::max<std::int64_t>(keyBytes / groups - 4 * cells, 0);
    std::int64_t const keys =
        2 * keyBytes / groups + 3 * std::int64_t(sizeof(std::size_t)) + 4 * std::int64_t(sizeof(int));
    constexpr std::int64_t ordering = 2 * sizeof(std::size_t) + sizeof(std::pair<std::string_view, int>);
    using Entry = PivotResultMap::value_type;
    // A node of the map: its links and colour (32 bytes) and the entry.
    std::int64_t const entry = AnalysisColumns::heapBlockBytes(32 + std::int64_t(sizeof(Entry)))
        + AnalysisColumns::heapBlockBytes(cells * std::int64_t(sizeof(QString)))
        + cells * AnalysisColumns::textBytes(cell_bytes / cells)
        + AnalysisColumns::heapBlockBytes(std::int64_t(numData * sizeof(StatParams)));
    return groups * (keys + ordering + entry + pivotCopiedRowBytes(headerCells, cell_bytes));
}

void pivotAppendCell(std::string& key, std::string_view cell)
{
    auto const length = std::uint32_t(cell.size());
    key.append(reinterpret_cast<char const*>(&length), sizeof(length));
    key.append(cell);
}

// The cells of a combination's bytes, in column order.
void pivotSplitKey(std::string_view key, std::vector<std::string_view>& cells)
{
    cells.clear();
    while (key.size() >= sizeof(std::uint32_t)) {
        std::uint32_t length = 0;
        std::memcpy(&length, key.data(), sizeof(length));
        key.remove_prefix(sizeof(length));
        cells.push_back(key.substr(0, length));
        key.remove_prefix(length);
    }
}

// The stored text of a cell, as the table reads its UTF-8 bytes.
QString pivotCellText(std::string_view cell)
{
    return cell.empty() ? QString() : QString::fromUtf8(cell.data(), qsizetype(cell.size()));
}

bool pivotIsAscii(std::string_view bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Whether the bytes come back unchanged from text: the text a key's bytes
// read as is then that key's alone. Bytes that are no valid UTF-8 read with
// replacement characters, which other bytes can share. Otherwise canonical
// receives the key those texts are written as; cells is scratch space.
bool pivotIsCanonical(std::string_view key, std::string& canonical, std::vector<std::string_view>& cells)
{
    pivotSplitKey(key, cells);
    if (std::all_of(cells.begin(), cells.end(), pivotIsAscii))
        return true;
    canonical.clear();
    for (std::string_view const cell : cells) {
        QByteArray const bytes = pivotCellText(cell).toUtf8();
        pivotAppendCell(canonical, std::string_view(bytes.constData(), std::size_t(bytes.size())));
    }
    return canonical == key;
}

// Two keys of one width in the order of their cells' bytes, cell by cell.
bool pivotKeyBytesLess(std::string_view a, std::string_view b)
{
    while (a.size() >= sizeof(std::uint32_t) && b.size() >= sizeof(std::uint32_t)) {
        std::uint32_t length_a = 0;
        std::uint32_t length_b = 0;
        std::memcpy(&length_a, a.data(), sizeof(length_a));
        std::memcpy(&length_b, b.data(), sizeof(length_b));
        a.remove_prefix(sizeof(length_a));
        b.remove_prefix(sizeof(length_b));
        int const order = a.substr(0, length_a).compare(b.substr(0, length_b));
        if (order != 0)
            return order < 0;
        a.remove_prefix(length_a);
        b.remove_prefix(length_b);
    }
    return false;
}

bool pivotIsAsciiSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Longer texts are shown cut short, with "..." in place of their end.
constexpr qsizetype pivot_max_display_length = 4096;
constexpr qsizetype pivot_cut_display_length = 4093;

// The number a data cell shows, NaN when it shows none: the flexible reader
// on the trimmed text the table displays for the cell. Plain ASCII cells
// (nearly every number) are read from their bytes; any other text goes
// through the displayed QString, so that both read alike.
double pivotCellNumber(std::string_view cell)
{
    if (cell.empty())
        return std::nan("");
    if (cell.size() <= std::size_t(pivot_max_display_length) && pivotIsAscii(cell)) {
        while (!cell.empty() && pivotIsAsciiSpace(cell.front()))
            cell.remove_prefix(1);
        while (!cell.empty() && pivotIsAsciiSpace(cell.back()))
            cell.remove_suffix(1);
        return Utilities::convertUtf8ToDoubleFlexible(cell, true);
    }
    QString text = pivotCellText(cell);
    if (text.size() > pivot_max_display_length) {
        text.truncate(pivot_cut_display_length);
        text += QStringLiteral("...");
    }
    return Utilities::convertStringToDoubleFlexible(text, true);
}

// A new table of the header rows of the relevant table's first columns
// followed by one row for each key, in the order the scan met them: what a
// copy of those columns holds once its repeated rows are gone, before it is
// sorted. Made like the column copies of the model, with the given cancel
// pair. Stops early, the table cut short, when report answers false.
TableModel* pivotHeaderSetModel(TableModel& relevant, PivotKeyTable const& keys, int columns,
                                std::shared_ptr<bool> cancel_flag, std::shared_ptr<QMutex> cancel_mutex,
                                std::function<bool(float)> const& report)
{
    // Freed if the system refuses memory on the way.
    auto header_set = std::make_unique<TableModel>(false);
    int const header_rows = std::min(std::max(relevant.numVisibleHeaderRows, 0), relevant.rowCountModel());
    int const rows = header_rows + keys.size();
    header_set->insertRows(0, rows);
    header_set->insertColumns(0, columns);
    header_set->setNumberOfHeaderRows(relevant.numVisibleHeaderRows);
    header_set->setCancelPointers(std::move(cancel_flag), std::move(cancel_mutex));

    TableData& target = header_set->tableData;
    std::vector<std::string_view> cells(static_cast<std::size_t>(columns));
    // Any other kind of table than a new plain one takes the texts one by one.
    auto const write = [&](int row) {
        if (target.setRowUtf8(row, cells))
            return;
        for (int c = 0; c < columns; ++c) {
            if (!cells[std::size_t(c)].empty())
                target.setValueModel(row, c, pivotCellText(cells[std::size_t(c)]));
        }
    };
    {
        TableData const& source = relevant.tableData;
        QReadLocker lock(&source.tableLock());
        std::vector<std::string> scratch(static_cast<std::size_t>(columns));
        for (int row = 0; row < header_rows; ++row) {
            for (int c = 0; c < columns; ++c)
                cells[std::size_t(c)] = source.getValueModelUtf8Locked(row, c, scratch[std::size_t(c)]);
            write(row);
        }
    }
    float const num_keys = float(std::max(keys.size(), 1));
    for (int index = 0; index < keys.size(); ++index) {
        if (index % 256 == 0 && !report(float(index) / num_keys))
            break;
        pivotSplitKey(keys.key(index), cells);
        write(header_rows + index);
    }
    return header_set.release();
}

// A new table holding every model row of the source and its listed model
// columns, in list order, with the given header rows: what the model's own
// column copy makes, read here under the source's lock instead of through its
// model. The source's row count is read under that lock too. Made on this
// thread with the given cancel pair; stops early, completed false and the
// table cut short, when report answers false.
TableModel* pivotCopyColumns(TableData const& source, int header_rows, std::vector<int> const& cols,
                             std::shared_ptr<bool> const& cancel_flag, std::shared_ptr<QMutex> const& cancel_mutex,
                             std::function<bool(float)> const& report, bool& completed)
{
    completed = true;
    // The user may edit the source meanwhile: a write goes first whenever it
    // asks, and the copy then starts over from the source the write left.
    TableLock::YieldingReader lock(source.tableLock());
    for (;;) {
        int const rows = source.numModelRowsLocked();
        int const width = int(cols.size());
        // Freed if the system refuses memory on the way.
        auto copy = std::make_unique<TableModel>(false);
        copy->insertRows(0, rows);
        copy->insertColumns(0, width);
        copy->setNumberOfHeaderRows(header_rows);
        copy->setCancelPointers(cancel_flag, cancel_mutex);

        TableData& target = copy->tableData;
        std::vector<std::string> scratch(static_cast<std::size_t>(width));
        std::vector<std::string_view> cells(static_cast<std::size_t>(width));
        float const num_rows = float(std::max(rows, 1));
        bool changed = false;
        for (int row = 0; row < rows; ++row) {
            if (row % 256 == 0) {
                if (!lock.letWritesPass()) {
                    changed = true;
                    break;
                }
                if (!report(float(row) / num_rows)) {
                    completed = false;
                    break;
                }
            }
            for (int c = 0; c < width; ++c) {
                cells[std::size_t(c)] =
                    source.getValueModelUtf8Locked(row, cols[std::size_t(c)], scratch[std::size_t(c)]);
            }
            if (target.setRowUtf8(row, cells))
                continue;
            // Any other kind of table takes the texts one by one.
            for (int c = 0; c < width; ++c) {
                if (!cells[std::size_t(c)].empty())
                    target.setValueModel(row, c, pivotCellText(cells[std::size_t(c)]));
            }
        }
        if (!changed)
            return copy.release();
        copy.reset();
        lock.startOver();
    }
}

// Whether every non-empty cell of the model column from first_row down reads
// as a number (the displayed text, trimmed, through the flexible reader), with
// one at least. The caller holds the table's lock. Stops, completed false,
// when report answers false.
bool pivotColumnAllNumbersLocked(TableData const& table, int col, int first_row,
                                 std::function<bool(float)> const& report, bool& completed)
{
    completed = true;
    int const rows = table.numModelRowsLocked();
    bool seen_number = false;
    for (int row = std::max(first_row, 0); row < rows; ++row) {
        if (!report(float(row) / float(rows))) {
            completed = false;
            return false;
        }
        QString const text = table.getValueModelLocked(row, col).toString().trimmed();
        if (text.isEmpty())
            continue;
        if (std::isnan(Utilities::convertStringToDoubleFlexible(text, true)))
            return false;
        seen_number = true;
    }
    return seen_number;
}

std::vector<int> pivotCountFrom(int start, std::size_t n)
{
    std::vector<int> positions(n);
    for (std::size_t i = 0; i < n; ++i)
        positions[i] = start + int(i);
    return positions;
}

// The measures of one group's numbers in one data column, given in row
// order. The mean and the variance both divide by the numbers found, so that
// they describe the same data set; the group's rows, blanks and texts
// included, are only its count.
StatParams pivotMeasures(std::vector<double>& numbers, int rows)
{
    StatParams params;
    params.count = rows;
    if (numbers.empty())
        return params;
    params.sum = Utilities::computeSum(numbers);
    params.mean = params.sum / double(numbers.size());
    params.variance = Utilities::computeVariance(numbers, params.mean);
    params.stdDev = std::sqrt(params.variance);
    std::sort(numbers.begin(), numbers.end());
    params.median = Utilities::computePercentile(numbers, 50);
    return params;
}

} // namespace

PivotTableWidgetWorker::PivotTableWidgetWorker(std::shared_ptr<bool> cancel_flag, std::shared_ptr<QMutex> cancel_mutex,
                                               QObject* parent)
    : Worker(std::move(cancel_flag), std::move(cancel_mutex), parent)
{
    qRegisterMetaType<Configuration>("Configuration");
    qRegisterMetaType<PivotResultMap>("PivotResultMap");
    qRegisterMetaType<TableModel*>("TableModel*");
    qRegisterMetaType<PivotSource>("PivotSource");
}

PivotTableWidgetWorker::~PivotTableWidgetWorker() = default;

PivotSource PivotTableWidgetWorker::sourceOf(TableModel const* model)
{
    PivotSource source;
    if (model) {
        source.table = &model->tableData;
        source.header_rows = model->numVisibleHeaderRows;
    }
    return source;
}

void PivotTableWidgetWorker::scanColumns(PivotSource source, std::vector<int> columns, quint64 generation)
{
    ThreadHandoff::acquire(this);
    last_reported = 0.0f;
    progress_boundaries = ProgressBoundaries();
    progress_boundaries.incrementIndex();
    initiateProgressUpdate();
    std::vector<int> numbers;
    std::vector<int> others;
    bool completed = !isCanceled();
    m_outOfMemory = false;
    try {
        sortColumnsByKind(source, columns, numbers, others, completed);
    } catch (std::bad_alloc const&) {
        m_outOfMemory = true;
    } catch (std::length_error const&) {
        m_outOfMemory = true;
    }
    if (m_outOfMemory) {
        completed = false;
        numbers = {};
        others = {};
    }
    ThreadHandoff::release(this);
    emit columnsScannedSignal(completed, std::move(numbers), std::move(others), generation);
}

void PivotTableWidgetWorker::sortColumnsByKind(PivotSource const& source, std::vector<int> const& columns,
                                               std::vector<int>& numbers, std::vector<int>& others, bool& completed)
{
    if (source.table && completed) {
        // A write to the source goes first whenever it asks; the scan then
        // starts over on the table the write left.
        TableLock::YieldingReader lock(source.table->tableLock());
        int const n = int(columns.size());
        bool changed = true;
        while (changed && completed) {
            changed = false;
            numbers.clear();
            others.clear();
            auto const report = [this, &lock, &changed](float fraction) {
                if (!lock.letWritesPass()) {
                    changed = true;
                    return false;
                }
                return !readyForUpdate() || updateProgress(fraction);
            };
            for (int i = 0; i < n && completed && !changed; ++i) {
                progress_boundaries.setCurrentMinMax(i, n);
                bool const all_numbers = pivotColumnAllNumbersLocked(*source.table, columns[std::size_t(i)],
                                                                     source.header_rows, report, completed);
                if (changed)
                    completed = true;
                else if (completed && isCanceled())
                    completed = false;
                else if (completed)
                    (all_numbers ? numbers : others).push_back(columns[std::size_t(i)]);
            }
            if (changed)
                lock.startOver();
        }
    }
}

bool PivotTableWidgetWorker::updateProgress(float fraction)
{
    ProgressBoundaries const& p = progress_boundaries;
    float const proportion = (float(p.current_min) + float(p.current_max - p.current_min) * fraction) / 100.0f;
    if (proportion < last_reported)
        return !isCanceled();
    if (!Worker::updateProgress(fraction))
        return false;
    last_reported = proportion;
    return true;
}

void PivotHandedTables::add(TableModel* table)
{
    if (!table)
        return;
    QMutexLocker lock(&mutex);
    tables.push_back(table);
}

void PivotHandedTables::take(TableModel* table)
{
    QMutexLocker lock(&mutex);
    std::erase(tables, table);
}

void PivotHandedTables::deleteAll()
{
    std::vector<TableModel*> left;
    {
        QMutexLocker lock(&mutex);
        left.swap(tables);
    }
    for (TableModel* table : left)
        delete table;
}

void PivotTableWidgetWorker::finish(bool completed, TableModel* relevant_model, TableModel* header_set_model,
                                    PivotResultMap map, Configuration const& config)
{
    stopListeningToAll();
    // The models were made on this thread, and each runs its jobs through
    // queued calls to its own buckets: they must live on the thread that will
    // use them, the GUI thread, before they change hands.
    QThread* gui = QCoreApplication::instance() ? QCoreApplication::instance()->thread() : nullptr;
    if (gui) {
        for (TableModel* handed : {relevant_model, header_set_model}) {
            if (!handed || handed->thread() != QThread::currentThread())
                continue;
            handed->moveToThread(gui);
            // The storage is a member, not a child, so it does not move with
            // the model; its sorts wait for answers queued to its thread.
            handed->tableData.moveToThread(gui);
        }
    }
    handed->add(relevant_model);
    handed->add(header_set_model);
    // Everything the models hold was written here; the page reads it there.
    ThreadHandoff::release(this);
    emit finishedSignal(completed, relevant_model, header_set_model, std::move(map), config);
}

void PivotTableWidgetWorker::computePivotTableData(PivotSource source, Configuration config)
{
    // What the request carries was written on the page's thread.
    ThreadHandoff::acquire(this);
    last_reported = 0.0f;
    progress_boundaries = ProgressBoundaries();
    progress_boundaries.boundaries = {5, 30, 70, 90, 95};
    progress_boundaries.index = -1;

    // Step 2 first: the lists are filled even when there is nothing to read.
    const std::size_t num_left = config.left_cols.size();
    const std::size_t num_top = config.top_cols.size();
    const std::size_t num_data = config.data_cols.size();
    if (config.left_relevant_cols.empty()) {
        config.left_relevant_cols = pivotCountFrom(0, num_left);
        config.top_relevant_cols = pivotCountFrom(int(num_left), num_top);
        config.data_relevant_cols = pivotCountFrom(int(num_left + num_top), num_data);
    }
    PivotResultMap result;
    m_outOfMemory = false;
    if (!source.table) {
        finish(false, nullptr, nullptr, std::move(result), config);
        return;
    }
    // The tables made are freed here when the computation stops for want of
    // memory; otherwise they go to the page, complete or not.
    std::unique_ptr<TableModel> relevant_model;
    std::unique_ptr<TableModel> header_set_model;
    bool completed = false;
    try {
        completed = computeInto(source, config, relevant_model, header_set_model, result);
    } catch (std::bad_alloc const&) {
        m_outOfMemory = true;
    } catch (std::length_error const&) {
        m_outOfMemory = true;
    }
    if (m_outOfMemory) {
        stopListeningToAll();
        header_set_model.reset();
        relevant_model.reset();
        result = PivotResultMap();
        finish(false, nullptr, nullptr, std::move(result), config);
        return;
    }
    finish(completed, relevant_model.release(), header_set_model.release(), std::move(result), config);
}

bool PivotTableWidgetWorker::computeInto(PivotSource const& source, Configuration const& config,
                                         std::unique_ptr<TableModel>& relevant_model,
                                         std::unique_ptr<TableModel>& header_set_model, PivotResultMap& result)
{
    const std::size_t num_left = config.left_cols.size();
    const std::size_t num_top = config.top_cols.size();
    const std::size_t num_data = config.data_cols.size();
    progress_boundaries.incrementIndex();
    initiateProgressUpdate();

    std::vector<int> subset_cols;
    subset_cols.reserve(num_left + num_top + num_data);
    subset_cols.insert(subset_cols.end(), config.left_cols.begin(), config.left_cols.end());
    subset_cols.insert(subset_cols.end(), config.top_cols.begin(), config.top_cols.end());
    subset_cols.insert(subset_cols.end(), config.data_cols.begin(), config.data_cols.end());
    int const num_header_cols = int(num_left + num_top);

    auto const report = [this](float fraction) { return !readyForUpdate() || updateProgress(fraction); };

    // What the computation holds is weighed before the columns are copied,
    // for the rows, and as the scan finds the groups, every so many of them
    // and once more at its end, against the memory there was at the start,
    // less what other running steps take meanwhile (its claim tells them
    // what it expects): a computation that would not fit ends as one that
    // the system refused memory. The copied cells' bytes are sampled, in
    // evenly spaced rows: a count of every cell would read the columns once
    // more before the copy reads them.
    MemoryGuard::Claim claim;
    claim.availableBytes();
    std::int64_t rows_bytes = 0;
    {
        TableData const& table = *source.table;
        QReadLocker lock(&table.tableLock());
        constexpr std::int64_t sampled_cells = std::int64_t(1) << 16;
        std::int64_t const bytes = AnalysisColumns::cellBytesLocked(table, subset_cols, 0, sampled_cells);
        rows_bytes = pivotRowsBytes(table.numModelRowsLocked(), int(subset_cols.size()), bytes, num_data);
    }
    auto const weigh = [&](std::int64_t groups, std::int64_t key_bytes) {
        if (!claim.fits(rows_bytes + pivotGroupsBytes(groups, key_bytes, num_header_cols, num_data)))
            throw std::bad_alloc();
    };
    weigh(0, 0);

    bool copied = false;
    relevant_model.reset(pivotCopyColumns(*source.table, source.header_rows, subset_cols, getCancelFlag(),
                                          getCancelMutex(), report, copied));
    if (!copied || isCanceled())
        return false;

    // The empty stage between the copy and the scan.
    progress_boundaries.incrementIndex();
    progress_boundaries.incrementIndex();

    // One pass over the rows. Each row's header cells are joined into a key
    // in a reused buffer and looked up before anything is copied; per row
    // only its group's index and the numbers of its data cells are kept.
    // The copy was made for this computation: it conceals and transposes
    // nothing, so its model and raw positions are the same.
    int const first_row = std::max(relevant_model->numVisibleHeaderRows, 0);
    int const rows = relevant_model->rowCountModel();
    std::size_t const data_rows = std::size_t(std::max(rows - first_row, 0));
    TableData const& table = relevant_model->tableData;
    PivotKeyTable keys;
    // Per key, its group: keys whose bytes read as the same texts share one.
    std::vector<int> key_group;
    // Per group, one of its keys, to read its texts from.
    std::vector<int> group_key;
    // Groups by the UTF-8 of their texts, for keys that are not written so.
    std::unordered_map<std::string, int> canonical_groups;
    std::vector<int> row_group;
    row_group.reserve(data_rows);
    std::vector<std::vector<double>> numbers(num_data);
    for (std::vector<double>& column : numbers)
        column.reserve(data_rows);
    constexpr int weighing_step = 1 << 16;
    int next_weighing = weighing_step;
    {
        QReadLocker lock(&table.tableLock());
        std::string key;
        std::string canonical;
        std::vector<std::string_view> key_cells;
        std::vector<std::string> scratch(std::size_t(num_header_cols) + num_data);
        float const scanned_rows = float(std::max<std::size_t>(data_rows, 1));
        for (int row = first_row; row < rows; ++row) {
            bool const forced = rowScannedHook && rowScannedHook(row - first_row);
            if (forced || ((row - first_row) % 256 == 0 && readyForUpdate())) {
                if (!updateProgress(float(row - first_row) / scanned_rows))
                    return false;
            }
            key.clear();
            for (int col = 0; col < num_header_cols; ++col)
                pivotAppendCell(key, table.getValueModelUtf8Locked(row, col, scratch[std::size_t(col)]));
            bool added = false;
            int const index = keys.findOrAdd(key, added);
            if (added) {
                int group = -1;
                bool const is_canonical = pivotIsCanonical(key, canonical, key_cells);
                if (is_canonical) {
                    if (!canonical_groups.empty()) {
                        auto const found = canonical_groups.find(key);
                        if (found != canonical_groups.end())
                            group = found->second;
                    }
                } else {
                    int const same = keys.find(canonical);
                    if (same >= 0) {
                        group = key_group[std::size_t(same)];
                    } else {
                        auto const found = canonical_groups.find(canonical);
                        if (found != canonical_groups.end())
                            group = found->second;
                    }
                }
                if (group < 0) {
                    group = int(group_key.size());
                    group_key.push_back(index);
                    if (!is_canonical)
                        canonical_groups.emplace(canonical, group);
                }
                key_group.push_back(group);
                if (keys.size() >= next_weighing) {
                    weigh(keys.size(), keys.byteSize());
                    next_weighing += weighing_step;
                }
            }
            row_group.push_back(key_group[std::size_t(index)]);
            for (std::size_t k = 0; k < num_data; ++k) {
                std::string_view const cell = table.getValueModelUtf8Locked(row, num_header_cols + int(k),
                                                                            scratch[std::size_t(num_header_cols) + k]);
                numbers[k].push_back(pivotCellNumber(cell));
            }
        }
    }
    if (rowScannedHook)
        rowScannedHook(rows - first_row);
    if (isCanceled())
        return false;
    weigh(keys.size(), keys.byteSize());

    progress_boundaries.incrementIndex();
    std::size_t const num_groups = group_key.size();
    // The rows of each group, in row order: a counting sort of the rows by
    // group.
    std::vector<std::size_t> group_begin(num_groups + 1, 0);
    for (int const group : row_group)
        ++group_begin[std::size_t(group) + 1];
    for (std::size_t g = 1; g <= num_groups; ++g)
        group_begin[g] += group_begin[g - 1];
    std::vector<int> group_rows(row_group.size());
    {
        std::vector<std::size_t> next(group_begin.begin(), group_begin.end() - 1);
        for (std::size_t r = 0; r < row_group.size(); ++r)
            group_rows[next[std::size_t(row_group[r])]++] = int(r);
    }
    row_group = {};

    // The groups in the order of their keys' bytes. For valid UTF-8 without
    // characters from U+E000 on (nearly every table) that is the result map's
    // order of texts, so that each entry goes in at the map's end; any other
    // goes where the map puts it.
    std::vector<std::pair<std::string_view, int>> order(num_groups);
    for (std::size_t g = 0; g < num_groups; ++g)
        order[g] = {keys.key(group_key[g]), int(g)};
    std::sort(order.begin(), order.end(),
              [](auto const& a, auto const& b) { return pivotKeyBytesLess(a.first, b.first); });

    float const group_fraction = float(std::max<std::size_t>(num_groups, 1));
    std::vector<double> group_numbers;
    int done = 0;
    std::vector<std::string_view> cells;
    for (auto const& [key, g] : order) {
        bool const forced = groupDoneHook && groupDoneHook(done);
        if (forced || readyForUpdate()) {
            if (!updateProgress(float(done) / group_fraction))
                return false;
        }
        std::size_t const begin = group_begin[std::size_t(g)];
        std::size_t const end = group_begin[std::size_t(g) + 1];
        std::vector<StatParams> measures;
        measures.reserve(num_data);
        for (std::size_t k = 0; k < num_data; ++k) {
            group_numbers.clear();
            for (std::size_t i = begin; i < end; ++i) {
                double const number = numbers[k][std::size_t(group_rows[i])];
                if (!std::isnan(number))
                    group_numbers.push_back(number);
            }
            measures.push_back(pivotMeasures(group_numbers, int(end - begin)));
        }
        pivotSplitKey(key, cells);
        std::vector<QString> texts;
        texts.reserve(cells.size());
        for (std::string_view const cell : cells)
            texts.push_back(pivotCellText(cell));
        result.emplace_hint(result.end(), std::move(texts), std::move(measures));
        ++done;
    }
    if (isCanceled())
        return false;

    progress_boundaries.incrementIndex();
    if (num_header_cols > 0) {
        std::vector<int> header_cols = config.left_relevant_cols;
        header_cols.insert(header_cols.end(), config.top_relevant_cols.begin(), config.top_relevant_cols.end());
        // The model of the distinct combinations is written from the keys,
        // one row for each distinct run of bytes; positions given for other
        // columns are copied from the table instead.
        if (header_cols == pivotCountFrom(0, std::size_t(num_header_cols))) {
            header_set_model.reset(
                pivotHeaderSetModel(*relevant_model, keys, num_header_cols, getCancelFlag(), getCancelMutex(), report));
        } else {
            bool ignored = false;
            header_set_model.reset(pivotCopyColumns(relevant_model->tableData, relevant_model->numVisibleHeaderRows,
                                                    header_cols, getCancelFlag(), getCancelMutex(), report, ignored));
        }
        // The duplicate removal below sorts on the table's own worker.
        listenToProgressUpdates(true, header_set_model.get());
        if (isCanceled())
            return false;
        progress_boundaries.incrementIndex();
        header_set_model->removeDuplicateRows({});
        // Its sort ends as a stopped one when it runs out of memory, which
        // would leave repeated combinations: the computation ends as if the
        // memory had run out here.
        if (header_set_model->getWorker()->lastJobRanOutOfMemory())
            throw std::bad_alloc();
    }
    return true;
}
