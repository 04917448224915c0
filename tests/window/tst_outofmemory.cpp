#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QScrollBar>

#include <limits>
#include <optional>

#include "../view/viewtestutil.h"
#include "addresslimit.h"
#include "analysisroom.h"
#include "hiddenrowsfile.h"
#include "memoryguard.h"
#include "pagepreview.h"
#include "peakresident.h"
#include "printdialog.h"
#include "savetestutil.h"
#include "tableanalysis.h"
#include "windowtestaccess.h"
#include "windowtestutil.h"

using namespace SaveTest;

// Steps of one user action that run out of memory, refused by their own
// weighing or by the system (an allocation past the process's address-space
// limit, as `prlimit --as` sets it): each ends as a refusal with the memory
// message, the table, its undo steps, its selection and its file as they
// were, and the program goes on; with memory to spare the same step goes
// through.
class TestOutOfMemory : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { useTestAppData(); }
    void init();
    void cleanup();

    void refusedStepChangesNothing_data();
    void refusedStepChangesNothing();
    void openRefusedWhileTellingFileType_data();
    void openRefusedWhileTellingFileType();
    void cellShiftRefusedBySystem_data();
    void cellShiftRefusedBySystem();
    void cellShiftRewriteRefusedBySystem_data();
    void cellShiftRewriteRefusedBySystem();
    void readOnlyKeptWhenEditableCannotFit();
    void analysisWindowWeighedBeforeItIsMade_data();
    void analysisWindowWeighedBeforeItIsMade();
    void importWindowWeighedBeforeItIsMade();
    void printWindowWeighedBeforeItIsMade_data();
    void printWindowWeighedBeforeItIsMade();

private:
    QString path(QString const& name) const { return dir->filePath(name); }
    // Runs the step named by the test's row; true when it says it succeeded.
    bool runStep(QString const& step, TableView* table);
    // Opens file as an editable table, asking nothing about its size, and
    // waits until it is loaded; null when no table opened.
    TableView* openLoaded(QString const& file);
    // Runs the window's slot over the table's selection with the weighing
    // letting the step go on and the system giving headroom bytes at the
    // most: the slot ends with one memory message, no undo step and the
    // same cells selected.
    void refusedBySystem(TableView* table, QByteArray const& slot, std::int64_t headroom, BoxAnswers const& boxes);
    // The program goes on after a refusal: the slot over one cell goes
    // through as one undo step with nothing more said.
    void oneCellGoesThrough(TableView* table, QByteArray const& slot, BoxAnswers const& boxes);

    std::unique_ptr<QTemporaryDir> dir;
    QPointer<MainWindow> window;
};

void TestOutOfMemory::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    window = new MainWindow;
    setExtensions(*window);
}

void TestOutOfMemory::cleanup()
{
    MemoryGuard::setAvailableBytesForTesting(-1);
    delete window.data();
    dir.reset();
}

bool TestOutOfMemory::runStep(QString const& step, TableView* table)
{
    int const steps = table->getUndoStack()->count();
    if (step == QStringLiteral("sort rows")) {
        table->sortRowsOrCols(Axis::VERTICAL, SortType::DESCENDING);
        return table->getUndoStack()->count() == steps + 1;
    }
    if (step == QStringLiteral("sort columns")) {
        table->sortRowsOrCols(Axis::HORIZONTAL, SortType::DESCENDING);
        return table->getUndoStack()->count() == steps + 1;
    }
    if (step == QStringLiteral("undo a sort of columns")) {
        int const index = table->getUndoStack()->index();
        table->undo();
        return table->getUndoStack()->index() == index - 1;
    }
    if (step == QStringLiteral("save as"))
        return window->commandSaveFileAs();
    return window->saveFile(table);
}

void TestOutOfMemory::refusedStepChangesNothing_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("weighed");
    // The sort of rows is refused while it computes its order; the sort of
    // columns by the first row computes its order and is refused when its
    // redo moves the columns of the large row. A save weighs nothing: its
    // blocks do not grow with the table, only with its longest line.
    QTest::newRow("sort rows, weighed") << QStringLiteral("sort rows") << true;
    QTest::newRow("sort rows, refused by the system") << QStringLiteral("sort rows") << false;
    QTest::newRow("sort columns, weighed") << QStringLiteral("sort columns") << true;
    QTest::newRow("sort columns, refused by the system") << QStringLiteral("sort columns") << false;
    // The undo of a sort of columns builds the rows anew too.
    QTest::newRow("undo a sort of columns, weighed") << QStringLiteral("undo a sort of columns") << true;
    QTest::newRow("undo a sort of columns, refused by the system") << QStringLiteral("undo a sort of columns") << false;
    QTest::newRow("save as, refused by the system") << QStringLiteral("save as") << false;
    QTest::newRow("save, refused by the system") << QStringLiteral("save") << false;
}

void TestOutOfMemory::refusedStepChangesNothing()
{
    QFETCH(QString, step);
    QFETCH(bool, weighed);
    if (!weighed && !AddressSpaceLimit::supported())
        QSKIP("the sanitizers cannot run under an address-space limit");

    // The system refuses a step that needs far more than the headroom below:
    // one cell larger than it, whose key a sort of rows copies, whose row a
    // sort of columns builds anew and whose line a save writes.
    constexpr std::int64_t headroom = std::int64_t(96) << 20;
    QByteArray const large = weighed ? QByteArray("c") : QByteArray(int(headroom + (32 << 20)), 'c');
    const QString file = path(QStringLiteral("large.csv"));
    QByteArray const bytes = "k,v\nb,1\n" + large + ",2\na,3\n";
    QVERIFY(writeFile(file, bytes));
    BoxAnswers boxes;
    // No question about opening a large file read-only.
    window->settings.setValue(SettingType::MIN_FILE_SIZE_FOR_READ_ONLY_QUERY, 1 << 20);
    QVERIFY(window->openFiles({file}));
    TableView* table = access(*window).current_table_view();
    QVERIFY(table);
    // A large file loads on a thread of its own.
    if (table->isLoading()) {
        QSignalSpy loaded(table, &TableView::loadFinishedSignal);
        QVERIFY(loaded.wait(60'000));
    }
    QVERIFY(!table->isLoading());
    table->setMainCellAsSelection(Range(0, 0, RangeIndexType::MODEL));
    if (step == QStringLiteral("save"))
        editCell(table, 1, 1, QStringLiteral("9"));
    if (step == QStringLiteral("undo a sort of columns"))
        QVERIFY(runStep(QStringLiteral("sort columns"), table));
    QCOMPARE(boxes.texts.size(), 0);
    TableModel* model = table->getModel();

    auto shown = [&] {
        QStringList cells;
        for (int row : {0, 1, 3})
            cells << cellText(table, row, 0) << cellText(table, row, 1);
        return cells;
    };
    QStringList const before = shown();
    int const steps = table->getUndoStack()->count();
    int const index = table->getUndoStack()->index();
    RangeVector const selection = model->selection;
    DialogAnswers dialogs;
    const QString target = path(QStringLiteral("copy.csv"));
    dialogs.paths << target << target;

    bool done = true;
    {
        // Weighed: the system has no room at all. Refused: the weighing lets
        // the step go on.
        MemoryGuard::setAvailableBytesForTesting(weighed ? 0 : std::int64_t(1) << 50);
        std::optional<AddressSpaceLimit> limit;
        if (!weighed) {
            limit.emplace(headroom);
            QVERIFY(limit->active());
        }
        done = runStep(step, table);
        limit.reset();
        MemoryGuard::setAvailableBytesForTesting(-1);
    }
    QVERIFY(!done);
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts[0].startsWith(QStringLiteral("Not enough memory to ")), qPrintable(boxes.texts[0]));
    QVERIFY(boxes.texts[0].contains(QStringLiteral("Nothing was changed.")));
    QCOMPARE(shown(), before);
    QCOMPARE(table->getUndoStack()->count(), steps);
    QCOMPARE(table->getUndoStack()->index(), index);
    QCOMPARE(model->selection.size(), selection.size());
    QCOMPARE(model->selection.front().row, selection.front().row);
    QCOMPARE(model->selection.front().col, selection.front().col);
    QCOMPARE(MainWindow::filepathOfTable(table), file);
    QCOMPARE(readFile(file), bytes);
    QVERIFY(!QFileInfo::exists(target));

    // The program goes on: with memory to spare the same step goes through.
    QVERIFY(runStep(step, table));
    QCOMPARE(boxes.texts.size(), 1);
    if (step.startsWith(QStringLiteral("sort")) || step.startsWith(QStringLiteral("undo")))
        QVERIFY(shown() != before);
    else if (step == QStringLiteral("save as"))
        QCOMPARE(readFile(target), bytes);
    else
        QVERIFY(readFile(file) != bytes);
}

void TestOutOfMemory::openRefusedWhileTellingFileType_data()
{
    QTest::addColumn<bool>("withParameters");
    QTest::newRow("open") << false;
    QTest::newRow("open with parameters") << true;
}

// An open first tells whether the file is one to import, from its first
// characters: with no room for that, the open is refused with the memory
// message, no table opens, and the program goes on.
void TestOutOfMemory::openRefusedWhileTellingFileType()
{
    QFETCH(bool, withParameters);
    if (!AddressSpaceLimit::supported())
        QSKIP("the sanitizers cannot run under an address-space limit");
    const QString file = path(QStringLiteral("plain.csv"));
    QVERIFY(writeFile(file, "a,b\n1,2\n"));
    window->settings.setValue(SettingType::DETECT_IMPORTED_FILE_TYPE, true);
    ExtensionData const csv(QStringLiteral("csv"), QStringLiteral(","), QStringLiteral(","));
    auto open = [&] { return withParameters ? window->openFiles({file}, csv) : window->openFiles({file}); };
    auto tableOfFile = [&] { return access(*window).current_pane_view()->getTableView(file); };
    BoxAnswers boxes;
    bool opened = true;
    {
        AddressSpaceLimit limit(256 * 1024);
        QVERIFY(limit.active());
        opened = open();
    }
    QVERIFY(!opened);
    QVERIFY(!tableOfFile());
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts[0].startsWith(QStringLiteral("Not enough memory to open this file")),
             qPrintable(boxes.texts[0]));

    QVERIFY(open());
    QVERIFY(tableOfFile());
    QCOMPARE(boxes.texts.size(), 1);
}

TableView* TestOutOfMemory::openLoaded(QString const& file)
{
    window->settings.setValue(SettingType::MIN_FILE_SIZE_FOR_READ_ONLY_QUERY, 1 << 30);
    if (!window->openFiles({file}))
        return nullptr;
    TableView* table = access(*window).current_table_view();
    if (table && table->isLoading()) {
        QSignalSpy loaded(table, &TableView::loadFinishedSignal);
        if (!loaded.wait(60'000))
            return nullptr;
    }
    return table;
}

void TestOutOfMemory::refusedBySystem(TableView* table, QByteArray const& slot, std::int64_t headroom,
                                      BoxAnswers const& boxes)
{
    int const selected = table->getModel()->numSelectedCells();
    bool called = false;
    {
        MemoryGuard::setAvailableBytesForTesting(std::int64_t(1) << 50);
        AddressSpaceLimit limit(headroom);
        QVERIFY(limit.active());
        called =
            QMetaObject::invokeMethod(window.data(), slot.constData(), Qt::DirectConnection, Q_ARG(QString, QString()));
        limit.lift();
        MemoryGuard::setAvailableBytesForTesting(-1);
    }
    QVERIFY(called);
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts[0].startsWith(QStringLiteral("Not enough memory to ")), qPrintable(boxes.texts[0]));
    QVERIFY(boxes.texts[0].contains(QStringLiteral("Nothing was changed.")));
    QCOMPARE(table->getUndoStack()->count(), 0);
    QCOMPARE(table->getModel()->numSelectedCells(), selected);
}

void TestOutOfMemory::oneCellGoesThrough(TableView* table, QByteArray const& slot, BoxAnswers const& boxes)
{
    qsizetype const told = boxes.texts.size();
    table->setMainCellAsSelection(Range(0, 0, RangeIndexType::MODEL));
    QVERIFY(
        QMetaObject::invokeMethod(window.data(), slot.constData(), Qt::DirectConnection, Q_ARG(QString, QString())));
    QCOMPARE(table->getUndoStack()->count(), 1);
    QCOMPARE(boxes.texts.size(), told);
}

void TestOutOfMemory::cellShiftRefusedBySystem_data()
{
    QTest::addColumn<QByteArray>("slot");
    // By rows: a line for each of the many rows, listed and read in the
    // step's own lists (what a longer column would grow the table by goes
    // through lists of the item views that cannot be refused halfway).
    QTest::newRow("insert cells, rest of row right") << QByteArray("commandInsertCellsMoveRestOfRowRight");
    QTest::newRow("remove cells, rest of row left") << QByteArray("commandRemoveSelectedCellsMoveRestOfRowLeft");
    QTest::newRow("remove the rest of their rows") << QByteArray("commandRemoveSelectedCellsAndTheRestOfTheirRows");
}

// A shift of the whole table's lines that the system refuses memory for
// while it reads them (its weighing let it go on): the slot ends with the
// memory message and nothing changed, and the program goes on.
void TestOutOfMemory::cellShiftRefusedBySystem()
{
    QFETCH(QByteArray, slot);
    if (!AddressSpaceLimit::supported())
        QSKIP("the sanitizers cannot run under an address-space limit");
    // A line for each of many rows, each listed and read by the step: far
    // more than the headroom below.
    constexpr int rows = 300'000;
    constexpr std::int64_t headroom = std::int64_t(32) << 20;
    QByteArray bytes;
    bytes.reserve(rows * 6);
    for (int row = 0; row < rows; ++row)
        bytes += QByteArray::number(row % 10) + ",x\n";
    const QString file = path(QStringLiteral("rows.csv"));
    QVERIFY(writeFile(file, bytes));
    BoxAnswers boxes;
    TableView* table = openLoaded(file);
    QVERIFY(table);
    // The step as it lists and reads each line on the window's thread; a
    // large shift otherwise goes as a rewrite of the stored rows beside the
    // window, whose thread allocates from a heap of its own.
    ViewTestAccess::setManyCellsThreshold(*table, std::numeric_limits<std::int64_t>::max());
    table->selectEntireTable();
    QVERIFY(table->getModel()->numSelectedCells() >= 2 * rows);
    refusedBySystem(table, slot, headroom, boxes);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(cellText(table, 0, 0), QStringLiteral("0"));
    QCOMPARE(cellText(table, 0, 1), QStringLiteral("x"));
    QCOMPARE(cellText(table, rows - 1, 1), QStringLiteral("x"));
    oneCellGoesThrough(table, slot, boxes);
}

void TestOutOfMemory::cellShiftRewriteRefusedBySystem_data()
{
    QTest::addColumn<QByteArray>("slot");
    // Each moves the large cell of the second column across, which the
    // rewrite copies into its new row.
    QTest::newRow("insert cells, rest of row right") << QByteArray("commandInsertCellsMoveRestOfRowRight");
    QTest::newRow("remove cells, rest of row left") << QByteArray("commandRemoveSelectedCellsMoveRestOfRowLeft");
}

// A shift built as a rewrite of the stored rows beside the window, which
// the system refuses memory while it builds them (its weighing let it go
// on): the slot ends with the memory message, nothing changed, and the
// program goes on. The rewrite's thread allocates from a heap of its own,
// reserved ahead of the limit: one row holds a cell larger than the room,
// whose copy the system must map afresh.
void TestOutOfMemory::cellShiftRewriteRefusedBySystem()
{
    QFETCH(QByteArray, slot);
    if (!AddressSpaceLimit::supported())
        QSKIP("the sanitizers cannot run under an address-space limit");
    constexpr std::int64_t headroom = std::int64_t(96) << 20;
    constexpr int rows = 1000;
    QByteArray bytes;
    for (int row = 0; row < rows; ++row)
        bytes += QByteArray::number(row % 10) + ",x\n";
    bytes += "b," + QByteArray(int(headroom + (64 << 20)), 'c') + "\n";
    const QString file = path(QStringLiteral("large.csv"));
    QVERIFY(writeFile(file, bytes));
    bytes.clear();
    bytes.squeeze();
    BoxAnswers boxes;
    TableView* table = openLoaded(file);
    QVERIFY(table);
    // Every shift goes as a rewrite of the stored rows.
    ViewTestAccess::setManyCellsThreshold(*table, 1);
    table->setMainCellAsSelection(Range(0, 0, RangeIndexType::MODEL));
    QVERIFY(window->commandSelectEntireColumns());
    refusedBySystem(table, slot, headroom, boxes);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(cellText(table, 0, 0), QStringLiteral("0"));
    QCOMPARE(cellText(table, rows, 0), QStringLiteral("b"));
    QCOMPARE(table->getModel()->columnCountModel(), 2);
    oneCellGoesThrough(table, slot, boxes);
}

// A read-only table made editable, whose file its sample tells to fit and
// which grows past the room as it is read: the user is told the reload
// failed, without advice to open it read-only, and the tab keeps its working
// read-only table.
void TestOutOfMemory::readOnlyKeptWhenEditableCannotFit()
{
    const QString file = path(QStringLiteral("dense.csv"));
    qint64 const lines = HiddenRowsFile::write(file, 32 * (qint64(1) << 20), qint64(1) << 20);
    QVERIFY(lines > 1'000'000);
    BoxAnswers boxes;
    ExtensionData csv(QStringLiteral("csv"), QStringLiteral(","), QStringLiteral(","));
    TableView* table = window->addTableEditorFromFile(file, true, csv);
    QVERIFY(table);
    window->setActiveTable(table);
    QTRY_VERIFY_WITH_TIMEOUT(!table->isLoading(), 60'000);
    QVERIFY(table->isReadOnly());
    TableModel* model = table->getModel();
    int const rows = model->rowCountRaw();
    QCOMPARE(qint64(rows), lines);
    QString const first = cellText(table, 0, 0);
    QCOMPARE(first, QString(999, QLatin1Char('x')));
    QCOMPARE(boxes.texts.size(), 0);
    // The user is far down the table, at a cell of it.
    window->resize(800, 600);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.data()));
    QTRY_VERIFY(table->verticalScrollBar()->maximum() > rows / 2);
    QModelIndex const place = model->index(rows / 2, 0);
    table->setCurrentIndex(place);
    table->scrollTo(place, QAbstractItemView::PositionAtCenter);
    int const scrolled = table->verticalScrollBar()->value();
    QVERIFY(scrolled > rows / 4);

    // Room for the rows the sample tells of, not for a million more.
    MemoryGuard::setAvailableBytesForTesting(std::int64_t(80) << 20);
    QVERIFY(window->commandToggleReadOnly(file));
    QTRY_VERIFY_WITH_TIMEOUT(!table->isLoading() && !boxes.texts.isEmpty(), 60'000);
    MemoryGuard::setAvailableBytesForTesting(-1);

    QCOMPARE(boxes.texts.size(), 1);
    QString const told = boxes.texts.front();
    QVERIFY2(told.startsWith(QStringLiteral("File failed to reload.")), qPrintable(told));
    QVERIFY2(!told.contains(QStringLiteral("read-only")), qPrintable(told));
    QVERIFY(table->isReadOnly());
    QVERIFY(model->tableData.isReadOnly());
    QVERIFY(model->tableData.isLoadComplete());
    QCOMPARE(model->rowCountRaw(), rows);
    QCOMPARE(cellText(table, 0, 0), first);
    QCOMPARE(MainWindow::filepathOfTable(table), file);
    // Where the user was.
    QTRY_COMPARE(table->verticalScrollBar()->value(), scrolled);
    QCOMPARE(table->currentIndex().row(), place.row());
    QCOMPARE(table->currentIndex().column(), place.column());
}

void TestOutOfMemory::analysisWindowWeighedBeforeItIsMade_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<QString>("action");
    QString const statistics = QStringLiteral("compute these statistics");
    QString const columns = QStringLiteral("analyse these columns");
    QTest::newRow("statistics, selected columns") << QByteArray("commandStatisticsSelectedColumns") << statistics;
    QTest::newRow("statistics, all columns") << QByteArray("commandStatisticsAllColumns") << statistics;
    QTest::newRow("statistics, selected cells") << QByteArray("commandStatisticsSelectedCells") << statistics;
    QTest::newRow("statistics, cells by columns")
        << QByteArray("commandStatisticsSelectedCellsByColumns") << statistics;
    QTest::newRow("column analysis, selected") << QByteArray("commandColumnAnalysisSelectedColumns") << columns;
    QTest::newRow("column analysis, all") << QByteArray("commandColumnAnalysisAllColumns") << columns;
    QTest::newRow("unique values") << QByteArray("commandUniqueValuesSelectedColumn")
                                   << QStringLiteral("count these values");
    QTest::newRow("values to filter") << QByteArray("commandSelectValuesInSelectedColumnToFilter")
                                      << QStringLiteral("count these values");
    QTest::newRow("pivot table") << QByteArray("commandPivotTableSelectedColumns")
                                 << QStringLiteral("open the analysis window");
}

// The analysis window is made with a table's first analysis: with room for
// the analysis of a small table but not for the window, the step is refused
// with the memory message before the window is made; with room, the figure
// weighed covers the window made for it.
void TestOutOfMemory::analysisWindowWeighedBeforeItIsMade()
{
    QFETCH(QByteArray, slot);
    QFETCH(QString, action);
    TableView* table = WindowTest::addTable(*window, 6, 3);
    window->setActiveTable(table);
    BoxAnswers boxes;
    auto const run = [&] {
        return QMetaObject::invokeMethod(window.data(), slot.constData(), Qt::DirectConnection,
                                         Q_ARG(QString, QString()));
    };
    std::int64_t const windowBytes = AnalysisRoom::windowBytes(window->devicePixelRatioF());
    MemoryGuard::setAvailableBytesForTesting(windowBytes / 2);
    QVERIFY(run());
    MemoryGuard::setAvailableBytesForTesting(-1);
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts[0].startsWith(QStringLiteral("Not enough memory to %1:").arg(action)),
             qPrintable(boxes.texts[0]));
    QVERIFY(!TableAnalysis::fileAnalysisWindowOf(table));

    MemoryGuard::keepWeighingsForTesting(true);
    QVERIFY(run());
    MemoryGuard::Weighings const weighed = MemoryGuard::weighingsForTesting();
    MemoryGuard::keepWeighingsForTesting(false);
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY(TableAnalysis::fileAnalysisWindowOf(table));
    QVERIFY2(weighed.largest >= windowBytes,
             qPrintable(QStringLiteral("weighed %1 bytes, the window takes %2").arg(weighed.largest).arg(windowBytes)));
}

// The import window is weighed before it is made: with too little room for
// it, Import is refused with the memory message and no window is made; with
// room, it opens with nothing said, its figure covering what the window
// takes once shown and painted, and not twice that.
void TestOutOfMemory::importWindowWeighedBeforeItIsMade()
{
    BoxAnswers boxes;
    MemoryGuard::setAvailableBytesForTesting(std::int64_t(1) << 20);
    bool const opened = window->commandImport();
    MemoryGuard::setAvailableBytesForTesting(-1);
    QVERIFY(!opened);
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts[0].startsWith(QStringLiteral("Not enough memory to open the import window:")),
             qPrintable(boxes.texts[0]));
    QVERIFY(!access(*window).import_window());

    std::optional<PeakResident> peak;
    peak.emplace();
    if (!peak->active())
        peak.reset();
    MemoryGuard::keepWeighingsForTesting(true);
    QVERIFY(window->commandImport());
    QCoreApplication::processEvents();
    MemoryGuard::Weighings const weighed = MemoryGuard::weighingsForTesting();
    MemoryGuard::keepWeighingsForTesting(false);
    QVERIFY(access(*window).import_window());
    QCOMPARE(boxes.texts.size(), 1);
    if (peak) {
        std::int64_t const grown = peak->grownBytes();
        QString const seen =
            QStringLiteral("peak %1 KiB, weighed %2 KiB").arg(grown / 1024).arg(weighed.largest / 1024);
        QVERIFY2(weighed.largest >= grown, qPrintable(seen));
        QVERIFY2(weighed.largest <= 2 * grown, qPrintable(seen));
    }
}

void TestOutOfMemory::printWindowWeighedBeforeItIsMade_data()
{
    QTest::addColumn<bool>("export_to_pdf");
    QTest::addColumn<QString>("action");
    QTest::newRow("print") << false << QStringLiteral("open the print window");
    QTest::newRow("export to PDF") << true << QStringLiteral("open the export window");
}

// The print dialog is weighed with its first preview before it is made: with
// too little room for it, the step is refused with the memory message and no
// dialog is made; with room, the dialog opens with nothing said, its figure
// covering the images its preview keeps.
void TestOutOfMemory::printWindowWeighedBeforeItIsMade()
{
    QFETCH(bool, export_to_pdf);
    QFETCH(QString, action);
    TableView* table = WindowTest::addTable(*window, 6, 3);
    window->setActiveTable(table);
    BoxAnswers boxes;
    auto const run = [&] { return export_to_pdf ? window->commandExportToPdf() : window->commandPrint(); };
    MemoryGuard::setAvailableBytesForTesting(std::int64_t(1) << 20);
    QVERIFY(run());
    QCoreApplication::processEvents();
    MemoryGuard::setAvailableBytesForTesting(-1);
    QVERIFY2(!window->findChild<PrintDialog*>(), "the dialog was made before it was refused");
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts[0].startsWith(QStringLiteral("Not enough memory to %1:").arg(action)),
             qPrintable(boxes.texts[0]));

    MemoryGuard::keepWeighingsForTesting(true);
    QVERIFY(run());
    QCoreApplication::processEvents();
    MemoryGuard::Weighings const weighed = MemoryGuard::weighingsForTesting();
    MemoryGuard::keepWeighingsForTesting(false);
    QPointer<PrintDialog> dialog = window->findChild<PrintDialog*>();
    QVERIFY(dialog);
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY2(weighed.largest >= PagePreview::kKeptBytes,
             qPrintable(QStringLiteral("weighed %1 bytes, the preview keeps up to %2")
                            .arg(weighed.largest)
                            .arg(PagePreview::kKeptBytes)));
    dialog->close();
}

QTEST_MAIN(TestOutOfMemory)
#include "tst_outofmemory.moc"
