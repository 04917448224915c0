/*
 * Checks how a table model finds a header row, reads rows into key/value mappings, writes mappings
 * back into rows, and builds cell lists that do the same without touching the table. Each data
 * slot fills named columns with cases, and the slot it belongs to fetches them by name, builds a
 * fresh table per case and compares the outcome as string lists. The small helpers convert between
 * the text notation and the containers the model works with, so inputs and expectations stay
 * readable. A last test without data ties the builders to the direct writer by comparing the two
 * resulting tables.
 */
#include <QtTest/QtTest>

#include <algorithm>

#include "filledmodel.h"

// Tables are given as lines of cells separated by "|"; mappings as
// "key=value" (lists "key=v1,v2"). A hidden row of -1 hides nothing.
class TestPreferenceTables : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls a slot ending in _data by itself before its partner and runs the partner once
    // per row, so the two names must keep matching. The order and types of the values streamed
    // into a row must follow the addColumn calls.
    void headerSearch_data();
    void headerSearch();
    void pairReaders_data();
    void pairReaders();
    void listReader_data();
    void listReader();
    void pairWriters_data();
    void pairWriters();
    void listWriter_data();
    void listWriter();
    void builders_data();
    void builders();
    void builtCellsMatchTheWriter();
};

namespace {

// A fresh table per call, so that writes in one case cannot reach another. Row 0 is a valid row to
// hide, hence the test for >= 0, while 0 buffer rows leaves the model's own setting alone.
std::unique_ptr<TableModel> makeTable(QStringList const& lines, int hidden_row, int buffer_rows = 0)
{
    auto model = FilledModel::make(lines);
    if (buffer_rows > 0)
        model->setNumBufferRows(buffer_rows);
    if (hidden_row >= 0)
        model->setAndApplyHiddenRowsList({hidden_row});
    return model;
}

std::vector<QString> strings(QStringList const& list)
{
    return std::vector<QString>(list.begin(), list.end());
}

// Takes the text before the first "=". "=1" gives an empty key, and an entry without "=" is all
// key.
QString keyOf(QString const& entry)
{
    return entry.section(QLatin1Char('='), 0, 0);
}
// Takes everything after the first "=", later ones included: "a=b=c" gives "b=c". Without an "="
// the value is empty.
QString valueOf(QString const& entry)
{
    return entry.section(QLatin1Char('='), 1);
}

// The result is ordered by key whatever the order of the entries, and the last of several entries
// with one key wins.
std::map<QString, QString> pairMap(QStringList const& entries)
{
    std::map<QString, QString> out;
    for (QString const& entry : entries)
        out[keyOf(entry)] = valueOf(entry);
    return out;
}

std::map<QString, std::vector<QString>> listMap(QStringList const& entries)
{
    std::map<QString, std::vector<QString>> out;
    for (QString const& entry : entries) {
        const QString values = valueOf(entry);
        // Splitting an empty string would give a list of one empty string, so "a=" is handled
        // apart and means no values at all. "a=1," on the other hand means two values, the second
        // one empty.
        out[keyOf(entry)] = values.isEmpty() ? std::vector<QString>() : strings(values.split(QLatin1Char(',')));
    }
    return out;
}

// The map already iterates in ascending key order, so expected lists must be written that way. The
// order goes by character code: " a" comes before "A", and "A" before "a".
QStringList entriesOf(std::map<QString, QString> const& map)
{
    QStringList out;
    for (auto const& [key, value] : map)
        out << key + QLatin1Char('=') + value;
    return out;
}

// A hash has no fixed order, so the entries are sorted to let one expected list serve both map and
// hash. The sort sees the whole "key=value" text: keys "a" and "a1" would come out as "a1=", "a=",
// unlike in the map, so such pairs of keys do not suit the shared cases.
QStringList entriesOf(QHash<QString, QString> const& hash)
{
    QStringList out;
    for (auto it = hash.cbegin(); it != hash.cend(); ++it)
        out << it.key() + QLatin1Char('=') + it.value();
    out.sort();
    return out;
}

// An empty list and a list holding one empty string both come out as "key=". Two values with an
// empty second one are told apart by the comma, as in "b=4,".
QStringList entriesOf(std::map<QString, std::vector<QString>> const& map)
{
    QStringList out;
    for (auto const& [key, values] : map)
        out << key + QLatin1Char('=') + QStringList(values.begin(), values.end()).join(QLatin1Char(','));
    return out;
}

// "row,col=text" per cell, in the order given.
QStringList cellsOf(RangeVector const& cells)
{
    QStringList out;
    for (Range const& cell : cells) {
        // Row and column compare with the expected numbers only if they are model indexes of a
        // single cell. Anything else yields a text that no expectation contains, so the comparison
        // fails and shows it.
        if (cell.type != RangeType::CELL || cell.index_type != RangeIndexType::MODEL)
            out << QStringLiteral("not a model cell");
        else
            out << QStringLiteral("%1,%2=%3").arg(cell.row).arg(cell.col).arg(cell.value.toString());
    }
    return out;
}

std::vector<int> ints(QList<int> const& list)
{
    return std::vector<int>(list.begin(), list.end());
}

// Serves as a value and also as a key, to show that the readers return long cell text without
// shortening it.
const QString long_text = QString(5000, QLatin1Char('x'));

} // namespace

void TestPreferenceTables::headerSearch_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("hiddenRow");
    QTest::addColumn<QStringList>("titles");
    // The number of different titles a row must hold to be the header; -1 demands as many as there
    // are titles in the list.
    QTest::addColumn<int>("minimumFound");
    // The limits are counts from the top and from the left, not last indexes: 2 rows means rows 0
    // and 1.
    QTest::addColumn<int>("maximumRows");
    QTest::addColumn<int>("maximumColumns");
    QTest::addColumn<int>("headerRow");
    // One entry per title, in the order of the titles, with -1 for a title not found in the header
    // row.
    QTest::addColumn<QList<int>>("positions");

    const QStringList ab {"A", "B"};
    // Row 1 has B in columns 1 and 5 and A in column 3, so the expected B is 5.
    QTest::newRow("title twice in the row: rightmost")
        << QStringList {"x", "|B||A||B"} << -1 << ab << -1 << 100 << 100 << 1 << QList<int> {3, 5};
    // A stands in column 2 of row 0, but that row holds one title of two. The positions must come
    // from row 1, where A is in column 0.
    QTest::newRow("a row with only A is passed over")
        << QStringList {"||A", "A|B"} << -1 << ab << -1 << 100 << 100 << 1 << QList<int> {0, 1};
    // C stands above the header row only: its column there must not count.
    QTest::newRow("positions start afresh in each row")
        << QStringList {"||C", "A|B"} << -1 << QStringList {"A", "B", "C"} << 2 << 100 << 100 << 1
        << QList<int> {0, 1, -1};
    // A and B both occur, but in different rows. Finds from rejected rows must not be left in the
    // positions.
    QTest::newRow("no header: no positions")
        << QStringList {"A", "|B"} << -1 << ab << -1 << 100 << 100 << -1 << QList<int> {-1, -1};
    QTest::newRow("leading blank does not match")
        << QStringList {" A|B"} << -1 << ab << -1 << 100 << 100 << -1 << QList<int> {-1, -1};
    QTest::newRow("trailing blank does not match")
        << QStringList {"A |B"} << -1 << ab << -1 << 100 << 100 << -1 << QList<int> {-1, -1};
    QTest::newRow("case-sensitive") << QStringList {"a|B"} << -1 << ab << -1 << 100 << 100 << -1 << QList<int> {-1, -1};
    QTest::newRow("part of a cell does not match")
        << QStringList {"AB|B"} << -1 << ab << -1 << 100 << 100 << -1 << QList<int> {-1, -1};
    // Needing no title, row 0 is accepted although row 1 holds both. It is still searched first,
    // which is why B is reported in column 1.
    QTest::newRow("minimum 0: row 0 at once")
        << QStringList {"x|B", "A|B"} << -1 << ab << 0 << 100 << 100 << 0 << QList<int> {-1, 1};
    // With no column to look at nothing can be found, yet zero finds satisfy a minimum of 0. The
    // next case differs only in the minimum, and there the same zero finds are too few.
    QTest::newRow("minimum 0, no columns searched")
        << QStringList {"A|B"} << -1 << ab << 0 << 100 << 0 << 0 << QList<int> {-1, -1};
    QTest::newRow("minimum -1, no columns searched")
        << QStringList {"A|B"} << -1 << ab << -1 << 100 << 0 << -1 << QList<int> {-1, -1};
    // Even a minimum of 0 needs a row to be looked at, so a row limit of 0 ends in -1 and not in
    // row 0.
    QTest::newRow("minimum 0, no rows searched")
        << QStringList {"A|B"} << -1 << ab << 0 << 0 << 100 << -1 << QList<int> {-1, -1};
    QTest::newRow("one of two suffices") << QStringList {"x", "|B"} << -1 << ab << 1 << 100 << 100 << 1
                                         << QList<int> {-1, 1};
    // A and B are two different titles, which meets the minimum of 2. Both A entries get column 1.
    QTest::newRow("equal titles count once, share the column")
        << QStringList {"B|A"} << -1 << QStringList {"A", "A", "B"} << 2 << 100 << 100 << 0 << QList<int> {1, 1, 0};
    // The list has two entries, so -1 asks for two finds, but A counts once however often it is
    // listed or occurs.
    QTest::newRow("equal titles cannot make up all titles")
        << QStringList {"A|A"} << -1 << QStringList {"A", "A"} << -1 << 100 << 100 << -1 << QList<int> {-1, -1};
    QTest::newRow("row limit") << QStringList {"", "", "A|B"} << -1 << ab << -1 << 2 << 100 << -1
                               << QList<int> {-1, -1};
    QTest::newRow("last row inside the limit")
        << QStringList {"", "", "A|B"} << -1 << ab << -1 << 3 << 100 << 2 << QList<int> {0, 1};
    // B is in column 3, and a limit of 3 covers columns 0 to 2, so A alone is found.
    QTest::newRow("column limit") << QStringList {"A|||B"} << -1 << ab << -1 << 100 << 3 << -1 << QList<int> {-1, -1};
    QTest::newRow("limits past the table")
        << QStringList {"A|B"} << -1 << ab << -1 << 1000 << 1000 << 0 << QList<int> {0, 1};
    // The search runs in the shown rows: a hidden row is skipped and the rows
    // after it are counted without it.
    QTest::newRow("hidden row skipped, model indexes")
        << QStringList {"A|B", "x", "B|A"} << 0 << ab << -1 << 100 << 100 << 1 << QList<int> {1, 0};
    // Nothing is required, so the first row qualifies. The positions must come back empty even
    // though the test passes in a filled vector.
    QTest::newRow("no titles: row 0") << QStringList {"x"} << -1 << QStringList {} << -1 << 100 << 100 << 0
                                      << QList<int> {};
    // There is no row to accept, yet the positions still get one -1 per title.
    QTest::newRow("empty table") << QStringList {} << -1 << ab << -1 << 100 << 100 << -1 << QList<int> {-1, -1};
}

void TestPreferenceTables::headerSearch()
{
    QFETCH(QStringList, lines);
    QFETCH(int, hiddenRow);
    QFETCH(QStringList, titles);
    QFETCH(int, minimumFound);
    QFETCH(int, maximumRows);
    QFETCH(int, maximumColumns);
    QFETCH(int, headerRow);
    QFETCH(QList<int>, positions);

    auto model = makeTable(lines, hiddenRow);
    // The start values are ones that no case expects, so a result left unwritten shows up. The
    // vector is longer than any title list here, which also checks that it is cut to the number of
    // titles.
    int row = 42;
    std::vector<int> found {7, 7, 7, 7, 7};
    model->getHeaderRowInformation(row, found, strings(titles), minimumFound, maximumRows, maximumColumns);
    QCOMPARE(row, headerRow);
    QCOMPARE(QList<int>(found.begin(), found.end()), positions);

    // The overload without positions must settle on the same row as the full one.
    int row_only = 42;
    model->getHeaderRowInformation(row_only, strings(titles), minimumFound, maximumRows, maximumColumns);
    QCOMPARE(row_only, headerRow);
}

void TestPreferenceTables::pairReaders_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("hiddenRow");
    QTest::addColumn<int>("bufferRows");
    QTest::addColumn<int>("keyCol");
    QTest::addColumn<int>("valueCol");
    // Reading starts in the row after this one, so -1 makes row 0 a data row.
    QTest::addColumn<int>("headerRow");
    QTest::addColumn<bool>("skipEmpty");
    QTest::addColumn<QStringList>("entries");

    // The data rows are out of key order, while the expected entries follow the keys.
    const QStringList table {"Key|Value", "b|2", "a|1"};
    QTest::newRow("rows below the header") << table << -1 << 0 << 0 << 1 << 0 << false << QStringList {"a=1", "b=2"};
    QTest::newRow("columns swapped") << table << -1 << 0 << 1 << 0 << 0 << false << QStringList {"1=a", "2=b"};
    QTest::newRow("header -1 reads row 0")
        << table << -1 << 0 << 0 << 1 << -1 << false << QStringList {"Key=Value", "a=1", "b=2"};
    QTest::newRow("the lower row of a key wins")
        << QStringList {"k|v", "a|1", "a|2", "a|3"} << -1 << 0 << 0 << 1 << 0 << false << QStringList {"a=3"};
    QTest::newRow("keys compared exactly") << QStringList {"k|v", "a|1", "A|2", " a|3"} << -1 << 0 << 0 << 1 << 0
                                           << false << QStringList {" a=3", "A=2", "a=1"};
    QTest::newRow("empty value kept without skipping")
        << QStringList {"k|v", "a|", "b|2"} << -1 << 0 << 0 << 1 << 0 << false << QStringList {"a=", "b=2"};
    // Key "a" gets no entry at all here, not an entry with an empty value.
    QTest::newRow("empty value skipped, also for a new key")
        << QStringList {"k|v", "a|", "b|2"} << -1 << 0 << 0 << 1 << 0 << true << QStringList {"b=2"};
    // Skipping comes before the key is read: an empty value does not undo an
    // earlier row of the same key.
    QTest::newRow("skipped row leaves the earlier value")
        << QStringList {"k|v", "a|1", "a|"} << -1 << 0 << 0 << 1 << 0 << true << QStringList {"a=1"};
    QTest::newRow("empty key stored") << QStringList {"k|v", "|1"} << -1 << 0 << 0 << 1 << 0 << false
                                      << QStringList {"=1"};
    // The pair readers go by the displayed rows. The two buffer rows read as empty key and empty
    // value and fall together into the single entry "=".
    QTest::newRow("displayed rows past the data give the empty key")
        << table << -1 << 2 << 0 << 1 << 0 << false << QStringList {"=", "a=1", "b=2"};
    QTest::newRow("... but not when empty values are skipped")
        << table << -1 << 2 << 0 << 1 << 0 << true << QStringList {"a=1", "b=2"};
    QTest::newRow("hidden row not read") << table << 2 << 0 << 0 << 1 << 0 << false << QStringList {"b=2"};
    QTest::newRow("long value read in full")
        << QStringList {"k|v", "a|" + long_text} << -1 << 0 << 0 << 1 << 0 << false << QStringList {"a=" + long_text};
    // The table has columns 0 and 1, so 2 is the first one outside. The expected result is an
    // empty mapping, not the keys with empty values.
    QTest::newRow("value column past the table") << table << -1 << 0 << 0 << 2 << 0 << false << QStringList {};
    QTest::newRow("key column past the table") << table << -1 << 0 << 2 << 1 << 0 << false << QStringList {};
    // Rows 0 to 2 exist, so 3 lies outside. The next case names row 2, which exists but has
    // nothing below it; both give an empty mapping.
    QTest::newRow("header row past the table") << table << -1 << 0 << 0 << 1 << 3 << false << QStringList {};
    QTest::newRow("header row is the last row") << table << -1 << 0 << 0 << 1 << 2 << false << QStringList {};
}

void TestPreferenceTables::pairReaders()
{
    QFETCH(QStringList, lines);
    QFETCH(int, hiddenRow);
    QFETCH(int, bufferRows);
    QFETCH(int, keyCol);
    QFETCH(int, valueCol);
    QFETCH(int, headerRow);
    QFETCH(bool, skipEmpty);
    QFETCH(QStringList, entries);

    auto model = makeTable(lines, hiddenRow, bufferRows);
    // Reading must leave the stored text alone, so a copy taken before is compared after both
    // readers have run.
    const QStringList before = FilledModel::rawCells(*model);
    QCOMPARE(entriesOf(model->parseIntoMapStringString(keyCol, valueCol, headerRow, skipEmpty)), entries);
    QCOMPARE(entriesOf(model->parseIntoHashStringString(keyCol, valueCol, headerRow, skipEmpty)), entries);
    QCOMPARE(FilledModel::rawCells(*model), before);
}

void TestPreferenceTables::listReader_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("hiddenRow");
    QTest::addColumn<int>("bufferRows");
    QTest::addColumn<int>("keyCol");
    // The order of these columns sets the order of the values in each list, whatever their order
    // in the table.
    QTest::addColumn<QList<int>>("valueCols");
    QTest::addColumn<int>("headerRow");
    QTest::addColumn<QStringList>("entries");

    const QStringList table {"k|x|y", "a|1|2", "b||4"};
    // Row b has an empty x. Reading y before x gives "4" and then an empty value, written "4,";
    // the empty cell keeps its place in the list.
    QTest::newRow("in the order given") << table << -1 << 0 << 0 << QList<int> {2, 1} << 0
                                        << QStringList {"a=2,1", "b=4,"};
    QTest::newRow("header -1 reads from row 0")
        << table << -1 << 0 << 0 << QList<int> {1} << -1 << QStringList {"a=1", "b=", "k=x"};
    // Column 1 holds the keys: "1" in row a and an empty one in row b, which sorts first. Column 0
    // is read twice into each list.
    QTest::newRow("a column twice") << table << -1 << 0 << 1 << QList<int> {0, 0} << 0 << QStringList {"=b,b", "1=a,a"};
    // A later row replaces the whole list of its key; the values are not appended to it.
    QTest::newRow("the last row of a key wins")
        << QStringList {"k|v", "a|1", "a|2"} << -1 << 0 << 0 << QList<int> {1} << 0 << QStringList {"a=2"};
    // Each key is still stored, with an empty list.
    QTest::newRow("no value columns") << table << -1 << 0 << 0 << QList<int> {} << 0 << QStringList {"a=", "b="};
    // The model size, not the displayed size: buffer rows add no empty key.
    QTest::newRow("buffer rows not read") << table << -1 << 3 << 0 << QList<int> {1} << 0 << QStringList {"a=1", "b="};
    QTest::newRow("hidden row not read") << table << 1 << 0 << 0 << QList<int> {1} << 0 << QStringList {"b="};
    QTest::newRow("long text read in full") << QStringList {long_text + "|" + long_text} << -1 << 0 << 0
                                            << QList<int> {1} << -1 << QStringList {long_text + "=" + long_text};
    // Column 1 exists, but one column outside the table is enough to give an empty mapping instead
    // of partly filled lists.
    QTest::newRow("a value column past the table") << table << -1 << 0 << 0 << QList<int> {1, 3} << 0 << QStringList {};
    QTest::newRow("key column past the table") << table << -1 << 0 << 3 << QList<int> {1} << 0 << QStringList {};
    QTest::newRow("header row past the table") << table << -1 << 0 << 0 << QList<int> {1} << 3 << QStringList {};
}

void TestPreferenceTables::listReader()
{
    QFETCH(QStringList, lines);
    QFETCH(int, hiddenRow);
    QFETCH(int, bufferRows);
    QFETCH(int, keyCol);
    QFETCH(QList<int>, valueCols);
    QFETCH(int, headerRow);
    QFETCH(QStringList, entries);

    auto model = makeTable(lines, hiddenRow, bufferRows);
    QCOMPARE(entriesOf(model->parseIntoMapStringStringVector(keyCol, ints(valueCols), headerRow)), entries);
}

void TestPreferenceTables::pairWriters_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("hiddenRow");
    QTest::addColumn<QStringList>("mapping");
    QTest::addColumn<int>("keyCol");
    QTest::addColumn<int>("valueCol");
    QTest::addColumn<int>("headerRow");
    // Decides whether keys without a row of their own get one appended at the end.
    QTest::addColumn<bool>("addMissing");
    QTest::addColumn<QStringList>("after");

    // The new rows follow the map's key order, a before b, and not the order of the notation. Row
    // x has no entry in the mapping and keeps its 0.
    QTest::newRow("missing keys added in key order, then filled")
        << QStringList {"k|v", "x|0"} << -1 << QStringList {"b=2", "a=1"} << 0 << 1 << 0 << true
        << QStringList {"k|v", "x|0", "a|1", "b|2"};
    QTest::newRow("missing keys not added without the flag")
        << QStringList {"k|v", "x|0"} << -1 << QStringList {"b=2", "x=9"} << 0 << 1 << 0 << false
        << QStringList {"k|v", "x|9"};
    // Writing does not stop at the first match: rows 1 and 3 both hold "a" and both get the value.
    QTest::newRow("every row of a key") << QStringList {"k|v", "a|0", "b|0", "a|0"} << -1 << QStringList {"a=1"} << 0
                                        << 1 << 0 << false << QStringList {"k|v", "a|1", "b|0", "a|1"};
    QTest::newRow("keys compared exactly") << QStringList {"k|v", "A|0", "a |0"} << -1 << QStringList {"a=1"} << 0 << 1
                                           << 0 << false << QStringList {"k|v", "A|0", "a |0"};
    QTest::newRow("present key not added again")
        << QStringList {"k|v", "a|0"} << -1 << QStringList {"a=1"} << 0 << 1 << 0 << true << QStringList {"k|v", "a|1"};
    // Rows up to the header are not searched for keys. The "a" in row 0 therefore stays as it is,
    // and a new row is appended for the key.
    QTest::newRow("a key in the header row only counts as missing")
        << QStringList {"a|v"} << -1 << QStringList {"a=1"} << 0 << 1 << 0 << true << QStringList {"a|v", "a|1"};
    // Stored rows, whether shown or not.
    QTest::newRow("hidden row written") << QStringList {"k|v", "a|0"} << 1 << QStringList {"a=1"} << 0 << 1 << 0 << true
                                        << QStringList {"k|v", "a|1"};
    // Column 3 lies past the two existing ones, so the table ends up four columns wide, with
    // column 2 blank in both rows.
    QTest::newRow("value column past the table grows it") << QStringList {"k|v", "a|0"} << -1 << QStringList {"a=1"}
                                                          << 0 << 3 << 0 << false << QStringList {"k|v||", "a|0||1"};
    // Row 1 has an empty key and takes "e". Were that row absent, the empty key would not get one
    // even with the flag set.
    QTest::newRow("empty key makes no row but fills rows with an empty key")
        << QStringList {"k|v", "|0"} << -1 << QStringList {"=e", "b=2"} << 0 << 1 << 0 << true
        << QStringList {"k|v", "|e", "b|2"};
    // The pair writers need a header row of 0 or more. This differs from the list writer and the
    // builders, which take -1 to mean that row 0 is data.
    QTest::newRow("header -1 writes nothing")
        << QStringList {"a|0"} << -1 << QStringList {"a=1"} << 0 << 1 << -1 << true << QStringList {"a|0"};
    // The flag is set here and in the next case, yet no row is appended: a call with a negative
    // column leaves the table entirely alone.
    QTest::newRow("negative key column writes nothing") << QStringList {"k|v", "a|0"} << -1 << QStringList {"a=1"} << -1
                                                        << 1 << 0 << true << QStringList {"k|v", "a|0"};
    QTest::newRow("negative value column writes nothing") << QStringList {"k|v", "a|0"} << -1 << QStringList {"a=1"}
                                                          << 0 << -1 << 0 << true << QStringList {"k|v", "a|0"};
}

void TestPreferenceTables::pairWriters()
{
    QFETCH(QStringList, lines);
    QFETCH(int, hiddenRow);
    QFETCH(QStringList, mapping);
    QFETCH(int, keyCol);
    QFETCH(int, valueCol);
    QFETCH(int, headerRow);
    QFETCH(bool, addMissing);
    QFETCH(QStringList, after);

    // Writing changes the table, so the map form and the hash form each get their own.
    auto by_map = makeTable(lines, hiddenRow);
    by_map->writeFromMapStringString(pairMap(mapping), keyCol, valueCol, headerRow, addMissing);
    QCOMPARE(FilledModel::rawCells(*by_map), after);

    // The hash adds missing keys in its own order: the same rows, in some
    // order, after the unchanged ones.
    QHash<QString, QString> hash;
    for (auto const& [key, value] : pairMap(mapping))
        hash.insert(key, value);
    auto by_hash = makeTable(lines, hiddenRow);
    by_hash->writeFromHashStringString(hash, keyCol, valueCol, headerRow, addMissing);
    QStringList hashed = FilledModel::rawCells(*by_hash);
    QStringList expected = after;
    // This must come before the sorting: the comparison leaves the test when it fails, so a result
    // with too few rows never reaches begin() + lines.size().
    QCOMPARE(hashed.size(), expected.size());
    // Only the appended rows are sorted. The rows that were there before must match in place, so
    // with two starting rows the sort begins at index 2.
    std::sort(hashed.begin() + lines.size(), hashed.end());
    std::sort(expected.begin() + lines.size(), expected.end());
    QCOMPARE(hashed, expected);
}

void TestPreferenceTables::listWriter_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("mapping");
    QTest::addColumn<int>("keyCol");
    QTest::addColumn<QList<int>>("valueCols");
    QTest::addColumn<int>("headerRow");
    QTest::addColumn<bool>("addMissing");
    QTest::addColumn<QStringList>("after");

    const QStringList table {"k|a|b|c|d|e|f", "x|||||||"};
    // Values and columns are paired by position: 1 goes to column 4, 2 belongs to -1 and is
    // dropped, and column 6 has no partner and stays blank. The 2 does not move on to column 6.
    QTest::newRow("negative column passed over, third column has no value")
        << table << QStringList {"x=1,2"} << 0 << QList<int> {4, -1, 6} << 0 << false
        << QStringList {"k|a|b|c|d|e|f", "x||||1||"};
    // 1 goes to column 2 and 2 to column 1; the 3 has no column and is dropped.
    QTest::newRow("list longer than the columns") << table << QStringList {"x=1,2,3"} << 0 << QList<int> {2, 1} << 0
                                                  << false << QStringList {"k|a|b|c|d|e|f", "x|2|1||||"};
    // Key a has one value for two columns, so w stays blank in its new row.
    QTest::newRow("missing keys in key order")
        << QStringList {"k|v|w"} << QStringList {"b=2,3", "a=1"} << 0 << QList<int> {1, 2} << 0 << true
        << QStringList {"k|v|w", "a|1|", "b|2|3"};
    QTest::newRow("header -1: row 0 is data") << QStringList {"a|0", "b|0"} << QStringList {"a=1", "c=3"} << 0
                                              << QList<int> {1} << -1 << true << QStringList {"a|1", "b|0", "c|3"};
    // -1 is the lowest header row accepted here; below it nothing is written.
    QTest::newRow("header -2 writes nothing")
        << QStringList {"a|0"} << QStringList {"a=1"} << 0 << QList<int> {1} << -2 << true << QStringList {"a|0"};
    QTest::newRow("all value columns negative")
        << QStringList {"a|0"} << QStringList {"a=1"} << 0 << QList<int> {-1} << -1 << true << QStringList {"a|0"};
    // Key b is not in the table and the flag is set, but without a value column no row is added
    // for it either.
    QTest::newRow("no value columns") << QStringList {"a|0"} << QStringList {"b=1"} << 0 << QList<int> {} << -1 << true
                                      << QStringList {"a|0"};
    QTest::newRow("negative key column") << QStringList {"a|0"} << QStringList {"a=1"} << -1 << QList<int> {1} << -1
                                         << true << QStringList {"a|0"};
}

void TestPreferenceTables::listWriter()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, mapping);
    QFETCH(int, keyCol);
    QFETCH(QList<int>, valueCols);
    QFETCH(int, headerRow);
    QFETCH(bool, addMissing);
    QFETCH(QStringList, after);

    auto model = FilledModel::make(lines);
    model->writeFromMapStringStringVector(listMap(mapping), keyCol, ints(valueCols), headerRow, addMissing);
    QCOMPARE(FilledModel::rawCells(*model), after);
}

void TestPreferenceTables::builders_data()
{
    // Chooses between the two overloads: a list of value columns, or one first column with the
    // values running on to its right.
    QTest::addColumn<bool>("listForm");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("hiddenRow");
    QTest::addColumn<QStringList>("mapping");
    QTest::addColumn<int>("keyCol");
    // The single-column form takes the first entry as its first value column.
    QTest::addColumn<QList<int>>("valueCols");
    QTest::addColumn<int>("headerRow");
    QTest::addColumn<bool>("addMissing");
    // The order of the cells is compared too, since the cells are meant to be applied one after
    // the other.
    QTest::addColumn<QStringList>("cells");

    // The table has a single column, so the value columns in these cases lie outside it; building
    // cells does not require them to exist. Key a stands in rows 1 and 3.
    const QStringList table {"k", "a", "b", "a"};
    // Three values from column 2 on fill columns 2, 3 and 4, once for each row holding a.
    QTest::newRow("consecutive columns from the first")
        << false << table << -1 << QStringList {"a=1,2,3"} << 0 << QList<int> {2} << 0 << false
        << QStringList {"1,2=1", "1,3=2", "1,4=3", "3,2=1", "3,3=2", "3,4=3"};
    // The cells follow the table's rows, not the order of the keys: b in row 2 comes between the
    // two rows of a.
    QTest::newRow("rows ascending, lists of their own length")
        << false << table << -1 << QStringList {"b=x", "a=1,2"} << 0 << QList<int> {1} << 0 << false
        << QStringList {"1,1=1", "1,2=2", "2,1=x", "3,1=1", "3,2=2"};
    QTest::newRow("header -1: row 0 included")
        << false << table << -1 << QStringList {"k=K"} << 0 << QList<int> {1} << -1 << false << QStringList {"0,1=K"};
    // With row 1 hidden, the remaining k, b and a become model rows 0, 1 and 2. This is where the
    // builders differ from the pair writers, which also reach hidden rows.
    QTest::newRow("model rows: hidden row left out, later rows renumbered")
        << false << table << 1 << QStringList {"a=1", "b=2"} << 0 << QList<int> {1} << 0 << false
        << QStringList {"1,1=2", "2,1=1"};
    // Cells for existing rows come first. Then c and d, in key order, take rows 4 and 5 just past
    // the table, each starting with a cell for the key itself in column 0.
    QTest::newRow("missing keys get their own rows")
        << false << table << -1 << QStringList {"c=3,4", "a=1", "d=5"} << 0 << QList<int> {1} << 0 << true
        << QStringList {"1,1=1", "3,1=1", "4,0=c", "4,1=3", "4,2=4", "5,0=d", "5,1=5"};
    // The dropped column uses up its value: 2 is left out and 3 goes to column 6.
    QTest::newRow("list form: negative column passed over")
        << true << table << -1 << QStringList {"b=1,2,3"} << 0 << QList<int> {4, -1, 6} << 0 << false
        << QStringList {"2,4=1", "2,6=3"};
    // Within a row the cells keep the order of the column list, so column 3 comes before column 2.
    QTest::newRow("list form: missing keys get their own rows")
        << true << table << -1 << QStringList {"c=1,2"} << 0 << QList<int> {3, 2} << 0 << true
        << QStringList {"4,0=c", "4,3=1", "4,2=2"};
    QTest::newRow("negative first value column")
        << false << table << -1 << QStringList {"a=1"} << 0 << QList<int> {-1} << 0 << false << QStringList {};
    QTest::newRow("negative key column") << false << table << -1 << QStringList {"a=1"} << -1 << QList<int> {1} << 0
                                         << false << QStringList {};
    QTest::newRow("header -2") << false << table << -1 << QStringList {"a=1"} << 0 << QList<int> {1} << -2 << false
                               << QStringList {};
    QTest::newRow("list form: all value columns negative")
        << true << table << -1 << QStringList {"a=1"} << 0 << QList<int> {-1, -2} << 0 << false << QStringList {};
}

void TestPreferenceTables::builders()
{
    QFETCH(bool, listForm);
    QFETCH(QStringList, lines);
    QFETCH(int, hiddenRow);
    QFETCH(QStringList, mapping);
    QFETCH(int, keyCol);
    QFETCH(QList<int>, valueCols);
    QFETCH(int, headerRow);
    QFETCH(bool, addMissing);
    QFETCH(QStringList, cells);

    auto model = makeTable(lines, hiddenRow);
    const QStringList before = FilledModel::rawCells(*model);
    // The first entry of valueCols is read only for the single-column form, so cases of that form
    // must list at least one column.
    const RangeVector built = listForm
        ? model->cellDataVecFromMapStringStringVector(listMap(mapping), keyCol, ints(valueCols), headerRow, addMissing)
        : model->cellDataVecFromMapStringStringVector(listMap(mapping), keyCol, valueCols.at(0), headerRow, addMissing);
    QCOMPARE(cellsOf(built), cells);
    // The builder only returns cells; the table it was asked on must be unchanged, even when keys
    // are to be added.
    QCOMPARE(FilledModel::rawCells(*model), before);
}

// Applied in order, the built cells leave the table as the direct writer
// does, missing keys included.
void TestPreferenceTables::builtCellsMatchTheWriter()
{
    // Key b occurs twice, c and z have no row, and a and z have fewer values than there are
    // columns, so the two ways are compared on repeated, new and partly filled rows.
    const QStringList lines {"k|v|w", "b|0|0", "a|0|0", "b|0|0"};
    auto const mapping = listMap({"b=1,2", "z=3", "c=4,5", "a=6"});

    auto written = FilledModel::make(lines);
    written->writeFromMapStringStringVector(mapping, 0, {1, 2}, 0, true);

    auto built = FilledModel::make(lines);
    // First column 1 with lists of at most two values reaches the same columns as {1, 2} in the
    // direct write above.
    RangeVector cells = built->cellDataVecFromMapStringStringVector(mapping, 0, 1, 0, true);
    QVERIFY(!cells.empty());
    built->populateModel(cells, false, Range(RangeType::INVALID), false);

    QCOMPARE(FilledModel::rawCells(*built), FilledModel::rawCells(*written));
    // The fixed expectation keeps two equally wrong tables from passing. Row a has one value, so
    // its w keeps the old 0, while the new row z has nothing there and stays blank.
    QCOMPARE(FilledModel::rawCells(*written), QStringList({"k|v|w", "b|1|2", "a|6|0", "b|1|2", "c|4|5", "z|3|"}));
}

// Supplies the main function that runs the slots. The class with Q_OBJECT is defined in a source
// file, so its generated moc code is included here, after the definition it depends on.
QTEST_MAIN(TestPreferenceTables)
#include "tst_preferencetables.moc"
