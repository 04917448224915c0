#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "filterdata.h"
#include "tablemodel.h"
#include "tableundocommand.h"

// Installs a new filter list; undo installs the list from before. Both
// re-evaluate what is concealed, keep the selection on the cells that stay
// shown (the range holding the main cell moves to the nearest shown line
// above; other concealed ranges are dropped) and never save the file.
// Owned by the undo stack; GUI thread.
class ApplyFiltersCommand : public TableUndoCommand {
public:
    // The list from before is the model's current list, with the lines shown
    // now although they fail it as exceptions.
    ApplyFiltersCommand(TableModel* model, RangeVector cells, std::vector<FilterData> new_filters, bool select,
                        QUndoCommand* parent = nullptr);
    ApplyFiltersCommand(TableModel* model, RangeVector cells, std::vector<FilterData> new_filters,
                        std::vector<FilterData> old_filters, bool select, QUndoCommand* parent = nullptr);
    // With what each list conceals over the cells as they are when the
    // command is pushed (TableModel::concealedByFilters), which are the
    // cells of every later redo and undo too: neither reads a cell. The
    // lists move between the command and the model instead of being copied,
    // each taken back with the exceptions it was given.
    ApplyFiltersCommand(TableModel* model, RangeVector cells, std::vector<FilterData> new_filters,
                        std::vector<FilterData> old_filters, TableModel::FilterConcealment new_concealed,
                        TableModel::FilterConcealment old_concealed, bool select, QUndoCommand* parent = nullptr);
    ~ApplyFiltersCommand() override;

    void undo() override;
    void redo() override;

private:
    void fitFilteredLines();
    // Installs `in` with what it conceals and takes the model's list back
    // into `out`, with out's exceptions as they were given.
    void exchangeLists(std::vector<FilterData>& in, TableModel::FilterConcealment const& concealed,
                       std::vector<FilterData>& out, std::vector<std::pair<std::size_t, std::vector<int>>> const& kept);

    std::vector<FilterData> newFilters;
    std::vector<FilterData> oldFilters;
    std::optional<TableModel::FilterConcealment> newConcealed;
    std::optional<TableModel::FilterConcealment> oldConcealed;
    // The exceptions of each list as given (the filters' places with their
    // lists, the empty ones left out).
    std::vector<std::pair<std::size_t, std::vector<int>>> newExceptions;
    std::vector<std::pair<std::size_t, std::vector<int>>> oldExceptions;
    // The raw lines the filters of both lists sit on, ascending.
    std::vector<int> fittedRows;
    std::vector<int> fittedCols;
    // The command cells in raw indexes: where the selection is found again
    // whatever the redo conceals.
    RangeVector rawCells;
    // Their main cell, a cell in raw indexes.
    Range rawMain;
};

// Installs a new list of hidden raw rows or columns: what the row and column
// commands share. A list that hides exactly what is hidden already clears
// the push flag. Never saves the file.
class ApplyHiddenLinesCommand : public TableUndoCommand {
public:
    ~ApplyHiddenLinesCommand() override;

    void undo() override;
    void redo() override;

protected:
    ApplyHiddenLinesCommand(TableModel* model, RangeVector cells, std::vector<int> new_hidden, bool rows, bool select,
                            QUndoCommand* parent);

private:
    void apply(std::vector<int> const& hidden);

    // In the builder's order.
    std::vector<int> newHidden;
    // Ascending.
    std::vector<int> oldHidden;
    RangeVector rawCells;
    Range rawMain;
    bool rows;
};

// Hides the listed raw rows (and shows every other row not filtered out).
// Owned by the undo stack; GUI thread.
class ApplyHiddenRowsCommand : public ApplyHiddenLinesCommand {
public:
    ApplyHiddenRowsCommand(TableModel* model, RangeVector cells, std::vector<int> new_hidden, bool select,
                           QUndoCommand* parent = nullptr);
    ~ApplyHiddenRowsCommand() override;
};

// The column twin of ApplyHiddenRowsCommand.
class ApplyHiddenColsCommand : public ApplyHiddenLinesCommand {
public:
    ApplyHiddenColsCommand(TableModel* model, RangeVector cells, std::vector<int> new_hidden, bool select,
                           QUndoCommand* parent = nullptr);
    ~ApplyHiddenColsCommand() override;
};
