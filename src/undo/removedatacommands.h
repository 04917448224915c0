#pragma once

#include <utility>
#include <vector>

#include "filterdata.h"
#include "rowlengths.h"
#include "tableundocommand.h"

// Drops the empty rows and columns at the end of the stored table; undo puts
// as many empty ones back. The counts are taken when the command is built.
// Touches neither the auto-fit, the table size nor the sort marks. GUI thread
// only.
class RemoveEmptyRowsColsAtEndCommand : public TableUndoCommand {
public:
    RemoveEmptyRowsColsAtEndCommand(TableModel* model, RangeVector cells, bool select, QUndoCommand* parent = nullptr);
    ~RemoveEmptyRowsColsAtEndCommand() override;

    void undo() override;
    void redo() override;

private:
    int emptyRows = 0;
    int emptyCols = 0;
    // -1 when the first trailing empty row (column) is concealed: that axis
    // is then left alone.
    int firstModelRow = -1;
    int firstModelCol = -1;
    // What the last redo actually removed, which undo puts back: a concealed
    // row among the trailing ones is not removed.
    int removedRows = 0;
    int removedCols = 0;
};

// Deletes every concealed row and column (filtered out or hidden) and clears
// the filters and hidden lists; undo restores the deleted bytes, including the
// cells where a deleted row meets a deleted column, then the filters and
// hidden lists. The visible rows and columns keep their model indexes, so the
// selection stays. GUI thread only.
class RemoveAllFilteredOutAndHiddenDataCommand : public TableUndoCommand {
public:
    RemoveAllFilteredOutAndHiddenDataCommand(TableModel* model, RangeVector cells, bool select,
                                             QUndoCommand* parent = nullptr);
    ~RemoveAllFilteredOutAndHiddenDataCommand() override;

    void undo() override;
    void redo() override;

private:
    using Cells = std::vector<std::vector<char>>;

    std::vector<int> hiddenRowsBefore;
    std::vector<int> hiddenColsBefore;
    std::vector<FilterData> filtersBefore;
    std::vector<int> concealedRows;
    std::vector<int> concealedCols;
    // Each concealed row without the cells of the concealed columns, which the
    // saved columns hold, so that every cell comes back exactly once.
    std::vector<Cells> savedRows;
    // Each concealed column over every row, concealed rows included.
    std::vector<Cells> savedCols;
    // The rows whose count of cells the columns' return would not give back.
    RowLengths rowLengths;
};
