/*
 * Drags the middle mouse button across a shown table and checks which cells get filled, with what
 * text, and what the undo stack holds. The tests send mouse events to the viewport and key events
 * to the view. These are handled synchronously, so results can be compared on the next line. The
 * press picks the start cell, the moves decide how far the fill reaches, and keys rewrite the
 * filled cells at once with a counting step. After the release the whole fill counts as one undo
 * entry, or none if no cell was filled.
 */
#include <QtTest/QtTest>

#include <QtCore/QSet>
#include <QtGui/QUndoStack>
#include <QtWidgets/QApplication>

#include "numbertext.h"
#include "uuids.h"
#include "viewtestutil.h"

// Middle-button fills on the main grid, driven by mouse and key events.
class TestMiddleDrag : public QObject {
    Q_OBJECT

private slots:
    void copiesThenCountThenToggleOff();
    // Qt Test calls a slot ending in _data to get the rows for the slot of the same name; it is
    // not run as a test itself.
    void stepKeys_data();
    void stepKeys();
    void escapeReturnsToCopies();
    void uuidStartCellGetsDistinctUuids();
    void retractingRestoresCells();
    void sidewaysAfterVerticalRestoresAll();
    void oneUndoRestoresWholeFill();
    void undoDropsRowsTheFillAppended();
    void fillThatNeverLeftStartPushesNothing();
    void pressOnEmptyAreaStartsNothing();
    void readOnlyTableIsNotFilled();
};

namespace {

// Row 1, column 1 holds the start text; the rest "r<row>c<col>".
std::unique_ptr<TableView> shownView(QString const& start_text, int rows = 12, int cols = 5)
{
    // The start text is written straight into the table data, so the undo stack still has no
    // entries when the drag begins. The tests that expect a count of exactly 1 or 0 depend on
    // that.
    auto view = ViewTestUtil::makeView(rows, cols);
    view->getModel()->tableData.setValueRaw(1, 1, start_text, false);
    view->show();
    // Cell rectangles are only dependable once the window is laid out on screen. A null result
    // tells the caller that this never happened.
    if (!QTest::qWaitForWindowExposed(view.get()))
        return nullptr;
    return view;
}

// The rectangle is in viewport coordinates, the same system the mouse events use. The cell has to
// be within the visible part, or the point would miss the viewport.
QPoint middleDragCellCenter(TableView& view, int row, int col)
{
    return view.visualRect(view.model()->index(row, col)).center();
}

// The button argument names the button that caused the event, while buttons is the state after it.
// A press therefore carries the middle button in both, a move only in the second and a release
// only in the first.
void sendMiddleDragMouse(TableView& view, QEvent::Type type, QPoint pos, Qt::MouseButton button,
                         Qt::MouseButtons buttons)
{
    QWidget* port = view.viewport();
    QMouseEvent event(type, QPointF(pos), QPointF(port->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(port, &event);
}

void middlePress(TableView& view, int row, int col)
{
    sendMiddleDragMouse(view, QEvent::MouseButtonPress, middleDragCellCenter(view, row, col), Qt::MiddleButton,
                        Qt::MiddleButton);
}

void middleMove(TableView& view, int row, int col)
{
    sendMiddleDragMouse(view, QEvent::MouseMove, middleDragCellCenter(view, row, col), Qt::NoButton, Qt::MiddleButton);
}

void middleRelease(TableView& view, int row, int col)
{
    sendMiddleDragMouse(view, QEvent::MouseButtonRelease, middleDragCellCenter(view, row, col), Qt::MiddleButton,
                        Qt::NoButton);
}

// Text that is not a sign or an ASCII digit is sent with the code of Key_A. A digit from another
// script thus arrives with a letter's key code, and only the event's text tells its value.
void key(TableView& view, QString const& text, QEvent::Type type = QEvent::KeyPress)
{
    int const code = text == "+"                                                 ? Qt::Key_Plus
        : text == "-"                                                            ? Qt::Key_Minus
        : text == "="                                                            ? Qt::Key_Equal
        : text.size() == 1 && text.at(0).isDigit() && text.at(0).unicode() < 128 ? Qt::Key_0 + text.at(0).digitValue()
                                                                                 : Qt::Key_A;
    QKeyEvent event(type, code, Qt::NoModifier, text);
    QApplication::sendEvent(&view, &event);
}

// Leaves no key held down, so tapping the same text twice makes two separate presses, not a
// combination of held keys.
void tap(TableView& view, QString const& text)
{
    key(view, text);
    key(view, text, QEvent::KeyRelease);
}

QString filledCell(TableModel const& model, int row, int col)
{
    return model.tableData.getValueModel(row, col).toString();
}

// Both ends are included: rows 2 to 4 give three texts. If first is greater than last, the list is
// empty.
QStringList column(TableModel const& model, int col, int first, int last)
{
    QStringList out;
    for (int row = first; row <= last; ++row)
        out << filledCell(model, row, col);
    return out;
}

} // namespace

// Declares two locals in the calling scope, the owning view pointer and a model reference that is
// valid only while the view lives. QVERIFY returns from the enclosing function on failure, so the
// macro fits only functions returning void.
#define SHOWN_TEXT_VIEW(name, text)                                                                                    \
    auto name = shownView(text);                                                                                       \
    QVERIFY(name);                                                                                                     \
    [[maybe_unused]] TableModel& model = *name->getModel()

// The step outlives the key: after a tap nothing is held, yet the filled cells keep counting until
// the next press changes them.
void TestMiddleDrag::copiesThenCountThenToggleOff()
{
    SHOWN_TEXT_VIEW(view, "Item 007");
    middlePress(*view, 1, 1);
    QVERIFY(view->isMiddleButtonDragActive());
    middleMove(*view, 2, 1);
    // The pointer jumps from row 2 to row 4, and row 3 must be filled although no event ever
    // landed on it.
    middleMove(*view, 4, 1);
    QCOMPARE(column(model, 1, 2, 4), QStringList({"Item 007", "Item 007", "Item 007"}));
    // The selection follows the fill while the main cell stays where the drag began.
    QVERIFY(model.isCellSelected(4, 1));
    QCOMPARE(model.mainCell.row, 1);

    tap(*view, "+");
    // Each cell adds its distance from the start cell times the step: 7 + 1, 7 + 2, 7 + 3. The
    // zero padding stays three digits wide, so the last one reads 010.
    QCOMPARE(column(model, 1, 2, 4), QStringList({"Item 008", "Item 009", "Item 010"}));
    QCOMPARE(view->getMiddleButtonStep(), 1);
    // The same key again turns counting off.
    tap(*view, "+");
    QCOMPARE(column(model, 1, 2, 4), QStringList({"Item 007", "Item 007", "Item 007"}));
    QCOMPARE(view->getMiddleButtonStep(), 0);
    // And on again.
    tap(*view, "+");
    QCOMPARE(column(model, 1, 2, 4), QStringList({"Item 008", "Item 009", "Item 010"}));

    middleRelease(*view, 4, 1);
    QVERIFY(!view->isMiddleButtonDragActive());
    // Two moves and three rewrites by key still add up to a single undo entry.
    QCOMPARE(view->getUndoStack()->count(), 1);
}

void TestMiddleDrag::stepKeys_data()
{
    QTest::addColumn<QStringList>("presses");
    QTest::addColumn<int>("step");
    QTest::newRow("plus") << QStringList {"+"} << 1;
    QTest::newRow("equals") << QStringList {"="} << 1;
    QTest::newRow("minus") << QStringList {"-"} << -1;
    QTest::newRow("five") << QStringList {"5"} << 5;
    // Zero stands for ten, since a step of 0 already means plain copies.
    QTest::newRow("zero is ten") << QStringList {"0"} << 10;
    // Sign and digit combine in either order; this row and the next must both end at -5.
    QTest::newRow("minus then five") << QStringList {"-", "5"} << -5;
    QTest::newRow("five then minus") << QStringList {"5", "-"} << -5;
    QTest::newRow("plus then zero") << QStringList {"+", "0"} << 10;
    QTest::newRow("letter") << QStringList {"a"} << 0;
    // Two held digits do not form 12; the combination falls back to copying.
    QTest::newRow("two digits") << QStringList {"1", "2"} << 0;
    // The third key is ignored: the step stays at the -3 which the first two made.
    QTest::newRow("three keys keep the step") << QStringList {"-", "3", "4"} << -3;
    // The key helper sends this digit with a letter's key code, so the 3 has to come from the
    // event's text.
    QTest::newRow("other script") << QStringList {QString(QChar(0x0663))} << 3;
}

// Keys held together (pressed, none released).
void TestMiddleDrag::stepKeys()
{
    QFETCH(QStringList, presses);
    QFETCH(int, step);
    SHOWN_TEXT_VIEW(view, "Item 007");
    middlePress(*view, 1, 1);
    middleMove(*view, 3, 1);
    for (QString const& text : presses)
        key(*view, text);
    // Row 2 is one cell from the start and row 3 is two. With step 5 they become 012 and 017. With
    // -5 the second number drops below zero (7 - 10), so the expected text comes from the helper
    // function rather than being spelled out.
    QCOMPARE(view->getMiddleButtonStep(), step);
    QCOMPARE(filledCell(model, 2, 1), Utilities::modifyNumberInString("Item 007", step));
    QCOMPARE(filledCell(model, 3, 1), Utilities::modifyNumberInString("Item 007", 2 * step));
    // Every pressed key needs its release, because the last check expects that no key still counts
    // as held.
    for (QString const& text : presses)
        key(*view, text, QEvent::KeyRelease);
    middleRelease(*view, 3, 1);
    // Once every key is up, keys reach the grid again.
    QSignalSpy editing(view.get(), qOverload<bool, QKeyEvent*>(&AbstractTableView::startEditingSignal));
    // The spy is created after the drag, so it counts just this press, which must start one edit.
    key(*view, "a");
    QCOMPARE(editing.size(), 1);
}

void TestMiddleDrag::escapeReturnsToCopies()
{
    SHOWN_TEXT_VIEW(view, "Item 007");
    middlePress(*view, 1, 1);
    middleMove(*view, 3, 1);
    key(*view, "5");
    // Row 3 lies two cells from the start: 7 + 2 * 5 = 17.
    QCOMPARE(filledCell(model, 3, 1), QString("Item 017"));
    // Built by hand because the key helper would send Escape's text with the code of Key_A.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    QApplication::sendEvent(view.get(), &escape);
    QCOMPARE(view->getMiddleButtonStep(), 0);
    QCOMPARE(column(model, 1, 2, 3), QStringList({"Item 007", "Item 007"}));
}

// Counting cannot apply to a UUID, so a step gives every filled cell a fresh one instead of a
// changed number.
void TestMiddleDrag::uuidStartCellGetsDistinctUuids()
{
    const QString start = Utilities::generateUuid(false, false, UuidType::RANDOM_V4);
    SHOWN_TEXT_VIEW(view, start);
    middlePress(*view, 1, 1);
    middleMove(*view, 4, 1);
    tap(*view, "+");
    const QStringList first = column(model, 1, 2, 4);
    // The start text is in the set from the beginning, so a plain copy fails the test just as a
    // repeated UUID does.
    QSet<QString> seen {start};
    for (QString const& text : first) {
        QVERIFY2(Utilities::isUuid(text), qPrintable(text));
        QVERIFY(!seen.contains(text));
        seen.insert(text);
    }
    // Further cells get new UUIDs; those made stay.
    middleMove(*view, 6, 1);
    // Extending the fill must not generate the earlier cells again, or their values would change
    // with every move of the pointer.
    QCOMPARE(column(model, 1, 2, 4), first);
    for (QString const& text : column(model, 1, 5, 6)) {
        QVERIFY(Utilities::isUuid(text));
        QVERIFY(!seen.contains(text));
        seen.insert(text);
    }
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    QApplication::sendEvent(view.get(), &escape);
    // Escape turns all five filled cells, including the two added later, back into copies of the
    // start.
    QCOMPARE(column(model, 1, 2, 6), QStringList(5, start));
}

void TestMiddleDrag::retractingRestoresCells()
{
    SHOWN_TEXT_VIEW(view, "7");
    middlePress(*view, 1, 1);
    middleMove(*view, 6, 1);
    tap(*view, "+");
    QCOMPARE(column(model, 1, 2, 6), QStringList({"8", "9", "10", "11", "12"}));
    middleMove(*view, 4, 1);
    // Rows 5 and 6 are outside the shortened fill and show their old text again, while the cells
    // still covered keep their numbers.
    QCOMPARE(column(model, 1, 2, 6), QStringList({"8", "9", "10", "r5c1", "r6c1"}));
    QVERIFY(!model.isCellSelected(5, 1));

    // Above the start row: every cell below comes back and the fill goes up.
    middleMove(*view, 0, 1);
    QCOMPARE(column(model, 1, 2, 4), QStringList({"r2c1", "r3c1", "r4c1"}));
    // Row 0 is one cell away and gets 7 + 1 = 8, not 6: the step multiplies the distance,
    // whichever way the fill runs.
    QCOMPARE(filledCell(model, 0, 1), QString("8"));
    middleRelease(*view, 0, 1);
    QCOMPARE(view->getUndoStack()->count(), 1);
    // Undo has to restore only row 0, as the cells below got their text back during the drag.
    view->undo();
    QCOMPARE(filledCell(model, 0, 1), QString("r0c1"));
}

void TestMiddleDrag::sidewaysAfterVerticalRestoresAll()
{
    SHOWN_TEXT_VIEW(view, "Item 007");
    middlePress(*view, 1, 1);
    // A diagonal first move decides no axis and fills nothing.
    middleMove(*view, 3, 3);
    QCOMPARE(column(model, 1, 2, 3), QStringList({"r2c1", "r3c1"}));
    QCOMPARE(column(model, 3, 2, 3), QStringList({"r2c3", "r3c3"}));
    middleMove(*view, 3, 1);
    // Once the axis is vertical, only the pointer's row counts.
    middleMove(*view, 4, 3);
    QCOMPARE(column(model, 1, 2, 4), QStringList({"Item 007", "Item 007", "Item 007"}));
    QCOMPARE(filledCell(model, 4, 3), QString("r4c3"));
    // Along the start row with the axis fixed as vertical: no direction.
    middleMove(*view, 1, 3);
    // The pointer shares the start cell's row, so the distance along the fixed axis is zero. The
    // filled column is restored, and the row is not filled in its place.
    QCOMPARE(column(model, 1, 2, 4), QStringList({"r2c1", "r3c1", "r4c1"}));
    QCOMPARE(filledCell(model, 1, 2), QString("r1c2"));
    middleRelease(*view, 1, 3);
    // All cells had been restored before the release, so there is nothing to undo.
    QCOMPARE(view->getUndoStack()->count(), 0);
}

void TestMiddleDrag::oneUndoRestoresWholeFill()
{
    SHOWN_TEXT_VIEW(view, "Item 007");
    // The whole table is captured, so a change to a cell outside the fill would show up in the
    // comparisons too.
    const QStringList before = FilledModel::rawCells(model);
    middlePress(*view, 1, 1);
    // The first move stays in the start row, which makes this fill run sideways.
    middleMove(*view, 1, 4);
    key(*view, "-");
    key(*view, "2");
    // With step -2, column 2 gets 7 - 2 = 5 and column 4, three cells away, gets 7 - 6 = 1.
    QCOMPARE(filledCell(model, 1, 2), QString("Item 005"));
    QCOMPARE(filledCell(model, 1, 4), QString("Item 001"));
    key(*view, "2", QEvent::KeyRelease);
    key(*view, "-", QEvent::KeyRelease);
    middleRelease(*view, 1, 4);
    const QStringList after = FilledModel::rawCells(model);

    QCOMPARE(view->getUndoStack()->count(), 1);
    view->undo();
    QCOMPARE(FilledModel::rawCells(model), before);
    view->redo();
    QCOMPARE(FilledModel::rawCells(model), after);
    QVERIFY(model.isCellSelected(1, 4));
}

void TestMiddleDrag::undoDropsRowsTheFillAppended()
{
    auto view = ViewTestUtil::makeView(4, 3);
    TableModel& model = *view->getModel();
    model.setNumBufferRows(3);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    // Four real rows plus three buffer rows: rowCount includes the buffer, rowCountRaw does not.
    QCOMPARE(model.rowCount(), 7);
    middlePress(*view, 3, 0);
    middleMove(*view, 5, 0);
    middleRelease(*view, 5, 0);
    // Filling down to row 5 turns two buffer rows into real ones, 4 + 2 = 6. Undo must remove
    // those rows, not merely empty them, and redo must add them again with their text.
    QCOMPARE(model.rowCountRaw(), 6);
    QCOMPARE(filledCell(model, 5, 0), QString("r3c0"));
    view->undo();
    QCOMPARE(model.rowCountRaw(), 4);
    view->redo();
    QCOMPARE(model.rowCountRaw(), 6);
    QCOMPARE(filledCell(model, 5, 0), QString("r3c0"));
}

void TestMiddleDrag::fillThatNeverLeftStartPushesNothing()
{
    SHOWN_TEXT_VIEW(view, "Item 007");
    middlePress(*view, 1, 1);
    // The move stays inside the start cell, so the drag is active but covers no other cell.
    middleMove(*view, 1, 1);
    middleRelease(*view, 1, 1);
    QCOMPARE(view->getUndoStack()->count(), 0);
    QVERIFY(!view->isMiddleButtonDragActive());
}

void TestMiddleDrag::pressOnEmptyAreaStartsNothing()
{
    auto view = ViewTestUtil::makeView(3, 2);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    TableModel& model = *view->getModel();
    const QStringList before = FilledModel::rawCells(model);
    // Below the last row and right of the last column.
    const QPoint empty(view->viewport()->width() - 5, view->viewport()->height() - 5);
    // Guards the setup: if the table reached this corner, the press would hit a cell and the test
    // would prove nothing.
    QVERIFY(!view->indexAt(empty).isValid());
    sendMiddleDragMouse(*view, QEvent::MouseButtonPress, empty, Qt::MiddleButton, Qt::MiddleButton);
    QVERIFY(!view->isMiddleButtonDragActive());
    // The button is still reported as held over a real cell, but without a press on a cell these
    // events must not begin a fill.
    sendMiddleDragMouse(*view, QEvent::MouseMove, middleDragCellCenter(*view, 2, 0), Qt::NoButton, Qt::MiddleButton);
    sendMiddleDragMouse(*view, QEvent::MouseButtonRelease, middleDragCellCenter(*view, 2, 0), Qt::MiddleButton,
                        Qt::NoButton);
    QCOMPARE(FilledModel::rawCells(model), before);
    QCOMPARE(view->getUndoStack()->count(), 0);

    // A fill that moves over the empty area takes the last line there.
    middlePress(*view, 0, 0);
    sendMiddleDragMouse(*view, QEvent::MouseMove, QPoint(middleDragCellCenter(*view, 0, 0).x(), empty.y()),
                        Qt::NoButton, Qt::MiddleButton);
    QCOMPARE(column(model, 0, 1, 2), QStringList({"r0c0", "r0c0"}));
    // The point lies below the table, yet the fill ends at row 2 and appends no rows.
    QCOMPARE(model.rowCountRaw(), 3);
    // Released over the start cell, yet the fill stays and is counted: the last move sets its
    // extent, not the place of the release.
    middleRelease(*view, 0, 0);
    QCOMPARE(view->getUndoStack()->count(), 1);
}

void TestMiddleDrag::readOnlyTableIsNotFilled()
{
    SHOWN_TEXT_VIEW(view, "Item 007");
    const QStringList before = FilledModel::rawCells(model);
    // Set after the start text is in place and before the press, which must then refuse to start
    // the drag at all.
    ViewTestAccess::setReadOnly(*view, true);
    middlePress(*view, 1, 1);
    QVERIFY(!view->isMiddleButtonDragActive());
    middleMove(*view, 4, 1);
    tap(*view, "+");
    middleRelease(*view, 4, 1);
    QCOMPARE(FilledModel::rawCells(model), before);
    QCOMPARE(view->getUndoStack()->count(), 0);
}

// Supplies main with a QApplication. The moc include below is needed because the Q_OBJECT class is
// defined in a source file.
QTEST_MAIN(TestMiddleDrag)
#include "tst_middledrag.moc"
