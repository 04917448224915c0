// The column lookup: values of a source table joined into this one by key
// texts, as one undo step.

#include "tableview.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include <QtCore/QHash>
#include <QtCore/QReadLocker>

#include "backgrounddisposal.h"
#include "columnlookupcommand.h"
#include "columnrowsswap.h"
#include "heaptrim.h"
#include "heldrows.h"
#include "memoryguard.h"
#include "tabledata.h"
#include "tablemodel.h"
#include "waitprogress.h"

namespace {

// Source rows read at a time.
constexpr int kLookupBatch = 65536;

QString const kLookupAction = QStringLiteral("look up these values");

// What the hash of source keys holds per key beside the key's characters
// (two bytes each): the entry with its share of the buckets, and the text's
// header with the allocator's rounding.
constexpr std::int64_t kKeyEntryBytes = 88;
// A text's header with the allocator's rounding.
constexpr std::int64_t kTextHeaderBytes = 40;
// What an inserted column adds to each row of the table: the cell's end
// offset, with room for the row's growth.
constexpr std::int64_t kInsertedCellBytes = 8;
// What a row widened by new columns takes beside its bytes: each row is made
// anew, and the blocks it leaves stay with the program's heap (measured in
// the window: 160 bytes a row of five million rows of about 140 bytes).
constexpr std::int64_t kWidenedRowBytes = 24;
// Rows whose stored bytes stand for all of them.
constexpr int kRowSamples = 64;

// What `cells` looked-up cells holding `chars` characters in all take until
// and after their step is pushed: each value in the list handed to the step
// and the old value it keeps (TableView::cellWritesBytes), the new text with
// its header, and its characters twice in the lists and once more as the
// bytes the table stores.
std::int64_t lookupCellsBytes(std::int64_t cells, std::int64_t chars)
{
    return TableView::cellWritesBytes(cells, kTextHeaderBytes) + 3 * std::max<std::int64_t>(chars, 0);
}

// `part` of the total over the share `done` of `all` that it was measured on.
std::int64_t projected(std::int64_t part, std::int64_t done, std::int64_t all)
{
    if (done <= 0 || all <= done)
        return part;
    return std::int64_t(double(part) * double(all) / double(done));
}

} // namespace

std::int64_t TableView::sampledRowBytes(TableModel const& model)
{
    int const rows = model.rowCountModel();
    int const cols = model.columnCountModel();
    if (rows <= 0 || cols <= 0)
        return 0;
    QReadLocker lock(&model.tableData.tableLock());
    int const samples = std::min(rows, kRowSamples);
    std::int64_t bytes = 0;
    for (int i = 0; i < samples; ++i)
        bytes += std::max<std::int64_t>(
            model.tableData.modelRowSpanBytesLocked(int(std::int64_t(i) * rows / samples), 0, cols - 1), 0);
    return bytes / samples;
}

void TableView::columnLookup(TableModel* source, int source_key_col, std::vector<int> source_value_cols, int key_col,
                             int value_col, bool insert_columns, QString mismatch_text)
{
    if (!table_model || !source || read_only || source_value_cols.empty())
        return;
    // A concealed or missing column arrives as -1: it names no cells, and a
    // lookup that silently dropped one value column would write the others
    // into the wrong destination columns.
    bool const any_negative =
        std::any_of(source_value_cols.begin(), source_value_cols.end(), [](int col) { return col < 0; });
    if (source_key_col < 0 || any_negative || key_col < 0 || value_col < 0)
        return;
    if (key_col >= table_model->columnCountModel())
        return;

    int const source_cols = source->columnCountModel();
    if (source_key_col >= source_cols
        || std::any_of(source_value_cols.begin(), source_value_cols.end(),
                       [source_cols](int col) { return col >= source_cols; }))
        return;

    // The lookup weighs what it holds against the room there is when it
    // begins, less what other running steps take meanwhile (its claim tells
    // them what it expects): before it reads the source, with the number of
    // keys and cells alone, and again after each batch, with the texts read
    // so far projected over the rest. In a memory cgroup an allocation past
    // the room does not fail: the system ends the program.
    enum class Built { Cells, Rows, Nothing, TooLarge, Stopped };
    // What a build of the written rows that did not finish leaves the step
    // to do (cells: write them one by one).
    auto const unbuilt = [](RewriteOutcome outcome) {
        switch (outcome) {
        case RewriteOutcome::Stopped:
            return Built::Stopped;
        case RewriteOutcome::OutOfMemory:
            return Built::TooLarge;
        default:
            return Built::Cells;
        }
    };
    MemoryGuard::Claim claim;
    claim.availableBytes();
    int const source_rows = source->rowCountModel();
    int const rows = table_model->rowCountModel();
    std::int64_t const matches_bytes = std::int64_t(std::max(rows, 0)) * std::int64_t(sizeof(int));
    RangeVector cells;
    HeldRows held;
    // Whether each written column takes any text, for values written past
    // the table's columns.
    std::vector<bool> filled;
    // Whether the values are written as the table's rows made anew (a table
    // stored row by row takes them so, see TableData::rewriteModelCells):
    // values over the table's own columns or past them (the step shows the
    // columns it writes as a write of each cell shows them).
    int const value_cols = int(source_value_cols.size());
    int const table_cols = table_model->columnCountModel();
    bool const turned = table_model->tableData.isTransposed();
    bool const rewrites = !insert_columns && !turned;
    // New columns within the table or at its end, of a table that conceals
    // no column: the rows are made as they read once the columns are in,
    // each cell from the new columns on taking the bytes of the cell it
    // moves on from.
    bool const rewrites_inserted =
        insert_columns && !turned && value_col <= table_cols && table_model->tableData.numConcealedCols(false) == 0;
    // New columns past the table's end, empty columns between: no cell
    // stands at or after them to move on, so the rows are made with the
    // values in the empty columns there, as a write of each cell makes
    // them once the insert has shown the columns.
    bool const rewrites_past =
        insert_columns && !turned && value_col > table_cols && table_model->tableData.numConcealedCols(false) == 0;
    // Where the insert takes its columns in one pass over the stored rows,
    // every row it changes is made here too, those that take values as they
    // read after the step: the insert then swaps them in, and no row is
    // rebuilt on the window's thread. Among concealed columns the stored
    // rows are made with their new cells filled at once.
    std::vector<int> raw_points;
    std::vector<int> raw_sources;
    bool const blocks = insert_columns && !turned && value_col <= table_cols
        && table_model->columnBlocksRaw({value_col}, value_cols, {}, raw_points, raw_sources) && raw_points.size() == 1;
    bool const inserts_whole = rewrites_inserted && blocks;
    bool const inserts_among_concealed = !rewrites_inserted && blocks;
    // A turned table stores each of its columns as a row: each written
    // column is one stored row made anew, or a new one.
    bool const writes_turned = turned && (!insert_columns || value_col <= table_cols);
    bool const as_rows = rewrites || rewrites_inserted || rewrites_past || inserts_among_concealed || writes_turned;
    bool whole = false;
    // Reading the keys and values costs about a microsecond a row: from
    // the rows of a large table on, the build runs beside the window with
    // progress and Cancel. It reads both tables and writes only `cells`;
    // nothing is pushed until it has ended.
    bool const beside = std::max(source_rows, rows) >= TableData::kOffThreadRows;
    std::atomic<bool> stop {false};
    std::int64_t const work = std::int64_t(source_rows) + 2 * std::int64_t(std::max(rows, 0));
    auto stopped = [&](std::int64_t done) {
        if (!beside)
            return false;
        WaitProgress::setProportion(float(double(done) / double(std::max<std::int64_t>(work, 1))));
        return stop.load(std::memory_order_relaxed);
    };
    auto build = [&]() -> Built {
        if (!claim.fits(std::int64_t(source_rows) * kKeyEntryBytes + matches_bytes))
            return Built::TooLarge;
        // Key text to the last source row that holds it. Every source row
        // takes part, header rows included. The values are read from the
        // source's stored texts as they are written, so no list of values is
        // kept per key and a long text arrives whole.
        QHash<QString, int> source_row_of;
        source_row_of.reserve(source_rows);
        // Read a batch of rows at a time: a read-only source reads its file
        // in strips rather than a cell at a time.
        std::vector<int> batch;
        std::int64_t key_chars = 0;
        for (int first = 0; first < source_rows; first += kLookupBatch) {
            if (stopped(first))
                return Built::Stopped;
            batch.clear();
            for (int row = first; row < std::min(source_rows, first + kLookupBatch); ++row)
                batch.push_back(row);
            std::vector<QString> const keys = source->tableData.getModelColumnTexts(source_key_col, batch);
            for (std::size_t i = 0; i < keys.size(); ++i) {
                key_chars += keys[i].size();
                source_row_of.insert(keys[i], batch[i]);
            }
            std::int64_t const read = std::int64_t(first) + std::int64_t(batch.size());
            std::int64_t const held = std::int64_t(source_row_of.size()) * kKeyEntryBytes + 2 * key_chars;
            if (!claim.fits(projected(held, read, source_rows) + matches_bytes))
                return Built::TooLarge;
        }
        if (source_row_of.isEmpty())
            return Built::Nothing;

        // For each row of this table: the source row of its key, -1 when it
        // has none, -2 when the row takes the mismatch text.
        int const data_start = std::max(table_model->numVisibleHeaderRows, 0);
        bool const use_mismatch = !mismatch_text.isEmpty();
        std::vector<int> matches(std::size_t(std::max(rows, 0)), -1);
        int first_written = -1;
        int last_written = -1;
        for (int row = 0; row < rows; ++row) {
            if ((row & (kLookupBatch - 1)) == 0 && stopped(std::int64_t(source_rows) + row))
                return Built::Stopped;
            QString const key = table_model->tableData.getValueModel(row, key_col).toString();
            auto const found = source_row_of.constFind(key);
            int& match = matches[std::size_t(row)];
            if (found != source_row_of.constEnd()) {
                match = found.value();
            } else if (use_mismatch && row >= data_start && !key.isEmpty()) {
                match = -2;
            } else {
                continue;
            }
            if (first_written < 0)
                first_written = row;
            last_written = row;
        }
        source_row_of = {};
        // Nothing to write: no undo step.
        if (first_written < 0)
            return Built::Nothing;

        // One column range per value column over the written rows. A row in
        // between that takes nothing keeps its text: the empty text of a new
        // column, or the text the cell holds. New columns make every row of
        // the table anew.
        std::int64_t const span = std::int64_t(last_written) - first_written + 1;
        std::int64_t const all_cells = span * std::int64_t(source_value_cols.size());
        // Every row widened, whether the insert makes the rows the values
        // leave alone or they are made with the written ones (the written
        // rows hold the values' bytes and new cells beside what the
        // rewrite's figure below counts).
        std::int64_t const widened = insert_columns && !turned && !rewrites_past ? std::int64_t(rows)
                * (TableView::sampledRowBytes(*table_model) + kWidenedRowBytes
                   + std::int64_t(source_value_cols.size()) * kInsertedCellBytes)
                                                                                 : 0;
        // Values written over the table's own columns or into new ones go in
        // as its stored rows made anew: the written rows are built here, and
        // the step swaps them with the table's, keeping no old values. On a
        // turned table the written columns' rows hold an end offset for each
        // cell, and the values' bytes three times while a row is made (the
        // new cells, the row laid out, its block).
        std::int64_t const rewritten = (rewrites || rewrites_inserted || rewrites_past) && !turned
            ? span * (TableView::sampledRowBytes(*table_model) + kWidenedRowBytes)
            : writes_turned ? all_cells * kInsertedCellBytes
                            : 0;
        auto fitsWith = [&](std::int64_t built_cells, std::int64_t chars) {
            std::int64_t const all_chars = std::max<std::int64_t>(projected(chars, built_cells, all_cells), 0);
            // Each value held for the rows is a slot of its column's list
            // and a text.
            std::int64_t const listed = all_cells * (std::int64_t(sizeof(QVariant)) + kTextHeaderBytes) + 2 * all_chars;
            std::int64_t const values =
                as_rows ? listed + (writes_turned ? 3 * all_chars : 0) : lookupCellsBytes(all_cells, all_chars);
            return claim.fits(values + widened + rewritten + matches_bytes);
        };
        if (!fitsWith(0, 0))
            return Built::TooLarge;
        int const dest_cols = table_model->columnCountModel();
        std::int64_t built_cells = 0;
        std::int64_t value_chars = 0;
        cells.reserve(source_value_cols.size());
        for (std::size_t i = 0; i < source_value_cols.size(); ++i) {
            int const col = value_col + int(i);
            Range column(col, RangeType::COLUMN, RangeIndexType::MODEL);
            column.row = first_written;
            column.end_row = last_written;
            column.values.reserve(std::size_t(span));
            // The source texts of the matched rows, read a batch at a time.
            std::vector<QString> found;
            std::size_t next_found = 0;
            int batch_end = first_written;
            for (int row = first_written; row <= last_written; ++row) {
                if (row == batch_end) {
                    if (stopped(std::int64_t(source_rows) + rows
                                + built_cells / std::max<std::int64_t>(std::int64_t(source_value_cols.size()), 1)))
                        return Built::Stopped;
                    if (built_cells > 0 && !fitsWith(built_cells, value_chars))
                        return Built::TooLarge;
                    batch.clear();
                    batch_end = std::min(last_written + 1, row + kLookupBatch);
                    for (int r = row; r < batch_end; ++r) {
                        if (matches[std::size_t(r)] >= 0)
                            batch.push_back(matches[std::size_t(r)]);
                    }
                    found = source->tableData.getModelColumnTexts(source_value_cols[i], batch);
                    next_found = 0;
                }
                int const match = matches[std::size_t(row)];
                if (match >= 0) {
                    value_chars += found[next_found].size();
                    column.values.emplace_back(std::move(found[next_found++]));
                } else if (match == -2) {
                    value_chars += mismatch_text.size();
                    column.values.emplace_back(mismatch_text);
                } else if (insert_columns || col >= dest_cols) {
                    column.values.emplace_back(QString());
                } else {
                    QVariant held = table_model->tableData.getStoredValueModel(row, col);
                    value_chars += held.toString().size();
                    column.values.emplace_back(std::move(held));
                }
                ++built_cells;
            }
            cells.push_back(std::move(column));
        }
        if (!fitsWith(built_cells, value_chars))
            return Built::TooLarge;
        if (!as_rows)
            return Built::Cells;
        if (inserts_among_concealed || writes_turned) {
            // The text of each written cell: a row that takes nothing keeps
            // what its cell holds.
            TableData::WrittenText const text = [&](int row, int i, QString& out) {
                if (matches[std::size_t(row)] == -1)
                    return false;
                out = cells[std::size_t(i)].values[std::size_t(row - first_written)].toString();
                return true;
            };
            std::atomic<bool> const* const stop_flag = beside ? &stop : nullptr;
            RewriteOutcome const outcome = turned
                ? table_model->tableData.buildTurnedColumnRows(value_col, value_cols, first_written, last_written,
                                                               insert_columns, text, held, stop_flag)
                : table_model->tableData.buildInsertedColumnRows(raw_points.front(), value_cols, first_written,
                                                                 last_written, text, held, stop_flag);
            if (outcome != RewriteOutcome::Built)
                return unbuilt(outcome);
            whole = inserts_among_concealed;
            return Built::Rows;
        }
        if ((rewrites || rewrites_past) && table_model->tableData.numConcealedCols(false) == 0) {
            for (Range const& column : cells)
                filled.push_back(std::any_of(column.values.begin(), column.values.end(),
                                             [](QVariant const& value) { return !value.toString().isEmpty(); }));
        }
        // Each written cell takes its value; a row that takes nothing keeps
        // the text it holds, bytes and all (an inserted cell stays empty).
        CellBands bands(1);
        bands[0].firstRow = first_written;
        bands[0].lastRow = last_written;
        bands[0].runs.push_back({value_col, (rewrites_inserted ? table_cols : value_col) + value_cols - 1});
        CellRewrite rewrite;
        rewrite.stop = beside ? &stop : nullptr;
        rewrite.makeFromCells = [&](std::size_t, int row, int col, CellRewrite::TextOfCell const&, QString& out,
                                    std::pair<int, int>& from) {
            if (col >= value_col + value_cols) {
                from = {row, col - value_cols};
                return CellRewrite::Made::Copied;
            }
            if (matches[std::size_t(row)] == -1) {
                if (!rewrites_inserted)
                    return CellRewrite::Made::Kept;
                out.clear();
            } else {
                out = cells[std::size_t(col - value_col)].values[std::size_t(row - first_written)].toString();
            }
            return CellRewrite::Made::Text;
        };
        RewriteOutcome const outcome = table_model->tableData.rewriteModelCells(rewrite, &bands, held);
        if (outcome != RewriteOutcome::Built)
            return unbuilt(outcome);
        if (inserts_whole) {
            RewriteOutcome const completed =
                ColumnRowsSwap::completeRows(*table_model, ColumnRowPlan::insertBlocks(raw_points, value_cols, {}),
                                             value_cols, held, beside ? &stop : nullptr);
            if (completed == RewriteOutcome::Stopped)
                return Built::Stopped;
            if (completed == RewriteOutcome::OutOfMemory)
                return Built::TooLarge;
            whole = completed == RewriteOutcome::Built;
        }
        return Built::Rows;
    };

    Built built = Built::Nothing;
    bool const ran = runUnlessOutOfMemory(kLookupAction, [&] {
        if (!beside) {
            built = build();
            return;
        }
        // A reload begun by other means meanwhile would leave values for a
        // table that is gone.
        quint64 const generation = table_model->tableData.loadGeneration();
        table_model->runStoppableReadingStep(tr("Looking up values..."), stop, [&] { built = build(); });
        if (stop.load() || table_model->tableData.loadGeneration() != generation)
            built = Built::Stopped;
    });
    if (built == Built::Stopped) {
        // What the lookup read goes back beside the window.
        BackgroundDisposal::dispose(std::move(cells));
        BackgroundDisposal::dispose(std::move(held));
        return;
    }
    if (!ran || built == Built::TooLarge) {
        cells = {};
        held.clear();
        // What the lookup built goes back to the system, not only to the heap.
        if (std::size_t(std::max(source_rows, rows)) >= HeapTrim::kRowsWorthTrim)
            HeapTrim::schedule();
        if (ran)
            showNotEnoughMemory(kLookupAction);
        return;
    }
    if (built == Built::Nothing)
        return;
    if (built == Built::Rows) {
        // The values are in the rows: they go back beside the window.
        BackgroundDisposal::dispose(std::move(cells));
        auto* command = new ColumnLookupCommand(table_model, std::move(held), value_col, value_cols, insert_columns,
                                                table_model->selection, whole);
        command->setFilledColumns(std::move(filled));
        pushUndoCommand(command);
        return;
    }
    pushUndoCommand(
        new ColumnLookupCommand(table_model, std::move(cells), table_model->selection, insert_columns, false));
}
