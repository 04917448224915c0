#include <QtCore/QRandomGenerator>
#include <QtGui/QUndoStack>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include "movecellcontentscommand.h"
#include "undotestutil.h"

using namespace UndoTest;

namespace {

// One stored row (a table of one row), or one stored column read top down.
QString rowText(TableModel const& model, int row)
{
    QStringList cells;
    for (int c = 0; c < model.columnCountRaw(); ++c)
        cells << model.tableData.getValueRaw(row, c).toString();
    return cells.join(QLatin1Char('|'));
}

QString colText(TableModel const& model, int col)
{
    QStringList cells;
    for (int r = 0; r < model.rowCountRaw(); ++r)
        cells << model.tableData.getValueRaw(r, col).toString();
    return cells.join(QLatin1Char('|'));
}

// What a move of the block at `positions` by `offset` must leave in a line:
// each block cell `offset` further on, the other cells of the span in their
// order in the places left. Texts past the line read as empty.
QStringList rotated(QStringList line, std::vector<int> const& positions, int offset)
{
    int const first = std::min(positions.front(), positions.front() + offset);
    int const last = std::max(positions.back(), positions.back() + offset);
    while (line.size() <= last)
        line << QString();
    QStringList block;
    QStringList others;
    for (int at = first; at <= last; ++at) {
        if (std::find(positions.begin(), positions.end(), at) != positions.end())
            block << line[at];
        else
            others << line[at];
    }
    QStringList out = line;
    std::size_t next_block = 0;
    qsizetype next_other = 0;
    for (int at = first; at <= last; ++at) {
        bool const landing = next_block < positions.size() && positions[next_block] + offset == at;
        out[at] = landing ? block[qsizetype(next_block++)] : others[next_other++];
    }
    return out;
}

// Each filter as "text@r<row>" or "text@k<col>", ordered by text.
QString filterPlaces(TableModel const& model)
{
    QStringList out;
    for (FilterData const& f : model.filter_list) {
        bool const on_row = f.range.type == RangeType::ROW;
        out << QStringLiteral("%1@%2%3")
                   .arg(f.filter_string)
                   .arg(on_row ? 'r' : 'k')
                   .arg(on_row ? f.range.row : f.range.col);
    }
    out.sort();
    return out.join(QLatin1Char(' '));
}

} // namespace

// Every pushed command is checked by roundTrip: undo must bring back the
// snapshot from before the push (cells, sizes, selection, marks, filters,
// hidden and concealed lines), and redo the one after.
class TestMoveCells : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void rotations_data();
    void rotations();
    void randomSelectionsInOneLine_data();
    void randomSelectionsInOneLine();
    void noMoveLeavesNoStep_data();
    void noMoveLeavesNoStep();
    void wholeLinesAndBlocks_data();
    void wholeLinesAndBlocks();
    void moveDownFromTheLastRowGrowsTheTable();
    void wholeRowCarriesItsFilter();
    void blockCarriesTheFiltersOfItsColumns();
    void longCellKeepsItsText();
    void undoMovesBackWhateverIsSelected();
    void redoMovesWhateverIsSelected_data();
    void redoMovesWhateverIsSelected();
};

void TestMoveCells::initTestCase()
{
    qRegisterMetaType<std::vector<int>>("std::vector<int>");
}

void TestMoveCells::rotations_data()
{
    QTest::addColumn<bool>("vertical");     // the line is a column, the move up or down
    QTest::addColumn<QString>("selection"); // positions along the line, main cell first
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("line_after");
    QTest::addColumn<QString>("selected_after");
    QTest::addColumn<QString>("fitted");

    for (bool const vertical : {false, true}) {
        char const* axis = vertical ? "rows" : "columns";
        QTest::addRow("%s 1 and 2 by 1", axis) << vertical << "1 2" << 1 << "A|D|B|C|E"
                                               << "2 3"
                                               << "1 2 3";
        QTest::addRow("%s 1 and 3 by 1", axis) << vertical << "1 3" << 1 << "A|C|B|E|D"
                                               << "2 4"
                                               << "1 2 3 4";
        QTest::addRow("%s 2 and 3 by -1", axis) << vertical << "3 2" << -1 << "A|C|D|B|E"
                                                << "2 1"
                                                << "1 2 3";
        QTest::addRow("%s 1 and 2 by -3, cut to -1", axis) << vertical << "1 2" << -3 << "B|C|A|D|E"
                                                           << "0 1"
                                                           << "0 1 2";
        QTest::addRow("%s 0 and 2 by 2", axis) << vertical << "0 2" << 2 << "B|D|A|E|C"
                                               << "2 4"
                                               << "0 2 4";
    }
}

// A line A B C D E: the cells the block moves onto shift into the places it
// leaves, in order.
void TestMoveCells::rotations()
{
    QFETCH(bool, vertical);
    QFETCH(QString, selection);
    QFETCH(int, offset);
    QFETCH(QString, line_after);
    QFETCH(QString, selected_after);
    QFETCH(QString, fitted);

    auto model = vertical ? make({"A", "B", "C", "D", "E"}) : make({"A|B|C|D|E"});
    model->row_sort_data = {SortType::ASCENDING, Axis::VERTICAL, 0};
    RangeVector cells;
    bool main = true;
    for (QString const& at : selection.split(QLatin1Char(' '))) {
        Range cell(vertical ? at.toInt() : 0, vertical ? 0 : at.toInt(), RangeIndexType::MODEL);
        cell.has_main_cell = std::exchange(main, false);
        cells.push_back(cell);
    }
    model->setSelection(cells, true);
    QSignalSpy fit(model.get(),
                   vertical ? &TableModel::enforceAutoFitRowHeightsSignal : &TableModel::enforceAutoFitColWidthsSignal);
    auto* command =
        new MoveCellContentsCommand(model.get(), model->selection, vertical ? offset : 0, vertical ? 0 : offset, true);
    QCOMPARE(command->text(), QStringLiteral("MoveCellContentsCommand"));
    roundTrip(*model, command);
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(vertical ? colText(*model, 0) : rowText(*model, 0), line_after);
    // The moved cells are selected, the main cell moved with them.
    std::vector<int> after;
    for (QString const& at : selected_after.split(QLatin1Char(' ')))
        after.push_back(at.toInt());
    int const main_at = after.front();
    std::sort(after.begin(), after.end());
    QStringList expected_selection;
    for (int at : after) {
        expected_selection << (vertical ? QStringLiteral("c%1.0") : QStringLiteral("c0.%1")).arg(at);
        if (at == main_at)
            expected_selection.last() += QLatin1Char('*');
    }
    QCOMPARE(formatRanges(model->selection), expected_selection.join(QLatin1Char(' ')));
    QCOMPARE(model->mainCell.row, vertical ? main_at : 0);
    QCOMPARE(model->mainCell.col, vertical ? 0 : main_at);
    QCOMPARE(formatSort(model->row_sort_data), QStringLiteral("2/1/-1"));
    // Fitted after the push, the undo and the redo.
    QCOMPARE(fit.count(), 3);
    QCOMPARE(formatList(fit.at(0).at(0).value<std::vector<int>>()), fitted);
}

void TestMoveCells::randomSelectionsInOneLine_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::newRow("cells in one row, moved left or right") << false;
    QTest::newRow("cells in one column, moved up or down") << true;
}

// Random cells of one line moved by a random offset: the line must hold the
// rotation of its span, the other lines nothing new, and undo, redo and undo
// again give back the table exactly (roundTrip). Moves past the end of the
// table grow it, and undo removes the growth.
void TestMoveCells::randomSelectionsInOneLine()
{
    QFETCH(bool, vertical);
    QRandomGenerator random(vertical ? 5109 : 9015);
    int pushed = 0;
    for (int round = 0; round < 150; ++round) {
        int const rows = 3 + int(random.bounded(6));
        int const cols = 3 + int(random.bounded(6));
        auto model = grid(rows, cols);
        int const length = vertical ? rows : cols;
        int const line = int(random.bounded(vertical ? cols : rows));
        std::vector<int> positions;
        for (int i = 0; i < length; ++i) {
            if (random.bounded(3) == 0)
                positions.push_back(i);
        }
        if (positions.empty())
            positions.push_back(int(random.bounded(length)));
        RangeVector cells;
        for (int at : positions)
            cells.push_back(Range(vertical ? at : line, vertical ? line : at, RangeIndexType::MODEL));
        cells[random.bounded(int(cells.size()))].has_main_cell = true;
        model->setSelection(cells, true);
        int offset = int(random.bounded(7)) - 3;
        if (offset == 0)
            offset = 1;

        QStringList line_before;
        for (int i = 0; i < length; ++i)
            line_before << (vertical ? model->tableData.getValueRaw(i, line) : model->tableData.getValueRaw(line, i))
                               .toString();
        auto* command = new MoveCellContentsCommand(model.get(), model->selection, vertical ? offset : 0,
                                                    vertical ? 0 : offset, true);
        int const clamped = std::max(offset, -positions.front());
        const QString context = QStringLiteral("round %1: %2 %3 of a %4x%5 table by %6")
                                    .arg(round)
                                    .arg(vertical ? QStringLiteral("rows") : QStringLiteral("columns"))
                                    .arg(formatList(positions))
                                    .arg(rows)
                                    .arg(cols)
                                    .arg(offset);
        if (clamped == 0) {
            QUndoStack stack;
            QVERIFY2(!push(stack, command), qPrintable(context));
            continue;
        }
        roundTrip(*model, command);
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(context));
        ++pushed;

        const QStringList expected = rotated(line_before, positions, clamped);
        for (int i = 0; i < expected.size(); ++i) {
            const QString now =
                (vertical ? model->tableData.getValueRaw(i, line) : model->tableData.getValueRaw(line, i)).toString();
            QVERIFY2(now == expected[i],
                     qPrintable(context + QStringLiteral(": at %1 '%2', not '%3'").arg(i).arg(now, expected[i])));
        }
        // Every other line is as it was.
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c) {
                if ((vertical ? c : r) == line)
                    continue;
                QVERIFY2(model->tableData.getValueRaw(r, c).toString() == QStringLiteral("r%1c%2").arg(r).arg(c),
                         qPrintable(context));
            }
        }
        int const grown = std::max(0, positions.back() + clamped + 1 - length);
        QCOMPARE(vertical ? model->rowCountRaw() : model->columnCountRaw(), length + grown);
    }
    QVERIFY(pushed > 100);
}

void TestMoveCells::noMoveLeavesNoStep_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<int>("row_offset");
    QTest::addColumn<int>("col_offset");

    QTest::newRow("up from row 0") << "c0.1* c2.1" << -1 << 0;
    QTest::newRow("left from column 0") << "c1.0* c1.2" << 0 << -2;
    QTest::newRow("both offsets") << "c2.2*" << 1 << 1;
    QTest::newRow("no offset") << "c2.2*" << 0 << 0;
    QTest::newRow("no cells") << "" << 1 << 0;
}

void TestMoveCells::noMoveLeavesNoStep()
{
    QFETCH(QString, selection);
    QFETCH(int, row_offset);
    QFETCH(int, col_offset);

    auto model = grid(5, 4);
    select(*model, selection);
    RangeVector cells = selection.isEmpty() ? RangeVector() : model->selection;
    const QStringList before = snapshot(*model);
    QUndoStack stack;
    QVERIFY(!push(stack, new MoveCellContentsCommand(model.get(), cells, row_offset, col_offset, true)));
    QCOMPARE(stack.count(), 0);
    QCOMPARE(snapshot(*model), before);
}

void TestMoveCells::wholeLinesAndBlocks_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<int>("row_offset");
    QTest::addColumn<int>("col_offset");
    QTest::addColumn<QString>("changed_line"); // "r<row>" or "k<col>" after redo, cells joined by "|"
    QTest::addColumn<QString>("cells");
    QTest::addColumn<QString>("size"); // stored rows x columns after redo

    QTest::newRow("a row from column 1, left") << "r2.1*0" << 0 << -1 << "r2"
                                               << "r2c1|r2c2|r2c3|r2c0"
                                               << "4x4";
    QTest::newRow("a row from column 1, right") << "r2.1*0" << 0 << 1 << "r2"
                                                << "r2c0||r2c1|r2c2|r2c3"
                                                << "4x5";
    QTest::newRow("a column from row 1, up") << "k1.2*0" << -1 << 0 << "k2"
                                             << "r1c2|r2c2|r3c2|r0c2"
                                             << "4x4";
    QTest::newRow("a column from row 2, down") << "k2.0*0" << 1 << 0 << "k0"
                                               << "r0c0|r1c0||r2c0|r3c0"
                                               << "5x4";
    QTest::newRow("a block, up") << "t1.1*0.0" << -1 << 0 << "k1"
                                 << "r1c1|r2c1|r3c1|r0c1"
                                 << "4x4";
    QTest::newRow("a block, left") << "t1.1*0.0" << 0 << -1 << "r1"
                                   << "r1c1|r1c2|r1c3|r1c0"
                                   << "4x4";
    QTest::newRow("a block, right") << "t2.2*0.0" << 0 << 2 << "r3"
                                    << "r3c0|r3c1|||r3c2|r3c3"
                                    << "4x6";
    QTest::newRow("a row and a cell, down") << "r0.2*1 c3.0" << 1 << 0 << "k2"
                                            << "r1c2|r0c2|r2c2|r3c2|"
                                            << "5x4";
    // A rectangle drawn with the mouse: only its own cells move.
    QTest::newRow("a bounded block, right") << "t1.1-2.1*0.0" << 0 << 1 << "r1"
                                            << "r1c0|r1c2|r1c1|r1c3"
                                            << "4x4";
    QTest::newRow("a bounded block, down") << "t1.1-1.2*0.0" << 1 << 0 << "k1"
                                           << "r0c1|r2c1|r1c1|r3c1"
                                           << "4x4";
    QTest::newRow("a bounded row, left") << "r2.2-3*0" << 0 << -1 << "r2"
                                         << "r2c0|r2c2|r2c3|r2c1"
                                         << "4x4";
}

// Whole rows and columns and blocks reach to the end of the table: what the
// rotation brings round there, and what the table grows by, must go back on
// undo (roundTrip).
void TestMoveCells::wholeLinesAndBlocks()
{
    QFETCH(QString, selection);
    QFETCH(int, row_offset);
    QFETCH(int, col_offset);
    QFETCH(QString, changed_line);
    QFETCH(QString, cells);
    QFETCH(QString, size);

    auto model = grid(4, 4);
    select(*model, selection);
    roundTrip(*model, new MoveCellContentsCommand(model.get(), model->selection, row_offset, col_offset, true));
    if (QTest::currentTestFailed())
        return;
    int const index = changed_line.mid(1).toInt();
    QCOMPARE(changed_line.startsWith(QLatin1Char('r')) ? rowText(*model, index) : colText(*model, index), cells);
    QCOMPARE(QStringLiteral("%1x%2").arg(model->rowCountRaw()).arg(model->columnCountRaw()), size);
}

// The cell below the block is past the stored rows: its (empty) contents go
// to the block's top row, and the block's texts grow the table by one row,
// which undo removes again.
void TestMoveCells::moveDownFromTheLastRowGrowsTheTable()
{
    auto model = grid(5, 3);
    select(*model, "c3.1 c4.1*");
    roundTrip(*model, new MoveCellContentsCommand(model.get(), model->selection, 1, 0, true));
    QCOMPARE(colText(*model, 1), QStringLiteral("r0c1|r1c1|r2c1||r3c1|r4c1"));
    QCOMPARE(model->rowCountRaw(), 6);
    QCOMPARE(model->rowCount(), 6);
    QCOMPARE(formatRanges(model->selection), QStringLiteral("c4.1 c5.1*"));
}

void TestMoveCells::wholeRowCarriesItsFilter()
{
    auto model = grid(6, 4);
    model->setNumBufferCols(2);
    // In the order undo puts them back: sorted by row, a column filter's
    // row being 0.
    model->setFilterListDontApply(
        {filter(RangeType::COLUMN, 1, QStringLiteral("d")), filter(RangeType::ROW, 2, QStringLiteral("a")),
         filter(RangeType::ROW, 3, QStringLiteral("b")), filter(RangeType::ROW, 4, QStringLiteral("c"))});
    select(*model, "r2.1*0");
    roundTrip(*model, new MoveCellContentsCommand(model.get(), model->selection, 1, 0, true));
    QCOMPARE(rowText(*model, 2), QStringLiteral("r2c0|r3c1|r3c2|r3c3"));
    QCOMPARE(rowText(*model, 3), QStringLiteral("r3c0|r2c1|r2c2|r2c3"));
    QCOMPARE(filterPlaces(*model), QStringLiteral("a@r3 b@r2 c@r4 d@k1"));
}

// A block from column 2 to the end moved left by one: column 1's contents go
// round to the last column, and its filter with them; every later column's
// filter moves one left.
void TestMoveCells::blockCarriesTheFiltersOfItsColumns()
{
    auto model = grid(3, 5);
    model->setFilterListDontApply({filter(RangeType::COLUMN, 1, QStringLiteral("a")),
                                   filter(RangeType::COLUMN, 3, QStringLiteral("b")),
                                   filter(RangeType::ROW, 1, QStringLiteral("c"))});
    select(*model, "t0.2*0.0");
    roundTrip(*model, new MoveCellContentsCommand(model.get(), model->selection, 0, -1, true));
    QCOMPARE(rowText(*model, 0), QStringLiteral("r0c0|r0c2|r0c3|r0c4|r0c1"));
    QCOMPARE(filterPlaces(*model), QStringLiteral("a@k4 b@k2 c@r1"));
}

void TestMoveCells::longCellKeepsItsText()
{
    auto model = grid(3, 3);
    const QString long_text = QString(5000, QLatin1Char('x')) + QStringLiteral("end");
    model->tableData.setValueRaw(1, 1, long_text, false);
    select(*model, "c1.1*");
    roundTrip(*model, new MoveCellContentsCommand(model.get(), model->selection, 0, 1, true));
    QCOMPARE(model->tableData.getValueRaw(1, 2).toString(), long_text);
    QCOMPARE(model->tableData.getValueRaw(1, 1).toString(), QStringLiteral("r1c2"));
}

// Undo moves back the block redo moved, from where it stands now, and then
// selects the cells the command was built with.
void TestMoveCells::undoMovesBackWhateverIsSelected()
{
    auto model = grid(4, 4);
    select(*model, "c1.1* c1.3");
    const QStringList before = snapshot(*model);
    QUndoStack stack;
    push(stack, new MoveCellContentsCommand(model.get(), model->selection, 0, -1, true));
    QCOMPARE(rowText(*model, 1), QStringLiteral("r1c1|r1c0|r1c3|r1c2"));
    select(*model, "c3.3*");
    stack.undo();
    QCOMPARE(snapshot(*model), before);
}

// Redo selects the moved cells with their own main cell, moved, whatever
// cell is the main cell then: one in row (column) 0 moved up (left) names no
// cell.
void TestMoveCells::redoMovesWhateverIsSelected_data()
{
    QTest::addColumn<int>("rowOffset");
    QTest::addColumn<int>("colOffset");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("moved");
    QTest::newRow("up") << -1 << 0 << "c2.1* c3.2"
                        << "c1.1* c2.2";
    QTest::newRow("left") << 0 << -1 << "c1.2* c2.3"
                          << "c1.1* c2.2";
    QTest::newRow("down") << 1 << 0 << "c1.1 c2.2*"
                          << "c2.1 c3.2*";
}

void TestMoveCells::redoMovesWhateverIsSelected()
{
    QFETCH(int, rowOffset);
    QFETCH(int, colOffset);
    QFETCH(QString, selection);
    QFETCH(QString, moved);
    auto model = grid(5, 5);
    select(*model, selection);
    QUndoStack stack;
    push(stack, new MoveCellContentsCommand(model.get(), model->selection, rowOffset, colOffset, true));
    const QStringList after = snapshot(*model);
    QCOMPARE(formatRanges(model->selection), moved);
    stack.undo();
    select(*model, "c0.0*");
    stack.redo();
    QCOMPARE(snapshot(*model), after);
}

QTEST_MAIN(TestMoveCells)
#include "tst_movecells.moc"
