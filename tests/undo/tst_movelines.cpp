/*
 * Checks the undo commands that move selected table rows or columns, either by an offset or to a
 * spot above a target line. Most cases build a grid whose cells hold their own original position,
 * select cells, create a command and pass it through push, undo and redo, after which the texts
 * tell which line went where. Expected results come either from tables of hand-worked cases or,
 * for random tables, from a second model whose lines are moved one at a time. Selections, offsets
 * and targets count the shown lines, while hidden lists, filters and filter exceptions hold raw
 * indexes, so many cases hide a line to keep the two apart. Every test builds its own model and
 * depends on no other test.
 */
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtGui/QUndoStack>
#include <QtTest/QTest>

#include "modeltestaccess.h"
#include "movelinescommands.h"
#include "undotestutil.h"

using namespace UndoTest;

namespace {

// The original position of the line at every stored row (rows) or column,
// read from the "r<row>c<col>" texts of a grid table; "_" for an empty line.
QString lineOrder(TableModel const& model, bool rows)
{
    // The count is the raw one, so hidden lines are listed at their stored place too.
    QStringList out;
    int const count = rows ? model.rowCountRaw() : model.columnCountRaw();
    for (int i = 0; i < count; ++i) {
        const QString text =
            rows ? model.tableData.getValueRaw(i, 0).toString() : model.tableData.getValueRaw(0, i).toString();
        // For rows "r12c0" has its 'c' at index 3, and mid(1, 2) gives "12"; for columns "r0c5"
        // has it at index 2, and mid(3) gives "5". The text is taken from the first cell of the
        // line, so that cell must still hold its grid text.
        const qsizetype c = text.indexOf(QLatin1Char('c'));
        out << (text.isEmpty() ? QStringLiteral("_") : rows ? text.mid(1, c - 1) : text.mid(c + 1));
    }
    return out.join(QLatin1Char(' '));
}

// The numbers are raw indexes. Hiding changes which raw line a selected index means, so it has to
// come before the selection is made.
void hide(TableModel& model, bool rows, QString const& lines)
{
    if (rows)
        model.setAndApplyHiddenRowsList(toInts(lines));
    else
        model.setAndApplyHiddenColsList(toInts(lines));
}

// Has the same signature as absoluteCommand so that checkMove can take either as its factory. The
// command is built from the selection the model has at this moment, so select first. The caller
// owns the result until it goes to a stack.
TableUndoCommand* relativeCommand(TableModel& model, bool rows, int offset)
{
    if (rows)
        return new MoveRowsRelativeCommand(&model, model.selection, offset, true);
    return new MoveColsRelativeCommand(&model, model.selection, offset, true);
}

TableUndoCommand* absoluteCommand(TableModel& model, bool rows, int target)
{
    if (rows)
        return new MoveRowsAbsoluteCommand(&model, model.selection, target, true);
    return new MoveColsAbsoluteCommand(&model, model.selection, target, true);
}

// The text of the line at raw index `raw`: column 0 of a row, row 0 of a
// column.
QString lineText(TableModel const& model, bool rows, int raw)
{
    return rows ? model.tableData.getValueRaw(raw, 0).toString() : model.tableData.getValueRaw(0, raw).toString();
}

// The relative and absolute cases share their table's columns but the amount:
// an offset or a target line.
void checkMove(TableUndoCommand* (*make)(TableModel&, bool, int), char const* amount_column, QString const& row_text,
               QString const& col_text)
{
    QFETCH(bool, rows);
    QFETCH(int, num_lines);
    QFETCH(QString, hidden);
    QFETCH(QString, selection);
    // QFETCH uses one token as both the variable and the column name, which cannot work for a
    // column whose name is a parameter. This reads the cell directly instead; the column must have
    // been added as int for the cast to hold.
    int const amount = *static_cast<int*>(QTest::qData(amount_column, qMetaTypeId<int>()));
    QFETCH(bool, pushed);
    QFETCH(QString, order);
    QFETCH(QString, selected_after);

    auto model = rows ? grid(num_lines, 3) : grid(3, num_lines);
    hide(*model, rows, hidden);
    model->row_sort_data = row_sorted;
    model->col_sort_data = col_sorted;
    select(*model, selection);
    TableUndoCommand* command = make(*model, rows, amount);
    // The text is compared before the push, so refused commands must carry it as well.
    QCOMPARE(command->text(), rows ? row_text : col_text);
    // A refused move must leave no trace: nothing on the stack and a snapshot equal to the one
    // before. The expected order and selection are not looked at on this path, which is why such
    // rows leave them empty.
    if (!pushed) {
        const QStringList before = snapshot(*model);
        QUndoStack stack;
        QVERIFY(!push(stack, command));
        QCOMPARE(stack.count(), 0);
        QCOMPARE(snapshot(*model), before);
        return;
    }
    roundTrip(*model, command);
    // A failed check inside roundTrip returns from roundTrip alone, so the failure has to be asked
    // for here, or the checks below would run on a table in an unknown state.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(lineOrder(*model, rows), order);
    QCOMPARE(formatRanges(model->selection), selected_after);
    // The hidden list must read the same after the move as before it: lines move around a hidden
    // line, which keeps its raw index.
    QCOMPARE(formatList(rows ? access(*model).hidden_rows() : access(*model).hidden_cols()), hidden);
    // Both sort records are checked whichever axis moved, and the same two strings are expected
    // for rows and for columns.
    QCOMPARE(formatSort(model->row_sort_data), QStringLiteral("2/1/-1"));
    QCOMPARE(formatSort(model->col_sort_data), QStringLiteral("2/0/-1"));
}

} // namespace

// Every pushed command is checked by roundTrip: undo must bring back the
// snapshot from before the push (cells, sizes, selection, marks, filters,
// hidden and concealed lines), and redo the one after.
class TestMoveLines : public QObject {
    Q_OBJECT

private slots:
    // Qt Test finds the data of a slot by its name with "_data" added, so a test and its data
    // function must be renamed together. A slot without one runs once.
    void relative_data();
    void relative();
    void absolute_data();
    void absolute();
    void filtersFollowTheirRows_data();
    void filtersFollowTheirRows();
    void filterExceptionsFollowTheRows();
    void matchesSingleLineMoves_data();
    void matchesSingleLineMoves();
    void savesAfterEachEdit();
    void redoMovesWhateverIsSelected_data();
    void redoMovesWhateverIsSelected();
};

void TestMoveLines::relative_data()
{
    QTest::addColumn<bool>("rows");
    QTest::addColumn<int>("num_lines");
    QTest::addColumn<QString>("hidden");
    QTest::addColumn<QString>("selection");
    // checkMove finds this column through the string that relative() hands it, so the compiler
    // will not notice if the two names part. The values streamed into each row below must follow
    // the order and the exact types of the columns.
    QTest::addColumn<int>("offset");
    QTest::addColumn<bool>("pushed");
    QTest::addColumn<QString>("order"); // original positions of the stored lines after redo
    QTest::addColumn<QString>("selected_after");

    // Row 4 goes first, giving 0 1 2 3 5 6 4, then row 2, giving 0 1 3 5 2 6 4. The lines keep
    // their gap, so the selection moves from 2 and 4 to 4 and 6.
    QTest::newRow("rows 2 and 4 down by 2") << true << 7 << ""
                                            << "c2.0* c4.0" << 2 << true << "0 1 3 5 2 6 4"
                                            << "c4.0* c6.0";
    QTest::newRow("rows 2 and 4 down by 1") << true << 7 << ""
                                            << "c2.1* c4.1" << 1 << true << "0 1 3 2 5 4 6"
                                            << "c3.1* c5.1";
    QTest::newRow("whole rows up") << true << 7 << ""
                                   << "r3.0*1 r4.0" << -1 << true << "0 1 3 4 2 5 6"
                                   << "r2.0*1 r3.0";
    // Row 6 of 7 goes to index 7, which did not exist: the table grows to eight rows and an empty
    // one is left at 6.
    QTest::newRow("the last row down grows the table") << true << 7 << ""
                                                       << "c6.2*" << 1 << true << "0 1 2 3 4 5 _ 6"
                                                       << "c7.2*";
    // With raw row 3 hidden, the shown row after 2 is raw row 4. These two trade places around row
    // 3, which stays where it is, and the selection goes from shown row 2 to shown row 3.
    QTest::newRow("across a hidden row") << true << 7 << "3"
                                         << "c2.0*" << 1 << true << "0 1 4 3 2 5 6"
                                         << "c3.0*";
    QTest::newRow("row 0 up") << true << 7 << ""
                              << "c0.1*" << -1 << false << ""
                              << "";
    // Row 3 could go up by 2 but row 1 would land at -1. One line without room refuses the whole
    // move, instead of moving the others or clamping the offset.
    QTest::newRow("past row 0") << true << 7 << ""
                                << "c1.0* c3.0" << -2 << false << ""
                                << "";
    QTest::newRow("offset 0") << true << 7 << ""
                              << "c3.0*" << 0 << false << ""
                              << "";
    // A whole column covers all rows, so it names no particular rows to move; a row move with one
    // in the selection is refused even though a plain cell is selected too. The column cases below
    // refuse a whole row likewise.
    QTest::newRow("a whole column") << true << 7 << ""
                                    << "c1.1* k0.2" << 1 << false << ""
                                    << "";
    QTest::newRow("a block") << true << 7 << ""
                             << "t2.0*0.0" << 1 << false << ""
                             << "";
    // A rectangle drawn with the mouse names its rows as its cells would.
    QTest::newRow("a bounded block down by 1") << true << 7 << ""
                                               << "t2.0-3.1*0.0" << 1 << true << "0 1 4 2 3 5 6"
                                               << "t3.0-4.1*0.0";
    QTest::newRow("columns 1 and 3 right") << false << 6 << ""
                                           << "c0.1 c1.3*" << 1 << true << "0 2 1 4 3 5"
                                           << "c0.2 c1.4*";
    QTest::newRow("a whole column left across a hidden one") << false << 6 << "2"
                                                             << "k0.3*1" << -1 << true << "0 1 2 4 3 5"
                                                             << "k0.2*1";
    // An offset of 2 from the last column, 5, ends at 7, so two empty columns fill 5 and 6.
    QTest::newRow("the last column right grows the table") << false << 6 << ""
                                                           << "c2.5*" << 2 << true << "0 1 2 3 4 _ _ 5"
                                                           << "c2.7*";
    QTest::newRow("column 0 left") << false << 6 << ""
                                   << "c1.0*" << -1 << false << ""
                                   << "";
    QTest::newRow("a whole row") << false << 6 << ""
                                 << "r1.0*2" << 1 << false << ""
                                 << "";
}

void TestMoveLines::relative()
{
    checkMove(relativeCommand, "offset", QStringLiteral("MoveRowsRelativeCommand"),
              QStringLiteral("MoveColsRelativeCommand"));
}

void TestMoveLines::absolute_data()
{
    QTest::addColumn<bool>("rows");
    QTest::addColumn<int>("num_lines");
    QTest::addColumn<QString>("hidden");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("pushed");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("selected_after");

    // The target is the line to insert above, counted before the move. Both rows come from above
    // row 8, so the rows between close up and the pair lands at 8 - 2 = 6 and 7, directly before
    // the old row 8.
    QTest::newRow("rows 2 and 5 above row 8") << true << 10 << ""
                                              << "c2.0* c5.0" << 8 << true << "0 1 3 4 6 7 2 5 8 9"
                                              << "c6.0* c7.0";
    // Inserting rows 4 and 5 above row 4, 5 or 6 changes nothing: the target may be the block's
    // first line, its last or the one after it. The command is pushed all the same and leaves
    // order and selection as they were.
    for (int const target : {4, 5, 6}) {
        QTest::addRow("rows 4 and 5 above row %d", target) << true << 10 << ""
                                                           << "c4.1* c5.1" << target << true << "0 1 2 3 4 5 6 7 8 9"
                                                           << "c4.1* c5.1";
    }
    // The two rows must end just above index 9, at 7 and 8. The four rows that stay fill 0 to 3,
    // and the gap from 4 to 6 is filled with empty rows.
    QTest::newRow("past the end grows the table") << true << 6 << ""
                                                  << "c1.0* c3.0" << 9 << true << "0 2 4 5 _ _ _ 1 3"
                                                  << "c7.0* c8.0";
    // Row 2 is named by two cells but moves once, so the block is two rows high and row 5 follows
    // at index 1. Both cells of row 2 stay selected, in their own columns.
    QTest::newRow("two cells of one row keep one row") << true << 10 << ""
                                                       << "c2.0 c2.2* c5.1" << 0 << true << "2 5 0 1 3 4 6 7 8 9"
                                                       << "c0.0 c0.2* c1.1";
    QTest::newRow("whole rows below the target") << true << 10 << ""
                                                 << "r6.0*0 r8.0" << 2 << true << "0 1 6 8 2 3 4 5 7 9"
                                                 << "r2.0*0 r3.0";
    // Row 3 is hidden, so shown rows 1 and 5 are raw rows 1 and 6, and target 4 is raw row 5. The
    // shown order becomes 0 2 4 1 6 5 7 8 9, with raw row 3 still at index 3.
    QTest::newRow("with a hidden row") << true << 10 << "3"
                                       << "c1.0* c5.0" << 4 << true << "0 2 4 3 1 6 5 7 8 9"
                                       << "c3.0* c4.0";
    QTest::newRow("columns 1 and 4 to the left of column 0") << false << 6 << ""
                                                             << "c0.1* c2.4" << 0 << true << "1 4 0 2 3 5"
                                                             << "c0.0* c2.1";
    QTest::newRow("a whole column") << true << 10 << ""
                                    << "c1.0* k0.1" << 5 << false << ""
                                    << "";
    QTest::newRow("a block") << true << 10 << ""
                             << "t3.0*0.0" << 0 << false << ""
                             << "";
    // A bounded block's lines stay together: it moves as one block.
    QTest::newRow("a bounded block above row 6") << true << 10 << ""
                                                 << "t1.0-2.2*0.0" << 6 << true << "0 3 4 5 1 2 6 7 8 9"
                                                 << "t4.0-5.2*0.0";
    QTest::newRow("a bounded block left of column 0") << false << 6 << ""
                                                      << "t0.2-1.3*0.1" << 0 << true << "2 3 0 1 4 5"
                                                      << "t0.0-1.1*0.1";
    QTest::newRow("a bounded block and a cell below it above row 9")
        << true << 10 << ""
        << "t1.0-2.1*1.0 c5.2" << 9 << true << "0 3 4 6 7 8 1 2 5 9"
        << "t6.0-7.1*1.0 c8.2";
    // Row 7 is named by the cell and by the block, and moves once. The ranges keep their order in
    // the selection although the cell comes before the block, and the cell stays on the block's
    // second row, now row 1.
    QTest::newRow("a cell inside a bounded block above row 0")
        << true << 10 << ""
        << "c7.2 t6.0-8.1*0.1" << 0 << true << "6 7 8 0 1 2 3 4 5 9"
        << "t0.0-2.1*0.1 c1.2";
    QTest::newRow("a whole row in a column move") << false << 6 << ""
                                                  << "r1.0*0" << 4 << false << ""
                                                  << "";
    QTest::newRow("a negative target") << true << 10 << ""
                                       << "c2.0*" << -1 << false << ""
                                       << "";
}

void TestMoveLines::absolute()
{
    checkMove(absoluteCommand, "target", QStringLiteral("MoveRowsAbsoluteCommand"),
              QStringLiteral("MoveColsAbsoluteCommand"));
}

void TestMoveLines::filtersFollowTheirRows_data()
{
    QTest::addColumn<bool>("absolute");
    QTest::addColumn<QString>("hidden");
    // The expected rows keep this list order and are not sorted, so each number can be matched
    // with the filter it came from.
    QTest::addColumn<QString>("filter_rows"); // raw rows of the row filters, in list order
    QTest::addColumn<QString>("selection");
    QTest::addColumn<int>("offset_or_target");
    QTest::addColumn<QString>("filter_rows_after");

    QTest::newRow("rows 2 and 3 down by 1") << false << ""
                                            << "2 4"
                                            << "c2.0* c3.0" << 1 << "3 2";
    // The stored order becomes 0 1 3 5 2 6 4, so a filter on row 2 goes to 4 and one on row 4 to
    // 6. Filters on rows that were only pushed aside change as well: 3 to 2, 5 to 3 and 6 to 5.
    QTest::newRow("rows 2 and 4 down by 2") << false << ""
                                            << "0 2 3 4 5 6"
                                            << "c2.0* c4.0" << 2 << "0 4 2 6 3 5";
    QTest::newRow("a row up past a hidden row") << false << "3"
                                                << "2 3 4"
                                                << "c3.0*" << -1 << "4 3 2";
    QTest::newRow("gathered above row 8") << true << ""
                                          << "2 3 5 8 9"
                                          << "c2.0* c5.0" << 8 << "6 2 7 8 9";
    // With raw row 1 hidden, shown rows 3 and 5 are raw rows 4 and 6. They land on raw rows 0 and
    // 2, because row 1 is skipped and keeps its filter, and old row 0 goes to 3.
    QTest::newRow("gathered at the top past a hidden row") << true << "1"
                                                           << "0 1 4 6"
                                                           << "c3.0 c5.0*" << 0 << "3 1 0 2";
}

// A filter names a raw row: it must go where its row's contents go, so that
// applying the filters again filters the same cells. A filter on a concealed
// row stays with it.
void TestMoveLines::filtersFollowTheirRows()
{
    QFETCH(bool, absolute);
    QFETCH(QString, hidden);
    QFETCH(QString, filter_rows);
    QFETCH(QString, selection);
    QFETCH(int, offset_or_target);
    QFETCH(QString, filter_rows_after);

    auto model = grid(10, 3);
    hide(*model, true, hidden);
    std::vector<FilterData> filters;
    for (int row : toInts(filter_rows))
        filters.push_back(filter(RangeType::ROW, row, QStringLiteral("f%1").arg(row)));
    model->setFilterListDontApply(filters);
    select(*model, selection);
    roundTrip(*model,
              absolute ? absoluteCommand(*model, true, offset_or_target)
                       : relativeCommand(*model, true, offset_or_target));
    QStringList after;
    for (FilterData const& f : model->filter_list)
        after << QString::number(f.range.row);
    QCOMPARE(after.join(QLatin1Char(' ')), filter_rows_after);
}

// The rows a column filter keeps shown although they fail it are raw rows:
// they follow the moved rows, so that applying the filters again still shows
// the same rows.
void TestMoveLines::filterExceptionsFollowTheRows()
{
    for (bool const absolute : {false, true}) {
        auto model = grid(8, 4);
        FilterData kept = filter(RangeType::COLUMN, 2, QStringLiteral("!r2c2"));
        // Row 2 is the one row whose cell in column 2 holds the text the filter excludes, so it
        // stays shown just because it is listed as an exception.
        kept.violation_list = {2};
        model->setAndApplyFilterList({kept});
        select(*model, "c2.0* c3.0");
        // Row 2 goes with row 3. Above row 6 the pair lands on 4 and 5, so the exception becomes
        // 4; down by 1 it lands on 3 and 4, so it becomes 3.
        const QStringList after =
            roundTrip(*model, absolute ? absoluteCommand(*model, true, 6) : relativeCommand(*model, true, 1));
        QVERIFY2(after.contains(absolute ? QStringLiteral("filters k2='!r2c2' except[4]")
                                         : QStringLiteral("filters k2='!r2c2' except[3]")),
                 qPrintable(after.join(QLatin1Char('\n'))));

        // Applying the filters again shows whether the exception still matches the contents: had
        // it stayed at 2, the row with r2c2 would now be concealed.
        model->setAndApplyFilterList(model->filter_list);
        std::vector<int> concealed;
        model->tableData.getConcealedRowsRaw(concealed, false);
        QCOMPARE(formatList(concealed), QString());
    }
}

void TestMoveLines::matchesSingleLineMoves_data()
{
    QTest::addColumn<bool>("rows");
    QTest::addColumn<bool>("absolute");
    QTest::addColumn<bool>("transposed");
    for (bool const absolute : {false, true}) {
        char const* kind = absolute ? "absolute" : "relative";
        QTest::addRow("rows, %s", kind) << true << absolute << false;
        QTest::addRow("columns, %s", kind) << false << absolute << false;
        QTest::addRow("rows of a transposed table, %s", kind) << true << absolute << true;
    }
}

// Random selections, offsets and targets over tables with hidden lines and
// filters. The command must leave the table as the lines moved one at a time
// leave it (moved by the offset last first for a move down, first first for
// a move up; gathered above the target from the last line to the first),
// carry every filter and exception with the contents of its line, and undo
// and redo exactly.
void TestMoveLines::matchesSingleLineMoves()
{
    QFETCH(bool, rows);
    QFETCH(bool, absolute);
    QFETCH(bool, transposed);

    // Fixed seeds make the cases the same in every run, so the round number in a failure message
    // is enough to find the case again. Adding or removing a draw below changes all later ones.
    QRandomGenerator random(rows ? 1109 : 1110);
    int pushed = 0;
    for (int round = 0; round < 70; ++round) {
        int const count = 4 + int(random.bounded(9));
        // count lines along the moved axis, as the view sees the table.
        auto const makeTable = [&] {
            // For a transposed table the grid is built with the axes swapped, 3 rows by count
            // columns, and toggling the transposition turns those columns into the rows that move.
            auto table = rows != transposed ? grid(count, 3) : grid(3, count);
            if (transposed)
                table->toggleTranspose();
            return table;
        };
        auto model = makeTable();
        auto singles = makeTable();
        auto const lineCount = [&](TableModel const& m) { return rows ? m.rowCountRaw() : m.columnCountRaw(); };
        int const raw_count = lineCount(*model);
        std::vector<int> hidden;
        for (int i = 0; i < raw_count; ++i) {
            if (random.bounded(5) == 0)
                hidden.push_back(i);
        }
        std::vector<FilterData> filters;
        const RangeType on_line = rows ? RangeType::ROW : RangeType::COLUMN;
        const RangeType across = rows ? RangeType::COLUMN : RangeType::ROW;
        for (int i = 0; i < raw_count; ++i) {
            if (random.bounded(4) == 0)
                filters.push_back(filter(on_line, i, QStringLiteral("f%1").arg(i)));
        }
        FilterData other = filter(across, 1, QStringLiteral("g"));
        for (int i = 0; i < raw_count; ++i) {
            if (random.bounded(3) == 0)
                other.violation_list.push_back(i);
        }
        // The list gets a copy; `other` keeps the exceptions as they were before the move, for the
        // comparison at the end.
        filters.push_back(other);
        // In the order undo puts them back.
        std::stable_sort(filters.begin(), filters.end(), rows ? sortFilterRowAscending : sortFilterColAscending);
        // Both tables need the same hidden lines, since the single moves also count shown lines.
        // The selection is set on the first model alone, because the single moves are given their
        // indexes.
        for (TableModel* m : {model.get(), singles.get()}) {
            if (rows)
                m->setAndApplyHiddenRowsList(hidden);
            else
                m->setAndApplyHiddenColsList(hidden);
            m->setFilterListDontApply(filters);
        }
        // From here on indexes are those of shown lines, up to this count. With fewer than two
        // there is nothing to trade places with, so the round is skipped.
        int const shown = rows ? model->rowCountModel() : model->columnCountModel();
        if (shown < 2)
            continue;

        std::vector<int> lines;
        for (int i = 0; i < shown; ++i) {
            if (random.bounded(3) == 0)
                lines.push_back(i);
        }
        if (lines.empty())
            lines.push_back(int(random.bounded(shown)));
        RangeVector cells;
        for (int line : lines) {
            Range cell(rows ? line : 1, rows ? 1 : line, RangeIndexType::MODEL);
            cells.push_back(cell);
        }
        cells[random.bounded(int(cells.size()))].has_main_cell = true;
        model->setSelection(cells, true);

        int const n = int(lines.size());
        TableUndoCommand* command = nullptr;
        QString what;
        if (absolute) {
            // The range runs up to two lines past the position after the last shown line, so moves
            // that grow the table are drawn too.
            int const target = int(random.bounded(shown + 3));
            command = absoluteCommand(*model, rows, target);
            int k = 0;
            int j = 0;
            for (int i = n - 1; i >= 0; --i) {
                int const r = lines[std::size_t(i)];
                int const source = r >= target ? r + k++ : r;
                int const destination = target > source ? target - j++ : target;
                if (rows)
                    singles->moveRowAbsolute(source, destination);
                else
                    singles->moveColumnAbsolute(source, destination);
            }
            what = QStringLiteral("above %1").arg(target);
        } else {
            int offset = int(random.bounded(7)) - 3;
            if (offset == 0)
                offset = 2;
            offset = std::max(offset, -lines.front());
            command = relativeCommand(*model, rows, offset);
            if (offset == 0) {
                QVERIFY(!command->pushFlag);
                delete command;
                continue;
            }
            for (int i = 0; i < n; ++i) {
                int const line = lines[std::size_t(offset > 0 ? n - 1 - i : i)];
                if (rows)
                    singles->moveRowRelative(line, offset);
                else
                    singles->moveColumnRelative(line, offset);
            }
            what = QStringLiteral("by %1").arg(offset);
        }
        const QString context =
            QStringLiteral("round %1, %2 lines, moved %3 %4").arg(round).arg(count).arg(formatList(lines), what);

        // Taken before the command runs, these texts identify each line by its contents, so that
        // the filter checks below do not rely on the order worked out above.
        std::vector<QString> text_at_raw;
        for (int i = 0; i < raw_count; ++i)
            text_at_raw.push_back(lineText(*model, rows, i));

        roundTrip(*model, command);
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(context));
        ++pushed;
        // The single moves may grow the table past where the block ends; only
        // the stored lines both hold must agree, the rest be empty.
        const QStringList got = rawCells(*model);
        const QStringList expected = rawCells(*singles);
        for (int i = 0; i < std::max(got.size(), expected.size()); ++i) {
            const QString a = i < got.size() ? got[i] : QString();
            const QString b = i < expected.size() ? expected[i] : QString();
            // A line made of nothing but separators, or missing altogether, counts as empty.
            auto const blank = [](QString const& line) { return line.count(QLatin1Char('|')) == line.size(); };
            if (a != b && !(blank(a) && blank(b)))
                QFAIL(qPrintable(context + QStringLiteral(": line %1 is '%2', not '%3'").arg(i).arg(a, b)));
        }

        for (FilterData const& f : model->filter_list) {
            if (f.range.type == on_line) {
                int const raw = rows ? f.range.row : f.range.col;
                // The filter string was made as "f" and the raw index it had at first, so "f4"
                // tells that this filter must now be on the line holding the text that was at raw
                // index 4.
                int const original = f.filter_string.mid(1).toInt();
                if (lineText(*model, rows, raw) != text_at_raw[std::size_t(original)])
                    QFAIL(qPrintable(context + QStringLiteral(": filter of line %1 is on %2").arg(original).arg(raw)));
            } else {
                QStringList want;
                for (int raw : other.violation_list)
                    want << text_at_raw[std::size_t(raw)];
                QStringList have;
                for (int raw : f.violation_list)
                    have << lineText(*model, rows, raw);
                // The exceptions are compared as a set of line contents; the order of their raw
                // numbers may change when lines pass each other.
                want.sort();
                have.sort();
                if (want != have)
                    QFAIL(qPrintable(context + QStringLiteral(": exceptions ") + formatList(f.violation_list)));
            }
        }
    }
    // Skipped rounds check little or nothing, so this makes sure that more than 50 of the 70
    // really compared a move.
    QVERIFY(pushed > 50);
}

void TestMoveLines::savesAfterEachEdit()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("t.csv"));
    auto model = loadFile(path, "a,1\nb,2\nc,3\nd,4\n");
    QVERIFY(model);
    model->setSaveAfterEachEdit(true);
    // Rows 0 and 1 go above row 3, which puts c first. Reading the file after each step shows that
    // push and undo both write it, without a separate save.
    select(*model, "c0.0* c1.0");
    QUndoStack stack;
    QVERIFY(push(stack, new MoveRowsAbsoluteCommand(model.get(), model->selection, 3, true)));
    QCOMPARE(readFile(path), QByteArray("c,3\na,1\nb,2\nd,4\n"));
    stack.undo();
    QCOMPARE(readFile(path), QByteArray("a,1\nb,2\nc,3\nd,4\n"));
    // Both selected cells are in column 0, so that one column moves right by 1 and trades places
    // with the numbers.
    QVERIFY(push(stack, new MoveColsRelativeCommand(model.get(), model->selection, 1, true)));
    QCOMPARE(readFile(path), QByteArray("1,a\n2,b\n3,c\n4,d\n"));
}

// Redo selects the moved lines with their own main cell, moved, whatever
// cell is the main cell then: one on the first line moved up (left) names
// no cell.
void TestMoveLines::redoMovesWhateverIsSelected_data()
{
    QTest::addColumn<bool>("rows");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("moved");
    QTest::newRow("rows up") << true << -1 << "c2.1* c4.1"
                             << "c1.1* c3.1";
    QTest::newRow("columns left") << false << -1 << "c1.2* c1.4"
                                  << "c1.1* c1.3";
    QTest::newRow("rows down") << true << 1 << "c1.1 c2.2*"
                               << "c2.1 c3.2*";
}

void TestMoveLines::redoMovesWhateverIsSelected()
{
    QFETCH(bool, rows);
    QFETCH(int, offset);
    QFETCH(QString, selection);
    QFETCH(QString, moved);
    auto model = grid(6, 6);
    select(*model, selection);
    QUndoStack stack;
    push(stack, relativeCommand(*model, rows, offset));
    const QStringList after = snapshot(*model);
    QCOMPARE(formatRanges(model->selection), moved);
    stack.undo();
    // Row 0 and column 0 are the worst case for the two upward or leftward moves: shifting this
    // cell by -1 would give index -1. Redo has to use the lines and main cell kept by the command.
    select(*model, "c0.0*");
    stack.redo();
    // The snapshot includes the selection, so this also requires the moved lines to be selected
    // again in place of cell 0.0.
    QCOMPARE(snapshot(*model), after);
}

// The class is declared in a .cpp file, so its moc output has to be included below, after the
// class definition.
QTEST_MAIN(TestMoveLines)
#include "tst_movelines.moc"
