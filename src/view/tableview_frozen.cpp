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
