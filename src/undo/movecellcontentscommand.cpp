#include "movecellcontentscommand.h"

#include <algorithm>
#include <iterator>

#include "linemove.h"
#include "tablemodel.h"

namespace {

// The full stored value: never the shortened text the grid shows for a long
// cell, and the bytes of a cell whose text would not give them back. Empty
// past the table.
QVariant storedText(TableModel* model, int row, int col)
{
    return model->tableData.getStoredValueModel(row, col);
}

void writeText(TableModel* model, int row, int col, QVariant const& text)
{
    const QModelIndex index = model->index(row, col);
    if (index.isValid())
        model->setData(index, text, Qt::EditRole);
    else
        // Past the displayed size there is no index; storage still takes the
        // text, growing the table for one that is not empty.
        model->tableData.setStoredValueModel(row, col, text);
}

// Rotates the contents of one line's span (a row when along_rows, else a
// column) so that the block's cells, at the ascending distinct positions
// along the line, end up offset further on; values are the block's contents,
// read before anything was written. The cells in the span that are not in
// the block keep their order in the places the block leaves. Each displaced
// cell is read just before its place is written: in this order none is
// overwritten before it is read. The places written that lay past the end
// of their rows go into past_ends first, when given.
void rotateLine(TableModel* model, bool along_rows, int line, std::vector<int> const& positions,
                std::vector<QVariant> const& values, int offset, std::vector<TableModel::PastRowEnd>* past_ends)
{
    auto read = [&](int at) { return along_rows ? storedText(model, line, at) : storedText(model, at, line); };
    auto write = [&](int at, QVariant const& text) {
        if (along_rows)
            writeText(model, line, at, text);
        else
            writeText(model, at, line, text);
    };

    std::vector<int> gaps;
    for (std::size_t i = 1; i < positions.size(); ++i) {
        for (int at = positions[i - 1] + 1; at < positions[i]; ++at)
            gaps.push_back(at);
    }
    int const first = positions.front();
    int const last = positions.back();
    int const n = std::abs(offset);
    std::vector<int> displaced;
    std::vector<int> vacated;
    displaced.reserve(gaps.size() + std::size_t(n));
    vacated.reserve(gaps.size() + std::size_t(n));
    if (offset > 0) {
        displaced = gaps;
        for (int k = 1; k <= n; ++k)
            displaced.push_back(last + k);
        for (int k = 0; k < n; ++k)
            vacated.push_back(first + k);
        for (int gap : gaps)
            vacated.push_back(gap + n);
    } else {
        displaced.assign(gaps.rbegin(), gaps.rend());
        for (int k = 1; k <= n; ++k)
            displaced.push_back(first - k);
        for (int k = 0; k < n; ++k)
            vacated.push_back(last - k);
        for (auto it = gaps.rbegin(); it != gaps.rend(); ++it)
            vacated.push_back(*it - n);
    }
    if (past_ends) {
        auto keep = [&](int at) {
            if (along_rows)
                model->keepPastRowEnd(line, at, *past_ends);
            else
                model->keepPastRowEnd(at, line, *past_ends);
        };
        for (int at : vacated)
            keep(at);
        for (int at : positions)
            keep(at + offset);
    }
    for (std::size_t k = 0; k < displaced.size(); ++k)
        write(vacated[k], read(displaced[k]));
    for (std::size_t i = 0; i < positions.size(); ++i)
        write(positions[i] + offset, values[i]);
}

// The cells a redo moved, where they stand after it: single cells at their
// positions plus the offsets. Whole rows, columns and blocks reach to their
// ends or to the end of the table, counted as it was when the redo ran (rows, cols):
// moved as ranges, a block moved up or left would take in the line the
// rotation brought round to the end, and one moved down or right the lines
// the table grew by.
RangeVector movedCells(RangeVector const& cells, int row_offset, int col_offset, int rows, int cols)
{
    RangeVector out;
    auto add = [&](int row, int col) { out.emplace_back(row + row_offset, col + col_offset, RangeIndexType::MODEL); };
    for (Range const& range : cells) {
        switch (range.type) {
        case RangeType::CELL:
            add(range.row, range.col);
            break;
        case RangeType::ROW:
            for (int col = std::max(range.col, 0); col <= lastColIn(range, cols); ++col)
                add(range.row, col);
            break;
        case RangeType::COLUMN:
            for (int row = std::max(range.row, 0); row <= lastRowIn(range, rows); ++row)
                add(row, range.col);
            break;
        case RangeType::TABLE:
            for (int row = std::max(range.row, 0); row <= lastRowIn(range, rows); ++row) {
                for (int col = std::max(range.col, 0); col <= lastColIn(range, cols); ++col)
                    add(row, col);
            }
            break;
        case RangeType::INVALID:
            break;
        }
    }
    return out;
}

} // namespace

MoveCellContentsCommand::MoveCellContentsCommand(TableModel* model, RangeVector cells, int row_offset, int col_offset,
                                                 bool select, QUndoCommand* parent)
    : TableUndoCommand(model, std::move(cells), false, parent)
    , rowOffset(row_offset)
    , colOffset(col_offset)
{
    // Redo and undo select by themselves: the selections the base would copy
    // from the cells would never be shown.
    this->select = select;
    setText(QStringLiteral("MoveCellContentsCommand"));
    // A move along both axes at once is not a rotation of one line; no
    // caller asks for one.
    if (this->cells.empty() || (rowOffset != 0 && colOffset != 0)) {
        pushFlag = false;
        return;
    }
    // A block never moves above row 0 or left of column 0.
    if (rowOffset < 0) {
        RangeVector edge = this->cells;
        rowOffset = -std::min(model->findTopOccupiedRow(edge), -rowOffset);
    }
    if (colOffset < 0) {
        RangeVector edge = this->cells;
        colOffset = -std::min(model->findLeftmostOccupiedCol(edge), -colOffset);
    }
    if (rowOffset == 0 && colOffset == 0) {
        pushFlag = false;
        return;
    }

    auto linesToFit = [&](bool rows, int offset) {
        std::vector<int> lines;
        if (rows)
            model->getOrderedSetOfRows(lines, this->cells, RangeIndexType::MODEL);
        else
            model->getOrderedSetOfCols(lines, this->cells, RangeIndexType::MODEL);
        // The lines and the lines they move to, both ascending: merged, not
        // sorted again (a whole column's are a million).
        auto const moved = std::find_if(lines.begin(), lines.end(), [offset](int line) { return line + offset >= 0; });
        std::vector<int> to;
        to.reserve(std::size_t(lines.end() - moved));
        for (auto it = moved; it != lines.end(); ++it)
            to.push_back(*it + offset);
        std::vector<int> out;
        out.reserve(lines.size() + to.size());
        std::set_union(lines.begin(), lines.end(), to.begin(), to.end(), std::back_inserter(out));
        return out;
    };
    if (rowOffset != 0)
        rowsToFit = linesToFit(true, rowOffset);
    if (colOffset != 0)
        colsToFit = linesToFit(false, colOffset);
    populateFilterLists();
}

MoveCellContentsCommand::~MoveCellContentsCommand() = default;

void MoveCellContentsCommand::useRows(HeldRows rows)
{
    swap = std::make_unique<HeldRowsSwap>(std::move(rows));
}

void MoveCellContentsCommand::moveCellContents(RangeVector& cells, int colOffset, int rowOffset, TableModel* model,
                                               std::vector<TableModel::PastRowEnd>* past_ends)
{
    if (cells.empty())
        return;
    for (bool const along_rows : {true, false}) {
        int const offset = along_rows ? colOffset : rowOffset;
        if (offset == 0)
            continue;
        std::vector<RangeVector> groups;
        if (along_rows)
            model->getCellArrayByRows(groups, cells, false, false);
        else
            model->getCellArrayByCols(groups, cells, false, false);

        // The whole block is read before anything is written.
        std::vector<std::vector<QVariant>> values(groups.size());
        for (std::size_t g = 0; g < groups.size(); ++g) {
            values[g].reserve(groups[g].size());
            for (Range const& cell : groups[g])
                values[g].push_back(storedText(model, cell.row, cell.col));
        }
        std::vector<int> positions;
        for (std::size_t g = 0; g < groups.size(); ++g) {
            if (groups[g].empty())
                continue;
            positions.clear();
            for (Range const& cell : groups[g])
                positions.push_back(along_rows ? cell.col : cell.row);
            int const line = along_rows ? groups[g].front().row : groups[g].front().col;
            rotateLine(model, along_rows, line, positions, values[g], offset, past_ends);
        }
    }
}

// Filters follow the lines whose whole contents move: the rows of whole-row
// ranges for a move up or down, the columns of whole-column ranges for a move
// left or right, and for either the lines an unbounded block covers from its
// first one to the end of the table. A filter on a concealed line stays where it is,
// as the line's contents do.
void MoveCellContentsCommand::populateFilterLists()
{
    filtersBefore = model->filter_list;
    std::stable_sort(filtersBefore.begin(), filtersBefore.end(), sortFilterRowAscending);
    filtersAfter = filtersBefore;
    bool const rows = rowOffset != 0;
    int const offset = rows ? rowOffset : colOffset;
    // No filter to carry: the lines that move are not listed.
    if (offset == 0 || filtersBefore.empty())
        return;
    const RangeType whole_line = rows ? RangeType::ROW : RangeType::COLUMN;
    int const count = rows ? model->rowCountModel() : model->columnCountModel();
    std::vector<int> lines;
    for (Range const& range : cells) {
        if (range.type == whole_line) {
            lines.push_back(rows ? range.row : range.col);
        } else if (range.type == RangeType::TABLE && !isBoundedBlock(range)) {
            // A bounded block moves part of each line: its filters stay.
            int const first = std::max(rows ? range.row : range.col, 0);
            int const last = std::min(rows ? range.end_row : range.end_col, count - 1);
            for (int line = first; line <= last; ++line)
                lines.push_back(line);
        }
    }
    std::vector<int> distinct;
    Utilities::getOrderedSet(distinct, lines);
    if (distinct.empty() || distinct.front() < 0)
        return;
    filtersAfter = LineMove::byOffset(rows ? Qt::Vertical : Qt::Horizontal, std::move(distinct), offset)
                       .carryFilters(*model, filtersAfter, false);
}

void MoveCellContentsCommand::fitLines()
{
    if (!rowsToFit.empty())
        model->enforceAutoFitRowHeights(rowsToFit);
    if (!colsToFit.empty())
        model->enforceAutoFitColWidths(colsToFit);
}

void MoveCellContentsCommand::redo()
{
    int const raw_rows = model->rowCountRaw();
    int const raw_cols = model->columnCountRaw();
    modelRowsAtRedo = model->rowCountModel();
    modelColsAtRedo = model->columnCountModel();
    if (swap) {
        if (!swap->exchange(*model, true)) {
            setObsolete(true);
            return;
        }
    } else {
        RangeVector block = cells;
        pastEnds.clear();
        moveCellContents(block, colOffset, rowOffset, model, &pastEnds);
    }
    if (rowOffset != 0)
        model->moveSelectionVertically(cells, rowOffset);
    else
        model->moveSelectionHorizontally(cells, colOffset);
    // The display follows a table grown by the move and the moved selection.
    fitDisplay();
    RangeVector selection = model->selection;
    if (rowOffset < 0)
        model->scrollToRow(model->findTopOccupiedRow(selection), true, true);
    else if (rowOffset > 0)
        model->scrollToRow(model->findBottomOccupiedRow(selection, true), true, true);
    else if (colOffset < 0)
        model->scrollToCol(model->findLeftmostOccupiedCol(selection), true, true);
    else
        model->scrollToCol(model->findRightmostOccupiedCol(selection, true), true, true);
    fitLines();
    clearModelRowSortData();
    clearModelColSortData();
    model->setFilterListDontApply(filtersAfter);
    recordAppendedLines(raw_rows, raw_cols);
    emit model->updateFindReplaceMatchesSignal();
    model->saveAfterEdit();
}

void MoveCellContentsCommand::undo()
{
    if (swap) {
        if (!swap->exchange(*model, false)) {
            setObsolete(true);
            return;
        }
    } else {
        RangeVector block = movedCells(cells, rowOffset, colOffset, modelRowsAtRedo, modelColsAtRedo);
        moveCellContents(block, -colOffset, -rowOffset, model);
        // The move back leaves the cells as they were, but a row the move
        // grew keeps its new cells: the places that lay past its end give
        // it its length back.
        model->restorePastRowEnds(pastEnds);
    }
    RangeVector selection = cells;
    model->setSelection(selection, true);
    removeAppendedLines();
    fitDisplay();
    fitLines();
    model->setFilterListDontApply(filtersBefore);
    restoreRowSortDataToModel();
    restoreColSortDataToModel();
    emit model->updateFindReplaceMatchesSignal();
    model->saveAfterEdit();
}
