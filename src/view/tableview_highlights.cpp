/*
 * Marks lines and cells on the grid and repeats each mark on the frozen strips, so that both show
 * the same thing. Line highlights arrive as user indexes, are converted once to model indexes, and
 * go in that form to the base class and the strips. Highlighted ranges go to the model as well as
 * to the cell borders, and end with a refresh of the shown area. The line and border setters don't
 * call refreshView themselves.
 */
#include "tableview.h"

#include "frozentableview.h"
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

// ---- Line highlights and cell borders, kept in step with the frozen strips --------

std::array<FrozenTableView*, 3> TableView::frozenStrips() const
{
    // An entry may be null, so callers test each strip before using it.
    return {frozen_rows_table, frozen_cols_table, frozen_corner_table};
}

void TableView::setRowLineHighlightIndex(int index)
{
    setRowLineHighlightIndexes({index});
}

void TableView::setColLineHighlightIndex(int index)
{
    setColLineHighlightIndexes({index});
}

void TableView::setRowLineHighlightIndexes(std::vector<int> rows)
{
    std::vector<int> model_rows = table_model ? table_model->getModelFromUserRows(rows) : rows;
    AbstractTableView::setRowLineHighlightIndexes(model_rows);
    for (FrozenTableView* strip : frozenStrips()) {
        if (strip)
            strip->setRowLineHighlightIndexes(model_rows);
    }
}

void TableView::setColLineHighlightIndexes(std::vector<int> cols)
{
    std::vector<int> model_cols = table_model ? table_model->getModelFromUserCols(cols) : cols;
    AbstractTableView::setColLineHighlightIndexes(model_cols);
    for (FrozenTableView* strip : frozenStrips()) {
        if (strip)
            strip->setColLineHighlightIndexes(model_cols);
    }
}

void TableView::clearRowLineHighlightIndexes()
{
    AbstractTableView::clearRowLineHighlightIndexes();
    // The strips are cleared too, or they would keep drop lines the grid no longer shows.
    for (FrozenTableView* strip : frozenStrips()) {
        if (strip)
            strip->clearRowLineHighlightIndexes();
    }
}

void TableView::clearColLineHighlightIndexes()
{
    AbstractTableView::clearColLineHighlightIndexes();
    for (FrozenTableView* strip : frozenStrips()) {
        if (strip)
            strip->clearColLineHighlightIndexes();
    }
}

void TableView::setCellBorderRange(Range range)
{
    // Through the vector form, which reaches the strips as well.
    AbstractTableView::setCellBorderRange(std::move(range));
}

void TableView::setCellBorderRange(RangeVector ranges)
{
    AbstractTableView::setCellBorderRange(ranges);
    for (FrozenTableView* strip : frozenStrips()) {
        if (strip)
            strip->setCellBorderRange(ranges);
    }
}

void TableView::clearCellBorderRange()
{
    AbstractTableView::clearCellBorderRange();
    for (FrozenTableView* strip : frozenStrips()) {
        if (strip)
            strip->clearCellBorderRange();
    }
}

void TableView::setHighlightedRange(Range range)
{
    if (table_model)
        table_model->setHighlightedRange(range);
    // The range is moved from here, so the model must be given it first.
    setCellBorderRange(std::move(range));
    refreshView();
}

void TableView::setHighlightedRange(RangeVector ranges)
{
    if (table_model)
        table_model->setHighlightedRange(ranges);
    setCellBorderRange(std::move(ranges));
    refreshView();
}

void TableView::clearHighlightedRange()
{
    if (table_model)
        table_model->clearHighlightedRange();
    // Borders are cleared even without a model, since they are set without one too.
    clearCellBorderRange();
    refreshView();
}
