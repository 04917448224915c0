// Times table operations on a large file in a table view (offscreen). The
// file is loaded the way the program loads it (on a load thread of its own
// when it is large), the whole ninth column (the notes of the standard
// benchmark file) is selected, and each named operation is pushed, undone
// and redone; then it is undone and the undo stack emptied, so that every
// operation starts from the file as loaded. A few operations first prepare
// the table, untimed (another selection, hidden rows, clipboard contents),
// and put it back afterwards ("paste-column" pastes the whole city column,
// copied beforehand, over the notes). One line per operation:
//   op=… push_s=… push_cpu_s=… undo_s=… redo_s=… step_mb=… peak_mb=… steps=…
// push: the operation as a command slot calls it, which builds and pushes
// its undo step (push_cpu_s: the processor time of all threads meanwhile);
// undo and redo: that step. step_mb: the growth of the heap's allocated bytes
// and of the blocks that row arenas have mapped (a many-cell edit keeps the
// changed bytes of its rows in blocks of its own arena) from before the push
// to after it: what the undo step keeps (and what the storage grows by when a
// row first needs more room). The heap is
// not handed back to the system between operations, as in the program: the
// first touch of memory new to the process is dear on some virtual machines
// and would otherwise dominate the push. steps: the undo
// steps pushed (0 for an operation that found nothing to do; undo and redo
// are then not timed). peak_mb: the process's largest resident size from
// the push to the end of the redo, the loaded table's included (the figure
// to hold against the file's size). The reshape and transposition of
// 100,000 cells select their own block first; the operations ending in
// "-all" run on the whole table, selected as Ctrl+A selects it: besides the
// empty, upper-case, trim and series ones, "type-all" types "q" and Return
// as keystrokes, both in its push (the key opens the cell editor, Return
// writes the text into every selected cell), "stamp-all" places the present moment in ISO 8601,
// "copy-main-all", "uuid-all", "random-int-all", "random-double-all",
// "append-all" and "prepend-all" make the calls of their notes-column
// namesakes, and "replace-all-table" replaces "alpha" in the selected cells,
// as the replace bar searches by default when several cells are selected.
// The look-only operations (copies, finds) push nothing: their push_s is
// the time of the operation itself; for "highlight" it is the mean time of
// one scroll step's highlight of the visible matches. Clipboard contents
// that a paste reads are put there before the timer starts.
// The GUI thread's longest hold: the longest time it went without turning
// its event loop (a timer due every millisecond notes each turn), for the
// load (load_hold_s, its end in the view included) and for each push, undo
// and redo (push_hold_s, undo_hold_s, redo_hold_s). A step that waits for a
// thread of its own turns the loop all along; shown counts the progress
// dialogs that the operation's waits showed (after half a second each).
// "delete-all-after-stats" selects the whole table as Ctrl+A does, which
// starts the selection's sum and mean on the model's worker as the status
// bar asks for them, waits half a second with the event loop turning, then
// empties the cells: its push_s counts that half second, its push_hold_s is
// the longest the GUI thread went without turning meanwhile, the Delete
// included. "edit-after-stats" does the same with a write of one cell in
// place of the Delete, as typing into the main cell does.
// "sort" sorts the rows by the notes column, "save" writes the table to a
// file in a temporary folder as Save As does. The last line gives the
// process's resident size before the view was made (rss_before_open_mb),
// with the table loaded (rss_open_mb), and after the view and its table were
// deleted and their rows freed on the disposal thread (rss_closed_mb).
// The end of the load in the view: load_s runs from the start of the load
// to the moment the GUI thread is idle again after it (the rows in the
// display, the view shown and laid out); grow_s is the part from the first
// rows the display takes in to that moment, grow_hold_s its longest hold and
// grow_steps the inserts of rows it took. With --read-only the view opens
// the file read-only, from an index of the file. Without OPs the file is
// loaded twice, the display growing in steps as the program grows it and
// then in one call, one "end=" line each, and the ratios of the stepped
// figures to those of the one call.
// "insert-rows-before-all", "insert-rows-after-all", "insert-rows-3-all",
// "duplicate-rows-all" and "duplicate-rows-3-all" add rows next to every row
// of the whole table (1 or 3 each), as the main window's commands do;
// "insert-cols-before-all", "insert-cols-after-all", "insert-cols-3-all",
// "duplicate-cols-all" and "duplicate-cols-3-all" the same with columns;
// "remove-cols-alternate" removes every other column (its undo puts back
// as many runs of columns as it removed). "parse-all" parses the whole
// table's cells as tables (the format detected, new columns inserted);
// "parse-eighth" parses every eighth cell of the notes column, each a run
// of its own, split at its spaces into new columns.
// "transpose-cells-all" and "reshape-col-4-all" (column-wise, four values
// a column), their "-scattered" kin (with "reshape-row-4-scattered") over
// the command sweep's scattered selection, and "transpose-table-fit" run
// with column fitting on, as the
// program's settings have it by default; "row-heights-all" sets every row's
// height. "move-to-filtered" and "dup-to-filtered" move (duplicate) the
// whole notes column one column right while a filter on it conceals the rows
// whose notes hold no "a"; "move-to-turned" and "dup-to-turned" the notes row
// of the turned table one row down; "move-to-past" and "dup-to-past" the notes
// column to a column past those shown ("move-to-past-shown" and
// "dup-to-past-shown" with two empty rows and columns shown after the data,
// as the window shows them); "transpose-cells-past" and
// "reshape-row-4-past" the notes column with a cell past the data (on the
// first of two empty lines shown after it, as the window shows them);
// "transpose-cells-filtered" and "reshape-col-4-filtered" the notes column
// of the filtered table (both grow the table); "transpose-cells-filtered-past"
// and "reshape-row-4-filtered-past" the same with a cell of a row past the
// lines the filtered table shows (selected before the filter concealed rows);
// "transpose-cells-overlap" the notes column as two stretches, each with a
// cell cut out, that share the column's middle half (turned, they reach past
// the columns shown). "dup-to-before-cut-all" duplicates the whole table,
// selected as Ctrl+A selects it with one cell cut out and the main cell on
// its middle row, to the first row (the cells above the main cell's row
// land on it); "dup-to-before-cells" the same with every tenth notes cell
// selected as a single cell, the main cell the last;
// "move-to-cols-hidden-all" moves the whole table, every column hidden (two
// empty columns shown), down to its middle row ("dup-to-cols-hidden-all"
// duplicates it); "sort-cells-v-column"
// sorts the cells of the notes column selected by a header click,
// "sort-cells-h-all" those of the whole table across its rows,
// "sort-cells-turned-row" those of the notes row of the turned table. With --growth the operations run on two files,
// the second of four times the rows of the first (as make-csv writes them), one line each:
//   growth op=… rows=… rows4=… cols=… cols4=… push_s=… push4_s=… push_ratio=… push_cpu_ratio=… undo_s=… undo4_s=…
//   undo_ratio=… redo_s=… redo4_s=… redo_ratio=… hold4_s=…
// a step whose time grows with the rows shows ratios near 4, one that grows
// with their square near 16 (push_cpu_ratio: that of the push's processor
// time, steadier on a busy machine); hold4_s is the longest hold at the
// larger size.
// usage: table_ops [--read-only] FILE [OP…]   (OP: see `table_ops` without arguments)
//        table_ops --growth FILE FILE_OF_4X_ROWS OP…

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <malloc.h>
#include <time.h>

#include <QtCore/QDateTime>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QUndoStack>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include "backgrounddisposal.h"
#include "benchkeys.h"
#include "benchmodel.h"
#include "benchutil.h"
#include "benchview.h"
#include "datetext.h"
#include "filterdata.h"
#include "quickedit.h"
#include "rowarena.h"
#include "tabledelegate.h"
#include "tablemodel.h"
#include "tableview.h"
#include "waitprogressdialog.h"

namespace {

constexpr int notes_column = 8;

// Where "save" writes.
QString savePath()
{
    static QTemporaryDir folder;
    return folder.filePath(QStringLiteral("saved.csv"));
}

using Operation = std::function<void(TableView&)>;

// Replaces the selection with the block rows r0..r1 x columns c0..c1, its
// top-left cell the main cell: for the operations timed on a given number
// of cells rather than on the whole notes column.
void selectBlock(TableView& view, int r0, int c0, int r1, int c1)
{
    Range block(RangeType::TABLE, RangeIndexType::MODEL);
    block.row = r0;
    block.col = c0;
    block.end_row = r1;
    block.end_col = c1;
    block.has_main_cell = true;
    block.main_cell_row = 0;
    block.main_cell_col = 0;
    RangeVector selection {block};
    view.getModel()->setSelection(selection, true);
}

FindReplaceQuery replaceQuery(bool in_selection)
{
    FindReplaceQuery query;
    query.mode = FindReplaceQuery::REPLACE_QUERY;
    query.find_text = QStringLiteral("alpha");
    query.replace_text = QStringLiteral("omega");
    query.in_selected_cells = in_selection;
    return query;
}

// The id of the last row of the benchmark file, as a whole cell: the only
// match is in the last row.
FindReplaceQuery lastRowQuery(TableView const& view)
{
    FindReplaceQuery query;
    query.mode = FindReplaceQuery::FIND_QUERY;
    query.find_text = QString::number(view.getModel()->rowCountModel() - 1);
    query.whole_cell = true;
    return query;
}

// One scroll step after another down the table while the find/replace bar
// highlights "alpha" with previews; the mean time of one step's highlight.
double highlightPerScrollStep(TableView& view)
{
    FindReplaceQuery query = replaceQuery(false);
    query.highlight_matches = true;
    query.preview_replace = true;
    view.setContext(Context::FIND_REPLACE);
    view.onFindReplaceEdited(query);
    QScrollBar* bar = view.verticalScrollBar();
    constexpr int steps = 200;
    QElapsedTimer timer;
    qint64 total_ns = 0;
    for (int i = 1; i <= steps; ++i) {
        bar->setValue(bar->value() + 24 * 50);
        QCoreApplication::processEvents();
        timer.start();
        view.updateFindReplaceMatches();
        total_ns += timer.nsecsElapsed();
    }
    view.onFindReplaceClosed();
    view.setContext(Context::NONE);
    std::printf("highlight_ms_per_step=%.3f\n", double(total_ns) / steps / 1e6);
    return double(total_ns) / steps / 1e9;
}

// Text that pastes as 100,000 cells: 10,000 lines of 10 tab-separated
// values.
void put100kCellsOnClipboard(TableView&)
{
    QByteArray text;
    text.reserve(10'000 * 80);
    for (int row = 0; row < 10'000; ++row) {
        for (int col = 0; col < 10; ++col) {
            if (col > 0)
                text += '\t';
            text += "v" + QByteArray::number(row) + "." + QByteArray::number(col);
        }
        text += '\n';
    }
    QGuiApplication::clipboard()->setText(QString::fromUtf8(text));
}

void selectNotesColumn(TableModel& model);

// Every other column, from the first: as many runs of columns as the
// table's columns halved.
void selectAlternateColumns(TableView& view)
{
    RangeVector selection;
    for (int col = 0; col < view.getModel()->columnCountModel(); col += 2)
        selection.push_back(Range(col, RangeType::COLUMN, RangeIndexType::MODEL));
    selection.front().has_main_cell = true;
    selection.front().main_cell_index = 0;
    view.getModel()->setSelection(selection, true);
}

// Every eighth cell of the notes column, each one alone in its run of rows.
void selectEveryEighthNote(TableView& view)
{
    RangeVector selection;
    for (int row = 0; row < view.getModel()->rowCountModel(); row += 8)
        selection.push_back(Range(row, notes_column, RangeIndexType::MODEL));
    selection.front().has_main_cell = true;
    selection.front().main_cell_row = 0;
    selection.front().main_cell_col = notes_column;
    view.getModel()->setSelection(selection, true);
}

// The city column, before the notes, copied whole: pasted over the notes
// column it changes every row.
void copyCityColumn(TableView& view)
{
    Range column(notes_column - 1, RangeType::COLUMN, RangeIndexType::MODEL);
    column.has_main_cell = true;
    column.main_cell_index = 0;
    RangeVector selection {column};
    view.getModel()->setSelection(selection, true);
    view.copyCells(false);
    selectNotesColumn(*view.getModel());
}

// The main window keeps the view's context (whether a cell is being edited);
// for the typing, the view keeps its own, as the window would set it, and
// goes back to the one it had.
QMetaObject::Connection context_added;
QMetaObject::Connection context_removed;
Context context_before = Context::NONE;

void selectEntireTableForTyping(TableView& view)
{
    view.selectEntireTable();
    context_before = view.getContext();
    context_added = QObject::connect(&view, &AbstractTableView::addContextSignal, &view,
                                     [&view](Context bit) { view.setContext(view.getContext() | bit); });
    context_removed = QObject::connect(&view, &AbstractTableView::removeContextSignal, &view,
                                       [&view](Context bit) { view.setContext(view.getContext() & ~bit); });
}

void endTyping(TableView& view)
{
    QObject::disconnect(context_added);
    QObject::disconnect(context_removed);
    view.setContext(context_before);
}

// "q" typed into the grid, then Return into the cell editor that the key
// opened: Return leaves the editor for the grid, which commits the edit.
void typeIntoSelectedCells(TableView& view)
{
    Bench::sendKey(&view, Qt::Key_Q, QStringLiteral("q"));
    // The editor sits in whichever grid holds the main cell (the frozen
    // header row's strip for a main cell in the header row).
    QuickEdit* editor = nullptr;
    for (QuickEdit* open : view.findChildren<QuickEdit*>()) {
        if (open->isVisible())
            editor = open;
    }
    if (!editor) {
        std::fprintf(stderr, "no cell editor opened\n");
        return;
    }
    Bench::sendKey(editor, Qt::Key_Return, QString());
}

// The text of the cell that edit-after-stats writes, put back afterwards.
QString edited_cell_text;

// Column fitting on, as the program's settings have it by default (a bare
// view has it off), with the whole table selected as Ctrl+A selects it.
void selectEntireTableFitted(TableView& view)
{
    view.setAutoFitColWidth(true, false);
    view.selectEntireTable();
}

void stopFitting(TableView& view)
{
    view.setAutoFitColWidth(false, false);
}

// Column fitting on, with a scattered selection as the command sweep makes
// it: three disjoint blocks, one with a cell cut out, and a lone cell; the
// main cell in the first block.
void selectScatteredFitted(TableView& view)
{
    view.setAutoFitColWidth(true, false);
    TableModel& model = *view.getModel();
    int const rows = model.rowCountModel();
    int const cols = model.columnCountModel();
    RangeVector ranges;
    auto block = [&](int row, int col, int end_row, int end_col) -> Range& {
        Range range(row, col, RangeIndexType::MODEL);
        range.type = RangeType::TABLE;
        range.end_row = std::min(end_row, rows - 1);
        range.end_col = std::min(end_col, cols - 1);
        return ranges.emplace_back(range);
    };
    Range& first = block(1, 0, rows / 3, 2);
    first.has_main_cell = true;
    first.main_cell_row = 1;
    first.main_cell_col = 0;
    block(rows / 3 + 2, 4, rows - 2, 5);
    Range& third = block(2, 7, rows / 4, 8);
    third.excluded_rows.push_back(3);
    third.excluded_cols.push_back(8);
    ranges.push_back(Range(rows - 1, 3, RangeIndexType::MODEL));
    model.setSelection(ranges, true);
}

// A filter on the notes column that conceals the rows whose notes hold no
// "a", the notes column selected whole again.
void concealRowsWithoutA(TableView& view)
{
    TableModel& model = *view.getModel();
    FilterData filter;
    filter.range = Range(notes_column, RangeType::COLUMN, RangeIndexType::RAW);
    filter.filter_string = QStringLiteral("*a*");
    filter.convertFilterStrToRegexList();
    model.setAndApplyFilterList({filter});
    selectNotesColumn(model);
}

// The same with a cell, on its own, two rows past the rows the filtered
// table shows: the rows it conceals leave the cell past the grid.
void concealRowsWithoutAAndSelectACellPast(TableView& view)
{
    concealRowsWithoutA(view);
    TableModel& model = *view.getModel();
    RangeVector selection = model.selection;
    selection.push_back(Range(model.rowCountModel() + 1, 0, RangeIndexType::MODEL));
    model.setSelection(selection, true);
}

// The notes column as two stretches that share the rows of its middle
// half, a cell cut out of each: the first three quarters less the second
// cell, and the last three quarters less the last cell.
void selectNotesAsStretchesThatShareCells(TableView& view)
{
    TableModel& model = *view.getModel();
    int const rows = model.rowCountModel();
    Range first(notes_column, RangeType::COLUMN, RangeIndexType::MODEL);
    first.end_row = rows * 3 / 4;
    first.has_main_cell = true;
    first.main_cell_index = 0;
    first.excluded_rows.push_back(1);
    Range second(notes_column, RangeType::COLUMN, RangeIndexType::MODEL);
    second.row = rows / 4;
    second.end_row = rows - 1;
    second.excluded_rows.push_back(rows - 1);
    RangeVector selection {first, second};
    model.setSelection(selection, true);
}

void showEveryRow(TableView& view)
{
    view.getModel()->setAndApplyFilterList({});
}

void showNoEmptyLines(TableView& view)
{
    view.setNumBufferRows(0);
    view.setNumBufferCols(0);
}

// The table turned, its notes row selected whole.
void turnAndSelectNotesRow(TableView& view)
{
    view.transposeTable();
    Range row(notes_column, RangeType::ROW, RangeIndexType::MODEL);
    row.has_main_cell = true;
    row.main_cell_index = 0;
    RangeVector selection {row};
    view.getModel()->setSelection(selection, true);
}

void turnBack(TableView& view)
{
    view.transposeTable();
    view.clearUndoStack();
}

// The notes column and one cell in the first column past the data, on the
// first of the two empty rows and columns the window shows after the data by
// default (where a click can select it).
void selectNotesAndACellPastTheData(TableView& view)
{
    view.setNumBufferRows(2);
    view.setNumBufferCols(2);
    TableModel& model = *view.getModel();
    Range column(notes_column, RangeType::COLUMN, RangeIndexType::MODEL);
    column.has_main_cell = true;
    column.main_cell_index = 0;
    RangeVector selection {column, Range(model.rowCountModel(), 0, RangeIndexType::MODEL)};
    model.setSelection(selection, true);
}

// The whole table selected as Ctrl+A selects it, the main cell on the
// middle row, and one cell cut out of it as Alt+click cuts it.
void selectAllLessACellMainInTheMiddle(TableView& view)
{
    TableModel& model = *view.getModel();
    Range all(RangeType::TABLE, RangeIndexType::MODEL);
    all.has_main_cell = true;
    all.main_cell_row = model.rowCountModel() / 2;
    all.main_cell_col = 0;
    all.excluded_rows.push_back(3);
    all.excluded_cols.push_back(2);
    RangeVector selection {all};
    model.setSelection(selection, true);
}

// A hundred thousand single cells, every tenth row of the notes column, as
// a step that selects its cells one by one leaves them; the main cell the
// last.
void selectEveryTenthNoteAsCells(TableView& view)
{
    TableModel& model = *view.getModel();
    RangeVector selection;
    int const rows = std::min(model.rowCountModel(), 1'000'000);
    for (int row = 0; row < rows; row += 10)
        selection.emplace_back(row, notes_column, RangeIndexType::MODEL);
    selection.back().has_main_cell = true;
    model.setSelection(std::move(selection), true);
}

// Every column hidden, the whole table selected as Ctrl+A selects it.
void hideEveryColumnAndSelectAll(TableView& view)
{
    view.setNumBufferRows(2);
    view.setNumBufferCols(2);
    Range all(RangeType::TABLE, RangeIndexType::MODEL);
    all.has_main_cell = true;
    all.main_cell_row = 0;
    all.main_cell_col = 0;
    RangeVector selection {all};
    view.getModel()->setSelection(selection, true);
    view.hideSelectedColumns();
    view.clearUndoStack();
    view.selectEntireTable();
}

void showEveryColumn(TableView& view)
{
    view.showAllHiddenColumns();
    view.clearUndoStack();
    showNoEmptyLines(view);
}

// The two empty rows and columns the window shows after the data by
// default, the notes column selected whole again.
void showEmptyLinesAndSelectNotes(TableView& view)
{
    view.setNumBufferRows(2);
    view.setNumBufferCols(2);
    selectNotesColumn(*view.getModel());
}

// Untimed steps around an operation: before it, after the notes column is
// selected, and after its undo.
struct Preparation {
    Operation prepare;
    Operation restore;
};

std::map<std::string, Preparation> const& preparations()
{
    static const std::map<std::string, Preparation> table {
        {"paste-100k", {put100kCellsOnClipboard, {}}},
        {"paste-column", {copyCityColumn, {}}},
        {"delete-all", {[](TableView& view) { view.selectEntireTable(); }, {}}},
        {"upper-all", {[](TableView& view) { view.selectEntireTable(); }, {}}},
        {"trim-all", {[](TableView& view) { view.selectEntireTable(); }, {}}},
        {"series-all", {[](TableView& view) { view.selectEntireTable(); }, {}}},
        {"type-all", {selectEntireTableForTyping, endTyping}},
        {"copy-main-all", {[](TableView& view) { view.selectEntireTable(); }, {}}},
        {"stamp-all", {[](TableView& view) { view.selectEntireTable(); }, {}}},
        {"uuid-all", {[](TableView& view) { view.selectEntireTable(); }, {}}},
        {"random-int-all", {[](TableView& view) { view.selectEntireTable(); }, {}}},
        {"random-double-all", {[](TableView& view) { view.selectEntireTable(); }, {}}},
        {"append-all", {[](TableView& view) { view.selectEntireTable(); }, {}}},
        {"prepend-all", {[](TableView& view) { view.selectEntireTable(); }, {}}},
        {"replace-all-table", {[](TableView& view) { view.selectEntireTable(); }, {}}},
        {"insert-rows-before-all", {[](TableView& view) { view.selectEntireTable(); }, {}}},
        {"insert-rows-after-all", {[](TableView& view) { view.selectEntireTable(); }, {}}},
        {"insert-rows-3-all", {[](TableView& view) { view.selectEntireTable(); }, {}}},
        {"duplicate-rows-all", {[](TableView& view) { view.selectEntireTable(); }, {}}},
        {"duplicate-rows-3-all", {[](TableView& view) { view.selectEntireTable(); }, {}}},
        {"transpose-cells-all", {selectEntireTableFitted, stopFitting}},
        {"reshape-col-4-all", {selectEntireTableFitted, stopFitting}},
        {"transpose-cells-scattered", {selectScatteredFitted, stopFitting}},
        {"reshape-row-4-scattered", {selectScatteredFitted, stopFitting}},
        {"reshape-col-4-scattered", {selectScatteredFitted, stopFitting}},
        {"row-heights-all", {[](TableView& view) { view.selectEntireTable(); }, {}}},
        {"move-to-filtered", {concealRowsWithoutA, showEveryRow}},
        {"dup-to-filtered", {concealRowsWithoutA, showEveryRow}},
        {"move-to-turned", {turnAndSelectNotesRow, turnBack}},
        {"dup-to-turned", {turnAndSelectNotesRow, turnBack}},
        {"dup-to-before-cut-all", {selectAllLessACellMainInTheMiddle, {}}},
        {"dup-to-before-cells", {selectEveryTenthNoteAsCells, {}}},
        {"move-to-cols-hidden-all", {hideEveryColumnAndSelectAll, showEveryColumn}},
        {"dup-to-cols-hidden-all", {hideEveryColumnAndSelectAll, showEveryColumn}},
        {"sort-cells-h-all", {[](TableView& view) { view.selectEntireTable(); }, {}}},
        {"sort-cells-turned-row", {turnAndSelectNotesRow, turnBack}},
        {"transpose-cells-past", {selectNotesAndACellPastTheData, showNoEmptyLines}},
        {"reshape-row-4-past", {selectNotesAndACellPastTheData, showNoEmptyLines}},
        {"transpose-cells-filtered", {concealRowsWithoutA, showEveryRow}},
        {"move-to-past-shown", {showEmptyLinesAndSelectNotes, showNoEmptyLines}},
        {"dup-to-past-shown", {showEmptyLinesAndSelectNotes, showNoEmptyLines}},
        {"reshape-col-4-filtered", {concealRowsWithoutA, showEveryRow}},
        {"transpose-cells-filtered-past", {concealRowsWithoutAAndSelectACellPast, showEveryRow}},
        {"reshape-row-4-filtered-past", {concealRowsWithoutAAndSelectACellPast, showEveryRow}},
        {"transpose-cells-overlap", {selectNotesAsStretchesThatShareCells, {}}},
        {"transpose-table-fit", {[](TableView& view) { view.setAutoFitColWidth(true, false); }, stopFitting}},
        {"insert-cols-before-all", {[](TableView& view) { view.selectEntireTable(); }, {}}},
        {"insert-cols-after-all", {[](TableView& view) { view.selectEntireTable(); }, {}}},
        {"insert-cols-3-all", {[](TableView& view) { view.selectEntireTable(); }, {}}},
        {"duplicate-cols-all", {[](TableView& view) { view.selectEntireTable(); }, {}}},
        {"duplicate-cols-3-all", {[](TableView& view) { view.selectEntireTable(); }, {}}},
        {"remove-cols-alternate", {selectAlternateColumns, {}}},
        {"parse-all", {[](TableView& view) { view.selectEntireTable(); }, {}}},
        {"parse-eighth", {selectEveryEighthNote, {}}},
        {"edit-after-stats",
         {{},
          [](TableView& view) {
              TableModel& model = *view.getModel();
              model.setData(model.index(0, notes_column), edited_cell_text);
          }}},
        // The first half of the rows selected: the other half is hidden.
        {"hide-all-but-rows",
         {[](TableView& view) {
              selectBlock(view, 0, notes_column, view.getModel()->rowCountModel() / 2 - 1, notes_column);
          },
          {}}},
        // Every second row hidden beforehand; the whole column selected shows
        // them all.
        {"show-in-selection-rows",
         {[](TableView& view) {
              TableModel& model = *view.getModel();
              std::vector<int> odd;
              for (int r = 1; r < model.rowCountRaw(); r += 2)
                  odd.push_back(r);
              model.setAndApplyHiddenRowsList(odd);
              Range column(notes_column, RangeType::COLUMN, RangeIndexType::MODEL);
              column.has_main_cell = true;
              column.main_cell_index = 0;
              RangeVector selection {column};
              model.setSelection(selection, true);
          },
          [](TableView& view) { view.getModel()->setAndApplyHiddenRowsList({}); }}},
    };
    return table;
}

// The whole table selected as Ctrl+A selects it, the status bar's sum and
// mean asked for as the window asks for them, and half a second of the event
// loop.
void selectAllAndWaitWhileStatsRun(TableView& view)
{
    view.selectEntireTable();
    view.getModel()->updateStatusBarStatsInBackground();
    QEventLoop wait;
    QTimer::singleShot(500, &wait, &QEventLoop::quit);
    wait.exec();
}

// The time that highlight measured, reported in place of the call's.
double measured_seconds = -1;

std::map<std::string, Operation> const& operations()
{
    static const std::map<std::string, Operation> table {
        {"sort", [](TableView& view) { view.sortRowsOrCols(Axis::VERTICAL, SortType::ASCENDING); }},
        {"save", [](TableView& view) { view.getModel()->saveCSV(savePath(), true, false); }},
        {"replace-all", [](TableView& view) { view.replaceAll(replaceQuery(false)); }},
        {"replace-next-in-selection", [](TableView& view) { view.replaceNextMatch(replaceQuery(true), true); }},
        {"find-last-row", [](TableView& view) { view.findNextMatch(lastRowQuery(view), true); }},
        {"highlight", [](TableView& view) { measured_seconds = highlightPerScrollStep(view); }},
        {"markdown-copy", [](TableView& view) { view.copyCellsToMarkdown(false); }},
        {"html-copy", [](TableView& view) { view.copyCellsToHtml(false); }},
        {"copy", [](TableView& view) { view.copyCells(false); }},
        {"paste-100k", [](TableView& view) { view.pasteCells(); }},
        {"paste-column", [](TableView& view) { view.pasteCells(); }},
        {"upper", [](TableView& view) { view.upperCase(); }},
        {"lower", [](TableView& view) { view.lowerCase(); }},
        {"title", [](TableView& view) { view.titleCase(); }},
        {"trim", [](TableView& view) { view.trimSelectedCells(); }},
        {"left", [](TableView& view) { view.keepOnlyLeftPartOfCells(5); }},
        {"delete", [](TableView& view) { view.deleteCells(); }},
        {"delete-all", [](TableView& view) { view.deleteCells(); }},
        {"delete-all-after-stats",
         [](TableView& view) {
             selectAllAndWaitWhileStatsRun(view);
             view.deleteCells();
         }},
        {"edit-after-stats",
         [](TableView& view) {
             selectAllAndWaitWhileStatsRun(view);
             TableModel& model = *view.getModel();
             edited_cell_text = model.tableData.getValueModel(0, notes_column).toString();
             model.setData(model.index(0, notes_column), QStringLiteral("x"));
         }},
        {"upper-all", [](TableView& view) { view.upperCase(); }},
        {"trim-all", [](TableView& view) { view.trimSelectedCells(); }},
        {"series-all", [](TableView& view) { view.fillSelectedCellsWithSeries(QStringLiteral("1 1"), false, false); }},
        {"type-all", typeIntoSelectedCells},
        {"copy-main-all", [](TableView& view) { view.copyMainCellContentsToAllSelectedCells(); }},
        // The stamp command's moment is taken when the command starts.
        {"stamp-all",
         [](TableView& view) {
             view.populateCells(Utilities::convertDateTimeToString(QDateTime::currentDateTime(),
                                                                   DateTimeFormatType::ISO_8601, QString()),
                                RangeVector());
         }},
        {"uuid-all",
         [](TableView& view) { view.fillCellsWithUuids(false, false, UuidType::RANDOM_V4, RangeVector()); }},
        {"random-int-all",
         [](TableView& view) {
             view.placeRandomValuesInt({{1, 1'000'000}}, {}, RangeVector());
         }},
        {"random-double-all",
         [](TableView& view) {
             view.placeRandomValuesDouble({{0.0, 1000.0}}, {}, RangeVector());
         }},
        {"append-all", [](TableView& view) { view.appendSingleValueToSelectedCells(QStringLiteral("x")); }},
        {"prepend-all", [](TableView& view) { view.prependSingleValueToSelectedCells(QStringLiteral("x")); }},
        {"replace-all-table", [](TableView& view) { view.replaceAll(replaceQuery(true)); }},
        // Rows next to every row of the whole table, as the main window's
        // commands of these names make them.
        {"insert-rows-before-all", [](TableView& view) { view.insertRows(1, true); }},
        {"insert-rows-after-all", [](TableView& view) { view.insertRows(1, false); }},
        {"insert-rows-3-all", [](TableView& view) { view.insertRows(3, true); }},
        {"duplicate-rows-all", [](TableView& view) { view.duplicateRows(false, 1); }},
        {"duplicate-rows-3-all", [](TableView& view) { view.duplicateRows(false, 3); }},
        // Columns next to every column of the whole table: each stored row
        // gains cells for all of them.
        {"insert-cols-before-all", [](TableView& view) { view.insertCols(1, true); }},
        {"insert-cols-after-all", [](TableView& view) { view.insertCols(1, false); }},
        {"insert-cols-3-all", [](TableView& view) { view.insertCols(3, true); }},
        {"duplicate-cols-all", [](TableView& view) { view.duplicateColumns(false, 1); }},
        {"duplicate-cols-3-all", [](TableView& view) { view.duplicateColumns(false, 3); }},
        {"remove-cols-alternate", [](TableView& view) { view.removeCols(1, RangeVector()); }},
        {"parse-all",
         [](TableView& view) {
             view.parseSelectedCellContentsAsTable(QStringLiteral("Auto-Detect Format"), QString(), true);
         }},
        {"parse-eighth",
         [](TableView& view) {
             view.parseSelectedCellContentsAsTable(QStringLiteral("Delimiter"), QStringLiteral(" "), true);
         }},
        {"copy-main", [](TableView& view) { view.copyMainCellContentsToAllSelectedCells(); }},
        {"append", [](TableView& view) { view.appendSingleValueToSelectedCells(QStringLiteral("x")); }},
        {"prepend", [](TableView& view) { view.prependSingleValueToSelectedCells(QStringLiteral("x")); }},
        {"series", [](TableView& view) { view.fillSelectedCellsWithSeries(QStringLiteral("1 1"), false, false); }},
        {"uuid", [](TableView& view) { view.fillCellsWithUuids(false, false, UuidType::RANDOM_V4, RangeVector()); }},
        {"random-int",
         [](TableView& view) {
             view.placeRandomValuesInt({{1, 1'000'000}}, {}, RangeVector());
         }},
        {"random-double",
         [](TableView& view) {
             view.placeRandomValuesDouble({{0.0, 1000.0}}, {}, RangeVector());
         }},
        {"remove-empty-rows", [](TableView& view) { view.removeEmptyRows(false); }},
        // The whole notes column removed, and moved one place to the right.
        {"remove-column", [](TableView& view) { view.removeCols(1, RangeVector()); }},
        {"move-column", [](TableView& view) { view.moveColContentsRelative(1); }},
        {"sort-cells", [](TableView& view) { view.sortSelectedCells(Axis::VERTICAL, SortType::ASCENDING); }},
        {"remove-duplicate-rows", [](TableView& view) { view.removeDuplicateRows(false); }},
        {"hide-all-but-rows", [](TableView& view) { view.hideAllButSelectedRows(); }},
        {"show-in-selection-rows", [](TableView& view) { view.showHiddenRowsInSelection(); }},
        {"remove-up", [](TableView& view) { view.removeCells(true, true); }},
        {"insert-down", [](TableView& view) { view.insertCells(true); }},
        {"join-vertical", [](TableView& view) { view.joinSelectedCellsVertically(QStringLiteral(" ")); }},
        {"transpose-table", [](TableView& view) { view.transposeTable(); }},
        // The file's first column is labelled "id": the update numbers its
        // empty cells (none in a generated file, still one step).
        {"update-id", [](TableView& view) { view.updateIdColumn(); }},
        {"add-id", [](TableView& view) { view.addIdColumn(1); }},
        // 100,000 cells of the notes column laid out as two columns of
        // 50,000, over the notes and status columns.
        {"reshape-100k",
         [](TableView& view) {
             selectBlock(view, 0, notes_column, 99'999, notes_column);
             view.reshapeSelectionColWise(50'000);
         }},
        // 10,000 rows of all ten columns mirrored into 10 rows of 10,000.
        {"transpose-100k",
         [](TableView& view) {
             selectBlock(view, 0, 0, 9'999, 9);
             view.transposeSelectedCells();
         }},
        // The whole table, selected as Ctrl+A selects it, mirrored into ten
        // rows as long as the table, and laid out as four rows; the columns
        // that these make are fitted, as the program fits them by default.
        {"transpose-cells-all", [](TableView& view) { view.transposeSelectedCells(); }},
        {"reshape-col-4-all", [](TableView& view) { view.reshapeSelectionColWise(4); }},
        // The same steps on the scattered selection that the command sweep
        // makes (blocks, one with a cell cut out, and a lone cell).
        {"transpose-cells-scattered", [](TableView& view) { view.transposeSelectedCells(); }},
        {"reshape-row-4-scattered", [](TableView& view) { view.reshapeSelectionRowWise(4); }},
        {"reshape-col-4-scattered", [](TableView& view) { view.reshapeSelectionColWise(4); }},
        // The notes column moved or duplicated to the column after it on a
        // table whose filter conceals lines, on a turned table (the notes
        // row to the row after it), and to a column past the lines shown.
        {"move-to-filtered", [](TableView& view) { view.moveCellContentsAbsolute(-1, notes_column + 1); }},
        {"dup-to-filtered", [](TableView& view) { view.duplicateCellContentsAbsolute(-1, notes_column + 1); }},
        {"move-to-turned", [](TableView& view) { view.moveCellContentsAbsolute(notes_column + 1, -1); }},
        {"dup-to-turned", [](TableView& view) { view.duplicateCellContentsAbsolute(notes_column + 1, -1); }},
        {"dup-to-before-cut-all", [](TableView& view) { view.duplicateCellContentsAbsolute(0, -1); }},
        {"dup-to-before-cells", [](TableView& view) { view.duplicateCellContentsAbsolute(0, -1); }},
        {"move-to-cols-hidden-all",
         [](TableView& view) { view.moveCellContentsAbsolute(view.getModel()->rowCountModel() / 2, -1); }},
        {"dup-to-cols-hidden-all",
         [](TableView& view) { view.duplicateCellContentsAbsolute(view.getModel()->rowCountModel() / 2, -1); }},
        {"sort-cells-v-column", [](TableView& view) { view.sortSelectedCells(Axis::VERTICAL, SortType::ASCENDING); }},
        {"sort-cells-h-all", [](TableView& view) { view.sortSelectedCells(Axis::HORIZONTAL, SortType::ASCENDING); }},
        {"sort-cells-turned-row",
         [](TableView& view) { view.sortSelectedCells(Axis::HORIZONTAL, SortType::ASCENDING); }},
        {"move-to-past",
         [](TableView& view) { view.moveCellContentsAbsolute(-1, view.getModel()->columnCount() + 2); }},
        {"dup-to-past",
         [](TableView& view) { view.duplicateCellContentsAbsolute(-1, view.getModel()->columnCount() + 2); }},
        // The same past the two empty columns shown after the data.
        {"move-to-past-shown",
         [](TableView& view) { view.moveCellContentsAbsolute(-1, view.getModel()->columnCount() + 2); }},
        {"dup-to-past-shown",
         [](TableView& view) { view.duplicateCellContentsAbsolute(-1, view.getModel()->columnCount() + 2); }},
        // The notes column with a cell past the data, transposed or laid
        // out four a row; the notes column of a filtered table transposed
        // or laid out four a column (both grow the table).
        {"transpose-cells-past", [](TableView& view) { view.transposeSelectedCells(); }},
        {"reshape-row-4-past", [](TableView& view) { view.reshapeSelectionRowWise(4); }},
        {"transpose-cells-filtered", [](TableView& view) { view.transposeSelectedCells(); }},
        {"reshape-col-4-filtered", [](TableView& view) { view.reshapeSelectionColWise(4); }},
        // The same with a cell past the rows the filtered table shows, and
        // the notes column as two stretches with cuts that share cells.
        {"transpose-cells-filtered-past", [](TableView& view) { view.transposeSelectedCells(); }},
        {"reshape-row-4-filtered-past", [](TableView& view) { view.reshapeSelectionRowWise(4); }},
        {"transpose-cells-overlap", [](TableView& view) { view.transposeSelectedCells(); }},
        // Every row of the table 30 pixels high.
        {"row-heights-all", [](TableView& view) { view.setRowHeights(30); }},
        // The table turned with its columns fitted.
        {"transpose-table-fit", [](TableView& view) { view.transposeTable(); }},
    };
    return table;
}

void usage(char const* program)
{
    std::fprintf(stderr,
                 "usage: %s [--read-only] FILE [OP...]\n       %s --growth FILE FILE_OF_4X_ROWS OP...\noperations:",
                 program, program);
    for (auto const& [name, op] : operations())
        std::fprintf(stderr, " %s", name.c_str());
    std::fprintf(stderr, "\n");
}

// The bytes the heap has handed out and not had back, in every arena.
double heldMb()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd + RowArena::mappedBytesOfAll()) / (1024.0 * 1024.0);
}

void selectNotesColumn(TableModel& model)
{
    Range column(notes_column, RangeType::COLUMN, RangeIndexType::MODEL);
    column.has_main_cell = true;
    column.main_cell_index = 0;
    RangeVector selection {column};
    model.setSelection(selection, true);
}

// The figures of a load's end in the view.
struct LoadEnd {
    double load_s = 0;
    double load_hold_s = 0;
    double grow_s = 0;
    double grow_hold_s = 0;
    double grow_cpu_s = 0;
    int grow_steps = 0;
};

// The processor time of the calling thread so far, in seconds.
double threadCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Loads the file into the view and lets the GUI thread finish what the load
// left it; false when the file did not load.
bool loadAndSettle(TableView& view, QString const& path, LoadEnd& end)
{
    Bench::HoldWatch load_hold;
    Bench::HoldWatch grow_hold;
    QElapsedTimer clock;
    qint64 grow_start_ns = -1;
    // The end begins with the load thread's last report (a large table's
    // is past the end), or with the first rows the display takes in when
    // there was none. The rows it takes in before the load thread starts
    // (the cleared table's minimum size) are no part of it: the watch of
    // the inserts begins at the first turn of the event loop, once the load
    // thread runs.
    qint64 last_report_ns = -1;
    double last_report_cpu_s = 0;
    double grow_start_cpu_s = 0;
    bool loading = false;
    QTimer arm;
    arm.setSingleShot(true);
    QObject::connect(&arm, &QTimer::timeout, [&loading] { loading = true; });
    arm.start(0);
    QMetaObject::Connection const reports =
        QObject::connect(&view, &TableView::loadProgressUpdateSignal, [&](int, int, int) {
            if (grow_start_ns < 0) {
                last_report_ns = clock.nsecsElapsed();
                last_report_cpu_s = threadCpuSeconds();
                grow_hold.start();
            }
        });
    QMetaObject::Connection const inserts = QObject::connect(
        view.getModel(), &QAbstractItemModel::rowsAboutToBeInserted, [&](QModelIndex const&, int, int) {
            if (!loading)
                return;
            if (grow_start_ns < 0) {
                grow_start_ns = last_report_ns;
                grow_start_cpu_s = last_report_cpu_s;
                if (grow_start_ns < 0) {
                    grow_start_ns = clock.nsecsElapsed();
                    grow_start_cpu_s = threadCpuSeconds();
                    grow_hold.start();
                }
            }
            ++end.grow_steps;
        });
    load_hold.start();
    clock.start();
    bool const loaded = Bench::loadIntoView(view, path);
    // The layouts and paints that the load's end posted.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    qint64 const idle_ns = clock.nsecsElapsed();
    double const idle_cpu_s = threadCpuSeconds();
    end.load_hold_s = load_hold.stop();
    end.grow_hold_s = grow_start_ns < 0 ? 0.0 : grow_hold.stop();
    QObject::disconnect(inserts);
    QObject::disconnect(reports);
    end.load_s = double(idle_ns) / 1e9;
    end.grow_s = grow_start_ns < 0 ? 0.0 : double(idle_ns - grow_start_ns) / 1e9;
    end.grow_cpu_s = grow_start_ns < 0 ? 0.0 : idle_cpu_s - grow_start_cpu_s;
    return loaded;
}

// A view as the program's pane makes one with the default settings (one
// header row, frozen), read-only before the load when asked.
std::unique_ptr<TableView> makeView(bool read_only, int rows_per_step)
{
    auto view = std::make_unique<TableView>();
    view->resize(1280, 800);
    view->setModel(new TableModel(true));
    view->setItemDelegate(new TableDelegate);
    view->setNumberOfHeaderRows(1, false);
    view->setFreezeHeaderRows(true, false);
    view->getModel()->setDisplayRowsPerStep(rows_per_step);
    if (read_only)
        view->setReadOnly(true, false);
    view->show();
    QCoreApplication::processEvents();
    return view;
}

void printLoadEnd(char const* name, LoadEnd const& end)
{
    std::printf("end=%s load_s=%.3f load_hold_s=%.3f grow_s=%.3f grow_cpu_s=%.3f grow_hold_s=%.3f grow_steps=%d\n",
                name, end.load_s, end.load_hold_s, end.grow_s, end.grow_cpu_s, end.grow_hold_s, end.grow_steps);
    std::fflush(stdout);
}

// Loads the file into a new view and lets it go again; false when the file
// did not load.
bool loadOnce(QString const& path, bool read_only, int rows_per_step, LoadEnd& end)
{
    auto view = makeView(read_only, rows_per_step);
    bool const loaded = loadAndSettle(*view, path, end);
    view.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return loaded;
}

// The load's end with the display growing in steps and in one call, in
// turns, after a first load that is not timed: the first load of a process
// touches memory new to it, dear on some virtual machines, and would count
// against whichever came first.
int compareLoadEnds(QString const& path, bool read_only)
{
    constexpr int rounds = 3;
    LoadEnd warm;
    if (!loadOnce(path, read_only, 0, warm)) {
        std::fprintf(stderr, "the file did not load\n");
        return 1;
    }
    std::vector<double> load_s[2];
    std::vector<double> grow_s[2];
    std::vector<double> hold_s[2];
    std::vector<double> cpu_s[2];
    for (int round = 0; round < rounds; ++round) {
        for (int stepped = 1; stepped >= 0; --stepped) {
            LoadEnd end;
            if (!loadOnce(path, read_only, stepped ? TableModel::defaultDisplayRowsPerStep : 0, end)) {
                std::fprintf(stderr, "the file did not load\n");
                return 1;
            }
            printLoadEnd(stepped ? "stepped" : "once", end);
            load_s[stepped].push_back(end.load_s);
            grow_s[stepped].push_back(end.grow_s);
            hold_s[stepped].push_back(end.grow_hold_s);
            cpu_s[stepped].push_back(end.grow_cpu_s);
        }
    }
    double const stepped_load = Bench::median(load_s[1]);
    double const once_load = Bench::median(load_s[0]);
    double const stepped_grow = Bench::median(grow_s[1]);
    double const once_grow = Bench::median(grow_s[0]);
    double const stepped_cpu = Bench::median(cpu_s[1]);
    double const once_cpu = Bench::median(cpu_s[0]);
    std::printf("median stepped_load_s=%.3f once_load_s=%.3f load_ratio=%.2f stepped_grow_s=%.3f once_grow_s=%.3f "
                "grow_ratio=%.2f stepped_grow_cpu_s=%.3f once_grow_cpu_s=%.3f grow_cpu_ratio=%.2f "
                "stepped_grow_hold_s=%.3f once_grow_hold_s=%.3f\n",
                stepped_load, once_load, once_load > 0 ? stepped_load / once_load : 0.0, stepped_grow, once_grow,
                once_grow > 0 ? stepped_grow / once_grow : 0.0, stepped_cpu, once_cpu,
                once_cpu > 0 ? stepped_cpu / once_cpu : 0.0, Bench::median(hold_s[1]), Bench::median(hold_s[0]));
    return 0;
}

// What one operation took: its push, undo and redo, their holds, the
// memory it kept and the progress dialogs it showed.
struct OpFigures {
    double push_s = 0;
    double push_cpu_s = 0;
    double undo_s = 0;
    double redo_s = 0;
    double step_mb = 0;
    double peak_mb = 0;
    int steps = 0;
    double push_hold_s = 0;
    double undo_hold_s = 0;
    double redo_hold_s = 0;
    int shown = 0;
};

// Runs the operation (prepared, pushed, undone, redone, undone again and
// its undo stack emptied, then put back) on the view's table.
OpFigures runOperation(TableView& view, std::string const& name, Bench::HoldWatch& hold)
{
    TableModel& model = *view.getModel();
    QUndoStack& stack = *view.getUndoStack();
    OpFigures f;
    selectNotesColumn(model);
    auto const setting = preparations().find(name);
    if (setting != preparations().end() && setting->second.prepare)
        setting->second.prepare(view);
    QCoreApplication::processEvents();
    measured_seconds = -1;
    double const before_mb = heldMb();
    Bench::resetPeakRss();
    int const count = stack.count();
    int const shown_before = WaitProgressDialog::timesShown();
    QElapsedTimer timer;
    double const cpu_start = Bench::processCpuSeconds();
    hold.start();
    timer.start();
    operations().at(name)(view);
    f.push_s = measured_seconds >= 0 ? measured_seconds : Bench::secondsSince(timer);
    f.push_hold_s = hold.stop();
    f.push_cpu_s = Bench::processCpuSeconds() - cpu_start;
    f.step_mb = heldMb() - before_mb;
    f.steps = stack.count() - count;
    if (f.steps > 0) {
        hold.start();
        timer.restart();
        view.undo();
        f.undo_s = Bench::secondsSince(timer);
        f.undo_hold_s = hold.stop();
        hold.start();
        timer.restart();
        view.redo();
        f.redo_s = Bench::secondsSince(timer);
        f.redo_hold_s = hold.stop();
    }
    f.shown = WaitProgressDialog::timesShown() - shown_before;
    f.peak_mb = Bench::peakRssSinceResetMb();
    if (f.steps > 0)
        view.undo();
    view.clearUndoStack();
    // The steps' rows are freed on the disposal thread: the next
    // operation's figures start once they are.
    BackgroundDisposal::waitUntilDone();
    QGuiApplication::clipboard()->clear();
    if (setting != preparations().end() && setting->second.restore)
        setting->second.restore(view);
    return f;
}

// The operations on two files, the second with four times the rows of the
// first, each in a view of its own: one line per operation with its time at
// both sizes and their ratio, push, undo and redo alike (about 4 for a step
// that grows with the rows, 16 for one that grows with their square), and
// the longest hold at the larger size.
int compareGrowth(QString const& small, QString const& large, std::vector<std::string> const& names)
{
    std::vector<OpFigures> figures[2];
    int rows[2] = {0, 0};
    int cols[2] = {0, 0};
    for (int size = 0; size < 2; ++size) {
        auto view = makeView(false, TableModel::defaultDisplayRowsPerStep);
        LoadEnd load_end;
        if (!loadAndSettle(*view, size == 0 ? small : large, load_end)) {
            std::fprintf(stderr, "the file did not load\n");
            return 1;
        }
        rows[size] = view->getModel()->rowCountModel();
        cols[size] = view->getModel()->columnCountModel();
        Bench::HoldWatch hold;
        for (std::string const& name : names)
            figures[size].push_back(runOperation(*view, name, hold));
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        BackgroundDisposal::waitUntilDone();
    }
    auto ratio = [](double large_s, double small_s) { return large_s / std::max(small_s, 1e-3); };
    for (std::size_t i = 0; i < names.size(); ++i) {
        OpFigures const& a = figures[0][i];
        OpFigures const& b = figures[1][i];
        std::printf("growth op=%s rows=%d rows4=%d cols=%d cols4=%d push_s=%.3f push4_s=%.3f push_ratio=%.2f "
                    "push_cpu_ratio=%.2f "
                    "undo_s=%.3f undo4_s=%.3f undo_ratio=%.2f redo_s=%.3f redo4_s=%.3f redo_ratio=%.2f hold4_s=%.3f\n",
                    names[i].c_str(), rows[0], rows[1], cols[0], cols[1], a.push_s, b.push_s, ratio(b.push_s, a.push_s),
                    ratio(b.push_cpu_s, a.push_cpu_s), a.undo_s, b.undo_s, ratio(b.undo_s, a.undo_s), a.redo_s,
                    b.redo_s, ratio(b.redo_s, a.redo_s), std::max({b.push_hold_s, b.undo_hold_s, b.redo_hold_s}));
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--growth") == 0) {
        std::vector<std::string> names;
        for (int i = 4; i < argc; ++i) {
            if (!operations().count(argv[i])) {
                std::fprintf(stderr, "unknown operation: %s\n", argv[i]);
                usage(argv[0]);
                return 2;
            }
            names.emplace_back(argv[i]);
        }
        if (names.empty()) {
            usage(argv[0]);
            return 2;
        }
        return compareGrowth(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), names);
    }
    int first = 1;
    bool const read_only = argc > 1 && std::strcmp(argv[1], "--read-only") == 0;
    if (read_only)
        ++first;
    if (argc <= first) {
        usage(argv[0]);
        return 2;
    }
    QString const path = QString::fromLocal8Bit(argv[first]);
    if (argc == first + 1)
        return compareLoadEnds(path, read_only);
    for (int i = first + 1; i < argc; ++i) {
        if (!operations().count(argv[i])) {
            std::fprintf(stderr, "unknown operation: %s\n", argv[i]);
            usage(argv[0]);
            return 2;
        }
    }

    double const rss_before_open = Bench::currentRssMb();
    auto owned_view = makeView(read_only, TableModel::defaultDisplayRowsPerStep);
    TableView& view = *owned_view;
    LoadEnd load_end;
    if (!loadAndSettle(view, path, load_end)) {
        std::fprintf(stderr, "the file did not load\n");
        return 1;
    }
    printLoadEnd("stepped", load_end);
    TableModel& model = *view.getModel();
    if (model.columnCountModel() <= notes_column) {
        std::fprintf(stderr, "the file has no column %d\n", notes_column + 1);
        return 1;
    }
    QCoreApplication::processEvents();
    double const file_mb = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    std::printf("file_mb=%.0f loaded_rss_mb=%.0f\n", file_mb, Bench::currentRssMb());

    Bench::HoldWatch hold;
    for (int i = first + 1; i < argc; ++i) {
        OpFigures const f = runOperation(view, argv[i], hold);
        std::printf("op=%s push_s=%.3f push_cpu_s=%.3f undo_s=%.3f redo_s=%.3f step_mb=%.1f peak_mb=%.0f steps=%d "
                    "push_hold_s=%.3f undo_hold_s=%.3f redo_hold_s=%.3f shown=%d\n",
                    argv[i], f.push_s, f.push_cpu_s, f.undo_s, f.redo_s, f.step_mb, f.peak_mb, f.steps, f.push_hold_s,
                    f.undo_hold_s, f.redo_hold_s, f.shown);
        std::fflush(stdout);
    }
    double const rss_open = Bench::currentRssMb();
    owned_view.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    BackgroundDisposal::waitUntilDone();
    std::printf("rss_before_open_mb=%.0f rss_open_mb=%.0f rss_closed_mb=%.0f\n", rss_before_open, rss_open,
                Bench::currentRssMb());
    return 0;
}
