/*
 * Walks the wizard through its seven steps and checks, after an answer or an edit, the prompt
 * shown, the rows of earlier answers, the stored lookup state, the highlighted columns and the
 * cells written. Each test builds its own LookupFixture, whose open() has to succeed before the
 * source and destination pointers can be used. Step 1 picks the source file, 2 its key and 3 its
 * values; step 4 picks the destination file, 5 its key and 6 its first value column, and 7 chooses
 * between inserting and overwriting. An answer moves the run forward, while an edit only changes
 * the feedback of the open step.
 */
#include <climits>
#include <memory>

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QUndoStack>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include "launcher.h"
#include "modeltestaccess.h"
#include "optionlistwidget.h"
#include "optionwidget.h"
#include "prevoptionwidget.h"
#include "savetestutil.h"
#include "windowtestaccess.h"
#include "windowtestutil.h"

// The column lookup wizard over real launchers: each answer is sent by the
// launcher in the window's launcher pointer (the handlers read the sender),
// each edit as the launcher's own edit signal. Two small files: the source
// with a key and four value columns, the destination with a key in its second
// column.

using namespace SaveTest;

namespace {

// Key "a" stands in two rows with different values, 1 and 3, so a result shows which row was used.
QByteArray const kSource = "key,v1,v2,v3,v4\na,1,x,p,q\nb,2,y,r,s\na,3,z,t,u\n";
// Key "c" is missing from the source, and the keys are in another order than there, so a copy by
// row position would give a different result.
QByteArray const kDestination = "name,key,out\nn1,a,o1\nn2,c,o2\nn3,b,o3\n";

// The titles serve twice: they tell which step is open, and they begin the row that each answered
// step leaves behind.
QString const kStep1 = QStringLiteral("Select the File to Look Up Data From:");
QString const kStep2 = QStringLiteral("Enter the Source Key Column:");
QString const kStep3 = QStringLiteral("Enter the Source Value Column(s):");
QString const kStep4 = QStringLiteral("Select the File to Write Data To:");
QString const kStep5 = QStringLiteral("Enter the Destination Key Column:");
QString const kStep6 = QStringLiteral("Enter the Destination Value Column:");
QString const kStep7 = QStringLiteral("Do you want to insert new columns or overwrite existing columns?");

// Owns the directory, the window and the two tables of one test, and wraps what a user does or
// sees in the wizard. The readers give a marker text when no launcher is open, so a comparison
// fails with a readable message instead of a crash.
struct LookupFixture {
    LookupFixture()
    {
        setExtensions(window);
        window.resize(1000, 700);
    }
    bool open()
    {
        if (!dir.isValid())
            return false;
        source_path = dir.filePath(QStringLiteral("source.csv"));
        destination_path = dir.filePath(QStringLiteral("destination.csv"));
        if (!writeFile(source_path, kSource) || !writeFile(destination_path, kDestination))
            return false;
        if (!window.openFiles({source_path, destination_path}))
            return false;
        source = window.getTableView(source_path);
        destination = window.getTableView(destination_path);
        return source && destination;
    }
    // The stored setting and the open tables are changed separately so that they agree. Call it
    // after open(), since tables opened later aren't reached by this loop.
    void setLetters(bool letters)
    {
        window.settings.settings_by_type.at(SettingType::COLUMNS_AS_LETTERS)->value = letters;
        for (TableView* table : window.getAllTableViews())
            table->setRepresentColumnsAsLetters(letters);
    }
    void setFirstColIndex(TableView* table, int index) { table->setFirstColIndex(index, false, false); }
    // Row and column count from 0 in the model, whatever numbering the table shows. With a first
    // column index of 1, model column 3 is the user's column 4.
    void selectCell(TableView* table, int row, int col)
    {
        Range cell(row, col, RangeIndexType::MODEL);
        table->getModel()->setSelection(cell);
    }
    QString title() const
    {
        return access(window).launcher() ? access(window).launcher()->getTitleLabel()->text()
                                         : QStringLiteral("(none)");
    }
    QString editorText() const
    {
        return access(window).launcher() ? access(window).launcher()->getPromptEditor()->text()
                                         : QStringLiteral("(none)");
    }
    // An empty editor passes too, as both texts are then empty, so the tests compare the text as
    // well.
    bool editorAllSelected() const
    {
        QLineEdit const* editor = access(window).launcher() ? access(window).launcher()->getPromptEditor() : nullptr;
        return editor && editor->selectedText() == editor->text();
    }
    // "(no line)" means there is no launcher or no feedback label, which is different from a label
    // that is there but empty.
    QString feedback() const
    {
        return access(window).launcher() && access(window).launcher()->getEntryFeedbackLabel()
            ? access(window).launcher()->getEntryFeedbackLabel()->text()
            : QStringLiteral("(no line)");
    }
    // One "title | answer" text for each answered step, oldest first, so index 0 is step 1.
    QStringList stepRows() const
    {
        QStringList texts;
        for (PrevOptionWidget const* row : access(window).current_pane_view()->getPrevOptions())
            texts << row->getTitle() + QStringLiteral(" | ") + row->getAnswer();
        return texts;
    }
    // The answer as the open launcher sends it.
    bool answer(QString const& text)
    {
        // A true result only says that a launcher was there to send. What the wizard made of the
        // text has to be checked by the test.
        QPointer<Launcher> sending = access(window).launcher();
        if (!sending)
            return false;
        emit sending->launcherResponseSignal(text);
        return true;
    }
    // A user edit of the open launcher's editor.
    void edit(QString const& text)
    {
        // Without a launcher the edit is dropped silently, and only the checks that follow can
        // show it.
        if (!access(window).launcher())
            return;
        // The text goes in before the signal because a handler may rewrite the editor: an emptied
        // key step, for one, puts in the main cell's column. In the other order this call would
        // overwrite that.
        access(window).launcher()->setEditorText(text);
        emit access(window).launcher()->promptEditedSignal(text);
    }
    // The highlighted columns of a table, as raw columns.
    static QList<int> highlightedRawCols(TableView* table)
    {
        QList<int> cols;
        // Takes the first column of each range. The wizard highlights every column as a range of
        // its own, so columns 1 to 3 come out as three entries.
        for (Range const& range : access(*table->getModel()).highlighted_ranges())
            cols << range.col;
        return cols;
    }
    // One text for each row with the cells joined by "|", the header row included.
    static QStringList cells(TableView* table) { return FilledModel::rawCells(*table->getModel()); }
    // No event loop runs between the steps of a test, so an object waiting in deleteLater() stays
    // alive until its event is delivered here.
    void deleteLaterNow() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Steps 1 to 3 over the source, key "0" and the given value columns.
    bool answerSourceSteps(QString const& values)
    {
        // The table that is active at the start is also the one step 4 returns to, so after these
        // steps "(Current file)" means the source.
        window.setActiveTable(source);
        return window.commandColumnLookup() && answer(source_path) && answer(QStringLiteral("0")) && answer(values);
    }

    // Declared ahead of the window, so it is destroyed after it and the files outlast the tables
    // that were opened from them.
    QTemporaryDir dir;
    MainWindow window;
    QString source_path;
    QString destination_path;
    // Guarded, so that a closed table reads as null; several tests rely on that.
    QPointer<TableView> source;
    QPointer<TableView> destination;
};

} // namespace

class TestColumnLookup : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { useTestAppData(); }
    // The answerer is static state of MsgBox and outlives a fixture, so it is emptied after each
    // test to keep it from the next one.
    void cleanup() { MsgBox::setAnswerer({}); }

    // The whole run.
    void overwriteRunJoinsAndUndoes();
    void insertRunAddsColumns();
    void sameTableIsSourceAndDestination();
    // Answers of each step.
    void fileStepCurrentUntitledTable();
    void fileStepUnmatchedTypingMeansCurrentFile();
    void keyStepResolution_data();
    void keyStepResolution();
    void destinationKeyStepResolution_data();
    void destinationKeyStepResolution();
    void valueStepResolution_data();
    void valueStepResolution();
    void lastStepChoice_data();
    void lastStepChoice();
    // Going back, starting again, and tables that go away.
    void goingBackShowsSuggestionOrAnswer();
    void firstDestinationStepReturnsToStartTable();
    void runTwiceStartsFresh();
    void closedSourceFinishesQuietly();
    void closedTableEndsStepQuietly();
    void closingATableKeepsTheFocusRight_data();
    void closingATableKeepsTheFocusRight();
    // Live feedback of the column steps.
    void keyStepTypedColumn_data();
    void keyStepTypedColumn();
    void emptiedKeyStepTakesMainCell();
    void valueStepDragRewritesEditor_data();
    void valueStepDragRewritesEditor();
    void valueStepStarHighlightsVisibleColumns();
    void destinationRunFollowsTyping();
    void selectionInOtherTableChangesNothing();
    void escapeEndsFeedback();
    void otherPromptEndsFeedback();
};

// Answers all seven steps by hand and not through answerSourceSteps(), so that each title is
// checked on the way. It joins v1 into "out".
void TestColumnLookup::overwriteRunJoinsAndUndoes()
{
    LookupFixture f;
    QVERIFY(f.open());
    f.window.setActiveTable(f.source);
    QVERIFY(f.window.commandColumnLookup());
    QCOMPARE(f.title(), kStep1);
    QVERIFY(f.answer(f.source_path));
    QCOMPARE(f.title(), kStep2);
    QVERIFY(f.answer(QStringLiteral("0")));
    QCOMPARE(f.title(), kStep3);
    QVERIFY(f.answer(QStringLiteral("1")));
    QCOMPARE(f.title(), kStep4);
    QVERIFY(f.answer(f.destination_path));
    QCOMPARE(f.title(), kStep5);
    // Answering step 4 makes the destination active, so the column steps that follow are answered
    // on the table they are about.
    QCOMPARE(access(f.window).current_table_view(), f.destination.data());
    QVERIFY(f.answer(QStringLiteral("1")));
    QCOMPARE(f.title(), kStep6);
    QVERIFY(f.answer(QStringLiteral("2")));
    QCOMPARE(f.title(), kStep7);
    // Files are listed by path and columns by the label of the column they stand for. The seventh
    // step leaves no row, as its answer ends the run.
    QCOMPARE(f.stepRows(),
             (QStringList {kStep1 + " | " + f.source_path, kStep2 + " | Column 0", kStep3 + " | Column 1",
                           kStep4 + " | " + f.destination_path, kStep5 + " | Column 1", kStep6 + " | Column 2"}));

    QUndoStack* stack = f.destination->getUndoStack();
    // Counted before the last answer, so that the whole write can be shown to be a single undo
    // step.
    int const steps = stack->count();
    QVERIFY(f.answer(QStringLiteral("Overwrite existing columns")));
    QVERIFY(f.stepRows().isEmpty());
    QCOMPARE(access(f.window).column_lookup().lookup_insert_new_cols, false);
    // a is keyed twice in the source: its last row wins; c is not there.
    // The header rows take part: "key" is a key of both.
    QCOMPARE(LookupFixture::cells(f.destination), (QStringList {"name|key|v1", "n1|a|3", "n2|c|o2", "n3|b|2"}));
    QCOMPARE(stack->count(), steps + 1);
    stack->undo();
    QCOMPARE(LookupFixture::cells(f.destination), (QStringList {"name|key|out", "n1|a|o1", "n2|c|o2", "n3|b|o3"}));
    // The source is only read, so its header is unchanged after the run and the undo.
    QCOMPARE(LookupFixture::cells(f.source).first(), QStringLiteral("key|v1|v2|v3|v4"));
}

void TestColumnLookup::insertRunAddsColumns()
{
    LookupFixture f;
    QVERIFY(f.open());
    QVERIFY(f.answerSourceSteps(QStringLiteral("1-2")));
    // The run "1-2" is stored as its single columns, here v1 and v2.
    QCOMPARE(access(f.window).column_lookup().lookup_from_value_cols, (std::vector<int> {1, 2}));
    QVERIFY(f.answer(f.destination_path));
    QVERIFY(f.answer(QStringLiteral("1")));
    QVERIFY(f.answer(QStringLiteral("2")));
    QVERIFY(f.answer(QStringLiteral("Insert new columns")));
    // The new columns go in front of the chosen column 2, which moves "out" to column 4. For the
    // missing key c they stay empty, where overwriting would have kept the old text.
    QCOMPARE(LookupFixture::cells(f.destination),
             (QStringList {"name|key|v1|v2|out", "n1|a|3|z|o1", "n2|c|||o2", "n3|b|2|y|o3"}));
    // One undo takes out both new columns, with their headers and values.
    f.destination->getUndoStack()->undo();
    QCOMPARE(LookupFixture::cells(f.destination), (QStringList {"name|key|out", "n1|a|o1", "n2|c|o2", "n3|b|o3"}));
}

// Joins the source to itself: v2 is looked up by column 0 and written over v4 in the same table.
void TestColumnLookup::sameTableIsSourceAndDestination()
{
    LookupFixture f;
    QVERIFY(f.open());
    QVERIFY(f.answerSourceSteps(QStringLiteral("2")));
    QVERIFY(f.answer(QStringLiteral("(Current file)")));
    QCOMPARE(access(f.window).column_lookup().lookup_to_table.data(), f.source.data());
    QVERIFY(f.answer(QStringLiteral("0")));
    QVERIFY(f.answer(QStringLiteral("4")));
    QVERIFY(f.answer(QStringLiteral("Overwrite existing columns")));
    // Both rows with key a get z, the v2 of the last of them. The first one therefore ends with z
    // in column 4, although its own v2 is x.
    QCOMPARE(LookupFixture::cells(f.source), (QStringList {"key|v1|v2|v3|v2", "a|1|x|p|z", "b|2|y|r|y", "a|3|z|t|z"}));
}

// open() isn't called here, so the window has just the untitled table it starts with.
void TestColumnLookup::fileStepCurrentUntitledTable()
{
    LookupFixture f;
    TableView* untitled = access(f.window).current_table_view();
    QVERIFY(untitled);
    QVERIFY(MainWindow::filepathOfTable(untitled).isEmpty());
    // Compared again after the answer, to show that choosing the current table opens no further
    // one.
    int const tables = int(f.window.getAllTableViews().size());
    QVERIFY(f.window.commandColumnLookup());
    Launcher* step1 = access(f.window).launcher();
    QVERIFY(step1);
    OptionWidget const* first = step1->getOptionList()->getRows().front();
    QCOMPARE(first->getText(), QStringLiteral("(Current file)"));
    QVERIFY(f.answer(QStringLiteral("(Current file)")));
    // An untitled table has no path, so the table pointer alone carries the choice, and the row of
    // the step shows an empty answer.
    QVERIFY(access(f.window).column_lookup().lookup_from_filepath.isEmpty());
    QCOMPARE(access(f.window).column_lookup().lookup_from_table.data(), untitled);
    QCOMPARE(int(f.window.getAllTableViews().size()), tables);
    QCOMPARE(f.stepRows(), QStringList {kStep1 + " | "});
    QCOMPARE(f.title(), kStep2);
}

// Uses real key events instead of answer(), because what is tested is how the launcher turns typed
// text into an answer when it fits no row of its list.
void TestColumnLookup::fileStepUnmatchedTypingMeansCurrentFile()
{
    LookupFixture f;
    QVERIFY(f.open());
    f.window.setActiveTable(f.destination);
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    QVERIFY(f.window.commandColumnLookup());
    QLineEdit* editor = access(f.window).launcher()->getPromptEditor();
    QTest::keyClicks(editor, QStringLiteral("qqqqzzzz"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The destination was active at the start, so it becomes the source of this run. The typed
    // text isn't kept as a path.
    QCOMPARE(access(f.window).column_lookup().lookup_from_filepath, f.destination_path);
    QCOMPARE(access(f.window).column_lookup().lookup_from_table.data(), f.destination.data());
    QCOMPARE(f.title(), kStep2);
}

// Main cell at model column 2 of the source. The bound is the source's first
// column index in effect: 0 while letters are shown.
void TestColumnLookup::keyStepResolution_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("letters");
    QTest::addColumn<int>("first_index");
    // Counted as the user sees the columns and not as in the model: main cell column 2 is 2 with a
    // first index of 0, but 3 with a first index of 1.
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("row");
    QTest::newRow("blank is the main cell") << "" << false << 0 << 2 << "Column 2";
    QTest::newRow("letters off, abc") << "abc" << false << 0 << 2 << "Column 2";
    // 0 lies below the first index 1, so the main cell is taken: model column 2 plus 1 gives 3.
    QTest::newRow("below the first index") << "0" << false << 1 << 3 << "Column 3";
    QTest::newRow("at the first index") << "1" << false << 1 << 1 << "Column 1";
    QTest::newRow("digits") << "4" << false << 0 << 4 << "Column 4";
    // A is column 0 even though index 1 is stored; counting from 1 would give 1.
    QTest::newRow("letter A with index 1 stored") << "A" << true << 1 << 0 << "Column A";
    // A small letter is read like a capital one, and the row shows the capital.
    QTest::newRow("letters d") << "d" << true << 0 << 3 << "Column D";
    // A run can't name a single key column, so the main cell in model column 2, which is C, is
    // taken instead.
    QTest::newRow("a run is no column") << "B-D" << true << 0 << 2 << "Column C";
}

void TestColumnLookup::keyStepResolution()
{
    QFETCH(QString, answer);
    QFETCH(bool, letters);
    QFETCH(int, first_index);
    QFETCH(int, expected);
    QFETCH(QString, row);
    LookupFixture f;
    QVERIFY(f.open());
    // Numbering, letters and main cell are all set before the wizard starts, so step 2 opens with
    // them in effect.
    f.setFirstColIndex(f.source, first_index);
    f.setLetters(letters);
    f.selectCell(f.source, 1, 2);
    f.window.setActiveTable(f.source);
    QVERIFY(f.window.commandColumnLookup());
    QVERIFY(f.answer(f.source_path));
    QVERIFY(f.answer(answer));
    QCOMPARE(access(f.window).column_lookup().lookup_from_key_col, expected);
    // The row shows the column that was settled on, not what was typed: "abc" is listed as "Column
    // 2".
    QCOMPARE(f.stepRows().last(), kStep2 + " | " + row);
}

// The first column index is 0 here, so -1 lies below it and falls back to the main cell in column
// 2, while 0 is a valid key.
void TestColumnLookup::destinationKeyStepResolution_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("expected");
    QTest::newRow("negative") << "-1" << 2;
    QTest::newRow("zero is accepted") << "0" << 0;
    QTest::newRow("blank") << "" << 2;
}

void TestColumnLookup::destinationKeyStepResolution()
{
    QFETCH(QString, answer);
    QFETCH(int, expected);
    LookupFixture f;
    QVERIFY(f.open());
    // Selected before the source is made active. The destination keeps its own main cell, which is
    // the one step 5 falls back to.
    f.selectCell(f.destination, 1, 2);
    QVERIFY(f.answerSourceSteps(QStringLiteral("1")));
    QVERIFY(f.answer(f.destination_path));
    QVERIFY(f.answer(answer));
    QCOMPARE(access(f.window).column_lookup().lookup_to_key_col, expected);
    QCOMPARE(f.title(), kStep6);
}

// Five visible source columns; key 1. "*" takes the visible columns by their
// own numbers, in digits also with letters on. A typed range is expanded.
void TestColumnLookup::valueStepResolution_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("letters");
    // -1 hides nothing.
    QTest::addColumn<int>("hidden_col");
    QTest::addColumn<QList<int>>("expected");
    QTest::addColumn<QString>("row");
    // Column 1 is left out because it is the key: 0, 2, 3, 4 remain, and the label joins the
    // neighbours 2 to 4.
    QTest::newRow("star") << "*" << false << -1 << QList<int> {0, 2, 3, 4} << "Columns 0, 2-4";
    QTest::newRow("star, letters on") << "*" << true << -1 << QList<int> {0, 2, 3, 4} << "Columns 0, 2-4";
    QTest::newRow("star skips a hidden column") << "*" << false << 3 << QList<int> {0, 2, 4} << "Columns 0, 2, 4";
    QTest::newRow("typed range") << "2-4" << false << -1 << QList<int> {2, 3, 4} << "Columns 2-4";
    // A typed list keeps its order, in the stored columns as well as in the label.
    QTest::newRow("typed list") << "4, 2" << false << -1 << QList<int> {4, 2} << "Columns 4, 2";
    QTest::newRow("letter range") << "C-E" << true << -1 << QList<int> {2, 3, 4} << "Columns C-E";
    // Nothing is stored, and the row shows the suggestion left in the editor, which is the key 1
    // plus 1.
    QTest::newRow("nothing readable") << "," << false << -1 << QList<int> {} << "Column 2";
}

void TestColumnLookup::valueStepResolution()
{
    QFETCH(QString, answer);
    QFETCH(bool, letters);
    QFETCH(int, hidden_col);
    QFETCH(QList<int>, expected);
    QFETCH(QString, row);
    LookupFixture f;
    QVERIFY(f.open());
    f.setLetters(letters);
    if (hidden_col >= 0) {
        // hideSelectedColumns() works on the selection, so a cell of the column has to be selected
        // first.
        f.selectCell(f.source, 0, hidden_col);
        f.source->hideSelectedColumns();
    }
    f.window.setActiveTable(f.source);
    QVERIFY(f.window.commandColumnLookup());
    QVERIFY(f.answer(f.source_path));
    // B and 1 name the same key column, so the expected lists don't depend on the letters.
    QVERIFY(f.answer(letters ? QStringLiteral("B") : QStringLiteral("1")));
    QCOMPARE(access(f.window).column_lookup().lookup_from_key_col, 1);
    // The suggestion stands in the editor: what is left of an unreadable
    // answer is its label.
    QVERIFY(f.answer(answer));
    std::vector<int> const& cols = access(f.window).column_lookup().lookup_from_value_cols;
    QCOMPARE(QList<int>(cols.begin(), cols.end()), expected);
    QCOMPARE(f.stepRows().last(), kStep3 + " | " + row);
    QCOMPARE(f.title(), kStep4);
}

// Only the exact text "Insert new columns" inserts. Anything else overwrites, an empty answer and
// one in another case included.
void TestColumnLookup::lastStepChoice_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("insert");
    QTest::newRow("overwrite") << "Overwrite existing columns" << false;
    QTest::newRow("insert") << "Insert new columns" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("other case") << "insert new columns" << false;
}

void TestColumnLookup::lastStepChoice()
{
    QFETCH(QString, answer);
    QFETCH(bool, insert);
    LookupFixture f;
    QVERIFY(f.open());
    QVERIFY(f.answerSourceSteps(QStringLiteral("1")));
    QVERIFY(f.answer(f.destination_path));
    QVERIFY(f.answer(QStringLiteral("1")));
    QVERIFY(f.answer(QStringLiteral("2")));
    QCOMPARE(f.stepRows().size(), 6);
    // The rows are gone before the lookup's step is pushed.
    QObject::connect(f.destination->getUndoStack(), &QUndoStack::indexChanged, &f.window,
                     [&f]() { QVERIFY(access(f.window).current_pane_view()->getPrevOptions().empty()); });
    // The lookup's push happens inside this call and fires indexChanged, so the lambda looks at
    // the pane in the middle of the run. A QVERIFY that fails there marks the test as failed but
    // returns only from the lambda.
    QVERIFY(f.answer(answer));
    QCOMPARE(access(f.window).column_lookup().lookup_insert_new_cols, insert);
    // One value column was chosen, so inserting takes the destination from 3 to 4 columns, and
    // overwriting leaves it at 3.
    QCOMPARE(f.destination->getModel()->columnCountRaw(), insert ? 4 : 3);
}

// Going back is done by the signal of an answered row. Row index 2 stands for step 3 and row index
// 1 for step 2.
void TestColumnLookup::goingBackShowsSuggestionOrAnswer()
{
    LookupFixture f;
    QVERIFY(f.open());
    QVERIFY(f.answerSourceSteps(QStringLiteral("3")));
    QVERIFY(f.answer(f.destination_path));
    QVERIFY(f.answer(QStringLiteral("1")));
    QCOMPARE(f.title(), kStep6);
    QCOMPARE(f.editorText(), QStringLiteral("2"));

    // Back to step 3: the suggestion (key + 1), not the answer "3".
    access(f.window).current_pane_view()->getPrevOptions().at(2)->goHereSignal();
    QCOMPARE(f.title(), kStep3);
    QCOMPARE(f.editorText(), QStringLiteral("1"));
    QVERIFY(f.editorAllSelected());
    // Going back to step 3 drops its row and those after it, which leaves the rows of steps 1 and
    // 2.
    QCOMPARE(f.stepRows().size(), 2);
    // Step 6 had the destination active; a source step needs the source shown again.
    QCOMPARE(access(f.window).current_table_view(), f.source.data());

    // Back to step 2: the answer given there.
    access(f.window).current_pane_view()->getPrevOptions().at(1)->goHereSignal();
    QCOMPARE(f.title(), kStep2);
    QCOMPARE(f.editorText(), QStringLiteral("0"));
}

// Starts on the destination while the source is looked up, so the active table has to change
// twice: to the source after step 1 and back for step 4.
void TestColumnLookup::firstDestinationStepReturnsToStartTable()
{
    LookupFixture f;
    QVERIFY(f.open());
    f.window.setActiveTable(f.destination);
    QVERIFY(f.window.commandColumnLookup());
    QVERIFY(f.answer(f.source_path));
    QCOMPARE(access(f.window).current_table_view(), f.source.data());
    QVERIFY(f.answer(QStringLiteral("0")));
    QVERIFY(f.answer(QStringLiteral("1")));
    QCOMPARE(f.title(), kStep4);
    QCOMPARE(access(f.window).current_table_view(), f.destination.data());
    OptionWidget const* current = access(f.window).launcher()->getOptionList()->getRows().front();
    QCOMPARE(current->getText(), QStringLiteral("(Current file)"));
    // canonicalFilePath() resolves symbolic links, so the expected text is right even where the
    // temporary directory is reached through a link.
    QCOMPARE(current->getDescription(), QFileInfo(f.destination_path).canonicalFilePath());
    // The side bar's files follow, each answering with its path.
    QStringList responses;
    for (OptionWidget const* row : access(f.window).launcher()->getOptionList()->getRows())
        responses << row->getResponse();
    QVERIFY(responses.contains(f.source_path));
}

// The second call comes while step 4 of the first run is still open. Its rows and the texts typed
// in its steps must not show up in the new run.
void TestColumnLookup::runTwiceStartsFresh()
{
    LookupFixture f;
    QVERIFY(f.open());
    QVERIFY(f.answerSourceSteps(QStringLiteral("2")));
    QCOMPARE(f.stepRows().size(), 3);
    QVERIFY(f.window.commandColumnLookup());
    QCOMPARE(f.title(), kStep1);
    QVERIFY(f.stepRows().isEmpty());
    ColumnLookupState const& state = access(f.window).column_lookup();
    QVERIFY(state.lookup_from_key_col_text.isEmpty());
    QVERIFY(state.lookup_from_value_cols_text.isEmpty());
    QVERIFY(state.lookup_to_key_col_text.isEmpty());
    QVERIFY(state.lookup_to_value_col_text.isEmpty());
}

// Step 6 belongs to the destination, so the run goes on after the source is closed. With the
// source gone the last answer has nothing to look up and must leave the destination and its undo
// stack alone.
void TestColumnLookup::closedSourceFinishesQuietly()
{
    LookupFixture f;
    QVERIFY(f.open());
    // Nothing is scripted. The object is here to record any message box, and the test expects
    // none.
    BoxAnswers boxes;
    QVERIFY(f.answerSourceSteps(QStringLiteral("1")));
    QVERIFY(f.answer(f.destination_path));
    QVERIFY(f.answer(QStringLiteral("1")));
    QCOMPARE(f.title(), kStep6);
    QVERIFY(f.window.closeFileNoSave(f.source));
    QVERIFY(!f.source);
    QVERIFY(!access(f.window).column_lookup().lookup_from_table);
    int const steps = f.destination->getUndoStack()->count();
    QVERIFY(f.answer(QStringLiteral("2")));
    QVERIFY(f.answer(QStringLiteral("Overwrite existing columns")));
    // Called directly as well, to see the false result that answer() can't pass on.
    QVERIFY(!f.window.performColumnLookup());
    QCOMPARE(f.destination->getUndoStack()->count(), steps);
    QCOMPARE(LookupFixture::cells(f.destination), (QStringList {"name|key|out", "n1|a|o1", "n2|c|o2", "n3|b|o3"}));
    QVERIFY(boxes.texts.isEmpty());
}

void TestColumnLookup::closedTableEndsStepQuietly()
{
    LookupFixture f;
    QVERIFY(f.open());
    BoxAnswers boxes;
    f.window.setActiveTable(f.source);
    QVERIFY(f.window.commandColumnLookup());
    QVERIFY(f.answer(f.source_path));
    QVERIFY(f.answer(QStringLiteral("0")));
    QCOMPARE(f.title(), kStep3);
    QVERIFY(f.window.closeFileNoSave(f.source));
    // The close has already ended the step, but the launcher waits for its deferred delete and can
    // still send. A late answer must therefore not touch the closed table.
    QVERIFY(f.answer(QStringLiteral("1")));
    f.deleteLaterNow();
    // Null only once the pending delete has been carried out above.
    QVERIFY(!access(f.window).launcher());
    QVERIFY(f.stepRows().isEmpty());
    QVERIFY(!access(f.window).column_lookup().anyStepActive());
    // Going back to a step of the gone table ends the wizard too.
    QVERIFY(!f.window.onColumnLookupFromKeyColPrompt());
    QVERIFY(!access(f.window).launcher());
    QVERIFY(boxes.texts.isEmpty());
}

void TestColumnLookup::closingATableKeepsTheFocusRight_data()
{
    // Steps count from 1, as in the titles. The run starts on the destination, which makes it the
    // current table in steps 1 and 4.
    QTest::addColumn<int>("step");       // the step open when the table closes
    QTest::addColumn<QString>("closed"); // "source", "destination" or "other"
    QTest::addColumn<bool>("ends");

    // The step's own table: nothing is left to answer it.
    QTest::newRow("source key step, source closed") << 2 << "source" << true;
    QTest::newRow("source value step, source closed") << 3 << "source" << true;
    QTest::newRow("destination value step, destination closed") << 6 << "destination" << true;
    // Another table: the run goes on in its launcher.
    QTest::newRow("source file step, current table closed") << 1 << "destination" << false;
    QTest::newRow("destination file step, current table closed") << 4 << "destination" << false;
    QTest::newRow("destination value step, source closed") << 6 << "source" << false;
    QTest::newRow("source value step, other table closed") << 3 << "other" << false;
}

// Started on the destination with the source chosen in step 1, as the user
// does it. The active table closes with its shortcut (Ctrl+W), another one
// through the command.
void TestColumnLookup::closingATableKeepsTheFocusRight()
{
    QFETCH(int, step);
    QFETCH(QString, closed);
    QFETCH(bool, ends);

    LookupFixture f;
    QVERIFY(f.open());
    // A third table that takes no part in the run, for the row where an unrelated one is closed.
    QString const other_path = f.dir.filePath(QStringLiteral("other.csv"));
    QVERIFY(writeFile(other_path, "k,v\nz,9\n"));
    QVERIFY(f.window.openFiles({other_path}));
    QPointer<TableView> other = f.window.getTableView(other_path);
    QVERIFY(other);
    f.window.show();
    // Focus is compared below, and focusWidget() is only meaningful while the window is active.
    f.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.window));

    f.window.setActiveTable(f.destination);
    QVERIFY(f.window.commandColumnLookup());
    QStringList const answers {f.source_path, QStringLiteral("0"), QStringLiteral("1"), f.destination_path,
                               QStringLiteral("1")};
    // Step n is reached with n - 1 answers: for step 3, the source path and "0" are sent. For step
    // 6 all five are.
    for (QString const& answer : answers.mid(0, step - 1))
        QVERIFY(f.answer(answer));
    QStringList const titles {kStep1, kStep2, kStep3, kStep4, kStep5, kStep6};
    QCOMPARE(f.title(), titles.at(step - 1));
    QPointer<Launcher> open = access(f.window).launcher();
    // Focus may settle only after some events are handled, so the comparison is retried for a
    // while.
    QTRY_COMPARE(QApplication::focusWidget(), open->getPromptEditor());
    int const rows = int(f.stepRows().size());

    TableView* const closing = closed == QStringLiteral("source") ? f.source.data()
        : closed == QStringLiteral("destination")                 ? f.destination.data()
                                                                  : other.data();
    QPointer<TableView> gone = closing;
    // The shortcut is sent to the widget with the focus, the launcher's editor, so these rows also
    // show that Ctrl+W gets through from there.
    if (closing == access(f.window).current_table_view())
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier);
    else
        QVERIFY(f.window.commandCloseFile(MainWindow::filepathOfTable(closing)));
    QVERIFY(!gone);

    if (ends) {
        // No launcher, no rows of earlier answers, no highlighted column; the
        // keys reach the table now shown.
        f.deleteLaterNow();
        // The guarded pointer shows that the launcher itself was destroyed, and not merely dropped
        // by the window.
        QVERIFY(!open);
        QVERIFY(!access(f.window).launcher());
        QVERIFY(f.stepRows().isEmpty());
        QVERIFY(!access(f.window).column_lookup().anyStepActive());
        // Looks at each table that is left, because a highlight could have stayed behind in one
        // that isn't shown.
        for (TableView* table : f.window.getAllTableViews())
            QVERIFY(access(*table->getModel()).highlighted_ranges().empty());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(access(f.window).current_table_view()));
    } else {
        // The same step waits for its answer, with the keys.
        QVERIFY(open);
        // Compares the object, since a new launcher could have the same title.
        QCOMPARE(access(f.window).launcher().data(), open.data());
        QCOMPARE(f.title(), titles.at(step - 1));
        QCOMPARE(int(f.stepRows().size()), rows);
        QTRY_COMPARE(QApplication::focusWidget(), open->getPromptEditor());
    }
}

// Source first column index 1, letters off.
void TestColumnLookup::keyStepTypedColumn_data()
{
    // With first index 1 the typed number is one more than the raw column: "1" is raw 0 and "3" is
    // raw 2, while "0" lies below the range.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("raw_cols");
    QTest::addColumn<QString>("feedback");
    QTest::newRow("below the first index") << "0" << QList<int> {} << "";
    QTest::newRow("the first column") << "1" << QList<int> {0} << "Column 1";
    QTest::newRow("no number") << "x" << QList<int> {} << "";
    QTest::newRow("third") << "3" << QList<int> {2} << "Column 3";
}

void TestColumnLookup::keyStepTypedColumn()
{
    QFETCH(QString, typed);
    QFETCH(QList<int>, raw_cols);
    QFETCH(QString, feedback);
    LookupFixture f;
    QVERIFY(f.open());
    f.setFirstColIndex(f.source, 1);
    f.window.setActiveTable(f.source);
    QVERIFY(f.window.commandColumnLookup());
    QVERIFY(f.answer(f.source_path));
    // A valid column first, so that there is a highlight and a label for the unreadable rows to
    // clear.
    f.edit(QStringLiteral("2"));
    f.edit(typed);
    QCOMPARE(LookupFixture::highlightedRawCols(f.source), raw_cols);
    // The single-column form carries the border.
    QCOMPARE(int(f.source->getCellBorderRanges().size()), int(raw_cols.size()));
    QCOMPARE(f.feedback(), feedback);
}

// An emptied editor is filled again from the main cell, and the new text is selected so that
// further typing replaces it.
void TestColumnLookup::emptiedKeyStepTakesMainCell()
{
    LookupFixture f;
    QVERIFY(f.open());
    f.setFirstColIndex(f.source, 1);
    f.selectCell(f.source, 2, 3);
    f.window.setActiveTable(f.source);
    QVERIFY(f.window.commandColumnLookup());
    QVERIFY(f.answer(f.source_path));
    f.edit(QStringLiteral("2"));
    f.edit(QString());
    // The main cell is in model column 3, and the first index 1 makes it the user's 4. The
    // highlight below is checked in raw columns and is 3.
    QCOMPARE(f.editorText(), QStringLiteral("4"));
    QVERIFY(f.editorAllSelected());
    QCOMPARE(f.feedback(), QStringLiteral("Column 4"));
    QCOMPARE(LookupFixture::highlightedRawCols(f.source), QList<int> {3});
    // A new main cell is written at once.
    f.selectCell(f.source, 0, 1);
    // No edit is sent here; the selection change alone rewrites the editor, with model column 1
    // shown as 2.
    QCOMPARE(f.editorText(), QStringLiteral("2"));
}

void TestColumnLookup::valueStepDragRewritesEditor_data()
{
    QTest::addColumn<bool>("letters");
    QTest::addColumn<QStringList>("editor_texts");
    QTest::addColumn<QString>("feedback");
    QTest::newRow("digits") << false << QStringList {"2", "2-3", "2-4"} << "Columns 2-4";
    QTest::newRow("letters") << true << QStringList {"B", "B-C", "B-D"} << "Columns B-D";
}

// First column index 1 (digits), so model columns 1 to 3 are user columns 2
// to 4; with letters their headers read B to D.
void TestColumnLookup::valueStepDragRewritesEditor()
{
    QFETCH(bool, letters);
    QFETCH(QStringList, editor_texts);
    QFETCH(QString, feedback);
    LookupFixture f;
    QVERIFY(f.open());
    f.setFirstColIndex(f.source, 1);
    f.setLetters(letters);
    f.window.setActiveTable(f.source);
    QVERIFY(f.window.commandColumnLookup());
    QVERIFY(f.answer(f.source_path));
    QVERIFY(f.answer(letters ? QStringLiteral("A") : QStringLiteral("1")));
    QCOMPARE(f.title(), kStep3);

    TableModel* model = f.source->getModel();
    f.selectCell(f.source, 1, 1);
    // The pending corners are set by hand to stand for a drag in progress. The anchor stays at
    // column 1 while the loop moves the other corner to 1, 2 and 3.
    access(*model).pendingAnchorCorner() = Range(1, 1, RangeIndexType::MODEL);
    QStringList seen;
    for (int last = 1; last <= 3; ++last) {
        access(*model).pendingMovingCorner() = Range(3, last, RangeIndexType::MODEL);
        // Emitted by hand after the corner has moved, because the wizard reads the corners when it
        // gets the signal.
        emit f.source->selectionExpandingSignal(f.source);
        seen << f.editorText();
        QVERIFY(f.editorAllSelected());
    }
    QCOMPARE(seen, editor_texts);
    QCOMPARE(f.feedback(), feedback);
    // The same raw columns in both rows; only the way the editor names them differs.
    QCOMPARE(LookupFixture::highlightedRawCols(f.source), (QList<int> {1, 2, 3}));
    // -1 in both corners means no drag is pending, so the answer below is read from the text and
    // not from a drag.
    access(*model).pendingAnchorCorner() = Range(-1, -1, RangeIndexType::MODEL);
    access(*model).pendingMovingCorner() = Range(-1, -1, RangeIndexType::MODEL);
    // What the drag wrote reads back as the same columns.
    QVERIFY(f.answer(f.editorText()));
    std::vector<int> const& cols = access(f.window).column_lookup().lookup_from_value_cols;
    // Stored columns follow the user's numbering. "2-4" with first index 1 stays 2, 3, 4, while
    // "B-D" counts from 0 and becomes 1, 2, 3, although both name the same model columns.
    QCOMPARE(QList<int>(cols.begin(), cols.end()), letters ? (QList<int> {1, 2, 3}) : (QList<int> {2, 3, 4}));
}

// Of the five source columns the star takes 0, 2 and 4: column 3 is hidden and column 1 is the
// key.
void TestColumnLookup::valueStepStarHighlightsVisibleColumns()
{
    LookupFixture f;
    QVERIFY(f.open());
    f.selectCell(f.source, 0, 3);
    f.source->hideSelectedColumns();
    f.setLetters(true);
    f.window.setActiveTable(f.source);
    QVERIFY(f.window.commandColumnLookup());
    QVERIFY(f.answer(f.source_path));
    QVERIFY(f.answer(QStringLiteral("B")));
    f.edit(QStringLiteral("C"));
    // A copy and not a reference, so the last check compares with the value from before the star
    // was typed. It holds 2, as typing "C" stores its column at once.
    std::vector<int> const stored = access(f.window).column_lookup().lookup_from_value_cols;
    QCOMPARE(stored, (std::vector<int> {2}));
    f.edit(QStringLiteral("*"));
    QCOMPARE(LookupFixture::highlightedRawCols(f.source), (QList<int> {0, 2, 4}));
    // The star's label uses digits even with letters on, as the row of that step does.
    QCOMPARE(f.feedback(), QStringLiteral("Columns 0, 2, 4"));
    // Typing the star only highlights; the stored columns stay those of "C".
    QCOMPARE(access(f.window).column_lookup().lookup_from_value_cols, stored);
}

void TestColumnLookup::destinationRunFollowsTyping()
{
    LookupFixture f;
    QVERIFY(f.open());
    // Three value columns, so each place in the destination that is tried in step 6 stands for a
    // run of three.
    QVERIFY(f.answerSourceSteps(QStringLiteral("1-3")));
    QVERIFY(f.answer(f.destination_path));
    QVERIFY(f.answer(QStringLiteral("1")));
    QCOMPARE(f.title(), kStep6);
    f.edit(QStringLiteral("5"));
    // The run begins at the typed 5 and may lie beyond the destination, which has only columns 0
    // to 2.
    QCOMPARE(LookupFixture::highlightedRawCols(f.destination), (QList<int> {5, 6, 7}));
    QCOMPARE(f.feedback(), QStringLiteral("Columns 5-7"));
    // Called directly to see its false result. An unreadable text clears the highlight, but the
    // label keeps the last run.
    QVERIFY(!f.window.onColumnLookupToValueColPromptEdited(QStringLiteral("x")));
    QVERIFY(access(*f.destination->getModel()).highlighted_ranges().empty());
    QCOMPARE(f.feedback(), QStringLiteral("Columns 5-7"));
    // The main cell's run when the editor is emptied.
    f.selectCell(f.destination, 1, 2);
    // Selecting a cell in column 2 writes the run that would begin there, three columns wide.
    QCOMPARE(f.editorText(), QStringLiteral("2-4"));
    QCOMPARE(LookupFixture::highlightedRawCols(f.destination), (QList<int> {2, 3, 4}));
    QVERIFY(f.answer(f.editorText()));
    // Only the first column of "2-4" is stored, as the width follows from the source values.
    QCOMPARE(access(f.window).column_lookup().lookup_to_value_col, 2);
}

// A selection counts only in the table that the open step is about. Here that is the source, so
// the destination must neither change the editor nor get a highlight.
void TestColumnLookup::selectionInOtherTableChangesNothing()
{
    LookupFixture f;
    QVERIFY(f.open());
    f.window.setActiveTable(f.source);
    QVERIFY(f.window.commandColumnLookup());
    QVERIFY(f.answer(f.source_path));
    f.edit(QStringLiteral("2"));
    f.selectCell(f.destination, 1, 1);
    // A pending drag over columns 0 to 2, so that the two handlers called below would have
    // something to write if they took this table for the step's own.
    access(*f.destination->getModel()).pendingAnchorCorner() = Range(1, 0, RangeIndexType::MODEL);
    access(*f.destination->getModel()).pendingMovingCorner() = Range(1, 2, RangeIndexType::MODEL);
    f.window.lookupHighlightSelection(f.destination);
    f.window.onSelectionExpanding(f.destination);
    QCOMPARE(f.editorText(), QStringLiteral("2"));
    QVERIFY(access(*f.destination->getModel()).highlighted_ranges().empty());
    QCOMPARE(LookupFixture::highlightedRawCols(f.source), QList<int> {2});
}

void TestColumnLookup::escapeEndsFeedback()
{
    LookupFixture f;
    QVERIFY(f.open());
    f.window.setActiveTable(f.source);
    QVERIFY(f.window.commandColumnLookup());
    QVERIFY(f.answer(f.source_path));
    QVERIFY(f.answer(QStringLiteral("0")));
    QCOMPARE(f.title(), kStep3);
    // The step highlights its suggestion as soon as it opens, so the empty check after the close
    // shows a real change.
    QVERIFY(!access(*f.source->getModel()).highlighted_ranges().empty());
    // Guarded, because the closed launcher may live on until its deferred delete and is looked at
    // both before and after that.
    QPointer<Launcher> step3 = access(f.window).launcher();
    QVERIFY(f.window.closeLauncher());
    QVERIFY(access(*f.source->getModel()).highlighted_ranges().empty());
    QVERIFY(!access(f.window).column_lookup().anyStepActive());
    QString const text_after_escape = step3 ? step3->getPromptEditor()->text() : QString();
    // Before and after the launcher's deletion, a selection or a drag writes
    // nothing.
    f.selectCell(f.source, 0, 4);
    f.window.onSelectionExpanding(f.source);
    if (step3)
        QCOMPARE(step3->getPromptEditor()->text(), text_after_escape);
    f.deleteLaterNow();
    QVERIFY(!step3);
    QVERIFY(!access(f.window).launcher());
    // A drag over four columns is pending now, so a handler that was still listening would have
    // something to highlight even without a launcher.
    access(*f.source->getModel()).pendingAnchorCorner() = Range(0, 0, RangeIndexType::MODEL);
    access(*f.source->getModel()).pendingMovingCorner() = Range(0, 3, RangeIndexType::MODEL);
    f.window.onSelectionExpanding(f.source);
    f.selectCell(f.source, 1, 1);
    QVERIFY(access(*f.source->getModel()).highlighted_ranges().empty());
}

// Another prompt takes the place of the open step. The wizard must let go of the editor then, or a
// selection would write column numbers into the filter prompt.
void TestColumnLookup::otherPromptEndsFeedback()
{
    LookupFixture f;
    QVERIFY(f.open());
    f.window.setActiveTable(f.source);
    QVERIFY(f.window.commandColumnLookup());
    QVERIFY(f.answer(f.source_path));
    QVERIFY(f.answer(QStringLiteral("0")));
    QCOMPARE(f.title(), kStep3);
    QVERIFY(f.window.onAddFilterPrompt());
    QCOMPARE(f.title(), QStringLiteral("Column or Row to Filter:"));
    QVERIFY(!access(f.window).column_lookup().anyStepActive());
    // Taken after the filter prompt has opened, so only the selection and the drag that follow
    // could change it.
    QString const before = f.editorText();
    f.selectCell(f.source, 0, 4);
    f.window.onSelectionExpanding(f.source);
    QCOMPARE(f.editorText(), before);
}

QTEST_MAIN(TestColumnLookup)
#include "tst_columnlookup.moc"
