/*
 * Drives the split and join calls of a TableView from Qt Test data tables. A data row holds short
 * strings for the selection, the operation or its argument; runSplitJoinOp turns the operation
 * string into a call on the view, and the fixture reports cells, selection and undo stack for
 * comparison. The order within a test is load, select, run, compare. Fixtures are local to each
 * test function, so nothing carries over between data rows. Besides results, the tests cover
 * agreement between two split variants, the makeup of the undo step, and texts whose display
 * differs from what is stored.
 */
#include <QtTest/QtTest>

#include "displaytexts.h"
#include "tableopsfixture.h"

// Splitting cells by a delimiter or at character positions, with new columns
// (rows) or moving the rest of the row right, and joining cells across a
// row, down a column, or across a row with the rest moving left. Each is one
// undo step that undo takes back whole, selection included.
class TestSplitJoin : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with its table by name: the function ending in _data runs first, then
    // the test runs once per row. Rename both together, or the test loses its rows.
    void splitsAndJoins_data();
    void splitsAndJoins();
    void moveRightCountsAsTheSplitDoes_data();
    void moveRightCountsAsTheSplitDoes();
    void macroSteps_data();
    void macroSteps();
    void storedTextsComeThroughWhole_data();
    void storedTextsComeThroughWhole();
};

namespace {

// Words are separated by spaces, and repeated spaces add nothing. toInt() yields 0 for a word that
// is not a number, so a typing error in a data row turns into index 0 rather than a failure. An
// empty text gives an empty list.
std::vector<int> indexList(QString const& text)
{
    std::vector<int> out;
    for (QString const& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        out.push_back(word.toInt());
    return out;
}

// Runs the operation named op with its argument: a delimiter or separator
// after ":", or indexes after "#" ("splitH#2 4 -3").
void runSplitJoinOp(TableView& view, QString const& op)
{
    // A "#" anywhere in op selects the index form, so a delimiter or separator in these tests
    // cannot itself contain "#".
    bool const by_index = op.contains(QLatin1Char('#'));
    const QChar mark = by_index ? QLatin1Char('#') : QLatin1Char(':');
    const QString name = op.section(mark, 0, 0);
    // Takes everything after the first mark, so the argument may contain the mark again. For
    // "splitH:" it is empty, which is how the rows ask for an empty delimiter or separator.
    const QString arg = op.section(mark, 1);
    if (name == QLatin1String("splitH") && by_index)
        view.splitSelectedCellsHorizontally(indexList(arg));
    else if (name == QLatin1String("splitH"))
        view.splitSelectedCellsHorizontally(arg);
    else if (name == QLatin1String("splitV") && by_index)
        view.splitSelectedCellsVertically(indexList(arg));
    else if (name == QLatin1String("splitV"))
        view.splitSelectedCellsVertically(arg);
    else if (name == QLatin1String("splitRight") && by_index)
        view.splitSelectedCellsHorizontallyMoveRowRight(indexList(arg));
    else if (name == QLatin1String("splitRight"))
        view.splitSelectedCellsHorizontallyMoveRowRight(arg);
    else if (name == QLatin1String("joinH"))
        view.joinSelectedCellsHorizontally(arg, true);
    else if (name == QLatin1String("joinV"))
        view.joinSelectedCellsVertically(arg);
    else if (name == QLatin1String("joinLeft"))
        view.joinSelectedCellsHorizontallyMoveRowLeft(arg);
    else
        QFAIL(qPrintable(QStringLiteral("unknown operation ") + op));
}

} // namespace

void TestSplitJoin::splitsAndJoins_data()
{
    // Column names and types must match the QFETCH lines of the test. Plain literals in the rows
    // are stored as QString, which is why the CSV text is wrapped in QByteArray explicitly.
    QTest::addColumn<QByteArray>("csv");
    // A single cell is written "c", row, dot, column, counted from 0; the star marks the main
    // cell.
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("op");
    // One string per table row, with "|" between cells: "a||b" is three cells, the middle one
    // empty.
    QTest::addColumn<QStringList>("cells");
    // The selection after the step; "-" leaves it unchecked.
    QTest::addColumn<QString>("after");

    QTest::newRow("two delimiters in a row keep an empty part") << QByteArray("a--b,z\n") << "c0.0*"
                                                                << "splitH:-" << QStringList {"a||b|z"} << "c0.0*";
    QTest::newRow("a trailing delimiter gives an empty last part") << QByteArray("ab-,z\n") << "c0.0*"
                                                                   << "splitH:-" << QStringList {"ab||z"} << "c0.0*";
    QTest::newRow("no delimiter: the text stays whole") << QByteArray("ab,z\n") << "c0.0*"
                                                        << "splitH:-" << QStringList {"ab|z"} << "c0.0*";
    QTest::newRow("a letter delimiter matches the other case") << QByteArray("aXbxc,z\n") << "c0.0*"
                                                               << "splitH:x" << QStringList {"a|b|c|z"} << "c0.0*";
    QTest::newRow("empty delimiter: one part per character") << QByteArray("abc,z\n") << "c0.0*"
                                                             << "splitH:" << QStringList {"a|b|c|z"} << "c0.0*";
    QTest::newRow("empty delimiter on an empty text") << QByteArray(",z\n") << "c0.0*"
                                                      << "splitH:" << QStringList {"|z"} << "c0.0*";
    // A negative index counts from the end: in the 11 characters of "Lorem Ipsum", -3 cuts at 8,
    // so the cuts 2, 4 and 8 give "Lo", "re", "m Ip" and "sum".
    QTest::newRow("indexes 2 4 -3") << QByteArray("Lorem Ipsum,z\n") << "c0.0*"
                                    << "splitH#2 4 -3" << QStringList {"Lo|re|m Ip|sum|z"} << "c0.0*";
    QTest::newRow("indexes in any order, with repeats")
        << QByteArray("Lorem Ipsum,z\n") << "c0.0*"
        << "splitH#-3 4 2 4 -3" << QStringList {"Lo|re|m Ip|sum|z"} << "c0.0*";
    // Both indexes land on an edge of the text, 2 at its end and -2 at its start, where a cut
    // would only produce an empty part.
    QTest::newRow("2 and -2 on a two-character text are ignored") << QByteArray("ab,z\n") << "c0.0*"
                                                                  << "splitH#2 -2" << QStringList {"ab|z"} << "c0.0*";
    // The row with the most delimiters sets the number of new columns. "a-b-c" needs two, so "q"
    // is followed by two empty cells and both "z" cells stay in one column.
    QTest::newRow("a column with counts 2 and 0 gets two columns")
        << QByteArray("a-b-c,z\nq,z\n") << "k0.0*0"
        << "splitH:-" << QStringList {"a|b|c|z", "q|||z"} << "-";
    // The part "b" gets a new row below, which is empty in the other column; "z" and "w" move down
    // together.
    QTest::newRow("vertical split") << QByteArray("a-b,y\nz,w\n") << "c0.0*"
                                    << "splitV:-" << QStringList {"a|y", "b|", "z|w"} << "c0.0*";

    // Shifts add up along the row. The first split pushes "c-d" from column 1+1 to 3, which is
    // where its selection ends up, and "e" moves by two, from 3 to 5.
    QTest::newRow("split moving right: two cells, a third after them")
        << QByteArray("x,a-b,c-d,e\n") << "c0.1* c0.2"
        << "splitRight:-" << QStringList {"x|a|b|c|d|e"} << "c0.1* c0.3";
    QTest::newRow("split moving right: no delimiter moves nothing")
        << QByteArray("x,ab,c\n") << "c0.1*"
        << "splitRight:-" << QStringList {"x|ab|c"} << "c0.1*";
    // On four characters -2 and 2 are the same position, so there is one cut and one extra cell.
    QTest::newRow("split moving right by indexes") << QByteArray("x,abcd,e\n") << "c0.1*"
                                                   << "splitRight#-2 2" << QStringList {"x|ab|cd|e"} << "c0.1*";

    // Joined cells are emptied, not removed, so the row keeps its width. The empty middle cell
    // still contributes its separator.
    QTest::newRow("join: an empty middle cell") << QByteArray("a,,c\n") << "c0.0* c0.1 c0.2"
                                                << "joinH:," << QStringList {"a,,c||"} << "c0.0*";
    // Horizontal joining works on runs of adjacent selected cells. Columns 1 and 2 form a run;
    // column 4 stands alone, keeps its text and stays selected.
    QTest::newRow("join: columns 1, 2 and 4") << QByteArray("a,b,c,d,e\n") << "c0.1* c0.2 c0.4"
                                              << "joinH:+" << QStringList {"a|b+c||d|e"} << "c0.1* c0.4";
    // The main cell at column 4 lies in the run 3 to 4, whose text is collected in column 3, so
    // the main cell moves there.
    QTest::newRow("join: the main cell follows its block") << QByteArray("a,b,c,d,e\n") << "c0.0 c0.1 c0.3 c0.4*"
                                                           << "joinH:+" << QStringList {"a+b||c|d+e|"} << "c0.0 c0.3*";
    QTest::newRow("join: a whole row keeps trailing separators")
        << QByteArray("a,b,,\nc,d,e,f\n") << "r0.0*0"
        << "joinH:-" << QStringList {"a-b--|||", "c|d|e|f"} << "c0.0*";
    QTest::newRow("join: an empty separator concatenates") << QByteArray("ab,cd\n") << "c0.0* c0.1"
                                                           << "joinH:" << QStringList {"abcd|"} << "c0.0*";
    // Unlike the horizontal join, gaps do not split the selection here: rows 1, 3 and 5 all go
    // into row 1, and the unselected rows between keep their texts.
    QTest::newRow("join vertically: rows 1, 3 and 5")
        << QByteArray("a\nb\nc\nd\ne\nf\n") << "c1.0* c3.0 c5.0"
        << "joinV:+" << QStringList {"a", "b+d+f", "c", "", "e", ""} << "c1.0*";
    // Each column is joined on its own into its top cell; the main cell moves up from row 1 to row
    // 0 within its column.
    QTest::newRow("join vertically: two columns") << QByteArray("a,b\nc,d\n") << "t0.0-1.1*1.1"
                                                  << "joinV:," << QStringList {"a,c|b,d", "|"} << "c0.0 c0.1*";

    // Each block of three gives up two cells. The second block starts at column 4 and lands at 2
    // after the first block's removal, and four empty cells fill the end of the row.
    QTest::newRow("join moving left: two blocks of three")
        << QByteArray("a,b,c,x,d,e,f,y\n") << "c0.0* c0.1 c0.2 c0.4 c0.5 c0.6"
        << "joinLeft:+" << QStringList {"a+b+c|x|d+e+f|y||||"} << "c0.0* c0.2";
    QTest::newRow("join moving left: the main cell in the second block")
        << QByteArray("a,b,c,x,d,e,f,y\n") << "c0.0 c0.1 c0.2 c0.4 c0.5* c0.6"
        << "joinLeft:+" << QStringList {"a+b+c|x|d+e+f|y||||"} << "c0.0 c0.2*";
    // Each row closes up from its own block, so "c" moves to column 1 while "d" keeps its place.
    QTest::newRow("join moving left: rows shift apart")
        << QByteArray("a,b,c\nd,e,f\n") << "c0.0* c0.1 c1.1 c1.2"
        << "joinLeft:" << QStringList {"ab|c|", "d|ef|"} << "c0.0* c1.1";
    QTest::newRow("join moving left: single cells only") << QByteArray("a,b,c\n") << "c0.0* c0.2"
                                                         << "joinLeft:+" << QStringList {"a|b|c"} << "c0.0* c0.2";
}

void TestSplitJoin::splitsAndJoins()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, selection);
    QFETCH(QString, op);
    QFETCH(QStringList, cells);
    QFETCH(QString, after);

    TableOpsFixture fx;
    QVERIFY(fx.load(csv));
    fx.select(selection);
    CHECK_ONE_STEP(fx, 1, runSplitJoinOp(fx.view(), op));
    QCOMPARE(fx.cells(), cells);
    // Cells are compared first, so a wrong result shows up as texts before the selection is looked
    // at.
    if (after != QLatin1String("-"))
        QCOMPARE(fx.selection(), after);
}

void TestSplitJoin::moveRightCountsAsTheSplitDoes_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("arg");

    // The split that inserts columns and the one that moves the row right
    // make the same room: for a cell at the end of its row they agree.
    QTest::newRow("delimiter, case ignored") << QByteArray("aXbxc") << ":x";
    // Taken one after another, "aa" occurs twice in "aaaaa"; counted with overlaps, four times.
    // The room made has to follow the same count as the parts written.
    QTest::newRow("overlapping delimiters") << QByteArray("aaaaa") << ":aa";
    QTest::newRow("empty delimiter") << QByteArray("abcd") << ":";
    QTest::newRow("empty delimiter, empty text") << QByteArray("\"\"") << ":";
    // On six characters -4 is the same position as 2, while 9 and -9 lie outside the text.
    // Counting the listed indexes would therefore make too much room.
    QTest::newRow("indexes with 0 and repeats") << QByteArray("abcdef") << "#0 2 -4 4 0 9 -9";
    QTest::newRow("index 0 only") << QByteArray("abc") << "#0";
    QTest::newRow("indexes on a short text") << QByteArray("ab") << "#2 -2 1";
}

void TestSplitJoin::moveRightCountsAsTheSplitDoes()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, arg);

    TableOpsFixture plain;
    // The leading "x" puts the tested text in column 1, the last of a single row. With cells or
    // rows beyond it, inserting columns and moving one row could differ.
    QVERIFY(plain.load("x," + csv + "\n"));
    plain.select(QStringLiteral("c0.1*"));
    CHECK_ONE_STEP(plain, 1, runSplitJoinOp(plain.view(), QStringLiteral("splitH") + arg));

    TableOpsFixture moving;
    QVERIFY(moving.load("x," + csv + "\n"));
    moving.select(QStringLiteral("c0.1*"));
    CHECK_ONE_STEP(moving, 1, runSplitJoinOp(moving.view(), QStringLiteral("splitRight") + arg));

    // The two results are compared with each other, not with a fixed text; the expected parts
    // themselves are pinned in splitsAndJoins_data.
    QCOMPARE(moving.cells(), plain.cells());
    QCOMPARE(moving.selection(), plain.selection());
}

void TestSplitJoin::macroSteps_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("commands");

    QTest::newRow("split moving right") << QByteArray("x,a-b,c\n") << "c0.1*"
                                        << "splitRight:-"
                                        << "Split Selected Cells Horizontally, Move Rest of Row Right" << 2;
    QTest::newRow("join moving left") << QByteArray("a,b,c,d\n") << "c0.0* c0.1"
                                      << "joinLeft:+"
                                      << "Join Selected Cells Horizontally, Move Rest of Row Left" << 3;
    // Without a block of two cells there is nothing to remove, and no
    // removal step: an empty list would mean the whole selection.
    QTest::newRow("join moving left, single cells") << QByteArray("a,b,c,d\n") << "c0.0* c0.2"
                                                    << "joinLeft:+"
                                                    << "Join Selected Cells Horizontally, Move Rest of Row Left" << 2;
}

void TestSplitJoin::macroSteps()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, selection);
    QFETCH(QString, op);
    QFETCH(QString, text);
    QFETCH(int, commands);

    TableOpsFixture fx;
    QVERIFY(fx.load(csv));
    fx.select(selection);
    runSplitJoinOp(fx.view(), op);
    // Must come before command(0): QCOMPARE leaves the test on a mismatch, so the step is not read
    // from an empty stack.
    QCOMPARE(fx.stack().count(), 1);
    QUndoCommand const* step = fx.stack().command(0);
    QCOMPARE(step->text(), text);
    // The operation is a single step on the stack whose parts are child commands, which is how one
    // undo can take all of them back.
    QCOMPARE(step->childCount(), commands);
}

void TestSplitJoin::storedTextsComeThroughWhole_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("selection");
    // The expected texts of cells (0, 0), (0, 1), (0, 2) and (0, 3); "L" stands
    // for the long text.
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("join horizontally") << "joinH:+"
                                       << "c0.0* c0.1 c0.2" << QStringList {"L+abc+c", "", "", "d"};
    QTest::newRow("join vertically") << "joinV:+"
                                     << "c0.0* c1.0" << QStringList {"L+e", "abc", "c", "d"};
    QTest::newRow("join moving left") << "joinLeft:+"
                                      << "c0.0* c0.1" << QStringList {"L+abc", "c", "d", ""};
    QTest::newRow("split moving right") << "splitRight:-"
                                        << "c0.0* c0.1" << QStringList {"L", "abc", "c", "d"};
}

void TestSplitJoin::storedTextsComeThroughWhole()
{
    QFETCH(QString, op);
    QFETCH(QString, selection);
    QFETCH(QStringList, expected);

    const QString long_text = DisplayTexts::longText(5000, QStringLiteral("end"));
    TableOpsFixture fx;
    // The long text goes into the CSV unquoted, so a comma in it would shift the cells after it.
    QVERIFY(fx.load(long_text.toUtf8() + ",abc,c,d\ne,f,g,h\n"));
    // These two checks set up the condition under test: cell (0, 0) displays less than it stores,
    // and cell (0, 1) has a preview with "ZZZ". The rows still expect the whole long text and
    // "abc", so the operations must work from stored texts.
    QVERIFY(DisplayTexts::displayIsCut(fx, 0, 0));
    QVERIFY(DisplayTexts::previewReplacement(fx, 0, 1, QStringLiteral("ZZZ")));
    fx.select(selection);
    CHECK_ONE_STEP(fx, 1, runSplitJoinOp(fx.view(), op));
    for (int col = 0; col < expected.size(); ++col) {
        QString text = expected.at(col);
        // The replacement is case-sensitive and hits every capital "L", so an expected text must
        // use that letter for nothing but the long text.
        text.replace(QLatin1Char('L'), long_text);
        QCOMPARE(fx.cell(0, col), text);
    }
}

// The class with Q_OBJECT is declared in this .cpp, so the moc output has to be included here,
// after the declaration, for its meta-object code to be built.
QTEST_MAIN(TestSplitJoin)
#include "tst_splitjoin.moc"
