#pragma once

#include <vector>

#include <QtCore/QString>

#include "extensiondata.h"
#include "settingtype.h"

class Commands;
class PreferenceTable;
class Settings;

// The three user preference files in the application-data folder:
// "Settings (User).csv", "Shortcuts (User).csv" and "File Extensions
// (User).csv". Lays them out, writes them, tests them, migrates them after a
// version change and applies a loaded file to the commands. Static operations
// only; each reads or writes its file completely before it returns. Failures
// leave the previous file and are not reported. GUI thread only.
//
// Nothing read from these files is run or opened here: texts such as the
// "Text Editor" path are only stored.
class PreferenceFiles {
public:
    PreferenceFiles() = delete;

    // Settings
    static void makeSettingsTable(PreferenceTable& table, Settings const& settings);
    static void makeSettingsFile(Settings const& settings);
    static void makeSettingsFile();
    static bool testSettingsFileValidity();
    static void updateSettingsFile();
    // Throws std::out_of_range "map::at" for a type the settings lack.
    static void writeSettingToFile(Settings const& settings, SettingType type);

    // Shortcuts
    static void makeShortcutsTable(PreferenceTable& table, Commands const& commands);
    static void makeShortcutsFile(Commands const& commands);
    static void makeShortcutsFile();
    static bool testShortcutsFileValidity();
    // Applies the user's shortcuts to `commands` too: a copy of a registry
    // shares its actions.
    static void updateShortcutsFile(Commands const& commands);
    static void addUserShortcuts(PreferenceTable& table, Commands& commands);

    // File extensions
    static void makeExtensionsTable(PreferenceTable& table, std::vector<ExtensionData> const& records);
    static void makeExtensionsFile();
    static bool testExtensionsFileValidity();
    static void updateExtensionsFile();
    // The records of a loaded extensions file, ready for use: extensions
    // sanitised, delimiter texts turned into delimiters ("(auto)" kept),
    // unreadable line endings, encodings and standards replaced by the
    // platform's line ending, UTF-8 and "RFC 4180". Rows with an empty
    // extension are left out; none without a header row.
    static std::vector<ExtensionData> readExtensionsTable(PreferenceTable const& table);

    // The delimiter a text of the extensions file stands for: "(none)" the
    // empty text, "\t" or "tab" a tab, "\s" or "space" a blank, "Unit
    // Separator" U+001F (keywords in any letter case), a lone double quote a
    // comma; "(auto)" stays "(auto)", any other text is the delimiter itself.
    static QString convertDelimiterFromFileText(QString const& text);
    // The inverse, for writing: a tab gives "\t", a blank "\s", U+001F "Unit
    // Separator", the empty text "(none)"; anything else itself.
    static QString convertDelimiterToFileText(QString const& delimiter);

    // Column titles of the three files.
    static QString const settingTitle;
    static QString const userValueTitle;
    static QString const commandTitle;
    static QString const defaultShortcutTitle;
    static QString const userShortcutTitle;
    static std::vector<QString> const extensionTitles;
    static QString const saveDelimiterTitle;
    static QString const changesMarker;

    // Every header search in these files looks this far.
    static constexpr int kHeaderSearchRows = 100;
    static constexpr int kHeaderSearchColumns = 100;
};
