#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QTableView>

// Base of the table view of an open file and of its frozen header strips.
// The application style sheet selects it by class name and sets the colours
// of the highlighted row and column lines and of the cell border through its
// colour properties. GUI thread only.
class AbstractTableView : public QTableView {
    Q_OBJECT
    Q_PROPERTY(QColor highlightedLineColor READ getHighlightedLineColor WRITE setHighlightedLineColor NOTIFY
                   highlightedLineColorChanged)
    Q_PROPERTY(QColor cellBorderColor READ getCellBorderColor WRITE setCellBorderColor NOTIFY cellBorderColorChanged)

public:
    using QTableView::QTableView;

    QColor getHighlightedLineColor() const { return highlighted_line_color; }
    void setHighlightedLineColor(QColor const& color)
    {
        if (color == highlighted_line_color)
            return;
        highlighted_line_color = color;
        emit highlightedLineColorChanged();
        viewport()->update();
    }

    QColor getCellBorderColor() const { return cell_border_color; }
    void setCellBorderColor(QColor const& color)
    {
        if (color == cell_border_color)
            return;
        cell_border_color = color;
        emit cellBorderColorChanged();
        viewport()->update();
    }

signals:
    void highlightedLineColorChanged();
    void cellBorderColorChanged();

private:
    QColor highlighted_line_color;
    QColor cell_border_color;
};
