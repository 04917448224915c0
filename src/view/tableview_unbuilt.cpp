// Slots and overrides that the view's wiring and its base class need but
// whose behaviour is not written yet. Each does nothing; move a function to
// the file of its topic when its behaviour is written, and delete this file
// once it is empty.

#include "tableview.h"

// ---- Table operations -----------------------------------------------------------------------

void TableView::updateFindReplaceMatches() { }
