/*
 * Sends left-button presses, moves and releases, with and without Ctrl, Alt and Shift, to a shown
 * table and checks the selected cells and the main cell. A press that starts a selection puts two
 * pending corners in the model, moves shift one of them, and the release turns the rectangle
 * between them into selection and sets both back to -1. The tests read the pending corners between
 * press and release, and the final selection afterwards. Several drags leave the cells or the
 * viewport, where the moving corner has to stay on an existing row or column.
 */
#include <QtTest/QtTest>

#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include "modeltestaccess.h"
#include "viewtestutil.h"

// Mouse presses, drags and releases on the main grid, sent to its viewport.
class TestMouseSelection : public QObject {
    Q_OBJECT

private slots:
    void plainClickSelectsOneCell();
    void pressOnEmptyAreaChangesNothing();
    void ctrlClickAddsCellKeepingSelection();
    void ctrlDragAddsRectangle();
    void altClickRemovesCell();
    void shiftClickExtendsFromMainCell();
    void shiftClickInsideSelectionKeepsIt();
    // Supplies the rows for dragPastEdges; Qt Test matches the two by the _data ending.
    void dragPastEdges_data();
    void dragPastEdges();
    void dragIntoEmptyAreaClampsToLastLine_data();
    void dragIntoEmptyAreaClampsToLastLine();
    void dragAboveViewportStopsAtRowZero();
    void dragBelowCutLastRowStaysInTable();
    void releaseOfOtherButtonEndsPendingSelection();
    void largeDragSelectsEveryCell();
    void doubleClickKeepsOnlyMainCell();
    void deselectAllButTheMainCell();
};

namespace {

// Gives viewport coordinates, which are right only for the current scroll position. Tests that
// scroll must ask again afterwards.
QPoint selectionCellCenter(TableView& view, int row, int col)
{
    return view.visualRect(view.model()->index(row, col)).center();
}

// The modifiers travel in the event itself, so a test has to pass them again for each press, move
// and release of a gesture.
void sendSelectionMouse(TableView& view, QEvent::Type type, QPoint pos, Qt::MouseButton button,
                        Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget* port = view.viewport();
    QMouseEvent event(type, QPointF(pos), QPointF(port->mapToGlobal(pos)), button, buttons, mods);
    QApplication::sendEvent(port, &event);
}

void press(TableView& view, QPoint pos, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    sendSelectionMouse(view, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton, mods);
}

// A move is caused by no button, so the held left button appears only in the button state.
void moveHeld(TableView& view, QPoint pos, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    sendSelectionMouse(view, QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton, mods);
}

void release(TableView& view, QPoint pos, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    sendSelectionMouse(view, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton, mods);
}

// The selected cells, row by row, as "r.c".
QStringList selectedCellNames(TableModel const& model)
{
    // Asks the model cell by cell, so a cell covered by two overlapping ranges is still listed
    // once. The order is fixed, which lets the lists be compared directly.
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int col = 0; col < model.columnCount(); ++col) {
            if (model.isCellSelected(row, col))
                out << QStringLiteral("%1.%2").arg(row).arg(col);
        }
    }
    return out;
}

// Both corners are included, and the order matches selectedCellNames. The arguments must be
// sorted: with top below bottom or left beyond right the list is empty.
QStringList rectangle(int top, int left, int bottom, int right)
{
    QStringList out;
    for (int row = top; row <= bottom; ++row) {
        for (int col = left; col <= right; ++col)
            out << QStringLiteral("%1.%2").arg(row).arg(col);
    }
    return out;
}

QString mainCell(TableModel const& model)
{
    return QStringLiteral("%1.%2").arg(model.mainCell.row).arg(model.mainCell.col);
}

// Sets up a selection without mouse events. The tests also rely on the main cell moving there:
// pressOnEmptyAreaChangesNothing expects 1.1 as main cell right after it.
void selectCell(TableModel& model, int row, int col)
{
    Range cell(row, col, RangeIndexType::MODEL);
    model.setSelection(cell);
}

// All four coordinates must be -1. One leftover value would mean that a selection is still
// pending.
bool cornersUnset(TableModel const& model)
{
    return access(model).pendingAnchorCorner().row == -1 && access(model).pendingAnchorCorner().col == -1
        && access(model).pendingMovingCorner().row == -1 && access(model).pendingMovingCorner().col == -1;
}

} // namespace

void TestMouseSelection::plainClickSelectsOneCell()
{
    SHOWN_VIEW(view, 20, 6);
    // Gives the click an earlier selection to replace, away from the clicked cell.
    selectCell(model, 1, 1);
    const QPoint at = selectionCellCenter(*view, 3, 2);
    press(*view, at);
    // The cell counts as selected while the button is still down, before the release stores it.
    QCOMPARE(selectedCellNames(model), QStringList {"3.2"});
    QCOMPARE(mainCell(model), QStringLiteral("3.2"));
    QVERIFY(model.isMousePressed());
    release(*view, at);
    QCOMPARE(selectedCellNames(model), QStringList {"3.2"});
    QCOMPARE(mainCell(model), QStringLiteral("3.2"));
    // One click must leave a single range, and that range has to carry the main cell mark.
    QCOMPARE(model.selection.size(), std::size_t(1));
    QVERIFY(model.selection.front().has_main_cell);
    QVERIFY(cornersUnset(model));
}

void TestMouseSelection::pressOnEmptyAreaChangesNothing()
{
    // Five rows and three columns leave most of the viewport empty.
    SHOWN_VIEW(view, 5, 3);
    selectCell(model, 1, 1);
    const QPoint empty(view->viewport()->width() - 5, view->viewport()->height() - 5);
    // Makes sure the point really is off the table, since the result depends on the window being
    // larger than the cells.
    QVERIFY(!view->indexAt(empty).isValid());
    // Each value is wrapped in the flags type so that the braced list has one element type; the
    // bare enumerators would not match the loop variable.
    for (Qt::KeyboardModifiers mods :
         {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ControlModifier),
          Qt::KeyboardModifiers(Qt::AltModifier)}) {
        press(*view, empty, mods);
        // A press off the table must not begin a drag, otherwise the release would alter the
        // selection.
        QVERIFY(!model.isMousePressed());
        release(*view, empty, mods);
        QCOMPARE(selectedCellNames(model), QStringList {"1.1"});
        QCOMPARE(mainCell(model), QStringLiteral("1.1"));
    }
}

void TestMouseSelection::ctrlClickAddsCellKeepingSelection()
{
    SHOWN_VIEW(view, 20, 6);
    selectCell(model, 1, 1);
    const QPoint at = selectionCellCenter(*view, 4, 3);
    press(*view, at, Qt::ControlModifier);
    // The main cell moves at the press already, while the old selection stays visible under the
    // pending one.
    QCOMPARE(mainCell(model), QStringLiteral("4.3"));
    QVERIFY(selectedCellNames(model).contains("1.1"));
    release(*view, at, Qt::ControlModifier);
    QCOMPARE(selectedCellNames(model), (QStringList {"1.1", "4.3"}));
    QCOMPARE(mainCell(model), QStringLiteral("4.3"));
    QVERIFY(cornersUnset(model));
}

void TestMouseSelection::ctrlDragAddsRectangle()
{
    SHOWN_VIEW(view, 20, 6);
    selectCell(model, 0, 0);
    press(*view, selectionCellCenter(*view, 2, 1), Qt::ControlModifier);
    moveHeld(*view, selectionCellCenter(*view, 3, 3), Qt::ControlModifier);
    QVERIFY(model.isMousePressed());
    release(*view, selectionCellCenter(*view, 3, 3), Qt::ControlModifier);
    // The rectangle spans the press at (2, 1) and the move to (3, 3), six cells, and is added to
    // 0.0 instead of replacing it.
    QCOMPARE(selectedCellNames(model), QStringList {"0.0"} + rectangle(2, 1, 3, 3));
    // The press moved the main cell; the added cells carry no mark that would
    // move it again.
    QCOMPARE(mainCell(model), QStringLiteral("2.1"));
    // A later plain click is not in Ctrl mode any more.
    press(*view, selectionCellCenter(*view, 5, 5));
    release(*view, selectionCellCenter(*view, 5, 5));
    QCOMPARE(selectedCellNames(model), QStringList {"5.5"});
}

void TestMouseSelection::altClickRemovesCell()
{
    SHOWN_VIEW(view, 20, 6);
    // Dragging from (1, 1) to (2, 2) selects four cells and leaves the main cell at the press
    // point.
    press(*view, selectionCellCenter(*view, 1, 1));
    moveHeld(*view, selectionCellCenter(*view, 2, 2));
    release(*view, selectionCellCenter(*view, 2, 2));
    QCOMPARE(selectedCellNames(model), rectangle(1, 1, 2, 2));

    press(*view, selectionCellCenter(*view, 2, 1), Qt::AltModifier);
    // Alt acts on the one cell at the press and starts no drag.
    QVERIFY(!model.isMousePressed());
    release(*view, selectionCellCenter(*view, 2, 1), Qt::AltModifier);
    // The three cells left no longer form a rectangle, so one block has to be replaced by smaller
    // ranges.
    QCOMPARE(selectedCellNames(model), (QStringList {"1.1", "1.2", "2.2"}));
    QCOMPARE(mainCell(model), QStringLiteral("1.1"));

    // The main cell itself stays.
    press(*view, selectionCellCenter(*view, 1, 1), Qt::AltModifier);
    release(*view, selectionCellCenter(*view, 1, 1), Qt::AltModifier);
    QCOMPARE(selectedCellNames(model), (QStringList {"1.1", "1.2", "2.2"}));
}

void TestMouseSelection::shiftClickExtendsFromMainCell()
{
    SHOWN_VIEW(view, 20, 6);
    // A multi-cell selection whose main cell is (2, 3): Shift starts from the
    // main cell alone.
    press(*view, selectionCellCenter(*view, 2, 3));
    release(*view, selectionCellCenter(*view, 2, 3));
    press(*view, selectionCellCenter(*view, 9, 5), Qt::ControlModifier);
    release(*view, selectionCellCenter(*view, 9, 5), Qt::ControlModifier);
    Range main_cell(2, 3, RangeIndexType::MODEL);
    // The Ctrl click made (9, 5) the main cell. Moving it back separates the main cell from the
    // cell clicked last, so the test can tell which one Shift starts from.
    model.setMainCell(main_cell);

    QSignalSpy expanding(view.get(), &AbstractTableView::selectionExpandingSignal);
    sendSelectionMouse(*view, QEvent::MouseButtonPress, selectionCellCenter(*view, 5, 1), Qt::LeftButton,
                       Qt::LeftButton, Qt::ShiftModifier);
    // The Shift press itself expands the selection; no move is needed.
    QCOMPARE(expanding.count(), 1);
    QCOMPARE(access(model).pendingMovingCorner().row, 5);
    QCOMPARE(access(model).pendingMovingCorner().col, 1);
    release(*view, selectionCellCenter(*view, 5, 1), Qt::ShiftModifier);
    // The click is below and to the left of the main cell, so the corners must be sorted: rows 2
    // to 5, columns 1 to 3. Cell 9.5 is dropped.
    QCOMPARE(selectedCellNames(model), rectangle(2, 1, 5, 3));
    QCOMPARE(mainCell(model), QStringLiteral("2.3"));
}

void TestMouseSelection::shiftClickInsideSelectionKeepsIt()
{
    SHOWN_VIEW(view, 20, 6);
    press(*view, selectionCellCenter(*view, 1, 1));
    moveHeld(*view, selectionCellCenter(*view, 3, 2));
    release(*view, selectionCellCenter(*view, 3, 2));
    press(*view, selectionCellCenter(*view, 2, 2), Qt::ShiftModifier);
    QVERIFY(!model.isMousePressed());
    release(*view, selectionCellCenter(*view, 2, 2), Qt::ShiftModifier);
    // Extending from the main cell (1, 1) to the click at (2, 2) would shrink the block to four
    // cells. All six must remain.
    QCOMPARE(selectedCellNames(model), rectangle(1, 1, 3, 2));
    QCOMPARE(mainCell(model), QStringLiteral("1.1"));
}

void TestMouseSelection::dragPastEdges_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::newRow("below the bottom edge") << true;
    QTest::newRow("right of the right edge") << false;
}

void TestMouseSelection::dragPastEdges()
{
    QFETCH(bool, vertical);
    // Large enough to run past the viewport in both directions, so there are lines beyond each
    // edge to reach.
    SHOWN_VIEW(view, 200, 60);
    QWidget* port = view->viewport();
    press(*view, selectionCellCenter(*view, 1, 1));
    const QPoint out = vertical ? QPoint(selectionCellCenter(*view, 1, 1).x(), port->height() + 10)
                                : QPoint(port->width() + 10, selectionCellCenter(*view, 1, 1).y());
    // One line past the line the edge cuts, before the view scrolls to it.
    int const expected = vertical ? view->rowAt(port->height()) + 1 : view->columnAt(port->width()) + 1;
    // If no line crossed the edge, the lookup would give -1 and the expected value would be 0.
    // This also makes sure that the target lies beyond the pressed cell.
    QVERIFY(expected > 1);
    moveHeld(*view, out);
    // If the edge cuts row 15, for example, the corner must be at row 16, and not further, however
    // far the pointer is outside.
    QCOMPARE(vertical ? access(model).pendingMovingCorner().row : access(model).pendingMovingCorner().col, expected);
    release(*view, out);
    QVERIFY(cornersUnset(model));
    QVERIFY(vertical ? model.isCellSelected(expected, 1) : model.isCellSelected(1, expected));
}

void TestMouseSelection::dragIntoEmptyAreaClampsToLastLine_data()
{
    // The two flags choose the axis and whether the pointer stays inside the viewport or leaves
    // it.
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<bool>("outside");
    QTest::newRow("empty area below the last row") << true << false;
    QTest::newRow("empty area right of the last column") << false << false;
    QTest::newRow("below the viewport, no row at the edge") << true << true;
    QTest::newRow("right of the viewport, no column at the edge") << false << true;
}

void TestMouseSelection::dragIntoEmptyAreaClampsToLastLine()
{
    QFETCH(bool, vertical);
    QFETCH(bool, outside);
    SHOWN_VIEW(view, 5, 3);
    QWidget* port = view->viewport();
    const QPoint start = selectionCellCenter(*view, 2, 1);
    press(*view, start);
    // Five pixels inside the edge is empty viewport; ten pixels beyond it is outside the widget.
    int const offset = outside ? 10 : -5;
    const QPoint to = vertical ? QPoint(start.x(), port->height() + offset) : QPoint(port->width() + offset, start.y());
    QVERIFY(!view->indexAt(to).isValid());
    moveHeld(*view, to);
    // Row 4 or column 2 in this table of five rows and three columns.
    int const last = vertical ? model.rowCount() - 1 : model.columnCount() - 1;
    QCOMPARE(vertical ? access(model).pendingMovingCorner().row : access(model).pendingMovingCorner().col, last);
    release(*view, to);
    // The drag moves along one axis only, so the result is a strip from (2, 1): rows 2 to 4 of
    // column 1, or columns 1 and 2 of row 2.
    QCOMPARE(selectedCellNames(model), vertical ? rectangle(2, 1, last, 1) : rectangle(2, 1, 2, last));
    QCOMPARE(mainCell(model), QStringLiteral("2.1"));
}

void TestMouseSelection::dragAboveViewportStopsAtRowZero()
{
    SHOWN_VIEW(view, 200, 6);
    // Scrolls halfway down so that there are rows hidden above the viewport for the drag to reach.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2);
    int const first = view->rowAt(0);
    QVERIFY(first > 2);
    const QPoint start = selectionCellCenter(*view, first + 2, 1);
    press(*view, start);
    moveHeld(*view, QPoint(start.x(), -10));
    // Above the top edge the corner goes one row past the first visible one, as it does at the
    // other edges.
    QCOMPARE(access(model).pendingMovingCorner().row, first - 1);
    release(*view, QPoint(start.x(), -10));

    // With row 0 at the top, one row further would be -1, the value that marks an unset corner.
    // The corner must stop at 0.
    view->verticalScrollBar()->setValue(0);
    press(*view, selectionCellCenter(*view, 2, 1));
    // The old x still fits, because vertical scrolling does not move the columns.
    moveHeld(*view, QPoint(start.x(), -10));
    QCOMPARE(access(model).pendingMovingCorner().row, 0);
    release(*view, QPoint(start.x(), -10));
    QCOMPARE(selectedCellNames(model), rectangle(0, 1, 2, 1));
}

void TestMouseSelection::dragBelowCutLastRowStaysInTable()
{
    // The bottom edge cuts the table's last row in half: the row after it
    // does not exist.
    auto probe = ViewTestUtil::shownView(200, 3);
    QVERIFY(probe);
    int const rh = probe->rowHeight(0);
    int const h = probe->viewport()->height();
    // Changes the window height so that half a row is left over at the bottom. With rows 30 high
    // and a viewport of 440, the remainder is 20, so the height changes by 15 - 20 = -5 and the
    // viewport becomes 435: 14 full rows and half of the 15th. The sum needs the probe window to
    // be 480 high.
    const QSize size(640, 480 + (rh / 2 - h % rh));
    // Counts the full rows in the new viewport plus the cut one, so the cut row is the table's
    // last: 435 / 30 + 1 = 15.
    int const rows = (h + (rh / 2 - h % rh)) / rh + 1;
    auto view = ViewTestUtil::makeView(rows, 3, size);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    TableModel& model = *view->getModel();
    QWidget* port = view->viewport();
    // Checks that the calculation worked out: the last row covers the bottom pixel and also
    // reaches beyond the edge.
    QCOMPARE(view->rowAt(port->height() - 1), rows - 1);
    QVERIFY(view->rowViewportPosition(rows - 1) + view->rowHeight(rows - 1) > port->height());

    press(*view, selectionCellCenter(*view, 1, 1));
    moveHeld(*view, QPoint(selectionCellCenter(*view, 1, 1).x(), port->height() + 10));
    // One line past the cut row would be index rows, which is outside the table, so the corner
    // stays on the last row.
    QCOMPARE(access(model).pendingMovingCorner().row, rows - 1);
    release(*view, QPoint(selectionCellCenter(*view, 1, 1).x(), port->height() + 10));
    QCOMPARE(selectedCellNames(model), rectangle(1, 1, rows - 1, 1));
}

void TestMouseSelection::releaseOfOtherButtonEndsPendingSelection()
{
    SHOWN_VIEW(view, 20, 6);
    press(*view, selectionCellCenter(*view, 1, 1));
    moveHeld(*view, selectionCellCenter(*view, 2, 3));
    // The right button goes up while the left one is still reported as held. The pending rectangle
    // is stored all the same.
    sendSelectionMouse(*view, QEvent::MouseButtonRelease, selectionCellCenter(*view, 2, 3), Qt::RightButton,
                       Qt::LeftButton);
    QVERIFY(cornersUnset(model));
    QCOMPARE(selectedCellNames(model), rectangle(1, 1, 2, 3));
    // Further moves with the left button still held no longer select.
    QSignalSpy expanding(view.get(), &AbstractTableView::selectionExpandingSignal);
    moveHeld(*view, selectionCellCenter(*view, 4, 4));
    release(*view, selectionCellCenter(*view, 4, 4));
    // The move to (4, 4) and the left release must find nothing pending, or the rectangle would
    // grow.
    QCOMPARE(selectedCellNames(model), rectangle(1, 1, 2, 3));
}

void TestMouseSelection::largeDragSelectsEveryCell()
{
    SHOWN_VIEW(view, 1000, 20);
    press(*view, selectionCellCenter(*view, 0, 0));
    Range far(999, 19, RangeIndexType::MODEL);
    // Called directly because the far cell is outside the viewport and no mouse position can reach
    // it.
    view->expandSelection(far);
    // The pointer is released over the first cell, yet the whole table stays selected: the release
    // uses the pending corners, not its own position.
    release(*view, selectionCellCenter(*view, 0, 0));
    QCOMPARE(model.getSelectionSize().rect_rows, 1000);
    QCOMPARE(model.getSelectionSize().rect_cols, 20);
    QVERIFY(model.isCellSelected(999, 19));
    // 1000 rows times 20 columns.
    QCOMPARE(model.numSelectedCells(), 20000);
    // Held as one block, not as a range per cell.
    QCOMPARE(model.selection.size(), std::size_t(1));
    QCOMPARE(mainCell(model), QStringLiteral("0.0"));
}

void TestMouseSelection::doubleClickKeepsOnlyMainCell()
{
    SHOWN_VIEW(view, 20, 6);
    press(*view, selectionCellCenter(*view, 1, 1));
    moveHeld(*view, selectionCellCenter(*view, 2, 2));
    release(*view, selectionCellCenter(*view, 2, 2));
    QSignalSpy editing(view.get(), qOverload<bool>(&AbstractTableView::startEditingSignal));
    // A double click with the right button must neither reduce the selection nor start an edit.
    sendSelectionMouse(*view, QEvent::MouseButtonDblClick, selectionCellCenter(*view, 2, 2), Qt::RightButton,
                       Qt::RightButton);
    QCOMPARE(selectedCellNames(model), rectangle(1, 1, 2, 2));
    QCOMPARE(editing.count(), 0);
    sendSelectionMouse(*view, QEvent::MouseButtonDblClick, selectionCellCenter(*view, 2, 2), Qt::LeftButton,
                       Qt::LeftButton);
    // The double click lands on (2, 2), but the selection shrinks to the main cell (1, 1), where
    // the drag began, not to the cell under the pointer.
    QCOMPARE(selectedCellNames(model), QStringList {"1.1"});
    // An edit of the main cell that keeps its text.
    QCOMPARE(editing.count(), 1);
    QCOMPARE(editing.at(0).at(0).toBool(), false);
}

void TestMouseSelection::deselectAllButTheMainCell()
{
    SHOWN_VIEW(view, 20, 6);
    // Dragging up and to the left puts the main cell at the bottom right of the block, so keeping
    // the top left cell by mistake would be noticed.
    press(*view, selectionCellCenter(*view, 3, 3));
    moveHeld(*view, selectionCellCenter(*view, 1, 1));
    release(*view, selectionCellCenter(*view, 1, 1));
    QSignalSpy scroll(view.get(), &AbstractTableView::scrollToMainCellSignal);
    view->deselectAllButTheMainCell();
    QCOMPARE(selectedCellNames(model), QStringList {"3.3"});
    // Reducing the selection asks once for a scroll to the main cell, with both arguments true.
    QCOMPARE(scroll.count(), 1);
    QCOMPARE(scroll.at(0).at(0).toBool(), true);
    QCOMPARE(scroll.at(0).at(1).toBool(), true);
}

// Supplies main with a QApplication, which the widgets need before any view is made.
QTEST_MAIN(TestMouseSelection)
#include "tst_mouseselection.moc"
