/*
 * Loads a small table, computes its pivot result, builds one table from it and compares headers,
 * cells and copied texts with fixed expectations. Fixture carries that path: its constructor loads
 * the model, and build() computes the result, trims the labels, makes the table and runs setup().
 * The table points into the result, so the result has to outlive it. A test reads the table after
 * checking that setup() succeeded. The cancellation test goes round build() and calls compute()
 * and setup() itself, because it has to raise the flag in between.
 */
#include <memory>

#include <QtCore/QMimeData>
#include <QtCore/QTemporaryDir>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QHeaderView>

#include "analysisheaderwidget.h"
#include "analysistablemodel.h"
#include "analysistableview.h"
#include "englishlocale.h"
#include "pivottable.h"
#include "pivottestutil.h"

// One pivot table built from a real computation over a small table: its
// shape, headers, cells and number texts, its copied forms, its header
// selections and its cancellation.

Q_DECLARE_METATYPE(PivotTableDisplayType)

namespace PivotGridTest {

// Powers of two, so one int carries a set of measures: SUM | COUNT is 9.
enum Measure { SUM = 1, MEAN = 2, MEDIAN = 4, COUNT = 8 };

// Works on its own copy and sets all four switches, so a measure whose bit is missing is turned
// off whatever the lists came with. With 9, sum and count are on, mean and median off.
Configuration withMeasures(Configuration config, int measures)
{
    config.show_sum = measures & SUM;
    config.show_mean = measures & MEAN;
    config.show_median = measures & MEDIAN;
    config.show_count = measures & COUNT;
    return config;
}

// The fields of one line of the comma form.
int fieldCount(QString const& line)
{
    // A line without commas is still one field, so the count starts at one. `South,,"1,234,567",`
    // has three commas outside quotes and gives 4.
    int fields = 1;
    bool quoted = false;
    for (QChar ch : line) {
        // A doubled quote inside a quoted field flips the state twice and so leaves it as it was.
        if (ch == QLatin1Char('"'))
            quoted = !quoted;
        else if (ch == QLatin1Char(',') && !quoted)
            ++fields;
    }
    return fields;
}

// A computed result and the tables made from it; the tables go first.
struct Fixture {
    explicit Fixture(QByteArray const& csv = PivotTestUtil::twelve_rows) { model = PivotTestUtil::loadTable(dir, csv); }
    // The returned pointer is borrowed: the fixture owns the table, and the next build() or the
    // fixture's end frees it. A negative label_count passes all labels on; zero or more keeps that
    // many from the front.
    PivotTable* build(Configuration lists, int measures, PivotTableDataType type, int data_index,
                      bool thousands = false, int label_count = -1)
    {
        result = PivotTestUtil::compute(*model, withMeasures(lists, measures));
        // The labels are looked up through the configuration that compute() returned, not the one
        // passed in, since its data_relevant_cols index the columns of the relevant table.
        QList<QString> labels = result.relevant->getColumnLabels(result.config.data_relevant_cols);
        if (label_count >= 0)
            labels = labels.mid(0, label_count);
        // The table receives a bare pointer to the header set, which stays owned by result.
        table = std::make_unique<PivotTable>(result.config, type, labels, data_index, thousands,
                                             result.header_set.get(), result.map);
        // The outcome is stored rather than checked here: QVERIFY leaves its function with a plain
        // return, which a function returning a pointer cannot do. Each test therefore checks built
        // first.
        built = table->setup(cancel, mutex);
        return table.get();
    }
    // Needs a finished build(), as table is null before it.
    QStringList csvLines() const
    {
        QStringList lines = table->tableTexts().first.split(QLatin1Char('\n'));
        // The text ends with a line break, so the split yields one empty piece after the last
        // line; left in, it would count as a line.
        lines.removeLast();
        return lines;
    }

    // Members are destroyed from the bottom up: table, then result, then model, and the directory
    // last. Reordering them would break the table's pointer into the result.
    QTemporaryDir dir;
    std::shared_ptr<bool> cancel = std::make_shared<bool>(false);
    std::shared_ptr<QMutex> mutex = std::make_shared<QMutex>();
    std::unique_ptr<TableModel> model;
    PivotTestUtil::Result result;
    std::unique_ptr<PivotTable> table;
    bool built = false;
};

} // namespace PivotGridTest

// Qt Test runs each private slot as a test, and a slot ending in _data fills the rows for the slot
// it is named after. initMain() is static because QTEST_MAIN calls it before the application
// object exists.
class TestPivotGrid : public QObject {
    Q_OBJECT

public:
    // Number texts follow the system locale: fix it before anything reads it.
    static void initMain() { pinEnglishLocale(); }

private slots:
    void shapes_data();
    void shapes();
    void outerValuesSpanTheirGroups();
    void thousandsSeparatorsGroupAndQuote();
    void copiedLinesKeepTheirFields_data();
    void copiedLinesKeepTheirFields();
    void blankLeftTitlesLeaveTopTitleAsCorner();
    void summaryWithFewerLabelsLeavesEmptyRowLabels();
    void longKeyTextsStillFindTheirGroup();
    void ctrlCCopiesTheSelection();
    void rowHeaderClickSelectsItsRows();
    void cancelStopsTheBuild();
};

void TestPivotGrid::shapes_data()
{
    // Each row must stream its values in this order and with exactly these types. A lone measure
    // is therefore wrapped in int(), while SUM | COUNT is an int already.
    QTest::addColumn<Configuration>("lists");
    QTest::addColumn<int>("measures");
    QTest::addColumn<int>("data_type");
    QTest::addColumn<int>("data_index");
    // A custom type can be a column here thanks to the Q_DECLARE_METATYPE above.
    QTest::addColumn<PivotTableDisplayType>("shape");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("left_levels");
    QTest::addColumn<int>("top_levels");
    QTest::addColumn<QString>("text");

    using PivotTestUtil::lists;
    QTest::newRow("no measures") << lists({0}, {1}, {2}) << 0 << int(PivotTableDataType::SUM) << 0
                                 << PivotTableDisplayType::NO_MEASURES << QString() << 1 << 1
                                 << QStringLiteral("\nregion\\product\t\n");
    // Without header lists the data columns become rows and the measures columns. The amount sum
    // is 37 + 100 + 1234567 + 15 = 1234719. The count is 12 although North/Plum has no number: it
    // counts rows, not numbers.
    QTest::newRow("no headers") << lists({}, {}, {2, 3}) << (PivotGridTest::SUM | PivotGridTest::COUNT)
                                << int(PivotTableDataType::SUM) << 0 << PivotTableDisplayType::NO_HEADERS << QString()
                                << 1 << 1
                                << QStringLiteral("\t\t\n"
                                                  "\tSum\tCount\n"
                                                  "amount\t1234719\t12\n"
                                                  "qty\t78\t12\n");
    // One row for each region and product pair that occurs, nine in all. A region's name is
    // written on its first line only. North/Plum occurs but has no number, hence "-".
    QTest::newRow("left, one measure") << lists({0, 1}, {}, {2, 3}) << int(PivotGridTest::SUM)
                                       << int(PivotTableDataType::SUM) << 0 << PivotTableDisplayType::LEFT_ONE_MEASURE
                                       << QStringLiteral("Sum") << 2 << 1
                                       << QStringLiteral("Sum\t\t\t\n"
                                                         "region\tproduct\tamount\tqty\n"
                                                         "East\tApple\t30\t3\n"
                                                         "\tPear\t5\t3\n"
                                                         "\tPlum\t2\t9\n"
                                                         "North\tApple\t100\t7\n"
                                                         "\tPlum\t-\t8\n"
                                                         "South\tPear\t1234567\t23\n"
                                                         "West\tApple\t7\t4\n"
                                                         "\tPear\t4\t11\n"
                                                         "\tPlum\t4\t10\n");
    // With several measures the columns are taken by them, so the table shows a single data
    // column: data_index 1 picks qty, which also becomes the title.
    QTest::newRow("left, several measures")
        << lists({0}, {}, {2, 3}) << (PivotGridTest::SUM | PivotGridTest::COUNT) << int(PivotTableDataType::SUM) << 1
        << PivotTableDisplayType::LEFT_MULTIPLE_MEASURES << QStringLiteral("qty") << 1 << 1
        << QStringLiteral("qty\t\t\n"
                          "region\tSum\tCount\n"
                          "East\t15\t4\n"
                          "North\t15\t2\n"
                          "South\t23\t2\n"
                          "West\t25\t4\n");
    // The mean divides by the numbers found, not by the rows: East is 37 / 4 = 9.25, but North has
    // two rows and one number, so its mean is 100 / 1 = 100.
    QTest::newRow("top, one measure") << lists({}, {0}, {2, 3}) << int(PivotGridTest::MEAN)
                                      << int(PivotTableDataType::MEAN) << 0 << PivotTableDisplayType::TOP_ONE_MEASURE
                                      << QStringLiteral("Mean") << 1 << 1
                                      << QStringLiteral("Mean\t\t\t\t\n"
                                                        "region\tEast\tNorth\tSouth\tWest\n"
                                                        "amount\t9.25\t100\t1234567\t3.75\n"
                                                        "qty\t3.75\t7.5\t11.5\t6.25\n");
    // The several-measures case turned on its side: regions run across, and each measure is a row
    // for data column 0, amount.
    QTest::newRow("top, several measures")
        << lists({}, {0}, {2, 3}) << (PivotGridTest::SUM | PivotGridTest::MEDIAN) << int(PivotTableDataType::SUM) << 0
        << PivotTableDisplayType::TOP_MULTIPLE_MEASURES << QStringLiteral("amount") << 1 << 1
        << QStringLiteral("amount\t\t\t\t\n"
                          "region\tEast\tNorth\tSouth\tWest\n"
                          "Sum\t37\t100\t1234567\t15\n"
                          "Median\t7.5\t100\t1234567\t3.5\n");
    // North/Pear and South's Apple and Plum never occur: empty cells;
    // North/Plum has no number: "-".
    QTest::newRow("left and top") << lists({0}, {1}, {2, 3}) << (PivotGridTest::SUM | PivotGridTest::MEAN)
                                  << int(PivotTableDataType::SUM) << 0 << PivotTableDisplayType::LEFT_AND_TOP
                                  << QStringLiteral("Sum - amount") << 1 << 1
                                  << QStringLiteral("Sum - amount\t\t\t\n"
                                                    "region\\product\tApple\tPear\tPlum\n"
                                                    "East\t30\t5\t2\n"
                                                    "North\t100\t\t-\n"
                                                    "South\t\t1234567\t\n"
                                                    "West\t7\t4\t4\n");
}

void TestPivotGrid::shapes()
{
    QFETCH(Configuration, lists);
    QFETCH(int, measures);
    QFETCH(int, data_type);
    QFETCH(int, data_index);
    QFETCH(PivotTableDisplayType, shape);
    QFETCH(QString, title);
    QFETCH(int, left_levels);
    QFETCH(int, top_levels);
    QFETCH(QString, text);

    PivotGridTest::Fixture f;
    PivotTable* table = f.build(lists, measures, PivotTableDataType(data_type), data_index);
    QVERIFY(f.built);
    QCOMPARE(table->displayType(), shape);
    QCOMPARE(table->title(), title);
    QCOMPARE(table->leftHeader()->columnCount(), left_levels);
    QCOMPARE(table->topHeader()->rowCount(), top_levels);
    // Headers and cells are separate widgets, so their counts must agree or the labels would stand
    // beside the wrong cells.
    QCOMPARE(table->leftHeader()->rowCount(), table->dataModel()->rowCount());
    QCOMPARE(table->topHeader()->columnCount(), table->dataModel()->columnCount());
    QCOMPARE(table->tableTexts().second, text);
    // A count is a whole number; every other measure is not.
    for (int r = 0; r < table->dataModel()->rowCount(); ++r) {
        for (int c = 0; c < table->dataModel()->columnCount(); ++c) {
            QModelIndex const at = table->dataModel()->index(r, c);
            // A cell whose group never occurs holds no value, and so has no kind of number to
            // check.
            if (!table->dataModel()->data(at, AnalysisTableModel::PivotValueRole).isValid())
                continue;
            bool const whole = table->dataModel()->data(at, AnalysisTableModel::PivotIsIntegerRole).toBool();
            // The kind is read off the column's header, which works because the rows that ask for
            // a count show it as a column. item() can be null, so it is tested before its text is
            // read.
            bool const count_cell = table->topHeader()->item(0, c) && table->topHeader()->item(0, c)->text() == "Count";
            // The flag follows the measure, not the value: a sum shown as 30 is still not marked
            // whole.
            QCOMPARE(whole, count_cell);
        }
    }
}

void TestPivotGrid::outerValuesSpanTheirGroups()
{
    PivotGridTest::Fixture f;
    PivotTable* table = f.build(PivotTestUtil::lists({0, 1}, {}, {2}), PivotGridTest::SUM, PivotTableDataType::SUM, 0);
    QVERIFY(f.built);
    AnalysisHeaderWidget* left = table->leftHeader();
    // East (3 products), North (2), South (1), West (3).
    QCOMPARE(left->rowSpan(0, 0), 3);
    // Each group starts where the last one ends: 0, then 0 + 3 = 3, 3 + 2 = 5 and 5 + 1 = 6.
    QCOMPARE(left->rowSpan(3, 0), 2);
    QCOMPARE(left->rowSpan(5, 0), 1);
    QCOMPARE(left->rowSpan(6, 0), 3);
    QCOMPARE(left->item(0, 0)->text(), QStringLiteral("East"));
    // Only the first row of a span holds an item; the rows it covers have none.
    QVERIFY(!left->item(1, 0));
    QCOMPARE(left->rowSpan(0, 1), 1);

    // Two top levels: the outer value spans its inner columns.
    PivotGridTest::Fixture g;
    // From here table points into g. A second fixture leaves the first table and its result
    // untouched.
    table = g.build(PivotTestUtil::lists({}, {0, 1}, {2}), PivotGridTest::SUM, PivotTableDataType::SUM, 0);
    QVERIFY(g.built);
    QCOMPARE(table->topHeader()->rowCount(), 2);
    QCOMPARE(table->topHeader()->columnSpan(0, 0), 3);
    QCOMPARE(table->topHeader()->item(0, 0)->text(), QStringLiteral("East"));
    QCOMPARE(table->topHeader()->item(0, 0)->textAlignment(), int(Qt::AlignCenter));
    // Column 2 is the third product under East.
    QCOMPARE(table->topHeader()->item(1, 2)->text(), QStringLiteral("Plum"));
}

void TestPivotGrid::thousandsSeparatorsGroupAndQuote()
{
    PivotGridTest::Fixture f;
    PivotTable* table =
        f.build(PivotTestUtil::lists({0}, {1}, {2}), PivotGridTest::SUM, PivotTableDataType::SUM, 0, true);
    QVERIFY(f.built);
    // South / Pear.
    QCOMPARE(table->dataModel()->data(table->dataModel()->index(2, 1)).toString(), QStringLiteral("1,234,567"));
    // The separators are commas too, so the number has to be quoted to stay one field. The empty
    // fields around it are South's Apple and Plum.
    QVERIFY(f.csvLines().contains(QStringLiteral("South,,\"1,234,567\",")));

    // The option changes the texts without a new lookup.
    table->use_thousands_separators = false;
    table->refreshDataDisplay(false);
    QCOMPARE(table->dataModel()->data(table->dataModel()->index(2, 1)).toString(), QStringLiteral("1234567"));
}

void TestPivotGrid::copiedLinesKeepTheirFields_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<Configuration>("lists");
    QTest::addColumn<int>("measures");
    // The title takes the first field and commas pad the line to full width. One left column and
    // nine region and product pairs make 10 fields, so nine commas follow "Sum".
    QTest::addColumn<QString>("first_line");

    using PivotTestUtil::lists;
    // The quotes belong to the CSV input and keep the comma inside the column's name.
    QByteArray const priced = QByteArray(PivotTestUtil::twelve_rows).replace("amount", "\"Price, USD\"");
    // The title is one quoted field, whatever it holds.
    QTest::newRow("title with a comma") << priced << lists({0}, {1}, {2}) << int(PivotGridTest::SUM)
                                        << QStringLiteral("\"Sum - Price, USD\",,,");
    // Two top levels: the outer row's last group spans three columns.
    QTest::newRow("spanned last group") << PivotTestUtil::twelve_rows << lists({}, {0, 1}, {2})
                                        << int(PivotGridTest::SUM)
                                        << QStringLiteral("Sum") + QString(9, QLatin1Char(','));
    QTest::newRow("two left levels") << PivotTestUtil::twelve_rows << lists({0, 1}, {}, {2, 3})
                                     << int(PivotGridTest::SUM) << QStringLiteral("Sum,,,");
}

void TestPivotGrid::copiedLinesKeepTheirFields()
{
    QFETCH(QByteArray, csv);
    QFETCH(Configuration, lists);
    QFETCH(int, measures);
    QFETCH(QString, first_line);

    PivotGridTest::Fixture f(csv);
    PivotTable* table = f.build(lists, measures, PivotTableDataType::SUM, 0);
    QVERIFY(f.built);
    auto const [comma, tabbed] = table->tableTexts();
    QVERIFY(comma.endsWith(QLatin1Char('\n')));
    QVERIFY(tabbed.endsWith(QLatin1Char('\n')));
    QStringList const lines = f.csvLines();
    QCOMPARE(lines.first(), first_line);
    int const fields = table->leftHeader()->columnCount() + table->dataModel()->columnCount();
    // One title line, one line for each top level, one for each data row: two left levels give 1 +
    // 1 + 9 = 11.
    QCOMPARE(lines.size(), 1 + table->topHeader()->rowCount() + table->dataModel()->rowCount());
    for (QString const& line : lines)
        QCOMPARE(PivotGridTest::fieldCount(line), fields);
}

void TestPivotGrid::blankLeftTitlesLeaveTopTitleAsCorner()
{
    // Only the heading changes: the region column is now named by a single space, which must count
    // as no title.
    PivotGridTest::Fixture f(QByteArray(PivotTestUtil::twelve_rows).replace("region,", " ,"));
    PivotTable* table = f.build(PivotTestUtil::lists({0}, {1}, {2}), PivotGridTest::SUM, PivotTableDataType::SUM, 0);
    QVERIFY(f.built);
    QVERIFY(table->getHeaderTitles(true, true).isEmpty());
    QCOMPARE(f.csvLines().at(1), QStringLiteral("product,Apple,Pear,Plum"));
}

void TestPivotGrid::summaryWithFewerLabelsLeavesEmptyRowLabels()
{
    PivotGridTest::Fixture f;
    // The last argument passes one label for two data columns. The qty row must stay, with its sum
    // 78 behind an empty label.
    PivotTable* table =
        f.build(PivotTestUtil::lists({}, {}, {2, 3}), PivotGridTest::SUM, PivotTableDataType::SUM, 0, false, 1);
    QVERIFY(f.built);
    QCOMPARE(table->displayType(), PivotTableDisplayType::NO_HEADERS);
    QCOMPARE(table->tableTexts().second, QStringLiteral("\t\n\tSum\namount\t1234719\n\t78\n"));
}

void TestPivotGrid::longKeyTextsStillFindTheirGroup()
{
    // Two rows share this 5000-character key, so they must meet in one group: 5 + 6 = 11. It comes
    // before "short" both in the file and in sorted order, hence row 0.
    QByteArray const long_text(5000, 'k');
    PivotGridTest::Fixture f("name,value\n" + long_text + ",5\n" + long_text + ",6\nshort,1\n");
    PivotTable* table = f.build(PivotTestUtil::lists({0}, {}, {1}), PivotGridTest::SUM, PivotTableDataType::SUM, 0);
    QVERIFY(f.built);
    QCOMPARE(table->dataModel()->rowCount(), 2);
    QCOMPARE(table->dataModel()->data(table->dataModel()->index(0, 0)).toString(), QStringLiteral("11"));
    QCOMPARE(table->dataModel()->data(table->dataModel()->index(1, 0)).toString(), QStringLiteral("1"));
}

void TestPivotGrid::ctrlCCopiesTheSelection()
{
    PivotGridTest::Fixture f;
    PivotTable* table = f.build(PivotTestUtil::lists({0}, {1}, {2}), PivotGridTest::SUM, PivotTableDataType::SUM, 0);
    QVERIFY(f.built);
    // Emptied first, so that the text found later can only come from the key press.
    QGuiApplication::clipboard()->clear();
    table->dataView()->selectionModel()->select(table->dataModel()->index(0, 0), QItemSelectionModel::Select);
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("30"));
    // Without this the "30" from the first copy would still be there and hide whether Ctrl+Shift+C
    // copies. It must not.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(QGuiApplication::clipboard()->text().isEmpty());
}

void TestPivotGrid::rowHeaderClickSelectsItsRows()
{
    PivotGridTest::Fixture f;
    PivotTable* table =
        f.build(PivotTestUtil::lists({0, 1}, {}, {2, 3}), PivotGridTest::SUM, PivotTableDataType::SUM, 0);
    QVERIFY(f.built);
    // The clicks below aim at cell rectangles, which need a window that is shown and laid out.
    table->show();
    QVERIFY(QTest::qWaitForWindowExposed(table));
    AnalysisHeaderWidget* left = table->leftHeader();
    AnalysisHeaderWidget* top = table->topHeader();
    // The selection lists cells, so a row with two selected columns turns up twice. Duplicates are
    // dropped, and the rows sorted because the selection promises no order.
    auto selectedRows = [table] {
        QList<int> rows;
        for (QModelIndex const& index : table->dataView()->selectionModel()->selectedIndexes()) {
            if (!rows.contains(index.row()))
                rows << index.row();
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    // visualRect() is in viewport coordinates, so the click goes to the viewport and not to the
    // header itself.
    auto clickOn = [](AnalysisHeaderWidget* header, int row, int column, Qt::KeyboardModifiers modifiers) {
        QRect const cell = header->visualRect(header->model()->index(row, column));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers, cell.center());
    };

    // Gives the top header a selection, so that the plain click on the left header has something
    // to clear.
    clickOn(top, 0, 1, Qt::NoModifier);
    QVERIFY(!top->selectedRanges().isEmpty());
    // West spans the last three rows.
    clickOn(left, 6, 0, Qt::NoModifier);
    QCOMPARE(selectedRows(), (QList<int> {6, 7, 8}));
    // Three rows by two data columns, amount and qty: whole rows are selected.
    QCOMPARE(table->dataView()->selectionModel()->selectedIndexes().size(), 6);
    QVERIFY(top->selectedRanges().isEmpty());

    // Same start as before, but with Ctrl the left click must add to the selection: the top header
    // keeps its own, and East's rows 0 to 2 join.
    clickOn(top, 0, 1, Qt::NoModifier);
    clickOn(left, 0, 0, Qt::ControlModifier);
    QVERIFY(!top->selectedRanges().isEmpty());
    QVERIFY(selectedRows().contains(0) && selectedRows().contains(2));
}

void TestPivotGrid::cancelStopsTheBuild()
{
    PivotGridTest::Fixture f;
    // The result is computed once and serves all three tables below; being declared first, it is
    // also destroyed after them.
    PivotTestUtil::Result result = PivotTestUtil::compute(
        *f.model, PivotGridTest::withMeasures(PivotTestUtil::lists({0}, {1}, {2}), PivotGridTest::SUM));
    QList<QString> const labels = result.relevant->getColumnLabels(result.config.data_relevant_cols);

    PivotTable raised(result.config, PivotTableDataType::SUM, labels, 0, false, result.header_set.get(), result.map);
    *f.cancel = true;
    QVERIFY(!raised.setup(f.cancel, f.mutex));

    // A cancel the page recorded counts even when the shared flag is down
    // again, as a table-model job leaves it.
    *f.cancel = false;
    PivotTable recorded(result.config, PivotTableDataType::SUM, labels, 0, false, result.header_set.get(), result.map);
    // With the shared flag down, this callback alone has to stop setup().
    recorded.halted = [] { return true; };
    QVERIFY(!recorded.setup(f.cancel, f.mutex));

    // The control case: same result, flag down, no callback. Its success shows that the two
    // failures above came from the cancel and not from the data.
    PivotTable plain(result.config, PivotTableDataType::SUM, labels, 0, false, result.header_set.get(), result.map);
    QVERIFY(plain.setup(f.cancel, f.mutex));
}

// Generates main(). The moc file is included below because the Q_OBJECT class is defined in a
// source file, not a header.
QTEST_MAIN(TestPivotGrid)
#include "tst_pivotgrid.moc"
