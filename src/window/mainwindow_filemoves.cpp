#include "mainwindow.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QFileSystemWatcher>
#include <QtCore/QRandomGenerator>
#include <QtWidgets/QPushButton>

#include "appdata.h"
#include "filedialoghelper.h"
#include "filemetadatawidget.h"
#include "fileplacement.h"
#include "msgbox.h"
#include "paneview.h"
#include "sidebar.h"
#include "tabbar.h"
#include "tablemodel.h"
#include "tableview.h"

// Closing several tables, and renaming and moving the files of open tables:
// the file-system operation first, then the table is pointed at its new path
// (watcher, watched state, tab, side bar, recent files, title, metadata).

using FilePlacement::comparablePath;

namespace {

bool renameReplacing(QString const& from, QString const& to)
{
    return FilePlacement::renameReplacing(from, to).isEmpty();
}

} // namespace

// ---- Closing several tables -----------------------------------------------------------

void MainWindow::closeFiles(std::vector<TableView*> table_views)
{
    // Each table is closed on its own: a refusal keeps that table and the
    // loop goes on. A table already gone with an earlier close is skipped.
    std::vector<QPointer<TableView>> tables(table_views.begin(), table_views.end());
    for (QPointer<TableView> const& table : tables) {
        if (table)
            closeFile(table.data());
    }
}

void MainWindow::onTableViewDestroyed()
{
    // Sent from the table's destructor: compare the address, touch nothing.
    // The column lookup forgets a table that is going, so that no step and
    // no lookup reaches it. The pending delimiter-only save guards its own.
    QObject const* gone = sender();
    if (!gone)
        return;
    first_loading_tables.remove(static_cast<TableView const*>(gone));
    bool const step_table_gone = column_lookup.stepWorksIn(static_cast<TableView const*>(gone));
    if (static_cast<QObject const*>(column_lookup.lookup_from_table.data()) == gone)
        column_lookup.lookup_from_table = nullptr;
    if (static_cast<QObject const*>(column_lookup.lookup_to_table.data()) == gone)
        column_lookup.lookup_to_table = nullptr;
    if (step_table_gone)
        lookupEndWithItsTable();
}

// ---- Re-pointing a table ----------------------------------------------------------------

TableView* MainWindow::tableHoldingPath(QString const& filepath) const
{
    if (filepath.isEmpty())
        return nullptr;
    // By the path the table holds: a file that is gone has no canonical form
    // to look it up by.
    for (TableView* table : getAllTableViews()) {
        if (filepathOfTable(table) == filepath)
            return table;
    }
    return getTableView(filepath);
}

void MainWindow::repointTable(TableView* table, QString const& old_filepath, QString const& new_filepath)
{
    if (!table || !table->getModel())
        return;
    if (file_watcher->files().contains(old_filepath))
        file_watcher->removePath(old_filepath);
    clearWatchedFileState(old_filepath);
    if (AbstractDataContainer* container = table->getModel()->tableData.getDataContainer())
        container->setFilepath(new_filepath);
    updateFileAnalysisWindow(table);
    file_watcher->addPath(new_filepath);
    recordWatchedFileState(new_filepath);
    renameTableInSideBar(table);
    if (current_tab_bar)
        current_tab_bar->renameTable(table);
    removeFilepathFromRecentFilepaths(old_filepath);
    addFilepathToRecentFilepaths(new_filepath);
}

// ---- Renaming -------------------------------------------------------------------------

bool MainWindow::renameFile(QString filepath_old, QString filepath_new)
{
    return renameFileTo(filepath_old, filepath_new, false);
}

bool MainWindow::renameFileTo(QString const& filepath_old, QString const& filepath_new, bool replace)
{
    // Found before the rename: afterwards the old path leads nowhere.
    TableView* table = tableHoldingPath(filepath_old);
    const QString held_path = table ? filepathOfTable(table) : QString();
    QString reason;
    if (replace) {
        // One step from the old file to the new name: the file that was
        // there goes only as the renamed one takes its place.
        reason = FilePlacement::renameReplacing(filepath_old, filepath_new);
    } else {
        QFile file(filepath_old);
        if (!file.rename(filepath_new))
            reason = file.errorString();
    }
    if (!reason.isEmpty()) {
        // Nothing changed; the user learns why.
        showMessage(QStringLiteral("The file could not be renamed.\n\nFile: %1\nNew name: %2\nReason: %3")
                        .arg(filepath_old, filepath_new, reason));
        return false;
    }
    if (!table)
        return true;
    repointTable(table, held_path, filepath_new);
    if (table == current_table_view)
        updateWindowTitle();
    if (file_metadata_widget)
        file_metadata_widget->populateWithData();
    return true;
}

bool MainWindow::renameFolder(QString folderpath_old, QString folderpath_new)
{
    if (!QDir().rename(folderpath_old, folderpath_new)) {
        showMessage(QStringLiteral("The folder could not be renamed.\n\nFolder: %1\nNew name: %2")
                        .arg(folderpath_old, folderpath_new));
        return false;
    }
    for (TableView* table : getAllTableViews()) {
        const QString filepath = filepathOfTable(table);
        // The separator keeps "folder2/x.csv" out when "folder" is renamed.
        if (!filepath.startsWith(folderpath_old + u'/') && !filepath.startsWith(folderpath_old + u'\\'))
            continue;
        repointTable(table, filepath, folderpath_new + filepath.mid(folderpath_old.size()));
    }
    updateWindowTitle();
    if (side_bar)
        side_bar->refresh();
    return true;
}

// ---- Moving ---------------------------------------------------------------------------

bool MainWindow::moveFile(QString src_filepath)
{
    const FolderFileInfo info = Utilities::getFolderFileInfoFromPath(src_filepath);
    if (!QDir(default_open_folderpath).exists() || default_open_folderpath.isEmpty())
        default_open_folderpath = QDir::homePath();

    const QString folder =
        FileDialogHelper::getExistingDirectory(this, QStringLiteral("Select Folder"), getCurrentTableDir(),
                                               QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (folder.isEmpty())
        return false;
    // The same folder by another spelling ("dir/", a link) is the same
    // folder: moving there would be overwriting the file with itself.
    if (comparablePath(folder) == comparablePath(info.folder_path))
        return false;
    if (!QFile::exists(src_filepath)) {
        showMessage(QStringLiteral("The file doesn't exist. Save it first."));
        return false;
    }

    bool overwrite = false;
    if (QFileInfo::exists(QDir(folder).filePath(info.file_name))) {
        MsgBox box(this);
        box.setTheme(settings.getTheme());
        box.setText(QStringLiteral("A file already exists there. Do you want to overwrite it?"));
        QPushButton* overwrite_button = box.addButton(QStringLiteral("&Overwrite"), QMessageBox::AcceptRole);
        QPushButton* dont_button = box.addButton(QStringLiteral("Do&n't Overwrite"), QMessageBox::DestructiveRole);
        box.addButton(QStringLiteral("&Cancel"), QMessageBox::RejectRole);
        box.conditionButtons();
        box.setDefaultButton(dont_button);
        box.exec();
        if (box.clickedButton() == dont_button)
            return moveFile(src_filepath);
        if (box.clickedButton() != overwrite_button)
            return false;
        overwrite = true;
    }

    QString reason;
    bool const moved = moveFileTo(src_filepath, folder, overwrite, &reason);
    if (!reason.isEmpty())
        showMessage(reason);
    return moved;
}

bool MainWindow::moveFile(QString src_filepath, QString target_folderpath)
{
    return moveFileTo(src_filepath, target_folderpath, false, nullptr);
}

bool MainWindow::moveFileTo(QString const& src_filepath, QString const& target_folderpath, bool overwrite,
                            QString* reason)
{
    const QString file_name = QFileInfo(src_filepath).fileName();
    const QString target = QDir(target_folderpath).filePath(file_name);
    auto fail = [&](QString const& why) {
        if (reason)
            *reason = QStringLiteral("The file could not be moved.\n\nFile: %1\nReason: %2").arg(src_filepath, why);
        return false;
    };
    if (!QFileInfo(src_filepath).isFile())
        return fail(QStringLiteral("The file doesn't exist."));
    // Found before the move: afterwards the source path leads nowhere.
    QPointer<TableView> table = tableHoldingPath(src_filepath);
    bool const target_exists = QFileInfo::exists(target);
    if (target_exists && comparablePath(target) == comparablePath(src_filepath))
        return fail(QStringLiteral("The target is the file itself."));
    if (target_exists && !overwrite)
        return fail(QStringLiteral("A file already exists there."));

    // Within one file system a rename moves the file in one step. Across
    // file systems the file is copied under a temporary name beside the
    // target and renamed over it: the target is replaced only by a complete
    // copy, and the source is removed only once the copy is in place.
    bool in_place = overwrite ? renameReplacing(src_filepath, target) : QFile::rename(src_filepath, target);
    bool source_left = false;
    if (!in_place) {
        QString temporary;
        do {
            temporary = QDir(target_folderpath)
                            .filePath(QStringLiteral(".%1.%2.part")
                                          .arg(file_name)
                                          .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        } while (QFileInfo::exists(temporary));
        QFile source(src_filepath);
        if (!source.copy(temporary)) {
            QFile::remove(temporary);
            return fail(source.errorString());
        }
        bool const renamed = overwrite ? renameReplacing(temporary, target) : QFile::rename(temporary, target);
        if (!renamed) {
            QFile::remove(temporary);
            return fail(QStringLiteral("The copy could not be put in place."));
        }
        in_place = true;
        source_left = !QFile::remove(src_filepath);
    }

    if (table) {
        repointTable(table, filepathOfTable(table), target);
        if (table == current_table_view)
            updateWindowTitle();
    }
    if (file_metadata_widget)
        file_metadata_widget->populateWithData();
    if (source_left && reason)
        *reason =
            QStringLiteral("The file was copied, but the original could not be removed.\n\nFile: %1").arg(src_filepath);
    return true;
}
