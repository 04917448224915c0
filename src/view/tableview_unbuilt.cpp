// Slots and overrides that the view's wiring and its base class need but
// whose behaviour is not written yet. Each does nothing; move a function to
// the file of its topic when its behaviour is written, and delete this file
// once it is empty.

#include "tableview.h"

// ---- Scrolling and snapping ------------------------------------------------------








// ---- Row heights and column widths ---------------------------------------------



void TableView::onHorizontalSectionDoubleClicked(int index_model) { }



void TableView::onVerticalSectionDoubleClicked(int index_model) { }














// ---- Keyboard selection ------------------------------------------------------------

void TableView::moveSelectionRelative(int vertical, int horizontal) { }

void TableView::moveSelectionAbsolute(int row, int col) { }

void TableView::selectRow(int row) { }

void TableView::selectCol(int col) { }

void TableView::onTopLeftCornerButtonClicked() { }

void TableView::onTopLeftCornerButtonCtrlClicked() { }

void TableView::moveSelectionRelativeSlot(int vertical, int horizontal) { }

// ---- Header section clicks ------------------------------------------------------------

void TableView::onHorizontalSectionClicked(int index_model) { }

void TableView::onHorizontalSectionCtrlClicked(int index_model) { }

void TableView::onHorizontalSectionShiftClicked(int index_model) { }

void TableView::onHorizontalSectionRightClicked(int index_model) { }

void TableView::onVerticalSectionClicked(int index_model) { }

void TableView::onVerticalSectionCtrlClicked(int index_model) { }

void TableView::onVerticalSectionShiftClicked(int index_model) { }

void TableView::onVerticalSectionRightClicked(int index_model) { }

// ---- Header drags -----------------------------------------------------------------------

void TableView::onHorizontalSectionEntered(int index_model) { }

void TableView::onVerticalSectionEntered(int index_model) { }

void TableView::onArrayDragStart(Axis axis, int index) { }

void TableView::onArrayDragIndexChanged(Axis axis, int index) { }

void TableView::onArrayDragStop(Axis axis, int index) { }

// ---- Animated insertion and removal ---------------------------------------------------

void TableView::insertRowsSlot(std::vector<int>& rows) { }

void TableView::insertRowsSlot(int row, int count) { }

void TableView::removeRowsSlot(std::vector<int>& rows) { }

void TableView::removeRowsSlot(int row, int count) { }

void TableView::setRowHeightsSlot(QVariant normalized_row_height) { }

void TableView::insertColsSlot(std::vector<int>& cols) { }

void TableView::insertColsSlot(int col, int count) { }

void TableView::removeColsSlot(std::vector<int>& cols) { }

void TableView::removeColsSlot(int col, int count) { }

void TableView::setColWidthsSlot(QVariant normalized_col_width) { }

void TableView::resizeRowsBeforeInsert(std::vector<int> rows) { }

void TableView::resizeColsBeforeInsert(std::vector<int> cols) { }

// ---- Middle-button fill -------------------------------------------------------------------

void TableView::onDataChanged(RangeVector cells) { }

// ---- Table operations -----------------------------------------------------------------------

void TableView::deleteCells() { }

void TableView::updateFindReplaceMatches() { }

void TableView::onMoveCellContentsAbsolute(RangeVector selection, Range main_cell, int row_model, int col_model) { }
