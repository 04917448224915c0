#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include "columnlookupcommand.h"
#include "memoryguard.h"
#include "msgbox.h"
#include "readonlydatacontainer.h"
#include "stepturn.h"
#include "tableopsfixture.h"
#include "viewtestutil.h"
#include "waitbeginhook.h"

// The column lookup operation: a source model joined into the fixture's table
// by key texts, one undo step or none.

class TestColumnLookupOp : public QObject {
    Q_OBJECT

private slots:
    void lookup_data();
    void lookup();
    void longSourceTextArrivesWhole();
    void readOnlySource_data();
    void readOnlySource();
    void refusedWhenItCannotFit_data();
    void refusedWhenItCannotFit();
    void largeTableBesideTheWindow_data();
    void largeTableBesideTheWindow();
    void sameAsCellByCellWrites_data();
    void sameAsCellByCellWrites();
    void columnsPastTheEnd_data();
    void columnsPastTheEnd();
    void cleanup();
};

namespace {

// Loads a table of rows rows and cols columns: the header "key", "val",
// "c2"...; keys "k<row>" in every third row and "x<row>" in the others,
// then "v<row>" and "m<row>" in the columns after. With form "hidden" the
// third column is hidden; with "turned" the table is stored turned and shown
// turned back. The undo stack is emptied.
bool loadKeyedTable(TableOpsFixture& f, int rows, int cols, QString const& form)
{
    auto field = [](int row, int col) {
        if (row == 0)
            return col == 0 ? QByteArray("key") : col == 1 ? QByteArray("val") : "c" + QByteArray::number(col);
        if (col == 0)
            return (row % 3 == 0 ? "k" : "x") + QByteArray::number(row);
        return (col == 1 ? "v" : "m") + QByteArray::number(row);
    };
    bool const turned = form == QLatin1String("turned");
    QByteArray csv;
    for (int line = 0; line < (turned ? cols : rows); ++line) {
        for (int at = 0; at < (turned ? rows : cols); ++at) {
            if (at > 0)
                csv += ',';
            csv += turned ? field(at, line) : field(line, at);
        }
        csv += '\n';
    }
    if (!f.load(csv))
        return false;
    if (turned)
        f.view().transposeTable();
    if (form == QLatin1String("hidden")) {
        f.select(QStringLiteral("c0.2*"));
        f.view().hideSelectedColumns();
    }
    f.view().clearUndoStack();
    return f.model().rowCountModel() == rows;
}

} // namespace

// A lookup into a large table reads its keys and values beside the window,
// with progress and Cancel, and pushes one step; stopped, it changes
// nothing. New columns go in before the value column or after the table's
// last; values go over the table's columns or past them; a third column
// hidden; the table stored turned and shown turned back.
void TestColumnLookupOp::largeTableBesideTheWindow_data()
{
    QTest::addColumn<bool>("insert");
    QTest::addColumn<int>("value_col");
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("stopped");
    QString const plain;
    QString const hidden = QStringLiteral("hidden");
    QString const turned = QStringLiteral("turned");
    QTest::newRow("overwrite") << false << 1 << plain << false;
    QTest::newRow("insert") << true << 1 << plain << false;
    QTest::newRow("insert at the end") << true << 2 << plain << false;
    QTest::newRow("past the table") << false << 3 << plain << false;
    QTest::newRow("insert, a column hidden") << true << 1 << hidden << false;
    QTest::newRow("overwrite turned") << false << 1 << turned << false;
    QTest::newRow("insert turned") << true << 1 << turned << false;
    QTest::newRow("overwrite stopped") << false << 1 << plain << true;
    QTest::newRow("insert stopped") << true << 1 << plain << true;
    QTest::newRow("insert at the end stopped") << true << 2 << plain << true;
    QTest::newRow("past the table stopped") << false << 3 << plain << true;
    QTest::newRow("insert, a column hidden, stopped") << true << 1 << hidden << true;
    QTest::newRow("overwrite turned stopped") << false << 1 << turned << true;
    QTest::newRow("insert turned stopped") << true << 1 << turned << true;
}

void TestColumnLookupOp::largeTableBesideTheWindow()
{
    QFETCH(bool, insert);
    QFETCH(int, value_col);
    QFETCH(QString, form);
    QFETCH(bool, stopped);
    bool const hidden = form == QLatin1String("hidden");
    int const rows = TableData::kOffThreadRows;
    TableOpsFixture f;
    QVERIFY(loadKeyedTable(f, rows, hidden ? 3 : 2, form));
    f.view().setNumberOfHeaderRows(1, false);
    QCOMPARE(f.model().rowCountModel(), rows);
    QCOMPARE(f.model().columnCountModel(), 2);
    int const cols_before = f.model().columnCountRaw();
    auto source = FilledModel::make({"key|found", "k3|three", "k30|thirty", "x4|four"});
    QStringList const before = f.cells();
    if (stopped) {
        WaitBeginHook stop([] { WaitProgress::stop(); });
        CHECK_ONE_STEP(f, 0, f.view().columnLookup(source.get(), 0, {1}, 0, value_col, insert, QString()));
        QVERIFY(stop.ran());
        QCOMPARE(f.cells(), before);
        QCOMPARE(f.model().columnCountRaw(), cols_before);
        return;
    }
    StepTurn const seen = firstTurnDuring(
        f.model(), [&] { f.view().columnLookup(source.get(), 0, {1}, 0, value_col, insert, QString()); });
    QVERIFY(seen.during);
    QVERIFY(seen.busy);
    QVERIFY(seen.holding);
    QVERIFY(seen.stoppable);
    QCOMPARE(seen.progress, QStringLiteral("Looking up values..."));
    QCOMPARE(f.stack().count(), 1);
    QCOMPARE(f.cell(3, value_col), QStringLiteral("three"));
    QCOMPARE(f.cell(30, value_col), QStringLiteral("thirty"));
    QCOMPARE(f.cell(4, value_col), QStringLiteral("four"));
    QCOMPARE(f.cell(5, value_col), insert || value_col > 1 ? QString() : QStringLiteral("v5"));
    // The column of the table's values, moved on by a column put before it.
    int const values_now = insert && value_col == 1 ? 2 : 1;
    QCOMPARE(f.cell(5, values_now), QStringLiteral("v5"));
    QCOMPARE(f.cell(rows - 1, values_now), QStringLiteral("v%1").arg(rows - 1));
    // A new column, or those up to the one written past the table.
    int const cols_after = insert ? cols_before + 1 : std::max(cols_before, value_col + 1);
    QCOMPARE(f.model().columnCountRaw(), cols_after);
    f.view().undo();
    QCOMPARE(f.cells(), before);
    QCOMPARE(f.model().columnCountRaw(), cols_before);
    f.view().redo();
    QCOMPARE(f.cell(30, value_col), QStringLiteral("thirty"));
    QCOMPARE(f.cell(rows - 1, values_now), QStringLiteral("v%1").arg(rows - 1));
    QCOMPARE(f.model().columnCountRaw(), cols_after);
    if (hidden)
        QCOMPARE(f.model().tableData.getValueRaw(7, 3).toString(), QStringLiteral("m7"));
}

// The values written over the table's own columns or into new ones, on
// small random tables (bytes that are not UTF-8 in the cells the lookup
// passes over or moves on, empty keys, repeated keys, a mismatch text,
// columns past the table, a hidden column, empty columns shown after the
// table, the table turned so that each shown column is a stored row), give
// the same stored bytes after the step, its undo and its redo as the values
// written cell by cell after the columns went in, by the lookup's own
// command.
void TestColumnLookupOp::sameAsCellByCellWrites_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed = 1; seed <= 60; ++seed)
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
}

namespace {

// Loads csv (rows rows) twice (turned when turned: the table stored turned and shown
// turned back), shows buffer_cols empty columns after the table, hides the
// column hidden (0: none) and gives the table header_rows header rows; then
// looks up the source's value columns by its first column into value_col of
// one table and writes the same values cell by cell after the columns went
// in, by the lookup's own command, into the other. Both give the same
// stored bytes and selection after the step, its undo and its redo. With
// as_rows the lookup's step swaps rows made for it and writes no cell.
void compareWithCellByCell(QByteArray const& csv, int rows, bool turned, int buffer_cols, int hidden, int header_rows,
                           TableModel& source_model, std::vector<int> const& value_cols, int value_col,
                           QString const& mismatch, bool insert, bool as_rows)
{
    TableModel* const source = &source_model;
    TableOpsFixture rows_made;
    TableOpsFixture cellwise;
    for (TableOpsFixture* f : {&rows_made, &cellwise}) {
        QVERIFY(f->load(csv));
        if (turned)
            f->view().transposeTable();
        f->view().setNumBufferCols(buffer_cols);
        if (hidden > 0) {
            f->select(QStringLiteral("c0.%1*").arg(hidden));
            f->view().hideSelectedColumns();
        }
        f->view().setNumberOfHeaderRows(header_rows, false);
        f->view().clearUndoStack();
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    int saves = 0;
    auto saved = [&](TableOpsFixture& f) {
        return ViewTestUtil::savedBytes(f.model(), dir.filePath(QString::number(++saves) + QStringLiteral(".csv")));
    };
    QByteArray const before = saved(cellwise);

    // The cells as the lookup wrote them cell by cell: one column range per
    // value column over the rows from the first to the last written.
    TableModel& model = cellwise.model();
    QHash<QString, int> source_row_of;
    for (int row = 0; row < source->rowCountModel(); ++row)
        source_row_of.insert(source->tableData.getValueModel(row, 0).toString(), row);
    QCOMPARE(model.rowCountModel(), rows);
    int const shown_cols = model.columnCountModel();
    std::vector<int> matches(std::size_t(rows), -1);
    int first = -1;
    int last = -1;
    for (int row = 0; row < rows; ++row) {
        QString const key = model.tableData.getValueModel(row, 0).toString();
        if (source_row_of.contains(key))
            matches[std::size_t(row)] = source_row_of.value(key);
        else if (!mismatch.isEmpty() && row >= model.numVisibleHeaderRows && !key.isEmpty())
            matches[std::size_t(row)] = -2;
        else
            continue;
        if (first < 0)
            first = row;
        last = row;
    }
    RangeVector cells;
    for (std::size_t i = 0; first >= 0 && i < value_cols.size(); ++i) {
        int const col = value_col + int(i);
        Range column(col, RangeType::COLUMN, RangeIndexType::MODEL);
        column.row = first;
        column.end_row = last;
        for (int row = first; row <= last; ++row) {
            int const match = matches[std::size_t(row)];
            if (match >= 0)
                column.values.emplace_back(source->tableData.getValueModel(match, value_cols[i]).toString());
            else if (match == -2)
                column.values.emplace_back(mismatch);
            else if (insert || col >= shown_cols)
                column.values.emplace_back(QString());
            else
                column.values.emplace_back(model.tableData.getStoredValueModel(row, col));
        }
        cells.push_back(std::move(column));
    }
    int const steps = first >= 0 ? 1 : 0;
    if (steps)
        cellwise.stack().push(new ColumnLookupCommand(&model, std::move(cells), model.selection, insert, false));
    CHECK_ONE_STEP(rows_made, steps,
                   rows_made.view().columnLookup(source, 0, value_cols, 0, value_col, insert, mismatch));
    QCOMPARE(rows_made.stack().count(), steps);
    if (as_rows && steps) {
        auto const* step = dynamic_cast<ColumnLookupCommand const*>(rows_made.stack().command(0));
        QVERIFY(step);
        QVERIFY(!step->writesCellByCell());
    }
    QByteArray const after = saved(cellwise);
    QCOMPARE(saved(rows_made), after);
    QCOMPARE(rows_made.selection(), cellwise.selection());
    if (!steps)
        return;
    rows_made.view().undo();
    cellwise.view().undo();
    QCOMPARE(saved(cellwise), before);
    QCOMPARE(saved(rows_made), before);
    QCOMPARE(rows_made.cells(), cellwise.cells());
    rows_made.view().redo();
    cellwise.view().redo();
    QCOMPARE(saved(rows_made), after);
    QCOMPARE(rows_made.cells(), cellwise.cells());
    QCOMPARE(rows_made.model().columnCountRaw(), cellwise.model().columnCountRaw());
}

} // namespace

void TestColumnLookupOp::sameAsCellByCellWrites()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    QByteArrayList const keys {"a", "b", "c", "", "d"};
    QByteArrayList const texts {"x", "", "\xff\xfe", "caf\xc3\xa9", "yy", "\xe9t\xe9"};
    int const rows = 1 + random.bounded(12);
    int const cols = 2 + random.bounded(3);
    std::vector<QByteArrayList> grid(static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < cols; ++col)
            grid[std::size_t(row)] << (col == 0 ? keys[random.bounded(keys.size())]
                                                : texts[random.bounded(texts.size())]);
    }
    QStringList source_lines {"key|one|two"};
    for (int row = random.bounded(6); row > 0; --row)
        source_lines << QString::fromUtf8(keys[random.bounded(3)]) + "|s" + QString::number(row) + "|"
                + (random.bounded(2) ? QStringLiteral("\u00e9") : QString());
    auto source = FilledModel::make(source_lines);
    std::vector<int> const value_cols = random.bounded(2) ? std::vector<int> {1} : std::vector<int> {1, 2};
    int const value_col = 1 + random.bounded(cols + 1);
    QString const mismatch = random.bounded(2) ? QStringLiteral("-") : QString();
    int const header_rows = int(random.bounded(2));
    bool const insert = random.bounded(2);
    // A column other than the keys' hidden (none: 0); the table stored
    // turned and shown turned back; empty columns shown after the table.
    int const hidden = int(random.bounded(3)) == 0 ? 1 + int(random.bounded(cols - 1)) : 0;
    bool const turned = random.bounded(3) == 0;
    int const buffer_cols = int(random.bounded(3));
    QByteArray csv;
    for (int line = 0; line < (turned ? cols : rows); ++line) {
        for (int field = 0; field < (turned ? rows : cols); ++field) {
            if (field > 0)
                csv += ',';
            csv += turned ? grid[std::size_t(field)][line] : grid[std::size_t(line)][field];
        }
        csv += '\n';
    }
    compareWithCellByCell(csv, rows, turned, buffer_cols, hidden, header_rows, *source, value_cols, value_col, mismatch,
                          insert, false);
}

// New columns after the table's end with empty columns between, and values
// written into the empty columns after the table, go in as rows made for
// the values, as the values written cell by cell (after the insert) leave
// the table, its undo and its redo: bytes that are not UTF-8 kept, the empty
// columns between kept, a last column that no value fills kept as that
// write keeps it (the table's own where the columns shown before it end
// with the table's).
void TestColumnLookupOp::columnsPastTheEnd_data()
{
    QTest::addColumn<QStringList>("source");
    QTest::addColumn<QList<int>>("value_cols");
    QTest::addColumn<int>("gap"); // empty columns between the table and the new ones
    QTest::addColumn<int>("buffer_cols");
    QTest::addColumn<int>("header_rows");
    QTest::addColumn<QString>("mismatch");
    QTest::addColumn<bool>("insert");
    QStringList const source {"key|one|two", "a|s1|\u00e9", "b|s2|", "q|s3|t"};
    QStringList const empty_second {"key|one|two", "a|s1|", "b|s2|"};
    QTest::newRow("one column, one between") << source << QList<int> {1} << 1 << 0 << 0 << QString() << true;
    QTest::newRow("one column, two between") << source << QList<int> {1} << 2 << 0 << 0 << QString() << true;
    QTest::newRow("two columns, three between, empty columns shown")
        << source << QList<int> {1, 2} << 3 << 2 << 0 << QString() << true;
    QTest::newRow("a header row and a mismatch text") << source << QList<int> {2, 1} << 2 << 1 << 1 << "-" << true;
    QTest::newRow("the last new column filled by no value")
        << empty_second << QList<int> {1, 2} << 2 << 0 << 0 << QString() << true;
    for (int buffer_cols : {1, 2, 4}) {
        QTest::newRow(qPrintable(QStringLiteral("no value in the last, %1 empty columns shown").arg(buffer_cols)))
            << empty_second << QList<int> {1, 2} << 1 << buffer_cols << 0 << QString() << true;
        QTest::newRow(qPrintable(
            QStringLiteral("written after the table, no value in the last, %1 empty columns shown").arg(buffer_cols)))
            << empty_second << QList<int> {1, 2} << 0 << buffer_cols << 0 << QString() << false;
    }
}

void TestColumnLookupOp::columnsPastTheEnd()
{
    QFETCH(QStringList, source);
    QFETCH(QList<int>, value_cols);
    QFETCH(int, gap);
    QFETCH(int, buffer_cols);
    QFETCH(int, header_rows);
    QFETCH(QString, mismatch);
    QFETCH(bool, insert);
    // Three columns; keys that match, one that does not, and bytes that are
    // not UTF-8 beside them.
    QByteArray const csv("a,\xff\xfe,x\nb,caf\xc3\xa9,\nz,\xe9t\xe9,yy\nq,,\xff\n");
    auto const model = FilledModel::make(source);
    compareWithCellByCell(csv, 4, false, buffer_cols, 0, header_rows, *model,
                          std::vector<int>(value_cols.begin(), value_cols.end()), 3 + gap, mismatch, insert, true);
}

void TestColumnLookupOp::cleanup()
{
    MemoryGuard::setAvailableBytesForTesting(-1);
    MsgBox::setAnswerer({});
}

// Destination "key,val" rows a/x, b/y, c/z, d/w unless a row names its own;
// source rows key/one/two, then a/1/p, b/2/q, a/3/r, e/9/s.
void TestColumnLookupOp::lookup_data()
{
    QTest::addColumn<QByteArray>("destination");
    QTest::addColumn<int>("source_key");
    QTest::addColumn<QList<int>>("source_values");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("insert");
    QTest::addColumn<QString>("mismatch");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QStringList>("cells");
    QByteArray const usual("key,val\na,x\nb,y\nc,z\nd,w\n");
    QByteArray const gaps("h,val\na,x\nc,z\n,u\nb,y\n");
    QStringList const unchanged {"key|val", "a|x", "b|y", "c|z", "d|w"};
    QTest::newRow("last repeat of a key wins, unknown key left alone")
        << usual << 0 << QList<int> {1} << 0 << 1 << false << "" << 1
        << QStringList {"key|one", "a|3", "b|2", "c|z", "d|w"};
    QTest::newRow("insert two columns") << usual << 0 << QList<int> {1, 2} << 0 << 1 << true << "" << 1
                                        << QStringList {"key|one|two|val", "a|3|r|x", "b|2|q|y", "c|||z", "d|||w"};
    QTest::newRow("mismatch text for keys the source lacks")
        << usual << 0 << QList<int> {1} << 0 << 1 << false << "-" << 1
        << QStringList {"key|one", "a|3", "b|2", "c|-", "d|-"};
    QTest::newRow("no match, no step") << usual << 2 << QList<int> {1} << 0 << 1 << false << "" << 0 << unchanged;
    QTest::newRow("source column out of range")
        << usual << 0 << QList<int> {7} << 0 << 1 << false << "" << 0 << unchanged;
    QTest::newRow("concealed source column")
        << usual << 0 << QList<int> {-1} << 0 << 1 << false << "" << 0 << unchanged;
    QTest::newRow("no value column") << usual << 0 << QList<int> {} << 0 << 1 << false << "" << 0 << unchanged;
    QTest::newRow("negative destination key")
        << usual << 0 << QList<int> {1} << -1 << 1 << false << "" << 0 << unchanged;
    QTest::newRow("header rows take part") << QByteArray("key,val\nb,y\n") << 0 << QList<int> {1, 2} << 0 << 1 << false
                                           << "" << 1 << QStringList {"key|one|two", "b|2|q"};
    QTest::newRow("rows between matches keep their text") << gaps << 0 << QList<int> {1} << 0 << 1 << false << "" << 1
                                                          << QStringList {"h|val", "a|3", "c|z", "|u", "b|2"};
    QTest::newRow("rows between matches stay empty in new columns")
        << gaps << 0 << QList<int> {1} << 0 << 1 << true << "" << 1
        << QStringList {"h||val", "a|3|x", "c||z", "||u", "b|2|y"};
    QTest::newRow("mismatch text skips empty keys and the header row")
        << QByteArray("h,val\nzz,x\na,y\n,u\n") << 0 << QList<int> {1, 2} << 0 << 1 << true << "?" << 1
        << QStringList {"h|||val", "zz|?|?|x", "a|3|r|y", "|||u"};
    QTest::newRow("mismatch text alone makes a step") << QByteArray("h,val\nzz,x\n") << 0 << QList<int> {1} << 0 << 1
                                                      << false << "-" << 1 << QStringList {"h|val", "zz|-"};
}

void TestColumnLookupOp::lookup()
{
    QFETCH(QByteArray, destination);
    QFETCH(int, source_key);
    QFETCH(QList<int>, source_values);
    QFETCH(int, key);
    QFETCH(int, value);
    QFETCH(bool, insert);
    QFETCH(QString, mismatch);
    QFETCH(int, steps);
    QFETCH(QStringList, cells);
    TableOpsFixture f;
    QVERIFY(f.load(destination));
    f.view().setNumberOfHeaderRows(1, false);
    auto source = FilledModel::make({"key|one|two", "a|1|p", "b|2|q", "a|3|r", "e|9|s"});
    std::vector<int> const values(source_values.begin(), source_values.end());
    CHECK_ONE_STEP(f, steps, f.view().columnLookup(source.get(), source_key, values, key, value, insert, mismatch));
    QCOMPARE(f.cells(), cells);
}

// The source's stored text, not the shortened text that the table shows.
void TestColumnLookupOp::longSourceTextArrivesWhole()
{
    TableOpsFixture f;
    QVERIFY(f.load("key,val\na,x\n"));
    QString const long_text = QString(4999, QLatin1Char('v')) + QLatin1Char('!');
    auto source = FilledModel::make({"key|val", "a|" + long_text});
    CHECK_ONE_STEP(f, 1, f.view().columnLookup(source.get(), 0, {1}, 0, 1, false, QString()));
    QCOMPARE(f.cell(1, 1).size(), 5000);
    QCOMPARE(f.cell(1, 1), long_text);
}

// A read-only source, read from its file a batch of rows at a time, joins
// what the same rows joined from an editable table, as it shows them.
void TestColumnLookupOp::readOnlySource_data()
{
    QTest::addColumn<QList<int>>("order"); // the stored rows as shown; empty: file order
    QTest::newRow("file order") << QList<int> {};
    QTest::newRow("sorted rows") << QList<int> {0, 4, 3, 2, 1, 5};
}

void TestColumnLookupOp::readOnlySource()
{
    QFETCH(QList<int>, order);
    QStringList const stored {"key|one|two", "a|1|p", "b|2|\"q,\"\"x\"\"\"", "a|3|r", "e|9|s", "c|4|"};
    QStringList shown = stored;
    for (int i = 0; i < order.size(); ++i)
        shown[i] = stored[order[i]];
    QTemporaryDir dir;
    QString const path = dir.filePath(QStringLiteral("source.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    for (QString const& row : stored)
        file.write(QString(row).replace(QLatin1Char('|'), QLatin1Char(',')).toUtf8() + "\n");
    file.close();
    TableModel source(false);
    source.loadCSV(path, false, true, QStringLiteral(","), QStringLiteral(","), EncodingType::UTF_8,
                   ParsingStandard::RFC_4180);
    QVERIFY(source.tableData.isReadOnly());
    if (!order.isEmpty()) {
        auto* container = static_cast<ReadOnlyDataContainer*>(source.tableData.getDataContainer());
        QVERIFY(container->setRowViewOrder(std::vector<int>(order.begin(), order.end())));
    }
    QStringList editable_rows;
    for (QString const& row : shown)
        editable_rows << QString(row).replace(QStringLiteral("\"q,\"\"x\"\"\""), QStringLiteral("q,\"x\""));
    auto editable = FilledModel::make(editable_rows);

    QByteArray const destination("key,val\na,x\nb,y\nc,z\nd,w\n");
    TableOpsFixture expected;
    QVERIFY(expected.load(destination));
    expected.view().columnLookup(editable.get(), 0, {1, 2}, 0, 1, true, QStringLiteral("-"));
    TableOpsFixture f;
    QVERIFY(f.load(destination));
    CHECK_ONE_STEP(f, 1, f.view().columnLookup(&source, 0, {1, 2}, 0, 1, true, QStringLiteral("-")));
    QCOMPARE(f.cells(), expected.cells());
    QCOMPARE(f.cell(2, 2), QStringLiteral("q,\"x\""));
}

// A lookup whose keys or values would not fit in the memory the program can
// be given is refused with the memory message and writes nothing: in a memory
// cgroup the system would end the program instead. Weighed before the source
// is read (many keys), and as its keys and values come (long texts, which
// their number does not tell). With room to spare the same lookup goes
// through.
void TestColumnLookupOp::refusedWhenItCannotFit_data()
{
    QTest::addColumn<QStringList>("source");
    QStringList many {"key|val"};
    for (int i = 0; i < 300; ++i)
        many << QStringLiteral("k%1|%1").arg(i);
    many << "a|found";
    QString const long_text(10000, QLatin1Char('w'));
    QTest::newRow("many keys") << many;
    QTest::newRow("long keys") << QStringList {"key|val", long_text + "|1", "a|found"};
    QTest::newRow("long values") << QStringList {"key|val", "b|1", "a|" + long_text};
}

void TestColumnLookupOp::refusedWhenItCannotFit()
{
    QFETCH(QStringList, source);
    TableOpsFixture f;
    QVERIFY(f.load("key,val\na,x\nc,z\n"));
    QStringList const before = f.cells();
    auto model = FilledModel::make(source);
    QStringList told;
    MsgBox::setAnswerer([&told](MsgBox& box) {
        told << box.text();
        return box.button(QMessageBox::Ok);
    });

    MemoryGuard::setAvailableBytesForTesting(16 * 1024);
    CHECK_ONE_STEP(f, 0, f.view().columnLookup(model.get(), 0, {1}, 0, 1, true, QString()));
    QCOMPARE(f.cells(), before);
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.front().startsWith(QStringLiteral("Not enough memory")), qPrintable(told.front()));
    QVERIFY(told.front().contains(QStringLiteral("Nothing was changed.")));

    MemoryGuard::setAvailableBytesForTesting(-1);
    CHECK_ONE_STEP(f, 1, f.view().columnLookup(model.get(), 0, {1}, 0, 1, true, QString()));
    QCOMPARE(f.cell(1, 1), source.back().section(QLatin1Char('|'), 1));
    QCOMPARE(told.size(), 1);
}

QTEST_MAIN(TestColumnLookupOp)
#include "tst_columnlookup.moc"
