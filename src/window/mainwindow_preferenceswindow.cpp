// The preferences window of a main window and the four commands that open
// it. The window's edits come back only through the preference files, which
// this window watches.

#include "mainwindow.h"

#include "preferenceswindow.h"

// Keeps at most one preferences window per main window: the first command builds it, and later
// ones bring the open one forward. Closing deletes it, and the destroyed signal then clears
// preferences_window, so the next command builds a new one.
void MainWindow::openPreferencesWindow()
{
    if (preferences_window) {
        preferences_window->show();
        preferences_window->activateWindow();
        preferences_window->raise();
        return;
    }
    preferences_window = new PreferencesWindow(settings, commands, user_extensions, this);
    preferences_window->setAttribute(Qt::WA_DeleteOnClose);
    preferences_window->resize(850, 600);
    // Centring needs the resize done first: over a main window 1250 wide, the offset is (1250 -
    // 850) / 2 = 200.
    preferences_window->move(mainWinX() + (width() - preferences_window->width()) / 2,
                             mainWinY() + (height() - preferences_window->height()) / 2);
    connect(preferences_window, &QObject::destroyed, this, &MainWindow::onPreferencesWindowClosed);
    connect(preferences_window, &PreferencesWindow::openFileMetadataSignal, this, &MainWindow::openFileMetadataSlot);
    preferences_window->show();
    preferences_window->propagateSettings(settings);
    preferences_window->activateWindow();
}

void MainWindow::onPreferencesWindowClosed()
{
    // destroyed is emitted from the QObject destructor, when the PreferencesWindow part is already
    // gone, so the slot touches only the pointer.
    preferences_window = nullptr;
}

bool MainWindow::commandPreferences()
{
    openPreferencesWindow();
    return true;
}

bool MainWindow::commandEditSettings()
{
    openPreferencesWindow();
    preferences_window->openTab(PreferencesWindow::SETTINGS_TAB);
    return true;
}

bool MainWindow::commandEditKeyboardShortcuts()
{
    openPreferencesWindow();
    preferences_window->openTab(PreferencesWindow::SHORTCUTS_TAB);
    return true;
}

bool MainWindow::commandEditFileExtensionOptions()
{
    openPreferencesWindow();
    // Both paths through openPreferencesWindow leave preferences_window set, so it can be used
    // unchecked.
    preferences_window->openTab(PreferencesWindow::FILE_EXTENSIONS_TAB);
    return true;
}
