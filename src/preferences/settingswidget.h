#pragma once

#include <map>
#include <vector>

#include <QtWidgets/QScrollArea>

#include "preferencepage.h"
#include "settings.h"

class QLineEdit;
class QPushButton;
class QTableWidget;
class SearchEdit;

// The "Settings" page of the preferences window: every setting of the
// settings file in two tables (global settings and the defaults of new
// tables), each row with its name, an editor chosen by the setting's data
// type and a "Default" button, under a fuzzy search box. The page writes
// nothing until the window calls apply(), which rewrites "Settings
// (User).csv" from the editors.
//
// The page works on its own copy of the settings records, so "Default" and
// "Restore Default Settings" reach the main window only through an applied
// file. Owned by the preferences window; GUI thread only.
class SettingsWidget : public QScrollArea {
    Q_OBJECT

public:
    SettingsWidget(Settings const& settings, QWidget* parent = nullptr);
    ~SettingsWidget() override;

    // Takes a new copy of the settings and its theme. The editors keep what
    // they show.
    void propagateSettings(Settings settings);
    void setTheme(Theme theme);
    // Stores every editor's value into its setting and rewrites the file.
    void apply();

    // The page's parts, for the window and for tests.
    QTableWidget* globalTable() const { return global_table; }
    QTableWidget* tableSettingsTable() const { return table_settings_table; }
    SearchEdit* searchEdit() const { return search_edit; }
    QPushButton* restoreDefaultsButton() const { return restore_defaults_button; }
    Settings const& pageSettings() const { return settings; }
    // The row of the setting of that name and its table, or -1 and null.
    int rowOf(QString const& name, QTableWidget** table) const;

signals:
    void updateSignal();
    void openFileMetadataSignal();

public slots:
    void onTextEditorButtonPressed();
    void onDefaultButtonClicked();
    void onRestoreDefaultsButtonClicked();
    void onSearchTextChanged(QString const& str);

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    void setupWidget();
    void fillRows();
    QTableWidget* makeSettingsTable(ScopeType scope);
    QWidget* makeUserValueWidget(Setting const* setting);
    void userValue(Setting* setting, QWidget* editor);
    // What the editor shows, as one text, to tell whether the user changed it.
    QString editorState(Setting const* setting, QWidget const* editor) const;
    void rememberShownState(Setting const* setting, QWidget const* editor);
    // Stores the editor's value unless it still shows what the page put into
    // it: a fallback shown for a value it cannot show (a font family that is
    // not installed, the family part of a font with further fields) must not
    // replace the value. Spin boxes always store, clamped to their range.
    void storeIfChanged(Setting* setting, QWidget* editor);
    void setUserValue(Setting const* setting, int row);
    void fitSizesToContents(QTableWidget* table);
    std::vector<Setting*>& rowsOf(ScopeType scope);

    QWidget* contents_widget = nullptr;
    SearchEdit* search_edit = nullptr;
    QTableWidget* global_table = nullptr;
    QTableWidget* table_settings_table = nullptr;
    QLineEdit* file_path_edit = nullptr;
    QPushButton* restore_defaults_button = nullptr;
    std::vector<Setting*> global_rows;
    std::vector<Setting*> table_rows;
    // Each editor's state as the page last set it (built, "Default", "Restore
    // Default Settings", apply).
    std::map<QWidget const*, QString> shown_states;
    PreferencePage::SearchTags tags;
    int rest_height = 0;
    Settings settings;
};
