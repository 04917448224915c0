#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include "filtercommands.h"
#include "modeltestaccess.h"
#include "removecommands.h"
#include "removedatacommands.h"
#include "undotestutil.h"

using UndoTest::formatList;
using UndoTest::formatRanges;
using UndoTest::parseRanges;

namespace {

using UndoTest::colMark;
using UndoTest::rowMark;

const SortData rowCleared {SortType::NONE, Axis::HORIZONTAL, -1};
const SortData colCleared {SortType::NONE, Axis::VERTICAL, -1};

TableUndoCommand* hideCommand(TableModel& model, bool rows, std::vector<int> const& hidden)
{
    if (rows)
        return new ApplyHiddenRowsCommand(&model, model.selection, hidden, true);
    return new ApplyHiddenColsCommand(&model, model.selection, hidden, true);
}

std::vector<int> parseList(QString const& text)
{
    std::vector<int> out;
    for (QString const& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        out.push_back(word.toInt());
    return out;
}

} // namespace

class TestFilterHidden : public QObject {
    Q_OBJECT

private slots:
    void hidingKeepsTheMainCellNearby_data();
    void hidingKeepsTheMainCellNearby();
    void unchangedHiddenListMakesNoStep_data();
    void unchangedHiddenListMakesNoStep();
    void showAllHiddenColumnsUndoesWithArrows();
    void refreshedFiltersConcealNewFailures();
    void hidingLeavesWhatFiltersConceal_data();
    void hidingLeavesWhatFiltersConceal();
    void undoAppliesTheFiltersToWhatWasShown_data();
    void undoAppliesTheFiltersToWhatWasShown();
    void filtersReselectAndFitShownLines();
    void neverSaves();
};

void TestFilterHidden::hidingKeepsTheMainCellNearby_data()
{
    QTest::addColumn<bool>("rows");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("hidden");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("mainRaw");

    // Rows 3 and 5 hidden with the main cell in 5: row 3's range is dropped
    // and the main cell sits in raw row 4, shown as model row 3.
    QTest::newRow("rows 3 and 5, main in 5") << true << "r3.0 r5.0*1"
                                             << "3 5"
                                             << "r3.0*1" << 4;
    QTest::newRow("main cell in a hidden run") << true << "c2.1 c4.1 c5.2*"
                                               << "4 5"
                                               << "c2.1 c3.2*" << 3;
    QTest::newRow("a shown range stays") << true << "c1.0 c6.0*"
                                         << "6"
                                         << "c1.0 c5.0*" << 5;
    QTest::newRow("first row hidden: the next row shown") << true << "c0.1*"
                                                          << "0 1"
                                                          << "c0.1*" << 2;
    QTest::newRow("columns 1 and 2, main in 2") << false << "k0.1 k0.2*3"
                                                << "1 2"
                                                << "k0.0*3" << 0;
    // A block or line holding the main cell counts its offsets in shown
    // lines: hidden lines between its start and the main cell shorten them,
    // and the main cell stays on its cell, or the nearest shown one.
    QTest::newRow("a block's main cell below hidden rows") << true << "t1.0*5.2"
                                                           << "2 3"
                                                           << "t1.0*3.2" << 6;
    QTest::newRow("a block's main cell in hidden rows") << true << "t1.0*5.2"
                                                        << "5 6"
                                                        << "t1.0*3.2" << 4;
    QTest::newRow("a row's main cell right of hidden columns") << false << "r2.0*4"
                                                               << "1 2"
                                                               << "r2.0*2" << 4;

    // A block or line whose first row (column) is hidden runs on from the
    // next shown one within it, as its rows (columns) one by one would, and
    // goes when none of them is shown.
    QTest::newRow("a block on hidden rows goes") << true << "t2.0-3.1 c6.0*"
                                                 << "2 3"
                                                 << "c4.0*" << 6;
    QTest::newRow("a block from a hidden row") << true << "t2.0-4.1 c6.0*"
                                               << "2 3"
                                               << "t2.0-2.1 c4.0*" << 6;
    QTest::newRow("a column from a hidden row") << true << "k2.1 c6.0*"
                                                << "2 3"
                                                << "k2.1 c4.0*" << 6;
    QTest::newRow("a block on hidden columns goes") << false << "t0.1-2.2 k0.4*0"
                                                    << "1 2"
                                                    << "k0.2*0" << 4;
    QTest::newRow("a row from a hidden column") << false << "r1.1-3 k0.4*0"
                                                << "1 2"
                                                << "k0.2*0 r1.1-1" << 4;
}

void TestFilterHidden::hidingKeepsTheMainCellNearby()
{
    QFETCH(bool, rows);
    QFETCH(QString, selection);
    QFETCH(QString, hidden);
    QFETCH(QString, after);
    QFETCH(int, mainRaw);

    auto model = UndoTest::grid(8, 5);
    UndoTest::select(*model, selection);
    const QString before = formatRanges(model->selection);
    model->row_sort_data = rowMark;
    model->col_sort_data = colMark;

    QUndoStack stack;
    QVERIFY(UndoTest::push(stack, hideCommand(*model, rows, parseList(hidden))));
    QCOMPARE(stack.count(), 1);
    QCOMPARE(formatRanges(model->selection), after);
    int const main_raw = rows ? model->tableData.getRawFromModelRow(model->mainCell.row, false)
                              : model->tableData.getRawFromModelCol(model->mainCell.col, false);
    QCOMPARE(main_raw, mainRaw);
    QCOMPARE(formatList(rows ? access(*model).hidden_rows() : access(*model).hidden_cols()), hidden);
    QCOMPARE(model->row_sort_data, rowCleared);
    QCOMPARE(model->col_sort_data, colCleared);

    stack.undo();
    QCOMPARE(formatRanges(model->selection), before);
    QVERIFY(access(*model).hidden_rows().empty() && access(*model).hidden_cols().empty());
    QCOMPARE(model->rowCountModel(), 8);
    QCOMPARE(model->columnCountModel(), 5);
    QCOMPARE(model->row_sort_data, rowMark);
    QCOMPARE(model->col_sort_data, colMark);

    stack.redo();
    QCOMPARE(formatRanges(model->selection), after);
}

void TestFilterHidden::unchangedHiddenListMakesNoStep_data()
{
    QTest::addColumn<bool>("rows");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("requested");
    QTest::addColumn<bool>("pushed");

    QTest::newRow("rows, same order") << true << "2 5"
                                      << "2 5" << false;
    QTest::newRow("rows, other order") << true << "5 2"
                                       << "2 5" << false;
    QTest::newRow("rows, one more") << true << "2 5"
                                    << "2 5 6" << true;
    QTest::newRow("rows, none and none") << true << ""
                                         << "" << false;
    QTest::newRow("rows, show all") << true << "1"
                                    << "" << true;
    QTest::newRow("columns, other order") << false << "3 1"
                                          << "1 3" << false;
    QTest::newRow("columns, another column") << false << "1"
                                             << "2" << true;
}

void TestFilterHidden::unchangedHiddenListMakesNoStep()
{
    QFETCH(bool, rows);
    QFETCH(QString, current);
    QFETCH(QString, requested);
    QFETCH(bool, pushed);

    auto model = UndoTest::grid(8, 5);
    if (rows)
        model->setAndApplyHiddenRowsList(parseList(current));
    else
        model->setAndApplyHiddenColsList(parseList(current));
    const QStringList before = UndoTest::snapshot(*model);

    QUndoStack stack;
    QCOMPARE(UndoTest::push(stack, hideCommand(*model, rows, parseList(requested))), pushed);
    QCOMPARE(stack.count(), pushed ? 1 : 0);
    if (!pushed)
        QCOMPARE(UndoTest::snapshot(*model), before);
}

void TestFilterHidden::showAllHiddenColumnsUndoesWithArrows()
{
    auto model = UndoTest::grid(6, 6);
    model->setAndApplyHiddenColsList({1, 4});
    UndoTest::select(*model, QStringLiteral("c2.2*"));
    model->row_sort_data = rowMark;
    model->col_sort_data = colMark;

    const QStringList after =
        UndoTest::roundTrip(*model, new ApplyHiddenColsCommand(model.get(), model->selection, {}, true));
    QVERIFY(after.contains(QStringLiteral("hidden cols ")));
    QVERIFY(after.contains(QStringLiteral("concealed cols ")));
    QCOMPARE(model->row_sort_data, rowCleared);

    QUndoStack stack;
    UndoTest::push(stack, new ApplyHiddenColsCommand(model.get(), model->selection, {}, true));
    QCOMPARE(stack.count(), 0); // nothing hidden any more
    model->row_sort_data = rowMark;
    model->col_sort_data = colMark;
    // Hide again, then show: undoing the show hides both columns and brings
    // back both arrows, whatever they became in between.
    UndoTest::push(stack, new ApplyHiddenColsCommand(model.get(), model->selection, {4, 1}, true));
    model->row_sort_data = rowMark;
    model->col_sort_data = colMark;
    UndoTest::push(stack, new ApplyHiddenColsCommand(model.get(), model->selection, {}, true));
    QCOMPARE(model->columnCountModel(), 6);
    model->row_sort_data = SortData();
    stack.undo();
    QCOMPARE(access(*model).hidden_cols(), (std::vector<int> {1, 4}));
    QCOMPARE(model->columnCountModel(), 4);
    QCOMPARE(model->row_sort_data, rowMark);
    QCOMPARE(model->col_sort_data, colMark);
}

// The refresh builder records what now fails as exceptions, then installs the
// list without them: redo conceals the edited row, undo shows it again.
void TestFilterHidden::refreshedFiltersConcealNewFailures()
{
    auto model = UndoTest::make({"h|k", "a|1", "b|2", "a|3", "a|4"});
    model->setAndApplyFilterList({UndoTest::filter(RangeType::COLUMN, 0, QStringLiteral("a"))});
    QCOMPARE(model->rowCountModel(), 4);                     // "b" is concealed
    model->setData(model->index(2, 0), QStringLiteral("z")); // raw row 3 now fails, still shown
    UndoTest::select(*model, QStringLiteral("c2.1*"));

    model->updateFilterViolationList();
    // The header row is never filtered; listing it changes nothing.
    QCOMPARE(formatList(model->filter_list[0].violation_list), QStringLiteral("0 3"));
    std::vector<FilterData> fresh = model->filter_list;
    for (FilterData& filter : fresh)
        filter.violation_list.clear();

    const QStringList after = UndoTest::roundTrip(
        *model, new ApplyFiltersCommand(model.get(), model->selection, fresh, model->filter_list, true));
    QVERIFY(after.contains(QStringLiteral("concealed rows 2 3")));
    QVERIFY(after.contains(QStringLiteral("filters k0='a' except[]")));
    // The main cell's row is concealed: it moves to the nearest row above.
    QVERIFY(after.contains(QStringLiteral("main 1.1")));
    QCOMPARE(model->rowCountModel(), 3);
}

// A line edited since the filters were applied, so that it fails them now,
// stays shown while lines are hidden and shown again: only refreshing the
// filters conceals it. Undo then conceals exactly what was concealed, which
// the cells of the steps below it on the stack are found by.
void TestFilterHidden::hidingLeavesWhatFiltersConceal_data()
{
    QTest::addColumn<bool>("rows");
    // Rows hidden beside a column filter, or columns beside a row filter.
    QTest::newRow("rows") << true;
    QTest::newRow("columns") << false;
}

void TestFilterHidden::hidingLeavesWhatFiltersConceal()
{
    QFETCH(bool, rows);
    auto model =
        rows ? UndoTest::make({"h|k", "a|1", "b|2", "a|3", "a|4"}) : UndoTest::make({"h|a|b|a|a", "k|1|2|3|4"});
    model->setAndApplyFilterList(
        {UndoTest::filter(rows ? RangeType::COLUMN : RangeType::ROW, 0, QStringLiteral("a|h"))});
    // Raw line 2 fails; raw line 3, shown as model line 2, is made to fail.
    QCOMPARE(rows ? model->rowCountModel() : model->columnCountModel(), 4);
    model->setData(rows ? model->index(2, 0) : model->index(0, 2), QStringLiteral("z"));
    UndoTest::select(*model, QStringLiteral("c1.1*"));

    const QStringList after = UndoTest::roundTrip(*model, hideCommand(*model, rows, {4}));
    QVERIFY(after.contains(rows ? QStringLiteral("concealed rows 2 4") : QStringLiteral("concealed cols 2 4")));
    QVERIFY(after.contains(rows ? QStringLiteral("hidden rows 4") : QStringLiteral("hidden cols 4")));
    const QStringList shown = UndoTest::roundTrip(*model, hideCommand(*model, rows, {}));
    QVERIFY(shown.contains(rows ? QStringLiteral("concealed rows 2") : QStringLiteral("concealed cols 2")));
}

// Steps whose undo applies the filters from before again: a line edited
// since the filters were applied, so that it fails them now, is shown again
// after the undo as it was shown before, and nothing else changes but the
// filters' exceptions.
void TestFilterHidden::undoAppliesTheFiltersToWhatWasShown_data()
{
    QTest::addColumn<QString>("step");
    QTest::newRow("filters removed") << "clear";
    QTest::newRow("the filtered column removed") << "remove column";
    QTest::newRow("concealed data removed") << "remove concealed";
}

void TestFilterHidden::undoAppliesTheFiltersToWhatWasShown()
{
    QFETCH(QString, step);
    auto model = UndoTest::make({"h|k", "a|1", "b|2", "a|3", "a|4"});
    model->setAndApplyFilterList({UndoTest::filter(RangeType::COLUMN, 0, QStringLiteral("a|h"))});
    // Raw row 2 fails; raw row 3, shown as model row 2, is made to fail.
    model->setData(model->index(2, 0), QStringLiteral("z"));
    UndoTest::select(*model, QStringLiteral("c1.0*"));
    const QStringList before = UndoTest::snapshot(*model);

    TableUndoCommand* command = nullptr;
    if (step == QLatin1String("clear"))
        command = new ApplyFiltersCommand(model.get(), model->selection, {}, true);
    else if (step == QLatin1String("remove column"))
        command = new RemoveColsCommand(model.get(), model->selection, 1, true);
    else
        command = new RemoveAllFilteredOutAndHiddenDataCommand(model.get(), model->selection, true);
    QUndoStack stack;
    UndoTest::push(stack, command);
    stack.undo();
    const QStringList undone = UndoTest::snapshot(*model);
    QCOMPARE(undone.size(), before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (!before[i].startsWith(QStringLiteral("filters ")))
            QCOMPARE(undone[i], before[i]);
    }
}

// Only the range holding the main cell survives concealment; the lines the
// filters of both lists sit on are fitted where they are shown.
void TestFilterHidden::filtersReselectAndFitShownLines()
{
    auto model = UndoTest::make({"h|a|k|x", "1|a|b|y", "2|b|c|x", "3|a|d|x", "4|b|e|y"});
    model->setAndApplyHiddenColsList({0});
    // Model columns: 0 = raw 1, 1 = raw 2, 2 = raw 3.
    UndoTest::select(*model, QStringLiteral("c2.0 c4.1* c1.2"));
    const QString before = formatRanges(model->selection);
    std::vector<int> fitted_cols;
    connect(model.get(), qOverload<std::vector<int>>(&TableModel::enforceAutoFitColWidthsSignal), this,
            [&](std::vector<int> cols) { fitted_cols = cols; });

    std::vector<FilterData> filters {UndoTest::filter(RangeType::COLUMN, 3, QStringLiteral("x")),
                                     UndoTest::filter(RangeType::COLUMN, 1, QStringLiteral("a|h"))};
    QUndoStack stack;
    UndoTest::push(stack, new ApplyFiltersCommand(model.get(), model->selection, filters, true));
    // Raw rows 1 and 4 fail "x" on raw column 3, raw row 2 fails "a|h".
    QCOMPARE(model->rowCountModel(), 2);
    QCOMPARE(formatRanges(model->selection), QStringLiteral("c1.1*"));
    QCOMPARE(model->tableData.getRawFromModelRow(model->mainCell.row, false), 3);
    QCOMPARE(formatList(fitted_cols), QStringLiteral("0 2"));

    stack.undo();
    QCOMPARE(formatRanges(model->selection), before);
    QCOMPARE(model->rowCountModel(), 5);
    QVERIFY(model->filter_list.empty());
    QCOMPARE(formatList(fitted_cols), QStringLiteral("0 2"));
}

void TestFilterHidden::neverSaves()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("t.csv"));
    const QByteArray bytes = "h,k\nb,1\na,2\n";
    auto model = UndoTest::loadFile(path, bytes);
    QVERIFY(model);
    model->setSaveAfterEachEdit(true);
    QSignalSpy saved(model.get(), &TableModel::undoStackCleanChangedSignal);

    QUndoStack stack;
    UndoTest::push(stack, new ApplyHiddenRowsCommand(model.get(), model->selection, {1}, true));
    UndoTest::push(stack, new ApplyHiddenColsCommand(model.get(), model->selection, {1}, true));
    UndoTest::push(stack,
                   new ApplyFiltersCommand(model.get(), model->selection,
                                           {UndoTest::filter(RangeType::COLUMN, 0, QStringLiteral("a"))}, true));
    stack.undo();
    stack.undo();
    stack.undo();
    QCOMPARE(saved.count(), 0);
    QCOMPARE(UndoTest::readFile(path), bytes);
}

QTEST_MAIN(TestFilterHidden)
#include "tst_filterhidden.moc"
