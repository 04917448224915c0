#include <QtTest/QtTest>

#include <malloc.h>

#include <random>

#include "memoryguard.h"
#include "msgbox.h"
#include "peakresident.h"
#include "stepturn.h"
#include "tableopssetup.h"
#include "waitbeginhook.h"
#include "weighedstep.h"

// The filter list: each change installs a whole new list as one undo step,
// replacing a line's filter in place or adding it last; filters made from
// the selected cells' contents use their stored texts.
class TestFilterList : public QObject {
    Q_OBJECT

private slots:
    void filterByContents_data();
    void filterByContents();
    void contentsFiltersAsFromCellArrays();
    void largeTableBesideTheWindow_data();
    void largeTableBesideTheWindow();
    void stopChangesNothing_data();
    void stopChangesNothing();
    void replacedFilterKeepsItsPlaceWithoutExceptions();
    void laterFilterOfOneCallWins();
    void manyFiltersMergeLineByLine();
    void editedRowStaysShownUntilRefresh();
    void clearTellsTheWindowFirst();
    void removeFilter();
    void lookUpFilter();
    void slotsForward();
    void weighedFigureNearThePeak_data();
    void weighedFigureNearThePeak();
    void contentsFilterWeighedOverItsPeak_data();
    void contentsFilterWeighedOverItsPeak();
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

// The filters from contents as the selection's cell arrays give them: each
// line's cells along it, escaped, lower-cased, without repeats.
QStringList filtersFromCellArrays(TableModel& model, bool by_rows)
{
    std::vector<RangeVector> groups;
    RangeVector selection = model.selection;
    if (by_rows)
        model.getCellArrayByRows(groups, selection, false, false);
    else
        model.getCellArrayByCols(groups, selection, false, false);
    QStringList filters;
    for (RangeVector const& group : groups) {
        QStringList texts;
        for (Range const& cell : group) {
            QString const text =
                Utilities::applyEscapeCharsToFilterStr(model.tableData.getValueModel(cell.row, cell.col).toString())
                    .toLower();
            if (!texts.contains(text))
                texts << text;
        }
        Range const& first = group.front();
        filters << (by_rows ? QStringLiteral("r%1:").arg(model.tableData.getRawFromModelRow(first.row, false))
                            : QStringLiteral("k%1:").arg(model.tableData.getRawFromModelCol(first.col, false)))
                + texts.join(QLatin1Char('|'));
    }
    return filters;
}

// A table of rows x 2 whose first column holds v0..v3 and second w0..w4.
QByteArray filteredTable(int rows)
{
    QByteArray csv;
    csv.reserve(rows * 8);
    for (int row = 0; row < rows; ++row)
        csv += "v" + QByteArray::number(row % 4) + ",w" + QByteArray::number(row % 5) + "\n";
    return csv;
}

// Rows enough for the step to leave the window's thread.
constexpr int kFilteredRows = 60000;

void runLargeStep(TableOpsFixture& fx, QString const& op)
{
    if (op == QLatin1String("rows")) {
        fx.view().filterSelectedRowWithContents();
    } else if (op == QLatin1String("columns")) {
        fx.view().filterSelectedColWithContents();
    } else if (op == QLatin1String("refresh")) {
        fx.view().refreshFilters();
    } else {
        FilterData filter;
        filter.range = Range(1, RangeType::COLUMN, RangeIndexType::RAW);
        filter.filter_string = QStringLiteral("w1|w2");
        filter.convertFilterStrToRegexList();
        fx.view().includeFilterInList(filter);
    }
}

// Prepares the large table for a step: a selection, and for a refresh a
// filter of column 0 and an edited cell that now fails it.
void prepareLargeStep(TableOpsFixture& fx, QString const& op)
{
    if (op == QLatin1String("refresh")) {
        fx.model().setAndApplyFilterList({columnFilter(0, QStringLiteral("v0|v1"))});
        fx.select(QStringLiteral("c0.0*"));
        fx.view().populateCells(QStringLiteral("v3"), RangeVector());
    } else if (op == QLatin1String("rows")) {
        fx.select(QStringLiteral("k0.0*0"));
    } else {
        // The first three cells of column 0.
        fx.select(QStringLiteral("c0.0* c1.0 c2.0"));
    }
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

// On random tables, selections (blocks, whole lines, lone cells, cut-out
// cells) and concealed lines, the filters from contents are those that the
// selection's cell arrays give, and the step conceals what applying them
// does.
void TestFilterList::contentsFiltersAsFromCellArrays()
{
    std::mt19937 random(20261217);
    auto below = [&](int n) { return int(random() % unsigned(n)); };
    QStringList const words {"a", "A", "b", "1-2", "x|y", "*", "", "Ab", "\\", "<3", "\u00e9", "\u00c9"};
    for (int seed = 0; seed < 60; ++seed) {
        int const rows = 1 + below(9);
        int const cols = 1 + below(5);
        QByteArray csv;
        for (int row = 0; row < rows; ++row) {
            QStringList line;
            for (int col = 0; col < cols; ++col)
                line << QLatin1Char('"') + words[below(int(words.size()))] + QLatin1Char('"');
            csv += line.join(QLatin1Char(',')).toUtf8() + "\n";
        }
        for (bool const by_rows : {true, false}) {
            TableOpsFixture fx;
            QVERIFY(fx.load(csv));
            if (rows > 1 && below(3) == 0)
                fx.model().setAndApplyHiddenRowsList({below(rows)});
            int const shown_rows = fx.model().rowCountModel();
            int const shown_cols = fx.model().columnCountModel();
            // The main cell first, then lines and blocks.
            QStringList parts {QStringLiteral("c%1.%2*").arg(below(shown_rows)).arg(below(shown_cols))};
            for (int k = below(4); k > 0; --k) {
                int const r = below(shown_rows);
                int const c = below(shown_cols);
                switch (below(4)) {
                case 0:
                    parts << QStringLiteral("c%1.%2").arg(r).arg(c);
                    break;
                case 1:
                    parts << QStringLiteral("k%1.%2").arg(r).arg(c);
                    break;
                case 2:
                    parts << QStringLiteral("r%1.%2").arg(r).arg(c);
                    break;
                default: {
                    int const end_row = r + below(shown_rows - r);
                    int const end_col = c + below(shown_cols - c);
                    parts << QStringLiteral("t%1.%2-%3.%4").arg(r).arg(c).arg(end_row).arg(end_col);
                    if (below(2) == 0)
                        parts.back() += QStringLiteral("/x%1.%2").arg(end_row).arg(end_col);
                    break;
                }
                }
            }
            fx.select(parts.join(QLatin1Char(' ')));
            QString const context = QStringLiteral("seed %1 %2 %3").arg(seed).arg(by_rows).arg(parts.join(u' '));
            QStringList const expected = filtersFromCellArrays(fx.model(), by_rows);
            if (by_rows)
                fx.view().filterSelectedRowWithContents();
            else
                fx.view().filterSelectedColWithContents();
            QStringList got = fx.snapshot().filter(QStringLiteral("filters ")).value(0).split(QLatin1Char(' '));
            got.removeFirst();
            QVERIFY2(got == expected || (expected.isEmpty() && got == QStringList {QString()}),
                     qPrintable(context + QStringLiteral(": ") + got.join(u' ') + QStringLiteral(" / ")
                                + expected.join(u' ')));
            int const filtered_rows = fx.model().rowCountModel();
            int const filtered_cols = fx.model().columnCountModel();
            fx.model().setAndApplyFilterList(fx.model().filter_list);
            QVERIFY2(fx.model().rowCountModel() == filtered_rows && fx.model().columnCountModel() == filtered_cols,
                     qPrintable(context));
        }
    }
}

void TestFilterList::largeTableBesideTheWindow_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("filters");
    QTest::addColumn<int>("model_rows");
    QTest::addColumn<int>("model_cols");

    QTest::newRow("columns by contents") << "columns"
                                         << "k0:v0|v1|v2" << kFilteredRows / 4 * 3 << 2;
    QTest::newRow("a filter per row") << "rows" << QString() << kFilteredRows << 1;
    QTest::newRow("refresh") << "refresh"
                             << "k0:v0|v1" << kFilteredRows / 2 - 1 << 2;
    QTest::newRow("a filter added") << "add"
                                    << "k1:w1|w2" << kFilteredRows / 5 * 2 << 2;
}

// On a large table the lines a filter step conceals are worked out beside
// the window, which turns its event loop meanwhile with the step shown as
// progress that can be stopped; the step, its undo and its redo give what
// the same filters give applied at once.
void TestFilterList::largeTableBesideTheWindow()
{
    QFETCH(QString, op);
    QFETCH(QString, filters);
    QFETCH(int, model_rows);
    QFETCH(int, model_cols);

    TableOpsFixture fx;
    QVERIFY(fx.load(filteredTable(kFilteredRows)));
    prepareLargeStep(fx, op);
    int const rows_before = fx.model().rowCountModel();
    int const cols_before = fx.model().columnCountModel();
    bool stepped = false;
    StepTurn const seen = firstTurnDuring(
        fx.model(), [&] { stepped = fx.oneStep([&] { runLargeStep(fx, op); }, 1, __FILE__, __LINE__); });
    QVERIFY(stepped);
    QVERIFY(seen.during);
    QVERIFY(seen.busy);
    QVERIFY(seen.holding);
    QVERIFY(seen.stoppable);
    QCOMPARE(seen.progress, QStringLiteral("Filtering..."));
    QVERIFY(!fx.model().isWorkerJobRunning());

    if (!filters.isEmpty())
        QCOMPARE(fx.snapshot().filter(QStringLiteral("filters ")).value(0), QStringLiteral("filters ") + filters);
    else
        QCOMPARE(fx.model().filter_list.size(), std::size_t(kFilteredRows));
    QCOMPARE(fx.model().rowCountModel(), model_rows);
    QCOMPARE(fx.model().columnCountModel(), model_cols);
    for (FilterData const& filter : fx.model().filter_list)
        QVERIFY(filter.violation_list.empty());
    // Applied at once, the same list conceals the same lines.
    fx.model().setAndApplyFilterList(fx.model().filter_list);
    QCOMPARE(fx.model().rowCountModel(), model_rows);
    QCOMPARE(fx.model().columnCountModel(), model_cols);

    // Undone: the lines and the list's exceptions as before.
    fx.view().undo();
    QCOMPARE(fx.model().rowCountModel(), rows_before);
    QCOMPARE(fx.model().columnCountModel(), cols_before);
    if (op == QLatin1String("refresh"))
        QCOMPARE(fx.model().filter_list.front().violation_list, std::vector<int> {0});
}

void TestFilterList::stopChangesNothing_data()
{
    QTest::addColumn<QString>("op");
    QTest::newRow("columns by contents") << "columns";
    QTest::newRow("a filter per row") << "rows";
    QTest::newRow("refresh") << "refresh";
    QTest::newRow("a filter added") << "add";
}

// A stop as the step begins: no step, no filter, nothing concealed, and the
// list's exceptions as they were.
void TestFilterList::stopChangesNothing()
{
    QFETCH(QString, op);
    TableOpsFixture fx;
    QVERIFY(fx.load(filteredTable(kFilteredRows)));
    prepareLargeStep(fx, op);
    int const rows_before = fx.model().rowCountModel();
    int const cols_before = fx.model().columnCountModel();
    std::vector<std::vector<int>> exceptions;
    for (FilterData const& filter : fx.model().filter_list)
        exceptions.push_back(filter.violation_list);
    WaitBeginHook stop([] { WaitProgress::stop(); });
    CHECK_ONE_STEP(fx, 0, runLargeStep(fx, op));
    QVERIFY(stop.ran());
    QCOMPARE(fx.model().rowCountModel(), rows_before);
    QCOMPARE(fx.model().columnCountModel(), cols_before);
    std::vector<std::vector<int>> exceptions_after;
    for (FilterData const& filter : fx.model().filter_list)
        exceptions_after.push_back(filter.violation_list);
    QCOMPARE(exceptions_after, exceptions);
    QVERIFY(!fx.model().isWorkerJobRunning());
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

void TestFilterList::weighedFigureNearThePeak_data()
{
    QTest::addColumn<bool>("byRow");
    QTest::newRow("a row filter of a long table") << true;
    QTest::newRow("a column filter of a long table") << false;
}

// A filter weighs what concealing its lines builds: a column filter a
// record for each row, a row filter one for each column, so that a row
// filter of a long narrow table is not refused for rows it never conceals.
// At least its peak (a peak under a MiB, mostly the allocator's and the
// threads' own, counted as a MiB); a row filter at most twice it and done
// with room for twice it, a column filter refused with less room than its
// peak.
void TestFilterList::weighedFigureNearThePeak()
{
    QFETCH(bool, byRow);
    if (!PeakResident().active())
        QSKIP("the resident high-water mark cannot be set back here");
    int const rows = 400'000;
    QByteArray const csv = filteredTable(rows);
    FilterData filter;
    filter.range =
        byRow ? Range(0, RangeType::ROW, RangeIndexType::RAW) : Range(1, RangeType::COLUMN, RangeIndexType::RAW);
    // The column filter conceals every row, as many as a filter can.
    filter.filter_string = byRow ? QStringLiteral("v0") : QStringLiteral("none");
    filter.convertFilterStrToRegexList();
    std::int64_t peak = 0;
    std::int64_t weighed = 0;
    {
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);
        TableOpsFixture fx;
        QVERIFY(fx.load(csv));
        MemoryGuard::keepWeighingsForTesting(true);
        PeakResident measure;
        fx.view().includeFilterInList(filter);
        peak = measure.grownBytes();
        weighed = MemoryGuard::weighingsForTesting().largest;
        MemoryGuard::keepWeighingsForTesting(false);
        QCOMPARE(fx.stack().count(), 1);
        QCOMPARE(fx.model().columnCountModel(), byRow ? 1 : 2);
    }
    std::int64_t const counted = std::max<std::int64_t>(peak, 1 << 20);
    QVERIFY2((peak < counted || weighed >= peak) && (!byRow || weighed <= 2 * counted),
             qPrintable(QStringLiteral("peak %1 KiB, weighed %2 KiB").arg(peak / 1024).arg(weighed / 1024)));
    QStringList told;
    MsgBox::setAnswerer([&told](MsgBox& box) {
        told << box.text();
        return box.button(QMessageBox::Ok);
    });
    // A row filter fits with room for twice its peak; a column filter is
    // refused with less than its peak.
    bool const fits = byRow;
    std::int64_t const room = fits ? MemoryGuard::withMargin(2 * counted) : MemoryGuard::withMargin(peak) - 1;
    TableOpsFixture fx;
    QVERIFY(fx.load(csv));
    MemoryGuard::setAvailableBytesForTesting(room);
    fx.view().includeFilterInList(filter);
    MemoryGuard::setAvailableBytesForTesting(-1);
    QVERIFY2(fx.stack().count() == (fits ? 1 : 0),
             qPrintable(QStringLiteral("room %1 KiB, peak %2 KiB (weighed %3 KiB): %4 steps, messages: %5")
                            .arg(room / 1024)
                            .arg(peak / 1024)
                            .arg(weighed / 1024)
                            .arg(fx.stack().count())
                            .arg(told.join(QStringLiteral(" | ")))));
    QCOMPARE(told.size(), fits ? 0 : 1);
    MsgBox::setAnswerer({});
}

void TestFilterList::contentsFilterWeighedOverItsPeak_data()
{
    QTest::addColumn<bool>("byRows");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("length");
    QTest::newRow("columns of short texts") << false << 33'000 << 3 << 8;
    QTest::newRow("columns of long texts") << false << 30'000 << 3 << 60;
    QTest::newRow("rows of one short text") << true << 40'000 << 1 << 8;
    QTest::newRow("rows of one long text") << true << 20'000 << 1 << 60;
    QTest::newRow("rows of ten short texts") << true << 9'000 << 10 << 8;
    QTest::newRow("rows of ten long texts") << true << 5'000 << 10 << 60;
}

// Filters from the contents of a whole table whose every cell holds a text
// of its own, as identifiers do: each cell gives an alternative of its own,
// the most a cell can cost, and a longer text costs more. The step weighs
// at least what it takes and at most twice it.
void TestFilterList::contentsFilterWeighedOverItsPeak()
{
    QFETCH(bool, byRows);
    QFETCH(int, rows);
    QFETCH(int, cols);
    QFETCH(int, length);
    if (!PeakResident().active())
        QSKIP("the resident high-water mark cannot be set back here");
    QByteArray csv;
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < cols; ++col) {
            csv += col > 0 ? "," : "";
            csv += QByteArray::number(row * cols + col).rightJustified(length, 'k');
        }
        csv += '\n';
    }
    auto prepare = [&](TableOpsFixture& fx) {
        if (!fx.load(csv))
            return false;
        fx.view().selectEntireTable();
        return true;
    };
    CHECK_WEIGHED_NEAR_THE_PEAK(
        prepare,
        [&](TableView& view) { byRows ? view.filterSelectedRowWithContents() : view.filterSelectedColWithContents(); },
        WeighedStep::Bounds {std::int64_t(4) << 20});
}

QTEST_MAIN(TestFilterList)
#include "tst_filterlist.moc"
