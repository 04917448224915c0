#pragma once

#include <memory>
#include <vector>

#include "direction.h"
#include "rewriterowscommand.h"
#include "tableundocommand.h"

// Copies every selected cell's value into its neighbour in one direction and
// grows the selection by one cell that way, so that repeating it fills a run.
// The cells it writes are worked out when it is built, from the values the
// table holds then: each destination receives its source's old value, and
// undo gives each destination its own old value back. Down and right are not
// bounded; cells written past the table grow it, and undo removes what the
// last redo appended. GUI thread only.
class DuplicateCellContentsCommand : public TableUndoCommand {
public:
    DuplicateCellContentsCommand(TableModel* model, RangeVector cells, Direction direction, bool select,
                                 QUndoCommand* parent = nullptr);
    // For a large duplicate: the table's rows as it leaves them, built
    // beforehand, which redo and undo swap with the table's; the lines whose
    // sizes it fits (rows for a duplicate up or down, else columns); and the
    // cells it writes that lie furthest down and furthest right, whose lines
    // redo shows, as a write of each cell shows them (the rows say how far
    // the table's own lines reach).
    DuplicateCellContentsCommand(TableModel* model, RangeVector cells, Direction direction, HeldRows rows,
                                 std::vector<int> fitted_lines, RangeVector edge_cells);
    ~DuplicateCellContentsCommand() override;

    void undo() override;
    void redo() override;

private:
    void extendSelection();
    void fitTouchedLines();

    // Single model cells: value is what redo writes, prev_value what undo
    // writes back.
    RangeVector targetCells;
    Direction direction;
    std::vector<int> fittedRows;
    std::vector<int> fittedCols;
    std::unique_ptr<HeldRowsSwap> swap;
    RangeVector edgeCells;
};
