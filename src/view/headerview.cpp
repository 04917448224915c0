#include "headerview.h"

HeaderView::HeaderView(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent)
    , axis(orientation == Qt::Horizontal ? Axis::HORIZONTAL : Axis::VERTICAL)
{
    setSectionResizeMode(QHeaderView::Interactive);
    setResizeContentsPrecision(50);
    setSortIndicatorShown(true);
    // Section -1: no section shows the indicator until a sort is made.
    setSortIndicator(-1, Qt::AscendingOrder);
}
