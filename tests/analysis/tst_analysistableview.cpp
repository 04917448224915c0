/*
 * Exercises a grid view's copying, selection and mouse handling, and how a click on a spanned
 * header cell extends to the levels beneath it. Copy tests fill a model, attach it to a view,
 * trigger the copy and read the clipboard back in a comma and a tab form. The clipboard is shared
 * between the tests, so a known marker is put there before each of them. Mouse tests show the
 * widget and wait until it is exposed, because the click position is taken from the finished
 * layout.
 */
#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>

#include "analysisheaderwidget.h"
#include "analysistablemodel.h"
#include "analysistableview.h"

// The analysis view's copies and mouse handling, and the pivot header grid's
// span selection. The copies go to the offscreen platform's own clipboard.
class TestAnalysisTableView : public QObject {
    Q_OBJECT

private slots:
    void init();
    void wholeGridCopy_data();
    void wholeGridCopy();
    void selectionCopy_data();
    void selectionCopy();
    void emptySelectionCopiesNothing();
    void selectedRowsDropOnlyConsecutiveRepeats();
    void pressClearsHeaderSelectionUnlessCtrlAlone_data();
    void pressClearsHeaderSelectionUnlessCtrlAlone();
    void colourPropertiesSignalOnlyChanges();
    void parentControlsContextMenu();
    void headerSpanSelectsDeeperLevels_data();
    void headerSpanSelectsDeeperLevels();
    void rowHeaderSpanSelectsDeeperLevels();
};

namespace {

using Cells = QList<QStringList>; // rows of cell texts

// The first row decides the number of columns, so all rows are expected to have its length. Fewer
// labels than rows are allowed; the remaining rows keep their numbers.
void fill(AnalysisTableModel& model, Cells const& cells, QStringList const& row_labels = {})
{
    model.setRowCount(int(cells.size()));
    // front() must not be called on an empty list, so a grid without rows also gets no columns.
    model.setColumnCount(cells.isEmpty() ? 0 : int(cells.front().size()));
    for (int row = 0; row < cells.size(); ++row) {
        for (int column = 0; column < cells[row].size(); ++column)
            model.setCell(row, column, cells[row][column]);
    }
    for (int row = 0; row < row_labels.size(); ++row)
        model.setHeaderData(row, Qt::Vertical, row_labels[row]);
}

QByteArray clipboardCsv()
{
    QMimeData const* mime = QGuiApplication::clipboard()->mimeData();
    return mime ? mime->data(QStringLiteral("text/csv")) : QByteArray("<none>");
}

// Reads the plain text form, in which the view separates cells by tabs.
QString clipboardText()
{
    QMimeData const* mime = QGuiApplication::clipboard()->mimeData();
    return mime ? mime->text() : QStringLiteral("<none>");
}

// A 6 x 6 grid whose cells read "r<row>c<column>".
Cells labelledGrid()
{
    // Each text names its own position, so a wrong or shifted cell in a copy shows where it came
    // from.
    Cells cells;
    for (int row = 0; row < 6; ++row) {
        QStringList line;
        for (int column = 0; column < 6; ++column)
            line << QStringLiteral("r%1c%2").arg(row).arg(column);
        cells << line;
    }
    return cells;
}

} // namespace

// Qt Test calls this before every test function and every data row. The marker "before" lets a
// test tell a copy that wrote nothing from one that wrote an empty text.
void TestAnalysisTableView::init()
{
    auto* mime = new QMimeData;
    mime->setText(QStringLiteral("before"));
    // The clipboard takes ownership of the data object, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(mime);
}

// Both forms join rows with a line feed and put none after the last row. The comma form quotes a
// text where needed; the tab form passes it through unchanged.
void TestAnalysisTableView::wholeGridCopy_data()
{
    QTest::addColumn<Cells>("cells");
    QTest::addColumn<QStringList>("rowLabels");
    QTest::addColumn<bool>("withRowLabels");
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("tabbed");

    // Covers a separator inside a text and an empty cell: "a,b" needs quotes in the comma form
    // alone, and the empty cell leaves nothing between its separators, as in "Mean,,5".
    const Cells sum_mean {{"10", "a,b"}, {"", "5"}};
    const QStringList labels {"Sum", "Mean"};
    QTest::newRow("Sum/Mean with row labels")
        << sum_mean << labels << true << QByteArray("Sum,10,\"a,b\"\nMean,,5") << QString("Sum\t10\ta,b\nMean\t\t5");
    QTest::newRow("Sum/Mean without row labels")
        << sum_mean << labels << false << QByteArray("10,\"a,b\"\n,5") << QString("10\ta,b\n\t5");
    // Row labels follow the same quoting as cells, so x,y is quoted. Quotes inside a text are
    // doubled and the whole is wrapped: say "hi" becomes "say ""hi""".
    QTest::newRow("quotes doubled, label quoted")
        << Cells {{"say \"hi\""}} << QStringList {"x,y"} << true << QByteArray("\"x,y\",\"say \"\"hi\"\"\"")
        << QString("x,y\tsay \"hi\"");
    // A line break is quoted in the comma form so that the copy reads back
    // as one cell.
    QTest::newRow("line break quoted in the comma form") << Cells {{"one\ntwo", "3"}} << QStringList {} << false
                                                         << QByteArray("\"one\ntwo\",3") << QString("one\ntwo\t3");
    // The comma form is delivered as bytes, in which the six characters of this text take seven
    // because ü needs two in UTF-8.
    QTest::newRow("non-ASCII as UTF-8") << Cells {{"Zürich"}} << QStringList {} << false << QString("Zürich").toUtf8()
                                        << QString("Zürich");
    // Rows without a label are copied with the header's fallback numbers, so they start at 1 and
    // not at 0.
    QTest::newRow("unlabelled rows are numbered")
        << Cells {{"a"}, {"b"}} << QStringList {} << true << QByteArray("1,a\n2,b") << QString("1\ta\n2\tb");
    // A whole-grid copy of no rows still replaces the clipboard: the text reads empty, no longer
    // "before".
    QTest::newRow("no rows: two empty texts") << Cells {} << QStringList {} << true << QByteArray() << QString();
}

void TestAnalysisTableView::wholeGridCopy()
{
    QFETCH(Cells, cells);
    QFETCH(QStringList, rowLabels);
    QFETCH(bool, withRowLabels);
    QFETCH(QByteArray, csv);
    QFETCH(QString, tabbed);
    AnalysisTableModel model;
    fill(model, cells, rowLabels);
    // Declared after the model, so the view is destroyed first and does not outlive the model it
    // points to.
    AnalysisTableView view;
    view.setModel(&model);
    view.copyTableToClipboard(withRowLabels);
    QCOMPARE(clipboardCsv(), csv);
    QCOMPARE(clipboardText(), tabbed);
}

// A copy covers the smallest rectangle around the selected cells, and unselected cells inside it
// come out empty. Row names give (row, column), whereas the points hold column first.
void TestAnalysisTableView::selectionCopy_data()
{
    QTest::addColumn<QList<QPoint>>("selected"); // x = column, y = row
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("tabbed");

    // Rows 0 to 2 and columns 1 to 3 make a 3 x 3 block, so the middle line has no text but keeps
    // its two separators.
    QTest::newRow("(0,1) and (2,3)") << QList<QPoint> {{1, 0}, {3, 2}} << QByteArray("r0c1,,\n,,\n,,r2c3")
                                     << QString("r0c1\t\t\n\t\t\n\t\tr2c3");
    // A single row from column 2 to column 5 gives four fields, the two in the middle empty.
    QTest::newRow("(4,2) and (4,5)") << QList<QPoint> {{2, 4}, {5, 4}} << QByteArray("r4c2,,,r4c5")
                                     << QString("r4c2\t\t\tr4c5");
    // The order of selecting has no influence: the block spans rows 3 and 4 and columns 0 to 5,
    // and is written top to bottom and left to right.
    QTest::newRow("selected out of order")
        << QList<QPoint> {{5, 4}, {2, 4}, {0, 3}} << QByteArray("r3c0,,,,,\n,,r4c2,,,r4c5")
        << QString("r3c0\t\t\t\t\t\n\t\tr4c2\t\t\tr4c5");
    QTest::newRow("one cell") << QList<QPoint> {{3, 3}} << QByteArray("r3c3") << QString("r3c3");
    QTest::newRow("a block") << QList<QPoint> {{1, 1}, {2, 1}, {1, 2}, {2, 2}} << QByteArray("r1c1,r1c2\nr2c1,r2c2")
                             << QString("r1c1\tr1c2\nr2c1\tr2c2");
}

void TestAnalysisTableView::selectionCopy()
{
    QFETCH(QList<QPoint>, selected);
    QFETCH(QByteArray, csv);
    QFETCH(QString, tabbed);
    AnalysisTableModel model;
    fill(model, labelledGrid());
    AnalysisTableView view;
    view.setModel(&model);
    // Select adds to the existing selection without clearing it, so the cells of the row
    // accumulate one by one.
    for (QPoint const& cell : selected)
        view.selectionModel()->select(model.index(cell.y(), cell.x()), QItemSelectionModel::Select);
    view.copySelectedCellsToClipboard();
    QCOMPARE(clipboardCsv(), csv);
    QCOMPARE(clipboardText(), tabbed);
}

// With nothing selected the clipboard must keep its old contents. This differs from copying a
// whole grid without rows, which does overwrite them.
void TestAnalysisTableView::emptySelectionCopiesNothing()
{
    AnalysisTableModel model;
    fill(model, labelledGrid());
    AnalysisTableView view;
    view.setModel(&model);
    view.onCopy();
    QCOMPARE(clipboardText(), QStringLiteral("before"));
}

// getSelectedRows() drops a row number only when it equals the one just before it. Its callers
// must therefore be ready to meet the same row twice, and in the order of selecting instead of
// ascending.
void TestAnalysisTableView::selectedRowsDropOnlyConsecutiveRepeats()
{
    AnalysisTableModel model;
    fill(model, labelledGrid());
    AnalysisTableView view;
    view.setModel(&model);
    QItemSelectionModel* selection = view.selectionModel();
    selection->select(QItemSelection(model.index(2, 0), model.index(2, 1)), QItemSelectionModel::Select);
    selection->select(model.index(5, 0), QItemSelectionModel::Select);
    selection->select(model.index(2, 3), QItemSelectionModel::Select);
    QList<int> arrived;
    for (QModelIndex const& index : selection->selectedIndexes())
        arrived << index.row();
    // Pins the order in which Qt hands out the indexes: the two-cell range gives 2, 2, then come 5
    // and 2. Only on this input does {2, 5, 2} show that the later 2 is kept.
    QCOMPARE(arrived, (QList<int> {2, 2, 5, 2}));
    QCOMPARE(view.getSelectedRows(), (std::vector<int> {2, 5, 2}));
}

// The modifiers have to be exactly Ctrl to keep the header selection. Ctrl+Shift contains Ctrl but
// clears all the same, so testing for the Ctrl bit alone would be wrong.
void TestAnalysisTableView::pressClearsHeaderSelectionUnlessCtrlAlone_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("clears");
    QTest::newRow("plain") << Qt::KeyboardModifiers() << 1;
    QTest::newRow("Ctrl alone") << Qt::KeyboardModifiers(Qt::ControlModifier) << 0;
    QTest::newRow("Ctrl+Shift") << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier) << 1;
    QTest::newRow("Shift") << Qt::KeyboardModifiers(Qt::ShiftModifier) << 1;
}

void TestAnalysisTableView::pressClearsHeaderSelectionUnlessCtrlAlone()
{
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, clears);
    AnalysisTableModel model;
    fill(model, labelledGrid());
    AnalysisTableView view;
    view.setModel(&model);
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy spy(&view, SIGNAL(clearHeaderSelectionSignal()));
    // Item views receive mouse events on their viewport, and visualRect() gives viewport
    // coordinates, so both have to be used together.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers, view.visualRect(model.index(1, 1)).center());
    QCOMPARE(spy.count(), clears);
    QVERIFY(view.selectionModel()->isSelected(model.index(1, 1))); // the standard handling still ran
}

void TestAnalysisTableView::colourPropertiesSignalOnlyChanges()
{
    AnalysisTableView view;
    QCOMPARE(view.percentBarColor(), QColor(Qt::blue));
    QCOMPARE(view.percentBackgroundColor(), QColor(Qt::transparent));
    QSignalSpy bar(&view, SIGNAL(percentBarColorChanged()));
    QSignalSpy background(&view, SIGNAL(percentBackgroundColorChanged()));
    // Setting the colour that is already in place must not emit the change signal.
    view.setPercentBarColor(QColor(Qt::blue));
    QCOMPARE(bar.count(), 0);
    // setProperty() returns true only for a property declared in the class, so this also shows
    // that the colour can be reached by name, as style sheets do.
    QVERIFY(view.setProperty("percentBarColor", QColor(Qt::green)));
    QCOMPARE(bar.count(), 1);
    QCOMPARE(view.property("percentBarColor").value<QColor>(), QColor(Qt::green));
    view.setPercentBackgroundColor(QColor(Qt::yellow));
    view.setPercentBackgroundColor(QColor(Qt::yellow));
    QCOMPARE(background.count(), 1);
    QCOMPARE(view.percentBackgroundColor(), QColor(Qt::yellow));
}

// The view begins with a custom menu policy and its own actions. After handing over, the policy is
// NoContextMenu, with which Qt leaves the request to the parent widget.
void TestAnalysisTableView::parentControlsContextMenu()
{
    AnalysisTableView view;
    QCOMPARE(view.contextMenuPolicy(), Qt::CustomContextMenu);
    QStringList texts;
    for (QAction* action : view.actions())
        texts << action->text();
    // The order counts as well as the texts, as the list is compared element by element.
    QCOMPARE(texts, (QStringList {"Copy", "Select All"}));
    view.letParentControlContextMenu();
    QCOMPARE(view.contextMenuPolicy(), Qt::NoContextMenu);

    AnalysisHeaderWidget header(Axis::HORIZONTAL);
    header.letParentControlContextMenu();
    QCOMPARE(header.contextMenuPolicy(), Qt::NoContextMenu);
    QSignalSpy copies(&header, SIGNAL(copySignal()));
    // A copy request on the header is passed on as a signal, once per call, for a listener to act
    // on.
    header.onCopy();
    QCOMPARE(copies.count(), 1);
}

namespace {

// A column header of three levels over six columns, an item in every cell.
void fillHeader(AnalysisHeaderWidget& header, int rows, int columns)
{
    // The size comes first, since an item can only be placed in an existing cell. The table then
    // owns each item, so the allocations need no cleanup.
    header.setRowCount(rows);
    header.setColumnCount(columns);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column)
            header.setItem(row, column, new QTableWidgetItem(QStringLiteral("%1.%2").arg(row).arg(column)));
    }
}

// Positions are kept as (column, row) points in a set, which makes the order in which the widget
// lists its items irrelevant.
QSet<QPoint> selectedCells(AnalysisHeaderWidget const& header)
{
    QSet<QPoint> cells;
    for (QTableWidgetItem const* item : header.selectedItems())
        cells.insert(QPoint(item->column(), item->row()));
    return cells;
}

// Range bounds are inclusive on both ends. Ranges that overlap collapse in the set, so the result
// depends on the area covered and not on how it was split.
QSet<QPoint> cellsOfRanges(QList<QTableWidgetSelectionRange> const& ranges)
{
    QSet<QPoint> cells;
    for (QTableWidgetSelectionRange const& range : ranges) {
        for (int row = range.topRow(); row <= range.bottomRow(); ++row) {
            for (int column = range.leftColumn(); column <= range.rightColumn(); ++column)
                cells.insert(QPoint(column, row));
        }
    }
    return cells;
}

} // namespace

// The flag in the reported signal tells whether the click starts a new selection; with Ctrl it
// adds to the present one.
void TestAnalysisTableView::headerSpanSelectsDeeperLevels_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("newSelection");
    QTest::newRow("plain click") << Qt::KeyboardModifiers() << true;
    QTest::newRow("Ctrl click") << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
}

void TestAnalysisTableView::headerSpanSelectsDeeperLevels()
{
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, newSelection);
    AnalysisHeaderWidget header(Axis::HORIZONTAL);
    fillHeader(header, 3, 6);
    // The third argument is a length along the header's axis: on a horizontal header the cell at
    // row 0, column 2 covers columns 2, 3 and 4 and stays one row high.
    header.setSpan(0, 2, 3);
    QCOMPARE(header.columnSpan(0, 2), 3);
    QCOMPARE(header.rowSpan(0, 2), 1);
    header.resize(600, 120);
    header.show();
    QVERIFY(QTest::qWaitForWindowExposed(&header));

    QSignalSpy spy(&header, &AnalysisHeaderWidget::selectionChangedSignal);
    QTest::mouseClick(header.viewport(), Qt::LeftButton, modifiers, header.visualItemRect(header.item(0, 2)).center());
    QVERIFY(!spy.isEmpty());
    // One click may report more than once, so the last signal is used, which describes the final
    // state.
    QList<QVariant> const last = spy.takeLast();
    QCOMPARE(last.at(1).toBool(), newSelection);

    // Seven cells have to be selected: the clicked one, and columns 2 to 4 in each of the two
    // levels below it.
    QSet<QPoint> expected {{2, 0}};
    for (int row = 1; row <= 2; ++row) {
        for (int column = 2; column <= 4; ++column)
            expected.insert(QPoint(column, row));
    }
    QSet<QPoint> const selected = selectedCells(header);
    // The spanned cell itself may or may not report its covered positions.
    QVERIFY(expected.subtract(selected).isEmpty());
    // Level 0 is held to the column limits as well, but its covered positions in columns 3 and 4
    // are allowed to appear.
    for (QPoint const& cell : selected)
        QVERIFY2(cell.x() >= 2 && cell.x() <= 4, "a column outside the span is selected");
    // The reported ranges hold the selection (and the positions under the span).
    QVERIFY(cellsOfRanges(last.at(0).value<QList<QTableWidgetSelectionRange>>()).contains(selected));
}

void TestAnalysisTableView::rowHeaderSpanSelectsDeeperLevels()
{
    // A row header: level 0 in column 0 spans rows 0 to 3, level 1 in column
    // 1 spans rows 2 and 3; column 2 is the deepest level.
    AnalysisHeaderWidget header(Axis::VERTICAL);
    fillHeader(header, 5, 3);
    // On a vertical header the same call extends downwards: length 4 from row 0 covers rows 0 to
    // 3.
    header.setSpan(0, 0, 4);
    header.setSpan(2, 1, 2);
    QCOMPARE(header.rowSpan(0, 0), 4);
    header.resize(300, 300);
    header.show();
    QVERIFY(QTest::qWaitForWindowExposed(&header));

    QSignalSpy spy(&header, &AnalysisHeaderWidget::selectionChangedSignal);
    // Clicks the middle level, so the test can show that the selection goes towards deeper columns
    // and not back to the enclosing cell in column 0.
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, header.visualItemRect(header.item(2, 1)).center());
    QVERIFY(!spy.isEmpty());
    QVERIFY(spy.last().at(1).toBool());
    QSet<QPoint> selected = selectedCells(header);
    QVERIFY(selected.contains(QPoint(1, 2)));
    QVERIFY(selected.contains(QPoint(2, 2)) && selected.contains(QPoint(2, 3)));
    for (QPoint const& cell : selected)
        QVERIFY2(cell.y() >= 2 && cell.y() <= 3 && cell.x() >= 1, "a cell outside the span is selected");

    // A cell of the deepest level selects nothing more.
    header.clearSelection();
    // The previous selection was cleared first, so the single cell expected next can come from
    // this click alone.
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, header.visualItemRect(header.item(4, 2)).center());
    QCOMPARE(selectedCells(header), (QSet<QPoint> {{2, 4}}));
}

QTEST_MAIN(TestAnalysisTableView)
#include "tst_analysistableview.moc"
