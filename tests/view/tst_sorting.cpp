#include <QtTest/QtTest>

#include <algorithm>
#include <map>
#include <memory>
#include <random>

#include <QtCore/QThread>

#include "../common/stepturn.h"
#include "../common/waitbeginhook.h"
#include "memoryguard.h"
#include "msgbox.h"
#include "naturalcompare.h"
#include "peakresident.h"
#include "rewriterowscommand.h"
#include "storedcell.h"
#include "storedtextcells.h"
#include "tableopsfixture.h"

// Sorting: whole rows or columns through a sort command (header double
// clicks, the main cell's line, a sort record), and the texts inside the
// selection, each selected column or row on its own.
class TestSorting : public QObject {
    Q_OBJECT

private slots:
    void headerDoubleClicksAlternate();
    void rowHeaderDoubleClicksSortColumns();
    void recordsThatMeanNoSortPushNothing_data();
    void recordsThatMeanNoSortPushNothing();
    void sortByMainCell_data();
    void sortByMainCell();
    void selectionSort_data();
    void selectionSort();
    void selectionSortIgnoringCase();
    void selectionSortAgreesWithNaturalOrder_data();
    void selectionSortAgreesWithNaturalOrder();
    void selectionSortUndoKeepsCellsSelectedSingly_data();
    void selectionSortUndoKeepsCellsSelectedSingly();
    void selectionSortLeavesCellsPastTheData_data();
    void selectionSortLeavesCellsPastTheData();
    void largeSelectionSortKeepsItsRanges();
    void refusedSortBuildsNothing_data();
    void refusedSortBuildsNothing();
    void weighedSizesMatchTheCellsRead_data();
    void weighedSizesMatchTheCellsRead();
    void compactSortMatchesCellByCell_data();
    void compactSortMatchesCellByCell();
    void largeSelectionSortBesideTheWindow();
    void scatteredSelectionSortBesideTheWindow();
    void columnSortOfALargeTableMovesBesideTheWindow();
    void cleanupTestCase();

private:
    // A table of many cells, loaded once for the tests that only refuse.
    std::unique_ptr<TableOpsFixture> large;
};

namespace {

QString sortMark(SortData const& sort)
{
    return QStringLiteral("%1/%2/%3").arg(int(sort.type)).arg(int(sort.axis)).arg(sort.index);
}

// The stored texts of a model column, top to bottom.
QStringList columnTexts(TableOpsFixture const& fx, int col)
{
    QStringList out;
    for (int row = 0; row < fx.model().rowCountModel(); ++row)
        out << fx.cell(row, col);
    return out;
}

// Every stored cell, raw row by raw row: its text, or its bytes where its
// text would not give them back.
QStringList storedCells(TableOpsFixture const& fx)
{
    QStringList out;
    TableModel const& model = fx.model();
    for (int row = 0; row < model.rowCountRaw(); ++row) {
        for (int col = 0; col < model.columnCountRaw(); ++col) {
            QVariant const value = model.tableData.getStoredValueModel(row, col);
            QByteArray const* bytes = StoredCells::bytesOf(value);
            out << (bytes ? QStringLiteral("bytes:") + QString::fromLatin1(bytes->toHex()) : value.toString());
        }
        out << QStringLiteral("/");
    }
    return out;
}

// The selected cells of the grid shown, row by row, whatever ranges
// select them, then the main cell.
QStringList selectedCells(TableOpsFixture const& fx)
{
    QStringList out;
    TableModel const& model = fx.model();
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int col = 0; col < model.columnCount(); ++col) {
            if (model.isCellSelected(row, col))
                out << QStringLiteral("%1.%2").arg(row).arg(col);
        }
    }
    out << QStringLiteral("main %1.%2").arg(model.mainCell.row).arg(model.mainCell.col);
    return out;
}

} // namespace

// The same column three times: ascending, descending, ascending; another
// column then ascending; after a cell edit, ascending again.
void TestSorting::headerDoubleClicksAlternate()
{
    TableOpsFixture fx;
    QVERIFY(fx.load("b,2\nc,1\na,3\n"));
    const QStringList ascending {"a", "b", "c"};
    const QStringList descending {"c", "b", "a"};

    CHECK_ONE_STEP(fx, 1, fx.view().onHorizontalSectionDoubleClicked(0));
    QCOMPARE(columnTexts(fx, 0), ascending);
    QCOMPARE(sortMark(fx.model().row_sort_data), QStringLiteral("0/0/0"));
    CHECK_ONE_STEP(fx, 1, fx.view().onHorizontalSectionDoubleClicked(0));
    QCOMPARE(columnTexts(fx, 0), descending);
    CHECK_ONE_STEP(fx, 1, fx.view().onHorizontalSectionDoubleClicked(0));
    QCOMPARE(columnTexts(fx, 0), ascending);

    CHECK_ONE_STEP(fx, 1, fx.view().onHorizontalSectionDoubleClicked(1));
    QCOMPARE(columnTexts(fx, 1), (QStringList {"1", "2", "3"}));
    QCOMPARE(sortMark(fx.model().row_sort_data), QStringLiteral("0/0/1"));

    // Any cell edit forgets the sort: the next double click sorts ascending,
    // not descending.
    fx.select(QStringLiteral("c0.0*"));
    fx.view().upperCase();
    QCOMPARE(fx.model().row_sort_data.type, SortType::NONE);
    CHECK_ONE_STEP(fx, 1, fx.view().onHorizontalSectionDoubleClicked(1));
    QCOMPARE(columnTexts(fx, 1), (QStringList {"1", "2", "3"}));
    QCOMPARE(sortMark(fx.model().row_sort_data), QStringLiteral("0/0/1"));
}

void TestSorting::rowHeaderDoubleClicksSortColumns()
{
    TableOpsFixture fx;
    QVERIFY(fx.load("b,c,a\n1,2,3\n"));
    CHECK_ONE_STEP(fx, 1, fx.view().onVerticalSectionDoubleClicked(0));
    QCOMPARE(fx.cells(), (QStringList {"a|b|c", "3|1|2"}));
    CHECK_ONE_STEP(fx, 1, fx.view().onVerticalSectionDoubleClicked(0));
    QCOMPARE(fx.cells(), (QStringList {"c|b|a", "2|1|3"}));
}

void TestSorting::recordsThatMeanNoSortPushNothing_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("axis");
    QTest::addColumn<int>("index");

    QTest::newRow("no sort type") << int(SortType::NONE) << int(Axis::VERTICAL) << 0;
    QTest::newRow("no axis") << int(SortType::ASCENDING) << int(Axis::NONE) << 0;
    QTest::newRow("index -1") << int(SortType::ASCENDING) << int(Axis::VERTICAL) << -1;
}

void TestSorting::recordsThatMeanNoSortPushNothing()
{
    QFETCH(int, type);
    QFETCH(int, axis);
    QFETCH(int, index);
    TableOpsFixture fx;
    QVERIFY(fx.load("b\na\n"));
    CHECK_ONE_STEP(fx, 0, fx.view().sortRowsOrCols(SortData {SortType(type), Axis(axis), index}));
}

void TestSorting::sortByMainCell_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<int>("axis");
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("cells");

    // Rows by the main cell's column, whatever else is selected.
    const QByteArray rows("a,2,y\nb,10,x\nc,1,z\n");
    QTest::newRow("rows by column 1, ascending")
        << rows << "k0.0 c0.1*" << int(Axis::VERTICAL) << int(SortType::ASCENDING)
        << QStringList {"c|1|z", "a|2|y", "b|10|x"};
    QTest::newRow("rows by column 2, descending") << rows << "c1.2*" << int(Axis::VERTICAL) << int(SortType::DESCENDING)
                                                  << QStringList {"c|1|z", "a|2|y", "b|10|x"};
    QTest::newRow("columns by row 0, descending") << QByteArray("b,c,a\n1,2,3\n") << "c0.0*" << int(Axis::HORIZONTAL)
                                                  << int(SortType::DESCENDING) << QStringList {"c|b|a", "2|1|3"};
}

void TestSorting::sortByMainCell()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, selection);
    QFETCH(int, axis);
    QFETCH(int, type);
    QFETCH(QStringList, cells);
    TableOpsFixture fx;
    QVERIFY(fx.load(csv));
    fx.select(selection);
    const QString selected = fx.selection();
    CHECK_ONE_STEP(fx, 1, fx.view().sortRowsOrCols(Axis(axis), SortType(type)));
    QCOMPARE(fx.cells(), cells);
    QCOMPARE(fx.selection(), selected);
}

void TestSorting::selectionSort_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<int>("axis");
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("cells");

    // No text moves to the other column.
    QTest::newRow("two columns by three rows, each on its own")
        << QByteArray("c,2,k\na,3,k\nb,1,k\n") << "t0.0-2.1*0.0" << int(Axis::VERTICAL) << int(SortType::ASCENDING)
        << QStringList {"a|1|k", "b|2|k", "c|3|k"};
    QTest::newRow("numbers compare as numbers") << QByteArray("10\n9\n1\n") << "k0.0*0" << int(Axis::VERTICAL)
                                                << int(SortType::ASCENDING) << QStringList {"1", "9", "10"};
    QTest::newRow("descending") << QByteArray("10\n9\n1\n") << "k0.0*0" << int(Axis::VERTICAL)
                                << int(SortType::DESCENDING) << QStringList {"10", "9", "1"};
    QTest::newRow("only the selected cells move") << QByteArray("z\nc\nb\na\n") << "c1.0* c3.0" << int(Axis::VERTICAL)
                                                  << int(SortType::ASCENDING) << QStringList {"z", "a", "b", "c"};
    QTest::newRow("within rows") << QByteArray("b,c,a\n3,1,2\n") << "t0.0-1.2*0.0" << int(Axis::HORIZONTAL)
                                 << int(SortType::ASCENDING) << QStringList {"a|b|c", "1|2|3"};
    QTest::newRow("within rows, descending") << QByteArray("b,c,a\n") << "r0.0*0" << int(Axis::HORIZONTAL)
                                             << int(SortType::DESCENDING) << QStringList {"c|b|a"};
    // A cell over 4,096 characters is displayed cut short; it moves whole.
    QTest::newRow("a long cell keeps its whole text")
        << QByteArray("b\n" + QByteArray(5000, 'x') + "\na\n") << "k0.0*0" << int(Axis::VERTICAL)
        << int(SortType::ASCENDING) << QStringList {"a", "b", QString(5000, QLatin1Char('x'))};
}

void TestSorting::selectionSort()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, selection);
    QFETCH(int, axis);
    QFETCH(int, type);
    QFETCH(QStringList, cells);
    TableOpsFixture fx;
    QVERIFY(fx.load(csv));
    fx.select(selection);
    const QStringList before = fx.cells();
    int const steps = fx.stack().count();
    fx.view().sortSelectedCells(Axis(axis), SortType(type));
    QCOMPARE(fx.stack().count(), steps + 1);
    QCOMPARE(fx.cells(), cells);
    fx.view().undo();
    QCOMPARE(fx.cells(), before);
    fx.view().redo();
    QCOMPARE(fx.cells(), cells);
}

// With case-insensitive sorting, b, a, B give a first, then b and B in
// either order, each in its own case.
void TestSorting::selectionSortIgnoringCase()
{
    TableOpsFixture fx;
    QVERIFY(fx.load("b\na\nB\n"));
    fx.view().setCaseSensitiveSorting(false);
    fx.select(QStringLiteral("k0.0*0"));
    fx.view().sortSelectedCells(Axis::VERTICAL, SortType::ASCENDING);
    const QStringList sorted = fx.cells();
    QCOMPARE(sorted.value(0), QStringLiteral("a"));
    QCOMPARE(QSet<QString>({sorted.value(1), sorted.value(2)}), QSet<QString>({"b", "B"}));
}

void TestSorting::selectionSortAgreesWithNaturalOrder_data()
{
    QTest::addColumn<bool>("words_only");
    QTest::addColumn<int>("type");
    // Texts that start with a letter and hold no digit in their first
    // sixteen characters are sorted by those first; others by the whole
    // comparison. Both must give the order of a stable sort by the text
    // comparison itself.
    QTest::newRow("words, ascending") << true << int(SortType::ASCENDING);
    QTest::newRow("words, descending") << true << int(SortType::DESCENDING);
    QTest::newRow("mixed, ascending") << false << int(SortType::ASCENDING);
}

void TestSorting::selectionSortAgreesWithNaturalOrder()
{
    QFETCH(bool, words_only);
    QFETCH(int, type);
    std::mt19937 random(4711);
    const QStringList words {"iota", "theta", "kappa", "beta", "Beta", "b", "\u00e9ta"};
    QStringList texts;
    for (int i = 0; i < 3000; ++i) {
        QString text;
        int const count = 1 + int(random() % 5);
        for (int w = 0; w < count; ++w)
            text += (w ? QStringLiteral(" ") : QString()) + words[int(random() % words.size())];
        // Numbers only after the sixteenth character, or anywhere.
        if (random() % 3 == 0 && (!words_only || text.size() >= 16))
            text += QString::number(random() % 120);
        if (!words_only && random() % 5 == 0)
            text.prepend(random() % 2 ? QStringLiteral(" ") : QString::number(random() % 30));
        texts << text;
    }
    QByteArray csv;
    for (QString const& text : texts)
        csv += text.toUtf8() + '\n';
    bool const descending = SortType(type) == SortType::DESCENDING;
    QStringList expected = texts;
    std::stable_sort(expected.begin(), expected.end(), [descending](QString const& a, QString const& b) {
        return Utilities::qStringCompare(a, b, descending);
    });

    TableOpsFixture fx;
    QVERIFY(fx.load(csv));
    fx.select(QStringLiteral("k0.0*0"));
    fx.view().sortSelectedCells(Axis::VERTICAL, SortType(type));
    QCOMPARE(fx.cells(), expected);
}

void TestSorting::selectionSortUndoKeepsCellsSelectedSingly_data()
{
    QTest::addColumn<bool>("compact");
    QTest::newRow("cell by cell") << false;
    QTest::newRow("rows rebuilt") << true;
}

// Undo brings every text back; after undo and redo the sorted cells are
// selected one by one, the main cell where it was. The cells' rows rebuilt
// for the write select them alike: blocks over the same cells would reach
// the data only once moved past it, where single cells are written.
void TestSorting::selectionSortUndoKeepsCellsSelectedSingly()
{
    QFETCH(bool, compact);
    TableOpsFixture fx;
    QVERIFY(fx.load("c,2\na,3\nb,1\n"));
    if (compact)
        ViewTestAccess::setManyCellsThreshold(fx.view(), 0);
    fx.select(QStringLiteral("t0.0-2.1*1.0"));
    const QStringList before = fx.cells();
    fx.view().sortSelectedCells(Axis::VERTICAL, SortType::ASCENDING);
    const QString singly = QStringLiteral("c0.0 c0.1 c1.0* c1.1 c2.0 c2.1");
    QCOMPARE(fx.selection(), singly);
    QCOMPARE(fx.model().mainCell.row, 1);
    QCOMPARE(fx.model().mainCell.col, 0);
    fx.view().undo();
    QCOMPARE(fx.cells(), before);
    QCOMPARE(fx.selection(), singly);
    fx.view().redo();
    QCOMPARE(fx.cells(), (QStringList {"a|1", "b|2", "c|3"}));
    QCOMPARE(fx.selection(), singly);
}

void TestSorting::selectionSortLeavesCellsPastTheData_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<int>("axis");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("compact");

    for (bool const compact : {false, true}) {
        QString const way = compact ? QStringLiteral(", rows rebuilt") : QString();
        QTest::newRow(qPrintable(QStringLiteral("a column's cells and the cell below them") + way))
            << QStringLiteral("t0.0-1.0*0.0 c2.0") << int(Axis::VERTICAL) << QStringList {"d|c", "b|a"}
            << QStringLiteral("c0.0* c1.0") << compact;
        QTest::newRow(qPrintable(QStringLiteral("a row's cells and the cell after them") + way))
            << QStringLiteral("t0.0-0.1*0.0 c0.2") << int(Axis::HORIZONTAL) << QStringList {"c|b", "d|a"}
            << QStringLiteral("c0.0* c0.1") << compact;
        // The main cell past the data: the first sorted cell takes it.
        QTest::newRow(qPrintable(QStringLiteral("the main cell below the data") + way))
            << QStringLiteral("c2.0* t0.0-1.0") << int(Axis::VERTICAL) << QStringList {"d|c", "b|a"}
            << QStringLiteral("c0.0* c1.0") << compact;
    }
}

// A single cell selected in the empty lines shown after the data is left
// out of a sort of selected cells, as the parts of lines and blocks there
// are: its empty text sorted in among the data's (first, descending) would
// move a data text out past the table's end and grow the table. The table keeps its size and
// that cell stays empty, the sorted cells rebuilt as rows or one by one.
void TestSorting::selectionSortLeavesCellsPastTheData()
{
    QFETCH(QString, selection);
    QFETCH(int, axis);
    QFETCH(QStringList, cells);
    QFETCH(QString, selected);
    QFETCH(bool, compact);
    TableOpsFixture fx;
    QVERIFY(fx.load("b,c\nd,a\n"));
    if (compact) {
        ViewTestAccess::setManyCellsThreshold(fx.view(), 0);
        ViewTestAccess::setMostSortedCellsSelectedSingly(fx.view(), 0);
    }
    fx.view().setNumBufferRows(2);
    fx.view().setNumBufferCols(1);
    fx.model().enforceTableSize();
    fx.select(selection);
    QStringList const before = fx.cells();
    int const steps = fx.stack().count();
    fx.view().sortSelectedCells(Axis(axis), SortType::DESCENDING);
    QCOMPARE(fx.stack().count(), steps + 1);
    QCOMPARE(fx.cells(), cells);
    QCOMPARE(fx.model().rowCountRaw(), 2);
    QCOMPARE(fx.model().columnCountRaw(), 2);
    QCOMPARE(fx.selection(), selected);
    fx.view().undo();
    QCOMPARE(fx.cells(), before);
    QCOMPARE(fx.model().rowCountRaw(), 2);
    QCOMPARE(fx.model().columnCountRaw(), 2);
    fx.view().redo();
    QCOMPARE(fx.cells(), cells);
    QCOMPARE(fx.model().rowCountRaw(), 2);
    QCOMPARE(fx.selection(), selected);
}

// Beyond a hundred thousand cells the selection takes the same cells in a
// few ranges instead of one range per cell: the column's cells before and
// after the main cell as blocks, and the main cell as a range of its own,
// as the cells one by one leave it.
void TestSorting::largeSelectionSortKeepsItsRanges()
{
    constexpr int rows = 100'001;
    QByteArray csv;
    for (int row = rows; row > 0; --row)
        csv += QByteArray::number(row) + '\n';
    TableOpsFixture fx;
    QVERIFY(fx.load(csv));
    QCOMPARE(fx.model().rowCountModel(), rows);
    fx.select(QStringLiteral("k0.0*3"));
    QStringList const selected = selectedCells(fx);
    QString const split = QStringLiteral("t0.0-2.0 c3.0* t4.0-%1.0").arg(rows - 1);
    fx.view().sortSelectedCells(Axis::VERTICAL, SortType::ASCENDING);
    QCOMPARE(fx.cell(0, 0), QStringLiteral("1"));
    QCOMPARE(fx.cell(rows - 1, 0), QString::number(rows));
    QCOMPARE(fx.selection(), split);
    QCOMPARE(selectedCells(fx), selected);
    fx.view().undo();
    QCOMPARE(fx.cell(0, 0), QString::number(rows));
    QCOMPARE(fx.selection(), split);
    fx.view().redo();
    QCOMPARE(fx.cell(rows - 1, 0), QString::number(rows));
    QCOMPARE(fx.selection(), split);
}

// A sort that the memory it can be given does not fit is refused before it
// reads or orders a cell: under a memory limit the allocation itself would
// end the program. On a table of 400,000 cells with no room at all, the
// resident high-water mark grows by far less than the cells' places and
// order alone would take (twelve bytes a cell), and nothing changes.
void TestSorting::refusedSortBuildsNothing_data()
{
    QTest::addColumn<bool>("within_selection");
    QTest::addColumn<int>("axis");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("case_sensitive");

    QTest::newRow("cells vertically, ascending") << true << int(Axis::VERTICAL) << int(SortType::ASCENDING) << true;
    QTest::newRow("cells vertically, descending, ignoring case")
        << true << int(Axis::VERTICAL) << int(SortType::DESCENDING) << false;
    QTest::newRow("cells horizontally, ascending") << true << int(Axis::HORIZONTAL) << int(SortType::ASCENDING) << true;
    QTest::newRow("cells horizontally, descending")
        << true << int(Axis::HORIZONTAL) << int(SortType::DESCENDING) << true;
    QTest::newRow("rows by a column, ascending") << false << int(Axis::VERTICAL) << int(SortType::ASCENDING) << true;
    QTest::newRow("rows by a column, descending, ignoring case")
        << false << int(Axis::VERTICAL) << int(SortType::DESCENDING) << false;
    QTest::newRow("columns by a row, ascending") << false << int(Axis::HORIZONTAL) << int(SortType::ASCENDING) << true;
}

void TestSorting::refusedSortBuildsNothing()
{
    QFETCH(bool, within_selection);
    QFETCH(int, axis);
    QFETCH(int, type);
    QFETCH(bool, case_sensitive);
    constexpr int rows = 100'000;
    constexpr int cols = 4;
    if (!large) {
        QByteArray csv;
        csv.reserve(rows * 40);
        for (int row = 0; row < rows; ++row) {
            unsigned const h = unsigned(row) * 2654435761u;
            csv += "Word" + QByteArray::number(h % 9973) + ",w" + QByteArray::number(h % 977) + ','
                + QByteArray::number(h % 100000) + ",x\n";
        }
        large = std::make_unique<TableOpsFixture>();
        QVERIFY(large->load(csv));
        // The first memory message builds what every message box shares
        // (its style, its fonts): once here, outside the watch.
        TableOpsFixture small;
        QVERIFY(small.load("b\na\n"));
        MsgBox::setAnswerer([](MsgBox& box) { return box.button(QMessageBox::Ok); });
        MemoryGuard::setAvailableBytesForTesting(0);
        small.view().sortSelectedCells(Axis::VERTICAL, SortType::ASCENDING);
        MemoryGuard::setAvailableBytesForTesting(-1);
        MsgBox::setAnswerer({});
        QCOMPARE(small.stack().count(), 0);
    }
    TableOpsFixture& fx = *large;
    QCOMPARE(fx.model().rowCountModel(), rows);
    QCOMPARE(fx.model().columnCountModel(), cols);
    fx.view().setCaseSensitiveSorting(case_sensitive);
    fx.view().selectEntireTable();
    QStringList const before = fx.cells();
    QStringList told;
    MsgBox::setAnswerer([&told](MsgBox& box) {
        told << box.text();
        return box.button(QMessageBox::Ok);
    });

    PeakResident const peak;
    if (!peak.active())
        QSKIP("the resident high-water mark cannot be watched here");
    MemoryGuard::setAvailableBytesForTesting(0);
    if (within_selection)
        fx.view().sortSelectedCells(Axis(axis), SortType(type));
    else
        fx.view().sortRowsOrCols(Axis(axis), SortType(type));
    MemoryGuard::setAvailableBytesForTesting(-1);
    std::int64_t const grown = peak.grownBytes();
    MsgBox::setAnswerer({});

    QCOMPARE(told.size(), 1);
    QVERIFY2(told.front().startsWith(QStringLiteral("Not enough memory")), qPrintable(told.front()));
    QCOMPARE(fx.stack().count(), 0);
    QCOMPARE(fx.cells(), before);
    // A message box and the allocator's noise; the cells' places and order
    // alone are 4.8 MB.
    constexpr std::int64_t bound = std::int64_t(1) << 20;
    QVERIFY2(grown < bound, qPrintable(QStringLiteral("grew by %1 KiB").arg(grown / 1024)));
}

// What the sort of selected cells weighs before it reads them, counted from
// the selection's cells without reading their texts, against the texts read
// and the cells walked: the texts' UTF-8 bytes (never fewer than their UTF-16
// units), the cells holding any, and the most cells in one column or row.
void TestSorting::weighedSizesMatchTheCellsRead_data()
{
    QTest::addColumn<QString>("selection");

    QTest::newRow("whole table") << "t0.0-3.2";
    QTest::newRow("one column") << "k0.1";
    QTest::newRow("overlapping column and rows") << "k0.1 r1.0 r2.0-1";
    QTest::newRow("blocks side by side, one cell cut out") << "t0.0-2.0 t1.1-3.2/x2.2 c3.0";
    QTest::newRow("a row and a column cut out of a block") << "t0.0-3.2/r1/c2";
    QTest::newRow("single cells past the data") << "c0.0 c5.1 c1.7";
}

void TestSorting::weighedSizesMatchTheCellsRead()
{
    QFETCH(QString, selection);
    TableOpsFixture fx;
    QVERIFY(fx.load("Zürich,b,\"x,y\"\n,日本語,cc\nddd,,e\nf,g𝄞,\n"));
    StoredTextCells const cells(fx.model(), ModelTest::parseRanges(selection));

    std::vector<QString> const texts = cells.storedTexts();
    QCOMPARE(std::int64_t(texts.size()), cells.count());
    std::int64_t bytes = 0;
    std::int64_t filled = 0;
    for (QString const& text : texts) {
        QVERIFY(text.toUtf8().size() >= text.size());
        bytes += text.toUtf8().size();
        filled += text.isEmpty() ? 0 : 1;
    }
    StoredTextCells::TextsSize const size = cells.storedTextsSize();
    QCOMPARE(size.units, bytes);
    QCOMPARE(size.filled, filled);

    std::map<int, std::int64_t> per_col;
    std::map<int, std::int64_t> per_row;
    cells.forEachCell([&](int row, int col) {
        ++per_row[row];
        ++per_col[col];
    });
    auto most = [](std::map<int, std::int64_t> const& counts) {
        std::int64_t largest = 0;
        for (auto const& [line, count] : counts)
            largest = std::max(largest, count);
        return largest;
    };
    QVERIFY(cells.count() > 0);
    QCOMPARE(cells.largestLine(true), most(per_col));
    QCOMPARE(cells.largestLine(false), most(per_row));
}

void TestSorting::compactSortMatchesCellByCell_data()
{
    QTest::addColumn<int>("axis");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("case_sensitive");
    QTest::addColumn<bool>("empty_lines");
    // The table turned (its rows shown as columns) before the selection.
    QTest::addColumn<bool>("turned");
    for (bool const turned : {false, true}) {
        for (bool const empty_lines : {false, true}) {
            QString const shown = (empty_lines ? QStringLiteral(", empty lines shown") : QString())
                + (turned ? QStringLiteral(", turned") : QString());
            QTest::newRow(qPrintable(QStringLiteral("vertically, ascending") + shown))
                << int(Axis::VERTICAL) << int(SortType::ASCENDING) << true << empty_lines << turned;
            QTest::newRow(qPrintable(QStringLiteral("vertically, descending, ignoring case") + shown))
                << int(Axis::VERTICAL) << int(SortType::DESCENDING) << false << empty_lines << turned;
            QTest::newRow(qPrintable(QStringLiteral("horizontally, ascending, ignoring case") + shown))
                << int(Axis::HORIZONTAL) << int(SortType::ASCENDING) << false << empty_lines << turned;
            QTest::newRow(qPrintable(QStringLiteral("horizontally, descending") + shown))
                << int(Axis::HORIZONTAL) << int(SortType::DESCENDING) << true << empty_lines << turned;
        }
    }
}

// A sort of many cells rewrites their rows and swaps them at undo and redo;
// on small random tables (ragged rows, empty cells, numbers, bytes that are
// no UTF-8) and selections (cells, lines, blocks with cells cut out, cells
// past the data), with the threshold of many cells lowered to none, it gives
// the cells, and the bytes after undo and redo, of the cell-by-cell step,
// and, its cells selected in few ranges from as few on, selects the same
// cells with the same main cell, empty lines shown after the data or not, on
// a turned table too (where the sort went cell by cell on the window's
// thread however many cells it wrote).
void TestSorting::compactSortMatchesCellByCell()
{
    QFETCH(int, axis);
    QFETCH(int, type);
    QFETCH(bool, case_sensitive);
    QFETCH(bool, empty_lines);
    QFETCH(bool, turned);
    std::mt19937 random(20261217 + unsigned(axis * 4 + type));
    auto pick = [&](int below) { return int(random() % unsigned(below)); };
    QList<QByteArray> const words {"b", "B", "a", "10", "9", "x 2", "\xE9t\xE9", "", "caf\xE9", "\xC3\xA9", "a1"};
    for (int seed = 0; seed < 40; ++seed) {
        QByteArray csv;
        int const rows = 1 + pick(6);
        for (int row = 0; row < rows; ++row) {
            int const width = 1 + pick(4);
            for (int col = 0; col < width; ++col)
                csv += (col ? "," : "") + words[pick(int(words.size()))];
            csv += '\n';
        }
        QStringList ranges;
        int const count = 1 + pick(3);
        for (int i = 0; i < count; ++i) {
            int const row = pick(rows + 1);
            int const col = pick(4);
            switch (pick(4)) {
            case 0:
                ranges << QStringLiteral("c%1.%2").arg(row).arg(col);
                break;
            case 1:
                ranges << QStringLiteral("r%1.0").arg(pick(rows));
                break;
            case 2:
                ranges << QStringLiteral("k0.%1").arg(pick(4));
                break;
            default:
                ranges << QStringLiteral("t%1.%2-%3.%4/x%1.%2")
                              .arg(row)
                              .arg(col)
                              .arg(row + 1 + pick(3))
                              .arg(col + pick(3));
                break;
            }
        }
        ranges.prepend(QStringLiteral("c0.0*"));
        QString const selection = ranges.join(QLatin1Char(' '));
        QString const where =
            QStringLiteral("seed %1: %2 | %3").arg(seed).arg(QString::fromLatin1(csv.toHex()), selection);

        std::vector<QStringList> states[2];
        for (int compact = 0; compact < 2; ++compact) {
            TableOpsFixture fx;
            QVERIFY(fx.load(csv));
            fx.view().setCaseSensitiveSorting(case_sensitive);
            if (compact) {
                ViewTestAccess::setManyCellsThreshold(fx.view(), 0);
                ViewTestAccess::setMostSortedCellsSelectedSingly(fx.view(), 0);
            }
            if (empty_lines) {
                fx.view().setNumBufferRows(2);
                fx.view().setNumBufferCols(1);
                fx.model().enforceTableSize();
            }
            if (turned)
                fx.view().transposeTable();
            fx.select(selection);
            int const steps = fx.stack().count();
            states[compact].push_back(storedCells(fx));
            fx.view().sortSelectedCells(Axis(axis), SortType(type));
            QVERIFY2(fx.stack().count() == steps + 1, qPrintable(where));
            if (compact)
                QVERIFY2(dynamic_cast<RewriteRowsCommand const*>(fx.stack().command(steps)), qPrintable(where));
            states[compact].push_back(storedCells(fx));
            states[compact].push_back(selectedCells(fx));
            fx.view().undo();
            states[compact].push_back(storedCells(fx));
            states[compact].push_back(selectedCells(fx));
            fx.view().redo();
            states[compact].push_back(storedCells(fx));
            states[compact].push_back(selectedCells(fx));
        }
        for (std::size_t i = 0; i < states[0].size(); ++i)
            QVERIFY2(states[0][i] == states[1][i],
                     qPrintable(where
                                + QStringLiteral(" state %1: %2 || %3")
                                      .arg(i)
                                      .arg(states[0][i].join(QLatin1Char(' ')), states[1][i].join(QLatin1Char(' ')))));
        QVERIFY2(states[0][3] == states[0][0], qPrintable(where));
    }
}

// A sort of many cells of a large table reads and orders them beside the
// window, which turns its event loop meanwhile with the step shown as
// progress that can be stopped, then writes them in one step; undo and redo
// give the texts back and forth. A stopped sort changes no cell, no
// selection and no undo step.
void TestSorting::largeSelectionSortBesideTheWindow()
{
    constexpr int rows = 120'000;
    QByteArray csv;
    for (int row = rows; row > 0; --row)
        csv += "w" + QByteArray::number(row % 977) + ',' + QByteArray::number(row) + '\n';
    TableOpsFixture fx;
    QVERIFY(fx.load(csv));
    fx.select(QStringLiteral("k0.1*3"));
    QStringList const selected = selectedCells(fx);
    QString const selection = QStringLiteral("t0.1-2.1 c3.1* t4.1-%1.1").arg(rows - 1);
    QStringList const before = columnTexts(fx, 1);

    StepTurn const seen =
        firstTurnDuring(fx.model(), [&] { fx.view().sortSelectedCells(Axis::VERTICAL, SortType::ASCENDING); });
    QVERIFY(seen.during);
    QVERIFY(seen.busy);
    QVERIFY(seen.holding);
    QVERIFY(seen.stoppable);
    QCOMPARE(seen.progress, QStringLiteral("Sorting the cells..."));
    QVERIFY(!fx.model().isWorkerJobRunning());
    QCOMPARE(fx.stack().count(), 1);
    QStringList sorted = before;
    std::sort(sorted.begin(), sorted.end(), [](QString const& a, QString const& b) { return a.toInt() < b.toInt(); });
    QCOMPARE(columnTexts(fx, 1), sorted);
    QCOMPARE(fx.cell(5, 0), QStringLiteral("w%1").arg((rows - 5) % 977));
    QCOMPARE(fx.selection(), selection);
    QCOMPARE(selectedCells(fx), selected);
    fx.view().undo();
    QCOMPARE(columnTexts(fx, 1), before);
    QCOMPARE(fx.selection(), selection);
    fx.view().redo();
    QCOMPARE(columnTexts(fx, 1), sorted);
    fx.view().undo();

    WaitBeginHook stop([] { WaitProgress::stop(); });
    fx.view().sortSelectedCells(Axis::VERTICAL, SortType::DESCENDING);
    QVERIFY(stop.ran());
    QCOMPARE(columnTexts(fx, 1), before);
    QCOMPARE(fx.selection(), selection);
    QCOMPARE(fx.stack().count(), 1);
    QCOMPARE(fx.stack().index(), 0);
    QVERIFY(!fx.model().isWorkerJobRunning());
}

namespace {

// The most ranges of one selection put in order on the window's thread, and
// on any other.
std::atomic<std::size_t> selectionOnWindow {0};
std::atomic<std::size_t> selectionBeside {0};

void noteSelectionWork(std::size_t ranges)
{
    bool const on_window = QThread::currentThread() == QCoreApplication::instance()->thread();
    std::atomic<std::size_t>& largest = on_window ? selectionOnWindow : selectionBeside;
    std::size_t seen = largest.load();
    while (ranges > seen && !largest.compare_exchange_weak(seen, ranges)) {
    }
}

} // namespace

// A sort of some tens of thousands of scattered cells, on a table too small
// to be read beside the window and too few cells to be written the compact
// way, still reads, orders and writes them beside the window, which turns
// its event loop meanwhile: the selection of one range per sorted cell is
// put in order there too, the window's thread only taking it in. The cells
// come out sorted within each column, selected one by one with the main
// cell where it was, and undo and redo move between the texts. A stopped
// sort changes nothing.
void TestSorting::scatteredSelectionSortBesideTheWindow()
{
    constexpr int rows = 10'000;
    constexpr int cols = 9;
    QByteArray csv;
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < cols; ++col)
            csv += (col ? "," : "") + QByteArray::number((row * 7919 + col * 104729) % 100000);
        csv += '\n';
    }
    TableOpsFixture fx;
    QVERIFY(fx.load(csv));
    fx.selectScatteredBlocks(rows);
    StoredTextCells const walk(fx.model(), fx.model().selection);
    std::int64_t const n = walk.count();
    QVERIFY(n > 20'000 && n < fx.view().manyCellsThreshold());
    QVERIFY(fx.model().rowCountRaw() < TableData::kOffThreadRows);
    // The texts each selected column takes, top to bottom.
    std::map<int, std::vector<int>> by_col;
    walk.forEachCell([&](int row, int col) { by_col[col].push_back(fx.cell(row, col).toInt()); });
    for (auto& [col, numbers] : by_col)
        std::sort(numbers.begin(), numbers.end());
    QStringList const before = fx.cells();
    int const main_row = fx.model().mainCell.row;
    int const main_col = fx.model().mainCell.col;

    selectionOnWindow = 0;
    selectionBeside = 0;
    TableModel::selectionWorkWatch = &noteSelectionWork;
    StepTurn const seen =
        firstTurnDuring(fx.model(), [&] { fx.view().sortSelectedCells(Axis::VERTICAL, SortType::ASCENDING); });
    TableModel::selectionWorkWatch = nullptr;
    QVERIFY(seen.during);
    QVERIFY(seen.busy);
    QVERIFY(seen.holding);
    QVERIFY(seen.stoppable);
    QCOMPARE(seen.progress, QStringLiteral("Sorting the cells..."));
    QVERIFY2(selectionOnWindow < std::size_t(n),
             qPrintable(QStringLiteral("%1 ranges put in order on the window's thread").arg(selectionOnWindow.load())));
    QVERIFY2(selectionBeside >= std::size_t(n),
             qPrintable(QStringLiteral("%1 ranges put in order beside it").arg(selectionBeside.load())));
    QVERIFY(!fx.model().isWorkerJobRunning());
    QCOMPARE(fx.stack().count(), 1);

    auto sortedAsExpected = [&] {
        std::map<int, std::size_t> next;
        bool ok = true;
        walk.forEachCell([&](int row, int col) { ok = ok && fx.cell(row, col).toInt() == by_col[col][next[col]++]; });
        return ok;
    };
    auto selectedSingly = [&] {
        RangeVector const& selection = fx.model().selection;
        return std::int64_t(selection.size()) == n
            && std::all_of(selection.begin(), selection.end(),
                           [](Range const& range) { return range.type == RangeType::CELL; })
            && fx.model().mainCell.row == main_row && fx.model().mainCell.col == main_col;
    };
    QVERIFY(sortedAsExpected());
    QVERIFY(selectedSingly());
    fx.view().undo();
    QCOMPARE(fx.cells(), before);
    QVERIFY(selectedSingly());
    fx.view().redo();
    QVERIFY(sortedAsExpected());
    QVERIFY(selectedSingly());
    fx.view().undo();

    fx.selectScatteredBlocks(rows);
    QString const selection = fx.selection();
    WaitBeginHook stop([] { WaitProgress::stop(); });
    fx.view().sortSelectedCells(Axis::VERTICAL, SortType::DESCENDING);
    QVERIFY(stop.ran());
    QCOMPARE(fx.cells(), before);
    QCOMPARE(fx.selection(), selection);
    QCOMPARE(fx.stack().count(), 1);
    QCOMPARE(fx.stack().index(), 0);
    QVERIFY(!fx.model().isWorkerJobRunning());
}

// A sort of the columns of a large table by a row rebuilds every stored row
// beside the window, which turns its event loop meanwhile with the move shown
// as progress; undo moves them back the same way.
void TestSorting::columnSortOfALargeTableMovesBesideTheWindow()
{
    constexpr int rows = 60'000;
    QByteArray csv = "c,a,b\n";
    for (int row = 1; row < rows; ++row)
        csv += "z" + QByteArray::number(row) + ",x" + QByteArray::number(row) + ",y\n";
    TableOpsFixture fx;
    QVERIFY(fx.load(csv));
    fx.select(QStringLiteral("c0.0*"));
    QStringList const before = fx.cells();
    for (bool const undo : {false, true}) {
        StepTurn const seen = firstTurnDuring(fx.model(), [&] {
            if (undo)
                fx.view().undo();
            else
                fx.view().sortRowsOrCols(Axis::HORIZONTAL, SortType::ASCENDING);
        });
        QVERIFY(seen.during);
        QVERIFY(seen.busy);
        QVERIFY(seen.holding);
        QCOMPARE(seen.progress, QStringLiteral("Moving columns..."));
        QVERIFY(!fx.model().isWorkerJobRunning());
        if (undo) {
            QCOMPARE(fx.cells(), before);
        } else {
            QCOMPARE(fx.stack().count(), 1);
            QCOMPARE(fx.cell(0, 0), QStringLiteral("a"));
            QCOMPARE(fx.cell(rows - 1, 0), QStringLiteral("x%1").arg(rows - 1));
            QCOMPARE(fx.cell(rows - 1, 2), QStringLiteral("z%1").arg(rows - 1));
        }
    }
}

void TestSorting::cleanupTestCase()
{
    large.reset();
}

QTEST_MAIN(TestSorting)
#include "tst_sorting.moc"
