#include <QtCore/QTemporaryDir>
#include <QtGui/QUndoStack>
#include <QtTest/QTest>

#include "backgrounddisposal.h"
#include "modeltestaccess.h"
#include "removecommands.h"
#include "undotestutil.h"

using namespace UndoTest;

namespace {

// The original raw position of every stored row (rows) or column, read from
// the "r<row>c<col>" texts of a grid table.
QString survivingLines(TableModel const& model, bool rows)
{
    QStringList out;
    int const count = rows ? model.rowCountRaw() : model.columnCountRaw();
    for (int i = 0; i < count; ++i) {
        const QString text =
            rows ? model.tableData.getValueRaw(i, 0).toString() : model.tableData.getValueRaw(0, i).toString();
        const qsizetype c = text.indexOf(QLatin1Char('c'));
        out << (rows ? text.mid(1, c - 1) : text.mid(c + 1));
    }
    return out.join(QLatin1Char(' '));
}

QByteArray savedBytes(TableModel& model, QString const& path)
{
    if (!model.saveCSV(path, false, false))
        return QByteArrayLiteral("<save failed>");
    return readFile(path);
}

} // namespace

// Every test pushes one command on a stack, then undoes and redoes it: undo
// must bring back the snapshot from before the push, and redo the one after.
class TestRemove : public QObject {
    Q_OBJECT

private slots:
    void removeLines_data();
    void removeLines();
    void listFormWithSelectClearLeavesSelection();
    void bufferLinesAreNotStoredByUndo();
    void hiddenLinesFollowTheRemoval();
    void filterOnRemovedLineIsDroppedAndComesBack();
    void filterExceptionsFollowTheRemoval();
    void undoRestoresExactBytes_data();
    void undoRestoresExactBytes();
    void droppedStepFreedBesideTheWindow_data();
    void droppedStepFreedBesideTheWindow();
};

void TestRemove::removeLines_data()
{
    QTest::addColumn<bool>("rows");
    QTest::addColumn<int>("num_rows");
    QTest::addColumn<int>("num_cols");
    QTest::addColumn<QString>("hidden"); // raw rows (rows) or columns hidden first
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("surviving"); // original raw positions left
    QTest::addColumn<QString>("selected_after");
    QTest::addColumn<QString>("hidden_after");

    QTest::newRow("rows 2, 3 and 7; main cell on 7") << true << 10 << 5 << ""
                                                     << "c2.0 c3.0 c7.4*"
                                                     << "0 1 4 5 6 8 9"
                                                     << "c2.4 c5.4*"
                                                     << "";
    QTest::newRow("last two rows") << true << 10 << 5 << ""
                                   << "c8.1 c9.1*"
                                   << "0 1 2 3 4 5 6 7"
                                   << "c7.1*"
                                   << "";
    QTest::newRow("whole rows") << true << 6 << 4 << ""
                                << "r1.0*2 r2.0"
                                << "0 3 4 5"
                                << "c1.2*"
                                << "";
    QTest::newRow("column from row 3 keeps the hidden row") << true << 8 << 4 << "5"
                                                            << "k3.1*0"
                                                            << "0 1 2 5"
                                                            << "c2.1*"
                                                            << "3";
    QTest::newRow("a cell and a block from row 6") << true << 8 << 4 << ""
                                                   << "c1.2* t6.1"
                                                   << "0 2 3 4 5"
                                                   << "c1.2* c4.2"
                                                   << "";
    QTest::newRow("a row below a hidden row") << true << 8 << 4 << "2"
                                              << "c4.3*"
                                              << "0 1 2 3 4 6 7"
                                              << "c4.3*"
                                              << "2";
    QTest::newRow("columns 1 and 3") << false << 4 << 6 << ""
                                     << "c0.1 c2.3*"
                                     << "0 2 4 5"
                                     << "c2.1 c2.2*"
                                     << "";
    QTest::newRow("row from column 2 keeps the hidden column") << false << 4 << 6 << "4"
                                                               << "r1.2*1"
                                                               << "0 1 4"
                                                               << "c1.1*"
                                                               << "2";
    QTest::newRow("every column") << false << 3 << 4 << ""
                                  << "r0.0*1"
                                  << ""
                                  << "c0.0*"
                                  << "";
}

void TestRemove::removeLines()
{
    QFETCH(bool, rows);
    QFETCH(int, num_rows);
    QFETCH(int, num_cols);
    QFETCH(QString, hidden);
    QFETCH(QString, selection);
    QFETCH(QString, surviving);
    QFETCH(QString, selected_after);
    QFETCH(QString, hidden_after);

    auto model = grid(num_rows, num_cols);
    if (rows)
        model->setAndApplyHiddenRowsList(toInts(hidden));
    else
        model->setAndApplyHiddenColsList(toInts(hidden));
    model->row_sort_data = row_sorted;
    model->col_sort_data = col_sorted;
    select(*model, selection);

    TableUndoCommand* command = rows
        ? static_cast<TableUndoCommand*>(new RemoveRowsCommand(model.get(), model->selection, 1, true))
        : new RemoveColsCommand(model.get(), model->selection, 1, true);
    QCOMPARE(command->text(), rows ? QStringLiteral("RemoveRowsCommand") : QStringLiteral("RemoveColsCommand"));
    roundTrip(*model, command);
    if (QTest::currentTestFailed())
        return;

    // The state after redo.
    QCOMPARE(survivingLines(*model, rows), surviving);
    QCOMPARE(formatRanges(model->selection), selected_after);
    QCOMPARE(formatList(rows ? access(*model).hidden_rows() : access(*model).hidden_cols()), hidden_after);
    QCOMPARE(formatSort(model->row_sort_data), QStringLiteral("2/1/-1"));
    QCOMPARE(formatSort(model->col_sort_data), QStringLiteral("2/0/-1"));
}

void TestRemove::listFormWithSelectClearLeavesSelection()
{
    auto model = grid(8, 4);
    select(*model, "c6.2*");
    const QStringList after = roundTrip(*model, new RemoveRowsCommand(model.get(), model->selection, {1, 4, 5}, false));
    QCOMPARE(survivingLines(*model, true), QStringLiteral("0 2 3 6 7"));
    QCOMPARE(formatRanges(model->selection), QStringLiteral("c6.2*"));
    Q_UNUSED(after)
}

// Rows shown below the data have nothing stored. Were they kept, undo would
// store them as empty rows and the file would gain blank lines: the undo
// snapshot (which holds the stored size) must be the one from before.
void TestRemove::bufferLinesAreNotStoredByUndo()
{
    for (bool const rows : {true, false}) {
        auto model = grid(6, 3);
        model->setNumBufferRows(3);
        model->setNumBufferCols(3);
        select(*model, rows ? "c4.0 c5.0 c6.0 c7.0*" : "c0.1 c0.2 c0.3 c0.4*");
        model->enforceTableSize();
        roundTrip(*model,
                  rows ? static_cast<TableUndoCommand*>(new RemoveRowsCommand(model.get(), model->selection, 1, true))
                       : new RemoveColsCommand(model.get(), model->selection, 1, true));
        QCOMPARE(model->rowCountRaw(), rows ? 4 : 6);
        QCOMPARE(model->columnCountRaw(), rows ? 3 : 1);
        QCOMPARE(survivingLines(*model, rows), rows ? QStringLiteral("0 1 2 3") : QStringLiteral("0"));
    }
}

// The hidden list holds raw rows: it must follow the rows that move up, so
// that a later re-evaluation hides the same row and not its new neighbour.
void TestRemove::hiddenLinesFollowTheRemoval()
{
    auto model = grid(8, 4);
    model->setAndApplyHiddenRowsList({6});
    select(*model, "c2.0 c3.0*");
    QUndoStack stack;
    push(stack, new RemoveRowsCommand(model.get(), model->selection, 1, true));
    QCOMPARE(formatList(access(*model).hidden_rows()), QStringLiteral("4"));
    QCOMPARE(model->tableData.getValueRaw(4, 0).toString(), QStringLiteral("r6c0"));

    model->setAndApplyFilterList({});
    std::vector<int> concealed;
    model->tableData.getConcealedRowsRaw(concealed, false);
    QCOMPARE(formatList(concealed), QStringLiteral("4"));

    stack.undo();
    QCOMPARE(formatList(access(*model).hidden_rows()), QStringLiteral("6"));
    concealed.clear();
    model->tableData.getConcealedRowsRaw(concealed, false);
    QCOMPARE(formatList(concealed), QStringLiteral("6"));
}

// A filter on a removed column goes, and what it concealed is shown; a filter
// on a later column moves with it. Undo brings the filter and its effect back.
void TestRemove::filterOnRemovedLineIsDroppedAndComesBack()
{
    auto model = grid(8, 5);
    model->setAndApplyFilterList(
        {filter(RangeType::COLUMN, 3, QStringLiteral("!r4c3")), filter(RangeType::COLUMN, 4, QStringLiteral("!r6c4"))});
    select(*model, "c1.3*");
    const QStringList before = snapshot(*model);
    QVERIFY(before.contains(QStringLiteral("concealed rows 4 6")));

    const QStringList after = roundTrip(*model, new RemoveColsCommand(model.get(), model->selection, 1, true));
    QVERIFY(after.contains(QStringLiteral("filters k3='!r6c4' except[]")));
    QVERIFY(after.contains(QStringLiteral("concealed rows 6")));
    QCOMPARE(survivingLines(*model, false), QStringLiteral("0 1 2 4"));
}

// The rows a column filter keeps shown although they fail it are raw rows: a
// removal above them moves them up, so that re-applying the filters still
// shows the same rows.
void TestRemove::filterExceptionsFollowTheRemoval()
{
    auto model = grid(8, 4);
    FilterData kept = filter(RangeType::COLUMN, 2, QStringLiteral("!r5c2"));
    kept.violation_list = {5};
    model->setAndApplyFilterList({kept});
    select(*model, "c1.0 c2.0*");
    const QStringList after = roundTrip(*model, new RemoveRowsCommand(model.get(), model->selection, 1, true));
    QVERIFY(after.contains(QStringLiteral("filters k2='!r5c2' except[3]")));

    model->setAndApplyFilterList(model->filter_list);
    std::vector<int> concealed;
    model->tableData.getConcealedRowsRaw(concealed, false);
    QCOMPARE(formatList(concealed), QString());
}

void TestRemove::undoRestoresExactBytes_data()
{
    QTest::addColumn<bool>("transpose");
    QTest::addColumn<bool>("rows");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QByteArray>("removed"); // the file after redo

    QTest::newRow("rows") << false << true << "c1.0 c3.1*"
                          << QByteArray("a,b,c\n\"x \"\"y\"\"\",\"1\n2\",\n\xc3\xa9t\xc3\xa9,\xe2\x82\xac,\n");
    QTest::newRow("columns") << false << false << "c0.1*"
                             << QByteArray("a,c\n\"q,r\",z\n\"x \"\"y\"\"\",\ns,\n\xc3\xa9t\xc3\xa9,\n");
    // A transposed table saves transposed; its rows are the stored columns.
    QTest::newRow("transposed rows") << true << true << "c1.0*"
                                     << QByteArray("a,\"q,r\",\"x \"\"y\"\"\",s,\xc3\xa9t\xc3\xa9\nc,z,,,\n");
    QTest::newRow("transposed columns") << true << false << "c0.1 c0.3*"
                                        << QByteArray(
                                               "a,\"x \"\"y\"\"\",\xc3\xa9t\xc3\xa9\nb,\"1\n2\",\xe2\x82\xac\nc,,\n");
}

// Quoted cells, a cell with a line break, a short row and multi-byte text
// all come back as they were stored.
void TestRemove::undoRestoresExactBytes()
{
    QFETCH(bool, transpose);
    QFETCH(bool, rows);
    QFETCH(QString, selection);
    QFETCH(QByteArray, removed);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray file = "a,b,c\n\"q,r\",,z\n\"x \"\"y\"\"\",\"1\n2\",\ns\n\xc3\xa9t\xc3\xa9,\xe2\x82\xac,\n";
    auto model = loadFile(dir.filePath(QStringLiteral("t.csv")), file);
    QVERIFY(model);
    if (transpose)
        model->toggleTranspose();
    const QByteArray loaded = savedBytes(*model, dir.filePath(QStringLiteral("before.csv")));
    select(*model, selection);

    QUndoStack stack;
    TableUndoCommand* command = rows
        ? static_cast<TableUndoCommand*>(new RemoveRowsCommand(model.get(), model->selection, 1, true))
        : new RemoveColsCommand(model.get(), model->selection, 1, true);
    push(stack, command);
    QCOMPARE(savedBytes(*model, dir.filePath(QStringLiteral("redo.csv"))), removed);
    stack.undo();
    QCOMPARE(savedBytes(*model, dir.filePath(QStringLiteral("undo.csv"))), loaded);
    stack.redo();
    QCOMPARE(savedBytes(*model, dir.filePath(QStringLiteral("redo2.csv"))), removed);
}

void TestRemove::droppedStepFreedBesideTheWindow_data()
{
    QTest::addColumn<bool>("rows");
    QTest::addColumn<QString>("how");
    for (bool const rows : {true, false}) {
        QString const lines = rows ? QStringLiteral("rows") : QStringLiteral("columns");
        // The stack goes with its table when the table's tab closes.
        QTest::newRow(qPrintable(lines + QStringLiteral(", stack cleared"))) << rows << QStringLiteral("cleared");
        QTest::newRow(qPrintable(lines + QStringLiteral(", beyond the undo limit"))) << rows << QStringLiteral("limit");
    }
    // Undone, a removal of rows has put its rows back and holds none; the
    // copies of removed columns stay with the step.
    QTest::newRow("columns, new edit after its undo") << false << QStringLiteral("new edit");
}

// A removal holds the lines it took out of the table for its undo: the stored
// rows themselves, or copies of the removed columns. When the step goes (its
// tab closed, a new edit after its undo, the undo limit), they are freed
// beside the window, as the table's own rows are when its tab closes: a
// large table's take a while to free.
void TestRemove::droppedStepFreedBesideTheWindow()
{
    QFETCH(bool, rows);
    QFETCH(QString, how);
    auto model = grid(40, 6);
    QUndoStack stack;
    if (how == QLatin1String("limit"))
        stack.setUndoLimit(1);
    auto removal = [&](QString const& selection) -> TableUndoCommand* {
        select(*model, selection);
        if (rows)
            return new RemoveRowsCommand(model.get(), model->selection, 1, true);
        return new RemoveColsCommand(model.get(), model->selection, 1, true);
    };
    QVERIFY(push(stack, removal(rows ? QStringLiteral("c3.0* c7.2") : QStringLiteral("c0.1* c2.4"))));
    QString const after_first = survivingLines(*model, rows);
    BackgroundDisposal::waitUntilDone();
    std::int64_t const before = BackgroundDisposal::disposedCount();

    QString expected = after_first;
    if (how == QLatin1String("cleared")) {
        stack.clear();
    } else {
        if (how == QLatin1String("new edit"))
            stack.undo();
        QVERIFY(push(stack, removal(QStringLiteral("c0.0*"))));
        QCOMPARE(stack.count(), 1);
        expected = survivingLines(*model, rows);
    }
    BackgroundDisposal::waitUntilDone();
    QCOMPARE(BackgroundDisposal::disposedCount() - before, std::int64_t(1));
    QCOMPARE(survivingLines(*model, rows), expected);
    if (stack.count() > 0) {
        // The step left still undoes and redoes its removal.
        QString const done = survivingLines(*model, rows);
        stack.undo();
        QCOMPARE(survivingLines(*model, rows),
                 how == QLatin1String("limit") ? after_first : QStringLiteral("0 1 2 3 4 5"));
        stack.redo();
        QCOMPARE(survivingLines(*model, rows), done);
    }
}

QTEST_GUILESS_MAIN(TestRemove)
#include "tst_remove.moc"
