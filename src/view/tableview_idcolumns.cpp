// ID columns: numbering the empty cells of the column labelled "id", and
// adding a numbered first column.

#include "tableview.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include <QtCore/QRegularExpression>
#include <QtGui/QUndoStack>

#include <QtCore/QReadLocker>

#include "analysisstep.h"
#include "insertcolscommand.h"
#include "insertrowscommand.h"
#include "memoryguard.h"
#include "setmodeldatacommand.h"
#include "tablemodel.h"

namespace {

// The decimal text of first + offset. Counted without wrapping: past the
// largest 64-bit number the IDs go on in the unsigned range, which a table
// of at most INT_MAX rows never leaves.
QString idText(qint64 first, qint64 offset)
{
    if (first < 0)
        return QString::number(first + offset);
    return QString::number(quint64(first) + quint64(offset));
}

// Numbers the empty cells of a long ID column (col, data rows from first)
// as the cell-by-cell step does, through one rewrite of their rows: true
// when done, refused or stopped; false leaves it to the cell-by-cell step.
bool updateManyIds(TableView& view, int col, int first, int data_rows)
{
    TableModel* table_model = view.getModel();
    // The column is read beside the window on a large table: the largest ID
    // and the places of the empty cells, which then take the next numbers
    // in row order in one rewrite of their rows. A stop changes nothing.
    // The list of the empty cells grows as they are met, each growth
    // weighed first with the old room it moves from: a column with few
    // empty cells takes little.
    qint64 largest = -1;
    std::vector<int> empty;
    bool const read = AnalysisStep::run(
        *table_model, QStringLiteral("Reading the ID column..."),
        [&](std::atomic<bool> const& stop) {
            MemoryGuard::Claim claim;
            TableData const& table = table_model->tableData;
            QReadLocker lock(&table.tableLock());
            for (int k = 0; k < data_rows; ++k) {
                if ((k & 0x7fff) == 0) {
                    if (stop.load())
                        return;
                    AnalysisStep::progress(k, data_rows);
                }
                QString const text = table.getValueModelLocked(first + k, col).toString();
                if (text.isEmpty()) {
                    if (empty.size() == empty.capacity()) {
                        std::size_t const grown =
                            std::min(std::max<std::size_t>(2 * empty.capacity(), 1024), std::size_t(data_rows));
                        auto const held = std::int64_t(empty.capacity() * sizeof(int));
                        if (!claim.fits(held + std::int64_t(grown * sizeof(int)), held))
                            throw std::bad_alloc();
                        empty.reserve(grown);
                    }
                    empty.push_back(k);
                    continue;
                }
                bool is_number = false;
                const qint64 id = text.toLongLong(&is_number, 10);
                if (is_number && id >= 0)
                    largest = std::max(largest, id);
            }
        },
        data_rows);
    if (!read)
        return true;
    CellRewrite rewrite;
    rewrite.make = [&](std::int64_t k, QString const& old) {
        if (!old.isEmpty())
            return old;
        auto const rank = std::lower_bound(empty.begin(), empty.end(), int(k)) - empty.begin();
        return idText(largest, 1 + qint64(rank));
    };
    CellBands const bands {CellBand {first, first + data_rows - 1, {{col, col}}}};
    // The selection stays as it is, on the first run and on every redo.
    return view.rewriteCellBands(bands, rewrite, QStringLiteral("change this column"), false,
                                 RewriteStep::selectingNothing());
}

// What numbering the empty cells of a column (col, data rows from first)
// cell by cell takes: for each row its old and new values in the step's
// lists and the undo step's copy of them, and an old text's storage (two
// bytes a character); for each empty cell its number's text and its row
// stored anew with the number in it, a block of the row's bytes.
std::int64_t cellByCellIdBytes(TableModel const& model, int col, int first, int data_rows)
{
    constexpr std::int64_t number_bytes = 48;
    TableData const& data = model.tableData;
    QReadLocker lock(&data.tableLock());
    int const cols = data.numModelColsLocked();
    std::string scratch;
    std::int64_t total = 0;
    for (int row = first; row < first + data_rows; ++row) {
        total += TableView::kCellByCellEditBytes;
        std::string_view const bytes = data.getValueModelUtf8Locked(row, col, scratch);
        if (!bytes.empty()) {
            total += 2 * std::int64_t(bytes.size());
            continue;
        }
        // A table that does not keep its rows as the model shows them
        // cannot tell a row's bytes: a cell edit's figure stands in.
        std::int64_t const row_bytes = data.modelRowSpanBytesLocked(row, 0, cols - 1);
        total += number_bytes + (row_bytes >= 0 ? row_bytes : TableView::kCellByCellEditBytes);
    }
    return total;
}

} // namespace

int TableView::idColumnIndex(QList<QString> const& labels)
{
    static const QRegularExpression id_label(QStringLiteral("^id$"), QRegularExpression::CaseInsensitiveOption);
    return int(labels.indexOf(id_label));
}

// Existing whole numbers of 0 or more count; the empty data cells get the
// next numbers in row order. One step, also when no cell was empty.
void TableView::updateIdColumn()
{
    if (!table_model)
        return;
    // A long column goes as one rewrite of the rows of its empty cells,
    // which weighs their places as it lists them and then the rows it
    // builds; cell by cell, a value or two for each row of the column until
    // the step is built.
    runUnlessOutOfMemory(QStringLiteral("change this column"), [&] { updateIdColumnOf(); });
}

void TableView::updateIdColumnOf()
{
    int const col = idColumnIndex(table_model->getAllColumnLabels());
    if (col < 0)
        return;
    int const first = table_model->numVisibleHeaderRows;
    int const data_rows = std::max(table_model->rowCountModel() - first, 0);
    if (data_rows >= many_cells_threshold && updateManyIds(*this, col, first, data_rows))
        return;
    weighCellStep(cellByCellIdBytes(*table_model, col, first, data_rows), 1);
    Range column(col, RangeType::COLUMN, RangeIndexType::MODEL);
    column.row = first;
    column.end_row = first + data_rows - 1;
    table_model->populateCellDataValues(column, false, true);
    column.prev_values.resize(std::size_t(data_rows));
    column.values.assign(column.prev_values.begin(), column.prev_values.end());

    qint64 largest = -1;
    for (QVariant const& value : column.values) {
        bool is_number = false;
        const qint64 id = value.toString().toLongLong(&is_number, 10);
        if (is_number && id >= 0)
            largest = std::max(largest, id);
    }
    qint64 given = 0;
    for (QVariant& value : column.values) {
        if (value.toString().isEmpty())
            value = idText(largest, 1 + given++);
    }
    RangeVector cells;
    cells.push_back(std::move(column));
    pushUndoCommand(new SetModelDataCommand(table_model, cells, false, true));
}

void TableView::addIdColumn(qint64 first_id)
{
    if (!table_model)
        return;
    // Weighed whole before the macro begins: a new column in every row and
    // a value for each, or, for a long column, each row built anew with its
    // number besides.
    bool const long_column = table_model->rowCountModel() >= many_cells_threshold;
    if (!runUnlessOutOfMemory(QStringLiteral("add this column"), [&] {
            weighCellStep(table_model->rowCountModel(),
                          kCellByCellEditBytes + (long_column ? sampledRowBytes(*table_model) : 0));
        }))
        return;
    // On a large table the new column's stored rows are built beside the
    // window before the step begins; a stop changes nothing.
    auto insert_column = std::make_unique<InsertColsCommand>(
        table_model, RangeVector {Range(0, RangeType::COLUMN, RangeIndexType::MODEL)}, 1, true, true);
    insert_column->setSelectionCells(table_model->selection);
    bool stopped = false;
    if (!runUnlessOutOfMemory(QStringLiteral("add this column"),
                              [&] {
                                  std::atomic<bool> stop {false};
                                  RewriteOutcome const outcome = insert_column->buildColumnRows(&stop);
                                  if (outcome == RewriteOutcome::OutOfMemory)
                                      throw std::bad_alloc();
                                  stopped = outcome == RewriteOutcome::Stopped;
                              })
        || stopped)
        return;
    undo_stack->beginMacro(QStringLiteral("Add ID Column"));
    pushUndoCommand(insert_column.release());

    // The label goes into the last header row, or the first row without
    // header rows; a table shorter than that gets the rows first.
    int const label_rows = std::max(table_model->numVisibleHeaderRows, 1);
    if (table_model->rowCount() < label_rows) {
        auto* insert_rows = new InsertRowsCommand(table_model, RangeVector {Range(0, 0, RangeIndexType::MODEL)},
                                                  label_rows - table_model->rowCount(), true, true);
        insert_rows->setSelectionCells(table_model->selection);
        pushUndoCommand(insert_rows);
    }

    int const data_rows = std::max(table_model->rowCountModel() - label_rows, 0);
    // A long column goes in as one rewrite of its rows, built beside the
    // window on a large table, as a write of many cells does; the
    // selection stays as the insert left it.
    if (data_rows + std::int64_t(1) >= many_cells_threshold) {
        CellRewrite rewrite;
        rewrite.make = [first_id](std::int64_t k, QString const&) {
            return k == 0 ? QStringLiteral("ID") : idText(first_id, k - 1);
        };
        rewrite.readsOldText = false;
        CellBands const bands {CellBand {label_rows - 1, label_rows - 1 + data_rows, {{0, 0}}}};
        // The open macro, which the stack owns and hands out as const only.
        auto* const macro = const_cast<QUndoCommand*>(undo_stack->command(undo_stack->count() - 1));
        int const children = macro->childCount();
        if (rewriteCellBands(bands, rewrite, QStringLiteral("add this column"), false,
                             RewriteStep::selectingNothing())) {
            undo_stack->endMacro();
            // Refused for want of memory (the user told), or dropped for a
            // reload: the column goes again, and the half step with it,
            // which a redo then drops.
            if (macro->childCount() == children) {
                undo();
                macro->setObsolete(true);
            }
            return;
        }
    }
    Range column(0, RangeType::COLUMN, RangeIndexType::MODEL);
    column.row = label_rows - 1;
    column.end_row = label_rows - 1 + data_rows;
    column.values.reserve(std::size_t(data_rows) + 1);
    column.values.emplace_back(QStringLiteral("ID"));
    for (int i = 0; i < data_rows; ++i)
        column.values.emplace_back(idText(first_id, i));
    RangeVector cells;
    cells.push_back(std::move(column));
    pushUndoCommand(new SetModelDataCommand(table_model, cells, false, true));

    undo_stack->endMacro();
}
