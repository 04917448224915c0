// The pane's editor-pane half: filling the editor from the main cell, passing
// edits back to the table, showing and hiding the editor pane.
// Not built yet: every function below does nothing.
#include "paneview.h"

void PaneView::setupEditorPane() {}

void PaneView::showEditorPane(bool show, bool animate)
{
    Q_UNUSED(show);
    Q_UNUSED(animate);
}

void PaneView::setEditorPaneShowHeight(int height)
{
    editor_pane_show_height = height;
}

void PaneView::setLetEditorPaneConsumeNavigationKeystrokes(bool consume)
{
    Q_UNUSED(consume);
}

void PaneView::onMainCellChanged(Range main_cell)
{
    emit mainCellChangedSignal(main_cell);
}

void PaneView::beginDeferredEditorPaneUpdate(int generation)
{
    Q_UNUSED(generation);
}

void PaneView::appendEditorPaneChunk() {}
void PaneView::finishEditorPaneProgrammaticUpdate() {}
void PaneView::cancelEditorPaneProgrammaticUpdate() {}
void PaneView::onEditorPaneChunkTimeout() {}

void PaneView::onStartOffCellEdit(bool blank, bool move_to_end)
{
    Q_UNUSED(blank);
    Q_UNUSED(move_to_end);
}

void PaneView::onStartOffCellEdit(bool blank, QKeyEvent* ke)
{
    Q_UNUSED(blank);
    Q_UNUSED(ke);
}

void PaneView::onEditorPaneTextChanged() {}
void PaneView::onEditingFinished() {}
void PaneView::onNextRowWithColumnReset() {}
void PaneView::onNextColumnWithColumnReset() {}
void PaneView::onPreviousColumnWithColumnReset() {}
void PaneView::onEditorPaneFocusIn() {}

void PaneView::setEditorPaneHeightSlot(QVariant height_var)
{
    Q_UNUSED(height_var);
}

void PaneView::onEditorPaneScrollBarUserAction() {}

void PaneView::onEditorPaneScrollBarMoved(int position)
{
    Q_UNUSED(position);
}

void PaneView::onEditorPaneScrollBarActionTriggered(int action)
{
    Q_UNUSED(action);
}

bool PaneView::eventFilter(QObject* watched, QEvent* event)
{
    return QWidget::eventFilter(watched, event);
}
