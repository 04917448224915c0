// Repeated rows and columns: each shown line gets one key, built once, that
// compares it cell by cell with the others; the lines whose key an earlier
// line already had are the repeats (found by the model, beside the window on
// a large table). They are removed as one step or selected. The first line
// of each group of equal lines always stays.

#include "tableview.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "removecommands.h"
#include "tablemodel.h"

namespace {

// The model rows (columns) whose key equals that of an earlier one,
// ascending, as TableModelWorker::repeatedLinesOf finds them: the keys hold
// each counted cell's length before its bytes, so that lines repeat only
// when every cell does (a row holding "ab" and "c" does not repeat one
// holding "a" and "bc"). On a large table the search runs beside the window,
// which shows its progress and can stop it: a stopped search answers
// nothing (false), and the step then changes nothing.
// What the search for repeated lines holds at its height, weighed before
// any key is built. A row's key (its cells' lengths and bytes) sits beside
// its entry in the set that groups the keys: about 220 bytes for a row of
// ten short cells measured. A column's key holds four bytes of length and
// the bytes of each of its cells, as the table's rows hold them on average;
// beside the keys built so far lies the copy of the column being read: for
// each of its cells an entry in a list grown by doubling, a view of it and
// its own heap block, and the lists of the rows counted.
std::int64_t repeatedLinesBytes(TableModel const& model, bool rows, std::int64_t count, std::int64_t across)
{
    if (rows)
        return count * (across * 24 + 96);
    std::int64_t const cols = model.columnCountModel();
    std::int64_t const row_bytes = TableView::sampledRowBytes(model);
    std::int64_t const cell_bytes = cols > 0 && row_bytes > 0 ? (row_bytes + cols - 1) / cols : 20;
    constexpr std::int64_t key_header = 64;
    constexpr std::int64_t copied_cell =
        3 * std::int64_t(sizeof(std::vector<char>)) + std::int64_t(sizeof(std::string_view)) + 64 + 8;
    return count * (across * (4 + cell_bytes) + key_header) + across * copied_cell;
}

bool repeatedLines(TableModel& model, bool rows, bool selected_only, std::vector<int>& repeats)
{
    int const count = rows ? model.rowCountModel() : model.columnCountModel();
    int const across_count = rows ? model.columnCountModel() : model.rowCountModel();
    TableView::weighCellStep(1, repeatedLinesBytes(model, rows, std::max(count, 0), std::max(across_count, 0)));

    RepeatedLinesRequest request;
    request.rows = rows;
    request.count = std::max(count, 0);
    // The selected columns (rows), or every shown one.
    if (selected_only) {
        if (rows)
            model.getOrderedSetOfSelectedCols(request.across, RangeIndexType::MODEL, false);
        else
            model.getOrderedSetOfSelectedRows(request.across, RangeIndexType::MODEL, false);
        request.mask = GetRowColMaskType::ONLY_LISTED;
    }
    RepeatedLinesAnswer answer = model.findRepeatedLines(std::move(request));
    if (!answer.completed)
        return false;
    repeats = std::move(answer.repeats);
    return true;
}

void removeRepeats(TableView& view, bool rows, bool selected_only)
{
    TableModel& model = *view.getModel();
    std::vector<int> repeats;
    bool completed = false;
    if (!view.runUnlessOutOfMemory(QStringLiteral("remove the repeated lines"),
                                   [&] { completed = repeatedLines(model, rows, selected_only, repeats); })
        || !completed)
        return;
    std::vector<int> raw = rows ? model.getRawFromModelRows(repeats) : model.getRawFromModelCols(repeats);
    std::sort(raw.begin(), raw.end());
    // Pushed also when nothing repeats: a step that removes nothing.
    if (rows)
        view.pushUndoCommand(new RemoveRowsCommand(&model, model.selection, std::move(raw), false));
    else
        view.pushUndoCommand(new RemoveColsCommand(&model, model.selection, std::move(raw), false));
}

// One cell per repeat, in the first shown column (row), the first of them
// the main cell. No undo step; nothing changes without repeats.
void selectRepeats(TableView& view, bool rows, bool selected_only)
{
    TableModel& model = *view.getModel();
    std::vector<int> repeats;
    bool completed = false;
    if (!view.runUnlessOutOfMemory(QStringLiteral("select the repeated lines"),
                                   [&] { completed = repeatedLines(model, rows, selected_only, repeats); })
        || !completed)
        return;
    if (repeats.empty())
        return;
    if (!view.selectUnlessOutOfMemory(TableModel::selectionBytes(std::int64_t(repeats.size())), [&] {
            RangeVector cells;
            cells.reserve(repeats.size());
            for (int line : repeats)
                cells.emplace_back(rows ? line : 0, rows ? 0 : line, RangeIndexType::MODEL);
            cells.front().has_main_cell = true;
            model.setSelection(std::move(cells), true);
        }))
        return;
    view.refreshView();
}

} // namespace

void TableView::removeDuplicateRows(bool selected_cols_only)
{
    if (table_model)
        removeRepeats(*this, true, selected_cols_only);
}

void TableView::removeDuplicateCols(bool selected_rows_only)
{
    if (table_model)
        removeRepeats(*this, false, selected_rows_only);
}

void TableView::selectDuplicateRows(bool selected_cols_only)
{
    if (table_model)
        selectRepeats(*this, true, selected_cols_only);
}

void TableView::selectDuplicateCols(bool selected_rows_only)
{
    if (table_model)
        selectRepeats(*this, false, selected_rows_only);
}
