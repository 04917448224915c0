// Hiding and showing rows and columns apart from any filter. Each operation
// computes one whole new hidden-row or hidden-column list (raw indexes) and
// installs it with one command, so that undo brings back the list from
// before. Several start from every concealed line, hidden or filtered out:
// a line a filter excludes at that moment then becomes hidden and stays
// concealed once the filter goes. Lists are walked in single passes over
// sorted vectors, so that a million rows cost a few passes and no searches.

#include "tableview.h"

#include <algorithm>
#include <functional>
#include <iterator>

#include "filtercommands.h"
#include "tablemodel.h"

namespace {

// The lines of `from` (ascending) that are not in `removed` (ascending).
std::vector<int> withoutLines(std::vector<int> const& from, std::vector<int> const& removed)
{
    std::vector<int> out;
    out.reserve(from.size());
    std::set_difference(from.begin(), from.end(), removed.begin(), removed.end(), std::back_inserter(out));
    return out;
}

// Sorted, without repeats.
void makeOrderedSet(std::vector<int>& lines)
{
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
}

std::vector<int> concealedLines(TableModel const& model, bool rows)
{
    std::vector<int> lines;
    if (rows)
        model.tableData.getConcealedRowsRaw(lines, false);
    else
        model.tableData.getConcealedColsRaw(lines, false);
    makeOrderedSet(lines);
    return lines;
}

std::vector<int> selectedLines(TableModel const& model, bool rows, RangeIndexType index_type)
{
    std::vector<int> lines;
    if (rows)
        model.getOrderedSetOfSelectedRows(lines, index_type, false);
    else
        model.getOrderedSetOfSelectedCols(lines, index_type, false);
    return lines;
}

// The raw data lines first..count-1 that are not among the selected ones
// (raw, ascending).
std::vector<int> unselectedDataLines(int first, int count, std::vector<int> const& selected)
{
    std::vector<int> out;
    out.reserve(std::size_t(std::max(count - first, 0)));
    auto next = std::lower_bound(selected.begin(), selected.end(), first);
    for (int line = first; line < count; ++line) {
        if (next != selected.end() && *next == line) {
            ++next;
            continue;
        }
        out.push_back(line);
    }
    return out;
}

// The raw lines strictly inside each run of consecutive selected model
// lines: the ones concealed between the run's first and last shown line. A
// run of one line holds none.
std::vector<int> linesInsideSelectedRuns(TableModel const& model, bool rows)
{
    std::vector<int> selected = selectedLines(model, rows, RangeIndexType::MODEL);
    std::vector<int> inside;
    for (auto const& [first, last] : Utilities::getBlockPairs(selected)) {
        if (last <= first)
            continue;
        int const raw_first =
            rows ? model.tableData.getRawFromModelRow(first, false) : model.tableData.getRawFromModelCol(first, false);
        int const raw_last =
            rows ? model.tableData.getRawFromModelRow(last, false) : model.tableData.getRawFromModelCol(last, false);
        for (int line = raw_first + 1; line < raw_last; ++line)
            inside.push_back(line);
    }
    // The runs ascend, so the lines do; a converted end of -1 (a model line
    // past the table) gives nothing above.
    makeOrderedSet(inside);
    return inside;
}

// Pushes the list, sorted and without repeats, as the new hidden rows
// (columns). The command itself would drop a list equal to the current one;
// these operations make a step of it all the same.
void pushHiddenLines(TableView& view, std::vector<int> lines, bool rows)
{
    TableModel& model = *view.getModel();
    makeOrderedSet(lines);
    TableUndoCommand* command = rows
        ? static_cast<TableUndoCommand*>(new ApplyHiddenRowsCommand(&model, model.selection, std::move(lines), true))
        : new ApplyHiddenColsCommand(&model, model.selection, std::move(lines), true);
    command->pushFlag = true;
    view.pushUndoCommand(command);
}

// What a change of the hidden lines holds for each line it lists: the
// concealed lines and the selected ones, their union sorted, the step's old
// and new lists and the view's record of each line it hides or shows, about
// 26 bytes a line measured.
constexpr std::int64_t kListedHiddenLineBytes = 48;

// The lines (rows, or columns) concealed now, hidden or filtered out.
std::int64_t concealedCount(TableModel const& model, bool rows)
{
    return rows ? std::int64_t(model.rowCountRaw()) - model.rowCountModel()
                : std::int64_t(model.columnCountRaw()) - model.columnCountModel();
}

// Runs change, a step that lists up to `lines` lines, once those fit in the
// memory the program can be given; the memory message otherwise, nothing
// changed.
void changeHiddenLines(TableView& view, bool rows, std::int64_t lines, std::function<void()> const& change)
{
    view.runUnlessOutOfMemory(
        rows ? QStringLiteral("change the hidden rows") : QStringLiteral("change the hidden columns"), [&] {
            TableView::weighCellStep(lines, kListedHiddenLineBytes);
            change();
        });
}

// The concealed lines and those the selection names: what hiding the
// selected lines, or showing the hidden lines within them, lists.
std::int64_t concealedAndSelected(TableModel const& model, bool rows)
{
    return concealedCount(model, rows) + TableView::namedLines(model, model.selection, rows);
}

} // namespace

void TableView::showAllHiddenRows()
{
    if (table_model)
        pushHiddenLines(*this, {}, true);
}

void TableView::showAllHiddenColumns()
{
    if (table_model)
        pushHiddenLines(*this, {}, false);
}

void TableView::hideSelectedRows()
{
    if (!table_model)
        return;
    changeHiddenLines(*this, true, concealedAndSelected(*table_model, true), [&] {
        std::vector<int> lines = concealedLines(*table_model, true);
        const std::vector<int> selected = selectedLines(*table_model, true, RangeIndexType::RAW);
        lines.insert(lines.end(), selected.begin(), selected.end());
        pushHiddenLines(*this, std::move(lines), true);
    });
}

void TableView::hideSelectedColumns()
{
    if (!table_model)
        return;
    changeHiddenLines(*this, false, concealedAndSelected(*table_model, false), [&] {
        std::vector<int> lines = concealedLines(*table_model, false);
        const std::vector<int> selected = selectedLines(*table_model, false, RangeIndexType::RAW);
        lines.insert(lines.end(), selected.begin(), selected.end());
        pushHiddenLines(*this, std::move(lines), false);
    });
}

void TableView::hideEmptyRows()
{
    if (!table_model)
        return;
    const std::vector<int> empty =
        table_model->getRawFromModelRows(table_model->getEmptyRowsModel(true, GetRowColMaskType::ALL, {}));
    if (empty.empty())
        return;
    std::vector<int> lines = concealedLines(*table_model, true);
    lines.insert(lines.end(), empty.begin(), empty.end());
    makeOrderedSet(lines);
    pushHiddenLines(*this, std::move(lines), true);
}

void TableView::hideEmptyColumns()
{
    if (!table_model)
        return;
    const std::vector<int> empty =
        table_model->getRawFromModelCols(table_model->getEmptyColumnsModel(true, GetRowColMaskType::ALL, {}));
    if (empty.empty())
        return;
    std::vector<int> lines = table_model->hidden_cols;
    lines.insert(lines.end(), empty.begin(), empty.end());
    makeOrderedSet(lines);
    pushHiddenLines(*this, std::move(lines), false);
}

void TableView::showEmptyRows()
{
    if (!table_model)
        return;
    std::vector<int> hidden = table_model->hidden_rows;
    makeOrderedSet(hidden);
    std::vector<int> empty = table_model->getEmptyRowsRaw(true, GetRowColMaskType::ALL, {});
    makeOrderedSet(empty);
    pushHiddenLines(*this, withoutLines(hidden, empty), true);
}

void TableView::showEmptyColumns()
{
    if (!table_model)
        return;
    std::vector<int> empty = table_model->getEmptyColumnsRaw(true);
    makeOrderedSet(empty);
    pushHiddenLines(*this, withoutLines(concealedLines(*table_model, false), empty), false);
}

void TableView::hideAllButSelectedRows()
{
    if (!table_model)
        return;
    changeHiddenLines(*this, true, table_model->rowCountRaw(), [&] {
        pushHiddenLines(*this,
                        unselectedDataLines(table_model->numHeaderRows, table_model->rowCountRaw(),
                                            selectedLines(*table_model, true, RangeIndexType::RAW)),
                        true);
    });
}

void TableView::hideAllButSelectedColumns()
{
    if (!table_model)
        return;
    changeHiddenLines(*this, false, table_model->columnCountRaw(), [&] {
        pushHiddenLines(*this,
                        unselectedDataLines(num_header_cols, table_model->columnCountRaw(),
                                            selectedLines(*table_model, false, RangeIndexType::RAW)),
                        false);
    });
}

void TableView::showHiddenRowsInSelection()
{
    if (!table_model)
        return;
    changeHiddenLines(*this, true, concealedAndSelected(*table_model, true), [&] {
        pushHiddenLines(
            *this, withoutLines(concealedLines(*table_model, true), linesInsideSelectedRuns(*table_model, true)), true);
    });
}

void TableView::showHiddenColumnsInSelection()
{
    if (!table_model)
        return;
    changeHiddenLines(*this, false, concealedAndSelected(*table_model, false), [&] {
        pushHiddenLines(*this,
                        withoutLines(concealedLines(*table_model, false), linesInsideSelectedRuns(*table_model, false)),
                        false);
    });
}
