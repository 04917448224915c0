/*
 * Drives a shown TableView and compares its scroll bar values with amounts worked out by hand. Qt
 * Test calls init() before every test function and every data row, so each case gets a fresh view
 * over a table of 1000 rows and 60 columns, and cleanup() drops it afterwards. A case places the
 * bars, then calls the view directly or sends it a wheel event through sendWheel(), and reads the
 * bars back. Snapping after a touchpad swipe hangs on a timer, so that test has to run the event
 * loop before it looks at the result.
 */
#include <memory>

#include <QtGui/QPointingDevice>
#include <QtGui/QWheelEvent>
#include <QtTest/QtTest>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>

#include "viewtestutil.h"

// Scrolling of the main grid: cells brought into view, stepped and snapped
// scrolling, the wheel and the touchpad. Rows are 24 px and the viewport is
// 500 x 500 px, so that the amounts of the cases are easy to follow.
class TestScrolling : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Qt Test finds the data of a test by its name plus "_data", so the two slots of a pair must
    // be renamed together.
    void scroll_data();
    void scroll();
    void scrollToCellInView();
    void scrollToCellFromOutside_data();
    void scrollToCellFromOutside();
    void scrollToCellRowTallerThanViewport();
    void scrollToCellRaisesMaximum();
    void snap_data();
    void snap();
    void snapNotWhileEditing();
    void mouseWheel_data();
    void mouseWheel();
    void touchpadSnapsOnce();
    void touchpadEqualDeltasScrollHorizontally();
    void rememberedPositions();

private:
    static constexpr int row_height = 24;
    static constexpr int col_width = 80;
    // Deliberately no multiple of the section sizes: 500 = 20 x 24 + 20 = 6 x 80 + 20. A view that
    // starts on a row boundary therefore cuts its last row, which several cases count on.
    static constexpr int viewport_side = 500;

    void sendWheel(QPoint angle, Qt::KeyboardModifiers modifiers, QPointingDevice const* device);
    // Measured from the top of the table, not of the viewport, so it can be compared with scroll
    // bar values and does not change while scrolling.
    int rowTop(int row) const { return view->verticalHeader()->sectionPosition(row); }

    std::unique_ptr<TableView> view;
    // Named as the source of a wheel event, it makes the view scroll pixel by pixel instead of in
    // steps.
    std::unique_ptr<QPointingDevice> touchpad;
};

void TestScrolling::init()
{
    // Only the first row and column hold text: the size is what matters.
    auto* model = new TableModel(false);
    // 1000 x 24 = 24000 px of rows and 60 x 80 = 4800 px of columns leave the bars far more room
    // than the cases use, so a start value is not clamped.
    for (int row = 0; row < 1000; ++row)
        model->tableData.setValueRaw(row, 0, QStringLiteral("x"), false);
    for (int col = 0; col < 60; ++col)
        model->tableData.setValueRaw(0, col, QStringLiteral("x"), false);
    model->enforceTableSize();
    view = std::make_unique<TableView>();
    view->resize(600, 600);
    view->setModel(model);
    view->setDefaultRowHeight(row_height);
    view->setDefaultColumnWidth(col_width);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    // Both scroll bars are always shown here: fit the viewport itself.
    const QSize frame = view->size() - view->viewport()->size();
    view->resize(QSize(viewport_side, viewport_side) + frame);
    QCoreApplication::processEvents();
    // When a check fails in init(), Qt Test does not run the test function, so no case is measured
    // against a viewport or a row height other than the one its numbers assume.
    QCOMPARE(view->viewport()->height(), viewport_side);
    QCOMPARE(view->viewport()->width(), viewport_side);
    QCOMPARE(view->rowHeight(0), row_height);

    // The last two arguments are the touch points and the buttons. The device needs no hardware:
    // it only has to report itself as a touchpad.
    touchpad = std::make_unique<QPointingDevice>(
        QStringLiteral("test touchpad"), 4711, QInputDevice::DeviceType::TouchPad, QPointingDevice::PointerType::Finger,
        QInputDevice::Capability::Position | QInputDevice::Capability::Scroll, 2, 0);
}

void TestScrolling::cleanup()
{
    // The view goes before the device that its wheel events named. Left to the destructor, the
    // members would go in the reverse order of their declaration, the device first.
    view.reset();
    touchpad.reset();
}

// Sends one wheel event to the viewport and returns once it is handled, so the caller can read the
// bars at once. Only the angle is filled in, the pixel delta stays null. A negative y scrolls down
// and a positive x scrolls left. A null device stands for the primary pointing device, which the
// cases use as the mouse.
void TestScrolling::sendWheel(QPoint angle, Qt::KeyboardModifiers modifiers, QPointingDevice const* device)
{
    const QPointF at(100, 100);
    QWheelEvent event(at, view->viewport()->mapToGlobal(at), QPoint(), angle, Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false, Qt::MouseEventNotSynthesized,
                      device ? device : QPointingDevice::primaryPointingDevice());
    QCoreApplication::sendEvent(view->viewport(), &event);
}

void TestScrolling::scroll_data()
{
    QTest::addColumn<bool>("snap");
    QTest::addColumn<Direction>("direction");
    QTest::addColumn<bool>("full_screen");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("expected");
    int const r = row_height;
    // 24 + 24 + 24 = 72 < 75; a fourth row would pass the amount.
    QTest::newRow("75 px down: 3 rows") << true << Direction::DOWN << false << 75 << 10 * r << 13 * r;
    // A skipped total equal to the amount is not allowed.
    QTest::newRow("72 px down: 2 rows") << true << Direction::DOWN << false << 72 << 10 * r << 12 * r;
    // Nine tenths of 500 px is 450: 18 x 24 = 432 < 450 < 456.
    QTest::newRow("screen down: 18 rows") << true << Direction::DOWN << true << 75 << 0 << 18 * r;
    // A full-screen step moves by whole rows even with snapping off: 432 px here, not 450.
    QTest::newRow("screen down without snap: 18 rows") << false << Direction::DOWN << true << 75 << 0 << 18 * r;
    // The cut row 10 counts as the first one, so the step ends on 13 x 24 = 312, only 67 px
    // further on.
    QTest::newRow("75 px down, row cut by the top") << true << Direction::DOWN << false << 75 << 10 * r + 5 << 13 * r;
    QTest::newRow("75 px down without snap") << false << Direction::DOWN << false << 75 << 10 * r + 5 << 10 * r + 80;
    QTest::newRow("75 px up: 3 rows") << true << Direction::UP << false << 75 << 10 * r << 7 * r;
    QTest::newRow("75 px up without snap") << false << Direction::UP << false << 75 << 10 * r << 10 * r - 75;
    QTest::newRow("up at the top does nothing") << true << Direction::UP << false << 75 << 0 << 0;
    // Going back from a cut row 0 has no earlier row to reach, so the step just uncovers row 0.
    QTest::newRow("up with row 0 cut goes to 0") << true << Direction::UP << false << 75 << 10 << 0;
    QTest::newRow("screen up: 18 rows") << true << Direction::UP << true << 75 << 40 * r << 22 * r;
    int const c = col_width;
    // 80 + 80 + 80 = 240 < 250 < 320.
    QTest::newRow("250 px right: 3 columns") << true << Direction::RIGHT << false << 250 << 0 << 3 * c;
    QTest::newRow("250 px left: 3 columns") << true << Direction::LEFT << false << 250 << 10 * c << 7 * c;
    QTest::newRow("250 px right without snap") << false << Direction::RIGHT << false << 250 << 7 << 257;
}

void TestScrolling::scroll()
{
    QFETCH(bool, snap);
    QFETCH(Direction, direction);
    QFETCH(bool, full_screen);
    QFETCH(int, pixels);
    QFETCH(int, start);
    QFETCH(int, expected);
    view->setSnapToRowAfterScrolling(snap);
    view->setSnapToColumnAfterScrolling(snap);
    bool const vertical = direction == Direction::UP || direction == Direction::DOWN;
    QScrollBar* bar = vertical ? view->verticalScrollBar() : view->horizontalScrollBar();
    bar->setValue(start);
    // A bar clamps its value to its range. Without this check a start out of reach would show up
    // as a wrong scroll result.
    QCOMPARE(bar->value(), start);
    // The third argument is the vertical amount and the fourth the horizontal one. The case's
    // pixels go to the axis being scrolled, and the other axis gets a fixed amount that the bar
    // under test does not depend on.
    view->scroll(direction, full_screen, vertical ? pixels : 75, vertical ? 250 : pixels);
    QCOMPARE(bar->value(), expected);
}

void TestScrolling::scrollToCellInView()
{
    QScrollBar* bar = view->verticalScrollBar();
    bar->setValue(10 * row_height);
    // Rows 10 to 29 fill the viewport; the last one ends on its bottom edge.
    for (int row : {10, 20, 29}) {
        view->scrollToRow(row, true, false);
        QCOMPARE(bar->value(), 10 * row_height);
    }
    // Row 30 is cut by the bottom edge: it is pulled up just far enough.
    view->scrollToRow(30, true, true);
    // The viewport showed 240 to 740 and row 30 spans 720 to 744, so the bar moves by the 4
    // missing pixels, to 744 - 500 = 244.
    QCOMPARE(bar->value(), 31 * row_height - viewport_side);
}

void TestScrolling::scrollToCellFromOutside_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("keep_on_edge");
    QTest::addColumn<int>("expected");
    int const r = row_height;
    int const vh = viewport_side;
    // Centred: the row's middle on the viewport's middle.
    QTest::newRow("below, centred") << 0 << 500 << false << (500 * r + 12) - vh / 2;
    // The same target from both sides, 12000 + 12 - 250 = 11762: centring does not depend on where
    // the view came from.
    QTest::newRow("above, centred") << 600 * r << 500 << false << (500 * r + 12) - vh / 2;
    // On the edge: the bottom edge on the viewport's bottom when coming from
    // above, the top edge on its top when coming from below.
    QTest::newRow("below, on the edge") << 0 << 500 << true << 501 * r - vh;
    QTest::newRow("above, on the edge") << 600 * r << 500 << true << 500 * r;
    // Centring row 3 would need 72 + 12 - 250 = -166, so the bar stops at 0.
    QTest::newRow("near the top, centred") << 600 * r << 3 << false << 0;
}

void TestScrolling::scrollToCellFromOutside()
{
    QFETCH(int, start);
    QFETCH(int, row);
    QFETCH(bool, keep_on_edge);
    QFETCH(int, expected);
    QScrollBar* bar = view->verticalScrollBar();
    bar->setValue(start);
    int const horizontal = view->horizontalScrollBar()->value();
    view->scrollToRow(row, true, keep_on_edge);
    QCOMPARE(bar->value(), expected);
    QCOMPARE(view->horizontalScrollBar()->value(), horizontal);
    // The expected values assume rows of 24 px. This shows that scrolling there did not resize any
    // row above the target in a way that shifts it.
    QCOMPARE(rowTop(row), row * row_height);
}

// A row of 1000 px cannot fit into 500 px, so the view settles on its lower half. The row spans
// 7200 to 8200 and the bar ends at 7700, whether the view comes from above or below and whether it
// is asked to centre or to stay on the edge.
void TestScrolling::scrollToCellRowTallerThanViewport()
{
    view->verticalHeader()->resizeSection(300, 2 * viewport_side);
    int const bottom = rowTop(300) + 2 * viewport_side;
    QScrollBar* bar = view->verticalScrollBar();
    // rowTop(400) is read after the resize and so includes the tall row: 8200 + 99 x 24 = 10576,
    // which lies below the row's end.
    for (int start : {0, rowTop(400)}) {
        bar->setValue(start);
        view->scrollToRow(300, true, true);
        QCOMPARE(bar->value(), bottom - viewport_side);
        bar->setValue(start);
        view->scrollToRow(300, true, false);
        QCOMPARE(bar->value(), bottom - viewport_side);
    }
}

void TestScrolling::scrollToCellRaisesMaximum()
{
    QScrollBar* bar = view->verticalScrollBar();
    // Stands for a range that lags behind the table. The bar clamps to its maximum, so it can
    // reach 901 x 24 - 500 = 21124 only if the maximum is raised before the value is set.
    bar->setMaximum(100);
    view->scrollToRow(900, true, true);
    QCOMPARE(bar->value(), 901 * row_height - viewport_side);
    QVERIFY(bar->maximum() >= bar->value());
}

void TestScrolling::snap_data()
{
    QTest::addColumn<bool>("snap");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("expected");
    int const r = row_height;
    QTest::newRow("cut row pulled into view") << true << 10 * r + 5 << 10 * r;
    // Only the last pixel line of row 10 is left at the top, so the view goes on to row 11 instead
    // of back by 23 px.
    QTest::newRow("cut near its bottom") << true << 10 * r + 23 << 11 * r;
    QTest::newRow("on a boundary stays") << true << 10 * r << 10 * r;
    // The row starting on the viewport's second line moves up one pixel.
    QTest::newRow("one pixel above a boundary") << true << 10 * r - 1 << 10 * r;
    QTest::newRow("snap off") << false << 10 * r + 5 << 10 * r + 5;
}

void TestScrolling::snap()
{
    QFETCH(bool, snap);
    QFETCH(int, start);
    QFETCH(int, expected);
    view->setSnapToRowAfterScrolling(snap);
    view->setSnapToColumnAfterScrolling(snap);
    QScrollBar* bar = view->verticalScrollBar();
    bar->setValue(start);
    view->horizontalScrollBar()->setValue(start);
    view->snapScrollBarPosition(Axis::BOTH);
    QCOMPARE(bar->value(), expected);
    // The same on the columns, which are 80 px wide.
    int const c = col_width;
    // The added 1 is the one-pixel allowance of the rows, and the integer division drops the rest.
    // A start of 239 gives 240 / 80 x 80 = 240. A start of 263 also gives 240, although the rows
    // go on to 264 from there.
    int const col_expected = snap ? (start + 1) / c * c : start;
    QCOMPARE(view->horizontalScrollBar()->value(), col_expected);

    // A bar at its maximum is never snapped, so the end stays reachable.
    bar->setValue(bar->maximum());
    int const end = bar->value();
    // Keeps the check below meaningful. The rows add up to a multiple of 24 and 500 leaves a rest
    // of 20, so the end lies 4 px past a boundary. On a boundary the bar would stay put even if it
    // were snapped.
    QVERIFY(end % row_height != 0);
    view->snapScrollBarPosition(Axis::VERTICAL);
    QCOMPARE(bar->value(), end);
}

void TestScrolling::snapNotWhileEditing()
{
    QScrollBar* bar = view->verticalScrollBar();
    bar->setValue(10 * row_height + 5);
    view->setContext(view->getContext() | Context::CELL_EDITING);
    view->snapScrollBarPosition(Axis::BOTH);
    QCOMPARE(bar->value(), 10 * row_height + 5);
    // The same call now snaps, which shows that the editing flag alone held it back. Snapping is
    // not switched on here, so the test counts on a new view having it on.
    view->setContext(view->getContext() & ~Context::CELL_EDITING);
    view->snapScrollBarPosition(Axis::BOTH);
    QCOMPARE(bar->value(), 10 * row_height);
}

void TestScrolling::mouseWheel_data()
{
    QTest::addColumn<QPoint>("angle");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("vertical");
    QTest::addColumn<int>("horizontal");
    int const r = row_height;
    int const c = col_width;
    // These two must match the positions mouseWheel() sets. They leave room for a screen step in
    // either direction, so no result is clamped at an end.
    int const start_v = 40 * r;
    int const start_h = 20 * c;
    QTest::newRow("notch down: 3 rows") << QPoint(0, -120) << Qt::KeyboardModifiers() << start_v + 3 * r << start_h;
    // One step per event, whatever the delta.
    QTest::newRow("tiny delta down: 3 rows") << QPoint(0, -1) << Qt::KeyboardModifiers() << start_v + 3 * r << start_h;
    QTest::newRow("large delta up: 3 rows") << QPoint(0, 960) << Qt::KeyboardModifiers() << start_v - 3 * r << start_h;
    QTest::newRow("tilt left") << QPoint(120, 0) << Qt::KeyboardModifiers() << start_v << start_h - 3 * c;
    QTest::newRow("shift: right") << QPoint(0, -120) << Qt::KeyboardModifiers(Qt::ShiftModifier) << start_v
                                  << start_h + 3 * c;
    QTest::newRow("ctrl: screen down") << QPoint(0, -120) << Qt::KeyboardModifiers(Qt::ControlModifier)
                                       << start_v + 18 * r << start_h;
    // Nine tenths of 500 px is 450, and 5 x 80 = 400 < 450 < 480.
    QTest::newRow("alt: screen right") << QPoint(0, -120) << Qt::KeyboardModifiers(Qt::AltModifier) << start_v
                                       << start_h + 5 * c;
    QTest::newRow("ctrl+shift: screen left")
        << QPoint(0, 120) << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier) << start_v
        << start_h - 5 * c;
}

void TestScrolling::mouseWheel()
{
    QFETCH(QPoint, angle);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, vertical);
    QFETCH(int, horizontal);
    view->verticalScrollBar()->setValue(40 * row_height);
    view->horizontalScrollBar()->setValue(20 * col_width);
    sendWheel(angle, modifiers, nullptr);
    QCOMPARE(view->verticalScrollBar()->value(), vertical);
    QCOMPARE(view->horizontalScrollBar()->value(), horizontal);
    // A mouse step already ends on a boundary, so the delayed snap is left to the touchpad.
    QVERIFY(!view->getWheelSnapTimer()->isActive());
}

void TestScrolling::touchpadSnapsOnce()
{
    QTimer* timer = view->getWheelSnapTimer();
    QCOMPARE(timer->interval(), 100);
    QCOMPARE(timer->timerType(), Qt::CoarseTimer);
    QScrollBar* bar = view->verticalScrollBar();
    bar->setValue(10 * row_height);
    // Created before the swipe, since a spy counts only what is emitted during its lifetime.
    QSignalSpy fired(timer, &QTimer::timeout);

    // A swipe: pixel by pixel, each event restarting the timer.
    for (int i = 0; i < 3; ++i)
        sendWheel(QPoint(0, -5), Qt::NoModifier, touchpad.get());
    QCOMPARE(bar->value(), 10 * row_height + 15);
    QVERIFY(timer->isActive());
    // sendWheel() delivers its events directly without running the event loop, so the timer has
    // had no chance to fire yet.
    QCOMPARE(fired.count(), 0);

    // Runs the event loop until the timer fires. The bar then goes from 255 back to 240, the top
    // of the cut row.
    QVERIFY(fired.wait(1000));
    QCOMPARE(bar->value(), 10 * row_height);
    QVERIFY(!timer->isActive());
    // Three more intervals without a second timeout: the timer fires once for a swipe and does not
    // repeat.
    QVERIFY(!fired.wait(300));
    QCOMPARE(fired.count(), 1);

    // Shift turns the swipe sideways.
    sendWheel(QPoint(0, -30), Qt::ShiftModifier, touchpad.get());
    QCOMPARE(view->horizontalScrollBar()->value(), 30);
    QVERIFY(timer->isActive());
}

void TestScrolling::touchpadEqualDeltasScrollHorizontally()
{
    // With equal deltas on both axes the horizontal one wins and the vertical one is dropped, so
    // the view does not move diagonally.
    view->verticalScrollBar()->setValue(0);
    view->horizontalScrollBar()->setValue(100);
    sendWheel(QPoint(-20, -20), Qt::NoModifier, touchpad.get());
    QCOMPARE(view->verticalScrollBar()->value(), 0);
    QCOMPARE(view->horizontalScrollBar()->value(), 120);
    // Scrolling back never goes below 0.
    sendWheel(QPoint(0, 500), Qt::NoModifier, touchpad.get());
    QCOMPARE(view->verticalScrollBar()->value(), 0);
}

void TestScrolling::rememberedPositions()
{
    QScrollBar* bar = view->verticalScrollBar();
    bar->setValue(100);
    // Nothing has been remembered yet, so the call must leave the bar alone rather than send it to
    // 0.
    view->returnToInitialScrollBarLocations();
    QCOMPARE(bar->value(), 100);
    view->setInitialScrollBarLocations();
    bar->setValue(700);
    view->horizontalScrollBar()->setValue(50);
    view->returnToInitialScrollBarLocations();
    QCOMPARE(bar->value(), 100);
    QCOMPARE(view->horizontalScrollBar()->value(), 0);
    // Returning uses up the remembered positions: a second return without a new call to remember
    // them moves nothing.
    bar->setValue(700);
    view->returnToInitialScrollBarLocations();
    QCOMPARE(bar->value(), 700);
}

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here, after the class.
QTEST_MAIN(TestScrolling)
#include "tst_scrolling.moc"
