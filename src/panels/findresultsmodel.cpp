/*
 * Serves find-all results to a view as lines, working out texts, brushes and fonts only when
 * data() is asked for them. Setters store the new state first and signal second, because the view
 * answers the signal by asking data() again. Replacing the list resets the whole model.
 */
#include "findresultsmodel.h"

#include <QtGui/QBrush>

#include "backgrounddisposal.h"

void FindResultsModel::setResults(std::vector<FindResult> new_results)
{
    beginResetModel();
    // A list of millions of results takes seconds to free, a few heap
    // blocks each: the list replaced goes beside the window.
    std::vector<FindResult> replaced;
    replaced.swap(results);
    // A shorter list is freed here, on this thread, when replaced goes out of scope.
    if (replaced.size() >= kDisposedBeside)
        BackgroundDisposal::dispose(std::move(replaced));
    results = std::move(new_results);
    // The old number would mark an unrelated result in the new list.
    chosen_row = 0;
    endResetModel();
}

QString FindResultsModel::headingText() const
{
    const std::size_t count = results.size();
    if (count == 0)
        return QStringLiteral("0 matches found.");
    if (count == 1)
        return QStringLiteral("%1 match found:").arg(1);
    return QStringLiteral("%1 matches found:").arg(count);
}

void FindResultsModel::setTextColor(QColor color)
{
    text_color = color;
    // The heading row exists even without results, so the last row is at least 0 and both corners
    // are valid.
    emit dataChanged(index(0, 0), index(rowCount() - 1, 1), {Qt::ForegroundRole});
}

void FindResultsModel::setFont(QFont new_font)
{
    font = new_font;
    emit dataChanged(index(0, 0), index(rowCount() - 1, 1), {Qt::FontRole});
}

void FindResultsModel::chooseRow(int row, QColor color)
{
    if (row < 1 || row >= rowCount())
        return;
    int const previous = chosen_row;
    chosen_row = row;
    chosen_color = color;
    // chosen_row is already updated, so data() gives the old row transparent. Going from row 3 to
    // 5 signals both; choosing 5 again signals only 5, which picks up a new colour.
    if (previous != 0 && previous != row)
        rowChanged(previous);
    rowChanged(row);
}

void FindResultsModel::rowChanged(int row)
{
    emit dataChanged(index(row, 0), index(row, 1), {Qt::BackgroundRole});
}

int FindResultsModel::rowCount(QModelIndex const& parent) const
{
    return parent.isValid() ? 0 : int(results.size()) + 1;
}

int FindResultsModel::columnCount(QModelIndex const& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant FindResultsModel::data(QModelIndex const& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    int const row = index.row();
    switch (role) {
    case Qt::DisplayRole:
        if (row == 0)
            return index.column() == 0 ? QVariant(headingText()) : QVariant();
        if (index.column() == 0) {
            // Row 0 has returned above, so row 1 reads results[0] and the index cannot wrap.
            Range const& range = results[std::size_t(row - 1)].range;
            return QStringLiteral("r%1 c%2:").arg(range.row).arg(range.col);
        }
        return results[std::size_t(row - 1)].range.value.toString();
    case Qt::ForegroundRole:
        return text_color.isValid() ? QVariant(QBrush(text_color)) : QVariant();
    case Qt::FontRole:
        return font;
    case Qt::BackgroundRole:
        if (row == 0)
            return QVariant();
        return QBrush(row == chosen_row ? chosen_color : QColor(Qt::transparent));
    default:
        return QVariant();
    }
}

Qt::ItemFlags FindResultsModel::flags(QModelIndex const&) const
{
    return Qt::NoItemFlags;
}
