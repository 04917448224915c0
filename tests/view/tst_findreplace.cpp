#include <algorithm>
#include <atomic>
#include <random>
#include <set>
#include <utility>

#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtTest/QtTest>

#include "memoryguard.h"
#include "msgbox.h"
#include "peakresident.h"
#include "stepturn.h"
#include "tableopsfixture.h"
#include "workerjobwatch.h"

// Find and replace on one table: where the selection and the main cell go,
// the undo steps of replacements, the no-match report, find-all's index
// space and the highlight of the visible matches.
class TestFindReplace : public QObject {
    Q_OBJECT

private slots:
    void newSearchFlag_data();
    void newSearchFlag();
    void noMatchReport_data();
    void noMatchReport();
    void findWithinSelectionMovesOnlyMainCell_data();
    void findWithinSelectionMovesOnlyMainCell();
    void replaceNextWithinSelection();
    void replaceNextCollapsesSelection();
    void replaceAll_data();
    void replaceAll();
    void findAllAnswersInUserSpace();
    void allFilesCallsChangeNothing();
    void highlightClearsWithoutOptions();
    void highlightNotRecomputedWhileEditing();
    void highlightVisibleWindow_data();
    void highlightVisibleWindow();
    void escapeStopsReadOnlyFind();
    void findAllOfLargeTableOnWorker_data();
    void findAllOfLargeTableOnWorker();
    void stoppedFindAllChangesNothing();
    void selectedMatchesWeighedWithTheirList();
    void selectedMatchesWeighedOverTheirPeak_data();
    void selectedMatchesWeighedOverTheirPeak();
    void selectedMatchesAsTheirCells_data();
    void selectedMatchesAsTheirCells();
    void largeMatchListSelectedBesideTheWindow();
    void largeMatchSelectionOrderedBesideTheWindow();
};

namespace {

FindReplaceQuery query(QString const& find, QString const& replace = QString(), bool in_selection = false)
{
    FindReplaceQuery q;
    q.mode = replace.isNull() ? FindReplaceQuery::FIND_QUERY : FindReplaceQuery::REPLACE_QUERY;
    q.find_text = find;
    q.replace_text = replace;
    q.in_selected_cells = in_selection;
    return q;
}

void runFind(TableView& view, QString const& op, FindReplaceQuery const& q, bool new_search)
{
    if (op == QLatin1String("findNext"))
        view.findNextMatch(q, new_search);
    else if (op == QLatin1String("findPrev"))
        view.findPrevMatch(q, new_search);
    else if (op == QLatin1String("replaceNext"))
        view.replaceNextMatch(q, new_search);
    else if (op == QLatin1String("replacePrev"))
        view.replacePrevMatch(q, new_search);
    else
        QFAIL(qPrintable(QStringLiteral("unknown operation ") + op));
}

} // namespace

// The only match is the main cell: without the flag it is no candidate.
void TestFindReplace::newSearchFlag_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<bool>("new_search");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QString>("selection");
    const QStringList unchanged {"a|x|b", "c|d|e"};
    QTest::newRow("find next, flag clear") << "findNext" << false << 0 << unchanged << "";
    QTest::newRow("find next, flag set") << "findNext" << true << 0 << unchanged << "c0.1*";
    QTest::newRow("find previous, flag clear") << "findPrev" << false << 0 << unchanged << "";
    QTest::newRow("find previous, flag set") << "findPrev" << true << 0 << unchanged << "c0.1*";
    QTest::newRow("replace next, flag clear") << "replaceNext" << false << 0 << unchanged << "";
    QTest::newRow("replace next, flag set") << "replaceNext" << true << 1 << QStringList {"a|y|b", "c|d|e"} << "c0.1*";
    QTest::newRow("replace previous, flag set")
        << "replacePrev" << true << 1 << QStringList {"a|y|b", "c|d|e"} << "c0.1*";
}

void TestFindReplace::newSearchFlag()
{
    QFETCH(QString, op);
    QFETCH(bool, new_search);
    QFETCH(int, steps);
    QFETCH(QStringList, cells);
    QFETCH(QString, selection);
    TableOpsFixture fx;
    QVERIFY(fx.load("a,x,b\nc,d,e\n"));
    fx.select(QStringLiteral("c0.0 c1.2 c0.1*"));
    const QString before = fx.selection();
    bool const replace = op.startsWith(QLatin1String("replace"));
    runFind(fx.view(), op, query("x", replace ? QStringLiteral("y") : QString()), new_search);
    QCOMPARE(fx.stack().count(), steps);
    QCOMPARE(fx.cells(), cells);
    QCOMPARE(fx.selection(), new_search ? selection : before);
    QCOMPARE(fx.model().mainCell.row, 0);
    QCOMPARE(fx.model().mainCell.col, 1);
    if (steps > 0) {
        // Undo writes the old text back and keeps the replaced cell selected.
        fx.view().undo();
        QCOMPARE(fx.cells(), (QStringList {"a|x|b", "c|d|e"}));
        QCOMPARE(fx.selection(), selection);
        fx.view().redo();
        QCOMPARE(fx.cells(), cells);
    }
}

void TestFindReplace::noMatchReport_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<bool>("new_search");
    QTest::addColumn<int>("reports");
    for (char const* op : {"findNext", "findPrev", "replaceNext", "replacePrev"}) {
        QTest::addRow("%s, flag set", op) << QString::fromLatin1(op) << true << 1;
        QTest::addRow("%s, flag clear", op) << QString::fromLatin1(op) << false << 0;
    }
}

void TestFindReplace::noMatchReport()
{
    QFETCH(QString, op);
    QFETCH(bool, new_search);
    QFETCH(int, reports);
    TableOpsFixture fx;
    QVERIFY(fx.load("a,b\nc,d\n"));
    fx.select(QStringLiteral("c1.0* c0.1"));
    QSignalSpy spy(&fx.view(), &TableView::noMatchSignal);
    bool const replace = op.startsWith(QLatin1String("replace"));
    CHECK_ONE_STEP(fx, 0, runFind(fx.view(), op, query("abc", replace ? QStringLiteral("z") : QString()), new_search));
    QCOMPARE(spy.count(), reports);
    if (reports)
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("abc"));
}

void TestFindReplace::findWithinSelectionMovesOnlyMainCell_data()
{
    QTest::addColumn<bool>("in_selection");
    QTest::addColumn<QString>("selection");
    QTest::newRow("within the selection") << true << "t0.0-1.1*1.0";
    QTest::newRow("whole table") << false << "c1.0*";
}

void TestFindReplace::findWithinSelectionMovesOnlyMainCell()
{
    QFETCH(bool, in_selection);
    QFETCH(QString, selection);
    TableOpsFixture fx;
    QVERIFY(fx.load("a,b,c\nm,d,e\nf,g,m\n"));
    fx.select(QStringLiteral("t0.0-1.1*0.0"));
    const QStringList cells = fx.cells();
    fx.view().findNextMatch(query("m", QString(), in_selection), false);
    QCOMPARE(fx.stack().count(), 0);
    QCOMPARE(fx.cells(), cells);
    QCOMPARE(fx.selection(), selection);
    QCOMPARE(fx.model().mainCell.row, 1);
    QCOMPARE(fx.model().mainCell.col, 0);
}

// Undo brings back every selected cell's text and the selection with its
// main cell on the replaced cell; redo changes only that cell.
void TestFindReplace::replaceNextWithinSelection()
{
    TableOpsFixture fx;
    QVERIFY(fx.load("a1,b1,c1\na2,b2,c2\na3,b3,c3\n"));
    fx.select(QStringLiteral("t0.0-2.1*0.0 c2.2"));
    fx.view().replaceNextMatch(query("2", "X", true), false);
    QCOMPARE(fx.stack().count(), 1);
    QCOMPARE(fx.cells(), (QStringList {"a1|b1|c1", "aX|b2|c2", "a3|b3|c3"}));
    QCOMPARE(fx.selection(), QStringLiteral("t0.0-2.1*1.0 c2.2"));

    fx.view().undo();
    QCOMPARE(fx.cells(), (QStringList {"a1|b1|c1", "a2|b2|c2", "a3|b3|c3"}));
    QCOMPARE(fx.selection(), QStringLiteral("t0.0-2.1*1.0 c2.2"));
    fx.view().redo();
    QCOMPARE(fx.cells(), (QStringList {"a1|b1|c1", "aX|b2|c2", "a3|b3|c3"}));
    QCOMPARE(fx.selection(), QStringLiteral("t0.0-2.1*1.0 c2.2"));

    // The next replacement continues after the replaced cell, still within
    // the selection.
    fx.view().replaceNextMatch(query("2", "X", true), false);
    QCOMPARE(fx.stack().count(), 2);
    QCOMPARE(fx.cells(), (QStringList {"a1|b1|c1", "aX|bX|c2", "a3|b3|c3"}));
    QCOMPARE(fx.selection(), QStringLiteral("t0.0-2.1*1.1 c2.2"));
}

void TestFindReplace::replaceNextCollapsesSelection()
{
    TableOpsFixture fx;
    QVERIFY(fx.load("a1,b1\na2,b2\n"));
    fx.select(QStringLiteral("t0.0-1.1*0.0"));
    fx.view().replaceNextMatch(query("b", "Q"), false);
    QCOMPARE(fx.stack().count(), 1);
    QCOMPARE(fx.cells(), (QStringList {"a1|Q1", "a2|b2"}));
    QCOMPARE(fx.selection(), QStringLiteral("c0.1*"));
    fx.view().undo();
    QCOMPARE(fx.cells(), (QStringList {"a1|b1", "a2|b2"}));
    QCOMPARE(fx.selection(), QStringLiteral("c0.1*"));
}

void TestFindReplace::replaceAll_data()
{
    QTest::addColumn<QString>("find");
    QTest::addColumn<bool>("in_selection");
    QTest::addColumn<QStringList>("cells");
    QTest::newRow("every match") << "a" << false << QStringList {"o1|b1|o", "o2|b2|c"};
    QTest::newRow("within the selection") << "a" << true << QStringList {"a1|b1|o", "o2|b2|c"};
    QTest::newRow("no match still a step") << "zzz" << false << QStringList {"a1|b1|a", "a2|b2|c"};
}

void TestFindReplace::replaceAll()
{
    QFETCH(QString, find);
    QFETCH(bool, in_selection);
    QFETCH(QStringList, cells);
    TableOpsFixture fx;
    QVERIFY(fx.load("a1,b1,a\na2,b2,c\n"));
    fx.select(QStringLiteral("c1.0* c0.2"));
    const QString selection = fx.selection();
    CHECK_ONE_STEP(fx, 1, fx.view().replaceAll(query(find, "o", in_selection)));
    QCOMPARE(fx.cells(), cells);
    QCOMPARE(fx.selection(), selection);
}

void TestFindReplace::findAllAnswersInUserSpace()
{
    TableOpsFixture fx;
    QVERIFY(fx.load("a,b\nc,hit\nhit,d\n"));
    fx.view().setFirstRowIndex(1, false);
    fx.view().setFirstColIndex(1, false);
    std::vector<FindResult> results;
    CHECK_ONE_STEP(fx, 0, results = fx.view().findAll(query("hit")));
    std::set<std::pair<int, int>> cells;
    for (FindResult const& result : results) {
        QCOMPARE(result.range.index_type, RangeIndexType::USER);
        cells.insert({result.range.row, result.range.col});
    }
    QCOMPARE(cells, (std::set<std::pair<int, int>> {{2, 2}, {3, 1}}));
}

void TestFindReplace::allFilesCallsChangeNothing()
{
    TableOpsFixture fx;
    QVERIFY(fx.load("a,b\nc,d\n"));
    fx.view().setContext(Context::FIND_REPLACE);
    QSignalSpy spy(&fx.view(), &TableView::noMatchSignal);
    CHECK_ONE_STEP(fx, 0, fx.view().findInAllFiles(query("a")));
    CHECK_ONE_STEP(fx, 0, fx.view().replaceInAllFiles(query("a", "z")));
    QCOMPARE(spy.count(), 0);
    QVERIFY(!fx.model().cellInHighlightedRange(Range(0, 0, RangeIndexType::MODEL)));
}

namespace {

FindReplaceQuery highlightQuery(QString const& find, bool highlight, bool preview)
{
    FindReplaceQuery q = query(find, QStringLiteral("Z"));
    q.highlight_matches = highlight;
    q.preview_replace = preview;
    return q;
}

} // namespace

void TestFindReplace::highlightClearsWithoutOptions()
{
    TableOpsFixture fx;
    QVERIFY(fx.load("ab,b\nc,ab\n"));
    fx.view().setContext(Context::FIND_REPLACE);
    fx.view().onFindReplaceEdited(highlightQuery("a", true, true));
    const QModelIndex cell = fx.model().index(1, 1);
    QVERIFY(fx.model().cellInHighlightedRange(Range(1, 1, RangeIndexType::MODEL)));
    QCOMPARE(fx.model().data(cell, Qt::DisplayRole).toString(), QStringLiteral("Zb"));

    fx.view().onFindReplaceEdited(highlightQuery("a", false, false));
    QVERIFY(!fx.model().cellInHighlightedRange(Range(1, 1, RangeIndexType::MODEL)));
    QVERIFY(!fx.model().cellInHighlightedRange(Range(0, 0, RangeIndexType::MODEL)));

    // Closing the bar clears the highlight and the preview.
    fx.view().onFindReplaceEdited(highlightQuery("a", true, true));
    fx.view().onFindReplaceClosed();
    QVERIFY(!fx.model().cellInHighlightedRange(Range(1, 1, RangeIndexType::MODEL)));
    QCOMPARE(fx.model().data(cell, Qt::DisplayRole).toString(), QStringLiteral("ab"));
    QCOMPARE(fx.view().getFindReplaceQuery().mode, FindReplaceQuery::NO_QUERY);
}

void TestFindReplace::highlightNotRecomputedWhileEditing()
{
    TableOpsFixture fx;
    QVERIFY(fx.load("ab,b\nc,ab\n"));
    fx.view().setContext(Context::FIND_REPLACE);
    fx.view().onFindReplaceEdited(highlightQuery("a", true, false));
    QVERIFY(fx.model().cellInHighlightedRange(Range(0, 0, RangeIndexType::MODEL)));

    fx.view().setContext(Context::FIND_REPLACE | Context::CELL_EDITING);
    fx.view().onFindReplaceEdited(highlightQuery("c", true, false));
    fx.view().updateFindReplaceMatches();
    QVERIFY(fx.model().cellInHighlightedRange(Range(0, 0, RangeIndexType::MODEL)));
    QVERIFY(!fx.model().cellInHighlightedRange(Range(1, 0, RangeIndexType::MODEL)));

    // Without the bar open nothing is recomputed either.
    fx.view().setContext(Context::NONE);
    fx.view().updateFindReplaceMatches();
    QVERIFY(!fx.model().cellInHighlightedRange(Range(1, 0, RangeIndexType::MODEL)));

    fx.view().setContext(Context::FIND_REPLACE);
    fx.view().updateFindReplaceMatches();
    QVERIFY(fx.model().cellInHighlightedRange(Range(1, 0, RangeIndexType::MODEL)));
    QVERIFY(!fx.model().cellInHighlightedRange(Range(0, 0, RangeIndexType::MODEL)));
}

void TestFindReplace::highlightVisibleWindow_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("scroll_row");
    QTest::newRow("large table from the top") << 200 << 30 << 0;
    QTest::newRow("large table scrolled") << 200 << 30 << 100;
    QTest::newRow("table that fits") << 4 << 3 << 0;
}

// On a shown 400 x 300 view, exactly the matches in the visible rows and
// columns plus one more of each are highlighted; a table that fits the view
// has every match highlighted.
void TestFindReplace::highlightVisibleWindow()
{
    QFETCH(int, rows);
    QFETCH(int, cols);
    QFETCH(int, scroll_row);
    QByteArray csv;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            if (c > 0)
                csv += ',';
            csv += (r + c) % 3 == 0 ? "m" : "o";
        }
        csv += '\n';
    }
    TableOpsFixture fx;
    QVERIFY(fx.load(csv));
    TableView& view = fx.view();
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.scrollToRow(scroll_row, false, true);
    QCoreApplication::processEvents();

    view.setContext(Context::FIND_REPLACE);
    view.onFindReplaceEdited(highlightQuery("m", true, false));

    int const first_row = view.rowAt(0);
    int const first_col = view.columnAt(0);
    int const edge_row = view.rowAt(view.viewport()->height());
    int const edge_col = view.columnAt(view.viewport()->width());
    int const last_row = edge_row < 0 ? rows - 1 : std::min(edge_row + 1, rows - 1);
    int const last_col = edge_col < 0 ? cols - 1 : std::min(edge_col + 1, cols - 1);
    QVERIFY(first_row >= 0 && first_col >= 0);
    if (rows > 100) {
        QVERIFY(first_row > 0 || scroll_row == 0);
        QVERIFY(edge_row > 0 && edge_row < rows - 1);
    } else {
        QCOMPARE(edge_row, -1);
    }

    int highlighted = 0;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            bool const match = (r + c) % 3 == 0;
            bool const shown = r >= first_row && r <= last_row && c >= first_col && c <= last_col;
            bool const is_highlighted = fx.model().cellInHighlightedRange(Range(r, c, RangeIndexType::MODEL));
            if (is_highlighted != (match && shown))
                QFAIL(qPrintable(QStringLiteral("cell %1.%2 highlighted: %3").arg(r).arg(c).arg(is_highlighted)));
            highlighted += is_highlighted;
        }
    }
    QVERIFY(highlighted > 0);
}

// A read-only table is searched on the model's worker: Escape stops the
// search, which then moves nothing and reports no miss.
void TestFindReplace::escapeStopsReadOnlyFind()
{
    QTemporaryDir dir;
    QString const path = dir.filePath(QStringLiteral("ro.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    for (int row = 0; row < 3000; ++row)
        file.write(QByteArray::number(row) + ",text\n");
    file.write("needle,text\n");
    file.close();
    TableView view;
    view.setModel(new TableModel(true));
    view.setReadOnly(true, false);
    view.loadCSV(path, false);
    TableModel& model = *view.getModel();
    QVERIFY(model.tableData.isReadOnly());
    view.setMainCellAsSelection(Range(0, 1, RangeIndexType::MODEL));
    QSignalSpy no_match(&view, &TableView::noMatchSignal);

    view.findNextMatch(query(QStringLiteral("needle")), true);
    QCOMPARE(view.getMainCell(false).row, 3000);
    view.setMainCellAsSelection(Range(0, 1, RangeIndexType::MODEL));

    QMetaObject::Connection const escape = connect(&model, &TableModel::findJobStartedSignal, &view, [&view] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&view, &press);
    });
    view.findNextMatch(query(QStringLiteral("needle")), true);
    disconnect(escape);
    QVERIFY(!model.lastFindCompleted());
    QCOMPARE(view.getMainCell(false).row, 0);
    QCOMPARE(view.getMainCell(false).col, 1);
    QCOMPARE(no_match.count(), 0);
    // Escape after the search is the table's again.
    view.findNextMatch(query(QStringLiteral("needle")), true);
    QVERIFY(model.lastFindCompleted());
    QCOMPARE(view.getMainCell(false).row, 3000);
}

namespace {

// An editable table as large as the searches that run beside the window
// start at: row i holds "r<i>", "hit <i>" in every seventh row (else "x")
// and "a hit" in every fifth (else "y").
QByteArray largeFindTable()
{
    QByteArray csv;
    for (int row = 0; row < TableData::kOffThreadRows; ++row) {
        csv += 'r' + QByteArray::number(row) + ',';
        csv += row % 7 == 0 ? "hit " + QByteArray::number(row) : QByteArray("x");
        csv += row % 5 == 0 ? ",a hit\n" : ",y\n";
    }
    return csv;
}

// A find all's results as text, one line each: the cell, its index space,
// its text and where the matches start.
QStringList describe(std::vector<FindResult> const& results)
{
    QStringList lines;
    for (FindResult const& result : results) {
        QStringList positions;
        for (int position : result.positions)
            positions << QString::number(position);
        lines << QStringLiteral("%1.%2 %3 %4 @%5")
                     .arg(result.range.row)
                     .arg(result.range.col)
                     .arg(int(result.range.index_type))
                     .arg(result.range.value.toString(), positions.join(QLatin1Char(',')));
    }
    return lines;
}

} // namespace

// A large editable table is searched on the model's worker, not on the
// window's thread, and the list comes back in the user's numbers, in table
// order, as a search on the window's thread gives it.
void TestFindReplace::findAllOfLargeTableOnWorker_data()
{
    QTest::addColumn<bool>("in_selection");
    QTest::newRow("whole table") << false;
    QTest::newRow("in the selected column") << true;
}

void TestFindReplace::findAllOfLargeTableOnWorker()
{
    QFETCH(bool, in_selection);
    TableOpsFixture fx;
    QVERIFY(fx.load(largeFindTable()));
    fx.view().setFirstRowIndex(1, false);
    fx.view().setFirstColIndex(1, false);
    if (in_selection)
        fx.select(QStringLiteral("k0.1*0"));
    QStringList expected;
    for (int row = 0; row < TableData::kOffThreadRows; ++row) {
        int const user = int(RangeIndexType::USER);
        if (row % 7 == 0)
            expected << QStringLiteral("%1.2 %2 hit %3 @0").arg(row + 1).arg(user).arg(row);
        if (row % 5 == 0 && !in_selection)
            expected << QStringLiteral("%1.3 %2 a hit @2").arg(row + 1).arg(user);
    }
    WorkerJobWatch const watch(fx.view(), false);
    QSignalSpy started(&fx.model(), &TableModel::findJobStartedSignal);
    std::vector<FindResult> results;
    CHECK_ONE_STEP(fx, 0, results = fx.view().findAll(query(QStringLiteral("hit"), QString(), in_selection)));
    QCOMPARE(watch.onWorker(), 1);
    QCOMPARE(watch.elsewhere(), 0);
    QCOMPARE(started.count(), 1);
    QVERIFY(fx.model().lastFindCompleted());
    QCOMPARE(describe(results), expected);
}

// A find all stopped on the worker lists nothing and changes nothing; the
// next one finds everything.
void TestFindReplace::stoppedFindAllChangesNothing()
{
    TableOpsFixture fx;
    QVERIFY(fx.load(largeFindTable()));
    std::vector<FindResult> results;
    {
        WorkerJobWatch const watch(fx.view(), true);
        CHECK_ONE_STEP(fx, 0, results = fx.view().findAll(query(QStringLiteral("hit"))));
        QCOMPARE(watch.escapes(), 1);
    }
    QVERIFY(results.empty());
    QVERIFY(!fx.model().lastFindCompleted());
    results = fx.view().findAll(query(QStringLiteral("hit")));
    QVERIFY(fx.model().lastFindCompleted());
    int const hits = (TableData::kOffThreadRows + 6) / 7 + (TableData::kOffThreadRows + 4) / 5;
    QCOMPARE(int(results.size()), hits);
}

// Selecting every match holds the found list while it makes the selection:
// what it weighs covers both, and not far more. Refused with room for a
// little less than its measured peak (the list weighed as it was found, and
// then the selection beside it), done with room for three times it (the peak
// of a step measured after others in one process shows less than it takes).
void TestFindReplace::selectedMatchesWeighedWithTheirList()
{
    QByteArray csv;
    for (int r = 0; r < 20'000; ++r) {
        for (int c = 0; c < 5; ++c)
            csv += (c > 0 ? "," : "") + QByteArray("hit-") + QByteArray::number(r) + '-' + QByteArray::number(c);
        csv += '\n';
    }
    QStringList told;
    MsgBox::setAnswerer([&told](MsgBox& box) {
        told << box.text();
        return box.button(QMessageBox::Ok);
    });
    auto selectAll = [](TableOpsFixture& fx) {
        return fx.view().selectFindResults(fx.view().findAll(query(QStringLiteral("hit"))));
    };
    std::int64_t grown = 0;
    {
        TableOpsFixture fx;
        QVERIFY(fx.load(csv));
        PeakResident peak;
        if (!peak.active())
            QSKIP("the resident high-water mark cannot be measured here");
        QVERIFY(selectAll(fx));
        grown = peak.grownBytes();
        QCOMPARE(fx.model().numSelectedCells(), std::int64_t(100'000));
    }
    QVERIFY2(grown > (std::int64_t(4) << 20), qPrintable(QStringLiteral("peak %1 KiB").arg(grown / 1024)));
    for (std::int64_t const room : {MemoryGuard::withMargin(grown) - 1, MemoryGuard::withMargin(3 * grown)}) {
        bool const fits = room > MemoryGuard::withMargin(grown);
        told.clear();
        TableOpsFixture fx;
        QVERIFY(fx.load(csv));
        fx.select(QStringLiteral("c0.0*"));
        MemoryGuard::setAvailableBytesForTesting(room);
        bool const selected = selectAll(fx);
        MemoryGuard::setAvailableBytesForTesting(-1);
        QVERIFY2(selected == fits,
                 qPrintable(QStringLiteral("room for %1 peak %2 KiB: %3 cells selected, messages: %4")
                                .arg(fits ? "three times the" : "less than the")
                                .arg(grown / 1024)
                                .arg(fx.model().numSelectedCells())
                                .arg(told.join(QStringLiteral(" | ")))));
        QCOMPARE(fx.model().numSelectedCells(), fits ? std::int64_t(100'000) : std::int64_t(1));
    }
    MsgBox::setAnswerer({});
}

// The largest figure that selecting every match weighs is at least what the
// step takes at its height and at most twice it: on a table of few matches
// among many rows, where what the search leaves behind beside its list (the
// records it gathered the matches in, its lists of the lines searched) is a
// large part of the peak, and on one of a match in every row.
void TestFindReplace::selectedMatchesWeighedOverTheirPeak_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("every"); // a match in every so many rows
    QTest::newRow("few matches among many rows") << 800'000 << 20;
    QTest::newRow("a match in every row") << 40'000 << 1;
}

void TestFindReplace::selectedMatchesWeighedOverTheirPeak()
{
    QFETCH(int, rows);
    QFETCH(int, every);
    QByteArray csv;
    for (int r = 0; r < rows; ++r) {
        csv += 'r' + QByteArray::number(r) + ',';
        csv += r % every == 0 ? "hit " + QByteArray::number(r) : QByteArray("x");
        csv += ",y\n";
    }
    TableOpsFixture fx;
    QVERIFY(fx.load(csv));
    bool selected = false;
    std::int64_t peak = 0;
    MemoryGuard::keepWeighingsForTesting(true);
    {
        PeakResident watch;
        if (watch.active())
            selected = fx.view().selectFindResults(fx.view().findAll(query(QStringLiteral("hit"))));
        peak = watch.active() ? watch.grownBytes() : -1;
    }
    std::int64_t const weighed = MemoryGuard::weighingsForTesting().largest;
    MemoryGuard::keepWeighingsForTesting(false);
    if (peak < 0)
        QSKIP("the resident high-water mark cannot be measured here");
    QVERIFY(selected);
    QCOMPARE(fx.model().numSelectedCells(), std::int64_t((rows + every - 1) / every));
    QString const seen = QStringLiteral("peak %1 KiB, weighed %2 KiB").arg(peak / 1024).arg(weighed / 1024);
    QVERIFY2(peak > (std::int64_t(4) << 20), qPrintable(seen));
    QVERIFY2(weighed >= peak, qPrintable(seen));
    QVERIFY2(weighed <= 2 * peak, qPrintable(seen));
}

namespace {

// The selection as text, one line a range (kind, place, extents, main-cell
// mark and offsets), then the main cell and the count of selected cells.
QStringList describeSelection(TableModel& model)
{
    QStringList lines;
    for (Range const& r : model.selection)
        lines << QStringLiteral("%1 %2.%3 to %4.%5 main %6 %7/%8.%9")
                     .arg(int(r.type))
                     .arg(r.row)
                     .arg(r.col)
                     .arg(r.end_row)
                     .arg(r.end_col)
                     .arg(r.has_main_cell)
                     .arg(r.main_cell_index)
                     .arg(r.main_cell_row)
                     .arg(r.main_cell_col);
    lines << QStringLiteral("main cell %1.%2, %3 cells")
                 .arg(model.mainCell.row)
                 .arg(model.mainCell.col)
                 .arg(model.numSelectedCells());
    return lines;
}

} // namespace

void TestFindReplace::selectedMatchesAsTheirCells_data()
{
    QTest::addColumn<int>("seed");
    QTest::addColumn<QString>("order");
    for (int seed = 0; seed < 30; ++seed) {
        for (char const* order : {"found", "shuffled", "repeated"})
            QTest::addRow("%s %d", order, seed) << seed << QString::fromLatin1(order);
    }
}

// Selecting every match gives the selection that a cell range for each
// match, the first of them holding the main cell, gives through the
// selection's own normalisation: same ranges, same main cell, whatever the
// order of the list (as found, shuffled, or with cells named twice) and
// whatever the user's first row and column numbers.
void TestFindReplace::selectedMatchesAsTheirCells()
{
    QFETCH(int, seed);
    QFETCH(QString, order);
    std::mt19937 random(std::uint32_t(seed) * 7919u + 13u);
    auto pick = [&random](int n) { return int(random() % std::uint32_t(n)); };
    static char const* const texts[] = {"a", "ab", "b", "", "ba", "x", "aa"};
    int const rows = 2 + pick(40);
    int const cols = 1 + pick(6);
    QByteArray csv;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c)
            csv += QByteArray(c > 0 ? "," : "") + texts[pick(7)];
        csv += '\n';
    }
    TableOpsFixture fx;
    QVERIFY(fx.load(csv));
    fx.view().setFirstRowIndex(pick(3), false);
    fx.view().setFirstColIndex(pick(3), false);
    std::vector<FindResult> results = fx.view().findAll(query(QStringLiteral("a")));
    if (results.empty())
        QSKIP("no match in this table");
    if (order == QLatin1String("shuffled")) {
        std::shuffle(results.begin(), results.end(), random);
    } else if (order == QLatin1String("repeated")) {
        std::vector<FindResult> twice = results;
        for (FindResult const& result : results) {
            if (pick(2) == 0)
                twice.insert(twice.begin() + pick(int(twice.size()) + 1), result);
        }
        results = std::move(twice);
    }

    RangeVector cells;
    for (FindResult const& result : results)
        cells.emplace_back(result.range.row, result.range.col, result.range.index_type);
    cells.front().has_main_cell = true;
    fx.model().setSelection(std::move(cells), true);
    QStringList const expected = describeSelection(fx.model());

    fx.select(QStringLiteral("c0.0"));
    QVERIFY(fx.view().selectFindResults(std::move(results)));
    QCOMPARE(describeSelection(fx.model()), expected);
}

// Selecting a long list of matches makes its cells beside the window, with
// the user's input held and the step shown as progress, and selects them all,
// the first match the main cell.
void TestFindReplace::largeMatchListSelectedBesideTheWindow()
{
    TableOpsFixture fx;
    QVERIFY(fx.load(largeFindTable()));
    std::vector<FindResult> results = fx.view().findAll(query(QStringLiteral("hit")));
    int const hits = (TableData::kOffThreadRows + 6) / 7 + (TableData::kOffThreadRows + 4) / 5;
    QCOMPARE(int(results.size()), hits);
    bool selected = false;
    StepTurn const seen =
        firstTurnDuring(fx.model(), [&] { selected = fx.view().selectFindResults(std::move(results)); });
    QVERIFY(selected);
    QVERIFY(seen.during);
    QVERIFY(seen.busy);
    QVERIFY(seen.holding);
    QCOMPARE(seen.progress, QStringLiteral("Selecting the matches..."));
    QCOMPARE(fx.model().numSelectedCells(), hits);
    QCOMPARE(fx.model().mainCell.row, 0);
    QCOMPARE(fx.model().mainCell.col, 1);
    QVERIFY(!fx.model().isWorkerJobRunning());
}

namespace {

// The largest selection worked on (ordered, or its lookup built) on the
// window's thread and on any other, as the model tells it.
std::atomic<std::size_t> largest_on_window {0};
std::atomic<std::size_t> largest_beside {0};

void noteSelectionWork(std::size_t ranges)
{
    bool const on_window = QThread::currentThread() == QCoreApplication::instance()->thread();
    std::atomic<std::size_t>& largest = on_window ? largest_on_window : largest_beside;
    std::size_t seen = largest.load();
    while (ranges > seen && !largest.compare_exchange_weak(seen, ranges)) {
    }
}

} // namespace

// The selection of a long list of matches is put in order, sized and given
// its lookup beside the window, the window's thread only taking it in; it is
// the selection that the setter makes of the matches' cells: same ranges in
// the same order (the status bar's sum reads them so), same main cell, same
// size told.
void TestFindReplace::largeMatchSelectionOrderedBesideTheWindow()
{
    TableOpsFixture expected_fx;
    QVERIFY(expected_fx.load(largeFindTable()));
    std::vector<FindResult> results = expected_fx.view().findAll(query(QStringLiteral("hit")));
    int const hits = (TableData::kOffThreadRows + 6) / 7 + (TableData::kOffThreadRows + 4) / 5;
    QCOMPARE(int(results.size()), hits);
    RangeVector cells;
    for (FindResult const& result : results)
        cells.emplace_back(result.range.row, result.range.col, result.range.index_type);
    cells.front().has_main_cell = true;
    QSignalSpy expected_sizes(&expected_fx.model(), &TableModel::selectionSizeChangedSignal);
    expected_fx.model().setSelection(std::move(cells), true);
    QCOMPARE(expected_sizes.count(), 1);
    QStringList const expected = describeSelection(expected_fx.model());

    TableOpsFixture fx;
    QVERIFY(fx.load(largeFindTable()));
    fx.select(QStringLiteral("c0.0"));
    QSignalSpy sizes(&fx.model(), &TableModel::selectionSizeChangedSignal);
    largest_on_window = 0;
    largest_beside = 0;
    TableModel::selectionWorkWatch = &noteSelectionWork;
    bool const selected = fx.view().selectFindResults(std::move(results));
    TableModel::selectionWorkWatch = nullptr;
    QVERIFY(selected);
    QVERIFY2(largest_on_window < std::size_t(hits),
             qPrintable(QStringLiteral("%1 ranges worked on the window's thread").arg(largest_on_window.load())));
    QVERIFY2(largest_beside >= std::size_t(hits),
             qPrintable(QStringLiteral("%1 ranges worked beside the window").arg(largest_beside.load())));
    QCOMPARE(describeSelection(fx.model()), expected);
    QCOMPARE(sizes.count(), 1);
    QVERIFY(sizes.at(0).at(0).value<RangeSize>() == expected_sizes.at(0).at(0).value<RangeSize>());
    QVERIFY(fx.model().isCellSelected(0, 1));
    QVERIFY(fx.model().isCellSelected(5, 2));
    QVERIFY(!fx.model().isCellSelected(1, 1));
    QVERIFY(!fx.model().isWorkerJobRunning());
}

QTEST_MAIN(TestFindReplace)
#include "tst_findreplace.moc"
