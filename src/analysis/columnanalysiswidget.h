#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include "columnanalysis.h"
#include "settings.h"

class AnalysisTableModel;
class AnalysisTableView;
class QPushButton;
class TableModel;
class ToggleButton;
namespace MemoryGuard {
class Claim;
}

// The "Column Analysis" tab of a table's analysis window: for each analysed
// column, how many fields lie below the header rows, how many are filled and
// how many empty, the share of filled ones, the shortest and longest filled
// text and the kinds of data found; one grid column per analysed column, one
// grid row per analysis. It computes synchronously, only when asked (by the
// table view's column analysis commands or its own buttons), and does not
// follow later edits of the table. Reads the table model it is given (not
// owned); owns its grid. GUI thread only.
class ColumnAnalysisWidget : public QWidget {
    Q_OBJECT

public:
    enum ColumnRangeType : std::int32_t {
        SELECTED_COLUMNS = 0,
        ALL_COLUMNS = 1,
    };

    ColumnAnalysisWidget(TableModel* model, Settings settings, QWidget* parent = nullptr);
    ColumnAnalysisWidget(TableModel* model, ColumnAnalysisWidget::ColumnRangeType type, Settings settings,
                         QWidget* parent = nullptr);

    void populateTableWithAnalysis(ColumnAnalysisWidget::ColumnRangeType type);
    // About the least the analysis of the model's first column weighs, read
    // before any is: what an analysis weighs before it is begun.
    static std::int64_t firstColumnFigure(TableModel const& model);
    // Model columns, in the order given; an empty list means the selected
    // columns.
    void populateTableWithAnalysis(std::vector<int> columns);
    void setValue(AnalysisType type, int value);
    void setValue(AnalysisType type, double value);
    void setValue(AnalysisType type, QString value);

    void refreshValueDisplay();
    void fitSizesToContents();
    void setUseThousandsSeparators(bool use, bool refresh);
    void propagateSettings(Settings settings);

    AnalysisTableModel* gridModel() const { return grid_model; }
    AnalysisTableView* gridView() const { return grid_view; }
    std::vector<int> const& rememberedColumns() const { return remembered_columns; }

signals:
    void destroyedSignal();
    void thousandsSeparatorsToggledSignal(bool use);

public slots:
    void onCopy();
    void onSelectAll();
    void onCopyAllButtonClicked();
    void onCopySelectedButtonClicked();
    void onRefreshSameColsButtonClicked();
    void onRefreshSelColsButtonClicked();
    void onRefreshAllColsButtonClicked();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The analyses of one grid column.
    using Records = std::array<ColumnAnalysis, kNumAnalysisTypes>;

    void setupWidget();
    QWidget* constructButtons();
    void buildTemplateRecords();
    // Fills the template records from one model column; refused
    // (std::bad_alloc) when what it holds would not fit in the claim's room.
    // besideBytes: what the analysis holds beside the column's own figure
    // (a window made for it), weighed with it.
    void analyseColumn(int column, int firstRow, int rows, MemoryGuard::Claim& claim, std::int64_t besideBytes);
    bool useThousandsSeparators() const;

    AnalysisTableView* grid_view = nullptr;
    AnalysisTableModel* grid_model = nullptr;
    TableModel* table_model = nullptr;
    QPushButton* copy_all_button = nullptr;
    QPushButton* copy_selected_button = nullptr;
    QPushButton* refresh_same_cols_button = nullptr;
    QPushButton* refresh_sel_cols_button = nullptr;
    QPushButton* refresh_all_cols_button = nullptr;
    ToggleButton* use_thousands_separators = nullptr;
    std::vector<int> remembered_columns;
    Settings settings;
    std::array<ColumnAnalysis, kNumAnalysisTypes> records;
};
