// Find and replace in the window: the find/replace bar's prompts, its
// closing and live queries, the find and replace steps, replace all, the
// find-all list, and the selection of matches. The searching itself is the
// table's; these slots choose the query and the table and make one call.

#include "mainwindow.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplitter>

#include "findreplacewidget.h"
#include "findresultswidget.h"
#include "paneview.h"
#include "tablemodel.h"
#include "tableview.h"

namespace {

bool contextHas(Context context, Context bit)
{
    return (context & bit) != Context::NONE;
}

// The main cell's text as a search text. With the bar closed it comes from
// a cell, not from the user: under the Regex option it is escaped, so that
// it is searched as the text it is and never read as a pattern.
QString literalSearchText(QString const& text, bool regex)
{
    return regex ? QRegularExpression::escape(text) : text;
}

} // namespace

// ---- The bar ---------------------------------------------------------------------------

void MainWindow::openFindReplace(bool replace_mode)
{
    if (replace_mode) {
        find_replace_widget->setReplaceConfiguration();
        find_replace_widget->show();
        removeContext(Context::FIND_MODE, false);
        addContext(Context::FIND_REPLACE | Context::REPLACE_MODE, true);
    } else {
        find_replace_widget->setFindConfiguration();
        find_replace_widget->show();
        removeContext(Context::REPLACE_MODE, false);
        addContext(Context::FIND_REPLACE | Context::FIND_MODE, true);
    }
    // A search in a multi-cell selection defaults to that selection.
    find_replace_widget->in_selected_cells_button->setChecked(contextHas(window_context, Context::MULTI_SELECTION));
    // The bar's own query on showing came before the table knew that the bar
    // is open: hand it over again so the matches are highlighted at once.
    onFindReplaceEdited(find_replace_widget->getFindReplaceQuery(true));
}

bool MainWindow::commandFindPrompt(QString filepath)
{
    if (!commandTable(filepath))
        return false;
    openFindReplace(false);
    find_replace_widget->setFocus(Qt::OtherFocusReason);
    return true;
}

bool MainWindow::commandReplacePrompt(QString filepath)
{
    if (!commandTable(filepath))
        return false;
    openFindReplace(true);
    QTimer::singleShot(10, this, SLOT(setFocusOnFindReplaceWidget()));
    return true;
}

void MainWindow::setFocusOnFindReplaceWidget()
{
    find_replace_widget->setFocus(Qt::OtherFocusReason);
}

bool MainWindow::closeFindReplace()
{
    find_results_widget->hide();
    find_replace_widget->hide();
    vertical_splitter->setStretchFactor(1, 0);
    removeContext(Context::FIND_REPLACE | Context::FIND_REPLACE_FOCUSED, true);
    return true;
}

void MainWindow::onFindReplaceClosed()
{
    find_replace_widget->hide();
    if (current_pane_view) {
        current_pane_view->setFocus(Qt::OtherFocusReason);
        if (TableView* table = current_pane_view->activeTable())
            table->onFindReplaceClosed();
    }
}

void MainWindow::onFindReplaceEdited(FindReplaceQuery query)
{
    TableView* table = current_pane_view ? current_pane_view->activeTable() : nullptr;
    if (!table)
        return;
    findQueryFails(table, query);
    table->onFindReplaceEdited(std::move(query));
}

void MainWindow::onNoMatch(QString find_string)
{
    find_replace_widget->noMatch(find_string);
}

void MainWindow::onFindAllResultSelected(Range range)
{
    TableView* table = current_pane_view ? current_pane_view->activeTable() : nullptr;
    if (!table)
        return;
    // A line may be gone from view since the find (filtered or hidden).
    const Range model_range = table->getModel()->getModelRange(std::move(range));
    if (model_range.type != RangeType::CELL || model_range.row < 0 || model_range.col < 0)
        return;
    // The query the list was made from (the newest history entries), not
    // the fields the user may have edited since.
    const FindReplaceQuery query = find_replace_widget->getFindReplaceQuery(false);
    const Range cell(model_range.row, model_range.col, RangeIndexType::MODEL);
    // Searching the selected cells: the selection stays, so the next search
    // covers the same cells; only the main cell moves.
    if (query.in_selected_cells)
        table->setMainCell(cell);
    else
        table->setMainCellAsSelection(cell);
    table->scrollToMainCell(true, false);
}

bool MainWindow::findQueryFails(TableView* table, FindReplaceQuery const& query)
{
    const QString error = table->getModel()->findQueryError(query);
    if (error.isEmpty())
        return false;
    find_replace_widget->queryError(error);
    return true;
}

void MainWindow::onFocusChangedForFindReplace(QWidget* now)
{
    bool const in_bar = now && (now == find_replace_widget || find_replace_widget->isAncestorOf(now));
    if (in_bar == contextHas(window_context, Context::FIND_REPLACE_FOCUSED))
        return;
    if (in_bar)
        addContext(Context::FIND_REPLACE_FOCUSED, true);
    else
        removeContext(Context::FIND_REPLACE_FOCUSED, true);
}

// ---- Steps -----------------------------------------------------------------------------

// One find or replace step. Triggered by its own action while the user types,
// it takes the fields' texts, else the newest history entries. A find step
// continues the search while the find text stays, a replace step while the
// whole query stays, each from the last step's match in that table.
bool MainWindow::runFindStep(QString filepath, QAction const* own_action, bool replacing,
                             void (TableView::*step)(FindReplaceQuery, bool))
{
    bool const from_fields = sender() && sender() == own_action;
    TableView* table = commandTable(filepath);
    if (!table)
        return false;
    const FindReplaceQuery query = find_replace_widget->getFindReplaceQuery(from_fields);
    if (!findQueryFails(table, query)) {
        bool const new_search = table != last_find_match_table
            || (replacing ? query != last_find_replace_query : query.find_text != last_find_text);
        last_find_text = query.find_text;
        if (replacing)
            last_find_replace_query = query;
        (table->*step)(query, new_search);
        // Only a match is somewhere to go on from. A step after a miss
        // searches anew, from the main cell itself, and so reports its miss
        // again; so does one after a step the user stopped (a read-only
        // table's search on the worker), which said nothing and did not
        // look everywhere.
        last_find_match_table = table->getModel()->lastFindMatched() ? table : nullptr;
    }
    current_pane_view->setFocus(Qt::OtherFocusReason);
    return true;
}

bool MainWindow::commandFindNextMatch(QString filepath)
{
    return runFindStep(filepath, commands.findNextMatch.action, false, &TableView::findNextMatch);
}

bool MainWindow::commandFindPrevMatch(QString filepath)
{
    return runFindStep(filepath, commands.findPreviousMatch.action, false, &TableView::findPrevMatch);
}

bool MainWindow::commandReplaceNextMatch(QString filepath)
{
    return runFindStep(filepath, commands.replaceNextMatch.action, true, &TableView::replaceNextMatch);
}

bool MainWindow::commandReplacePreviousMatch(QString filepath)
{
    return runFindStep(filepath, commands.replacePreviousMatch.action, true, &TableView::replacePrevMatch);
}

// ---- All matches -----------------------------------------------------------------------

bool MainWindow::commandReplaceAllMatches(QString filepath)
{
    TableView* table = commandTable(filepath);
    if (!table)
        return false;
    const FindReplaceQuery query = find_replace_widget->getFindReplaceQuery(true);
    if (!findQueryFails(table, query))
        table->replaceAll(query);
    current_pane_view->setFocus(Qt::OtherFocusReason);
    return true;
}

bool MainWindow::commandFindAllMatches(QString filepath)
{
    TableView* table = commandTable(filepath);
    if (!table)
        return false;
    const FindReplaceQuery query = find_replace_widget->getFindReplaceQuery(true);
    std::vector<FindResult> results;
    if (!findQueryFails(table, query)) {
        results = table->findAll(query);
        // A search refused for want of memory (the user has been told) or
        // stopped did not look everywhere: the list keeps what it showed.
        if (!table->getModel()->lastFindCompleted())
            return true;
    }
    find_results_widget->setup();
    find_results_widget->setResults(std::move(results));
    find_results_widget->show();
    vertical_splitter->setStretchFactor(1, 1);
    return true;
}

bool MainWindow::commandSelectAllMatches(QString filepath)
{
    TableView* table = commandTable(filepath);
    if (!table)
        return false;
    FindReplaceQuery query = find_replace_widget->getFindReplaceQuery(true);
    if (!contextHas(window_context, Context::FIND_REPLACE)) {
        query.find_text = literalSearchText(table->getMainCell(true).value.toString(), query.regex);
        find_replace_widget->setFindReplaceQuery(query);
    }
    if (findQueryFails(table, query))
        return false;
    if (!table->selectFindResults(table->findAll(query)))
        return false;
    table->refreshView();
    table->scrollToMainCell(true, false);
    return true;
}

bool MainWindow::commandAddNextMatchToSelection(QString filepath)
{
    TableView* table = commandTable(filepath);
    if (!table)
        return false;
    TableModel* model = table->getModel();
    Range main_cell = table->getMainCell(true);
    bool const bar_open = contextHas(window_context, Context::FIND_REPLACE);
    FindReplaceQuery query = find_replace_widget->getFindReplaceQuery(bar_open);
    if (!bar_open) {
        query.find_text = literalSearchText(main_cell.value.toString(), query.regex);
        find_replace_widget->setFindReplaceQuery(query);
    }
    if (findQueryFails(table, query))
        return false;
    Range match;
    if (!table->runUnlessOutOfMemory(QStringLiteral("search the table"),
                                     [&] { match = model->findNextMatch(query, false); }))
        return false;
    if (match.type != RangeType::CELL)
        return false;
    // With the bar open, a main cell that does not match starts a new
    // selection of matches; with the bar closed it matches by construction.
    if (!bar_open || model->determineMatch(query, main_cell.row, main_cell.col))
        model->setMainCell(match);
    else
        model->setSelection(match);
    table->refreshView();
    table->scrollToMainCell(true, false);
    return true;
}
