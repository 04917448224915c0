// The pane's editor-pane half: filling the editor from the main cell, passing
// edits back to the table, showing and hiding the editor pane.
#include "paneview.h"

#include <algorithm>

#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSplitter>

#include "editorpane.h"
#include "tabbar.h"
#include "tableview.h"

namespace {

// Texts up to this length go into the editor in one step; longer ones go in
// chunks, one per turn of the event loop, so that the window stays usable.
constexpr int max_direct_fill_length = 65'536;
constexpr int fill_chunk_length = 16'384;

} // namespace

void PaneView::setupEditorPane()
{
    editor_pane = new EditorPane(splitter);
    splitter->addWidget(editor_pane);
    splitter->setHandleWidth(0);
    splitter->setContentsMargins(0, 0, 0, 0);
    splitter->setCollapsible(0, false);
    // The handle between the table area and the editor pane reports the
    // user's drags (eventFilter).
    splitter->handle(1)->installEventFilter(this);
    // The editor pane starts with no height.
    int const tab_bar_height = tab_bar ? tab_bar->height() : 0;
    splitter->setSizes({std::max(0, height() - tab_bar_height), 0});
    editor_pane->show();

    editor_pane_animation = new QVariantAnimation(this);
    editor_pane_animation->setEasingCurve(QEasingCurve::Linear);
    editor_pane_animation->setDuration(125);
    connect(editor_pane_animation, &QVariantAnimation::valueChanged, this, &PaneView::setEditorPaneHeightSlot);

    editor_pane_chunk_timer = new QTimer(this);
    editor_pane_chunk_timer->setObjectName(QStringLiteral("editor_pane_chunk_timer"));
    editor_pane_chunk_timer->setInterval(0);
    connect(editor_pane_chunk_timer, &QTimer::timeout, this, &PaneView::onEditorPaneChunkTimeout);

    QScrollBar* scroll_bar = editor_pane->verticalScrollBar();
    connect(scroll_bar, &QScrollBar::sliderPressed, this, &PaneView::onEditorPaneScrollBarUserAction);
    connect(scroll_bar, &QScrollBar::sliderMoved, this, &PaneView::onEditorPaneScrollBarMoved);
    connect(scroll_bar, &QScrollBar::actionTriggered, this, &PaneView::onEditorPaneScrollBarActionTriggered);

    connect(editor_pane, &QPlainTextEdit::textChanged, this, &PaneView::onEditorPaneTextChanged);
    connect(editor_pane, &EditorPane::editingFinishedSignal, this, &PaneView::onEditingFinished);
    connect(editor_pane, &EditorPane::nextRowWithColumnResetSignal, this, &PaneView::onNextRowWithColumnReset);
    connect(editor_pane, &EditorPane::nextColumnWithColumnResetSignal, this, &PaneView::onNextColumnWithColumnReset);
    connect(editor_pane, &EditorPane::previousColumnWithColumnResetSignal, this,
            &PaneView::onPreviousColumnWithColumnReset);
    connect(editor_pane, &EditorPane::EditorPaneFocusInSignal, this, &PaneView::onEditorPaneFocusIn);
}

// ---- Showing and hiding -------------------------------------------------------------

void PaneView::showEditorPane(bool show, bool animate)
{
    settings.setValue(SettingType::SHOW_EDITOR_PANE, show);
    QList<int> const sizes = splitter->sizes();
    int const height = sizes.size() > 1 ? sizes[1] : 0;

    int target = 0;
    if (show) {
        if (height > 0) {
            editor_pane_show_height = height;
            return;
        }
        editor_pane->show();
        target = editor_pane_show_height;
        emit addContextSignal(Context::EDITOR_PANE);
    } else {
        if (height > 0)
            editor_pane_show_height = height;
        else
            editor_pane->hide();
        emit removeContextSignal(Context::EDITOR_PANE);
    }

    if (animate) {
        editor_pane_animation->stop();
        editor_pane_animation->setStartValue(height);
        editor_pane_animation->setEndValue(target);
        editor_pane_animation->start();
    } else {
        setEditorPaneHeightSlot(target);
    }
}

void PaneView::setEditorPaneShowHeight(int height)
{
    editor_pane_show_height = height;
}

void PaneView::setLetEditorPaneConsumeNavigationKeystrokes(bool consume)
{
    editor_pane->consume_navigation_keys = consume;
}

void PaneView::setEditorPaneHeightSlot(QVariant height_var)
{
    int const height = height_var.toInt();
    splitter->setSizes({splitter->height() - height - splitter->handleWidth(), height});
    // The window passes a hide back as a context without the pane's bit; a
    // show that overtook the hide keeps the widget.
    if (height == 0 && (context & Context::EDITOR_PANE) == Context::NONE)
        editor_pane->hide();
}

bool PaneView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease && splitter->count() > 1 && watched == splitter->handle(1)) {
        QList<int> const sizes = splitter->sizes();
        int const height = sizes.size() > 1 ? sizes[1] : 0;
        if (height > 0) {
            emit addContextSignal(Context::EDITOR_PANE);
            editor_pane_show_height = height;
        } else {
            emit removeContextSignal(Context::EDITOR_PANE);
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Filling the editor from the main cell --------------------------------------

void PaneView::onMainCellChanged(Range main_cell)
{
    cancelEditorPaneProgrammaticUpdate();
    move_cursor_to_end = false;
    keep_cursor_at_start = false;
    pending_editor_text = main_cell.value.toString();
    requested_editor_text = pending_editor_text;
    fill_requested = true;
    int const generation = ++editor_text_generation;
    // Only the last of many changes in one turn of the event loop fills.
    QTimer::singleShot(0, this, [this, generation] { beginDeferredEditorPaneUpdate(generation); });
    emit mainCellChangedSignal(main_cell);
}

void PaneView::beginDeferredEditorPaneUpdate(int generation)
{
    // A newer change has come, or an edit has begun this fill already.
    if (generation != editor_text_generation || !fill_requested)
        return;
    fill_requested = false;
    fill_generation = generation;
    fill_offset = 0;

    if (pending_editor_text.size() <= max_direct_fill_length) {
        {
            const QSignalBlocker blocker(editor_pane);
            editor_pane->chooseWrapModeFor(pending_editor_text);
            editor_pane->setPlainText(pending_editor_text);
        }
        placeCursorAfterFill();
        pending_editor_text = QString();
        return;
    }

    chunked_fill_active = true;
    QTextDocument* document = editor_pane->document();
    saved_undo_redo_enabled = document->isUndoRedoEnabled();
    user_scrolled_during_fill = false;
    document->setUndoRedoEnabled(false);
    {
        const QSignalBlocker blocker(editor_pane);
        editor_pane->clear();
        editor_pane->chooseWrapModeFor(pending_editor_text);
    }
    scrollEditorForFill();
    appendEditorPaneChunk();
    if (fill_offset >= pending_editor_text.size())
        finishEditorPaneProgrammaticUpdate();
    else
        editor_pane_chunk_timer->start();
}

void PaneView::appendEditorPaneChunk()
{
    if (fill_generation != editor_text_generation) {
        cancelEditorPaneProgrammaticUpdate();
        return;
    }
    const qsizetype length = std::min<qsizetype>(pending_editor_text.size() - fill_offset, fill_chunk_length);
    if (length <= 0)
        return;
    {
        const QSignalBlocker blocker(editor_pane);
        editor_pane->appendFillText(QStringView(pending_editor_text).mid(fill_offset, length).toString());
        // The editor's own cursor sat at the end of the empty document and
        // went along with the first chunk; it starts at the top, as after a
        // direct fill.
        if (fill_offset == 0)
            editor_pane->moveCursor(QTextCursor::Start);
    }
    if (!user_scrolled_during_fill)
        scrollEditorForFill();
    fill_offset += int(length);
}

void PaneView::onEditorPaneChunkTimeout()
{
    if (fill_generation != editor_text_generation) {
        cancelEditorPaneProgrammaticUpdate();
        return;
    }
    appendEditorPaneChunk();
    if (fill_offset >= pending_editor_text.size())
        finishEditorPaneProgrammaticUpdate();
}

void PaneView::finishEditorPaneProgrammaticUpdate()
{
    editor_pane_chunk_timer->stop();
    editor_pane->finishAppends();
    if (chunked_fill_active) {
        editor_pane->document()->setUndoRedoEnabled(saved_undo_redo_enabled);
        chunked_fill_active = false;
    }
    if (fill_generation == editor_text_generation)
        pending_editor_text = QString();
    fill_offset = 0;
    if (!user_scrolled_during_fill)
        placeCursorAfterFill();
}

void PaneView::cancelEditorPaneProgrammaticUpdate()
{
    editor_pane_chunk_timer->stop();
    editor_pane->finishAppends();
    if (chunked_fill_active) {
        editor_pane->document()->setUndoRedoEnabled(saved_undo_redo_enabled);
        chunked_fill_active = false;
    }
    keep_cursor_at_start = false;
    fill_offset = 0;
    user_scrolled_during_fill = false;
}

void PaneView::placeCursorAfterFill()
{
    scrolling_programmatically = true;
    if (move_cursor_to_end)
        editor_pane->moveCursor(QTextCursor::End);
    else if (keep_cursor_at_start)
        editor_pane->moveCursor(QTextCursor::Start);
    // Making the cursor visible lays its paragraph out: an editor with no
    // room to show it does so once it has (EditorPane::finishAppends).
    if (editor_pane->hasRoomToShow())
        editor_pane->ensureCursorVisible();
    scrolling_programmatically = false;
}

void PaneView::scrollEditorForFill()
{
    QScrollBar* scroll_bar = editor_pane->verticalScrollBar();
    scrolling_programmatically = true;
    scroll_bar->setValue(move_cursor_to_end ? scroll_bar->maximum() : 0);
    scrolling_programmatically = false;
}

// An edit that starts from a blank editor must not get the rest of the old
// value appended after what the user types, nor a late fill of it.
void PaneView::dropFillForBlankEdit()
{
    cancelEditorPaneProgrammaticUpdate();
    pending_editor_text = QString();
    fill_requested = false;
    ++editor_text_generation;
}

// An edit that keeps the cell's text must start from it: a fill that was
// asked for and has not begun yet (the keys of the edit can come before its
// turn of the event loop) begins now, so that the editor no longer shows an
// older cell, nor the part of one whose fill was cancelled.
void PaneView::beginRequestedFill()
{
    if (fill_requested)
        beginDeferredEditorPaneUpdate(editor_text_generation);
}

// ---- The user's scrolling during a fill ---------------------------------------------

void PaneView::onEditorPaneScrollBarUserAction()
{
    if (chunked_fill_active && !scrolling_programmatically)
        user_scrolled_during_fill = true;
}

void PaneView::onEditorPaneScrollBarMoved(int position)
{
    Q_UNUSED(position);
    onEditorPaneScrollBarUserAction();
}

void PaneView::onEditorPaneScrollBarActionTriggered(int action)
{
    if (action != QAbstractSlider::SliderNoAction)
        onEditorPaneScrollBarUserAction();
}

// ---- Editing in the editor pane -------------------------------------------------------

void PaneView::onStartOffCellEdit(bool blank, bool move_to_end)
{
    if (!active_table)
        return;
    if (blank)
        dropFillForBlankEdit();
    else
        beginRequestedFill();
    const QSignalBlocker blocker(editor_pane);
    move_cursor_to_end = move_to_end;
    QScrollBar* scroll_bar = editor_pane->verticalScrollBar();
    if (move_to_end) {
        keep_cursor_at_start = false;
        if (blank)
            editor_pane->clear();
        editor_pane->setFocus(Qt::OtherFocusReason);
        editor_pane->moveCursor(QTextCursor::End);
        editor_pane->ensureCursorVisible();
        if (chunked_fill_active && !user_scrolled_during_fill) {
            scrolling_programmatically = true;
            scroll_bar->setValue(scroll_bar->maximum());
            scrolling_programmatically = false;
        }
        return;
    }

    bool const large_cell = active_table->isLargeCellEdit();
    active_table->setLargeCellEdit(false);
    keep_cursor_at_start = keep_cursor_at_start || large_cell;
    if (blank)
        editor_pane->clear();
    editor_pane->setFocus(Qt::OtherFocusReason);
    if (!large_cell)
        return;
    editor_pane->moveCursor(QTextCursor::Start);
    editor_pane->ensureCursorVisible();
    if (chunked_fill_active && !user_scrolled_during_fill) {
        scrolling_programmatically = true;
        scroll_bar->setValue(0);
        scrolling_programmatically = false;
    }
}

void PaneView::onStartOffCellEdit(bool blank, QKeyEvent* ke)
{
    if (!active_table || !ke)
        return;
    if (blank)
        dropFillForBlankEdit();
    else
        beginRequestedFill();
    const QSignalBlocker blocker(editor_pane);
    move_cursor_to_end = true;
    keep_cursor_at_start = false;
    editor_pane->setFocus(Qt::OtherFocusReason);
    if (blank)
        editor_pane->clear();
    editor_pane->keyPressEvent(ke);
    editor_pane->moveCursor(QTextCursor::End);
    editor_pane->ensureCursorVisible();
    if (chunked_fill_active && !user_scrolled_during_fill) {
        QScrollBar* scroll_bar = editor_pane->verticalScrollBar();
        scrolling_programmatically = true;
        scroll_bar->setValue(scroll_bar->maximum());
        scrolling_programmatically = false;
    }
}

void PaneView::onEditorPaneTextChanged()
{
    if (!active_table)
        return;
    QString text = editor_pane->document()->toPlainText();
    // While a fill still goes in, the rest of the cell's text will follow at
    // the end of what the editor holds: the table hears of the whole text at
    // once, so that however the edit ends (a key in the editor, a command
    // that commits it, a save), nothing typed is lost and nothing is cut off.
    if (chunked_fill_active && fill_generation == editor_text_generation)
        text += QStringView(pending_editor_text).mid(fill_offset);
    active_table->onCellTextEdited(text);
}

// ---- Following the main cell's text --------------------------------------------------

void PaneView::onActiveTableDataChanged()
{
    // Many changes in one turn of the event loop make one look.
    if (main_cell_text_check_pending)
        return;
    main_cell_text_check_pending = true;
    QTimer::singleShot(0, this, &PaneView::followMainCellText);
}

void PaneView::followMainCellText()
{
    main_cell_text_check_pending = false;
    // An edit shows its own text in the editor; a loading table reports its
    // main cell when the load ends.
    if (!active_table || !active_table->getModel() || active_table->isEditInProgress() || active_table->isLoading())
        return;
    Range main_cell = active_table->getMainCell(true);
    const QString text = main_cell.value.toString();
    if (text == requested_editor_text)
        return;
    // An edit made in the editor leaves it showing the cell's new text.
    if (!fill_requested && !chunked_fill_active && text == editor_pane->document()->toPlainText()) {
        requested_editor_text = text;
        return;
    }
    onMainCellChanged(main_cell);
}

void PaneView::onEditingFinished()
{
    if (!active_table)
        return;
    active_table->stopEditing(true);
    active_table->setFocus(Qt::OtherFocusReason);
}

void PaneView::onNextRowWithColumnReset()
{
    if (active_table)
        active_table->nextRowWithColumnReset();
}

void PaneView::onNextColumnWithColumnReset()
{
    if (active_table)
        active_table->nextColumnWithColumnReset();
}

void PaneView::onPreviousColumnWithColumnReset()
{
    if (active_table)
        active_table->previousColumnWithColumnReset();
}

void PaneView::onEditorPaneFocusIn()
{
    if (active_table)
        active_table->startEditing(false, false);
}
