#include "removedatacommands.h"

#include <algorithm>
#include <utility>

#include "backgrounddisposal.h"
#include "rangevector.h"
#include "tablemodel.h"

// ---- RemoveEmptyRowsColsAtEndCommand ----------------------------------------------------

RemoveEmptyRowsColsAtEndCommand::RemoveEmptyRowsColsAtEndCommand(TableModel* model, RangeVector cells, bool select,
                                                                 QUndoCommand* parent)
    : TableUndoCommand(model, std::move(cells), select, parent)
    , emptyRows(model->numEmptyRowsRawAtEnd())
    , emptyCols(model->numEmptyColumnsRawAtEnd())
{
    setText(QStringLiteral("RemoveEmptyRowsColsAtEndCommand"));
    firstModelRow = model->tableData.getModelFromRawRow(model->rowCountRaw() - emptyRows, false, false);
    firstModelCol = model->tableData.getModelFromRawCol(model->columnCountRaw() - emptyCols, false, false);
}

RemoveEmptyRowsColsAtEndCommand::~RemoveEmptyRowsColsAtEndCommand() = default;

void RemoveEmptyRowsColsAtEndCommand::redo()
{
    int const raw_rows = model->rowCountRaw();
    model->removeRows(firstModelRow, emptyRows, QModelIndex());
    removedRows = raw_rows - model->rowCountRaw();
    int const raw_cols = model->columnCountRaw();
    model->removeColumns(firstModelCol, emptyCols, QModelIndex());
    removedCols = raw_cols - model->columnCountRaw();
    if (select) {
        RangeVector selection = redoSelection;
        model->setSelection(selection, true);
    }
    // The display lost the lines and is left at that size: a selection that
    // reached into them ends at its edge.
    model->cutSelectionToDisplay();
    emit model->updateFindReplaceMatchesSignal();
    model->saveAfterEdit();
}

void RemoveEmptyRowsColsAtEndCommand::undo()
{
    model->insertRows(firstModelRow, removedRows, QModelIndex());
    model->insertColumns(firstModelCol, removedCols, QModelIndex());
    if (select) {
        RangeVector selection = undoSelection;
        model->setSelection(selection, true);
    }
    emit model->updateFindReplaceMatchesSignal();
    model->saveAfterEdit();
}

// ---- RemoveAllFilteredOutAndHiddenDataCommand --------------------------------------------

// Undo applies the filter list again: the lines shown now although they fail
// their filters (written since the filters were applied) are kept as
// exceptions, so that it conceals what is concealed now and no more.
RemoveAllFilteredOutAndHiddenDataCommand::RemoveAllFilteredOutAndHiddenDataCommand(TableModel* model, RangeVector cells,
                                                                                   bool select, QUndoCommand* parent)
    : TableUndoCommand(model, std::move(cells), select, parent)
    , hiddenRowsBefore(model->getHiddenRows())
    , hiddenColsBefore(model->getHiddenCols())
    , filtersBefore(model->filtersKeepingShownLines())
{
    setText(QStringLiteral("RemoveAllFilteredOutAndHiddenDataCommand"));
    TableData const& table = model->tableData;
    table.getConcealedRowsRaw(concealedRows, false);
    table.getConcealedColsRaw(concealedCols, false);
    std::sort(concealedRows.begin(), concealedRows.end());
    std::sort(concealedCols.begin(), concealedCols.end());

    // Read in the storage's orientation, which is how the lines are removed
    // and put back: on a transposed table the table's rows are stored columns.
    bool const transposed = table.isTransposed();
    savedRows.reserve(concealedRows.size());
    for (int raw : concealedRows) {
        Cells line;
        if (transposed)
            table.getCol(line, raw, false, GetRowColMaskType::ALL_EXCEPT_LISTED, concealedCols);
        else
            table.getRow(line, raw, false, GetRowColMaskType::ALL_EXCEPT_LISTED, concealedCols);
        savedRows.push_back(std::move(line));
    }
    savedCols.reserve(concealedCols.size());
    for (int raw : concealedCols) {
        Cells line;
        if (transposed)
            table.getRow(line, raw, false, GetRowColMaskType::ALL, {});
        else
            table.getCol(line, raw, false, GetRowColMaskType::ALL, {});
        savedCols.push_back(std::move(line));
    }
}

RemoveAllFilteredOutAndHiddenDataCommand::~RemoveAllFilteredOutAndHiddenDataCommand()
{
    // The deleted lines' bytes, a vector a cell: as many as a table's, freed
    // on the disposal thread when the step goes.
    if (!savedRows.empty() || !savedCols.empty())
        BackgroundDisposal::dispose(std::make_pair(std::move(savedRows), std::move(savedCols)));
}

void RemoveAllFilteredOutAndHiddenDataCommand::redo()
{
    model->setAndApplyFilterAndHiddenArraysList({}, {}, {});

    // Each axis in one pass, however scattered the concealed lines are.
    if (!concealedRows.empty())
        model->removeRowsFromDataRaw(concealedRows);
    int const n = int(concealedRows.size());
    model->resizingViewOnly = true;
    model->removeRows(model->rowCount() - n, n, QModelIndex());
    model->resizingViewOnly = false;

    // A row that ends before a removed column keeps its own count of cells
    // when the columns come back (a file saved without trailing delimiters
    // shows it): the rows that need it are listed as the columns go.
    if (!concealedCols.empty())
        model->tableData.recordingRowLengths(rowLengths, [&] { model->removeColumnsFromDataRaw(concealedCols); });
    int const k = int(concealedCols.size());
    model->resizingViewOnly = true;
    model->removeColumns(model->columnCount() - k, k, QModelIndex());
    model->resizingViewOnly = false;

    model->enforceTableSize();
    clearModelRowSortData();
    clearModelColSortData();
    emit model->updateFindReplaceMatchesSignal();
    model->onTableSizeChanged();
    model->saveAfterEdit();
}

void RemoveAllFilteredOutAndHiddenDataCommand::undo()
{
    // Rows first: each saved column then finds every row it was read from.
    // Since the saved rows lack the concealed columns' cells, every cell lands
    // exactly once, where it was.
    if (!concealedRows.empty()) {
        std::vector<Cells> rows = savedRows;
        model->insertRowsInDataRaw(concealedRows, rows);
    }
    if (!concealedCols.empty()) {
        std::vector<Cells> cols = savedCols;
        model->insertColumnsInDataRaw(concealedCols, cols);
        model->tableData.restoreRowLengths(rowLengths);
    }

    model->resizingViewOnly = true;
    model->insertRows(model->rowCountModel(), int(concealedRows.size()), QModelIndex());
    model->insertColumns(model->columnCountModel(), int(concealedCols.size()), QModelIndex());
    model->resizingViewOnly = false;

    model->setAndApplyFilterAndHiddenArraysList(filtersBefore, hiddenRowsBefore, hiddenColsBefore);
    if (select) {
        RangeVector selection = undoSelection;
        model->setSelection(selection, true);
    }
    // The selection of before may lie past the lines the filters left
    // displayed.
    model->enforceTableSize();
    model->enforceAutoFitColWidthsAll();
    model->enforceAutoFitRowHeightsAll();
    restoreRowSortDataToModel();
    restoreColSortDataToModel();
    emit model->updateFindReplaceMatchesSignal();
    model->saveAfterEdit();
}
