#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QtCore/QElapsedTimer>
#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtWidgets/QTableWidgetSelectionRange>
#include <QtWidgets/QWidget>

#include "configuration.h"
#include "pivottablewidgetworker.h"
#include "settings.h"

class AnalysisHeaderWidget;
class AnalysisTableModel;
class AnalysisTableView;
class QAction;
class QKeyEvent;
class QLabel;
class TableModel;

// The measure one pivot table shows; the value is also its place among the
// measure boxes of the controls.
enum class PivotTableDataType : std::int32_t { SUM = 0, MEAN = 1, MEDIAN = 2, COUNT = 3, VARIANCE = 4, STD_DEV = 5 };

// The shape of one pivot table, from the sizes of the three column lists and
// the number of selected measures.
enum class PivotTableDisplayType : std::int32_t {
    LEFT_ONE_MEASURE = 0,
    LEFT_MULTIPLE_MEASURES = 1,
    TOP_ONE_MEASURE = 2,
    TOP_MULTIPLE_MEASURES = 3,
    LEFT_AND_TOP = 4,
    NO_HEADERS = 5,
    NO_MEASURES = 6,
};

namespace PivotTypes {

// "Sum", "Mean", "Median", "Count", "Variance", "Std Dev".
QString measureName(PivotTableDataType type);
// The measures whose flags the configuration sets, in flag order.
std::vector<PivotTableDataType> selectedMeasures(Configuration const& config);
// The first rule that matches: no measure, no header list, only left headers
// (one or several measures), only top headers, or both lists.
PivotTableDisplayType displayType(Configuration const& config);
// The number of grid cells (headers included) of every table one build of
// the configuration makes, from the numbers of distinct left and distinct top
// combinations; a build above a fixed cap is refused by the page.
qint64 buildCellCount(Configuration const& config, qint64 left_groups, qint64 top_groups);

} // namespace PivotTypes

// The result map as the page's tables share it: one read-only copy for all.
using SharedPivotResultMap = std::shared_ptr<PivotResultMap const>;

// One rendered pivot table: a title line, a multi-level row header on the
// left, a multi-level column header on top and the cells, each number kept as
// a payload so that the thousands option re-formats it without a lookup. The
// pivot page makes it from a computation's result and calls setup, which may
// run for a while: it reports progress, lets pending events run and stops at
// the next check once the shared cancel flag is raised. The combination table
// stays the page's; setup sorts it in place. GUI thread only.
class PivotTable : public QWidget {
    Q_OBJECT

public:
    explicit PivotTable(QWidget* parent = nullptr);
    PivotTable(Configuration config, PivotTableDataType data_type, QList<QString> data_labels, int data_index,
               bool use_thousands_separators, TableModel* header_set_model, PivotResultMap headers_values_map,
               QWidget* parent = nullptr);
    // The same with a result map shared with other tables, never changed.
    PivotTable(Configuration config, PivotTableDataType data_type, QList<QString> data_labels, int data_index,
               bool use_thousands_separators, TableModel* header_set_model, SharedPivotResultMap headers_values_map,
               QWidget* parent = nullptr);
    ~PivotTable() override;

    // Builds and fills the grid; false when it was cancelled on the way.
    // Throws std::bad_alloc when the system refuses it memory, here or in a
    // job of a model's worker.
    bool setup(std::shared_ptr<bool> cancel, std::shared_ptr<QMutex> mutex);
    void refreshDataDisplay(bool first);
    void propagateSettings(Settings settings);
    void clear();
    QList<QString> getHeaderTitles(bool left, bool csv);
    void copyTable();
    // The two texts copyTable puts on the clipboard: comma form, tab form.
    std::pair<QString, QString> tableTexts();

    PivotTableDisplayType displayType() const { return display_type; }
    QString title() const;
    AnalysisTableModel* dataModel() const { return data_model; }
    AnalysisTableView* dataView() const { return data_view; }
    AnalysisHeaderWidget* leftHeader() const { return left_header; }
    AnalysisHeaderWidget* topHeader() const { return top_header; }

    bool use_thousands_separators = false;
    // Asked with the shared flag at every check: a cancel the page recorded
    // counts even when a table-model job has lowered the shared flag since
    // (each such job starts by lowering it).
    std::function<bool()> halted;

public slots:
    void onCopy();
    void onSelectAll();
    void onCopyTable();
    void onCustomContextMenu(QPoint const& pos);
    void onClearHeaderSelection();
    void onLeftHeaderSelectionChanged(QList<QTableWidgetSelectionRange> range_list, bool new_selection);
    void onTopHeaderSelectionChanged(QList<QTableWidgetSelectionRange> range_list, bool new_selection);

signals:
    void updateProgressSignal(float proportion);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setCancelPointers(std::shared_ptr<bool> cancel, std::shared_ptr<QMutex> mutex);
    bool isRenderCanceled();
    bool reportProgressAndCheckCancel(float proportion);
    bool populateLeftHeader(TableModel* left_subset);
    void populateTopShapeRowHeader();
    bool populateTopHeaderAndData(TableModel* left_subset, int rows, int columns, PivotTableDisplayType shape);
    bool setupSummary();
    void setNumber(int row, int column, StatParams const& params, PivotTableDataType measure);
    void arrangeUiComponents(bool first);
    std::vector<int> leftPositions() const;
    std::vector<int> topPositions() const;

    QWidget* grid_area = nullptr;
    AnalysisTableView* data_view = nullptr;
    AnalysisTableModel* data_model = nullptr;
    AnalysisHeaderWidget* left_header = nullptr;
    AnalysisHeaderWidget* top_header = nullptr;
    QLabel* title_label = nullptr;
    Configuration config;
    PivotTableDataType data_type = PivotTableDataType::SUM;
    QString data_label;
    QList<QString> data_labels;
    int data_index = 0;
    TableModel* header_set_model = nullptr;
    SharedPivotResultMap headers_values_map;
    Settings settings;
    QAction* copy_table_action = nullptr;
    QAction* copy_selection_action = nullptr;
    QAction* select_all_action = nullptr;
    std::shared_ptr<QMutex> cancel_mutex;
    std::shared_ptr<bool> cancel_flag;
    QElapsedTimer report_timer;
    PivotTableDisplayType display_type = PivotTableDisplayType::NO_MEASURES;
    bool laid_out = false;
};
