#include "tablemodelworker.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include <QtCore/QReadLocker>

#include "numbertext.h"
#include "sortdata.h"
#include "tabledata.h"
#include "tablemodel.h"

namespace {

// One range of a selection clipped to the stored lines, with its exclusions
// sorted for lookup.
struct Span {
    int row0 = 0;
    int row1 = -1;
    int col0 = 0;
    int col1 = -1;
    std::vector<int> excluded_rows;
    std::vector<int> excluded_cols;
    std::vector<std::pair<int, int>> excluded_cells;

    bool excludes(int row, int col) const
    {
        return std::binary_search(excluded_rows.begin(), excluded_rows.end(), row)
            || std::binary_search(excluded_cols.begin(), excluded_cols.end(), col)
            || std::binary_search(excluded_cells.begin(), excluded_cells.end(), std::make_pair(row, col));
    }
};

void sortUnique(std::vector<int>& list)
{
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

std::vector<Span> clipToTable(const RangeVector& selection, int rows, int cols)
{
    std::vector<Span> spans;
    spans.reserve(selection.size());
    for (const Range& range : selection) {
        Span span;
        switch (range.type) {
        case RangeType::CELL:
            span.row0 = span.row1 = range.row;
            span.col0 = span.col1 = range.col;
            break;
        case RangeType::ROW:
            span.row0 = span.row1 = range.row;
            span.col0 = std::max(range.col, 0);
            span.col1 = lastColIn(range, cols);
            span.excluded_cols = range.excluded_cols;
            break;
        case RangeType::COLUMN:
            span.col0 = span.col1 = range.col;
            span.row0 = std::max(range.row, 0);
            span.row1 = lastRowIn(range, rows);
            span.excluded_rows = range.excluded_rows;
            break;
        case RangeType::TABLE:
            span.row0 = std::max(range.row, 0);
            span.row1 = lastRowIn(range, rows);
            span.col0 = std::max(range.col, 0);
            span.col1 = lastColIn(range, cols);
            // The lists run in parallel: -1 on one side cuts out a whole line.
            for (std::size_t i = 0; i < range.excluded_rows.size() && i < range.excluded_cols.size(); ++i) {
                const int er = range.excluded_rows[i];
                const int ec = range.excluded_cols[i];
                if (er == -1)
                    span.excluded_cols.push_back(ec);
                else if (ec == -1)
                    span.excluded_rows.push_back(er);
                else
                    span.excluded_cells.emplace_back(er, ec);
            }
            break;
        case RangeType::INVALID:
            continue;
        }
        span.row0 = std::max(span.row0, 0);
        span.col0 = std::max(span.col0, 0);
        span.row1 = std::min(span.row1, rows - 1);
        span.col1 = std::min(span.col1, cols - 1);
        if (span.row0 > span.row1 || span.col0 > span.col1)
            continue;
        sortUnique(span.excluded_rows);
        sortUnique(span.excluded_cols);
        std::sort(span.excluded_cells.begin(), span.excluded_cells.end());
        spans.push_back(std::move(span));
    }
    return spans;
}

// Visits every cell the spans cover once, row by row and, within a row, by
// column: the order in which the sum is taken. visit returns false to stop.
template <typename Visit>
void forEachCellByRows(std::vector<Span>& spans, Visit visit)
{
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.row0 < b.row0; });
    std::vector<const Span*> active;
    std::vector<int> row_cols;
    std::size_t next = 0;
    long long row = spans.empty() ? 0 : spans.front().row0;
    while (next < spans.size() || !active.empty()) {
        if (active.empty())
            row = std::max<long long>(row, spans[next].row0);
        while (next < spans.size() && spans[next].row0 <= row)
            active.push_back(&spans[next++]);
        const int r = int(row);
        if (active.size() == 1) {
            // One range on this row: its columns already ascend, each once.
            const Span& span = *active.front();
            for (int c = span.col0; c <= span.col1; ++c) {
                if (!span.excludes(r, c) && !visit(r, c))
                    return;
            }
        } else {
            row_cols.clear();
            for (const Span* span : active) {
                for (int c = span->col0; c <= span->col1; ++c) {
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
        active.erase(std::remove_if(active.begin(), active.end(), [row](const Span* s) { return s->row1 < row; }),
            active.end());
    }
}

// The model column's cells below the header, compared as the texts they show.
void appendEdgesOfColumn(std::vector<int>& edges, const TableData& table, int col, int first, int rows)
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
{
}

QString TableModelWorker::selectionSumMeanText(const TableData& table, const RangeVector& selection,
    const std::function<bool()>& superseded)
{
    double sum = 0.0;
    long long count = 0;
    bool gave_up = false;
    {
        QReadLocker lock(&table.tableLock());
        std::vector<Span> spans = clipToTable(selection, table.numModelRowsLocked(), table.numModelColsLocked());
        std::string scratch;
        std::string text;
        unsigned visited = 0;
        forEachCellByRows(spans, [&](int row, int col) {
            if (superseded && (++visited & 0xFFFFu) == 0 && superseded()) {
                gave_up = true;
                return false;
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
    }
    if (gave_up)
        return QString();
    if (count == 0)
        return QStringLiteral("Sum: -      Mean: -");
    const double mean = sum / double(count);
    return QStringLiteral("Sum: %1      Mean: %2")
        .arg(Utilities::convertNumberToString(sum, true), Utilities::convertNumberToString(mean, true));
}

void TableModelWorker::isColumnAllNumbers(int col_model, TableModel* model)
{
    initiateProgressUpdate();
    const TableData& table = model->tableData;
    const int first = std::max(model->numVisibleHeaderRows, 0);
    bool seen_number = false;
    bool all_numbers = true;
    bool completed = true;
    {
        QReadLocker lock(&table.tableLock());
        if (onTableLocked)
            onTableLocked();
        const int rows = table.numModelRowsLocked();
        for (int row = first; row < rows; ++row) {
            if (readyForUpdate() && !updateProgress(float(row) / float(rows))) {
                completed = false;
                break;
            }
            const QString text = table.getValueModelLocked(row, col_model).toString().trimmed();
            if (text.isEmpty())
                continue;
            if (std::isnan(Utilities::convertStringToDoubleFlexible(text, true))) {
                all_numbers = false;
                break;
            }
            seen_number = true;
        }
    }
    columnAllNumbers = completed && all_numbers && seen_number;
    emit isColumnAllNumbersFinishedSignal(completed);
}

void TableModelWorker::getModelWithColModelSubset(TableModel* new_model, TableData* table_data,
    std::vector<int>* col_model_list, int num_rows, int num_cols)
{
    initiateProgressUpdate();
    const std::vector<int>& cols = *col_model_list;
    const int width = std::min(num_cols, int(cols.size()));
    bool completed = true;
    {
        QReadLocker lock(&table_data->tableLock());
        if (onTableLocked)
            onTableLocked();
        for (int row = 0; row < num_rows; ++row) {
            if (readyForUpdate() && !updateProgress(float(row) / float(num_rows))) {
                completed = false;
                break;
            }
            for (int c = 0; c < width; ++c) {
                const QVariant value = table_data->getValueModelLocked(row, cols[std::size_t(c)]);
                // The new model starts empty: only texts need writing. Its
                // storage has a lock of its own, which nobody else holds.
                if (!value.toString().isEmpty())
                    new_model->setDataDirectly(new_model->index(row, c), value);
            }
        }
    }
    emit getModelWithColSubsetFinishedSignal(completed);
}

void TableModelWorker::getEdgeIndexesOfSortedColumns(std::vector<int> col_model_list, bool include_end_index,
    TableModel* model)
{
    initiateProgressUpdate();
    listenToProgressUpdates(true, &model->tableData);
    edgeIndexes.clear();
    edgeIndexesCompleted = false;

    // The last listed column is sorted first, so that the first one, sorted
    // last, is the primary key as far as each sort keeps equal keys in order.
    const int n = int(col_model_list.size());
    for (int i = 0; i < n && !isCanceled(); ++i) {
        progress_boundaries.setCurrentMinMax(i, n);
        SortData sort;
        sort.type = SortType::ASCENDING;
        sort.axis = Axis::VERTICAL;
        // The sort takes its key as a raw column; the list names model
        // columns, which differ from raw ones when columns are hidden.
        sort.index = model->tableData.getRawFromModelCol(col_model_list[std::size_t(n - 1 - i)], false);
        model->sortRows(sort, true);
    }
    listenToProgressUpdates(false, &model->tableData);
    if (isCanceled()) {
        emit getEdgeIndexesOfSortedColumnsFinishedSignal(false);
        return;
    }
    // The sorts carried the hidden and filter lists to the rows' new places,
    // but storage still conceals the old ones: until the lists are applied
    // again the model rows walked below would be the wrong ones. That is GUI
    // thread work; the caller waits there in an event loop, holding no lock.
    if (n > 0) {
        QMetaObject::invokeMethod(
            model,
            [model] {
                if (!model->filter_list.empty() || !model->hidden_rows.empty() || !model->hidden_cols.empty())
                    model->setAndApplyFilterAndHiddenArraysList(model->filter_list, model->hidden_rows,
                        model->hidden_cols);
            },
            Qt::BlockingQueuedConnection);
    }

    const TableData& table = model->tableData;
    const int first = std::max(model->numVisibleHeaderRows, 0);
    std::vector<int> edges;
    {
        QReadLocker lock(&table.tableLock());
        if (onTableLocked)
            onTableLocked();
        const int rows = table.numModelRowsLocked();
        for (int col : col_model_list)
            appendEdgesOfColumn(edges, table, col, first, rows);
        Utilities::getOrderedSet(edgeIndexes, edges);
        // The edges are model rows: with concealed rows the stored count
        // would stretch the last group over rows that are not there.
        if (include_end_index)
            edgeIndexes.push_back(rows);
    }
    edgeIndexesCompleted = true;
    emit getEdgeIndexesOfSortedColumnsFinishedSignal(true);
}

void TableModelWorker::computeSelectionStats(RangeVector selection, quint64 generation, TableModel* model)
{
    const auto superseded = [model, generation] { return model->statsGeneration() != generation; };
    if (superseded())
        return;
    const QString text = selectionSumMeanText(model->tableData, selection, superseded);
    if (!text.isEmpty())
        emit selectionStatsFinishedSignal(text, generation);
}
