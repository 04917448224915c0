/*
 * Draws a table view with known line and border colours, grabs its viewport as an image and
 * compares single pixels or whole images, so a highlight counts only once it is painted. The tests
 * that judge pixels start from shownColouredView(); those about colour properties, index lists and
 * the model's marks read getters on a view that is not shown. Each test builds its own view, so no
 * highlight carries over from one to the next.
 */
#include <QtTest/QtTest>

#include <QtGui/QInputMethodEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include "frozentableview.h"
#include "modeltestaccess.h"
#include "viewtestutil.h"

// Line highlights, cell borders and their colour properties, probed in
// rendered images of the grid's viewport.
class TestHighlights : public QObject {
    Q_OBJECT

private slots:
    void rowLinesDrawnAtTopEdge();
    void columnLinesDrawnAtLeftEdge();
    void rowAboveViewportGetsNoLine();
    void cellFrameOnItsOwnPixels();
    void cellScrolledHalfOutHasNoFrame();
    void colourSettersSignalOnlyOnChange();
    void styleSheetSetsColours();
    void userIndexesReachEveryStrip();
    void highlightedRangeMarksModelAndBorders();
    void compositionTextFillsSelectedCells();
};

namespace {

const QColor line_color(0, 200, 0);
const QColor border_color(0, 0, 255);

// Gives null when the window is not exposed in time, because QVERIFY's plain return does not fit a
// function that returns a value. Callers therefore check the pointer before they use it.
std::unique_ptr<TableView> shownColouredView(int rows = 20, int cols = 6)
{
    auto view = ViewTestUtil::makeView(rows, cols);
    view->setHighlightedLineColor(line_color);
    view->setCellBorderColor(border_color);
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get()))
        return nullptr;
    return view;
}

// Grabs the viewport without headers or scroll bars, so that at a device pixel ratio of 1 image
// coordinates equal those of rowViewportPosition() and columnViewportPosition().
QImage render(TableView& view)
{
    return view.viewport()->grab().toImage();
}

// The point must lie inside the image: outside it pixelColor() gives an invalid colour, which
// would satisfy every "differs from" check.
QColor at(QImage const& image, int x, int y)
{
    return image.pixelColor(x, y);
}

} // namespace

void TestHighlights::rowLinesDrawnAtTopEdge()
{
    auto view = shownColouredView();
    QVERIFY(view);
    int const y3 = view->rowViewportPosition(3);
    // With a row 30 pixels high this is 16, and the sample at middle0 + 4 is 20: inside row 0,
    // clear of the lines at its top and at row 3.
    int const middle0 = view->rowHeight(0) / 2 + 1;
    int const x = view->columnViewportPosition(1) + 10;

    // Serves twice: it shows that the sampled pixel is not already in the line's colour, and it is
    // the image that must come back once the highlights are cleared.
    QImage before = render(*view);
    QVERIFY(at(before, x, 2) != line_color);

    view->setRowLineHighlightIndexes({0, 3});
    QImage image = render(*view);
    // Row 0's top is the viewport's edge: its line comes 2 pixels in.
    QCOMPARE(at(image, x, 2), line_color);
    QCOMPARE(at(image, x, y3), line_color);
    // Sampled close to the right edge, so a line that stopped short of the viewport's width would
    // fail.
    QCOMPARE(at(image, view->viewport()->width() - 3, y3), line_color);
    QVERIFY(at(image, x, middle0 + 4) != line_color);

    view->clearRowLineHighlightIndexes();
    QCOMPARE(render(*view), before);
}

void TestHighlights::columnLinesDrawnAtLeftEdge()
{
    auto view = shownColouredView();
    QVERIFY(view);
    int const x2 = view->columnViewportPosition(2);
    int const y = view->rowViewportPosition(4) + 5;
    view->setColLineHighlightIndex(2);
    QImage image = render(*view);
    QCOMPARE(at(image, x2, y), line_color);
    QCOMPARE(at(image, x2, view->viewport()->height() - 3), line_color);
    QVERIFY(at(image, x2 + 20, y) != line_color);

    // Setting a single index replaces the earlier one: column 0 gains its line, 2 pixels in, and
    // column 2 loses its own.
    view->setColLineHighlightIndex(0);
    image = render(*view);
    QCOMPARE(at(image, 2, y), line_color);
    QVERIFY(at(image, x2, y) != line_color);
}

void TestHighlights::rowAboveViewportGetsNoLine()
{
    auto view = shownColouredView(200, 6);
    QVERIFY(view);
    // Halfway down, both row 0 and row 199 are out of view; the two checks on rowAt() confirm it
    // before the images are compared.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2);
    QVERIFY(view->rowAt(0) > 1);
    QVERIFY(view->rowAt(view->viewport()->height()) < 199);
    // Taken after scrolling, so the highlights are the only thing that can make the next image
    // differ.
    const QImage before = render(*view);
    // Above the viewport, and far below it: nothing shows.
    view->setRowLineHighlightIndexes({0, 199});
    QCOMPARE(render(*view), before);
}

void TestHighlights::cellFrameOnItsOwnPixels()
{
    auto view = shownColouredView(5, 3);
    QVERIFY(view);
    // The cell in the last row and the last column.
    int const row = 4;
    int const col = 2;
    int const left = view->columnViewportPosition(col);
    int const top = view->rowViewportPosition(row);
    // The last pixel belongs to the cell, hence the minus one: a cell at 200 that is 100 wide
    // covers 200 to 299. The frame is expected on these inclusive edges, not on the neighbours'
    // pixels.
    int const right = left + view->columnWidth(col) - 1;
    int const bottom = top + view->rowHeight(row) - 1;
    int const mid_x = (left + right) / 2;
    int const mid_y = (top + bottom) / 2;

    view->setCellBorderRange(Range(row, col, RangeIndexType::MODEL));
    QImage image = render(*view);
    QCOMPARE(at(image, left, mid_y), border_color);
    QCOMPARE(at(image, right, mid_y), border_color);
    QCOMPARE(at(image, mid_x, top), border_color);
    QCOMPARE(at(image, mid_x, bottom), border_color);
    QVERIFY(at(image, mid_x, mid_y) != border_color);
    QVERIFY(at(image, right + 2, mid_y) != border_color);

    // Rows, columns and blocks stay in the list but draw no frame.
    view->clearCellBorderRange();
    // The baseline comes after clearing, so the cell frame drawn above cannot hide or cause a
    // difference.
    const QImage clean = render(*view);
    RangeVector others {Range(row, RangeType::ROW, RangeIndexType::MODEL),
                        Range(col, RangeType::COLUMN, RangeIndexType::MODEL),
                        Range(RangeType::TABLE, RangeIndexType::MODEL)};
    view->setCellBorderRange(others);
    QCOMPARE(render(*view), clean);
}

void TestHighlights::cellScrolledHalfOutHasNoFrame()
{
    auto view = shownColouredView(200, 6);
    QVERIFY(view);
    // Scrolling by pixel is needed here: by item, the scroll bar counts whole rows and could not
    // stop in the middle of one.
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setCellBorderRange(Range(1, 1, RangeIndexType::MODEL));
    int const x = view->columnViewportPosition(1) + view->columnWidth(1) / 2;
    int const left = view->columnViewportPosition(1);

    // With rows 30 pixels high the value is 30 + 15 = 45, which puts row 1 at -15 and its last
    // pixel at 14. Its sides and bottom are still in view, yet neither may show the frame.
    view->verticalScrollBar()->setValue(view->rowViewportPosition(1) + view->rowHeight(1) / 2);
    QVERIFY(view->rowViewportPosition(1) < 0);
    QImage image = render(*view);
    QVERIFY(at(image, left, 1) != border_color);
    QVERIFY(at(image, x, view->rowViewportPosition(1) + view->rowHeight(1) - 1) != border_color);

    // Position plus scroll value is the row's offset in the content, -15 + 45 = 30 in the same
    // example. Scrolling there puts row 1 exactly at 0, and a cell flush with the edge gets its
    // whole frame again.
    view->verticalScrollBar()->setValue(view->rowViewportPosition(1) + view->verticalScrollBar()->value());
    QCOMPARE(view->rowViewportPosition(1), 0);
    image = render(*view);
    QCOMPARE(at(image, left, 5), border_color);
    QCOMPARE(at(image, x, 0), border_color);
}

void TestHighlights::colourSettersSignalOnlyOnChange()
{
    // Neither a model nor a shown window is needed for the defaults: red for the lines, and an
    // invalid colour for the borders until one is set.
    TableView view;
    QCOMPARE(view.getHighlightedLineColor(), QColor(Qt::red));
    QVERIFY(!view.getCellBorderColor().isValid());
    QSignalSpy lines(&view, &AbstractTableView::highlightedLineColorChanged);
    QSignalSpy borders(&view, &AbstractTableView::cellBorderColorChanged);
    // Each colour is set twice to the same value, and the second call must stay silent, so each
    // spy ends at one signal.
    view.setHighlightedLineColor(QColor(Qt::blue));
    view.setHighlightedLineColor(QColor(Qt::blue));
    view.setCellBorderColor(QColor(Qt::green));
    view.setCellBorderColor(QColor(Qt::green));
    QCOMPARE(lines.count(), 1);
    QCOMPARE(borders.count(), 1);
}

void TestHighlights::styleSheetSetsColours()
{
    auto view = ViewTestUtil::makeView();
    view->setStyleSheet(QStringLiteral(
        "AbstractTableView { qproperty-highlightedLineColor: #123456; qproperty-cellBorderColor: #abcdef; }"));
    // Style sheet properties are applied when a widget is polished, which normally happens on
    // showing. This view stays hidden, so polishing is forced before the getters are read.
    view->ensurePolished();
    QCOMPARE(view->getHighlightedLineColor(), QColor(QStringLiteral("#123456")));
    QCOMPARE(view->getCellBorderColor(), QColor(QStringLiteral("#abcdef")));
}

void TestHighlights::userIndexesReachEveryStrip()
{
    auto view = ViewTestUtil::makeView();
    // With numbering from 1, the line setters take the user's numbers while the getters give model
    // indexes: 5 is kept as 4, and {2, 3} as {1, 2}.
    access(*view->getModel()).firstRowIndex() = 1;
    access(*view->getModel()).firstColIndex() = 1;
    const std::vector<FrozenTableView*> strips {view->getHorizontalFrozenTable(), view->getVerticalFrozenTable(),
                                                view->getCornerFrozenTable()};
    for (FrozenTableView* strip : strips)
        QVERIFY(strip);

    view->setRowLineHighlightIndex(5);
    view->setColLineHighlightIndexes({2, 3});
    QCOMPARE(view->getRowLineHighlightIndexes(), std::vector<int> {4});
    QCOMPARE(view->getColLineHighlightIndexes(), (std::vector<int> {1, 2}));
    for (FrozenTableView* strip : strips) {
        QCOMPARE(strip->getRowLineHighlightIndexes(), std::vector<int> {4});
        QCOMPARE(strip->getColLineHighlightIndexes(), (std::vector<int> {1, 2}));
    }

    // A range marked MODEL is already in model indexes, so it is kept as (2, 2) and not shifted by
    // the first index of 1.
    view->setCellBorderRange(Range(2, 2, RangeIndexType::MODEL));
    // The casts give the list one element type, as the main view and the strips are of different
    // classes.
    for (AbstractTableView* grid :
         {static_cast<AbstractTableView*>(view.get()), static_cast<AbstractTableView*>(strips[0]),
          static_cast<AbstractTableView*>(strips[1]), static_cast<AbstractTableView*>(strips[2])}) {
        QCOMPARE(grid->getCellBorderRanges().size(), std::size_t(1));
        QCOMPARE(grid->getCellBorderRanges().front(), Range(2, 2, RangeIndexType::MODEL));
    }

    view->clearRowLineHighlightIndexes();
    view->clearColLineHighlightIndexes();
    view->clearCellBorderRange();
    for (AbstractTableView* grid :
         {static_cast<AbstractTableView*>(view.get()), static_cast<AbstractTableView*>(strips[0]),
          static_cast<AbstractTableView*>(strips[1]), static_cast<AbstractTableView*>(strips[2])}) {
        QVERIFY(grid->getRowLineHighlightIndexes().empty());
        QVERIFY(grid->getColLineHighlightIndexes().empty());
        QVERIFY(grid->getCellBorderRanges().empty());
    }
}

void TestHighlights::highlightedRangeMarksModelAndBorders()
{
    auto view = ViewTestUtil::makeView();
    TableModel& model = *view->getModel();
    RangeVector matches {Range(1, 2, RangeIndexType::MODEL), Range(4, 0, RangeIndexType::MODEL)};
    // One call does two things: it marks the cells in the model and gives the view and its strips
    // a border for each range.
    view->setHighlightedRange(matches);
    QVERIFY(model.cellInHighlightedRange(Range(1, 2, RangeIndexType::MODEL)));
    QVERIFY(model.cellInHighlightedRange(Range(4, 0, RangeIndexType::MODEL)));
    QCOMPARE(view->getCellBorderRanges().size(), std::size_t(2));
    QCOMPARE(view->getHorizontalFrozenTable()->getCellBorderRanges().size(), std::size_t(2));

    // A new range replaces the old ones instead of joining them: cell (1, 2) loses its mark, and
    // the borders go from two to one.
    view->setHighlightedRange(Range(3, 3, RangeIndexType::MODEL));
    QVERIFY(!model.cellInHighlightedRange(Range(1, 2, RangeIndexType::MODEL)));
    QVERIFY(model.cellInHighlightedRange(Range(3, 3, RangeIndexType::MODEL)));
    QCOMPARE(view->getCellBorderRanges().size(), std::size_t(1));

    view->clearHighlightedRange();
    QVERIFY(!model.cellInHighlightedRange(Range(3, 3, RangeIndexType::MODEL)));
    QVERIFY(view->getCellBorderRanges().empty());
    QVERIFY(view->getCornerFrozenTable()->getCellBorderRanges().empty());
}

void TestHighlights::compositionTextFillsSelectedCells()
{
    auto view = shownColouredView();
    QVERIFY(view);
    TableModel& model = *view->getModel();
    const QColor background(250, 240, 10);
    view->getItemDelegate()->setEditorBackgroundColor(background);
    RangeVector cells {Range(1, 1, RangeIndexType::MODEL), Range(1, 2, RangeIndexType::MODEL),
                       Range(3, 0, RangeIndexType::MODEL)};
    cells.front().has_main_cell = true;
    model.setSelection(cells, true);
    // Samples 2 pixels in from the cell's corner, off its outermost pixels. The rectangle is
    // looked up at each call.
    auto corner = [&](int row, int col) {
        const QRect rect = view->visualRect(model.index(row, col));
        return rect.topLeft() + QPoint(2, 2);
    };

    // sendEvent() delivers the event before it returns, so the composition is in place when the
    // next image is grabbed. The text is passed as preedit only; nothing is committed.
    auto compose = [&](QString const& text) {
        QInputMethodEvent event(text, {});
        QApplication::sendEvent(view.get(), &event);
    };
    // An empty composition must not fill the cells, which also shows that the background colour is
    // not there beforehand.
    compose(QString());
    QImage image = render(*view);
    QVERIFY(at(image, corner(1, 1).x(), corner(1, 1).y()) != background);

    compose(QStringLiteral("ab"));
    QCOMPARE(view->getImePreedit(), QStringLiteral("ab"));
    image = render(*view);
    for (Range const& cell : cells)
        QCOMPARE(at(image, corner(cell.row, cell.col).x(), corner(cell.row, cell.col).y()), background);
    QVERIFY(at(image, corner(2, 2).x(), corner(2, 2).y()) != background);
    // The text is drawn over the background: some pixel of the cell differs.
    const QRect rect = view->visualRect(model.index(3, 0));
    // Scans from 4 to 29 pixels right of the cell's left edge over its full height, and stops at
    // the first pixel that is not background. The cell used is the last one selected, not the main
    // cell, so the text must reach the others too.
    bool text_seen = false;
    for (int x = rect.left() + 4; x < rect.left() + 30 && !text_seen; ++x) {
        for (int y = rect.top(); y <= rect.bottom() && !text_seen; ++y)
            text_seen = at(image, x, y) != background;
    }
    QVERIFY(text_seen);

    // An empty text ends the composition, and the fill must go with it.
    compose(QString());
    image = render(*view);
    QVERIFY(at(image, corner(1, 1).x(), corner(1, 1).y()) != background);
}

// Creates the application object that the widgets need, then runs the private slots as tests. The
// moc file is included because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestHighlights)
#include "tst_highlights.moc"
