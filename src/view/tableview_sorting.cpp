// Sorting: whole rows by the main cell's column (or whole columns by its
// row) through a sort command, and the texts inside the selection, each
// selected column (or row) on its own, as one cell write.

#include "tableview.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <numeric>

#include "analysisstep.h"
#include "backgrounddisposal.h"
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

// The runs of columns that bands hold: the ranges that select their cells.
std::int64_t runsIn(CellBands const& bands)
{
    std::int64_t runs = 0;
    for (CellBand const& band : bands)
        runs += std::int64_t(band.runs.size());
    return runs;
}

// What a stored text takes beside its characters: the block's header and the
// closing zero, the allocator's word and its rounding.
constexpr std::int64_t kTextBlockBytes = 48;

// What the sort of the cells holds at its height, from their count and their
// texts' sizes: the cells' places and their order, the texts read and the
// sorted texts sharing their characters, the keys of the largest line (with a
// lower-case copy of each text when case is ignored) and the step's old and
// new values with the new bytes; after the texts go, the cells selected one
// by one (the list, the step's copies and the model's work on it) instead.
std::int64_t selectionSortBytes(StoredTextCells const& cells, bool by_columns, bool case_sensitive,
                                std::int64_t most_selected_singly, bool rows_rewritten, int table_cols, int table_rows,
                                bool turned)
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
    // selections, then the model's own selection built from them: a range
    // per cell, or past a count a range per run of the cells' columns.
    std::int64_t const ranges = n <= most_selected_singly ? n : runsIn(cells.cellBands());
    std::int64_t const singly = 4 * ranges * std::int64_t(sizeof(Range)) + TableModel::selectionBytes(ranges);
    // Many cells written as one rewrite of their rows take the new rows'
    // bytes and cell ends instead of a value and a text per cell: each row
    // that a sorted cell changes is built anew whole, its cells outside the
    // selection too (taken to be as long as the selected ones). A turned
    // table stores the columns it shows as rows: each column that holds a
    // sorted cell is built anew, as long as the table shows rows.
    std::int64_t writes = TableView::cellWritesBytes(n, 2 * average_units);
    if (rows_rewritten) {
        constexpr std::int64_t row_bytes = 48;
        std::int64_t rows = 0;
        if (turned) {
            std::vector<bool> held(std::size_t(std::max(table_cols, 0)), false);
            for (CellBand const& band : cells.cellBands()) {
                for (auto const& [first, last] : band.runs) {
                    for (int col = std::max(first, 0); col <= last && col < table_cols; ++col) {
                        rows += held[std::size_t(col)] ? 0 : 1;
                        held[std::size_t(col)] = true;
                    }
                }
            }
        } else {
            for (CellBand const& band : cells.cellBands())
                rows += std::max<std::int64_t>(std::int64_t(band.lastRow) - band.firstRow + 1, 0);
        }
        std::int64_t const row_cells = turned ? table_rows : table_cols;
        writes = std::max(n * (average_units + 4), rows * (row_cells * (average_units + 2) + row_bytes));
    }
    return places + writes + std::max(texts + keys, singly);
}

// The cells in walk order grouped by line: the places of the cells of the
// first group (lowest line), each group in walk order, then the next. A
// stable counting sort: the lines are model rows or columns.
std::vector<int> groupedOrder(std::vector<int> const& group_of)
{
    std::size_t const n = group_of.size();
    std::vector<int> order(n);
    if (n == 0)
        return order;
    auto const [low, high] = std::minmax_element(group_of.begin(), group_of.end());
    int const first = *low;
    std::vector<int> starts(std::size_t(*high - first) + 2, 0);
    for (int group : group_of)
        ++starts[std::size_t(group - first) + 1];
    for (std::size_t g = 1; g < starts.size(); ++g)
        starts[g] += starts[g - 1];
    for (std::size_t k = 0; k < n; ++k)
        order[std::size_t(starts[std::size_t(group_of[k] - first)]++)] = int(k);
    return order;
}

// The texts the cells take once each group (column, or row) is sorted, in
// walk order: the i-th cell of a group takes the i-th text in key order, in
// the case it was stored in. Each key is prepared once (lower-cased when
// case is ignored, its number read), never per comparison; the comparison is
// not a strict weak ordering, hence the stable sort. Looks at stop between
// groups and ends early, false, once it is set.
bool sortedTexts(std::vector<QString> const& texts, std::vector<int> const& group_of, bool descending,
                 bool case_sensitive, std::atomic<bool> const& stop, std::vector<QString>& sorted)
{
    std::size_t const n = texts.size();
    std::vector<int> const order = groupedOrder(group_of);
    sorted.assign(n, QString());
    std::vector<NaturalSortKey> keys;
    std::vector<std::uint32_t> by_key;
    std::size_t next_look = 0;
    for (std::size_t begin = 0; begin < n;) {
        if (begin >= next_look) {
            if (stop.load(std::memory_order_relaxed))
                return false;
            AnalysisStep::progress(std::int64_t(begin), std::int64_t(n));
            next_look = begin + 16384;
        }
        std::size_t end = begin + 1;
        while (end < n && group_of[std::size_t(order[end])] == group_of[std::size_t(order[begin])])
            ++end;
        keys.clear();
        keys.reserve(end - begin);
        for (std::size_t i = begin; i < end; ++i)
            keys.emplace_back(texts[std::size_t(order[i])], case_sensitive);
        sortKeyOrder(keys, descending, by_key);
        for (std::size_t i = begin; i < end; ++i)
            sorted[std::size_t(order[i])] = texts[std::size_t(order[begin + by_key[i - begin]])];
        begin = end;
    }
    return true;
}

// What sorting a selected cell weighs, as cells read, when the sort decides
// whether to run beside the window: its key, its share of the sort, its
// write and the range that selects it take about ten times a cell's read.
constexpr std::int64_t kSortedCellWeight = 10;

// Whether a range selects data cells only: its last row and column within
// the data, where a line or block that runs to the end of the table ends
// with the data only while no empty lines are shown after it.
bool selectsDataOnly(TableModel const& model, Range const& range)
{
    int const rows = model.rowCountModel();
    int const cols = model.columnCountModel();
    auto within = [](int first, int last, int count, bool shown_past) {
        return first >= 0 && first < count && (last == INT_MAX ? !shown_past : last >= first && last < count);
    };
    bool const rows_past = model.rowCount() > rows;
    bool const cols_past = model.columnCount() > cols;
    switch (range.type) {
    case RangeType::CELL:
        return within(range.row, range.row, rows, rows_past) && within(range.col, range.col, cols, cols_past);
    case RangeType::ROW:
        return within(range.row, range.row, rows, rows_past) && within(range.col, range.end_col, cols, cols_past);
    case RangeType::COLUMN:
        return within(range.row, range.end_row, rows, rows_past) && within(range.col, range.col, cols, cols_past);
    case RangeType::TABLE:
        return within(range.row, range.end_row, rows, rows_past) && within(range.col, range.end_col, cols, cols_past);
    case RangeType::INVALID:
        break;
    }
    return false;
}

// The sorted cells as a selection of few ranges, the same cells that a
// range per cell selects: the selection's own ranges where they select data
// cells only and the main cell is one of its single cells, else a block per
// band and run of columns of the cells. The main cell stays where it is one
// of the cells, else the first cell takes it; either way it is a range of
// its own, as the cells one by one leave it: a range holding the main cell
// moves whole onto a shown line when its own are concealed, which must not
// take the other cells along.
RangeVector sortedCellsSelection(TableModel const& model, StoredTextCells const& cells)
{
    auto const main_range = std::find_if(model.selection.begin(), model.selection.end(),
                                         [](Range const& range) { return range.has_main_cell; });
    if (main_range != model.selection.end() && main_range->type == RangeType::CELL
        && model.isCellSelected(model.mainCell.row, model.mainCell.col)
        && std::all_of(model.selection.begin(), model.selection.end(),
                       [&model](Range const& range) { return selectsDataOnly(model, range); }))
        return model.selection;
    CellBands const bands = cells.cellBands();
    if (bands.empty() || bands.front().runs.empty())
        return {};
    auto holds = [](CellBand const& band, std::pair<int, int> const& run, int row, int col) {
        return row >= band.firstRow && row <= band.lastRow && col >= run.first && col <= run.second;
    };
    int main_row = bands.front().firstRow;
    int main_col = bands.front().runs.front().first;
    for (CellBand const& band : bands) {
        for (auto const& run : band.runs) {
            if (holds(band, run, model.mainCell.row, model.mainCell.col)) {
                main_row = model.mainCell.row;
                main_col = model.mainCell.col;
            }
        }
    }
    RangeVector selection;
    selection.reserve(std::size_t(runsIn(bands)) + 4);
    // Rows first_row..last_row of columns first_col..last_col, unmarked.
    auto addBlock = [&](int first_row, int last_row, int first_col, int last_col) {
        if (first_row > last_row || first_col > last_col)
            return;
        if (first_row == last_row && first_col == last_col) {
            selection.emplace_back(first_row, first_col, RangeIndexType::MODEL);
            return;
        }
        Range& block = selection.emplace_back(RangeType::TABLE, RangeIndexType::MODEL);
        block.row = first_row;
        block.col = first_col;
        block.end_row = last_row;
        block.end_col = last_col;
    };
    for (CellBand const& band : bands) {
        for (auto const& run : band.runs) {
            auto const [first_col, last_col] = run;
            if (!holds(band, run, main_row, main_col)) {
                addBlock(band.firstRow, band.lastRow, first_col, last_col);
                continue;
            }
            addBlock(band.firstRow, main_row - 1, first_col, last_col);
            addBlock(main_row, main_row, first_col, main_col - 1);
            selection.emplace_back(main_row, main_col, RangeIndexType::MODEL).has_main_cell = true;
            addBlock(main_row, main_row, main_col + 1, last_col);
            addBlock(main_row + 1, band.lastRow, first_col, last_col);
        }
    }
    return selection;
}

// The ranges whose cells a sort of selected cells sorts: the selection less
// its single cells past the data. Lines and blocks reach the data cells
// only; an empty cell past the data sorted in among them would move a data
// text out past the table's end and grow it, so a single cell there is left
// alone too.
RangeVector sortedRanges(TableModel const& model)
{
    int const rows = model.rowCountModel();
    int const cols = model.columnCountModel();
    auto past = [rows, cols](Range const& range) {
        return range.type == RangeType::CELL && (range.row >= rows || range.col >= cols);
    };
    RangeVector const& selection = model.selection;
    if (std::none_of(selection.begin(), selection.end(), past))
        return selection;
    RangeVector kept = selection;
    kept.erase(std::remove_if(kept.begin(), kept.end(), past), kept.end());
    return kept;
}

} // namespace

void TableView::sortSelectedCells(Axis axis, SortType sort_type)
{
    // Unlike a sort of whole lines, which a read-only table shows as another
    // order of its lines, this one writes cells, which it cannot take.
    if (!table_model || read_only)
        return;
    QString const action = QStringLiteral("sort these cells");
    // Past this many cells the sorted cells stay selected in a few ranges
    // rather than one range per cell. That is a count of its own, not the one
    // past which the cells' rows are rebuilt: how the cells are written must
    // not change what is selected, since later steps take a block apart from
    // the single cells it covers (moved past the data by a Return, a block
    // reaches the data only, where single cells there are written).
    std::int64_t const most_selected_singly = most_sorted_cells_selected_singly;
    // Everything below reads and builds before the push changes anything.
    runUnlessOutOfMemory(action, [&] {
        bool const by_columns = axis == Axis::VERTICAL;
        bool const descending = sort_type == SortType::DESCENDING;
        bool const case_sensitive = case_sensitive_sorting;

        // The cells in walk order (row by row, left to right): cell k is at
        // (rows[k], cols[k]) and stores texts[k]. Stored texts, never display
        // texts: a long cell is displayed cut short and a replace preview shows
        // another text, and what is written back must be what the cells hold.
        const StoredTextCells cells(*table_model, sortedRanges(*table_model));
        auto const n = std::size_t(cells.count());
        bool const compact_selection = std::int64_t(n) > most_selected_singly;
        // Whether the cells go as one rewrite of their rows (see below): a
        // turned table rewrites the stored rows its columns show.
        bool const rows_rewritten = std::int64_t(n) > many_cells_threshold;
        std::int64_t const available = MemoryGuard::availableBytes();
        int const table_cols = table_model->columnCountModel();
        int const table_rows = table_model->rowCountModel();
        bool const turned = table_model->tableData.isTransposed();
        std::vector<int> rows;
        std::vector<int> cols;
        StoredTextCells::KeptCells kept;
        std::vector<QString> texts;
        std::vector<QString> sorted;

        // The sorted cells one by one, the main cell where it is one of them,
        // else the first cell.
        auto cells_singly = [&] {
            RangeVector selection;
            selection.reserve(n);
            Range const& main_cell = table_model->mainCell;
            for (std::size_t k = 0; k < n; ++k) {
                Range& cell = selection.emplace_back(rows[k], cols[k], RangeIndexType::MODEL);
                cell.has_main_cell = rows[k] == main_cell.row && cols[k] == main_cell.col;
            }
            makeFirstCellMainIfNoMain(selection);
            return selection;
        };

        // The cell-by-cell step, which keeps the texts read as the cells' old
        // texts, shared with the sorted ones, instead of reading and decoding
        // every cell again. Undo and redo leave the sorted cells selected one
        // by one, up to a count, the redo's selection put in order here; a
        // larger selection takes the same cells in fewer ranges.
        auto build_command = [&] {
            std::unique_ptr<SetModelDataCommand> command(new SetModelDataCommand(
                table_model,
                cells.writes([&sorted](std::int64_t k, QString const&) { return sorted[std::size_t(k)]; }, -1, &texts,
                             &kept),
                n > 0, false));
            texts = {};
            sorted = {};
            if (compact_selection) {
                command->setSelectionCells(sortedCellsSelection(*table_model, cells));
            } else if (n > 0) {
                RangeVector selection = cells_singly();
                rows = {};
                cols = {};
                command->setSelectionCells(selection);
                TableModel::PreparedSelection prepared =
                    table_model->prepareSelection(std::move(selection), table_model->mainCell);
                table_model->prepareSelectionStats(prepared);
                command->setPreparedRedoSelection(std::move(prepared));
            }
            return command;
        };

        // Read, sorted and (unless the rows are rewritten) built into the
        // step beside the window on a large table or for many cells, where a
        // Cancel leaves everything as it was; the model does not change
        // meanwhile. Weighed before any of it is read: under a memory limit
        // an allocation past the room ends the program.
        std::unique_ptr<SetModelDataCommand> command;
        bool const done = AnalysisStep::run(
            *table_model, QStringLiteral("Sorting the cells..."),
            [&](std::atomic<bool> const& stop) {
                if (!MemoryGuard::fits(selectionSortBytes(cells, by_columns, case_sensitive, most_selected_singly,
                                                          rows_rewritten, table_cols, table_rows, turned),
                                       available))
                    throw std::bad_alloc();
                rows.reserve(n);
                cols.reserve(n);
                cells.forEachCell([&](int row, int col) {
                    rows.push_back(row);
                    cols.push_back(col);
                });
                texts = cells.storedTexts(&kept);
                if (!sortedTexts(texts, by_columns ? cols : rows, descending, case_sensitive, stop, sorted)) {
                    sorted.clear();
                    return;
                }
                if (!rows_rewritten)
                    command = build_command();
            },
            std::int64_t(n) * kSortedCellWeight);
        if (!done || (!command && sorted.size() != n))
            return;

        // Many cells are rewritten row by row, beside the window, and undo and
        // redo swap rows; a table that cannot take that goes cell by cell.
        if (rows_rewritten) {
            // Selected alike up to the same count as cell by cell. The places
            // are kept only for the single cells of a step cell by cell
            // after all.
            RangeVector selection = compact_selection ? sortedCellsSelection(*table_model, cells) : cells_singly();
            if (compact_selection) {
                rows = {};
                cols = {};
            }
            CellRewrite rewrite;
            // The old texts are read again so that a cell whose text stays
            // keeps its bytes (those its encoding cannot decode too).
            rewrite.make = [&sorted](std::int64_t k, QString const&) { return sorted[std::size_t(k)]; };
            if (rewriteCellBands(cells.cellBands(), rewrite, action, false,
                                 RewriteStep::selecting(std::move(selection)))) {
                // Millions of texts take a while to free: beside the window.
                BackgroundDisposal::dispose(std::move(sorted));
                BackgroundDisposal::dispose(std::move(texts));
                return;
            }
            command = build_command();
        }
        pushUndoCommand(command.release());
    });
}
