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
#include <new>

#include "filtercommands.h"
#include "memoryguard.h"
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

// The selected lines (raw, ascending) that the table stores: a selected line
// after them is an empty one displayed for typing into, which a hidden list
// would otherwise keep and hide once the table grew to it.
std::vector<int> storedSelectedLines(TableModel const& model, bool rows)
{
    std::vector<int> lines = selectedLines(model, rows, RangeIndexType::RAW);
    int const count = rows ? model.rowCountRaw() : model.columnCountRaw();
    lines.erase(std::lower_bound(lines.begin(), lines.end(), count), lines.end());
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

// Whether the selection's runs of lines can be read off its ranges: they
// name model lines, as a selection made in the window does.
bool selectionInModelLines(TableModel const& model)
{
    return std::all_of(model.selection.begin(), model.selection.end(),
                       [](Range const& range) { return range.index_type == RangeIndexType::MODEL; });
}

// The raw lines strictly inside each run of consecutive selected model
// lines: the ones concealed between the run's first and last shown line. A
// run of one line holds none. The runs come from the selection's ranges, so
// a whole table costs no list of its lines.
std::vector<int> linesInsideSelectedRuns(TableModel const& model, bool rows)
{
    std::vector<std::pair<int, int>> runs;
    if (selectionInModelLines(model))
        runs = model.namedLineRuns(model.selection, rows);
    else {
        std::vector<int> selected = selectedLines(model, rows, RangeIndexType::MODEL);
        runs = Utilities::getBlockPairs(selected);
    }
    std::vector<int> inside;
    for (auto const& [first, last] : runs) {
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

// What a change of the hidden lines holds, measured on a table of 400,000
// rows: the table's lines laid out anew in their shown order, whatever the
// change, about 9 bytes for each line of the axis; for each line it hides,
// its place in the step's lists (the concealed lines, the selected ones,
// the new list, the old one the step keeps), about 12 bytes, up to 18 when
// many ranges name the lines and their list grows in steps; for each line
// it shows again about 5; for each line it only lists (selected lines that
// stay as they are), about 3.
constexpr std::int64_t kAxisLineBytes = 11;
constexpr std::int64_t kHiddenLineBytes = 20;
constexpr std::int64_t kShownLineBytes = 8;
constexpr std::int64_t kListedLineBytes = 6;

// The lines (rows, or columns) concealed now, hidden or filtered out.
std::int64_t concealedCount(TableModel const& model, bool rows)
{
    return rows ? std::int64_t(model.rowCountRaw()) - model.rowCountModel()
                : std::int64_t(model.columnCountRaw()) - model.columnCountModel();
}

// Whether a step hides lines or shows them again.
enum class LineChange { Hide, Show };

// Runs change, a step that hides (or shows again) up to `changed` lines and
// lists up to `listed` more, once those fit in the memory the program can be
// given; the memory message otherwise, nothing changed.
void changeHiddenLines(TableView& view, bool rows, LineChange kind, std::int64_t changed, std::int64_t listed,
                       std::function<void()> const& change)
{
    view.runUnlessOutOfMemory(
        rows ? QStringLiteral("change the hidden rows") : QStringLiteral("change the hidden columns"), [&] {
            TableModel const& model = *view.getModel();
            std::int64_t const axis_lines = rows ? model.rowCountRaw() : model.columnCountRaw();
            std::int64_t const bytes =
                std::max<std::int64_t>(changed, 0) * (kind == LineChange::Show ? kShownLineBytes : kHiddenLineBytes)
                + std::max<std::int64_t>(listed, 0) * kListedLineBytes + axis_lines * kAxisLineBytes;
            if (!MemoryGuard::fits(bytes, MemoryGuard::availableBytes()))
                throw std::bad_alloc();
            change();
        });
}

// The lines the selection names.
std::int64_t selectedCount(TableModel const& model, bool rows)
{
    return TableView::namedLines(model, model.selection, rows);
}

// The lines listed to find the selection's runs: none when its ranges tell
// them.
std::int64_t listedForRuns(TableModel const& model, bool rows)
{
    return selectionInModelLines(model) ? 0 : selectedCount(model, rows);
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
    // The selected lines become hidden; the concealed ones stay.
    changeHiddenLines(*this, true, LineChange::Hide, selectedCount(*table_model, true),
                      concealedCount(*table_model, true), [&] {
                          std::vector<int> lines = concealedLines(*table_model, true);
                          const std::vector<int> selected = storedSelectedLines(*table_model, true);
                          lines.insert(lines.end(), selected.begin(), selected.end());
                          pushHiddenLines(*this, std::move(lines), true);
                      });
}

void TableView::hideSelectedColumns()
{
    if (!table_model)
        return;
    changeHiddenLines(*this, false, LineChange::Hide, selectedCount(*table_model, false),
                      concealedCount(*table_model, false), [&] {
                          std::vector<int> lines = concealedLines(*table_model, false);
                          const std::vector<int> selected = storedSelectedLines(*table_model, false);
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
    // The lines outside the selection become hidden; the selected ones are
    // listed.
    std::int64_t const selected_rows = selectedCount(*table_model, true);
    changeHiddenLines(*this, true, LineChange::Hide, std::int64_t(table_model->rowCountRaw()) - selected_rows,
                      selected_rows, [&] {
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
    std::int64_t const selected_cols = selectedCount(*table_model, false);
    changeHiddenLines(*this, false, LineChange::Hide, std::int64_t(table_model->columnCountRaw()) - selected_cols,
                      selected_cols, [&] {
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
    // The concealed lines within the selection are shown again; the
    // selected ones are listed.
    changeHiddenLines(
        *this, true, LineChange::Show, concealedCount(*table_model, true), listedForRuns(*table_model, true), [&] {
            pushHiddenLines(
                *this, withoutLines(concealedLines(*table_model, true), linesInsideSelectedRuns(*table_model, true)),
                true);
        });
}

void TableView::showHiddenColumnsInSelection()
{
    if (!table_model)
        return;
    changeHiddenLines(
        *this, false, LineChange::Show, concealedCount(*table_model, false), listedForRuns(*table_model, false), [&] {
            pushHiddenLines(
                *this, withoutLines(concealedLines(*table_model, false), linesInsideSelectedRuns(*table_model, false)),
                false);
        });
}
