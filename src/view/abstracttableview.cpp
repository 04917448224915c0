/*
 * Builds the grid on QTableView with its own two headers and stores its settings; only the colour
 * setters notify and repaint, and only when the value changes.
 */
#include "abstracttableview.h"

#include "headerview.h"

AbstractTableView::AbstractTableView(QWidget* parent)
    : QTableView(parent)
{
    setTextElideMode(Qt::ElideRight);
    setWordWrap(false);
    setAttribute(Qt::WA_InputMethodEnabled);

    // The view takes ownership of both headers.
    horizontal_header = new HeaderView(Qt::Horizontal);
    vertical_header = new HeaderView(Qt::Vertical);
    setHorizontalHeader(horizontal_header);
    setVerticalHeader(vertical_header);

    // With this on, QTableView would take Tab for its own cell moves, which ignore the column
    // where a run of Tabs began.
    setTabKeyNavigation(false);
    setCornerButtonEnabled(false);
    setAcceptDrops(true);
}

AbstractTableView::~AbstractTableView() = default;

void AbstractTableView::setContext(Context new_context)
{
    context = new_context;
}

void AbstractTableView::setLetEditorPaneConsumeNavigationKeystrokes(bool consume)
{
    let_editor_pane_consume_navigation_keystrokes = consume;
}

void AbstractTableView::setUuidType(UuidType type)
{
    uuid_type = type;
}

void AbstractTableView::setHighlightedLineColor(QColor const& color)
{
    if (color == highlighted_line_color)
        return;
    highlighted_line_color = color;
    emit highlightedLineColorChanged();
    // Cells are painted on the viewport, a child widget, so updating the view itself would not
    // redraw them.
    viewport()->update();
}

void AbstractTableView::setCellBorderColor(QColor const& color)
{
    if (color == cell_border_color)
        return;
    cell_border_color = color;
    emit cellBorderColorChanged();
    viewport()->update();
}

void AbstractTableView::onEditorClosed()
{
    // Cleared before the signal, so that a directly connected slot already sees no edit in
    // progress.
    edit_in_progress = false;
    emit removeContextSignal(Context::CELL_EDITING);
}
