#include <algorithm>
#include <climits>
#include <map>
#include <set>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include "addresslimit.h"
#include "filledmodel.h"
#include "memoryguard.h"
#include "modeltestaccess.h"
#include "modeltestutil.h"
#include "tablemodel.h"

using ModelTest::formatRanges;
using ModelTest::parseRange;
using ModelTest::parseRanges;

namespace {

// The ranges in row, column, kind order, so that an expectation does not
// depend on the order the setters leave behind.
QString ordered(RangeVector ranges)
{
    std::stable_sort(ranges.begin(), ranges.end(), [](Range const& a, Range const& b) {
        if (a.row != b.row)
            return a.row < b.row;
        if (a.col != b.col)
            return a.col < b.col;
        return int(a.type) < int(b.type);
    });
    return formatRanges(ranges);
}

// Every cell of the displayed table and two lines beyond it that the
// selection holds, as "row.col" words.
QString selectedCells(TableModel& model)
{
    QStringList cells;
    for (int row = 0; row < model.rowCountModel() + 2; ++row) {
        for (int col = 0; col < model.columnCountModel() + 2; ++col) {
            if (model.isCellSelected(row, col))
                cells << QStringLiteral("%1.%2").arg(row).arg(col);
        }
    }
    return cells.join(QLatin1Char(' '));
}

QString sizeText(RangeSize const& size)
{
    return QStringLiteral("cells %1 rows %2 cols %3 rect %4x%5")
        .arg(size.num_cells)
        .arg(size.num_rows)
        .arg(size.num_cols)
        .arg(size.rect_rows)
        .arg(size.rect_cols);
}

// Whether a line or block with a set end leaves the cell out.
bool cutOut(Range const& r, int row, int col)
{
    auto listed = [](std::vector<int> const& list, int v) {
        return std::find(list.begin(), list.end(), v) != list.end();
    };
    if (r.type == RangeType::ROW)
        return listed(r.excluded_cols, col);
    if (r.type == RangeType::COLUMN)
        return listed(r.excluded_rows, row);
    for (std::size_t i = 0; i < r.excluded_rows.size() && i < r.excluded_cols.size(); ++i) {
        int const er = r.excluded_rows[i];
        int const ec = r.excluded_cols[i];
        if ((er == row && (ec == -1 || ec == col)) || (er == -1 && ec == col))
            return true;
    }
    return false;
}

// The inverse of the model's selection one range per cell or line, as the
// rule states it: lines and blocks with a set end become their cells; each
// line across that holds cells gets every free position from the first
// data line on as a cell; the lines of the axis not selected become lines
// from the first start of the selected ones; the positions before a line
// across become cells; the lines before a block become lines. The first
// range holds the main cell at its first cell.
RangeVector invertedCellByCell(TableModel& model, bool by_rows)
{
    int const rows = model.rowCountModel();
    int const cols = model.columnCountModel();
    int const first = by_rows ? model.numVisibleHeaderRows : model.getNumHeaderCols();
    int const end = by_rows ? rows : cols;
    std::map<int, std::set<int>> taken;
    std::set<int> lines;
    int lines_start = INT_MAX;
    RangeVector before;
    RangeVector blocks;
    auto cell = [&](int line, int at) {
        return by_rows ? Range(at, line, RangeIndexType::MODEL) : Range(line, at, RangeIndexType::MODEL);
    };
    auto line = [&](int index, int start) {
        Range r(by_rows ? RangeType::ROW : RangeType::COLUMN, RangeIndexType::MODEL);
        r.row = by_rows ? index : start;
        r.col = by_rows ? start : index;
        return r;
    };
    for (Range const& r : model.selection) {
        bool const bounded = (r.type == RangeType::ROW && r.end_col != INT_MAX)
            || (r.type == RangeType::COLUMN && r.end_row != INT_MAX) || isBoundedBlock(r);
        if (r.type == RangeType::CELL || bounded) {
            for (int row = r.row; row <= lastRowIn(r, rows); ++row) {
                for (int col = r.col; col <= lastColIn(r, cols); ++col) {
                    if (!cutOut(r, row, col))
                        taken[by_rows ? col : row].insert(by_rows ? row : col);
                }
            }
        } else if (r.type == (by_rows ? RangeType::ROW : RangeType::COLUMN)) {
            lines.insert(by_rows ? r.row : r.col);
            lines_start = std::min(lines_start, by_rows ? r.col : r.row);
        } else if (r.type == RangeType::TABLE) {
            blocks.push_back(r);
        } else {
            for (int at = first; at < (by_rows ? r.row : r.col); ++at)
                before.push_back(cell(by_rows ? r.col : r.row, at));
        }
    }
    std::stable_sort(before.begin(), before.end(),
                     [by_rows](Range const& a, Range const& b) { return by_rows ? a.col < b.col : a.row < b.row; });
    std::stable_sort(blocks.begin(), blocks.end(),
                     [by_rows](Range const& a, Range const& b) { return by_rows ? a.col < b.col : a.row < b.row; });
    RangeVector inverse;
    for (auto const& [across, positions] : taken) {
        for (int at = first; at < end; ++at) {
            if (!positions.count(at))
                inverse.push_back(cell(across, at));
        }
    }
    if (!lines.empty()) {
        for (int index = first; index < end; ++index) {
            if (!lines.count(index))
                inverse.push_back(line(index, lines_start));
        }
    }
    inverse.insert(inverse.end(), before.begin(), before.end());
    for (Range const& b : blocks) {
        for (int index = first; index < (by_rows ? b.row : b.col); ++index)
            inverse.push_back(line(index, by_rows ? b.col : b.row));
    }
    if (inverse.empty())
        return RangeVector {Range(0, 0, RangeIndexType::MODEL)};
    inverse.front().has_main_cell = true;
    inverse.front().main_cell_index = 0;
    return inverse;
}

// A model of `rows` x `cols` displayed cells (none stored) whose selection is
// `ranges` with the main cell taken from the marked range.
std::unique_ptr<TableModel> emptyModel(int rows, int cols, QString const& ranges)
{
    auto model = std::make_unique<TableModel>(false);
    model->setMinNumTableRows(rows);
    model->setMinNumTableCols(cols);
    RangeVector list = parseRanges(ranges);
    model->setSelection(list, true);
    return model;
}

// Runs the words of `steps` as keyboard-extension steps: U, D, L, R, with a
// trailing "B" for the block forms and a leading "!" for a step taken at the
// edge. Every step but the last must succeed.
bool runSteps(TableModel& model, QString const& steps, bool& shrank)
{
    const QStringList words = steps.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    bool result = true;
    for (qsizetype i = 0; i < words.size(); ++i) {
        QString w = words.at(i);
        bool const at_edge = w.startsWith(QLatin1Char('!'));
        if (at_edge)
            w.remove(0, 1);
        bool const by_block = w.endsWith(QLatin1Char('B'));
        shrank = false;
        switch (w.at(0).toLatin1()) {
        case 'U':
            result = model.selectUpOrDown(Direction::UP, at_edge, by_block, &shrank);
            break;
        case 'D':
            result = model.selectUpOrDown(Direction::DOWN, at_edge, by_block, &shrank);
            break;
        case 'L':
            result = model.selectLeftOrRight(Direction::LEFT, at_edge, by_block, &shrank);
            break;
        case 'R':
            result = model.selectLeftOrRight(Direction::RIGHT, at_edge, by_block, &shrank);
            break;
        default:
            qFatal("bad step");
        }
        if (i + 1 < words.size() && !result)
            return false;
    }
    return result;
}

} // namespace

class TestNavigation : public QObject {
    Q_OBJECT

private slots:
    void extend_data();
    void extend();
    void extendByBlock_data();
    void extendByBlock();
    void longExtensionIsOneBlock_data();
    void longExtensionIsOneBlock();
    void extendRefusesOtherAxis();
    void extendRefusedBySystemKeepsItsState();
    void extendStateResetBySetters();

    void moveRelative_data();
    void moveRelative();
    void moveRelativeSignalsAndLookup();
    void moveVerticallyAndHorizontally();
    void moveTakesTheRangesMainCell();

    void dragCorners();

    void edgeFinders_data();
    void edgeFinders();
    void leftmostOfEmptyTakesSelection();

    void sameShape_data();
    void sameShape();
    void relativeOfEmptyIsEmpty();

    void invert_data();
    void invert();
    void invertGivesBlocks_data();
    void invertGivesBlocks();
};

// ---- Keyboard extension -------------------------------------------------------------------

void TestNavigation::extend_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("shrank");
    QTest::addColumn<QString>("expected");

    // From the main cell (5, 2): down, down, down, up, up, up, up. Each row
    // checks the state after one more step.
    const QString start = QStringLiteral("c5.2*");
    QTest::newRow("down") << start << "D" << true << false << "c5.2* c6.2";
    QTest::newRow("down x3") << start << "D D D" << true << false << "c5.2* c6.2 c7.2 c8.2";
    QTest::newRow("down x3, up shrinks") << start << "D D D U" << true << true << "c5.2* c6.2 c7.2";
    QTest::newRow("down x3, up x2") << start << "D D D U U" << true << true << "c5.2* c6.2";
    QTest::newRow("down x3, up x3: main cell alone") << start << "D D D U U U" << true << true << "c5.2*";
    QTest::newRow("down x3, up x4: grows upwards") << start << "D D D U U U U" << true << false << "c4.2 c5.2*";

    QTest::newRow("up at the edge refused") << "c0.2*"
                                            << "!U" << false << false << "c0.2*";
    QTest::newRow("up block at the edge refused") << "c0.2*"
                                                  << "!UB" << false << false << "c0.2*";
    QTest::newRow("down at the edge allowed") << "c0.2*"
                                              << "!D" << true << false << "c0.2* c1.2";
    // The pop comes before the edge test.
    QTest::newRow("down, then up at the edge shrinks") << "c0.2*"
                                                       << "D !U" << true << true << "c0.2*";
    QTest::newRow("left at the edge refused") << "c3.0*"
                                              << "!L" << false << false << "c3.0*";
    QTest::newRow("right, then left at the edge shrinks") << "c3.0*"
                                                          << "R !L" << true << true << "c3.0*";

    // A step on the other axis starts over from the selection so far.
    QTest::newRow("right after downs extends every row")
        << start << "D D R" << true << false << "c5.2* c5.3 c6.2 c6.3 c7.2 c7.3";
    QTest::newRow("left after right pops") << start << "R R L" << true << true << "c5.2* c5.3";
    QTest::newRow("down after horizontal steps keeps their cells") << start << "R D U" << true << true << "c5.2* c5.3";

    QTest::newRow("row range extends as rows") << "r5.0*2"
                                               << "D" << true << false << "r5.0*2 r6.0";
    QTest::newRow("column range extends as columns") << "k0.2*5"
                                                     << "R R" << true << false << "k0.2*5 k0.3 k0.4";
    QTest::newRow("several base ranges each extend") << "c2.1* c2.4"
                                                     << "D" << true << false << "c2.1* c2.4 c3.1 c3.4";
    // A range that runs to the table's end already holds the rows below it;
    // a step towards its start adds one range over the lines stepped onto.
    QTest::newRow("column to the end, down adds nothing") << "k3.2*2"
                                                          << "D D" << true << false << "k3.2*2";
    QTest::newRow("column to the end, up adds the rows above") << "k3.2*2"
                                                               << "U U" << true << false << "k1.2-2 k3.2*2";
    QTest::newRow("column to the end, up then down pops") << "k3.2*2"
                                                          << "U D" << true << true << "k3.2*2";
    QTest::newRow("block to the end, up") << "t4.1*0.0"
                                          << "U" << true << false << "t3.1-3.2147483647 t4.1*0.0";
    QTest::newRow("row to the end, left adds the columns before") << "r5.3*0"
                                                                  << "L L" << true << false << "r5.1-2 r5.3*0";
    QTest::newRow("row to the end, right adds nothing") << "r5.3*0"
                                                        << "R" << true << false << "r5.3*0";
    QTest::newRow("stops at the last displayed row") << "c8.0*"
                                                     << "D D D" << true << false << "c8.0* c9.0";
    QTest::newRow("stops at the last displayed column") << "c1.4*"
                                                        << "R R" << true << false << "c1.4* c1.5";
}

void TestNavigation::extend()
{
    QFETCH(QString, start);
    QFETCH(QString, steps);
    QFETCH(bool, result);
    QFETCH(bool, shrank);
    QFETCH(QString, expected);

    auto model = emptyModel(10, 6, start);
    const Range main_before = model->mainCell;
    bool did_shrink = true;
    QCOMPARE(runSteps(*model, steps, did_shrink), result);
    QCOMPARE(did_shrink, shrank);
    QCOMPARE(ordered(model->selection), expected);
    // The main cell is the anchor of the extension.
    QCOMPARE(model->mainCell.row, main_before.row);
    QCOMPARE(model->mainCell.col, main_before.col);
    // The cell display sees the new selection.
    for (Range const& r : model->selection) {
        if (r.type == RangeType::CELL)
            QVERIFY(model->isCellSelected(r.row, r.col));
    }
}

void TestNavigation::extendByBlock_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("expected");

    // Column 0: filled in rows 0-2 and 5-6. Row 0: filled in columns 0-1
    // and 4.
    QTest::newRow("down to the end of the block") << "c0.0*"
                                                  << "DB"
                                                  << "c0.0* c1.0 c2.0";
    QTest::newRow("down twice: to the next block") << "c0.0*"
                                                   << "DB DB"
                                                   << "c0.0* c1.0 c2.0 c3.0 c4.0 c5.0";
    QTest::newRow("down block then up block pops") << "c0.0*"
                                                   << "DB DB UB"
                                                   << "c0.0* c1.0 c2.0";
    QTest::newRow("up block from inside the second block") << "c6.0*"
                                                           << "UB"
                                                           << "c5.0 c6.0*";
    QTest::newRow("right to the end of the block") << "c0.0*"
                                                   << "RB"
                                                   << "c0.0* c0.1";
    QTest::newRow("right twice: to the next block") << "c0.0*"
                                                    << "RB RB"
                                                    << "c0.0* c0.1 c0.2 c0.3 c0.4";
    // Each range walks from its own place: (0, 0) stops at row 2, (5, 0) at
    // row 6.
    QTest::newRow("block steps per range") << "c0.0* c5.0"
                                           << "DB"
                                           << "c0.0* c1.0 c2.0 c5.0 c6.0";
    // A single step and a block step do not pop each other.
    QTest::newRow("cell step after block step pushes") << "c0.0*"
                                                       << "DB U"
                                                       << "c0.0* c1.0";
}

void TestNavigation::extendByBlock()
{
    QFETCH(QString, start);
    QFETCH(QString, steps);
    QFETCH(QString, expected);

    auto model = FilledModel::make({
        QStringLiteral("a|b|||e"),
        QStringLiteral("a"),
        QStringLiteral("a"),
        QStringLiteral(""),
        QStringLiteral(""),
        QStringLiteral("a"),
        QStringLiteral("a"),
        QStringLiteral(""),
    });
    RangeVector list = parseRanges(start);
    model->setSelection(list, true);
    bool shrank = false;
    QVERIFY(runSteps(*model, steps, shrank));
    QCOMPARE(ordered(model->selection), expected);
}

// A cell, or a line across the axis, stepped by a block over thousands of
// filled lines selects the same cells as a copy per line would, as one
// block over them (a copy per line made a range per row of the table), and
// the status bar reads them as the same rectangle.
void TestNavigation::longExtensionIsOneBlock_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("whole");   // the start's column selected on every row
    QTest::addColumn<QString>("size"); // cells, rows, cols, rect rows, rect cols

    QTest::newRow("cell up") << "c2999.1*"
                             << "UB" << true << "0 0 0 3000 1";
    QTest::newRow("cell down") << "c0.1*"
                               << "DB" << true << "0 0 0 3000 1";
    QTest::newRow("cell up and down again") << "c2999.1*"
                                            << "UB DB" << false << "1 0 0 0 0";
    QTest::newRow("cell up past a shorter step") << "c2999.1*"
                                                 << "U UB" << true << "0 0 0 3000 1";
    QTest::newRow("beside a row") << "c2999.1* r5.0"
                                  << "UB" << true << "0 6 0 0 0";
}

void TestNavigation::longExtensionIsOneBlock()
{
    QFETCH(QString, start);
    QFETCH(QString, steps);
    QFETCH(bool, whole);
    QFETCH(QString, size);

    int const rows = 3000;
    QStringList lines;
    for (int row = 0; row < rows; ++row)
        lines << QStringLiteral("a|b|c");
    auto model = FilledModel::make(lines);
    RangeVector list = parseRanges(start);
    model->setSelection(list, true);
    bool shrank = false;
    QVERIFY(runSteps(*model, steps, shrank));
    // The cells a copy per line selects: the start cell's column on every
    // row it was stepped over, with the row range and its copies over the
    // rows above it where there is one.
    RangeVector const given = parseRanges(start);
    Range const& cell = given.front();
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < 3; ++col) {
            bool expected = col == cell.col && (whole || row == cell.row);
            expected = expected || (given.size() > 1 && row <= given.back().row);
            QVERIFY2(model->isCellSelected(row, col) == expected,
                     qPrintable(QStringLiteral("%1.%2 ").arg(row).arg(col) + ordered(model->selection)));
        }
    }
    QVERIFY2(model->selection.size() < 10, qPrintable(QString::number(model->selection.size())));
    const RangeSize got = model->getSelectionSize();
    QCOMPARE(QStringLiteral("%1 %2 %3 %4 %5")
                 .arg(got.num_cells)
                 .arg(got.num_rows)
                 .arg(got.num_cols)
                 .arg(got.rect_rows)
                 .arg(got.rect_cols),
             size);
}

void TestNavigation::extendRefusesOtherAxis()
{
    auto model = emptyModel(10, 6, QStringLiteral("c5.2*"));
    model->selectUpOrDown(Direction::DOWN, false, false, nullptr);
    const QString before = ordered(model->selection);
    auto const history = access(*model).shiftSelectHistory();
    bool shrank = true;
    QVERIFY(!model->selectUpOrDown(Direction::LEFT, false, false, &shrank));
    QVERIFY(!model->selectLeftOrRight(Direction::UP, false, false, &shrank));
    QVERIFY(shrank); // untouched: the direction is refused first
    QCOMPARE(ordered(model->selection), before);
    QCOMPARE(access(*model).shiftSelectHistory(), history);
    QCOMPARE(access(*model).shiftSelectDirection(), int(Direction::DOWN));
}

// A step that the system refuses memory while it sets the selection (its
// weighing let it go on) leaves the selection and the extension's state as
// they were, so that the next step goes on as if it had not been tried.
void TestNavigation::extendRefusedBySystemKeepsItsState()
{
    if (!AddressSpaceLimit::supported())
        QSKIP("the sanitizers cannot run under an address-space limit");
    // A block step up from a row at the bottom of a long empty table adds a
    // row range for each row it passes: hundreds of megabytes, far more than
    // anything the process may free meanwhile. (A lone cell grows by one
    // block over the rows it passes.)
    constexpr int rows = 1'000'000;
    auto model = emptyModel(rows, 3, QStringLiteral("t1.0-3.0*0.0 r%1.0").arg(rows - 1));
    const QString before = ordered(model->selection);
    auto const history = access(*model).shiftSelectHistory();
    const QString base = ordered(access(*model).shiftSelectBase());
    int const direction = access(*model).shiftSelectDirection();

    bool threw = false;
    {
        MemoryGuard::setAvailableBytesForTesting(std::int64_t(1) << 50);
        AddressSpaceLimit limit(std::int64_t(64) << 10);
        QVERIFY(limit.active());
        try {
            model->selectUpOrDown(Direction::UP, false, true, nullptr);
        } catch (std::bad_alloc const&) {
            threw = true;
        }
        limit.lift();
        MemoryGuard::setAvailableBytesForTesting(-1);
    }
    QVERIFY2(threw, qPrintable(QString::number(model->selection.size())));
    QCOMPARE(ordered(model->selection), before);
    QCOMPARE(access(*model).shiftSelectHistory(), history);
    QCOMPARE(ordered(access(*model).shiftSelectBase()), base);
    QCOMPARE(access(*model).shiftSelectDirection(), direction);
}

void TestNavigation::extendStateResetBySetters()
{
    auto model = emptyModel(10, 6, QStringLiteral("c5.2*"));
    QVERIFY(model->selectUpOrDown(Direction::DOWN, false, false, nullptr));
    QVERIFY(model->selectUpOrDown(Direction::DOWN, false, false, nullptr));
    QCOMPARE(access(*model).shiftSelectHistory().size(), std::size_t(2));
    QCOMPARE(ordered(access(*model).shiftSelectBase()), QStringLiteral("c5.2*"));

    // A new selection ends the extension: the next up step grows upwards
    // from it instead of popping.
    Range cell(3, 3, RangeIndexType::MODEL);
    model->setSelection(cell);
    QCOMPARE(access(*model).shiftSelectDirection(), 4);
    bool shrank = true;
    QVERIFY(model->selectUpOrDown(Direction::UP, false, false, &shrank));
    QVERIFY(!shrank);
    QCOMPARE(ordered(model->selection), QStringLiteral("c2.3 c3.3*"));
}

// ---- Moves --------------------------------------------------------------------------------------

void TestNavigation::moveRelative_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cols");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("mainRow");
    QTest::addColumn<int>("mainCol");

    // Table of 10 x 6 displayed cells.
    QTest::newRow("plain move") << "c3.1* c4.2" << 2 << 1 << "c5.2* c6.3" << 5 << 2;
    QTest::newRow("held at the top by the main cell") << "c3.1* c5.4" << -10 << 0 << "c0.1* c2.4" << 0 << 1;
    QTest::newRow("cell passing -1 lands on -2") << "c3.1* c2.4" << -10 << 0 << "c-2.4 c0.1*" << 0 << 1;
    QTest::newRow("held at the bottom and right") << "c8.4*" << 5 << 5 << "c9.5*" << 9 << 5;
    QTest::newRow("held at the left") << "c2.2* c2.1" << 0 << -5 << "c2.-2 c2.0*" << 2 << 0;
    QTest::newRow("lines and blocks move, offsets stay")
        << "r2.1*1 k3.4 t5.2" << 1 << 1 << "r3.2*1 k4.5 t6.3" << 3 << 3;
    // Exclusions name absolute places and travel with their range.
    QTest::newRow("exclusions move along")
        << "c0.0* r2.1/c3 k1.4/r2 t5.2/r6/c3/x7.4" << 1 << 1 << "c1.1* k2.5/r3 r3.2/c4 t6.3/r7/c4/x8.5" << 1 << 1;
    QTest::newRow("no move") << "c3.1* c4.2" << 0 << 0 << "c3.1* c4.2" << 3 << 1;
}

void TestNavigation::moveRelative()
{
    QFETCH(QString, start);
    QFETCH(int, rows);
    QFETCH(int, cols);
    QFETCH(QString, expected);
    QFETCH(int, mainRow);
    QFETCH(int, mainCol);

    auto model = emptyModel(10, 6, start);
    model->moveSelectionRelative(rows, cols);
    QCOMPARE(ordered(model->selection), expected);
    QCOMPARE(model->mainCell.row, mainRow);
    QCOMPARE(model->mainCell.col, mainCol);
}

void TestNavigation::moveRelativeSignalsAndLookup()
{
    auto model = emptyModel(10, 6, QStringLiteral("c3.1* c2.4"));
    QSignalSpy changed(model.get(), &TableModel::selectionChangedSignal);
    QSignalSpy main(model.get(), &TableModel::mainCellChangedSignal);

    model->moveSelectionRelative(-10, 0);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(main.count(), 1);
    QCOMPARE(main.at(0).at(0).value<Range>().row, 0);
    QVERIFY(model->isCellSelected(0, 1));
    QVERIFY(!model->isCellSelected(3, 1));
    QVERIFY(!model->isCellSelected(2, 4));

    // The cell parked at -2 comes back to row 0 with a move by one.
    model->moveSelectionRelative(1, 0);
    QCOMPARE(ordered(model->selection), QStringLiteral("c0.4 c1.1*"));
    QVERIFY(model->isCellSelected(0, 4));
}

void TestNavigation::moveVerticallyAndHorizontally()
{
    auto model = emptyModel(10, 6, QStringLiteral("c1.1*"));
    RangeVector ranges = parseRanges(QStringLiteral("c1.1 r2.0/c3 k0.4/r5"));
    model->moveSelectionVertically(ranges, 3);
    QCOMPARE(model->mainCell.row, 4);
    QCOMPARE(model->mainCell.col, 1);
    QCOMPARE(ordered(model->selection), QStringLiteral("k3.4/r8 c4.1* r5.0/c3"));
    QCOMPARE(ordered(ranges), QStringLiteral("k0.4/r5 c1.1 r2.0/c3")); // the argument stays

    ranges = parseRanges(QStringLiteral("c4.1 k3.2/r5"));
    model->moveSelectionHorizontally(ranges, 2);
    QCOMPARE(model->mainCell.col, 3);
    QCOMPARE(ordered(model->selection), QStringLiteral("k3.4/r5 c4.3*"));
}

// The ranges moved name their own main cell (as an undo step's cells do),
// and it is that cell that moves, not the model's: a step redone after the
// steps before it finds their selection, whose main cell may sit at the
// table's first row or column, where a move up or left would leave it before
// the table.
void TestNavigation::moveTakesTheRangesMainCell()
{
    auto model = emptyModel(10, 6, QStringLiteral("c0.0*"));
    RangeVector ranges = parseRanges(QStringLiteral("r2.0*3 c5.1"));
    model->moveSelectionVertically(ranges, -1);
    QCOMPARE(model->mainCell.row, 1);
    QCOMPARE(model->mainCell.col, 3);
    QCOMPARE(ordered(model->selection), QStringLiteral("r1.0*3 c4.1"));

    model = emptyModel(10, 6, QStringLiteral("c0.0*"));
    ranges = parseRanges(QStringLiteral("t1.1-3.2*2.1"));
    model->moveSelectionHorizontally(ranges, -1);
    QCOMPARE(model->mainCell.row, 3);
    QCOMPARE(model->mainCell.col, 1);
    QCOMPARE(ordered(model->selection), QStringLiteral("t1.0-3.1*2.1"));
}

// ---- Drag corners ------------------------------------------------------------------------------

void TestNavigation::dragCorners()
{
    auto model = emptyModel(10, 6, QStringLiteral("c2.2*"));
    QSignalSpy corner(model.get(), &TableModel::newPendingSelectionCornerSignal);
    QSignalSpy size(model.get(), &TableModel::selectionSizeChangedSignal);

    QVERIFY(model->setPendingSelectionCorner(Range(2, 2, RangeIndexType::MODEL), true));
    QCOMPARE(access(*model).pendingMovingCorner().row, -1);
    QCOMPARE(access(*model).pendingMovingCorner().col, -1);
    QCOMPARE(size.count(), 1);
    QCOMPARE(corner.count(), 0);
    QVERIFY(model->isMousePressed());

    // Still on the anchor: one cell, no rectangle.
    QVERIFY(model->setPendingSelectionCorner(Range(2, 2, RangeIndexType::MODEL), false));
    QCOMPARE(size.count(), 2);
    RangeSize one;
    one.num_cells = 1;
    QCOMPARE(size.last().at(0).value<RangeSize>(), one);

    QVERIFY(model->setPendingSelectionCorner(Range(4, 5, RangeIndexType::MODEL), false));
    QCOMPARE(corner.count(), 2);
    QCOMPARE(corner.last().at(0).value<Range>().row, 4);
    const RangeSize rect = size.last().at(0).value<RangeSize>();
    QCOMPARE(rect.num_cells, 0);
    QCOMPARE(rect.rect_rows, 3);
    QCOMPARE(rect.rect_cols, 4);

    // The same corner again: nothing.
    QVERIFY(!model->setPendingSelectionCorner(Range(4, 5, RangeIndexType::MODEL), false));
    QCOMPARE(corner.count(), 2);
    QCOMPARE(size.count(), 3);

    // Dragging back up-left measures the same way.
    QVERIFY(model->setPendingSelectionCorner(Range(0, 1, RangeIndexType::MODEL), false));
    QCOMPARE(size.last().at(0).value<RangeSize>().rect_rows, 3);
    QCOMPARE(size.last().at(0).value<RangeSize>().rect_cols, 2);

    model->setPendingCorners(Range(-1, -1, RangeIndexType::MODEL), Range(-1, -1, RangeIndexType::MODEL));
    QVERIFY(!model->isMousePressed());
    QCOMPARE(corner.count(), 3);
}

// ---- Edge finders ---------------------------------------------------------------------------------

void TestNavigation::edgeFinders_data()
{
    QTest::addColumn<QString>("ranges");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("bottom");
    QTest::addColumn<int>("bottomSkipWhole");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("rightSkipWhole");

    // Model size 7 x 5.
    QTest::newRow("cells") << "c4.3 c2.1 c5.0" << 2 << 0 << 5 << 5 << 3 << 3;
    QTest::newRow("row range: whole width") << "r3.2 c1.1" << 1 << 1 << 3 << 3 << 4 << 1;
    QTest::newRow("column range: whole height") << "k2.3 c1.1" << 1 << 1 << 6 << 1 << 3 << 3;
    QTest::newRow("block: both") << "t3.2" << 3 << 2 << 6 << 0 << 4 << 0;
    QTest::newRow("invalid ranges ignored") << "?0.0 c4.3" << 4 << 3 << 4 << 4 << 3 << 3;
    QTest::newRow("nothing placed") << "?0.0" << INT_MAX << INT_MAX << 0 << 0 << 0 << 0;
}

void TestNavigation::edgeFinders()
{
    QFETCH(QString, ranges);
    QFETCH(int, top);
    QFETCH(int, left);
    QFETCH(int, bottom);
    QFETCH(int, bottomSkipWhole);
    QFETCH(int, right);
    QFETCH(int, rightSkipWhole);

    auto model = FilledModel::grid(7, 5);
    RangeVector v = parseRanges(ranges);
    QCOMPARE(model->findTopOccupiedRow(v), top);
    QVERIFY(std::is_sorted(v.begin(), v.end(), sortRangeRowAscending));
    QCOMPARE(model->findLeftmostOccupiedCol(v), left);
    QVERIFY(std::is_sorted(v.begin(), v.end(), sortRangeColAscending));
    QCOMPARE(model->findBottomOccupiedRow(v, false), bottom);
    QCOMPARE(model->findBottomOccupiedRow(v, true), bottomSkipWhole);
    QCOMPARE(model->findRightmostOccupiedCol(v, false), right);
    QCOMPARE(model->findRightmostOccupiedCol(v, true), rightSkipWhole);

    // The forms without a vector work on a copy of the selection.
    model->selection = parseRanges(ranges);
    const QString before = formatRanges(model->selection);
    QCOMPARE(model->findTopOccupiedRow(), top);
    QCOMPARE(model->findBottomOccupiedRow(false), bottom);
    QCOMPARE(model->findRightmostOccupiedCol(true), rightSkipWhole);
    QCOMPARE(formatRanges(model->selection), before);
}

void TestNavigation::leftmostOfEmptyTakesSelection()
{
    auto model = emptyModel(10, 6, QStringLiteral("c2.4* c5.3"));
    RangeVector empty;
    QCOMPARE(model->findTopOccupiedRow(empty), INT_MAX);
    QCOMPARE(model->findLeftmostOccupiedCol(empty), 3);
    QCOMPARE(ordered(empty), QStringLiteral("c2.4* c5.3"));
    QCOMPARE(model->findLeftmostOccupiedCol(), 3);
}

// ---- Shapes ---------------------------------------------------------------------------------

void TestNavigation::sameShape_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    QTest::addColumn<bool>("rowWise");
    QTest::addColumn<bool>("colWise");

    QTest::newRow("one row of two, moved") << "c1.1 c1.2"
                                           << "c5.7 c5.8" << true << true << true;
    QTest::newRow("diagonal against a row") << "c1.1 c2.2"
                                            << "c1.1 c1.2" << false << false << true;
    QTest::newRow("given in another order") << "c2.3 c1.1 c1.3"
                                            << "c5.5 c6.7 c5.7" << true << true << true;
    QTest::newRow("counts differ") << "c1.1 c1.2"
                                   << "c1.1" << false << true << false;
    QTest::newRow("same rows, other columns") << "c1.1 c2.1"
                                              << "c4.1 c5.3" << false << true << false;
    QTest::newRow("kinds differ") << "r1.0"
                                  << "c1.0" << false << true << false;
    QTest::newRow("both empty") << ""
                                << "" << true << true << true;
}

void TestNavigation::sameShape()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QFETCH(bool, rowWise);
    QFETCH(bool, colWise);

    auto model = FilledModel::grid(10, 10);
    RangeVector va = parseRanges(a);
    RangeVector vb = parseRanges(b);
    QCOMPARE(model->areRangeVectorsSameShape(va, vb), same);
    QCOMPARE(model->areRangeVectorsSameShape(vb, va), same);
    QCOMPARE(model->areRangeVectorsSameShapeRowWise(va, vb), rowWise);
    QCOMPARE(model->areRangeVectorsSameShapeColWise(va, vb), colWise);
    QCOMPARE(formatRanges(va), formatRanges(parseRanges(a))); // compared on copies
}

void TestNavigation::relativeOfEmptyIsEmpty()
{
    auto model = emptyModel(10, 6, QStringLiteral("c2.4*"));
    QVERIFY(model->getRelativeRangeVector(RangeVector()).empty());
    QCOMPARE(ordered(model->getRelativeRangeVector(parseRanges(QStringLiteral("c3.5 k2.4 r6.2")))),
             QStringLiteral("k0.2 c1.3 r4.0"));
}

// ---- Inverting -------------------------------------------------------------------------------

void TestNavigation::invert_data()
{
    QTest::addColumn<bool>("byRows");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("mainRow");
    QTest::addColumn<int>("mainCol");

    // 6 model rows with one header row, 5 model columns with one header
    // column.
    QTest::newRow("rows: cells of a column") << true << "c2.1* c4.1"
                                             << "c1.1* c3.1 c5.1" << 1 << 1;
    QTest::newRow("rows: cells of two columns") << true << "c1.1* c2.3 c4.3"
                                                << "c1.3 c2.1* c3.1 c3.3 c4.1 c5.1 c5.3" << 2 << 1;
    QTest::newRow("rows: row ranges from their leftmost start") << true << "r2.2*0 r4.1"
                                                                << "r1.1*0 r3.1 r5.1" << 1 << 1;
    QTest::newRow("rows: all data rows selected: (0, 0)") << true << "r1.0*0 r2.0 r3.0 r4.0 r5.0"
                                                          << "c0.0*" << 0 << 0;
    QTest::newRow("rows: column range leaves the part above it") << true << "k3.2*0"
                                                                 << "c1.2* c2.2" << 1 << 2;
    QTest::newRow("rows: block leaves rows above it") << true << "t3.2*0.0"
                                                      << "r1.2*0 r2.2" << 1 << 2;

    QTest::newRow("columns: cells of a row") << false << "c2.1* c2.3"
                                             << "c2.2* c2.4" << 2 << 2;
    QTest::newRow("columns: column ranges from their topmost start") << false << "k2.2*0 k1.4"
                                                                     << "k1.1*0 k1.3" << 1 << 1;
    QTest::newRow("columns: row range leaves the part left of it") << false << "r2.3*0"
                                                                   << "c2.1* c2.2" << 2 << 1;
    QTest::newRow("columns: block leaves columns left of it") << false << "t1.3*0.0"
                                                              << "k1.1*0 k1.2" << 1 << 1;
    QTest::newRow("columns: all data columns: (0, 0)") << false << "k0.1*0 k0.2 k0.3 k0.4"
                                                       << "c0.0*" << 0 << 0;
}

void TestNavigation::invert()
{
    QFETCH(bool, byRows);
    QFETCH(QString, start);
    QFETCH(QString, expected);
    QFETCH(int, mainRow);
    QFETCH(int, mainCol);

    auto model = FilledModel::grid(6, 5);
    model->setNumberOfHeaderRows(1);
    access(*model).numHeaderCols() = 1;
    QCOMPARE(model->numVisibleHeaderRows, 1);
    RangeVector list = parseRanges(start);
    model->setSelection(list, true);
    access(*model).shiftSelectDirection() = int(Direction::DOWN);

    QSignalSpy changed(model.get(), &TableModel::selectionChangedSignal);
    if (byRows)
        model->invertSelectionByRowsHeaderExcluded();
    else
        model->invertSelectionByColumnsHeaderExcluded();
    // The same cells as the expected ranges, read the same way, however the
    // inversion groups them.
    auto twin = FilledModel::grid(6, 5);
    RangeVector expected_ranges = parseRanges(expected);
    twin->setSelection(expected_ranges, true);
    QCOMPARE(selectedCells(*model), selectedCells(*twin));
    QCOMPARE(sizeText(model->getSelectionSize()), sizeText(twin->getSelectionSize()));
    QCOMPARE(model->mainCell.row, mainRow);
    QCOMPARE(model->mainCell.col, mainCol);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(access(*model).shiftSelectDirection(), 4); // a new selection, not an extension
}

void TestNavigation::invertGivesBlocks_data()
{
    QTest::addColumn<bool>("byRows");
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("maxRanges");

    // 40 model rows x 9 model columns, one header row and one header column.
    struct Layout {
        char const* name;
        char const* ranges;
        int by_rows;
        int by_cols;
    };
    const Layout layouts[] = {
        {"five cells in five columns", "c5.1* c12.2 c20.3 c27.4 c33.5", 10, 10},
        {"the same stretch in neighbouring lines", "c1.2* c1.3 c39.2 c39.3 c7.1 c7.8", 8, 10},
        {"a dragged block and cells", "t3.2-10.4*0.0 c15.3 c3.7", 9, 24},
        {"a block less a cell", "t3.2-10.4/x5.3*0.0 c20.6", 12, 24},
        {"lines with a set end", "k4.2-9*0 r6.1-3 c30.2", 10, 14},
        {"a column range over cells of its column", "k20.3*0 c5.3 c30.6 c3.6", 12, 12},
        {"row ranges and a block", "r5.2*0 r9.4 c2.7 t30.6", 80, 80},
        {"column ranges and a block", "k5.2*0 k9.4 c2.7 t6.30", 80, 80},
        {"cells in the header lines", "c0.3* c0.5 c2.0 c39.8", 12, 40},
        {"everything selected", "t1.1-39.8*0.0", 1, 1},
        {"cells on every other position", "c1.1* c3.1 c5.1 c7.1 c1.3 c1.5 c1.7", 30, 30},
        {"a cell before the start of selected lines", "c1.1* r5.3 k3.5", 80, 80},
        {"cells on selected lines", "c6.2* r5.1 r6.1 r7.1 c20.4 k3.3 k4.3", 80, 80},
        // Blocks cut by exclusions, walked as runs of lines cut alike.
        {"blocks less cells, scattered", "t1.1-13.3*0.0 t15.4-38.5 t2.7-10.8/x3.8/x9.7 c39.6", 16, 16},
        {"a block less a whole row and a whole column", "t2.2-30.6/r5/c4*0.0 c35.1", 12, 64},
        {"a block less cells on its first and last lines", "t4.2-20.5/x4.2/x20.5/x12.3*1.1", 14, 24},
        {"a cut row and a cut column with set ends", "r8.2-7/c4*0 k3.6-30/r10 c33.1", 14, 14},
    };
    for (Layout const& layout : layouts) {
        QTest::addRow("rows: %s", layout.name) << true << QString::fromLatin1(layout.ranges) << layout.by_rows;
        QTest::addRow("columns: %s", layout.name) << false << QString::fromLatin1(layout.ranges) << layout.by_cols;
    }
}

void TestNavigation::invertGivesBlocks()
{
    QFETCH(bool, byRows);
    QFETCH(QString, start);
    QFETCH(int, maxRanges);

    auto prepare = [&] {
        auto model = FilledModel::grid(40, 9);
        model->setNumberOfHeaderRows(1);
        access(*model).numHeaderCols() = 1;
        RangeVector list = parseRanges(start);
        model->setSelection(list, true);
        return model;
    };
    auto model = prepare();
    auto reference = prepare();
    RangeVector cell_by_cell = invertedCellByCell(*reference, byRows);
    reference->setSelection(cell_by_cell, true);

    if (byRows)
        model->invertSelectionByRowsHeaderExcluded();
    else
        model->invertSelectionByColumnsHeaderExcluded();
    QCOMPARE(selectedCells(*model), selectedCells(*reference));
    QCOMPARE(model->mainCell.row, reference->mainCell.row);
    QCOMPARE(model->mainCell.col, reference->mainCell.col);
    QCOMPARE(sizeText(model->getSelectionSize()), sizeText(reference->getSelectionSize()));
    QVERIFY2(int(model->selection.size()) <= maxRanges,
             qPrintable(QStringLiteral("%1 ranges: %2").arg(model->selection.size()).arg(ordered(model->selection))));
}

QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
