#include <QtTest/QTest>

#include "modeltestaccess.h"
#include "setmodeldatacommand.h"
#include "splitcellscommands.h"
#include "undotestutil.h"

using UndoTest::formatRanges;

namespace {

using UndoTest::colMark;
using UndoTest::rowMark;

std::vector<int> parsePositions(QString const& text)
{
    std::vector<int> out;
    for (QString const& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        out.push_back(word.toInt());
    return out;
}

TableUndoCommand* splitCommand(TableModel& model, bool horizontal, bool by_delimiter, QString const& argument,
                               bool insert = true)
{
    if (horizontal && by_delimiter)
        return new SplitCellsHorizontallyCommand(&model, model.selection, argument, insert, true);
    if (horizontal)
        return new SplitCellsHorizontallyCommand(&model, model.selection, parsePositions(argument), insert, true);
    if (by_delimiter)
        return new SplitCellsVerticallyCommand(&model, model.selection, argument, true);
    return new SplitCellsVerticallyCommand(&model, model.selection, parsePositions(argument), true);
}

// The text each filter's line holds in the first row (column) of the table.
QStringList filteredTexts(TableModel const& model)
{
    QStringList out;
    for (FilterData const& filter : model.filter_list) {
        out << (filter.range.type == RangeType::COLUMN ? model.tableData.getValueRaw(0, filter.range.col)
                                                       : model.tableData.getValueRaw(filter.range.row, 0))
                   .toString();
    }
    return out;
}

} // namespace

class TestSplitCells : public QObject {
    Q_OBJECT

private slots:
    void pieces_data();
    void pieces();
    void exampleWithFilters();
    void concealedColumnsAndFiltersStayOnTheirCells();
    void verticalShiftsRowFilters();
    void verticalSplitOfManyRows();
    void wholeTableSelectsOldColumns();
    void withoutInsertionWithinTheMacro();
    void withoutInsertionPastTheEnd();
};

void TestSplitCells::pieces_data()
{
    QTest::addColumn<bool>("byDelimiter");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("pieces");

    QTest::newRow("empty piece between delimiters") << true << ","
                                                    << "a,,b" << QStringList {"a", "", "b"};
    QTest::newRow("delimiter at both ends") << true << ","
                                            << ",a," << QStringList {"", "a", ""};
    QTest::newRow("letter case ignored") << true << "x"
                                         << "1X2" << QStringList {"1", "2"};
    QTest::newRow("occurrences do not overlap") << true << "xx"
                                                << "aXXXa" << QStringList {"a", "Xa"};
    QTest::newRow("no delimiter in the text") << true << ";"
                                              << "a,b" << QStringList {"a,b"};
    QTest::newRow("empty text") << true << ","
                                << "" << QStringList {""};
    QTest::newRow("empty delimiter") << true << ""
                                     << "abc" << QStringList {"a", "b", "c"};
    QTest::newRow("empty delimiter, empty text") << true << ""
                                                 << "" << QStringList {};
    QTest::newRow("positions -1 and 1") << false << "-1 1"
                                        << "abc" << QStringList {"a", "b", "c"};
    QTest::newRow("positions outside the text") << false << "5 -5 3"
                                                << "abc" << QStringList {"abc"};
    QTest::newRow("positions 0 and 2") << false << "0 2"
                                       << "abcd" << QStringList {"ab", "cd"};
    QTest::newRow("the same cut twice") << false << "2 -2"
                                        << "abcd" << QStringList {"ab", "cd"};
    QTest::newRow("positions on an empty text") << false << "1"
                                                << "" << QStringList {""};
}

// One cell split across (new columns) and down (new rows): the pieces, then
// empty new cells up to the line's count of new lines; the cells beyond move
// on by that count.
void TestSplitCells::pieces()
{
    QFETCH(bool, byDelimiter);
    QFETCH(QString, argument);
    QFETCH(QString, text);
    QFETCH(QStringList, pieces);

    int const extra = std::max(int(pieces.size()) - 1, 0);
    QStringList cells = pieces;
    while (cells.size() < extra + 1)
        cells << QString();
    const QStringList empties(extra, QString());

    for (bool const horizontal : {true, false}) {
        auto model =
            UndoTest::make(horizontal ? QStringList {"h|k|z", text + "|k1|z1"} : QStringList {text + "|k", "n|m"});
        UndoTest::select(*model, horizontal ? QStringLiteral("c1.0*") : QStringLiteral("c0.0*"));
        const QStringList after = UndoTest::roundTrip(*model, splitCommand(*model, horizontal, byDelimiter, argument));

        QStringList expected;
        if (horizontal) {
            expected << (QStringList {"h"} + empties + QStringList {"k", "z"}).join(QLatin1Char('|'));
            expected << (cells + QStringList {"k1", "z1"}).join(QLatin1Char('|'));
        } else {
            for (qsizetype k = 0; k < cells.size(); ++k)
                expected << cells[k] + (k == 0 ? QStringLiteral("|k") : QStringLiteral("|"));
            expected << QStringLiteral("n|m");
        }
        QCOMPARE(after.mid(0, expected.size()), expected);
        QCOMPARE(model->rowCountRaw(), horizontal ? 2 : 2 + extra);
        QCOMPARE(model->columnCountRaw(), horizontal ? 3 + extra : 2);
        QVERIFY(after.contains(QStringLiteral("selection %1").arg(horizontal ? "c1.0*" : "c0.0*")));
    }
}

// Column 1 holds "a,b,c" and "d", column 3 "x,y": column 1 gets two new
// columns and column 3 one. A filter on old column 4 moves to column 7; a
// row filter's exceptions (columns) move with their columns.
void TestSplitCells::exampleWithFilters()
{
    auto model = UndoTest::make({"p|a,b,c|q|x,y|r", "s|d|t|u|v"});
    FilterData on_row = UndoTest::filter(RangeType::ROW, 1, QStringLiteral("#.*"));
    on_row.violation_list = {2, 4};
    model->setAndApplyFilterList({UndoTest::filter(RangeType::COLUMN, 0, QStringLiteral("#.")), on_row,
                                  UndoTest::filter(RangeType::COLUMN, 4, QStringLiteral("r|v"))});
    model->row_sort_data = rowMark;
    model->col_sort_data = colMark;
    UndoTest::select(*model, QStringLiteral("c0.1* c1.1 c0.3"));
    const QString before = formatRanges(model->selection);

    const QStringList after = UndoTest::roundTrip(*model, splitCommand(*model, true, true, QStringLiteral(",")));
    QCOMPARE(after.mid(0, 2), QStringList({"p|a|b|c|q|x|y|r", "s|d|||t|u||v"}));
    QVERIFY(after.contains(QStringLiteral("filters k0='#.' except[]; r1='#.*' except[4 7]; k7='r|v' except[]")));
    QCOMPARE(model->row_sort_data, (SortData {SortType::NONE, Axis::HORIZONTAL, -1}));
    QCOMPARE(model->col_sort_data, colMark);

    // The split cells, at their columns' new places.
    QCOMPARE(model->mainCell.row, 0);
    QCOMPARE(model->mainCell.col, 1);
    for (auto const& [row, col] : {std::pair {0, 1}, {1, 1}, {0, 5}})
        QVERIFY(model->isCellSelected(row, col));
    QVERIFY(!model->isCellSelected(0, 3));

    QUndoStack stack;
    UndoTest::select(*model, before);
    UndoTest::push(stack, splitCommand(*model, true, true, QStringLiteral("X")));
    stack.undo();
    QCOMPARE(formatRanges(model->selection), before);
}

// Hidden columns between and beyond the split: the filters and the hidden
// list stay on the columns whose cells they named.
void TestSplitCells::concealedColumnsAndFiltersStayOnTheirCells()
{
    auto model = UndoTest::grid(3, 8);
    model->tableData.setValueRaw(1, 1, QStringLiteral("a,b,c"), false);
    model->setAndApplyFilterAndHiddenArraysList({UndoTest::filter(RangeType::COLUMN, 2, QStringLiteral("#.")),
                                                 UndoTest::filter(RangeType::COLUMN, 5, QStringLiteral("#.")),
                                                 UndoTest::filter(RangeType::COLUMN, 7, QStringLiteral("#."))},
                                                {}, {2, 6});
    UndoTest::select(*model, QStringLiteral("c1.1*"));
    const QStringList texts = filteredTexts(*model);
    QCOMPARE(texts, QStringList({"r0c2", "r0c5", "r0c7"}));

    UndoTest::roundTrip(*model, splitCommand(*model, true, true, QStringLiteral(",")));
    QCOMPARE(model->columnCountRaw(), 10);
    QCOMPARE(filteredTexts(*model), texts);
    // The new columns follow the split column directly, before the hidden
    // column that followed it.
    QCOMPARE(access(*model).hidden_cols(), (std::vector<int> {4, 8}));
    QCOMPARE(model->tableData.getValueModel(1, 1).toString(), QStringLiteral("a"));
    QCOMPARE(model->tableData.getValueModel(1, 3).toString(), QStringLiteral("c"));
    QCOMPARE(model->tableData.getValueModel(0, 4).toString(), QStringLiteral("r0c3"));
}

// New rows go under the split row; filters on rows below it and the column
// filters' exceptions (rows) move down, the column filters stay.
void TestSplitCells::verticalShiftsRowFilters()
{
    auto model = UndoTest::make({"h|k", "a;b;c|x", "d|y", "e|z"});
    FilterData on_column = UndoTest::filter(RangeType::COLUMN, 1, QStringLiteral("#.*"));
    on_column.violation_list = {1, 3};
    model->setAndApplyFilterList({on_column, UndoTest::filter(RangeType::ROW, 3, QStringLiteral("#.*"))});
    model->row_sort_data = rowMark;
    model->col_sort_data = colMark;
    UndoTest::select(*model, QStringLiteral("c1.0*"));

    const QStringList after = UndoTest::roundTrip(*model, splitCommand(*model, false, true, QStringLiteral(";")));
    QCOMPARE(after.mid(0, 6), QStringList({"h|k", "a|x", "b|", "c|", "d|y", "e|z"}));
    QVERIFY(after.contains(QStringLiteral("filters k1='#.*' except[1 5]; r5='#.*' except[]")));
    QCOMPARE(model->row_sort_data, rowMark);
    QCOMPARE(model->col_sort_data, (SortData {SortType::NONE, Axis::VERTICAL, -1}));
}

// Many split rows get their new rows in one pass; the filters, the hidden
// rows and the concealment follow them as they do one split row at a time.
void TestSplitCells::verticalSplitOfManyRows()
{
    int const rows = SplitCellsCommand::rowListThreshold + 4;
    QStringList lines {QStringLiteral("h|k")};
    for (int i = 1; i <= rows; ++i)
        lines << QStringLiteral("v%1;w%1|x%1").arg(i);
    auto model = UndoTest::make(lines);
    FilterData on_column = UndoTest::filter(RangeType::COLUMN, 1, QStringLiteral("#.*"));
    on_column.violation_list = {7, rows};
    model->setAndApplyFilterAndHiddenArraysList(
        {on_column, UndoTest::filter(RangeType::ROW, 10, QStringLiteral("#.*"))}, {rows}, {});
    UndoTest::select(*model, QStringLiteral("k1.0*0"));

    const QStringList after = UndoTest::roundTrip(*model, splitCommand(*model, false, true, QStringLiteral(";")));
    QStringList expected {QStringLiteral("h|k")};
    for (int i = 1; i < rows; ++i)
        expected << QStringLiteral("v%1|x%1").arg(i) << QStringLiteral("w%1|").arg(i);
    // The hidden row was not selected: it stays whole, below the new rows.
    expected << QStringLiteral("v%1;w%1|x%1").arg(rows);
    QCOMPARE(after.mid(0, expected.size()), expected);
    int const last = 2 * rows - 1;
    QVERIFY(after.contains(QStringLiteral("filters k1='#.*' except[13 %1]; r19='#.*' except[]").arg(last)));
    QVERIFY(after.contains(QStringLiteral("hidden rows %1").arg(last)));
    QVERIFY(after.contains(QStringLiteral("concealed rows %1").arg(last)));
    QCOMPARE(model->rowCountModel(), last);
    QCOMPARE(model->rowCount(), last);
}

void TestSplitCells::wholeTableSelectsOldColumns()
{
    auto model = UndoTest::make({"a,b|c|d,e,f", "g|h|i"});
    UndoTest::select(*model, QStringLiteral("t0.0*1.2"));
    const QStringList after = UndoTest::roundTrip(*model, splitCommand(*model, true, true, QStringLiteral(",")));
    QCOMPARE(after.mid(0, 2), QStringList({"a|b|c|d|e|f", "g||h|i||"}));
    QCOMPARE(formatRanges(model->selection), QStringLiteral("k0.0 k0.2 k0.3*1"));
}

// "Split Selected Cells Horizontally, Move Rest of Row Right": the rest of
// the row is moved first, then the pieces are written over the cells to the
// right. Undoing the macro restores the whole row and the table's size.
void TestSplitCells::withoutInsertionWithinTheMacro()
{
    auto model = UndoTest::make({"a,b|x|y", "c|d|e"});
    const QStringList before = UndoTest::snapshot(*model);
    UndoTest::select(*model, QStringLiteral("c0.0*"));

    QUndoStack stack;
    stack.beginMacro(QStringLiteral("Split Selected Cells Horizontally, Move Rest of Row Right"));
    RangeVector moved = UndoTest::parseRanges(QStringLiteral("c0.1 c0.2 c0.3"));
    moved[0].value = QString();
    moved[1].value = QStringLiteral("x");
    moved[2].value = QStringLiteral("y");
    UndoTest::push(stack, new SetModelDataCommand(model.get(), moved, false, true));
    UndoTest::push(stack, splitCommand(*model, true, true, QStringLiteral(","), false));
    stack.endMacro();
    QCOMPARE(UndoTest::rawCells(*model), QStringList({"a|b|x|y", "c|d|e|"}));

    stack.undo();
    QCOMPARE(UndoTest::snapshot(*model).mid(0, 3), before.mid(0, 3));
}

// Without insertion the pieces may reach past the last column; undo takes
// the columns they added away again.
void TestSplitCells::withoutInsertionPastTheEnd()
{
    auto model = UndoTest::make({"x|a,b,c", "y|d"});
    UndoTest::select(*model, QStringLiteral("c0.1*"));
    const QStringList after = UndoTest::roundTrip(*model, splitCommand(*model, true, true, QStringLiteral(","), false));
    QCOMPARE(after.mid(0, 2), QStringList({"x|a|b|c", "y|d||"}));
    QCOMPARE(model->columnCountRaw(), 4);
}

QTEST_MAIN(TestSplitCells)
#include "tst_splitcells.moc"
