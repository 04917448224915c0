#include <malloc.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include "addresslimit.h"
#include "analysistablemodel.h"
#include "analysistestutil.h"
#include "columnanalysiswidget.h"
#include "memoryguard.h"
#include "msgbox.h"
#include "peakresident.h"
#include "settings.h"
#include "statisticswidget.h"
#include "tablemodel.h"
#include "uniquevalueswidget.h"

// The analysis panels when a computation cannot be given its memory: when
// the system refuses it (an allocation past the process's address-space
// limit, as `prlimit --as` sets it), or when it weighs what it will hold
// against the memory the program can be given and finds that it does not
// fit (as in a memory cgroup, where the system would end the process rather
// than refuse). The computation ends with the memory message, the panel
// keeps what it showed, and the panel and the process go on.
class TestAnalysisOutOfMemory : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void cleanup()
    {
        MsgBox::setAnswerer({});
        MemoryGuard::setAvailableBytesForTesting(-1);
    }
    void refusedComputationKeepsThePanel_data();
    void refusedComputationKeepsThePanel();
    void uniqueValuesKeepTheirGridWhenTheNewOneFails();
    void selectedCellsWeighedNearThePeak_data();
    void selectedCellsWeighedNearThePeak();

private:
    QTemporaryDir m_dir;
};

namespace AnalysisMemoryTest {

// The header labels and every cell text of a grid, a line per row.
QStringList gridTexts(AnalysisTableModel const& grid)
{
    QStringList lines;
    QStringList labels;
    for (int column = 0; column < grid.columnCount(); ++column)
        labels << grid.headerData(column, Qt::Horizontal).toString();
    lines << labels.join(QLatin1Char('|'));
    for (int row = 0; row < grid.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < grid.columnCount(); ++column)
            cells << grid.data(grid.index(row, column)).toString();
        lines << cells.join(QLatin1Char('|'));
    }
    return lines;
}

// One panel over the model, and its computation over one model column (for
// the statistics of a selection, the column's cells selected first).
struct Panel {
    std::unique_ptr<QWidget> widget;
    AnalysisTableModel* grid = nullptr;
    std::function<void(int column)> select = [](int) {};
    std::function<void(int column)> compute;
};

// A table of `rows` data rows whose first column holds a different text in
// every row and whose other two hold numbers.
QByteArray distinctRows(int rows)
{
    QByteArray csv = "text,n,m\n";
    for (int row = 0; row < rows; ++row)
        csv += "value-" + QByteArray::number(row * 7919) + "-text," + QByteArray::number(row) + ","
            + QByteArray::number(row % 97) + "\n";
    return csv;
}

Panel makePanel(QString const& kind, TableModel& model)
{
    Panel panel;
    if (kind == QLatin1String("column analysis")) {
        auto* widget = new ColumnAnalysisWidget(&model, Settings());
        panel.grid = widget->gridModel();
        panel.compute = [widget](int column) { widget->populateTableWithAnalysis(std::vector<int> {column}); };
        panel.widget.reset(widget);
    } else if (kind == QLatin1String("unique values")) {
        auto* widget = new UniqueValuesWidget(&model, Settings());
        panel.grid = widget->gridModel();
        panel.compute = [widget](int column) { widget->populateTableWithValues(column); };
        panel.widget.reset(widget);
    } else {
        auto* widget = new StatisticsWidget(&model, Settings());
        panel.grid = widget->gridModel();
        if (kind == QLatin1String("statistics")) {
            panel.compute = [widget](int column) { widget->populateTableWithStats(std::vector<int> {column}); };
        } else if (kind == QLatin1String("statistics of the selected columns")) {
            panel.compute = [widget](int) { widget->populateTableWithStats(std::vector<int> {}); };
        } else {
            bool const by_columns = kind == QLatin1String("statistics by columns");
            panel.select = [&model](int column) {
                RangeVector selection;
                selection.push_back(Range(column, RangeType::COLUMN, RangeIndexType::MODEL));
                Range main_cell(2, column, RangeIndexType::MODEL);
                model.setSelection(main_cell, selection);
            };
            panel.compute = [widget, by_columns](int) {
                widget->populateTableWithStats(by_columns ? StatisticsWidget::SELECTION_BY_COLUMNS
                                                          : StatisticsWidget::SELECTED_CELLS);
            };
        }
        panel.widget.reset(widget);
    }
    return panel;
}

} // namespace AnalysisMemoryTest

void TestAnalysisOutOfMemory::selectedCellsWeighedNearThePeak_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("rows");
    QTest::newRow("selected cells") << QStringLiteral("statistics of the selected cells") << 200'000;
    // A double a row read: a table large enough that its list stands clear
    // of the heap's noise.
    QTest::newRow("every column") << QStringLiteral("statistics of the selected columns") << 400'000;
}

// The statistics of a whole table of which a few columns hold numbers weigh
// at least what they take and at most twice that: refused with less room
// than their peak, made with room for twice it.
void TestAnalysisOutOfMemory::selectedCellsWeighedNearThePeak()
{
    QFETCH(QString, kind);
    QFETCH(int, rows);
    if (!PeakResident().active())
        QSKIP("the resident high-water mark cannot be set back here");
    // Three columns of ten hold numbers.
    QByteArray csv;
    for (int row = 0; row < rows; ++row) {
        QByteArray const n = QByteArray::number(row);
        csv += "a" + n + "," + n + ",b" + n + ",c,d" + n + "," + n + ".5,e,f" + n + "," + QByteArray::number(row % 97)
            + ",g\n";
    }
    std::unique_ptr<TableModel> model = loadTableFixture(m_dir, 3, csv);
    QVERIFY(model);
    QCOMPARE(model->columnCountModel(), 10);
    AnalysisMemoryTest::Panel panel = AnalysisMemoryTest::makePanel(kind, *model);
    RangeVector selection;
    selection.push_back(Range(0, 0, RangeIndexType::MODEL));
    selection.back().type = RangeType::TABLE;
    Range main_cell(0, 0, RangeIndexType::MODEL);
    model->setSelection(main_cell, selection);
    QStringList told;
    MsgBox::setAnswerer([&told](MsgBox& box) {
        told << box.text();
        return box.button(QMessageBox::Ok);
    });
    // Large blocks always come fresh from the system, so that pages an
    // earlier step freed do not hide this one's growth.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // A large table is read on its worker thread, whose heap kept what the
    // load freed there.
    std::atomic<bool> stop {false};
    model->runStoppableReadingStep(QString(), stop, [] { PeakResident::trimThisThreadsHeap(); });
    std::int64_t peak = 0;
    std::int64_t weighed = 0;
    {
        MemoryGuard::keepWeighingsForTesting(true);
        PeakResident measure;
        panel.compute(0);
        peak = measure.grownBytes();
        weighed = MemoryGuard::weighingsForTesting().largest;
        MemoryGuard::keepWeighingsForTesting(false);
    }
    QCOMPARE(told.size(), 0);
    QStringList const made = AnalysisMemoryTest::gridTexts(*panel.grid);
    QVERIFY2(peak > (std::int64_t(2) << 20), qPrintable(QStringLiteral("peak %1 KiB").arg(peak / 1024)));
    for (std::int64_t const room : {MemoryGuard::withMargin(peak) - 1, MemoryGuard::withMargin(2 * peak)}) {
        bool const fits = room > MemoryGuard::withMargin(peak);
        told.clear();
        MemoryGuard::setAvailableBytesForTesting(room);
        panel.compute(0);
        MemoryGuard::setAvailableBytesForTesting(-1);
        QVERIFY2(told.size() == (fits ? 0 : 1),
                 qPrintable(QStringLiteral("room for %1 peak %2 KiB (weighed %3 KiB): messages: %4")
                                .arg(fits ? "twice the" : "less than the")
                                .arg(peak / 1024)
                                .arg(weighed / 1024)
                                .arg(told.join(QStringLiteral(" | ")))));
        if (fits)
            QCOMPARE(AnalysisMemoryTest::gridTexts(*panel.grid), made);
    }
    MsgBox::setAnswerer({});
}

void TestAnalysisOutOfMemory::refusedComputationKeepsThePanel_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("weighed");
    // Refused by the system, each reads the large cell's bytes or text: the
    // statistics copy it to read its number (or the selection's values), the
    // column analysis measures its text, the unique values decode it.
    // Refused by its weighing, each holds memory in proportion to the
    // column: its numbers, the selection's values, the texts whose kinds it
    // remembers, the distinct texts and their grid.
    for (char const* kind : {"statistics", "statistics of the selected cells", "statistics by columns",
                             "column analysis", "unique values"}) {
        QTest::addRow("%s, refused by the system", kind) << QString::fromLatin1(kind) << false;
        QTest::addRow("%s, refused by its weighing", kind) << QString::fromLatin1(kind) << true;
    }
}

void TestAnalysisOutOfMemory::refusedComputationKeepsThePanel()
{
    QFETCH(QString, kind);
    QFETCH(bool, weighed);
    if (!weighed && !AddressSpaceLimit::supported())
        QSKIP("The sanitizers cannot run under an address-space limit.");
    constexpr std::int64_t headroom = std::int64_t(64) << 20;
    std::unique_ptr<TableModel> model;
    if (weighed) {
        // 40,000 rows: each computation holds more than the room given to
        // it below, a step of 128 KiB.
        model = loadTableFixture(m_dir, 2, AnalysisMemoryTest::distinctRows(40000));
        QVERIFY(model);
    } else {
        // Column 0 holds a cell of more bytes, and more UTF-16 code units,
        // than the process may still map.
        model = loadTableFixture(m_dir, 1, "text,n,m\nx,1,3\ny,2,4\n");
        QVERIFY(model);
        QVERIFY(model->tableData.setValueModel(1, 0, QString(qsizetype(headroom * 3 / 4), QChar(0xE9))));
    }
    QStringList told;
    MsgBox::setAnswerer([&told](MsgBox& box) {
        told << box.text();
        return box.button(QMessageBox::Ok);
    });

    AnalysisMemoryTest::Panel panel = AnalysisMemoryTest::makePanel(kind, *model);
    panel.select(1);
    panel.compute(1);
    QStringList const before = AnalysisMemoryTest::gridTexts(*panel.grid);
    // The statistics of a selection hold its numbers alone: refused by
    // their weighing, they read a column of numbers.
    bool const selection = kind.startsWith(QLatin1String("statistics "));
    int const column = weighed && selection ? 2 : 0;
    panel.select(column);
    if (weighed) {
        MemoryGuard::setAvailableBytesForTesting(roomForStep(std::int64_t(128) << 10));
        panel.compute(column);
        MemoryGuard::setAvailableBytesForTesting(-1);
    } else {
        // The weighing is told there is room, so that the system's refusal
        // is what ends the computation.
        MemoryGuard::setAvailableBytesForTesting(std::int64_t(1) << 40);
        AddressSpaceLimit limit(headroom);
        QVERIFY(limit.active());
        panel.compute(0);
        limit.lift();
        MemoryGuard::setAvailableBytesForTesting(-1);
    }
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.front().startsWith(QStringLiteral("Not enough memory to ")), qPrintable(told.front()));
    QVERIFY(told.front().contains(QStringLiteral("Nothing was changed.")));
    QCOMPARE(AnalysisMemoryTest::gridTexts(*panel.grid), before);

    if (weighed) {
        // With the memory it needs, and no more than a few times that, the
        // same computation is made.
        MemoryGuard::setAvailableBytesForTesting(std::int64_t(128) << 20);
        panel.compute(column);
    } else {
        // The panel goes on: another column is analysed as ever.
        panel.select(2);
        panel.compute(2);
    }
    QCOMPARE(told.size(), 1);
    QVERIFY(AnalysisMemoryTest::gridTexts(*panel.grid) != before);
}

void TestAnalysisOutOfMemory::uniqueValuesKeepTheirGridWhenTheNewOneFails()
{
    // Column 0 holds 600,000 distinct short texts: their count and list
    // (about 62 MB at most) fit in the 80 MiB the process may still map,
    // their grid (96 MB at once, more than that and than any heap of 64 MiB
    // that a thread keeps) does not. The panel keeps the values it showed.
    if (!AddressSpaceLimit::supported())
        QSKIP("The sanitizers cannot run under an address-space limit.");
    constexpr int rows = 600000;
    QByteArray csv = "t,n\n";
    for (int row = 0; row < rows; ++row)
        csv += QByteArray::number(row, 36) + ',' + QByteArray::number(row % 97) + '\n';
    auto model = loadTableFixture(m_dir, 3, csv);
    QVERIFY(model);
    QStringList told;
    MsgBox::setAnswerer([&told](MsgBox& box) {
        told << box.text();
        return box.button(QMessageBox::Ok);
    });
    auto* widget = new UniqueValuesWidget(model.get(), Settings());
    std::unique_ptr<QWidget> owner(widget);
    widget->populateTableWithValues(1);
    QStringList const before = AnalysisMemoryTest::gridTexts(*widget->gridModel());
    std::size_t const shown = widget->uniqueValues().size();
    QVERIFY(shown >= 97 && shown < 100);

    MemoryGuard::setAvailableBytesForTesting(std::int64_t(1) << 40);
    {
        AddressSpaceLimit limit(std::int64_t(80) << 20);
        QVERIFY(limit.active());
        widget->populateTableWithValues(0);
    }
    MemoryGuard::setAvailableBytesForTesting(-1);
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.front().startsWith(QStringLiteral("Not enough memory to count")), qPrintable(told.front()));
    QVERIFY(told.front().contains(QStringLiteral("Nothing was changed.")));
    QCOMPARE(AnalysisMemoryTest::gridTexts(*widget->gridModel()), before);
    QCOMPARE(widget->uniqueValues().size(), shown);
    QCOMPARE(widget->analysedColumn(), std::optional<int>(1));

    // With the memory it needs, the same count is shown.
    widget->populateTableWithValues(0);
    QCOMPARE(told.size(), 1);
    QVERIFY(widget->gridModel()->rowCount() >= rows);
}

QTEST_MAIN(TestAnalysisOutOfMemory)
#include "tst_outofmemory.moc"
