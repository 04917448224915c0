/*
 * Runs a column analysis panel on CSV tables and checks the texts, headers and remembered columns
 * it produces. Each table passes from a generated file through the normal loader into a table
 * model; the panel reads that model and fills a grid with one column per analysed column. Grid
 * cells keep a record of the result beside the text, so changing the number format renders the
 * records again, while a refresh reads the table anew. The last test covers an analysis that runs
 * beside the window and can be stopped.
 */
#include <memory>

#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

#include "analysistablemodel.h"
#include "analysistableview.h"
#include "analysistestutil.h"
#include "columnanalysis.h"
#include "columnanalysiswidget.h"
#include "englishlocale.h"
#include "offthreadsignals.h"
#include "settings.h"
#include "stepturn.h"
#include "tablemodel.h"
#include "testutil.h"
#include "togglebutton.h"
#include "togglebuttonbase.h"
#include "waitbeginhook.h"

// The column analysis panel on small tables loaded from files into a real
// table model, under an English locale (fixed in main() before anything
// reads it).
class TestColumnAnalysisWidget : public QObject {
    Q_OBJECT

public:
    // Number texts are compared in English.
    static void initMain() { pinEnglishLocale(); }

private slots:
    void initTestCase();
    void analysis_data();
    void analysis();
    void layoutAndRecords();
    void titlesUnreadableLeaveOldCells();
    void sameColumnsRepeatsTheLastColumns();
    void switchClickOnlyReports();
    void recountShowsRewrittenTexts();
    void largeTableBesideTheWindow();

private:
    std::unique_ptr<TableModel> load(QByteArray const& csv);

    // Shared by all tests and removed together with this object, so files written here stay
    // available while the tests run.
    QTemporaryDir m_dir;
    // Raised before every load, which gives each table its own file name; a test with two tables
    // does not overwrite the first.
    int m_files = 0;
};

namespace {

using GridColumns = QList<QStringList>;

// The eight texts of every grid column: the title, then the seven analyses.
GridColumns gridColumns(ColumnAnalysisWidget& widget)
{
    // The result is indexed by grid column first and row second, the reverse of the model:
    // value(0).value(1) is the number of fields of the first analysed column.
    GridColumns columns;
    AnalysisTableModel* grid = widget.gridModel();
    for (int column = 0; column < grid->columnCount(); ++column) {
        QStringList texts;
        for (int row = 0; row < grid->rowCount(); ++row)
            texts << grid->data(grid->index(row, column)).toString();
        columns << texts;
    }
    return columns;
}

// The headers are the source column numbers, counted from 0, so they show which columns were
// analysed and in what order.
QStringList columnHeaders(ColumnAnalysisWidget& widget)
{
    QStringList headers;
    for (int column = 0; column < widget.gridModel()->columnCount(); ++column)
        headers << widget.gridModel()->headerData(column, Qt::Horizontal).toString();
    return headers;
}

void selectColumns(TableModel& model, std::vector<int> const& columns)
{
    RangeVector selection;
    // Each column becomes a range of its own, so columns need not be adjacent, and they reach the
    // model in the order given.
    for (int column : columns)
        selection.push_back(Range(column, RangeType::COLUMN, RangeIndexType::MODEL));
    if (selection.empty()) {
        // The model always keeps its main cell selected; a table without
        // any selection is made by hand.
        model.selection.clear();
        return;
    }
    // The main cell is put into the first of the given columns, so that it lies within the
    // selection passed along with it.
    Range main_cell(1, columns.front(), RangeIndexType::MODEL);
    model.setSelection(main_cell, selection);
}

} // namespace

void TestColumnAnalysisWidget::initTestCase()
{
    // All tables are written into this folder; checking it here makes a failure show up once,
    // before the tests that depend on it.
    QVERIFY(m_dir.isValid());
}

std::unique_ptr<TableModel> TestColumnAnalysisWidget::load(QByteArray const& csv)
{
    // Hands on the null result of a file that could not be written, so callers can check for it
    // before using the model.
    return loadTableFixture(m_dir, ++m_files, csv);
}

// The texts of a result run in grid order: title, fields, non-empty, empty, share, shortest,
// longest, kinds. Each row states them in full, so a shifted or swapped analysis cannot go
// unnoticed.
void TestColumnAnalysisWidget::analysis_data()
{
    QTest::addColumn<QByteArray>("csv");
    // Header rows are left out of the counts, and the last of them supplies the titles: with two
    // header rows "h,k" and "x,1" the titles are x and 1.
    QTest::addColumn<int>("headerRows");
    // "all": every column; "selected": the selected columns; "same": "Same
    // Columns" before any analysis; "button": the "Selected Columns" button.
    QTest::addColumn<QString>("run");
    // Need not be sorted: a selection of {5, 3} is analysed in ascending order and gives the
    // headers 3 and 5.
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<bool>("thousands");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<GridColumns>("columns");
    QTest::addColumn<QList<int>>("remembered");

    // Column 0 holds a, an empty field and bcd: 3 fields, 2 of them filled, gives 66.7%. The
    // shortest length is 1 and not 0, because empty fields do not take part in the lengths.
    QTest::newRow("a, empty, bcd under one header row")
        << QByteArray("h,k\na,1\n,2\nbcd,3\n") << 1 << "all" << QList<int> {} << false << QStringList {"0", "1"}
        << GridColumns {{"h", "3", "2", "1", "66.7%", "1", "3", "String"},
                        {"k", "3", "3", "0", "100.0%", "1", "1", "Numeric"}}
        << QList<int> {0, 1};
    // With no filled field there is no length or kind to report: both lengths read 0 and the kind
    // "-", while the share is a real 0.0% because there are fields to divide by.
    QTest::newRow("all-empty column") << QByteArray("h,k\n,1\n,2\n") << 1 << "all" << QList<int> {} << false
                                      << QStringList {"0", "1"}
                                      << GridColumns {{"h", "2", "0", "2", "0.0%", "0", "0", "-"},
                                                      {"k", "2", "2", "0", "100.0%", "1", "1", "Numeric"}}
                                      << QList<int> {0, 1};
    // The other columns hold other kinds, so that a mix-up would show.
    QTest::newRow("selected columns 3 and 5")
        << QByteArray("c0,c1,c2,c3,c4,c5\nx,1,,12,y,abc\nx,2,,x,y,\n") << 1 << "selected" << QList<int> {5, 3} << false
        << QStringList {"3", "5"}
        << GridColumns {{"c3", "2", "2", "0", "100.0%", "1", "2", "Numeric, String"},
                        {"c5", "2", "1", "1", "50.0%", "3", "3", "String"}}
        << QList<int> {3, 5};
    // Rows with one repeated word keep the lengths fixed at 4, so the count is the text that
    // reacts to the switch.
    QTest::newRow("12345 with the switch off")
        << repeatedRows("n", "word", 12345) << 1 << "all" << QList<int> {} << false << QStringList {"0"}
        << GridColumns {{"n", "12345", "12345", "0", "100.0%", "4", "4", "String"}} << QList<int> {0};
    QTest::newRow("12345 with the switch on")
        << repeatedRows("n", "word", 12345) << 1 << "all" << QList<int> {} << true << QStringList {"0"}
        << GridColumns {{"n", "12,345", "12,345", "0", "100.0%", "4", "4", "String"}} << QList<int> {0};
    // Each repeat adds three lines, word, 1 and an empty one, and the empty line counts as a row:
    // 4115 x 3 = 12345 fields, of which 8230 are filled and 4115 empty.
    QTest::newRow("two thirds of 12345 filled, switch on")
        << repeatedRows("n", "word\n1\n", 4115) << 1 << "all" << QList<int> {} << true << QStringList {"0"}
        << GridColumns {{"n", "12,345", "8,230", "4,115", "66.7%", "1", "4", "Numeric, String"}} << QList<int> {0};
    // Row 0 serves twice here, as title and as data. That is why the second column reports text
    // beside its numbers: its own title k is one of the three fields.
    QTest::newRow("without header rows row 0 is the title and counts")
        << QByteArray("a,k\n,1\nbcd,2\n") << 0 << "all" << QList<int> {} << false << QStringList {"0", "1"}
        << GridColumns {{"a", "3", "2", "1", "66.7%", "1", "3", "String"},
                        {"k", "3", "3", "0", "100.0%", "1", "1", "Numeric, String"}}
        << QList<int> {0, 1};
    // Lengths count UTF-16 code units: the emoji is two, "Zürich" six.
    QTest::newRow("lengths in UTF-16 code units")
        << QByteArray("h\n\xF0\x9F\x98\x80\nZ\xC3\xBCrich\n") << 1 << "all" << QList<int> {} << false
        << QStringList {"0"} << GridColumns {{"h", "2", "2", "0", "100.0%", "2", "6", "String"}} << QList<int> {0};
    // With every row taken as a header there are 0 fields, and a share would mean dividing by
    // zero, so it is shown as "-" and not as 0.0%.
    QTest::newRow("every row a header row: no share")
        << QByteArray("h,k\nx,1\n") << 2 << "all" << QList<int> {} << false << QStringList {"0", "1"}
        << GridColumns {{"x", "0", "0", "0", "-", "0", "0", "-"}, {"1", "0", "0", "0", "-", "0", "0", "-"}}
        << QList<int> {0, 1};
    // No columns are remembered yet, so the repeat falls back to the selected column 1 and
    // remembers it from then on.
    QTest::newRow("Same Columns before any analysis uses the selection")
        << QByteArray("a,b,c\n1,x,\n") << 1 << "same" << QList<int> {1} << false << QStringList {"1"}
        << GridColumns {{"b", "1", "1", "0", "100.0%", "1", "1", "String"}} << QList<int> {1};
    // An empty selection is a valid request: it leaves a grid without columns and an empty
    // remembered list.
    QTest::newRow("nothing selected leaves no columns") << QByteArray("a,b,c\n1,x,\n") << 1 << "button" << QList<int> {}
                                                        << false << QStringList {} << GridColumns {} << QList<int> {};
}

void TestColumnAnalysisWidget::analysis()
{
    QFETCH(QByteArray, csv);
    QFETCH(int, headerRows);
    QFETCH(QString, run);
    QFETCH(QList<int>, selected);
    QFETCH(bool, thousands);
    QFETCH(QStringList, headers);
    QFETCH(GridColumns, columns);
    QFETCH(QList<int>, remembered);

    auto model = load(csv);
    QVERIFY(model);
    // Set before the panel is created, since the number of header rows decides both the titles and
    // which rows are counted.
    model->setNumberOfHeaderRows(headerRows);
    QCOMPARE(model->numVisibleHeaderRows, headerRows);
    if (run != QLatin1String("all")) {
        selectColumns(*model, std::vector<int>(selected.begin(), selected.end()));
        // Sorted only after the selection is made: the model receives the order of the data row,
        // and the ascending list is what it has to report back.
        std::sort(selected.begin(), selected.end());
        QCOMPARE(model->getOrderedSetOfSelectedCols(RangeIndexType::MODEL, false),
                 std::vector<int>(selected.begin(), selected.end()));
    }

    ColumnAnalysisWidget widget(model.get(), Settings());
    // Built without a choice of columns, the panel analyses nothing yet and keeps its grid hidden.
    QVERIFY(widget.gridView()->isHidden());
    // Comes before the analysis, so the first rendering already uses the wanted number format.
    widget.setUseThousandsSeparators(thousands, true);
    if (run == QLatin1String("all"))
        widget.populateTableWithAnalysis(ColumnAnalysisWidget::ALL_COLUMNS);
    else if (run == QLatin1String("selected"))
        widget.populateTableWithAnalysis(ColumnAnalysisWidget::SELECTED_COLUMNS);
    else if (run == QLatin1String("same"))
        widget.onRefreshSameColsButtonClicked();
    else
        widget.onRefreshSelColsButtonClicked();

    QCOMPARE(columnHeaders(widget), headers);
    QCOMPARE(gridColumns(widget), columns);
    QCOMPARE(widget.rememberedColumns(), std::vector<int>(remembered.begin(), remembered.end()));
    // The grid is shown exactly when there is at least one column to show.
    QCOMPARE(widget.gridView()->isHidden(), columns.isEmpty());
}

void TestColumnAnalysisWidget::layoutAndRecords()
{
    auto model = load("h,k\na,1\n,2\nbcd,3\n");
    // Given a choice of columns, the constructor runs the analysis itself, so the grid is filled
    // without a further call.
    ColumnAnalysisWidget widget(model.get(), ColumnAnalysisWidget::ALL_COLUMNS, Settings());
    AnalysisTableModel* grid = widget.gridModel();
    QStringList rows;
    for (int row = 0; row < grid->rowCount(); ++row)
        rows << grid->headerData(row, Qt::Vertical).toString();
    QCOMPARE(rows,
             (QStringList {"Column Title", "Number of Fields", "Number of Non-Empty Fields", "Number of Empty Fields",
                           "Percent Non-Empty Fields", "Minimum Field Length", "Maximum Field Length", "Data Type"}));

    // Each analysis cell carries its record, so that it can be rendered
    // again; the title row carries none.
    QVERIFY(!grid->data(grid->index(0, 0), AnalysisTableModel::ColumnAnalysisRole).isValid());
    // The kind tells where a record keeps its result: 0 goes with int_value and 1 with
    // double_value, as read below, and 2 belongs to the row of data types.
    struct Expected {
        int row;
        AnalysisType type;
        int kind;
    };
    for (Expected const& expected :
         {Expected {1, AnalysisType::NUMBER_OF_FIELDS, 0}, Expected {4, AnalysisType::PERCENT_NON_EMPTY_FIELDS, 1},
          Expected {7, AnalysisType::DATA_TYPE, 2}}) {
        const QVariant payload = grid->data(grid->index(expected.row, 0), AnalysisTableModel::ColumnAnalysisRole);
        QVERIFY(payload.canConvert<ColumnAnalysis>());
        const ColumnAnalysis record = payload.value<ColumnAnalysis>();
        QCOMPARE(record.type, expected.type);
        QCOMPARE(record.name, grid->headerData(expected.row, Qt::Vertical).toString());
        QCOMPARE(record.value_kind, expected.kind);
    }
    ColumnAnalysis const share =
        grid->data(grid->index(4, 0), AnalysisTableModel::ColumnAnalysisRole).value<ColumnAnalysis>();
    // The record keeps the unrounded share, 2 of 3 fields or 66.666... percent; rounding to 66.7%
    // happens in the text alone.
    QCOMPARE(share.double_value, 200.0 / 3.0);
    QCOMPARE(grid->data(grid->index(1, 0), AnalysisTableModel::ColumnAnalysisRole).value<ColumnAnalysis>().int_value,
             3);
    // The record type has to be registered under this name, so that looking it up by name gives
    // the same type as naming it in code.
    QCOMPARE(QMetaType::fromName("ColumnAnalysis"), QMetaType::fromType<ColumnAnalysis>());

    QStringList buttons;
    // findChildren() follows the order of the child objects, so this compares the order of the
    // buttons as well as their texts.
    for (QPushButton* button : widget.findChildren<QPushButton*>())
        buttons << button->text();
    QCOMPARE(buttons,
             (QStringList {"Whole Table", "Selected Values", "Same Columns", "Selected Columns", "All Columns"}));
    QCOMPARE(widget.findChildren<ToggleButton*>().size(), 1);

    QSignalSpy destroyed(&widget, SIGNAL(destroyedSignal()));
    // The signal is tied to closing: it arrives here while the panel object itself still exists on
    // the stack.
    widget.close();
    QCOMPARE(destroyed.count(), 1);
}

void TestColumnAnalysisWidget::titlesUnreadableLeaveOldCells()
{
    auto model = load("h,k\na,1\n");
    ColumnAnalysisWidget widget(model.get(), Settings());
    // An explicit list picks columns by number and needs no selection in the table.
    widget.populateTableWithAnalysis(std::vector<int> {1});
    QCOMPARE(gridColumns(widget).value(0).value(0), QStringLiteral("k"));

    // A table without rows: the new columns and headers are set, the cells
    // stay, the list is forgotten.
    auto empty = load("");
    // Makes sure of the case under test: without any row there is none to take the titles from.
    QCOMPARE(empty->rowCountModel(), 0);
    ColumnAnalysisWidget other(empty.get(), Settings());
    other.populateTableWithAnalysis(std::vector<int> {0, 1});
    QCOMPARE(columnHeaders(other), (QStringList {"0", "1"}));
    // Forgetting the list matters for later refreshes, which would otherwise repeat columns that
    // could not be analysed.
    QVERIFY(other.rememberedColumns().empty());
    QVERIFY(other.gridView()->isHidden());
    for (int row = 0; row < other.gridModel()->rowCount(); ++row)
        QVERIFY(!other.gridModel()
                     ->data(other.gridModel()->index(row, 0), AnalysisTableModel::ColumnAnalysisRole)
                     .isValid());
}

void TestColumnAnalysisWidget::sameColumnsRepeatsTheLastColumns()
{
    auto model = load("a,b,c\n1,x,\n2,,\n");
    ColumnAnalysisWidget widget(model.get(), Settings());
    // An explicit list keeps its order, so the grid shows 2 before 0; a selection would be put in
    // ascending order.
    widget.populateTableWithAnalysis(std::vector<int> {2, 0});
    QCOMPARE(columnHeaders(widget), (QStringList {"2", "0"}));

    // A new selection does not change what "Same Columns" analyses; the
    // table's current contents do.
    selectColumns(*model, {1});
    // Row 2 is the second data row and its last field was empty. Column c then holds one empty
    // field and "zz", which gives the 50.0% and the length 2 expected below.
    QVERIFY(model->setData(model->index(2, 2), QStringLiteral("zz"), Qt::EditRole));
    widget.onRefreshSameColsButtonClicked();
    QCOMPARE(columnHeaders(widget), (QStringList {"2", "0"}));
    QCOMPARE(gridColumns(widget).value(0), (QStringList {"c", "2", "1", "1", "50.0%", "2", "2", "String"}));
}

void TestColumnAnalysisWidget::switchClickOnlyReports()
{
    auto model = load(repeatedRows("n", "1", 1234));
    ColumnAnalysisWidget widget(model.get(), ColumnAnalysisWidget::ALL_COLUMNS, Settings());
    QSignalSpy reported(&widget, SIGNAL(thousandsSeparatorsToggledSignal(bool)));
    // The click only tells the owner. The text stays "1234" until the owner passes the setting
    // back, which lets one owner keep the setting consistent.
    widget.findChildren<ToggleButton*>().at(0)->toggle_switch->click();
    QCOMPARE(reported.count(), 1);
    QCOMPARE(reported.at(0).at(0).toBool(), true);
    QCOMPARE(gridColumns(widget).value(0).value(1), QStringLiteral("1234"));

    // The owner's call sets the switch without a report and re-renders
    // without reading the table again.
    QVERIFY(model->setData(model->index(1, 0), QString(), Qt::EditRole));
    widget.setUseThousandsSeparators(true, true);
    QCOMPARE(reported.count(), 1);
    QCOMPARE(gridColumns(widget).value(0).mid(1, 4), (QStringList {"1,234", "1,234", "0", "100.0%"}));
    // With false as second argument the switch moves but the cells keep their texts; the caller
    // has to follow with refreshValueDisplay() to bring them up to date.
    widget.setUseThousandsSeparators(false, false);
    QVERIFY(!widget.findChildren<ToggleButton*>().at(0)->toggle_switch->isChecked());
    QCOMPARE(gridColumns(widget).value(0).value(1), QStringLiteral("1,234"));
    widget.refreshValueDisplay();
    QCOMPARE(gridColumns(widget).value(0).value(1), QStringLiteral("1234"));
}

void TestColumnAnalysisWidget::recountShowsRewrittenTexts()
{
    auto model = load("n\nab\ncd\n");
    ColumnAnalysisWidget widget(model.get(), ColumnAnalysisWidget::ALL_COLUMNS, Settings());
    // Replaces "cd" by a longer text, so that the longest length, grid row 6, changes from 2 to 3
    // while the number of rows and columns stays the same.
    QVERIFY(model->setData(model->index(2, 0), QStringLiteral("xyz"), Qt::EditRole));
    // Attached after the first analysis, so the signals collected belong to the recount alone.
    QSignalSpy changed(widget.gridModel(), &QAbstractItemModel::dataChanged);
    widget.onRefreshSameColsButtonClicked();
    QCOMPARE(gridColumns(widget).value(0).value(6), QStringLiteral("3"));
    // The view hears of the rewritten cell, although the grid's shape stays.
    bool covered = false;
    for (QList<QVariant> const& signal : changed) {
        const QModelIndex top_left = signal.at(0).toModelIndex();
        const QModelIndex bottom_right = signal.at(1).toModelIndex();
        // One signal has to span row 6 of column 0 by itself; its block may be larger than that
        // cell.
        covered = covered || (top_left.row() <= 6 && top_left.column() <= 0 && bottom_right.row() >= 6);
    }
    QVERIFY(covered);
}

// The analysis of the columns of a large table reads them beside the
// window, which turns its event loop meanwhile with the step shown as
// progress that can be stopped; its texts are those of the analysis done at
// once. A stopped analysis leaves the grid and the remembered columns as
// they were.
void TestColumnAnalysisWidget::largeTableBesideTheWindow()
{
    constexpr int rows = 60000;
    QByteArray csv = "n,w\n";
    // Every fourth row leaves the second field empty: 60000 / 4 = 15000 empty and 45000 filled.
    // Counting from 1 makes the first column numbers without gaps.
    for (int row = 1; row <= rows; ++row)
        csv += QByteArray::number(row) + (row % 4 == 0 ? ",\n" : ",ww\n");
    auto model = load(csv);
    QVERIFY(model);
    model->setNumberOfHeaderRows(1);
    selectColumns(*model, {0, 1});
    ColumnAnalysisWidget widget(model.get(), Settings());
    widget.setUseThousandsSeparators(false, true);
    // Both recorders are attached before the work starts and are read at the very end, so they
    // cover the finished analysis as well as the stopped one.
    OffThreadSignals widget_signals(&widget);
    OffThreadSignals model_signals(model.get());

    // Runs the analysis and notes what the model and the progress looked like at the first turn of
    // the event loop during it.
    StepTurn const seen =
        firstTurnDuring(*model, [&] { widget.populateTableWithAnalysis(ColumnAnalysisWidget::SELECTED_COLUMNS); });
    QVERIFY(seen.during);
    QVERIFY(seen.busy);
    QVERIFY(seen.holding);
    QVERIFY(seen.stoppable);
    QCOMPARE(seen.progress, QStringLiteral("Analysing columns..."));
    // The call returns only when the job has ended, although events were handled meanwhile, so the
    // results can be read directly afterwards.
    QVERIFY(!model->isWorkerJobRunning());
    GridColumns const columns = gridColumns(widget);
    QCOMPARE(columnHeaders(widget), (QStringList {"0", "1"}));
    QCOMPARE(columns.size(), 2);
    QCOMPARE(columns.at(0).mid(0, 4), (QStringList {"n", "60000", "60000", "0"}));
    QCOMPARE(columns.at(1).mid(0, 4), (QStringList {"w", "60000", "45000", "15000"}));

    // A different selection is needed here: had the stopped analysis taken effect, the grid would
    // show column 1 alone and the comparison with the earlier result would fail.
    selectColumns(*model, {1});
    {
        // The hook requests the stop as soon as the wait begins and lives for this block only.
        // Checking that it ran matters, because an analysis that never waited could not have been
        // stopped by it.
        WaitBeginHook stop([] { WaitProgress::stop(); });
        widget.populateTableWithAnalysis(ColumnAnalysisWidget::SELECTED_COLUMNS);
        QVERIFY(stop.ran());
    }
    QCOMPARE(gridColumns(widget), columns);
    QCOMPARE(widget.rememberedColumns(), (std::vector<int> {0, 1}));
    QVERIFY(!model->isWorkerJobRunning());
    // Empty lists mean that neither object emitted a signal from another thread, which matters
    // because views connected to them must be updated on the window's thread.
    QCOMPARE(model_signals.offThread(), QStringList());
    QCOMPARE(widget_signals.offThread(), QStringList());
}

QTEST_MAIN(TestColumnAnalysisWidget)

#include "tst_columnanalysiswidget.moc"
