// The table operation that the header double-clicks run: sorting as a record
// describes. It builds one undo command and pushes it.

#include "tableview.h"

#include "sortcommand.h"
#include "tablemodel.h"

void TableView::sortRowsOrCols(SortData sort_data)
{
    if (!table_model || sort_data.axis == Axis::NONE || sort_data.type == SortType::NONE || sort_data.index < 0)
        return;
    // The command computes its order as it is built, and throws when that
    // runs out of memory: nothing has changed then.
    runUnlessOutOfMemory(sort_data.axis == Axis::VERTICAL ? QStringLiteral("sort the rows")
                                                          : QStringLiteral("sort the columns"),
                         [&] { pushUndoCommand(new SortCommand(table_model, sort_data)); });
}
