/*
 * Turns selection ranges into lines, rows or columns as by_rows says, each holding sorted runs of
 * positions that neither overlap nor touch. The constructor clips each range with boundsWithin,
 * breaks it into pieces less its excluded cells, then sorts and merges the pieces, counts the
 * cells and settles the main cell. The space it reserves comes from runsBound, whose cases must
 * follow those of the constructor's switch. cellsOf and place turn lines and stretches back into
 * ranges, while bandsOf uses none of that state and groups column stretches into bands of rows.
 */
#include "celllines.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <tuple>

#include "tablemodel.h"

namespace {

// One stretch of positions on one line, before the stretches are merged.
struct Piece {
    int line;
    // Both ends are inclusive; they are columns when lines are rows, and rows when lines are
    // columns.
    int first;
    int last;
};

bool has(std::vector<int> const& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Adds first..last of a line less the cut positions (in any order).
void addCut(std::vector<Piece>& out, int line, int first, int last, std::vector<int> cut)
{
    forEachRunWithout(first, last, std::move(cut), [&](int from, int to) { out.push_back({line, from, to}); });
}

} // namespace

// Both ends are inclusive, and a start past its end means that nothing is left. A cell's far end
// is its own position, not clipped to the table: row -1 gives 0..-1, which is empty.
RangeBounds boundsWithin(Range const& range, int rows, int cols)
{
    RangeBounds bounds;
    bounds.r0 = std::max(range.row, 0);
    bounds.c0 = std::max(range.col, 0);
    bounds.r1 = range.type == RangeType::CELL ? range.row : std::min(lastRowIn(range, rows), rows - 1);
    bounds.c1 = range.type == RangeType::CELL ? range.col : std::min(lastColIn(range, cols), cols - 1);
    return bounds;
}

// Only the two counts are read from the model; the work itself depends on the ranges alone.
CellLines::CellLines(TableModel const& model, RangeVector const& ranges, bool by_rows)
    : CellLines(ranges, by_rows, model.rowCountModel(), model.columnCountModel())
{
}

CellLines::CellLines(RangeVector const& ranges, bool by_rows, int rows, int cols)
    : by_rows(by_rows)
{
    // The pieces and the lines are counted before they are listed: lists of
    // a million lines grown by doubling would leave about as much again
    // behind in the heap, which the step's peak then holds.
    std::vector<Piece> pieces;
    std::size_t bound = 0;
    for (Range const& range : ranges) {
        if (range.type == RangeType::INVALID)
            continue;
        RangeBounds const b = boundsWithin(range, rows, cols);
        if (!b.empty())
            bound += runsBound(range, by_rows, b.r0, b.r1, b.c0, b.c1);
    }
    pieces.reserve(bound);
    bool marked = false;
    for (Range const& range : ranges) {
        if (range.type == RangeType::INVALID)
            continue;
        auto const [r0, c0, r1, c1] = boundsWithin(range, rows, cols);
        // The first valid range with the mark wins. This stands before the test for empty bounds,
        // so a range clipped away entirely still uses up the mark.
        if (!marked && range.has_main_cell) {
            marked = true;
            // The stored main-cell position is an offset from the range's unclipped start: a block
            // at row 5 with main_cell_row 2 marks row 7.
            marked_row = range.row
                + (range.type == RangeType::COLUMN ? range.main_cell_index
                                                   : (range.type == RangeType::TABLE ? range.main_cell_row : 0));
            marked_col = range.col
                + (range.type == RangeType::ROW ? range.main_cell_index
                                                : (range.type == RangeType::TABLE ? range.main_cell_col : 0));
        }
        if (r0 > r1 || c0 > c1)
            continue;
        switch (range.type) {
        case RangeType::CELL:
            pieces.push_back(by_rows ? Piece {r0, c0, c0} : Piece {c0, r0, r0});
            break;
        case RangeType::ROW:
            if (by_rows) {
                addCut(pieces, r0, c0, c1, range.excluded_cols);
            } else {
                // The range runs across the lines here, so each column becomes a line of its own
                // with the single position r0, and an excluded column adds no piece.
                for (int col = c0; col <= c1; ++col) {
                    if (!has(range.excluded_cols, col))
                        pieces.push_back({col, r0, r0});
                }
            }
            break;
        case RangeType::COLUMN:
            if (!by_rows) {
                addCut(pieces, c0, r0, r1, range.excluded_rows);
            } else {
                for (int row = r0; row <= r1; ++row) {
                    if (!has(range.excluded_rows, row))
                        pieces.push_back({row, c0, c0});
                }
            }
            break;
        case RangeType::TABLE: {
            // Entry i cuts out the cell (rows[i], cols[i]); -1 stands for
            // every row (column).
            const std::size_t n = std::min(range.excluded_rows.size(), range.excluded_cols.size());
            std::vector<int> whole_lines;
            std::vector<int> whole_across;
            std::vector<std::pair<int, int>> single;
            for (std::size_t i = 0; i < n; ++i) {
                int const er = range.excluded_rows[i];
                int const ec = range.excluded_cols[i];
                if (ec == -1)
                    (by_rows ? whole_lines : whole_across).push_back(er);
                else if (er == -1)
                    (by_rows ? whole_across : whole_lines).push_back(ec);
                else
                    single.emplace_back(by_rows ? er : ec, by_rows ? ec : er);
            }
            int const l0 = by_rows ? r0 : c0;
            int const l1 = by_rows ? r1 : c1;
            int const p0 = by_rows ? c0 : r0;
            int const p1 = by_rows ? c1 : r1;
            for (int line = l0; line <= l1; ++line) {
                if (has(whole_lines, line))
                    continue;
                // Each line starts from a fresh copy, because its own single cuts are added and
                // the list is then moved away.
                std::vector<int> cut = whole_across;
                for (auto const& [l, p] : single) {
                    if (l == line)
                        cut.push_back(p);
                }
                addCut(pieces, line, p0, p1, std::move(cut));
            }
            break;
        }
        case RangeType::INVALID:
            break;
        }
    }

    // The merge below compares a piece only with the last run of the last line, so it needs this
    // order by line and then by start.
    std::sort(pieces.begin(), pieces.end(),
              [](Piece const& a, Piece const& b) { return std::tie(a.line, a.first) < std::tie(b.line, b.first); });
    std::size_t line_count = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i == 0 || pieces[i].line != pieces[i - 1].line)
            ++line_count;
    }
    line_list.reserve(line_count);
    for (Piece const& piece : pieces) {
        if (line_list.empty() || line_list.back().index != piece.line)
            line_list.push_back(Line {piece.line, {}});
        auto& runs = line_list.back().runs;
        // Overlapping and touching stretches make one run.
        if (!runs.empty() && qint64(piece.first) <= qint64(runs.back().second) + 1)
            runs.back().second = std::max(runs.back().second, piece.last);
        else
            runs.emplace_back(piece.first, piece.last);
    }
    bool marked_covered = false;
    for (Line const& line : line_list) {
        for (auto const& [first, last] : line.runs) {
            // The runs are disjoint by now, so a cell covered by several ranges counts once.
            cell_count += std::int64_t(last) - first + 1;
            int const along = by_rows ? marked_col : marked_row;
            if (line.index == (by_rows ? marked_row : marked_col) && first <= along && along <= last)
                marked_covered = true;
        }
    }
    // A mark on a cell that its range cuts out marks nothing.
    if (!marked_covered)
        marked_row = marked_col = -1;
}

// An upper bound on the pieces one range adds. The bounds must not be empty, since the differences
// are turned into unsigned sizes.
std::size_t CellLines::runsBound(Range const& range, bool by_rows, int r0, int r1, int c0, int c1)
{
    std::size_t const rows = std::size_t(r1 - r0) + 1;
    std::size_t const cols = std::size_t(c1 - c0) + 1;
    switch (range.type) {
    case RangeType::CELL:
        return 1;
    case RangeType::ROW:
        // Each cut can split a stretch once more: 0..9 without 3 and 6 gives three runs, 0..2,
        // 4..5 and 7..9.
        return by_rows ? 1 + range.excluded_cols.size() : cols;
    case RangeType::COLUMN:
        return by_rows ? rows : 1 + range.excluded_rows.size();
    case RangeType::TABLE: {
        std::size_t const n = std::min(range.excluded_rows.size(), range.excluded_cols.size());
        std::size_t across = 0;
        std::size_t single = 0;
        for (std::size_t i = 0; i < n; ++i) {
            int const er = range.excluded_rows[i];
            int const ec = range.excluded_cols[i];
            if ((by_rows && er == -1 && ec != -1) || (!by_rows && ec == -1 && er != -1))
                ++across;
            else if (er != -1 && ec != -1)
                ++single;
        }
        // A cut across splits every line, a single cut only its own: 10 rows with one excluded
        // column and two single cells give 10 * 2 + 2 = 22. Dropped lines are not subtracted, so
        // the result may be too high.
        return (by_rows ? rows : cols) * (1 + across) + single;
    }
    case RangeType::INVALID:
        break;
    }
    return 0;
}

// Makes one Range per cell, so the cost grows with the length of the runs and not with their
// number.
RangeVector CellLines::cellsOf(Line const& line) const
{
    RangeVector out;
    for (auto const& [first, last] : line.runs) {
        for (int position = first; position <= last; ++position) {
            int const row = by_rows ? line.index : position;
            int const col = by_rows ? position : line.index;
            Range& cell = out.emplace_back(row, col, RangeIndexType::MODEL);
            cell.has_main_cell = row == marked_row && col == marked_col;
        }
    }
    return out;
}

// Gives a stretch as one range, a plain cell when it is one position long. It sets no main-cell
// mark.
Range CellLines::place(int line, int first, int last) const
{
    int const row = by_rows ? line : first;
    int const col = by_rows ? first : line;
    if (first == last)
        return Range(row, col, RangeIndexType::MODEL);
    Range range(line, by_rows ? RangeType::ROW : RangeType::COLUMN, RangeIndexType::MODEL);
    if (by_rows) {
        range.col = first;
        range.end_col = last;
    } else {
        range.row = first;
        range.end_row = last;
    }
    return range;
}

CellBands CellLines::bandsOf(std::vector<ColumnStretch> const& stretches)
{
    // Where a stretch starts (column + 1) and where one has ended (its
    // negative), by row; an end sorts before a start at the same row.
    std::vector<std::pair<std::int64_t, int>> edges;
    edges.reserve(2 * stretches.size());
    for (ColumnStretch const& stretch : stretches) {
        // Leaving out an end at INT_MAX keeps the last + 1 below within int.
        if (stretch.first > stretch.last || stretch.first < 0 || stretch.last > INT_MAX - 1)
            continue;
        // The sign tells start from end, so the column is shifted by one: column 0 would have no
        // sign of its own.
        edges.emplace_back(stretch.first, stretch.col + 1);
        edges.emplace_back(stretch.last + 1, -(stretch.col + 1));
    }
    std::sort(edges.begin(), edges.end());
    CellBands bands;
    std::vector<int> active;
    for (std::size_t e = 0; e < edges.size();) {
        std::int64_t const row = edges[e].first;
        // All edges at one row are applied before a band is made, so no band comes out with zero
        // rows.
        for (; e < edges.size() && edges[e].first == row; ++e) {
            int const col = std::abs(edges[e].second) - 1;
            auto const at = std::lower_bound(active.begin(), active.end(), col);
            if (edges[e].second > 0)
                active.insert(at, col);
            else if (at != active.end() && *at == col)
                active.erase(at);
        }
        // With no active column the rows up to the next edge are a gap and get no band. The first
        // test also keeps the read of edges[e] below in range.
        if (e == edges.size() || active.empty())
            continue;
        // The band ends on the row before the next edge. Each edge row starts a new band, even
        // when the active columns come out the same as before.
        CellBand band {int(row), int(edges[e].first - 1), {}};
        for (int col : active) {
            // Works because active is sorted: columns 2, 3 and 5 give the runs 2..3 and 5..5.
            if (!band.runs.empty() && band.runs.back().second == col - 1)
                band.runs.back().second = col;
            else
                band.runs.emplace_back(col, col);
        }
        bands.push_back(std::move(band));
    }
    return bands;
}
