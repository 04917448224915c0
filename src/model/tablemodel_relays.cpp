/*
 * Passes requests about the table's layout, such as adding and removing lines, sizing, shifting
 * and scrolling, on as Qt signals, so that the code calling the model needs no link to whatever
 * carries them out. The relays hand their arguments on unchanged; some first drop a request whose
 * list is empty. Data flows outward except in one place, where a vector filled during the emit is
 * returned to the caller. One method does more than relay: it works out from a set of ranges which
 * rows and columns need fitting, then goes through the simpler relays.
 */
#include "tablemodel.h"

#include <algorithm>

// The numbers are not checked on the way: a count of zero still raises the signal, so receivers
// must cope with it.
void TableModel::insertRowsGui(int row, int count)
{
    emit insertRowsGuiSignal(row, count);
}
void TableModel::insertRowsGui(std::vector<int> rows)
{
    emit insertRowsGuiSignal(rows);
}
void TableModel::insertColsGui(int col, int count)
{
    emit insertColsGuiSignal(col, count);
}
void TableModel::insertColsGui(std::vector<int> cols)
{
    emit insertColsGuiSignal(cols);
}
void TableModel::removeRowsGui(int row, int count)
{
    emit removeRowsGuiSignal(row, count);
}
void TableModel::removeRowsGui(std::vector<int> rows)
{
    emit removeRowsGuiSignal(rows);
}
void TableModel::removeColsGui(int col, int count)
{
    emit removeColsGuiSignal(col, count);
}
void TableModel::removeColsGui(std::vector<int> cols)
{
    emit removeColsGuiSignal(cols);
}

void TableModel::enforceAutoFit()
{
    emit enforceAutoFitRowHeightsAllSignal();
    emit enforceAutoFitColWidthsAllSignal();
}

void TableModel::enforceAutoFitRowHeightsAll()
{
    emit enforceAutoFitRowHeightsAllSignal();
}
void TableModel::enforceAutoFitColWidthsAll()
{
    emit enforceAutoFitColWidthsAllSignal();
}
void TableModel::enforceAutoFitRowHeight(int row)
{
    emit enforceAutoFitRowHeightsAllSignal(row);
}
void TableModel::enforceAutoFitColWidth(int col)
{
    emit enforceAutoFitColWidthsAllSignal(col);
}
void TableModel::enforceAutoFitRowHeights(std::vector<int> rows)
{
    emit enforceAutoFitRowHeightsSignal(rows);
}
void TableModel::enforceAutoFitColWidths(std::vector<int> cols)
{
    emit enforceAutoFitColWidthsSignal(cols);
}

void TableModel::enforceAutoFit(std::vector<int> rows, std::vector<int> cols)
{
    // The axes are judged separately: with rows {4} and cols empty, only the height signal goes
    // out. The overloads that take one list send it even when empty.
    if (!rows.empty())
        emit enforceAutoFitRowHeightsSignal(rows);
    if (!cols.empty())
        emit enforceAutoFitColWidthsSignal(cols);
}

void TableModel::resizeRow(int row, int height)
{
    emit resizeRowSignal(row, height);
}
void TableModel::resizeCol(int col, int width)
{
    emit resizeColSignal(col, width);
}
// The two lists are meant to be read in step, yet their lengths are not compared here; matching
// them is up to the caller.
void TableModel::resizeRows(std::vector<int> rows, std::vector<int> heights)
{
    emit resizeRowsSignal(rows, heights);
}
void TableModel::resizeCols(std::vector<int> cols, std::vector<int> widths)
{
    emit resizeColsSignal(cols, widths);
}
void TableModel::resizeRowsBeforeInsert(std::vector<int> rows)
{
    emit resizeRowsBeforeInsertSignal(rows);
}
void TableModel::resizeColsBeforeInsert(std::vector<int> cols)
{
    emit resizeColsBeforeInsertSignal(cols);
}

std::vector<int> TableModel::shiftColWidthsForRemoval(std::vector<int> const& cols)
{
    // Nothing in this method fills the list, so it comes back empty unless a slot writes to it
    // through the signal before emit returns. A queued connection would run too late for that.
    std::vector<int> widths;
    if (!cols.empty())
        emit shiftColWidthsForRemovalSignal(cols, widths);
    return widths;
}
void TableModel::shiftColWidthsForInsertion(std::vector<int> const& cols, std::vector<int> const& widths)
{
    if (!cols.empty())
        emit shiftColWidthsForInsertionSignal(cols, widths);
}
void TableModel::shiftRowHeightsForInsertion(std::vector<int> const& rows)
{
    if (!rows.empty())
        emit shiftRowHeightsForInsertionSignal(rows);
}
void TableModel::shiftRowHeightsForRemoval(std::vector<int> const& rows)
{
    if (!rows.empty())
        emit shiftRowHeightsForRemovalSignal(rows);
}
void TableModel::moveColWidths(std::vector<int> const& cols, std::vector<int> const& places)
{
    // Only cols decides whether the signal is sent; places goes along as it is.
    if (!cols.empty())
        emit moveColWidthsSignal(cols, places);
}

void TableModel::scrollToMainCell(bool only_if_outside_view, bool keep_cell_on_edge)
{
    emit scrollToMainCellSignal(only_if_outside_view, keep_cell_on_edge);
}

void TableModel::scrollToRow(int row, bool only_if_outside_view, bool keep_cell_on_edge)
{
    emit scrollToRowSignal(row, only_if_outside_view, keep_cell_on_edge);
}

void TableModel::scrollToCol(int col, bool only_if_outside_view, bool keep_cell_on_edge)
{
    emit scrollToColSignal(col, only_if_outside_view, keep_cell_on_edge);
}

// Example: cells (3,2) and (3,5) with whole row 7 give touched rows {3,7}. Those rows are fitted
// by height, and the widths of all columns are fitted, since a whole row crosses them all.
void TableModel::enforceAutoFitOnModel(RangeVector const& ranges)
{
    bool const rows = ranges.hasRowCell();
    bool const cols = ranges.hasColCell();
    // Whole rows and whole columns together touch both axes in full, so collecting single lines
    // would gain nothing.
    if (ranges.hasTableCell() || (rows && cols)) {
        enforceAutoFit();
        return;
    }
    // What is left are cells and whole lines of one axis, so the rows and
    // columns touched are the starts of the ranges themselves. Concealed
    // lines have no model position and need no fitting.
    std::vector<int> touched_rows;
    std::vector<int> touched_cols;
    for (Range const& r : ranges) {
        // Only the place counts: a range's values may be a million cells.
        Range place;
        copyWithoutValues(place, r);
        place.end_row = r.end_row;
        place.end_col = r.end_col;
        const Range m = getModelRange(std::move(place));
        if (m.type == RangeType::INVALID)
            continue;
        // A whole column's row is merely where it starts, not a row to be fitted by itself; the
        // same holds for a whole row's column below.
        if (m.row >= 0 && m.type != RangeType::COLUMN)
            touched_rows.push_back(m.row);
        if (m.col >= 0 && m.type != RangeType::ROW)
            touched_cols.push_back(m.col);
    }
    // Sorting must come first, as std::unique drops only neighbouring duplicates: {5,2,5} becomes
    // {2,5,5}, then {2,5}.
    auto orderedSet = [](std::vector<int>& list) {
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    };
    orderedSet(touched_rows);
    orderedSet(touched_cols);
    if (rows) {
        enforceAutoFitRowHeights(touched_rows);
        enforceAutoFitColWidthsAll();
    } else if (cols) {
        enforceAutoFitRowHeightsAll();
        enforceAutoFitColWidths(touched_cols);
    } else {
        // Just cells here, so both lists are exact. If no range had a model position, both signals
        // still go out with empty lists.
        enforceAutoFitRowHeights(touched_rows);
        enforceAutoFitColWidths(touched_cols);
    }
}
