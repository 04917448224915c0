#pragma once

#include <memory>

#include "tablemodel.h"
#include "tableundocommand.h"

// Writes values into cells: the first value set of each command cell on redo,
// the second (the old values) on undo. The two-vector form also carries
// further cells (the source of a move, for instance) that undo restores and
// that redo writes too when asked. Cells written past the end of the stored
// table grow it; undo removes exactly the rows and columns that grew. Rows,
// columns and blocks that run to the end of the table end where the display
// ended when the command was made, so that every redo writes the cells the
// first one wrote. Cells cut out of a range are never written. A redo or
// an undo that the system refuses memory part of the way (or whose size
// overflows) takes back what it wrote before the exception goes on, so that
// the table is as before it and the stack keeps the step where it was.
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

    // The redo selection worked out ahead (TableModel::prepareSelection of
    // it, beside the window for a selection of one range per cell of many
    // cells): the next redo takes it in as it is instead of putting the
    // ranges in order on the window's thread. Later redos work it out anew.
    void setPreparedRedoSelection(TableModel::PreparedSelection prepared);

private:
    // Writes the old values (undo) or the new ones (redo) into the cells,
    // in the order the step writes them.
    void writeValues(bool old_values);
    // After an undo took the appended columns back: gives the rows whose
    // old values lay past their ends (StoredCells::pastRowEnd) their lengths.
    void restorePastRowEnds();
    // After a redo or an undo that stopped part of the way: the other
    // side's values back in every cell (a cell the step had not reached yet
    // holds them already and is written alike), the selection and the lines
    // as they were before it (rows_before and cols_before: the raw counts
    // before the redo).
    void takeBackPartialStep(bool undoing, int rows_before, int cols_before);

    RangeVector secondCells;
    bool writeSecond = false;
    int editStartRows = -1;
    int editStartCols = -1;
    std::unique_ptr<TableModel::PreparedSelection> preparedRedoSelection;
};
