/*
 * Runs the pivot page: it takes columns and measures from the controls, has a worker thread
 * compute the groups and lays out a grid of tables from the result. Requests and answers cross
 * between the threads as queued signals, so the tables are built on the page's own thread. One run
 * is active at a time: a request made meanwhile is noted in pending_refresh or pending_action, the
 * run is cancelled, and startPendingControlsRefresh starts the noted request afterwards. The
 * cancel flag is shared with the worker, the source model and the tables, and has to be lowered
 * before the next run.
 */
#include "pivottablewidget.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>
#include <unordered_set>

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include "colors.h"
#include "memorymessage.h"
#include "pivottablecontrolswidget.h"
#include "progressdialog.h"
#include "rangevector.h"
#include "tablemodel.h"
#include "threadhandoff.h"

namespace {

qint64 pivotPageMonotonicMs()
{
    static QElapsedTimer const since = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return since.elapsed();
}

// Hash of the top part of a result key, read in place.
struct PivotTopPartHash {
    std::size_t from = 0;
    std::size_t operator()(std::vector<QString> const* key) const noexcept
    {
        std::size_t seed = 0;
        for (std::size_t i = from; i < key->size(); ++i)
            seed ^= qHash((*key)[i], 0) + 0x9e3779b9U + (seed << 6) + (seed >> 2);
        return seed;
    }
};

// Must be given the same from as PivotTopPartHash. Keys need at least that many elements, since
// the iterators are advanced by it without a check.
struct PivotTopPartEqual {
    std::size_t from = 0;
    bool operator()(std::vector<QString> const* a, std::vector<QString> const* b) const noexcept
    {
        return std::equal(a->begin() + std::ptrdiff_t(from), a->end(), b->begin() + std::ptrdiff_t(from), b->end());
    }
};

// The numbers of distinct left and distinct top combinations among the
// result's groups, without copying a key.
std::pair<qint64, qint64> pivotGroupCounts(PivotResultMap const& map, std::size_t num_left)
{
    // With one left column and the keys (a, x), (a, y) and (b, x) the result is 2 left and 2 top
    // combinations. Without left columns the left parts are empty and equal, so a map with groups
    // counts 1; an empty map counts 0 on both sides.
    qint64 left = 0;
    std::vector<QString> const* previous = nullptr;
    // The map is ordered by whole keys, whose left part comes first, so equal
    // left parts are neighbours.
    for (auto const& [key, values] : map) {
        if (!previous
            || !std::equal(key.begin(), key.begin() + std::ptrdiff_t(std::min(num_left, key.size())), previous->begin(),
                           previous->begin() + std::ptrdiff_t(std::min(num_left, previous->size()))))
            ++left;
        previous = &key;
    }
    std::unordered_set<std::vector<QString> const*, PivotTopPartHash, PivotTopPartEqual> tops(
        map.size(), PivotTopPartHash {num_left}, PivotTopPartEqual {num_left});
    for (auto const& entry : map)
        tops.insert(&entry.first);
    return {left, qint64(tops.size())};
}

// The measures are not compared: a change of measure alone can be served from the stored result,
// as refreshBasedOnControls does. Order counts, since the vectors are compared element by element.
bool pivotSameLists(Configuration const& a, Configuration const& b)
{
    return a.left_cols == b.left_cols && a.top_cols == b.top_cols && a.data_cols == b.data_cols;
}

} // namespace

PivotTableWidget::PivotTableWidget(TableModel* model, Settings settings, QWidget* parent)
    : QWidget(parent)
    , clock(pivotPageMonotonicMs)
    , source_model(model)
    , headers_values_map(std::make_shared<PivotResultMap const>())
    , settings(std::move(settings))
{
    setupWidget();
}

PivotTableWidget::~PivotTableWidget()
{
    // The worker goes first: once its thread has ended it can add nothing more to handed_tables,
    // so deleteAll covers the tables whose result was not taken. The two models below were taken
    // from there earlier and belong to the page.
    stopWorker();
    // A result sent before the worker stopped may still wait in the event
    // queue, which drops it with this page.
    if (handed_tables)
        handed_tables->deleteAll();
    closeProgressDialog();
    delete relevant_model;
    delete header_set_model;
}

void PivotTableWidget::setupWidget()
{
    controls = new PivotTableControlsWidget(source_model, this);
    // 1120 px, or wider when the strip's texts need more in the fonts at hand.
    controls->setFixedSize(std::max(1120, controls->minimumSizeHint().width()), 125);

    scroll_area = new QScrollArea(this);
    scroll_area->setFrameShape(QFrame::NoFrame);
    scroll_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_area->setWidgetResizable(false);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(controls);
    layout->addWidget(scroll_area);

    refresh_timer = new QTimer(this);
    refresh_timer->setSingleShot(true);

    cancel_flag = std::make_shared<bool>(false);
    cancel_mutex = std::make_shared<QMutex>();
    if (source_model)
        source_model->setCancelPointers(cancel_flag, cancel_mutex);

    // Made without a parent, as an object with one cannot be moved to another thread.
    // handed_tables is kept apart from the worker because the worker is deleted when its thread
    // finishes, while the destructor needs the tables after that.
    worker = new PivotTableWidgetWorker(cancel_flag, cancel_mutex);
    handed_tables = worker->handedTables();
    worker->moveToThread(&worker_thread);
    worker_thread.start(QThread::InheritPriority);

    connect(&worker_thread, &QThread::finished, worker, &QObject::deleteLater);
    connect(&worker_thread, &QThread::finished, this, &PivotTableWidget::onProgressUpdateComplete,
            Qt::QueuedConnection);
    // Queued in both directions: the request runs in the worker's thread and the answer in the
    // page's, with the arguments carried in the event.
    connect(this, SIGNAL(computePivotTableDataSignal(PivotSource, Configuration)), worker,
            SLOT(computePivotTableData(PivotSource, Configuration)), Qt::QueuedConnection);
    connect(this, &PivotTableWidget::scanColumnsSignal, worker, &PivotTableWidgetWorker::scanColumns,
            Qt::QueuedConnection);
    connect(worker, &PivotTableWidgetWorker::columnsScannedSignal, this, &PivotTableWidget::onColumnsScanned,
            Qt::QueuedConnection);
    connect(worker, SIGNAL(finishedSignal(bool, TableModel*, TableModel*, PivotResultMap, Configuration)), this,
            SLOT(onComputePivotTableDataFinished(bool, TableModel*, TableModel*, PivotResultMap, Configuration)),
            Qt::QueuedConnection);
    connect(worker, SIGNAL(updateProgressSignal(float)), this, SLOT(updateProgress(float)), Qt::QueuedConnection);
    connect(controls, SIGNAL(configChangedSignal()), this, SLOT(onControlsChanged()));
    connect(controls, SIGNAL(addSelectedColsSignal()), this, SLOT(onAddButtonClicked()));
    connect(controls, SIGNAL(refreshSignal()), this, SLOT(onRefreshButtonClicked()));
    connect(controls, SIGNAL(clearSignal()), this, SLOT(onClearButtonClicked()));
    connect(controls, SIGNAL(itemEnabledChangedSignal(int)), this, SLOT(onControlsChanged()));
    connect(controls, SIGNAL(itemDeletedSignal(int)), this, SLOT(onControlsChanged()));
    connect(controls, SIGNAL(colsChangedSignal()), this, SLOT(onControlsChanged()));
    connect(controls, SIGNAL(thousandsSeparatorsToggledSignal(bool)), this,
            SIGNAL(thousandsSeparatorsToggledSignal(bool)));
    connect(refresh_timer, SIGNAL(timeout()), this, SLOT(refreshBasedOnControls()));

    propagateSettings(settings);
}

void PivotTableWidget::stopWorker()
{
    // A computation under way stops at its next look at the flag instead of
    // running to its end; its result is dropped with the queued signal.
    raiseCancelFlag();
    // quit ends the event loop only after the slot being run has returned, and wait blocks until
    // the thread is done, so the flag is raised first to keep that wait short.
    worker_thread.quit();
    worker_thread.wait();
    // The open table shares the flag: its own jobs must not start canceled.
    lowerCancelFlag();
}

// ---- Cancel flag ------------------------------------------------------------------------------

bool PivotTableWidget::isCancelRequested()
{
    if (cancel_requested)
        return true;
    QMutexLocker lock(cancel_mutex.get());
    return *cancel_flag;
}

void PivotTableWidget::lowerCancelFlag()
{
    QMutexLocker lock(cancel_mutex.get());
    *cancel_flag = false;
    cancel_requested = false;
}

void PivotTableWidget::raiseCancelFlag()
{
    QMutexLocker lock(cancel_mutex.get());
    *cancel_flag = true;
    cancel_requested = true;
}

void PivotTableWidget::cancelActiveComputation()
{
    // Does what raiseCancelFlag does and also drops the progress stages, so that the next
    // computation starts its list of stages afresh.
    QMutexLocker lock(cancel_mutex.get());
    *cancel_flag = true;
    cancel_requested = true;
    progress_boundaries.boundaries.clear();
    progress_boundaries.index = -1;
}

// ---- Progress ---------------------------------------------------------------------------------

qint64 PivotTableWidget::elapsedSinceProgressStart() const
{
    return progress_started < 0 ? -1 : clock() - progress_started;
}

void PivotTableWidget::initiateProgressUpdate()
{
    // A flag left over from the last run would halt the new one at its first look. The start time
    // is taken last because closeProgressDialog resets it to -1.
    lowerCancelFlag();
    closeProgressDialog();
    progress_started = clock();
}

void PivotTableWidget::updateProgress(float proportion)
{
    if (!progress_dialog) {
        // Short runs get no dialog: one appears only when a report comes 1000 ms or more after the
        // start and lies below 0.999. A report of 0.4 at 900 ms shows nothing, one of 0.5 at 1200
        // ms opens it.
        if (progress_started < 0 || elapsedSinceProgressStart() <= 999 || proportion >= 0.999f)
            return;
        createProgressDialog();
    }
    // A modal dialog runs pending events inside setValue: a report that
    // arrives meanwhile is dropped, and the dialog may be closed meanwhile.
    if (updating_progress)
        return;
    updating_progress = true;
    double const low = progress_boundaries.current_min;
    double const high = progress_boundaries.current_max;
    // closeProgressDialog may run while setValue handles events. It clears the member, but this
    // copy still names the dialog and turns null by itself if the dialog is deleted. In a stage
    // from 20 to 60 a proportion of 0.5 shows 40.
    QPointer<ProgressDialog> const dialog = progress_dialog;
    dialog->setValue(int(std::lround(low + (high - low) * double(proportion))));
    if (dialog)
        dialog->repaint();
    updating_progress = false;
}

void PivotTableWidget::createProgressDialog()
{
    progress_dialog =
        new ProgressDialog(QStringLiteral("Computing pivot table..."), QStringLiteral("Cancel"), 0, 100, this);
    // updateProgress has already waited, so the dialog needs no delay of its own. Closing and
    // resetting by itself are off, because reaching 100 is not the end of the run;
    // closeProgressDialog ends it.
    progress_dialog->setMinimumDuration(0);
    progress_dialog->setAutoClose(false);
    progress_dialog->setAutoReset(false);
    progress_dialog->setValue(0);
    progress_dialog->show();
    progress_dialog->raise();
    connect(progress_dialog, SIGNAL(canceled()), this, SLOT(onProgressUpdateCanceled()), Qt::UniqueConnection);
}

void PivotTableWidget::closeProgressDialog()
{
    progress_started = -1;
    if (!progress_dialog)
        return;
    ProgressDialog* dialog = progress_dialog;
    // The member is cleared before the dialog closes, so code run by the closing finds no dialog.
    // The disconnect keeps a canceled signal sent on closing from raising the cancel flag.
    progress_dialog = nullptr;
    disconnect(dialog, SIGNAL(canceled()), this, SLOT(onProgressUpdateCanceled()));
    dialog->close();
    // Not at once: this may run inside the dialog's own setValue.
    dialog->deleteLater();
}

void PivotTableWidget::onProgressUpdateCanceled()
{
    cancelActiveComputation();
    if (progress_dialog) {
        progress_dialog->setCancelButtonText(QStringLiteral("Cancelling..."));
        if (auto* button = progress_dialog->findChild<QPushButton*>())
            button->setEnabled(false);
    }
}

void PivotTableWidget::onProgressUpdateComplete()
{
    progress_boundaries.boundaries.clear();
    progress_boundaries.index = -1;
}

// ---- Requests and results ---------------------------------------------------------------------

void PivotTableWidget::computePivotTableData()
{
    if (computing || rendering)
        return;
    initiateProgressUpdate();
    // After a column scan the list holds 15 and becomes 15, 80; for a direct computation it starts
    // as 80 alone. The step past 80 is taken when the result arrives and the tables are built.
    std::vector<int>& stages = progress_boundaries.boundaries;
    if (stages.empty()) {
        stages = {80};
        progress_boundaries.index = -1;
    } else if (stages.back() != 80) {
        stages.push_back(80);
    }
    computing = true;
    progress_boundaries.incrementIndex();
    // Pairs with the acquire at the start of the finishing slot, so it has to come before the
    // emit, which may set the worker going immediately.
    ThreadHandoff::release(worker);
    emit computePivotTableDataSignal(PivotTableWidgetWorker::sourceOf(source_model), config);
}

// Takes over the result and builds the tables, or ends a run that failed or was overtaken. The
// parameters share their names with members, so members are written with this. onColumnsScanned
// also calls it, with null models, to end a scan that did not complete. The models leave
// handed_tables at the start, so each path has to delete or keep them.
void PivotTableWidget::onComputePivotTableDataFinished(bool completed, TableModel* relevant_model,
                                                       TableModel* header_set_model, PivotResultMap headers_values_map,
                                                       Configuration config)
{
    ThreadHandoff::acquire(worker);
    handed_tables->take(relevant_model);
    handed_tables->take(header_set_model);
    computing = false;
    // A complete result is dropped as well when a request is waiting, since that request would
    // replace it right away.
    if (!completed || pending_refresh || pending_action != PendingAction::NONE) {
        delete relevant_model;
        delete header_set_model;
        closeProgressDialog();
        progress_boundaries.boundaries.clear();
        progress_boundaries.index = -1;
        // A request made meanwhile replaces the run, and its outcome.
        if (!startPendingControlsRefresh() && !completed) {
            handleIncompleteComputation();
            // One run at a time: the worker's flag is this run's.
            if (worker->lastRunRanOutOfMemory())
                showNotEnoughMemory(QStringLiteral("compute the pivot table"));
        }
        return;
    }

    delete this->relevant_model;
    delete this->header_set_model;
    this->relevant_model = relevant_model;
    this->header_set_model = header_set_model;
    this->headers_values_map = std::make_shared<PivotResultMap const>(std::move(headers_values_map));
    this->config = config;
    // Records which lists this result belongs to. config moves on with the controls, and
    // resultMatchesLists compares against this copy to tell whether the result can still be used.
    result_lists = config;
    refresh_timer->stop();
    progress_boundaries.incrementIndex();
    buildTablesFromResult();
}

void PivotTableWidget::buildTablesFromResult()
{
    rendering = true;
    // The grids grow with the groups, and the combinations are copied and
    // sorted for each table: a build that the system refuses memory ends
    // as a halted one, its tables gone and the result kept.
    bool out_of_memory = false;
    try {
        makeTables();
    } catch (std::bad_alloc const&) {
        out_of_memory = true;
    } catch (std::length_error const&) {
        out_of_memory = true;
    }
    // A cancel, a waiting request and a lack of memory end here alike. The flag is lowered and
    // rendering cleared before a waiting request is started, and the halted text shows only if
    // there is none.
    if (out_of_memory || isCancelRequested()) {
        discardTableArea();
        closeProgressDialog();
        progress_boundaries.boundaries.clear();
        progress_boundaries.index = -1;
        lowerCancelFlag();
        rendering = false;
        if (!startPendingControlsRefresh()) {
            handleIncompleteComputation();
            if (out_of_memory)
                showNotEnoughMemory(QStringLiteral("show the pivot tables"));
        }
        return;
    }
    moveTables();
    refreshEmptyTablesLabel(false);
    progress_boundaries.boundaries.clear();
    progress_boundaries.index = -1;
    lowerCancelFlag();
    closeProgressDialog();
    rendering = false;
    startPendingControlsRefresh();
}

void PivotTableWidget::showNotEnoughMemory(QString const& action)
{
    MemoryMessage::show(this, settings.getTheme(), action);
}

void PivotTableWidget::discardTableArea()
{
    if (table_area_widget) {
        // takeWidget hands the ownership back, so that the scroll area does not delete the widget
        // itself. deleteLater keeps it alive until the events under way have returned.
        if (scroll_area->widget() == table_area_widget)
            scroll_area->takeWidget();
        table_area_widget->hide();
        table_area_widget->deleteLater();
        table_area_widget = nullptr;
    }
    tables.clear();
}

// ---- Tables -------------------------------------------------------------------------------------

void PivotTableWidget::makeTables()
{
    // Fills the grid row by row. A halt is reported by leaving the cancel flag raised, which
    // buildTablesFromResult checks; a return without it is a normal end, also when there is
    // nothing to build or the grid would be too large.
    too_large = false;
    std::vector<PivotTableDataType> const measures = PivotTypes::selectedMeasures(config);
    int const m = int(measures.size());
    if (!relevant_model)
        return;
    QList<QString> const labels = relevant_model->getColumnLabels(config.data_relevant_cols);
    int const l = int(config.left_cols.size());
    int const t = int(config.top_cols.size());
    int const d = int(config.data_cols.size());
    if (m == 0 || d == 0) {
        discardTableArea();
        return;
    }
    auto const [left_groups, top_groups] = pivotGroupCounts(*headers_values_map, std::size_t(l));
    // The size is worked out from the counts before any table exists, so an oversized request
    // costs no memory for cells. too_large makes refreshEmptyTablesLabel say so.
    if (PivotTypes::buildCellCount(config, left_groups, top_groups) > max_build_cells) {
        too_large = true;
        discardTableArea();
        return;
    }
    // Headers on both sides give a row per data column and a column per measure: 2 data columns
    // and 3 measures make 2 x 3. With headers on one side only, the same choice makes 2 x 1, and a
    // single measure makes 1 x 1. Without headers there is one table.
    if (l == 0 && t == 0) {
        table_rows = 1;
        table_cols = 1;
    } else if ((l == 0 || t == 0) && m == 1) {
        table_rows = 1;
        table_cols = 1;
    } else if (l == 0 || t == 0) {
        table_rows = d;
        table_cols = 1;
    } else {
        table_rows = d;
        table_cols = m;
    }

    discardTableArea();
    table_area_widget = new QWidget;
    tables.assign(std::size_t(table_rows), std::vector<PivotTable*>(std::size_t(table_cols), nullptr));
    bool const use = controls->getUseThousandsSeparators();
    int const n = std::max(1, table_rows * table_cols);
    for (int r = 0; r < table_rows; ++r) {
        current_table_row = r;
        for (int c = 0; c < table_cols; ++c) {
            current_table_col = c;
            if (pending_refresh || pending_action != PendingAction::NONE) {
                raiseCancelFlag();
                return;
            }
            // Gives the table its share of the current stage: in a 2 x 3 grid the table at row 1,
            // column 2 is number 5 of 6, counted from 0.
            progress_boundaries.setCurrentMinMax(r * table_cols + c, n);
            PivotTableDataType const measure = table_cols == 1 ? measures.front() : measures[std::size_t(c)];
            auto* table = new PivotTable(config, measure, labels, r, use, header_set_model, headers_values_map,
                                         table_area_widget);
            table->halted = [this] { return cancel_requested; };
            // Stored before setup, so that setUseThousandsSeparators and propagateSettings reach
            // the table if they are called from events during setup.
            tables[std::size_t(r)][std::size_t(c)] = table;
            QMetaObject::Connection const progress = connect(table, &PivotTable::updateProgressSignal, this,
                                                             &PivotTableWidget::updateProgress, Qt::DirectConnection);
            bool const done = table->setup(cancel_flag, cancel_mutex);
            disconnect(progress);
            // The table area may have gone while events ran inside setup.
            if (!done || !table_area_widget || isCancelRequested()) {
                raiseCancelFlag();
                return;
            }
            updateProgress(1.0f);
        }
    }
}

// makeTables fills the grid with null pointers first, so a null entry marks a table not reached
// yet. moveTables and resizeTableAreaWidget ask here before they read sizes.
bool PivotTableWidget::gridComplete() const
{
    if (tables.empty() || !table_area_widget)
        return false;
    for (auto const& row : tables) {
        for (PivotTable const* table : row) {
            if (!table)
                return false;
        }
    }
    return true;
}

// Each column is as wide as its widest table and each row as high as its highest. Needs a complete
// grid: front() and the table pointers are used without a check.
void PivotTableWidget::gridExtents(std::vector<int>& widths, std::vector<int>& heights) const
{
    std::size_t const rows = tables.size();
    std::size_t const cols = tables.front().size();
    widths.assign(cols, 0);
    heights.assign(rows, 0);
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < cols; ++c) {
            QSize const size = tables[r][c]->size();
            widths[c] = std::max(widths[c], size.width());
            heights[r] = std::max(heights[r], size.height());
        }
    }
}

void PivotTableWidget::moveTables()
{
    // A grid still being built is placed once it is complete.
    if (!gridComplete())
        return;
    std::vector<int> widths;
    std::vector<int> heights;
    gridExtents(widths, heights);
    int const rows = int(heights.size());
    int const cols = int(widths.size());
    int y = 0;
    for (int r = 0; r < rows; ++r) {
        // Tables start 10 from the left with 20 between them. Widths 100 and 200 put them at x 10
        // and 130; resizeTableAreaWidget then makes the area 340 wide, which leaves 10 free on the
        // right.
        int x = 10;
        for (int c = 0; c < cols; ++c) {
            tables[std::size_t(r)][std::size_t(c)]->move(x, y);
            x += widths[std::size_t(c)] + 20;
        }
        y += heights[std::size_t(r)] + 20;
    }
    resizeTableAreaWidget();
    propagateSettings(settings);
    // setWidget makes the scroll area the owner. A widget given to a scroll area that is already
    // visible stays hidden until show is called.
    if (scroll_area->widget() != table_area_widget)
        scroll_area->setWidget(table_area_widget);
    table_area_widget->show();
}

void PivotTableWidget::resizeTableAreaWidget()
{
    if (!gridComplete())
        return;
    std::vector<int> widths;
    std::vector<int> heights;
    gridExtents(widths, heights);
    int const rows = int(heights.size());
    int const cols = int(widths.size());
    int width = 20 * cols;
    for (int w : widths)
        width += w;
    int height = 20 * (rows - 1);
    for (int h : heights)
        height += h;
    table_area_widget->setFixedSize(width, height);
}

// ---- Empty state ------------------------------------------------------------------------------

void PivotTableWidget::refreshEmptyTablesLabel(bool halted)
{
    // Made at the first use. It is a child of the scroll area but not its widget, so it lies over
    // the tables and outlives the table areas that setWidget replaces.
    if (!empty_widget) {
        empty_widget = new QWidget(scroll_area);
        empty_label = new QLabel(empty_widget);
        QFont label_font = empty_label->font();
        label_font.setPointSize(14);
        empty_label->setFont(label_font);
        empty_label->setAlignment(Qt::AlignHCenter);
        compute_button = new QPushButton(QStringLiteral("Compute"), empty_widget);
        compute_button->setFixedSize(130, 30);
        QFont button_font = compute_button->font();
        button_font.setPointSize(std::max(1, int(12.0 / double(Utilities::getDpiScalingFactor()))));
        compute_button->setFont(button_font);
        compute_button->setFocusPolicy(Qt::ClickFocus);
        compute_button->setFlat(true);
        compute_button->hide();
        connect(compute_button, SIGNAL(clicked()), this, SLOT(onComputeButtonClicked()));
        auto* layout = new QVBoxLayout(empty_widget);
        layout->setSpacing(20);
        layout->addStretch(1);
        layout->addWidget(empty_label, 0, Qt::AlignHCenter);
        layout->addWidget(compute_button, 0, Qt::AlignHCenter);
        layout->addStretch(1);
    }
    empty_widget->setFixedSize(scroll_area->size());

    if (halted) {
        empty_label->setText(QStringLiteral("Pivot table computation was halted."));
        empty_label->adjustSize();
        compute_button->show();
        empty_widget->show();
        empty_widget->raise();
        progress_boundaries.boundaries.clear();
        progress_boundaries.index = -1;
        return;
    }
    compute_button->hide();
    // A missing data column or measure outranks the size message, and with both missing the two
    // hints are joined. With data, a measure and a result of fitting size the label hides.
    bool const has_data = !config.data_cols.empty();
    bool const has_measure = !PivotTypes::selectedMeasures(config).empty();
    if (has_data && has_measure && !too_large) {
        empty_widget->hide();
        return;
    }
    QString message;
    if (has_data && has_measure) {
        message = QStringLiteral("The pivot table is too large to show.");
    } else {
        if (!has_data)
            message = QStringLiteral("Populate the Data list to see tables.")
                + QStringLiteral("<br>Use the <b>Add Selected Columns</b> button.");
        if (!has_measure) {
            if (!message.isEmpty())
                message += QStringLiteral("<br>Also, select at least one of the measures.");
            else
                message = QStringLiteral("Select at least one of the measures.");
        }
    }
    empty_label->setTextFormat(Qt::RichText);
    empty_label->setText(message);
    empty_label->adjustSize();
    empty_widget->show();
    empty_widget->raise();
}

QString PivotTableWidget::getEmptyText() const
{
    if (!empty_widget || empty_widget->isHidden())
        return QString();
    return empty_label->text();
}

bool PivotTableWidget::isComputeButtonShown() const
{
    return compute_button && empty_widget && !empty_widget->isHidden() && !compute_button->isHidden();
}

void PivotTableWidget::handleIncompleteComputation()
{
    refreshEmptyTablesLabel(true);
}

void PivotTableWidget::setEmptyBackground()
{
    if (empty_widget)
        empty_widget->hide();
    tables.clear();
    table_area_widget = new QWidget;
    table_area_widget->setFixedSize(1, 1);
    // The scroll area deletes the previous surface with its tables.
    scroll_area->setWidget(table_area_widget);
}

// ---- Control changes and entries ----------------------------------------------------------------

void PivotTableWidget::onControlsChanged()
{
    // During a run the change is only noted and the run cancelled; the end of that run then starts
    // the refresh.
    if (isBusy()) {
        pending_refresh = true;
        cancelActiveComputation();
        return;
    }
    // Each change restarts the 100 ms, so a burst leads to one refresh: changes at 0, 60 and 90 ms
    // are handled at 190 ms.
    refresh_timer->start(100);
}

bool PivotTableWidget::resultMatchesLists(Configuration const& lists) const
{
    return relevant_model && pivotSameLists(result_lists, lists);
}

void PivotTableWidget::refreshBasedOnControls()
{
    refresh_timer->stop();
    if (isBusy()) {
        pending_refresh = true;
        cancelActiveComputation();
        return;
    }
    pending_refresh = false;
    Configuration const next = controls->getConfigurationBasedOnState();
    // Ticking a measure leaves the lists as they were, so the tables are rebuilt from the stored
    // result. A recomputation is needed when the lists differ, or when they agree but no result
    // for them is held, as after a halted computation.
    bool const changed = !pivotSameLists(next, config) || !resultMatchesLists(next);
    config = next;
    refresh(changed);
}

bool PivotTableWidget::startPendingControlsRefresh()
{
    // A button request outranks a plain control change, and take_controls carries the change along
    // with it. The start is put off to the event loop, so the run that is ending can unwind first.
    // True tells the caller that a new run follows and that no halted text is wanted.
    if (pending_action != PendingAction::NONE) {
        PendingAction const action = pending_action;
        bool const take_controls = pending_refresh;
        pending_action = PendingAction::NONE;
        pending_refresh = false;
        refresh_timer->stop();
        QTimer::singleShot(0, this, [this, action, take_controls] { runPendingAction(action, take_controls); });
        return true;
    }
    if (!pending_refresh)
        return false;
    pending_refresh = false;
    refresh_timer->stop();
    QTimer::singleShot(0, this, &PivotTableWidget::refreshBasedOnControls);
    return true;
}

bool PivotTableWidget::deferWhileBusy(PendingAction action)
{
    if (!isBusy())
        return false;
    // A later request replaces an earlier one, so the last button pressed counts.
    pending_action = action;
    cancelActiveComputation();
    return true;
}

void PivotTableWidget::runPendingAction(PendingAction action, bool take_controls)
{
    if (isBusy()) {
        // Another run began in between; the request waits for it as well.
        if (take_controls)
            pending_refresh = true;
        deferWhileBusy(action);
        return;
    }
    // The lists are taken over first, so that the action works on what the controls show: ADD, for
    // example, leaves out columns already in them.
    if (take_controls) {
        Configuration const next = controls->getConfigurationBasedOnState();
        config = next;
    }
    switch (action) {
    case PendingAction::POPULATE:
        populateTablesWithValues();
        break;
    case PendingAction::ADD:
        addSelectedCols();
        break;
    case PendingAction::REFRESH:
        refresh(true);
        break;
    case PendingAction::CLEAR:
        clear(true);
        break;
    case PendingAction::NONE:
        break;
    }
}

void PivotTableWidget::refresh(bool recompute)
{
    if (recompute)
        clear(false);
    else
        refreshEmptyTablesLabel(false);
    populateTablesBasedOnConfig(recompute);
}

void PivotTableWidget::populateTablesBasedOnConfig(bool recompute)
{
    setEmptyBackground();
    if (recompute) {
        computePivotTableData();
        return;
    }
    // A rebuild from the stored result is a run like any other: it can be
    // cancelled and a control change waits for it.
    initiateProgressUpdate();
    // Replaces the stages of the earlier computation, as this run consists of building alone.
    progress_boundaries = ProgressBoundaries();
    progress_boundaries.incrementIndex();
    buildTablesFromResult();
}

void PivotTableWidget::populateTablesWithValues()
{
    if (!source_model || deferWhileBusy(PendingAction::POPULATE))
        return;
    initiateProgressUpdate();
    progress_boundaries.boundaries = {15};
    progress_boundaries.index = -1;
    progress_boundaries.incrementIndex();

    // The worker reads the columns and answers by signal: the window keeps
    // handling its events meanwhile, and a request made then waits for the
    // answer (isBusy) instead of nesting in it.
    std::vector<int> columns = source_model->getOrderedSetOfSelectedCols(RangeIndexType::MODEL, false);
    scanning = true;
    ThreadHandoff::release(worker);
    // The generation goes out with the request and comes back with the answer, so onColumnsScanned
    // can tell the latest scan from an older one.
    emit scanColumnsSignal(PivotTableWidgetWorker::sourceOf(source_model), std::move(columns), ++scan_generation);
}

void PivotTableWidget::onColumnsScanned(bool completed, std::vector<int> numbers, std::vector<int> others,
                                        quint64 generation)
{
    ThreadHandoff::acquire(worker);
    if (!scanning || generation != scan_generation)
        return;
    scanning = false;
    // A halted scan ends through the slot for finished computations, which closes the dialog and
    // then starts a waiting request or shows the halted text.
    if (!completed || isCancelRequested()) {
        onComputePivotTableDataFinished(false, nullptr, nullptr, PivotResultMap(), Configuration());
        return;
    }

    // The new configuration replaces the old one: numeric columns become data, the others left
    // headers, with the sum as the measure. setConfiguration sends no signals, so showing it does
    // not start the refresh timer.
    config = Configuration();
    if (!others.empty())
        config.left_cols = std::move(others);
    if (!numbers.empty())
        config.data_cols = std::move(numbers);
    config.show_sum = true;
    controls->setConfiguration(config);
    populateTablesBasedOnConfig(true);
}

void PivotTableWidget::addSelectedCols()
{
    if (!source_model || deferWhileBusy(PendingAction::ADD))
        return;
    std::vector<int> columns = source_model->getOrderedSetOfSelectedCols(RangeIndexType::MODEL, false);
    // Columns already in a list are taken out, so that none is added a second time: with 1, 2 and
    // 3 selected and 2 on the left, 1 and 3 remain. If none remain the page stays as it is.
    Utilities::removeItemsInVec2FromVec1(columns, config.left_cols);
    Utilities::removeItemsInVec2FromVec1(columns, config.top_cols);
    Utilities::removeItemsInVec2FromVec1(columns, config.data_cols);
    if (columns.empty())
        return;
    // The kinds of the columns' texts are read before anything changes: a
    // read that the system refuses memory (a very long text) leaves the page
    // as it was.
    std::vector<int> numbers;
    std::vector<int> others;
    bool const sorted = MemoryMessage::runUnlessOutOfMemory(
        this, settings.getTheme(), QStringLiteral("add the selected columns to the pivot table"), [&] {
            for (int column : columns) {
                if (source_model->evaluateColumnFieldTypes(column) == FieldDataType::NUMERIC)
                    numbers.push_back(column);
                else
                    others.push_back(column);
            }
        });
    if (!sorted)
        return;
    // Keeps config, which the new columns are added to, but drops the result that no longer fits
    // it.
    clear(false);
    config.left_cols.insert(config.left_cols.end(), others.begin(), others.end());
    config.data_cols.insert(config.data_cols.end(), numbers.begin(), numbers.end());
    int const l = int(config.left_cols.size());
    int const t = int(config.top_cols.size());
    int const d = int(config.data_cols.size());
    // Numbers the columns through left, top and data, the same way as
    // getConfigurationBasedOnState: 2 left, 1 top and 1 data column give 0 and 1, then 2, then 3.
    // The counts above are taken after the inserts for this reason.
    config.left_relevant_cols.clear();
    config.top_relevant_cols.clear();
    config.data_relevant_cols.clear();
    for (int i = 0; i < l; ++i)
        config.left_relevant_cols.push_back(i);
    for (int i = 0; i < t; ++i)
        config.top_relevant_cols.push_back(l + i);
    for (int i = 0; i < d; ++i)
        config.data_relevant_cols.push_back(l + t + i);
    controls->setConfiguration(config);
    populateTablesBasedOnConfig(true);
}

void PivotTableWidget::clear(bool reset_config)
{
    if (reset_config) {
        config = Configuration();
    }
    delete relevant_model;
    relevant_model = nullptr;
    delete header_set_model;
    header_set_model = nullptr;
    result_lists = Configuration();
    too_large = false;
    discardTableArea();
    // The stored map is const, so it is replaced instead of emptied; holders of the old pointer
    // keep their map.
    headers_values_map = std::make_shared<PivotResultMap const>();
    refreshEmptyTablesLabel(false);
}

// ---- Buttons --------------------------------------------------------------------------------------

void PivotTableWidget::onAddButtonClicked()
{
    addSelectedCols();
}

void PivotTableWidget::onRefreshButtonClicked()
{
    if (deferWhileBusy(PendingAction::REFRESH))
        return;
    refresh(true);
}

void PivotTableWidget::onClearButtonClicked()
{
    // The strip has emptied its lists before this arrives; a deferred clear brings the page in
    // line once the run has ended.
    if (deferWhileBusy(PendingAction::CLEAR))
        return;
    clear(true);
}

void PivotTableWidget::onComputeButtonClicked()
{
    // The button shows only after a halted run; a click that arrives while
    // another runs would free the tables under construction.
    if (isBusy())
        return;
    populateTablesBasedOnConfig(true);
}

// ---- Settings and options -----------------------------------------------------------------------

void PivotTableWidget::propagateSettings(Settings settings)
{
    this->settings = settings;
    controls->propagateSettings(settings);
    for (auto const& row : tables) {
        for (PivotTable* table : row) {
            if (table)
                table->propagateSettings(settings);
        }
    }
}

void PivotTableWidget::setUseThousandsSeparators(bool use, bool refresh)
{
    controls->setUseThousandsSeparators(use);
    for (auto const& row : tables) {
        for (PivotTable* table : row) {
            if (!table)
                continue;
            table->use_thousands_separators = use;
            if (refresh)
                table->refreshDataDisplay(false);
        }
    }
    moveTables();
    resizeTableAreaWidget();
}

// ---- Events -------------------------------------------------------------------------------------

void PivotTableWidget::resizeEvent(QResizeEvent* event)
{
    // empty_label and empty_widget are made together, so one check covers both. The widget is in
    // no layout and has to be given the scroll area's size by hand.
    if (empty_label)
        empty_widget->setFixedSize(scroll_area->size());
    event->accept();
}

void PivotTableWidget::closeEvent(QCloseEvent* event)
{
    emit destroyedSignal();
    event->accept();
}
