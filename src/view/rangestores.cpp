/*
 * Sets the new values held in Range objects, without touching the table itself. A range gets
 * either one value for all its cells or a mapping of each old value, and the old values are read
 * but left as they are. Putting old values back into a block's excluded cells works on the
 * finished new grid, so it must come after that grid is set.
 */
#include "rangestores.h"

#include "blockexclusions.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

bool hasExclusions(Range const& range)
{
    return !range.excluded_rows.empty() || !range.excluded_cols.empty();
}

} // namespace

namespace RangeStores {

void fillFirstStore(Range& range, QVariant const& value)
{
    // The fill of a range's cells passes over those it cuts out.
    range.value = value;
    range.values.clear();
    range.values_2d.clear();
}

void mapFirstStore(Range& range, std::function<QVariant(QVariant const&)> const& map)
{
    switch (range.type) {
    case RangeType::CELL:
        range.value = map(range.prev_value);
        break;
    case RangeType::ROW:
    case RangeType::COLUMN: {
        const RangeCut cut(range);
        // Exclusions are tested by table position, not list index: a row starting at column 4
        // tests i = 2 as column 6.
        int const start = range.type == RangeType::ROW ? range.col : range.row;
        std::vector<QVariant> values;
        values.reserve(range.prev_values.size());
        for (std::size_t i = 0; i < range.prev_values.size(); ++i) {
            QVariant const& old = range.prev_values[i];
            // The write skips an excluded cell; its old value costs nothing.
            values.push_back(cut.cutsPosition(start + int(i)) ? old : map(old));
        }
        range.values = std::move(values);
        break;
    }
    case RangeType::TABLE: {
        const RangeCut cut(range);
        std::vector<std::vector<QVariant>> grid;
        grid.reserve(range.prev_values_2d.size());
        for (std::size_t i = 0; i < range.prev_values_2d.size(); ++i) {
            std::vector<QVariant> const& old_row = range.prev_values_2d[i];
            std::vector<QVariant>& row = grid.emplace_back();
            row.reserve(old_row.size());
            for (std::size_t j = 0; j < old_row.size(); ++j) {
                // The new grid keeps the old one's shape, uneven rows included; an excluded cell
                // gets its old value and map is not called for it.
                bool const keep = !cut.empty() && cut.cutsCell(range.row + int(i), range.col + int(j));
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
    const RangeCut cut(range);
    // Bounded by both grids, so a new cell with no old counterpart stays as it is even when it is
    // excluded.
    for (std::size_t i = 0; i < range.values_2d.size() && i < range.prev_values_2d.size(); ++i) {
        std::vector<QVariant>& row = range.values_2d[i];
        std::vector<QVariant> const& old_row = range.prev_values_2d[i];
        for (std::size_t j = 0; j < row.size() && j < old_row.size(); ++j) {
            if (cut.cutsCell(range.row + int(i), range.col + int(j)))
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
        // Set after the copy, so they are the range's own ends whatever the copy put there.
        place.end_row = range.end_row;
        place.end_col = range.end_col;
    }
    return out;
}

} // namespace RangeStores
