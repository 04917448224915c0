// Slots that the grid's wiring connects but whose behaviour is not written
// yet. Each does nothing; move a slot to the file of its topic when its
// behaviour is written, and delete this file once it is empty.

#include "abstracttableview.h"

// ---- Column reset moves (Tab, Shift+Tab, Enter) ------------------------------

void AbstractTableView::nextColumnWithColumnReset() { }

void AbstractTableView::previousColumnWithColumnReset() { }

void AbstractTableView::nextRowWithColumnReset() { }

// ---- Context menu --------------------------------------------------------------

void AbstractTableView::onCustomContextMenu(const QPoint& pos) { }
