/*
 * Checks a table's cell storage, from single packed rows (CellRow, RowArena) up to a whole
 * container (EditableDataContainer) and column permutation by TableDataWorker. Many tests run one
 * change along two paths, a batched one and a plainer one or a std::string model, and require
 * equal results; others check fixed tables against written-out values. Random tables come from a
 * seed per data row, so the order of draws inside a test is part of its input. Row lengths, stored
 * rows and counted rows are compared as well as texts, because a row may hold fewer cells than the
 * table has columns and the table may count more rows than it stores.
 */
#include <numeric>
#include <random>

#include <QtTest/QtTest>

#include "rowarena.h"
#include "storagetestutil.h"
#include "tabledataworker.h"

using namespace StorageTest;

namespace {

// Copies the characters up to the terminating zero, which is not included, so v("") gives an empty
// vector, the same value as a cell with nothing in it.
std::vector<char> v(char const* text)
{
    return std::vector<char>(text, text + std::strlen(text));
}

// Rows of cells given as texts; "" is a stored empty cell.
void setRows(EditableDataContainer& c, QList<QStringList> const& rows)
{
    // The final resizeRows takes the larger of the two counts: trailing rows without cells are
    // counted too, and a container that already counts more rows is not cut.
    for (int r = 0; r < rows.size(); ++r) {
        std::vector<std::vector<char>> cells;
        for (QString const& cell : rows[r])
            cells.push_back(bytes(cell.toUtf8()));
        c.setRow(r, cells);
    }
    c.resizeRows(std::max(c.numRows(), int(rows.size())));
}

// One data row per seed, 1 to 60, for the tests that compare two paths on
// random tables.
void addSeeds()
{
    // The number shown in a data row's name is the seed itself, so a failing table can be rebuilt
    // by running that one row.
    QTest::addColumn<int>("seed");
    for (int seed = 1; seed <= 60; ++seed)
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
}

// 1 to max_rows ragged rows of up to `width` cells (itself drawn from 1 to
// max_width) drawn from random, about a quarter of the cells empty.
QList<QStringList> raggedLines(std::mt19937& random, int max_rows, int max_width, int& width)
{
    // Plain remainders of the generator's output are used rather than a standard distribution,
    // whose results may differ between library implementations. The table drawn for a seed
    // therefore depends only on the order of the draws.
    int const rows = 1 + int(random() % unsigned(max_rows));
    width = 1 + int(random() % unsigned(max_width));
    QList<QStringList> lines;
    for (int r = 0; r < rows; ++r) {
        QStringList cells;
        // The length runs from 0 to width inclusive: with width 3 a row has 0, 1, 2 or 3 cells.
        // Possibly no row reaches width, so callers set the column count themselves.
        int const n = int(random() % unsigned(width + 1));
        for (int c = 0; c < n; ++c)
            cells << (random() % 4 == 0 ? QString() : QStringLiteral("r%1c%2").arg(r).arg(c));
        lines << cells;
    }
    return lines;
}

// Every stored row's cells, as many as it holds.
QList<QStringList> storedCells(EditableDataContainer const& c)
{
    // The texts are copied out of the views, so the result stays usable after the container
    // changes. Rows that are counted but not stored do not appear, and {"a"} differs from {"a",
    // ""}, which makes a change in a row's length visible.
    QList<QStringList> rows;
    for (int r = 0; r < c.numStoredRows(); ++r) {
        QStringList cells;
        for (std::string_view const cell : c.storedRow(r).views())
            cells << QString::fromUtf8(cell.data(), qsizetype(cell.size()));
        rows << cells;
    }
    return rows;
}

} // namespace

// Qt Test runs the private slots one by one and repeats a test for each row its "_data" partner
// adds. The tests share no members: each builds its own containers and rows, so they can run alone
// or in another order.
class TestCellStorage : public QObject {
    Q_OBJECT

private slots:
    // Columns put back at scattered places in one merge per row give the
    // same rows (cells and their number) and column count as putting them
    // back run by run, over ragged rows, empty rows and places past a row's
    // end.
    void columnListMatchesRunByRun_data() { addSeeds(); }
    // Builds two equal containers, puts the same columns into each by a different implementation
    // and compares the counts, then the rows. The positions are ascending and refer to the table
    // as it is after the insertion.
    void columnListMatchesRunByRun()
    {
        QFETCH(int, seed);
        std::mt19937 random {unsigned(seed)};
        int width = 0;
        QList<QStringList> const lines = raggedLines(random, 8, 8, width);
        int const rows = int(lines.size());
        int const k = 1 + int(random() % 5);
        std::vector<int> at;
        int position = -1;
        // Each step adds 1 to 3, starting from -1, so the positions are strictly ascending without
        // duplicates. Steps 1, 3, 2 give 0, 3, 5. Five steps can reach 14, well past the at most 8
        // columns of the table.
        for (int i = 0; i < k; ++i) {
            position += 1 + int(random() % 3);
            at.push_back(position);
        }
        std::vector<std::vector<std::vector<char>>> cols(static_cast<std::size_t>(k));
        for (int i = 0; i < k; ++i) {
            // Some columns shorter than the table.
            int const n = int(random() % unsigned(rows + 1));
            for (int r = 0; r < n; ++r)
                cols[std::size_t(i)].push_back(v(random() % 3 == 0 ? "" : "new"));
        }
        EditableDataContainer merged;
        EditableDataContainer by_runs;
        setRows(merged, lines);
        setRows(by_runs, lines);
        merged.resizeCols(width);
        by_runs.resizeCols(width);
        // insertColList gets a modifiable list, so each path is given its own copy and nothing the
        // first call does to its argument can reach the second.
        auto cols_copy = cols;
        merged.insertColList(at, cols);
        // The qualified name calls the base class's implementation directly, without virtual
        // dispatch. A plain call would run the same code as the line above and compare it with
        // itself.
        by_runs.AbstractDataContainer::insertColList(at, cols_copy);
        QCOMPARE(merged.numCols(), by_runs.numCols());
        QCOMPARE(merged.numRows(), by_runs.numRows());
        // No inserted column has more than `rows` cells, so these rows cover all that were
        // written. Comparing the vectors also compares how many cells each row gives.
        for (int r = 0; r < rows; ++r) {
            std::vector<std::vector<char>> a;
            std::vector<std::vector<char>> b;
            merged.getRow(a, r, false, GetRowColMaskType::ALL, {});
            by_runs.getRow(b, r, false, GetRowColMaskType::ALL, {});
            QCOMPARE(a, b);
        }
    }

    // Lines taken out whole (stored rows) or copied in pieces (stored
    // columns) and put back give the same rows, counts and cells, after the
    // removal and after the put-back, as the list paths that copy each cell:
    // ragged rows, empty rows, rows counted past the stored ones, pieces of
    // one cell and more.
    void lineCopiesMatchTheListPaths_data() { addSeeds(); }
    // Runs two comparisons on tables built from the same lines: rows moved out and back against
    // rows copied cell by cell, then column copies against cell lists. The paths are compared
    // after the removal and again after the put-back, so an error in one step is not hidden by the
    // other.
    void lineCopiesMatchTheListPaths()
    {
        QFETCH(int, seed);
        std::mt19937 random {unsigned(seed)};
        int width = 0;
        QList<QStringList> const lines = raggedLines(random, 9, 7, width);
        int const rows = int(lines.size());
        int const counted_rows = rows + int(random() % 3);
        // Each call draws a piece size from 1 to 4, so the two containers of a pair may cut their
        // copies differently and must still agree. The draw also moves the shared generator on:
        // adding or reordering calls changes the later lists for the same seed.
        auto make = [&](EditableDataContainer& c) {
            setRows(c, lines);
            c.resizeRows(counted_rows);
            c.resizeCols(width);
            c.setCopyPieceCells(1 + random() % 4);
        };
        // Gives ascending indexes without duplicates, about a third of those below count. An empty
        // draw is replaced by one random index, so there is something to remove in each run. count
        // must be above zero, as it is used as a divisor.
        auto listOf = [&](int count) {
            std::vector<int> out;
            for (int i = 0; i < count; ++i) {
                if (random() % 3 == 0)
                    out.push_back(i);
            }
            if (out.empty())
                out.push_back(int(random() % unsigned(count)));
            return out;
        };
        // Checks the counts first, so the row loop never asks b for a row it does not store. It
        // returns a bool for QVERIFY at the call: a QCOMPARE in here would leave only the lambda,
        // not the test.
        auto same = [](EditableDataContainer const& a, EditableDataContainer const& b) {
            if (a.numRows() != b.numRows() || a.numCols() != b.numCols() || a.numStoredRows() != b.numStoredRows())
                return false;
            for (int r = 0; r < a.numStoredRows(); ++r) {
                if (a.storedRow(r).views() != b.storedRow(r).views())
                    return false;
            }
            return true;
        };

        // Rows.
        EditableDataContainer taking;
        EditableDataContainer copying;
        make(taking);
        make(copying);
        const std::vector<int> row_list = listOf(counted_rows);
        std::vector<std::vector<std::vector<char>>> copied_rows;
        // The rows are read before anything is removed, because row_list numbers the rows of the
        // full table. It may also name rows that are counted but not stored, which read as rows
        // without cells.
        for (int r : row_list) {
            std::vector<std::vector<char>> cells;
            copying.getRow(cells, r, false, GetRowColMaskType::ALL, {});
            copied_rows.push_back(cells);
        }
        std::vector<CellRow> taken;
        taking.takeRowList(row_list, taken);
        copying.removeRowList(row_list);
        QCOMPARE(taken.size(), row_list.size());
        QVERIFY(same(taking, copying));
        // Takes the rows back out of `taken` and leaves it empty, as checked below. The column
        // copies further down behave differently and can be inserted again.
        taking.insertTakenRows(row_list, taken);
        copying.insertRowList(row_list, copied_rows);
        QVERIFY(taken.empty());
        QVERIFY(same(taking, copying));

        // Columns.
        EditableDataContainer pieces;
        EditableDataContainer cells;
        make(pieces);
        make(cells);
        const std::vector<int> col_list = listOf(width);
        std::vector<LineCopy> copies;
        std::vector<std::vector<std::vector<char>>> copied_cols;
        // Both forms of a column are taken from the full table, before the first removal shifts
        // the column numbers.
        for (int c : col_list) {
            copies.push_back(pieces.copyOfCol(c));
            std::vector<std::vector<char>> column;
            cells.getCol(column, c, false, GetRowColMaskType::ALL, {});
            copied_cols.push_back(column);
        }
        pieces.removeColList(col_list);
        cells.removeColList(col_list);
        QVERIFY(same(pieces, cells));
        pieces.insertColCopies(col_list, copies);
        cells.insertColList(col_list, copied_cols);
        QVERIFY(same(pieces, cells));
        // The copies stay for the next put-back.
        pieces.removeColList(col_list);
        // A second round trip with the same copies. `cells` is not touched again, so it still
        // holds the result of a single round trip that `pieces` must match.
        pieces.insertColCopies(col_list, copies);
        QVERIFY(same(pieces, cells));
    }

    // A change of whole columns whose rows are recorded (recordRowLengths),
    // undone, gives every row back its cells and their number, over ragged
    // rows, empty rows and columns past a row's end: a removal put back from
    // copies with the rows' lengths, copies of columns taken out again and a
    // permutation of the columns reversed, the rows then cut back.
    void columnChangesUndoneKeepRowLengths_data() { addSeeds(); }
    // Undoes three kinds of column change on tables built from the same lines and compares each
    // with one snapshot. Texts alone would not be enough: a row {"a"} that came back as {"a", "",
    // ""} reads the same cell by cell, but has the wrong length.
    void columnChangesUndoneKeepRowLengths()
    {
        QFETCH(int, seed);
        std::mt19937 random {unsigned(seed)};
        int width = 0;
        QList<QStringList> const lines = raggedLines(random, 9, 7, width);
        auto make = [&](EditableDataContainer& c) {
            setRows(c, lines);
            c.resizeCols(width);
        };
        std::vector<int> cols;
        for (int c = 0; c < width; ++c) {
            if (random() % 3 == 0)
                cols.push_back(c);
        }
        if (cols.empty())
            cols.push_back(int(random() % unsigned(width)));

        EditableDataContainer removal;
        make(removal);
        // Taken once and used for all three parts, since make fills each container from the same
        // lines and width.
        QList<QStringList> const before = storedCells(removal);
        std::vector<LineCopy> copies;
        for (int c : cols)
            copies.push_back(removal.copyOfCol(c));
        RowLengths lengths;
        // The container is given the address of `lengths`, so the object must stay in place until
        // recording is ended with nullptr. Recording ends before the undo, so that the undo is not
        // itself recorded.
        removal.recordRowLengths(&lengths);
        removal.removeColList(cols);
        removal.recordRowLengths(nullptr);
        // cols holds the positions in the full table, the same list that was used for the removal.
        // The lengths go in with the copies here; the two parts below restore them in a separate
        // call.
        removal.insertColCopies(cols, copies, &lengths);
        QCOMPARE(storedCells(removal), before);
        QCOMPARE(removal.numCols(), width);

        // Copies of the columns put before points (ascending, up to the
        // column count), then the new columns taken out.
        EditableDataContainer duplicate;
        make(duplicate);
        int const count = 1 + int(random() % 2);
        std::vector<int> points;
        std::vector<int> sources;
        std::vector<int> added;
        for (int point = 0; point <= width; ++point) {
            if (random() % 3 != 0)
                continue;
            // `point` counts columns before the insertion, `at` after it: each block already
            // placed shifts the next one by count. With count 2 and points 1 and 3, the first
            // block lands at 1 and 2, the second at 3 + 1 * 2 = 5 and 6. points.size() must be
            // read before this point is added.
            int const at = point + int(points.size()) * count;
            points.push_back(point);
            sources.push_back(int(random() % unsigned(width)));
            for (int k = 0; k < count; ++k)
                added.push_back(at + k);
        }
        // The draw may pick no point at all; this part is then left out for that seed.
        if (!points.empty()) {
            lengths.clear();
            duplicate.recordRowLengths(&lengths);
            QVERIFY(duplicate.insertColBlocks(points, count, sources));
            duplicate.recordRowLengths(nullptr);
            duplicate.removeColList(added);
            duplicate.restoreRowLengths(lengths);
            QCOMPARE(storedCells(duplicate), before);
        }

        // A permutation of the columns, and its inverse.
        EditableDataContainer permuted;
        make(permuted);
        std::vector<int> destination(std::size_t(width), 0);
        std::iota(destination.begin(), destination.end(), 0);
        std::shuffle(destination.begin(), destination.end(), random);
        lengths.clear();
        permuted.recordRowLengths(&lengths);
        QVERIFY(TableDataWorker::permuteCols(permuted, destination));
        permuted.recordRowLengths(nullptr);
        // The inverse order sends each column back: for {2, 0, 1} it is {1, 2, 0}. Recording is
        // already off, so `lengths` still describes the rows as they were before the first
        // permutation.
        QVERIFY(TableDataWorker::permuteCols(permuted, TableDataWorker::inverseOrder(destination)));
        // Must come after the reversal. The recorded lengths belong to the original column order,
        // and cutting a permuted row could drop cells that hold text.
        permuted.restoreRowLengths(lengths);
        QCOMPARE(storedCells(permuted), before);
    }

    // Takes one row through a chain of changes in which each step starts from the result of the
    // one before, so inserting or reordering a step changes the values expected further down.
    void cellRowLayout()
    {
        // One-byte, two-byte and four-byte offsets, empty cells, copies and
        // changes.
        std::string const big(70000, 'x');
        // The 70000 bytes of the third cell are more than two-byte offsets can express (65535).
        // Replacing that cell with "y" later makes the row small again, while the copy must keep
        // the large cell.
        CellRow row = CellRow::fromCells({"a", "", big, "bc"});
        QCOMPARE(row.size(), 4);
        QCOMPARE(row.cell(2).size(), big.size());
        QCOMPARE(row.cell(3), std::string_view("bc"));
        CellRow copy = row;
        row.setCell(2, "y");
        QCOMPARE(row.cell(2), std::string_view("y"));
        QCOMPARE(row.cell(3), std::string_view("bc"));
        QCOMPARE(copy.cell(2).size(), big.size());
        // Writing cell 6 of a 4-cell row makes 7 cells, with 4 and 5 empty. Emptying cell 6 again
        // keeps the size at 7, but the length without trailing empty cells falls back to 4, just
        // after "bc".
        row.setCell(6, "z");
        QCOMPARE(row.size(), 7);
        QCOMPARE(row.lengthWithoutTrailingEmpty(), 7);
        row.setCell(6, "");
        QCOMPARE(row.lengthWithoutTrailingEmpty(), 4);
        // Removing the first two cells leaves "y", "bc" and three empty cells. Inserting "p" and
        // "q" at 1 then gives "y", "p", "q", "bc", so cell 2 is "q".
        row.eraseCells(0, 2);
        QCOMPARE(row.cell(0), std::string_view("y"));
        row.insertCells(1, {"p", "q"});
        QCOMPARE(row.cellOrEmpty(2), std::string_view("q"));
        QCOMPARE(row.cellOrEmpty(99), std::string_view());
        row.resize(0);
        QVERIFY(row.empty());
    }

    void setCellMatchesRebuild_data()
    {
        // The cases are written for the row "aaaaaa", "bb", a third cell of varying size, "dddd".
        // Its cells 0, 1 and 3 are 6, 2 and 4 bytes long, and "shorter" and "longer" refer to the
        // cell being replaced.
        QTest::addColumn<int>("at");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("ownCell"); // the value is read from this cell of the row itself; -1: none
        std::string const wide(70000, 'w');
        QTest::newRow("same length in place") << 1 << QByteArray("zz") << -1;
        QTest::newRow("first cell longer") << 0 << QByteArray("longer value") << -1;
        QTest::newRow("first cell shorter") << 0 << QByteArray("ab") << -1;
        QTest::newRow("first cell emptied") << 0 << QByteArray() << -1;
        QTest::newRow("last cell shorter") << 3 << QByteArray("d") << -1;
        QTest::newRow("past the end pads") << 6 << QByteArray("new") << -1;
        // QByteArray copies the bytes here, so the data row does not depend on the local string
        // `wide`, which is gone when the test runs.
        QTest::newRow("grows past the narrow limit") << 2 << QByteArray(wide.data(), qsizetype(wide.size())) << -1;
        QTest::newRow("grows past the one-byte limit") << 1 << QByteArray(300, 'm') << -1;
        // With an empty third cell the row has 6 + 2 + 0 + 4 = 12 bytes. Replacing the 2 bytes of
        // "bb" by 255 - 12 + 2 = 245 gives exactly 255, the largest end that fits in one byte. The
        // 300-byte case above goes over it.
        QTest::newRow("grows to exactly the one-byte limit") << 1 << QByteArray(255 - 12 + 2, 'm') << -1;
        QTest::newRow("third cell replaced") << 2 << QByteArray("c") << -1;
        // The empty value is a placeholder when ownCell is set. Cell 3 is "dddd": 4 bytes are
        // shorter than the 6 in cell 0 and, in the next case, longer than the 2 in cell 1.
        QTest::newRow("shorter, from a later cell") << 0 << QByteArray() << 3;
        QTest::newRow("longer, from a later cell") << 1 << QByteArray() << 3;
        QTest::newRow("shorter, from an earlier cell") << 3 << QByteArray() << 0;
    }

    // Applies the same write to a CellRow and to a plain vector of strings, which serves as the
    // model, for each third-cell size both in an arena and on the heap. The changed row, a copy of
    // it and a copy taken before the change are then all read back.
    void setCellMatchesRebuild()
    {
        // A change must leave the row exactly as a row built from the
        // changed cells, whether written in place or rebuilt.
        QFETCH(int, at);
        QFETCH(QByteArray, value);
        QFETCH(int, ownCell);
        // The third cell starts empty, or long enough for two-byte or
        // four-byte offsets.
        for (std::size_t const thirdSize : {std::size_t(0), std::size_t(300), std::size_t(70000)}) {
            for (bool const inArena : {false, true}) {
                std::vector<std::string> cells {"aaaaaa", "bb", std::string(thirdSize, 'x'), "dddd"};
                std::string packed;
                std::vector<std::uint32_t> ends;
                // fromPacked takes the texts joined without separators, plus the running end of
                // each cell. With an empty third cell the ends are 6, 8, 8, 12: two equal ends in
                // a row mean an empty cell.
                for (std::string const& c : cells) {
                    packed += c;
                    ends.push_back(std::uint32_t(packed.size()));
                }
                // Rows read from a file live in an arena, edited ones on the heap.
                RowArena arena;
                // `arena` is declared before `row`, so it is destroyed after it and the row's
                // bytes outlast the row.
                CellRow row =
                    CellRow::fromPacked(packed.data(), ends.data(), int(ends.size()), inArena ? &arena : nullptr);
                CellRow const before = row;
                std::string_view written(value.constData(), std::size_t(value.size()));
                // `written` now points into the row's own bytes, which setCell may overwrite or
                // move while it reads them. The expected text is therefore copied into a string of
                // its own before the call.
                if (ownCell >= 0)
                    written = row.cell(ownCell);
                std::string const expectedValue(written);
                row.setCell(at, written);
                std::vector<std::string> const old_cells = cells;
                if (at >= int(cells.size()))
                    cells.resize(std::size_t(at) + 1);
                cells[std::size_t(at)] = expectedValue;
                // Copying the changed row checks that its new layout can also be copied, not just
                // read in place.
                CellRow const after = row;
                for (CellRow const* r : std::initializer_list<CellRow const*> {&row, &after}) {
                    QCOMPARE(r->size(), int(cells.size()));
                    std::size_t total = 0;
                    for (int i = 0; i < int(cells.size()); ++i) {
                        QCOMPARE(r->cell(i), std::string_view(cells[std::size_t(i)]));
                        total += cells[std::size_t(i)].size();
                    }
                    // byteCount is the sum of the cells' text lengths; offsets and other
                    // bookkeeping are not part of it.
                    QCOMPARE(r->byteCount(), total);
                }
                // A copy taken before owns its own block.
                for (int i = 0; i < int(old_cells.size()); ++i)
                    QCOMPARE(before.cell(i), std::string_view(old_cells[std::size_t(i)]));
            }
        }
    }

    void setCellsMatchesOneByOne_data()
    {
        // Writes as "position=value" joined by ";", positions ascending; "*"
        // reads the value from the row's own cell 1.
        QTest::addColumn<QString>("writes");
        QTest::newRow("nothing changes") << "0=aaaaaa;1=bb";
        QTest::newRow("same lengths in place") << "0=zzzzzz;3=yyyy";
        QTest::newRow("shorter and longer") << "0=a;2=a longer value;3=";
        QTest::newRow("the row grows cell by cell") << "4=e;5=f;6=g;7=h;8=i";
        // The row has 4 cells, so both writes lie past its end and, being empty, leave it at 4
        // cells.
        QTest::newRow("an empty cell past the end adds nothing") << "5=;6=";
        // The empty writes at 4 and 5 are skipped, then the write at 9 makes the row 10 cells
        // long, with 4 to 8 empty.
        QTest::newRow("empty cells before a written one past the end") << "4=;5=;9=j";
        QTest::newRow("every cell emptied") << "0=;1=;2=;3=";
        QTest::newRow("one cell past the end") << "7=x";
        QTest::newRow("grows past the one-byte limit") << "1=" + QString(300, QLatin1Char('m')) + ";6=n";
        // Cell 0 is overwritten with the text of cell 1, and the same text is also added past the
        // end, so the source bytes must stay readable until both writes are done.
        QTest::newRow("a value read from the row itself") << "0=*;4=*";
    }

    // `row` gets the whole batch in one setCells call, while `expected` gets the same writes
    // through setCell, one at a time. `expected` is always a heap row, so the arena runs also
    // compare the two kinds of storage.
    void setCellsMatchesOneByOne()
    {
        // A row written in one go must end exactly as the same cells
        // written one after another, as a container writes single cells
        // (an empty cell past the row's end is not written).
        QFETCH(QString, writes);
        for (std::size_t const thirdSize : {std::size_t(0), std::size_t(300), std::size_t(70000)}) {
            for (bool const inArena : {false, true}) {
                std::vector<std::string> cells {"aaaaaa", "bb", std::string(thirdSize, 'x'), "dddd"};
                std::string packed;
                std::vector<std::uint32_t> ends;
                for (std::string const& c : cells) {
                    packed += c;
                    ends.push_back(std::uint32_t(packed.size()));
                }
                RowArena arena;
                CellRow row =
                    CellRow::fromPacked(packed.data(), ends.data(), int(ends.size()), inArena ? &arena : nullptr);
                CellRow expected = CellRow::fromCells({"aaaaaa", "bb", cells[2], "dddd"});
                std::vector<std::string> values;
                std::vector<std::pair<int, std::string_view>> batch;
                QStringList const parts = writes.split(QLatin1Char(';'));
                values.reserve(std::size_t(parts.size()));
                for (QString const& part : parts) {
                    // The text before the first "=" is the position, and all that follows is the
                    // value, which may be empty: "3=" writes an empty cell 3.
                    int const at = part.section(QLatin1Char('='), 0, 0).toInt();
                    QString const value = part.section(QLatin1Char('='), 1);
                    values.push_back(value == QLatin1String("*") ? std::string(row.cell(1)) : value.toStdString());
                    // For "*" the batch holds a view into the row itself, while `values` keeps a
                    // copy for the expected row. The row must not change between here and
                    // setCells. Other writes get an empty view for now.
                    batch.emplace_back(at, value == QLatin1String("*") ? row.cell(1) : std::string_view());
                }
                // The views into `values` are set only once all strings are in place. A vector
                // that grows moves its strings, and a view of a short string, stored inside the
                // object, would then point to freed memory.
                for (std::size_t i = 0; i < batch.size(); ++i) {
                    if (parts[qsizetype(i)].section(QLatin1Char('='), 1) != QLatin1String("*"))
                        batch[i].second = values[i];
                    // The size is read again for each write, as `expected` grows along the way.
                    // For "4=;5=;9=j" it is 4 at the first two writes, which are skipped, and the
                    // third raises it to 10. An empty value inside the row is still written.
                    if (!(batch[i].first >= expected.size() && values[i].empty()))
                        expected.setCell(batch[i].first, values[i]);
                }
                row.setCells(batch);
                QCOMPARE(row.size(), expected.size());
                QCOMPARE(row.byteCount(), expected.byteCount());
                for (int i = 0; i < expected.size(); ++i)
                    QCOMPARE(row.cell(i), expected.cell(i));
            }
        }
    }

    void fromCutsKeepsEveryRow_data()
    {
        QTest::addColumn<QList<int>>("sizes"); // the cells' sizes in every row
        QTest::newRow("one cell") << QList<int> {5};
        QTest::newRow("empty cells between") << QList<int> {3, 0, 0, 17, 0, 1};
        // Sizes one below, at and one above 16 and 32, where a copy done in blocks of 16 bytes
        // needs one block more or has nothing left over.
        QTest::newRow("sixteen-byte edges") << QList<int> {15, 16, 17, 31, 32, 33};
        QTest::newRow("thirty-two-byte edges") << QList<int> {33, 47, 48, 49, 63, 64, 65, 0, 32};
        QTest::newRow("first cell empty") << QList<int> {0, 40};
        // 200 + 0 + 120 = 320 bytes is more than a one-byte offset can hold, though no single cell
        // is that long. The next case does the same for two bytes, with 70003.
        QTest::newRow("two-byte offsets") << QList<int> {200, 0, 120};
        QTest::newRow("four-byte offsets") << QList<int> {70000, 3};
    }

    // Builds 400 rows in one arena and reads them back only when all are in place, so a row
    // damaged by the writing of a later one is found too.
    void fromCutsKeepsEveryRow()
    {
        // Rows cut from lines one after another in one arena, across its
        // blocks, read back as the cells they were cut into: the copies that
        // run past a cell or a row never reach into another.
        QFETCH(QList<int>, sizes);
        RowArena arena;
        std::vector<CellRow> rows;
        std::vector<std::vector<std::string>> expected;
        for (int r = 0; r < 400; ++r) {
            std::string line;
            std::vector<std::uint32_t> cuts;
            std::vector<std::string> cells;
            for (int i = 0; i < sizes.size(); ++i) {
                std::string cell;
                // The letter depends on row, cell and place, so bytes taken from a neighbouring
                // row or cell, or shifted by one, do not match.
                for (int k = 0; k < sizes[i]; ++k)
                    cell += char('a' + (r + i + k) % 26);
                if (i > 0)
                    line += ',';
                line += cell;
                // A cut is the end of a cell in the line, before the comma that follows; the next
                // cell starts one past it. Sizes 3, 0, 0, 17, 0, 1 give the cuts 3, 4, 5, 23, 24,
                // 26.
                cuts.push_back(std::uint32_t(line.size()));
                cells.push_back(cell);
            }
            // What follows a line is read but never stored.
            std::string const padded = line + std::string(32, '#');
            // `padded` lives only for this pass of the loop, so the row must have its own copy of
            // the text in the arena by the time fromCuts returns.
            rows.push_back(CellRow::fromCuts(padded.data(), cuts.data(), int(cuts.size()), arena));
            expected.push_back(cells);
        }
        for (std::size_t r = 0; r < rows.size(); ++r) {
            QCOMPARE(rows[r].size(), int(expected[r].size()));
            for (int i = 0; i < rows[r].size(); ++i)
                QCOMPARE(rows[r].cell(i), std::string_view(expected[r][std::size_t(i)]));
        }
        CellRow::releaseAll(rows, &arena);
    }

    // Keeps views of arena cells across releaseAll and reads them afterwards, which works only if
    // the release leaves the arena's blocks alone.
    void releaseAllLeavesArenaBlocksToTheArena()
    {
        // Rows of several arena blocks (one of them a row too large to share
        // a block), rows changed since onto the heap, and rows moved about:
        // the heap rows are freed (a leak shows under the sanitizers), the
        // arena rows are only let go and their bytes stay with the arena.
        RowArena arena;
        std::vector<CellRow> rows;
        std::vector<std::string> texts;
        // Adds a row of one cell, whose single end is the text's length, and keeps the text under
        // the same index, so that texts[i] is what rows[i] was built from.
        auto addRow = [&](std::string const& text) {
            std::uint32_t const end = std::uint32_t(text.size());
            rows.push_back(CellRow::fromPacked(text.data(), &end, 1, &arena));
            texts.push_back(text);
        };
        for (int i = 0; i < 300; ++i)
            addRow(std::string(3000, char('a' + i % 26)));
        addRow(std::string(3 * 1024 * 1024, 'L'));
        addRow("after the large row");
        rows[5].setCell(0, "changed");
        // This row gets no entry in `texts`, so the loops below, which run over texts, do not look
        // at it. It is here to be freed.
        rows.push_back(CellRow::fromCells({"heap", "row"}));
        // From here on rows 1 and 299 hold each other's text and no longer match `texts` by index,
        // so the checks leave them out.
        std::swap(rows[1], rows[299]);
        // Views into the arena, taken while the rows still exist. Row 5 must be left out: its
        // changed cell lies on the heap, and a view of it would be invalid after the release.
        std::vector<std::string_view> held;
        for (std::size_t i = 0; i < texts.size(); ++i)
            if (i != 1 && i != 5 && i != 299)
                held.push_back(rows[i].cell(0));
        CellRow::releaseAll(rows, &arena);
        QVERIFY(rows.empty());
        // Counts through `held`, which has no gaps, while i runs over all texts. Both loops must
        // skip the same rows: held[1] belongs to row 2 and held[4] to row 6.
        std::size_t at = 0;
        for (std::size_t i = 0; i < texts.size(); ++i)
            if (i != 1 && i != 5 && i != 299)
                QCOMPARE(held[at++], std::string_view(texts[i]));
        // Without an arena every row owns its block.
        rows.push_back(CellRow::fromCells({"one"}));
        CellRow::releaseAll(rows, nullptr);
        QVERIFY(rows.empty());
    }

    void setValueGrowsTheTable()
    {
        EditableDataContainer c;
        // Writing row 5, column 3 makes 6 rows and 4 columns. Rows 0 to 4 are stored without
        // cells, and row 5 is padded with empty cells up to column 3. Reading at a negative row
        // gives an empty value.
        QVERIFY(c.setValue(5, 3, v("x")));
        QCOMPARE(c.numRows(), 6);
        QCOMPARE(c.numCols(), 4);
        QCOMPARE(c.numStoredRows(), 6);
        QCOMPARE(c.storedRow(5).size(), 4);
        QCOMPARE(c.storedRow(4).size(), 0);
        QCOMPARE(c.getValue(5, 3, false), v("x"));
        QCOMPARE(c.getValue(5, 0, false), std::vector<char>());
        QCOMPARE(c.getValue(-1, 0, false), std::vector<char>());

        // An empty value past the end raises the counts but stores nothing.
        QVERIFY(c.setValue(2, 9, {}));
        QCOMPARE(c.numCols(), 10);
        QCOMPARE(c.storedRow(2).size(), 0);

        // A count raised by resizeRows is never lowered by a later write.
        c.resizeRows(20);
        c.setValue(8, 0, v("y"));
        QCOMPARE(c.numRows(), 20);
    }

    // Shows that the counts and the stored cells change separately: growing only raises a count,
    // while shrinking the columns also cuts the stored rows.
    void resizeAndCounts()
    {
        EditableDataContainer c;
        setRows(c, {{"a"}, {"b"}, {"c"}});
        c.resizeRows(10);
        QCOMPARE(c.numRows(), 10);
        QCOMPARE(c.numEmptyRowsAtEnd(), 7);
        // Every reader treats the counted but unstored rows as empty.
        QCOMPARE(c.emptyRows(0, GetRowColMaskType::ALL, {}), (std::vector<int> {3, 4, 5, 6, 7, 8, 9}));
        std::vector<std::vector<char>> col;
        c.getCol(col, 0, false, GetRowColMaskType::ALL, {});
        // The column has one entry for each counted row, 10 in all, though only 3 rows are stored.
        QCOMPARE(int(col.size()), 10);

        EditableDataContainer d;
        setRows(d, {{"1", "2", "3", "4", "5"}, {"1", "2", "3", "4", "5"}});
        d.resizeCols(5);
        // Cuts the stored rows from 5 cells to 2. Raising the count to 8 afterwards does not bring
        // the cells back or pad the rows.
        d.resizeCols(2);
        QCOMPARE(d.storedRow(0).size(), 2);
        d.resizeCols(8);
        QCOMPARE(d.storedRow(0).size(), 2);
        QCOMPARE(d.numCols(), 8);
    }

    // The expected number is the column count less the reach of the furthest cell with text. Rows
    // of 2 and 4 cells in 5 columns leave 5 - 4 = 1; stored empty cells do not extend the reach,
    // and with nothing stored all 6 columns count.
    void trailingEmptyColumns_data()
    {
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("expected");
        QTest::newRow("rows of 2 and 4") << QList<QStringList> {{"a", "b"}, {"a", "b", "c", "d"}} << 5 << 1;
        QTest::newRow("empty rows do not count") << QList<QStringList> {{"a"}, {"", ""}, {}} << 4 << 3;
        QTest::newRow("trailing empty cells") << QList<QStringList> {{"a", "b", "", ""}} << 4 << 2;
        QTest::newRow("full row") << QList<QStringList> {{"a", "b", "c"}, {"a"}} << 3 << 0;
        QTest::newRow("nothing stored") << QList<QStringList> {} << 6 << 6;
    }

    void trailingEmptyColumns()
    {
        QFETCH(QList<QStringList>, rows);
        QFETCH(int, cols);
        QFETCH(int, expected);
        EditableDataContainer c;
        setRows(c, rows);
        c.resizeCols(cols);
        QCOMPARE(c.numEmptyColsAtEnd(), expected);
    }

    // The result is the place just after the last cell with text: the gap at column 1 counts, the
    // two empty cells after "c" do not. A row past the end gives 0.
    void columnsInRow()
    {
        EditableDataContainer c;
        setRows(c, {{"a", "", "c", "", ""}});
        QCOMPARE(c.numColsInRow(0), 3);
        QCOMPARE(c.numColsInRow(7), 0);
    }

    void emptyRowsAndCols()
    {
        EditableDataContainer c;
        setRows(c, {{"a", "", "c"}, {"", "b"}, {"", "", ""}});
        c.resizeCols(4);
        // The first argument is the column from which the search starts. From column 2 on, row 1
        // counts as empty as well, because its only text is in column 1.
        QCOMPARE(c.emptyRows(0, GetRowColMaskType::ALL, {}), std::vector<int> {2});
        QCOMPARE(c.emptyRows(1, GetRowColMaskType::ALL, {}), (std::vector<int> {2}));
        QCOMPARE(c.emptyRows(2, GetRowColMaskType::ALL, {}), (std::vector<int> {1, 2}));
        // The mask and its list choose the columns that are looked at, not the rows reported.
        // Looking at column 1 alone, row 0 is empty even though it has text in columns 0 and 2.
        QCOMPARE(c.emptyRows(0, GetRowColMaskType::ONLY_LISTED, {1}), (std::vector<int> {0, 2}));
        QCOMPARE(c.emptyRows(0, GetRowColMaskType::ALL_EXCEPT_LISTED, {0, 2}), (std::vector<int> {0, 2}));
        QCOMPARE(c.emptyRows(0, GetRowColMaskType::ALL_EXCEPT_CONCEALED, {0}), std::vector<int>());
        // The same with the roles exchanged: the start and the list now refer to rows, and the
        // result names columns. Starting at row 1 leaves only the "b" in column 1.
        QCOMPARE(c.emptyCols(0, GetRowColMaskType::ALL, {}), (std::vector<int> {3}));
        QCOMPARE(c.emptyCols(1, GetRowColMaskType::ALL, {}), (std::vector<int> {0, 2, 3}));
        QCOMPARE(c.emptyCols(0, GetRowColMaskType::ONLY_LISTED, {0}), (std::vector<int> {1, 3}));
        QCOMPARE(c.emptyCols(0, GetRowColMaskType::ALL_EXCEPT_LISTED, {1}), (std::vector<int> {1, 3}));
    }

    void getRowAndCol()
    {
        EditableDataContainer c;
        setRows(c, {{"a", "b", "c"}});
        c.resizeRows(3);
        std::vector<std::vector<char>> out;
        // Cells come in the order of the list, not of the table, and a listed column past the
        // row's end gives an empty cell instead of being left out.
        c.getRow(out, 0, false, GetRowColMaskType::ONLY_LISTED, {7, 1});
        QCOMPARE(out, (std::vector<std::vector<char>> {{}, v("b")}));
        out.clear();
        c.getRow(out, 0, false, GetRowColMaskType::ALL_EXCEPT_LISTED, {1});
        QCOMPARE(out, (std::vector<std::vector<char>> {v("a"), v("c")}));
        out = {v("old")};
        // For a row, an empty ONLY_LISTED list gives all three cells, and the old content of `out`
        // is replaced. getCol below gives nothing for the same mask and list.
        c.getRow(out, 0, false, GetRowColMaskType::ONLY_LISTED, {});
        QCOMPARE(out.size(), std::size_t(3));
        // Row 2 is counted but not stored, so `out` is emptied. Row 5 below lies past the count of
        // 3, and there `out` keeps what it held.
        c.getRow(out, 2, false, GetRowColMaskType::ALL, {});
        QVERIFY(out.empty());
        out = {v("kept")};
        c.getRow(out, 5, false, GetRowColMaskType::ALL, {});
        QCOMPARE(out.size(), std::size_t(1));

        out.clear();
        c.getCol(out, 1, false, GetRowColMaskType::ALL, {});
        QCOMPARE(out, (std::vector<std::vector<char>> {v("b"), {}, {}}));
        out.clear();
        c.getCol(out, 1, false, GetRowColMaskType::ONLY_LISTED, {});
        QVERIFY(out.empty());
        c.getCol(out, 0, false, GetRowColMaskType::ALL_EXCEPT_LISTED, {0});
        QCOMPARE(out.size(), std::size_t(2));
    }

    void setAndInsertColumns()
    {
        EditableDataContainer c;
        setRows(c, {{"a"}, {"b", "c", "d"}});
        c.resizeCols(3);
        // Three values for a table of two rows add a third row. Each row is padded up to the
        // column that is set, so the new row 2 has 3 cells with "z" last.
        c.setCol(2, {v("x"), v("y"), v("z")});
        QCOMPARE(c.numRows(), 3);
        QCOMPARE(c.getValue(0, 2, false), v("x"));
        QCOMPARE(c.getValue(2, 2, false), v("z"));
        QCOMPARE(c.storedRow(2).size(), 3);

        EditableDataContainer d;
        setRows(d, {{"a", "b"}, {"a", "b", "c"}});
        d.resizeCols(3);
        // Row 0 ends exactly at the insertion point and stays at 2 cells; row 1 gets an empty cell
        // there and its "c" moves to column 3. Only rows that reach past the point grow.
        QVERIFY(d.insertEmptyCols(2, 1));
        QCOMPARE(d.storedRow(0).size(), 2);
        QCOMPARE(d.storedRow(1).size(), 4);
        QCOMPARE(d.getValue(1, 3, false), v("c"));
        QCOMPARE(d.numCols(), 4);
        QVERIFY(!d.insertEmptyCols(-1, 1));
        QVERIFY(!d.insertEmptyCols(0, 0));

        std::vector<std::vector<std::vector<char>>> cols {{v("p"), v("q")}};
        d.insertCols(3, cols);
        QCOMPARE(d.numCols(), 5);
        QCOMPARE(d.storedRow(0).size(), 4); // padded to 3, then one inserted
        QCOMPARE(d.getValue(0, 3, false), v("p"));
        QCOMPARE(d.getValue(1, 3, false), v("q"));
        QCOMPARE(d.getValue(1, 4, false), v("c"));

        // The target lies past the 5 columns, so the count rises to 7 and each copied cell pads
        // its row up to column 6.
        d.copyColContentsToAnotherCol(0, 6);
        QCOMPARE(d.numCols(), 7);
        QCOMPARE(d.storedRow(0).size(), 7);
        QCOMPARE(d.getValue(1, 6, false), v("a"));
    }

    // Follows one table through removals and insertions, each count building on the one before:
    // 10, 8, 7, 9, 11, 12, 14 and 21.
    void insertAndRemoveRows()
    {
        EditableDataContainer c;
        setRows(c, {{"0"}, {"1"}, {"2"}});
        c.resizeRows(10);
        // Only rows 8 and 9 exist of the five asked for, so the count drops to 8. A removal that
        // starts past the end succeeds without changing anything; a zero count or a negative start
        // is refused.
        QVERIFY(c.removeRows(8, 5));
        QCOMPARE(c.numRows(), 8);
        QVERIFY(c.removeRows(10, 1));
        QCOMPARE(c.numRows(), 8);
        QVERIFY(!c.removeRows(0, 0));
        QVERIFY(!c.removeRows(-1, 2));
        QVERIFY(c.removeRows(1, 1));
        QCOMPARE(c.getValue(1, 0, false), v("2"));
        QCOMPARE(c.numRows(), 7);

        QVERIFY(c.insertEmptyRows(1, 2));
        QCOMPARE(c.numRows(), 9);
        QCOMPARE(c.getValue(3, 0, false), v("2"));
        // Inserting among counted, unstored rows moves them down too.
        QVERIFY(c.insertEmptyRows(6, 2));
        QCOMPARE(c.numRows(), 11);
        QVERIFY(!c.insertEmptyRows(0, 0));

        c.insertRow(0, {v("new")});
        QCOMPARE(c.getValue(0, 0, false), v("new"));
        QCOMPARE(c.getValue(1, 0, false), v("0"));
        QCOMPARE(c.numRows(), 12);

        std::vector<std::vector<std::vector<char>>> rows {{v("r1")}, {v("r2")}};
        c.insertRows(1, rows);
        QCOMPARE(c.numRows(), 14);
        QCOMPARE(c.getValue(2, 0, false), v("r2"));

        c.copyRowContentsToAnotherRow(0, 20);
        QCOMPARE(c.numRows(), 21);
        QCOMPARE(c.getValue(20, 0, false), v("new"));
        // A source row past the end acts as an empty row, so the target loses its content.
        c.copyRowContentsToAnotherRow(30, 0);
        QCOMPARE(c.getValue(0, 0, false), std::vector<char>());

        // clear drops the stored rows but keeps the row count.
        QVERIFY(c.clear());
        QCOMPARE(c.numStoredRows(), 0);
        QCOMPARE(c.numRows(), 21);
    }

    void removeColumns()
    {
        EditableDataContainer c;
        setRows(c, {{"a", "b", "c", "d"}, {"a"}});
        c.resizeCols(4);
        // Removes "b" and "c", so "d" moves to column 1. The row that ends before column 1 keeps
        // its single cell.
        QVERIFY(c.removeCols(1, 2));
        QCOMPARE(c.numCols(), 2);
        QCOMPARE(c.getValue(0, 1, false), v("d"));
        QCOMPARE(c.storedRow(1).size(), 1);
        QVERIFY(c.removeCols(5, 1));
        QVERIFY(!c.removeCols(0, 0));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The test class is defined in
// this source file, so moc's output has to be included after it; without that the definitions
// behind Q_OBJECT would be missing when linking.
QTEST_GUILESS_MAIN(TestCellStorage)
#include "tst_cellstorage.moc"
