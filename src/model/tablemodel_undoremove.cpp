#include "tablemodel.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "backgrounddisposal.h"
#include "cellrow.h"
#include "linecopy.h"

namespace {

// The stored lines of an ascending list, without repeats.
std::vector<int> storedLines(std::vector<int> const& raws, int stored)
{
    std::vector<int> out;
    out.reserve(raws.size());
    for (int raw : raws) {
        if (raw >= 0 && raw < stored && (out.empty() || raw > out.back()))
            out.push_back(raw);
    }
    return out;
}

// Where an old raw index goes when lines land at the final positions `at`
// (ascending, distinct): on by the number of them that land at or before its
// new place. at[i] - i never decreases, so one halving search answers it.
class InsertedLinesMap {
public:
    explicit InsertedLinesMap(std::vector<int> const& at)
    {
        steps.reserve(at.size());
        for (std::size_t i = 0; i < at.size(); ++i)
            steps.push_back(at[i] - int(i));
    }
    int operator()(int old_index) const
    {
        if (old_index < 0)
            return old_index;
        return old_index + int(std::upper_bound(steps.begin(), steps.end(), old_index) - steps.begin());
    }
    void apply(std::vector<int>& indexes) const
    {
        for (int& i : indexes)
            i = (*this)(i);
    }

private:
    std::vector<int> steps;
};

// Whether the points (model places before which blocks go, at most `shown`)
// and the sources they copy (one for each point, or none) are places of the
// table shown.
bool blockPointsValid(std::vector<int> const& points, std::vector<int> const& sources, int shown)
{
    if (!sources.empty() && sources.size() != points.size())
        return false;
    for (int point : points) {
        if (point < 0 || point > shown)
            return false;
    }
    for (int source : sources) {
        if (source < 0 || source >= shown)
            return false;
    }
    return true;
}

// The model places of the blocks inserted before the points: block i stands
// at point + i * count onwards.
std::vector<int> blockPlaces(std::vector<int> const& points, int count)
{
    std::vector<int> places;
    places.reserve(points.size() * std::size_t(count));
    for (std::size_t i = 0; i < points.size(); ++i) {
        for (int k = 0; k < count; ++k)
            places.push_back(points[i] + int(i) * count + k);
    }
    return places;
}

} // namespace

bool TableModel::removeRowsFromDataRaw(std::vector<int> const& raw_rows)
{
    const std::vector<int> raws = storedLines(raw_rows, rowCountRaw());
    if (raws.empty())
        return false;
    bool const ok = tableData.removeRowsRaw(raws, false);
    if (ok)
        shiftStoredIndexesForRemove(Qt::Vertical, raws);
    return ok;
}

bool TableModel::removeColumnsFromDataRaw(std::vector<int> const& raw_cols)
{
    const std::vector<int> raws = storedLines(raw_cols, columnCountRaw());
    if (raws.empty())
        return false;
    bool const ok = tableData.removeColsRaw(raws, false);
    if (ok)
        shiftStoredIndexesForRemove(Qt::Horizontal, raws);
    return ok;
}

namespace {

// The raw indexes kept beside the storage follow lines inserted at the raw
// positions at, as for a single run.
void followInsertedLines(Qt::Orientation orientation, std::vector<int> const& at, std::vector<int>& hidden,
                         std::vector<int>& filtered, std::vector<FilterData>& filters)
{
    // Nothing kept beside the storage: no map of where the lines went.
    if (hidden.empty() && filtered.empty() && filters.empty())
        return;
    bool const rows = orientation == Qt::Vertical;
    const InsertedLinesMap moved(at);
    moved.apply(hidden);
    moved.apply(filtered);
    for (FilterData& filter : filters) {
        if (filter.range.type == (rows ? RangeType::ROW : RangeType::COLUMN)) {
            int& line = rows ? filter.range.row : filter.range.col;
            line = moved(line);
        } else if (filter.range.type == (rows ? RangeType::COLUMN : RangeType::ROW)) {
            moved.apply(filter.violation_list);
        }
    }
}

} // namespace

bool TableModel::insertRowsInDataRaw(std::vector<int> const& at, std::vector<std::vector<std::vector<char>>>& rows)
{
    if (!tableData.insertRowsRaw(at, rows, false))
        return false;
    followInsertedLines(Qt::Vertical, at, hidden_rows, filtered_rows, filter_list);
    return true;
}

bool TableModel::insertRowsTakingInDataRaw(std::vector<int> const& at, std::vector<CellRow>& rows, bool beside)
{
    bool inserted = false;
    if (beside)
        runMovingRowsStep([&] { inserted = tableData.insertRowsRawTaking(at, rows, true); });
    else
        inserted = tableData.insertRowsRawTaking(at, rows);
    if (!inserted)
        return false;
    followInsertedLines(Qt::Vertical, at, hidden_rows, filtered_rows, filter_list);
    return true;
}

bool TableModel::insertEmptyRowsInDataRaw(std::vector<int> const& at, bool beside)
{
    bool inserted = false;
    if (beside)
        runMovingRowsStep([&] { inserted = tableData.insertEmptyRowsRaw(at, true); });
    else
        inserted = tableData.insertEmptyRowsRaw(at);
    if (!inserted)
        return false;
    followInsertedLines(Qt::Vertical, at, hidden_rows, filtered_rows, filter_list);
    return true;
}

bool TableModel::insertColumnsInDataRaw(std::vector<int> const& at, std::vector<std::vector<std::vector<char>>>& cols)
{
    if (!tableData.insertColsRaw(at, cols, false))
        return false;
    followInsertedLines(Qt::Horizontal, at, hidden_cols, filtered_cols, filter_list);
    return true;
}

bool TableModel::removeLinesTakingFromDataRaw(Qt::Orientation orientation, std::vector<int> const& raws,
                                              TakenRows& taken, bool beside)
{
    bool const rows = orientation == Qt::Vertical;
    const std::vector<int> stored = storedLines(raws, rows ? rowCountRaw() : columnCountRaw());
    if (stored.empty())
        return false;
    bool removed = false;
    if (beside)
        runMovingRowsStep([&] { removed = tableData.removeRawTaking(rows, stored, taken, true); });
    else
        removed = tableData.removeRawTaking(rows, stored, taken);
    if (!removed)
        return false;
    shiftStoredIndexesForRemove(orientation, stored);
    return true;
}

bool TableModel::insertTakenLinesInDataRaw(Qt::Orientation orientation, std::vector<int> const& at, TakenRows& lines)
{
    bool const rows = orientation == Qt::Vertical;
    if (!tableData.insertTakenRaw(rows, at, lines))
        return false;
    if (rows)
        followInsertedLines(orientation, at, hidden_rows, filtered_rows, filter_list);
    else
        followInsertedLines(orientation, at, hidden_cols, filtered_cols, filter_list);
    return true;
}

bool TableModel::insertLineCopiesInDataRaw(Qt::Orientation orientation, std::vector<int> const& at,
                                           std::vector<LineCopy> const& lines, RowLengths const* lengths)
{
    bool const rows = orientation == Qt::Vertical;
    if (!tableData.insertLineCopiesRaw(rows, at, lines, lengths))
        return false;
    if (rows)
        followInsertedLines(orientation, at, hidden_rows, filtered_rows, filter_list);
    else
        followInsertedLines(orientation, at, hidden_cols, filtered_cols, filter_list);
    return true;
}

bool TableModel::insertLineBlocks(Qt::Orientation orientation, std::vector<int> const& points, int count,
                                  std::vector<int> const& sources)
{
    // Only a table stored as shown has the one-pass merge; the lines of a
    // transposed table (stored the other way) are inserted block by block.
    bool const rows = orientation == Qt::Vertical;
    if (count < 1 || resizingViewOnly || storageRefusesStructureChanges() || tableData.isTransposed())
        return false;
    if (!rows)
        return insertColumnBlocks(points, count, sources);
    if (!blockPointsValid(points, sources, rowCountModel()))
        return false;
    if (points.empty())
        return true;

    // Block i goes in before the raw line of point i, after the i blocks
    // before it: its lines land at raw + i * count onwards, and at model
    // place point + i * count onwards (the new lines are shown). These lists
    // and the copies are made first, from the rows as stored (the cells not
    // taken apart: a copy costs about what a cell read does), beside the
    // window on a large table, and the new rows are then merged into the
    // stored ones beside it too, so that the window's thread is left with
    // telling the view. A source past the counted rows grows the table when
    // copied: such copies go in one at a time below.
    std::size_t const total = points.size() * std::size_t(count);
    bool const beside = rowCountRaw() >= TableData::kOffThreadRows || std::int64_t(total) >= kOffThreadCells;
    std::vector<int> at;
    std::vector<int> places;
    std::vector<CellRow> copies;
    bool copied = false;
    runReadingStep(
        sources.empty() ? QStringLiteral("Inserting the rows...") : QStringLiteral("Copying the rows..."),
        [&] {
            at.reserve(total);
            places.reserve(total);
            std::vector<int> const raws = tableData.getRawFromModelRows(points, false);
            for (std::size_t i = 0; i < points.size(); ++i) {
                int const raw = raws[i];
                for (int k = 0; k < count; ++k) {
                    at.push_back(raw + int(i) * count + k);
                    places.push_back(points[i] + int(i) * count + k);
                }
            }
            if (!sources.empty())
                copied = tableData.rowCopiesRaw(tableData.getRawFromModelRows(sources, false), count, copies);
        },
        std::int64_t(total));
    if (copied) {
        if (!insertRowsTakingInDataRaw(at, copies, beside))
            return false;
    } else {
        if (!insertEmptyRowsInDataRaw(at, beside))
            return false;
        // Each copy takes its source row as stored, a row at a time: no row
        // moves, and the cells are not taken apart.
        for (std::size_t i = 0; i < sources.size(); ++i) {
            int const moved_by =
                int(std::upper_bound(points.begin(), points.end(), sources[i]) - points.begin()) * count;
            int const source_now = sources[i] + moved_by;
            for (int k = 0; k < count; ++k) {
                int const place = places[i * std::size_t(count) + std::size_t(k)];
                tableData.duplicateRow(source_now, place - source_now, false);
            }
        }
    }

    // The display grows at its end in one step, and the heights move on from
    // there to open the new rows' model places.
    growDisplayAtEnd(Qt::Vertical, int(std::min<std::size_t>(total, INT_MAX)));
    shiftRowHeightsForInsertion(places);
    return true;
}

bool TableModel::removeLineBlocks(Qt::Orientation orientation, std::vector<int> const& points, int count)
{
    bool const rows = orientation == Qt::Vertical;
    if (count < 1 || resizingViewOnly || storageRefusesStructureChanges() || tableData.isTransposed())
        return false;
    if (!rows)
        return removeColumnBlocks(points, count);
    if (points.empty())
        return true;
    // The blocks are all stored and shown. Their places and raw lines are
    // listed beside the window on a large table.
    bool const beside =
        rowCountRaw() >= TableData::kOffThreadRows || std::int64_t(points.size()) * count >= kOffThreadCells;
    std::vector<int> places;
    std::vector<int> raws;
    bool shown = false;
    runReadingStep(
        QStringLiteral("Removing the rows..."),
        [&] {
            places = blockPlaces(points, count);
            shown = places.front() >= 0 && places.back() < rowCountModel()
                && places.size() <= std::size_t(numDisplayedRows);
            if (shown)
                raws = getRawFromModelRows(places);
        },
        std::int64_t(points.size()) * count);
    if (!shown)
        return false;
    // Millions of rows go out beside the window, and their blocks are freed
    // beside it too.
    if (beside && tableData.storesAsRows(true)) {
        auto taken = std::make_unique<TakenRows>();
        bool const removed = removeLinesTakingFromDataRaw(Qt::Vertical, raws, *taken, true);
        BackgroundDisposal::dispose(std::move(taken));
        if (!removed)
            return false;
    } else if (!removeRowsFromDataRaw(raws)) {
        return false;
    }
    shiftRowHeightsForRemoval(places);
    int const n = int(places.size());
    resizingViewOnly = true;
    removeRows(numDisplayedRows - n, n, QModelIndex());
    resizingViewOnly = false;
    return true;
}

bool TableModel::columnBlocksRaw(std::vector<int> const& points, int count, std::vector<int> const& sources,
                                 std::vector<int>& raw_points, std::vector<int>& raw_sources) const
{
    if (count < 1 || resizingViewOnly || storageRefusesStructureChanges() || tableData.isTransposed()
        || !blockPointsValid(points, sources, columnCountModel()))
        return false;
    // The blocks go before the raw columns of the points, as inserting at
    // each model point does; a point past the stored columns is left to
    // that.
    raw_points.clear();
    raw_points.reserve(points.size());
    for (int point : points) {
        int const raw = tableData.getRawFromModelCol(point, false);
        if (raw > columnCountRaw() || (!raw_points.empty() && raw <= raw_points.back()))
            return false;
        raw_points.push_back(raw);
    }
    raw_sources.clear();
    raw_sources.reserve(sources.size());
    for (int source : sources) {
        int const raw = tableData.getRawFromModelCol(source, false);
        if (raw >= columnCountRaw())
            return false;
        raw_sources.push_back(raw);
    }
    return true;
}

bool TableModel::insertColumnBlocks(std::vector<int> const& points, int count, std::vector<int> const& sources)
{
    std::vector<int> raw_points;
    std::vector<int> raw_sources;
    if (!columnBlocksRaw(points, count, sources, raw_points, raw_sources))
        return false;
    if (points.empty())
        return true;
    if (!tableData.insertColBlocksRaw(raw_points, count, raw_sources))
        return false;

    // The raw indexes kept beside the storage follow the columns: block i's
    // columns land at its raw point + i * count onwards.
    std::size_t const total = points.size() * std::size_t(count);
    std::vector<int> at;
    at.reserve(total);
    std::vector<int> places;
    places.reserve(total);
    for (std::size_t i = 0; i < points.size(); ++i) {
        for (int k = 0; k < count; ++k) {
            at.push_back(raw_points[i] + int(i) * count + k);
            places.push_back(points[i] + int(i) * count + k);
        }
    }
    const InsertedLinesMap moved(at);
    moved.apply(hidden_cols);
    moved.apply(filtered_cols);
    for (FilterData& filter : filter_list) {
        if (filter.range.type == RangeType::COLUMN)
            filter.range.col = moved(filter.range.col);
        else if (filter.range.type == RangeType::ROW)
            moved.apply(filter.violation_list);
    }

    // The display grows at its end in one step, and the widths move on from
    // there to open the new columns' model places (the new columns are
    // shown).
    growDisplayAtEnd(Qt::Horizontal, int(std::min<std::size_t>(total, INT_MAX)));
    shiftColWidthsForInsertion(places, {});
    return true;
}

bool TableModel::removeColumnBlocks(std::vector<int> const& points, int count)
{
    if (points.empty())
        return true;
    std::vector<int> const places = blockPlaces(points, count);
    if (places.front() < 0 || places.back() >= columnCountModel() || places.size() > std::size_t(numDisplayedCols))
        return false;
    const std::vector<int> raws = getRawFromModelCols(places);
    if (raws.back() >= columnCountRaw() || !removeColumnsFromDataRaw(raws))
        return false;
    shiftColWidthsForRemoval(places);
    int const n = int(places.size());
    resizingViewOnly = true;
    removeColumns(numDisplayedCols - n, n, QModelIndex());
    resizingViewOnly = false;
    return true;
}
