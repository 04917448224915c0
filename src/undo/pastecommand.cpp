#include "pastecommand.h"

#include <algorithm>
#include <climits>

#include "selectionlookup.h"
#include "tablemodel.h"

namespace {

// The block without the cells that land on a cell cut out of the selection:
// a cell that a range's extent covers but that the range excludes, and that
// no other range selects. The grid shows such a cell as not selected, and a
// paste leaves it as it was. The block is placed with its (0, 0) at (row, col).
PastedCells withoutCutOutCells(PastedCells block, RangeVector const& selection, int row, int col)
{
    bool const cuts = std::any_of(selection.begin(), selection.end(), [](Range const& range) {
        return !range.excluded_rows.empty() || !range.excluded_cols.empty();
    });
    if (!cuts)
        return block;
    SelectionLookup selected;
    selected.rebuild(selection);
    RangeVector extents = selection;
    for (Range& range : extents) {
        range.excluded_rows.clear();
        range.excluded_cols.clear();
    }
    SelectionLookup covered;
    covered.rebuild(extents);
    PastedCells kept;
    CellTexts const& texts = block.texts();
    block.forEachCell([&](qsizetype cell, qint64 block_row, qint64 block_col) {
        const qint64 at_row = block_row + row;
        const qint64 at_col = block_col + col;
        bool const cut_out = at_row >= 0 && at_col >= 0 && at_row <= INT_MAX && at_col <= INT_MAX
            && covered.contains(int(at_row), int(at_col)) && !selected.contains(int(at_row), int(at_col));
        if (!cut_out)
            kept.append(int(block_row), int(block_col), texts.utf8(cell));
    });
    return kept;
}

void clearFirstValues(Range& range)
{
    range.value = QVariant();
    range.values.clear();
    range.values_2d.clear();
}

void clearSecondValues(Range& range)
{
    range.prev_value = QVariant();
    range.prev_values.clear();
    range.prev_values_2d.clear();
}

// The command cells only give the selection back. The old values are kept
// once, by the paste; a copy here would be read for nothing (a whole
// selected column reads every row) and carried into the model's selection.
void keepPlacesOnly(RangeVector& cells)
{
    for (Range& range : cells) {
        clearFirstValues(range);
        clearSecondValues(range);
    }
}

} // namespace

PasteCommand::PasteCommand(TableModel* model, RangeVector selection, RangeVector pasted, bool select,
                           QUndoCommand* parent)
    : TableUndoCommand(model, selection, select, parent)
{
    setText(QStringLiteral("PasteCommand"));
    keepPlacesOnly(cells);
    if (pasted.size() == 1)
        fillSelection(std::move(selection), pasted.front().value);
    else
        placeBlock(PastedCells::fromRanges(pasted));
}

PasteCommand::PasteCommand(TableModel* model, RangeVector selection, PastedCells pasted, bool select,
                           QUndoCommand* parent)
    : TableUndoCommand(model, selection, select, parent)
{
    setText(QStringLiteral("PasteCommand"));
    keepPlacesOnly(cells);
    if (pasted.size() == 1)
        fillSelection(std::move(selection), QVariant(pasted.texts().text(0)));
    else
        placeBlock(std::move(pasted));
}

PasteCommand::~PasteCommand() = default;

void PasteCommand::fillSelection(RangeVector selection, QVariant value)
{
    // One value fills every selected range: cells, whole lines up to the
    // displayed size, blocks.
    targetCells = std::move(selection);
    model->pinToDisplayedSize(targetCells);
    for (Range& range : targetCells) {
        clearFirstValues(range);
        range.value = value;
    }
    model->populateCellDataValues(targetCells, false, true);
}

void PasteCommand::placeBlock(PastedCells pasted)
{
    blockRow = model->mainCell.row;
    blockCol = model->mainCell.col;
    block = withoutCutOutCells(std::move(pasted), cells, blockRow, blockCol);
    model->readPastedCells(block, blockRow, blockCol, blockBefore);
}

void PasteCommand::redo()
{
    int const rows_before = model->rowCountRaw();
    int const cols_before = model->columnCountRaw();
    if (block.isEmpty())
        model->populateModel(targetCells, false, Range(RangeType::INVALID), false);
    else
        model->writePastedCells(block, blockRow, blockCol);
    // The selection stays where it was at the paste, whatever the flag.
    RangeVector selection = cells;
    model->setSelection(selection, true);
    model->enforceAutoFit();
    model->enforceTableSize();
    recordAppendedLines(rows_before, cols_before);
    finishRedo(false);
}

void PasteCommand::undo()
{
    if (block.isEmpty())
        model->populateModel(targetCells, true, Range(RangeType::INVALID), false);
    else
        model->restorePastedCells(block, blockBefore, blockRow, blockCol);
    RangeVector selection = cells;
    model->setSelection(selection, true);
    removeAppendedLines();
    model->enforceAutoFit();
    finishUndo(true);
}
