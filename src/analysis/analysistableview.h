#pragma once

#include <vector>

#include <QtGui/QColor>
#include <QtWidgets/QTableView>

class PercentBarDelegate;
class QAction;

// The read-only view of an AnalysisTableModel in every analysis panel and
// pivot table: percent bars through its PercentBarDelegate, a Copy / Select
// All context menu, and copies of the whole grid or of the selected cells as
// comma-separated ("text/csv") and tab-separated (plain) text. The
// application style sheet selects it by its class name. Owned by its panel
// or pivot table; GUI thread only.
class AnalysisTableView : public QTableView {
    Q_OBJECT
    Q_PROPERTY(QColor percentBarColor READ percentBarColor WRITE setPercentBarColor NOTIFY percentBarColorChanged)
    Q_PROPERTY(QColor percentBackgroundColor READ percentBackgroundColor WRITE setPercentBackgroundColor NOTIFY
                   percentBackgroundColorChanged)

public:
    // Sizes its columns to their contents and scrolls with the wheel.
    explicit AnalysisTableView(QWidget* parent = nullptr);
    // With ignore_wheel the wheel scrolls the parent (the pivot tables' area).
    AnalysisTableView(bool resize_to_contents, bool ignore_wheel, QWidget* parent = nullptr);

    // The whole grid; with_row_labels puts each row's header text first. No
    // line of column titles and no final line feed.
    void copyTableToClipboard(bool with_row_labels);
    // The selected cells as a rectangle from the leftmost to the rightmost
    // selected column, unselected places empty; nothing when none is selected.
    void copySelectedCellsToClipboard();
    // The row of each selected index in the selection model's order, with
    // only repeats that follow each other dropped.
    std::vector<int> getSelectedRows() const;
    void resizeColumnsToContentsMod(float factor);
    // Fits the columns to their texts, then the view to exactly its rows and
    // columns (plus a small margin below), no wider than its columns.
    void fitSizeToContents();
    // Shows the model as an analysis panel's grid: no keyboard focus and
    // sections of fixed size, which the panel sets.
    void showPanelGrid(QAbstractItemModel* model);
    // Right clicks go to the parent widget's menu from now on.
    void letParentControlContextMenu();

    QColor percentBarColor() const;
    QColor percentBackgroundColor() const;
    void setPercentBarColor(QColor const& color);
    void setPercentBackgroundColor(QColor const& color);

signals:
    void percentBarColorChanged();
    void percentBackgroundColorChanged();
    // A press without Ctrl alone: a pivot table clears its header selections.
    void clearHeaderSelectionSignal();

public slots:
    void onCopy();
    void onSelectAll();
    void onCustomContextMenu(QPoint const& pos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void setup();

    QAction* copy_action = nullptr;
    QAction* select_all_action = nullptr;
    bool resize_to_contents = true;
    bool ignore_wheel = false;
    PercentBarDelegate* bar_delegate = nullptr;
};
