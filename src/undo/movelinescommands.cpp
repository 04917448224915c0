#include "movelinescommands.h"

#include <algorithm>
#include <climits>
#include <numeric>

#include "linemove.h"
#include "tablemodel.h"

namespace {

// Whether some range reaches across every line of the moved axis: a whole
// column (a whole row for column moves) or a block. Such a selection names no
// line to move.
// Whether a range runs along the moved axis to the table's end: a whole
// column (row) or a block without an end there has no lines of its own to
// move. A bounded block or line, as a mouse or keyboard rectangle is held,
// names its lines as the single cells it stands for would.
bool spansOtherAxis(RangeVector const& cells, Qt::Orientation orientation)
{
    const RangeType across = orientation == Qt::Vertical ? RangeType::COLUMN : RangeType::ROW;
    return std::any_of(cells.begin(), cells.end(), [&](Range const& range) {
        if (range.type != across && range.type != RangeType::TABLE)
            return false;
        return (orientation == Qt::Vertical ? range.end_row : range.end_col) == INT_MAX;
    });
}

std::vector<int> consecutive(int first, int count)
{
    std::vector<int> out(std::size_t(std::max(count, 0)));
    std::iota(out.begin(), out.end(), first);
    return out;
}

std::vector<int> orderedSetOfLines(TableModel const& model, RangeVector const& cells, Qt::Orientation orientation)
{
    std::vector<int> lines;
    if (orientation == Qt::Vertical)
        model.getOrderedSetOfRows(lines, cells, RangeIndexType::MODEL);
    else
        model.getOrderedSetOfCols(lines, cells, RangeIndexType::MODEL);
    return lines;
}

std::vector<FilterData> filtersSortedByLine(TableModel const& model, Qt::Orientation orientation)
{
    std::vector<FilterData> filters = model.filter_list;
    std::stable_sort(filters.begin(), filters.end(),
                     orientation == Qt::Vertical ? sortFilterRowAscending : sortFilterColAscending);
    return filters;
}

bool moveModelLines(TableModel* model, Qt::Orientation orientation, std::vector<int> const& lines,
                    std::vector<int> const& places)
{
    if (lines.empty())
        return false;
    return orientation == Qt::Vertical ? model->moveRowsTo(lines, places) : model->moveColumnsTo(lines, places);
}

int& lineOf(Range& range, Qt::Orientation orientation)
{
    return orientation == Qt::Vertical ? range.row : range.col;
}

} // namespace

// ---- Relative moves -------------------------------------------------------------------------

MoveLinesRelativeCommand::MoveLinesRelativeCommand(TableModel* model, RangeVector cells, Qt::Orientation orientation,
                                                   int offset, bool select, QUndoCommand* parent)
    : TableUndoCommand(model, std::move(cells), false, parent)
    , orientation(orientation)
    , offset(offset)
{
    // Redo and undo select by themselves: the selections the base would copy
    // from the cells (three copies of what may be many thousands of ranges)
    // would never be shown.
    this->select = select;
    setText(rows() ? QStringLiteral("MoveRowsRelativeCommand") : QStringLiteral("MoveColsRelativeCommand"));
    if (offset == 0 || this->cells.empty() || spansOtherAxis(this->cells, orientation)) {
        pushFlag = false;
        return;
    }
    // With whole columns and blocks refused, the first selected line is the
    // top (leftmost) occupied one.
    selectedLines = orderedSetOfLines(*model, this->cells, orientation);
    if (selectedLines.empty() || selectedLines.front() < 0 || qint64(selectedLines.front()) + offset < 0) {
        selectedLines.clear();
        pushFlag = false;
        return;
    }
    int const low = std::min(selectedLines.front(), selectedLines.front() + offset);
    int const high = std::max(selectedLines.back(), selectedLines.back() + offset);
    linesToFit = consecutive(low, high - low + 1);
    populateFilterLists();
}

MoveLinesRelativeCommand::~MoveLinesRelativeCommand() = default;

void MoveLinesRelativeCommand::populateFilterLists()
{
    filtersBefore = filtersSortedByLine(*model, orientation);
    filtersAfter = LineMove::byOffset(orientation, selectedLines, offset).carryFilters(*model, filtersBefore, true);
}

std::vector<int> MoveLinesRelativeCommand::linesOf(RangeVector& cells) const
{
    std::vector<int> lines;
    if (rows())
        cells.getOrderedSetOfRowsRaw(lines);
    else
        cells.getOrderedSetOfColsRaw(lines);
    return lines;
}

void MoveLinesRelativeCommand::moveContents(RangeVector& cells, int offset)
{
    const std::vector<int> lines = linesOf(cells);
    std::vector<int> places = lines;
    for (int& place : places)
        place += offset;
    moveModelLines(model, orientation, lines, places);
}

// The selected lines by the offset, or back: what moveContents does with the
// command cells (or with them moved, and the offset negated), without
// reading the lines from the cells again.
void MoveLinesRelativeCommand::moveSelected(bool back)
{
    std::vector<int> places = selectedLines;
    for (int& place : places)
        place += offset;
    if (back) {
        columnRows.run(*model, [&] { moveModelLines(model, orientation, places, selectedLines); });
        model->tableData.restoreRowLengths(rowLengths);
        return;
    }
    model->tableData.recordingRowLengths(rowLengths, [&] {
        columnRows.run(*model, [&] { moveModelLines(model, orientation, selectedLines, places); });
    });
}

RewriteOutcome MoveLinesRelativeCommand::buildColumnRows(std::atomic<bool>* stop)
{
    ColumnRowPlan plan = ColumnRowPlan::removal({});
    std::vector<int> places = selectedLines;
    for (int& place : places)
        place += offset;
    if (rows() || !pushFlag || selectedLines.empty() || !ColumnRowsSwap::worthBuilding(*model)
        || !model->tableData.columnMovePlan(selectedLines, places, plan))
        return RewriteOutcome::Unsupported;
    return columnRows.build(*model, plan, stop);
}

void MoveLinesRelativeCommand::fitLines()
{
    if (rows())
        model->enforceAutoFitRowHeights(linesToFit);
    else
        model->enforceAutoFitColWidths(linesToFit);
}

void MoveLinesRelativeCommand::redo()
{
    int const raw_rows = model->rowCountRaw();
    int const raw_cols = model->columnCountRaw();
    moveSelected(false);
    fitLines();
    if (rows())
        model->moveSelectionVertically(cells, offset);
    else
        model->moveSelectionHorizontally(cells, offset);
    // The new selection is the selected lines moved: its top (leftmost) line
    // for a move up (left), its bottom (rightmost) one for a move down
    // (right). Read from the lines, not from a copy of a selection that may
    // hold many thousands of ranges.
    int const edge = offset < 0 ? selectedLines.front() + offset : selectedLines.back() + offset;
    if (rows())
        model->scrollToRow(edge, true, true);
    else
        model->scrollToCol(edge, true, true);
    model->enforceTableSize();
    clearModelRowSortData();
    clearModelColSortData();
    model->setFilterListDontApply(filtersAfter);
    recordAppendedLines(raw_rows, raw_cols);
    emit model->updateFindReplaceMatchesSignal();
    model->saveAfterEdit();
}

void MoveLinesRelativeCommand::undo()
{
    moveSelected(true);
    removeAppendedLines();
    model->setFilterListDontApply(filtersBefore);
    fitLines();
    model->setSelection(cells, true);
    model->scrollToMainCell(true, true);
    finishUndo(true);
}

MoveRowsRelativeCommand::MoveRowsRelativeCommand(TableModel* model, RangeVector cells, int offset, bool select,
                                                 QUndoCommand* parent)
    : MoveLinesRelativeCommand(model, std::move(cells), Qt::Vertical, offset, select, parent)
{
}

void MoveRowsRelativeCommand::moveContentsVertically(RangeVector& cells, int offset)
{
    moveContents(cells, offset);
}

MoveColsRelativeCommand::MoveColsRelativeCommand(TableModel* model, RangeVector cells, int offset, bool select,
                                                 QUndoCommand* parent)
    : MoveLinesRelativeCommand(model, std::move(cells), Qt::Horizontal, offset, select, parent)
{
}

void MoveColsRelativeCommand::moveContentsHorizontally(RangeVector& cells, int offset)
{
    moveContents(cells, offset);
}

// ---- Absolute moves -------------------------------------------------------------------------

MoveLinesAbsoluteCommand::MoveLinesAbsoluteCommand(TableModel* model, RangeVector cells, Qt::Orientation orientation,
                                                   int target, bool select, QUndoCommand* parent)
    : TableUndoCommand(model, std::move(cells), false, parent)
    , orientation(orientation)
    , target(target)
{
    // As for the relative moves, the base's selections would never be shown.
    this->select = select;
    setText(rows() ? QStringLiteral("MoveRowsAbsoluteCommand") : QStringLiteral("MoveColsAbsoluteCommand"));
    // A whole column or a block has no row of its own to gather (nor a whole
    // row or a block a column): refused as the relative moves refuse them.
    if (target < 0 || this->cells.empty() || spansOtherAxis(this->cells, orientation)) {
        pushFlag = false;
        return;
    }
    movedLines = orderedSetOfLines(*model, this->cells, orientation);
    populateFilterLists();
}

MoveLinesAbsoluteCommand::~MoveLinesAbsoluteCommand() = default;

void MoveLinesAbsoluteCommand::populateFilterLists()
{
    filtersBefore = filtersSortedByLine(*model, orientation);
    int const above = int(std::lower_bound(movedLines.begin(), movedLines.end(), target) - movedLines.begin());
    std::vector<int> places = consecutive(target - above, int(movedLines.size()));
    filtersAfter = LineMove(orientation, movedLines, std::move(places)).carryFilters(*model, filtersBefore, true);
}

RewriteOutcome MoveLinesAbsoluteCommand::buildColumnRows(std::atomic<bool>* stop)
{
    ColumnRowPlan plan = ColumnRowPlan::removal({});
    int const above = int(std::lower_bound(movedLines.begin(), movedLines.end(), target) - movedLines.begin());
    if (rows() || !pushFlag || movedLines.empty() || !ColumnRowsSwap::worthBuilding(*model)
        || !model->tableData.columnMovePlan(movedLines, consecutive(target - above, int(movedLines.size())), plan))
        return RewriteOutcome::Unsupported;
    return columnRows.build(*model, plan, stop);
}

std::vector<int> MoveLinesAbsoluteCommand::linesOf(RangeVector& cells) const
{
    return orderedSetOfLines(*model, cells, orientation);
}

void MoveLinesAbsoluteCommand::moveLines(RangeVector& cells, int target, int& above)
{
    const std::vector<int> lines = linesOf(cells);
    above = int(std::lower_bound(lines.begin(), lines.end(), target) - lines.begin());
    if (lines.empty())
        return;
    moveModelLines(model, orientation, lines, consecutive(target - above, int(lines.size())));
}

void MoveLinesAbsoluteCommand::fitLines()
{
    if (rows())
        model->enforceAutoFitRowHeightsAll();
    else
        model->enforceAutoFitColWidthsAll();
}

// The cells where the gathered lines put them: every line of a range lies in
// the ranges as a line of its own or as part of a block, and the lines of a
// block, all gathered, stay together, so each range moves whole by where its
// first line lands. A block's lines past the table's end are left out, and
// so are its cut-out cells, as when each of its lines is gathered alone.
RangeVector MoveLinesAbsoluteCommand::gatheredSelection() const
{
    bool const along = rows();
    const RangeType across = along ? RangeType::COLUMN : RangeType::ROW;
    int const line_count = along ? model->rowCountModel() : model->columnCountModel();
    RangeVector selection;
    selection.reserve(cells.size());
    for (Range const& range : cells) {
        Range moved = range;
        int first = lineOf(moved, orientation);
        if (range.type == across || range.type == RangeType::TABLE) {
            first = std::max(first, 0);
            int& end = along ? moved.end_row : moved.end_col;
            int const last = std::min(end, line_count - 1);
            if (last < first)
                continue;
            // A main cell's offset counts from the range's start.
            if (range.has_main_cell) {
                int const start = lineOf(moved, orientation);
                if (range.type == RangeType::TABLE) {
                    int& offset = along ? moved.main_cell_row : moved.main_cell_col;
                    offset += start - first;
                } else {
                    moved.main_cell_index += start - first;
                }
            }
            end = last;
            // A main cell on a line left out leaves with it.
            if (range.has_main_cell) {
                int const main_line = first
                    + (range.type == RangeType::TABLE ? (along ? moved.main_cell_row : moved.main_cell_col)
                                                      : moved.main_cell_index);
                if (main_line > last)
                    moved.has_main_cell = false;
            }
            moved.excluded_rows.clear();
            moved.excluded_cols.clear();
        }
        auto const rank = std::lower_bound(movedLines.begin(), movedLines.end(), first) - movedLines.begin();
        int const place = blockStart + int(rank);
        int const shift = place - first;
        lineOf(moved, orientation) = place;
        if (range.type == across || range.type == RangeType::TABLE) {
            int& end = along ? moved.end_row : moved.end_col;
            end += shift;
        }
        selection.push_back(std::move(moved));
    }
    return selection;
}

void MoveLinesAbsoluteCommand::redo()
{
    int const raw_rows = model->rowCountRaw();
    int const raw_cols = model->columnCountRaw();
    int const above = int(std::lower_bound(movedLines.begin(), movedLines.end(), target) - movedLines.begin());
    blockStart = target - above;
    if (!movedLines.empty()) {
        model->tableData.recordingRowLengths(rowLengths, [&] {
            columnRows.run(*model, [&] {
                moveModelLines(model, orientation, movedLines, consecutive(blockStart, int(movedLines.size())));
            });
        });
    }

    RangeVector selection = gatheredSelection();
    model->setFilterListDontApply(filtersAfter);
    fitLines();
    model->setSelection(selection, true);
    // Lines appended by the move fitted the display to the selection of the
    // moment, which a redo after other clicks is not: fitted again to the
    // moved cells, which may lie past the table's end.
    model->enforceTableSize();
    model->scrollToMainCell(true, false);
    clearModelRowSortData();
    clearModelColSortData();
    recordAppendedLines(raw_rows, raw_cols);
    emit model->updateFindReplaceMatchesSignal();
    model->saveAfterEdit();
}

void MoveLinesAbsoluteCommand::undo()
{
    if (!movedLines.empty()) {
        columnRows.run(*model, [&] {
            moveModelLines(model, orientation, consecutive(blockStart, int(movedLines.size())), movedLines);
        });
        model->tableData.restoreRowLengths(rowLengths);
    }
    model->setFilterListDontApply(filtersBefore);
    removeAppendedLines();
    fitLines();
    RangeVector selection = cells;
    model->setSelection(selection, true);
    // Removing the appended lines took them off the display too: the display
    // is fitted again, to the buffer, the minimum size and the cells of
    // before, which may lie past the table's end.
    model->enforceTableSize();
    model->scrollToMainCell(true, false);
    restoreRowSortDataToModel();
    restoreColSortDataToModel();
    emit model->updateFindReplaceMatchesSignal();
    model->saveAfterEdit();
}

MoveRowsAbsoluteCommand::MoveRowsAbsoluteCommand(TableModel* model, RangeVector cells, int target, bool select,
                                                 QUndoCommand* parent)
    : MoveLinesAbsoluteCommand(model, std::move(cells), Qt::Vertical, target, select, parent)
{
}

void MoveRowsAbsoluteCommand::moveRows(RangeVector& cells, int target, int& above)
{
    moveLines(cells, target, above);
}

MoveColsAbsoluteCommand::MoveColsAbsoluteCommand(TableModel* model, RangeVector cells, int target, bool select,
                                                 QUndoCommand* parent)
    : MoveLinesAbsoluteCommand(model, std::move(cells), Qt::Horizontal, target, select, parent)
{
}

void MoveColsAbsoluteCommand::moveCols(RangeVector& cells, int target, int& above)
{
    moveLines(cells, target, above);
}
