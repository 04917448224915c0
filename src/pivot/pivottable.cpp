#include "pivottable.h"

#include <algorithm>
#include <new>

#include <QtCore/QCoreApplication>
#include <QtCore/QMimeData>
#include <QtCore/QSignalBlocker>
#include <QtGui/QAction>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QVBoxLayout>

#include "analysisheaderwidget.h"
#include "analysistablemodel.h"
#include "analysistableview.h"
#include "cellbytes.h"
#include "colors.h"
#include "numbertext.h"
#include "tablemodel.h"
#include "tablemodelworker.h"

namespace PivotTypes {

QString measureName(PivotTableDataType type)
{
    switch (type) {
    case PivotTableDataType::SUM:
        return QStringLiteral("Sum");
    case PivotTableDataType::MEAN:
        return QStringLiteral("Mean");
    case PivotTableDataType::MEDIAN:
        return QStringLiteral("Median");
    case PivotTableDataType::COUNT:
        return QStringLiteral("Count");
    case PivotTableDataType::VARIANCE:
        return QStringLiteral("Variance");
    case PivotTableDataType::STD_DEV:
        return QStringLiteral("Std Dev");
    }
    return QString();
}

std::vector<PivotTableDataType> selectedMeasures(Configuration const& config)
{
    std::vector<PivotTableDataType> measures;
    bool const flags[] = {config.show_sum,   config.show_mean,     config.show_median,
                          config.show_count, config.show_variance, config.show_std_dev};
    for (int i = 0; i < 6; ++i) {
        if (flags[i])
            measures.push_back(PivotTableDataType(i));
    }
    return measures;
}

PivotTableDisplayType displayType(Configuration const& config)
{
    std::size_t const measures = selectedMeasures(config).size();
    bool const left = !config.left_cols.empty();
    bool const top = !config.top_cols.empty();
    if (measures == 0)
        return PivotTableDisplayType::NO_MEASURES;
    if (!left && !top)
        return PivotTableDisplayType::NO_HEADERS;
    if (!top)
        return measures == 1 ? PivotTableDisplayType::LEFT_ONE_MEASURE : PivotTableDisplayType::LEFT_MULTIPLE_MEASURES;
    if (!left)
        return measures == 1 ? PivotTableDisplayType::TOP_ONE_MEASURE : PivotTableDisplayType::TOP_MULTIPLE_MEASURES;
    return PivotTableDisplayType::LEFT_AND_TOP;
}

qint64 buildCellCount(Configuration const& config, qint64 left_groups, qint64 top_groups)
{
    qint64 const m = qint64(selectedMeasures(config).size());
    qint64 const l = qint64(config.left_cols.size());
    qint64 const t = qint64(config.top_cols.size());
    qint64 const d = qint64(config.data_cols.size());
    if (m == 0 || d == 0)
        return 0;
    switch (displayType(config)) {
    case PivotTableDisplayType::NO_HEADERS:
        return d * m + d + m;
    case PivotTableDisplayType::LEFT_ONE_MEASURE:
        return left_groups * d + left_groups * l + d;
    case PivotTableDisplayType::LEFT_MULTIPLE_MEASURES:
        return d * (left_groups * m + left_groups * l + m);
    case PivotTableDisplayType::TOP_ONE_MEASURE:
        return d * top_groups + d + t * top_groups;
    case PivotTableDisplayType::TOP_MULTIPLE_MEASURES:
        return d * (m * top_groups + m + t * top_groups);
    case PivotTableDisplayType::LEFT_AND_TOP:
        return d * m * (left_groups * top_groups + left_groups * l + t * top_groups);
    case PivotTableDisplayType::NO_MEASURES:
        break;
    }
    return 0;
}

} // namespace PivotTypes

namespace {

// A job of a model's worker that runs out of memory ends as a stopped one,
// with part of its result: the build stops here as if the memory had run
// out on this thread, and the page tells the user.
void pivotStopIfOutOfMemory(TableModel const* model)
{
    if (model && model->getWorker() && model->getWorker()->lastJobRanOutOfMemory())
        throw std::bad_alloc();
}

std::vector<int> pivotTableRange(int from, int count)
{
    std::vector<int> positions(std::size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        positions[std::size_t(i)] = from + i;
    return positions;
}

// The stored text of a model cell: the group keys were made from these, and
// display texts are cut short for very long cells.
QString pivotStoredText(TableModel* model, int row, int column)
{
    return model->tableData.getValueModel(row, column).toString();
}

QString pivotDisplayText(TableModel* model, int row, int column)
{
    return model->data(model->index(row, column), Qt::DisplayRole).toString();
}

int pivotSectionEnd(QHeaderView const* header)
{
    int const count = header->count();
    if (count == 0)
        return 0;
    return header->sectionPosition(count - 1) + header->sectionSize(count - 1);
}

// The runs of rows (or columns) below count that the header ranges cover,
// each once: the ranges of the header's levels overlap.
std::vector<std::pair<int, int>> pivotCoveredRuns(QList<QTableWidgetSelectionRange> const& ranges, bool rows, int count)
{
    std::vector<bool> covered(std::size_t(std::max(count, 0)), false);
    for (QTableWidgetSelectionRange const& range : ranges) {
        int const first = std::max(rows ? range.topRow() : range.leftColumn(), 0);
        int const last = std::min(rows ? range.bottomRow() : range.rightColumn(), count - 1);
        for (int i = first; i <= last; ++i)
            covered[std::size_t(i)] = true;
    }
    std::vector<std::pair<int, int>> runs;
    for (int i = 0; i < count; ++i) {
        if (!covered[std::size_t(i)])
            continue;
        if (!runs.empty() && runs.back().second == i - 1)
            runs.back().second = i;
        else
            runs.emplace_back(i, i);
    }
    return runs;
}

// The comma form and the tab form of a copied table, built side by side;
// both carry the same (already quoted) pieces.
struct PivotCopyTexts {
    QString csv;
    QString tabbed;

    void add(QString const& piece)
    {
        csv += piece;
        tabbed += piece;
    }
    void separators(int count)
    {
        for (int i = 0; i < count; ++i) {
            csv += QLatin1Char(',');
            tabbed += QLatin1Char('\t');
        }
    }
    void lineFeed() { add(QStringLiteral("\n")); }
};

} // namespace

PivotTable::PivotTable(QWidget* parent)
    : QWidget(parent)
    , headers_values_map(std::make_shared<PivotResultMap const>())
{
}

PivotTable::PivotTable(Configuration config, PivotTableDataType data_type, QList<QString> data_labels, int data_index,
                       bool use_thousands_separators, TableModel* header_set_model, PivotResultMap headers_values_map,
                       QWidget* parent)
    : PivotTable(std::move(config), data_type, std::move(data_labels), data_index, use_thousands_separators,
                 header_set_model, std::make_shared<PivotResultMap const>(std::move(headers_values_map)), parent)
{
}

PivotTable::PivotTable(Configuration config, PivotTableDataType data_type, QList<QString> data_labels, int data_index,
                       bool use_thousands_separators, TableModel* header_set_model,
                       SharedPivotResultMap headers_values_map, QWidget* parent)
    : QWidget(parent)
    , use_thousands_separators(use_thousands_separators)
    , config(std::move(config))
    , data_type(data_type)
    , data_labels(std::move(data_labels))
    , data_index(data_index)
    , header_set_model(header_set_model)
    , headers_values_map(headers_values_map ? std::move(headers_values_map) : std::make_shared<PivotResultMap const>())
{
    if (data_index >= 0 && data_index < this->data_labels.size())
        data_label = this->data_labels[data_index];
}

PivotTable::~PivotTable() = default;

QString PivotTable::title() const
{
    switch (display_type) {
    case PivotTableDisplayType::LEFT_ONE_MEASURE:
    case PivotTableDisplayType::TOP_ONE_MEASURE:
        return PivotTypes::measureName(data_type);
    case PivotTableDisplayType::LEFT_MULTIPLE_MEASURES:
    case PivotTableDisplayType::TOP_MULTIPLE_MEASURES:
        return data_label;
    case PivotTableDisplayType::LEFT_AND_TOP:
        return QStringLiteral("%1 - %2").arg(PivotTypes::measureName(data_type), data_label);
    case PivotTableDisplayType::NO_HEADERS:
    case PivotTableDisplayType::NO_MEASURES:
        break;
    }
    return QString();
}

std::vector<int> PivotTable::leftPositions() const
{
    return pivotTableRange(0, int(config.left_cols.size()));
}

std::vector<int> PivotTable::topPositions() const
{
    return pivotTableRange(int(config.left_cols.size()), int(config.top_cols.size()));
}

void PivotTable::setCancelPointers(std::shared_ptr<bool> cancel, std::shared_ptr<QMutex> mutex)
{
    if (mutex) {
        QMutexLocker lock(mutex.get());
        cancel_flag = std::move(cancel);
        cancel_mutex = std::move(mutex);
        return;
    }
    cancel_flag = std::move(cancel);
    cancel_mutex = std::move(mutex);
}

bool PivotTable::isRenderCanceled()
{
    if (halted && halted())
        return true;
    if (!cancel_flag || !cancel_mutex)
        return false;
    QMutexLocker lock(cancel_mutex.get());
    return *cancel_flag;
}

bool PivotTable::reportProgressAndCheckCancel(float proportion)
{
    if (isRenderCanceled())
        return true;
    if (report_timer.isValid() && report_timer.elapsed() <= 99)
        return false;
    report_timer.start();
    emit updateProgressSignal(proportion);
    QCoreApplication::processEvents();
    return isRenderCanceled();
}

bool PivotTable::setup(std::shared_ptr<bool> cancel, std::shared_ptr<QMutex> mutex)
{
    setCancelPointers(std::move(cancel), std::move(mutex));
    display_type = PivotTypes::displayType(config);
    PivotTableDisplayType const shape = display_type;

    title_label = new QLabel(title(), this);
    QFont title_font(QStringLiteral("Lucida Sans Unicode"));
    title_font.setPointSize(std::max(1, int(10.0 / double(Utilities::getDpiScalingFactor()))));
    title_label->setFont(title_font);

    data_model = new AnalysisTableModel(this);
    grid_area = new QWidget(this);
    data_view = new AnalysisTableView(false, true, grid_area);
    data_view->setModel(data_model);
    data_view->letParentControlContextMenu();
    data_view->setFocusPolicy(Qt::NoFocus);
    data_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    data_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    data_view->horizontalHeader()->hide();
    data_view->verticalHeader()->hide();
    left_header = new AnalysisHeaderWidget(Axis::VERTICAL, grid_area);
    top_header = new AnalysisHeaderWidget(Axis::HORIZONTAL, grid_area);
    left_header->letParentControlContextMenu();
    top_header->letParentControlContextMenu();

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, SIGNAL(customContextMenuRequested(QPoint)), this, SLOT(onCustomContextMenu(QPoint)));
    copy_selection_action = new QAction(QStringLiteral("Copy Selected Cells"), this);
    copy_table_action = new QAction(QStringLiteral("Copy Entire Table"), this);
    select_all_action = new QAction(QStringLiteral("Select All"), this);
    connect(copy_selection_action, SIGNAL(triggered()), this, SLOT(onCopy()));
    connect(copy_table_action, SIGNAL(triggered()), this, SLOT(onCopyTable()));
    connect(select_all_action, SIGNAL(triggered()), this, SLOT(onSelectAll()));

    connect(data_view, SIGNAL(clearHeaderSelectionSignal()), this, SLOT(onClearHeaderSelection()));
    connect(left_header, SIGNAL(selectionChangedSignal(QList<QTableWidgetSelectionRange>, bool)), this,
            SLOT(onLeftHeaderSelectionChanged(QList<QTableWidgetSelectionRange>, bool)));
    connect(top_header, SIGNAL(selectionChangedSignal(QList<QTableWidgetSelectionRange>, bool)), this,
            SLOT(onTopHeaderSelectionChanged(QList<QTableWidgetSelectionRange>, bool)));
    connect(left_header, SIGNAL(copySignal()), this, SLOT(onCopy()));
    connect(top_header, SIGNAL(copySignal()), this, SLOT(onCopy()));

    if (shape == PivotTableDisplayType::NO_HEADERS)
        return setupSummary();

    int const num_left = int(config.left_cols.size());
    int const num_top = int(config.top_cols.size());
    int const num_data = int(config.data_cols.size());
    int const num_measures = int(PivotTypes::selectedMeasures(config).size());
    bool const left_shape = shape == PivotTableDisplayType::LEFT_ONE_MEASURE
        || shape == PivotTableDisplayType::LEFT_MULTIPLE_MEASURES || shape == PivotTableDisplayType::LEFT_AND_TOP;
    bool const top_shape = shape == PivotTableDisplayType::TOP_ONE_MEASURE
        || shape == PivotTableDisplayType::TOP_MULTIPLE_MEASURES || shape == PivotTableDisplayType::LEFT_AND_TOP;
    if ((left_shape || top_shape) && !header_set_model)
        return false;
    if (header_set_model)
        header_set_model->setCancelPointers(cancel_flag, cancel_mutex);

    int rows = 0;
    int columns = 0;
    if (left_shape) {
        std::vector<int> const edges = header_set_model->getEdgeIndexesOfSortedColumns(leftPositions(), true);
        pivotStopIfOutOfMemory(header_set_model);
        rows = std::max(int(edges.size()) - 1, 0);
    }
    if (top_shape) {
        std::vector<int> const edges = header_set_model->getEdgeIndexesOfSortedColumns(topPositions(), true);
        pivotStopIfOutOfMemory(header_set_model);
        columns = std::max(int(edges.size()) - 1, 0);
    }
    if (isRenderCanceled())
        return false;
    int left_columns = num_left;
    int top_rows = num_top;
    switch (shape) {
    case PivotTableDisplayType::LEFT_ONE_MEASURE:
        columns = num_data;
        top_rows = 1;
        break;
    case PivotTableDisplayType::LEFT_MULTIPLE_MEASURES:
        columns = num_measures;
        top_rows = 1;
        break;
    case PivotTableDisplayType::TOP_ONE_MEASURE:
        rows = num_data;
        left_columns = 1;
        break;
    case PivotTableDisplayType::TOP_MULTIPLE_MEASURES:
        rows = num_measures;
        left_columns = 1;
        break;
    default:
        break;
    }
    data_model->setRowCount(rows);
    data_model->setColumnCount(columns);
    left_header->setRowCount(rows);
    left_header->setColumnCount(left_columns);
    left_header->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    top_header->setRowCount(top_rows);
    top_header->setColumnCount(columns);

    if (shape == PivotTableDisplayType::NO_MEASURES) {
        refreshDataDisplay(true);
        return true;
    }

    std::unique_ptr<TableModel> left_subset;
    if (left_shape) {
        left_subset.reset(header_set_model->getModelWithColModelSubset(leftPositions()));
        pivotStopIfOutOfMemory(header_set_model);
        left_subset->setCancelPointers(cancel_flag, cancel_mutex);
        left_subset->removeDuplicateRows(pivotTableRange(0, num_left));
        pivotStopIfOutOfMemory(left_subset.get());
        if (!populateLeftHeader(left_subset.get()))
            return false;
    } else {
        populateTopShapeRowHeader();
    }
    if (reportProgressAndCheckCancel(0.3f))
        return false;
    if (!populateTopHeaderAndData(left_subset.get(), rows, columns, shape))
        return false;
    left_subset.reset();

    refreshDataDisplay(true);
    refreshDataDisplay(false);
    return true;
}

bool PivotTable::populateLeftHeader(TableModel* left_subset)
{
    int const h = std::max(left_subset->numVisibleHeaderRows, 0);
    int const c = int(config.left_cols.size());
    report_timer.start();
    for (int k = 1; k <= c; ++k) {
        if (reportProgressAndCheckCancel(float(k - 1) * 0.15f / float(c)))
            return false;
        std::vector<int> const edges = left_subset->getEdgeIndexesOfSortedColumns(pivotTableRange(0, k), true);
        pivotStopIfOutOfMemory(left_subset);
        for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
            int const e = edges[i];
            left_header->setItem(e - h, k - 1, new QTableWidgetItem(pivotDisplayText(left_subset, e, k - 1)));
        }
    }
    left_header->resizeColumnsToContentsMod(1.2f);
    for (int k = 1; k <= c; ++k) {
        if (reportProgressAndCheckCancel(0.15f + float(k - 1) * 0.15f / float(c)))
            return false;
        std::vector<int> const edges = left_subset->getEdgeIndexesOfSortedColumns(pivotTableRange(0, k), true);
        pivotStopIfOutOfMemory(left_subset);
        for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
            int const a = edges[i];
            int const b = edges[i + 1];
            if (b - a > 1)
                left_header->setSpan(a - h, k - 1, b - a);
        }
    }
    return true;
}

void PivotTable::populateTopShapeRowHeader()
{
    std::vector<PivotTableDataType> const measures = PivotTypes::selectedMeasures(config);
    if (display_type == PivotTableDisplayType::TOP_ONE_MEASURE) {
        for (int j = 0; j < left_header->rowCount(); ++j)
            left_header->setItem(j, 0, new QTableWidgetItem(j < data_labels.size() ? data_labels[j] : QString()));
    } else {
        for (int i = 0; i < left_header->rowCount() && i < int(measures.size()); ++i)
            left_header->setItem(i, 0, new QTableWidgetItem(PivotTypes::measureName(measures[std::size_t(i)])));
    }
    left_header->resizeColumnsToContentsMod(1.2f);
}

bool PivotTable::populateTopHeaderAndData(TableModel* left_subset, int rows, int columns, PivotTableDisplayType shape)
{
    header_set_model->setCancelPointers(cancel_flag, cancel_mutex);
    int const num_left = int(config.left_cols.size());
    int const num_top = int(config.top_cols.size());
    std::vector<PivotTableDataType> const measures = PivotTypes::selectedMeasures(config);

    std::unique_ptr<TableModel> top_subset;
    int t = 0;
    if (num_top >= 1) {
        top_subset.reset(header_set_model->getModelWithColModelSubset(topPositions()));
        pivotStopIfOutOfMemory(header_set_model);
        top_subset->setCancelPointers(cancel_flag, cancel_mutex);
        QMetaObject::Connection const relay = connect(top_subset.get(), &TableModel::updateProgressSignal, this,
                                                      &PivotTable::updateProgressSignal, Qt::UniqueConnection);
        top_subset->removeDuplicateRows(pivotTableRange(0, num_top));
        disconnect(relay);
        pivotStopIfOutOfMemory(top_subset.get());
        if (isRenderCanceled())
            return false;
        t = std::max(top_subset->numVisibleHeaderRows, 0);
    }

    if (top_subset) {
        for (int k = 1; k <= num_top; ++k) {
            if (reportProgressAndCheckCancel(0.3f + 0.2f * float(k - 1) / float(num_top)))
                return false;
            std::vector<int> const edges = top_subset->getEdgeIndexesOfSortedColumns(pivotTableRange(0, k), true);
            pivotStopIfOutOfMemory(top_subset.get());
            for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
                int const a = edges[i];
                int const b = edges[i + 1];
                auto* item = new QTableWidgetItem(pivotDisplayText(top_subset.get(), a, k - 1));
                item->setTextAlignment(Qt::AlignCenter);
                top_header->setItem(k - 1, a - t, item);
                if (b - a > 1)
                    top_header->setSpan(k - 1, a - t, b - a);
            }
        }
    } else if (shape == PivotTableDisplayType::LEFT_MULTIPLE_MEASURES) {
        for (int i = 0; i < columns && i < int(measures.size()); ++i)
            top_header->setItem(0, i, new QTableWidgetItem(PivotTypes::measureName(measures[std::size_t(i)])));
    } else if (shape == PivotTableDisplayType::LEFT_ONE_MEASURE) {
        for (int j = 0; j < columns; ++j)
            top_header->setItem(0, j, new QTableWidgetItem(j < data_labels.size() ? data_labels[j] : QString()));
    }
    if (reportProgressAndCheckCancel(0.5f))
        return false;

    int const n = num_left + num_top;
    int const h = left_subset ? std::max(left_subset->numVisibleHeaderRows, 0) : 0;
    if (rows == 0)
        return !reportProgressAndCheckCancel(1.0f);

    // The top part of every column's key, read once.
    std::vector<std::vector<QString>> top_keys(std::size_t(std::max(columns, 0)));
    if (top_subset) {
        for (int j = 0; j < columns; ++j) {
            top_keys[std::size_t(j)].reserve(std::size_t(num_top));
            for (int i = 0; i < num_top; ++i)
                top_keys[std::size_t(j)].push_back(pivotStoredText(top_subset.get(), j + t, i));
        }
    }
    PivotResultMap const& map = *headers_values_map;
    std::vector<QString> key(std::size_t(std::max(n, 0)));
    for (int r = 0; r < rows; ++r) {
        if (reportProgressAndCheckCancel(0.5f + 0.5f * float(r) / float(rows)))
            return false;
        for (int i = 0; i < n; ++i)
            key[std::size_t(i)] = (left_subset && i < num_left) ? pivotStoredText(left_subset, r + h, i) : QString();
        for (int j = 0; j < columns; ++j) {
            if (top_subset) {
                for (int i = 0; i < num_top; ++i)
                    key[std::size_t(num_left + i)] = top_keys[std::size_t(j)][std::size_t(i)];
            }
            auto const found = map.find(key);
            if (found == map.end())
                continue;
            int record = -1;
            PivotTableDataType measure = data_type;
            switch (shape) {
            case PivotTableDisplayType::LEFT_ONE_MEASURE:
                record = j;
                break;
            case PivotTableDisplayType::TOP_ONE_MEASURE:
                record = r;
                break;
            case PivotTableDisplayType::LEFT_MULTIPLE_MEASURES:
                record = data_index;
                if (j >= int(measures.size()))
                    continue;
                measure = measures[std::size_t(j)];
                break;
            case PivotTableDisplayType::TOP_MULTIPLE_MEASURES:
                record = data_index;
                if (r >= int(measures.size()))
                    continue;
                measure = measures[std::size_t(r)];
                break;
            case PivotTableDisplayType::LEFT_AND_TOP:
                record = data_index;
                break;
            default:
                continue;
            }
            if (record < 0 || record >= int(found->second.size()))
                continue;
            setNumber(r, j, found->second[std::size_t(record)], measure);
        }
    }
    return !reportProgressAndCheckCancel(1.0f);
}

void PivotTable::setNumber(int row, int column, StatParams const& params, PivotTableDataType measure)
{
    QVariant value;
    switch (measure) {
    case PivotTableDataType::SUM:
        value = params.sum;
        break;
    case PivotTableDataType::MEAN:
        value = params.mean;
        break;
    case PivotTableDataType::MEDIAN:
        value = params.median;
        break;
    case PivotTableDataType::COUNT:
        value = int(params.count);
        break;
    case PivotTableDataType::VARIANCE:
        value = params.variance;
        break;
    case PivotTableDataType::STD_DEV:
        value = params.stdDev;
        break;
    }
    QModelIndex const index = data_model->index(row, column);
    data_model->setData(index, value, AnalysisTableModel::PivotValueRole);
    data_model->setData(index, measure == PivotTableDataType::COUNT, AnalysisTableModel::PivotIsIntegerRole);
}

bool PivotTable::setupSummary()
{
    std::vector<PivotTableDataType> const measures = PivotTypes::selectedMeasures(config);
    int const d = int(config.data_cols.size());
    int const m = int(measures.size());
    data_model->setRowCount(d);
    data_model->setColumnCount(m);
    left_header->setRowCount(d);
    left_header->setColumnCount(1);
    left_header->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    top_header->setRowCount(1);
    top_header->setColumnCount(m);
    for (int i = 0; i < d; ++i)
        left_header->setItem(i, 0, new QTableWidgetItem(i < data_labels.size() ? data_labels[i] : QString()));
    left_header->resizeColumnsToContentsMod(1.2f);
    for (int j = 0; j < m; ++j) {
        auto* item = new QTableWidgetItem(PivotTypes::measureName(measures[std::size_t(j)]));
        item->setTextAlignment(Qt::AlignCenter);
        top_header->setItem(0, j, item);
    }
    auto const found = headers_values_map->find(std::vector<QString>());
    if (found != headers_values_map->end()) {
        int const records = int(found->second.size());
        for (int i = 0; i < d && i < records; ++i) {
            for (int j = 0; j < m; ++j)
                setNumber(i, j, found->second[std::size_t(i)], measures[std::size_t(j)]);
        }
    }
    refreshDataDisplay(true);
    refreshDataDisplay(false);
    return true;
}

void PivotTable::refreshDataDisplay(bool first)
{
    if (!data_model)
        return;
    int const rows = data_model->rowCount();
    int const columns = data_model->columnCount();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            QModelIndex const index = data_model->index(r, c);
            QVariant const value = data_model->data(index, AnalysisTableModel::PivotValueRole);
            QVariant const whole = data_model->data(index, AnalysisTableModel::PivotIsIntegerRole);
            if (!value.isValid() || !whole.isValid())
                continue;
            QString const text = whole.toBool()
                ? Utilities::convertNumberToString(value.toInt(), use_thousands_separators)
                : Utilities::convertNumberToString(value.toDouble(), use_thousands_separators);
            data_model->setData(index, text, Qt::EditRole);
        }
    }
    data_model->notifyAllDataChanged();
    arrangeUiComponents(first);
}

void PivotTable::arrangeUiComponents(bool first)
{
    if (first) {
        data_view->verticalHeader()->setDefaultSectionSize(10);
        left_header->verticalHeader()->setDefaultSectionSize(10);
        top_header->verticalHeader()->setDefaultSectionSize(10);
    }
    data_view->resizeColumnsToContentsMod(1.2f);
    top_header->resizeColumnsToContentsMod(1.2f);
    int const columns = data_model->columnCount();
    int const rows = data_model->rowCount();
    for (int c = 0; c < columns && c < top_header->columnCount(); ++c) {
        int const width = std::max(data_view->columnWidth(c), top_header->columnWidth(c));
        data_view->setColumnWidth(c, width);
        top_header->setColumnWidth(c, width);
    }
    for (int r = 0; r < rows && r < left_header->rowCount(); ++r) {
        int const height = std::max(data_view->rowHeight(r), left_header->rowHeight(r));
        data_view->setRowHeight(r, height);
        left_header->setRowHeight(r, height);
    }

    data_view->setFixedSize(pivotSectionEnd(data_view->horizontalHeader()) + 1,
                            pivotSectionEnd(data_view->verticalHeader()) + 1);
    int left_height = 0;
    if (rows > 0 && left_header->rowCount() >= rows) {
        QHeaderView const* sections = left_header->verticalHeader();
        left_height = sections->sectionPosition(rows - 1) + sections->sectionSize(rows - 1);
    }
    left_header->setFixedSize(pivotSectionEnd(left_header->horizontalHeader()) + 1, left_height + 1);
    top_header->setFixedSize(pivotSectionEnd(top_header->horizontalHeader()) + 1,
                             pivotSectionEnd(top_header->verticalHeader()) + 1);

    int const w = pivotSectionEnd(left_header->horizontalHeader());
    int const h = pivotSectionEnd(top_header->verticalHeader());
    left_header->move(0, h);
    top_header->move(w, 0);
    data_view->move(w, h);
    grid_area->setFixedSize(data_view->x() + data_view->width() + 1, data_view->y() + data_view->height() + 1);

    if (!laid_out) {
        laid_out = true;
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(title_label, 0, Qt::AlignHCenter);
        layout->addWidget(grid_area, 0, Qt::AlignHCenter);
    }
    setFixedSize(grid_area->width(), grid_area->height() + 30);
}

void PivotTable::propagateSettings(Settings settings)
{
    this->settings = std::move(settings);
}

void PivotTable::clear()
{
    if (data_model)
        data_model->clear();
    if (left_header)
        left_header->clear();
    if (top_header)
        top_header->clear();
}

QList<QString> PivotTable::getHeaderTitles(bool left, bool csv)
{
    if (!header_set_model)
        return {};
    QList<QString> titles = header_set_model->getColumnLabels(left ? leftPositions() : topPositions());
    bool all_blank = true;
    for (QString& title : titles) {
        if (!title.trimmed().isEmpty())
            all_blank = false;
        if (csv)
            title = Utilities::convertStringToCsvCell(title);
    }
    if (all_blank)
        return {};
    return titles;
}

std::pair<QString, QString> PivotTable::tableTexts()
{
    PivotCopyTexts out;
    if (!data_model)
        return {};
    int const p = left_header->columnCount();
    int const q = top_header->rowCount();
    int const c = data_model->columnCount();
    int const rows = data_model->rowCount();
    QList<QString> const left_titles = getHeaderTitles(true, true);
    QList<QString> const top_titles = getHeaderTitles(false, true);
    auto leftTitle = [&](int i) { return i >= 0 && i < left_titles.size() ? left_titles[i] : QString(); };
    auto topTitle = [&](int i) { return i >= 0 && i < top_titles.size() ? top_titles[i] : QString(); };
    auto quoted = [](QTableWidgetItem const* item) {
        return item ? Utilities::convertStringToCsvCell(item->text()) : QString();
    };

    out.add(Utilities::convertStringToCsvCell(title_label ? title_label->text() : QString()));
    out.separators(std::max(p + c - 1, 0));
    out.lineFeed();

    for (int r = 0; r < q; ++r) {
        if (r < q - 1) {
            out.separators(std::max(p - 1, 0));
            out.add(topTitle(r));
            out.separators(1);
        } else {
            for (int i = 0; i + 1 < p; ++i) {
                out.add(leftTitle(i));
                out.separators(1);
            }
            QString corner;
            if (!left_titles.isEmpty() && !top_titles.isEmpty())
                corner = left_titles.last() + QLatin1Char('\\') + top_titles.last();
            else if (!top_titles.isEmpty())
                corner = top_titles.last();
            else if (!left_titles.isEmpty())
                corner = left_titles.last();
            out.add(corner);
            out.separators(1);
        }
        for (int col = 0; col < c; ++col) {
            out.add(quoted(top_header->item(r, col)));
            if (col + 1 < c)
                out.separators(1);
        }
        out.lineFeed();
    }

    for (int r = 0; r < rows; ++r) {
        for (int col = 0; col < p; ++col) {
            out.add(quoted(left_header->item(r, col)));
            out.separators(1);
        }
        for (int col = 0; col < c; ++col) {
            QString const text = data_model->data(data_model->index(r, col), Qt::DisplayRole).toString();
            if (!text.isEmpty())
                out.add(Utilities::convertStringToCsvCell(text));
            if (col + 1 < c)
                out.separators(1);
        }
        out.lineFeed();
    }
    return {out.csv, out.tabbed};
}

void PivotTable::copyTable()
{
    auto const [csv, tabbed] = tableTexts();
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("text/csv"), csv.toUtf8());
    mime->setText(tabbed);
    QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
}

void PivotTable::onCopy()
{
    if (data_view)
        data_view->onCopy();
}

void PivotTable::onSelectAll()
{
    if (data_view)
        data_view->onSelectAll();
}

void PivotTable::onCopyTable()
{
    copyTable();
}

void PivotTable::onCustomContextMenu(QPoint const& pos)
{
    QMenu menu(this);
    menu.addAction(copy_selection_action);
    menu.addAction(copy_table_action);
    menu.addAction(select_all_action);
    menu.exec(mapToGlobal(pos));
}

void PivotTable::onClearHeaderSelection()
{
    if (!left_header || !top_header)
        return;
    QSignalBlocker const left_blocker(left_header);
    QSignalBlocker const top_blocker(top_header);
    left_header->clearSelection();
    top_header->clearSelection();
}

void PivotTable::onLeftHeaderSelectionChanged(QList<QTableWidgetSelectionRange> range_list, bool new_selection)
{
    if (new_selection) {
        QSignalBlocker const blocker(top_header);
        top_header->clearSelection();
        data_view->clearSelection();
    }
    int const last_column = data_model->columnCount() - 1;
    if (last_column < 0)
        return;
    QItemSelection selection;
    for (auto const& [first, last] : pivotCoveredRuns(range_list, true, data_model->rowCount()))
        selection.select(data_model->index(first, 0), data_model->index(last, last_column));
    data_view->selectionModel()->select(selection, QItemSelectionModel::Select);
}

void PivotTable::onTopHeaderSelectionChanged(QList<QTableWidgetSelectionRange> range_list, bool new_selection)
{
    if (new_selection) {
        QSignalBlocker const blocker(left_header);
        left_header->clearSelection();
        data_view->clearSelection();
    }
    int const last_row = data_model->rowCount() - 1;
    if (last_row < 0)
        return;
    QItemSelection selection;
    for (auto const& [first, last] : pivotCoveredRuns(range_list, false, data_model->columnCount()))
        selection.select(data_model->index(0, first), data_model->index(last_row, last));
    data_view->selectionModel()->select(selection, QItemSelectionModel::Select);
}

void PivotTable::keyPressEvent(QKeyEvent* event)
{
    if (event->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_C)) {
        event->accept();
        onCopy();
        return;
    }
    QWidget::keyPressEvent(event);
}
