#include <memory>

#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

#include "analysistablemodel.h"
#include "analysistableview.h"
#include "analysistestutil.h"
#include "englishlocale.h"
#include "numbertext.h"
#include "offthreadsignals.h"
#include "settings.h"
#include "statistics.h"
#include "statisticswidget.h"
#include "stepturn.h"
#include "tablemodel.h"
#include "testutil.h"
#include "togglebutton.h"
#include "togglebuttonbase.h"
#include "waitbeginhook.h"

// The statistics panel on small tables loaded from files into a real table
// model, under an English locale (fixed in main() before anything reads it).
class TestStatisticsWidget : public QObject {
    Q_OBJECT

public:
    // Number texts are compared in English.
    static void initMain() { pinEnglishLocale(); }

private slots:
    void initTestCase();
    void wholeColumn_data();
    void wholeColumn();
    void orderStatisticsMatchFullSort_data();
    void orderStatisticsMatchFullSort();
    void layoutOfTheGrid();
    void columnWithoutNumbersHidesAndShows();
    void numericHeaderCountsOnlyInSelectionModes();
    void selectedCellsAndSelectionByColumns();
    void sameColumnsBeforeAnyRunUsesSelection();
    void sameColumnsSurvivesSelectionRuns();
    void tableWithoutRowsShowsNothing();
    void thousandsSwitchRerendersWithoutRecomputing();
    void switchClickOnlyReports();
    void recountShowsRewrittenTexts();
    void largeTableBesideTheWindow_data();
    void largeTableBesideTheWindow();
    void largeSelectionBesideTheWindow_data();
    void largeSelectionBesideTheWindow();

private:
    std::unique_ptr<TableModel> load(QByteArray const& csv);

    QTemporaryDir m_dir;
    int m_files = 0;
};

namespace {

// The twelve statistic texts of grid column `column`, in row order.
QStringList statisticTexts(StatisticsWidget& widget, int column)
{
    QStringList texts;
    AnalysisTableModel* grid = widget.gridModel();
    for (int row = 1; row < grid->rowCount(); ++row)
        texts << grid->data(grid->index(row, column)).toString();
    return texts;
}

QString titleText(StatisticsWidget& widget, int column)
{
    return widget.gridModel()->data(widget.gridModel()->index(0, column)).toString();
}

QStringList columnHeaders(StatisticsWidget& widget)
{
    QStringList headers;
    for (int column = 0; column < widget.gridModel()->columnCount(); ++column)
        headers << widget.gridModel()->headerData(column, Qt::Horizontal).toString();
    return headers;
}

QStringList noData()
{
    return QStringList {"0"} + QStringList(11, QStringLiteral("-"));
}

// The first range holds the main cell, so that the model adds no other.
void select(TableModel& model, std::vector<Range> ranges)
{
    RangeVector selection;
    for (Range& range : ranges)
        selection.push_back(range);
    Range main_cell(ranges.front().row, ranges.front().col, RangeIndexType::MODEL);
    model.setSelection(main_cell, selection);
}

Range cell(int row, int column)
{
    return Range(row, column, RangeIndexType::MODEL);
}
Range columnRange(int column)
{
    return Range(column, RangeType::COLUMN, RangeIndexType::MODEL);
}

QList<ToggleButton*> switches(StatisticsWidget& widget)
{
    return widget.findChildren<ToggleButton*>();
}

// A header "n,w" and rows 1 to rows, each its number and a word.
QByteArray numberedRows(int rows)
{
    QByteArray csv = "n,w\n";
    for (int row = 1; row <= rows; ++row)
        csv += QByteArray::number(row) + ",w\n";
    return csv;
}

} // namespace

void TestStatisticsWidget::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

std::unique_ptr<TableModel> TestStatisticsWidget::load(QByteArray const& csv)
{
    return loadTableFixture(m_dir, ++m_files, csv);
}

void TestStatisticsWidget::wholeColumn_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("1, 2, 3, 4") << QByteArray("values\n1\n2\n3\n4\n")
                                << QStringList {"4", "10", "2.5", "1.25", "1.11803", "2.5",
                                                "1", "4",  "1.6", "2.2",  "2.8",     "3.4"};
    QTest::newRow("order of the cells does not matter to the order statistics")
        << QByteArray("values\n4\n1\n3\n2\n")
        << QStringList {"4", "10", "2.5", "1.25", "1.11803", "2.5", "1", "4", "1.6", "2.2", "2.8", "3.4"};
    QTest::newRow("one number") << QByteArray("values\n-7.25\n")
                                << QStringList {"1",     "-7.25", "-7.25", "0",     "0",     "-7.25",
                                                "-7.25", "-7.25", "-7.25", "-7.25", "-7.25", "-7.25"};
    // "1,000" with the locale's separator, a currency sign and an exponent
    // count; a "+" in the exponent, a lone minus and a lone currency sign do
    // not (they are not numbers at all, so they do not count as 0).
    QTest::newRow("what reads as a number")
        << QByteArray("values\n\"1,000\"\n$5\n1e5\n1e+5\n-\n$\n\xE2\x82\xAC\nabc\n\n")
        << QStringList {"3",   "101005", "33668.33333", "2200110005.55556", "46905.33025", "1000", "5", "100000", "403",
                        "801", "20800",  "60400"};
    QTest::newRow("small magnitudes") << QByteArray("values\n0.000001234\n")
                                      << QStringList {"1",           "1.23400e-06", "1.23400e-06", "0",
                                                      "0",           "1.23400e-06", "1.23400e-06", "1.23400e-06",
                                                      "1.23400e-06", "1.23400e-06", "1.23400e-06", "1.23400e-06"};
    QTest::newRow("six significant digits below 1, truncated")
        << QByteArray("values\n0.1234567\n")
        << QStringList {"1",        "0.123456", "0.123456", "0",        "0",        "0.123456",
                        "0.123456", "0.123456", "0.123456", "0.123456", "0.123456", "0.123456"};
    QTest::newRow("words and empty cells") << QByteArray("values\nabc\n\nxyz\n") << noData();
}

void TestStatisticsWidget::wholeColumn()
{
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, texts);
    auto model = load(csv);
    QVERIFY(model);
    StatisticsWidget widget(model.get(), Settings());
    QVERIFY(widget.gridView()->isHidden());
    widget.populateTableWithStats(StatisticsWidget::ALL_COLUMNS);
    QCOMPARE(statisticTexts(widget, 0), texts);
    QCOMPARE(titleText(widget, 0), QStringLiteral("values"));
    QCOMPARE(columnHeaders(widget), QStringList {"0"});
    QVERIFY(!widget.gridView()->isHidden());
    QVERIFY(!widget.gridView()->isRowHidden(0));
}

void TestStatisticsWidget::orderStatisticsMatchFullSort_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("distinct"); // values drawn from this many, so that repeats occur
    for (int count : {2, 3, 5, 6, 11, 101, 1000}) {
        QTest::addRow("%d values, many repeats", count) << count << 4;
        QTest::addRow("%d values, few repeats", count) << count << 1000000;
    }
}

void TestStatisticsWidget::orderStatisticsMatchFullSort()
{
    QFETCH(int, count);
    QFETCH(int, distinct);
    QRandomGenerator random(quint32(count * 7919 + distinct));
    std::vector<double> numbers;
    QByteArray csv("n\n");
    for (int i = 0; i < count; ++i) {
        double const value = double(random.bounded(distinct)) / 8.0 - 3.0;
        numbers.push_back(value);
        csv += QByteArray::number(value, 'g', 17) + "\n";
    }
    auto model = load(csv);
    StatisticsWidget widget(model.get(), Settings());
    widget.populateTableWithStats(StatisticsWidget::ALL_COLUMNS);

    std::sort(numbers.begin(), numbers.end());
    QStringList expected;
    for (int percent : {50, 0, 100, 20, 40, 60, 80})
        expected << Utilities::convertNumberToString(Utilities::computePercentile(numbers, percent), false);
    QCOMPARE(statisticTexts(widget, 0).mid(5), expected);
}

void TestStatisticsWidget::layoutOfTheGrid()
{
    auto model = load("a,b\n1,2\n");
    StatisticsWidget widget(model.get(), Settings());
    AnalysisTableModel* grid = widget.gridModel();
    QCOMPARE(grid->rowCount(), 13);
    QCOMPARE(grid->columnCount(), 0);
    QStringList rows;
    for (int row = 0; row < grid->rowCount(); ++row)
        rows << grid->headerData(row, Qt::Vertical).toString();
    QCOMPARE(rows,
             (QStringList {"Column Title", "Number Of Data Points", "Sum", "Mean", "Variance", "Standard Deviation",
                           "Median", "Min", "Max", "20th Percentile", "40th Percentile", "60th Percentile",
                           "80th Percentile"}));

    widget.populateTableWithStats(StatisticsWidget::ALL_COLUMNS);
    QCOMPARE(columnHeaders(widget), (QStringList {"0", "1"}));
    QCOMPARE(titleText(widget, 1), QStringLiteral("b"));
    // Each statistic cell carries its record, so that it can be rendered again.
    const Statistic sum = grid->data(grid->index(2, 1), Qt::UserRole).value<Statistic>();
    QCOMPARE(sum.type, StatisticType::SUM);
    QCOMPARE(sum.name, QStringLiteral("Sum"));
    QCOMPARE(sum.doubleValue, 2.0);
    QCOMPARE(sum.valueKind, 0);
    const Statistic count = grid->data(grid->index(1, 1), Qt::UserRole).value<Statistic>();
    QCOMPARE(count.intValue, 1);
    QCOMPARE(count.valueKind, 1);
    QVERIFY(!grid->data(grid->index(0, 1), Qt::UserRole).isValid());

    QStringList buttons;
    for (QPushButton* button : widget.findChildren<QPushButton*>())
        buttons << button->text();
    QCOMPARE(buttons,
             (QStringList {"Whole Table", "Selected Values", "Same Columns", "Selected Columns", "All Columns",
                           "Selected Cells", "Selection by Columns"}));
    QCOMPARE(switches(widget).size(), 2);
}

void TestStatisticsWidget::columnWithoutNumbersHidesAndShows()
{
    auto model = load("num,words\n1,abc\n2,\n");
    StatisticsWidget widget(model.get(), Settings());
    widget.populateTableWithStats(StatisticsWidget::ALL_COLUMNS);
    QCOMPARE(statisticTexts(widget, 1), noData());
    QVERIFY(!widget.gridView()->isColumnHidden(1));

    widget.setHideColsWithNoData(true, true);
    QVERIFY(widget.gridView()->isColumnHidden(1));
    QVERIFY(!widget.gridView()->isColumnHidden(0));
    QVERIFY(switches(widget).at(1)->toggle_switch->isChecked());

    // A new computation keeps the option.
    widget.populateTableWithStats(StatisticsWidget::ALL_COLUMNS);
    QVERIFY(widget.gridView()->isColumnHidden(1));

    widget.setHideColsWithNoData(false, true);
    QVERIFY(!widget.gridView()->isColumnHidden(1));
}

void TestStatisticsWidget::numericHeaderCountsOnlyInSelectionModes()
{
    auto model = load("5\n1\n2\n");
    StatisticsWidget widget(model.get(), Settings());
    widget.populateTableWithStats(StatisticsWidget::ALL_COLUMNS);
    QCOMPARE(titleText(widget, 0), QStringLiteral("5"));
    QCOMPARE(statisticTexts(widget, 0).mid(0, 2), (QStringList {"2", "3"}));

    select(*model, {columnRange(0)});
    widget.populateTableWithStats(StatisticsWidget::SELECTED_COLUMNS);
    QCOMPARE(statisticTexts(widget, 0).mid(0, 2), (QStringList {"2", "3"}));
    widget.populateTableWithStats(StatisticsWidget::SELECTED_CELLS);
    QCOMPARE(statisticTexts(widget, 0).mid(0, 2), (QStringList {"3", "8"}));
    widget.populateTableWithStats(StatisticsWidget::SELECTION_BY_COLUMNS);
    QCOMPARE(statisticTexts(widget, 0).mid(0, 2), (QStringList {"3", "8"}));
}

void TestStatisticsWidget::selectedCellsAndSelectionByColumns()
{
    auto model = load("a,b,c\n1,2,3\n4,5,6\n");
    StatisticsWidget widget(model.get(), Settings());
    // Picked right to left: the columns still come out ascending.
    select(*model, {cell(2, 2), cell(1, 0), cell(2, 0)});

    widget.populateTableWithStats(StatisticsWidget::SELECTED_CELLS);
    QCOMPARE(columnHeaders(widget), QStringList {"Selection"});
    QVERIFY(widget.gridView()->isRowHidden(0));
    QCOMPARE(statisticTexts(widget, 0).mid(0, 3), (QStringList {"3", "11", "3.66667"}));

    widget.populateTableWithStats(StatisticsWidget::SELECTION_BY_COLUMNS);
    QCOMPARE(columnHeaders(widget), (QStringList {"0", "2"}));
    QVERIFY(!widget.gridView()->isRowHidden(0));
    QCOMPARE(titleText(widget, 0), QStringLiteral("a"));
    QCOMPARE(titleText(widget, 1), QStringLiteral("c"));
    QCOMPARE(statisticTexts(widget, 0).mid(0, 2), (QStringList {"2", "5"}));
    QCOMPARE(statisticTexts(widget, 1).mid(0, 2), (QStringList {"1", "6"}));

    // A selection without numbers gives one column without data.
    select(*model, {cell(0, 1)});
    widget.populateTableWithStats(StatisticsWidget::SELECTED_CELLS);
    QCOMPARE(statisticTexts(widget, 0), noData());
}

void TestStatisticsWidget::sameColumnsBeforeAnyRunUsesSelection()
{
    auto model = load("a,b,c\n1,2,3\n");
    StatisticsWidget widget(model.get(), Settings());
    select(*model, {columnRange(1)});
    widget.onRefreshSameColsButtonClicked();
    QCOMPARE(columnHeaders(widget), QStringList {"1"});
    QCOMPARE(statisticTexts(widget, 0).mid(0, 2), (QStringList {"1", "2"}));
}

void TestStatisticsWidget::sameColumnsSurvivesSelectionRuns()
{
    auto model = load("a,b,c\n1,2,3\n");
    StatisticsWidget widget(model.get(), Settings());
    widget.populateTableWithStats(std::vector<int> {2, 0});
    QCOMPARE(columnHeaders(widget), (QStringList {"2", "0"}));
    select(*model, {cell(1, 1)});
    widget.populateTableWithStats(StatisticsWidget::SELECTED_CELLS);
    QCOMPARE(columnHeaders(widget), QStringList {"Selection"});
    widget.onRefreshSameColsButtonClicked();
    QCOMPARE(columnHeaders(widget), (QStringList {"2", "0"}));
    QCOMPARE(statisticTexts(widget, 0).at(1), QStringLiteral("3"));
    QVERIFY(!widget.gridView()->isRowHidden(0));
}

void TestStatisticsWidget::tableWithoutRowsShowsNothing()
{
    auto model = load("");
    QCOMPARE(model->rowCountModel(), 0);
    StatisticsWidget widget(model.get(), Settings());
    widget.populateTableWithStats(std::vector<int> {0, 1});
    QCOMPARE(columnHeaders(widget), (QStringList {"0", "1"}));
    QVERIFY(widget.gridView()->isHidden());
    for (int row = 0; row < widget.gridModel()->rowCount(); ++row)
        QVERIFY(!widget.gridModel()->data(widget.gridModel()->index(row, 0), Qt::UserRole).isValid());
    widget.populateTableWithStats(StatisticsWidget::ALL_COLUMNS);
    QVERIFY(widget.gridView()->isHidden());
}

void TestStatisticsWidget::thousandsSwitchRerendersWithoutRecomputing()
{
    // 1,233 zeros and one 1234567: a count of 1,234 and a sum of 1,234,567.
    QByteArray csv("n\n1234567\n");
    for (int i = 0; i < 1233; ++i)
        csv += "0\n";
    auto model = load(csv);
    StatisticsWidget widget(model.get(), Settings());
    widget.populateTableWithStats(StatisticsWidget::ALL_COLUMNS);
    QCOMPARE(statisticTexts(widget, 0).mid(0, 2), (QStringList {"1234", "1234567"}));

    // Edited after the run: the switch must not read the table again.
    QVERIFY(model->setData(model->index(1, 0), QStringLiteral("9"), Qt::EditRole));
    QCOMPARE(model->data(model->index(1, 0)).toString(), QStringLiteral("9"));

    QSignalSpy reported(&widget, SIGNAL(thousandsSeparatorsToggledSignal(bool)));
    widget.setUseThousandsSeparators(true, true);
    QCOMPARE(reported.count(), 0);
    QVERIFY(switches(widget).at(0)->toggle_switch->isChecked());
    QCOMPARE(statisticTexts(widget, 0).mid(0, 3), (QStringList {"1,234", "1,234,567", "1,000.45948"}));
    widget.setUseThousandsSeparators(false, true);
    QCOMPARE(statisticTexts(widget, 0).mid(0, 2), (QStringList {"1234", "1234567"}));
}

void TestStatisticsWidget::switchClickOnlyReports()
{
    auto model = load("n\n1234567\n");
    StatisticsWidget widget(model.get(), Settings());
    widget.populateTableWithStats(StatisticsWidget::ALL_COLUMNS);
    QSignalSpy thousands(&widget, SIGNAL(thousandsSeparatorsToggledSignal(bool)));
    QSignalSpy hide(&widget, SIGNAL(hideColsWithNoDataToggledSignal(bool)));
    switches(widget).at(0)->toggle_switch->click();
    switches(widget).at(1)->toggle_switch->click();
    QCOMPARE(thousands.count(), 1);
    QCOMPARE(thousands.at(0).at(0).toBool(), true);
    QCOMPARE(hide.count(), 1);
    // Only the owner's call of the setter re-renders.
    QCOMPARE(statisticTexts(widget, 0).at(1), QStringLiteral("1234567"));
}

void TestStatisticsWidget::recountShowsRewrittenTexts()
{
    auto model = load("n\n1\n2\n");
    StatisticsWidget widget(model.get(), Settings());
    widget.populateTableWithStats(StatisticsWidget::ALL_COLUMNS);
    QCOMPARE(statisticTexts(widget, 0).at(1), QStringLiteral("3"));

    QVERIFY(model->setData(model->index(2, 0), QStringLiteral("5"), Qt::EditRole));
    QSignalSpy changed(widget.gridModel(), &QAbstractItemModel::dataChanged);
    widget.onRefreshSameColsButtonClicked();
    QCOMPARE(statisticTexts(widget, 0).at(1), QStringLiteral("6"));
    // The view hears of every rewritten cell, although the grid's shape and
    // widths stay as they were.
    bool covered = false;
    for (QList<QVariant> const& signal : changed) {
        const QModelIndex top_left = signal.at(0).toModelIndex();
        const QModelIndex bottom_right = signal.at(1).toModelIndex();
        covered = covered
            || (top_left.row() <= 2 && top_left.column() <= 0 && bottom_right.row() >= 2 && bottom_right.column() >= 0);
    }
    QVERIFY(covered);
}

void TestStatisticsWidget::largeTableBesideTheWindow_data()
{
    QTest::addColumn<QString>("run");
    QTest::newRow("all columns") << QStringLiteral("all columns");
    QTest::newRow("selected columns") << QStringLiteral("selected columns");
    QTest::newRow("same columns") << QStringLiteral("same columns");
}

// A computation over a large table reads it beside the window, which turns
// its event loop meanwhile with the step shown as progress that can be
// stopped; its figures are those of the computation done at once. A stopped
// computation leaves the grid and the remembered columns as they were.
void TestStatisticsWidget::largeTableBesideTheWindow()
{
    QFETCH(QString, run);
    // Rows enough for the computation to leave the GUI thread.
    constexpr int rows = 60000;
    auto model = load(numberedRows(rows));
    QVERIFY(model);
    StatisticsWidget widget(model.get(), Settings());
    OffThreadSignals widget_signals(&widget);
    OffThreadSignals model_signals(model.get());
    OffThreadSignals grid_signals(widget.gridModel());
    select(*model, {columnRange(0), columnRange(1)});

    auto const compute = [&] {
        if (run == QStringLiteral("all columns"))
            widget.populateTableWithStats(StatisticsWidget::ALL_COLUMNS);
        else if (run == QStringLiteral("selected columns"))
            widget.populateTableWithStats(StatisticsWidget::SELECTED_COLUMNS);
        else
            widget.onRefreshSameColsButtonClicked();
    };
    StepTurn const seen = firstTurnDuring(*model, compute);
    QVERIFY(seen.during);
    QVERIFY(seen.busy);
    QVERIFY(seen.holding);
    QVERIFY(seen.stoppable);
    QCOMPARE(seen.progress, QStringLiteral("Computing statistics..."));
    QVERIFY(!model->isWorkerJobRunning());
    QVERIFY(!WaitProgress::isActive());

    QStringList const numbers = {"60000", "1800030000", "30000.5", "299999999.91667", "17320.50807", "30000.5",
                                 "1",     "60000",      "12000.8", "24000.6",         "36000.4",     "48000.2"};
    QCOMPARE(statisticTexts(widget, 0), numbers);
    QCOMPARE(statisticTexts(widget, 1), noData());
    QCOMPARE(columnHeaders(widget), (QStringList {"0", "1"}));
    QCOMPARE(titleText(widget, 0), QStringLiteral("n"));

    // Stopped at its start: another column list, and a recount of the same
    // columns after an edit, change nothing shown or remembered.
    QVERIFY(model->setData(model->index(1, 0), QStringLiteral("7"), Qt::EditRole));
    for (int attempt = 0; attempt < 2; ++attempt) {
        WaitBeginHook stop([] { WaitProgress::stop(); });
        if (attempt == 0)
            widget.populateTableWithStats(std::vector<int> {1});
        else
            widget.onRefreshSameColsButtonClicked();
        QVERIFY(stop.ran());
        QCOMPARE(columnHeaders(widget), (QStringList {"0", "1"}));
        QCOMPARE(statisticTexts(widget, 0), numbers);
        QCOMPARE(statisticTexts(widget, 1), noData());
        QVERIFY(!model->isWorkerJobRunning());
    }
    widget.onRefreshSameColsButtonClicked();
    QCOMPARE(columnHeaders(widget), (QStringList {"0", "1"}));
    QCOMPARE(statisticTexts(widget, 0).at(1), QStringLiteral("1800030006"));

    QVERIFY(widget_signals.watchedSignals() > 0);
    QCOMPARE(widget_signals.offThread(), QStringList());
    QCOMPARE(model_signals.offThread(), QStringList());
    QCOMPARE(grid_signals.offThread(), QStringList());
}

void TestStatisticsWidget::largeSelectionBesideTheWindow_data()
{
    QTest::addColumn<bool>("by_columns");
    QTest::newRow("selected cells") << false;
    QTest::newRow("selection by columns") << true;
}

// The statistics of the selected cells of a large table read them beside
// the window too, with the step shown as progress that can be stopped; a
// block that overlaps a column counts its cells twice as the selected cells,
// once by columns. A stopped computation leaves the grid as it was.
void TestStatisticsWidget::largeSelectionBesideTheWindow()
{
    QFETCH(bool, by_columns);
    constexpr int rows = 60000;
    auto model = load(numberedRows(rows));
    QVERIFY(model);
    StatisticsWidget widget(model.get(), Settings());
    OffThreadSignals widget_signals(&widget);
    OffThreadSignals model_signals(model.get());
    Range block(1, 0, RangeIndexType::MODEL);
    block.type = RangeType::TABLE;
    block.end_row = 3;
    block.end_col = 1;
    select(*model, {columnRange(0), columnRange(1), block});
    auto const type = by_columns ? StatisticsWidget::SELECTION_BY_COLUMNS : StatisticsWidget::SELECTED_CELLS;

    StepTurn const seen = firstTurnDuring(*model, [&] { widget.populateTableWithStats(type); });
    QVERIFY(seen.during);
    QVERIFY(seen.busy);
    QVERIFY(seen.holding);
    QVERIFY(seen.stoppable);
    QCOMPARE(seen.progress, QStringLiteral("Computing statistics..."));
    QVERIFY(!model->isWorkerJobRunning());
    QStringList const counted = by_columns ? QStringList {"60000", "1800030000"} : QStringList {"60003", "1800030006"};
    QCOMPARE(statisticTexts(widget, 0).mid(0, 2), counted);
    if (by_columns) {
        QCOMPARE(columnHeaders(widget), (QStringList {"0", "1"}));
        QCOMPARE(statisticTexts(widget, 1), noData());
    } else {
        QCOMPARE(columnHeaders(widget), QStringList {"Selection"});
    }

    QVERIFY(model->setData(model->index(1, 0), QStringLiteral("7"), Qt::EditRole));
    {
        WaitBeginHook stop([] { WaitProgress::stop(); });
        widget.populateTableWithStats(type);
        QVERIFY(stop.ran());
    }
    QCOMPARE(statisticTexts(widget, 0).mid(0, 2), counted);
    QVERIFY(!model->isWorkerJobRunning());
    widget.populateTableWithStats(type);
    QCOMPARE(statisticTexts(widget, 0).at(1), QString::number(counted.at(1).toLongLong() + (by_columns ? 6 : 12)));
    QCOMPARE(model_signals.offThread(), QStringList());
    QCOMPARE(widget_signals.offThread(), QStringList());
}

QTEST_MAIN(TestStatisticsWidget)

#include "tst_statisticswidget.moc"
