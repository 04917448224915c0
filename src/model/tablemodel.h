#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QtCore/QAbstractTableModel>
#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QRegularExpression>
#include <QtCore/QThread>
#include <QtCore/QWaitCondition>
#include <QtGui/QFont>

#include "context.h"
#include "direction.h"
#include "encodings.h"
#include "fielddatatype.h"
#include "fileformats.h"
#include "filterdata.h"
#include "findreplacequery.h"
#include "findresult.h"
#include "rangesize.h"
#include "rangevector.h"
#include "selectionlookup.h"
#include "selectiontype.h"
#include "sortdata.h"
#include "tabledata.h"
#include "tablemodelworker.h"
#include "theme.h"
#include "worker.h"

struct LineCopy;
struct TakenRows;
class FilterMatcher;
class CellTexts;
class PastedCells;
class QMimeData;

// The Qt item model of one table: an open file or a temporary table built in
// memory. It holds the table's storage by value and adds the displayed size
// (stored rows and columns plus empty buffer lines, never below a minimum),
// the header counts, the user index space, its own selection, and the options
// that the cell display reads. It never calls the view: whatever the view must
// do (insert sections, resize, auto-fit, scroll) it asks for with a signal.
//
// Owned by the table view of an open file, or by whoever builds a temporary
// table. An object of the GUI thread: every operation is called there, every
// field is written there and every signal is emitted there. Its worker thread
// reaches only the storage (tableData), under the table's lock.
class TableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit TableModel(bool is_table_of_open_file, QObject* parent = nullptr);
    ~TableModel() override;

    // ---- Item model -------------------------------------------------------
    // index() answers an invalid index outside the displayed size, as every
    // Qt view and proxy expects of a table model.
    QModelIndex index(int row, int col, QModelIndex const& parent = QModelIndex()) const override;
    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    int columnCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    // At least how many characters data() shows for a model cell, told from
    // its stored bytes without decoding them (a fit of widths stops at a
    // text too long for its cap before it decodes a huge cell): no encoding
    // a table keeps takes more than four bytes for a UTF-16 unit, save
    // ISO-2022-JP, whose escapes take any number. Zero where the bytes tell
    // nothing: that encoding, a read-only table, a replacement previewed.
    qsizetype shownLengthAtLeast(int row, int col) const;
    // Writes the text at the model cell and emits dataChanged for it, also when
    // storage refused the write. An invalid index writes nothing.
    bool setData(QModelIndex const& index, QVariant const& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Stores nothing: announces a header change unless the value is what
    // headerData already answers.
    bool setHeaderData(int section, Qt::Orientation orientation, QVariant const& value,
                       int role = Qt::EditRole) override;
    // While resizingViewOnly is set these change only the displayed count.
    bool insertRows(int row, int count, QModelIndex const& parent = QModelIndex()) override;
    bool insertColumns(int col, int count, QModelIndex const& parent = QModelIndex()) override;
    bool removeRows(int row, int count, QModelIndex const& parent = QModelIndex()) override;
    bool removeColumns(int col, int count, QModelIndex const& parent = QModelIndex()) override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;

    // The write of setData without dataChanged, for filling whole tables.
    bool setDataDirectly(QModelIndex const& index, QVariant const& value);
    // The index holds a raw row and column. Emits dataChanged for the cell's
    // model position when it is shown.
    bool setDataRaw(QModelIndex const& index, QVariant const& value);
    QVariant dataRaw(QModelIndex const& index) const;
    // dataChanged for the block, held to the displayed size.
    void refreshView(int row1, int col1, int row2, int col2);

    // ---- Sizes ------------------------------------------------------------
    int rowCountModel() const;
    int columnCountModel() const;
    int rowCountRaw() const;
    int columnCountRaw() const;

    // Makes the displayed size cover the data, the buffer lines, the minimum
    // size and the selection; a read-only table shows exactly its data.
    void enforceTableSize();
    // A set end of a row, column or block past the display means "to the
    // end": enforceTableSize cuts it to the display's last line, so that the
    // selection names only displayed cells, what the status bar counts and
    // the next step reads; steps that shrink the display and leave its size
    // alone otherwise call it themselves. A main cell past the display moves
    // to its last line and becomes the whole selection. True (and the
    // selection's new size sent) when the selection changed.
    bool cutSelectionToDisplay();
    // The same, for a display that grows by millions of rows (the end of a
    // large load): the rows come in steps of displayRowsPerStep, between
    // which the GUI thread turns its event loop with the user's input held
    // and "Preparing rows..." shown, since the view's row header takes in
    // each row on the GUI thread. False when the model went meanwhile.
    bool enforceTableSizeInSteps();
    static constexpr int defaultDisplayRowsPerStep = 1000000;
    // 0 or less: every growth at once.
    void setDisplayRowsPerStep(int rows) { displayRowsPerStep = rows; }
    void enforceTableSizeView();
    // Each stores the value, held to what a table can show, then resizes.
    void setMinNumTableRows(int rows);
    void setMinNumTableCols(int cols);
    void setNumBufferRows(int rows);
    void setNumBufferCols(int cols);
    // True when the flag changed. Does not resize.
    bool setReadOnly(bool read_only);
    // The first n shown rows, and the concealed rows among them, become the
    // header; n <= 0 means none.
    void setNumberOfHeaderRows(int n);
    void refreshVisibleHeaderRows();
    void onTableSizeChanged();
    void setSaveAfterEachEdit(bool save);

    // ---- Structural edits ---------------------------------------------------
    bool insertRowsRaw(int raw_row, int count, QModelIndex const& parent = QModelIndex());
    bool insertColumnsRaw(int raw_col, int count, QModelIndex const& parent = QModelIndex());
    // Stored cells only; the displayed size is not touched.
    bool insertRowsInDataRaw(int raw_row, std::vector<std::vector<std::vector<char>>>& rows);
    bool insertColumnsInDataRaw(int raw_col, std::vector<std::vector<std::vector<char>>>& cols);
    bool removeRowsFromDataRaw(int raw_row, int count);
    bool removeColumnsFromDataRaw(int raw_col, int count);
    // The last count stored lines, empty again, stop being stored and are
    // shown as the empty lines after the table that they were before an edit
    // wrote into them: the hidden lines and the filters of lines from there
    // on keep naming the same places (removing the lines would drop or move
    // them). Stored cells only.
    bool unstoreLinesAtEndRaw(Qt::Orientation orientation, int count);
    // List forms for lines scattered over a large table, each done in one
    // pass: the listed raw lines (ascending, distinct) are removed, or line i
    // goes back to raw index at[i] of the grown table. The filters and hidden
    // lists follow the lines, as with the forms above. Stored cells only.
    bool removeRowsFromDataRaw(std::vector<int> const& raw_rows);
    bool removeColumnsFromDataRaw(std::vector<int> const& raw_cols);
    bool insertRowsInDataRaw(std::vector<int> const& at, std::vector<std::vector<std::vector<char>>>& rows);
    bool insertColumnsInDataRaw(std::vector<int> const& at, std::vector<std::vector<std::vector<char>>>& cols);
    // insertRowsInDataRaw with every row empty. With beside, the rows move
    // into the storage on a thread of their own while the model refuses
    // edits and the views paint nothing of the table, as while a job
    // reorders the rows (for millions of rows).
    bool insertEmptyRowsInDataRaw(std::vector<int> const& at, bool beside = false);
    // insertRowsInDataRaw with the rows given as stored rows, moved in;
    // beside as above.
    bool insertRowsTakingInDataRaw(std::vector<int> const& at, std::vector<CellRow>& rows, bool beside = false);
    // The same with the lines given as copies (TableData::copyLinesRaw),
    // which stay as they are; lengths as TableData::insertLineCopiesRaw
    // takes them.
    bool insertLineCopiesInDataRaw(Qt::Orientation orientation, std::vector<int> const& at,
                                   std::vector<LineCopy> const& lines, RowLengths const* lengths = nullptr);
    // The list removal and its inverse for lines stored as rows
    // (TableData::storesAsRows): the stored rows are moved out into taken,
    // and moved back in from lines, never copied. False, nothing changed,
    // for lines not stored as rows. With beside, the rows move out on a
    // thread of their own, as insertEmptyRowsInDataRaw moves them in.
    bool removeLinesTakingFromDataRaw(Qt::Orientation orientation, std::vector<int> const& raws, TakenRows& taken,
                                      bool beside = false);
    bool insertTakenLinesInDataRaw(Qt::Orientation orientation, std::vector<int> const& at, TakenRows& lines);
    // Blocks of `count` lines before each of the model lines `points`
    // (ascending, distinct, numbered as before), in one pass over the stored
    // lines however many blocks: empty lines, or with `sources` (as many as
    // the points, stored model lines) block i holding copies of the line
    // sources[i]. The filters and hidden lists follow the lines, as with
    // insertRows at each point; the display grows once, at its end, and the
    // sizes of the later lines move on to open the new lines' places, which
    // take the default size. False, nothing changed, where the one pass does
    // not apply (a point past the stored lines, a transposed table, storage
    // refusing): inserting block by block then does it.
    bool insertLineBlocks(Qt::Orientation orientation, std::vector<int> const& points, int count,
                          std::vector<int> const& sources);
    // Takes out again, in one pass, the blocks that insertLineBlocks (or
    // insertRows at each point) put in before the same points: the sizes of
    // the later lines move back over them and the display shrinks once, at
    // its end. False, nothing changed, where the one pass does not apply: a
    // block past the stored lines, a transposed table, storage refusing.
    bool removeLineBlocks(Qt::Orientation orientation, std::vector<int> const& points, int count);
    // The column halves of the two above: every stored row rebuilt once
    // with all its new (or removed) cells.
    bool insertColumnBlocks(std::vector<int> const& points, int count, std::vector<int> const& sources);
    // The stored columns before which insertColumnBlocks puts its blocks,
    // and those its copies come from; false where the one pass does not
    // apply (as insertLineBlocks tells it for columns).
    bool columnBlocksRaw(std::vector<int> const& points, int count, std::vector<int> const& sources,
                         std::vector<int>& raw_points, std::vector<int>& raw_sources) const;
    bool removeColumnBlocks(std::vector<int> const& points, int count);
    // One removeRows(row, 1) per listed row, last first; the list ascends.
    bool removeRows(std::vector<int> rows);
    bool removeCols(std::vector<int> cols);
    // Empties the storage and the display. The parent is not used.
    bool clearTable(QModelIndex const& parent = QModelIndex());
    // A row moved down lands before the row that was at `to`. No signal.
    bool moveRowAbsolute(int from, int to);
    bool moveColumnAbsolute(int from, int to);
    bool moveRowRelative(int row, int offset);
    bool moveColumnRelative(int col, int offset);
    bool duplicateRow(int row, int count);
    bool duplicateColumn(int col, int count);

    // ---- Block moves of rows and columns (tablemodel_moves.cpp) ----
    // The model rows `rows` (ascending, distinct) land on the model rows
    // `places` (as many, ascending, distinct), row i on places[i]; the other
    // shown rows between the first and the last row touched keep their order
    // in the places left. Concealed rows keep their stored places; a place
    // past the stored rows grows the table. One pass over that span, however
    // many rows move: the single-row moves repeated would cost a pass each.
    // The display follows the stored size, and the span is repainted. False,
    // nothing moved, when storage refuses or a worker job is running.
    bool moveRowsTo(std::vector<int> const& rows, std::vector<int> const& places);
    bool moveColumnsTo(std::vector<int> const& cols, std::vector<int> const& places);

    // ---- Requests to the view -------------------------------------------------
    void insertRowsGui(int row, int count);
    void insertRowsGui(std::vector<int> rows);
    void insertColsGui(int col, int count);
    void insertColsGui(std::vector<int> cols);
    void removeRowsGui(int row, int count);
    void removeRowsGui(std::vector<int> rows);
    void removeColsGui(int col, int count);
    void removeColsGui(std::vector<int> cols);
    void enforceAutoFit();
    void enforceAutoFitRowHeightsAll();
    void enforceAutoFitColWidthsAll();
    void enforceAutoFitRowHeight(int row);
    void enforceAutoFitColWidth(int col);
    void enforceAutoFitRowHeights(std::vector<int> rows);
    void enforceAutoFitColWidths(std::vector<int> cols);
    void enforceAutoFit(std::vector<int> rows, std::vector<int> cols);
    void resizeRow(int row, int height);
    void resizeCol(int col, int width);
    void resizeRows(std::vector<int> rows, std::vector<int> heights);
    void resizeCols(std::vector<int> cols, std::vector<int> widths);
    void resizeRowsBeforeInsert(std::vector<int> rows);
    void resizeColsBeforeInsert(std::vector<int> cols);
    // Column widths follow their columns through the structure edits that
    // announce only a change of the displayed count at its end (the removal
    // and its undo) or none at all (a move). Before the display drops as many
    // columns at its end as `cols` names (ascending model columns still
    // shown), every later column's width moves left over the removed ones;
    // returns the widths the removed columns had (empty without a view).
    // After the display grew by cols.size() at its end, the widths move right
    // to open the places `cols` (ascending, as they are now), which take
    // `widths` (the default width where it has none). After a move of the
    // model columns `cols` to `places` (as TableData moves them), the widths
    // move along.
    std::vector<int> shiftColWidthsForRemoval(std::vector<int> const& cols);
    void shiftColWidthsForInsertion(std::vector<int> const& cols, std::vector<int> const& widths);
    // The same for row heights, after the display grew by rows.size() rows
    // at its end: the new rows at `rows` take the default height.
    void shiftRowHeightsForInsertion(std::vector<int> const& rows);
    // Before the display drops rows.size() rows at its end: the heights of
    // the later rows move over those of the rows at `rows`.
    void shiftRowHeightsForRemoval(std::vector<int> const& rows);
    void moveColWidths(std::vector<int> const& cols, std::vector<int> const& places);
    // Auto-fits what an edit touched: everything for a block or for rows and
    // columns together, else the touched rows and/or columns.
    void enforceAutoFitOnModel(RangeVector const& ranges);
    void scrollToMainCell(bool only_if_outside_view, bool keep_cell_on_edge);
    void scrollToRow(int row, bool only_if_outside_view, bool keep_cell_on_edge);
    void scrollToCol(int col, bool only_if_outside_view, bool keep_cell_on_edge);

    // ---- Preference tables ------------------------------------------------------
    // The table read as keys and values below a header row, as the preference
    // files, the theme files and the column lookup use it. The header search
    // and the pair readers scan the displayed size, the list reader the model
    // size; all three read the full text a cell shows (never the cut display
    // form), in model indexes. The writers work on stored cells in raw
    // indexes, may add rows at the end, and emit nothing: the caller saves or
    // refreshes. The builders only read. Keys are compared code unit for code
    // unit; an empty text is a key like any other.
    //
    // The first row among the first maximum_rows rows whose cells, among the
    // first maximum_columns columns, equal at least minimum_found distinct
    // titles (-1: all). positions: each title's column in that row, else -1.
    void getHeaderRowInformation(int& header_row, std::vector<int>& positions, std::vector<QString> const& titles,
                                 int minimum_found, int maximum_rows, int maximum_columns) const;
    void getHeaderRowInformation(int& header_row, std::vector<QString> const& titles, int minimum_found,
                                 int maximum_rows, int maximum_columns) const;
    // Key text to value text for the rows below header_row (all rows for -1);
    // the last row of a key wins. Empty when a column or the header row lies
    // outside the displayed size.
    QHash<QString, QString> parseIntoHashStringString(int key_col, int value_col, int header_row,
                                                      bool skip_empty_values) const;
    std::map<QString, QString> parseIntoMapStringString(int key_col, int value_col, int header_row,
                                                        bool skip_empty_values) const;
    // Key text to the texts of value_cols, in their order, for the model rows
    // below header_row (all rows for -1); nothing skipped, the last row of a
    // key wins. Empty when a column or the header row lies outside the model
    // size.
    std::map<QString, std::vector<QString>>
    parseIntoMapStringStringVector(int key_col, std::vector<int> const& value_cols, int header_row) const;
    // Write each key's value into every raw row below header_row whose key
    // cell holds the key. With add_missing_keys, each key no such row holds
    // first gets a new row at the end (the hash in its iteration order, the
    // maps in key order); an empty key makes no row. The pair writers need a
    // header row of 0 or more, the list writer -1 or more; negative value
    // columns in the list are passed over.
    void writeFromHashStringString(QHash<QString, QString> values, int key_col, int value_col, int header_row,
                                   bool add_missing_keys);
    void writeFromMapStringString(std::map<QString, QString> values, int key_col, int value_col, int header_row,
                                  bool add_missing_keys);
    void writeFromMapStringStringVector(std::map<QString, std::vector<QString>> values, int key_col,
                                        std::vector<int> value_cols, int header_row, bool add_missing_keys);
    // The writes of writeFromMapStringStringVector as model cell ranges
    // carrying their text in `value`, for an undo command to apply: row by
    // row, each list in its order, element i at first_value_col + i (or at
    // value_cols[i]). With add_missing_keys each missing key, in key order,
    // gets its own row past the model's end with its key and value cells.
    RangeVector cellDataVecFromMapStringStringVector(std::map<QString, std::vector<QString>> values, int key_col,
                                                     int first_value_col, int header_row, bool add_missing_keys) const;
    RangeVector cellDataVecFromMapStringStringVector(std::map<QString, std::vector<QString>> values, int key_col,
                                                     std::vector<int> value_cols, int header_row,
                                                     bool add_missing_keys) const;

    // ---- Progress and cancellation ----------------------------------------------
    // Shares one cancel flag and its mutex with the worker and the storage.
    void setCancelPointers(std::shared_ptr<bool> cancel_flag, std::shared_ptr<QMutex> cancel_mutex);
    // Clears the shared cancel flag before a job; nothing without a flag.
    void initiateProgressUpdate();

    // ---- Index spaces -------------------------------------------------------
    // Raw -1 has no user number: it becomes this marker, which converts back
    // to raw 0.
    static constexpr int missing_user_index = INT_MIN;

    std::vector<int> getRawFromModelRows(std::vector<int> const& rows) const;
    std::vector<int> getModelFromRawRows(std::vector<int> const& rows) const;
    std::vector<int> getRawFromUserRows(std::vector<int> const& rows) const;
    std::vector<int> getUserFromRawRows(std::vector<int>& rows) const;
    std::vector<int> getModelFromUserRows(std::vector<int>& rows) const;
    std::vector<int> getUserFromModelRows(std::vector<int>& rows) const;
    std::vector<int> getRawFromModelCols(std::vector<int> const& cols) const;
    std::vector<int> getModelFromRawCols(std::vector<int> const& cols) const;
    std::vector<int> getRawFromUserCols(std::vector<int> const& cols) const;
    std::vector<int> getUserFromRawCols(std::vector<int>& cols) const;
    std::vector<int> getModelFromUserCols(std::vector<int>& cols) const;
    std::vector<int> getUserFromModelCols(std::vector<int>& cols) const;
    std::vector<int> convertRowIndexType(std::vector<int>& rows, RangeIndexType target, RangeIndexType source) const;
    std::vector<int> convertColIndexType(std::vector<int>& cols, RangeIndexType target, RangeIndexType source) const;

    // Each converts row and col, and the extents that are set, and sets the
    // index type; everything else of the range is carried over.
    Range getRawFromModelRange(Range range) const;
    Range getModelFromRawRange(Range range, bool nearest) const;
    Range getRawFromUserRange(Range range) const;
    Range getUserFromRawRange(Range range) const;
    // The same with the first row and column index given: any thread, for
    // a job that numbers its answer as the user does.
    static Range userFromRawRange(Range range, int first_row, int first_col);
    Range getModelFromUserRange(Range range) const;
    Range getUserFromModelRange(Range range) const;
    // By the range's own index type. A range without one: getRawRange takes
    // it as user, getModelRange answers an invalid range, getUserRange throws
    // std::runtime_error("range needs an index type.").
    Range getRawRange(Range range) const;
    Range getModelRange(Range range) const;
    Range getUserRange(Range range) const;
    Range convertRangeIndex(Range range, RangeIndexType target) const;
    // The model line a range's end on a raw line names (see the .cpp).
    int modelEndFromRawRow(int raw) const;
    int modelEndFromRawCol(int raw) const;
    RangeVector getRawRange(RangeVector ranges) const;
    RangeVector getModelRange(RangeVector ranges) const;
    RangeVector getUserRange(RangeVector ranges) const;
    RangeVector convertRangeIndex(RangeVector ranges, RangeIndexType target) const;

    // ---- Selection -------------------------------------------------------------
    // In a ROW range of the selection, main_cell_index is the main cell's
    // offset from the range's col; in a COLUMN range from its row; in a TABLE
    // range main_cell_row and main_cell_col are offsets from (row, col).
    //
    // The range becomes the whole selection and gives the main cell; the
    // argument is marked as holding it. Throws "Invalid main range_model."
    // when no main cell follows from it.
    void setSelection(Range& range);
    void setSelection(Range& cell, RangeVector& ranges);
    // The main cell comes from the first range marked as holding it, else
    // (0, 0).
    void setSelection(RangeVector& ranges, bool reset_shift);
    // The same with the list itself becoming the selection, converted where
    // it lies, for a list of many ranges: no copy of it is made. Until the
    // new selection is whole the old one is kept; a failure to allocate
    // meanwhile puts it back and is thrown on, nothing emitted.
    void setSelection(RangeVector&& ranges, bool reset_shift);
    // A selection worked out ahead of installSelection: the list normalised
    // as sanitizeSelection leaves it and then ordered as getSelectionSize
    // leaves it, its main cell, its size and its lookup.
    struct PreparedSelection {
        RangeVector ranges;
        Range mainCell;
        RangeSize size;
        SelectionLookup lookup;
        // Optional (prepareSelectionStats): the rectangles and the count of
        // cells that the status bar's sum asks of the list, in a table of
        // statsRows x statsCols lines as numSelectedCells counts them.
        TableModelWorker::SharedStatsSelection stats;
        qint64 statsCells = 0;
        int statsRows = -1;
        int statsCols = -1;
    };
    // What setSelection(RangeVector&&, ...) makes of ranges, with main_cell
    // standing for the main cell as it is; reads the table only, so that a
    // step may run it beside the window while the table is busy.
    PreparedSelection prepareSelection(RangeVector&& ranges, Range main_cell) const;
    // Adds to a prepared selection what the status bar's sum asks of it, so
    // that a list of millions of ranges is not walked again on the window's
    // thread when it is installed; reads only the table's size.
    void prepareSelectionStats(PreparedSelection& prepared) const;
    // Makes a prepared selection the selection and tells what setSelection
    // tells, in moves only: a list of a million ranges takes no time here.
    void installSelection(PreparedSelection&& prepared, bool reset_shift);
    // About the memory that setting a selection of `ranges` ranges holds at
    // its height beside the list itself: its sorts' orders, its lookup and
    // the statistics job it starts.
    static std::int64_t selectionWorkBytes(std::int64_t ranges);
    // The list of `ranges` ranges with that work: what a step that builds a
    // selection of so many ranges weighs before it builds it.
    static std::int64_t selectionBytes(std::int64_t ranges);
    // When set (by tests), told on the thread doing it the number of ranges
    // of each selection put in order, given its lookup or walked for the
    // status bar's sum: shows where the work on a large selection runs.
    static std::atomic<void (*)(std::size_t)> selectionWorkWatch;
    void setMainCell(Range& cell);
    // Appended unchanged; no selectionChangedSignal.
    bool addCellToSelection(Range range);
    bool addCellsToSelection(RangeVector ranges);
    // Reduces the selection to the main cell, which becomes `cell` unless its
    // row or column is -1. Not sanitized.
    void clearSelection(Range cell);
    // Cuts one model cell out of the selection. True only when a cell range
    // was erased or a block got the cell excluded; excluding it from a row or
    // column range still answers false. Not sanitized, nothing emitted.
    bool removeCellFromSelection(int row, int col);
    // Orders and normalises the selection (leaving it in column order) and
    // marks the ranges that hold the main cell. Throws "Main cell not a single
    // cell." when the main cell has row or column -1.
    void sanitizeSelection();
    void resetShiftSelectInfo();
    void onMainCellChanged();

    bool cellInSelection(Range range);
    bool isRowSelected(int row) const;
    bool isColSelected(int col) const;
    bool isSelectionMultiCell() const;
    // Counted from the displayed size; exclusions are not subtracted and
    // overlapping ranges count twice.
    int numSelectedCells();
    QModelIndexList getSelectionIndexes() const;
    // Counted from the displayed size as numSelectedCells is. Reorders the
    // selection by row, then column.
    RangeSize getSelectionSize();
    bool isMousePressed() const;
    // Whether the model cell lies in a selected range, exclusions honoured.
    // Logarithmic in the number of selected cells: safe to ask for every
    // painted cell.
    bool isCellSelected(int row, int col) const;
    // Code that edits `selection` in place (rather than through the setters
    // above) calls this afterwards so that isCellSelected sees the change.
    void refreshSelectionLookup();

    // ---- Loading, saving and file settings ---------------------------------------
    // Clears the table, its filters, hidden lists and sort marks, then loads
    // the file, on a load thread when threaded is set. Sets neither the
    // parsing standard nor the line ending of the model: callers do.
    // A load that would not fit in memory is refused first, before anything
    // is cleared (refuseLoadThatCannotFit).
    void loadCSV(QString path, bool threaded, bool read_only, QString delimiter, QString save_delimiter,
                 EncodingType encoding, ParsingStandard parsing_standard);
    // Weighs a load of path (read-only or editable) before anything of the
    // table changes; when it cannot fit in memory, refuses it and returns
    // true. A table that holds a file or cells then stays as it was, and
    // loadRefusedSignal says why; one that holds nothing ends as a failed
    // load (loadFailedSignal). Callers that change the table's state before
    // a load (asking about unsaved edits, switching its mode) weigh first.
    bool refuseLoadThatCannotFit(QString const& path, bool read_only);
    // The same for a load that reads with these settings: one that reads the
    // table's file again as the table read it is weighed by what its rows
    // took (TableData::refuseLoadThatCannotFit).
    bool refuseLoadThatCannotFit(QString const& path, bool read_only, QString const& delimiter, EncodingType encoding,
                                 ParsingStandard parsing_standard);
    // Reload with other settings, always on the load thread, keeping the
    // read-only choice. False when nothing changed or there is no file; the
    // new settings are kept in both cases.
    bool reloadFile(QString delimiter, EncodingType encoding, ParsingStandard parsing_standard);
    bool reloadFileWithDelimiter(QString delimiter);
    bool reloadFileWithEncoding(EncodingType encoding);
    bool reloadFileWithParsingStandard(ParsingStandard parsing_standard);
    // The first flag is passed on to storage unchanged; with exclude_concealed
    // hidden and filtered-out lines are left out of the file.
    bool saveCSV(bool flag, bool exclude_concealed);
    bool saveCSV(QString path, bool flag, bool exclude_concealed);
    // Saves to the table's own file when "save after each edit" is on.
    void saveAfterEdit();
    // The file name of the table's path, or "untitled".
    QString getTableName() const;

    bool setDelimiter(QString delimiter, QString save_delimiter);
    // Re-encodes the stored cells. False, with nothing changed, when storage
    // refuses (a cell the new encoding cannot hold).
    bool setEncoding(EncodingType encoding);
    bool setLineEnding(LineEndingType line_ending);
    bool setParsingStandard(ParsingStandard parsing_standard);
    // False, and nothing stored, when the extension is already this one.
    bool setExtension(QString extension);
    void setSaveWithTrailingDelimiters(bool flag);
    // Settings for the next save, chosen by an undo command: each hands the
    // value to the view by signal.
    bool setDelimiterForFileSaveCommand(QString delimiter);
    bool setLineEndingForFileSaveCommand(LineEndingType line_ending);
    bool setEncodingForFileSaveCommand(EncodingType encoding);
    bool setParsingStandardForFileSaveCommand(ParsingStandard parsing_standard);

    // ---- Filters and hidden lines -------------------------------------------------
    // Each installs the lists (the ones not given stay) and re-evaluates what
    // is concealed: everything is shown, the filters are run over the raw
    // data lines, and the failures and hidden lines are concealed.
    void setAndApplyFilterAndHiddenArraysList(std::vector<FilterData> filters, std::vector<int> hidden_rows,
                                              std::vector<int> hidden_cols);
    void setAndApplyFilterList(std::vector<FilterData> filters);
    // What a list of filters conceals over the stored cells: the raw rows
    // that its column filters fail and the raw columns that its row filters
    // fail, each list ascending and each line in it once.
    struct FilterConcealment {
        std::vector<int> rows;
        std::vector<int> cols;
    };
    // Works out what applying the filters conceals; reads only the storage
    // and the filters (whose numeric pieces may be left normalized), so that
    // it may run beside the window while the table is busy. False, with out
    // partial, once stop is set; with stop, progress goes to the wait's
    // display, between the fractions from and to.
    bool concealedByFilters(std::vector<FilterData>& filters, FilterConcealment& out,
                            std::atomic<bool> const* stop = nullptr, float from = 0.0f, float to = 1.0f) const;
    // setAndApplyFilterList with what the filters conceal over today's cells
    // already worked out by concealedByFilters: no cell is read.
    void setAndApplyFilterList(std::vector<FilterData> filters, FilterConcealment const& concealed);
    // Install a hidden list and conceal anew, keeping what the filters
    // conceal as their last application left it: no cell is read. Without
    // fit_display the display keeps its size, for a caller that sets the
    // selection of the lines shown now before it fits the size to it.
    void setAndApplyHiddenRowsList(std::vector<int> rows, bool fit_display = true);
    void setAndApplyHiddenColsList(std::vector<int> cols, bool fit_display = true);
    // Stores the filters without touching what is concealed.
    void setFilterListDontApply(std::vector<FilterData> filters);
    // Whether a cell text passes the filter. Numeric pieces may be left in
    // normalized number form, which compares the same.
    bool filterMatch(FilterData& filter, QString& text);
    // One numeric piece against a number text; both may be normalized in
    // place.
    bool parsedFilterMatch(QString& text, FilterData::ParsedFilterData& piece);
    // Rewrites a number text as "+d.dddE+x"; leaves that form unchanged.
    void conditionNumberString(QString& text) const;
    // Adds to each filter's exceptions the lines the filters do not conceal
    // (shown, or hidden by the user only) that now fail it, so that applying
    // the list again keeps them out of the filtered lines. Returns an empty
    // vector.
    RangeVector updateFilterViolationList();
    // The filter list with the data lines that now fail a filter although it
    // does not conceal them (lines written or added since the filters were
    // applied, shown or hidden by the user since) added to its exceptions:
    // applied again, even after the lines have moved with their exceptions,
    // it conceals what the filters conceal now and no more. Header lines,
    // which no filter conceals, are not added: a list whose filters every
    // such line passes comes back as it is.
    std::vector<FilterData> filtersKeepingShownLines() const;
    // Carry the stored raw indexes through a reordering; order[i] is the new
    // raw index of line i. None of them re-applies the concealment.
    void sortFilterRows(std::vector<int>& order);
    void sortFilterColumns(std::vector<int>& order);
    void unsortFilterRows(std::vector<int>& order);
    void unsortFilterColumns(std::vector<int>& order);
    void sortHiddenRows(std::vector<int>& order);
    void sortHiddenCols(std::vector<int>& order);
    void unsortHiddenRows(std::vector<int>& order);
    void unsortHiddenCols(std::vector<int>& order);
    // Relays to storage; on a transposed table a row operation acts on the
    // stored columns.
    void concealRawRow(int row);
    void concealRawCol(int col);
    void concealRawRows(std::vector<int> rows);
    void concealRawCols(std::vector<int> cols);
    void showRawRow(int row);
    void showRawCol(int col);
    void showRawRows(std::vector<int> rows);
    void showRawCols(std::vector<int> cols);
    void showAllRows();
    void showAllCols();

    // ---- Sorting and transposition ----
    // The order of a sort, in storage's form (for an editable table each raw
    // line's new position, for a read-only one the stored line shown at each
    // position): keep it as it is for the matching sort and unsort. Header
    // lines (num_header_rows_or_cols) keep their places. With async set the
    // storage sorts on its worker thread while this call waits in a local
    // event loop; progress is relayed meanwhile.
    void getSortIndexes(std::vector<int>& indexes, SortData sort_data, int num_header_rows_or_cols, bool async) const;
    // Reorders the raw rows, records the row sort mark and carries the
    // filters, hidden rows and the column sort's key row along. What is
    // concealed is not re-applied: callers apply the lists again. An order
    // that is not a permutation of the lines changes nothing, and so do
    // moves that run out of memory, marks included (storage's
    // lastSortRanOutOfMemory says so); the same holds for the calls below.
    void sortRows(std::vector<int>& indexes, SortType sort_type, int col, bool async);
    // Computes the order of a row sort and applies it, progress staged in two
    // halves (computing, then reordering). A cancelled asynchronous sort
    // leaves the table and the marks as they were.
    void sortRows(SortData sort_data, bool async);
    // The column twin of sortRows, without stages; on a large editable table
    // every stored row is rebuilt beside the window ("Moving columns...")
    // while this call waits, the table busy.
    void sortColumns(std::vector<int>& indexes, SortType sort_type, int row);
    // Revert a reordering made with the same `indexes` and clear the mark.
    // With async set, storage moves the rows on its worker thread while this
    // call waits in a local event loop, as sortRows does.
    void unsortRows(std::vector<int>& indexes, bool async = false);
    void unsortColumns(std::vector<int>& indexes);
    // Flips the orientation of the view: storage swaps its axes, the displayed
    // counts swap, and the filters and hidden lists turn with the table.
    // Cells, sort marks and the selection are untouched.
    void toggleTranspose();

    // ---- Sort commands (tablemodel_undofilter.cpp) ----
    // On a read-only table, the line of the file shown at each raw position
    // along the model's rows (Qt::Vertical) or columns; empty on an editable
    // table and while the file's own order is shown. A sort keeps it so that
    // its undo can bring back an earlier sort's order, which an unsort (back
    // to the file's order) would lose.
    std::vector<int> getShownFileOrder(Qt::Orientation orientation) const;
    // Whether the shared cancel flag is set: an asynchronous sort that ends
    // with it set was cancelled.
    bool isCancelRequested() const;

private:
    // Whether storage will take the order for the raw rows (columns): a
    // permutation within the stored lines (all of them on a read-only table,
    // which keeps it as the order it shows them in), or empty.
    bool orderFitsLines(Qt::Orientation orientation, std::vector<int> const& indexes) const;
    // Applies the order (its inverse with unsort) in storage and carries the
    // stored raw indexes (filters, hidden lines, the other axis's sort key).
    void reorderLines(Qt::Orientation orientation, std::vector<int>& indexes, bool unsort, bool async);
    // Moves each stored raw index i to order[i].
    void carryStoredIndexes(Qt::Orientation orientation, std::vector<int>& order);
    // The reverse of carryStoredIndexes with the same order: an index x
    // moves to the k with order[k] == x.
    void carryStoredIndexesBack(Qt::Orientation orientation, std::vector<int>& order);
    bool sortCanceled() const;

public:
    // ---- Worker jobs and selection statistics --------------------------------------
    // After lines at the end were emptied: pulls the selected cells and lines
    // back to the last row (column) the table still shows, shrinks the
    // display, and tells whether the main cell moved.
    void removeExtraneousRows(bool& changed);
    void removeExtraneousCols(bool& changed);

    // The jobs below run on the model's worker thread while the caller waits
    // in a local event loop. The job touches only the storage, under its
    // lock, and hands back plain values; everything the model keeps (sort
    // marks, filters, hidden lists) changes and every signal is emitted here,
    // on the GUI thread, once the wait has ended. Until a job ends the model
    // refuses cell writes and structural edits (isWorkerJobRunning), so that
    // the result describes the table the caller gets back. Each request
    // carries a generation, and a caller takes only the result of its own:
    // a job started from within another's wait cannot hand over its result.
    //
    // Whether every non-empty cell of the model column below the visible
    // header rows is a number, with at least one of them; false when
    // cancelled.
    bool isColumnAllNumbers(int col_model);
    // A new table holding every model row of this one and the listed model
    // columns, in list order; the caller owns it. After a cancel it holds the
    // rows copied so far.
    TableModel* getModelWithColModelSubset(std::vector<int> col_model_list);
    // Sorts the rows by the columns (the first listed is the primary key) and
    // returns the model rows below the header where a key value changes; with
    // include_end_index the model row count follows. Empty after a cancel,
    // and refused (empty, nothing sorted) while another job runs, as a
    // structural edit would be. The sorts done before a cancel stay, with the
    // model's lists carried along.
    std::vector<int> getEdgeIndexesOfSortedColumns(std::vector<int> cols, bool include_end_index);
    std::vector<int> getEdgeIndexesOfSortedColumn(int col, bool include_end_index);
    // Sorts by the columns (all displayed ones for an empty list) and removes
    // every data row whose keys repeat the row before it. Removes nothing
    // when the sort was cancelled.
    void removeDuplicateRows(std::vector<int> cols);
    // "Sum: …      Mean: …" over the numbers among the selected cells, read
    // under the table lock.
    QString getSelectionSumMeanStr();
    // The same text computed on the worker thread from a copy of the
    // selection; updateStatsLabelSignal follows unless a newer request (or a
    // read-only table) makes it moot. For large selections, so that the GUI
    // thread never walks them.
    void updateStatusBarStatsInBackground();
    // Where requestSelectionStats computes the sum and mean.
    enum class StatsRequest { AtOnce, Beside };
    // The sum and mean of the selection as the status bar asks for them: of
    // fewer than `threshold` cells (numSelectedCells) as
    // updateStatusBarStats, the signal emitted before the return (AtOnce);
    // of more as updateStatusBarStatsInBackground (Beside). A list of many
    // ranges is walked once for its count and its rectangles together.
    StatsRequest requestSelectionStats(int threshold);
    // The number of the latest statistics request; any thread.
    quint64 statsGeneration() const { return statsRequestGeneration.load(); }
    // Grows by one with each announcement of a changed selection: the
    // context, change and size signals of one change are one announcement.
    // A listener of several asks for what follows from a change once.
    quint64 selectionRevision() const { return selectionRevisionNumber; }
    bool isWorkerJobRunning() const { return runningWorkerJobs.load() > 0; }
    // Whether a worker job moves the stored rows now: it holds the table's
    // write lock, so that nothing may read the table (cells, header numbers)
    // until it ends; the views paint nothing of it meanwhile.
    bool isReorderingRows() const { return workerJobsReorderingRows.load() > 0; }
    // Runs a step that reads the storage (under its lock) and writes only
    // what the caller owns. On a table of TableData::kOffThreadRows rows or
    // more it runs on a thread of its own while this call waits in a local
    // event loop, the user's input held and the step shown as progress under
    // label; the model refuses edits meanwhile, as during a job. So does a
    // step over kOffThreadCells cells or more (cells: how many it visits,
    // when the caller can tell). A smaller one runs at once.
    void runReadingStep(QString const& label, std::function<void()> const& step, std::int64_t cells = 0);
    static constexpr std::int64_t kOffThreadCells = 1'000'000;
    // Tests look into jobs through it.
    TableModelWorker* getWorker() const { return worker; }
    // ---- Keyboard selection and navigation ------------------------------------------
    // One step of a keyboard extension of the selection. The selection is
    // always the base it started from plus the replay of every step since, so
    // a step opposite to the last one pops it (and sets *shrank). at_edge
    // refuses an upward (leftward) step that would grow the selection; false
    // for a direction of the other axis or a refused step. shrank may be null.
    // A step whose ranges do not fit in memory throws std::bad_alloc, the
    // selection and the extension state unchanged.
    bool selectUpOrDown(Direction direction, bool at_edge, bool by_block, bool* shrank);
    bool selectLeftOrRight(Direction direction, bool at_edge, bool by_block, bool* shrank);
    // Rebuilds the selection from base and the steps of history on this
    // axis, keeping the keyboard-extension state. True; throws
    // std::bad_alloc, the selection unchanged, where the ranges it would
    // make do not fit in memory.
    bool selectUpOrDown(RangeVector& base, std::vector<SelectionType> history);
    bool selectLeftOrRight(RangeVector& base, std::vector<SelectionType> history);
    // Moves the whole selection; only the main cell is held inside the
    // displayed table.
    void moveSelectionRelative(int rows, int cols);
    // The main cell the ranges name (the first range in model indexes marked
    // as holding it), with its value; the model's main cell when none does.
    Range mainCellNamedBy(RangeVector const& ranges) const;
    // The ranges, moved by offset and not clamped, become the selection with
    // the main cell they name moved alike (mainCellNamedBy).
    void moveSelectionVertically(RangeVector& ranges, int offset);
    void moveSelectionHorizontally(RangeVector& ranges, int offset);
    // Mouse-drag corners: start sets the anchor; otherwise false when the
    // moving corner is already there.
    bool setPendingSelectionCorner(Range const& corner, bool start);
    void setPendingCorners(Range anchor, Range moving);
    // Edge finders. Each sorts the vector it is given; ranges of kind
    // INVALID are ignored. Top and leftmost answer INT_MAX for nothing, and
    // findLeftmostOccupiedCol first replaces an empty vector by the
    // selection. Bottom and rightmost start from 0; a range spanning the
    // whole axis gives the last model line unless skip_whole is set.
    int findTopOccupiedRow(RangeVector& ranges) const;
    int findTopOccupiedRow() const;
    int findLeftmostOccupiedCol(RangeVector& ranges) const;
    int findLeftmostOccupiedCol() const;
    int findBottomOccupiedRow(RangeVector& ranges, bool skip_whole) const;
    int findBottomOccupiedRow(bool skip_whole) const;
    int findRightmostOccupiedCol(RangeVector& ranges, bool skip_whole) const;
    int findRightmostOccupiedCol(bool skip_whole) const;
    // The ranges shifted so that their top row and leftmost column are 0.
    RangeVector getRelativeRangeVector(RangeVector ranges) const;
    bool areRangeVectorsSameShape(RangeVector& a, RangeVector& b) const;
    bool areRangeVectorsSameShapeRowWise(RangeVector& a, RangeVector& b) const;
    bool areRangeVectorsSameShapeColWise(RangeVector& a, RangeVector& b) const;
    // The unselected rows (columns) below (right of) the visible header
    // lines become the selection, kind by kind; nothing left selects (0, 0).
    void invertSelectionByRowsHeaderExcluded();
    void invertSelectionByColumnsHeaderExcluded();
    // At most what an inversion takes beside the selection: the cells of its
    // bounded lines and blocks with the work of sorting them, and the
    // inverse with the work of setting it.
    std::int64_t invertSelectionBytes(bool by_rows) const;

    // ---- Find, replace and highlighted ranges ---------------------------------------
    // The find bar's query: copied on every edit of the bar, reset (mode
    // closed, texts empty, options off) when it closes.
    void setFindReplaceQuery(FindReplaceQuery query);
    void onFindReplaceClosed();
    // An empty text when the query can run; otherwise why not (a regular
    // expression that does not compile), for the find bar to show. Storage
    // compiles the expression once per query and finds nothing with an
    // invalid one.
    QString findQueryError(FindReplaceQuery const& query) const;
    // Whether the model cell matches.
    bool determineMatch(FindReplaceQuery query, int row, int col) const;
    bool determineMatch(FindReplaceQuery query, int row, int col, std::vector<int>& positions) const;
    // From the main cell; within the selection when the query's only-in-
    // selection option is on. include_start lets the main cell itself match.
    // The match in model indexes, or an invalid Range.
    // On a read-only table each search runs on the worker thread while the
    // call waits (input held), reporting its progress by
    // updateProgressSignal between findJobStartedSignal and
    // findJobEndedSignal; cancelFind stops it, and the search then finds
    // nothing (lastFindCompleted tells). A search that runs out of memory,
    // here or on the worker, throws std::bad_alloc, having changed nothing;
    // so does findAll.
    Range findNextMatch(FindReplaceQuery query, bool include_start);
    Range findPrevMatchMatch(FindReplaceQuery query, bool include_start);
    // As the finds, but the replaced cell comes back in raw indexes, with its
    // new text as value and marked as the new main cell; an invalid Range when
    // nothing matched. Nothing is written: the caller's undo command does.
    Range replaceNextMatch(FindReplaceQuery query, bool include_start);
    Range replacePrevMatch(FindReplaceQuery query, bool include_start);
    Range replace(FindReplaceQuery query, Range cell, std::vector<int> positions, bool all);
    // Every match (every replaced cell) in raw indexes, or for findAll in
    // user indexes when asked. A find all of a read-only table, or of one of
    // TableData::kOffThreadRows rows (kOffThreadCells cells) or more, runs on
    // the worker as the read-only finds do, and can be stopped alike.
    std::vector<FindResult> findAll(FindReplaceQuery query, bool user_indexes = false);
    RangeVector replaceAll(FindReplaceQuery query);
    // Stops the search under way on the worker thread; GUI thread.
    void cancelFind();
    // The repeated lines of the request (TableModelWorker::repeatedLinesOf).
    // On a table of TableData::kOffThreadRows rows (kOffThreadCells cells)
    // or more the search runs on the worker while the call waits (input
    // held), reporting its progress by updateProgressSignal between
    // repeatedLinesJobStartedSignal and repeatedLinesJobEndedSignal;
    // cancelRepeatedLines stops it, and the answer is then not completed.
    // Edits are refused meanwhile, and nothing is changed. A search that runs
    // out of memory, here or on the worker, throws std::bad_alloc.
    RepeatedLinesAnswer findRepeatedLines(RepeatedLinesRequest request);
    void cancelRepeatedLines();
    // False when the last search (a find or replace step, a find of all
    // matches) was stopped before it ended, or a find of all matches was
    // refused for want of memory. Only a search on the worker can be
    // stopped; every other search sets it back.
    bool lastFindCompleted() const { return lastFindDone; }
    // True when the last find or replace step ended on a match: false after
    // a miss and after a stopped search, which finds nothing.
    bool lastFindMatched() const { return lastFindMatch; }
    // Highlighted ranges are kept in raw indexes, so that they stay on their
    // cells while lines are concealed or shown.
    void setHighlightedRange(RangeVector ranges);
    void setHighlightedRange(Range range);
    void clearHighlightedRange();
    // Whether a model cell lies in a highlighted range. Linear in the number
    // of highlighted ranges, which the view keeps to the visible matches.
    bool cellInHighlightedRange(Range const& cell) const;
    // The block jump from a model cell; always true.
    bool getNextBlockLocation(Range const& start, Range& target, Direction direction) const;

public slots:
    // Unless the table is read-only, emits updateStatsLabelSignal with
    // getSelectionSumMeanStr().
    void updateStatusBarStats();
    void onIsColumnAllNumbersFinished(bool completed);
    void onGetModelWithColSubsetFinished(bool complete);
    void onGetEdgeIndexesOfSortedColumnsFinished(bool completed);
    void onSelectionStatsFinished(QString stats_str, quint64 generation);
    void onLoadFinished();
    // Storage read none of the file: the table stays empty and the reason
    // goes to whoever shows the table.
    void onLoadFailed();
    void onLoadRefused();
    void onSaveStarted(QString filepath);
    void onSaveFinished(QString filepath);
    void updateProgress(float proportion);

signals:
    void newDataCommittedSignal();
    void startProgressUpdateSignal();
    void loadProgressUpdateSignal(int curr_num_reports, int num_total_reports, int filesize_mb);
    void loadFinishedSignal();
    void loadFailedSignal(QString filepath, QString reason);
    // A load refused for want of memory before it began; the table is as it
    // was.
    void loadRefusedSignal(QString filepath, QString reason);
    void enforceTableSizeSignal();
    void toggleTransposeSignal();
    void saveStartedSignal(QString filepath);
    void saveFinishedSignal(QString filepath);
    void autoSaveFailedSignal(QString filepath, QString reason);
    void selectionChangedSignal();
    void mainCellChangedSignal(Range main_cell);
    void tableSizeChangedSignal(int num_raw_rows, int num_raw_cols, int num_model_rows, int num_model_cols);
    void setDelimiterSignal(QString delimiter);
    void setLineEndingSignal(LineEndingType line_ending);
    void setEncodingSignal(EncodingType encoding);
    void setParsingStandardSignal(ParsingStandard parsing_standard);
    void updateStatusBarSignal();
    void updateFindReplaceMatchesSignal();
    void selectionSizeChangedSignal(RangeSize selection_size);
    void undoStackCleanChangedSignal(bool is_saved);
    void updateStatsLabelSignal(QString stats_str);
    void updateProgressSignal(float proportion);
    void findJobStartedSignal();
    void findJobEndedSignal();
    void repeatedLinesJobStartedSignal();
    void repeatedLinesJobEndedSignal();
    // Requests to the worker: plain values and the storage, never the model.
    void findSignal(TableData::FindRequest request, TableData const* table, std::atomic<bool> const* cancel,
                    quint64 generation);
    void repeatedLinesSignal(RepeatedLinesRequest request, TableData const* table, std::atomic<bool> const* cancel,
                             quint64 generation);
    void selectionStatsSignal(TableModelWorker::SharedStatsSelection selection, quint64 generation,
                              TableData const* table, std::atomic<quint64> const* latest_generation);
    void getModelWithColModelSubsetSignal(TableData* new_table, TableData* table_data, std::vector<int> col_model_list,
                                          int num_rows, int num_cols, quint64 generation);
    void getEdgeIndexesOfSortedColumnsSignal(std::vector<int> col_model_list, bool include_end_index,
                                             int num_header_rows, int first_row, TableData* table, quint64 generation);
    void isColumnAllNumbersSignal(int col_model, int first_row, TableData* table, quint64 generation);
    void endGetModelWithColModelSubsetLoopSignal();
    void endGetEdgeIndexesOfSortedColumnsLoopSignal();
    void endIsColumnAllNumbersSignal();
    void insertRowsGuiSignal(int row, int count);
    void insertRowsGuiSignal(std::vector<int>& rows);
    void insertColsGuiSignal(int col, int count);
    void insertColsGuiSignal(std::vector<int>& cols);
    void removeRowsGuiSignal(int row, int count);
    void removeRowsGuiSignal(std::vector<int>& rows);
    void removeColsGuiSignal(int col, int count);
    void removeColsGuiSignal(std::vector<int>& cols);
    void enforceAutoFitRowHeightsAllSignal();
    void enforceAutoFitRowHeightsAllSignal(int row);
    void enforceAutoFitRowHeightsSignal(std::vector<int> rows);
    void enforceAutoFitColWidthsAllSignal();
    void enforceAutoFitColWidthsAllSignal(int col);
    void enforceAutoFitColWidthsSignal(std::vector<int> cols);
    void resizeRowSignal(int row, int height);
    void resizeRowsSignal(std::vector<int> rows, std::vector<int> heights);
    void resizeRowsBeforeInsertSignal(std::vector<int> rows);
    void resizeColSignal(int col, int width);
    void resizeColsSignal(std::vector<int> cols, std::vector<int> widths);
    void resizeColsBeforeInsertSignal(std::vector<int> cols);
    // The view fills `widths` with the widths of the removed columns.
    void shiftColWidthsForRemovalSignal(std::vector<int> const& cols, std::vector<int>& widths);
    void shiftColWidthsForInsertionSignal(std::vector<int> const& cols, std::vector<int> const& widths);
    void shiftRowHeightsForInsertionSignal(std::vector<int> const& rows);
    void shiftRowHeightsForRemovalSignal(std::vector<int> const& rows);
    void moveColWidthsSignal(std::vector<int> const& cols, std::vector<int> const& places);
    void refreshHeadersSignal();
    void newPendingSelectionCornerSignal(Range corner);
    void scrollToMainCellSignal(bool only_if_outside_view, bool keep_cell_on_edge);
    void scrollToRowSignal(int row, bool only_if_outside_view, bool keep_cell_on_edge);
    void scrollToColSignal(int col, bool only_if_outside_view, bool keep_cell_on_edge);
    void addContextSignal(Context context);
    void removeContextSignal(Context context);

    // ---- Display roles, column labels, range values, cell arrays ----
public:
    // The cell font; header cells get a bold copy of it.
    void setFont(QFont f);
    void setTextSize(int pixels);

    // Column labels are the stored texts of the last visible header row (row
    // 0 when there is none); a table without that row has no labels.
    void getAllColumnLabels(QList<QString>& labels) const;
    QList<QString> getAllColumnLabels() const;
    void getColumnLabels(QList<QString>& labels, std::vector<int> cols) const;
    QList<QString> getColumnLabels(std::vector<int> cols) const;
    void getSelectedColumnLabels(QList<QString>& labels) const;
    void getColumnLabel(QString& label, int col) const;

    // Writes the values a range carries: the first set (redo) grows the
    // display for cells beyond it and fills what its values do not cover with
    // its `value`; the second set (undo) restores what populateCellDataValues
    // read and never grows the table. A user range comes back in user indexes.
    void populateModel(Range& range, bool second, Range skip, bool through_set_data);
    void populateModel(RangeVector& ranges, bool second, Range skip, bool through_set_data);
    // Writes cell ranges only, never growing the display.
    void populateExistingCells(RangeVector& cells, bool second);
    // A model cell past the end of its stored row, as an edit that writes
    // there reads it first (StoredCells::pastRowEnd): written back once the
    // edit is undone, it gives the row the length it had, so that a row a
    // write grew is saved with as many cells as before. An edit whose undo
    // does not write back what it read keeps these.
    struct PastRowEnd {
        int row = 0;
        int col = 0;
        QVariant value;
    };
    // A pasted block placed with its cell (0, 0) at the model cell (row,
    // col), as a paste writes it and takes it back. readPastedCells reads
    // what the block's places hold now (places outside the table read
    // empty), as their stored bytes in the table's encoding; writePastedCells
    // writes the block's texts, first growing the display to its last row
    // and column; restorePastedCells writes the bytes read before back into
    // the places inside the stored table, never growing it. Places before
    // the table are left alone.
    // The places past the end of their stored rows go into past_ends as
    // well, and restorePastedCells gives those rows their lengths back.
    void readPastedCells(PastedCells const& block, int row, int col, CellTexts& out,
                         std::vector<PastRowEnd>& past_ends) const;
    void writePastedCells(PastedCells const& block, int row, int col);
    void restorePastedCells(PastedCells const& block, CellTexts const& previous,
                            std::vector<PastRowEnd> const& past_ends, int row, int col);
    // Adds the cell to out when it lies past the end of its stored row.
    void keepPastRowEnd(int row, int col, std::vector<PastRowEnd>& out) const;
    // Writes the kept cells back: each is empty again, and its row as long
    // as it was where no cell past that holds a byte.
    void restorePastRowEnds(std::vector<PastRowEnd> const& past_ends);
    // Reads the current values into the chosen value sets: model ranges up to
    // the displayed size, raw ranges up to the stored size.
    void populateCellDataValues(Range& range, bool fill_first, bool fill_second);
    void populateCellDataValues(RangeVector& ranges, bool fill_first, bool fill_second);
    // Gives each model range that runs to the end of its lines, or past the
    // display, the end the displayed size sets now, so that an undo command
    // built from it writes the same cells at every redo, however far the
    // table has grown since.
    void pinToDisplayedSize(RangeVector& ranges) const;
    // Shows the model lines up to the ends of pinned ranges before a redo
    // writes them: the display may have shrunk since the first write (a
    // step redone before shows only what its selection needs), and a range's
    // fill stops at the display's end.
    void showPinnedEnds(RangeVector const& ranges);
    // Shows the model rows (columns) up to last, as a write of a cell there
    // shows them: empty lines after the table are shown first, then lines
    // added to it.
    void showModelLinesUpTo(bool rows, int last);
    // Appends one model cell per covered cell, carrying the ranges' values.
    void getCellOnlyRangeVector(RangeVector& out, RangeVector& in) const;
    void getListOfCellValues(std::vector<QVariant>& out, RangeVector ranges) const;
    void getListOfCellValues(std::vector<QVariant>& out) const;

    // Cell arrays: one element per row (column) of distinct single cells,
    // appended to `array`, with the stored values in the chosen sets. The
    // forms taking ranges reorder them; the others work on a copy of the
    // selection.
    void getCellArrayByRows(std::vector<RangeVector>& array, RangeVector& ranges, bool fill_first, bool fill_second);
    void getCellArrayByRows(std::vector<RangeVector>& array, bool fill_first, bool fill_second);
    void getCellArrayByCols(std::vector<RangeVector>& array, RangeVector& ranges, bool fill_first, bool fill_second);
    void getCellArrayByCols(std::vector<RangeVector>& array, bool fill_first, bool fill_second);
    void getCellBlockArrayHorizontal(std::vector<RangeVector>& blocks, RangeVector& ranges, bool fill_first,
                                     bool fill_second);
    void getCellBlockArrayHorizontal(std::vector<RangeVector>& blocks, bool fill_first, bool fill_second);
    void getCellBlockArrayVertical(std::vector<RangeVector>& blocks, RangeVector& ranges, bool fill_first,
                                   bool fill_second);
    void getCellBlockArrayVertical(std::vector<RangeVector>& blocks, bool fill_first, bool fill_second);
    void convertCellArrayToCells(std::vector<RangeVector> const& array, RangeVector& out) const;
    // Sorted distinct rows (columns) the ranges cover, taken in the index
    // space of the first range and converted to `target`.
    void getOrderedSetOfRows(std::vector<int>& out, RangeVector const& ranges, RangeIndexType target) const;
    void getOrderedSetOfCols(std::vector<int>& out, RangeVector const& ranges, RangeIndexType target) const;
    std::vector<int> getOrderedSetOfCols(RangeVector const& ranges, RangeIndexType target) const;
    // Every row (column) the ranges name, in their order and index space,
    // repeats kept: the list the ordered sets are made from.
    void listNamedLines(std::vector<int>& out, RangeVector const& ranges, bool rows) const;
    // The runs of consecutive rows (columns) the ranges name, as ascending
    // [first, last] pairs in their index space: what the ordered set holds,
    // without a list of every line.
    std::vector<std::pair<int, int>> namedLineRuns(RangeVector const& ranges, bool rows) const;
    void getOrderedSetOfSelectedRows(std::vector<int>& out, RangeIndexType target, bool with_drag) const;
    // with_drag adds the columns between the two corners of a drag under way.
    void getOrderedSetOfSelectedCols(std::vector<int>& out, RangeIndexType target, bool with_drag) const;
    std::vector<int> getOrderedSetOfSelectedCols(RangeIndexType target, bool with_drag) const;
    std::vector<int> getEmptyRowsModel(bool skip_header_cols, GetRowColMaskType mask,
                                       std::vector<int> const& cols) const;
    std::vector<int> getEmptyColumnsModel(bool skip_header_rows, GetRowColMaskType mask,
                                          std::vector<int> const& rows) const;
    std::vector<int> getEmptyRowsRaw(bool skip_header_cols, GetRowColMaskType mask, std::vector<int> const& cols) const;
    std::vector<int> getEmptyColumnsRaw(bool skip_header_rows) const;
    int numEmptyRowsRawAtEnd() const;
    int numEmptyColumnsRawAtEnd() const;
    // The masked cells' bytes run together; `out` is left alone for a row
    // (column) with no raw position.
    void getRowString(std::string& out, int row, GetRowColMaskType mask, std::vector<int> const& cols) const;
    void getColumnString(std::string& out, int col, GetRowColMaskType mask, std::vector<int> const& rows) const;
    // One key per model row (column) of the list, in list order, comparing
    // cell by cell as TableData::getRowKeys describes; the mask's list holds
    // model columns (rows). A line outside the table gets an empty key.
    void getRowKeys(std::vector<std::string>& out, std::vector<int> const& rows, GetRowColMaskType mask,
                    std::vector<int> const& cols) const;
    void getColumnKeys(std::vector<std::string>& out, std::vector<int> const& cols, GetRowColMaskType mask,
                       std::vector<int> const& rows) const;
    int countCellsWithLineBreaks(bool model) const;
    // The cells that a save without quoting would break, counted in one pass
    // over the shown cells (model) or every stored cell: those holding a line
    // break, and those holding the delimiter (an empty one matches none).
    struct UnquotableCellCount {
        int line_breaks = 0;
        int delimiters = 0;
    };
    UnquotableCellCount countUnquotableCells(bool model, QString const& delimiter) const;
    // One cell per cell holding CR or LF, its value the text with each CR LF,
    // then each CR, then each LF replaced.
    RangeVector getLineBreakReplacementCells(bool model, QString const& replacement) const;
    // The kinds of content in the data rows of a model column.
    FieldDataType evaluateColumnFieldTypes(int col);

    // ---- Clipboard formats ----
    // The current selection as clipboard data, owned by the caller: tab-
    // separated plain text always; comma-separated "text/csv" and, up to
    // 9,999 cells, an HTML table when more than one cell is copied; Qt's
    // item-model list for a single cell without the header row. The texts
    // carry the stored cell texts, the HTML the displayed ones. With
    // include_header, a selection below the header rows is preceded by the
    // last visible header row.
    // With `available` (MemoryGuard::availableBytes; negative: nothing can
    // tell) the copy weighs itself against it, as copyBytes estimates it
    // before anything is built and again whenever its texts outgrow that
    // estimate (quoted cells, escaped HTML): a copy that cannot fit gives
    // null, and what it had built is gone.
    QMimeData* convertCellDataToMime(bool include_header, std::int64_t available = -1) const;
    // The texts of such a copy, built apart from the clipboard data that
    // carries them, so that a large copy can build them on another thread.
    struct CopyForms {
        enum class Outcome {
            Built,
            // The texts would not fit in the bytes available.
            TooLarge,
            // The stop flag was set while they were built.
            Stopped,
            // The copy carries an HTML table of displayed texts, which only
            // the GUI thread may read: built nowhere else.
            NeedsGuiThread,
        };
        Outcome outcome = Outcome::Built;
        QString text;
        QByteArray csv;
        QString html;
        QByteArray itemList;
        bool hasCsv = false;
        bool hasHtml = false;
        bool hasItemList = false;

        // The clipboard data of the texts, owned by the caller; the texts
        // move into it. GUI thread.
        QMimeData* takeMime();
    };
    // The forms of convertCellDataToMime. Off the GUI thread (gui_thread
    // false), only while nothing changes the table or the selection: a copy
    // that would carry an HTML table then ends as NeedsGuiThread at once.
    // A set stop flag ends the build as Stopped; while it works, the build
    // reports how far it came through WaitProgress.
    // `beside` is what the step holds beside the texts once they are built
    // (a cut's clear of the copied cells), weighed with them.
    CopyForms copyForms(bool include_header, std::int64_t available, bool gui_thread = true,
                        std::atomic<bool> const* stop = nullptr, std::int64_t beside = 0) const;
    // Copies of this many cells or more carry no HTML table: it would be
    // large and slow to build, and spreadsheets take the delimited text.
    static constexpr std::int64_t kCopyHtmlCellLimit = 10000;
    // Runs a step that reads the table and writes only what the caller
    // owns on a thread of its own, while this call waits with the user's
    // input held, the step shown as progress under label and stoppable
    // through stop; the model refuses edits meanwhile, as during a job.
    void runStoppableReadingStep(QString const& label, std::atomic<bool>& stop, std::function<void()> const& step);
    // Runs a step that moves the stored rows itself, under the table's
    // write lock, with the model marked as while a job reorders the rows:
    // edits are refused and the views paint nothing of the table until it
    // ends, and then all of it again.
    void runMovingRowsStep(std::function<void()> const& step);
    // About the memory that a copy of the selection holds at its height: its
    // tab and comma texts as bytes and its HTML table while they are built,
    // the text as a QString (two bytes a character) beside the bytes, and
    // what the clipboard copies when it hands the texts to another program.
    std::int64_t copyBytes(bool include_header) const;
    // The selected cells of the model block from (top, left) to (bottom,
    // right): how many, and their texts' UTF-8 bytes, for a copy to weigh
    // itself before it reads them. Where the table keeps its rows as the
    // model shows them in UTF-8, each row's bytes come from its cell ends,
    // exactly; elsewhere about 16,384 cells in evenly spaced rows are read
    // and their bytes scaled to the whole.
    struct CellsSize {
        std::int64_t cells = 0;
        std::int64_t bytes = 0;
    };
    CellsSize selectedCellsSize(int top, int left, int bottom, int right) const;
    // Replaces `cells` with the cells of clipboard data in the first format
    // present of: item-model list, "text/csv", tab-separated plain text
    // (falling back to an HTML table when it gives no cells). The block is
    // shifted so that its top row and leftmost column are 0; the cells are
    // RAW. Malformed data gives the cells read before the fault, never a
    // crash or a runaway allocation. Pure; any thread may call it.
    static void convertMimeToCellData(QMimeData const* mime, RangeVector& cells);
    // The same cells held compactly, as a paste reads them: their texts in
    // one buffer instead of a Range per cell.
    static void convertMimeToCellData(QMimeData const* mime, PastedCells& cells);
    // The same in steps, so that a large clipboard is parsed beside the
    // window: the forms a paste reads, taken out of the data on the GUI
    // thread (the system's clipboard hands them out there); their cells,
    // read on any thread; and, where those are none, the cells of the HTML
    // table that the data may hold instead, read on the GUI thread.
    struct PasteForms {
        // An item-model list, read first.
        QByteArray list;
        // The delimited text: "text/csv" as it is, or tab-separated plain
        // text cut short of the line ends and tabs that end it (trimmed).
        QByteArray text;
        char delimiter = '\t';
        bool trimmed = false;
        // Whether the text is the plain text, after which an HTML table is
        // looked for when it gives no cells.
        bool plain = false;
        qsizetype bytes() const { return list.size() + text.size(); }
    };
    static PasteForms takePasteForms(QMimeData const* mime);
    static void readPasteForms(PasteForms const& forms, PastedCells& cells);
    // The HTML table of data whose text gave no cells; with without_text also
    // of data that holds no plain text (a paste reads that one, the reading
    // of clipboard data does not).
    static void readPastedHtmlTable(QMimeData const* mime, PasteForms const& forms, PastedCells& cells,
                                    bool without_text = false);

private:
    // The value shown and edited at a model cell: a replace preview or the
    // stored text.
    QVariant shownValue(int row, int col) const;
    bool isHeaderCell(int row, int col) const;
    QColor backgroundColor(int row, int col) const;
    // The model row holding the column labels, or -1 when the table has none.
    int columnLabelRow() const;
    void writeRangeValues(Range const& range, bool second, Range const& skip, bool through_set_data);
    void writeRangeCell(Range const& range, int row, int col, QVariant const& value, bool through_set_data);
    void writeCellRun(RangeVector const& ranges, std::size_t first, std::size_t last, bool second, Range const& skip);
    void expandToCellsWithValues(RangeVector& ranges, RangeVector& cells, bool fill_first, bool fill_second);

    // ---- end of display roles, range values, cell arrays ----

public:
    // Largest buffer size, minimum size and header count the model accepts;
    // larger values (from old settings files) are held to it.
    static constexpr int max_size_setting = 1000000;

    // ---- State that other classes reach ----
    // Public because other classes read or write them directly; the rest is
    // private, and tests reach it through TableModelTestAccess.
    TableData tableData;   // the storage: commands, workers, panels and printing use it under its lock
    RangeVector selection; // model indexes: table operations read and copy it
    Range mainCell {0, 0, RangeIndexType::MODEL}; // read by the view, the undo commands and the window
    int numVisibleHeaderRows = 1;                 // read by analysis, pivots, printing and the panels
    std::vector<FilterData> filter_list;          // raw indexes: the filter undo commands set it, the window reads it
    SortData col_sort_data;                       // the sort undo commands set the sort marks
    SortData row_sort_data;                       // the sort undo commands set the sort marks
    // View-only structure changes: insertRows, insertColumns, removeRows and
    // removeColumns leave the storage alone while it is set.
    bool resizingViewOnly = false; // the undo commands set it around their raw edits
    // insertRows and insertColumns skip the layout change that follows them
    // while it is set.
    bool suppressLayoutSignals = false; // the document conversions set it

    // ---- Reading private state ----
    int getNumHeaderRows() const { return numHeaderRows; }
    int getNumHeaderCols() const { return numHeaderCols; }
    int getFirstRowIndex() const { return firstRowIndex; }
    int getFirstColIndex() const { return firstColIndex; }
    std::vector<int> const& getHiddenRows() const { return hidden_rows; }
    std::vector<int> const& getHiddenCols() const { return hidden_cols; }
    // Whether a command chose the file setting, which a save as keeps.
    bool isDelimiterChangedByCommand() const { return delimiterChangedByCommand; }
    bool isLineEndingChangedByCommand() const { return lineEndingChangedByCommand; }
    bool isEncodingChangedByCommand() const { return encodingChangedByCommand; }
    bool isParsingStandardChangedByCommand() const { return parsingStandardChangedByCommand; }

private:
    // The view that owns the model sets its display options and table
    // settings; the metadata panel shows those settings; the file-setting and
    // sort commands write the settings and progress state they change.
    friend class AbstractTableView;
    friend class TableView;
    friend class FileMetadataWidget;
    friend class SetDelimiterCommand;
    friend class SetEncodingCommand;
    friend class SetLineEndingCommand;
    friend class SetParsingStandardCommand;
    friend class SortCommand;
    // Tests and benchmarks read and set private state through it.
    template <typename Model> friend class TableModelTestAccess;

    bool colSubsetDone = false;
    int savedNumRows = 0;
    int savedNumCols = 0;
    QRegularExpression number_regex;
    int max_double_compare_length = 16;

    // Display options, set by the view.
    Theme theme;
    // The window's state bits as last given to the table's view.
    Context context = Context::NONE;
    bool shadeEveryOtherRow = false;
    bool shadeEveryOtherColumn = false;
    bool highlightMainCellRow = false;
    bool highlightMainCellColumn = false;
    QFont font;
    QFont headerFont;

    // File settings.
    bool readOnly = false;
    QString extension = QStringLiteral("csv");
    QString delimiter = QStringLiteral(",");
    QString saveDelimiter = QStringLiteral(",");
    bool delimiterChangedByCommand = false;
    LineEndingType lineEnding = LineEndingType::UNIX;
    bool lineEndingChangedByCommand = false;
    EncodingType encoding = EncodingType::UTF_8;
    bool encodingChangedByCommand = false;
    ParsingStandard parsingStandard = ParsingStandard::RFC_4180;
    bool parsingStandardChangedByCommand = false;

    // Header rows are kept as a boundary in raw rows (numHeaderRows), so that
    // concealing rows later changes only how many of them are visible
    // (numVisibleHeaderRows).
    int numHeaderRows = 1;
    int numHeaderCols = 0;
    int minNumTableRows = 0;
    int minNumTableCols = 0;
    int numBufferRows = 0;
    int numBufferCols = 0;
    bool saveAfterEachEdit = false;
    bool highlightHeaderRows = true;
    bool highlightHeaderColumns = true;
    bool freezeHeaderRows = false;
    bool freezeHeaderColumns = false;
    int firstRowIndex = 0;
    int firstColIndex = 0;
    bool representColumnsAsLetters = false;
    int maxRowHeight = 0;
    int maxColumnWidth = 0;
    bool autoFitRowHeight = false;
    bool autoFitColumnWidth = false;

    // Selection state, in model indexes.
    Range pendingAnchorCorner {-1, -1, RangeIndexType::MODEL};
    Range pendingMovingCorner {-1, -1, RangeIndexType::MODEL};
    RangeVector shiftSelectBase;
    int shiftSelectDirection = 4; // a Direction; 4 is none
    std::vector<SelectionType> shiftSelectHistory;

    // Find matches in raw indexes, and the find bar's query.
    RangeVector highlighted_ranges;
    FindReplaceQuery find_replace_query;

    // Filtered and hidden lines, in raw indexes; the filtered ones ascending,
    // each once.
    std::vector<int> filtered_rows;
    std::vector<int> filtered_cols;
    std::vector<int> hidden_rows;
    std::vector<int> hidden_cols;

    ProgressBoundaries progressBoundaries;
    // The loader waits on the condition for at most 1 ms after each progress
    // report; the view wakes it.
    QMutex* progressMutex = nullptr;
    QWaitCondition* progressWaitCondition = nullptr;
    int headerFontPointSize = 10;

private:
    // Filters and hidden lines: keep the stored raw indexes on the lines they
    // name across a structural edit. Inserting moves every index at or after
    // raw_at on by count; removing drops the removed (ascending) indexes,
    // moves the later ones back, and drops the filters of removed lines.
    void shiftStoredIndexesForInsert(Qt::Orientation orientation, int raw_at, int count);
    void shiftStoredIndexesForRemove(Qt::Orientation orientation, std::vector<int> const& removed_raw);
    // The stored lines from first_gone on are no longer stored: the
    // concealed lists and the filters' exceptions drop them.
    void dropStoredIndexesFrom(Qt::Orientation orientation, int first_gone);
    // The raw lines that the model lines at..at+count-1 stand for, ascending,
    // within the stored lines.
    std::vector<int> rawLinesOfModelRange(Qt::Orientation orientation, int at, int count) const;
    // The raw lines raw_at..raw_at+count-1 that are stored.
    std::vector<int> rawLinesOfRawRange(Qt::Orientation orientation, int raw_at, int count) const;
    void removeExtraneousLines(Qt::Orientation orientation, bool& changed);
    // The cells of a range that numSelectedCells counts, in a table of rows
    // x cols.
    static qint64 cellsCountedIn(Range const& range, int rows, int cols);
    // Hands a statistics request's rectangles to the worker.
    void sendSelectionStats(TableModelWorker::SharedStatsSelection shape, quint64 generation);
    // getEdgeIndexesOfSortedColumns, telling whether every sort ran.
    std::vector<int> sortRowsAndFindEdges(std::vector<int> cols, bool include_end_index, bool& completed);
    // On the GUI thread after the edge-index job: the model's raw row
    // indexes follow the rows the job moved, the row sort mark records its
    // last sort, and the view is told.
    void followRowsSortedByWorker(std::vector<int> const& moved, int last_sorted_col);
    // filterMatch with the filter prepared once for the cells of a line.
    bool filterMatch(FilterData& filter, FilterMatcher const& matcher, QString& text) const;
    // Adds to the filters' exceptions the lines they do not conceal that fail
    // them, from the first line on or from the first data line on.
    void addShownFailures(std::vector<FilterData>& filters, bool data_lines_only) const;
    bool alternativeMatches(std::vector<std::vector<FilterData::ParsedFilterData>>& alternative, QString& text,
                            Qt::CaseSensitivity case_sensitivity) const;
    bool conditionMatches(std::vector<FilterData::ParsedFilterData>& pieces, QString& text,
                          Qt::CaseSensitivity case_sensitivity) const;
    bool numberPieceMatches(QString& text, FilterData::ParsedFilterData& piece) const;
    // Installs the lists and conceals the given filtered lines with the
    // hidden ones.
    void installFilterAndHiddenArrays(std::vector<FilterData> filters, std::vector<int> rows, std::vector<int> cols,
                                      FilterConcealment const* concealed, bool fit_display = true);

    // dataChanged for the block, held to the displayed size; nothing when no
    // displayed cell is in it.
    void emitDataChangedClamped(int row1, int col1, int row2, int col2);
    // A layout change after a structure change, unless suppressLayoutSignals.
    // A hint that one axis keeps its order spares that axis's headers a look
    // at each of their sections.
    void emitLayoutRefresh(LayoutChangeHint hint = NoLayoutChangeHint);
    // The display grows at its end by count lines of the orientation's
    // axis, told to the views as one insertion; the layout change after it
    // says that the lines of the longer axis kept their order, so that their
    // header does not look at each of its sections again (millions, after
    // blocks of rows inserted all through a large table).
    void growDisplayAtEnd(Qt::Orientation orientation, int count);
    // Read-only tables and tables being loaded refuse inserts and removals.
    bool storageRefusesStructureChanges() const;
    bool insertLines(Qt::Orientation orientation, int at, int count, QModelIndex const& parent);
    bool removeLines(Qt::Orientation orientation, int at, int count, QModelIndex const& parent);
    bool insertLinesRaw(Qt::Orientation orientation, int raw_at, int count, QModelIndex const& parent);
    bool moveLineRelative(Qt::Orientation orientation, int index, int offset);
    // The main cell, with its value, from a range in model indexes.
    void takeMainCellFrom(Range const& model_range);
    // sanitizeSelection and getSelectionSize on a list passed in.
    static void normaliseSelection(RangeVector& selection, Range& mainCell, SelectionLookup& selectionLookup);
    // table_rows/cols are the lines shown, data_rows/cols the stored ones.
    static RangeSize sizeOfSelection(RangeVector& selection, SelectionLookup& selectionLookup, int table_rows,
                                     int table_cols, int data_rows, int data_cols);
    // Frees a selection that was replaced, a large one beside the window.
    static void freeReplacedSelection(RangeVector&& replaced);
    void emitMultiSelectionContext();
    // The result of an inversion becomes the selection; nothing selects (0, 0).
    void replaceByInverted(RangeVector& inverted);
    // Both inversions: by rows, or by columns without by_rows.
    void invertSelectionAlong(bool by_rows);
    // A keyboard extension step on either axis. It weighs the ranges it will
    // make before it changes anything: a step that does not fit throws
    // std::bad_alloc with the selection and the extension state unchanged.
    bool extendSelection(Direction direction, bool at_edge, bool by_block, bool* shrank);
    // How far each range of base moves along the axis under the steps of
    // history on that axis.
    std::vector<int> keyboardShifts(RangeVector const& base, std::vector<SelectionType> const& history,
                                    bool vertical) const;
    // The ranges that shifts add to base, and base with them.
    static std::int64_t addedByShifts(RangeVector const& base, std::vector<int> const& shifts, bool vertical);
    static RangeVector extendedRanges(RangeVector const& base, std::vector<int> const& shifts, bool vertical);
    bool replayExtension(RangeVector const& base, std::vector<SelectionType> const& history, bool vertical);
    void emitSelectionSignals();

    int numDisplayedRows = 0;
    int numDisplayedCols = 0;
    int displayRowsPerStep = defaultDisplayRowsPerStep;
    // While enforceTableSizeInSteps runs a step: the most rows that step
    // adds (0: no limit).
    int displayGrowthLimit = 0;
    // cutSelectionToDisplay without the main cell, which the display reaches
    // after enforceTableSize.
    bool cutRangesToDisplay();
    QThread modelThread;
    TableModelWorker* worker = nullptr;
    std::shared_ptr<QMutex> cancelMutex;
    std::shared_ptr<bool> cancelFlag;
    std::unique_ptr<QMutex> ownedProgressMutex;
    std::unique_ptr<QWaitCondition> ownedProgressWaitCondition;
    mutable SelectionLookup selectionLookup;
    // Jobs the GUI thread is waiting for, and how many of them reorder the
    // stored rows (the view is then shown no cell texts).
    std::atomic<int> runningWorkerJobs {0};
    std::atomic<int> workerJobsReorderingRows {0};
    // The number of the last job requested; GUI thread only.
    quint64 workerJobGeneration = 0;
    // Read by the statistics job on the worker thread to give up early.
    std::atomic<quint64> statsRequestGeneration {0};
    quint64 selectionRevisionNumber = 0;
    // A prepared selection's statistics, taken by the first request for the
    // selection they were prepared for (its revision), dropped by any other.
    TableModelWorker::SharedStatsSelection handedStats;
    quint64 handedStatsRevision = 0;
    qint64 handedStatsCells = 0;
    int handedStatsRows = -1;
    int handedStatsCols = -1;
    // Set to stop the find job under way; read by it on the worker thread.
    std::atomic<bool> findCancel {false};
    bool findJobRunning = false;
    // The same for the search for repeated lines.
    std::atomic<bool> repeatsCancel {false};
    bool repeatsJobRunning = false;
    bool lastFindDone = true;
    bool lastFindMatch = false;
    // Runs a search of the table on the worker thread and waits for it.
    TableData::FindAnswer runFindJob(TableData::FindRequest request);
    Range findStep(FindReplaceQuery query, bool include_start, bool forward);
    // Notes whether a find or replace step ended on a match; returns it.
    Range endStep(Range match);
    // Counts a job from its request to its end on the GUI thread.
    class WorkerJobScope;
};
