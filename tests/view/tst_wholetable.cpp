#include <QtTest/QtTest>

#include "tableopsfixture.h"

// Edits of the whole table selected as Select All selects it (emptying,
// case changes, trimming, series): the cells they leave, that undo and redo
// move exactly between the tables before and after, that they end as the
// same edit of the same cells selected as a block does, and that a save
// after the undo writes the file as it was.
class TestWholeTableEdits : public QObject {
    Q_OBJECT

private slots:
    void wholeTable_data();
    void wholeTable();
    void unchangedTableKeepsEveryRow();
    void manyRows_data();
    void manyRows();
};

namespace {

// Quoted cells with the delimiter, quotes and a line break, empty cells, a
// short row, leading and trailing spaces and a non-ASCII letter.
const QByteArray whole_table_file = "id,name,note\n"
                                    "1,\"Smith, Ann\",  padded  \n"
                                    "2,\"two\nlines\",\"say \"\"hi\"\"\"\n"
                                    ",,\n"
                                    "4,\u00e9t\u00e9\n"
                                    "5, x ,last\n";
// The same as a save writes it: the short row filled up to the column count.
const QByteArray whole_table_saved = QByteArray(whole_table_file).replace("\u00e9t\u00e9\n", "\u00e9t\u00e9,\n");

void runWholeTableEdit(TableView& view, QString const& op)
{
    if (op == QLatin1String("delete"))
        view.deleteCells();
    else if (op == QLatin1String("upper"))
        view.upperCase();
    else if (op == QLatin1String("lower"))
        view.lowerCase();
    else if (op == QLatin1String("trim"))
        view.trimSelectedCells();
    else if (op == QLatin1String("series"))
        view.fillSelectedCellsWithSeries(QStringLiteral("1 1"), false, false);
    else if (op == QLatin1String("series list"))
        view.fillSelectedCellsWithSeries(QStringLiteral("x y"), false, false);
    else if (op == QLatin1String("prepend series"))
        view.fillSelectedCellsWithSeries(QStringLiteral("10 5"), true, false);
    else
        QFAIL(qPrintable(QStringLiteral("unknown edit ") + op));
}

// What the edit makes of the k-th cell of the walk (row by row over the
// shown cells) holding text; a null result leaves the cell as it is.
QString expectedWholeTableText(QString const& op, qint64 k, QString const& text)
{
    if (op == QLatin1String("delete"))
        return QStringLiteral("");
    if (op == QLatin1String("upper"))
        return text.toUpper();
    if (op == QLatin1String("lower"))
        return text.toLower();
    if (op == QLatin1String("trim"))
        return text.trimmed();
    if (op == QLatin1String("series"))
        return QString::number(k + 1);
    if (op == QLatin1String("series list"))
        return k == 0 ? QStringLiteral("x") : (k == 1 ? QStringLiteral("y") : QString());
    if (op == QLatin1String("prepend series"))
        return QString::number(10 + 5 * k) + text;
    return QString();
}

// The stored cells the edit should leave: every cell of a shown row and
// shown column rewritten, the concealed ones as they were.
QStringList expectedWholeTableCells(TableModel const& model, QString const& op)
{
    QStringList lines;
    qint64 k = 0;
    for (int row = 0; row < model.rowCountRaw(); ++row) {
        bool const row_shown = !model.tableData.isRowConcealed(row, false);
        QStringList cells;
        for (int col = 0; col < model.columnCountRaw(); ++col) {
            QString text = model.tableData.getValueRaw(row, col).toString();
            if (row_shown && !model.tableData.isColConcealed(col, false)) {
                const QString after = expectedWholeTableText(op, k++, text);
                if (!after.isNull())
                    text = after;
            }
            cells << text;
        }
        lines << cells.join(QLatin1Char('|'));
    }
    return lines;
}

// Prepares the loaded table as the setup names.
void prepareWholeTable(TableOpsFixture& fx, QString const& setup)
{
    if (setup == QLatin1String("header row")) {
        fx.view().setNumberOfHeaderRows(1, false);
    } else if (setup == QLatin1String("hidden rows")) {
        fx.model().setAndApplyHiddenRowsList({1, 3});
    } else if (setup == QLatin1String("hidden column")) {
        fx.model().setAndApplyHiddenColsList({1});
    } else if (setup == QLatin1String("filtered")) {
        fx.filterColumn(2, QStringLiteral("#a"));
    } else if (setup == QLatin1String("buffer lines")) {
        fx.view().setNumBufferRows(3);
        fx.view().setNumBufferCols(2);
    }
}

} // namespace

void TestWholeTableEdits::wholeTable_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("setup");
    const QStringList ops {QStringLiteral("delete"),        QStringLiteral("upper"),  QStringLiteral("lower"),
                           QStringLiteral("trim"),          QStringLiteral("series"), QStringLiteral("series list"),
                           QStringLiteral("prepend series")};
    const QStringList setups {QStringLiteral("plain"),       QStringLiteral("header row"),
                              QStringLiteral("hidden rows"), QStringLiteral("hidden column"),
                              QStringLiteral("filtered"),    QStringLiteral("buffer lines")};
    for (QString const& op : ops) {
        for (QString const& setup : setups)
            QTest::newRow(qPrintable(op + QStringLiteral(", ") + setup)) << op << setup;
    }
}

void TestWholeTableEdits::wholeTable()
{
    QFETCH(QString, op);
    QFETCH(QString, setup);

    // The same edit of the same cells selected as a block, whose cells are
    // written one by one: what the whole table must end as.
    TableOpsFixture block;
    QVERIFY(block.load(whole_table_file));
    prepareWholeTable(block, setup);
    block.select(QStringLiteral("t0.0-%1.%2*0.0")
                     .arg(block.model().rowCountModel() - 1)
                     .arg(block.model().columnCountModel() - 1));
    runWholeTableEdit(block.view(), op);

    TableOpsFixture fx;
    QVERIFY(fx.load(whole_table_file));
    prepareWholeTable(fx, setup);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray saved_before = ViewTestUtil::savedBytes(fx.model(), dir.filePath(QStringLiteral("before.csv")));
    const QStringList expected = expectedWholeTableCells(fx.model(), op);
    fx.view().selectEntireTable();

    CHECK_ONE_STEP(fx, 1, runWholeTableEdit(fx.view(), op));
    // The step that went row by row, not cell by cell.
    QCOMPARE(fx.stack().command(fx.stack().count() - 1)->text(), QStringLiteral("RewriteRowsCommand"));
    QCOMPARE(fx.cells(), expected);
    QCOMPARE(fx.cells(), block.cells());
    QCOMPARE(fx.model().rowCountRaw(), block.model().rowCountRaw());
    QCOMPARE(fx.model().columnCountRaw(), block.model().columnCountRaw());
    QCOMPARE(ViewTestUtil::savedBytes(fx.model(), dir.filePath(QStringLiteral("after.csv"))),
             ViewTestUtil::savedBytes(block.model(), dir.filePath(QStringLiteral("block.csv"))));

    fx.view().undo();
    QCOMPARE(ViewTestUtil::savedBytes(fx.model(), dir.filePath(QStringLiteral("undone.csv"))), saved_before);
    if (setup == QLatin1String("plain"))
        QCOMPARE(saved_before, whole_table_saved);
    fx.view().redo();
    QCOMPARE(fx.cells(), expected);
}

void TestWholeTableEdits::unchangedTableKeepsEveryRow()
{
    // Nothing to trim: still one step, and undo and redo leave every cell.
    TableOpsFixture fx;
    QVERIFY(fx.load("a,b\nc,\"d e\"\n"));
    const QStringList before = fx.cells();
    fx.view().selectEntireTable();
    CHECK_ONE_STEP(fx, 1, fx.view().trimSelectedCells());
    QCOMPARE(fx.cells(), before);
}

void TestWholeTableEdits::manyRows_data()
{
    QTest::addColumn<QString>("op");
    QTest::newRow("upper") << QStringLiteral("upper");
    QTest::newRow("trim") << QStringLiteral("trim");
    QTest::newRow("series") << QStringLiteral("series");
}

void TestWholeTableEdits::manyRows()
{
    // Enough rows for the kept bytes to fill several blocks, some rows
    // changing the lengths of their cells and some not.
    QFETCH(QString, op);
    QByteArray file;
    for (int row = 0; row < 3000; ++row) {
        file += QByteArray::number(row) + ",name " + QByteArray::number(row % 7) + ","
            + (row % 3 == 0 ? QByteArray(" spaced ") : QByteArray("plain")) + "\n";
    }
    TableOpsFixture block;
    QVERIFY(block.load(file));
    block.select(QStringLiteral("t0.0-2999.2*0.0"));
    runWholeTableEdit(block.view(), op);

    TableOpsFixture fx;
    QVERIFY(fx.load(file));
    const QStringList expected = expectedWholeTableCells(fx.model(), op);
    fx.view().selectEntireTable();
    CHECK_ONE_STEP(fx, 1, runWholeTableEdit(fx.view(), op));
    QCOMPARE(fx.cells(), expected);
    QCOMPARE(fx.cells(), block.cells());
    fx.view().undo();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QCOMPARE(ViewTestUtil::savedBytes(fx.model(), dir.filePath(QStringLiteral("undone.csv"))), file);
}

QTEST_MAIN(TestWholeTableEdits)
#include "tst_wholetable.moc"
