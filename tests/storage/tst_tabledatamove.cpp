/*
 * Checks that moving a block of rows or columns in a TableData puts the lines where the caller
 * asked. The fixed cases spell the whole table out as a short string, so one comparison shows
 * moved, shifted and concealed lines together. The random test plays the same move on two equal
 * tables, once as a block and once line by line through moveRowRelative, and compares the
 * outcomes. The row move tests also run on a transposed table, where the same call has to move
 * stored columns. The remaining tests cover refused arguments and rows that are stored shorter
 * than the table is wide.
 */
#include <QtCore/QRandomGenerator>
#include <QtCore/QStringList>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include "tabledata.h"

using Ints = std::vector<int>;

namespace {

// Line i holds texts[i], in column 0 of each row, or on a
// transposed table in row 0 of each stored column, so that a row move of the
// view moves stored columns.
void fillLines(TableData& table, QStringList const& texts, bool transposed)
{
    for (int i = 0; i < texts.size(); ++i) {
        if (transposed)
            table.setValueRaw(0, i, texts[i], true);
        else
            table.setValueRaw(i, 0, texts[i], true);
    }
    // The toggle comes after the writes: text i was written at (0, i) and is read at (i, 0) from
    // here on, so the tests address both layouts alike.
    if (transposed)
        table.toggleTranspose();
}

// Gives one text per character, so "ABC" makes a table of three lines.
QStringList letters(QString const& text)
{
    QStringList out;
    for (QChar c : text)
        out << QString(c);
    return out;
}

// The lines as the view sees them, "_" for an empty one.
QString tableLines(TableData const& table)
{
    QStringList out;
    for (int r = 0; r < table.numRawRows(false); ++r) {
        const QString cell = table.getValueRaw(r, 0).toString();
        out << (cell.isEmpty() ? QStringLiteral("_") : cell);
    }
    return out.join(QString());
}

// Keeps the borders between lines, which tableLines() loses once a text has two characters: "1",
// "11" and "11", "1" would both read "111". The random test has texts up to "11" and so compares
// these lists.
QStringList lineList(TableData const& table)
{
    QStringList out;
    for (int r = 0; r < table.numRawRows(false); ++r)
        out << table.getValueRaw(r, 0).toString();
    return out;
}

QString join(Ints const& list)
{
    QStringList out;
    for (int v : list)
        out << QString::number(v);
    return out.join(QLatin1Char(','));
}

// Counts up from first; a count of 0 gives an empty list.
Ints consecutive(int first, int count)
{
    Ints out;
    for (int i = 0; i < count; ++i)
        out.push_back(first + i);
    return out;
}

// A line moved down lands before the line that was at `to`, as the model's
// absolute single-line move places it.
void moveAbsolute(TableData& table, int from, int to)
{
    int const offset = to - from;
    table.moveRowRelative(from, offset >= 1 ? offset - 1 : offset, false);
}

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name with _data adds.
class TestTableDataMove : public QObject {
    Q_OBJECT

private slots:
    void blockMoves_data();
    void blockMoves();
    void matchesSingleLineMoves_data();
    void matchesSingleLineMoves();
    void refusals();
    void columnsOfShortRows();
};

void TestTableDataMove::blockMoves_data()
{
    QTest::addColumn<bool>("transposed");
    QTest::addColumn<QString>("initial");
    QTest::addColumn<Ints>("concealed");
    QTest::addColumn<Ints>("moved");
    QTest::addColumn<Ints>("places");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("grew");

    // moved and places count the shown lines, while concealed holds raw indices. places[i] is
    // where moved[i] ends up after the whole move, not a point to insert at: in the first case C
    // goes from 2 to 4 and E from 4 to 6, giving ABDFCGE.
    struct Case {
        char const* name;
        char const* initial;
        Ints concealed;
        Ints moved;
        Ints places;
        char const* expected;
        bool grew;
    };
    const Case cases[] = {
        {"two rows down by 2", "ABCDEFG", {}, {2, 4}, {4, 6}, "ABDFCGE", false},
        {"two rows up by 1", "ABCDEFG", {}, {2, 4}, {1, 3}, "ACBEDFG", false},
        {"gathered above a row", "ABCDEFGHIJ", {}, {2, 5}, {6, 7}, "ABDEGHCFIJ", false},
        {"gathered at the top", "ABCDEFGHIJ", {}, {3, 8}, {0, 1}, "DIABCEFGHJ", false},
        {"in place", "ABCDE", {}, {1, 2}, {1, 2}, "ABCDE", false},
        // Concealed C stays at raw 2; the shown lines rotate around it.
        {"across a concealed line", "ABCDEF", {2}, {1}, {3}, "ADCEBF", false},
        {"block across concealed lines", "ABCDEFGH", {1, 4}, {0, 2}, {3, 4}, "CBFGEADH", false},
        {"past the end grows", "ABCD", {}, {3}, {5}, "ABC__D", true},
        {"gathered past the end", "ABCD", {}, {0, 2}, {4, 5}, "BD__AC", true},
        {"past the end beyond a concealed line", "ABCD", {3}, {2}, {4}, "AB_D_C", true},
    };
    // The expected strings are shared by both layouts, since the lines are read as presented.
    for (bool const transposed : {false, true}) {
        for (Case const& c : cases) {
            QTest::addRow("%s%s", c.name, transposed ? " (transposed)" : "")
                << transposed << QString::fromLatin1(c.initial) << c.concealed << c.moved << c.places
                << QString::fromLatin1(c.expected) << c.grew;
        }
    }
}

void TestTableDataMove::blockMoves()
{
    QFETCH(bool, transposed);
    QFETCH(QString, initial);
    QFETCH(Ints, concealed);
    QFETCH(Ints, moved);
    QFETCH(Ints, places);
    QFETCH(QString, expected);
    QFETCH(bool, grew);

    TableData table;
    fillLines(table, letters(initial), transposed);
    table.concealRawRows(concealed, false);
    // Created after the table is filled and its lines concealed, so that it counts signals of the
    // move alone.
    QSignalSpy size(&table, &TableData::tableSizeChangedSignal);

    QVERIFY(table.moveRowsModel(moved, places, false));
    QCOMPARE(tableLines(table), expected);
    QCOMPARE(size.count() > 0, grew);
    Ints got;
    table.getConcealedRowsRaw(got, false);
    // Concealment stays with the raw positions: the list must be the same even when lines moved
    // across them.
    QCOMPARE(got, concealed);

    // The same move back restores the table, less what it grew by.
    QVERIFY(table.moveRowsModel(places, moved, false));
    QCOMPARE(tableLines(table).left(initial.size()), initial);
    // The table does not shrink again, so whatever follows the initial lines must be empty: ABC__D
    // moved back is ABCD__, with two "_" for the 6 - 4 extra lines.
    QVERIFY(tableLines(table).mid(initial.size()).count(QLatin1Char('_')) == tableLines(table).size() - initial.size());
}

void TestTableDataMove::matchesSingleLineMoves_data()
{
    QTest::addColumn<bool>("transposed");
    QTest::addColumn<bool>("absolute");
    for (bool const transposed : {false, true}) {
        QTest::addRow("relative%s", transposed ? " (transposed)" : "") << transposed << false;
        QTest::addRow("absolute%s", transposed ? " (transposed)" : "") << transposed << true;
    }
}

// The block move gives what the lines moved one at a time give: by an offset
// (the last line first when moving down, the first first when moving up), or
// gathered above a target (each line from the last to the first, to the
// target or just above the lines already gathered there). Where it says a
// line goes is where that line's text is found afterwards.
void TestTableDataMove::matchesSingleLineMoves()
{
    QFETCH(bool, transposed);
    QFETCH(bool, absolute);

    // Fixed seeds make a failure repeatable. They do not depend on transposed, so both layouts go
    // through the same rounds.
    QRandomGenerator random(absolute ? 515 : 2026);
    for (int round = 0; round < 100; ++round) {
        int const count = 3 + int(random.bounded(10));
        QStringList texts;
        for (int i = 0; i < count; ++i)
            texts << QString::number(i);
        // Built in ascending order, as is moved below; moveRowsModel refuses a descending list.
        Ints concealed;
        for (int i = 0; i < count; ++i) {
            if (random.bounded(5) == 0)
                concealed.push_back(i);
        }
        int const shown = count - int(concealed.size());
        if (shown < 2)
            continue;
        Ints moved;
        for (int i = 0; i < shown; ++i) {
            if (random.bounded(3) == 0)
                moved.push_back(i);
        }
        // An empty list would be refused, so one shown line is picked when the draw chose none.
        if (moved.empty())
            moved.push_back(int(random.bounded(shown)));
        int const n = int(moved.size());

        TableData blocks;
        TableData singles;
        fillLines(blocks, texts, transposed);
        fillLines(singles, texts, transposed);
        blocks.concealRawRows(concealed, false);
        singles.concealRawRows(concealed, false);
        // Taken before the move, by shown position, to look each line up again at the end.
        const QStringList shownBefore = [&] {
            QStringList out;
            for (int m = 0; m < shown; ++m)
                out << blocks.getValueModel(m, 0).toString();
            return out;
        }();

        Ints places;
        QString what;
        if (absolute) {
            // Reaches up to two past the end of the shown lines, so some rounds make the table
            // grow.
            int const target = int(random.bounded(shown + 3));
            // Moved lines above the target leave gaps there, so the block starts that many places
            // higher. With moved {2, 5} and target 8, above is 2 and the places are 6 and 7.
            int const above = int(std::lower_bound(moved.begin(), moved.end(), target) - moved.begin());
            places = consecutive(target - above, n);
            int k = 0;
            int j = 0;
            for (int i = n - 1; i >= 0; --i) {
                int const r = moved[std::size_t(i)];
                int source = r;
                if (r >= target)
                    source = r + k++;
                int destination = target;
                if (target > source)
                    destination = target - j++;
                moveAbsolute(singles, source, destination);
            }
            what = QStringLiteral("above %1").arg(target);
        } else {
            int offset = int(random.bounded(7)) - 3;
            if (offset == 0)
                offset = 1;
            offset = std::max(offset, -moved.front());
            if (offset == 0)
                continue;
            for (int r : moved)
                places.push_back(r + offset);
            if (offset > 0) {
                for (int i = n - 1; i >= 0; --i)
                    singles.moveRowRelative(moved[std::size_t(i)], offset, false);
            } else {
                for (int r : moved)
                    singles.moveRowRelative(r, offset, false);
            }
            what = QStringLiteral("by %1").arg(offset);
        }
        QVERIFY(blocks.moveRowsModel(moved, places, false));
        const QString context = QStringLiteral("round %1: %2 lines, concealed %3, moved %4 %5")
                                    .arg(round)
                                    .arg(count)
                                    .arg(join(concealed), join(moved), what);
        if (lineList(blocks) != lineList(singles))
            QFAIL(qPrintable(context + QStringLiteral(": ") + tableLines(blocks) + QStringLiteral(" vs ")
                             + tableLines(singles)));
        for (int m = 0; m < shown; ++m) {
            // Covers the lines that only made way as well as the moved ones.
            int const to = TableData::positionAfterMove(moved, places, m);
            const QString there = blocks.getValueModel(to, 0).toString();
            if (there != shownBefore[m])
                QFAIL(qPrintable(context + QStringLiteral(": line %1 is not at %2").arg(m).arg(to)));
        }
    }
}

void TestTableDataMove::refusals()
{
    TableData table;
    fillLines(table, letters(QStringLiteral("ABCDE")), false);
    // In turn: nothing to move, lists of unequal length, descending, repeated, a negative source
    // and a negative place. The comparison after them shows that a refused call changes nothing.
    QVERIFY(!table.moveRowsModel({}, {}, false));
    QVERIFY(!table.moveRowsModel({1, 2}, {3}, false));
    QVERIFY(!table.moveRowsModel({2, 1}, {3, 4}, false));
    QVERIFY(!table.moveRowsModel({1, 1}, {3, 4}, false));
    QVERIFY(!table.moveRowsModel({-1}, {0}, false));
    QVERIFY(!table.moveRowsModel({1}, {-1}, false));
    QCOMPARE(tableLines(table), QStringLiteral("ABCDE"));
    // With lists that do not pair up, a position maps to itself.
    QCOMPARE(TableData::positionAfterMove({1, 2}, {3}, 2), 2);

    // Set after filling. The lists in the next call are well formed, so the refusal comes from the
    // container type.
    table.setDataContainerType(TableData::DataContainerType::READ_ONLY);
    QVERIFY(!table.moveRowsModel({1}, {3}, false));
}

// Stored rows hold only up to their last filled cell: a column move keeps
// the short rows' cells, reads their missing cells as empty, and lengthens a
// row only for a filled cell moved past its end.
void TestTableDataMove::columnsOfShortRows()
{
    TableData table;
    // Splitting the empty third text still gives one empty cell, so that row is written too.
    const QStringList rows {QStringLiteral("a|b|c|d"), QStringLiteral("e"), QString(), QStringLiteral("f|g")};
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList cells = rows[r].split(QLatin1Char('|'));
        for (int c = 0; c < cells.size(); ++c)
            table.setValueRaw(r, c, cells[c], false);
    }
    // The first column goes to place 2 and b and c close up. Row "e" has no cells there to close
    // up, so e ends behind two empty cells.
    QVERIFY(table.moveColsModel({0}, {2}, false));
    QStringList got;
    for (int r = 0; r < table.numRawRows(false); ++r) {
        QStringList cells;
        for (int c = 0; c < table.numRawCols(false); ++c)
            cells << table.getValueRaw(r, c).toString();
        got << cells.join(QLatin1Char('|'));
    }
    QCOMPARE(got, QStringList({"b|c|a|d", "||e|", "|||", "g||f|"}));
    // Lengthening the short rows up to column 2 must not widen the table.
    QCOMPARE(table.numRawCols(false), 4);
}

// Makes a main() with a QCoreApplication, so no display is needed. The .moc is included because
// the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestTableDataMove)
#include "tst_tabledatamove.moc"
