// Moving values between ranges and the table: what the undo commands write on
// redo and undo, what they read before an edit, and ranges spread into cells.

#include "tablemodel.h"

#include "blockexclusions.h"
#include "indexlist.h"
#include "pastedcells.h"
#include "storedcell.h"

#include <algorithm>
#include <climits>
#include <string>

#include <QtCore/QReadLocker>

namespace {

bool isSkipCell(Range const& skip, int row, int col)
{
    return skip.row == row && skip.col == col;
}

QVariant const& elementOr(std::vector<QVariant> const& list, std::size_t i, QVariant const& fallback)
{
    return i < list.size() ? list[i] : fallback;
}

// Displays rows (columns) up to index `last` before a write reaches it. An
// earlier range of the same write may have stored lines past the display
// already (a block or a line writes straight into storage): those are only
// shown, since inserting them into storage at the display's end would push
// the stored lines there further down (right).
void showLinesUpTo(TableModel& model, bool rows, int last)
{
    int const displayed = rows ? model.rowCount() : model.columnCount();
    if (last < displayed)
        return;
    int const stored = rows ? model.rowCountModel() : model.columnCountModel();
    int const needed = last - displayed + 1;
    int const shown_only = std::clamp(stored - displayed, 0, needed);
    if (shown_only > 0) {
        bool const was_view_only = model.resizingViewOnly;
        model.resizingViewOnly = true;
        if (rows)
            model.insertRows(displayed, shown_only, QModelIndex());
        else
            model.insertColumns(displayed, shown_only, QModelIndex());
        model.resizingViewOnly = was_view_only;
    }
    if (needed > shown_only) {
        if (rows)
            model.insertRows(displayed + shown_only, needed - shown_only, QModelIndex());
        else
            model.insertColumns(displayed + shown_only, needed - shown_only, QModelIndex());
    }
}

// Cells written straight into storage, handed over up to kLimit at a time,
// so that each stored row is rebuilt once per hand-over rather than once per
// cell, and the hand-over's own cost (its lock and buffers) is spread over
// many short rows. kLimit bounds what the hand-over holds (about 80 bytes a
// cell); a row cut by it is rebuilt once per part.
class StoredWriteBatch {
public:
    explicit StoredWriteBatch(TableData& data)
        : m_data(data)
    {
    }
    StoredWriteBatch(StoredWriteBatch const&) = delete;
    StoredWriteBatch& operator=(StoredWriteBatch const&) = delete;

    void add(int row, int col, QVariant const& value)
    {
        // Storage takes no negative positions.
        if (row < 0 || col < 0)
            return;
        m_writes.push_back({row, col, &value});
        if (m_writes.size() >= kLimit)
            flush();
    }
    void flush()
    {
        m_data.setStoredValuesModel(m_writes);
        m_writes.clear();
    }

private:
    static constexpr std::size_t kLimit = std::size_t(1) << 20;
    TableData& m_data;
    std::vector<TableData::StoredWrite> m_writes;
};

// A block's cells written straight into storage as writeRangeValues writes
// them cell by cell: its grid, then the fill for the cells the grid does
// not cover, up to the block's end in the display (only within the stored
// table for the second values). A stored row takes the block's model rows,
// or its columns when the table is transposed, so the cells go in storage
// order, a stored row after the other, which the hand-over keeps as it is.
template <typename Kept>
void writeBlockStored(TableModel& model, Range const& range, std::vector<std::vector<QVariant>> const& grid,
                      QVariant const& fill, bool second, Kept kept)
{
    StoredWriteBatch batch(model.tableData);
    bool const across = model.tableData.isTransposed();
    if (!across) {
        for (std::size_t i = 0; i < grid.size(); ++i) {
            for (std::size_t j = 0; j < grid[i].size(); ++j) {
                int const row = range.row + int(i);
                int const col = range.col + int(j);
                if (!kept(row, col))
                    batch.add(row, col, grid[i][j]);
            }
        }
    } else {
        std::size_t width = 0;
        for (auto const& line : grid)
            width = std::max(width, line.size());
        for (std::size_t j = 0; j < width; ++j) {
            for (std::size_t i = 0; i < grid.size(); ++i) {
                int const row = range.row + int(i);
                int const col = range.col + int(j);
                if (j < grid[i].size() && !kept(row, col))
                    batch.add(row, col, grid[i][j]);
            }
        }
    }
    batch.flush();

    int const row_last = lastRowIn(range, model.rowCount());
    int const col_last = lastColIn(range, model.columnCount());
    int const rows_stored = model.rowCountModel();
    int const cols_stored = model.columnCountModel();
    auto covered_to = [&](int row) {
        const std::size_t i = std::size_t(row - range.row);
        return range.col + int(i < grid.size() ? grid[i].size() : 0);
    };
    auto fill_cell = [&](int row, int col) {
        if (!kept(row, col) && !(second && (row >= rows_stored || col >= cols_stored)))
            batch.add(row, col, fill);
    };
    if (!across) {
        for (int row = range.row; row <= row_last; ++row) {
            for (int col = std::max(range.col, covered_to(row)); col <= col_last; ++col)
                fill_cell(row, col);
        }
    } else {
        for (int col = range.col; col <= col_last; ++col) {
            for (int row = range.row; row <= row_last; ++row) {
                if (col >= covered_to(row))
                    fill_cell(row, col);
            }
        }
    }
    batch.flush();
}

} // namespace

void TableModel::writeRangeCell(Range const& range, int row, int col, QVariant const& value, bool through_set_data)
{
    // Storage takes no negative positions; a range that starts before the
    // table has nothing there to write. A worker job reads the table meanwhile.
    if (row < 0 || col < 0 || isWorkerJobRunning())
        return;
    bool const model = range.index_type == RangeIndexType::MODEL;
    // A value that keeps a cell's bytes writes them as they are.
    if (!through_set_data) {
        if (model)
            tableData.setStoredValueModel(row, col, value);
        else
            tableData.setStoredValueRaw(row, col, value, false);
        return;
    }
    if (model) {
        // A cell past the displayed size has no index; nothing shows it.
        const QModelIndex cell = index(row, col);
        if (cell.isValid())
            setData(cell, value, Qt::EditRole);
        else
            tableData.setStoredValueModel(row, col, value);
        return;
    }
    // The index carries a raw position, which may lie past the displayed size.
    setDataRaw(createIndex(row, col), value);
}

void TableModel::showModelLinesUpTo(bool rows, int last)
{
    showLinesUpTo(*this, rows, last);
}

void TableModel::populateModel(Range& range, bool second, Range skip, bool through_set_data)
{
    bool const user = range.index_type == RangeIndexType::USER;
    if (user)
        range = getModelRange(range);
    writeRangeValues(range, second, skip, through_set_data);
    if (user)
        range = getUserRange(range);
}

// The second value set restores what populateCellDataValues read before an
// edit, so it is written as an undo needs it: the cells its values do not
// cover get its own fill value (normally empty), which clears what the first
// set's fill wrote there, and it never grows the display or writes outside the
// stored table. An undo thus restores the cells and never enlarges the table.
// Cells that a range cuts out of itself are never written, by its values or
// its fill: the grid shows them as not selected, and an edit of the
// selection must leave them, and its undo must find them, as they were.
void TableModel::writeRangeValues(Range const& range, bool second, Range const& skip, bool through_set_data)
{
    bool const model = range.index_type == RangeIndexType::MODEL;
    QVariant const& fill = second ? range.prev_value : range.value;
    auto fillCell = [&](int row, int col) {
        if (isSkipCell(skip, row, col))
            return;
        if (second
            && (row >= (model ? rowCountModel() : rowCountRaw())
                || col >= (model ? columnCountModel() : columnCountRaw())))
            return;
        writeRangeCell(range, row, col, fill, through_set_data);
    };

    // Writes straight into storage go a stored row at a time; a write
    // through setData goes cell by cell, as the view may grow the display
    // meanwhile.
    bool const batched = !through_set_data && model;

    switch (range.type) {
    case RangeType::CELL: {
        if (range == skip)
            return;
        if (second) {
            fillCell(range.row, range.col);
            return;
        }
        showLinesUpTo(*this, true, range.row);
        showLinesUpTo(*this, false, range.col);
        writeRangeCell(range, range.row, range.col, fill, through_set_data);
        return;
    }
    case RangeType::ROW:
    case RangeType::COLUMN: {
        bool const is_row = range.type == RangeType::ROW;
        if (!second) {
            if (is_row)
                showLinesUpTo(*this, true, range.row);
            else
                showLinesUpTo(*this, false, range.col);
        }
        std::vector<QVariant> const& values = second ? range.prev_values : range.values;
        int const start = is_row ? range.col : range.row;
        auto at = [&](int position) {
            return is_row ? std::pair {range.row, position} : std::pair {position, range.col};
        };
        const RangeCut cut(range);
        if (batched) {
            // The same cells as below, written a stored row at a time. A
            // worker job reads the table meanwhile: nothing is written.
            if (isWorkerJobRunning())
                return;
            StoredWriteBatch batch(tableData);
            for (std::size_t i = 0; i < values.size(); ++i) {
                int const position = start + int(i);
                auto const [row, col] = at(position);
                if (!cut.cutsPosition(position) && !isSkipCell(skip, row, col))
                    batch.add(row, col, values[i]);
            }
            batch.flush();
            int const rows_stored = rowCountModel();
            int const cols_stored = columnCountModel();
            int const last = is_row ? lastColIn(range, columnCount()) : lastRowIn(range, rowCount());
            for (int position = start + int(values.size()); position <= last; ++position) {
                auto const [row, col] = at(position);
                if (!cut.cutsPosition(position) && !isSkipCell(skip, row, col)
                    && !(second && (row >= rows_stored || col >= cols_stored)))
                    batch.add(row, col, fill);
            }
            batch.flush();
            return;
        }
        for (std::size_t i = 0; i < values.size(); ++i) {
            int const position = start + int(i);
            auto const [row, col] = at(position);
            if (!cut.cutsPosition(position) && !isSkipCell(skip, row, col))
                writeRangeCell(range, row, col, values[i], through_set_data);
        }
        // The displayed size is read at each step: a write through setData
        // may make the view grow it.
        for (int position = start + int(values.size());
             position <= (is_row ? lastColIn(range, columnCount()) : lastRowIn(range, rowCount())); ++position) {
            if (cut.cutsPosition(position))
                continue;
            auto const [row, col] = at(position);
            fillCell(row, col);
        }
        return;
    }
    case RangeType::TABLE: {
        auto const& grid = second ? range.prev_values_2d : range.values_2d;
        const RangeCut cut(range);
        bool const cuts = !cut.empty();
        auto kept = [&](int row, int col) { return isSkipCell(skip, row, col) || (cuts && cut.cutsCell(row, col)); };
        if (batched) {
            if (!isWorkerJobRunning())
                writeBlockStored(*this, range, grid, fill, second, kept);
            return;
        }
        for (std::size_t i = 0; i < grid.size(); ++i) {
            for (std::size_t j = 0; j < grid[i].size(); ++j) {
                int const row = range.row + int(i);
                int const col = range.col + int(j);
                if (!kept(row, col))
                    writeRangeCell(range, row, col, grid[i][j], through_set_data);
            }
        }
        int const row_last = lastRowIn(range, rowCount());
        int const col_last = lastColIn(range, columnCount());
        for (int row = range.row; row <= row_last; ++row) {
            const std::size_t i = std::size_t(row - range.row);
            int const covered_to = range.col + int(i < grid.size() ? grid[i].size() : 0);
            for (int col = std::max(range.col, covered_to); col <= col_last; ++col) {
                if (!kept(row, col))
                    fillCell(row, col);
            }
        }
        return;
    }
    case RangeType::INVALID:
        return;
    }
}

namespace {

// Whether a range is a single model cell that a run of cells may write in one
// hand-over.
bool isModelCell(Range const& range)
{
    return range.type == RangeType::CELL && range.index_type == RangeIndexType::MODEL;
}

// Whether the cells of ranges[first, last) lie at distinct places: a run
// whose places repeat is written cell by cell, where the last write wins.
bool distinctCells(RangeVector const& ranges, std::size_t first, std::size_t last)
{
    std::vector<std::pair<int, int>> places;
    places.reserve(last - first);
    for (std::size_t i = first; i < last; ++i)
        places.emplace_back(ranges[i].row, ranges[i].col);
    std::sort(places.begin(), places.end());
    return std::adjacent_find(places.begin(), places.end()) == places.end();
}

} // namespace

// A run of model cells written straight into storage goes as one hand-over,
// as writeRangeValues writes each (the display grown first to the run's last
// row and column): written one by one, a long stored row would be rebuilt
// for every cell.
void TableModel::writeCellRun(RangeVector const& ranges, std::size_t first, std::size_t last, bool second,
                              Range const& skip)
{
    if (isWorkerJobRunning())
        return;
    if (!second) {
        int last_row = -1;
        int last_col = -1;
        for (std::size_t i = first; i < last; ++i) {
            if (ranges[i] == skip)
                continue;
            last_row = std::max(last_row, ranges[i].row);
            last_col = std::max(last_col, ranges[i].col);
        }
        if (last_row >= 0)
            showLinesUpTo(*this, true, last_row);
        if (last_col >= 0)
            showLinesUpTo(*this, false, last_col);
    }
    int const rows_stored = rowCountModel();
    int const cols_stored = columnCountModel();
    StoredWriteBatch batch(tableData);
    for (std::size_t i = first; i < last; ++i) {
        Range const& cell = ranges[i];
        if (cell == skip)
            continue;
        if (second && (isSkipCell(skip, cell.row, cell.col) || cell.row >= rows_stored || cell.col >= cols_stored))
            continue;
        batch.add(cell.row, cell.col, second ? cell.prev_value : cell.value);
    }
    batch.flush();
}

void TableModel::populateModel(RangeVector& ranges, bool second, Range skip, bool through_set_data)
{
    bool const use_skip = skip.row != -1 && skip.col != -1;
    for (std::size_t i = 0; i < ranges.size();) {
        if (!through_set_data && isModelCell(ranges[i])) {
            std::size_t end = i + 1;
            while (end < ranges.size() && isModelCell(ranges[end]))
                ++end;
            if (end - i > 1 && distinctCells(ranges, i, end)) {
                writeCellRun(ranges, i, end, second, skip);
                i = end;
                continue;
            }
            // Places repeat: the run goes cell by cell, the last write
            // winning, without looking for a run again at each of its cells
            // (a sort of the rest of the run each time).
            for (; i < end; ++i) {
                if (!(use_skip && ranges[i] == skip))
                    populateModel(ranges[i], second, skip, through_set_data);
            }
            continue;
        }
        Range& range = ranges[i++];
        if (use_skip && range == skip)
            continue;
        populateModel(range, second, skip, through_set_data);
    }
}

void TableModel::populateExistingCells(RangeVector& cells, bool second)
{
    if (isWorkerJobRunning())
        return;
    for (Range const& cell : cells) {
        if (cell.type != RangeType::CELL)
            continue;
        QVariant const& value = second ? cell.prev_value : cell.value;
        if (cell.index_type == RangeIndexType::MODEL) {
            tableData.setStoredValueModel(cell.row, cell.col, value);
            const QModelIndex shown = index(cell.row, cell.col);
            if (shown.isValid())
                emit dataChanged(shown, shown);
            continue;
        }
        tableData.setStoredValueRaw(cell.row, cell.col, value, false);
        int const model_row = tableData.getModelFromRawRow(cell.row, false, false);
        int const model_col = tableData.getModelFromRawCol(cell.col, false, false);
        if (model_row != -1 && model_col != -1) {
            const QModelIndex shown = index(model_row, model_col);
            emit dataChanged(shown, shown);
        }
    }
}

namespace {

// Calls visit(cell, row, col) for every cell of a pasted block placed with
// its cell (0, 0) at (row, col), in the block's order; a place outside the
// index range comes as (-1, -1).
template <typename Visit> void forEachPastedCell(PastedCells const& block, int row, int col, Visit visit)
{
    block.forEachCell([&](qsizetype cell, qint64 block_row, qint64 block_col) {
        const qint64 at_row = block_row + row;
        const qint64 at_col = block_col + col;
        if (at_row < 0 || at_col < 0 || at_row > INT_MAX || at_col > INT_MAX)
            visit(cell, -1, -1);
        else
            visit(cell, int(at_row), int(at_col));
    });
}

} // namespace

void TableModel::readPastedCells(PastedCells const& block, int row, int col, CellTexts& out,
                                 std::vector<PastRowEnd>& past_ends) const
{
    out.clear();
    past_ends.clear();
    // Mostly a paste replaces texts of about its own size.
    out.reserve(block.size(), block.texts().byteSize());
    std::string scratch;
    // One lock for the whole read, not one per cell. The cells' stored
    // bytes, in the table's encoding, whatever they read as: an undo writes
    // them back as they are.
    QReadLocker lock(&tableData.tableLock());
    forEachPastedCell(block, row, col, [&](qsizetype, int at_row, int at_col) {
        if (at_row < 0) {
            out.append(QByteArrayView());
        } else {
            const std::string_view bytes = tableData.getBytesModelLocked(at_row, at_col, scratch);
            out.append(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
            if (bytes.empty()) {
                QVariant value = tableData.getStoredValueModelLocked(at_row, at_col);
                if (StoredCells::isPastRowEnd(value))
                    past_ends.push_back({at_row, at_col, std::move(value)});
            }
        }
    });
}

void TableModel::keepPastRowEnd(int row, int col, std::vector<PastRowEnd>& out) const
{
    QVariant value = tableData.getStoredValueModel(row, col);
    if (StoredCells::isPastRowEnd(value))
        out.push_back({row, col, std::move(value)});
}

void TableModel::restorePastRowEnds(std::vector<PastRowEnd> const& past_ends)
{
    for (PastRowEnd const& cell : past_ends)
        tableData.setStoredValueModel(cell.row, cell.col, cell.value);
}

void TableModel::writePastedCells(PastedCells const& block, int row, int col)
{
    if (block.isEmpty())
        return;
    showLinesUpTo(*this, true, int(std::clamp<qint64>(qint64(row) + block.lastRow(), -1, INT_MAX)));
    showLinesUpTo(*this, false, int(std::clamp<qint64>(qint64(col) + block.lastCol(), -1, INT_MAX)));
    // A worker job reads the table meanwhile.
    if (isWorkerJobRunning())
        return;
    CellTexts const& texts = block.texts();
    forEachPastedCell(block, row, col, [&](qsizetype cell, int at_row, int at_col) {
        if (at_row >= 0)
            tableData.setValueModel(at_row, at_col, texts.text(cell));
    });
}

void TableModel::restorePastedCells(PastedCells const& block, CellTexts const& previous,
                                    std::vector<PastRowEnd> const& past_ends, int row, int col)
{
    if (isWorkerJobRunning() || previous.size() != block.size())
        return;
    int const rows = rowCountModel();
    int const cols = columnCountModel();
    forEachPastedCell(block, row, col, [&](qsizetype cell, int at_row, int at_col) {
        if (at_row >= 0 && at_row < rows && at_col < cols) {
            const QByteArrayView bytes = previous.utf8(cell);
            tableData.setBytesModel(at_row, at_col, std::string_view(bytes.data(), std::size_t(bytes.size())));
        }
    });
    restorePastRowEnds(past_ends);
}

void TableModel::populateCellDataValues(Range& range, bool fill_first, bool fill_second)
{
    if (!fill_first && !fill_second)
        return;
    bool const user = range.index_type == RangeIndexType::USER;
    if (user)
        range = getModelRange(range);

    bool const model = range.index_type == RangeIndexType::MODEL;
    // As an edit keeps a cell: a cell whose text would not give back its
    // bytes is read with its bytes, so that writing the value restores them.
    auto read = [this, model](int row, int col) {
        return model ? tableData.getStoredValueModel(row, col) : tableData.getStoredValueRaw(row, col);
    };
    switch (range.type) {
    case RangeType::CELL: {
        const QVariant value = read(range.row, range.col);
        if (fill_first)
            range.value = value;
        if (fill_second)
            range.prev_value = value;
        break;
    }
    case RangeType::ROW:
    case RangeType::COLUMN: {
        bool const is_row = range.type == RangeType::ROW;
        int const end = 1
            + (is_row ? lastColIn(range, model ? columnCount() : columnCountRaw())
                      : lastRowIn(range, model ? rowCount() : rowCountRaw()));
        int const start = is_row ? range.col : range.row;
        std::vector<QVariant> values;
        if (start < end)
            values.reserve(std::size_t(end - start));
        for (int position = start; position < end; ++position)
            values.push_back(is_row ? read(range.row, position) : read(position, range.col));
        if (fill_first && fill_second)
            range.values = values;
        if (fill_first && !fill_second)
            range.values = std::move(values);
        if (fill_second)
            range.prev_values = std::move(values);
        break;
    }
    case RangeType::TABLE: {
        int const row_end = 1 + lastRowIn(range, model ? rowCount() : rowCountRaw());
        int const col_end = 1 + lastColIn(range, model ? columnCount() : columnCountRaw());
        std::vector<std::vector<QVariant>> grid;
        if (range.row < row_end)
            grid.reserve(std::size_t(row_end - range.row));
        for (int row = range.row; row < row_end; ++row) {
            std::vector<QVariant>& line = grid.emplace_back();
            if (range.col < col_end)
                line.reserve(std::size_t(col_end - range.col));
            for (int col = range.col; col < col_end; ++col)
                line.push_back(read(row, col));
        }
        if (fill_first && fill_second)
            range.values_2d = grid;
        if (fill_first && !fill_second)
            range.values_2d = std::move(grid);
        if (fill_second)
            range.prev_values_2d = std::move(grid);
        break;
    }
    case RangeType::INVALID:
        break;
    }

    if (user)
        range = getUserRange(range);
}

void TableModel::populateCellDataValues(RangeVector& ranges, bool fill_first, bool fill_second)
{
    if (!fill_first && !fill_second)
        return;
    for (Range& range : ranges)
        populateCellDataValues(range, fill_first, fill_second);
}

void TableModel::pinToDisplayedSize(RangeVector& ranges) const
{
    int const rows = rowCount();
    int const cols = columnCount();
    for (Range& range : ranges) {
        if (range.index_type != RangeIndexType::MODEL)
            continue;
        // A set end past the display is cut there too: the fill of the first
        // write stops at the display's end, and a redo shows the lines up to
        // the ends (TableModel::showPinnedEnds).
        if (range.type == RangeType::COLUMN || range.type == RangeType::TABLE)
            range.end_row = std::max(lastRowIn(range, rows), range.row - 1);
        if (range.type == RangeType::ROW || range.type == RangeType::TABLE)
            range.end_col = std::max(lastColIn(range, cols), range.col - 1);
    }
}

void TableModel::showPinnedEnds(RangeVector const& ranges)
{
    int last_row = -1;
    int last_col = -1;
    for (Range const& range : ranges) {
        if (range.index_type != RangeIndexType::MODEL)
            continue;
        // A range that starts past the display was pinned empty: its fill
        // writes nothing there.
        if ((range.type == RangeType::COLUMN || range.type == RangeType::TABLE) && range.end_row >= range.row)
            last_row = std::max(last_row, range.end_row);
        if ((range.type == RangeType::ROW || range.type == RangeType::TABLE) && range.end_col >= range.col)
            last_col = std::max(last_col, range.end_col);
    }
    // Shown only: the write that follows stores what it writes.
    bool const was_view_only = resizingViewOnly;
    resizingViewOnly = true;
    if (last_row >= 0 && last_row != INT_MAX)
        showLinesUpTo(*this, true, last_row);
    if (last_col >= 0 && last_col != INT_MAX)
        showLinesUpTo(*this, false, last_col);
    resizingViewOnly = was_view_only;
}

void TableModel::getCellOnlyRangeVector(RangeVector& out, RangeVector& in) const
{
    int const rows = rowCountModel();
    int const cols = columnCountModel();
    static const QVariant empty;
    // The cells are counted first so that the vector grows once: a whole
    // table makes millions of them, and each regrowth moves every one.
    std::size_t count = 0;
    for (Range const& range : in) {
        switch (range.type) {
        case RangeType::CELL:
            ++count;
            break;
        case RangeType::ROW:
            count += std::size_t(std::max(lastColIn(range, cols) + 1 - std::max(range.col, 0), 0));
            break;
        case RangeType::COLUMN:
            count += std::size_t(std::max(lastRowIn(range, rows) + 1 - std::max(range.row, 0), 0));
            break;
        case RangeType::TABLE:
            count += std::size_t(std::max(lastRowIn(range, rows) + 1 - std::max(range.row, 0), 0))
                * std::size_t(std::max(lastColIn(range, cols) + 1 - std::max(range.col, 0), 0));
            break;
        case RangeType::INVALID:
            break;
        }
    }
    // Called once per range by some callers: the room at least doubles so
    // that many small calls still grow the vector a logarithmic number of
    // times.
    if (out.capacity() - out.size() < count)
        out.reserve(std::max(out.size() + count, 2 * out.capacity()));
    for (Range const& range : in) {
        switch (range.type) {
        case RangeType::CELL:
            out.push_back(range);
            break;
        case RangeType::ROW:
        case RangeType::COLUMN: {
            bool const is_row = range.type == RangeType::ROW;
            int const start = is_row ? range.col : range.row;
            int const end = 1 + (is_row ? lastColIn(range, cols) : lastRowIn(range, rows));
            for (int position = std::max(start, 0); position < end; ++position) {
                const std::size_t i = std::size_t(position - start);
                Range& cell = is_row ? out.emplace_back(range.row, position, RangeIndexType::MODEL)
                                     : out.emplace_back(position, range.col, RangeIndexType::MODEL);
                cell.value = elementOr(range.values, i, empty);
                cell.prev_value = elementOr(range.prev_values, i, empty);
                cell.has_main_cell = range.has_main_cell && position == start + range.main_cell_index;
            }
            break;
        }
        case RangeType::TABLE: {
            int const last_row = lastRowIn(range, rows);
            int const last_col = lastColIn(range, cols);
            for (int row = std::max(range.row, 0); row <= last_row; ++row) {
                const std::size_t i = std::size_t(row - range.row);
                for (int col = std::max(range.col, 0); col <= last_col; ++col) {
                    const std::size_t j = std::size_t(col - range.col);
                    Range& cell = out.emplace_back(row, col, RangeIndexType::MODEL);
                    if (i < range.values_2d.size())
                        cell.value = elementOr(range.values_2d[i], j, empty);
                    if (i < range.prev_values_2d.size())
                        cell.prev_value = elementOr(range.prev_values_2d[i], j, empty);
                    cell.has_main_cell = range.has_main_cell && row == range.row + range.main_cell_row
                        && col == range.col + range.main_cell_col;
                }
            }
            break;
        }
        case RangeType::INVALID:
            break;
        }
    }
}

void TableModel::getListOfCellValues(std::vector<QVariant>& out, RangeVector ranges) const
{
    out.clear();
    const std::int64_t rows = rowCountModel();
    const std::int64_t cols = columnCountModel();
    std::int64_t count = 0;
    for (Range const& range : ranges) {
        switch (range.type) {
        case RangeType::CELL:
            ++count;
            break;
        case RangeType::ROW:
            count += std::max<std::int64_t>(lastColIn(range, int(cols)) + 1 - range.col, 0);
            break;
        case RangeType::COLUMN:
            count += std::max<std::int64_t>(lastRowIn(range, int(rows)) + 1 - range.row, 0);
            break;
        case RangeType::TABLE:
            count += std::max<std::int64_t>(lastRowIn(range, int(rows)) + 1 - range.row, 0)
                * std::max<std::int64_t>(lastColIn(range, int(cols)) + 1 - range.col, 0);
            break;
        case RangeType::INVALID:
            break;
        }
    }
    out.reserve(std::size_t(count));
    for (Range const& range : ranges) {
        switch (range.type) {
        case RangeType::CELL:
            out.push_back(tableData.getValueModel(range.row, range.col));
            break;
        case RangeType::ROW:
            for (int col = range.col; col <= lastColIn(range, int(cols)); ++col)
                out.push_back(tableData.getValueModel(range.row, col));
            break;
        case RangeType::COLUMN:
            for (int row = range.row; row <= lastRowIn(range, int(rows)); ++row)
                out.push_back(tableData.getValueModel(row, range.col));
            break;
        case RangeType::TABLE:
            for (int row = range.row; row <= lastRowIn(range, int(rows)); ++row) {
                for (int col = range.col; col <= lastColIn(range, int(cols)); ++col)
                    out.push_back(tableData.getValueModel(row, col));
            }
            break;
        case RangeType::INVALID:
            break;
        }
    }
}

void TableModel::getListOfCellValues(std::vector<QVariant>& out) const
{
    getListOfCellValues(out, selection);
}
