/*
 * Drives a real window through its cell, row and column prompts by sending key presses to the
 * launcher's editor, then checks the feedback text, the highlight, and the selection or cell
 * contents after Return. Most tests are table driven: a _data slot lists typed texts with the
 * expected model indexes, and the slot of the same name builds a fresh fixture for each row. The
 * order inside a test matters: letters, first row index, hidden column and filter come first, then
 * the main cell, then the prompt, then typing. Highlights are read before Return, because
 * answering clears them.
 */
#include <QtCore/QPointer>
#include <QtGui/QUndoStack>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>

#include "filterdata.h"
#include "launcher.h"
#include "modeltestaccess.h"
#include "prompttestutil.h"
#include "windowtestaccess.h"
#include "windowtestutil.h"

// The prompts that ask for a place in the table: how each reads a typed
// place (letters or numbers, first row index, a hidden first column), what
// its live feedback shows, which place its answer acts on, and that closing
// without an answer leaves no highlight.

namespace {

// Selects which prompt pose() opens, so that one test body can run the same steps for several
// prompts.
enum Prompt { GO, SELECT, MOVE, DUPLICATE };

// Built anew inside each test body, so hidden columns, filters, settings and undo steps from one
// data row do not reach the next. Cell texts follow the pattern r<row>c<col>, for example r8c0,
// which lets a test recognise a cell after it has moved.
struct LocationPromptsFixture {
    explicit LocationPromptsFixture(int rows = 40, int cols = 30)
    {
        table = WindowTest::addTable(window, rows, cols);
        window.setActiveTable(table);
        window.resize(1000, 700);
        window.show();
        // The result is stored rather than verified here, because a failing QVERIFY would return
        // from the constructor only and the test would carry on. Tests that need a shown window
        // check it themselves.
        exposed = QTest::qWaitForWindowExposed(&window);
        model = table->getModel();
    }
    void setLetters(bool letters)
    {
        // The window's setting and the table's own flag are changed together so that the two
        // cannot disagree about how columns are named.
        window.settings.settings_by_type.at(SettingType::COLUMNS_AS_LETTERS)->value = letters;
        table->setRepresentColumnsAsLetters(letters);
    }
    void hideFirstColumn()
    {
        // Hiding works on the selected columns, so this replaces the current selection. Callers
        // therefore set the main cell afterwards. Once raw column 0 is hidden, raw column 1
        // becomes model column 0.
        Range cell(0, 0, RangeIndexType::MODEL);
        model->setSelection(cell);
        table->hideSelectedColumns();
    }
    // Hides raw row 7 with a filter on column 0.
    void filterOutRow7()
    {
        FilterData filter;
        filter.range = Range(0, RangeType::COLUMN, RangeIndexType::RAW);
        // The leading exclamation mark turns the match round, so rows whose column 0 matches are
        // dropped. Row 17 stays, since r17c0 does not contain r7c0. The string is converted to its
        // regex list before the filter goes to the table.
        filter.filter_string = QStringLiteral("!r7c0");
        filter.convertFilterStrToRegexList();
        table->includeFilterInList(filter);
    }
    void setMainCell(int row, int col)
    {
        Range cell(row, col, RangeIndexType::MODEL);
        model->setSelection(cell);
    }
    QString feedback() const
    {
        // Falls back to a marker text when the launcher or its feedback label is absent, so a
        // comparison fails with a readable message instead of a null dereference.
        return access(window).launcher() && access(window).launcher()->getEntryFeedbackLabel()
            ? access(window).launcher()->getEntryFeedbackLabel()->text()
            : QStringLiteral("(no line)");
    }
    // Sends one key event per character, so the live feedback also passes through the unfinished
    // prefixes of the text. A prompt must already be open, as the launcher pointer is not checked.
    void type(QString const& text) { QTest::keyClicks(access(window).launcher()->getPromptEditor(), text); }
    void enter() { QTest::keyClick(access(window).launcher()->getPromptEditor(), Qt::Key_Return); }
    // Takes model indexes, so hidden columns and filtered rows shift what a given pair refers to.
    QString cellText(int row, int col) const { return model->data(model->index(row, col)).toString(); }

    MainWindow window;
    TableView* table = nullptr;
    TableModel* model = nullptr;
    bool exposed = false;
};

// Passes on the prompt method's own result, which callers verify before typing. The last return is
// reached only by a value outside the four enumerators.
bool pose(MainWindow& window, Prompt prompt)
{
    switch (prompt) {
    case GO:
        return window.onGoToCellPrompt();
    case SELECT:
        return window.onSelectFromMainCellToPrompt();
    case MOVE:
        return window.onMoveCellContentsToPrompt();
    case DUPLICATE:
        return window.onDuplicateCellContentsToPrompt();
    }
    return false;
}

} // namespace

// Needed for addColumn and QFETCH to carry a Prompt through QtTest's data table. The macro
// specialises a Qt template, so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Prompt)

class TestLocationPrompts : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this once before the other slots and skips them all if it fails, so no window is
    // built without the test application data in place.
    void initTestCase() { QVERIFY(WindowTest::useTestAppData()); }

    void goToCell_data();
    void goToCell();
    void blockSelectionHighlightMoves();
    void selectToCell_data();
    void selectToCell();
    void moveAndDuplicateFallBack_data();
    void moveAndDuplicateFallBack();
    void farTargetGrowsTheDisplay_data();
    void farTargetGrowsTheDisplay();
    void moveBeforeTheTableIsRefusedWithAMessage();
    void promptTexts_data();
    void promptTexts();
    void rowLine_data();
    void rowLine();
    void colLine_data();
    void colLine();
    void closingWithoutAnswerClearsAndScrollsBack();
    void rangeLabels_data();
    void rangeLabels();
};

// ---- "Go to Cell:" ------------------------------------------------------------------------------

void TestLocationPrompts::goToCell_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("letters");
    QTest::addColumn<int>("first_row_index");
    QTest::addColumn<bool>("hide_first_col");
    QTest::addColumn<bool>("filter_row_7");
    QTest::addColumn<QString>("feedback");
    // The main cell afterwards (model); it starts at (2, 1). The highlight
    // shows this cell while typing, or nothing when the answer names none.
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<bool>("highlighted");

    // A lone row keeps the main cell's column 1, and the lone column in the next row keeps its row
    // 2.
    QTest::newRow("25") << "25" << false << 0 << false << false << "Row 25" << 25 << 1 << true;
    QTest::newRow("c8") << "c8" << false << 0 << false << false << "Column 8" << 2 << 8 << true;
    for (char const* text : {"25 8", "r25, c8", "c8 25", "8 r25", "column 8 row 25"})
        QTest::newRow(text) << QString(text) << false << 0 << false << false << "Row 25, Column 8" << 25 << 8 << true;
    // The row keyword is case sensitive when columns are numbers: r25 is read, R25 is not, and the
    // answer leaves the main cell at (2, 1).
    QTest::newRow("R25 names nothing") << "R25" << false << 0 << false << false << "(No cell selected)" << 2 << 1
                                       << false;
    // The feedback repeats the number as typed, while the target is that number minus the first
    // row index: 1 - 1 gives model row 0 here, and 1 - 0 gives row 1 in the next case.
    QTest::newRow("first row index 1: 1") << "1" << false << 1 << false << false << "Row 1" << 0 << 1 << true;
    QTest::newRow("first row index 0: 1") << "1" << false << 0 << false << false << "Row 1" << 1 << 1 << true;
    // A negative row is still echoed but names no cell. With a valid column beside it, as in the
    // next case, the row falls back to the main cell's row 2 and only the column changes.
    QTest::newRow("r-3") << "r-3" << false << 0 << false << false << "Row -3" << 2 << 1 << false;
    QTest::newRow("r-3 c4") << "r-3 c4" << false << 0 << false << false << "Row -3, Column 4" << 2 << 4 << true;
    // Row 7 is understood and shown in the feedback, but it has no model row while filtered out,
    // so nothing is highlighted and the main cell stays.
    QTest::newRow("filtered-out row") << "r7" << false << 0 << false << true << "Row 7" << 2 << 1 << false;
    // Numbers refer to raw columns: with raw column 0 hidden, c1 is model column 0. In the next
    // case c0 names the hidden column itself, so there is no cell to go to.
    QTest::newRow("numeric, hidden first column: c1")
        << "c1" << false << 0 << true << false << "Column 1" << 2 << 0 << true;
    QTest::newRow("numeric, hidden first column: c0")
        << "c0" << false << 0 << true << false << "Column 0" << 2 << 1 << false;
    for (char const* text : {"A8", "8a", "a 8", "a, 8"})
        QTest::newRow(text) << QString(text) << true << 0 << false << false << "Cell A8" << 8 << 0 << true;
    // Letters count from zero: A is 0, Z is 25, AA is 26, so AB is 27.
    QTest::newRow("ab") << "ab" << true << 0 << false << false << "Column AB" << 2 << 27 << true;
    QTest::newRow("letters: 25") << "25" << true << 0 << false << false << "Row 25" << 25 << 1 << true;
    // Letters count the shown columns, unlike numbers: A is model column 0 even though raw column
    // 0 is hidden.
    QTest::newRow("letters, hidden first column: A8")
        << "A8" << true << 0 << true << false << "Cell A8" << 8 << 0 << true;
    // The first row index shifts rows only: row 8 becomes 8 - 1 = 7, while A stays column 0.
    QTest::newRow("letters, first row index 1: A8")
        << "A8" << true << 1 << false << false << "Cell A8" << 7 << 0 << true;
}

void TestLocationPrompts::goToCell()
{
    QFETCH(QString, text);
    QFETCH(bool, letters);
    QFETCH(int, first_row_index);
    QFETCH(bool, hide_first_col);
    QFETCH(bool, filter_row_7);
    QFETCH(QString, feedback);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(bool, highlighted);

    LocationPromptsFixture f;
    QVERIFY(f.exposed);
    f.setLetters(letters);
    f.table->setFirstRowIndex(first_row_index, false);
    if (hide_first_col)
        f.hideFirstColumn();
    if (filter_row_7)
        f.filterOutRow7();
    // Set after hiding and filtering, because hiding changes the selection and both change what
    // model indexes mean. Row 2 lies above the filtered row 7, so it is the same row with or
    // without the filter.
    f.setMainCell(2, 1);

    QVERIFY(f.window.onGoToCellPrompt());
    QCOMPARE(f.feedback(), QStringLiteral("(No cell selected)"));
    QVERIFY(access(*f.model).highlighted_ranges().empty());
    f.type(text);
    QCOMPARE(f.feedback(), feedback);
    // Kept before Return is pressed, since the answer clears the borders.
    RangeVector const shown = f.table->getCellBorderRanges();
    QCOMPARE(!shown.empty(), highlighted);
    if (highlighted) {
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.front().row, row);
        QCOMPARE(shown.front().col, col);
    }

    // When the text names no cell, the expected row and column are the starting (2, 1), so the
    // same two comparisons also prove that the answer did nothing.
    f.enter();
    QCOMPARE(f.model->mainCell.row, row);
    QCOMPARE(f.model->mainCell.col, col);
    // The model's highlighted ranges and the table's cell borders are checked separately, so that
    // neither can be left behind.
    QVERIFY(access(*f.model).highlighted_ranges().empty());
    QVERIFY(f.table->getCellBorderRanges().empty());
}

void TestLocationPrompts::blockSelectionHighlightMoves()
{
    LocationPromptsFixture f;
    QVERIFY(f.exposed);
    // Rows 2 to 3, columns 1 to 2, the main cell at (2, 1).
    f.setMainCell(2, 1);
    f.table->selectFromMainCellTo(3, 2);
    QVERIFY(f.window.onGoToCellPrompt());
    // The whole block moves with its main cell: (2, 1) goes to (10, 5), an offset of 8 rows and 4
    // columns, so the far corner (3, 2) goes to (11, 6).
    f.type(QStringLiteral("r10 c5"));
    // The scan starts at (0, 0) and runs past the target block, so it also catches a highlight
    // left on the original selection or one that is too large.
    for (int row = 0; row < 14; ++row) {
        for (int col = 0; col < 9; ++col) {
            bool const inside = row >= 10 && row <= 11 && col >= 5 && col <= 6;
            QCOMPARE(f.model->cellInHighlightedRange(Range(row, col, RangeIndexType::MODEL)), inside);
        }
    }
}

// ---- "Select to Cell:" --------------------------------------------------------------------------

void TestLocationPrompts::selectToCell_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("letters");
    QTest::addColumn<bool>("filter_row_7");
    // The rectangle from the main cell (2, 1), model indexes.
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("bottom");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");

    QTest::newRow("r25 c3") << "r25 c3" << false << false << 2 << 25 << 1 << 3;
    // A lone row goes to the first column, not the main cell's.
    QTest::newRow("25") << "25" << false << false << 2 << 25 << 0 << 1;
    // Always read as numbers: letters name nothing, so raw row 0 and column 0.
    QTest::newRow("letters on: A8") << "A8" << true << false << 0 << 2 << 0 << 1;
    QTest::newRow("letters on: 25 4") << "25 4" << true << false << 2 << 25 << 1 << 4;
    // Raw row 10 is model row 9 once row 7 is filtered out; the rectangle
    // ends there, not on the raw number.
    QTest::newRow("filtered row inside") << "r10 c3" << false << true << 2 << 9 << 1 << 3;
    // Start and target coincide, which is the case where the border range is a single cell instead
    // of a rectangle.
    QTest::newRow("main cell itself") << "r2 c1" << false << false << 2 << 2 << 1 << 1;
}

void TestLocationPrompts::selectToCell()
{
    QFETCH(QString, text);
    QFETCH(bool, letters);
    QFETCH(bool, filter_row_7);
    QFETCH(int, top);
    QFETCH(int, bottom);
    QFETCH(int, left);
    QFETCH(int, right);

    LocationPromptsFixture f;
    QVERIFY(f.exposed);
    f.setLetters(letters);
    if (filter_row_7)
        f.filterOutRow7();
    f.setMainCell(2, 1);
    QVERIFY(f.window.onSelectFromMainCellToPrompt());
    QCOMPARE(f.feedback(), QStringLiteral("(No cell selected)"));
    f.type(text);
    // The rectangle sets no feedback text.
    QCOMPARE(f.feedback(), QStringLiteral("(No cell selected)"));
    RangeVector const shown = f.table->getCellBorderRanges();
    QCOMPARE(shown.size(), 1);
    Range const rectangle = shown.front();
    QCOMPARE(rectangle.row, top);
    QCOMPARE(rectangle.col, left);
    // A one-cell rectangle is reported with type CELL, so its end row and end column are compared
    // only for the TABLE type.
    if (top == bottom && left == right) {
        QCOMPARE(rectangle.type, RangeType::CELL);
    } else {
        QCOMPARE(rectangle.type, RangeType::TABLE);
        QCOMPARE(rectangle.end_row, bottom);
        QCOMPARE(rectangle.end_col, right);
    }
    // The model highlights exactly the cells of the rectangle.
    for (int row = 0; row <= bottom + 1; ++row) {
        for (int col = 0; col <= right + 1; ++col) {
            bool const inside = row >= top && row <= bottom && col >= left && col <= right;
            QCOMPARE(f.model->cellInHighlightedRange(Range(row, col, RangeIndexType::MODEL)), inside);
        }
    }

    f.enter();
    QVERIFY(access(*f.model).highlighted_ranges().empty());
    // Selecting extends from the main cell without moving it, even when the target lies above or
    // to the left.
    QCOMPARE(f.model->mainCell.row, 2);
    QCOMPARE(f.model->mainCell.col, 1);
    for (int row = 0; row <= bottom + 1; ++row) {
        for (int col = 0; col <= right + 1; ++col) {
            bool const inside = row >= top && row <= bottom && col >= left && col <= right;
            QCOMPARE(f.model->isCellSelected(row, col), inside);
        }
    }
}

// ---- Move and duplicate -------------------------------------------------------------------------

void TestLocationPrompts::moveAndDuplicateFallBack_data()
{
    QTest::addColumn<Prompt>("prompt");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("letters");
    QTest::addColumn<int>("first_row_index");
    QTest::addColumn<bool>("hide_first_col");
    // Where the main cell's (2, 1) contents land, model indexes.
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");

    // Moving: a missing row is the file's first row.
    QTest::newRow("move c5") << MOVE << "c5" << false << 0 << false << 0 << 5;
    QTest::newRow("move 25") << MOVE << "25" << false << 0 << false << 25 << 0;
    // With letters on, a lone row keeps the main cell's column 1, whereas the numeric case above
    // goes to column 0.
    QTest::newRow("move letters 25") << MOVE << "25" << true << 0 << false << 25 << 1;
    QTest::newRow("move letters e") << MOVE << "e" << true << 0 << false << 0 << 4;
    // The file's first column is hidden: the missing column keeps the main
    // cell's; letters count the shown columns.
    QTest::newRow("move 25, hidden first column") << MOVE << "25" << false << 0 << true << 25 << 1;
    QTest::newRow("move letters A8, hidden first column") << MOVE << "A8" << true << 0 << true << 8 << 0;
    // Only the row is shifted by the first row index: 5 - 1 = 4, while c2 stays column 2.
    QTest::newRow("move first row index 1: r5 c2") << MOVE << "r5 c2" << false << 1 << false << 4 << 2;
    // Duplicating keeps the main cell's row or column.
    QTest::newRow("duplicate c5") << DUPLICATE << "c5" << false << 0 << false << 2 << 5;
    QTest::newRow("duplicate 25") << DUPLICATE << "25" << false << 0 << false << 25 << 1;
    QTest::newRow("duplicate letters e9") << DUPLICATE << "e9" << true << 0 << false << 9 << 4;
    // c3 is raw column 3, which is model column 2 once raw column 0 is hidden.
    QTest::newRow("duplicate c3, hidden first column") << DUPLICATE << "c3" << false << 0 << true << 2 << 2;
    QTest::newRow("duplicate first row index 1: 5") << DUPLICATE << "5" << false << 1 << false << 4 << 1;
}

void TestLocationPrompts::moveAndDuplicateFallBack()
{
    QFETCH(Prompt, prompt);
    QFETCH(QString, text);
    QFETCH(bool, letters);
    QFETCH(int, first_row_index);
    QFETCH(bool, hide_first_col);
    QFETCH(int, row);
    QFETCH(int, col);

    LocationPromptsFixture f;
    QVERIFY(f.exposed);
    f.setLetters(letters);
    f.table->setFirstRowIndex(first_row_index, false);
    if (hide_first_col)
        f.hideFirstColumn();
    f.setMainCell(2, 1);
    // Read before the prompt runs, since a move empties this cell. The undo count is likewise
    // taken after the setup, so that setup steps cannot affect the comparison.
    QString const moved = f.cellText(2, 1);
    int const undo_steps = f.table->getUndoStack()->count();
    QVERIFY(pose(f.window, prompt));
    f.type(text);
    f.enter();
    QVERIFY(access(*f.model).highlighted_ranges().empty());
    QCOMPARE(f.cellText(row, col), moved);
    // A moved cell leaves an empty source, and QString() compares equal to any empty string. A
    // duplicate leaves the source unchanged.
    QCOMPARE(f.cellText(2, 1), prompt == MOVE ? QString() : moved);
    // The whole operation has to be a single undo step, for moving and duplicating alike.
    QCOMPARE(f.table->getUndoStack()->count(), undo_steps + 1);
}

// A target beyond the displayed table is taken as typed: the operation runs
// there and the display grows to show it.
void TestLocationPrompts::farTargetGrowsTheDisplay_data()
{
    QTest::addColumn<Prompt>("prompt");
    QTest::addColumn<QString>("text");
    // The far cell (model indexes) that must be displayed and selected
    // afterwards; the main cell starts at (1, 0) of a 5 x 3 table.
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");

    // The three targets lie beyond the 5 x 3 table in rows only, in both directions, and in
    // columns only. The main cell is in column 0, so a lone r300 means column 0 whichever fallback
    // a prompt uses.
    for (Prompt prompt : {GO, SELECT, MOVE, DUPLICATE}) {
        char const* name = prompt == GO ? "go" : prompt == SELECT ? "select" : prompt == MOVE ? "move" : "duplicate";
        QTest::addRow("%s r300", name) << prompt << "r300" << 300 << 0;
        QTest::addRow("%s r300 c40", name) << prompt << "r300 c40" << 300 << 40;
        QTest::addRow("%s r2 c40", name) << prompt << "r2 c40" << 2 << 40;
    }
}

void TestLocationPrompts::farTargetGrowsTheDisplay()
{
    QFETCH(Prompt, prompt);
    QFETCH(QString, text);
    QFETCH(int, row);
    QFETCH(int, col);

    LocationPromptsFixture f(5, 3);
    QVERIFY(f.exposed);
    f.setMainCell(1, 0);
    QString const contents = f.cellText(1, 0);
    // An empty source would make the later content checks pass without proving that anything was
    // moved or copied.
    QVERIFY(!contents.isEmpty());
    QVERIFY(pose(f.window, prompt));
    f.type(text);
    f.enter();

    // Indexes start at zero, so showing row 300 takes at least 301 rows, hence the strict
    // comparison. The actual count is printed on failure.
    QVERIFY2(f.model->rowCount() > row, qPrintable(QString::number(f.model->rowCount())));
    QVERIFY2(f.model->columnCount() > col, qPrintable(QString::number(f.model->columnCount())));
    QVERIFY(f.model->isCellSelected(row, col));
    switch (prompt) {
    case GO:
        QCOMPARE(f.model->mainCell.row, row);
        QCOMPARE(f.model->mainCell.col, col);
        break;
    case SELECT: {
        // The whole rectangle from the main cell to the target.
        RangeSize const size = f.model->getSelectionSize();
        // Both ends count: from row 1 to row 300 is 299 + 1 = 300 rows, and from column 0 to
        // column 40 is 41 columns.
        QCOMPARE(size.rect_rows, std::abs(row - 1) + 1);
        QCOMPARE(size.rect_cols, col + 1);
        QCOMPARE(f.model->mainCell.row, 1);
        break;
    }
    case MOVE:
    case DUPLICATE:
        QCOMPARE(f.cellText(row, col), contents);
        QCOMPARE(f.cellText(1, 0), prompt == MOVE ? QString() : contents);
        break;
    }
}

void TestLocationPrompts::moveBeforeTheTableIsRefusedWithAMessage()
{
    LocationPromptsFixture f(6, 3);
    QVERIFY(f.exposed);
    // Rows 1 to 3 of column 0, main cell on row 3: moving the main cell's
    // contents to row 0 would put rows 1 and 2 above the table.
    Range block(RangeType::TABLE, RangeIndexType::MODEL);
    block.row = 1;
    block.end_row = 3;
    block.col = 0;
    block.end_col = 0;
    Range main_cell(3, 0, RangeIndexType::MODEL);
    RangeVector ranges {block};
    f.model->setSelection(main_cell, ranges);
    QString const before = SlotTest::cells(f.table);
    int const undo_steps = f.table->getUndoStack()->count();

    // Created before the prompt opens so that the message raised by the answer ends up in its list
    // of texts.
    PromptTest::Messages messages;
    QVERIFY(f.window.onMoveCellContentsToPrompt());
    f.type(QStringLiteral("r0 c0"));
    f.enter();
    // A refusal must leave no trace: the same cells and no new undo step, with exactly one
    // message.
    QCOMPARE(SlotTest::cells(f.table), before);
    QCOMPARE(f.table->getUndoStack()->count(), undo_steps);
    QCOMPARE(messages.texts.size(), 1);
    QVERIFY2(messages.texts.first().contains(QStringLiteral("above the first row")),
             qPrintable(messages.texts.first()));

    // A move that fits says nothing.
    QVERIFY(f.window.onMoveCellContentsToPrompt());
    f.type(QStringLiteral("r3 c1"));
    f.enter();
    QCOMPARE(messages.texts.size(), 1);
    QCOMPARE(f.table->getUndoStack()->count(), undo_steps + 1);
}

void TestLocationPrompts::promptTexts_data()
{
    QTest::addColumn<Prompt>("prompt");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("letters");
    QTest::addColumn<QString>("description");
    QString const numeric = QStringLiteral(
        "Examples:<br><b>25</b> or <b>r25</b> or <b>row25</b> -> Row 25, Current Column<br><b>c8</b> or "
        "<b>col8</b> -> Column 8, Current Row<br><b>25 8</b> or <b>r25, c8</b> or <b>c8 25</b> -> Row 25, Column 8");
    QString const letter = QStringLiteral(
        "Examples:<br><b>25</b> -> Row 25, Current Column<br><b>A8</b> or <b>8a</b> -> Row 8, Column A<br><b>25 "
        "AB</b> or <b>ab25</b> or <b>ab, 25</b> -> Row 25, Column AB");
    QTest::newRow("go") << GO << "Go to Cell:" << false << numeric;
    QTest::newRow("go, letters") << GO << "Go to Cell:" << true << letter;
    QTest::newRow("select") << SELECT << "Select to Cell:" << true << letter;
    QTest::newRow("move") << MOVE << "Move to Cell:" << false
                          << numeric
            + QStringLiteral("<br>Alternatively, shift+left-click and drag the cells to a different location.");
    QTest::newRow("duplicate") << DUPLICATE << "Duplicate Cell Contents To:" << false << numeric;
}

void TestLocationPrompts::promptTexts()
{
    QFETCH(Prompt, prompt);
    QFETCH(QString, title);
    QFETCH(bool, letters);
    QFETCH(QString, description);
    LocationPromptsFixture f;
    QVERIFY(f.exposed);
    f.setLetters(letters);
    QVERIFY(pose(f.window, prompt));
    QCOMPARE(access(f.window).launcher()->getTitleLabel()->text(), title);
    // The launcher re-colours the bold tags; compare without them.
    QString shown = access(f.window).launcher()->getDescriptionLabel()->text();
    shown.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    QString expected = description;
    // Both texts lose their tags the same way, line breaks included. The arrows survive, because
    // the pattern needs an opening angle bracket.
    expected.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    QCOMPARE(shown, expected);
}

// ---- Row and column lines -----------------------------------------------------------------------

void TestLocationPrompts::rowLine_data()
{
    QTest::addColumn<int>("first_row_index");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("feedback");
    // The model row the line is drawn above; -1 for no line.
    QTest::addColumn<int>("line");
    // The selected row (model 2) lands above this raw row; -1: nothing moves.
    QTest::addColumn<int>("moved_above");

    QTest::newRow("5") << 0 << "5"
                       << "Row 5" << 5 << 5;
    // The typed 5 is model row 5 - 1 = 4, both for the line and for where the row lands, while the
    // feedback keeps the typed number.
    QTest::newRow("first row index 1: 5") << 1 << "5"
                                          << "Row 5" << 4 << 4;
    // No number: the line goes, the feedback keeps its text, and the answer
    // moves the rows above the file's first row.
    QTest::newRow("x") << 0 << "x"
                       << "" << -1 << 0;
    // The line reads whole numbers only; the answer reads row keywords too.
    QTest::newRow("r5") << 0 << "r5"
                        << "" << -1 << 5;
}

void TestLocationPrompts::rowLine()
{
    QFETCH(int, first_row_index);
    QFETCH(QString, text);
    QFETCH(QString, feedback);
    QFETCH(int, line);
    QFETCH(int, moved_above);
    LocationPromptsFixture f;
    QVERIFY(f.exposed);
    f.table->setFirstRowIndex(first_row_index, false);
    // Row 8 is the one that moves. The targets all lie above it, so no row is taken out before the
    // target and the row lands at exactly the target index.
    f.setMainCell(8, 0);
    QVERIFY(f.window.onMoveRowContentsToPrompt());
    QCOMPARE(access(f.window).launcher()->getTitleLabel()->text(), QStringLiteral("Move Above Row:"));
    QVERIFY(f.table->getRowLineHighlightIndexes().empty());
    f.type(text);
    QCOMPARE(f.feedback(), feedback);
    // No line is expected as an empty vector, not as a vector holding -1.
    QCOMPARE(f.table->getRowLineHighlightIndexes(), line < 0 ? std::vector<int> {} : std::vector<int> {line});
    f.enter();
    QVERIFY(f.table->getRowLineHighlightIndexes().empty());
    // The moved row is recognised by its original text, r8c0, at its new place.
    QCOMPARE(f.cellText(moved_above, 0), QStringLiteral("r8c0"));
}

void TestLocationPrompts::colLine_data()
{
    QTest::addColumn<bool>("letters");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("feedback");
    QTest::addColumn<int>("line");
    // Where the selected column's first cell ends up in row 0; -1: it stays.
    QTest::addColumn<int>("moved_to");

    // The main cell is in column 8, to the right of the targets, so the column lands at the very
    // index the line was drawn for.
    QTest::newRow("3") << false << "3"
                       << "Column 3" << 3 << 3;
    // C is the third letter, so it is column index 2.
    QTest::newRow("letters: c") << true << "c"
                                << "Column C" << 2 << 2;
    // Text that names no column is handled differently by mode: with numbers the column goes to
    // position 0, with letters, as in the next case, nothing happens.
    QTest::newRow("numbers: zz moves far left") << false << "zz"
                                                << "" << -1 << 0;
    QTest::newRow("letters: 5 moves nothing") << true << "5"
                                              << "" << -1 << -1;
}

void TestLocationPrompts::colLine()
{
    QFETCH(bool, letters);
    QFETCH(QString, text);
    QFETCH(QString, feedback);
    QFETCH(int, line);
    QFETCH(int, moved_to);
    LocationPromptsFixture f;
    QVERIFY(f.exposed);
    f.setLetters(letters);
    f.setMainCell(0, 8);
    QVERIFY(f.window.onMoveColContentsToPrompt());
    QCOMPARE(access(f.window).launcher()->getTitleLabel()->text(), QStringLiteral("Move to the Left of Column:"));
    f.type(text);
    QCOMPARE(f.feedback(), feedback);
    QCOMPARE(f.table->getColLineHighlightIndexes(), line < 0 ? std::vector<int> {} : std::vector<int> {line});
    f.enter();
    QVERIFY(f.table->getColLineHighlightIndexes().empty());
    if (moved_to < 0) {
        QCOMPARE(f.cellText(0, 8), QStringLiteral("r0c8"));
        // The count can be compared with zero because nothing earlier in this test adds an undo
        // step.
        QCOMPARE(f.table->getUndoStack()->count(), 0);
    } else {
        QCOMPARE(f.cellText(0, moved_to), QStringLiteral("r0c8"));
    }
}

// ---- Closing ------------------------------------------------------------------------------------

void TestLocationPrompts::closingWithoutAnswerClearsAndScrollsBack()
{
    // A thousand rows put row 900 outside the view, so typing it has to scroll and there is a
    // position to return to.
    LocationPromptsFixture f(1000, 10);
    QVERIFY(f.exposed);
    QScrollBar* bar = f.table->verticalScrollBar();
    int const start = bar->value();
    QVERIFY(f.window.onGoToCellPrompt());
    f.type(QStringLiteral("r900 c3"));
    QCOMPARE(f.feedback(), QStringLiteral("Row 900, Column 3"));
    QVERIFY(!access(*f.model).highlighted_ranges().empty());
    // Without this check the later comparison with the starting position would also pass if the
    // view had never scrolled.
    QVERIFY(bar->value() != start);

    QVERIFY(f.window.closeLauncher());
    QVERIFY(access(*f.model).highlighted_ranges().empty());
    QVERIFY(f.table->getCellBorderRanges().empty());
    QCOMPARE(bar->value(), start);
    // No main cell was set in this test, so row 0 is the starting place, and closing must not jump
    // to the typed row 900.
    QCOMPARE(f.model->mainCell.row, 0);
}

// ---- Labels -------------------------------------------------------------------------------------

void TestLocationPrompts::rangeLabels_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("letters");
    // Range types travel as plain int, which QtTest can store without a metatype declaration for
    // the enum.
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("index");
    // cellDataToString of the range read.
    QTest::addColumn<QString>("label");

    QTest::newRow("Row 12") << "Row 12" << false << int(RangeType::ROW) << 12 << "Row 12";
    // The plural is not accepted as a row label. The index and label given for invalid cases are
    // never compared, because the test returns first.
    QTest::newRow("Rows 12") << "Rows 12" << false << int(RangeType::INVALID) << -1 << "";
    // A label with the right prefix but no number still gives a valid range, with index 0.
    QTest::newRow("Row x") << "Row x" << false << int(RangeType::ROW) << 0 << "Row 0";
    QTest::newRow("every prefix goes") << "Row Row 3" << false << int(RangeType::ROW) << 3 << "Row 3";
    QTest::newRow("row 12, lower case") << "row 12" << false << int(RangeType::INVALID) << -1 << "";
    QTest::newRow("Column 7") << "Column 7" << false << int(RangeType::COLUMN) << 7 << "Column 7";
    QTest::newRow("Column x") << "Column x" << false << int(RangeType::COLUMN) << 0 << "Column 0";
    // With letters on, C is read as index 2 and written back as C.
    QTest::newRow("Column C") << "Column C" << true << int(RangeType::COLUMN) << 2 << "Column C";
}

void TestLocationPrompts::rangeLabels()
{
    QFETCH(QString, text);
    QFETCH(bool, letters);
    QFETCH(int, type);
    QFETCH(int, index);
    QFETCH(QString, label);
    // The fixture's exposed flag is not checked here, since only two text conversions are
    // exercised and nothing has to be on screen.
    LocationPromptsFixture f;
    f.setLetters(letters);
    Range const range = f.window.stringToCellData(text);
    QCOMPARE(int(range.type), type);
    if (range.type == RangeType::INVALID) {
        QCOMPARE(range.index_type, RangeIndexType::NONE);
        return;
    }
    QCOMPARE(range.index_type, RangeIndexType::USER);
    // A row range carries its index in row and a column range in col, so the type decides which
    // field is compared.
    QCOMPARE(range.type == RangeType::ROW ? range.row : range.col, index);
    QCOMPARE(f.window.cellDataToString(range), label);
}

// Supplies main and runs the slots. The moc output is included after it because a class with
// Q_OBJECT defined in a .cpp file needs its generated code in the same translation unit.
QTEST_MAIN(TestLocationPrompts)
#include "tst_locationprompts.moc"
