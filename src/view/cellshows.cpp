/*
 * Turns ranges into rectangular cell blocks and records which lines and cells a write shows, place
 * by place. CellShowList gathers single cells in an open run; a place written whole or the final
 * call closes that run, so the recorded shows keep the order of the calls. Closing a run also
 * checks it for overlap when it reaches past the grid, and one such overlap makes the final result
 * false.
 */
#include "cellshows.h"

#include <algorithm>
#include <climits>

#include "celllines.h"
#include "tablemodel.h"

CellShow showOf(Range const& place, CellBlock const& written)
{
    CellShow show;
    if (place.type == RangeType::CELL || place.type == RangeType::ROW)
        show.lastRow = place.row;
    if (place.type == RangeType::CELL || place.type == RangeType::COLUMN)
        show.lastCol = place.col;
    if (written.firstRow <= written.lastRow && written.firstCol <= written.lastCol)
        show.written.push_back(written);
    return show;
}

void addBlocksOf(Range const& range, int rows, int cols, std::vector<CellBlock>& out)
{
    if (range.type == RangeType::INVALID)
        return;
    bool const cell = range.type == RangeType::CELL;
    int const r0 = std::max(range.row, 0);
    int const c0 = std::max(range.col, 0);
    // A single cell is not clamped to the grid, so it counts even past the last row. One at row -1
    // gives r0 = 0 and r1 = -1 and adds nothing.
    int const r1 = cell ? range.row : std::min(lastRowIn(range, rows), rows - 1);
    int const c1 = cell ? range.col : std::min(lastColIn(range, cols), cols - 1);
    if (r0 > r1 || c0 > c1)
        return;
    // Rows cut out whole, columns cut out whole and single cells cut out.
    std::vector<int> cut_rows;
    std::vector<int> cut_cols;
    std::vector<std::pair<int, int>> single;
    switch (range.type) {
    case RangeType::ROW:
        cut_cols = range.excluded_cols;
        break;
    case RangeType::COLUMN:
        cut_rows = range.excluded_rows;
        break;
    case RangeType::TABLE:
        // Entry i cuts out the cell (rows[i], cols[i]); -1 stands for every
        // row (column).
        for (std::size_t i = 0; i < std::min(range.excluded_rows.size(), range.excluded_cols.size()); ++i) {
            int const er = range.excluded_rows[i];
            int const ec = range.excluded_cols[i];
            if (ec == -1)
                cut_rows.push_back(er);
            else if (er == -1)
                cut_cols.push_back(ec);
            else
                single.emplace_back(er, ec);
        }
        break;
    case RangeType::CELL:
    case RangeType::INVALID:
        break;
    }
    auto add = [&](int from, int to, std::vector<int> const& cut) {
        forEachRunWithout(c0, c1, cut, [&](int first, int last) { out.push_back({from, to, first, last}); });
    };
    // A row that single cuts reach stands alone; rows cut out whole go.
    std::vector<int> breaks = cut_rows;
    for (auto const& [row, col] : single)
        breaks.push_back(row);
    // Sorted and without repeats, the breaks split the rows into bands. With rows 0..4, columns
    // 0..3 and only cell (2, 1) cut out, the blocks are rows 0..1 whole, row 2 as columns 0..0 and
    // 2..3, then rows 3..4 whole.
    std::sort(breaks.begin(), breaks.end());
    breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
    int from = r0;
    for (int row : breaks) {
        if (row < from || row > r1)
            continue;
        if (row > from)
            add(from, row - 1, cut_cols);
        // A row cut out whole adds nothing, even when single cells of it are cut out as well.
        if (std::find(cut_rows.begin(), cut_rows.end(), row) == cut_rows.end()) {
            std::vector<int> cut = cut_cols;
            for (auto const& [r, c] : single) {
                if (r == row)
                    cut.push_back(c);
            }
            add(row, row, cut);
        }
        from = row + 1;
    }
    if (from <= r1)
        add(from, r1, cut_cols);
}

// A sweep down the rows with the blocks still reached.
bool anyOverlap(std::vector<CellBlock> blocks)
{
    std::sort(blocks.begin(), blocks.end(),
              [](CellBlock const& a, CellBlock const& b) { return a.firstRow < b.firstRow; });
    std::vector<CellBlock const*> active;
    for (CellBlock const& block : blocks) {
        // Blocks come by ascending first row, so one that ended above this block cannot meet a
        // later one either. Those left all reach this block's first row, which is why comparing
        // columns is enough.
        std::erase_if(active, [&](CellBlock const* other) { return other->lastRow < block.firstRow; });
        for (CellBlock const* other : active) {
            if (other->firstCol <= block.lastCol && block.firstCol <= other->lastCol)
                return true;
        }
        active.push_back(&block);
    }
    return false;
}

bool startsWithinGrid(TableModel const& model, RangeVector const& ranges)
{
    return std::all_of(ranges.begin(), ranges.end(), [&](Range const& range) {
        return range.type == RangeType::INVALID || (range.row < model.rowCount() && range.col < model.columnCount());
    });
}

CellShowList::CellShowList(int grid_rows, int grid_cols)
    : m_gridRows(grid_rows)
    , m_gridCols(grid_cols)
{
}

void CellShowList::addPlace(Range const& place, CellBlock const& written)
{
    endRun();
    m_shows.push_back(showOf(place, written));
}

void CellShowList::addCells(std::vector<CellBlock> const& written)
{
    // Starts inverted so that the first block that isn't empty sets all four sides; if none does,
    // no bounds are added below.
    CellBlock bounds {INT_MAX, -1, INT_MAX, -1};
    for (CellBlock const& block : written) {
        if (block.firstRow > block.lastRow || block.firstCol > block.lastCol)
            continue;
        bounds.firstRow = std::min(bounds.firstRow, block.firstRow);
        bounds.lastRow = std::max(bounds.lastRow, block.lastRow);
        bounds.firstCol = std::min(bounds.firstCol, block.firstCol);
        bounds.lastCol = std::max(bounds.lastCol, block.lastCol);
        m_run.lastRow = std::max(m_run.lastRow, block.lastRow);
        m_run.lastCol = std::max(m_run.lastCol, block.lastCol);
        m_run.written.push_back(block);
        m_runHasCells = true;
    }
    // The bounds also take in cells cut out between the blocks, so two ranges may count as
    // overlapping without sharing a written cell.
    if (bounds.firstRow <= bounds.lastRow)
        m_runRanges.push_back(bounds);
}

void CellShowList::endRun()
{
    // Rows count from 0, so in a grid of 10 rows a run reaching row 10 shows a new line. Runs
    // inside the grid skip the overlap check.
    if (m_run.lastRow >= m_gridRows || m_run.lastCol >= m_gridCols)
        m_overlapping = m_overlapping || anyOverlap(m_runRanges);
    if (m_runHasCells)
        m_shows.push_back(std::move(m_run));
    // The run may have been moved from, so it is set anew before more cells are gathered.
    m_run = CellShow {};
    m_runHasCells = false;
    m_runRanges.clear();
}

bool CellShowList::finish(std::vector<CellShow>& out)
{
    endRun();
    out = std::move(m_shows);
    m_shows.clear();
    return !m_overlapping;
}
