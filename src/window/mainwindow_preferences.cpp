// Reading the three user preference files into the window: settings,
// shortcuts and the per-extension file options, at construction and again
// whenever the preference watcher reports a change.

#include "mainwindow.h"

#include <algorithm>
#include <map>

#include <QtCore/QFileInfo>
#include <QtCore/QFileSystemWatcher>

#include "appdata.h"
#include "fileformats.h"
#include "keyvaluetables.h"
#include "preferencefiles.h"
#include "preferencetable.h"
#include "sidebar.h"

namespace {

bool hasExtension(std::vector<ExtensionData> const& list, QLatin1StringView extension)
{
    return std::any_of(list.begin(), list.end(),
                       [extension](ExtensionData const& entry) { return entry.extension == extension; });
}

// The titles the extensions reader accepts, the save delimiter last; a header
// row needs all but one of them.
std::vector<QString> extensionHeaderTitles()
{
    std::vector<QString> titles = PreferenceFiles::extensionTitles;
    titles.push_back(PreferenceFiles::saveDelimiterTitle);
    return titles;
}

} // namespace

void MainWindow::loadCommandsFromFile()
{
    PreferenceTable table;
    table.load(Utilities::getShortcutsFilepath());
    PreferenceFiles::addUserShortcuts(table, commands);
}

void MainWindow::loadSettingsFromFile()
{
    PreferenceTable table;
    table.load(Utilities::getSettingsFilepath());
    addUserSettings(table);
}

void MainWindow::addUserSettings(PreferenceTable const& table)
{
    int header_row = -1;
    std::vector<int> columns;
    table.getHeaderRowInformation(header_row, columns, {PreferenceFiles::settingTitle, PreferenceFiles::userValueTitle},
                                  -1, PreferenceFiles::kHeaderSearchRows, PreferenceFiles::kHeaderSearchColumns);
    if (header_row == -1)
        return;

    // A later row of the same name wins. Empty values are kept: they put the
    // setting back to its default.
    auto const user_values = Utilities::readKeyValuePairs<std::map<QString, QString>>(
        columns[0], columns[1], header_row, table.rowCount(), table.columnCount(), false, table.cellText());
    for (auto const& [name, value] : user_values) {
        Setting* setting = settings.find(name);
        if (setting && setting->set_from_text)
            setting->set_from_text(value);
    }
}

void MainWindow::setupExtensions()
{
    PreferenceTable table;
    table.load(Utilities::getExtensionsFilepath());
    setUserExtensions(table);

    // Also after a file without a header row: the side bar shows the files
    // of whatever list the window now has.
    if (side_bar) {
        side_bar->setFilenameFilters(user_extensions);
        side_bar->refresh();
    }
}

void MainWindow::setUserExtensions(PreferenceTable const& table)
{
    std::vector<ExtensionData> records = PreferenceFiles::readExtensionsTable(table);
    if (records.empty()) {
        // No header row: the list stays as it was, without fall-backs. A
        // header with no rows below it empties the list.
        std::vector<QString> const titles = extensionHeaderTitles();
        int header_row = -1;
        std::vector<int> columns;
        table.getHeaderRowInformation(header_row, columns, titles, int(titles.size()) - 1,
                                      PreferenceFiles::kHeaderSearchRows, PreferenceFiles::kHeaderSearchColumns);
        if (header_row == -1)
            return;
    }

    // csv and tsv files always open with known options. Both tests look at the
    // file's own entries.
    LineEndingType const platform = Utilities::getLineEndingFromPlatform();
    bool const has_csv = hasExtension(records, QLatin1StringView("csv"));
    bool const has_tsv = hasExtension(records, QLatin1StringView("tsv"));
    if (!has_csv) {
        ExtensionData csv(QStringLiteral("csv"), QStringLiteral(","), QStringLiteral(","));
        csv.line_ending = platform;
        records.push_back(std::move(csv));
    }
    if (!has_tsv) {
        // Saved with tabs too: a tsv file written back with commas would no
        // longer be what its name says.
        ExtensionData tsv(QStringLiteral("tsv"), QStringLiteral("\t"), QStringLiteral("\t"));
        tsv.line_ending = platform;
        records.push_back(std::move(tsv));
    }
    user_extensions = std::move(records);
}

bool MainWindow::isPreferenceFilepath(QString const& filepath) const
{
    return std::find(preference_filepaths.begin(), preference_filepaths.end(), filepath) != preference_filepaths.end();
}

void MainWindow::onPreferenceChanged(QString filepath)
{
    // Files saved by writing a new file and renaming it over the old one (the
    // preference writers do so, and many editors) are replaced on disk, and
    // the watcher drops the path: watch it again whenever it exists, also
    // while notices are ignored.
    if (isPreferenceFilepath(filepath) && !preference_watcher->files().contains(filepath)
        && QFileInfo::exists(filepath))
        preference_watcher->addPath(filepath);

    if (ignore_preference_change)
        return;

    if (filepath.endsWith(QLatin1StringView("Shortcuts (User).csv"))) {
        loadCommandsFromFile();
        setupMenus();
    } else if (filepath.endsWith(QLatin1StringView("Settings (User).csv"))) {
        loadSettingsFromFile();
        // The settings may have put the theme back to one without the user
        // theme files.
        loadThemesDirectory(false, true);
        propagateSettings();
    } else if (filepath.endsWith(QLatin1StringView("File Extensions (User).csv"))) {
        setupExtensions();
    }
}
