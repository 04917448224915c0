// The operations that change the table's rows and columns as a whole:
// inserting, removing, duplicating and moving them, removing the empty ones,
// what filters and hiding conceal, and the empty lines at the table's end.
// Each builds one structural undo command from a copy of the selection; the
// command works out which lines it touches and what undo needs.

#include "tableview.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <memory>
#include <new>

#include "columnrowsswap.h"
#include "duplicatecolscommand.h"
#include "duplicaterowscommand.h"
#include "insertcolscommand.h"
#include "insertrowscommand.h"
#include "movelinescommands.h"
#include "removecommands.h"
#include "removedatacommands.h"
#include "tablemodel.h"

namespace {

// The smallest row (column) any of the ranges starts on, INT_MAX for none:
// read without sorting a copy of a long selection.
int firstLineNamed(RangeVector const& ranges, bool rows)
{
    int first = INT_MAX;
    for (Range const& range : ranges)
        first = std::min(first, rows ? range.row : range.col);
    return first;
}

// Whether a range runs across the moved lines to the table's end: a whole
// column (a whole row for column moves) or a block without an end on that
// axis. Such a range names no lines of its own to move. A bounded block, as
// a mouse drag or a keyboard extension holds a rectangle, names its lines
// like the cells it stands for.
bool spansTableAcross(RangeVector const& cells, bool rows)
{
    const RangeType across = rows ? RangeType::COLUMN : RangeType::ROW;
    return std::any_of(cells.begin(), cells.end(), [&](Range const& range) {
        if (range.type != across && range.type != RangeType::TABLE)
            return false;
        return (rows ? range.end_row : range.end_col) == INT_MAX;
    });
}

// What inserting (or duplicating) lines holds, measured on 40,000 and
// 100,000 rows of ten cells: for each line the selection names, its range in
// the selection after the step (a range per line), kept while the old
// selection and the step's lists go; for each new row, its place in the
// merged row list and in the row list it replaces, and for a copy its place
// in the list of copies made first; for each stored row that new columns
// widen, its new block (a quarter more, for the cells listed to build it)
// beside the old one, and an end for each new cell.
constexpr std::int64_t kInsertedSelectionLineBytes = 520;
constexpr std::int64_t kInsertedRowBytes = 16;
constexpr std::int64_t kCopiedRowBytes = 8;
constexpr std::int64_t kWidenedRowBytes = 64;
constexpr std::int64_t kNewCellEndBytes = 2;

// Throws std::bad_alloc when inserting times lines next to each line that
// ranges name (copies of them with copies set) cannot be given its memory.
// A copied row is weighed at the bytes a row stores, a copied column at its
// share of them.
void weighLineInsertion(TableModel& model, RangeVector const& ranges, bool rows, int times, bool copies)
{
    std::int64_t const lines = TableView::namedLines(model, ranges, rows);
    std::int64_t const added = lines * std::max(times, 1);
    std::int64_t const row_bytes = TableView::sampledRowBytes(model);
    if (rows) {
        std::int64_t const per_added = kInsertedRowBytes + (copies ? kCopiedRowBytes + row_bytes : 0);
        TableView::weighCellStep(1, lines * kInsertedSelectionLineBytes + added * per_added);
        return;
    }
    int const cols = std::max(model.columnCountModel(), 1);
    std::int64_t const new_block = row_bytes + (copies ? row_bytes * added / cols : 0);
    TableView::weighCellStep(model.rowCountModel(), kWidenedRowBytes + new_block * 5 / 4 + added * kNewCellEndBytes);
}

// What a removal of whole lines keeps beside its copies: the lines' raw and
// model indexes as they are listed, sorted and kept, about 32 bytes a line.
constexpr std::int64_t kRemovedLineIndexBytes = 32;

// Throws std::bad_alloc when a removal of the rows (or columns) that ranges
// name cannot be given its memory: the copies of the lines its undo keeps
// (by the table's average line) and their indexes.
void weighRemoval(TableModel& model, RangeVector const& ranges, bool rows)
{
    std::int64_t const lines = TableView::namedLines(model, ranges, rows);
    if (!rows && ColumnRowsSwap::worthBuilding(model)) {
        // The rows without the columns are built beside the table's and
        // held by the step in place of copies of the columns: each stored
        // row's block less the columns' share of it, the new block's heap
        // overhead (none where no column is left), and its place in the held
        // list.
        constexpr std::int64_t kBlockOverhead = 16;
        std::int64_t const cols = std::max(model.columnCountRaw(), 1);
        std::int64_t const kept = std::max<std::int64_t>(cols - lines, 0);
        std::int64_t const per_row = ColumnRowsSwap::kHeldRowBytes + (kept > 0 ? kBlockOverhead : 0);
        TableView::weighCellStep(1,
                                 model.tableData.rebuiltRowsBytes() * kept / cols
                                     + std::int64_t(model.rowCountRaw()) * per_row + lines * kRemovedLineIndexBytes);
        return;
    }
    TableView::weighCellStep(1, model.tableData.removalBytes(rows, lines) + lines * kRemovedLineIndexBytes);
}

// What a move of whole lines takes for each line of the span it touches
// (where each lands and from where, the rows set aside, the lines to fit)
// and for each line it names (the lists of the moved lines), measured.
constexpr std::int64_t kMovedSpanLineBytes = 40;
constexpr std::int64_t kMovedLineBytes = 16;

// Throws std::bad_alloc when a move of the rows (or columns) that ranges name
// cannot be given its memory. The span runs from the first line named, or
// the lines `reach_low` and `reach_high` when further out, to the last;
// lines stored as columns rebuild every stored row.
void weighMove(TableModel& model, RangeVector const& ranges, bool rows, qint64 reach_low, qint64 reach_high)
{
    int const count = rows ? model.rowCountModel() : model.columnCountModel();
    qint64 low = reach_low;
    qint64 high = reach_high;
    for (Range const& range : ranges) {
        if (range.type == RangeType::INVALID)
            continue;
        qint64 const first = std::max(rows ? range.row : range.col, 0);
        low = std::min(low, first);
        high =
            std::max<qint64>(high, std::max<qint64>(first, rows ? lastRowIn(range, count) : lastColIn(range, count)));
    }
    std::int64_t const span = high >= low ? high - low + 1 : 0;
    std::int64_t const named = TableView::namedLines(model, ranges, rows);
    std::int64_t rebuilt = model.tableData.storesAsRows(rows) ? 0 : model.tableData.rebuiltRowsBytes();
    // Rows built beside the window are held in a list of their own.
    if (!rows && ColumnRowsSwap::worthBuilding(model))
        rebuilt += std::int64_t(model.rowCountRaw()) * ColumnRowsSwap::kHeldRowBytes;
    std::int64_t const selection = std::int64_t(ranges.size()) * 2 * std::int64_t(sizeof(Range));
    TableView::weighCellStep(1, span * kMovedSpanLineBytes + named * kMovedLineBytes + rebuilt + selection);
}

// The lines a relative move reaches beyond those it names: each named line
// moves by delta.
void weighRelativeMove(TableModel& model, RangeVector const& ranges, bool rows, int delta)
{
    int const count = rows ? model.rowCountModel() : model.columnCountModel();
    qint64 low = INT_MAX;
    qint64 high = -1;
    for (Range const& range : ranges) {
        if (range.type == RangeType::INVALID)
            continue;
        low = std::min<qint64>(low, std::max(rows ? range.row : range.col, 0));
        high = std::max<qint64>(high, rows ? lastRowIn(range, count) : lastColIn(range, count));
    }
    if (high < 0)
        return;
    weighMove(model, ranges, rows, low + std::min(delta, 0), high + std::max(delta, 0));
}

// Builds a column step's new stored rows beside the window before the step
// is pushed (its buildColumnRows; a small table builds nothing and the step
// rebuilds its rows as it is made). False when the user stopped the build:
// nothing changed. Throws std::bad_alloc when the rows do not fit.
template <typename Command> bool prepareColumnRows(Command& command)
{
    std::atomic<bool> stop {false};
    RewriteOutcome const outcome = command.buildColumnRows(&stop);
    if (outcome == RewriteOutcome::OutOfMemory)
        throw std::bad_alloc();
    return outcome != RewriteOutcome::Stopped;
}

// What the search for empty lines among the listed ones keeps beside
// the lists: its mark for each listed line.
constexpr std::int64_t kEmptyMaskLineBytes = 4;

} // namespace

void TableView::insertRows(int count, bool before)
{
    if (!table_model)
        return;
    runUnlessOutOfMemory(QStringLiteral("change these rows"), [&] {
        weighLineInsertion(*table_model, table_model->selection, true, count, false);
        pushUndoCommand(new InsertRowsCommand(table_model, table_model->selection, count, before, true));
    });
}

void TableView::insertCols(int count, bool before)
{
    if (!table_model)
        return;
    runUnlessOutOfMemory(QStringLiteral("change these columns"), [&] {
        weighLineInsertion(*table_model, table_model->selection, false, count, false);
        auto command = std::make_unique<InsertColsCommand>(table_model, table_model->selection, count, before, true);
        if (prepareColumnRows(*command))
            pushUndoCommand(command.release());
    });
}

void TableView::removeRows(int count, RangeVector rows)
{
    if (!table_model)
        return;
    if (rows.empty())
        rows = table_model->selection;
    runUnlessOutOfMemory(QStringLiteral("change these rows"), [&] {
        weighRemoval(*table_model, rows, true);
        pushUndoCommand(new RemoveRowsCommand(table_model, std::move(rows), count, true));
    });
}

void TableView::removeCols(int count, RangeVector cols)
{
    if (!table_model)
        return;
    if (cols.empty())
        cols = table_model->selection;
    runUnlessOutOfMemory(QStringLiteral("change these columns"), [&] {
        weighRemoval(*table_model, cols, false);
        auto command = std::make_unique<RemoveColsCommand>(table_model, std::move(cols), count, true);
        if (prepareColumnRows(*command))
            pushUndoCommand(command.release());
    });
}

void TableView::removeEmptyRows(bool selected_cols_only)
{
    if (!table_model)
        return;
    runUnlessOutOfMemory(QStringLiteral("change these rows"), [&] {
        std::vector<int> rows;
        if (selected_cols_only) {
            TableView::weighListedLines(*table_model, table_model->selection, false, kEmptyMaskLineBytes);
            std::vector<int> cols;
            table_model->getOrderedSetOfSelectedCols(cols, RangeIndexType::MODEL, false);
            rows = table_model->getEmptyRowsModel(true, GetRowColMaskType::ONLY_LISTED, cols);
        } else {
            rows = table_model->getEmptyRowsModel(true, GetRowColMaskType::ALL, {});
        }
        if (rows.empty())
            return;
        pushUndoCommand(
            new RemoveRowsCommand(table_model, table_model->selection, table_model->getRawFromModelRows(rows), true));
    });
}

void TableView::removeEmptyCols(bool selected_rows_only)
{
    if (!table_model)
        return;
    runUnlessOutOfMemory(QStringLiteral("change these columns"), [&] {
        std::vector<int> cols;
        if (selected_rows_only) {
            TableView::weighListedLines(*table_model, table_model->selection, true, kEmptyMaskLineBytes);
            std::vector<int> rows;
            table_model->getOrderedSetOfSelectedRows(rows, RangeIndexType::MODEL, false);
            cols = table_model->getEmptyColumnsModel(true, GetRowColMaskType::ONLY_LISTED, rows);
        } else {
            cols = table_model->getEmptyColumnsModel(true, GetRowColMaskType::ALL, {});
        }
        if (cols.empty())
            return;
        pushUndoCommand(
            new RemoveColsCommand(table_model, table_model->selection, table_model->getRawFromModelCols(cols), true));
    });
}

void TableView::removeAllFilteredOutAndHiddenData()
{
    if (!table_model)
        return;
    pushUndoCommand(new RemoveAllFilteredOutAndHiddenDataCommand(table_model, table_model->selection, true));
}

void TableView::removeEmptyRowsColsAtEnd()
{
    if (!table_model)
        return;
    pushUndoCommand(new RemoveEmptyRowsColsAtEndCommand(table_model, table_model->selection, false));
}

void TableView::duplicateRows(bool before, int count)
{
    if (!table_model)
        return;
    runUnlessOutOfMemory(QStringLiteral("change these rows"), [&] {
        weighLineInsertion(*table_model, table_model->selection, true, count, true);
        pushUndoCommand(new DuplicateRowsCommand(table_model, table_model->selection, count, before, true));
    });
}

void TableView::duplicateColumns(bool before, int count)
{
    if (!table_model)
        return;
    runUnlessOutOfMemory(QStringLiteral("change these columns"), [&] {
        weighLineInsertion(*table_model, table_model->selection, false, count, true);
        auto command = std::make_unique<DuplicateColsCommand>(table_model, table_model->selection, count, before, true);
        if (prepareColumnRows(*command))
            pushUndoCommand(command.release());
    });
}

void TableView::moveRowContentsRelative(int delta)
{
    if (!table_model || delta == 0)
        return;
    RangeVector const& selection = table_model->selection;
    if (spansTableAcross(selection, true))
        return;
    if (delta < 0)
        delta = -std::min(firstLineNamed(selection, true), -delta);
    // A delta clamped to 0 leaves the command's push flag clear, and the push
    // discards it.
    runUnlessOutOfMemory(QStringLiteral("change these rows"), [&] {
        // A move clamped to no move is refused by the command: nothing to
        // weigh. The figure holds the command's copy of the selection.
        if (delta != 0)
            weighRelativeMove(*table_model, selection, true, delta);
        pushUndoCommand(new MoveRowsRelativeCommand(table_model, selection, delta, true));
    });
}

void TableView::moveColContentsRelative(int delta)
{
    if (!table_model || delta == 0)
        return;
    RangeVector const& selection = table_model->selection;
    if (spansTableAcross(selection, false))
        return;
    if (delta < 0)
        delta = -std::min(firstLineNamed(selection, false), -delta);
    runUnlessOutOfMemory(QStringLiteral("change these columns"), [&] {
        // A move clamped to no move is refused by the command: nothing to weigh.
        if (delta != 0)
            weighRelativeMove(*table_model, selection, false, delta);
        auto command = std::make_unique<MoveColsRelativeCommand>(table_model, selection, delta, true);
        if (prepareColumnRows(*command))
            pushUndoCommand(command.release());
    });
}

void TableView::moveRowContentsAbsolute(int row)
{
    if (!table_model || row == -1)
        return;
    runUnlessOutOfMemory(QStringLiteral("change these rows"), [&] {
        // A selection that spans the other axis is refused by the command:
        // nothing to weigh.
        if (!spansTableAcross(table_model->selection, true))
            weighMove(*table_model, table_model->selection, true, row, row);
        pushUndoCommand(new MoveRowsAbsoluteCommand(table_model, table_model->selection, row, true));
    });
}

void TableView::moveColContentsAbsolute(int col)
{
    if (!table_model || col == -1)
        return;
    runUnlessOutOfMemory(QStringLiteral("change these columns"), [&] {
        // A selection that spans the other axis is refused by the command:
        // nothing to weigh.
        if (!spansTableAcross(table_model->selection, false))
            weighMove(*table_model, table_model->selection, false, col, col);
        auto command = std::make_unique<MoveColsAbsoluteCommand>(table_model, table_model->selection, col, true);
        if (prepareColumnRows(*command))
            pushUndoCommand(command.release());
    });
}
