#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QReadWriteLock>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>
#include <QtCore/QThread>
#include <QtCore/QVariant>

#include "abstractdatacontainer.h"
#include "axis.h"
#include "direction.h"
#include "encodings.h"
#include "fileformats.h"
#include "findreplacequery.h"
#include "findresult.h"
#include "range.h"
#include "rangevector.h"
#include "rowlengths.h"
#include "sortjob.h"
#include "sorttype.h"
#include "tablelock.h"

class QMutex;
class QTextCodec;
class QWaitCondition;
class CellRow;
class EditableDataContainer;
struct LineCopy;
struct TakenRows;
class HeldRows;
class ColumnRowPlan;
struct CellRewrite;
struct CellBand;
struct CellMoves;
enum class RewriteOutcome;
using CellBands = std::vector<CellBand>;
class TableDataWorker;

// The storage of one open table as the rest of the program sees it: owns the
// cell container (a new one for every load), loads it directly or on a load
// thread, saves it, keeps the file settings, turns stored bytes into text and
// back, and maps between raw (stored) and model (shown) positions through
// transposition and concealment.
//
// Held by value by its TableModel and used on the thread that created it (the
// GUI thread). Worker jobs on other threads may read and write the table only
// while they hold tableLock(): a reader for reads, a writer for changes. Every
// public operation takes that lock itself, so a job holding it must not call
// them; it works on the container and the members directly. Writes take it
// through TableLock::Writer; a long read on another thread that runs while
// this thread may write holds it through TableLock::YieldingReader, which
// lets every write in at once. While a threaded load runs, cell reads answer
// empty and writes are refused.
class TableData : public QObject {
    Q_OBJECT
    friend class TableDataWorker;
    template <typename Data> friend class TableDataTestAccess;

public:
    enum class DataContainerType : std::int32_t {
        EDITABLE = 0,
        READ_ONLY = 1,
        NONE = 2, // no load has chosen a type yet; behaves as editable
    };
    // From this many rows a step over the whole table (a save, a rewrite of
    // every row, the moves of a sort) takes long enough to run on a thread
    // of its own while the GUI thread waits, painting, with input held.
    static constexpr int kOffThreadRows = 50000;

    explicit TableData(QObject* parent = nullptr);
    ~TableData() override;

    TableData(TableData const&) = delete;
    TableData& operator=(TableData const&) = delete;

    // Loading.
    void loadCSV(QString path, bool threaded, DataContainerType type, QString delimiter, QString saveDelimiter,
                 EncodingType encoding, ParsingStandard parsingStandard);
    void stopLoadThread(bool setQuit);
    void setDataContainerType(DataContainerType type);
    void setProgressUpdateMutex(QMutex* mutex, QWaitCondition* condition);
    void setCancelPointers(std::shared_ptr<bool> flag, std::shared_ptr<QMutex> mutex);
    void initiateProgressUpdate();
    // A threaded load that has been started and has not yet ended.
    bool isLoading() const;
    // False after a load that failed or was stopped, until the next load
    // succeeds: the container then holds none of the file, and saving over
    // that file is refused.
    bool isLoadComplete() const;
    // Why the last load failed or was refused, for the user; empty after a
    // load that succeeded.
    QString getLastLoadError() const;
    // Why a load of the file at path as type would not fit in the memory
    // the program can be given now (MemoryGuard), for the user; empty when
    // it fits, when the file cannot be weighed (no regular file) and for a
    // read-only load, whose index takes little. An editable load holds
    // about the file's size and a few dozen bytes a row. Any thread.
    static QString memoryRefusal(QString const& path, DataContainerType type);
    // Weighs a load of path as type, for a caller to call before it changes
    // anything of the table; when the load cannot fit, refuses it and
    // returns true. A table that holds no file and no cells then stands for
    // the unread file as after a failed load (loadFailedSignal); any other
    // is kept as it was, cells, file and state (loadRefusedSignal). In both,
    // getLastLoadError says why. A load that replaces editable rows weighs
    // what it adds beyond the room their free gives back (which under a
    // memory cgroup's limit is no more than the group holds: see
    // MemoryGuard::roomGivenBackBy), measured with them still held,
    // and the loadCSV of that path that follows goes by that weighing; any
    // other loadCSV weighs again, and a load that cannot fit ends there as a
    // failed one. Given the settings the load reads with: where the table's
    // rows were read from that file, unchanged since, with those settings,
    // they tell what the load takes, and no sample of the file is needed.
    bool refuseLoadThatCannotFit(QString const& path, DataContainerType type,
                                 AbstractDataContainer::ReadSettings const* settings = nullptr);
    // Whether a load of path as type switches the complete read-only table
    // of that file to edit mode. Such a load keeps the read-only table until
    // it holds the file, and gives it back when it fails: the table is then
    // read-only and whole again, its load finished (loadFinishedSignal) and
    // the switch refused (loadRefusedSignal).
    bool leavesReadOnly(QString const& path, DataContainerType type) const;
    // Changes whenever a load replaces the container (a reload of the file
    // among them) and whenever the rows are emptied. A step that waits for a
    // job records it before the wait: a different number afterwards means
    // that the job's result was made for rows that are gone, and the step
    // applies nothing.
    quint64 loadGeneration() const { return m_loadGeneration; }

    // Settings.
    void setExtension(QString extension);
    void setDelimiter(QString delimiter, QString saveDelimiter);
    void setLineEnding(LineEndingType lineEnding);
    void setParsingStandard(ParsingStandard parsingStandard);
    void setSaveWithTrailingDelimiters(bool save);
    // With reencode, every stored cell is converted to the new encoding. The
    // change is refused (false, nothing changed, the reason in
    // getLastEncodingError) when a cell holds a character the new encoding
    // cannot represent, or when a read-only table would have to be rewritten.
    bool setEncoding(EncodingType encoding, bool reencode);
    QString getLastEncodingError() const;
    void setCaseSensitiveSorting(bool caseSensitive);

    QString getExtension() const;
    QString getDelimiter() const;
    QString getSaveDelimiter() const;
    LineEndingType getLineEnding() const;
    ParsingStandard getParsingStandard() const;
    EncodingType getEncoding() const;
    QTextCodec* getCodec() const;
    bool getSaveWithTrailingDelimiters() const;
    bool getCaseSensitiveSorting() const;
    DataContainerType getDataContainerType() const;
    bool isReadOnly() const;
    // The container; null never, but replaced by every load. Callers on this
    // thread use it for the file path and the last save error.
    AbstractDataContainer* getDataContainer() const;
    // Empty when there is no file.
    QString getFilepath() const;
    // The reason of the last failed save: the container's, or this table's
    // own when it refused to save.
    QString getLastSaveError() const;

    // The lock that guards the table against worker jobs on other threads.
    TableLock& tableLock() const { return m_tableLock; }

    // Reads for a job on another thread that already holds tableLock(), for
    // reading or writing: the operations elsewhere in this class take the
    // lock again and would deadlock behind a waiting writer. Rows and columns
    // are as the view sees the table (transposed when it is). While a
    // threaded load runs, cells read as empty. Defined in tabledata_locked.cpp.
    int numModelRowsLocked() const;
    int numModelColsLocked() const;
    QVariant getValueModelLocked(int row, int col) const;
    // The model cell as getStoredValueModel reads it.
    QVariant getStoredValueModelLocked(int row, int col) const;
    // The model cell's text as UTF-8 bytes: a view into storage for an
    // editable UTF-8 table, else the converted text held in `scratch`. Valid
    // until the next call with the same scratch or until the lock is released.
    std::string_view getValueModelUtf8Locked(int row, int col, std::string& scratch) const;
    // The model cell's stored bytes, in the table's encoding: a view into
    // storage for an editable table, else held in `scratch`. Valid as above.
    std::string_view getBytesModelLocked(int row, int col, std::string& scratch) const;
    // Where a model row stops holding stored cells: its cells from this
    // model column on are empty, told without reading them, so that a walk
    // over a selection passes an empty stretch at no cost. The model column
    // count where the table does not keep its cells in memory (read-only,
    // loading). `reach` keeps, between calls on a transposed table, for each
    // stored column, one past the last stored row that reaches it (empty
    // until found, then one longer than the longest stored row).
    int storedColumnsEndLocked(int row, std::vector<int>& reach) const;
    // The stored bytes of the model cells first to last of a model row, for
    // an estimate of what a copy of them takes: from two of the row's cell
    // ends, less any concealed cells between them, without reading a cell;
    // -1 where the table does not keep its rows as the model shows them
    // (read-only, transposed, loading), whose cells a caller reads instead.
    std::int64_t modelRowSpanBytesLocked(int row, int first, int last) const;

    // How many bytes a model cell stores, told without reading them; -1
    // where that takes a read (a read-only table keeps its cells in its
    // file) and while a threaded load runs.
    std::int64_t storedBytesModel(int row, int col) const;
    // Cell values. Row and column are raw indexes as the view sees the table.
    QVariant getValueRaw(int row, int col) const;
    QVariant getValueModel(int row, int col) const;
    // The texts of model column `col` at the listed model rows (any order,
    // repeats allowed), in list order, under one read lock. A read-only
    // table reads them from its file in sequential strips, not a cell at a
    // time.
    std::vector<QString> getModelColumnTexts(int col, std::vector<int> const& rows) const;
    std::vector<char> getValueRawCharVec(int row, int col, bool ignoreViewOrder) const;
    bool isCellPopulated(int row, int col) const;
    // A write of a text the cell already reads as leaves the cell's bytes as
    // they are (false): a cell holding bytes its encoding cannot decode keeps
    // them. Any other text is written in the table's encoding.
    bool setValueRaw(int row, int col, QString text, bool ignoreTranspose);
    bool setValueModel(int row, int col, QString text);
    // The cell as an edit keeps it to write back later: its text, or, when
    // the text would not give back the stored bytes, a StoredCell holding
    // both, or, past the end of its stored row, a PastRowEndCell
    // (storedcell.h). The set forms write such a value's bytes as they are
    // (the latter giving the row its length back), and any other value as
    // setValueRaw and setValueModel write its text. True when the stored
    // bytes changed.
    QVariant getStoredValueRaw(int row, int col) const;
    QVariant getStoredValueModel(int row, int col) const;
    bool setStoredValueRaw(int row, int col, QVariant const& value, bool ignoreTranspose);
    bool setStoredValueModel(int row, int col, QVariant const& value);
    // Writes bytes in the table's encoding into a model cell as they are.
    bool setBytesModel(int row, int col, std::string_view bytes);
    // One model cell and the value setStoredValueModel would write there.
    struct StoredWrite {
        int row = 0;
        int col = 0;
        QVariant const* value = nullptr;
    };
    // Writes the values into their model cells (each cell at most once) as
    // setStoredValueModel writes them one by one, with every stored row
    // that the cells lie in rebuilt once: a row that grows cell by cell
    // would be rebuilt for every cell, which for rows as long as a table
    // costs the square of its length.
    void setStoredValuesModel(std::vector<StoredWrite> const& writes);
    // Replaces a whole row of an editable UTF-8 table that is not transposed
    // and conceals nothing (a table just made to receive copied cells) by
    // the given UTF-8 cells, in one write. False, and nothing written, for
    // any other table, a row outside it or more cells than it has columns.
    bool setRowUtf8(int row, std::vector<std::string_view> const& cells);
    // What Replace All makes of a cell's text: every match of the query
    // replaced, or the text as it is where none matches (or the query's
    // expression does not compile). Reads nothing of the table and keeps an
    // expression of its own, so that a rewrite may call it on its thread.
    std::function<QString(QString const&)> replacerOf(FindReplaceQuery const& query) const;
    // A rewrite of the model cells that bands reach (every data cell of the
    // model when null), walked band by band, row by row and left to right,
    // built without changing the table: the rows it changes, new, go into
    // held with their places, for exchangeHeldRows to swap in. A turned
    // table stores the model's columns as its rows: each stored row is built
    // once, from the cells of every band that reaches its column, and a make
    // that reads no cell is called in the walk's order first (a draw of
    // random values comes out as a write of each cell in turn draws it).
    // Unsupported (held empty) when the table cannot be rewritten so
    // (read-only, still loading, no container);
    // OutOfMemory (held empty) when the new rows would not fit in the
    // memory the system has free (MemoryGuard::fits). Reads under the
    // table's read lock.
    RewriteOutcome rewriteModelCells(CellRewrite const& rewrite, CellBands const* bands, HeldRows& held) const;
    // The rows that moves change, built anew without changing the table (as
    // rewriteModelCells builds them), whatever lines the table conceals and
    // however it is turned: the model's lines are found among the stored
    // ones. A moved cell takes its source's stored bytes as they are; where
    // bytes and texts do not go one to one (any encoding but UTF-8 and
    // Latin-1), a cell not emptied that already reads as the moved text
    // keeps its own bytes, as a write of that text would. The lines that
    // the moves' texts and shows make the table's own are told in held's
    // needed rows and columns. Unsupported (held empty) for a table that is
    // read-only, still loading or not editable, or for moves that would land
    // before the table or past the last line it can number; OutOfMemory
    // when the rows would not fit (weighed before a row is built); Stopped
    // once stop is set.
    RewriteOutcome moveModelCells(CellMoves const& moves, HeldRows& held, std::atomic<bool> const* stop) const;
    // The stored rows that a change of whole stored columns makes (plan),
    // built without changing the table, as rewriteModelCells builds its
    // rows: each row the change rebuilds goes, new, into held with its
    // place, for the change itself to swap in (offerColumnRows).
    // Unsupported (held empty) where the table's columns are not stored
    // across its rows (read-only, transposed, still loading); OutOfMemory
    // when the system refuses the memory and Stopped once stop is set (held
    // empty either way). Reads under the table's read lock, and tells how
    // far it came through WaitProgress.
    RewriteOutcome buildColumnRows(ColumnRowPlan const& plan, HeldRows& held, std::atomic<bool> const* stop) const;
    // The text written into the i-th of the written model columns in model
    // row row, set in text: false where the cell keeps what it holds (a new
    // cell stays empty).
    using WrittenText = std::function<bool(int row, int i, QString& text)>;
    // The stored rows that count new stored columns put in before stored
    // column point (ColumnRowPlan::insertBlocks) make once text is written
    // into them over model rows firstRow..lastRow (whatever lines are
    // concealed): every stored row that the two change, whole, with its
    // place, for the insert to swap in (InsertColsCommand::holdColumnRows).
    // Unsupported where the table's columns are not stored across its rows
    // (read-only, turned, still loading); OutOfMemory when the system
    // refuses the memory and Stopped once stop is set (held empty either
    // way). Reads under the table's read lock, from any thread.
    RewriteOutcome buildInsertedColumnRows(int point, int count, int firstRow, int lastRow, WrittenText const& text,
                                           HeldRows& held, std::atomic<bool> const* stop) const;
    // On a turned table, where each model column is a stored row: the stored
    // rows of model columns firstCol.. (count of them) once text is written
    // over model rows firstRow..lastRow, for an exchange (exchangeHeldRows).
    // A cell whose bytes read as its text keeps them, as a write of the
    // text keeps them. With inserted, the rows are those of count new
    // columns put in before firstCol (places counted after the insert),
    // empty but for the texts. Unsupported where the table is not turned,
    // read-only or still loading; OutOfMemory and Stopped as above.
    RewriteOutcome buildTurnedColumnRows(int firstCol, int count, int firstRow, int lastRow, bool inserted,
                                         WrittenText const& text, HeldRows& held, std::atomic<bool> const* stop) const;
    // Offers held, built by buildColumnRows for the table as it stands, to
    // the next change of whole stored columns, which then swaps them in
    // instead of rebuilding every row (held keeping the rows it replaced).
    // False, nothing offered, when a load has replaced the table the rows
    // were built for, or the table is not editable.
    bool offerColumnRows(HeldRows* held);
    // Withdraws the offer; true when the rows offered were still waiting
    // (the change did not take them).
    bool withdrawColumnRows();
    // The plan of what moveColsModel(lines, places) makes of each stored
    // row; false where that move does not apply or rebuilds no row here.
    bool columnMovePlan(std::vector<int> const& lines, std::vector<int> const& places, ColumnRowPlan& plan) const;
    // Swaps the held rows with the table's rows at their places, so that
    // held then keeps what the table had there. False, with nothing swapped,
    // when the table cannot take them now (loading, read-only) or a load has
    // replaced the rows they were made from.
    bool exchangeHeldRows(HeldRows& held);
    void getRow(std::vector<std::vector<char>>& out, int index, bool flag, GetRowColMaskType mask,
                std::vector<int> const& list) const;
    void getCol(std::vector<std::vector<char>>& out, int index, bool flag, GetRowColMaskType mask,
                std::vector<int> const& list) const;
    void getRowString(std::string& out, int row, GetRowColMaskType mask, std::vector<int> const& list,
                      bool ignoreTranspose) const;
    void getColString(std::string& out, int col, GetRowColMaskType mask, std::vector<int> const& list,
                      bool ignoreTranspose) const;
    // One key per listed raw row (column), in list order, that tells lines
    // apart cell by cell: each counted cell as its byte length (four bytes)
    // followed by its bytes, so that "ab","c" and "a","bc" differ. Trailing
    // empty cells are left out: a cell past a line's stored end is empty too.
    // The mask and list choose the cells as for getRowString. One read lock
    // for the whole list.
    void getRowKeys(std::vector<std::string>& out, std::vector<int> const& rows, GetRowColMaskType mask,
                    std::vector<int> const& list, bool ignoreTranspose) const;
    void getColKeys(std::vector<std::string>& out, std::vector<int> const& cols, GetRowColMaskType mask,
                    std::vector<int> const& list, bool ignoreTranspose) const;
    void clear();
    bool areColumnsInRowBlank(std::vector<std::string> cells, int first, int last) const;

    // Saving. The first flag is passed on unchanged. A save over the table's
    // own file is refused while another program has changed that file since
    // the table read or last wrote it (lastSaveMetOutsideChange tells).
    bool saveCSV(bool flag, bool excludeConcealed);
    bool saveCSV(QString path, bool flag, bool excludeConcealed);
    // Whether the file at the table's path is another one than the table last
    // read or wrote, or holds other bytes. False without a file there, and
    // while a threaded load runs.
    bool fileChangedOnDisk() const;
    // Takes the file now on disk for the one the table read: the next save
    // writes over it.
    void acceptFileOnDisk();
    bool lastSaveMetOutsideChange() const;
    // Whether the last save failed because the system refused it memory; the
    // file on disk is then as it was.
    bool lastSaveRanOutOfMemory() const
    {
        return m_saveError.isEmpty() && m_dataContainer && m_dataContainer->lastSaveRanOutOfMemory();
    }
    // What the last save could not keep of the file it replaced; empty when
    // it kept everything.
    QString getLastSaveWarning() const;

    // Counts. Every operation named for rows or columns acts as its twin of
    // the other axis on a transposed table unless ignoreTranspose is set.
    int numRawRows(bool ignoreTranspose) const;
    int numRawCols(bool ignoreTranspose) const;
    int numModelRows(bool ignoreTranspose) const;
    int numModelCols(bool ignoreTranspose) const;
    int numConcealedRows(bool ignoreTranspose) const;
    int numConcealedCols(bool ignoreTranspose) const;
    int numEmptyRowsRawAtEnd(bool ignoreTranspose) const;
    int numEmptyColsRawAtEnd(bool ignoreTranspose) const;

    // Mapping between raw and model indexes.
    int getRawFromModelRow(int model, bool ignoreTranspose) const;
    int getRawFromModelCol(int model, bool ignoreTranspose) const;
    // The same for a list, under one lock.
    std::vector<int> getRawFromModelRows(std::vector<int> const& models, bool ignoreTranspose) const;
    std::vector<int> getRawFromModelCols(std::vector<int> const& models, bool ignoreTranspose) const;
    int getModelFromRawRow(int raw, bool nearest, bool ignoreTranspose) const;
    int getModelFromRawCol(int raw, bool nearest, bool ignoreTranspose) const;
    Range getModelFromRawRange(Range range, bool nearest) const;
    Range getRawFromModelRange(Range range) const;

    // Concealment.
    void concealRawRows(std::vector<int> rows, bool ignoreTranspose);
    void concealRawCols(std::vector<int> cols, bool ignoreTranspose);
    void concealRawRow(int row, bool ignoreTranspose);
    void concealRawCol(int col, bool ignoreTranspose);
    void concealModelRows(std::vector<int> rows, bool ignoreTranspose);
    void concealModelCols(std::vector<int> cols, bool ignoreTranspose);
    void concealModelRow(int row, bool ignoreTranspose);
    void concealModelCol(int col, bool ignoreTranspose);
    void showRawRow(int row, bool ignoreTranspose);
    void showRawCol(int col, bool ignoreTranspose);
    void showAllRows(bool ignoreTranspose);
    void showAllCols(bool ignoreTranspose);
    void showRawRows(std::vector<int> rows, bool ignoreTranspose);
    void showRawCols(std::vector<int> cols, bool ignoreTranspose);
    bool isRowConcealed(int row, bool ignoreTranspose) const;
    bool isColConcealed(int col, bool ignoreTranspose) const;
    void getConcealedRowsRaw(std::vector<int>& out, bool ignoreTranspose) const;
    void getConcealedColsRaw(std::vector<int>& out, bool ignoreTranspose) const;
    void toggleTranspose();
    bool isTransposed() const;

    // Structural edits.
    bool insertRowsRaw(int at, int count, bool ignoreTranspose);
    bool insertColsRaw(int at, int count, bool ignoreTranspose);
    bool insertRowsRaw(int at, std::vector<std::vector<std::vector<char>>>& rows, bool ignoreTranspose);
    bool insertColsRaw(int at, std::vector<std::vector<std::vector<char>>>& cols, bool ignoreTranspose);
    bool insertRowsModel(int at, int count, bool ignoreTranspose);
    bool insertColsModel(int at, int count, bool ignoreTranspose);
    bool removeRowsRaw(int start, int count, bool ignoreTranspose);
    bool removeColsRaw(int start, int count, bool ignoreTranspose);
    // The listed raw lines (ascending, distinct) go in one pass, however
    // scattered; concealed lines among them stop being concealed.
    bool removeRowsRaw(std::vector<int> const& raws, bool ignoreTranspose);
    bool removeColsRaw(std::vector<int> const& raws, bool ignoreTranspose);
    // Line i of lines goes back to raw index at[i] of the grown table (at
    // ascending, distinct): the inverse of the list removal above.
    bool insertRowsRaw(std::vector<int> const& at, std::vector<std::vector<std::vector<char>>>& rows,
                       bool ignoreTranspose);
    bool insertColsRaw(std::vector<int> const& at, std::vector<std::vector<std::vector<char>>>& cols,
                       bool ignoreTranspose);
    // insertRowsRaw (shown as stored) with every row empty, without a list
    // of empty rows. With beside, the rows move on a thread of their own
    // while the caller waits (OffThreadStep), the table's write lock held
    // there: for millions of rows, whose caller keeps everything on its own
    // thread from reading the table meanwhile. The size is announced on the
    // caller's thread.
    bool insertEmptyRowsRaw(std::vector<int> const& at, bool beside = false);
    // Copies of the raw rows raws, each `times` times in a row, as copying
    // a row's contents into another row makes them (a row counted but not
    // stored copies as an empty row). False, with nothing made, when the
    // rows are not stored as rows or one lies past the counted rows (its
    // copy would grow the table). Reads only: any thread.
    bool rowCopiesRaw(std::vector<int> const& raws, int times, std::vector<CellRow>& out) const;
    // Row i of rows (moved in, rows emptied) goes to raw index at[i] of the
    // grown table, as insertRowsRaw puts rows in; beside as for
    // insertEmptyRowsRaw.
    bool insertRowsRawTaking(std::vector<int> const& at, std::vector<CellRow>& rows, bool beside = false);
    // Copies of the raw lines raws (ascending, distinct) of the table's rows
    // (rows true) or columns, in the storage's own orientation (see
    // LineCopy; a line past the stored ones is empty). False, out left
    // empty, on a table that is not editable.
    bool copyLinesRaw(bool rows, std::vector<int> const& raws, std::vector<LineCopy>& out) const;
    // About the bytes a removal of `lines` lines of the table's rows (columns)
    // takes: for lines stored as rows the list they are taken into (see
    // removeRawTaking); for others the copies copyLinesRaw makes of an
    // average line of the stored table (their blocks and list entries
    // included) and every stored row rebuilt without them.
    std::int64_t removalBytes(bool rows, std::int64_t lines) const;
    // About the bytes every stored row takes once rebuilt (as a change of
    // columns rebuilds them): its new heap block. The blocks of rows as
    // loaded lie in an arena that keeps them meanwhile.
    std::int64_t rebuiltRowsBytes() const;
    // Line i of lines (copies as copyLinesRaw makes them) goes back to raw
    // index at[i] of the grown table (at ascending, distinct), in one pass:
    // the inverse of the list removal. The copies stay as they are. Lines
    // stored as columns go back into the rows listed in lengths (as the
    // removal recorded them, recordingRowLengths) up to each row's count
    // of cells, with no empty cells past it.
    bool insertLineCopiesRaw(bool rows, std::vector<int> const& at, std::vector<LineCopy> const& lines,
                             RowLengths const* lengths = nullptr);
    // Runs change, a change of the table's lines, listing in lengths
    // (cleared first) the stored rows whose count of cells the change's
    // undo would not give back by itself (rowlengths.h): those that lack a
    // removed stored column, and those that a move, sort or copy of stored
    // columns pads. restoreRowLengths, after the undo, cuts them back. A
    // change of stored rows alone lists none.
    void recordingRowLengths(RowLengths& lengths, std::function<void()> const& change);
    void restoreRowLengths(RowLengths const& lengths);
    // Whether the table's rows (rows true) or columns are stored as rows:
    // such lines are taken out whole by a removal, and put back whole.
    bool storesAsRows(bool rows) const;
    // The list removal of the table's rows (columns) stored as rows, each
    // stored row moved into taken (an empty one for a line counted but not
    // stored), in the list's order; and its inverse, which moves them back
    // in at raw positions at (ascending, distinct) and leaves lines empty.
    // False, nothing changed, where the lines are not stored as rows or
    // (the inverse) came from another load of the table. The removal moves
    // the rows beside the caller with beside, as insertEmptyRowsRaw does.
    bool removeRawTaking(bool rows, std::vector<int> const& raws, TakenRows& taken, bool beside = false);
    bool insertTakenRaw(bool rows, std::vector<int> const& at, TakenRows& lines);
    // Blocks of count columns before each of the raw columns points
    // (ascending, distinct, none past the stored columns) in one pass over
    // the stored rows: empty, or with sources (raw columns, one per point)
    // copies of column sources[i] in block i (see
    // AbstractDataContainer::insertColBlocks). Concealed columns move on as
    // with an insert at each point. False, nothing changed, where the
    // storage has no such pass.
    bool insertColBlocksRaw(std::vector<int> const& points, int count, std::vector<int> const& sources);
    bool removeRowsModel(int start, int count, bool ignoreTranspose);
    bool removeColsModel(int start, int count, bool ignoreTranspose);
    bool moveRowRelative(int model, int offset, bool ignoreTranspose);
    bool moveColRelative(int model, int offset, bool ignoreTranspose);
    bool duplicateRow(int model, int offset, bool ignoreTranspose);
    bool duplicateCol(int model, int offset, bool ignoreTranspose);

    // Queries.
    std::vector<int> getEmptyRows(int start, RangeIndexType type, GetRowColMaskType mask, std::vector<int> const& cols,
                                  bool ignoreTranspose) const;
    std::vector<int> getEmptyCols(int start, RangeIndexType type, GetRowColMaskType mask, std::vector<int> const& rows,
                                  bool ignoreTranspose) const;
    Range getNextBlockLocation(Range const& cell, Direction direction) const;

    // Word delimiters of whole-word find.
    void rebuildWordDelimiterLookup();

    // ------------------------------------------------ sorting (tabledata_sort.cpp)
    // An order of the lines along sort_axis keyed on line `index` (raw, as the
    // table is presented): destination form for an editable table, view form
    // for a read-only one, empty when the key line has no cells or the sort
    // was cancelled. With async the threaded worker computes it while this
    // thread keeps dispatching events.
    void getSortIndexes(std::vector<int>& indexes, int index, Axis sort_axis, SortType sort_type,
                        int num_header_rows_or_cols, bool async) const;
    // Apply an order given in the form getSortIndexes returns, or its inverse.
    // With async the rows move on the threaded worker, which takes the order
    // (and inverts it) there: indexes is empty while the call waits and
    // holds the same order again when it returns.
    void sortRows(std::vector<int>& indexes, bool ignoreTranspose, bool async);
    void sortCols(std::vector<int>& indexes, bool ignoreTranspose, bool async);
    void unsortRows(std::vector<int>& indexes, bool ignoreTranspose, bool async);
    void unsortCols(std::vector<int>& indexes, bool ignoreTranspose, bool async);
    // Whether the last of the calls above stopped for want of memory (the
    // system refused an allocation, or the order would not fit in what it
    // could give): the order is then empty, or no line has moved.
    bool lastSortRanOutOfMemory() const { return m_sortOutOfMemory; }
    // For a job on another thread, which must not use this table's own sort
    // workers (they serve this object's thread): sorts the rows, as the table
    // is presented, by the raw column `col` with the header rows in place,
    // computing the order with `sorter` on the calling thread. The keys are
    // read under the read lock and ordered without it; the order is applied
    // under the write lock, where the concealed rows move with their lines,
    // so that no reader ever sees the rows of one order concealed by the
    // other. `moved` gets, for each raw row before the sort, its raw row after
    // it, whatever form the container keeps the order in (empty when no row
    // moved). False, with nothing changed, when the sort was cancelled through
    // the sorter's flag, or the table is loading or changed size meanwhile.
    // Emits nothing.
    bool sortRowsWithWorker(TableDataWorker& sorter, int col, SortType sort_type, int num_header_rows,
                            std::vector<int>& moved);

signals:
    // Requests to the threaded worker, one job each.
    void sortRowsEditableSignal(quint64 job, EditableDataContainer* data_container, TableData const* data);
    void getSortIndexesSignal(quint64 job, int index, Axis sort_axis, SortType sort_type, int num_header_rows_or_cols,
                              TableData const* data);
    // Relayed from the threaded worker, on this object's thread: the job of
    // that number is done.
    void sortJobFinishedSignal(quint64 id);

private:
    void createSortWorkers();
    void deleteSortWorkers();
    // Applies an order to the stored rows (storageRows) or columns, or with
    // inverse the order that undoes it. An asynchronous one hands indexes to
    // the worker's job while it waits (the vector is empty meanwhile) and
    // has the same order in it again when it returns.
    void applyOrder(bool storageRows, std::vector<int>& indexes, bool async, bool inverse = false);
    // Hands the job to the threaded worker with `request` and waits,
    // dispatching events, until that very job is done. A sort started from
    // an event of this wait waits for its own job in turn, and this wait
    // ends only after it. True when the worker finished the job (false only
    // when the application's exit ended the wait first). A wait that lasts
    // is shown as progress under label.
    bool runSortJob(std::shared_ptr<SortJob> const& job, std::function<void()> const& request, QString const& label);
    // The listed job of that number, or null; any thread.
    std::shared_ptr<SortJob> sortJob(quint64 id) const;

public:
    // ------------------------------------------------ block moves (tabledata_move.cpp)
    // Moves the shown lines at the model positions `lines` onto the model
    // positions `places` (both ascending and distinct, of the same size): the
    // line at lines[i] lands at places[i], and the other shown lines between
    // the first and the last position touched keep their order in the places
    // left over. One pass over that span, whatever the number of lines.
    // Concealed lines keep their stored places. A place past the stored lines
    // grows the table. False, nothing moved, for a read-only or loading
    // table, or lists that do not fit that description.
    bool moveRowsModel(std::vector<int> const& lines, std::vector<int> const& places, bool ignoreTranspose);
    bool moveColsModel(std::vector<int> const& lines, std::vector<int> const& places, bool ignoreTranspose);
    // Where such a move takes the line at `position` (a model position).
    // Logarithmic in the number of lines moved.
    static int positionAfterMove(std::vector<int> const& lines, std::vector<int> const& places, int position);

    // ------------------------------------------------ find and replace (tabledata_find.cpp)
    // Cell coordinates are raw indexes as the table is presented.
    bool isWordDelimiter(QChar c) const;
    QRegularExpression const& getOrCreateRegex(FindReplaceQuery const& query, bool& valid) const;
    // A null positions pointer stops the test at its first match.
    bool determineMatchInternal(FindReplaceQuery const& query, QString const& text, std::vector<int>* positions) const;
    bool determineMatch(FindReplaceQuery query, QString text) const;
    bool determineMatch(FindReplaceQuery query, QString text, std::vector<int>& positions) const;
    bool determineMatch(FindReplaceQuery query, int modelRow, int modelCol) const;
    bool determineMatch(FindReplaceQuery query, int modelRow, int modelCol, std::vector<int>& positions) const;
    Range findNextMatch(FindReplaceQuery query, Range start, bool includeStart, std::vector<int>& positions) const;
    Range findNextMatch(FindReplaceQuery query, Range start, bool includeStart) const;
    Range findPrevMatch(FindReplaceQuery query, Range start, bool includeStart, std::vector<int>& positions) const;
    Range findPrevMatch(FindReplaceQuery query, Range start, bool includeStart) const;
    Range replaceNextMatch(FindReplaceQuery query, Range start, bool includeStart);
    Range replacePrevMatch(FindReplaceQuery query, Range start, bool includeStart);
    // The matched cell with its text replaced as value and the old text as
    // prev_value; the invalid Range for the invalid Range or a pattern that
    // does not compile.
    Range replace(FindReplaceQuery query, Range cell, std::vector<int> positions, bool all);
    std::vector<FindResult> findAll(FindReplaceQuery query) const;
    std::vector<FindResult> replaceAll(FindReplaceQuery query);
    // What a find all over the table leaves in the heap beside its list of
    // `matches` matches, once the list is made: the blocks it gathered the
    // matches in, freed among the texts and offsets that the list keeps, and
    // its lists of the table's `lines` rows and columns. The process holds
    // on to those pages until the heap is trimmed: a step that builds on the
    // list counts them with it.
    static std::int64_t findAllLeftBytes(std::int64_t matches, std::int64_t lines);
    // Within a selection of raw ranges.
    Range findNextMatch(FindReplaceQuery query, Range start, bool includeStart, std::vector<int>& positions,
                        RangeVector& selection) const;
    Range findNextMatch(FindReplaceQuery query, Range start, bool includeStart, RangeVector& selection) const;
    Range findPrevMatch(FindReplaceQuery query, Range start, bool includeStart, std::vector<int>& positions,
                        RangeVector& selection) const;
    Range findPrevMatch(FindReplaceQuery query, Range start, bool includeStart, RangeVector& selection) const;
    Range replaceNextMatch(FindReplaceQuery query, Range start, bool includeStart, RangeVector& selection);
    Range replacePrevMatch(FindReplaceQuery query, Range start, bool includeStart, RangeVector& selection);
    std::vector<FindResult> findAll(FindReplaceQuery query, RangeVector& selection) const;
    std::vector<FindResult> replaceAll(FindReplaceQuery query, RangeVector& selection);
    // The selection's cells, one list per row (per column), rows (columns)
    // ascending; both reorder the selection.
    void getRowCellArray(std::vector<RangeVector>& out, RangeVector& selection) const;
    void getColCellArray(std::vector<RangeVector>& out, RangeVector& selection) const;

    // One find step or one find all, as plain values, for a worker on another
    // thread: the request names what the calls above take, the answer holds
    // what they give.
    struct FindRequest {
        FindReplaceQuery query;
        Range start; // raw, as the table is presented
        bool includeStart = false;
        bool forward = true;
        bool all = false; // find all: start and direction are not read
        bool inSelection = false;
        RangeVector selection; // raw ranges, when inSelection
        // Find all: the worker that runs the request numbers the results'
        // cells as the user does (raw plus these first indexes), so that
        // the waiting thread need not walk a list of millions again.
        bool userIndexes = false;
        int firstUserRow = 0;
        int firstUserCol = 0;
    };
    struct FindAnswer {
        Range match;
        std::vector<int> positions;
        std::vector<FindResult> results; // find all
        bool completed = true;           // false: the report stopped the search
        // The search ran out of memory (it is not completed then, and holds
        // no match); set by the worker that ran it.
        bool outOfMemory = false;
    };
    // Told now and then of the part of a search done (0 to 1), on the
    // searching thread; false stops the search.
    using FindReport = std::function<bool(float)>;
    // Runs a request under the read lock, as the calls above do, with its own
    // expression rather than the cached one: any thread.
    FindAnswer find(FindRequest request, FindReport const& report) const;
    // Whether the searches over a whole read-only table read its file in
    // sequential blocks (the default) or a cell at a time. Both find the
    // same; only tests turn it off, to compare.
    void setBlockReads(bool on) { m_blockReads = on; }

private:
    // Cells as (raw row, raw column) pairs, as the table is presented.
    using CellList = std::vector<std::pair<int, int>>;
    void cellLists(std::vector<CellList>& out, RangeVector& selection, bool byRows) const;
    // The same cells as one sequence, in the same order.
    void cellSequence(CellList& cells, RangeVector& selection, bool byRows) const;
    QString cellTextLocked(int row, int col) const;
    Range matchRange(int row, int col, QString const& text) const;
    int startColumnLocked(int row, int col) const;
    int entryColumnLocked(int row) const;
    // The match test with a given expression (null: none that compiles).
    bool matchText(FindReplaceQuery const& query, QRegularExpression const* regex, QString const& text,
                   std::vector<int>* positions) const;
    // The searches below build their own expression, so that a search on a
    // worker thread shares no state with the cell tests of this thread. A
    // report, when given, hears of the progress and may stop the search
    // (completed is then false).
    Range findNextLocked(FindReplaceQuery const& query, Range const& start, bool includeStart,
                         std::vector<int>& positions, FindReport const* report = nullptr,
                         bool* completed = nullptr) const;
    Range findPrevLocked(FindReplaceQuery const& query, Range const& start, bool includeStart,
                         std::vector<int>& positions, FindReport const* report = nullptr,
                         bool* completed = nullptr) const;
    Range findInSelectionLocked(FindReplaceQuery const& query, Range const& start, bool includeStart,
                                std::vector<int>& positions, RangeVector& selection, bool forward,
                                FindReport const* report = nullptr, bool* completed = nullptr) const;
    // False, text unchanged, when the query's expression does not compile.
    bool replaceText(FindReplaceQuery const& query, QString& text, std::vector<int> const& positions, bool all) const;
    // A list that will not fit in the memory the program can be given
    // (MemoryGuard, weighed before the list is built and as it grows) is
    // refused as one the system refused: std::bad_alloc, after what was built
    // is freed and a heap trim asked for (HeapTrim). So are the searches
    // within a selection whose list of the selection's cells will not fit.
    std::vector<FindResult> findAllLocked(FindReplaceQuery const& query, RangeVector* selection, bool replacing,
                                          FindReport const* report = nullptr, bool* completed = nullptr) const;
    // The searches of a read-only table that read its file in blocks (see
    // setBlockReads): a step (forward or back) when `all` is null, else every
    // match into `all`, in table order; over the whole table, or over the
    // cells of a selection, in the order the cell-by-cell walks take them.
    // Ready for no other table.
    bool blockReadsApply() const;
    // A selection's cells as the cell-by-cell walks list them, without a
    // list: defined in the find source.
    class SelectionCells;
    // Whether reading the stored rows a selection spans in blocks costs
    // less than reading its cells one at a time, and reads the same.
    bool blockReadsSuit(SelectionCells const& cells) const;
    // A match of a find all, raw as the table is presented.
    struct BlockHit {
        int row;
        int col;
        QString text;
        std::vector<int> positions;
    };
    // What a find all's list holds, weighed as it grows: defined in the find
    // source.
    class FindListWeight;
    // A find all's every match is weighed into weight, when given; a list
    // that does not fit stops the read (the weight tells).
    Range findBlocksLocked(FindReplaceQuery const& query, Range const& start, bool includeStart, bool forward,
                           std::vector<int>& positions, std::vector<BlockHit>* all, FindReport const* report,
                           bool* completed, SelectionCells const* selection = nullptr,
                           FindListWeight* weight = nullptr) const;

public:
signals:
    void startProgressUpdateSignal();
    // Also once more, with curr_num_reports past num_total_reports, when a
    // large table has been read and is about to be taken in.
    void loadProgressUpdateSignal(int curr_num_reports, int num_total_reports, int filesize_mb);
    void loadFinishedSignal();
    // A load ended without reading the file (it could not be opened or read,
    // or holds more rows or fields than a table can number); the table is
    // empty, isLoadComplete() is false and getLastLoadError() says why.
    void loadFailedSignal();
    // A load was refused before it began, for want of memory, and the table
    // kept as it was (refuseLoadThatCannotFit), or a switch to edit mode
    // failed and the read-only table is back (leavesReadOnly).
    // getLastLoadError() says why.
    void loadRefusedSignal();
    void saveStartedSignal(QString filepath);
    void saveFinishedSignal(QString filepath);
    // All four as the view sees the table (after transposition).
    void tableSizeChangedSignal(int num_raw_rows, int num_raw_cols, int num_model_rows, int num_model_cols);
    void updateProgressSignal(float proportion);

public slots:
    void onLoadFinished();

private:
    // Storage orientation of a row or column operation.
    enum class Dim { Row, Col };

    // Unlocked forms of the public operations; callers hold m_tableLock.
    Dim dimOf(Dim asked, bool ignoreTranspose) const;
    int& rawCount(Dim dim);
    int rawCount(Dim dim) const;
    std::vector<int>& concealedOf(Dim dim);
    std::vector<int> const& concealedOf(Dim dim) const;
    int rawFromModel(Dim dim, int model) const;
    int modelFromRaw(Dim dim, int raw, bool nearest) const;
    // The container's row and column of a model cell, transposition included.
    std::pair<int, int> storedPlaceOfModel(int row, int col) const;
    QString decodeCell(std::vector<char> const& bytes) const;
    std::vector<char> encodeText(QString const& text, EncodingType encoding, QTextCodec* codec) const;
    // Appends text's bytes as the table stores a written text.
    void appendEncoded(QString const& text, std::string& out) const;
    QVariant valueRawLocked(int row, int col) const;
    QVariant valueModelLocked(int row, int col) const;
    bool cellPopulatedLocked(int row, int col) const;
    QVariant storedValueRawLocked(int row, int col) const;
    // Whether the stored bytes read as text although the text is written as
    // other bytes; and whether the text read from the bytes is written as
    // those very bytes.
    bool bytesReadAs(std::string_view bytes, QString const& text) const;
    bool textGivesBack(QString const& text, std::string_view bytes) const;
    // Whether a cell write at a storage place may go ahead; a non-empty one
    // past the counts grows them (grew).
    bool prepareCellWrite(int row, int col, bool empty, bool& grew);
    bool setValueStorage(int row, int col, QString const& text, bool& grew);
    bool setBytesStorage(int row, int col, std::string_view bytes, bool& grew);
    // Gives a stored row the length a cell past its end was read with
    // (StoredCells::rowLengthOf), when none of the cells past it holds a
    // byte; nothing for a length of -1.
    void restoreRowLength(int row, int length);
    // The storage place of a model cell.
    void storagePlaceOfModel(int row, int col, int& rawRow, int& rawCol) const;
    // Runs write(storage row, storage column, grew) under the write lock,
    // then announces a grown size.
    template <typename Write> bool writeRawCell(int row, int col, bool ignoreTranspose, Write write);
    template <typename Write> bool writeModelCell(int row, int col, Write write);
    void concealRaw(Dim dim, std::vector<int> indexes);
    bool insertEmpty(Dim dim, int at, int count);
    bool insertGiven(Dim dim, int at, std::vector<std::vector<std::vector<char>>>& lines);
    bool removeRaw(Dim dim, int start, int count);
    bool removeRawList(Dim dim, std::vector<int> const& raws, std::vector<CellRow>* taken = nullptr);
    bool insertGivenList(Dim dim, std::vector<int> const& at, std::vector<std::vector<std::vector<char>>>& lines);
    // Where positions at (ascending, distinct) may take count new lines of
    // dim, and the concealed lines moved on for them; false when they may not.
    bool placeGivenList(Dim dim, std::vector<int> const& at, std::size_t count);
    bool removeModel(Dim dim, int start, int count);
    bool moveRelative(Dim dim, int model, int offset, bool& grew);
    bool moveLinesTo(Dim dim, std::vector<int> const& lines, std::vector<int> const& places, bool& grew);
    // Where a move of the model lines to places takes the lines of its span
    // (see moveLinesTo): the stored place of each shown place of the span,
    // the span place each takes its line from, and the places that change.
    // False where the move does not apply.
    bool moveSpan(Dim dim, std::vector<int> const& lines, std::vector<int> const& places, std::vector<int>& stored_at,
                  std::vector<int>& from, std::vector<int>& changed) const;
    void duplicate(Dim dim, int model, int offset);
    std::vector<int> emptyLines(Dim dim, int start, RangeIndexType type, GetRowColMaskType mask,
                                std::vector<int> const& list) const;
    void lineString(Dim dim, std::string& out, int index, GetRowColMaskType mask, std::vector<int> const& list) const;
    void lineKeys(Dim dim, std::vector<std::string>& out, std::vector<int> const& indexes, GetRowColMaskType mask,
                  std::vector<int> const& list) const;
    bool saveTo(QString const* path, bool flag, bool excludeConcealed);

    // Emits tableSizeChangedSignal with the current counts; never called with
    // the lock held, since receivers read the table back.
    void emitTableSize();
    // exchangeHeldRows under the write lock; grew tells whether the table
    // counts more rows or columns after it.
    bool exchangeHeldRowsLocked(HeldRows& held, bool& grew);
    // Runs a structural edit under the write lock, then announces the new
    // size if the edit says the size changed.
    template <typename Edit> void editAndAnnounceSize(Edit edit)
    {
        bool changed = false;
        {
            TableLock::Writer lock(m_tableLock);
            changed = edit();
        }
        if (changed)
            emitTableSize();
    }
    // The same on a thread of its own while the caller waits, when beside is
    // set; the size is announced on the caller's thread.
    void editBesideAndAnnounceSize(bool beside, QString const& label, std::function<bool()> const& edit);
    void configureContainer(AbstractDataContainer* container, QString const& path) const;
    void retireContainer();
    void retire(AbstractDataContainer* old);
    // Ends a failed switch to edit mode: the read-only table kept is back.
    void restoreReadOnly(QString const& reason);
    void finishLoad();
    void onLoaderReturned(quint64 generation);
    void failLoad(QString const& path, QString const& reason);
    void deleteRetiredContainers();

    // The table's state: its container, sizes and concealed lines, its file
    // format, and the threads that load, save and sort it.
    AbstractDataContainer* m_dataContainer = nullptr;
    DataContainerType m_dataContainerType = DataContainerType::NONE;
    int m_numRawRows = 0;
    int m_numRawCols = 0;
    bool m_transposed = false;
    std::vector<int> m_concealedRawRows;
    std::vector<int> m_concealedRawCols;
    QString m_wordDelimiters;
    std::array<bool, 256> m_wordDelimiterLookup {};
    QMutex* m_progressMutex = nullptr;
    QWaitCondition* m_progressWaitCondition = nullptr;
    bool m_saveWithTrailingDelimiters = true;
    bool m_caseSensitiveSorting = true;
    // Find state: the expression built for the last query, rebuilt whenever
    // a query differs from it.
    mutable FindReplaceQuery m_cachedQuery;
    mutable QString m_cachedPattern;
    mutable QRegularExpression m_cachedRegex;
    mutable bool m_regexBuilt = false;
    mutable bool m_regexValid = false;
    bool m_blockReads = true;
    QString m_extension = QStringLiteral("csv");
    QString m_delimiter = QStringLiteral(",");
    QString m_saveDelimiter = QStringLiteral(",");
    LineEndingType m_lineEnding = LineEndingType::UNIX;
    EncodingType m_encoding = EncodingType::UTF_8;
    ParsingStandard m_parsingStandard = ParsingStandard::RFC_4180;
    QByteArray m_codecName;
    QTextCodec* m_codec = nullptr;
    QThread* m_loadThread = nullptr;
    bool m_loading = false;
    // The share of the memory that the load holds from the moment it is
    // begun until its rows are shown (or it fails or stops), so that a step
    // begun meanwhile, a second load among them, weighs itself against it.
    std::shared_ptr<MemoryGuard::Claim> m_loadClaim;
    // A load that replaces the table's rows, weighed by
    // refuseLoadThatCannotFit while they were still held: its claim, whose
    // room was measured then, what the rows free and how much of that their
    // free gives back as room. loadCSV takes it for
    // the load of that path into that container (the caller empties the
    // table in between, and the room measured after that would count the
    // freed rows twice, or not at all while the disposal thread frees them).
    struct WeighedReload {
        QString path;
        AbstractDataContainer const* container = nullptr;
        std::int64_t freed = 0;
        std::int64_t givenBack = 0;
        std::shared_ptr<MemoryGuard::Claim> claim;
    };
    WeighedReload m_weighedReload;
    QThread m_workerThread;
    TableDataWorker* m_threadedWorker = nullptr;
    TableDataWorker* m_directWorker = nullptr;
    // Numbers the asynchronous sort jobs; GUI thread only.
    quint64 m_sortJobCounter = 0;
    // The asynchronous sort jobs under way, by number, from which the
    // threaded worker takes its job; guarded by m_sortJobsMutex.
    std::map<quint64, std::shared_ptr<SortJob>> m_sortJobs;
    mutable std::mutex m_sortJobsMutex;
    std::shared_ptr<QMutex> m_cancelMutex;
    std::shared_ptr<bool> m_cancelFlag;
    // Set by each sort call: it stopped for want of memory.
    mutable bool m_sortOutOfMemory = false;

    // What keeps loads and saves safe: the lock every access takes, and the
    // state that tells a finished, failed or replaced load apart.
    mutable TableLock m_tableLock;
    // Counts the loads and emptyings, so that the end of a replaced load, and
    // a step begun for rows that are gone, are recognised.
    quint64 m_loadGeneration = 0;
    bool m_loadComplete = true;
    // The file a failed or stopped load was reading; saving over it is refused.
    QString m_unloadedPath;
    // The read-only container that the load under way, its switch to edit
    // mode, replaces, with its table's size: kept until the editable one
    // holds the file, and given back when the load fails (restoreReadOnly).
    AbstractDataContainer* m_keptReadOnly = nullptr;
    int m_keptRows = 0;
    int m_keptCols = 0;
    QString m_saveError;
    QString m_encodingError;
    QString m_loadError;
    // Containers replaced after a threaded load, kept until the events they
    // posted have been delivered, so that a new container never reuses the
    // address a late signal names as its sender.
    std::vector<AbstractDataContainer*> m_retiredContainers;
};

Q_DECLARE_METATYPE(TableData::FindRequest)
