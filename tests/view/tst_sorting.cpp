#include <QtTest/QtTest>

#include <algorithm>
#include <random>

#include "naturalcompare.h"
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
    void selectionSortUndoKeepsCellsSelectedSingly();
    void largeSelectionSortKeepsItsRanges();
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

// Undo brings every text back; after undo and redo the sorted cells are
// selected one by one, the main cell where it was.
void TestSorting::selectionSortUndoKeepsCellsSelectedSingly()
{
    TableOpsFixture fx;
    QVERIFY(fx.load("c,2\na,3\nb,1\n"));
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

// Beyond a hundred thousand cells the selection keeps its own ranges (the
// same cells) instead of one range per cell.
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
    const QString selection = fx.selection();
    fx.view().sortSelectedCells(Axis::VERTICAL, SortType::ASCENDING);
    QCOMPARE(fx.cell(0, 0), QStringLiteral("1"));
    QCOMPARE(fx.cell(rows - 1, 0), QString::number(rows));
    QCOMPARE(fx.selection(), selection);
    fx.view().undo();
    QCOMPARE(fx.cell(0, 0), QString::number(rows));
    QCOMPARE(fx.selection(), selection);
    fx.view().redo();
    QCOMPARE(fx.cell(rows - 1, 0), QString::number(rows));
    QCOMPARE(fx.selection(), selection);
}

QTEST_MAIN(TestSorting)
#include "tst_sorting.moc"
