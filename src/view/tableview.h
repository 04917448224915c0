#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtGui/QFont>

#include "abstracttableview.h"
#include "datetext.h"
#include "encodings.h"
#include "extensiondata.h"
#include "fileformats.h"
#include "filterdata.h"
#include "findreplacequery.h"
#include "findresult.h"
#include "numbertext.h"
#include "randomvalues.h"
#include "rangesize.h"
#include "sortdata.h"
#include "storedtextcells.h"
#include "theme.h"

class FileAnalysisWindow;
class FrozenTableView;
class HeaderRowsModel;
class QTableWidget;
class QTableWidgetItem;
class QTimer;
class QStyledItemDelegate;
class QUndoStack;
class QVariantAnimation;
class ScrollAreaBottomRightCornerWidget;
class Settings;
class TableDelegate;
class TableModel;
class TableUndoCommand;
class TLCornerButton;

// How a compact write of cells (TableView::rewriteCellBands) goes on the
// undo stack, as the cell-by-cell step of the same edit does. What its undo
// and redo select: the selection of the moment the step is made (the
// default), nothing (the selection stays as undo and redo find it), or the
// cells given (model ranges). And whether a write that changes no cell is a
// step all the same, as most edits are, or none, as a typed text that every
// cell holds already.
struct RewriteStep {
    enum class Selects { Moment, Nothing, Cells };
    Selects selects = Selects::Moment;
    RangeVector cells;
    bool pushedUnchanged = true;

    static RewriteStep selectingNothing() { return {Selects::Nothing, {}, true}; }
    static RewriteStep selecting(RangeVector cells) { return {Selects::Cells, std::move(cells), true}; }
    static RewriteStep unlessUnchanged() { return {Selects::Moment, {}, false}; }
};

// The main grid of one open file. It owns the table's model and undo stack,
// its item delegate, three frozen strips (with their delegates) that keep
// header rows and columns in view, and the measuring tables and timers of
// its layout. Every edit reaches the model through pushUndoCommand. The main
// window makes one per open table; the pane that shows it deletes it.
// GUI thread only; a threaded load waits on the model's wait condition, which
// the progress slots wake.
class TableView : public AbstractTableView {
    Q_OBJECT

public:
    explicit TableView(QWidget* parent = nullptr);
    ~TableView() override;

    // ---- Core: model, delegates, undo stack, clean state --------------------
    // The view takes ownership of the model and of the delegate.
    void setModel(QAbstractItemModel* model) override;
    void setItemDelegate(QStyledItemDelegate* delegate);
    void connectSignalsWithModel();
    // Null: the view's own item delegate.
    void connectSignalsWithDelegate(TableDelegate* delegate);
    // Takes ownership: a command whose push flag is clear is deleted unrun,
    // and so is every command while a worker job reads the table, when undo
    // and redo do nothing either (the model refuses to write meanwhile). A
    // command whose redo the system refuses memory (it throws std::bad_alloc,
    // or std::length_error where a size overflows, with the table as it
    // was) is deleted too and the user told; false then. A redo that fails
    // for any other reason (std::exception) is deleted as well; see
    // runStackStep.
    bool pushUndoCommand(TableUndoCommand* command);
    // An undo or redo that the system refuses memory (or whose size
    // overflows) leaves the table and the stack where they were, and the
    // user is told. One that fails for another reason: see runStackStep.
    void undo();
    void redo();
    bool isWorkerJobRunning() const;
    void clearUndoStack();
    void onTableSavedOrLoaded();
    void setContext(Context new_context) override;
    bool hasFile() const;
    // Unsaved: the undo stack is not clean, unless every edit is saved as it
    // is made and the last of those saves worked.
    bool hasUnsavedEdits() const;
    // Ends an edit under way in the cell editor or the editor pane with its
    // undo command, so that the typed text counts as a change of the table.
    // Whatever closes, saves, exports, reloads or switches the table to
    // read-only calls it first; without an edit it does nothing.
    void commitEditInProgress();
    // An edit under way whose typed text would change the table once
    // committed: text that differs from the main cell's, or text typed into
    // a selection of more than one cell. Counts as an unsaved change.
    bool hasUncommittedEdit() const;
    // While set, an open cell editor stays open when a window shown over the
    // table takes the focus, so that a question about the table can be
    // answered without ending the edit.
    void setEditorKeptOpenOnFocusLoss(bool keep);
    bool isReadOnly() const { return read_only; }
    bool isSaveAfterEachEdit() const { return save_after_each_edit; }
    void setSaveAfterEachEdit(bool save);
    bool hasAutoSaveFailed() const { return auto_save_failed; }
    TableModel* getModel() const { return table_model; }
    TableDelegate* getItemDelegate() const { return item_delegate; }
    QUndoStack* getUndoStack() const { return undo_stack; }
    FrozenTableView* getHorizontalFrozenTable() const { return frozen_rows_table; }
    FrozenTableView* getVerticalFrozenTable() const { return frozen_cols_table; }
    FrozenTableView* getCornerFrozenTable() const { return frozen_corner_table; }
    TLCornerButton* getCornerButton() const { return corner_button; }
    QTimer* getWheelSnapTimer() const { return wheel_snap_timer; }
    // The table's analysis window, closed with the view; not owned. Any widget
    // with the window's Copy and settings slots can stand in for it; only a
    // real FileAnalysisWindow gets analyses.
    void setFileAnalysisWindow(QWidget* window) { file_analysis_window = window; }
    QWidget* getFileAnalysisWindow() const { return file_analysis_window; }
    // Every signal-to-slot connection that the view tried to make and that
    // connected nothing, as "sender signal -> receiver slot". Empty when the
    // wiring matches the declarations.
    QStringList getUnmadeConnections() const { return unmade_connections; }

    // ---- Grid operations ----------------------------------------------------
    void moveSelectionRelative(int vertical, int horizontal) override;
    void moveSelectionAbsolute(int row, int col) override;
    void refreshView() override;
    void deleteCells() override;

    // ---- Cell shifts and moves (tableview_shifts.cpp) ---------------------------
    // Each is one undo step, or none where it says so. Lines are the shown
    // rows (columns), buffer included; a shift that pushes values past the
    // end grows the table, and undo shrinks it again.
    // Removes the cells and closes each gap from below (up) or from the
    // right. An empty list in its default state stands for the selection;
    // select makes the step set the selection.
    void removeCells(bool up, bool select, RangeVector cells = RangeVector());
    // Inserts empty cells at the cells, pushing the rest of each column down
    // (down) or of each row right.
    void insertCells(RangeVector cells, bool down);
    void insertCells(bool down);
    // Empties each selected row (column) from its first selected cell to its
    // end, unselected cells included.
    void removeRestOfRowsOrCols(bool columns);
    // Along one axis only: nothing for a diagonal offset or a move that
    // cannot go further up or left.
    void moveCellContentsRelative(int d_row, int d_col);
    void duplicateCellContentsRelative(Direction direction);
    // The contents move so that the main cell's land at (row, col); -1 keeps
    // that coordinate. Nothing for (-1, -1). A move that would put any cell
    // above row 0 or left of column 0 is refused: nothing changes and the
    // result is false, so that the caller can say why.
    bool moveCellContentsAbsolute(RangeVector cells, Range main_cell, int row, int col);
    bool moveCellContentsAbsolute(int row, int col);
    // Copies: a cell that would land above row 0 (left of column 0) lands on
    // it; where several land on one cell, the last in selection order wins.
    void duplicateCellContentsAbsolute(int row, int col);

    // ---- Split and join cells (tableview_splitjoin.cpp) -------------------------
    void splitSelectedCellsHorizontally(QString delimiter);
    void splitSelectedCellsHorizontally(std::vector<int> indexes);
    void splitSelectedCellsVertically(QString delimiter);
    void splitSelectedCellsVertically(std::vector<int> indexes);
    // One macro: the rest of each row moves right to make room for the
    // parts, then the cells split over the room made.
    void splitSelectedCellsHorizontallyMoveRowRight(QString delimiter);
    void splitSelectedCellsHorizontallyMoveRowRight(std::vector<int> indexes);
    // Each run of adjacent selected cells of a row becomes its first cell,
    // holding the stored texts joined by the separator, empty ones included.
    // select makes the step select the joined cells.
    void joinSelectedCellsHorizontally(QString separator, bool select);
    // All selected cells of a column, adjacent or not, join into the topmost.
    void joinSelectedCellsVertically(QString separator);
    // One macro: the join, then the emptied cells removed with the rest of
    // each row moving left.
    void joinSelectedCellsHorizontallyMoveRowLeft(QString separator);

    // ---- Reshape and transpose (tableview_reshape.cpp) --------------------------
    // The selected values laid out again from the selection's top-left
    // corner, n per row (column), in reading order by rows (columns); n >= 1.
    void reshapeSelectionRowWise(int n);
    void reshapeSelectionColWise(int n);
    // Mirrors the selection about the diagonal through its top-left corner.
    void transposeSelectedCells();
    // Shows the table's rows as columns; no cell is copied, so it is allowed
    // on a read-only table.
    void transposeTable();

    // ---- Header drags -----------------------------------------------------------
    // Also sets up the context menus of the three strips.
    void setupContextMenus(Commands const& new_commands) override;
    // Shows where the dragged rows (columns) will land as line highlights.
    void highlightDragArrays();
    void clearHighlightDragArrays();

    // ---- Table operations -------------------------------------------------------
    // A sort as a record describes it; nothing for a record without axis,
    // type or key.
    void sortRowsOrCols(SortData sort_data);

    // ---- Sorting (tableview_sorting.cpp) --------------------------------------
    // Rows (VERTICAL) by the main cell's column, or columns by its row, as
    // one sort command that restores the selection of the moment.
    void sortRowsOrCols(Axis axis, SortType sort_type);
    // The stored texts within each selected column (VERTICAL) or row (any
    // other axis), each sorted on its own by the natural comparison, with
    // case ignored unless sorting is case-sensitive; the texts keep their
    // case. One undo step; the sorted cells end selected one by one. Nothing
    // in a read-only table, whose cells cannot be written.
    void sortSelectedCells(Axis axis, SortType sort_type);

    // ---- Filter list (tableview_filterlist.cpp) -------------------------------
    // A filter belongs to a line: its type and its row (row filter) or column
    // (column filter) in raw indexes; ranges in other index spaces are
    // converted first. Each change is one ApplyFiltersCommand.
    // Nothing is pushed when the line has no filter.
    void removeRangeFromFilterList(Range range);
    // Conceals the shown lines that fail their filters now; undo shows them.
    void refreshFilters();
    // Tells the window that the table is no longer filtered, then pushes an
    // empty list, also when there was none.
    void clearFilterList();
    // The line's filter, or an empty FilterData (invalid range) for none.
    FilterData getFilterData(Range range);
    // Each given filter replaces, in place and without exceptions, every
    // filter of its line, or goes at the end with its own exceptions. Always
    // one step. A list that the table's lines cannot be filtered by in the
    // memory the program can be given is refused with the memory message.
    void includeFiltersInList(std::vector<FilterData> filters);
    void includeFilterInList(FilterData filter);
    // One filter per selected row (column): the row's selected cells' stored
    // texts, escaped, lower-cased and without repeats, joined with "|".
    void filterSelectedRowWithContents();
    void filterSelectedColWithContents();

    // ---- Hiding and showing rows and columns (tableview_hiding.cpp) -----------
    // Each installs one new hidden-row or hidden-column list as one undo
    // step, also when the list does not change, except the hide-empty forms,
    // which push nothing when no shown line is empty. Lines that filters
    // conceal become hidden with hide-selected, hide-empty-rows and the
    // show-in-selection and show-empty-columns forms, which start from every
    // concealed line.
    void showAllHiddenRows();
    void showAllHiddenColumns();
    void hideSelectedRows();
    void hideSelectedColumns();
    void hideEmptyRows();
    void hideEmptyColumns();
    void showEmptyRows();
    void showEmptyColumns();
    // Every data line that is not selected; header lines stay shown.
    void hideAllButSelectedRows();
    void hideAllButSelectedColumns();
    // The lines concealed strictly inside each run of consecutive selected
    // model lines.
    void showHiddenRowsInSelection();
    void showHiddenColumnsInSelection();

    // ---- Column lookup (tableview_columnlookup.cpp) ---------------------------
    // Joins values of another table (or of this one) into this table by key
    // texts: every model row here, header rows included, whose key cell holds
    // a key of the source's key column gets the source row's value columns
    // written from value_col on (the last source row of a repeated key wins).
    // With mismatch_text not empty, the value cells of the data rows whose
    // non-empty key the source lacks receive that text in the same step.
    // Columns are model columns of their own table; a negative or missing
    // column, or no value column, changes nothing. insert_columns first
    // inserts one new column per value column at value_col. One undo step;
    // none when nothing is written. Nothing in a read-only table.
    void columnLookup(TableModel* source, int source_key_col, std::vector<int> source_value_cols, int key_col,
                      int value_col, bool insert_columns, QString mismatch_text);

    // ---- Repeated rows and columns (tableview_duplicates.cpp) -----------------
    // Lines compare cell by cell over the shown columns (rows), or only the
    // selected ones with the flag; hidden and filtered-out lines take no
    // part. The first line of each group of equal lines is kept. Removal is
    // one step, pushed also when nothing repeats; selection marks one cell
    // per repeat in the first shown column (row) and pushes nothing.
    void removeDuplicateRows(bool selected_cols_only);
    void removeDuplicateCols(bool selected_rows_only);
    void selectDuplicateRows(bool selected_cols_only);
    void selectDuplicateCols(bool selected_rows_only);

public slots:
    // The unique-values panel's filter requests.
    void removeFilterSlot(Range range);
    void includeFilterInListSlot(FilterData filter);

public:
    // ---- Cell transforms (tableview_celltransforms.cpp) -------------------------
    // Each rewrites every cell the selection covers, buffer and empty cells
    // included, through one text function, as one undo step: the old texts
    // are all read before any is written, and the step is pushed even when
    // no text changes. Neither tests read-only mode nor an empty selection.
    void upperCase();
    void lowerCase();
    void titleCase();
    void upperCamelCase();
    void lowerCamelCase();
    void upperSnakeCase();
    void lowerSnakeCase();
    void convertToAcronym();
    void trimSelectedCells();
    void removeLeadingZeros();
    void keepOnlyLeftPartOfCells(int n);
    void keepOnlyRightPartOfCells(int n);
    // An index at or below minus a text's length counts from the right past
    // the text's start, and the kept span is cut to the text.
    void keepOnlyMiddlePartOfCells(int index, int count);
    void setNumDigitsForZeroFill(int digits);
    void setNumDecimals(int decimals);
    // A cell the conversion cannot read keeps its text.
    void convertNumberFormat(NumberFormatType from, NumberFormatType to);
    void convertDateTimeFormat(DateTimeFormatType from, DateTimeFormatType to, QString custom_from, QString custom_to);

    // ---- Cell value writers (tableview_writers.cpp) -----------------------------
    // Each is one undo step. Copy-main, populateCells, UUIDs and random values
    // write range by range, buffer cells included (a value written there
    // grows the stored table); append, prepend and series write the selected
    // data cells one by one, from their stored texts.
    void copyMainCellContentsToAllSelectedCells();
    // Empty cells: the selection.
    void populateCells(QString text, RangeVector cells);
    void appendSingleValueToSelectedCells(QString text);
    void prependSingleValueToSelectedCells(QString text);
    // The series' values go into the selected cells in row order; with
    // prepend (append) before (after) each old text. A series with fewer
    // values than cells leaves the later cells alone; an empty series empties
    // every cell, or, with prepend or append, pushes nothing.
    void fillSelectedCellsWithSeries(QString series, bool prepend, bool append);
    // The cells carry their old values in their second stores; the values go
    // in, in order, and the cells move into the pushed command. The
    // selection restored after undo and redo is selection_after.
    void fillRangeVectorWithValues(RangeVector& cells, RangeVector const& selection_after,
                                   std::vector<QString> const& values);
    // Empty cells: the selection.
    void fillCellsWithUuids(bool braced, bool upper_case, UuidType type, RangeVector cells);
    // One draw per selected cell; cells (the selection when empty) is the
    // selection restored after undo and redo. Nothing for an empty pool.
    void placeRandomValuesInt(std::vector<std::pair<int, int>> ranges, std::vector<int> values, RangeVector cells);
    void placeRandomValuesDouble(std::vector<std::pair<double, double>> ranges, std::vector<double> values,
                                 RangeVector cells);
    // Empties the first cell of every selected range straight in the model,
    // with no undo step.
    void clearCellContents();

    // Writes the texts of rewrite into the cells of ranges (model indexes,
    // walked as StoredTextCells walks them with reach) in one compact step
    // when they are many (at least many_cells_threshold, or, with
    // whole_table, the whole table as Select All selects it): the changed
    // rows are built beside the window and kept as stored rows, not as a
    // value per cell. True when the edit is done that way, or refused since
    // the system has not the memory for it (the user is told), or dropped
    // since a load replaced the table meanwhile; false leaves it to the
    // cell-by-cell step.
    bool rewriteManyCells(RangeVector const& ranges, CellRewrite const& rewrite, StoredTextCells::Reach reach,
                          bool whole_table = false, RewriteStep const& step = {});
    // The same for the cells of bands, however many: true when the edit is
    // done, refused for want of memory (the user told that it could not
    // action) or dropped; false when the table cannot take it row by row.
    // With fit_every_line the step fits every line after undo and redo.
    bool rewriteCellBands(CellBands const& bands, CellRewrite const& rewrite, QString const& action,
                          bool fit_every_line = false, RewriteStep const& step = {});
    // From this many cells on, an edit goes the compact way.
    std::int64_t manyCellsThreshold() const { return many_cells_threshold; }
    // Tells the user that an edit of cells was refused for want of memory.
    void showNotEnoughMemory();
    // Tells the user that a step was refused for want of memory and changed
    // nothing; action names it after "Not enough memory to" ("sort these
    // rows", "paste these cells").
    void showNotEnoughMemory(QString const& action);
    // The text of that message, for callers that show it another way.
    static QString notEnoughMemoryText(QString const& action);
    // Tells the user that the program holding the clipboard did not send
    // its text: nothing was pasted.
    void showClipboardNotRead();
    // Runs step, the part of a user action that reads the table and builds
    // its values in proportion to it: when the system refuses it memory
    // (std::bad_alloc, or std::length_error where a size overflows), what it
    // built goes, the user is told with action named, and false comes back.
    // The step must change nothing before its last allocation; its push
    // (pushUndoCommand) handles a redo that fails.
    bool runUnlessOutOfMemory(QString const& action, std::function<void()> const& step);
    // runUnlessOutOfMemory for a push, undo or redo of the stack. A step
    // that throws anything else (a fault of the step, such as a selection
    // whose main cell lies outside the table) does not end the program with
    // the table's unsaved changes: the stack stays where it was, the table
    // keeps what the step changed before it failed, the selection becomes
    // one cell of the table (the main cell, brought inside it), and the user
    // is told. False when the step failed.
    bool runStackStep(QString const& action, std::function<void()> const& step);
    // About the memory that a cell-by-cell write of cells texts of
    // bytes_per_cell bytes each takes: each cell's old and new value kept for
    // undo, and its new bytes stored.
    static std::int64_t cellWritesBytes(std::int64_t cells, std::int64_t bytes_per_cell);
    // The selected cells within the table's stored rows and columns (cells
    // cut out of a range still counted): what a step that reads the
    // selection's stored texts walks, however far the display reaches.
    std::int64_t selectedDataCells() const;
    // The lines (rows, or columns) the ranges name within the table's
    // stored ones; a line that two ranges share counts twice.
    static std::int64_t namedLines(TableModel const& model, RangeVector const& ranges, bool rows);
    // About the bytes a row of the table stores, from rows spread over it
    // (0 where the table does not keep its rows as shown).
    static std::int64_t sampledRowBytes(TableModel const& model);
    // Throws std::bad_alloc when the lines (rows, or columns) the ranges
    // name cannot be listed in full, as a step over the selected lines
    // lists them (the lines named, in the index space asked for, and their
    // ordered set), with beside_line_bytes more that the step keeps for
    // each line.
    static void weighListedLines(TableModel const& model, RangeVector const& ranges, bool rows,
                                 std::int64_t beside_line_bytes);
    // Throws std::bad_alloc, before anything is built, when a step that
    // holds bytes_per_cell for each of cells cells cannot be given that
    // memory; the step's runUnlessOutOfMemory then tells the user.
    static void weighCellStep(std::int64_t cells, std::int64_t bytes_per_cell);
    // What a cell-by-cell edit holds for each cell until its undo step is
    // built: the cell's old and new values in the ranges' stores, the lists
    // around them, the step's own copy, and the cell's share of its row
    // stored anew; 270 to 300 bytes measured for cells of a few to a few
    // tens of characters in blocks of two or three columns, with room for
    // longer ones.
    static constexpr std::int64_t kCellByCellEditBytes = 352;
    // The same edit when every cell takes one shared value (a copy of one
    // cell's text, a cleared cell): no text of its own for each cell, about
    // 180 bytes measured beside the written bytes.
    static constexpr std::int64_t kSharedValueEditBytes = 256;
    // Ends a cell edit over many selected cells the compact way, text going
    // into every edited cell; false when it goes cell by cell after all.
    bool writeEditToManyCells(QString const& text);

    // ---- Copy, cut and paste (tableview_clipboard.cpp) --------------------------
    // All work on the system clipboard in its Clipboard mode. Copy goes to the
    // table's analysis window instead when one is open and the view lacks the
    // keyboard focus; with_header puts the last visible header row above a
    // block that starts below the header rows.
    void copyCells(bool with_header);
    // Copies the table's own selection, whatever has the focus, then deletes
    // the selected cells as one undo step, once their texts are on the
    // clipboard (never when the copy was refused or stopped).
    void cutCells();
    // Builds the texts of a copy of the selection with build (told whether
    // it runs on the GUI thread, and the flag to stop at). A selection of
    // many cells (many_cells_threshold, and no fewer than a copy carrying an
    // HTML table holds) is copied beside the window: on a thread of its own,
    // shown as progress that the user may stop, the model refusing edits
    // meanwhile; anything else at once. False when the user stopped the
    // build or the table was reloaded meanwhile: what was built is then no
    // copy to hand on.
    bool buildCopyTexts(std::function<void(bool gui_thread, std::atomic<bool> const* stop)> const& build);
    // One PasteCommand for the clipboard's cells (the format it offers first
    // that gives cells); nothing for an empty block. A block of one cell fills
    // every selected cell, a larger one lands with its top-left cell on the
    // main cell.
    void pasteCells();
    // The clipboard's text read as "Delimiter" (the first character of the
    // delimiter, a tab when it is empty), "Markdown", "HTML" or "Straight
    // Text"; any other format pastes nothing.
    void pasteCellsWithFormat(QString const& format, QString const& delimiter);

    // ---- Markdown and HTML copy (tableview_markup.cpp) --------------------------
    // The occupied block of the selection as a Markdown pipe table (plain
    // text) or an HTML table (text and HTML), from the cells' stored texts.
    // Header cells come only when the header question applies.
    void copyCellsToMarkdown(bool include_header);
    void copyCellsToHtml(bool include_header);
    // Whether the two copies have a header row to offer: the table shows a
    // header row and the block's top row is not one.
    bool copyToMarkupOffersHeader() const;

    // ---- The table's analysis window (tableview_analysis.cpp) ----------------------
    // Makes the table's analysis window once, without a parent, over the
    // view's model with the view's settings and theme, and wires it: its three
    // option toggles to the view's signals of the same names, then the
    // unique-values tab's filter requests to the filter-list slots. The window
    // follows the view's Select All while it holds the focus, and goes with
    // the view. Nothing happens when the view has one.
    void openFileAnalysisWindow();
    // Repaints the analysis window, when there is one.
    void updateFileAnalysisWindow();
    // Each brings its tab of the analysis window to the front and fills it
    // from the current selection, making the window first when there is none.
    // Nothing is pushed.
    void statisticsSelectedColumns();
    void statisticsAllColumns();
    void statisticsSelectedCells();
    void statisticsSelectedCellsByColumn();
    void columnAnalysisSelectedColumns();
    void columnAnalysisAllColumns();
    void uniqueValuesSelectedColumn();
    void pivotTable();

    // ---- Hand-offs (tableview_handoffs.cpp) ----------------------------------------
    // Each hands the selected cells, row by row, to the desktop: one search
    // page per cell, one map page per row, one e-mail to every address, one
    // link per cell. More than a few pages, and links that are not web or
    // e-mail links, open only after a question. Nothing is pushed.
    void webSearchForSelectedTerms();
    void webSearchForSelectedPlacesInMap();
    void emailSelectedAddresses();
    void followSelectedHyperlinks();

    // ---- ID columns (tableview_idcolumns.cpp) -------------------------------------
    // IDs are counted in 64 bits and written in decimal; no numbering wraps.
    // The first label that is "id" in any case and nothing else; -1 for none.
    static int idColumnIndex(QList<QString> const& labels);
    // Numbers the empty data cells of the ID column after its largest ID of
    // 0 or more, as one step (also when no cell is empty); nothing without an
    // ID column.
    void updateIdColumn();
    // Inserts a first column "ID" in the last header row (the first row
    // without header rows) numbering the data rows from first_id, as one
    // undo step "Add ID Column".
    void addIdColumn(qint64 first_id);

    // ---- Parsing cells as a table (tableview_parsetable.cpp) --------------------
    // Each run of selected cells in one column is read as one table text
    // ("Auto-Detect Format", "Delimiter", "Markdown" or "HTML") and written
    // over its rows and the columns right of it, which are inserted first
    // when insert_new_columns is set. One undo macro; nothing for a selection
    // without cells.
    void parseSelectedCellContentsAsTable(QString const& format, QString const& delimiter, bool insert_new_columns);

    // ---- Find and replace (tableview_findreplace.cpp) ---------------------------
    // The find/replace bar's requests. new_search lets the main cell itself
    // match and reports a miss through noMatchSignal. Finds push nothing;
    // each replace pushes one undo step, replaceAll even without a match. A
    // search that runs out of memory finds nothing, and the user is told.
    void findNextMatch(FindReplaceQuery query, bool new_search);
    void findPrevMatch(FindReplaceQuery query, bool new_search);
    void replaceNextMatch(FindReplaceQuery query, bool new_search);
    void replacePrevMatch(FindReplaceQuery query, bool new_search);
    // Every match, its range in user indexes.
    std::vector<FindResult> findAll(FindReplaceQuery query);
    // The cells of results (as findAll gives them) become the selection, the
    // first of them the main cell; their texts are let go first. A selection
    // that cannot fit is refused before it is built, and the user is told;
    // false then, with the selection as it was.
    bool selectFindResults(std::vector<FindResult> results);
    // Runs select, a step that takes up to `bytes` more to make a selection
    // (TableModel::selectionBytes of its ranges, say), when they fit in the
    // memory the program can be given, and catches a failure to allocate
    // meanwhile; otherwise the user is told and the selection stays as it
    // was. False then.
    bool selectUnlessOutOfMemory(std::int64_t bytes, std::function<void()> const& select);
    // The selection inverted by rows (by columns without by_rows), weighed
    // first as selectUnlessOutOfMemory does.
    bool invertSelection(bool by_rows);
    void replaceAll(FindReplaceQuery query);
    // The bar's query as last edited, which the highlight follows.
    void onFindReplaceEdited(FindReplaceQuery query);
    void onFindReplaceClosed();
    FindReplaceQuery getFindReplaceQuery() const { return find_replace_query; }
    // Searches across files are the window's; the view does nothing.
    void findInAllFiles(FindReplaceQuery query);
    void replaceInAllFiles(FindReplaceQuery query);

    // ---- Row and column structure edits (tableview_structure.cpp) ---------------
    // Each pushes one structural command built from a copy of the selection.
    void insertRows(int count, bool before);
    void insertCols(int count, bool before);
    // Empty rows (cols): the selection.
    void removeRows(int count, RangeVector rows);
    void removeCols(int count, RangeVector cols);
    // Nothing is pushed when no shown row (column) is empty. The plain form
    // disregards the header columns (rows); the other looks only at the
    // selected columns (rows), header ones included.
    void removeEmptyRows(bool selected_cols_only);
    void removeEmptyCols(bool selected_rows_only);
    void removeAllFilteredOutAndHiddenData();
    void removeEmptyRowsColsAtEnd();
    void duplicateRows(bool before, int count);
    void duplicateColumns(bool before, int count);
    // One move command for the selected rows (columns); nothing for a delta
    // of 0 or a selection holding a whole column (row) or a block that runs
    // to the table's end. A bounded block moves its rows (columns) like the
    // same cells selected one by one. A move up (left) stops at line 0.
    void moveRowContentsRelative(int delta);
    void moveColContentsRelative(int delta);
    // The selected rows (columns) land just above (left of) the model line;
    // nothing for -1.
    void moveRowContentsAbsolute(int row);
    void moveColContentsAbsolute(int col);

    // ---- Frozen header strips -----------------------------------------------
    void setupFrozenHeaders();
    // ---- Loading, reloading and read-only mode --------------------------------
    // Files larger than this load on a thread of their own, with the view
    // hidden meanwhile.
    static constexpr qint64 large_file_size = 25'165'824;
    static bool loadsOnOwnThread(qint64 file_size) { return file_size > large_file_size; }
    // How many rows (columns) the headers measure when they size sections to
    // their contents after a load that ended with this many model rows.
    static int resizeContentsPrecisionForRows(int rows);
    int getResizeContentsPrecision() const { return resize_contents_precision; }
    // Column auto-fit passes still allowed: -1 unlimited, 0 none. The window
    // allows one while it assembles a table.
    // The most columns a full column pass fits at once; a wider table's
    // columns are fitted as they are shown.
    static constexpr int kFitEveryColumnUpTo = 1000;
    int getAutoFitAllowance() const { return col_auto_fit_count; }
    void setAutoFitAllowance(int passes) { col_auto_fit_count = passes; }
    // The size in bytes of the file at a path; tests stand in for the file
    // system with one. An empty function restores the file system.
    using FileSizeSource = std::function<qint64(QString const& path)>;
    void setFileSizeSource(FileSizeSource source) { file_size_source = std::move(source); }
    // Loads the file with the view's load options. A threaded load hides the
    // view until onLoadFinished.
    void loadCSV(QString path, bool threaded);
    // Switches the mode without loading the file again; a switch to read-only
    // with unsaved edits asks first. The two preference files stay editable.
    void setReadOnly(bool read_only, bool notify);
    // Closes an open cell edit, then asks about unsaved edits: true when a
    // reload may go ahead.
    bool confirmDiscardUnsavedEditsForReload();
    void reloadFile(QString delimiter, EncodingType encoding, ParsingStandard parsing_standard);
    void reloadFileWithDelimiter(QString delimiter);
    void reloadFileWithEncoding(EncodingType encoding);
    void reloadFileWithParsingStandard(ParsingStandard parsing_standard);

    // ---- File format and save state -----------------------------------------
    QString getExtension() const { return extension; }
    QString getOpenDelimiter() const { return delimiter_open; }
    QString getSaveDelimiter() const { return delimiter_save; }
    LineEndingType getLineEnding() const { return line_ending; }
    EncodingType getEncoding() const { return encoding; }
    ParsingStandard getParsingStandard() const { return parsing_standard; }
    void setExtension(QString extension);
    // The save options as undo steps; the flag does not change what they do.
    void setDelimiterForFileSaveCommand(QString delimiter, bool from_prompt);
    void setLineEndingForFileSaveCommand(LineEndingType line_ending, bool from_prompt);
    // Storage converts the cells to the encoding before the step is pushed;
    // when some cell cannot be written in it, nothing is pushed, false comes
    // back and the model's storage holds the reason (getLastEncodingError).
    bool setEncodingForFileSaveCommand(EncodingType encoding, bool from_prompt);
    void setParsingStandardForFileSaveCommand(ParsingStandard parsing_standard, bool from_prompt);
    // Replaces every line break in the visible cells (model) or in every
    // stored cell as one undo step; false, and nothing pushed, when no cell
    // held one.
    bool replaceLineBreaksForDelimiterOnlySave(bool model, QString const& replacement);
    // After a successful save: a save delimiter that differed from the open
    // one is now the file's delimiter.
    void onTableSaved();
    void renameFile(QString filepath_new);
    void moveFile();
    // Frozen header rows (columns) stay in view over the data while it
    // scrolls; the corner strip shows only when both axes are frozen.
    void setFreezeHeaderRows(bool freeze, bool notify);
    void setFreezeHeaderColumns(bool freeze, bool notify);
    // The model owns the number of header rows; the view shows the count of
    // them that is visible.
    void setNumberOfHeaderRows(int rows, bool notify);
    void applyVisibleHeaderRows(int rows, bool notify, bool refit);
    void syncVisibleHeaderRowsFromModel(bool notify);
    void setNumberOfHeaderColumns(int cols, bool notify);
    void setShowRowLabels(bool show);
    void setShowColLabels(bool show);
    void setFirstRowIndex(int index, bool notify);
    // The user's first column number is kept apart from the one in effect,
    // which is 0 while columns are shown as letters; restore_stored puts the
    // kept number back in effect and ignores index.
    void setFirstColIndex(int index, bool notify, bool restore_stored = false);
    void setRepresentColumnsAsLetters(bool letters);
    void setHighlightHeaderRows(bool highlight, bool notify);
    void setHighlightHeaderColumns(bool highlight, bool notify);
    // Keeps the strips placed, sized and scrolled with the grid, hands mouse
    // moves and wheel turns over a strip to the grid, and reacts to the
    // top-left corner button.
    bool eventFilter(QObject* watched, QEvent* event) override;

    // ---- Settings and theme ---------------------------------------------------
    // Applies the user's settings: the first call everything, the table-scope
    // settings of the new file included; later calls only the global settings
    // that differ from the view's copy, and the theme.
    void propagateSettings(Settings settings);
    // The view's current values over a default set; the theme only on request.
    Settings getSettings(bool with_theme) const;
    void setTheme(Theme new_theme);
    // Hides QWidget::setFont: the grid's cells, editors and measuring cells
    // all take the font, at the view's text size.
    void setFont(QFont font);
    void setTextSize(int size);
    // The cell font (at the text size) and the text size in pixels.
    QFont getTableFont() const { return cell_font; }
    int getTextSize() const { return text_size; }
    void setHighlightMainCellRow(bool highlight);
    void setHighlightMainCellColumn(bool highlight);
    void setCaseSensitiveSorting(bool case_sensitive);
    void setMinimumFileSizeAskAboutReadOnlyMb(int size_mb);
    void setMinNumTableRows(int rows);
    void setMinNumTableCols(int cols);
    void setNumBufferRows(int rows);
    void setNumBufferCols(int cols);
    void setSaveWithTrailingDelimiters(bool trailing);
    void setOnlineMap(QString online_map);
    void setSearchEngine(QString search_engine);
    void setTextEditor(QString text_editor);
    // Passed on to the three strips, then kept as the grid's own.
    void setLetEditorPaneConsumeNavigationKeystrokes(bool consume) override;
    void setUuidType(UuidType type) override;

    // ---- Scrolling and snapping -----------------------------------------------
    // Brings the cell into view along the axis (rows, columns or both) unless
    // it is shown already; keep_cell_on_edge puts it on the nearest edge
    // instead of the middle.
    void scrollToCell(int row, int col, bool only_if_outside_view, bool keep_cell_on_edge, Axis axis);
    void scrollToTopLeft();
    // Aligns the scroll position with a row (column) boundary; never while a
    // cell is edited, never at the scroll bar's maximum.
    void snapScrollBarPosition(Axis axis);
    void setInitialScrollBarLocations();
    void returnToInitialScrollBarLocations();
    void setSnapToRowAfterScrolling(bool snap);
    void setSnapToColumnAfterScrolling(bool snap);

    // ---- Row heights and column widths --------------------------------------
    // Shared by every view: when set, the large-table question is not asked.
    static bool suppress_auto_fit_warnings;
    void setDefaultRowHeight(int height);
    void setDefaultColumnWidth(int width);
    void setMaximumRowHeight(int height, bool notify);
    void setMaximumColumnWidth(int width, bool notify);
    void setAutoFitRowHeight(bool fit, bool notify);
    void setAutoFitColWidth(bool fit, bool notify);
    void setResizeContentsPrecision(int precision);
    // The fitted height of a row from a sample of its cells; 0 when nothing
    // was measured.
    int calculateAutoFitRowHeight(int row);
    int calculateAutoFitRowHeight(int row, int num_eval_cols);
    // The width a column needs, from a sample of its data rows; `empty` tells
    // whether every sampled cell was empty. -1 for empty_width or max_width
    // means none.
    int estimateMaxWidthForColumnMainTable(int col, int num_eval_rows, int empty_width, int max_width, bool& empty);
    void enforceMinimumRowHeight();
    void enforceMinimumRowHeight(int row);
    void enforceMaximumRowHeight();
    void enforceMaximumRowHeight(int row);
    void enforceMaximumColumnWidth();
    void enforceMaximumColumnWidth(int col);
    void enforceEmptyRowHeight();
    void enforceEmptyRowHeight(int row);
    void enforceEmptyColumnWidth();
    void enforceEmptyColumnWidth(int col);
    // The selected rows (columns) get exactly this size, without the cap.
    void setRowHeights(int height);
    void setColWidths(int width);
    // ---- Keyboard navigation and selection ------------------------------------
    // Each reads the model's selection and main cell and hands the result back
    // in one setSelection call; the model emits the selection signals.
    void goToTop();
    void goToBottom();
    void goToFarLeft();
    void goToFarRight();
    void moveSelectionOneScreen(Direction direction);
    void moveSelectionByBlock(Direction direction);
    void moveSelectionToEndOfTable(Direction direction);
    // While a shown analysis window holds the focus instead of this view,
    // Select All goes to that window (selectAllInAnalysisWindowSignal).
    void selectEntireTable();
    void addWholeTableToSelection();
    void selectEntireRows();
    void selectEntireCols();
    void selectEntireRowsHeaderExcluded();
    void selectEntireColsHeaderExcluded();
    void selectUpToTopOfColumnHeaderExcluded();
    void selectDownToBottomOfColumn();
    void selectLeftToStartOfRowHeaderExcluded();
    void selectRightToEndOfRow();
    // The rectangle between the main cell and (row, col); -1 stands for the
    // main cell's own row or column. The main cell stays.
    void selectFromMainCellTo(int row, int col);
    // with_value fills the copy's value from the table.
    Range getMainCell(bool with_value);
    void setMainCell(Range cell);
    void setMainCellAsSelection(Range cell);
    static void makeFirstCellMainIfNoMain(RangeVector& ranges);

    // ---- Highlights and cell borders ----------------------------------------
    // Line indexes come in user numbering; the view and its three strips keep
    // them as model indexes (a concealed line gives -1, drawn nowhere).
    void setRowLineHighlightIndex(int index) override;
    void setColLineHighlightIndex(int index) override;
    void setRowLineHighlightIndexes(std::vector<int> rows) override;
    void setColLineHighlightIndexes(std::vector<int> cols) override;
    void clearRowLineHighlightIndexes() override;
    void clearColLineHighlightIndexes() override;
    void setCellBorderRange(Range range) override;
    void setCellBorderRange(RangeVector ranges) override;
    void clearCellBorderRange() override;
    // Cells that the model paints in the match colour, framed in every grid.
    void setHighlightedRange(Range range);
    void setHighlightedRange(RangeVector ranges);
    void clearHighlightedRange();

    // ---- Animated insertion and removal ---------------------------------------
    // Each starts the axis's animation from the lines' current sizes to the
    // target (0 for the hide forms). A request while the axis is animating
    // first brings the running animation to its end, so that its lines reach
    // their sizes and a pending removal is done before the new lines are read.
    void setRowHeights(std::vector<int>& rows, int target);
    void hideRows(std::vector<int>& rows);
    void setColWidths(std::vector<int>& cols, int target);
    void hideCols(std::vector<int>& cols);
    // first, first + 1, ..., count entries; count is not negative.
    static void convertRowAndCountToVector(std::vector<int>& out, int& first, int& count);
    QVariantAnimation* getRowAnimation() const { return row_animation; }
    QVariantAnimation* getColAnimation() const { return col_animation; }
    // ---- In-cell editing --------------------------------------------------------
    // The longest text the one-line cell editor takes; a longer cell is edited
    // in the editor pane.
    static constexpr int max_cell_editor_length = 32767;
    // Whether the edit goes on: true at once when the pane edits or the main
    // cell fits the cell editor; otherwise the user is asked whether to open
    // the pane (which then sets use_editor_pane).
    bool resolveEditPathForLargeMainCell(bool& use_editor_pane);
    void cancelEditingIfEditorWasNotCreated();
    // The grid that shows the main cell, which opens the editor: the main
    // view or one of the frozen strips, and its delegate.
    TableDelegate* getCurrentlyEditedDelegate() const;
    AbstractTableView* getCurrentlyEditedView();
    // A cell too large for the cell editor went to the editor pane; the pane
    // clears it when it takes the edit.
    bool isLargeCellEdit() const { return large_cell_edit; }
    void setLargeCellEdit(bool large) { large_cell_edit = large; }

signals:
    void undoStackCleanChangedSignal(bool is_saved);
    void startProgressUpdateSignal();
    void loadProgressUpdateSignal(int curr_num_reports, int num_total_reports, int filesize_mb);
    void loadFinishedSignal();
    // A load that ended without a table: the model's reason for the user.
    void loadFailedSignal(QString filepath, QString reason);
    void saveStartedSignal(QString filepath);
    void saveFinishedSignal(QString filepath);
    void selectionChangedSignal(TableView* table_view);
    void mainCellChangedSignal(Range main_cell);
    void mainCellLengthChangedSignal(int cell_length);
    void showEditorPaneSignal(bool show, bool animate);
    void startOffCellEditSignal(bool blank, bool move_cursor_to_end);
    void startOffCellEditSignal(bool blank, QKeyEvent* ke);
    void tableSizeChangedSignal(int num_raw_rows, int num_raw_cols, int num_model_rows, int num_model_cols);
    void updateStatusBarSignal();
    void noMatchSignal(QString find_str);
    void selectionSizeChangedSignal(RangeSize selection_size);
    void renameFileSignal(QString filepath_old, QString filepath_new);
    void moveFileSignal(QString filepath);
    void saveFileSignal(TableView* table_view);
    // A save after an edit found the file changed by another program and
    // did not write it.
    void saveMetOutsideChangeSignal();
    void tableViewDestroyedSignal();
    void suppressAutoFitWarningsChangedSignal(bool suppress);
    void fileMetadataChangedSignal();
    void thousandsSeparatorsToggledSignal(bool use);
    void hideColsWithNoDataToggledSignal(bool hide);
    void excludeEmptyCellsToggledSignal(bool hide);
    // ---- Keyboard navigation and selection ------------------------------------
    // Select All meant for the table's analysis window: whoever opens that
    // window connects this to the window's own Select All.
    void selectAllInAnalysisWindowSignal();

public slots:
    // ---- In-cell editing ------------------------------------------------------
    void onCellEditorCreated(QWidget* editor);
    void onCellTextEdited(QString text);
    void onCellEditingFinished();
    void startEditing(bool blank, bool move_cursor_to_end = true);
    void startEditing(bool blank, QKeyEvent* ke);
    void stopEditing(bool make_undo_command = true);
    void onNewPendingSelectionCorner(Range range);
    void edit(QModelIndex const& index);

    // ---- Middle-button fill ---------------------------------------------------
    void onDataChanged(RangeVector cells);

    // ---- Frozen header strips -----------------------------------------------
    void refreshHeaders();
    void toggleTranspose();
    void setFrozenPos();
    void setFrozenColWidths(bool include_hor_table);
    void setFrozenRowHeights(bool include_ver_table);
    void setHeaderRowsFrozenSlot(bool freeze);
    void setHeaderColsFrozenSlot(bool freeze);
    void setNumHeaderRowsSlot(int rows);
    void setNumHeaderColsSlot(int cols);
    void setHeaderRowsHighlightedSlot(bool highlight);
    void setHeaderColsHighlightedSlot(bool highlight);

    // ---- Settings and theme -------------------------------------------------
    void setShadeEveryOtherRow(bool shade);
    void setShadeEveryOtherColumn(bool shade);

    // ---- Scrolling and snapping -----------------------------------------------
    void scrollToMainCell(bool only_if_outside_view = true, bool keep_cell_on_edge = false);
    void scrollToRow(int row, bool only_if_outside_view = true, bool keep_cell_on_edge = false);
    void scrollToCol(int col, bool only_if_outside_view = true, bool keep_cell_on_edge = false);
    void scroll(Direction direction, bool full_screen, int num_ver_pixels = 75, int num_hor_pixels = 250);
    void wheelScroll(Axis axis, int num_pixels);

    // ---- Find and replace -------------------------------------------------------
    void updateFindReplaceMatches();

    // ---- Load handshake ---------------------------------------------------------
    void onStartProgressUpdate();
    void onLoadProgressUpdate(int curr_num_reports, int num_total_reports, int filesize_mb);

    // ---- File format and save state -----------------------------------------
    void onSaveStarted(QString filepath);
    void onSaveFinished(QString filepath);
    void onAutoSaveFailed(QString filepath, QString reason);
    void setDelimiter(QString delimiter_open, QString delimiter_save = QString(), bool emit_signal = true);
    void setLineEnding(LineEndingType line_ending, bool emit_signal = true);
    void setEncoding(EncodingType encoding, bool emit_signal = true);
    void setParsingStandard(ParsingStandard parsing_standard, bool emit_signal = true);
    // Only the delimiter used for saving; the open delimiter stays, so that a
    // reload before the save still reads the file as it is. The save-delimiter
    // undo step ends here.
    void setSaveDelimiter(QString delimiter_save, bool emit_signal = true);
    void setExtensionData(ExtensionData ext_data);
    // "(auto)" stands for the delimiter detected in the table's file.
    void setDelimiterSaveSlot(QString delimiter);
    void setLineEndingSaveSlot(LineEndingType line_ending);
    bool setEncodingSavedSlot(EncodingType encoding);
    void setParsingStandardSaveSlot(ParsingStandard parsing_standard);
    void saveFileSlot();

    // ---- Loading, reloading and read-only mode --------------------------------
    void onLoadFinished();
    // Ends the display of a load that failed: a view hidden for it is shown
    // again. The pane calls it when the model reports the failure.
    void onLoadFailed();
    void setReadOnlyAndLoad(bool read_only);
    void reloadFileSlot(QString delimiter, EncodingType encoding, ParsingStandard parsing_standard);

    // ---- Row heights and column widths --------------------------------------
    void enforceTableSize();
    void resizeColumnToContents(int col, int num_eval_rows = 50);
    void resizeColumnsToContents();
    void warnAutoFitIfLargeFile();

    // ---- Keyboard selection ---------------------------------------------------
    void selectRow(int row);
    void selectCol(int col);

    // ---- Header drags -----------------------------------------------------------
    void onArrayDragStart(Axis axis, int index);
    void onArrayDragIndexChanged(Axis axis, int index);
    void onArrayDragStop(Axis axis, int index);

protected slots:
    // ---- Row heights and column widths --------------------------------------
    void columnsInserted(QModelIndex const& parent, int first, int last);
    void columnResized(int column, int oldWidth, int newWidth);
    void rowResized(int row, int oldHeight, int newHeight);
    // A size changed in a strip's header goes back to the grid.
    void frozenColResized(int col, int oldWidth, int newWidth);
    void frozenRowResized(int row, int oldHeight, int newHeight);

private slots:
    // Rows that came into the header-rows strip and the corner take their
    // heights from the grid.
    void headerRowsEntered(int first, int last);
    void onUndoStackCleanChanged(bool is_clean);
    // A search of a read-only or large table, and a search for repeated
    // lines of a large one, run on the model's worker: their progress is
    // shown once they last, and Escape or Cancel stops them.
    void onFindJobStarted();
    void onFindJobEnded();
    void onRepeatedLinesJobStarted();
    void onRepeatedLinesJobEnded();

    // ---- Animated insertion and removal ---------------------------------------
    void insertRowsSlot(std::vector<int>& rows);
    void insertRowsSlot(int row, int count);
    void removeRowsSlot(std::vector<int>& rows);
    void removeRowsSlot(int row, int count);
    void setRowHeightsSlot(QVariant normalized_row_height);
    void insertColsSlot(std::vector<int>& cols);
    void insertColsSlot(int col, int count);
    void removeColsSlot(std::vector<int>& cols);
    void removeColsSlot(int col, int count);
    void setColWidthsSlot(QVariant normalized_col_width);
    void resizeRowsBeforeInsert(std::vector<int> rows);
    void resizeColsBeforeInsert(std::vector<int> cols);
    void resizeColsAfterInsert(std::vector<int> cols);
    void performRemoveRows();
    void performRemoveCols();

    // ---- Frozen header strips -----------------------------------------------
    void setHorizontalFrozenWidth();
    void setHorizontalFrozenHeight();
    void setHorizontalFrozenRowHidden(int row, bool hide);
    void setVerticalFrozenWidth();
    void setVerticalFrozenHeight();
    void setVerticalFrozenColHidden(int col, bool hide);
    void setCornerFrozenWidth();
    void setCornerFrozenHeight();
    void setCornerFrozenRowHidden(int row, bool hide);
    void setCornerFrozenColHidden(int col, bool hide);

    // ---- Keyboard selection ---------------------------------------------------
    void onTopLeftCornerButtonClicked();
    void onTopLeftCornerButtonCtrlClicked();
    void moveSelectionRelativeSlot(int vertical, int horizontal);

    // ---- Header section clicks ------------------------------------------------
    void onHorizontalSectionClicked(int index_model);
    void onHorizontalSectionCtrlClicked(int index_model);
    void onHorizontalSectionShiftClicked(int index_model);
    void onHorizontalSectionRightClicked(int index_model);
    void onVerticalSectionClicked(int index_model);
    void onVerticalSectionCtrlClicked(int index_model);
    void onVerticalSectionShiftClicked(int index_model);
    void onVerticalSectionRightClicked(int index_model);

    // ---- Header drags -----------------------------------------------------------
    void onHorizontalSectionEntered(int index_model);
    void onVerticalSectionEntered(int index_model);

public slots:
    // ---- Row heights and column widths --------------------------------------
    void onHorizontalSectionDoubleClicked(int index_model);
    void onHorizontalMouseReleased();
    void onHorizontalGeometryChanged();
    void onVerticalSectionDoubleClicked(int index_model);
    void onVerticalMouseReleased();
    void onVerticalGeometryChanged();
    void enforceAutoFitRowHeight(bool scroll = true);
    void enforceAutoFitColWidth(bool scroll = true);
    void enforceAutoFitRowHeight(int row);
    void enforceAutoFitRowHeights(std::vector<int> rows);
    void enforceAutoFitColWidth(int col);
    void enforceAutoFitColWidths(std::vector<int> cols);
    void resizeRow(int row, int size);
    void resizeRows(std::vector<int> rows, std::vector<int> sizes);
    void resizeCol(int col, int size);
    void resizeCols(std::vector<int> cols, std::vector<int> sizes);
    void onSelectionChanged();

private slots:
    // ---- Row heights and column widths --------------------------------------
    // Column widths that follow their columns through removals, their undo
    // and moves, and row heights that follow their rows through the inserts
    // made in one pass and their undo (the model's requests of the same
    // names).
    void shiftColWidthsForRemoval(std::vector<int> const& cols, std::vector<int>& widths);
    void shiftColWidthsForInsertion(std::vector<int> const& cols, std::vector<int> const& widths);
    void shiftRowHeightsForInsertion(std::vector<int> const& rows);
    void shiftRowHeightsForRemoval(std::vector<int> const& rows);
    void moveColWidths(std::vector<int> const& cols, std::vector<int> const& places);

    // ---- Scrolling and snapping -----------------------------------------------
    void onScrollBarValueChanged();
    void onScrollBarReleased();
    void onWheelSnapTimerStopped();

    // ---- Table operations -------------------------------------------------------
    void onMoveCellContentsAbsolute(RangeVector selection, Range main_cell, int row_model, int col_model);

protected:
    // ---- Scrolling and snapping -----------------------------------------------
    void wheelEvent(QWheelEvent* event) override;

    // ---- Frozen header strips -----------------------------------------------
    void updateGeometries() override;

    // ---- In-cell editing --------------------------------------------------------
    bool edit(QModelIndex const& index, EditTrigger trigger, QEvent* event) override;

private:
    // includeFiltersInList once weighed.
    void applyFilterList(std::vector<FilterData> filters);
    // Pushes one ApplyFiltersCommand whose list make builds from the list to
    // restore (the model's, with the lines shown now that fail their filters
    // as exceptions), with what both lists conceal worked out first: beside
    // the window, with progress and a stop, on a large table. make reads only
    // the table and gives false once the stop flag (null: none) is set. A
    // stop pushes nothing and leaves the list's exceptions as they were.
    void pushFilters(std::function<bool(std::vector<FilterData> const& restored, std::vector<FilterData>& list,
                                        std::atomic<bool> const* stop)> const& make);
    // filterSelectedRowWithContents (rows) and its column form.
    void filterSelectionWithContents(bool rows);
    // The steps of removeCells and duplicateCellContentsAbsolute once
    // weighed: cells in model indexes.
    void removeCellsOf(bool up, bool select, RangeVector cells);
    void duplicateCellContentsAbsoluteOf(int row, int col);
    void transposeSelectedCellsOf();
    void updateIdColumnOf();
    void parseSelectedCellContentsAsTableOf(QString const& format, QString const& delimiter, bool insert_new_columns);
    // The joins once weighed.
    void joinSelectedCellsHorizontallyOf(QString const& separator, bool select);
    void joinSelectedCellsVerticallyOf(QString const& separator);

    // Lets the view tests reach state that only later steps of a table's life
    // (loading, mode switches) set.
    friend class ViewTestAccess;

    // connect() by signature text; a signature that matches no declaration is
    // recorded in unmade_connections (and Qt warns).
    void wire(QObject* sender, char const* signal, QObject* receiver, char const* method);
    void wireHeaderSignals(QHeaderView* header, Qt::Orientation orientation, bool with_shift_click);
    // The header-rows, header-columns and corner strips, in that order.
    std::array<FrozenTableView*, 3> frozenStrips() const;

    // ---- Loading, reloading and read-only mode --------------------------------
    // The table's file path (empty without a data container) and its size.
    QString tableFilepath() const;
    qint64 tableFileSize(QString const& path) const;
    bool isPreferenceFile(QString const& path) const;
    // Shows the view again after a load on its own thread.
    void endThreadedLoad();
    void applyReadOnly(bool read_only, bool notify);
    // Makes the view read-only again when its table is: a switch to edit
    // mode whose load failed gives the read-only table back.
    void followTableMode();
    // Goes back to where the user was in the read-only table that a failed
    // switch to edit mode gave back.
    void returnToReadOnlyPlace();

    // ---- Frozen header strips -----------------------------------------------
    // Gives the model to the strips whose axis is frozen and takes it from
    // the others.
    void attachModelToStrips();

    // ---- Keyboard navigation and selection ------------------------------------
    // Extends every selected range to the table's first (up, left: header
    // lines excluded) or last data line; the main cell stays.
    void extendSelectionToEnd(Direction direction);
    // Whole rows (columns) for every line the selection touches.
    void selectEntireLines(bool rows, bool header_excluded);

    // ---- Scrolling and snapping -----------------------------------------------
    // The part of the viewport that the frozen strips cover: 0 unless header
    // rows (columns) are frozen.
    int frozenRowsHeight() const;
    int frozenColsWidth() const;

    // ---- Dragging and dropping cells ------------------------------------------
    bool isTableReadOnly() const override;

    // ---- Animated insertion and removal ---------------------------------------
    // Ends a running animation of the axis at once: its last step, and for a
    // removal the removal itself. Returns the lines that removal took out
    // (ascending), by which a request made while they were still shown is
    // re-mapped.
    std::vector<int> finishRowAnimation();
    std::vector<int> finishColAnimation();
    void releaseMinimumRowHeight();
    void releaseMinimumColWidth();
    // ---- The table's analysis window -------------------------------------------
    // The analysis window, made first when the view has none.
    FileAnalysisWindow* ensureFileAnalysisWindow();

    // ---- In-cell editing --------------------------------------------------------
    // Copies the selection and the main cell as the edited cells, with the
    // main cell's old value (and its text as the new one when asked).
    void captureEditedCells(bool main_cell_text);
    // Fills the edited cells' old values, from the table and, for the cells
    // that typing wrote, from what they held before.
    void readOldValuesOfEditedCells();
    // Writes the text into the edited cells that are on screen, the skipped
    // cell excepted; a whole column or table is never walked.
    void previewEditedCells(QString const& text, bool skip_main_cell);
    // Puts the previewed cells' old texts back, and takes back the lines
    // that showing the typed text appended to the stored table. The display
    // then fits the table, unless keep_display: a step that writes the edit
    // into the displayed cells reads them as the user saw them.
    void restorePreviewedCells(bool keep_display = false);
    void resetEditState();
    void fitEditedColumnsWhileTyping(QString const& text);
    void reopenEditorAfterScroll();

    QUndoStack* undo_stack = nullptr;
    FrozenTableView* frozen_rows_table = nullptr;
    FrozenTableView* frozen_cols_table = nullptr;
    FrozenTableView* frozen_corner_table = nullptr;
    // The header rows alone, shown by the header-rows strip and the corner.
    HeaderRowsModel* header_rows_model = nullptr;
    TableDelegate* frozen_rows_delegate = nullptr;
    TableDelegate* frozen_cols_delegate = nullptr;
    TableDelegate* frozen_corner_delegate = nullptr;
    // Animations have no parent: the destructor deletes them.
    QVariantAnimation* row_animation = nullptr;
    std::vector<int> animated_rows;
    std::vector<int> animated_row_heights;
    QVariantAnimation* col_animation = nullptr;
    std::vector<int> animated_cols;
    std::vector<int> animated_col_widths;
    int animated_row_target = 0;
    int animated_col_target = 0;
    // What the last removal took out, for finishRowAnimation's caller.
    std::vector<int> removed_animated_rows;
    std::vector<int> removed_animated_cols;
    bool row_removal_pending = false;
    bool col_removal_pending = false;
    // The header's minimum section size while an animation has it at 0, so
    // that lines pass through every size; -1 when none is held.
    int held_min_row_height = -1;
    int held_min_col_width = -1;
    // The hidden tables that measure texts in the cell font, made at the
    // first measurement: a table made for a file measures nothing before
    // its load ends.
    void ensureMeasuringTables();
    // Fits the columns of the open column pass that are shown and not yet
    // fitted (those under the viewport, and the header columns).
    void fitShownColumns();
    // fitShownColumns once control returns to the event loop, when columns
    // wait for their fit.
    void postFitShownColumns();
    // Fits one column of the open pass unless it has been fitted already.
    void fitAwaitingColumn(int col, int precision);
    QTableWidget* one_cell_table = nullptr;
    QTableWidgetItem* one_cell_item = nullptr;
    // In-cell editing: a cell too large for the cell editor went to the pane,
    // and the question about such a cell is on screen.
    bool large_cell_edit = false;
    bool large_cell_prompt_open = false;
    // The rows and columns that showing the typed text appended to the
    // stored table (a cell past it grows it when written), so that an edit
    // ending without a command takes them back and the command's undo
    // removes them with its own.
    int typing_appended_rows = 0;
    int typing_appended_cols = 0;
    // Cells that typing wrote for display (the visible part of the edited
    // cells), with the text each held before; packed row << 32 | column.
    // The undo command writes the whole edit once, when it ends.
    std::unordered_map<quint64, QVariant> previewed_cells;
    QTableWidget* five_cell_table = nullptr;
    QTableWidgetItem* five_cell_items[5] = {};
    int average_char_width = 0;
    int max_char_width = 0;
    TLCornerButton* corner_button = nullptr;
    ScrollAreaBottomRightCornerWidget* bottom_right_corner = nullptr;
    // Header clicks: the pressed column and row, and the selection kept from
    // the press.
    int horizontal_anchor = -1;
    int vertical_anchor = -1;
    RangeVector kept_selection;
    // Set only at construction: the first propagation applies every setting,
    // and the table-scope settings are taken from the user's settings once.
    bool apply_all_settings = true;
    bool apply_table_settings = true;
    int resize_contents_precision = 500;
    Axis array_drag_axis = Axis::NONE;
    std::vector<int> array_drag_indexes;
    int array_drag_start = -1;
    int array_drag_current = -1;
    int remembered_vertical_scroll = -1;
    int remembered_horizontal_scroll = -1;
    FindReplaceQuery find_replace_query;
    // The progress display and the Escape key of the search under way.
    std::unique_ptr<QObject> find_job_progress;
    std::unique_ptr<QObject> repeats_job_progress;
    QPointer<QWidget> file_analysis_window;
    // Column auto-fit passes still allowed: -1 unlimited, 0 none.
    int col_auto_fit_count = -1;
    // A full column pass over more columns than kFitEveryColumnUpTo fits
    // each column when it is first shown, not all at once: the pass stays
    // open, and cols_fitted marks the columns (display indexes) it has
    // fitted; columns past its end were added since and wait too.
    bool col_fit_pass_open = false;
    std::vector<bool> cols_fitted;
    bool shown_cols_fit_posted = false;
    int last_vertical_scroll_value = 0;
    int last_horizontal_scroll_value = 0;
    QTimer* wheel_snap_timer = nullptr;

    // Table settings, copied here and into the model.
    int default_row_height = 24;
    int default_col_width = 80;
    int max_row_height = 400;
    int max_col_width = 800;
    bool shade_every_other_row = false;
    bool shade_every_other_col = false;
    bool highlight_main_cell_row = false;
    bool highlight_main_cell_col = false;
    bool show_row_labels = true;
    bool show_col_labels = true;
    bool represent_cols_as_letters = false;
    bool case_sensitive_sorting = true;
    bool snap_to_row = true;
    bool snap_to_col = true;
    bool auto_fit_row_height = false;
    bool auto_fit_col_width = false;
    bool freeze_header_rows = false;
    bool freeze_header_cols = false;
    int num_header_rows = 1;
    int num_header_cols = 1;
    bool highlight_header_rows = false;
    bool highlight_header_cols = false;
    int first_row_index = 0;
    int first_col_index = 0;
    int stored_first_col_index = 0;
    QFont cell_font;
    int text_size = 12;
    Theme theme;
    int min_num_table_rows = 1;
    int min_num_table_cols = 1;
    int num_buffer_rows = 1;
    int num_buffer_cols = 1;
    bool save_after_each_edit = false;
    bool auto_save_failed = false;
    bool save_with_trailing_delimiters = true;
    QString extension = QStringLiteral("csv");
    QString delimiter_open = QStringLiteral(",");
    QString delimiter_save = QStringLiteral(",");
    LineEndingType line_ending = LineEndingType::UNIX;
    EncodingType encoding = EncodingType::UTF_8;
    ParsingStandard parsing_standard = ParsingStandard::RFC_4180;
    bool read_only = false;
    int read_only_question_min_size_mb = 100;
    QString online_map_text;
    QString search_engine_text;
    QString text_editor_path;

    // Loading: the stand-in for file sizes, and the connection that shows the
    // view again when a threaded load fails instead of finishing.
    FileSizeSource file_size_source;
    QMetaObject::Connection load_failed_connection;
    // A threaded load hid the view: it is shown again when the load ends.
    bool hidden_for_load = false;
    // The window's focus when a threaded load hid the view that held it (the
    // view or one of its parts), and where the hiding sent it: unless the
    // user moved it on meanwhile, it comes back when the load ends.
    QPointer<QWidget> focus_before_load;
    QPointer<QWidget> focus_sent_by_load;
    // Where the user was in a read-only table being switched to edit mode:
    // its scroll positions and current cell. A switch whose load fails gives
    // the read-only table back, and the view goes back there with it.
    struct ReadOnlyPlace {
        bool kept = false;
        int vertical = 0;
        int horizontal = 0;
        int row = -1;
        int column = -1;
    };
    ReadOnlyPlace read_only_place;

    // The random-value fills' generators.
    RandomValues random_values;
    // From this many selected cells on, an edit that writes a text into each
    // goes the compact way (rewriteManyCells).
    std::int64_t many_cells_threshold = 100'000;
    // Past this many cells a sort of selected cells leaves them selected in
    // a few ranges rather than one range per cell (a range costs some
    // hundred bytes, and the step keeps several copies), however it writes
    // them.
    std::int64_t most_sorted_cells_selected_singly = 100'000;
    // Whether reshapes and transpositions of cells build the rows they
    // change anew (always, but for tests that check them against the
    // cell-by-cell writes).
    bool cells_moved_as_rows = true;

    // Owned: the destructor deletes both.
    TableModel* table_model = nullptr;
    TableDelegate* item_delegate = nullptr;
    QStringList unmade_connections;
};
