#include "tablemodelworker.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include <QtCore/QReadLocker>

#include "cellbytes.h"
#include "numbertext.h"
#include "sortdata.h"
#include "tabledata.h"
#include "tabledataworker.h"
#include "tablelock.h"
#include "tablemodel.h"
#include "threadhandoff.h"

namespace {

// One range of a selection clipped to the stored lines, with its exclusions
// (sorted for lookup) where it has any.
struct Span {
    int row0 = 0;
    int row1 = -1;
    int col0 = 0;
    int col1 = -1;
    TableModelWorker::StatsSelection::Exclusions const* exclusions = nullptr;

    bool excludes(int row, int col) const
    {
        return exclusions
            && (std::binary_search(exclusions->rows.begin(), exclusions->rows.end(), row)
                || std::binary_search(exclusions->cols.begin(), exclusions->cols.end(), col)
                || std::binary_search(exclusions->cells.begin(), exclusions->cells.end(), std::make_pair(row, col)));
    }
};

void sortUnique(std::vector<int>& list)
{
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

std::vector<Span> clipToTable(TableModelWorker::StatsSelection const& selection, int rows, int cols)
{
    std::vector<Span> spans;
    spans.reserve(selection.rects.size());
    for (TableModelWorker::StatsSelection::Rect const& rect : selection.rects) {
        Span span;
        span.row0 = std::max(rect.row0, 0);
        span.col0 = std::max(rect.col0, 0);
        span.row1 = std::min(rect.row1, rows - 1);
        span.col1 = std::min(rect.col1, cols - 1);
        if (span.row0 > span.row1 || span.col0 > span.col1)
            continue;
        if (rect.exclusions >= 0)
            span.exclusions = &selection.exclusions[std::size_t(rect.exclusions)];
        spans.push_back(span);
    }
    return spans;
}

// Visits every cell the spans cover once, row by row and, within a row, by
// column: the order in which the sum is taken. visit returns false to stop.
// rowEnd(row) tells the column from which the row holds nothing: the cells
// from there on are not visited.
template <typename RowEnd, typename Visit> void forEachCellByRows(std::vector<Span>& spans, RowEnd rowEnd, Visit visit)
{
    std::sort(spans.begin(), spans.end(), [](Span const& a, Span const& b) { return a.row0 < b.row0; });
    std::vector<Span const*> active;
    std::vector<int> row_cols;
    std::size_t next = 0;
    long long row = spans.empty() ? 0 : spans.front().row0;
    while (next < spans.size() || !active.empty()) {
        if (active.empty())
            row = std::max<long long>(row, spans[next].row0);
        while (next < spans.size() && spans[next].row0 <= row)
            active.push_back(&spans[next++]);
        int const r = int(row);
        int const end = rowEnd(r);
        if (active.size() == 1) {
            // One range on this row: its columns already ascend, each once.
            Span const& span = *active.front();
            for (int c = span.col0, last = std::min(span.col1, end - 1); c <= last; ++c) {
                if (!span.excludes(r, c) && !visit(r, c))
                    return;
            }
        } else {
            row_cols.clear();
            for (Span const* span : active) {
                for (int c = span->col0, last = std::min(span->col1, end - 1); c <= last; ++c) {
                    if (!span->excludes(r, c))
                        row_cols.push_back(c);
                }
            }
            sortUnique(row_cols);
            for (int c : row_cols) {
                if (!visit(r, c))
                    return;
            }
        }
        ++row;
        active.erase(std::remove_if(active.begin(), active.end(), [row](Span const* s) { return s->row1 < row; }),
                     active.end());
    }
}

// Follows the rows through one more reordering: total[p] becomes where the
// step takes the row that total had taken p to.
void composeMoves(std::vector<int>& total, std::vector<int> const& step)
{
    if (step.empty())
        return;
    if (total.empty()) {
        total = step;
        return;
    }
    for (int& row : total) {
        if (row >= 0 && std::size_t(row) < step.size())
            row = step[std::size_t(row)];
    }
}

// The model column's cells below the header, compared as the texts they show.
void appendEdgesOfColumn(std::vector<int>& edges, TableData const& table, int col, int first, int rows)
{
    if (first >= rows)
        return;
    edges.push_back(first);
    QString previous = table.getValueModelLocked(first, col).toString();
    for (int row = first + 1; row < rows; ++row) {
        QString value = table.getValueModelLocked(row, col).toString();
        if (value != previous)
            edges.push_back(row);
        previous = std::move(value);
    }
}

} // namespace

TableModelWorker::TableModelWorker(QObject* parent)
    : Worker(nullptr, nullptr, parent)
    , m_sorter(new TableDataWorker(this))
{
    // The sorter reports on this thread, inside our own job: its whole 0..1
    // becomes the current slice of ours.
    connect(
        m_sorter, &Worker::updateProgressSignal, this, [this](float proportion) { updateProgress(proportion); },
        Qt::DirectConnection);
    // Its sorts serve the jobs that compare neighbouring keys exactly (the
    // edges of sorted columns, duplicate removal): equal texts must be
    // neighbours even where the cell ordering holds different texts equal.
    m_sorter->setExactTextTies(true);
}

void TableModelWorker::shareCancelPointers(std::shared_ptr<bool> cancel_flag, std::shared_ptr<QMutex> cancel_mutex)
{
    setCancelPointers(cancel_flag, cancel_mutex);
    m_sorter->setCancelPointers(std::move(cancel_flag), std::move(cancel_mutex));
}

void TableModelWorker::StatsSelection::add(Range const& range)
{
    Rect rect;
    Exclusions cut;
    switch (range.type) {
    case RangeType::CELL:
        rect = {range.row, range.row, range.col, range.col, -1};
        break;
    case RangeType::ROW:
        rect = {range.row, range.row, range.col, range.end_col, -1};
        cut.cols = range.excluded_cols;
        break;
    case RangeType::COLUMN:
        rect = {range.row, range.end_row, range.col, range.col, -1};
        cut.rows = range.excluded_rows;
        break;
    case RangeType::TABLE:
        rect = {range.row, range.end_row, range.col, range.end_col, -1};
        // The lists run in parallel: -1 on one side cuts out a whole line.
        for (std::size_t i = 0; i < range.excluded_rows.size() && i < range.excluded_cols.size(); ++i) {
            int const er = range.excluded_rows[i];
            int const ec = range.excluded_cols[i];
            if (er == -1)
                cut.cols.push_back(ec);
            else if (ec == -1)
                cut.rows.push_back(er);
            else
                cut.cells.emplace_back(er, ec);
        }
        break;
    case RangeType::INVALID:
        return;
    }
    if (!cut.rows.empty() || !cut.cols.empty() || !cut.cells.empty()) {
        sortUnique(cut.rows);
        sortUnique(cut.cols);
        std::sort(cut.cells.begin(), cut.cells.end());
        rect.exclusions = int(exclusions.size());
        exclusions.push_back(std::move(cut));
    }
    rects.push_back(rect);
}

TableModelWorker::StatsSelection TableModelWorker::statsSelectionOf(RangeVector const& selection)
{
    StatsSelection out;
    out.rects.reserve(selection.size());
    for (Range const& range : selection)
        out.add(range);
    return out;
}

std::int64_t TableModelWorker::statsExclusionBytes(Range const& range)
{
    if (range.excluded_rows.empty() && range.excluded_cols.empty())
        return 0;
    return std::int64_t(sizeof(StatsSelection::Exclusions))
        + std::int64_t(range.excluded_rows.size() + range.excluded_cols.size()) * std::int64_t(sizeof(int) * 2);
}

std::int64_t TableModelWorker::statsRangesBytes(std::int64_t ranges)
{
    // The list the request keeps, and the clipped copy that each pass of the
    // sum walks, with the pointers of the spans it holds open at a time.
    return std::max<std::int64_t>(ranges, 0) * std::int64_t(sizeof(StatsSelection::Rect) + 2 * sizeof(Span));
}

std::int64_t TableModelWorker::statsSelectionBytes(RangeVector const& selection)
{
    std::int64_t bytes = 0;
    for (Range const& range : selection)
        bytes += statsExclusionBytes(range);
    return bytes + statsRangesBytes(std::int64_t(selection.size()));
}

QString TableModelWorker::selectionSumMeanText(TableData const& table, RangeVector const& selection,
                                               std::function<bool()> const& superseded)
{
    return selectionSumMeanText(table, statsSelectionOf(selection), superseded);
}

QString TableModelWorker::selectionSumMeanText(TableData const& table, StatsSelection const& selection,
                                               std::function<bool()> const& superseded)
{
    double sum = 0.0;
    long long count = 0;
    bool gave_up = false;
    {
        // A large selection takes seconds: a write on the GUI thread goes
        // first whenever it asks, and the sum then starts over on the table
        // the write left, the selection clipped to it anew.
        TableLock::YieldingReader lock(table.tableLock());
        bool changed = true;
        unsigned visited = 0;
        std::string scratch;
        std::string text;
        while (changed && !gave_up) {
            changed = false;
            sum = 0.0;
            count = 0;
            std::vector<Span> spans = clipToTable(selection, table.numModelRowsLocked(), table.numModelColsLocked());
            // Only the cells the table stores are read: a selection that
            // reaches far past them (the empty lines of a table made wide
            // and long, all selected) costs what they hold.
            std::vector<int> reach;
            auto const rowEnd = [&table, &reach](int row) { return table.storedColumnsEndLocked(row, reach); };
            forEachCellByRows(spans, rowEnd, [&](int row, int col) {
                if ((++visited & 0xFFu) == 0) {
                    if (!lock.letWritesPass()) {
                        changed = true;
                        return false;
                    }
                    if (superseded && (visited & 0xFFFFu) == 0 && superseded()) {
                        gave_up = true;
                        return false;
                    }
                }
                const std::string_view bytes = table.getValueModelUtf8Locked(row, col, scratch);
                // The parser reads up to a terminating zero: a cell holding one
                // would be read short.
                if (bytes.empty() || std::memchr(bytes.data(), '\0', bytes.size()) != nullptr)
                    return true;
                text.assign(bytes.data(), bytes.size());
                const double value = Utilities::convertStringToDouble(text.c_str(), true);
                if (!std::isnan(value)) {
                    sum += value;
                    ++count;
                }
                return true;
            });
            if (changed)
                lock.startOver();
        }
    }
    if (gave_up)
        return QString();
    if (count == 0)
        return QStringLiteral("Sum: -      Mean: -");
    double const mean = sum / double(count);
    return QStringLiteral("Sum: %1      Mean: %2")
        .arg(Utilities::convertNumberToString(sum, true), Utilities::convertNumberToString(mean, true));
}

void TableModelWorker::isColumnAllNumbers(int col_model, int first_row, TableData* table, quint64 generation)
{
    ThreadHandoff::acquire(this);
    initiateProgressUpdate();
    m_outOfMemory = false;
    int const first = std::max(first_row, 0);
    bool seen_number = false;
    bool all_numbers = true;
    bool completed = true;
    try {
        QReadLocker lock(&table->tableLock());
        if (onTableLocked)
            onTableLocked();
        int const rows = table->numModelRowsLocked();
        for (int row = first; row < rows; ++row) {
            if (readyForUpdate() && !updateProgress(float(row) / float(rows))) {
                completed = false;
                break;
            }
            const QString text = table->getValueModelLocked(row, col_model).toString().trimmed();
            if (text.isEmpty())
                continue;
            if (std::isnan(Utilities::convertStringToDoubleFlexible(text, true))) {
                all_numbers = false;
                break;
            }
            seen_number = true;
        }
    } catch (std::bad_alloc const&) {
        m_outOfMemory = true;
        completed = false;
    }
    ThreadHandoff::release(this);
    emit isColumnAllNumbersFinishedSignal(completed, completed && all_numbers && seen_number, generation);
}

void TableModelWorker::getModelWithColModelSubset(TableData* new_table, TableData* table_data,
                                                  std::vector<int> col_model_list, int num_rows, int num_cols,
                                                  quint64 generation)
{
    ThreadHandoff::acquire(this);
    initiateProgressUpdate();
    m_outOfMemory = false;
    int const width = std::min(num_cols, int(col_model_list.size()));
    bool completed = true;
    // The new table keeps what was copied when memory runs out; the caller,
    // told the job did not complete, drops it.
    try {
        QReadLocker lock(&table_data->tableLock());
        if (onTableLocked)
            onTableLocked();
        // The new table is a plain UTF-8 one made for this copy: each row is
        // written whole from the source's UTF-8 texts (views into storage
        // where the source keeps UTF-8). Its own lock, which nobody else
        // holds, guards each write.
        std::vector<std::string> scratch(std::size_t(std::max(width, 0)));
        std::vector<std::string_view> cells(std::size_t(std::max(width, 0)));
        for (int row = 0; row < num_rows; ++row) {
            if (readyForUpdate() && !updateProgress(float(row) / float(num_rows))) {
                completed = false;
                break;
            }
            for (int c = 0; c < width; ++c) {
                cells[std::size_t(c)] =
                    table_data->getValueModelUtf8Locked(row, col_model_list[std::size_t(c)], scratch[std::size_t(c)]);
            }
            if (new_table->setRowUtf8(row, cells))
                continue;
            // Any other kind of table takes the texts cell by cell.
            for (int c = 0; c < width; ++c) {
                if (!cells[std::size_t(c)].empty()) {
                    std::string_view const bytes = cells[std::size_t(c)];
                    new_table->setValueModel(row, c,
                                             Utilities::cellBytesToQString(bytes, EncodingType::UTF_8, nullptr));
                }
            }
        }
    } catch (std::bad_alloc const&) {
        m_outOfMemory = true;
        completed = false;
    }
    ThreadHandoff::release(this);
    emit getModelWithColSubsetFinishedSignal(completed, generation);
}

void TableModelWorker::getEdgeIndexesOfSortedColumns(std::vector<int> col_model_list, bool include_end_index,
                                                     int num_header_rows, int first_row, TableData* table,
                                                     quint64 generation)
{
    ThreadHandoff::acquire(this);
    initiateProgressUpdate();
    m_outOfMemory = false;
    SortedRowEdges result;
    // Memory that runs out stops the job between two sorts, or before a sort
    // moves a row (each allocates first): the moves of the sorts applied go
    // back all the same, for the caller to follow.
    try {
        // A row sort moves no column: the raw key columns stay what they are
        // now.
        int const n = int(col_model_list.size());
        std::vector<int> keys(col_model_list.size());
        for (int i = 0; i < n; ++i)
            keys[std::size_t(i)] = table->getRawFromModelCol(col_model_list[std::size_t(i)], false);

        // The last listed column is sorted first, so that the first one,
        // sorted last, is the primary key as far as each sort keeps equal
        // keys in order. Each sort moves the concealed rows with their
        // lines, so the model rows read below are the rows shown once the
        // caller's lists follow.
        bool all_sorted = true;
        // Room for the moves before the first sort: once rows have moved,
        // their moves must reach the caller.
        result.moved.reserve(std::size_t(std::max(table->numRawRows(false), 0)));
        for (int i = 0; i < n; ++i) {
            progress_boundaries.setCurrentMinMax(i, n);
            int const key = keys[std::size_t(n - 1 - i)];
            std::vector<int> moved;
            if (!table->sortRowsWithWorker(*m_sorter, key, SortType::ASCENDING, num_header_rows, moved)) {
                m_outOfMemory = m_sorter->ranOutOfMemory();
                all_sorted = false;
                break;
            }
            composeMoves(result.moved, moved);
            result.last_sorted_col = key;
        }

        if (all_sorted && !isCanceled()) {
            int const first = std::max(first_row, 0);
            std::vector<int> edges;
            QReadLocker lock(&table->tableLock());
            if (onTableLocked)
                onTableLocked();
            int const rows = table->numModelRowsLocked();
            for (int col : col_model_list)
                appendEdgesOfColumn(edges, *table, col, first, rows);
            Utilities::getOrderedSet(result.edges, edges);
            // The edges are model rows: with concealed rows the stored count
            // would stretch the last group over rows that are not there.
            if (include_end_index)
                result.edges.push_back(rows);
            result.completed = true;
        }
    } catch (std::bad_alloc const&) {
        m_outOfMemory = true;
        result.edges = std::vector<int>();
        result.completed = false;
    }
    ThreadHandoff::release(this);
    emit getEdgeIndexesOfSortedColumnsFinishedSignal(result.completed, result, generation);
}

void TableModelWorker::computeSelectionStats(SharedStatsSelection const& selection, quint64 generation,
                                             TableData const* table, std::atomic<quint64> const* latest_generation)
{
    ThreadHandoff::acquire(this);
    auto const superseded = [latest_generation, generation] { return latest_generation->load() != generation; };
    if (onTableLocked)
        onTableLocked();
    if (superseded()) {
        ThreadHandoff::release(this);
        return;
    }
    // A sum that runs out of memory sends nothing: the status bar keeps its
    // text until the next selection.
    QString text;
    try {
        text = selectionSumMeanText(*table, *selection, superseded);
    } catch (std::bad_alloc const&) {
    }
    ThreadHandoff::release(this);
    if (!text.isEmpty())
        emit selectionStatsFinishedSignal(text, generation);
}

void TableModelWorker::find(TableData::FindRequest request, TableData const* table, std::atomic<bool> const* cancel,
                            quint64 generation)
{
    ThreadHandoff::acquire(this);
    initiateProgressUpdate();
    TableData::FindReport const report = [this, cancel](float done) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            return false;
        return !readyForUpdate() || updateProgress(done);
    };
    // Made first: a find that runs out of memory has its answer to give.
    auto answer = std::make_shared<TableData::FindAnswer>();
    try {
        if (onTableLocked)
            onTableLocked();
        bool const user_indexes = request.userIndexes;
        int const first_row = request.firstUserRow;
        int const first_col = request.firstUserCol;
        *answer = table->find(std::move(request), report);
        if (user_indexes) {
            for (FindResult& result : answer->results)
                result.range = TableModel::userFromRawRange(std::move(result.range), first_row, first_col);
        }
    } catch (std::bad_alloc const&) {
        *answer = TableData::FindAnswer();
        answer->completed = false;
        answer->outOfMemory = true;
    }
    ThreadHandoff::release(this);
    emit findFinishedSignal(std::move(answer), generation);
}

RepeatedLinesAnswer TableModelWorker::repeatedLinesOf(TableData const& table, RepeatedLinesRequest const& request,
                                                      std::function<bool(float)> const& report)
{
    RepeatedLinesAnswer answer;
    bool const rows = request.rows;
    auto const stopped = [&](float done) {
        if (!report || report(done))
            return false;
        answer = RepeatedLinesAnswer();
        answer.completed = false;
        return true;
    };
    std::vector<int> across;
    across.reserve(request.across.size());
    for (int line : request.across)
        across.push_back(rows ? table.getRawFromModelCol(line, false) : table.getRawFromModelRow(line, false));

    // The keys are read in batches, so that a stop is heard within one;
    // each key moves into its line's place, built once.
    constexpr int kBatch = 16384;
    int const count = std::max(request.count, 0);
    std::vector<std::string> keys(static_cast<std::size_t>(count));
    std::vector<int> batch;
    std::vector<std::string> batch_keys;
    batch.reserve(std::size_t(std::min(count, kBatch)));
    for (int first = 0; first < count; first += kBatch) {
        // Reading the keys is most of the work: four fifths of the bar.
        if (stopped(0.8f * float(first) / float(count)))
            return answer;
        int const end = std::min(count, first + kBatch);
        batch.clear();
        for (int line = first; line < end; ++line)
            batch.push_back(rows ? table.getRawFromModelRow(line, false) : table.getRawFromModelCol(line, false));
        if (rows)
            table.getRowKeys(batch_keys, batch, request.mask, across, false);
        else
            table.getColKeys(batch_keys, batch, request.mask, across, false);
        for (std::size_t i = 0; i < batch_keys.size(); ++i)
            keys[std::size_t(first) + i] = std::move(batch_keys[i]);
    }
    std::vector<std::string>().swap(batch_keys);

    // Grouping by hash in line order keeps the first line of each group and
    // needs no sorted copy of the keys.
    std::unordered_set<std::string_view> seen;
    seen.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i % kBatch == 0 && stopped(0.8f + 0.2f * float(i) / float(count)))
            return answer;
        if (!seen.insert(keys[i]).second)
            answer.repeats.push_back(int(i));
    }
    return answer;
}

void TableModelWorker::repeatedLines(RepeatedLinesRequest request, TableData const* table,
                                     std::atomic<bool> const* cancel, quint64 generation)
{
    ThreadHandoff::acquire(this);
    initiateProgressUpdate();
    auto const report = [this, cancel](float done) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            return false;
        return !readyForUpdate() || updateProgress(done);
    };
    // Made first: a search that runs out of memory has its answer to give.
    auto answer = std::make_shared<RepeatedLinesAnswer>();
    try {
        if (onTableLocked)
            onTableLocked();
        *answer = repeatedLinesOf(*table, request, report);
    } catch (std::bad_alloc const&) {
        *answer = RepeatedLinesAnswer();
        answer->completed = false;
        answer->outOfMemory = true;
    }
    ThreadHandoff::release(this);
    emit repeatedLinesFinishedSignal(std::move(answer), generation);
}
