#pragma once

#include <QtCore/QString>

#include "folderfileinfo.h"

// The application-data folder and the user files in it, paths taken apart,
// path texts for the clipboard and the text-editor choice. The folder is Qt's
// writable application-data location, named after the application; nothing
// here creates it. GUI thread only (the clipboard and the dialog need it).
namespace Utilities {

QString getAppDataLocation();
QString getTutorialFilepath();
QString getSettingsFilepath();
QString getShortcutsFilepath();
QString getExtensionsFilepath();
QString getThemesFolderpath();

// Moves the files of an older nested "Gridlark" folder up into the
// application-data folder, replacing files of the same name, and removes the
// nested folder once nothing is left in it. Run once at start-up.
void handleAppDataInRedundantFolders();

FolderFileInfo getFolderFileInfoFromPath(QString path);
void copyFilePathToClipboard(QString path);
void copyFolderPathToClipboard(QString path);
void copyFileNameToClipboard(QString path);

// A typed extension lower-cased and trimmed, without one leading ".".
QString sanitizeExtension(QString extension);

} // namespace Utilities
