#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "heldrows.h"
#include "tableundocommand.h"

class HeldRowsSwap;
class InsertColsCommand;

// Texts of cells parsed as tables, written as one step with the columns
// that the parsed tables spread over inserted first. The table's rows as
// they read after both were built beside the window: redo inserts the
// columns, each insert only counting its columns and moving what goes with
// them (widths, filters, hidden columns) while no row is made anew, then
// swaps the rows in; undo swaps them out and takes the columns away again.
// The inserts are made at their first redo, one after the other, as the
// columns stand then. Owned by the undo stack; GUI thread.
class ParseTableCommand : public TableUndoCommand {
public:
    // rows: built for the table with count empty columns after model column
    // col for each (col, count) of inserts, made in the order listed (right
    // to left). written: the model columns written, fitted after each redo
    // and undo.
    ParseTableCommand(TableModel* model, HeldRows rows, std::vector<std::pair<int, int>> inserts, RangeVector written);
    ~ParseTableCommand() override;

    void undo() override;
    void redo() override;

private:
    void fit();
    // The inserts undone, the last first.
    void takeColumnsOut();

    std::vector<std::pair<int, int>> inserts;
    std::vector<std::unique_ptr<InsertColsCommand>> insertSteps;
    // Whether each insert's last redo only counted its columns.
    std::vector<bool> countedOnly;
    std::unique_ptr<HeldRowsSwap> swap;
    RangeVector written;
};
