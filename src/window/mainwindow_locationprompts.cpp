// The prompts that ask for one place in the current table: go to a cell,
// select from the main cell to one, move or duplicate the selected cells to
// one, move the selected rows above a row or the selected columns left of a
// column. While the user types, the table shows where the answer points (the
// shifted selection, the rectangle to be selected, or a line where the rows or
// columns would land) and the feedback line names the place in words.
//
// A typed row is a user number: the raw row plus the table's first row index.
// A typed number column is read the same way. A column typed as letters names
// the displayed column of that position, with no offset: "A" is the first
// column shown even when the file's first column is hidden.

#include "mainwindow.h"
#include "mainwindowpromptstate.h"

#include <algorithm>
#include <climits>
#include <functional>

#include "launcher.h"
#include "locations.h"
#include "paneview.h"
#include "tablemodel.h"
#include "tableview.h"

namespace {

constexpr int location_not_given = Utilities::absent_marker;

// What a prompt takes for an axis the answer leaves out.
enum class LocationFallback {
    // -1: the operation keeps the main cell's row or column.
    MAIN_CELL,
    // The file's first row or column, where it is displayed.
    FIRST_RAW,
};

bool locationLetters(Settings const& settings)
{
    return settings.getValueBool(SettingType::COLUMNS_AS_LETTERS);
}

// The displayed row of a raw row; -1 when negative, concealed or out of the
// range of int.
int locationModelRowOfRaw(TableModel const* model, long long raw)
{
    if (raw < 0 || raw > INT_MAX)
        return -1;
    return model->tableData.getModelFromRawRow(int(raw), false, false);
}

int locationModelColOfRaw(TableModel const* model, long long raw)
{
    if (raw < 0 || raw > INT_MAX)
        return -1;
    return model->tableData.getModelFromRawCol(int(raw), false, false);
}

int locationModelRowOfUser(TableModel const* model, int user)
{
    return locationModelRowOfRaw(model, (long long)user - model->getFirstRowIndex());
}

int locationModelColOfUser(TableModel const* model, int user)
{
    return locationModelColOfRaw(model, (long long)user - model->getFirstColIndex());
}

// The model row of a typed row, or the prompt's fallback.
int locationResolveRow(TableModel const* model, int typed, LocationFallback fallback)
{
    if (typed != location_not_given)
        return locationModelRowOfUser(model, typed);
    return fallback == LocationFallback::MAIN_CELL ? -1 : locationModelRowOfRaw(model, 0);
}

// The model column of a typed column: letters name the model column itself.
int locationResolveCol(TableModel const* model, int typed, bool letters, LocationFallback fallback)
{
    if (typed != location_not_given)
        return letters ? typed : locationModelColOfUser(model, typed);
    return fallback == LocationFallback::MAIN_CELL ? -1 : locationModelColOfRaw(model, 0);
}

struct LocationTarget {
    int row = -1;
    int col = -1;
};

// Reads a trimmed cell answer (a lone number is a row) and resolves it.
LocationTarget locationReadCell(TableModel const* model, QString const& text, bool letters,
                                LocationFallback row_fallback, LocationFallback col_fallback)
{
    int row = location_not_given;
    int col = location_not_given;
    Utilities::parseCellLocationString(row, col, text.trimmed(), letters, true);
    return {locationResolveRow(model, row, row_fallback), locationResolveCol(model, col, letters, col_fallback)};
}

// A typed whole number, as the row and column lines read it.
bool locationReadWholeNumber(QString const& text, int& value)
{
    bool ok = false;
    int const number = text.toInt(&ok, 10);
    if (!ok || number == location_not_given)
        return false;
    value = number;
    return true;
}

int locationShiftedIndex(int index, int delta)
{
    long long const moved = (long long)index + delta;
    return int(std::clamp<long long>(moved, 0, INT_MAX - 1));
}

// The selection as it would stand moved by (d_row, d_col): blocks, row and
// column ranges carry their last row or column and the cells they leave out
// along, which the ranges' own move keeps in place.
void locationMoveSelection(RangeVector& selection, int d_row, int d_col)
{
    for (Range& range : selection) {
        if (range.type == RangeType::INVALID)
            continue;
        range.moveRelative(d_row, d_col, false);
        if (range.end_row != INT_MAX)
            range.end_row = locationShiftedIndex(range.end_row, d_row);
        if (range.end_col != INT_MAX)
            range.end_col = locationShiftedIndex(range.end_col, d_col);
        for (int& row : range.excluded_rows) {
            if (row >= 0)
                row = locationShiftedIndex(row, d_row);
        }
        for (int& col : range.excluded_cols) {
            if (col >= 0)
                col = locationShiftedIndex(col, d_col);
        }
    }
}

} // namespace

// ---- Help text ----------------------------------------------------------------------------------

QString MainWindow::getCellInputInstructions() const
{
    if (locationLetters(settings)) {
        return QStringLiteral("Examples:") + QStringLiteral("<br><b>25</b> -> Row 25, Current Column")
            + QStringLiteral("<br><b>A8</b> or <b>8a</b> -> Row 8, Column A")
            + QStringLiteral("<br><b>25 AB</b> or <b>ab25</b> or <b>ab, 25</b> -> Row 25, Column AB");
    }
    return QStringLiteral("Examples:")
        + QStringLiteral("<br><b>25</b> or <b>r25</b> or <b>row25</b> -> Row 25, Current Column")
        + QStringLiteral("<br><b>c8</b> or <b>col8</b> -> Column 8, Current Row")
        + QStringLiteral("<br><b>25 8</b> or <b>r25, c8</b> or <b>c8 25</b> -> Row 25, Column 8");
}

// ---- Live feedback ------------------------------------------------------------------------------

bool MainWindow::highlightRangeFromUserResponse(QString text)
{
    if (!current_table_view || !current_table_model)
        return true;
    TableModel const* model = current_table_model;
    Range const main_cell = model->mainCell;
    RangeVector selection = model->selection;
    bool const letters = locationLetters(settings);

    int typed_row = location_not_given;
    int typed_col = location_not_given;
    Utilities::parseCellLocationString(typed_row, typed_col, text.trimmed(), letters, true);
    if (launcher)
        launcher->setEntryFeedbackText(Utilities::computeCellRangeFeedbackString(typed_row, typed_col, letters));

    int row = locationResolveRow(model, typed_row, LocationFallback::MAIN_CELL);
    int col = locationResolveCol(model, typed_col, letters, LocationFallback::MAIN_CELL);
    if (row == -1 && col == -1) {
        current_table_view->clearHighlightedRange();
        return true;
    }
    if (row == -1)
        row = main_cell.row;
    if (col == -1)
        col = main_cell.col;
    current_table_view->scrollToCell(row, col, true, false, Axis::BOTH);
    locationMoveSelection(selection, row - main_cell.row, col - main_cell.col);
    current_table_view->setHighlightedRange(selection);
    return true;
}

bool MainWindow::highlightFromMainCellToUserResponse(QString text)
{
    if (!current_table_view || !current_table_model)
        return true;
    TableModel const* model = current_table_model;
    Range const main_cell = model->mainCell;
    LocationTarget target =
        locationReadCell(model, text, false, LocationFallback::FIRST_RAW, LocationFallback::FIRST_RAW);
    if (target.row == -1)
        target.row = main_cell.row;
    if (target.col == -1)
        target.col = main_cell.col;

    // One block rather than a range per cell: a rectangle down to a row a
    // million lines away costs one range on every keystroke.
    Range rectangle(RangeType::TABLE, RangeIndexType::MODEL);
    rectangle.row = std::min(main_cell.row, target.row);
    rectangle.end_row = std::max(main_cell.row, target.row);
    rectangle.col = std::min(main_cell.col, target.col);
    rectangle.end_col = std::max(main_cell.col, target.col);
    if (rectangle.row == rectangle.end_row && rectangle.col == rectangle.end_col)
        rectangle = Range(rectangle.row, rectangle.col, RangeIndexType::MODEL);
    current_table_view->setHighlightedRange(RangeVector {rectangle});
    return true;
}

bool MainWindow::highlightRowLineFromUserResponse(QString text)
{
    if (!current_table_view || !current_table_model)
        return true;
    int row = 0;
    if (!locationReadWholeNumber(text, row)) {
        current_table_view->clearRowLineHighlightIndexes();
        return true;
    }
    if (launcher)
        launcher->setEntryFeedbackText(Utilities::computeRowRangeFeedbackString(row));
    current_table_view->scrollToCell(locationModelRowOfUser(current_table_model, row), -1, true, false, Axis::VERTICAL);
    current_table_view->setRowLineHighlightIndex(row);
    return true;
}

bool MainWindow::highlightColLineFromUserResponse(QString text)
{
    if (!current_table_view || !current_table_model)
        return true;
    bool const letters = locationLetters(settings);
    int col = location_not_given;
    bool valid = false;
    if (letters) {
        col = Utilities::convertLettersToNumber(text.trimmed());
        valid = col != location_not_given;
    } else {
        valid = locationReadWholeNumber(text, col);
    }
    if (!valid) {
        current_table_view->clearColLineHighlightIndexes();
        return true;
    }
    if (launcher)
        launcher->setEntryFeedbackText(Utilities::computeColRangeFeedbackString(col, letters));
    // Both forms are taken as a user column number here.
    current_table_view->scrollToCell(-1, locationModelColOfUser(current_table_model, col), true, false,
                                     Axis::HORIZONTAL);
    current_table_view->setColLineHighlightIndex(col);
    return true;
}

// ---- The prompts --------------------------------------------------------------------------------

namespace {

// Poses a typed step with a feedback line: the live feedback runs once on
// the empty text before the scroll positions are recorded, so that closing
// without an answer returns to where the table stood.
bool poseLocationPrompt(MainWindow& window, QString const& title, QString const& description, char const* answer_slot,
                        char const* feedback_slot, bool (MainWindow::*setup_feedback)(QString))
{
    Launcher* new_launcher = window.makePromptLauncher(title);
    if (!description.isEmpty())
        new_launcher->setQueryDescription(description);
    new_launcher->setupEntryFeedback();
    // The set-up run writes its feedback line into the new launcher.
    MainWindowPromptState::launcher(window) = new_launcher;
    (window.*setup_feedback)(QString());
    new_launcher->adjustHeight(0);
    QObject::connect(new_launcher, SIGNAL(promptEditedSignal(QString)), &window, feedback_slot);
    if (MainWindowPromptState::tableView(window))
        MainWindowPromptState::tableView(window)->setInitialScrollBarLocations();
    window.posePromptLauncher(new_launcher, answer_slot);
    return true;
}

// Ends a cell-location prompt: clears the previous answers, reads the answer
// with the prompt's fallbacks, removes the live highlight, lets act work at
// the target, then fits the table to the result and scrolls to its main cell.
bool finishLocationPrompt(MainWindow& window, QString const& answer, bool letters, LocationFallback row_fallback,
                          LocationFallback col_fallback, std::function<void(TableView&, LocationTarget)> const& act)
{
    MainWindowPromptState::paneView(window)->clearPrevOptionList();
    TableView* view = MainWindowPromptState::tableView(window);
    if (!view || !MainWindowPromptState::tableModel(window))
        return true;
    LocationTarget const target =
        locationReadCell(MainWindowPromptState::tableModel(window), answer, letters, row_fallback, col_fallback);
    view->clearHighlightedRange();
    act(*view, target);
    view->enforceTableSize();
    view->scrollToMainCell(true, false);
    return true;
}

} // namespace

bool MainWindow::onGoToCellPrompt()
{
    return poseLocationPrompt(*this, QStringLiteral("Go to Cell:"), getCellInputInstructions(),
                              SLOT(onGoToCellPromptResponseReceived(QString)),
                              SLOT(highlightRangeFromUserResponse(QString)),
                              &MainWindow::highlightRangeFromUserResponse);
}

bool MainWindow::onGoToCellPromptResponseReceived(QString answer)
{
    return finishLocationPrompt(
        *this, answer, locationLetters(settings), LocationFallback::MAIN_CELL, LocationFallback::MAIN_CELL,
        [](TableView& view, LocationTarget target) { view.moveSelectionAbsolute(target.row, target.col); });
}

bool MainWindow::onSelectFromMainCellToPrompt()
{
    // Posed with the shifted-selection feedback, which writes "(No cell
    // selected)"; the rectangle that follows each edit sets no text.
    return poseLocationPrompt(*this, QStringLiteral("Select to Cell:"), getCellInputInstructions(),
                              SLOT(onSelectFromMainCellToPromptReceived(QString)),
                              SLOT(highlightFromMainCellToUserResponse(QString)),
                              &MainWindow::highlightRangeFromUserResponse);
}

bool MainWindow::onSelectFromMainCellToPromptReceived(QString answer)
{
    return finishLocationPrompt(
        *this, answer, false, LocationFallback::FIRST_RAW, LocationFallback::FIRST_RAW,
        [](TableView& view, LocationTarget target) { view.selectFromMainCellTo(target.row, target.col); });
}

bool MainWindow::onMoveCellContentsToPrompt()
{
    return poseLocationPrompt(
        *this, QStringLiteral("Move to Cell:"),
        getCellInputInstructions()
            + QStringLiteral("<br>Alternatively, shift+left-click and drag the cells to a different location."),
        SLOT(onMoveCellContentsToPromptReceived(QString)), SLOT(highlightRangeFromUserResponse(QString)),
        &MainWindow::highlightRangeFromUserResponse);
}

bool MainWindow::onMoveCellContentsToPromptReceived(QString answer)
{
    bool const letters = locationLetters(settings);
    bool refused = false;
    finishLocationPrompt(*this, answer, letters, LocationFallback::FIRST_RAW,
                         letters ? LocationFallback::MAIN_CELL : LocationFallback::FIRST_RAW,
                         [&refused](TableView& view, LocationTarget target) {
                             refused = !view.moveCellContentsAbsolute(target.row, target.col);
                         });
    // A move that would push cells off the table's top or left edge would
    // lose their contents, so it is refused; say so rather than do nothing.
    if (refused) {
        showMessage(QStringLiteral("The cells were not moved: some of them would land above the first row or left "
                                   "of the first column."));
    }
    return true;
}

bool MainWindow::onDuplicateCellContentsToPrompt()
{
    return poseLocationPrompt(*this, QStringLiteral("Duplicate Cell Contents To:"), getCellInputInstructions(),
                              SLOT(onDuplicateCellContentsToPromptReceived(QString)),
                              SLOT(highlightRangeFromUserResponse(QString)),
                              &MainWindow::highlightRangeFromUserResponse);
}

bool MainWindow::onDuplicateCellContentsToPromptReceived(QString answer)
{
    return finishLocationPrompt(
        *this, answer, locationLetters(settings), LocationFallback::MAIN_CELL, LocationFallback::MAIN_CELL,
        [](TableView& view, LocationTarget target) { view.duplicateCellContentsAbsolute(target.row, target.col); });
}

bool MainWindow::onMoveRowContentsToPrompt()
{
    return poseLocationPrompt(
        *this, QStringLiteral("Move Above Row:"), QString(), SLOT(onMoveRowContentsToPromptReceived(QString)),
        SLOT(highlightRowLineFromUserResponse(QString)), &MainWindow::highlightRowLineFromUserResponse);
}

bool MainWindow::onMoveRowContentsToPromptReceived(QString answer)
{
    current_pane_view->clearPrevOptionList();
    if (!current_table_view || !current_table_model)
        return true;
    int typed = location_not_given;
    Utilities::parseRowLocationString(typed, answer.trimmed());
    int const row = locationResolveRow(current_table_model, typed, LocationFallback::FIRST_RAW);
    current_table_view->clearRowLineHighlightIndexes();
    current_table_view->moveRowContentsAbsolute(row);
    return true;
}

bool MainWindow::onMoveColContentsToPrompt()
{
    return poseLocationPrompt(*this, QStringLiteral("Move to the Left of Column:"), QString(),
                              SLOT(onMoveColContentsToPromptReceived(QString)),
                              SLOT(highlightColLineFromUserResponse(QString)),
                              &MainWindow::highlightColLineFromUserResponse);
}

bool MainWindow::onMoveColContentsToPromptReceived(QString answer)
{
    current_pane_view->clearPrevOptionList();
    if (!current_table_view || !current_table_model)
        return true;
    bool const letters = locationLetters(settings);
    int typed = location_not_given;
    Utilities::parseColLocationString(typed, answer.trimmed(), letters);
    int const col = locationResolveCol(current_table_model, typed, letters,
                                       letters ? LocationFallback::MAIN_CELL : LocationFallback::FIRST_RAW);
    current_table_view->clearColLineHighlightIndexes();
    current_table_view->moveColContentsAbsolute(col);
    return true;
}

// ---- Labels of a row or column ------------------------------------------------------------------

QString MainWindow::cellDataToString(Range range) const
{
    // A range with no index space cannot be placed; it has no label.
    if (!current_table_model || range.index_type == RangeIndexType::NONE)
        return QString();
    TableModel const* model = current_table_model;
    if (range.type == RangeType::ROW)
        return QStringLiteral("Row %1").arg(model->getUserRange(range).row);
    if (range.type != RangeType::COLUMN)
        return QString();
    Range const user = model->getUserRange(range);
    if (!locationLetters(settings))
        return QStringLiteral("Column %1").arg(user.col);
    int const model_col = locationModelColOfRaw(model, (long long)user.col - model->getFirstColIndex());
    return QStringLiteral("Column %1").arg(Utilities::convertNumberToLetters(model_col));
}

Range MainWindow::stringToCellData(QString text) const
{
    static QString const row_prefix = QStringLiteral("Row ");
    static QString const col_prefix = QStringLiteral("Column ");
    if (text.startsWith(row_prefix)) {
        bool ok = false;
        int const row = text.remove(row_prefix).toInt(&ok, 10);
        return Range(ok ? row : 0, RangeType::ROW, RangeIndexType::USER);
    }
    if (text.startsWith(col_prefix)) {
        text.remove(col_prefix);
        int col = 0;
        if (locationLetters(settings)) {
            col = Utilities::convertLettersToNumber(text);
        } else {
            bool ok = false;
            col = text.toInt(&ok, 10);
            if (!ok)
                col = 0;
        }
        return Range(col, RangeType::COLUMN, RangeIndexType::USER);
    }
    return Range();
}
