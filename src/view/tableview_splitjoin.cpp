// Splitting cells into parts and joining cells into one. The plain splits
// leave all the work to a split command; the move-right split first makes
// room in each row for the parts, counting them as the split command does.
// The joins build the joined texts themselves, from the stored texts (never
// the display text, which cuts long cells short and shows find/replace
// previews), in one buffer sized before it is filled; a join of many cells
// goes as a rewrite of the stored rows (joinByRewrite, shiftrewrite.h).

#include "tableview.h"

#include <algorithm>

#include <QtGui/QUndoStack>

#include "celllines.h"
#include "changeselectioncommand.h"
#include "setmodeldatacommand.h"
#include "shiftrewrite.h"
#include "splitcellscommands.h"
#include "tablemodel.h"

namespace {

const QString kSplitMoveRightText = QStringLiteral("Split Selected Cells Horizontally, Move Rest of Row Right");
const QString kJoinMoveLeftText = QStringLiteral("Join Selected Cells Horizontally, Move Rest of Row Left");

// The selection as undo gives it back after a join: ordered by `outer`,
// then by `inner` within it (two stable sorts).
RangeVector orderedSelection(TableModel const& model, bool rows_first)
{
    RangeVector ordered = model.selection;
    std::stable_sort(ordered.begin(), ordered.end(), rows_first ? sortRangeColAscending : sortRangeRowAscending);
    std::stable_sort(ordered.begin(), ordered.end(), rows_first ? sortRangeRowAscending : sortRangeColAscending);
    return ordered;
}

// One group of cells to join: the runs of one line, all into the first
// cell. Appends the writes (one range per run, the old texts in their
// second stores) and returns whether the group holds the marked cell.
bool joinRuns(TableModel const& model, CellLines const& lines, CellLines::Line const& line,
              std::vector<std::pair<int, int>> const& runs, QString const& separator, RangeVector& writes)
{
    bool const by_rows = lines.byRows();
    const std::size_t first_write = writes.size();
    qsizetype length = 0;
    std::int64_t count = 0;
    bool marked = false;
    int const marked_along = by_rows ? lines.markedCol() : lines.markedRow();
    bool const marked_line = line.index == (by_rows ? lines.markedRow() : lines.markedCol());
    for (auto const& [first, last] : runs) {
        Range& write = writes.emplace_back(lines.place(line.index, first, last));
        if (marked_line && first <= marked_along && marked_along <= last)
            marked = true;
        // Kept with their bytes where their texts would not give them back:
        // undo writes them back.
        auto read = [&](int position) {
            return by_rows ? model.tableData.getStoredValueModel(line.index, position)
                           : model.tableData.getStoredValueModel(position, line.index);
        };
        if (first == last) {
            write.prev_value = read(first);
            length += write.prev_value.toString().size();
        } else {
            write.prev_values.reserve(std::size_t(last - first + 1));
            for (int position = first; position <= last; ++position) {
                QVariant const& old = write.prev_values.emplace_back(read(position));
                length += old.toString().size();
            }
        }
        count += std::int64_t(last) - first + 1;
    }
    if (count > 1)
        length += separator.size() * qsizetype(count - 1);

    QString joined;
    joined.reserve(length);
    bool first_text = true;
    auto append = [&](QVariant const& old) {
        if (!first_text)
            joined += separator;
        joined += old.toString();
        first_text = false;
    };
    for (std::size_t i = first_write; i < writes.size(); ++i) {
        Range const& write = writes[i];
        if (write.type == RangeType::CELL) {
            append(write.prev_value);
            continue;
        }
        for (QVariant const& old : write.prev_values)
            append(old);
    }
    // The first cell takes the joined text; every other cell is emptied by
    // the write's empty fill.
    Range& head = writes[first_write];
    if (head.type == RangeType::CELL)
        head.value = joined;
    else
        head.values.emplace_back(std::move(joined));
    return marked;
}

} // namespace

void TableView::splitSelectedCellsHorizontally(QString delimiter)
{
    if (!table_model)
        return;
    pushUndoCommand(
        new SplitCellsHorizontallyCommand(table_model, table_model->selection, std::move(delimiter), true, true));
}

void TableView::splitSelectedCellsHorizontally(std::vector<int> indexes)
{
    if (!table_model)
        return;
    pushUndoCommand(
        new SplitCellsHorizontallyCommand(table_model, table_model->selection, std::move(indexes), true, true));
}

void TableView::splitSelectedCellsVertically(QString delimiter)
{
    if (!table_model)
        return;
    pushUndoCommand(new SplitCellsVerticallyCommand(table_model, table_model->selection, std::move(delimiter), true));
}

void TableView::splitSelectedCellsVertically(std::vector<int> indexes)
{
    if (!table_model)
        return;
    pushUndoCommand(new SplitCellsVerticallyCommand(table_model, table_model->selection, std::move(indexes), true));
}

namespace {

// The move-right split of either form: the rows' rest moves right by each
// split cell's count of further parts, then the split writes the parts over
// the room made.
void splitMovingRowsRight(TableView& view, QUndoStack& stack, QString const& delimiter, std::vector<int> indexes,
                          bool by_delimiter)
{
    TableModel& model = *view.getModel();
    stack.beginMacro(kSplitMoveRightText);
    const RangeVector start = model.getModelRange(model.selection);
    std::sort(indexes.begin(), indexes.end());

    const CellLines rows(model, start, true);
    RangeVector row_ranges;
    RangeVector split_cells;
    row_ranges.reserve(rows.lines().size());
    for (CellLines::Line const& row : rows.lines()) {
        int const c0 = row.first();
        Range line(row.index, RangeType::ROW, RangeIndexType::MODEL);
        line.col = c0;
        model.populateCellDataValues(line, false, true);
        std::vector<QVariant> const& old_values = line.prev_values;
        std::vector<QVariant> values;
        values.reserve(old_values.size());
        std::size_t next_old = 0;
        int shift = 0;
        for (auto const& [first, last] : row.runs) {
            for (int col = first; col <= last; ++col) {
                Range& cell = split_cells.emplace_back(row.index, col + shift, RangeIndexType::MODEL);
                cell.has_main_cell = row.index == rows.markedRow() && col == rows.markedCol();
                const std::size_t at = std::size_t(col - c0);
                while (next_old <= at) {
                    values.push_back(next_old < old_values.size() ? old_values[next_old] : QVariant());
                    ++next_old;
                }
                // Counted on the stored text, exactly as the split will count.
                int const extra =
                    SplitCellsCommand::splitCount(values.back().toString(), delimiter, indexes, by_delimiter);
                if (extra > 0) {
                    values.insert(values.end(), std::size_t(extra), QVariant());
                    shift += extra;
                }
            }
        }
        for (; next_old < old_values.size(); ++next_old)
            values.push_back(old_values[next_old]);
        line.values = std::move(values);
        row_ranges.push_back(std::move(line));
    }

    auto* room = new SetModelDataCommand(&model, std::move(row_ranges), true, false);
    room->setSelectionCells(split_cells, start);
    view.pushUndoCommand(room);
    if (by_delimiter)
        view.pushUndoCommand(new SplitCellsHorizontallyCommand(&model, std::move(split_cells), delimiter, false, true));
    else
        view.pushUndoCommand(
            new SplitCellsHorizontallyCommand(&model, std::move(split_cells), std::move(indexes), false, true));
    stack.endMacro();
}

} // namespace

void TableView::splitSelectedCellsHorizontallyMoveRowRight(QString delimiter)
{
    if (!table_model)
        return;
    splitMovingRowsRight(*this, *undo_stack, delimiter, {}, true);
}

void TableView::splitSelectedCellsHorizontallyMoveRowRight(std::vector<int> indexes)
{
    if (!table_model)
        return;
    splitMovingRowsRight(*this, *undo_stack, QString(), std::move(indexes), false);
}

namespace {

// What a join across rows holds until its step is built goes mostly with
// the runs of cells it joins, one joined text each: for each run its line's
// list of runs, its written ranges with their old and new values and its
// place in the selection after (about 1,700 bytes measured), and for each
// cell its value read (about 100 bytes measured). A join down a column
// writes one range a column: its cells' old values and their texts joined,
// about 150 bytes a cell measured.
constexpr std::int64_t kJoinRunBytes = 2048;
constexpr std::int64_t kJoinCellBytes = 160;
constexpr std::int64_t kJoinDownCellBytes = 224;

// What closing the joined rows up adds for each run: the removal of the
// run's other cells moving the rest of its row left, and the list of those
// removals (about 3,800 bytes a run measured on blocks of two or three
// columns).
constexpr std::int64_t kJoinCloseUpRunBytes = 4608;

// Weighs a join across the rows of the view's selection (closing the rows
// up after it when close_up), before anything is read: each range names at
// most one run in each row it crosses.
void weighJoinAcross(TableView const& view, bool close_up = false)
{
    TableModel const& model = *view.getModel();
    std::int64_t const run_bytes = kJoinRunBytes + (close_up ? kJoinCloseUpRunBytes : 0);
    TableView::weighCellStep(
        1, TableView::namedLines(model, model.selection, true) * run_bytes + view.selectedDataCells() * kJoinCellBytes);
}

} // namespace

void TableView::joinSelectedCellsHorizontally(QString separator, bool select)
{
    if (!table_model)
        return;
    runUnlessOutOfMemory(QStringLiteral("join these cells"), [&] {
        if (joinByRewrite(*this, *table_model, separator, true, select, orderedSelection(*table_model, true)))
            return;
        weighJoinAcross(*this);
        joinSelectedCellsHorizontallyOf(separator, select);
    });
}

void TableView::joinSelectedCellsHorizontallyOf(QString const& separator, bool select)
{
    const RangeVector ordered = orderedSelection(*table_model, true);
    const CellLines rows(*table_model, table_model->getModelRange(table_model->selection), true);
    RangeVector writes;
    for (CellLines::Line const& row : rows.lines()) {
        for (auto const& run : row.runs)
            joinRuns(*table_model, rows, row, {run}, separator, writes);
    }
    auto* command = new SetModelDataCommand(table_model, std::move(writes), select, false);
    command->setSelectionCells(joinedCellsByRows(rows), ordered);
    pushUndoCommand(command);
}

void TableView::joinSelectedCellsVertically(QString separator)
{
    if (!table_model)
        return;
    runUnlessOutOfMemory(QStringLiteral("join these cells"), [&] {
        if (joinByRewrite(*this, *table_model, separator, false, true, orderedSelection(*table_model, false)))
            return;
        weighCellStep(selectedDataCells(), kJoinDownCellBytes);
        joinSelectedCellsVerticallyOf(separator);
    });
}

void TableView::joinSelectedCellsVerticallyOf(QString const& separator)
{
    const RangeVector ordered = orderedSelection(*table_model, false);
    const CellLines cols(*table_model, table_model->getModelRange(table_model->selection), false);
    RangeVector writes;
    RangeVector joined_cells;
    for (CellLines::Line const& col : cols.lines()) {
        bool const marked = joinRuns(*table_model, cols, col, col.runs, separator, writes);
        Range& cell = joined_cells.emplace_back(col.first(), col.index, RangeIndexType::MODEL);
        cell.has_main_cell = marked;
    }
    auto* command = new SetModelDataCommand(table_model, std::move(writes), true, false);
    command->setSelectionCells(joined_cells, ordered);
    pushUndoCommand(command);
}

void TableView::joinSelectedCellsHorizontallyMoveRowLeft(QString separator)
{
    if (!table_model)
        return;
    // Many cells: joined and closed up in one rewrite of the stored rows.
    bool rewritten = false;
    if (!runUnlessOutOfMemory(QStringLiteral("join these cells"), [&] {
            rewritten = joinByRewrite(*this, *table_model, separator, true, true, table_model->selection, true);
        }))
        return;
    if (rewritten)
        return;
    // Weighed whole before the macro begins: the join and the removal that
    // follows it are one step, never half of it.
    if (!runUnlessOutOfMemory(QStringLiteral("join these cells"), [&] { weighJoinAcross(*this, true); }))
        return;
    undo_stack->beginMacro(kJoinMoveLeftText);
    const RangeVector start = table_model->selection;
    joinSelectedCellsHorizontally(separator, false);

    // Positions are those before any removal; each joined cell moves left
    // by the cells removed before it in its row.
    const CellLines rows(*table_model, table_model->getModelRange(start), true);
    RangeVector removed;
    RangeVector joined_cells;
    for (CellLines::Line const& row : rows.lines()) {
        int shift = 0;
        for (auto const& [first, last] : row.runs) {
            Range& cell = joined_cells.emplace_back(row.index, first - shift, RangeIndexType::MODEL);
            cell.has_main_cell = row.index == rows.markedRow() && first <= rows.markedCol() && rows.markedCol() <= last;
            if (last > first) {
                removed.push_back(rows.place(row.index, first + 1, last));
                shift += last - first;
            }
        }
    }
    // An empty list would stand for the whole selection: with no block of
    // two or more cells there is nothing to remove.
    if (!removed.empty())
        removeCells(false, false, std::move(removed));
    pushUndoCommand(new ChangeSelectionCommand(table_model, std::move(joined_cells), start));
    undo_stack->endMacro();
}
