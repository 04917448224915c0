#pragma once

#include <vector>

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtWidgets/QScrollArea>

#include "findresult.h"
#include "range.h"
#include "settings.h"
#include "theme.h"

class FindAllResultsMainWidget;
class FindResultsModel;
class QTableView;
class QVBoxLayout;

// The list of find-all results below the table area: a heading with the
// number of matches and one line per match with its row, column and text; a
// click on a line reports the match's range (user index space). The lines
// come from a model, so any number of results is cheap to show. Up to the
// widget height Qt allows, the table is as tall as its lines and the scroll
// area scrolls it; beyond that the table scrolls its own uniform lines, so
// that every result stays reachable. The application style sheet selects it
// by its class name. Owned by the main window; GUI thread only.
class FindResultsWidget : public QScrollArea {
    Q_OBJECT

public:
    explicit FindResultsWidget(QWidget* parent = nullptr);
    ~FindResultsWidget() override;

    // Builds the inner widgets on the first call only.
    void setup();
    bool isSetUp() const { return is_set_up; }
    // setup() must have run.
    void setResults(std::vector<FindResult> new_results);
    std::vector<FindResult> const& getResults() const;
    void setTheme(Theme theme);
    void propagateSettings(Settings new_settings);

    // Null until setup().
    QTableView* getTable() const { return results_table; }
    // Whether the table scrolls its own lines (too many for a widget as tall
    // as all of them).
    bool tableScrollsItself() const { return table_scrolls_itself; }

    static constexpr int row_height = 12;

signals:
    void findAllResultSelected(Range range);

public slots:
    void onCellClicked(int row, int column);

private:
    QTableView* results_table = nullptr;
    FindResultsModel* results_model = nullptr;
    FindAllResultsMainWidget* main_widget = nullptr;
    QVBoxLayout* main_layout = nullptr;
    QColor text_color;
    QColor chosen_line_color;
    QFont font;
    bool is_set_up = false;
    bool table_scrolls_itself = false;
    Settings settings;
};
