/*
 * Checks which commands a right click on a grid cell offers, and what preparing that menu does
 * beforehand to the selection and to leftover edit state. The click tests build a new GridFixture,
 * hand it the commands through setupContextMenus, bring model and grid into a known state and call
 * prepareCellContextMenu with a viewport point. The returned menu is turned back into command
 * names by menuTexts and compared with the same two lists that entries checks against
 * cellContextMenuEntries. Where the list depends on the selection, followContext must be connected
 * before setSelection, because the grid's context bits are updated through signals.
 */
#include <QtTest/QtTest>

#include <QtGui/QAction>
#include <QtWidgets/QMenu>

#include "commands.h"
#include "testgrid.h"

// The cell context menu of a grid: its two lists of commands, the selection
// it acts on, and the clean-up of an edit that the window still reports.
// The menus are built but never run.
class TestContextMenu : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void entries_data();
    void entries();
    void clickOutsideSelection();
    void clickInsideMultiSelection();
    void clickOnEmptyArea();
    void staleEditIsCleared_data();
    void staleEditIsCleared();
    void setupMakesMenuPolicy();

private:
    // Stands in for the window: the grid's context follows what the grid
    // and its model report.
    static void followContext(GridFixture& f);
    static QStringList menuTexts(Commands const& commands, QMenu const& menu);

    // Shared by the test functions. Fixtures and menus are locals of a test, so they are gone
    // before cleanup clears the commands they refer to.
    Commands commands;
};

// Qt Test calls init before and cleanup after every test function and every data row, so no run
// sees commands left by another.
void TestContextMenu::init()
{
    commands.populate(nullptr);
}

void TestContextMenu::cleanup()
{
    commands.clear();
}

void TestContextMenu::followContext(GridFixture& f)
{
    // The grid is also the context object of the connections below, so Qt drops them when the grid
    // is destroyed and the captured raw pointer is not used after that.
    TestGrid* grid = f.grid.get();
    // Sets bits without touching the others. With its counterpart below, removing CELL_EDITING
    // from TABLE_FOCUSED | CELL_EDITING leaves TABLE_FOCUSED. Sender and receiver share a thread,
    // so the context is already up to date when the emitting call returns.
    auto add = [grid](Context bits) { grid->setContext(grid->context | bits); };
    auto remove = [grid](Context bits) { grid->setContext(grid->context & ~bits); };
    QObject::connect(f.model.get(), &TableModel::addContextSignal, grid, add);
    QObject::connect(f.model.get(), &TableModel::removeContextSignal, grid, remove);
    QObject::connect(grid, &AbstractTableView::addContextSignal, grid, add);
    QObject::connect(grid, &AbstractTableView::removeContextSignal, grid, remove);
}

// The command names of the menu's entries, "-" for a separator.
QStringList TestContextMenu::menuTexts(Commands const& commands, QMenu const& menu)
{
    QStringList texts;
    for (QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            texts << "-";
            continue;
        }
        // Looks the action up by pointer, not by its label. An action that belongs to no command
        // gives "?", which makes the list comparison fail visibly instead of dropping the entry.
        auto const it = std::find_if(commands.command_list.begin(), commands.command_list.end(),
                                     [action](Command const& c) { return c.action == action; });
        texts << (it == commands.command_list.end() ? QStringLiteral("?") : it->name);
    }
    return texts;
}

namespace {

// Ends both menus. It starts with a separator, so the lists below must not end with one. It also
// has to stay defined above them: they are initialised at start-up in order of definition and read
// it then.
const QStringList header_tail {"-",
                               "Set Headers to Selected Cell",
                               "Set Header Rows to Selected Row",
                               "Set Header Columns to Selected Column",
                               "Remove All Headers",
                               "Remove Header Rows",
                               "Remove Header Columns",
                               "-",
                               "Follow Selected Hyperlink(s)"};

const QStringList single_cell_menu = QStringList {"Edit Selected Cell",
                                                  "Append Cell Contents",
                                                  "Clear Cell Contents",
                                                  "-",
                                                  "Cut Cell(s)",
                                                  "Copy Cell(s)",
                                                  "Copy Cell(s) to Markdown",
                                                  "Copy Cell(s) to HTML",
                                                  "Paste Cell(s)",
                                                  "Paste Cell(s) (Special)",
                                                  "-",
                                                  "Insert Row(s) Before",
                                                  "Insert Column(s) Before",
                                                  "Remove Row(s)",
                                                  "Remove Column(s)",
                                                  "-",
                                                  "Filter Selected Column",
                                                  "Filter Selected Column(s) with Selected Cell Contents",
                                                  "Remove All Filters",
                                                  "-",
                                                  "Hide Selected Row(s)",
                                                  "Hide Selected Column(s)",
                                                  "Show All Hidden Row(s)",
                                                  "Show All Hidden Column(s)"}
    + header_tail;

// Differs from the single-cell list in more than length: editing, appending, the plain column
// filter and the hide and show group are absent, while copying the main cell to the selection and
// moving contents are added. Order and separators count in the comparison.
const QStringList multi_cell_menu = QStringList {"Clear Cell Contents",
                                                 "Copy Main Cell Contents to All Selected Cells",
                                                 "-",
                                                 "Cut Cell(s)",
                                                 "Copy Cell(s)",
                                                 "Copy Cell(s) to Markdown",
                                                 "Copy Cell(s) to HTML",
                                                 "Paste Cell(s)",
                                                 "Paste Cell(s) (Special)",
                                                 "-",
                                                 "Move Cell Contents To ...",
                                                 "Insert Row(s) Before",
                                                 "Insert Column(s) Before",
                                                 "Remove Row(s)",
                                                 "Remove Column(s)",
                                                 "-",
                                                 "Filter Selected Column(s) with Selected Cell Contents",
                                                 "Remove All Filters"}
    + header_tail;

} // namespace

void TestContextMenu::entries_data()
{
    QTest::addColumn<bool>("multi_selection");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("main cell only") << false << single_cell_menu;
    QTest::newRow("more cells") << true << multi_cell_menu;
}

void TestContextMenu::entries()
{
    QFETCH(bool, multi_selection);
    QFETCH(QStringList, names);

    QStringList texts;
    // The entries are pointers to members of Commands, so the list itself is tied to no instance;
    // commands.*entry picks the command from this test's object. A null member pointer stands for
    // a separator.
    for (Command Commands::*entry : AbstractTableView::cellContextMenuEntries(multi_selection))
        texts << (entry ? (commands.*entry).name : QStringLiteral("-"));
    QCOMPARE(texts, names);
}

void TestContextMenu::clickOutsideSelection()
{
    GridFixture f;
    followContext(f);
    f.grid->setupContextMenus(commands);
    // A block from (1, 1) to (2, 3) with its main cell at (1, 1).
    Range block(RangeType::TABLE, RangeIndexType::MODEL);
    block.row = 1;
    block.col = 1;
    block.end_row = 2;
    block.end_col = 3;
    Range main_cell(1, 1, RangeIndexType::MODEL);
    RangeVector ranges {block};
    f.model->setSelection(main_cell, ranges);
    // Precondition: without the bit set here, getting the single-cell list at the end would not
    // show that the click replaced the multi-cell state.
    QVERIFY((f.grid->context & Context::MULTI_SELECTION) != Context::NONE);

    // Row 5, column 4 lies outside the block's rows 1 to 2 and columns 1 to 3. visualRect gives
    // viewport coordinates, the same kind that indexAt takes.
    const QRect cell = f.grid->visualRect(f.model->index(5, 4));
    std::unique_ptr<QMenu> menu = f.grid->prepareCellContextMenu(cell.center());

    QVERIFY(menu);
    // The menu has both a QObject parent and a unique_ptr. That works because it is declared after
    // the fixture and so destroyed first, which removes it from the grid's children.
    QCOMPARE(menu->parent(), f.grid.get());
    QCOMPARE(f.model->selection.size(), 1u);
    QCOMPARE(f.model->selection.front().type, RangeType::CELL);
    QCOMPARE(f.mainCell(), std::make_pair(5, 4));
    QCOMPARE(f.grid->refreshes, 1);
    // The list must follow the selection as it is after the click, so the selection has to change
    // before the entries are chosen.
    QCOMPARE(menuTexts(commands, *menu), single_cell_menu);
}

void TestContextMenu::clickInsideMultiSelection()
{
    GridFixture f;
    followContext(f);
    f.grid->setupContextMenus(commands);
    Range main_cell(2, 1, RangeIndexType::MODEL);
    // One range is enough for the multi-cell menu when it spans several cells. The click at (2, 4)
    // falls in this row but not on the main cell (2, 1), so it shows that the whole selection
    // counts, not just the main cell.
    RangeVector ranges {Range(2, RangeType::ROW, RangeIndexType::MODEL)};
    f.model->setSelection(main_cell, ranges);
    QVERIFY((f.grid->context & Context::MULTI_SELECTION) != Context::NONE);
    const RangeVector before = f.model->selection;

    const QRect cell = f.grid->visualRect(f.model->index(2, 4));
    std::unique_ptr<QMenu> menu = f.grid->prepareCellContextMenu(cell.center());

    QVERIFY(menu);
    QCOMPARE(f.model->selection.size(), before.size());
    QCOMPARE(f.model->selection.front().type, RangeType::ROW);
    QCOMPARE(f.mainCell(), std::make_pair(2, 1));
    // An unchanged selection needs no refresh, unlike the click outside, which expects exactly
    // one.
    QCOMPARE(f.grid->refreshes, 0);
    QCOMPARE(menuTexts(commands, *menu), multi_cell_menu);
    // The entries are the window's own actions, not copies.
    QCOMPARE(menu->actions().front(), commands.clearCellContents.action);
}

void TestContextMenu::clickOnEmptyArea()
{
    // Few rows and columns in a large grid leave empty space below and to
    // the right of the cells.
    GridFixture f(3, 2);
    followContext(f);
    f.grid->setupContextMenus(commands);
    f.selectCell(1, 1);
    // Created after selectCell, so signals sent while selecting are not counted.
    QSignalSpy remove_spy(f.grid.get(), &AbstractTableView::removeContextSignal);
    // CELL_EDITING is set so that a clean-up of the edit would have something to report; the empty
    // spy at the end shows that a click on no cell does not get that far.
    f.grid->setContext(Context::TABLE_FOCUSED | Context::CELL_EDITING);

    const QPoint below(5, f.grid->viewport()->height() - 5);
    // Guards the geometry: if a cell reached down to this point, the null menu expected next would
    // be the wrong expectation.
    QVERIFY(!f.grid->indexAt(below).isValid());
    QVERIFY(!f.grid->prepareCellContextMenu(below));
    QCOMPARE(f.mainCell(), std::make_pair(1, 1));
    QCOMPARE(remove_spy.size(), 0);
}

void TestContextMenu::staleEditIsCleared_data()
{
    QTest::addColumn<int>("table_type");
    QTest::addColumn<bool>("edit_in_progress");
    QTest::addColumn<bool>("editor_pane");
    QTest::addColumn<bool>("has_editor");
    QTest::addColumn<bool>("cleared");

    // The table type travels as an int, which QFETCH handles without a registered metatype, and is
    // cast back in the test.
    int const main = int(TableType::MAIN);
    // On the main table the rows amount to this: the editing bit is kept only while an edit is in
    // progress and has either its cell editor or the editor pane. The pane alone does not keep it,
    // as the next row shows.
    QTest::newRow("no edit in progress") << main << false << false << false << true;
    QTest::newRow("no edit in progress, pane") << main << false << true << false << true;
    QTest::newRow("cell edit without an editor") << main << true << false << false << true;
    QTest::newRow("cell edit with its editor") << main << true << false << true << false;
    QTest::newRow("pane edit") << main << true << true << false << false;
    // Equal to the first row except for the table type, so the type alone accounts for the
    // different result.
    QTest::newRow("frozen strip") << int(TableType::HEADER_ROWS) << false << false << false << false;
}

void TestContextMenu::staleEditIsCleared()
{
    QFETCH(int, table_type);
    QFETCH(bool, edit_in_progress);
    QFETCH(bool, editor_pane);
    QFETCH(bool, has_editor);
    QFETCH(bool, cleared);

    GridFixture f;
    // followContext is not connected here, so the removal is observed through the spy and the edit
    // fields rather than the grid's context.
    f.grid->setupContextMenus(commands);
    f.grid->table_type = TableType(table_type);
    f.selectCell(2, 2);
    QWidget editor;
    if (has_editor)
        f.grid->cell_editor = &editor;
    f.grid->edit_in_progress = edit_in_progress;
    f.grid->edit_main_cell = Range(2, 2, RangeIndexType::MODEL);
    // Needs the selection made above: it supplies the single range that the kept case counts at
    // the end.
    f.grid->edited_cells = f.model->selection;
    f.grid->setContext(Context::TABLE_FOCUSED | Context::CELL_EDITING
                       | (editor_pane ? Context::EDITOR_PANE : Context::NONE));
    QSignalSpy remove_spy(f.grid.get(), &AbstractTableView::removeContextSignal);

    QVERIFY(f.grid->prepareCellContextMenu(f.grid->visualRect(f.model->index(2, 2)).center()));

    if (cleared) {
        QCOMPARE(remove_spy.size(), 1);
        // The signal must carry the editing bit alone; TABLE_FOCUSED was set too and must not be
        // withdrawn with it.
        QCOMPARE(remove_spy.at(0).at(0).value<Context>(), Context::CELL_EDITING);
        QVERIFY(!f.grid->edit_in_progress);
        QVERIFY(!f.grid->edit_main_cell.isValid());
        QVERIFY(f.grid->edited_cells.empty());
    } else {
        QCOMPARE(remove_spy.size(), 0);
        // Compared with the fetched value, not with true, because the frozen strip row keeps its
        // state with no edit in progress.
        QCOMPARE(f.grid->edit_in_progress, edit_in_progress);
        QVERIFY(f.grid->edit_main_cell.isValid());
        QCOMPARE(f.grid->edited_cells.size(), 1u);
    }
}

void TestContextMenu::setupMakesMenuPolicy()
{
    GridFixture f;
    QCOMPARE(f.grid->contextMenuPolicy(), Qt::DefaultContextMenu);
    f.grid->setupContextMenus(commands);
    // Under this policy Qt emits customContextMenuRequested instead of calling the widget's
    // contextMenuEvent.
    QCOMPARE(f.grid->contextMenuPolicy(), Qt::CustomContextMenu);
    QCOMPARE(f.grid->commands->pasteCells.action, commands.pasteCells.action);
}

// Supplies a main with the application object that widgets need. The moc output is included after
// it because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestContextMenu)
#include "tst_contextmenu.moc"
