#include "tablemodel.h"

// Cell texts for the display and edit roles; the colours, fonts, header texts
// and previews of the other roles belong here as well.

QVariant TableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return tableData.getValueModel(index.row(), index.column());
    return QVariant();
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return QAbstractTableModel::headerData(section, orientation, role);
}
