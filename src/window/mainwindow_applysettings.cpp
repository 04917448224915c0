// Handing the window's settings to everything that shows them: the panels,
// the tables, the menu bar and, through setThemeSignal, the application.

#include "mainwindow.h"

#include <QtGui/QAction>

#include "filemetadatawidget.h"
#include "findreplacewidget.h"
#include "findresultswidget.h"
#include "paneview.h"
#include "preferenceswindow.h"
#include "sidebar.h"
#include "tabbar.h"
#include "tutorialwindow.h"

void MainWindow::propagateSettings()
{
    // The application sets the flag before it migrates the preference files
    // at start-up; the reloads the migration causes apply the settings later.
    if (ignore_preference_change) {
        ignore_preference_change = false;
        return;
    }

    if (current_tab_bar)
        showTabBar(settings.getValueBool(SettingType::SHOW_TAB_BAR), false);
    if (side_bar)
        showSideBar(settings.getValueBool(SettingType::SHOW_SIDE_BAR), false);
    if (file_metadata_widget)
        showMetadata(settings.getValueBool(SettingType::SHOW_FILE_METADATA), false);

    Theme const theme = settings.getTheme();
    emit setThemeSignal(theme);

    applyCheckForUpdatesSetting();

    // Each panel gets a handle on the window's records: a new handle is what
    // makes it apply the values again.
    if (find_replace_widget)
        find_replace_widget->propagateSettings(settings);
    if (find_results_widget)
        find_results_widget->propagateSettings(settings);
    if (side_bar)
        side_bar->propagateSettings(settings);
    if (file_metadata_widget)
        file_metadata_widget->propagateSettings(settings);
    if (current_tab_bar)
        current_tab_bar->propagateSettings(settings);
    if (current_pane_view)
        current_pane_view->propagateSettings(settings);
    if (preferences_window)
        preferences_window->propagateSettings(settings);

    setTheme(theme);
}

void MainWindow::applyCheckForUpdatesSetting()
{
    // Hidden from the command palette as well as from the menu.
    bool const check_for_updates = settings.getValueBool(SettingType::ENABLE_CHECK_FOR_UPDATES);
    if (!commands.checkForUpdates.action)
        return;
    commands.checkForUpdates.action->setVisible(check_for_updates);
    commands.checkForUpdates.show_in_launcher = check_for_updates;
    for (Command& command : commands.command_list) {
        if (command.action == commands.checkForUpdates.action)
            command.show_in_launcher = check_for_updates;
    }
}

void MainWindow::setTheme(Theme theme)
{
    // The tutorial's instructions are rich text coloured by the theme.
    if (tutorial_window)
        tutorial_window->loadTutorialInstructions(theme);
}
