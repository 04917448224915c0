#include <QtTest/QtTest>

#include "tableopssetup.h"

// The filter list: each change installs a whole new list as one undo step,
// replacing a line's filter in place or adding it last; filters made from
// the selected cells' contents use their stored texts.
class TestFilterList : public QObject {
    Q_OBJECT

private slots:
    void filterByContents_data();
    void filterByContents();
    void replacedFilterKeepsItsPlaceWithoutExceptions();
    void laterFilterOfOneCallWins();
    void manyFiltersMergeLineByLine();
    void editedRowStaysShownUntilRefresh();
    void clearTellsTheWindowFirst();
    void removeFilter();
    void lookUpFilter();
    void slotsForward();
};

namespace {

FilterData columnFilter(int raw_col, QString const& text)
{
    FilterData filter;
    filter.range = Range(raw_col, RangeType::COLUMN, RangeIndexType::RAW);
    filter.filter_string = text;
    filter.convertFilterStrToRegexList();
    return filter;
}

} // namespace

void TestFilterList::filterByContents_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<bool>("by_rows");
    QTest::addColumn<QString>("filters");
    QTest::addColumn<int>("model_rows");
    QTest::addColumn<int>("model_cols");

    QTest::newRow("a, A, b: lower-cased, first kept")
        << QByteArray("a\nA\nb\nc\nB\n") << "c0.0* c1.0 c2.0" << false << "k0:a|b" << 4 << 1;
    // The minus is escaped: the filter matches the text 1-2, not the numbers
    // from 1 to 2.
    QTest::newRow("1-2 matches only itself")
        << QByteArray("1-2\n1\n2\n1.5\n") << "c0.0*" << false
        << "k0:" + Utilities::applyEscapeCharsToFilterStr(QStringLiteral("1-2")) << 1 << 1;
    QTest::newRow("one filter per selected column, in column order")
        << QByteArray("a,x\nb,y\na,y\n") << "c0.1* c2.0" << false << "k0:a k1:x" << 1 << 2;
    QTest::newRow("row form") << QByteArray("a,b,a\n1,2,3\n") << "c0.0*" << true << "r0:a" << 2 << 2;
    // A cell over 4,096 characters is displayed cut short: its own row must
    // pass the filter made from it.
    QTest::newRow("a long cell's row passes")
        << QByteArray(QByteArray(5000, 'L') + "\nx\n" + QByteArray(5000, 'L') + "\n") << "c0.0*" << false
        << "k0:" + QString(5000, QLatin1Char('l')) << 2 << 1;
}

void TestFilterList::filterByContents()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, selection);
    QFETCH(bool, by_rows);
    QFETCH(QString, filters);
    QFETCH(int, model_rows);
    QFETCH(int, model_cols);

    TableOpsFixture fx;
    QVERIFY(fx.load(csv));
    fx.select(selection);
    CHECK_ONE_STEP(fx, 1,
                   by_rows ? fx.view().filterSelectedRowWithContents() : fx.view().filterSelectedColWithContents());
    QCOMPARE(fx.snapshot().filter(QStringLiteral("filters ")).value(0), QStringLiteral("filters ") + filters);
    QCOMPARE(fx.model().rowCountModel(), model_rows);
    QCOMPARE(fx.model().columnCountModel(), model_cols);
    for (FilterData const& filter : fx.model().filter_list) {
        QVERIFY(filter.violation_list.empty());
        QVERIFY(!filter.case_sensitive);
        QVERIFY(!filter.is_regex);
    }
}

// Filtering a filtered column puts its new filter where the old one was,
// without exceptions; another column's filter goes last.
void TestFilterList::replacedFilterKeepsItsPlaceWithoutExceptions()
{
    TableOpsFixture fx;
    QVERIFY(fx.load("a,x,1\nb,y,2\nc,x,3\n"));
    FilterData first = columnFilter(1, QStringLiteral("x"));
    first.violation_list = {1};
    fx.model().setAndApplyFilterList({first, columnFilter(0, QStringLiteral("a|b|c"))});
    QCOMPARE(fx.model().rowCountModel(), 3);

    fx.select(QStringLiteral("c1.1*"));
    CHECK_ONE_STEP(fx, 1, fx.view().filterSelectedColWithContents());
    QCOMPARE(fx.snapshot().filter(QStringLiteral("filters ")).value(0), QStringLiteral("filters k1:y k0:a|b|c"));
    QVERIFY(fx.model().filter_list.front().violation_list.empty());
    QCOMPARE(fx.model().rowCountModel(), 1);

    fx.select(QStringLiteral("c0.2*"));
    CHECK_ONE_STEP(fx, 1, fx.view().filterSelectedColWithContents());
    QCOMPARE(fx.snapshot().filter(QStringLiteral("filters ")).value(0), QStringLiteral("filters k1:y k0:a|b|c k2:2"));
}

// Two filters of one column given in one call: the later one is kept. A new
// filter goes in with the exceptions it carries.
void TestFilterList::laterFilterOfOneCallWins()
{
    TableOpsFixture fx;
    QVERIFY(fx.load("a\nb\nc\n"));
    FilterData earlier = columnFilter(0, QStringLiteral("a"));
    earlier.violation_list = {2};
    CHECK_ONE_STEP(fx, 1, fx.view().includeFiltersInList({earlier, columnFilter(0, QStringLiteral("b"))}));
    QCOMPARE(fx.model().filter_list.size(), std::size_t(1));
    QCOMPARE(fx.model().filter_list.front().filter_string, QStringLiteral("b"));
    QVERIFY(fx.model().filter_list.front().violation_list.empty());
    QCOMPARE(fx.model().rowCountModel(), 1);

    FilterData with_exception = columnFilter(0, QStringLiteral("a"));
    with_exception.range = Range(1, RangeType::COLUMN, RangeIndexType::RAW);
    with_exception.violation_list = {1};
    fx.view().includeFilterInList(with_exception);
    QCOMPARE(fx.model().filter_list.back().violation_list, std::vector<int> {1});

    // An empty call is a step that applies the list again.
    CHECK_ONE_STEP(fx, 1, fx.view().includeFiltersInList({}));
}

// Filters given for many lines at once, into a list that already holds
// filters of some of them (one line twice, and a filter of another kind):
// every filter of a given line is replaced in its place, the others follow
// in the order given, and a later filter of a line replaces an earlier one
// of the same call.
void TestFilterList::manyFiltersMergeLineByLine()
{
    TableOpsFixture fx;
    QVERIFY(fx.load("a,b,c\nd,e,f\ng,h,i\nj,k,l\n"));
    auto rowFilter = [](int raw_row, QString const& text) {
        FilterData filter = columnFilter(0, text);
        filter.range = Range(raw_row, RangeType::ROW, RangeIndexType::RAW);
        return filter;
    };
    FilterData block = columnFilter(0, QStringLiteral("*"));
    block.range = Range(RangeType::TABLE, RangeIndexType::RAW);
    FilterData excepted = rowFilter(1, QStringLiteral("*"));
    excepted.violation_list = {2};
    fx.model().setFilterListDontApply({excepted, columnFilter(2, QStringLiteral("*")), block,
                                       columnFilter(2, QStringLiteral("c*|f*|i*|l*")),
                                       rowFilter(3, QStringLiteral("*"))});

    std::vector<FilterData> given {rowFilter(3, QStringLiteral("j|k")),  rowFilter(0, QStringLiteral("a|b")),
                                   columnFilter(2, QStringLiteral("*")), rowFilter(1, QStringLiteral("d|e|f")),
                                   rowFilter(2, QStringLiteral("*")),    rowFilter(0, QStringLiteral("a|c"))};
    CHECK_ONE_STEP(fx, 1, fx.view().includeFiltersInList(given));
    QCOMPARE(fx.snapshot().filter(QStringLiteral("filters ")).value(0),
             QStringLiteral("filters r1:d|e|f k2:* k0:* k2:* r3:j|k r0:a|c r2:*"));
    for (FilterData const& filter : fx.model().filter_list)
        QVERIFY(filter.violation_list.empty());
}

// A row edited to fail its filter stays shown; refreshFilters conceals it
// and its undo shows it again.
void TestFilterList::editedRowStaysShownUntilRefresh()
{
    TableOpsFixture fx;
    QVERIFY(fx.load("a,1\na,2\nb,3\n"));
    fx.view().includeFilterInList(columnFilter(0, QStringLiteral("a")));
    QCOMPARE(fx.model().rowCountModel(), 2);
    fx.select(QStringLiteral("c0.0*"));
    fx.view().populateCells(QStringLiteral("z"), RangeVector());
    QCOMPARE(fx.cell(0, 0), QStringLiteral("z"));
    QCOMPARE(fx.model().rowCountModel(), 2);

    CHECK_ONE_STEP(fx, 1, fx.view().refreshFilters());
    QCOMPARE(fx.model().rowCountModel(), 1);
    QVERIFY(fx.model().filter_list.front().violation_list.empty());
    fx.view().undo();
    QCOMPARE(fx.model().rowCountModel(), 2);
    QCOMPARE(fx.model().filter_list.front().violation_list, std::vector<int> {0});
    fx.view().redo();
    QCOMPARE(fx.model().rowCountModel(), 1);
}

// Also without filters: the window hears of it before the step is pushed.
void TestFilterList::clearTellsTheWindowFirst()
{
    TableOpsFixture fx;
    QVERIFY(fx.load("a\nb\n"));
    // The undo steps on the stack at each removal of the filtered bit (the
    // pushed command may send more of its own).
    std::vector<int> steps_at_signal;
    QObject::connect(&fx.view(), &AbstractTableView::removeContextSignal, &fx.view(), [&](Context context) {
        if (context == Context::FILTERED)
            steps_at_signal.push_back(fx.stack().count());
    });
    CHECK_ONE_STEP(fx, 1, fx.view().clearFilterList());
    QVERIFY(!steps_at_signal.empty());
    QCOMPARE(steps_at_signal.front(), 0);

    fx.view().includeFilterInList(columnFilter(0, QStringLiteral("a")));
    QCOMPARE(fx.model().rowCountModel(), 1);
    CHECK_ONE_STEP(fx, 1, fx.view().clearFilterList());
    QVERIFY(fx.model().filter_list.empty());
    QCOMPARE(fx.model().rowCountModel(), 2);
}

void TestFilterList::removeFilter()
{
    TableOpsFixture fx;
    QVERIFY(fx.load("a,1\nb,2\na,3\n"));
    fx.model().setAndApplyFilterList({columnFilter(1, QStringLiteral("1|3")), columnFilter(0, QStringLiteral("a"))});
    // No filter on column 2 (nor on row 0): nothing pushed.
    CHECK_ONE_STEP(fx, 0, fx.view().removeRangeFromFilterList(Range(2, RangeType::COLUMN, RangeIndexType::RAW)));
    CHECK_ONE_STEP(fx, 0, fx.view().removeRangeFromFilterList(Range(0, RangeType::ROW, RangeIndexType::RAW)));

    // A model column range names its raw column, also when the first row is
    // hidden (the range's row then converts to another raw row).
    fx.model().setAndApplyHiddenRowsList({0});
    CHECK_ONE_STEP(fx, 1, fx.view().removeRangeFromFilterList(Range(1, RangeType::COLUMN, RangeIndexType::MODEL)));
    QCOMPARE(fx.snapshot().filter(QStringLiteral("filters ")).value(0), QStringLiteral("filters k0:a"));
}

void TestFilterList::lookUpFilter()
{
    TableOpsFixture fx;
    QVERIFY(fx.load("a,1\nb,2\n"));
    const FilterData none = fx.view().getFilterData(Range(0, RangeType::COLUMN, RangeIndexType::MODEL));
    QVERIFY(!none.range.isValid());
    QVERIFY(none.filter_string.isEmpty());
    QVERIFY(none.violation_list.empty());
    QVERIFY(!none.case_sensitive && !none.is_regex);

    fx.model().setAndApplyFilterList({columnFilter(1, QStringLiteral("2"))});
    const FilterData found = fx.view().getFilterData(Range(1, RangeType::COLUMN, RangeIndexType::MODEL));
    QCOMPARE(found.filter_string, QStringLiteral("2"));
    QCOMPARE(found.range.col, 1);
    QVERIFY(!fx.view().getFilterData(Range(1, RangeType::ROW, RangeIndexType::RAW)).range.isValid());
}

// The unique-values panel reaches the list through two slots.
void TestFilterList::slotsForward()
{
    TableOpsFixture fx;
    QVERIFY(fx.load("a\nb\n"));
    QVERIFY(QMetaObject::invokeMethod(&fx.view(), "includeFilterInListSlot",
                                      Q_ARG(FilterData, columnFilter(0, QStringLiteral("b")))));
    QCOMPARE(fx.stack().count(), 1);
    QCOMPARE(fx.model().rowCountModel(), 1);
    QVERIFY(QMetaObject::invokeMethod(&fx.view(), "removeFilterSlot",
                                      Q_ARG(Range, Range(0, RangeType::COLUMN, RangeIndexType::MODEL))));
    QCOMPARE(fx.stack().count(), 2);
    QVERIFY(fx.model().filter_list.empty());
    QCOMPARE(fx.model().rowCountModel(), 2);
}

QTEST_MAIN(TestFilterList)
#include "tst_filterlist.moc"
