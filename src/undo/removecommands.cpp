#include "removecommands.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "backgrounddisposal.h"
#include "rangevector.h"
#include "tablemodel.h"

namespace {

// Everything below is told for rows; `rows` false means columns.

int storedCount(TableModel const* model, bool rows)
{
    return rows ? model->rowCountRaw() : model->columnCountRaw();
}

int rawFromModel(TableModel const* model, bool rows, int model_index)
{
    return rows ? model->tableData.getRawFromModelRow(model_index, false)
                : model->tableData.getRawFromModelCol(model_index, false);
}

std::vector<int> concealedLines(TableModel const* model, bool rows)
{
    std::vector<int> concealed;
    if (rows)
        model->tableData.getConcealedRowsRaw(concealed, false);
    else
        model->tableData.getConcealedColsRaw(concealed, false);
    return concealed;
}

// The raw rows that the cells name: the row of each cell and row range, the
// shown rows of each column and table range with a set end row, and, from the
// smallest first row of the open-ended ones, every visible stored row to the
// end of the data.
std::vector<int> rawLinesOfCells(TableModel const* model, bool rows, RangeVector const& cells)
{
    const RangeVector model_cells = model->getModelRange(cells);
    const RangeType own = rows ? RangeType::ROW : RangeType::COLUMN;
    const RangeType across = rows ? RangeType::COLUMN : RangeType::ROW;
    int const shown = rows ? model->rowCountModel() : model->columnCountModel();
    std::vector<int> raws;
    int to_end_from = INT_MAX;
    for (Range const& range : model_cells) {
        int const index = rows ? range.row : range.col;
        int const end = rows ? range.end_row : range.end_col;
        if ((range.type == across || range.type == RangeType::TABLE) && end != INT_MAX) {
            for (int line = std::max(index, 0); line <= std::min(end, shown - 1); ++line)
                raws.push_back(rawFromModel(model, rows, line));
        } else if (range.type == across || range.type == RangeType::TABLE) {
            to_end_from = std::min(to_end_from, index);
        } else if (range.type == RangeType::CELL || range.type == own) {
            raws.push_back(rawFromModel(model, rows, index));
        }
    }
    if (to_end_from != INT_MAX) {
        const std::vector<int> concealed = concealedLines(model, rows);
        int const stored = storedCount(model, rows);
        for (int raw = rawFromModel(model, rows, std::max(to_end_from, 0)); raw >= 0 && raw < stored; ++raw) {
            if (!std::binary_search(concealed.begin(), concealed.end(), raw))
                raws.push_back(raw);
        }
    }
    return raws;
}

// Keeps the stored, visible rows, ascending and distinct. Buffer rows below
// the data have nothing stored: were they kept, undo would store them as empty
// rows and the file would gain blank lines. A concealed row has no displayed
// place, and its hidden-list entry would not come back on undo.
std::vector<int> removableLines(TableModel const* model, bool rows, std::vector<int> raws)
{
    int const stored = storedCount(model, rows);
    const std::vector<int> concealed = concealedLines(model, rows);
    std::erase_if(raws, [&](int raw) {
        return raw < 0 || raw >= stored || std::binary_search(concealed.begin(), concealed.end(), raw);
    });
    std::vector<int> out;
    Utilities::getOrderedSet(out, raws);
    return out;
}

void takeLines(TableModel const* model, bool rows, std::vector<int> raws, RemovedLines& lines)
{
    lines.raw = removableLines(model, rows, std::move(raws));
    lines.storedRows = model->tableData.storesAsRows(rows);
    lines.saved.clear();
    lines.model = rows ? model->getModelFromRawRows(lines.raw) : model->getModelFromRawCols(lines.raw);
    lines.modelBlocks = Utilities::getBlockPairs(lines.model);
}

// Drops the removed indexes (ascending) from a list and moves the later ones
// back by the number removed below them.
void shiftForRemoval(std::vector<int>& indexes, std::vector<int> const& removed)
{
    std::erase_if(indexes, [&](int i) { return std::binary_search(removed.begin(), removed.end(), i); });
    for (int& i : indexes)
        i -= int(std::lower_bound(removed.begin(), removed.end(), i) - removed.begin());
}

void fillFilterLists(TableModel const* model, bool rows, RemovedLines& lines)
{
    const RangeType on_line = rows ? RangeType::ROW : RangeType::COLUMN;
    const RangeType across = rows ? RangeType::COLUMN : RangeType::ROW;
    // A removal that drops a filter applies the others again after redo and
    // the whole list after undo: the lines shown now although they fail
    // their filters (written since the filters were applied) are kept as
    // exceptions, so that undo conceals what is concealed now and no more.
    bool const drops = std::any_of(model->filter_list.begin(), model->filter_list.end(), [&](FilterData const& filter) {
        return filter.range.type == on_line
            && std::binary_search(lines.raw.begin(), lines.raw.end(), rows ? filter.range.row : filter.range.col);
    });
    lines.filtersBefore = drops ? model->filtersKeepingShownLines() : model->filter_list;
    std::stable_sort(lines.filtersBefore.begin(), lines.filtersBefore.end(),
                     rows ? sortFilterRowAscending : sortFilterColAscending);
    lines.filtersAfter.clear();
    lines.filterDropped = false;
    for (FilterData const& filter : lines.filtersBefore) {
        FilterData after = filter;
        if (filter.range.type == on_line) {
            int& line = rows ? after.range.row : after.range.col;
            if (std::binary_search(lines.raw.begin(), lines.raw.end(), line)) {
                lines.filterDropped = true;
                continue;
            }
            line -= int(std::lower_bound(lines.raw.begin(), lines.raw.end(), line) - lines.raw.begin());
        } else if (filter.range.type == across) {
            // The rows kept shown although they fail the filter are raw rows
            // too: they follow the removal like every other stored index.
            shiftForRemoval(after.violation_list, lines.raw);
        }
        lines.filtersAfter.push_back(std::move(after));
    }
}

// Undo's own work, up to the auto-fit and the table size. For columns,
// `widths` are those the removed columns had. Lines stored as columns go
// back into the rows of `lengths` (as the removal recorded them) without
// padding them.
void restoreLines(TableModel* model, bool rows, RemovedLines const& lines, TakenRows& taken,
                  std::vector<int> const& widths, bool select, RangeVector selection, ColumnRowsSwap& swap,
                  RowLengths const& lengths)
{
    // Each line goes back to its own raw position, in one pass however
    // scattered the lines were: the stored rows redo took out, or copies of
    // the stored columns, which the command keeps for the next undo.
    Qt::Orientation const orientation = rows ? Qt::Vertical : Qt::Horizontal;
    if (!lines.raw.empty()) {
        if (lines.storedRows)
            model->insertTakenLinesInDataRaw(orientation, lines.raw, taken);
        else
            swap.run(*model, [&] { model->insertLineCopiesInDataRaw(orientation, lines.raw, lines.saved, &lengths); });
    }
    int const n = int(lines.raw.size());
    model->resizingViewOnly = true;
    if (rows) {
        model->insertRows(model->rowCountModel(), n, QModelIndex());
    } else {
        // The display grows at its end, and the widths move from there to
        // open the restored columns' places.
        model->insertColumns(model->columnCount(), n, QModelIndex());
    }
    model->resizingViewOnly = false;
    if (!rows)
        model->shiftColWidthsForInsertion(lines.model, widths);

    if (lines.filterDropped)
        model->setAndApplyFilterList(lines.filtersBefore);
    else
        model->setFilterListDontApply(lines.filtersBefore);
    if (select) {
        // The selection put back may name lines past a display that a step
        // since has shrunk (the removal itself, or one fitted to the whole
        // table): the lines up to its blocks' set ends are shown first, as
        // the same cells selected one by one show theirs, so that those
        // ends do not count as "to the end".
        model->showPinnedEnds(selection);
        model->setSelection(selection, true);
    }
}

// One cell per removed run, on the row that now follows the run (the last
// row when the run was at the end), all in the main cell's column; the cell
// of the run that held the main cell keeps it, else the first run's cell.
RangeVector getSelectionAfterRemoveBlocks(TableModel* model, std::vector<std::pair<int, int>> const& blocks, bool rows)
{
    const Range main_cell = model->mainCell;
    int const a = rows ? main_cell.row : main_cell.col;
    int const b = rows ? main_cell.col : main_cell.row;
    int const n = rows ? model->rowCountModel() : model->columnCountModel();
    int const m = rows ? model->columnCountModel() : model->rowCountModel();
    int const c = (m <= 0 || b < 0) ? 0 : std::min(b, m - 1);
    auto clamp = [n](int x) { return (n <= 0 || x < 0) ? 0 : std::min(x, n - 1); };
    auto cell = [rows, c](int line) {
        return rows ? Range(line, c, RangeIndexType::MODEL) : Range(c, line, RangeIndexType::MODEL);
    };

    RangeVector result;
    if (blocks.empty()) {
        result.push_back(cell(clamp(a)));
        result.back().has_main_cell = true;
        return result;
    }
    int removed = 0;
    std::size_t holder = 0; // the first run's cell unless a run held the main cell
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        auto const& [first, last] = blocks[i];
        result.push_back(cell(clamp(first - removed)));
        if (first <= a && a <= last)
            holder = i;
        removed += last - first + 1;
    }
    result[holder].has_main_cell = true;
    return result;
}

// Redo's own work: the stored rows, in one pass however scattered, then the
// displayed size, the selection and the filters. For columns, `widths`
// receives the widths the removed columns had; for lines stored as columns,
// `lengths` the rows that ended at or before a removed column, which their
// put-back pads.
void removeLines(TableModel* model, bool rows, RemovedLines const& lines, TakenRows& taken, std::vector<int>& widths,
                 bool select, ColumnRowsSwap& swap, RowLengths& lengths)
{
    lengths.clear();
    if (!lines.raw.empty()) {
        if (lines.storedRows)
            model->removeLinesTakingFromDataRaw(rows ? Qt::Vertical : Qt::Horizontal, lines.raw, taken);
        else if (rows)
            model->tableData.recordingRowLengths(lengths, [&] { model->removeRowsFromDataRaw(lines.raw); });
        else
            model->tableData.recordingRowLengths(
                lengths, [&] { swap.run(*model, [&] { model->removeColumnsFromDataRaw(lines.raw); }); });
    }
    // The stored rows are gone; only the displayed count still has to shrink,
    // at its end, which the table's size does after the selection is set:
    // the lines a selected cell or a block's set end reaches stay shown,
    // whichever ranges hold them. The column widths first move over the
    // removed columns' places, so that each column keeps its own.
    if (!rows)
        widths = model->shiftColWidthsForRemoval(lines.model);

    if (select) {
        RangeVector selection = getSelectionAfterRemoveBlocks(model, lines.modelBlocks, rows);
        model->setSelection(selection, true);
    }
    if (lines.filterDropped)
        model->setAndApplyFilterList(lines.filtersAfter);
    else
        model->setFilterListDontApply(lines.filtersAfter);
}

} // namespace

// ---- RemoveLinesCommand ------------------------------------------------------------

RemoveLinesCommand::RemoveLinesCommand(TableModel* model, RangeVector cells, bool rows,
                                       std::optional<std::vector<int>> raw_lines, int count, bool select,
                                       QUndoCommand* parent)
    : TableUndoCommand(model, std::move(cells), select, parent)
    , rows(rows)
    , count(count)
{
    setText(rows ? QStringLiteral("RemoveRowsCommand") : QStringLiteral("RemoveColsCommand"));
    takeLines(model, rows, raw_lines ? std::move(*raw_lines) : rawLinesOfCells(model, rows, this->cells), lines);
    populateFilterLists();
}

RemoveLinesCommand::~RemoveLinesCommand()
{
    // The rows a done removal took out of the table, and the copies of the
    // removed columns, are the table's rows, millions of blocks for a large
    // table. A step that goes (its tab closed, dropped by a new edit after an
    // undo or by the undo limit) leaves them to the disposal thread, as the
    // table leaves its own rows when its tab closes.
    if (!taken.rows.empty() || !lines.saved.empty())
        BackgroundDisposal::dispose(std::make_pair(std::move(taken), std::move(lines.saved)));
}

void RemoveLinesCommand::populateFilterLists()
{
    fillFilterLists(model, rows, lines);
}

void RemoveLinesCommand::fitSizes()
{
    if (rows)
        model->enforceAutoFitRowHeightsAll();
    else
        model->enforceAutoFitColWidthsAll();
}

RewriteOutcome RemoveLinesCommand::buildColumnRows(std::atomic<bool>* stop)
{
    if (rows || lines.storedRows || linesSaved || lines.raw.empty() || !ColumnRowsSwap::worthBuilding(*model))
        return RewriteOutcome::Unsupported;
    return columnRows.build(*model, ColumnRowPlan::removal(lines.raw), stop);
}

void RemoveLinesCommand::redo()
{
    // Lines stored across the rows are copied for undo as the first redo
    // takes them out, unless the rows without them were built beforehand:
    // the rows swapped out then hold them.
    if (!linesSaved && !lines.storedRows) {
        if (columnRows.ready())
            lines.saved.assign(lines.raw.size(), LineCopy());
        else
            model->tableData.copyLinesRaw(rows, lines.raw, lines.saved);
    }
    linesSaved = true;
    removeLines(model, rows, lines, taken, widths, select, columnRows, rowLengths);
    fitSizes();
    fitDisplay();
    clearModelRowSortData();
    clearModelColSortData();
    emit model->updateFindReplaceMatchesSignal();
    model->onTableSizeChanged();
    model->saveAfterEdit();
}

void RemoveLinesCommand::undo()
{
    restoreLines(model, rows, lines, taken, widths, select, undoSelection, columnRows, rowLengths);
    fitSizes();
    fitDisplay();
    // The column mark goes back before the row mark.
    restoreColSortDataToModel();
    restoreRowSortDataToModel();
    emit model->updateFindReplaceMatchesSignal();
    model->onTableSizeChanged();
    model->saveAfterEdit();
}

// ---- RemoveRowsCommand and RemoveColsCommand -------------------------------------------

RemoveRowsCommand::RemoveRowsCommand(TableModel* model, RangeVector cells, int count, bool select, QUndoCommand* parent)
    : RemoveLinesCommand(model, std::move(cells), true, std::nullopt, count, select, parent)
{
}

RemoveRowsCommand::RemoveRowsCommand(TableModel* model, RangeVector cells, std::vector<int> raw_rows, bool select,
                                     QUndoCommand* parent)
    : RemoveLinesCommand(model, std::move(cells), true, std::move(raw_rows), 1, select, parent)
{
}

RemoveColsCommand::RemoveColsCommand(TableModel* model, RangeVector cells, int count, bool select, QUndoCommand* parent)
    : RemoveLinesCommand(model, std::move(cells), false, std::nullopt, count, select, parent)
{
}

RemoveColsCommand::RemoveColsCommand(TableModel* model, RangeVector cells, std::vector<int> raw_cols, bool select,
                                     QUndoCommand* parent)
    : RemoveLinesCommand(model, std::move(cells), false, std::move(raw_cols), 1, select, parent)
{
}
