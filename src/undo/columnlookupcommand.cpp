#include "columnlookupcommand.h"

#include <algorithm>

#include "insertcolscommand.h"
#include "rewriterowscommand.h"
#include "setmodeldatacommand.h"
#include "tablemodel.h"

ColumnLookupCommand::ColumnLookupCommand(TableModel* model, RangeVector cells, RangeVector selection, bool insert,
                                         bool select, QUndoCommand* parent)
    : TableUndoCommand(model, std::move(cells), select, parent)
    , insert(insert)
    , lookupSelection(std::move(selection))
{
    setText(QStringLiteral("ColumnLookupCommand"));
    if (this->cells.empty()) {
        pushFlag = false;
        return;
    }
    if (insert) {
        std::vector<int> cols;
        model->getOrderedSetOfCols(cols, this->cells, RangeIndexType::RAW);
        if (!cols.empty()) {
            RangeVector at_first {Range(cols.front(), RangeType::COLUMN, RangeIndexType::RAW)};
            insertChild = std::make_unique<InsertColsCommand>(model, at_first, int(cols.size()), true, false);
        }
    }
    // Built while the table still has its old columns: the old values it
    // keeps are those at the target places before anything was inserted.
    // The child keeps the only copy of the values.
    valueChild = std::make_unique<SetModelDataCommand>(model, std::move(this->cells), select, true);
    this->cells.clear();
    valueChild->setSelectionCells(lookupSelection);
}

ColumnLookupCommand::ColumnLookupCommand(TableModel* model, HeldRows rows, int first, int count, bool insert,
                                         RangeVector selection, bool whole)
    : TableUndoCommand(model, true)
    , insert(insert)
    , lookupSelection(std::move(selection))
{
    setText(QStringLiteral("ColumnLookupCommand"));
    if (insert) {
        // The columns go in before the stored column of model column first,
        // as the insert of the cell-by-cell form puts them.
        std::vector<int> cols;
        model->getOrderedSetOfCols(cols, RangeVector {Range(first, RangeType::COLUMN, RangeIndexType::MODEL)},
                                   RangeIndexType::RAW);
        RangeVector at_first {Range(cols.empty() ? first : cols.front(), RangeType::COLUMN, RangeIndexType::RAW)};
        insertChild = std::make_unique<InsertColsCommand>(model, at_first, count, true, false);
    }
    if (insertChild && whole)
        insertChild->holdColumnRows(std::move(rows));
    else
        swap = std::make_unique<HeldRowsSwap>(std::move(rows));
    insertTakesRows = insertChild && whole;
    writtenColumns = RangeVector {Range(first, RangeType::COLUMN, RangeIndexType::MODEL)};
    writtenColumns.front().end_col = first + count - 1;
}

ColumnLookupCommand::~ColumnLookupCommand() = default;

void ColumnLookupCommand::redo()
{
    if (insertChild)
        insertChild->redo();
    if (insertTakesRows) {
        // The values came with the rows the insert swaps in: an insert
        // that took other rows (the table replaced meanwhile) wrote none.
        if (!insertChild->holdsColumnRows()) {
            insertChild->undo();
            setObsolete(true);
            return;
        }
    }
    if (valueChild)
        valueChild->redo();
    if (!swap && !insertTakesRows)
        return;
    int const rows_before = model->rowCountRaw();
    int const cols_before = model->columnCountRaw();
    // The columns a write of each written column in turn leaves the table:
    // a column shown past those shown becomes the table's own while they
    // end with the stored ones; one that takes a text does.
    if (swap && !filledColumns.empty()) {
        int shown = model->columnCount();
        int stored = model->columnCountModel();
        for (std::size_t i = 0; i < filledColumns.size(); ++i) {
            int const col = writtenColumns.front().col + int(i);
            if (col >= shown) {
                if (shown <= stored)
                    stored = col + 1;
                shown = col + 1;
            }
            if (filledColumns[i])
                stored = std::max(stored, col + 1);
        }
        swap->atLeastColumns(stored);
    }
    // Columns written past those shown are shown first, as a write of
    // their cells shows them (new columns after the table's end, which the
    // insert leaves to the values, too).
    model->showModelLinesUpTo(false, writtenColumns.front().end_col);
    // The rows were made for the table with its new columns in. Values
    // written past the stored columns (new columns after the table's end,
    // which the insert leaves to the values) append them, as a write of the
    // cells after the insert does.
    if (swap && !swap->exchange(*model, true)) {
        if (!insertChild) {
            recordAppendedLines(rows_before, cols_before);
            removeAppendedLines();
        }
        setObsolete(true);
        return;
    }
    recordAppendedLines(rows_before, cols_before);
    model->enforceAutoFitOnModel(writtenColumns);
    RangeVector selection = lookupSelection;
    model->setSelection(selection, true);
    model->enforceTableSize();
    finishRedo(false);
}

void ColumnLookupCommand::undo()
{
    if (swap && !swap->exchange(*model, false)) {
        setObsolete(true);
        return;
    }
    // Values written over the table's own columns: the columns are fitted
    // to what they hold again, and those the redo added go; before the
    // inserted columns go, those the values appended after them.
    if (swap)
        removeAppendedLines();
    if (swap && !insertChild) {
        model->enforceAutoFitOnModel(writtenColumns);
        finishUndo(true);
    }
    if (valueChild)
        valueChild->undo();
    if (insertChild)
        insertChild->undo();
}
