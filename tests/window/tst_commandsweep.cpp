#include <malloc.h>
#include <sys/prctl.h>

#include <algorithm>
#include <memory>

#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QtTest>

#include "commandsweep.h"
#include "windowtestutil.h"

Q_DECLARE_METATYPE(CommandSweep::Step)
Q_DECLARE_METATYPE(CommandSweep::Selection)

// Every command that reads or writes cells, rows, columns, the selection, the
// clipboard, tabs or files, each paste format and the drag of cells, run with
// the program's room forced to almost nothing on the whole table selected and
// on a scattered selection: each is refused with the memory message and
// changes nothing, or its peak memory stays within a bound far below the
// table's size, so that it does not grow with the table.
class TestCommandSweep : public QObject {
    Q_OBJECT

public slots:
    // Receives the links that a step opens: no other program starts.
    void open(QUrl const&) { }

private slots:
    void initTestCase();
    void cleanupTestCase();

    void clipboardIsThisProcess();
    void noRoom_data();
    void noRoom();
    void growingStepsWeighed_data();
    void growingStepsWeighed();
    void pastesWeighTheirPeak_data();
    void pastesWeighTheirPeak();
    void importsWeighTheirPeak_data();
    void importsWeighTheirPeak();

private:
    // The rows of the two tables: a step that goes on under no room must
    // not need more on the large one, five times the small one's cells,
    // than on the small one. The large one's whole table is 75,000 cells
    // (1 MB of text) and the scattered selection about 21,000 of them.
    static constexpr int kSmallRows = 1'500;
    static constexpr int kLargeRows = 7'500;
    // The room a step is given: below any step that weighs a copy of cells.
    static constexpr std::int64_t kRoom = std::int64_t(1) << 18;
    // A room below what any of the steps whose peak grows with the table
    // weighs on the large table, down to a few bytes a row.
    static constexpr std::int64_t kTightRoom = std::int64_t(1) << 16;
    // How much more the resident high-water mark may grow on the large
    // table than on the small one: the allocator's and the window's noise,
    // a fraction of what 18 bytes for each of the 60,000 more cells of the
    // whole table (or 62 for each of the scattered selection's 17,000 more,
    // or 175 for each of the 6,000 more rows) would take.
    static constexpr std::int64_t kSlack = std::int64_t(1) << 20;

    // The rows of the tables a paste and an import are measured on: a paste
    // of half as many rows, four cells each, goes cell by cell on the
    // smaller and row by row on the larger; the import's document has a
    // record a row. Large enough that a cost left out of a step's figure shows over
    // what the step takes once for all.
    static constexpr int kMeasuredRows[] = {25'000, 100'000};

    // Runs the step with room, on the whole table of `rows` rows selected,
    // and checks that the largest figure it weighed is at least its measured
    // peak and at most twice it.
    void checkWeighedNearThePeak(CommandSweep::Step const& step, int rows);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<CommandSweep::Runner> m_runner;
};

void TestCommandSweep::initTestCase()
{
    // The peaks of one step measured again stay within the heap's noise:
    // one heap for every thread (a worker's heap keeps what it freed at its
    // top, which a trim leaves there for a later step to reuse unseen), and
    // no huge pages (a table loaded into them is resident in whole 2 MiB
    // pages, whose spare room a step then fills without growing, or not,
    // as the system could give them).
    mallopt(M_ARENA_MAX, 1);
    ::prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
    QVERIFY(WindowTest::useTestAppData());
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_window = std::make_unique<MainWindow>();
    ExtensionData csv(QStringLiteral("csv"), QStringLiteral(","), QStringLiteral(","));
    access(*m_window).user_extensions() = {csv};
    m_window->resize(1000, 700);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_runner = std::make_unique<CommandSweep::Runner>(*m_window, m_dir->path(), this);
}

void TestCommandSweep::cleanupTestCase()
{
    m_runner.reset();
    m_window.reset();
    m_dir.reset();
}

// The pastes set the clipboard with QMimeData: on the offscreen platform the
// clipboard lives in this process, so no other program's clipboard is read
// or written.
void TestCommandSweep::clipboardIsThisProcess()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("application/x-gridlark-sweep"), "marker");
    QGuiApplication::clipboard()->setMimeData(mime);
    QCOMPARE(QGuiApplication::clipboard()->mimeData(), mime);
    QGuiApplication::clipboard()->clear();
}

void TestCommandSweep::noRoom_data()
{
    QTest::addColumn<CommandSweep::Step>("step");
    QTest::addColumn<CommandSweep::Selection>("selection");
    for (CommandSweep::Step const& step : CommandSweep::steps()) {
        QTest::newRow(qPrintable(step.name + QStringLiteral(", whole table")))
            << step << CommandSweep::Selection::WHOLE;
        QTest::newRow(qPrintable(step.name + QStringLiteral(", scattered")))
            << step << CommandSweep::Selection::SCATTERED;
    }
}

void TestCommandSweep::noRoom()
{
    QFETCH(CommandSweep::Step, step);
    QFETCH(CommandSweep::Selection, selection);

    // The large table first: a step refused there, or one whose peak grows
    // by less than the slack, is done. Any other runs on the small table
    // too; when the large table's measure then looks too high, it is taken
    // again, so that what a step builds once for all (a window, a launcher,
    // a font's glyphs) counts on neither.
    m_runner->setRows(kLargeRows);
    CommandSweep::Outcome large = m_runner->run(step, selection, kRoom);
    CommandSweep::Outcome small = large;
    auto growth = [&] { return large.refused ? 0 : large.peak_growth - std::max<std::int64_t>(small.peak_growth, 0); };
    if (!large.refused && large.peak_growth > kSlack) {
        m_runner->setRows(kSmallRows);
        small = m_runner->run(step, selection, kRoom);
        if (growth() > kSlack) {
            m_runner->setRows(kLargeRows);
            large = m_runner->run(step, selection, kRoom);
        }
    }
    if (qEnvironmentVariableIsSet("GRIDLARK_SWEEP_FIGURES"))
        qInfo("figures open_ms=%.0f select_ms=%.0f ms=%.0f small_kib=%lld large_kib=%lld refused=%d/%d cells=%lld "
              "undo=%d messages=%s",
              large.open_ms, large.select_ms, large.ms, static_cast<long long>(small.peak_growth / 1024),
              static_cast<long long>(large.peak_growth / 1024), int(small.refused), int(large.refused),
              static_cast<long long>(large.selected), large.after.undo_count,
              qPrintable(large.messages.join(QStringLiteral(" | ")).left(300)));
    for (CommandSweep::Outcome const* outcome : {&small, &large}) {
        QVERIFY2(outcome->called, "no such slot");
        QVERIFY2(!outcome->stuck, "a prompt took no answer");
        QVERIFY(outcome->selected > 0);
        // A refusal changes nothing; on the small table a step may be small
        // enough to go on.
        if (outcome->refused)
            QCOMPARE(outcome->after, outcome->before);
    }
    QVERIFY(large.before.rows > kLargeRows);
    QVERIFY2(growth() <= kSlack,
             qPrintable(QStringLiteral("peak growth %1 KiB on the small table, %2 KiB on the large one; messages: %3")
                            .arg(small.peak_growth / 1024)
                            .arg(large.peak_growth / 1024)
                            .arg(large.messages.join(QStringLiteral(" | ")).left(200))));
}

// The steps whose peak, when they go on, grows with the table by a few to a
// hundred bytes a row (too little for the slack above to tell on tables of
// this size): the load of a whole table after a reload, a duplicate or a
// save of the visible data, the export's list of records, the view's lines
// made anew by a transposition, the list of the selected rows. Each weighs
// what it will build before it builds it: with too little room it is refused
// with the memory message and changes nothing, with room it goes on.
void TestCommandSweep::growingStepsWeighed_data()
{
    QTest::addColumn<CommandSweep::Step>("step");
    QTest::addColumn<CommandSweep::Selection>("selection");
    static char const* const growing[] = {
        "commandReloadFile",
        "commandDuplicateFile",
        "commandSaveVisibleDataAs",
        "commandExport",
        "commandTransposeTable",
        "commandRemoveEmptyColumnsBasedOnSelectedRowsOnly",
        "commandFilterSelectedColumn",
        "commandFilterSelectedColumnWithRegularExpressions",
        "commandSetSelectedRowHeights",
        "commandHideSelectedRows",
        "commandHideAllButSelectedRows",
    };
    std::vector<CommandSweep::Step> const all = CommandSweep::steps();
    for (char const* slot : growing) {
        auto const step = std::find_if(all.begin(), all.end(), [slot](auto const& s) { return s.slot == slot; });
        QVERIFY2(step != all.end(), slot);
        QTest::newRow(qPrintable(step->name + QStringLiteral(", whole table")))
            << *step << CommandSweep::Selection::WHOLE;
        QTest::newRow(qPrintable(step->name + QStringLiteral(", scattered")))
            << *step << CommandSweep::Selection::SCATTERED;
    }
}

void TestCommandSweep::growingStepsWeighed()
{
    QFETCH(CommandSweep::Step, step);
    QFETCH(CommandSweep::Selection, selection);

    m_runner->setRows(kLargeRows);
    CommandSweep::Outcome const tight = m_runner->run(step, selection, kTightRoom);
    QVERIFY2(tight.called, "no such slot");
    QVERIFY2(!tight.stuck, "a prompt took no answer");
    QVERIFY2(tight.refused,
             qPrintable(QStringLiteral("went on with %1 KiB of room; peak growth %2 KiB; messages: %3")
                            .arg(kTightRoom / 1024)
                            .arg(tight.peak_growth / 1024)
                            .arg(tight.messages.join(QStringLiteral(" | ")).left(200))));
    QCOMPARE(tight.after, tight.before);

    CommandSweep::Outcome const free = m_runner->run(step, selection, -1);
    QVERIFY2(!free.refused, qPrintable(free.messages.join(QStringLiteral(" | ")).left(200)));
}

void TestCommandSweep::checkWeighedNearThePeak(CommandSweep::Step const& step, int rows)
{
    m_runner->setRows(rows);
    // A run may reuse memory that earlier steps left with the process, and
    // show a few megabytes less than the step takes: the largest peak of two
    // runs is taken, and of up to five while it is under half the figure.
    std::int64_t peak = 0;
    std::int64_t weighed = -1;
    for (int run = 0; run < 5 && (run < 2 || weighed > 2 * peak); ++run) {
        CommandSweep::Outcome const outcome = m_runner->run(step, CommandSweep::Selection::WHOLE, -1, false);
        if (!outcome.peak_measured)
            QSKIP("the resident high-water mark cannot be measured here");
        QVERIFY2(outcome.called, "no such slot");
        QVERIFY2(!outcome.stuck, "a prompt took no answer");
        QVERIFY2(!outcome.refused, qPrintable(outcome.messages.join(QStringLiteral(" | ")).left(200)));
        // The step did what it was asked: a paste is one undo step.
        if (step.kind == CommandSweep::Kind::PASTE)
            QCOMPARE(outcome.after.undo_count, 1);
        peak = std::max(peak, outcome.peak_growth);
        weighed = std::max(weighed, outcome.weighed.largest);
    }
    QString const seen = QStringLiteral("peak %1 KiB, weighed %2 KiB").arg(peak / 1024).arg(weighed / 1024);
    if (qEnvironmentVariableIsSet("GRIDLARK_SWEEP_FIGURES"))
        qInfo("figures %s weighed_over_peak=%.2f", qPrintable(seen),
              double(weighed) / double(std::max<std::int64_t>(peak, 1)));
    QVERIFY2(peak > (std::int64_t(2) << 20), qPrintable(seen));
    QVERIFY2(weighed >= peak, qPrintable(seen));
    // The runs before leave the heap with small free holes between live
    // blocks, which no trim gives back and the step's own small blocks fill
    // without the process growing: in some processes every run of a step
    // measures about 3.5 MiB short, however often it runs.
    constexpr std::int64_t kHeapHoles = std::int64_t(4) << 20;
    QVERIFY2(weighed <= 2 * peak + kHeapHoles, qPrintable(seen));
}

void TestCommandSweep::pastesWeighTheirPeak_data()
{
    QTest::addColumn<CommandSweep::Step>("step");
    QTest::addColumn<int>("rows");
    for (CommandSweep::Step const& step : CommandSweep::steps()) {
        if (step.kind != CommandSweep::Kind::PASTE)
            continue;
        for (int const rows : kMeasuredRows)
            QTest::addRow("%s, %d rows", qPrintable(step.name), rows) << step << rows;
    }
}

// Each paste format, over a table large enough for its texts and cells to
// show: the figure weighed before the paste builds covers what it takes at
// its peak (the text it reads, left with the heap once its cells are read,
// included) and is no more than twice that.
void TestCommandSweep::pastesWeighTheirPeak()
{
    QFETCH(CommandSweep::Step, step);
    QFETCH(int, rows);
    checkWeighedNearThePeak(step, rows);
}

void TestCommandSweep::importsWeighTheirPeak_data()
{
    QTest::addColumn<CommandSweep::Step>("step");
    QTest::addColumn<int>("rows");
    for (CommandSweep::Step const& step : CommandSweep::steps()) {
        if (step.kind != CommandSweep::Kind::IMPORT || step.source != CommandSweep::Source::FILE)
            continue;
        for (int const rows : kMeasuredRows)
            QTest::addRow("%s, %d records", qPrintable(step.name), rows) << step << rows;
    }
}

// Each document format read from a file into a tab of the import window: the
// figure weighed before the file is read covers what the read and the tab
// take at their peak (the text decoded from the file and the tab's page,
// laid out and highlighted) and is no more than twice that.
void TestCommandSweep::importsWeighTheirPeak()
{
    QFETCH(CommandSweep::Step, step);
    QFETCH(int, rows);
    checkWeighedNearThePeak(step, rows);
}

QTEST_MAIN(TestCommandSweep)
#include "tst_commandsweep.moc"
