#include <QtTest/QtTest>

#include "tableopsfixture.h"

// The column lookup operation: a source model joined into the fixture's table
// by key texts, one undo step or none.

class TestColumnLookupOp : public QObject {
    Q_OBJECT

private slots:
    void lookup_data();
    void lookup();
};

// Destination "key,val" rows a/x, b/y, c/z, d/w; source rows key/one/two, then
// a/1/p, b/2/q, a/3/r, e/9/s.
void TestColumnLookupOp::lookup_data()
{
    QTest::addColumn<int>("source_key");
    QTest::addColumn<QList<int>>("source_values");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("insert");
    QTest::addColumn<QString>("mismatch");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QStringList>("cells");
    QStringList const unchanged {"key|val", "a|x", "b|y", "c|z", "d|w"};
    QTest::newRow("last repeat of a key wins, unknown key left alone")
        << 0 << QList<int> {1} << 0 << 1 << false << "" << 1 << QStringList {"key|one", "a|3", "b|2", "c|z", "d|w"};
    QTest::newRow("insert two columns") << 0 << QList<int> {1, 2} << 0 << 1 << true << "" << 1
                                        << QStringList {"key|one|two|val", "a|3|r|x", "b|2|q|y", "c|||z", "d|||w"};
    QTest::newRow("mismatch text for keys the source lacks")
        << 0 << QList<int> {1} << 0 << 1 << false << "-" << 1 << QStringList {"key|one", "a|3", "b|2", "c|-", "d|-"};
    QTest::newRow("no match, no step") << 2 << QList<int> {1} << 0 << 1 << false << "" << 0 << unchanged;
    QTest::newRow("source column out of range") << 0 << QList<int> {7} << 0 << 1 << false << "" << 0 << unchanged;
    QTest::newRow("concealed source column") << 0 << QList<int> {-1} << 0 << 1 << false << "" << 0 << unchanged;
    QTest::newRow("no value column") << 0 << QList<int> {} << 0 << 1 << false << "" << 0 << unchanged;
    QTest::newRow("negative destination key") << 0 << QList<int> {1} << -1 << 1 << false << "" << 0 << unchanged;
}

void TestColumnLookupOp::lookup()
{
    QFETCH(int, source_key);
    QFETCH(QList<int>, source_values);
    QFETCH(int, key);
    QFETCH(int, value);
    QFETCH(bool, insert);
    QFETCH(QString, mismatch);
    QFETCH(int, steps);
    QFETCH(QStringList, cells);
    TableOpsFixture f;
    QVERIFY(f.load("key,val\na,x\nb,y\nc,z\nd,w\n"));
    auto source = FilledModel::make({"key|one|two", "a|1|p", "b|2|q", "a|3|r", "e|9|s"});
    std::vector<int> const values(source_values.begin(), source_values.end());
    CHECK_ONE_STEP(f, steps, f.view().columnLookup(source.get(), source_key, values, key, value, insert, mismatch));
    QCOMPARE(f.cells(), cells);
}

QTEST_MAIN(TestColumnLookupOp)
#include "tst_columnlookup.moc"
