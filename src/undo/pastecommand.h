#pragma once

#include "celltexts.h"
#include "pastedcells.h"
#include "tablemodel.h"
#include "tableundocommand.h"

// Pastes cells: a block of two or more cells is written whole with its top
// left corner at the main cell, whatever the selection; a single pasted value
// goes into every selected range, passing over the cells a range cuts out of
// itself. The selection stays as it was at the paste. Cells pasted past the
// end of the stored table grow it; undo removes exactly what grew. A redo or
// an undo that the system refuses memory part of the way (or whose size
// overflows) takes back what it wrote before the exception goes on, so that
// the table is as before it and the stack keeps the step where it was.
// Owned by the undo stack; GUI thread.
class PasteCommand : public TableUndoCommand {
public:
    // The pasted cells are numbered from (0, 0) of the pasted block and
    // carry their values in the first value set.
    PasteCommand(TableModel* model, RangeVector selection, RangeVector pasted, bool select,
                 QUndoCommand* parent = nullptr);
    // The same with the block held compactly, as a paste of clipboard data
    // reads it.
    PasteCommand(TableModel* model, RangeVector selection, PastedCells pasted, bool select,
                 QUndoCommand* parent = nullptr);
    ~PasteCommand() override;

    void undo() override;
    void redo() override;

private:
    void fillSelection(RangeVector selection, QVariant value);
    void placeBlock(PastedCells block);
    // Writes the texts that stood there (undo) or the pasted ones (redo).
    void writeCells(bool old_texts);
    // After a redo or an undo that stopped part of the way: the other
    // side's texts back in every cell (a cell the step had not reached yet
    // holds them already and is written alike) and the lines as they were
    // before it (rows_before and cols_before: the raw counts before the
    // redo).
    void takeBackPartialStep(bool undoing, int rows_before, int cols_before);

    // One pasted value: the selected ranges with what redo writes (first
    // value sets) over what stood there (second).
    RangeVector targetCells;
    // A block: its texts, the model cell its (0, 0) goes to and the texts
    // its places held, one per pasted cell, and the places that lay past
    // the end of their rows. Nothing else per cell is kept.
    PastedCells block;
    CellTexts blockBefore;
    std::vector<TableModel::PastRowEnd> blockPastEnds;
    int blockRow = 0;
    int blockCol = 0;
};
