/*
 * Sets up a table's storage and worker thread and carries out the edits that change the table's
 * shape, keeping three things in step: the stored cells, the displayed size that Qt's views see,
 * and the raw line indexes kept for filters and hidden lines. An edit by model position checks
 * whether storage would refuse, announces the change to the views, changes storage, carries the
 * stored indexes along and then ends the announcement. The flag resizingViewOnly takes the storage
 * part out, so that the same path can merely resize the display. Results of loads, saves and
 * worker jobs arrive as signals and are handled on the model's own thread.
 */
#include "tablemodel.h"

#include <algorithm>

#include "colors.h"
#include "tablemodelworker.h"
#include "threadhandoff.h"

namespace {

// Signal arguments that travel through queued connections need their types
// known by name.
[[maybe_unused]] int const range_size_type_id = qRegisterMetaType<RangeSize>("RangeSize");
[[maybe_unused]] int const int_vector_type_id = qRegisterMetaType<std::vector<int>>("std::vector<int>");
[[maybe_unused]] int const int_vector_pointer_type_id = qRegisterMetaType<std::vector<int>*>("std::vector<int>*");
[[maybe_unused]] int const range_vector_type_id = qRegisterMetaType<RangeVector>("RangeVector");
[[maybe_unused]] int const model_pointer_type_id = qRegisterMetaType<TableModel*>("TableModel*");
[[maybe_unused]] int const table_data_pointer_type_id = qRegisterMetaType<TableData*>("TableData*");
[[maybe_unused]] int const sorted_row_edges_type_id = qRegisterMetaType<SortedRowEdges>("SortedRowEdges");
// Qt writes const in front of the type when it normalises a signature, so the name registered here
// has that spelling although the declarations put const after the type.
[[maybe_unused]] int const const_table_data_pointer_type_id = qRegisterMetaType<TableData const*>("const TableData*");
[[maybe_unused]] int const generation_counter_pointer_type_id =
    qRegisterMetaType<std::atomic<quint64> const*>("const std::atomic<quint64>*");
[[maybe_unused]] int const find_request_type_id = qRegisterMetaType<TableData::FindRequest>("TableData::FindRequest");
[[maybe_unused]] int const find_answer_type_id = qRegisterMetaType<SharedFindAnswer>("SharedFindAnswer");
[[maybe_unused]] int const repeats_request_type_id = qRegisterMetaType<RepeatedLinesRequest>("RepeatedLinesRequest");
[[maybe_unused]] int const repeats_answer_type_id =
    qRegisterMetaType<SharedRepeatedLinesAnswer>("SharedRepeatedLinesAnswer");
[[maybe_unused]] int const cancel_flag_pointer_type_id =
    qRegisterMetaType<std::atomic<bool> const*>("const std::atomic<bool>*");

// The exponent form is tried before the plain decimal because alternation takes the first branch
// that fits: with the order reversed, "1e5" would give num the text "1". In the exponent form
// "1.5e5" fails on the bare digits and then fits the branch with a fraction. Every part of the
// plain decimal is optional, so num can also match as an empty text.
const QString number_pattern =
    QStringLiteral("(?<num>(((\\+|-)?((\\d+|\\d*(\\.\\d+)?))(e|E)(\\+|-)?\\d+)|(\\+|-)?\\d*(\\.\\d+)?))");

} // namespace

TableModel::TableModel(bool is_table_of_open_file, QObject* parent)
    : QAbstractTableModel(parent)
    , tableData(nullptr)
{
    Q_UNUSED(is_table_of_open_file)

    connect(&tableData, &TableData::startProgressUpdateSignal, this, &TableModel::startProgressUpdateSignal);
    connect(&tableData, &TableData::loadProgressUpdateSignal, this, &TableModel::loadProgressUpdateSignal);
    // No connection type is named for the storage signals, so Qt chooses at each emit: from a load
    // thread the slot is queued onto this object's thread, while from this thread it runs inside
    // the emit.
    connect(&tableData, &TableData::loadFinishedSignal, this, &TableModel::onLoadFinished);
    connect(&tableData, &TableData::loadFailedSignal, this, &TableModel::onLoadFailed);
    connect(&tableData, &TableData::loadRefusedSignal, this, &TableModel::onLoadRefused);
    connect(&tableData, &TableData::saveStartedSignal, this, &TableModel::onSaveStarted);
    connect(&tableData, &TableData::saveFinishedSignal, this, &TableModel::onSaveFinished);
    connect(&tableData, &TableData::tableSizeChangedSignal, this, &TableModel::tableSizeChangedSignal);

    number_regex.setPattern(number_pattern);
    max_double_compare_length = 16;

    // The conversion cuts the fraction off: a scaling factor of 1.25 gives 8 points, and 1.5 gives
    // 6 (from 6.67).
    headerFontPointSize = int(10.0f / Utilities::getDpiScalingFactor());

    ownedProgressMutex = std::make_unique<QMutex>();
    ownedProgressWaitCondition = std::make_unique<QWaitCondition>();
    // The plain pointers borrow the two objects owned just above and are what storage is given, so
    // they are valid only as long as this model lives.
    progressMutex = ownedProgressMutex.get();
    progressWaitCondition = ownedProgressWaitCondition.get();
    tableData.setProgressUpdateMutex(progressMutex, progressWaitCondition);

    // The worker reaches only the storage: every request hands it plain
    // values and &tableData, every answer comes back by value to the slots
    // below and to the waiting caller, on this thread.
    worker = new TableModelWorker();
    // The worker is created without a parent, since Qt does not move an object that has one to
    // another thread. That is why the destructor deletes it by hand.
    worker->moveToThread(&modelThread);
    // Requests are queued, so an emit returns at once and the worker's event loop runs them one
    // after another in the order they were emitted.
    connect(this, &TableModel::isColumnAllNumbersSignal, worker, &TableModelWorker::isColumnAllNumbers,
            Qt::QueuedConnection);
    connect(this, &TableModel::getModelWithColModelSubsetSignal, worker, &TableModelWorker::getModelWithColModelSubset,
            Qt::QueuedConnection);
    connect(this, &TableModel::getEdgeIndexesOfSortedColumnsSignal, worker,
            &TableModelWorker::getEdgeIndexesOfSortedColumns, Qt::QueuedConnection);
    // Answers are queued too: they reach the model only when its own thread turns an event loop,
    // so a caller that waits for one has to run a local loop rather than block.
    connect(worker, &TableModelWorker::isColumnAllNumbersFinishedSignal, this,
            &TableModel::onIsColumnAllNumbersFinished, Qt::QueuedConnection);
    connect(worker, &TableModelWorker::getModelWithColSubsetFinishedSignal, this,
            &TableModel::onGetModelWithColSubsetFinished, Qt::QueuedConnection);
    connect(worker, &TableModelWorker::getEdgeIndexesOfSortedColumnsFinishedSignal, this,
            &TableModel::onGetEdgeIndexesOfSortedColumnsFinished, Qt::QueuedConnection);
    connect(worker, &TableModelWorker::selectionStatsFinishedSignal, this, &TableModel::onSelectionStatsFinished,
            Qt::QueuedConnection);
    connect(this, &TableModel::findSignal, worker, &TableModelWorker::find, Qt::QueuedConnection);
    connect(this, &TableModel::repeatedLinesSignal, worker, &TableModelWorker::repeatedLines, Qt::QueuedConnection);
    connect(this, &TableModel::selectionStatsSignal, worker, &TableModelWorker::computeSelectionStats,
            Qt::QueuedConnection);
    connect(worker, &Worker::updateProgressSignal, this, &TableModel::updateProgressSignal, Qt::QueuedConnection);

    modelThread.setObjectName(QStringLiteral("TableModel worker"));
    modelThread.start(QThread::InheritPriority);
}

// The order of the shutdown matters. The stop marks come first, because quit() takes effect only
// when the running job returns to the worker's event loop, and wait() blocks until then. The
// worker is deleted after the thread has ended, and the loader is stopped while the progress mutex
// still exists.
TableModel::~TableModel()
{
    // A job still under way would hold the caller (the window closing the
    // table) until it ends: the sum of a large selection takes seconds. It
    // is stopped first; nothing is left to take its answer.
    ++statsRequestGeneration;
    findCancel.store(true);
    repeatsCancel.store(true);
    modelThread.quit();
    modelThread.wait();
    ThreadHandoff::acquire(worker);
    // The thread has ended: nothing runs the worker any more.
    delete worker;
    worker = nullptr;
    // A loader still running reports through the progress mutex and wait
    // condition, which die with this object before the storage does.
    tableData.stopLoadThread(true);
}

// ---- Item model ---------------------------------------------------------------

QModelIndex TableModel::index(int row, int col, QModelIndex const& parent) const
{
    // The bounds are the displayed counts, not the stored ones, so the empty buffer lines after
    // the data get valid indexes as well. A table has no child items, hence nothing under a valid
    // parent.
    if (parent.isValid() || row < 0 || col < 0 || row >= numDisplayedRows || col >= numDisplayedCols)
        return QModelIndex();
    return createIndex(row, col);
}

int TableModel::rowCount(QModelIndex const& parent) const
{
    return parent.isValid() ? 0 : numDisplayedRows;
}

int TableModel::columnCount(QModelIndex const& parent) const
{
    return parent.isValid() ? 0 : numDisplayedCols;
}

Qt::ItemFlags TableModel::flags(QModelIndex const& index) const
{
    // The flags do not consult the read-only state: a cell counts as editable here, and a refusal
    // is decided when setData is called.
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Items are never selectable through Qt: the selection is the model's own.
    return Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

bool TableModel::setData(QModelIndex const& index, QVariant const& value, int role)
{
    // The value is stored whatever the role. The check for a running job stands first in the
    // condition below, so storage is not touched at all while a worker job is reading it.
    Q_UNUSED(role)
    if (!index.isValid())
        return false;
    // A worker job is reading the table: the edit is refused like any other.
    bool const changed = !isWorkerJobRunning() && tableData.setStoredValueModel(index.row(), index.column(), value);
    // Also on refusal, so that a view that showed an edit shows the stored text again.
    emit dataChanged(index, index);
    return changed;
}

bool TableModel::setDataDirectly(QModelIndex const& index, QVariant const& value)
{
    if (!index.isValid() || isWorkerJobRunning())
        return false;
    return tableData.setStoredValueModel(index.row(), index.column(), value);
}

bool TableModel::setDataRaw(QModelIndex const& index, QVariant const& value)
{
    // The index only carries a raw row and column, which may lie outside the displayed size, so
    // the two numbers are checked for their sign instead of being held against the display.
    if (index.row() < 0 || index.column() < 0 || isWorkerJobRunning())
        return false;
    bool const changed = tableData.setStoredValueRaw(index.row(), index.column(), value, false);
    int const model_row = tableData.getModelFromRawRow(index.row(), false, false);
    int const model_col = tableData.getModelFromRawCol(index.column(), false, false);
    // A negative position means that the line is not shown at present, so there is no displayed
    // cell to announce.
    if (model_row >= 0 && model_col >= 0)
        emitDataChangedClamped(model_row, model_col, model_row, model_col);
    return changed;
}

QVariant TableModel::dataRaw(QModelIndex const& index) const
{
    if (index.row() < 0 || index.column() < 0)
        return QVariant();
    return tableData.getValueRaw(index.row(), index.column());
}

bool TableModel::setHeaderData(int section, Qt::Orientation orientation, QVariant const& value, int role)
{
    if (value == headerData(section, orientation, role))
        return false;
    emit headerDataChanged(orientation, section, section);
    return true;
}

void TableModel::refreshView(int row1, int col1, int row2, int col2)
{
    emitDataChangedClamped(row1, col1, row2, col2);
}

void TableModel::emitDataChangedClamped(int row1, int col1, int row2, int col2)
{
    // The corners may come in either order and may reach past the display. With 10 rows and 5
    // columns shown, a call with (12, 7, 8, 0) announces rows 8 to 9 and columns 0 to 4. With no
    // rows shown, bottom is -1 and top is 0, and nothing is sent. Callers rely on this when they
    // pass a line count, one past the last line, as an end.
    int const top = std::max(std::min(row1, row2), 0);
    int const left = std::max(std::min(col1, col2), 0);
    int const bottom = std::min(std::max(row1, row2), numDisplayedRows - 1);
    int const right = std::min(std::max(col1, col2), numDisplayedCols - 1);
    if (top > bottom || left > right)
        return;
    emit dataChanged(createIndex(top, left), createIndex(bottom, right));
}

// ---- Sizes --------------------------------------------------------------------

int TableModel::rowCountModel() const
{
    return tableData.numModelRows(false);
}
int TableModel::columnCountModel() const
{
    return tableData.numModelCols(false);
}
int TableModel::rowCountRaw() const
{
    return tableData.numRawRows(false);
}
int TableModel::columnCountRaw() const
{
    return tableData.numRawCols(false);
}

void TableModel::onTableSizeChanged()
{
    // Four plain ints that the compiler cannot tell apart: raw rows, raw columns, model rows,
    // model columns. The slots take them in this order.
    emit tableSizeChangedSignal(rowCountRaw(), columnCountRaw(), rowCountModel(), columnCountModel());
}

void TableModel::setSaveAfterEachEdit(bool save)
{
    saveAfterEachEdit = save;
}

bool TableModel::setReadOnly(bool read_only)
{
    if (readOnly == read_only)
        return false;
    readOnly = read_only;
    return true;
}

// ---- Insert and remove --------------------------------------------------------

bool TableModel::insertRows(int row, int count, QModelIndex const& parent)
{
    // In the shared line methods Qt::Vertical stands for rows and Qt::Horizontal for columns.
    return insertLines(Qt::Vertical, row, count, parent);
}

bool TableModel::insertColumns(int col, int count, QModelIndex const& parent)
{
    return insertLines(Qt::Horizontal, col, count, parent);
}

bool TableModel::removeRows(int row, int count, QModelIndex const& parent)
{
    return removeLines(Qt::Vertical, row, count, parent);
}

bool TableModel::removeColumns(int col, int count, QModelIndex const& parent)
{
    return removeLines(Qt::Horizontal, col, count, parent);
}

void TableModel::emitLayoutRefresh(LayoutChangeHint hint)
{
    // Callers that make many structure changes in a row suppress the pair, which would otherwise
    // make the views lay out their sections after each one. Nothing is reordered between the two
    // signals, so no persistent index needs updating.
    if (suppressLayoutSignals)
        return;
    emit layoutAboutToBeChanged({}, hint);
    emit layoutChanged({}, hint);
}

void TableModel::growDisplayAtEnd(Qt::Orientation orientation, int count)
{
    bool const rows = orientation == Qt::Vertical;
    int const displayed = rows ? numDisplayedRows : numDisplayedCols;
    // Computed in 64 bits so that the displayed count cannot overflow: with 2147483640 lines shown
    // and count 10, only 7 are added.
    int const added = int(std::min<qint64>(count, qint64(INT_MAX) - displayed));
    bool const was_suppressed = suppressLayoutSignals;
    // Silences the refresh without a hint that insertLines would send itself, so that the views
    // get just the one with a hint at the end.
    suppressLayoutSignals = true;
    resizingViewOnly = true;
    if (rows)
        insertRows(displayed, added, QModelIndex());
    else
        insertColumns(displayed, added, QModelIndex());
    resizingViewOnly = false;
    // Restored before the final refresh, so that a caller who had suppressed layout signals is
    // still spared it.
    suppressLayoutSignals = was_suppressed;
    // As when the display's size follows the table: either hint is true of
    // lines added at an end, and the one that spares the longer axis is
    // given.
    emitLayoutRefresh(numDisplayedRows >= numDisplayedCols ? HorizontalSortHint : VerticalSortHint);
}

bool TableModel::storageRefusesStructureChanges() const
{
    // Asked only when storage would change. A view-only resize skips this check, because the
    // display of a read-only or loading table must still be able to follow its size.
    return tableData.isReadOnly() || tableData.isLoading() || isWorkerJobRunning();
}

// Storage changes between the begin and end notifications, as Qt's views and
// proxies expect; a refusal is known beforehand, so that nothing is announced
// for a change that storage will not make. Qt does not allow a structure
// change inside a layout change, so the layout notification that asks the
// view to lay its sections out again follows the change instead of enclosing
// it.
bool TableModel::insertLines(Qt::Orientation orientation, int at, int count, QModelIndex const& parent)
{
    if (count < 1)
        return true;
    bool const rows = orientation == Qt::Vertical;
    bool const in_storage = !resizingViewOnly;
    if (in_storage && storageRefusesStructureChanges())
        return false;
    int& displayed = rows ? numDisplayedRows : numDisplayedCols;
    // Qt requires the first new section to lie within the current count.
    int const first = std::clamp(at, 0, displayed);
    // The views are told a clamped position while storage gets the requested one: with 10 rows
    // shown, inserting 3 at 12 announces rows 10 to 12 but asks storage to insert at 12. If the
    // display is already at its limit, added is 0 and storage changes without an announcement.
    int const added = int(std::min<qint64>(count, qint64(INT_MAX) - displayed));
    if (added > 0) {
        if (rows)
            beginInsertRows(parent, first, first + added - 1);
        else
            beginInsertColumns(parent, first, first + added - 1);
    }
    bool ok = true;
    if (in_storage) {
        // Looked up before the insertion, because afterwards the same model position names one of
        // the new lines. The filters and hidden lists must shift from the old raw position.
        int const raw_at = rows ? tableData.getRawFromModelRow(at, false) : tableData.getRawFromModelCol(at, false);
        ok = rows ? tableData.insertRowsModel(at, count, false) : tableData.insertColsModel(at, count, false);
        if (ok)
            shiftStoredIndexesForInsert(orientation, raw_at, count);
    }
    // Once the begin notification is out, the display grows even if storage then answered false:
    // Qt needs the matching end call and a row count that agrees with the announced range.
    if (added > 0) {
        displayed += added;
        if (rows)
            endInsertRows();
        else
            endInsertColumns();
    }
    emitLayoutRefresh();
    return ok;
}

bool TableModel::removeLines(Qt::Orientation orientation, int at, int count, QModelIndex const& parent)
{
    // Unlike an insertion, which clamps its position, a removal at a negative position does
    // nothing, and it counts as success.
    if (count < 1 || at < 0)
        return true;
    bool const rows = orientation == Qt::Vertical;
    bool const in_storage = !resizingViewOnly;
    if (in_storage && storageRefusesStructureChanges())
        return false;
    int& displayed = rows ? numDisplayedRows : numDisplayedCols;
    // Only displayed sections can be announced as removed.
    int const removed = int(std::clamp<qint64>(qint64(displayed) - at, 0, count));
    // With 10 rows shown, removing 5 from row 8 announces only rows 8 and 9. From row 12 nothing
    // is announced, and the removal concerns storage alone.
    if (removed > 0) {
        if (rows)
            beginRemoveRows(parent, at, at + removed - 1);
        else
            beginRemoveColumns(parent, at, at + removed - 1);
    }
    bool ok = true;
    if (in_storage) {
        const std::vector<int> raws = rawLinesOfModelRange(orientation, at, count);
        ok = rows ? tableData.removeRowsModel(at, count, false) : tableData.removeColsModel(at, count, false);
        if (ok)
            shiftStoredIndexesForRemove(orientation, raws);
    }
    if (removed > 0) {
        displayed -= removed;
        if (rows)
            endRemoveRows();
        else
            endRemoveColumns();
    }
    return ok;
}

bool TableModel::insertRowsRaw(int raw_row, int count, QModelIndex const& parent)
{
    return insertLinesRaw(Qt::Vertical, raw_row, count, parent);
}

bool TableModel::insertColumnsRaw(int raw_col, int count, QModelIndex const& parent)
{
    return insertLinesRaw(Qt::Horizontal, raw_col, count, parent);
}

bool TableModel::insertLinesRaw(Qt::Orientation orientation, int raw_at, int count, QModelIndex const& parent)
{
    if (count < 1)
        return true;
    bool const rows = orientation == Qt::Vertical;
    bool const in_storage = !resizingViewOnly;
    if (raw_at < 0 || (in_storage && storageRefusesStructureChanges())) {
        // Once count is at least 1, the flag ends up cleared on either way out, refusal included:
        // a caller's view-only request holds for one call.
        resizingViewOnly = false;
        return false;
    }
    // The new lines are shown at the model position of raw_at: raw_at less
    // the concealed lines before it (concealed lines at raw_at move on). Past
    // the stored lines nothing is stored and the display grows at its end.
    std::vector<int> concealed;
    if (rows)
        tableData.getConcealedRowsRaw(concealed, false);
    else
        tableData.getConcealedColsRaw(concealed, false);
    int const raw_count = rows ? rowCountRaw() : columnCountRaw();
    int const before = int(std::lower_bound(concealed.begin(), concealed.end(), raw_at) - concealed.begin());
    int& displayed = rows ? numDisplayedRows : numDisplayedCols;
    int const model_at = raw_at > raw_count ? displayed : raw_at - before;

    // While the notifications go out, an insertRows or removeRows made by a listener changes only
    // the display. This call's own storage change still happens, because in_storage was read
    // before the flag was set.
    resizingViewOnly = true;
    int const first = std::clamp(model_at, 0, displayed);
    int const added = int(std::min<qint64>(count, qint64(INT_MAX) - displayed));
    if (added > 0) {
        if (rows)
            beginInsertRows(parent, first, first + added - 1);
        else
            beginInsertColumns(parent, first, first + added - 1);
    }
    bool ok = true;
    if (in_storage)
        ok = rows ? tableData.insertRowsRaw(raw_at, count, false) : tableData.insertColsRaw(raw_at, count, false);
    // The stored indexes move only after storage has really taken the lines. Shifting them after a
    // refusal would leave filters and hidden lists naming the wrong lines.
    if (in_storage && ok)
        shiftStoredIndexesForInsert(orientation, raw_at, count);
    if (added > 0) {
        displayed += added;
        if (rows)
            endInsertRows();
        else
            endInsertColumns();
    }
    emitLayoutRefresh();
    // Cleared also when the caller had set it: the view-only part is done.
    resizingViewOnly = false;
    return ok;
}

bool TableModel::insertRowsInDataRaw(int raw_row, std::vector<std::vector<std::vector<char>>>& rows)
{
    tableData.insertRowsRaw(raw_row, rows, false);
    shiftStoredIndexesForInsert(Qt::Vertical, raw_row, int(rows.size()));
    return true;
}

bool TableModel::insertColumnsInDataRaw(int raw_col, std::vector<std::vector<std::vector<char>>>& cols)
{
    tableData.insertColsRaw(raw_col, cols, false);
    shiftStoredIndexesForInsert(Qt::Horizontal, raw_col, int(cols.size()));
    return true;
}

bool TableModel::removeRowsFromDataRaw(int raw_row, int count)
{
    // The list is cut to the lines stored now, so it has to be made before the removal shortens
    // the table. With 10 rows stored, 5 rows from row 8 give rows 8 and 9.
    const std::vector<int> raws = rawLinesOfRawRange(Qt::Vertical, raw_row, count);
    bool const ok = tableData.removeRowsRaw(raw_row, count, false);
    shiftStoredIndexesForRemove(Qt::Vertical, raws);
    return ok;
}

bool TableModel::removeColumnsFromDataRaw(int raw_col, int count)
{
    const std::vector<int> raws = rawLinesOfRawRange(Qt::Horizontal, raw_col, count);
    bool const ok = tableData.removeColsRaw(raw_col, count, false);
    shiftStoredIndexesForRemove(Qt::Horizontal, raws);
    return ok;
}

bool TableModel::unstoreLinesAtEndRaw(Qt::Orientation orientation, int count)
{
    bool const rows = orientation == Qt::Vertical;
    int const stored = rows ? rowCountRaw() : columnCountRaw();
    count = std::min(count, stored);
    if (count <= 0)
        return true;
    int const first = stored - count;
    bool const ok = rows ? tableData.removeRowsRaw(first, count, false) : tableData.removeColsRaw(first, count, false);
    if (ok)
        dropStoredIndexesFrom(orientation, first);
    return ok;
}

bool TableModel::removeRows(std::vector<int> rows)
{
    bool ok = true;
    // Going from the last line to the first keeps the remaining numbers true: with rows 2 and 5,
    // removing row 2 first would turn row 5 into row 4. The call stands left of the && so that a
    // failed removal does not keep the later ones from being tried.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        ok = removeRows(*it, 1, QModelIndex()) && ok;
    return ok;
}

bool TableModel::removeCols(std::vector<int> cols)
{
    bool ok = true;
    for (auto it = cols.rbegin(); it != cols.rend(); ++it)
        ok = removeColumns(*it, 1, QModelIndex()) && ok;
    return ok;
}

bool TableModel::clearTable(QModelIndex const& parent)
{
    Q_UNUSED(parent)
    resizingViewOnly = true;
    // Storage is emptied in one go, and the two removals after it run view-only, so they just take
    // the displayed rows and columns away.
    tableData.clear();
    bool const result = removeRows(0, rowCount(), QModelIndex());
    removeColumns(0, columnCount(), QModelIndex());
    resizingViewOnly = false;
    return result;
}

// ---- Moves and duplicates -------------------------------------------------------

namespace {

// A line moved down lands before the line that was at `to`.
int absoluteMoveOffset(int from, int to)
{
    int const offset = to - from;
    return offset >= 1 ? offset - 1 : offset;
}

} // namespace

bool TableModel::moveRowAbsolute(int from, int to)
{
    if (from < 0 || to < 0)
        return false;
    tableData.moveRowRelative(from, absoluteMoveOffset(from, to), false);
    return true;
}

bool TableModel::moveColumnAbsolute(int from, int to)
{
    if (from < 0 || to < 0)
        return false;
    tableData.moveColRelative(from, absoluteMoveOffset(from, to), false);
    return true;
}

bool TableModel::moveRowRelative(int row, int offset)
{
    return moveLineRelative(Qt::Vertical, row, offset);
}

bool TableModel::moveColumnRelative(int col, int offset)
{
    return moveLineRelative(Qt::Horizontal, col, offset);
}

bool TableModel::moveLineRelative(Qt::Orientation orientation, int index, int offset)
{
    bool const rows = orientation == Qt::Vertical;
    bool const ok =
        rows ? tableData.moveRowRelative(index, offset, false) : tableData.moveColRelative(index, offset, false);
    if (!ok)
        return false;
    int const other_end = rows ? columnCountModel() : rowCountModel();
    int const target = index + offset;
    if (offset >= 1) {
        // Storage has already grown to hold the target; the display only has
        // to follow. Inserting into storage here as well would push the moved
        // line further down.
        int const displayed = rows ? rowCount() : columnCount();
        if (displayed < target) {
            // Saved and put back rather than cleared, because a move may be made by a caller that
            // has set the flag around its own edits.
            bool const was_view_only = resizingViewOnly;
            resizingViewOnly = true;
            if (rows)
                insertRows(displayed, target - displayed, QModelIndex());
            else
                insertColumns(displayed, target - displayed, QModelIndex());
            resizingViewOnly = was_view_only;
        }
    }
    int const first = std::min(index, target);
    int const last = std::max(index, target);
    if (rows)
        emitDataChangedClamped(first, 0, last, other_end);
    else
        emitDataChangedClamped(0, first, other_end, last);
    enforceTableSize();
    return true;
}

bool TableModel::duplicateRow(int row, int count)
{
    bool const ok = tableData.duplicateRow(row, count, false);
    if (!ok)
        return false;
    emitDataChangedClamped(row + count + 1, 0, row + count + 1, columnCountModel());
    enforceTableSize();
    return ok;
}

bool TableModel::duplicateColumn(int col, int count)
{
    bool const ok = tableData.duplicateCol(col, count, false);
    if (!ok)
        return false;
    emitDataChangedClamped(0, col + count + 1, rowCountModel(), col + count + 1);
    enforceTableSize();
    return ok;
}

// ---- Load and save --------------------------------------------------------------

void TableModel::onLoadFinished()
{
    // A read-only table given back after a switch to edit mode failed ends
    // its load read-only.
    readOnly = tableData.isReadOnly();
    savedNumRows = rowCountRaw();
    savedNumCols = columnCountRaw();
    // The block is held to the display as it was before the load, so this repaints only cells
    // already shown. Lines that the load added reach the views as insertions in the next step.
    emitDataChangedClamped(0, 0, savedNumRows, savedNumCols);
    // False means that the model was destroyed while the event loop ran between the steps. No
    // member may be touched after that, hence the return without a signal.
    if (!enforceTableSizeInSteps())
        return;
    onMainCellChanged();
    emit loadFinishedSignal();
}

void TableModel::onLoadFailed()
{
    savedNumRows = 0;
    savedNumCols = 0;
    // The cells shown before are gone; the display keeps its buffer lines.
    emitDataChangedClamped(0, 0, rowCount(), columnCount());
    enforceTableSize();
    onMainCellChanged();
    // Sent last, so that a listener finds the display size and the main cell already settled.
    emit loadFailedSignal(tableData.getFilepath(), tableData.getLastLoadError());
}

void TableModel::onLoadRefused()
{
    // Unlike a failed load, a refused one never began: sizes, display and main cell are left as
    // they are, and only the reason is passed on.
    emit loadRefusedSignal(tableData.getFilepath(), tableData.getLastLoadError());
}

void TableModel::onSaveStarted(QString filepath)
{
    emit saveStartedSignal(filepath);
}

void TableModel::onSaveFinished(QString filepath)
{
    // These are raw counts, so concealed lines are included even when the save left them out of
    // the file.
    savedNumRows = rowCountRaw();
    savedNumCols = columnCountRaw();
    emit saveFinishedSignal(filepath);
}

// ---- Progress and cancellation --------------------------------------------------

void TableModel::updateProgress(float proportion)
{
    // The boundaries are percentages of the whole job that the current stage covers. For a stage
    // from 50 to 100, a proportion of 0.5 gives 50 + 0.5 * 50 = 75, sent as 0.75.
    float const low = float(progressBoundaries.current_min);
    float const high = float(progressBoundaries.current_max);
    emit updateProgressSignal((low + proportion * (high - low)) / 100.0f);
}

void TableModel::setCancelPointers(std::shared_ptr<bool> cancel_flag, std::shared_ptr<QMutex> cancel_mutex)
{
    {
        // A locker held by pointer makes the lock optional, as there may be no mutex. The block
        // ends the lock before the worker and the storage are handed the same mutex: a QMutex is
        // not recursive, so locking it again on this thread while it is held would deadlock.
        std::unique_ptr<QMutexLocker<QMutex>> lock;
        if (cancel_mutex)
            lock = std::make_unique<QMutexLocker<QMutex>>(cancel_mutex.get());
        cancelFlag = cancel_flag;
        cancelMutex = cancel_mutex;
    }
    // Worker and storage get the same flag object as the model, so setting it once cancels
    // whichever of them is at work. Handing over a new flag to only one of them would break that.
    worker->shareCancelPointers(cancel_flag, cancel_mutex);
    tableData.setCancelPointers(cancel_flag, cancel_mutex);
}

void TableModel::initiateProgressUpdate()
{
    // Without a shared flag there is nothing to clear: no job can have been
    // cancelled through it.
    if (!cancelFlag)
        return;
    // The flag is a plain bool, not an atomic, so it is the shared mutex that orders this write
    // against a reader on another thread. The reset belongs before a job starts; during one it
    // would wipe out a cancel already asked for.
    if (cancelMutex) {
        QMutexLocker lock(cancelMutex.get());
        *cancelFlag = false;
    } else {
        *cancelFlag = false;
    }
}
