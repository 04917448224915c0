#pragma once

#include <vector>

#include <QtWidgets/QWidget>

#include "commands.h"
#include "extensiondata.h"
#include "settings.h"

class FileExtensionsWidget;
class QPushButton;
class QTabWidget;
class SettingsWidget;
class ShortcutsWidget;

// The tool window in which the user edits the three preference files, one
// page per file in a tab widget, with "Cancel", "Apply" and "OK" below. It
// remembers which pages changed and asks those pages to write their files;
// it tells the main window nothing itself: the main window watches the files.
// Owned by the main window that opened it (deleted on close); GUI thread
// only.
class PreferencesWindow : public QWidget {
    Q_OBJECT

public:
    enum TabType {
        SETTINGS_TAB = 0,
        SHORTCUTS_TAB = 1,
        FILE_EXTENSIONS_TAB = 2,
    };

    PreferencesWindow(Settings const& settings, Commands const& commands, std::vector<ExtensionData> const& extensions,
                      QWidget* parent = nullptr);
    ~PreferencesWindow() override;

    void openTab(PreferencesWindow::TabType tab);
    // Writes the changed pages; true when the duplicate-shortcut check let
    // the shortcuts through. closing is true for "OK".
    bool apply(bool closing);
    void activateWindow();
    void giveFocusToActiveTab();
    void propagateSettings(Settings settings);

    // The window's parts, for the main window and tests.
    QTabWidget* tabWidget() const { return tab_widget; }
    QPushButton* cancelButton() const { return cancel_button; }
    QPushButton* okButton() const { return ok_button; }
    QPushButton* applyButton() const { return apply_button; }
    SettingsWidget* settingsPage() const { return settings_widget; }
    ShortcutsWidget* shortcutsPage() const { return shortcuts_widget; }
    FileExtensionsWidget* fileExtensionsPage() const { return file_extensions_widget; }
    bool isSettingsChanged() const { return settingsChanged; }
    bool isShortcutsChanged() const { return shortcutsChanged; }
    bool isExtensionsChanged() const { return extensionsChanged; }

signals:
    void openFileMetadataSignal();

public slots:
    void onSettingsUpdated();
    void onShortcutsUpdated();
    void onPreferencesUpdated();
    void onOkClicked();
    void onApplyClicked();
    void onCancelClicked();

private:
    QTabWidget* tab_widget = nullptr;
    QPushButton* cancel_button = nullptr;
    QPushButton* ok_button = nullptr;
    QPushButton* apply_button = nullptr;
    SettingsWidget* settings_widget = nullptr;
    ShortcutsWidget* shortcuts_widget = nullptr;
    FileExtensionsWidget* file_extensions_widget = nullptr;
    bool settingsChanged = false;
    bool shortcutsChanged = false;
    bool extensionsChanged = false;
};
