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
    Fixture()
    {
        table = WindowTest::addTable(window, 6, 3);
        window.setActiveTable(table);
        selectCell(table, 1, 0);
    }
    static void selectCell(TableView* view, int row, int col)
    {
        Range cell(row, col, RangeIndexType::MODEL);
        cell.has_main_cell = true;
        RangeVector selection {cell};
        view->getModel()->setSelection(selection, true);
    }
    FileAnalysisWindow* analysisOf(TableView* view) const { return TableAnalysis::fileAnalysisWindowOf(view); }

    MainWindow window;
    TableView* table = nullptr;
};

} // namespace AnalysisWindowSlotsTest

class TestAnalysisWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(WindowTest::useTestAppData()); }
    void windowIsMadeOnceAndWired();
    void eachOpenerOpensAndFillsItsTab_data();
    void eachOpenerOpensAndFillsItsTab();
    void containerShowsTheActiveTable();
    void closingTheContainerDropsEveryWindow();
    void optionsReachTheCurrentWindowSilently();
};

void TestAnalysisWindow::windowIsMadeOnceAndWired()
{
    AnalysisWindowSlotsTest::Fixture f;
    QVERIFY(!f.analysisOf(f.table));
    QStringList made;
    FileAnalysisWindow* window = TableAnalysis::openFileAnalysisWindow(f.table, &made);
    QVERIFY(window);
    QCOMPARE(f.analysisOf(f.table), window);
    QVERIFY(!window->parent());
    QCOMPARE(made, (QStringList {"thousandsSeparatorsToggledSignal(bool) -> thousandsSeparatorsToggledSignal(bool)",
                                 "hideColsWithNoDataToggledSignal(bool) -> hideColsWithNoDataToggledSignal(bool)",
                                 "excludeEmptyCellsToggledSignal(bool) -> excludeEmptyCellsToggledSignal(bool)",
                                 "includeFilterInListSignal(FilterData) -> includeFilterInListSlot(FilterData)",
                                 "removeFilterSignal(Range) -> removeFilterSlot(Range)"}));
    QStringList again;
    QCOMPARE(TableAnalysis::openFileAnalysisWindow(f.table, &again), window);
    QVERIFY(again.isEmpty());

    // The option signals reach the view under the same names.
    QSignalSpy hide(f.table, &TableView::hideColsWithNoDataToggledSignal);
    window->setHideColsWithNoData(true, true, false);
    QCOMPARE(hide.count(), 1);
    QCOMPARE(hide.at(0).at(0).toBool(), true);
    delete window;
    QVERIFY(!f.table->getFileAnalysisWindow());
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
    QCOMPARE(window->getTabWidget()->currentIndex(), tab);
    switch (tab) {
    case 0: {
        int const columns = window->getStatisticsWidget()->gridModel()->columnCount();
        bool const all = operation == AnalysisOperation::STATISTICS_ALL_COLUMNS;
        QCOMPARE(columns, all ? 3 : 1);
        break;
    }
    case 1:
        QCOMPARE(window->getColumnAnalysisWidget()->gridModel()->columnCount(),
                 operation == AnalysisOperation::COLUMN_ANALYSIS_ALL_COLUMNS ? 3 : 1);
        break;
    case 2:
        QVERIFY(window->getUniqueValuesWidget()->gridModel()->rowCount() > 0);
        break;
    case 3:
        QVERIFY(QTest::qWaitFor([window] { return !window->getPivotTableWidget()->isBusy(); }, 20000));
        QCOMPARE(window->getPivotTableWidget()->getConfig().left_cols, std::vector<int> {0});
        break;
    }
    delete window;
}

void TestAnalysisWindow::containerShowsTheActiveTable()
{
    AnalysisWindowSlotsTest::Fixture f;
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
    QCOMPARE(stack->count(), 2);

    f.window.setActiveTable(f.table);
    QCOMPARE(stack->currentWidget(), first);
    QCOMPARE(stack->count(), 2);
}

void TestAnalysisWindow::closingTheContainerDropsEveryWindow()
{
    AnalysisWindowSlotsTest::Fixture f;
    QVERIFY(f.window.commandStatisticsAllColumns());
    QPointer<QStackedWidget> stack = f.window.getFileAnalysisStack();
    QPointer<FileAnalysisWindow> window = f.analysisOf(f.table);
    QVERIFY(stack && window);
    stack->close();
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
    f.window.setUseThousandsSeparators(false, true);
    QVERIFY(f.window.commandPivotTableSelectedColumns());
    FileAnalysisWindow* window = f.analysisOf(f.table);
    QVERIFY(window);
    // Opening applies the stored option without a report.
    QVERIFY(!window->getPivotTableWidget()->getControls()->getUseThousandsSeparators());
    QSignalSpy told(window, &FileAnalysisWindow::thousandsSeparatorsToggledSignal);
    f.window.setUseThousandsSeparators(true, true);
    QVERIFY(window->getPivotTableWidget()->getControls()->getUseThousandsSeparators());
    QCOMPARE(told.count(), 0);
    QVERIFY(QTest::qWaitFor([window] { return !window->getPivotTableWidget()->isBusy(); }, 20000));
}

QTEST_MAIN(TestAnalysisWindow)
#include "tst_analysiswindow.moc"
