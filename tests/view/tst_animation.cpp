/*
 * Checks the row heights, column widths, cell texts and model signals that animated insertions and
 * removals leave behind, at chosen points along the way. Most tests take a view with known sizes
 * from makeView, ask its model for a change, then step the view's row or column animation with
 * setValue and finish. The request has to come first, since it is what gives the animation
 * something to resize. Two tests leave the animation out and check only how sizes are shifted
 * around an insertion, and the last checks that nothing starts at all.
 */
#include <QtTest/QtTest>

#include <QtCore/QVariantAnimation>
#include <QtWidgets/QHeaderView>

#include "viewtestutil.h"

// Animated insertion and removal of rows and columns, requested through the
// model. The animations are driven by setting their time: nothing waits on
// the clock, and no event loop runs while one is under way.
class TestAnimation : public QObject {
    Q_OBJECT

private slots:
    void heightsHalfway();
    void insertionPlacesEachRowAfterTheEarlierOnes();
    void existingRowsKeepTheirHeightsAcrossInsertion();
    void removalShrinksTogetherThenRemovesLastFirst();
    void secondRemovalDuringFirstNamesTheRowsItSaw();
    void insertionDuringRemovalLandsWhereAsked();
    void resizeRowsBeforeInsertMovesHeightsDown();
    void resizeColsAfterInsertSortsThePlaces();
    void columnsGrowAndShrink();
    void negativeCountIsIgnored();
};

namespace {

// Both defaults are even, so the halfway sizes, 12 and 40, come out exact.
constexpr int default_row_height = 24;
constexpr int default_col_width = 80;

// Sets each size explicitly, so the expected values do not rest on the style's or the font's own
// section sizes.
std::unique_ptr<TableView> makeView(int rows = 20, int cols = 6)
{
    auto view = ViewTestUtil::makeView(rows, cols);
    for (int row = 0; row < rows; ++row)
        view->setRowHeight(row, default_row_height);
    for (int col = 0; col < cols; ++col)
        view->setColumnWidth(col, default_col_width);
    return view;
}

// Moves the animation to value v (100 at the start, 0 at the end).
void setValue(QVariantAnimation* animation, int v)
{
    // Time runs against the value: v = 60 is 40% of the duration. Multiplying before dividing
    // keeps the integer division from rounding the fraction down to zero.
    animation->setCurrentTime(animation->duration() * (100 - v) / 100);
}

void finish(QVariantAnimation* animation)
{
    // Reaching the end time stops a Qt animation and emits finished() within this call, so the
    // checks that follow see the settled table.
    animation->setCurrentTime(animation->duration());
}

// An inserted row has an empty cell, so it shows up in this list as an empty string.
QStringList columnTexts(TableModel const& model, int col)
{
    QStringList out;
    for (int row = 0; row < model.rowCountRaw(); ++row)
        out << model.tableData.getValueRaw(row, col).toString();
    return out;
}

// Argument 0 of Qt's inserted and removed signals is the parent and argument 1 the first row or
// column. The list keeps the order of emission, which the tests compare.
QList<int> firsts(QSignalSpy const& spy)
{
    QList<int> out;
    for (QList<QVariant> const& args : spy)
        out << args.at(1).toInt();
    return out;
}

} // namespace

void TestAnimation::heightsHalfway()
{
    auto view = makeView();
    QVariantAnimation* animation = view->getRowAnimation();
    view->getModel()->insertRowsGui(std::vector<int> {5});
    // The row is already in the model at this point, with no height; the animation only opens it
    // up.
    QCOMPARE(view->rowHeight(5), 0);
    setValue(animation, 50);
    QCOMPARE(animation->currentValue().toInt(), 50);
    QCOMPARE(view->rowHeight(5), 12);
    finish(animation);
    QCOMPARE(view->rowHeight(5), default_row_height);

    // A height other than the default shows that shrinking starts from the row's own height: half
    // of 30 is 15.
    view->setRowHeight(3, 30);
    view->getModel()->removeRowsGui(3, 1);
    QCOMPARE(view->rowHeight(3), 30);
    setValue(animation, 50);
    QCOMPARE(view->rowHeight(3), 15);
    // Halfway through, the row is still in the model and only looks smaller.
    QCOMPARE(view->getModel()->tableData.getValueModel(3, 0).toString(), QString("r3c0"));
}

void TestAnimation::insertionPlacesEachRowAfterTheEarlierOnes()
{
    auto view = makeView();
    TableModel& model = *view->getModel();
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    std::vector<int> rows {5, 2};
    model.insertRowsGui(rows);
    // The places are taken in ascending order and refer to the table before the insertion: 2 stays
    // 2, and 5 becomes 6 because one row already went in above it.
    QCOMPARE(firsts(inserted), QList<int>({2, 6}));
    QCOMPARE(view->rowHeight(2), 0);
    QCOMPARE(view->rowHeight(6), 0);
    QVERIFY(model.tableData.getValueModel(2, 0).toString().isEmpty());
    // Old row 5 has both new rows above it, so it is now row 7.
    QCOMPARE(model.tableData.getValueModel(7, 0).toString(), QString("r5c0"));
    finish(view->getRowAnimation());
    QCOMPARE(view->rowHeight(2), default_row_height);
    QCOMPARE(view->rowHeight(6), default_row_height);
}

void TestAnimation::existingRowsKeepTheirHeightsAcrossInsertion()
{
    auto view = makeView();
    int const heights[] = {24, 40, 24, 30};
    for (int i = 0; i < 4; ++i)
        view->setRowHeight(10 + i, heights[i]);
    view->getModel()->insertRowsGui(std::vector<int> {11});
    finish(view->getRowAnimation());
    QCOMPARE(view->rowHeight(10), 24);
    QCOMPARE(view->rowHeight(11), default_row_height);
    // The 40 of old row 11 moves down with its row instead of staying at the index.
    QCOMPARE(view->rowHeight(12), 40);
    QCOMPARE(view->rowHeight(13), 24);
    QCOMPARE(view->rowHeight(14), 30);
}

void TestAnimation::removalShrinksTogetherThenRemovesLastFirst()
{
    auto view = makeView();
    TableModel& model = *view->getModel();
    view->setRowHeight(1, 40);
    int const minimum = view->verticalHeader()->minimumSectionSize();
    // Row 3 is 12 high at the halfway point. Below the header's usual minimum, that height is
    // possible only if the minimum is lowered during the animation.
    QVERIFY(minimum > 12);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    std::vector<int> rows {3, 1};
    model.removeRowsGui(rows);
    setValue(view->getRowAnimation(), 50);
    QCOMPARE(view->rowHeight(1), 20);
    QCOMPARE(view->rowHeight(3), 12);
    QCOMPARE(removed.size(), 0);

    finish(view->getRowAnimation());
    // Removing row 3 before row 1 keeps both indexes valid; the other way round, old row 3 would
    // have become row 2.
    QCOMPARE(firsts(removed), QList<int>({3, 1}));
    const QStringList texts = columnTexts(model, 0);
    QVERIFY(!texts.contains("r1c0"));
    QVERIFY(!texts.contains("r3c0"));
    QCOMPARE(texts.mid(0, 3), QStringList({"r0c0", "r2c0", "r4c0"}));
    QCOMPARE(view->rowHeight(1), default_row_height);
    // The header's own minimum is back once the rows are gone.
    QCOMPARE(view->verticalHeader()->minimumSectionSize(), minimum);
    QCOMPARE(view->rowHeight(2), default_row_height);
}

void TestAnimation::secondRemovalDuringFirstNamesTheRowsItSaw()
{
    auto view = makeView();
    TableModel& model = *view->getModel();
    model.removeRowsGui(2, 1);
    setValue(view->getRowAnimation(), 60);
    // Asked while row 2 is still shown: row 5 is the sixth row, "r5c0", and
    // row 2 itself is on its way out already.
    model.removeRowsGui(std::vector<int> {2, 5});
    finish(view->getRowAnimation());
    const QStringList texts = columnTexts(model, 0);
    // Had 5 been applied after row 2 was gone, "r6c0" would be missing instead of "r5c0". Naming
    // row 2 twice removes it once, hence 18 rows and not 17.
    QCOMPARE(texts.mid(0, 5), QStringList({"r0c0", "r1c0", "r3c0", "r4c0", "r6c0"}));
    QCOMPARE(model.rowCountRaw(), 18);
}

void TestAnimation::insertionDuringRemovalLandsWhereAsked()
{
    auto view = makeView();
    TableModel& model = *view->getModel();
    model.removeRowsGui(1, 1);
    // Before "r4c0", as the table looked when the insertion was asked for.
    model.insertRowsGui(4, 1);
    finish(view->getRowAnimation());
    const QStringList texts = columnTexts(model, 0);
    // The new row ends at index 3, one less than asked, because row 1 above it has gone.
    QCOMPARE(texts.mid(0, 5), QStringList({"r0c0", "r2c0", "r3c0", "", "r4c0"}));
    QCOMPARE(view->rowHeight(3), default_row_height);
}

void TestAnimation::resizeRowsBeforeInsertMovesHeightsDown()
{
    auto view = makeView();
    int const heights[] = {24, 40, 24, 30};
    for (int i = 0; i < 4; ++i)
        view->setRowHeight(10 + i, heights[i]);
    view->getModel()->resizeRowsBeforeInsert({11});
    QCOMPARE(view->rowHeight(10), 24);
    // Row 11 keeps its 40 while the heights from 11 on are copied one row down, so 40 appears
    // twice.
    QCOMPARE(view->rowHeight(11), 40);
    QCOMPARE(view->rowHeight(12), 40);
    QCOMPARE(view->rowHeight(13), 24);
    QCOMPARE(view->rowHeight(14), 30);
    // Only the heights moved; no row was inserted.
    QCOMPARE(view->getModel()->rowCount(), 20);
}

void TestAnimation::resizeColsAfterInsertSortsThePlaces()
{
    auto view = makeView(4, 8);
    // Each width names the column it came from: 52 belongs to column 2.
    for (int col = 0; col < 8; ++col)
        view->setColumnWidth(col, 50 + col);
    // Places 3 + 0 and 1 + 1: columns between and after them move right.
    const std::vector<int> cols {3, 1};
    // The slot is called by name, so a wrong name or argument type shows up only as a false
    // return.
    QVERIFY(QMetaObject::invokeMethod(view.get(), "resizeColsAfterInsert", Q_ARG(std::vector<int>, cols)));
    QCOMPARE(view->columnWidth(1), 51);
    // Sorted, the places are 2 and 3. Old columns 2, 3 and 5 move two to the right, giving 52, 53
    // and 55 at 4, 5 and 7, while column 3 keeps its own 53.
    QCOMPARE(view->columnWidth(3), 53);
    QCOMPARE(view->columnWidth(4), 52);
    QCOMPARE(view->columnWidth(5), 53);
    QCOMPARE(view->columnWidth(7), 55);
}

void TestAnimation::columnsGrowAndShrink()
{
    auto view = makeView(4, 6);
    TableModel& model = *view->getModel();
    QVariantAnimation* animation = view->getColAnimation();
    model.insertColsGui(std::vector<int> {1});
    QCOMPARE(view->columnWidth(1), 0);
    setValue(animation, 50);
    QCOMPARE(view->columnWidth(1), default_col_width / 2);
    finish(animation);
    QCOMPARE(view->columnWidth(1), default_col_width);
    QCOMPARE(view->columnWidth(2), default_col_width);
    QCOMPARE(model.tableData.getValueModel(0, 2).toString(), QString("r0c1"));

    QSignalSpy removed(&model, &QAbstractItemModel::columnsRemoved);
    // After the insertion, column 2 holds "r0c1" and column 4 "r0c3". Without them, "r0c2" moves
    // to column 2 and "r0c4" to column 3.
    model.removeColsGui(std::vector<int> {4, 2});
    finish(animation);
    QCOMPARE(firsts(removed), QList<int>({4, 2}));
    QCOMPARE(model.tableData.getValueModel(0, 2).toString(), QString("r0c2"));
    QCOMPARE(model.tableData.getValueModel(0, 3).toString(), QString("r0c4"));
}

void TestAnimation::negativeCountIsIgnored()
{
    auto view = makeView();
    TableModel& model = *view->getModel();
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    model.insertRowsGui(3, -2);
    model.removeRowsGui(3, -2);
    model.insertColsGui(1, -1);
    model.removeColsGui(1, -1);
    // The animations are checked as well as the signals, since one could run without the model
    // changing.
    QCOMPARE(view->getRowAnimation()->state(), QAbstractAnimation::Stopped);
    QCOMPARE(view->getColAnimation()->state(), QAbstractAnimation::Stopped);
    QCOMPARE(inserted.size(), 0);
    QCOMPARE(removed.size(), 0);
    QCOMPARE(model.rowCountRaw(), 20);
}

QTEST_MAIN(TestAnimation)
#include "tst_animation.moc"
