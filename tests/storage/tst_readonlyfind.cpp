/*
 * Checks that searching a read-only table by blocks of the file gives the same answers as testing
 * it cell by cell. One small CSV text is loaded under several encodings, row and column
 * arrangements and block sizes. Each query then runs with block reads off and on, and the two
 * answers are compared as text, so a failure shows both. The cell-by-cell answer is the reference,
 * so an error common to both ways would not show in the stepping and selection checks. A second
 * test covers progress reports and a search stopped by its callback.
 */
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include "readonlydatacontainer.h"
#include "storagetestutil.h"
#include "tabledata.h"

namespace {

// What a search gives, as text: the cell, its text and the positions.
QString describeMatch(Range const& match, std::vector<int> const& positions)
{
    // Positions are ignored for an invalid range, so two searches that find nothing compare equal
    // whatever they left in the list.
    if (!match.isValid())
        return QStringLiteral("none");
    QStringList places;
    for (int p : positions)
        places << QString::number(p);
    // Row and column go in first, then the cell's text and the positions in one call: a text
    // holding something like %4 is not taken for a place marker.
    return QStringLiteral("%1,%2 [%3] @%4")
        .arg(match.row)
        .arg(match.col)
        .arg(match.value.toString(), places.join(QLatin1Char(' ')));
}

QString describeAll(std::vector<FindResult> const& results)
{
    QStringList lines;
    for (FindResult const& result : results)
        lines << describeMatch(result.range, result.positions);
    // An empty list gives an empty string, which is also what joining no expected lines gives, so
    // a query without matches needs no case of its own.
    return lines.join(QLatin1Char('|'));
}

// A TABLE range narrowed by its four bounds stands for a rectangle; the same type with no bounds
// set is the whole table in roSelections().
Range roBlock(int firstRow, int lastRow, int firstCol, int lastCol)
{
    Range range(RangeType::TABLE, RangeIndexType::RAW);
    range.row = firstRow;
    range.end_row = lastRow;
    range.col = firstCol;
    range.end_col = lastCol;
    return range;
}

// With the default bounds, 0 to INT_MAX, the range reaches across the row whatever the table's
// width, so the helper needs no table to ask.
Range roRow(int row, int firstCol = 0, int lastCol = INT_MAX)
{
    Range range(row, RangeType::ROW, RangeIndexType::RAW);
    range.col = firstCol;
    range.end_col = lastCol;
    return range;
}

Range roColumn(int col, int firstRow = 0, int lastRow = INT_MAX)
{
    Range range(col, RangeType::COLUMN, RangeIndexType::RAW);
    range.row = firstRow;
    range.end_row = lastRow;
    return range;
}

Range roCell(int row, int col)
{
    return Range(row, col, RangeIndexType::RAW);
}

// A range with cells cut out of it: a line's positions, or a block's
// parallel lists ((r, -1) a row, (-1, c) a column, (r, c) a cell).
Range cutOut(Range range, std::vector<int> rows, std::vector<int> cols)
{
    // For a block the two lists are read in pairs by index. Rows {1, 4, -1} with columns {3, -1,
    // 4} cut out cell (1, 3), row 4 and column 4; from rows 0-4 and columns 2-4 that leaves rows
    // 0-3 of columns 2 and 3 without (1, 3). For a column only the row list is filled, for a row
    // only the column list.
    range.excluded_rows = std::move(rows);
    range.excluded_cols = std::move(cols);
    return range;
}

// Selections of a table of at least five rows and five columns, raw as it
// is presented, in no particular order.
QList<QPair<QString, RangeVector>> roSelections()
{
    // Five lines each way is the smaller side of the seven by five table, so the same indexes
    // serve it when transposed. Row 40 lies past either shape. The overlapping ranges name some
    // cells more than once, such as (2, 2) by the column, the block and no other.
    return {
        {QStringLiteral("a cell"), {roCell(2, 1)}},
        {QStringLiteral("a block"), {roBlock(1, 3, 1, 3)}},
        {QStringLiteral("a whole column"), {roColumn(1)}},
        {QStringLiteral("part of a column"), {roColumn(3, 2, 4)}},
        {QStringLiteral("a whole row"), {roRow(2)}},
        {QStringLiteral("the whole table"), {Range(RangeType::TABLE, RangeIndexType::RAW)}},
        {QStringLiteral("ranges out of order, overlapping"),
         {roRow(4, 1, 3), roCell(0, 4), roColumn(2, 1, 3), roBlock(2, 3, 1, 2), roCell(0, 0), roCell(3, 2)}},
        {QStringLiteral("two columns and cells in them"), {roColumn(4), roCell(1, 0), roColumn(0), roCell(4, 4)}},
        {QStringLiteral("concealed lines named"), {roCell(1, 3), roRow(4), roColumn(3), roBlock(0, 1, 2, 4)}},
        {QStringLiteral("a cell past the table"), {roColumn(0), roCell(40, 2)}},
        {QStringLiteral("lines and a block with cells cut out"),
         {cutOut(roColumn(1), {2}, {}), cutOut(roRow(3), {}, {0, 2}),
          cutOut(roBlock(0, 4, 2, 4), {1, 4, -1}, {3, -1, 4})}},
    };
}

// Rows with quoted fields, a doubled quote, line breaks inside cells, a row
// shorter than the others and one longer, and a text in the first and the
// last cell only.
QString const kRows = QStringLiteral("first,b,\"a,c\",d\n"
                                     "\"say \"\"hi\"\"\",,x\n"
                                     "\"two\nlines\",aa,\"Ab\r\nab\",\u00e9t\u00e9\n"
                                     "b,\"\",a b,cat.\n"
                                     "\"\"\"\",A,bA,\n"
                                     "z,ab\"c,,,y\n"
                                     "q,a,,last");

} // namespace

// Qt Test calls the function ending in _data first and then runs the test of that name once for
// each row it added, so the names must stay paired.
class TestReadOnlyFind : public QObject {
    Q_OBJECT

private slots:
    void blocksFindWhatCellsFind_data();
    void blocksFindWhatCellsFind();
    void stoppedSearchFindsNothing();

private:
    // Shared by both tests and removed with its files when the object goes. Each data row writes
    // table.csv anew, so no row may rely on the file of an earlier one.
    QTemporaryDir m_dir;
};

void TestReadOnlyFind::blocksFindWhatCellsFind_data()
{
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QString>("arrangement"); // s sorted rows, o column order, h concealed lines, t transposed
    QTest::addColumn<int>("chunk");           // the bytes of a read block

    // The column holds plain ints, so the enum is converted here and back again after the fetch;
    // the types of addColumn and QFETCH have to agree.
    int const utf8 = int(EncodingType::UTF_8);
    int const utf16 = int(EncodingType::UTF_16LE);
    QTest::newRow("file order") << utf8 << QString() << 0;
    // Blocks of 16 bytes are smaller than some rows: the third row takes 29 bytes in UTF-8 before
    // its line break, so it cannot lie within one block.
    QTest::newRow("file order, small blocks") << utf8 << QString() << 16;
    QTest::newRow("sorted rows") << utf8 << QStringLiteral("s") << 16;
    QTest::newRow("column order") << utf8 << QStringLiteral("o") << 16;
    QTest::newRow("concealed lines") << utf8 << QStringLiteral("h") << 16;
    QTest::newRow("sorted rows, concealed lines") << utf8 << QStringLiteral("sh") << 0;
    QTest::newRow("transposed") << utf8 << QStringLiteral("t") << 16;
    QTest::newRow("transposed, sorted, concealed") << utf8 << QStringLiteral("tsh") << 16;
    QTest::newRow("UTF-16") << utf16 << QString() << 0;
    // Twice the 16 bytes used for UTF-8, since each UTF-16 unit takes two: a block again holds 16
    // units.
    QTest::newRow("UTF-16, small blocks, sorted") << utf16 << QStringLiteral("s") << 32;
}

void TestReadOnlyFind::blocksFindWhatCellsFind()
{
    QFETCH(int, encoding);
    QFETCH(QString, arrangement);
    QFETCH(int, chunk);

    auto const type = EncodingType(encoding);
    QString const path = m_dir.filePath(QStringLiteral("table.csv"));
    QVERIFY(StorageTest::writeFile(path, StorageTest::encode(kRows, type)));
    TableData table;
    // The second argument keeps the load on this thread, so the table can be used as soon as the
    // call returns.
    table.loadCSV(path, false, TableData::DataContainerType::READ_ONLY, ",", ",", type, ParsingStandard::RFC_4180);
    // Fetched after the load and cast without a check, which holds because the load asked for a
    // READ_ONLY container.
    auto* container = static_cast<ReadOnlyDataContainer*>(table.getDataContainer());
    // Line breaks inside quotes must not count as rows, and the width is that of the longest row,
    // the one starting with z. The orders set below are permutations of exactly these counts, in
    // which no line keeps its place.
    QCOMPARE(container->numRows(), 7);
    QCOMPARE(container->numCols(), 5);
    container->setReadChunkSize(chunk);
    if (arrangement.contains(QLatin1Char('s')))
        QVERIFY(container->setRowViewOrder({3, 6, 0, 5, 1, 4, 2}));
    if (arrangement.contains(QLatin1Char('o')))
        QVERIFY(container->setColViewOrder({2, 4, 0, 1, 3}));
    // Concealed before the table is transposed, so the indexes name the same stored lines in every
    // arrangement. Column 3 holds the only cell with "last", so that query has nothing to find
    // here.
    if (arrangement.contains(QLatin1Char('h'))) {
        table.concealRawRows({1, 4}, true);
        table.concealRawCols({3}, true);
    }
    if (arrangement.contains(QLatin1Char('t')))
        table.toggleTranspose();
    // Read after any transpose, so these are the sides as presented: 7 by 5, or 5 by 7 when
    // transposed. Concealed lines count too, which makes their cells start cells as well.
    int const rows = table.numRawRows(false);
    int const cols = table.numRawCols(false);

    // The texts include some whose bytes in the file differ from the cell's text or cross its line
    // structure: "hi" in quotes is stored with doubled quotes, and two\nl runs over a line break
    // within a cell. ^$ is there for empty cells, and the last text occurs in no cell.
    QList<FindReplaceQuery> const queries {
        StorageTest::findQuery(QStringLiteral("a"), QString()),
        StorageTest::findQuery(QStringLiteral("A"), QStringLiteral("c")),
        StorageTest::findQuery(QStringLiteral("ab"), QStringLiteral("w")),
        StorageTest::findQuery(QStringLiteral("a b"), QStringLiteral("e")),
        StorageTest::findQuery(QStringLiteral("\"hi\""), QString()),
        StorageTest::findQuery(QStringLiteral("two\nl"), QString()),
        StorageTest::findQuery(QStringLiteral("\u00c9T"), QString()),
        StorageTest::findQuery(QStringLiteral("first"), QString()),
        StorageTest::findQuery(QStringLiteral("last"), QString()),
        StorageTest::findQuery(QStringLiteral("(a)(b)?"), QStringLiteral("r")),
        StorageTest::findQuery(QStringLiteral("^$"), QStringLiteral("r")),
        StorageTest::findQuery(QStringLiteral("nowhere"), QString()),
    };
    for (FindReplaceQuery const& q : queries) {
        QString const label = q.find_text;
        // Find all lists what the cell test finds in each shown cell, in
        // table order.
        QStringList expected;
        // Walking model lines leaves out the concealed ones and follows the order in which they
        // are shown.
        for (int modelRow = 0; modelRow < table.numModelRows(false); ++modelRow) {
            for (int modelCol = 0; modelCol < table.numModelCols(false); ++modelCol) {
                std::vector<int> positions;
                if (!table.determineMatch(q, modelRow, modelCol, positions))
                    continue;
                // The matches are compared by raw position, so the model position is mapped back,
                // and the value is filled in by hand because describeMatch() prints it.
                Range cell(table.getRawFromModelRow(modelRow, false), table.getRawFromModelCol(modelCol, false),
                           RangeIndexType::RAW);
                cell.value = table.getValueModel(modelRow, modelCol);
                expected << describeMatch(cell, positions);
            }
        }
        table.setBlockReads(true);
        QCOMPARE(describeAll(table.findAll(q)), expected.join(QLatin1Char('|')));
        // Every start cell, and a start past the table, both ways, with and
        // without the start counting.
        for (int row = 0; row <= rows; ++row) {
            for (int col = 0; col < cols; ++col) {
                Range const start(row, col, RangeIndexType::RAW);
                for (bool include : {false, true}) {
                    for (bool forward : {true, false}) {
                        std::vector<int> positions;
                        table.setBlockReads(false);
                        Range match = forward ? table.findNextMatch(q, start, include, positions)
                                              : table.findPrevMatch(q, start, include, positions);
                        // Turned into text at once, since the second search writes into the same
                        // match and positions.
                        QString const byCells = describeMatch(match, positions);
                        table.setBlockReads(true);
                        match = forward ? table.findNextMatch(q, start, include, positions)
                                        : table.findPrevMatch(q, start, include, positions);
                        QString const where = QStringLiteral("%1 from %2,%3 %4 %5")
                                                  .arg(label)
                                                  .arg(row)
                                                  .arg(col)
                                                  .arg(forward ? "next" : "previous")
                                                  .arg(include ? "counting it" : "");
                        QVERIFY2(describeMatch(match, positions) == byCells,
                                 qPrintable(where + QStringLiteral(": ") + describeMatch(match, positions)
                                            + QStringLiteral(" instead of ") + byCells));
                    }
                }
            }
        }

        // Within selections: find all, and for texts in many cells, in empty
        // ones, in the first and in the last, the steps from every start cell
        // (in the selection or not) and from past the table, with blocks
        // small enough to end within the selection's rows.
        bool const steps = chunk > 0
            && QStringList {QStringLiteral("a"), QStringLiteral("^$"), QStringLiteral("first"), QStringLiteral("last")}
                   .contains(label);
        for (auto const& [name, selection] : roSelections()) {
            // Each way of searching gets its own copy, so nothing one does to its ranges can reach
            // the other or the next query.
            RangeVector cellsSelection = selection;
            RangeVector blocksSelection = selection;
            table.setBlockReads(false);
            QString const allByCells = describeAll(table.findAll(q, cellsSelection));
            table.setBlockReads(true);
            QCOMPARE(describeAll(table.findAll(q, blocksSelection)), allByCells);
            // The flag in the loop condition skips the stepping for other texts and for block size
            // 0. On the 7 by 5 table, 8 start rows, 5 columns and 4 ways make 160 comparisons for
            // each text and selection.
            for (int row = 0; steps && row <= rows; ++row) {
                for (int col = 0; col < cols; ++col) {
                    Range const start(row, col, RangeIndexType::RAW);
                    for (bool include : {false, true}) {
                        for (bool forward : {true, false}) {
                            std::vector<int> positions;
                            // Runs one step in the given mode on a fresh copy of the selection and
                            // returns text, so the shared positions can be reused by the next
                            // call.
                            auto const step = [&](bool blocks) {
                                RangeVector walked = selection;
                                table.setBlockReads(blocks);
                                Range const match = forward ? table.findNextMatch(q, start, include, positions, walked)
                                                            : table.findPrevMatch(q, start, include, positions, walked);
                                return describeMatch(match, positions);
                            };
                            QString const byCells = step(false);
                            QString const byBlocks = step(true);
                            QVERIFY2(byBlocks == byCells,
                                     qPrintable(QStringLiteral("%1 in %2 from %3,%4 %5 %6: %7 instead of %8")
                                                    .arg(label, name)
                                                    .arg(row)
                                                    .arg(col)
                                                    .arg(forward ? "next" : "previous")
                                                    .arg(include ? "counting it" : "")
                                                    .arg(byBlocks, byCells)));
                        }
                    }
                }
            }
        }
    }
}

void TestReadOnlyFind::stoppedSearchFindsNothing()
{
    QString const path = m_dir.filePath(QStringLiteral("stop.csv"));
    QByteArray content;
    for (int row = 0; row < 2000; ++row)
        content += QByteArray::number(row) + ",text\n";
    // The only match is in the last row, index 2000, so the search has to pass the 2000 rows
    // before it.
    content += "needle,text\n";
    QVERIFY(StorageTest::writeFile(path, content));
    TableData table;
    table.loadCSV(path, false, TableData::DataContainerType::READ_ONLY, ",", ",", EncodingType::UTF_8,
                  ParsingStandard::RFC_4180);
    // The file is 18,902 bytes long, so blocks of 64 bytes divide it into about 296 pieces and
    // leave many points before the match.
    static_cast<ReadOnlyDataContainer*>(table.getDataContainer())->setReadChunkSize(64);

    // Over the whole table, and within its first column.
    for (bool inSelection : {false, true}) {
        TableData::FindRequest request;
        request.query = StorageTest::findQuery(QStringLiteral("needle"), QString());
        request.start = Range(0, 0, RangeIndexType::RAW);
        request.inSelection = inSelection;
        // Set in both rounds; inSelection alone decides whether the search is asked to keep to it.
        request.selection = {roColumn(0)};
        std::vector<float> reports;
        // The callback's result steers the search: true lets it go on, false asks it to stop.
        TableData::FindAnswer answer = table.find(request, [&](float done) {
            reports.push_back(done);
            return true;
        });
        QVERIFY(answer.completed);
        QCOMPARE(answer.match.row, 2000);
        // Needed beside the order check, because an empty list counts as sorted, and because the
        // stops below depend on at least one report being made. Equal neighbouring reports are
        // allowed.
        QVERIFY(!reports.empty());
        QVERIFY(std::is_sorted(reports.begin(), reports.end()));

        // Stopped at the first report: no match, and no list.
        for (bool all : {false, true}) {
            // The rest of the request stays as it was for the completed search, so only the
            // callback's refusal, and for the second pass the wish for a list, differ.
            request.all = all;
            answer = table.find(request, [](float) { return false; });
            QVERIFY(!answer.completed);
            QVERIFY(!answer.match.isValid());
            QVERIFY(answer.results.empty());
        }
    }
}

// Supplies a main() with a core application and no GUI. The moc output is included after it
// because the Q_OBJECT class is declared in a source file, not a header.
QTEST_GUILESS_MAIN(TestReadOnlyFind)
#include "tst_readonlyfind.moc"
