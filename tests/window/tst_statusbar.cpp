#include <atomic>

#include <QtCore/QLocale>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtGui/QAction>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include "launcher.h"
#include "savetestutil.h"
#include "windowtestaccess.h"
#include "windowtestutil.h"

using namespace WindowTest;

namespace {

// The most ranges of one selection walked on the window's thread, as the
// model's watch tells.
std::atomic<std::size_t> largest_on_window {0};

void noteSelectionWork(std::size_t ranges)
{
    if (QThread::currentThread() != QCoreApplication::instance()->thread())
        return;
    std::size_t seen = largest_on_window.load();
    while (ranges > seen && !largest_on_window.compare_exchange_weak(seen, ranges)) {
    }
}

} // namespace

// The status bar: the texts of its labels, where the sum and mean are
// computed, which results may reach the label, and the label clicks.
class TestStatusBar : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void delimiterLabel_data();
    void delimiterLabel();
    void fileLabels();
    void tableSizeLabel_data();
    void tableSizeLabel();
    void selectionSizeLabel_data();
    void selectionSizeLabel();
    void selectAllCountsWhatATypedTextFills();
    void filtersLabel_data();
    void filtersLabel();
    void filtersLabelOfAFilterPerRow();
    void readOnlyStatsAndSizeClick();
    void statsWhereComputed_data();
    void statsWhereComputed();
    void olderRequestNeverShows();
    void oneStatsRequestPerChange_data();
    void oneStatsRequestPerChange();
    void matchesSummedFromWhatWasPrepared();
    void otherTablesResultIsDropped();
    void tabSwitchUpdatesEveryLabel();
    void lineEndingLabelRunsCommand();
    void labelClicksPoseCommandLists();

private:
    // A rows x cols table of "1" cells in the window's pane, made active.
    TableView* addNumberTable(int rows, int cols);
    // A table of the lines (cells separated by "|") in the same way.
    TableView* addTableOf(QStringList const& lines);
    // Selects the block from (0, 0) of the active table's model and reports
    // the new size, as the pane's relay does.
    void selectBlock(TableView* view, int rows, int cols);

    QPointer<MainWindow> window;
};

void TestStatusBar::initTestCase()
{
    QVERIFY(useTestAppData());
    // The table size is written with the locale's digit grouping.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestStatusBar::init()
{
    window = new MainWindow;
}

void TestStatusBar::cleanup()
{
    delete window.data();
}

TableView* TestStatusBar::addNumberTable(int rows, int cols)
{
    QStringList lines;
    const QString line = QStringList(cols, QStringLiteral("1")).join(u'|');
    for (int row = 0; row < rows; ++row)
        lines << line;
    return addTableOf(lines);
}

TableView* TestStatusBar::addTableOf(QStringList const& lines)
{
    auto* view = new TableView;
    view->resize(640, 480);
    view->setModel(FilledModel::make(lines).release());
    view->setItemDelegate(new TableDelegate);
    view->setupContextMenus(window->commands);
    access(*window).current_pane_view()->addTable(view);
    access(*window).current_tab_bar()->addTable(view);
    QObject::connect(view->getModel(), &TableModel::updateStatsLabelSignal, window.data(),
                     &MainWindow::onStatsLabelUpdated);
    window->setActiveTable(view);
    return view;
}

void TestStatusBar::selectBlock(TableView* view, int rows, int cols)
{
    Range block(RangeType::TABLE, RangeIndexType::MODEL);
    block.row = 0;
    block.col = 0;
    block.end_row = rows - 1;
    block.end_col = cols - 1;
    block.main_cell_row = 0;
    block.main_cell_col = 0;
    view->getModel()->setSelection(block);
    window->onSelectionSizeChanged(view->getModel()->getSelectionSize());
}

void TestStatusBar::delimiterLabel_data()
{
    QTest::addColumn<QString>("load");
    QTest::addColumn<QString>("save");
    QTest::addColumn<QString>("text");
    QTest::newRow("same") << ";"
                          << ";"
                          << "Delimiter: semi-colon (;)";
    QTest::newRow("different") << "\t"
                               << ","
                               << "Delimiters (Load, Save): tab, comma (,)";
}

void TestStatusBar::delimiterLabel()
{
    QFETCH(QString, load);
    QFETCH(QString, save);
    QFETCH(QString, text);
    TableView* view = addTable(*window);
    view->setDelimiter(load, save, false);
    window->setActiveTable(view);
    QCOMPARE(access(*window).delimiter_label()->text(), text);
}

void TestStatusBar::fileLabels()
{
    TableView* view = addTable(*window);
    view->setLineEnding(LineEndingType::WINDOWS, false);
    view->setEncoding(EncodingType::UTF_8, false);
    window->setActiveTable(view);
    QCOMPARE(access(*window).mode_label()->text(), QStringLiteral("Editable"));
    QCOMPARE(access(*window).encoding_label()->text(), QStringLiteral("UTF-8"));
    QCOMPARE(access(*window).line_ending_label()->text(), QStringLiteral("CRLF"));
    view->setLineEnding(LineEndingType::UNIX, false);
    window->updateStatusBar();
    QCOMPARE(access(*window).line_ending_label()->text(), QStringLiteral("LF"));
}

void TestStatusBar::tableSizeLabel_data()
{
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<QString>("text");
    QTest::newRow("one by one") << QList<int> {1, 1, 1, 1} << "1 row x 1 column";
    QTest::newRow("no columns") << QList<int> {1000, 0, 1000, 0} << "1,000 rows x 0 columns";
    QTest::newRow("all filtered out") << QList<int> {1000, 5, 0, 5} << "1,000 rows x 5 columns (0 row x 5 columns)";
    QTest::newRow("one shown") << QList<int> {3, 2, 1, 1} << "3 rows x 2 columns (1 row x 1 column)";
    QTest::newRow("two shown") << QList<int> {3, 2, 2, 2} << "3 rows x 2 columns (2 rows x 2 columns)";
}

void TestStatusBar::tableSizeLabel()
{
    QFETCH(QList<int>, counts);
    QFETCH(QString, text);
    window->onTableSizeChanged(counts[0], counts[1], counts[2], counts[3]);
    QCOMPARE(access(*window).table_size_label()->text(), text);
}

void TestStatusBar::selectionSizeLabel_data()
{
    QTest::addColumn<QList<int>>("size");
    QTest::addColumn<QString>("text");
    QTest::newRow("cells") << QList<int> {1500, 2, 3, 4, 5} << "Selected: 1500 cells";
    QTest::newRow("one cell") << QList<int> {1, 0, 0, 0, 0} << "Selected: 1 cell";
    QTest::newRow("rows") << QList<int> {0, 2, 0, 4, 5} << "Selected: 2 rows";
    QTest::newRow("one row") << QList<int> {0, 1, 0, 0, 0} << "Selected: 1 row";
    QTest::newRow("rows and columns") << QList<int> {0, 1, 3, 0, 0} << "Selected: 1 row, 3 columns";
    QTest::newRow("columns") << QList<int> {0, 0, 1, 0, 0} << "Selected: 1 column";
    QTest::newRow("rectangle") << QList<int> {0, 0, 0, 1200, 3} << "Selected: 1200 x 3";
    QTest::newRow("nothing") << QList<int> {0, 0, 0, 0, 7} << "";
}

void TestStatusBar::selectionSizeLabel()
{
    QFETCH(QList<int>, size);
    QFETCH(QString, text);
    addTable(*window);
    window->setActiveTable(access(*window).current_pane_view()->getTableViews().back());
    RangeSize range_size;
    range_size.num_cells = size[0];
    range_size.num_rows = size[1];
    range_size.num_cols = size[2];
    range_size.rect_rows = size[3];
    range_size.rect_cols = size[4];
    window->onSelectionSizeChanged(range_size);
    QCOMPARE(access(*window).selection_size_label()->text(), text);
}

// Select All on a file of 2 x 2 cells, opened as the user opens it: the
// count names the cells displayed, the empty lines after the data included,
// which are the cells that a text typed into the selection then fills.
void TestStatusBar::selectAllCountsWhatATypedTextFills()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString const file = dir.filePath(QStringLiteral("small.csv"));
    QVERIFY(SaveTest::writeFile(file, "a,b\nc,d\n"));
    SaveTest::setExtensions(*window);
    QVERIFY(window->openFiles({file}));
    TableView* table = access(*window).current_table_view();
    QVERIFY(table);
    TableModel const* model = table->getModel();
    QVERIFY(window->commandSelectEntireTable());
    qint64 const displayed = qint64(model->rowCount()) * model->columnCount();
    QVERIFY2(model->rowCount() > 2 && model->columnCount() > 2, "no empty lines are displayed after the data");
    QCOMPARE(access(*window).selection_size_label()->text(), QStringLiteral("Selected: %1 cells").arg(displayed));

    window->resize(900, 600);
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        QSKIP("the platform does not activate windows");
    table->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(table));
    QTest::keyClick(window->windowHandle(), 'X');
    QTest::keyClick(window->windowHandle(), Qt::Key_Return);
    QTRY_VERIFY(!table->isEditInProgress());
    QCOMPARE(qint64(model->rowCountModel()) * model->columnCountModel(), displayed);
    for (int row = 0; row < model->rowCountModel(); ++row) {
        for (int col = 0; col < model->columnCountModel(); ++col)
            QCOMPARE(model->index(row, col).data().toString(), QStringLiteral("X"));
    }
}

void TestStatusBar::filtersLabel_data()
{
    QTest::addColumn<bool>("letters");
    QTest::addColumn<bool>("with_filters");
    QTest::addColumn<QString>("text");
    QTest::newRow("numbers") << false << true << "Filters: R3, C2";
    QTest::newRow("letters") << true << true << "Filters: 3, C";
    QTest::newRow("none") << false << false << "Filters: none";
}

void TestStatusBar::filtersLabel()
{
    QFETCH(bool, letters);
    QFETCH(bool, with_filters);
    QFETCH(QString, text);
    TableView* view = addTable(*window, 6, 4);
    window->settings.setValue(SettingType::COLUMNS_AS_LETTERS, letters);
    if (with_filters) {
        // Stored without being applied, so that nothing is concealed and the
        // model indexes equal the raw ones. Listed column first: the label
        // orders them.
        FilterData column_filter;
        column_filter.range = Range(2, RangeType::COLUMN, RangeIndexType::RAW);
        FilterData row_filter;
        row_filter.range = Range(3, RangeType::ROW, RangeIndexType::RAW);
        FilterData block_filter;
        block_filter.range = Range(1, 1, RangeIndexType::RAW);
        view->getModel()->setFilterListDontApply({column_filter, block_filter, row_filter});
    }
    window->setActiveTable(view);
    QCOMPARE(access(*window).filters_label()->text(), text);
}

// A filter per row of a large table: the label shows the first items in
// their order and an ellipsis for the rest, not a text of every row that
// would be laid out for seconds at each change of context.
void TestStatusBar::filtersLabelOfAFilterPerRow()
{
    int const rows = 3000;
    TableView* view = addTable(*window, rows, 2);
    std::vector<FilterData> filters;
    // Listed from the last row up, a column filter among them: the label
    // orders them.
    for (int row = rows - 1; row >= 0; --row) {
        FilterData filter;
        filter.range = Range(row, RangeType::ROW, RangeIndexType::RAW);
        filters.push_back(std::move(filter));
        if (row == rows / 2) {
            FilterData column_filter;
            column_filter.range = Range(1, RangeType::COLUMN, RangeIndexType::RAW);
            filters.push_back(std::move(column_filter));
        }
    }
    view->getModel()->setFilterListDontApply(std::move(filters));
    window->setActiveTable(view);
    QString const text = access(*window).filters_label()->text();
    QVERIFY2(text.startsWith(QStringLiteral("Filters: R0, R1, R2, R3, R4, R5, R6, R7, R8, R9, R10, R11")),
             qPrintable(text.left(200)));
    QVERIFY2(text.endsWith(QStringLiteral(", \u2026")), qPrintable(text.right(40)));
    QVERIFY2(text.size() < 400, qPrintable(QString::number(text.size())));
    // The items shown run on without a gap.
    QStringList const items = text.mid(9).chopped(3).split(QStringLiteral(", "));
    for (qsizetype i = 0; i < items.size(); ++i)
        QCOMPARE(items[i], QStringLiteral("R%1").arg(i));
}

void TestStatusBar::readOnlyStatsAndSizeClick()
{
    TableView* view = addNumberTable(10, 3);
    selectBlock(view, 10, 3);
    QVERIFY(access(*window).stats_label()->text().startsWith(QStringLiteral("Sum: 30")));

    ViewTestAccess::setReadOnly(*view, true);
    window->setActiveTable(addTable(*window));
    window->setActiveTable(view);
    QVERIFY(has(access(*window).window_context(), Context::READ_ONLY));
    selectBlock(view, 10, 3);
    QCOMPARE(access(*window).stats_label()->text(), QStringLiteral("Sum: -      Mean: -"));

    QTest::mouseClick(access(*window).table_size_label(), Qt::LeftButton);
    QVERIFY(!access(*window).launcher());
    // Other labels still react.
    QTest::mouseClick(access(*window).mode_label(), Qt::LeftButton);
    QVERIFY(access(*window).launcher());
    QCOMPARE(access(*window).launcher()->getTitleLabel()->text(), QStringLiteral("File Mode Commands:"));
}

void TestStatusBar::statsWhereComputed_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("threaded");
    QTest::newRow("4,999 cells") << 4999 << false;
    QTest::newRow("5,000 cells") << 5000 << true;
}

void TestStatusBar::statsWhereComputed()
{
    QFETCH(int, rows);
    QFETCH(bool, threaded);
    TableView* view = addNumberTable(5000, 1);
    TableModel* model = view->getModel();
    QSignalSpy spy(model, &TableModel::updateStatsLabelSignal);
    selectBlock(view, rows, 1);
    const QString expected = model->getSelectionSumMeanStr();
    QVERIFY(expected.contains(QString::number(rows)) || expected.contains(QLocale().toString(rows)));
    if (!threaded) {
        // Already there when the slot returns.
        QVERIFY(spy.count() >= 1);
        QCOMPARE(access(*window).stats_label()->text(), expected);
        return;
    }
    QCOMPARE(spy.count(), 0);
    QCOMPARE(access(*window).stats_label()->text(), QStringLiteral("Sum: ...    Mean: ..."));
    QVERIFY(spy.wait(10000));
    QCOMPARE(access(*window).stats_label()->text(), expected);
}

void TestStatusBar::olderRequestNeverShows()
{
    TableView* view = addNumberTable(8000, 1);
    TableModel* model = view->getModel();
    QSignalSpy spy(model, &TableModel::updateStatsLabelSignal);
    selectBlock(view, 6000, 1);
    selectBlock(view, 7000, 1);
    const QString newest = model->getSelectionSumMeanStr();
    QVERIFY(spy.wait(10000));
    // A later delivery of the first request would come in the same turns;
    // let the worker and the queue drain.
    QTRY_VERIFY_WITH_TIMEOUT(!model->isWorkerJobRunning(), 10000);
    QCoreApplication::processEvents();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), newest);
    QCOMPARE(access(*window).stats_label()->text(), newest);
}

void TestStatusBar::oneStatsRequestPerChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("cells");
    QTest::addColumn<bool>("beside");
    QTest::newRow("block, at once") << "block" << 40 << false;
    QTest::newRow("block, beside") << "block" << 9000 << true;
    QTest::newRow("cells, at once") << "cells" << 39 << false;
    QTest::newRow("cells, beside") << "cells" << 9000 << true;
    QTest::newRow("cells and a block with a cut, beside") << "cut" << 9000 << true;
    QTest::newRow("prepared cells, beside") << "prepared" << 9000 << true;
    QTest::newRow("a cell added to many") << "add" << 9000 << true;
    QTest::newRow("many cleared to one") << "clear" << 9000 << false;
    QTest::newRow("back to its tab, at once") << "tab" << 39 << false;
    QTest::newRow("back to its tab, beside") << "tab" << 9000 << true;
}

// One change of the selection tells of itself by two signals (its change
// and its size), a switch to its table by the labels and the context it
// refreshes, and a list of millions of ranges takes long to walk for
// its sum: the sum is asked for once a change, and the label shows the sum
// of the selection as it is, at once or after the placeholder.
void TestStatusBar::oneStatsRequestPerChange()
{
    QFETCH(QString, change);
    QFETCH(int, cells);
    QFETCH(bool, beside);
    int const rows = 3000;
    int const cols = 4;
    // Different numbers, some cells not numbers at all.
    QStringList lines;
    for (int row = 0; row < rows; ++row) {
        QStringList line;
        for (int col = 0; col < cols; ++col)
            line << ((row + col) % 7 == 3 ? QStringLiteral("x%1").arg(row) : QString::number(row * 3 + col * 0.5));
        lines << line.join(u'|');
    }
    TableView* view = addTableOf(lines);
    TableModel* model = view->getModel();
    QLabel* label = access(*window).stats_label();

    // Three cells of each row from the top, in row order.
    auto scattered = [&](int count) {
        RangeVector ranges;
        for (int i = 0; i < count; ++i)
            ranges.push_back(Range(i / 3, i % 3 == 2 ? 3 : i % 3, RangeIndexType::MODEL));
        ranges.front().has_main_cell = true;
        return ranges;
    };
    auto settled = [&] {
        QTRY_VERIFY_WITH_TIMEOUT(!model->isWorkerJobRunning(), 10000);
        QCoreApplication::processEvents();
    };
    if (change == QLatin1String("add") || change == QLatin1String("clear") || change == QLatin1String("tab")) {
        model->setSelection(scattered(cells), true);
        settled();
    }
    if (change == QLatin1String("tab")) {
        // Another table shown meanwhile: the switch back asks for the sum
        // of the selection the table kept.
        addNumberTable(3, 2);
        settled();
    }

    quint64 const before = model->statsGeneration();
    if (change == QLatin1String("block")) {
        Range block(RangeType::TABLE, RangeIndexType::MODEL);
        block.row = 0;
        block.col = 0;
        block.end_row = cells / cols - 1;
        block.end_col = cols - 1;
        block.main_cell_row = 0;
        block.main_cell_col = 0;
        model->setSelection(block);
    } else if (change == QLatin1String("cells")) {
        model->setSelection(scattered(cells), true);
    } else if (change == QLatin1String("cut")) {
        RangeVector ranges = scattered(cells);
        Range block(RangeType::TABLE, RangeIndexType::MODEL);
        block.row = 0;
        block.col = 2;
        block.end_row = 99;
        block.end_col = 2;
        // Cell (5, 2) and row 7 cut out.
        block.excluded_rows = {5, 7};
        block.excluded_cols = {2, -1};
        ranges.push_back(block);
        model->setSelection(std::move(ranges), true);
    } else if (change == QLatin1String("prepared")) {
        model->installSelection(model->prepareSelection(scattered(cells), model->mainCell), true);
    } else if (change == QLatin1String("tab")) {
        access(*window).current_tab_bar()->selectTable(view);
        window->onTabIndexChanged(view);
    } else if (change == QLatin1String("add")) {
        model->addCellToSelection(Range(rows - 1, 2, RangeIndexType::MODEL));
    } else {
        model->clearSelection(Range(2, 2, RangeIndexType::MODEL));
    }
    QCOMPARE(model->statsGeneration() - before, quint64(1));
    // A list of cells stays one range a cell: long to walk.
    if (beside && change != QLatin1String("block"))
        QVERIFY(model->selection.size() >= std::size_t(MainWindow::stats_thread_threshold));
    QString const expected = model->getSelectionSumMeanStr();
    QVERIFY2(expected.startsWith(QStringLiteral("Sum: ")) && !expected.startsWith(QStringLiteral("Sum: 0")),
             qPrintable(expected));
    if (beside)
        QCOMPARE(label->text(), QStringLiteral("Sum: ...    Mean: ..."));
    else
        QCOMPARE(label->text(), expected);
    QTRY_COMPARE_WITH_TIMEOUT(label->text(), expected, 10000);
    settled();
    QCOMPARE(label->text(), expected);
}

// The cells of tens of thousands of matches selected: the sum is worked out
// from the rectangles prepared with the selection beside the window, whose
// thread walks none of the list.
void TestStatusBar::matchesSummedFromWhatWasPrepared()
{
    QStringList lines;
    for (int row = 0; row < TableData::kOffThreadRows; ++row)
        lines << QStringLiteral("%1|x%1").arg(row);
    TableView* view = addTableOf(lines);
    TableModel* model = view->getModel();
    FindReplaceQuery query;
    query.mode = FindReplaceQuery::FIND_QUERY;
    query.find_text = QStringLiteral("1");
    std::vector<FindResult> results = view->findAll(query);
    std::size_t const matches = results.size();
    QVERIFY2(matches > 20000, qPrintable(QString::number(matches)));

    quint64 const before = model->statsGeneration();
    largest_on_window = 0;
    TableModel::selectionWorkWatch = &noteSelectionWork;
    bool const selected = view->selectFindResults(std::move(results));
    TableModel::selectionWorkWatch = nullptr;
    QVERIFY(selected);
    QVERIFY2(largest_on_window < matches,
             qPrintable(QStringLiteral("%1 ranges walked on the window's thread").arg(largest_on_window.load())));
    QCOMPARE(model->statsGeneration() - before, quint64(1));
    QVERIFY(model->selection.size() >= std::size_t(MainWindow::stats_thread_threshold));
    QString const expected = model->getSelectionSumMeanStr();
    QVERIFY2(!expected.startsWith(QStringLiteral("Sum: 0")), qPrintable(expected));
    QTRY_COMPARE_WITH_TIMEOUT(access(*window).stats_label()->text(), expected, 10000);
}

void TestStatusBar::otherTablesResultIsDropped()
{
    TableView* large = addNumberTable(6000, 1);
    QSignalSpy spy(large->getModel(), &TableModel::updateStatsLabelSignal);
    selectBlock(large, 6000, 1);
    QCOMPARE(access(*window).stats_label()->text(), QStringLiteral("Sum: ...    Mean: ..."));

    // The user switches before the result comes.
    TableView* small = addNumberTable(2, 2);
    selectBlock(small, 2, 2);
    const QString shown = access(*window).stats_label()->text();
    QCOMPARE(shown, small->getModel()->getSelectionSumMeanStr());
    QVERIFY(spy.wait(10000));
    QCOMPARE(access(*window).stats_label()->text(), shown);

    // A computation of a table in the background, delivered at once.
    large->getModel()->updateStatusBarStats();
    QCOMPARE(access(*window).stats_label()->text(), shown);
}

void TestStatusBar::tabSwitchUpdatesEveryLabel()
{
    TableView* first = addNumberTable(3, 2);
    TableView* second = addNumberTable(12, 7);
    selectBlock(second, 4, 2);
    QCOMPARE(access(*window).table_size_label()->text(), QStringLiteral("12 rows x 7 columns"));

    // Through the tab bar, as the user switches.
    access(*window).current_tab_bar()->selectTable(first);
    window->onTabIndexChanged(first);
    QCOMPARE(access(*window).table_size_label()->text(), QStringLiteral("3 rows x 2 columns"));
    QCOMPARE(access(*window).selection_size_label()->text(), QStringLiteral("Selected: 1 cell"));
    QCOMPARE(access(*window).cell_length_label()->text(), QStringLiteral("Cell Length: 1"));
    QCOMPARE(access(*window).stats_label()->text(), first->getModel()->getSelectionSumMeanStr());

    window->onTabIndexChanged(second);
    QCOMPARE(access(*window).table_size_label()->text(), QStringLiteral("12 rows x 7 columns"));
    QCOMPARE(access(*window).selection_size_label()->text(), QStringLiteral("Selected: 4 x 2"));
    QCOMPARE(access(*window).stats_label()->text(), second->getModel()->getSelectionSumMeanStr());
}

void TestStatusBar::lineEndingLabelRunsCommand()
{
    addNumberTable(2, 2);
    QAction* action = window->commands.setLineEndingForFileSave.action;
    QVERIFY(action);
    QSignalSpy spy(action, &QAction::triggered);
    QTest::mouseClick(access(*window).line_ending_label(), Qt::LeftButton);
    // The command's slot runs straight away, not through its action, and
    // there is no list in between: the launcher is the command's own prompt.
    QCOMPARE(spy.count(), 0);
    QVERIFY(access(*window).launcher());
    QCOMPARE(access(*window).launcher()->getTitleLabel()->text(), QStringLiteral("Set Line Ending:"));
}

void TestStatusBar::labelClicksPoseCommandLists()
{
    addNumberTable(2, 2);
    QList<QPair<QLabel*, QString>> const cases {
        {access(*window).mode_label(), QStringLiteral("File Mode Commands:")},
        {access(*window).encoding_label(), QStringLiteral("Encoding Commands:")},
        {access(*window).delimiter_label(), QStringLiteral("Delimiter Commands:")},
        {access(*window).filters_label(), QStringLiteral("Filter Commands:")},
        {access(*window).table_size_label(), QStringLiteral("Table Dimensions Commands:")},
    };
    for (auto const& [label, title] : cases) {
        QTest::mouseClick(label, Qt::LeftButton);
        QVERIFY2(access(*window).launcher(), qPrintable(title));
        QCOMPARE(access(*window).launcher()->getTitleLabel()->text(), title);
        window->closeLauncher();
    }
}

QTEST_MAIN(TestStatusBar)
#include "tst_statusbar.moc"
