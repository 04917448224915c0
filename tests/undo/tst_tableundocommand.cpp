/*
 * Checks the state and closing steps that undo commands share, using a probe subclass, and then
 * one real command that only moves the selection. The tests follow a command's life: its
 * constructor captures cells, selections and the model's sort marks, the stack's push runs redo,
 * and undo puts back what was captured. Model state therefore has to be set before a command is
 * built. Each test builds its own table in memory, except the one on closing steps, which loads a
 * file so that saving can be observed.
 */
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include "changeselectioncommand.h"
#include "undotestutil.h"

using UndoTest::formatRanges;
using UndoTest::parseRanges;

namespace {

// Exposes the base's protected state and closing steps; it changes nothing
// itself, like a command whose redo only closes.
class ProbeCommand : public TableUndoCommand {
public:
    using TableUndoCommand::TableUndoCommand;
    void redo() override { finishRedo(true); }
    void undo() override { finishUndo(true); }
    RangeVector const& redoSel() const { return redoSelection; }
    RangeVector const& undoSel() const { return undoSelection; }
    RangeVector const& commandCells() const { return cells; }
    bool selectFlag() const { return select; }
};

} // namespace

// Qt Test runs the private slots in the order declared here. No state is kept between them.
class TestTableUndoCommand : public QObject {
    Q_OBJECT

private slots:
    void constructors();
    void selectionsConvertedToModelIndexes();
    void clearAndRestoreSortMarks();
    void closingStepsOrderAndSignals();
    void changeSelectionCommand();
    void stackOwnsPushedCommands();
};

void TestTableUndoCommand::constructors()
{
    auto model = UndoTest::grid(6, 4);
    UndoTest::select(*model, QStringLiteral("c2.1* c4.3"));
    model->row_sort_data = {SortType::DESCENDING, Axis::VERTICAL, 2};
    model->col_sort_data = {SortType::ASCENDING, Axis::HORIZONTAL, 1};

    // With only a model given, the select flag defaults to true and both selections come from the
    // model's current one, while the command cells stay empty.
    ProbeCommand from_model(model.get());
    QVERIFY(from_model.selectFlag());
    QVERIFY(from_model.commandCells().empty());
    QCOMPARE(formatRanges(from_model.redoSel()), formatRanges(model->selection));
    QCOMPARE(formatRanges(from_model.undoSel()), formatRanges(model->selection));
    // The flag has to start out true, because UndoTest::push deletes a command whose flag is
    // cleared instead of running it.
    QVERIFY(from_model.pushFlag);
    QVERIFY(from_model.text().isEmpty());

    ProbeCommand no_select(model.get(), false);
    QVERIFY(no_select.redoSel().empty());
    QVERIFY(no_select.undoSel().empty());

    const RangeVector cells = parseRanges(QStringLiteral("c1.1 r3.0"));
    // A single vector serves three purposes here: command cells, redo selection and undo
    // selection.
    ProbeCommand with_cells(model.get(), cells, true);
    QCOMPARE(formatRanges(with_cells.commandCells()), QStringLiteral("c1.1 r3.0"));
    QCOMPARE(formatRanges(with_cells.redoSel()), QStringLiteral("c1.1 r3.0"));
    QCOMPARE(formatRanges(with_cells.undoSel()), QStringLiteral("c1.1 r3.0"));

    // A false flag leaves out only the selections; the cells are still stored for the command to
    // work on.
    ProbeCommand cells_no_select(model.get(), cells, false);
    QCOMPARE(cells_no_select.commandCells().size(), std::size_t(2));
    QVERIFY(cells_no_select.redoSel().empty());

    // The second vector replaces the undo selection alone; redo still selects the command cells.
    ProbeCommand two(model.get(), cells, parseRanges(QStringLiteral("c5.2")), true);
    QCOMPARE(formatRanges(two.redoSel()), QStringLiteral("c1.1 r3.0"));
    QCOMPARE(formatRanges(two.undoSel()), QStringLiteral("c5.2"));

    // An empty vector with the select flag gives empty selections.
    ProbeCommand empty(model.get(), RangeVector(), true);
    QVERIFY(empty.redoSel().empty());
    QVERIFY(empty.undoSel().empty());

    // Later selection setters replace what the constructor stored.
    two.setSelectionCells(parseRanges(QStringLiteral("c0.0")));
    QCOMPARE(formatRanges(two.undoSel()), QStringLiteral("c0.0"));
}

void TestTableUndoCommand::selectionsConvertedToModelIndexes()
{
    auto model = UndoTest::grid(8, 4);
    // With raw rows 1 and 2 hidden, raw rows 0, 3 and 4 become model rows 0, 1 and 2, so raw row 4
    // must arrive in the selection as model row 2. The rows are hidden before the command is built
    // because the constructor does the conversion.
    model->setAndApplyHiddenRowsList({1, 2});
    RangeVector raw_cells {Range(4, 1, RangeIndexType::RAW)};
    ProbeCommand command(model.get(), raw_cells, true);
    QCOMPARE(command.redoSel().at(0).index_type, RangeIndexType::MODEL);
    QCOMPARE(command.redoSel().at(0).row, 2);
    // The command cells stay in the caller's index space.
    QCOMPARE(command.commandCells().at(0).index_type, RangeIndexType::RAW);
    QCOMPARE(command.commandCells().at(0).row, 4);
}

void TestTableUndoCommand::clearAndRestoreSortMarks()
{
    auto model = UndoTest::grid(6, 4);
    // The two marks differ in type, axis and index, so a mix-up of rows and columns would show in
    // any field.
    const SortData row_mark {SortType::ASCENDING, Axis::VERTICAL, 3};
    const SortData col_mark {SortType::DESCENDING, Axis::HORIZONTAL, 0};
    model->row_sort_data = row_mark;
    model->col_sort_data = col_mark;
    ProbeCommand command(model.get(), RangeVector(), false);
    // These checks read the model's present marks, not the retained ones: the same command answers
    // false after the clearing below.
    QVERIFY(command.isModelRowSortDataValid());
    QVERIFY(command.isModelColSortDataValid());

    // Clearing emits no header refresh, while each restore emits one, hence the counts 0, 1 and 2.
    QSignalSpy headers(model.get(), &TableModel::refreshHeadersSignal);
    command.clearModelRowSortData();
    command.clearModelColSortData();
    QCOMPARE(headers.count(), 0);
    // Not the {NONE, NONE, -1} of a freshly loaded table.
    QCOMPARE(model->row_sort_data, (SortData {SortType::NONE, Axis::HORIZONTAL, -1}));
    QCOMPARE(model->col_sort_data, (SortData {SortType::NONE, Axis::VERTICAL, -1}));
    QVERIFY(!command.isModelRowSortDataValid());
    QVERIFY(!command.isModelColSortDataValid());

    // The marks retained at construction come back, whatever came between.
    model->row_sort_data = {SortType::DESCENDING, Axis::VERTICAL, 1};
    command.restoreRowSortDataToModel();
    QCOMPARE(headers.count(), 1);
    command.restoreColSortDataToModel();
    QCOMPARE(headers.count(), 2);
    QCOMPARE(model->row_sort_data, row_mark);
    QCOMPARE(model->col_sort_data, col_mark);

    // Retaining again takes the model's present marks.
    model->row_sort_data = {SortType::DESCENDING, Axis::VERTICAL, 2};
    command.retainModelRowSortData();
    // Blanks the mark so that the comparison below can pass only if the restore really writes to
    // the model.
    model->row_sort_data = {};
    command.restoreRowSortDataToModel();
    QCOMPARE(model->row_sort_data, (SortData {SortType::DESCENDING, Axis::VERTICAL, 2}));
}

void TestTableUndoCommand::closingStepsOrderAndSignals()
{
    // Declared first so that it is destroyed last: the directory outlives the model whose file
    // lies in it.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("t.csv"));
    auto model = UndoTest::loadFile(path, "a,b\nc,d\n");
    QVERIFY(model);
    model->setSaveAfterEachEdit(true);
    model->row_sort_data = {SortType::ASCENDING, Axis::VERTICAL, 0};

    QStringList order;
    // Records the sort type at the moment of the signal, which shows whether the mark had already
    // changed when the recount was asked for.
    connect(model.get(), &TableModel::updateFindReplaceMatchesSignal, this,
            [&] { order << QStringLiteral("recount sort=%1").arg(int(model->row_sort_data.type)); });
    connect(model.get(), &TableModel::undoStackCleanChangedSignal, this,
            [&](bool saved) { order << QStringLiteral("saved %1").arg(saved); });
    connect(model.get(), &TableModel::refreshHeadersSignal, this, [&] { order << QStringLiteral("headers"); });

    // Declared after the model, so the stack deletes its commands while the model they point to
    // still exists.
    QUndoStack stack;
    // Change the file behind the model's back: only a save writes it back.
    QFile::remove(path);
    QVERIFY(UndoTest::push(stack, new ProbeCommand(model.get(), RangeVector(), false)));
    // The row mark is already cleared when the recount runs, and saving comes last. No header
    // entry appears, as clearing is silent.
    QCOMPARE(order, (QStringList {QStringLiteral("recount sort=2"), QStringLiteral("saved 1")}));
    // readFile gives empty bytes for a file it cannot open, so this also fails if nothing was
    // saved.
    QCOMPARE(UndoTest::readFile(path), QByteArray("a,b\nc,d\n"));

    order.clear();
    stack.undo();
    // Undo restores both marks first, with one header refresh for each, so the recount sees the
    // ascending mark again; the save still comes last.
    QCOMPARE(order,
             (QStringList {QStringLiteral("headers"), QStringLiteral("headers"), QStringLiteral("recount sort=0"),
                           QStringLiteral("saved 1")}));
}

void TestTableUndoCommand::changeSelectionCommand()
{
    auto model = UndoTest::grid(6, 5);
    model->row_sort_data = {SortType::ASCENDING, Axis::VERTICAL, 1};
    UndoTest::select(*model, QStringLiteral("c0.0*"));
    QUndoStack stack;
    // The first vector is what redo selects, the second what undo selects. Both differ from the
    // model's current selection, so neither can be mistaken for it.
    auto* command = new ChangeSelectionCommand(model.get(), parseRanges(QStringLiteral("c1.1 c2.3*")),
                                               parseRanges(QStringLiteral("r4.0*2")));
    QVERIFY(command->text().isEmpty());
    const QStringList cells = UndoTest::rawCells(*model);
    QVERIFY(UndoTest::push(stack, command));
    QCOMPARE(formatRanges(model->selection), QStringLiteral("c1.1 c2.3*"));
    // The main cell follows the starred range: "c2.3*" puts it at row 2, column 3.
    QCOMPARE(model->mainCell.row, 2);
    QCOMPARE(model->mainCell.col, 3);

    // Whatever is selected in between, undo selects exactly the second vector.
    UndoTest::select(*model, QStringLiteral("c5.4*"));
    stack.undo();
    QCOMPARE(formatRanges(model->selection), QStringLiteral("r4.0*2"));
    // In "r4.0*2" the number after the star places the main cell within the row, giving row 4,
    // column 2.
    QCOMPARE(model->mainCell.row, 4);
    QCOMPARE(model->mainCell.col, 2);
    // Moves the selection away again, so that redo has to set its own rather than find it in
    // place.
    UndoTest::select(*model, QStringLiteral("c5.4*"));
    stack.redo();
    QCOMPARE(formatRanges(model->selection), QStringLiteral("c1.1 c2.3*"));

    // Nothing but the selection changes.
    QCOMPARE(model->row_sort_data, (SortData {SortType::ASCENDING, Axis::VERTICAL, 1}));
    QCOMPARE(UndoTest::rawCells(*model), cells);
}

void TestTableUndoCommand::stackOwnsPushedCommands()
{
    auto model = UndoTest::grid(5, 4);
    QUndoStack stack;
    QVERIFY(UndoTest::push(stack, new ProbeCommand(model.get(), RangeVector(), false)));
    QCOMPARE(stack.count(), 1);
    // No undo limit: commands never merge and all stay.
    for (int i = 0; i < 50; ++i)
        UndoTest::push(stack, new ProbeCommand(model.get(), RangeVector(), false));
    // One command from before the loop plus 50 from it.
    QCOMPARE(stack.count(), 51);
    QCOMPARE(stack.undoLimit(), 0);

    auto* cleared = new ProbeCommand(model.get(), RangeVector(), false);
    cleared->pushFlag = false;
    // push has deleted the command by the time it returns false, so the pointer must not be used
    // after this line.
    QVERIFY(!UndoTest::push(stack, cleared));
    QCOMPARE(stack.count(), 51);
}

// The .moc include that follows is needed because the Q_OBJECT class is declared in this source
// file; without it the class's meta-object code would be missing at link time.
QTEST_MAIN(TestTableUndoCommand)
#include "tst_tableundocommand.moc"
