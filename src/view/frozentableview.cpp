/*
 * Turns what happens in a strip into work for others: relative moves and deletions leave as
 * signals, and refreshView asks the table model for the cells the strip has in view. table_type
 * decides which count bounds a refresh and which header gets a section limit. The type has to be
 * right before the counts are given, since setNumRows and setNumCols look at it once, when called.
 */
#include "frozentableview.h"

#include "headerview.h"
#include "tabledelegate.h"
#include "tablemodel.h"
#include "theme.h"

FrozenTableView::FrozenTableView(QWidget* parent)
    : AbstractTableView(parent)
    , num_rows(-1)
    , num_cols(-1)
{
    table_type = TableType::DEFAULT;
    horizontal_header->setTableType(table_type);
    vertical_header->setTableType(table_type);
    horizontal_header->setResizeContentsPrecision(10);
    vertical_header->setResizeContentsPrecision(10);
}

FrozenTableView::FrozenTableView(TableType type, QWidget* parent)
    : AbstractTableView(parent)
{
    table_type = type;
    horizontal_header->setTableType(type);
    vertical_header->setTableType(type);
}

void FrozenTableView::setNumRows(int n)
{
    // The limit keeps a drag along the header from entering section n or later: with n = 2, rows 0
    // and 1 can be swept over and row 2 cannot.
    num_rows = n;
    if (table_type == TableType::HEADER_ROWS || table_type == TableType::CORNER)
        vertical_header->setSectionLimit(n);
}

void FrozenTableView::setNumCols(int n)
{
    num_cols = n;
    if (table_type == TableType::HEADER_COLUMNS || table_type == TableType::CORNER)
        horizontal_header->setSectionLimit(n);
}

void FrozenTableView::setTableType(TableType type)
{
    table_type = type;
    horizontal_header->setTableType(TableType::MAIN);
    vertical_header->setTableType(TableType::MAIN);
}

void FrozenTableView::moveSelectionRelative(int vertical, int horizontal)
{
    emit moveSelectionRelativeSignal(vertical, horizontal);
}

void FrozenTableView::moveSelectionAbsolute(int, int)
{
}

void FrozenTableView::refreshView()
{
    TableModel* const table_model = tableModel();
    if (!table_model)
        return;
    QSize const size = viewport()->size();
    // No line at the far edge: the viewport reaches past the last one.
    int const right = columnAt(size.width()) < 0 ? table_model->columnCount() - 1 : columnAt(size.width());
    int const bottom = rowAt(size.height()) < 0 ? table_model->rowCount() - 1 : rowAt(size.height());
    // The frozen direction starts at 0 whatever the scroll position; the other starts at the first
    // line in view, as columnAt(0) gives it for header rows.
    switch (table_type) {
    case TableType::HEADER_ROWS:
        table_model->refreshView(0, columnAt(0), num_rows, right);
        break;
    case TableType::HEADER_COLUMNS:
        table_model->refreshView(rowAt(0), 0, bottom, num_cols);
        break;
    case TableType::CORNER:
        table_model->refreshView(0, 0, num_rows, num_cols);
        break;
    default:
        break;
    }
}

void FrozenTableView::deleteCells()
{
    emit deleteCellsSignal();
}

void FrozenTableView::setTheme(Theme theme)
{
    auto* delegate = qobject_cast<TableDelegate*>(itemDelegate());
    // A delegate of another class has no such colours to set, so the theme then changes nothing
    // here.
    if (!delegate)
        return;
    delegate->setEditorBackgroundColor(theme.mainCellColor);
    delegate->setTextColor(theme.textColor);
}
