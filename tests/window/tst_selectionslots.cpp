#include <algorithm>
#include <cstdlib>
#include <optional>

#include <QtCore/QPointer>
#include <QtTest/QtTest>
#include <QtWidgets/QScrollBar>

#include "launcher.h"
#include "memoryguard.h"
#include "modeltestaccess.h"
#include "peakresident.h"
#include "savetestutil.h"
#include "slottestutil.h"
#include "windowtestaccess.h"

using SlotTest::addTableOf;
using SlotTest::callSlot;

// The selection, navigation and scrolling slots on a shown window of fixed
// size: keyboard selection steps stop at the table's edges as their
// direction says, block moves of a read-only table go to its ends, and the
// scroll slots move the view without touching the selection.
class TestSelectionSlots : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(WindowTest::useTestAppData()); }
    void init() { window = new MainWindow; }
    void cleanup() { delete window.data(); }

    void withoutTableEverySlotReturnsFalse_data();
    void withoutTableEverySlotReturnsFalse();
    void selectionSteps_data();
    void selectionSteps();
    void stepsShowTheEdgeThatMoved();
    void readOnlyBlockMoves_data();
    void readOnlyBlockMoves();
    void scrollToBottomStopsAtLastModelRow();
    void scrollToEndsOfAnEmptyTable();
    void scrollKeepsMainCellGoMovesIt();
    void entireRowsHeaderExcludedStartAfterHeaderColumns();
    void selectDuplicateRowsWithoutAny();
    void invertSelectionByRows();
    void selectionThatCannotFitIsRefused_data();
    void selectionThatCannotFitIsRefused();
    void stepOverManyScatteredCellsIsWeighed_data();
    void stepOverManyScatteredCellsIsWeighed();
    void inversionWeighsWhatItBuilds_data();
    void inversionWeighsWhatItBuilds();
    void inversionOfFewRangesNeedsLittleRoom_data();
    void inversionOfFewRangesNeedsLittleRoom();

private:
    // A rows x cols grid in the window, shown at a fixed size.
    TableView* shownTable(QStringList const& lines, QSize size = QSize(800, 600));
    bool isRowShown(TableView* table, int row) const;

    QPointer<MainWindow> window;
};

TableView* TestSelectionSlots::shownTable(QStringList const& lines, QSize size)
{
    TableView* table = addTableOf(*window, lines);
    window->resize(size);
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return nullptr;
    table->verticalScrollBar()->setValue(0);
    table->horizontalScrollBar()->setValue(0);
    return table;
}

bool TestSelectionSlots::isRowShown(TableView* table, int row) const
{
    int const top = table->rowViewportPosition(row);
    return top >= 0 && top + table->rowHeight(row) <= table->viewport()->height();
}

void TestSelectionSlots::withoutTableEverySlotReturnsFalse_data()
{
    QTest::addColumn<QByteArray>("slot");
    for (char const* slot : {"commandSelectUp",
                             "commandSelectDown",
                             "commandSelectLeft",
                             "commandSelectRight",
                             "commandSelectUpByABlock",
                             "commandSelectDownByABlock",
                             "commandSelectLeftByABlock",
                             "commandSelectRightByABlock",
                             "commandMoveSelectionUp",
                             "commandMoveSelectionDown",
                             "commandMoveSelectionLeft",
                             "commandMoveSelectionRight",
                             "commandMoveSelectionUpByABlock",
                             "commandMoveSelectionDownByABlock",
                             "commandMoveSelectionLeftByABlock",
                             "commandMoveSelectionRightByABlock",
                             "commandGoUpOneScreen",
                             "commandGoDownOneScreen",
                             "commandGoLeftOneScreen",
                             "commandGoRightOneScreen",
                             "commandGoToTop",
                             "commandGoToBottom",
                             "commandGoToFarLeft",
                             "commandGoToFarRight",
                             "commandGoToCell",
                             "commandScrollToTop",
                             "commandScrollToBottom",
                             "commandScrollToFarLeft",
                             "commandScrollToFarRight",
                             "commandScrollUpOneScreen",
                             "commandScrollDownOneScreen",
                             "commandScrollLeftOneScreen",
                             "commandScrollRightOneScreen",
                             "commandSelectEntireRows",
                             "commandSelectEntireColumns",
                             "commandSelectEntireRowsHeaderExcluded",
                             "commandSelectEntireColumnsHeaderExcluded",
                             "commandSelectEntireTable",
                             "commandSelectUpToTopOfColumnHeaderExcluded",
                             "commandSelectDownToBottomOfColumn",
                             "commandSelectLeftToStartOfRowHeaderExcluded",
                             "commandSelectRightToEndOfRow",
                             "commandInvertSelectionByRowsHeaderExcluded",
                             "commandInvertSelectionByColumnsHeaderExcluded",
                             "commandSelectDuplicateRows",
                             "commandSelectDuplicateRowsBasedOnSelectedColumnsOnly",
                             "commandSelectDuplicateColumns",
                             "commandSelectDuplicateColumnsBasedOnSelectedRowsOnly",
                             "commandSelectFromMainCellTo"})
        QTest::newRow(slot) << QByteArray(slot);
}

void TestSelectionSlots::withoutTableEverySlotReturnsFalse()
{
    QFETCH(QByteArray, slot);
    TableView* table = access(*window).current_pane_view()->activeTable();
    QVERIFY(table);
    access(*window).current_pane_view()->removeTable(table);
    const QString before = SlotTest::selection(table);
    bool result = true;
    QVERIFY(QMetaObject::invokeMethod(window, slot.constData(), Qt::DirectConnection, Q_RETURN_ARG(bool, result),
                                      Q_ARG(QString, QString())));
    QVERIFY(!result);
    QVERIFY(!access(*window).launcher());
    QCOMPARE(SlotTest::selection(table), before);
}

void TestSelectionSlots::selectionSteps_data()
{
    QTest::addColumn<QPoint>("main");
    // Steps: U, D, L, R one line; u, d, l, r by a block.
    QTest::addColumn<QString>("steps");
    // 1 for a step that returned true, 0 for false.
    QTest::addColumn<QString>("results");
    QTest::addColumn<QString>("selection");

    // (column, row) as (x, y); the grid is 40 x 10 cells.
    QTest::newRow("down then up shrinks") << QPoint(0, 0) << "D D U"
                                          << "1 1 1"
                                          << "c0.0* c1.0";
    QTest::newRow("up at row 0 after shrinking back") << QPoint(0, 0) << "D U U"
                                                      << "1 1 0"
                                                      << "c0.0*";
    QTest::newRow("up from row 0") << QPoint(2, 0) << "U"
                                   << "0"
                                   << "c0.2*";
    QTest::newRow("up shrinks at row 0") << QPoint(2, 1) << "U D"
                                         << "1 1"
                                         << "c1.2*";
    QTest::newRow("left at column 0") << QPoint(0, 5) << "L"
                                      << "0"
                                      << "c5.0*";
    QTest::newRow("right then left") << QPoint(3, 5) << "R R L"
                                     << "1 1 1"
                                     << "c5.3* c5.4";
    QTest::newRow("down at the last displayed row") << QPoint(1, 40) << "D"
                                                    << "0"
                                                    << "c40.1*";
    QTest::newRow("right at the last displayed column") << QPoint(10, 3) << "R"
                                                        << "0"
                                                        << "c3.10*";
    QTest::newRow("down by a block at the last row") << QPoint(1, 40) << "d"
                                                     << "1"
                                                     << "c40.1*";
    QTest::newRow("down by a block to the last data row") << QPoint(1, 35) << "d"
                                                          << "1"
                                                          << "c35.1* c36.1 c37.1 c38.1 c39.1";
}

// A step that returns false changes neither the selection, nor the step
// history, nor the scroll position.
void TestSelectionSlots::selectionSteps()
{
    QFETCH(QPoint, main);
    QFETCH(QString, steps);
    QFETCH(QString, results);
    QFETCH(QString, selection);

    TableView* table = shownTable(FilledModel::gridLines(40, 10));
    QVERIFY(table);
    table->setNumBufferRows(1);
    table->setNumBufferCols(1);
    TableModel* model = table->getModel();
    QCOMPARE(model->rowCount(), 41);
    QCOMPARE(model->columnCount(), 11);
    table->setMainCellAsSelection(Range(main.y(), main.x(), RangeIndexType::MODEL));
    table->scrollToMainCell(true, false);

    QStringList got;
    for (QString const& step : steps.split(QLatin1Char(' '))) {
        static QHash<QString, QByteArray> const step_slots {
            {"U", "commandSelectUp"},           {"D", "commandSelectDown"},         {"L", "commandSelectLeft"},
            {"R", "commandSelectRight"},        {"u", "commandSelectUpByABlock"},   {"d", "commandSelectDownByABlock"},
            {"l", "commandSelectLeftByABlock"}, {"r", "commandSelectRightByABlock"}};
        const QString before = SlotTest::selection(table);
        const std::vector<SelectionType> history = access(*model).shiftSelectHistory();
        int const vertical = table->verticalScrollBar()->value();
        int const horizontal = table->horizontalScrollBar()->value();
        bool const result = callSlot(*window, step_slots.value(step));
        got << (result ? "1" : "0");
        if (!result) {
            QCOMPARE(SlotTest::selection(table), before);
            QVERIFY(access(*model).shiftSelectHistory() == history);
            QCOMPARE(table->verticalScrollBar()->value(), vertical);
            QCOMPARE(table->horizontalScrollBar()->value(), horizontal);
        }
    }
    QCOMPARE(got.join(QLatin1Char(' ')), results);
    QCOMPARE(SlotTest::selection(table), selection);
}

// A growing step shows the edge that moved out, a shrinking one the edge
// that moved back, each brought to the view's edge when it was outside.
void TestSelectionSlots::stepsShowTheEdgeThatMoved()
{
    TableView* table = shownTable(FilledModel::gridLines(60, 4), QSize(500, 260));
    QVERIFY(table);
    table->setMainCellAsSelection(Range(0, 0, RangeIndexType::MODEL));
    for (int i = 0; i < 30; ++i)
        QVERIFY(callSlot(*window, "commandSelectDown"));
    QVERIFY(isRowShown(table, 30));
    QVERIFY(!isRowShown(table, 0));

    table->verticalScrollBar()->setValue(0);
    QVERIFY(!isRowShown(table, 29));
    QVERIFY(callSlot(*window, "commandSelectUp"));
    QVERIFY(isRowShown(table, 29));
    QCOMPARE(table->getModel()->findBottomOccupiedRow(true), 29);
}

void TestSelectionSlots::readOnlyBlockMoves_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<bool>("read_only");
    QTest::addColumn<QPoint>("main_after");

    // (column, row) as (x, y), from the main cell at (1, 3); data in rows 0
    // to 29, with columns 0-4 and 6-9 filled and column 5 empty, and rows
    // 10 and 20 empty.
    QTest::newRow("down, read-only") << QByteArray("commandMoveSelectionDownByABlock") << true << QPoint(1, 29);
    QTest::newRow("up, read-only") << QByteArray("commandMoveSelectionUpByABlock") << true << QPoint(1, 0);
    QTest::newRow("right, read-only") << QByteArray("commandMoveSelectionRightByABlock") << true << QPoint(4, 3);
    QTest::newRow("down, editable") << QByteArray("commandMoveSelectionDownByABlock") << false << QPoint(1, 9);
    QTest::newRow("right, editable") << QByteArray("commandMoveSelectionRightByABlock") << false << QPoint(4, 3);
}

void TestSelectionSlots::readOnlyBlockMoves()
{
    QFETCH(QByteArray, slot);
    QFETCH(bool, read_only);
    QFETCH(QPoint, main_after);

    QStringList lines;
    for (int row = 0; row < 30; ++row) {
        bool const empty_row = row == 10 || row == 20;
        QStringList cells;
        for (int col = 0; col < 10; ++col)
            cells << (empty_row || col == 5 ? QString() : QStringLiteral("v"));
        lines << cells.join(QLatin1Char('|'));
    }
    TableView* table = shownTable(lines);
    QVERIFY(table);
    table->setNumBufferRows(1);
    if (read_only) {
        ViewTestAccess::setReadOnly(*table, true);
        access(*table->getModel()).readOnly() = true;
        table->getModel()->enforceTableSize();
        window->addContext(Context::READ_ONLY);
    }
    QCOMPARE(table->getModel()->rowCount(), read_only ? 30 : 31);
    table->setMainCellAsSelection(Range(3, 1, RangeIndexType::MODEL));
    QVERIFY(callSlot(*window, slot));
    const Range main = table->getModel()->mainCell;
    QCOMPARE(QPoint(main.col, main.row), main_after);
    QVERIFY(isRowShown(table, main.row));
}

// Scrolling shows the last model row, not the buffer rows after it.
void TestSelectionSlots::scrollToBottomStopsAtLastModelRow()
{
    TableView* table = shownTable(FilledModel::gridLines(10, 3), QSize(500, 220));
    QVERIFY(table);
    table->setNumBufferRows(2);
    TableModel* model = table->getModel();
    QCOMPARE(model->rowCountModel(), 10);
    QCOMPARE(model->rowCount(), 12);
    SlotTest::select(table, "t1.0-2.1*0.0");
    const QString selection = SlotTest::selection(table);
    QVERIFY(!isRowShown(table, 9));
    QVERIFY(callSlot(*window, "commandScrollToBottom"));
    QVERIFY(isRowShown(table, 9));
    QCOMPARE(SlotTest::selection(table), selection);
    QVERIFY(callSlot(*window, "commandScrollToTop"));
    QCOMPARE(table->verticalScrollBar()->value(), 0);
    QCOMPARE(SlotTest::selection(table), selection);
}

void TestSelectionSlots::scrollToEndsOfAnEmptyTable()
{
    TableView* table = shownTable({});
    QVERIFY(table);
    QCOMPARE(table->getModel()->rowCountModel(), 0);
    QVERIFY(callSlot(*window, "commandScrollToBottom"));
    QVERIFY(callSlot(*window, "commandScrollToFarRight"));
    QCOMPARE(table->verticalScrollBar()->value(), 0);
    QCOMPARE(table->horizontalScrollBar()->value(), 0);
}

// One screen is 90 % of the viewport; scrolling leaves the main cell and the
// selection, going moves the main cell and makes it the selection.
void TestSelectionSlots::scrollKeepsMainCellGoMovesIt()
{
    TableView* table = shownTable(FilledModel::gridLines(200, 4));
    QVERIFY(table);
    SlotTest::select(table, "t1.0-2.1*0.0");
    const QString selection = SlotTest::selection(table);
    QVERIFY(callSlot(*window, "commandScrollDownOneScreen"));
    int const scrolled = table->verticalScrollBar()->value();
    QVERIFY(scrolled > 0);
    QVERIFY(std::abs(scrolled - table->viewport()->height() * 9 / 10) <= table->rowHeight(0));
    QCOMPARE(SlotTest::selection(table), selection);
    QVERIFY(callSlot(*window, "commandScrollUpOneScreen"));
    QCOMPARE(table->verticalScrollBar()->value(), 0);

    QVERIFY(callSlot(*window, "commandGoDownOneScreen"));
    const Range main = table->getModel()->mainCell;
    QVERIFY(main.row > 2);
    QCOMPARE(SlotTest::selection(table), QStringLiteral("c%1.%2*").arg(main.row).arg(main.col));
}

void TestSelectionSlots::entireRowsHeaderExcludedStartAfterHeaderColumns()
{
    TableView* table = shownTable(FilledModel::gridLines(8, 5));
    QVERIFY(table);
    table->setNumberOfHeaderRows(2, false);
    table->setNumberOfHeaderColumns(1, false);
    SlotTest::select(table, "c3.2* c5.4");
    QVERIFY(callSlot(*window, "commandSelectEntireRowsHeaderExcluded"));
    RangeVector const& selection = table->getModel()->selection;
    QCOMPARE(selection.size(), std::size_t(2));
    for (Range const& range : selection) {
        QCOMPARE(range.type, RangeType::ROW);
        QCOMPARE(range.col, 1);
    }
    QCOMPARE(table->getModel()->mainCell.row, 3);
    QCOMPARE(table->getUndoStack()->count(), 0);
}

void TestSelectionSlots::selectDuplicateRowsWithoutAny()
{
    TableView* table = shownTable(FilledModel::gridLines(5, 3));
    QVERIFY(table);
    SlotTest::select(table, "c2.1*");
    QVERIFY(callSlot(*window, "commandSelectDuplicateRows"));
    QVERIFY(callSlot(*window, "commandSelectDuplicateColumns"));
    QCOMPARE(table->getUndoStack()->count(), 0);
}

// The rows after the header that were not selected become the selection.
void TestSelectionSlots::invertSelectionByRows()
{
    TableView* table = shownTable(FilledModel::gridLines(5, 3));
    QVERIFY(table);
    SlotTest::select(table, "r2.0*1");
    QVERIFY(callSlot(*window, "commandInvertSelectionByRowsHeaderExcluded"));
    std::vector<int> rows;
    for (Range const& range : table->getModel()->selection) {
        for (int row = range.row; row <= lastRowIn(range, table->getModel()->rowCountModel()); ++row)
            rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    QCOMPARE(rows, (std::vector<int> {1, 3, 4}));
}

void TestSelectionSlots::selectionThatCannotFitIsRefused_data()
{
    QTest::addColumn<QString>("slot");
    QTest::newRow("invert by rows") << "commandInvertSelectionByRowsHeaderExcluded";
    QTest::newRow("invert by columns") << "commandInvertSelectionByColumnsHeaderExcluded";
    QTest::newRow("duplicate rows") << "commandSelectDuplicateRows";
}

// A command that selects cells one by one weighs the selection before it
// makes it: without room it is refused with the memory message and the
// selection stays; with room it goes through.
void TestSelectionSlots::selectionThatCannotFitIsRefused()
{
    QFETCH(QString, slot);
    TableView* table = shownTable({"h,h,h", "a,b,c", "d,e,f", "a,b,c", "d,e,f"});
    QVERIFY(table);
    SlotTest::select(table, "c2.1*");
    TableModel* model = table->getModel();
    RangeVector const before = model->selection;
    SaveTest::BoxAnswers boxes;
    MemoryGuard::setAvailableBytesForTesting(0);
    QVERIFY(callSlot(*window, slot.toLatin1().constData()));
    MemoryGuard::setAvailableBytesForTesting(-1);
    QCOMPARE(boxes.texts.size(), 1);
    // Without any room, the search for repeated lines that comes before
    // their selection may be the step refused.
    bool const refused = boxes.texts[0].startsWith(QStringLiteral("Not enough memory to select these cells"))
        || (slot == QLatin1String("commandSelectDuplicateRows")
            && boxes.texts[0].startsWith(QStringLiteral("Not enough memory to select the repeated lines")));
    QVERIFY2(refused, qPrintable(boxes.texts[0]));
    QCOMPARE(model->selection.size(), before.size());
    QCOMPARE(model->mainCell.row, 2);
    QCOMPARE(model->mainCell.col, 1);
    QVERIFY(model->isCellSelected(2, 1));
    QVERIFY(!model->isCellSelected(3, 1));

    QVERIFY(callSlot(*window, slot.toLatin1().constData()));
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY(!model->isCellSelected(2, 1));
}

void TestSelectionSlots::stepOverManyScatteredCellsIsWeighed_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cols");
    QTest::addColumn<QString>("selection");
    // A cell that the step selects once it has room.
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    // A step of a line across the axis over many lines adds a range per line
    // stepped onto (a lone cell grows by one block over them).
    QTest::newRow("up by a block from a lone row")
        << "commandSelectUpByABlock" << 3000 << 3 << "t1.0-3.0*0.0 r2999.0" << 1000 << 2;
    QTest::newRow("left by a block from a lone column")
        << "commandSelectLeftByABlock" << 3 << 3000 << "t0.1-0.3*0.0 k0.2999" << 2 << 1000;
    // Staggered cells leave each line across a stretch of its own: the
    // inverse is a range or two per line (a block over lines that stretch
    // alike is one range).
    QStringList down;
    QStringList across;
    for (int line = 0; line < 3000; ++line) {
        down << QStringLiteral("c%1.%2%3").arg(line).arg(line % 3).arg(line == 0 ? "*" : "");
        across << QStringLiteral("c%1.%2%3").arg(line % 3).arg(line).arg(line == 0 ? "*" : "");
    }
    QTest::newRow("invert by columns of staggered cells")
        << "commandInvertSelectionByColumnsHeaderExcluded" << 3000 << 3 << down.join(u' ') << 1500 << 1;
    QTest::newRow("invert by rows of staggered cells")
        << "commandInvertSelectionByRowsHeaderExcluded" << 3 << 3000 << across.join(u' ') << 1 << 1500;
}

// A step that turns a few scattered ranges into thousands of cell ranges is
// weighed by the ranges it will make: refused with the memory message, the
// selection and the keyboard extension as they were; with room it goes
// through.
void TestSelectionSlots::stepOverManyScatteredCellsIsWeighed()
{
    QFETCH(QString, slot);
    QFETCH(int, rows);
    QFETCH(int, cols);
    QFETCH(QString, selection);
    QFETCH(int, row);
    QFETCH(int, col);
    TableView* table = shownTable(FilledModel::gridLines(rows, cols));
    QVERIFY(table);
    SlotTest::select(table, selection);
    TableModel* model = table->getModel();
    RangeVector const before = model->selection;
    auto const history = access(*model).shiftSelectHistory();
    SaveTest::BoxAnswers boxes;
    // Room for a few hundred cell ranges, not thousands.
    MemoryGuard::setAvailableBytesForTesting(256 << 10);
    callSlot(*window, slot.toLatin1().constData());
    MemoryGuard::setAvailableBytesForTesting(-1);
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts[0].startsWith(QStringLiteral("Not enough memory to select these cells")),
             qPrintable(boxes.texts[0]));
    QCOMPARE(model->selection.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        QVERIFY(model->selection[i] == before[i]);
        QCOMPARE(model->selection[i].end_row, before[i].end_row);
        QCOMPARE(model->selection[i].end_col, before[i].end_col);
    }
    QVERIFY(access(*model).shiftSelectHistory() == history);
    QVERIFY(!model->isCellSelected(row, col));

    callSlot(*window, slot.toLatin1().constData());
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY(model->isCellSelected(row, col));
}

void TestSelectionSlots::inversionWeighsWhatItBuilds_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("selection");
    // Blocks with a set end, which the inversion walks cell by cell, beside
    // single cells.
    QTest::newRow("by rows") << "commandInvertSelectionByRowsHeaderExcluded"
                             << "t0.0-1499.119*0.0 c1700.150 c1900.199";
    QTest::newRow("by columns") << "commandInvertSelectionByColumnsHeaderExcluded"
                                << "t0.0-1499.119*0.0 c1700.150 c1900.199";
}

// An inversion that takes much memory weighs no less than it takes: given
// room for a little less than its measured peak (and the guard's margin),
// it is refused with the memory message before it builds, and the selection
// stays.
void TestSelectionSlots::inversionWeighsWhatItBuilds()
{
    QFETCH(QString, slot);
    QFETCH(QString, selection);
    TableView* table = shownTable(FilledModel::gridLines(2000, 200));
    QVERIFY(table);
    TableModel* model = table->getModel();
    SlotTest::select(table, selection);
    RangeVector const before = model->selection;
    std::optional<PeakResident> measure;
    measure.emplace();
    QVERIFY(measure->active());
    QVERIFY(callSlot(*window, slot.toLatin1().constData()));
    std::int64_t const peak = measure->grownBytes();
    QVERIFY(!model->isCellSelected(0, 0));
    // A few ranges for the inverse, as a step can make it, take too little
    // to tell from the allocator's noise: nothing to weigh.
    if (peak < (std::int64_t(4) << 20))
        return;

    SlotTest::select(table, selection);
    SaveTest::BoxAnswers boxes;
    measure.emplace();
    MemoryGuard::setAvailableBytesForTesting(MemoryGuard::withMargin(peak) - 1);
    callSlot(*window, slot.toLatin1().constData());
    MemoryGuard::setAvailableBytesForTesting(-1);
    std::int64_t const growth = measure->grownBytes();
    QVERIFY2(boxes.texts.size() == 1,
             qPrintable(QStringLiteral("went on with room for less than its peak of %1 KiB").arg(peak / 1024)));
    QVERIFY2(boxes.texts[0].startsWith(QStringLiteral("Not enough memory to select these cells")),
             qPrintable(boxes.texts[0]));
    QCOMPARE(model->selection.size(), before.size());
    QVERIFY(model->isCellSelected(0, 0));
    QVERIFY2(growth < (std::int64_t(1) << 20), qPrintable(QStringLiteral("grew by %1 KiB").arg(growth / 1024)));
}

void TestSelectionSlots::inversionOfFewRangesNeedsLittleRoom_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("selection");
    // A cell the inverse selects, and one it leaves.
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("leftRow");
    QTest::addColumn<int>("leftCol");
    QTest::newRow("by rows, the first half of the rows") << "commandInvertSelectionByRowsHeaderExcluded"
                                                         << "t0.0-99999.2*0.0" << 150000 << 1 << 5 << 1;
    QTest::newRow("by rows, a block of the middle") << "commandInvertSelectionByRowsHeaderExcluded"
                                                    << "t50000.1-149999.1*50000.1" << 150000 << 1 << 60000 << 1;
    QTest::newRow("by columns, the first two columns") << "commandInvertSelectionByColumnsHeaderExcluded"
                                                       << "t0.0-199999.1*0.0" << 150000 << 2 << 150000 << 1;
    QTest::newRow("by rows, a lone cell") << "commandInvertSelectionByRowsHeaderExcluded"
                                          << "c100000.1*" << 150000 << 1 << 100000 << 1;
}

// An inversion on a long table whose inverse is a few ranges needs room for
// those ranges, not for a record of every line: with a little room it goes
// through.
void TestSelectionSlots::inversionOfFewRangesNeedsLittleRoom()
{
    QFETCH(QString, slot);
    QFETCH(QString, selection);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(int, leftRow);
    QFETCH(int, leftCol);
    TableView* table = shownTable(FilledModel::gridLines(200'000, 3));
    QVERIFY(table);
    TableModel* model = table->getModel();
    SlotTest::select(table, selection);
    SaveTest::BoxAnswers boxes;
    MemoryGuard::setAvailableBytesForTesting(256 << 10);
    callSlot(*window, slot.toLatin1().constData());
    MemoryGuard::setAvailableBytesForTesting(-1);
    QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join(QStringLiteral(" | "))));
    QVERIFY(model->isCellSelected(row, col));
    QVERIFY(!model->isCellSelected(leftRow, leftCol));
}

QTEST_MAIN(TestSelectionSlots)
#include "tst_selectionslots.moc"
