#include <QtCore/QTemporaryDir>
#include <QtGui/QUndoStack>
#include <QtTest/QTest>

#include "backgrounddisposal.h"
#include "removedatacommands.h"
#include "undotestutil.h"

using namespace UndoTest;

namespace {

} // namespace

// Every test pushes one command on a stack, then undoes and redoes it: undo
// must bring back the snapshot from before the push, and redo the one after.
class TestRemoveData : public QObject {
    Q_OBJECT

private slots:
    void init();

    void trailingEmptyLines_data();
    void trailingEmptyLines();
    void concealedTrailingRowIsKeptAndUndoAddsNoRow();
    void concealedData_data();
    void concealedData();
    void droppedStepFreedBesideTheWindow();

private:
    QString path(QString const& name) const { return dir->filePath(name); }

    std::unique_ptr<QTemporaryDir> dir;
};

void TestRemoveData::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

void TestRemoveData::trailingEmptyLines_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("hidden_cols");
    QTest::addColumn<int>("rows_after");
    QTest::addColumn<int>("cols_after");

    QByteArray ten_by_five;
    for (int row = 0; row < 7; ++row)
        ten_by_five += QByteArray::number(row) + ",b,c,d,\n";
    ten_by_five += ",,,,\n,,,,\n,,,,\n";
    QTest::newRow("3 rows and a column") << ten_by_five << "" << 7 << 4;
    QTest::newRow("rows only") << QByteArray("a,b\nc,d\n,\n") << "" << 2 << 2;
    // The first empty column is hidden: that axis is left alone.
    QTest::newRow("concealed first empty column") << ten_by_five << "4" << 7 << 5;
}

void TestRemoveData::trailingEmptyLines()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, hidden_cols);
    QFETCH(int, rows_after);
    QFETCH(int, cols_after);

    auto model = loadFile(path(QStringLiteral("t.csv")), file);
    QVERIFY(model);
    model->setAndApplyHiddenColsList(toInts(hidden_cols));
    model->row_sort_data = row_sorted;
    select(*model, "c1.1*");
    const QStringList before = snapshot(*model);

    auto* command = new RemoveEmptyRowsColsAtEndCommand(model.get(), model->selection, false);
    QCOMPARE(command->text(), QStringLiteral("RemoveEmptyRowsColsAtEndCommand"));
    roundTrip(*model, command);
    QCOMPARE(model->rowCountRaw(), rows_after);
    QCOMPARE(model->columnCountRaw(), cols_after);
    // No sort marks, selection or auto-fit are touched.
    QCOMPARE(formatSort(model->row_sort_data), formatSort(row_sorted));
    QCOMPARE(formatRanges(model->selection), QStringLiteral("c1.1*"));
}

// With a hidden empty row inside the trailing ones, the model removes only the
// rows it shows; undo must not add back more than that, or the file would
// gain blank lines.
void TestRemoveData::concealedTrailingRowIsKeptAndUndoAddsNoRow()
{
    auto model = loadFile(path(QStringLiteral("t.csv")), "a,b\nc,d\n,\n,\n,\n");
    QVERIFY(model);
    model->setAndApplyHiddenRowsList({3});
    QUndoStack stack;
    push(stack, new RemoveEmptyRowsColsAtEndCommand(model.get(), model->selection, false));
    QCOMPARE(model->rowCountRaw(), 3);
    stack.undo();
    QCOMPARE(model->rowCountRaw(), 5);
    QCOMPARE(model->rowCountModel(), 4);
    stack.redo();
    QCOMPARE(model->rowCountRaw(), 3);
}

void TestRemoveData::concealedData_data()
{
    QTest::addColumn<bool>("transpose");
    QTest::addColumn<QString>("hidden_rows");
    QTest::addColumn<QString>("hidden_cols");
    QTest::addColumn<QString>("filtered_out"); // cells of column 2 that a filter conceals
    QTest::addColumn<QString>("rows_left");    // original raw rows left after redo
    QTest::addColumn<QString>("cols_left");

    QTest::newRow("filtered rows, hidden row and column") << false << "6"
                                                          << "1"
                                                          << "r2c2|r3c2"
                                                          << "0 1 4 5 7"
                                                          << "0 2 3 4";
    QTest::newRow("hidden runs at both ends") << false << "0 1 7"
                                              << "0 3 4"
                                              << ""
                                              << "2 3 4 5 6"
                                              << "1 2";
    QTest::newRow("nothing concealed") << false << ""
                                       << ""
                                       << ""
                                       << "0 1 2 3 4 5 6 7"
                                       << "0 1 2 3 4";
    // The table's rows are stored as columns; its cell (r, c) holds "r<c>c<r>".
    QTest::newRow("transposed") << true << "6"
                                << "1"
                                << "r2c2|r2c3"
                                << "0 1 4 5 7"
                                << "0 2 3 4";
}

void TestRemoveData::concealedData()
{
    QFETCH(bool, transpose);
    QFETCH(QString, hidden_rows);
    QFETCH(QString, hidden_cols);
    QFETCH(QString, filtered_out);
    QFETCH(QString, rows_left);
    QFETCH(QString, cols_left);

    auto model = transpose ? grid(5, 8) : grid(8, 5);
    if (transpose)
        model->toggleTranspose();
    std::vector<FilterData> filters;
    if (!filtered_out.isEmpty()) {
        QStringList terms = filtered_out.split(QLatin1Char('|'));
        for (QString& term : terms)
            term.prepend(QLatin1Char('!'));
        filters.push_back(filter(RangeType::COLUMN, 2, terms.join(QLatin1Char('&'))));
    }
    model->setAndApplyFilterAndHiddenArraysList(filters, toInts(hidden_rows), toInts(hidden_cols));
    model->row_sort_data = row_sorted;
    model->col_sort_data = col_sorted;
    select(*model, "c2.1*");
    const QString selected = formatRanges(model->selection);

    auto* command = new RemoveAllFilteredOutAndHiddenDataCommand(model.get(), model->selection, true);
    QCOMPARE(command->text(), QStringLiteral("RemoveAllFilteredOutAndHiddenDataCommand"));
    const QStringList after = roundTrip(*model, command);
    if (QTest::currentTestFailed())
        return;

    // The original index of a line, from the text of its first cell.
    auto row_part = [](QString const& text) { return text.section(QLatin1Char('c'), 0, 0).mid(1); };
    auto col_part = [](QString const& text) { return text.section(QLatin1Char('c'), 1); };
    QStringList rows, cols;
    for (int r = 0; r < model->rowCountRaw(); ++r) {
        const QString text = model->tableData.getValueRaw(r, 0).toString();
        rows << (transpose ? col_part(text) : row_part(text));
    }
    for (int c = 0; c < model->columnCountRaw(); ++c) {
        const QString text = model->tableData.getValueRaw(0, c).toString();
        cols << (transpose ? row_part(text) : col_part(text));
    }
    QCOMPARE(rows.join(QLatin1Char(' ')), rows_left);
    QCOMPARE(cols.join(QLatin1Char(' ')), cols_left);
    QVERIFY(after.contains(QStringLiteral("filters ")));
    QVERIFY(after.contains(QStringLiteral("hidden rows ")));
    QVERIFY(after.contains(QStringLiteral("hidden cols ")));
    QVERIFY(after.contains(QStringLiteral("sort row 2/1/-1 col 2/0/-1")));
    // The visible lines keep their model indexes: the selection stays.
    QCOMPARE(formatRanges(model->selection), selected);
}

// The step that deletes the concealed lines holds their bytes for its undo:
// when it goes (its tab closed, which clears its stack), they are freed
// beside the window, as the table's own rows are.
void TestRemoveData::droppedStepFreedBesideTheWindow()
{
    auto model = grid(30, 5);
    model->setAndApplyHiddenRowsList({2, 9});
    model->setAndApplyHiddenColsList({3});
    QUndoStack stack;
    QVERIFY(push(stack, new RemoveAllFilteredOutAndHiddenDataCommand(model.get(), model->selection, true)));
    QCOMPARE(model->rowCountRaw(), 28);
    QCOMPARE(model->columnCountRaw(), 4);
    BackgroundDisposal::waitUntilDone();
    std::int64_t const before = BackgroundDisposal::disposedCount();
    stack.clear();
    BackgroundDisposal::waitUntilDone();
    QCOMPARE(BackgroundDisposal::disposedCount() - before, std::int64_t(1));
    QCOMPARE(model->rowCountRaw(), 28);
    QCOMPARE(model->columnCountRaw(), 4);
}

QTEST_GUILESS_MAIN(TestRemoveData)
#include "tst_removedata.moc"
