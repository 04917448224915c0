#include <malloc.h>

#include <memory>
#include <optional>

#include <QtCore/QDeadlineTimer>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtGui/QUndoStack>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>

#include "addresslimit.h"
#include "backgrounddisposal.h"
#include "findreplacewidget.h"
#include "findresultswidget.h"
#include "heaptrim.h"
#include "lineedit.h"
#include "memoryguard.h"
#include "modeltestaccess.h"
#include "recordcomparators.h"
#include "savetestutil.h"
#include "windowtestaccess.h"
#include "windowtestutil.h"

using namespace SaveTest;

namespace {

// Model rows and columns of the fixture table; "pending" stands in (1, 1)
// and (3, 1), the literal text "a.b" in (1, 2) and (3, 2), and "axb", which
// the pattern a.b also matches, in (2, 2).
const QByteArray fixture = "name,status,note\n"
                           "alpha,pending,a.b\n"
                           "beta,done,axb\n"
                           "gamma,pending,a.b\n"
                           "delta,open,apple\n";

using Cell = std::pair<int, int>;

// What the process's heap holds in use now, its blocks mapped on their own
// included.
std::int64_t heapInUse()
{
    struct mallinfo2 const info = mallinfo2();
    return std::int64_t(info.uordblks + info.hblkhd);
}

} // namespace

// The window's find and replace slots: where their query comes from, when a
// step starts a new search, the prompts, replace all, the find-all list and
// the selection of matches; and the key Alt+Enter, which the bar and the
// table share.
class TestFindReplace : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { useTestAppData(); }
    void init();
    void cleanup();

    void withoutTableReturnsFalse();
    void newSearch_data();
    void newSearch();
    void actionUsesFieldsButtonUsesHistories();
    void findPromptInSelectedCells_data();
    void findPromptInSelectedCells();
    void replacePromptFocusesLater();
    void replaceAllIsOneUndoStep();
    void findAllListsMatches();
    void findAllWithoutMatch();
    void findAllThatCannotFitKeepsTheList_data();
    void findAllThatCannotFitKeepsTheList();
    void findAllLineSelectsCell_data();
    void findAllLineSelectsCell();
    void selectAllMatchesBarClosed();
    void selectAllMatchesLiteralUnderRegex();
    void selectAllMatchesWithoutMatch();
    void selectAllMatchesThatCannotFitKeepsTheSelection_data();
    void selectAllMatchesThatCannotFitKeepsTheSelection();
    void addNextMatchBarOpen();
    void addNextMatchBarClosed();
    void closingTheBar();
    void escapeInFieldClosesBar();
    void badPatternReportedOnce_data();
    void badPatternReportedOnce();
    void matchLimitCountsAsNoMatch();
    void findAfterAStoppedOneReportsItsMiss_data();
    void findAfterAStoppedOneReportsItsMiss();
    void everyMissReported_data();
    void everyMissReported();
    void stepInAnotherTableAfterAMatchReportsItsMiss();
    void altEnterFollowsFocus();

private:
    // The window shown and active, the fixture table open in it; null when
    // that fails.
    TableView* openFixture();
    // A table of `rows` rows that each match "example", editable and loaded,
    // in a tab of its own and current; null when that fails.
    TableView* openMatchingRows(int rows);
    Cell mainCell() const;
    void selectCells(std::vector<Cell> const& cells);
    bool selected(int row, int col) const;
    QString cell(int row, int col) const { return cellText(table, row, col); }
    // As the user types into the bar: the find prompt selects the field's
    // text, the keys replace it.
    void typeFindText(QString const& text);

    std::unique_ptr<QTemporaryDir> dir;
    QPointer<MainWindow> window;
    TableView* table = nullptr;
};

void TestFindReplace::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    window = new MainWindow;
    setExtensions(*window);
    table = openFixture();
    QVERIFY(table);
}

void TestFindReplace::cleanup()
{
    MemoryGuard::setAvailableBytesForTesting(-1);
    MsgBox::setAnswerer({});
    delete window.data();
    dir.reset();
    table = nullptr;
}

TableView* TestFindReplace::openFixture()
{
    const QString file = dir->filePath(QStringLiteral("t.csv"));
    if (!writeFile(file, fixture) || !window->openFiles({file}))
        return nullptr;
    window->resize(1000, 700);
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        return nullptr;
    TableView* view = access(*window).current_table_view();
    view->setMainCellAsSelection(Range(0, 0, RangeIndexType::MODEL));
    return view;
}

TableView* TestFindReplace::openMatchingRows(int rows)
{
    QByteArray bytes;
    for (int r = 0; r < rows; ++r)
        bytes += "example " + QByteArray::number(r) + "," + QByteArray::number(r) + "\n";
    const QString file = dir->filePath(QStringLiteral("rows.csv"));
    if (!writeFile(file, bytes))
        return nullptr;
    window->settings.setValue(SettingType::MIN_FILE_SIZE_FOR_READ_ONLY_QUERY, 1 << 20);
    if (!window->openFiles({file}))
        return nullptr;
    TableView* opened = access(*window).current_table_view();
    if (!opened || opened == table)
        return nullptr;
    QDeadlineTimer const deadline(30'000);
    while (opened->isLoading() && !deadline.hasExpired())
        QTest::qWait(20);
    if (opened->isLoading() || opened->getModel()->tableData.isReadOnly())
        return nullptr;
    return opened;
}

Cell TestFindReplace::mainCell() const
{
    const Range main = table->getMainCell(false);
    return {main.row, main.col};
}

void TestFindReplace::selectCells(std::vector<Cell> const& cells)
{
    RangeVector ranges;
    for (auto [row, col] : cells)
        ranges.emplace_back(row, col, RangeIndexType::MODEL);
    ranges.front().has_main_cell = true;
    table->getModel()->setSelection(ranges, true);
}

bool TestFindReplace::selected(int row, int col) const
{
    return table->getModel()->isCellSelected(row, col);
}

void TestFindReplace::typeFindText(QString const& text)
{
    FindReplaceWidget* bar = access(*window).find_replace_widget();
    QVERIFY(window->commandFindPrompt());
    QCOMPARE(bar->find_edit->selectedText(), bar->find_edit->text());
    QTest::keyClicks(bar->find_edit, text);
    QCOMPARE(bar->find_edit->text(), text);
}

void TestFindReplace::withoutTableReturnsFalse()
{
    const QString absent = dir->filePath(QStringLiteral("absent.csv"));
    QVERIFY(!window->commandFindPrompt(absent));
    QVERIFY(!window->commandFindNextMatch(absent));
    QVERIFY(!window->commandFindAllMatches(absent));
    QVERIFY(!window->commandSelectAllMatches(absent));
    QVERIFY(!window->commandAddNextMatchToSelection(absent));
    QVERIFY(!window->commandReplaceAllMatches(absent));
    QVERIFY(access(*window).find_replace_widget()->isHidden());
}

void TestFindReplace::newSearch_data()
{
    // What changes between two steps after a match. A new search may match
    // the main cell, the match of the step before; a continued one goes on
    // to the next match.
    QTest::addColumn<bool>("replace");
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("newSearch");
    QTest::newRow("find, nothing") << false << "" << false;
    QTest::newRow("find, case option") << false << "case" << false;
    QTest::newRow("find, whole-cell option") << false << "cell" << false;
    QTest::newRow("find, find text") << false << "find" << true;
    QTest::newRow("replace, nothing") << true << "" << false;
    QTest::newRow("replace, case option") << true << "case" << true;
    QTest::newRow("replace, replace text") << true << "replace" << true;
    QTest::newRow("replace, find text") << true << "find" << true;
}

void TestFindReplace::newSearch()
{
    QFETCH(bool, replace);
    QFETCH(QString, change);
    QFETCH(bool, newSearch);
    FindReplaceWidget* bar = access(*window).find_replace_widget();
    QVERIFY(replace ? window->commandReplacePrompt() : window->commandFindPrompt());
    // A replaced cell still holds the find text, so that the main cell
    // matches after a replace step as after a find step.
    bar->find_edit->setText(QStringLiteral("pending"));
    bar->replace_edit->setText(QStringLiteral("pending!"));
    QAction* action = replace ? window->commands.replaceNextMatch.action : window->commands.findNextMatch.action;
    QSignalSpy misses(table, &TableView::noMatchSignal);

    action->trigger();
    QCOMPARE(mainCell(), Cell(1, 1));
    QCOMPARE(cell(1, 1), replace ? QStringLiteral("pending!") : QStringLiteral("pending"));
    if (change == "case")
        bar->case_sensitive_button->click();
    else if (change == "cell")
        bar->whole_cell_button->click();
    else if (change == "find")
        bar->find_edit->setText(QStringLiteral("pend"));
    else if (change == "replace")
        bar->replace_edit->setText(QStringLiteral("pending?"));
    action->trigger();
    QCOMPARE(mainCell(), newSearch ? Cell(1, 1) : Cell(3, 1));
    QCOMPARE(cell(3, 1) != QStringLiteral("pending"), replace && !newSearch);
    QCOMPARE(misses.count(), 0);
    QCOMPARE(access(*window).last_find_text(), bar->find_edit->text());
    if (replace)
        QVERIFY(access(*window).last_find_replace_query() == bar->getFindReplaceQuery(true));
    QCOMPARE(table->getUndoStack()->count(), replace ? 2 : 0);
}

void TestFindReplace::actionUsesFieldsButtonUsesHistories()
{
    FindReplaceWidget* bar = access(*window).find_replace_widget();
    QVERIFY(window->commandFindPrompt());
    // The button records "alpha" and finds it.
    bar->find_edit->setText(QStringLiteral("alpha"));
    QTest::mouseClick(bar->find_next_button, Qt::LeftButton);
    QCOMPARE(mainCell(), Cell(1, 0));
    QCOMPARE(bar->getFindHistory(), QStringList {"alpha"});

    // The user types on without pressing the button: a caller other than
    // the command's action gets the history, so "alpha" again.
    bar->find_edit->clear();
    QTest::keyClicks(bar->find_edit, QStringLiteral("gamma"));
    QVERIFY(window->commandFindNextMatch());
    QCOMPARE(mainCell(), Cell(1, 0));
    QCOMPARE(access(*window).last_find_text(), QStringLiteral("alpha"));

    // The command's key triggers its action: the typed text.
    window->commands.findNextMatch.action->trigger();
    QCOMPARE(mainCell(), Cell(3, 0));
    QCOMPARE(access(*window).last_find_text(), QStringLiteral("gamma"));
    QCOMPARE(bar->getFindHistory(), QStringList {"alpha"});

    // Find Previous likewise.
    bar->find_edit->setText(QStringLiteral("pending"));
    window->commands.findPreviousMatch.action->trigger();
    QCOMPARE(mainCell(), Cell(1, 1));
}

void TestFindReplace::findPromptInSelectedCells_data()
{
    QTest::addColumn<int>("cells");
    QTest::addColumn<bool>("inSelection");
    QTest::newRow("three cells") << 3 << true;
    QTest::newRow("main cell alone") << 1 << false;
}

void TestFindReplace::findPromptInSelectedCells()
{
    QFETCH(int, cells);
    QFETCH(bool, inSelection);
    FindReplaceWidget* bar = access(*window).find_replace_widget();
    bar->in_selected_cells_button->setChecked(!inSelection);
    std::vector<Cell> chosen {{1, 0}, {2, 0}, {3, 0}};
    chosen.resize(std::size_t(cells));
    selectCells(chosen);
    QCOMPARE(WindowTest::has(access(*window).window_context(), Context::MULTI_SELECTION), cells > 1);

    QSignalSpy live(bar, &FindReplaceWidget::findReplaceQuerySignal);
    QVERIFY(window->commandFindPrompt());
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->getMode(), int(FindReplaceQuery::FIND_QUERY));
    QCOMPARE(bar->in_selected_cells_button->isChecked(), inSelection);
    QVERIFY(WindowTest::has(access(*window).window_context(), Context::FIND_REPLACE));
    QVERIFY(WindowTest::has(access(*window).window_context(), Context::FIND_MODE));
    // The option's change is a live query of its own.
    QVERIFY(std::any_of(live.begin(), live.end(), [inSelection](QList<QVariant> const& args) {
        return args.at(0).value<FindReplaceQuery>().in_selected_cells == inSelection;
    }));
    // The find prompt focuses the bar, which hands the focus to its field.
    QTRY_VERIFY(bar->find_edit->hasFocus());
}

void TestFindReplace::replacePromptFocusesLater()
{
    FindReplaceWidget* bar = access(*window).find_replace_widget();
    table->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(table->hasFocus());
    QVERIFY(window->commandReplacePrompt());
    QCOMPARE(bar->getMode(), int(FindReplaceQuery::REPLACE_QUERY));
    QVERIFY(WindowTest::has(access(*window).window_context(), Context::REPLACE_MODE));
    QVERIFY(!WindowTest::has(access(*window).window_context(), Context::FIND_MODE));
    QCOMPARE(bar->height(), 120);
    QVERIFY(!bar->isAncestorOf(QApplication::focusWidget()));
    QTRY_VERIFY(bar->find_edit->hasFocus());
}

void TestFindReplace::replaceAllIsOneUndoStep()
{
    FindReplaceWidget* bar = access(*window).find_replace_widget();
    QVERIFY(window->commandReplacePrompt());
    bar->find_edit->setText(QStringLiteral("pending"));
    bar->replace_edit->setText(QStringLiteral("closed"));
    QVERIFY(window->commandReplaceAllMatches());
    QCOMPARE(cell(1, 1), QStringLiteral("closed"));
    QCOMPARE(cell(3, 1), QStringLiteral("closed"));
    QCOMPARE(cell(2, 1), QStringLiteral("done"));
    QCOMPARE(table->getUndoStack()->count(), 1);
    table->getUndoStack()->undo();
    QCOMPARE(cell(1, 1), QStringLiteral("pending"));
    QCOMPARE(cell(3, 1), QStringLiteral("pending"));

    // The bar's button uses the same fields.
    QTest::mouseClick(bar->replace_all_button, Qt::LeftButton);
    QCOMPARE(cell(3, 1), QStringLiteral("closed"));
    QCOMPARE(table->getUndoStack()->index(), 1);
}

void TestFindReplace::findAllListsMatches()
{
    FindReplaceWidget* bar = access(*window).find_replace_widget();
    QVERIFY(window->commandFindPrompt());
    bar->find_edit->setText(QStringLiteral("pending"));
    QVERIFY(window->commandFindAllMatches());
    FindResultsWidget* list = access(*window).find_results_widget();
    QVERIFY(list->isVisible());
    QCOMPARE(list->sizePolicy().verticalStretch(), 1);
    QAbstractItemModel* lines = list->getTable()->model();
    QCOMPARE(lines->index(0, 0).data().toString(), QStringLiteral("2 matches found:"));
    // Lines name the cells as the user sees them, in the table's numbering.
    auto label = [this](int row, int col) {
        const Range user = table->getModel()->getUserRange(Range(row, col, RangeIndexType::MODEL));
        return QStringLiteral("r%1 c%2:").arg(user.row).arg(user.col);
    };
    QCOMPARE(lines->index(1, 0).data().toString(), label(1, 1));
    QCOMPARE(lines->index(1, 1).data().toString(), QStringLiteral("pending"));
    QCOMPARE(lines->index(2, 0).data().toString(), label(3, 1));

    // Closing the bar hides the list and takes its stretch back.
    QVERIFY(window->closeFindReplace());
    QVERIFY(list->isHidden());
    QCOMPARE(list->sizePolicy().verticalStretch(), 0);
}

void TestFindReplace::findAllWithoutMatch()
{
    FindReplaceWidget* bar = access(*window).find_replace_widget();
    QVERIFY(window->commandFindPrompt());
    bar->find_edit->setText(QStringLiteral("zzz"));
    QTRY_VERIFY(bar->find_edit->hasFocus());
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(window->commandFindAllMatches());
    QVERIFY(access(*window).find_results_widget()->isVisible());
    QCOMPARE(access(*window).find_results_widget()->getTable()->model()->index(0, 0).data().toString(),
             QStringLiteral("0 matches found."));
    QCOMPARE(QApplication::focusWidget(), focus);
}

void TestFindReplace::findAllThatCannotFitKeepsTheList_data()
{
    QTest::addColumn<QString>("limit");
    QTest::addColumn<int>("rows");
    // Weighed: a list of some megabytes in a room of four. Refused by the
    // system: a list of a hundred megabytes past an address-space limit of
    // 16 MiB more (and what the heap holds free), which the weighing does not
    // see. Fits: a list of some megabytes in a room of 64 MiB.
    QTest::newRow("weighed") << "weighed" << 20'000;
    QTest::newRow("refused by the system") << "system" << 300'000;
    QTest::newRow("fits") << "none" << 20'000;
}

// A Find All whose list cannot fit in the memory the program can be given
// stops, frees what it built, gives it back to the system and says so with
// the memory message; the list below the table shows what it showed before,
// and the program goes on. One that fits lists every match.
void TestFindReplace::findAllThatCannotFitKeepsTheList()
{
    QFETCH(QString, limit);
    QFETCH(int, rows);
    if (limit == "system" && !AddressSpaceLimit::supported())
        QSKIP("the sanitizers cannot run under an address-space limit");

    // The list as an earlier Find All in the fixture left it.
    FindReplaceWidget* bar = access(*window).find_replace_widget();
    QVERIFY(window->commandFindPrompt());
    bar->find_edit->setText(QStringLiteral("pending"));
    QVERIFY(window->commandFindAllMatches());
    FindResultsWidget* list = access(*window).find_results_widget();
    QAbstractItemModel* lines = list->getTable()->model();
    QCOMPARE(lines->index(0, 0).data().toString(), QStringLiteral("2 matches found:"));

    // A table in which every row matches, in a tab of its own.
    TableView* rows_table = openMatchingRows(rows);
    QVERIFY(rows_table);
    bar->find_edit->setText(QStringLiteral("example"));

    BoxAnswers boxes;
    bool const shown = list->isVisible();
    BackgroundDisposal::waitUntilDone();
    std::int64_t const before = heapInUse();
    int const trims = HeapTrim::count();
    {
        MemoryGuard::setAvailableBytesForTesting(limit == "weighed"    ? std::int64_t(4) << 20
                                                     : limit == "none" ? std::int64_t(64) << 20
                                                                       : std::int64_t(1) << 50);
        std::optional<AddressSpaceLimit> address_limit;
        if (limit == "system") {
            address_limit.emplace(std::int64_t(16) << 20);
            QVERIFY(address_limit->active());
        }
        QVERIFY(window->commandFindAllMatches());
        address_limit.reset();
        MemoryGuard::setAvailableBytesForTesting(-1);
    }
    if (limit == "none") {
        QCOMPARE(boxes.texts.size(), 0);
        QCOMPARE(list->getResults().size(), std::size_t(rows));
        return;
    }
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts[0].startsWith(QStringLiteral("Not enough memory to find every match")),
             qPrintable(boxes.texts[0]));
    QCOMPARE(list->isVisible(), shown);
    QCOMPARE(list->getResults().size(), std::size_t(2));
    QCOMPARE(lines->index(0, 0).data().toString(), QStringLiteral("2 matches found:"));
    QCOMPARE(lines->index(1, 1).data().toString(), QStringLiteral("pending"));
    // The memory is given back: what the step built is freed, and the heap
    // trimmed.
    QTRY_VERIFY(HeapTrim::count() > trims);
    BackgroundDisposal::waitUntilDone();
    QVERIFY2(heapInUse() - before < (512 << 10),
             qPrintable(QStringLiteral("%1 bytes more in use").arg(heapInUse() - before)));

    // The program goes on: with memory to spare the same Find All lists
    // every row.
    QVERIFY(window->commandFindAllMatches());
    QCOMPARE(boxes.texts.size(), 1);
    QCOMPARE(list->getResults().size(), std::size_t(rows));
}

void TestFindReplace::findAllLineSelectsCell_data()
{
    QTest::addColumn<bool>("inSelection");
    QTest::newRow("whole table") << false;
    QTest::newRow("in selected cells") << true;
}

void TestFindReplace::findAllLineSelectsCell()
{
    QFETCH(bool, inSelection);
    FindReplaceWidget* bar = access(*window).find_replace_widget();
    selectCells({{1, 2}, {2, 2}, {3, 2}, {3, 0}});
    QVERIFY(window->commandFindPrompt());
    // The prompt turned the option on for the selection; the user decides.
    bar->in_selected_cells_button->setChecked(inSelection);
    bar->find_edit->setText(QStringLiteral("a.b"));
    QVERIFY(window->commandFindAllMatches());
    // The find text edited after the search: the click still works from the
    // search's own text.
    bar->find_edit->setText(QStringLiteral("zzz"));
    FindResultsWidget* list = access(*window).find_results_widget();
    list->onCellClicked(2, 1);
    QCOMPARE(mainCell(), Cell(3, 2));
    QVERIFY(selected(3, 2));
    // Searching the selected cells keeps them selected for the next search;
    // otherwise the clicked cell is the whole selection.
    QCOMPARE(selected(1, 2), inSelection);
    QCOMPARE(selected(3, 0), inSelection);
}

void TestFindReplace::selectAllMatchesBarClosed()
{
    table->setMainCellAsSelection(Range(1, 1, RangeIndexType::MODEL));
    QVERIFY(access(*window).find_replace_widget()->isHidden());
    QVERIFY(window->commandSelectAllMatches());
    QVERIFY(selected(1, 1));
    QVERIFY(selected(3, 1));
    QVERIFY(!selected(2, 1));
    QCOMPARE(mainCell(), Cell(1, 1));
    QCOMPARE(access(*window).find_replace_widget()->getFindHistory().value(0), QStringLiteral("pending"));
    QCOMPARE(access(*window).find_replace_widget()->getReplaceHistory().size(), 1);
}

// A cell's text is searched as the text it is, even with the Regex option
// on: "a.b" selects the two cells "a.b" and not "axb".
void TestFindReplace::selectAllMatchesLiteralUnderRegex()
{
    FindReplaceWidget* bar = access(*window).find_replace_widget();
    bar->regex_button->setChecked(true);
    table->setMainCellAsSelection(Range(1, 2, RangeIndexType::MODEL));
    QVERIFY(window->commandSelectAllMatches());
    QVERIFY(selected(1, 2));
    QVERIFY(selected(3, 2));
    QVERIFY(!selected(2, 2));
    QVERIFY(bar->regex_button->isChecked());

    // Add Next Match likewise.
    table->setMainCellAsSelection(Range(1, 2, RangeIndexType::MODEL));
    QVERIFY(window->commandAddNextMatchToSelection());
    QCOMPARE(mainCell(), Cell(3, 2));
    QVERIFY(selected(1, 2));
    QVERIFY(!selected(2, 2));
}

void TestFindReplace::selectAllMatchesWithoutMatch()
{
    FindReplaceWidget* bar = access(*window).find_replace_widget();
    QVERIFY(window->commandFindPrompt());
    bar->find_edit->setText(QStringLiteral("zzz"));
    selectCells({{2, 0}, {2, 1}});
    QVERIFY(!window->commandSelectAllMatches());
    QCOMPARE(mainCell(), Cell(2, 0));
    QVERIFY(selected(2, 0));
    QVERIFY(selected(2, 1));
    QVERIFY(!window->commandAddNextMatchToSelection());
    QCOMPARE(mainCell(), Cell(2, 0));
    QVERIFY(selected(2, 1));
}

void TestFindReplace::selectAllMatchesThatCannotFitKeepsTheSelection_data()
{
    QTest::addColumn<QString>("limit");
    // Weighed: the matches found, the selection of them weighed in no room.
    // Refused by the system: the matches' list fits in the room an
    // address-space limit leaves, the selection made of them beside it does
    // not. Fits: the same with room to spare.
    QTest::newRow("weighed") << "weighed";
    QTest::newRow("refused by the system") << "system";
    QTest::newRow("fits") << "none";
}

// A Select All Matches whose selection cannot fit beside the list of the
// matches is refused with the memory message, the selection as it was, and
// the program goes on; one that fits selects every match.
void TestFindReplace::selectAllMatchesThatCannotFitKeepsTheSelection()
{
    QFETCH(QString, limit);
    if (limit == "system" && !AddressSpaceLimit::supported())
        QSKIP("the sanitizers cannot run under an address-space limit");

    // Every row matches, in a tab of its own.
    constexpr int rows = 200'000;
    TableView* rows_table = openMatchingRows(rows);
    QVERIFY(rows_table);
    table = rows_table;
    FindReplaceWidget* bar = access(*window).find_replace_widget();
    QVERIFY(window->commandFindPrompt());
    bar->find_edit->setText(QStringLiteral("example"));
    selectCells({{2, 1}, {4, 1}});

    BoxAnswers boxes;
    bool done = false;
    {
        std::optional<AddressSpaceLimit> address_limit;
        if (limit == "system") {
            // The list of 200,000 matches takes some 80 MB, the selection
            // made of them as much again.
            address_limit.emplace(std::int64_t(160) << 20);
            QVERIFY(address_limit->active());
        }
        if (limit == "weighed") {
            std::vector<FindResult> results = table->findAll(bar->getFindReplaceQuery(true));
            QCOMPARE(results.size(), std::size_t(rows));
            MemoryGuard::setAvailableBytesForTesting(0);
            done = table->selectFindResults(std::move(results));
            MemoryGuard::setAvailableBytesForTesting(-1);
        } else {
            done = window->commandSelectAllMatches();
        }
    }
    if (limit == "none") {
        QVERIFY(done);
        QCOMPARE(boxes.texts.size(), 0);
        QCOMPARE(mainCell(), Cell(0, 0));
        QVERIFY(selected(rows - 1, 0));
        QVERIFY(!selected(2, 1));
        QCOMPARE(table->getModel()->numSelectedCells(), rows);
        return;
    }
    QVERIFY(!done);
    QCOMPARE(boxes.texts.size(), 1);
    // Under the address-space limit the list of the matches, weighed first,
    // may itself be what does not fit, by a few megabytes more or less of
    // the process's own mappings: either way nothing changes.
    QVERIFY2(boxes.texts[0].startsWith(QStringLiteral("Not enough memory to select these cells"))
                 || (limit == "system"
                     && boxes.texts[0].startsWith(QStringLiteral("Not enough memory to find every match"))),
             qPrintable(boxes.texts[0]));
    QCOMPARE(mainCell(), Cell(2, 1));
    QVERIFY(selected(4, 1));
    QVERIFY(!selected(0, 0));
    QCOMPARE(table->getModel()->numSelectedCells(), 2);

    // The program goes on: with memory to spare every match is selected.
    QVERIFY(window->commandSelectAllMatches());
    QCOMPARE(boxes.texts.size(), 1);
    QCOMPARE(table->getModel()->numSelectedCells(), rows);
}

void TestFindReplace::addNextMatchBarOpen()
{
    FindReplaceWidget* bar = access(*window).find_replace_widget();
    QVERIFY(window->commandFindPrompt());
    bar->find_edit->setText(QStringLiteral("pending"));
    selectCells({{0, 0}, {0, 1}});
    // The main cell does not match: the first match replaces the selection.
    QVERIFY(window->commandAddNextMatchToSelection());
    QCOMPARE(mainCell(), Cell(1, 1));
    QVERIFY(!selected(0, 1));
    QVERIFY(!selected(0, 0));
    // Now it matches: the next match joins the selection.
    QVERIFY(window->commandAddNextMatchToSelection());
    QCOMPARE(mainCell(), Cell(3, 1));
    QVERIFY(selected(1, 1));
    QVERIFY(selected(3, 1));
}

void TestFindReplace::addNextMatchBarClosed()
{
    table->setMainCellAsSelection(Range(1, 1, RangeIndexType::MODEL));
    QVERIFY(window->commandAddNextMatchToSelection());
    QCOMPARE(mainCell(), Cell(3, 1));
    QVERIFY(selected(1, 1));
    QCOMPARE(access(*window).find_replace_widget()->getFindHistory().value(0), QStringLiteral("pending"));
}

void TestFindReplace::closingTheBar()
{
    FindReplaceWidget* bar = access(*window).find_replace_widget();
    QVERIFY(window->commandFindPrompt());
    bar->find_edit->setText(QStringLiteral("pending"));
    bar->highlight_matches_button->setChecked(true);
    QVERIFY(table->getFindReplaceQuery().highlight_matches);
    QVERIFY(window->commandFindAllMatches());

    QTest::mouseClick(bar->close_button, Qt::LeftButton);
    QVERIFY(bar->isHidden());
    QVERIFY(access(*window).find_results_widget()->isHidden());
    QVERIFY(!WindowTest::has(access(*window).window_context(), Context::FIND_REPLACE));
    QVERIFY(!WindowTest::has(access(*window).window_context(), Context::FIND_MODE));
    QCOMPARE(table->getFindReplaceQuery().mode, int(FindReplaceQuery::NO_QUERY));
    QCOMPARE(access(*table->getModel()).find_replace_query().mode, int(FindReplaceQuery::NO_QUERY));
    QTRY_VERIFY(table->hasFocus());
    // The last step's text survives the bar.
    QVERIFY(window->commandFindPrompt());
    window->commands.findNextMatch.action->trigger();
    QCOMPARE(access(*window).last_find_text(), QStringLiteral("pending"));
    QVERIFY(window->closeFindReplace());
    QCOMPARE(access(*window).last_find_text(), QStringLiteral("pending"));
}

// The bar leaves Escape to the window, which closes the bar.
void TestFindReplace::escapeInFieldClosesBar()
{
    FindReplaceWidget* bar = access(*window).find_replace_widget();
    QVERIFY(window->commandReplacePrompt());
    QTRY_VERIFY(bar->find_edit->hasFocus());
    QTest::keyClick(bar->find_edit, Qt::Key_Escape);
    QVERIFY(bar->isHidden());
    QVERIFY(!WindowTest::has(access(*window).window_context(), Context::FIND_REPLACE));
    QVERIFY(!WindowTest::has(access(*window).window_context(), Context::REPLACE_MODE));
    QVERIFY(!WindowTest::has(access(*window).window_context(), Context::FIND_REPLACE_FOCUSED));
    QTRY_VERIFY(table->hasFocus());
}

void TestFindReplace::badPatternReportedOnce_data()
{
    QTest::addColumn<QString>("slot");
    QTest::newRow("live query") << "live";
    QTest::newRow("find next") << "next";
    QTest::newRow("replace next") << "replace";
    QTest::newRow("replace all") << "all";
    QTest::newRow("find all") << "findall";
}

// A pattern that does not compile matches nothing and says why, once, in
// the bar's message line; nothing is changed.
void TestFindReplace::badPatternReportedOnce()
{
    QFETCH(QString, slot);
    FindReplaceWidget* bar = access(*window).find_replace_widget();
    QVERIFY(window->commandReplacePrompt());
    bar->regex_button->setChecked(true);
    bar->highlight_matches_button->setChecked(true);
    bar->replace_edit->setText(QStringLiteral("x"));
    QSignalSpy misses(table, &TableView::noMatchSignal);
    if (slot == "live") {
        QTest::keyClicks(bar->find_edit, QStringLiteral("a("));
    } else {
        bar->find_edit->setText(QStringLiteral("a("));
        if (slot == "next")
            window->commands.findNextMatch.action->trigger();
        else if (slot == "replace")
            window->commands.replaceNextMatch.action->trigger();
        else if (slot == "all")
            QVERIFY(window->commandReplaceAllMatches());
        else
            QVERIFY(window->commandFindAllMatches());
    }
    QVERIFY2(bar->message_label->text().startsWith(QStringLiteral("Invalid regular expression: ")),
             qPrintable(bar->message_label->text()));
    QCOMPARE(misses.count(), 0);
    QCOMPARE(table->getUndoStack()->count(), 0);
    QCOMPARE(cell(1, 2), QStringLiteral("a.b"));
    if (slot == "findall")
        QCOMPARE(access(*window).find_results_widget()->getResults().size(), std::size_t(0));
}

// A pattern that gives up at the matcher's backtracking limit counts as no
// match.
void TestFindReplace::matchLimitCountsAsNoMatch()
{
    editCell(table, 4, 2, QString(40, QLatin1Char('a')) + QLatin1Char('b'));
    FindReplaceWidget* bar = access(*window).find_replace_widget();
    QVERIFY(window->commandFindPrompt());
    bar->regex_button->setChecked(true);
    bar->find_edit->setText(QStringLiteral("^(a|aa)+$"));
    QSignalSpy misses(table, &TableView::noMatchSignal);
    window->commands.findNextMatch.action->trigger();
    QCOMPARE(misses.count(), 1);
    QVERIFY(window->commandFindAllMatches());
    QCOMPARE(access(*window).find_results_widget()->getResults().size(), std::size_t(0));
}

void TestFindReplace::findAfterAStoppedOneReportsItsMiss_data()
{
    QTest::addColumn<QString>("then");
    QTest::addColumn<QString>("text");
    QTest::newRow("same text, same table") << "same table"
                                           << "zzz";
    QTest::newRow("same text, another table") << "another table"
                                              << "zzz";
    QTest::newRow("another text, the table made editable") << "editable"
                                                           << "yyy";
}

// A search of a read-only table stopped on the worker (as the "Finding..."
// dialog's Cancel or Escape stops it) said nothing, since it did not look
// everywhere; a step after it that searches to the end reports its miss.
void TestFindReplace::findAfterAStoppedOneReportsItsMiss()
{
    QFETCH(QString, then);
    QFETCH(QString, text);
    FindReplaceWidget* bar = access(*window).find_replace_widget();
    table->setReadOnlyAndLoad(true);
    TableModel* model = table->getModel();
    QVERIFY(model->tableData.isReadOnly());
    QVERIFY(window->commandFindPrompt());
    bar->find_edit->setText(QStringLiteral("zzz"));
    QSignalSpy stopped_misses(table, &TableView::noMatchSignal);
    QMetaObject::Connection const stop =
        connect(model, &TableModel::findJobStartedSignal, model, &TableModel::cancelFind);
    window->commands.findNextMatch.action->trigger();
    disconnect(stop);
    QVERIFY(!model->lastFindCompleted());
    QCOMPARE(stopped_misses.count(), 0);
    QCOMPARE(bar->message_label->text(), QString());

    TableView* searched = table;
    if (then == "another table") {
        QString const other = dir->filePath(QStringLiteral("u.csv"));
        QVERIFY(writeFile(other, "x,y\n1,2\n"));
        QVERIFY(window->openFiles({other}));
        searched = access(*window).current_table_view();
        QVERIFY(searched != table);
    } else if (then == "editable") {
        table->setReadOnlyAndLoad(false);
        QVERIFY(!model->tableData.isReadOnly());
    }
    QSignalSpy misses(searched, &TableView::noMatchSignal);
    bar->find_edit->setText(text);
    window->commands.findNextMatch.action->trigger();
    QCOMPARE(misses.count(), 1);
    QCOMPARE(bar->message_label->text(), QStringLiteral("No matches found for \"%1\".").arg(text));
}

void TestFindReplace::everyMissReported_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("then");
    QTest::addColumn<QString>("text");
    for (bool read_only : {false, true}) {
        char const* table_kind = read_only ? "read-only" : "editable";
        QTest::addRow("%s, another text typed", table_kind) << read_only << "type"
                                                            << "yyqqww";
        QTest::addRow("%s, the same text typed again", table_kind) << read_only << "type"
                                                                   << "zzqqxx";
        QTest::addRow("%s, the step repeated", table_kind) << read_only << "repeat"
                                                           << "zzqqxx";
    }
}

// Every find step that finds nothing says so, whether its text is new, typed
// again after a miss (typing clears the message) or the step is repeated.
// A read-only table is searched on the model's worker, an editable one in
// place: both report.
void TestFindReplace::everyMissReported()
{
    QFETCH(bool, readOnly);
    QFETCH(QString, then);
    QFETCH(QString, text);
    if (readOnly) {
        table->setReadOnlyAndLoad(true);
        QVERIFY(table->getModel()->tableData.isReadOnly());
    }
    FindReplaceWidget* bar = access(*window).find_replace_widget();
    QString const message = QStringLiteral("No matches found for \"%1\".");
    QSignalSpy misses(table, &TableView::noMatchSignal);
    typeFindText(QStringLiteral("zzqqxx"));
    QTest::keyClick(bar->find_edit, Qt::Key_Return);
    QCOMPARE(misses.count(), 1);
    QCOMPARE(bar->message_label->text(), message.arg(QStringLiteral("zzqqxx")));

    if (then == "type") {
        typeFindText(text);
        QCOMPARE(bar->message_label->text(), QString());
    }
    QTest::keyClick(bar->find_edit, Qt::Key_Return);
    QCOMPARE(misses.count(), 2);
    QCOMPARE(misses.last().at(0).toString(), text);
    QCOMPARE(bar->message_label->text(), message.arg(text));
    // And every step after it.
    typeFindText(text);
    QTest::keyClick(bar->find_edit, Qt::Key_Return);
    QTest::keyClick(bar->find_edit, Qt::Key_Return);
    QCOMPARE(misses.count(), 4);
    QCOMPARE(bar->message_label->text(), message.arg(text));
    QCOMPARE(mainCell(), Cell(0, 0));
}

// A step goes on from the match of the step before in that match's table
// only: in another table it searches anew, and reports its miss.
void TestFindReplace::stepInAnotherTableAfterAMatchReportsItsMiss()
{
    FindReplaceWidget* bar = access(*window).find_replace_widget();
    QVERIFY(window->commandFindPrompt());
    bar->find_edit->setText(QStringLiteral("pending"));
    window->commands.findNextMatch.action->trigger();
    QCOMPARE(mainCell(), Cell(1, 1));

    QString const other = dir->filePath(QStringLiteral("u.csv"));
    QVERIFY(writeFile(other, "x,y\n1,2\n"));
    QVERIFY(window->openFiles({other}));
    TableView* searched = access(*window).current_table_view();
    QVERIFY(searched != table);
    QSignalSpy misses(searched, &TableView::noMatchSignal);
    window->commands.findNextMatch.action->trigger();
    QCOMPARE(misses.count(), 1);
    QCOMPARE(bar->message_label->text(), QStringLiteral("No matches found for \"pending\"."));
}

// Alt+Enter is the key of "Find All Matches" and of "Insert Cells, Move
// Rest of Row Right": the bar's command while the bar has the focus, the
// table's elsewhere; never both, which would leave the key to neither.
void TestFindReplace::altEnterFollowsFocus()
{
    FindReplaceWidget* bar = access(*window).find_replace_widget();
    QAction* find_all = window->commands.findAllMatches.action;
    QAction* insert_cells = window->commands.insertCellsMoveRestOfRowRight.action;
    QVERIFY(window->commandFindPrompt());
    bar->find_edit->setText(QStringLiteral("pending"));
    QTRY_VERIFY(bar->find_edit->hasFocus());
    QVERIFY(WindowTest::has(access(*window).window_context(), Context::FIND_REPLACE_FOCUSED));
    QVERIFY(find_all->isEnabled());
    QVERIFY(!insert_cells->isEnabled());
    QTest::keyClick(bar->find_edit, Qt::Key_Return, Qt::AltModifier);
    QTRY_VERIFY(access(*window).find_results_widget()->isVisible());
    QCOMPARE(access(*window).find_results_widget()->getResults().size(), std::size_t(2));

    access(*window).find_results_widget()->hide();
    table->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(table->hasFocus());
    QVERIFY(!WindowTest::has(access(*window).window_context(), Context::FIND_REPLACE_FOCUSED));
    QVERIFY(!find_all->isEnabled());
    QVERIFY(insert_cells->isEnabled());
    QSignalSpy triggered(insert_cells, &QAction::triggered);
    QTest::keyClick(table, Qt::Key_Enter, Qt::AltModifier | Qt::KeypadModifier);
    QCOMPARE(triggered.count(), 1);
    QVERIFY(access(*window).find_results_widget()->isHidden());

    // With the bar closed the key is the table's as well.
    QVERIFY(window->closeFindReplace());
    QVERIFY(!find_all->isEnabled());
    QVERIFY(insert_cells->isEnabled());
}

QTEST_MAIN(TestFindReplace)
#include "tst_findreplace.moc"
