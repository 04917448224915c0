/*
 * Poses the one-number prompts in a real window, gives them a text and compares what the table,
 * the messages and the undo stack show afterwards. PromptTest::Window builds the table from lines
 * with "|" between the cells; select() marks cells, a prompt slot poses the question, type()
 * changes the text while the question stays open and answer() submits it. PromptTest::Messages is
 * created before the answer and collects message texts, which tells a refusal with a message from
 * a silent one. A title of "(none)" means that no question is open.
 */
#include <algorithm>
#include <climits>

#include <QtGui/QUndoStack>
#include <QtTest/QtTest>
#include <QtWidgets/QHeaderView>

#include "prompttestutil.h"
#include "windowtestaccess.h"

// The one-number prompts of the row and column commands: which counts insert
// and duplicate (and that a refused count ends the command with a message),
// which sizes the selected rows and columns get (refusals are silent), and
// the shapes the reshape steps show while typed and lay the cells out in.

namespace ReshapePromptsTest {

// Lets a data row name the prompt it is about, so that one test body covers the four slots.
enum class CountPrompt { INSERT_ROWS, INSERT_COLS, DUPLICATE_ROWS, DUPLICATE_COLS };

// Passes on the slot's own result, which the caller checks before it answers.
bool poseCount(MainWindow& window, CountPrompt prompt)
{
    // There is no default case, so compilers that check switches over enums can point out an
    // enumerator added without its slot.
    switch (prompt) {
    case CountPrompt::INSERT_ROWS:
        return window.onInsertRowsMultipleTimesPrompt();
    case CountPrompt::INSERT_COLS:
        return window.onInsertColsMultipleTimesPrompt();
    case CountPrompt::DUPLICATE_ROWS:
        return window.onDuplicateRowsMultipleTimesPrompt();
    case CountPrompt::DUPLICATE_COLS:
        return window.onDuplicateColsMultipleTimesPrompt();
    }
    // Reached only by a value that is none of the enumerators; the caller then fails because no
    // prompt was posed.
    return false;
}

// "1", "2", … in one row (row-wise) or one column (column-wise), all selected.
QStringList reshapeLines(int count, bool row_wise)
{
    // For a count of 3 the result is the single line "1|2|3" when row-wise, and the three lines
    // "1", "2" and "3" when column-wise.
    QStringList values;
    for (int i = 1; i <= count; ++i)
        values << QString::number(i);
    if (row_wise)
        return {values.join(QLatin1Char('|'))};
    return values;
}

} // namespace ReshapePromptsTest

using ReshapePromptsTest::CountPrompt;
// Lets QTest::addColumn() and QFETCH carry the enum. The macro specializes a Qt template, so it
// has to stand outside the namespace and before the first use of the type as a column.
Q_DECLARE_METATYPE(ReshapePromptsTest::CountPrompt)

class TestReshapePrompts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(WindowTest::useTestAppData()); }

    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each
    // row added there.
    void counts_data();
    void counts();
    void sectionSizes_data();
    void sectionSizes();
    void reshape_data();
    void reshape();
    void reshapeCountIsExactForLargeSelections_data();
    void reshapeCountIsExactForLargeSelections();
    void reshapeCountIsTakenWhenPosed();
};

// ---- Insert and duplicate counts --------------------------------------------------------------

void TestReshapePrompts::counts_data()
{
    QTest::addColumn<CountPrompt>("prompt");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("typed");
    // Rows and columns added, or -1: refused with the message.
    QTest::addColumn<int>("added");

    struct Kind {
        char const* name;
        CountPrompt prompt;
        char const* title;
    };
    // The title belongs to the kind because the wording differs: inserting asks for "Cols",
    // duplicating for "Columns".
    for (Kind const& kind : {Kind {"insert rows", CountPrompt::INSERT_ROWS, "Number of Rows:"},
                             Kind {"insert cols", CountPrompt::INSERT_COLS, "Number of Cols:"},
                             Kind {"duplicate rows", CountPrompt::DUPLICATE_ROWS, "Number of Rows:"},
                             Kind {"duplicate cols", CountPrompt::DUPLICATE_COLS, "Number of Columns:"}}) {
        QTest::addRow("%s: 3", kind.name) << kind.prompt << kind.title << "3" << 3;
        QTest::addRow("%s: 1", kind.name) << kind.prompt << kind.title << "1" << 1;
    }
    // 4294967297 is 2^32 + 1: a conversion that dropped the upper bits would read it as 1 and
    // accept it. The quotes in the row name keep the empty text and the leading blank visible.
    for (char const* typed : {"0", "-2", "2.5", "two", "", "4294967297", " 3x"})
        QTest::addRow("insert rows: '%s'", typed) << CountPrompt::INSERT_ROWS << "Number of Rows:" << typed << -1;
    QTest::newRow("duplicate cols: 0") << CountPrompt::DUPLICATE_COLS << "Number of Columns:"
                                       << "0" << -1;
}

void TestReshapePrompts::counts()
{
    QFETCH(CountPrompt, prompt);
    QFETCH(QString, title);
    QFETCH(QString, typed);
    QFETCH(int, added);

    PromptTest::Window w({"a|b", "c|d"});
    QVERIFY(w.exposed);
    // Row 0, column 0 is selected, so new lines are expected at the very top or left of the table.
    w.select(QStringLiteral("c0.0*"));
    int const rows = w.model->rowCountModel();
    int const cols = w.model->columnCountModel();
    // Has to exist before the answer is given, or a message shown for a refused count would not be
    // recorded.
    PromptTest::Messages messages;

    QVERIFY(ReshapePromptsTest::poseCount(w.window, prompt));
    QCOMPARE(w.title(), title);
    w.answer(typed);

    bool const on_rows = prompt == CountPrompt::INSERT_ROWS || prompt == CountPrompt::DUPLICATE_ROWS;
    if (added < 0) {
        // Compared as a whole list, so a second message for the same refusal would fail too.
        QCOMPARE(messages.texts, QStringList {QStringLiteral("Must be a whole number 1 or greater.")});
        // The command ends: no new question, nothing changed.
        QCOMPARE(w.title(), QStringLiteral("(none)"));
        QCOMPARE(w.undoCount(), 0);
        QCOMPARE(w.cells(), QStringLiteral("a|b/c|d"));
        return;
    }
    QVERIFY(messages.texts.isEmpty());
    // Adding three lines is still one undo step, not three.
    QCOMPARE(w.undoCount(), 1);
    // Only the dimension the prompt is about grows: inserting 3 rows into the 2 by 2 table gives 5
    // rows and still 2 columns.
    QCOMPARE(w.model->rowCountModel(), rows + (on_rows ? added : 0));
    QCOMPARE(w.model->columnCountModel(), cols + (on_rows ? 0 : added));
    bool const duplicate = prompt == CountPrompt::DUPLICATE_ROWS || prompt == CountPrompt::DUPLICATE_COLS;
    // Inserted lines are empty, duplicates copy the selected line; either
    // way the line comes before the old one.
    QString const first = duplicate ? QStringLiteral("a") : QString();
    QCOMPARE(w.cell(0, 0), first);
    // The old first line has moved by the number of added lines: after 3 inserted rows its "a" is
    // found in row 3.
    if (on_rows)
        QCOMPARE(w.cell(added, 0), QStringLiteral("a"));
    else
        QCOMPARE(w.cell(0, added), QStringLiteral("a"));
}

// ---- Row heights and column widths ------------------------------------------------------------

void TestReshapePrompts::sectionSizes_data()
{
    QTest::addColumn<bool>("rows");
    QTest::addColumn<QString>("typed");
    // The size given to the selected line, or -1: refused, the size kept.
    QTest::addColumn<int>("pixels");

    for (bool rows : {true, false}) {
        char const* axis = rows ? "row" : "col";
        QTest::addRow("%s 30.5 rounds up", axis) << rows << "30.5" << 31;
        QTest::addRow("%s 30.4 rounds down", axis) << rows << "30.4" << 30;
        QTest::addRow("%s 1", axis) << rows << "1" << 1;
        // 0.6 would round to 1, which is accepted when typed as such. The lower limit therefore
        // applies to the typed value, before rounding.
        QTest::addRow("%s 0.6", axis) << rows << "0.6" << -1;
        // The upper limit itself is accepted; 10001 below is the first whole number past it.
        QTest::addRow("%s 10000", axis) << rows << "10000" << 10000;
    }
    // "inf" and "nan" can be read as floating-point numbers, and 1e20 and 3.4e38 are far outside
    // the range of int. They have to be refused before the conversion, whose result would be
    // undefined.
    for (char const* typed : {"0", "-40", "wide", "", "1e20", "inf", "nan", "10001", "3.4e38"})
        QTest::addRow("row '%s'", typed) << true << typed << -1;
    QTest::newRow("col 1e20") << false << "1e20" << -1;
}

void TestReshapePrompts::sectionSizes()
{
    QFETCH(bool, rows);
    QFETCH(QString, typed);
    QFETCH(int, pixels);

    PromptTest::Window w({"a|b", "c|d"});
    QVERIFY(w.exposed);
    w.select(QStringLiteral("c1.1*"));
    // Row heights are the section sizes of the vertical header, column widths those of the
    // horizontal one. Section 1 is the selected line in both cases.
    QHeaderView* header = rows ? w.table->verticalHeader() : w.table->horizontalHeader();
    // A size the answers below never give, to see whether it changed.
    header->resizeSection(1, 57);
    PromptTest::Messages messages;

    QVERIFY(rows ? w.window.onSetSelectedRowHeightsPrompt() : w.window.onSetSelectedColWidthsPrompt());
    QCOMPARE(w.title(),
             rows ? QStringLiteral("Set Selected Row Heights:") : QStringLiteral("Set Selected Column Widths:"));
    w.answer(typed);

    // The header keeps a section no smaller than its own minimum.
    QCOMPARE(header->sectionSize(1), pixels < 0 ? 57 : std::max(pixels, header->minimumSectionSize()));
    // Unlike the count prompts, a refused size shows no message; the question closes either way.
    QVERIFY(messages.texts.isEmpty());
    QCOMPARE(w.title(), QStringLiteral("(none)"));
}

// ---- Reshape ----------------------------------------------------------------------------------

void TestReshapePrompts::reshape_data()
{
    QTest::addColumn<bool>("row_wise");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("feedback");
    // Cells per row (row-wise) or per column (column-wise) of the new
    // layout; 0: no shape, nothing changes.
    QTest::addColumn<int>("per_line");

    // A bare number counts columns when row-wise. 10 cells in 3 columns need 4 rows, the last with
    // a single cell.
    QTest::newRow("row-wise 10: 3") << true << 10 << "3"
                                    << "3 Columns, 4 Rows" << 3;
    // With r the number counts rows. 10 / 3 is rounded up to 4 columns, so per_line is 4 although
    // 3 was typed.
    QTest::newRow("row-wise 10: r3") << true << 10 << "r3"
                                     << "3 Rows, 4 Columns" << 4;
    QTest::newRow("row-wise 10: 3 rows") << true << 10 << "3 rows"
                                         << "3 Rows, 4 Columns" << 4;
    // The word for a count of one is in the singular.
    QTest::newRow("row-wise 10: 1") << true << 10 << "1"
                                    << "1 Column, 10 Rows" << 1;
    QTest::newRow("row-wise 10: column 5") << true << 10 << "column 5"
                                           << "5 Columns, 2 Rows" << 5;
    // The plural word may only follow the number.
    QTest::newRow("row-wise 10: cols 5") << true << 10 << "cols 5"
                                         << "(No shape defined)" << 0;
    QTest::newRow("row-wise 10: r10") << true << 10 << "r10"
                                      << "10 Rows, 1 Column" << 1;
    QTest::newRow("row-wise 10: R8") << true << 10 << "R8"
                                     << "(No shape defined)" << 0;
    // Zero has to be caught before the other dimension is computed, since the count is divided by
    // the typed number.
    QTest::newRow("row-wise 10: 0") << true << 10 << "0"
                                    << "(No shape defined)" << 0;
    QTest::newRow("row-wise 10: r0") << true << 10 << "r0"
                                     << "(No shape defined)" << 0;
    QTest::newRow("row-wise 10: text") << true << 10 << "some"
                                       << "(No shape defined)" << 0;
    // A whole number, but larger than the largest int, 2147483647.
    QTest::newRow("row-wise 10: out of int") << true << 10 << "99999999999"
                                             << "(No shape defined)" << 0;
    // 30 / 8 = 3.75 is rounded up to 4 columns. Seven full rows take 28 values and the eighth
    // holds the last two.
    QTest::newRow("row-wise 30: r8") << true << 30 << "r8"
                                     << "8 Rows, 4 Columns" << 4;
    QTest::newRow("row-wise 30: 25") << true << 30 << "25"
                                     << "25 Columns, 2 Rows" << 25;
    // The same count and text as in the row above, but column-wise a bare number counts rows.
    QTest::newRow("column-wise 30: 25") << false << 30 << "25"
                                        << "25 Rows, 2 Columns" << 25;
    QTest::newRow("column-wise 30: 8 rows") << false << 30 << "8 rows"
                                            << "8 Rows, 4 Columns" << 8;
    // Five spellings of the same shape. 8 columns need 4 rows for 30 values, so each column takes
    // 4 and per_line is 4, not the typed 8.
    for (char const* typed : {"c8", "8 cols", "8 columns", "col 8", "8c"})
        QTest::addRow("column-wise 30: %s", typed) << false << 30 << typed << "8 Columns, 4 Rows" << 4;
    // Differs from the accepted c8 only in the case of its letter.
    QTest::newRow("column-wise 30: C8") << false << 30 << "C8"
                                        << "(No shape defined)" << 0;
}

void TestReshapePrompts::reshape()
{
    QFETCH(bool, row_wise);
    QFETCH(int, count);
    QFETCH(QString, typed);
    QFETCH(QString, feedback);
    QFETCH(int, per_line);

    PromptTest::Window w(ReshapePromptsTest::reshapeLines(count, row_wise));
    QVERIFY(w.exposed);
    w.select(row_wise ? QStringLiteral("t0.0-0.%1*0.0").arg(count - 1)
                      : QStringLiteral("t0.0-%1.0*0.0").arg(count - 1));
    QString const before = w.cells();

    QVERIFY(row_wise ? w.window.onReshapeSelectedCellsRowWisePrompt()
                     : w.window.onReshapeSelectedCellsColumnWisePrompt());
    QCOMPARE(access(w.window).prompt_num_selected_cells(), count);
    QCOMPARE(w.title(),
             row_wise ? QStringLiteral("Number of Columns (or Rows - See Examples Below):")
                      : QStringLiteral("Number of Rows (or Columns - See Examples Below):"));
    // Nothing is typed yet, so the prompt starts without a shape and not with a default one.
    QCOMPARE(w.feedback(), QStringLiteral("(No shape defined)"));
    w.type(typed);
    QCOMPARE(w.feedback(), feedback);
    // The text is already in the prompt from type() above, and the checks below expect the shape
    // of that text.
    w.answer(QString());

    if (per_line == 0) {
        QCOMPARE(w.undoCount(), 0);
        QCOMPARE(w.cells(), before);
        return;
    }
    QCOMPARE(w.undoCount(), 1);
    // Value i+1 lands per_line to a row (column), in reading order.
    for (int i = 0; i < count; ++i) {
        int const line = i / per_line;
        int const place = i % per_line;
        QCOMPARE(row_wise ? w.cell(line, place) : w.cell(place, line), QString::number(i + 1));
    }
}

// The other dimension is a whole-number ceiling: in single precision a
// count above 2^24 loses its last digits.
void TestReshapePrompts::reshapeCountIsExactForLargeSelections_data()
{
    QTest::addColumn<bool>("row_wise");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("feedback");

    // 16777217 / 2 = 8388608.5 is rounded up to 8388609. In single precision the count itself
    // would become 16777216 and the result 8388608.
    QTest::newRow("2^24 + 1 in 2 rows") << true << 16777217 << "r2"
                                        << "2 Rows, 8388609 Columns";
    QTest::newRow("2^24 + 1 in 2 columns") << false << 16777217 << "c2"
                                           << "2 Columns, 8388609 Rows";
    // Rounding up by adding the divisor less one first would overflow int here: 2147483647 + 2.
    // The expected value is 715827882.33 rounded up.
    QTest::newRow("largest count in 3 columns") << true << INT_MAX << "3"
                                                << "3 Columns, 715827883 Rows";
    QTest::newRow("largest count in 1 row") << true << INT_MAX << "r1"
                                            << "1 Row, 2147483647 Columns";
    QTest::newRow("largest count in itself") << false << INT_MAX << "2147483647"
                                             << "2147483647 Rows, 1 Column";
}

void TestReshapePrompts::reshapeCountIsExactForLargeSelections()
{
    QFETCH(bool, row_wise);
    QFETCH(int, count);
    QFETCH(QString, typed);
    QFETCH(QString, feedback);

    // The real selection does not matter: the count taken by the prompt is replaced below, before
    // anything is typed.
    PromptTest::Window w({"a"});
    QVERIFY(w.exposed);
    QVERIFY(row_wise ? w.window.onReshapeSelectedCellsRowWisePrompt()
                     : w.window.onReshapeSelectedCellsColumnWisePrompt());
    // The count of a selection too large to build here.
    access(w.window).prompt_num_selected_cells() = count;
    // The feedback is read after typing, so the count has to be in place by now. The text is not
    // submitted, because the table does not hold that many cells.
    w.type(typed);
    QCOMPARE(w.feedback(), feedback);
}

// The feedback and the answer divide the count taken when the step was
// posed, whatever the selection does meanwhile.
void TestReshapePrompts::reshapeCountIsTakenWhenPosed()
{
    PromptTest::Window w(ReshapePromptsTest::reshapeLines(10, true));
    QVERIFY(w.exposed);
    w.select(QStringLiteral("t0.0-0.9*0.0"));
    QVERIFY(w.window.onReshapeSelectedCellsRowWisePrompt());
    // Shrinks the selection to two cells while the question is open. Divided anew, r2 would give 1
    // column; the 10 cells taken at the start give 5.
    w.select(QStringLiteral("t0.0-0.1*0.0"));
    w.type(QStringLiteral("r2"));
    QCOMPARE(w.feedback(), QStringLiteral("2 Rows, 5 Columns"));
}

QTEST_MAIN(TestReshapePrompts)
#include "tst_reshapeprompts.moc"
