#include "mainwindow.h"

#include <QtCore/QFileInfo>
#include <QtGui/QAction>
#include <QtWidgets/QMenu>

#include "msgbox.h"

// The recent files: paths most recent first, the first of them in the File
// menu's submenu; the configuration keeps the first 50 (updateConfigFile).

namespace {

constexpr int max_recent_files_in_menu = 25;

} // namespace

QString normalizeRecentFilepath(QString const& filepath)
{
    if (filepath.trimmed().isEmpty())
        return QString();
    const QFileInfo info(filepath);
    if (info.exists()) {
        const QString canonical = info.canonicalFilePath();
        if (!canonical.isEmpty())
            return canonical;
    }
    const QString absolute = info.absoluteFilePath();
    return absolute.isEmpty() ? filepath : absolute;
}

void MainWindow::setRecentFiles(QList<QString> filepaths)
{
    recent_filepaths = std::move(filepaths);
    sanitizeRecentFilepathsList();
    refreshRecentFilesMenu();
}

void MainWindow::addFilepathToRecentFilepaths(QString filepath)
{
    const QString normalized = normalizeRecentFilepath(filepath);
    if (normalized.isEmpty())
        return;
    recent_filepaths.prepend(normalized);
    // Drops the older entry of the same path.
    sanitizeRecentFilepathsList();
    refreshRecentFilesMenu();
    updateConfigFile();
}

void MainWindow::removeFilepathFromRecentFilepaths(QString filepath)
{
    const QString normalized = normalizeRecentFilepath(filepath);
    if (normalized.isEmpty())
        return;
    // Compared in stored form, so a link or a path with "." components that
    // leads to the same file goes too.
    recent_filepaths.removeIf(
        [&normalized](QString const& entry) { return normalizeRecentFilepath(entry) == normalized; });
    refreshRecentFilesMenu();
    updateConfigFile();
}

void MainWindow::bumpUpFileInRecentFilepaths(QString const& filepath)
{
    const QString normalized = normalizeRecentFilepath(filepath);
    if (normalized.isEmpty())
        return;
    const qsizetype index = recent_filepaths.indexOf(normalized);
    if (index < 0) {
        addFilepathToRecentFilepaths(normalized);
        return;
    }
    recent_filepaths.move(index, 0);

    // Activating tables happens often: the menu follows without a rebuild and
    // nothing is written.
    if (!recent_files_menu)
        return;
    QList<QAction*> const actions = recent_files_menu->actions();
    for (qsizetype i = 0; i < actions.size(); ++i) {
        if (actions[i]->text() != normalized)
            continue;
        if (i > 0) {
            recent_files_menu->removeAction(actions[i]);
            recent_files_menu->insertAction(actions.first(), actions[i]);
        }
        break;
    }
}

void MainWindow::handleMissingRecentFile(QString const& filepath)
{
    const QString normalized = normalizeRecentFilepath(filepath);
    if (normalized.isEmpty())
        return;
    MsgBox box(this);
    box.setTheme(settings.getTheme());
    box.setTextFormat(Qt::PlainText);
    box.setText(QStringLiteral("This file no longer exists:\n%1").arg(normalized));
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.conditionButtons();
    box.exec();
    removeFilepathFromRecentFilepaths(normalized);
}

void MainWindow::sanitizeRecentFilepathsList()
{
    recent_filepaths.removeDuplicates();
    recent_filepaths.removeIf([](QString const& entry) { return entry.trimmed().isEmpty(); });
}

void MainWindow::refreshRecentFilesMenu()
{
    if (!recent_files_menu)
        return;
    // The rebuild may run inside the triggered() of one of the old actions
    // (a recent file found missing): they are deleted once that returns.
    for (QAction* action : recent_files_menu->actions()) {
        recent_files_menu->removeAction(action);
        if (action->parent() == recent_files_menu)
            action->deleteLater();
    }
    if (recent_filepaths.isEmpty()) {
        recent_files_menu->addAction(QStringLiteral("(none)"));
        return;
    }
    const qsizetype shown = std::min<qsizetype>(recent_filepaths.size(), max_recent_files_in_menu);
    for (qsizetype i = 0; i < shown; ++i) {
        QAction* action = recent_files_menu->addAction(recent_filepaths[i]);
        connect(action, &QAction::triggered, this, &MainWindow::openRecentFile);
    }
}
