#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "columnrowsswap.h"
#include "filterdata.h"
#include "linecopy.h"
#include "rowlengths.h"
#include "tableundocommand.h"

// What a removal of whole rows or columns keeps so that undo can put them back
// byte for byte: the raw lines (ascending, distinct, visible, stored), copies
// of them in the storage's own orientation (a block a stored row, a few a
// stored column; taken by the first redo, and only empty places where the
// command holds the stored rows without the lines), their model positions and the runs of those, and the
// filter list before and after the removal. Fixed when the command is built;
// a plain value owned by the command.
struct RemovedLines {
    std::vector<int> raw;
    // Whether the lines are stored as rows: redo then takes the stored rows
    // out whole and undo puts them back, with no copy kept; other lines
    // (stored columns) are copied here.
    bool storedRows = false;
    std::vector<LineCopy> saved;
    std::vector<int> model;
    std::vector<std::pair<int, int>> modelBlocks;
    std::vector<FilterData> filtersBefore;
    std::vector<FilterData> filtersAfter;
    // Some filter sat on a removed line: redo and undo then re-evaluate what
    // the filters conceal.
    bool filterDropped = false;
};

// Removes whole rows or columns: what the row and column commands share. Redo
// removes the saved lines and selects one cell per removed run; undo
// re-inserts them at their raw positions and reselects the command cells.
class RemoveLinesCommand : public TableUndoCommand {
public:
    ~RemoveLinesCommand() override;

    void undo() override;
    void redo() override;
    void populateFilterLists();
    // On a large table whose columns are stored across its rows, builds
    // beside the window the stored rows without the removed columns, which
    // redo and undo then swap in and out (no copies of the columns are
    // kept); Unsupported for rows and small tables, nothing held.
    RewriteOutcome buildColumnRows(std::atomic<bool>* stop);

protected:
    // raw_lines ascending and distinct; without them, the lines of the cells.
    RemoveLinesCommand(TableModel* model, RangeVector cells, bool rows, std::optional<std::vector<int>> raw_lines,
                       int count, bool select, QUndoCommand* parent);

private:
    void fitSizes();

    RemovedLines lines;
    // The stored rows redo took out, while the removal stands.
    TakenRows taken;
    // The widths the removed columns had when redo last removed them; undo
    // gives them back.
    std::vector<int> widths;
    // The rows that ended at or before a removed stored column, with their
    // counts of cells, which undo gives them back.
    RowLengths rowLengths;
    bool rows;
    int count = 1;
    // The stored rows of the other side, when built beside the window.
    ColumnRowsSwap columnRows;
    // Whether the first redo has saved what undo puts back.
    bool linesSaved = false;
};

// Removes whole rows. Built by the table operations from the selection (every
// selected row; whole columns and blocks take every visible row from their
// first row to the end of the data) or from a list of raw rows. Hidden and
// filtered-out rows and rows past the stored data are never removed. GUI
// thread only.
class RemoveRowsCommand : public RemoveLinesCommand {
public:
    RemoveRowsCommand(TableModel* model, RangeVector cells, int count, bool select, QUndoCommand* parent = nullptr);
    // raw_rows ascending and distinct.
    RemoveRowsCommand(TableModel* model, RangeVector cells, std::vector<int> raw_rows, bool select,
                      QUndoCommand* parent = nullptr);
};

// The column twin of RemoveRowsCommand.
class RemoveColsCommand : public RemoveLinesCommand {
public:
    RemoveColsCommand(TableModel* model, RangeVector cells, int count, bool select, QUndoCommand* parent = nullptr);
    // raw_cols ascending and distinct.
    RemoveColsCommand(TableModel* model, RangeVector cells, std::vector<int> raw_cols, bool select,
                      QUndoCommand* parent = nullptr);
};
