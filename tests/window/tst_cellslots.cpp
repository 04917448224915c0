/*
 * Calls the main window's cell command slots by name and checks the cells they leave, the question
 * they pose in the launcher and the window fields they set. A new MainWindow is made for each data
 * row; fixture() adds a 4 x 4 table, a selection written in a short notation is applied, and
 * callSlot() runs the slot. Slots that edit at once are compared by cells and undo steps, those
 * that ask by the launcher's title and an unchanged table. joinDecisionMatchesCellExpansion()
 * works on bare models instead and compares two ways of reaching the same decision over random
 * selections.
 */
#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>

#include <algorithm>
#include <random>

#include "commanddecisions.h"
#include "launcher.h"
#include "slottestutil.h"
#include "windowtestaccess.h"

using SlotTest::addTableOf;
using SlotTest::callSlot;

// The command slots that edit cell contents, on a 4 x 4 table: each edits
// through its operation as one undo step, and the few that decide before
// their call (joins, Markdown and HTML copies, the ID column, the date and
// split slots) decide as the selection and the table say.
class TestCellSlots : public QObject {
    Q_OBJECT

private slots:
    // Runs before init() makes the first window. If it fails, Qt Test runs none of the test
    // functions.
    void initTestCase() { QVERIFY(WindowTest::useTestAppData()); }
    void init();
    void cleanup();

    void withoutTableEverySlotReturnsFalse_data();
    void withoutTableEverySlotReturnsFalse();
    void editsAreOneUndoStep_data();
    void editsAreOneUndoStep();
    void copyThenPaste();
    void joinAsksOnlyWithTwoCellsInALine_data();
    void joinAsksOnlyWithTwoCellsInALine();
    void joinDecisionMatchesCellExpansion();
    void splitSetsMoveRestOfRow_data();
    void splitSetsMoveRestOfRow();
    void markupCopyAsksAboutHeaderBelowIt_data();
    void markupCopyAsksAboutHeaderBelowIt();
    void idColumnIsUpdatedWithoutAsking_data();
    void idColumnIsUpdatedWithoutAsking();
    void prependAndAppendAskByTheSelection_data();
    void prependAndAppendAskByTheSelection();
    void dateTimeSlotsKeepTheCommandTime();

private:
    // h1..h4 over three rows of data.
    TableView* fixture();
    // The title of the question the launcher poses; "(none)" without one.
    QString posedTitle() const;

    QPointer<MainWindow> window;
};

// Qt Test calls this before each test function and, where there is a data function, before each of
// its rows. A question posed or a field set in one row therefore cannot reach the next.
void TestCellSlots::init()
{
    window = new MainWindow;
}

// Runs after a failed row too, so windows do not pile up. If the window is gone already the
// QPointer gives null, and deleting null does nothing.
void TestCellSlots::cleanup()
{
    delete window.data();
}

// The launcher pointer is null until a question has been posed, so it is tested before its title
// label is read.
QString TestCellSlots::posedTitle() const
{
    return access(*window).launcher() ? access(*window).launcher()->getTitleLabel()->text() : QStringLiteral("(none)");
}

// The cells carry the cases the edits need: spaces around a, leading zeros in 007, a space inside
// b c, a lone 0 at (2, 1) and an empty cell at (2, 3). Changing one of them changes the expected
// texts in the data rows.
TableView* TestCellSlots::fixture()
{
    return addTableOf(*window, {"h1|h2|h3|h4", " a |007|b c|d", "e|0|f|", "g|h|i|j"});
}

void TestCellSlots::withoutTableEverySlotReturnsFalse_data()
{
    QTest::addColumn<QByteArray>("slot");
    // The slot name doubles as the row name, so a failure report names the slot concerned.
    for (char const* slot : {"commandCopyCells",
                             "commandCopyCellsWithHeader",
                             "commandCutCells",
                             "commandPasteCells",
                             "commandPasteCellsSpecial",
                             "commandClearCellContentsNavigate",
                             "commandTrimSelectedCells",
                             "commandRemoveLeadingZeros",
                             "commandCopyMainCellContentsToAllSelectedCells",
                             "commandTransposeSelectedCells",
                             "commandMoveCellContentsUp",
                             "commandMoveCellContentsDown",
                             "commandMoveCellContentsLeft",
                             "commandMoveCellContentsRight",
                             "commandMoveCellContentsTo",
                             "commandDuplicateCellContentsTo",
                             "commandZeroFillWholeNumbers",
                             "commandSetNumberOfDecimals",
                             "commandConvertNumberFormat",
                             "commandConvertDateTimeFormat",
                             "commandPlaceCurrentDateTimeStampNowInSelectedCells",
                             "commandFillSelectedCellsWithUuidGuid",
                             "commandFillSelectedCellsWithSeries",
                             "commandRandomIntegersInSelectedCells",
                             "commandRandomDecimalsFloatsInSelectedCells",
                             "commandKeepOnlyLeftPartOfSelectedCells",
                             "commandKeepOnlyMiddlePartOfSelectedCells",
                             "commandKeepOnlyRightPartOfSelectedCells",
                             "commandParseSelectedCellContentsAsTable",
                             "commandPrependCellContents",
                             "commandAppendCellContents",
                             "commandAddOrUpdateIdColumn",
                             "commandSplitSelectedCellsHorizontally",
                             "commandSplitSelectedCellsHorizontallyMoveRestOfRowRight",
                             "commandSplitSelectedCellsVertically",
                             "commandJoinSelectedCellsHorizontally",
                             "commandJoinSelectedCellsHorizontallyMoveRestOfRowLeft",
                             "commandJoinSelectedCellsVertically",
                             "commandReshapeSelectedCellsRowWise",
                             "commandReshapeSelectedCellsColumnWise",
                             "commandFollowSelectedHyperlinks",
                             "commandWebSearchForSelectedTerms",
                             "commandWebSearchForSelectedPlacesInMap",
                             "commandEmailSelectedEmailAddresses",
                             "commandCopyCellsToMarkdown",
                             "commandCopyCellsToHtml"})
        QTest::newRow(slot) << QByteArray(slot);
}

// The pane without a table: nothing is posed, no window field changes.
void TestCellSlots::withoutTableEverySlotReturnsFalse()
{
    QFETCH(QByteArray, slot);
    // The pane of a new window has a table from the start, so it must be taken out to reach the
    // state without one.
    TableView* table = access(*window).current_pane_view()->activeTable();
    QVERIFY(table);
    access(*window).current_pane_view()->removeTable(table);
    QVERIFY(!access(*window).current_pane_view()->activeTable());
    // Both fields get values that a slot running too far would change: the in-place split and join
    // slots would store false, and the date slots would store the current time instead of this
    // moment in 2020.
    access(*window).move_rest_of_row() = true;
    const QDateTime moment(QDate(2020, 1, 2), QTime(3, 4, 5));
    access(*window).prompt_date_time() = moment;

    // Starts as true, so the false checked below has to come from the slot. The call is checked
    // separately from its result because callSlot() gives false both for a slot that returned
    // false and for one that could not be called, which would let a misspelled name pass.
    bool result = true;
    QVERIFY(QMetaObject::invokeMethod(window, slot.constData(), Qt::DirectConnection, Q_RETURN_ARG(bool, result),
                                      Q_ARG(QString, QString())));
    QVERIFY(!result);
    QVERIFY(!access(*window).launcher());
    QVERIFY(access(*window).move_rest_of_row());
    QCOMPARE(access(*window).prompt_date_time(), moment);
}

// In the selections, c3.3 is the cell in row 3, column 3; t1.0-1.3 is the block from (1, 0) to (1,
// 3); k1.1-2 is column 1 from row 1 to row 2; and r1.0 is row 1 from column 0. The star marks the
// range with the main cell, and numbers after it count from the start of that range, so
// t1.0-1.3*0.0 has its main cell at (1, 0).
void TestCellSlots::editsAreOneUndoStep_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("cells");

    QTest::newRow("trim") << QByteArray("commandTrimSelectedCells") << "t1.0-1.3*0.0"
                          << "h1|h2|h3|h4/a|007|b c|d/e|0|f|/g|h|i|j";
    // 007 at (1, 1) becomes 7, while the 0 at (2, 1) stays: a cell of zeros is not emptied.
    QTest::newRow("leading zeros") << QByteArray("commandRemoveLeadingZeros") << "k1.1-2*0"
                                   << "h1|h2|h3|h4/ a |7|b c|d/e|0|f|/g|h|i|j";
    // The main cell (1, 0) is copied with its spaces, to the rest of its own range and also to the
    // separately selected cell (3, 3).
    QTest::newRow("main cell to all") << QByteArray("commandCopyMainCellContentsToAllSelectedCells")
                                      << "t1.0-1.2*0.0 c3.3"
                                      << "h1|h2|h3|h4/ a | a | a |d/e|0|f|/g|h|i| a ";
    // Mirrors the 2 x 2 block on its diagonal: 007 at (1, 1) and e at (2, 0) change places, while
    // the cells at (1, 0) and (2, 1) stay.
    QTest::newRow("transpose cells") << QByteArray("commandTransposeSelectedCells") << "t1.0-2.1*0.0"
                                     << "h1|h2|h3|h4/ a |e|b c|d/007|0|f|/g|h|i|j";
    QTest::newRow("clear") << QByteArray("commandClearCellContentsNavigate") << "c3.3* c1.0"
                           << "h1|h2|h3|h4/|007|b c|d/e|0|f|/g|h|i|";
    // A one-step move trades places with the neighbouring cell.
    QTest::newRow("move down") << QByteArray("commandMoveCellContentsDown") << "c1.2*"
                               << "h1|h2|h3|h4/ a |007|f|d/e|0|b c|/g|h|i|j";
    QTest::newRow("move up") << QByteArray("commandMoveCellContentsUp") << "c2.0*"
                             << "h1|h2|h3|h4/e|007|b c|d/ a |0|f|/g|h|i|j";
    QTest::newRow("move left") << QByteArray("commandMoveCellContentsLeft") << "c3.3*"
                               << "h1|h2|h3|h4/ a |007|b c|d/e|0|f|/g|h|j|i";
    // An empty neighbour is traded like a filled one: f goes to (2, 3) and leaves (2, 2) empty.
    QTest::newRow("move right") << QByteArray("commandMoveCellContentsRight") << "c2.2*"
                                << "h1|h2|h3|h4/ a |007|b c|d/e|0||f/g|h|i|j";
    QTest::newRow("upper case") << QByteArray("commandUpperCase") << "r1.0*0"
                                << "h1|h2|h3|h4/ A |007|B C|D/e|0|f|/g|h|i|j";
    // Unlike a move, this keeps the source: g stays at (3, 0) and replaces the h at (3, 1).
    QTest::newRow("duplicate right") << QByteArray("commandDuplicateSelectedCellContentsRight") << "c3.0*"
                                     << "h1|h2|h3|h4/ a |007|b c|d/e|0|f|/g|g|i|j";
}

// Redo, undo and redo again give the same table, and undo gives back the
// table as it was, selection and main cell included.
void TestCellSlots::editsAreOneUndoStep()
{
    QFETCH(QByteArray, slot);
    QFETCH(QString, selection);
    QFETCH(QString, cells);

    // The helper expects an undo count of exactly 1. That works because building the table and
    // selecting in it leave the undo stack empty.
    TableView* table = fixture();
    SlotTest::select(table, selection);
    SlotTest::verifyOneUndoStep(*window, table, slot, cells);
}

// The offscreen platform's clipboard lives in this process.
void TestCellSlots::copyThenPaste()
{
    TableView* table = fixture();
    SlotTest::select(table, "c1.2*");
    QVERIFY(callSlot(*window, "commandCopyCells"));
    // trimmed() lets the comparison ignore white space around the copied text, such as a line
    // break at its end.
    QCOMPARE(QGuiApplication::clipboard()->text().trimmed(), QStringLiteral("b c"));
    // Copying is no edit. Paste and cut add one step each, so the count goes from 0 to 1 to 2
    // through this test.
    QCOMPARE(table->getUndoStack()->count(), 0);
    SlotTest::select(table, "c3.0*");
    QVERIFY(callSlot(*window, "commandPasteCells"));
    QCOMPARE(SlotTest::cells(table), QStringLiteral("h1|h2|h3|h4/ a |007|b c|d/e|0|f|/b c|h|i|j"));
    QCOMPARE(table->getUndoStack()->count(), 1);
    SlotTest::select(table, "c2.0*");
    // Replaces the b c on the clipboard with e and empties (2, 0), both seen in the checks that
    // follow.
    QVERIFY(callSlot(*window, "commandCutCells"));
    QCOMPARE(QGuiApplication::clipboard()->text().trimmed(), QStringLiteral("e"));
    QCOMPARE(SlotTest::cells(table), QStringLiteral("h1|h2|h3|h4/ a |007|b c|d/|0|f|/b c|h|i|j"));
    QCOMPARE(table->getUndoStack()->count(), 2);
}

// Where a horizontal slot asks, move_before is the opposite of the value it stores, so the write
// shows. Where nothing can be joined, it is again the opposite of what the slot would have stored,
// and must survive. The vertical slot is run with both values and keeps each.
void TestCellSlots::joinAsksOnlyWithTwoCellsInALine_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<bool>("move_before");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("move_after");

    const QByteArray h("commandJoinSelectedCellsHorizontally");
    const QByteArray left("commandJoinSelectedCellsHorizontallyMoveRestOfRowLeft");
    const QByteArray v("commandJoinSelectedCellsVertically");
    QTest::newRow("main cell only") << h << "c1.1*" << true << false << true;
    QTest::newRow("one cell in each row") << h << "c1.1* c2.2 c3.0" << true << false << true;
    // Column 1 from row 0 down has one cell in each row, so joining by rows finds no pair. The
    // same selection further below does ask when joined vertically.
    QTest::newRow("whole column, by rows") << h << "k0.1*0" << true << false << true;
    QTest::newRow("two cells in a row") << h << "t1.1-1.2*0.0" << true << true << false;
    // The cells need not touch: (1, 1) and (1, 3) count as two in one row although (1, 2) between
    // them is not selected.
    QTest::newRow("apart in one row") << h << "c1.1* c1.3" << true << true << false;
    // Rows 0 to 2 of column 1 and rows 2 to 3 of column 2 share row 2, which therefore holds two
    // selected cells. In the next case the first range ends at row 1, and no row holds two.
    QTest::newRow("overlapping rows") << h << "k0.1-2*1 k2.2-3" << true << true << false;
    QTest::newRow("rows apart") << h << "k0.1-1*1 k2.2-3" << true << false << true;
    QTest::newRow("move rest left") << left << "t1.1-1.2*0.0" << false << true << true;
    QTest::newRow("move rest left, nothing") << left << "c1.1*" << false << false << false;
    QTest::newRow("vertical, one row") << v << "t1.0-1.3*0.0" << true << false << true;
    QTest::newRow("vertical, whole column") << v << "k0.1*0" << true << true << true;
    QTest::newRow("vertical, leaves the field") << v << "c1.1* c2.1" << false << true << false;
}

// A join that finds nothing to join asks nothing and says so; one that asks
// has its move-rest-of-row field set first (the vertical one leaves it).
void TestCellSlots::joinAsksOnlyWithTwoCellsInALine()
{
    QFETCH(QByteArray, slot);
    QFETCH(QString, selection);
    QFETCH(bool, move_before);
    QFETCH(bool, result);
    QFETCH(bool, move_after);

    TableView* table = fixture();
    SlotTest::select(table, selection);
    access(*window).move_rest_of_row() = move_before;
    const QString before = SlotTest::snapshot(table);
    QCOMPARE(callSlot(*window, slot), result);
    QCOMPARE(access(*window).move_rest_of_row(), move_after);
    // The slot returns true exactly when it poses the question, so the expected result also
    // decides the expected title.
    QCOMPARE(posedTitle(), result ? QStringLiteral("Type in a Separator:") : QStringLiteral("(none)"));
    // The join itself waits for the separator, so cells, selection and main cell are still as they
    // were.
    QCOMPARE(SlotTest::snapshot(table), before);
    QCOMPARE(table->getUndoStack()->count(), 0);
}

// The decision from the ranges' extents agrees with the model's expansion of
// the same ranges into cells, for random selections of every range type,
// starting and ending inside and beyond the table.
void TestCellSlots::joinDecisionMatchesCellExpansion()
{
    // With a fixed seed a failing round comes back on the next run. The generator's numbers are
    // laid down by the C++ standard but the distribution's are not, so another standard library
    // may draw other selections.
    std::mt19937 random(20261214);
    auto number = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (int round = 0; round < 3000; ++round) {
        int const rows = number(1, 6);
        int const cols = number(1, 6);
        auto model = FilledModel::grid(rows, cols);
        RangeVector ranges;
        // 0 is drawn as well, so an empty selection is among the cases.
        int const count = number(0, 4);
        for (int i = 0; i < count; ++i) {
            // The type is drawn by its number, so the bounds have to follow RangeType if its
            // values change.
            const RangeType type = RangeType(number(0, 3));
            Range range(type, RangeIndexType::MODEL);
            // The start can lie past the end of the table: with 3 rows the last index is 2, and
            // rows up to 4 are drawn.
            range.row = number(0, rows + 1);
            range.col = number(0, cols + 1);
            // About half of the ranges get an end of their own; the others keep the one the Range
            // constructor gave them. Since -1 can be drawn, an end may lie just before its start,
            // as with row 2 and end_row 1, and both ways of deciding must agree on such a range
            // too.
            if (number(0, 1)) {
                range.end_row = range.row + number(-1, 3);
                range.end_col = range.col + number(-1, 3);
            }
            ranges.push_back(range);
        }
        for (Axis axis : {Axis::HORIZONTAL, Axis::VERTICAL}) {
            std::vector<RangeVector> groups;
            // The expansion works on a copy, so the decision and the failure message below use the
            // ranges exactly as they were drawn.
            RangeVector copy = ranges;
            if (axis == Axis::HORIZONTAL)
                model->getCellArrayByRows(groups, copy, false, false);
            else
                model->getCellArrayByCols(groups, copy, false, false);
            // Each group holds the selected cells of one row or one column, so a group of two or
            // more means that there is something to join.
            bool const expanded =
                std::any_of(groups.begin(), groups.end(), [](RangeVector const& group) { return group.size() > 1; });
            // This side gets only the ranges, the size of the table and the axis; it never sees
            // the expanded cells.
            bool const decided = CommandDecisions::hasLineWithSeveralCells(ranges, model->rowCountModel(),
                                                                           model->columnCountModel(), axis);
            // The message carries the table size, the ranges and the axis, which is enough to
            // rebuild the failing case without the random numbers.
            if (decided != expanded)
                QFAIL(qPrintable(QStringLiteral("%1 x %2, %3, axis %4: decided %5")
                                     .arg(rows)
                                     .arg(cols)
                                     .arg(ModelTest::formatRanges(ranges))
                                     .arg(int(axis))
                                     .arg(decided)));
        }
    }
}

// The horizontal slots start from the opposite of the value they store, so the write is seen. The
// vertical slot must leave the field alone, which takes both values to show.
void TestCellSlots::splitSetsMoveRestOfRow_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<bool>("move_before");
    QTest::addColumn<bool>("move_after");

    const QByteArray h("commandSplitSelectedCellsHorizontally");
    const QByteArray right("commandSplitSelectedCellsHorizontallyMoveRestOfRowRight");
    const QByteArray v("commandSplitSelectedCellsVertically");
    QTest::newRow("in place, was set") << h << true << false;
    QTest::newRow("move right, was clear") << right << false << true;
    QTest::newRow("vertical keeps set") << v << true << true;
    QTest::newRow("vertical keeps clear") << v << false << false;
}

void TestCellSlots::splitSetsMoveRestOfRow()
{
    QFETCH(QByteArray, slot);
    QFETCH(bool, move_before);
    QFETCH(bool, move_after);

    TableView* table = fixture();
    SlotTest::select(table, "c1.2*");
    access(*window).move_rest_of_row() = move_before;
    QVERIFY(callSlot(*window, slot));
    // The field has to be right by the time the slot returns, although nothing has been split yet,
    // as the empty undo stack shows.
    QCOMPARE(access(*window).move_rest_of_row(), move_after);
    QCOMPARE(table->getUndoStack()->count(), 0);
}

// The question comes only when there are header rows and the whole selection lies below them. With
// two header rows, which are rows 0 and 1, a block from row 2 on asks, while a cell in row 1 is
// copied at once.
void TestCellSlots::markupCopyAsksAboutHeaderBelowIt_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<int>("header_rows");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<bool>("asks");

    for (QByteArray slot : {QByteArray("commandCopyCellsToMarkdown"), QByteArray("commandCopyCellsToHtml")}) {
        // Cuts off the shared beginning of the slot names, so commandCopyCellsToMarkdown gives
        // Markdown for the row names.
        const QByteArray name = slot.mid(int(qstrlen("commandCopyCellsTo")));
        QTest::newRow((name + ", no header rows").constData()) << slot << 0 << "c2.0*" << false;
        QTest::newRow((name + ", selection in the header").constData()) << slot << 1 << "c0.0*" << false;
        // Column 1 from row 0, with its main cell in row 2. The main cell is below the header, but
        // the range takes in row 0, so the extent of the selection decides and not the main cell.
        QTest::newRow((name + ", reaching into the header").constData()) << slot << 1 << "k0.1*2" << false;
        QTest::newRow((name + ", below one header row").constData()) << slot << 1 << "c1.0*" << true;
        QTest::newRow((name + ", below two header rows").constData()) << slot << 2 << "t2.1-3.2*0.0" << true;
        QTest::newRow((name + ", second of two header rows").constData()) << slot << 2 << "c1.0*" << false;
    }
}

// Asking poses the header question; copying at once writes the clipboard.
void TestCellSlots::markupCopyAsksAboutHeaderBelowIt()
{
    QFETCH(QByteArray, slot);
    QFETCH(int, header_rows);
    QFETCH(QString, selection);
    QFETCH(bool, asks);

    TableView* table = fixture();
    table->setNumberOfHeaderRows(header_rows, false);
    QCOMPARE(table->getModel()->numVisibleHeaderRows, header_rows);
    SlotTest::select(table, selection);
    // A known text tells afterwards whether the slot wrote to the clipboard: it must still be
    // there after a question and be replaced after a copy.
    const QString marker = QStringLiteral("clipboard before the copy");
    QGuiApplication::clipboard()->setText(marker);
    // The slot returns true in both cases, whether it asks or copies.
    QVERIFY(callSlot(*window, slot));
    const QString copied = QGuiApplication::clipboard()->text();
    QCOMPARE(posedTitle(), asks ? QStringLiteral("Include Header Row?") : QStringLiteral("(none)"));
    if (asks)
        QCOMPARE(copied, marker);
    else
        QVERIFY2(copied != marker && !copied.isEmpty(), qPrintable(copied));
    QCOMPARE(table->getUndoStack()->count(), 0);
}

// Only the two letters themselves, in either case, make an ID column; a leading space or further
// characters do not. The empty cells then get 8 and 9, which follow on from 7, the largest number
// present, while abc and the numbers already there stay.
void TestCellSlots::idColumnIsUpdatedWithoutAsking_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("steps");

    // The column below the label: 3, empty, abc, 7, empty.
    for (char const* label : {"ID", "Id", "iD", "id"})
        QTest::newRow(label) << label << "3|8|abc|7|9" << 1;
    for (char const* label : {" id", "ids", "id1", "identifier"})
        QTest::newRow(label) << label << "3||abc|7|" << 0;
}

// A table with its ID column gets its empty cells numbered at once; any
// other label leaves the table to the first-number question.
void TestCellSlots::idColumnIsUpdatedWithoutAsking()
{
    QFETCH(QString, label);
    QFETCH(QString, column);
    QFETCH(int, steps);

    // The label is in row 0 of column 1, with the data in rows 1 to 5.
    TableView* table = addTableOf(*window, {"a|" + label + "|c", "x|3|y", "x||y", "x|abc|y", "x|7|y", "x||y"});
    // The main cell is in column 2, so the slot has to find the ID column by its label and not by
    // the selection.
    SlotTest::select(table, "c2.2*");
    QVERIFY(callSlot(*window, "commandAddOrUpdateIdColumn"));
    QStringList ids;
    for (int row = 1; row <= 5; ++row)
        ids << table->getModel()->tableData.getValueRaw(row, 1).toString();
    QCOMPARE(ids.join(QLatin1Char('|')), column);
    // Both filled cells belong to one step, so a single undo takes the whole numbering back.
    QCOMPARE(table->getUndoStack()->count(), steps);
    QCOMPARE(posedTitle(), steps ? QStringLiteral("(none)") : QStringLiteral("First ID Number:"));
}

// The number of selected cells decides the question, not their arrangement: two cells apart and a
// whole column both lead to the choice of an option.
void TestCellSlots::prependAndAppendAskByTheSelection_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("title");

    QTest::newRow("prepend, main cell") << QByteArray("commandPrependCellContents") << "c1.1*"
                                        << "Prepend the Following Text:";
    QTest::newRow("prepend, two cells") << QByteArray("commandPrependCellContents") << "c1.1* c2.2"
                                        << "Select a Prepend Option:";
    QTest::newRow("append, main cell") << QByteArray("commandAppendCellContents") << "c2.3*"
                                       << "Append the Following Text:";
    QTest::newRow("append, a column") << QByteArray("commandAppendCellContents") << "k0.1*1"
                                      << "Select an Append Option:";
}

// With the main cell alone the text is asked for at once; with more cells
// first whether one text or a series goes in. Nothing changes until then.
void TestCellSlots::prependAndAppendAskByTheSelection()
{
    QFETCH(QByteArray, slot);
    QFETCH(QString, selection);
    QFETCH(QString, title);

    TableView* table = fixture();
    SlotTest::select(table, selection);
    // The snapshot includes the selection and the main cell, so posing the question may not move
    // those either.
    const QString before = SlotTest::snapshot(table);
    QVERIFY(callSlot(*window, slot));
    QCOMPARE(posedTitle(), title);
    QCOMPARE(SlotTest::snapshot(table), before);
    QCOMPARE(table->getUndoStack()->count(), 0);
}

// The stamp is the moment the command came, not the moment its format is
// chosen; other slots leave the stored moment alone.
void TestCellSlots::dateTimeSlotsKeepTheCommandTime()
{
    fixture();
    for (QByteArray slot : {QByteArray("commandPlaceCurrentDateTimeStampNowInSelectedCells"),
                            QByteArray("commandConvertDateTimeFormat")}) {
        // Made invalid before each slot, so the moment stored by the previous one cannot pass for
        // a new one.
        access(*window).prompt_date_time() = QDateTime();
        const QDateTime before = QDateTime::currentDateTime();
        QVERIFY(callSlot(*window, slot));
        const QDateTime after = QDateTime::currentDateTime();
        QVERIFY(access(*window).prompt_date_time().isValid());
        // The clock is read just before and just after the call, and the stored moment must lie
        // between the two readings, both ends included.
        QVERIFY(access(*window).prompt_date_time() >= before && access(*window).prompt_date_time() <= after);
    }
    // Holds what the last slot of the loop stored. The two slots that follow succeed too, but have
    // no use for a moment and must not replace it.
    const QDateTime kept = access(*window).prompt_date_time();
    QVERIFY(callSlot(*window, "commandConvertNumberFormat"));
    QVERIFY(callSlot(*window, "commandFillSelectedCellsWithUuidGuid"));
    QCOMPARE(access(*window).prompt_date_time(), kept);
}

QTEST_MAIN(TestCellSlots)
#include "tst_cellslots.moc"
