/*
 * Loads CSV texts into a table model, lets the panel count one column of it, and compares the
 * resulting grid, header texts, bar lengths and emitted signals with literal values. Most tests
 * take the same path: load() builds the model, a UniqueValuesWidget is created on it,
 * populateTableWithValues() fills the grid, and gridRows(), headers() and bars() read it back as
 * plain lists. The model is held by a local declared before the widget, so it outlives the raw
 * pointer the widget receives. Expected rows depend on order as well as content: a count lists
 * values descending by code units, and a later sort starts from the order already shown.
 */
#include <memory>

#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QPushButton>

#include "analysistablemodel.h"
#include "analysistableview.h"
#include "analysistestutil.h"
#include "englishlocale.h"
#include "filterdata.h"
#include "offthreadsignals.h"
#include "settings.h"
#include "stepturn.h"
#include "tablemodel.h"
#include "testutil.h"
#include "togglebutton.h"
#include "togglebuttonbase.h"
#include "uniquevalueswidget.h"
#include "waitbeginhook.h"

// The unique values panel on small tables loaded from files into a real
// table model, under an English locale (fixed in main() before anything
// reads it).
class TestUniqueValuesWidget : public QObject {
    Q_OBJECT

public:
    // Number texts are compared in English.
    static void initMain() { pinEnglishLocale(); }

private slots:
    void initTestCase();
    // Qt Test pairs a slot with its table by name: count() runs once for each row that
    // count_data() adds, and filters() does the same with filters_data().
    void count_data();
    void count();
    void layout();
    void sortByHeaderDoubleClicks();
    void sortStateSurvivesRecount();
    void sortByValueAndCount();
    void thousandsSwitchRewritesOnlyCounts();
    void excludeSwitchCountsAgain();
    void selectedColumnIsTheCurrentCellsColumn();
    void filters_data();
    void filters();
    void filterWithoutSelectedRowsEmitsNothing();
    void removeFilterEmitsTheModelColumn();
    void nothingBeforeTheFirstCount();
    void rewrittenCellsReachTheView();
    void largeColumnBesideTheWindow();

private:
    std::unique_ptr<TableModel> load(QByteArray const& csv);

    // Holds the fixture files and is removed together with the test object, after the last test
    // has run.
    QTemporaryDir m_dir;
    // Number of the last fixture; load() raises it first, so each call, also from the data rows of
    // one test, gets its own number.
    int m_files = 0;
};

namespace {

// Each grid row as "value|count|percent".
QStringList gridRows(UniqueValuesWidget& widget)
{
    QStringList rows;
    AnalysisTableModel* grid = widget.gridModel();
    for (int row = 0; row < grid->rowCount(); ++row) {
        QStringList cells;
        // Stops before column 3, the histogram, whose value is a number under PercentRole; bars()
        // reads that one.
        for (int column = 0; column < 3; ++column)
            cells << grid->data(grid->index(row, column)).toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// Bar lengths from top to bottom, as fractions of the largest count and not of the total: counts
// of 3, 2 and 1 give 1.0, 2/3 and 1/3.
QList<double> bars(UniqueValuesWidget& widget)
{
    QList<double> fractions;
    AnalysisTableModel* grid = widget.gridModel();
    for (int row = 0; row < grid->rowCount(); ++row)
        fractions << grid->data(grid->index(row, 3), AnalysisTableModel::PercentRole).toDouble();
    return fractions;
}

// Header texts from left to right, including the arrow that a sort appends to one of them.
QStringList headers(UniqueValuesWidget& widget)
{
    QStringList texts;
    for (int column = 0; column < widget.gridModel()->columnCount(); ++column)
        texts << widget.gridModel()->headerData(column, Qt::Horizontal).toString();
    return texts;
}

// Emits the header's own signal instead of simulating mouse events, so the panel is reached
// through its connection and the header need not be visible.
void doubleClickHeader(UniqueValuesWidget& widget, int section)
{
    emit widget.gridView()->horizontalHeader()->sectionDoubleClicked(section);
}

// Selects whole grid rows one after the other, as Ctrl+clicks would.
void selectGridRows(UniqueValuesWidget& widget, QList<int> const& rows)
{
    QItemSelectionModel* selection = widget.gridView()->selectionModel();
    // The loop below only adds to the selection, so rows left from an earlier call would otherwise
    // end up in the filter text too.
    selection->clearSelection();
    // The order of the list matters: the filter tests expect the terms in the order the rows were
    // selected, not in grid order.
    for (int row : rows)
        selection->select(widget.gridModel()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// The index follows the order in which findChildren() returns the switches: 0 is the one for
// thousands separators, 1 the one for excluding empty cells. A switch added before them would
// shift both.
ToggleButton* toggle(UniqueValuesWidget& widget, int i)
{
    return widget.findChildren<ToggleButton*>().at(i);
}

// The leading space belongs to the marker, so a test can append it directly to the bare header
// text.
QString const up = QStringLiteral(" \u2191");
QString const down = QStringLiteral(" \u2193");

} // namespace

void TestUniqueValuesWidget::initTestCase()
{
    // A failure here makes Qt Test skip the test functions, which would all lack a place for their
    // fixtures.
    QVERIFY(m_dir.isValid());
}

// Hands the model over to the caller. The result can be checked for null before use, as count()
// does.
std::unique_ptr<TableModel> TestUniqueValuesWidget::load(QByteArray const& csv)
{
    return loadTableFixture(m_dir, ++m_files, csv);
}

void TestUniqueValuesWidget::count_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<int>("headerRows");
    QTest::addColumn<bool>("exclude");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QList<double>>("fractions");

    // Six data cells: b three times, a twice, one empty. The shares are 3/6, 2/6 and 1/6, while
    // the bars divide by the largest count, 3.
    QByteArray const bab("h,k\nb,1\na,1\nb,1\n,1\na,1\nb,1\n");
    QTest::newRow("b, a, b, empty, a, b")
        << bab << 1 << false << "h" << QStringList {"b|3|50", "a|2|33.33333", "|1|16.66667"}
        << QList<double> {1.0, 2.0 / 3.0, 1.0 / 3.0};
    // Leaving out the empty cell lowers the total to 5, so the shares become 60 and 40. The bars
    // stay as above because the largest count is still 3.
    QTest::newRow("b, a, b, empty, a, b without the empty cells")
        << bab << 1 << true << "h" << QStringList {"b|3|60", "a|2|40"} << QList<double> {1.0, 2.0 / 3.0};
    // Lowercase comes first because the list descends and 'a' (0x61) is above 'A' (0x41).
    QTest::newRow("Apple and apple are two values")
        << QByteArray("h\nApple\napple\napple\n") << 1 << false << "h"
        << QStringList {"apple|2|66.66667", "Apple|1|33.33333"} << QList<double> {1.0, 0.5};
    // Equivalent in the natural ordering, but different texts.
    QTest::newRow("a7, a07, a7") << QByteArray("h\na7\na07\na7\n") << 1 << false << "h"
                                 << QStringList {"a7|2|66.66667", "a07|1|33.33333"} << QList<double> {1.0, 0.5};
    // Cells are compared as texts, so equal numbers stay apart. "1" is a prefix of "1.0" and
    // therefore the smaller text, which puts it last.
    QTest::newRow("1 and 1.0") << QByteArray("h\n1\n1.0\n") << 1 << false << "h" << QStringList {"1.0|1|50", "1|1|50"}
                               << QList<double> {1.0, 1.0};
    // "10" ends up below "9" because the first character decides: '1' is less than '9'.
    QTest::newRow("descending by code units")
        << QByteArray("h\n10\nB\n9\na\nb\n") << 1 << false << "h"
        << QStringList {"b|1|20", "a|1|20", "B|1|20", "9|1|20", "10|1|20"} << QList<double> {1.0, 1.0, 1.0, 1.0, 1.0};
    // UTF-16 order puts U+E000 after the surrogates of an emoji; UTF-8 byte
    // order would not.
    QTest::newRow("code units of UTF-16")
        << QByteArray("h\nz\n\xC3\xA9\n\xF0\x9F\x98\x80\n\xEE\x80\x80\n") << 1 << false << "h"
        << QStringList {QString::fromUtf8("\xEE\x80\x80|1|25"), QString::fromUtf8("\xF0\x9F\x98\x80|1|25"),
                        QString::fromUtf8("\xC3\xA9|1|25"), "z|1|25"}
        << QList<double> {1.0, 1.0, 1.0, 1.0};
    // Both read as U+FFFD.
    QTest::newRow("two malformed sequences are one text")
        << QByteArray("h\n\xFF\nx\n\xFE\n") << 1 << false << "h"
        << QStringList {QString::fromUtf8("\xEF\xBF\xBD|2|66.66667"), "x|1|33.33333"} << QList<double> {1.0, 0.5};
    // The three texts share their first eight characters, and one of them ends there, so both
    // telling them apart and ordering them depend on what follows.
    QTest::newRow("a long common start") << QByteArray("h\nabcdefgh1\nabcdefgh\nabcdefgh2\nabcdefgh1\n") << 1 << false
                                         << "h" << QStringList {"abcdefgh2|1|25", "abcdefgh1|2|50", "abcdefgh|1|25"}
                                         << QList<double> {0.5, 1.0, 0.5};
    // Exclusion drops the empty cell of the second row but keeps the space, which is then 1 of 1
    // counted cells, hence 100.
    QTest::newRow("a space is no empty cell")
        << QByteArray("h,k\n ,1\n,2\n") << 1 << true << "h" << QStringList {" |1|100"} << QList<double> {1.0};
    // The title is still the text of row 0, although that row is also counted: x appears twice
    // among three cells.
    QTest::newRow("without header rows row 0 counts")
        << QByteArray("x\ny\nx\n") << 0 << false << "x" << QStringList {"y|1|33.33333", "x|2|66.66667"}
        << QList<double> {0.5, 1.0};
    // No data cells at all gives an empty list; count() then also expects the grid to stay hidden.
    QTest::newRow("a header-only column")
        << QByteArray("h,k\n") << 1 << false << "h" << QStringList {} << QList<double> {};
    // The same empty result by another way: there are cells, but exclusion leaves none to count.
    QTest::newRow("every cell empty, excluded")
        << QByteArray("h,k\n,1\n,2\n") << 1 << true << "h" << QStringList {} << QList<double> {};
}

void TestUniqueValuesWidget::count()
{
    QFETCH(QByteArray, csv);
    QFETCH(int, headerRows);
    QFETCH(bool, exclude);
    QFETCH(QString, title);
    QFETCH(QStringList, rows);
    QFETCH(QList<double>, fractions);

    auto model = load(csv);
    QVERIFY(model);
    // Set explicitly because the data rows differ in it; it decides whether row 0 is counted.
    model->setNumberOfHeaderRows(headerRows);
    UniqueValuesWidget widget(model.get(), Settings());
    // Comes before the first count, so the recount asked for by the second argument has nothing to
    // repeat, and the grid is still hidden on the next line.
    widget.setExcludeEmptyCells(exclude, true);
    QVERIFY(widget.gridView()->isHidden());
    widget.populateTableWithValues(0);

    QCOMPARE(headers(widget), (QStringList {title, "Count", "Percent", "Histogram"}));
    QCOMPARE(gridRows(widget), rows);
    QList<double> const drawn = bars(widget);
    // Must precede the loop: a mismatch returns here, before fractions is indexed with positions
    // it may not have.
    QCOMPARE(drawn.size(), fractions.size());
    for (int i = 0; i < drawn.size(); ++i)
        QVERIFY2(qAbs(drawn[i] - fractions[i]) < 1e-6, qPrintable(QString::number(drawn[i])));
    QCOMPARE(int(widget.uniqueValues().size()), rows.size());
    // A count without rows leaves a view never shown hidden.
    QCOMPARE(widget.gridView()->isHidden(), rows.isEmpty());
    // The column is remembered even when the count found no rows.
    QCOMPARE(widget.analysedColumn(), std::optional<int>(0));
}

void TestUniqueValuesWidget::layout()
{
    auto model = load("h\nb\n");
    // With this constructor the grid is expected to be visible without a call to
    // populateTableWithValues(); the two-argument one leaves it hidden until a count.
    UniqueValuesWidget widget(model.get(), UniqueValuesWidget::SELECTED_COLUMNS, Settings());
    QStringList buttons;
    for (QPushButton* button : widget.findChildren<QPushButton*>())
        buttons << button->text();
    QCOMPARE(buttons,
             (QStringList {"Whole Table", "Selected Values", "Same Column", "Selected Column", "Selected Values In",
                           "Selected Values Out", "Remove Filter"}));
    QCOMPARE(widget.findChildren<ToggleButton*>().size(), 2);
    AnalysisTableModel* grid = widget.gridModel();
    QCOMPARE(grid->columnCount(), 4);
    QVERIFY(grid->flags(grid->index(0, 2)) & Qt::ItemIsSelectable);
    // Histogram cells cannot be selected, unlike the text cells beside them.
    QVERIFY(!(grid->flags(grid->index(0, 3)) & Qt::ItemIsSelectable));
    QVERIFY(!widget.gridView()->isHidden());

    QSignalSpy destroyed(&widget, SIGNAL(destroyedSignal()));
    // The widget lives on the stack, so closing it may announce the end through the signal but
    // must not delete the object.
    widget.close();
    QCOMPARE(destroyed.count(), 1);
}

void TestUniqueValuesWidget::sortByHeaderDoubleClicks()
{
    auto model = load("h\nb\na\nb\n\na\nb\n");
    UniqueValuesWidget widget(model.get(), Settings());
    widget.populateTableWithValues(0);

    doubleClickHeader(widget, 2);
    QCOMPARE(headers(widget), (QStringList {"h", "Count", "Percent" + up, "Histogram"}));
    // Sorting also rewrites the percent texts with fewer digits: 16.66667 after a count becomes
    // 16.6667 here.
    QCOMPARE(gridRows(widget), (QStringList {"|1|16.6667", "a|2|33.3333", "b|3|50"}));
    // The bars have to move with their rows: the single empty cell now leads with 1/3, and b, the
    // largest, is last with 1.0.
    QList<double> const ascending = bars(widget);
    QVERIFY(qAbs(ascending.at(0) - 1.0 / 3.0) < 1e-6 && ascending.at(2) == 1.0);

    doubleClickHeader(widget, 2);
    QCOMPARE(headers(widget), (QStringList {"h", "Count", "Percent" + down, "Histogram"}));
    QCOMPARE(gridRows(widget), (QStringList {"b|3|50", "a|2|33.3333", "|1|16.6667"}));

    // A third double click turns back to ascending, so the direction alternates and there is no
    // unsorted state in between.
    doubleClickHeader(widget, 2);
    QCOMPARE(headers(widget).at(2), "Percent" + up);
    // Another header starts ascending again; the histogram sorts by share.
    doubleClickHeader(widget, 3);
    QCOMPARE(headers(widget), (QStringList {"h", "Count", "Percent", "Histogram" + up}));
    QCOMPARE(gridRows(widget).first(), QStringLiteral("|1|16.6667"));
}

void TestUniqueValuesWidget::sortStateSurvivesRecount()
{
    auto model = load("h\nb\na\nb\n\na\nb\n");
    UniqueValuesWidget widget(model.get(), Settings());
    widget.populateTableWithValues(0);
    // Leaves the panel remembering column 2 as sorted ascending; the last check below depends on
    // that memory outliving the recount.
    doubleClickHeader(widget, 2);
    QCOMPARE(headers(widget).at(2), "Percent" + up);

    // A recount shows the counted order without a marker ...
    widget.onRefreshSameColsButtonClicked();
    QCOMPARE(headers(widget), (QStringList {"h", "Count", "Percent", "Histogram"}));
    QCOMPARE(gridRows(widget), (QStringList {"b|3|50", "a|2|33.33333", "|1|16.66667"}));
    // ... and the next double click on the same header sorts descending.
    doubleClickHeader(widget, 2);
    QCOMPARE(headers(widget).at(2), "Percent" + down);
}

void TestUniqueValuesWidget::sortByValueAndCount()
{
    // Seven data cells, the blank last line being an empty one: a2 three times, a9 twice, a10 and
    // the empty text once each.
    auto model = load("h\na10\na9\na9\na2\na2\na2\n\n");
    UniqueValuesWidget widget(model.get(), Settings());
    widget.populateTableWithValues(0);
    // Straight after a count, plain code units rule, so a9 precedes a2 and a10; natural order,
    // used by the sort below, gives a2, a9, a10.
    QCOMPARE(gridRows(widget).first(), QStringLiteral("a9|2|28.57143"));

    // Natural order of the texts, empty last when ascending, first when not.
    widget.sortColumn(0);
    QCOMPARE(headers(widget).at(0), "h" + up);
    QCOMPARE(gridRows(widget), (QStringList {"a2|3|42.8571", "a9|2|28.5714", "a10|1|14.2857", "|1|14.2857"}));
    widget.sortColumn(0);
    QCOMPARE(gridRows(widget), (QStringList {"|1|14.2857", "a10|1|14.2857", "a9|2|28.5714", "a2|3|42.8571"}));

    // Equal counts keep the order they had.
    widget.sortColumn(1);
    QCOMPARE(headers(widget).at(1), "Count" + up);
    QCOMPARE(gridRows(widget), (QStringList {"|1|14.2857", "a10|1|14.2857", "a9|2|28.5714", "a2|3|42.8571"}));
    widget.sortColumn(1);
    // Descending is not the ascending list reversed: the empty text and a10, both counted once,
    // stay in the order they had before.
    QCOMPARE(gridRows(widget), (QStringList {"a2|3|42.8571", "a9|2|28.5714", "|1|14.2857", "a10|1|14.2857"}));
}

void TestUniqueValuesWidget::thousandsSwitchRewritesOnlyCounts()
{
    // 12345 equal cells give a count long enough to show a separator, and y adds one that never
    // shows any.
    auto model = load(repeatedRows("n", "x", 12345) + "y\n");
    UniqueValuesWidget widget(model.get(), Settings());
    widget.populateTableWithValues(0);
    QCOMPARE(gridRows(widget), (QStringList {"y|1|0.00809978", "x|12345|99.9919"}));

    QSignalSpy reported(&widget, SIGNAL(thousandsSeparatorsToggledSignal(bool)));
    // Changes a counted cell without recounting. Were the switch to count again, x would drop to
    // 12344 and z would appear, so the unchanged rows below show that only texts were rewritten.
    QVERIFY(model->setData(model->index(1, 0), QStringLiteral("z"), Qt::EditRole));
    widget.setUseThousandsSeparators(true, true);
    // The setter stays silent; only a user's click reports. An owner that answers the signal by
    // calling the setter therefore causes no loop.
    QCOMPARE(reported.count(), 0);
    QCOMPARE(gridRows(widget), (QStringList {"y|1|0.00809978", "x|12,345|99.9919"}));
    widget.setUseThousandsSeparators(false, true);
    QCOMPARE(gridRows(widget), (QStringList {"y|1|0.00809978", "x|12345|99.9919"}));

    // A click only reports; the owner's setter re-renders.
    toggle(widget, 0)->toggle_switch->click();
    QCOMPARE(reported.count(), 1);
    QCOMPARE(gridRows(widget).at(1), QStringLiteral("x|12345|99.9919"));
}

void TestUniqueValuesWidget::excludeSwitchCountsAgain()
{
    auto model = load("h,k\nb,1\n,2\n");
    UniqueValuesWidget widget(model.get(), Settings());
    widget.populateTableWithValues(0);
    QCOMPARE(gridRows(widget), (QStringList {"b|1|50", "|1|50"}));

    QSignalSpy reported(&widget, SIGNAL(excludeEmptyCellsToggledSignal(bool)));
    // With false as second argument the setting is stored but the grid keeps its old count, empty
    // cell included.
    widget.setExcludeEmptyCells(true, false);
    QCOMPARE(gridRows(widget), (QStringList {"b|1|50", "|1|50"}));
    // The value is the same as in the call before, yet the count runs again: the second argument
    // decides, not a change of the setting.
    widget.setExcludeEmptyCells(true, true);
    QCOMPARE(gridRows(widget), (QStringList {"b|1|100"}));
    QCOMPARE(reported.count(), 0);
    toggle(widget, 1)->toggle_switch->click();
    QCOMPARE(reported.count(), 1);
    // The click reports false because the setter had already moved the switch to on, although it
    // emitted nothing itself.
    QCOMPARE(reported.at(0).at(0).toBool(), false);
}

void TestUniqueValuesWidget::selectedColumnIsTheCurrentCellsColumn()
{
    auto model = load("a,b,c\n1,x,p\n2,x,q\n");
    RangeVector selection;
    // A whole selected column ahead of the current cell: if the first selected range were used,
    // the title would be "a" instead of "b".
    selection.push_back(Range(0, RangeType::COLUMN, RangeIndexType::MODEL));
    selection.push_back(Range(1, 1, RangeIndexType::MODEL));
    Range main_cell(1, 1, RangeIndexType::MODEL);
    model->setSelection(main_cell, selection);
    // Confirms the precondition, so that a failure further down points at the panel and not at the
    // selection set here.
    QCOMPARE(model->mainCell.col, 1);

    UniqueValuesWidget widget(model.get(), Settings());
    widget.onRefreshSelColsButtonClicked();
    QCOMPARE(headers(widget).at(0), QStringLiteral("b"));
    QCOMPARE(gridRows(widget), QStringList {"x|2|100"});
}

void TestUniqueValuesWidget::filters_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QList<int>>("selectedRows"); // grid rows, in the order selected
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::addColumn<int>("terms");

    // The counted list is x, then #y.
    QByteArray const xy("a,b,c\n0,1,x\n0,1,#y\n");
    // Selected values are joined with | to keep them and with & to drop them, each negated by ! in
    // the second case. A leading # is escaped.
    QTest::newRow("x then #y") << xy << QList<int> {0, 1} << "x|\\#y"
                               << "!x&!\\#y" << 2;
    // Same grid, rows selected from the bottom up: the terms swap places in both texts.
    QTest::newRow("#y then x") << xy << QList<int> {1, 0} << "\\#y|x"
                               << "!\\#y&!x" << 2;
    // The list is a|b, then Apple: selected the other way round.
    QTest::newRow("Apple then a|b") << QByteArray("a,b,c\n0,1,Apple\n0,1,a|b\n") << QList<int> {1, 0} << "apple|a\\|b"
                                    << "!apple&!a\\|b" << 2;
    // The cell holds a, backslash, hyphen, b. The backslash is doubled and the hyphen gets its
    // own, so three backslashes precede the hyphen; the C++ literal doubles them again to six.
    QTest::newRow("one value with a backslash") << QByteArray("a,b,c\n0,1,a\\-b\n") << QList<int> {0} << "a\\\\\\-b"
                                                << "!a\\\\\\-b" << 1;
}

void TestUniqueValuesWidget::filters()
{
    QFETCH(QByteArray, csv);
    QFETCH(QList<int>, selectedRows);
    QFETCH(QString, in);
    QFETCH(QString, out);
    QFETCH(int, terms);

    auto model = load(csv);
    // A concealed column before the counted one: its raw index is one more
    // than its model index.
    model->concealRawCol(0);
    QCOMPARE(model->columnCountModel(), 2);
    UniqueValuesWidget widget(model.get(), Settings());
    // With raw column 0 concealed, model column 0 is b and model column 1 is c, which is raw
    // column 2.
    widget.populateTableWithValues(1);
    QCOMPARE(headers(widget).at(0), QStringLiteral("c"));

    QSignalSpy emitted(&widget, SIGNAL(includeFilterInListSignal(FilterData)));
    selectGridRows(widget, selectedRows);
    widget.onFilterInSelValsButtonClicked();
    widget.onFilterOutSelValsButtonClicked();
    QCOMPARE(emitted.count(), 2);

    QStringList texts;
    for (QList<QVariant> const& signal : emitted) {
        const FilterData filter = signal.at(0).value<FilterData>();
        QCOMPARE(filter.range.type, RangeType::COLUMN);
        QCOMPARE(filter.range.index_type, RangeIndexType::RAW);
        QCOMPARE(filter.range.col, 2);
        // Ties the literal 2 to the model's own mapping, so the filter is known to use the raw
        // index and not the model index 1 that was counted.
        QCOMPARE(filter.range.col, model->tableData.getRawFromModelCol(1, false));
        // Parsed on the way out; every other field at its default.
        QVERIFY(!filter.is_regex);
        QVERIFY(!filter.case_sensitive);
        QVERIFY(filter.violation_list.empty());
        texts << filter.filter_string;
    }
    QCOMPARE(texts, (QStringList {in, out}));
    const FilterData filter_in = emitted.at(0).at(0).value<FilterData>();
    // The outer list holds the alternatives, so x|\#y parses into two entries.
    QCOMPARE(int(filter_in.parsed_filter.size()), terms);
    const FilterData filter_out = emitted.at(1).at(0).value<FilterData>();
    // Terms joined by & belong to one alternative: !x&!\#y is a single entry that holds both
    // terms.
    QCOMPARE(int(filter_out.parsed_filter.size()), 1);
    QCOMPARE(int(filter_out.parsed_filter.front().size()), terms);
}

void TestUniqueValuesWidget::filterWithoutSelectedRowsEmitsNothing()
{
    auto model = load("h\nx\ny\n");
    UniqueValuesWidget widget(model.get(), Settings());
    widget.populateTableWithValues(0);
    QSignalSpy emitted(&widget, SIGNAL(includeFilterInListSignal(FilterData)));
    // Cleared explicitly, so the test does not depend on whether a count leaves something
    // selected.
    widget.gridView()->selectionModel()->clearSelection();
    widget.filterInSelectedValues();
    widget.filterOutSelectedValues();
    QCOMPARE(emitted.count(), 0);
}

void TestUniqueValuesWidget::removeFilterEmitsTheModelColumn()
{
    auto model = load("a,b,c\n0,1,x\n");
    model->concealRawCol(0);
    UniqueValuesWidget widget(model.get(), Settings());
    widget.populateTableWithValues(1);
    QSignalSpy removed(&widget, SIGNAL(removeFilterSignal(Range)));
    widget.onRemoveFilterButtonClicked();
    QCOMPARE(removed.count(), 1);
    const Range range = removed.at(0).at(0).value<Range>();
    QCOMPARE(range.type, RangeType::COLUMN);
    // Unlike the filters above, which carry a raw column, this signal carries the model column: 1
    // for c here, although its raw index is 2.
    QCOMPARE(range.index_type, RangeIndexType::MODEL);
    QCOMPARE(range.col, 1);
}

void TestUniqueValuesWidget::nothingBeforeTheFirstCount()
{
    auto model = load("h\nx\n");
    UniqueValuesWidget widget(model.get(), Settings());
    QSignalSpy removed(&widget, SIGNAL(removeFilterSignal(Range)));
    QSignalSpy filtered(&widget, SIGNAL(includeFilterInListSignal(FilterData)));
    QCOMPARE(widget.analysedColumn(), std::nullopt);

    widget.onRefreshSameColsButtonClicked();
    widget.setExcludeEmptyCells(true, true);
    widget.onRemoveFilterButtonClicked();
    // The grid already has one row before any count, so there is something to select; the filter
    // must still not be emitted, as no column has been analysed.
    selectGridRows(widget, {0});
    widget.onFilterInSelValsButtonClicked();

    QCOMPARE(widget.analysedColumn(), std::nullopt);
    QCOMPARE(removed.count(), 0);
    QCOMPARE(filtered.count(), 0);
    QVERIFY(widget.gridView()->isHidden());
    QCOMPARE(widget.gridModel()->rowCount(), 1);
    // The call above had nothing to count but still moved the switch, so the setting is in place
    // for the first count.
    QVERIFY(toggle(widget, 1)->toggle_switch->isChecked());
}

void TestUniqueValuesWidget::rewrittenCellsReachTheView()
{
    auto model = load("h\nb\na\nb\n");
    UniqueValuesWidget widget(model.get(), Settings());
    widget.populateTableWithValues(0);
    // Looks for a single signal that spans the whole grid of 2 rows and 4 columns. Several smaller
    // ones would not pass, even if together they covered it.
    auto covers_grid = [&](QSignalSpy const& spy) {
        for (QList<QVariant> const& signal : spy) {
            const QModelIndex top_left = signal.at(0).toModelIndex();
            const QModelIndex bottom_right = signal.at(1).toModelIndex();
            if (top_left.row() == 0 && top_left.column() == 0 && bottom_right.row() == 1 && bottom_right.column() == 3)
                return true;
        }
        return false;
    };

    // Created after the first count, so the signals of the initial filling cannot satisfy the
    // check.
    QSignalSpy sorted(widget.gridModel(), &QAbstractItemModel::dataChanged);
    widget.sortColumn(1);
    QCOMPARE(gridRows(widget), (QStringList {"a|1|33.3333", "b|2|66.6667"}));
    QVERIFY(covers_grid(sorted));

    // A recount of the same shape with other values.
    QVERIFY(model->setData(model->index(2, 0), QStringLiteral("c"), Qt::EditRole));
    QSignalSpy recounted(widget.gridModel(), &QAbstractItemModel::dataChanged);
    widget.onRefreshSameColsButtonClicked();
    QCOMPARE(gridRows(widget).at(1), QStringLiteral("b|2|66.66667"));
    QVERIFY(covers_grid(recounted));
}

// A count over a large column reads it beside the window, which turns its
// event loop meanwhile with the step shown as progress that can be stopped;
// its list is that of the count done at once. A stopped count leaves the
// list, the grid and the analysed column as they were.
void TestUniqueValuesWidget::largeColumnBesideTheWindow()
{
    // Rows enough for the count to leave the GUI thread.
    constexpr int rows = 60000;
    // Row numbers modulo 3 give k0, k1 and k2 with 20000 cells each, so every share is a third.
    QByteArray csv = "key,other\n";
    for (int row = 0; row < rows; ++row)
        csv += "k" + QByteArray::number(row % 3) + ",x\n";
    auto model = load(csv);
    QVERIFY(model);
    model->setNumberOfHeaderRows(1);
    UniqueValuesWidget widget(model.get(), Settings());
    // The three watchers are set up before the first count, so that signals sent while it runs are
    // covered by the checks at the end.
    OffThreadSignals widget_signals(&widget);
    OffThreadSignals model_signals(model.get());
    OffThreadSignals grid_signals(widget.gridModel());

    // Runs the count and keeps what held at the first event loop turn during it; the checks on
    // seen look at that moment, the ones after them at the finished state.
    StepTurn const seen = firstTurnDuring(*model, [&] { widget.populateTableWithValues(0); });
    QVERIFY(seen.during);
    QVERIFY(seen.busy);
    QVERIFY(seen.holding);
    QVERIFY(seen.stoppable);
    QCOMPARE(seen.progress, QStringLiteral("Counting values..."));
    QVERIFY(!model->isWorkerJobRunning());
    QVERIFY(!WaitProgress::isActive());
    QStringList const counted = {"k2|20000|33.33333", "k1|20000|33.33333", "k0|20000|33.33333"};
    QCOMPARE(gridRows(widget), counted);
    QCOMPARE(headers(widget), (QStringList {"key", "Count", "Percent", "Histogram"}));

    // Stopped at its start: another column, a recount after an edit and a
    // recount asked by the exclude switch change nothing.
    QVERIFY(model->setData(model->index(1, 0), QStringLiteral("new"), Qt::EditRole));
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Made anew for each attempt and gone at the end of it, so the recount after the loop runs
        // unhindered.
        WaitBeginHook stop([] { WaitProgress::stop(); });
        if (attempt == 0)
            widget.populateTableWithValues(1);
        else if (attempt == 1)
            widget.onRefreshSameColsButtonClicked();
        else
            widget.setExcludeEmptyCells(true, true);
        // Without this, an attempt that never started waiting would pass the checks below for the
        // wrong reason.
        QVERIFY(stop.ran());
        QCOMPARE(gridRows(widget), counted);
        QCOMPARE(int(widget.uniqueValues().size()), 3);
        QCOMPARE(headers(widget), (QStringList {"key", "Count", "Percent", "Histogram"}));
        QCOMPARE(widget.analysedColumn(), std::optional<int>(0));
        QVERIFY(!model->isWorkerJobRunning());
    }
    // Stopping leaves the panel usable: this recount finishes and finds k0, k1, k2 and the edited
    // cell. Excluding empty cells makes no difference, as the column has none.
    widget.onRefreshSameColsButtonClicked();
    QCOMPARE(gridRows(widget).size(), 4);

    // An empty list of off-thread signals would mean nothing if no signal were watched, so that is
    // ruled out first.
    QVERIFY(widget_signals.watchedSignals() > 0);
    QCOMPARE(widget_signals.offThread(), QStringList());
    QCOMPARE(model_signals.offThread(), QStringList());
    QCOMPARE(grid_signals.offThread(), QStringList());
}

// Calls initMain() before it creates the QApplication, which is what lets the locale be pinned
// early enough.
QTEST_MAIN(TestUniqueValuesWidget)

#include "tst_uniquevalueswidget.moc"
