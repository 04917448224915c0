#include "setmodeldatacommand.h"

#include <algorithm>
#include <utility>

#include "storedcell.h"
#include "tablemodel.h"

SetModelDataCommand::SetModelDataCommand(TableModel* model, RangeVector cells, bool select, bool capture,
                                         QUndoCommand* parent)
    : TableUndoCommand(model, std::move(cells), select, parent)
{
    this->cells = model->getModelRange(std::move(this->cells));
    model->pinToDisplayedSize(this->cells);
    // Reads the stored text in full; the display form is cut short for long
    // cells.
    if (capture)
        model->populateCellDataValues(this->cells, false, true);
}

SetModelDataCommand::SetModelDataCommand(TableModel* model, RangeVector cells, RangeVector second_cells,
                                         bool write_second, bool select, QUndoCommand* parent)
    : TableUndoCommand(model, std::move(cells), second_cells, select, parent)
    , writeSecond(write_second)
{
    setText(QStringLiteral("SetModelDataCommand"));
    this->cells = model->getModelRange(std::move(this->cells));
    secondCells = model->getModelRange(std::move(second_cells));
    model->pinToDisplayedSize(this->cells);
    model->pinToDisplayedSize(secondCells);
    model->populateCellDataValues(this->cells, false, true);
    model->populateCellDataValues(secondCells, false, true);
}

SetModelDataCommand::~SetModelDataCommand() = default;

void SetModelDataCommand::setRawCountsAtEditStart(int rows, int cols)
{
    editStartRows = rows;
    editStartCols = cols;
}

void SetModelDataCommand::setPreparedRedoSelection(TableModel::PreparedSelection prepared)
{
    preparedRedoSelection = std::make_unique<TableModel::PreparedSelection>(std::move(prepared));
}

namespace {

// Both vectors' places, for fitting: their values are not copied.
RangeVector joinedPlaces(RangeVector const& first, RangeVector const& second)
{
    RangeVector out;
    out.reserve(first.size() + second.size());
    for (RangeVector const* ranges : {&first, &second}) {
        for (Range const& range : *ranges) {
            Range& place = out.emplace_back();
            copyWithoutValues(place, range);
            place.end_row = range.end_row;
            place.end_col = range.end_col;
        }
    }
    return out;
}

// The stored rows whose cells past their ends the range's old values keep
// (StoredCells::pastRowEnd), with the lengths those rows had.
void addPastRowEnds(Range const& range, RowLengths& out)
{
    auto add = [&](QVariant const& value) {
        if (!StoredCells::isPastRowEnd(value))
            return;
        auto const cell = value.value<PastRowEndCell>();
        if (out.empty() || out.back().row != cell.row || out.back().length != cell.row_length)
            out.push_back({cell.row, cell.row_length});
    };
    add(range.prev_value);
    for (QVariant const& value : range.prev_values)
        add(value);
    for (std::vector<QVariant> const& line : range.prev_values_2d) {
        for (QVariant const& value : line)
            add(value);
    }
}

} // namespace

void SetModelDataCommand::writeValues(bool old_values)
{
    const Range no_skip(RangeType::INVALID);
    if (old_values) {
        model->populateModel(cells, true, no_skip, false);
        model->populateModel(secondCells, true, no_skip, false);
        return;
    }
    // The command cells are written last, so they win where both cover a
    // cell.
    if (writeSecond)
        model->populateModel(secondCells, false, no_skip, false);
    model->populateModel(cells, false, no_skip, false);
}

void SetModelDataCommand::redo()
{
    int rows_before = model->rowCountRaw();
    int cols_before = model->columnCountRaw();
    if (editStartRows >= 0)
        rows_before = std::min(rows_before, editStartRows);
    if (editStartCols >= 0)
        cols_before = std::min(cols_before, editStartCols);

    try {
        if (writeSecond)
            model->showPinnedEnds(secondCells);
        model->showPinnedEnds(cells);
        writeValues(false);
        if (writeSecond)
            model->enforceAutoFitOnModel(joinedPlaces(cells, secondCells));
        else
            model->enforceAutoFitOnModel(cells);
        if (select && preparedRedoSelection) {
            model->installSelection(std::move(*std::exchange(preparedRedoSelection, nullptr)), true);
        } else if (select) {
            RangeVector selection = redoSelection;
            model->setSelection(selection, true);
        }
        model->enforceTableSize();
        recordAppendedLines(rows_before, cols_before);
        finishRedo(false);
    } catch (...) {
        // The system refused memory (or a size overflowed) part of the way:
        // the step is dropped, or stays undone, so the table goes back to
        // how it was.
        takeBackPartialStep(false, rows_before, cols_before);
        throw;
    }
}

void SetModelDataCommand::undo()
{
    // The lines the redo appended are the last ones of the table.
    int const rows_before = model->rowCountRaw() - appendedRows;
    int const cols_before = model->columnCountRaw() - appendedCols;
    try {
        writeValues(true);
        if (!secondCells.empty())
            model->enforceAutoFitOnModel(joinedPlaces(cells, secondCells));
        else
            model->enforceAutoFitOnModel(cells);
        if (select) {
            RangeVector selection = !secondCells.empty() || !undoSelection.empty() ? undoSelection : redoSelection;
            model->setSelection(selection, true);
        }
        bool const cut_columns = appendedCols > 0;
        removeAppendedLines();
        if (cut_columns)
            restorePastRowEnds();
        finishUndo(true);
    } catch (...) {
        // Part of the way: the step stays done, so the table goes back to
        // how the redo left it.
        takeBackPartialStep(true, rows_before, cols_before);
        throw;
    }
}

void SetModelDataCommand::restorePastRowEnds()
{
    // The old values gave the rows their lengths back as they were written,
    // but where the redo wrote cells past them into the columns it appended
    // (a line shifted on past the display's end), those cells held bytes
    // then: the rows are cut back again now that the columns are gone.
    RowLengths lengths;
    for (Range const& range : cells)
        addPastRowEnds(range, lengths);
    for (Range const& range : secondCells)
        addPastRowEnds(range, lengths);
    model->tableData.restoreRowLengths(lengths);
}

void SetModelDataCommand::takeBackPartialStep(bool undoing, int rows_before, int cols_before)
{
    writeValues(!undoing);
    if (select) {
        RangeVector selection = undoing || undoSelection.empty() ? redoSelection : undoSelection;
        model->setSelection(selection, true);
    }
    endTakeBack(undoing, rows_before, cols_before);
}
