/*
 * Builds the find-all list and sizes it to its results. The model exists from construction, so
 * theme and font can be set at any time, while the table and its layout exist only after setup(),
 * which has to come before setResults(). Each new list goes to the model first, and its row count
 * then decides whether the scroll area or the table does the scrolling. A click travels back
 * through onCellClicked(), which marks the line and emits its range.
 */
#include "findresultswidget.h"

#include <cmath>

#include <QtWidgets/QHeaderView>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QTableView>
#include <QtWidgets/QVBoxLayout>

#include "findallresultsmainwidget.h"
#include "findresultsmodel.h"

namespace {

// The table is as tall as 2.1 times its lines of 12 px, the heading
// included; above Qt's widget height limit it scrolls itself instead.
double listedTableHeight(int rows)
{
    // Worked out in double, so a huge row count cannot overflow an int. Each row adds 25.2 px: 3
    // rows give 75.6.
    return double(rows) * FindResultsWidget::row_height * 2.1;
}

constexpr int max_area_height = 200;

} // namespace

FindResultsWidget::FindResultsWidget(QWidget* parent)
    : QScrollArea(parent)
    , results_model(new FindResultsModel(this))
{
}

FindResultsWidget::~FindResultsWidget()
{
    // The view goes with the inner widget, before the model it shows.
    delete takeWidget();
}

void FindResultsWidget::setup()
{
    // A second pass would build another table and replace the first.
    if (is_set_up)
        return;
    results_table = new QTableView;
    results_table->setModel(results_model);
    results_table->horizontalHeader()->hide();
    results_table->verticalHeader()->hide();
    results_table->setShowGrid(false);
    results_table->setSelectionMode(QAbstractItemView::NoSelection);
    results_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    results_table->setFocusPolicy(Qt::NoFocus);
    // Uniform lines: the header keeps one size for all of them, however many.
    QHeaderView* rows = results_table->verticalHeader();
    // Lifted first, so that the style's own minimum cannot keep the rows above 12 px.
    rows->setMinimumSectionSize(0);
    rows->setDefaultSectionSize(row_height);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    results_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);

    auto* spacer = new QSpacerItem(1, 1, QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
    main_layout = new QVBoxLayout;
    main_layout->setContentsMargins(6, 0, 0, 0);
    main_layout->addWidget(results_table);
    main_layout->addSpacerItem(spacer);
    main_layout->setSizeConstraint(QLayout::SetNoConstraint);
    main_layout->setSpacing(4);

    main_widget = new FindAllResultsMainWidget;
    main_widget->setLayout(main_layout);

    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidget(main_widget);
    setWidgetResizable(true);

    // Passes a copy of the stored settings, so the move inside propagateSettings() does not empty
    // them.
    propagateSettings(settings);
    is_set_up = true;
    connect(results_table, &QTableView::clicked, this,
            [this](QModelIndex const& index) { onCellClicked(index.row(), index.column()); });
}

std::vector<FindResult> const& FindResultsWidget::getResults() const
{
    return results_model->getResults();
}

void FindResultsWidget::setResults(std::vector<FindResult> new_results)
{
    // Before setup() the new list is dropped and the model keeps what it had.
    if (!results_table)
        return;
    results_model->setResults(std::move(new_results));
    int const rows = results_model->rowCount();
    results_table->setSpan(0, 0, 1, 2);

    // The spanned heading must not widen the label column.
    results_table->setRowHidden(0, true);
    results_table->resizeColumnToContents(0);
    results_table->setRowHidden(0, false);
    results_table->horizontalHeader()->setStretchLastSection(true);

    double const height = listedTableHeight(rows);
    // QWIDGETSIZE_MAX is 16777215, so up to 665762 rows, heading included, get a table of full
    // height.
    table_scrolls_itself = height > QWIDGETSIZE_MAX;
    if (!table_scrolls_itself) {
        results_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        results_table->setFixedHeight(int(height));
        main_layout->setStretchFactor(results_table, 0);
    } else {
        results_table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // An earlier, shorter list may have fixed the height, which sets both minimum and maximum;
        // both are opened again so the layout can size the table.
        results_table->setMinimumHeight(0);
        results_table->setMaximumHeight(QWIDGETSIZE_MAX);
        results_table->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        main_layout->setStretchFactor(results_table, 1);
    }
    results_table->scrollToTop();
    // 7 rows ask for 176 px; 8 rows would need 201 and are held at 200.
    resize(width(), table_scrolls_itself ? max_area_height : std::min(int(height), max_area_height));
    results_table->show();
}

void FindResultsWidget::setTheme(Theme theme)
{
    text_color = theme.textColor;
    results_model->setTextColor(text_color);
    // Used from the next click on: a line chosen already keeps its colour.
    chosen_line_color = theme.selectedItemColor;
}

void FindResultsWidget::propagateSettings(Settings new_settings)
{
    settings = std::move(new_settings);
    setTheme(settings.getTheme());
    font = settings.getFont();
    results_model->setFont(font);
}

void FindResultsWidget::onCellClicked(int row, int column)
{
    Q_UNUSED(column);
    // Row 0 is the heading and has no result; letting it through would index below the first one.
    if (row <= 0 || row >= results_model->rowCount())
        return;
    results_model->chooseRow(row, chosen_line_color);
    emit findAllResultSelected(results_model->getResults()[std::size_t(row - 1)].range);
}
