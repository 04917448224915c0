// Keyboard navigation of the main grid: moving the main cell and the whole
// selection, jumps to the table's edges, by a screen and by a block, and the
// commands that shape the selection (whole rows, columns or table, extending
// to an end, the rectangle from the main cell). Each reads the model's
// selection and main cell and hands the result back in one setSelection call.

#include "tableview.h"

#include <algorithm>
#include <climits>

#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>

#include "frozentableview.h"
#include "tablemodel.h"

namespace {

bool isVertical(Direction direction)
{
    return direction == Direction::UP || direction == Direction::DOWN;
}

// Brings one line of the main cell into view after a relative move. When the
// main cell has just left the frozen header lines, the view first jumps back
// so that the line sits half a viewport down: the grid may have been scrolled
// far away while the main cell sat in the strip.
void revealLine(QScrollBar* bar, QHeaderView const* header, int line, int old_line, int extent, bool frozen,
                int covered, int num_header_lines)
{
    int const line_top = header->sectionPosition(line);
    int const bottom_limit = line_top + header->sectionSize(line) - extent;
    int top_limit = std::max(0, line_top);
    if (frozen) {
        top_limit = std::max(0, line_top - covered);
        if (old_line < num_header_lines && line >= num_header_lines)
            bar->setValue(std::max(0, line_top - extent / 2));
    }
    if (bottom_limit > bar->sliderPosition())
        bar->setSliderPosition(bottom_limit);
    // Applied second, so that for a line taller than the viewport its top
    // edge wins.
    if (top_limit < bar->sliderPosition())
        bar->setSliderPosition(top_limit);
}

// The smallest start row (column) of the placed ranges; INT_MAX for none.
int topRow(RangeVector const& ranges)
{
    int top = INT_MAX;
    for (Range const& r : ranges) {
        if (r.type != RangeType::INVALID)
            top = std::min(top, r.row);
    }
    return top;
}

int leftCol(RangeVector const& ranges)
{
    int left = INT_MAX;
    for (Range const& r : ranges) {
        if (r.type != RangeType::INVALID)
            left = std::min(left, r.col);
    }
    return left;
}

// Moves one axis of a range by delta and keeps it inside 0..last. A set end
// travels with the start, so that blocks and bounded lines keep their shape;
// a range with a set end that ends up wholly outside is dropped (false), any
// other start is clamped. An open end (INT_MAX) reaches the table's end and
// stays open.
bool shiftAxis(int& start, int* end, int delta, int last)
{
    start += delta;
    if (end && *end != INT_MAX) {
        *end += delta;
        if (*end < 0 || start > last)
            return false;
    }
    start = std::clamp(start, 0, std::max(last, 0));
    return true;
}

void shiftExclusions(std::vector<int>& list, int delta, bool keep_minus_one)
{
    for (int& index : list) {
        if (!(keep_minus_one && index == -1))
            index += delta;
    }
}

// Moves every placed range of the list by (d_row, d_col), each held inside
// rows 0..last_row and columns 0..last_col, and drops the ranges that a move
// takes wholly out of that area. Exclusions name absolute lines, so they
// travel along; the -1 entries of a block stand for whole lines and stay.
void shiftRanges(RangeVector& ranges, int d_row, int d_col, int last_row, int last_col)
{
    RangeVector kept;
    kept.reserve(ranges.size());
    for (Range& r : ranges) {
        bool keep = true;
        switch (r.type) {
        case RangeType::CELL:
            keep = shiftAxis(r.row, nullptr, d_row, last_row) && shiftAxis(r.col, nullptr, d_col, last_col);
            break;
        case RangeType::ROW:
            keep = shiftAxis(r.row, nullptr, d_row, last_row) && shiftAxis(r.col, &r.end_col, d_col, last_col);
            shiftExclusions(r.excluded_cols, d_col, false);
            break;
        case RangeType::COLUMN:
            keep = shiftAxis(r.row, &r.end_row, d_row, last_row) && shiftAxis(r.col, nullptr, d_col, last_col);
            shiftExclusions(r.excluded_rows, d_row, false);
            break;
        case RangeType::TABLE:
            keep = shiftAxis(r.row, &r.end_row, d_row, last_row) && shiftAxis(r.col, &r.end_col, d_col, last_col);
            shiftExclusions(r.excluded_rows, d_row, true);
            shiftExclusions(r.excluded_cols, d_col, true);
            break;
        case RangeType::INVALID:
            break;
        }
        if (keep)
            kept.push_back(std::move(r));
    }
    ranges = std::move(kept);
}

Range block(int top, int bottom, int left, int right)
{
    Range r(RangeType::TABLE, RangeIndexType::MODEL);
    r.row = top;
    r.end_row = bottom;
    r.col = left;
    r.end_col = right;
    return r;
}

// The selection with every range extended to one end of its rows or
// columns. `first` is the first row (column) an upward (leftward) extension
// reaches, the first line after the header; `last` the last one a downward
// (rightward) extension reaches, the last data line. A cell or line gains the
// cells between it and that end as one block, so that extending a cell over
// a million rows costs one range; a range that spans the axis already only
// has its start (or a set end) moved.
RangeVector extendToEnd(RangeVector const& selection, Direction direction, int first, int last)
{
    bool const vertical = isVertical(direction);
    bool const backward = direction == Direction::UP || direction == Direction::LEFT;
    RangeVector out;
    out.reserve(selection.size() * 2);
    for (Range const& r : selection) {
        if (r.type == RangeType::INVALID)
            continue;
        // A range whose extent runs along the axis: it already spans it and is
        // reshaped rather than joined by a block.
        bool const spans = r.type == RangeType::TABLE || r.type == (vertical ? RangeType::COLUMN : RangeType::ROW);
        Range copy = r;
        if (spans) {
            int& start = vertical ? copy.row : copy.col;
            int& end = vertical ? copy.end_row : copy.end_col;
            if (backward)
                start = std::min(start, first);
            else if (end != INT_MAX && end < last)
                end = last;
            out.push_back(std::move(copy));
            continue;
        }
        // A cell, or a line across the axis: the block beside it has its
        // width (a cell's column, or the line's columns).
        int const at = vertical ? r.row : r.col;
        int const lo = backward ? first : at + 1;
        int const hi = backward ? at - 1 : last;
        if (lo <= hi) {
            if (vertical)
                out.push_back(block(lo, hi, r.col, r.type == RangeType::CELL ? r.col : r.end_col));
            else
                out.push_back(block(r.row, r.type == RangeType::CELL ? r.row : r.end_row, lo, hi));
        }
        out.push_back(std::move(copy));
    }
    return out;
}

// The runs of rows (columns) that a selection touches, as first and last
// line, ascending and apart (neither overlapping nor adjacent). A line or
// block that spans the axis without a set end stands for every line and is
// left out; a bounded one gives the lines it covers, up to `last`. Built
// from the ranges alone, never line by line.
std::vector<std::pair<int, int>> touchedRuns(RangeVector const& selection, bool rows, int last)
{
    std::vector<std::pair<int, int>> spans;
    spans.reserve(selection.size());
    for (Range const& r : selection) {
        if (r.type == RangeType::INVALID)
            continue;
        bool const spans_axis = r.type == RangeType::TABLE || r.type == (rows ? RangeType::COLUMN : RangeType::ROW);
        int const start = rows ? r.row : r.col;
        if (!spans_axis) {
            if (start >= 0)
                spans.emplace_back(start, start);
            continue;
        }
        int const end = rows ? r.end_row : r.end_col;
        if (end == INT_MAX)
            continue;
        if (std::max(start, 0) <= std::min(end, last))
            spans.emplace_back(std::max(start, 0), std::min(end, last));
    }
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<int, int>> runs;
    for (auto const& span : spans) {
        if (!runs.empty() && qint64(span.first) <= qint64(runs.back().second) + 1)
            runs.back().second = std::max(runs.back().second, span.second);
        else
            runs.push_back(span);
    }
    return runs;
}

} // namespace

// ---- Moves of the main cell and the selection ----------------------------------------

void TableView::moveSelectionRelative(int vertical, int horizontal)
{
    // An open editor commits first, also when the move is then refused.
    if ((context & Context::CELL_EDITING) != Context::NONE)
        stopEditing(true);
    if (!table_model)
        return;

    // No part of the selection may leave the table at the top or the left.
    const qint64 top = topRow(table_model->selection);
    const qint64 left = leftCol(table_model->selection);
    if ((top != INT_MAX && top + vertical < 0) || (left != INT_MAX && left + horizontal < 0))
        return;

    const Range old_main = table_model->mainCell;
    table_model->moveSelectionRelative(vertical, horizontal);
    Range const& new_main = table_model->mainCell;

    if (vertical != 0) {
        revealLine(verticalScrollBar(), verticalHeader(), new_main.row, old_main.row, viewport()->height(),
                   freeze_header_rows, frozenRowsHeight(), num_header_rows);
    }
    if (horizontal != 0) {
        revealLine(horizontalScrollBar(), horizontalHeader(), new_main.col, old_main.col, viewport()->width(),
                   freeze_header_cols, frozenColsWidth(), num_header_cols);
    }
    refreshView();
}

void TableView::moveSelectionRelativeSlot(int vertical, int horizontal)
{
    moveSelectionRelative(vertical, horizontal);
}

void TableView::moveSelectionAbsolute(int row, int col)
{
    // -1 (or any negative) keeps the main cell's own row or column.
    if (!table_model || (row < 0 && col < 0))
        return;
    Range cell = table_model->mainCell;
    if (row >= 0)
        cell.row = row;
    if (col >= 0)
        cell.col = col;
    // The caller scrolls.
    table_model->setSelection(cell);
}

void TableView::goToTop()
{
    if (!table_model)
        return;
    Range cell = table_model->mainCell;
    cell.row = 0;
    table_model->setSelection(cell);
    scrollToRow(cell.row, true, false);
}

void TableView::goToBottom()
{
    if (!table_model)
        return;
    // The last data row: the buffer rows below it hold nothing to go to.
    Range cell = table_model->mainCell;
    cell.row = std::max(table_model->rowCountModel() - 1, 0);
    table_model->setSelection(cell);
    scrollToRow(cell.row, true, false);
}

void TableView::goToFarLeft()
{
    if (!table_model)
        return;
    Range cell = table_model->mainCell;
    cell.col = 0;
    table_model->setSelection(cell);
    scrollToCol(cell.col, true, false);
}

void TableView::goToFarRight()
{
    if (!table_model)
        return;
    Range cell = table_model->mainCell;
    cell.col = std::max(table_model->columnCountModel() - 1, 0);
    table_model->setSelection(cell);
    scrollToCol(cell.col, true, false);
}

void TableView::moveSelectionOneScreen(Direction direction)
{
    if (!table_model)
        return;
    Range cell = table_model->mainCell;
    bool const backward = direction == Direction::UP || direction == Direction::LEFT;
    // Half a viewport beyond the near or the far edge, in viewport
    // coordinates; the view never reorders sections, so the visual index is
    // the model index.
    if (isVertical(direction)) {
        int const h = viewport()->height();
        int const row = verticalHeader()->visualIndexAt(backward ? (h * -1) / 2 : (h * 3) / 2);
        cell.row = row >= 0 ? row : (backward ? 0 : std::max(table_model->rowCount() - 1, 0));
    } else {
        int const w = viewport()->width();
        int const col = horizontalHeader()->visualIndexAt(backward ? (w * -1) / 2 : (w * 3) / 2);
        cell.col = col >= 0 ? col : (backward ? 0 : std::max(table_model->columnCount() - 1, 0));
    }
    table_model->setSelection(cell);
    scrollToMainCell(true, false);
}

void TableView::moveSelectionByBlock(Direction direction)
{
    if (!table_model)
        return;
    RangeVector ranges = table_model->selection;
    Range main_cell = table_model->mainCell;
    Range target;
    table_model->getNextBlockLocation(main_cell, target, direction);
    bool const vertical = isVertical(direction);
    int const offset = vertical ? target.row - main_cell.row : target.col - main_cell.col;
    // The selection keeps its shape and travels with the main cell; nothing
    // may end up before row 0 or column 0.
    int const d_row = vertical ? offset : 0;
    int const d_col = vertical ? 0 : offset;
    shiftRanges(ranges, d_row, d_col, INT_MAX, INT_MAX);
    main_cell.row = std::max(main_cell.row + d_row, 0);
    main_cell.col = std::max(main_cell.col + d_col, 0);
    // The explicit main cell lets the model mark the ranges that hold it anew
    // (a clamped start would spoil their old offsets) and resets the history
    // of keyboard extension steps.
    table_model->setSelection(main_cell, ranges);
    refreshView();
}

void TableView::moveSelectionToEndOfTable(Direction direction)
{
    if (!table_model)
        return;
    int const last_row = std::max(table_model->rowCount() - 1, 0);
    int const last_col = std::max(table_model->columnCount() - 1, 0);
    const Range old_main = table_model->mainCell;
    Range new_main = old_main;
    switch (direction) {
    case Direction::UP:
        new_main.row = 0;
        break;
    case Direction::DOWN:
        new_main.row = last_row;
        break;
    case Direction::LEFT:
        new_main.col = 0;
        break;
    case Direction::RIGHT:
        new_main.col = last_col;
        break;
    }
    RangeVector ranges = table_model->selection;
    // Ranges beyond the main cell would pass the table's edge: they are held
    // inside the displayed table (or dropped when wholly outside), so that no
    // range has a negative index and repeating the move cannot grow the table.
    shiftRanges(ranges, new_main.row - old_main.row, new_main.col - old_main.col, last_row, last_col);
    table_model->setSelection(new_main, ranges);
    refreshView();
}

// ---- Whole rows, columns and the table -----------------------------------------------

void TableView::selectRow(int row)
{
    if (!table_model || row < 0)
        return;
    Range main_cell(row, 0, RangeIndexType::MODEL);
    RangeVector ranges {Range(row, RangeType::ROW, RangeIndexType::MODEL)};
    table_model->setSelection(main_cell, ranges);
}

void TableView::selectCol(int col)
{
    if (!table_model || col < 0)
        return;
    Range main_cell(0, col, RangeIndexType::MODEL);
    RangeVector ranges {Range(col, RangeType::COLUMN, RangeIndexType::MODEL)};
    table_model->setSelection(main_cell, ranges);
}

void TableView::selectEntireTable()
{
    if (!table_model)
        return;
    // A shown analysis window that holds the focus (rather than this grid, its
    // strips or its editor) takes Select All for itself.
    if (file_analysis_window && file_analysis_window->isVisible()) {
        QWidget const* focus = QApplication::focusWidget();
        if (!focus || (focus != this && !isAncestorOf(focus))) {
            emit selectAllInAnalysisWindowSignal();
            return;
        }
    }
    Range main_cell = table_model->mainCell;
    RangeVector ranges {Range(RangeType::TABLE, RangeIndexType::MODEL)};
    table_model->setSelection(main_cell, ranges);
    refreshView();
}

void TableView::onTopLeftCornerButtonClicked()
{
    selectEntireTable();
}

void TableView::addWholeTableToSelection()
{
    if (!table_model)
        return;
    table_model->addCellToSelection(Range(RangeType::TABLE, RangeIndexType::MODEL));
    refreshView();
}

void TableView::onTopLeftCornerButtonCtrlClicked()
{
    addWholeTableToSelection();
}

void TableView::selectEntireLines(bool rows, bool header_excluded)
{
    if (!table_model)
        return;
    int const last = rows ? table_model->rowCount() - 1 : table_model->columnCount() - 1;
    const std::vector<std::pair<int, int>> runs = touchedRuns(table_model->selection, rows, last);
    // Only open-ended lines and blocks: they cover every line already.
    if (runs.empty())
        return;
    // A header-excluded row starts after the header columns, a column after
    // the header rows.
    int const first = header_excluded ? std::max(rows ? num_header_cols : num_header_rows, 0) : 0;
    // A range for each run of lines (a whole line for a run of one, a block
    // of whole lines otherwise: the same cells as a line each), and the
    // selection's lookup of it: about a kilobyte a range measured.
    if (!runUnlessOutOfMemory(QStringLiteral("select these lines"),
                              [&] { weighCellStep(std::int64_t(runs.size()), 1024); }))
        return;
    RangeVector ranges;
    ranges.reserve(runs.size());
    for (auto const& [begin, end] : runs) {
        if (begin == end) {
            Range& line = ranges.emplace_back(begin, rows ? RangeType::ROW : RangeType::COLUMN, RangeIndexType::MODEL);
            if (rows)
                line.col = first;
            else
                line.row = first;
            continue;
        }
        Range& block = ranges.emplace_back(RangeType::TABLE, RangeIndexType::MODEL);
        if (rows) {
            block.row = begin;
            block.end_row = end;
            block.col = first;
        } else {
            block.col = begin;
            block.end_col = end;
            block.row = first;
        }
    }
    Range main_cell = table_model->mainCell;
    table_model->setSelection(main_cell, ranges);
    emit addContextSignal(Context::MULTI_SELECTION);
    refreshView();
}

void TableView::selectEntireRows()
{
    selectEntireLines(true, false);
}

void TableView::selectEntireCols()
{
    selectEntireLines(false, false);
}

void TableView::selectEntireRowsHeaderExcluded()
{
    selectEntireLines(true, true);
}

void TableView::selectEntireColsHeaderExcluded()
{
    selectEntireLines(false, true);
}

// ---- Extending the selection ------------------------------------------------------------

// The data counts bound the downward and rightward extensions: buffer lines
// are never added. The main cell stays where it is.

void TableView::extendSelectionToEnd(Direction direction)
{
    if (!table_model)
        return;
    int first = 0;
    int last = 0;
    switch (direction) {
    case Direction::UP:
        first = std::max(num_header_rows, 0);
        break;
    case Direction::DOWN:
        last = table_model->rowCountModel() - 1;
        break;
    case Direction::LEFT:
        first = std::max(num_header_cols, 0);
        break;
    case Direction::RIGHT:
        last = table_model->columnCountModel() - 1;
        break;
    }
    RangeVector ranges = extendToEnd(table_model->selection, direction, first, last);
    Range main_cell = table_model->mainCell;
    table_model->setSelection(main_cell, ranges);
    refreshView();
}

void TableView::selectUpToTopOfColumnHeaderExcluded()
{
    extendSelectionToEnd(Direction::UP);
}

void TableView::selectDownToBottomOfColumn()
{
    extendSelectionToEnd(Direction::DOWN);
}

void TableView::selectLeftToStartOfRowHeaderExcluded()
{
    extendSelectionToEnd(Direction::LEFT);
}

void TableView::selectRightToEndOfRow()
{
    extendSelectionToEnd(Direction::RIGHT);
}

void TableView::selectFromMainCellTo(int row, int col)
{
    if (!table_model)
        return;
    Range main_cell = table_model->mainCell;
    // -1 stands for the main cell's own row or column.
    if (row < 0)
        row = main_cell.row;
    if (col < 0)
        col = main_cell.col;
    int const top = std::min(row, main_cell.row);
    int const bottom = std::max(row, main_cell.row);
    int const left = std::min(col, main_cell.col);
    int const right = std::max(col, main_cell.col);
    // A block whose end lies past the display reads as reaching to the end
    // and grows nothing, so a target beyond the displayed table is shown
    // first: the display grows to hold it as it does for a selected cell.
    if (bottom >= table_model->rowCount() || right >= table_model->columnCount()) {
        RangeVector corner {Range(bottom, right, RangeIndexType::MODEL)};
        table_model->setSelection(main_cell, corner);
        table_model->enforceTableSize();
    }
    // One block, not a range per cell: a rectangle over a million rows costs
    // one Range.
    RangeVector ranges;
    if (top == bottom && left == right)
        ranges.emplace_back(top, left, RangeIndexType::MODEL);
    else
        ranges.push_back(block(top, bottom, left, right));
    table_model->setSelection(main_cell, ranges);
}

// ---- The main cell ---------------------------------------------------------------------------

Range TableView::getMainCell(bool with_value)
{
    if (!table_model)
        return Range(0, 0, RangeIndexType::MODEL);
    Range cell = table_model->mainCell;
    if (with_value)
        table_model->populateCellDataValues(cell, true, false);
    return cell;
}

void TableView::setMainCell(Range cell)
{
    if (table_model)
        table_model->setMainCell(cell);
}

void TableView::setMainCellAsSelection(Range cell)
{
    if (table_model)
        table_model->setSelection(cell);
}

void TableView::makeFirstCellMainIfNoMain(RangeVector& ranges)
{
    if (ranges.empty())
        return;
    bool const marked = std::any_of(ranges.begin(), ranges.end(), [](Range const& r) { return r.has_main_cell; });
    if (marked)
        return;
    // A line or block marked as holding the main cell names it by its
    // offset: its first cell. Left unset, the selection made of it would put
    // the main cell before the table.
    Range& first = ranges.front();
    first.has_main_cell = true;
    if (first.type == RangeType::ROW || first.type == RangeType::COLUMN) {
        first.main_cell_index = 0;
    } else if (first.type == RangeType::TABLE) {
        first.main_cell_row = 0;
        first.main_cell_col = 0;
    }
}
