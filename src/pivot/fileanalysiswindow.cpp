#include "fileanalysiswindow.h"

#include <algorithm>

#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include "columnanalysiswidget.h"
#include "pivottablewidget.h"
#include "statisticswidget.h"
#include "uniquevalueswidget.h"

FileAnalysisWindow::FileAnalysisWindow(TableModel* model, Settings settings, QWidget* parent)
    : QWidget(parent)
    , table_model(model)
{
    statistics_widget = new StatisticsWidget(table_model, settings);
    column_analysis_widget = new ColumnAnalysisWidget(table_model, settings);
    unique_values_widget = new UniqueValuesWidget(table_model, settings);
    pivot_table_widget = new PivotTableWidget(table_model, settings);

    tab_widget = new QTabWidget;
    tab_widget->addTab(statistics_widget, QStringLiteral("Statistics"));
    tab_widget->addTab(column_analysis_widget, QStringLiteral("Column Analysis"));
    tab_widget->addTab(unique_values_widget, QStringLiteral("Unique Values"));
    tab_widget->addTab(pivot_table_widget, QStringLiteral("Pivot Table"));
    tab_widget->setCurrentIndex(0);

    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(tab_widget);
    setLayout(layout);

    propagateSettings(settings);
    // Never narrower than the widest fixed contents of a tab (the pivot
    // page's control strip): a narrower window would cut them off.
    setMinimumSize(std::max(40, layout->minimumSize().width()), 40);

    connect(statistics_widget, SIGNAL(thousandsSeparatorsToggledSignal(bool)), this,
            SLOT(onUseThousandsSeparatedToggled(bool)));
    connect(column_analysis_widget, SIGNAL(thousandsSeparatorsToggledSignal(bool)), this,
            SLOT(onUseThousandsSeparatedToggled(bool)));
    connect(unique_values_widget, SIGNAL(thousandsSeparatorsToggledSignal(bool)), this,
            SLOT(onUseThousandsSeparatedToggled(bool)));
    connect(pivot_table_widget, SIGNAL(thousandsSeparatorsToggledSignal(bool)), this,
            SLOT(onUseThousandsSeparatedToggled(bool)));
    connect(statistics_widget, SIGNAL(hideColsWithNoDataToggledSignal(bool)), this,
            SLOT(onHideColsWithNoDataToggled(bool)));
    connect(unique_values_widget, SIGNAL(excludeEmptyCellsToggledSignal(bool)), this,
            SLOT(onExcludeEmptyCellsToggled(bool)));
}

void FileAnalysisWindow::openTab(FileAnalysisWindow::TabType tab)
{
    if (tab == NO_TAB || tab < STATISTICS_TAB || tab > PIVOT_TABLE_TAB)
        return;
    tab_widget->setCurrentIndex(int(tab));
}

void FileAnalysisWindow::onCopy()
{
    switch (tab_widget->currentIndex()) {
    case STATISTICS_TAB:
        statistics_widget->onCopy();
        break;
    case COLUMN_ANALYSIS_TAB:
        column_analysis_widget->onCopy();
        break;
    case UNIQUE_VALUES_TAB:
        unique_values_widget->onCopy();
        break;
    default:
        break;
    }
}

void FileAnalysisWindow::onSelectAll()
{
    switch (tab_widget->currentIndex()) {
    case STATISTICS_TAB:
        statistics_widget->onSelectAll();
        break;
    case COLUMN_ANALYSIS_TAB:
        column_analysis_widget->onSelectAll();
        break;
    case UNIQUE_VALUES_TAB:
        unique_values_widget->onSelectAll();
        break;
    default:
        break;
    }
}

void FileAnalysisWindow::setUseThousandsSeparators(bool use, bool emit_signal, bool refresh)
{
    statistics_widget->setUseThousandsSeparators(use, refresh);
    column_analysis_widget->setUseThousandsSeparators(use, refresh);
    unique_values_widget->setUseThousandsSeparators(use, refresh);
    pivot_table_widget->setUseThousandsSeparators(use, refresh);
    if (emit_signal)
        emit thousandsSeparatorsToggledSignal(use);
}

void FileAnalysisWindow::setHideColsWithNoData(bool hide, bool emit_signal, bool refresh)
{
    statistics_widget->setHideColsWithNoData(hide, refresh);
    if (emit_signal)
        emit hideColsWithNoDataToggledSignal(hide);
}

void FileAnalysisWindow::setExcludeEmptyCells(bool exclude, bool emit_signal, bool refresh)
{
    unique_values_widget->setExcludeEmptyCells(exclude, refresh);
    if (emit_signal)
        emit excludeEmptyCellsToggledSignal(exclude);
}

void FileAnalysisWindow::onUseThousandsSeparatedToggled(bool value)
{
    setUseThousandsSeparators(value, true, true);
}

void FileAnalysisWindow::onHideColsWithNoDataToggled(bool value)
{
    setHideColsWithNoData(value, true, true);
}

void FileAnalysisWindow::onExcludeEmptyCellsToggled(bool value)
{
    setExcludeEmptyCells(value, true, true);
}

void FileAnalysisWindow::propagateSettings(Settings settings)
{
    statistics_widget->propagateSettings(settings);
    column_analysis_widget->propagateSettings(settings);
    unique_values_widget->propagateSettings(settings);
    pivot_table_widget->propagateSettings(settings);
}
