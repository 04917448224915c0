#include "tabledelegate.h"

TableDelegate::TableDelegate(QObject* parent) : QStyledItemDelegate(parent) { }

void TableDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->state &= ~QStyle::State_HasFocus;
}
