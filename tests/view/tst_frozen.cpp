/*
 * Drives a real, shown table view through its public setters and synthetic events, then reads the
 * strips' geometry, models, scroll bars and painted pixels to see whether they still agree with
 * the grid. The fixture gives every test a fresh view with pinned label and default cell sizes,
 * which is why expected values can be plain numbers; some tests swap in a view of their own. Two
 * helpers carry the heavier checks: one compares header sections and cell texts, the other
 * compares grid lines in a rendered image. Both return an empty text for a match and a description
 * of the first difference otherwise, so callers can print what went wrong. The edit tests run
 * these helpers before the edit, after it, after undo and after redo.
 */
#include <memory>

#include <QtGui/QPaintEvent>
#include <QtGui/QPointingDevice>
#include <QtGui/QUndoStack>
#include <QtGui/QWheelEvent>
#include <QtTest/QtTest>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>

#include "frozentableview.h"
#include "headerview.h"
#include "modeltestaccess.h"
#include "theme.h"
#include "tlcornerbutton.h"
#include "viewtestutil.h"

// The frozen header strips of a table view: where they lie and how large they
// are, when each one is shown and given the model, their sections against the
// grid's (as sizes, and as drawn in a rendered image of the view), the header
// counts and numbering and their exchange on transposition, and the event
// filter that hands scrolling and mouse moves over a strip to the grid.
class TestFrozen : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init() before and cleanup() after every test function, and once per data row
    // for those with a _data partner. The other private slots are run as tests by name, so a
    // helper must stay out of this section or it would be run as a test too.
    void init();
    void cleanup();

    void positionsFollowTheLabels();
    void sizesFollowTheHeaderLines();
    void cornerVisibility_data();
    void cornerVisibility();
    void cornerShownOnlyByAFreezeSetter();
    void modelOnlyWhileFrozen();
    void headerRowsFromZeroTakeTheScrollPosition();
    void headerStripsHoldOnlyTheHeaderRows();
    void headerColumnsStripOnlyWithHeaderColumns();
    void stripRowLabelsAsWideAsTheGrids();
    void stripSizesReachTheGrid();
    void stripsFollowLineEdits_data();
    void stripsFollowLineEdits();
    void stripLinesUpOnScreen_data();
    void stripLinesUpOnScreen();
    void transposeExchangesTheSettings();
    void lettersKeepTheStoredFirstColumn();
    void settersNotifyOnlyWhenAsked();
    void wheelOverAStripUsesPlainScrolling();
    void dragOutOfAStripGoesOnInTheData_data();
    void dragOutOfAStripGoesOnInTheData();
    void stripRepaintsItsVisiblePart();
    void scrollBarPaintSyncsTheStrips();
    void scrollBarReleaseSnaps();
    void cornerButtonTakesTheFocus();
    void themeColoursTheStripEditor();

private:
    // A shown view whose row labels are 40 px wide and column labels 25 px
    // high, rows 24 px and columns 80 px.
    void makeShownView(int rows = 60, int cols = 30);
    // The same over a table of the given lines ("|" between cells).
    void makeShownView(QStringList const& lines);
    // Needs view to hold a table with its model already set. It pins the label sizes that the
    // tests' literal 40 and 25 rely on.
    void showView();
    // Where a strip's sections first part from the grid's, or empty.
    QString stripMismatch() const;
    // Where the drawn column lines of the header-rows strip first part from
    // the grid's in a rendered image of the view, or empty.
    QString drawnColumnLinesMismatch() const;
    // Mind the names: the horizontal frozen table holds the header rows and scrolls sideways with
    // the grid, while the vertical one holds the header columns and scrolls up and down. The short
    // names used in the tests go by the content instead.
    FrozenTableView* rowsStrip() const { return view->getHorizontalFrozenTable(); }
    FrozenTableView* colsStrip() const { return view->getVerticalFrozenTable(); }
    FrozenTableView* corner() const { return view->getCornerFrozenTable(); }

    // Replaced whenever a test calls makeShownView() again. Pointers to strips, scroll bars or the
    // model that were taken before such a call belong to the destroyed view, so fetch them
    // afterwards.
    std::unique_ptr<TableView> view;
};

// The default table is larger than the window both ways: 60 rows of 24 px make 1440 px and 30
// columns of 80 px make 2400 px. The scrolling tests depend on that, since their bars need room to
// move.
void TestFrozen::init()
{
    makeShownView();
}

void TestFrozen::cleanup()
{
    view.reset();
}

void TestFrozen::makeShownView(int rows, int cols)
{
    view = ViewTestUtil::makeView(rows, cols);
    showView();
}

void TestFrozen::makeShownView(QStringList const& lines)
{
    view = std::make_unique<TableView>();
    view->resize(640, 480);
    // release() ends the smart pointer's ownership, so from here on nothing in the test frees the
    // model.
    view->setModel(FilledModel::make(lines).release());
    view->setItemDelegate(new TableDelegate);
    showView();
}

void TestFrozen::showView()
{
    // Sizes are set before show(), so the first layout already uses them, and the resizes it
    // causes are what place the strips. A failed check in this helper returns from the helper
    // alone: under init() Qt Test then skips the test function, but a test that called
    // makeShownView() itself carries on with its next line.
    view->setDefaultRowHeight(24);
    view->setDefaultColumnWidth(80);
    view->verticalHeader()->setFixedWidth(40);
    // The strip's row labels line up with the grid's.
    rowsStrip()->verticalHeader()->setFixedWidth(40);
    view->horizontalHeader()->setFixedHeight(25);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    QCoreApplication::processEvents();
    // Waiting for exposure and then processing events lets pending layout work finish. Only then
    // do the header sizes count as settled.
    QCOMPARE(view->verticalHeader()->width(), 40);
    QCOMPARE(view->horizontalHeader()->height(), 25);
}

void TestFrozen::positionsFollowTheLabels()
{
    // The header resizes of the layout reached the strips through the filter.
    QCOMPARE(rowsStrip()->pos(), QPoint(0, 25));
    // Each strip brings its own labels along the axis it scrolls. The header-columns strip
    // therefore starts at the top edge but right of the 40 px row labels, the header-rows strip
    // starts at the left edge but below the 25 px column labels, and the corner, which has no
    // labels to show, is moved in by both.
    QCOMPARE(colsStrip()->pos(), QPoint(40, 0));
    QCOMPARE(corner()->pos(), QPoint(40, 25));

    // Hiding the row labels takes away the 40 px offset and leaves the 25 px one alone; hiding the
    // column labels afterwards takes away the other. The strip that carried the hidden labels must
    // hide its own copy as well, or its cells would be pushed off the grid's.
    view->setShowRowLabels(false);
    QCOMPARE(rowsStrip()->pos(), QPoint(0, 25));
    QCOMPARE(colsStrip()->pos(), QPoint(0, 0));
    QCOMPARE(corner()->pos(), QPoint(0, 25));
    QVERIFY(rowsStrip()->verticalHeader()->isHidden());

    view->setShowColLabels(false);
    QCOMPARE(rowsStrip()->pos(), QPoint(0, 0));
    QCOMPARE(corner()->pos(), QPoint(0, 0));
    QVERIFY(colsStrip()->horizontalHeader()->isHidden());
}

void TestFrozen::sizesFollowTheHeaderLines()
{
    // Nothing is frozen in this test, so sizes and counts have to be kept up on strips that are
    // hidden and have no model. The two lines on each axis differ in size, so counting one line
    // twice would give a wrong sum.
    view->setRowHeight(0, 24);
    view->setRowHeight(1, 30);
    view->setColumnWidth(0, 80);
    view->setColumnWidth(1, 100);
    view->setNumberOfHeaderRows(2, false);
    view->setNumberOfHeaderColumns(2, false);
    // Rows of 24 and 30 px make 54 px. The header-rows strip is 2 px taller than its rows, hence
    // 56, while the corner takes the bare 54. Columns of 80 and 100 px make 180 px, with nothing
    // added for either strip.
    QCOMPARE(rowsStrip()->height(), 56);
    QCOMPARE(corner()->height(), 54);
    QCOMPARE(colsStrip()->width(), 180);
    QCOMPARE(corner()->width(), 180);
    // The strips that stand for the header lines know their counts.
    QCOMPARE(rowsStrip()->getNumRows(), 2);
    QCOMPARE(colsStrip()->getNumCols(), 2);
    QCOMPARE(corner()->getNumRows(), 2);
    QCOMPARE(corner()->getNumCols(), 2);
    QCOMPARE(corner()->getVerticalHeader()->getSectionLimit(), 2);
    QCOMPARE(corner()->getHorizontalHeader()->getSectionLimit(), 2);

    QCoreApplication::processEvents();
    // The long side of a strip covers the grid's viewport plus the labels it carries plus one
    // frame width: 40 px of row labels in the width, 25 px of column labels in the height. The
    // viewport size is read from the view, because scroll bars and style decide it.
    int const frame = view->frameWidth();
    QCOMPARE(rowsStrip()->width(), view->viewport()->width() + 40 + frame);
    QCOMPARE(colsStrip()->height(), view->viewport()->height() + 25 + frame);

    // The long strips follow the viewport.
    view->resize(view->size() + QSize(50, 30));
    QCoreApplication::processEvents();
    QCOMPARE(rowsStrip()->width(), view->viewport()->width() + 40 + frame);
    QCOMPARE(colsStrip()->height(), view->viewport()->height() + 25 + frame);

    // With no header lines the sums are zero, but the header-rows strip keeps its extra 2 px of
    // height. The header-columns strip and the corner have no such extra and shrink to nothing.
    view->setNumberOfHeaderRows(0, false);
    view->setNumberOfHeaderColumns(0, false);
    QCOMPARE(rowsStrip()->height(), 2);
    QCOMPARE(colsStrip()->width(), 0);
    QCOMPARE(corner()->size(), QSize(0, 0));
}

void TestFrozen::cornerVisibility_data()
{
    QTest::addColumn<int>("header_rows");
    QTest::addColumn<int>("header_cols");
    QTest::addColumn<bool>("rows_first");
    QTest::addColumn<bool>("shown");

    // The corner needs header lines on both axes as well as both freezes. The first two rows reach
    // the same state in either order, and the last two leave out one kind of header line each.
    QTest::newRow("1 x 1, rows frozen first") << 1 << 1 << true << true;
    QTest::newRow("1 x 1, columns frozen first") << 1 << 1 << false << true;
    QTest::newRow("no header rows") << 0 << 1 << true << false;
    QTest::newRow("no header columns") << 1 << 0 << false << false;
}

void TestFrozen::cornerVisibility()
{
    QFETCH(int, header_rows);
    QFETCH(int, header_cols);
    QFETCH(bool, rows_first);
    QFETCH(bool, shown);

    view->setNumberOfHeaderRows(header_rows, false);
    view->setNumberOfHeaderColumns(header_cols, false);
    if (rows_first) {
        view->setFreezeHeaderRows(true, false);
        QVERIFY(corner()->isHidden());
        view->setFreezeHeaderColumns(true, false);
    } else {
        view->setFreezeHeaderColumns(true, false);
        QVERIFY(corner()->isHidden());
        view->setFreezeHeaderRows(true, false);
    }
    // isVisible() reports whether a widget is shown, not whether it has any area. That is why a
    // frozen strip without header lines, such as the header-columns strip of zero width in the
    // last data row, still has to pass here.
    QVERIFY(rowsStrip()->isVisible());
    QVERIFY(colsStrip()->isVisible());
    QCOMPARE(corner()->isVisible(), shown);
    if (shown) {
        // Stacked above both long strips.
        QObjectList const& children = view->children();
        // Qt draws sibling widgets in the order of their parent's child list, later ones on top.
        // The corner overlaps the area of both long strips, so a lower index would let them paint
        // over it.
        QVERIFY(children.indexOf(corner()) > children.indexOf(rowsStrip()));
        QVERIFY(children.indexOf(corner()) > children.indexOf(colsStrip()));
    }

    // Unfreezing either axis hides the corner.
    view->setFreezeHeaderRows(false, false);
    QVERIFY(rowsStrip()->isHidden());
    QVERIFY(corner()->isHidden());
    QVERIFY(colsStrip()->isVisible());
    view->setFreezeHeaderRows(true, false);
    view->setFreezeHeaderColumns(false, false);
    QVERIFY(corner()->isHidden());
    QVERIFY(colsStrip()->isHidden());
    QVERIFY(rowsStrip()->isVisible());
}

void TestFrozen::cornerShownOnlyByAFreezeSetter()
{
    // Both axes are frozen while there are no header columns, so neither freeze call may bring the
    // corner up.
    view->setNumberOfHeaderColumns(0, false);
    view->setFreezeHeaderColumns(true, false);
    view->setFreezeHeaderRows(true, false);
    QVERIFY(corner()->isHidden());

    view->setColumnWidth(0, 70);
    view->setColumnWidth(1, 90);
    // Two columns of 70 and 90 px give the corner its 160 px at once, yet it stays hidden: a
    // change of count sizes the corner without showing it.
    view->setNumberOfHeaderColumns(2, false);
    QCOMPARE(corner()->width(), 160);
    QVERIFY(corner()->isHidden());

    // This repeats a value that is already set. The setter must therefore do its work even when
    // nothing changes, since an early return for an equal value would leave the corner hidden.
    view->setFreezeHeaderColumns(true, false);
    QVERIFY(corner()->isVisible());
}

void TestFrozen::modelOnlyWhileFrozen()
{
    for (FrozenTableView* strip : {rowsStrip(), colsStrip(), corner()})
        QVERIFY(!strip->model());

    // Sizes set while a strip had no model reach it when it gets one.
    view->setColumnWidth(3, 133);
    view->setRowHeight(0, 44);
    view->setRowHeight(7, 55);
    view->setFreezeHeaderRows(true, false);
    // For the header-rows strip and the corner the test asks tableModel(), the table behind them,
    // because they show a limited set of rows. The header-columns strip shows every row and is
    // compared by model() directly.
    QCOMPARE(rowsStrip()->tableModel(), view->getModel());
    QVERIFY(!colsStrip()->model());
    QVERIFY(!corner()->model());
    QCOMPARE(rowsStrip()->columnWidth(3), 133);
    QCOMPARE(rowsStrip()->rowHeight(0), 44);
    // One header row is set by default, so the strip's height is the 44 px of row 0 plus its extra
    // 2 px.
    QCOMPARE(rowsStrip()->height(), 46);

    view->setFreezeHeaderColumns(true, false);
    QCOMPARE(colsStrip()->model(), view->model());
    QCOMPARE(corner()->tableModel(), view->getModel());
    QCOMPARE(colsStrip()->rowHeight(7), 55);
    QCOMPARE(corner()->rowHeight(0), 44);

    // One selection model per strip, however often the model comes and goes.
    int const selection_models = colsStrip()->findChildren<QItemSelectionModel*>().size();
    // QAbstractItemView::setModel() creates a new selection model owned by the view and does not
    // delete the previous one. Without a deletion on the strip's side, three rounds of unfreezing
    // and freezing would leave extra children behind, and the count below would grow.
    for (int i = 0; i < 3; ++i) {
        view->setFreezeHeaderColumns(false, false);
        view->setFreezeHeaderColumns(true, false);
    }
    QCOMPARE(colsStrip()->findChildren<QItemSelectionModel*>().size(), selection_models);

    // The corner needs both axes, so unfreezing the columns takes the model from it as well as
    // from the header-columns strip. The header-rows strip is still frozen and must keep its own.
    view->setFreezeHeaderColumns(false, false);
    QVERIFY(!colsStrip()->model());
    QVERIFY(!corner()->model());
    QCOMPARE(rowsStrip()->tableModel(), view->getModel());
    view->setFreezeHeaderRows(false, false);
    QVERIFY(!rowsStrip()->model());
}

void TestFrozen::headerRowsFromZeroTakeTheScrollPosition()
{
    // A frozen strip without header lines misses the grid's scrolling. When the first header line
    // arrives, no scroll takes place that could bring it up to date, so the count setter has to
    // hand over the current position, 300 px sideways here and 200 px down for the columns.
    view->setFreezeHeaderRows(true, false);
    view->setNumberOfHeaderRows(0, false);
    view->horizontalScrollBar()->setValue(300);
    QCOMPARE(view->horizontalScrollBar()->value(), 300);
    view->setNumberOfHeaderRows(2, false);
    QCOMPARE(rowsStrip()->horizontalScrollBar()->value(), 300);

    view->setFreezeHeaderColumns(true, false);
    view->setNumberOfHeaderColumns(0, false);
    view->verticalScrollBar()->setValue(200);
    view->setNumberOfHeaderColumns(1, false);
    QCOMPARE(colsStrip()->verticalScrollBar()->value(), 200);
}

// The header-rows strip and the corner keep a row section for each header
// row alone, however many rows the table has.
void TestFrozen::headerStripsHoldOnlyTheHeaderRows()
{
    // The model pointer is taken once, because the rows below are inserted and removed behind the
    // view's back, through the model itself. The strips can then learn of the change from the
    // model's signals alone.
    TableModel* const model = view->getModel();
    view->setNumberOfHeaderColumns(1, false);
    view->setFreezeHeaderRows(true, false);
    view->setFreezeHeaderColumns(true, false);
    // Both counts go into one text so that a failing comparison prints the two together. In the
    // expected text below, arg() fills both places marked %1, so only(3) reads "strip 3, corner
    // 3".
    auto const sections = [this]() {
        return QStringLiteral("strip %1, corner %2")
            .arg(rowsStrip()->verticalHeader()->count())
            .arg(corner()->verticalHeader()->count());
    };
    auto const only = [](int rows) { return QStringLiteral("strip %1, corner %1").arg(rows); };
    QCOMPARE(sections(), only(1));
    // The counts go up, down to none and up again, so sections have to be both added and taken
    // away, and an emptied strip has to fill once more.
    for (int rows : {3, 0, 2}) {
        view->setNumberOfHeaderRows(rows, false);
        QCOMPARE(sections(), only(rows));
    }

    // The table grows from 60 to 1060 rows here, then to 1065, and is cut to 65 by the removal.
    // The removal also takes the rows that were the header rows until then, so the rows that move
    // up have to take their place.
    QVERIFY(model->insertRows(model->rowCount(), 1000));
    QCOMPARE(view->verticalHeader()->count(), model->rowCount());
    QCOMPARE(sections(), only(2));
    // Rows that come before the header rows push the last ones out.
    QVERIFY(model->insertRows(0, 5));
    QCOMPARE(sections(), only(2));
    QVERIFY(model->removeRows(0, 1000));
    QCOMPARE(sections(), only(2));

    // The strips take them again after a freeze off and on.
    view->setFreezeHeaderRows(false, false);
    view->setFreezeHeaderRows(true, false);
    QCOMPARE(sections(), only(2));
}

// Without header columns the frozen header-columns strip has nothing to show:
// it keeps no header of the table's rows until a header column comes, and
// then takes the grid's sizes and place.
void TestFrozen::headerColumnsStripOnlyWithHeaderColumns()
{
    // The strip's column labels line up with the grid's.
    colsStrip()->horizontalHeader()->setFixedHeight(25);
    // The strip is frozen but has no columns to show, so it must do without a model. Row height
    // and scroll position are then changed during that time, which means they can reach the strip
    // only when the model is handed over.
    view->setNumberOfHeaderColumns(0, false);
    view->setFreezeHeaderRows(true, false);
    view->setFreezeHeaderColumns(true, false);
    QVERIFY(!colsStrip()->model());
    QCOMPARE(colsStrip()->verticalHeader()->count(), 0);

    view->setRowHeight(7, 55);
    view->verticalScrollBar()->setValue(100);
    view->setNumberOfHeaderColumns(2, false);
    QCOMPARE(colsStrip()->model(), view->model());
    QCOMPARE(colsStrip()->rowHeight(7), 55);
    QCOMPARE(colsStrip()->verticalScrollBar()->value(), 100);
    // The corner does not scroll: the sections are compared at the top.
    view->verticalScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    QCOMPARE(stripMismatch(), QString());

    // Going back to no header columns must let the model go again without any call to the freeze
    // setter.
    view->setNumberOfHeaderColumns(0, false);
    QVERIFY(!colsStrip()->model());
}

// The header-rows strip labels only its own rows, whose numbers are shorter
// than the grid's last ones: its label column still takes the grid's width,
// as the table grows too, so that its cells stand over the grid's.
void TestFrozen::stripRowLabelsAsWideAsTheGrids()
{
    // The fixture's view will not do here, because its row labels are fixed at 40 px. This one
    // leaves the label width free, so it can grow with the row numbers.
    view = ViewTestUtil::shownView(1000, 6);
    QVERIFY(view);
    view->setNumberOfHeaderRows(1, false);
    view->setFreezeHeaderRows(true, false);
    // The left edge of a viewport on screen is where its first cells can begin. Equal label widths
    // alone would not show a strip that is itself placed a few pixels off, so both are compared.
    auto const left = [](QAbstractScrollArea* area) { return area->viewport()->mapToGlobal(QPoint(0, 0)).x(); };
    QCoreApplication::processEvents();
    QCOMPARE(rowsStrip()->verticalHeader()->width(), view->verticalHeader()->width());
    QCOMPARE(left(rowsStrip()), left(view.get()));

    int const narrower = view->verticalHeader()->width();
    TableModel* const model = view->getModel();
    // The table goes from 1000 to 201000 rows, so the last row numbers gain digits and the grid's
    // labels must widen. The strip's own single label does not change, so it has to take the new
    // width from the grid.
    QVERIFY(model->insertRows(model->rowCount(), 200000));
    QCoreApplication::processEvents();
    QVERIFY(view->verticalHeader()->width() > narrower);
    QCOMPARE(rowsStrip()->verticalHeader()->width(), view->verticalHeader()->width());
    QCOMPARE(left(rowsStrip()), left(view.get()));
}

void TestFrozen::stripSizesReachTheGrid()
{
    view->setNumberOfHeaderRows(2, false);
    view->setNumberOfHeaderColumns(1, false);
    view->setFreezeHeaderRows(true, false);
    view->setFreezeHeaderColumns(true, false);

    // A header row dragged taller in the strip: the grid, the corner and the
    // strip's own height follow.
    rowsStrip()->verticalHeader()->resizeSection(1, 50);
    QCOMPARE(view->rowHeight(1), 50);
    QCOMPARE(corner()->rowHeight(1), 50);
    QCOMPARE(rowsStrip()->height(), 24 + 50 + 2);
    QCOMPARE(corner()->height(), 24 + 50);

    // The same on the other axis, where three widths and the column in the header-rows strip must
    // follow. No pixels are added to the width, so strip and corner are exactly as wide as the
    // column.
    colsStrip()->horizontalHeader()->resizeSection(0, 120);
    QCOMPARE(view->columnWidth(0), 120);
    QCOMPARE(rowsStrip()->columnWidth(0), 120);
    QCOMPARE(colsStrip()->width(), 120);
    QCOMPARE(corner()->width(), 120);
    QVERIFY(view->getUnmadeConnections().isEmpty());
}

namespace {

// Section i along one axis of a strip and of the grid: the same size, the
// same place in the header and the same place on screen.
QString sectionMismatch(QTableView* strip, QTableView* grid, Qt::Orientation orientation, int i, char const* what)
{
    // One function serves both axes: for a horizontal check it reads the column header and x, for
    // a vertical one the row header and y.
    bool const horizontal = orientation == Qt::Horizontal;
    auto const header = [horizontal](QTableView* table) {
        return horizontal ? table->horizontalHeader() : table->verticalHeader();
    };
    auto const screen = [&](QTableView* table) {
        // sectionViewportPosition() takes scrolling into account and sectionPosition() does not.
        // Comparing the screen position as well therefore catches a strip whose sections are right
        // but which is scrolled or placed differently from the grid.
        const int pos = header(table)->sectionViewportPosition(i);
        const QPoint global = table->viewport()->mapToGlobal(horizontal ? QPoint(pos, 0) : QPoint(0, pos));
        return horizontal ? global.x() : global.y();
    };
    QHeaderView* const ours = header(strip);
    QHeaderView* const theirs = header(grid);
    if (ours->sectionSize(i) == theirs->sectionSize(i) && ours->sectionPosition(i) == theirs->sectionPosition(i)
        && screen(strip) == screen(grid))
        return {};
    return QStringLiteral("%1 %2: strip %3 px at %4 (screen %5), grid %6 px at %7 (screen %8)")
        .arg(QLatin1String(what))
        .arg(i)
        .arg(ours->sectionSize(i))
        .arg(ours->sectionPosition(i))
        .arg(screen(strip))
        .arg(theirs->sectionSize(i))
        .arg(theirs->sectionPosition(i))
        .arg(screen(grid));
}

} // namespace

QString TestFrozen::stripMismatch() const
{
    // Expects both axes to be frozen and the grid to be scrolled to the top left, because the
    // corner stays put while the grid moves. The counts are compared first, so that the loops
    // below use section numbers that exist in strip and grid alike.
    QHeaderView* const columns = view->horizontalHeader();
    QHeaderView* const rows = view->verticalHeader();
    if (rowsStrip()->horizontalHeader()->count() != columns->count())
        return QStringLiteral("header-rows strip has %1 columns, grid %2")
            .arg(rowsStrip()->horizontalHeader()->count())
            .arg(columns->count());
    if (colsStrip()->verticalHeader()->count() != rows->count())
        return QStringLiteral("header-columns strip has %1 rows, grid %2")
            .arg(colsStrip()->verticalHeader()->count())
            .arg(rows->count());
    for (int col = 0; col < columns->count(); ++col) {
        QString const wrong = sectionMismatch(rowsStrip(), view.get(), Qt::Horizontal, col, "header-rows strip column");
        if (!wrong.isEmpty())
            return wrong;
    }
    for (int row = 0; row < rows->count(); ++row) {
        QString const wrong = sectionMismatch(colsStrip(), view.get(), Qt::Vertical, row, "header-columns strip row");
        if (!wrong.isEmpty())
            return wrong;
    }
    // The corner stands for the header columns and header rows alone, so the loops over it end at
    // those counts and not at the size of the grid.
    for (int col = 0; col < access(*view->getModel()).numHeaderCols(); ++col) {
        QString const wrong = sectionMismatch(corner(), view.get(), Qt::Horizontal, col, "corner column");
        if (!wrong.isEmpty())
            return wrong;
    }
    TableModel* const model = view->getModel();
    for (int row = 0; row < model->numVisibleHeaderRows; ++row) {
        for (auto [strip, what] : {std::pair {corner(), "corner row"}, {rowsStrip(), "header-rows strip row"}}) {
            QString const wrong = sectionMismatch(strip, view.get(), Qt::Vertical, row, what);
            if (!wrong.isEmpty())
                return wrong;
        }
        // Matching sizes do not prove matching contents. Reading the cells through the strip's own
        // model shows whether row 0 of the strip is still row 0 of the table after rows have moved
        // in front of it.
        for (int col = 0; col < model->columnCount(); ++col) {
            QString const shown = rowsStrip()->model()->index(row, col).data().toString();
            QString const cell = model->index(row, col).data().toString();
            if (shown != cell)
                return QStringLiteral("header-rows strip cell %1,%2 shows \"%3\", the table holds \"%4\"")
                    .arg(row)
                    .arg(col)
                    .arg(shown, cell);
        }
    }
    return {};
}

void TestFrozen::stripsFollowLineEdits_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<int>("main_row");
    QTest::addColumn<int>("main_col");
    QTest::addColumn<bool>("fit");

    // The edit is a name, followed after a colon by the distance for moves. The selected main cell
    // decides where the edit takes place: row 3 and column 1 lie among the data, while a row or
    // column of 0 puts it on the header line itself, where the strips' own sections change.
    QTest::newRow("insert column before the main cell") << "insertColsBefore" << 3 << 1 << false;
    QTest::newRow("insert column after the main cell") << "insertColsAfter" << 3 << 1 << false;
    QTest::newRow("insert column before the header column") << "insertColsBefore" << 3 << 0 << false;
    QTest::newRow("insert column, widths fitted") << "insertColsBefore" << 3 << 1 << true;
    QTest::newRow("insert column after, widths fitted") << "insertColsAfter" << 3 << 2 << true;
    QTest::newRow("remove column") << "removeCols" << 3 << 1 << false;
    QTest::newRow("remove column, widths fitted") << "removeCols" << 3 << 2 << true;
    QTest::newRow("move column left") << "moveCols:-1" << 3 << 2 << false;
    QTest::newRow("move column right") << "moveCols:1" << 3 << 1 << false;
    QTest::newRow("move column right, widths fitted") << "moveCols:1" << 3 << 1 << true;
    QTest::newRow("column lookup inserts columns") << "lookup" << 3 << 1 << false;
    QTest::newRow("column lookup, widths fitted") << "lookup" << 3 << 1 << true;
    QTest::newRow("insert row before the main cell") << "insertRowsBefore" << 3 << 1 << false;
    QTest::newRow("insert row after the main cell") << "insertRowsAfter" << 3 << 1 << false;
    QTest::newRow("insert row before the header row") << "insertRowsBefore" << 0 << 2 << false;
    QTest::newRow("remove row") << "removeRows" << 3 << 1 << false;
    QTest::newRow("move row up") << "moveRows:-1" << 3 << 1 << false;
    QTest::newRow("move row down") << "moveRows:1" << 3 << 1 << false;
}

// The strips' sections stay where the grid's are through every insertion,
// removal and move of rows and columns, and their undo and redo.
void TestFrozen::stripsFollowLineEdits()
{
    QFETCH(QString, edit);
    QFETCH(int, main_row);
    QFETCH(int, main_col);
    QFETCH(bool, fit);

    makeShownView(QStringList {"name|qty|tags|a longer note|p|identifier", "widget|3|red,blue|short|1.5|x1",
                               "gadget|12|green|a note that runs on|2|x22", "gizmo|7|blue|none|13.25|x333",
                               "doohickey|1|red,green,blue|n|4|x4", "thing|250|-|the last note|5|x5",
                               "whatsit|0|cyan|m|6|x66", "item|42|magenta|o|7|x777"});
    TableModel* const model = view->getModel();
    // The strip's column labels line up with the grid's.
    colsStrip()->horizontalHeader()->setFixedHeight(25);
    view->setNumberOfHeaderRows(1, false);
    view->setNumberOfHeaderColumns(1, false);
    view->setFreezeHeaderRows(true, false);
    view->setFreezeHeaderColumns(true, false);
    if (fit) {
        view->setAutoFitColWidth(true, false);
    } else {
        // Sizes that differ from line to line, so that a section taken for
        // its neighbour shows.
        int const widths[] = {70, 130, 90, 150, 60, 110};
        for (int col = 0; col < 6; ++col)
            view->setColumnWidth(col, widths[col]);
        int const heights[] = {30, 44, 24, 36, 52, 26, 40, 28};
        for (int row = 0; row < 8; ++row)
            view->setRowHeight(row, heights[row]);
    }
    // The edit calls below pass a count or a distance but no position, so the edited line comes
    // from this selection. The range is given in the model's own coordinates and marked as holding
    // the main cell.
    Range main_cell(main_row, main_col, RangeIndexType::MODEL);
    main_cell.has_main_cell = true;
    RangeVector selection {main_cell};
    model->setSelection(selection, true);
    QCoreApplication::processEvents();
    // A check ahead of the edit keeps a fault in the setup from being blamed on the edit.
    QString mismatch = stripMismatch();
    QVERIFY2(mismatch.isEmpty(), qPrintable(QStringLiteral("before the edit: ") + mismatch));

    // "moveCols:-1" splits into the name "moveCols" and n = -1. Without a colon the second part is
    // empty and n becomes 0, which is not used by those edits.
    const QString name = edit.section(QLatin1Char(':'), 0, 0);
    int const n = edit.section(QLatin1Char(':'), 1, 1).toInt();
    // The source table for the lookup is made for every data row and lives to the end of the
    // function, so it outlasts the undo and redo that follow.
    auto source = FilledModel::make({"name|one|two", "gizmo|a lookup value|b", "widget|c|another lookup value"});
    if (name == QLatin1String("insertColsBefore"))
        view->insertCols(1, true);
    else if (name == QLatin1String("insertColsAfter"))
        view->insertCols(1, false);
    else if (name == QLatin1String("removeCols"))
        view->removeCols(1, RangeVector());
    else if (name == QLatin1String("moveCols"))
        view->moveColContentsRelative(n);
    else if (name == QLatin1String("lookup"))
        view->columnLookup(source.get(), 0, {1, 2}, 0, main_col, true, QString());
    else if (name == QLatin1String("insertRowsBefore"))
        view->insertRows(1, true);
    else if (name == QLatin1String("insertRowsAfter"))
        view->insertRows(1, false);
    else if (name == QLatin1String("removeRows"))
        view->removeRows(1, RangeVector());
    else if (name == QLatin1String("moveRows"))
        view->moveRowContentsRelative(n);
    // Every edit must leave exactly one entry on the stack, whatever it does inside. The single
    // undo() and redo() below take back and repeat the whole edit only because of that.
    QCOMPARE(view->getUndoStack()->count(), 1);

    QUndoStack* const stack = view->getUndoStack();
    // The steps build on each other: redo needs the undo before it. Counts are polled and not read
    // once, since the headers may still lag behind the model when the call returns.
    for (char const* step : {"after the edit", "after undo", "after redo"}) {
        if (qstrcmp(step, "after undo") == 0)
            stack->undo();
        else if (qstrcmp(step, "after redo") == 0)
            stack->redo();
        // Removals finish once their animation has run.
        QTRY_COMPARE(view->horizontalHeader()->count(), model->columnCount());
        QTRY_COMPARE(view->verticalHeader()->count(), model->rowCount());
        QCoreApplication::processEvents();
        mismatch = stripMismatch();
        QVERIFY2(mismatch.isEmpty(), qPrintable(QLatin1String(step) + QStringLiteral(": ") + mismatch));
    }
}

namespace {

// The colour the pixel tests give the grid lines: no text, background or
// selection of a table in the test's view is painted in it, so that a pixel of
// it is a line.
QColor const grid_line_colour(255, 0, 255);

// The x positions of the vertical grid lines that cross line y of the image
// between x_from and x_to (excluded).
QList<int> gridLinesAcross(QImage const& image, int y, int x_from, int x_to)
{
    // The comparison is exact, so a blended or dimmed line would not be found. A line one pixel
    // wide yields one position, and positions come out in rising order, which lets callers compare
    // the lists directly.
    QList<int> lines;
    for (int x = x_from; x < x_to; ++x) {
        if (image.pixelColor(x, y) == grid_line_colour)
            lines << x;
    }
    return lines;
}

QString positions(QList<int> const& xs)
{
    QStringList texts;
    for (int x : xs)
        texts << QString::number(x);
    return texts.join(QLatin1Char(' '));
}

} // namespace

QString TestFrozen::drawnColumnLinesMismatch() const
{
    // Grabbing the view renders its child widgets too, so the strips lie over the grid in the
    // image just as on screen. The search is limited to the span of the viewport, which keeps the
    // row labels out.
    QImage const image = view->grab().toImage();
    QWidget* const port = view->viewport();
    int const left = port->mapTo(view.get(), QPoint(0, 0)).x();
    int const right = left + port->width();

    // Where the grid says its column lines lie: the last pixel column of each
    // shown column, in the view's coordinates.
    QList<int> expected;
    // Columns of 70, 130 and 90 px end at 69, 199 and 289 in the viewport, to which the viewport's
    // offset in the view is added. Columns of no width have no line, and those that end outside
    // the viewport are not in the image.
    for (int col = 0; col < view->horizontalHeader()->count(); ++col) {
        int const width = view->columnWidth(col);
        int const x = view->columnViewportPosition(col) + width - 1;
        if (width > 0 && x >= 0 && x < port->width())
            expected << port->mapTo(view.get(), QPoint(x, 0)).x();
    }
    // The middle of a data row below the strip, and of the header row in it.
    int const data_row = view->getModel()->numVisibleHeaderRows + 1;
    // With one header row the probed data row is row 2. At 24 px a row it starts 48 px down the
    // viewport, and its middle is at 60, well below the strip.
    int const grid_y =
        port->mapTo(view.get(), QPoint(0, view->rowViewportPosition(data_row) + view->rowHeight(data_row) / 2)).y();
    QWidget* const strip_port = rowsStrip()->viewport();
    int const strip_y =
        strip_port->mapTo(view.get(), QPoint(0, rowsStrip()->rowViewportPosition(0) + rowsStrip()->rowHeight(0) / 2))
            .y();
    // Both probe lines must hit what they are meant for. If the strip reached down to the lower
    // one, or the upper one fell below the strip, the image would be compared with itself and
    // agree for nothing.
    if (strip_y >= rowsStrip()->geometry().bottom() || grid_y <= rowsStrip()->geometry().bottom())
        return QStringLiteral("the probe lines miss the strip or the grid below it");
    // Two empty lists would count as a match, and a single line says little about the widths
    // between lines.
    if (expected.size() < 2)
        return QStringLiteral("fewer than two column lines in view");

    // The drawn grid is first held against its own geometry and only then the strip against the
    // grid. The message thus tells whether the painting of the grid or the strip is at fault.
    QList<int> const in_grid = gridLinesAcross(image, grid_y, left, right);
    if (in_grid != expected)
        return QStringLiteral("grid lines drawn at %1, columns end at %2").arg(positions(in_grid), positions(expected));
    QList<int> const in_strip = gridLinesAcross(image, strip_y, left, right);
    if (in_strip != in_grid)
        return QStringLiteral("strip's column lines at %1, grid's at %2").arg(positions(in_strip), positions(in_grid));
    return {};
}

void TestFrozen::stripLinesUpOnScreen_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<int>("main_col");
    QTest::addColumn<int>("header_cols");
    QTest::addColumn<bool>("fit");

    // These edits concern columns alone, since rows do not move vertical lines. With a header
    // column the corner and the header-columns strip cover the left part of the image, so their
    // lines are compared there as well.
    QTest::newRow("insert column before the main cell") << "insertColsBefore:1" << 1 << 0 << false;
    QTest::newRow("insert column before, widths fitted") << "insertColsBefore:1" << 1 << 0 << true;
    QTest::newRow("insert two columns before the main cell") << "insertColsBefore:2" << 1 << 0 << false;
    QTest::newRow("insert column after, widths fitted") << "insertColsAfter:1" << 1 << 0 << true;
    QTest::newRow("insert column after the last column") << "insertColsAfter:1" << 2 << 0 << false;
    QTest::newRow("insert column before the header column") << "insertColsBefore:1" << 0 << 1 << false;
    QTest::newRow("insert two columns after the header column") << "insertColsAfter:2" << 0 << 1 << false;
    QTest::newRow("insert column after the header column, widths fitted") << "insertColsAfter:1" << 0 << 1 << true;
    QTest::newRow("remove column, widths fitted") << "removeCols" << 1 << 0 << true;
    QTest::newRow("remove the header column, widths fitted") << "removeCols" << 0 << 1 << true;
    QTest::newRow("move column left, widths fitted") << "moveCols:-1" << 2 << 0 << true;
    QTest::newRow("move column right, widths fitted") << "moveCols:1" << 1 << 0 << true;
    QTest::newRow("move the header column right, widths fitted") << "moveCols:1" << 0 << 1 << true;
    QTest::newRow("move column onto the header column, widths fitted") << "moveCols:-1" << 1 << 1 << true;
    QTest::newRow("column lookup inserts columns") << "lookup" << 1 << 0 << false;
    QTest::newRow("column lookup after the header column, widths fitted") << "lookup" << 1 << 1 << true;
}

// The header-rows strip as drawn: its column lines stand where the grid's do
// below it, through insertions, removals and moves of columns before or after
// the main cell and the header columns, and their undo and redo.
void TestFrozen::stripLinesUpOnScreen()
{
    QFETCH(QString, edit);
    QFETCH(int, main_col);
    QFETCH(int, header_cols);
    QFETCH(bool, fit);

    makeShownView(
        QStringList {"name|qty|tags", "widget|3|red,blue", "gadget|12|green", "gizmo|7|blue", "doohickey|1|cyan"});
    // The program's own colours, the grid lines in the test's.
    view->setTheme(Theme(QStringLiteral("light")));
    // Set after the theme, so that the test's line colour is the last word. A style sheet on the
    // view also applies to its child widgets, so this one rule colours the lines of the grid and
    // of the strips.
    view->setStyleSheet(QStringLiteral("QTableView { gridline-color: %1; }").arg(grid_line_colour.name()));
    colsStrip()->horizontalHeader()->setFixedHeight(25);
    view->setNumberOfHeaderRows(1, false);
    view->setNumberOfHeaderColumns(header_cols, false);
    view->setFreezeHeaderRows(true, false);
    // Without header columns that axis stays unfrozen, and the left part of the image shows the
    // grid and the header-rows strip alone.
    view->setFreezeHeaderColumns(header_cols > 0, false);
    if (fit) {
        view->setAutoFitColWidth(true, false);
    } else {
        // Widths that differ from column to column, so that a line drawn for
        // a neighbour's width shows.
        int const widths[] = {70, 130, 90};
        for (int col = 0; col < 3; ++col)
            view->setColumnWidth(col, widths[col]);
    }
    // Row 2 is also the row that the image is probed in, so the lower probe line runs through the
    // selected main cell.
    Range main_cell(2, main_col, RangeIndexType::MODEL);
    main_cell.has_main_cell = true;
    RangeVector selection {main_cell};
    view->getModel()->setSelection(selection, true);
    QCoreApplication::processEvents();
    QString mismatch = drawnColumnLinesMismatch();
    QVERIFY2(mismatch.isEmpty(), qPrintable(QStringLiteral("before the edit: ") + mismatch));

    QString const name = edit.section(QLatin1Char(':'), 0, 0);
    int const n = edit.section(QLatin1Char(':'), 1, 1).toInt();
    auto source = FilledModel::make({"name|colour|size", "gizmo|teal|large", "widget|ochre|small"});
    if (name == QLatin1String("insertColsBefore"))
        view->insertCols(n, true);
    else if (name == QLatin1String("insertColsAfter"))
        view->insertCols(n, false);
    else if (name == QLatin1String("removeCols"))
        view->removeCols(1, RangeVector());
    else if (name == QLatin1String("moveCols"))
        view->moveColContentsRelative(n);
    else if (name == QLatin1String("lookup"))
        view->columnLookup(source.get(), 0, {1, 2}, 0, main_col, true, QString());
    QUndoStack* const stack = view->getUndoStack();
    QCOMPARE(stack->count(), 1);

    // Widths are in motion while the animation runs, so the image is taken only after it has
    // stopped and the header has caught up with the model. Undo and redo can animate too, hence
    // the wait in every round.
    for (char const* step : {"after the edit", "after undo", "after redo"}) {
        if (qstrcmp(step, "after undo") == 0)
            stack->undo();
        else if (qstrcmp(step, "after redo") == 0)
            stack->redo();
        // Inserted columns grow and removed ones shrink over an animation.
        QTRY_VERIFY(view->getColAnimation()->state() != QAbstractAnimation::Running);
        QTRY_COMPARE(view->horizontalHeader()->count(), view->getModel()->columnCount());
        QCoreApplication::processEvents();
        mismatch = drawnColumnLinesMismatch();
        QVERIFY2(mismatch.isEmpty(), qPrintable(QLatin1String(step) + QStringLiteral(": ") + mismatch));
    }
}

void TestFrozen::transposeExchangesTheSettings()
{
    // The two values of each pair differ: 2 and 1 header lines, frozen and not, highlighted and
    // not, first index 1 and 0. A setting that was left where it was, or copied one way only,
    // would therefore show.
    view->setNumberOfHeaderRows(2, false);
    view->setNumberOfHeaderColumns(1, false);
    view->setFreezeHeaderRows(true, false);
    view->setFreezeHeaderColumns(false, false);
    view->setHighlightHeaderRows(true, false);
    view->setHighlightHeaderColumns(false, false);
    view->setFirstRowIndex(1, false);
    view->setFirstColIndex(0, false);

    QSignalSpy metadata(view.get(), SIGNAL(fileMetadataChangedSignal()));
    view->toggleTranspose();
    // Four pairs make eight settings that change hands, and at least that many notices are
    // expected. The bound is a minimum, so further notices do no harm.
    QVERIFY(metadata.count() >= 8);

    // The pointer is used again after the second transposition, so the checks also rely on the
    // view keeping the same model object through both.
    TableModel* model = view->getModel();
    QCOMPARE(model->numVisibleHeaderRows, 1);
    QCOMPARE(access(*model).numHeaderCols(), 2);
    QCOMPARE(colsStrip()->getNumCols(), 2);
    QCOMPARE(rowsStrip()->getNumRows(), 1);
    QVERIFY(access(*model).freezeHeaderColumns());
    QVERIFY(!access(*model).freezeHeaderRows());
    QVERIFY(colsStrip()->isVisible());
    QVERIFY(rowsStrip()->isHidden());
    QVERIFY(!access(*model).highlightHeaderRows());
    QVERIFY(access(*model).highlightHeaderColumns());
    QCOMPARE(access(*model).firstRowIndex(), 0);
    QCOMPARE(access(*model).firstColIndex(), 1);

    // And back.
    view->toggleTranspose();
    QCOMPARE(model->numVisibleHeaderRows, 2);
    QCOMPARE(access(*model).numHeaderCols(), 1);
    QVERIFY(access(*model).freezeHeaderRows());
    QVERIFY(!access(*model).freezeHeaderColumns());
    QCOMPARE(access(*model).firstRowIndex(), 1);
    QCOMPARE(access(*model).firstColIndex(), 0);
}

void TestFrozen::lettersKeepTheStoredFirstColumn()
{
    TableModel* model = view->getModel();
    view->setFirstColIndex(5, false);
    QCOMPARE(access(*model).firstColIndex(), 5);
    // Keeps the label text of the first column under index 5, to be compared once letters have
    // come and gone.
    const QString numbered = model->headerData(0, Qt::Horizontal).toString();

    view->setRepresentColumnsAsLetters(true);
    QVERIFY(access(*model).representColumnsAsLetters());
    QCOMPARE(access(*model).firstColIndex(), 0);
    // A number chosen while letters are shown is kept for later.
    view->setFirstColIndex(7, false);
    QCOMPARE(access(*model).firstColIndex(), 0);

    // Letters turned on again keep the stored number.
    view->setRepresentColumnsAsLetters(true);
    // While letters are shown the index in effect is 0 and the stored one is 7. Turning letters on
    // a second time must not store that 0 over the 7, which the check after turning them off would
    // reveal.
    QCOMPARE(access(*model).firstColIndex(), 0);

    view->setRepresentColumnsAsLetters(false);
    QVERIFY(!access(*model).representColumnsAsLetters());
    QCOMPARE(access(*model).firstColIndex(), 7);

    view->setFirstColIndex(5, false);
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), numbered);
}

void TestFrozen::settersNotifyOnlyWhenAsked()
{
    QSignalSpy metadata(view.get(), SIGNAL(fileMetadataChangedSignal()));
    // The first group of calls covers setters told not to notify and the slots, which have no such
    // argument; none of them may send the signal.
    view->setFreezeHeaderRows(true, false);
    view->setHeaderColsFrozenSlot(true);
    view->setNumHeaderRowsSlot(2);
    view->setNumHeaderColsSlot(2);
    view->setHeaderRowsHighlightedSlot(true);
    view->setFirstRowIndex(3, false);
    QCOMPARE(metadata.count(), 0);

    // Each of these calls changes a value set above: freeze from on to off, header columns from 2
    // to 1, first row from 3 to 1. Three changes make three signals.
    view->setFreezeHeaderRows(false, true);
    view->setNumberOfHeaderColumns(1, true);
    view->setFirstRowIndex(1, true);
    QCOMPARE(metadata.count(), 3);
}

void TestFrozen::wheelOverAStripUsesPlainScrolling()
{
    view->setNumberOfHeaderColumns(1, false);
    view->setFreezeHeaderColumns(true, false);
    QScrollBar* bar = view->verticalScrollBar();

    auto const turn = [](QWidget* target) {
        const QPointF pos(10, 200);
        // An angle delta of -120 is one notch of a common wheel, turned so that the view scrolls
        // down. The event is sent directly and handled before sendEvent() returns.
        QWheelEvent wheel(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(target, &wheel);
        return wheel.isAccepted();
    };

    // What Qt's own scroll area makes of the turn: the bar's wheel handling.
    bar->setValue(0);
    // The distance of one notch depends on the platform's settings, so it is measured on the bar
    // itself and not written down as a number.
    turn(bar);
    int const plain = bar->value();
    QVERIFY(plain > 0);

    bar->setValue(0);
    turn(colsStrip()->viewport());
    // Both bars are read before any events are processed. A strip takes over the grid's position
    // when the grid's bar is painted, and no paint has happened yet, so the strip's 0 below shows
    // that the wheel did not move it directly.
    QCOMPARE(bar->value(), plain);
    // The strip itself did not scroll on its own account.
    QCOMPARE(colsStrip()->verticalScrollBar()->value(), 0);
}

void TestFrozen::dragOutOfAStripGoesOnInTheData_data()
{
    QTest::addColumn<bool>("rows");
    QTest::newRow("header rows, downwards") << true;
    QTest::newRow("header columns, to the right") << false;
}

// A drag that starts in a strip selects there while it stays inside, and goes
// on in the grid at the same screen point once it passes the strip's edge.
void TestFrozen::dragOutOfAStripGoesOnInTheData()
{
    QFETCH(bool, rows);
    view->setNumberOfHeaderRows(1, false);
    view->setNumberOfHeaderColumns(1, false);
    FrozenTableView* strip = rows ? rowsStrip() : colsStrip();
    if (rows)
        view->setFreezeHeaderRows(true, false);
    else
        view->setFreezeHeaderColumns(true, false);
    TableModel* model = view->getModel();
    QWidget* strip_viewport = strip->viewport();

    const QPoint press_at =
        rows ? QPoint(strip->columnViewportPosition(1) + 10, 5) : QPoint(5, strip->rowViewportPosition(1) + 5);
    QTest::mousePress(strip_viewport, Qt::LeftButton, Qt::NoModifier, press_at);

    auto const move = [&](QPoint pos) {
        // The move names no button as its cause but the left one as held, which is what makes it a
        // drag. It goes to the strip's viewport even for points outside, as Qt keeps sending moves
        // to the widget that took the press.
        QMouseEvent event(QEvent::MouseMove, pos, strip_viewport->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton,
                          Qt::NoModifier, QPointingDevice::primaryPointingDevice());
        QCoreApplication::sendEvent(strip_viewport, &event);
    };

    // Inside the strip its own handling applies: still the header line.
    const QPoint along = rows ? QPoint(80, 5) : QPoint(5, 48);
    // In the header-rows strip the pointer goes to (170, 10), which is column 2 at 80 px a column.
    // In the header-columns strip it goes to (10, 77), which is row 3 at 24 px a row. This is why
    // the expected line is 2 for one and 3 for the other.
    move(press_at + along);
    QCOMPARE(rows ? access(*model).pendingMovingCorner().row : access(*model).pendingMovingCorner().col, 0);
    QCOMPARE(rows ? access(*model).pendingMovingCorner().col : access(*model).pendingMovingCorner().row,
             2 + (rows ? 0 : 1));

    // Past the edge the grid takes over at the same screen point.
    const QPoint past = rows ? QPoint(press_at.x() + 80, strip_viewport->height() + 60)
                             : QPoint(strip_viewport->width() + 100, press_at.y() + 48);
    move(past);
    // The point goes through screen coordinates, since the two viewports have different origins.
    // The expected cell is then asked of the grid, and the check for a line beyond 1 makes sure
    // the drag really left the header.
    const QPoint in_grid = view->viewport()->mapFromGlobal(strip_viewport->mapToGlobal(past));
    QCOMPARE(access(*model).pendingMovingCorner().row, view->rowAt(in_grid.y()));
    QCOMPARE(access(*model).pendingMovingCorner().col, view->columnAt(in_grid.x()));
    QVERIFY(rows ? access(*model).pendingMovingCorner().row > 1 : access(*model).pendingMovingCorner().col > 1);
    // Ends the drag, so that no button is left pressed when the view is destroyed.
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, in_grid);
}

void TestFrozen::stripRepaintsItsVisiblePart()
{
    // Fewer lines than the strips can show: the repaint ends at the last one.
    makeShownView(5, 3);
    view->setNumberOfHeaderRows(2, false);
    view->setNumberOfHeaderColumns(1, false);
    view->setFreezeHeaderRows(true, false);
    view->setFreezeHeaderColumns(true, false);
    // Created after the setup, so signals from the freezes are not in the list. Each refresh is
    // judged by the last signal it caused, and takeLast() needs at least one to be there.
    QSignalSpy repaint(view->getModel(), &QAbstractItemModel::dataChanged);

    // Columns become x and rows become y. Both corners of a QRect built from two points are
    // included, just as in the model's range, so the numbers can be compared as they are.
    auto const last = [&]() {
        const QList<QVariant> args = repaint.takeLast();
        const auto top_left = args.at(0).value<QModelIndex>();
        const auto bottom_right = args.at(1).value<QModelIndex>();
        return QRect(QPoint(top_left.column(), top_left.row()), QPoint(bottom_right.column(), bottom_right.row()));
    };
    rowsStrip()->refreshView();
    // Along the strip the range ends at the table's last line, column 2 of 3 or row 4 of 5. Across
    // it the range goes one line past the header lines: 2 header rows give rows 0 to 2, and 1
    // header column gives columns 0 to 1.
    QCOMPARE(last(), QRect(QPoint(0, 0), QPoint(2, 2)));
    colsStrip()->refreshView();
    QCOMPARE(last(), QRect(QPoint(0, 0), QPoint(1, 4)));
    corner()->refreshView();
    QCOMPARE(last(), QRect(QPoint(0, 0), QPoint(1, 2)));
}

void TestFrozen::scrollBarPaintSyncsTheStrips()
{
    view->setFreezeHeaderRows(true, false);
    view->setFreezeHeaderColumns(true, false);
    {
        // With its signals blocked the bar moves without telling anybody, so the strips stay at 0.
        // That leaves the painting of the bar as the one way for the position to reach them.
        const QSignalBlocker blocker(view->verticalScrollBar());
        view->verticalScrollBar()->setValue(120);
    }
    {
        const QSignalBlocker blocker(view->horizontalScrollBar());
        view->horizontalScrollBar()->setValue(160);
    }
    QCOMPARE(colsStrip()->verticalScrollBar()->value(), 0);
    QCOMPARE(rowsStrip()->horizontalScrollBar()->value(), 0);

    // repaint() paints at once, unlike update(), so the strips can be checked on the next line
    // without running the event loop.
    view->verticalScrollBar()->repaint();
    view->horizontalScrollBar()->repaint();
    QCOMPARE(colsStrip()->verticalScrollBar()->value(), 120);
    QCOMPARE(rowsStrip()->horizontalScrollBar()->value(), 160);
}

void TestFrozen::scrollBarReleaseSnaps()
{
    // A position of 127 px lies 7 px into a row, and 197 px lies 5 px into one. The check asks for
    // a multiple of the 24 px row height, so snapping to the row above or to the one below would
    // both pass.
    QScrollBar* bar = view->verticalScrollBar();
    bar->setValue(24 * 5 + 7);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), bar->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &release);
    QCOMPARE(bar->value() % 24, 0);

    bar->setValue(24 * 8 + 5);
    // The pointer leaving the bar must snap as well, without a button release. Both events are
    // made by hand and sent straight to the bar, with no press before them.
    QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), bar->mapToGlobal(QPointF(-1, -1)), QPointF(2, 2));
    QCoreApplication::sendEvent(bar, &leave);
    QCOMPARE(bar->value() % 24, 0);
}

void TestFrozen::cornerButtonTakesTheFocus()
{
    // A widget gets the keyboard focus only in an active window, so the focus checks would mean
    // nothing before this wait has succeeded.
    view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(view.get()));
    TLCornerButton* button = view->getCornerButton();
    QSignalSpy pressed(button, &QAbstractButton::pressed);

    for (Qt::KeyboardModifiers modifiers :
         {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ControlModifier),
          Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        // The focus is put on the button in every round, so that finding it on the view afterwards
        // is the work of this press and not left over from the round before.
        button->setFocus();
        QVERIFY(!view->hasFocus());
        QTest::mousePress(button, Qt::LeftButton, modifiers, QPoint(3, 3));
        QVERIFY(view->hasFocus());
        QTest::mouseRelease(button, Qt::LeftButton, modifiers, QPoint(3, 3));
    }
    // The press never reached the button.
    QCOMPARE(pressed.count(), 0);
}

void TestFrozen::themeColoursTheStripEditor()
{
    Theme theme;
    theme.draculaTheme();
    // The theme is given to the strip alone. Its delegate must be an object of its own, because
    // with one shared between strip and grid the colours could have come from either.
    colsStrip()->setTheme(theme);
    auto* delegate = qobject_cast<TableDelegate*>(colsStrip()->itemDelegate());
    QVERIFY(delegate);
    QVERIFY(delegate != view->getItemDelegate());
    QCOMPARE(delegate->getEditorBackgroundColor(), theme.mainCellColor);
    QCOMPARE(delegate->getTextColor(), theme.textColor);
}

// Supplies main() with a QApplication, which widgets need. The generated file is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestFrozen)
#include "tst_frozen.moc"
