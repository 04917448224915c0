/*
 * Checks searching and replacing in a TableData, from a single text up to the whole table. The
 * first tests take determineMatch and replace on one text; the next ones walk from a start cell to
 * the next or previous match, in the whole table or in a selection, and list every match at once.
 * Expected results are cells written as row and column, with (-1, -1) for none. The last two tests
 * shrink the memory that MemoryGuard reports and expect a growing list to end in std::bad_alloc;
 * they measure the process through mallinfo2 and /proc, so they need Linux with glibc.
 */
#include <malloc.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include "addresslimit.h"
#include "heaptrim.h"
#include "memoryguard.h"
#include "storagetestutil.h"
#include "tabledata.h"

using Positions = std::vector<int>;
using Cell = QPair<int, int>;
using Cells = QList<Cell>;

namespace {

// Rows of cells separated by ","; cells past a row's last are not stored.
void fill(TableData& table, QStringList const& rows)
{
    for (int r = 0; r < rows.size(); ++r) {
        QStringList const cells = rows[r].split(QLatin1Char(','));
        for (int c = 0; c < cells.size(); ++c) {
            // An empty part is not written at all. The text ",a,b" leaves column 0 without a
            // value, and an empty row text writes nothing: such a row exists only because a later
            // one is written.
            if (!cells[c].isEmpty())
                table.setValueRaw(r, c, cells[c], true);
        }
    }
}

// The walks' table, 4 rows by 3 columns:
//   a  x  .
//   .  a  b
//   a  .  .      (one stored cell)
//   .  .  a
void fillWalkTable(TableData& table)
{
    fill(table, {"a,x", ",a,b", "a", ",,a"});
}

// Gives "no match" a value of its own, so that a data row can expect it in the same column as a
// real cell.
Cell cellOf(Range const& range)
{
    return range.isValid() ? Cell(range.row, range.col) : Cell(-1, -1);
}

// Keeps the order of the results, so a comparison checks the order of the search as well.
Cells cellsOf(std::vector<FindResult> const& results)
{
    Cells cells;
    for (FindResult const& result : results)
        cells << Cell(result.range.row, result.range.col);
    return cells;
}

// Builds a raw position; the searches take and return this index type.
Range cell(int row, int col)
{
    return Range(row, col, RangeIndexType::RAW);
}

// What the process's heap holds in use now, its blocks mapped on their own
// included.
std::int64_t heapInUse()
{
    // uordblks counts the bytes in use inside the heap and hblkhd those in blocks mapped
    // separately. Large lists tend to land in the latter, so leaving it out would miss them.
    struct mallinfo2 const info = mallinfo2();
    return std::int64_t(info.uordblks + info.hblkhd);
}

// The most the process has held resident since the last reset, in bytes; -1
// when the system does not say.
std::int64_t residentPeak()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray const& line : status.readAll().split('\n')) {
        // The line reads like "VmHWM:   2048 kB": the six characters of the tag go, the first word
        // of the rest is the number, and 2048 becomes 2097152 bytes.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toLongLong() * 1024;
    }
    return -1;
}

// Makes the peak the resident size of now; whether the system allows it.
bool resetResidentPeak()
{
    // Writing 5 to clear_refs sets the peak back to the present resident size. QFile buffers the
    // write, so a refusal by the kernel may show only in the flush, which is why its result counts
    // too.
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1 && refs.flush();
}

} // namespace

// Slots ending in _data supply rows for the slot of the same name, which Qt Test runs once per row
// with a fresh table made in its body.
class TestTableFind : public QObject {
    Q_OBJECT

private slots:
    void wordDelimiters()
    {
        TableData table;
        for (QChar c : QStringLiteral("`~!@#$%^&*()+=\t[]{}\\|;:'\",\n./?<> "))
            QVERIFY2(table.isWordDelimiter(c), qPrintable(QString(c)));
        // Hyphen, underscore, carriage return and characters outside ASCII, even the dash, count
        // as part of a word. The whole-word cases of match_data() follow from this: "cat-like"
        // does not hold the word "cat".
        for (QChar c : QStringLiteral("-_\raZ09\u00e9\u2014"))
            QVERIFY2(!table.isWordDelimiter(c), qPrintable(QString(c)));
    }

    void match_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("find");
        // Letters that can be combined: c respects case, w asks for a whole word, e for the whole
        // cell and r for a regular expression. Without c, case is ignored.
        QTest::addColumn<QString>("options");
        QTest::addColumn<Positions>("positions"); // empty: no match

        QTest::newRow("plain, every occurrence") << "abcabc"
                                                 << "bc"
                                                 << "" << Positions {1, 4};
        // The search goes on behind each hit: after the one at 0 it resumes at 2, so the
        // overlapping one at 1 is not listed.
        QTest::newRow("plain, occurrences never overlap") << "aaaa"
                                                          << "aa"
                                                          << "" << Positions {0, 2};
        QTest::newRow("plain, ignoring case") << "Foo foo"
                                              << "foo"
                                              << "" << Positions {0, 4};
        QTest::newRow("plain, by case") << "Foo foo"
                                        << "foo"
                                        << "c" << Positions {4};
        QTest::newRow("plain, no occurrence") << "abc"
                                              << "x"
                                              << "" << Positions {};
        QTest::newRow("word before a full stop") << "the cat."
                                                 << "cat"
                                                 << "w" << Positions {4};
        QTest::newRow("word after a space") << " cat"
                                            << "cat"
                                            << "w" << Positions {1};
        QTest::newRow("word before a hyphen") << "cat-like"
                                              << "cat"
                                              << "w" << Positions {};
        QTest::newRow("word after an underscore") << "snake_cat"
                                                  << "cat"
                                                  << "w" << Positions {};
        QTest::newRow("word before a carriage return") << "cat\r"
                                                       << "cat"
                                                       << "w" << Positions {};
        QTest::newRow("word at a non-ASCII letter") << "\u00e9cat"
                                                    << "cat"
                                                    << "w" << Positions {};
        // The comma and the semicolon delimit the words at 0 and 4; the text at 8 runs on into an
        // s and is left out.
        QTest::newRow("word, several") << "cat,Cat;cats"
                                       << "cat"
                                       << "w" << Positions {0, 4};
        // The hit at 1 fails because a b stands before it. The search resumes behind it, so the
        // one at 3, which does have a full stop before it and the end after it, is not tried.
        QTest::newRow("word, the overlap is not retried") << "ba.a.a"
                                                          << "a.a"
                                                          << "w" << Positions {};
        QTest::newRow("word, resumes after a non-word") << "xcat cat"
                                                        << "cat"
                                                        << "w" << Positions {5};
        QTest::newRow("cell, ignoring case") << "Cat"
                                             << "cat"
                                             << "e" << Positions {0};
        QTest::newRow("cell, by case") << "Cat"
                                       << "cat"
                                       << "ec" << Positions {};
        QTest::newRow("cell, longer text") << "cats"
                                           << "cat"
                                           << "e" << Positions {};
        // As a word "cat" would match at 0, but with both options set the whole text has to be
        // equal.
        QTest::newRow("cell wins over word") << "cat dog"
                                             << "cat"
                                             << "ew" << Positions {};
        // For an expression the list holds the start of the match and then the start of each
        // group: the match at 0, key at 0, value at 4.
        QTest::newRow("regex, groups") << "key=value"
                                       << "(\\w+)=(\\w+)"
                                       << "r" << Positions {0, 0, 4};
        // The list ends at the first group without a part in the match. (x)? took none, so the
        // start of (b) is missing even though that group matched at 1.
        QTest::newRow("regex, up to the first group not taking part") << "ab"
                                                                      << "(a)(x)?(b)"
                                                                      << "r" << Positions {0, 0};
        // Unlike plain text, an expression lists one match: the digit at 4 is not reported.
        QTest::newRow("regex, first match only") << "x1 y2"
                                                 << "\\d"
                                                 << "r" << Positions {1};
        QTest::newRow("regex, ignoring case") << "ABC"
                                              << "b"
                                              << "r" << Positions {1};
        QTest::newRow("regex, by case") << "ABC"
                                        << "b"
                                        << "rc" << Positions {};
        QTest::newRow("regex, does not compile") << "a(b"
                                                 << "("
                                                 << "r" << Positions {};
        QTest::newRow("regex, whole word") << "cats cat"
                                           << "cat"
                                           << "rw" << Positions {5};
        // The expression could also match from the space at 1. The expected start is 2, so the
        // delimiter stays outside the word.
        QTest::newRow("regex, whole word start on a space") << "a cat"
                                                            << " ?cat"
                                                            << "rw" << Positions {2};
        QTest::newRow("regex, whole cell") << "cat"
                                           << "c.t"
                                           << "re" << Positions {0};
        QTest::newRow("regex, whole cell, longer text") << "cats"
                                                        << "c.t"
                                                        << "re" << Positions {};
        // The anchors must enclose the expression as a group. Put simply around a|c they would
        // read "starts with a, or ends with c", and "abc" would match.
        QTest::newRow("regex, whole cell anchors every branch") << "abc"
                                                                << "a|c"
                                                                << "re" << Positions {};
        QTest::newRow("regex, whole cell, one branch is the cell") << "c"
                                                                   << "a|c"
                                                                   << "re" << Positions {0};
        // The same grouping matters at word borders: neither a nor b is a whole word within "ab".
        QTest::newRow("regex, whole word anchors every branch") << "ab"
                                                                << "a|b"
                                                                << "rw" << Positions {};
        QTest::newRow("regex matching the empty text") << ""
                                                       << "^$"
                                                       << "r" << Positions {0};
        // An empty find text matches an empty cell, at position 0, and nothing else. The
        // expression mode keeps to this for "x", although an empty expression could match in any
        // text.
        QTest::newRow("empty find, empty text") << ""
                                                << ""
                                                << "" << Positions {0};
        QTest::newRow("empty find, text") << "x"
                                          << ""
                                          << "" << Positions {};
        QTest::newRow("empty find, regex mode") << "x"
                                                << ""
                                                << "r" << Positions {};
    }

    void match()
    {
        QFETCH(QString, text);
        QFETCH(QString, find);
        QFETCH(QString, options);
        QFETCH(Positions, positions);

        TableData table;
        FindReplaceQuery const q = StorageTest::findQuery(find, options);
        // Starts with a stale entry, so that a failed match has to clear the list and a successful
        // one has to replace it, not append to it.
        Positions found {99};
        QCOMPARE(table.determineMatch(q, text, found), !positions.empty());
        QCOMPARE(found, positions);
        // Without positions the test stops at the first match, same verdict.
        QCOMPARE(table.determineMatch(q, text), !positions.empty());
    }

    // One table is asked for several queries in a row, and each answer has to fit the query at
    // hand, not the expression compiled before it.
    void regexCacheFollowsTheQuery()
    {
        TableData table;
        bool valid = false;
        table.getOrCreateRegex(StorageTest::findQuery("a+", "r"), valid);
        QVERIFY(valid);
        QVERIFY(table.determineMatch(StorageTest::findQuery("A+", "r"), "aaa"));
        // Differs from the query before it in the case option alone, so comparing the find text
        // would not be enough to reuse an expression.
        QVERIFY(!table.determineMatch(StorageTest::findQuery("A+", "rc"), "aaa"));
        QRegularExpression const& regex = table.getOrCreateRegex(StorageTest::findQuery("x", "re"), valid);
        // The group inside the anchors is what makes the whole-cell cases with a|c come out right.
        QCOMPARE(regex.pattern(), QStringLiteral("^(?:x)$"));
        table.getOrCreateRegex(StorageTest::findQuery("(", "r"), valid);
        QVERIFY(!valid);
    }

    void replace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("replacement");
        // Asks for every occurrence instead of the first; it makes a difference for plain text
        // only, as the first expression case shows.
        QTest::addColumn<bool>("all");
        QTest::addColumn<QString>("result"); // empty: the invalid Range

        QTest::newRow("plain, first only") << "a-a-a"
                                           << "a"
                                           << ""
                                           << "bb" << false << "bb-a-a";
        QTest::newRow("plain, all") << "a-a-a"
                                    << "a"
                                    << ""
                                    << "bb" << true << "bb-bb-bb";
        QTest::newRow("plain, ignoring case, all") << "Ab ab"
                                                   << "ab"
                                                   << ""
                                                   << "x" << true << "x x";
        QTest::newRow("word, all") << "cat cats cat"
                                   << "cat"
                                   << "w"
                                   << "dog" << true << "dog cats dog";
        QTest::newRow("cell") << "CAT"
                              << "cat"
                              << "e"
                              << "dog" << false << "dog";
        // Asked for the first match only, yet both digits are replaced: with an expression the
        // flag does not limit the replacement.
        QTest::newRow("regex replaces every match, first only asked") << "a1b2"
                                                                      << "\\d"
                                                                      << "r"
                                                                      << "#" << false << "a#b#";
        // \2 and \1 stand for the text of the second and first group, so the names change places.
        QTest::newRow("regex with capture groups") << "john smith"
                                                   << "(\\w+) (\\w+)"
                                                   << "r"
                                                   << "\\2, \\1" << true << "smith, john";
        QTest::newRow("regex, whole word") << "cat cats"
                                           << "cat"
                                           << "rw"
                                           << "dog" << true << "dog cats";
        // There is nothing to cut out, so the replacement becomes the whole text.
        QTest::newRow("empty find on an empty cell") << ""
                                                     << ""
                                                     << ""
                                                     << "new" << true << "new";
    }

    void replace()
    {
        QFETCH(QString, text);
        QFETCH(QString, find);
        QFETCH(QString, options);
        QFETCH(QString, replacement);
        QFETCH(bool, all);
        QFETCH(QString, result);

        TableData table;
        FindReplaceQuery const q = StorageTest::findQuery(find, options, replacement);
        Positions positions;
        // replace() takes the positions found here, so the match has to come first.
        QVERIFY(table.determineMatch(q, text, positions));
        // The table is empty and has no such cell. The text to work on comes from the value of the
        // range, and the result must keep the position it was given.
        Range matched = cell(3, 4);
        matched.value = text;
        Range const replaced = table.replace(q, matched, positions, all);
        QCOMPARE(cellOf(replaced), Cell(3, 4));
        QCOMPARE(replaced.value.toString(), result);
        QCOMPARE(replaced.prev_value.toString(), text);
    }

    void replaceRefuses()
    {
        // Both refusals give an invalid Range: the first for the range passed in, the second
        // because the expression does not compile, even though a position is supplied.
        TableData table;
        QVERIFY(!table.replace(StorageTest::findQuery("a", ""), Range(), {0}, true).isValid());
        Range matched = cell(0, 0);
        matched.value = QStringLiteral("(");
        QVERIFY(!table.replace(StorageTest::findQuery("(", "r", "x"), matched, {0}, true).isValid());
    }

    void walk_data()
    {
        QTest::addColumn<bool>("forward");
        QTest::addColumn<QString>("find");
        QTest::addColumn<Cell>("start");
        // Whether the start cell itself may be the match.
        QTest::addColumn<bool>("include");
        QTest::addColumn<Cell>("found"); // (-1, -1): none

        QTest::newRow("next, start counts") << true << "a" << Cell(0, 0) << true << Cell(0, 0);
        QTest::newRow("next, start skipped") << true << "a" << Cell(0, 0) << false << Cell(1, 1);
        // The rest of row 1 holds no "a", so the walk goes on at the beginning of row 2.
        QTest::newRow("next, on to the next row") << true << "a" << Cell(1, 1) << false << Cell(2, 0);
        QTest::newRow("next, wraps") << true << "a" << Cell(3, 2) << false << Cell(0, 0);
        // Row 2 stores one cell, so a start at column 2 counts as (2, 0). That cell holds "a" but
        // is the start and is skipped, which leaves (3, 2).
        QTest::newRow("next, start pulled back to the row's last cell")
            << true << "a" << Cell(2, 2) << false << Cell(3, 2);
        // The start lies behind the table, so no cell is skipped: (0, 0) is found although the
        // start does not count.
        QTest::newRow("next, past the last row: first cell counts")
            << true << "a" << Cell(10, 0) << false << Cell(0, 0);
        // The walk goes once around the table and stops before it reaches the start again.
        QTest::newRow("next, match only in the start cell") << true << "b" << Cell(1, 2) << false << Cell(-1, -1);
        QTest::newRow("next, match in the start cell counted") << true << "b" << Cell(1, 2) << true << Cell(1, 2);
        QTest::newRow("next, before the start after wrapping") << true << "x" << Cell(1, 0) << false << Cell(0, 1);
        QTest::newRow("next, no match") << true << "zzz" << Cell(0, 0) << true << Cell(-1, -1);
        // An empty find text finds nothing in a walk, although the table has empty cells;
        // searching for those takes the expression in the next row.
        QTest::newRow("next, empty find text") << true << "" << Cell(0, 0) << true << Cell(-1, -1);
        // (0, 2) lies behind the last filled cell of row 0. Walking forward such cells are read as
        // empty, while walking backward they are passed over.
        QTest::newRow("next, empty cells by expression") << true << "r:^$" << Cell(0, 1) << false << Cell(0, 2);
        QTest::newRow("prev, on to the previous row") << false << "a" << Cell(3, 2) << false << Cell(2, 0);
        // Going back from (2, 0) the walk enters row 1 at its last cell, (1, 2), which holds "b",
        // and then finds (1, 1).
        QTest::newRow("prev, row entered at its last cell") << false << "a" << Cell(2, 0) << false << Cell(1, 1);
        QTest::newRow("prev, wraps to the last row") << false << "a" << Cell(0, 0) << false << Cell(3, 2);
        QTest::newRow("prev, past the last row: last row counts") << false << "a" << Cell(10, 0) << false << Cell(3, 2);
        QTest::newRow("prev, match only in the start cell") << false << "b" << Cell(1, 2) << false << Cell(-1, -1);
        QTest::newRow("prev, start counts") << false << "b" << Cell(1, 2) << true << Cell(1, 2);
        // Trailing empty cells of a row are never read backwards: row 2's
        // two empty cells lie after its last filled cell; row 1's first is
        // before its last.
        QTest::newRow("prev, empty cells by expression") << false << "r:^$" << Cell(3, 2) << false << Cell(3, 1);
        // Row 2 is entered at its only filled cell, so its empty ones are not seen. In row 1 the
        // walk passes b and a and reaches the empty (1, 0).
        QTest::newRow("prev, empty cells skip trailing ones") << false << "r:^$" << Cell(3, 0) << false << Cell(1, 0);
    }

    void walk()
    {
        QFETCH(bool, forward);
        QFETCH(QString, find);
        QFETCH(Cell, start);
        QFETCH(bool, include);
        QFETCH(Cell, found);

        TableData table;
        fillWalkTable(table);
        // A data row marks an expression with the prefix "r:", which is cut off here.
        FindReplaceQuery const q =
            find.startsWith("r:") ? StorageTest::findQuery(find.mid(2), "r") : StorageTest::findQuery(find, "");
        // The stale entry has to be gone after the walk, whether or not it finds a match.
        Positions positions {99};
        Range const from = cell(start.first, start.second);
        Range const match = forward ? table.findNextMatch(q, from, include, positions)
                                    : table.findPrevMatch(q, from, include, positions);
        QCOMPARE(cellOf(match), found);
        if (match.isValid()) {
            // The result is a raw position carrying the cell's value, so a caller need not read
            // the table again.
            QCOMPARE(match.index_type, RangeIndexType::RAW);
            QCOMPARE(match.value.toString(), table.getValueRaw(found.first, found.second).toString());
            QVERIFY(!positions.empty());
        } else {
            QVERIFY(positions.empty());
        }
        // Replace next/previous is the same walk and replaces the first
        // occurrence only.
        FindReplaceQuery withReplacement = q;
        withReplacement.replace_text = QStringLiteral("#");
        Range const replaced = forward ? table.replaceNextMatch(withReplacement, from, include)
                                       : table.replacePrevMatch(withReplacement, from, include);
        // Only the cell is compared, and for a walk without a match the replacing walk has to come
        // back invalid too.
        QCOMPARE(cellOf(replaced), found);
    }

    void concealedCellsAreSkipped()
    {
        TableData table;
        fillWalkTable(table);
        table.concealRawRows({1}, false);
        table.concealRawCols({0}, false);
        // (0,0) and (2,0) are in a concealed column, (1,1) in a concealed row.
        FindReplaceQuery const a = StorageTest::findQuery("a", "");
        QCOMPARE(cellOf(table.findNextMatch(a, cell(0, 1), true)), Cell(3, 2));
        // Not counting the start, the walk comes round without a match: the three concealed cells
        // with "a" are not taken instead.
        QCOMPARE(cellOf(table.findNextMatch(a, cell(3, 2), false)), Cell(-1, -1));
        QCOMPARE(cellOf(table.findPrevMatch(a, cell(10, 0), false)), Cell(3, 2));
        QCOMPARE(cellsOf(table.findAll(a)), (Cells {{3, 2}}));
    }

    void transposedTableIsSearchedAsPresented()
    {
        TableData table;
        fillWalkTable(table);
        table.toggleTranspose();
        // Stored (1,2) "b" is presented at (2,1); stored row 0 is presented
        // column 0: "a", ".", "a", "." from top to bottom is (0,0) (2,0).
        FindReplaceQuery const b = StorageTest::findQuery("b", "");
        QCOMPARE(cellOf(table.findNextMatch(b, cell(0, 0), false)), Cell(2, 1));
        QCOMPARE(cellOf(table.findPrevMatch(b, cell(0, 0), false)), Cell(2, 1));
        // Listed row by row as presented: stored (2, 0) is presented at (0, 2) and so comes before
        // (1, 1), and stored (3, 2) comes last as (2, 3).
        QCOMPARE(cellsOf(table.findAll(StorageTest::findQuery("a", ""))), (Cells {{0, 0}, {0, 2}, {1, 1}, {2, 3}}));
    }

    // A find all stopped while it makes its list of results, the search
    // itself run to its end, lists nothing and says it did not end.
    void findAllStoppedWhileListing()
    {
        TableData table;
        // More matches than are listed between two asks, in a number of rows
        // that the search's reports never reach 1 in.
        QStringList rows;
        for (int r = 0; r < 100; ++r)
            rows << QStringList(50, QStringLiteral("x")).join(QLatin1Char(','));
        fill(table, rows);
        TableData::FindRequest request;
        request.all = true;
        request.query = StorageTest::findQuery("x", "");
        int listing_asks = 0;
        // Lets the search run while the progress is below 1. The first call at 1 comes from the
        // listing, and it is told to stop there.
        TableData::FindAnswer const answer = table.find(request, [&](float done) {
            if (done < 1.0f)
                return true;
            ++listing_asks;
            return false;
        });
        // Once refused, the listing must not ask again.
        QCOMPARE(listing_asks, 1);
        QVERIFY(!answer.completed);
        QVERIFY(answer.results.empty());
    }

    void findAllAndReplaceAll()
    {
        TableData table;
        fill(table, {"john smith,x", "", "ann lee,john smith"});
        FindReplaceQuery const q = StorageTest::findQuery("(\\w+) (\\w+)", "r", "\\2 \\1");
        std::vector<FindResult> const found = table.findAll(q);
        // "x" is a single word and the middle row is empty, so three cells match, in row order.
        QCOMPARE(cellsOf(found), (Cells {{0, 0}, {2, 0}, {2, 1}}));
        // The match and its first group start at 0, the second group at 4.
        QCOMPARE(found[1].positions, (Positions {0, 0, 4}));
        QCOMPARE(found[1].range.value.toString(), QStringLiteral("ann lee"));

        std::vector<FindResult> const replaced = table.replaceAll(q);
        QCOMPARE(cellsOf(replaced), (Cells {{0, 0}, {2, 0}, {2, 1}}));
        QCOMPARE(replaced[1].range.value.toString(), QStringLiteral("lee ann"));
        QCOMPARE(replaced[1].range.prev_value.toString(), QStringLiteral("ann lee"));
        // Nothing is written to the table.
        QCOMPARE(table.getValueRaw(2, 0).toString(), QStringLiteral("ann lee"));

        // Plain replace all replaces every occurrence in a cell.
        std::vector<FindResult> const plain = table.replaceAll(StorageTest::findQuery("n", "", "N"));
        // The second entry belongs to (2, 0), since "john smith" in (0, 0) also holds an n and
        // comes first.
        QCOMPARE(plain[1].range.value.toString(), QStringLiteral("aNN lee"));

        // An empty find text lists every empty cell (3 rows by 2 columns).
        std::vector<FindResult> const empties = table.replaceAll(StorageTest::findQuery("", "", "-"));
        QCOMPARE(cellsOf(empties), (Cells {{1, 0}, {1, 1}}));
        QCOMPARE(empties[0].range.value.toString(), QStringLiteral("-"));
        QCOMPARE(empties[0].positions, (Positions {0}));

        // An expression that does not compile gives an empty list, not an error.
        QVERIFY(table.replaceAll(StorageTest::findQuery("(", "r", "x")).empty());
        QVERIFY(table.findAll(StorageTest::findQuery("(", "r")).empty());
    }

    void cellArrays()
    {
        TableData table;
        fill(table, {"a,b,c", "d,e,f", "g,h,i", "j,k,l"});
        table.concealRawRows({2}, false);
        // Overlaps on purpose: row 0 and the single cell share (0, 2), and the ranges are in no
        // particular order, so the arrays have to sort the cells and drop the repeat.
        RangeVector selection {Range(1, 1, RangeIndexType::RAW), Range(0, RangeType::ROW, RangeIndexType::RAW),
                               Range(0, 2, RangeIndexType::RAW), Range(0, RangeType::COLUMN, RangeIndexType::RAW)};
        selection[1].col = 1; // row 0 from column 1 on
        // Turns the ranges into plain cells but keeps the grouping, so the comparison also covers
        // which cells share a list.
        auto flatten = [](std::vector<RangeVector> const& lists) {
            QList<Cells> out;
            for (RangeVector const& list : lists) {
                Cells cells;
                for (Range const& r : list)
                    cells << Cell(r.row, r.col);
                out << cells;
            }
            return out;
        };
        std::vector<RangeVector> rows;
        table.getRowCellArray(rows, selection);
        // Column 0 skips concealed row 2; (0,2) is listed once.
        QCOMPARE(flatten(rows), (QList<Cells> {{{0, 0}, {0, 1}, {0, 2}}, {{1, 0}, {1, 1}}, {{3, 0}}}));
        std::vector<RangeVector> cols;
        table.getColCellArray(cols, selection);
        // The same cells grouped by column: column 0 comes first, with rows 0, 1 and 3.
        QCOMPARE(flatten(cols), (QList<Cells> {{{0, 0}, {1, 0}, {3, 0}}, {{0, 1}, {1, 1}}, {{0, 2}}}));

        // A table range from (1,1) on.
        RangeVector block {Range(RangeType::TABLE, RangeIndexType::RAW)};
        block[0].row = 1;
        block[0].col = 1;
        // rows still holds the lists of the first call; they must be replaced, not added to.
        table.getRowCellArray(rows, block);
        QCOMPARE(flatten(rows), (QList<Cells> {{{1, 1}, {1, 2}}, {{3, 1}, {3, 2}}}));

        // Cells a range cuts out of itself are not listed, unless another
        // range lists them: column 0 less row 1, row 3 less column 2 (which
        // the block lists), and a block less its cell (0, 2) and its column 1
        // (which row 3 lists).
        RangeVector cut {Range(0, RangeType::COLUMN, RangeIndexType::RAW),
                         Range(3, RangeType::ROW, RangeIndexType::RAW), block[0]};
        cut[0].excluded_rows = {1};
        cut[1].excluded_cols = {2};
        cut[2].row = 0;
        // The two lists pair up by index: (0, 2) is a single cell, and -1 with column 1 cuts out
        // that column in every row.
        cut[2].excluded_rows = {0, -1};
        cut[2].excluded_cols = {2, 1};
        table.getRowCellArray(rows, cut);
        QCOMPARE(flatten(rows), (QList<Cells> {{{0, 0}}, {{1, 2}}, {{3, 0}, {3, 1}, {3, 2}}}));
    }

    void selectionWalk_data()
    {
        QTest::addColumn<bool>("forward");
        QTest::addColumn<Cell>("start");
        QTest::addColumn<bool>("include");
        QTest::addColumn<Cell>("found");

        // Selected: (0,0) (2,0) (1,1), all holding "a". By rows they run
        // (0,0) (1,1) (2,0); by columns (0,0) (2,0) (1,1).
        QTest::newRow("next by rows") << true << Cell(0, 0) << false << Cell(1, 1);
        QTest::newRow("next wraps") << true << Cell(2, 0) << false << Cell(0, 0);
        QTest::newRow("next counts the start") << true << Cell(2, 0) << true << Cell(2, 0);
        // (3, 3) is not in the selection, and the answer is the one a start on the first listed
        // cell, (0, 0), would give.
        QTest::newRow("next from an unlisted cell") << true << Cell(3, 3) << false << Cell(1, 1);
        // Walking back uses the order by columns, where (2, 0) comes before (1, 1). By rows the
        // answer would be (0, 0).
        QTest::newRow("prev by columns") << false << Cell(1, 1) << false << Cell(2, 0);
        QTest::newRow("prev wraps") << false << Cell(0, 0) << false << Cell(1, 1);
    }

    void selectionWalk()
    {
        QFETCH(bool, forward);
        QFETCH(Cell, start);
        QFETCH(bool, include);
        QFETCH(Cell, found);

        TableData table;
        fill(table, {"a,x", "x,a", "a,x"});
        // Given in the order by columns, so the forward walk has to arrange the cells by rows
        // itself.
        RangeVector selection {cell(0, 0), cell(2, 0), cell(1, 1)};
        Positions positions;
        Range const from = cell(start.first, start.second);
        Range const match = forward
            ? table.findNextMatch(StorageTest::findQuery("a", ""), from, include, positions, selection)
            : table.findPrevMatch(StorageTest::findQuery("a", ""), from, include, positions, selection);
        QCOMPARE(cellOf(match), found);
        QCOMPARE(positions, (Positions {0}));
    }

    void selectionSearches()
    {
        TableData table;
        fill(table, {"a,x", "x,a", "a,x"});
        table.concealRawRows({1}, false);
        // Lists (0, 0) twice and the concealed (1, 1) once, to tell the walks from the lists.
        RangeVector selection {cell(0, 0), cell(1, 1), cell(0, 0)};
        FindReplaceQuery const a = StorageTest::findQuery("a", "", "b");
        // Next and previous skip the concealed cell; the only other match is
        // the start cell.
        QCOMPARE(cellOf(table.findNextMatch(a, cell(0, 0), false, selection)), Cell(-1, -1));
        QCOMPARE(cellOf(table.findNextMatch(a, cell(0, 0), true, selection)), Cell(0, 0));
        // In a selection, too, an empty find text gives a walk no match.
        QCOMPARE(cellOf(table.findNextMatch(StorageTest::findQuery("", ""), cell(0, 0), true, selection)),
                 Cell(-1, -1));
        // Find all tests each listed cell once.
        QCOMPARE(cellsOf(table.findAll(a, selection)), (Cells {{0, 0}, {1, 1}}));
        // Three ranges give two results: the repeated cell counts once, and the concealed (1, 1)
        // is included although the walks pass it by.
        std::vector<FindResult> const replaced = table.replaceAll(a, selection);
        QCOMPARE(replaced.size(), std::size_t(2));
        QCOMPARE(replaced[0].range.value.toString(), QStringLiteral("b"));
        // The list made for a selection leaves the previous value unset, whereas the single
        // replacement below fills it in.
        QVERIFY(!replaced[0].range.prev_value.isValid());
        Range const next = table.replaceNextMatch(a, cell(0, 0), true, selection);
        QCOMPARE(next.value.toString(), QStringLiteral("b"));
        QCOMPARE(next.prev_value.toString(), QStringLiteral("a"));
    }

    // A find all's list is weighed as it grows, a megabyte at a time, not
    // only once it is whole: refused in a room of 64 MiB (a list of about 25
    // MiB with its margin), the search never holds much more than that,
    // where the whole list takes a hundred megabytes and more.
    void listIsWeighedAsItGrows()
    {
        // Their allocator keeps what is freed aside and maps memory of its
        // own beside each block: the peak would not tell the list's size.
        if (!AddressSpaceLimit::supported())
            QSKIP("the sanitizers' allocator hides the list's own peak");
        constexpr int rows = 600'000;
        QTemporaryDir dir;
        QString const path = dir.filePath(QStringLiteral("rows.csv"));
        {
            // The inner scope closes the file, and so writes out what is buffered, before
            // loadCSV() reads it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            for (int r = 0; r < rows; ++r)
                file.write("example " + QByteArray::number(r) + ",x\n");
        }
        TableData table;
        table.loadCSV(path, false, TableData::DataContainerType::EDITABLE, ",", ",", EncodingType::UTF_8,
                      ParsingStandard::RFC_4180);
        // Every row has to be there, since the sizes expected below rest on one match per row.
        QCOMPARE(table.numRawRows(true), rows);
        FindReplaceQuery const query = StorageTest::findQuery(QStringLiteral("example"), "");
        // Gives freed memory back first. If it stayed resident, the list could grow into it
        // without raising the peak, and the measure would read too low.
        HeapTrim::now();
        if (!resetResidentPeak() || residentPeak() < 0)
            QSKIP("the system does not let the peak resident size be measured here");

        // Right after the reset the peak equals the present resident size, so this is the level to
        // measure from.
        std::int64_t const before = residentPeak();
        MemoryGuard::setAvailableBytesForTesting(std::int64_t(64) << 20);
        bool refused = false;
        try {
            table.findAll(query);
        } catch (std::bad_alloc const&) {
            refused = true;
        }
        // Ends the limit before the checks, because a failing QVERIFY returns from the function
        // and would leave it in force for the tests that follow.
        MemoryGuard::setAvailableBytesForTesting(-1);
        QVERIFY(refused);
        std::int64_t const refusedPeak = residentPeak() - before;
        // Below the 64 MiB of room, which shows that the list was given up while still growing.
        QVERIFY2(refusedPeak < (std::int64_t(48) << 20), qPrintable(QString::number(refusedPeak)));

        // With room the whole list is made: the measure sees what it takes.
        HeapTrim::now();
        QVERIFY(resetResidentPeak());
        std::int64_t const start = residentPeak();
        QCOMPARE(table.findAll(query).size(), std::size_t(rows));
        std::int64_t const wholePeak = residentPeak() - start;
        // The counterpart of the limit above: if the measure could not see the list, the small
        // peak of the refused search would prove nothing.
        QVERIFY2(wholePeak > (std::int64_t(96) << 20), qPrintable(QString::number(wholePeak)));
    }

    // A list that grows with the table (every match of a find all or a
    // replace all, the cells of a selection that a step walks) is weighed
    // as it is built: one that cannot fit in the room is refused as a step
    // out of memory (std::bad_alloc), with what it built freed and the heap
    // trimmed; with room the same step goes through.
    void listThatCannotFitIsRefused_data()
    {
        // run() picks the call by this text, so a new step needs a branch there.
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<std::size_t>("answers"); // with room: results, or 1 for a step's match

        constexpr std::size_t rows = 100'000;
        QTest::newRow("find all") << "find all" << false << rows;
        QTest::newRow("find all, read-only") << "find all" << true << rows;
        QTest::newRow("replace all") << "replace all" << false << rows;
        QTest::newRow("find all in a selection") << "find all in a selection" << false << rows;
        QTest::newRow("find all in a selection, read-only") << "find all in a selection" << true << rows;
        QTest::newRow("replace all in a selection") << "replace all in a selection" << false << rows;
        // A step returns one match however large the selection is; what grows here is the list of
        // cells it walks.
        QTest::newRow("find next in a selection") << "find next in a selection" << false << std::size_t(1);
        QTest::newRow("replace previous in a selection")
            << "replace previous in a selection" << false << std::size_t(1);
    }

    void listThatCannotFitIsRefused()
    {
        QFETCH(QString, step);
        QFETCH(bool, readOnly);
        QFETCH(std::size_t, answers);

        // Every row matches: a list of a few tens of megabytes, and a
        // selection of 200,000 cells.
        QTemporaryDir dir;
        QString const path = dir.filePath(QStringLiteral("rows.csv"));
        QByteArray bytes;
        for (int r = 0; r < 100'000; ++r)
            bytes += "example " + QByteArray::number(r) + ",x\n";
        QVERIFY(StorageTest::writeFile(path, bytes));
        TableData table;
        table.loadCSV(path, false,
                      readOnly ? TableData::DataContainerType::READ_ONLY : TableData::DataContainerType::EDITABLE, ",",
                      ",", EncodingType::UTF_8, ParsingStandard::RFC_4180);
        QCOMPARE(table.isReadOnly(), readOnly);
        // Reads the last row, to be sure the file was loaded to its end.
        QCOMPARE(table.getValueRaw(99'999, 0).toString(), QStringLiteral("example 99999"));

        FindReplaceQuery const query = StorageTest::findQuery(QStringLiteral("example"), "", QStringLiteral("ex"));
        auto run = [&]() -> std::size_t {
            // Covers the whole table, 100,000 rows by 2 columns, and is made anew in each run, so
            // it is gone again when the heap is measured.
            RangeVector selection {Range(RangeType::TABLE, RangeIndexType::RAW)};
            if (step == "find all")
                return table.findAll(query).size();
            if (step == "replace all")
                return table.replaceAll(query).size();
            if (step == "find all in a selection")
                return table.findAll(query, selection).size();
            if (step == "replace all in a selection")
                return table.replaceAll(query, selection).size();
            if (step == "find next in a selection")
                return table.findNextMatch(query, cell(0, 0), false, selection).isValid() ? 1 : 0;
            // Takes what is left, the step that replaces the previous match. Starting at (0, 0)
            // without counting it, the walk has to wrap to find one.
            return table.replacePrevMatch(query, cell(0, 0), false, selection).isValid() ? 1 : 0;
        };

        // Both baselines are taken before the limit is set, with the table and the query already
        // in memory, so that the difference is what the step left behind.
        std::int64_t const before = heapInUse();
        int const trims = HeapTrim::count();
        // One megabyte, too little for any of the lists.
        MemoryGuard::setAvailableBytesForTesting(std::int64_t(1) << 20);
        bool refused = false;
        try {
            run();
        } catch (std::bad_alloc const&) {
            refused = true;
        }
        // Lifted before the first check, so that a failure cannot leave the limit to the next data
        // row.
        MemoryGuard::setAvailableBytesForTesting(-1);
        QVERIFY(refused);
        // What the step built is freed, and the heap trimmed after a list
        // that was begun.
        QVERIFY2(heapInUse() - before < (256 << 10),
                 qPrintable(QStringLiteral("%1 bytes more in use").arg(heapInUse() - before)));
        // Asked of the steps that list every match; the walks contain no " all" and are not held
        // to it. The check is repeated for a while, as the trim need not have happened by the time
        // the exception arrives.
        if (step.contains(QStringLiteral(" all")))
            QTRY_VERIFY(HeapTrim::count() > trims);

        // With room the step goes through.
        MemoryGuard::setAvailableBytesForTesting(std::int64_t(256) << 20);
        // The same call on the same table, which also shows that the refusal left the table
        // usable.
        std::size_t const found = run();
        MemoryGuard::setAvailableBytesForTesting(-1);
        QCOMPARE(found, answers);
    }
};

QTEST_GUILESS_MAIN(TestTableFind)
#include "tst_tablefind.moc"
