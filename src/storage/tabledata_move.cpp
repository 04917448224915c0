// Block moves of shown lines: any number of lines moved in one pass over the
// span they touch, instead of one single-line move (itself a pass over the
// lines between) per line.
#include "tabledata.h"

#include <algorithm>

#include "columnrows.h"
#include "editabledatacontainer.h"

namespace {

bool ascendingDistinct(std::vector<int> const& list)
{
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] < 0 || (i > 0 && list[i] <= list[i - 1]))
            return false;
    }
    return true;
}

// from[i] is the span offset of the line that lands at span offset i: each
// moved line on its place, the others in their order on the places left.
std::vector<int> sourcesOverSpan(std::vector<int> const& lines, std::vector<int> const& places, int first, int count)
{
    std::vector<int> from(static_cast<std::size_t>(count), -1);
    for (std::size_t k = 0; k < lines.size(); ++k)
        from[std::size_t(places[k] - first)] = lines[k] - first;
    std::size_t next_line = 0;
    std::size_t free_place = 0;
    for (int i = 0; i < count; ++i) {
        if (next_line < lines.size() && lines[next_line] - first == i) {
            ++next_line;
            continue;
        }
        while (from[free_place] >= 0)
            ++free_place;
        from[free_place++] = i;
    }
    return from;
}

} // namespace

bool TableData::moveRowsModel(std::vector<int> const& lines, std::vector<int> const& places, bool ignoreTranspose)
{
    bool moved = false;
    editAndAnnounceSize([&] {
        bool grew = false;
        moved = moveLinesTo(dimOf(Dim::Row, ignoreTranspose), lines, places, grew);
        return grew;
    });
    return moved;
}

bool TableData::moveColsModel(std::vector<int> const& lines, std::vector<int> const& places, bool ignoreTranspose)
{
    bool moved = false;
    editAndAnnounceSize([&] {
        bool grew = false;
        moved = moveLinesTo(dimOf(Dim::Col, ignoreTranspose), lines, places, grew);
        return grew;
    });
    return moved;
}

int TableData::positionAfterMove(std::vector<int> const& lines, std::vector<int> const& places, int position)
{
    if (lines.empty() || lines.size() != places.size() || position < 0)
        return position;
    int const first = std::min(lines.front(), places.front());
    int const last = std::max(lines.back(), places.back());
    if (position < first || position > last)
        return position;
    auto const it = std::lower_bound(lines.begin(), lines.end(), position);
    if (it != lines.end() && *it == position)
        return places[std::size_t(it - lines.begin())];
    // The lines that stay keep their order: the one of rank q among them in
    // the span takes the q-th place that no moved line takes.
    int const rank = (position - first) - int(it - lines.begin());
    int low = first;
    int high = last;
    while (low < high) {
        int const mid = low + (high - low) / 2;
        int const taken = int(std::upper_bound(places.begin(), places.end(), mid) - places.begin());
        if ((mid - first + 1) - taken >= rank + 1)
            high = mid;
        else
            low = mid + 1;
    }
    return low;
}

bool TableData::moveSpan(Dim dim, std::vector<int> const& lines, std::vector<int> const& places,
                         std::vector<int>& stored_at, std::vector<int>& from, std::vector<int>& changed) const
{
    if (!m_dataContainer || m_loading || isReadOnly() || lines.empty() || lines.size() != places.size()
        || !ascendingDistinct(lines) || !ascendingDistinct(places))
        return false;
    int const first = std::min(lines.front(), places.front());
    int const count = std::max(lines.back(), places.back()) - first + 1;
    from = sourcesOverSpan(lines, places, first, count);

    // The stored place of every shown position of the span; concealed lines
    // in between are stepped over and stay where they are.
    stored_at.assign(static_cast<std::size_t>(count), 0);
    std::vector<int> const& concealed = concealedOf(dim);
    int raw = rawFromModel(dim, first);
    auto next_concealed = std::lower_bound(concealed.begin(), concealed.end(), raw);
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            ++raw;
            while (next_concealed != concealed.end() && *next_concealed == raw) {
                ++raw;
                ++next_concealed;
            }
        }
        stored_at[std::size_t(i)] = raw;
    }
    changed.clear();
    for (int i = 0; i < count; ++i) {
        if (from[std::size_t(i)] != i)
            changed.push_back(i);
    }
    return true;
}

bool TableData::columnMovePlan(std::vector<int> const& lines, std::vector<int> const& places, ColumnRowPlan& plan) const
{
    QReadLocker lock(&m_tableLock);
    if (!storesAsRows(true))
        return false;
    std::vector<int> stored_at;
    std::vector<int> from;
    std::vector<int> changed;
    if (!moveSpan(Dim::Col, lines, places, stored_at, from, changed) || changed.empty())
        return false;
    plan = ColumnRowPlan::move(std::move(stored_at), std::move(from), std::move(changed));
    return true;
}

bool TableData::moveLinesTo(Dim dim, std::vector<int> const& lines, std::vector<int> const& places, bool& grew)
{
    grew = false;
    std::vector<int> stored_at;
    std::vector<int> from;
    std::vector<int> changed;
    if (!moveSpan(dim, lines, places, stored_at, from, changed))
        return false;
    int const count = int(stored_at.size());
    int const last_stored = stored_at.back();
    if (last_stored >= rawCount(dim)) {
        if (dim == Dim::Row)
            m_dataContainer->resizeRows(last_stored + 1);
        else
            m_dataContainer->resizeCols(last_stored + 1);
        rawCount(dim) = last_stored + 1;
        grew = true;
    }
    if (changed.empty())
        return true;

    auto* editable = static_cast<EditableDataContainer*>(m_dataContainer);
    std::vector<CellRow>& rows = editable->storedRows();
    if (dim == Dim::Row) {
        // Rows counted past the stored ones are empty; store them for the move.
        if (rows.size() <= std::size_t(last_stored))
            rows.resize(std::size_t(last_stored) + 1);
        // A permutation maps the changed positions onto themselves, so every
        // source is set aside before any place is filled.
        std::vector<CellRow> held(static_cast<std::size_t>(count));
        for (int i : changed)
            held[std::size_t(i)] = std::move(rows[std::size_t(stored_at[std::size_t(i)])]);
        for (int i : changed)
            rows[std::size_t(stored_at[std::size_t(i)])] = std::move(held[std::size_t(from[std::size_t(i)])]);
        return true;
    }

    // Rows built beforehand for this move need only be swapped in.
    if (editable->swapPrebuiltRows())
        return true;
    ColumnRowPlan const plan = ColumnRowPlan::move(std::move(stored_at), std::move(from), std::move(changed));
    // The views go into a list kept from row to row: no list is made for
    // each of millions of rows.
    // A row that a filled cell moved past its end grows, and the move back
    // leaves it grown: its count is kept.
    RowLengths* const lengths = editable->rowLengthsRecord();
    std::vector<std::string_view> cells;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        CellRow& row = rows[r];
        if (!plan.rebuild(row, cells))
            continue;
        if (lengths && int(cells.size()) > row.size())
            lengths->push_back({int(r), row.size()});
        row = CellRow::fromCells(cells);
    }
    return true;
}
