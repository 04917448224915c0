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

} // namespace

PasteCommand::PasteCommand(
    TableModel* model, RangeVector selection, RangeVector pasted, bool select, QUndoCommand* parent)
    : TableUndoCommand(model, selection, select, parent)
    , pastedCells(std::move(pasted))
{
    setText(QStringLiteral("PasteCommand"));
    // The command cells only give the selection back; they carry no values
    // to write.
    model->populateCellDataValues(cells, false, true);
    for (Range& range : cells)
        clearFirstValues(range);

    if (pastedCells.size() == 1) {
        // One value fills every selected range: cells, whole lines up to the
        // displayed size, blocks.
        targetCells = std::move(selection);
        for (Range& range : targetCells) {
            clearFirstValues(range);
            range.value = pastedCells.front().value;
        }
    } else {
        const int row = model->mainCell.row;
        const int col = model->mainCell.col;
        targetCells.reserve(pastedCells.size());
        for (const Range& pasted_cell : pastedCells) {
            Range& target = targetCells.emplace_back(pasted_cell);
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
    appendedRows = std::max(model->rowCountRaw() - rows_before, 0);
    appendedCols = std::max(model->columnCountRaw() - cols_before, 0);
    finishRedo(false);
}

void PasteCommand::undo()
{
    model->populateModel(targetCells, true, Range(RangeType::INVALID), false);
    RangeVector selection = cells;
    model->setSelection(selection, true);
    if (appendedRows > 0)
        model->removeRows(model->rowCountModel() - appendedRows, appendedRows, QModelIndex());
    if (appendedCols > 0)
        model->removeColumns(model->columnCountModel() - appendedCols, appendedCols, QModelIndex());
    model->enforceAutoFit();
    finishUndo(true);
}
