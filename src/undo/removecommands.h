#pragma once

#include <utility>
#include <vector>

#include "filterdata.h"
#include "tableundocommand.h"

// What a removal of whole rows or columns keeps so that undo can put them back
// byte for byte: the raw lines (ascending, distinct, visible, stored), their
// cells as stored bytes in the storage's own orientation, their model
// positions and the runs of those, and the filter list before and after the
// removal. Fixed when the command is built; a plain value owned
// by the command.
struct RemovedLines {
    using Cells = std::vector<std::vector<char>>;

    std::vector<int> raw;
    std::vector<Cells> saved;
    std::vector<int> model;
    std::vector<std::pair<int, int>> modelBlocks;
    std::vector<FilterData> filtersBefore;
    std::vector<FilterData> filtersAfter;
    // Some filter sat on a removed line: redo and undo then re-evaluate what
    // the filters conceal.
    bool filterDropped = false;
};

// Removes whole rows. Built by the table operations from the selection (every
// selected row; whole columns and blocks take every visible row from their
// first row to the end of the data) or from a list of raw rows. Hidden and
// filtered-out rows and rows past the stored data are never removed. Redo
// selects one cell per removed run; undo re-inserts the saved rows at their
// raw positions and reselects the command cells. GUI thread only.
class RemoveRowsCommand : public TableUndoCommand {
public:
    RemoveRowsCommand(TableModel* model, RangeVector cells, int count, bool select, QUndoCommand* parent = nullptr);
    // raw_rows ascending and distinct.
    RemoveRowsCommand(TableModel* model, RangeVector cells, std::vector<int> raw_rows, bool select,
        QUndoCommand* parent = nullptr);
    ~RemoveRowsCommand() override;

    void undo() override;
    void redo() override;
    void populateFilterLists();

private:
    void saveLines(std::vector<int> raw_rows);

    RemovedLines lines;
    int count = 1;
};

// The column twin of RemoveRowsCommand.
class RemoveColsCommand : public TableUndoCommand {
public:
    RemoveColsCommand(TableModel* model, RangeVector cells, int count, bool select, QUndoCommand* parent = nullptr);
    // raw_cols ascending and distinct.
    RemoveColsCommand(TableModel* model, RangeVector cells, std::vector<int> raw_cols, bool select,
        QUndoCommand* parent = nullptr);
    ~RemoveColsCommand() override;

    void undo() override;
    void redo() override;
    void populateFilterLists();

private:
    void saveLines(std::vector<int> raw_cols);

    RemovedLines lines;
    int count = 1;
};
