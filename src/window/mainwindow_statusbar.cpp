#include "mainwindow.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include <QtGui/QMouseEvent>
#include <QtWidgets/QLabel>

#include "encodings.h"
#include "fileformats.h"
#include "locations.h"
#include "paneview.h"
#include "tablemodel.h"
#include "tableview.h"

// The status bar's description of the active table: its mode, file format,
// filters, size, selection, main cell and the sum and mean of the selected
// numbers; and which list of commands a press on a label opens.

namespace {

// The filters label writes the list's items up to about this many
// characters, more than a screen's width shows.
constexpr qsizetype kFilterItemsChars = 300;

// "s" unless the count is exactly one.
QString plural(qint64 count)
{
    return count == 1 ? QString() : QStringLiteral("s");
}

} // namespace

// ---- File labels ----------------------------------------------------------------------

void MainWindow::updateStatusBar()
{
    if (!current_table_view || !mode_label)
        return;
    updateFileLabels();
    // A switch of tabs has asked for the new table's sum already, as its
    // context and selection labels were set: not again.
    updateStatsLabelOfSelection();
}

void MainWindow::updateFileLabels()
{
    if (!current_table_view || !mode_label)
        return;
    TableView* view = current_table_view;
    TableModel* model = view->getModel();

    // A table opened read-only, by choice or because its file cannot be
    // written, drops what is typed into it: the label says why.
    mode_label->setText(view->isReadOnly() ? QStringLiteral("Read-Only") : QStringLiteral("Editable"));
    mode_label->adjustSize();

    const QString load_name = Utilities::convertDelimiterFromActualToLongReadable(view->getOpenDelimiter());
    const QString save_name = Utilities::convertDelimiterFromActualToLongReadable(view->getSaveDelimiter());
    if (load_name == save_name)
        delimiter_label->setText(QStringLiteral("Delimiter: %1").arg(load_name));
    else
        delimiter_label->setText(QStringLiteral("Delimiters (Load, Save): %1, %2").arg(load_name, save_name));
    delimiter_label->adjustSize();

    encoding_label->setText(Utilities::convertEncodingTypeToString(view->getEncoding()));
    encoding_label->adjustSize();

    line_ending_label->setText(Utilities::convertLineEndingTypeToShortString(view->getLineEnding(), true));
    line_ending_label->adjustSize();

    filters_label->setText(QStringLiteral("Filters: ") + (model ? filterItemsText(model) : QStringLiteral("none")));
    filters_label->adjustSize();
}

QString MainWindow::filterItemsText(TableModel* model) const
{
    // By column, then by row, then in list order. A list may hold a filter
    // per row of a large table, whose items would make a text of megabytes
    // that the label lays out and paints for seconds at each change of the
    // window's context, where it shows no more than a screen's width: the
    // items the label can show are found and written, the rest stand as an
    // ellipsis. Only the filters' places are sorted, not copies of them.
    std::vector<FilterData const*> filters;
    filters.reserve(model->filter_list.size());
    for (FilterData const& filter : model->filter_list) {
        if (filter.range.type == RangeType::ROW || filter.range.type == RangeType::COLUMN)
            filters.push_back(&filter);
    }
    if (filters.empty())
        return QStringLiteral("none");
    // An item takes a character at least and the separator two more.
    std::size_t const shown = std::min(filters.size(), std::size_t(kFilterItemsChars / 3 + 1));
    std::partial_sort(filters.begin(), filters.begin() + std::ptrdiff_t(shown), filters.end(),
                      [](FilterData const* a, FilterData const* b) {
                          if (a->range.col != b->range.col)
                              return a->range.col < b->range.col;
                          if (a->range.row != b->range.row)
                              return a->range.row < b->range.row;
                          return std::less<FilterData const*>()(a, b);
                      });

    bool const letters = settings.getValueBool(SettingType::COLUMNS_AS_LETTERS);
    QString text;
    for (std::size_t i = 0; i < filters.size(); ++i) {
        if (i == shown || text.size() > kFilterItemsChars) {
            text += QStringLiteral(", \u2026");
            break;
        }
        FilterData const& filter = *filters[i];
        const RangeType type = filter.range.type;
        if (i > 0)
            text += QStringLiteral(", ");
        if (letters) {
            const Range model_range = model->getModelFromRawRange(filter.range, false);
            text += type == RangeType::ROW ? QString::number(model_range.row)
                                           : Utilities::convertNumberToLetters(model_range.col);
        } else {
            const Range user = model->getUserFromRawRange(filter.range);
            text += type == RangeType::ROW ? QStringLiteral("R%1").arg(user.row) : QStringLiteral("C%1").arg(user.col);
        }
    }
    return text;
}

// ---- Table size, selection and main cell ----------------------------------------------

void MainWindow::onTableSizeChanged(int num_raw_rows, int num_raw_cols, int num_model_rows, int num_model_cols)
{
    // Tables in the background report their sizes too.
    auto* table = qobject_cast<TableView*>(sender());
    if (table && (!current_pane_view || table != current_pane_view->activeTable()))
        return;
    showTableSize(num_raw_rows, num_raw_cols, num_model_rows, num_model_cols);
}

void MainWindow::showTableSize(int num_raw_rows, int num_raw_cols, int num_model_rows, int num_model_cols)
{
    if (!table_size_label)
        return;
    QString text = QStringLiteral("%L1 row%2 x %L3 column%4")
                       .arg(num_raw_rows)
                       .arg(plural(num_raw_rows))
                       .arg(num_raw_cols)
                       .arg(plural(num_raw_cols));
    if (num_model_rows != num_raw_rows || num_model_cols != num_raw_cols) {
        // The shown part counts 0 and 1 alike: "0 row".
        text += QStringLiteral(" (%L1 row%2 x %L3 column%4)")
                    .arg(num_model_rows)
                    .arg(num_model_rows < 2 ? QString() : QStringLiteral("s"))
                    .arg(num_model_cols)
                    .arg(num_model_cols < 2 ? QString() : QStringLiteral("s"));
    }
    table_size_label->setText(text);
    table_size_label->setFixedWidth(table_size_label->minimumSizeHint().width());
}

void MainWindow::onSelectionSizeChanged(RangeSize size)
{
    QString text;
    if (size.num_cells > 0)
        text = QStringLiteral("Selected: %1 cell%2").arg(size.num_cells).arg(plural(size.num_cells));
    else if (size.num_rows > 0 && size.num_cols == 0)
        text = QStringLiteral("Selected: %1 row%2").arg(size.num_rows).arg(plural(size.num_rows));
    else if (size.num_rows > 0 && size.num_cols > 0)
        text = QStringLiteral("Selected: %1 row%2, %3 column%4")
                   .arg(size.num_rows)
                   .arg(plural(size.num_rows))
                   .arg(size.num_cols)
                   .arg(plural(size.num_cols));
    else if (size.num_rows == 0 && size.num_cols > 0)
        text = QStringLiteral("Selected: %1 column%2").arg(size.num_cols).arg(plural(size.num_cols));
    else if (size.rect_rows > 0 && size.rect_cols > 0)
        text = QStringLiteral("Selected: %1 x %2").arg(size.rect_rows).arg(size.rect_cols);
    if (selection_size_label)
        selection_size_label->setText(text);
    updateStatsLabelOfSelection();
}

void MainWindow::onSelectionChanged(TableView* table_view)
{
    if (current_pane_view && current_pane_view->activeTable() && current_pane_view->launcher
        && current_pane_view->launcher_wants_selection)
        lookupHighlightSelection(table_view);
    updateStatsLabelOfSelection();
}

void MainWindow::onMainCellChanged(Range main_cell)
{
    onMainCellLengthChanged(int(main_cell.value.toString().size()));
}

void MainWindow::onMainCellLengthChanged(int cell_length)
{
    if (cell_length_label)
        cell_length_label->setText(QStringLiteral("Cell Length: %1").arg(cell_length));
}

void MainWindow::refreshTableLabels(TableView* table_view)
{
    TableModel* model = table_view ? table_view->getModel() : nullptr;
    if (!model)
        return;
    showTableSize(model->rowCountRaw(), model->columnCountRaw(), model->rowCountModel(), model->columnCountModel());
    onMainCellChanged(table_view->getMainCell(true));
    onSelectionSizeChanged(model->getSelectionSize());
}

// ---- Sum and mean ---------------------------------------------------------------------

void MainWindow::updateStatsLabel()
{
    if (!stats_label)
        return;
    TableView* table = current_pane_view ? current_pane_view->activeTable() : nullptr;
    TableModel* model = table ? table->getModel() : nullptr;
    stats_asked_model = nullptr;
    if ((window_context & Context::READ_ONLY) != Context::NONE) {
        stats_label->setText(QStringLiteral("Sum: -      Mean: -"));
        return;
    }
    if (!model)
        return;
    stats_asked_model = model;
    stats_asked_revision = model->selectionRevision();
    // Below stats_thread_threshold cells the text is there when the call
    // returns. Otherwise the model's own worker computes it: one computation
    // at a time, each request numbered, an older or superseded result
    // dropped before it is announced.
    if (model->requestSelectionStats(stats_thread_threshold) == TableModel::StatsRequest::Beside)
        stats_label->setText(QStringLiteral("Sum: ...    Mean: ..."));
}

void MainWindow::updateStatsLabelOfSelection()
{
    TableView* table = current_pane_view ? current_pane_view->activeTable() : nullptr;
    TableModel* model = table ? table->getModel() : nullptr;
    // A selection of millions of ranges takes a good part of a second to
    // walk for its sum: a change's further signals ask nothing more. A
    // read-only table shows no sum, and nothing was asked of it.
    if (model && stats_asked_model == model && model->selectionRevision() == stats_asked_revision
        && (window_context & Context::READ_ONLY) == Context::NONE)
        return;
    updateStatsLabel();
}

void MainWindow::onStatsLabelUpdated(QString text)
{
    // A late result of a table no longer shown is dropped.
    auto* model = qobject_cast<TableModel*>(sender());
    TableView* table = current_pane_view ? current_pane_view->activeTable() : nullptr;
    if (!model || !table || table->getModel() != model || !stats_label)
        return;
    stats_label->setText(text);
    stats_label->show();
}

// ---- Label clicks ---------------------------------------------------------------------

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched && watched == modal_holding_questions.data()
        && (event->type() == QEvent::Hide || event->type() == QEvent::Close))
        onModalWindowHidden();
    if (event->type() == QEvent::MouseButtonPress && watched) {
        if (watched == mode_label)
            onFileModeOptionsPrompt();
        else if (watched == encoding_label)
            onEncodingOptionsPrompt();
        else if (watched == line_ending_label)
            onLineEndingOptionsPrompt();
        else if (watched == delimiter_label)
            onDelimiterOptionsPrompt();
        else if (watched == filters_label)
            onFiltersOptionsPrompt();
        else if (watched == table_size_label && (window_context & Context::READ_ONLY) == Context::NONE)
            onTableDimensionsOptionsPrompt();
    }
    // The label still receives its press.
    return QMainWindow::eventFilter(watched, event);
}
