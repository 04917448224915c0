#pragma once

#include <cstdint>

#include <QtWidgets/QWidget>

#include "settings.h"

class ColumnAnalysisWidget;
class PivotTableWidget;
class QTabWidget;
class StatisticsWidget;
class TableModel;
class UniqueValuesWidget;

// The analyses of one open table in four tabs: statistics, column analysis,
// unique values and pivot tables. It computes nothing itself: it selects
// tabs, forwards Copy and Select All to the current tab, hands settings to
// every tab and keeps the three display options of the tabs in step,
// reporting each change to its owner, which stores the option. Made without
// a parent by whoever opens it for the table's view; the table model is not
// owned. The application style sheet selects it by its class name. GUI thread
// only.
class FileAnalysisWindow : public QWidget {
    Q_OBJECT

public:
    // The tab to show; the values 0 to 3 are the tab positions.
    enum TabType : std::int32_t {
        STATISTICS_TAB = 0,
        COLUMN_ANALYSIS_TAB = 1,
        UNIQUE_VALUES_TAB = 2,
        PIVOT_TABLE_TAB = 3,
        NO_TAB = 4,
    };

    FileAnalysisWindow(TableModel* model, Settings settings, QWidget* parent = nullptr);

    void openTab(FileAnalysisWindow::TabType tab);
    void setUseThousandsSeparators(bool use, bool emit_signal, bool refresh);
    void setHideColsWithNoData(bool hide, bool emit_signal, bool refresh);
    void setExcludeEmptyCells(bool exclude, bool emit_signal, bool refresh);

    QTabWidget* getTabWidget() const { return tab_widget; }
    StatisticsWidget* getStatisticsWidget() const { return statistics_widget; }
    ColumnAnalysisWidget* getColumnAnalysisWidget() const { return column_analysis_widget; }
    UniqueValuesWidget* getUniqueValuesWidget() const { return unique_values_widget; }
    PivotTableWidget* getPivotTableWidget() const { return pivot_table_widget; }

public slots:
    void onCopy();
    void onSelectAll();
    void propagateSettings(Settings settings);
    void onUseThousandsSeparatedToggled(bool value);
    void onHideColsWithNoDataToggled(bool value);
    void onExcludeEmptyCellsToggled(bool value);

signals:
    void thousandsSeparatorsToggledSignal(bool use);
    void hideColsWithNoDataToggledSignal(bool hide);
    void excludeEmptyCellsToggledSignal(bool exclude);

private:
    TableModel* table_model = nullptr;
    QTabWidget* tab_widget = nullptr;
    StatisticsWidget* statistics_widget = nullptr;
    ColumnAnalysisWidget* column_analysis_widget = nullptr;
    UniqueValuesWidget* unique_values_widget = nullptr;
    PivotTableWidget* pivot_table_widget = nullptr;
};
