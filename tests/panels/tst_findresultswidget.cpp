/*
 * Drives a FindResultsWidget through its public calls and mouse clicks, then checks what its table
 * model, geometry and selection signal report. Each test builds its own widget and calls setup()
 * on it, because the table does not exist before that. Results made by the helpers go in through
 * setResults(), where row 0 becomes the heading and result i lands on row i + 1. Tests that click
 * with the mouse also show the widget and wait for exposure, so that the lines have real positions
 * on screen.
 */
#include <QtTest/QtTest>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>

#include "backgrounddisposal.h"
#include "findresultsmodel.h"
#include "findresultswidget.h"

namespace {

// Builds a match in USER indexing, the form in which the click test expects the range back, with
// the cell text carried in range.value.
FindResult result(int row, int col, QString const& text)
{
    FindResult found;
    found.range = Range(row, col, RangeIndexType::USER);
    found.range.value = text;
    return found;
}

// Positions count from 1 but texts from 0: results(3) gives rows 1, 2, 3 with texts v0, v1, v2,
// all in column 1. So table line n reads "rn c1:" and "v(n-1)".
std::vector<FindResult> results(int count)
{
    std::vector<FindResult> list;
    list.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        list.push_back(result(i + 1, 1, QStringLiteral("v%1").arg(i)));
    return list;
}

// Needs setup() to have run, since getTable() is null until then. Row 0 is the heading.
QString textAt(FindResultsWidget const& list, int row, int col)
{
    QAbstractItemModel* model = list.getTable()->model();
    return model->data(model->index(row, col)).toString();
}

// A missing brush would come back as a default QBrush, whose colour is opaque black. Comparing
// with Qt::transparent therefore needs the model to supply a transparent brush explicitly.
QColor brushAt(FindResultsWidget const& list, int row, int col, int role)
{
    QAbstractItemModel* model = list.getTable()->model();
    return model->data(model->index(row, col), role).value<QBrush>().color();
}

// visualRect() gives viewport coordinates, so the click must go to the viewport and not to the
// table itself. The line has to be scrolled into view, or its centre lies outside.
void clickLine(FindResultsWidget& list, int row, int col)
{
    QTableView* table = list.getTable();
    const QRect rect = table->visualRect(table->model()->index(row, col));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rect.center());
}

// The two setters run after darkTheme(), so the given colours are the last ones written.
Theme themeWith(QString const& text, QString const& chosen)
{
    Theme theme;
    theme.darkTheme();
    theme.setTextColor(text);
    theme.setSelectedItemColor(chosen);
    return theme;
}

} // namespace

// The find-all list: its heading, its lines, its heights and the choice of
// a line.
class TestFindResultsWidget : public QObject {
    Q_OBJECT

private slots:
    void setupOnce();
    // Qt Test pairs this slot with headingAndHeights() by the _data suffix and runs that test once
    // for each row, so the two names must change together.
    void headingAndHeights_data();
    void headingAndHeights();
    void oneMatch();
    void clicks();
    void themeRecoloursTextsNotChosenLine();
    void newResultsDropHighlight();
    void beyondWidgetHeightLimit();
    void longListReplacedBesideWindow();
};

void TestFindResultsWidget::setupOnce()
{
    FindResultsWidget list;
    QCOMPARE(list.getTable(), nullptr);
    list.setup();
    QTableView* table = list.getTable();
    QVERIFY(table);
    list.setup();
    // A repeated setup() must keep the same table, so pointers obtained earlier stay valid.
    QCOMPARE(list.getTable(), table);
    QVERIFY(table->horizontalHeader()->isHidden());
    QVERIFY(table->verticalHeader()->isHidden());
    QVERIFY(!table->showGrid());
    QCOMPARE(list.widget()->metaObject()->className(), "FindAllResultsMainWidget");
}

void TestFindResultsWidget::headingAndHeights_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<int>("tableHeight");
    QTest::addColumn<int>("areaHeight");
    // Heights count the heading as a line, at 25.2 px each with the fraction dropped: 1 line gives
    // 25, 2 give 50.4 and so 50, 4 give 100.8 and so 100, 151 give 3805.2 and so 3805. The area
    // follows the table up to 200 px.
    QTest::newRow("none") << 0 << "0 matches found." << 25 << 25;
    QTest::newRow("one") << 1 << "1 match found:" << 50 << 50;
    QTest::newRow("three") << 3 << "3 matches found:" << 100 << 100;
    QTest::newRow("150") << 150 << "150 matches found:" << 3805 << 200;
}

void TestFindResultsWidget::headingAndHeights()
{
    QFETCH(int, count);
    QFETCH(QString, heading);
    QFETCH(int, tableHeight);
    QFETCH(int, areaHeight);
    FindResultsWidget list;
    list.resize(500, 300);
    list.setup();
    list.setResults(results(count));
    QTableView* table = list.getTable();
    QCOMPARE(table->model()->rowCount(), count + 1);
    QCOMPARE(table->model()->columnCount(), 2);
    QCOMPARE(textAt(list, 0, 0), heading);
    // The heading spans both columns, which leaves its text out of the label column's own width.
    QCOMPARE(table->columnSpan(0, 0), 2);
    QCOMPARE(table->rowHeight(0), 12);
    QCOMPARE(table->rowHeight(count), 12);
    QCOMPARE(table->height(), tableHeight);
    QCOMPARE(table->maximumHeight(), tableHeight);
    QCOMPARE(list.height(), areaHeight);
    // Fitting the height to the lines must leave the width set by resize() alone.
    QCOMPARE(list.width(), 500);
    QVERIFY(!list.tableScrollsItself());
    for (int row = 0; row <= count; ++row) {
        // Without item flags Qt's own selection cannot mark a line, so the highlight has to come
        // from the model's background brush.
        QCOMPARE(table->model()->flags(table->model()->index(row, 0)), Qt::NoItemFlags);
        QCOMPARE(table->model()->flags(table->model()->index(row, 1)), Qt::NoItemFlags);
    }
}

void TestFindResultsWidget::oneMatch()
{
    FindResultsWidget list;
    list.setup();
    list.setResults({result(4, 2, QStringLiteral("x"))});
    QCOMPARE(textAt(list, 0, 0), QStringLiteral("1 match found:"));
    QCOMPARE(textAt(list, 1, 0), QStringLiteral("r4 c2:"));
    QCOMPARE(textAt(list, 1, 1), QStringLiteral("x"));
    // The heading does not widen the label column.
    QTableView* table = list.getTable();
    QVERIFY(table->columnWidth(0) < table->fontMetrics().horizontalAdvance(QStringLiteral("1 match found:")) + 10);
}

void TestFindResultsWidget::clicks()
{
    FindResultsWidget list;
    list.setup();
    list.setTheme(themeWith(QStringLiteral("#000000"), QStringLiteral("#00ff00")));
    list.setResults({result(4, 2, QStringLiteral("x")), result(7, 3, QStringLiteral("y"))});
    list.resize(400, 200);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QSignalSpy chosen(&list, &FindResultsWidget::findAllResultSelected);

    clickLine(list, 0, 0);
    // The heading is no result: clicking it reports nothing and highlights nothing.
    QCOMPARE(chosen.count(), 0);
    QCOMPARE(brushAt(list, 1, 0, Qt::BackgroundRole), QColor(Qt::transparent));

    clickLine(list, 2, 0);
    QCOMPARE(chosen.count(), 1);
    Range range = chosen.last().at(0).value<Range>();
    QCOMPARE(range.row, 7);
    QCOMPARE(range.col, 3);
    QCOMPARE(range.index_type, RangeIndexType::USER);
    QCOMPARE(range.value.toString(), QStringLiteral("y"));
    QCOMPARE(brushAt(list, 2, 0, Qt::BackgroundRole), QColor(0, 255, 0));
    // A click in either column highlights the whole line.
    QCOMPARE(brushAt(list, 2, 1, Qt::BackgroundRole), QColor(0, 255, 0));

    // The same line again: reported again, highlight unchanged.
    clickLine(list, 2, 1);
    QCOMPARE(chosen.count(), 2);
    QCOMPARE(brushAt(list, 2, 0, Qt::BackgroundRole), QColor(0, 255, 0));

    // Another line takes the highlight.
    clickLine(list, 1, 1);
    QCOMPARE(chosen.count(), 3);
    QCOMPARE(chosen.last().at(0).value<Range>().row, 4);
    QCOMPARE(brushAt(list, 1, 0, Qt::BackgroundRole), QColor(0, 255, 0));
    QCOMPARE(brushAt(list, 2, 0, Qt::BackgroundRole), QColor(Qt::transparent));
    QCOMPARE(brushAt(list, 2, 1, Qt::BackgroundRole), QColor(Qt::transparent));
}

void TestFindResultsWidget::themeRecoloursTextsNotChosenLine()
{
    FindResultsWidget list;
    list.setup();
    list.setTheme(themeWith(QStringLiteral("#000000"), QStringLiteral("#00ff00")));
    list.setResults({result(1, 1, QStringLiteral("a")), result(2, 1, QStringLiteral("b"))});
    // Calling the slot directly avoids having to show the widget and aim a mouse click.
    list.onCellClicked(1, 0);
    QCOMPARE(brushAt(list, 0, 0, Qt::ForegroundRole), QColor(0, 0, 0));

    list.setTheme(themeWith(QStringLiteral("#ffffff"), QStringLiteral("#0000ff")));
    QCOMPARE(brushAt(list, 0, 0, Qt::ForegroundRole), QColor(255, 255, 255));
    QCOMPARE(brushAt(list, 1, 1, Qt::ForegroundRole), QColor(255, 255, 255));
    // The chosen line keeps the green it got when clicked, although the theme's selection colour
    // is now blue.
    QCOMPARE(brushAt(list, 1, 0, Qt::BackgroundRole), QColor(0, 255, 0));
    // The next click uses the new colour.
    list.onCellClicked(2, 0);
    QCOMPARE(brushAt(list, 2, 0, Qt::BackgroundRole), QColor(0, 0, 255));
}

void TestFindResultsWidget::newResultsDropHighlight()
{
    FindResultsWidget list;
    list.setup();
    list.setTheme(themeWith(QStringLiteral("#000000"), QStringLiteral("#00ff00")));
    list.setResults({result(1, 1, QStringLiteral("a"))});
    list.onCellClicked(1, 0);
    list.setResults({result(1, 1, QStringLiteral("a")), result(2, 1, QStringLiteral("b"))});
    // The first result is the same as before, yet its highlight is not carried over to the new
    // list.
    QCOMPARE(brushAt(list, 1, 0, Qt::BackgroundRole), QColor(Qt::transparent));
    QCOMPARE(textAt(list, 0, 0), QStringLiteral("2 matches found:"));
}

// Beyond the tallest widget Qt allows (about 665,800 lines at 25.2 px each)
// a table as tall as its lines would be cut off: the table then scrolls its
// own lines and every result stays reachable.
void TestFindResultsWidget::beyondWidgetHeightLimit()
{
    // With the heading this makes 670,001 lines, about 16,884,025 px, which exceeds Qt's limit of
    // 16,777,215 px for a widget's height.
    int const count = 670000;
    FindResultsWidget list;
    list.resize(400, 300);
    list.setup();
    list.setResults(results(count));
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QVERIFY(list.tableScrollsItself());
    QTableView* table = list.getTable();
    // In this mode the table stays inside the area, which keeps its usual 200 px cap, and scrolls
    // internally.
    QVERIFY(table->height() <= list.height());
    QCOMPARE(list.height(), 200);
    QCOMPARE(table->rowHeight(count), 12);

    table->scrollToBottom();
    // Taken after scrolling, because visualRect() depends on the scroll position. The click below
    // reuses this rectangle, so nothing may scroll in between.
    const QRect last = table->visualRect(table->model()->index(count, 0));
    QVERIFY(table->viewport()->rect().intersects(last));
    QCOMPARE(textAt(list, count, 0), QStringLiteral("r%1 c1:").arg(count));

    QSignalSpy chosen(&list, &FindResultsWidget::findAllResultSelected);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, last.center());
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.last().at(0).value<Range>().row, count);

    // Back under the limit the table is as tall as its lines again.
    list.setResults(results(2));
    QVERIFY(!list.tableScrollsItself());
    // Three lines with the heading: 75.6 px, cut to 75.
    QCOMPARE(table->height(), 75);
    QCOMPARE(list.height(), 75);
}

// A long list that a new one replaces is freed on the disposal thread, not
// on the window's; the new list shows at once.
void TestFindResultsWidget::longListReplacedBesideWindow()
{
    FindResultsWidget list;
    list.setup();
    // Uses exactly kDisposedBeside results, so the test follows the constant if it changes.
    list.setResults(results(int(FindResultsModel::kDisposedBeside)));
    BackgroundDisposal::waitUntilDone();
    // The baseline is read only after pending disposals have finished; otherwise an earlier one
    // could raise the count and pass for the disposal of this list.
    std::int64_t const disposed = BackgroundDisposal::disposedCount();
    list.setResults(results(3));
    // Checked before waiting again, so the new list must be in place without regard to the old
    // one's disposal.
    QCOMPARE(textAt(list, 0, 0), QStringLiteral("3 matches found:"));
    QCOMPARE(textAt(list, 3, 1), QStringLiteral("v2"));
    BackgroundDisposal::waitUntilDone();
    QVERIFY(BackgroundDisposal::disposedCount() > disposed);
}

// Creates the QApplication that widgets need. The .moc include after it is required because a
// Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestFindResultsWidget)
#include "tst_findresultswidget.moc"
