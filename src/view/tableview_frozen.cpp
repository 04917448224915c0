// The frozen header strips: three overlay grids that keep the header rows, the
// header columns and their corner in view while the data scrolls. The view
// places and sizes them, keeps their sections and scroll positions in step
// with its own, and carries out what the user does in them. This file also
// holds the header counts, the label numbering and the header highlighting,
// and their exchange when the table is transposed.

#include "tableview.h"

#include <algorithm>

#include <QtCore/QItemSelectionModel>
#include <QtCore/QSignalBlocker>
#include <QtGui/QMouseEvent>
#include <QtGui/QPointingDevice>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QScrollBar>

#include "frozentableview.h"
#include "headerrowsmodel.h"
#include "headerview.h"
#include "tabledelegate.h"
#include "tablemodel.h"
#include "tlcornerbutton.h"

namespace {

struct Wire {
    char const* signal;
    char const* method;
};

// A mouse move over a strip's viewport, re-made for the main grid's viewport:
// the same screen point, buttons and modifiers.
QMouseEvent mouseMoveFor(QWidget* target, QWidget* source, QMouseEvent const* event)
{
    const QPointF local = target->mapFromGlobal(source->mapToGlobal(event->position()));
    return QMouseEvent(QEvent::MouseMove, local, event->globalPosition(), event->button(), event->buttons(),
                       event->modifiers(), QPointingDevice::primaryPointingDevice());
}

} // namespace

// ---- Building ----------------------------------------------------------------------

// Builds the three strips and wires them to this view, so that an edit, a
// click or a move in a strip is handled like one in the main grid. They stay
// hidden, and without a model, until header lines are frozen.
void TableView::setupFrozenHeaders()
{
    frozen_rows_table = new FrozenTableView(TableType::HEADER_ROWS, this);
    frozen_cols_table = new FrozenTableView(TableType::HEADER_COLUMNS, this);
    frozen_corner_table = new FrozenTableView(TableType::CORNER, this);
    header_rows_model = new HeaderRowsModel(this);
    header_rows_model->setRowLimit(num_header_rows);
    connect(header_rows_model, &HeaderRowsModel::rowsEnteredAtEnd, this, &TableView::headerRowsEntered);

    const std::array<FrozenTableView*, 3> strips = frozenStrips();
    for (FrozenTableView* strip : strips) {
        strip->setNumRows(num_header_rows);
        strip->setNumCols(num_header_cols);
    }

    TableDelegate** const delegates[] = {&frozen_rows_delegate, &frozen_cols_delegate, &frozen_corner_delegate};
    for (int i = 0; i < 3; ++i) {
        *delegates[i] = new TableDelegate;
        strips[i]->setItemDelegate(*delegates[i]);
        connectSignalsWithDelegate(*delegates[i]);
    }

    frozen_rows_table->stackUnder(frozen_corner_table);
    frozen_cols_table->stackUnder(frozen_corner_table);

    frozen_rows_table->horizontalHeader()->hide();
    frozen_rows_table->verticalHeader()->setVisible(show_row_labels);
    frozen_cols_table->horizontalHeader()->setVisible(show_col_labels);
    frozen_cols_table->verticalHeader()->hide();
    frozen_corner_table->horizontalHeader()->hide();
    frozen_corner_table->verticalHeader()->hide();
    frozen_rows_table->horizontalScrollBar()->setEnabled(true);
    frozen_rows_table->verticalScrollBar()->setEnabled(false);
    frozen_cols_table->horizontalScrollBar()->setEnabled(false);
    frozen_cols_table->verticalScrollBar()->setEnabled(true);
    frozen_corner_table->horizontalScrollBar()->setEnabled(false);
    frozen_corner_table->verticalScrollBar()->setEnabled(false);
    for (FrozenTableView* strip : strips) {
        strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    frozen_rows_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    frozen_cols_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);

    for (FrozenTableView* strip : strips)
        strip->hide();
    setVerticalFrozenHeight();
    setHorizontalFrozenWidth();

    frozen_rows_table->viewport()->installEventFilter(this);
    frozen_cols_table->viewport()->installEventFilter(this);
    frozen_corner_table->installEventFilter(this);

    // Sizes made in a strip's header come back to the grid (the constructor
    // wires the grid's own headers to the strips).
    for (FrozenTableView* strip : {frozen_rows_table, frozen_corner_table})
        wire(strip->verticalHeader(), SIGNAL(sectionResized(int, int, int)), this,
             SLOT(frozenRowResized(int, int, int)));
    for (FrozenTableView* strip : {frozen_cols_table, frozen_corner_table})
        wire(strip->horizontalHeader(), SIGNAL(sectionResized(int, int, int)), this,
             SLOT(frozenColResized(int, int, int)));

    // Section clicks and drags in a strip's shown header act on the grid.
    wireHeaderSignals(frozen_rows_table->verticalHeader(), Qt::Vertical, true);
    wireHeaderSignals(frozen_cols_table->horizontalHeader(), Qt::Horizontal, true);
    wireHeaderSignals(frozen_corner_table->verticalHeader(), Qt::Vertical, false);
    wireHeaderSignals(frozen_corner_table->horizontalHeader(), Qt::Horizontal, false);
    wire(frozen_rows_table->verticalHeader(), SIGNAL(headerShiftClickSignal(Axis, int)), this,
         SLOT(onArrayDragStart(Axis, int)));
    wire(frozen_cols_table->horizontalHeader(), SIGNAL(headerShiftClickSignal(Axis, int)), this,
         SLOT(onArrayDragStart(Axis, int)));
    wire(frozen_rows_table->verticalHeader(), SIGNAL(selectRowSignal(int)), this, SLOT(selectRow(int)));
    wire(frozen_cols_table->horizontalHeader(), SIGNAL(selectColSignal(int)), this, SLOT(selectCol(int)));

    static const Wire strip_wires[] = {
        {SIGNAL(startEditingSignal(bool)), SLOT(startEditing(bool))},
        {SIGNAL(startEditingSignal(bool, QKeyEvent*)), SLOT(startEditing(bool, QKeyEvent*))},
        {SIGNAL(moveSelectionRelativeSignal(int, int)), SLOT(moveSelectionRelativeSlot(int, int))},
        {SIGNAL(moveCellContentsAbsoluteSignal(RangeVector, Range, int, int)),
         SLOT(onMoveCellContentsAbsolute(RangeVector, Range, int, int))},
        {SIGNAL(scrollSignal(Direction, bool)), SLOT(scroll(Direction, bool))},
        {SIGNAL(scrollToMainCellSignal(bool, bool)), SLOT(scrollToMainCell(bool, bool))},
    };
    for (FrozenTableView* strip : strips) {
        for (Wire const& w : strip_wires)
            wire(strip, w.signal, this, w.method);
        // The strips show the grid's own selection: a delete made in one
        // clears the selected cells as in the grid.
        connect(strip, &FrozenTableView::deleteCellsSignal, this, &TableView::deleteCells);
    }
}

// A strip shows the table only while lines are frozen on its axis, and the
// header-columns strip only while there are header columns: a strip with
// nothing to show would keep a header of every row (column) of a large table
// and answer all of its model's signals for nothing. The header-rows
// strip and the corner show the header rows alone, through their own model,
// so that their row headers hold only those rows. A strip that gets a model
// takes the grid's sizes and scroll position at once.
void TableView::attachModelToStrips()
{
    auto const attach = [this](FrozenTableView* strip, QAbstractItemModel* model) {
        if (!strip || strip->model() == model)
            return false;
        strip->setModel(model);
        // The item view and each of its headers make a selection model per
        // model and keep the old ones as children; only the view's current
        // one is in use (its headers share it).
        for (QItemSelectionModel* selection : strip->findChildren<QItemSelectionModel*>()) {
            if (selection != strip->selectionModel())
                delete selection;
        }
        return model != nullptr;
    };
    QAbstractItemModel* const header_rows_source = freeze_header_rows ? table_model : nullptr;
    if (header_rows_model->sourceModel() != header_rows_source) {
        // A strip that keeps its model through the change would lose its
        // sizes to the model's reset: it takes them again below.
        attach(frozen_rows_table, nullptr);
        attach(frozen_corner_table, nullptr);
        header_rows_model->setSourceModel(header_rows_source);
    }
    if (!table_model) {
        for (FrozenTableView* strip : frozenStrips())
            attach(strip, nullptr);
        return;
    }

    // The strip's header takes in new columns from the same model signal as
    // the copy of their widths. Slots run in the order they were connected:
    // made before the strip had the model, the copy would reach the strip
    // first and size the column that stood at that place before, and the
    // strip's sections would stay one off from the grid's. So the copy is
    // connected only while the strip shows the model, and after it.
    auto const rewireInsertedWidths = [this]() {
        disconnect(table_model, SIGNAL(columnsInserted(QModelIndex, int, int)), this,
                   SLOT(columnsInserted(QModelIndex, int, int)));
        if (frozen_rows_table->model())
            wire(table_model, SIGNAL(columnsInserted(QModelIndex, int, int)), this,
                 SLOT(columnsInserted(QModelIndex, int, int)));
    };
    QAbstractItemModel* const header_rows = freeze_header_rows ? header_rows_model : nullptr;
    bool const rows_attached = attach(frozen_rows_table, header_rows);
    rewireInsertedWidths();
    if (rows_attached) {
        const QSignalBlocker blocker(frozen_rows_table->horizontalHeader());
        int const cols = horizontalHeader()->count();
        for (int col = 0; col < cols; ++col)
            frozen_rows_table->setColumnWidth(col, columnWidth(col));
        for (int row = 0; row < num_header_rows && row < verticalHeader()->count(); ++row)
            frozen_rows_table->setRowHeight(row, rowHeight(row));
        frozen_rows_table->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
    }
    bool const cols_shown = freeze_header_cols && num_header_cols > 0;
    if (attach(frozen_cols_table, cols_shown ? table_model : nullptr)) {
        const QSignalBlocker blocker(frozen_cols_table->verticalHeader());
        int const rows = verticalHeader()->count();
        for (int row = 0; row < rows; ++row) {
            int const height = rowHeight(row);
            // Most rows keep the default height: skip the section update.
            if (frozen_cols_table->rowHeight(row) != height)
                frozen_cols_table->setRowHeight(row, height);
        }
        for (int col = 0; col < num_header_cols && col < horizontalHeader()->count(); ++col)
            frozen_cols_table->setColumnWidth(col, columnWidth(col));
        frozen_cols_table->verticalScrollBar()->setValue(verticalScrollBar()->value());
    }
    if (attach(frozen_corner_table, freeze_header_cols ? header_rows : nullptr)) {
        const QSignalBlocker rows_blocker(frozen_corner_table->verticalHeader());
        const QSignalBlocker cols_blocker(frozen_corner_table->horizontalHeader());
        for (int row = 0; row < num_header_rows && row < verticalHeader()->count(); ++row)
            frozen_corner_table->setRowHeight(row, rowHeight(row));
        for (int col = 0; col < num_header_cols && col < horizontalHeader()->count(); ++col)
            frozen_corner_table->setColumnWidth(col, columnWidth(col));
    }
    // Header lines resized while their strip had no model: its size is due.
    setHorizontalFrozenHeight();
    setVerticalFrozenWidth();
    setCornerFrozenWidth();
    setCornerFrozenHeight();
}

// ---- Layout ----------------------------------------------------------------------------

void TableView::setFrozenPos()
{
    int const x0 = show_row_labels ? verticalHeader()->width() : 0;
    int const y0 = show_col_labels ? horizontalHeader()->height() : 0;
    frozen_rows_table->move(0, y0);
    frozen_cols_table->move(x0, 0);
    frozen_corner_table->move(x0, y0);
}

// Resizing a long strip re-lays its headers; their signals must not reach
// the section-size slots, which would copy the strip's sizes back.
// A header count may pass the table's lines (the user's number of header
// columns is kept as given): the sums stop at the last line there is.
void TableView::setHorizontalFrozenWidth()
{
    const QSignalBlocker blocker(frozen_rows_table);
    frozen_rows_table->resize(viewport()->width() + verticalHeader()->width() + frameWidth(),
                              frozen_rows_table->height());
}

void TableView::setHorizontalFrozenHeight()
{
    int height = 0;
    for (int row = 0; row < std::min(num_header_rows, verticalHeader()->count()); ++row)
        height += rowHeight(row);
    const QSignalBlocker blocker(frozen_rows_table);
    frozen_rows_table->resize(frozen_rows_table->width(), height + 2);
}

void TableView::setVerticalFrozenWidth()
{
    int width = 0;
    for (int col = 0; col < std::min(num_header_cols, horizontalHeader()->count()); ++col)
        width += columnWidth(col);
    const QSignalBlocker blocker(frozen_cols_table);
    frozen_cols_table->resize(width, frozen_cols_table->height());
}

void TableView::setVerticalFrozenHeight()
{
    const QSignalBlocker blocker(frozen_cols_table);
    frozen_cols_table->resize(frozen_cols_table->width(),
                              viewport()->height() + horizontalHeader()->height() + frameWidth());
}

void TableView::setCornerFrozenWidth()
{
    int width = 0;
    for (int col = 0; col < std::min(num_header_cols, horizontalHeader()->count()); ++col)
        width += columnWidth(col);
    frozen_corner_table->resize(width, frozen_corner_table->height());
}

void TableView::setCornerFrozenHeight()
{
    int height = 0;
    for (int row = 0; row < std::min(num_header_rows, verticalHeader()->count()); ++row)
        height += rowHeight(row);
    frozen_corner_table->resize(frozen_corner_table->width(), height);
}

void TableView::setFrozenColWidths(bool include_hor_table)
{
    int const cols = horizontalHeader()->count();
    for (int col = 0; col < num_header_cols && col < cols; ++col) {
        int const width = columnWidth(col);
        frozen_cols_table->setColumnWidth(col, width);
        frozen_corner_table->setColumnWidth(col, width);
    }
    // A strip without the model has no sections to size.
    if (include_hor_table && frozen_rows_table->model()) {
        for (int col = 0; col < cols; ++col)
            frozen_rows_table->setColumnWidth(col, columnWidth(col));
    }
}

void TableView::setFrozenRowHeights(bool include_ver_table)
{
    int const rows = verticalHeader()->count();
    for (int row = 0; row < num_header_rows && row < rows; ++row) {
        int const height = rowHeight(row);
        frozen_rows_table->setRowHeight(row, height);
        frozen_corner_table->setRowHeight(row, height);
    }
    if (include_ver_table && frozen_cols_table->model()) {
        for (int row = 0; row < rows; ++row) {
            int const height = rowHeight(row);
            if (frozen_cols_table->rowHeight(row) != height)
                frozen_cols_table->setRowHeight(row, height);
        }
    }
}

void TableView::setHorizontalFrozenRowHidden(int row, bool hide)
{
    if (row < num_header_rows)
        frozen_rows_table->setRowHidden(row, hide);
}

void TableView::setVerticalFrozenColHidden(int col, bool hide)
{
    if (col < num_header_cols)
        frozen_cols_table->setColumnHidden(col, hide);
}

void TableView::setCornerFrozenRowHidden(int row, bool hide)
{
    if (row < num_header_rows)
        frozen_corner_table->setRowHidden(row, hide);
}

void TableView::setCornerFrozenColHidden(int col, bool hide)
{
    if (col < num_header_cols)
        frozen_corner_table->setColumnHidden(col, hide);
}

void TableView::frozenColResized(int col, int, int newWidth)
{
    setColumnWidth(col, newWidth);
    setVerticalFrozenWidth();
    setCornerFrozenWidth();
}

void TableView::headerRowsEntered(int first, int last)
{
    for (FrozenTableView* strip : {frozen_rows_table, frozen_corner_table}) {
        if (!strip->model())
            continue;
        const QSignalBlocker blocker(strip->verticalHeader());
        for (int row = first; row <= last && row < verticalHeader()->count(); ++row)
            strip->setRowHeight(row, rowHeight(row));
    }
}

void TableView::frozenRowResized(int row, int, int newHeight)
{
    setRowHeight(row, newHeight);
    setHorizontalFrozenHeight();
    setCornerFrozenHeight();
}

// The viewport can change size during the first show without a resize event
// reaching the filter: the long strips follow each layout of the grid too.
void TableView::updateGeometries()
{
    QTableView::updateGeometries();
    // A wider viewport shows columns that may wait for their fit.
    postFitShownColumns();
    if (!frozen_rows_table)
        return;
    setHorizontalFrozenWidth();
    setVerticalFrozenHeight();
}

// ---- Freezing ---------------------------------------------------------------------------

void TableView::setFreezeHeaderRows(bool freeze, bool notify)
{
    freeze_header_rows = freeze;
    if (table_model)
        table_model->freezeHeaderRows = freeze;
    attachModelToStrips();
    if (freeze) {
        frozen_rows_table->show();
        setFrozenRowHeights(false);
        if (freeze_header_cols && num_header_cols > 0) {
            frozen_corner_table->show();
            frozen_corner_table->raise();
        }
    } else {
        frozen_rows_table->hide();
        frozen_corner_table->hide();
    }
    refreshView();
    if (notify)
        emit fileMetadataChangedSignal();
}

void TableView::setFreezeHeaderColumns(bool freeze, bool notify)
{
    freeze_header_cols = freeze;
    if (table_model)
        table_model->freezeHeaderColumns = freeze;
    attachModelToStrips();
    if (freeze) {
        frozen_cols_table->show();
        setFrozenColWidths(false);
        if (freeze_header_rows && num_header_rows > 0) {
            frozen_corner_table->show();
            frozen_corner_table->raise();
        }
    } else {
        frozen_cols_table->hide();
        frozen_corner_table->hide();
    }
    refreshView();
    if (notify)
        emit fileMetadataChangedSignal();
}

void TableView::setHeaderRowsFrozenSlot(bool freeze)
{
    setFreezeHeaderRows(freeze, false);
}

void TableView::setHeaderColsFrozenSlot(bool freeze)
{
    setFreezeHeaderColumns(freeze, false);
}

// ---- Header counts ----------------------------------------------------------------------

void TableView::setNumberOfHeaderRows(int rows, bool notify)
{
    bool const refit = highlight_header_rows;
    if (!table_model) {
        applyVisibleHeaderRows(std::max(rows, 0), notify, refit);
        return;
    }
    table_model->setNumberOfHeaderRows(rows);
    applyVisibleHeaderRows(table_model->numVisibleHeaderRows, notify, refit);
}

void TableView::applyVisibleHeaderRows(int rows, bool notify, bool refit)
{
    bool const from_zero = num_header_rows == 0 && rows > 0;
    num_header_rows = rows;
    for (TableDelegate* delegate :
         {item_delegate, frozen_rows_delegate, frozen_cols_delegate, frozen_corner_delegate}) {
        if (delegate)
            delegate->setNumHeaderRows(rows);
    }
    // The corner stands for the same header rows: its repaint range and its
    // header's section limit must not keep an old count.
    frozen_rows_table->setNumRows(rows);
    frozen_corner_table->setNumRows(rows);
    header_rows_model->setRowLimit(rows);
    setHorizontalFrozenHeight();
    setCornerFrozenHeight();
    setFrozenRowHeights(false);
    if (from_zero)
        frozen_rows_table->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
    refreshView();
    if (refit) {
        enforceAutoFitColWidth(true);
        enforceAutoFitRowHeight(true);
    }
    if (notify)
        emit fileMetadataChangedSignal();
}

void TableView::syncVisibleHeaderRowsFromModel(bool notify)
{
    if (table_model && table_model->numVisibleHeaderRows != num_header_rows)
        applyVisibleHeaderRows(table_model->numVisibleHeaderRows, notify, false);
}

void TableView::setNumberOfHeaderColumns(int cols, bool notify)
{
    cols = std::max(cols, 0);
    bool const from_zero = num_header_cols == 0 && cols > 0;
    num_header_cols = cols;
    if (table_model)
        table_model->numHeaderCols = cols;
    for (TableDelegate* delegate :
         {item_delegate, frozen_rows_delegate, frozen_cols_delegate, frozen_corner_delegate}) {
        if (delegate)
            delegate->setNumHeaderCols(cols);
    }
    frozen_cols_table->setNumCols(cols);
    frozen_corner_table->setNumCols(cols);
    // The header-columns strip takes the table with its first header column
    // and lets it go with its last.
    attachModelToStrips();
    setVerticalFrozenWidth();
    setCornerFrozenWidth();
    setFrozenColWidths(false);
    if (from_zero)
        frozen_cols_table->verticalScrollBar()->setValue(verticalScrollBar()->value());
    refreshView();
    if (highlight_header_cols) {
        enforceAutoFitColWidth(true);
        enforceAutoFitRowHeight(true);
    }
    if (notify)
        emit fileMetadataChangedSignal();
}

void TableView::setNumHeaderRowsSlot(int rows)
{
    setNumberOfHeaderRows(rows, false);
}

void TableView::setNumHeaderColsSlot(int cols)
{
    setNumberOfHeaderColumns(cols, false);
}

void TableView::refreshHeaders()
{
    syncVisibleHeaderRowsFromModel(true);
    horizontalHeader()->reset();
    verticalHeader()->reset();
    // The strips' shown labels read the same numbering.
    if (frozen_rows_table->model())
        frozen_rows_table->verticalHeader()->reset();
    if (frozen_cols_table->model())
        frozen_cols_table->horizontalHeader()->reset();
}

// ---- Labels -----------------------------------------------------------------------------

void TableView::setShowRowLabels(bool show)
{
    show_row_labels = show;
    verticalHeader()->setVisible(show);
    frozen_rows_table->verticalHeader()->setVisible(show);
    setFrozenPos();
    setHorizontalFrozenWidth();
}

void TableView::setShowColLabels(bool show)
{
    show_col_labels = show;
    horizontalHeader()->setVisible(show);
    frozen_cols_table->horizontalHeader()->setVisible(show);
    setFrozenPos();
    setVerticalFrozenHeight();
}

void TableView::setFirstRowIndex(int index, bool notify)
{
    first_row_index = index;
    if (table_model)
        table_model->firstRowIndex = index;
    refreshHeaders();
    if (notify)
        emit fileMetadataChangedSignal();
}

void TableView::setFirstColIndex(int index, bool notify, bool restore_stored)
{
    if (restore_stored) {
        first_col_index = stored_first_col_index;
    } else {
        stored_first_col_index = index;
        first_col_index = represent_cols_as_letters ? 0 : index;
    }
    if (table_model)
        table_model->firstColIndex = first_col_index;
    refreshHeaders();
    if (notify)
        emit fileMetadataChangedSignal();
}

void TableView::setRepresentColumnsAsLetters(bool letters)
{
    represent_cols_as_letters = letters;
    // On: the user's number stays stored and 0 goes in effect. Off: the
    // stored number comes back. The stored number, not the one in effect, is
    // passed on: the same while letters were off, and a second "on" must not
    // store the 0 that letters put in effect.
    if (letters)
        setFirstColIndex(stored_first_col_index, true, false);
    else
        setFirstColIndex(stored_first_col_index, true, true);
    if (table_model)
        table_model->representColumnsAsLetters = letters;
    refreshHeaders();
}

// ---- Highlighting -----------------------------------------------------------------------

void TableView::setHighlightHeaderRows(bool highlight, bool notify)
{
    highlight_header_rows = highlight;
    if (table_model)
        table_model->highlightHeaderRows = highlight;
    for (TableDelegate* delegate :
         {item_delegate, frozen_rows_delegate, frozen_cols_delegate, frozen_corner_delegate}) {
        if (delegate)
            delegate->setHighlightHeaderRows(highlight);
    }
    refreshView();
    enforceAutoFitColWidth(true);
    if (notify)
        emit fileMetadataChangedSignal();
}

void TableView::setHighlightHeaderColumns(bool highlight, bool notify)
{
    highlight_header_cols = highlight;
    if (table_model)
        table_model->highlightHeaderColumns = highlight;
    for (TableDelegate* delegate :
         {item_delegate, frozen_rows_delegate, frozen_cols_delegate, frozen_corner_delegate}) {
        if (delegate)
            delegate->setHighlightHeaderCols(highlight);
    }
    refreshView();
    enforceAutoFitRowHeight(true);
    if (notify)
        emit fileMetadataChangedSignal();
}

void TableView::setHeaderRowsHighlightedSlot(bool highlight)
{
    setHighlightHeaderRows(highlight, false);
}

void TableView::setHeaderColsHighlightedSlot(bool highlight)
{
    setHighlightHeaderColumns(highlight, false);
}

// ---- Transposition ---------------------------------------------------------------------

// Runs after the model has transposed the table: every row setting takes the
// value its column twin had, each pair read before it is applied.
void TableView::toggleTranspose()
{
    bool const shade_rows = shade_every_other_row;
    bool const shade_cols = shade_every_other_col;
    setShadeEveryOtherRow(shade_cols);
    setShadeEveryOtherColumn(shade_rows);

    bool const freeze_rows = freeze_header_rows;
    bool const freeze_cols = freeze_header_cols;
    setFreezeHeaderRows(freeze_cols, true);
    setFreezeHeaderColumns(freeze_rows, true);

    int const header_rows = num_header_rows;
    int const header_cols = num_header_cols;
    setNumberOfHeaderRows(header_cols, true);
    setNumberOfHeaderColumns(header_rows, true);

    bool const highlight_rows = highlight_header_rows;
    bool const highlight_cols = highlight_header_cols;
    setHighlightHeaderRows(highlight_cols, true);
    setHighlightHeaderColumns(highlight_rows, true);

    int const first_row = first_row_index;
    int const first_col = first_col_index;
    setFirstRowIndex(first_col, true);
    setFirstColIndex(first_row, true, false);
}

// ---- Event filter -----------------------------------------------------------------------

bool TableView::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();

    if (type == QEvent::Resize && (watched == verticalHeader() || watched == horizontalHeader())) {
        setFrozenPos();
        if (watched == verticalHeader()) {
            // The strip labels only the header rows, whose numbers may be
            // shorter than the grid's: its labels take the grid's width, so
            // that its cells stand over the grid's.
            frozen_rows_table->verticalHeader()->setFixedWidth(verticalHeader()->width());
            setHorizontalFrozenWidth();
        } else {
            setVerticalFrozenWidth();
        }
    } else if (type == QEvent::Resize && watched == viewport()) {
        setHorizontalFrozenWidth();
        setVerticalFrozenHeight();
    } else if (type == QEvent::MouseButtonPress && watched == corner_button) {
        auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::LeftButton) {
            const Qt::KeyboardModifiers modifiers = press->modifiers();
            if (modifiers == Qt::NoModifier)
                onTopLeftCornerButtonClicked();
            else if (modifiers == Qt::ControlModifier)
                onTopLeftCornerButtonCtrlClicked();
            // A focus gain for this reason is otherwise taken to be Qt's own
            // hand-back and ignored.
            if (!hasFocus())
                acceptOtherReasonFocusOnce();
            setFocus(Qt::OtherFocusReason);
            return true;
        }
    } else if (type == QEvent::Wheel
               && (watched == frozen_rows_table->viewport() || watched == frozen_cols_table->viewport())) {
        // Qt's plain wheel scrolling, not the grid's own steps.
        QAbstractScrollArea::wheelEvent(static_cast<QWheelEvent*>(event));
        return true;
    } else if (type == QEvent::MouseMove && watched == frozen_rows_table->viewport()) {
        // A drag that leaves the strip downwards goes on selecting in the data.
        auto* move = static_cast<QMouseEvent*>(event);
        QWidget* const strip_viewport = frozen_rows_table->viewport();
        if (move->position().toPoint().y() >= strip_viewport->height()) {
            QMouseEvent main_move = mouseMoveFor(viewport(), strip_viewport, move);
            mouseMoveEvent(&main_move);
            return true;
        }
    } else if (type == QEvent::MouseMove && watched == frozen_cols_table->viewport()) {
        auto* move = static_cast<QMouseEvent*>(event);
        QWidget* const strip_viewport = frozen_cols_table->viewport();
        if (move->position().toPoint().x() >= strip_viewport->width()) {
            QMouseEvent main_move = mouseMoveFor(viewport(), strip_viewport, move);
            mouseMoveEvent(&main_move);
            return true;
        }
    } else if (watched == verticalScrollBar() || watched == horizontalScrollBar()) {
        bool const vertical = watched == verticalScrollBar();
        auto* const bar = static_cast<QScrollBar*>(watched);
        if (type == QEvent::Paint) {
            // The strips follow the grid when its scroll bars repaint, not
            // on every step of a scroll.
            int const value = bar->value();
            int& last_value = vertical ? last_vertical_scroll_value : last_horizontal_scroll_value;
            FrozenTableView* const strip = vertical ? frozen_cols_table : frozen_rows_table;
            (vertical ? strip->verticalScrollBar() : strip->horizontalScrollBar())->setValue(value);
            if (value != last_value) {
                onScrollBarValueChanged();
                last_value = value;
            }
        } else if (type == QEvent::MouseButtonRelease || type == QEvent::HoverLeave) {
            snapScrollBarPosition(vertical ? Axis::VERTICAL : Axis::HORIZONTAL);
        }
    }
    return AbstractTableView::eventFilter(watched, event);
}
