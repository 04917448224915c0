#pragma once

#include <QtWidgets/QScrollArea>

#include "commands.h"
#include "preferencepage.h"
#include "settings.h"

class LineEdit;
class QPushButton;
class QTableWidget;
class SearchEdit;

// The "Keyboard Shortcuts" page of the preferences window: every command
// with its shortcut text in an editable field and a "Default" button, under
// a fuzzy search box. Before the window applies anything it asks the page
// whether the edited texts give one key to several commands whose contexts
// overlap (checkRedundantShortcuts). apply() stores the texts into the
// commands, gives their actions (shared with the main window that opened the
// preferences) the new shortcuts and rewrites "Shortcuts (User).csv".
// Owned by the preferences window; GUI thread only.
class ShortcutsWidget : public QScrollArea {
    Q_OBJECT

public:
    ShortcutsWidget(Settings const& settings, Commands const& commands, QWidget* parent = nullptr);
    ~ShortcutsWidget() override;

    void propagateSettings(Settings settings);
    void setTheme(Theme theme);
    // False when commands share a key and the user chose to fix them; the
    // closing flag picks the wording of the question.
    bool checkRedundantShortcuts(bool closing);
    void apply();

    // The page's parts, for the window and for tests.
    QTableWidget* table() const { return shortcuts_table; }
    SearchEdit* searchEdit() const { return search_edit; }
    QPushButton* restoreDefaultsButton() const { return restore_defaults_button; }
    Commands const& pageCommands() const { return commands; }
    // The field of the command of that name, or null.
    LineEdit* fieldOf(QString const& name) const;

signals:
    void updateSignal();

public slots:
    void onDefaultButtonClicked();
    void onRestoreDefaultsButtonClicked();
    void onSearchTextChanged(QString const& str);

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    void setupWidget();
    void makeShortcutsTable();
    void userValue(Command& command, QString const& text);
    void setUserValue(Command const& command, int row);
    void fitSizesToContents(QTableWidget* table);
    QString fieldText(int row) const;

    QWidget* contents_widget = nullptr;
    SearchEdit* search_edit = nullptr;
    QTableWidget* shortcuts_table = nullptr;
    QPushButton* restore_defaults_button = nullptr;
    Commands commands;
    PreferencePage::SearchTags tags;
    int rest_height = 0;
    Settings settings;
};
