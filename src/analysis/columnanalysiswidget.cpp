#include "columnanalysiswidget.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <new>

#include <QtGui/QCloseEvent>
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
#include "enumtexts.h"
#include "framelessgroupbox.h"
#include "memoryguard.h"
#include "memorymessage.h"
#include "numbertext.h"
#include "tablemodel.h"
#include "togglebutton.h"
#include "togglebuttonbase.h"

namespace {

// Grid row 0 holds the column titles; analysis k sits in row k + 1.
constexpr int kColumnTitleRow = 0;
constexpr int kNumAnalysisGridRows = kNumAnalysisTypes + 1;

int analysisRow(int type)
{
    return type + 1;
}

// The share of filled fields, always with a point and never grouped. A table
// whose rows are all header rows has no fields, and so no share: "-".
QString percentText(double percent)
{
    if (std::isnan(percent))
        return QStringLiteral("-");
    return QStringLiteral("%1%").arg(QString::number(percent, 'f', 1));
}

// The text of a record; integers in the locale's form when `group` says so.
QString analysisText(ColumnAnalysis const& record, bool localized, bool group)
{
    switch (record.value_kind) {
    case 0:
        return localized ? Utilities::convertNumberToString(int(record.int_value), group)
                         : QString::number(record.int_value);
    case 1:
        return percentText(record.double_value);
    default:
        return record.string_value;
    }
}

// About the most memory the analysis of one column of `cells` filled cells
// of `bytes` bytes in all holds beside the table, its longest cell having
// `longest` bytes: the memo of the kinds of its texts, which the model keeps
// for up to 65,536 of them (a hash node and a slot each, with a copy of the
// text where it is too long to sit in the node), and the longest text
// decoded to UTF-16, beside a copy of its bytes as the memo's key.
std::int64_t columnAnalysisBytes(std::int64_t cells, std::int64_t bytes, std::int64_t longest)
{
    constexpr std::int64_t remembered_texts = std::int64_t(1) << 16;
    constexpr std::int64_t node = 64;
    constexpr std::int64_t slot = 16;
    constexpr std::int64_t short_text = 15;
    std::int64_t const remembered = std::min(cells, remembered_texts);
    std::int64_t const average = cells > 0 ? bytes / cells : 0;
    std::int64_t const copy = average > short_text ? AnalysisColumns::heapBlockBytes(average + 1) : 0;
    return remembered * (node + slot + copy) + AnalysisColumns::textBytes(longest)
        + AnalysisColumns::heapBlockBytes(longest + 1);
}

} // namespace

ColumnAnalysisWidget::ColumnAnalysisWidget(TableModel* model, Settings settings, QWidget* parent)
    : QWidget(parent)
    , table_model(model)
    , settings(std::move(settings))
{
    buildTemplateRecords();
    setupWidget();
}

ColumnAnalysisWidget::ColumnAnalysisWidget(TableModel* model, ColumnAnalysisWidget::ColumnRangeType type,
                                           Settings settings, QWidget* parent)
    : ColumnAnalysisWidget(model, std::move(settings), parent)
{
    populateTableWithAnalysis(type);
}

void ColumnAnalysisWidget::buildTemplateRecords()
{
    for (int k = 0; k < kNumAnalysisTypes; ++k) {
        ColumnAnalysis& record = records[std::size_t(k)];
        record.type = AnalysisType(k);
        record.name = convertAnalysisTypeToString(record.type);
        record.value_kind = 3;
    }
}

// ---- Analyses -------------------------------------------------------------------

void ColumnAnalysisWidget::populateTableWithAnalysis(ColumnAnalysisWidget::ColumnRangeType type)
{
    switch (type) {
    case SELECTED_COLUMNS:
        populateTableWithAnalysis(table_model->getOrderedSetOfSelectedCols(RangeIndexType::MODEL, false));
        break;
    case ALL_COLUMNS: {
        std::vector<int> columns(std::size_t(std::max(table_model->columnCountModel(), 0)));
        for (std::size_t i = 0; i < columns.size(); ++i)
            columns[i] = int(i);
        populateTableWithAnalysis(std::move(columns));
        break;
    }
    }
}

void ColumnAnalysisWidget::populateTableWithAnalysis(std::vector<int> columns)
{
    // Every column is analysed before the grid changes: an analysis that the
    // system refuses memory (the text of a very long cell) leaves the grid
    // and the remembered columns as they were.
    MemoryMessage::runUnlessOutOfMemory(this, settings.getTheme(), QStringLiteral("analyse these columns"), [&] {
        if (columns.empty())
            columns = table_model->getOrderedSetOfSelectedCols(RangeIndexType::MODEL, false);
        QList<QString> const titles = table_model->getColumnLabels(columns);
        // The cells are read straight from the storage as bytes, one column
        // at a time: no list of one value per cell.
        std::vector<Records> computed;
        if (!titles.isEmpty()) {
            int const first_row = std::max(table_model->numVisibleHeaderRows, 0);
            int const rows = table_model->rowCountModel();
            computed.reserve(columns.size());
            // Each column's memo goes before the next is read. Weighed
            // against the room less what other running steps take meanwhile.
            MemoryGuard::Claim claim;
            claim.availableBytes();
            // With the window, when it was made for this analysis.
            std::int64_t const window = AnalysisRoom::freshWindowBytes();
            // A large table is read beside the window; a read that is
            // stopped leaves the grid, the remembered columns and the
            // template records as they were.
            Records const before = records;
            bool const read = AnalysisStep::run(
                *table_model, QStringLiteral("Analysing columns..."),
                [&](std::atomic<bool> const& stop) {
                    std::int64_t const count = std::int64_t(columns.size());
                    for (std::int64_t i = 0; i < count && !stop.load(); ++i) {
                        AnalysisStep::progress(i, count);
                        analyseColumn(columns[std::size_t(i)], first_row, rows, claim, window);
                        computed.push_back(records);
                    }
                },
                std::int64_t(std::max(rows - first_row, 0)) * std::int64_t(columns.size()));
            if (!read) {
                records = before;
                return;
            }
        }

        remembered_columns = columns;
        int const count = int(columns.size());
        grid_model->setColumnCount(count);
        QList<QString> labels;
        labels.reserve(count);
        for (int column : columns)
            labels << QString::number(column);
        grid_model->setHeaderData(Qt::Horizontal, labels);
        if (titles.isEmpty()) {
            remembered_columns.clear();
            return;
        }
        for (int i = 0; i < count; ++i) {
            grid_model->setData(grid_model->index(kColumnTitleRow, i), titles.value(i), Qt::EditRole);
            for (int k = 0; k < kNumAnalysisTypes; ++k) {
                ColumnAnalysis const& record = computed[std::size_t(i)][std::size_t(k)];
                const QModelIndex at = grid_model->index(analysisRow(k), i);
                grid_model->setData(at, analysisText(record, false, false), Qt::EditRole);
                grid_model->setData(at, QVariant::fromValue(record), AnalysisTableModel::ColumnAnalysisRole);
            }
        }
        refreshValueDisplay();
        grid_view->show();
    });
}

std::int64_t ColumnAnalysisWidget::firstColumnFigure(TableModel const& model)
{
    // As the first column weighs itself once read, its cells all filled
    // with short texts.
    return columnAnalysisBytes(std::max(model.rowCountModel() - std::max(model.numVisibleHeaderRows, 0), 0), 0, 0);
}

void ColumnAnalysisWidget::analyseColumn(int column, int firstRow, int rows, MemoryGuard::Claim& claim,
                                         std::int64_t besideBytes)
{
    // What the analysis holds grows with its longest text and with the
    // texts whose kinds are remembered: each text longer than all before it
    // is weighed before it is decoded, and the memo before the kinds are
    // read. A refusal ends the analysis as if the system refused it memory.
    auto const weigh = [&claim, besideBytes](std::int64_t cells, std::int64_t bytes, std::int64_t longest_bytes) {
        if (!claim.fits(besideBytes + columnAnalysisBytes(cells, bytes, longest_bytes)))
            throw std::bad_alloc();
    };
    int non_empty = 0;
    int empty = 0;
    int shortest = 0;
    int longest = 0;
    std::int64_t bytes_in_all = 0;
    std::int64_t longest_bytes = 0;
    AnalysisColumns::forEachCellUtf8(table_model->tableData, column, firstRow, [&](std::string_view bytes) {
        if (bytes.empty()) {
            ++empty;
            return;
        }
        if (std::int64_t(bytes.size()) > longest_bytes) {
            longest_bytes = std::int64_t(bytes.size());
            weigh(0, 0, longest_bytes);
        }
        bytes_in_all += std::int64_t(bytes.size());
        int const length = AnalysisColumns::utf16Length(bytes);
        shortest = non_empty == 0 ? length : std::min(shortest, length);
        longest = std::max(longest, length);
        ++non_empty;
    });
    weigh(non_empty, bytes_in_all, longest_bytes);
    QString const kinds = Utilities::convertDataTypeToString(table_model->evaluateColumnFieldTypes(column));

    int const fields = std::max(rows - firstRow, 0);
    setValue(AnalysisType::NUMBER_OF_FIELDS, fields);
    setValue(AnalysisType::NUMBER_OF_NON_EMPTY_FIELDS, non_empty);
    setValue(AnalysisType::NUMBER_OF_EMPTY_FIELDS, empty);
    // 0 / 0 when every row is a header row: NaN, shown as "-".
    setValue(AnalysisType::PERCENT_NON_EMPTY_FIELDS,
             fields == 0 ? std::nan("") : double(non_empty) * 100.0 / double(fields));
    setValue(AnalysisType::MINIMUM_FIELD_LENGTH, shortest);
    setValue(AnalysisType::MAXIMUM_FIELD_LENGTH, longest);
    setValue(AnalysisType::DATA_TYPE, kinds);
}

void ColumnAnalysisWidget::setValue(AnalysisType type, int value)
{
    ColumnAnalysis& record = records[std::size_t(type)];
    record.int_value = value;
    record.value_kind = 0;
}

void ColumnAnalysisWidget::setValue(AnalysisType type, double value)
{
    ColumnAnalysis& record = records[std::size_t(type)];
    record.double_value = value;
    record.value_kind = 1;
}

void ColumnAnalysisWidget::setValue(AnalysisType type, QString value)
{
    ColumnAnalysis& record = records[std::size_t(type)];
    record.string_value = std::move(value);
    record.value_kind = 2;
}

// ---- Display ------------------------------------------------------------------

bool ColumnAnalysisWidget::useThousandsSeparators() const
{
    return use_thousands_separators->toggle_switch->isChecked();
}

void ColumnAnalysisWidget::setUseThousandsSeparators(bool use, bool refresh)
{
    if (!use_thousands_separators)
        return;
    blockSignals(true);
    use_thousands_separators->toggle_switch->setChecked(use);
    if (refresh)
        refreshValueDisplay();
    blockSignals(false);
}

void ColumnAnalysisWidget::refreshValueDisplay()
{
    bool const group = useThousandsSeparators();
    int const rows = grid_model->rowCount();
    int const columns = grid_model->columnCount();
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const QModelIndex at = grid_model->index(row, column);
            const QVariant payload = grid_model->data(at, AnalysisTableModel::ColumnAnalysisRole);
            if (!payload.isValid())
                continue;
            grid_model->setData(at, analysisText(payload.value<ColumnAnalysis>(), true, group), Qt::EditRole);
        }
    }
    // The cells were written without signals: the view learns of the new
    // texts here, also when neither the shape nor the widths change.
    grid_model->notifyAllDataChanged();
    fitSizesToContents();
    fitSizesToContents();
}

void ColumnAnalysisWidget::fitSizesToContents()
{
    grid_view->fitSizeToContents();
}

void ColumnAnalysisWidget::propagateSettings(Settings settings)
{
    this->settings = std::move(settings);
    QFont font = this->settings.getFont();
    font.setPointSize(8);
    grid_view->setFont(font);
}

// ---- Buttons and forwarding -------------------------------------------------

void ColumnAnalysisWidget::onCopy()
{
    grid_view->onCopy();
}

void ColumnAnalysisWidget::onSelectAll()
{
    grid_view->onSelectAll();
}

void ColumnAnalysisWidget::onCopyAllButtonClicked()
{
    grid_view->copyTableToClipboard(true);
}

void ColumnAnalysisWidget::onCopySelectedButtonClicked()
{
    grid_view->copySelectedCellsToClipboard();
}

void ColumnAnalysisWidget::onRefreshSameColsButtonClicked()
{
    std::vector<int> columns = remembered_columns;
    populateTableWithAnalysis(std::move(columns));
}

void ColumnAnalysisWidget::onRefreshSelColsButtonClicked()
{
    populateTableWithAnalysis(SELECTED_COLUMNS);
}

void ColumnAnalysisWidget::onRefreshAllColsButtonClicked()
{
    populateTableWithAnalysis(ALL_COLUMNS);
}

void ColumnAnalysisWidget::closeEvent(QCloseEvent* event)
{
    emit destroyedSignal();
    event->accept();
}

// ---- Layout -------------------------------------------------------------------

void ColumnAnalysisWidget::setupWidget()
{
    setAttribute(Qt::WA_StyledBackground);
    float const dpi = Utilities::getDpiScalingFactor();

    grid_model = new AnalysisTableModel(this);
    grid_view = new AnalysisTableView(this);
    grid_view->showPanelGrid(grid_model);
    grid_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    grid_model->setRowCount(kNumAnalysisGridRows);
    QList<QString> row_labels {QStringLiteral("Column Title")};
    for (ColumnAnalysis const& record : records)
        row_labels << record.name;
    grid_model->setHeaderData(Qt::Vertical, row_labels);

    auto* grid_container = new QWidget(this);
    auto* grid_layout = new QVBoxLayout;
    grid_layout->setSpacing(0);
    grid_layout->setContentsMargins(0, 0, 0, 0);
    grid_layout->addWidget(grid_view);
    grid_container->setLayout(grid_layout);

    const QFont header_font(QStringLiteral("Lucida Sans Unicode"), static_cast<int>(10 / dpi));
    grid_view->horizontalHeader()->setFont(header_font);
    grid_view->verticalHeader()->setFont(header_font);
    QFont cell_font = grid_view->font();
    cell_font.setPointSize(static_cast<int>(10 / dpi));
    grid_model->font = cell_font;

    auto* layout = new QVBoxLayout;
    layout->setSpacing(12);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->addWidget(constructButtons());
    layout->addWidget(grid_container);
    layout->addStretch();
    setLayout(layout);

    propagateSettings(settings);
    grid_view->hide();
}

QWidget* ColumnAnalysisWidget::constructButtons()
{
    AnalysisButtonBar bar(this, 800);
    copy_all_button = bar.button(this, QStringLiteral("Whole Table"), SLOT(onCopyAllButtonClicked()));
    copy_selected_button = bar.button(this, QStringLiteral("Selected Values"), SLOT(onCopySelectedButtonClicked()));
    refresh_same_cols_button = bar.button(this, QStringLiteral("Same Columns"), SLOT(onRefreshSameColsButtonClicked()));
    refresh_sel_cols_button =
        bar.button(this, QStringLiteral("Selected Columns"), SLOT(onRefreshSelColsButtonClicked()));
    refresh_all_cols_button = bar.button(this, QStringLiteral("All Columns"), SLOT(onRefreshAllColsButtonClicked()));

    bar.addBox(QStringLiteral("Copy to Clipboard"), {copy_all_button, copy_selected_button});
    bar.addBox(QStringLiteral("Refresh Data"),
               {refresh_same_cols_button, refresh_sel_cols_button, refresh_all_cols_button});
    use_thousands_separators = new ToggleButton(QStringLiteral("Use Thousands Separators"), bar.widget());
    use_thousands_separators->setFixedHeight(25);
    bar.addBox(QStringLiteral("Options"), {use_thousands_separators})->addStretch();

    // A click only reports the wish; the owner sets every tab's switch back
    // through setUseThousandsSeparators, which re-renders.
    connect(use_thousands_separators, SIGNAL(toggled(bool)), this, SIGNAL(thousandsSeparatorsToggledSignal(bool)));
    return bar.finish();
}
