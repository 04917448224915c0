#include "findresultswidget.h"

FindResultsWidget::FindResultsWidget(QWidget* parent)
    : QScrollArea(parent)
{
}

void FindResultsWidget::setup()
{
    is_set_up = true;
}

void FindResultsWidget::setResults(std::vector<FindResult> new_results)
{
    results = std::move(new_results);
}

void FindResultsWidget::setTheme(Theme theme)
{
    Q_UNUSED(theme);
}

void FindResultsWidget::propagateSettings(Settings new_settings)
{
    settings = new_settings;
}

void FindResultsWidget::onCellClicked(int row, int column)
{
    Q_UNUSED(row);
    Q_UNUSED(column);
}
