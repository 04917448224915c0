#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QStyledItemDelegate>

// Draws the cells of an analysis grid. A cell whose model gives a bar
// fraction (AnalysisTableModel::PercentRole) gets a horizontal bar of that
// fraction of its width over an optional background, with its text in black
// and no selection or focus drawing; every other cell is drawn as usual.
// Made and owned by its analysis view. GUI thread only.
class PercentBarDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit PercentBarDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const override;

    QColor bar_color = Qt::blue;
    // Not painted while it is Qt::transparent.
    QColor background_color = Qt::transparent;
};
