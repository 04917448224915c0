// The prompts of the commands that rework the text of the selected cells:
// joining with a separator, splitting by a delimiter or at indexes, keeping
// the left, right or middle part, filling with a series, and prepending or
// appending a text or a series.
//
// Separators and delimiters are typed with \n, \t and \\ escapes; index
// lists are whole numbers separated by spaces or commas, other pieces being
// skipped. A series step previews the values the selected cells would get
// while the user types.

#include "mainwindow.h"
#include "mainwindowpromptstate.h"

#include <QtWidgets/QLabel>

#include "columnlists.h"
#include "launcher.h"
#include "paneview.h"
#include "series.h"
#include "tablemodel.h"
#include "tableview.h"

namespace {

// The preview shows no more values than fit a line, so that a selection of
// a million cells costs no more per keystroke than one of fifty.
constexpr int series_preview_values = 50;

// These texts are both what the option step shows and what its answer is compared with, so a step
// and its handler must use the same constant. The first pair serves prepend and append alike, the
// second pair both split directions.
QString const text_same_text_option = QStringLiteral("Same text for all cells.");
QString const text_different_text_option = QStringLiteral("Different text for each cell.");
QString const split_by_delimiter_option = QStringLiteral("Split by Delimiter");
QString const split_by_index_option = QStringLiteral("Split by Index");

// The prompt texts are rich text, hence the tags, and the doubled backslashes reach the user as a
// single one: the escape is shown just as it has to be typed. An empty answer is a valid one here,
// meaning no separator.
QString joinDescription()
{
    return QStringLiteral("For example, a comma or a space.") + QStringLiteral("<br>For no separator, press enter.")
        + QStringLiteral("<br>For newline, type <b>\\n</b>.") + QStringLiteral("<br>For tab, type <b>\\t</b>.");
}

QString splitDelimiterDescription()
{
    return QStringLiteral("For example, a comma or a space. Hit enter for none.")
        + QStringLiteral("<br>If none, it will separate each character.")
        + QStringLiteral("<br>For newline, type <b>\\n</b>.") + QStringLiteral("<br>For tab, type <b>\\t</b>.");
}

QString splitIndexDescription()
{
    // In the example the text has 11 characters, so -3 stands for index 8. The cuts before 2, 4
    // and 8 give the characters 0-1, 2-3, 4-7 and 8-10, which are the four pieces shown.
    return QStringLiteral("Separate numbers with spaces.")
        + QStringLiteral("<br>Positive numbers are indexes from the left (first character's index is 0).")
        + QStringLiteral("<br>Negative numbers are indexes from the right (last character's index is -1).")
        + QStringLiteral("<br>Example: Input is <b>2 4 -3</b>:")
        + QStringLiteral("<br><b>Lorem Ipsum</b> -> <b>Lo</b> | <b>re</b> | <b>m Ip</b> | <b>sum</b>");
}

// The sign switches the meaning from a count to keep to a count to drop. With 11 characters, 4
// keeps the first four, while -4 keeps the first 11 - 4 = 7, the space included.
QString keepLeftDescription()
{
    return QStringLiteral("<br>To keep the first 4 characters, type <b>4</b>.")
        + QStringLiteral("<br>Example: <b>Lorem Ipsum</b> -> <b>Lore</b>")
        + QStringLiteral("<br>To keep all but the last 4 characters, type <b>-4</b>.")
        + QStringLiteral("<br>Example: <b>Lorem Ipsum</b> -> <b>Lorem I</b>");
}

// The mirror of the left part: 4 keeps the last four characters, and -4 drops the first four and
// keeps the remaining seven.
QString keepRightDescription()
{
    return QStringLiteral("<br>To keep the last 4 characters, type <b>4</b>.")
        + QStringLiteral("<br>Example: <b>Lorem Ipsum</b> -> <b>psum</b>")
        + QStringLiteral("<br>To keep all but the first 4 characters, type <b>-4</b>.")
        + QStringLiteral("<br>Example: <b>Lorem Ipsum</b> -> <b>m Ipsum</b>");
}

// Two numbers with separate signs: the first places the index, the second gives direction and
// length. In the last example, 7 -4 takes the four characters before index 7, that is 3 to 6, and
// leaves out the character at 7 itself; 2 5 does include the one at 2.
QString keepMiddleDescription()
{
    return QStringLiteral("Separate numbers with spaces.") + QStringLiteral("<br><b>Indexes:</b>")
        + QStringLiteral("<br>Positive numbers are indexes from the left (first character's index is 0).")
        + QStringLiteral("<br>Negative numbers are indexes from the right (last character's index is -1).")
        + QStringLiteral("<br><b>Number of Characters:</b>")
        + QStringLiteral("<br>Positive numbers keep characters to the right of index.")
        + QStringLiteral("<br>Negative numbers keep characters to the left of index.")
        + QStringLiteral("<br>Example: Input is <b>2 5</b>:") + QStringLiteral("<br><b>Lorem Ipsum</b> -> <b>rem I</b>")
        + QStringLiteral("<br>Example: Input is <b>-5 3</b>:") + QStringLiteral("<br><b>Lorem Ipsum</b> -> <b>Ips</b>")
        + QStringLiteral("<br>Example: Input is <b>7 -4</b>:")
        + QStringLiteral("<br><b>Lorem Ipsum</b> -> <b>em I</b>");
}

// The text explains one entry that can be read two ways, as words or as numbers. By its last line,
// "1 2" stands for 1, 3, 5 and so on, not for 1, 2, 3.
QString seriesDescription()
{
    return QStringLiteral("For text, separate with spaces.")
        + QStringLiteral("<br>For text that includes spaces, enclose with double quotes.")
        + QStringLiteral("<br>For text that includes double quotes, use \\ as an escape character (i.e. \\\")")
        + QStringLiteral("<br>For numbers, the first number is the first value. The second number is the interval.");
}

// Turns a typed separator or delimiter into the text to use; the result comes back through the
// second argument. The join and split handlers pass an empty result on rather than refuse it,
// since their prompts offer an empty entry as a choice.
QString textReadSeparator(QString const& answer)
{
    QString separator;
    Utilities::evaluateAndConvertSeparatorString(answer, separator);
    return separator;
}

// The list may come back empty, and this function reports no error: each caller checks the size it
// needs. Splitting wants at least one number, keeping the left or right part exactly one, and
// keeping the middle exactly two.
std::vector<int> textReadIndexes(QString const& answer)
{
    std::vector<int> indexes;
    Utilities::evaluateAndConvertIndexString(answer, indexes);
    return indexes;
}

// The preview of the series for the selected cells: the count is taken
// again whenever the text is empty, then the first values are shown, and
// " …" when the selection holds more cells than the preview shows.
void showSeriesPreview(MainWindow& window, Launcher* step, QString const& text)
{
    // The count is kept in the window between calls, so that typing further characters reuses it
    // instead of asking the model again. Without a model it becomes 0, and the preview is computed
    // for no cells.
    if (text.isEmpty())
        MainWindowPromptState::numSelectedCells(window) = MainWindowPromptState::tableModel(window)
            ? MainWindowPromptState::tableModel(window)->numSelectedCells()
            : 0;
    // With 120 cells selected, 50 values are computed and the ellipsis is added; with exactly 50,
    // all are computed and there is no ellipsis. The text is trimmed as the answer handlers trim
    // it, so the preview matches what is carried out.
    int const count = MainWindowPromptState::numSelectedCells(window);
    QString preview = Utilities::computeSeriesExampleString(text.trimmed(), std::min(count, series_preview_values));
    if (count > series_preview_values)
        preview += QStringLiteral(" …");
    // The edited slot passes the window's launcher member, which may be null; the preview then has
    // nowhere to go.
    if (step)
        step->setEntryFeedbackText(preview);
}

// The three commands share one prompt and differ in title, in answer slot and in when the height
// is fixed. Their answer handlers all end in fillSelectedCellsWithSeries and are told apart there
// by its two flags.
enum class TextSeriesStep { FILL, PREPEND, APPEND };

// Builds a series step by hand instead of through poseTypedStep, because it needs a feedback line
// under the entry and a connection that refreshes it on each edit. Everything is set up on the
// launcher before it is posed.
bool poseSeriesPrompt(MainWindow& window, TextSeriesStep kind)
{
    QString title;
    // The slots are named by SLOT() strings, which the compiler does not check: renaming a handler
    // or changing its parameters must be repeated here, or the connection fails only at run time.
    // A new kind needs its own case, or the slot name stays null.
    char const* answer_slot = nullptr;
    switch (kind) {
    case TextSeriesStep::FILL:
        title = QStringLiteral("Fill Selected Cells With Series:");
        answer_slot = SLOT(onFillSelectedCellsWithSeriesPromptReceived(QString));
        MainWindowPromptState::numSelectedCells(window) = MainWindowPromptState::tableModel(window)
            ? MainWindowPromptState::tableModel(window)->numSelectedCells()
            : 0;
        break;
    case TextSeriesStep::PREPEND:
        title = QStringLiteral("Prepend the Following Series:");
        answer_slot = SLOT(onPrependCellContentsSeriesPromptReceived(QString));
        break;
    case TextSeriesStep::APPEND:
        title = QStringLiteral("Append the Following Series:");
        answer_slot = SLOT(onAppendCellContentsSeriesPromptReceived(QString));
        break;
    }
    // The launcher is made after the switch, since it takes the title chosen there.
    Launcher* step = window.makePromptLauncher(title);
    step->setQueryDescription(seriesDescription());
    // The fill step's height counts the preview line; the prepend and append
    // steps fix their height before the line is added.
    if (kind == TextSeriesStep::FILL) {
        step->setupEntryFeedback();
        step->adjustHeight(0);
    } else {
        step->adjustHeight(0);
        step->setupEntryFeedback();
    }
    // The preview repeats typed text: a "<b>" in it is text, not markup.
    step->getEntryFeedbackLabel()->setTextFormat(Qt::PlainText);
    // The empty text makes the preview take the selection count, which later edits rely on. For
    // prepend and append this is the only place in this function that takes it.
    showSeriesPreview(window, step, QString());
    // One slot refreshes the preview for all three kinds, despite its name: it depends only on the
    // typed text and the number of selected cells, not on where the values will go.
    QObject::connect(step, SIGNAL(promptEditedSignal(QString)), &window,
                     SLOT(onFillSelectedCellsWithSeriesPromptEdited(QString)));
    window.posePromptLauncher(step, answer_slot);
    return true;
}

// The message, then the same step posed again; the answer counts as not
// carried out.
bool textRefuseAndRepose(MainWindow& window, QString const& message, bool (MainWindow::*builder)())
{
    // The builder is a pointer to the method that posed the refused step, so the user gets the
    // same title, description and answer slot again.
    window.showMessage(message);
    (window.*builder)();
    // The builder's own result is dropped: it tells about posing the prompt, whereas the caller
    // has to report that the command did nothing.
    return false;
}

} // namespace

// ---- Join ---------------------------------------------------------------------------------------

bool MainWindow::onJoinSelectedCellsHorizontallyPrompt()
{
    // Posing only asks the question; the join itself happens in the slot named here, once the
    // answer arrives. The same split into a prompt method and a "Received" method runs through all
    // the commands below.
    return poseTypedStep(QStringLiteral("Type in a Separator:"), joinDescription(),
                         SLOT(onJoinSelectedCellsHorizontallyPromptReceived(QString)));
}

bool MainWindow::onJoinSelectedCellsHorizontallyPromptReceived(QString answer)
{
    // The rows of the earlier steps go first, whether or not a table is there to work on. The pane
    // view is used without a check, so a current pane is a precondition of the answer handlers;
    // the table view is checked separately.
    current_pane_view->clearPrevOptionList();
    QString const separator = textReadSeparator(answer);
    if (current_table_view) {
        if (move_rest_of_row)
            current_table_view->joinSelectedCellsHorizontallyMoveRowLeft(separator);
        else
            current_table_view->joinSelectedCellsHorizontally(separator, true);
    }
    // Reset even when no table was current, so that the choice to move the rest of the row does
    // not carry over into a later plain join.
    move_rest_of_row = false;
    return current_table_view != nullptr;
}

bool MainWindow::onJoinSelectedCellsVerticallyPrompt()
{
    return poseTypedStep(QStringLiteral("Type in a Separator:"), joinDescription(),
                         SLOT(onJoinSelectedCellsVerticallyPromptReceived(QString)));
}

// Unlike the horizontal join, this one has no variant that moves the rest of the row, so
// move_rest_of_row is neither read nor reset.
bool MainWindow::onJoinSelectedCellsVerticallyPromptReceived(QString answer)
{
    current_pane_view->clearPrevOptionList();
    if (!current_table_view)
        return false;
    current_table_view->joinSelectedCellsVertically(textReadSeparator(answer));
    return true;
}

// ---- Split horizontally ---------------------------------------------------------------------------

bool MainWindow::onSplitSelectedCellsHorizontallyPrompt()
{
    return poseOptionStep(QStringLiteral("Select a Split Option:"), {split_by_delimiter_option, split_by_index_option},
                          SLOT(onSplitSelectedCellsHorizontallyPromptReceived(QString)));
}

bool MainWindow::onSplitSelectedCellsHorizontallyPromptReceived(QString answer)
{
    // The answered step is recorded before the next one is posed, together with the slot that
    // poses it again. sender() is the launcher only while this runs as a slot; on a direct call
    // the cast gives null.
    recordPromptStep(qobject_cast<Launcher*>(sender()), answer, SLOT(onSplitSelectedCellsHorizontallyPrompt()));
    if (answer == split_by_delimiter_option)
        return onSplitSelectedCellsHorizontallyDelimiterPrompt();
    if (answer == split_by_index_option)
        return onSplitSelectedCellsHorizontallyIndexPrompt();
    // Reached when the answer is neither option: no further step follows, so the recorded row is
    // removed here instead of by a final handler.
    current_pane_view->clearPrevOptionList();
    return false;
}

bool MainWindow::onSplitSelectedCellsHorizontallyDelimiterPrompt()
{
    return poseTypedStep(QStringLiteral("Type in a Delimiter:"), splitDelimiterDescription(),
                         SLOT(onSplitSelectedCellsHorizontallyDelimiterPromptReceived(QString)));
}

bool MainWindow::onSplitSelectedCellsHorizontallyDelimiterPromptReceived(QString answer)
{
    current_pane_view->clearPrevOptionList();
    if (!current_table_view)
        return false;
    // The delimiter and the index list go to methods of the same name, told apart by argument
    // type: a QString here, a vector of int in the index handler.
    QString const delimiter = textReadSeparator(answer);
    if (move_rest_of_row)
        current_table_view->splitSelectedCellsHorizontallyMoveRowRight(delimiter);
    else
        current_table_view->splitSelectedCellsHorizontally(delimiter);
    return true;
}

bool MainWindow::onSplitSelectedCellsHorizontallyIndexPrompt()
{
    return poseTypedStep(QStringLiteral("Type in Indexes:"), splitIndexDescription(),
                         SLOT(onSplitSelectedCellsHorizontallyIndexPromptReceived(QString)));
}

// The list is checked before the table, so an entry without a usable number brings the message and
// the prompt again even when no table is current. The earlier rows are already cleared by then,
// and the index step is posed again without going back through the choice of split option.
bool MainWindow::onSplitSelectedCellsHorizontallyIndexPromptReceived(QString answer)
{
    current_pane_view->clearPrevOptionList();
    std::vector<int> indexes = textReadIndexes(answer);
    if (indexes.empty())
        return textRefuseAndRepose(*this, QStringLiteral("Must input a valid index (or indexes)."),
                                   &MainWindow::onSplitSelectedCellsHorizontallyIndexPrompt);
    if (!current_table_view)
        return false;
    // The vector is moved into the call and must not be read afterwards; this is why it is not
    // const here, as it is in the handlers that keep a part.
    if (move_rest_of_row)
        current_table_view->splitSelectedCellsHorizontallyMoveRowRight(std::move(indexes));
    else
        current_table_view->splitSelectedCellsHorizontally(std::move(indexes));
    return true;
}

// ---- Split vertically -----------------------------------------------------------------------------

bool MainWindow::onSplitSelectedCellsVerticallyPrompt()
{
    return poseOptionStep(QStringLiteral("Select a Split Option:"), {split_by_delimiter_option, split_by_index_option},
                          SLOT(onSplitSelectedCellsVerticallyPromptReceived(QString)));
}

bool MainWindow::onSplitSelectedCellsVerticallyPromptReceived(QString answer)
{
    // The slot recorded must be the vertical prompt: naming the horizontal one would lead a user
    // who goes back into the other command.
    recordPromptStep(qobject_cast<Launcher*>(sender()), answer, SLOT(onSplitSelectedCellsVerticallyPrompt()));
    if (answer == split_by_delimiter_option)
        return onSplitSelectedCellsVerticallyDelimiterPrompt();
    if (answer == split_by_index_option)
        return onSplitSelectedCellsVerticallyIndexPrompt();
    current_pane_view->clearPrevOptionList();
    return false;
}

bool MainWindow::onSplitSelectedCellsVerticallyDelimiterPrompt()
{
    return poseTypedStep(QStringLiteral("Type in a Delimiter:"), splitDelimiterDescription(),
                         SLOT(onSplitSelectedCellsVerticallyDelimiterPromptReceived(QString)));
}

bool MainWindow::onSplitSelectedCellsVerticallyDelimiterPromptReceived(QString answer)
{
    current_pane_view->clearPrevOptionList();
    if (!current_table_view)
        return false;
    // An empty delimiter is passed on like any other; by the prompt's text it separates each
    // character.
    current_table_view->splitSelectedCellsVertically(textReadSeparator(answer));
    return true;
}

bool MainWindow::onSplitSelectedCellsVerticallyIndexPrompt()
{
    return poseTypedStep(QStringLiteral("Type in Indexes:"), splitIndexDescription(),
                         SLOT(onSplitSelectedCellsVerticallyIndexPromptReceived(QString)));
}

bool MainWindow::onSplitSelectedCellsVerticallyIndexPromptReceived(QString answer)
{
    current_pane_view->clearPrevOptionList();
    std::vector<int> indexes = textReadIndexes(answer);
    // One index is enough and several are allowed, so only an empty list is refused.
    if (indexes.empty())
        return textRefuseAndRepose(*this, QStringLiteral("Must input a valid index (or indexes)."),
                                   &MainWindow::onSplitSelectedCellsVerticallyIndexPrompt);
    if (!current_table_view)
        return false;
    current_table_view->splitSelectedCellsVertically(std::move(indexes));
    return true;
}

// ---- Keep only a part -----------------------------------------------------------------------------

bool MainWindow::onKeepOnlyLeftPartPrompt()
{
    return poseTypedStep(QStringLiteral("Type in Index:"), keepLeftDescription(),
                         SLOT(onKeepOnlyLeftPartPromptReceived(QString)));
}

bool MainWindow::onKeepOnlyLeftPartPromptReceived(QString answer)
{
    current_pane_view->clearPrevOptionList();
    std::vector<int> const indexes = textReadIndexes(answer);
    // Exactly one number is accepted: "2 4" is refused rather than cut down to its first number.
    // The sign is not examined here, because a negative value is a valid request to drop
    // characters from the other end.
    if (indexes.size() != 1)
        return textRefuseAndRepose(*this, QStringLiteral("Must input a single valid index."),
                                   &MainWindow::onKeepOnlyLeftPartPrompt);
    if (!current_table_view)
        return false;
    current_table_view->keepOnlyLeftPartOfCells(indexes[0]);
    return true;
}

bool MainWindow::onKeepOnlyRightPartPrompt()
{
    return poseTypedStep(QStringLiteral("Type in Index:"), keepRightDescription(),
                         SLOT(onKeepOnlyRightPartPromptReceived(QString)));
}

bool MainWindow::onKeepOnlyRightPartPromptReceived(QString answer)
{
    current_pane_view->clearPrevOptionList();
    std::vector<int> const indexes = textReadIndexes(answer);
    // The same rule as for the left part, but the prompt posed again must be the right one, since
    // the two descriptions give the same number opposite meanings.
    if (indexes.size() != 1)
        return textRefuseAndRepose(*this, QStringLiteral("Must input a single valid index."),
                                   &MainWindow::onKeepOnlyRightPartPrompt);
    if (!current_table_view)
        return false;
    current_table_view->keepOnlyRightPartOfCells(indexes[0]);
    return true;
}

bool MainWindow::onKeepOnlyMiddlePartPrompt()
{
    return poseTypedStep(QStringLiteral("Type in Index and Number of Characters:"), keepMiddleDescription(),
                         SLOT(onKeepOnlyMiddlePartPromptReceived(QString)));
}

bool MainWindow::onKeepOnlyMiddlePartPromptReceived(QString answer)
{
    current_pane_view->clearPrevOptionList();
    std::vector<int> const indexes = textReadIndexes(answer);
    // Both numbers are required, as no default length is assumed: "2" alone brings the message and
    // the prompt again.
    if (indexes.size() != 2)
        return textRefuseAndRepose(*this, QStringLiteral("Must input two numbers - an index and number of characters."),
                                   &MainWindow::onKeepOnlyMiddlePartPrompt);
    if (!current_table_view)
        return false;
    // The order is that of the entry, index first and number of characters second: "7 -4" arrives
    // as 7 and -4, with both signs passed on untouched.
    current_table_view->keepOnlyMiddlePartOfCells(indexes[0], indexes[1]);
    return true;
}

// ---- Series -------------------------------------------------------------------------------------

bool MainWindow::onFillSelectedCellsWithSeriesPrompt()
{
    return poseSeriesPrompt(*this, TextSeriesStep::FILL);
}

// Called on each edit of any of the three series steps, not only of the fill step. It writes to
// the window's launcher member rather than to sender(). Emptying the entry makes the preview count
// the selected cells anew.
bool MainWindow::onFillSelectedCellsWithSeriesPromptEdited(QString text)
{
    showSeriesPreview(*this, launcher, text);
    return true;
}

// The operation gets the series trimmed as the preview showed it: with a
// space in front, "1 2" would no longer read as numbers.
bool MainWindow::onFillSelectedCellsWithSeriesPromptReceived(QString answer)
{
    current_pane_view->clearPrevOptionList();
    if (!current_table_view)
        return false;
    // The two flags select what happens to the existing text: both false replaces it with the
    // series, the first true prepends, the second true appends.
    current_table_view->fillSelectedCellsWithSeries(answer.trimmed(), false, false);
    return true;
}

// ---- Prepend ------------------------------------------------------------------------------------

bool MainWindow::onPrependCellContentsMultiCellPrompt()
{
    return poseOptionStep(QStringLiteral("Select a Prepend Option:"),
                          {text_same_text_option, text_different_text_option},
                          SLOT(onPrependCellContentsMultiCellPromptReceived(QString)));
}

// An answer naming neither option ends the chain; its row goes at once
// rather than staying above no prompt.
bool MainWindow::onPrependCellContentsMultiCellPromptReceived(QString answer)
{
    // Recorded ahead of the branches, so that the chosen option is already in place when the next
    // step, single text or series, is posed.
    recordPromptStep(qobject_cast<Launcher*>(sender()), answer, SLOT(onPrependCellContentsMultiCellPrompt()));
    if (answer == text_same_text_option)
        return onPrependCellContentsSingleValuePrompt();
    if (answer == text_different_text_option)
        return onPrependCellContentsSeriesPrompt();
    current_pane_view->clearPrevOptionList();
    return false;
}

bool MainWindow::onPrependCellContentsSingleValuePrompt()
{
    // No description is given, as the entry is taken literally.
    return poseTypedStep(QStringLiteral("Prepend the Following Text:"), QString(),
                         SLOT(onPrependCellContentsSingleValuePromptReceived(QString)));
}

// An empty text ends the command with no change and without a message, unlike an empty separator,
// which is a valid answer. Otherwise the text goes on exactly as typed: it is not trimmed, so a
// trailing space as in "No. " is kept, and \n or \t is not converted here.
bool MainWindow::onPrependCellContentsSingleValuePromptReceived(QString answer)
{
    current_pane_view->clearPrevOptionList();
    if (answer.isEmpty() || !current_table_view)
        return false;
    current_table_view->prependSingleValueToSelectedCells(answer);
    return true;
}

bool MainWindow::onPrependCellContentsSeriesPrompt()
{
    return poseSeriesPrompt(*this, TextSeriesStep::PREPEND);
}

bool MainWindow::onPrependCellContentsSeriesPromptReceived(QString answer)
{
    current_pane_view->clearPrevOptionList();
    if (!current_table_view)
        return false;
    // The first flag makes this a prepend: each selected cell gets its own value of the series in
    // front of its text.
    current_table_view->fillSelectedCellsWithSeries(answer.trimmed(), true, false);
    return true;
}

// ---- Append -------------------------------------------------------------------------------------

bool MainWindow::onAppendCellContentsMultiCellPrompt()
{
    return poseOptionStep(QStringLiteral("Select an Append Option:"),
                          {text_same_text_option, text_different_text_option},
                          SLOT(onAppendCellContentsMultiCellPromptReceived(QString)));
}

bool MainWindow::onAppendCellContentsMultiCellPromptReceived(QString answer)
{
    // The slot recorded is the append prompt, although the option texts are the same as for
    // prepend; the texts alone do not tell the two commands apart.
    recordPromptStep(qobject_cast<Launcher*>(sender()), answer, SLOT(onAppendCellContentsMultiCellPrompt()));
    if (answer == text_same_text_option)
        return onAppendCellContentsSingleValuePrompt();
    if (answer == text_different_text_option)
        return onAppendCellContentsSeriesPrompt();
    current_pane_view->clearPrevOptionList();
    return false;
}

bool MainWindow::onAppendCellContentsSingleValuePrompt()
{
    return poseTypedStep(QStringLiteral("Append the Following Text:"), QString(),
                         SLOT(onAppendCellContentsSingleValuePromptReceived(QString)));
}

// The typed text is again kept whole, which matters at the end of a cell: appending " kg" keeps
// the space that parts the unit from the number.
bool MainWindow::onAppendCellContentsSingleValuePromptReceived(QString answer)
{
    current_pane_view->clearPrevOptionList();
    if (answer.isEmpty() || !current_table_view)
        return false;
    current_table_view->appendSingleValueToSelectedCells(answer);
    return true;
}

bool MainWindow::onAppendCellContentsSeriesPrompt()
{
    return poseSeriesPrompt(*this, TextSeriesStep::APPEND);
}

bool MainWindow::onAppendCellContentsSeriesPromptReceived(QString answer)
{
    current_pane_view->clearPrevOptionList();
    if (!current_table_view)
        return false;
    // Only the second flag is set, which makes this an append. The series is trimmed, in contrast
    // to the single text above, so a space meant as part of a value has to stand inside double
    // quotes, as the prompt describes.
    current_table_view->fillSelectedCellsWithSeries(answer.trimmed(), false, true);
    return true;
}
