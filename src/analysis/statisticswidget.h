#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtWidgets/QWidget>

#include "rangevector.h"
#include "settings.h"
#include "statistic.h"

class AnalysisTableModel;
class AnalysisTableView;
class QPushButton;
class TableModel;
class ToggleButton;

// The "Statistics" tab of a table's analysis window: descriptive statistics
// of whole table columns, of the selected cells taken together, or of the
// selected cells column by column, one grid column per analysed column and
// one grid row per statistic. It computes only when asked (by the table
// view's statistics commands or its own buttons), and does not follow later
// edits of the table; whole columns of a large table are read beside the
// window, shown as progress that can be stopped. Reads the table model it is given (not
// owned); owns its grid. GUI thread only.
class StatisticsWidget : public QWidget {
    Q_OBJECT

public:
    // What a computation covers.
    enum RangeType : std::int32_t {
        SELECTED_COLUMNS = 0,
        ALL_COLUMNS = 1,
        SELECTED_CELLS = 2,
        SELECTION_BY_COLUMNS = 3,
    };

    StatisticsWidget(TableModel* model, Settings settings, QWidget* parent = nullptr);
    StatisticsWidget(TableModel* model, StatisticsWidget::RangeType type, Settings settings, QWidget* parent = nullptr);

    void populateTableWithStats(StatisticsWidget::RangeType type);
    // What populateTableWithStats(type) weighs for the model as it stands:
    // the memory its numbers (and runs of rows) take beside the table.
    static std::int64_t statisticsFigure(TableModel const& model, StatisticsWidget::RangeType type);
    // Whole model columns; an empty list means the selected columns.
    void populateTableWithStats(std::vector<int> columns);
    // The columns of the last whole-column computation.
    void populateTableWithStats();
    // The selection copied by populateTableWithStats(RangeType).
    void populateTableWithStatsSelectionOnly(bool byColumns);
    // Fills grid column `column` from the values at firstIndex and after.
    void computeAndPopulateColumn(int column, QString const& title, std::vector<QVariant> const& values,
                                  int firstIndex);
    void setValue(StatisticType type, int value);
    void setValue(StatisticType type, double value);

    // The owner keeps the options of every analysis tab in step through
    // these; the second flag is accepted and not used.
    void setUseThousandsSeparators(bool use, bool refresh);
    void setHideColsWithNoData(bool hide, bool refresh);
    void refreshValueDisplay();
    void handleColumnsWithNoData();
    void fitSizesToContents();
    void propagateSettings(Settings settings);

    AnalysisTableModel* gridModel() const { return grid_model; }
    AnalysisTableView* gridView() const { return grid_view; }

signals:
    void destroyedSignal();
    void thousandsSeparatorsToggledSignal(bool use);
    void hideColsWithNoDataToggledSignal(bool hide);

public slots:
    void onCopy();
    void onSelectAll();
    void onCopyAllButtonClicked();
    void onCopySelectedButtonClicked();
    void onRefreshSameColsButtonClicked();
    void onRefreshSelColsButtonClicked();
    void onRefreshAllColsButtonClicked();
    void onRefreshSelectedCellsButtonClicked();
    void onRefreshSelectedCellsByColsButtonClicked();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The statistics of one grid column.
    using Records = std::array<Statistic, kNumStatisticTypes>;

    void setupWidget();
    QWidget* constructButtons();
    void buildTemplateRecords();
    // Runs a computation; one that the system refuses memory ends with the
    // memory message, false back. Each computation works out every grid
    // column before it writes the grid, so that one refused leaves the grid
    // as it was.
    bool runUnlessOutOfMemory(std::function<void()> const& step);
    // Refuses a computation that would hold more than the memory the program
    // can be given, as if the system refused it (std::bad_alloc).
    void weigh(std::int64_t bytes) const;
    // Reads the numbers of a whole model column below its header rows,
    // straight from the table's storage, under its lock: any thread. Gives up
    // once stop is set; reports progress as column done of all.
    void readColumnNumbers(int column, int firstRow, std::vector<double>& numbers, std::atomic<bool> const& stop,
                           std::int64_t done, std::int64_t all) const;
    // The statistics of numbers already read (put in order in part), and of
    // the numbers among values from firstIndex on.
    Records recordsOf(std::vector<double>& numbers);
    // Sets the statistics of the numbers in `filled` (their noData when there
    // are none, the values kept): any thread.
    static void fillRecords(Records& filled, std::vector<double>& numbers);
    Records recordsOfValues(std::vector<QVariant> const& values, int firstIndex);
    // Fills grid column `column`.
    void writeColumn(int column, QString const& title, Records const& column_records);
    void finishComputation();
    bool useThousandsSeparators() const;
    bool hideColsWithNoData() const;

    TableModel* table_model = nullptr;
    AnalysisTableModel* grid_model = nullptr;
    AnalysisTableView* grid_view = nullptr;
    QPushButton* copy_all_button = nullptr;
    QPushButton* copy_selected_button = nullptr;
    QPushButton* refresh_same_cols_button = nullptr;
    QPushButton* refresh_sel_cols_button = nullptr;
    QPushButton* refresh_all_cols_button = nullptr;
    QPushButton* refresh_selected_cells_button = nullptr;
    QPushButton* refresh_selection_by_cols_button = nullptr;
    ToggleButton* use_thousands_separators = nullptr;
    ToggleButton* hide_cols_with_no_data = nullptr;
    std::vector<int> remembered_columns;
    RangeVector selection;
    Settings settings;
    std::array<Statistic, kNumStatisticTypes> records;
};
