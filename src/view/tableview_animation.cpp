#include "tableview.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include <QtCore/QVariantAnimation>
#include <QtWidgets/QHeaderView>

#include "tablemodel.h"

// Rows and columns that the model announces through its insert and remove
// requests grow from nothing to the default size, or shrink to nothing and
// only then leave the model, over the 125 ms of the axis's animation. Each
// axis has one animation: a request that comes while it runs first brings
// it to its end, so that every request ends with its lines in place and at
// their final size.

namespace {

// The size of an animated line at animation value v (100 at the start, 0 at
// the end), truncated toward zero.
int sizeAt(int start, int target, int v)
{
    return (start - target) * v / 100 + target;
}

// Sorted, distinct and not negative: a line named twice is inserted or
// removed once.
std::vector<int> lineSet(std::vector<int> lines)
{
    lines.erase(std::remove_if(lines.begin(), lines.end(), [](int line) { return line < 0; }), lines.end());
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    return lines;
}

// Re-maps lines named while `removed` (ascending) were still shown to the
// table without them. A removed line itself is dropped when drop_removed is
// set; otherwise it becomes the place where it was (an insertion there).
void remapAfterRemoval(std::vector<int>& lines, std::vector<int> const& removed, bool drop_removed)
{
    if (removed.empty())
        return;
    std::vector<int> out;
    out.reserve(lines.size());
    for (int line : lines) {
        auto const below = std::lower_bound(removed.begin(), removed.end(), line);
        if (drop_removed && below != removed.end() && *below == line)
            continue;
        out.push_back(line - int(below - removed.begin()));
    }
    lines = std::move(out);
}

// Moves sizes to the places the lines will have once new lines are in at the
// ascending places `places`; `count` is the number of lines now. Each line t
// between two places, from the last down, takes the size of the line that
// will move onto it.
template <typename Get, typename Set>
void shiftSizesForInsert(std::vector<int> places, int count, Get size, Set set_size)
{
    places.push_back(count);
    for (std::size_t j = places.size() - 1; j >= 1; --j) {
        int const low = std::max(places[j - 1], -1);
        for (int t = std::min(places[j], count) - 1; t > low; --t) {
            if (t - int(j) >= 0)
                set_size(t, size(t - int(j)));
        }
    }
}

} // namespace

void TableView::convertRowAndCountToVector(std::vector<int>& out, int& first, int& count)
{
    out.resize(std::size_t(std::max(count, 0)));
    std::iota(out.begin(), out.end(), first);
}

// ---- Rows -----------------------------------------------------------------------------

void TableView::insertRowsSlot(int row, int count)
{
    if (count < 0)
        return;
    std::vector<int> rows;
    convertRowAndCountToVector(rows, row, count);
    insertRowsSlot(rows);
}

void TableView::insertRowsSlot(std::vector<int>& rows)
{
    std::sort(rows.begin(), rows.end());
    if (!table_model)
        return;
    std::vector<int> lines = lineSet(rows);
    remapAfterRemoval(lines, finishRowAnimation(), false);
    // The header moves the sizes of the rows below each new row down by
    // itself, so the rows keep their heights without resizeRowsBeforeInsert,
    // which would move them a second time.
    std::vector<int> places;
    places.reserve(lines.size());
    for (int row : lines) {
        int const place = row + int(places.size());
        // A refused insertion leaves the row that is there alone.
        if (!table_model->insertRows(place, 1))
            continue;
        setRowHeight(place, 0);
        places.push_back(place);
    }
    setRowHeights(places, default_row_height);
}

void TableView::removeRowsSlot(int row, int count)
{
    if (count < 0)
        return;
    std::vector<int> rows;
    convertRowAndCountToVector(rows, row, count);
    removeRowsSlot(rows);
}

void TableView::removeRowsSlot(std::vector<int>& rows)
{
    std::sort(rows.begin(), rows.end());
    if (!table_model)
        return;
    std::vector<int> lines = lineSet(rows);
    remapAfterRemoval(lines, finishRowAnimation(), true);
    connect(row_animation, SIGNAL(finished()), this, SLOT(performRemoveRows()), Qt::UniqueConnection);
    row_removal_pending = true;
    hideRows(lines);
}

void TableView::performRemoveRows()
{
    disconnect(row_animation, SIGNAL(finished()), this, SLOT(performRemoveRows()));
    row_removal_pending = false;
    removed_animated_rows.clear();
    if (table_model) {
        // Last first, so that the earlier indexes stay valid.
        for (std::size_t i = animated_rows.size(); i-- > 0;) {
            int const row = animated_rows[i];
            if (table_model->removeRows(row, 1))
                removed_animated_rows.push_back(row);
            else
                setRowHeight(row, animated_row_heights[i]); // refused: shown again
        }
        std::reverse(removed_animated_rows.begin(), removed_animated_rows.end());
    }
    animated_rows.clear();
    animated_row_heights.clear();
    releaseMinimumRowHeight();
    enforceTableSize();
}

void TableView::setRowHeights(std::vector<int>& rows, int target)
{
    finishRowAnimation();
    animated_rows = rows;
    animated_row_heights.clear();
    animated_row_heights.reserve(rows.size());
    for (int row : rows)
        animated_row_heights.push_back(rowHeight(row));
    animated_row_target = target;
    // The header holds lines at its minimum size unless they are at 0.
    if (held_min_row_height < 0) {
        held_min_row_height = verticalHeader()->minimumSectionSize();
        verticalHeader()->setMinimumSectionSize(0);
    }
    row_animation->start(QAbstractAnimation::KeepWhenStopped);
}

void TableView::hideRows(std::vector<int>& rows)
{
    setRowHeights(rows, 0);
}

void TableView::setRowHeightsSlot(QVariant normalized_row_height)
{
    int const v = normalized_row_height.toInt();
    for (std::size_t i = 0; i < animated_rows.size() && i < animated_row_heights.size(); ++i)
        setRowHeight(animated_rows[i], sizeAt(animated_row_heights[i], animated_row_target, v));
    // The last step; a removal lets the minimum go once its rows are gone.
    if (v == 0 && !row_removal_pending)
        releaseMinimumRowHeight();
}

void TableView::releaseMinimumRowHeight()
{
    if (held_min_row_height < 0)
        return;
    // Raising the minimum enlarges the rows below it: only once no animated
    // row is still on its way to 0.
    if (verticalHeader()->minimumSectionSize() == 0)
        verticalHeader()->setMinimumSectionSize(held_min_row_height);
    held_min_row_height = -1;
}

std::vector<int> TableView::finishRowAnimation()
{
    if (row_animation->state() == QAbstractAnimation::Stopped)
        return {};
    removed_animated_rows.clear();
    // The end of the time runs the last step and emits finished(), which
    // runs a pending removal.
    row_animation->setCurrentTime(row_animation->duration());
    return std::exchange(removed_animated_rows, {});
}

void TableView::resizeRowsBeforeInsert(std::vector<int> rows)
{
    if (rows.empty() || !table_model)
        return;
    std::sort(rows.begin(), rows.end());
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] += int(i);
    shiftSizesForInsert(
        std::move(rows), table_model->rowCount(), [this](int row) { return rowHeight(row); },
        [this](int row, int height) { setRowHeight(row, height); });
}

// ---- Columns ------------------------------------------------------------------------

void TableView::insertColsSlot(int col, int count)
{
    if (count < 0)
        return;
    std::vector<int> cols;
    convertRowAndCountToVector(cols, col, count);
    insertColsSlot(cols);
}

void TableView::insertColsSlot(std::vector<int>& cols)
{
    std::sort(cols.begin(), cols.end());
    if (!table_model)
        return;
    std::vector<int> lines = lineSet(cols);
    remapAfterRemoval(lines, finishColAnimation(), false);
    std::vector<int> places;
    places.reserve(lines.size());
    for (int col : lines) {
        int const place = col + int(places.size());
        if (!table_model->insertColumns(place, 1))
            continue;
        setColumnWidth(place, 0);
        places.push_back(place);
    }
    setColWidths(places, default_col_width);
}

void TableView::removeColsSlot(int col, int count)
{
    if (count < 0)
        return;
    std::vector<int> cols;
    convertRowAndCountToVector(cols, col, count);
    removeColsSlot(cols);
}

void TableView::removeColsSlot(std::vector<int>& cols)
{
    std::sort(cols.begin(), cols.end());
    if (!table_model)
        return;
    std::vector<int> lines = lineSet(cols);
    remapAfterRemoval(lines, finishColAnimation(), true);
    connect(col_animation, SIGNAL(finished()), this, SLOT(performRemoveCols()), Qt::UniqueConnection);
    col_removal_pending = true;
    hideCols(lines);
}

void TableView::performRemoveCols()
{
    disconnect(col_animation, SIGNAL(finished()), this, SLOT(performRemoveCols()));
    col_removal_pending = false;
    removed_animated_cols.clear();
    if (table_model) {
        for (std::size_t i = animated_cols.size(); i-- > 0;) {
            int const col = animated_cols[i];
            if (table_model->removeColumns(col, 1))
                removed_animated_cols.push_back(col);
            else
                setColumnWidth(col, animated_col_widths[i]);
        }
        std::reverse(removed_animated_cols.begin(), removed_animated_cols.end());
    }
    animated_cols.clear();
    animated_col_widths.clear();
    releaseMinimumColWidth();
    enforceTableSize();
}

void TableView::setColWidths(std::vector<int>& cols, int target)
{
    finishColAnimation();
    animated_cols = cols;
    animated_col_widths.clear();
    animated_col_widths.reserve(cols.size());
    for (int col : cols)
        animated_col_widths.push_back(columnWidth(col));
    animated_col_target = target;
    // The header holds lines at its minimum size unless they are at 0.
    if (held_min_col_width < 0) {
        held_min_col_width = horizontalHeader()->minimumSectionSize();
        horizontalHeader()->setMinimumSectionSize(0);
    }
    col_animation->start(QAbstractAnimation::KeepWhenStopped);
}

void TableView::hideCols(std::vector<int>& cols)
{
    setColWidths(cols, 0);
}

void TableView::setColWidthsSlot(QVariant normalized_col_width)
{
    int const v = normalized_col_width.toInt();
    for (std::size_t i = 0; i < animated_cols.size() && i < animated_col_widths.size(); ++i)
        setColumnWidth(animated_cols[i], sizeAt(animated_col_widths[i], animated_col_target, v));
    if (v == 0 && !col_removal_pending)
        releaseMinimumColWidth();
}

void TableView::releaseMinimumColWidth()
{
    if (held_min_col_width < 0)
        return;
    if (horizontalHeader()->minimumSectionSize() == 0)
        horizontalHeader()->setMinimumSectionSize(held_min_col_width);
    held_min_col_width = -1;
}

std::vector<int> TableView::finishColAnimation()
{
    if (col_animation->state() == QAbstractAnimation::Stopped)
        return {};
    removed_animated_cols.clear();
    col_animation->setCurrentTime(col_animation->duration());
    return std::exchange(removed_animated_cols, {});
}

void TableView::resizeColsBeforeInsert(std::vector<int> cols)
{
    if (cols.empty() || !table_model)
        return;
    std::sort(cols.begin(), cols.end());
    for (std::size_t i = 0; i < cols.size(); ++i)
        cols[i] += int(i);
    shiftSizesForInsert(
        std::move(cols), table_model->columnCount(), [this](int col) { return columnWidth(col); },
        [this](int col, int width) { setColumnWidth(col, width); });
}

void TableView::resizeColsAfterInsert(std::vector<int> cols)
{
    if (cols.empty() || !table_model)
        return;
    // The places come from the list in its given order and are sorted after.
    for (std::size_t i = 0; i < cols.size(); ++i)
        cols[i] += int(i);
    std::sort(cols.begin(), cols.end());
    shiftSizesForInsert(
        std::move(cols), table_model->columnCount(), [this](int col) { return columnWidth(col); },
        [this](int col, int width) { setColumnWidth(col, width); });
}
