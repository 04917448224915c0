/*
 * Translates row and column numbers, alone, in lists or as whole ranges, between raw, model and
 * user numbering. Raw is the hub: user numbers lie a fixed offset from raw, while the step between
 * raw and model is looked up in tableData, so user and model numbers reach each other through raw.
 * A range has its start, its ends and its exclusions converted by separate rules and is then
 * stamped with the new index_type, which the dispatching methods read to pick the next conversion.
 * Results are returned by value and hold only as long as the first indexes and tableData's row and
 * column mapping stay as they are.
 */
#include "tablemodel.h"

#include <stdexcept>

// User numbers are raw numbers shifted by the table's first row or column
// index. Raw -1 (no position) has no user number and becomes a marker; the
// marker converts back to raw 0, not -1, so that a prompt that received no
// number still lands on the first line.

namespace {

int rawToUser(int raw, int first)
{
    // With first = 1, raw 0 becomes 1 and raw 4 becomes 5. Raw -1 must be caught before the
    // addition, or it would become 0 and look like a real number.
    return raw == -1 ? TableModel::missing_user_index : raw + first;
}

int userToRaw(int user, int first)
{
    // There is no lower bound: with first = 1, user 0 gives raw -1, so callers must be ready for a
    // negative result.
    return user == TableModel::missing_user_index ? 0 : user - first;
}

// Applies f to each number in turn. The result has the length and order of the input, duplicates
// included, and a number without a counterpart keeps its slot as whatever f returns for it, so
// callers can pair input and output by position.
template <typename F> std::vector<int> mapEach(std::vector<int> const& in, F f)
{
    std::vector<int> out;
    out.reserve(in.size());
    for (int v : in)
        out.push_back(f(v));
    return out;
}

} // namespace

// ---- Lists ----------------------------------------------------------------------

std::vector<int> TableModel::getRawFromModelRows(std::vector<int> const& rows) const
{
    // The list goes to tableData as a whole instead of through mapEach, so tableData decides
    // whether the result lines up with the input.
    return tableData.getRawFromModelRows(rows, false);
}

std::vector<int> TableModel::getModelFromRawRows(std::vector<int> const& rows) const
{
    // The first false asks for an exact match: a raw row not shown in the model yields -1 in its
    // slot instead of a neighbouring row.
    return mapEach(rows, [this](int r) { return tableData.getModelFromRawRow(r, false, false); });
}

std::vector<int> TableModel::getRawFromUserRows(std::vector<int> const& rows) const
{
    return mapEach(rows, [this](int u) { return userToRaw(u, firstRowIndex); });
}

std::vector<int> TableModel::getUserFromRawRows(std::vector<int>& rows) const
{
    return mapEach(rows, [this](int r) { return rawToUser(r, firstRowIndex); });
}

std::vector<int> TableModel::getModelFromUserRows(std::vector<int>& rows) const
{
    // User to raw to model in one pass. The missing marker becomes raw 0 first, so it yields the
    // model row of the first raw row, not -1.
    return mapEach(rows,
                   [this](int u) { return tableData.getModelFromRawRow(userToRaw(u, firstRowIndex), false, false); });
}

std::vector<int> TableModel::getUserFromModelRows(std::vector<int>& rows) const
{
    // The lookup in tableData has to come first, because the offset applies to raw numbers only. A
    // lookup that answers -1 ends up as the missing marker.
    return mapEach(rows, [this](int m) { return rawToUser(tableData.getRawFromModelRow(m, false), firstRowIndex); });
}

std::vector<int> TableModel::getRawFromModelCols(std::vector<int> const& cols) const
{
    return tableData.getRawFromModelCols(cols, false);
}

std::vector<int> TableModel::getModelFromRawCols(std::vector<int> const& cols) const
{
    return mapEach(cols, [this](int r) { return tableData.getModelFromRawCol(r, false, false); });
}

std::vector<int> TableModel::getRawFromUserCols(std::vector<int> const& cols) const
{
    return mapEach(cols, [this](int u) { return userToRaw(u, firstColIndex); });
}

std::vector<int> TableModel::getUserFromRawCols(std::vector<int>& cols) const
{
    return mapEach(cols, [this](int r) { return rawToUser(r, firstColIndex); });
}

std::vector<int> TableModel::getModelFromUserCols(std::vector<int>& cols) const
{
    return mapEach(cols,
                   [this](int u) { return tableData.getModelFromRawCol(userToRaw(u, firstColIndex), false, false); });
}

std::vector<int> TableModel::getUserFromModelCols(std::vector<int>& cols) const
{
    return mapEach(cols, [this](int m) { return rawToUser(tableData.getRawFromModelCol(m, false), firstColIndex); });
}

// The target comes before the source in the parameter list; swapping them compiles and converts
// the wrong way.
std::vector<int> TableModel::convertRowIndexType(std::vector<int>& rows, RangeIndexType target,
                                                 RangeIndexType source) const
{
    using T = RangeIndexType;
    if (source == T::RAW && target == T::MODEL)
        return getModelFromRawRows(rows);
    if (source == T::RAW && target == T::USER)
        return getUserFromRawRows(rows);
    if (source == T::MODEL && target == T::RAW)
        return getRawFromModelRows(rows);
    if (source == T::MODEL && target == T::USER)
        return getUserFromModelRows(rows);
    if (source == T::USER && target == T::RAW)
        return getRawFromUserRows(rows);
    if (source == T::USER && target == T::MODEL)
        return getModelFromUserRows(rows);
    // Reached when source and target are equal, and for a pair not matched above: the numbers go
    // back as an unchanged copy.
    return rows;
}

std::vector<int> TableModel::convertColIndexType(std::vector<int>& cols, RangeIndexType target,
                                                 RangeIndexType source) const
{
    using T = RangeIndexType;
    if (source == T::RAW && target == T::MODEL)
        return getModelFromRawCols(cols);
    if (source == T::RAW && target == T::USER)
        return getUserFromRawCols(cols);
    if (source == T::MODEL && target == T::RAW)
        return getRawFromModelCols(cols);
    if (source == T::MODEL && target == T::USER)
        return getUserFromModelCols(cols);
    if (source == T::USER && target == T::RAW)
        return getRawFromUserCols(cols);
    if (source == T::USER && target == T::MODEL)
        return getModelFromUserCols(cols);
    return cols;
}

// ---- Single ranges ----------------------------------------------------------------

namespace {

// A set extent converts like the start; an open one (INT_MAX) stays open.
template <typename RowMap, typename ColMap> void convertExtents(Range& range, RowMap row_map, ColMap col_map)
{
    // INT_MAX must not reach the maps: adding a first index of 1 to it would overflow, and
    // subtracting 1 would turn an open end into a very large set one.
    if (range.end_row != INT_MAX)
        range.end_row = row_map(range.end_row);
    if (range.end_col != INT_MAX)
        range.end_col = col_map(range.end_col);
}

// The rows and columns a range cuts out of itself convert like its cells; a
// cut-out line or cell that has no place in the target space (a concealed
// one) is dropped, since nothing there can be written or searched.
template <typename RowMap, typename ColMap> void convertExclusions(Range& range, RowMap row_map, ColMap col_map)
{
    if (range.excluded_rows.empty() && range.excluded_cols.empty())
        return;
    // A whole row can only have columns cut out of it, and a whole column only rows, so just that
    // one list is converted, with the map of the other axis.
    if (range.type == RangeType::ROW || range.type == RangeType::COLUMN) {
        std::vector<int>& list = range.type == RangeType::ROW ? range.excluded_cols : range.excluded_rows;
        std::vector<int> mapped;
        mapped.reserve(list.size());
        for (int position : list) {
            int const to = range.type == RangeType::ROW ? col_map(position) : row_map(position);
            if (to >= 0)
                mapped.push_back(to);
        }
        list = std::move(mapped);
        return;
    }
    // Other range types keep their lists as they are.
    if (range.type != RangeType::TABLE)
        return;
    // A block's lists run in parallel, -1 standing for a whole line.
    std::vector<int> rows;
    std::vector<int> cols;
    // Entries are read as pairs, so those beyond the shorter list have no partner and are dropped.
    const std::size_t n = std::min(range.excluded_rows.size(), range.excluded_cols.size());
    for (std::size_t i = 0; i < n; ++i) {
        int const r = range.excluded_rows[i] == -1 ? -1 : row_map(range.excluded_rows[i]);
        int const c = range.excluded_cols[i] == -1 ? -1 : col_map(range.excluded_cols[i]);
        // A -1 that comes out of a map means "no place", while a -1 that was there before means a
        // whole line. Without this test the cut-out cell (3, 5), with row 3 concealed, would
        // become (-1, 5) and cut out a whole line instead of nothing. Dropping both halves
        // together keeps the lists parallel.
        if ((range.excluded_rows[i] != -1 && r < 0) || (range.excluded_cols[i] != -1 && c < 0))
            continue;
        rows.push_back(r);
        cols.push_back(c);
    }
    range.excluded_rows = std::move(rows);
    range.excluded_cols = std::move(cols);
}

} // namespace

// A range that ends on a concealed line ends at the nearest shown line before
// it; an end past the stored lines stays where it is.
int TableModel::modelEndFromRawRow(int raw) const
{
    int const model = tableData.getModelFromRawRow(raw, false, false);
    // The condition reads as (model != -1 || raw < 0). Only a valid raw row without an exact match
    // is looked up again, this time with the nearest flag. If raw row 4 is concealed and row 3 is
    // shown, an end at 4 becomes the model number of row 3.
    return model != -1 || raw < 0 ? model : tableData.getModelFromRawRow(raw, true, false);
}

int TableModel::modelEndFromRawCol(int raw) const
{
    int const model = tableData.getModelFromRawCol(raw, false, false);
    return model != -1 || raw < 0 ? model : tableData.getModelFromRawCol(raw, true, false);
}

// Works on its own copy of the range. The exclusions are converted by range.type, which stays the
// same throughout.
Range TableModel::getRawFromModelRange(Range range) const
{
    range.row = tableData.getRawFromModelRow(range.row, false);
    range.col = tableData.getRawFromModelCol(range.col, false);
    convertExtents(
        range, [this](int r) { return tableData.getRawFromModelRow(r, false); },
        [this](int c) { return tableData.getRawFromModelCol(c, false); });
    convertExclusions(
        range, [this](int r) { return tableData.getRawFromModelRow(r, false); },
        [this](int c) { return tableData.getRawFromModelCol(c, false); });
    range.index_type = RangeIndexType::RAW;
    return range;
}

// The nearest flag governs the start only. Without it a concealed start becomes -1 even when the
// end finds a shown line, so callers must check the start before using the range.
Range TableModel::getModelFromRawRange(Range range, bool nearest) const
{
    range.row = tableData.getModelFromRawRow(range.row, nearest, false);
    range.col = tableData.getModelFromRawCol(range.col, nearest, false);
    convertExtents(
        range, [this](int r) { return modelEndFromRawRow(r); }, [this](int c) { return modelEndFromRawCol(c); });
    // Exclusions ask for exact matches whatever nearest says: moving a concealed cut-out to its
    // neighbour would exclude a shown line that was never cut out.
    convertExclusions(
        range, [this](int r) { return tableData.getModelFromRawRow(r, false, false); },
        [this](int c) { return tableData.getModelFromRawCol(c, false, false); });
    range.index_type = RangeIndexType::MODEL;
    return range;
}

Range TableModel::getRawFromUserRange(Range range) const
{
    range.row = userToRaw(range.row, firstRowIndex);
    range.col = userToRaw(range.col, firstColIndex);
    convertExtents(
        range, [this](int r) { return userToRaw(r, firstRowIndex); },
        [this](int c) { return userToRaw(c, firstColIndex); });
    // With a first index of 1, an excluded user row 0 would be raw -1, so convertExclusions drops
    // it.
    convertExclusions(
        range, [this](int r) { return userToRaw(r, firstRowIndex); },
        [this](int c) { return userToRaw(c, firstColIndex); });
    range.index_type = RangeIndexType::RAW;
    return range;
}

Range TableModel::getUserFromRawRange(Range range) const
{
    return userFromRawRange(std::move(range), firstRowIndex, firstColIndex);
}

// Takes both offsets as arguments and reads no model member. With first_row = 1, rows 0 to 4
// become 1 to 5, and an end of INT_MAX stays INT_MAX.
Range TableModel::userFromRawRange(Range range, int first_row, int first_col)
{
    range.row = rawToUser(range.row, first_row);
    range.col = rawToUser(range.col, first_col);
    convertExtents(
        range, [first_row](int r) { return rawToUser(r, first_row); },
        [first_col](int c) { return rawToUser(c, first_col); });
    convertExclusions(
        range, [first_row](int r) { return rawToUser(r, first_row); },
        [first_col](int c) { return rawToUser(c, first_col); });
    range.index_type = RangeIndexType::USER;
    return range;
}

Range TableModel::getModelFromUserRange(Range range) const
{
    range.row = tableData.getModelFromRawRow(userToRaw(range.row, firstRowIndex), false, false);
    range.col = tableData.getModelFromRawCol(userToRaw(range.col, firstColIndex), false, false);
    // Ends go through the modelEnd helpers, so an end on a concealed line falls back to a shown
    // one, while the start above needs an exact match and may become -1.
    convertExtents(
        range, [this](int r) { return modelEndFromRawRow(userToRaw(r, firstRowIndex)); },
        [this](int c) { return modelEndFromRawCol(userToRaw(c, firstColIndex)); });
    convertExclusions(
        range, [this](int r) { return tableData.getModelFromRawRow(userToRaw(r, firstRowIndex), false, false); },
        [this](int c) { return tableData.getModelFromRawCol(userToRaw(c, firstColIndex), false, false); });
    range.index_type = RangeIndexType::MODEL;
    return range;
}

Range TableModel::getUserFromModelRange(Range range) const
{
    // A start that tableData cannot place (-1) becomes the missing marker, which a later
    // conversion back to raw reads as 0.
    range.row = rawToUser(tableData.getRawFromModelRow(range.row, false), firstRowIndex);
    range.col = rawToUser(tableData.getRawFromModelCol(range.col, false), firstColIndex);
    convertExtents(
        range, [this](int r) { return rawToUser(tableData.getRawFromModelRow(r, false), firstRowIndex); },
        [this](int c) { return rawToUser(tableData.getRawFromModelCol(c, false), firstColIndex); });
    convertExclusions(
        range, [this](int r) { return rawToUser(tableData.getRawFromModelRow(r, false), firstRowIndex); },
        [this](int c) { return rawToUser(tableData.getRawFromModelCol(c, false), firstColIndex); });
    range.index_type = RangeIndexType::USER;
    return range;
}

Range TableModel::getRawRange(Range range) const
{
    switch (range.index_type) {
    case RangeIndexType::RAW:
        return range;
    case RangeIndexType::MODEL:
        return getRawFromModelRange(std::move(range));
    // A tag that is neither raw nor model is treated as user numbers, so a range without a proper
    // tag is shifted here without any error.
    default:
        return getRawFromUserRange(std::move(range));
    }
}

Range TableModel::getModelRange(Range range) const
{
    switch (range.index_type) {
    case RangeIndexType::RAW:
        return getModelFromRawRange(std::move(range), false);
    case RangeIndexType::MODEL:
        return range;
    case RangeIndexType::USER:
        return getModelFromUserRange(std::move(range));
    default:
        // An unknown tag yields a default-constructed Range, so the caller's type, extents and
        // exclusions are lost.
        return Range();
    }
}

Range TableModel::getUserRange(Range range) const
{
    switch (range.index_type) {
    case RangeIndexType::RAW:
        return getUserFromRawRange(std::move(range));
    case RangeIndexType::MODEL:
        return getUserFromModelRange(std::move(range));
    case RangeIndexType::USER:
        return range;
    default:
        // Unlike getRawRange and getModelRange, this one throws on an unknown tag, so callers must
        // set index_type first.
        throw std::runtime_error("range needs an index type.");
    }
}

Range TableModel::convertRangeIndex(Range range, RangeIndexType target) const
{
    // Checked before the dispatch, so a range already tagged with the target returns untouched,
    // whatever that tag is.
    if (range.index_type == target)
        return range;
    switch (target) {
    case RangeIndexType::RAW:
        return getRawRange(std::move(range));
    case RangeIndexType::MODEL:
        return getModelRange(std::move(range));
    case RangeIndexType::USER:
        return getUserRange(std::move(range));
    default:
        // An unrecognised target leaves both the numbers and index_type as they were.
        return range;
    }
}

// ---- Range vectors --------------------------------------------------------------------

RangeVector TableModel::getRawRange(RangeVector ranges) const
{
    for (Range& r : ranges)
        r = getRawRange(std::move(r));
    return ranges;
}

RangeVector TableModel::getModelRange(RangeVector ranges) const
{
    // A range with an unknown tag is replaced by a default Range, not removed, so the result has
    // as many entries as the input.
    for (Range& r : ranges)
        r = getModelRange(std::move(r));
    return ranges;
}

RangeVector TableModel::getUserRange(RangeVector ranges) const
{
    // One range with an unknown tag throws out of the loop, so no partly converted vector is
    // returned.
    for (Range& r : ranges)
        r = getUserRange(std::move(r));
    return ranges;
}

RangeVector TableModel::convertRangeIndex(RangeVector ranges, RangeIndexType target) const
{
    // Each range is converted by its own index_type, so one vector may mix raw, model and user
    // ranges.
    for (Range& r : ranges)
        r = convertRangeIndex(std::move(r), target);
    return ranges;
}
