#include "tablemodel.h"

#include <algorithm>

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>

#include "userinputhold.h"
#include "waitprogress.h"

namespace {

int clampSetting(int value)
{
    return std::clamp(value, 0, TableModel::max_size_setting);
}

int clampToInt(qint64 value)
{
    return int(std::clamp<qint64>(value, 0, INT_MAX));
}

// Whether the cells a selected range counts depend on the lines displayed:
// a row, a column or a block reaches at most to the display's last line.
bool countsDisplayedLines(Range const& range)
{
    return range.type == RangeType::ROW || range.type == RangeType::COLUMN || range.type == RangeType::TABLE;
}

} // namespace

void TableModel::enforceTableSize()
{
    int rows = 0;
    int cols = 0;
    bool ends_cut = false;
    if (readOnly) {
        rows = rowCountModel();
        cols = columnCountModel();
    } else {
        // The selected rows and columns stay displayed; open-ended columns
        // and blocks do not widen the row count (and open-ended rows and
        // blocks not the column count), since they reach to the end anyway.
        // A set end keeps the lines it reaches displayed, but an end past
        // the display means "to the end" and grows nothing. Such an end of
        // a range that starts on the display (its main cell too) is cut
        // first to the larger of the display's last line and the last line
        // that the data, the buffer and the other ranges reach, where it
        // stays however the display grows now: cut to the grown display's
        // last line, a buffer line, the next fitting would count it with
        // buffer lines after it and grow the display again, fitting after
        // fitting.
        const qint64 concealed_rows = tableData.numConcealedRows(false);
        const qint64 concealed_cols = tableData.numConcealedCols(false);
        std::vector<char> cut_rows(selection.size(), 0);
        std::vector<char> cut_cols(selection.size(), 0);
        bool any_cut = false;
        if (displayGrowthLimit <= 0 && numDisplayedRows > 0 && numDisplayedCols > 0) {
            for (std::size_t i = 0; i < selection.size(); ++i) {
                Range const& r = selection[i];
                if (r.type != RangeType::COLUMN && r.type != RangeType::ROW && r.type != RangeType::TABLE)
                    continue;
                int const main_row = r.has_main_cell ? mainCell.row : r.row;
                int const main_col = r.has_main_cell ? mainCell.col : r.col;
                if (r.row >= numDisplayedRows || r.col >= numDisplayedCols || main_row >= numDisplayedRows
                    || main_col >= numDisplayedCols)
                    continue;
                cut_rows[i] = r.type != RangeType::ROW && r.end_row != INT_MAX && r.end_row >= numDisplayedRows;
                cut_cols[i] = r.type != RangeType::COLUMN && r.end_col != INT_MAX && r.end_col >= numDisplayedCols;
                any_cut = any_cut || cut_rows[i] || cut_cols[i];
            }
        }
        // Whether a range that counts here holds the main cell.
        bool main_row_counted = false;
        bool main_col_counted = false;
        // The size the ranges ask for; with skip_cut, without the ends to be
        // cut, which count as far as the limits.
        auto const fit = [&](bool skip_cut, int limit_row, int limit_col) {
            int bottom = 0;
            int right = 0;
            main_row_counted = false;
            main_col_counted = false;
            for (std::size_t i = 0; i < selection.size(); ++i) {
                Range const& r = selection[i];
                if (r.type == RangeType::CELL || r.type == RangeType::ROW) {
                    bottom = std::max(bottom, r.row);
                    main_row_counted = main_row_counted || r.has_main_cell;
                } else if (r.type != RangeType::INVALID && r.end_row != INT_MAX && !(skip_cut && cut_rows[i])) {
                    bottom = std::max(bottom, std::min(r.end_row, cut_rows[i] ? limit_row : numDisplayedRows - 1));
                }
                if (r.type == RangeType::CELL || r.type == RangeType::COLUMN) {
                    right = std::max(right, r.col);
                    main_col_counted = main_col_counted || r.has_main_cell;
                } else if (r.type != RangeType::INVALID && r.end_col != INT_MAX && !(skip_cut && cut_cols[i])) {
                    right = std::max(right, std::min(r.end_col, cut_cols[i] ? limit_col : numDisplayedCols - 1));
                }
            }
            rows = clampToInt(std::max<qint64>(
                qint64(rowCountModel()) + numBufferRows,
                std::max<qint64>(qint64(bottom) + 1 + numBufferRows - concealed_rows, minNumTableRows)));
            cols = clampToInt(
                std::max<qint64>(std::max<qint64>(qint64(right) + 1 + numBufferCols - concealed_cols, minNumTableCols),
                                 qint64(columnCountModel()) + numBufferCols));
        };
        int limit_row = numDisplayedRows - 1;
        int limit_col = numDisplayedCols - 1;
        if (any_cut) {
            fit(true, limit_row, limit_col);
            limit_row = std::max(limit_row, rows - 1);
            limit_col = std::max(limit_col, cols - 1);
            for (std::size_t i = 0; i < selection.size(); ++i) {
                if (cut_rows[i] && selection[i].end_row > limit_row) {
                    selection[i].end_row = limit_row;
                    ends_cut = true;
                }
                if (cut_cols[i] && selection[i].end_col > limit_col) {
                    selection[i].end_col = limit_col;
                    ends_cut = true;
                }
            }
        }
        fit(false, limit_row, limit_col);
        // A main cell held by a range that grows nothing (a block, a whole
        // column for the rows, a whole row for the columns) is displayed all
        // the same: a block dropped further down or right by a drag takes its
        // main cell along, and the display must reach it, so that the user
        // sees it and the view can scroll to it. No buffer follows it: the
        // range asks for none.
        if (!main_row_counted)
            rows = std::max(rows, mainCell.row + 1);
        if (!main_col_counted)
            cols = std::max(cols, mainCell.col + 1);
    }
    if (displayGrowthLimit > 0)
        rows = int(std::min<qint64>(rows, qint64(numDisplayedRows) + displayGrowthLimit));
    if (rows == numDisplayedRows && cols == numDisplayedCols) {
        // The main cell is not looked at when the size stays.
        if (!cutRangesToDisplay() && ends_cut)
            emit selectionSizeChangedSignal(getSelectionSize());
        return;
    }

    // One layout change for both axes, after them: Qt does not allow the
    // inserts and removals inside a layout change.
    bool const was_suppressed = suppressLayoutSignals;
    suppressLayoutSignals = true;
    resizingViewOnly = true;
    if (rows > numDisplayedRows)
        insertRows(numDisplayedRows, rows - numDisplayedRows, QModelIndex());
    else if (rows < numDisplayedRows)
        removeRows(rows, numDisplayedRows - rows, QModelIndex());
    if (cols > numDisplayedCols)
        insertColumns(numDisplayedCols, cols - numDisplayedCols, QModelIndex());
    else if (cols < numDisplayedCols)
        removeColumns(cols, numDisplayedCols - cols, QModelIndex());
    resizingViewOnly = false;
    suppressLayoutSignals = was_suppressed;
    // Lines came or went at the ends only, so both axes keep their order and
    // either hint is true: the one that spares the longer axis, whose header
    // would otherwise look at each of its sections again (millions of rows
    // at the end of a large load, once per step).
    emitLayoutRefresh(numDisplayedRows >= numDisplayedCols ? HorizontalSortHint : VerticalSortHint);

    // A main cell outside the display moves to its last row or column and
    // becomes the whole selection. An empty display has no cell to move to.
    bool moved = false;
    if (numDisplayedRows > 0 && mainCell.row >= numDisplayedRows) {
        mainCell.row = numDisplayedRows - 1;
        moved = true;
    }
    if (numDisplayedCols > 0 && mainCell.col >= numDisplayedCols) {
        mainCell.col = numDisplayedCols - 1;
        moved = true;
    }
    if (moved) {
        setSelection(mainCell);
        return;
    }
    // Rows, columns and blocks count the lines displayed: the status bar's
    // count follows the display's new size.
    if (!cutRangesToDisplay() && std::any_of(selection.begin(), selection.end(), countsDisplayedLines))
        emit selectionSizeChangedSignal(getSelectionSize());
}

bool TableModel::cutSelectionToDisplay()
{
    // While the display grows in steps it is not yet the table's.
    if (displayGrowthLimit > 0 || numDisplayedRows <= 0 || numDisplayedCols <= 0)
        return false;
    // A display that shrank past the main cell without fitting its size to
    // the selection: the main cell moves to its last row or column and
    // becomes the whole selection, as when the display's size is fitted.
    if (mainCell.row >= numDisplayedRows || mainCell.col >= numDisplayedCols) {
        mainCell.row = std::min(mainCell.row, numDisplayedRows - 1);
        mainCell.col = std::min(mainCell.col, numDisplayedCols - 1);
        setSelection(mainCell);
        return true;
    }
    return cutRangesToDisplay();
}

bool TableModel::cutRangesToDisplay()
{
    if (displayGrowthLimit > 0 || numDisplayedRows <= 0 || numDisplayedCols <= 0)
        return false;
    int const last_row = numDisplayedRows - 1;
    int const last_col = numDisplayedCols - 1;
    bool cut = false;
    bool outside = false;
    for (Range& r : selection) {
        bool const rows_set = r.type == RangeType::COLUMN || r.type == RangeType::TABLE;
        bool const cols_set = r.type == RangeType::ROW || r.type == RangeType::TABLE;
        if (rows_set && r.end_row != INT_MAX && r.end_row > last_row) {
            r.end_row = std::max(r.row, last_row);
            cut = true;
        }
        if (cols_set && r.end_col != INT_MAX && r.end_col > last_col) {
            r.end_col = std::max(r.col, last_col);
            cut = true;
        }
        outside = outside || (r.type != RangeType::INVALID && (r.row > last_row || r.col > last_col));
    }
    if (outside) {
        // The display reaches the main cell, so a range it leaves out holds
        // none: it goes with the lines it named.
        std::erase_if(selection, [last_row, last_col](Range const& r) {
            return r.type != RangeType::INVALID && !r.has_main_cell && (r.row > last_row || r.col > last_col);
        });
        cut = true;
    }
    if (cut)
        emit selectionSizeChangedSignal(getSelectionSize());
    return cut;
}

bool TableModel::enforceTableSizeInSteps()
{
    QCoreApplication const* app = QCoreApplication::instance();
    int const from = numDisplayedRows;
    int const to = rowCountModel();
    if (displayRowsPerStep <= 0 || qint64(to) - from <= displayRowsPerStep || !app
        || QThread::currentThread() != app->thread()) {
        enforceTableSize();
        return true;
    }
    QPointer<TableModel> const alive(this);
    UserInputHold const hold;
    WaitProgress const progress(tr("Preparing rows..."));
    while (numDisplayedRows < to) {
        int const before = numDisplayedRows;
        displayGrowthLimit = displayRowsPerStep;
        enforceTableSize();
        displayGrowthLimit = 0;
        // Shrunk or grown whole from an event of the last turn: done.
        if (numDisplayedRows <= before)
            break;
        WaitProgress::setProportion(float(numDisplayedRows - from) / float(to - from));
        QCoreApplication::processEvents();
        if (!alive)
            return false;
    }
    // The buffer lines, and the main cell's place.
    enforceTableSize();
    return true;
}

void TableModel::enforceTableSizeView()
{
    emit enforceTableSizeSignal();
}

void TableModel::setMinNumTableRows(int rows)
{
    minNumTableRows = clampSetting(rows);
    enforceTableSize();
}

void TableModel::setMinNumTableCols(int cols)
{
    minNumTableCols = clampSetting(cols);
    enforceTableSize();
}

void TableModel::setNumBufferRows(int rows)
{
    numBufferRows = clampSetting(rows);
    enforceTableSize();
}

void TableModel::setNumBufferCols(int cols)
{
    numBufferCols = clampSetting(cols);
    enforceTableSize();
}

void TableModel::setNumberOfHeaderRows(int n)
{
    n = clampSetting(n);
    if (n == 0) {
        numHeaderRows = 0;
        numVisibleHeaderRows = 0;
        return;
    }
    numHeaderRows = tableData.getRawFromModelRow(n - 1, false) + 1;
    refreshVisibleHeaderRows();
}

void TableModel::refreshVisibleHeaderRows()
{
    if (numHeaderRows < 1) {
        numVisibleHeaderRows = 0;
        return;
    }
    std::vector<int> concealed;
    tableData.getConcealedRowsRaw(concealed, false);
    auto const below = std::lower_bound(concealed.begin(), concealed.end(), numHeaderRows) - concealed.begin();
    numVisibleHeaderRows = std::max(numHeaderRows - int(below), 0);
}
