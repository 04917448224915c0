#include <memory>

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include "undosequences.h"
#include "windowtestutil.h"

using UndoSequences::Action;
using UndoSequences::Way;

// Random sequences of clicks, typing, commands, undo and redo on small
// tables: undone to the start each gives the file back byte for byte, redone
// to the end each gives the save at the end back, the table's invariants
// hold after every step, and the two ways a step may take (cell by cell, or
// rows rebuilt) leave the same table after every step. A failing sequence is
// shortened by dropping steps and printed in the notation of the table of
// regressions, which keeps the sequences found so far.
//
// GRIDLARK_UNDO_SEQUENCES sets how many random sequences run (the long run
// of scripts/fuzz asks for thousands), GRIDLARK_UNDO_FIRST_SEED the first
// seed, GRIDLARK_UNDO_SEED_STRIDE the step between seeds,
// GRIDLARK_UNDO_SECONDS a time after which no sequence starts. One seed in
// four runs with the table saved without trailing delimiters
// (UndoSequences::untrailedSeed). GRIDLARK_UNDO_REPLAY runs one sequence
// given in the notation of the table of regressions.
class TestUndoSequences : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void notationReadsBack();
    void regressions_data();
    void regressions();
    void untrailedRegressions_data();
    void untrailedRegressions();
    void randomSequences();

private:
    // What fails when actions run on the table, saved with trailing
    // delimiters or without: both ways, compared. Empty when all holds.
    QString failureOf(QByteArray const& table, std::vector<Action> const& actions, bool trailing,
                      std::vector<Action>* ran = nullptr);
    // The shortest sequence found by dropping steps that still fails.
    std::vector<Action> shortened(QByteArray const& table, std::vector<Action> actions, bool trailing);
    // A row of a regressions table, run with trailing delimiters or without.
    void regression(bool trailing);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<UndoSequences::Runner> m_runner;
};

void TestUndoSequences::initTestCase()
{
    QVERIFY(WindowTest::useTestAppData());
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_window = std::make_unique<MainWindow>();
    ExtensionData csv(QStringLiteral("csv"), QStringLiteral(","), QStringLiteral(","));
    access(*m_window).user_extensions() = {csv};
    // Small, so that the repaints after each step stay cheap.
    m_window->resize(640, 420);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_runner = std::make_unique<UndoSequences::Runner>(*m_window, m_dir->path());
}

void TestUndoSequences::cleanupTestCase()
{
    m_runner.reset();
    m_window.reset();
    m_dir.reset();
}

QString TestUndoSequences::failureOf(QByteArray const& table, std::vector<Action> const& actions, bool trailing,
                                     std::vector<Action>* ran)
{
    UndoSequences::Outcome const small = m_runner->run(table, actions, Way::SMALL, trailing);
    if (ran)
        *ran = small.ran;
    auto told = [](UndoSequences::Outcome const& outcome, char const* way) {
        QString text =
            QStringLiteral("%1 way, step %2: %3").arg(QLatin1String(way)).arg(outcome.failed_step).arg(outcome.failure);
        if (!outcome.messages.isEmpty())
            text += QStringLiteral("\n  messages: ") + outcome.messages.join(QStringLiteral(" | "));
        return text;
    };
    if (!small.failure.isEmpty())
        return told(small, "small");
    for (Way const way : {Way::LARGE, Way::MIXED}) {
        char const* const name = way == Way::LARGE ? "large" : "mixed";
        UndoSequences::Outcome const other = m_runner->run(table, actions, way, trailing);
        if (!other.failure.isEmpty())
            return told(other, name);
        for (qsizetype i = 0; i < small.states.size() && i < other.states.size(); ++i) {
            if (small.states[i] != other.states[i]) {
                return QStringLiteral("the small and the %1 way differ after step %2:\n")
                           .arg(QLatin1String(name))
                           .arg(i)
                    + UndoSequences::Runner::difference(small.states[i], other.states[i]);
            }
        }
        if (small.end_bytes != other.end_bytes)
            return QStringLiteral("the small and the %1 way save differently at the end:\n").arg(QLatin1String(name))
                + UndoSequences::Runner::difference(small.end_bytes, other.end_bytes);
    }
    return {};
}

std::vector<Action> TestUndoSequences::shortened(QByteArray const& table, std::vector<Action> actions, bool trailing)
{
    // Drops chunks of steps, halving the chunk whenever no chunk of its size
    // can go, within a bounded number of runs.
    int runs = 0;
    for (std::size_t chunk = std::max<std::size_t>(1, actions.size() / 2); chunk >= 1 && runs < 400; chunk /= 2) {
        bool dropped = true;
        while (dropped && runs < 400) {
            dropped = false;
            for (std::size_t start = 0; start < actions.size() && runs < 400; start += chunk) {
                std::vector<Action> fewer = actions;
                fewer.erase(fewer.begin() + qsizetype(start),
                            fewer.begin() + qsizetype(std::min(actions.size(), start + chunk)));
                ++runs;
                if (!failureOf(table, fewer, trailing).isEmpty()) {
                    actions = std::move(fewer);
                    dropped = true;
                    break;
                }
            }
        }
        if (chunk == 1)
            break;
    }
    return actions;
}

// The notation the failures are printed in reads back as the same steps.
void TestUndoSequences::notationReadsBack()
{
    std::vector<Action> const actions = UndoSequences::sequenceFor(11, 200);
    QString const text = UndoSequences::format(actions);
    std::vector<Action> const read = UndoSequences::parse(text);
    QCOMPARE(UndoSequences::format(read), text);
    QVERIFY(UndoSequences::parse(QStringLiteral("x NoSuchCommand")).empty());
    // Every command a sequence draws is a slot of the window: a name it
    // does not have would run as a step that does nothing.
    QMetaObject const* meta = m_window->metaObject();
    for (UndoSequences::CommandStep const& command : UndoSequences::commands()) {
        QByteArray const slot(command.slot);
        QVERIFY2(meta->indexOfSlot(slot + "(QString)") >= 0 || meta->indexOfSlot(slot + "()") >= 0, command.slot);
    }
}

namespace {

// Forty rows of texts of their own, so that a filter by some of them
// conceals the others.
QByteArray filteredTable()
{
    QByteArray bytes = "id,name,email,amount\n";
    for (int i = 1; i <= 40; ++i) {
        QByteArray const n = QByteArray::number(i);
        bytes += n + ",name " + n + ",user" + n + "@example.org," + QByteArray::number(i * 37 % 101) + ".5\n";
    }
    return bytes;
}

// GRIDLARK_UNDO_REPLAY="seed N|steps" runs only that sequence, as the one
// row of a table of regressions (with trailing delimiters or without, as
// the table's test saves): a shortened failure read again, traced or
// changed. Whether it added the row.
bool addReplayRow()
{
    QByteArray const replay = qgetenv("GRIDLARK_UNDO_REPLAY");
    if (replay.isEmpty())
        return false;
    QString const text = QString::fromUtf8(replay);
    QTest::newRow("replay") << text.section(QLatin1Char('|'), 0, 0).toUtf8() << text.section(QLatin1Char('|'), 1);
    return true;
}

} // namespace

void TestUndoSequences::regressions_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QString>("steps");
    if (addReplayRow())
        return;

    // A quoted cell parsed as a table, the other columns' cells removed, then
    // every row joined with the rest moved left: undo stopped at the joined
    // table.
    // The main cell parsed as a table, the other columns' cells removed,
    // then every row joined with the rest moved left: undo stopped at the
    // joined table.
    // A text typed below the data, then the whole table duplicated up to
    // row 28 from there: the cells that land before the table land on its
    // first row, which went cell by cell on the window's thread however
    // many cells; the many-cells way must leave the same table.
    // The main cell, holding bytes UTF-8 cannot decode, copied onto itself:
    // the rows rebuilt wrote its decoded text's bytes in place of its own.
    QTest::newRow("undecodable main cell copied onto itself")
        << QByteArray("h0,h1\nq,b\xff\xfe"
                      "0\n")
        << QStringLiteral("t 2; x RemoveColumns; x CopyMainCellContentsToAllSelectedCells");
    QTest::newRow("typed below, duplicated up")
        << QByteArray("seed 5") << QStringLiteral("c 45 12; t 0; all; x DuplicateCellContentsTo");
    // A block filtered by its own texts, reshaped, then its column sorted:
    // the sort's undo filtered the reshaped texts anew and concealed other
    // rows, and the reshape's undo wrote its cells among them (cells moved
    // between rows, texts appended to the wrong cells).
    QTest::newRow("filter, reshape, sort")
        << filteredTable()
        << QStringLiteral("sc 8 3 > 0 0; x FilterSelectedColumnsWithSelectedCellContents; "
                          "x ReshapeSelectedCellsColumnWise; x SortSelectedColumnDescending");
    QTest::newRow("filter, append, reshape, sort")
        << filteredTable()
        << QStringLiteral("c 9 2; x InsertCellsMoveRestOfColumnDown; c 10 1; sc 2 3; z; sc 8 3 > 0 0; all; sc 12 3; "
                          "x FilterSelectedColumnsWithSelectedCellContents; x AppendCellContents; "
                          "x ReshapeSelectedCellsColumnWise; x SortSelectedColumnDescending");
    QTest::newRow("parse, remove, join")
        << QByteArray("id,uuid,name,email\n1,u1,Ann,a@x.org\n2,u2,Bob,b@x.org\n3,u3,Cy,c@x.org\n")
        << QStringLiteral("x ParseSelectedCellContentsAsTable; x InvertSelectionByColumnsHeaderExcluded; "
                          "x RemoveSelectedCellsMoveRestOfRowLeft; all; "
                          "x JoinSelectedCellsHorizontallyMoveRestOfRowLeft");

    // A cell moved up, undone with the step before it, then both redone: the
    // move's redo moved the main cell that the redone step before had left,
    // (0, 0), to row -1, and the selection's refusal ended the program.
    QTest::newRow("redo of a move up after the step before")
        << QByteArray("id,name\na,bee\nb,cat\nc,dog\n") << QStringLiteral("x UpperCase; c 2 1; x MoveCellContentsUp");
    QTest::newRow("redo of a row move up after the step before")
        << QByteArray("id,name\na,bee\nb,cat\nc,dog\n") << QStringLiteral("x UpperCase; c 2 1; x MoveRowsUp");

    // Every row filtered by its cell in an empty column: each row's filter
    // listed the columns it conceals after the filter before it, so that the
    // filtered columns were out of order and listed many times (rows alike).
    QTest::newRow("filters of many rows")
        << QByteArray("a,b,c\n1,2,3\n4,5,6\n") << QStringLiteral("ch 4; x FilterSelectedRowsWithSelectedCellContents");
    QTest::newRow("filters of many columns") << QByteArray("a,b,c\n1,2,3\n4,5,6\n")
                                             << QStringLiteral("rh 4; x FilterSelectedColumnsWithSelectedCellContents");

    // A column (row) after the stored ones hidden: the hidden list named a
    // line the table does not have, which it would hide once the table grew.
    QTest::newRow("hide a column after the table")
        << QByteArray("a,b,c\n1,2,3\n") << QStringLiteral("ch 6; x HideSelectedColumns");
    QTest::newRow("hide a row after the table")
        << QByteArray("a,b,c\n1,2,3\n") << QStringLiteral("rh 5; x HideSelectedRows");

    // Every row selected and hidden, the main cell far down (seed 604): the
    // block kept the main cell's distance from its first row, which lay
    // outside the table left (the main cell 55,0 in a table of 50 rows).
    QTest::newRow("hide every row, the main cell far down")
        << QByteArray("v\n").repeated(60) << QStringLiteral("all; cc 55 0; x HideSelectedRows");

    // A block reaching past the data sorted within its rows: rebuilt as rows,
    // the step left the block selected instead of the sorted data cells.
    QTest::newRow("sort cells of a block past the data")
        << QByteArray("h0,h1,h2\nb,a,c\nz,y,x\n")
        << QStringLiteral("sc 2 5 > 0 0; x SortSelectedCellsHorizontallyAscending");
    // A cell in the empty columns after the table parsed as a table: rebuilt
    // as rows, the step stored the table's columns up to that cell, though
    // its empty text written there grows nothing.
    QTest::newRow("parse a cell past the data")
        << QByteArray("a,b\nc,d\n") << QStringLiteral("cc 1 5; x ParseSelectedCellContentsAsTable");
    // The text a cell holds typed into it again after an undo: rebuilt as
    // rows, the typing was a step of its own, which dropped the undone step
    // that a redo then brought back cell by cell.
    QTest::newRow("type what the cell holds, redo")
        << QByteArray("a,b\nc,d\n") << QStringLiteral("c 0 1; t 1; c 0 1; x UpperCase; z; t 1; y");
    // Cells inserted into a block of rows, which a filter then conceals:
    // rebuilt as rows, the step selected the cells it emptied as one block,
    // which the filter moved to the shown row above instead of dropping it
    // as it dropped the rows' own ranges.
    QTest::newRow("insert cells into rows, filter them out")
        << QByteArray("x,a\nb,y\nc,z\n")
        << QStringLiteral("c 1 0; sc 2 1 > 0 0; x InsertCellsMoveRestOfRowRight; cc 0 1; x FilterSelectedColumn");
    // A column's cells shifted up, a text typed into a column after the
    // table, all undone: rebuilt as rows, the shift kept a row's shorter
    // cells within its block, which the typing left with an empty cell more
    // at its end, and the undo of the shift passed the row by.
    QTest::newRow("shift up, type past the table, undo")
        << QByteArray("a,x\nbb,y\nz,w,v\n") << QStringLiteral("x RemoveSelectedCellsMoveRestOfColumnUp; ch 13; t 4");
    // Columns inserted after a row's last stored cell, duplicate columns
    // removed, both undone: rebuilt as rows, the undo of the removal left the
    // row empty cells up to the inserted columns, which the undo of the
    // insertion, its rows built for the row as it was, left in place, and
    // the file saved them.
    QTest::newRow("insert columns, remove duplicates, undo")
        << QByteArray("a,,\n") << QStringLiteral("sc 0 5 > 0 0; x InsertColumnsAfter; x RemoveDuplicateColumns");
    // The main cell copied to the selection, another row selected, the copy
    // undone: rebuilt as rows, the undo selected the cells of the copy again
    // instead of leaving the selection as it was.
    QTest::newRow("copy main cell, select, undo")
        << QByteArray("a,b\n1,2\n3,4\n") << QStringLiteral("x CopyMainCellContentsToAllSelectedCells; rh 2; z");

    // An empty line past the table's last duplicated: the copy grew the
    // stored table up to it, and undo took back only the inserted line.
    QTest::newRow("duplicate a buffer column")
        << QByteArray("h0,h1,h2\n1,,x\n2,b,\n") << QStringLiteral("c 1 19; x DuplicateColumns");
    QTest::newRow("duplicate a buffer row")
        << QByteArray("h0,h1,h2\n1,,x\n2,b,\n") << QStringLiteral("c 9 1; x DuplicateRows");
    QTest::newRow("duplicate buffer rows twice")
        << QByteArray("h0,h1,h2\n1,,x\n2,b,\n") << QStringLiteral("c 5 1; cc 9 2; x DuplicateRowsMultipleTimes");
    // Rows emptied from their first selected cell, then typed into: the
    // typing left the short row an empty cell more, and the emptying's
    // undo, which writes the row back within its own block, skipped the row
    // and lost its text.
    QTest::newRow("empty the rest of rows, type, undo")
        << QByteArray("h0,h1\n1\n4,5\n")
        << QStringLiteral("sc 1 1 > 0 0; x RemoveSelectedCellsAndTheRestOfTheirRows; t 4");
    // A cell typed into after a filter so that it fails the filter, then
    // lines hidden: the hiding ran the filters again and concealed the
    // typed line, its undo did not show it, and the typing's undo wrote its
    // old text where the line no longer was.
    QTest::newRow("filter, type, hide rows")
        << QByteArray("h0,h1\na,1\nb,2\n")
        << QStringLiteral("x FilterSelectedRowsWithSelectedCellContents; t 2; x HideAllButSelectedRows");
    QTest::newRow("filter, type, hide columns")
        << QByteArray("h0,h1\na,1\nb,2\n")
        << QStringLiteral("x FilterSelectedColumn; c 1 0; t 3; x HideSelectedColumns");
    // Cells or lines moved up (left), undone, a cell of the first row
    // (column) clicked, redone: the redo moved the main cell of the moment
    // with the cells, above the table, and the step threw.
    // A cell written after a filter so that it fails the filter, then the
    // lines sorted: the sort and its undo ran the filters again and
    // concealed the written line, and the write's undo wrote its old text
    // where the line no longer was.
    QTest::newRow("filter, type, sort rows")
        << QByteArray("h0,h1\na,1\nb,2\na,3\n")
        << QStringLiteral("x FilterSelectedColumn; c 1 0; t 3; x SortSelectedColumnDescending");
    QTest::newRow("filter, write, sort columns")
        << QByteArray("h0,h1,h2\n1,2,3\n4,5,6\n")
        << QStringLiteral("t 4; x FilterSelectedColumnsWithSelectedCellContents; x RandomIntegersInSelectedCells; "
                          "x SortSelectedRowAscending");
    // A cell typed into after a filter so that it fails the filter, then the
    // filters removed, the concealed data removed or the filtered column
    // removed: the undo applied the filters from before again and concealed
    // the typed line, and the typing's undo wrote its old text where the
    // line no longer was.
    QTest::newRow("filter, type, remove the filters")
        << QByteArray("h0,h1\na,1\nb,2\na,3\n")
        << QStringLiteral("x FilterSelectedColumn; c 1 0; t 3; x RemoveAllFilters");
    QTest::newRow("filter, type, remove concealed data")
        << QByteArray("h0,h1\na,1\nb,2\na,3\n")
        << QStringLiteral("x FilterSelectedColumn; c 1 0; t 3; x RemoveAllFilteredOutAndHiddenData");
    QTest::newRow("filter, type, remove the filtered column")
        << QByteArray("h0,h1\na,1\nb,2\na,3\n")
        << QStringLiteral("x FilterSelectedColumn; c 1 0; t 3; x RemoveColumns");
    QTest::newRow("move cells up, undo, click, redo")
        << QByteArray("h0,h1\na,1\nb,2\n") << QStringLiteral("c 2 1; x MoveCellContentsUp; z; c 0 0; y");
    QTest::newRow("move rows up, undo, click, redo")
        << QByteArray("h0,h1\na,1\nb,2\n") << QStringLiteral("c 2 1; x MoveRowsUp; z; c 0 0; y");
    QTest::newRow("move columns left, undo, click, redo")
        << QByteArray("h0,h1\na,1\nb,2\n") << QStringLiteral("c 2 1; x MoveColumnsLeft; z; c 2 0; y");

    // A filter step undone, its cell after the table's buffer rows: the undo
    // applied the filters, which fit the display to the selection of the
    // redo (62 rows), then selected the cell of before, row 64.
    QTest::newRow("a filter undone, its cell after the display")
        << QByteArray("v\n").repeated(60)
        << QStringLiteral("c 61 0; x MoveCellContentsDown; c 64 0; x FilterSelectedColumn");

    // The whole table dropped 44 rows down, its main cell in the empty rows
    // after the data (seeds 0, 321, 422, 505): the moved block took the main
    // cell to row 84, and the display, which blocks do not grow, left it
    // out.
    QTest::newRow("the whole table dropped further down")
        << QByteArray("a,b,c\n1,2,3\n4,5,6\n") << QStringLiteral("all; cc 40 20; sc 1 1 > 45 1");

    // A block reaching into the empty lines after the data dropped further
    // on, a whole table reshaped into a block wider than the display, rows
    // removed under a block of rows (seeds 176, 246, 518): the selection
    // named cells past the display, which the next step read as "to the
    // end" and the status bar counted.
    QTest::newRow("a block dropped past the display")
        << QByteArray("a,b\n1,2\n") << QStringLiteral("sc 45 1 > 0 0; sc 0 0 > 10 0");
    QTest::newRow("a block dropped past the display's columns")
        << QByteArray("a,b\n1,2\n") << QStringLiteral("sc 1 45 > 0 0; sc 0 0 > 0 10");
    QTest::newRow("the table reshaped wider than the display")
        << QByteArray("seed 246") << QStringLiteral("all; x ReshapeSelectedCellsColumnWise");
    QTest::newRow("duplicate rows removed under a block")
        << QByteArray("seed 518")
        << QStringLiteral("x SelectEntireColumns; x InsertCellsMoveRestOfColumnDown; "
                          "x RemoveDuplicateRowsBasedOnSelectedColumnsOnly");

    // A cell past the data duplicated down, then right, then another step
    // that shrank the display, all undone (seed 1000039): the undo of the
    // duplicate selected the cell below the display again without fitting
    // the display to it.
    QTest::newRow("duplicate past the data, undo after the display shrank")
        << QByteArray("a,b\n1,2\n")
        << QStringLiteral("c 49 1; x DuplicateSelectedCellContentsDown; x DuplicateSelectedCellContentsRight; c 1 1; "
                          "x MoveColumnsLeft");
    // Empty columns at the table's end dropped, undone, redone with a block
    // over them selected (seed 1000071): the redo shrank the display and
    // left the block selected past it.
    QTest::newRow("extraneous lines removed again under a block")
        << QByteArray("seed 1000071")
        << QStringLiteral("c 87 43; sc 30 35 > 11 4; t 4; c 31 12; x SortSelectedRowAscending; "
                          "x RemoveExtraneousRowsAndColumns");
    // Filtered rows shown as hidden ones, then the column sorted (seeds
    // 951, 1073): the hidden rows moved with the sort but stayed listed in
    // their old order, out of order for the look-ups of concealed lines.
    QTest::newRow("filtered rows hidden, sorted")
        << QByteArray("seed 951")
        << QStringLiteral("x FilterSelectedColumn; x ShowHiddenRowsInSelection; x SortSelectedColumnAscending");

    // Concealed data removed with a cell far down selected, the selection
    // changed, both undone (seed 1122): the removal's undo selected the
    // cell again past the display its filters had fitted.
    QTest::newRow("concealed data removed, a cell far down selected")
        << QByteArray("seed 1122")
        << QStringLiteral("x InsertRowsBefore; c 76 16; x RemoveDuplicateRowsBasedOnSelectedColumnsOnly; "
                          "x RemoveAllFilteredOutAndHiddenData; cc 54 18; sc 59 6 > 29 23");
    // A block reaching the display's last column (row) duplicated right
    // (down) into the empty cells past it (seeds 3100, 2179): the selection
    // grew a block past the display.
    QTest::newRow("a block at the display's edge duplicated right")
        << QByteArray("a,b\n1,2\n") << QStringLiteral("sc 15 49 > 0 0; x DuplicateSelectedCellContentsRight");
    QTest::newRow("a block at the display's edge duplicated down")
        << QByteArray("a,b\n1,2\n") << QStringLiteral("sc 49 15 > 0 0; x DuplicateSelectedCellContentsDown");
    // A column (row) after the table moved to the left of column 2 (above
    // row 2), undone (seeds 76, 211, 245): the undo removed the columns the
    // move had appended from the display too, and left the display short of
    // its minimum and of the selected cell.
    QTest::newRow("a column after the table moved left, undone")
        << QByteArray("a,b,c\n1,2,3\n") << QStringLiteral("c 1 33; x MoveColumnsToTheLeftOfColumn");
    QTest::newRow("a row after the table moved up, undone")
        << QByteArray("a,b,c\n1,2,3\n") << QStringLiteral("c 40 1; x MoveRowsJustAboveRow");

    // Repeated rows removed under a selection far down, which kept the
    // display long, then a block after the stored data typed into, all
    // undone and redone (seeds 64, 565): the removal's redo showed only what
    // the selection of the moment needed, and the typing's redo wrote its
    // cells only up to that shorter display.
    QByteArray const repeated = QByteArray("h,i\n") + QByteArray("v,w\n").repeated(60);
    QTest::newRow("repeats removed, block typed far down, redone")
        << repeated << QStringLiteral("c 0 0; t 0; rh 58; x RemoveDuplicateRows; sc 30 1; t 1");
    QTest::newRow("repeats in columns removed, block typed far down, redone")
        << repeated
        << QStringLiteral("c 0 0; t 0; c 58 0; x RemoveDuplicateRowsBasedOnSelectedColumnsOnly; sc 30 1; t 1");
    // The same with a whole column (row) typed into (seed 571); rebuilt as
    // rows besides, the typing reached only the display that taking its
    // typed preview back had fitted to the column, not the lines it ended on.
    QTest::newRow("repeats removed, column typed, redone") << QByteArray("h\n") + QByteArray("v\n").repeated(60)
                                                           << QStringLiteral("rh 58; x RemoveDuplicateRows; ch 0; t 0");
    QTest::newRow("repeated columns removed, row typed, redone")
        << QByteArray("h,").repeated(59) + QByteArray("h\n") + QByteArray("v,").repeated(59) + QByteArray("v\n")
        << QStringLiteral("ch 58; x RemoveDuplicateColumns; rh 1; t 0");
    // Every cell cut, each short row rewritten within its own block with no
    // bytes left, then the empty lines removed (seeds 65, 621): their undo
    // counted the rows again without storing them, and the cut's undo, which
    // first gives such a row a block of its old size, read past the stored
    // rows and the bytes of a row without a block, and ended the program.
    QTest::newRow("cut every cell, remove the empty lines, undo")
        << QByteArray("h0,h1\na,b\nc,d\n") << QStringLiteral("all; x CutCells; x RemoveExtraneousRowsAndColumns");
    // Every column removed, then the rows sorted (seed 611): the sort let go
    // of the stored rows left without cells, and the removal's undo put the
    // columns' cells back into the rows still stored only, none.
    QTest::newRow("remove every column, sort, undo")
        << QByteArray("h0,h1\na,b\nc,d\n") << QStringLiteral("rh 1; x RemoveColumns; x SortSelectedColumnDescending");
    // A column's cells removed with the rest of the rows moved left, or
    // cells inserted into it, then the column hidden (seed 450): rebuilt as rows, the step selected the cells of many
    // lines as one block holding the main cell, which the hiding moved whole to the shown line beside, where the cells
    // one by one leave the main cell alone.
    QTest::newRow("remove a column's cells left, hide the column")
        << QByteArray("a,b,c\n1,2,3\n4,5,6\n")
        << QStringLiteral("ch 0; x RemoveSelectedCellsMoveRestOfRowLeft; x HideSelectedColumns");
    QTest::newRow("insert cells into a column, hide the column")
        << QByteArray("a,b,c\n1,2,3\n4,5,6\n")
        << QStringLiteral("ch 1; x InsertCellsMoveRestOfRowRight; x HideSelectedColumns");
    // Random integers in a table with a cell cut out (seed 451): the
    // range-by-range fill draws for each range in the selection's order, for
    // a block's cut-out cells too, where the fill that rebuilds rows drew
    // for the selected cells only.
    QTest::newRow("random integers, a cell cut out")
        << QByteArray("a,b,c\n1,2,3\n4,5,6\n") << QStringLiteral("all; ac 1 1; x RandomIntegersInSelectedCells");
    // A filter on an empty column after the data, then a text typed into
    // a whole column further right (seeds 672, 673): rebuilt as rows, the
    // step took the lines the typing had shown the text in out of the
    // table first, and the filter of a line among them went with them (or
    // moved left with the removal, when it lay further right).
    // A filter on an empty column after the data, then a text typed into a
    // whole column further right (seeds 402, 672, 673): rebuilt as rows, the
    // step took the lines the typing had shown the text in out of the table
    // first, and the filter of a line among them went with them (or moved
    // left with the removal, when it lay further right).
    QTest::newRow("filter past the data, type further right")
        << QByteArray("h0,h1\na,1\nb,2\n") << QStringLiteral("ch 5; x FilterSelectedColumn; ch 8; t 1");
    QTest::newRow("filter further right, type past the data")
        << QByteArray("h0,h1\na,1\nb,2\n") << QStringLiteral("ch 12; x FilterSelectedColumn; ch 8; t 1");
    // A block to column 48 changed, which leaves the display 51 columns
    // wide (the block's and its buffer), then the whole table typed into
    // (seed 156): rebuilt as rows, the step fitted the display to the table
    // before it wrote, so the last column shown and selected stayed empty,
    // which cell by cell took the text.
    QTest::newRow("block changed, whole table typed into")
        << QByteArray("h0,h1\na,1\nb,2\n") << QStringLiteral("sc 2 48; x TitleCase; all; t 1");
    // A line written or added after a filter so that it fails it, shown,
    // then hidden, then a filter step pushed (seeds 388, 240): the list the
    // filter step's undo (or the removal's) applies again kept only the
    // shown lines as exceptions, so it filtered the hidden line out; the
    // hiding's undo left it concealed, and the write's undo (the added
    // rows' removal) went to other cells.
    QTest::newRow("filter, type, hide others, filter")
        << QByteArray("h0,h1\na,1\nb,2\na,3\n")
        << QStringLiteral("x FilterSelectedColumn; c 1 0; t 0; c 2 1; x HideAllButSelectedRows; "
                          "x FilterSelectedColumnsWithSelectedCellContents");
    QTest::newRow("filter, add rows, hide empty rows, filter")
        << QByteArray("h0,h1\nb,1\nc,2\na,3\n")
        << QStringLiteral("x FilterSelectedColumn; c 5 1; x MoveRowsUp; x HideEmptyRows; "
                          "x FilterSelectedColumnsWithSelectedCellContents");
    QTest::newRow("filter, type, hide, refresh the filter")
        << QByteArray("h0,h1\na,1\nb,2\na,3\n")
        << QStringLiteral(
               "x FilterSelectedColumn; c 1 0; t 0; rh 1; x HideSelectedRows; c 1 1; x FilterSelectedColumn");
    QTest::newRow("filter, type, hide, remove the filters")
        << QByteArray("h0,h1\na,1\nb,2\na,3\n")
        << QStringLiteral("x FilterSelectedColumn; c 1 0; t 0; rh 1; x HideSelectedRows; x RemoveAllFilters");
    QTest::newRow("filter, type, hide, remove concealed data")
        << QByteArray("h0,h1\na,1\nb,2\na,3\n")
        << QStringLiteral("x FilterSelectedColumn; c 1 0; t 0; rh 1; x HideSelectedRows; "
                          "x RemoveAllFilteredOutAndHiddenData");
    QTest::newRow("filter, type, hide, remove the filtered column")
        << QByteArray("h0,h1\na,1\nb,2\na,3\n")
        << QStringLiteral("x FilterSelectedColumn; c 1 0; t 0; rh 1; x HideSelectedRows; ch 0; x RemoveColumns");
    // Two rows hidden, then the rows sorted so that they change places:
    // the hidden list took each row's new place and was left out of order.
    QTest::newRow("hide rows, sort")
        << QByteArray("h0,h1\na,1\nb,2\nc,3\n")
        << QStringLiteral("rh 1; x HideSelectedRows; rh 1; x HideSelectedRows; c 1 1; x SortSelectedColumnDescending");
    // A column after the table filtered, then a text typed into every cell
    // (seeds 1126, 1081): the empty columns the typing's preview appended,
    // taken out again, and those the undo took out, moved the filter's
    // column back (the filter went with them when its own column was one of
    // them), though it lay past the table before the typing grew it.
    QTest::newRow("filter a column after the table, type into all")
        << QByteArray("h0,h1\na,1\nb,2\n") << QStringLiteral("c 1 4; x FilterSelectedColumn; all; t 0");
    // A block's cells sorted, then its columns (rows) hidden (seeds 1176,
    // 1129): rebuilt as rows, the sort left the block one range, which the
    // hiding moved whole to the nearest shown column (row) and so selected
    // cells never selected; cell by cell it left the cells one by one, and
    // only the main cell stayed.
    QTest::newRow("sort a block's cells, hide its columns")
        << QByteArray("h0,h1\nb,1\na,2\n")
        << QStringLiteral("sc 2 1; x SortSelectedCellsVerticallyDescending; x HideSelectedColumns");
    QTest::newRow("sort a block's cells, hide its rows")
        << QByteArray("h0,h1\nb,1\na,2\n")
        << QStringLiteral("sc 2 1; x SortSelectedCellsHorizontallyAscending; x HideSelectedRows");
    // The same with the cells' columns duplicated (seed 1176): rebuilt as
    // rows, the step selected the copies as parts of columns, and the
    // hiding moved the one holding the main cell whole.
    QTest::newRow("sort a block's cells, duplicate its columns, hide them")
        << QByteArray("h0,h1\nb,1\na,2\n")
        << QStringLiteral("sc 2 1; x SortSelectedCellsVerticallyDescending; x DuplicateColumnsMultipleTimes; "
                          "x HideSelectedColumns");
    // A row filtered by its cell, which leaves the columns shown after it
    // the widths of those it conceals, then that cell transposed and the
    // selection extended by a click (seed 968): rebuilt as rows, the
    // transposition fitted every column's width, where cell by cell it fits
    // the lines of its cells only, and the click met another column.
    QTest::newRow("filter a row, transpose, extend")
        << QByteArray("seed 968")
        << QStringLiteral("x FilterSelectedRowsWithSelectedCellContents; x TransposeSelectedCells; sc 111 2 > 101 6");
    // A block's cells sorted, then its rows (columns) hidden (seeds 1129,
    // 1176): rebuilt as rows, the sort selected the cells as a block holding
    // the main cell, which the hiding moved whole to the shown line beside,
    // where the sorted cells one by one leave the main cell alone.
    QTest::newRow("sort a block's cells, the main cell inside, hide its rows")
        << QByteArray("h0,h1,h2\nc,b,a\nf,e,d\ni,h,g\n")
        << QStringLiteral("c 3 1; sc 1 0; x SortSelectedCellsHorizontallyAscending; x HideSelectedRows");
    QTest::newRow("sort a block's cells, the main cell inside, hide its columns")
        << QByteArray("h0,h1,h2\nc,b,a\nf,e,d\ni,h,g\n")
        << QStringLiteral("sc 3 1; x SortSelectedCellsVerticallyDescending; x HideSelectedColumns");
    // A block of every row's cells sorted, typed into, which moves the
    // selection a row down, then sorted again (seed 626): the single cells
    // the first sort selected reached the empty row after the data, whose
    // cells the second sort wrote and so grew the table, where the block
    // of the sort rebuilt as rows reaches the data only.
    QTest::newRow("sort cells, type, sort a row past the data")
        << QByteArray("h0,h1\nb,a\nd,c\n")
        << QStringLiteral("sc 2 1; x SortSelectedCellsHorizontallyAscending; t 4; "
                          "x SortSelectedCellsVerticallyDescending");
    // A row's cells sorted, then an ID column added (seed 103381): rebuilt
    // as rows, the sort selected the cells after the main cell as a block,
    // which the inserted column's selection dropped for holding none of the
    // inserted column's lines, where the cells one by one stay selected.
    QTest::newRow("sort a row's cells, add an ID column")
        << QByteArray("h0,h1,h2\nc,b,a\nf,e,d\n")
        << QStringLiteral("rh 1; x SortSelectedCellsHorizontallyAscending; x AddOrUpdateIdColumn");
    // An ID column's empty cells numbered, undone, another cell clicked,
    // redone (seed 103361): rebuilt as rows, the redo selected the cells of
    // the moment it was made, where the numbering leaves the selection be.
    QTest::newRow("update an ID column, undo, click, redo")
        << QByteArray("id,a\n1,x\n,y\n") << QStringLiteral("x AddOrUpdateIdColumn; z; c 2 1; y");
    // A table with a cell cut out dragged one column on, then its rows
    // (columns) duplicated (seed 100257): rebuilt as rows, the drag left one
    // block cutting the cell out, which the duplicate split into whole lines
    // and so selected the cut-out cell's copy; cell by cell it stays out.
    QTest::newRow("a cell cut out, dragged, rows duplicated")
        << QByteArray("h0,h1,h2\n1,2,3\n4,5,6\n")
        << QStringLiteral("all; ac 1 1; sc 0 0 > 0 1; x DuplicateRowsMultipleTimes");
    QTest::newRow("a cell cut out, dragged, columns duplicated")
        << QByteArray("h0,h1,h2\n1,2,3\n4,5,6\n") << QStringLiteral("all; ac 1 1; sc 0 0 > 0 1; x DuplicateColumns");
    // A single cell far right reshaped, then the selection extended by a
    // click in the first column (seed 100595): rebuilt as rows, the reshape
    // fitted every column's width, where cell by cell it fits the lines of
    // the cells it writes and empties only, and the click met another
    // column.
    QTest::newRow("reshape a cell, extend")
        << QByteArray("seed 100595")
        << QStringLiteral("x InsertRowsAfter; c 143 44; x ReshapeSelectedCellsColumnWise; sc 53 0 > 87 48");
    // The whole table sorted, then its repeated rows removed (seed 203432):
    // cell by cell the sort selects each cell, rebuilt as rows it selects
    // blocks; the removal shrank the display before the table's size was
    // fitted, so that a block's end past the new display counted as "to the
    // end" while the cells kept their lines shown.
    QTest::newRow("sort the table, remove repeated rows")
        << QByteArray("seed 203432")
        << QStringLiteral("all; x SortSelectedCellsVerticallyDescending; x RemoveDuplicateRows");
    // Cells sorted, then treated by a later step (seeds 202328 to 208016,
    // 626, 3064): cell by cell the sort selected each cell, rebuilt as rows
    // it selected the same cells as blocks, which later steps take apart
    // from single cells: moved past the data by a Return, a block reaches
    // the data only where single cells there are written, filtered, hidden
    // or moved; blocks reshaped, transposed, dragged or shown again with
    // concealed lines cover other cells than the single cells do. Both ways
    // now select the sorted cells one by one up to the same count.
    // A text prepended: the cells past the data grew the table.
    QTest::newRow("sort all cells, type, prepend")
        << QByteArray("h0,h1,h2\nc,b,a\nf,e,d\n")
        << QStringLiteral("all; x SortSelectedCellsVerticallyDescending; t 0; x PrependCellContents");
    // A column filtered by the text of the main cell's column.
    QTest::newRow("sort all cells, type, filter the column")
        << QByteArray("h0,h1,h2\nc,b,a\nf,e,d\n")
        << QStringLiteral("all; x SortSelectedCellsHorizontallyAscending; t 2; x FilterSelectedColumn");
    // The cells' texts duplicated up.
    QTest::newRow("sort all cells, type, duplicate up")
        << QByteArray("h0,h1,h2\nc,b,a\nf,e,d\n")
        << QStringLiteral("all; x SortSelectedCellsVerticallyDescending; t 1; x DuplicateSelectedCellContentsUp");
    // Rows filtered by the selected cells' texts, the empty ones past the
    // data too.
    QTest::newRow("sort all cells, type, filter rows by the cells")
        << QByteArray("h0,h1,h2\nc,b,a\nf,e,d\n")
        << QStringLiteral("all; x SortSelectedCellsHorizontallyAscending; t 3; "
                          "x FilterSelectedRowsWithSelectedCellContents");
    // The selected rows moved down, the empty one past the data too.
    QTest::newRow("sort all cells, type, move rows down")
        << QByteArray("h0,h1,h2\nc,b,a\nf,e,d\n")
        << QStringLiteral("all; x SortSelectedCellsHorizontallyAscending; t 3; x MoveRowsDown");
    // The selected rows hidden, the empty one past the data too.
    QTest::newRow("sort all cells, type, hide rows")
        << QByteArray("h0,h1,h2\nc,b,a\nf,e,d\n")
        << QStringLiteral("all; x SortSelectedCellsHorizontallyAscending; t 4; x HideSelectedRows");
    // The cells reshaped column-wise.
    QTest::newRow("sort all cells, type, reshape")
        << QByteArray("h0,h1,h2\nc,b,a\nf,e,d\n")
        << QStringLiteral("all; x SortSelectedCellsVerticallyDescending; t 3; x ReshapeSelectedCellsColumnWise");
    // A row inserted before, then an ID column added: the selection it
    // restores.
    QTest::newRow("sort all cells, insert a row, add an ID column")
        << QByteArray("h0,h1,h2\nc,b,a\nf,e,d\n")
        << QStringLiteral("all; x SortSelectedCellsHorizontallyAscending; x InsertRowsBefore; x AddOrUpdateIdColumn");
    // The cells transposed, then random numbers written into them.
    QTest::newRow("sort all cells, transpose, random numbers")
        << QByteArray("h0,h1,h2\nc,b,a\nf,e,d\n")
        << QStringLiteral("all; x SortSelectedCellsHorizontallyAscending; x TransposeSelectedCells; "
                          "x RandomIntegersInSelectedCells");
    // A column's cells sorted, duplicated right, random numbers written.
    QTest::newRow("sort a column's cells, duplicate right, random numbers")
        << QByteArray("h0,h1,h2\nc,b,a\nf,e,d\n")
        << QStringLiteral("ch 1; t 3; x SortSelectedCellsVerticallyDescending; "
                          "x DuplicateSelectedCellContentsRight; x RandomIntegersInSelectedCells");
    // Rows inserted, the cells sorted and transposed at the display's edge.
    QTest::newRow("insert rows, sort all cells, transpose")
        << QByteArray("seed 207131")
        << QStringLiteral("all; x InsertRowsBeforeMultipleTimes; x SortSelectedCellsHorizontallyAscending; "
                          "x TransposeSelectedCells");
    // The sorted cells dragged past the data, then others joined.
    QTest::newRow("sort a block's cells, drag, join")
        << QByteArray("seed 205191")
        << QStringLiteral("sc 66 9 > 56 41; x SortSelectedCellsHorizontallyAscending; sc 22 8 > 89 38; "
                          "x JoinSelectedCellsHorizontally");
    // The sorted cells dragged past the data grew the table apart.
    QTest::newRow("insert columns, undo, sort a block's cells, drag")
        << QByteArray("seed 201978")
        << QStringLiteral("c 98 28; t 0; x InsertColumnsBeforeMultipleTimes; sc 30 29 > 8 3; "
                          "x InsertColumnsBeforeMultipleTimes; z; x InsertColumnsBeforeMultipleTimes; z; "
                          "x SortSelectedCellsHorizontallyAscending; sc 46 29 > 65 2");
    // Cells sorted among concealed lines: shown again, a block spans them.
    QTest::newRow("filter, sort a block's cells, remove the filters")
        << QByteArray("seed 203259")
        << QStringLiteral("x FillSelectedCellsWithSeries; x FilterSelectedRowsWithSelectedCellContents; "
                          "sc 12 45 > 21 26; x SortSelectedCellsHorizontallyAscending; x RemoveAllFilters");
    // Columns removed and put back, then the cells reshaped.
    QTest::newRow("sort all cells, remove columns, undo, reshape")
        << QByteArray("seed 3064")
        << QStringLiteral("c 56 45; t 2; all; x SortSelectedCellsVerticallyDescending; x RemoveDuplicateColumns; "
                          "x RemoveColumns; z; x ReshapeSelectedCellsColumnWise");
    // A block reaching the last displayed row joined with the rest of each
    // row moved left (seeds 209914, 207551): cell by cell the join and the
    // removal fitted the display to the block still selected, and the
    // joined cells were selected after without a fit, so more rows stayed
    // shown than the rows rebuilt, which select the joined cells first.
    QTest::newRow("join a block to the display's end, move left")
        << QByteArray("seed 209914")
        << QStringLiteral("sc 64 47 > 45 34; x JoinSelectedCellsHorizontallyMoveRestOfRowLeft; ch 2");
    QTest::newRow("join typed block, move left, select all")
        << QByteArray("seed 207551")
        << QStringLiteral("sc 47 43 > 47 1; t 0; x JoinSelectedCellsHorizontallyMoveRestOfRowLeft; all");
    // Joins of runs of cells, then a drag from a cell (seeds 205433,
    // 201632): cell by cell a join fits the widths of every column, as its
    // runs are written as whole-row places; rebuilt as rows it fitted only
    // the joined cells' columns, so the columns emptied by the join kept
    // their widths and the drag's cell lay in another column.
    QTest::newRow("joined down, then across moving left, then a drag")
        << QByteArray("seed 205433")
        << QStringLiteral("sc 93 38 > 96 2; t 2; x JoinSelectedCellsVertically; "
                          "x JoinSelectedCellsHorizontallyMoveRestOfRowLeft; sc 128 16 > 56 27");
    QTest::newRow("duplicates joined across, then a drag")
        << QByteArray("seed 201632")
        << QStringLiteral("all; x DuplicateRows; x InsertColumnsBefore; x DuplicateSelectedCellContentsRight; "
                          "x JoinSelectedCellsHorizontally; sc 67 11 > 49 16");
    // A block joined across, its column filtered, two cells typed down past
    // the data's rows, then duplicated up (seed 201828): rebuilt as rows the
    // join selects a block down the column, which the filter cut to a block
    // of one cell and typing moved on as one; cell by cell they are cells.
    // A block past the data's rows reaches no cell, so the duplicate left
    // the row above as it was, where the empty cell duplicated up emptied
    // it.
    QTest::newRow("joined, filtered, typed past the rows, duplicated up")
        << QByteArray("seed 201828")
        << QStringLiteral("sc 55 20 > 98 28; x JoinSelectedCellsHorizontally; x FilterSelectedColumn; t 1; t 1; "
                          "x DuplicateSelectedCellContentsUp");
    // Cells inserted or removed with the rest of the row moved, then a
    // later step over the cells the shift selected: cell by cell the shift
    // selected each row's cells as a range of its own, rebuilt as rows one
    // block over the rows with the same runs; a block's end past the display
    // reaches to the end, where single rows keep their lines shown, so that
    // a drag, a duplicate, a turn, a fill or a line step left another
    // display, selection or table.
    QTest::newRow("cells inserted on the table, dragged down")
        << QByteArray("seed 200806") << QStringLiteral("all; x InsertCellsMoveRestOfRowRight; sc 74 2 > 95 10");
    QTest::newRow("cells removed on the table, typed, row inserted")
        << QByteArray("seed 200986")
        << QStringLiteral("all; x RemoveSelectedCellsMoveRestOfRowLeft; t 2; x InsertRowsBefore");
    QTest::newRow("cells removed on whole columns, typed, rows moved up")
        << QByteArray("seed 201023")
        << QStringLiteral("x SelectEntireColumns; x RemoveSelectedCellsMoveRestOfRowLeft; t 1; x MoveRowsUp");
    QTest::newRow("cells inserted on the table, duplicated to a row")
        << QByteArray("seed 203123")
        << QStringLiteral("all; x InsertCellsMoveRestOfRowRight; x DuplicateCellContentsTo");
    QTest::newRow("cells inserted on a dragged block, random integers")
        << QByteArray("seed 207041")
        << QStringLiteral(
               "sc 47 14 > 4 10; x InsertCellsMoveRestOfRowRight; cc 40 16; x RandomIntegersInSelectedCells");
    QTest::newRow("cells inserted on the table, turned")
        << QByteArray("seed 207045")
        << QStringLiteral("all; x InsertCellsMoveRestOfRowRight; x TransposeSelectedCells");
    QTest::newRow("a dragged block's cells removed, moved to a row, inserted")
        << QByteArray("seed 208516")
        << QStringLiteral("sc 116 40 > 87 38; x RemoveSelectedCellsMoveRestOfRowLeft; x MoveCellContentsTo; "
                          "x InsertCellsMoveRestOfRowRight");
    QTest::newRow("cells inserted on a column, turned")
        << QByteArray("seed 1298")
        << QStringLiteral("all; t 0; ch 10; x InsertCellsMoveRestOfRowRight; x TransposeSelectedCells");
    QTest::newRow("cells removed on the table, repeated rows removed, cells inserted")
        << QByteArray("seed 2021")
        << QStringLiteral(
               "all; x RemoveSelectedCellsMoveRestOfRowLeft; x RemoveDuplicateRows; x InsertCellsMoveRestOfRowRight");
    QTest::newRow("cells removed down a column, repeated rows removed, joined")
        << QByteArray("seed 205764")
        << QStringLiteral("x SelectDownToBottomOfColumn; x RemoveSelectedCellsMoveRestOfRowLeft; "
                          "x RemoveDuplicateRows; x JoinSelectedCellsVertically");
    QTest::newRow("cells inserted down a column, turned")
        << QByteArray("seed 102387")
        << QStringLiteral("x SelectDownToBottomOfColumn; x InsertCellsMoveRestOfRowRight; x TransposeSelectedCells");
    // A block that cuts a cell out, dragged or duplicated elsewhere: cell by
    // cell the step selected each of its cells, rebuilt as rows the block
    // with its cut moved along; a fill then drew for the cut cell too (a
    // block draws for each cell of its grid), and a duplicate to the left
    // grew the block by a column but kept its cut cell unselected, which the
    // cell to its right had duplicated onto.
    QTest::newRow("a cell cut out, duplicated to a row, random integers")
        << QByteArray("seed 201211")
        << QStringLiteral("all; ac 108 13; t 4; x DuplicateCellContentsTo; x RandomIntegersInSelectedCells");
    QTest::newRow("a cell cut out, dragged, duplicated left")
        << QByteArray("seed 203427")
        << QStringLiteral("all; ac 58 0; sc 52 8 > 141 23; x DuplicateSelectedCellContentsLeft");
    // A block reaching to the end duplicated up (seed 209297): cell by cell
    // its shown cells land higher and the lines below them, to the last
    // shown, take the empty cells past the end; rebuilt as rows its sources
    // stopped at the last line shown, so those lines kept their texts.
    QTest::newRow("a block to the end dragged, duplicated up")
        << QByteArray("seed 209297") << QStringLiteral("all; sc 34 23 > 70 44; x DuplicateCellContentsTo");
    // The header row filtered alone, a cell typed below it, the shown rows
    // removed, so that a concealed data row becomes the header row, then a
    // filter added and everything undone (seed 200772): the filter's undo
    // applied the list from before again, which never conceals the header
    // row, and showed it; the typing's undo then wrote its old cell onto
    // that row ("a" lost).
    QTest::newRow("header row removed under a filter, filter added, undone")
        << QByteArray("h0,h1\na,x\nb,y\nc,z\n")
        << QStringLiteral("c 0 0; x FilterSelectedColumnsWithSelectedCellContents; c 1 0; t 2; ch 1; x RemoveRows; "
                          "x FilterSelectedColumn");
    // A line past the data copied, and a cell there moved right, where
    // filters conceal more lines than the display's buffer holds (seeds
    // 209329, 206521): the selection moved onto the display's first line
    // past its end, which the display's size did not reach, since the
    // concealed lines lower the count of the lines a selection asks for.
    QTest::newRow("a row past the data copied under a filter")
        << QByteArray("h0,h1\na,x\nb,y\nc,z\nd,w\ne,v\n")
        << QStringLiteral("c 1 0; x FilterSelectedColumnsWithSelectedCellContents; c 49 0; x DuplicateRows");
    QTest::newRow("a cell past the columns moved right under a filter")
        << QByteArray("h0,h1,h2,h3,h4\na,x,1,2,3\n")
        << QStringLiteral("c 0 1; x FilterSelectedRowsWithSelectedCellContents; c 1 49; x MoveCellContentsRight");
    // The same after an undo (seed 200590): the removal's undo selected the
    // cell it was made from again, past the display's end.
    QTest::newRow("rows removed under a filter, undone")
        << QByteArray("seed 200590")
        << QStringLiteral("x FilterSelectedColumnsWithSelectedCellContents; c 47 44; x InsertColumnsAfter; all; "
                          "sc 26 6 > 42 39; c 56 40; x RemoveRows");
    // A block dragged past the display's columns, the table turned, a
    // row's cells duplicated, all undone (seeds 102283, 103030): the
    // duplicate's undo fitted the display to the turned table's row, and
    // the turn's undo selected the block again past it.
    QTest::newRow("a block far right selected, the table turned, undone")
        << QByteArray("seed 102283")
        << QStringLiteral("c 41 43; sc 20 8 > 17 8; sc 27 12 > 37 22; x TransposeTable; rh 40; "
                          "x DuplicateSelectedCellContentsLeft");
    // A block turned into one reaching past the data's rows, undone, which
    // shrinks the display, redone (seed 202586): cell by cell the redo
    // shows the lines up to the turned block's end before writing it, where
    // the rows rebuilt showed none, and the display fitted to the selection
    // cut the block's end short.
    QTest::newRow("a block turned past the data, undone, redone")
        << QByteArray("seed 202586")
        << QStringLiteral(
               "sc 59 8 > 0 21; sc 38 5 > 46 45; z; rh 33; sc 39 29 > 41 22; x TransposeSelectedCells; z; y");
    // Many rows' cells turned into columns reaching far past the display
    // (seed 203310): cell by cell the places were written in the order a
    // sort of them by their first column left them, which it leaves
    // unordered among equal columns, where the rows rebuilt write them in
    // the selection's order; which place showed a line past the display
    // first decided how many columns the table stored.
    QTest::newRow("many rows' cells turned far past the display")
        << QByteArray("seed 203310")
        << QStringLiteral("c 118 48; sc 63 21 > 59 40; t 1; x MoveRowsJustAboveRow; ch 27; x RemoveDuplicateRows; "
                          "sc 116 26 > 112 47; x DuplicateRowsMultipleTimes; x TransposeSelectedCells");
    // A text typed into the whole table with the main cell at the view's
    // right edge (seed 201446): the editor reopens as the text runs past
    // the edge, at a key that the columns' widths decide, and the keys after
    // it went to the editor that was gone, so that the two ways typed
    // different texts.
    QTest::newRow("typed past the view's right edge")
        << QByteArray("seed 201446")
        << QStringLiteral("x AddOrUpdateIdColumn; cc 26 24; ch 15; all; x AddOrUpdateIdColumn; t 2");
    // Cells joined with the rest of their rows moved left, after a
    // selection that had widened the display (seed 208801): cell by cell
    // the step ends by selecting the joined cells without fitting the
    // display to them, where the rows rebuilt fit it; a click further on
    // then met another column.
    QTest::newRow("cells joined, rest of the rows moved left")
        << QByteArray("seed 208801")
        << QStringLiteral("ch 22; x InsertRowsAfter; x MoveRowsJustAboveRow; x TransposeSelectedCells; t 4; z; "
                          "x JoinSelectedCellsHorizontallyMoveRestOfRowLeft; sc 25 72 > 141 86");
    // Columns moved past the table's end, undone, another cell clicked, redone
    // (seed 500866): the redo fitted the display to the clicked cell as the
    // columns came in, then selected the moved cells of the first run, one
    // of them on a line past the display it had shrunk.
    QTest::newRow("move columns, undo, click, redo")
        << QByteArray("seed 500866")
        << QStringLiteral(
               "cc 107 31; x RemoveDuplicateRowsBasedOnSelectedColumnsOnly; x MoveColumnsToTheLeftOfColumn; z; "
               "c 80 1; y");
    // A block reaching to the end dragged back up and left (seed 211264):
    // cell by cell its place reaches to the end too and takes the empty
    // cells past the source's end, where the rows rebuilt stopped at the
    // lines shown and kept the texts of a line above the block past them.
    QTest::newRow("block to the end dragged up and left")
        << QByteArray("seed 211264") << QStringLiteral("all; sc 4 28 > 19 41; t 0; sc 20 28 > 15 21");
    // A cell removed with the rest of its row moved left, on a filtered
    // table whose columns were wider than its shown rows need (seed
    // 210227): cell by cell the row from the cell on is written, which fits
    // every column's width, where the rows rebuilt fitted only the selected
    // cell's column; a click further on then met another column.
    QTest::newRow("cell removed, rest of the row moved left, widths fitted")
        << QByteArray("seed 210227")
        << QStringLiteral("x DuplicateColumnsMultipleTimes; x FilterSelectedRowsWithSelectedCellContents; "
                          "x RemoveSelectedCellsMoveRestOfRowLeft; cc 8 4");
    // A cell past the data, under a filter that conceals more rows than
    // the display's buffer, cut, undone and redone (seed 210244): cell by
    // cell the redo's write shows the cell's row, and the fit that shrinks
    // the display again moves the main cell to its last row; the rows
    // rebuilt leave the display's size as it is, and the fit, which looks
    // at the main cell only when the size changes, left it past the end.
    QTest::newRow("a cell past a filtered table cut, redone")
        << QByteArray("seed 210244")
        << QStringLiteral("sc 31 3 > 27 6; t 4; x InsertRowsBefore; c 99 21; "
                          "x FilterSelectedRowsWithSelectedCellContents; t 3; x HideEmptyRows; x RemoveRows; "
                          "cc 88 2; x RemoveDuplicateRows; x CutCells");
    // A block of joined cells moved down by a typed text onto the first
    // line past the data, its rows then hidden (seed 205059): cell by cell
    // the cell past the data stays selected, shown below the last row left,
    // where the block counted no line past the data as shown and kept only
    // its main cell.
    QTest::newRow("a block reaching past the data, its rows hidden")
        << QByteArray("seed 205059")
        << QStringLiteral("all; x JoinSelectedCellsHorizontallyMoveRestOfRowLeft; t 3; x HideSelectedRows");
    // The same block past all but one row of the data, hiding rows then
    // hiding none (seed 205059): the main cell, on the first line past the
    // data, moved to the nearest line the table shows, its last one, as if
    // it were concealed; cell by cell that left the cell it was on
    // unselected and selected one that never was.
    QTest::newRow("a main cell past the data, no row hidden")
        << QByteArray("seed 205059")
        << QStringLiteral("all; x JoinSelectedCellsHorizontallyMoveRestOfRowLeft; t 3; "
                          "x RemoveDuplicateRowsBasedOnSelectedColumnsOnly; x HideSelectedRows");
    // That step undone with the whole table selected (seed 205059): the
    // hidden list put back fitted the display to the whole table, which
    // shrank it past the block's end before the block was selected again,
    // so that its end counted as "to the end" and the display stayed
    // short, where the same cells one by one kept their lines shown.
    QTest::newRow("a block past the data selected again by undoing a hide")
        << QByteArray("seed 205059")
        << QStringLiteral("all; x JoinSelectedCellsHorizontallyMoveRestOfRowLeft; t 3; "
                          "x RemoveDuplicateRowsBasedOnSelectedColumnsOnly; x HideSelectedRows; all; z");
    // The same with the table turned and turned back between (seed
    // 205059): the turn undone with the whole table selected shrank the
    // display, and the hide undone after it selected the block again with
    // its end past the display, which counted as "to the end".
    QTest::newRow("a block past a display since shrunk selected again by an undo")
        << QByteArray("seed 205059")
        << QStringLiteral("all; x JoinSelectedCellsHorizontallyMoveRestOfRowLeft; t 3; "
                          "x RemoveDuplicateRowsBasedOnSelectedColumnsOnly; x HideSelectedRows; all; "
                          "x TransposeTable; z; z");
    // The same block turned, its empty rows removed, undone (seed 205059):
    // the removal shrank the display to the minimum, and the undo selected
    // the turned block again with its end past the display, which counted
    // as "to the end", where the same cells one by one showed their lines.
    QTest::newRow("a turned block past the display selected again by undoing a removal")
        << QByteArray("seed 205059")
        << QStringLiteral("all; x JoinSelectedCellsHorizontallyMoveRestOfRowLeft; t 3; "
                          "x RemoveDuplicateRowsBasedOnSelectedColumnsOnly; x TransposeTable; x RemoveEmptyRows; z");
    // A column from a line past the data to the end, moved up farther than
    // it is long (seed 500835): cell by cell the moved range reaches to the
    // end and empties the lines below where its cells land, where the rows
    // rebuilt left the lines between that and the range's old start alone.
    QTest::newRow("column to the end moved up past its length")
        << QByteArray("seed 500835") << QStringLiteral("rh 77; x TransposeSelectedCells; x MoveCellContentsTo");
    // A column past the data duplicated up past the table's top, then its
    // cells joined with another (seed 204381): cell by cell the duplicate
    // selected each landed cell as a cell range, the rows rebuilt one column
    // range; the join counted the cell ranges past the data and left the
    // column range's cells out.
    QTest::newRow("column past the data duplicated past the top, joined")
        << QByteArray("seed 204381")
        << QStringLiteral(
               "ch 23; cc 80 37; x DuplicateCellContentsTo; x JoinSelectedCellsHorizontallyMoveRestOfRowLeft");
    // Columns of cells joined row by row, then columns removed so that some
    // of the joined cells lie past the data (seed 205284): cell by cell the
    // join selected a cell range for each joined cell, the rows rebuilt a
    // block for each column; the reshape counted the cell ranges past the
    // data and left the blocks' cells out.
    QTest::newRow("joined columns left past the data, reshaped")
        << QByteArray("seed 205284")
        << QStringLiteral("sc 74 46 > 101 9; x InsertColumnsBefore; x JoinSelectedCellsHorizontally; "
                          "x RemoveDuplicateColumns; x ReshapeSelectedCellsRowWise");
}

void TestUndoSequences::regressions()
{
    regression(true);
}

void TestUndoSequences::regression(bool trailing)
{
    QFETCH(QByteArray, table);
    QFETCH(QString, steps);
    // "seed N": the generated table of that seed, as its random sequence
    // opens it when run the same way.
    if (table.startsWith("seed ")) {
        std::uint32_t const seed = table.mid(5).toUInt();
        table = trailing ? UndoSequences::tableFor(seed) : UndoSequences::fileFor(seed);
    }

    std::vector<Action> const actions = UndoSequences::parse(steps);
    QVERIFY(!actions.empty());
    QString const failure = failureOf(table, actions, trailing);
    if (!failure.isEmpty() && qEnvironmentVariableIsSet("GRIDLARK_UNDO_SHRINK_REGRESSION")) {
        std::vector<Action> ran;
        QString const why = failureOf(table, shortened(table, actions, trailing), trailing, &ran);
        qWarning("shortest: %s\n%s", qPrintable(UndoSequences::format(ran)), qPrintable(why));
    }
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

// Sequences on tables saved without trailing delimiters throughout, where a
// UTF-16 row keeps the length it was read with: "seed N" is the file the
// random sequence of seed N opens (UTF-16 where N % 8 is 7).
void TestUndoSequences::untrailedRegressions_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QString>("steps");
    if (addReplayRow())
        return;
    using UndoSequences::utf16;

    // A cell past the end of a short row written, undone: the row kept the
    // empty cells the write gave it, and the file saved them. Typed, typed
    // past the table's columns, the main cell copied over cells of the
    // row, a block pasted over the row (its
    // old cells kept as bytes), a cell moved up into the row or dragged
    // there (their undo moves the cells back rather than writing what was
    // there).
    QByteArray const ragged = utf16("h0,h1,h2\na\nb,c,d\n");
    QTest::newRow("type past a short row's end") << ragged << QStringLiteral("c 1 2; t 0");
    QTest::newRow("type past the table's columns") << ragged << QStringLiteral("c 1 5; t 0");
    QTest::newRow("copy the main cell past a short row's end")
        << ragged << QStringLiteral("c 2 0; sc 1 2; x CopyMainCellContentsToAllSelectedCells");
    QTest::newRow("paste a block over a short row")
        << ragged << QStringLiteral("c 2 0; sc 2 2; x CopyCells; c 1 0; x PasteCells");
    QTest::newRow("move a cell up past a short row's end") << ragged << QStringLiteral("c 2 2; x MoveCellContentsUp");
    QTest::newRow("drag a cell past a short row's end") << ragged << QStringLiteral("c 2 2; sc 2 2 > 1 2");
    // A block past the table's columns typed into, the main cell on a
    // short row, rebuilt as rows (seed 31): the typed preview read each
    // cell's old value after writing the cells before it in the row, so
    // that the cells past the row's end held the lengths the preview had
    // grown it to, and taking the preview back left the row longer; the
    // rows then held for the undo were the longer ones.
    QTest::newRow("block typed past the table, preview taken back")
        << QByteArray("seed 31") << QStringLiteral("c 99 39; sc 61 14 > 37 32; t 0");
    // Whole columns changed over a short row, undone: the row kept the
    // empty cells the change or its undo gave it, and the file saved them
    // (seeds 15, 95, 103, 119, 127, 167 and 175). A column removed past the
    // row's end came back with empty cells up to it; a move of columns, a
    // sort of the columns by a row (or of a transposed table's rows) that
    // carried the row's cell past its end padded the row, and so did copies
    // of a column, which reach every row up to the last copy; their undo
    // left the padding. A transposed table's rows are stored as columns.
    QTest::newRow("remove a column past a short row's end") << ragged << QStringLiteral("c 0 1; x RemoveColumns");
    QTest::newRow("remove a column past an empty row's end")
        << utf16("h0,h1,h2\n\nb,c,d\n") << QStringLiteral("c 0 2; x RemoveColumns");
    QTest::newRow("remove a transposed table's row")
        << ragged << QStringLiteral("x TransposeTable; c 2 0; x RemoveRows");
    QTest::newRow("move a column past a short row's end") << ragged << QStringLiteral("c 0 1; x MoveColumnsLeft");
    QTest::newRow("gather a column past a short row's end")
        << ragged << QStringLiteral("c 0 0; x MoveColumnsToTheLeftOfColumn");
    QTest::newRow("move a transposed table's row")
        << ragged << QStringLiteral("x TransposeTable; c 0 0; x MoveRowsDown");
    QTest::newRow("sort the columns by a row")
        << utf16("h2,h1,h0\na\nb,c,d\n") << QStringLiteral("c 0 0; x SortSelectedRowAscending");
    QTest::newRow("sort a transposed table's rows")
        << ragged << QStringLiteral("x TransposeTable; c 0 2; x SortSelectedColumnDescending");
    QTest::newRow("duplicate a column past a short row's end") << ragged << QStringLiteral("c 0 1; x DuplicateColumns");
    QTest::newRow("duplicate a column twice past a short row's end")
        << ragged << QStringLiteral("c 0 2; x DuplicateColumnsMultipleTimes");
    QTest::newRow("duplicate a transposed table's row")
        << ragged << QStringLiteral("x TransposeTable; c 1 0; x DuplicateRows");
    // A short row's cells shifted on into columns the shift appended (the
    // row above typed into across the display, and the shift made on the
    // row the typing left the cursor on), undone (seed 375): writing the
    // row's old cells back gave it its length only while the shifted cells
    // in the appended columns still held bytes, and taking those columns
    // back left the row as long as the table.
    QTest::newRow("shift a short row into appended columns")
        << utf16("h0,h1,h2\na,b,c,d\nb,c,d\nb,c,d\n") << QStringLiteral("rh 1; t 2; x InsertCellsMoveRestOfRowRight");
    // Cells parsed into columns inserted within a row that ends in empty
    // cells (seed 415): the inserts move those cells on, and the row grows
    // by the columns; the rows rebuilt kept only the cells up to the last
    // that held bytes, so the row saved shorter.
    QTest::newRow("parse into columns inserted within a row ending empty")
        << utf16("h0,h1,h2\na;b,c\nb,c,d\n")
        << QStringLiteral("c 2 2; x ClearCellContentsNavigate; rh 1; x ParseSelectedCellContentsAsTable");
    // The whole table duplicated up past its first row (seed 575): the
    // cells that land before it go onto the first row one after the
    // other, and cell by cell a text among them grew that row past its end
    // although the last to land there was empty and the row's text did not
    // change; the rows rebuilt wrote the last alone.
    QTest::newRow("duplicate cells onto the first row, the last empty")
        << utf16("h0,h1\na,b,c\nd\ne\nf\ng\nh\ni\nj\nk\nl\nm\nn\no\np\nq\n")
        << QStringLiteral("c 40 0; all; x DuplicateCellContentsTo");
    // Rows filtered by a row's cells, which conceals columns, then all that
    // is filtered out removed, undone (seed 604663): the removed columns came
    // back padding every short row with empty cells up to them.
    QTest::newRow("filtered-out columns removed, undone")
        << QByteArray("seed 604663")
        << QStringLiteral("x FilterSelectedRowsWithSelectedCellContents; x RemoveAllFilteredOutAndHiddenData");
}

void TestUndoSequences::untrailedRegressions()
{
    regression(false);
}

void TestUndoSequences::randomSequences()
{
    // The random sequences run where GRIDLARK_UNDO_SEQUENCES asks for them:
    // the test entries tst_window_undosequences_random0 and _random1 on
    // fixed seeds, scripts/fuzz on new ones.
    if (!qEnvironmentVariableIsSet("GRIDLARK_UNDO_SEQUENCES"))
        QSKIP("random sequences run by the _random entries and scripts/fuzz (GRIDLARK_UNDO_SEQUENCES)");
    int const count = qEnvironmentVariableIntValue("GRIDLARK_UNDO_SEQUENCES");
    std::uint32_t const first = std::uint32_t(qEnvironmentVariableIntValue("GRIDLARK_UNDO_FIRST_SEED"));
    // GRIDLARK_UNDO_SEED_STRIDE: the step between two seeds, so that
    // processes run side by side share one range of seeds.
    std::uint32_t const stride = std::uint32_t(std::max(1, qEnvironmentVariableIntValue("GRIDLARK_UNDO_SEED_STRIDE")));
    // GRIDLARK_UNDO_SECONDS ends a long run after that time, between two
    // sequences.
    int const seconds = qEnvironmentVariableIntValue("GRIDLARK_UNDO_SECONDS");
    QElapsedTimer clock;
    clock.start();
    constexpr int kSteps = 24;
    int ran = 0;
    QList<std::uint32_t> failed;
    for (int i = 0; i < count && (seconds <= 0 || clock.elapsed() < qint64(seconds) * 1000); ++i, ++ran) {
        std::uint32_t const seed = first + std::uint32_t(i) * stride;
        bool const trailing = !UndoSequences::untrailedSeed(seed);
        QByteArray const table = trailing ? UndoSequences::tableFor(seed) : UndoSequences::fileFor(seed);
        std::vector<Action> const actions = UndoSequences::sequenceFor(seed, kSteps);
        QString const found = failureOf(table, actions, trailing);
        if (found.isEmpty())
            continue;
        // GRIDLARK_UNDO_NO_SHRINK: the failure as found, and the run goes
        // on to the next seed (a survey of what fails).
        if (qEnvironmentVariableIsSet("GRIDLARK_UNDO_NO_SHRINK")) {
            qWarning("seed %u: %s", seed, qPrintable(found.section(QLatin1Char('\n'), 0, 0)));
            failed << seed;
            continue;
        }
        std::vector<Action> const shortest = shortened(table, actions, trailing);
        std::vector<Action> ran;
        QString const failure = failureOf(table, shortest, trailing, &ran);
        QString const report = QStringLiteral("seed %1 fails%2; shortest sequence found:\n  %3\n%4")
                                   .arg(seed)
                                   .arg(trailing ? QString() : QStringLiteral(" (saved without trailing delimiters)"))
                                   .arg(UndoSequences::format(ran), failure);
        QFAIL(qPrintable(report));
    }
    if (!failed.isEmpty())
        QFAIL(qPrintable(QStringLiteral("%1 of %2 sequences failed").arg(failed.size()).arg(ran)));
    qInfo("%d sequences of %d steps from seed %u (every %u) held, each run three ways", ran, kSteps, first, stride);
}

QTEST_MAIN(TestUndoSequences)
#include "tst_undosequences.moc"
