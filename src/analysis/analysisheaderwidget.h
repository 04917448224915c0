#pragma once

#include <vector>

#include <QtCore/QList>
#include <QtWidgets/QTableWidget>

#include "axis.h"

class QAction;

// The multi-level row header (Axis::VERTICAL) or column header (any other
// axis) of a pivot table: cells may span several rows or columns, and
// selecting a header cell also selects every deeper header cell under it.
// It scrolls only with its parent and leaves copying to its owner. The
// application style sheet selects it by its class name. Owned by its pivot
// table; GUI thread only.
class AnalysisHeaderWidget : public QTableWidget {
    Q_OBJECT

public:
    struct RowColSpan {
        int row = 0;
        int column = 0;
        int span = 1; // rows for a row header, columns for a column header
    };

    explicit AnalysisHeaderWidget(Axis axis, QWidget* parent = nullptr);

    // Records the span and spans the cell along the header's axis.
    void setSpan(int row, int column, int span);
    void resizeColumnsToContentsMod(float factor);
    void letParentControlContextMenu();

signals:
    void copySignal();
    // new_selection: false when the press held Ctrl alone (the selection
    // adds to the pivot table's), true otherwise.
    void selectionChangedSignal(QList<QTableWidgetSelectionRange> ranges, bool new_selection);

public slots:
    void onCopy();
    void onCustomContextMenu(QPoint const& pos);
    void onSelectionChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void setup();

    QAction* copy_action = nullptr;
    bool ctrl_pressed = false;
    Axis axis;
    std::vector<RowColSpan> spans;
};
