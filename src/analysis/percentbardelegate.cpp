/*
 * Paints a cell as a proportional bar with centred text when its model supplies a fraction, and
 * otherwise defers to the base class.
 */
#include "percentbardelegate.h"

#include <QtGui/QPainter>

#include "analysistablemodel.h"

PercentBarDelegate::PercentBarDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

void PercentBarDelegate::paint(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const
{
    bool ok = false;
    double const fraction = index.data(AnalysisTableModel::PercentRole).toDouble(&ok);
    if (!ok) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }

    // The font and pen set below must not carry over into the next cell painted.
    painter->save();
    QRect const& rect = option.rect;
    if (background_color != QColor(Qt::transparent))
        painter->fillRect(rect, background_color);
    // Not clamped: a fraction above 1 draws past the cell, as the caller asked.
    QRect bar = rect;
    // QRect's right edge is inclusive, hence the -1: left 10, width 100 and fraction 0.25 give
    // right 34, 25 pixels wide; fraction 0 gives width 0.
    bar.setRight(rect.left() + static_cast<int>(rect.width() * fraction) - 1);
    if (bar.width() > 0)
        painter->fillRect(bar, bar_color);

    const QString text = index.data(Qt::DisplayRole).toString();
    if (!text.isEmpty()) {
        const QVariant font = index.data(Qt::FontRole);
        painter->setFont(font.isValid() ? font.value<QFont>() : option.font);
        painter->setPen(Qt::black);
        painter->drawText(rect, Qt::AlignCenter, text);
    }
    painter->restore();
}
