#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QtCore/QMutex>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtWidgets/QWidget>

#include "configuration.h"
#include "pivottable.h"
#include "pivottablewidgetworker.h"
#include "settings.h"
#include "worker.h"

class PivotTableControlsWidget;
class ProgressDialog;
class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;
class TableModel;

// The "Pivot Table" tab of a table's analysis window: the pivot controls on
// top and, below, a scrollable grid of pivot tables or a short message in
// their place. It keeps the configuration and the last computed result,
// runs the computation worker on a thread of its own, shows its progress in
// a dialog for long runs and builds the tables from the result.
//
// One run at a time: while it computes, scans the selected columns or builds
// tables, a control change, "Add Selected Columns", "Refresh Data", "Clear
// Data" and the table's pivot command cancel the run and are carried out
// once it has reported back. The page owns the result models; the open
// table's model is not owned. GUI thread only.
class PivotTableWidget : public QWidget {
    Q_OBJECT

public:
    PivotTableWidget(TableModel* model, Settings settings, QWidget* parent = nullptr);
    ~PivotTableWidget() override;

    void populateTablesWithValues();
    void addSelectedCols();
    void propagateSettings(Settings settings);
    void setUseThousandsSeparators(bool use, bool refresh);
    void refresh(bool recompute);
    void clear(bool reset_config);
    void populateTablesBasedOnConfig(bool recompute);
    void computePivotTableData();
    void makeTables();
    void moveTables();
    void resizeTableAreaWidget();
    // The widest table of each grid column and the tallest of each grid row
    // of a complete grid.
    void gridExtents(std::vector<int>& widths, std::vector<int>& heights) const;
    void refreshEmptyTablesLabel(bool halted);
    void setEmptyBackground();
    void handleIncompleteComputation();
    void createProgressDialog();
    void closeProgressDialog();
    void initiateProgressUpdate();
    void cancelActiveComputation();
    bool startPendingControlsRefresh();
    // Cancels whatever the worker is doing and ends its thread, waiting only
    // until the worker has seen the cancel. After it the page computes
    // nothing more; it comes before the open table goes.
    void stopWorker();

    // The most grid cells, headers included, one build may make over all its
    // tables; a larger build makes none and says so.
    static constexpr qint64 max_build_cells = 5'000'000;

    PivotTableControlsWidget* getControls() const { return controls; }
    PivotTableWidgetWorker* getWorker() const { return worker; }
    Configuration getConfig() const { return config; }
    TableModel* getHeaderSetModel() const { return header_set_model; }
    std::vector<std::vector<PivotTable*>> const& getTables() const { return tables; }
    QWidget* getTableAreaWidget() const { return table_area_widget; }
    ProgressDialog* getProgressDialog() const { return progress_dialog; }
    // The message shown in place of the tables; empty while none is shown.
    QString getEmptyText() const;
    bool isComputeButtonShown() const;
    bool isBusy() const { return computing || rendering || scanning; }

    // Milliseconds on a monotonic clock; the progress dialog's delay is
    // measured on it. Tests put in a clock of their own.
    std::function<qint64()> clock;

public slots:
    void onAddButtonClicked();
    void onRefreshButtonClicked();
    void onClearButtonClicked();
    void onComputeButtonClicked();
    void onControlsChanged();
    void refreshBasedOnControls();
    void updateProgress(float proportion);
    void onProgressUpdateCanceled();
    // A run that ran out of memory ends as a halted one, and the user is told.
    void onComputePivotTableDataFinished(bool completed, TableModel* relevant_model, TableModel* header_set_model,
                                         PivotResultMap headers_values_map, Configuration config);
    void onColumnsScanned(bool completed, std::vector<int> numbers, std::vector<int> others, quint64 generation);
    void onProgressUpdateComplete();

signals:
    void destroyedSignal();
    void thousandsSeparatorsToggledSignal(bool use);
    void computePivotTableDataSignal(PivotSource source, Configuration config);
    void scanColumnsSignal(PivotSource source, std::vector<int> columns, quint64 generation);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // A request that arrived while a run was under way.
    enum class PendingAction { NONE, POPULATE, ADD, REFRESH, CLEAR };

    void setupWidget();
    // Builds the tables from the stored result and shows them, or the halted
    // message when the build was interrupted or ran out of memory (the user is
    // then told, and the result kept); clears rendering at the end.
    void buildTablesFromResult();
    void showNotEnoughMemory(QString const& action);
    // Whether a cancel was asked for since the run began.
    bool isCancelRequested();
    void lowerCancelFlag();
    void raiseCancelFlag();
    void discardTableArea();
    // Cancels the run and remembers the request, when a run is under way.
    bool deferWhileBusy(PendingAction action);
    void runPendingAction(PendingAction action, bool take_controls);
    bool resultMatchesLists(Configuration const& lists) const;
    qint64 elapsedSinceProgressStart() const;
    // Whether the grid has a table in every cell.
    bool gridComplete() const;

    PivotTableControlsWidget* controls = nullptr;
    QScrollArea* scroll_area = nullptr;
    QWidget* table_area_widget = nullptr;
    QWidget* empty_widget = nullptr;
    QLabel* empty_label = nullptr;
    QPushButton* compute_button = nullptr;
    ProgressDialog* progress_dialog = nullptr;
    std::vector<std::vector<PivotTable*>> tables;
    TableModel* source_model = nullptr;
    TableModel* relevant_model = nullptr;
    TableModel* header_set_model = nullptr;
    Configuration config;
    // The column lists that produced the stored result.
    Configuration result_lists;
    SharedPivotResultMap headers_values_map;
    QTimer* refresh_timer = nullptr;
    QThread worker_thread;
    PivotTableWidgetWorker* worker = nullptr;
    // What the worker has sent and this page not yet taken; freed when the
    // page goes.
    std::shared_ptr<PivotHandedTables> handed_tables;
    std::shared_ptr<QMutex> cancel_mutex;
    std::shared_ptr<bool> cancel_flag;
    ProgressBoundaries progress_boundaries;
    qint64 progress_started = -1;
    bool computing = false;
    bool rendering = false;
    bool scanning = false;
    bool pending_refresh = false;
    // Numbers the column scans of the pivot command: only the answer to the
    // latest one is taken.
    quint64 scan_generation = 0;
    PendingAction pending_action = PendingAction::NONE;
    // Set with the shared flag by a cancel and kept until the next run
    // starts: table-model jobs lower the shared flag as they begin.
    bool cancel_requested = false;
    bool too_large = false;
    bool updating_progress = false;
    int current_table_row = 0;
    int current_table_col = 0;
    int table_rows = 0;
    int table_cols = 0;
    Settings settings;
};
