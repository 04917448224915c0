#pragma once

#include <memory>
#include <vector>

#include "heldrows.h"

#include "tableundocommand.h"

class HeldRowsSwap;
class InsertColsCommand;
class SetModelDataCommand;

// Writes looked-up values, optionally into new columns inserted in front of
// the leftmost looked-up column first. It runs two commands of its own, which
// do all the work and closing steps; they are not on the undo stack and live
// exactly as long as this one. Not pushed without cells. Owned by the undo
// stack; GUI thread.
class ColumnLookupCommand : public TableUndoCommand {
public:
    // The cells carry the looked-up values at their places after any
    // insertion; the selection is what the value writer shows when select
    // is set.
    ColumnLookupCommand(TableModel* model, RangeVector cells, RangeVector selection, bool insert, bool select,
                        QUndoCommand* parent = nullptr);
    // The looked-up values as the rows they give (once the new columns are
    // in, with insert: count columns at model column first), made beside
    // the window: redo inserts any columns and swaps the rows in, undo swaps
    // them out again and takes the columns away. The written columns are
    // fitted as a write of their cells fits them. With whole (and insert),
    // the rows are every stored row that the insert and the values change
    // (ColumnRowsSwap::completeRows): the insert swaps them in and out
    // itself, and no row is rebuilt on the window's thread.
    ColumnLookupCommand(TableModel* model, HeldRows rows, int first, int count, bool insert, RangeVector selection,
                        bool whole = false);
    ~ColumnLookupCommand() override;

    void undo() override;
    void redo() override;

    // Whether the values go in as a write of each cell rather than as rows
    // made for them.
    bool writesCellByCell() const { return valueChild != nullptr; }
    // For rows made for values in the columns from first on (of a table
    // that is not turned and conceals no column): whether each written
    // column takes any text. Redo then leaves the table as wide as a write
    // of each column in turn does, which shows the column before its texts
    // and, where the shown columns end with the stored ones, makes it the
    // table's own even when no text fills it.
    void setFilledColumns(std::vector<bool> filled) { filledColumns = std::move(filled); }

private:
    std::unique_ptr<InsertColsCommand> insertChild;
    std::unique_ptr<SetModelDataCommand> valueChild;
    std::unique_ptr<HeldRowsSwap> swap;
    bool insert;
    // The insert swaps in the rows with the values written.
    bool insertTakesRows = false;
    RangeVector lookupSelection;
    // The new columns, fitted after the swap.
    RangeVector writtenColumns;
    std::vector<bool> filledColumns;
};
