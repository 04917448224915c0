/*
 * Joins the main grid to its headers, scroll bars, frozen strips, model, delegate and undo stack.
 * The constructor connects the parts that exist from the start; setModel and setItemDelegate
 * connect theirs when they arrive, and the view then owns both objects. Edits enter as undo
 * commands, which run only while no worker job is busy and under a guard that turns an exception
 * into a message. The stack's clean state, together with the outcome of automatic saving, decides
 * whether there are unsaved edits. The last functions wake a loading thread that waits for the
 * view.
 */
#include "tableview.h"

#include <algorithm>
#include <stdexcept>

#include <QtCore/QMutexLocker>
#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QUndoStack>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableWidget>

#include "frozentableview.h"
#include "headerrowsmodel.h"
#include "headerview.h"
#include "msgbox.h"
#include "scrollareabottomrightcornerwidget.h"
#include "tabledelegate.h"
#include "tablemodel.h"
#include "tableundocommand.h"
#include "tlcornerbutton.h"
#include "waitprogressdialog.h"

namespace {

// One row of a connection table, holding the strings that SIGNAL() and SLOT() make. The receiving
// side may be a signal as well, which relays the call. The strings are matched at run time, so a
// changed signature still compiles and shows up only in wire().
struct Wire {
    char const* signal;
    char const* method;
};

// Counts evenly from 100 down to 0 in 125 ms, so it stands near 50 after about 62 ms. It has no
// parent: the caller must delete it.
QVariantAnimation* makeSectionAnimation()
{
    auto* animation = new QVariantAnimation;
    animation->setEasingCurve(QEasingCurve::Linear);
    animation->setStartValue(100);
    animation->setEndValue(0);
    animation->setDuration(125);
    return animation;
}

} // namespace

TableView::TableView(QWidget* parent)
    : AbstractTableView(parent)
{
    // The long steps of this table's waits are shown, whichever window waits.
    WaitProgressDialog::install();
    table_type = TableType::MAIN;
    horizontal_header->setTableType(TableType::MAIN);
    vertical_header->setTableType(TableType::MAIN);
    // With the filters installed, this view's eventFilter sees the headers' events before the
    // headers do.
    horizontal_header->installEventFilter(this);
    vertical_header->installEventFilter(this);

    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->installEventFilter(this);

    undo_stack = new QUndoStack(this);
    emit addContextSignal(Context::TABLE);

    row_animation = makeSectionAnimation();
    wire(row_animation, SIGNAL(valueChanged(QVariant)), this, SLOT(setRowHeightsSlot(QVariant)));
    col_animation = makeSectionAnimation();
    wire(col_animation, SIGNAL(valueChanged(QVariant)), this, SLOT(setColWidthsSlot(QVariant)));

    // In per-pixel mode the scroll bar values are pixel offsets, not row or column numbers, and a
    // line can be partly scrolled out.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    setupFrozenHeaders();

    corner_button = new TLCornerButton(this);
    // The button fills the corner where the two headers meet, so it takes its width from one and
    // its height from the other, as they are at this moment.
    corner_button->move(0, 0);
    corner_button->resize(vertical_header->width(), horizontal_header->height());
    corner_button->setFlat(true);
    corner_button->installEventFilter(this);
    corner_button->setAutoFillBackground(true);
    corner_button->show();

    // The scroll area takes ownership of its corner widget.
    bottom_right_corner = new ScrollAreaBottomRightCornerWidget;
    setCornerWidget(bottom_right_corner);

    // Only prepared here, not started. It is not single-shot: once started it keeps firing about
    // every 100 ms until it is stopped.
    wheel_snap_timer = new QTimer(this);
    wire(wheel_snap_timer, SIGNAL(timeout()), this, SLOT(onWheelSnapTimerStopped()));
    wheel_snap_timer->setTimerType(Qt::CoarseTimer);
    wheel_snap_timer->setInterval(100);

    wireHeaderSignals(horizontal_header, Qt::Horizontal, true);
    wire(horizontal_header, SIGNAL(selectColSignal(int)), this, SLOT(selectCol(int)));
    wire(horizontal_header, SIGNAL(headerShiftClickSignal(Axis, int)), this, SLOT(onArrayDragStart(Axis, int)));
    // The vertical header's headerShiftClickSignal stays unconnected: row
    // drags start from the header's own press handling.
    wireHeaderSignals(vertical_header, Qt::Vertical, true);
    wire(vertical_header, SIGNAL(selectRowSignal(int)), this, SLOT(selectRow(int)));

    // Signals that the view sends to itself. Overloads such as the two of startEditingSignal need
    // a row each, because a row names one exact signature.
    static const Wire own_wires[] = {
        {SIGNAL(startEditingSignal(bool)), SLOT(startEditing(bool))},
        {SIGNAL(startEditingSignal(bool, QKeyEvent*)), SLOT(startEditing(bool, QKeyEvent*))},
        {SIGNAL(dataChangedSignal(RangeVector)), SLOT(onDataChanged(RangeVector))},
        {SIGNAL(moveCellContentsAbsoluteSignal(RangeVector, Range, int, int)),
         SLOT(onMoveCellContentsAbsolute(RangeVector, Range, int, int))},
    };
    for (Wire const& w : own_wires)
        wire(this, w.signal, this, w.method);

    wire(undo_stack, SIGNAL(cleanChanged(bool)), this, SLOT(onUndoStackCleanChanged(bool)));
    wire(this, SIGNAL(scrollSignal(Direction, bool)), this, SLOT(scroll(Direction, bool)));
    wire(this, SIGNAL(scrollToMainCellSignal(bool, bool)), this, SLOT(scrollToMainCell(bool, bool)));
    // Section sizes of the grid reach the strips that show the same lines.
    wire(horizontal_header, SIGNAL(sectionResized(int, int, int)), this, SLOT(columnResized(int, int, int)));
    wire(vertical_header, SIGNAL(sectionResized(int, int, int)), this, SLOT(rowResized(int, int, int)));

    // A slot may take fewer arguments than its signal: the new value is dropped here, and one slot
    // serves both bars.
    for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()}) {
        wire(bar, SIGNAL(valueChanged(int)), this, SLOT(onScrollBarValueChanged()));
        wire(bar, SIGNAL(sliderReleased()), this, SLOT(onScrollBarReleased()));
    }

    horizontalScrollBar()->installEventFilter(this);
    verticalScrollBar()->installEventFilter(this);
}

// Makes the two hidden helper tables at the first call. Both are made together, so one_cell_table
// alone tells whether they exist; later calls change nothing, not even the font. The tables are
// children of the view and own their items, so neither needs deleting by hand.
void TableView::ensureMeasuringTables()
{
    if (one_cell_table)
        return;
    one_cell_table = new QTableWidget(1, 1, this);
    one_cell_item = new QTableWidgetItem;
    one_cell_item->setData(Qt::FontRole, cell_font);
    one_cell_table->setItem(0, 0, one_cell_item);
    one_cell_table->hide();

    five_cell_table = new QTableWidget(5, 1, this);
    for (int row = 0; row < 5; ++row) {
        five_cell_items[row] = new QTableWidgetItem(QString());
        five_cell_items[row]->setData(Qt::FontRole, cell_font);
        five_cell_table->setItem(row, 0, five_cell_items[row]);
    }
    five_cell_table->hide();
}

// Takes the parts down in dependency order: listeners first, then whatever reads the model, the
// model itself, and last the delegates and animations. Each pointer may be null, as a view can go
// before it was given a model or delegate.
TableView::~TableView()
{
    // The main window lets go of the view while the model still exists.
    emit tableViewDestroyedSignal();

    // Neither the strips nor the item view may paint or query a model that is
    // gone: detach them before the model goes.
    if (table_model) {
        for (FrozenTableView* strip : {frozen_rows_table, frozen_cols_table, frozen_corner_table}) {
            if (strip)
                strip->setModel(nullptr);
        }
        if (header_rows_model)
            header_rows_model->setSourceModel(nullptr);
        // The base class is called by name because the view's own setModel would delete the old
        // model itself and attach the strips again.
        QTableView::setModel(nullptr);
        delete table_model;
        table_model = nullptr;
    }
    if (item_delegate) {
        // Qt's views do not own their delegates, so this one is detached and then deleted by hand.
        QAbstractItemView::setItemDelegate(nullptr);
        delete item_delegate;
        item_delegate = nullptr;
    }
    // Made without a parent, so nothing else deletes them.
    delete row_animation;
    delete col_animation;
    // The strips let go of their delegates before these are deleted below, so none is left
    // pointing to a deleted one.
    for (FrozenTableView* strip : {frozen_rows_table, frozen_cols_table, frozen_corner_table}) {
        if (strip)
            strip->setItemDelegate(nullptr);
    }
    delete frozen_rows_delegate;
    delete frozen_cols_delegate;
    delete frozen_corner_delegate;
    if (file_analysis_window)
        file_analysis_window->close();
}

// Section clicks, drags and geometry changes of a header (the grid's own or
// a strip's) act on the grid; the corner strip's headers leave out the
// Shift-click, which would start a drag of frozen lines.
void TableView::wireHeaderSignals(QHeaderView* header, Qt::Orientation orientation, bool with_shift_click)
{
    // A section signal passes the section's number on to the slot. The mouse release is the
    // exception: its number is dropped, as that slot takes no argument.
    static const Wire horizontal_wires[] = {
        {SIGNAL(sectionClicked(int)), SLOT(onHorizontalSectionClicked(int))},
        {SIGNAL(sectionDoubleClicked(int)), SLOT(onHorizontalSectionDoubleClicked(int))},
        {SIGNAL(sectionCtrlClicked(int)), SLOT(onHorizontalSectionCtrlClicked(int))},
        {SIGNAL(sectionRightClicked(int)), SLOT(onHorizontalSectionRightClicked(int))},
        {SIGNAL(sectionEntered(int)), SLOT(onHorizontalSectionEntered(int))},
        {SIGNAL(mouseReleased(int)), SLOT(onHorizontalMouseReleased())},
        {SIGNAL(geometriesChanged()), SLOT(onHorizontalGeometryChanged())},
        {SIGNAL(arrayDragStopSignal(Axis, int)), SLOT(onArrayDragStop(Axis, int))},
    };
    static const Wire vertical_wires[] = {
        {SIGNAL(sectionClicked(int)), SLOT(onVerticalSectionClicked(int))},
        {SIGNAL(sectionDoubleClicked(int)), SLOT(onVerticalSectionDoubleClicked(int))},
        {SIGNAL(sectionCtrlClicked(int)), SLOT(onVerticalSectionCtrlClicked(int))},
        {SIGNAL(sectionRightClicked(int)), SLOT(onVerticalSectionRightClicked(int))},
        {SIGNAL(sectionEntered(int)), SLOT(onVerticalSectionEntered(int))},
        {SIGNAL(mouseReleased(int)), SLOT(onVerticalMouseReleased())},
        {SIGNAL(geometriesChanged()), SLOT(onVerticalGeometryChanged())},
        {SIGNAL(arrayDragStopSignal(Axis, int)), SLOT(onArrayDragStop(Axis, int))},
    };
    bool const horizontal = orientation == Qt::Horizontal;
    // Both tables must keep the same number of rows, eight now. Only then do the two arms have one
    // array type that the loop can walk; with different lengths they would decay to pointers and
    // this would not compile.
    for (Wire const& w : horizontal ? horizontal_wires : vertical_wires)
        wire(header, w.signal, this, w.method);
    if (with_shift_click) {
        wire(header, SIGNAL(sectionShiftClicked(int)), this,
             horizontal ? SLOT(onHorizontalSectionShiftClicked(int)) : SLOT(onVerticalSectionShiftClicked(int)));
    }
}

// Makes one string-based connection and records a failed one in unmade_connections instead of
// stopping. SIGNAL() and SLOT() put a code digit before the signature, which "+ 1" skips, so an
// entry reads like "QTimer timeout() -> onWheelSnapTimerStopped()". The sender must not be null,
// since the failure branch reads its class name.
void TableView::wire(QObject* sender, char const* signal, QObject* receiver, char const* method)
{
    if (!connect(sender, signal, receiver, method))
        unmade_connections.append(QStringLiteral("%1 %2 -> %3")
                                      .arg(QString::fromLatin1(sender->metaObject()->className()),
                                           QString::fromLatin1(signal + 1), QString::fromLatin1(method + 1)));
}

// Replaces the model and takes ownership of the new one. The old model is deleted only after the
// base view and the strips have moved to the new one, so nothing shown refers to a deleted model;
// its connections end with it. Setting the same model again does not delete it, and null leaves
// the view empty.
void TableView::setModel(QAbstractItemModel* model)
{
    TableModel* const previous = table_model;
    // The view owns its table's model; anything else is a caller's mistake.
    table_model = qobject_cast<TableModel*>(model);
    // The cast gives null for a model of another type. Where assertions are compiled out, the view
    // then goes on without a model, and the object passed in is neither used nor deleted.
    Q_ASSERT(table_model || !model);
    QTableView::setModel(table_model);
    connectSignalsWithModel();
    attachModelToStrips();
    // A replaced model is no longer shown anywhere.
    if (previous != table_model)
        delete previous;
    // Everything below asks the model for something, so a cleared view stops here.
    if (!table_model)
        return;

    // A new model starts with its first cell as the whole selection and as the main cell.
    Range main_cell(0, 0, RangeIndexType::MODEL);
    main_cell.has_main_cell = true;
    RangeVector selection;
    selection.push_back(main_cell);
    table_model->setSelection(selection, true);

    refreshView();
    // The selection lives in the model; Qt's own selection stays empty.
    selectionModel()->clearSelection();
    // The strips got the model above, so their section sizes can be set now.
    setFrozenColWidths(true);
    setFrozenRowHeights(true);
}

void TableView::connectSignalsWithModel()
{
    // A SLOT() on the right is handled by this view, a SIGNAL() is passed on to whoever listens to
    // the view. Rows with a std::vector<int>& need the model to emit in the view's thread: Qt
    // can't queue a non-const reference for another thread.
    static const Wire model_wires[] = {
        {SIGNAL(insertRowsGuiSignal(int, int)), SLOT(insertRowsSlot(int, int))},
        {SIGNAL(insertRowsGuiSignal(std::vector<int>&)), SLOT(insertRowsSlot(std::vector<int>&))},
        {SIGNAL(insertColsGuiSignal(int, int)), SLOT(insertColsSlot(int, int))},
        {SIGNAL(insertColsGuiSignal(std::vector<int>&)), SLOT(insertColsSlot(std::vector<int>&))},
        {SIGNAL(removeRowsGuiSignal(int, int)), SLOT(removeRowsSlot(int, int))},
        {SIGNAL(removeRowsGuiSignal(std::vector<int>&)), SLOT(removeRowsSlot(std::vector<int>&))},
        {SIGNAL(removeColsGuiSignal(int, int)), SLOT(removeColsSlot(int, int))},
        {SIGNAL(removeColsGuiSignal(std::vector<int>&)), SLOT(removeColsSlot(std::vector<int>&))},
        {SIGNAL(enforceAutoFitRowHeightsAllSignal()), SLOT(enforceAutoFitRowHeight())},
        {SIGNAL(enforceAutoFitRowHeightsAllSignal(int)), SLOT(enforceAutoFitRowHeight(int))},
        {SIGNAL(enforceAutoFitRowHeightsSignal(std::vector<int>)), SLOT(enforceAutoFitRowHeights(std::vector<int>))},
        {SIGNAL(enforceAutoFitColWidthsAllSignal()), SLOT(enforceAutoFitColWidth())},
        {SIGNAL(enforceAutoFitColWidthsAllSignal(int)), SLOT(enforceAutoFitColWidth(int))},
        {SIGNAL(enforceAutoFitColWidthsSignal(std::vector<int>)), SLOT(enforceAutoFitColWidths(std::vector<int>))},
        {SIGNAL(resizeRowSignal(int, int)), SLOT(resizeRow(int, int))},
        {SIGNAL(resizeRowsSignal(std::vector<int>, std::vector<int>)),
         SLOT(resizeRows(std::vector<int>, std::vector<int>))},
        {SIGNAL(resizeColSignal(int, int)), SLOT(resizeCol(int, int))},
        {SIGNAL(resizeColsSignal(std::vector<int>, std::vector<int>)),
         SLOT(resizeCols(std::vector<int>, std::vector<int>))},
        {SIGNAL(resizeColsBeforeInsertSignal(std::vector<int>)), SLOT(resizeColsBeforeInsert(std::vector<int>))},
        {SIGNAL(resizeRowsBeforeInsertSignal(std::vector<int>)), SLOT(resizeRowsBeforeInsert(std::vector<int>))},
        {SIGNAL(shiftColWidthsForRemovalSignal(std::vector<int>, std::vector<int>&)),
         SLOT(shiftColWidthsForRemoval(std::vector<int>, std::vector<int>&))},
        {SIGNAL(shiftColWidthsForInsertionSignal(std::vector<int>, std::vector<int>)),
         SLOT(shiftColWidthsForInsertion(std::vector<int>, std::vector<int>))},
        {SIGNAL(shiftRowHeightsForInsertionSignal(std::vector<int>)),
         SLOT(shiftRowHeightsForInsertion(std::vector<int>))},
        {SIGNAL(shiftRowHeightsForRemovalSignal(std::vector<int>)), SLOT(shiftRowHeightsForRemoval(std::vector<int>))},
        {SIGNAL(moveColWidthsSignal(std::vector<int>, std::vector<int>)),
         SLOT(moveColWidths(std::vector<int>, std::vector<int>))},
        {SIGNAL(addContextSignal(Context)), SIGNAL(addContextSignal(Context))},
        {SIGNAL(removeContextSignal(Context)), SIGNAL(removeContextSignal(Context))},
        {SIGNAL(rowsInserted(QModelIndex, int, int)), SLOT(setVerticalFrozenHeight())},
        {SIGNAL(rowsRemoved(QModelIndex, int, int)), SLOT(setVerticalFrozenHeight())},
        {SIGNAL(startProgressUpdateSignal()), SIGNAL(startProgressUpdateSignal())},
        {SIGNAL(loadProgressUpdateSignal(int, int, int)), SIGNAL(loadProgressUpdateSignal(int, int, int))},
        {SIGNAL(loadFinishedSignal()), SIGNAL(loadFinishedSignal())},
        {SIGNAL(loadFailedSignal(QString, QString)), SIGNAL(loadFailedSignal(QString, QString))},
        {SIGNAL(saveStartedSignal(QString)), SLOT(onSaveStarted(QString))},
        {SIGNAL(saveFinishedSignal(QString)), SLOT(onSaveFinished(QString))},
        {SIGNAL(autoSaveFailedSignal(QString, QString)), SLOT(onAutoSaveFailed(QString, QString))},
        {SIGNAL(refreshHeadersSignal()), SLOT(refreshHeaders())},
        {SIGNAL(newPendingSelectionCornerSignal(Range)), SLOT(onNewPendingSelectionCorner(Range))},
        {SIGNAL(enforceTableSizeSignal()), SLOT(enforceTableSize())},
        {SIGNAL(scrollToMainCellSignal(bool, bool)), SLOT(scrollToMainCell(bool, bool))},
        {SIGNAL(scrollToRowSignal(int, bool, bool)), SLOT(scrollToRow(int, bool, bool))},
        {SIGNAL(scrollToColSignal(int, bool, bool)), SLOT(scrollToCol(int, bool, bool))},
        {SIGNAL(toggleTransposeSignal()), SLOT(toggleTranspose())},
        {SIGNAL(selectionChangedSignal()), SLOT(onSelectionChanged())},
        {SIGNAL(mainCellChangedSignal(Range)), SIGNAL(mainCellChangedSignal(Range))},
        {SIGNAL(tableSizeChangedSignal(int, int, int, int)), SIGNAL(tableSizeChangedSignal(int, int, int, int))},
        // The save-delimiter undo step changes only the delimiter for saving.
        {SIGNAL(setDelimiterSignal(QString)), SLOT(setSaveDelimiter(QString))},
        {SIGNAL(setLineEndingSignal(LineEndingType)), SLOT(setLineEnding(LineEndingType))},
        {SIGNAL(setEncodingSignal(EncodingType)), SLOT(setEncoding(EncodingType))},
        {SIGNAL(setParsingStandardSignal(ParsingStandard)), SLOT(setParsingStandard(ParsingStandard))},
        {SIGNAL(updateStatusBarSignal()), SIGNAL(updateStatusBarSignal())},
        {SIGNAL(updateFindReplaceMatchesSignal()), SLOT(updateFindReplaceMatches())},
        {SIGNAL(selectionSizeChangedSignal(RangeSize)), SIGNAL(selectionSizeChangedSignal(RangeSize))},
        {SIGNAL(undoStackCleanChangedSignal(bool)), SLOT(onUndoStackCleanChanged(bool))},
        {SIGNAL(findJobStartedSignal()), SLOT(onFindJobStarted())},
        {SIGNAL(findJobEndedSignal()), SLOT(onFindJobEnded())},
        {SIGNAL(repeatedLinesJobStartedSignal()), SLOT(onRepeatedLinesJobStarted())},
        {SIGNAL(repeatedLinesJobEndedSignal()), SLOT(onRepeatedLinesJobEnded())},
    };
    if (!table_model)
        return;
    for (Wire const& w : model_wires)
        wire(table_model, w.signal, this, w.method);
}

// Follows the same order as setModel: the base view gets the new delegate before the old one is
// deleted, and setting the same one again deletes nothing. A delegate of another type becomes
// null.
void TableView::setItemDelegate(QStyledItemDelegate* delegate)
{
    TableDelegate* const previous = item_delegate;
    // The view owns the delegate it is given; only a TableDelegate reports
    // edits to it.
    item_delegate = qobject_cast<TableDelegate*>(delegate);
    Q_ASSERT(item_delegate || !delegate);
    QAbstractItemView::setItemDelegate(item_delegate);
    if (previous != item_delegate)
        delete previous;
    // Null stands for the delegate just stored; if that is null too, nothing is connected.
    connectSignalsWithDelegate(nullptr);
}

// Connects a delegate's edit signals to this view: the one passed in or, for null, the view's own.
// Any delegate connected here drives the same editing slots of the grid.
void TableView::connectSignalsWithDelegate(TableDelegate* delegate)
{
    // closeEditor appears twice because two slots answer it, and Qt calls them in the order of
    // connection: onCellEditingFinished, then onEditorClosed. Its second argument has a default,
    // so the short signature is valid.
    static const Wire delegate_wires[] = {
        {SIGNAL(editorCreatedSignal(QWidget*)), SLOT(onCellEditorCreated(QWidget*))},
        {SIGNAL(textEditedSignal(QString)), SLOT(onCellTextEdited(QString))},
        {SIGNAL(closeEditor(QWidget*)), SLOT(onCellEditingFinished())},
        {SIGNAL(closeEditor(QWidget*)), SLOT(onEditorClosed())},
        {SIGNAL(nextColumnWithColumnResetSignal()), SLOT(nextColumnWithColumnReset())},
        {SIGNAL(previousColumnWithColumnResetSignal()), SLOT(previousColumnWithColumnReset())},
        {SIGNAL(nextRowWithColumnResetSignal()), SLOT(nextRowWithColumnReset())},
        {SIGNAL(stopEditingSignal()), SLOT(stopEditing())},
    };
    TableDelegate* source = delegate ? delegate : item_delegate;
    if (!source)
        return;
    for (Wire const& w : delegate_wires)
        wire(source, w.signal, this, w.method);
}

// Takes ownership of the command whatever happens: it is deleted when refused or failed, and
// otherwise belongs to the stack. The caller must not use the pointer afterwards, and learns from
// the result whether the step was made.
bool TableView::pushUndoCommand(TableUndoCommand* command)
{
    if (!command)
        return false;
    // While a worker job reads the table, the model writes nothing: a step
    // pushed or taken then would move the undo position without the table.
    if (!command->pushFlag || isWorkerJobRunning()) {
        delete command;
        return false;
    }
    // The stack runs the command's redo and owns it from here on. A redo
    // that throws has not reached the stack, which is as it was.
    bool const pushed = runStackStep(QStringLiteral("make this change"), [&] { undo_stack->push(command); });
    if (!pushed)
        delete command;
    // Refreshed after a failure too, since a redo that broke off may already have changed part of
    // the table.
    refreshView();
    return pushed;
}

// Takes back the latest step, or does nothing while a worker job runs. The result of the guarded
// step is not needed: the view is refreshed either way. At the bottom of the stack, Qt's undo has
// no effect.
void TableView::undo()
{
    if (isWorkerJobRunning())
        return;
    // A step that throws has not moved the stack, which is as it was.
    runStackStep(QStringLiteral("undo this step"), [&] { undo_stack->undo(); });
    refreshView();
}

// The counterpart of undo, with the same refusal during a worker job and the same refresh after
// success or failure.
void TableView::redo()
{
    if (isWorkerJobRunning())
        return;
    runStackStep(QStringLiteral("redo this step"), [&] { undo_stack->redo(); });
    refreshView();
}

// Runs one step of the undo stack and returns what runUnlessOutOfMemory reports. A std::exception
// that leaves it ends here: its text is kept, the main cell is brought back into the table, the
// user is told, and the result is false. The action is a phrase that fits after "Could not".
bool TableView::runStackStep(QString const& action, std::function<void()> const& step)
{
    // Declared outside the try so that the message box, which runs its own event loop, opens after
    // the handler has ended.
    QString failure;
    try {
        return runUnlessOutOfMemory(action, step);
    } catch (std::exception const& error) {
        failure = QString::fromLocal8Bit(error.what());
    }
    // The message adds its own full stop: "bad index." would otherwise end in two.
    if (failure.endsWith(QLatin1Char('.')))
        failure.chop(1);
    if (table_model) {
        // The selection setters refuse a main cell before the table and
        // leave it in place: the next click would be refused again.
        int const last_row = std::max(table_model->rowCount() - 1, 0);
        // An empty table would give -1, and std::clamp needs an upper bound not below the lower
        // one, hence the 0. With 5 rows, a main cell in row 7 moves to row 4 and one in row -1 to
        // row 0.
        int const last_col = std::max(table_model->columnCount() - 1, 0);
        Range cell(std::clamp(table_model->mainCell.row, 0, last_row),
                   std::clamp(table_model->mainCell.col, 0, last_col), RangeIndexType::MODEL);
        table_model->setSelection(cell);
    }
    MsgBox box;
    box.setTheme(theme);
    // As plain text, an exception's "<" or "&" is shown as it is and not read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(QStringLiteral("Could not %1: %2.\n\nThe table may hold part of the step: check it before you save.")
                    .arg(action, failure));
    box.addButton(QMessageBox::Ok);
    box.conditionButtons();
    box.exec();
    return false;
}

// False without a model, so callers need no null check of their own.
bool TableView::isWorkerJobRunning() const
{
    return table_model && table_model->isWorkerJobRunning();
}

// An emptied stack counts as clean. If it was not clean before, Qt emits cleanChanged, which
// reaches onUndoStackCleanChanged.
void TableView::clearUndoStack()
{
    undo_stack->clear();
}

void TableView::onTableSavedOrLoaded()
{
    // Reset here as well as in onUndoStackCleanChanged: setClean emits nothing when the stack is
    // clean already.
    auto_save_failed = false;
    undo_stack->setClean();
}

// Runs for the stack's own cleanChanged and for the model's signal of the same meaning. Undoing
// back to the saved position makes the stack clean too, so a failed automatic save is forgotten
// then, even in a read-only table.
void TableView::onUndoStackCleanChanged(bool is_clean)
{
    if (is_clean)
        auto_save_failed = false;
    // A read-only table cannot have been edited: the window keeps showing it
    // as saved.
    if (!read_only)
        emit undoStackCleanChangedSignal(is_clean);
}

// The view holds the context itself and hands a copy to the model if there is one.
void TableView::setContext(Context new_context)
{
    context = new_context;
    if (table_model)
        table_model->context = new_context;
}

// True only with a model, a data container and a path: a table that has no path yet counts as
// having no file.
bool TableView::hasFile() const
{
    return table_model && table_model->tableData.getDataContainer() && !table_model->tableData.getFilepath().isEmpty();
}

// A clean stack means no. With edits on it, the answer is yes if automatic saving is off, or if it
// is on and the last save failed; with automatic saving on and no failure, the edits count as
// saved.
bool TableView::hasUnsavedEdits() const
{
    if (undo_stack->isClean())
        return false;
    return !save_after_each_edit || auto_save_failed;
}

// Kept in both places: hasUnsavedEdits reads the view's value, and the model gets its own.
void TableView::setSaveAfterEachEdit(bool save)
{
    save_after_each_edit = save;
    if (table_model)
        table_model->setSaveAfterEachEdit(save);
}

// The loading thread waits on the condition while it holds the mutex; taking
// the mutex here means the wake cannot fall between its report and its wait.
void TableView::onStartProgressUpdate()
{
    // Without a wait condition there is no thread to wake.
    if (!table_model || !table_model->progressWaitCondition)
        return;
    if (table_model->progressMutex) {
        // The woken thread needs this mutex to return from its wait, so it goes on only once the
        // locker has left this block.
        QMutexLocker locker(table_model->progressMutex);
        table_model->progressWaitCondition->wakeAll();
    } else {
        table_model->progressWaitCondition->wakeAll();
    }
}

// The three numbers are not used here; the report is answered with the same wake, so that a loader
// waiting after it can go on.
void TableView::onLoadProgressUpdate(int, int, int)
{
    onStartProgressUpdate();
}
