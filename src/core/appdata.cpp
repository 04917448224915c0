#include "appdata.h"

#include <filesystem>
#include <system_error>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

namespace {

// The folder that older versions nested inside the application-data folder.
const QString nested_folder_name = QStringLiteral("Gridlark");

QString appDataFile(QString const& name)
{
    return QDir(Utilities::getAppDataLocation()).absoluteFilePath(name);
}

// Copies source to target through a temporary file beside the target, so that
// an existing target is only ever replaced by a complete copy.
bool replaceByCopy(QString const& source, QString const& target)
{
    const QString temporary = target + QStringLiteral(".moving");
    for (int attempt = 0; attempt < 2; ++attempt) {
        QFile::remove(temporary); // a leftover of an interrupted run
        if (QFile::copy(source, temporary))
            break;
        if (attempt == 1) {
            QFile::remove(temporary);
            return false;
        }
    }
    // POSIX rename replaces the target atomically; QFile::rename would refuse.
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(temporary).toStdString(), QFile::encodeName(target).toStdString(), error);
    if (error) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

void putOnClipboard(QString const& text)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

} // namespace

namespace Utilities {

QString getAppDataLocation()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString getTutorialFilepath()
{
    return appDataFile(QStringLiteral("Tutorial (Fake Data).csv"));
}

QString getSettingsFilepath()
{
    return appDataFile(QStringLiteral("Settings (User).csv"));
}

QString getShortcutsFilepath()
{
    return appDataFile(QStringLiteral("Shortcuts (User).csv"));
}

QString getExtensionsFilepath()
{
    return appDataFile(QStringLiteral("File Extensions (User).csv"));
}

QString getThemesFolderpath()
{
    return getAppDataLocation() + QStringLiteral("/Themes");
}

void handleAppDataInRedundantFolders()
{
    const QString location = getAppDataLocation();
    if (location.isEmpty())
        return;
    QDir app_data(location);
    QDir nested(app_data.filePath(nested_folder_name));
    if (!nested.exists())
        return;

    const QFileInfoList files = nested.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    for (QFileInfo const& file : files) {
        if (replaceByCopy(file.filePath(), app_data.filePath(file.fileName())))
            QFile::remove(file.filePath());
    }

    // A sub-folder moves up whole when nothing of its name is there yet; else it
    // stays, and with it the nested folder, so no user file is lost.
    const QFileInfoList folders = nested.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort);
    for (QFileInfo const& folder : folders) {
        const QString target = app_data.filePath(folder.fileName());
        if (!QFileInfo::exists(target))
            QDir().rename(folder.filePath(), target);
    }

    // rmdir removes only an empty folder.
    app_data.rmdir(nested_folder_name);
}

FolderFileInfo getFolderFileInfoFromPath(QString path)
{
    FolderFileInfo info;
    if (path.isEmpty())
        return info;
    const QFileInfo file_info(path);
    if (file_info.isDir()) {
        const QDir folder(file_info.absoluteFilePath());
        info.is_file = false;
        info.folder_path = folder.absolutePath();
        info.folder_name = folder.dirName();
    } else if (file_info.exists()) {
        const QString folder_path = file_info.absolutePath();
        info.is_file = true;
        info.folder_path = folder_path;
        info.folder_name = QDir(folder_path).dirName();
        info.file_name = file_info.fileName();
        info.file_path = path;
        info.extension = file_info.suffix();
        info.size = file_info.size();
        info.base_name = file_info.completeBaseName();
        if (info.base_name.isEmpty())
            info.base_name = info.file_name;
    }
    return info;
}

void copyFilePathToClipboard(QString path)
{
    putOnClipboard(getFolderFileInfoFromPath(std::move(path)).file_path);
}

void copyFolderPathToClipboard(QString path)
{
    putOnClipboard(getFolderFileInfoFromPath(std::move(path)).folder_path);
}

void copyFileNameToClipboard(QString path)
{
    putOnClipboard(getFolderFileInfoFromPath(std::move(path)).file_name);
}

QString sanitizeExtension(QString extension)
{
    extension = extension.toLower().trimmed();
    if (extension.startsWith(QLatin1Char('.')))
        extension.remove(0, 1);
    return extension;
}

} // namespace Utilities
