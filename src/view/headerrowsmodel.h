#pragma once

#include <QtCore/QAbstractProxyModel>
#include <QtCore/QList>
#include <QtCore/QPersistentModelIndex>

class TableModel;

// The table a view's model shows: the model itself, or the table behind a
// header-rows model. Null for any other model.
TableModel* tableBehind(QAbstractItemModel* model);

// The first rows of a table and all of its columns: what the header-rows
// strip and the corner show. A view of the whole table keeps a row header
// section for every row, millions of them in a large file, although the strip
// only ever shows its few header rows; this model gives the strip those rows
// alone. Rows keep their numbers and columns their places, so an index here
// stands for the table's cell at the same row and column.
// The table announces rows and columns inserted and removed, and reorders by
// layout changes, never by moves; this model follows each of those, keeping
// at most the row limit. Owned by the table view; GUI thread only.
class HeaderRowsModel : public QAbstractProxyModel {
    Q_OBJECT

public:
    explicit HeaderRowsModel(QObject* parent = nullptr);

    void setSourceModel(QAbstractItemModel* source) override;
    // The number of leading rows shown while the table has that many.
    void setRowLimit(int rows);
    int rowLimit() const { return row_limit; }

    QModelIndex mapToSource(QModelIndex const& proxy) const override;
    QModelIndex mapFromSource(QModelIndex const& source) const override;
    QModelIndex index(int row, int column, QModelIndex const& parent = QModelIndex()) const override;
    QModelIndex parent(QModelIndex const& child) const override;
    QModelIndex sibling(int row, int column, QModelIndex const& idx) const override;
    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    int columnCount(QModelIndex const& parent = QModelIndex()) const override;
    bool hasChildren(QModelIndex const& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // Rows of the table that came within the limit at the end, after a
    // removal above them or a larger limit, once the views have taken them
    // in. The views gave them new sections, which know nothing of the sizes
    // the rows have in the grid.
    void rowsEnteredAtEnd(int first, int last);

private:
    int sourceRows() const;
    // Shows as many leading rows as the limit and the table allow, adding or
    // taking rows at the end.
    void fitShownRows();

    void onRowsAboutToBeInserted(QModelIndex const& parent, int first, int last);
    void onRowsInserted(QModelIndex const& parent, int first, int last);
    void onRowsAboutToBeRemoved(QModelIndex const& parent, int first, int last);
    void onRowsRemoved(QModelIndex const& parent, int first, int last);
    void onLayoutAboutToBeChanged(QList<QPersistentModelIndex> const& parents, LayoutChangeHint hint);
    void onLayoutChanged(QList<QPersistentModelIndex> const& parents, LayoutChangeHint hint);
    void onDataChanged(QModelIndex const& top_left, QModelIndex const& bottom_right, QList<int> const& roles);
    void onHeaderDataChanged(Qt::Orientation orientation, int first, int last);

    int row_limit = 0;
    // The rows this model has announced; between a table change and its
    // announcement here it may differ from what the table holds.
    int shown_rows = 0;
    // Rows of an insertion or removal announced but not yet ended.
    int pending_rows = 0;
    QList<QMetaObject::Connection> source_connections;
    // The model's persistent indexes during a layout change, and the cells
    // of the table they stood for.
    QModelIndexList layout_indexes;
    QList<QPersistentModelIndex> layout_cells;
};
