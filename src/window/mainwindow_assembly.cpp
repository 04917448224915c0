#include "mainwindow.h"

#include <QtCore/QFileSystemWatcher>
#include <QtCore/QPointer>
#include <QtWidgets/QScrollBar>

#include "filemetadatawidget.h"
#include "paneview.h"
#include "tabbar.h"
#include "tabledelegate.h"
#include "tablemodel.h"
#include "tableview.h"

// Every table of the window is assembled here from a model, a view and a
// delegate, given the window's default file parameters, wired to the window
// and handed to the pane; a threaded load is completed here too.

TableView* MainWindow::makeEmptyTableObject(Settings table_settings, bool for_file_load)
{
    // No parents: the view takes the model and the delegate over, and the
    // pane's stack becomes the view's parent when it is added.
    auto* model = new TableModel(true, nullptr);
    auto* view = new TableView(nullptr);
    auto* delegate = new TableDelegate(nullptr);

    view->setupContextMenus(commands);
    view->setModel(model);
    view->setItemDelegate(delegate);

    const QString csv = QStringLiteral("csv");
    const QString load_delimiter = getDelimiterFromFileExtension(csv, true, true);
    const QString save_delimiter = getDelimiterFromFileExtension(csv, false, true);
    view->setDelimiter(load_delimiter, save_delimiter, true);
    // A new model has no user-chosen line ending to clear.
    view->setLineEnding(getLineEndingFromFileExtension(csv), true);
    view->setEncoding(getEncodingFromFileExtension(csv), true);
    view->setParsingStandard(getParsingStandardFromFileExtension(csv), true);
    // The settings fit the columns of the empty table several times. A load
    // removes every column before it reads the file and fits the new ones
    // itself, so a table made for a file skips those fits.
    int const fit_allowance = view->getAutoFitAllowance();
    if (for_file_load)
        view->setAutoFitAllowance(0);
    view->propagateSettings(table_settings);
    view->setAutoFitAllowance(fit_allowance);

    connect(view, &TableView::undoStackCleanChangedSignal, this, &MainWindow::onSavedStatusChanged);
    connect(view, &TableView::saveStartedSignal, this, &MainWindow::onSaveStarted);
    connect(view, &TableView::saveFinishedSignal, this, &MainWindow::onSaveFinished);
    connect(view, &TableView::tableSizeChangedSignal, this, &MainWindow::onTableSizeChanged);
    connect(view, &TableView::updateStatusBarSignal, this, &MainWindow::updateStatusBar);
    connect(view, &TableView::showEditorPaneSignal, this,
            [this](bool show, bool animate) { showEditorPane(show, animate); });
    connect(view, &TableView::noMatchSignal, this, &MainWindow::onNoMatch);
    connect(view, &TableView::renameFileSignal, this, &MainWindow::renameFile);
    connect(view, &TableView::moveFileSignal, this, qOverload<QString>(&MainWindow::moveFile));
    connect(view, &TableView::saveFileSignal, this, &MainWindow::saveFileSlot);
    connect(view, &TableView::fileMetadataChangedSignal, this, &MainWindow::onFileMetadataChanged);
    connect(view, &TableView::tableViewDestroyedSignal, this, &MainWindow::onTableViewDestroyed);
    connect(view, &TableView::thousandsSeparatorsToggledSignal, this, &MainWindow::onUseThousandsSeparatedToggled);
    connect(view, &TableView::hideColsWithNoDataToggledSignal, this, &MainWindow::onHideColsWithNoDataToggled);
    connect(view, &TableView::excludeEmptyCellsToggledSignal, this, &MainWindow::onExcludeEmptyCellsToggled);
    connect(model, &TableModel::updateStatsLabelSignal, this, &MainWindow::onStatsLabelUpdated);
    QPointer<TableView> const guarded(view);
    // A load that fails is ended by the pane, which then tells the window
    // (onLoadFailed).
    connect(model, &TableModel::loadRefusedSignal, this, [this, guarded](QString, QString reason) {
        if (guarded)
            onReloadRefused(guarded.data(), reason);
    });
    // Once the edit that saved is done: the save asks about the outside
    // change and writes or reloads.
    connect(
        view, &TableView::saveMetOutsideChangeSignal, this,
        [this, guarded] {
            if (guarded && !guarded->isLoading() && guarded->hasAutoSaveFailed())
                saveFile(guarded.data());
        },
        Qt::QueuedConnection);
    return view;
}

void MainWindow::addTableEditorFromView(TableView* view, bool read_only)
{
    current_pane_view->addTable(view);
    current_tab_bar->addTable(view);
    addTableToSideBar(view);

    // An independent copy: a plain copy shares the records, and the table's
    // own read-only state must never become the window's.
    Settings table_settings = settings.copySettings();
    table_settings.setValue(SettingType::READ_ONLY, read_only);
    view->propagateSettings(table_settings);

    const QString filepath = filepathOfTable(view);
    if (!filepath.isEmpty()) {
        file_watcher->addPath(filepath);
        recordWatchedFileState(filepath);
    }
}

TableView* MainWindow::addEmptyTableEditor()
{
    TableView* view = makeEmptyTableObject(settings.copySettings());
    addTableEditorFromView(view, false);
    return view;
}

void MainWindow::onLoadFinished(TableView* view)
{
    const QString filepath = filepathOfTable(view);
    bool const reloaded = reloading_filepaths.remove(filepath);
    recordWatchedFileState(filepath);
    resetFilepathSavedList();

    // What the table showed before this file's reload, applied once.
    if (reloaded && retained_states.contains(filepath)) {
        RetainedTableState const retained = retained_states.value(filepath);
        if (retained.has_sort_and_filters && settings.getValueBool(SettingType::RETAIN_SORT_AND_FILTERS_ON_REFRESH)) {
            view->sortRowsOrCols(retained.row_sort);
            view->sortRowsOrCols(retained.col_sort);
            includeRetainedFilters(view);
        }
        view->verticalScrollBar()->setValue(retained.vertical_scroll);
        view->horizontalScrollBar()->setValue(retained.horizontal_scroll);
    }
    retained_states.remove(filepath);

    // The undo steps were made on the content the reload replaced: undoing
    // one now would write old cells over new ones.
    if (reloaded || changes_during_reload.contains(filepath)) {
        view->clearUndoStack();
        changes_during_reload.remove(filepath);
    }

    if (file_metadata_widget && file_metadata_widget->table_model == view->getModel())
        file_metadata_widget->populateWithData();
}

void MainWindow::onLoadFailed(TableView* view, QString const& reason)
{
    // Queued: the message waits for the user, and the model, its storage and
    // the pane must not be waiting inside their announcement meanwhile (the
    // table may even be closed before the user answers).
    QPointer<TableView> const guarded(view);
    QMetaObject::invokeMethod(
        this,
        [this, guarded, reason] {
            if (guarded)
                onReloadFailed(guarded.data(), reason);
        },
        Qt::QueuedConnection);
}

void MainWindow::onReloadFailed(TableView* view, QString const& reason)
{
    // A first load that fails closes its table (see followFirstThreadedLoad
    // and reportFailedFirstLoad). Every other one ends here, on whatever
    // path it began, so that the user hears of it and the path leaves the
    // reloading list (the next change on disk is then handled again).
    if (first_loading_tables.contains(view))
        return;
    const QString filepath = filepathOfTable(view);
    reloading_filepaths.remove(filepath);
    retained_states.remove(filepath);
    changes_during_reload.remove(filepath);
    // The table no longer holds the content its undo steps were made on. It
    // stays open, empty, and refuses to be saved over the unread file.
    view->clearUndoStack();
    recordWatchedFileState(filepath);
    resetFilepathSavedList();
    rewatchFile(filepath);
    QString message = tr("File failed to reload.") + QStringLiteral("\n\nFile: %1").arg(filepath);
    if (!reason.isEmpty())
        message += QStringLiteral("\nReason: %1").arg(reason);
    showMessage(message);
}

void MainWindow::onReloadRefused(TableView* view, QString const& reason)
{
    // Refused before anything of the table changed: it keeps its cells, its
    // unsaved edits and its undo steps. A reload the window was following
    // ends here, and the file is watched again.
    const QString filepath = filepathOfTable(view);
    if (reloading_filepaths.remove(filepath)) {
        retained_states.remove(filepath);
        changes_during_reload.remove(filepath);
        rewatchFile(filepath);
    }
    showMessage(tr("File failed to reload.") + QStringLiteral("\n\nFile: %1\nReason: %2\n\n").arg(filepath, reason)
                + tr("The table was left as it was."));
}
