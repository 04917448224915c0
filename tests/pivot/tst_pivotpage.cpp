#include <atomic>
#include <memory>

#include <QtCore/QElapsedTimer>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>

#include "addresslimit.h"
#include "columnlisttablewidget.h"
#include "fileanalysiswindow.h"
#include "memoryguard.h"
#include "msgbox.h"
#include "pivottablecontrolswidget.h"
#include "pivottablewidget.h"
#include "pivottestutil.h"
#include "progressdialog.h"

// The pivot page over a real table model and its worker thread: how many
// tables a configuration gives and where they sit, the message in their
// place, the two entries, and what a cancel or a request does while a run is
// under way. The page's clock is replaced, so no test waits for the dialog's
// delay.

namespace PivotPageTest {

// Three number columns after the two text columns.
QByteArray const five_columns = "region,product,amount,qty,price\n"
                                "East,Apple,10,1,0.5\n"
                                "East,Pear,5,3,1.5\n"
                                "West,Apple,7,4,2\n"
                                "West,Pear,1,5,2.5\n"
                                "North,Plum,3,8,3\n";

enum Measure { SUM = 1, MEAN = 2, MEDIAN = 4, COUNT = 8 };

Configuration configured(std::vector<int> left, std::vector<int> top, std::vector<int> data, int measures)
{
    Configuration config = PivotTestUtil::lists(std::move(left), std::move(top), std::move(data));
    config.show_sum = measures & SUM;
    config.show_mean = measures & MEAN;
    config.show_median = measures & MEDIAN;
    config.show_count = measures & COUNT;
    return config;
}

// Counts the progress dialogs shown on the page.
class DialogCounter : public QObject {
public:
    QSet<QObject*> shown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ChildPolished
            && qobject_cast<ProgressDialog*>(static_cast<QChildEvent*>(event)->child()))
            shown.insert(static_cast<QChildEvent*>(event)->child());
        return QObject::eventFilter(watched, event);
    }
};

enum class BusyAction { ADD, REFRESH, CLEAR, POPULATE };

struct Fixture {
    explicit Fixture(QByteArray const& csv = five_columns)
    {
        model = PivotTestUtil::loadTable(dir, csv);
        page = std::make_unique<PivotTableWidget>(model.get(), Settings());
        page->resize(1200, 800);
        page->clock = [this] { return now; };
        requests = std::make_unique<QSignalSpy>(page.get(), &PivotTableWidget::computePivotTableDataSignal);
    }
    ~Fixture()
    {
        released = true;
        page.reset();
    }
    // Shows the configuration in the controls and takes it at once.
    void apply(Configuration const& config)
    {
        page->getControls()->setConfiguration(config);
        page->refreshBasedOnControls();
    }
    // Waits until the page is idle and nothing it scheduled is left.
    bool settle()
    {
        for (int idle = 0; idle < 3;) {
            if (!QTest::qWaitFor([this] { return !page->isBusy(); }, 20000))
                return false;
            QCoreApplication::processEvents();
            idle = page->isBusy() ? 0 : idle + 1;
        }
        return true;
    }
    QSize grid() const
    {
        auto const& tables = page->getTables();
        return tables.empty() ? QSize(0, 0) : QSize(int(tables.front().size()), int(tables.size()));
    }
    void selectColumns(std::vector<int> const& columns)
    {
        RangeVector selection;
        for (int column : columns)
            selection.emplace_back(1, column, RangeIndexType::MODEL);
        if (!selection.empty())
            selection.front().has_main_cell = true;
        model->setSelection(selection, true);
    }
    // The worker waits in its first scanned row until released.
    void holdWorker()
    {
        page->getWorker()->rowScannedHook = [this](int) {
            while (!released.load())
                QThread::msleep(1);
            return true;
        };
    }

    QTemporaryDir dir;
    std::unique_ptr<TableModel> model;
    std::unique_ptr<PivotTableWidget> page;
    std::unique_ptr<QSignalSpy> requests;
    qint64 now = 0;
    std::atomic<bool> released {false};
};

} // namespace PivotPageTest

Q_DECLARE_METATYPE(PivotPageTest::BusyAction)

class TestPivotPage : public QObject {
    Q_OBJECT

private slots:
    void gridOfTables_data();
    void gridOfTables();
    void tablesArePlacedWithGaps();
    void emptyStateTexts_data();
    void emptyStateTexts();
    void pivotCommandSortsColumns_data();
    void pivotCommandSortsColumns();
    void cancelDuringColumnScanKeepsEverything();
    void measureChangeRebuildsWithoutRequest();
    void addingConfiguredColumnsChangesNothing();
    void shortRunOpensNoDialog();
    void cancelHaltsTheRun();
    void moveDuringRunRecomputesWithNewLists();
    void measureChangeDuringRunShowsNewMeasures();
    void controlChangesAreDebounced();
    void cancelBetweenModelJobsHaltsBuild();
    void busyActionsWaitForTheRun_data();
    void busyActionsWaitForTheRun();
    void tooLargeBuildMakesNoTables();
    void closingWindowCancelsComputation();
    void resultSentBeforeClosingGoesWithThePage();
    void pivotCommandAnswersLater();
    void outOfMemoryIsToldAndThePageGoesOn_data();
    void outOfMemoryIsToldAndThePageGoesOn();
};

void TestPivotPage::gridOfTables_data()
{
    QTest::addColumn<Configuration>("config");
    QTest::addColumn<QSize>("grid"); // columns x rows

    QTest::newRow("both lists, 2 data, 3 measures")
        << PivotPageTest::configured({0}, {1}, {2, 3}, PivotPageTest::SUM | PivotPageTest::MEAN | PivotPageTest::COUNT)
        << QSize(3, 2);
    QTest::newRow("left only, 3 data, 2 measures")
        << PivotPageTest::configured({0}, {}, {2, 3, 4}, PivotPageTest::SUM | PivotPageTest::MEAN) << QSize(1, 3);
    QTest::newRow("top only, 3 data, 1 measure")
        << PivotPageTest::configured({}, {1}, {2, 3, 4}, PivotPageTest::MEDIAN) << QSize(1, 1);
    QTest::newRow("no header lists") << PivotPageTest::configured({}, {}, {2, 3},
                                                                  PivotPageTest::SUM | PivotPageTest::COUNT)
                                     << QSize(1, 1);
}

void TestPivotPage::gridOfTables()
{
    QFETCH(Configuration, config);
    QFETCH(QSize, grid);
    PivotPageTest::Fixture f;
    f.apply(config);
    QVERIFY(f.settle());
    QCOMPARE(f.grid(), grid);
    QCOMPARE(f.requests->size(), 1);
    QVERIFY(f.page->getEmptyText().isEmpty());
}

void TestPivotPage::tablesArePlacedWithGaps()
{
    PivotPageTest::Fixture f;
    f.apply(
        PivotPageTest::configured({0}, {1}, {2, 3}, PivotPageTest::SUM | PivotPageTest::MEAN | PivotPageTest::COUNT));
    QVERIFY(f.settle());
    auto const& tables = f.page->getTables();
    QCOMPARE(f.grid(), QSize(3, 2));
    int width = 0;
    for (int c = 0; c < 3; ++c)
        width += std::max(tables[0][std::size_t(c)]->width(), tables[1][std::size_t(c)]->width());
    int height = 0;
    for (int r = 0; r < 2; ++r) {
        int tallest = 0;
        for (int c = 0; c < 3; ++c)
            tallest = std::max(tallest, tables[std::size_t(r)][std::size_t(c)]->height());
        height += tallest;
    }
    QCOMPARE(f.page->getTableAreaWidget()->size(), QSize(width + 60, height + 20));
    QCOMPARE(tables[0][0]->pos(), QPoint(10, 0));
    QCOMPARE(tables[0][1]->x(), 10 + std::max(tables[0][0]->width(), tables[1][0]->width()) + 20);
    // Row r shows data column r; the columns show the measures in order.
    QCOMPARE(tables[1][2]->title(), QStringLiteral("Count - qty"));
}

void TestPivotPage::emptyStateTexts_data()
{
    QTest::addColumn<Configuration>("config");
    QTest::addColumn<QString>("text");
    QString const populate = QStringLiteral("Populate the Data list to see tables.<br>Use the <b>Add Selected "
                                            "Columns</b> button.");
    QTest::newRow("no data") << PivotPageTest::configured({0}, {}, {}, PivotPageTest::SUM) << populate;
    QTest::newRow("no measure") << PivotPageTest::configured({0}, {}, {2}, 0)
                                << QStringLiteral("Select at least one of the measures.");
    QTest::newRow("neither") << PivotPageTest::configured({0}, {}, {}, 0)
                             << populate + QStringLiteral("<br>Also, select at least one of the measures.");
}

void TestPivotPage::emptyStateTexts()
{
    QFETCH(Configuration, config);
    QFETCH(QString, text);
    PivotPageTest::Fixture f;
    f.apply(config);
    QVERIFY(f.settle());
    QCOMPARE(f.page->getEmptyText(), text);
    QVERIFY(f.page->getTables().empty());
    QVERIFY(!f.page->isComputeButtonShown());
}

void TestPivotPage::pivotCommandSortsColumns_data()
{
    QTest::addColumn<std::vector<int>>("selected");
    QTest::addColumn<std::vector<int>>("left");
    QTest::addColumn<std::vector<int>>("data");
    QTest::addColumn<QSize>("grid");
    QTest::addColumn<bool>("hint");
    QTest::newRow("text columns") << std::vector<int> {0, 1} << std::vector<int> {0, 1} << std::vector<int> {}
                                  << QSize(0, 0) << true;
    QTest::newRow("number columns") << std::vector<int> {2, 3} << std::vector<int> {} << std::vector<int> {2, 3}
                                    << QSize(1, 1) << false;
    QTest::newRow("both") << std::vector<int> {0, 2} << std::vector<int> {0} << std::vector<int> {2} << QSize(1, 1)
                          << false;
}

void TestPivotPage::pivotCommandSortsColumns()
{
    QFETCH(std::vector<int>, selected);
    QFETCH(std::vector<int>, left);
    QFETCH(std::vector<int>, data);
    QFETCH(QSize, grid);
    QFETCH(bool, hint);
    PivotPageTest::Fixture f;
    f.selectColumns(selected);
    f.page->populateTablesWithValues();
    QVERIFY(f.settle());
    Configuration const config = f.page->getConfig();
    QCOMPARE(config.left_cols, left);
    QVERIFY(config.top_cols.empty());
    QCOMPARE(config.data_cols, data);
    QVERIFY(config.show_sum && !config.show_mean && !config.show_count);
    QCOMPARE(f.page->getControls()->getConfigurationBasedOnState().data_cols, data);
    QCOMPARE(f.grid(), grid);
    QCOMPARE(f.page->getEmptyText().startsWith(QStringLiteral("Populate the Data list")), hint);
}

void TestPivotPage::cancelDuringColumnScanKeepsEverything()
{
    PivotPageTest::Fixture f;
    f.apply(PivotPageTest::configured({0}, {1}, {2}, PivotPageTest::SUM));
    QVERIFY(f.settle());
    QWidget const* area = f.page->getTableAreaWidget();
    f.selectColumns({2, 3});
    QMetaObject::Connection const cancel = connect(
        f.page.get(), &PivotTableWidget::scanColumnsSignal, f.page.get(), [&f] { f.page->onProgressUpdateCanceled(); },
        Qt::DirectConnection);
    f.page->populateTablesWithValues();
    QVERIFY(f.settle());
    disconnect(cancel);
    QCOMPARE(f.page->getEmptyText(), QStringLiteral("Pivot table computation was halted."));
    QVERIFY(f.page->isComputeButtonShown());
    QCOMPARE(f.requests->size(), 1);
    QCOMPARE(f.page->getConfig().left_cols, std::vector<int> {0});
    QCOMPARE(f.page->getConfig().data_cols, std::vector<int> {2});
    QCOMPARE(f.page->getTableAreaWidget(), area);
}

void TestPivotPage::measureChangeRebuildsWithoutRequest()
{
    PivotPageTest::Fixture f;
    f.apply(PivotPageTest::configured({0}, {1}, {2}, PivotPageTest::SUM));
    QVERIFY(f.settle());
    QCOMPARE(f.grid(), QSize(1, 1));
    f.apply(PivotPageTest::configured({0}, {1}, {2}, PivotPageTest::SUM | PivotPageTest::MEAN | PivotPageTest::MEDIAN));
    QVERIFY(f.settle());
    QCOMPARE(f.grid(), QSize(3, 1));
    QCOMPARE(f.requests->size(), 1);
    QCOMPARE(f.page->getTables()[0][2]->title(), QStringLiteral("Median - amount"));
}

void TestPivotPage::addingConfiguredColumnsChangesNothing()
{
    PivotPageTest::Fixture f;
    f.apply(PivotPageTest::configured({0}, {1}, {2, 3}, PivotPageTest::SUM));
    QVERIFY(f.settle());
    QWidget const* area = f.page->getTableAreaWidget();
    f.selectColumns({0, 2, 3});
    f.page->addSelectedCols();
    QVERIFY(f.settle());
    QCOMPARE(f.requests->size(), 1);
    QCOMPARE(f.page->getTableAreaWidget(), area);
    QCOMPARE(f.page->getConfig().data_cols, (std::vector<int> {2, 3}));

    // A new column does count: a number column joins the data.
    f.selectColumns({4});
    f.page->addSelectedCols();
    QVERIFY(f.settle());
    QCOMPARE(f.requests->size(), 2);
    QCOMPARE(f.page->getConfig().data_cols, (std::vector<int> {2, 3, 4}));
}

void TestPivotPage::shortRunOpensNoDialog()
{
    PivotPageTest::Fixture f;
    PivotPageTest::DialogCounter counter;
    f.page->installEventFilter(&counter);
    // Every row reports, each report 1 ms after the last.
    f.page->getWorker()->rowScannedHook = [](int) { return true; };
    f.page->clock = [&f] { return ++f.now; };
    f.apply(PivotPageTest::configured({0}, {1}, {2, 3}, PivotPageTest::SUM | PivotPageTest::MEAN));
    QVERIFY(f.settle());
    QVERIFY(f.now < 999);
    QVERIFY(counter.shown.isEmpty());
    QCOMPARE(f.grid(), QSize(2, 2));
}

void TestPivotPage::cancelHaltsTheRun()
{
    PivotPageTest::Fixture f;
    f.holdWorker();
    f.apply(PivotPageTest::configured({0}, {1}, {2}, PivotPageTest::SUM));
    f.now = 5000;
    // The run has lasted five seconds by the page's clock: its next report
    // opens the dialog (the held worker may not have reported yet).
    if (!f.page->getProgressDialog())
        f.page->updateProgress(0.2f);
    ProgressDialog* dialog = f.page->getProgressDialog();
    QVERIFY(dialog);
    auto* button = dialog->findChild<QPushButton*>();
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(button->text(), QStringLiteral("Cancelling..."));
    QVERIFY(!button->isEnabled());
    f.released = true;
    QVERIFY(f.settle());
    QCOMPARE(f.page->getEmptyText(), QStringLiteral("Pivot table computation was halted."));
    QVERIFY(f.page->isComputeButtonShown());
    QVERIFY(!f.page->getProgressDialog());
    QVERIFY(f.page->getTables().empty());

    // "Compute" runs the same configuration again.
    f.page->getWorker()->rowScannedHook = nullptr;
    f.page->onComputeButtonClicked();
    QVERIFY(f.settle());
    QCOMPARE(f.grid(), QSize(1, 1));
    QVERIFY(f.page->getEmptyText().isEmpty());
}

void TestPivotPage::moveDuringRunRecomputesWithNewLists()
{
    PivotPageTest::Fixture f;
    f.holdWorker();
    f.apply(PivotPageTest::configured({0, 1}, {}, {2}, PivotPageTest::SUM));
    QVERIFY(f.page->isBusy());
    // Product moves from Left to Top while the worker computes.
    PivotTableControlsWidget* controls = f.page->getControls();
    controls->moveItems(controls->left_list, 1, controls->top_list, 0);
    f.released = true;
    QVERIFY(f.settle());
    QCOMPARE(f.page->getConfig().left_cols, std::vector<int> {0});
    QCOMPARE(f.page->getConfig().top_cols, std::vector<int> {1});
    QCOMPARE(f.grid(), QSize(1, 1));
    QCOMPARE(f.page->getTables()[0][0]->displayType(), PivotTableDisplayType::LEFT_AND_TOP);
    QVERIFY(f.page->getEmptyText().isEmpty());
    QCOMPARE(f.requests->size(), 2);
}

void TestPivotPage::measureChangeDuringRunShowsNewMeasures()
{
    PivotPageTest::Fixture f;
    f.holdWorker();
    f.apply(PivotPageTest::configured({0}, {1}, {2}, PivotPageTest::SUM));
    QVERIFY(f.page->isBusy());
    // Mean joins Sum while the first computation runs: no result is stored
    // yet, so the lists alone must not decide that none is needed.
    f.page->getControls()->measure_boxes[1]->click();
    f.released = true;
    QVERIFY(f.settle());
    QCOMPARE(f.grid(), QSize(2, 1));
    QCOMPARE(f.page->getTables()[0][1]->title(), QStringLiteral("Mean - amount"));
    QVERIFY(f.page->getEmptyText().isEmpty());
    QCOMPARE(f.requests->size(), 2);
}

void TestPivotPage::controlChangesAreDebounced()
{
    PivotPageTest::Fixture f;
    f.apply(PivotPageTest::configured({0, 1}, {}, {2}, PivotPageTest::SUM));
    QVERIFY(f.settle());
    PivotTableControlsWidget* controls = f.page->getControls();
    controls->moveItems(controls->left_list, 0, controls->top_list, 0);
    controls->moveItems(controls->left_list, 0, controls->top_list, 0);
    // Nothing yet: the changes wait for the controls to rest.
    QCOMPARE(f.requests->size(), 1);
    QVERIFY(!f.page->isBusy());
    QVERIFY(f.requests->wait(5000));
    QVERIFY(f.settle());
    QCOMPARE(f.requests->size(), 2);
    QVERIFY(f.page->getConfig().left_cols.empty());
    QCOMPARE(f.page->getConfig().top_cols.size(), std::size_t(2));
    QCOMPARE(f.grid(), QSize(1, 1));
}

void TestPivotPage::cancelBetweenModelJobsHaltsBuild()
{
    PivotPageTest::Fixture f;
    f.apply(PivotPageTest::configured({0}, {1}, {2}, PivotPageTest::SUM));
    QVERIFY(f.settle());
    // The next build cancels as its first table starts a sort on the
    // combination table; the jobs that follow lower the shared flag again.
    QMetaObject::Connection const cancel = connect(
        f.page->getHeaderSetModel(), &TableModel::getEdgeIndexesOfSortedColumnsSignal, f.page.get(),
        [&f] { f.page->cancelActiveComputation(); }, Qt::DirectConnection);
    f.apply(PivotPageTest::configured({0}, {1}, {2}, PivotPageTest::SUM | PivotPageTest::MEAN));
    QVERIFY(f.settle());
    disconnect(cancel);
    QCOMPARE(f.page->getEmptyText(), QStringLiteral("Pivot table computation was halted."));
    QVERIFY(f.page->getTables().empty());
    // The result stays: the next build needs no computation.
    f.apply(PivotPageTest::configured({0}, {1}, {2}, PivotPageTest::MEAN));
    QVERIFY(f.settle());
    QCOMPARE(f.grid(), QSize(1, 1));
    QCOMPARE(f.requests->size(), 1);
}

void TestPivotPage::busyActionsWaitForTheRun_data()
{
    QTest::addColumn<PivotPageTest::BusyAction>("action");
    QTest::newRow("add selected columns") << PivotPageTest::BusyAction::ADD;
    QTest::newRow("refresh data") << PivotPageTest::BusyAction::REFRESH;
    QTest::newRow("clear data") << PivotPageTest::BusyAction::CLEAR;
    QTest::newRow("pivot command") << PivotPageTest::BusyAction::POPULATE;
}

void TestPivotPage::busyActionsWaitForTheRun()
{
    QFETCH(PivotPageTest::BusyAction, action);
    PivotPageTest::Fixture f;
    f.apply(PivotPageTest::configured({0}, {1}, {2}, PivotPageTest::SUM));
    QVERIFY(f.settle());
    f.selectColumns({0, 3});
    // The action arrives from inside a table's setup, while a rebuild sorts
    // the combination table the action would free.
    bool fired = false;
    connect(
        f.page->getHeaderSetModel(), &TableModel::getEdgeIndexesOfSortedColumnsSignal, f.page.get(),
        [&f, &fired, action] {
            if (fired)
                return;
            fired = true;
            switch (action) {
            case PivotPageTest::BusyAction::ADD:
                f.page->onAddButtonClicked();
                break;
            case PivotPageTest::BusyAction::REFRESH:
                f.page->onRefreshButtonClicked();
                break;
            case PivotPageTest::BusyAction::CLEAR:
                f.page->onClearButtonClicked();
                break;
            case PivotPageTest::BusyAction::POPULATE:
                f.page->populateTablesWithValues();
                break;
            }
        },
        Qt::DirectConnection);
    f.apply(PivotPageTest::configured({0}, {1}, {2}, PivotPageTest::SUM | PivotPageTest::COUNT));
    QVERIFY(f.settle());
    QVERIFY(fired);
    Configuration const config = f.page->getConfig();
    // No halted message: the request was carried out instead.
    QVERIFY(!f.page->getEmptyText().startsWith(QStringLiteral("Pivot table computation")));
    switch (action) {
    case PivotPageTest::BusyAction::ADD:
        QCOMPARE(config.data_cols, (std::vector<int> {2, 3}));
        QCOMPARE(f.requests->size(), 2);
        QCOMPARE(f.grid(), QSize(2, 2));
        break;
    case PivotPageTest::BusyAction::REFRESH:
        QCOMPARE(f.requests->size(), 2);
        QCOMPARE(f.grid(), QSize(2, 1));
        break;
    case PivotPageTest::BusyAction::CLEAR:
        QVERIFY(config.left_cols.empty() && config.data_cols.empty());
        QVERIFY(!f.page->getHeaderSetModel());
        QVERIFY(f.page->getTables().empty());
        QCOMPARE(f.requests->size(), 1);
        break;
    case PivotPageTest::BusyAction::POPULATE:
        QCOMPARE(config.left_cols, std::vector<int> {0});
        QCOMPARE(config.data_cols, std::vector<int> {3});
        QCOMPARE(f.requests->size(), 2);
        QCOMPARE(f.grid(), QSize(1, 1));
        break;
    }
}

void TestPivotPage::tooLargeBuildMakesNoTables()
{
    // Every id its own group on both axes: 2,300 x 2,300 cells.
    QByteArray csv = "id,copy,value\n";
    for (int i = 0; i < 2300; ++i)
        csv += QByteArray::number(i) + ',' + QByteArray::number(i) + ",1\n";
    PivotPageTest::Fixture f(csv);
    f.apply(PivotPageTest::configured({0}, {1}, {2}, PivotPageTest::SUM));
    QVERIFY(f.settle());
    QVERIFY(f.page->getTables().empty());
    QCOMPARE(f.page->getEmptyText(), QStringLiteral("The pivot table is too large to show."));
    QVERIFY(!f.page->isComputeButtonShown());

    // The same result shown one way only fits.
    f.apply(PivotPageTest::configured({0}, {}, {2}, PivotPageTest::SUM));
    QVERIFY(f.settle());
    QCOMPARE(f.grid(), QSize(1, 1));
    QVERIFY(f.page->getEmptyText().isEmpty());
}

void TestPivotPage::closingWindowCancelsComputation()
{
    QTemporaryDir dir;
    std::unique_ptr<TableModel> model = PivotTestUtil::loadTable(dir, PivotPageTest::five_columns);
    QVERIFY(model);
    auto* window = new FileAnalysisWindow(model.get(), Settings());
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    PivotTableWidget* page = window->getPivotTableWidget();
    PivotTableWidgetWorker* worker = page->getWorker();
    // A slow computation: its scan lasts until the run is canceled, ten
    // seconds at the most.
    std::atomic<bool> entered {false};
    auto slow = std::make_shared<QElapsedTimer>();
    slow->start();
    worker->rowScannedHook = [worker, &entered, slow](int) {
        entered = true;
        while (!worker->isCanceled() && slow->elapsed() < 10000)
            QThread::msleep(1);
        return true;
    };
    page->getControls()->setConfiguration(PivotPageTest::configured({0}, {1}, {2}, PivotPageTest::SUM));
    page->refreshBasedOnControls();
    QTRY_VERIFY_WITH_TIMEOUT(entered.load(), 10000);

    QSignalSpy destroyed(window, &QObject::destroyed);
    QElapsedTimer closing;
    closing.start();
    QVERIFY(window->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(destroyed.count(), 1);
    // The window went as soon as the worker saw the cancel, not at the end
    // of the computation.
    QVERIFY2(closing.elapsed() < 5000, qPrintable(QString::number(closing.elapsed())));
}

void TestPivotPage::resultSentBeforeClosingGoesWithThePage()
{
    PivotPageTest::Fixture f;
    // Watches the result's two tables as the worker hands them over; the
    // page never gets to take them: it goes before its events run.
    std::atomic<int> sent {0};
    std::atomic<int> destroyed {0};
    QObject::connect(
        f.page->getWorker(), &PivotTableWidgetWorker::finishedSignal, f.page->getWorker(),
        [&sent, &destroyed](bool, TableModel* relevant, TableModel* header_set, PivotResultMap const&,
                            Configuration const&) {
            for (TableModel* handed : {relevant, header_set}) {
                if (!handed)
                    continue;
                QObject::connect(
                    handed, &QObject::destroyed, handed, [&destroyed] { ++destroyed; }, Qt::DirectConnection);
                ++sent;
            }
        },
        Qt::DirectConnection);
    f.apply(PivotPageTest::configured({0}, {1}, {2}, PivotPageTest::SUM));
    QElapsedTimer waited;
    waited.start();
    while (sent.load() < 2 && waited.elapsed() < 20000)
        QThread::msleep(1);
    QCOMPARE(sent.load(), 2);
    f.page.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(destroyed.load(), 2);
}

void TestPivotPage::pivotCommandAnswersLater()
{
    PivotPageTest::Fixture f;
    f.selectColumns({0, 2});
    // Nothing else runs inside the request: an event already queued waits
    // until the page has returned to the event loop.
    bool ran_inside = false;
    bool returned = false;
    QMetaObject::invokeMethod(
        f.page.get(), [&] { ran_inside = !returned; }, Qt::QueuedConnection);
    f.page->populateTablesWithValues();
    returned = true;
    QVERIFY(!ran_inside);
    QVERIFY(f.page->isBusy());
    QVERIFY(f.settle());
    QCOMPARE(f.page->getConfig().left_cols, std::vector<int> {0});
    QCOMPARE(f.page->getConfig().data_cols, std::vector<int> {2});
    QCOMPARE(f.grid(), QSize(1, 1));
}

void TestPivotPage::outOfMemoryIsToldAndThePageGoesOn_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("weighed");
    // Refused by the system, the worker copies the columns, the pivot
    // command's scan reads the cell's text, and a build from the stored
    // result copies and reads the combinations on the window's thread.
    // Refused by its weighing, the worker finds before it copies the columns
    // that the computation would hold more than the program can be given.
    QTest::newRow("computation, refused by the system") << QStringLiteral("computation") << false;
    QTest::newRow("pivot command, refused by the system") << QStringLiteral("pivot command") << false;
    QTest::newRow("build from the stored result, refused by the system") << QStringLiteral("build") << false;
    QTest::newRow("computation, refused by its weighing") << QStringLiteral("computation") << true;
}

void TestPivotPage::outOfMemoryIsToldAndThePageGoesOn()
{
    // Refused by the system, a key cell is larger than the memory the
    // process may still map; refused by its weighing, a table of 20,000 rows
    // is computed with less memory than that needs. The step ends
    // with the memory message, the page idle with no tables and its Compute
    // button shown, and the process goes on: with a short cell in its place,
    // or with the memory the computation needs, the page computes and shows
    // the table.
    QFETCH(QString, step);
    QFETCH(bool, weighed);
    if (!weighed && !AddressSpaceLimit::supported())
        QSKIP("The sanitizers cannot run under an address-space limit.");
    constexpr std::int64_t headroom = std::int64_t(64) << 20;
    QByteArray csv = PivotPageTest::five_columns;
    if (weighed) {
        for (int row = 0; row < 20000; ++row)
            csv += "Region " + QByteArray::number(row % 40) + ",Product " + QByteArray::number(row % 7) + ","
                + QByteArray::number(row) + "," + QByteArray::number(row % 13) + ",1.5\n";
    }
    PivotPageTest::Fixture f(csv);
    if (!weighed)
        QVERIFY(f.model->tableData.setValueModel(1, 0, QString(qsizetype(headroom * 3 / 2), QLatin1Char('k'))));
    struct AvailableReset {
        ~AvailableReset() { MemoryGuard::setAvailableBytesForTesting(-1); }
    } const available_reset;
    QStringList told;
    MsgBox::setAnswerer([&told](MsgBox& box) {
        told << box.text();
        return box.button(QMessageBox::Ok);
    });
    struct AnswererReset {
        ~AnswererReset() { MsgBox::setAnswerer({}); }
    } const reset;
    Configuration const summed = PivotPageTest::configured({0}, {}, {2}, PivotPageTest::SUM);
    if (step == QLatin1String("build")) {
        // Computed first with no measure: nothing to build yet.
        f.apply(PivotPageTest::configured({0}, {}, {2}, 0));
        QVERIFY(f.settle());
        QCOMPARE(f.grid(), QSize(0, 0));
    }
    Configuration const before = f.page->getConfig();
    if (step == QLatin1String("pivot command"))
        f.selectColumns({0, 2});
    {
        std::unique_ptr<AddressSpaceLimit> limit;
        if (weighed) {
            // Room for the duplicate removal of a few dozen combinations,
            // whose sort weighs itself, but not for a copy of 20,000 rows.
            MemoryGuard::setAvailableBytesForTesting(PivotTestUtil::roomForStep(std::int64_t(512) << 10));
        } else {
            // The weighing is told there is room, so that the system's
            // refusal is what ends the step.
            MemoryGuard::setAvailableBytesForTesting(std::int64_t(1) << 40);
            limit = std::make_unique<AddressSpaceLimit>(headroom);
            QVERIFY(limit->active());
        }
        if (step == QLatin1String("pivot command")) {
            f.page->populateTablesWithValues();
        } else {
            f.apply(summed);
        }
        QVERIFY(f.settle());
        limit.reset();
        MemoryGuard::setAvailableBytesForTesting(-1);
    }
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.front().startsWith(QStringLiteral("Not enough memory to ")), qPrintable(told.front()));
    QVERIFY(!f.page->isBusy());
    QCOMPARE(f.grid(), QSize(0, 0));
    QVERIFY(f.page->isComputeButtonShown());
    if (step == QLatin1String("pivot command"))
        QCOMPARE(f.page->getConfig().left_cols, before.left_cols);

    if (weighed)
        MemoryGuard::setAvailableBytesForTesting(std::int64_t(128) << 20);
    else
        QVERIFY(f.model->tableData.setValueModel(1, 0, QStringLiteral("East")));
    if (step == QLatin1String("pivot command"))
        f.page->populateTablesWithValues();
    else
        f.page->onComputeButtonClicked();
    QVERIFY(f.settle());
    QCOMPARE(told.size(), 1);
    QCOMPARE(f.grid(), QSize(1, 1));
    QVERIFY(f.page->getEmptyText().isEmpty());
    QCOMPARE(f.page->getConfig().left_cols, summed.left_cols);
    QCOMPARE(f.page->getConfig().data_cols, summed.data_cols);
}

QTEST_MAIN(TestPivotPage)
#include "tst_pivotpage.moc"
