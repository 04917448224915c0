#pragma once

#include "tableundocommand.h"

// Writes values into cells: the first value set of each command cell on redo,
// the second (the old values) on undo. The two-vector form also carries
// further cells (the source of a move, for instance) that undo restores and
// that redo writes too when asked. Cells written past the end of the stored
// table grow it; undo removes exactly the rows and columns that grew. Rows,
// columns and blocks that run to the end of the table end where the display
// ended when the command was made, so that every redo writes the cells the
// first one wrote. Cells cut out of a range are never written.
// Owned by the undo stack (or by a column lookup as its child); GUI thread.
class SetModelDataCommand : public TableUndoCommand {
public:
    // With capture the old values are read now; without it the builder has
    // put them into the second value sets.
    SetModelDataCommand(TableModel* model, RangeVector cells, bool select, bool capture,
                        QUndoCommand* parent = nullptr);
    // Always reads the old values of both vectors. With the select flag the
    // redo selection is the cells and the undo selection the second cells.
    SetModelDataCommand(TableModel* model, RangeVector cells, RangeVector second_cells, bool write_second, bool select,
                        QUndoCommand* parent = nullptr);
    ~SetModelDataCommand() override;

    void undo() override;
    void redo() override;

    // For an edit that wrote into the table while the user typed, before the
    // command existed: the stored counts when the edit started, so that undo
    // also removes the rows and columns that the typing appended.
    void setRawCountsAtEditStart(int rows, int cols);

private:
    // After a redo that ran out of memory part of the way: the old values
    // back in the cells and the lines it appended (the counts before it)
    // taken away.
    void takeBackPartialRedo(int rows_before, int cols_before);

    RangeVector secondCells;
    bool writeSecond = false;
    int editStartRows = -1;
    int editStartCols = -1;
};
