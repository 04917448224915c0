#pragma once

#include <vector>

#include <QtWidgets/QScrollArea>

#include "findresult.h"
#include "range.h"
#include "settings.h"
#include "theme.h"

// The list of find-all results below the table area: a heading with the
// number of matches and one line per match; a click on a line reports the
// match. The application style sheet selects it by its class name. Owned by
// the main window; GUI thread only.
// Not built yet: it keeps the results it is given and shows nothing.
class FindResultsWidget : public QScrollArea {
    Q_OBJECT

public:
    explicit FindResultsWidget(QWidget* parent = nullptr);

    // Builds the inner widgets on the first call only.
    void setup();
    void setResults(std::vector<FindResult> new_results);
    std::vector<FindResult> const& getResults() const { return results; }
    void setTheme(Theme theme);
    void propagateSettings(Settings new_settings);

signals:
    void findAllResultSelected(Range range);

public slots:
    void onCellClicked(int row, int column);

private:
    std::vector<FindResult> results;
    Settings settings;
    bool is_set_up = false;
};
