// The column lookup wizard: seven launcher steps that ask for a source
// table, its key column and value columns, a destination table, its key
// column and first value column, and whether to insert or overwrite, then one
// TableView::columnLookup on the destination. Each answered step stays as a
// row above the launcher; going back to a row poses that step again.
//
// While a column step is open, what the user types is shown at once in the
// step's table (highlighted columns) and on the feedback line; emptying the
// editor, or selecting in that table, writes the selection into the editor.
//
// Columns are kept as user columns: the raw column plus the table's first
// column index in effect (0 while columns are shown as letters), the numbers
// and letters the column headers show. Letters therefore name the column
// whose header shows them, hidden columns counted, like typed numbers.

#include "mainwindow.h"

#include <algorithm>
#include <climits>

#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QLineEdit>

#include "columnlists.h"
#include "folderfileinfo.h"
#include "launcher.h"
#include "locations.h"
#include "paneview.h"
#include "sidebar.h"
#include "tablemodel.h"
#include "tableview.h"

namespace {

// Each wizard step pairs a function that poses a launcher with a slot that takes its answer, and
// the slot calls the next pose function until performColumnLookup runs. The steps share
// column_lookup, which holds the tables, the columns and a flag for the open column step. Posing
// starts with lookupClearHighlights, which drops the old flags, and a column step's edited handler
// then sets its own, so a selection in the table reaches the right editor. The helpers up front
// convert between typed text, user columns and model columns. INT_MIN means no column throughout,
// and model columns are worked out again just before the lookup.
QString const kCurrentFileOption = QStringLiteral("(Current file)");
QString const kInsertNewColumns = QStringLiteral("Insert new columns");
QString const kOverwriteExistingColumns = QStringLiteral("Overwrite existing columns");
QString const kBlankForSelectedColumn = QStringLiteral("For selected column, leave blank and hit enter.");

// The user column of a model column: INT_MIN when it is no column.
int lookupUserOfModelCol(TableModel const* model, int model_col)
{
    // A null model or a negative model column, such as a main cell that is not set, gives the
    // INT_MIN marker and is not looked up.
    if (!model || model_col < 0)
        return INT_MIN;
    int const raw = model->tableData.getRawFromModelCol(model_col, false);
    if (raw < 0)
        return INT_MIN;
    // Adding in long long keeps the sum from overflowing, and clamping to INT_MIN + 1 keeps a real
    // column from turning into the INT_MIN marker. With a first column index of 1, raw column 3
    // becomes user column 4.
    return int(std::clamp<long long>((long long)raw + model->getFirstColIndex(), INT_MIN + 1LL, INT_MAX));
}

// The model column of a user column: -1 for a concealed or impossible one.
// INT_MIN stands for raw column 0.
int lookupModelOfUserCol(TableModel const* model, int user_col)
{
    if (!model)
        return -1;
    // The inverse of lookupUserOfModelCol: with a first column index of 1, user column 4 gives raw
    // column 3, while user column 0 gives -1 and is refused below. The subtraction is done in long
    // long because a user column near the int limits could overflow.
    long long const raw = user_col == INT_MIN ? 0 : (long long)user_col - model->getFirstColIndex();
    if (raw < 0 || raw > INT_MAX)
        return -1;
    return model->tableData.getModelFromRawCol(int(raw), false, false);
}

// The fallback for a blank or unusable answer. A missing table, a missing model and a main cell
// without a column all come out as INT_MIN, so callers need only one test.
int lookupMainCellUserCol(TableView* table_view)
{
    TableModel const* model = table_view ? table_view->getModel() : nullptr;
    return model ? lookupUserOfModelCol(model, model->mainCell.col) : INT_MIN;
}

// A typed column as a user column: letters as the header shows them, or a
// decimal number. False for anything else.
bool lookupReadUserCol(QString const& text, TableModel const* model, bool letters, int& col)
{
    if (letters) {
        // Static, so the pattern is built once and not on every keystroke. It also turns away
        // digits, signs and lists before the conversion sees them.
        static QRegularExpression const only_letters(QStringLiteral("^[A-Za-z]+$"));
        QString const trimmed = text.trimmed();
        if (!only_letters.match(trimmed).hasMatch())
            return false;
        int const raw = Utilities::convertLettersToNumber(trimmed);
        if (raw < 0)
            return false;
        // The letters are converted to a raw column, so the first column index is added to get a
        // user column. Without a model the raw column is used as it is.
        long long const user = (long long)raw + (model ? model->getFirstColIndex() : 0);
        if (user > INT_MAX)
            return false;
        col = int(user);
        return true;
    }
    bool ok = false;
    // QString::toInt skips surrounding blanks and clears ok for empty text, for other characters
    // and for numbers that do not fit an int.
    int const number = text.toInt(&ok, 10);
    if (!ok)
        return false;
    col = number;
    return true;
}

// The lowest user column of the table: its first column index in effect.
bool lookupColumnInBounds(TableModel const* model, int user_col)
{
    // Only the lower end is checked; there is no test against the table's last column. INT_MIN is
    // excluded by name because it is the marker for no column.
    return model && user_col != INT_MIN && user_col >= model->getFirstColIndex();
}

// The ranges are marked USER, so these columns must not be mixed with model columns. One range is
// made per column, in the order given, even where columns adjoin.
RangeVector lookupUserColumnRanges(std::vector<int> const& cols)
{
    RangeVector ranges;
    ranges.reserve(cols.size());
    for (int col : cols)
        ranges.emplace_back(col, RangeType::COLUMN, RangeIndexType::USER);
    return ranges;
}

// cols first, first + 1, …, first + count - 1, stopping before INT_MAX.
std::vector<int> lookupColumnRun(int first, std::size_t count)
{
    std::vector<int> cols;
    for (std::size_t i = 0; i < count; ++i) {
        long long const col = (long long)first + (long long)i;
        if (col > INT_MAX)
            break;
        cols.push_back(int(col));
    }
    return cols;
}

} // namespace

// ---- Shared pieces ----------------------------------------------------------------------

bool MainWindow::lookupLetters() const
{
    return settings.getValueBool(SettingType::COLUMNS_AS_LETTERS);
}

// Edited handlers call this on each change, also when no launcher is set, in which case the text
// is dropped.
void MainWindow::lookupSetFeedback(QString const& text)
{
    if (launcher)
        launcher->setEntryFeedbackText(text);
}

// Only the editor texts are emptied. The tables, the resolved columns and the step flags stay as
// they are.
void MainWindow::lookupClearVariables()
{
    column_lookup.lookup_from_key_col_text.clear();
    column_lookup.lookup_from_value_cols_text.clear();
    column_lookup.lookup_to_key_col_text.clear();
    column_lookup.lookup_to_value_col_text.clear();
}

// Drops the flags alone, so selections are no longer written into an editor while highlights and
// answers stay. lookupClearHighlights does the same and also removes the highlights.
void MainWindow::lookupForgetSteps()
{
    column_lookup.clearStepFlags();
}

Launcher* MainWindow::lookupMakeLauncher(QString const& title, QString const& description, QString const& editor_text)
{
    auto* new_launcher = new Launcher(settings);
    // The member is set before the pane shows the launcher, because the column steps run their
    // edited handler in between and that handler writes feedback and editor text through this
    // member.
    launcher = new_launcher;
    new_launcher->setQueryTitle(title);
    if (!description.isEmpty())
        new_launcher->setQueryDescription(description);
    new_launcher->setEditorText(editor_text);
    return new_launcher;
}

void MainWindow::lookupPoseLauncher(Launcher* new_launcher, char const* answer_slot)
{
    // The string form of connect is needed because the slot arrives as text made by SLOT(). A
    // misspelt slot name therefore shows up only at run time.
    connect(new_launcher, SIGNAL(launcherResponseSignal(QString)), this, answer_slot);
    launcher = new_launcher;
    // Kept apart from the launcher member, which other prompts can replace, so that
    // lookupEndWithItsTable can tell whether the pane still shows this run's launcher.
    column_lookup.lookup_launcher = new_launcher;
    current_pane_view->setLauncher(new_launcher);
}

// Returns false so that a step which finds its table or pane gone can clean up and report failure
// in one return statement.
bool MainWindow::lookupEndQuietly()
{
    lookupClearHighlights();
    if (current_pane_view) {
        current_pane_view->clearPrevOptionList();
        current_pane_view->closeLauncher();
    }
    return false;
}

void MainWindow::lookupEndWithItsTable()
{
    // Only a run whose launcher the pane still shows: an ended run's
    // launcher is gone or replaced by another prompt's.
    Launcher const* const open = column_lookup.lookup_launcher.data();
    if (open && current_pane_view && current_pane_view->launcher == open)
        lookupEndQuietly();
}

// Shared by both key column steps. The edited handler is passed as a member pointer because it is
// called once directly and then connected, while the answer slot is passed as text for
// lookupPoseLauncher. Returns false when the table or pane is gone, after ending the run.
bool MainWindow::lookupPoseKeyColumnStep(TableView* table, QString const& title, QString const& description,
                                         QString const& text, bool (MainWindow::*edited)(QString),
                                         char const* answer_slot)
{
    lookupClearHighlights();
    if (!table || !current_pane_view)
        return lookupEndQuietly();
    // Must be set before the edited handler runs below: with an empty text that handler goes to
    // lookupHighlightSelection, which does nothing unless the pane wants selections.
    current_pane_view->launcher_wants_selection = true;
    // The step works in its table: selections there answer it.
    setActiveTable(table);
    Launcher* new_launcher = lookupMakeLauncher(title, description, text);
    new_launcher->setupEntryFeedback();
    new_launcher->adjustHeight(-20);
    // The text the step starts with is highlighted before any edit.
    (this->*edited)(text);
    connect(new_launcher, &Launcher::promptEditedSignal, this, edited);
    lookupPoseLauncher(new_launcher, answer_slot);
    return true;
}

// Stores the answer twice: the text as typed, which the step starts with when it is posed again,
// and the column it resolves to. Returns false when the table is gone, with both left untouched,
// and the caller then ends the run.
bool MainWindow::lookupTakeKeyColumnAnswer(QString const& answer, TableView* table, QString& text, int& column,
                                           char const* back_slot)
{
    lookupClearHighlights();
    // sender() is valid only while a slot is handling a signal, so this helper must be called
    // directly from the answer slot.
    auto* answering = qobject_cast<Launcher*>(sender());
    if (!table)
        return false;
    bool const letters = lookupLetters();
    text = answer;
    column = lookupResolveColumn(answer, table, letters);
    // The row shows the resolved column, not the typed text, so a blank or unusable answer still
    // shows which column was taken. The back slot is the pose function that going back to the row
    // runs.
    recordPromptStep(answering, Utilities::computeColRangeFeedbackString(column, letters), back_slot);
    return true;
}

std::vector<OptionData> MainWindow::lookupFileOptions() const
{
    std::vector<OptionData> options;
    OptionData current;
    current.text = kCurrentFileOption;
    current.response = kCurrentFileOption;
    QString const path = filepathOfTable(current_table_view);
    // canonicalFilePath is empty for a file that does not exist on disk, in which case the table's
    // name is used below, as it is for a table without a path.
    if (!path.isEmpty())
        current.description = QFileInfo(path).canonicalFilePath();
    if (current.description.isEmpty() && current_table_model)
        current.description = current_table_model->getTableName();
    options.push_back(current);

    if (side_bar) {
        std::vector<FolderFileInfo> records;
        side_bar->getFolderFileInfoVectorAllFiles(records);
        for (FolderFileInfo const& record : records) {
            // Folders, and open tables that have no file, name nothing to open.
            if (!record.is_file || record.file_path.isEmpty())
                continue;
            OptionData option;
            option.text = record.file_name;
            option.description = record.folder_path;
            // The response is what comes back as the answer, so it carries the full path that
            // lookupResolveFileAnswer opens. The visible text is only the file name, which can be
            // the same for files in different folders.
            option.response = record.file_path;
            options.push_back(option);
        }
    }
    return options;
}

// Gives the table to work in and sets path for the step's row. The result can be null, so the
// steps that follow check their table before using it.
TableView* MainWindow::lookupResolveFileAnswer(QString const& answer, QString& path)
{
    // An empty answer and the listed current file option mean the same thing: the table that is
    // current at the moment of answering.
    if (!answer.isEmpty() && answer != kCurrentFileOption)
        path = answer;
    else
        path = filepathOfTable(current_table_view);
    // A current table without a file cannot be found by path, so the view is returned directly and
    // path stays empty.
    if (path.isEmpty())
        return current_table_view;
    // The file has to be opened before getTableView can look up its view by path.
    openFile(path);
    return getTableView(path);
}

// The caller must have checked that table_view is not null. Text that cannot be read, or that lies
// before the first column, is treated like a blank answer: with a first column index of 1, typing
// 0 gives the main cell's column. The result is INT_MIN if there is no main cell column either.
int MainWindow::lookupResolveColumn(QString const& answer, TableView* table_view, bool letters) const
{
    int const main_cell_col = lookupMainCellUserCol(table_view);
    if (answer.isEmpty())
        return main_cell_col;
    TableModel const* model = table_view->getModel();
    int col = INT_MIN;
    if (!lookupReadUserCol(answer, model, letters, col) || !lookupColumnInBounds(model, col))
        return main_cell_col;
    return col;
}

std::vector<int> MainWindow::lookupAllValueColumns(TableView* table_view) const
{
    std::vector<int> cols;
    TableModel const* model = table_view ? table_view->getModel() : nullptr;
    if (!model)
        return cols;
    // The visible columns by their own numbers: with hidden columns the
    // visible ones are not a run from the first column index.
    int const count = model->columnCountModel();
    cols.reserve(std::size_t(std::max(count, 0)));
    // With a first column index of 1, five raw columns and raw column 2 hidden, the visible ones
    // are user columns 1, 2, 4 and 5. If the key is 2, the result is 1, 4, 5. The key must
    // therefore be resolved before this is called.
    for (int model_col = 0; model_col < count; ++model_col) {
        int const user = lookupUserOfModelCol(model, model_col);
        if (user != INT_MIN && user != column_lookup.lookup_from_key_col)
            cols.push_back(user);
    }
    return cols;
}

// ---- Step 1: the source file ------------------------------------------------------------

bool MainWindow::onColumnLookupFromFilePrompt()
{
    // Has to come before the tables are replaced below, since it clears the highlights of the
    // tables that column_lookup still points to.
    lookupClearHighlights();
    if (!current_pane_view)
        return false;
    current_pane_view->launcher_wants_selection = false;
    // A new run, or a run gone back to its start: no earlier answer stays.
    current_pane_view->clearPrevOptionList();
    column_lookup.lookup_from_table = current_table_view;
    // Step 4 goes back to this table, so that the destination starts from where the wizard was
    // opened even when the source steps have made another table active.
    column_lookup.lookup_to_table = current_table_view;
    Launcher* new_launcher = lookupMakeLauncher(QStringLiteral("Select the File to Look Up Data From:"),
                                                QStringLiteral("Press enter for current file."), QString());
    new_launcher->setOptions(lookupFileOptions());
    new_launcher->adjustHeight(0);
    lookupPoseLauncher(new_launcher, SLOT(onColumnLookupFromFilePromptReceived(QString)));
    return true;
}

bool MainWindow::onColumnLookupFromFilePromptReceived(QString answer)
{
    lookupClearHighlights();
    auto* answering = qobject_cast<Launcher*>(sender());
    QString path;
    // Set without a check: if no view was found, the key column step sees the null table and ends
    // the run.
    column_lookup.lookup_from_table = lookupResolveFileAnswer(answer, path);
    column_lookup.lookup_from_filepath = path;
    recordPromptStep(answering, path, SLOT(onColumnLookupFromFilePrompt()));
    return onColumnLookupFromKeyColPrompt();
}

// ---- Step 2: the source key column -------------------------------------------------------

bool MainWindow::onColumnLookupFromKeyColPrompt()
{
    // Starts with the text of the last answer, which is empty if there is none. An empty text
    // makes the step take the selected column at once.
    return lookupPoseKeyColumnStep(column_lookup.lookup_from_table, QStringLiteral("Enter the Source Key Column:"),
                                   kBlankForSelectedColumn, column_lookup.lookup_from_key_col_text,
                                   &MainWindow::onColumnLookupFromKeyColPromptEdited,
                                   SLOT(onColumnLookupFromKeyColPromptReceived(QString)));
}

bool MainWindow::onColumnLookupFromKeyColPromptReceived(QString answer)
{
    if (!lookupTakeKeyColumnAnswer(answer, column_lookup.lookup_from_table, column_lookup.lookup_from_key_col_text,
                                   column_lookup.lookup_from_key_col, SLOT(onColumnLookupFromKeyColPrompt())))
        return lookupEndQuietly();
    return onColumnLookupFromValueColsPrompt();
}

// ---- Step 3: the source value columns ----------------------------------------------------

bool MainWindow::onColumnLookupFromValueColsPrompt()
{
    lookupClearHighlights();
    TableView* table = column_lookup.lookup_from_table;
    if (!table || !current_pane_view)
        return lookupEndQuietly();
    current_pane_view->launcher_wants_selection = true;
    setActiveTable(table);
    // The column after the key, always, not the answer given before.
    int const key = column_lookup.lookup_from_key_col;
    bool const letters = lookupLetters();
    QString suggestion;
    // A key of 3 suggests 4. INT_MIN is no column and INT_MAX + 1 would overflow, so both leave
    // the suggestion empty, and the table's selection then fills the editor.
    if (key != INT_MIN && key != INT_MAX)
        suggestion = letters ? Utilities::convertNumberToLetters(key + 1) : QString::number(key + 1);
    column_lookup.lookup_from_value_cols_text = suggestion;

    Launcher* new_launcher = lookupMakeLauncher(
        QStringLiteral("Enter the Source Value Column(s):"),
        kBlankForSelectedColumn + QStringLiteral("<br>For all columns except the key column, type *."), suggestion);
    // With the suggestion selected, the first key typed replaces it instead of adding to it.
    new_launcher->getPromptEditor()->selectAll();
    new_launcher->setupEntryFeedback();
    new_launcher->adjustHeight(-20);
    onColumnLookupFromValueColsPromptEdited(suggestion);
    connect(new_launcher, SIGNAL(promptEditedSignal(QString)), this,
            SLOT(onColumnLookupFromValueColsPromptEdited(QString)));
    lookupPoseLauncher(new_launcher, SLOT(onColumnLookupFromValueColsPromptReceived(QString)));
    return true;
}

bool MainWindow::onColumnLookupFromValueColsPromptReceived(QString answer)
{
    lookupClearHighlights();
    auto* answering = qobject_cast<Launcher*>(sender());
    TableView* table = column_lookup.lookup_from_table;
    if (!table)
        return lookupEndQuietly();
    column_lookup.lookup_from_value_cols_text = answer;
    // Emptied first because the edited handler has been filling the same list while the user
    // typed, and the answer must decide it alone.
    column_lookup.lookup_from_value_cols.clear();
    if (answer == QStringLiteral("*")) {
        column_lookup.lookup_from_value_cols = lookupAllValueColumns(table);
        // In numbers also while columns show as letters.
        column_lookup.lookup_from_value_cols_feedback =
            Utilities::makeColsStringFromCols(column_lookup.lookup_from_value_cols, true, false);
    } else {
        // The column count bounds a typed range: 0 would expand none.
        Utilities::parseColsString(column_lookup.lookup_from_value_cols, column_lookup.lookup_from_value_cols_feedback,
                                   answer, table->getModel()->columnCountRaw(), lookupLetters());
    }
    // Recorded after parsing, because the row shows the feedback text that parsing produces, and
    // before the next step is posed.
    recordPromptStep(answering, column_lookup.lookup_from_value_cols_feedback,
                     SLOT(onColumnLookupFromValueColsPrompt()));
    return onColumnLookupToFilePrompt();
}

// ---- Step 4: the destination file --------------------------------------------------------

bool MainWindow::onColumnLookupToFilePrompt()
{
    lookupClearHighlights();
    if (!current_pane_view)
        return false;
    current_pane_view->launcher_wants_selection = false;
    // First pass: the table the wizard started from. A destination that has
    // gone leaves the active table as it is.
    if (column_lookup.lookup_to_table)
        setActiveTable(column_lookup.lookup_to_table);
    column_lookup.lookup_to_table = current_table_view;
    Launcher* new_launcher = lookupMakeLauncher(QStringLiteral("Select the File to Write Data To:"),
                                                QStringLiteral("Press enter for current file."), QString());
    new_launcher->setOptions(lookupFileOptions());
    new_launcher->adjustHeight(0);
    lookupPoseLauncher(new_launcher, SLOT(onColumnLookupToFilePromptReceived(QString)));
    return true;
}

bool MainWindow::onColumnLookupToFilePromptReceived(QString answer)
{
    lookupClearHighlights();
    auto* answering = qobject_cast<Launcher*>(sender());
    QString path;
    // This may be the same view as the source, in which case the two key steps and the highlights
    // work on one table.
    column_lookup.lookup_to_table = lookupResolveFileAnswer(answer, path);
    column_lookup.lookup_to_filepath = path;
    recordPromptStep(answering, path, SLOT(onColumnLookupToFilePrompt()));
    return onColumnLookupToKeyColPrompt();
}

// ---- Step 5: the destination key column --------------------------------------------------

bool MainWindow::onColumnLookupToKeyColPrompt()
{
    // Same course as the source key step, but with the destination's table, text and handlers, so
    // only the destination flag is raised.
    return lookupPoseKeyColumnStep(
        column_lookup.lookup_to_table, QStringLiteral("Enter the Destination Key Column:"),
        QStringLiteral("For the first column, leave blank and hit enter."), column_lookup.lookup_to_key_col_text,
        &MainWindow::onColumnLookupToKeyColPromptEdited, SLOT(onColumnLookupToKeyColPromptReceived(QString)));
}

bool MainWindow::onColumnLookupToKeyColPromptReceived(QString answer)
{
    if (!lookupTakeKeyColumnAnswer(answer, column_lookup.lookup_to_table, column_lookup.lookup_to_key_col_text,
                                   column_lookup.lookup_to_key_col, SLOT(onColumnLookupToKeyColPrompt())))
        return lookupEndQuietly();
    return onColumnLookupToValueColPrompt();
}

// ---- Step 6: the first destination value column -----------------------------------------

bool MainWindow::onColumnLookupToValueColPrompt()
{
    lookupClearHighlights();
    TableView* table = column_lookup.lookup_to_table;
    if (!table || !current_pane_view)
        return lookupEndQuietly();
    current_pane_view->launcher_wants_selection = true;
    setActiveTable(table);
    // Taken from the key resolved in step 5, so a changed key gives a new suggestion and replaces
    // an earlier answer for this step. Key 2 suggests 3.
    int const key = column_lookup.lookup_to_key_col;
    bool const letters = lookupLetters();
    QString suggestion;
    if (key != INT_MIN && key != INT_MAX)
        suggestion = letters ? Utilities::convertNumberToLetters(key + 1) : QString::number(key + 1);
    column_lookup.lookup_to_value_col_text = suggestion;

    Launcher* new_launcher = lookupMakeLauncher(
        QStringLiteral("Enter the Destination Value Column:"),
        QStringLiteral("For the first column after the key column, leave blank and hit enter."), suggestion);
    new_launcher->getPromptEditor()->selectAll();
    new_launcher->setupEntryFeedback();
    new_launcher->adjustHeight(-20);
    onColumnLookupToValueColPromptEdited(suggestion);
    connect(new_launcher, SIGNAL(promptEditedSignal(QString)), this,
            SLOT(onColumnLookupToValueColPromptEdited(QString)));
    lookupPoseLauncher(new_launcher, SLOT(onColumnLookupToValueColPromptReceived(QString)));
    return true;
}

bool MainWindow::onColumnLookupToValueColPromptReceived(QString answer)
{
    lookupClearHighlights();
    auto* answering = qobject_cast<Launcher*>(sender());
    TableView* table = column_lookup.lookup_to_table;
    if (!table)
        return lookupEndQuietly();
    bool const letters = lookupLetters();
    column_lookup.lookup_to_value_col_text = answer;
    // Only the first column is kept. How many columns follow it is given by the number of source
    // value columns.
    column_lookup.lookup_to_value_col = lookupResolveColumn(answer, table, letters);
    recordPromptStep(answering, Utilities::computeColRangeFeedbackString(column_lookup.lookup_to_value_col, letters),
                     SLOT(onColumnLookupToValueColPrompt()));
    return onColumnLookupInsertNewColsPrompt();
}

// ---- Step 7: insert or overwrite, then the lookup ----------------------------------------

bool MainWindow::onColumnLookupInsertNewColsPrompt()
{
    lookupClearHighlights();
    if (!current_pane_view)
        return false;
    current_pane_view->launcher_wants_selection = false;
    Launcher* new_launcher = lookupMakeLauncher(
        QStringLiteral("Do you want to insert new columns or overwrite existing columns?"), QString(), QString());
    // Neither option is given a separate response, and the answer slot compares what it receives
    // with the same constant that is listed here.
    new_launcher->setOptions({OptionData(kInsertNewColumns), OptionData(kOverwriteExistingColumns)});
    new_launcher->adjustHeight(-20);
    lookupPoseLauncher(new_launcher, SLOT(onColumnLookupInsertNewColsPromptReceived(QString)));
    return true;
}

bool MainWindow::onColumnLookupInsertNewColsPromptReceived(QString answer_str)
{
    lookupClearHighlights();
    if (current_pane_view)
        current_pane_view->clearPrevOptionList();
    // Any answer other than the insert option, an empty one included, means overwrite.
    column_lookup.lookup_insert_new_cols = answer_str == kInsertNewColumns;
    return performColumnLookup();
}

// Needs all earlier answers to be in column_lookup. Returns false without touching a table if
// either view or its model is gone, which can happen because tables may be closed between steps.
bool MainWindow::performColumnLookup()
{
    TableView* source = column_lookup.lookup_from_table;
    TableView* destination = column_lookup.lookup_to_table;
    if (!source || !destination || !source->getModel() || !destination->getModel())
        return false;
    TableModel* source_model = source->getModel();
    TableModel const* destination_model = destination->getModel();
    // Conversion waits until now because model columns depend on which columns are hidden, while
    // user columns keep naming the same header. A column that cannot be mapped is passed on as -1.
    int const source_key = lookupModelOfUserCol(source_model, column_lookup.lookup_from_key_col);
    // A local copy is handed to the conversion, so the run's own list of user columns stays out of
    // its reach.
    std::vector<int> value_cols = column_lookup.lookup_from_value_cols;
    std::vector<int> const source_values = source_model->getModelFromUserCols(value_cols);
    int const destination_key = lookupModelOfUserCol(destination_model, column_lookup.lookup_to_key_col);
    int const destination_value = lookupModelOfUserCol(destination_model, column_lookup.lookup_to_value_col);
    destination->columnLookup(source_model, source_key, source_values, destination_key, destination_value,
                              column_lookup.lookup_insert_new_cols, QString());
    return true;
}

// ---- Live feedback of the column steps --------------------------------------------------

void MainWindow::lookupClearHighlights()
{
    // Without an active flag lookupHighlightSelection returns early, so from here until a column
    // step is posed a selection changes no editor.
    column_lookup.clearStepFlags();
    if (column_lookup.lookup_from_table)
        column_lookup.lookup_from_table->clearHighlightedRange();
    // Source and destination can be the same view, which the lines above have then already
    // cleared.
    if (column_lookup.lookup_to_table && column_lookup.lookup_to_table.data() != column_lookup.lookup_from_table.data())
        column_lookup.lookup_to_table->clearHighlightedRange();
}

// Returns true whenever there is a table to work on, also for text that names no column. Such text
// removes both the highlight and the feedback, so no earlier column seems to be accepted.
bool MainWindow::highlightColFromString(QString col_str, TableView* table_view)
{
    if (!table_view || !table_view->getModel())
        return false;
    bool const letters = lookupLetters();
    TableModel const* model = table_view->getModel();
    int col = INT_MIN;
    bool const ok =
        !col_str.isEmpty() && lookupReadUserCol(col_str, model, letters, col) && lookupColumnInBounds(model, col);
    if (ok) {
        table_view->setHighlightedRange(Range(col, RangeType::COLUMN, RangeIndexType::USER));
        lookupSetFeedback(Utilities::computeColRangeFeedbackString(col, letters));
    } else {
        table_view->clearHighlightedRange();
        lookupSetFeedback(QString());
    }
    return true;
}

bool MainWindow::onColumnLookupFromKeyColPromptEdited(QString text)
{
    // Set before the call below, since lookupHighlightSelection uses the flag to decide which step
    // the selection belongs to. The text is not stored here; the answer slot does that.
    column_lookup.lookup_from_key_col_active = true;
    lookupKeyColumnEdited(text, column_lookup.lookup_from_table);
    return true;
}

bool MainWindow::onColumnLookupToKeyColPromptEdited(QString text)
{
    column_lookup.lookup_to_key_col_active = true;
    lookupKeyColumnEdited(text, column_lookup.lookup_to_table);
    return true;
}

void MainWindow::lookupKeyColumnEdited(QString const& text, TableView* table)
{
    if (!table)
        return;
    // An emptied editor hands control back to the table: the selected column is highlighted and
    // written into the editor. Typed text goes the other way, from editor to highlight.
    if (text.isEmpty())
        lookupHighlightSelection(table);
    else
        highlightColFromString(text, table);
}

bool MainWindow::onColumnLookupFromValueColsPromptEdited(QString cols_str)
{
    column_lookup.lookup_from_value_cols_active = true;
    // Stored on each edit, but posing the step again overwrites it with a fresh suggestion.
    column_lookup.lookup_from_value_cols_text = cols_str;
    TableView* table = column_lookup.lookup_from_table;
    if (!table || !table->getModel())
        return true;
    if (cols_str.isEmpty()) {
        lookupHighlightSelection(table);
        return true;
    }
    if (cols_str == QStringLiteral("*")) {
        // Shown only: the list is taken when the answer comes.
        std::vector<int> const cols = lookupAllValueColumns(table);
        table->setHighlightedRange(lookupUserColumnRanges(cols));
        lookupSetFeedback(Utilities::makeColsStringFromCols(cols, true, false));
        return true;
    }
    QString label;
    // Parses straight into the shared list while the user types. The column count lets ranges
    // expand as they will when the answer is taken, so the highlight matches the result.
    Utilities::parseColsString(column_lookup.lookup_from_value_cols, label, cols_str,
                               table->getModel()->columnCountRaw(), lookupLetters());
    // An empty label does not replace the stored feedback, yet the line in the launcher is still
    // blanked below.
    if (!label.isEmpty())
        column_lookup.lookup_from_value_cols_feedback = label;
    table->setHighlightedRange(lookupUserColumnRanges(column_lookup.lookup_from_value_cols));
    lookupSetFeedback(label);
    return true;
}

// Shows the whole block the lookup would fill, although the user types only its first column.
// Returns false only for text that names no column.
bool MainWindow::onColumnLookupToValueColPromptEdited(QString text)
{
    column_lookup.lookup_to_value_col_active = true;
    column_lookup.lookup_to_value_col_text = text;
    TableView* table = column_lookup.lookup_to_table;
    if (!table || !table->getModel())
        return true;
    if (text.isEmpty()) {
        lookupHighlightSelection(table);
        return true;
    }
    bool const letters = lookupLetters();
    TableModel const* model = table->getModel();
    int first = INT_MIN;
    if (!lookupReadUserCol(text, model, letters, first) || !lookupColumnInBounds(model, first)) {
        // The line keeps the last run that could be read.
        table->clearHighlightedRange();
        return false;
    }
    // The run has as many columns as there are source value columns: with three of them, typing 5
    // highlights 5, 6 and 7. It counts in user columns, so hidden ones are included.
    std::vector<int> const cols = lookupColumnRun(first, column_lookup.lookup_from_value_cols.size());
    table->setHighlightedRange(lookupUserColumnRanges(cols));
    lookupSetFeedback(Utilities::makeColsStringFromCols(cols, true, letters));
    return true;
}

// Carries a selection from the table to the launcher: it picks the branch by the active flag,
// highlights the columns, then writes the editor text and feedback. Each branch also compares the
// table, so a selection made in a table the step does not use changes nothing.
void MainWindow::lookupHighlightSelection(TableView* table_view)
{
    // Only the open column step's launcher is written, and only while the
    // pane still wants selections for it: after Escape or another prompt,
    // a selection must not reach whatever launcher stands there now.
    if (!table_view || !table_view->getModel() || !launcher || !current_pane_view
        || !current_pane_view->launcher_wants_selection || !column_lookup.anyStepActive())
        return;
    bool const letters = lookupLetters();
    TableModel* model = table_view->getModel();
    ColumnLookupState const& state = column_lookup;
    QString editor_text;
    QString feedback;

    if ((state.lookup_from_key_col_active && table_view == state.lookup_from_table)
        || (state.lookup_to_key_col_active && table_view == state.lookup_to_table)) {
        int const col = model->mainCell.col;
        table_view->setHighlightedRange(Range(col, RangeType::COLUMN, RangeIndexType::MODEL));
        // The highlight takes the model column as it is, but the editor must show the header's
        // number or letters, as that is how the text is read back when answered.
        int const user = lookupUserOfModelCol(model, col);
        editor_text = Utilities::makeColsStringFromCol(user, false, letters);
        feedback = Utilities::makeColsStringFromCol(user, true, letters);
    } else if (state.lookup_to_value_col_active && table_view == state.lookup_to_table) {
        int const first = model->mainCell.col;
        // Here the run counts in model columns, so it follows the visible columns and skips hidden
        // ones. With a first column index of 1, raw column 2 hidden, the main cell in model column
        // 1 and two source columns, model columns 1 and 2 become user columns 2 and 4.
        std::vector<int> const model_cols = lookupColumnRun(first, state.lookup_from_value_cols.size());
        RangeVector ranges;
        std::vector<int> user_cols;
        for (int col : model_cols) {
            ranges.emplace_back(col, RangeType::COLUMN, RangeIndexType::MODEL);
            user_cols.push_back(lookupUserOfModelCol(model, col));
        }
        table_view->setHighlightedRange(ranges);
        editor_text = Utilities::makeColsStringFromCols(user_cols, false, letters);
        feedback = Utilities::makeColsStringFromCols(user_cols, true, letters);
    } else if (state.lookup_from_value_cols_active && table_view == state.lookup_from_table) {
        // Columns from the selection's ranges and the drag's corners, never
        // from its cells: a whole column of a large table is one range.
        std::vector<int> user_cols;
        model->getOrderedSetOfSelectedCols(user_cols, RangeIndexType::USER, true);
        table_view->setHighlightedRange(lookupUserColumnRanges(user_cols));
        editor_text = Utilities::makeColsStringFromCols(user_cols, false, letters);
        feedback = Utilities::makeColsStringFromCols(user_cols, true, letters);
    } else {
        // Reached when the table is not the one the open step works in. Leaving here keeps the
        // editor from being overwritten with empty text.
        return;
    }
    launcher->setEditorText(editor_text);
    launcher->setEntryFeedbackText(feedback);
    // Selecting the written text lets the user type over a column taken from the table without
    // deleting it first.
    launcher->getPromptEditor()->selectAll();
}
