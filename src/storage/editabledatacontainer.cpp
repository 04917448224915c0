/*
 * Holds an editable table as packed rows and changes it by whole rows, columns or single cells.
 * m_rows may be shorter than m_rowCount: the rows between are empty and take no storage, and a row
 * may likewise hold fewer cells than m_colCount. List operations rebuild the rows in one merge or
 * compaction pass, so their positions must ascend. Column changes can instead swap in rows built
 * beforehand, and note in m_rowLengths the rows whose length could not be restored otherwise.
 * Large sets of rows are handed to background disposal.
 */
#include "editabledatacontainer.h"

#include "backgrounddisposal.h"
#include "columnrows.h"
#include "heaptrim.h"
#include "rowarena.h"
#include "skipcursor.h"

#include <algorithm>

namespace {

// The view borrows the bytes: the vector must outlive it and stay unchanged meanwhile.
std::string_view viewOf(std::vector<char> const& bytes)
{
    return std::string_view(bytes.data(), bytes.size());
}

// The rows that a container lets go, with the arena of those it loaded:
// freed together where they are destroyed, the rows first.
struct ReleasedRows {
    ReleasedRows(std::vector<CellRow>&& released, std::shared_ptr<RowArena>&& loaded)
        : arena(std::move(loaded))
        , rows(std::move(released))
    {
    }
    // Moving leaves the source with no rows and no arena, so only the final holder has anything to
    // release.
    ReleasedRows(ReleasedRows&&) noexcept = default;
    ReleasedRows(ReleasedRows const&) = delete;
    ReleasedRows& operator=(ReleasedRows const&) = delete;
    ReleasedRows& operator=(ReleasedRows&&) = delete;
    ~ReleasedRows()
    {
        // Counted before the release, so that the answer does not depend on what releaseAll leaves
        // in the vector.
        bool const many = rows.size() >= HeapTrim::kRowsWorthTrim;
        CellRow::releaseAll(rows, arena.get());
        // Rows changed since the load have blocks of their own on the heap.
        if (many)
            HeapTrim::schedule();
    }

    // Declared first: destroyed after the rows.
    std::shared_ptr<RowArena> arena;
    std::vector<CellRow> rows;
};

} // namespace

EditableDataContainer::EditableDataContainer(QObject* parent)
    : AbstractDataContainer(parent)
{
    readOnly = false;
}

EditableDataContainer::~EditableDataContainer()
{
    releaseRows();
}

void EditableDataContainer::releaseRows()
{
    // An arena can be held without any rows, so both are checked before returning.
    if (m_rows.empty() && !m_arena)
        return;
    // Millions of rows take seconds to free, and their arena's blocks to
    // unmap: the caller (the window closing a table, a load starting) does
    // not wait for that. What the caller frees with them (a view's sections)
    // is trimmed after it is done.
    if (m_rows.size() >= HeapTrim::kRowsWorthTrim)
        HeapTrim::schedule();
    BackgroundDisposal::dispose(ReleasedRows(std::move(m_rows), std::move(m_arena)));
    // The container may be used again after this, so the moved-from members are put into a
    // definite empty state. The row and column counts are not touched here.
    m_rows = std::vector<CellRow>();
    m_arena.reset();
}

void EditableDataContainer::ensureStoredRow(int row)
{
    // Only grows the storage; raising m_rowCount is left to the caller. Growing can move the rows,
    // so a reference into m_rows must be taken afterwards.
    if (row >= static_cast<int>(m_rows.size()))
        m_rows.resize(std::size_t(row) + 1);
}

namespace {

// The rows up to the last one for which any of cols (cells by row) holds a
// text.
std::size_t rowsHoldingText(std::vector<std::vector<std::vector<char>>> const& cols)
{
    std::size_t reach = 0;
    for (auto const& col : cols) {
        // Each column is scanned from its end and only down to the reach found so far. With reach
        // 5, a column of 8 cells has just its last three looked at, since earlier ones can't raise
        // the result.
        for (std::size_t r = col.size(); r > reach; --r) {
            if (!col[r - 1].empty()) {
                reach = r;
                break;
            }
        }
    }
    return reach;
}

} // namespace

void EditableDataContainer::storeCountedRows(std::size_t rows)
{
    // Storage never shrinks here and never passes the count. With 10 rows counted and 4 stored,
    // asking for 7 stores 7, and asking for 20 stores 10.
    std::size_t const counted = std::size_t(std::max(m_rowCount, 0));
    if (std::min(rows, counted) > m_rows.size())
        m_rows.resize(std::min(rows, counted));
}

std::vector<char> EditableDataContainer::getValue(int row, int col, bool) const
{
    if (!isStoredRow(row))
        return {};
    return m_rows[row].cellVector(col);
}

int EditableDataContainer::numRows() const
{
    return m_rowCount;
}

int EditableDataContainer::numCols() const
{
    return m_colCount;
}

int EditableDataContainer::numColsInRow(int row) const
{
    // Empty cells stored at the row's end don't count, so the answer can be below the number of
    // cells the row stores.
    return isStoredRow(row) ? m_rows[row].lengthWithoutTrailingEmpty() : 0;
}

int EditableDataContainer::numEmptyRowsAtEnd()
{
    // Rows counted but not stored are all empty and lie at the end. With 10 counted, 7 stored and
    // the last 2 of those empty, the result is 3 + 2 = 5.
    int result = m_rowCount - static_cast<int>(m_rows.size());
    for (auto it = m_rows.rbegin(); it != m_rows.rend(); ++it) {
        if (it->lengthWithoutTrailingEmpty() > 0)
            break;
        ++result;
    }
    return result;
}

int EditableDataContainer::numEmptyColsAtEnd()
{
    // Starts from all columns, which is the answer when no row holds a text. Each filled row can
    // only lower it, so the scan ends once it reaches 0.
    int result = m_colCount;
    for (CellRow const& row : m_rows) {
        int const used = row.lengthWithoutTrailingEmpty();
        if (used == 0)
            continue;
        result = std::min(result, m_colCount - used);
        if (result <= 0)
            return 0;
    }
    return result;
}

// Lists rows whose considered cells are all empty. Here start is a column, the first to look at,
// and it has no effect with ONLY_LISTED. An empty cols means the whole row, whatever the mask.
std::vector<int> EditableDataContainer::emptyRows(int start, GetRowColMaskType mask, std::vector<int> const& cols)
{
    std::vector<int> result;
    bool const wholeRow = cols.empty() || mask == GetRowColMaskType::ALL;
    if (!wholeRow && mask != GetRowColMaskType::ONLY_LISTED && mask != GetRowColMaskType::ALL_EXCEPT_LISTED)
        return result;
    int const from = std::max(start, 0);
    for (int r = 0; r < m_rowCount; ++r) {
        // A counted row that is not stored is an empty row.
        if (!isStoredRow(r)) {
            result.push_back(r);
            continue;
        }
        CellRow const& row = m_rows[r];
        bool empty = true;
        if (wholeRow) {
            // The length without trailing empties is one past the last filled cell. A length of 3
            // with from 3 therefore means nothing is filled from column 3 on.
            empty = row.lengthWithoutTrailingEmpty() <= from;
        } else if (mask == GetRowColMaskType::ONLY_LISTED) {
            for (int c : cols) {
                if (!cellIsEmptyAt(row, c)) {
                    empty = false;
                    break;
                }
            }
        } else {
            // Each row's scan begins again at the first column, so each gets a cursor of its own.
            SkipCursor cursor(cols);
            for (int c = from; c < row.size(); ++c) {
                if (cursor.skip(c))
                    continue;
                if (!row.cell(c).empty()) {
                    empty = false;
                    break;
                }
            }
        }
        if (empty)
            result.push_back(r);
    }
    return result;
}

// The counterpart of emptyRows: start is the first row to look at and has no effect with
// ONLY_LISTED. A column is listed when none of the considered rows holds a byte in it.
std::vector<int> EditableDataContainer::emptyCols(int start, GetRowColMaskType mask, std::vector<int> const& rows)
{
    std::vector<int> result;
    bool const allRows = rows.empty() || mask == GetRowColMaskType::ALL;
    if (!allRows && mask != GetRowColMaskType::ONLY_LISTED && mask != GetRowColMaskType::ALL_EXCEPT_LISTED)
        return result;
    // One pass over the rows considered marks every column that holds a byte.
    std::vector<char> used(std::size_t(std::max(m_colCount, 0)), 0);
    auto mark = [&used](CellRow const& row) {
        // Bounded by the column count as well, so that a row with more cells can't write past the
        // end of used.
        int const n = std::min<int>(row.lengthWithoutTrailingEmpty(), static_cast<int>(used.size()));
        for (int c = 0; c < n; ++c) {
            if (!row.cell(c).empty())
                used[c] = 1;
        }
    };
    // Rows past the stored ones are empty and could mark nothing, so the scan can stop there.
    int const stored = static_cast<int>(m_rows.size());
    if (!allRows && mask == GetRowColMaskType::ONLY_LISTED) {
        for (int r : rows) {
            if (isStoredRow(r))
                mark(m_rows[r]);
        }
    } else {
        SkipCursor cursor(rows);
        bool const skipListed = !allRows;
        for (int r = std::max(start, 0); r < stored; ++r) {
            if (skipListed && cursor.skip(r))
                continue;
            mark(m_rows[r]);
        }
    }
    for (int c = 0; c < m_colCount; ++c) {
        if (!used[c])
            result.push_back(c);
    }
    return result;
}

bool EditableDataContainer::setValue(int const& row, int const& col, std::vector<char> const& bytes)
{
    if (row < 0 || col < 0)
        return false;
    // Storing a far row also stores the empty rows before it.
    if (!isStoredRow(row)) {
        ensureStoredRow(row);
        // Never below a count raised earlier (resizeRows, insertEmptyRows).
        m_rowCount = std::max(m_rowCount, row + 1);
    }
    if (col >= m_colCount)
        resizeCols(col + 1);
    // Taken only now, because ensureStoredRow may have moved the rows.
    CellRow& stored = m_rows[row];
    // The cell already reads as empty, so the row is not padded out to it. The row and column
    // counts have still been raised to include the cell.
    if (col >= stored.size() && bytes.empty())
        return true;
    stored.setCell(col, viewOf(bytes));
    return true;
}

void EditableDataContainer::restoreRowLength(int row, int length)
{
    if (!isStoredRow(row) || length < 0)
        return;
    CellRow& stored = m_rows[row];
    // Only empty cells may be cut. A row of 6 cells with its last text in the third is cut to
    // length 3, but with a text in the fifth it stays at 6.
    if (stored.size() <= length || stored.lengthWithoutTrailingEmpty() > length)
        return;
    stored.resize(length);
}

void EditableDataContainer::restoreRowLengths(RowLengths const& lengths)
{
    for (auto it = lengths.rbegin(); it != lengths.rend(); ++it)
        restoreRowLength(it->row, it->length);
}

void EditableDataContainer::setValuesInRow(int row, std::vector<std::pair<int, std::string_view>> const& cells)
{
    // Only the first and last columns are checked here and below, so cells must ascend by column.
    if (row < 0 || cells.empty() || cells.front().first < 0)
        return;
    if (!isStoredRow(row)) {
        ensureStoredRow(row);
        m_rowCount = std::max(m_rowCount, row + 1);
    }
    if (cells.back().first >= m_colCount)
        resizeCols(cells.back().first + 1);
    m_rows[row].setCells(cells);
}

bool EditableDataContainer::resizeRows(int n)
{
    n = std::max(n, 0);
    // Growing only raises the count: the new rows are not stored and read as empty. Shrinking has
    // to drop the stored rows, or their texts would return when the count grows again.
    if (n < m_rowCount)
        m_rows.resize(std::size_t(n));
    m_rowCount = n;
    return true;
}

bool EditableDataContainer::resizeCols(int n)
{
    n = std::max(n, 0);
    // Cells past the new width are cut, so that widening the table later doesn't bring their texts
    // back. Widening itself leaves the rows alone.
    if (n < m_colCount) {
        for (CellRow& row : m_rows) {
            if (row.size() > n)
                row.resize(n);
        }
    }
    m_colCount = n;
    return true;
}

std::int64_t EditableDataContainer::replaceableBytes() const
{
    std::int64_t bytes =
        std::int64_t(m_rows.capacity()) * std::int64_t(sizeof(CellRow)) + std::int64_t(m_rowCount) * kShownRowBytes;
    // The arena is counted only while this container is its sole owner. Another holder, such as
    // the held rows after swapPrebuiltRows, would keep its memory alive even if the container let
    // go.
    if (m_arena && m_arena.use_count() == 1)
        bytes += std::int64_t(m_arena->usedBytes());
    return bytes;
}

bool EditableDataContainer::clear()
{
    releaseRows();
    m_rows.shrink_to_fit();
    m_arena.reset();
    return true;
}

void EditableDataContainer::getRow(std::vector<std::vector<char>>& out, int row, bool, GetRowColMaskType mask,
                                   std::vector<int> const& cols) const
{
    // A whole row replaces what out held, while the masked forms below append to it. A row outside
    // the table leaves out unchanged.
    if (cols.empty() || mask == GetRowColMaskType::ALL) {
        if (isStoredRow(row))
            out = m_rows[row].toVectors();
        else if (row >= 0 && row < m_rowCount)
            out.clear();
        return;
    }
    // A shared empty row to refer to, so that a row that is not stored still gives one entry for
    // each listed column.
    static CellRow const noRow;
    CellRow const& stored = isStoredRow(row) ? m_rows[row] : noRow;
    if (mask == GetRowColMaskType::ONLY_LISTED) {
        for (int c : cols)
            out.push_back(stored.cellVector(c));
    } else if (mask == GetRowColMaskType::ALL_EXCEPT_LISTED) {
        SkipCursor cursor(cols);
        for (int c = 0; c < stored.size(); ++c) {
            if (!cursor.skip(c))
                out.push_back(stored.cellVector(c));
        }
    }
}

void EditableDataContainer::getCol(std::vector<std::vector<char>>& out, int col, bool, GetRowColMaskType mask,
                                   std::vector<int> const& rows) const
{
    // A row that is not stored gives an empty cell rather than none, so that without a mask the
    // entries line up with row numbers.
    auto cellAt = [this, col](int r) { return isStoredRow(r) ? m_rows[r].cellVector(col) : std::vector<char>(); };
    if (mask == GetRowColMaskType::ALL || mask == GetRowColMaskType::ALL_EXCEPT_LISTED) {
        SkipCursor cursor(rows);
        bool const skipListed = mask == GetRowColMaskType::ALL_EXCEPT_LISTED;
        // Cells are appended after what out already holds, so that is added to the room reserved.
        out.reserve(out.size() + std::size_t(std::max(m_rowCount, 0)));
        for (int r = 0; r < m_rowCount; ++r) {
            if (skipListed && cursor.skip(r))
                continue;
            out.push_back(cellAt(r));
        }
    } else if (mask == GetRowColMaskType::ONLY_LISTED) {
        for (int r : rows)
            out.push_back(cellAt(r));
    }
}

void EditableDataContainer::setRow(int row, std::vector<std::vector<char>> cells)
{
    if (row < 0)
        return;
    ensureStoredRow(row);
    // The whole row is replaced: cells it held past the end of the new ones are gone.
    m_rows[row] = CellRow::fromVectors(cells);
}

void EditableDataContainer::setCol(int col, std::vector<std::vector<char>> cells)
{
    if (col < 0 || cells.empty())
        return;
    // Fills from row 0 down; stored rows past the end of cells keep what they hold in this column.
    for (std::size_t i = 0; i < cells.size(); ++i) {
        ensureStoredRow(static_cast<int>(i));
        // Pads to col + 1 cells, also for an empty value.
        m_rows[i].setCell(col, viewOf(cells[i]));
    }
    m_rowCount = std::max(m_rowCount, static_cast<int>(cells.size()));
}

void EditableDataContainer::insertRow(int row, std::vector<std::vector<char>> cells)
{
    // The empty row goes in first, moving later rows down and raising the count; setRow then fills
    // that place.
    insertEmptyRows(row, 1);
    setRow(row, std::move(cells));
}

void EditableDataContainer::insertCol(int col, std::vector<std::vector<char>> cells)
{
    insertEmptyCols(col, 1);
    setCol(col, std::move(cells));
}

void EditableDataContainer::insertRows(int at, std::vector<std::vector<std::vector<char>>>& rows)
{
    if (at < 0 || rows.empty())
        return;
    // Rows counted but not stored before the insertion point are empty rows.
    if (at > static_cast<int>(m_rows.size()))
        m_rows.resize(std::size_t(at));
    // The new rows are packed aside first, so that one insert moves the rows after them once and
    // not once for each new row.
    std::vector<CellRow> inserted;
    inserted.reserve(rows.size());
    for (auto const& cells : rows)
        inserted.push_back(CellRow::fromVectors(cells));
    m_rows.insert(m_rows.begin() + at, std::make_move_iterator(inserted.begin()),
                  std::make_move_iterator(inserted.end()));
    m_rowCount += static_cast<int>(rows.size());
}

void EditableDataContainer::insertCols(int at, std::vector<std::vector<std::vector<char>>>& cols)
{
    if (at < 0)
        return;
    std::size_t const k = cols.size();
    if (k > 0) {
        // Rows without storage are made only as far as a text needs them; past that an unstored
        // row already reads as empty.
        storeCountedRows(rowsHoldingText(cols));
        std::vector<std::string_view> gathered(k);
        for (std::size_t i = 0; i < m_rows.size(); ++i) {
            // Columns may differ in length; one that ends before this row adds an empty cell. The
            // views borrow from cols until insertCells has run.
            for (std::size_t j = 0; j < k; ++j)
                gathered[j] = i < cols[j].size() ? viewOf(cols[j][i]) : std::string_view();
            m_rows[i].insertCells(at, gathered);
        }
    }
    m_colCount += static_cast<int>(k);
}

bool EditableDataContainer::insertEmptyRows(int at, int count)
{
    if (count < 1 || at < 0)
        return false;
    // Past the stored rows an empty row needs no storage, so only the count changes. With 10 rows
    // counted, 4 stored and 2 inserted at 7, the count becomes 12 and m_rows stays at 4.
    if (isStoredRow(at)) {
        m_rows.insert(m_rows.begin() + at, std::size_t(count), CellRow());
        m_rowCount += count;
    } else {
        // Rows counted below or at the insertion point move down with it.
        m_rowCount = std::max(m_rowCount, at) + count;
    }
    return true;
}

bool EditableDataContainer::insertEmptyCols(int at, int count)
{
    if (count < 1 || at < 0)
        return false;
    // An insert past the last column also counts the columns in between: in a table of 4, two
    // columns at 6 make it 8 wide.
    if (at >= m_colCount) {
        m_colCount = at + count;
        return true;
    }
    std::vector<std::string_view> const empties(static_cast<std::size_t>(count));
    // A row that ends at or before the insertion point has no cells to shift and reads as empty
    // there anyway.
    for (CellRow& row : m_rows) {
        if (row.size() > at)
            row.insertCells(at, empties);
    }
    m_colCount += count;
    return true;
}

bool EditableDataContainer::removeRows(int start, int count)
{
    if (count < 1 || start < 0)
        return false;
    if (start >= m_rowCount)
        return true;
    // Clamped before the sum below, so start + count stays within m_rowCount and can't overflow.
    count = std::min(count, m_rowCount - start);
    m_rowCount -= count;
    int const stored = static_cast<int>(m_rows.size());
    // The removed range may run past the stored rows. With 10 counted, 6 stored and 5 removed from
    // row 4, only rows 4 and 5 are erased while the count drops to 5.
    if (start < stored)
        m_rows.erase(m_rows.begin() + start, m_rows.begin() + std::min(stored, start + count));
    return true;
}

bool EditableDataContainer::removeCols(int start, int count)
{
    if (count < 1 || start < 0)
        return false;
    if (start >= m_colCount)
        return true;
    // The clamp keeps the column count from going below start; the loop then erases only in rows
    // that reach the removed range.
    count = std::min(count, m_colCount - start);
    m_colCount -= count;
    for (CellRow& row : m_rows) {
        if (row.size() > start)
            row.eraseCells(start, count);
    }
    return true;
}

bool EditableDataContainer::removeRowList(std::vector<int> const& rows)
{
    // One compaction pass: every kept stored row moves at most once.
    int removedCounted = 0;
    // It moves on only when its row is met, so the list must ascend without duplicates; an entry
    // out of order would hold back the ones after it.
    std::size_t next = 0; // the next listed row to skip
    std::size_t write = 0;
    for (std::size_t read = 0; read < m_rows.size(); ++read) {
        if (next < rows.size() && rows[next] == int(read)) {
            ++next;
            continue;
        }
        // Until the first removal both indexes agree, and the row must not be moved onto itself.
        if (write != read)
            m_rows[write] = std::move(m_rows[read]);
        ++write;
    }
    m_rows.resize(write);
    // Counted from the list and not from the compaction, because a listed row may be counted
    // without being stored.
    for (int row : rows) {
        if (row >= 0 && row < m_rowCount)
            ++removedCounted;
    }
    m_rowCount -= removedCounted;
    return true;
}

void EditableDataContainer::insertRowList(std::vector<int> const& at, std::vector<std::vector<std::vector<char>>>& rows)
{
    std::size_t const k = std::min(at.size(), rows.size());
    if (k == 0 || at.front() < 0)
        return;
    // One merge pass: every stored row moves once, however scattered the
    // positions. Rows counted but not stored before a position are empty rows.
    std::size_t const total = std::max(m_rows.size() + k, std::size_t(at[k - 1]) + 1);
    // Positions are those in the finished table. Rows A B C with X and Y at 1 and 3 become A X B Y
    // C. The total also covers a last position past the stored rows: 2 stored and one inserted at
    // 5 give 6 rows, with 2 to 4 empty.
    std::vector<CellRow> merged;
    merged.reserve(total);
    std::size_t next = 0;
    std::size_t read = 0;
    for (std::size_t position = 0; position < total; ++position) {
        if (next < k && std::size_t(at[next]) == position)
            merged.push_back(CellRow::fromVectors(rows[next++]));
        else if (read < m_rows.size())
            merged.push_back(std::move(m_rows[read++]));
        else
            merged.emplace_back();
    }
    m_rows = std::move(merged);
    m_rowCount += static_cast<int>(k);
}

void EditableDataContainer::insertEmptyRowList(std::vector<int> const& at)
{
    if (at.empty() || at.front() < 0)
        return;
    // The merge of insertRowList, each new row empty.
    std::size_t const k = at.size();
    // Unlike insertEmptyRows, this stores every row up to the last position, even where only empty
    // rows lie.
    std::size_t const total = std::max(m_rows.size() + k, std::size_t(at[k - 1]) + 1);
    std::vector<CellRow> merged;
    merged.reserve(total);
    std::size_t next = 0;
    std::size_t read = 0;
    for (std::size_t position = 0; position < total; ++position) {
        if (next < k && std::size_t(at[next]) == position) {
            ++next;
            merged.emplace_back();
        } else if (read < m_rows.size()) {
            merged.push_back(std::move(m_rows[read++]));
        } else {
            merged.emplace_back();
        }
    }
    m_rows = std::move(merged);
    m_rowCount += static_cast<int>(k);
}

void EditableDataContainer::insertColList(std::vector<int> const& at, std::vector<std::vector<std::vector<char>>>& cols)
{
    std::size_t const k = std::min(at.size(), cols.size());
    for (std::size_t i = 0; i < k; ++i) {
        // The merge below needs ascending, distinct positions from 0 up; any other list goes to
        // the base class before anything has changed.
        if (at[i] < 0 || (i > 0 && at[i] <= at[i - 1])) {
            AbstractDataContainer::insertColList(at, cols);
            return;
        }
    }
    if (k == 0)
        return;
    // One merge per stored row, however scattered the positions: the row
    // ends as inserting run by run leaves it, padded with empty cells up to
    // the last position where it was shorter.
    storeCountedRows(rowsHoldingText(cols));
    std::vector<std::string_view> cells;
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        CellRow& row = m_rows[r];
        int const size = row.size();
        cells.clear();
        int read = 0;
        std::size_t next = 0;
        // Runs until both the row's cells and the new columns are used up. Cells a b with X and Y
        // at 1 and 4 become a X b, an empty cell, Y.
        for (int position = 0; read < size || next < k; ++position) {
            if (next < k && at[next] == position) {
                cells.push_back(r < cols[next].size() ? viewOf(cols[next][r]) : std::string_view());
                ++next;
            } else if (read < size) {
                cells.push_back(row.cell(read++));
            } else {
                cells.emplace_back();
            }
        }
        // The views point into the old row, so the new one is packed in full before the assignment
        // replaces it.
        row = CellRow::fromCells(cells);
    }
    m_colCount += static_cast<int>(k);
}

void EditableDataContainer::insertRowCopies(std::vector<int> const& at, std::vector<LineCopy> const& rows)
{
    std::size_t const k = std::min(at.size(), rows.size());
    if (k == 0 || at.front() < 0)
        return;
    // One merge pass, as insertRowList makes it.
    std::size_t const total = std::max(m_rows.size() + k, std::size_t(at[k - 1]) + 1);
    std::vector<CellRow> merged;
    merged.reserve(total);
    std::size_t next = 0;
    std::size_t read = 0;
    for (std::size_t position = 0; position < total; ++position) {
        if (next < k && std::size_t(at[next]) == position) {
            // A row copy is read from its first piece; one without pieces stands for an empty row.
            // The row is copied and not moved, so the LineCopy can be used again.
            std::vector<CellRow> const& pieces = rows[next++].pieces;
            merged.push_back(pieces.empty() ? CellRow() : pieces.front());
        } else if (read < m_rows.size())
            merged.push_back(std::move(m_rows[read++]));
        else
            merged.emplace_back();
    }
    m_rows = std::move(merged);
    m_rowCount += static_cast<int>(k);
}

// Removes rows as removeRowList does, but hands them to the caller in list order, so that
// insertTakenRows can put them back at the same positions. The list must ascend.
void EditableDataContainer::takeRowList(std::vector<int> const& rows, std::vector<CellRow>& taken)
{
    taken.clear();
    taken.reserve(rows.size());
    // Kept from before the compaction, since the loop over the list still has to tell stored rows
    // from those that were only counted.
    std::size_t const stored = m_rows.size();
    std::size_t next = 0;
    std::size_t write = 0;
    for (std::size_t read = 0; read < m_rows.size(); ++read) {
        if (next < rows.size() && rows[next] == int(read)) {
            ++next;
            taken.push_back(std::move(m_rows[read]));
            continue;
        }
        if (write != read)
            m_rows[write] = std::move(m_rows[read]);
        ++write;
    }
    m_rows.resize(write);
    int removedCounted = 0;
    for (int row : rows) {
        if (row >= 0 && row < m_rowCount) {
            ++removedCounted;
            if (std::size_t(row) >= stored)
                taken.emplace_back();
        }
    }
    m_rowCount -= removedCounted;
}

void EditableDataContainer::insertTakenRows(std::vector<int> const& at, std::vector<CellRow>& rows)
{
    std::size_t const k = std::min(at.size(), rows.size());
    if (k == 0 || at.front() < 0)
        return;
    // One merge pass, as insertRowList makes it.
    std::size_t const total = std::max(m_rows.size() + k, std::size_t(at[k - 1]) + 1);
    std::vector<CellRow> merged;
    merged.reserve(total);
    std::size_t next = 0;
    std::size_t read = 0;
    for (std::size_t position = 0; position < total; ++position) {
        if (next < k && std::size_t(at[next]) == position)
            merged.push_back(std::move(rows[next++]));
        else if (read < m_rows.size())
            merged.push_back(std::move(m_rows[read++]));
        else
            merged.emplace_back();
    }
    m_rows = std::move(merged);
    m_rowCount += static_cast<int>(k);
    // The elements have been moved from; the swap also frees the vector's own storage, which clear
    // would keep. The early return above leaves the caller's rows as they were.
    std::vector<CellRow>().swap(rows);
}

void EditableDataContainer::insertColCopies(std::vector<int> const& at, std::vector<LineCopy> const& cols,
                                            RowLengths const* lengths)
{
    std::size_t const k = std::min(at.size(), cols.size());
    // Checked before the prebuilt rows are swapped in, so that a list refused here leaves the
    // table and those rows unchanged.
    for (std::size_t i = 0; i < k; ++i) {
        if (at[i] < 0 || (i > 0 && at[i] <= at[i - 1]))
            return;
    }
    if (k == 0)
        return;
    // Rows built beforehand hold the columns already: the copies may be
    // empty.
    if (swapPrebuiltRows()) {
        // The swap exchanges rows only, so the column count is raised here.
        m_colCount += static_cast<int>(k);
        return;
    }
    // Where each copy's walk stands: its piece and the piece's first row.
    struct Walk {
        std::size_t piece = 0;
        std::size_t first = 0;
    };
    std::vector<Walk> walks(k);
    // Finds row r of a copied column. With pieces of 1000 and 500 cells, row 1200 is cell 200 of
    // the second. Each walk only moves forward, so r must not go back between calls for the same
    // column; this keeps the whole pass linear. Rows past the last piece are empty.
    auto cellOf = [&](std::size_t line, std::size_t r) {
        std::vector<CellRow> const& pieces = cols[line].pieces;
        Walk& walk = walks[line];
        while (walk.piece < pieces.size() && r >= walk.first + std::size_t(pieces[walk.piece].size())) {
            walk.first += std::size_t(pieces[walk.piece].size());
            ++walk.piece;
        }
        return walk.piece < pieces.size() ? pieces[walk.piece].cell(int(r - walk.first)) : std::string_view();
    };
    // A step since the copies were made (a sort) may have let go of the
    // rows left without cells at the table's end: the rows that get a text
    // back are stored again.
    std::size_t reach = 0;
    for (std::size_t line = 0; line < k; ++line) {
        std::vector<CellRow> const& pieces = cols[line].pieces;
        std::size_t first = 0;
        for (CellRow const& piece : pieces) {
            // Scans a piece from its end and stops at rows already covered by reach, as only a
            // later text can raise it.
            for (int i = piece.size() - 1; i >= 0 && first + std::size_t(i) >= reach; --i) {
                if (!piece.cell(i).empty()) {
                    reach = first + std::size_t(i) + 1;
                    break;
                }
            }
            first += std::size_t(piece.size());
        }
    }
    storeCountedRows(reach);
    // One merge per stored row, as insertColList makes it.
    std::vector<std::string_view> cells;
    std::size_t next_length = 0;
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        CellRow& row = m_rows[r];
        int const size = row.size();
        // By default the limit is out of the way, and a row is padded up to the last new column.
        int limit = CellRow::kMaxCells;
        if (lengths) {
            // Moves forward only, so the lengths must ascend by row, which is the order
            // removeColList notes them in.
            while (next_length < lengths->size() && (*lengths)[next_length].row < int(r))
                ++next_length;
            if (next_length < lengths->size() && (*lengths)[next_length].row == int(r))
                limit = (*lengths)[next_length].length;
        }
        cells.clear();
        int read = 0;
        std::size_t next = 0;
        // A row of 2 cells with a column going in at 5 would grow to 6 cells; with a noted length
        // of 2 it stops at 2.
        for (int position = 0; read < size || next < k; ++position) {
            // The row's own cells all in, it held none here.
            if (position >= limit && read >= size)
                break;
            if (next < k && at[next] == position) {
                cells.push_back(cellOf(next, r));
                ++next;
            } else if (read < size) {
                cells.push_back(row.cell(read++));
            } else {
                cells.emplace_back();
            }
        }
        row = CellRow::fromCells(cells);
    }
    m_colCount += static_cast<int>(k);
}

LineCopy EditableDataContainer::copyOfCol(int col) const
{
    // Pieces of up to a million cells, each well inside a packed row's
    // 4 GiB of bytes.
    constexpr std::size_t kPieceBytes = std::size_t(1) << 31;
    LineCopy copy;
    std::vector<std::string_view> cells;
    std::size_t bytes = 0;
    // Every stored row adds a cell, an empty one if it ends before col, so that an index in the
    // pieces still tells the row. Rows not stored are left out, and insertColCopies reads them as
    // empty.
    for (CellRow const& row : m_rows) {
        std::string_view const cell = row.cellOrEmpty(col);
        // Checked before the cell is added. A cell larger than the limit by itself still gets a
        // piece, and no piece is made without cells.
        if (!cells.empty() && (cells.size() == m_copyPieceCells || bytes + cell.size() > kPieceBytes)) {
            copy.pieces.push_back(CellRow::fromCells(cells));
            cells.clear();
            bytes = 0;
        }
        cells.push_back(cell);
        bytes += cell.size();
    }
    if (!cells.empty())
        copy.pieces.push_back(CellRow::fromCells(cells));
    return copy;
}

bool EditableDataContainer::removeColList(std::vector<int> const& cols)
{
    if (cols.empty())
        return true;
    bool const swapped = swapPrebuiltRows();
    if (!swapped) {
        // The plan needs cols ascending and distinct.
        ColumnRowPlan const plan = ColumnRowPlan::removal(cols);
        // A row that ends at or before a removed column gets empty cells up
        // to it when the column goes back in: its count is kept.
        int const last = *std::max_element(cols.begin(), cols.end());
        std::vector<std::string_view> kept;
        for (std::size_t r = 0; r < m_rows.size(); ++r) {
            CellRow& row = m_rows[r];
            // Noted before the row changes. With columns 2 and 5 removed, a row of 4 cells drops
            // to 3, and putting both back would pad it to 6; the noted 4 stops insertColCopies
            // there.
            if (m_rowLengths && row.size() <= last)
                m_rowLengths->push_back({int(r), row.size()});
            if (plan.rebuild(row, kept))
                row = CellRow::fromCells(kept);
        }
    }
    // Listed columns outside the table don't lower the count.
    int removedCounted = 0;
    for (int col : cols) {
        if (col >= 0 && col < m_colCount)
            ++removedCounted;
    }
    m_colCount -= removedCounted;
    // Rows built beforehand leave alone the rows that ended before the
    // removed columns then. A step since may have left such a row empty
    // cells at its end (its texts the same), reaching the removed columns:
    // those cells go with them, so that no row stores more cells than the
    // table has columns.
    if (swapped) {
        for (CellRow& row : m_rows) {
            if (row.size() > m_colCount)
                row.resize(m_colCount);
        }
    }
    return true;
}

bool EditableDataContainer::insertColBlocks(std::vector<int> const& points, int count, std::vector<int> const& sources)
{
    if (count < 1 || (!sources.empty() && sources.size() != points.size()))
        return false;
    // Everything is checked before the first change, so a refusal leaves the table as it was.
    // Points count columns as they are before the insert, and one equal to the column count
    // appends.
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (points[i] < 0 || points[i] > m_colCount || (i > 0 && points[i] <= points[i - 1]))
            return false;
        if (!sources.empty() && sources[i] < 0)
            return false;
    }
    if (points.empty())
        return true;
    if (!swapPrebuiltRows()) {
        ColumnRowPlan const plan = ColumnRowPlan::insertBlocks(points, count, sources);
        // Copies reach every row up to the last new column: a row that ended
        // before the last point gets empty cells up to it, which taking the
        // copies out leaves.
        int const last = sources.empty() ? 0 : points.back();
        std::vector<std::string_view> cells;
        for (std::size_t r = 0; r < m_rows.size(); ++r) {
            CellRow& row = m_rows[r];
            // Strictly less, because a row ending exactly at the last point gets its copies
            // without padding. Without copies last is 0 and nothing is noted.
            if (m_rowLengths && row.size() < last)
                m_rowLengths->push_back({int(r), row.size()});
            if (plan.rebuild(row, cells))
                row = CellRow::fromCells(cells);
        }
    }
    // Applies to both ways above: neither the swap nor the rebuild changes the column count.
    m_colCount += int(points.size()) * count;
    return true;
}

bool EditableDataContainer::swapPrebuiltRows()
{
    if (!m_prebuiltRows)
        return false;
    // The pointer is cleared at once, so the held rows serve a single change. They are exchanged
    // and not copied: afterwards held.rows has the table's former rows for the same places.
    HeldRows& held = *m_prebuiltRows;
    m_prebuiltRows = nullptr;
    std::size_t end = 0;
    // The places may reach past the stored rows, so storage is grown to the furthest one before
    // any swap.
    for (HeldRows::PlaceRun const& run : held.placeRuns)
        end = std::max(end, std::size_t(run.first) + std::size_t(run.count));
    if (end > m_rows.size())
        m_rows.resize(end);
    // The rows taken out may lie in the arena: it lives as long as they do.
    held.arenas.reserve(held.arenas.size() + 1);
    // Held rows lie one after another in the order of the runs. With runs of 3 from place 2 and 1
    // from place 10, held rows 0 to 2 go to places 2 to 4 and held row 3 to place 10.
    std::size_t i = 0;
    for (HeldRows::PlaceRun const& run : held.placeRuns) {
        for (int place = run.first; place < run.first + run.count; ++place, ++i)
            std::swap(m_rows[std::size_t(place)], held.rows[i]);
    }
    // The arena is added once, however often rows are swapped. Its room was reserved before the
    // swaps, so this can't throw with the rows already exchanged.
    if (m_arena && std::find(held.arenas.begin(), held.arenas.end(), m_arena) == held.arenas.end())
        held.arenas.push_back(m_arena);
    return true;
}

void EditableDataContainer::copyRowContentsToAnotherRow(int from, int to)
{
    if (to < 0)
        return;
    // The target is stored and counted even when from equals to. Storage grows before either row
    // is referred to, since growing may move them.
    ensureStoredRow(to);
    m_rowCount = std::max(m_rowCount, to + 1);
    if (from == to)
        return;
    // A source row that is not stored empties the target.
    m_rows[to] = isStoredRow(from) ? m_rows[from] : CellRow();
}

void EditableDataContainer::copyColContentsToAnotherCol(int from, int to)
{
    if (to < 0)
        return;
    m_colCount = std::max(m_colCount, to + 1);
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        CellRow& row = m_rows[r];
        std::vector<std::string_view> cells = row.views();
        // A source column outside the row gives an empty view, which clears the target cell.
        std::string_view const source = (from >= 0 && from < row.size()) ? cells[from] : std::string_view();
        if (static_cast<int>(cells.size()) < to + 1) {
            // Noted only where the row is about to be padded, so that restoreRowLengths can later
            // cut the added cells.
            if (m_rowLengths)
                m_rowLengths->push_back({int(r), row.size()});
            cells.resize(std::size_t(to) + 1);
        }
        cells[to] = source;
        // The views still point into the old row, which stays whole until the new one has been
        // packed.
        row = CellRow::fromCells(cells);
    }
}
