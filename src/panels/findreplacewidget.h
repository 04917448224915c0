#pragma once

#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include "findreplacequery.h"
#include "settings.h"
#include "theme.h"

class QPushButton;

// The find/replace bar under the table area, in which the user composes a
// find or replace request. The window's command slots read the request back
// with getFindReplaceQuery. The application style sheet selects it by its
// class name. Owned by the main window; GUI thread only.
// Not built yet: the bar has no fields or buttons, and every operation only
// keeps what it is given.
class FindReplaceWidget : public QWidget {
    Q_OBJECT

public:
    explicit FindReplaceWidget(QWidget* parent = nullptr);

    void setFindConfiguration();
    void setReplaceConfiguration();
    // With true the texts come from the fields, with false from the newest
    // history entries.
    FindReplaceQuery getFindReplaceQuery(bool from_fields) const;
    void setFindReplaceQuery(FindReplaceQuery query);
    void emitFindReplaceQuery();
    void addFindStringToList();
    void addReplaceStringToList();
    void noMatch(QString find_text);
    void setTheme(Theme theme);
    void propagateSettings(Settings new_settings);

    // The "In Selected Cells" option, which the window sets when it opens the
    // bar. Null until the bar is built.
    QPushButton* in_selected_cells_button = nullptr;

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

private:
    std::int32_t mode = FindReplaceQuery::NO_QUERY;
    QStringList find_history;
    QStringList replace_history;
    Settings settings;
};
