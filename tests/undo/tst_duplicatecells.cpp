/*
 * Runs DuplicateCellContentsCommand on a small grid and checks the stored cells, the selection,
 * the stored size and the lines asked to fit their contents. Each row of the data table gives a
 * direction and a selection with the results expected. The table test pushes one command on an
 * undo stack, compares these results, then undoes and redoes against snapshots of the whole model.
 * Two further tests cover repeated fills, where each command starts from the selection the one
 * before it left, and a long text that gets overwritten. In the selection texts, c3.2 is the cell
 * in row 3, column 2, and the star marks the main cell.
 */
#include <QtGui/QUndoStack>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include "duplicatecellcontentscommand.h"
#include "undotestutil.h"

using namespace UndoTest;

// The test table stores its values by meta type, so addColumn and QFETCH need Direction declared.
// The macro has to stay outside any namespace.
Q_DECLARE_METATYPE(Direction)

namespace {

constexpr int grid_rows = 6;
constexpr int grid_cols = 4;

// The stored cells that differ from the grid the test started with, as
// "row.col=text", row by row.
QString changedCells(TableModel const& model)
{
    QStringList out;
    for (int r = 0; r < model.rowCountRaw(); ++r) {
        for (int c = 0; c < model.columnCountRaw(); ++c) {
            // Cells outside the starting grid count as empty there, so a row or column added by a
            // fill is listed only where it holds text.
            const QString original =
                r < grid_rows && c < grid_cols ? QStringLiteral("r%1c%2").arg(r).arg(c) : QString();
            const QString now = model.tableData.getValueRaw(r, c).toString();
            // A null and an empty QString compare equal, so an untouched cell in a new line is not
            // reported.
            if (now != original)
                out << QStringLiteral("%1.%2=%3").arg(r).arg(c).arg(now);
        }
    }
    return out.join(QLatin1Char(' '));
}

// Lists every row call before the column calls, whichever came first, so the expected text says
// nothing about the order between the two signals. A second call of the same signal would show up
// as an extra "rows" or "cols" part.
QString fitted(QSignalSpy const& rows, QSignalSpy const& cols)
{
    QStringList out;
    for (QList<QVariant> const& call : rows)
        out << QStringLiteral("rows ") + formatList(call.at(0).value<std::vector<int>>());
    for (QList<QVariant> const& call : cols)
        out << QStringLiteral("cols ") + formatList(call.at(0).value<std::vector<int>>());
    return out.join(QStringLiteral("; "));
}

} // namespace

class TestDuplicateCells : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void fill_data();
    void fill();
    void repeatedFillGrowsTheRun();
    void longDestinationComesBackWhole();
};

void TestDuplicateCells::initTestCase()
{
    // The spies keep signal arguments as QVariants and find their type by name. This runs once,
    // before the first test builds a spy.
    qRegisterMetaType<std::vector<int>>("std::vector<int>");
}

void TestDuplicateCells::fill_data()
{
    QTest::addColumn<Direction>("direction");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("changed");
    QTest::addColumn<QString>("selected_after");
    QTest::addColumn<QString>("size_after"); // stored rows x columns
    QTest::addColumn<QString>("fitted_lines");

    // Row 3 is the source and row 4 the destination; both are fitted and both end up selected.
    QTest::newRow("one cell down") << Direction::DOWN << "c3.2*"
                                   << "4.2=r3c2"
                                   << "c3.2* c4.2"
                                   << "6x4"
                                   << "rows 3 4";
    // Cells 2.1 and 3.1 are source and destination at once: 2.0 must get the old r2c1 although 2.1
    // becomes r2c2. Cells that are in both roles appear once in the selection afterwards.
    QTest::newRow("a block left") << Direction::LEFT << "c2.1 c2.2 c3.1 c3.2*"
                                  << "2.0=r2c1 2.1=r2c2 3.0=r3c1 3.1=r3c2"
                                  << "c2.0 c2.1 c2.2 c3.0 c3.1 c3.2*"
                                  << "6x4"
                                  << "cols 0 1 2";
    // Source and destination overlap along the run as well: rows 2 to 4 land in rows 1 to 3, each
    // with its text from before the fill, and row 4 keeps its own.
    QTest::newRow("a run up") << Direction::UP << "c2.0 c3.0 c4.0*"
                              << "1.0=r2c0 2.0=r3c0 3.0=r4c0"
                              << "c1.0 c2.0 c3.0 c4.0*"
                              << "6x4"
                              << "rows 1 2 3 4";
    // Each selected cell goes one column to the right on its own; the gap at 1.1 is filled from
    // 1.0, not from 1.2.
    QTest::newRow("gaps right") << Direction::RIGHT << "c1.0 c1.2 c4.1*"
                                << "1.1=r1c0 1.3=r1c2 4.2=r4c1"
                                << "c1.0 c1.1 c1.2 c1.3 c4.1* c4.2"
                                << "6x4"
                                << "cols 0 1 2 3";
    // Row 5 is the last of six, so its copy needs a new row 6. The other three cells of that row
    // stay empty and are not listed.
    QTest::newRow("down from the last rows grows the table") << Direction::DOWN << "c4.0 c5.0*"
                                                             << "5.0=r4c0 6.0=r5c0"
                                                             << "c4.0 c5.0* c6.0"
                                                             << "7x4"
                                                             << "rows 4 5 6";
    QTest::newRow("right from the last column grows the table") << Direction::RIGHT << "c2.3*"
                                                                << "2.4=r2c3"
                                                                << "c2.3* c2.4"
                                                                << "6x5"
                                                                << "cols 3 4";
    // The table does not grow upwards or to the left, so there is no destination. The source row
    // is still fitted and the selection stays.
    QTest::newRow("up from row 0 writes nothing") << Direction::UP << "c0.1*"
                                                  << ""
                                                  << "c0.1*"
                                                  << "6x4"
                                                  << "rows 0";
    QTest::newRow("left from column 0 writes nothing") << Direction::LEFT << "c2.0*"
                                                       << ""
                                                       << "c2.0*"
                                                       << "6x4"
                                                       << "cols 0";
    // A column range is copied cell by cell over all six rows, yet the result is selected as a
    // second column range and not as six cells.
    QTest::newRow("a whole column right") << Direction::RIGHT << "k0.1*0"
                                          << "0.2=r0c1 1.2=r1c1 2.2=r2c1 3.2=r3c1 4.2=r4c1 5.2=r5c1"
                                          << "k0.1*0 k0.2"
                                          << "6x4"
                                          << "cols 1 2";
}

void TestDuplicateCells::fill()
{
    QFETCH(Direction, direction);
    QFETCH(QString, selection);
    QFETCH(QString, changed);
    QFETCH(QString, selected_after);
    QFETCH(QString, size_after);
    QFETCH(QString, fitted_lines);

    auto model = grid(grid_rows, grid_cols);
    // A sort mark on index 1 is set first, so that the check for -1 further down can only pass if
    // the command changed it.
    model->row_sort_data = {SortType::ASCENDING, Axis::VERTICAL, 1};
    select(*model, selection);
    const QStringList before = snapshot(*model);

    // The spies start after the set-up and are read before the undo, so they hold just the calls
    // made by the push.
    QSignalSpy fit_rows(model.get(), &TableModel::enforceAutoFitRowHeightsSignal);
    QSignalSpy fit_cols(model.get(), &TableModel::enforceAutoFitColWidthsSignal);
    auto* command = new DuplicateCellContentsCommand(model.get(), model->selection, direction, true);
    // Read before the push, because the stack owns the command from then on.
    QCOMPARE(command->text(), QString());
    // Declared after the model and so destroyed before it: the commands on the stack were given a
    // plain pointer to the model.
    QUndoStack stack;
    push(stack, command);
    const QStringList after = snapshot(*model);
    QCOMPARE(changedCells(*model), changed);
    QCOMPARE(formatRanges(model->selection), selected_after);
    QCOMPARE(QStringLiteral("%1x%2").arg(model->rowCountRaw()).arg(model->columnCountRaw()), size_after);
    QCOMPARE(fitted(fit_rows, fit_cols), fitted_lines);
    QCOMPARE(formatSort(model->row_sort_data), QStringLiteral("2/1/-1"));

    stack.undo();
    QCOMPARE(snapshot(*model), before);
    stack.redo();
    QCOMPARE(snapshot(*model), after);
}

// The selection grows with each fill, so repeating it fills a run; undoing
// all of them gives the table back, stored size included.
void TestDuplicateCells::repeatedFillGrowsTheRun()
{
    auto model = grid(grid_rows, grid_cols);
    select(*model, "c3.2*");
    const QStringList before = snapshot(*model);
    QUndoStack stack;
    // Each command is built only after the one before it has run, as it takes the selection of
    // that moment. The sources are row 3, then rows 3 and 4, then rows 3 to 5. All destinations
    // get r3c2, and the third fill writes row 6, which brings the table from six stored rows to
    // seven.
    for (int i = 0; i < 3; ++i)
        push(stack, new DuplicateCellContentsCommand(model.get(), model->selection, Direction::DOWN, true));
    QCOMPARE(changedCells(*model), QStringLiteral("4.2=r3c2 5.2=r3c2 6.2=r3c2"));
    QCOMPARE(model->rowCountRaw(), 7);
    stack.undo();
    stack.undo();
    stack.undo();
    QCOMPARE(snapshot(*model), before);
}

// The grid shows a long cell cut short; the command keeps the whole text.
void TestDuplicateCells::longDestinationComesBackWhole()
{
    auto model = grid(grid_rows, grid_cols);
    const QString long_text(5000, QLatin1Char('x'));
    // Cell 2.1 lies right below the selected 1.1, so the fill overwrites it.
    model->tableData.setValueRaw(2, 1, long_text, false);
    select(*model, "c1.1*");
    QUndoStack stack;
    push(stack, new DuplicateCellContentsCommand(model.get(), model->selection, Direction::DOWN, true));
    QCOMPARE(model->tableData.getValueRaw(2, 1).toString(), QStringLiteral("r1c1"));
    stack.undo();
    // Compares the stored value and not the shown one, so a copy cut short when the command kept
    // it would fail here.
    QCOMPARE(model->tableData.getValueRaw(2, 1).toString(), long_text);
}

// Needs no GUI application. The class is declared in a .cpp file, so the moc output has to be
// included at the end.
QTEST_GUILESS_MAIN(TestDuplicateCells)
#include "tst_duplicatecells.moc"
