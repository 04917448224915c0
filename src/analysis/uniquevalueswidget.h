#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include "filterdata.h"
#include "range.h"
#include "settings.h"

class AnalysisTableModel;
class AnalysisTableView;
class QPushButton;
class TableModel;
class ToggleButton;

// The "Unique Values" tab of a table's analysis window: every distinct text
// of one table column with its count, its share of the counted cells and a
// bar, sortable by any of the four grid columns. The values selected in the
// list become a filter on that column (keeping them or dropping them), and
// the column's filter can be removed again. It counts only when a command, a
// button or a header double click asks, and does not follow later edits of
// the table; a large column is counted beside the window, shown as progress
// that can be stopped. Reads the table model it is given (not owned);
// owns its grid. The application style sheet selects it by its class name.
// GUI thread only.
class UniqueValuesWidget : public QWidget {
    Q_OBJECT

public:
    // One distinct text of the counted column.
    struct UniqueValue {
        QString value;
        std::int32_t count = 0;
        double percentage = 0.0;
    };

    // Accepted and ignored: a count always takes the current cell's column.
    enum ColumnRangeType : std::int32_t {
        SELECTED_COLUMNS = 0,
    };

    UniqueValuesWidget(TableModel* model, Settings settings, QWidget* parent = nullptr);
    UniqueValuesWidget(TableModel* model, UniqueValuesWidget::ColumnRangeType type, Settings settings,
                       QWidget* parent = nullptr);

    void populateTableWithValues(UniqueValuesWidget::ColumnRangeType type);
    void populateTableWithValues(int column);
    void refreshCountColumn();
    void sortColumn(int column);
    void filterInSelectedValues();
    void filterOutSelectedValues();
    void removeFilter();

    void setUseThousandsSeparators(bool use, bool refresh);
    void setExcludeEmptyCells(bool exclude, bool refresh);
    void propagateSettings(Settings settings);
    void setTheme(Theme theme);
    void fitSizesToContents();

    AnalysisTableModel* gridModel() const { return grid_model; }
    AnalysisTableView* gridView() const { return grid_view; }
    std::vector<UniqueValue> const& uniqueValues() const { return unique_values; }
    // The analysed model column; none before the first count.
    std::optional<int> analysedColumn() const { return column; }

signals:
    void destroyedSignal();
    void includeFilterInListSignal(FilterData filter);
    void removeFilterSignal(Range range);
    void thousandsSeparatorsToggledSignal(bool use);
    void excludeEmptyCellsToggledSignal(bool hide);

public slots:
    void onCopy();
    void onSelectAll();
    void onCopyAllButtonClicked();
    void onCopySelectedButtonClicked();
    void onRefreshSameColsButtonClicked();
    void onRefreshSelColsButtonClicked();
    void onFilterInSelValsButtonClicked();
    void onFilterOutSelValsButtonClicked();
    void onRemoveFilterButtonClicked();
    void onHorizontalSectionDoubleClicked(int col);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Sort directions.
    static constexpr std::int32_t kAscending = 0;
    static constexpr std::int32_t kDescending = 1;
    static constexpr std::int32_t kUnsorted = 2;

    void setupWidget();
    QWidget* constructButtons();
    // Runs a step of a count, sort or filter; one that the system refuses
    // memory ends with the memory message naming action, false back.
    bool runUnlessOutOfMemory(QString const& action, std::function<void()> const& step);
    // Counts the column's texts below the header rows into values, in
    // descending order of their UTF-16 code units, with the largest count,
    // straight from the table's storage under its lock: any thread. The
    // empty texts are left out with excludeEmpty. Gives up, with no values,
    // once stop is set. besideBytes: what the count holds beside its own (a
    // window made for it), weighed with it.
    void countValues(int column, bool excludeEmpty, std::int64_t besideBytes, std::atomic<bool> const& stop,
                     std::vector<UniqueValue>& values, std::int32_t& largest) const;
    void setHeaderTexts();
    // Writes a row of grid for each of values, largest being the largest
    // count; percentages with `percentText`. With stop, looks at it as it
    // goes and gives up, false back, once it is set. Any thread, for a grid
    // of its own.
    template <typename PercentText>
    static bool writeRows(AnalysisTableModel& grid, std::vector<UniqueValue> const& values, std::int32_t largest,
                          PercentText&& percentText, std::atomic<bool> const* stop = nullptr);
    // Writes the count of each of values in the locale's form, with group
    // separators when group is set, into grid's Count column. Any thread,
    // for a grid of its own.
    static void writeCountTexts(AnalysisTableModel& grid, std::vector<UniqueValue> const& values, bool group);
    // Shows the Count texts just written: the view hears of them, and the
    // grid is fitted to them.
    void countColumnWritten();
    // The filter of the selected values: each term escaped and lower-cased,
    // with `prefix`, joined by `joiner`.
    void emitFilterOfSelectedValues(QString const& prefix, QString const& joiner);
    bool useThousandsSeparators() const;
    bool excludeEmptyCells() const;

    TableModel* table_model = nullptr;
    AnalysisTableModel* grid_model = nullptr;
    AnalysisTableView* grid_view = nullptr;
    QPushButton* copy_all_button = nullptr;
    QPushButton* copy_selected_button = nullptr;
    QPushButton* refresh_same_col_button = nullptr;
    QPushButton* refresh_sel_col_button = nullptr;
    QPushButton* filter_in_button = nullptr;
    QPushButton* filter_out_button = nullptr;
    QPushButton* remove_filter_button = nullptr;
    ToggleButton* use_thousands_separators = nullptr;
    ToggleButton* exclude_empty_cells = nullptr;
    std::optional<int> column;
    QString title;
    std::vector<UniqueValue> unique_values;
    std::int32_t sort_column = -1;
    std::int32_t sort_direction = kUnsorted;
    std::int32_t largest_count = 0;
    QColor background_color;
    QColor histogram_bar_color;
    Settings settings;
};
