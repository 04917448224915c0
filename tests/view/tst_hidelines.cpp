/*
 * Checks hiding and showing of rows and columns through the view's operations, comparing the
 * resulting hidden lists, the number of rows left in the model and the undo steps. A table-driven
 * test loads a small CSV, applies a setup of hidden lines, header lines or filters, selects and
 * runs one named operation. Further tests cover a filter taken away afterwards, a table of 20,000
 * rows, and the memory figure an operation is weighed at against its real peak. Selections count
 * the rows and columns still shown (model indexes), while hidden lists count those of the whole
 * table (raw indexes).
 */
#include <QtTest/QtTest>

#include <malloc.h>

#include "modeltestaccess.h"
#include "peakresident.h"
#include "tableopssetup.h"
#include "weighedstep.h"

// Hiding and showing rows and columns: each operation installs one new
// hidden-row or hidden-column list as one undo step (hide-empty only when a
// line is empty), starting from the concealed lines or from the hidden list
// as each does.
class TestHideLines : public QObject {
    Q_OBJECT

private slots:
    // As usual in Qt Test, the _data slots supply the rows for the test of the same name. The
    // memory test comes last in the order of execution, after the tests on smaller tables.
    void operations_data();
    void operations();
    void filteredOutRowsStayHiddenWithoutTheirFilter();
    void manyRowsThroughWholeColumnSelections();
    void weighedFigureNearThePeak_data();
    void weighedFigureNearThePeak();
};

namespace {

// Maps an operation's name to the call on the view, so that data rows can carry it as text. QFAIL
// returns from the function it stands in, so this one has to be void; an unknown name marks the
// test as failed but ends only this helper.
void runHideShowOperation(TableView& view, QString const& op)
{
    if (op == QLatin1String("showAllRows"))
        view.showAllHiddenRows();
    else if (op == QLatin1String("showAllCols"))
        view.showAllHiddenColumns();
    else if (op == QLatin1String("hideSelectedRows"))
        view.hideSelectedRows();
    else if (op == QLatin1String("hideSelectedCols"))
        view.hideSelectedColumns();
    else if (op == QLatin1String("hideEmptyRows"))
        view.hideEmptyRows();
    else if (op == QLatin1String("hideEmptyCols"))
        view.hideEmptyColumns();
    else if (op == QLatin1String("showEmptyRows"))
        view.showEmptyRows();
    else if (op == QLatin1String("showEmptyCols"))
        view.showEmptyColumns();
    else if (op == QLatin1String("hideAllButRows"))
        view.hideAllButSelectedRows();
    else if (op == QLatin1String("hideAllButCols"))
        view.hideAllButSelectedColumns();
    else if (op == QLatin1String("showInSelectionRows"))
        view.showHiddenRowsInSelection();
    else if (op == QLatin1String("showInSelectionCols"))
        view.showHiddenColumnsInSelection();
    else
        QFAIL(qPrintable(QStringLiteral("unknown operation ") + op));
}

// The text in each row is its own raw row number: column(3) gives "0", "1" and "2" on three lines.
// No row is empty.
QByteArray column(int rows)
{
    QByteArray csv;
    for (int r = 0; r < rows; ++r)
        csv += QByteArray::number(r) + '\n';
    return csv;
}

} // namespace

void TestHideLines::operations_data()
{
    // The setup is a list of steps joined by semicolons, with line numbers joined by plus signs.
    // "filter:0=a" keeps the rows whose column 0 is a. The steps column is the expected number of
    // undo steps, and the hidden lists are expected in ascending order.
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QString>("hidden_rows");
    QTest::addColumn<QString>("hidden_cols");
    QTest::addColumn<int>("model_rows");

    const QByteArray abcd("a,1\nb,2\nc,3\nd,4\n");
    // The case with three header rows uses this table with raw row 1 hidden, so the selected model
    // rows 9 to 11 are raw rows 10 to 12. Afterwards 14 of the 20 rows are hidden, and the three
    // header rows and the three selected ones remain. Row 1 shows again, since it is a header row.
    const QByteArray twenty = column(20);
    const QByteArray ten = column(10);

    // Nothing hidden, no filter: a step that changes nothing.
    QTest::newRow("show empty rows, nothing hidden") << abcd << QString() << "c0.0*"
                                                     << "showEmptyRows" << 1 << ""
                                                     << "" << 4;
    QTest::newRow("show in selection, nothing hidden") << abcd << QString() << "t0.0-3.0*0.0"
                                                       << "showInSelectionRows" << 1 << ""
                                                       << "" << 4;
    QTest::newRow("show all rows, nothing hidden") << abcd << QString() << "c0.0*"
                                                   << "showAllRows" << 1 << ""
                                                   << "" << 4;

    // The rows a filter excludes join the selected ones.
    QTest::newRow("hide selected rows under a filter") << QByteArray("a,1\nb,2\na,3\nb,4\n") << "filter:0=a"
                                                       << "c0.0*"
                                                       << "hideSelectedRows" << 1 << "0 1 3"
                                                       << "" << 1;
    // A selected row after the stored ones is an empty row displayed for
    // typing into, not a row of the table: no list names it.
    QTest::newRow("hide selected rows: rows after the table are left out") << abcd << QString() << "c1.0* c6.0"
                                                                           << "hideSelectedRows" << 1 << "1"
                                                                           << "" << 3;
    // Raw row 3 is already hidden and model row 1 is raw row 1. The new list holds both and leaves
    // rows 0 and 2.
    QTest::newRow("hide selected rows adds to the hidden ones") << abcd << "hideRows:3"
                                                                << "c1.0*"
                                                                << "hideSelectedRows" << 1 << "1 3"
                                                                << "" << 2;

    // Header rows stay; the list from before (here a hidden header row) is
    // replaced.
    QTest::newRow("hide all but rows 10-12 under three header rows")
        << twenty << "headerRows:3;hideRows:1"
        << "t9.0-11.0*0.0"
        << "hideAllButRows" << 1 << "3 4 5 6 7 8 9 13 14 15 16 17 18 19"
        << "" << 6;
    // The selected cell is in the header row, which is kept anyway, so no data row counts as
    // selected and rows 1 to 9 all go.
    QTest::newRow("hide all but: no data row selected hides every data row")
        << ten << "headerRows:1"
        << "c0.0*"
        << "hideAllButRows" << 1 << "1 2 3 4 5 6 7 8 9"
        << "" << 1;
    // The filter conceals raw row 2. The whole-column selection covers just the rows shown, 0, 1
    // and 3, so row 2 counts as unselected and enters the hidden list.
    QTest::newRow("hide all but: filtered-out rows are not selected")
        << QByteArray("h,x\na,1\nb,2\na,3\n") << "headerRows:1;filter:0=a"
        << "k0.0*0"
        << "hideAllButRows" << 1 << "2"
        << "" << 3;

    // Raw rows 4-6 lie concealed between model rows 3 and 4.
    QTest::newRow("show in selection between model rows 3 and 5") << ten << "hideRows:4+5+6"
                                                                  << "t3.0-5.0*0.0"
                                                                  << "showInSelectionRows" << 1 << ""
                                                                  << "" << 10;
    // Hidden rows are shown when they lie between the first and last row of a run of selected
    // rows. Model row 3 alone has nothing between its ends, even though rows 4 to 6 follow it
    // directly.
    QTest::newRow("show in selection: a one-row run shows nothing") << ten << "hideRows:4+5+6"
                                                                    << "c3.0*"
                                                                    << "showInSelectionRows" << 1 << "4 5 6"
                                                                    << "" << 7;
    // With 0, 4 and 9 hidden, model rows 1 to 3 are raw rows 2, 3 and 5, and that run encloses row
    // 4. Model rows 5 and 6 are raw rows 7 and 8. Rows 0 and 9 lie outside both runs and stay
    // hidden.
    QTest::newRow("show in selection: rows outside the runs stay") << ten << "hideRows:0+4+9"
                                                                   << "c1.0* c2.0 c3.0 c5.0 c6.0"
                                                                   << "showInSelectionRows" << 1 << "0 9"
                                                                   << "" << 8;
    // Raw rows 3 and 6 are hidden: model row 5 is raw row 7.
    QTest::newRow("show in selection: overlapping ranges in any order make one run") << ten << "hideRows:3+6"
                                                                                     << "c5.0* t2.0-4.0 c3.0"
                                                                                     << "showInSelectionRows" << 1 << ""
                                                                                     << "" << 10;
    // Model rows 2 and 4 are raw rows 2 and 5. Model row 3 between them is not selected, so there
    // are two runs of one row each, and raw row 3 stays hidden although it lies between the two.
    QTest::newRow("show in selection: a row left out splits the runs") << ten << "hideRows:3+6"
                                                                       << "c2.0* c4.0"
                                                                       << "showInSelectionRows" << 1 << "3 6"
                                                                       << "" << 8;
    // The new list starts from all concealed rows, and that includes row 1, which only the filter
    // had excluded. The one-row run then shows nothing, so row 1 is written to the hidden list.
    QTest::newRow("show in selection: filtered-out rows become hidden") << QByteArray("a,1\nb,2\na,3\n") << "filter:0=a"
                                                                        << "c0.0*"
                                                                        << "showInSelectionRows" << 1 << "1"
                                                                        << "" << 2;

    // Zero steps are expected here: with no empty row to hide, the operation leaves the undo stack
    // alone.
    QTest::newRow("hide empty rows: none empty, no step") << abcd << QString() << "c0.0*"
                                                          << "hideEmptyRows" << 0 << ""
                                                          << "" << 4;
    // Emptiness disregards the header columns.
    QTest::newRow("hide empty rows: text only in a header column") << QByteArray("h,v\nx,\n,y\n") << "headerCols:1"
                                                                   << "c0.0*"
                                                                   << "hideEmptyRows" << 1 << "1"
                                                                   << "" << 2;
    // Row 1 has text only in the header column, so it counts as empty and is shown again. Row 2
    // has a y in a data column and stays hidden.
    QTest::newRow("show empty rows: text only in a header column")
        << QByteArray("h,v\nx,\n,y\n") << "headerCols:1;hideRows:1+2"
        << "c0.0*"
        << "showEmptyRows" << 1 << "2"
        << "" << 2;
    // Every row is hidden at first. The hidden list is emptied, but the filter still excludes the
    // row with b, so two of three rows show.
    QTest::newRow("show all rows: a filter still excludes")
        << QByteArray("a,1\nb,2\na,3\n") << "hideRows:0+1+2;filter:0=a"
        << "c0.0*"
        << "showAllRows" << 1 << ""
        << "" << 2;

    // Column twins.
    QTest::newRow("hide all but columns keeps header columns") << QByteArray("h,a,b,c\n1,2,3,4\n") << "headerCols:1"
                                                               << "k0.2*0"
                                                               << "hideAllButCols" << 1 << ""
                                                               << "1 3" << 2;
    // Selecting single cells is enough to hide their columns. The last value counts rows, so a
    // column operation leaves it at the number of CSV lines.
    QTest::newRow("hide selected columns") << QByteArray("a,b,c\n") << QString() << "c0.0* c0.2"
                                           << "hideSelectedCols" << 1 << ""
                                           << "0 2" << 1;
    // The table has columns 0 to 2; the selected column 5 lies after them and must not enter the
    // list.
    QTest::newRow("hide selected columns: columns after the table are left out")
        << QByteArray("a,b,c\n") << QString() << "c0.1* k0.5"
        << "hideSelectedCols" << 1 << ""
        << "1" << 1;
    // Column 3 was hidden before and column 1 is empty, so the list afterwards holds both.
    QTest::newRow("hide empty columns start from the hidden list") << QByteArray("a,,b,c\n1,,2,3\n") << "hideCols:3"
                                                                   << "c0.0*"
                                                                   << "hideEmptyCols" << 1 << ""
                                                                   << "1 3" << 2;
    // Columns 0 and 1 are hidden, but only column 1 is empty. It is shown and column 0 stays
    // hidden.
    QTest::newRow("show empty columns") << QByteArray("a,,b\n1,,2\n") << "hideCols:0+1"
                                        << "c0.0*"
                                        << "showEmptyCols" << 1 << ""
                                        << "0" << 2;
    // With columns 1 and 2 hidden, model columns 0 and 1 are raw columns 0 and 3. They form one
    // run that encloses both hidden columns.
    QTest::newRow("show columns in selection") << QByteArray("a,b,c,d\n") << "hideCols:1+2"
                                               << "c0.0* c0.1"
                                               << "showInSelectionCols" << 1 << ""
                                               << "" << 1;
    QTest::newRow("show all columns") << QByteArray("a,b,c\n") << "hideCols:1"
                                      << "c0.0*"
                                      << "showAllCols" << 1 << ""
                                      << "" << 1;
}

void TestHideLines::operations()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, setup);
    QFETCH(QString, selection);
    QFETCH(QString, op);
    QFETCH(int, steps);
    QFETCH(QString, hidden_rows);
    QFETCH(QString, hidden_cols);
    QFETCH(int, model_rows);

    TableOpsFixture fx;
    QVERIFY(fx.load(csv));
    // A setup that cannot be applied ends the test here, before the operation would run on a table
    // in the wrong state.
    if (!TableOpsSetup::apply(fx, setup))
        return;
    // The selection comes after the setup because its indexes refer to the rows and columns still
    // shown. Made earlier, the same numbers could mean other lines.
    fx.select(selection);
    CHECK_ONE_STEP(fx, steps, runHideShowOperation(fx.view(), op));
    // Checking the lists and the row count separately tells a hidden row from one that only a
    // filter conceals: the count drops for both, the list names just the first.
    QCOMPARE(TableOpsSetup::format(access(fx.model()).hidden_rows()), hidden_rows);
    QCOMPARE(TableOpsSetup::format(access(fx.model()).hidden_cols()), hidden_cols);
    QCOMPARE(fx.model().rowCountModel(), model_rows);
}

// Hide-selected made the filtered-out rows hidden: once the filter goes they
// stay concealed, until every hidden row is shown.
void TestHideLines::filteredOutRowsStayHiddenWithoutTheirFilter()
{
    TableOpsFixture fx;
    QVERIFY(fx.load("a,1\nb,2\na,3\nb,4\n"));
    // The filter leaves raw rows 0 and 2. Hiding the selected row 0 stores 0, 1 and 3, so without
    // the filter one row remains, and showing all hidden rows brings back four.
    fx.filterColumn(0, QStringLiteral("a"));
    fx.select(QStringLiteral("c0.0*"));
    fx.view().hideSelectedRows();
    fx.model().setAndApplyFilterList({});
    QCOMPARE(fx.model().rowCountModel(), 1);
    CHECK_ONE_STEP(fx, 1, fx.view().showAllHiddenRows());
    QCOMPARE(fx.model().rowCountModel(), 4);
    // Undo must bring back the stored list of three rows, filtered-out ones included, and not just
    // the row that was selected.
    fx.view().undo();
    QCOMPARE(fx.model().rowCountModel(), 1);
}

// Every second row of a large table hidden, then shown again through a
// selection of all rows; hide-all-but over the same rows. The lists come
// out exact.
void TestHideLines::manyRowsThroughWholeColumnSelections()
{
    int const rows = 20000;
    TableOpsFixture fx;
    QVERIFY(fx.load(column(rows)));
    // Rows 1, 3, 5 and so on up to 19999 are hidden, 10,000 in all. That makes as many separate
    // gaps for the selection to close as the table can have.
    std::vector<int> odd;
    for (int r = 1; r < rows; r += 2)
        odd.push_back(r);
    fx.model().setAndApplyHiddenRowsList(odd);
    // The whole column covers the shown rows, whose last one is raw row 19998. The gaps up to
    // there are closed, and row 19999 lies beyond the run.
    fx.select(QStringLiteral("k0.0*0"));
    fx.view().showHiddenRowsInSelection();
    // The last row is hidden and lies past the last selected row.
    QCOMPARE(access(fx.model()).hidden_rows(), std::vector<int> {rows - 1});

    // Only the last row is hidden now, so model rows 0 to 99 are also raw rows 0 to 99. The new
    // list therefore starts at 100 and holds 19,900 rows.
    fx.select(QStringLiteral("t0.0-99.0*0.0"));
    fx.view().hideAllButSelectedRows();
    QCOMPARE(int(access(fx.model()).hidden_rows().size()), rows - 100);
    QCOMPARE(access(fx.model()).hidden_rows().front(), 100);
    QCOMPARE(fx.model().rowCountModel(), 100);
}

void TestHideLines::weighedFigureNearThePeak_data()
{
    // "whole" selects the entire table instead of one cell in the middle, and "every_other_hidden"
    // hides the odd rows beforehand. Together they vary how long the old and the new hidden list
    // are.
    QTest::addColumn<QString>("op");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<bool>("every_other_hidden");
    QTest::newRow("hide the selected rows, all") << QStringLiteral("hideSelectedRows") << true << false;
    QTest::newRow("hide all but the selected rows, all") << QStringLiteral("hideAllButRows") << true << false;
    QTest::newRow("hide all but the selected rows, one") << QStringLiteral("hideAllButRows") << false << false;
    QTest::newRow("show the hidden rows in the selection, all")
        << QStringLiteral("showInSelectionRows") << true << true;
    // Nothing changes, but the table's lines are laid out anew all the same.
    QTest::newRow("show the hidden rows in the selection, nothing hidden")
        << QStringLiteral("showInSelectionRows") << true << false;
}

// A change of the hidden rows of a large table weighs at least what it takes
// and at most twice that: refused with less room than its peak, done with
// room for twice it.
void TestHideLines::weighedFigureNearThePeak()
{
    QFETCH(QString, op);
    QFETCH(bool, whole);
    QFETCH(bool, every_other_hidden);
    // Without a resettable high-water mark, an earlier and larger peak would cover this
    // operation's own, so there would be nothing to measure.
    if (!PeakResident().active())
        QSKIP("the resident high-water mark cannot be set back here");
    int const rows = 400'000;
    // The text is built once, outside the preparation step, so that loading a fixture does not
    // build it anew.
    QByteArray const csv = column(rows);
    // Brings a fixture to the state before the operation: loaded, rows hidden if asked for,
    // selection made. It returns false when the table cannot be loaded.
    auto prepare = [&](TableOpsFixture& fx) {
        if (!fx.load(csv))
            return false;
        if (every_other_hidden) {
            std::vector<int> odd;
            // The exact size is reserved, 200,000 entries, so the vector does not grow by
            // reallocation and leave freed blocks behind.
            odd.reserve(rows / 2);
            for (int row = 1; row < rows; row += 2)
                odd.push_back(row);
            fx.model().setAndApplyHiddenRowsList(odd);
        }
        // The single cell lies in row 200,000, so hiding all but its row yields a list of nearly
        // the whole table, while the full selection leaves no row to hide.
        if (whole)
            fx.view().selectEntireTable();
        else
            fx.view().setMainCellAsSelection(Range(rows / 2, 0, RangeIndexType::MODEL));
        return true;
    };
    // Large blocks always come fresh from the system, so that pages an
    // earlier step freed do not hide this one's growth.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // The threshold set above applies to the whole process and remains in force. Setting it
    // explicitly also stops glibc from raising it by itself when large blocks are freed, which
    // would send later ones back to the reused heap.
    CHECK_WEIGHED_NEAR_THE_PEAK(
        prepare, [&](TableView& view) { runHideShowOperation(view, op); }, WeighedStep::Bounds {std::int64_t(2) << 20});
}

// The moc output has to follow the class, because Q_OBJECT is used in this .cpp file.
QTEST_MAIN(TestHideLines)
#include "tst_hidelines.moc"
