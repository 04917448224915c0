/*
 * Drives the row and column headers of a table view with synthetic mouse events and checks the
 * results: the model's selection, section sizes, drop lines and the undo stack. Helpers turn a
 * section number into a viewport point and send a press, moves and a release there, in that order,
 * since a sweep or drag lasts from the press to the release. The drop-line test skips the mouse
 * and emits the header's signals itself, and the menu tests inspect a prepared menu. Tests build
 * their own view, so no table state passes from one to the next.
 */
#include <QtGui/QAction>
#include <QtGui/QUndoStack>
#include <QtTest/QtTest>
#include <QtWidgets/QMenu>

#include "../model/modeltestutil.h"
#include "frozentableview.h"
#include "headerview.h"
#include "movelinescommands.h"
#include "viewtestutil.h"

namespace {

// Sends a mouse event straight to the header's viewport, where the header
// receives its presses.
void sendHeaderMouse(HeaderView* header, QEvent::Type type, QPoint pos, Qt::MouseButton button,
                     Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Positions are local to the viewport, the same coordinates sectionViewportPosition() returns.
    // sendEvent() delivers synchronously, so the handlers have finished when it returns: an
    // assertion may follow directly, and the event can live on the stack.
    QWidget* target = header->viewport();
    QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), button, buttons, modifiers);
    QCoreApplication::sendEvent(target, &event);
}

// A point on the header at `along` pixels from its start, halfway across.
QPoint at(HeaderView* header, int along)
{
    // A horizontal header runs along x and a vertical one along y, so a test can give one distance
    // for either orientation. Halfway across keeps the point inside the header whatever its
    // thickness.
    if (header->orientation() == Qt::Horizontal)
        return QPoint(along, header->height() / 2);
    return QPoint(header->width() / 2, along);
}

QPoint middleOf(HeaderView* header, int section)
{
    // A section that starts at 200 and is 100 wide gives 250. The middle keeps a press away from
    // the borders, where it would start a resize instead of a selection.
    return at(header, header->sectionViewportPosition(section) + header->sectionSize(section) / 2);
}

// The button is passed twice, as the cause of the event and as the held state, because Qt reports
// the buttons as they are after the event. A press therefore counts its own button as held.
void press(HeaderView* header, QPoint pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
           Qt::MouseButton button = Qt::LeftButton)
{
    sendHeaderMouse(header, QEvent::MouseButtonPress, pos, button, button, modifiers);
}

// A move has no causing button, but the left one is given as held. That is what makes it part of a
// sweep or drag and not a mere hover.
void moveTo(HeaderView* header, QPoint pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    sendHeaderMouse(header, QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton, modifiers);
}

// By the time of a release its button is no longer among the held ones, hence NoButton. This
// helper covers the left button; tests that vary the button call sendHeaderMouse() themselves.
void release(HeaderView* header, QPoint pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    sendHeaderMouse(header, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton, modifiers);
}

void select(TableModel* model, QString const& ranges)
{
    RangeVector selection = ModelTest::parseRanges(ranges);
    model->setSelection(selection, true);
}

} // namespace

// The header's mouse handling (borders, sweeps, section limit, release) and
// the drag of whole rows and columns that ends in one move command, with its
// drop lines; the header context menus are built but never run.
class TestHeaderView : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs the private slots as tests. A slot whose name ends in _data is not a test
    // itself: it fills the table of rows with which its namesake is then run, once per row.
    void pressNearBorder_data();
    void pressNearBorder();
    void pressSignals_data();
    void pressSignals();
    void pressPastTheLastSection_data();
    void pressPastTheLastSection();
    void sweepWithTheMouse();
    void sectionLimitDropsMoves();
    void dropLines_data();
    void dropLines();
    void dragRowsWithTheMouse();
    void dragColumnsWithTheMouse();
    void shiftClickOnOneSectionMovesNothing();
    void releaseOffTheSectionsDropsAtTheLastOne();
    void dragOnReadOnlyTableMovesNothing();
    void contextMenuEntries_data();
    void contextMenuEntries();
    void contextMenuOverNoSection();
    void setupReachesEveryHeader();
};

void TestHeaderView::pressNearBorder_data()
{
    // QFETCH finds a column by this name and the variable's type, so a rename or a type change
    // here must be repeated in the test.
    QTest::addColumn<int>("from_border");
    QTest::addColumn<bool>("selects");

    // The rows sit on both sides of the limit: 3 px from the border still grabs it, 4 px no longer
    // does.
    QTest::newRow("2 px: resize") << 2 << false;
    QTest::newRow("3 px: resize") << 3 << false;
    QTest::newRow("4 px: select") << 4 << true;
}

void TestHeaderView::pressNearBorder()
{
    QFETCH(int, from_border);
    QFETCH(bool, selects);

    auto view = ViewTestUtil::shownView(12, 8);
    QVERIFY(view);
    HeaderView* header = view->getHorizontalHeader();
    TableModel* model = view->getModel();
    // A lone cell away from columns 2 and 3 is selected first, so that a resize which wrongly
    // touched the selection, or a press which failed to change it, would show.
    select(model, "c5.5*");
    int const width = header->sectionSize(2);
    // This is the right edge of column 2 and the left edge of column 3. The presses land on the
    // column 2 side of it.
    int const border = header->sectionViewportPosition(2) + width;

    // With the border at 300 and a distance of 4, the press is at 296 and the move ends at 326,
    // inside column 3. With a distance of 2 the same 30 px drag the border along.
    press(header, at(header, border - from_border));
    moveTo(header, at(header, border - from_border + 30));
    release(header, at(header, border - from_border + 30));

    if (selects) {
        // The move swept on into column 3 instead of resizing.
        QCOMPARE(ModelTest::formatRanges(model->selection), QStringLiteral("k0.2*0 k0.3"));
        QCOMPARE(header->sectionSize(2), width);
    } else {
        // The resize follows the distance moved, not the pointer's distance from the border, so
        // the width grows by exactly 30 whether the press was 2 or 3 px away.
        QCOMPARE(ModelTest::formatRanges(model->selection), QStringLiteral("c5.5*"));
        QCOMPARE(header->sectionSize(2), width + 30);
    }
}

void TestHeaderView::pressSignals_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("signal");

    // The last column names the one signal expected to fire. The empty name in the Alt row matches
    // none of the four, so that row expects every count to be 0.
    QTest::newRow("plain") << int(Qt::LeftButton) << int(Qt::NoModifier) << "clicked";
    QTest::newRow("Ctrl") << int(Qt::LeftButton) << int(Qt::ControlModifier) << "ctrl";
    QTest::newRow("Shift") << int(Qt::LeftButton) << int(Qt::ShiftModifier) << "shift";
    QTest::newRow("right") << int(Qt::RightButton) << int(Qt::NoModifier) << "right";
    // The right button takes precedence over the modifier: Ctrl with it must not be reported as a
    // Ctrl-click.
    QTest::newRow("right with Ctrl") << int(Qt::RightButton) << int(Qt::ControlModifier) << "right";
    QTest::newRow("Alt: none of them") << int(Qt::LeftButton) << int(Qt::AltModifier) << "";
}

void TestHeaderView::pressSignals()
{
    QFETCH(int, button);
    QFETCH(int, modifiers);
    QFETCH(QString, signal);

    auto view = ViewTestUtil::shownView(12, 8);
    QVERIFY(view);
    HeaderView* header = view->getVerticalHeader();
    // The spies must exist before the press, because a QSignalSpy records only what is emitted
    // after its construction. All four are watched in each row, so an extra signal fails the test
    // as much as a missing one.
    QSignalSpy clicked(header, &QHeaderView::sectionClicked);
    QSignalSpy ctrl(header, &HeaderView::sectionCtrlClicked);
    QSignalSpy shift(header, &HeaderView::sectionShiftClicked);
    QSignalSpy right(header, &HeaderView::sectionRightClicked);

    auto const mods = Qt::KeyboardModifiers(modifiers);
    press(header, middleOf(header, 3), mods, Qt::MouseButton(button));
    // The release repeats the button and modifiers of the press, which release() could not do for
    // the right button.
    sendHeaderMouse(header, QEvent::MouseButtonRelease, middleOf(header, 3), Qt::MouseButton(button), Qt::NoButton,
                    mods);

    QList<int> const expected {3};
    QCOMPARE(clicked.count(), signal == "clicked" ? 1 : 0);
    QCOMPARE(ctrl.count(), signal == "ctrl" ? 1 : 0);
    QCOMPARE(shift.count(), signal == "shift" ? 1 : 0);
    QCOMPARE(right.count(), signal == "right" ? 1 : 0);
    // A spy that caught its signal must also have caught the right section: the first argument is
    // the number of the pressed row, 3.
    for (QSignalSpy* spy : {&clicked, &ctrl, &shift, &right}) {
        if (spy->count() == 1)
            QCOMPARE(spy->at(0).at(0).toInt(), 3);
    }
}

void TestHeaderView::pressPastTheLastSection_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("modifiers");

    // The rows cover the presses that would otherwise select, extend, drag or open a menu for a
    // section.
    QTest::newRow("plain") << int(Qt::LeftButton) << int(Qt::NoModifier);
    QTest::newRow("Ctrl") << int(Qt::LeftButton) << int(Qt::ControlModifier);
    QTest::newRow("Shift") << int(Qt::LeftButton) << int(Qt::ShiftModifier);
    QTest::newRow("right") << int(Qt::RightButton) << int(Qt::NoModifier);
}

// Past the last section there is no line: no press may select or drag one
// (a line -1 would make an invalid main cell).
void TestHeaderView::pressPastTheLastSection()
{
    QFETCH(int, button);
    QFETCH(int, modifiers);

    auto view = ViewTestUtil::shownView(4, 3);
    QVERIFY(view);
    TableModel* model = view->getModel();
    // Two whole columns are selected beforehand, so that a Shift-press has something it could
    // wrongly pick up and drag.
    select(model, "k0.0 k0.1*0");
    for (HeaderView* header : {view->getHorizontalHeader(), view->getVerticalHeader()}) {
        // The end of the last section plus 10 px. The table is only 4 by 3, to leave bare header
        // after the last section in both directions.
        int const past_end =
            header->sectionViewportPosition(header->count() - 1) + header->sectionSize(header->count() - 1) + 10;
        auto const mods = Qt::KeyboardModifiers(modifiers);
        press(header, at(header, past_end), mods, Qt::MouseButton(button));
        sendHeaderMouse(header, QEvent::MouseButtonRelease, at(header, past_end), Qt::MouseButton(button), Qt::NoButton,
                        mods);
        QCOMPARE(ModelTest::formatRanges(model->selection), QStringLiteral("k0.0 k0.1*0"));
        QVERIFY(!header->isArrayDrag());
    }
    // Checked once after both headers: neither press and release may have left a move command
    // behind.
    QCOMPARE(view->getUndoStack()->count(), 0);
}

void TestHeaderView::sweepWithTheMouse()
{
    auto view = ViewTestUtil::shownView(12, 8);
    QVERIFY(view);
    HeaderView* header = view->getHorizontalHeader();
    QSignalSpy entered(header, &QHeaderView::sectionEntered);

    // The press alone selects column 5 and puts the main cell there. It stays the fixed end of the
    // sweep while the moves shift the other end.
    press(header, middleOf(header, 5));
    QCOMPARE(header->getPressedSection(), 5);
    // Moving 4 px within column 5 enters no new section, and the later 2 px within column 2 do not
    // either. Only the jump from 5 to 2 counts, which gives the single signal checked below.
    moveTo(header, middleOf(header, 5) + QPoint(4, 0));
    moveTo(header, middleOf(header, 2));
    moveTo(header, middleOf(header, 2) + QPoint(2, 0));
    release(header, middleOf(header, 2));

    // Each section is reported once, when it is entered.
    QCOMPARE(entered.count(), 1);
    QCOMPARE(entered.at(0).at(0).toInt(), 2);
    // The release resets the pressed section to -1, so that later moves are not taken for a sweep.
    QCOMPARE(header->getPressedSection(), -1);
    // The pointer jumped over columns 3 and 4 without an event there, yet they are selected: the
    // selection spans from the pressed column to the entered one. The main cell is still in column
    // 5, where the sweep began.
    QCOMPARE(ModelTest::formatRanges(view->getModel()->selection), QStringLiteral("k0.2 k0.3 k0.4 k0.5*0"));
    // The selection is kept in the model's own range list; Qt's selection model has to stay empty
    // beside it.
    QVERIFY(!view->selectionModel()->hasSelection());
    // The sweep fixed the sizes only while the button was held.
    QCOMPARE(header->sectionResizeMode(0), QHeaderView::Interactive);
}

void TestHeaderView::sectionLimitDropsMoves()
{
    auto view = ViewTestUtil::shownView(12, 8);
    QVERIFY(view);
    HeaderView* header = view->getVerticalHeader();
    // The limit is exclusive: with 3, sections 0 to 2 are reported and a move to section 3 or
    // beyond is dropped.
    header->setSectionLimit(3);
    QSignalSpy entered(header, &QHeaderView::sectionEntered);

    press(header, middleOf(header, 1));
    moveTo(header, middleOf(header, 3));
    moveTo(header, middleOf(header, 4));
    // Coming back below the limit while the button is still held continues the sweep, so row 2 is
    // the one section reported after the two dropped moves.
    moveTo(header, middleOf(header, 2));
    release(header, middleOf(header, 2));

    QCOMPARE(entered.count(), 1);
    QCOMPARE(entered.at(0).at(0).toInt(), 2);
}

void TestHeaderView::dropLines_data()
{
    // The selection is dragged from section "from" over the sections in "over", one after the
    // other. The "lines" are the indexes before which a line is drawn; there is one for each
    // separate block of moved sections.
    QTest::addColumn<bool>("rows");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<int>("from");
    QTest::addColumn<QList<int>>("over");
    QTest::addColumn<std::vector<int>>("lines");

    // A move from 3 to 5 shifts by 2. Rows 2 and 3 end at 4 and 5, with their line before row 6;
    // row 7 ends at 9, with its line before row 10.
    QTest::newRow("rows 2, 3 and 7 from 3 to 5")
        << true << "r2.0 r3.0*0 r7.0" << 3 << QList<int> {5} << std::vector<int> {6, 10};
    QTest::newRow("rows 4, 5 and 9 from 5 to 7")
        << true << "r4.0 r5.0*0 r9.0" << 5 << QList<int> {7} << std::vector<int> {8, 12};
    // The shift is 6, so rows 2 and 3 end at 8 and 9. Row 7 leaves from above that place, so the
    // eight rows 0, 1, 4, 5, 6, 8, 9 and 10 come before them and the line is at 11, not 10. Row 7
    // ends at 13, with its line at 14.
    QTest::newRow("a block within reach of the next is drawn past it")
        << true << "r2.0 r3.0*0 r7.0" << 3 << QList<int> {9} << std::vector<int> {11, 14};
    // A shift of -3 would put row 2 at -1, so the block is held at the top and its line is at 0.
    QTest::newRow("upwards past row 0 stops at row 0")
        << true << "r2.0 r3.0*0" << 3 << QList<int> {0} << std::vector<int> {0};
    // The shift is -3: row 5 ends at 2 with its line before row 2. Row 7 ends at 4, after rows 0,
    // 1, 5, 2, so its line is before row 3.
    QTest::newRow("upwards, a block within reach of the one before")
        << true << "r5.0*0 r7.0" << 5 << QList<int> {2} << std::vector<int> {2, 3};
    // Passing over row 5 first makes lines appear, so this row proves that returning to the start
    // removes them.
    QTest::newRow("back on the start: no lines")
        << true << "r2.0 r3.0*0" << 3 << QList<int> {5, 3} << std::vector<int> {};
    // Columns follow the same arithmetic: 1 ends at 3 with its line at 4, and 5 ends at 7 with its
    // line at 8.
    QTest::newRow("columns 1 and 5 from 5 to 7")
        << false << "k0.1 k0.5*0" << 5 << QList<int> {7} << std::vector<int> {4, 8};
}

void TestHeaderView::dropLines()
{
    QFETCH(bool, rows);
    QFETCH(QString, selection);
    QFETCH(int, from);
    QFETCH(QList<int>, over);
    QFETCH(std::vector<int>, lines);

    // No mouse is involved, so the view need not be shown: the signals are emitted by hand in the
    // order a real drag gives, the Shift-press first and then the entered sections.
    auto view = ViewTestUtil::makeView(20, 12);
    select(view->getModel(), selection);
    HeaderView* header = rows ? view->getVerticalHeader() : view->getHorizontalHeader();

    emit header->sectionShiftClicked(from);
    // The press alone draws nothing; lines appear once another section is entered.
    QVERIFY(rows ? view->getRowLineHighlightIndexes().empty() : view->getColLineHighlightIndexes().empty());
    for (int index : over)
        emit header->sectionEntered(index);

    QCOMPARE(rows ? view->getRowLineHighlightIndexes() : view->getColLineHighlightIndexes(), lines);
    // A drag along one axis draws no lines along the other.
    QVERIFY(rows ? view->getColLineHighlightIndexes().empty() : view->getRowLineHighlightIndexes().empty());
}

void TestHeaderView::dragRowsWithTheMouse()
{
    auto view = ViewTestUtil::shownView(10, 3);
    QVERIFY(view);
    TableModel* model = view->getModel();
    HeaderView* header = view->getVerticalHeader();
    const QStringList before = ModelTest::column0(*model);
    // Two separate blocks are selected, and the press lands on one of their rows. It must drag the
    // whole selection, not row 3 alone.
    select(model, "r2.0 r3.0*0 r7.0");

    press(header, middleOf(header, 3), Qt::ShiftModifier);
    QVERIFY(header->isArrayDrag());
    // The frozen table has a vertical header of its own, which has to enter the drag state
    // together with the main one and leave it again on release.
    QVERIFY(view->getHorizontalFrozenTable()->getVerticalHeader()->isArrayDrag());
    moveTo(header, middleOf(header, 4), Qt::ShiftModifier);
    moveTo(header, middleOf(header, 5), Qt::ShiftModifier);
    QCOMPARE(view->getRowLineHighlightIndexes(), (std::vector<int> {6, 10}));
    release(header, middleOf(header, 5), Qt::ShiftModifier);

    // Two blocks moved, but one command: a single undo has to bring everything back.
    QCOMPARE(view->getUndoStack()->count(), 1);
    QVERIFY(dynamic_cast<MoveRowsRelativeCommand const*>(view->getUndoStack()->command(0)));
    // The shift of 2 puts rows 2 and 3 at 4 and 5 and row 7 at 9, the places the drop lines at 6
    // and 10 announced. The other rows keep their order and close the gaps.
    QCOMPARE(ModelTest::column0(*model),
             (QStringList {"r0c0", "r1c0", "r4c0", "r5c0", "r2c0", "r3c0", "r6c0", "r8c0", "r9c0", "r7c0"}));
    // The moved rows stay marked by their first cells; the pressed row keeps
    // the main cell.
    QCOMPARE(ModelTest::formatRanges(model->selection), QStringLiteral("c4.0 c5.0* c9.0"));
    QVERIFY(view->getRowLineHighlightIndexes().empty());
    QVERIFY(!header->isArrayDrag());
    QVERIFY(!view->getHorizontalFrozenTable()->getVerticalHeader()->isArrayDrag());

    view->undo();
    QCOMPARE(ModelTest::column0(*model), before);
}

void TestHeaderView::dragColumnsWithTheMouse()
{
    auto view = ViewTestUtil::shownView(4, 8);
    QVERIFY(view);
    TableModel* model = view->getModel();
    HeaderView* header = view->getHorizontalHeader();
    select(model, "c3.3*");

    // No whole column selected: the Shift-press drags the pressed one.
    press(header, middleOf(header, 4), Qt::ShiftModifier);
    // The drag goes left, so the line shows before the destination: column 4 dropped on column 1
    // comes to stand at index 1, and columns 1 to 3 each move one to the right.
    moveTo(header, middleOf(header, 2), Qt::ShiftModifier);
    moveTo(header, middleOf(header, 1), Qt::ShiftModifier);
    QCOMPARE(view->getColLineHighlightIndexes(), std::vector<int> {1});
    release(header, middleOf(header, 1), Qt::ShiftModifier);

    QCOMPARE(view->getUndoStack()->count(), 1);
    QStringList row0;
    for (int col = 0; col < 8; ++col)
        row0 << model->tableData.getValueModel(0, col).toString();
    QCOMPARE(row0, (QStringList {"r0c0", "r0c4", "r0c1", "r0c2", "r0c3", "r0c5", "r0c6", "r0c7"}));
    // The main cell was at row 3, column 3 before the drag. Afterwards it is the first cell of the
    // dragged column at its new place.
    QCOMPARE(ModelTest::formatRanges(model->selection), QStringLiteral("c0.1*"));
}

void TestHeaderView::shiftClickOnOneSectionMovesNothing()
{
    auto view = ViewTestUtil::shownView(10, 3);
    QVERIFY(view);
    TableModel* model = view->getModel();
    HeaderView* header = view->getVerticalHeader();
    select(model, "r4.0 r5.0*0 r9.0");
    QSignalSpy clicked(header, &QHeaderView::sectionClicked);

    press(header, middleOf(header, 5), Qt::ShiftModifier);
    release(header, middleOf(header, 5), Qt::ShiftModifier);

    QCOMPARE(view->getUndoStack()->count(), 0);
    // Not reported as a click, which would select the whole row again.
    QCOMPARE(clicked.count(), 0);
    // The whole-row ranges have become the first cells of the same rows, as after a real drag,
    // although nothing moved.
    QCOMPARE(ModelTest::formatRanges(model->selection), QStringLiteral("c4.0 c5.0* c9.0"));
}

void TestHeaderView::releaseOffTheSectionsDropsAtTheLastOne()
{
    auto view = ViewTestUtil::shownView(6, 3);
    QVERIFY(view);
    TableModel* model = view->getModel();
    HeaderView* header = view->getVerticalHeader();
    int const past_end = header->sectionViewportPosition(5) + header->sectionSize(5) + 20;
    // The point must lie inside the viewport yet past the last section. If the six rows filled the
    // header, the test would not exercise what it is meant to.
    QVERIFY(past_end < header->viewport()->height());
    select(model, "r1.0*0");

    press(header, middleOf(header, 1), Qt::ShiftModifier);
    // Row 3 is the last section entered before the release, so the drop must put row 1 there.
    moveTo(header, middleOf(header, 3), Qt::ShiftModifier);
    release(header, at(header, past_end), Qt::ShiftModifier);

    // Where the drop lines last showed, not at a missing section's -1.
    QCOMPARE(ModelTest::column0(*model), (QStringList {"r0c0", "r2c0", "r3c0", "r1c0", "r4c0", "r5c0"}));
}

void TestHeaderView::dragOnReadOnlyTableMovesNothing()
{
    auto view = ViewTestUtil::shownView(10, 3);
    QVERIFY(view);
    TableModel* model = view->getModel();
    // Read-only is set before the press, so the drag draws no lines. The second half sets it
    // between the last move and the release, which proves that the release checks the state again.
    ViewTestAccess::setReadOnly(*view, true);
    HeaderView* header = view->getVerticalHeader();
    const QStringList before = ModelTest::column0(*model);
    select(model, "r2.0 r3.0*0");

    press(header, middleOf(header, 3), Qt::ShiftModifier);
    moveTo(header, middleOf(header, 6), Qt::ShiftModifier);
    QVERIFY(view->getRowLineHighlightIndexes().empty());
    release(header, middleOf(header, 6), Qt::ShiftModifier);

    QCOMPARE(view->getUndoStack()->count(), 0);
    QCOMPARE(ModelTest::column0(*model), before);

    // A table that became read-only while the button was held is not moved
    // either.
    ViewTestAccess::setReadOnly(*view, false);
    press(header, middleOf(header, 3), Qt::ShiftModifier);
    moveTo(header, middleOf(header, 6), Qt::ShiftModifier);
    ViewTestAccess::setReadOnly(*view, true);
    release(header, middleOf(header, 6), Qt::ShiftModifier);
    QCOMPARE(view->getUndoStack()->count(), 0);
    QCOMPARE(ModelTest::column0(*model), before);
}

void TestHeaderView::contextMenuEntries_data()
{
    // The orientation is stored as an int and compared with the Qt enum in the test. The texts are
    // in menu order, with "-" for a separator.
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("row header") << int(Qt::Vertical)
                                << QStringList {"Cut Cell(s)",
                                                "Copy Cell(s)",
                                                "Paste Cell(s)",
                                                "-",
                                                "Move Row(s) Up",
                                                "Move Row(s) Down",
                                                "Move Row(s) Just Above Row ...",
                                                "Insert Row(s) Before",
                                                "Remove Row(s)",
                                                "Clear Cell Contents",
                                                "Duplicate Row(s)",
                                                "-",
                                                "Filter Selected Row",
                                                "Sort Selected Row - Ascending",
                                                "Sort Selected Row - Descending",
                                                "-",
                                                "Hide Selected Row(s)",
                                                "-",
                                                "Set Header Rows to Selected Row"};
    QTest::newRow("column header") << int(Qt::Horizontal)
                                   << QStringList {"Cut Cell(s)",
                                                   "Copy Cell(s)",
                                                   "Paste Cell(s)",
                                                   "-",
                                                   "Move Column(s) Left",
                                                   "Move Column(s) Right",
                                                   "Move Column(s) to the Left of Column ...",
                                                   "Insert Column(s) Before",
                                                   "Remove Column(s)",
                                                   "Clear Cell Contents",
                                                   "Duplicate Column(s)",
                                                   "-",
                                                   "Filter Selected Column",
                                                   "Sort Selected Column - Ascending",
                                                   "Sort Selected Column - Descending",
                                                   "-",
                                                   "Hide Selected Column(s)",
                                                   "-",
                                                   "Set Header Columns to Selected Column"};
}

void TestHeaderView::contextMenuEntries()
{
    QFETCH(int, orientation);
    QFETCH(QStringList, texts);

    // The commands must be populated before setupContextMenus(), which gets them to build the
    // header menus from.
    Commands commands;
    commands.populate(nullptr);
    auto view = ViewTestUtil::shownView(12, 8);
    QVERIFY(view);
    view->setupContextMenus(commands);
    HeaderView* header = orientation == Qt::Horizontal ? view->getHorizontalHeader() : view->getVerticalHeader();

    // The menu is prepared without being run, so the test does not block in a menu's event loop.
    // The caller owns it.
    std::unique_ptr<QMenu> menu = header->prepareContextMenu(middleOf(header, 1));
    QVERIFY(menu);
    QStringList actual;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            actual << "-";
            continue;
        }
        // Entries are compared by the name of the command that owns the action, not by the
        // action's text. An action that belongs to no command shows up as "?", which fails the
        // comparison.
        auto const it = std::find_if(commands.command_list.begin(), commands.command_list.end(),
                                     [action](Command const& c) { return c.action == action; });
        actual << (it == commands.command_list.end() ? QStringLiteral("?") : it->name);
    }
    QCOMPARE(actual, texts);
    // The menu goes first, while the actions it lists still exist; the commands are cleared after
    // it.
    menu.reset();
    commands.clear();
}

void TestHeaderView::contextMenuOverNoSection()
{
    Commands commands;
    commands.populate(nullptr);
    auto view = ViewTestUtil::shownView(4, 3);
    QVERIFY(view);
    view->setupContextMenus(commands);
    HeaderView* header = view->getVerticalHeader();
    int const past_end = header->sectionViewportPosition(3) + header->sectionSize(3) + 10;

    QVERIFY(!header->prepareContextMenu(at(header, past_end)));
    // A position on a section does give a menu, so the null result before it comes from the
    // position and not from a missing setup.
    QVERIFY(header->prepareContextMenu(middleOf(header, 0)));
    commands.clear();
}

void TestHeaderView::setupReachesEveryHeader()
{
    Commands commands;
    commands.populate(nullptr);
    auto view = ViewTestUtil::makeView(4, 3);
    view->setupContextMenus(commands);

    // The main view and its three frozen tables have two headers each, eight in all. The casts
    // give the braced list one element type; the loop could not deduce it from differing pointer
    // types.
    for (AbstractTableView* grid : {static_cast<AbstractTableView*>(view.get()),
                                    static_cast<AbstractTableView*>(view->getHorizontalFrozenTable()),
                                    static_cast<AbstractTableView*>(view->getVerticalFrozenTable()),
                                    static_cast<AbstractTableView*>(view->getCornerFrozenTable())}) {
        // With this policy Qt emits customContextMenuRequested() on a right-click, the signal a
        // header menu can be opened from.
        QCOMPARE(grid->getHorizontalHeader()->contextMenuPolicy(), Qt::CustomContextMenu);
        QCOMPARE(grid->getVerticalHeader()->contextMenuPolicy(), Qt::CustomContextMenu);
    }
    commands.clear();
}

// Q_OBJECT stands in a .cpp file here, so the generated moc code has to be included after the
// class definition.
QTEST_MAIN(TestHeaderView)
#include "tst_headerview.moc"
