/*
 * Drives cell drags from the Shift press to the drop and checks the cells, selection, undo stack,
 * outline and offered data afterwards. A test selects cells, installs a runner with
 * setCellDragRunner and calls shiftPress; the view then calls the runner inside the press, so the
 * whole drag is over when shiftPress returns. The runner must therefore be installed before the
 * press. Runner, memory limit and message answerer are shared by the whole program, and cleanup
 * puts them back between tests. Most runners come from dragTo, while others are written out to
 * look at the drag while it is under way.
 */
#include <QtTest/QtTest>

#include <functional>

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QDrag>
#include <QtGui/QUndoStack>
#include <QtWidgets/QApplication>

#include "celldragmimedata.h"
#include "memoryguard.h"
#include "modeltestaccess.h"
#include "msgbox.h"
#include "peakresident.h"
#include "viewtestutil.h"

// Cell drags: Shift + press on a selected cell starts one; the platform's
// drag loop is replaced by a runner that sends the drag and drop events.
class TestCellDrag : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this slot by its name after each test function and each data row, also when a
    // check failed.
    void cleanup();
    void dropMovesBlockAsOneUndoStep();
    void dropMovesWholeColumn();
    void excludedCellsStayPut();
    void enterAcceptsOnlyCellText_data();
    void enterAcceptsOnlyCellText();
    void outlineFollowsHoverAndLeavesOutNegativeCells();
    void dropReachingBeforeTableIsRefused();
    void dropOnStartCellMovesNothing();
    void dropOnAnotherViewChangesNothing();
    void textFromElsewhereChangesNothing();
    void readOnlyTableTakesNoDrop();
    void largeSelectionIsConvertedOnlyWhenAsked();
    void smallSelectionOffersClipboardFormats();
    void dragThatCannotFitChangesNothing_data();
    void dragThatCannotFitChangesNothing();
    void cutOutBlockIsWeighedBeforeItsCells();
};

namespace {

// The point is in viewport coordinates, which is what the events sent to the viewport carry.
QPoint cellCenter(TableView& view, int row, int col)
{
    return view.visualRect(view.model()->index(row, col)).center();
}

// `button` is the one that caused the event and `buttons` those held afterwards, so a release
// passes Qt::NoButton for the second. sendEvent delivers before it returns, so no event loop is
// needed.
void sendMouse(TableView& view, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers mods)
{
    QWidget* port = view.viewport();
    QMouseEvent event(type, QPointF(pos), QPointF(port->mapToGlobal(pos)), button, buttons, mods);
    QApplication::sendEvent(port, &event);
}

// The press alone starts the drag, with no mouse move after it. The cell should already be
// selected, and its distance from the main cell decides where a drop puts the block.
void shiftPress(TableView& view, int row, int col)
{
    sendMouse(view, QEvent::MouseButtonPress, cellCenter(view, row, col), Qt::LeftButton, Qt::LeftButton,
              Qt::ShiftModifier);
}

// Needed only where a drag is still marked as in progress after its runner has returned.
void release(TableView& view, int row, int col)
{
    sendMouse(view, QEvent::MouseButtonRelease, cellCenter(view, row, col), Qt::LeftButton, Qt::NoButton,
              Qt::NoModifier);
}

// The events a drag loop sends to a grid the pointer enters, moves over and
// drops on; whether the drop was left accepted.
bool enter(TableView& view, QPoint pos, QMimeData const* mime)
{
    QDragEnterEvent event(pos, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &event);
    return event.isAccepted();
}

void moveOver(TableView& view, QPoint pos, QMimeData const* mime)
{
    QDragMoveEvent event(pos, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &event);
}

void drop(TableView& view, QPoint pos, QMimeData const* mime)
{
    QDropEvent event(QPointF(pos), Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &event);
}

// A runner that drags over the cells of `target` and drops on the last.
AbstractTableView::CellDragRunner dragTo(TableView& target, std::vector<std::pair<int, int>> path)
{
    // The view is held by reference and must outlive the runner; the path is copied. It must not
    // be empty, since its first and last cells are read unconditionally. The result of enter is
    // ignored, so the moves and the drop are sent even to a view that refused the drag.
    return [&target, path](QDrag* drag) {
        const QMimeData* mime = drag->mimeData();
        enter(target, cellCenter(target, path.front().first, path.front().second), mime);
        for (const auto& [row, col] : path)
            moveOver(target, cellCenter(target, row, col), mime);
        drop(target, cellCenter(target, path.back().first, path.back().second), mime);
    };
}

QString modelCell(TableModel const& model, int row, int col)
{
    return model.tableData.getValueModel(row, col).toString();
}

// Selects a rectangle whose bottom row and right column are included, with its top left cell as
// the main cell.
void selectBlock(TableModel& model, int top, int left, int bottom, int right)
{
    Range block(RangeType::TABLE, RangeIndexType::MODEL);
    block.row = top;
    block.col = left;
    block.end_row = bottom;
    block.end_col = right;
    block.has_main_cell = true;
    // The main cell is given as an offset within the block: 0, 0 in a block starting at (1, 1)
    // makes (1, 1) the main cell.
    block.main_cell_row = 0;
    block.main_cell_col = 0;
    RangeVector selection {block};
    model.setSelection(selection, true);
}

} // namespace

// A runner may hold references to a test's view and local variables, which are gone once the test
// returns, so it must not be left installed. An available size of -1 lifts the limit set for a
// test.
void TestCellDrag::cleanup()
{
    AbstractTableView::setCellDragRunner({});
    MemoryGuard::setAvailableBytesForTesting(-1);
    MsgBox::setAnswerer({});
}

void TestCellDrag::dropMovesBlockAsOneUndoStep()
{
    // The macro brings both the named view and a `model` into scope.
    SHOWN_VIEW(view, 20, 6);
    const QStringList before = FilledModel::rawCells(model);
    selectBlock(model, 1, 1, 2, 2);
    QSignalSpy moved(view.get(), &AbstractTableView::moveCellContentsAbsoluteSignal);
    AbstractTableView::setCellDragRunner(dragTo(*view, {{3, 3}, {4, 4}}));

    // Pressed on (2, 2), one row and column past the main cell.
    shiftPress(*view, 2, 2);
    // Arguments 2 and 3 are where the main cell goes, not the cell under the pointer. Pressed one
    // row and column past the main cell and dropped on (4, 4), the block starts at (3, 3).
    // Hovering over (3, 3) on the way sends no signal of its own.
    QCOMPARE(moved.size(), 1);
    QCOMPARE(moved.at(0).at(2).toInt(), 3);
    QCOMPARE(moved.at(0).at(3).toInt(), 3);
    QVERIFY(!view->isCellDragInProgress());

    QCOMPARE(view->getUndoStack()->count(), 1);
    QCOMPARE(modelCell(model, 3, 3), QString("r1c1"));
    QCOMPARE(modelCell(model, 3, 4), QString("r1c2"));
    QCOMPARE(modelCell(model, 4, 3), QString("r2c1"));
    QCOMPARE(modelCell(model, 4, 4), QString("r2c2"));
    // Cells of the block that the destination does not cover are left empty, which makes this a
    // move and not a copy.
    for (auto const& [row, col] : {std::pair {1, 1}, {1, 2}, {2, 1}, {2, 2}})
        QVERIFY(modelCell(model, row, col).isEmpty());
    // This cell lies beside both blocks and must keep its text.
    QCOMPARE(modelCell(model, 2, 3), QString("r2c3"));
    // The selection and the main cell travel with the moved cells.
    QCOMPARE(model.mainCell.row, 3);
    QCOMPARE(model.mainCell.col, 3);
    QVERIFY(model.isCellSelected(4, 4));
    QVERIFY(!model.isCellSelected(1, 1));

    // One undo brings back the selection as well as the cells.
    view->undo();
    QCOMPARE(FilledModel::rawCells(model), before);
    QCOMPARE(model.mainCell.row, 1);
    QVERIFY(model.isCellSelected(2, 2));
    view->redo();
    QCOMPARE(modelCell(model, 4, 4), QString("r2c2"));
    QVERIFY(modelCell(model, 1, 1).isEmpty());
}

void TestCellDrag::dropMovesWholeColumn()
{
    SHOWN_VIEW(view, 20, 6);
    const QStringList before = FilledModel::rawCells(model);
    // A whole column is selected as a range without row bounds, with the main cell given
    // separately at (0, 1).
    Range column(1, RangeType::COLUMN, RangeIndexType::MODEL);
    RangeVector selection {column};
    Range main_cell(0, 1, RangeIndexType::MODEL);
    model.setSelection(main_cell, selection);
    // Press and drop are both in row 3, so the move is two columns right and no rows down. A row
    // offset would push part of the column past the table's end.
    AbstractTableView::setCellDragRunner(dragTo(*view, {{3, 3}}));

    shiftPress(*view, 3, 1);
    QCOMPARE(view->getUndoStack()->count(), 1);
    for (int row = 0; row < 20; ++row) {
        QCOMPARE(modelCell(model, row, 3), QString("r%1c1").arg(row));
        QVERIFY(modelCell(model, row, 1).isEmpty());
    }
    // The moved column fits the rows there are, so the table must not have grown.
    QCOMPARE(model.rowCountRaw(), 20);
    view->undo();
    QCOMPARE(FilledModel::rawCells(model), before);
}

void TestCellDrag::excludedCellsStayPut()
{
    SHOWN_VIEW(view, 10, 6);
    Range column(1, RangeType::COLUMN, RangeIndexType::MODEL);
    // Row 2 is cut out of the column selection, leaving a gap in what is dragged.
    column.excluded_rows = {2};
    RangeVector selection {column};
    Range main_cell(0, 1, RangeIndexType::MODEL);
    model.setSelection(main_cell, selection);
    AbstractTableView::setCellDragRunner(dragTo(*view, {{3, 3}}));

    shiftPress(*view, 3, 1);
    QCOMPARE(view->getUndoStack()->count(), 1);
    // The gap is kept at both ends: the cut-out cell stays at (2, 1), and (2, 3) is neither
    // overwritten nor emptied.
    QCOMPARE(modelCell(model, 2, 1), QString("r2c1"));
    QCOMPARE(modelCell(model, 2, 3), QString("r2c3"));
    QCOMPARE(modelCell(model, 3, 3), QString("r3c1"));
    QVERIFY(modelCell(model, 3, 1).isEmpty());
}

void TestCellDrag::enterAcceptsOnlyCellText_data()
{
    QTest::addColumn<QStringList>("formats");
    QTest::addColumn<bool>("urls");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("csv") << QStringList {"text/csv"} << false << true;
    QTest::newRow("plain") << QStringList {"text/plain"} << false << true;
    QTest::newRow("html only") << QStringList {"text/html"} << false << false;
    // File URLs decide the matter: they are refused alone and also when plain text comes with
    // them.
    QTest::newRow("files") << QStringList {} << true << false;
    QTest::newRow("files with text") << QStringList {"text/plain"} << true << false;
}

void TestCellDrag::enterAcceptsOnlyCellText()
{
    QFETCH(QStringList, formats);
    QFETCH(bool, urls);
    QFETCH(bool, accepted);
    SHOWN_VIEW(view, 10, 4);
    QMimeData mime;
    // Acceptance depends on which formats are present, so the same bytes serve for each of them.
    for (QString const& format : formats)
        mime.setData(format, "a,b");
    if (urls)
        mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/gridlark-none.csv"))});
    // No drag was started here, so the event looks like one coming from another program.
    QCOMPARE(enter(*view, cellCenter(*view, 1, 1), &mime), accepted);
}

void TestCellDrag::outlineFollowsHoverAndLeavesOutNegativeCells()
{
    SHOWN_VIEW(view, 20, 6);
    // Two separate cells are selected, (0, 0) as the main cell and (2, 0), so one can fall outside
    // the table while the other stays inside.
    Range first(0, 0, RangeIndexType::MODEL);
    first.has_main_cell = true;
    RangeVector selection {first, Range(2, 0, RangeIndexType::MODEL)};
    model.setSelection(selection, true);

    std::vector<int> border_counts;
    std::vector<int> border_rows;
    AbstractTableView::setCellDragRunner([&](QDrag* drag) {
        const QMimeData* mime = drag->mimeData();
        enter(*view, cellCenter(*view, 2, 0), mime);
        // One row up from the pressed cell: (0, 0) would land on row -1.
        moveOver(*view, cellCenter(*view, 1, 0), mime);
        border_counts.push_back(int(view->getCellBorderRanges().size()));
        // -1 stands for no outline, since front() must not be called on an empty list.
        border_rows.push_back(view->getCellBorderRanges().empty() ? -1 : view->getCellBorderRanges().front().row);
        // The same cell again keeps the outline as it is.
        view->clearCellBorderRange();
        // With the outline cleared by hand, a second move over the same cell leaves it empty. This
        // shows that the outline is worked out again only when the hovered cell changes.
        moveOver(*view, cellCenter(*view, 1, 0), mime);
        border_counts.push_back(int(view->getCellBorderRanges().size()));
        // Two rows down and one column right of the press, both cells land inside the table, at
        // (2, 1) and (4, 1), so two outlines are drawn.
        moveOver(*view, cellCenter(*view, 4, 1), mime);
        border_counts.push_back(int(view->getCellBorderRanges().size()));
        drop(*view, cellCenter(*view, 4, 1), mime);
    });

    shiftPress(*view, 2, 0);
    // One outline for the cell that still fits, none after the repeated hover, then two.
    QCOMPARE(border_counts, (std::vector<int> {1, 0, 2}));
    QCOMPARE(border_rows, std::vector<int> {1});
    // The drop clears the outline.
    QVERIFY(view->getCellBorderRanges().empty());
    // The model's highlighted ranges must be emptied along with the view's outline.
    QVERIFY(access(model).highlighted_ranges().empty());
    QCOMPARE(modelCell(model, 2, 1), QString("r0c0"));
    QCOMPARE(modelCell(model, 4, 1), QString("r2c0"));
}

void TestCellDrag::dropReachingBeforeTableIsRefused()
{
    SHOWN_VIEW(view, 20, 6);
    const QStringList before = FilledModel::rawCells(model);
    selectBlock(model, 0, 1, 1, 2);
    QSignalSpy moved(view.get(), &AbstractTableView::moveCellContentsAbsoluteSignal);
    // Pressed on (1, 1) and dropped on (0, 1): the block's top row would be -1.
    AbstractTableView::setCellDragRunner(dragTo(*view, {{0, 1}}));

    shiftPress(*view, 1, 1);
    // The move is not even requested: the signal stays silent, unlike after a drop on the start
    // cell.
    QCOMPARE(moved.size(), 0);
    QCOMPARE(view->getUndoStack()->count(), 0);
    QCOMPARE(FilledModel::rawCells(model), before);
    QVERIFY(!view->isCellDragInProgress());
}

void TestCellDrag::dropOnStartCellMovesNothing()
{
    SHOWN_VIEW(view, 20, 6);
    const QStringList before = FilledModel::rawCells(model);
    selectBlock(model, 1, 1, 2, 2);
    QSignalSpy moved(view.get(), &AbstractTableView::moveCellContentsAbsoluteSignal);
    AbstractTableView::setCellDragRunner(dragTo(*view, {{2, 2}}));

    shiftPress(*view, 2, 2);
    // The signal still goes out, naming the block's present place: dropped on (2, 2), less the one
    // row and column between press and main cell, gives (1, 1). The move then changes nothing and
    // must leave no undo step.
    QCOMPARE(moved.size(), 1);
    QCOMPARE(moved.at(0).at(2).toInt(), 1);
    QCOMPARE(moved.at(0).at(3).toInt(), 1);
    QCOMPARE(view->getUndoStack()->count(), 0);
    QCOMPARE(FilledModel::rawCells(model), before);
}

void TestCellDrag::dropOnAnotherViewChangesNothing()
{
    SHOWN_VIEW(source, 20, 6);
    // Built by hand because SHOWN_VIEW would declare `model` a second time.
    auto target = ViewTestUtil::shownView(20, 6);
    QVERIFY(target);
    const QStringList source_before = FilledModel::rawCells(model);
    const QStringList target_before = FilledModel::rawCells(*target->getModel());
    selectBlock(model, 1, 1, 2, 2);
    // The press goes to the source, while every event of the runner goes to the other view.
    AbstractTableView::setCellDragRunner(dragTo(*target, {{4, 4}, {5, 5}}));

    shiftPress(*source, 2, 2);
    // Both tables are compared: the source must not be emptied, nor the target filled.
    QCOMPARE(FilledModel::rawCells(model), source_before);
    QCOMPARE(FilledModel::rawCells(*target->getModel()), target_before);
    QCOMPARE(source->getUndoStack()->count(), 0);
    QCOMPARE(target->getUndoStack()->count(), 0);
    QVERIFY(target->getCellBorderRanges().empty());

    // The source's drag ends at its next release.
    QVERIFY(source->isCellDragInProgress());
    release(*source, 2, 2);
    QVERIFY(!source->isCellDragInProgress());

    // Until then, a drop of other data on the source moves nothing.
    shiftPress(*source, 2, 2);
    QVERIFY(source->isCellDragInProgress());
    QMimeData text;
    text.setText(QStringLiteral("x"));
    // Plain text is accepted on entering, but it is not the data of the source's own drag. The
    // drag state still set must therefore not turn this drop into a move of the selected block.
    QVERIFY(enter(*source, cellCenter(*source, 6, 4), &text));
    moveOver(*source, cellCenter(*source, 6, 4), &text);
    QVERIFY(source->getCellBorderRanges().empty());
    drop(*source, cellCenter(*source, 6, 4), &text);
    QCOMPARE(FilledModel::rawCells(model), source_before);
    QCOMPARE(source->getUndoStack()->count(), 0);
}

void TestCellDrag::textFromElsewhereChangesNothing()
{
    SHOWN_VIEW(view, 10, 4);
    const QStringList before = FilledModel::rawCells(model);
    QMimeData mime;
    mime.setText(QStringLiteral("x\ty"));
    // Entering accepts plain text, so the checks below are about the drop itself, which writes no
    // cell and adds no undo step.
    QVERIFY(enter(*view, cellCenter(*view, 1, 1), &mime));
    moveOver(*view, cellCenter(*view, 2, 2), &mime);
    drop(*view, cellCenter(*view, 2, 2), &mime);
    QCOMPARE(FilledModel::rawCells(model), before);
    QCOMPARE(view->getUndoStack()->count(), 0);
}

void TestCellDrag::readOnlyTableTakesNoDrop()
{
    SHOWN_VIEW(view, 20, 6);
    const QStringList before = FilledModel::rawCells(model);
    selectBlock(model, 1, 1, 2, 2);
    // Made read-only after the selection is in place, so the press still has selected cells to
    // drag.
    ViewTestAccess::setReadOnly(*view, true);
    // Starts as true, so the check below fails if the runner is not called at all.
    bool entered = true;
    AbstractTableView::setCellDragRunner([&](QDrag* drag) {
        entered = enter(*view, cellCenter(*view, 4, 4), drag->mimeData());
        // Even a drop that arrives all the same writes nothing.
        drop(*view, cellCenter(*view, 4, 4), drag->mimeData());
    });

    shiftPress(*view, 2, 2);
    QVERIFY(!entered);
    QCOMPARE(FilledModel::rawCells(model), before);
    QCOMPARE(view->getUndoStack()->count(), 0);
}

void TestCellDrag::largeSelectionIsConvertedOnlyWhenAsked()
{
    SHOWN_VIEW(view, 20, 3);
    Range column(1, RangeType::COLUMN, RangeIndexType::MODEL);
    // A column range has no last row, so the rows added below belong to the selection too. The 20
    // rows already there push the count past the limit.
    RangeVector selection {column};
    Range main_cell(0, 1, RangeIndexType::MODEL);
    model.setSelection(main_cell, selection);
    // More cells than are converted at the start of a drag.
    model.insertRows(model.rowCount(), CellDragMimeData::eager_cell_limit, QModelIndex());
    // Text in the very last row shows later that the conversion reached the end of the column.
    model.setData(model.index(model.rowCount() - 1, 1), QStringLiteral("last"));

    // Both flags start as true, so a runner that is not called, or that returns early, cannot pass
    // the test.
    bool built_at_start = true;
    bool built_after_drop = true;
    QStringList formats;
    QString text;
    AbstractTableView::setCellDragRunner([&](QDrag* drag) {
        auto* mime = qobject_cast<CellDragMimeData*>(drag->mimeData());
        // A failed QVERIFY leaves only this lambda; the test function goes on after the press.
        QVERIFY(mime);
        built_at_start = mime->isBuilt();
        // The drop is on the pressed cell, so no cell moves and the text read afterwards is still
        // the original.
        enter(*view, cellCenter(*view, 1, 1), mime);
        moveOver(*view, cellCenter(*view, 1, 1), mime);
        drop(*view, cellCenter(*view, 1, 1), mime);
        // Must be read before text(), which makes the conversion. A drop inside the grid needs no
        // text, so nothing has been built so far.
        built_after_drop = mime->isBuilt();
        // The formats can be listed without the cells having been converted.
        formats = mime->formats();
        // Another application asking for the text.
        text = mime->text();
    });

    shiftPress(*view, 1, 1);
    QVERIFY(!built_at_start);
    QVERIFY(!built_after_drop);
    QVERIFY(formats.contains("text/csv"));
    QVERIFY(formats.contains("text/plain"));
    // The text runs from row 0 of the column to its last row, one line for each row.
    QVERIFY(text.startsWith(QStringLiteral("r0c1\nr1c1\n")));
    QVERIFY(text.endsWith(QStringLiteral("\nlast")));
}

void TestCellDrag::smallSelectionOffersClipboardFormats()
{
    SHOWN_VIEW(view, 10, 4);
    selectBlock(model, 1, 1, 2, 2);
    // Made from the same selection before the drag, as the reference for what the drag offers; the
    // test owns the object.
    std::unique_ptr<QMimeData> expected(model.convertCellDataToMime(false));
    QStringList formats;
    QByteArray csv;
    AbstractTableView::setCellDragRunner([&](QDrag* drag) {
        // The mime data belongs to the drag, so its contents are copied out while the runner still
        // has it.
        formats = drag->mimeData()->formats();
        csv = drag->mimeData()->data(QStringLiteral("text/csv"));
    });

    shiftPress(*view, 1, 1);
    QCOMPARE(formats, expected->formats());
    QCOMPARE(csv, expected->data(QStringLiteral("text/csv")));
    // HTML comes with the eager conversion, while the test of a large selection asks only for csv
    // and plain text.
    QVERIFY(formats.contains("text/html"));
}

void TestCellDrag::dragThatCannotFitChangesNothing_data()
{
    QTest::addColumn<bool>("large");
    // A small selection's copy is made when the drag starts, a large one's
    // when another application asks for it.
    QTest::newRow("small selection") << false;
    QTest::newRow("large selection") << true;
}

// A drag whose copy or move cannot fit in the memory the program can be
// given: another application asking for its text gets none, the drop on the
// grid is refused with the memory message, and the table, its undo steps
// and its selection stay as they were. With room the same drag moves.
void TestCellDrag::dragThatCannotFitChangesNothing()
{
    QFETCH(bool, large);
    SHOWN_VIEW(view, 20, 6);
    if (large)
        model.insertRows(model.rowCount(), CellDragMimeData::eager_cell_limit, QModelIndex());
    // In the large case the block runs from row 1 to the last row: 19 + eager_cell_limit rows of
    // two columns. The small one has four cells.
    selectBlock(model, 1, 1, large ? model.rowCountModel() - 1 : 2, 2);
    // Makes sure that each data row really is on its own side of the limit, should the limit
    // change.
    QCOMPARE(model.numSelectedCells() > CellDragMimeData::eager_cell_limit, large);
    const QStringList before = FilledModel::rawCells(model);
    QStringList told;
    // Answers the message at once, since a dialog waiting for a click would hang the test, and
    // keeps its text for the checks.
    MsgBox::setAnswerer([&told](MsgBox& box) {
        told << box.text();
        return box.button(QMessageBox::Ok);
    });
    // A text that is not empty to begin with shows that the runner asked and was given nothing.
    QString text = QStringLiteral("not asked");
    auto const drag_to = dragTo(*view, {{3, 3}, {4, 4}});
    AbstractTableView::setCellDragRunner([&](QDrag* drag) {
        text = drag->mimeData()->text();
        drag_to(drag);
    });

    // The limit covers the press alone. It is lifted before the checks, which need memory of their
    // own for the table's cells.
    MemoryGuard::setAvailableBytesForTesting(0);
    shiftPress(*view, 2, 2);
    MemoryGuard::setAvailableBytesForTesting(-1);
    QVERIFY(text.isEmpty());
    // Both the text and the move went without memory, yet only one message is shown.
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.front().startsWith(QStringLiteral("Not enough memory to move these cells")),
             qPrintable(told.front()));
    QCOMPARE(FilledModel::rawCells(model), before);
    QCOMPARE(view->getUndoStack()->count(), 0);
    QCOMPARE(model.mainCell.row, 1);
    QCOMPARE(model.mainCell.col, 1);
    QVERIFY(model.isCellSelected(2, 2));
    // A refused drop must also end the drag, or the second press would start from stale state.
    QVERIFY(!view->isCellDragInProgress());

    // The same drag with the limit lifted: no new message, and the text has tabs between columns
    // and a line end after each row. This shows that the refusal came from the limit and left
    // nothing behind.
    shiftPress(*view, 2, 2);
    QCOMPARE(told.size(), 1);
    QVERIFY(text.startsWith(QStringLiteral("r1c1\tr1c2\n")));
    QCOMPARE(view->getUndoStack()->count(), 1);
    QCOMPARE(modelCell(model, 3, 3), QString("r1c1"));
    QVERIFY(modelCell(model, 1, 1).isEmpty());
}

// A block with a cell cut out moves cell by cell: the list of its cells is
// weighed before it is made, so that a drag refused memory takes next to
// none of it first.
void TestCellDrag::cutOutBlockIsWeighedBeforeItsCells()
{
    // Large enough for the list to stand out from ordinary memory noise: 39,999 rows of two
    // columns, less one cell, are 79,997 cells.
    constexpr int rows = 40'000;
    SHOWN_VIEW(view, rows, 3);
    selectBlock(model, 1, 0, rows - 1, 1);
    // The two lists are read in pairs: one entry in each cuts a single cell out of the block,
    // which can then no longer move as a plain rectangle.
    model.selection.front().excluded_rows.push_back(5);
    model.selection.front().excluded_cols.push_back(1);
    const QStringList before = FilledModel::rawCells(model);
    QStringList told;
    MsgBox::setAnswerer([&told](MsgBox& box) {
        told << box.text();
        return box.button(QMessageBox::Ok);
    });
    AbstractTableView::setCellDragRunner(dragTo(*view, {{3, 1}, {4, 1}}));

    // Watching starts once the table, the selection and the copy in `before` exist, so that only
    // the drag's own growth is counted.
    PeakResident const peak;
    if (!peak.active())
        QSKIP("the resident high-water mark cannot be watched here");
    // Set only after the skip above, so a skipped run leaves no limit behind.
    MemoryGuard::setAvailableBytesForTesting(0);
    shiftPress(*view, 2, 0);
    MemoryGuard::setAvailableBytesForTesting(-1);
    // Read before the checks, whose own copy of the cells would otherwise count as growth.
    std::int64_t const grown = peak.grownBytes();
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.front().startsWith(QStringLiteral("Not enough memory to move these cells")),
             qPrintable(told.front()));
    QCOMPARE(FilledModel::rawCells(model), before);
    QCOMPARE(view->getUndoStack()->count(), 0);
    // A cell range takes a few hundred bytes: the list would be some 20 MB.
    QVERIFY2(grown < (4 << 20), qPrintable(QStringLiteral("grew by %1 KiB").arg(grown / 1024)));
}

// Runs the private slots in a QApplication, which the widgets need; the moc file is included
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestCellDrag)
#include "tst_celldrag.moc"
