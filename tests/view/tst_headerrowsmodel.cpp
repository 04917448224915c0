/*
 * Checks that HeaderRowsModel mirrors the first rows of a TableModel, up to a row limit, while the
 * table changes underneath. One test replays scripted steps and compares both models cell by cell
 * after each of them, with Qt's model tester watching the signals. The others follow persistent
 * indexes through row changes and the table's deletion, and count the change signals passed on. In
 * each test the table is declared before the model that shows it, so at the end of the scope the
 * model goes first.
 */
#include <memory>
#include <numeric>
#include <vector>

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QtTest>

#include "../model/filledmodel.h"
#include "headerrowsmodel.h"

// The model of a table's header rows: the first rows of the table, kept in
// step with every change the table announces, as a consistent item model.
class TestHeaderRowsModel : public QObject {
    Q_OBJECT

private slots:
    void followsTheTable_data();
    void followsTheTable();
    void persistentIndexesMoveWithTheirRows();
    void passesOnChangesToShownCellsOnly();
};

namespace {

// Where the model first parts from the table's first rows, or empty.
QString mismatch(HeaderRowsModel const& rows, TableModel const& table)
{
    // A table shorter than the limit is shown whole: limit 10 on 6 rows gives 6.
    int const expected_rows = std::min(rows.rowLimit(), table.rowCount());
    if (rows.rowCount() != expected_rows || rows.columnCount() != table.columnCount())
        return QStringLiteral("%1 x %2 shown, %3 x %4 expected")
            .arg(rows.rowCount())
            .arg(rows.columnCount())
            .arg(expected_rows)
            .arg(table.columnCount());
    for (int row = 0; row < rows.rowCount(); ++row) {
        for (int col = 0; col < rows.columnCount(); ++col) {
            QString const shown = rows.index(row, col).data().toString();
            QString const cell = table.index(row, col).data().toString();
            // The two texts go in through one arg() call, so a cell that itself contains something
            // like "%4" is not taken for a placeholder.
            if (shown != cell)
                return QStringLiteral("cell %1,%2 shows \"%3\", the table holds \"%4\"")
                    .arg(row)
                    .arg(col)
                    .arg(shown, cell);
        }
    }
    // This comparison also runs when no row is shown, for instance after "limit:0", and the labels
    // must agree even then.
    if (rows.headerData(0, Qt::Vertical) != table.headerData(0, Qt::Vertical))
        return QStringLiteral("row label %1, the table's %2")
            .arg(rows.headerData(0, Qt::Vertical).toString(), table.headerData(0, Qt::Vertical).toString());
    return {};
}

} // namespace

void TestHeaderRowsModel::followsTheTable_data()
{
    QTest::addColumn<int>("limit");
    // Steps on a 6 x 3 table: "rows+AT:N", "rows-AT:N", "cols+AT:N",
    // "cols-AT:N", "limit:N", "reverse" (a sort), "set:ROW:COL".
    QTest::addColumn<QStringList>("steps");

    // With limit 2, three rows inserted at 0 push both shown rows out; the next insertion, at 1,
    // lies on the last shown row and pushes out just that one.
    QTest::newRow("rows above the limit push shown rows out") << 2 << QStringList {"rows+0:3", "rows+1:1"};
    QTest::newRow("rows below the limit leave it as it is") << 2 << QStringList {"rows+2:4", "rows+6:1"};
    // Removing rows 1 and 2 leaves old rows 0, 3 and 4 on show; removing row 0 then leaves 3, 4
    // and 5, exactly the limit.
    QTest::newRow("rows removed above the limit bring rows in") << 3 << QStringList {"rows-1:2", "rows-0:1"};
    // Rows 1 to 4 go, of which only row 1 was shown. Old row 5 moves up into its place.
    QTest::newRow("removal across the limit") << 2 << QStringList {"rows-1:4"};
    // The model passes through zero rows, then one, and of the last five rows only the first fits
    // under the limit.
    QTest::newRow("every row removed, then rows added") << 2 << QStringList {"rows-0:6", "rows+0:1", "rows+1:5"};
    // At limit 10 all 6 rows show, and the two appended ones appear as well. At limit 0 an
    // insertion has nothing to show, and limit 3 then brings the first rows back.
    QTest::newRow("limit past the table and back")
        << 1 << QStringList {"limit:10", "rows+6:2", "limit:0", "rows+0:1", "limit:3"};
    QTest::newRow("columns come and go") << 2 << QStringList {"cols+0:2", "cols-1:3", "cols+2:1"};
    QTest::newRow("a sort and an edit") << 3 << QStringList {"reverse", "set:1:2", "set:5:0"};
}

void TestHeaderRowsModel::followsTheTable()
{
    QFETCH(int, limit);
    QFETCH(QStringList, steps);

    std::unique_ptr<TableModel> table = FilledModel::grid(6, 3);
    HeaderRowsModel rows;
    // Created before the source is set, so the tester also watches the model being attached to its
    // table.
    QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
    rows.setRowLimit(limit);
    rows.setSourceModel(table.get());
    QString wrong = mismatch(rows, *table);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));

    for (QString const& step : std::as_const(steps)) {
        // "rows-1:2" splits into "rows", "1" and "2". Steps with fewer parts are fine: value()
        // gives an empty string past the end, which toInt() turns into 0.
        const QStringList parts = step.split(QRegularExpression(QStringLiteral("[+\\-:]")));
        int const a = parts.value(1).toInt();
        int const b = parts.value(2).toInt();
        if (step.startsWith(QLatin1String("rows+")))
            QVERIFY(table->insertRows(a, b));
        else if (step.startsWith(QLatin1String("rows-")))
            QVERIFY(table->removeRows(a, b));
        else if (step.startsWith(QLatin1String("cols+")))
            QVERIFY(table->insertColumns(a, b));
        else if (step.startsWith(QLatin1String("cols-")))
            QVERIFY(table->removeColumns(a, b));
        else if (step.startsWith(QLatin1String("limit")))
            rows.setRowLimit(a);
        else if (step.startsWith(QLatin1String("set")))
            QVERIFY(table->setData(table->index(a, b), step));
        else if (step == QLatin1String("reverse")) {
            std::vector<int> order(std::size_t(table->rowCountRaw()));
            // Counting up from the back gives a descending order: six rows become 5, 4, 3, 2, 1,
            // 0.
            std::iota(order.rbegin(), order.rend(), 0);
            table->sortRows(order, SortType::DESCENDING, 0, false);
        } else
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        // Compared after every step, since a later step could hide an earlier mismatch; the
        // message names the step that caused it.
        wrong = mismatch(rows, *table);
        QVERIFY2(wrong.isEmpty(), qPrintable(step + QStringLiteral(": ") + wrong));
    }
}

// A view's section state rides on its model's rows: a shown row keeps its
// index through rows inserted and removed above it, and loses it once pushed
// past the limit or once the table is gone.
void TestHeaderRowsModel::persistentIndexesMoveWithTheirRows()
{
    std::unique_ptr<TableModel> table = FilledModel::grid(8, 2);
    HeaderRowsModel rows;
    rows.setRowLimit(3);
    rows.setSourceModel(table.get());
    const QPersistentModelIndex second(rows.index(1, 1));
    QCOMPARE(second.data().toString(), QStringLiteral("r1c1"));

    QVERIFY(table->insertRows(0, 1));
    // Row 2 is the last one shown at limit 3, so the index still holds.
    QCOMPARE(second.row(), 2);
    QCOMPARE(second.data().toString(), QStringLiteral("r1c1"));
    QVERIFY(table->removeRows(0, 1));
    QCOMPARE(second.row(), 1);
    QVERIFY(table->insertRows(1, 2));
    // Two rows inserted at 1 move it to row 3, past the limit, so the model has to drop the index.
    QVERIFY(!second.isValid());

    // A table deleted while shown leaves nothing to show.
    const QPersistentModelIndex first(rows.index(0, 0));
    // The table dies while the model still refers to it, so the model must notice by itself and
    // end up empty.
    table.reset();
    QCOMPARE(rows.rowCount(), 0);
    QCOMPARE(rows.columnCount(), 0);
    QVERIFY(!first.isValid());
}

// Changes to cells past the shown rows reach no view of the model; those that
// reach across the limit arrive cut to it.
void TestHeaderRowsModel::passesOnChangesToShownCellsOnly()
{
    std::unique_ptr<TableModel> table = FilledModel::grid(8, 4);
    HeaderRowsModel rows;
    rows.setRowLimit(2);
    rows.setSourceModel(table.get());
    // The spies start after the table is attached, so signals sent while attaching are not
    // counted.
    QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
    QSignalSpy labels(&rows, &QAbstractItemModel::headerDataChanged);

    QVERIFY(table->setData(table->index(5, 1), QStringLiteral("below")));
    emit table->headerDataChanged(Qt::Vertical, 3, 7);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(labels.count(), 0);

    // Emitted by hand, with no cell changed, to get one range that starts in shown row 1 and ends
    // in hidden row 6.
    emit table->dataChanged(table->index(1, 1), table->index(6, 3));
    QCOMPARE(changed.count(), 1);
    // Indexes compare equal only within the same model, so this also shows that the range was
    // translated from the table's indexes to those of the header rows.
    QCOMPARE(changed.at(0).at(0).toModelIndex(), rows.index(1, 1));
    QCOMPARE(changed.at(0).at(1).toModelIndex(), rows.index(1, 3));
    emit table->headerDataChanged(Qt::Vertical, 0, 7);
    emit table->headerDataChanged(Qt::Horizontal, 2, 3);
    QCOMPARE(labels.count(), 2);
    // Row labels 0 to 7 arrive cut to 0 to 1. Column labels 2 to 3 pass unchanged, as the limit
    // applies to rows alone.
    QCOMPARE(labels.at(0), (QVariantList {QVariant::fromValue(Qt::Vertical), 0, 1}));
    QCOMPARE(labels.at(1), (QVariantList {QVariant::fromValue(Qt::Horizontal), 2, 3}));
}

QTEST_MAIN(TestHeaderRowsModel)
#include "tst_headerrowsmodel.moc"
