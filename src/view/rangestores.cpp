#include "rangestores.h"

#include "blockexclusions.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The cells a block excludes, looked up per cell of its grid.
class BlockCut {
public:
    explicit BlockCut(Range const& block)
        : exclusions(block)
    {
        std::sort(exclusions.rows.begin(), exclusions.rows.end());
        std::sort(exclusions.cols.begin(), exclusions.cols.end());
        std::sort(exclusions.cells.begin(), exclusions.cells.end());
    }

    bool empty() const { return exclusions.rows.empty() && exclusions.cols.empty() && exclusions.cells.empty(); }

    bool cuts(int row, int col) const
    {
        BlockExclusions const& e = exclusions;
        return std::binary_search(e.rows.begin(), e.rows.end(), row)
            || std::binary_search(e.cols.begin(), e.cols.end(), col)
            || std::binary_search(e.cells.begin(), e.cells.end(), std::make_pair(row, col));
    }

private:
    // Sorted, for the lookups.
    BlockExclusions exclusions;
};

bool hasExclusions(Range const& range)
{
    return !range.excluded_rows.empty() || !range.excluded_cols.empty();
}

} // namespace

namespace RangeStores {

void fillFirstStore(Range& range, QVariant const& value)
{
    range.value = value;
    range.values.clear();
    range.values_2d.clear();
    if (!hasExclusions(range))
        return;
    // The fill past a range's list writes every covered cell, excluded or
    // not; full lists leave nothing to that fill.
    switch (range.type) {
    case RangeType::ROW:
    case RangeType::COLUMN:
        range.values.assign(range.prev_values.size(), value);
        break;
    case RangeType::TABLE:
        range.values_2d.reserve(range.prev_values_2d.size());
        for (std::vector<QVariant> const& row : range.prev_values_2d)
            range.values_2d.emplace_back(row.size(), value);
        keepExcludedCells(range);
        break;
    case RangeType::CELL:
    case RangeType::INVALID:
        break;
    }
}

void mapFirstStore(Range& range, std::function<QVariant(QVariant const&)> const& map)
{
    switch (range.type) {
    case RangeType::CELL:
        range.value = map(range.prev_value);
        break;
    case RangeType::ROW:
    case RangeType::COLUMN: {
        std::vector<int> const& excluded = range.type == RangeType::ROW ? range.excluded_cols : range.excluded_rows;
        int const start = range.type == RangeType::ROW ? range.col : range.row;
        std::vector<QVariant> values;
        values.reserve(range.prev_values.size());
        for (std::size_t i = 0; i < range.prev_values.size(); ++i) {
            QVariant const& old = range.prev_values[i];
            // The write skips an excluded cell; its old value costs nothing.
            bool const cut =
                !excluded.empty() && std::find(excluded.begin(), excluded.end(), start + int(i)) != excluded.end();
            values.push_back(cut ? old : map(old));
        }
        range.values = std::move(values);
        break;
    }
    case RangeType::TABLE: {
        const BlockCut cut(range);
        std::vector<std::vector<QVariant>> grid;
        grid.reserve(range.prev_values_2d.size());
        for (std::size_t i = 0; i < range.prev_values_2d.size(); ++i) {
            std::vector<QVariant> const& old_row = range.prev_values_2d[i];
            std::vector<QVariant>& row = grid.emplace_back();
            row.reserve(old_row.size());
            for (std::size_t j = 0; j < old_row.size(); ++j) {
                bool const keep = !cut.empty() && cut.cuts(range.row + int(i), range.col + int(j));
                row.push_back(keep ? old_row[j] : map(old_row[j]));
            }
        }
        range.values_2d = std::move(grid);
        break;
    }
    case RangeType::INVALID:
        break;
    }
}

void keepExcludedCells(Range& range)
{
    if (range.type != RangeType::TABLE || !hasExclusions(range))
        return;
    const BlockCut cut(range);
    for (std::size_t i = 0; i < range.values_2d.size() && i < range.prev_values_2d.size(); ++i) {
        std::vector<QVariant>& row = range.values_2d[i];
        std::vector<QVariant> const& old_row = range.prev_values_2d[i];
        for (std::size_t j = 0; j < row.size() && j < old_row.size(); ++j) {
            if (cut.cuts(range.row + int(i), range.col + int(j)))
                row[j] = old_row[j];
        }
    }
}

RangeVector placesOf(RangeVector const& ranges)
{
    RangeVector out;
    out.last_row = ranges.last_row;
    out.last_col = ranges.last_col;
    out.reserve(ranges.size());
    for (Range const& range : ranges) {
        Range& place = out.emplace_back();
        copyWithoutValues(place, range);
        place.end_row = range.end_row;
        place.end_col = range.end_col;
    }
    return out;
}

} // namespace RangeStores
