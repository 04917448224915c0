#include "columnlisttablewidget.h"

#include <QtCore/QMimeData>
#include <QtGui/QDrag>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QIcon>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRubberBand>

#include "deletebutton.h"
#include "pivotdragdata.h"

ColumnListTableWidget::ColumnListTableWidget(QWidget* parent)
    : ColumnListTableWidget(170, parent)
{
}

ColumnListTableWidget::ColumnListTableWidget(int width, QWidget* parent)
    : QTableWidget(parent)
    , list_width(width)
{
    setColumnCount(4);
    setup();
}

void ColumnListTableWidget::setup()
{
    setFixedWidth(list_width);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(true);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setHighlightSections(false);
    setShowGrid(false);
    verticalHeader()->setDefaultSectionSize(20);
    horizontalHeader()->setMinimumSectionSize(0);
    setColumnWidth(0, 18);
    setColumnWidth(1, list_width - 48);
    setColumnWidth(2, 25);
    setColumnWidth(3, 10);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    drop_highlight = new QRubberBand(QRubberBand::Rectangle, this);
    drop_highlight->setGeometry(rect());
    drop_highlight->hide();
}

void ColumnListTableWidget::setDeleteButtonColors(QString const& colour)
{
    const QIcon icon(QStringLiteral(":images/Close File X- Windows- %1.png").arg(colour));
    for (int row = 0; row < rowCount(); ++row) {
        if (auto* button = qobject_cast<DeleteButton*>(cellWidget(row, 2)))
            button->setIcon(icon);
    }
}

int ColumnListTableWidget::rowAtDropPosition(int y) const
{
    return rowAt(y);
}

int ColumnListTableWidget::dropLineY(int y) const
{
    int const row = rowAt(y);
    if (row >= 0)
        return rowViewportPosition(row);
    if (rowCount() == 0)
        return 0;
    int const last = rowCount() - 1;
    return rowViewportPosition(last) + rowHeight(last);
}

bool ColumnListTableWidget::acceptable(QDropEvent const* event) const
{
    QMimeData const* data = event->mimeData();
    if (!data || !data->hasFormat(PivotDragData::mime_type))
        return false;
    return !drop_filter || drop_filter(data, event->source());
}

void ColumnListTableWidget::dragEnterEvent(QDragEnterEvent* event)
{
    if (!acceptable(event)) {
        event->ignore();
        return;
    }
    drop_highlight->setGeometry(rect());
    drop_highlight->show();
    event->accept();
}

void ColumnListTableWidget::dragMoveEvent(QDragMoveEvent* event)
{
    if (!acceptable(event)) {
        event->ignore();
        return;
    }
    const QPoint p = event->position().toPoint();
    // The controls widget is the list's grandparent (list, group box,
    // controls); without one the list's own coordinates stand in.
    QWidget* controls = parentWidget() ? parentWidget()->parentWidget() : nullptr;
    const QPoint line_start(0, dropLineY(p.y()));
    const QPoint mouse_pos = controls ? mapTo(controls, p) : p;
    const QPoint line_start_pos = controls ? mapTo(controls, line_start) : line_start;
    emit dragMoveSignal(mouse_pos, line_start_pos, width());
    event->accept();
}

void ColumnListTableWidget::dragLeaveEvent(QDragLeaveEvent* event)
{
    drop_highlight->hide();
    event->accept();
}

void ColumnListTableWidget::dropEvent(QDropEvent* event)
{
    drop_highlight->hide();
    if (!acceptable(event)) {
        event->ignore();
        return;
    }
    event->accept();
    emit itemDroppedSignal(event);
}

void ColumnListTableWidget::scrollContentsBy(int, int dy)
{
    // The list never scrolls sideways.
    QTableWidget::scrollContentsBy(0, dy);
}

void ColumnListTableWidget::startDrag(Qt::DropActions supported_actions)
{
    QTableWidgetItem* item = currentItem();
    if (!item)
        return;
    auto* data = new QMimeData;
    data->setData(PivotDragData::mime_type, PivotDragData::payload(item->row()));
    QTableWidgetItem* label = this->item(item->row(), 1);
    emit dragStartedSignal(label ? label->text() : item->text());
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(supported_actions, Qt::MoveAction);
    emit dragEndedSignal();
}
