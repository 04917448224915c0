// The one-number prompts of the row and column commands: how many rows or
// columns to insert or duplicate, the height or width of the selected rows
// or columns, and the shape the selected cells are laid out in again.
//
// Each is a single typed step. Counts are whole numbers of at least 1 and a
// refusal ends the command with a message; sizes are refused silently; a
// shape names rows or columns and shows the resulting shape while typed.

#include "mainwindow.h"
#include "mainwindowpromptstate.h"

#include <cmath>

#include "columnlists.h"
#include "launcher.h"
#include "paneview.h"
#include "tablemodel.h"
#include "tableview.h"

namespace {

// Larger rows or columns than this cannot be shown in a window, and a
// number the float reader takes (1e20, inf) would not fit an int.
constexpr double reshape_largest_section_size = 10000.0;

QString const reshape_no_shape = QStringLiteral("(No shape defined)");
QString const reshape_count_message = QStringLiteral("Must be a whole number 1 or greater.");

bool reshapePoseCountPrompt(MainWindow& window, QString const& title, char const* answer_slot)
{
    Launcher* launcher = window.makePromptLauncher(title);
    launcher->adjustHeight(0);
    window.posePromptLauncher(launcher, answer_slot);
    return true;
}

// A count of at least 1, or the message and no count.
bool reshapeReadCount(MainWindow& window, QString const& answer, int& count)
{
    bool ok = false;
    int const number = answer.toInt(&ok, 10);
    if (!ok || number < 1) {
        window.showMessage(reshape_count_message);
        return false;
    }
    count = number;
    return true;
}

// Pixels from the answer, rounded half away from zero; false for a text that
// is no number, below 1, not finite or beyond what the view can show.
bool reshapeReadSectionSize(QString const& answer, int& pixels)
{
    bool ok = false;
    float const number = answer.toFloat(&ok);
    if (!ok || !std::isfinite(number) || number < 1.0f || double(number) > reshape_largest_section_size)
        return false;
    pixels = int(std::lround(double(number)));
    return true;
}

// ceil(count / n) for n >= 1, exact for every int count.
int reshapeOtherDimension(int count, int n)
{
    return int((qint64(count) + qint64(n) - 1) / qint64(n));
}

QString reshapePlural(int value)
{
    return value >= 2 ? QStringLiteral("s") : QString();
}

struct ReshapeShape {
    int rows = -1;
    int cols = -1;
};

ReshapeShape reshapeReadShape(QString const& text, bool row_wise)
{
    ReshapeShape shape;
    if (row_wise)
        Utilities::parseShapeStringRowWise(shape.rows, shape.cols, text);
    else
        Utilities::parseShapeStringColWise(shape.rows, shape.cols, text);
    return shape;
}

// The shape's text with the typed dimension first, or the no-shape text.
bool reshapeFeedback(QString const& text, bool row_wise, int count, QString& feedback)
{
    ReshapeShape const shape = reshapeReadShape(text, row_wise);
    if (count <= 0 || (shape.rows < 1 && shape.cols < 1)) {
        feedback = reshape_no_shape;
        return false;
    }
    if (shape.rows >= 1 && shape.cols < 1) {
        int const cols = reshapeOtherDimension(count, shape.rows);
        feedback = QStringLiteral("%1 Row%2, %3 Column%4")
                       .arg(shape.rows)
                       .arg(reshapePlural(shape.rows))
                       .arg(cols)
                       .arg(reshapePlural(cols));
    } else {
        int const rows = reshapeOtherDimension(count, shape.cols);
        feedback = QStringLiteral("%1 Column%2, %3 Row%4")
                       .arg(shape.cols)
                       .arg(reshapePlural(shape.cols))
                       .arg(rows)
                       .arg(reshapePlural(rows));
    }
    return true;
}

QString reshapeDescription(bool row_wise)
{
    if (row_wise)
        return QStringLiteral("Examples:") + QStringLiteral("<br><b>25</b> -> 25 columns")
            + QStringLiteral("<br><b>r8</b> or <b>8 rows</b> -> 8 rows");
    return QStringLiteral("Examples:") + QStringLiteral("<br><b>25</b> -> 25 rows")
        + QStringLiteral("<br><b>c8</b> or <b>8 cols</b> -> 8 columns");
}

bool showReshapeFeedback(Launcher* step, QString const& text, bool row_wise, int count)
{
    QString feedback;
    bool const shaped = reshapeFeedback(text, row_wise, count, feedback);
    if (step)
        step->setEntryFeedbackText(feedback);
    return shaped;
}

// The row-wise step reads a bare number as columns, the column-wise step as
// rows; the answer's other dimension follows from the count.
bool poseReshapePrompt(MainWindow& window, bool row_wise)
{
    MainWindowPromptState::numSelectedCells(window) =
        MainWindowPromptState::tableModel(window) ? MainWindowPromptState::tableModel(window)->numSelectedCells() : 0;
    Launcher* step =
        window.makePromptLauncher(row_wise ? QStringLiteral("Number of Columns (or Rows - See Examples Below):")
                                           : QStringLiteral("Number of Rows (or Columns - See Examples Below):"));
    step->setQueryDescription(reshapeDescription(row_wise));
    // The height is fixed before the feedback line is added, so it leaves
    // the line out.
    step->adjustHeight(0);
    step->setupEntryFeedback();
    showReshapeFeedback(step, QString(), row_wise, MainWindowPromptState::numSelectedCells(window));
    if (row_wise) {
        QObject::connect(step, SIGNAL(promptEditedSignal(QString)), &window,
                         SLOT(onReshapeSelectedCellsRowWisePromptEdited(QString)));
        window.posePromptLauncher(step, SLOT(onReshapeSelectedCellsRowWisePromptReceived(QString)));
    } else {
        QObject::connect(step, SIGNAL(promptEditedSignal(QString)), &window,
                         SLOT(onReshapeSelectedCellsColumnWisePromptEdited(QString)));
        window.posePromptLauncher(step, SLOT(onReshapeSelectedCellsColumnWisePromptReceived(QString)));
    }
    return true;
}

} // namespace

// ---- Insert and duplicate counts --------------------------------------------------------------

bool MainWindow::onInsertRowsMultipleTimesPrompt()
{
    return reshapePoseCountPrompt(*this, QStringLiteral("Number of Rows:"),
                                  SLOT(onInsertRowsMultipleTimesPromptReceived(QString)));
}

bool MainWindow::onInsertRowsMultipleTimesPromptReceived(QString answer)
{
    int count = 0;
    if (!reshapeReadCount(*this, answer, count) || !current_table_view)
        return false;
    current_pane_view->clearPrevOptionList();
    current_table_view->insertRows(count, true);
    return true;
}

bool MainWindow::onInsertColsMultipleTimesPrompt()
{
    return reshapePoseCountPrompt(*this, QStringLiteral("Number of Cols:"),
                                  SLOT(onInsertColsMultipleTimesPromptReceived(QString)));
}

bool MainWindow::onInsertColsMultipleTimesPromptReceived(QString answer)
{
    int count = 0;
    if (!reshapeReadCount(*this, answer, count) || !current_table_view)
        return false;
    current_pane_view->clearPrevOptionList();
    current_table_view->insertCols(count, true);
    return true;
}

bool MainWindow::onDuplicateRowsMultipleTimesPrompt()
{
    return reshapePoseCountPrompt(*this, QStringLiteral("Number of Rows:"),
                                  SLOT(onDuplicateRowsMultipleTimesPromptReceived(QString)));
}

bool MainWindow::onDuplicateRowsMultipleTimesPromptReceived(QString answer)
{
    int count = 0;
    if (!reshapeReadCount(*this, answer, count) || !current_table_view)
        return false;
    current_pane_view->clearPrevOptionList();
    current_table_view->duplicateRows(false, count);
    return true;
}

bool MainWindow::onDuplicateColsMultipleTimesPrompt()
{
    return reshapePoseCountPrompt(*this, QStringLiteral("Number of Columns:"),
                                  SLOT(onDuplicateColsMultipleTimesPromptReceived(QString)));
}

bool MainWindow::onDuplicateColsMultipleTimesPromptReceived(QString answer)
{
    int count = 0;
    if (!reshapeReadCount(*this, answer, count) || !current_table_view)
        return false;
    current_pane_view->clearPrevOptionList();
    current_table_view->duplicateColumns(false, count);
    return true;
}

// ---- Row heights and column widths ------------------------------------------------------------

bool MainWindow::onSetSelectedRowHeightsPrompt()
{
    return reshapePoseCountPrompt(*this, QStringLiteral("Set Selected Row Heights:"),
                                  SLOT(onSetSelectedRowHeightsPromptReceived(QString)));
}

bool MainWindow::onSetSelectedRowHeightsPromptReceived(QString answer)
{
    current_pane_view->clearPrevOptionList();
    int pixels = 0;
    if (!reshapeReadSectionSize(answer, pixels) || !current_table_view)
        return false;
    current_table_view->setRowHeights(pixels);
    return true;
}

bool MainWindow::onSetSelectedColWidthsPrompt()
{
    return reshapePoseCountPrompt(*this, QStringLiteral("Set Selected Column Widths:"),
                                  SLOT(onSetSelectedColWidthsPromptReceived(QString)));
}

bool MainWindow::onSetSelectedColWidthsPromptReceived(QString answer)
{
    current_pane_view->clearPrevOptionList();
    int pixels = 0;
    if (!reshapeReadSectionSize(answer, pixels) || !current_table_view)
        return false;
    current_table_view->setColWidths(pixels);
    return true;
}

// ---- Reshape ----------------------------------------------------------------------------------
// The count is taken when the step is posed; the feedback and the answer
// both divide that count, whatever the selection does meanwhile.

bool MainWindow::onReshapeSelectedCellsRowWisePrompt()
{
    return poseReshapePrompt(*this, true);
}

bool MainWindow::onReshapeSelectedCellsRowWisePromptEdited(QString text)
{
    return showReshapeFeedback(launcher, text, true, prompt_num_selected_cells);
}

bool MainWindow::onReshapeSelectedCellsRowWisePromptReceived(QString answer)
{
    current_pane_view->clearPrevOptionList();
    ReshapeShape const shape = reshapeReadShape(answer, true);
    if (prompt_num_selected_cells <= 0 || (shape.rows < 1 && shape.cols < 1) || !current_table_view)
        return false;
    int const cols = shape.cols >= 1 ? shape.cols : reshapeOtherDimension(prompt_num_selected_cells, shape.rows);
    current_table_view->reshapeSelectionRowWise(cols);
    return true;
}

bool MainWindow::onReshapeSelectedCellsColumnWisePrompt()
{
    return poseReshapePrompt(*this, false);
}

bool MainWindow::onReshapeSelectedCellsColumnWisePromptEdited(QString text)
{
    return showReshapeFeedback(launcher, text, false, prompt_num_selected_cells);
}

bool MainWindow::onReshapeSelectedCellsColumnWisePromptReceived(QString answer)
{
    current_pane_view->clearPrevOptionList();
    ReshapeShape const shape = reshapeReadShape(answer, false);
    if (prompt_num_selected_cells <= 0 || (shape.rows < 1 && shape.cols < 1) || !current_table_view)
        return false;
    int const rows = shape.rows >= 1 ? shape.rows : reshapeOtherDimension(prompt_num_selected_cells, shape.cols);
    current_table_view->reshapeSelectionColWise(rows);
    return true;
}
