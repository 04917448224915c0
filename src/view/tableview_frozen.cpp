#include "tableview.h"

#include "frozentableview.h"
#include "tabledelegate.h"

// Builds the three strips and wires their delegates to this view, so that an
// edit in a strip is handled like an edit in the main grid. They stay hidden
// until header rows or columns are frozen.
void TableView::setupFrozenHeaders()
{
    frozen_rows_table = new FrozenTableView(TableType::HEADER_ROWS, this);
    frozen_cols_table = new FrozenTableView(TableType::HEADER_COLUMNS, this);
    frozen_corner_table = new FrozenTableView(TableType::CORNER, this);

    FrozenTableView* const strips[] = {frozen_rows_table, frozen_cols_table, frozen_corner_table};
    for (FrozenTableView* strip : strips) {
        strip->setNumRows(num_header_rows);
        strip->setNumCols(num_header_cols);
    }

    TableDelegate** const delegates[] = {&frozen_rows_delegate, &frozen_cols_delegate, &frozen_corner_delegate};
    for (int i = 0; i < 3; ++i) {
        *delegates[i] = new TableDelegate;
        strips[i]->setItemDelegate(*delegates[i]);
        connectSignalsWithDelegate(*delegates[i]);
    }

    frozen_rows_table->stackUnder(frozen_corner_table);
    frozen_cols_table->stackUnder(frozen_corner_table);

    for (FrozenTableView* strip : strips)
        strip->hide();
}

void TableView::setFreezeHeaderRows(bool freeze, bool notify) { }
void TableView::setFreezeHeaderColumns(bool freeze, bool notify) { }
void TableView::setNumberOfHeaderRows(int rows, bool notify) { }
void TableView::applyVisibleHeaderRows(int rows, bool notify, bool refit) { }
void TableView::syncVisibleHeaderRowsFromModel(bool notify) { }
void TableView::setNumberOfHeaderColumns(int cols, bool notify) { }
void TableView::setShowRowLabels(bool show) { }
void TableView::setShowColLabels(bool show) { }
void TableView::setFirstRowIndex(int index, bool notify) { }
void TableView::setFirstColIndex(int index, bool notify, bool restore_stored) { }
void TableView::setRepresentColumnsAsLetters(bool letters) { }
void TableView::setHighlightHeaderRows(bool highlight, bool notify) { }
void TableView::setHighlightHeaderColumns(bool highlight, bool notify) { }
bool TableView::eventFilter(QObject* watched, QEvent* event) { return AbstractTableView::eventFilter(watched, event); }
void TableView::refreshHeaders() { }
void TableView::toggleTranspose() { }
void TableView::setFrozenPos() { }
void TableView::setFrozenColWidths(bool include_hor_table) { }
void TableView::setFrozenRowHeights(bool include_ver_table) { }
void TableView::setHeaderRowsFrozenSlot(bool freeze) { setFreezeHeaderRows(freeze, false); }
void TableView::setHeaderColsFrozenSlot(bool freeze) { setFreezeHeaderColumns(freeze, false); }
void TableView::setNumHeaderRowsSlot(int rows) { setNumberOfHeaderRows(rows, false); }
void TableView::setNumHeaderColsSlot(int cols) { setNumberOfHeaderColumns(cols, false); }
void TableView::setHeaderRowsHighlightedSlot(bool highlight) { setHighlightHeaderRows(highlight, false); }
void TableView::setHeaderColsHighlightedSlot(bool highlight) { setHighlightHeaderColumns(highlight, false); }
void TableView::frozenColResized(int col, int oldWidth, int newWidth) { }
void TableView::frozenRowResized(int row, int oldHeight, int newHeight) { }
void TableView::setHorizontalFrozenWidth() { }
void TableView::setHorizontalFrozenHeight() { }
void TableView::setHorizontalFrozenRowHidden(int row, bool hide) { }
void TableView::setVerticalFrozenWidth() { }
void TableView::setVerticalFrozenHeight() { }
void TableView::setVerticalFrozenColHidden(int col, bool hide) { }
void TableView::setCornerFrozenWidth() { }
void TableView::setCornerFrozenHeight() { }
void TableView::setCornerFrozenRowHidden(int row, bool hide) { }
void TableView::setCornerFrozenColHidden(int col, bool hide) { }
