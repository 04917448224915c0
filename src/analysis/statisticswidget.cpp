#include "statisticswidget.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <new>
#include <string>
#include <type_traits>

#include <QtCore/QReadLocker>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "analysisbuttonbar.h"
#include "analysisstep.h"
#include "analysistablemodel.h"
#include "analysistableview.h"
#include "colors.h"
#include "columntexts.h"
#include "framelessgroupbox.h"
#include "memoryguard.h"
#include "memorymessage.h"
#include "numbertext.h"
#include "statistics.h"
#include "tablemodel.h"
#include "togglebutton.h"
#include "togglebuttonbase.h"

namespace {

// Grid row 0 holds the column titles; statistic k sits in row k + 1.
constexpr int kTitleRow = 0;
constexpr int kNumGridRows = kNumStatisticTypes + 1;

int statisticRow(int type)
{
    return type + 1;
}

// Whether the bytes hold an exponent written with a plus sign ("1e+5").
bool hasPlusExponent(std::string_view bytes)
{
    for (std::size_t at = bytes.find('+'); at != std::string_view::npos; at = bytes.find('+', at + 1)) {
        if (at > 0 && (bytes[at - 1] == 'e' || bytes[at - 1] == 'E'))
            return true;
    }
    return false;
}

// Reads one cell text as the statistics count it: the system locale's
// convention with currency signs, an exponent only as "e" or "E" with an
// optional minus (the shared reader also takes "e+", which the statistics do
// not count). The bytes need a terminating zero, so they go through one
// reused buffer; a cell holding a zero byte is no number.
double readStatisticsNumber(std::string_view bytes, std::string& buffer)
{
    if (bytes.empty() || std::memchr(bytes.data(), '\0', bytes.size()) != nullptr || hasPlusExponent(bytes))
        return std::nan("");
    buffer.assign(bytes.data(), bytes.size());
    return Utilities::convertStringToDouble(buffer.c_str(), true);
}

// Puts every value that the percentiles of `percents` read at the place it
// would have in ascending order (the first and last values among them), so
// that Utilities::computePercentile gives on the partly ordered numbers what
// it gives on sorted ones: a few selections instead of a full sort.
void placeOrderStatistics(std::vector<double>& numbers, std::initializer_list<int> percents)
{
    const std::size_t n = numbers.size();
    if (n < 2)
        return;
    std::vector<std::size_t> ranks {0, n - 1};
    for (int percent : percents) {
        // The same position computePercentile takes.
        double const h = (percent / 100.0) * static_cast<double>(n - 1);
        double whole = 0.0;
        std::modf(h, &whole);
        auto const i = static_cast<std::size_t>(whole);
        for (std::size_t rank : {i, i + 1}) {
            if (rank < n)
                ranks.push_back(rank);
        }
    }
    std::sort(ranks.begin(), ranks.end());
    ranks.erase(std::unique(ranks.begin(), ranks.end()), ranks.end());
    // Each selection leaves everything before its rank no greater, so the
    // next one only has to look behind it.
    auto first = numbers.begin();
    for (std::size_t rank : ranks) {
        auto const at = numbers.begin() + std::ptrdiff_t(rank);
        std::nth_element(first, at, numbers.end());
        first = at + 1;
    }
}

QString columnNumberText(int column)
{
    return QString::number(column);
}

// One grid column for each table column, headed by its number.
void setColumnHeaders(AnalysisTableModel& grid, std::vector<int> const& columns)
{
    int const count = int(columns.size());
    grid.setColumnCount(count);
    QList<QString> labels;
    labels.reserve(count);
    for (int column : columns)
        labels << columnNumberText(column);
    grid.setHeaderData(Qt::Horizontal, labels);
}

// What a computation reads its numbers from.
enum class StatisticsSource { WholeColumns, SelectedCells, SelectionByColumns };

// About the most memory the statistics of `cells` cells hold beside the
// table. Whole columns are read straight into their numbers, a double for
// each cell, into one list that every column reuses. The selected cells are
// first copied as values, a variant and a text each (of textUnits UTF-16
// units, about the bytes of an average cell), and their numbers go into a
// list that doubles as it grows. By columns, each cell is also a range
// record twice, in the list of the selected cells and in its column's list,
// and half again in the buffer of the stable sort that orders a column.
std::int64_t statisticsBytes(StatisticsSource source, std::int64_t cells, std::int64_t textUnits)
{
    constexpr std::int64_t number = sizeof(double);
    if (source == StatisticsSource::WholeColumns)
        return cells * number;
    std::int64_t const value = std::int64_t(sizeof(QVariant)) + AnalysisColumns::textBytes(textUnits) + 2 * number;
    if (source == StatisticsSource::SelectedCells)
        return cells * value;
    return cells * (value + std::int64_t(sizeof(Range)) * 5 / 2);
}

// The cells the ranges cover in a table of rows x cols, counted as the copy
// of their values counts them, with the model columns they reach.
std::int64_t coveredCells(RangeVector const& ranges, int rows, int cols, std::vector<int>& columns)
{
    std::int64_t count = 0;
    columns.clear();
    for (Range const& range : ranges) {
        int first = range.col;
        int last = range.col;
        switch (range.type) {
        case RangeType::CELL:
            ++count;
            break;
        case RangeType::ROW:
            last = lastColIn(range, cols);
            count += std::max<std::int64_t>(last + 1 - range.col, 0);
            break;
        case RangeType::COLUMN:
            count += std::max<std::int64_t>(lastRowIn(range, rows) + 1 - range.row, 0);
            break;
        case RangeType::TABLE:
            last = lastColIn(range, cols);
            count += std::max<std::int64_t>(lastRowIn(range, rows) + 1 - range.row, 0)
                * std::max<std::int64_t>(last + 1 - range.col, 0);
            break;
        case RangeType::INVALID:
            first = 0;
            last = -1;
            break;
        }
        for (int column = std::max(first, 0); column <= last && column < cols; ++column)
            columns.push_back(column);
    }
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    return count;
}

} // namespace

StatisticsWidget::StatisticsWidget(TableModel* model, Settings settings, QWidget* parent)
    : QWidget(parent)
    , table_model(model)
    , settings(std::move(settings))
{
    buildTemplateRecords();
    setupWidget();
}

StatisticsWidget::StatisticsWidget(TableModel* model, StatisticsWidget::RangeType type, Settings settings,
                                   QWidget* parent)
    : StatisticsWidget(model, std::move(settings), parent)
{
    populateTableWithStats(type);
}

void StatisticsWidget::buildTemplateRecords()
{
    for (int k = 0; k < kNumStatisticTypes; ++k) {
        Statistic& record = records[std::size_t(k)];
        record.type = StatisticType(k);
        record.name = convertStatisticTypeToString(record.type);
        record.valueKind = 2;
        record.noData = false;
    }
}

// ---- Computations -----------------------------------------------------------

bool StatisticsWidget::runUnlessOutOfMemory(std::function<void()> const& step)
{
    return MemoryMessage::runUnlessOutOfMemory(this, settings.getTheme(), QStringLiteral("compute these statistics"),
                                               step);
}

void StatisticsWidget::populateTableWithStats(StatisticsWidget::RangeType type)
{
    // The runs guard themselves; this guards the copy of the selection.
    runUnlessOutOfMemory([&] {
        switch (type) {
        case SELECTED_COLUMNS:
            populateTableWithStats(table_model->getOrderedSetOfSelectedCols(RangeIndexType::MODEL, false));
            break;
        case ALL_COLUMNS: {
            std::vector<int> columns(std::size_t(std::max(table_model->columnCountModel(), 0)));
            for (std::size_t i = 0; i < columns.size(); ++i)
                columns[i] = int(i);
            populateTableWithStats(std::move(columns));
            break;
        }
        case SELECTED_CELLS:
            selection = table_model->selection;
            populateTableWithStatsSelectionOnly(false);
            break;
        case SELECTION_BY_COLUMNS:
            selection = table_model->selection;
            populateTableWithStatsSelectionOnly(true);
            break;
        }
    });
}

void StatisticsWidget::populateTableWithStats()
{
    std::vector<int> columns = remembered_columns;
    populateTableWithStats(std::move(columns));
}

void StatisticsWidget::populateTableWithStats(std::vector<int> columns)
{
    runUnlessOutOfMemory([&] {
        if (columns.empty())
            columns = table_model->getOrderedSetOfSelectedCols(RangeIndexType::MODEL, false);
        // Header rows are never counted; the numbers are read straight from
        // the storage, one column at a time, into one reused vector. A large
        // table is read beside the window; a read that is stopped leaves the
        // grid, the remembered columns and the template records as they were.
        QList<QString> const titles = table_model->getColumnLabels(columns);
        std::vector<Records> computed;
        if (!titles.isEmpty()) {
            int const first_row = std::max(table_model->numVisibleHeaderRows, 0);
            weigh(statisticsBytes(StatisticsSource::WholeColumns, std::max(table_model->rowCountModel() - first_row, 0),
                                  0));
            computed.reserve(columns.size());
            Records current = records;
            bool const read = AnalysisStep::run(
                *table_model, QStringLiteral("Computing statistics..."), [&](std::atomic<bool> const& stop) {
                    std::vector<double> numbers;
                    std::int64_t const count = std::int64_t(columns.size());
                    for (std::int64_t i = 0; i < count && !stop.load(); ++i) {
                        readColumnNumbers(columns[std::size_t(i)], first_row, numbers, stop, i, count);
                        fillRecords(current, numbers);
                        computed.push_back(current);
                    }
                });
            if (!read)
                return;
            records = current;
        }

        remembered_columns = columns;
        int const count = int(columns.size());
        setColumnHeaders(*grid_model, columns);
        if (titles.isEmpty()) {
            remembered_columns.clear();
            return;
        }
        for (int i = 0; i < count; ++i)
            writeColumn(i, titles.value(i), computed[std::size_t(i)]);
        grid_view->showRow(kTitleRow);
        finishComputation();
    });
}

void StatisticsWidget::weigh(std::int64_t bytes) const
{
    if (!MemoryGuard::fits(bytes, MemoryGuard::availableBytes()))
        throw std::bad_alloc();
}

void StatisticsWidget::readColumnNumbers(int column, int firstRow, std::vector<double>& numbers,
                                         std::atomic<bool> const& stop, std::int64_t done, std::int64_t all) const
{
    numbers.clear();
    TableData const& table = table_model->tableData;
    QReadLocker lock(&table.tableLock());
    int const rows = table.numModelRowsLocked();
    if (column < 0 || column >= table.numModelColsLocked())
        return;
    numbers.reserve(std::size_t(std::max(rows - firstRow, 0)));
    std::string scratch;
    std::string buffer;
    int next_look = firstRow + AnalysisStep::kRowsPerLook;
    for (int row = firstRow; row < rows; ++row) {
        if (row == next_look) {
            if (stop.load())
                return;
            // The columns done, and this one's rows read.
            AnalysisStep::progress(done * rows + row, all * rows);
            next_look += AnalysisStep::kRowsPerLook;
        }
        double const value = readStatisticsNumber(table.getValueModelUtf8Locked(row, column, scratch), buffer);
        if (!std::isnan(value))
            numbers.push_back(value);
    }
}

void StatisticsWidget::populateTableWithStatsSelectionOnly(bool byColumns)
{
    runUnlessOutOfMemory([&] {
        {
            // The texts are sampled from the columns the selection reaches.
            constexpr std::int64_t sampled_cells = 4096;
            std::vector<int> columns;
            std::int64_t const cells =
                coveredCells(selection, table_model->rowCountModel(), table_model->columnCountModel(), columns);
            std::int64_t units = 0;
            if (cells > 0 && !columns.empty()) {
                TableData const& table = table_model->tableData;
                QReadLocker lock(&table.tableLock());
                std::int64_t const rows = table.numModelRowsLocked();
                if (rows > 0) {
                    units = AnalysisColumns::cellBytesLocked(table, columns, 0, sampled_cells)
                        / (rows * std::int64_t(columns.size()));
                }
            }
            weigh(statisticsBytes(byColumns ? StatisticsSource::SelectionByColumns : StatisticsSource::SelectedCells,
                                  cells, units));
        }
        if (!byColumns) {
            Records computed;
            {
                std::vector<QVariant> values;
                table_model->getListOfCellValues(values, selection);
                computed = recordsOfValues(values, 0);
            }
            grid_model->setColumnCount(1);
            grid_model->setHeaderData(0, Qt::Horizontal, QStringLiteral("Selection"), Qt::EditRole);
            writeColumn(0, QString(), computed);
            grid_view->hideRow(kTitleRow);
        } else {
            std::vector<int> columns;
            std::vector<Records> computed;
            {
                std::vector<RangeVector> groups;
                table_model->getCellArrayByCols(groups, selection, true, false);
                columns.reserve(groups.size());
                for (RangeVector const& group : groups)
                    columns.push_back(group.empty() ? 0 : group.front().col);
                computed.reserve(groups.size());
                std::vector<QVariant> values;
                for (RangeVector const& group : groups) {
                    values.clear();
                    for (Range const& cell : group)
                        values.push_back(cell.value);
                    computed.push_back(recordsOfValues(values, 0));
                }
            }
            QList<QString> const titles = table_model->getColumnLabels(columns);

            int const count = int(columns.size());
            setColumnHeaders(*grid_model, columns);
            for (int i = 0; i < count; ++i)
                writeColumn(i, titles.value(i), computed[std::size_t(i)]);
            handleColumnsWithNoData();
            grid_view->showRow(kTitleRow);
        }
        finishComputation();
    });
}

void StatisticsWidget::finishComputation()
{
    handleColumnsWithNoData();
    refreshValueDisplay();
    fitSizesToContents();
    fitSizesToContents();
    grid_view->show();
}

void StatisticsWidget::computeAndPopulateColumn(int column, QString const& title, std::vector<QVariant> const& values,
                                                int firstIndex)
{
    writeColumn(column, title, recordsOfValues(values, firstIndex));
}

StatisticsWidget::Records StatisticsWidget::recordsOfValues(std::vector<QVariant> const& values, int firstIndex)
{
    std::vector<double> numbers;
    std::string buffer;
    for (std::size_t i = std::size_t(std::max(firstIndex, 0)); i < values.size(); ++i) {
        const QByteArray text = values[i].toString().toUtf8();
        double const value = readStatisticsNumber(std::string_view(text.constData(), std::size_t(text.size())), buffer);
        if (!std::isnan(value))
            numbers.push_back(value);
    }
    return recordsOf(numbers);
}

StatisticsWidget::Records StatisticsWidget::recordsOf(std::vector<double>& numbers)
{
    fillRecords(records, numbers);
    return records;
}

void StatisticsWidget::fillRecords(Records& filled, std::vector<double>& numbers)
{
    if (numbers.empty()) {
        for (Statistic& record : filled)
            record.noData = true;
        return;
    }

    auto const set = [&filled](StatisticType type, auto value) {
        Statistic& record = filled[std::size_t(type)];
        if constexpr (std::is_same_v<decltype(value), int>) {
            record.intValue = value;
            record.valueKind = 1;
        } else {
            record.doubleValue = value;
            record.valueKind = 0;
        }
    };
    int const n = int(numbers.size());
    double const sum = Utilities::computeSum(numbers);
    double const mean = sum / double(n);
    double const variance = Utilities::computeVariance(numbers, mean);
    set(StatisticType::NUMBER_OF_DATA_POINTS, n);
    set(StatisticType::SUM, sum);
    set(StatisticType::MEAN, mean);
    set(StatisticType::VARIANCE, variance);
    set(StatisticType::STANDARD_DEVIATION, std::sqrt(variance));

    placeOrderStatistics(numbers, {50, 0, 100, 20, 40, 60, 80});
    set(StatisticType::MEDIAN, Utilities::computePercentile(numbers, 50));
    set(StatisticType::MIN, Utilities::computePercentile(numbers, 0));
    set(StatisticType::MAX, Utilities::computePercentile(numbers, 100));
    set(StatisticType::PERCENTILE_20, Utilities::computePercentile(numbers, 20));
    set(StatisticType::PERCENTILE_40, Utilities::computePercentile(numbers, 40));
    set(StatisticType::PERCENTILE_60, Utilities::computePercentile(numbers, 60));
    set(StatisticType::PERCENTILE_80, Utilities::computePercentile(numbers, 80));
    for (Statistic& record : filled)
        record.noData = false;
}

void StatisticsWidget::writeColumn(int column, QString const& title, Records const& column_records)
{
    grid_model->setData(grid_model->index(kTitleRow, column), title, Qt::EditRole);
    for (int k = 0; k < kNumStatisticTypes; ++k) {
        Statistic const& record = column_records[std::size_t(k)];
        const QModelIndex at = grid_model->index(statisticRow(k), column);
        if (record.noData)
            grid_model->setData(at, k == 0 ? QStringLiteral("0") : QStringLiteral("-"), Qt::EditRole);
        grid_model->setData(at, QVariant::fromValue(record), AnalysisTableModel::StatisticRole);
    }
}

void StatisticsWidget::setValue(StatisticType type, int value)
{
    Statistic& record = records[std::size_t(type)];
    record.intValue = value;
    record.valueKind = 1;
}

void StatisticsWidget::setValue(StatisticType type, double value)
{
    Statistic& record = records[std::size_t(type)];
    record.doubleValue = value;
    record.valueKind = 0;
}

// ---- Display ------------------------------------------------------------------

bool StatisticsWidget::useThousandsSeparators() const
{
    return use_thousands_separators->toggle_switch->isChecked();
}

bool StatisticsWidget::hideColsWithNoData() const
{
    return hide_cols_with_no_data->toggle_switch->isChecked();
}

void StatisticsWidget::setUseThousandsSeparators(bool use, bool)
{
    blockSignals(true);
    use_thousands_separators->toggle_switch->setChecked(use);
    refreshValueDisplay();
    blockSignals(false);
}

void StatisticsWidget::setHideColsWithNoData(bool hide, bool)
{
    blockSignals(true);
    hide_cols_with_no_data->toggle_switch->setChecked(hide);
    handleColumnsWithNoData();
    blockSignals(false);
}

void StatisticsWidget::refreshValueDisplay()
{
    bool const group = useThousandsSeparators();
    int const rows = grid_model->rowCount();
    int const columns = grid_model->columnCount();
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const QModelIndex at = grid_model->index(row, column);
            const QVariant payload = grid_model->data(at, AnalysisTableModel::StatisticRole);
            if (!payload.isValid())
                continue;
            const Statistic record = payload.value<Statistic>();
            QString text;
            if (record.noData)
                text = record.type == StatisticType::NUMBER_OF_DATA_POINTS ? QStringLiteral("0") : QStringLiteral("-");
            else if (record.valueKind == 1)
                text = Utilities::convertNumberToString(record.intValue, group);
            else
                text = Utilities::convertNumberToString(record.doubleValue, group);
            grid_model->setData(at, text, Qt::EditRole);
        }
    }
    // The cells were written without signals: the view learns of the new
    // texts here, also when neither the shape nor the widths change.
    grid_model->notifyAllDataChanged();
    fitSizesToContents();
    fitSizesToContents();
}

void StatisticsWidget::handleColumnsWithNoData()
{
    if (grid_model->rowCount() == 0)
        return;
    bool const hide = hideColsWithNoData();
    int const columns = grid_model->columnCount();
    int const count_row = statisticRow(int(StatisticType::NUMBER_OF_DATA_POINTS));
    for (int column = 0; column < columns; ++column) {
        const QVariant payload =
            grid_model->data(grid_model->index(count_row, column), AnalysisTableModel::StatisticRole);
        if (!payload.isValid())
            continue;
        if (hide && payload.value<Statistic>().noData)
            grid_view->hideColumn(column);
        else
            grid_view->showColumn(column);
    }
    fitSizesToContents();
    fitSizesToContents();
}

void StatisticsWidget::fitSizesToContents()
{
    grid_view->fitSizeToContents();
}

void StatisticsWidget::propagateSettings(Settings settings)
{
    this->settings = std::move(settings);
}

// ---- Buttons and forwarding -------------------------------------------------

void StatisticsWidget::onCopy()
{
    grid_view->onCopy();
}

void StatisticsWidget::onSelectAll()
{
    grid_view->onSelectAll();
}

void StatisticsWidget::onCopyAllButtonClicked()
{
    grid_view->copyTableToClipboard(true);
}

void StatisticsWidget::onCopySelectedButtonClicked()
{
    grid_view->copySelectedCellsToClipboard();
}

void StatisticsWidget::onRefreshSameColsButtonClicked()
{
    populateTableWithStats();
}

void StatisticsWidget::onRefreshSelColsButtonClicked()
{
    populateTableWithStats(SELECTED_COLUMNS);
}

void StatisticsWidget::onRefreshAllColsButtonClicked()
{
    populateTableWithStats(ALL_COLUMNS);
}

void StatisticsWidget::onRefreshSelectedCellsButtonClicked()
{
    populateTableWithStats(SELECTED_CELLS);
}

void StatisticsWidget::onRefreshSelectedCellsByColsButtonClicked()
{
    populateTableWithStats(SELECTION_BY_COLUMNS);
}

void StatisticsWidget::closeEvent(QCloseEvent* event)
{
    emit destroyedSignal();
    event->accept();
}

// ---- Layout -------------------------------------------------------------------

void StatisticsWidget::setupWidget()
{
    setAttribute(Qt::WA_StyledBackground);
    float const dpi = Utilities::getDpiScalingFactor();

    grid_model = new AnalysisTableModel(this);
    grid_view = new AnalysisTableView(this);
    grid_view->showPanelGrid(grid_model);
    grid_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    grid_model->setRowCount(kNumGridRows);
    grid_model->setColumnCount(0);
    QList<QString> row_labels {QStringLiteral("Column Title")};
    for (Statistic const& record : records)
        row_labels << record.name;
    grid_model->setHeaderData(Qt::Vertical, row_labels);

    const QFont header_font(QStringLiteral("Lucida Sans Unicode"), static_cast<int>(10 / dpi));
    grid_view->horizontalHeader()->setFont(header_font);
    grid_view->verticalHeader()->setFont(header_font);
    QFont cell_font = grid_view->font();
    cell_font.setPointSize(static_cast<int>(10 / dpi));
    grid_model->font = cell_font;

    auto* grid_container = new QWidget(this);
    auto* grid_layout = new QVBoxLayout;
    grid_layout->setSpacing(0);
    grid_layout->setContentsMargins(0, 0, 0, 0);
    grid_layout->addWidget(grid_view);
    grid_container->setLayout(grid_layout);

    auto* layout = new QVBoxLayout;
    layout->setSpacing(12);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->addWidget(constructButtons());
    layout->addWidget(grid_container);
    layout->addStretch();
    setLayout(layout);

    grid_view->hide();
}

QWidget* StatisticsWidget::constructButtons()
{
    AnalysisButtonBar bar(this, 800);
    copy_all_button = bar.button(this, QStringLiteral("Whole Table"), SLOT(onCopyAllButtonClicked()));
    copy_selected_button = bar.button(this, QStringLiteral("Selected Values"), SLOT(onCopySelectedButtonClicked()));
    refresh_same_cols_button = bar.button(this, QStringLiteral("Same Columns"), SLOT(onRefreshSameColsButtonClicked()));
    refresh_sel_cols_button =
        bar.button(this, QStringLiteral("Selected Columns"), SLOT(onRefreshSelColsButtonClicked()));
    refresh_all_cols_button = bar.button(this, QStringLiteral("All Columns"), SLOT(onRefreshAllColsButtonClicked()));
    refresh_selected_cells_button =
        bar.button(this, QStringLiteral("Selected Cells"), SLOT(onRefreshSelectedCellsButtonClicked()));
    refresh_selection_by_cols_button =
        bar.button(this, QStringLiteral("Selection by Columns"), SLOT(onRefreshSelectedCellsByColsButtonClicked()));

    bar.addBox(QStringLiteral("Copy to Clipboard"), {copy_all_button, copy_selected_button});
    auto* refresh_layout = new QGridLayout;
    refresh_layout->addWidget(refresh_same_cols_button, 0, 0);
    refresh_layout->addWidget(refresh_sel_cols_button, 1, 0);
    refresh_layout->addWidget(refresh_all_cols_button, 2, 0);
    refresh_layout->addWidget(refresh_selected_cells_button, 0, 1);
    refresh_layout->addWidget(refresh_selection_by_cols_button, 1, 1);
    bar.addBox(QStringLiteral("Refresh Data"), refresh_layout);

    use_thousands_separators = new ToggleButton(QStringLiteral("Use Thousands Separators"), bar.widget());
    use_thousands_separators->setFixedHeight(25);
    hide_cols_with_no_data = new ToggleButton(QStringLiteral("Hide Columns with No Data"), bar.widget());
    hide_cols_with_no_data->setFixedHeight(25);
    bar.addBox(QStringLiteral("Options"), {use_thousands_separators, hide_cols_with_no_data}, Qt::AlignLeft)
        ->addStretch();

    // A click only reports the wish; the owner sets every tab's switch back
    // through the setters, which re-render.
    connect(use_thousands_separators, SIGNAL(toggled(bool)), this, SIGNAL(thousandsSeparatorsToggledSignal(bool)));
    connect(hide_cols_with_no_data, SIGNAL(toggled(bool)), this, SIGNAL(hideColsWithNoDataToggledSignal(bool)));
    return bar.finish();
}
