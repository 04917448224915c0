/*
 * Calls the window's command slots by name and checks the cells, header counts, settings, signals
 * and undo stack they leave behind. Most tests add a small table with addTableOf(), set a
 * selection or main cell, run the slot through callSlot() and read the model or the table's
 * settings; the last two open files from a temporary folder instead. init() gives each run its own
 * window and cleanup() deletes it, so tables and undo steps do not carry over. Cell contents are
 * compared as one text, with "|" between cells and "/" between rows.
 */
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QScrollBar>

#include "appdata.h"
#include "launcher.h"
#include "modeltestaccess.h"
#include "savetestutil.h"
#include "slottestutil.h"
#include "windowtestaccess.h"

using SlotTest::addTableOf;
using SlotTest::callSlot;

// The command slots that change a table's shape, on small tables: each
// structural slot is one undo step; header counts come from the main cell,
// rows first; the table's own toggles stay with that table; trimming drops
// the empty lines at the end, also of every table that "Save All Files"
// writes.
class TestRowColSlots : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(WindowTest::useTestAppData()); }
    // Runs before each data row, not just once per test function, so each row starts with a new
    // window.
    void init() { window = new MainWindow; }
    // Also runs after a failed check, which leaves the test early. The tables belong to the
    // window's panes, so pointers to them are only good within one test.
    void cleanup() { delete window.data(); }

    void withoutTableEverySlotReturnsFalse_data();
    void withoutTableEverySlotReturnsFalse();
    void structuralEditsAreOneUndoStep_data();
    void structuralEditsAreOneUndoStep();
    void headersFromMainCell_data();
    void headersFromMainCell();
    void freezeBothTruthTable_data();
    void freezeBothTruthTable();
    void tableToggleStaysWithItsTable_data();
    void tableToggleStaysWithItsTable();
    void trimInsideDataScrollsNothing();
    void saveAllTrimsEachSavedTable();

private:
    // Turns null by itself if the window is destroyed earlier, and deleting null in cleanup() does
    // nothing.
    QPointer<MainWindow> window;
};

void TestRowColSlots::withoutTableEverySlotReturnsFalse_data()
{
    // The slots are looked up by name at run time. A misspelt or renamed slot still compiles and
    // shows up only as a failed call in the test.
    QTest::addColumn<QByteArray>("slot");
    for (char const* slot : {"commandInsertRowsBefore",
                             "commandInsertRowsAfter",
                             "commandInsertColumnsBefore",
                             "commandInsertColumnsAfter",
                             "commandInsertCellsMoveRestOfRowRight",
                             "commandInsertCellsMoveRestOfColumnDown",
                             "commandTransposeTable",
                             "commandRemoveSelectedCellsMoveRestOfColumnUp",
                             "commandRemoveSelectedCellsMoveRestOfRowLeft",
                             "commandRemoveSelectedCellsAndTheRestOfTheirRows",
                             "commandRemoveSelectedCellsAndTheRestOfTheirColumns",
                             "commandRemoveDuplicateRows",
                             "commandRemoveDuplicateRowsBasedOnSelectedColumnsOnly",
                             "commandRemoveDuplicateColumns",
                             "commandRemoveDuplicateColumnsBasedOnSelectedRowsOnly",
                             "commandRemoveEmptyRows",
                             "commandRemoveEmptyRowsBasedOnSelectedColumnsOnly",
                             "commandRemoveEmptyColumns",
                             "commandRemoveEmptyColumnsBasedOnSelectedRowsOnly",
                             "commandRemoveExtraneousRowsAndColumns",
                             "commandMoveRowsJustAboveRow",
                             "commandMoveColumnsToTheLeftOfColumn",
                             "commandInsertRowsBeforeMultipleTimes",
                             "commandInsertColumnsBeforeMultipleTimes",
                             "commandDuplicateRowsMultipleTimes",
                             "commandDuplicateColumnsMultipleTimes",
                             "commandSetSelectedRowHeights",
                             "commandSetSelectedColumnWidths",
                             "commandSetMaximumRowHeightForAutoFit",
                             "commandSetMaximumColumnWidthForAutoFit",
                             "commandSetNumberOfHeaderRows",
                             "commandSetNumberOfHeaderColumns",
                             "commandSetFirstRowIndex",
                             "commandSetFirstColumnIndex",
                             "commandSetHeaderRowsToSelectedRow",
                             "commandSetHeaderColumnsToSelectedColumn",
                             "commandSetHeadersToSelectedCell",
                             "commandRemoveHeaderRows",
                             "commandRemoveHeaderColumns",
                             "commandRemoveAllHeaders",
                             "commandToggleFreezeHeaderRows",
                             "commandToggleFreezeHeaderColumns",
                             "commandToggleHighlightHeaderRows",
                             "commandToggleHighlightHeaderColumns",
                             "commandToggleAutoFitColumnWidth",
                             "commandToggleAutoFitRowHeight",
                             "commandToggleFreezeHeaderRowsAndColumns",
                             "commandRemoveRows",
                             "commandRemoveColumns"})
        QTest::newRow(slot) << QByteArray(slot);
}

void TestRowColSlots::withoutTableEverySlotReturnsFalse()
{
    QFETCH(QByteArray, slot);
    // A new window already has an active table. It has to be removed to reach the state without
    // one.
    TableView* table = access(*window).current_pane_view()->activeTable();
    QVERIFY(table);
    // The pointer is used again below to read the undo stack, so the test depends on the table
    // object still existing after it has left the pane.
    access(*window).current_pane_view()->removeTable(table);
    const Settings settings = window->settings;
    // Starts as true, so that a call which stores no result cannot pass for a slot that returned
    // false.
    bool result = true;
    // The outer check only says that a slot with this name, a QString parameter and a bool result
    // was found and called; the slot's own answer arrives in result. The direct connection makes
    // the call finish here, as a queued one could not hand back a value.
    QVERIFY(QMetaObject::invokeMethod(window, slot.constData(), Qt::DirectConnection, Q_RETURN_ARG(bool, result),
                                      Q_ARG(QString, QString())));
    QVERIFY(!result);
    // Some of the listed commands ask for a number first. Without a table they must not get as far
    // as opening the launcher.
    QVERIFY(!access(*window).launcher());
    QCOMPARE(table->getUndoStack()->count(), 0);
    // The toggles must not fall back to the window's own settings when there is no table to
    // change.
    QCOMPARE(window->settings.getValueBool(SettingType::FREEZE_HEADER_ROWS),
             settings.getValueBool(SettingType::FREEZE_HEADER_ROWS));
}

void TestRowColSlots::structuralEditsAreOneUndoStep_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("cells");

    // Row 3 repeats row 1, which gives the duplicate commands something to find. The other
    // commands work on the same table.
    const QStringList table {"h1|h2|h3|h4", "a|b|c|d", "e|f|g|h", "a|b|c|d"};
    // In a selection such as c2.1 the row comes first: row 2, column 1. The new row, written as
    // "|||", lands above e|f|g|h.
    QTest::newRow("insert rows before") << table << QByteArray("commandInsertRowsBefore") << "c2.1*"
                                        << "h1|h2|h3|h4/a|b|c|d/|||/e|f|g|h/a|b|c|d";
    QTest::newRow("insert rows after") << table << QByteArray("commandInsertRowsAfter") << "c2.1*"
                                       << "h1|h2|h3|h4/a|b|c|d/e|f|g|h/|||/a|b|c|d";
    QTest::newRow("insert columns before") << table << QByteArray("commandInsertColumnsBefore") << "c2.1*"
                                           << "h1||h2|h3|h4/a||b|c|d/e||f|g|h/a||b|c|d";
    QTest::newRow("insert columns after") << table << QByteArray("commandInsertColumnsAfter") << "c2.1*"
                                          << "h1|h2||h3|h4/a|b||c|d/e|f||g|h/a|b||c|d";
    // Pushing b, c and d to the right makes the table one column wider, so the other rows end with
    // an empty cell.
    QTest::newRow("insert cells, row right") << table << QByteArray("commandInsertCellsMoveRestOfRowRight") << "c1.1*"
                                             << "h1|h2|h3|h4|/a||b|c|d/e|f|g|h|/a|b|c|d|";
    // Column 1 moves down from row 1 on. Its last value, b, no longer fits and gets a new row in
    // which the other cells are empty.
    QTest::newRow("insert cells, column down")
        << table << QByteArray("commandInsertCellsMoveRestOfColumnDown") << "c1.1*"
        << "h1|h2|h3|h4/a||c|d/e|b|g|h/a|f|c|d/|b||";
    QTest::newRow("transpose table") << table << QByteArray("commandTransposeTable") << "c1.1*"
                                     << "h1|a|e|a/h2|b|f|b/h3|c|g|c/h4|d|h|d";
    // f and b move up by one row and an empty cell fills the gap at the bottom, so the table keeps
    // its size.
    QTest::newRow("remove cells, column up")
        << table << QByteArray("commandRemoveSelectedCellsMoveRestOfColumnUp") << "c1.1*"
        << "h1|h2|h3|h4/a|f|c|d/e|b|g|h/a||c|d";
    QTest::newRow("remove cells, row left")
        << table << QByteArray("commandRemoveSelectedCellsMoveRestOfRowLeft") << "c1.1*"
        << "h1|h2|h3|h4/a|c|d|/e|f|g|h/a|b|c|d";
    // Each row is emptied from its own selected cell on: row 1 from column 1, row 2 from column 2.
    // The cells are cleared, not taken out, so no column disappears.
    QTest::newRow("rest of rows") << table << QByteArray("commandRemoveSelectedCellsAndTheRestOfTheirRows")
                                  << "c1.1* c2.2"
                                  << "h1|h2|h3|h4/a|||/e|f||/a|b|c|d";
    QTest::newRow("rest of columns") << table << QByteArray("commandRemoveSelectedCellsAndTheRestOfTheirColumns")
                                     << "c2.1*"
                                     << "h1|h2|h3|h4/a|b|c|d/e||g|h/a||c|d";
    // The first of two equal rows stays. Row 3 goes although the selection is in row 1, so the
    // command works on the whole table.
    QTest::newRow("duplicate rows") << table << QByteArray("commandRemoveDuplicateRows") << "c1.1*"
                                    << "h1|h2|h3|h4/a|b|c|d/e|f|g|h";
    // Column 0 repeats a, but only the selected column 1 is compared, and its values h2, b and c
    // all differ. Nothing is removed, yet the row goes through the same undo step check as the
    // others.
    QTest::newRow("duplicate rows, none in the selected column")
        << QStringList {"h1|h2", "a|b", "a|c"} << QByteArray("commandRemoveDuplicateRowsBasedOnSelectedColumnsOnly")
        << "c1.1*"
        << "h1|h2/a|b/a|c";
    QTest::newRow("duplicate columns, none repeats") << table << QByteArray("commandRemoveDuplicateColumns") << "c1.1*"
                                                     << "h1|h2|h3|h4/a|b|c|d/e|f|g|h/a|b|c|d";
    // Row 2 and column 1 are empty from end to end. Each of the two commands has to remove its own
    // gap and leave the other one.
    const QStringList gaps {"h1||h3", "a||c", "||", "e||g"};
    QTest::newRow("empty rows") << gaps << QByteArray("commandRemoveEmptyRows") << "c1.0*"
                                << "h1||h3/a||c/e||g";
    QTest::newRow("empty columns") << gaps << QByteArray("commandRemoveEmptyColumns") << "c1.0*"
                                   << "h1|h3/a|c/|/e|g";
    QTest::newRow("remove rows") << table << QByteArray("commandRemoveRows") << "c2.1*"
                                 << "h1|h2|h3|h4/a|b|c|d/a|b|c|d";
    // The two selected cells lie in different rows and in columns 1 and 3. Both columns go, and
    // columns 0 and 2 close up.
    QTest::newRow("remove columns") << table << QByteArray("commandRemoveColumns") << "c2.1* c1.3"
                                    << "h1|h3/a|c/e|g/a|c";
}

void TestRowColSlots::structuralEditsAreOneUndoStep()
{
    QFETCH(QStringList, lines);
    QFETCH(QByteArray, slot);
    QFETCH(QString, selection);
    QFETCH(QString, cells);

    TableView* table = addTableOf(*window, lines);
    // The slots take their rows and columns from the selection, so it has to be set before the
    // slot runs.
    SlotTest::select(table, selection);
    SlotTest::verifyOneUndoStep(*window, table, slot, cells);
}

void TestRowColSlots::headersFromMainCell_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<int>("main_row");
    QTest::addColumn<int>("main_col");
    // Header rows and columns before, then after, and the number of
    // file-metadata signals with the counts seen at each.
    QTest::addColumn<QPoint>("before");
    QTest::addColumn<QPoint>("after");
    // Written as header rows, then header columns: the opposite order to the points, whose x is
    // the columns and y the rows.
    QTest::addColumn<QString>("announced");

    // (header columns, header rows) as (x, y).
    QTest::newRow("rows, main in row 0") << QByteArray("commandSetHeaderRowsToSelectedRow") << 0 << 2 << QPoint(0, 3)
                                         << QPoint(0, 1) << "1 0";
    // Row indexes start at 0, so the main cell in row 4 makes 5 header rows. The one header column
    // stays as it was.
    QTest::newRow("rows, main in row 4") << QByteArray("commandSetHeaderRowsToSelectedRow") << 4 << 0 << QPoint(1, 1)
                                         << QPoint(1, 5) << "5 1";
    QTest::newRow("columns, main in column 1")
        << QByteArray("commandSetHeaderColumnsToSelectedColumn") << 3 << 1 << QPoint(0, 1) << QPoint(2, 1) << "1 2";
    // Row 2 gives 3 header rows and column 1 gives 2 header columns. The first signal still sees 0
    // columns, which shows that the rows are set first.
    QTest::newRow("cell (2, 1), rows first")
        << QByteArray("commandSetHeadersToSelectedCell") << 2 << 1 << QPoint(0, 0) << QPoint(2, 3) << "3 0, 3 2";
    QTest::newRow("remove header rows") << QByteArray("commandRemoveHeaderRows") << 2 << 1 << QPoint(2, 2)
                                        << QPoint(2, 0) << "0 2";
    QTest::newRow("remove header columns")
        << QByteArray("commandRemoveHeaderColumns") << 2 << 1 << QPoint(2, 2) << QPoint(0, 2) << "2 0";
    QTest::newRow("remove all headers") << QByteArray("commandRemoveAllHeaders") << 2 << 1 << QPoint(2, 2)
                                        << QPoint(0, 0) << "0 2, 0 0";
    // Setting a count that is already 0 is announced all the same, so two signals are expected
    // without any change.
    QTest::newRow("remove all headers, none there")
        << QByteArray("commandRemoveAllHeaders") << 2 << 1 << QPoint(0, 0) << QPoint(0, 0) << "0 0, 0 0";
}

// The main cell's row (column) becomes the last header row (column); each
// count set announces the table's changed metadata. No undo step.
void TestRowColSlots::headersFromMainCell()
{
    QFETCH(QByteArray, slot);
    QFETCH(int, main_row);
    QFETCH(int, main_col);
    QFETCH(QPoint, before);
    QFETCH(QPoint, after);
    QFETCH(QString, announced);

    TableView* table = addTableOf(*window, FilledModel::gridLines(6, 4));
    TableModel* model = table->getModel();
    // The starting counts are set before the signal is connected, so their own announcements stay
    // out of the record.
    table->setNumberOfHeaderRows(before.y(), false);
    table->setNumberOfHeaderColumns(before.x(), false);
    table->setMainCellAsSelection(Range(main_row, main_col, RangeIndexType::MODEL));
    QStringList seen;
    // The table lives on until cleanup(), longer than the captured list. The connection ends with
    // this object, which is declared after the list and therefore destroyed before it.
    QObject scope;
    connect(table, &TableView::fileMetadataChangedSignal, &scope, [&] {
        // Reads the counts while the signal is being sent. That catches the state between two
        // changes, which could no longer be seen after the slot has returned.
        seen << QStringLiteral("%1 %2").arg(access(*model).numHeaderRows()).arg(access(*model).numHeaderCols());
    });
    QVERIFY(callSlot(*window, slot));
    QCOMPARE(seen.join(QStringLiteral(", ")), announced);
    QCOMPARE(QPoint(access(*model).numHeaderCols(), access(*model).numHeaderRows()), after);
    // Header counts are not part of the undo history, in contrast to the structural edits above.
    QCOMPARE(table->getUndoStack()->count(), 0);
}

void TestRowColSlots::freezeBothTruthTable_data()
{
    QTest::addColumn<bool>("rows");
    QTest::addColumn<bool>("cols");
    QTest::addColumn<bool>("frozen");

    // The command freezes both unless both are frozen already. Flipping each flag by itself would
    // turn "rows only" into "columns only" instead.
    QTest::newRow("neither") << false << false << true;
    QTest::newRow("rows only") << true << false << true;
    QTest::newRow("columns only") << false << true << true;
    QTest::newRow("both") << true << true << false;
}

void TestRowColSlots::freezeBothTruthTable()
{
    QFETCH(bool, rows);
    QFETCH(bool, cols);
    QFETCH(bool, frozen);

    TableView* table = addTableOf(*window, FilledModel::gridLines(6, 4));
    table->setFreezeHeaderRows(rows, false);
    table->setFreezeHeaderColumns(cols, false);
    // Created after the starting state is set, so it counts the command's own signals only.
    QSignalSpy metadata(table, &TableView::fileMetadataChangedSignal);
    QVERIFY(callSlot(*window, "commandToggleFreezeHeaderRowsAndColumns"));
    const Settings now = table->getSettings(false);
    QCOMPARE(now.getValueBool(SettingType::FREEZE_HEADER_ROWS), frozen);
    QCOMPARE(now.getValueBool(SettingType::FREEZE_HEADER_COLUMNS), frozen);
    // One signal for each of the two settings, also in the mixed rows, where one of them already
    // has its final value.
    QCOMPARE(metadata.count(), 2);
}

void TestRowColSlots::tableToggleStaysWithItsTable_data()
{
    QTest::addColumn<QByteArray>("slot");
    // The setting travels as an int, which QFETCH can carry without registering the enum, and is
    // cast back in the test.
    QTest::addColumn<int>("type");

    QTest::newRow("freeze rows") << QByteArray("commandToggleFreezeHeaderRows") << int(SettingType::FREEZE_HEADER_ROWS);
    QTest::newRow("freeze columns") << QByteArray("commandToggleFreezeHeaderColumns")
                                    << int(SettingType::FREEZE_HEADER_COLUMNS);
    QTest::newRow("highlight rows") << QByteArray("commandToggleHighlightHeaderRows")
                                    << int(SettingType::HIGHLIGHT_HEADER_ROWS);
    QTest::newRow("highlight columns") << QByteArray("commandToggleHighlightHeaderColumns")
                                       << int(SettingType::HIGHLIGHT_HEADER_COLUMNS);
    QTest::newRow("fit widths") << QByteArray("commandToggleAutoFitColumnWidth")
                                << int(SettingType::AUTO_FIT_COLUMN_WIDTH);
    QTest::newRow("fit heights") << QByteArray("commandToggleAutoFitRowHeight")
                                 << int(SettingType::AUTO_FIT_ROW_HEIGHT);
}

// Twice toggled is back where it was; the other table, the window's settings
// and the settings file never change.
void TestRowColSlots::tableToggleStaysWithItsTable()
{
    QFETCH(QByteArray, slot);
    QFETCH(int, type);
    const SettingType setting = SettingType(type);

    TableView* other = addTableOf(*window, FilledModel::gridLines(4, 4));
    // Added last, so this is the active table that the slot acts on; the one added before it
    // serves as the control.
    TableView* table = addTableOf(*window, FilledModel::gridLines(4, 4));
    // The starting values are read and not assumed, so the test holds whichever way a setting is
    // preset.
    bool const initial = table->getSettings(false).getValueBool(setting);
    bool const other_initial = other->getSettings(false).getValueBool(setting);
    bool const window_initial = window->settings.getValueBool(setting);
    const QString settings_file = Utilities::getSettingsFilepath();
    // The raw bytes are compared, so a rewrite of the file that changed another setting would be
    // noticed too.
    const QByteArray file_before = SaveTest::readFile(settings_file);
    QSignalSpy metadata(table, &TableView::fileMetadataChangedSignal);

    QVERIFY(callSlot(*window, slot));
    QCOMPARE(table->getSettings(false).getValueBool(setting), !initial);
    QCOMPARE(metadata.count(), 1);
    QCOMPARE(other->getSettings(false).getValueBool(setting), other_initial);
    QCOMPARE(window->settings.getValueBool(setting), window_initial);
    QCOMPARE(SaveTest::readFile(settings_file), file_before);

    QVERIFY(callSlot(*window, slot));
    QCOMPARE(table->getSettings(false).getValueBool(setting), initial);
    // Neither of the two toggles may leave an undo step.
    QCOMPARE(table->getUndoStack()->count(), 0);
}

// The main cell inside the data: the trim moves no selection and scrolls
// nothing, and its one step drops the empty lines at the end.
void TestRowColSlots::trimInsideDataScrollsNothing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SaveTest::setExtensions(*window);
    const QString file = dir.filePath(QStringLiteral("trailing.csv"));
    // Three rows of data and 60 empty ones make 63. The comma at the end of each line adds an
    // empty third column, so there is something to trim in both directions.
    QVERIFY(SaveTest::writeFile(file, "h1,h2,\na,b,\nc,d,\n" + QByteArray(",,\n").repeated(60)));
    QVERIFY(window->openFiles({file}));
    TableView* table = window->getTableView(file);
    QVERIFY(table);
    // Makes sure that opening the file kept the empty rows; otherwise the trim would have nothing
    // to do and the later checks would prove little.
    QCOMPARE(table->getModel()->rowCountRaw(), 63);
    window->resize(800, 600);
    window->show();
    // The scroll position only means something once the view has been laid out at its real size.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Row 2, column 1 holds d, the last cell of the data. It survives the trim, so the main cell
    // has no reason to move.
    table->setMainCellAsSelection(Range(2, 1, RangeIndexType::MODEL));
    table->verticalScrollBar()->setValue(0);
    int const scroll = table->verticalScrollBar()->value();
    QVERIFY(callSlot(*window, "commandRemoveExtraneousRowsAndColumns"));
    // Rows and columns go in the same step, so the single undo below brings back all 63 rows and 3
    // columns.
    QCOMPARE(table->getUndoStack()->count(), 1);
    QCOMPARE(SlotTest::cells(table), QStringLiteral("h1|h2/a|b/c|d"));
    QCOMPARE(table->getModel()->mainCell.row, 2);
    QCOMPARE(table->getModel()->mainCell.col, 1);
    QCOMPARE(table->verticalScrollBar()->value(), scroll);
    table->undo();
    QCOMPARE(table->getModel()->rowCountRaw(), 63);
    QCOMPARE(table->getModel()->columnCountRaw(), 3);
}

// "Save All Files" with trimming on: each saved table loses its own empty
// lines and ends saved; none is left with another table's steps.
void TestRowColSlots::saveAllTrimsEachSavedTable()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SaveTest::setExtensions(*window);
    // Makes saving trim each table before its file is written.
    window->settings.settings_by_type.at(SettingType::REMOVE_EXTRANEOUS_ROWS_COLS_ON_SAVE)->value = true;
    const QString first = dir.filePath(QStringLiteral("first.csv"));
    const QString second = dir.filePath(QStringLiteral("second.csv"));
    // The two files need different trims: this one loses two rows and a column, the other a single
    // row. Steps meant for one table would not fit the other.
    QVERIFY(SaveTest::writeFile(first, "a,b,\nc,d,\n,,\n,,\n"));
    QVERIFY(SaveTest::writeFile(second, "x,y\n,\n"));
    QVERIFY(window->openFiles({first, second}));
    TableView* first_table = window->getTableView(first);
    TableView* second_table = window->getTableView(second);
    QVERIFY(first_table && second_table);
    // Gives each table an unsaved change, so that both have to be written, and puts one step on
    // each undo stack.
    SaveTest::editCell(first_table, 0, 0, QStringLiteral("A"));
    SaveTest::editCell(second_table, 0, 0, QStringLiteral("X"));
    // Has to be in place before the save, so that a question asked on the way is recorded; none is
    // expected.
    SaveTest::BoxAnswers boxes;

    QVERIFY(window->commandSaveAllFiles());
    // The last line keeps its line break, while the empty rows and the comma of the empty column
    // are gone.
    QCOMPARE(SaveTest::readFile(first), QByteArray("A,b\nc,d\n"));
    QCOMPARE(SaveTest::readFile(second), QByteArray("X,y\n"));
    for (TableView* table : {first_table, second_table}) {
        // The edit and the table's own trim make two. If the second table's trim had gone to the
        // first, the counts would be 3 and 1.
        QCOMPARE(table->getUndoStack()->count(), 2);
        // The saved state has to be marked after the trim step. Marked before it, the table would
        // count as changed right after saving.
        QVERIFY(table->getUndoStack()->isClean());
    }
    QVERIFY(boxes.texts.isEmpty());
}

QTEST_MAIN(TestRowColSlots)
#include "tst_rowcolslots.moc"
