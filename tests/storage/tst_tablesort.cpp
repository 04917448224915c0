#include <QtTest/QtTest>

#include <functional>
#include <optional>
#include <random>

#include "addresslimit.h"
#include "memoryguard.h"
#include "naturalcompare.h"
#include "storagetestutil.h"
#include "tabledata.h"
#include "tabledataworker.h"

using namespace StorageTest;

namespace {

// A table given as one text per row, cells separated by ",". An empty text is
// a row with no stored cells; a trailing "," stores a trailing empty cell.
void fill(EditableDataContainer& c, QStringList const& rows)
{
    for (int r = 0; r < rows.size(); ++r) {
        if (rows[r].isEmpty())
            continue;
        std::vector<std::vector<char>> cells;
        for (QString const& cell : rows[r].split(QLatin1Char(',')))
            cells.push_back(bytes(cell.toUtf8()));
        c.setRow(r, cells);
    }
    int cols = 0;
    for (QString const& row : rows)
        cols = std::max(cols, int(row.split(QLatin1Char(',')).size()));
    c.resizeRows(int(rows.size()));
    c.resizeCols(std::max(c.numCols(), cols));
}

// The stored rows back as texts in the form fill takes, stored length and all.
QStringList rowsOf(EditableDataContainer const& c)
{
    QStringList rows;
    for (int r = 0; r < c.numRows(); ++r) {
        QStringList cells;
        if (r < c.numStoredRows()) {
            for (auto const& cell : c.storedRow(r).toVectors())
                cells << QString::fromUtf8(cell.data(), qsizetype(cell.size()));
        }
        rows << cells.join(QLatin1Char(','));
    }
    return rows;
}

TableDataWorker::Source sourceOf(EditableDataContainer const& c, bool caseSensitive = true, bool transposed = false)
{
    TableDataWorker::Source source;
    source.container = &c;
    source.case_sensitive = caseSensitive;
    source.transposed = transposed;
    return source;
}

// Column `col` of every row as the view sees the table, "_" for empty, rows
// joined by "|".
QString column(TableData const& table, int col)
{
    QStringList cells;
    for (int r = 0; r < table.numRawRows(false); ++r) {
        QString const cell = table.getValueRaw(r, col).toString();
        cells << (cell.isEmpty() ? QStringLiteral("_") : cell);
    }
    return cells.join(QLatin1Char('|'));
}

QByteArray savedBytes(TableData& table, QString const& path)
{
    return table.saveCSV(path, false, false) ? readFile(path) : QByteArray();
}

struct CancelFlag {
    std::shared_ptr<bool> flag = std::make_shared<bool>(true);
    std::shared_ptr<QMutex> mutex = std::make_shared<QMutex>();
};

} // namespace

using Order = std::vector<int>;
using Type = TableData::DataContainerType;

class TestTableSort : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString writeTable(QString const& name, QByteArray const& content)
    {
        QString const path = m_dir.filePath(name);
        return writeFile(path, content) ? path : QString();
    }

private slots:
    // Orders computed by the worker and applied to the stored rows or columns.
    void sortLines_data()
    {
        QTest::addColumn<QStringList>("table");
        QTest::addColumn<Axis>("axis");
        QTest::addColumn<int>("key");
        QTest::addColumn<SortType>("type");
        QTest::addColumn<int>("headers");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QStringList>("sorted");

        auto const up = SortType::ASCENDING;
        auto const down = SortType::DESCENDING;
        auto const rows = Axis::VERTICAL;
        auto const cols = Axis::HORIZONTAL;
        QStringList const mixed {"10,a", "9,b", ",c", "x2,d", "x10,e", "-1.5,f"};
        QTest::newRow("numbers and texts ascending, empty last")
            << mixed << rows << 0 << up << 0 << true << QStringList {"-1.5,f", "9,b", "10,a", "x2,d", "x10,e", ",c"};
        QTest::newRow("descending is the exact reverse, empty first")
            << mixed << rows << 0 << down << 0 << true << QStringList {",c", "x10,e", "x2,d", "10,a", "9,b", "-1.5,f"};
        QStringList const numbers {"10,a", "9,b", ",c", "1e1,d", "-2,e", "2.5,f"};
        QTest::newRow("numbers only ascending, equal values keep order")
            << numbers << rows << 0 << up << 0 << true << QStringList {"-2,e", "2.5,f", "9,b", "10,a", "1e1,d", ",c"};
        QTest::newRow("numbers only descending")
            << numbers << rows << 0 << down << 0 << true << QStringList {",c", "10,a", "1e1,d", "9,b", "2.5,f", "-2,e"};
        QTest::newRow("header row stays") << QStringList {"n,h", "3,a", "1,b", "2,c"} << rows << 0 << up << 1 << true
                                          << QStringList {"n,h", "1,b", "2,c", "3,a"};
        QTest::newRow("every line a header: nothing moves")
            << QStringList {"3", "1", "2"} << rows << 0 << up << 3 << true << QStringList {"3", "1", "2"};
        QTest::newRow("more headers than lines: nothing moves")
            << QStringList {"3", "1"} << rows << 0 << up << 5 << true << QStringList {"3", "1"};
        QTest::newRow("equal keys keep their order ascending")
            << QStringList {"b,1", "a,2", "b,3", "a,4"} << rows << 0 << up << 0 << true
            << QStringList {"a,2", "a,4", "b,1", "b,3"};
        QTest::newRow("equal keys keep their order descending")
            << QStringList {"b,1", "a,2", "b,3", "a,4"} << rows << 0 << down << 0 << true
            << QStringList {"b,1", "b,3", "a,2", "a,4"};
        QTest::newRow("case-insensitive: case differences tie")
            << QStringList {"b,1", "B,2", "a,3", "A,4"} << rows << 0 << up << 0 << false
            << QStringList {"a,3", "A,4", "b,1", "B,2"};
        QTest::newRow("case-insensitive descending keeps tie order")
            << QStringList {"b,1", "B,2", "a,3", "A,4"} << rows << 0 << down << 0 << false
            << QStringList {"b,1", "B,2", "a,3", "A,4"};
        QTest::newRow("ragged rows, short rows have empty keys")
            << QStringList {"z", "p,2,x", "", "q,1", "r"} << rows << 1 << up << 0 << true
            << QStringList {"q,1", "p,2,x", "z", "", "r"};
        QTest::newRow("columns by a key row")
            << QStringList {"c,a,b", "1,2,3"} << cols << 0 << up << 0 << true << QStringList {"a,b,c", "2,3,1"};
        QTest::newRow("columns with a header column")
            << QStringList {"k,c,a,b", "0,1,2,3"} << cols << 0 << up << 1 << true << QStringList {"k,a,b,c", "0,2,3,1"};
        // The key row stores two of four cells: the columns it leaves out
        // have empty keys and so come first when descending.
        QTest::newRow("descending by a short key row moves every column")
            << QStringList {"a,b", "1,2,3,4"} << cols << 0 << down << 0 << true << QStringList {",,b,a", "3,4,2,1"};
    }

    void sortLines()
    {
        QFETCH(QStringList, table);
        QFETCH(Axis, axis);
        QFETCH(int, key);
        QFETCH(SortType, type);
        QFETCH(int, headers);
        QFETCH(bool, caseSensitive);
        QFETCH(QStringList, sorted);

        EditableDataContainer c;
        fill(c, table);
        QStringList const before = rowsOf(c);
        TableDataWorker worker;
        Order order;
        QVERIFY(worker.computeSortIndexes(order, key, axis, type, headers, sourceOf(c, caseSensitive)));
        bool const byRows = axis == Axis::VERTICAL;
        QCOMPARE(int(order.size()), byRows ? c.numRows() : c.numCols());
        QVERIFY(byRows ? worker.permuteRows(c, order) : TableDataWorker::permuteCols(c, order));
        QCOMPARE(rowsOf(c), sorted);

        // The inverse restores every stored row exactly, short rows included.
        Order const inverse = TableDataWorker::inverseOrder(order);
        QVERIFY(byRows ? worker.permuteRows(c, inverse) : TableDataWorker::permuteCols(c, inverse));
        if (byRows)
            QCOMPARE(rowsOf(c), before);
        else
            QCOMPARE(cells(c, EncodingType::UTF_8), [&] {
                EditableDataContainer original;
                fill(original, table);
                return cells(original, EncodingType::UTF_8);
            }());
    }

    void keyLineWithoutCells()
    {
        EditableDataContainer c;
        fill(c, {"b,1", "", "a,2"});
        TableDataWorker worker;
        Order order {7};
        // A key row without stored cells, and one past the table.
        QVERIFY(!worker.computeSortIndexes(order, 1, Axis::HORIZONTAL, SortType::ASCENDING, 0, sourceOf(c)));
        QVERIFY(order.empty());
        QVERIFY(!worker.computeSortIndexes(order, 9, Axis::HORIZONTAL, SortType::ASCENDING, 0, sourceOf(c)));
        QVERIFY(order.empty());
        // Applying the empty order changes nothing.
        QVERIFY(worker.permuteRows(c, order));
        QCOMPARE(rowsOf(c), (QStringList {"b,1", "", "a,2"}));
    }

    void transposedTableReadsTheStoredRow()
    {
        // Presented rows are stored columns: a row sort by presented column 1
        // reads stored row 1 and orders the stored columns.
        EditableDataContainer c;
        fill(c, {"a,b,c", "3,1,2"});
        TableDataWorker worker;
        Order order;
        QVERIFY(worker.computeSortIndexes(order, 1, Axis::VERTICAL, SortType::ASCENDING, 0, sourceOf(c, true, true)));
        QCOMPARE(order, (Order {2, 0, 1}));
    }

    void invalidOrdersAreRefused_data()
    {
        QTest::addColumn<Order>("order");
        QTest::addColumn<bool>("permutation");
        QTest::newRow("repeated entry") << Order {0, 0, 2} << false;
        QTest::newRow("entry out of range") << Order {0, 1, 3} << false;
        QTest::newRow("negative entry") << Order {-1, 1, 0} << false;
        QTest::newRow("longer than the table") << Order {1, 0, 2, 3} << true;
    }

    void invalidOrdersAreRefused()
    {
        QFETCH(Order, order);
        QFETCH(bool, permutation);
        EditableDataContainer c;
        fill(c, {"a,1", "b,2", "c,3"});
        TableDataWorker worker;
        QVERIFY(!worker.permuteRows(c, order));
        QVERIFY(!TableDataWorker::permuteCols(c, order));
        QCOMPARE(rowsOf(c), (QStringList {"a,1", "b,2", "c,3"}));
        QCOMPARE(TableDataWorker::inverseOrder(order).empty(), !permutation);
    }

    void rowsPastTheStoredOnesMove()
    {
        // Rows counted but not stored are empty rows and sort last.
        EditableDataContainer c;
        fill(c, {"", "b", "a"});
        c.resizeRows(5);
        TableDataWorker worker;
        Order order;
        QVERIFY(worker.computeSortIndexes(order, 0, Axis::VERTICAL, SortType::DESCENDING, 0, sourceOf(c)));
        QVERIFY(worker.permuteRows(c, order));
        QCOMPARE(c.numRows(), 5);
        QCOMPARE(rowsOf(c), (QStringList {"", "", "", "b", "a"}));
        QVERIFY(worker.permuteRows(c, TableDataWorker::inverseOrder(order)));
        QCOMPARE(rowsOf(c), (QStringList {"", "b", "a", "", ""}));
        QCOMPARE(c.numStoredRows(), 3);
    }

    void randomTablesRoundTrip()
    {
        // Ragged rows of random texts, numbers and empties: sorting by every
        // column both ways and unsorting gives back the stored rows exactly.
        std::mt19937 random(7);
        QStringList const pieces {"", "a", "B", "b10", "b9", "007", "1.5", "-3", "x y", "é", "10"};
        for (int round = 0; round < 20; ++round) {
            QStringList table;
            int const rowCount = 1 + int(random() % 40);
            for (int r = 0; r < rowCount; ++r) {
                QStringList cells;
                int const n = int(random() % 5);
                for (int k = 0; k < n; ++k)
                    cells << pieces[int(random() % pieces.size())];
                table << cells.join(QLatin1Char(','));
            }
            EditableDataContainer c;
            fill(c, table);
            QStringList const before = rowsOf(c);
            TableDataWorker worker;
            for (int key = 0; key < 4; ++key) {
                for (SortType type : {SortType::ASCENDING, SortType::DESCENDING}) {
                    Order order;
                    QVERIFY(worker.computeSortIndexes(order, key, Axis::VERTICAL, type, int(random() % 3),
                                                      sourceOf(c, bool(random() % 2))));
                    QVERIFY(worker.permuteRows(c, order));
                    QVERIFY(worker.permuteRows(c, TableDataWorker::inverseOrder(order)));
                    QCOMPARE(rowsOf(c), before);
                }
            }
        }
    }

    void sameOrderAsTheNaturalComparison_data()
    {
        QTest::addColumn<QStringList>("pieces");
        QTest::newRow("numbers") << QStringList {"", "1", "10", "1e1", "-3", "2.5", "+7", "0.5", "1.0"};
        QTest::newRow("texts") << QStringList {"",   "a", "B",      "b",   "file2", "file10", "x y",
                                               "10", "9", "\u00e9", "007", "07",    "A b"};
    }

    void sameOrderAsTheNaturalComparison()
    {
        // Whatever shortcuts the sort takes, its order is the stable sort of
        // the texts by the natural comparison.
        QFETCH(QStringList, pieces);
        std::mt19937 random(11);
        for (int round = 0; round < 40; ++round) {
            QStringList texts;
            for (int r = 0; r < 1 + int(random() % 60); ++r)
                texts << pieces[int(random() % pieces.size())];
            bool const caseSensitive = round % 2 == 0;
            bool const descending = round % 4 >= 2;
            EditableDataContainer c;
            fill(c, texts);
            TableDataWorker worker;
            Order order;
            QVERIFY(worker.computeSortIndexes(order, 0, Axis::VERTICAL,
                                              descending ? SortType::DESCENDING : SortType::ASCENDING, 0,
                                              sourceOf(c, caseSensitive)));
            Order expected(texts.size());
            std::iota(expected.begin(), expected.end(), 0);
            std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
                QString const x = caseSensitive ? texts[a] : texts[a].toLower();
                QString const y = caseSensitive ? texts[b] : texts[b].toLower();
                return Utilities::qStringCompare(x, y, descending);
            });
            QCOMPARE(TableDataWorker::inverseOrder(order), expected);
        }
    }

    void cancelLeavesNoOrder()
    {
        EditableDataContainer c;
        QStringList table;
        for (int r = 0; r < 50000; ++r)
            table << QString::number((r * 7919) % 50000);
        fill(c, table);
        TableDataWorker worker;
        CancelFlag cancel;
        worker.setCancelPointers(cancel.flag, cancel.mutex);
        Order order;
        QVERIFY(!worker.computeSortIndexes(order, 0, Axis::VERTICAL, SortType::ASCENDING, 0, sourceOf(c)));
        QVERIFY(order.empty());
        QCOMPARE(rowsOf(c), table);
    }

    // Through TableData: an editable table sorted and unsorted directly and on
    // the sort worker's thread, as rows and, transposed, as stored columns.
    void tableSortAndUnsort_data()
    {
        QTest::addColumn<bool>("async");
        QTest::addColumn<bool>("transposed");
        QTest::addColumn<SortType>("type");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QString>("sorted");

        for (bool async : {false, true}) {
            char const* const how = async ? "worker thread" : "direct";
            for (bool transposed : {false, true}) {
                QByteArray const t = transposed ? ", transposed" : "";
                QTest::addRow("%s%s, ascending, ignoring case", how, t.constData())
                    << async << transposed << SortType::ASCENDING << false << "name|alice|Bob|bob|Carol|Dave";
                QTest::addRow("%s%s, descending, ignoring case", how, t.constData())
                    << async << transposed << SortType::DESCENDING << false << "name|Dave|Carol|Bob|bob|alice";
                QTest::addRow("%s%s, ascending, by case", how, t.constData())
                    << async << transposed << SortType::ASCENDING << true << "name|Bob|Carol|Dave|alice|bob";
            }
        }
    }

    void tableSortAndUnsort()
    {
        QFETCH(bool, async);
        QFETCH(bool, transposed);
        QFETCH(SortType, type);
        QFETCH(bool, caseSensitive);
        QFETCH(QString, sorted);

        // Ragged rows and one header row.
        QByteArray content = "name,score,city\nBob,10,Oslo\nalice,9\nCarol,,Lima,extra\nbob,10,Pune\nDave\n";
        if (transposed)
            content = "name,Bob,alice,Carol,bob,Dave\nscore,10,9,,10\ncity,Oslo,,Lima,Pune\n,,,extra\n";
        TableData table;
        table.loadCSV(writeTable("people.csv", content), false, Type::EDITABLE, ",", ",", EncodingType::UTF_8,
                      ParsingStandard::RFC_4180);
        if (transposed)
            table.toggleTranspose();
        table.setCaseSensitiveSorting(caseSensitive);
        QByteArray const before = savedBytes(table, m_dir.filePath("before.csv"));
        QVERIFY(!before.isEmpty());

        Order order;
        table.getSortIndexes(order, 0, Axis::VERTICAL, type, 1, async);
        QCOMPARE(int(order.size()), 6);
        table.sortRows(order, false, async);
        QCOMPARE(column(table, 0), sorted);
        // Each row went along with its key.
        int const bob = int(sorted.split('|').indexOf("Bob"));
        QCOMPARE(table.getValueRaw(bob, 2).toString(), QStringLiteral("Oslo"));

        table.unsortRows(order, false, async);
        QCOMPARE(savedBytes(table, m_dir.filePath("after.csv")), before);
    }

    void tableSortColumns()
    {
        // Columns by a key row; the key row is shorter than the table.
        TableData table;
        table.loadCSV(writeTable("wide.csv", "b,a\n1,2,3,4\n"), false, Type::EDITABLE, ",", ",", EncodingType::UTF_8,
                      ParsingStandard::RFC_4180);
        QByteArray const before = savedBytes(table, m_dir.filePath("before.csv"));
        Order order;
        table.getSortIndexes(order, 0, Axis::HORIZONTAL, SortType::DESCENDING, 0, false);
        table.sortCols(order, false, false);
        QStringList row;
        for (int c = 0; c < 4; ++c)
            row << table.getValueRaw(1, c).toString();
        QCOMPARE(row, (QStringList {"3", "4", "1", "2"}));
        table.unsortCols(order, false, false);
        QCOMPARE(savedBytes(table, m_dir.filePath("after.csv")), before);
    }

    void readOnlySortsFromStoredOrder()
    {
        TableData table;
        table.loadCSV(writeTable("ro.csv", "k,v\nb,1\na,2\nb,3\na,4\n"), false, Type::READ_ONLY, ",", ",",
                      EncodingType::UTF_8, ParsingStandard::RFC_4180);
        QVERIFY(table.isReadOnly());
        Order first;
        table.getSortIndexes(first, 0, Axis::VERTICAL, SortType::ASCENDING, 1, false);
        QCOMPARE(first, (Order {0, 2, 4, 1, 3})); // view form
        table.sortRows(first, false, false);
        QCOMPARE(column(table, 1), QStringLiteral("v|2|4|1|3"));

        // Sorted again, descending, from the stored order: ties keep the
        // order of the file, not of the view in force.
        Order second;
        table.getSortIndexes(second, 0, Axis::VERTICAL, SortType::DESCENDING, 1, true);
        QCOMPARE(second, (Order {0, 1, 3, 2, 4}));
        table.sortRows(second, false, false);
        QCOMPARE(column(table, 1), QStringLiteral("v|1|3|2|4"));

        // An order that does not name every line is refused.
        Order broken {0, 1};
        table.sortRows(broken, false, false);
        QCOMPARE(column(table, 1), QStringLiteral("v|1|3|2|4"));

        table.unsortRows(second, false, false);
        QCOMPARE(column(table, 1), QStringLiteral("v|1|2|3|4"));
    }

    void cancelledTableSortLeavesTableUntouched()
    {
        TableData table;
        QByteArray content;
        for (int r = 0; r < 20000; ++r)
            content += QByteArray::number((r * 7919) % 20000) + ",x\n";
        table.loadCSV(writeTable("cancel.csv", content), false, Type::EDITABLE, ",", ",", EncodingType::UTF_8,
                      ParsingStandard::RFC_4180);
        QByteArray const before = savedBytes(table, m_dir.filePath("before.csv"));
        CancelFlag cancel;
        table.setCancelPointers(cancel.flag, cancel.mutex);
        Order order;
        table.getSortIndexes(order, 0, Axis::VERTICAL, SortType::ASCENDING, 0, true);
        QVERIFY(order.empty());
        table.sortRows(order, false, true);
        QCOMPARE(savedBytes(table, m_dir.filePath("after.csv")), before);

        // The direct worker never holds the flag: the same sort goes through.
        table.getSortIndexes(order, 0, Axis::VERTICAL, SortType::ASCENDING, 0, false);
        QCOMPARE(int(order.size()), 20000);
        // Once rows move they all move, cancelled or not: a permutation
        // stopped half-way would lose some rows and double others.
        table.sortRows(order, false, true);
        for (int r = 0; r < 20000; r += 997)
            QCOMPARE(table.getValueRaw(r, 0).toString(), QString::number(r));
        table.unsortRows(order, false, true);
        QCOMPARE(savedBytes(table, m_dir.filePath("after.csv")), before);
    }

    // A sort started while another waits for the worker (from an event of
    // that wait) waits for its own order: each wait ends with its own job,
    // and each caller gets the order it asked for.
    void nestedAsyncSortsEachGetTheirOwnOrder()
    {
        TableData table;
        table.loadCSV(writeTable("nested.csv", "k\n3\n1\n2\n"), false, Type::EDITABLE, ",", ",", EncodingType::UTF_8,
                      ParsingStandard::RFC_4180);
        Order inner;
        bool innerDone = false;
        QMetaObject::Connection nest = connect(&table, &TableData::getSortIndexesSignal, &table, [&] {
            QObject::disconnect(nest);
            Order order;
            table.getSortIndexes(order, 0, Axis::VERTICAL, SortType::DESCENDING, 1, true);
            // Read at once: a wait that ended early would leave it unwritten.
            inner = order;
            innerDone = true;
        });
        Order outer;
        table.getSortIndexes(outer, 0, Axis::VERTICAL, SortType::ASCENDING, 1, true);
        QVERIFY(innerDone);
        QCOMPARE(outer, (Order {0, 3, 1, 2}));
        QCOMPARE(inner, (Order {0, 1, 3, 2}));

        // The same for applying orders: the nested one waits until both
        // moves are done, in the order they were asked for. (The order
        // given travels with the job while it waits: the nested sort takes
        // its own.)
        QString seenInside;
        Order const first = outer;
        nest = connect(&table, &TableData::sortRowsEditableSignal, &table, [&] {
            QObject::disconnect(nest);
            Order again = first;
            table.sortRows(again, false, true);
            seenInside = column(table, 0);
        });
        table.sortRows(outer, false, true);
        QCOMPARE(outer, first);
        QCOMPARE(seenInside, QStringLiteral("k|2|3|1"));
        QCOMPARE(column(table, 0), QStringLiteral("k|2|3|1"));
    }

    // Many asynchronous sorts, each started from the wait of the one
    // before: every one gets its own result, none returns early.
    void deeplyNestedAsyncSorts()
    {
        TableData table;
        QByteArray content;
        for (int r = 0; r < 2000; ++r)
            content += QByteArray::number((r * 7919) % 2000) + "\n";
        table.loadCSV(writeTable("deep.csv", content), false, Type::EDITABLE, ",", ",", EncodingType::UTF_8,
                      ParsingStandard::RFC_4180);
        std::vector<Order> orders(8);
        int depth = 0;
        std::function<void()> nestOnce;
        QMetaObject::Connection nest;
        nestOnce = [&] {
            if (depth + 1 >= int(orders.size()))
                return;
            QObject::disconnect(nest);
            int const mine = ++depth;
            nest = connect(&table, &TableData::getSortIndexesSignal, &table, nestOnce);
            Order order;
            table.getSortIndexes(order, 0, Axis::VERTICAL, mine % 2 ? SortType::DESCENDING : SortType::ASCENDING, 0,
                                 true);
            orders[std::size_t(mine)] = order;
        };
        nest = connect(&table, &TableData::getSortIndexesSignal, &table, nestOnce);
        table.getSortIndexes(orders[0], 0, Axis::VERTICAL, SortType::ASCENDING, 0, true);
        QObject::disconnect(nest);
        QCOMPARE(depth, int(orders.size()) - 1);
        Order ascending;
        Order descending;
        table.getSortIndexes(ascending, 0, Axis::VERTICAL, SortType::ASCENDING, 0, false);
        table.getSortIndexes(descending, 0, Axis::VERTICAL, SortType::DESCENDING, 0, false);
        QCOMPARE(int(ascending.size()), 2000);
        for (std::size_t i = 0; i < orders.size(); ++i)
            QCOMPARE(orders[i], i % 2 ? descending : ascending);
    }

    void workerReportsProgress()
    {
        // A sort long enough to pass the 100 ms report interval relays its
        // progress through the table, ending at most at the whole.
        TableData table;
        QByteArray content;
        std::mt19937 random(3);
        for (int r = 0; r < 250000; ++r)
            content += "item " + QByteArray::number(random() % 100000) + " b" + QByteArray::number(r % 97) + "\n";
        table.loadCSV(writeTable("progress.csv", content), false, Type::EDITABLE, ",", ",", EncodingType::UTF_8,
                      ParsingStandard::RFC_4180);
        QSignalSpy progress(&table, &TableData::updateProgressSignal);
        QElapsedTimer timer;
        timer.start();
        Order order;
        table.getSortIndexes(order, 0, Axis::VERTICAL, SortType::ASCENDING, 0, true);
        QCOMPARE(int(order.size()), 250000);
        if (timer.elapsed() < 150)
            QSKIP("the sort ended before its first progress report was due");
        QVERIFY(progress.count() >= 1);
        for (auto const& report : progress)
            QVERIFY(report.at(0).toFloat() > 0.0f && report.at(0).toFloat() <= 1.0f);
    }

    // A sort that runs out of memory, refused by its own weighing or by the
    // system (an allocation past the process's address-space limit), leaves
    // no order and every line where it was, says so, and the process goes
    // on; with memory to spare the same sort goes through.
    void outOfMemoryLeavesTableAsItWas_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("weighed");
        for (char const* step : {"order, direct", "order, worker thread", "columns"}) {
            QTest::addRow("%s, weighed", step) << QString::fromLatin1(step) << true;
            QTest::addRow("%s, refused by the system", step) << QString::fromLatin1(step) << false;
        }
    }

    void outOfMemoryLeavesTableAsItWas()
    {
        QFETCH(QString, step);
        QFETCH(bool, weighed);
        if (!weighed && !AddressSpaceLimit::supported())
            QSKIP("the sanitizers cannot run under an address-space limit");
        // The system refuses a step that needs far more than the headroom
        // below: one key cell larger than it, copied as a key, or rebuilt
        // in its row when the columns move.
        constexpr std::int64_t headroom = std::int64_t(64) << 20;
        QByteArray const large = weighed ? QByteArray("c") : QByteArray(int(headroom + (16 << 20)), 'c');
        TableData table;
        table.loadCSV(writeTable("large.csv", "k,v\nb,1\n" + large + ",2\na,3\n"), false, Type::EDITABLE, ",", ",",
                      EncodingType::UTF_8, ParsingStandard::RFC_4180);
        bool const columns = step == QStringLiteral("columns");
        bool const async = step == QStringLiteral("order, worker thread");
        Order columnOrder;
        if (columns)
            table.getSortIndexes(columnOrder, 0, Axis::HORIZONTAL, SortType::DESCENDING, 0, false);
        QCOMPARE(columnOrder.size(), std::size_t(columns ? 2 : 0));

        Order order;
        {
            // Weighed: the system has no room at all. Refused: the weighing
            // lets the step go on.
            MemoryGuard::setAvailableBytesForTesting(weighed ? 0 : std::int64_t(1) << 50);
            std::optional<AddressSpaceLimit> limit;
            if (!weighed) {
                limit.emplace(headroom);
                QVERIFY(limit->active());
            }
            if (columns)
                table.sortCols(columnOrder, false, false);
            else
                table.getSortIndexes(order, 0, Axis::VERTICAL, SortType::ASCENDING, 1, async);
            limit.reset();
            MemoryGuard::setAvailableBytesForTesting(-1);
        }
        QVERIFY(table.lastSortRanOutOfMemory());
        QVERIFY(order.empty());
        QCOMPARE(column(table, 1), QStringLiteral("v|1|2|3"));
        QCOMPARE(table.getValueRaw(0, 0).toString(), QStringLiteral("k"));
        QCOMPARE(table.getValueRaw(3, 0).toString(), QStringLiteral("a"));

        if (columns) {
            table.sortCols(columnOrder, false, false);
            QCOMPARE(column(table, 0), QStringLiteral("v|1|2|3"));
        } else {
            table.getSortIndexes(order, 0, Axis::VERTICAL, SortType::ASCENDING, 1, async);
            table.sortRows(order, false, async);
            QCOMPARE(column(table, 1), QStringLiteral("v|3|1|2"));
        }
        QVERIFY(!table.lastSortRanOutOfMemory());
    }

    void cleanup() { MemoryGuard::setAvailableBytesForTesting(-1); }
};

QTEST_GUILESS_MAIN(TestTableSort)
#include "tst_tablesort.moc"
