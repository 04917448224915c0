#include "tableview.h"

#include "setmodeldatacommand.h"
#include "tablemodel.h"

// The end of a middle-button fill: the cells are already written, and the
// command makes the fill one undo step.
void TableView::onDataChanged(RangeVector cells)
{
    if (!table_model || cells.empty() || isTableReadOnly())
        return;
    // The cells carry the new texts and the texts from before the drag.
    auto* command = new SetModelDataCommand(table_model, std::move(cells), true, false);
    // Lines appended by the live writes are undone with the fill.
    if (middle_button_raw_rows >= 0 && middle_button_raw_cols >= 0)
        command->setRawCountsAtEditStart(middle_button_raw_rows, middle_button_raw_cols);
    command->setSelectionCells(table_model->selection);
    pushUndoCommand(command);
}
