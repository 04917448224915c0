/*
 * Works out the cells of one row after columns are inserted, removed or moved. A factory stores
 * the change once, and rebuild then applies it to row after row without altering the plan. The
 * resulting cells are views, largely into the given row, so that row must stay unchanged until
 * they have been packed into a new one.
 */
#include "columnrows.h"

#include <algorithm>
#include <utility>

#include "skipcursor.h"

ColumnRowPlan ColumnRowPlan::insertBlocks(std::vector<int> points, int count, std::vector<int> sources)
{
    ColumnRowPlan plan;
    plan.kind = Kind::InsertBlocks;
    plan.lines = std::move(points);
    plan.sources = std::move(sources);
    plan.count = count;
    return plan;
}

ColumnRowPlan ColumnRowPlan::removal(std::vector<int> cols)
{
    ColumnRowPlan plan;
    plan.kind = Kind::Removal;
    plan.lines = std::move(cols);
    return plan;
}

ColumnRowPlan ColumnRowPlan::move(std::vector<int> storedAt, std::vector<int> from, std::vector<int> changed)
{
    ColumnRowPlan plan;
    plan.kind = Kind::Move;
    plan.storedAt = std::move(storedAt);
    plan.from = std::move(from);
    plan.changed = std::move(changed);
    return plan;
}

bool ColumnRowPlan::rebuild(CellRow const& row, std::vector<std::string_view>& cells) const
{
    switch (kind) {
    case Kind::InsertBlocks:
        return insertInto(row, cells);
    case Kind::Removal:
        return removeFrom(row, cells);
    case Kind::Move:
        return moveWithin(row, cells);
    }
    return false;
}

bool ColumnRowPlan::insertInto(CellRow const& row, std::vector<std::string_view>& cells) const
{
    if (lines.empty())
        return false;
    bool const copies = !sources.empty();
    std::size_t const blocks = lines.size();
    int const size = row.size();
    // Without copies a block past a row's cells leaves it alone.
    if (!copies && (size == 0 || lines.front() >= size))
        return false;
    cells.clear();
    int read = 0;
    // Points count columns of the row as it was, so i blocks already placed shift the next by i *
    // count. With points 1 and 3, count 2 and cells a b c d, the result is a, two empty, b c, two
    // empty, d.
    for (std::size_t i = 0; i < blocks; ++i) {
        int const point = lines[i];
        if (!copies && point >= size)
            break;
        while (read < std::min(point, size))
            cells.push_back(row.cell(read++));
        // A block past the row's cells follows the empty cells it skips.
        cells.resize(std::size_t(point) + i * std::size_t(count));
        // The source is read from the old row, so earlier blocks don't shift it; a source past the
        // row's end gives empty copies.
        std::string_view const value = copies && sources[i] < size ? row.cell(sources[i]) : std::string_view();
        cells.insert(cells.end(), std::size_t(count), value);
    }
    while (read < size)
        cells.push_back(row.cell(read++));
    // Copies reach every row up to the last new column.
    std::size_t const copied_width = std::size_t(lines.back()) + blocks * std::size_t(count);
    if (copies && cells.size() < copied_width)
        cells.resize(copied_width);
    return true;
}

bool ColumnRowPlan::removeFrom(CellRow const& row, std::vector<std::string_view>& cells) const
{
    if (lines.empty() || row.size() <= lines.front())
        return false;
    cells.clear();
    SkipCursor cursor(lines);
    for (int c = 0; c < row.size(); ++c) {
        if (!cursor.skip(c))
            cells.push_back(row.cell(c));
    }
    return true;
}

bool ColumnRowPlan::moveWithin(CellRow const& row, std::vector<std::string_view>& cells) const
{
    if (changed.empty())
        return false;
    int const size = row.size();
    // Both lists ascend, so this is the lowest changed place: a shorter row has no cell in any of
    // them.
    if (size <= storedAt[std::size_t(changed.front())])
        return false;
    bool filled = false;
    // Looking only at changed places is enough when their sources are changed places too, as in a
    // permutation.
    for (int i : changed) {
        int const at = storedAt[std::size_t(i)];
        if (at < size && !row.cell(at).empty()) {
            filled = true;
            break;
        }
    }
    if (!filled)
        return false;
    // Widened to the end of the span so that every target index exists, even for a short row.
    cells.assign(std::max<std::size_t>(std::size_t(size), std::size_t(storedAt.back()) + 1), std::string_view());
    for (int c = 0; c < size; ++c)
        cells[std::size_t(c)] = row.cell(c);
    // Reads from row and not from cells, so two columns can swap without one overwriting the
    // other.
    for (int i : changed)
        cells[std::size_t(storedAt[std::size_t(i)])] = row.cellOrEmpty(storedAt[std::size_t(from[std::size_t(i)])]);
    // The row keeps its stored length unless a filled cell moved past it.
    std::size_t length = cells.size();
    while (length > std::size_t(size) && cells[length - 1].empty())
        --length;
    cells.resize(length);
    return true;
}
