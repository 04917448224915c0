#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMutex>
#include <QtCore/QPointer>
#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QWaitCondition>
#include <QtTest/QtTest>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QStackedLayout>

#include <functional>
#include <memory>

#include "../view/viewtestutil.h"
#include "colors.h"
#include "commands.h"
#include "launcher.h"
#include "modeltestaccess.h"
#include "paneview.h"
#include "prevoptionwidget.h"
#include "testutil.h"

// The pane that holds the open tables: relays of the active table, lookup of
// tables by file, the launcher slot with its rows of earlier answers, and the
// percentage labels of threaded loads.

namespace {

// A shown window holding a pane with three small tables (A 3x5, B 4x2, C 2x2),
// none active yet. The pane is a child of the window, so that resizing it is
// synchronous.
struct PaneViewFixture {
    PaneViewFixture()
    {
        commands.populate(nullptr);
        pane = new PaneView(commands, &window);
        pane->resize(800, 600);
        for (auto [rows, cols] : {std::pair {3, 5}, {4, 2}, {2, 2}}) {
            auto table = ViewTestUtil::makeView(rows, cols);
            tables.push_back(table.get());
            pane->addTable(table.release());
        }
        window.resize(1200, 800);
        window.show();
    }
    ~PaneViewFixture()
    {
        delete pane;
        commands.clear();
    }
    bool exposed() { return QTest::qWaitForWindowExposed(&window); }
    TableView* a() const { return tables[0]; }
    TableView* b() const { return tables[1]; }
    TableView* c() const { return tables[2]; }
    // The top of the launcher column: just under the active table's column
    // labels.
    int y0() const { return pane->splitter->y() + pane->active_table->horizontalHeader()->height(); }

    Commands commands;
    QWidget window;
    PaneView* pane = nullptr;
    std::vector<TableView*> tables;
};

// An earlier-answer row.
PrevOptionWidget* makeRow(QString const& title = QStringLiteral("Step:"),
                          QString const& answer = QStringLiteral("answer"))
{
    return new PrevOptionWidget(title, answer);
}

// The height the pane gives a row: 85 % of its labels' size hints, plus 20.
int placedRowHeight(PrevOptionWidget const* row)
{
    return int((row->getTitleLabel()->sizeHint().height() + row->getAnswerLabel()->sizeHint().height()) * 0.85) + 20;
}

QString contextText(Context context)
{
    return QString::number(static_cast<std::uint32_t>(context), 16);
}

// Holds a table's progress mutex so that the GUI thread blocks as soon as the
// pane hands over to the table's progress slot, then looks at what the pane
// has done by that moment. The GUI thread cannot touch the pane while it
// waits for the mutex, so the look is race-free.
class SlotGate : public QThread {
public:
    SlotGate(QMutex* mutex, std::function<QString()> look)
        : mutex(mutex)
        , look(std::move(look))
    {
    }
    void run() override
    {
        mutex->lock();
        locked.release();
        // Time for the GUI thread to reach the mutex: it only runs the pane's
        // slot up to the table's.
        QThread::msleep(300);
        seen = look();
        mutex->unlock();
    }
    QSemaphore locked;
    QString seen;

private:
    QMutex* mutex;
    std::function<QString()> look;
};

// Counts the show events a widget receives while the counter lives.
class ShowCounter : public QObject {
public:
    ShowCounter(QWidget* widget, int& shows)
        : shows(shows)
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            ++shows;
        return QObject::eventFilter(watched, event);
    }

private:
    int& shows;
};

} // namespace

class TestPaneView : public QObject {
    Q_OBJECT

private slots:
    void activationMovesEveryRelay();
    void activatingTheActiveTableEmitsNothing();
    void activationEmitsInOrder();
    void nullAndUnknownTables();
    void removingTheActiveTable();
    void findsTablesByFile();

    void launcherPlacement_data();
    void launcherPlacement();
    void earlierAnswersStandAboveTheLauncher();
    void onlyWidthChangesMoveTheLauncher();
    void goingBackToARowClosesItAndTheLaterOnes();
    void goBackInTheLauncherGoesToTheNewestRow();
    void replacedLauncherDestroyedLaterKeepsTheContext();
    void launcherTakesTheFocusAgainAfterPendingEvents();
    void focusGoesOnToTheLauncherOrTheTable();

    void loadProgressLabel();
    void shortLoadShowsNoLabel();
    void labelChangesBeforeTheTablesSlot();
    void backgroundLoad();
};

void TestPaneView::activationMovesEveryRelay()
{
    PaneViewFixture f;
    PaneView* pane = f.pane;
    QVERIFY(pane->setActiveTable(f.a()));
    QVERIFY(pane->setActiveTable(f.b()));
    QVERIFY(pane->setActiveTable(f.a()));
    QCOMPARE(pane->active_table, f.a());

    // Each relay: how a table sends it and the pane signal it must reach.
    struct Relay {
        char const* name;
        std::function<void(TableView*)> send;
        std::unique_ptr<QSignalSpy> spy;
    };
    std::vector<Relay> relays;
    auto add = [&](char const* name, auto signal, std::function<void(TableView*)> send) {
        relays.push_back({name, std::move(send), std::make_unique<QSignalSpy>(pane, signal)});
    };
    add("addContext", &PaneView::addContextSignal, [](TableView* t) { emit t->addContextSignal(Context::FILTERED); });
    add("removeContext", &PaneView::removeContextSignal,
        [](TableView* t) { emit t->removeContextSignal(Context::FILTERED); });
    add("selectionChanged", &PaneView::selectionChangedSignal, [](TableView* t) { emit t->selectionChangedSignal(t); });
    add("selectionExpanding", &PaneView::selectionExpandingSignal,
        [](TableView* t) { emit t->selectionExpandingSignal(t); });
    add("mainCellLength", &PaneView::mainCellLengthChangedSignal,
        [](TableView* t) { emit t->mainCellLengthChangedSignal(7); });
    add("selectionSize", &PaneView::selectionSizeChangedSignal,
        [](TableView* t) { emit t->selectionSizeChangedSignal(RangeSize {}); });
    add("mainCell", &PaneView::mainCellChangedSignal,
        [](TableView* t) { emit t->mainCellChangedSignal(Range(1, 1, RangeIndexType::MODEL)); });
    // The load connection is made on every activation but must exist once.
    add("loadFinished", &PaneView::loadFinishedSignal, [](TableView* t) { emit t->loadFinishedSignal(); });

    for (Relay& relay : relays) {
        relay.send(f.a());
        QVERIFY2(relay.spy->count() == 1, relay.name);
        relay.send(f.b());
        // B's load still reports: loads of inactive tables go on in the background.
        int const expected_b = QByteArray(relay.name) == "loadFinished" ? 2 : 1;
        QVERIFY2(relay.spy->count() == expected_b, relay.name);
    }
    // The relayed selection names the table that sent it.
    QCOMPARE(relays[2].spy->at(0).at(0).value<TableView*>(), f.a());
}

void TestPaneView::activatingTheActiveTableEmitsNothing()
{
    PaneViewFixture f;
    PaneView* pane = f.pane;
    QVERIFY(pane->setActiveTable(f.a()));
    QSignalSpy add(pane, &PaneView::addContextSignal);
    QSignalSpy remove(pane, &PaneView::removeContextSignal);
    QSignalSpy main_cell(pane, &PaneView::mainCellChangedSignal);
    QSignalSpy table_size(pane, &PaneView::tableSizeChangedSignal);
    QSignalSpy selection_size(pane, &PaneView::selectionSizeChangedSignal);

    QVERIFY(pane->setActiveTable(f.a()));
    QVERIFY(pane->setActiveTable(0));
    QCOMPARE(add.count() + remove.count() + main_cell.count() + table_size.count() + selection_size.count(), 0);
}

void TestPaneView::activationEmitsInOrder()
{
    PaneViewFixture f;
    PaneView* pane = f.pane;
    QVERIFY(pane->setActiveTable(f.b()));
    f.a()->setMainCell(Range(2, 3, RangeIndexType::MODEL));

    QStringList events;
    connect(pane, &PaneView::addContextSignal, this,
            [&](Context c) { events << QStringLiteral("add %1").arg(contextText(c)); });
    connect(pane, &PaneView::removeContextSignal, this,
            [&](Context c) { events << QStringLiteral("remove %1").arg(contextText(c)); });
    connect(pane, &PaneView::mainCellChangedSignal, this, [&](Range cell) {
        events << QStringLiteral("main %1,%2 %3").arg(cell.row).arg(cell.col).arg(cell.value.toString());
    });
    connect(pane, &PaneView::tableSizeChangedSignal, this, [&](int rr, int rc, int mr, int mc) {
        events << QStringLiteral("size %1 %2 %3 %4").arg(rr).arg(rc).arg(mr).arg(mc);
    });
    connect(pane, &PaneView::selectionSizeChangedSignal, this,
            [&](RangeSize) { events << QStringLiteral("selection"); });

    QVERIFY(pane->setActiveTable(f.a()));
    TableModel* model = f.a()->getModel();
    QStringList const expected {
        QStringLiteral("add %1").arg(contextText(Context::TABLE | Context::TABLE_FOCUSED)),
        QStringLiteral("main 2,3 r2c3"),
        QStringLiteral("size %1 %2 %3 %4")
            .arg(model->rowCountRaw())
            .arg(model->columnCountRaw())
            .arg(model->rowCountModel())
            .arg(model->columnCountModel()),
        QStringLiteral("selection"),
    };
    QCOMPARE(events, expected);
    // A 3 x 5 table: rows first, then columns.
    QVERIFY(events[2].startsWith(QStringLiteral("size 3 5")));
    QCOMPARE(pane->table_stack->currentWidget(), f.a());
}

void TestPaneView::nullAndUnknownTables()
{
    PaneViewFixture f;
    PaneView* pane = f.pane;
    QVERIFY(!pane->addTable(nullptr));
    QVERIFY(!pane->removeTable(nullptr));
    QVERIFY(!pane->setActiveTable(nullptr));
    QVERIFY(!pane->setActiveTable(3));
    QVERIFY(!pane->setActiveTable(-1));
    // A table the pane does not hold is not shown.
    auto stranger = ViewTestUtil::makeView(2, 2);
    QVERIFY(!pane->setActiveTable(stranger.get()));
    QCOMPARE(pane->active_table, nullptr);
    QCOMPARE(pane->getTableIndex(stranger.get()), -1);
    QCOMPARE(pane->getNumTables(), 3);
    QCOMPARE(pane->getTableViews(), f.tables);
    QCOMPARE(pane->getTableIndex(f.c()), 2);
}

void TestPaneView::removingTheActiveTable()
{
    PaneViewFixture f;
    PaneView* pane = f.pane;
    QVERIFY(pane->setActiveTable(f.b()));
    QVERIFY(pane->removeTable(f.b()));
    QCOMPARE(pane->active_table, nullptr);
    QCOMPARE(pane->getTableIndex(f.b()), -1);
    QCOMPARE(pane->getNumTables(), 2);

    // Only stored: there is no active table to pass it to.
    pane->setContext(Context::TABLE | Context::EDITOR_PANE);
    QCOMPARE(pane->getContext(), Context::TABLE | Context::EDITOR_PANE);

    // The removed table (the window deletes it later) is nobody's active table.
    QSignalSpy selection(pane, &PaneView::selectionChangedSignal);
    emit f.b()->selectionChangedSignal(f.b());
    QCOMPARE(selection.count(), 0);
    delete f.b();

    // A later table becomes active normally.
    QVERIFY(pane->setActiveTable(f.c()));
    emit f.c()->selectionChangedSignal(f.c());
    QCOMPARE(selection.count(), 1);
}

void TestPaneView::findsTablesByFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString const path = dir.filePath(QStringLiteral("x.csv"));
    QString const gone = dir.filePath(QStringLiteral("gone.csv"));
    QString const link = dir.filePath(QStringLiteral("link.csv"));
    QVERIFY(TestUtil::writeFile(path, "a,b\n"));
    QVERIFY(QFile::link(path, link));

    PaneViewFixture f;
    PaneView* pane = f.pane;
    // A: x.csv; B: untitled; C: a file deleted since it was opened.
    f.a()->getModel()->tableData.getDataContainer()->setFilepath(path);
    f.c()->getModel()->tableData.getDataContainer()->setFilepath(gone);

    QCOMPARE(pane->getTableView(path), f.a());
    QCOMPARE(pane->getTableView(dir.path() + QStringLiteral("/./x.csv")), f.a());
    QCOMPARE(pane->getTableView(dir.path() + QStringLiteral("/sub/../x.csv")), f.a());
    QCOMPARE(pane->getTableView(link), f.a());
    QVERIFY(pane->tableAlreadyOpen(path));
    QVERIFY(!pane->tableAlreadyOpen(dir.path() + QStringLiteral("/./x.csv")));
    QVERIFY(!pane->tableAlreadyOpen(link));

    // A path naming no existing file finds neither the untitled table nor the
    // one whose own file is gone; the gone file is still found by its path.
    QCOMPARE(pane->getTableView(dir.filePath(QStringLiteral("missing.csv"))), nullptr);
    QCOMPARE(pane->getTableView(dir.path() + QStringLiteral("/./gone.csv")), f.c());
    QCOMPARE(pane->getTableView(QString()), nullptr);
    QVERIFY(!pane->tableAlreadyOpen(QString()));
}

void TestPaneView::launcherPlacement_data()
{
    QTest::addColumn<int>("pane_width");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("left");
    QTest::newRow("1000") << 1000 << 750 << 125;
    QTest::newRow("600") << 600 << 480 << 60;
    QTest::newRow("450") << 450 << 400 << 25;
    QTest::newRow("300") << 300 << 400 << -50;
}

void TestPaneView::launcherPlacement()
{
    QFETCH(int, pane_width);
    QFETCH(int, width);
    QFETCH(int, left);
    PaneViewFixture f;
    QVERIFY(f.exposed());
    PaneView* pane = f.pane;
    QVERIFY(pane->setActiveTable(f.a()));

    // Placed when set...
    pane->resize(pane_width, 600);
    auto* first = new Launcher(Settings());
    pane->setLauncher(first);
    QCOMPARE(first->parentWidget(), pane);
    QVERIFY(first->isVisible());
    QCOMPARE(first->geometry().left(), left);
    QCOMPARE(first->width(), width);
    QCOMPARE(first->y(), f.y0());

    // ...and when the pane's width changes.
    pane->resize(1100, 600);
    QCOMPARE(first->x(), (1100 - 750) / 2);
    pane->resize(pane_width, 600);
    QCOMPARE(first->x(), left);
    QCOMPARE(first->width(), width);
}

void TestPaneView::earlierAnswersStandAboveTheLauncher()
{
    PaneViewFixture f;
    QVERIFY(f.exposed());
    PaneView* pane = f.pane;
    QVERIFY(pane->setActiveTable(f.a()));
    QVERIFY(f.a()->horizontalHeader()->height() > 0);
    pane->resize(600, 600);
    // A two-line answer makes a taller row.
    PrevOptionWidget* upper = makeRow();
    PrevOptionWidget* lower = makeRow(QStringLiteral("Step:"), QStringLiteral("first line\nsecond line"));
    int const upper_height = placedRowHeight(upper);
    int const lower_height = placedRowHeight(lower);
    QVERIFY(lower_height > upper_height);
    pane->addPrevOption(upper);
    pane->addPrevOption(lower);
    QCOMPARE(upper->parentWidget(), pane);
    auto* launcher = new Launcher(Settings());
    pane->setLauncher(launcher);

    int const y0 = f.y0();
    QCOMPARE(upper->geometry(), QRect(60, y0, 480, upper_height));
    QCOMPARE(lower->geometry(), QRect(60, y0 + upper_height + 10, 480, lower_height));
    QCOMPARE(launcher->pos(), QPoint(60, y0 + upper_height + 10 + lower_height + 10));
    QVERIFY(upper->isVisible() && lower->isVisible());
}

void TestPaneView::onlyWidthChangesMoveTheLauncher()
{
    PaneViewFixture f;
    QVERIFY(f.exposed());
    PaneView* pane = f.pane;
    QVERIFY(pane->setActiveTable(f.a()));
    auto* launcher = new Launcher(Settings());
    pane->setLauncher(launcher);
    launcher->move(3, 4);

    pane->resize(pane->width(), pane->height() + 50);
    QCOMPARE(launcher->pos(), QPoint(3, 4));
    pane->resize(pane->width() + 10, pane->height());
    QCOMPARE(launcher->pos(), QPoint((810 - 648) / 2, f.y0()));
}

void TestPaneView::goingBackToARowClosesItAndTheLaterOnes()
{
    PaneViewFixture f;
    QVERIFY(f.exposed());
    PaneView* pane = f.pane;
    QVERIFY(pane->setActiveTable(f.a()));
    QPointer<PrevOptionWidget> first = makeRow(QStringLiteral("First:"));
    QPointer<PrevOptionWidget> second = makeRow(QStringLiteral("Second:"));
    QPointer<PrevOptionWidget> third = makeRow(QStringLiteral("Third:"));
    for (PrevOptionWidget* row : {first.data(), second.data(), third.data()})
        pane->addPrevOption(row);
    auto* launcher = new Launcher(Settings());
    pane->setLauncher(launcher);
    QSignalSpy first_expanded(first.data(), &PrevOptionWidget::expandThisSignal);
    QSignalSpy third_expanded(third.data(), &PrevOptionWidget::expandThisSignal);

    QTest::mousePress(first.data(), Qt::LeftButton);
    QCOMPARE(first_expanded.count(), 1);
    QCOMPARE(third_expanded.count(), 0);
    QVERIFY(pane->getPrevOptions().empty());
    // Closed rows delete themselves; the launcher moves up to the top.
    QTRY_VERIFY(!first && !second && !third);
    QCOMPARE(launcher->y(), f.y0());
}

void TestPaneView::goBackInTheLauncherGoesToTheNewestRow()
{
    PaneViewFixture f;
    QVERIFY(f.exposed());
    PaneView* pane = f.pane;
    QVERIFY(pane->setActiveTable(f.a()));
    QPointer<PrevOptionWidget> first = makeRow();
    QPointer<PrevOptionWidget> second = makeRow();
    pane->addPrevOption(first);
    pane->addPrevOption(second);
    auto* launcher = new Launcher(Settings());
    pane->setLauncher(launcher);
    QSignalSpy second_expanded(second.data(), &PrevOptionWidget::expandThisSignal);

    // Ctrl+- in the prompt editor.
    QTest::keyClick(launcher->getPromptEditor(), Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(second_expanded.count(), 1);
    QCOMPARE(pane->getPrevOptions(), std::vector<PrevOptionWidget*> {first.data()});
    QTRY_VERIFY(!second);
    QVERIFY(first);
    QCOMPARE(launcher->y(), f.y0() + first->height() + 10);
}

void TestPaneView::replacedLauncherDestroyedLaterKeepsTheContext()
{
    PaneViewFixture f;
    QVERIFY(f.exposed());
    PaneView* pane = f.pane;
    QVERIFY(pane->setActiveTable(f.a()));
    QSignalSpy add(pane, &PaneView::addContextSignal);
    QSignalSpy remove(pane, &PaneView::removeContextSignal);
    QSignalSpy gone(pane, &PaneView::launcherDestroyedSignal);

    QPointer<Launcher> old_launcher = new Launcher(Settings());
    pane->setLauncher(old_launcher);
    pane->launcher_wants_selection = true;
    QPointer<Launcher> new_launcher = new Launcher(Settings());
    pane->setLauncher(new_launcher);
    QCOMPARE(add.count(), 2);
    QCOMPARE(add.at(1).at(0).value<Context>(), Context::LAUNCHER);
    QTRY_VERIFY(!old_launcher);
    QCOMPARE(remove.count(), 0);
    QCOMPARE(gone.count(), 0);
    QCOMPARE(pane->launcher, new_launcher.data());
    // Handing over the open launcher again keeps it open.
    pane->setLauncher(new_launcher);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(new_launcher);
    QCOMPARE(remove.count(), 0);

    // Closing the current one ends the launcher context.
    pane->closeLauncher();
    QVERIFY(!pane->launcher_wants_selection);
    QTRY_VERIFY(!new_launcher);
    QCOMPARE(pane->launcher, nullptr);
    QCOMPARE(remove.count(), 1);
    QCOMPARE(remove.at(0).at(0).value<Context>(), Context::LAUNCHER);
    QCOMPARE(gone.count(), 1);
}

void TestPaneView::launcherTakesTheFocusAgainAfterPendingEvents()
{
    PaneViewFixture f;
    f.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    PaneView* pane = f.pane;
    QVERIFY(pane->setActiveTable(f.a()));
    auto* launcher = new Launcher(Settings());
    pane->setLauncher(launcher);
    QVERIFY(launcher->getPromptEditor()->hasFocus());
    // Something takes the focus before the event loop runs again.
    f.a()->setFocus();
    QVERIFY(!launcher->getPromptEditor()->hasFocus());
    QTRY_VERIFY(launcher->getPromptEditor()->hasFocus());

    // With the launcher gone the active table gets the focus back.
    launcher->closeLauncher();
    QTRY_VERIFY(f.a()->hasFocus());
}

void TestPaneView::focusGoesOnToTheLauncherOrTheTable()
{
    PaneViewFixture f;
    f.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    PaneView* pane = f.pane;
    QVERIFY(pane->setActiveTable(f.b()));
    pane->setFocus(Qt::OtherFocusReason);
    QVERIFY(f.b()->hasFocus());

    auto* launcher = new Launcher(Settings());
    pane->setLauncher(launcher);
    QTRY_VERIFY(launcher->getPromptEditor()->hasFocus());
    pane->setFocus(Qt::OtherFocusReason);
    QVERIFY(launcher->getPromptEditor()->hasFocus());
}

void TestPaneView::loadProgressLabel()
{
    PaneViewFixture f;
    QVERIFY(f.exposed());
    PaneView* pane = f.pane;
    QVERIFY(pane->setActiveTable(f.a()));
    QSignalSpy add(pane, &PaneView::addContextSignal);
    QSignalSpy remove(pane, &PaneView::removeContextSignal);
    QSignalSpy finished(pane, &PaneView::loadFinishedSignal);

    emit f.a()->startProgressUpdateSignal();
    QPointer<QLabel> label = pane->progressLabel(f.a());
    QVERIFY(label);
    QCOMPARE(pane->currentProgressLabel(), label.data());
    QCOMPARE(label->text(), QStringLiteral("0%"));
    // The label waits for the load to last before it shows.
    QVERIFY(label->isHidden());
    QTRY_VERIFY(label->isVisible());
    QCOMPARE(label->geometry(), pane->splitter->geometry());
    QCOMPARE(label->alignment(), Qt::AlignCenter);
    QCOMPARE(label->font().family(), QStringLiteral("Lucida Sans Unicode"));
    QCOMPARE(label->font().pointSize(), int(75 / Utilities::getDpiScalingFactor()));
    QCOMPARE(remove.count(), 1);
    QCOMPARE(remove.at(0).at(0).value<Context>(), Context::TABLE);

    emit f.a()->loadProgressUpdateSignal(3, 8, 100);
    QCOMPARE(label->text(), QStringLiteral("37%"));
    emit f.a()->loadProgressUpdateSignal(8, 8, 100);
    QCOMPARE(label->text(), QStringLiteral("100%"));

    emit f.a()->loadFinishedSignal();
    QCOMPARE(pane->progressLabel(f.a()), nullptr);
    QCOMPARE(pane->currentProgressLabel(), nullptr);
    QTRY_VERIFY(!label);
    QCOMPARE(add.count(), 1);
    QCOMPARE(add.at(0).at(0).value<Context>(), Context::TABLE | Context::TABLE_FOCUSED | Context::FILE_BACKED);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).value<TableView*>(), f.a());
}

// A load that ends before its label is due never shows the label, also
// when its table is shown again meanwhile.
void TestPaneView::shortLoadShowsNoLabel()
{
    PaneViewFixture f;
    QVERIFY(f.exposed());
    PaneView* pane = f.pane;
    QVERIFY(pane->setActiveTable(f.a()));
    QElapsedTimer since_start;
    since_start.start();
    emit f.a()->startProgressUpdateSignal();
    QPointer<QLabel> label = pane->progressLabel(f.a());
    QVERIFY(label);
    int shows = 0;
    ShowCounter counter(label, shows);
    QVERIFY(pane->setActiveTable(f.b()));
    QVERIFY(pane->setActiveTable(f.a()));
    QCOMPARE(pane->currentProgressLabel(), label.data());
    if (since_start.elapsed() >= PaneView::kProgressLabelDelayMs)
        QSKIP("the machine was too slow to end the load within the delay");
    QVERIFY(label->isHidden());
    emit f.a()->loadFinishedSignal();
    QCOMPARE(pane->progressLabel(f.a()), nullptr);
    QTRY_VERIFY(!label);
    QCOMPARE(shows, 0);
}

void TestPaneView::labelChangesBeforeTheTablesSlot()
{
    PaneViewFixture f;
    QVERIFY(f.exposed());
    PaneView* pane = f.pane;
    QVERIFY(pane->setActiveTable(f.a()));
    // The handshake a threaded load sets up: the table's slots wake the
    // loader under this mutex.
    QMutex mutex;
    QWaitCondition condition;
    TableModel* model = f.a()->getModel();
    access(*model).progressMutex() = &mutex;
    access(*model).progressWaitCondition() = &condition;

    auto through_gate = [&](std::function<void()> send) {
        SlotGate gate(&mutex, [&] {
            QLabel* label = pane->progressLabel(f.a());
            return label ? label->text() : QStringLiteral("(no label)");
        });
        gate.start();
        gate.locked.acquire();
        send();
        gate.wait();
        return gate.seen;
    };
    QCOMPARE(through_gate([&] { emit f.a()->startProgressUpdateSignal(); }), QStringLiteral("0%"));
    QCOMPARE(through_gate([&] { emit f.a()->loadProgressUpdateSignal(3, 8, 1); }), QStringLiteral("37%"));
    access(*model).progressMutex() = nullptr;
    access(*model).progressWaitCondition() = nullptr;
}

void TestPaneView::backgroundLoad()
{
    PaneViewFixture f;
    QVERIFY(f.exposed());
    PaneView* pane = f.pane;
    QVERIFY(pane->setActiveTable(f.a()));
    emit f.a()->startProgressUpdateSignal();
    QPointer<QLabel> label = pane->progressLabel(f.a());
    QVERIFY(label);
    QTRY_VERIFY(label->isVisible());

    // Another table shown: A's label is hidden but kept and updated.
    QSignalSpy add(pane, &PaneView::addContextSignal);
    QSignalSpy remove(pane, &PaneView::removeContextSignal);
    QVERIFY(pane->setActiveTable(f.b()));
    QVERIFY(label->isHidden());
    QCOMPARE(pane->currentProgressLabel(), nullptr);
    QCOMPARE(add.count(), 1);
    emit f.a()->loadProgressUpdateSignal(1, 2, 1);
    QCOMPARE(label->text(), QStringLiteral("50%"));

    // Back on A while it still loads: its label shows and the table bit goes.
    QVERIFY(pane->setActiveTable(f.a()));
    QVERIFY(label->isVisible());
    QCOMPARE(pane->currentProgressLabel(), label.data());
    QCOMPARE(remove.count(), 1);
    QCOMPARE(remove.at(0).at(0).value<Context>(), Context::TABLE);
    QCOMPARE(add.count(), 1);

    // The load ends while B is shown: label gone, no context bits.
    QVERIFY(pane->setActiveTable(f.b()));
    add.clear();
    remove.clear();
    QSignalSpy finished(pane, &PaneView::loadFinishedSignal);
    emit f.a()->loadFinishedSignal();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).value<TableView*>(), f.a());
    QCOMPARE(add.count() + remove.count(), 0);
    QCOMPARE(pane->progressLabel(f.a()), nullptr);
    QTRY_VERIFY(!label);

    // A load starting in a table that is not shown (a reload of a table shown
    // before) does not cover the shown one.
    QVERIFY(pane->setActiveTable(f.c()));
    QVERIFY(pane->setActiveTable(f.b()));
    add.clear();
    remove.clear();
    emit f.c()->startProgressUpdateSignal();
    QVERIFY(pane->progressLabel(f.c()));
    QVERIFY(pane->progressLabel(f.c())->isHidden());
    QCOMPARE(pane->currentProgressLabel(), nullptr);
    QCOMPARE(add.count() + remove.count(), 0);
}

QTEST_MAIN(TestPaneView)
#include "tst_paneview.moc"
