#pragma once

#include "abstracttableview.h"

class Theme;

// One of the three strips that keep a table's header rows, header columns and
// their corner in view over the main grid. A child of its TableView, which
// places it, feeds it the same model and handles its edits and moves.
// GUI thread only.
class FrozenTableView : public AbstractTableView {
    Q_OBJECT

public:
    // The meta-type's default: type 4, no shown rows or columns.
    explicit FrozenTableView(QWidget* parent = nullptr);
    FrozenTableView(TableType type, QWidget* parent);

    // Header rows (columns) the strip stands for.
    void setNumRows(int n);
    void setNumCols(int n);
    int getNumRows() const { return num_rows; }
    int getNumCols() const { return num_cols; }
    // The strip's own type; its headers act as a main view's.
    void setTableType(TableType type);
    // The strip's editor takes the theme's main-cell and text colours; the
    // strip's own look comes from the application style sheet.
    void setTheme(Theme theme);

    // A strip hands keyboard moves and deletions to the main view.
    void moveSelectionRelative(int vertical, int horizontal) override;
    void moveSelectionAbsolute(int row, int col) override;
    void refreshView() override;
    void deleteCells() override;

signals:
    void deleteCellsSignal();
    void moveSelectionRelativeSignal(int vertical, int horizontal);

private:
    int num_rows = 0;
    int num_cols = 0;
};
