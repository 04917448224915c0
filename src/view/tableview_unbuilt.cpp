// Slots and overrides that the view's wiring and its base class need but
// whose behaviour is not written yet. Each does nothing; move a function to
// the file of its topic when its behaviour is written, and delete this file
// once it is empty.

#include "tableview.h"

// ---- Scrolling and snapping ------------------------------------------------------








// ---- Row heights and column widths ---------------------------------------------




















// ---- Settings and theme -------------------------------------------------------------

void TableView::setShadeEveryOtherRow(bool shade) { }

void TableView::setShadeEveryOtherColumn(bool shade) { }


// ---- Table operations -----------------------------------------------------------------------

void TableView::deleteCells() { }

void TableView::updateFindReplaceMatches() { }
