/*
 * Tests searching, replacing and highlighting in a table model, mostly with a hidden row so that
 * raw and model row numbers differ. Small helpers build a query from option letters, fill a table
 * with known text and select cells in model indexes, and the tests then call the model directly.
 * Stepping to a match answers in model indexes, while the replace calls, findAll and highlights
 * use raw ones, so expected cells are written in the space that the call returns. Replace calls
 * hand back ranges with the old and new value and leave the table as it was. The last test covers
 * block jumps over the same kind of hidden row.
 */
#include <QtTest/QTest>

#include "filledmodel.h"
#include "modeltestaccess.h"
#include "modeltestutil.h"
#include "recordcomparators.h"
#include "tablemodel.h"

using ModelTest::parseRanges;
using Cell = QPair<int, int>;
using Cells = QList<Cell>;

namespace {

// Options as letters: c case sensitive, r regular expression, s only in the
// selected cells.
FindReplaceQuery query(QString const& find, QString const& options = QString(), QString const& replace = QString())
{
    FindReplaceQuery q;
    // Null, not empty, is what makes this a find query: leaving out the third argument gives
    // QString(), while an empty but non-null replacement would still give REPLACE_QUERY.
    q.mode = replace.isNull() ? FindReplaceQuery::FIND_QUERY : FindReplaceQuery::REPLACE_QUERY;
    q.find_text = find;
    q.replace_text = replace;
    q.case_sensitive = options.contains(QLatin1Char('c'));
    q.regex = options.contains(QLatin1Char('r'));
    q.in_selected_cells = options.contains(QLatin1Char('s'));
    return q;
}

// Turns an invalid range into (-1, -1), so a missing match shows up as a plain difference in
// QCOMPARE and cannot be taken for cell (0, 0).
Cell cellOf(Range const& range)
{
    return range.isValid() ? Cell(range.row, range.col) : Cell(-1, -1);
}

// Raw rows:             model rows, raw row 1 hidden:
//   0: h1 h2 h3           0: h1 h2 h3
//   1: a  x  y   hidden   1: x  a  x
//   2: x  a  x            2: y  x  a
//   3: y  x  a            3: a  a  x
//   4: a  a  x
std::unique_ptr<TableModel> searchModel()
{
    auto model = FilledModel::make({
        QStringLiteral("h1|h2|h3"),
        QStringLiteral("a|x|y"),
        QStringLiteral("x|a|x"),
        QStringLiteral("y|x|a"),
        QStringLiteral("a|a|x"),
    });
    // The list holds raw rows. Raw (1, 0) is an "a", so a search that looked at hidden rows would
    // stop there before the first expected match, raw (2, 1).
    model->setAndApplyHiddenRowsList({1});
    return model;
}

// The ranges are in model indexes: with raw row 1 hidden, "c1.1*" selects raw (2, 1). The star
// marks the main cell, which is where the next and previous searches start.
void select(TableModel& model, QString const& ranges)
{
    RangeVector list = parseRanges(ranges);
    model.setSelection(list, true);
}

} // namespace

// QtTest runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the slot of the same name, which then runs once per row; renaming one without the
// other breaks the pair.
class TestFind : public QObject {
    Q_OBJECT

private slots:
    void queryFollowsTheBar();

    void findMatch_data();
    void findMatch();
    void noMatchIsInvalid();
    void replaceMatch_data();
    void replaceMatch();
    void replaceWritesNothing();
    void findAndReplaceAll_data();
    void findAndReplaceAll();
    void determineMatchOnModelCells();
    void invalidExpressionIsReported();

    void highlighted_data();
    void highlighted();
    void highlightKeptInRawIndexes();

    void blockJumpInModelIndexes();
};

// Sets each option to something other than its cleared value before closing the bar, so a field
// that onFindReplaceClosed() forgot to reset would be seen. A field added to the query needs a
// line in both halves.
void TestFind::queryFollowsTheBar()
{
    TableModel model(false);
    QCOMPARE(access(model).find_replace_query().mode, int(FindReplaceQuery::NO_QUERY));

    // "crs" turns on the three options that query() knows; the other flags and the file filter
    // have no letter and are set by hand below.
    FindReplaceQuery q = query(QStringLiteral("abc"), QStringLiteral("crs"), QStringLiteral("def"));
    q.file_filter = QStringLiteral("*.csv");
    q.whole_word = q.whole_cell = q.highlight_matches = q.preview_replace = true;
    model.setFindReplaceQuery(q);
    QVERIFY(access(model).find_replace_query() == q);
    QVERIFY(access(model).find_replace_query().preview_replace); // not compared by ==

    model.onFindReplaceClosed();
    FindReplaceQuery const& closed = access(model).find_replace_query();
    QCOMPARE(closed.mode, int(FindReplaceQuery::NO_QUERY));
    QVERIFY(closed.find_text.isEmpty() && closed.replace_text.isEmpty() && closed.file_filter.isEmpty());
    QVERIFY(!closed.case_sensitive && !closed.whole_word && !closed.whole_cell && !closed.regex);
    QVERIFY(!closed.in_selected_cells && !closed.highlight_matches && !closed.preview_replace);
}

// ---- Next and previous ---------------------------------------------------------------------

void TestFind::findMatch_data()
{
    // With raw row 1 hidden, "a" stands in model cells (1, 1), (2, 2), (3, 0) and (3, 1). The
    // expected cells below follow from walking these row by row, left to right, or backwards for
    // the previous match.
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("options");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<bool>("includeStart");
    QTest::addColumn<Cell>("found"); // model cell

    // The main cell is the marked range of the selection.
    QTest::newRow("next from the main cell, past the hidden row") << "c0.0*"
                                                                  << "" << true << false << Cell(1, 1);
    // The main cell itself holds an "a", so this row and the next differ only in includeStart:
    // true stays on (1, 1), false moves on to (2, 2).
    QTest::newRow("next may be the main cell") << "c1.1*"
                                               << "" << true << true << Cell(1, 1);
    QTest::newRow("next after the main cell") << "c1.1*"
                                              << "" << true << false << Cell(2, 2);
    // Going back from (2, 2) passes (2, 1), (2, 0) and (1, 2), none of them an "a", and stops at
    // (1, 1).
    QTest::newRow("previous") << "c2.2*"
                              << "" << false << false << Cell(1, 1);
    QTest::newRow("previous may be the main cell") << "c2.2*"
                                                   << "" << false << true << Cell(2, 2);
    QTest::newRow("selection plays no part without the option") << "c0.0* c3.0 c3.1"
                                                                << "" << true << false << Cell(1, 1);
    // The same selection as in the row before, now with "s": the matches at (1, 1) and (2, 2) lie
    // outside it and are passed over, leaving (3, 0) as the first.
    QTest::newRow("within the selection") << "c0.0* c3.0 c3.1"
                                          << "s" << true << false << Cell(3, 0);
    // No selected cell lies before (0, 0), so the search carries on from the end of the selection
    // and meets (3, 1) before (3, 0).
    QTest::newRow("within the selection, previous wraps") << "c0.0* c3.0 c3.1"
                                                          << "s" << false << false << Cell(3, 1);
    // A row range counts with the cells it covers: model row 2 reads y, x, a, so the match is in
    // its third column.
    QTest::newRow("within a selected row") << "c0.0* r2.0"
                                           << "s" << true << false << Cell(2, 2);
}

// Besides the position, checks what the caller gets with it: a match is in model indexes, is not
// marked as main cell, and carries the text of the cell as its value.
void TestFind::findMatch()
{
    QFETCH(QString, selection);
    QFETCH(QString, options);
    QFETCH(bool, forward);
    QFETCH(bool, includeStart);
    QFETCH(Cell, found);

    auto model = searchModel();
    select(*model, selection);
    const FindReplaceQuery q = query(QStringLiteral("a"), options);
    const Range match = forward ? model->findNextMatch(q, includeStart) : model->findPrevMatchMatch(q, includeStart);
    QCOMPARE(cellOf(match), found);
    QCOMPARE(match.index_type, RangeIndexType::MODEL);
    QVERIFY(!match.has_main_cell);
    QCOMPARE(match.value.toString(), QStringLiteral("a"));
}

// The main cell holds an "a" and includeStart is true, so the searches may look at the start cell
// as well and must still reject it. A query without search text counts as no match rather than as
// a match everywhere.
void TestFind::noMatchIsInvalid()
{
    auto model = searchModel();
    select(*model, QStringLiteral("c3.1*"));
    for (Range const& none :
         {model->findNextMatch(query(QStringLiteral("zzz")), true),
          model->findPrevMatchMatch(query(QStringLiteral("zzz")), true), model->findNextMatch(query(QString()), true),
          model->replaceNextMatch(query(QStringLiteral("zzz"), QString(), QStringLiteral("b")), true),
          model->replacePrevMatch(query(QStringLiteral("zzz"), QString(), QStringLiteral("b")), true)}) {
        // A failed search gives a range with no index type either, so callers have to test
        // isValid() before converting or using its position.
        QCOMPARE(none.type, RangeType::INVALID);
        QCOMPARE(none.index_type, RangeIndexType::NONE);
        QVERIFY(!none.has_main_cell);
    }
}

// ---- Replace ------------------------------------------------------------------------------------

void TestFind::replaceMatch_data()
{
    // The search runs in model indexes, but the replacement comes back in raw ones. For "next",
    // the match at model (1, 1) is therefore expected as raw (2, 1).
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("options");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<Cell>("replaced"); // raw cell

    QTest::newRow("next") << "c0.0*"
                          << "" << true << Cell(2, 1);
    // The main cell (3, 0) is an "a" too, but includeStart is false in this test, so the step back
    // goes to model (2, 2), which is raw (3, 2).
    QTest::newRow("previous") << "c3.0*"
                              << "" << false << Cell(3, 2);
    QTest::newRow("next within the selection") << "c0.0* c3.1"
                                               << "s" << true << Cell(4, 1);
    // Nothing selected lies before (0, 0), so the search wraps to the selected cell (2, 2), raw
    // (3, 2).
    QTest::newRow("previous within the selection wraps") << "c0.0* c2.2"
                                                         << "s" << false << Cell(3, 2);
}

// Unlike a plain match, the returned cell is marked as main cell and holds both texts: value is
// the new one and prev_value the one still in the table.
void TestFind::replaceMatch()
{
    QFETCH(QString, selection);
    QFETCH(QString, options);
    QFETCH(bool, forward);
    QFETCH(Cell, replaced);

    auto model = searchModel();
    select(*model, selection);
    const FindReplaceQuery q = query(QStringLiteral("a"), options, QStringLiteral("bb"));
    const Range cell = forward ? model->replaceNextMatch(q, false) : model->replacePrevMatch(q, false);
    QCOMPARE(cellOf(cell), replaced);
    QCOMPARE(cell.index_type, RangeIndexType::RAW);
    QVERIFY(cell.has_main_cell);
    QCOMPARE(cell.value.toString(), QStringLiteral("bb"));
    QCOMPARE(cell.prev_value.toString(), QStringLiteral("a"));
}

// The replace calls only compute ranges; writing them is left to the caller. Comparing the raw
// cells before and after also covers the hidden row.
void TestFind::replaceWritesNothing()
{
    auto model = searchModel();
    const QStringList before = FilledModel::rawCells(*model);
    select(*model, QStringLiteral("c0.0*"));
    const FindReplaceQuery q = query(QStringLiteral("a"), QString(), QStringLiteral("b"));
    QVERIFY(model->replaceNextMatch(q, false).isValid());
    // Four and not five: the "a" in hidden raw row 1 is not counted.
    QCOMPARE(model->replaceAll(q).size(), std::size_t(4));
    QCOMPARE(FilledModel::rawCells(*model), before);

    // replace() applies the replacement at the given positions only.
    Range cell(2, 0, RangeIndexType::RAW);
    // The text comes from the range passed in, not from the table, where raw (2, 0) holds "x". Its
    // three matches start at offsets 0, 2 and 4, so {2} changes only the middle one.
    cell.value = QStringLiteral("a-a-a");
    const Range one = model->replace(q, cell, {2}, false);
    QCOMPARE(one.value.toString(), QStringLiteral("a-b-a"));
    QCOMPARE(one.prev_value.toString(), QStringLiteral("a-a-a"));
    // The offsets refer to the text before any replacement, and the list here names each of the
    // three matches.
    QCOMPARE(model->replace(q, cell, {0, 2, 4}, true).value.toString(), QStringLiteral("b-b-b"));
}

// ---- All ------------------------------------------------------------------------------------------

void TestFind::findAndReplaceAll_data()
{
    // Expected cells are raw and in row order, and the lists are compared element by element, so a
    // change in the order of the results fails as well.
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("options");
    QTest::addColumn<Cells>("cells"); // raw

    QTest::newRow("whole table, hidden row left out") << "c0.0*"
                                                      << "" << Cells {{2, 1}, {3, 2}, {4, 0}, {4, 1}};
    QTest::newRow("selection plays no part without the option") << "c1.1* c3.0"
                                                                << "" << Cells {{2, 1}, {3, 2}, {4, 0}, {4, 1}};
    // Selected model cells (1, 1) and (3, 0) are raw (2, 1) and (4, 0). The other two matches lie
    // outside the selection.
    QTest::newRow("within the selection") << "c1.1* c3.0"
                                          << "s" << Cells {{2, 1}, {4, 0}};
}

// Runs findAll and replaceAll with one query and expects the same cells in the same order from
// both, so that what is listed is also what would be replaced.
void TestFind::findAndReplaceAll()
{
    QFETCH(QString, selection);
    QFETCH(QString, options);
    QFETCH(Cells, cells);

    auto model = searchModel();
    select(*model, selection);
    const FindReplaceQuery q = query(QStringLiteral("a"), options, QStringLiteral("b"));

    Cells found;
    for (FindResult const& result : model->findAll(q)) {
        found << cellOf(result.range);
        QCOMPARE(result.range.index_type, RangeIndexType::RAW);
        // Positions are character offsets of the matches within the cell text; a cell that is just
        // "a" has one, at 0.
        QCOMPARE(result.positions, std::vector<int> {0});
    }
    QCOMPARE(found, cells);

    Cells replaced;
    for (Range const& range : model->replaceAll(q)) {
        replaced << cellOf(range);
        QCOMPARE(range.index_type, RangeIndexType::RAW);
        QCOMPARE(range.value.toString(), QStringLiteral("b"));
    }
    QCOMPARE(replaced, cells);
}

// The row and column passed in are model indexes. Read as raw they would give the opposite
// answers, since raw (1, 1) is "x" and raw (1, 0) is "a". Both overloads, with and without
// positions, have to agree.
void TestFind::determineMatchOnModelCells()
{
    auto model = searchModel();
    const FindReplaceQuery q = query(QStringLiteral("a"));
    std::vector<int> positions;
    // Model (1, 1) is raw (2, 1), "a"; model (1, 0) is raw (2, 0), "x".
    QVERIFY(model->determineMatch(q, 1, 1));
    QVERIFY(model->determineMatch(q, 1, 1, positions));
    QCOMPARE(positions, std::vector<int> {0});
    QVERIFY(!model->determineMatch(q, 1, 0));
    QVERIFY(!model->determineMatch(q, 1, 0, positions));
}

void TestFind::invalidExpressionIsReported()
{
    auto model = searchModel();
    select(*model, QStringLiteral("c0.0*"));

    // The group is not closed, so this does not compile as a regular expression. The replacement
    // makes it a replace query, which lets the same object serve the find and the replace calls.
    const FindReplaceQuery broken = query(QStringLiteral("a("), QStringLiteral("r"), QStringLiteral("b"));
    QVERIFY(!model->findQueryError(broken).isEmpty());
    // Every operation answers "nothing" rather than failing.
    QVERIFY(!model->findNextMatch(broken, true).isValid());
    QVERIFY(!model->findPrevMatchMatch(broken, true).isValid());
    QVERIFY(!model->replaceNextMatch(broken, true).isValid());
    QVERIFY(model->findAll(broken).empty());
    QVERIFY(model->replaceAll(broken).empty());
    QVERIFY(!model->determineMatch(broken, 1, 1));

    // The same text is fine as plain text, and a sound expression runs.
    QVERIFY(model->findQueryError(query(QStringLiteral("a("))).isEmpty());
    const FindReplaceQuery sound = query(QStringLiteral("^a+$"), QStringLiteral("r"));
    QVERIFY(model->findQueryError(sound).isEmpty());
    // The pattern needs the whole cell to consist of "a", which the cell at model (1, 1) does; the
    // main cell (0, 0) holds "h1" and is not included anyway.
    QCOMPARE(cellOf(model->findNextMatch(sound, false)), Cell(1, 1));
    // A missing expression is no error, so no message is due before something has been typed.
    QVERIFY(model->findQueryError(query(QString(), QStringLiteral("r"))).isEmpty());
}

// ---- Highlighted ranges -------------------------------------------------------------------------

void TestFind::highlighted_data()
{
    // In the range texts r is a row, k a column, t a block and c a cell, followed by the row and
    // column where it starts; after the slash come the parts cut out of it. The ranges are raw
    // while the cell asked about is in model indexes, which matters only in the rows that hide
    // something.
    QTest::addColumn<QList<int>>("hiddenRows"); // raw
    QTest::addColumn<QString>("ranges");        // raw
    QTest::addColumn<Cell>("cell");             // model
    QTest::addColumn<bool>("inside");

    QList<int> const none;
    QTest::newRow("row range: right of its start") << none << "r5.2" << Cell(5, 7) << true;
    QTest::newRow("row range: left of its start") << none << "r5.2" << Cell(5, 1) << false;
    QTest::newRow("row range: another row") << none << "r5.2" << Cell(6, 2) << false;
    QTest::newRow("row range: excluded column") << none << "r5.2/c4" << Cell(5, 4) << false;
    QTest::newRow("column range: below its start") << none << "k2.3" << Cell(6, 3) << true;
    QTest::newRow("column range: above its start") << none << "k2.3" << Cell(1, 3) << false;
    QTest::newRow("column range: excluded row") << none << "k2.3/r4" << Cell(4, 3) << false;
    QTest::newRow("block: inside") << none << "t2.2" << Cell(7, 7) << true;
    QTest::newRow("block: above") << none << "t2.2" << Cell(1, 5) << false;
    // An excluded cell takes out just that one position, as the next row shows with its neighbour
    // (3, 4); an excluded row or column takes out the whole line.
    QTest::newRow("block: excluded cell") << none << "t2.2/x3.3" << Cell(3, 3) << false;
    QTest::newRow("block: next to the excluded cell") << none << "t2.2/x3.3" << Cell(3, 4) << true;
    QTest::newRow("block: excluded row") << none << "t2.2/r4" << Cell(4, 5) << false;
    QTest::newRow("cell") << none << "c2.2" << Cell(2, 2) << true;
    QTest::newRow("cell: its neighbour") << none << "c2.2" << Cell(2, 3) << false;
    QTest::newRow("any of several") << none << "c1.1 r4.0" << Cell(4, 3) << true;
    QTest::newRow("nothing highlighted") << none << "" << Cell(0, 0) << false;
    // With raw row 3 hidden, raw row 4 is shown as model row 3. The highlight on raw (4, 2) is
    // thus found at model (3, 2), and model (4, 2), which is raw (5, 2), has none.
    QTest::newRow("hidden row: a later cell moves up") << QList<int> {3} << "c4.2" << Cell(3, 2) << true;
    QTest::newRow("hidden row: nothing left where it was") << QList<int> {3} << "c4.2" << Cell(4, 2) << false;
    // The numbers agree but the spaces do not: model (3, 2) is raw (4, 2), so a highlight on
    // hidden raw (3, 2) must not show there.
    QTest::newRow("hidden row: a cell on it misses") << QList<int> {3} << "c3.2" << Cell(3, 2) << false;
    QTest::newRow("hidden row: a row range on it misses") << QList<int> {3} << "r3.0" << Cell(3, 0) << false;
}

void TestFind::highlighted()
{
    QFETCH(QList<int>, hiddenRows);
    QFETCH(QString, ranges);
    QFETCH(Cell, cell);
    QFETCH(bool, inside);

    auto model = FilledModel::grid(8, 8);
    model->setAndApplyHiddenRowsList(std::vector<int>(hiddenRows.begin(), hiddenRows.end()));
    RangeVector raw = parseRanges(ranges);
    // Marks the parsed ranges as raw before they are handed over. Otherwise the hidden row cases
    // would not test the step from raw to model indexes.
    for (Range& r : raw)
        r.index_type = RangeIndexType::RAW;
    model->setHighlightedRange(raw);
    QCOMPARE(model->cellInHighlightedRange(Range(cell.first, cell.second, RangeIndexType::MODEL)), inside);
}

// A highlight given in model indexes is converted when it is set and stored raw. Stored as model
// indexes it would slide to another cell as soon as rows are hidden or shown.
void TestFind::highlightKeptInRawIndexes()
{
    auto model = FilledModel::grid(8, 8);
    model->setAndApplyHiddenRowsList({3});
    // Model (3, 2) is raw (4, 2) while row 3 is hidden.
    model->setHighlightedRange(Range(3, 2, RangeIndexType::MODEL));
    QCOMPARE(access(*model).highlighted_ranges().size(), std::size_t(1));
    QCOMPARE(access(*model).highlighted_ranges().front().row, 4);
    QCOMPARE(access(*model).highlighted_ranges().front().index_type, RangeIndexType::RAW);
    QVERIFY(model->cellInHighlightedRange(Range(3, 2, RangeIndexType::MODEL)));

    // Shown again, the highlight stays on its cell.
    model->setAndApplyHiddenRowsList({});
    // With no row hidden, raw and model rows are equal again, so raw (4, 2) is now model (4, 2),
    // and model (3, 2) is the row that has just come back.
    QVERIFY(model->cellInHighlightedRange(Range(4, 2, RangeIndexType::MODEL)));
    QVERIFY(!model->cellInHighlightedRange(Range(3, 2, RangeIndexType::MODEL)));

    model->clearHighlightedRange();
    QVERIFY(!model->cellInHighlightedRange(Range(4, 2, RangeIndexType::MODEL)));
}

// ---- Block jump ---------------------------------------------------------------------------------

void TestFind::blockJumpInModelIndexes()
{
    // One column with a gap at raw row 2, so a jump down can either stop at the edge of a block or
    // cross the gap.
    auto model = FilledModel::make({
        QStringLiteral("a"),
        QStringLiteral("a"),
        QStringLiteral(""),
        QStringLiteral("a"),
    });
    Range target;
    // The next cell down is filled, so the jump stays in the block and stops at its last filled
    // cell, row 1, instead of crossing the gap to row 3.
    QVERIFY(model->getNextBlockLocation(Range(0, 0, RangeIndexType::MODEL), target, Direction::DOWN));
    QCOMPARE(cellOf(target), Cell(1, 0));

    // With raw row 1 hidden, model row 1 is the empty raw row 2: the jump
    // goes on to the next filled cell, model row 2.
    model->setAndApplyHiddenRowsList({1});
    QVERIFY(model->getNextBlockLocation(Range(0, 0, RangeIndexType::MODEL), target, Direction::DOWN));
    QCOMPARE(cellOf(target), Cell(2, 0));
    QCOMPARE(target.index_type, RangeIndexType::MODEL);
}

// Supplies main() for the test program. The moc file is included after it because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_MAIN(TestFind)
#include "tst_find.moc"
