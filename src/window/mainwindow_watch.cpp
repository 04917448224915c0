#include "mainwindow.h"

#include <utility>

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QFileSystemWatcher>
#include <QtCore/QTimer>
#include <QtGui/QUndoStack>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>

#include "msgbox.h"
#include "paneview.h"
#include "tablemodel.h"
#include "tableview.h"
#include "userinputhold.h"

// Files of open tables changed by other programs. Each notification is
// handled a moment later, the newest of a burst only; the window's own saves
// and reloads, and every step that waits for a job with the input held, are
// waited out; then the table is reloaded, after a question when the setting
// or unsaved edits call for one. Text typed into a cell and not yet
// committed counts as an unsaved edit.

// ---- Recorded state -------------------------------------------------------------------

void MainWindow::recordWatchedFileState(QString const& filepath)
{
    if (filepath.isEmpty())
        return;
    const QFileInfo info(filepath);
    if (!info.exists()) {
        watched_file_mtimes.remove(filepath);
        watched_file_sizes.remove(filepath);
        return;
    }
    watched_file_mtimes.insert(filepath, info.fileTime(QFileDevice::FileModificationTime).toUTC());
    watched_file_sizes.insert(filepath, info.size());
    missing_file_reported.remove(filepath);
}

bool MainWindow::hasWatchedFileStateChanged(QString const& filepath) const
{
    const QFileInfo info(filepath);
    if (!info.exists() || !watched_file_mtimes.contains(filepath) || !watched_file_sizes.contains(filepath))
        return true;
    if (info.fileTime(QFileDevice::FileModificationTime).toUTC() != watched_file_mtimes.value(filepath)
        || info.size() != watched_file_sizes.value(filepath))
        return true;
    // Time and size cannot tell a file renamed over the table's with both
    // kept, nor one rewritten in place soon after it was read: the identity
    // that a save checks (inode, device, and the bytes' hash where it was
    // kept) can.
    TableView* const table = tableHoldingPath(filepath);
    TableModel* const model = table ? table->getModel() : nullptr;
    return model && model->tableData.fileChangedOnDisk();
}

void MainWindow::clearWatchedFileState(QString const& filepath)
{
    if (filepath.isEmpty())
        return;
    reloading_filepaths.remove(filepath);
    changes_during_reload.remove(filepath);
    deferred_change_generations.remove(filepath);
    internal_change_cooldown_until.remove(filepath);
    watched_file_mtimes.remove(filepath);
    watched_file_sizes.remove(filepath);
    retained_states.remove(filepath);
    missing_file_reported.remove(filepath);
}

void MainWindow::startInternalFileChangeCooldown(QString const& filepath)
{
    if (filepath.isEmpty())
        return;
    internal_change_cooldown_until.insert(
        filepath, QDateTime::currentDateTimeUtc().addMSecs(file_watch_timings.internal_change_cooldown_ms));
}

void MainWindow::resetFilepathSavedList()
{
    const QStringList watched = file_watcher->files();
    for (QString const& filepath : std::as_const(saving_filepaths)) {
        if (!watched.contains(filepath) && QFileInfo::exists(filepath))
            file_watcher->addPath(filepath);
        recordWatchedFileState(filepath);
    }
    saving_filepaths.clear();
}

void MainWindow::rewatchFile(QString const& filepath)
{
    // A file replaced on disk (written elsewhere and renamed over it) leaves
    // the watcher's list.
    if (!filepath.isEmpty() && QFileInfo::exists(filepath) && !file_watcher->files().contains(filepath))
        file_watcher->addPath(filepath);
}

// ---- Notifications --------------------------------------------------------------------

void MainWindow::onFileChanged(QString filepath)
{
    if (settings.getValueRefreshBehavior(SettingType::FILE_CHANGED_EXTERNALLY_BEHAVIOR) == RefreshBehavior::IGNORE)
        return;
    if (!tableHoldingPath(filepath))
        return;
    deferExternalFileChange(filepath);
}

void MainWindow::deferExternalFileChange(QString const& filepath)
{
    if (filepath.isEmpty())
        return;
    int const generation = deferred_change_generations.value(filepath, 0) + 1;
    deferred_change_generations.insert(filepath, generation);
    QTimer::singleShot(file_watch_timings.handling_delay_ms, this,
                       [this, filepath, generation] { processExternalFileChange(filepath, generation); });
}

void MainWindow::processExternalFileChange(QString const& filepath, int generation)
{
    auto const retry = [this, filepath, generation] {
        QTimer::singleShot(file_watch_timings.handling_delay_ms, this,
                           [this, filepath, generation] { processExternalFileChange(filepath, generation); });
    };

    if (deferred_change_generations.contains(filepath)) {
        if (deferred_change_generations.value(filepath) != generation)
            return;
    } else if (generation != 0) {
        return;
    }
    const RefreshBehavior behavior = settings.getValueRefreshBehavior(SettingType::FILE_CHANGED_EXTERNALLY_BEHAVIOR);
    if (behavior == RefreshBehavior::IGNORE)
        return;
    TableView* table = tableHoldingPath(filepath);
    if (!table)
        return;
    // A step waiting for a job (a sort, a save, a search) holds the input
    // and reads or moves the table meanwhile: a reload now would replace the
    // table under it.
    TableModel const* const model = table->getModel();
    if (save_in_progress || reloading_filepaths.contains(filepath) || table->isLoading()
        || outside_change_questions.contains(filepath) || UserInputHold::isHolding()
        || (model && model->isWorkerJobRunning())) {
        retry();
        return;
    }
    if (QWidget* const modal = modalOverWindow()) {
        waitForModalWindow(modal, filepath);
        return;
    }
    const QDateTime cooldown_end = internal_change_cooldown_until.value(filepath);
    if (cooldown_end.isValid() && QDateTime::currentDateTimeUtc() < cooldown_end) {
        retry();
        return;
    }

    if (!QFile::exists(filepath)) {
        handleExternallyDeletedFile(table, filepath);
        return;
    }
    if (!hasWatchedFileStateChanged(filepath)) {
        rewatchFile(filepath);
        return;
    }

    QPointer<TableView> const guarded = table;
    bool const has_unsaved_edits = table->hasUnsavedEdits() || table->hasUncommittedEdit();
    bool discard_edits = false;
    // The question takes the focus from an open cell editor, which would end
    // the edit: it stays open, so that keeping the table keeps the typing.
    table->setEditorKeptOpenOnFocusLoss(true);
    bool const reload = askAboutOutsideChange(filepath, behavior, has_unsaved_edits, discard_edits);
    if (guarded)
        table->setEditorKeptOpenOnFocusLoss(false);
    // The question ran an event loop: the table may have moved on.
    if (!guarded || filepathOfTable(table) != filepath)
        return;
    if (reload)
        reloadChangedFile(table, filepath, discard_edits);
    else
        keepTableOverOutsideChange(table, filepath);
}

QWidget* MainWindow::modalOverWindow() const
{
    for (QWidget* const widget : QApplication::topLevelWidgets()) {
        if (widget == this || !widget->isVisible() || !widget->isModal())
            continue;
        // A window-modal window without a parent is modal to every window.
        if (widget->windowModality() == Qt::ApplicationModal || !widget->parentWidget())
            return widget;
        for (QWidget const* ancestor = widget->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
            if (ancestor == this)
                return widget;
        }
    }
    return nullptr;
}

void MainWindow::waitForModalWindow(QWidget* modal, QString const& filepath)
{
    questions_waiting_for_modal.insert(filepath);
    if (modal_holding_questions == modal)
        return;
    if (modal_holding_questions)
        modal_holding_questions->removeEventFilter(this);
    modal_holding_questions = modal;
    modal->installEventFilter(this);
    // A window deleted while shown may go without a hide event.
    connect(modal, &QObject::destroyed, this, &MainWindow::onModalWindowHidden, Qt::UniqueConnection);
}

void MainWindow::onModalWindowHidden()
{
    if (modal_holding_questions) {
        modal_holding_questions->removeEventFilter(this);
        disconnect(modal_holding_questions, &QObject::destroyed, this, &MainWindow::onModalWindowHidden);
    }
    modal_holding_questions = nullptr;
    // After the window has left the modal stack and its event loop has
    // returned; each path's newest notification is handled, as a retry is.
    QTimer::singleShot(0, this, [this] {
        const QSet<QString> waiting = std::exchange(questions_waiting_for_modal, {});
        for (QString const& filepath : waiting)
            processExternalFileChange(filepath, deferred_change_generations.value(filepath, 0));
    });
}

bool MainWindow::askAboutOutsideChange(QString const& filepath, RefreshBehavior behavior, bool has_unsaved_edits,
                                       bool& discard_edits)
{
    discard_edits = false;
    if (behavior != RefreshBehavior::ASK && !has_unsaved_edits)
        return true;
    outside_change_questions.insert(filepath);
    bool reload = false;
    if (behavior == RefreshBehavior::ASK) {
        reload = askReloadChangedFile(
            QStringLiteral("This file has been changed externally.\n\nWould you like to reload it?")
                + (has_unsaved_edits ? QStringLiteral("\n\nYour unsaved changes will be lost.") : QString()),
            QStringLiteral("Do&n't Reload"));
    } else {
        reload = askReloadChangedFile(QStringLiteral("This file has been changed externally, but you have unsaved "
                                                     "changes.\n\nWould you like to reload the file or ignore the "
                                                     "external changes?"),
                                      QStringLiteral("&Ignore"));
    }
    outside_change_questions.remove(filepath);
    discard_edits = reload && has_unsaved_edits;
    return reload;
}

void MainWindow::keepTableOverOutsideChange(TableView* table, QString const& filepath)
{
    recordWatchedFileState(filepath);
    rewatchFile(filepath);
    if (TableModel* model = table->getModel())
        model->tableData.acceptFileOnDisk();
}

bool MainWindow::confirmWriteOverOutsideChange(TableView* table, QString const& filepath)
{
    TableModel* model = table->getModel();
    if (!model || filepath.isEmpty() || !model->tableData.fileChangedOnDisk())
        return true;
    const RefreshBehavior behavior = settings.getValueRefreshBehavior(SettingType::FILE_CHANGED_EXTERNALLY_BEHAVIOR);
    if (behavior != RefreshBehavior::IGNORE) {
        QPointer<TableView> const guarded = table;
        bool discard_edits = false;
        // A save always has something of its own to write.
        bool const reload = askAboutOutsideChange(filepath, behavior, true, discard_edits);
        if (!guarded || filepathOfTable(table) != filepath)
            return false;
        if (reload) {
            reloadChangedFile(table, filepath, discard_edits);
            return false;
        }
    }
    keepTableOverOutsideChange(table, filepath);
    return true;
}

void MainWindow::reloadChangedFile(TableView* table, QString const& filepath, bool discard_edits)
{
    RetainedTableState retained;
    TableModel* model = table->getModel();
    // Weighed before anything of the table changes: refused (the model says
    // why), the table keeps its cells and edits, and the changed file stays
    // one it did not read, which a save asks about.
    if (model && model->refuseLoadThatCannotFit(filepath, table->isReadOnly())) {
        recordWatchedFileState(filepath);
        rewatchFile(filepath);
        return;
    }
    if (settings.getValueBool(SettingType::RETAIN_SORT_AND_FILTERS_ON_REFRESH) && model) {
        retained.has_sort_and_filters = true;
        retained.row_sort = model->row_sort_data;
        retained.col_sort = model->col_sort_data;
        retained.filters = model->filter_list;
    }
    int const vertical = table->verticalScrollBar()->value();
    int const horizontal = table->horizontalScrollBar()->value();
    // The threaded load empties the table first, so the positions set back
    // below are cut to nothing; the load's end sets them again.
    retained.vertical_scroll = vertical;
    retained.horizontal_scroll = horizontal;
    retained_states.insert(filepath, retained);
    // An edit left open would end on the reloaded table, writing its cells
    // there: it goes without its text, which the question has covered.
    if (table->isEditInProgress())
        table->stopEditing(false);
    saving_filepaths.append(filepath);
    reloading_filepaths.insert(filepath);
    if (discard_edits)
        changes_during_reload.insert(filepath);
    startInternalFileChangeCooldown(filepath);
    table->loadCSV(filepath, true);
    table->verticalScrollBar()->setValue(vertical);
    table->horizontalScrollBar()->setValue(horizontal);
    rewatchFile(filepath);
}

bool MainWindow::askReloadChangedFile(QString const& text, QString const& decline)
{
    MsgBox box(this);
    box.setTheme(settings.getTheme());
    box.setText(text);
    QPushButton* reload_button = box.addButton(QStringLiteral("&Reload"), QMessageBox::AcceptRole);
    QPushButton* decline_button = box.addButton(decline, QMessageBox::AcceptRole);
    box.conditionButtons();
    box.setDefaultButton(reload_button);
    box.exec();
    return box.clickedButton() != decline_button;
}

void MainWindow::handleExternallyDeletedFile(TableView* table, QString const& filepath)
{
    // The table is all that is left of the file: it stays open, counts as
    // unsaved, and a save writes the file again.
    bool const told = missing_file_reported.contains(filepath);
    if (file_watcher->files().contains(filepath))
        file_watcher->removePath(filepath);
    clearWatchedFileState(filepath);
    table->getUndoStack()->resetClean();
    missing_file_reported.insert(filepath);
    if (!told)
        showMessage(QStringLiteral("This file has been deleted or moved by another program. Its table stays open "
                                   "with unsaved changes; save it to write the file again.\n\nFile: %1")
                        .arg(filepath));
}

// ---- Reload completion ----------------------------------------------------------------

void MainWindow::includeRetainedFilters(TableView* table_view)
{
    TableModel* model = table_view ? table_view->getModel() : nullptr;
    const QString filepath = filepathOfTable(table_view);
    if (!model || !retained_states.contains(filepath))
        return;
    std::vector<FilterData> filters = model->filter_list;
    for (FilterData const& retained : retained_states.value(filepath).filters) {
        std::erase_if(filters, [&](FilterData const& filter) {
            return filter.range.type == retained.range.type && filter.range.row == retained.range.row
                && filter.range.col == retained.range.col;
        });
        filters.push_back(retained);
    }
    model->setAndApplyFilterList(filters);
}
