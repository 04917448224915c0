#include <malloc.h>

#include <random>

#include <QtGui/QUndoStack>
#include <QtTest/QtTest>

#include "columnrowsswap.h"
#include "memoryguard.h"
#include "msgbox.h"
#include "randomtables.h"
#include "stepturn.h"
#include "tableopsfixture.h"
#include "waitbeginhook.h"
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
    void builtRowsAsCellByCell_data();
    void builtRowsAsCellByCell();
    void selectionToldAsCellByCell_data();
    void selectionToldAsCellByCell();
    void largeTableBesideTheWindow_data();
    void largeTableBesideTheWindow();
    void cleanup();
};

void TestParseTable::cleanup()
{
    ColumnRowsSwap::setRowsFrom(TableData::kOffThreadRows);
    MemoryGuard::setAvailableBytesForTesting(-1);
    MsgBox::setAnswerer({});
}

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
    QTest::addColumn<int>("rows");
    // Each cell's text four cells apart by semicolons.
    QTest::addColumn<bool>("split");
    QTest::newRow("whole table") << false << 20'000 << false;
    QTest::newRow("scattered blocks") << true << 20'000 << false;
    // Parsed and built beside the window.
    QTest::newRow("whole large table") << false << TableData::kOffThreadRows + 4'000 << false;
    QTest::newRow("scattered blocks of a large table") << true << TableData::kOffThreadRows + 10'000 << false;
    // Written cell by cell, four cells for each selected one.
    QTest::newRow("scattered blocks, each cell parsed into four") << true << 6'000 << true;
}

// What a parse weighs before it builds anything covers what it takes and not
// more than twice that: refused with room for a little less than its
// measured peak, done with room for twice it.
void TestParseTable::weighedFigureNearThePeak()
{
    QFETCH(bool, scattered);
    QFETCH(int, rows);
    QFETCH(bool, split);
    QByteArray csv = split ? QByteArray() : generatedTable(rows, 10);
    for (int row = 0; split && row < rows; ++row) {
        for (int col = 0; col < 10; ++col)
            csv += (col > 0 ? "," : "") + QByteArray::number(row) + ";p;q;" + QByteArray::number(col);
        csv += '\n';
    }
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
    // The parse beside the window builds in a thread's heap, which may still
    // hold pages an earlier row freed: give them back first.
    malloc_trim(0);
    CHECK_WEIGHED_NEAR_THE_PEAK(prepare, parse, WeighedStep::Bounds {std::int64_t(4) << 20});
}

namespace {

// A random table whose cells parse into one or more cells in each format:
// delimited texts, Markdown and HTML rows, some not UTF-8 at all, some
// empty, rows of several lengths.
QByteArray randomParseTable(std::mt19937& random, int rows, int cols)
{
    static char const* const texts[] = {"",
                                        "a",
                                        "b;c",
                                        "d e",
                                        "f;g h",
                                        "x\xffy;z",
                                        "| m | n |",
                                        "| --- | --- |",
                                        "<table><tr><td>1</td><td>2</td></tr></table>",
                                        "1;2;3",
                                        "\xc3\xa9 q",
                                        "k,l",
                                        "\"r\";s"};
    QByteArray csv;
    for (int row = 0; row < rows; ++row) {
        int const width = random() % 4 == 0 ? 1 + int(random() % cols) : cols;
        for (int col = 0; col < width; ++col) {
            if (col > 0)
                csv += ',';
            QByteArray text(texts[random() % std::size(texts)]);
            if (text.contains(',') || text.contains('"'))
                text = '"' + text.replace("\"", "\"\"") + '"';
            csv += text;
        }
        csv += '\n';
    }
    return csv;
}

} // namespace

void TestParseTable::builtRowsAsCellByCell_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<bool>("insert");
    // A hidden column and a filter on the rows.
    QTest::addColumn<bool>("concealed");
    // Empty lines shown after the table, where cells may be selected too.
    QTest::addColumn<bool>("empty_lines");
    struct Format {
        char const* format;
        char const* delimiter;
    };
    for (Format const f : {Format {"Delimiter", ";"}, Format {"Delimiter", " "}, Format {"Auto-Detect Format", ""},
                           Format {"Markdown", ""}, Format {"HTML", ""}}) {
        for (bool const insert : {true, false}) {
            for (bool const concealed : {false, true}) {
                QTest::newRow(qPrintable(QStringLiteral("%1 '%2' %3%4")
                                             .arg(QLatin1String(f.format), QLatin1String(f.delimiter),
                                                  insert ? QStringLiteral("insert") : QStringLiteral("overwrite"),
                                                  concealed ? QStringLiteral(", concealed") : QString())))
                    << QString::fromLatin1(f.format) << QString::fromLatin1(f.delimiter) << insert << concealed
                    << false;
            }
        }
    }
    for (Format const f : {Format {"Delimiter", ";"}, Format {"Auto-Detect Format", ""}}) {
        for (bool const insert : {true, false}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 '%2' %3, empty lines shown")
                                         .arg(QLatin1String(f.format), QLatin1String(f.delimiter),
                                              insert ? QStringLiteral("insert") : QStringLiteral("overwrite"))))
                << QString::fromLatin1(f.format) << QString::fromLatin1(f.delimiter) << insert << false << true;
        }
    }
}

// A parse that builds the table's new rows beside the window and swaps them
// in (as on a large table) leaves, on small random tables, the same stored
// bytes (those that are not UTF-8 too), stored size, selection, filters and
// concealed lines as the parse that inserts the columns and writes each
// cell; so do its undo and its redo. Where nothing is concealed it is one
// command of its own, not the macro of inserts and writes.
void TestParseTable::builtRowsAsCellByCell()
{
    QFETCH(QString, format);
    QFETCH(QString, delimiter);
    QFETCH(bool, insert);
    QFETCH(bool, concealed);
    QFETCH(bool, empty_lines);
    std::mt19937 random(20261217);
    for (int round = 0; round < 50; ++round) {
        int const rows = 2 + int(random() % 8);
        int const cols = 2 + int(random() % 5);
        QByteArray const csv = randomParseTable(random, rows, cols);
        TableOpsFixture by_cell;
        TableOpsFixture built;
        for (TableOpsFixture* fx : {&by_cell, &built}) {
            QVERIFY(fx->load(csv));
            if (concealed) {
                fx->model().setAndApplyHiddenColsList({cols - 1});
                fx->filterColumn(0, QStringLiteral("a"));
            }
            if (empty_lines) {
                fx->view().setNumBufferRows(2);
                fx->view().setNumBufferCols(2);
                fx->model().enforceTableSize();
            }
        }
        // Single cells, whole columns and blocks, the main cell in the first
        // range.
        RangeVector const selection =
            RandomTables::selection(random, std::max(by_cell.model().rowCount(), 1), by_cell.model().columnCount(),
                                    {.ranges = 3, .block_rows = 4, .rows_and_cuts = false});
        for (TableOpsFixture* fx : {&by_cell, &built}) {
            RangeVector ranges = selection;
            fx->model().setSelection(ranges, true);
        }
        QString const where =
            QStringLiteral("round %1: %2 selection %3")
                .arg(round)
                .arg(QString::fromLatin1(csv.toPercentEncoding()), ModelTest::formatRanges(selection));
        ColumnRowsSwap::setRowsFrom(TableData::kOffThreadRows);
        by_cell.view().parseSelectedCellContentsAsTable(format, delimiter, insert);
        ColumnRowsSwap::setRowsFrom(0);
        built.view().parseSelectedCellContentsAsTable(format, delimiter, insert);
        ColumnRowsSwap::setRowsFrom(TableData::kOffThreadRows);
        QCOMPARE(built.stack().count(), by_cell.stack().count());
        if (by_cell.stack().count() == 0)
            continue;
        if (!concealed)
            QVERIFY2(built.stack().command(0)->childCount() == 0, qPrintable(where));
        QString const difference = RandomTables::firstDifferenceOverUndoRedo(by_cell, built);
        if (!difference.isEmpty())
            QFAIL(qPrintable(where + difference));
    }
}

void TestParseTable::selectionToldAsCellByCell_data()
{
    QTest::addColumn<bool>("insert");
    QTest::newRow("insert") << true;
    QTest::newRow("overwrite") << false;
}

// The whole table selected (open to its end, as Ctrl+A selects it, which the
// random selections above never are): a parse that builds the rows leaves
// the same selection, counting the same cells of the grown table, as the
// parse that writes each cell, after the step, its undo and its redo.
void TestParseTable::selectionToldAsCellByCell()
{
    QFETCH(bool, insert);
    TableOpsFixture by_cell;
    TableOpsFixture built;
    QStringList seen[2];
    for (int i = 0; i < 2; ++i) {
        TableOpsFixture& fx = i == 0 ? by_cell : built;
        QVERIFY(fx.load("a;b;c,x\nd;e,y\nf,z\n"));
        fx.view().selectEntireTable();
        auto note = [&](QString const& when) {
            RangeSize const size = fx.model().getSelectionSize();
            seen[i] << QStringLiteral("%1: %2 %3x%4, %5 cells, table %6x%7")
                           .arg(when, fx.selection())
                           .arg(size.rect_rows)
                           .arg(size.rect_cols)
                           .arg(fx.model().numSelectedCells())
                           .arg(fx.model().rowCountModel())
                           .arg(fx.model().columnCountModel());
        };
        ColumnRowsSwap::setRowsFrom(i == 0 ? TableData::kOffThreadRows : 0);
        fx.view().parseSelectedCellContentsAsTable(QStringLiteral("Delimiter"), ";", insert);
        ColumnRowsSwap::setRowsFrom(TableData::kOffThreadRows);
        note(QStringLiteral("step"));
        fx.view().undo();
        note(QStringLiteral("undo"));
        fx.view().redo();
        note(QStringLiteral("redo"));
    }
    // One command of its own, not the macro of inserts and writes.
    QCOMPARE(built.stack().command(0)->childCount(), 0);
    QCOMPARE(seen[1], seen[0]);
}

namespace {

constexpr int kLargeRows = TableData::kOffThreadRows + TableData::kOffThreadRows / 5;

// Cells that parse with ";" into two, one (not UTF-8) and two cells.
QByteArray largeParseTable()
{
    QByteArray csv;
    csv.reserve(kLargeRows * 24);
    for (int row = 0; row < kLargeRows; ++row)
        csv += "r;" + QByteArray::number(row) + ",b\xff,p q;s,d\n";
    return csv;
}

} // namespace

void TestParseTable::largeTableBesideTheWindow_data()
{
    QTest::addColumn<bool>("insert");
    QTest::addColumn<bool>("scattered");
    // The first two rows after the parse.
    QTest::addColumn<QStringList>("cells");
    QString const odd = QStringLiteral("b\uFFFD");
    QTest::newRow("whole, insert") << true << false
                                   << QStringList {"r|0|" + odd + "|p q|s|d", "r|1|" + odd + "|p q|s|d"};
    QTest::newRow("whole, overwrite") << false << false << QStringList {"r|" + odd + "|p q|d", "r|" + odd + "|p q|d"};
    QTest::newRow("scattered, insert") << true << true
                                       << QStringList {"r;0||" + odd + "|p q;s||d", "r|1|" + odd + "|p q;s||d"};
    QTest::newRow("scattered, overwrite") << false << true << QStringList {"r;0|" + odd + "|p q;s|d", "r|1|p q;s|d"};
}

// On a large table the parse reads and builds beside the window, with
// progress and Cancel: a stop, and a refusal for want of memory, leave the
// cells, the selection and the undo stack as they were; the parse done is
// one step that undo and redo take back and put in again whole.
void TestParseTable::largeTableBesideTheWindow()
{
    QFETCH(bool, insert);
    QFETCH(bool, scattered);
    QFETCH(QStringList, cells);
    TableOpsFixture fx;
    QVERIFY(fx.load(largeParseTable()));
    if (scattered) {
        auto block = [](int row, int col, int end_row, int end_col) {
            Range range(row, col, RangeIndexType::MODEL);
            range.type = RangeType::TABLE;
            range.end_row = end_row;
            range.end_col = end_col;
            return range;
        };
        RangeVector ranges {block(1, 0, kLargeRows / 3, 0), block(kLargeRows / 2, 2, kLargeRows - 2, 3)};
        ranges.front().has_main_cell = true;
        ranges.front().main_cell_row = 0;
        ranges.front().main_cell_col = 0;
        fx.model().setSelection(ranges, true);
    } else {
        fx.view().selectEntireTable();
    }
    auto parse = [&] { fx.view().parseSelectedCellContentsAsTable(QStringLiteral("Delimiter"), ";", insert); };
    {
        WaitBeginHook stop([] { WaitProgress::stop(); });
        CHECK_ONE_STEP(fx, 0, parse());
        QVERIFY(stop.ran());
    }
    QVERIFY(!fx.model().isWorkerJobRunning());
    {
        QStringList told;
        MsgBox::setAnswerer([&told](MsgBox& box) {
            told << box.text();
            return box.button(QMessageBox::Ok);
        });
        MemoryGuard::setAvailableBytesForTesting(std::int64_t(1) << 20);
        CHECK_ONE_STEP(fx, 0, parse());
        MemoryGuard::setAvailableBytesForTesting(-1);
        MsgBox::setAnswerer({});
        QCOMPARE(told.size(), 1);
    }
    StepTurn seen;
    CHECK_ONE_STEP(fx, 1, seen = firstTurnDuring(fx.model(), parse));
    QVERIFY(seen.during);
    QVERIFY(seen.busy);
    QVERIFY(seen.stoppable);
    QCOMPARE(seen.progress, QStringLiteral("Parsing the cells..."));
    QVERIFY(!WaitProgress::isActive());
    QCOMPARE(fx.cells().mid(0, 2), cells);
    QCOMPARE(fx.stack().text(fx.stack().count() - 1), QStringLiteral("Parse Selected Cell Contents as Table"));
}

QTEST_MAIN(TestParseTable)
#include "tst_parsetable.moc"
