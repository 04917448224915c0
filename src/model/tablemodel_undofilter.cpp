#include "tablemodel.h"

#include <QtCore/QReadLocker>

#include "readonlydatacontainer.h"

// What the sort command needs of the model beyond sorting itself.

std::vector<int> TableModel::getShownFileOrder(Qt::Orientation orientation) const
{
    auto const* container = dynamic_cast<ReadOnlyDataContainer const*>(tableData.getDataContainer());
    if (!container)
        return {};
    // A model row is a stored column while the table is shown transposed.
    bool const stored_rows = (orientation == Qt::Vertical) != tableData.isTransposed();
    QReadLocker lock(&tableData.tableLock());
    if (stored_rows)
        return container->hasRowViewOrder() ? container->rowViewOrder() : std::vector<int>();
    return container->hasColViewOrder() ? container->colViewOrder() : std::vector<int>();
}

bool TableModel::isCancelRequested() const
{
    return sortCanceled();
}
