/*
 * Follows a table's analysis window from three entry points: the view's own openers, the
 * TableAnalysis functions and the main window's commands. Each test builds a Fixture, which holds
 * a MainWindow with one 6 x 3 table, triggers an opener and reads the table's analysis window back
 * through TableAnalysis::fileAnalysisWindowOf(). The data functions pair an opener with the tab
 * index it must bring forward, and checkTabFilled() turns that index into a check of the tab's
 * content. A window made through the view alone has no parent, so those tests delete it
 * themselves; in the container tests it is a page of the main window's stacked widget.
 */
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabWidget>

#include "analysistablemodel.h"
#include "columnanalysiswidget.h"
#include "fileanalysiswindow.h"
#include "pivottablecontrolswidget.h"
#include "pivottablewidget.h"
#include "statisticswidget.h"
#include "tableanalysis.h"
#include "uniquevalueswidget.h"
#include "windowtestutil.h"

// A table's analysis window as the view and the main window use it: made
// once and wired to the view, each analysis opening and filling its tab, and
// the main window's container that follows the active table.

namespace AnalysisWindowSlotsTest {

// A window with one table, its cell (1, 0) selected.
struct Fixture {
    // The table is made active explicitly because the main window's commands and its container
    // work on the active table. The selected cell gives the openers for selected columns exactly
    // one column, number 0.
    Fixture()
    {
        table = WindowTest::addTable(window, 6, 3);
        window.setActiveTable(table);
        selectCell(table, 1, 0);
    }
    static void selectCell(TableView* view, int row, int col)
    {
        Range cell(row, col, RangeIndexType::MODEL);
        // Set before the range goes into the vector, because the vector takes a copy of it.
        cell.has_main_cell = true;
        RangeVector selection {cell};
        view->getModel()->setSelection(selection, true);
    }
    // Null while the table has no analysis window; the tests use that to see whether one was made.
    FileAnalysisWindow* analysisOf(TableView* view) const { return TableAnalysis::fileAnalysisWindowOf(view); }

    // Checks that the window's tab in front was filled for the selected cell
    // (or, with all_columns, for every column of the table's three).
    static void checkTabFilled(FileAnalysisWindow* window, int tab, bool all_columns)
    {
        // A failed QCOMPARE or QVERIFY returns from this function only, not from the test that
        // called it. Callers therefore ask QTest::currentTestFailed() afterwards and stop
        // themselves.
        QCOMPARE(window->getTabWidget()->currentIndex(), tab);
        switch (tab) {
        case 0:
            // The result grid has one column for each analysed table column: 1 for the selected
            // cell (1, 0), 3 for the whole table.
            QCOMPARE(window->getStatisticsWidget()->gridModel()->columnCount(), all_columns ? 3 : 1);
            break;
        case 1:
            QCOMPARE(window->getColumnAnalysisWidget()->gridModel()->columnCount(), all_columns ? 3 : 1);
            break;
        case 2:
            // Only a grid with rows is asked for, so the check holds whatever number of distinct
            // values the column has.
            QVERIFY(window->getUniqueValuesWidget()->gridModel()->rowCount() > 0);
            break;
        case 3:
            // The pivot page can still be busy when the opener returns. qWaitFor keeps the event
            // loop running until it is idle, for 20 seconds at most.
            QVERIFY(QTest::qWaitFor([window] { return !window->getPivotTableWidget()->isBusy(); }, 20000));
            // Column 0 is the column of the selected cell (1, 0), which the pivot table takes as
            // its left column.
            QCOMPARE(window->getPivotTableWidget()->getConfig().left_cols, std::vector<int> {0});
            break;
        }
    }

    // Destroyed with the fixture when a test returns, also when a failed check makes it return
    // early.
    MainWindow window;
    TableView* table = nullptr;
};

} // namespace AnalysisWindowSlotsTest

// A slot ending in _data fills the rows for the slot of the same name, which Qt Test then runs
// once for each row. Each run builds its own fixture, so no window is shared between rows.
class TestAnalysisWindow : public QObject {
    Q_OBJECT

private slots:
    // When this check fails, Qt Test runs none of the other test functions, so they can rely on
    // useTestAppData() having succeeded.
    void initTestCase() { QVERIFY(WindowTest::useTestAppData()); }
    void windowIsMadeOnceAndWired();
    void viewOpenersBringTheirTabForward_data();
    void viewOpenersBringTheirTabForward();
    void eachOpenerOpensAndFillsItsTab_data();
    void eachOpenerOpensAndFillsItsTab();
    void containerShowsTheActiveTable();
    void closingTheContainerDropsEveryWindow();
    void optionsReachTheCurrentWindowSilently();
};

// Takes one window from creation to deletion: null at first, made by the first opening, the same
// pointer from a second opening and from TableAnalysis, then signals passing from the window to
// the table, and null again after the delete.
void TestAnalysisWindow::windowIsMadeOnceAndWired()
{
    AnalysisWindowSlotsTest::Fixture f;
    QVERIFY(!f.analysisOf(f.table));
    f.table->openFileAnalysisWindow();
    FileAnalysisWindow* window = f.analysisOf(f.table);
    QVERIFY(window);
    QVERIFY(!window->parent());
    QVERIFY(f.table->getUnmadeConnections().isEmpty());
    f.table->openFileAnalysisWindow();
    QCOMPARE(f.analysisOf(f.table), window);
    QCOMPARE(TableAnalysis::openFileAnalysisWindow(f.table), window);

    // The option signals reach the view under the same names, once each.
    QSignalSpy thousands(f.table, &TableView::thousandsSeparatorsToggledSignal);
    QSignalSpy hide(f.table, &TableView::hideColsWithNoDataToggledSignal);
    QSignalSpy exclude(f.table, &TableView::excludeEmptyCellsToggledSignal);
    // Thousands separators get false and the two others true, so mixing up the first signal with
    // either of the others shows in the argument.
    window->setUseThousandsSeparators(false, true, false);
    window->setHideColsWithNoData(true, true, false);
    window->setExcludeEmptyCells(true, true, false);
    QCOMPARE(thousands.count(), 1);
    QCOMPARE(thousands.at(0).at(0).toBool(), false);
    QCOMPARE(hide.count(), 1);
    QCOMPARE(hide.at(0).at(0).toBool(), true);
    QCOMPARE(exclude.count(), 1);
    QCOMPARE(exclude.at(0).at(0).toBool(), true);

    // The unique-values tab's filters enter and leave the table's filter list.
    TableModel* model = f.table->getModel();
    // The unfiltered row count, to which the table must return once the filter is removed.
    int const rows = model->rowCountModel();
    FilterData filter;
    // The filter names column 0 by its raw index, while the removal further down names the same
    // column by its model index.
    filter.range = Range(0, RangeType::COLUMN, RangeIndexType::RAW);
    filter.filter_string = QStringLiteral("r1c0");
    filter.convertFilterStrToRegexList();
    UniqueValuesWidget* unique = window->getUniqueValuesWidget();
    // Calling the signal by name emits it as the tab would. The filter list is read straight
    // afterwards, so the receiving slot has to run before the call returns.
    QVERIFY(QMetaObject::invokeMethod(unique, "includeFilterInListSignal", Q_ARG(FilterData, filter)));
    QCOMPARE(int(model->filter_list.size()), 1);
    QVERIFY(model->rowCountModel() < rows);
    QVERIFY(QMetaObject::invokeMethod(unique, "removeFilterSignal",
                                      Q_ARG(Range, Range(0, RangeType::COLUMN, RangeIndexType::MODEL))));
    QVERIFY(model->filter_list.empty());
    QCOMPARE(model->rowCountModel(), rows);

    // Nothing else deletes a window without a parent. The table has to notice the deletion, or it
    // would go on handing out a dangling pointer.
    delete window;
    QVERIFY(!f.table->getFileAnalysisWindow());
}

// The opener number is an index into the openers array of the test function, so the rows here and
// the entries there must keep the same order. Opener 5, for example, is columnAnalysisAllColumns,
// whose tab is 1.
void TestAnalysisWindow::viewOpenersBringTheirTabForward_data()
{
    QTest::addColumn<int>("opener");
    QTest::addColumn<int>("tab");
    QTest::newRow("statisticsSelectedColumns") << 0 << 0;
    QTest::newRow("statisticsAllColumns") << 1 << 0;
    QTest::newRow("statisticsSelectedCells") << 2 << 0;
    QTest::newRow("statisticsSelectedCellsByColumn") << 3 << 0;
    QTest::newRow("columnAnalysisSelectedColumns") << 4 << 1;
    QTest::newRow("columnAnalysisAllColumns") << 5 << 1;
    QTest::newRow("uniqueValuesSelectedColumn") << 6 << 2;
    QTest::newRow("pivotTable") << 7 << 3;
}

// The view's own openers, on a window whose other tab was in front and whose
// tabs are all still empty: each brings its tab forward and fills it.
void TestAnalysisWindow::viewOpenersBringTheirTabForward()
{
    QFETCH(int, opener);
    QFETCH(int, tab);
    using Opener = void (TableView::*)();
    static Opener const openers[] = {
        &TableView::statisticsSelectedColumns,     &TableView::statisticsAllColumns,
        &TableView::statisticsSelectedCells,       &TableView::statisticsSelectedCellsByColumn,
        &TableView::columnAnalysisSelectedColumns, &TableView::columnAnalysisAllColumns,
        &TableView::uniqueValuesSelectedColumn,    &TableView::pivotTable,
    };
    AnalysisWindowSlotsTest::Fixture f;
    f.table->openFileAnalysisWindow();
    FileAnalysisWindow* window = f.analysisOf(f.table);
    QVERIFY(window);
    // A tab other than the expected one: 3 for the tabs 0 to 2, and 0 for tab 3. If the expected
    // tab were in front already, the test could not see the opener switch to it.
    int const other = tab == 3 ? 0 : 3;
    window->openTab(FileAnalysisWindow::TabType(other));
    QCOMPARE(window->getTabWidget()->currentIndex(), other);

    (f.table->*openers[opener])();
    // The opener has to reuse the window that is there instead of making another.
    QCOMPARE(f.analysisOf(f.table), window);
    // Openers 1 and 5 are the two that take all columns, so their grids need 3 columns instead of
    // 1.
    AnalysisWindowSlotsTest::Fixture::checkTabFilled(window, tab, opener == 1 || opener == 5);
    if (QTest::currentTestFailed())
        return;
    delete window;
}

void TestAnalysisWindow::eachOpenerOpensAndFillsItsTab_data()
{
    QTest::addColumn<AnalysisOperation>("operation");
    QTest::addColumn<int>("tab");
    QTest::newRow("statistics, selected columns") << AnalysisOperation::STATISTICS_SELECTED_COLUMNS << 0;
    QTest::newRow("statistics, all columns") << AnalysisOperation::STATISTICS_ALL_COLUMNS << 0;
    QTest::newRow("statistics, selected cells") << AnalysisOperation::STATISTICS_SELECTED_CELLS << 0;
    QTest::newRow("statistics, cells by column") << AnalysisOperation::STATISTICS_SELECTED_CELLS_BY_COLUMN << 0;
    QTest::newRow("column analysis, selected") << AnalysisOperation::COLUMN_ANALYSIS_SELECTED_COLUMNS << 1;
    QTest::newRow("column analysis, all") << AnalysisOperation::COLUMN_ANALYSIS_ALL_COLUMNS << 1;
    QTest::newRow("unique values") << AnalysisOperation::UNIQUE_VALUES_SELECTED_COLUMN << 2;
    QTest::newRow("pivot table") << AnalysisOperation::PIVOT_TABLE << 3;
}

void TestAnalysisWindow::eachOpenerOpensAndFillsItsTab()
{
    QFETCH(AnalysisOperation, operation);
    QFETCH(int, tab);
    AnalysisWindowSlotsTest::Fixture f;
    // No window yet: the opener makes it first.
    TableAnalysis::runOperation(f.table, operation);
    FileAnalysisWindow* window = f.analysisOf(f.table);
    QVERIFY(window);
    AnalysisWindowSlotsTest::Fixture::checkTabFilled(window, tab,
                                                     operation == AnalysisOperation::STATISTICS_ALL_COLUMNS
                                                         || operation
                                                             == AnalysisOperation::COLUMN_ANALYSIS_ALL_COLUMNS);
    if (QTest::currentTestFailed())
        return;
    delete window;
}

void TestAnalysisWindow::containerShowsTheActiveTable()
{
    AnalysisWindowSlotsTest::Fixture f;
    // Opens tab 1 rather than the first one. A tab widget starts at index 0, so the second table's
    // window can only stand on tab 1 if the tab was carried over.
    QVERIFY(f.window.commandColumnAnalysisAllColumns());
    QStackedWidget* stack = f.window.getFileAnalysisStack();
    QVERIFY(stack);
    FileAnalysisWindow* first = f.analysisOf(f.table);
    QVERIFY(first);
    QCOMPARE(stack->currentWidget(), first);
    QVERIFY(stack->isVisible());
    QVERIFY(stack->windowFlags() & Qt::Tool);
    // 1125 x 650, wider only when the pivot page's control strip needs more.
    QCOMPARE(stack->size(), QSize(std::max(1125, stack->minimumWidth()), 650));
    QCOMPARE(stack->windowTitle(), QStringLiteral("File Analysis - %1").arg(f.table->getModel()->getTableName()));
    QCOMPARE(first->getTabWidget()->currentIndex(), 1);

    // Another table becomes active: its own window, on the same tab.
    TableView* second = WindowTest::addTable(f.window, 4, 2);
    f.window.setActiveTable(second);
    FileAnalysisWindow* other = f.analysisOf(second);
    QVERIFY(other && other != first);
    QCOMPARE(stack->currentWidget(), other);
    QCOMPARE(other->getTabWidget()->currentIndex(), 1);
    // The first table's window stays in the stack as a page while the second is shown, which lets
    // the way back reuse it without adding a third.
    QCOMPARE(stack->count(), 2);

    f.window.setActiveTable(f.table);
    QCOMPARE(stack->currentWidget(), first);
    QCOMPARE(stack->count(), 2);
}

void TestAnalysisWindow::closingTheContainerDropsEveryWindow()
{
    AnalysisWindowSlotsTest::Fixture f;
    QVERIFY(f.window.commandStatisticsAllColumns());
    // A QPointer turns null when its object is deleted, so the deletions can be observed without
    // touching freed memory.
    QPointer<QStackedWidget> stack = f.window.getFileAnalysisStack();
    QPointer<FileAnalysisWindow> window = f.analysisOf(f.table);
    QVERIFY(stack && window);
    stack->close();
    // The deletion may wait for the event loop, so this check repeats while events are processed.
    // Once the stack is gone, the checks below need no waiting of their own.
    QTRY_VERIFY(!stack);
    QVERIFY(!f.window.getFileAnalysisStack());
    QVERIFY(!window);
    QVERIFY(!f.table->getFileAnalysisWindow());

    // The next analysis builds both again.
    QVERIFY(f.window.commandStatisticsAllColumns());
    QVERIFY(f.window.getFileAnalysisStack());
    QVERIFY(f.analysisOf(f.table));
    QCOMPARE(f.window.getFileAnalysisStack()->currentWidget(), f.analysisOf(f.table));
}

void TestAnalysisWindow::optionsReachTheCurrentWindowSilently()
{
    AnalysisWindowSlotsTest::Fixture f;
    // No analysis window exists at this point, so the value can only be stored; the pivot command
    // below has to pick it up when it makes the window.
    f.window.setUseThousandsSeparators(false, true);
    QVERIFY(f.window.commandPivotTableSelectedColumns());
    FileAnalysisWindow* window = f.analysisOf(f.table);
    QVERIFY(window);
    // Opening applies the stored option without a report.
    QVERIFY(!window->getPivotTableWidget()->getControls()->getUseThousandsSeparators());
    // Attached after the opening, so it counts reports of the next change only. A report here
    // would send the main window's own change back to it.
    QSignalSpy told(window, &FileAnalysisWindow::thousandsSeparatorsToggledSignal);
    f.window.setUseThousandsSeparators(true, true);
    QVERIFY(window->getPivotTableWidget()->getControls()->getUseThousandsSeparators());
    QCOMPARE(told.count(), 0);
    // Lets the pivot page become idle before the fixture destroys the window.
    QVERIFY(QTest::qWaitFor([window] { return !window->getPivotTableWidget()->isBusy(); }, 20000));
}

QTEST_MAIN(TestAnalysisWindow)
#include "tst_analysiswindow.moc"
