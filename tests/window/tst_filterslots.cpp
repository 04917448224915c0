/*
 * Runs the command slots of a main window against a small filled table and checks what they leave
 * behind in the model, the undo stack, the launcher prompt and a log of analysis calls. Each test
 * builds its own fixture, so no table, selection or log entry passes from one test to the next. A
 * test first sets up cells, filters or a selection through the fixture, then calls a slot directly
 * or by name, then reads the state back through the access helpers. Positions come in two kinds:
 * raw indexes count all rows of the table, while model indexes skip the hidden ones, so the two
 * differ as soon as something is hidden.
 */
#include <QtCore/QMetaObject>
#include <QtGui/QUndoStack>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include "filterdata.h"
#include "launcher.h"
#include "modeltestaccess.h"
#include "windowtestaccess.h"
#include "windowtestutil.h"

// The command slots of filtering, hiding and showing, sorting, the analysis
// window and the palette: what each hands to its table or prompt, and that
// each does nothing without a table.

namespace {

struct FilterSlotsFixture {
    FilterSlotsFixture()
    {
        table = WindowTest::addTable(window, 10, 5);
        // The slots called without a path work on the active table, so this has to come before any
        // of them runs.
        window.setActiveTable(table);
        model = table->getModel();
        // Both hooks write to the same list, so a test can check the order of opening and running
        // as well as the fact that they happened.
        access(window).analysis_window_hooks().open_window = [this]() { calls << QStringLiteral("open"); };
        access(window).analysis_window_hooks().run_operation = [this](TableView* on, AnalysisOperation operation) {
            // The suffix appears when the operation is handed a table other than the fixture's. A
            // test that expects plain "run N" therefore checks the table too.
            calls << QStringLiteral("run %1%2").arg(int(operation)).arg(on == table ? "" : " elsewhere");
        };
    }
    // Selects one cell in column 0 for each row, in model indexes, with the first row given as the
    // main cell. While nothing is hidden, model and raw rows are the same; after hiding, the
    // caller has to count visible rows.
    void selectModelRows(QList<int> const& rows)
    {
        RangeVector selection;
        for (int row : rows)
            selection.emplace_back(row, 0, RangeIndexType::MODEL);
        // An empty list gives an empty selection, and front() must not be called on an empty
        // vector.
        if (!selection.empty())
            selection.front().has_main_cell = true;
        model->setSelection(selection, true);
    }
    // Selects every cell of the block, both ends included, as a separate range. The main cell must
    // lie inside the block, otherwise no cell is marked as main.
    void selectBlock(int row1, int col1, int row2, int col2, int main_row, int main_col)
    {
        RangeVector selection;
        for (int row = row1; row <= row2; ++row) {
            for (int col = col1; col <= col2; ++col) {
                Range cell(row, col, RangeIndexType::MODEL);
                cell.has_main_cell = row == main_row && col == main_col;
                selection.push_back(cell);
            }
        }
        model->setSelection(selection, true);
    }
    // Puts a filter on the table without going through a slot or prompt. The range is given in raw
    // indexes.
    void addFilter(Range raw, QString const& text)
    {
        FilterData filter;
        filter.range = raw;
        filter.filter_string = text;
        // The regex list is built from the text just set, so it has to follow that line and come
        // before the table receives the filter.
        filter.convertFilterStrToRegexList();
        table->includeFilterInList(filter);
    }
    QString title() const
    {
        // Without a launcher the placeholder text makes a comparison fail with a readable value
        // instead of following a null pointer.
        return access(window).launcher() ? access(window).launcher()->getTitleLabel()->text()
                                         : QStringLiteral("(none)");
    }
    QString editorText() const
    {
        return access(window).launcher() ? access(window).launcher()->getPromptEditor()->text()
                                         : QStringLiteral("(none)");
    }
    // Plays the part of a user who confirms the prompt with this text. The result is returned for
    // the caller to verify, since a QVERIFY in here would leave just this helper and let the test
    // run on.
    bool answer(QString const& text)
    {
        if (!access(window).launcher())
            return false;
        emit access(window).launcher()->launcherResponseSignal(text);
        return true;
    }
    QStringList cells() const { return FilledModel::rawCells(*model); }
    // Copies the hidden raw rows into a QList in the order of their container, so that they can be
    // compared with a literal list.
    QList<int> hiddenRows() const
    {
        return QList<int>(access(*model).hidden_rows().begin(), access(*model).hidden_rows().end());
    }
    // Calls a slot by name, without arguments when the path is null and with the path otherwise.
    // An empty but non-null string still counts as a path. False means either that no slot matched
    // the name and arguments or that the slot itself returned false.
    bool invoke(QByteArray const& slot, QString const& path = QString())
    {
        bool result = false;
        // The direct connection runs the slot before invokeMethod returns, which is what fills the
        // result in time.
        bool const found = path.isNull()
            ? QMetaObject::invokeMethod(&window, slot.constData(), Qt::DirectConnection, Q_RETURN_ARG(bool, result))
            : QMetaObject::invokeMethod(&window, slot.constData(), Qt::DirectConnection, Q_RETURN_ARG(bool, result),
                                        Q_ARG(QString, path));
        return found && result;
    }

    MainWindow window;
    TableView* table = nullptr;
    // Belongs to the table above and is fetched once, in the constructor.
    TableModel* model = nullptr;
    QStringList calls;
};

} // namespace

// QtTest runs the private slots in the order of declaration. A function whose name ends in _data
// fills the rows for the test of the same name, which then runs once for each row.
class TestFilterSlots : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test, hence before any fixture creates a window. If it fails,
    // QtTest runs none of the tests.
    void initTestCase() { QVERIFY(WindowTest::useTestAppData()); }

    void noTableDoesNothing_data();
    void noTableDoesNothing();
    void showHiddenRowsInSelection_data();
    void showHiddenRowsInSelection();
    void addFilterPrefill_data();
    void addFilterPrefill();
    void filterMainCellLine_data();
    void filterMainCellLine();
    void selectValuesOnlyOpensAnalysis();
    void analysisOpensWindowFirst_data();
    void analysisOpensWindowFirst();
    void sortColumnUndoesInOneStep();
    void sortSelectedCellsStaysInside();
    void removeConcealedDataIsOneStep();
};

// A path that names no open table: every table command returns false and
// changes nothing.
void TestFilterSlots::noTableDoesNothing_data()
{
    QTest::addColumn<QByteArray>("slot");
    for (char const* slot : {"commandAddFilter",
                             "commandAddFilterWithRegularExpressions",
                             "commandViewEditFilters",
                             "commandFilterSelectedRow",
                             "commandFilterSelectedColumnWithRegularExpressions",
                             "commandFilterSelectedRowsWithSelectedCellContents",
                             "commandSelectValuesInSelectedColumnToFilter",
                             "commandRemoveIndividualFilters",
                             "commandRemoveAllFilters",
                             "commandRefreshFilters",
                             "commandHideSelectedRows",
                             "commandHideAllButSelectedColumns",
                             "commandShowAllHiddenRows",
                             "commandShowHiddenRowsInSelection",
                             "commandShowEmptyColumns",
                             "commandRemoveAllFilteredOutAndHiddenData",
                             "commandSortSelectedColumnAscending",
                             "commandSortSelectedCellsHorizontallyDescending",
                             "commandStatisticsAllColumns",
                             "commandPivotTableSelectedColumns",
                             "commandColumnLookup",
                             "commandCommandLauncher"})
        QTest::newRow(slot) << QByteArray(slot);
}

void TestFilterSlots::noTableDoesNothing()
{
    QFETCH(QByteArray, slot);
    FilterSlotsFixture f;
    QStringList const before = f.cells();
    // The fixture's table is still the active one here, so this also shows that an unknown path
    // does not fall back to the active table.
    QVERIFY(!f.invoke(slot, QStringLiteral("/no/such/file.csv")));
    QVERIFY(!access(f.window).launcher());
    QVERIFY(f.calls.isEmpty());
    QCOMPARE(f.cells(), before);
    QCOMPARE(f.table->getUndoStack()->count(), 0);
}

// Rows 1 to 10 (raw 0 to 9) with 4 to 6 (raw 3 to 5) hidden: model rows 2
// and 3 are rows 3 and 7.
void TestFilterSlots::showHiddenRowsInSelection_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<QList<int>>("selected_model_rows");
    QTest::addColumn<QList<int>>("hidden_after");
    // With raw 3 to 5 hidden, model rows 0 to 6 stand for raw 0, 1, 2, 6, 7, 8 and 9. Model rows 2
    // and 3 are thus neighbours on screen with the hidden block between them, and selecting both
    // brings it back.
    QTest::newRow("3 and 7") << QByteArray("commandShowHiddenRowsInSelection") << QList<int> {2, 3} << QList<int> {};
    QTest::newRow("only 3") << QByteArray("commandShowHiddenRowsInSelection") << QList<int> {2} << QList<int> {3, 4, 5};
    // Model rows 1 and 5 are raw 1 and 8. The hidden block lies between them, but its direct
    // neighbours, raw 2 and 6, are not selected, so it stays hidden.
    QTest::newRow("2 and 9, rows between unselected")
        << QByteArray("commandShowHiddenRowsInSelection") << QList<int> {1, 5} << QList<int> {3, 4, 5};
    QTest::newRow("show all, only 3") << QByteArray("commandShowAllHiddenRows") << QList<int> {2} << QList<int> {};
}

void TestFilterSlots::showHiddenRowsInSelection()
{
    QFETCH(QByteArray, slot);
    QFETCH(QList<int>, selected_model_rows);
    QFETCH(QList<int>, hidden_after);
    FilterSlotsFixture f;
    // Nothing is hidden yet, so these model rows are also raw rows 3 to 5, and 10 - 3 = 7 rows
    // remain visible.
    f.selectModelRows({3, 4, 5});
    QVERIFY(f.window.commandHideSelectedRows());
    QCOMPARE(f.hiddenRows(), (QList<int> {3, 4, 5}));
    QCOMPARE(f.model->rowCountModel(), 7);
    f.selectModelRows(selected_model_rows);
    // Taken after hiding, so that the step of the hide command is not counted below.
    int const steps = f.table->getUndoStack()->count();
    QVERIFY(f.invoke(slot));
    QCOMPARE(f.hiddenRows(), hidden_after);
    // One step is added in every case, including those where the hidden rows stay as they were.
    QCOMPARE(f.table->getUndoStack()->count(), steps + 1);
}

// A column without a filter: the plain form starts empty, the regular
// expression form with "#".
void TestFilterSlots::addFilterPrefill_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<bool>("regex");
    QTest::addColumn<QString>("editor");
    QTest::newRow("plain") << QByteArray("commandAddFilter") << false << "";
    QTest::newRow("regular expression") << QByteArray("commandAddFilterWithRegularExpressions") << true << "#";
}

void TestFilterSlots::addFilterPrefill()
{
    QFETCH(QByteArray, slot);
    QFETCH(bool, regex);
    QFETCH(QString, editor);
    FilterSlotsFixture f;
    // Starts from the opposite value, so the check below passes only if the slot sets the flag
    // itself.
    access(f.window).filter_with_regex() = !regex;
    QVERIFY(f.invoke(slot));
    QCOMPARE(access(f.window).filter_with_regex(), regex);
    QCOMPARE(f.title(), QStringLiteral("Column or Row to Filter:"));
    // The command asks twice: first for the line to filter, then for the filter text. Answering
    // "c2" leads to the second prompt, whose editor holds the prefill under test.
    QVERIFY(f.answer(QStringLiteral("c2")));
    QVERIFY(f.title().startsWith(QStringLiteral("Edit Filter for ")));
    QCOMPARE(f.editorText(), editor);
}

// Row 5 holds the filter "#.*", which every cell passes; the main cell is at
// (5, 2) of a selection over columns 1 to 3.
void TestFilterSlots::filterMainCellLine_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("editor");
    QTest::addColumn<bool>("regex");
    int const row = int(RangeType::ROW);
    int const col = int(RangeType::COLUMN);
    QTest::newRow("row with a filter") << QByteArray("commandFilterSelectedRow") << row << 5 << "#.*" << false;
    // The regular expression form starts with "#" even though row 5 already has a filter, while
    // the plain form above shows the existing text.
    QTest::newRow("row, regular expression")
        << QByteArray("commandFilterSelectedRowWithRegularExpressions") << row << 5 << "#" << true;
    QTest::newRow("column without one") << QByteArray("commandFilterSelectedColumn") << col << 2 << "" << false;
    QTest::newRow("column, regular expression")
        << QByteArray("commandFilterSelectedColumnWithRegularExpressions") << col << 2 << "#" << true;
}

void TestFilterSlots::filterMainCellLine()
{
    QFETCH(QByteArray, slot);
    QFETCH(int, type);
    QFETCH(int, index);
    QFETCH(QString, editor);
    QFETCH(bool, regex);
    FilterSlotsFixture f;
    f.addFilter(Range(5, RangeType::ROW, RangeIndexType::RAW), QStringLiteral("#.*"));
    // A row filter conceals columns, so all five still being there confirms that model and raw
    // columns agree and index 2 means the same in both.
    QCOMPARE(f.model->columnCountModel(), 5);
    // The main cell is not the corner of the block. A slot that took the first selected cell would
    // give row 4 or column 1 instead of 5 or 2.
    f.selectBlock(4, 1, 6, 3, 5, 2);
    QCOMPARE(f.model->mainCell.row, 5);
    QCOMPARE(f.model->mainCell.col, 2);
    access(f.window).filter_with_regex() = !regex;
    QVERIFY(f.invoke(slot));
    QCOMPARE(access(f.window).filter_with_regex(), regex);
    QCOMPARE(int(access(f.window).edit_filter_range().type), type);
    // A row range is identified by its row and a column range by its column, so just the matching
    // coordinate is compared.
    QCOMPARE(type == int(RangeType::ROW) ? access(f.window).edit_filter_range().row
                                         : access(f.window).edit_filter_range().col,
             index);
    QCOMPARE(f.editorText(), editor);
}

void TestFilterSlots::selectValuesOnlyOpensAnalysis()
{
    FilterSlotsFixture f;
    f.addFilter(Range(1, RangeType::COLUMN, RangeIndexType::RAW), QStringLiteral("r1c1"));
    // Both counts are taken after the filter is in place, so they show whether the command itself
    // adds a filter or an undo step.
    int const steps = f.table->getUndoStack()->count();
    std::size_t const filters = f.model->filter_list.size();
    QVERIFY(f.window.commandSelectValuesInSelectedColumnToFilter());
    QCOMPARE(
        f.calls,
        (QStringList {"open", QStringLiteral("run %1").arg(int(AnalysisOperation::UNIQUE_VALUES_SELECTED_COLUMN))}));
    QCOMPARE(f.model->filter_list.size(), filters);
    QCOMPARE(f.table->getUndoStack()->count(), steps);
    QVERIFY(!access(f.window).launcher());
}

void TestFilterSlots::analysisOpensWindowFirst_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<AnalysisOperation>("operation");
    QTest::newRow("statistics, selected columns")
        << QByteArray("commandStatisticsSelectedColumns") << AnalysisOperation::STATISTICS_SELECTED_COLUMNS;
    QTest::newRow("statistics, all columns")
        << QByteArray("commandStatisticsAllColumns") << AnalysisOperation::STATISTICS_ALL_COLUMNS;
    QTest::newRow("statistics, selected cells")
        << QByteArray("commandStatisticsSelectedCells") << AnalysisOperation::STATISTICS_SELECTED_CELLS;
    QTest::newRow("statistics by columns") << QByteArray("commandStatisticsSelectedCellsByColumns")
                                           << AnalysisOperation::STATISTICS_SELECTED_CELLS_BY_COLUMN;
    QTest::newRow("column analysis, selected")
        << QByteArray("commandColumnAnalysisSelectedColumns") << AnalysisOperation::COLUMN_ANALYSIS_SELECTED_COLUMNS;
    QTest::newRow("column analysis, all")
        << QByteArray("commandColumnAnalysisAllColumns") << AnalysisOperation::COLUMN_ANALYSIS_ALL_COLUMNS;
    QTest::newRow("unique values") << QByteArray("commandUniqueValuesSelectedColumn")
                                   << AnalysisOperation::UNIQUE_VALUES_SELECTED_COLUMN;
    QTest::newRow("pivot table") << QByteArray("commandPivotTableSelectedColumns") << AnalysisOperation::PIVOT_TABLE;
}

void TestFilterSlots::analysisOpensWindowFirst()
{
    QFETCH(QByteArray, slot);
    QFETCH(AnalysisOperation, operation);
    FilterSlotsFixture f;
    QVERIFY(f.invoke(slot));
    // Comparing the whole list fixes the order, open before run, and rules out extra calls.
    QCOMPARE(f.calls, (QStringList {"open", QStringLiteral("run %1").arg(int(operation))}));
    // Clearing the log separates the two commands: opening the window by itself must not start an
    // operation.
    f.calls.clear();
    QVERIFY(f.window.commandOpenFileAnalysisWindow());
    QCOMPARE(f.calls, QStringList {"open"});
}

void TestFilterSlots::sortColumnUndoesInOneStep()
{
    FilterSlotsFixture f;
    // Since 7 and 10 share no factor, the ten values are 0 to 9 without repeats, and the sorted
    // order has no ties. Writing straight to the table data adds no undo step, which the count of
    // 1 below relies on.
    for (int row = 0; row < 10; ++row)
        f.model->tableData.setValueRaw(row, 1, QString::number((row * 7) % 10), false);
    QStringList const before = f.cells();
    // A single selected cell is enough to name column 1; the sort still covers the whole column.
    f.selectBlock(3, 1, 3, 1, 3, 1);
    QVERIFY(f.window.commandSortSelectedColumnDescending());
    // Row 0 is the header row and stays; rows 1 to 9 held 7 4 1 8 5 2 9 6 3.
    QCOMPARE(f.model->tableData.getValueRaw(0, 1).toString(), QStringLiteral("0"));
    QCOMPARE(f.model->tableData.getValueRaw(1, 1).toString(), QStringLiteral("9"));
    QCOMPARE(f.model->tableData.getValueRaw(9, 1).toString(), QStringLiteral("1"));
    // Whole rows move: the row of 9 (raw 7) keeps its other cells.
    QCOMPARE(f.model->tableData.getValueRaw(1, 0).toString(), QStringLiteral("r7c0"));
    QCOMPARE(f.table->getUndoStack()->count(), 1);
    f.table->undo();
    QCOMPARE(f.cells(), before);
}

void TestFilterSlots::sortSelectedCellsStaysInside()
{
    FilterSlotsFixture f;
    // Fills column 2 with 9 down to 0, so an ascending sort has to reverse whatever part it
    // touches.
    for (int row = 0; row < 10; ++row)
        f.model->tableData.setValueRaw(row, 2, QString::number(9 - row), false);
    // Taken after the column is filled, so it differs from the expected outcome in the four sorted
    // cells alone.
    QStringList expected = f.cells();
    f.selectBlock(2, 2, 5, 2, 2, 2);
    QVERIFY(f.window.commandSortSelectedCellsVerticallyAscending());
    // Rows 2 to 5 held 7, 6, 5, 4; nothing else moves.
    for (int row = 2; row <= 5; ++row) {
        QStringList cells = expected[row].split(u'|');
        // Ascending order puts 4, 5, 6, 7 in rows 2 to 5, which is 2 + row: 4 in row 2 and 7 in
        // row 5. The other fields keep their text, so a sort that moved whole rows would fail.
        cells[2] = QString::number(2 + row);
        expected[row] = cells.join(u'|');
    }
    QCOMPARE(f.cells(), expected);
    QCOMPARE(f.table->getUndoStack()->count(), 1);
}

void TestFilterSlots::removeConcealedDataIsOneStep()
{
    FilterSlotsFixture f;
    f.selectModelRows({1, 2});
    QVERIFY(f.window.commandHideSelectedRows());
    QVERIFY(f.window.commandRemoveAllFilteredOutAndHiddenData());
    QCOMPARE(f.model->rowCountRaw(), 8);
    // With raw rows 1 and 2 gone, the former row 3 moves up to raw row 1 and brings its text
    // along.
    QCOMPARE(f.model->tableData.getValueRaw(1, 0).toString(), QStringLiteral("r3c0"));
    // One step for hiding and one for removing, however many rows were removed. A single undo
    // therefore brings back both rows.
    QCOMPARE(f.table->getUndoStack()->count(), 2);
    f.table->undo();
    QCOMPARE(f.model->rowCountRaw(), 10);
}

// Supplies main() with the application object that widgets need. The moc output is included after
// it because the class with Q_OBJECT is defined in a source file, not a header.
QTEST_MAIN(TestFilterSlots)
#include "tst_filterslots.moc"
