// The user theme files of the "Themes" folder: read into the "Theme"
// setting at construction and whenever the settings file is read again, and
// again when the folder or one of its files changes. While the folder does
// not exist, the watcher watches the application-data folder instead, so that
// a "Themes" folder made later is seen and watched.

#include "mainwindow.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QFileSystemWatcher>

#include "appdata.h"
#include "preferencetable.h"

void MainWindow::loadThemeFile(QString const& filepath, Theme& theme)
{
    PreferenceTable table;
    table.load(filepath);
    // A key and two fields per row below a header row; a narrower table is no
    // theme file.
    if (table.columnCount() < 3)
        return;
    std::map<QString, std::vector<QString>> fields;
    for (int row = 1; row < table.rowCount(); ++row)
        fields[table.text(row, 0)] = {table.text(row, 1), table.text(row, 2)};
    if (!fields.empty())
        theme.addOrReplaceTheme(QFileInfo(filepath).baseName(), std::move(fields));
}

void MainWindow::watchThemesFolder()
{
    if (!themes_watcher)
        return;
    QDir const folder(Utilities::getThemesFolderpath());
    QString const watched =
        folder.exists() ? folder.absolutePath() : QDir(Utilities::getAppDataLocation()).absolutePath();
    QStringList const directories = themes_watcher->directories();
    if (directories == QStringList {watched})
        return;
    if (!directories.isEmpty())
        themes_watcher->removePaths(directories);
    if (QFileInfo::exists(watched))
        themes_watcher->addPath(watched);
}

void MainWindow::loadThemesDirectory(bool propagate, bool startup)
{
    Q_UNUSED(startup);
    watchThemesFolder();
    Theme theme = settings.getTheme();
    if (themes_watcher) {
        QStringList const watched = themes_watcher->files();
        if (!watched.isEmpty())
            themes_watcher->removePaths(watched);
    }
    theme.clearThemeFileList();

    QDir const folder(Utilities::getThemesFolderpath());
    // Without the folder the theme keeps the files it had read before.
    if (!folder.exists())
        return;

    QStringList paths;
    for (QFileInfo const& info : folder.entryInfoList({QStringLiteral("*")}, QDir::Files, QDir::Unsorted)) {
        QString path = info.absoluteFilePath();
        loadThemeFile(path, theme);
        paths.push_back(std::move(path));
    }
    if (themes_watcher && !paths.isEmpty())
        themes_watcher->addPaths(paths);

    theme.refresh();
    settings.setTheme(theme);
    if (propagate)
        propagateSettings();
}

void MainWindow::onThemesDirectoryChanged(QString path)
{
    Q_UNUSED(path);
    loadThemesDirectory(true, true);
}

void MainWindow::onThemesFileChanged(QString path)
{
    Theme theme = settings.getTheme();
    if (!QDir(Utilities::getThemesFolderpath()).exists())
        return;
    loadThemeFile(path, theme);
    theme.refresh();
    settings.setTheme(theme);
    propagateSettings();
}
