#include "tableview.h"

#include "tablemodel.h"

// The receiving half of a cell drag. The dropped cells move through
// onMoveCellContentsAbsolute, which shares its path with the other moves of
// cell contents (tableview_shifts.cpp).

bool TableView::isTableReadOnly() const
{
    return read_only || (table_model && table_model->readOnly);
}
