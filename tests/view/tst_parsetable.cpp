#include <malloc.h>

#include <QtGui/QUndoStack>
#include <QtTest/QtTest>

#include "tableopsfixture.h"
#include "weighedstep.h"

// Parsing the texts of selected cells as tables: one undo step (a macro of
// the column insertions and the writes) that undo takes back whole.
class TestParseTable : public QObject {
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void longCellParsedWhole();
    void selectionWithoutCellsOpensNoMacro();
    void weighedFigureNearThePeak_data();
    void weighedFigureNearThePeak();
};

void TestParseTable::parse_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<bool>("insert");
    QTest::addColumn<QStringList>("cells");

    QTest::newRow("insert") << QByteArray("\"a,b\",x\n") << "c0.0*"
                            << "Delimiter"
                            << "," << true << QStringList {"a|b|x"};
    QTest::newRow("overwrite") << QByteArray("\"a,b\",x\n") << "c0.0*"
                               << "Delimiter"
                               << "," << false << QStringList {"a|b"};
    QTest::newRow("two lines in one cell") << QByteArray("\"a,b\nc,d\",x\ny,z\n") << "c0.0*"
                                           << "Delimiter"
                                           << "," << false << QStringList {"a|b", "y|z"};
    QTest::newRow("Markdown detected over three cells")
        << QByteArray("| h1 | h2 |,x\n| --- | --- |,y\n| a | b |,z\n") << "k0.0*0"
        << "Auto-Detect Format"
        << "" << false << QStringList {"h1|h2", "a|b", "|"};
    QTest::newRow("Markdown detected, columns inserted")
        << QByteArray("| h1 | h2 |,x\n| --- | --- |,y\n| a | b |,z\n") << "k0.0*0"
        << "Auto-Detect Format"
        << "" << true << QStringList {"h1|h2|x", "a|b|y", "||z"};
    QTest::newRow("blocks of 3 and 2 columns")
        << QByteArray("\"1;2;3\",p,q,r\nkeep,s,t,u\n\"4;5\",v,w,x\n") << "c0.0* c2.0"
        << "Delimiter"
        << ";" << false << QStringList {"1|2|3|r", "keep|s|t|u", "4|5||x"};
    QTest::newRow("two adjacent columns, insert") << QByteArray("\"a b\",\"c d\",z\n") << "c0.0* c0.1"
                                                  << "Delimiter"
                                                  << " " << true << QStringList {"a|b|c|d|z"};
    QTest::newRow("two adjacent columns, overwrite") << QByteArray("\"a b\",\"c d\",z\n") << "c0.0* c0.1"
                                                     << "Delimiter"
                                                     << " " << false << QStringList {"a|c|d"};
    QTest::newRow("quotes removed") << QByteArray("\"\"\"q\"\"\"\n\"\"\"r s\"\"\"\n") << "k0.0*0"
                                    << "Auto-Detect Format"
                                    << "" << false << QStringList {"q", "r s"};
    QTest::newRow("HTML detected") << QByteArray("<table><tr><td>1</td><td>2</td></tr></table>,x\n") << "c0.0*"
                                   << "Auto-Detect Format"
                                   << "" << false << QStringList {"1|2"};
    QTest::newRow("empty source cells write an empty rectangle") << QByteArray("\"a,b\",x\n,y\n") << "k0.0*0"
                                                                 << "Delimiter"
                                                                 << "," << false << QStringList {"a|b", "|"};
    QTest::newRow("delimiter beyond Latin-1")
        << QByteArray("\"1\xe2\x80\xa2"
                      "2\",x\n")
        << "c0.0*"
        << "Delimiter" << QStringLiteral("\u2022") << false << QStringList {"1|2"};
    QTest::newRow("unknown format") << QByteArray("\"a,b\",x\n") << "c0.0*"
                                    << "CSV"
                                    << "," << false << QStringList {"|x"};
}

void TestParseTable::parse()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, selection);
    QFETCH(QString, format);
    QFETCH(QString, delimiter);
    QFETCH(bool, insert);
    QFETCH(QStringList, cells);
    TableOpsFixture fx;
    QVERIFY(fx.load(csv));
    fx.select(selection);
    CHECK_ONE_STEP(fx, 1, fx.view().parseSelectedCellContentsAsTable(format, delimiter, insert));
    QCOMPARE(fx.cells(), cells);
    QCOMPARE(fx.stack().text(fx.stack().count() - 1), QStringLiteral("Parse Selected Cell Contents as Table"));
    QCOMPARE(fx.selection(), selection);
}

// The stored text is parsed, not the display text that a cell over 4,096
// characters is cut to.
void TestParseTable::longCellParsedWhole()
{
    const QByteArray long_text(5000, 'L');
    TableOpsFixture fx;
    QVERIFY(fx.load(long_text + ";tail,x\n"));
    CHECK_ONE_STEP(fx, 1, fx.view().parseSelectedCellContentsAsTable("Delimiter", ";", true));
    QCOMPARE(fx.cells(), (QStringList {QString::fromLatin1(long_text) + "|tail|x"}));
}

void TestParseTable::selectionWithoutCellsOpensNoMacro()
{
    TableOpsFixture fx;
    QVERIFY(fx.load("a,b\nc,d\n"));
    // A column range that starts below the last row covers no cell.
    fx.select(QStringLiteral("k5.0*0"));
    int const index = fx.stack().index();
    CHECK_ONE_STEP(fx, 0, fx.view().parseSelectedCellContentsAsTable("Delimiter", ",", true));
    QCOMPARE(fx.stack().index(), index);
    QCOMPARE(fx.stack().count(), 0);
}

void TestParseTable::weighedFigureNearThePeak_data()
{
    QTest::addColumn<bool>("scattered");
    QTest::newRow("whole table") << false;
    QTest::newRow("scattered blocks") << true;
}

// What a parse weighs before it builds anything covers what it takes and not
// more than twice that: refused with room for a little less than its
// measured peak, done with room for twice it.
void TestParseTable::weighedFigureNearThePeak()
{
    QFETCH(bool, scattered);
    int const rows = 20'000;
    QByteArray const csv = generatedTable(rows, 10);
    auto prepare = [&](TableOpsFixture& fx) {
        if (!fx.load(csv))
            return false;
        if (!scattered) {
            fx.view().selectEntireTable();
            return true;
        }
        fx.selectScatteredBlocks(rows);
        return true;
    };
    auto parse = [](TableView& view) {
        view.parseSelectedCellContentsAsTable(QStringLiteral("Auto-Detect Format"), QString(), true);
    };
    // Large blocks always come fresh from the system, so that pages an
    // earlier step freed do not hide this one's growth.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    CHECK_WEIGHED_NEAR_THE_PEAK(prepare, parse, WeighedStep::Bounds {std::int64_t(4) << 20});
}

QTEST_MAIN(TestParseTable)
#include "tst_parsetable.moc"
