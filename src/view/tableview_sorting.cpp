// Sorting: whole rows by the main cell's column (or whole columns by its
// row) through a sort command, and the texts inside the selection, each
// selected column (or row) on its own, as one cell write.

#include "tableview.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>
#include <numeric>

#include "memoryguard.h"
#include "naturalsortkey.h"
#include "setmodeldatacommand.h"
#include "sortcommand.h"
#include "storedtextcells.h"
#include "tablemodel.h"

namespace {

// What the not-enough-memory message names when a sort of whole lines is
// refused.
QString sortAction(Axis axis)
{
    return axis == Axis::VERTICAL ? QStringLiteral("sort the rows") : QStringLiteral("sort the columns");
}

} // namespace

void TableView::sortRowsOrCols(Axis axis, SortType sort_type)
{
    if (!table_model || axis == Axis::NONE || sort_type == SortType::NONE)
        return;
    // The command computes its order as it is built, and throws when that
    // runs out of memory: nothing has changed then.
    runUnlessOutOfMemory(sortAction(axis), [&] {
        pushUndoCommand(new SortCommand(table_model, table_model->selection, true, axis, sort_type));
    });
}

namespace {

// The order of the keys, stable. When every key's head decides, the keys are
// first sorted by their heads alone, as small records that sort fast, and
// only the runs of equal heads are then sorted by the whole comparison:
// between keys with different heads the two agree.
void sortKeyOrder(std::vector<NaturalSortKey> const& keys, bool descending, std::vector<std::uint32_t>& by_key)
{
    std::size_t const n = keys.size();
    by_key.resize(n);
    std::iota(by_key.begin(), by_key.end(), 0u);
    auto by_whole_key = [&](std::uint32_t a, std::uint32_t b) { return keys[a].lessThan(keys[b], descending); };
    if (!std::all_of(keys.begin(), keys.end(), [](NaturalSortKey const& key) { return key.headDecides(); })) {
        std::stable_sort(by_key.begin(), by_key.end(), by_whole_key);
        return;
    }

    using Head = std::array<std::uint64_t, NaturalSortKey::kHeadWords>;
    struct HeadRecord {
        Head head;
        std::uint32_t key;
    };
    std::vector<HeadRecord> records(n);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t w = 0; w < NaturalSortKey::kHeadWords; ++w)
            records[i].head[w] = keys[i].headWord(w);
        records[i].key = std::uint32_t(i);
    }
    std::stable_sort(records.begin(), records.end(), [descending](HeadRecord const& a, HeadRecord const& b) {
        return descending ? b.head < a.head : a.head < b.head;
    });
    for (std::size_t i = 0; i < n; ++i)
        by_key[i] = records[i].key;
    for (std::size_t begin = 0; begin < n;) {
        std::size_t end = begin + 1;
        while (end < n && records[end].head == records[begin].head)
            ++end;
        if (end - begin > 1)
            std::stable_sort(by_key.begin() + std::ptrdiff_t(begin), by_key.begin() + std::ptrdiff_t(end),
                             by_whole_key);
        begin = end;
    }
}

// Past this many cells the sort of selected cells leaves the selection's own
// ranges selected rather than one range per cell: a range per cell costs some
// hundred bytes, and the step keeps several copies.
constexpr std::int64_t kMostCellsSelectedSingly = 100'000;

// What a stored text takes beside its characters: the block's header and the
// closing zero, the allocator's word and its rounding.
constexpr std::int64_t kTextBlockBytes = 48;

// What the sort of the cells holds at its height, from their count and their
// texts' sizes: the cells' places and their order, the texts read and the
// sorted texts sharing their characters, the keys of the largest line (with a
// lower-case copy of each text when case is ignored) and the step's old and
// new values with the new bytes; after the texts go, the cells selected one
// by one (the list, the step's copies and the model's work on it) instead.
std::int64_t selectionSortBytes(StoredTextCells const& cells, bool by_columns, bool case_sensitive)
{
    std::int64_t const n = cells.count();
    if (n <= 0)
        return 0;
    StoredTextCells::TextsSize const size = cells.storedTextsSize();
    std::int64_t const largest = cells.largestLine(by_columns);
    std::int64_t const average_units = (size.units + n - 1) / n;
    std::int64_t const places = n * std::int64_t(3 * sizeof(int));
    std::int64_t const texts = n * std::int64_t(2 * sizeof(QString)) + 2 * size.units + size.filled * kTextBlockBytes;
    constexpr std::int64_t head_record = std::int64_t(NaturalSortKey::kHeadWords * sizeof(std::uint64_t)) + 8;
    std::int64_t const keys = largest
        * (std::int64_t(sizeof(NaturalSortKey) + sizeof(std::uint32_t)) + head_record
           + (case_sensitive ? 0 : 2 * average_units + kTextBlockBytes));
    // The list, the step's copy of its places, the step's redo and undo
    // selections, then the model's own selection built from them.
    std::int64_t const singly =
        n <= kMostCellsSelectedSingly ? 4 * n * std::int64_t(sizeof(Range)) + TableModel::selectionBytes(n) : 0;
    return places + TableView::cellWritesBytes(n, 2 * average_units) + std::max(texts + keys, singly);
}

} // namespace

void TableView::sortSelectedCells(Axis axis, SortType sort_type)
{
    // Unlike a sort of whole lines, which a read-only table shows as another
    // order of its lines, this one writes cells, which it cannot take.
    if (!table_model || read_only)
        return;
    // Everything below reads and builds before the push changes anything.
    runUnlessOutOfMemory(QStringLiteral("sort these cells"), [&] {
        bool const by_columns = axis == Axis::VERTICAL;
        bool const descending = sort_type == SortType::DESCENDING;

        // The cells in walk order (row by row, left to right): cell k is at
        // (rows[k], cols[k]) and stores texts[k]. Stored texts, never display
        // texts: a long cell is displayed cut short and a replace preview shows
        // another text, and what is written back must be what the cells hold.
        // Weighed before any of it is read: under a memory limit an allocation
        // past the room ends the program.
        const StoredTextCells cells(*table_model, table_model->selection);
        auto const n = std::size_t(cells.count());
        if (!MemoryGuard::fits(selectionSortBytes(cells, by_columns, case_sensitive_sorting),
                               MemoryGuard::availableBytes()))
            throw std::bad_alloc();
        std::vector<int> rows;
        std::vector<int> cols;
        rows.reserve(n);
        cols.reserve(n);
        cells.forEachCell([&](int row, int col) {
            rows.push_back(row);
            cols.push_back(col);
        });
        StoredTextCells::KeptCells kept;
        std::vector<QString> texts = cells.storedTexts(&kept);

        // The cells grouped by column (row), each group in walk order, which is
        // top to bottom in a column and left to right in a row.
        std::vector<int> const& group_of = by_columns ? cols : rows;
        std::vector<int> order(n);
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return group_of[a] < group_of[b]; });

        // Each key is prepared once (lower-cased when case is ignored, its number
        // read), never per comparison. The comparison is not a strict weak
        // ordering, hence the stable sort.
        std::vector<QString> sorted(n);
        std::vector<NaturalSortKey> keys;
        std::vector<std::uint32_t> by_key;
        for (std::size_t begin = 0; begin < n;) {
            std::size_t end = begin + 1;
            while (end < n && group_of[order[end]] == group_of[order[begin]])
                ++end;
            keys.clear();
            keys.reserve(end - begin);
            for (std::size_t i = begin; i < end; ++i)
                keys.emplace_back(texts[order[i]], case_sensitive_sorting);
            sortKeyOrder(keys, descending, by_key);
            // The i-th cell of the group takes the i-th text in key order, in
            // the case it was stored in.
            for (std::size_t i = begin; i < end; ++i)
                sorted[order[i]] = texts[order[begin + by_key[i - begin]]];
            begin = end;
        }
        keys = {};

        // The step keeps the texts read above as the cells' old texts, shared
        // with the sorted ones, instead of reading and decoding every cell again.
        auto* command = new SetModelDataCommand(
            table_model,
            cells.writes([&sorted](std::int64_t k, QString const&) { return sorted[std::size_t(k)]; }, -1, &texts,
                         &kept),
            n > 0, false);
        texts = {};
        sorted = {};
        // Undo and redo leave the sorted cells selected one by one, up to a
        // count; a larger selection keeps its own ranges instead (the same
        // cells).
        if (n > std::size_t(kMostCellsSelectedSingly)) {
            command->setSelectionCells(table_model->selection);
        } else if (n > 0) {
            RangeVector selection;
            selection.reserve(n);
            Range const& main_cell = table_model->mainCell;
            for (std::size_t k = 0; k < n; ++k) {
                Range& cell = selection.emplace_back(rows[k], cols[k], RangeIndexType::MODEL);
                cell.has_main_cell = rows[k] == main_cell.row && cols[k] == main_cell.col;
            }
            makeFirstCellMainIfNoMain(selection);
            command->setSelectionCells(selection);
        }
        pushUndoCommand(command);
    });
}
