#pragma once

#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include "findreplacequery.h"
#include "settings.h"
#include "theme.h"

class LineEdit;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;

// The find/replace bar under the table area, in which the user composes a
// find or replace request. It does not search: it turns its fields and
// toggles into a FindReplaceQuery, emits every change as a live query for the
// highlighting, and its buttons emit the request for the window's command
// slots, which read it back with getFindReplaceQuery. The histories of the
// texts actually searched for live as long as the bar and are never saved.
// The application style sheet selects it by its class name. Owned by the main
// window; GUI thread only.
class FindReplaceWidget : public QWidget {
    Q_OBJECT

public:
    explicit FindReplaceWidget(QWidget* parent = nullptr);
    ~FindReplaceWidget() override;

    void setFindConfiguration();
    void setReplaceConfiguration();
    // With true the texts come from the fields, with false from the newest
    // history entries (empty without one).
    FindReplaceQuery getFindReplaceQuery(bool from_fields) const;
    // Pushes both texts onto the histories, always, and sets the toggles
    // (each toggle that changes emits a live query). The fields stay.
    void setFindReplaceQuery(FindReplaceQuery query);
    void emitFindReplaceQuery();
    void addFindStringToList();
    void addReplaceStringToList();
    void noMatch(QString find_text);
    // Shows why the find text cannot be searched (a pattern that does not
    // compile), in the message line.
    void queryError(QString const& reason);
    void setTheme(Theme theme);
    void propagateSettings(Settings new_settings);

    std::int32_t getMode() const { return mode; }
    QStringList const& getFindHistory() const { return find_history; }
    QStringList const& getReplaceHistory() const { return replace_history; }

    LineEdit* find_edit = nullptr;
    LineEdit* replace_edit = nullptr;
    QPushButton* case_sensitive_button = nullptr;
    QPushButton* regex_button = nullptr;
    QPushButton* whole_word_button = nullptr;
    QPushButton* whole_cell_button = nullptr;
    // The "In Selected Cells" option, which the window sets when it opens
    // the bar.
    QPushButton* in_selected_cells_button = nullptr;
    QPushButton* highlight_matches_button = nullptr;
    QPushButton* preview_replace_button = nullptr;
    QPushButton* find_next_button = nullptr;
    QPushButton* find_prev_button = nullptr;
    QPushButton* find_all_button = nullptr;
    QPushButton* replace_next_button = nullptr;
    QPushButton* replace_prev_button = nullptr;
    QPushButton* replace_all_button = nullptr;
    QPushButton* close_button = nullptr;
    QLabel* message_label = nullptr;

signals:
    void closedSignal();
    void closeButtonClickedSignal();
    void findNextMatchButtonClickedSignal(FindReplaceQuery query);
    void findPrevMatchClickedSignal(FindReplaceQuery query);
    void findAllButtonClickedSignal(FindReplaceQuery query);
    void replaceNextMatchButtonClickedSignal(FindReplaceQuery query);
    void replacePrevButtonClickedSignal(FindReplaceQuery query);
    void replaceAllButtonClickedSignal(FindReplaceQuery query);
    void findReplaceQuerySignal(FindReplaceQuery query);

public slots:
    void onCaseSensitiveButtonToggled(bool enabled);
    void onRegexButtonToggled(bool enabled);
    void onWholeWordButtonToggled(bool enabled);
    void onWholeCellButtonToggled(bool enabled);
    void onInSelectedCellsButtonToggled(bool enabled);
    void onHighlightMatchesButtonToggled(bool enabled);
    void onPreviewReplaceButtonToggled(bool enabled);
    void onFindNextMatchButtonClicked();
    void onFindPrevMatchClicked();
    void onFindAllButtonClicked();
    void onReplaceNextMatchButtonClicked();
    void onReplacePrevButtonClicked();
    void onReplaceAllButtonClicked();
    void onFindEdited();
    void onReplaceEdited();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setupFields();
    void setupToggles();
    void setupButtons();
    void setupMessageAndClose();
    void fillOptionsRow();
    void fillFindRow();
    void fillReplaceRow();
    void showReplaceRow(bool show);
    // Takes the rows out of the main layout, keeping them, and installs a
    // new, empty main layout.
    void rebuildMainLayout();
    // The toggle an Alt or Alt+Shift key flips, or null.
    QPushButton* toggleForKey(int key, Qt::KeyboardModifiers modifiers) const;

    std::int32_t mode = FindReplaceQuery::NO_QUERY;
    QVBoxLayout* main_layout = nullptr;
    QHBoxLayout* options_row = nullptr;
    QHBoxLayout* find_row = nullptr;
    QHBoxLayout* replace_row = nullptr;
    QSpacerItem* spacer = nullptr;
    QStringList find_history;
    QStringList replace_history;
    Settings settings;
};
