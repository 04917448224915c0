// Command slots of the application and the window rather than a table:
// toggles and prompts of the global settings, switching tabs, the tutorial,
// the changelog, the About window, the update check, the folder of the
// preference files and the vendor's web pages. They look up no table.
//
// A stored toggle changes the setting in `settings` and writes that one
// setting to "Settings (User).csv"; no widget is told directly. Every
// window's preference watcher sees the write, reads the file again and hands
// the settings to its widgets, so the change reaches all windows the same
// way. The panel toggles (mainwindow_panels.cpp) change only this window's
// settings in memory.

#include "mainwindow.h"

#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>

#include "appdata.h"
#include "filedialoghelper.h"
#include "preferencefiles.h"
#include "tabbar.h"
#include "tutorialfile.h"

namespace {

// The vendor's web server; each help page is a path on it.
const QString kVendorSite = QStringLiteral("https://gridlark.org");

void openVendorPage(QString const& path)
{
    // Whether a browser came up is not looked at: there is nothing to fall
    // back to.
    QDesktopServices::openUrl(QUrl(kVendorSite + path, QUrl::TolerantMode));
}

bool toggleStoredSetting(Settings& settings, SettingType type)
{
    settings.toggleBoolValue(type);
    PreferenceFiles::writeSettingToFile(settings, type);
    return true;
}

} // namespace

// ---- Stored toggles -------------------------------------------------------------------

bool MainWindow::commandToggleShadeEveryOtherRow()
{
    return toggleStoredSetting(settings, SettingType::SHADE_EVERY_OTHER_ROW);
}

bool MainWindow::commandToggleShadeEveryOtherColumn()
{
    return toggleStoredSetting(settings, SettingType::SHADE_EVERY_OTHER_COLUMN);
}

bool MainWindow::commandToggleShowRowLabels()
{
    return toggleStoredSetting(settings, SettingType::SHOW_ROW_LABELS);
}

bool MainWindow::commandToggleShowColumnLabels()
{
    return toggleStoredSetting(settings, SettingType::SHOW_COLUMN_LABELS);
}

bool MainWindow::commandToggleLetEditorPaneConsumeNavigationKeystrokes()
{
    return toggleStoredSetting(settings, SettingType::LET_EDITOR_PANE_CONSUME_NAVIGATION_KEYSTROKES);
}

bool MainWindow::commandToggleRetainSortAndFiltersUponFileRefresh()
{
    return toggleStoredSetting(settings, SettingType::RETAIN_SORT_AND_FILTERS_ON_REFRESH);
}

bool MainWindow::commandToggleSaveAfterEachEdit()
{
    return toggleStoredSetting(settings, SettingType::SAVE_AFTER_EACH_EDIT);
}

bool MainWindow::commandToggleSaveWithTrailingDelimiters()
{
    return toggleStoredSetting(settings, SettingType::SAVE_WITH_TRAILING_DELIMITERS);
}

bool MainWindow::commandToggleCaseSensitiveSorting()
{
    return toggleStoredSetting(settings, SettingType::CASE_SENSITIVE_SORTING);
}

bool MainWindow::commandToggleRemoveExtraneousRowsColumnsOnFileSave()
{
    return toggleStoredSetting(settings, SettingType::REMOVE_EXTRANEOUS_ROWS_COLS_ON_SAVE);
}

bool MainWindow::commandToggleHighlightMainSelectedCellsRow()
{
    return toggleStoredSetting(settings, SettingType::HIGHLIGHT_MAIN_CELL_ROW);
}

bool MainWindow::commandToggleHighlightMainSelectedCellsColumn()
{
    return toggleStoredSetting(settings, SettingType::HIGHLIGHT_MAIN_CELL_COLUMN);
}

bool MainWindow::commandToggleRepresentColumnsAsLetters()
{
    return toggleStoredSetting(settings, SettingType::COLUMNS_AS_LETTERS);
}

bool MainWindow::commandToggleSnapToRowAfterScrolling()
{
    return toggleStoredSetting(settings, SettingType::SNAP_TO_ROW_AFTER_SCROLLING);
}

bool MainWindow::commandToggleSnapToColumnAfterScrolling()
{
    return toggleStoredSetting(settings, SettingType::SNAP_TO_COLUMN_AFTER_SCROLLING);
}

bool MainWindow::commandToggleEnableCheckForUpdates()
{
    return toggleStoredSetting(settings, SettingType::ENABLE_CHECK_FOR_UPDATES);
}

bool MainWindow::commandToggleDetectImportedFileTypeUponOpeningFile()
{
    return toggleStoredSetting(settings, SettingType::DETECT_IMPORTED_FILE_TYPE);
}

// ---- Settings with a value: the first prompt of each chain --------------------------

bool MainWindow::commandSetDefaultRowHeight()
{
    onSetDefaultRowHeightPrompt();
    return true;
}

bool MainWindow::commandSetDefaultColumnWidth()
{
    onSetDefaultColumnWidthPrompt();
    return true;
}

bool MainWindow::commandSetFont()
{
    onSetFontPrompt();
    return true;
}

bool MainWindow::commandSetTextSize()
{
    onSetTextSizePrompt();
    return true;
}

bool MainWindow::commandSetTheme()
{
    onSetThemePrompt();
    return true;
}

bool MainWindow::commandSetBehaviorWhenFileIsChangedExternally()
{
    onSetBehaviorWhenFileIsChangedExternally();
    return true;
}

bool MainWindow::commandSetMinimumNumberOfTableRows()
{
    onSetMinNumTableRowsPrompt();
    return true;
}

bool MainWindow::commandSetMinimumNumberOfTableColumns()
{
    onSetMinNumTableColsPrompt();
    return true;
}

bool MainWindow::commandSetNumberOfBufferRows()
{
    onSetNumBufferRowsPrompt();
    return true;
}

bool MainWindow::commandSetNumberOfBufferColumns()
{
    onSetNumBufferColsPrompt();
    return true;
}

bool MainWindow::commandSetMinFileSizeReadOnlyModeQueryMb()
{
    onSetMinFileSizeReadOnlyQuery();
    return true;
}

bool MainWindow::commandSetSearchEngine()
{
    onSetSearchEnginePrompt();
    return true;
}

bool MainWindow::commandSetOnlineMap()
{
    onSetOnlineMapPrompt();
    return true;
}

bool MainWindow::commandSetUuidType()
{
    onSetUuidTypePrompt();
    return true;
}

// The chosen program is stored as it is: it is started later without a shell,
// with the file as its one argument, and a wrong path is reported then.
bool MainWindow::commandSetTextEditor()
{
    bool accepted = false;
    const QString path = Utilities::textEditorFilepathDialog(&accepted);
    if (!accepted)
        return false;
    settings.settings_by_type.at(SettingType::TEXT_EDITOR)->value = path;
    PreferenceFiles::writeSettingToFile(settings, SettingType::TEXT_EDITOR);
    return true;
}

// ---- Tabs -----------------------------------------------------------------------------

bool MainWindow::commandSwitchToTabOnTheRight()
{
    if (current_tab_bar)
        current_tab_bar->selectNextTab();
    return true;
}

bool MainWindow::commandSwitchToTabOnTheLeft()
{
    if (current_tab_bar)
        current_tab_bar->selectPrevTab();
    return true;
}

bool MainWindow::commandSwitchToTab1()
{
    switchToTab(1);
    return true;
}

bool MainWindow::commandSwitchToTab2()
{
    switchToTab(2);
    return true;
}

bool MainWindow::commandSwitchToTab3()
{
    switchToTab(3);
    return true;
}

bool MainWindow::commandSwitchToTab4()
{
    switchToTab(4);
    return true;
}

bool MainWindow::commandSwitchToTab5()
{
    switchToTab(5);
    return true;
}

bool MainWindow::commandSwitchToTab6()
{
    switchToTab(6);
    return true;
}

bool MainWindow::commandSwitchToTab7()
{
    switchToTab(7);
    return true;
}

bool MainWindow::commandSwitchToTab8()
{
    switchToTab(8);
    return true;
}

bool MainWindow::commandSwitchToTab9()
{
    switchToTab(9);
    return true;
}

bool MainWindow::commandSwitchToTab10()
{
    switchToTab(10);
    return true;
}

// ---- Windows, files and pages ---------------------------------------------------------

bool MainWindow::commandOpenTutorial()
{
    showTutorial(true, false);
    return true;
}

bool MainWindow::commandRestoreTutorialToDefault()
{
    makeTutorialFile();
    return true;
}

bool MainWindow::commandViewChangelog()
{
    showChangelog();
    return true;
}

bool MainWindow::commandAbout()
{
    emit aboutWindowSignal(settings);
    return true;
}

bool MainWindow::commandCheckForUpdates()
{
    emit checkForUpdatesSignal();
    return true;
}

bool MainWindow::commandOpenPreferenceFileFolder()
{
    // Made from the local path, so that a "#" or "%" in a folder name stays
    // part of the path.
    QDesktopServices::openUrl(QUrl::fromLocalFile(Utilities::getAppDataLocation()));
    return true;
}

bool MainWindow::commandDocumentation()
{
    openVendorPage(QStringLiteral("/documentation/"));
    return true;
}

bool MainWindow::commandReportABug()
{
    openVendorPage(QStringLiteral("/report-a-bug/"));
    return true;
}

bool MainWindow::commandRequestAFeature()
{
    openVendorPage(QStringLiteral("/request-a-feature/"));
    return true;
}

bool MainWindow::commandTakeASurvey()
{
    openVendorPage(QStringLiteral("/survey/"));
    return true;
}

bool MainWindow::commandGeneralFeedbackQuestions()
{
    openVendorPage(QStringLiteral("/contact-us/"));
    return true;
}
