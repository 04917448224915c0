#include <functional>
#include <map>
#include <memory>

#include <QtTest/QtTest>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include "../model/modeltestutil.h"
#include "frozentableview.h"
#include "testgrid.h"
#include "viewtestutil.h"

// Keyboard navigation of the main grid: relative and absolute moves, jumps to
// the edges, by a screen and by a block, the selection commands, where the
// view scrolls when the main cell leaves the frozen header rows, Select All
// while an analysis window has the focus, and the Tab and Enter column reset
// through the real view.
class TestNavigation : public QObject {
    Q_OBJECT

private slots:
    void selectionCommands_data();
    void selectionCommands();
    void largeSelectionsStayCheap();
    void relativeMoveScroll_data();
    void relativeMoveScroll();
    void oneScreen_data();
    void oneScreen();
    void selectAllWithAnalysisWindow();
    void mainCellAccessors();
    void makeFirstCellMainIfNoMain_data();
    void makeFirstCellMainIfNoMain();
    void columnReset_data();
    void columnReset();
};

namespace {

// The commands by name; "goto R.C" and "to R.C" take a cell (-1 for none).
void runCommand(TableView& view, QString const& command)
{
    static const std::map<QString, std::function<void(TableView&)>> commands = {
        {"up", [](TableView& v) { v.moveSelectionRelative(-1, 0); }},
        {"down", [](TableView& v) { v.moveSelectionRelative(1, 0); }},
        {"left", [](TableView& v) { v.moveSelectionRelative(0, -1); }},
        {"right", [](TableView& v) { v.moveSelectionRelative(0, 1); }},
        {"top", [](TableView& v) { v.goToTop(); }},
        {"bottom", [](TableView& v) { v.goToBottom(); }},
        {"far left", [](TableView& v) { v.goToFarLeft(); }},
        {"far right", [](TableView& v) { v.goToFarRight(); }},
        {"screen up", [](TableView& v) { v.moveSelectionOneScreen(Direction::UP); }},
        {"screen down", [](TableView& v) { v.moveSelectionOneScreen(Direction::DOWN); }},
        {"block left", [](TableView& v) { v.moveSelectionByBlock(Direction::LEFT); }},
        {"block right", [](TableView& v) { v.moveSelectionByBlock(Direction::RIGHT); }},
        {"block down", [](TableView& v) { v.moveSelectionByBlock(Direction::DOWN); }},
        {"end up", [](TableView& v) { v.moveSelectionToEndOfTable(Direction::UP); }},
        {"end down", [](TableView& v) { v.moveSelectionToEndOfTable(Direction::DOWN); }},
        {"end right", [](TableView& v) { v.moveSelectionToEndOfTable(Direction::RIGHT); }},
        {"row", [](TableView& v) { v.selectRow(7); }},
        {"col", [](TableView& v) { v.selectCol(4); }},
        {"table", [](TableView& v) { v.selectEntireTable(); }},
        {"add table", [](TableView& v) { v.addWholeTableToSelection(); }},
        {"rows", [](TableView& v) { v.selectEntireRows(); }},
        {"cols", [](TableView& v) { v.selectEntireCols(); }},
        {"rows no header", [](TableView& v) { v.selectEntireRowsHeaderExcluded(); }},
        {"cols no header", [](TableView& v) { v.selectEntireColsHeaderExcluded(); }},
        {"extend up", [](TableView& v) { v.selectUpToTopOfColumnHeaderExcluded(); }},
        {"extend down", [](TableView& v) { v.selectDownToBottomOfColumn(); }},
        {"extend left", [](TableView& v) { v.selectLeftToStartOfRowHeaderExcluded(); }},
        {"extend right", [](TableView& v) { v.selectRightToEndOfRow(); }},
    };
    const QString cell = command.section(QLatin1Char(' '), 1);
    int const row = cell.section(QLatin1Char('.'), 0, 0).toInt();
    int const col = cell.section(QLatin1Char('.'), 1, 1).toInt();
    if (command.startsWith(QLatin1String("goto ")))
        view.moveSelectionAbsolute(row, col);
    else if (command.startsWith(QLatin1String("to ")))
        view.selectFromMainCellTo(row, col);
    else
        commands.at(command)(view);
}

// The displayed cells that a model's selection covers, row by row, as "r.c".
QStringList selectedCells(TableModel const& model)
{
    QStringList cells;
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int col = 0; col < model.columnCount(); ++col) {
            if (model.isCellSelected(row, col))
                cells << QStringLiteral("%1.%2").arg(row).arg(col);
        }
    }
    return cells;
}

// 20 x 6 data cells shown with 3 buffer rows and 2 buffer columns: 23 x 8.
std::unique_ptr<TableModel> bufferedGrid()
{
    auto model = FilledModel::grid(20, 6);
    model->setNumBufferRows(3);
    model->setNumBufferCols(2);
    return model;
}

// The cells a selection in range notation covers in the buffered grid.
QStringList cellsOf(QString const& ranges)
{
    auto model = bufferedGrid();
    RangeVector selection = ModelTest::parseRanges(ranges);
    model->setSelection(selection, true);
    return selectedCells(*model);
}

// A shown view with 24 px rows and 80 px columns over a viewport of exactly
// 500 x 500 px, so that scroll positions are easy to follow. The table has
// `rows` rows and `cols` columns holding text in their first row and column.
std::unique_ptr<TableView> navigationView(int rows, int cols)
{
    auto* model = new TableModel(false);
    for (int row = 0; row < rows; ++row)
        model->tableData.setValueRaw(row, 0, QStringLiteral("x"), false);
    for (int col = 0; col < cols; ++col)
        model->tableData.setValueRaw(0, col, QStringLiteral("x"), false);
    model->enforceTableSize();
    auto view = std::make_unique<TableView>();
    view->resize(600, 600);
    view->setModel(model);
    view->setDefaultRowHeight(24);
    view->setDefaultColumnWidth(80);
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get()))
        return nullptr;
    const QSize frame = view->size() - view->viewport()->size();
    view->resize(QSize(500, 500) + frame);
    QCoreApplication::processEvents();
    return view;
}

} // namespace

// ---- Selection commands ------------------------------------------------------------------

void TestNavigation::selectionCommands_data()
{
    // The selection before and after in range notation (see modeltestutil.h;
    // "*" marks the main cell), compared cell by cell over the displayed
    // 23 x 8 grid of a 20 x 6 table; then the main cell. Header counts are
    // the view's.
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("header_rows");
    QTest::addColumn<int>("header_cols");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("after");

    // Relative moves: nothing may pass row 0 or column 0, even when the main
    // cell could move.
    QTest::newRow("down moves everything") << "c2.2 c5.3*" << 1 << 0 << "down"
                                           << "c3.2 c6.3*";
    QTest::newRow("up refused at row 0") << "c0.2 c5.3*" << 1 << 0 << "up"
                                         << "c0.2 c5.3*";
    QTest::newRow("left refused by a column at 0") << "k2.0 c5.3*" << 1 << 0 << "left"
                                                   << "k2.0 c5.3*";
    QTest::newRow("block moves with its extents") << "t2.1-3.2*0.0" << 1 << 0 << "right"
                                                  << "t2.2-3.3*0.0";
    QTest::newRow("main cell held in the table") << "c22.1*" << 1 << 0 << "down"
                                                 << "c22.1*";

    // Jumps: bottom and far right stop at the data, not in the buffer lines;
    // one screen down may reach the last displayed row.
    QTest::newRow("top") << "c7.2* c9.4" << 1 << 0 << "top"
                         << "c0.2*";
    QTest::newRow("bottom is the last data row") << "c3.2* c4.4" << 1 << 0 << "bottom"
                                                 << "c19.2*";
    QTest::newRow("far left") << "c7.2*" << 1 << 0 << "far left"
                              << "c7.0*";
    QTest::newRow("far right is the last data column") << "c7.2*" << 1 << 0 << "far right"
                                                       << "c7.5*";
    QTest::newRow("screen down reaches the buffer") << "c0.2*" << 1 << 0 << "screen down"
                                                    << "c22.2*";
    QTest::newRow("screen up") << "c9.2*" << 1 << 0 << "screen up"
                               << "c0.2*";
    QTest::newRow("go to cell") << "c3.2* c4.4" << 1 << 0 << "goto 9.5"
                                << "c9.5*";
    QTest::newRow("go to row keeps the column") << "c3.2* c4.4" << 1 << 0 << "goto 7.-1"
                                                << "c7.2*";
    QTest::newRow("go to nothing") << "c3.2* c4.4" << 1 << 0 << "goto -1.-1"
                                   << "c3.2* c4.4";

    // By a block the selection keeps its shape; clamped at column 0.
    QTest::newRow("block right") << "c3.0* c3.1 c3.2 r4.1" << 1 << 0 << "block right"
                                 << "c3.5* c3.6 c3.7 r4.6";
    QTest::newRow("block left clamps") << "c3.3 c3.4 c3.5* r5.2" << 1 << 0 << "block left"
                                       << "c3.0* r5.0";
    QTest::newRow("block down") << "c2.1* c3.1" << 1 << 0 << "block down"
                                << "c19.1* c20.1";
    // To the table's end: held inside the displayed table, nothing negative.
    QTest::newRow("end down") << "c2.1* c4.1" << 1 << 0 << "end down"
                              << "c22.1*";
    QTest::newRow("end up") << "c5.1 c7.1*" << 1 << 0 << "end up"
                            << "c0.1*";
    QTest::newRow("end right keeps a block") << "t2.2-3.3*0.0" << 1 << 0 << "end right"
                                             << "t2.7-3.7*0.0";

    // Whole rows, columns and the table.
    QTest::newRow("row") << "c2.2*" << 1 << 0 << "row"
                         << "r7.0*0";
    QTest::newRow("col") << "c2.2*" << 1 << 0 << "col"
                         << "k0.4*0";
    QTest::newRow("rows of cells") << "c2.1* c5.3 c2.4" << 1 << 0 << "rows"
                                   << "r2.0*1 r5.0";
    QTest::newRow("rows skip a whole column") << "c2.1* k0.4" << 1 << 0 << "rows"
                                              << "r2.0*1";
    QTest::newRow("rows of a block") << "t3.1-5.2*0.0" << 1 << 0 << "rows"
                                     << "r3.0*1 r4.0 r5.0";
    QTest::newRow("rows of the whole table") << "t0.0*3.1" << 1 << 0 << "rows"
                                             << "t0.0*3.1";
    QTest::newRow("cols of cells") << "c2.1* c5.3" << 1 << 0 << "cols"
                                   << "k0.1*2 k0.3";
    QTest::newRow("cols skip a whole row") << "c2.1* r6.0" << 1 << 0 << "cols"
                                           << "k0.1*2";
    QTest::newRow("rows without header columns") << "c2.1* c5.3" << 1 << 2 << "rows no header"
                                                 << "r2.2 r5.2 c2.1*";
    QTest::newRow("cols without header rows") << "c2.1* c5.3" << 1 << 0 << "cols no header"
                                              << "k1.1*1 k1.3";
    QTest::newRow("cols without 0 header rows") << "c2.1* c5.3" << 0 << 0 << "cols no header"
                                                << "k0.1*2 k0.3";
    QTest::newRow("table keeps the main cell") << "c3.1* c5.5" << 1 << 0 << "table"
                                               << "t0.0*3.1";
    QTest::newRow("add table") << "c3.1*" << 1 << 0 << "add table"
                               << "t0.0*3.1";

    // Extending to an end honours the header counts and stops at the data.
    QTest::newRow("up to the header") << "c5.2*" << 1 << 0 << "extend up"
                                      << "t1.2-4.2 c5.2*";
    QTest::newRow("up from a header cell") << "c1.2*" << 2 << 0 << "extend up"
                                           << "c1.2*";
    QTest::newRow("up keeps a column in the header") << "k1.3 c6.0*" << 2 << 0 << "extend up"
                                                     << "k1.3 t2.0-5.0 c6.0*";
    QTest::newRow("up moves a column's start") << "k4.3-8 c6.0*" << 1 << 0 << "extend up"
                                               << "k1.3-8 t1.0-5.0 c6.0*";
    QTest::newRow("up from a row") << "r4.2 c4.0*" << 1 << 0 << "extend up"
                                   << "t1.2-3.7 r4.2 t1.0-3.0 c4.0*";
    QTest::newRow("down to the data end") << "c5.2*" << 1 << 0 << "extend down"
                                          << "t6.2-19.2 c5.2*";
    QTest::newRow("down from the buffer") << "c21.2*" << 1 << 0 << "extend down"
                                          << "c21.2*";
    QTest::newRow("down grows a bounded column") << "k2.3-6 c0.0*" << 1 << 0 << "extend down"
                                                 << "k2.3-19 t1.0-19.0 c0.0*";
    QTest::newRow("left to the header") << "c4.5*" << 1 << 1 << "extend left"
                                        << "t4.1-4.4 c4.5*";
    QTest::newRow("left from a header cell") << "c4.1*" << 1 << 2 << "extend left"
                                             << "c4.1*";
    QTest::newRow("right to the data end") << "c4.2*" << 1 << 0 << "extend right"
                                           << "t4.3-4.5 c4.2*";
    QTest::newRow("right from the buffer") << "c4.6*" << 1 << 0 << "extend right"
                                           << "c4.6*";
    QTest::newRow("right of a bounded column") << "k3.1-5 c0.0*" << 1 << 0 << "extend right"
                                               << "t3.2-5.5 k3.1-5 t0.1-0.5 c0.0*";

    // The rectangle from the main cell, which stays.
    QTest::newRow("to above left") << "c6.4*" << 1 << 0 << "to 2.1"
                                   << "t2.1-6.4*4.3";
    QTest::newRow("to the same row") << "c6.4*" << 1 << 0 << "to 6.1"
                                     << "t6.1-6.4*0.3";
    QTest::newRow("to a row only") << "c6.4* c0.0" << 1 << 0 << "to 2.-1"
                                   << "t2.4-6.4*4.0";
    QTest::newRow("to nothing") << "c6.4* c0.0" << 1 << 0 << "to -1.-1"
                                << "c6.4*";
}

void TestNavigation::selectionCommands()
{
    QFETCH(QString, before);
    QFETCH(int, header_rows);
    QFETCH(int, header_cols);
    QFETCH(QString, command);
    QFETCH(QString, after);

    auto view = std::make_unique<TableView>();
    view->resize(640, 480);
    view->setModel(bufferedGrid().release());
    ViewTestAccess::setHeaderCounts(*view, header_rows, header_cols);
    TableModel* model = view->getModel();
    QCOMPARE(model->rowCount(), 23);
    QCOMPARE(model->columnCount(), 8);
    RangeVector start = ModelTest::parseRanges(before);
    model->setSelection(start, true);

    runCommand(*view, command);

    QCOMPARE(selectedCells(*model), cellsOf(after));
    const RangeVector expected = ModelTest::parseRanges(after);
    auto const marked = std::find_if(expected.begin(), expected.end(), [](Range const& r) { return r.has_main_cell; });
    QVERIFY(marked != expected.end());
    int main_row = marked->row;
    int main_col = marked->col;
    if (marked->type == RangeType::TABLE) {
        main_row += marked->main_cell_row;
        main_col += marked->main_cell_col;
    } else if (marked->type == RangeType::ROW) {
        main_col += marked->main_cell_index;
    } else if (marked->type == RangeType::COLUMN) {
        main_row += marked->main_cell_index;
    }
    QCOMPARE(std::make_pair(model->mainCell.row, model->mainCell.col), std::make_pair(main_row, main_col));
    for (Range const& r : model->selection) {
        QVERIFY2(r.row >= 0 && r.col >= 0, qPrintable(ModelTest::formatRange(r)));
        QVERIFY2(r.end_row >= r.row && r.end_col >= r.col, qPrintable(ModelTest::formatRange(r)));
    }
}

void TestNavigation::largeSelectionsStayCheap()
{
    // Rectangles and extensions over many rows are one block each, not a
    // range per cell.
    auto view = ViewTestUtil::makeView(3000, 4);
    TableModel* model = view->getModel();
    Range start(2, 1, RangeIndexType::MODEL);
    model->setSelection(start);

    view->selectFromMainCellTo(2999, 3);
    QCOMPARE(model->selection.size(), std::size_t(1));
    QCOMPARE(model->selection.front().type, RangeType::TABLE);
    QCOMPARE(model->numSelectedCells(), 2998 * 3);

    model->setSelection(start);
    view->selectDownToBottomOfColumn();
    QCOMPARE(model->selection.size(), std::size_t(2));
    QCOMPARE(model->numSelectedCells(), 2998);
    QVERIFY(model->isCellSelected(2999, 1));
    QVERIFY(!model->isCellSelected(2999, 2));
}

// ---- Scrolling after a relative move -------------------------------------------------------

void TestNavigation::relativeMoveScroll_data()
{
    // Rows are 24 px, columns 80 px and the viewport 500 x 500 px. The main
    // cell starts on line `from` (a row, or a column when `horizontal`) with
    // the grid scrolled to `scrolled` along that axis, and moves one line
    // (forward unless `back`). `strip` is the height (width) of the strip of
    // frozen header lines, 0 when they are not frozen. Expected: the scroll
    // value after the move.
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<int>("header_lines");
    QTest::addColumn<int>("strip");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("scrolled");
    QTest::addColumn<bool>("back");
    QTest::addColumn<int>("expected");

    // Leaving the strip jumps to the row's top less half the viewport, which
    // the top limit then keeps when the strip covers the header rows.
    QTest::newRow("leaving the header rows returns to the top")
        << false << 12 << 12 * 24 + 2 << 11 << 2000 << false << 0;
    QTest::newRow("leaving a short strip lands half a viewport down")
        << false << 12 << 26 << 11 << 2000 << false << 12 * 24 - 250;
    // Not frozen: the row is just brought back to the top edge.
    QTest::newRow("unfrozen from far down") << false << 12 << 0 << 11 << 2000 << false << 12 * 24;
    // A move below the strip keeps the row just below the strip.
    QTest::newRow("data row below the strip") << false << 12 << 12 * 24 + 2 << 20 << 2000 << false << 21 * 24 - 290;
    QTest::newRow("into the header rows scrolls to the top") << false << 12 << 12 * 24 + 2 << 12 << 2000 << true << 0;
    // A row below the viewport's bottom edge is brought up to it.
    QTest::newRow("below the bottom edge") << false << 1 << 0 << 30 << 0 << false << 31 * 24 + 24 - 500;
    QTest::newRow("in view stays") << false << 1 << 0 << 5 << 0 << false << 0;
    // The same for columns.
    QTest::newRow("leaving a short column strip") << true << 12 << 26 << 11 << 3000 << false << 12 * 80 - 250;
    QTest::newRow("leaving the header columns") << true << 3 << 3 * 80 + 2 << 2 << 3000 << false << 0;
    QTest::newRow("past the right edge") << true << 1 << 0 << 6 << 0 << false << 7 * 80 + 80 - 500;
}

void TestNavigation::relativeMoveScroll()
{
    QFETCH(bool, horizontal);
    QFETCH(int, header_lines);
    QFETCH(int, strip);
    QFETCH(int, from);
    QFETCH(int, scrolled);
    QFETCH(bool, back);
    QFETCH(int, expected);

    auto view = navigationView(1000, 60);
    QVERIFY(view);
    QCOMPARE(view->viewport()->size(), QSize(500, 500));
    QScrollBar* bar = horizontal ? view->horizontalScrollBar() : view->verticalScrollBar();
    if (horizontal) {
        ViewTestAccess::setHeaderCounts(*view, 1, header_lines);
        ViewTestAccess::setFreezeHeaders(*view, false, strip > 0);
        if (strip > 0)
            view->getVerticalFrozenTable()->resize(strip, view->viewport()->height());
    } else {
        ViewTestAccess::setHeaderCounts(*view, header_lines, 0);
        ViewTestAccess::setFreezeHeaders(*view, strip > 0, false);
        if (strip > 0)
            view->getHorizontalFrozenTable()->resize(view->viewport()->width(), strip);
    }
    Range cell(horizontal ? 0 : from, horizontal ? from : 0, RangeIndexType::MODEL);
    view->getModel()->setSelection(cell);
    bar->setValue(scrolled);
    QCOMPARE(bar->value(), scrolled);

    int const step = back ? -1 : 1;
    view->moveSelectionRelative(horizontal ? 0 : step, horizontal ? step : 0);

    Range const& main_cell = view->getModel()->mainCell;
    QCOMPARE(horizontal ? main_cell.col : main_cell.row, from + step);
    QCOMPARE(bar->value(), expected);
}

void TestNavigation::oneScreen_data()
{
    // From the main cell at (0, 0) with the grid at the top left, one screen
    // lands on the line half a viewport past the far edge: 750 px.
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");

    QTest::newRow("down") << int(Direction::DOWN) << 750 / 24 << 0;
    QTest::newRow("right") << int(Direction::RIGHT) << 0 << 750 / 80;
    QTest::newRow("up at the top") << int(Direction::UP) << 0 << 0;
    QTest::newRow("left at the left") << int(Direction::LEFT) << 0 << 0;
}

void TestNavigation::oneScreen()
{
    QFETCH(int, direction);
    QFETCH(int, row);
    QFETCH(int, col);

    auto view = navigationView(1000, 60);
    QVERIFY(view);
    view->moveSelectionOneScreen(Direction(direction));
    QCOMPARE(std::make_pair(view->getModel()->mainCell.row, view->getModel()->mainCell.col), std::make_pair(row, col));
    QCOMPARE(view->getModel()->selection.size(), std::size_t(1));
    // The main cell is brought into view.
    const QRect cell = view->visualRect(view->getModel()->index(row, col));
    QVERIFY(view->viewport()->rect().contains(cell));
}

// ---- Select All and the analysis window -----------------------------------------------------

void TestNavigation::selectAllWithAnalysisWindow()
{
    // One window holds the grid and a widget that takes the focus away from
    // it; a second stands for the analysis window.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* view = new TableView;
    view->setModel(FilledModel::grid(10, 4).release());
    layout->addWidget(view);
    auto* other = new QLineEdit;
    layout->addWidget(other);
    QWidget analysis;
    analysis.setAttribute(Qt::WA_ShowWithoutActivating);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    QVERIFY(other->hasFocus());
    TableModel* model = view->getModel();
    QSignalSpy spy(view, SIGNAL(selectAllInAnalysisWindowSignal()));
    Range cell(2, 1, RangeIndexType::MODEL);
    auto const selectsTable = [&] {
        return model->selection.size() == 1 && model->selection.front().type == RangeType::TABLE
            && model->mainCell.row == 2 && model->mainCell.col == 1;
    };

    // Without an analysis window, or with a hidden one, the grid selects all
    // whether it has the focus or not.
    model->setSelection(cell);
    view->selectEntireTable();
    QVERIFY(selectsTable());
    view->setFileAnalysisWindow(&analysis);
    model->setSelection(cell);
    view->selectEntireTable();
    QVERIFY(selectsTable());
    QCOMPARE(spy.size(), 0);

    // A shown one, with the focus away from the grid, takes Select All.
    analysis.show();
    QVERIFY(QTest::qWaitForWindowExposed(&analysis));
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QVERIFY(other->hasFocus());
    model->setSelection(cell);
    view->selectEntireTable();
    QCOMPARE(spy.size(), 1);
    QCOMPARE(model->selection.size(), std::size_t(1));
    QCOMPARE(model->selection.front().type, RangeType::CELL);

    // The grid with the focus selects its own table.
    view->setFocus();
    QVERIFY(view->hasFocus());
    view->selectEntireTable();
    QCOMPARE(spy.size(), 1);
    QVERIFY(selectsTable());
}

// ---- Main cell helpers ---------------------------------------------------------------------

void TestNavigation::mainCellAccessors()
{
    auto view = ViewTestUtil::makeView();
    TableModel* model = view->getModel();
    RangeVector start = ModelTest::parseRanges("c2.1* c4.3");
    model->setSelection(start, true);

    const Range main_cell = view->getMainCell(true);
    QCOMPARE(std::make_pair(main_cell.row, main_cell.col), std::make_pair(2, 1));
    QCOMPARE(main_cell.value.toString(), QStringLiteral("r2c1"));

    // Moving the main cell keeps the selection; making it the selection
    // drops the rest.
    view->setMainCell(Range(5, 5, RangeIndexType::MODEL));
    QCOMPARE(std::make_pair(model->mainCell.row, model->mainCell.col), std::make_pair(5, 5));
    QVERIFY(model->isCellSelected(4, 3));
    view->setMainCellAsSelection(Range(6, 0, RangeIndexType::MODEL));
    QCOMPARE(std::make_pair(model->mainCell.row, model->mainCell.col), std::make_pair(6, 0));
    QVERIFY(!model->isCellSelected(4, 3));
    QCOMPARE(model->selection.size(), std::size_t(1));
}

void TestNavigation::makeFirstCellMainIfNoMain_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");

    QTest::newRow("none marked") << "c1.1 c2.2"
                                 << "c1.1* c2.2";
    QTest::newRow("second marked") << "c1.1 c2.2*"
                                   << "c1.1 c2.2*";
    QTest::newRow("empty") << ""
                           << "";
}

void TestNavigation::makeFirstCellMainIfNoMain()
{
    QFETCH(QString, before);
    QFETCH(QString, after);

    RangeVector ranges = ModelTest::parseRanges(before);
    TableView::makeFirstCellMainIfNoMain(ranges);
    QCOMPARE(ModelTest::formatRanges(ranges), after);
}

// ---- Tab and Enter column reset ----------------------------------------------------------------

void TestNavigation::columnReset_data()
{
    // Keys to send ("tab", "backtab", "enter", "return", "down") or a click
    // ("r.c"), and where the main cell ends, starting at (3, 2).
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("remembered");

    QTest::newRow("tab tab enter") << QStringList {"tab", "tab", "enter"} << 4 << 2 << -1;
    QTest::newRow("tab tab return") << QStringList {"tab", "tab", "return"} << 4 << 2 << -1;
    QTest::newRow("tab click enter") << QStringList {"tab", "7.5", "enter"} << 8 << 2 << -1;
    QTest::newRow("enter without tabs") << QStringList {"enter"} << 4 << 2 << -1;
    QTest::newRow("tab tab backtab") << QStringList {"tab", "tab", "backtab"} << 3 << 3 << 2;
    QTest::newRow("tab tab backtab enter") << QStringList {"tab", "tab", "backtab", "enter"} << 4 << 2 << -1;
    QTest::newRow("backtab leaves no run") << QStringList {"backtab", "enter"} << 4 << 1 << -1;
    QTest::newRow("arrows keep the run") << QStringList {"tab", "down", "down", "enter"} << 6 << 2 << -1;
    QTest::newRow("second run starts anew") << QStringList {"tab", "enter", "tab", "tab", "enter"} << 5 << 2 << -1;
    QTest::newRow("run left of its start") << QStringList {"tab", "0.0", "enter"} << 1 << 2 << -1;
    // A refused move still ends the run's step: Backtab at column 0 stays.
    QTest::newRow("backtab at the left edge") << QStringList {"3.0", "backtab"} << 3 << 0 << -1;
}

void TestNavigation::columnReset()
{
    QFETCH(QStringList, steps);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(int, remembered);

    auto view = ViewTestUtil::makeView();
    TableModel* model = view->getModel();
    Range start(3, 2, RangeIndexType::MODEL);
    model->setSelection(start);
    for (QString const& step : steps) {
        if (step == "tab")
            QVERIFY(sendKey(view.get(), Qt::Key_Tab, Qt::NoModifier, "\t"));
        else if (step == "backtab")
            QVERIFY(sendKey(view.get(), Qt::Key_Backtab, Qt::ShiftModifier));
        else if (step == "enter")
            QVERIFY(sendKey(view.get(), Qt::Key_Enter, Qt::KeypadModifier, "\r"));
        else if (step == "return")
            QVERIFY(sendKey(view.get(), Qt::Key_Return, Qt::NoModifier, "\r"));
        else if (step == "down")
            QVERIFY(sendKey(view.get(), Qt::Key_Down));
        else {
            Range cell(step.section('.', 0, 0).toInt(), step.section('.', 1, 1).toInt(), RangeIndexType::MODEL);
            model->setSelection(cell);
        }
    }
    QCOMPARE(std::make_pair(model->mainCell.row, model->mainCell.col), std::make_pair(row, col));
    QCOMPARE(ViewTestAccess::columnResetStart(*view), remembered);
}

QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
