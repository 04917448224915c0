/*
 * Builds small table models, selects the same cells in them through ranges of different shapes,
 * and compares text dumps of what the models then answer. makeTable and rectangle supply the table
 * and the ranges, selected joins the two, and readings and afterEdit turn a model's state into
 * string lists that QCOMPARE can set side by side. The data-driven tests take their cases from
 * addTableRows, which crosses tables, rectangles and forms and, for edits, the entries of the
 * edits array; the other tests fix one case by hand. Edits and selection changes alter a model, so
 * tests build fresh ones instead of sharing them.
 */
#include <memory>

#include <QtCore/QMimeData>
#include <QtGui/QUndoStack>
#include <QtTest/QTest>

#include "duplicatecellcontentscommand.h"
#include "duplicatecolscommand.h"
#include "duplicaterowscommand.h"
#include "insertcolscommand.h"
#include "insertrowscommand.h"
#include "removecommands.h"
#include "setmodeldatacommand.h"
#include "undotestutil.h"

using namespace UndoTest;

// A rectangle selected as one cell range per cell must behave exactly like the
// same rectangle held as one block, as one bounded row per row or as one
// bounded column per column: every consumer of the selection in the model and
// the undo commands gives the same answer for each form.

namespace {

// Cells is the reference the other forms are measured against, which is why addTableRows lists the
// other three and leaves it out. Values travel through the test data as int and are cast back in
// the tests.
enum class Form { Cells, Block, Rows, Columns };

// The tables: numbers in columns 1 to 5 and a tag in column 0 that the filter
// reads.
enum class Table { Plain, HiddenRow, Filtered, HeaderRow };

// Nine rows by six columns. The filter, the hidden row or the header row is set before the final
// enforceTableSize, so the size is fitted with that state in force.
std::unique_ptr<TableModel> makeTable(Table kind)
{
    // Rows 0, 2, 3, 5, 6 and 8 carry "a", while 1, 4 and 7 do not, so the rows the filter tells
    // apart are interleaved and not one run at an end.
    static char const* const tags[] = {"a", "b", "a", "a", "c", "a", "a", "b", "a"};
    QStringList lines;
    for (int row = 0; row < 9; ++row) {
        QStringList cells {QString::fromLatin1(tags[row])};
        // Row 3, column 2 holds 32. No two number cells share a text, so a wrong cell in a dump
        // can be traced back to its place by its value.
        for (int col = 1; col < 6; ++col)
            cells << QString::number(row * 10 + col);
        lines << cells.join(QLatin1Char('|'));
    }
    auto model = make(lines);
    switch (kind) {
    case Table::Plain:
        break;
    case Table::HiddenRow:
        model->setAndApplyFilterAndHiddenArraysList({}, {2}, {});
        break;
    case Table::Filtered:
        model->setAndApplyFilterList({filter(RangeType::COLUMN, 0, QStringLiteral("a"))});
        break;
    case Table::HeaderRow:
        model->setNumberOfHeaderRows(1);
        break;
    }
    model->enforceTableSize();
    return model;
}

// The rectangle top..bottom x left..right (model indexes) in the given form,
// with the main cell at its top-left corner.
RangeVector rectangle(Form form, int top, int left, int bottom, int right)
{
    // Both ends are inclusive. The rectangle 1.1 to 3.2 comes out as six ranges for Cells, one for
    // Block, three for Rows and two for Columns.
    RangeVector out;
    switch (form) {
    case Form::Cells:
        for (int row = top; row <= bottom; ++row) {
            for (int col = left; col <= right; ++col) {
                Range& cell = out.emplace_back(row, col, RangeIndexType::MODEL);
                // Just one range may claim the main cell. Here it is the first one added, since
                // the loops start at the top-left corner.
                cell.has_main_cell = row == top && col == left;
            }
        }
        break;
    case Form::Block: {
        Range& block = out.emplace_back(RangeType::TABLE, RangeIndexType::MODEL);
        block.row = top;
        block.col = left;
        block.end_row = bottom;
        block.end_col = right;
        block.has_main_cell = true;
        // These are offsets from the block's own corner, not table positions: for a block starting
        // at 2.3, the pair 0, 0 means the main cell is 2.3.
        block.main_cell_row = 0;
        block.main_cell_col = 0;
        break;
    }
    case Form::Rows:
        for (int row = top; row <= bottom; ++row) {
            Range& line = out.emplace_back(row, RangeType::ROW, RangeIndexType::MODEL);
            line.col = left;
            line.end_col = right;
            line.has_main_cell = row == top;
            // An offset along the line, counted from its left end; -1 goes with the lines that do
            // not hold the main cell.
            line.main_cell_index = row == top ? 0 : -1;
        }
        break;
    case Form::Columns:
        for (int col = left; col <= right; ++col) {
            Range& line = out.emplace_back(col, RangeType::COLUMN, RangeIndexType::MODEL);
            line.row = top;
            line.end_row = bottom;
            line.has_main_cell = col == left;
            // As for rows, but counted down from top, so the first column's offset 0 is again the
            // top-left corner.
            line.main_cell_index = col == left ? 0 : -1;
        }
        break;
    }
    return out;
}

// The same ranges with an empty text to write everywhere they reach.
RangeVector cleared(RangeVector ranges)
{
    // The parameter is a copy, so passing a model's own selection here leaves the values in that
    // selection alone.
    for (Range& range : ranges)
        range.value = QString();
    return ranges;
}

QString selectedCells(TableModel const& model)
{
    // Walks the table and not the ranges, so the text comes out in row order whatever the shape or
    // order of the ranges. Cells read as row.column, such as "1.1 1.2 2.1".
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int col = 0; col < model.columnCount(); ++col) {
            if (model.isCellSelected(row, col))
                out << QStringLiteral("%1.%2").arg(row).arg(col);
        }
    }
    return out.join(QLatin1Char(' '));
}

// What every read-only consumer of the selection answers, one labelled line
// each.
QStringList readings(TableModel& model)
{
    QStringList out;
    out << QStringLiteral("cells %1").arg(model.numSelectedCells());
    out << QStringLiteral("selected ") + selectedCells(model);

    QStringList indexes;
    for (QModelIndex const& index : model.getSelectionIndexes())
        indexes << QStringLiteral("%1.%2").arg(index.row()).arg(index.column());
    // Sorted because the order in which indexes are handed out is not part of the comparison.
    // Sorting keeps duplicates, so a cell reported twice still makes the lists differ.
    indexes.sort();
    out << QStringLiteral("indexes ") + indexes.join(QLatin1Char(' '));

    std::vector<RangeVector> array;
    // Unlike the indexes and values, this result is left unsorted: the rows and the cells within
    // them must agree in order as well.
    model.getCellArrayByRows(array, true, false);
    QStringList rows;
    for (RangeVector const& line : array) {
        QStringList cells;
        for (Range const& cell : line)
            cells << QStringLiteral("%1.%2=%3").arg(cell.row).arg(cell.col).arg(cell.value.toString());
        rows << cells.join(QLatin1Char(' '));
    }
    out << QStringLiteral("array ") + rows.join(QStringLiteral(" | "));

    std::vector<QVariant> values;
    model.getListOfCellValues(values);
    QStringList texts;
    for (QVariant const& value : values)
        texts << value.toString();
    texts.sort();
    out << QStringLiteral("values ") + texts.join(QLatin1Char(' '));

    // The call hands back a raw pointer that the caller owns; the unique_ptr frees it once its
    // text is read.
    std::unique_ptr<QMimeData> mime(model.convertCellDataToMime(false));
    out << QStringLiteral("mime ") + mime->text();
    out << QStringLiteral("stats ") + model.getSelectionSumMeanStr();

    std::vector<int> lines;
    // The same vector serves rows and then columns, so the rows have to be formatted before the
    // second call.
    model.getOrderedSetOfSelectedRows(lines, RangeIndexType::MODEL, false);
    out << QStringLiteral("rows ") + formatList(lines);
    model.getOrderedSetOfSelectedCols(lines, RangeIndexType::MODEL, false);
    out << QStringLiteral("cols ") + formatList(lines);
    out << QStringLiteral("bottom %1 right %2")
               .arg(model.findBottomOccupiedRow(false))
               .arg(model.findRightmostOccupiedCol(false));

    FindReplaceQuery query;
    query.mode = FindReplaceQuery::FIND_QUERY;
    // The digit 3 stands in each number of row 3 and of column 3, so the search has several
    // candidates at different places.
    query.find_text = QStringLiteral("3");
    query.in_selected_cells = true;
    QStringList found;
    for (FindResult const& result : model.findAll(query))
        found << QStringLiteral("%1.%2").arg(result.range.row).arg(result.range.col);
    found.sort();
    out << QStringLiteral("found ") + found.join(QLatin1Char(' '));
    return out;
}

// An edit of the selected table: it runs on the stack and is undone and
// redone (roundTrip checks that undo restores everything); the answer is the
// stored cells and the selected cells after it.
using Edit = TableUndoCommand* (*)(TableModel&);

QStringList afterEdit(TableModel& model, Edit edit)
{
    // The command is built from the selection as it stands now, then handed to roundTrip. The
    // model is changed afterwards, so take any readings of the untouched state first and use a new
    // model for another edit.
    roundTrip(model, edit(model));
    QStringList out = rawCells(model);
    out << QStringLiteral("selected ") + selectedCells(model);
    out << QStringLiteral("cells %1").arg(model.numSelectedCells());
    // The main cell is part of the answer: an edit that moves it differently for one form fails
    // even if the cells agree.
    out << QStringLiteral("main %1.%2").arg(model.mainCell.row).arg(model.mainCell.col);
    return out;
}

// The name ends up in the test row's title. The edit is a plain function pointer, so the lambdas
// assigned to it cannot capture anything.
struct NamedEdit {
    char const* name;
    Edit edit;
};

// Test rows refer to these entries by index, and formsAgree uses entry 0 directly as the clearing
// edit, so "clear" has to stay first. Each lambda reads m.selection when it is called, which lets
// one entry serve every form.
const NamedEdit edits[] = {
    {"clear",
     [](TableModel& m) -> TableUndoCommand* { return new SetModelDataCommand(&m, cleared(m.selection), true, true); }},
    {"remove rows", [](TableModel& m) -> TableUndoCommand* { return new RemoveRowsCommand(&m, m.selection, 1, true); }},
    {"remove cols", [](TableModel& m) -> TableUndoCommand* { return new RemoveColsCommand(&m, m.selection, 1, true); }},
    {"insert rows before",
     [](TableModel& m) -> TableUndoCommand* { return new InsertRowsCommand(&m, m.selection, 1, true, true); }},
    {"insert cols after",
     [](TableModel& m) -> TableUndoCommand* { return new InsertColsCommand(&m, m.selection, 2, false, true); }},
    {"duplicate rows",
     [](TableModel& m) -> TableUndoCommand* { return new DuplicateRowsCommand(&m, m.selection, 1, false, true); }},
    {"duplicate cols",
     [](TableModel& m) -> TableUndoCommand* { return new DuplicateColsCommand(&m, m.selection, 1, true, true); }},
    {"duplicate contents down",
     [](TableModel& m) -> TableUndoCommand* {
         return new DuplicateCellContentsCommand(&m, m.selection, Direction::DOWN, true);
     }},
};

} // namespace

// Qt Test runs a slot once for each row added by its twin ending in _data, and the slots without
// such a twin once.
class TestBlockSelection : public QObject {
    Q_OBJECT

private slots:
    void formsAgree_data();
    void formsAgree();
    void editsAgree_data();
    void editsAgree();
    void blockReadsAsRectangle();
    void extentPastTheEndReachesTheEnd();
    void extentPastTheDisplayFitsOnce();
    void ctrlAddedBlockAbsorbsCellsInside();
    void blockShrinksWithTheTable();
};

namespace {

// Shared by both data slots. The values streamed into a row must match the columns in order and
// type, and the enums are therefore cast to int.
void addTableRows(bool with_edits)
{
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("form");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("bottom");
    QTest::addColumn<int>("right");
    // This column exists for editsAgree alone; formsAgree must not fetch it.
    if (with_edits)
        QTest::addColumn<int>("edit");

    struct Named {
        char const* name;
        Table table;
    };
    const Named tables[] = {{"plain", Table::Plain},
                            {"hidden row", Table::HiddenRow},
                            {"filtered", Table::Filtered},
                            {"header row", Table::HeaderRow}};
    // Given as top, left, bottom, right. The second starts at 0.0 and so takes in the tag column
    // and the first row, which is the header in the header table; the others stay clear of both.
    int const rects[][4] = {{1, 1, 3, 2}, {0, 0, 4, 3}, {2, 3, 5, 5}};
    const std::pair<char const*, Form> forms[] = {
        {"block", Form::Block}, {"rows", Form::Rows}, {"columns", Form::Columns}};
    for (Named const& t : tables) {
        for (auto const& r : rects) {
            for (auto const& [form_name, form] : forms) {
                // Gives titles such as "plain 1.1-3.2 block", with the edit's name appended when
                // there is one, so that a single failing case can be picked out.
                const QByteArray base = QByteArray(t.name) + " " + QByteArray::number(r[0]) + "."
                    + QByteArray::number(r[1]) + "-" + QByteArray::number(r[2]) + "." + QByteArray::number(r[3]) + " "
                    + form_name;
                if (!with_edits) {
                    QTest::newRow(base.constData()) << int(t.table) << int(form) << r[0] << r[1] << r[2] << r[3];
                    continue;
                }
                for (int e = 0; e < int(std::size(edits)); ++e) {
                    QTest::newRow((base + " " + edits[e].name).constData())
                        << int(t.table) << int(form) << r[0] << r[1] << r[2] << r[3] << e;
                }
            }
        }
    }
}

// Returns a new model on each call, so two calls with different forms give independent tables that
// differ in the shape of the selection alone.
std::unique_ptr<TableModel> selected(Table table, Form form, int top, int left, int bottom, int right)
{
    auto model = makeTable(table);
    RangeVector ranges = rectangle(form, top, left, bottom, right);
    model->setSelection(ranges, true);
    return model;
}

} // namespace

void TestBlockSelection::formsAgree_data()
{
    addTableRows(false);
}

// Compares the passive readings first, then the same after one cell is taken out, and last after
// inverting the selection.
void TestBlockSelection::formsAgree()
{
    QFETCH(int, table);
    QFETCH(int, form);
    QFETCH(int, top);
    QFETCH(int, left);
    QFETCH(int, bottom);
    QFETCH(int, right);
    auto cells = selected(Table(table), Form::Cells, top, left, bottom, right);
    auto other = selected(Table(table), Form(form), top, left, bottom, right);
    QCOMPARE(readings(*other), readings(*cells));
    QCOMPARE(other->mainCell.row, cells->mainCell.row);
    QCOMPARE(other->mainCell.col, cells->mainCell.col);

    // Alt-click on the far corner: the cell leaves each form alike.
    auto removed_cells = selected(Table(table), Form::Cells, top, left, bottom, right);
    auto removed_other = selected(Table(table), Form(form), top, left, bottom, right);
    // The far corner is not the main cell in any of the rectangles, as each has several rows and
    // columns. Taking it from 1.1 to 3.2 leaves five cells, which no single block can describe.
    QVERIFY(removed_cells->removeCellFromSelection(bottom, right));
    QVERIFY(removed_other->removeCellFromSelection(bottom, right));
    QCOMPARE(readings(*removed_other), readings(*removed_cells));
    // Has to come after the readings above, because the edit writes to these two models.
    QCOMPARE(afterEdit(*removed_other, edits[0].edit), afterEdit(*removed_cells, edits[0].edit));

    // Inverting replaces the selection, so each direction starts from a new pair of models.
    for (bool by_rows : {true, false}) {
        auto inverted_cells = selected(Table(table), Form::Cells, top, left, bottom, right);
        auto inverted_other = selected(Table(table), Form(form), top, left, bottom, right);
        for (TableModel* model : {inverted_cells.get(), inverted_other.get()}) {
            if (by_rows)
                model->invertSelectionByRowsHeaderExcluded();
            else
                model->invertSelectionByColumnsHeaderExcluded();
        }
        QCOMPARE(selectedCells(*inverted_other), selectedCells(*inverted_cells));
    }
}

void TestBlockSelection::editsAgree_data()
{
    addTableRows(true);
}

// Each model gets the edit once, and the one selected cell by cell supplies the expected answer.
void TestBlockSelection::editsAgree()
{
    QFETCH(int, table);
    QFETCH(int, form);
    QFETCH(int, top);
    QFETCH(int, left);
    QFETCH(int, bottom);
    QFETCH(int, right);
    QFETCH(int, edit);
    auto cells = selected(Table(table), Form::Cells, top, left, bottom, right);
    auto other = selected(Table(table), Form(form), top, left, bottom, right);
    const QStringList expected = afterEdit(*cells, edits[edit].edit);
    QCOMPARE(afterEdit(*other, edits[edit].edit), expected);
}

void TestBlockSelection::blockReadsAsRectangle()
{
    auto cells = selected(Table::Plain, Form::Cells, 1, 1, 3, 2);
    auto block = selected(Table::Plain, Form::Block, 1, 1, 3, 2);
    QCOMPARE(block->getSelectionSize(), cells->getSelectionSize());
    QCOMPARE(block->getSelectionSize().rect_rows, 3);
    QCOMPARE(block->getSelectionSize().rect_cols, 2);
    // Checks that the block is kept as one range; split into six single cells it would still pass
    // the size checks above.
    QCOMPARE(block->selection.size(), std::size_t(1));
}

void TestBlockSelection::extentPastTheEndReachesTheEnd()
{
    // A block whose extents lie past the table reads like the open block
    // from the same start.
    auto open = makeTable(Table::Filtered);
    // The text names the start, row 2 and column 3, and no end, matching the corner of the block
    // built next.
    RangeVector whole {parseRange(QStringLiteral("t2.3*0.0"))};
    open->setSelection(whole, true);
    auto past = selected(Table::Filtered, Form::Block, 2, 3, 500, 500);
    QCOMPARE(readings(*past), readings(*open));
    // Nor does it grow the display.
    int const rows = past->rowCount();
    int const cols = past->columnCount();
    past->enforceTableSize();
    QCOMPARE(past->rowCount(), rows);
    QCOMPARE(past->columnCount(), cols);
}

void TestBlockSelection::extentPastTheDisplayFitsOnce()
{
    // A block whose end lies past the display's buffer lines: fitting the
    // display to it twice leaves what fitting once left. Cut to the grown
    // display's last line, a buffer line, the block's end counted with
    // buffer lines after it at each fitting and grew the display again.
    auto model = makeTable(Table::Plain);
    model->setNumBufferRows(2);
    model->setNumBufferCols(2);
    RangeVector ranges = rectangle(Form::Block, 2, 1, 500, 500);
    model->setSelection(ranges, true);
    model->enforceTableSize();
    // The first fitting may grow the display to make room for the buffer lines, so the sizes to
    // hold on to are those after it, not before.
    int const rows = model->rowCount();
    int const cols = model->columnCount();
    QStringList const reading = readings(*model);
    model->enforceTableSize();
    QCOMPARE(model->rowCount(), rows);
    QCOMPARE(model->columnCount(), cols);
    QCOMPARE(readings(*model), reading);
}

void TestBlockSelection::ctrlAddedBlockAbsorbsCellsInside()
{
    // Cells first, then a block over some of them, as a Ctrl-drag adds it:
    // the cells inside the block go, so that none is counted twice.
    auto model = makeTable(Table::Plain);
    RangeVector cells = parseRanges(QStringLiteral("c0.0* c2.2 c3.3 c6.1"));
    model->setSelection(cells, true);
    RangeVector block = rectangle(Form::Block, 1, 1, 4, 3);
    // The main cell stays with c0.0, marked by the star, so the added block must not claim one
    // too.
    block.front().has_main_cell = false;
    model->addCellsToSelection(block);
    // The block covers rows 1 to 4 and columns 1 to 3, twelve cells. It swallows 2.2 and 3.3,
    // while 0.0 and 6.1 lie outside and stay: fourteen cells, held in three ranges.
    QCOMPARE(model->numSelectedCells(), 2 + 4 * 3);
    QCOMPARE(model->selection.size(), std::size_t(3));
    QCOMPARE(model->mainCell.row, 0);
    // The block's last corner is in, and its neighbours one row down and one column right are out,
    // which pins both ends as inclusive.
    QVERIFY(model->isCellSelected(4, 3));
    QVERIFY(!model->isCellSelected(5, 3));
    QVERIFY(!model->isCellSelected(4, 4));
}

void TestBlockSelection::blockShrinksWithTheTable()
{
    // Removing the last rows pulls a block that reached them back into the
    // table, as it pulls the single cells there.
    auto cells = selected(Table::Plain, Form::Cells, 5, 1, 8, 2);
    auto block = selected(Table::Plain, Form::Block, 5, 1, 8, 2);
    for (TableModel* model : {cells.get(), block.get()}) {
        // Lives for one pass, so each model has its own history, gone before the comparisons.
        QUndoStack stack;
        Range first(7, RangeType::ROW, RangeIndexType::MODEL);
        Range second(8, RangeType::ROW, RangeIndexType::MODEL);
        push(stack, new RemoveRowsCommand(model, RangeVector {first, second}, 1, false));
        bool changed = false;
        // Must follow the removal, since until then the whole rectangle still fits the table. The
        // flag is required by the call and is not checked here.
        model->removeExtraneousRows(changed);
    }
    QCOMPARE(selectedCells(*block), selectedCells(*cells));
    QCOMPARE(block->numSelectedCells(), cells->numSelectedCells());
}

// The moc file is included below because the class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_MAIN(TestBlockSelection)
#include "tst_blockselection.moc"
