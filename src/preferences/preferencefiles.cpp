/*
 * Defines the fixed titles that the preference files are written with and searched for, shared so
 * that both sides use the same text.
 */
#include "preferencefiles.h"

QString const PreferenceFiles::settingTitle = QStringLiteral("Setting");
QString const PreferenceFiles::userValueTitle = QStringLiteral("User Value");
QString const PreferenceFiles::commandTitle = QStringLiteral("Command");
QString const PreferenceFiles::defaultShortcutTitle = QStringLiteral("Default Shortcut");
QString const PreferenceFiles::userShortcutTitle = QStringLiteral("User Shortcut");
// The order matters: layOutExtensions writes columns 0 to 4 by it, and the readers index their
// found columns the same way.
std::vector<QString> const PreferenceFiles::extensionTitles = {
    QStringLiteral("Extension"), QStringLiteral("Delimiter"),        QStringLiteral("Line Ending"),
    QStringLiteral("Encoding"),  QStringLiteral("Parsing Standard"),
};
QString const PreferenceFiles::saveDelimiterTitle = QStringLiteral("Delimiter (Save)");
QString const PreferenceFiles::changesMarker = QStringLiteral("!!! Make changes below !!!");
