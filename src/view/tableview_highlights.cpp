#include "tableview.h"

#include "tablemodel.h"

// The widget's own size, not the viewport's: rowAt and columnAt answer -1
// past the last line, and an invalid corner makes Qt repaint everything.
void TableView::refreshView()
{
    if (!table_model)
        return;
    int const h = height();
    int const w = width();
    table_model->refreshView(rowAt(0), columnAt(0), rowAt(h), columnAt(w));
}
