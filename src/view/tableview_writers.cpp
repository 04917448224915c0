// The cell value writers: emptying cells, copying the main cell, one text
// everywhere, appending and prepending, series, UUIDs and random values.
// Each pushes one undo step. Many cells go the compact way
// (rewriteManyCells: one RewriteRowsCommand, built beside the window); fewer
// go cell by cell (one SetModelDataCommand). Texts that are extended or
// copied are the cells' stored texts, never what the grid displays (a long
// cell is displayed cut short, a cell under a replace preview shows the
// replacement).

#include "tableview.h"

#include <algorithm>

#include "memoryguard.h"
#include "memorymessage.h"
#include "randomvalues.h"
#include "rangestores.h"
#include "rewriterowscommand.h"
#include "series.h"
#include "setmodeldatacommand.h"
#include "storedcell.h"
#include "storedtextcells.h"
#include "tablemodel.h"
#include "uuids.h"

namespace {

// Whether a cell-by-cell write of text into cells, each keeping its old
// value for undo, would need more memory than the system can give (the user
// is then told).
bool refusedForMemory(TableView& view, std::int64_t cells, QString const& text)
{
    std::int64_t const per_cell = TableView::kSharedValueEditBytes + text.toUtf8().size();
    if (MemoryGuard::fits(std::max<std::int64_t>(cells, 0) * per_cell, MemoryGuard::availableBytes()))
        return false;
    view.showNotEnoughMemory();
    return true;
}

// The cells of ranges within the first rows x cols lines (cells cut out of a
// range still counted).
std::int64_t cellsWithin(RangeVector const& ranges, int rows, int cols)
{
    std::int64_t total = 0;
    for (Range const& range : ranges) {
        if (range.type == RangeType::INVALID)
            continue;
        std::int64_t const last_row = lastRowIn(range, rows);
        std::int64_t const last_col = lastColIn(range, cols);
        if (last_row >= range.row && last_col >= range.col)
            total += (last_row - range.row + 1) * (last_col - range.col + 1);
    }
    return total;
}

// The cells of ranges within the shown table, as the model counts its
// selection's.
std::int64_t shownCells(TableModel& model, RangeVector const& ranges)
{
    return cellsWithin(ranges, model.rowCount(), model.columnCount());
}

// The selection's copy with the current values read into its previous
// stores: what the range-by-range writers start from.
RangeVector selectionWithOldValues(TableModel& model)
{
    RangeVector cells = model.selection;
    model.populateCellDataValues(cells, false, true);
    return cells;
}

// Whether the selection is the whole table as Select All makes it: one
// open-ended block from the first cell with nothing cut out.
bool wholeTableSelected(RangeVector const& selection)
{
    if (selection.size() != 1)
        return false;
    Range const& range = selection.front();
    return range.type == RangeType::TABLE && range.index_type == RangeIndexType::MODEL && range.row == 0
        && range.col == 0 && !isBoundedBlock(range) && range.excluded_rows.empty() && range.excluded_cols.empty();
}

// Whether a rewrite asks for the cells in the model's row order, as the
// placed draws need them: a turned table's rows are built stored row by
// stored row, a model column at a time, so its fills go cell by cell.
bool drawsInRowOrder(TableModel const& model)
{
    return !model.tableData.isTransposed();
}

// A rewrite that gives each cell its placed draw, and leaves the cells a
// range cuts out as they are.
CellRewrite placedRewrite(PlacedDraws& placed)
{
    CellRewrite rewrite;
    rewrite.makeFromCells = [&placed](std::size_t, int row, int col, CellRewrite::TextOfCell const&, QString& out,
                                      std::pair<int, int>&) {
        std::optional<QString> text = placed.at(row, col);
        if (!text)
            return CellRewrite::Made::Kept;
        out = std::move(*text);
        return CellRewrite::Made::Text;
    };
    rewrite.readsOldText = false;
    // A drawn number never reads as bytes other than its own: no old cell
    // need be decoded to compare.
    rewrite.keepsBytesReadingAsText = false;
    return rewrite;
}

} // namespace

bool TableView::rewriteManyCells(RangeVector const& ranges, CellRewrite const& rewrite, StoredTextCells::Reach reach,
                                 bool whole_table, RewriteStep const& step)
{
    if (!table_model || ranges.empty())
        return false;
    QString const action = QStringLiteral("change these cells");
    bool many = false;
    CellBands bands;
    bool const ran = runUnlessOutOfMemory(action, [&] {
        bool const whole = whole_table && wholeTableSelected(ranges);
        const StoredTextCells cells(*table_model, table_model->getModelRange(ranges), reach);
        many = whole || cells.count() >= many_cells_threshold;
        if (many)
            bands = cells.cellBands();
    });
    if (!ran)
        return true;
    if (!many)
        return false;
    return rewriteCellBands(bands, rewrite, action, false, step);
}

bool TableView::rewriteCellBands(CellBands const& bands, CellRewrite const& rewrite, QString const& action,
                                 bool fit_every_line, RewriteStep const& step)
{
    if (!table_model)
        return false;
    RewriteRowsCommand* command = nullptr;
    RewriteOutcome outcome = RewriteOutcome::Unsupported;
    // The rows are built beside the window, which may reload the table
    // meanwhile: rows built for the table that is gone, or read from the
    // new one, are no edit the user asked of it.
    quint64 const generation = table_model->tableData.loadGeneration();
    bool const ran = runUnlessOutOfMemory(
        action, [&] { command = RewriteRowsCommand::forCells(table_model, rewrite, &bands, outcome); });
    if (!ran)
        return true;
    if (table_model->tableData.loadGeneration() != generation) {
        delete command;
        return true;
    }
    if (command) {
        if (!step.pushedUnchanged && command->changesNothing()) {
            delete command;
            return true;
        }
        if (fit_every_line)
            command->fitEveryLine();
        if (step.selects == RewriteStep::Selects::Nothing)
            command->leaveSelection();
        else if (step.selects == RewriteStep::Selects::Cells)
            command->setSelectionCells(step.cells);
        pushUndoCommand(command);
        return true;
    }
    if (outcome == RewriteOutcome::OutOfMemory) {
        showNotEnoughMemory(action);
        return true;
    }
    return false;
}

void TableView::showNotEnoughMemory()
{
    showNotEnoughMemory(QStringLiteral("change these cells"));
}

QString TableView::notEnoughMemoryText(QString const& action)
{
    return MemoryMessage::text(action);
}

bool TableView::runUnlessOutOfMemory(QString const& action, std::function<void()> const& step)
{
    return MemoryMessage::runUnlessOutOfMemory(nullptr, theme, action, step);
}

std::int64_t TableView::cellWritesBytes(std::int64_t cells, std::int64_t bytes_per_cell)
{
    // Two values in the step's lists (the new one shares the text written),
    // the old text's storage, and the new bytes with their end offset.
    constexpr std::int64_t per_cell = 2 * sizeof(QVariant) + 24 + 4;
    return std::max<std::int64_t>(cells, 0) * (per_cell + std::max<std::int64_t>(bytes_per_cell, 0));
}

std::int64_t TableView::selectedDataCells() const
{
    if (!table_model)
        return 0;
    return cellsWithin(table_model->selection, table_model->rowCountModel(), table_model->columnCountModel());
}

std::int64_t TableView::namedLines(TableModel const& model, RangeVector const& ranges, bool rows)
{
    int const count = rows ? model.rowCountModel() : model.columnCountModel();
    std::int64_t total = 0;
    for (Range const& range : ranges) {
        if (range.type == RangeType::INVALID)
            continue;
        int const first = rows ? range.row : range.col;
        int const last = rows ? lastRowIn(range, count) : lastColIn(range, count);
        if (last >= first)
            total += std::int64_t(last) - first + 1;
    }
    return total;
}

void TableView::weighListedLines(TableModel const& model, RangeVector const& ranges, bool rows,
                                 std::int64_t beside_line_bytes)
{
    // The lines named, their copy in the index space asked for and the
    // ordered set made of it: three lists of ints, each sized to the lines;
    // what the step keeps beside them; and the heap's own beside them, up
    // to half a mebibyte, which a few lines do not take.
    constexpr std::int64_t listed_line_bytes = 12;
    constexpr std::int64_t listed_fixed_bytes = std::int64_t(512) << 10;
    std::int64_t const listed =
        namedLines(model, ranges, rows) * (listed_line_bytes + std::max<std::int64_t>(beside_line_bytes, 0));
    weighCellStep(1, listed + std::min(listed, listed_fixed_bytes));
}

void TableView::weighCellStep(std::int64_t cells, std::int64_t bytes_per_cell)
{
    if (!MemoryGuard::fits(std::max<std::int64_t>(cells, 0) * std::max<std::int64_t>(bytes_per_cell, 0),
                           MemoryGuard::availableBytes()))
        throw std::bad_alloc();
}

void TableView::showNotEnoughMemory(QString const& action)
{
    MemoryMessage::show(nullptr, theme, action);
}

void TableView::deleteCells()
{
    if (!table_model)
        return;
    runUnlessOutOfMemory(QStringLiteral("change these cells"), [&] {
        if (rewriteManyCells(table_model->selection, CellRewrite(), StoredTextCells::Reach::Displayed, true))
            return;
        weighCellStep(table_model->numSelectedCells(), kSharedValueEditBytes);
        RangeVector cells = selectionWithOldValues(*table_model);
        for (Range& range : cells)
            RangeStores::fillFirstStore(range, QVariant());
        pushUndoCommand(new SetModelDataCommand(table_model, std::move(cells), true, false));
    });
}

void TableView::copyMainCellContentsToAllSelectedCells()
{
    if (!table_model)
        return;
    runUnlessOutOfMemory(QStringLiteral("change these cells"), [&] {
        int const main_row = table_model->mainCell.row;
        int const main_col = table_model->mainCell.col;
        // The copy carries the main cell's stored bytes, those its encoding
        // cannot decode too, not its decoded text's.
        const QVariant main_value = table_model->tableData.getStoredValueModel(main_row, main_col);
        const QString main_text = main_value.toString();
        CellRewrite rewrite = CellRewrite::oneText(main_text);
        if (StoredCells::bytesOf(main_value)) {
            rewrite.make = {};
            rewrite.sameForEveryCell = false;
            rewrite.bytesPerCell = StoredCells::bytesOf(main_value)->size();
            rewrite.sourceOf = [main_row, main_col](std::size_t, int, int) { return std::pair(main_row, main_col); };
        }
        // Its undo and redo leave the selection as they find it.
        if (rewriteManyCells(table_model->selection, rewrite, StoredTextCells::Reach::Displayed, false,
                             RewriteStep::selectingNothing())
            || refusedForMemory(*this, table_model->numSelectedCells(), main_text))
            return;
        RangeVector cells = selectionWithOldValues(*table_model);
        for (Range& range : cells)
            RangeStores::fillFirstStore(range, main_value);
        pushUndoCommand(new SetModelDataCommand(table_model, std::move(cells), false, false));
    });
}

void TableView::populateCells(QString text, RangeVector cells)
{
    if (!table_model)
        return;
    runUnlessOutOfMemory(QStringLiteral("change these cells"), [&] {
        // Ranges without their values count only as the cells the model
        // covers with them: the selection's are not read yet.
        bool const selected = cells.empty();
        if (selected)
            cells = table_model->selection;
        // Its undo and redo leave the selection as they find it.
        if (rewriteManyCells(cells, CellRewrite::oneText(text), StoredTextCells::Reach::Displayed, false,
                             RewriteStep::selectingNothing())
            || refusedForMemory(*this, selected ? table_model->numSelectedCells() : cells.numCells(), text))
            return;
        table_model->populateCellDataValues(cells, false, true);
        const QVariant value(text);
        for (Range& range : cells)
            RangeStores::fillFirstStore(range, value);
        pushUndoCommand(new SetModelDataCommand(table_model, std::move(cells), false, false));
    });
}

namespace {

// Writes the texts that make gives the selected data cells, walked in row
// order up to limit cells, and restores the selection of the moment after
// undo and redo.
void writeSelectedDataCells(TableView& view, StoredTextCells::MakeText const& make, std::int64_t limit = -1)
{
    TableModel* model = view.getModel();
    std::int64_t const count = view.selectedDataCells();
    // The texts are listed once each beside the old ones, with no copy of
    // the selection's stores: about 135 bytes a cell measured.
    constexpr std::int64_t listed_write_bytes = 256;
    TableView::weighCellStep(limit >= 0 ? std::min(count, limit) : count, listed_write_bytes);
    const StoredTextCells cells(*model, model->selection);
    auto* command = new SetModelDataCommand(model, cells.writes(make, limit), true, false);
    command->setSelectionCells(model->selection);
    view.pushUndoCommand(command);
}

} // namespace

void TableView::appendSingleValueToSelectedCells(QString text)
{
    if (!table_model)
        return;
    runUnlessOutOfMemory(QStringLiteral("change these cells"), [&] {
        CellRewrite rewrite;
        rewrite.make = [&text](std::int64_t, QString const& old_text) { return old_text + text; };
        if (rewriteManyCells(table_model->selection, rewrite, StoredTextCells::Reach::Data)
            || refusedForMemory(*this, table_model->numSelectedCells(), text))
            return;
        writeSelectedDataCells(*this, rewrite.make);
    });
}

void TableView::prependSingleValueToSelectedCells(QString text)
{
    if (!table_model)
        return;
    runUnlessOutOfMemory(QStringLiteral("change these cells"), [&] {
        CellRewrite rewrite;
        rewrite.make = [&text](std::int64_t, QString const& old_text) { return text + old_text; };
        if (rewriteManyCells(table_model->selection, rewrite, StoredTextCells::Reach::Data)
            || refusedForMemory(*this, table_model->numSelectedCells(), text))
            return;
        writeSelectedDataCells(*this, rewrite.make);
    });
}

void TableView::fillSelectedCellsWithSeries(QString series, bool prepend, bool append)
{
    if (!table_model)
        return;
    runUnlessOutOfMemory(QStringLiteral("change these cells"), [&] {
        // Made one at a time: a whole table would otherwise list a text per cell.
        const Utilities::SeriesValues values(series, table_model->numSelectedCells());
        // Nothing to put before or after any text: no cell would change.
        if ((prepend || append) && values.size() == 0)
            return;
        const std::int64_t n = values.size();
        StoredTextCells::MakeText make;
        if (prepend)
            make = [&values](std::int64_t k, QString const& old_text) { return values.at(k) + old_text; };
        else if (append)
            make = [&values](std::int64_t k, QString const& old_text) { return old_text + values.at(k); };
        else
            make = [&values, n](std::int64_t k, QString const&) { return k < n ? values.at(k) : QString(); };
        // The walk ends with the last value; an empty plain series has no last
        // value and empties every selected cell.
        CellRewrite rewrite;
        rewrite.make = make;
        rewrite.readsOldText = prepend || append;
        rewrite.limit = n > 0 ? n : -1;
        if (rewriteManyCells(table_model->selection, rewrite, StoredTextCells::Reach::Data, true))
            return;
        writeSelectedDataCells(*this, make, n > 0 ? n : -1);
    });
}

void TableView::fillRangeVectorWithValues(RangeVector& cells, RangeVector const& selection_after,
                                          std::vector<QString> const& values)
{
    if (!table_model)
        return;
    runUnlessOutOfMemory(QStringLiteral("change these cells"), [&] {
        // Taken first: selection_after may be the cells themselves.
        const RangeVector after = RangeStores::placesOf(selection_after);
        std::size_t i = 0;
        // The callers count the values from the cells; a short list leaves the
        // rest empty rather than reading past its end.
        auto next = [&]() -> QVariant { return i < values.size() ? QVariant(values[i++]) : QVariant(QString()); };
        for (Range& range : cells) {
            switch (range.type) {
            case RangeType::CELL:
                range.value = next();
                break;
            case RangeType::ROW:
            case RangeType::COLUMN: {
                std::vector<QVariant> list;
                list.reserve(range.prev_values.size());
                for (std::size_t k = 0; k < range.prev_values.size(); ++k)
                    list.push_back(next());
                range.values = std::move(list);
                break;
            }
            case RangeType::TABLE: {
                if (range.prev_values_2d.empty())
                    break;
                const std::size_t rows = range.prev_values_2d.size();
                const std::size_t cols = range.prev_values_2d.front().size();
                std::vector<std::vector<QVariant>> grid(rows);
                for (std::vector<QVariant>& row : grid) {
                    row.reserve(cols);
                    for (std::size_t k = 0; k < cols; ++k)
                        row.push_back(next());
                }
                range.values_2d = std::move(grid);
                RangeStores::keepExcludedCells(range);
                break;
            }
            case RangeType::INVALID:
                break;
            }
        }
        auto* command = new SetModelDataCommand(table_model, std::move(cells), true, false);
        command->setSelectionCells(after);
        pushUndoCommand(command);
    });
}

void TableView::fillCellsWithUuids(bool braced, bool upper_case, UuidType type, RangeVector cells)
{
    if (!table_model)
        return;
    runUnlessOutOfMemory(QStringLiteral("change these cells"), [&] {
        // Cells without their values count as the cells the model covers
        // with them; given ones come with theirs.
        bool const selected = cells.empty();
        if (selected)
            cells = table_model->selection;
        // Each UUID is made as it is written.
        CellRewrite rewrite;
        rewrite.make = [braced, upper_case, type](std::int64_t, QString const&) {
            return Utilities::generateUuid(braced, upper_case, type);
        };
        rewrite.readsOldText = false;
        rewrite.bytesPerCell = braced ? 38 : 36;
        if (rewriteManyCells(cells, rewrite, StoredTextCells::Reach::Displayed))
            return;
        // Each cell's text is made into a list first, then held in its
        // store and written: its storage counted for each.
        weighCellStep(selected ? table_model->numSelectedCells() : shownCells(*table_model, cells),
                      kCellByCellEditBytes + rewrite.bytesPerCell * 4);
        table_model->populateCellDataValues(cells, false, true);
        std::vector<QString> uuids(std::size_t(cells.numCells()));
        Utilities::generateUuids(uuids, braced, upper_case, type);
        fillRangeVectorWithValues(cells, cells, uuids);
    });
}

void TableView::placeRandomValuesInt(std::vector<std::pair<int, int>> ranges, std::vector<int> values,
                                     RangeVector cells)
{
    if (!table_model || RandomValues::integerPoolSize(ranges, values) <= 0)
        return;
    runUnlessOutOfMemory(QStringLiteral("change these cells"), [&] {
        if (cells.empty())
            cells = table_model->selection;
        std::mt19937 generator = random_values.makeGenerator();
        // Each cell takes the draw the range-by-range fill below gives it.
        PlacedDraws placed(table_model->getModelRange(table_model->selection), table_model->rowCount(),
                           table_model->columnCount(), generator, [&ranges, &values](std::mt19937& from) {
                               return RandomValues::integerDraw(ranges, values, from);
                           });
        CellRewrite rewrite = placedRewrite(placed);
        rewrite.bytesPerCell = RandomValues::longestInteger(ranges, values);
        if (drawsInRowOrder(*table_model)
            && rewriteManyCells(table_model->selection, rewrite, StoredTextCells::Reach::Displayed))
            return;
        weighCellStep(table_model->numSelectedCells(), kCellByCellEditBytes + rewrite.bytesPerCell * 2);
        RangeVector targets = selectionWithOldValues(*table_model);
        const std::vector<QString> texts = RandomValues::drawIntegers(ranges, values, targets.numCells(), generator);
        fillRangeVectorWithValues(targets, cells, texts);
    });
}

void TableView::placeRandomValuesDouble(std::vector<std::pair<double, double>> ranges, std::vector<double> values,
                                        RangeVector cells)
{
    if (!table_model || (ranges.empty() && values.empty()))
        return;
    runUnlessOutOfMemory(QStringLiteral("change these cells"), [&] {
        if (cells.empty())
            cells = table_model->selection;
        std::mt19937 generator = random_values.makeGenerator();
        PlacedDraws placed(table_model->getModelRange(table_model->selection), table_model->rowCount(),
                           table_model->columnCount(), generator, [&ranges, &values](std::mt19937& from) {
                               return RandomValues::decimalDraw(ranges, values, from);
                           });
        CellRewrite rewrite = placedRewrite(placed);
        if (drawsInRowOrder(*table_model)
            && rewriteManyCells(table_model->selection, rewrite, StoredTextCells::Reach::Displayed))
            return;
        weighCellStep(table_model->numSelectedCells(), kCellByCellEditBytes);
        RangeVector targets = selectionWithOldValues(*table_model);
        const std::vector<QString> texts = RandomValues::drawDecimals(ranges, values, targets.numCells(), generator);
        fillRangeVectorWithValues(targets, cells, texts);
    });
}

void TableView::clearCellContents()
{
    if (!table_model)
        return;
    const RangeVector selection = table_model->selection;
    for (Range const& range : selection)
        table_model->setData(table_model->index(range.row, range.col), QVariant(), Qt::EditRole);
}
