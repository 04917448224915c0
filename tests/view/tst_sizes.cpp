#include <malloc.h>

#include <memory>
#include <set>

#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableWidget>

#include "frozentableview.h"
#include "memoryguard.h"
#include "msgbox.h"
#include "peakresident.h"
#include "tableopsfixture.h"
#include "viewtestutil.h"

namespace {

// A table model that counts the display texts read from it, per column and
// per row, so that a test sees which cells a fitting pass sampled.
class CountingModel : public TableModel {
public:
    CountingModel()
        : TableModel(false)
    {
    }

    QVariant data(QModelIndex const& index, int role) const override
    {
        if (counting && role == Qt::DisplayRole) {
            rows_read.push_back(index.row());
            cols_read.push_back(index.column());
        }
        return TableModel::data(index, role);
    }

    void startCounting()
    {
        rows_read.clear();
        cols_read.clear();
        counting = true;
    }

    bool counting = false;
    mutable std::vector<int> rows_read;
    mutable std::vector<int> cols_read;
};

// Fills a rows x cols table: every cell of the first column and of the first
// row holds `text`, so that the table has its size with few stored cells.
CountingModel* makeModel(int rows, int cols, QString const& text = QStringLiteral("abc"))
{
    auto* model = new CountingModel;
    for (int row = 0; row < rows; ++row)
        model->tableData.setValueRaw(row, 0, text, false);
    for (int col = 0; col < cols; ++col)
        model->tableData.setValueRaw(0, col, text, false);
    model->enforceTableSize();
    return model;
}

std::unique_ptr<TableView> viewOver(TableModel* model)
{
    auto view = std::make_unique<TableView>();
    view->resize(640, 480);
    view->setModel(model);
    return view;
}

QTableWidget* fiveCellTable(TableView& view)
{
    for (QTableWidget* table : view.findChildren<QTableWidget*>()) {
        if (table->rowCount() == 5)
            return table;
    }
    return nullptr;
}

// Runs a column edit of the width tests: "remove", "insertBefore:n",
// "insertAfter:n", "move:delta", "moveTo:col".
void runWidthEdit(TableView& view, QString const& op)
{
    const QString name = op.section(QLatin1Char(':'), 0, 0);
    int const n = op.section(QLatin1Char(':'), 1, 1).toInt();
    if (name == QLatin1String("remove"))
        view.removeCols(1, RangeVector());
    else if (name == QLatin1String("insertBefore"))
        view.insertCols(n, true);
    else if (name == QLatin1String("insertAfter"))
        view.insertCols(n, false);
    else if (name == QLatin1String("move"))
        view.moveColContentsRelative(n);
    else if (name == QLatin1String("moveTo"))
        view.moveColContentsAbsolute(n);
    else
        QFAIL(qPrintable(QStringLiteral("unknown edit ") + op));
}

// The width of every displayed column, left to right.
std::vector<int> displayedWidths(TableView const& view)
{
    std::vector<int> widths;
    for (int col = 0; col < view.horizontalHeader()->count(); ++col)
        widths.push_back(view.columnWidth(col));
    return widths;
}

QString widthsText(std::vector<int> const& widths)
{
    QStringList words;
    for (int width : widths)
        words << QString::number(width);
    return words.join(QLatin1Char(' '));
}

// A block of model cells from (row, col) to (end_row, end_col), its main
// cell at (main_row, main_col).
Range tableBlock(int row, int col, int end_row, int end_col, int main_row, int main_col)
{
    Range block(RangeType::TABLE, RangeIndexType::MODEL);
    block.row = row;
    block.col = col;
    block.end_row = end_row;
    block.end_col = end_col;
    block.has_main_cell = true;
    block.main_cell_row = main_row;
    block.main_cell_col = main_col;
    return block;
}

} // namespace

// Row heights and column widths: the sampling of the fitting passes, their
// floors and caps, the pass counter and the question before fitting a large
// table. Font pixels differ between platforms, so sizes are compared with
// each other rather than with fixed numbers.
class TestSizes : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void columnSampling_data();
    void columnSampling();
    void columnStopsAtOverlongText_data();
    void columnStopsAtOverlongText();
    void columnMeasuresOnlyTheLongest();
    void columnWidths();
    void columnPassCounter();
    void rowSampling();
    void rowHeights();
    void explicitSizes();
    void explicitSizesOfManyLines_data();
    void explicitSizesOfManyLines();
    void explicitSizesWeighedNearTheirPeak_data();
    void explicitSizesWeighedNearTheirPeak();
    void fewLinesFitASmallRoom();
    void wideTableFitsColumnsAsShown();
    void stripsFollowSectionSizes();
    void widthsFollowColumns_data();
    void widthsFollowColumns();
    void largeTableQuestion_data();
    void largeTableQuestion();
    void largeTableQuestionAnswers();
};

void TestSizes::cleanup()
{
    MsgBox::setAnswerer({});
    TableView::suppress_auto_fit_warnings = false;
}

void TestSizes::columnSampling_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("precision");
    QTest::addColumn<int>("reads");
    QTest::addColumn<int>("step");
    // Row 0 is the header row and is skipped.
    QTest::newRow("251 rows, precision 500: every data row") << 251 << 500 << 250 << 1;
    // Rows 1 to 100, then 700, 1300, ... 29500 (step 30001 / 50 = 600).
    QTest::newRow("30001 rows, precision 50") << 30001 << 50 << 100 + 49 << 600;
}

void TestSizes::columnSampling()
{
    QFETCH(int, rows);
    QFETCH(int, precision);
    QFETCH(int, reads);
    QFETCH(int, step);
    CountingModel* model = makeModel(rows, 2);
    auto view = viewOver(model);
    model->startCounting();
    bool empty = false;
    view->estimateMaxWidthForColumnMainTable(0, precision, 80, 800, empty);
    QVERIFY(!empty);
    QCOMPARE(int(model->rows_read.size()), reads);
    for (int i = 0; i < reads; ++i) {
        int const expected = i < 100 ? i + 1 : 100 + (i - 99) * step;
        QCOMPARE(model->rows_read[std::size_t(i)], expected);
    }
    QCOMPARE(std::set<int>(model->cols_read.begin(), model->cols_read.end()), std::set<int> {0});
}

void TestSizes::columnStopsAtOverlongText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::vector<int>>("rowsRead");
    // Its stored bytes alone tell that the text passes the cap: the cell is
    // not decoded (a column joined into one cell holds millions of them).
    QTest::newRow("1000 characters") << QString(1000, QLatin1Char('w')) << std::vector<int> {1, 2, 3, 4};
    QTest::newRow("1000 characters of four bytes each")
        << QString::fromUcs4(std::u32string(1000, U'\U0001F600').c_str(), 1000) << std::vector<int> {1, 2, 3, 4};
    QTest::newRow("a huge cell") << QString(2'000'000, QLatin1Char('w')) << std::vector<int> {1, 2, 3, 4};
    // 330 bytes could be 82 characters: the text is read to tell.
    QTest::newRow("110 characters of three bytes each")
        << QString(110, QChar(0x20AC)) << std::vector<int> {1, 2, 3, 4, 5};
}

void TestSizes::columnStopsAtOverlongText()
{
    QFETCH(QString, text);
    QFETCH(std::vector<int>, rowsRead);
    CountingModel* model = makeModel(200, 2);
    model->tableData.setValueRaw(5, 0, text, false);
    auto view = viewOver(model);
    // 110 characters and more at 8 px each pass the 800 px cap at once.
    ViewTestAccess::setCharWidthEstimate(*view, 8);
    model->startCounting();
    bool empty = true;
    QCOMPARE(view->estimateMaxWidthForColumnMainTable(0, 50, 80, 800, empty), 800);
    QCOMPARE(model->rows_read, rowsRead);
}

void TestSizes::columnMeasuresOnlyTheLongest()
{
    auto* model = new CountingModel;
    model->tableData.setValueRaw(0, 0, QStringLiteral("header"), false);
    int row = 1;
    for (int length : {10, 5, 7, 8, 9})
        model->tableData.setValueRaw(row++, 0, QString(length, QLatin1Char('m')), false);
    model->enforceTableSize();
    auto view = viewOver(model);
    bool empty = true;
    int const width = view->estimateMaxWidthForColumnMainTable(0, 50, 80, 800, empty);
    QVERIFY(!empty);
    QTableWidget* five = fiveCellTable(*view);
    QVERIFY(five);
    // No later text is longer than the shortest one kept (the first).
    QCOMPARE(five->item(0, 0)->text(), QString(10, QLatin1Char('m')));
    for (int i = 1; i < 5; ++i)
        QVERIFY(five->item(i, 0)->text().isEmpty());
    QCOMPARE(width, five->columnWidth(0));
}

void TestSizes::columnWidths()
{
    auto* model = new CountingModel;
    model->tableData.setValueRaw(0, 0, QString(), false);
    model->tableData.setValueRaw(1, 1, QStringLiteral("short"), false);
    model->tableData.setValueRaw(1, 2, QString(60, QLatin1Char('m')), false);
    model->tableData.setValueRaw(1, 3, QString(400, QLatin1Char('m')), false);
    model->enforceTableSize();
    auto view = viewOver(model);
    view->setMaximumColumnWidth(300, false);
    view->setDefaultColumnWidth(80);
    for (int col = 0; col < 4; ++col)
        view->resizeColumnToContents(col, 50);
    QAbstractItemView* strip = view->getHorizontalFrozenTable();
    int const strip_hint = strip->sizeHintForColumn(0);
    // Empty: the default width (or the header strip's hint when wider).
    QCOMPARE(view->columnWidth(0), std::min(std::max(80, strip_hint), 300));
    QVERIFY(view->columnWidth(2) > view->columnWidth(1));
    QVERIFY(view->columnWidth(2) <= 300);
    QCOMPARE(view->columnWidth(3), 300);
}

void TestSizes::columnPassCounter()
{
    CountingModel* model = makeModel(5, 3, QString(40, QLatin1Char('m')));
    auto view = viewOver(model);
    view->setAutoFitColWidth(true, false);
    int const fitted = view->columnWidth(1);
    int const narrow = view->horizontalHeader()->minimumSectionSize();
    QVERIFY(fitted > narrow);
    auto const passRuns = [&]() {
        view->setColumnWidth(1, narrow);
        view->enforceAutoFitColWidth(false);
        return view->columnWidth(1) == fitted;
    };

    ViewTestAccess::setColAutoFitCount(*view, -1);
    QVERIFY(passRuns());
    QVERIFY(passRuns());
    QCOMPARE(ViewTestAccess::colAutoFitCount(*view), -1);

    ViewTestAccess::setColAutoFitCount(*view, 1);
    QVERIFY(passRuns());
    QCOMPARE(ViewTestAccess::colAutoFitCount(*view), 0);
    QVERIFY(!passRuns());

    // With fitting off a call still uses up one pass.
    ViewTestAccess::setColAutoFitCount(*view, 2);
    view->setAutoFitColWidth(false, false);
    QCOMPARE(ViewTestAccess::colAutoFitCount(*view), 1);
    QVERIFY(!passRuns());
    QCOMPARE(ViewTestAccess::colAutoFitCount(*view), 0);
    view->setAutoFitColWidth(true, false);
    QCOMPARE(view->columnWidth(1), narrow);
}

void TestSizes::rowSampling()
{
    CountingModel* model = makeModel(3, 300);
    auto view = viewOver(model);
    model->startCounting();
    // Column 0 is the header column and is skipped: columns 1 to 100, then
    // 103, 106, ... 298 (step 300 / 100 = 3).
    view->calculateAutoFitRowHeight(0, 100);
    QCOMPARE(int(model->cols_read.size()), 100 + 66);
    QCOMPARE(model->cols_read[99], 100);
    QCOMPARE(model->cols_read[100], 103);
    QCOMPARE(model->cols_read.back(), 298);

    view->setColumnHidden(50, true);
    model->startCounting();
    view->calculateAutoFitRowHeight(0, 100);
    QCOMPARE(int(model->cols_read.size()), 100 + 66 - 1);
}

void TestSizes::rowHeights()
{
    auto* model = new CountingModel;
    const QString words = QStringLiteral("word ").repeated(60);
    model->tableData.setValueRaw(0, 1, QStringLiteral("one line"), false);
    model->tableData.setValueRaw(1, 1, words, false);
    model->tableData.setValueRaw(2, 1, QString(), false);
    model->tableData.setValueRaw(3, 0, words, false);
    model->enforceTableSize();
    auto view = viewOver(model);
    view->setColumnWidth(1, 100);
    view->setMaximumRowHeight(4000, false);
    view->setDefaultRowHeight(24);

    int const one_line = view->calculateAutoFitRowHeight(0);
    int const wrapped = view->calculateAutoFitRowHeight(1);
    QVERIFY(one_line > 0);
    QVERIFY(wrapped > 3 * one_line);
    // Nothing measured: an empty row, and a row whose only text lies in the
    // header column.
    QCOMPARE(view->calculateAutoFitRowHeight(2), 0);
    QCOMPARE(view->calculateAutoFitRowHeight(3), 0);
    // The grid line adds one pixel.
    view->setShowGrid(false);
    QCOMPARE(view->calculateAutoFitRowHeight(0), one_line - 1);
    view->setShowGrid(true);

    // Capped without the grid pixel.
    view->setMaximumRowHeight(60, false);
    QCOMPARE(view->calculateAutoFitRowHeight(1), 60);

    view->setAutoFitRowHeight(true, false);
    QVERIFY(view->wordWrap());
    QCOMPARE(view->rowHeight(1), 60);
    QCOMPARE(view->rowHeight(0), std::max(24, one_line));
    QCOMPARE(view->rowHeight(2), 24);
    view->setAutoFitRowHeight(false, false);
    QVERIFY(!view->wordWrap());

    // A row squeezed to nothing and holding no text comes back at the
    // default height; one with text keeps its size.
    view->setAutoFitRowHeight(true, false);
    view->verticalHeader()->resizeSection(2, 0);
    view->verticalHeader()->resizeSection(3, 0);
    view->enforceEmptyRowHeight();
    QCOMPARE(view->rowHeight(2), 24);
    QCOMPARE(view->rowHeight(3), 0);
}

void TestSizes::explicitSizes()
{
    CountingModel* model = makeModel(10, 4);
    auto view = viewOver(model);
    view->setMaximumRowHeight(100, false);
    view->setMaximumColumnWidth(200, false);
    view->resizeRows({1, 2}, {150, 50});
    QCOMPARE(view->rowHeight(1), 100);
    QCOMPARE(view->rowHeight(2), 50);
    view->resizeCol(3, 500);
    QCOMPARE(view->columnWidth(3), 200);

    // The prompt's sizes are taken as given.
    Range rows = tableBlock(4, 0, 5, 1, 0, 0);
    model->setSelection(rows);
    view->setRowHeights(150);
    view->setColWidths(300);
    QCOMPARE(view->rowHeight(4), 150);
    QCOMPARE(view->rowHeight(5), 150);
    QCOMPARE(view->rowHeight(6), view->rowHeight(7));
    QCOMPARE(view->columnWidth(0), 300);
    QCOMPARE(view->columnWidth(1), 300);
}

void TestSizes::explicitSizesOfManyLines_data()
{
    QTest::addColumn<bool>("frozen");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::newRow("every line, strips frozen") << true << 0 << 2999;
    QTest::newRow("every line, nothing frozen") << false << 0 << 2999;
    QTest::newRow("a block inside, strips frozen") << true << 700 << 2100;
}

void TestSizes::explicitSizesOfManyLines()
{
    // Thousands of lines set at once, as the prompts set them: each selected
    // line gets the size, the strips that show it copy it, no other line
    // changes, and the headers take updates again afterwards.
    QFETCH(bool, frozen);
    QFETCH(int, first);
    QFETCH(int, last);
    auto view = viewOver(makeModel(3000, 3000));
    view->setNumberOfHeaderRows(1, false);
    view->setNumberOfHeaderColumns(1, false);
    view->setFreezeHeaderRows(frozen, false);
    view->setFreezeHeaderColumns(frozen, false);
    view->show();
    QCoreApplication::processEvents();
    int const row_before = view->rowHeight(2999);
    int const col_before = view->columnWidth(2999);
    Range block = tableBlock(first, first, last, last, 0, 0);
    view->getModel()->setSelection(block);
    view->setRowHeights(61);
    view->setColWidths(123);
    FrozenTableView* cols_strip = view->getVerticalFrozenTable();
    FrozenTableView* rows_strip = view->getHorizontalFrozenTable();
    for (int line = 0; line < 3000; ++line) {
        bool const selected = line >= first && line <= last;
        QCOMPARE(view->rowHeight(line), selected ? 61 : row_before);
        QCOMPARE(view->columnWidth(line), selected ? 123 : col_before);
        if (frozen) {
            QCOMPARE(cols_strip->rowHeight(line), view->rowHeight(line));
            QCOMPARE(rows_strip->columnWidth(line), view->columnWidth(line));
        }
    }
    for (QTableView* table : std::initializer_list<QTableView*> {view.get(), cols_strip, rows_strip}) {
        QVERIFY(table->verticalHeader()->updatesEnabled());
        QVERIFY(table->horizontalHeader()->updatesEnabled());
    }
    // Positions follow the new sizes.
    int position = 0;
    for (int row = 0; row < 2999; ++row)
        position += view->rowHeight(row);
    QCOMPARE(view->verticalHeader()->sectionPosition(2999), position);
}

void TestSizes::explicitSizesWeighedNearTheirPeak_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("first");
    // A count just under a power of two lets a list that doubles as it grows
    // end up full, so that only a figure near what is built passes both ways.
    QTest::newRow("every row, just under a power of two") << (1 << 20) - 64 << 0;
    QTest::newRow("every row, just over a power of two") << (1 << 19) + 64 << 0;
    QTest::newRow("a block from the middle to the end") << 1'200'000 << 400'000;
}

// Setting the height of many rows weighs at least what it takes while it
// lists them, and not more than twice that (a figure over twice refuses a
// step that fits).
void TestSizes::explicitSizesWeighedNearTheirPeak()
{
    QFETCH(int, rows);
    QFETCH(int, first);
    if (!PeakResident().active())
        QSKIP("the resident high-water mark cannot be set back here");
    auto view = viewOver(makeModel(rows, 2));
    view->setNumberOfHeaderRows(1, false);
    view->setNumberOfHeaderColumns(1, false);
    view->setFreezeHeaderRows(true, false);
    view->setFreezeHeaderColumns(true, false);
    view->show();
    QCoreApplication::processEvents();
    Range block = tableBlock(first, 0, rows - 1, 1, first, 0);
    view->getModel()->setSelection(block);
    // Large blocks always come fresh from the system, so that pages an
    // earlier step freed do not hide this one's growth.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    MemoryGuard::keepWeighingsForTesting(true);
    std::int64_t peak = 0;
    {
        PeakResident watch;
        view->setRowHeights(41);
        peak = watch.grownBytes();
    }
    std::int64_t const weighed = MemoryGuard::weighingsForTesting().largest;
    MemoryGuard::keepWeighingsForTesting(false);
    QCOMPARE(view->rowHeight(rows - 1), 41);
    QString const seen = QStringLiteral("peak %1 KiB, weighed %2 KiB").arg(peak / 1024).arg(weighed / 1024);
    QVERIFY2(peak > (std::int64_t(1) << 20), qPrintable(seen));
    QVERIFY2(weighed >= peak, qPrintable(seen));
    QVERIFY2(weighed <= 2 * peak, qPrintable(seen));
}

// The sizes of a few lines take a few bytes: set with a small room left,
// not refused.
void TestSizes::fewLinesFitASmallRoom()
{
    auto view = viewOver(makeModel(20, 10));
    Range all = tableBlock(0, 0, 19, 9, 0, 0);
    view->getModel()->setSelection(all);
    QStringList told;
    MsgBox::setAnswerer([&told](MsgBox& box) {
        told << box.text();
        return box.button(QMessageBox::Ok);
    });
    MemoryGuard::setAvailableBytesForTesting(std::int64_t(64) << 10);
    view->setColWidths(77);
    view->setRowHeights(33);
    MemoryGuard::setAvailableBytesForTesting(-1);
    MsgBox::setAnswerer({});
    QCOMPARE(told, QStringList());
    QCOMPARE(view->columnWidth(9), 77);
    QCOMPARE(view->rowHeight(19), 33);
}

void TestSizes::wideTableFitsColumnsAsShown()
{
    // A full pass over a table wider than the pass fits at once: the columns
    // shown are fitted now, the others as they come into view, and a column
    // sized by hand meanwhile keeps its size.
    int const cols = TableView::kFitEveryColumnUpTo * 3;
    QString const text(40, QLatin1Char('m'));
    auto const filled = [&text](int width) {
        CountingModel* model = makeModel(3, width, text);
        for (int row = 1; row < 3; ++row) {
            for (int col = 1; col < width; ++col)
                model->tableData.setValueRaw(row, col, text, false);
        }
        return model;
    };
    auto view = viewOver(filled(cols));
    view->setFreezeHeaderRows(true, false);
    view->show();
    QCoreApplication::processEvents();
    // Shown from the left edge once scrolled to, the hand-sized one right
    // after it.
    int const far = cols / 2;
    int const by_hand = far + 1;
    for (int col : {0, 1, far, by_hand})
        view->setColumnWidth(col, 33);
    view->resizeColumnsToContents();
    int const fitted = view->columnWidth(1);
    QVERIFY(fitted > 33);
    QCOMPARE(view->columnWidth(far), 33);
    view->setColumnWidth(by_hand, 44);
    view->horizontalScrollBar()->setValue(view->horizontalHeader()->sectionPosition(far));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(view->columnWidth(far), fitted);
    QCOMPARE(view->columnWidth(by_hand), 44);
    // Every column that starts within the view is fitted, and the frozen
    // header row takes each width.
    QHeaderView const* const header = view->horizontalHeader();
    int shown = 0;
    for (int col = far; col < cols && header->sectionViewportPosition(col) < view->viewport()->width(); ++col) {
        ++shown;
        QCOMPARE(view->columnWidth(col), col == by_hand ? 44 : fitted);
        QCOMPARE(view->getHorizontalFrozenTable()->columnWidth(col), view->columnWidth(col));
    }
    QVERIFY(shown > 2);
    // A table narrow enough is fitted whole at once.
    auto narrow = viewOver(filled(TableView::kFitEveryColumnUpTo));
    narrow->setColumnWidth(TableView::kFitEveryColumnUpTo - 1, 33);
    narrow->resizeColumnsToContents();
    QCOMPARE(narrow->columnWidth(TableView::kFitEveryColumnUpTo - 1), fitted);
}

void TestSizes::stripsFollowSectionSizes()
{
    auto view = viewOver(makeModel(10, 6));
    FrozenTableView* rows_strip = view->getHorizontalFrozenTable();
    FrozenTableView* cols_strip = view->getVerticalFrozenTable();
    FrozenTableView* corner = view->getCornerFrozenTable();
    view->setFreezeHeaderRows(true, false);
    view->setFreezeHeaderColumns(true, false);
    // Column 0 is the header column, row 0 the header row.
    view->setColumnWidth(0, 111);
    view->setColumnWidth(3, 133);
    view->setRowHeight(0, 44);
    view->setRowHeight(5, 55);
    QCOMPARE(rows_strip->columnWidth(0), 111);
    QCOMPARE(cols_strip->columnWidth(0), 111);
    QCOMPARE(corner->columnWidth(0), 111);
    QCOMPARE(rows_strip->columnWidth(3), 133);
    QVERIFY(cols_strip->columnWidth(3) != 133);
    QVERIFY(corner->columnWidth(3) != 133);
    QCOMPARE(rows_strip->rowHeight(0), 44);
    QCOMPARE(cols_strip->rowHeight(0), 44);
    QCOMPARE(corner->rowHeight(0), 44);
    QCOMPARE(cols_strip->rowHeight(5), 55);
    QVERIFY(rows_strip->rowHeight(5) != 55);
    QVERIFY(corner->rowHeight(5) != 55);
}

void TestSizes::widthsFollowColumns_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("buffer");
    // A raw column hidden before the edit, -1 for none, -2 for none and the
    // first row a frozen header row.
    QTest::addColumn<int>("hidden");
    QTest::addColumn<bool>("fit");
    // The columns after the edit, left to right: each the index of the
    // column it was before, or "-" for a new one.
    QTest::addColumn<QString>("order");

    QTest::newRow("remove the first") << "c0.0*"
                                      << "remove" << 0 << -1 << false << "1 2 3 4 5";
    QTest::newRow("remove one in the middle") << "c0.2*"
                                              << "remove" << 0 << -1 << false << "0 1 3 4 5";
    QTest::newRow("remove the last") << "c0.5*"
                                     << "remove" << 0 << -1 << false << "0 1 2 3 4";
    QTest::newRow("remove two at the start") << "c0.0 c0.1*"
                                             << "remove" << 0 << -1 << false << "2 3 4 5";
    QTest::newRow("remove two apart") << "c0.1 c1.4*"
                                      << "remove" << 0 << -1 << false << "0 2 3 5";
    QTest::newRow("remove two at the end") << "c0.4 c0.5*"
                                           << "remove" << 0 << -1 << false << "0 1 2 3";
    QTest::newRow("remove with buffer columns") << "c0.1*"
                                                << "remove" << 2 << -1 << false << "0 2 3 4 5 6 7";
    QTest::newRow("remove, fitted") << "c0.1 c0.3*"
                                    << "remove" << 0 << -1 << true << QString();
    QTest::newRow("remove with buffer columns, fitted") << "c0.1*"
                                                        << "remove" << 2 << -1 << true << QString();
    QTest::newRow("insert two before") << "c0.2*"
                                       << "insertBefore:2" << 0 << -1 << false << "0 1 - - 2 3 4 5";
    QTest::newRow("insert after two apart") << "c0.0 c0.4*"
                                            << "insertAfter:1" << 0 << -1 << false << "0 - 1 2 3 4 - 5";
    QTest::newRow("insert, fitted") << "c0.2*"
                                    << "insertBefore:2" << 0 << -1 << true << QString();
    QTest::newRow("move right") << "c0.1*"
                                << "move:2" << 0 << -1 << false << "0 2 3 1 4 5";
    QTest::newRow("move two left") << "c0.3 c0.4*"
                                   << "move:-2" << 0 << -1 << false << "0 3 4 1 2 5";
    QTest::newRow("move to the start") << "c0.4*"
                                       << "moveTo:0" << 0 << -1 << false << "4 0 1 2 3 5";
    QTest::newRow("remove beside a hidden column") << "c0.1*"
                                                   << "remove" << 0 << 2 << false << "0 2 3 4";
    QTest::newRow("move beside a hidden column") << "c0.1*"
                                                 << "move:1" << 0 << 2 << false << "0 2 1 3 4";
    // The header-rows strip shows the first row in widths of its own, which
    // follow the grid's.
    QTest::newRow("remove under a frozen header row") << "c1.2*"
                                                      << "remove" << 0 << -2 << false << "0 1 3 4 5";
    QTest::newRow("move under a frozen header row") << "c1.2*"
                                                    << "move:-2" << 0 << -2 << false << "2 0 1 3 4 5";
    QTest::newRow("move, fitted") << "c0.1*"
                                  << "move:2" << 0 << -1 << true << QString();
}

// With auto-fit off every column keeps its own width through an edit of the
// columns, its undo and its redo; new columns get the default width. With
// auto-fit on every column stays fitted to its text.
void TestSizes::widthsFollowColumns()
{
    QFETCH(QString, selection);
    QFETCH(QString, op);
    QFETCH(int, buffer);
    QFETCH(int, hidden);
    QFETCH(bool, fit);
    QFETCH(QString, order);

    TableOpsFixture fx;
    // Texts of clearly different lengths, so that fitted widths differ too.
    QVERIFY(fx.load("a,The quick brown fox jumps over it,bb,ccccccccccccccc,dddddddd,e\n"
                    "1,2,3,4,5,6\n"));
    TableView& view = fx.view();
    view.setNumBufferCols(buffer);
    if (hidden >= 0)
        fx.model().setAndApplyHiddenColsList({hidden});
    FrozenTableView* const strip = view.getHorizontalFrozenTable();
    if (hidden == -2) {
        view.setNumberOfHeaderRows(1, false);
        view.setFreezeHeaderRows(true, false);
        QVERIFY(strip && strip->tableModel() == &fx.model());
    }
    view.setMaximumColumnWidth(800, false);
    view.setAutoFitColWidth(fit, false);
    if (!fit) {
        for (int col = 0; col < view.horizontalHeader()->count(); ++col)
            view.setColumnWidth(col, 40 + 13 * col);
    }
    const std::vector<int> before = displayedWidths(view);
    int const default_width = view.horizontalHeader()->defaultSectionSize();
    QCOMPARE(int(before.size()), 6 + buffer - (hidden >= 0 ? 1 : 0));

    std::vector<int> expected;
    for (QString const& word : order.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        expected.push_back(word == QLatin1String("-") ? default_width : before[std::size_t(word.toInt())]);
    // The widths shown now, and those they must be: the expected ones, or
    // with auto-fit on the widths a new fit gives, which must be the same.
    auto const shownAndDue = [&](std::vector<int> const& due) {
        const QString shown = widthsText(displayedWidths(view));
        if (hidden == -2) {
            std::vector<int> strip_widths;
            for (int col = 0; col < strip->horizontalHeader()->count(); ++col)
                strip_widths.push_back(strip->columnWidth(col));
            if (widthsText(strip_widths) != shown)
                return std::pair(QStringLiteral("strip ") + widthsText(strip_widths), shown);
        }
        if (!fit)
            return std::pair(shown, widthsText(due));
        view.resizeColumnsToContents();
        return std::pair(shown, widthsText(displayedWidths(view)));
    };

    fx.select(selection);
    int const steps = fx.stack().count();
    runWidthEdit(view, op);
    QCOMPARE(fx.stack().count(), steps + 1);
    auto [shown, due] = shownAndDue(expected);
    QCOMPARE(shown, due);
    fx.stack().undo();
    std::tie(shown, due) = shownAndDue(before);
    QCOMPARE(shown, due);
    fx.stack().redo();
    std::tie(shown, due) = shownAndDue(expected);
    QCOMPARE(shown, due);
    fx.stack().undo();
    std::tie(shown, due) = shownAndDue(before);
    QCOMPARE(shown, due);
}

void TestSizes::largeTableQuestion_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cols");
    QTest::addColumn<bool>("fit_rows");
    QTest::addColumn<bool>("fit_cols");
    QTest::addColumn<QString>("first_line");
    QTest::newRow("10,000 rows") << 10000 << 2 << true << true << QString();
    QTest::newRow("10,001 rows") << 10001 << 2 << true << true
                                 << QStringLiteral("This file has a lot of rows (10001).");
    QTest::newRow("10,001 rows, rows not fitted") << 10001 << 2 << false << true << QString();
    QTest::newRow("10,001 columns") << 2 << 10001 << false << true
                                    << QStringLiteral("This file has a lot of columns (10001).");
    QTest::newRow("10,000 columns") << 2 << 10000 << true << true << QString();
}

void TestSizes::largeTableQuestion()
{
    QFETCH(int, rows);
    QFETCH(int, cols);
    QFETCH(bool, fit_rows);
    QFETCH(bool, fit_cols);
    QFETCH(QString, first_line);
    auto view = viewOver(makeModel(rows, cols));
    // Set the flags without running the passes on so large a table.
    ViewTestAccess::setColAutoFitCount(*view, 0);
    view->setAutoFitColWidth(fit_cols, false);
    ViewTestAccess::setAutoFitRowFlag(*view, fit_rows);

    QStringList asked;
    MsgBox::setAnswerer([&](MsgBox& box) {
        asked << box.text();
        return box.buttonWithText(QStringLiteral("&Keep Auto-Fit"));
    });
    view->warnAutoFitIfLargeFile();
    if (first_line.isEmpty()) {
        QVERIFY(asked.isEmpty());
        return;
    }
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked[0].startsWith(first_line), qPrintable(asked[0]));
}

void TestSizes::largeTableQuestionAnswers()
{
    auto view = viewOver(makeModel(10001, 10001));
    ViewTestAccess::setColAutoFitCount(*view, 0);
    view->setAutoFitColWidth(true, false);
    ViewTestAccess::setAutoFitRowFlag(*view, true);
    QSignalSpy metadata(view.get(), &TableView::fileMetadataChangedSignal);
    QSignalSpy suppressed(view.get(), &TableView::suppressAutoFitWarningsChangedSignal);

    QString text;
    bool default_is_disable = false;
    MsgBox::setAnswerer([&](MsgBox& box) {
        text = box.text();
        QAbstractButton* disable = box.buttonWithText(QStringLiteral("&Disable Auto-Fit"));
        default_is_disable = disable && static_cast<QAbstractButton*>(box.defaultButton()) == disable;
        return disable;
    });
    view->warnAutoFitIfLargeFile();
    QVERIFY(text.startsWith(QStringLiteral("This file has a lot of rows (10001) and columns (10001).")));
    QVERIFY(default_is_disable);
    QVERIFY(!view->wordWrap());
    QCOMPARE(metadata.count(), 2);
    QCOMPARE(suppressed.count(), 0);

    // "Keep" with the box ticked: the flags stay, and no view asks again.
    ViewTestAccess::setAutoFitRowFlag(*view, true);
    int asked = 0;
    MsgBox::setAnswerer([&](MsgBox& box) {
        ++asked;
        box.checkBox()->setChecked(true);
        return box.buttonWithText(QStringLiteral("&Keep Auto-Fit"));
    });
    view->warnAutoFitIfLargeFile();
    QCOMPARE(asked, 1);
    QCOMPARE(suppressed.count(), 1);
    QVERIFY(TableView::suppress_auto_fit_warnings);
    auto other = viewOver(makeModel(10001, 2));
    ViewTestAccess::setAutoFitRowFlag(*other, true);
    other->warnAutoFitIfLargeFile();
    view->warnAutoFitIfLargeFile();
    QCOMPARE(asked, 1);
}

QTEST_MAIN(TestSizes)
#include "tst_sizes.moc"
