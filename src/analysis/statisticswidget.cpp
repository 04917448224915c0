#include "statisticswidget.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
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
#include "analysisroom.h"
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

// What the runs of rows of one column take, with the map's node.
constexpr std::int64_t kColumnRunsBytes = 96;

// A selection's numbers are weighed as they are found: most selections hold
// texts too, which take no place in their list. The numbers weighed before
// anything is read.
constexpr std::int64_t kFirstNumbers = 4096;

// What a reading of whole columns takes beside its numbers, whatever their
// count: the pages of the list rounded up, the reading's scratch texts and
// its progress, and each column's records.
constexpr std::int64_t kWholeColumnsReadingBytes = 512 * 1024;

// About the most memory the statistics hold beside the table: their numbers,
// a double for each cell read (`cells`: of the whole selection, or of its
// largest column by columns), in one list that every column reuses; by
// columns also the runs of rows of each of `columns` columns.
std::int64_t statisticsBytes(StatisticsSource source, std::int64_t cells, std::int64_t columns)
{
    constexpr std::int64_t number = sizeof(double);
    if (source == StatisticsSource::SelectionByColumns)
        return cells * number + columns * kColumnRunsBytes;
    if (source == StatisticsSource::WholeColumns)
        return cells * number + kWholeColumnsReadingBytes;
    return cells * number;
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

// The runs of model rows (first, last; ascending, disjoint) of each column
// that the cells of ranges fall in, as the cell array of the selection by
// columns lists them: whole lines and blocks within the stored data, a
// single cell wherever it is, a cell two ranges share once, and a cell cut
// out of a block counted all the same.
using ColumnRuns = std::map<int, std::vector<std::pair<int, int>>>;

ColumnRuns columnRuns(RangeVector const& ranges, int rows, int cols)
{
    ColumnRuns runs;
    for (Range const& range : ranges) {
        switch (range.type) {
        case RangeType::CELL:
            runs[range.col].emplace_back(range.row, range.row);
            break;
        case RangeType::ROW:
            for (int col = std::max(range.col, 0); col <= lastColIn(range, cols); ++col)
                runs[col].emplace_back(range.row, range.row);
            break;
        case RangeType::COLUMN:
        case RangeType::TABLE: {
            int const first_col = range.type == RangeType::COLUMN ? range.col : std::max(range.col, 0);
            int const last_col = range.type == RangeType::COLUMN ? range.col : lastColIn(range, cols);
            int const first = std::max(range.row, 0);
            int const last = lastRowIn(range, rows);
            if (last < first)
                break;
            for (int col = first_col; col <= last_col; ++col)
                runs[col].emplace_back(first, last);
            break;
        }
        case RangeType::INVALID:
            break;
        }
    }
    for (auto& [column, column_runs] : runs) {
        std::sort(column_runs.begin(), column_runs.end());
        std::size_t kept = 0;
        for (auto const& run : column_runs) {
            if (kept > 0 && run.first <= column_runs[kept - 1].second + 1)
                column_runs[kept - 1].second = std::max(column_runs[kept - 1].second, run.second);
            else
                column_runs[kept++] = run;
        }
        column_runs.resize(kept);
    }
    return runs;
}

std::int64_t runCells(std::vector<std::pair<int, int>> const& runs)
{
    std::int64_t cells = 0;
    for (auto const& [first, last] : runs)
        cells += std::int64_t(last) - first + 1;
    return cells;
}

// Calls take(row, col) for every cell that each range covers, range by
// range, each row by row, as the list of the selection's values lists them
// (a cell two ranges share twice); false once take answers false.
bool forEachListedCell(RangeVector const& ranges, int rows, int cols, std::function<bool(int, int)> const& take)
{
    for (Range const& range : ranges) {
        switch (range.type) {
        case RangeType::CELL:
            if (!take(range.row, range.col))
                return false;
            break;
        case RangeType::ROW:
            for (int col = range.col; col <= lastColIn(range, cols); ++col) {
                if (!take(range.row, col))
                    return false;
            }
            break;
        case RangeType::COLUMN:
            for (int row = range.row; row <= lastRowIn(range, rows); ++row) {
                if (!take(row, range.col))
                    return false;
            }
            break;
        case RangeType::TABLE:
            for (int row = range.row; row <= lastRowIn(range, rows); ++row) {
                for (int col = range.col; col <= lastColIn(range, cols); ++col) {
                    if (!take(row, col))
                        return false;
                }
            }
            break;
        case RangeType::INVALID:
            break;
        }
    }
    return true;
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

std::int64_t StatisticsWidget::statisticsFigure(TableModel const& model, StatisticsWidget::RangeType type)
{
    int const rows = model.rowCountModel();
    int const cols = model.columnCountModel();
    switch (type) {
    case SELECTED_COLUMNS:
    case ALL_COLUMNS:
        return statisticsBytes(StatisticsSource::WholeColumns,
                               std::max(rows - std::max(model.numVisibleHeaderRows, 0), 0), 0);
    case SELECTED_CELLS: {
        std::vector<int> columns;
        return statisticsBytes(StatisticsSource::SelectedCells,
                               std::min(coveredCells(model.selection, rows, cols, columns), kFirstNumbers), 0);
    }
    case SELECTION_BY_COLUMNS: {
        ColumnRuns const runs = columnRuns(model.selection, rows, cols);
        std::int64_t held = 0;
        for (auto const& [column, column_runs] : runs)
            held = std::max(held, runCells(column_runs));
        return statisticsBytes(StatisticsSource::SelectionByColumns, std::min(held, kFirstNumbers),
                               std::int64_t(runs.size()));
    }
    }
    return 0;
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
    // With the window, when it was made for this computation.
    bytes += AnalysisRoom::freshWindowBytes();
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
        int const rows = table_model->rowCountModel();
        int const cols = table_model->columnCountModel();
        // By columns, each column's cells once, top to bottom; otherwise every
        // cell that each range covers, range by range. Only their numbers are
        // kept: a list that one column after the other reuses.
        std::vector<int> columns;
        std::int64_t const cells = coveredCells(selection, rows, cols, columns);
        ColumnRuns runs;
        std::int64_t held = cells;
        if (byColumns) {
            runs = columnRuns(selection, rows, cols);
            held = 0;
            for (auto const& [column, column_runs] : runs)
                held = std::max(held, runCells(column_runs));
        }
        StatisticsSource const source =
            byColumns ? StatisticsSource::SelectionByColumns : StatisticsSource::SelectedCells;
        std::int64_t const first = std::min(held, kFirstNumbers);
        weigh(statisticsBytes(source, first, std::int64_t(runs.size())));
        // Beside the list, as weighed: the window and the columns' runs.
        std::int64_t const beside =
            AnalysisRoom::freshWindowBytes() + statisticsBytes(source, 0, std::int64_t(runs.size()));

        // Read beside the window on a large table; a read that is stopped
        // leaves the grid and the template records as they were.
        std::vector<Records> computed;
        Records current = records;
        bool const read = AnalysisStep::run(
            *table_model, QStringLiteral("Computing statistics..."),
            [&](std::atomic<bool> const& stop) {
                TableData const& table = table_model->tableData;
                QReadLocker lock(&table.tableLock());
                std::string scratch;
                std::string buffer;
                std::vector<double> numbers;
                // Room for every cell's number, of which only the numbers
                // found are ever written (and made resident); weighed as
                // they are found, a quarter more each time.
                numbers.reserve(std::size_t(held));
                MemoryGuard::Claim claim;
                std::int64_t weighed_numbers = first;
                auto const keep = [&](double value) {
                    std::int64_t const found = std::int64_t(numbers.size());
                    if (found == weighed_numbers) {
                        weighed_numbers = std::min(held, found + std::max(found / 4, kFirstNumbers));
                        if (!claim.fits(beside + statisticsBytes(source, weighed_numbers, 0),
                                        beside + statisticsBytes(source, found, 0)))
                            throw std::bad_alloc();
                    }
                    numbers.push_back(value);
                };
                std::int64_t done = 0;
                std::int64_t next_look = AnalysisStep::kRowsPerLook;
                auto const take = [&](int row, int col) {
                    if (++done == next_look) {
                        if (stop.load())
                            return false;
                        AnalysisStep::progress(done, cells);
                        next_look += AnalysisStep::kRowsPerLook;
                    }
                    if (row < 0 || col < 0 || row >= rows || col >= cols)
                        return true;
                    double const value = readStatisticsNumber(table.getValueModelUtf8Locked(row, col, scratch), buffer);
                    if (!std::isnan(value))
                        keep(value);
                    return true;
                };
                if (!byColumns) {
                    if (!forEachListedCell(selection, rows, cols, take))
                        return;
                    fillRecords(current, numbers);
                    computed.push_back(current);
                    return;
                }
                computed.reserve(runs.size());
                for (auto const& [column, column_runs] : runs) {
                    numbers.clear();
                    for (auto const& [first, last] : column_runs) {
                        for (int row = first; row <= last; ++row) {
                            if (!take(row, column))
                                return;
                        }
                    }
                    fillRecords(current, numbers);
                    computed.push_back(current);
                }
            },
            cells);
        if (!read)
            return;
        if (!computed.empty())
            records = computed.back();

        if (!byColumns) {
            grid_model->setColumnCount(1);
            grid_model->setHeaderData(0, Qt::Horizontal, QStringLiteral("Selection"), Qt::EditRole);
            writeColumn(0, QString(), computed.front());
            grid_view->hideRow(kTitleRow);
        } else {
            columns.clear();
            for (auto const& [column, column_runs] : runs)
                columns.push_back(column);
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
