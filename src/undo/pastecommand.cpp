#include "pastecommand.h"

#include <algorithm>

#include "tablemodel.h"

namespace {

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

} // namespace

PasteCommand::PasteCommand(
    TableModel* model, RangeVector selection, RangeVector pasted, bool select, QUndoCommand* parent)
    : TableUndoCommand(model, selection, select, parent)
{
    setText(QStringLiteral("PasteCommand"));
    // The command cells only give the selection back. The old values are
    // kept once, in the target cells; a copy here would be read for nothing
    // (a whole selected column reads every row) and carried into the model's
    // selection.
    for (Range& range : cells) {
        clearFirstValues(range);
        clearSecondValues(range);
    }

    if (pasted.size() == 1) {
        // One value fills every selected range: cells, whole lines up to the
        // displayed size, blocks.
        targetCells = std::move(selection);
        for (Range& range : targetCells) {
            clearFirstValues(range);
            range.value = pasted.front().value;
        }
    } else {
        const int row = model->mainCell.row;
        const int col = model->mainCell.col;
        targetCells = std::move(pasted);
        for (Range& target : targetCells) {
            target.row += row;
            target.col += col;
            target.index_type = RangeIndexType::MODEL;
        }
    }
    model->populateCellDataValues(targetCells, false, true);
}

PasteCommand::~PasteCommand() = default;

void PasteCommand::redo()
{
    const int rows_before = model->rowCountRaw();
    const int cols_before = model->columnCountRaw();
    model->populateModel(targetCells, false, Range(RangeType::INVALID), false);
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
    model->populateModel(targetCells, true, Range(RangeType::INVALID), false);
    RangeVector selection = cells;
    model->setSelection(selection, true);
    removeAppendedLines();
    model->enforceAutoFit();
    finishUndo(true);
}
