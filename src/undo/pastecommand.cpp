#include "pastecommand.h"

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
    // A block is laid whole from the main cell, whatever the selection: a
    // cell cut out of it that the block lands on is written too.
    block = std::move(pasted);
    blockRow = model->mainCell.row;
    blockCol = model->mainCell.col;
    model->readPastedCells(block, blockRow, blockCol, blockBefore, blockPastEnds);
}

void PasteCommand::writeCells(bool old_texts)
{
    if (block.isEmpty())
        model->populateModel(targetCells, old_texts, Range(RangeType::INVALID), false);
    else if (old_texts)
        model->restorePastedCells(block, blockBefore, blockPastEnds, blockRow, blockCol);
    else
        model->writePastedCells(block, blockRow, blockCol);
}

void PasteCommand::redo()
{
    int const rows_before = model->rowCountRaw();
    int const cols_before = model->columnCountRaw();
    try {
        writeCells(false);
        // The selection stays where it was at the paste, whatever the flag.
        RangeVector selection = cells;
        model->setSelection(selection, true);
        model->enforceAutoFit();
        model->enforceTableSize();
        recordAppendedLines(rows_before, cols_before);
        finishRedo(false);
    } catch (...) {
        // The system refused memory (or a size overflowed) part of the way:
        // the old texts go back and the lines written past the table go,
        // before the caller drops the step.
        takeBackPartialStep(false, rows_before, cols_before);
        throw;
    }
}

void PasteCommand::undo()
{
    // The lines the redo appended are the last ones of the table.
    int const rows_before = model->rowCountRaw() - appendedRows;
    int const cols_before = model->columnCountRaw() - appendedCols;
    try {
        writeCells(true);
        RangeVector selection = cells;
        model->setSelection(selection, true);
        removeAppendedLines();
        model->enforceAutoFit();
        finishUndo(true);
    } catch (...) {
        // Part of the way: the step stays done, so the pasted texts go back
        // where the undo had restored the old ones.
        takeBackPartialStep(true, rows_before, cols_before);
        throw;
    }
}

void PasteCommand::takeBackPartialStep(bool undoing, int rows_before, int cols_before)
{
    writeCells(!undoing);
    endTakeBack(undoing, rows_before, cols_before);
}
