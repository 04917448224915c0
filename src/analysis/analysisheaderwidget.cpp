/*
 * Shows a pivot table's header levels as a read-only grid and widens the user's selection to the
 * deeper levels. Spans recorded by setSpan() tell the selection handler which rows or columns a
 * merged cell covers. Once the handler has extended the selection, it emits the resulting ranges
 * with a flag taken from the mouse press. Copy requests leave as a signal, and wheel events are
 * ignored.
 */
#include "analysisheaderwidget.h"

#include <QtGui/QAction>
#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QMenu>

AnalysisHeaderWidget::AnalysisHeaderWidget(Axis axis, QWidget* parent)
    : QTableWidget(parent)
    , axis(axis)
{
    setup();
}

void AnalysisHeaderWidget::setup()
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setFocusPolicy(Qt::NoFocus);

    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setVerticalStretch(255);
    setSizePolicy(policy);

    horizontalHeader()->setMaximumSectionSize(800);
    setEditTriggers(QAbstractItemView::NoEditTriggers);

    connect(this, SIGNAL(itemSelectionChanged()), this, SLOT(onSelectionChanged()));

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, SIGNAL(customContextMenuRequested(QPoint)), this, SLOT(onCustomContextMenu(QPoint)));
    copy_action = new QAction(QStringLiteral("Copy"), this);
    addAction(copy_action);
    connect(copy_action, SIGNAL(triggered()), this, SLOT(onCopy()));
}

void AnalysisHeaderWidget::setSpan(int row, int column, int span)
{
    spans.push_back({row, column, span});
    if (axis == Axis::VERTICAL)
        QTableWidget::setSpan(row, column, span, 1);
    else if (axis == Axis::HORIZONTAL)
        QTableWidget::setSpan(row, column, 1, span);
    else
        QTableWidget::setSpan(row, column, 1, 1);
}

void AnalysisHeaderWidget::resizeColumnsToContentsMod(float factor)
{
    int const columns = columnCount();
    for (int column = 0; column < columns; ++column)
        setColumnWidth(column, static_cast<int>(float(sizeHintForColumn(column)) * factor));
}

void AnalysisHeaderWidget::letParentControlContextMenu()
{
    // With NoContextMenu, Qt hands the request to the parent widget; the Copy action itself stays
    // attached to this header.
    setContextMenuPolicy(Qt::NoContextMenu);
    disconnect(this, SIGNAL(customContextMenuRequested(QPoint)), this, SLOT(onCustomContextMenu(QPoint)));
}

void AnalysisHeaderWidget::onCopy()
{
    emit copySignal();
}

void AnalysisHeaderWidget::onCustomContextMenu(QPoint const& pos)
{
    QMenu menu(this);
    menu.addAction(copy_action);
    menu.exec(viewport()->mapToGlobal(pos));
}

void AnalysisHeaderWidget::onSelectionChanged()
{
    // setRangeSelected() would otherwise emit itemSelectionChanged() and enter this slot again at
    // each step. Only this widget's signals are held back; the selection model is a separate
    // object, so the view still repaints.
    blockSignals(true);
    // The list is read again at every step, so that the cells selected by one
    // step are visited too and a span selects every level below it.
    for (int position = 0; position < selectedItems().size(); ++position) {
        QTableWidgetItem const* item = selectedItems().at(position);
        int const r = item->row();
        int const c = item->column();
        if (axis == Axis::VERTICAL) {
            // A cell outside the recorded spans covers just its own row. With a span of 3 at row
            // 2, column 0 of a four-column header, selecting that cell gives first 2 and last 4,
            // so rows 2 to 4 are selected in columns 1 to 3.
            int first = r;
            int last = r;
            for (RowColSpan const& s : spans) {
                if (s.column == c && s.row <= r && r < s.row + s.span) {
                    first = s.row;
                    last = s.row + s.span - 1;
                    break;
                }
            }
            if (c + 1 <= columnCount() - 1)
                setRangeSelected(QTableWidgetSelectionRange(first, c + 1, last, columnCount() - 1), true);
        } else {
            int first = c;
            int last = c;
            for (RowColSpan const& s : spans) {
                if (s.row == r && s.column <= c && c < s.column + s.span) {
                    first = s.column;
                    last = s.column + s.span - 1;
                    break;
                }
            }
            if (r + 1 <= rowCount() - 1)
                setRangeSelected(QTableWidgetSelectionRange(r + 1, first, rowCount() - 1, last), true);
        }
    }
    blockSignals(false);
    // Has to follow the unblocking, or the signal would be swallowed.
    emit selectionChangedSignal(selectedRanges(), !ctrl_pressed);
}

void AnalysisHeaderWidget::mousePressEvent(QMouseEvent* event)
{
    // Set before the base handler, which changes the selection and so leads to
    // onSelectionChanged() reading the flag. Ctrl together with Shift does not match.
    if (event->modifiers() == Qt::ControlModifier)
        ctrl_pressed = true;
    QTableWidget::mousePressEvent(event);
}

void AnalysisHeaderWidget::mouseReleaseEvent(QMouseEvent* event)
{
    QTableWidget::mouseReleaseEvent(event);
    // Cleared last, so that a selection change made by the base handler during the release still
    // sees the flag.
    ctrl_pressed = false;
}

void AnalysisHeaderWidget::wheelEvent(QWheelEvent* event)
{
    // An ignored wheel event travels on to the parent, so the header never scrolls by itself.
    event->ignore();
}
