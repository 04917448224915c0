#include "filtercommands.h"

#include <algorithm>

#include "backgrounddisposal.h"
#include "tablemodel.h"

namespace {

// The main cell of the cells (model indexes) in raw indexes: where the
// selection looks for it again whatever is concealed meanwhile. The offsets
// of a line or block that holds it count shown lines, so they cannot be
// carried into raw indexes as they are.
Range rawMainCell(TableModel const& model, RangeVector const& cells)
{
    Range const main = model.mainCellNamedBy(cells);
    return model.getRawFromModelRange(Range(main.row, main.col, RangeIndexType::MODEL));
}

// The first shown line (a row, or a column) from the concealed raw line
// `raw` on, as a model index: -1 when none is shown up to the raw line
// `last` (INT_MAX: the table's end). The empty lines displayed past the
// data are never concealed: a set end that reaches them names cells shown
// there, which the same cells selected one by one keep.
int firstShownFrom(TableModel const& model, bool rows, int raw, int last)
{
    TableData const& data = model.tableData;
    auto modelOf = [&](int line, bool nearest) {
        return rows ? data.getModelFromRawRow(line, nearest, false) : data.getModelFromRawCol(line, nearest, false);
    };
    auto rawOf = [&](int line) {
        return rows ? data.getRawFromModelRow(line, false) : data.getRawFromModelCol(line, false);
    };
    // The nearest shown line before raw, or the first line when none is
    // shown before it: told apart by where it stands.
    int const before = modelOf(raw, true);
    int const next = before >= 0 && rawOf(before) < raw ? before + 1 : 0;
    if (last == INT_MAX)
        return next < (rows ? model.rowCountModel() : model.columnCountModel()) ? next : -1;
    return rawOf(next) <= last ? next : -1;
}

// A block, or the part of a row (column) that ends before the table's end:
// cells that might as well be selected one by one. A whole line is not.
bool isRunOfCells(Range const& raw)
{
    return raw.type == RangeType::TABLE || (raw.type == RangeType::ROW && raw.end_col != INT_MAX)
        || (raw.type == RangeType::COLUMN && raw.end_row != INT_MAX);
}

// Whether a cell of the raw range is shown: one of its rows and one of its
// columns are. A row runs along its row, a column down its column.
bool anyCellShown(TableModel const& model, Range const& raw)
{
    TableData const& data = model.tableData;
    bool const rows_run = raw.type == RangeType::TABLE || raw.type == RangeType::COLUMN;
    bool const cols_run = raw.type == RangeType::TABLE || raw.type == RangeType::ROW;
    bool const row_shown = rows_run ? firstShownFrom(model, true, raw.row, raw.end_row) >= 0
                                    : data.getModelFromRawRow(raw.row, false, false) >= 0;
    bool const col_shown = cols_run ? firstShownFrom(model, false, raw.col, raw.end_col) >= 0
                                    : data.getModelFromRawCol(raw.col, false, false) >= 0;
    return row_shown && col_shown;
}

// The raw range in model indexes. With `nearest`, a start on a concealed
// line moves to the nearest shown one; a start on a line past the data,
// which is displayed and never concealed, stays on it (the table's nearest
// line for it is its last one).
Range shownModelRange(TableModel const& model, Range const& raw, bool nearest)
{
    Range range = model.getModelFromRawRange(raw, false);
    if (nearest && range.row < 0)
        range.row = model.tableData.getModelFromRawRow(raw.row, true, false);
    if (nearest && range.col < 0)
        range.col = model.tableData.getModelFromRawCol(raw.col, true, false);
    return range;
}

// The raw cells as they are shown now. A range on a concealed line is
// dropped, except the one holding the main cell, which moves to the nearest
// shown line above it, so that the selection keeps a main cell near where it
// was. The main cell itself (raw_main) moves to the nearest shown cell, and
// a line or block holding it measures its offsets to there: lines concealed
// or shown again between its start and the main cell would otherwise put
// the main cell on another cell, or outside the table. A whole row (column,
// block) whose first column (row) is concealed runs on from the next shown
// one within it, as the ranges of its lines one by one would, and goes when
// none of its lines is shown.
RangeVector shownSelection(TableModel const& model, RangeVector const& raw_cells, Range const& raw_main)
{
    RangeVector out;
    out.reserve(raw_cells.size());
    for (Range const& raw : raw_cells) {
        if (raw.has_main_cell && isRunOfCells(raw) && !anyCellShown(model, raw)) {
            // A block (or part of a line) none of whose cells is shown keeps
            // only its main cell, on the nearest shown cell, as the same
            // cells selected one by one do: moved whole, it would select
            // cells beside it that were never selected.
            Range main = shownModelRange(model, raw_main, true);
            if (main.isValid() && main.row >= 0 && main.col >= 0) {
                main.has_main_cell = true;
                out.push_back(std::move(main));
            }
            continue;
        }
        Range range = shownModelRange(model, raw, raw.has_main_cell);
        if ((range.type == RangeType::ROW || range.type == RangeType::TABLE) && range.col < 0)
            range.col = firstShownFrom(model, false, raw.col, raw.end_col);
        if ((range.type == RangeType::COLUMN || range.type == RangeType::TABLE) && range.row < 0)
            range.row = firstShownFrom(model, true, raw.row, raw.end_row);
        if (!range.isValid() || range.row < 0 || range.col < 0)
            continue;
        if (range.has_main_cell && range.type != RangeType::CELL) {
            Range const main = shownModelRange(model, raw_main, true);
            int const down = std::max(main.row - range.row, 0);
            int const across = std::max(main.col - range.col, 0);
            if (range.type == RangeType::ROW)
                range.main_cell_index = across;
            else if (range.type == RangeType::COLUMN)
                range.main_cell_index = down;
            else if (range.type == RangeType::TABLE) {
                range.main_cell_row = down;
                range.main_cell_col = across;
            }
        }
        out.push_back(std::move(range));
    }
    return out;
}

// The model positions of raw lines that are shown, ascending.
std::vector<int> shownLines(std::vector<int> const& model_lines)
{
    std::vector<int> out;
    out.reserve(model_lines.size());
    for (int const line : model_lines) {
        if (line >= 0)
            out.push_back(line);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The non-empty exceptions of a list, by the filters' places.
std::vector<std::pair<std::size_t, std::vector<int>>> keptExceptions(std::vector<FilterData> const& filters)
{
    std::vector<std::pair<std::size_t, std::vector<int>>> kept;
    for (std::size_t at = 0; at < filters.size(); ++at) {
        if (!filters[at].violation_list.empty())
            kept.emplace_back(at, filters[at].violation_list);
    }
    return kept;
}

} // namespace

// ---- ApplyFiltersCommand ------------------------------------------------------------

// The list from before keeps as exceptions the lines shown now although they
// fail its filters (written since the filters were applied): undo, which
// applies it again, conceals what is concealed now and no more.
ApplyFiltersCommand::ApplyFiltersCommand(TableModel* model, RangeVector cells, std::vector<FilterData> new_filters,
                                         bool select, QUndoCommand* parent)
    : ApplyFiltersCommand(model, std::move(cells), std::move(new_filters), model->filtersKeepingShownLines(), select,
                          parent)
{
}

ApplyFiltersCommand::ApplyFiltersCommand(TableModel* model, RangeVector cells, std::vector<FilterData> new_filters,
                                         std::vector<FilterData> old_filters, bool select, QUndoCommand* parent)
    : TableUndoCommand(model, std::move(cells), select, parent)
    , newFilters(std::move(new_filters))
    , oldFilters(std::move(old_filters))
    , rawCells(model->getRawRange(this->cells))
    , rawMain(rawMainCell(*model, this->cells))
{
    setText(QStringLiteral("ApplyFiltersCommand"));
    std::vector<int> rows;
    std::vector<int> cols;
    for (std::vector<FilterData> const* list : {&newFilters, &oldFilters}) {
        for (FilterData const& filter : *list) {
            if (filter.range.type == RangeType::ROW)
                rows.push_back(filter.range.row);
            else if (filter.range.type == RangeType::COLUMN)
                cols.push_back(filter.range.col);
        }
    }
    RangeVector::getOrderedSet(fittedRows, rows);
    RangeVector::getOrderedSet(fittedCols, cols);
}

ApplyFiltersCommand::ApplyFiltersCommand(TableModel* model, RangeVector cells, std::vector<FilterData> new_filters,
                                         std::vector<FilterData> old_filters,
                                         TableModel::FilterConcealment new_concealed,
                                         TableModel::FilterConcealment old_concealed, bool select, QUndoCommand* parent)
    : ApplyFiltersCommand(model, std::move(cells), std::move(new_filters), std::move(old_filters), select, parent)
{
    newConcealed = std::move(new_concealed);
    oldConcealed = std::move(old_concealed);
    newExceptions = keptExceptions(newFilters);
    oldExceptions = keptExceptions(oldFilters);
}

void ApplyFiltersCommand::exchangeLists(std::vector<FilterData>& in, TableModel::FilterConcealment const& concealed,
                                        std::vector<FilterData>& out,
                                        std::vector<std::pair<std::size_t, std::vector<int>>> const& kept)
{
    std::vector<FilterData> displaced = std::exchange(model->filter_list, {});
    model->setAndApplyFilterList(std::exchange(in, {}), concealed);
    // The list comes back as this command's redo or undo installed it, but
    // a later step may have added exceptions to it before its own undo.
    for (FilterData& filter : displaced)
        filter.violation_list.clear();
    for (auto const& [at, exceptions] : kept) {
        if (at < displaced.size())
            displaced[at].violation_list = exceptions;
    }
    out = std::move(displaced);
}

ApplyFiltersCommand::~ApplyFiltersCommand()
{
    // A list of a filter per row of a large table, or of filters of a
    // million texts, takes seconds to free: freed beside the window when the
    // step goes away.
    constexpr std::size_t many = 10000;
    std::size_t parts = 0;
    for (std::vector<FilterData> const* list : {&newFilters, &oldFilters}) {
        for (FilterData const& filter : *list)
            parts += 1 + filter.parsed_filter.size();
    }
    if (parts >= many) {
        BackgroundDisposal::dispose(std::move(newFilters));
        BackgroundDisposal::dispose(std::move(oldFilters));
    }
}

void ApplyFiltersCommand::fitFilteredLines()
{
    // The filters keep raw lines; the view fits lines where they are shown.
    model->enforceAutoFit(shownLines(model->getModelFromRawRows(fittedRows)),
                          shownLines(model->getModelFromRawCols(fittedCols)));
}

void ApplyFiltersCommand::redo()
{
    if (newConcealed)
        exchangeLists(newFilters, *newConcealed, oldFilters, oldExceptions);
    else
        model->setAndApplyFilterList(newFilters);
    RangeVector selection = shownSelection(*model, rawCells, rawMain);
    model->setSelection(selection, true);
    // The display was fitted when the list was applied, to the selection
    // before this one; the selection now set may reach further.
    model->enforceTableSize();
    model->scrollToMainCell(true, false);
    fitFilteredLines();
    clearModelRowSortData();
    clearModelColSortData();
    emit model->updateFindReplaceMatchesSignal();
}

void ApplyFiltersCommand::undo()
{
    if (oldConcealed)
        exchangeLists(oldFilters, *oldConcealed, newFilters, newExceptions);
    else
        model->setAndApplyFilterList(oldFilters);
    RangeVector selection = cells;
    model->setSelection(selection, true);
    model->enforceTableSize();
    model->scrollToMainCell(true, false);
    fitFilteredLines();
    restoreRowSortDataToModel();
    restoreColSortDataToModel();
    emit model->updateFindReplaceMatchesSignal();
}

// ---- Hidden rows and columns --------------------------------------------------------

ApplyHiddenLinesCommand::ApplyHiddenLinesCommand(TableModel* model, RangeVector cells, std::vector<int> new_hidden,
                                                 bool rows, bool select, QUndoCommand* parent)
    : TableUndoCommand(model, std::move(cells), select, parent)
    , newHidden(std::move(new_hidden))
    , oldHidden(rows ? model->getHiddenRows() : model->getHiddenCols())
    , rawCells(model->getRawRange(this->cells))
    , rawMain(rawMainCell(*model, this->cells))
    , rows(rows)
{
    setText(rows ? QStringLiteral("ApplyHiddenRowsCommand") : QStringLiteral("ApplyHiddenColsCommand"));
    std::sort(oldHidden.begin(), oldHidden.end());
    std::vector<int> sorted_new = newHidden;
    std::sort(sorted_new.begin(), sorted_new.end());
    pushFlag = sorted_new != oldHidden;
}

ApplyHiddenLinesCommand::~ApplyHiddenLinesCommand() = default;

// The display keeps its size until the selection of the lines shown now is
// set: fitted to the selection that goes, it could shrink past a block's set
// end, which would then count as "to the end" and keep nothing shown, where
// the same cells selected one by one keep their lines.
void ApplyHiddenLinesCommand::apply(std::vector<int> const& hidden)
{
    if (rows)
        model->setAndApplyHiddenRowsList(hidden, false);
    else
        model->setAndApplyHiddenColsList(hidden, false);
}

void ApplyHiddenLinesCommand::redo()
{
    apply(newHidden);
    RangeVector selection = shownSelection(*model, rawCells, rawMain);
    // The selection put back may name lines past a display that a step
    // since has shrunk (one fitted to the whole table): the lines up to its
    // blocks' set ends are shown first, as the same cells selected one by
    // one show theirs, so that those ends do not count as "to the end".
    model->showPinnedEnds(selection);
    model->setSelection(selection, true);
    model->enforceTableSize();
    model->enforceAutoFit();
    clearModelRowSortData();
    clearModelColSortData();
    emit model->updateFindReplaceMatchesSignal();
}

void ApplyHiddenLinesCommand::undo()
{
    apply(oldHidden);
    RangeVector selection = cells;
    // As in redo.
    model->showPinnedEnds(selection);
    model->setSelection(selection, true);
    model->enforceTableSize();
    model->enforceAutoFit();
    restoreRowSortDataToModel();
    restoreColSortDataToModel();
    emit model->updateFindReplaceMatchesSignal();
}

ApplyHiddenRowsCommand::ApplyHiddenRowsCommand(TableModel* model, RangeVector cells, std::vector<int> new_hidden,
                                               bool select, QUndoCommand* parent)
    : ApplyHiddenLinesCommand(model, std::move(cells), std::move(new_hidden), true, select, parent)
{
}

ApplyHiddenRowsCommand::~ApplyHiddenRowsCommand() = default;

ApplyHiddenColsCommand::ApplyHiddenColsCommand(TableModel* model, RangeVector cells, std::vector<int> new_hidden,
                                               bool select, QUndoCommand* parent)
    : ApplyHiddenLinesCommand(model, std::move(cells), std::move(new_hidden), false, select, parent)
{
}

ApplyHiddenColsCommand::~ApplyHiddenColsCommand() = default;
