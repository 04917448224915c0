#include <random>

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include "duplicatecolscommand.h"
#include "duplicaterowscommand.h"
#include "insertcolscommand.h"
#include "insertrowscommand.h"
#include "modeltestaccess.h"
#include "undotestutil.h"

using UndoTest::formatRanges;
using UndoTest::parseRanges;

namespace {

using UndoTest::colMark;
using UndoTest::rowMark;

enum Kind { INSERT_ROWS, INSERT_COLS, DUPLICATE_ROWS, DUPLICATE_COLS };

TableUndoCommand* makeCommand(Kind kind, TableModel* model, RangeVector const& cells, int count, bool before,
                              bool select)
{
    switch (kind) {
    case INSERT_ROWS:
        return new InsertRowsCommand(model, cells, count, before, select);
    case INSERT_COLS:
        return new InsertColsCommand(model, cells, count, before, select);
    case DUPLICATE_ROWS:
        return new DuplicateRowsCommand(model, cells, count, before, select);
    case DUPLICATE_COLS:
        return new DuplicateColsCommand(model, cells, count, before, select);
    }
    return nullptr;
}

bool isRowKind(Kind kind)
{
    return kind == INSERT_ROWS || kind == DUPLICATE_ROWS;
}

// The stored cells expected of a rows x cols grid after lines were added:
// each word names the original line now at that place, "_" an empty line.
QStringList expectedCells(Kind kind, QString const& layout, int rows, int cols)
{
    const QStringList words = layout.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList lines;
    int const out_rows = isRowKind(kind) ? int(words.size()) : rows;
    int const out_cols = isRowKind(kind) ? cols : int(words.size());
    for (int r = 0; r < out_rows; ++r) {
        QStringList cells;
        for (int c = 0; c < out_cols; ++c) {
            QString const& word = words[isRowKind(kind) ? r : c];
            if (word == QLatin1String("_"))
                cells << QString();
            else if (isRowKind(kind))
                cells << QStringLiteral("r%1c%2").arg(word.toInt()).arg(c);
            else
                cells << QStringLiteral("r%1c%2").arg(r).arg(word.toInt());
        }
        lines << cells.join(QLatin1Char('|'));
    }
    return lines;
}

// The stored bytes of every raw row, cell by cell, with the number of cells
// each row holds: what a save writes and an undo must give back.
QStringList storedBytes(TableModel const& model)
{
    QStringList out;
    for (int row = 0; row < model.rowCountRaw(); ++row) {
        std::vector<std::vector<char>> cells;
        model.tableData.getRow(cells, row, false, GetRowColMaskType::ALL, {});
        QStringList line;
        for (auto const& cell : cells)
            line << QString::fromLatin1(QByteArray(cell.data(), qsizetype(cell.size())).toHex());
        out << QStringLiteral("%1:").arg(cells.size()) + line.join(QLatin1Char('|'));
    }
    return out;
}

// The table's state apart from its selection, sort marks and displayed
// size (which follow the selection), with the filters in a fixed order.
QStringList tableState(TableModel const& model)
{
    QStringList out = storedBytes(model);
    out << QStringLiteral("size raw %1x%2 model %3x%4")
               .arg(model.rowCountRaw())
               .arg(model.columnCountRaw())
               .arg(model.rowCountModel())
               .arg(model.columnCountModel());
    QStringList snapshot = UndoTest::snapshot(model);
    for (QString const& line : snapshot) {
        if (line.startsWith(QLatin1String("hidden ")) || line.startsWith(QLatin1String("concealed ")))
            out << line;
    }
    QStringList filters;
    for (FilterData const& filter : model.filter_list)
        filters << UndoTest::formatFilter(filter);
    filters.sort();
    out << QStringLiteral("filters ") + filters.join(QStringLiteral("; "));
    return out;
}

// What the row commands did before they learnt the one pass, on a twin
// table: a block inserted at each point, the last first, then each block
// filled with copies of its selected row, one copy at a time.
void insertRowsOneByOne(TableModel& model, RangeVector const& cells, int count, bool before, bool copies)
{
    std::vector<int> selected;
    model.getOrderedSetOfRows(selected, cells, RangeIndexType::MODEL);
    std::vector<int> points;
    std::vector<std::pair<int, int>> placed; // selected row, its row after
    int shift = 0;
    for (int row : selected) {
        if (row < 0)
            continue;
        if (before)
            shift += count;
        placed.emplace_back(row, row + shift);
        points.push_back(before ? row : row + 1);
        if (!before)
            shift += count;
    }
    for (auto it = points.rbegin(); it != points.rend(); ++it)
        model.insertRows(*it, count, QModelIndex());
    if (!copies)
        return;
    for (auto const& [row, now] : placed) {
        for (int k = 1; k <= count; ++k)
            model.duplicateRow(now, before ? -k : k);
    }
}

// The same for the column commands: a block inserted at each point, the
// last first, then each block filled with copies of its selected column.
// Gives the points, where the undo takes the blocks out again.
std::vector<int> insertColsOneByOne(TableModel& model, RangeVector const& cells, int count, bool before, bool copies)
{
    std::vector<int> selected;
    model.getOrderedSetOfCols(selected, cells, RangeIndexType::MODEL);
    std::vector<int> points;
    std::vector<std::pair<int, int>> placed; // selected column, its column after
    int shift = 0;
    for (int col : selected) {
        if (col < 0)
            continue;
        if (before)
            shift += count;
        placed.emplace_back(col, col + shift);
        points.push_back(before ? col : col + 1);
        if (!before)
            shift += count;
    }
    for (auto it = points.rbegin(); it != points.rend(); ++it)
        model.insertColumns(*it, count, QModelIndex());
    if (!copies)
        return points;
    for (auto const& [col, now] : placed) {
        for (int k = 1; k <= count; ++k)
            model.duplicateColumn(now, before ? -k : k);
    }
    return points;
}

// Empty when the lists are equal, else the first line that differs.
QString firstDifference(QStringList const& actual, QStringList const& expected)
{
    for (qsizetype i = 0; i < std::max(actual.size(), expected.size()); ++i) {
        QString const a = i < actual.size() ? actual[i] : QStringLiteral("(none)");
        QString const e = i < expected.size() ? expected[i] : QStringLiteral("(none)");
        if (a != e)
            return QStringLiteral("line %1: %2, expected %3").arg(i).arg(a, e);
    }
    return QString();
}

// A ragged table of rows x width cells: some rows shorter, some cells empty.
QStringList raggedLines(std::mt19937& random, int rows, int width_at_most = 4)
{
    QStringList lines;
    for (int row = 0; row < rows; ++row) {
        QStringList cells;
        int const width = int(random() % unsigned(width_at_most + 1));
        for (int col = 0; col < width; ++col)
            cells << (random() % 4 == 0 ? QString() : QStringLiteral("r%1c%2").arg(row).arg(col));
        lines << cells.join(QLatin1Char('|'));
    }
    return lines;
}

// A scattered selection in the model tests' notation: cells, whole rows,
// whole columns from a row on, blocks with and without an end, the last row
// among them now and then; one range holds the main cell, or none.
QString randomSelection(std::mt19937& random, int rows, int cols)
{
    QStringList words;
    int const ranges = 1 + int(random() % 4);
    int const main = int(random() % (ranges + 1));
    for (int i = 0; i < ranges; ++i) {
        int const row = random() % 5 == 0 ? rows - 1 : int(random() % unsigned(rows));
        int const col = int(random() % unsigned(cols));
        bool const marked = i == main;
        switch (random() % 5) {
        case 0:
        case 1:
            words << QStringLiteral("c%1.%2").arg(row).arg(col) + (marked ? QStringLiteral("*") : QString());
            break;
        case 2:
            words << QStringLiteral("r%1.0").arg(row) + (marked ? QStringLiteral("*%1").arg(col) : QString());
            break;
        case 3:
            words << QStringLiteral("k%1.%2").arg(row).arg(col) + (marked ? QStringLiteral("*0") : QString());
            break;
        default: {
            int const end = row + int(random() % 4);
            words << QStringLiteral("t%1.0").arg(row)
                    + (random() % 2 ? QStringLiteral("-%1.%2").arg(end).arg(cols - 1) : QString())
                    + (marked ? QStringLiteral("*0.0") : QString());
            break;
        }
        }
    }
    return words.join(QLatin1Char(' '));
}

} // namespace

class TestInsertDuplicate : public QObject {
    Q_OBJECT

private slots:
    void pushUndoRedo_data();
    void pushUndoRedo();
    void filtersAndHiddenLinesFollowTheirLines_data();
    void filtersAndHiddenLinesFollowTheirLines();
    void savesAfterEachEdit();
    void rowsMatchTheBlockByBlockInsertion_data();
    void rowsMatchTheBlockByBlockInsertion();
    void colsMatchTheBlockByBlockInsertion_data();
    void colsMatchTheBlockByBlockInsertion();
};

void TestInsertDuplicate::pushUndoRedo_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("cells");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("before");
    QTest::addColumn<bool>("select");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("selection");

    QTest::newRow("rows before two cells")
        << int(INSERT_ROWS) << "c2.1* c5.1" << 1 << true << true << "0 1 _ 2 3 4 _ 5 6 7"
        << "c2.1* c6.1";
    QTest::newRow("rows after, three") << int(INSERT_ROWS) << "c4.2*" << 3 << false << true << "0 1 2 3 4 _ _ _ 5 6 7"
                                       << "c7.2*";
    QTest::newRow("cols before keep the old column")
        << int(INSERT_COLS) << "c1.3*" << 2 << true << true << "0 1 2 _ _ 3 4"
        << "c1.5*";
    QTest::newRow("cols after") << int(INSERT_COLS) << "c1.3*" << 2 << false << true << "0 1 2 3 _ _ 4"
                                << "c1.5*";
    QTest::newRow("rows before a whole column")
        << int(INSERT_ROWS) << "k2.1*3" << 1 << true << true << "0 1 _ 2 _ 3 _ 4 _ 5 _ 6 _ 7"
        << "c2.1 c4.1 c6.1 c8.1* c10.1 c12.1";
    QTest::newRow("rows before a whole column without the main cell")
        << int(INSERT_ROWS) << "k5.1" << 1 << true << true << "0 1 2 3 4 _ 5 _ 6 _ 7"
        << "c5.1* c7.1 c9.1";
    QTest::newRow("cols before a whole row") << int(INSERT_COLS) << "r2.1*2" << 1 << true << true << "0 _ 1 _ 2 _ 3 _ 4"
                                             << "c2.2 c2.4 c2.6* c2.8";
    QTest::newRow("rows after the whole table")
        << int(INSERT_ROWS) << "t5.0*1.2" << 1 << false << true << "0 1 2 3 4 5 _ 6 _ 7 _"
        << "r6.0 r8.0*2 r10.0";
    QTest::newRow("cols before the whole table")
        << int(INSERT_COLS) << "t0.3*0.1" << 1 << true << true << "0 1 2 _ 3 _ 4"
        << "k0.4 k0.6*0";
    QTest::newRow("main cell on the later of two cells")
        << int(INSERT_ROWS) << "c2.1 c5.1*" << 1 << true << true << "0 1 _ 2 3 4 _ 5 6 7"
        << "c2.1 c6.1*";
    QTest::newRow("no main cell: the last range gets it")
        << int(INSERT_ROWS) << "c2.1 c5.1" << 1 << true << true << "0 1 _ 2 3 4 _ 5 6 7"
        << "c2.1 c6.1*";
    QTest::newRow("select flag clear") << int(INSERT_COLS) << "k0.2" << 1 << true << false << "0 1 _ 2 3 4"
                                       << "c6.4*";
    QTest::newRow("no cells") << int(INSERT_ROWS) << "" << 1 << true << false << "0 1 2 3 4 5 6 7"
                              << "c6.4*";

    QTest::newRow("duplicate rows after")
        << int(DUPLICATE_ROWS) << "c1.0* c3.0" << 1 << false << true << "0 1 1 2 3 3 4 5 6 7"
        << "c2.0* c5.0";
    QTest::newRow("duplicate three before")
        << int(DUPLICATE_ROWS) << "c2.1*" << 3 << true << true << "0 1 2 2 2 2 3 4 5 6 7"
        << "c2.1*";
    // The copies are selected also with the select flag clear.
    QTest::newRow("duplicate cols after, select clear")
        << int(DUPLICATE_COLS) << "c0.1* c0.3" << 1 << false << false << "0 1 1 2 3 3 4"
        << "c0.2* c0.5";
    QTest::newRow("duplicate cols of a whole row, two after")
        << int(DUPLICATE_COLS) << "r1.3*1" << 2 << false << true << "0 1 2 3 3 3 4 4 4"
        << "c1.5 c1.8*";
}

void TestInsertDuplicate::pushUndoRedo()
{
    QFETCH(int, kind);
    QFETCH(QString, cells);
    QFETCH(int, count);
    QFETCH(bool, before);
    QFETCH(bool, select);
    QFETCH(QString, layout);
    QFETCH(QString, selection);

    auto model = UndoTest::grid(8, 5);
    // The view builds its commands from the selection.
    UndoTest::select(*model, select ? cells : QStringLiteral("c6.4*"));
    model->row_sort_data = rowMark;
    model->col_sort_data = colMark;
    const QStringList before_push = UndoTest::snapshot(*model);

    QUndoStack stack;
    TableUndoCommand* command = makeCommand(Kind(kind), model.get(), parseRanges(cells), count, before, select);
    static char const* const names[] = {"InsertRowsCommand", "InsertColsCommand", "DuplicateRowsCommand",
                                        "DuplicateColsCommand"};
    QCOMPARE(command->text(), QString::fromLatin1(names[kind]));
    // Nothing changes before the push.
    QCOMPARE(UndoTest::snapshot(*model), before_push);
    QVERIFY(UndoTest::push(stack, command));

    QCOMPARE(UndoTest::rawCells(*model), expectedCells(Kind(kind), layout, 8, 5));
    QCOMPARE(formatRanges(model->selection), selection);
    QCOMPARE(model->row_sort_data, (SortData {SortType::NONE, Axis::HORIZONTAL, -1}));
    QCOMPARE(model->col_sort_data, (SortData {SortType::NONE, Axis::VERTICAL, -1}));
    const QStringList after_push = UndoTest::snapshot(*model);

    stack.undo();
    if (!select && (Kind(kind) == DUPLICATE_ROWS || Kind(kind) == DUPLICATE_COLS)) {
        // A duplicate's undo selects its cells whatever the select flag.
        QCOMPARE(formatRanges(model->selection), cells);
        UndoTest::select(*model, QStringLiteral("c6.4*"));
    }
    QCOMPARE(UndoTest::snapshot(*model), before_push);
    stack.redo();
    QCOMPARE(UndoTest::snapshot(*model), after_push);
}

void TestInsertDuplicate::filtersAndHiddenLinesFollowTheirLines_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("cells");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("before");
    QTest::addColumn<QString>("filters");
    QTest::addColumn<QString>("hiddenRows");
    QTest::addColumn<QString>("hiddenCols");
    QTest::addColumn<QString>("concealedRows");

    // The table hides raw row 3 and raw column 4, and its column filter
    // conceals raw row 6; model rows 0..5 are raw rows 0 1 2 4 5 7.
    //
    // Model row 2 is raw row 2: the block goes in before the hidden row, and
    // the row filter on that concealed row moves with it.
    QTest::newRow("rows before a concealed row")
        << int(INSERT_ROWS) << "c2.0*" << 1 << true << "k0='#^(?!r6)' except[8]; r4='#^(?!x)' except[]"
        << "4"
        << "4"
        << "4 7";
    // Model row 4 is raw row 5: the hidden row stays above the blocks.
    QTest::newRow("rows after") << int(INSERT_ROWS) << "c3.0*" << 2 << false
                                << "k0='#^(?!r6)' except[9]; r3='#^(?!x)' except[]"
                                << "3"
                                << "4"
                                << "3 8";
    QTest::newRow("cols before") << int(INSERT_COLS) << "c0.0*" << 1 << true
                                 << "k1='#^(?!r6)' except[7]; r3='#^(?!x)' except[]"
                                 << "3"
                                 << "5"
                                 << "3 6";
    // Model row 3 is raw row 4: the concealed row 3 stays before it.
    QTest::newRow("duplicate rows after")
        << int(DUPLICATE_ROWS) << "c2.0*" << 1 << false << "k0='#^(?!r6)' except[8]; r3='#^(?!x)' except[]"
        << "3"
        << "4"
        << "3 7";
}

void TestInsertDuplicate::filtersAndHiddenLinesFollowTheirLines()
{
    QFETCH(int, kind);
    QFETCH(QString, cells);
    QFETCH(int, count);
    QFETCH(bool, before);
    QFETCH(QString, filters);
    QFETCH(QString, hiddenRows);
    QFETCH(QString, hiddenCols);
    QFETCH(QString, concealedRows);

    auto model = UndoTest::grid(8, 5);
    FilterData column_filter = UndoTest::filter(RangeType::COLUMN, 0, QStringLiteral("#^(?!r6)"));
    column_filter.violation_list = {7};
    model->setAndApplyFilterAndHiddenArraysList(
        {column_filter, UndoTest::filter(RangeType::ROW, 3, QStringLiteral("#^(?!x)"))}, {3}, {4});
    const QStringList initial = UndoTest::snapshot(*model);
    QVERIFY(initial.contains(QStringLiteral("concealed rows 3 6")));
    UndoTest::select(*model, cells);
    const QStringList before_push = UndoTest::snapshot(*model);

    QUndoStack stack;
    QVERIFY(UndoTest::push(stack, makeCommand(Kind(kind), model.get(), parseRanges(cells), count, before, true)));
    const QStringList after_push = UndoTest::snapshot(*model);
    QVERIFY2(after_push.contains(QStringLiteral("filters ") + filters), qPrintable(after_push.join('\n')));
    QVERIFY2(after_push.contains(QStringLiteral("hidden rows ") + hiddenRows), qPrintable(after_push.join('\n')));
    QVERIFY2(after_push.contains(QStringLiteral("hidden cols ") + hiddenCols), qPrintable(after_push.join('\n')));
    QVERIFY2(after_push.contains(QStringLiteral("concealed rows ") + concealedRows), qPrintable(after_push.join('\n')));

    // Evaluating the lists again conceals exactly what the edit left
    // concealed: the lines the user hid and filtered, nothing else.
    model->setAndApplyFilterAndHiddenArraysList(model->filter_list, access(*model).hidden_rows(),
                                                access(*model).hidden_cols());
    QCOMPARE(UndoTest::snapshot(*model), after_push);

    stack.undo();
    QCOMPARE(UndoTest::snapshot(*model), before_push);
    stack.redo();
    QCOMPARE(UndoTest::snapshot(*model), after_push);
}

void TestInsertDuplicate::savesAfterEachEdit()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("t.csv"));
    const QByteArray original("a,b\nc,d\ne,f\n");
    auto model = UndoTest::loadFile(path, original);
    QVERIFY(model);
    model->setSaveAfterEachEdit(true);
    UndoTest::select(*model, QStringLiteral("c1.0*"));

    QUndoStack stack;
    QVERIFY(UndoTest::push(stack, new DuplicateRowsCommand(model.get(), model->selection, 1, false, true)));
    QCOMPARE(UndoTest::readFile(path), QByteArray("a,b\nc,d\nc,d\ne,f\n"));
    stack.undo();
    QCOMPARE(UndoTest::readFile(path), original);
    QVERIFY(UndoTest::push(stack, new InsertColsCommand(model.get(), model->selection, 1, true, true)));
    QCOMPARE(UndoTest::readFile(path), QByteArray(",a,b\n,c,d\n,e,f\n"));
    stack.undo();
    QCOMPARE(UndoTest::readFile(path), original);
}

void TestInsertDuplicate::rowsMatchTheBlockByBlockInsertion_data()
{
    QTest::addColumn<int>("seed");
    for (int seed = 1; seed <= 100; ++seed)
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
}

// The row commands' inserts, on scattered selections over a ragged table
// with hidden and filtered rows, give the same stored bytes, sizes, hidden
// and concealed rows and filters as inserting block by block; undo gives
// back exactly the table (and selection) from before, redo the one after.
void TestInsertDuplicate::rowsMatchTheBlockByBlockInsertion()
{
    QFETCH(int, seed);
    std::mt19937 random {unsigned(seed)};
    int const rows = 6 + int(random() % 20);
    const QStringList lines = raggedLines(random, rows);
    std::vector<int> hidden;
    for (int row = 0; row < rows; ++row) {
        if (random() % 6 == 0)
            hidden.push_back(row);
    }
    // A column filter that conceals the rows whose first cell starts with
    // "r<digit>", but keeps one of them shown as an exception, and a row
    // filter that conceals nothing.
    int const digit = int(random() % 10);
    FilterData column_filter = UndoTest::filter(RangeType::COLUMN, 0, QStringLiteral("#^(?!r%1c)").arg(digit));
    column_filter.violation_list = {int(random() % unsigned(rows))};
    const std::vector<FilterData> filters {
        column_filter, UndoTest::filter(RangeType::ROW, int(random() % unsigned(rows)), QStringLiteral("#^(?!zz)"))};
    bool const with_filters = random() % 3 != 0;
    int const buffer = random() % 4 == 0 ? 2 : 0;

    auto make = [&] {
        auto model = UndoTest::make(lines);
        model->setAndApplyFilterAndHiddenArraysList(with_filters ? filters : std::vector<FilterData>(), hidden, {});
        if (buffer > 0)
            model->setNumBufferRows(buffer);
        return model;
    };
    auto model = make();
    auto twin = make();
    bool const copies = random() % 2 == 0;
    // Inserts name a buffer row past the data now and then. Copies of such
    // a row are left out: they grow the stored table, and the undo of that
    // (block by block as well) leaves it grown.
    int const shown_rows = buffer > 0 && !copies ? model->rowCount() : std::max(model->rowCountModel(), 1);
    const QString cells = randomSelection(random, shown_rows, 4);
    int const count = 1 + int(random() % 3);
    bool const before = random() % 2 == 0;
    const QString what = QStringLiteral("%1 %2 x%3 %4 over [%5]")
                             .arg(copies ? QStringLiteral("duplicate") : QStringLiteral("insert"))
                             .arg(before ? QStringLiteral("before") : QStringLiteral("after"))
                             .arg(count)
                             .arg(cells)
                             .arg(lines.join(QStringLiteral(" / ")));

    // The display covers the selection, as after any selection in the view.
    UndoTest::select(*model, cells);
    model->enforceTableSize();
    UndoTest::select(*twin, cells);
    twin->enforceTableSize();
    const QStringList before_push = UndoTest::snapshot(*model) + storedBytes(*model);
    const QStringList stored_before = storedBytes(*model);
    TableUndoCommand* command =
        makeCommand(copies ? DUPLICATE_ROWS : INSERT_ROWS, model.get(), parseRanges(cells), count, before, true);
    QUndoStack stack;
    QVERIFY(UndoTest::push(stack, command));
    insertRowsOneByOne(*twin, parseRanges(cells), count, before, copies);
    QString difference = firstDifference(tableState(*model), tableState(*twin));
    QVERIFY2(difference.isEmpty(), qPrintable(what + QStringLiteral(": ") + difference));
    const QStringList after_push = UndoTest::snapshot(*model) + storedBytes(*model);

    auto stateIs = [&](QStringList const& expected) {
        return firstDifference(UndoTest::snapshot(*model) + storedBytes(*model), expected);
    };
    stack.undo();
    difference = stateIs(before_push);
    QVERIFY2(difference.isEmpty(), qPrintable(what + QStringLiteral(" undone: ") + difference));
    stack.redo();
    difference = stateIs(after_push);
    QVERIFY2(difference.isEmpty(), qPrintable(what + QStringLiteral(" redone: ") + difference));
    stack.undo();
    difference = stateIs(before_push);
    QVERIFY2(difference.isEmpty(), qPrintable(what + QStringLiteral(" undone again: ") + difference));
}

void TestInsertDuplicate::colsMatchTheBlockByBlockInsertion_data()
{
    rowsMatchTheBlockByBlockInsertion_data();
}

// The column commands' inserts, on scattered selections over a ragged table
// with hidden and filtered columns, give the same stored bytes (and cells a
// row holds), sizes, hidden and concealed columns and filters as inserting
// block by block; undo gives back exactly the table (and selection) from
// before, redo the one after.
void TestInsertDuplicate::colsMatchTheBlockByBlockInsertion()
{
    QFETCH(int, seed);
    std::mt19937 random {unsigned(seed)};
    int const rows = 3 + int(random() % 8);
    int const width = 3 + int(random() % 10);
    const QStringList lines = raggedLines(random, rows, width);
    int const cols =
        1 + std::max<int>(0, int(std::max_element(lines.begin(), lines.end(), [](QString const& a, QString const& b) {
                                     return a.count(QLatin1Char('|')) < b.count(QLatin1Char('|'));
                                 })->count(QLatin1Char('|'))));
    std::vector<int> hidden;
    for (int col = 0; col < cols; ++col) {
        if (random() % 5 == 0)
            hidden.push_back(col);
    }
    // A row filter that conceals the columns whose cell in its row does not
    // end in "c<digit>", but keeps one of them shown as an exception, and a
    // column filter that conceals nothing.
    int const digit = int(random() % 10);
    FilterData row_filter =
        UndoTest::filter(RangeType::ROW, int(random() % unsigned(rows)), QStringLiteral("#c%1$").arg(digit));
    row_filter.violation_list = {int(random() % unsigned(cols))};
    const std::vector<FilterData> filters {
        row_filter, UndoTest::filter(RangeType::COLUMN, int(random() % unsigned(cols)), QStringLiteral("#^(?!zz)"))};
    bool const with_filters = random() % 3 != 0;
    int const buffer = random() % 4 == 0 ? 2 : 0;

    auto make = [&] {
        auto model = UndoTest::make(lines);
        model->setAndApplyFilterAndHiddenArraysList(with_filters ? filters : std::vector<FilterData>(), {}, hidden);
        if (buffer > 0)
            model->setNumBufferCols(buffer);
        return model;
    };
    auto model = make();
    auto twin = make();
    bool const copies = random() % 2 == 0;
    // Inserts name a buffer column past the data now and then; copies of such
    // a column are left out, as for rows.
    int const shown_cols = buffer > 0 && !copies ? model->columnCount() : std::max(model->columnCountModel(), 1);
    const QString cells = randomSelection(random, std::max(model->rowCountModel(), 1), shown_cols);
    int const count = 1 + int(random() % 3);
    bool const before = random() % 2 == 0;
    const QString what = QStringLiteral("%1 %2 x%3 %4 over [%5]")
                             .arg(copies ? QStringLiteral("duplicate") : QStringLiteral("insert"))
                             .arg(before ? QStringLiteral("before") : QStringLiteral("after"))
                             .arg(count)
                             .arg(cells)
                             .arg(lines.join(QStringLiteral(" / ")));

    UndoTest::select(*model, cells);
    model->enforceTableSize();
    UndoTest::select(*twin, cells);
    twin->enforceTableSize();
    const QStringList before_push = UndoTest::snapshot(*model) + storedBytes(*model);
    const QStringList stored_before = storedBytes(*model);
    TableUndoCommand* command =
        makeCommand(copies ? DUPLICATE_COLS : INSERT_COLS, model.get(), parseRanges(cells), count, before, true);
    QUndoStack stack;
    QVERIFY(UndoTest::push(stack, command));
    const std::vector<FilterData> twin_filters = twin->filter_list;
    const std::vector<int> points = insertColsOneByOne(*twin, parseRanges(cells), count, before, copies);
    QString difference = firstDifference(tableState(*model), tableState(*twin));
    QVERIFY2(difference.isEmpty(), qPrintable(what + QStringLiteral(": ") + difference));
    const QStringList after_push = UndoTest::snapshot(*model) + storedBytes(*model);
    // Copying a column into a new one fills every shorter row with empty
    // cells up to it, which taking the blocks out leaves (and the display as
    // wide): a duplicate's undo gives back every row's bytes and the cells it
    // held, which a file saved without trailing delimiters keeps, and leaves
    // the rest of the table as taking the blocks out block by block, then
    // putting the filter list from before back, does (blocks past the stored
    // columns take nothing out, though the filters moved for them). An
    // insert's undo gives back exactly the table and selection from before.
    QStringList before_undone;
    if (copies) {
        for (int point : points)
            twin->removeColumns(point, count, QModelIndex());
        twin->setFilterListDontApply(twin_filters);
        before_undone = tableState(*twin);
        QCOMPARE(twin->rowCountRaw(), int(stored_before.size()));
        for (qsizetype row = 0; row < stored_before.size(); ++row)
            before_undone[row] = stored_before[row];
    }
    auto stateIs = [&](QStringList const& expected) {
        return firstDifference(UndoTest::snapshot(*model) + storedBytes(*model), expected);
    };
    auto undoneStateIs = [&] {
        return copies ? firstDifference(tableState(*model), before_undone) : stateIs(before_push);
    };
    stack.undo();
    difference = undoneStateIs();
    QVERIFY2(difference.isEmpty(), qPrintable(what + QStringLiteral(" undone: ") + difference));
    stack.redo();
    difference = stateIs(after_push);
    QVERIFY2(difference.isEmpty(), qPrintable(what + QStringLiteral(" redone: ") + difference));
    stack.undo();
    difference = undoneStateIs();
    QVERIFY2(difference.isEmpty(), qPrintable(what + QStringLiteral(" undone again: ") + difference));
}

QTEST_MAIN(TestInsertDuplicate)
#include "tst_insertduplicate.moc"
