/*
 * Drives a real window through the launcher prompts of its text commands and compares what the
 * user would see: cells, message boxes, the open step, recorded rows and undo steps. The bulk is
 * one table test, where each data row names a command, a table, a selection and the answers to
 * type, and a single test body plays them. The remaining tests cover what one row can't express:
 * two commands in a row, going back a step, the live series preview and launcher heights. Each
 * test, and each data row, builds its own window, so no undo stack or flag carries over.
 */
#include <QtGui/QUndoStack>
#include <QtTest/QtTest>

#include "prompttestutil.h"
#include "windowtestaccess.h"

// The prompts of the commands that rework cell text: how a typed separator,
// delimiter or index list reaches the join, split and keep-part operations,
// which answers are refused and posed again, the series preview and the
// series answer, and the prepend and append chains.

namespace TextPromptsTest {

// Lets a data row name a command as a plain value. A new entry also needs a case in start(), or
// its rows fail before a single answer is typed.
enum class Chain {
    JOIN_H,
    JOIN_H_MOVE_REST,
    JOIN_V,
    SPLIT_H,
    SPLIT_H_MOVE_REST,
    SPLIT_V,
    KEEP_LEFT,
    KEEP_RIGHT,
    KEEP_MIDDLE,
    FILL_SERIES,
    PREPEND,
    APPEND,
};

// Poses the chain's first step the way its command does.
bool start(MainWindow& window, Chain chain)
{
    // There is no default label, so a compiler that checks enum switches can point out an entry
    // without a case.
    switch (chain) {
    case Chain::JOIN_H:
        return window.commandJoinSelectedCellsHorizontally();
    case Chain::JOIN_H_MOVE_REST:
        return window.commandJoinSelectedCellsHorizontallyMoveRestOfRowLeft();
    case Chain::JOIN_V:
        return window.commandJoinSelectedCellsVertically();
    case Chain::SPLIT_H:
        return window.commandSplitSelectedCellsHorizontally();
    case Chain::SPLIT_H_MOVE_REST:
        return window.commandSplitSelectedCellsHorizontallyMoveRestOfRowRight();
    case Chain::SPLIT_V:
        return window.commandSplitSelectedCellsVertically();
    case Chain::KEEP_LEFT:
        return window.commandKeepOnlyLeftPartOfSelectedCells();
    case Chain::KEEP_RIGHT:
        return window.commandKeepOnlyRightPartOfSelectedCells();
    case Chain::KEEP_MIDDLE:
        return window.commandKeepOnlyMiddlePartOfSelectedCells();
    case Chain::FILL_SERIES:
        return window.commandFillSelectedCellsWithSeries();
    case Chain::PREPEND:
        return window.commandPrependCellContents();
    case Chain::APPEND:
        return window.commandAppendCellContents();
    }
    // Reached only by a value that has no case above. The callers wrap start() in QVERIFY, so such
    // a value stops the test here instead of typing answers into a launcher that was not opened.
    return false;
}

} // namespace TextPromptsTest

using TextPromptsTest::Chain;
// addColumn and QFETCH store the value by metatype. The macro specialises a Qt template, so it has
// to stand outside TextPromptsTest and use the qualified name.
Q_DECLARE_METATYPE(TextPromptsTest::Chain)

class TestTextPrompts : public QObject {
    Q_OBJECT

private slots:
    // QTest calls this once before the tests and runs none of them if it fails, so no window is
    // built on other app data.
    void initTestCase() { QVERIFY(WindowTest::useTestAppData()); }

    void answers_data();
    void answers();
    void joinAfterMoveRestJoinIsPlain();
    void splitRowsAndGoingBack();
    void seriesPreview();
    void seriesPreviewIsCappedForLargeSelections();
    void seriesCountIsRefreshedOnlyWhenEmpty();
    void prependAndAppendStartWithTheSelection();
    void optionStepsAndSeriesSteps_data();
    void optionStepsAndSeriesSteps();
    void seriesStepHeights();
};

// ---- Answers to cell changes ------------------------------------------------------------------

void TestTextPrompts::answers_data()
{
    // QFETCH in answers() finds columns by these names and types, and each row must stream its
    // values in this order.
    QTest::addColumn<Chain>("chain");
    // One string per table row with "|" between the cells, so {"a|b|c"} is one row of three cells
    // and {"a", "b", "c"} is three rows of one.
    QTest::addColumn<QStringList>("lines");
    // Positions are row.column, counted from zero: "c0.1*" is the second cell of the first row,
    // "t0.0-0.1*0.0" spans the first two cells of that row, and "t0.0-1.0*0.0" the first two cells
    // of a column.
    QTest::addColumn<QString>("selection");
    // Typed one by one into the open launcher, each ended with Enter.
    QTest::addColumn<QStringList>("answers");
    // The whole table afterwards, with "|" between cells and "/" between rows: "a, b//c" is three
    // rows whose middle one is empty.
    QTest::addColumn<QString>("cells");
    QTest::addColumn<QStringList>("messages");
    // The step open afterwards, "(none)" when the chain has ended.
    QTest::addColumn<QString>("open");

    // A column accepts only its declared type. QTest turns a bare literal into a QString, but a
    // list has to be a QStringList already, hence these constants.
    QStringList const none;
    QString const ended = QStringLiteral("(none)");
    QStringList const pair {"a|b|c"};
    QStringList const lorem {"Lorem Ipsum"};

    // Separators: \t and \n are escapes, a doubled backslash protects the
    // letter after it.
    QTest::newRow("join \\t") << Chain::JOIN_H << pair << "t0.0-0.1*0.0" << QStringList {"\\t"} << "a\tb||c" << none
                              << ended;
    // C++ takes one level of escaping first, so the prompt receives two backslashes and a t. They
    // shrink to one backslash and a plain t, not a tab.
    QTest::newRow("join \\\\t") << Chain::JOIN_H << pair << "t0.0-0.1*0.0" << QStringList {"\\\\t"} << "a\\tb||c"
                                << none << ended;
    // The line break ends up inside the first cell. A new table row would show as "/".
    QTest::newRow("join \\n") << Chain::JOIN_H << pair << "t0.0-0.1*0.0" << QStringList {"\\n"} << "a\nb||c" << none
                              << ended;
    // An empty separator is a valid answer here, unlike the empty index further down. The emptied
    // second cell stays, so c keeps its column.
    QTest::newRow("join nothing") << Chain::JOIN_H << pair << "t0.0-0.1*0.0" << QStringList {""} << "ab||c" << none
                                  << ended;
    // The gap left by b closes: c moves from column 2 to column 1, and the row is filled up with
    // an empty cell at its end.
    QTest::newRow("join, move rest left")
        << Chain::JOIN_H_MOVE_REST << pair << "t0.0-0.1*0.0" << QStringList {"+"} << "a+b|c|" << none << ended;
    QTest::newRow("join vertically") << Chain::JOIN_V << QStringList {"a", "b", "c"} << "t0.0-1.0*0.0"
                                     << QStringList {", "} << "a, b//c" << none << ended;

    // Splits: the option step, then a delimiter or indexes.
    QTest::newRow("split by delimiter") << Chain::SPLIT_H << QStringList {"a,b,c||"} << "c0.0*"
                                        << QStringList {"Split by Delimiter", ","} << "a|b|c" << none << ended;
    // With no delimiter the text falls apart into single characters, so three letters need three
    // cells.
    QTest::newRow("split by empty delimiter") << Chain::SPLIT_H << QStringList {"abc||"} << "c0.0*"
                                              << QStringList {"Split by Delimiter", ""} << "a|b|c" << none << ended;
    // The cell holds a real tab while the answer is a backslash and a t, so this passes only if
    // delimiters are unescaped as separators are.
    QTest::newRow("split by tab") << Chain::SPLIT_H << QStringList {"a\tb|"} << "c0.0*"
                                  << QStringList {"Split by Delimiter", "\\t"} << "a|b" << none << ended;
    // Commas and spaces both part the indexes, and a negative one counts from the end. The text
    // has 11 characters, so -3 means 8 and the cuts fall at 2, 4 and 8: "Lo", "re", "m Ip", "sum".
    QTest::newRow("split by index 2,4 -3")
        << Chain::SPLIT_H << QStringList {"Lorem Ipsum|||"} << "c0.0*" << QStringList {"Split by Index", "2,4 -3"}
        << "Lo|re|m Ip|sum" << none << ended;
    // The table starts with two columns. Splitting needs one more cell, so x is pushed from column
    // 1 to column 2 and the table grows instead of x being overwritten.
    QTest::newRow("split, move rest right") << Chain::SPLIT_H_MOVE_REST << QStringList {"a;b|x"} << "c0.0*"
                                            << QStringList {"Split by Delimiter", ";"} << "a|b|x" << none << ended;
    QTest::newRow("split vertically by index") << Chain::SPLIT_V << QStringList {"abcd", ""} << "c0.0*"
                                               << QStringList {"Split by Index", "2"} << "ab/cd" << none << ended;
    // Nothing in the answer is a number, so it is refused with a message, the cell is untouched
    // and the same step stays open.
    QTest::newRow("split index a b") << Chain::SPLIT_H << lorem << "c0.0*" << QStringList {"Split by Index", "a b"}
                                     << "Lorem Ipsum" << QStringList {"Must input a valid index (or indexes)."}
                                     << "Type in Indexes:";
    // An option that matches nothing ends the chain silently, whereas a bad index gets a message
    // and a second try.
    QTest::newRow("split option unknown") << Chain::SPLIT_V << QStringList {"a,b", ""} << "c0.0*"
                                          << QStringList {"no such option"} << "a,b" << none << ended;

    // Keeping a part: one index, or an index and a count.
    QTest::newRow("left 4 x") << Chain::KEEP_LEFT << lorem << "c0.0*" << QStringList {"4 x"} << "Lore" << none << ended;
    // A negative index counts from the end: 11 - 4 = 7 characters are kept.
    QTest::newRow("left -4") << Chain::KEEP_LEFT << lorem << "c0.0*" << QStringList {"-4"} << "Lorem I" << none
                             << ended;
    // Two numbers are refused, although "4 x" above passes: a word that is no number is dropped, a
    // second number is not.
    QTest::newRow("left 4 5") << Chain::KEEP_LEFT << lorem << "c0.0*" << QStringList {"4 5"} << "Lorem Ipsum"
                              << QStringList {"Must input a single valid index."} << "Type in Index:";
    QTest::newRow("left nothing") << Chain::KEEP_LEFT << lorem << "c0.0*" << QStringList {""} << "Lorem Ipsum"
                                  << QStringList {"Must input a single valid index."} << "Type in Index:";
    QTest::newRow("right 4") << Chain::KEEP_RIGHT << lorem << "c0.0*" << QStringList {"4"} << "psum" << none << ended;
    // For the right part a negative index says how much to drop at the front: without "Lore", "m
    // Ipsum" remains.
    QTest::newRow("right -4") << Chain::KEEP_RIGHT << lorem << "c0.0*" << QStringList {"-4"} << "m Ipsum" << none
                              << ended;
    QTest::newRow("right x") << Chain::KEEP_RIGHT << lorem << "c0.0*" << QStringList {"x"} << "Lorem Ipsum"
                             << QStringList {"Must input a single valid index."} << "Type in Index:";
    // Starts at index 2 and takes 5 characters, indexes 2 to 6, with the space counted.
    QTest::newRow("middle 2 5") << Chain::KEEP_MIDDLE << lorem << "c0.0*" << QStringList {"2 5"} << "rem I" << none
                                << ended;
    // The start is 11 - 5 = 6, and three characters from there are "Ips".
    QTest::newRow("middle -5 3") << Chain::KEEP_MIDDLE << lorem << "c0.0*" << QStringList {"-5 3"} << "Ips" << none
                                 << ended;
    // A negative count reaches backwards from the index: the four characters before index 7 are
    // those at 3 to 6, "em I".
    QTest::newRow("middle 7,-4") << Chain::KEEP_MIDDLE << lorem << "c0.0*" << QStringList {"7,-4"} << "em I" << none
                                 << ended;
    QTest::newRow("middle 3") << Chain::KEEP_MIDDLE << lorem << "c0.0*" << QStringList {"3"} << "Lorem Ipsum"
                              << QStringList {"Must input two numbers - an index and number of characters."}
                              << "Type in Index and Number of Characters:";
    // A refused answer poses the step again, and the next answer counts.
    QTest::newRow("middle 3, then 0 5") << Chain::KEEP_MIDDLE << lorem << "c0.0*" << QStringList {"3", "0 5"} << "Lorem"
                                        << QStringList {"Must input two numbers - an index and number of characters."}
                                        << ended;

    // Series, prepend and append.
    QTest::newRow("series 1 2") << Chain::FILL_SERIES << pair << "t0.0-0.2*0.0" << QStringList {"1 2"} << "1|3|5"
                                << none << ended;
    // The leading space is trimmed for the operation as for the preview.
    QTest::newRow("series  1 2") << Chain::FILL_SERIES << pair << "t0.0-0.2*0.0" << QStringList {" 1 2 "} << "1|3|5"
                                 << none << ended;
    // Spaces part the values, quotes hold "y z" together, and an escaped quote is an ordinary
    // character. That makes exactly three values for three cells.
    QTest::newRow("series of texts") << Chain::FILL_SERIES << pair << "t0.0-0.2*0.0" << QStringList {"x \"y z\" \\\"w"}
                                     << "x|y z|\"w" << none << ended;
    // The blanks around ">" survive, so a single text is not trimmed the way a series is.
    QTest::newRow("prepend one text") << Chain::PREPEND << pair << "t0.0-0.1*0.0"
                                      << QStringList {"Same text for all cells.", " > "} << " > a| > b|c" << none
                                      << ended;
    // Two numbers are a start and a step: 10, 10 - 5 = 5, then 0, each appended to its own cell.
    QTest::newRow("append a series") << Chain::APPEND << pair << "t0.0-0.2*0.0"
                                     << QStringList {"Different text for each cell.", "10 -5"} << "a10|b5|c0" << none
                                     << ended;
    // Quoted numbers are texts, which keeps the blank after each digit and stops them from being
    // read as start and step.
    QTest::newRow("prepend a series") << Chain::PREPEND << pair << "t0.0-0.1*0.0"
                                      << QStringList {"Different text for each cell.", "\"1 \" \"2 \""} << "1 a|2 b|c"
                                      << none << ended;
    // With one cell selected the chain opens at the text step, so the first answer is already the
    // text. Appending nothing changes no cell and leaves the undo stack empty.
    QTest::newRow("append nothing") << Chain::APPEND << pair << "c0.1*" << QStringList {""} << "a|b|c" << none << ended;
    QTest::newRow("prepend option unknown")
        << Chain::PREPEND << pair << "t0.0-0.1*0.0" << QStringList {"zzz"} << "a|b|c" << none << ended;
}

// Plays one data row: selects, starts the command, types the answers, then compares everything
// visible.
void TestTextPrompts::answers()
{
    QFETCH(Chain, chain);
    QFETCH(QStringList, lines);
    QFETCH(QString, selection);
    QFETCH(QStringList, answers);
    QFETCH(QString, cells);
    QFETCH(QStringList, messages);
    QFETCH(QString, open);

    PromptTest::Window w(lines);
    // A failed QVERIFY returns from the test function at once, so nothing is typed into a window
    // that did not appear.
    QVERIFY(w.exposed);
    w.select(selection);
    // Read back from the window rather than taken from the lines, so that both sides of the undo
    // check below are in the same notation.
    QString const before = w.cells();
    // Has to exist before the first answer, since a refusal raises its message while that answer
    // is being handled.
    PromptTest::Messages boxes;

    QVERIFY(TextPromptsTest::start(w.window, chain));
    for (QString const& answer : answers)
        w.answer(answer);

    QCOMPARE(w.cells(), cells);
    QCOMPARE(boxes.texts, messages);
    QCOMPARE(w.title(), open);
    // Every chain ends, or is posed again after a refusal, without rows.
    QCOMPARE(w.rows(), QStringList());
    // A change is one undo step; a refusal or an empty answer pushes none.
    QCOMPARE(w.undoCount(), w.cells() == before ? 0 : 1);
}

// Each join command sets the flag before asking, so a plain join after a
// move-rest join does not move the rest of the row.
void TestTextPrompts::joinAfterMoveRestJoinIsPlain()
{
    PromptTest::Window w({"a|b|c|d"});
    QVERIFY(w.exposed);
    w.select(QStringLiteral("t0.0-0.1*0.0"));
    QVERIFY(w.window.commandJoinSelectedCellsHorizontallyMoveRestOfRowLeft());
    w.answer(QStringLiteral("+"));
    QCOMPARE(w.cells(), QStringLiteral("a+b|c|d|"));
    // The flag is already down once the first join is finished, before the second command sets it
    // again.
    QVERIFY(!access(w.window).move_rest_of_row());

    // Now "a+b" and "c" are joined. In a plain join d stays in column 2; a moved rest would give
    // "a+b+c|d||".
    w.select(QStringLiteral("t0.0-0.1*0.0"));
    QVERIFY(w.window.commandJoinSelectedCellsHorizontally());
    QCOMPARE(w.title(), QStringLiteral("Type in a Separator:"));
    w.answer(QStringLiteral("+"));
    QCOMPARE(w.cells(), QStringLiteral("a+b+c||d|"));
    // One undo step for each join.
    QCOMPARE(w.undoCount(), 2);
}

// The option step is recorded above the next step, and going back to it
// poses it again with its options; the split flag stays as the command set
// it.
void TestTextPrompts::splitRowsAndGoingBack()
{
    PromptTest::Window w({"a;b|x"});
    QVERIFY(w.exposed);
    w.select(QStringLiteral("c0.0*"));
    QVERIFY(w.window.commandSplitSelectedCellsHorizontallyMoveRestOfRowRight());
    QCOMPARE(w.title(), QStringLiteral("Select a Split Option:"));
    w.answer(QStringLiteral("Split by Index"));
    QCOMPARE(w.title(), QStringLiteral("Type in Indexes:"));
    // A recorded step reads as its title, " | " and the answer given.
    QCOMPARE(w.rows(), QStringList {QStringLiteral("Select a Split Option: | Split by Index")});

    // Raises the signal of the latest recorded step directly, in place of a click on it. back()
    // needs a non-empty list, which the row check above has established. settle() then lets the
    // step be posed again before the title is read.
    emit access(w.window).current_pane_view()->getPrevOptions().back()->goHereSignal();
    PromptTest::Window::settle();
    QCOMPARE(w.title(), QStringLiteral("Select a Split Option:"));
    // The step is open again, so it no longer counts as answered and its row is gone.
    QCOMPARE(w.rows(), QStringList());
    w.answer(QStringLiteral("Split by Delimiter"));
    QCOMPARE(w.title(), QStringLiteral("Type in a Delimiter:"));
    // Going back poses the option step without running the command anew, so a flag cleared on the
    // way would turn this into a plain split.
    QVERIFY(access(w.window).move_rest_of_row());
    w.answer(QStringLiteral(";"));
    QCOMPARE(w.cells(), QStringLiteral("a|b|x"));
    QCOMPARE(w.rows(), QStringList());
}

// ---- Series preview ---------------------------------------------------------------------------

void TestTextPrompts::seriesPreview()
{
    PromptTest::Window w({"a|b|c"});
    QVERIFY(w.exposed);
    w.select(QStringLiteral("t0.0-0.2*0.0"));
    QVERIFY(w.window.commandFillSelectedCellsWithSeries());
    QCOMPARE(w.title(), QStringLiteral("Fill Selected Cells With Series:"));
    // Three empty values before anything is typed.
    QCOMPARE(w.feedback(), QStringLiteral("|  |  |  |"));
    w.type(QStringLiteral("1 2"));
    // Read as start 1 and step 2 over three cells.
    QCOMPARE(w.feedback(), QStringLiteral("| 1 | 3 | 5 |"));
    // type() adds to the text already there, so the editor is emptied before each new series.
    w.clearEditor();
    w.type(QStringLiteral(" 1 2"));
    QCOMPARE(w.feedback(), QStringLiteral("| 1 | 3 | 5 |"));
    w.clearEditor();
    w.type(QStringLiteral("x y"));
    // Texts are neither repeated nor continued: two values for three cells leave the third empty.
    QCOMPARE(w.feedback(), QStringLiteral("| x | y |  |"));
    // Previewing alone must not write to the table.
    QCOMPARE(w.cells(), QStringLiteral("a|b|c"));
}

// A large selection previews its first values only, then " …".
void TestTextPrompts::seriesPreviewIsCappedForLargeSelections()
{
    QStringList lines;
    // 60 rows lie above the 50 values that the preview shows.
    for (int row = 0; row < 60; ++row)
        lines << QStringLiteral("v");
    PromptTest::Window w(lines);
    QVERIFY(w.exposed);
    w.select(QStringLiteral("t0.0-59.0*0.0"));
    // Poses the step directly instead of going through the command.
    QVERIFY(w.window.onFillSelectedCellsWithSeriesPrompt());
    QCOMPARE(access(w.window).prompt_num_selected_cells(), 60);
    w.type(QStringLiteral("1 1"));
    QStringList values;
    for (int i = 1; i <= 50; ++i)
        values << QString::number(i);
    QCOMPARE(w.feedback(), QStringLiteral("| ") + values.join(QStringLiteral(" | ")) + QStringLiteral(" | …"));
    // Adds nothing to the "1 1" already typed, so this only presses Enter on it.
    w.answer(QString());
    // The operation still fills every selected cell.
    QCOMPARE(w.cell(59, 0), QStringLiteral("60"));
}

// The count is taken when the step opens and again whenever the text is
// emptied, not on every keystroke.
void TestTextPrompts::seriesCountIsRefreshedOnlyWhenEmpty()
{
    PromptTest::Window w({"a|b|c|d|e"});
    QVERIFY(w.exposed);
    w.select(QStringLiteral("t0.0-0.2*0.0"));
    QVERIFY(w.window.onFillSelectedCellsWithSeriesPrompt());
    w.type(QStringLiteral("1"));
    // Widens the selection from three to five cells while the editor holds "1". The preview must
    // go on using the three counted at the start.
    w.select(QStringLiteral("t0.0-0.4*0.0"));
    w.type(QStringLiteral(" 1"));
    QCOMPARE(w.feedback(), QStringLiteral("| 1 | 2 | 3 |"));
    w.clearEditor();
    // Emptying the text took the count again: five blank values between six bars.
    QCOMPARE(w.feedback(), QStringLiteral("|  |  |  |  |  |"));
    w.type(QStringLiteral("1 1"));
    QCOMPARE(w.feedback(), QStringLiteral("| 1 | 2 | 3 | 4 | 5 |"));
}

// ---- Prepend and append -----------------------------------------------------------------------

void TestTextPrompts::prependAndAppendStartWithTheSelection()
{
    PromptTest::Window w({"a|b"});
    QVERIFY(w.exposed);
    // A single cell leaves nothing to choose between, so the option step is skipped.
    w.select(QStringLiteral("c0.1*"));
    QVERIFY(w.window.commandPrependCellContents());
    QCOMPARE(w.title(), QStringLiteral("Prepend the Following Text:"));
    QCOMPARE(w.description(), QString());
    // Started while the prepend prompt is still open; the new command's step takes its place.
    QVERIFY(w.window.commandAppendCellContents());
    QCOMPARE(w.title(), QStringLiteral("Append the Following Text:"));

    // With two cells the same commands first ask whether the text is shared or differs for each
    // cell.
    w.select(QStringLiteral("t0.0-0.1*0.0"));
    QVERIFY(w.window.commandPrependCellContents());
    QCOMPARE(w.title(), QStringLiteral("Select a Prepend Option:"));
    QVERIFY(w.window.commandAppendCellContents());
    QCOMPARE(w.title(), QStringLiteral("Select an Append Option:"));
}

void TestTextPrompts::optionStepsAndSeriesSteps_data()
{
    // The title is that of the step after the option, the row is what the option step leaves
    // recorded above it.
    QTest::addColumn<Chain>("chain");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("row");

    QTest::newRow("prepend series") << Chain::PREPEND << "Different text for each cell."
                                    << "Prepend the Following Series:"
                                    << "Select a Prepend Option: | Different text for each cell.";
    QTest::newRow("append series") << Chain::APPEND << "Different text for each cell."
                                   << "Append the Following Series:"
                                   << "Select an Append Option: | Different text for each cell.";
    QTest::newRow("append text") << Chain::APPEND << "Same text for all cells."
                                 << "Append the Following Text:"
                                 << "Select an Append Option: | Same text for all cells.";
}

// The option step is recorded above the next step; the series steps preview
// as the fill step does.
void TestTextPrompts::optionStepsAndSeriesSteps()
{
    QFETCH(Chain, chain);
    QFETCH(QString, option);
    QFETCH(QString, title);
    QFETCH(QString, row);

    PromptTest::Window w({"a|b"});
    QVERIFY(w.exposed);
    w.select(QStringLiteral("t0.0-0.1*0.0"));
    QVERIFY(TextPromptsTest::start(w.window, chain));
    w.answer(option);
    QCOMPARE(w.title(), title);
    QCOMPARE(w.rows(), QStringList {row});
    // The title tells the two kinds of step apart: those ending in "Series:" have a preview line,
    // while the step for one shared text has none.
    bool const series = title.endsWith(QLatin1String("Series:"));
    QCOMPARE(w.feedback(), series ? QStringLiteral("|  |  |") : QStringLiteral("(no line)"));
    if (series) {
        w.type(QStringLiteral("7 7"));
        // Start 7 and step 7 over the two selected cells.
        QCOMPARE(w.feedback(), QStringLiteral("| 7 | 14 |"));
    }
}

// The fill step's height counts its preview line; the prepend and append
// series steps fix their height before the line is added.
void TestTextPrompts::seriesStepHeights()
{
    PromptTest::Window w({"a|b"});
    QVERIFY(w.exposed);
    w.select(QStringLiteral("t0.0-0.1*0.0"));
    QVERIFY(w.window.onPrependCellContentsSeriesPrompt());
    // Serves as the base: both series steps must have this height, and the fill step is measured
    // against it.
    int const prepend = access(w.window).launcher()->height();
    QVERIFY(w.window.onAppendCellContentsSeriesPrompt());
    QCOMPARE(access(w.window).launcher()->height(), prepend);
    QVERIFY(w.window.onFillSelectedCellsWithSeriesPrompt());
    int const line = access(w.window).launcher()->getEntryFeedbackLabel()->sizeHint().height();
    // With a line of height 0 the check below would hold for two equal heights and prove nothing.
    QVERIFY(line > 0);
    // The fitted height counts each part at 85 %, rounded down.
    double const extra = access(w.window).launcher()->height() - prepend;
    // The margin of one pixel absorbs the rounding: a line of 17 counts 14.45, which becomes 14.
    QVERIFY2(qAbs(extra - line * 0.85) <= 1.0, qPrintable(QStringLiteral("%1 for a line of %2").arg(extra).arg(line)));
}

// The test class is defined in this source file, so its generated meta-object code has to be
// included below it.
QTEST_MAIN(TestTextPrompts)
#include "tst_textprompts.moc"
