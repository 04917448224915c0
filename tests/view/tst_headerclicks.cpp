/*
 * Checks what presses on a table view's column and row headers do to the model. The press and
 * sweep tests are table-driven: a data method gives a starting state and presses as text, a fresh
 * view is built for the row, press() emits the matching header signals, and the resulting
 * selection is compared as text with the expected one. The double click tests emit their signal
 * themselves and look at the model's sort state and the undo stack. A sweep lasts from a press
 * until mouseReleased, which press() never emits, so the order of presses, entered sections and
 * releases decides the outcome.
 */
#include <QtGui/QUndoStack>
#include <QtTest/QtTest>

#include "../model/modeltestutil.h"
#include "headerview.h"
#include "viewtestutil.h"

// Presses on header sections as the headers report them: the selection each
// press leaves, the sweep across sections while the button is held, and the
// sort of a double click. The header signals are emitted directly, so the
// view's own wiring carries them to its slots.
class TestHeaderClicks : public QObject {
    Q_OBJECT

private slots:
    void presses_data();
    void presses();
    void sweep_data();
    void sweep();
    void sweepEndsWithRelease();
    void doubleClickSorts();
    void doubleClickOnReadOnlyTableSortsNothing();

private:
    // Runs presses written as words: a letter for the kind (p plain, c Ctrl,
    // s Shift, r right) and the section, e.g. "p4 c2 s7".
    static void press(HeaderView* header, QString const& words);
};

// Emits one signal per word, in order, so "p4 c2 s7" is a plain press on 4, a Ctrl press on 2 and
// a Shift press on 7. No release follows a press, so a sweep stays open for any sectionEntered the
// caller emits next. Empty words are skipped, which makes word.at(0) valid.
void TestHeaderClicks::press(HeaderView* header, QString const& words)
{
    for (QString const& word : words.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // A word without a number yields 0 here, as toInt() does on failure, and so presses
        // section 0.
        int const index = word.mid(1).toInt();
        switch (word.at(0).toLatin1()) {
        case 'p':
            emit header->sectionClicked(index);
            break;
        case 'c':
            emit header->sectionCtrlClicked(index);
            break;
        case 's':
            emit header->sectionShiftClicked(index);
            break;
        case 'r':
            emit header->sectionRightClicked(index);
            break;
        default:
            // QFAIL returns from press() alone: the test is marked as failed, but the calling test
            // function runs on.
            QFAIL(qPrintable(QStringLiteral("unknown press %1").arg(word)));
        }
    }
}

void TestHeaderClicks::presses_data()
{
    // Each row below must stream its values in this order and with these types; presses() fetches
    // them by the same names.
    QTest::addColumn<bool>("rows");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("presses");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QPoint>("main_cell");

    // Selections in the model-test notation (k: whole column, r: whole row,
    // c: cell, *: holds the main cell); the main cell is (row, column).
    QTest::newRow("plain selects the column, main cell on row 0") << false << "c6.2*"
                                                                  << "p4"
                                                                  << "k0.4*0" << QPoint(0, 4);
    QTest::newRow("plain on a row") << true << "c6.2*"
                                    << "p4"
                                    << "r4.0*0" << QPoint(4, 0);
    // The main cell stays in column 4, the plain press, although 2 and 6 are pressed later. The
    // expected text runs by position, so k0.2 comes first.
    QTest::newRow("Ctrl adds columns, main cell stays") << false << "c6.2*"
                                                        << "p4 c2 c6"
                                                        << "k0.2 k0.4*0 k0.6" << QPoint(0, 4);
    QTest::newRow("Ctrl adds rows") << true << "c6.2*"
                                    << "p4 c2"
                                    << "r2.0 r4.0*0" << QPoint(4, 0);
    QTest::newRow("right on a selected whole column keeps the selection") << false << "c6.2*"
                                                                          << "p4 c6 r6"
                                                                          << "k0.4*0 k0.6" << QPoint(0, 4);
    // The whole table covers column 3 without being a whole-column selection, so the right press
    // replaces it, unlike the row above, where column 6 was selected as such.
    QTest::newRow("right on a column covered by the whole table selects it") << false << "t0.0*0.0"
                                                                             << "r3"
                                                                             << "k0.3*0" << QPoint(0, 3);
    QTest::newRow("right on a column covered by cells selects it") << false << "c2.3* c5.3"
                                                                   << "r3"
                                                                   << "k0.3*0" << QPoint(0, 3);
    QTest::newRow("right on a selected whole row keeps the selection") << true << "c6.2*"
                                                                       << "p1 c3 r3"
                                                                       << "r1.0*0 r3.0" << QPoint(1, 0);
    // The stretch starts at the main cell's column, 3, and not at the last press, 5: s7 gives 3 to
    // 7, and the 5 added by Ctrl is absorbed in it.
    QTest::newRow("Shift extends the columns to the right") << false << "c6.2*"
                                                            << "p3 c5 s7"
                                                            << "k0.3*0 k0.4 k0.5 k0.6 k0.7" << QPoint(0, 3);
    // From main column 3 to 1 the stretch is 1 to 3. Column 5 lies outside it and is dropped, so
    // Shift replaces the earlier Ctrl additions.
    QTest::newRow("Shift extends the columns to the left") << false << "c6.2*"
                                                           << "p3 c5 s1"
                                                           << "k0.1 k0.2 k0.3*0" << QPoint(0, 3);
    QTest::newRow("Shift extends the rows downwards") << true << "c6.2*"
                                                      << "p2 c0 s4"
                                                      << "r2.0*0 r3.0 r4.0" << QPoint(2, 0);
    // On a column that is already selected, Shift extends nothing: 3 and 5 both stay, and the main
    // cell moves from column 3 to column 5.
    QTest::newRow("Shift on a selected column drags the whole columns") << false << "c6.2*"
                                                                        << "p3 c5 s5"
                                                                        << "k0.3 k0.5*0" << QPoint(0, 5);
    QTest::newRow("Shift with only cells selected drags the column") << false << "c2.2* c4.4"
                                                                     << "s4"
                                                                     << "k0.4*0" << QPoint(0, 4);
    QTest::newRow("Shift on the only selected column drags it") << false << "c6.2*"
                                                                << "p4 s4"
                                                                << "k0.4*0" << QPoint(0, 4);
    // The main cell sits in the single cell 0.1, which belongs to no whole column, so there is no
    // column to extend from and s7 leaves 3 and 5 as they were.
    QTest::newRow("Shift with the main cell outside the whole columns changes nothing")
        << false << "c0.1*"
        << "c3 c5 s7"
        << "c0.1* k0.3 k0.5" << QPoint(0, 1);
    QTest::newRow("Shift with the main cell outside the whole rows changes nothing")
        << true << "c1.0*"
        << "c3 c5 s7"
        << "c1.0* r3.0 r5.0" << QPoint(1, 0);
}

void TestHeaderClicks::presses()
{
    QFETCH(bool, rows);
    QFETCH(QString, before);
    QFETCH(QString, presses);
    QFETCH(QString, selection);
    QFETCH(QPoint, main_cell);

    auto view = ViewTestUtil::makeView(12, 10);
    TableModel* model = view->getModel();
    RangeVector start = ModelTest::parseRanges(before);
    // The starting selection goes straight into the model, so that the presses meet a known state
    // and a known main cell.
    model->setSelection(start, true);

    press(rows ? view->getVerticalHeader() : view->getHorizontalHeader(), presses);

    QCOMPARE(ModelTest::formatRanges(model->selection), selection);
    // QPoint serves as a plain pair here: x carries the row and y the column, as in the data rows.
    QCOMPARE(QPoint(model->mainCell.row, model->mainCell.col), main_cell);
    // Selecting is no edit.
    QCOMPARE(view->getUndoStack()->count(), 0);
}

void TestHeaderClicks::sweep_data()
{
    QTest::addColumn<bool>("rows");
    QTest::addColumn<QString>("presses");
    QTest::addColumn<QList<int>>("entered");
    QTest::addColumn<QString>("selection");

    QTest::newRow("left of the anchor: the lines next to it down to the entered one")
        << false << "p5" << QList<int> {2} << "k0.2 k0.3 k0.4 k0.5*0";
    // Each entered section rebuilds the stretch from the anchor: 2 selects 2 to 5, then 7 selects
    // 5 to 7 and lets go of 2 to 4.
    QTest::newRow("back to the right: the anchor up to the entered one")
        << false << "p5" << QList<int> {2, 7} << "k0.5*0 k0.6 k0.7";
    QTest::newRow("onto the anchor itself") << false << "p5" << QList<int> {2, 5} << "k0.5*0";
    // Without a release between the presses, the sweep still runs from column 1, where the first
    // press was: entering 3 gives 1 to 3, while the Ctrl-added 8 stays beside it.
    QTest::newRow("on top of the columns a Ctrl press kept")
        << false << "p1 c8" << QList<int> {3} << "k0.1*0 k0.2 k0.3 k0.8";
    QTest::newRow("rows upwards") << true << "p6" << QList<int> {3} << "r3.0 r4.0 r5.0 r6.0*0";
    QTest::newRow("rows downwards") << true << "p6" << QList<int> {8} << "r6.0*0 r7.0 r8.0";
}

void TestHeaderClicks::sweep()
{
    QFETCH(bool, rows);
    QFETCH(QString, presses);
    QFETCH(QList<int>, entered);
    QFETCH(QString, selection);

    auto view = ViewTestUtil::makeView(12, 10);
    HeaderView* header = rows ? view->getVerticalHeader() : view->getHorizontalHeader();
    // The last press leaves the button held as far as the view knows, which is what makes the
    // entered sections below count as a sweep.
    press(header, presses);
    for (int index : entered)
        emit header->sectionEntered(index);

    QCOMPARE(ModelTest::formatRanges(view->getModel()->selection), selection);
}

void TestHeaderClicks::sweepEndsWithRelease()
{
    auto view = ViewTestUtil::makeView(12, 10);
    HeaderView* header = view->getHorizontalHeader();
    press(header, "p5");
    // After the release, entering section 2 must leave column 5 alone; without this signal the
    // same step would select 2 to 5.
    emit header->mouseReleased(5);
    emit header->sectionEntered(2);
    QCOMPARE(ModelTest::formatRanges(view->getModel()->selection), QStringLiteral("k0.5*0"));

    // A Ctrl press after the release anchors a sweep of its own.
    press(header, "c7");
    // The stretch is 7 to 8, from the new press, while column 5 keeps the main cell from before.
    emit header->sectionEntered(8);
    QCOMPARE(ModelTest::formatRanges(view->getModel()->selection), QStringLiteral("k0.5*0 k0.7 k0.8"));
}

void TestHeaderClicks::doubleClickSorts()
{
    auto view = ViewTestUtil::makeView(6, 4);
    TableModel* model = view->getModel();
    HeaderView* columns = view->getHorizontalHeader();

    emit columns->sectionDoubleClicked(2);
    QCOMPARE(view->getUndoStack()->count(), 1);
    // The extra parentheses keep the commas inside the braces from splitting the macro's argument.
    // Sorting the rows by a column is recorded under Axis::VERTICAL with that column's index.
    QVERIFY(model->row_sort_data == (SortData {SortType::ASCENDING, Axis::VERTICAL, 2}));

    // The same header again reverses the order; a third time sorts up again.
    emit columns->sectionDoubleClicked(2);
    QCOMPARE(view->getUndoStack()->count(), 2);
    // Each sort is an undo step of its own, so the count rises even when the same header is used
    // again.
    QVERIFY(model->row_sort_data == (SortData {SortType::DESCENDING, Axis::VERTICAL, 2}));
    // Below the header row, the last row comes first.
    QCOMPARE(model->data(model->index(1, 2), Qt::DisplayRole).toString(), QStringLiteral("r5c2"));
    emit columns->sectionDoubleClicked(2);
    QVERIFY(model->row_sort_data == (SortData {SortType::ASCENDING, Axis::VERTICAL, 2}));

    // A row header sorts the columns by that row.
    emit view->getVerticalHeader()->sectionDoubleClicked(1);
    // Four double clicks so far, four undo steps. The column sort has its own field,
    // col_sort_data, apart from the row sort checked above.
    QCOMPARE(view->getUndoStack()->count(), 4);
    QVERIFY(model->col_sort_data == (SortData {SortType::ASCENDING, Axis::HORIZONTAL, 1}));
}

void TestHeaderClicks::doubleClickOnReadOnlyTableSortsNothing()
{
    auto view = ViewTestUtil::makeView(6, 4);
    ViewTestAccess::setReadOnly(*view, true);
    // The raw cells are copied before the double clicks, so that a reordering would show up even
    // if no undo step were pushed.
    const QStringList before = FilledModel::rawCells(*view->getModel());

    emit view->getHorizontalHeader()->sectionDoubleClicked(2);
    emit view->getVerticalHeader()->sectionDoubleClicked(1);

    QCOMPARE(view->getUndoStack()->count(), 0);
    QCOMPARE(FilledModel::rawCells(*view->getModel()), before);
    // A negative index means that no row sort is set.
    QVERIFY(view->getModel()->row_sort_data.index < 0);
}

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included after it;
// without that the meta-object code would be missing at link time.
QTEST_MAIN(TestHeaderClicks)
#include "tst_headerclicks.moc"
