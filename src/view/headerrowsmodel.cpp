/*
 * Passes the leading rows of a source model on to views, with the same row and column numbers. The
 * source's signals drive everything: an "about to be" handler opens the matching change here and
 * notes its size in pending_rows, and the handler that follows closes it. shown_rows is what views
 * are told, so it changes only inside a begin/end pair. fitShownRows then adds or drops rows at
 * the end until the count is the smaller of the limit and the table's rows.
 */
#include "headerrowsmodel.h"

#include <algorithm>

#include "tablemodel.h"

// Looks through one header-rows model at most. A null model, or a header-rows model without a
// source, gives null, as qobject_cast does on null.
TableModel* tableBehind(QAbstractItemModel* model)
{
    if (auto* rows = qobject_cast<HeaderRowsModel*>(model))
        model = rows->sourceModel();
    return qobject_cast<TableModel*>(model);
}

HeaderRowsModel::HeaderRowsModel(QObject* parent)
    : QAbstractProxyModel(parent)
{
}

void HeaderRowsModel::setSourceModel(QAbstractItemModel* source)
{
    if (source == sourceModel())
        return;
    beginResetModel();
    // Only the connections made here are cut, by their handles: disconnecting everything from the
    // source would also cut those QAbstractProxyModel makes for itself. Left in place, they would
    // let the old table go on changing this model's rows.
    for (QMetaObject::Connection const& connection : std::as_const(source_connections))
        disconnect(connection);
    source_connections.clear();
    QAbstractProxyModel::setSourceModel(source);
    // A change the old source had begun will not be ended here, so its pending rows are forgotten.
    pending_rows = 0;
    shown_rows = std::min(row_limit, sourceRows());
    if (source) {
        using M = QAbstractItemModel;
        using P = HeaderRowsModel;
        source_connections = {
            connect(source, &M::rowsAboutToBeInserted, this, &P::onRowsAboutToBeInserted),
            connect(source, &M::rowsInserted, this, &P::onRowsInserted),
            connect(source, &M::rowsAboutToBeRemoved, this, &P::onRowsAboutToBeRemoved),
            connect(source, &M::rowsRemoved, this, &P::onRowsRemoved),
            // Columns are the table's own: each change passes on as it is.
            connect(source, &M::columnsAboutToBeInserted, this,
                    [this](QModelIndex const& parent, int first, int last) {
                        // No column count is kept here: columnCount reads the source, which has
                        // already changed when the end call comes. Rows need shown_rows because
                        // their count differs from the table's.
                        if (!parent.isValid())
                            beginInsertColumns(QModelIndex(), first, last);
                    }),
            connect(source, &M::columnsInserted, this,
                    [this](QModelIndex const& parent) {
                        if (!parent.isValid())
                            endInsertColumns();
                    }),
            connect(source, &M::columnsAboutToBeRemoved, this,
                    [this](QModelIndex const& parent, int first, int last) {
                        if (!parent.isValid())
                            beginRemoveColumns(QModelIndex(), first, last);
                    }),
            connect(source, &M::columnsRemoved, this,
                    [this](QModelIndex const& parent) {
                        if (!parent.isValid())
                            endRemoveColumns();
                    }),
            connect(source, &M::layoutAboutToBeChanged, this, &P::onLayoutAboutToBeChanged),
            connect(source, &M::layoutChanged, this, &P::onLayoutChanged),
            connect(source, &M::modelAboutToBeReset, this, [this]() { beginResetModel(); }),
            connect(source, &M::modelReset, this,
                    [this]() {
                        pending_rows = 0;
                        // Taken again before endResetModel, because views ask for the row count as
                        // soon as the reset ends.
                        shown_rows = std::min(row_limit, sourceRows());
                        endResetModel();
                    }),
            connect(source, &M::dataChanged, this, &P::onDataChanged),
            connect(source, &M::headerDataChanged, this, &P::onHeaderDataChanged),
            // A table deleted while shown leaves nothing to show.
            connect(source, &QObject::destroyed, this,
                    [this]() {
                        beginResetModel();
                        // The handles need no disconnect, as connections end with their sender.
                        source_connections.clear();
                        shown_rows = 0;
                        pending_rows = 0;
                        endResetModel();
                    }),
        };
    }
    endResetModel();
}

void HeaderRowsModel::setRowLimit(int rows)
{
    // A negative limit counts as 0, which takes every shown row away.
    row_limit = std::max(rows, 0);
    fitShownRows();
}

int HeaderRowsModel::sourceRows() const
{
    QAbstractItemModel const* const source = sourceModel();
    return source ? source->rowCount() : 0;
}

void HeaderRowsModel::fitShownRows()
{
    // With a limit of 5 and 3 rows shown of a table that now has 10, rows 3 to 4 are inserted;
    // with a limit of 2 instead, row 2 is removed.
    int const wanted = std::min(row_limit, sourceRows());
    if (wanted > shown_rows) {
        int const first = shown_rows;
        beginInsertRows(QModelIndex(), first, wanted - 1);
        shown_rows = wanted;
        endInsertRows();
        // Sent after endInsertRows, so that a listener that sets row sizes finds the sections
        // already there.
        emit rowsEnteredAtEnd(first, wanted - 1);
    } else if (wanted < shown_rows) {
        beginRemoveRows(QModelIndex(), wanted, shown_rows - 1);
        shown_rows = wanted;
        endRemoveRows();
    }
}

// Rows inserted among the shown ones are inserted here too, at the same
// place, so that the strip's row sizes move with them as the grid's do. The
// shown rows they will push past the limit leave first, while the table
// still holds them where this model says.
void HeaderRowsModel::onRowsAboutToBeInserted(QModelIndex const& parent, int first, int last)
{
    pending_rows = 0;
    // An insertion at or past the limit moves no shown row. One exactly at shown_rows, below the
    // limit, is an append and goes on.
    if (parent.isValid() || first >= row_limit || first > shown_rows)
        return;
    int const count = last - first + 1;
    // With limit 5, 5 rows shown and 2 inserted at row 1, kept is max(1, 5 - 2) = 3: rows 3 and 4
    // leave, then rows 1 to 2 are announced, and the count returns to 5. With 10 inserted at row
    // 1, kept is 1 and only 4 of them are announced.
    int const kept = std::max(first, row_limit - count);
    if (kept < shown_rows) {
        beginRemoveRows(QModelIndex(), kept, shown_rows - 1);
        shown_rows = kept;
        endRemoveRows();
    }
    pending_rows = std::min(count, row_limit - first);
    beginInsertRows(QModelIndex(), first, first + pending_rows - 1);
}

void HeaderRowsModel::onRowsInserted(QModelIndex const& parent, int, int)
{
    if (parent.isValid())
        return;
    if (pending_rows > 0) {
        // The count grows before endInsertRows, since views read rowCount while they handle the
        // end of the insertion.
        shown_rows += pending_rows;
        pending_rows = 0;
        endInsertRows();
    }
    fitShownRows();
}

// Shown rows removed from the table are removed here; the rows that move up
// into the limit follow afterwards.
void HeaderRowsModel::onRowsAboutToBeRemoved(QModelIndex const& parent, int first, int last)
{
    pending_rows = 0;
    if (parent.isValid() || first >= shown_rows)
        return;
    // Only the part of the removal that is shown counts: with 5 rows shown and rows 3 to 8
    // removed, it is min(8, 4) - 3 + 1 = 2, so rows 3 to 4 go.
    pending_rows = std::min(last, shown_rows - 1) - first + 1;
    beginRemoveRows(QModelIndex(), first, first + pending_rows - 1);
}

void HeaderRowsModel::onRowsRemoved(QModelIndex const& parent, int, int)
{
    if (parent.isValid())
        return;
    if (pending_rows > 0) {
        shown_rows -= pending_rows;
        pending_rows = 0;
        endRemoveRows();
    }
    // The table has already dropped its rows, so those that moved up can be counted: in a table
    // still long enough, rows 3 to 4 come back as new rows and rowsEnteredAtEnd reports them.
    fitShownRows();
}

void HeaderRowsModel::onLayoutAboutToBeChanged(QList<QPersistentModelIndex> const&, LayoutChangeHint hint)
{
    // Sent before the indexes are listed: listeners such as selection models may make persistent
    // indexes in answer to it, and those must be carried over too.
    emit layoutAboutToBeChanged({}, hint);
    layout_indexes = persistentIndexList();
    layout_cells.clear();
    layout_cells.reserve(layout_indexes.size());
    // The source moves its own persistent indexes as it reorders, so each index here is paired, by
    // position in the two lists, with one on the source's cell.
    for (QModelIndex const& index : std::as_const(layout_indexes))
        layout_cells.append(QPersistentModelIndex(mapToSource(index)));
}

void HeaderRowsModel::onLayoutChanged(QList<QPersistentModelIndex> const&, LayoutChangeHint hint)
{
    QModelIndexList moved_to;
    moved_to.reserve(layout_cells.size());
    // A cell that has left the shown rows gets an invalid index, because index() refuses rows from
    // shown_rows on: a cell sorted from row 2 to row 40 is lost to a strip of 5 rows.
    for (QPersistentModelIndex const& cell : std::as_const(layout_cells))
        moved_to.append(cell.isValid() ? index(cell.row(), cell.column()) : QModelIndex());
    // Done before layoutChanged goes out, so that views read the moved indexes when they handle
    // it.
    changePersistentIndexList(layout_indexes, moved_to);
    layout_indexes.clear();
    layout_cells.clear();
    emit layoutChanged({}, hint);
    fitShownRows();
}

void HeaderRowsModel::onDataChanged(QModelIndex const& top_left, QModelIndex const& bottom_right,
                                    QList<int> const& roles)
{
    if (!top_left.isValid() || !bottom_right.isValid() || top_left.parent().isValid())
        return;
    // The table may name cells past its edges: only shown cells go on.
    int const first_row = std::max(top_left.row(), 0);
    // With 5 rows shown, a change to rows 2 to 100 goes on as rows 2 to 4, and one to rows 7 to 9
    // is dropped by the check below.
    int const last_row = std::min(bottom_right.row(), shown_rows - 1);
    int const first_col = std::max(top_left.column(), 0);
    int const last_col = std::min(bottom_right.column(), columnCount() - 1);
    if (first_row > last_row || first_col > last_col)
        return;
    emit dataChanged(index(first_row, first_col), index(last_row, last_col), roles);
}

void HeaderRowsModel::onHeaderDataChanged(Qt::Orientation orientation, int first, int last)
{
    if (orientation == Qt::Horizontal) {
        emit headerDataChanged(orientation, first, last);
    } else if (first < shown_rows) {
        emit headerDataChanged(orientation, first, std::min(last, shown_rows - 1));
    }
}

QModelIndex HeaderRowsModel::mapToSource(QModelIndex const& proxy) const
{
    QAbstractItemModel const* const source = sourceModel();
    if (!source || !proxy.isValid() || proxy.model() != this)
        return {};
    return source->index(proxy.row(), proxy.column());
}

QModelIndex HeaderRowsModel::mapFromSource(QModelIndex const& source) const
{
    if (!source.isValid() || source.model() != sourceModel())
        return {};
    return index(source.row(), source.column());
}

QModelIndex HeaderRowsModel::index(int row, int column, QModelIndex const& parent) const
{
    // shown_rows, not the table's row count, is the bound, so a row the table has but this model
    // has not announced gets no index.
    if (parent.isValid() || row < 0 || column < 0 || row >= shown_rows || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex HeaderRowsModel::parent(QModelIndex const&) const
{
    return {};
}

QModelIndex HeaderRowsModel::sibling(int row, int column, QModelIndex const&) const
{
    return index(row, column);
}

int HeaderRowsModel::rowCount(QModelIndex const& parent) const
{
    return parent.isValid() ? 0 : shown_rows;
}

int HeaderRowsModel::columnCount(QModelIndex const& parent) const
{
    QAbstractItemModel const* const source = sourceModel();
    return parent.isValid() || !source ? 0 : source->columnCount();
}

bool HeaderRowsModel::hasChildren(QModelIndex const& parent) const
{
    // Answered from the shown rows, as the table may have rows while a limit of 0 shows none.
    return !parent.isValid() && shown_rows > 0 && columnCount() > 0;
}

// Sections are the table's own, rows and columns alike.
QVariant HeaderRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    QAbstractItemModel const* const source = sourceModel();
    return source ? source->headerData(section, orientation, role) : QVariant();
}
