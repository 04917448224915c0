// Parsing the texts of selected cells as tables: each run of consecutive
// selected rows in one column is one table text, and its parsed rows are
// written back over the run's rows, spreading to the right over inserted or
// existing columns. One undo step. On a small table, a macro of the column
// insertions and one SetModelDataCommand; on a large one, the texts are
// parsed and the table's new rows built beside the window, and one
// ParseTableCommand inserts the columns and swaps the rows in.

#include "tableview.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <string_view>

#include <QtCore/QReadLocker>
#include <QtGui/QUndoStack>

#include "backgrounddisposal.h"
#include "columnrowsswap.h"
#include "heldrows.h"
#include "insertcolscommand.h"
#include "parsetablecommand.h"
#include "pastedcells.h"
#include "pastedtables.h"
#include "setmodeldatacommand.h"
#include "tablemodel.h"
#include "tabletexts.h"
#include "waitprogress.h"

namespace {

// One run of consecutive selected rows of a column, and what its text parsed
// into: row_count rows of col_count texts (relative to the parsed block's
// top-left cell; rows the text parsed into beyond the run's are dropped,
// short ones padded with empty texts).
struct BlockInfo {
    int first_row = 0;
    int row_count = 0;
    std::vector<QString> grid;
    int col_count = 1;

    QString const& text(int row, int col) const
    {
        static QString const none;
        return col < col_count ? grid[std::size_t(row) * std::size_t(col_count) + std::size_t(col)] : none;
    }
};

struct ColumnBlocks {
    int col = 0;
    std::vector<BlockInfo> blocks;
    int width = 1;
};

void parseBlockText(QByteArray const& text, QString const& format, QString const& delimiter, PastedCells& cells)
{
    if (format == QLatin1String("Auto-Detect Format")) {
        cells.clear();
        if (Utilities::containsMarkdownTable(text))
            Utilities::parseMarkdownTableByteArray(QByteArrayView(text), cells);
        else if (Utilities::containsHtmlTable(text))
            Utilities::parseHtmlTableByteArray(QByteArrayView(text), cells);
        else
            Utilities::parseCsvByteArray(QByteArrayView(text), cells, Utilities::detectDelimiterInByteArray(text),
                                         true);
        return;
    }
    TableTexts::parseAs(format, QByteArrayView(text), delimiter, cells);
}

BlockInfo parseBlock(TableModel const& model, int col, int first_row, int row_count, QString const& format,
                     QString const& delimiter)
{
    BlockInfo block;
    block.first_row = first_row;
    block.row_count = row_count;
    // The stored texts: a long cell is displayed cut short, and the parsed
    // values are written back over the source cells. Read as UTF-8 under one
    // hold of the lock, with no text object per cell; bytes that are not
    // UTF-8 parse as they are and read as the replacement character, as
    // their decoded text does.
    QByteArray text;
    {
        TableData const& data = model.tableData;
        QReadLocker lock(&data.tableLock());
        int const rows = data.numModelRowsLocked();
        bool const inside = col < data.numModelColsLocked();
        std::string scratch;
        for (int row = first_row; row < first_row + row_count; ++row) {
            if (row > first_row)
                text += '\n';
            if (inside && row < rows) {
                std::string_view const bytes = data.getValueModelUtf8Locked(row, col, scratch);
                text.append(bytes.data(), qsizetype(bytes.size()));
            }
        }
    }
    // Held compactly (runs of cells and their texts), not as a range a
    // cell: a whole column's text parses into millions of cells.
    PastedCells cells;
    parseBlockText(text, format, delimiter, cells);
    QByteArray().swap(text);
    if (!cells.isEmpty()) {
        cells.makeRelative();
        block.col_count = cells.lastCol() + 1;
    }
    block.grid.resize(std::size_t(row_count) * std::size_t(block.col_count));
    cells.forEachCell([&](qsizetype cell, qint64 row, qint64 col) {
        if (row >= row_count)
            return;
        block.grid[std::size_t(row) * std::size_t(block.col_count) + std::size_t(col)] = cells.texts().text(cell);
    });
    return block;
}

// The selected cells of each column as runs of consecutive rows (first row,
// last row), columns in ascending order: a row, column or block range covers
// its cells within the table's data, a single cell is taken as it is, and a
// cell covered twice counts once. Only the ranges' edges are listed, never a
// record per cell: a whole table is millions of cells.
std::map<int, std::vector<std::pair<int, int>>> selectedRowRuns(TableModel const& model)
{
    int const rows = model.rowCountModel();
    int const cols = model.columnCountModel();
    std::map<int, std::vector<std::pair<int, int>>> runs;
    for (Range const& range : model.selection) {
        int first_row = range.row;
        int last_row = range.row;
        int first_col = range.col;
        int last_col = range.col;
        switch (range.type) {
        case RangeType::CELL:
            break;
        case RangeType::ROW:
            first_col = std::max(range.col, 0);
            last_col = lastColIn(range, cols);
            break;
        case RangeType::COLUMN:
            first_row = std::max(range.row, 0);
            last_row = lastRowIn(range, rows);
            break;
        case RangeType::TABLE:
            first_row = std::max(range.row, 0);
            last_row = lastRowIn(range, rows);
            first_col = std::max(range.col, 0);
            last_col = lastColIn(range, cols);
            break;
        case RangeType::INVALID:
            continue;
        }
        if (first_row > last_row)
            continue;
        for (int col = first_col; col <= last_col; ++col)
            runs[col].push_back({first_row, last_row});
    }
    for (auto& [col, spans] : runs) {
        std::sort(spans.begin(), spans.end());
        // Spans that overlap or meet make one run.
        std::size_t kept = 0;
        for (std::size_t i = 1; i < spans.size(); ++i) {
            if (std::int64_t(spans[i].first) <= std::int64_t(spans[kept].second) + 1)
                spans[kept].second = std::max(spans[kept].second, spans[i].second);
            else
                spans[++kept] = spans[i];
        }
        spans.resize(kept + 1);
    }
    return runs;
}

// The selected cells' columns, each split into runs of consecutive rows,
// parsed; stopped (empty) once stopped(done cells) answers true.
std::vector<ColumnBlocks> parseColumns(TableModel const& model, QString const& format, QString const& delimiter,
                                       std::function<bool(std::int64_t)> const& stopped)
{
    std::vector<ColumnBlocks> columns;
    std::int64_t done = 0;
    for (auto const& [col, spans] : selectedRowRuns(model)) {
        ColumnBlocks& column = columns.emplace_back();
        column.col = col;
        for (auto const& [first, last] : spans) {
            if (stopped(done))
                return {};
            int const count = last - first + 1;
            column.blocks.push_back(parseBlock(model, col, first, count, format, delimiter));
            column.width = std::max(column.width, column.blocks.back().col_count);
            done += count;
        }
    }
    return columns;
}

// Where each parsed column's block is written: its first model column after
// any insertion (the columns of the parsed columns before it move on by the
// columns inserted after them).
std::vector<int> writtenAt(std::vector<ColumnBlocks> const& columns, bool insert_new_columns)
{
    std::vector<int> targets(columns.size(), 0);
    int offset = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        targets[i] = columns[i].col + offset;
        if (insert_new_columns)
            offset += columns[i].width - 1;
    }
    return targets;
}

// The rectangle a block writes: model rows top..bottom, columns
// left..left + width - 1 (after any insertion).
struct Written {
    int top = 0;
    int bottom = 0;
    int left = 0;
    int width = 1;
    BlockInfo const* block = nullptr;
};

// The parsed texts as the table's rows made anew, beside the window: the
// columns inserted after the parsed columns (each (col, count) of inserts,
// none when overwriting) and the written rectangles in one build. A cell
// that no rectangle writes keeps its bytes, or takes those of the cell it
// moves on from; a written cell takes its text's bytes unless every text
// written there reads as the cell does. Rectangles written later (of parsed columns further
// right) win where they meet.
RewriteOutcome buildParsedRows(TableModel const& model, std::vector<ColumnBlocks> const& columns,
                               std::vector<int> const& targets, std::vector<std::pair<int, int>> const& inserts,
                               std::atomic<bool>* stop, HeldRows& held)
{
    std::vector<Written> rects;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        for (BlockInfo const& block : columns[i].blocks)
            rects.push_back(
                {block.first_row, block.first_row + block.row_count - 1, targets[i], columns[i].width, &block});
    }
    // Model column after the inserts -> the column it held before them (-1:
    // a new one), from the first column an insert moves on.
    int const table_cols = model.columnCountRaw();
    int added = 0;
    for (auto const& [col, count] : inserts)
        added += count;
    std::vector<int> old_of;
    int first_moved = table_cols + added;
    if (!inserts.empty()) {
        std::map<int, int> after;
        for (auto const& [col, count] : inserts)
            after[col] = count;
        first_moved = after.begin()->first + 1;
        for (int col = 0; col < table_cols; ++col) {
            old_of.push_back(col);
            auto const found = after.find(col);
            if (found != after.end())
                old_of.insert(old_of.end(), std::size_t(found->second), -1);
        }
    }

    // Bands: with inserts, every row of the table from the first written or
    // moved column on; otherwise the rows between the rectangles' edges,
    // each over the columns the rectangles there write. Each band's
    // rectangles by their top row (between edges, every one covers the
    // whole band).
    CellBands bands;
    std::vector<std::vector<std::size_t>> band_rects;
    if (!inserts.empty()) {
        int left = first_moved;
        int right = table_cols + added - 1;
        int bottom = model.rowCountRaw() - 1;
        for (Written const& rect : rects) {
            left = std::min(left, rect.left);
            right = std::max(right, rect.left + rect.width - 1);
            bottom = std::max(bottom, rect.bottom);
        }
        bands.push_back({0, bottom, {{left, right}}});
        std::vector<std::size_t>& all = band_rects.emplace_back();
        for (std::size_t k = 0; k < rects.size(); ++k)
            all.push_back(k);
        std::stable_sort(all.begin(), all.end(),
                         [&](std::size_t a, std::size_t b) { return rects[a].top < rects[b].top; });
    } else {
        std::vector<int> edges;
        for (Written const& rect : rects) {
            edges.push_back(rect.top);
            edges.push_back(rect.bottom + 1);
        }
        std::sort(edges.begin(), edges.end());
        edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
        // Rectangles by their top row, for a walk down the edges.
        std::vector<std::size_t> by_top(rects.size());
        for (std::size_t k = 0; k < rects.size(); ++k)
            by_top[k] = k;
        std::stable_sort(by_top.begin(), by_top.end(),
                         [&](std::size_t a, std::size_t b) { return rects[a].top < rects[b].top; });
        std::vector<std::size_t> active;
        std::size_t next = 0;
        for (std::size_t e = 0; e + 1 < edges.size(); ++e) {
            int const top = edges[e];
            int const bottom = edges[e + 1] - 1;
            std::erase_if(active, [&](std::size_t k) { return rects[k].bottom < top; });
            while (next < by_top.size() && rects[by_top[next]].top <= top)
                active.push_back(by_top[next++]);
            if (active.empty())
                continue;
            // In writing order: parsed columns left to right, each one's
            // blocks top to bottom.
            std::vector<std::size_t> order = active;
            std::sort(order.begin(), order.end());
            std::vector<std::pair<int, int>> spans;
            for (std::size_t k : order)
                spans.push_back({rects[k].left, rects[k].left + rects[k].width - 1});
            std::sort(spans.begin(), spans.end());
            std::vector<std::pair<int, int>> runs;
            for (auto const& span : spans) {
                if (!runs.empty() && span.first <= runs.back().second + 1)
                    runs.back().second = std::max(runs.back().second, span.second);
                else
                    runs.push_back(span);
            }
            bands.push_back({top, bottom, std::move(runs)});
            band_rects.push_back(std::move(order));
        }
    }

    CellRewrite rewrite;
    rewrite.stop = stop;
    // As a write of each cell: a text that changes the cell puts its own
    // bytes in.
    rewrite.keepsBytesReadingAsText = false;
    // The inserted columns move the cells after them on, empty ones too: a
    // row the inserts reach into grows by them.
    rewrite.copiesKeepRowLength = true;
    bool const moves = !inserts.empty();
    // The rectangles that cover the row being built, in writing order: each
    // band's rows are built top to bottom, so the band's rectangles (by their
    // top row) join as the rows reach them and leave once passed. A cell
    // then looks at those alone, not at every rectangle of a selection of
    // thousands of runs.
    std::size_t covering_band = bands.size();
    int covering_row = -1;
    std::size_t next_rect = 0;
    std::vector<std::size_t> covering;
    auto coveringRow = [&](std::size_t band, int row) -> std::vector<std::size_t> const& {
        if (band != covering_band || row < covering_row) {
            covering_band = band;
            next_rect = 0;
            covering.clear();
        }
        if (row == covering_row)
            return covering;
        covering_row = row;
        std::vector<std::size_t> const& by_top = band_rects[band];
        std::erase_if(covering, [&](std::size_t k) { return rects[k].bottom < row; });
        bool joined = false;
        for (; next_rect < by_top.size() && rects[by_top[next_rect]].top <= row; ++next_rect) {
            if (rects[by_top[next_rect]].bottom >= row) {
                covering.push_back(by_top[next_rect]);
                joined = true;
            }
        }
        if (joined)
            std::sort(covering.begin(), covering.end());
        return covering;
    };
    rewrite.makeFromCells = [&](std::size_t band, int row, int col, CellRewrite::TextOfCell const& text, QString& out,
                                std::pair<int, int>& from) {
        int const old = !moves || col < first_moved ? col
            : std::size_t(col) < old_of.size()      ? old_of[std::size_t(col)]
                                                    : col - added;
        // The rectangles' texts are written one after the other, each over
        // what the one before left: the cell keeps its bytes while each text
        // reads as the cell does, and takes the last text's bytes once one
        // does not.
        QString const* last = nullptr;
        bool changes = false;
        QString held_text;
        bool read = false;
        for (std::size_t k : coveringRow(band, row)) {
            Written const& rect = rects[k];
            if (col < rect.left || col >= rect.left + rect.width)
                continue;
            last = &rect.block->text(row - rect.top, col - rect.left);
            if (!changes) {
                if (!read) {
                    held_text = old >= 0 ? text(row, old) : QString();
                    read = true;
                }
                changes = *last != held_text;
            }
        }
        if (changes) {
            out = *last;
            return CellRewrite::Made::Text;
        }
        if (old == col)
            return CellRewrite::Made::Kept;
        if (old < 0) {
            out.clear();
            return CellRewrite::Made::Text;
        }
        from = {row, old};
        return CellRewrite::Made::Copied;
    };
    RewriteOutcome const outcome = model.tableData.rewriteModelCells(rewrite, &bands, held);
    if (outcome != RewriteOutcome::Built)
        return outcome;
    // A text written past the table grows it, as the rewrite counts; an
    // empty one written into the empty lines shown after it grows nothing.
    // But a write of each cell shows the columns it reaches past the grid's
    // last one first, and where the grid shows no empty columns after the
    // table, those become the table's own, empty or not.
    int cols_needed = 0;
    for (Written const& rect : rects)
        cols_needed = std::max(cols_needed, rect.left + rect.width);
    int const shown_cols = model.columnCount();
    if (shown_cols <= table_cols && cols_needed > shown_cols + added) {
        held.tableRowsNeeded = std::max(held.tableRowsNeeded, model.rowCountRaw());
        held.tableColumnsNeeded = std::max(held.tableColumnsNeeded, cols_needed);
        held.rowsNeeded = std::max(held.rowsNeeded, held.tableRowsNeeded);
        held.columnsNeeded = std::max(held.columnsNeeded, held.tableColumnsNeeded);
    }
    return outcome;
}

// What a parse takes a selected cell: its text, its parsed texts and the
// table's rows made anew beside the window, 84 to 99 bytes measured (short
// cells of a whole table or of scattered blocks). Written cell by cell: a
// source cell's text, its parse and its old value, about 95 bytes, and each
// cell written, its parsed text and the step's new value (a column's of a
// block in one range), about 125; 210 to 230 a cell that parses into one,
// 150 a written cell where each parses into four. Weighed so that neither
// way is weighed under its peak nor at more than twice it.
constexpr std::int64_t kBuiltRowsCellBytes = 140;
constexpr std::int64_t kCellByCellSourceBytes = 135;
constexpr std::int64_t kCellByCellWrittenBytes = 185;
constexpr std::int64_t kCellByCellBytes = kCellByCellSourceBytes + kCellByCellWrittenBytes;

// A large table is parsed, and its rows made anew, beside the window, and so
// are many cells of a small one: parsed and written on the window's thread,
// a hundred thousand cells hold it for about 0.4 s.
bool parsedBeside(TableModel const& model, std::int64_t cells)
{
    constexpr std::int64_t beside_cells = 100'000;
    return ColumnRowsSwap::worthBuilding(model) || (model.tableData.storesAsRows(true) && cells >= beside_cells);
}

// Whether the rows that hold the parsed texts can be built in one pass: over
// a table whose model shows every stored line (one that conceals lines goes
// on to the inserts and writes of each cell).
bool rowsBuildable(TableModel const& model, bool read_only)
{
    TableData const& data = model.tableData;
    return !read_only && !data.isTransposed() && data.numConcealedCols(false) == 0 && data.numConcealedRows(false) == 0;
}

} // namespace

void TableView::parseSelectedCellContentsAsTable(QString const& format, QString const& delimiter,
                                                 bool insert_new_columns)
{
    if (!table_model)
        return;
    runUnlessOutOfMemory(QStringLiteral("parse these cells"), [&] {
        // The way it will go decides the figure; a build that turns out
        // not to be possible weighs the writes of each cell before them.
        std::int64_t const cells = selectedDataCells();
        bool const builds = parsedBeside(*table_model, cells) && rowsBuildable(*table_model, read_only);
        weighCellStep(cells, builds ? kBuiltRowsCellBytes : kCellByCellBytes);
        parseSelectedCellContentsAsTableOf(format, delimiter, insert_new_columns);
    });
}

void TableView::parseSelectedCellContentsAsTableOf(QString const& format, QString const& delimiter,
                                                   bool insert_new_columns)
{
    TableData const& data = table_model->tableData;
    // A small table's way: the inserts, then a write of each cell.
    auto writeParsedCells = [&](std::vector<ColumnBlocks> const& columns) {
        if (columns.empty())
            return;
        std::vector<int> const targets = writtenAt(columns, insert_new_columns);
        // A text that parses into several cells writes each of them: the
        // step is weighed again by the cells it writes, before it changes
        // anything.
        std::int64_t sources = 0;
        std::int64_t written = 0;
        for (ColumnBlocks const& column : columns) {
            for (BlockInfo const& block : column.blocks) {
                sources += block.row_count;
                written += std::int64_t(block.row_count) * column.width;
            }
        }
        weighCellStep(1, sources * kCellByCellSourceBytes + written * kCellByCellWrittenBytes);

        undo_stack->beginMacro(QStringLiteral("Parse Selected Cell Contents as Table"));
        if (insert_new_columns) {
            // Right to left, so that every column is still at its own index when
            // the columns right of it are inserted.
            for (auto column = columns.rbegin(); column != columns.rend(); ++column) {
                if (column->width <= 1)
                    continue;
                RangeVector where {Range(column->col, RangeType::COLUMN, RangeIndexType::MODEL)};
                pushUndoCommand(new InsertColsCommand(table_model, std::move(where), column->width - 1, false, false));
            }
        }

        RangeVector writes;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            ColumnBlocks const& column = columns[i];
            // The block's whole rectangle is written: short rows are padded
            // with empty cells, rows beyond the block are dropped. One range
            // for each of its columns, its values in a list: a range a cell
            // would take several hundred bytes a cell. Blocks of one parsed
            // column never meet, and a later parsed column still writes
            // over an earlier one where they do.
            for (BlockInfo const& block : column.blocks) {
                for (int c = 0; c < column.width; ++c) {
                    Range& range = writes.emplace_back(targets[i] + c, RangeType::COLUMN, RangeIndexType::MODEL);
                    range.row = block.first_row;
                    range.end_row = block.first_row + block.row_count - 1;
                    range.values.reserve(std::size_t(block.row_count));
                    for (int r = 0; r < block.row_count; ++r)
                        range.values.emplace_back(block.text(r, c));
                }
            }
        }
        if (!writes.empty())
            pushUndoCommand(new SetModelDataCommand(table_model, std::move(writes), false, true));
        undo_stack->endMacro();
    };
    if (!parsedBeside(*table_model, selectedDataCells())) {
        std::vector<ColumnBlocks> const columns =
            parseColumns(*table_model, format, delimiter, [](std::int64_t) { return false; });
        writeParsedCells(columns);
        return;
    }

    // The columns go in as counted; the rows that hold them are built here
    // in one pass where they can be.
    bool const may_build = rowsBuildable(*table_model, read_only);
    std::atomic<bool> stop {false};
    std::int64_t const cells = std::max<std::int64_t>(selectedDataCells(), 1);
    auto stopped = [&](std::int64_t done) {
        WaitProgress::setProportion(float(0.5 * double(done) / double(cells)));
        return stop.load(std::memory_order_relaxed);
    };
    std::vector<ColumnBlocks> columns;
    std::vector<std::pair<int, int>> inserts;
    HeldRows held;
    RewriteOutcome outcome = RewriteOutcome::Unsupported;
    quint64 const generation = data.loadGeneration();
    table_model->runStoppableReadingStep(tr("Parsing the cells..."), stop, [&] {
        columns = parseColumns(*table_model, format, delimiter, stopped);
        if (columns.empty() || !may_build)
            return;
        std::vector<int> const targets = writtenAt(columns, insert_new_columns);
        if (insert_new_columns) {
            // Right to left, so that every column is still at its own index
            // when the columns right of it are inserted.
            for (auto column = columns.rbegin(); column != columns.rend(); ++column) {
                if (column->width <= 1)
                    continue;
                if (column->col >= table_model->columnCountRaw())
                    return;
                inserts.push_back({column->col, column->width - 1});
            }
        }
        try {
            outcome = buildParsedRows(*table_model, columns, targets, inserts, &stop, held);
        } catch (std::exception const&) {
            outcome = RewriteOutcome::OutOfMemory;
        }
    });
    if (stop.load() || data.loadGeneration() != generation || outcome == RewriteOutcome::Stopped) {
        // What the parse read and built goes back beside the window.
        BackgroundDisposal::dispose(std::move(columns));
        BackgroundDisposal::dispose(std::move(held));
        return;
    }
    if (outcome == RewriteOutcome::OutOfMemory) {
        BackgroundDisposal::dispose(std::move(columns));
        throw std::bad_alloc();
    }
    if (outcome != RewriteOutcome::Built) {
        // Weighed for a build of rows, which could not be made (inserts
        // past the stored columns).
        if (may_build)
            weighCellStep(selectedDataCells(), kCellByCellBytes);
        writeParsedCells(columns);
        BackgroundDisposal::dispose(std::move(columns));
        return;
    }
    // The written columns, fitted as a write of their cells fits them.
    RangeVector written;
    std::vector<int> const targets = writtenAt(columns, insert_new_columns);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        Range& range = written.emplace_back(targets[i], RangeType::COLUMN, RangeIndexType::MODEL);
        range.end_col = targets[i] + columns[i].width - 1;
    }
    BackgroundDisposal::dispose(std::move(columns));
    auto* command = new ParseTableCommand(table_model, std::move(held), std::move(inserts), std::move(written));
    command->setText(QStringLiteral("Parse Selected Cell Contents as Table"));
    pushUndoCommand(command);
}
