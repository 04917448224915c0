// The prompts of the current table's filters: which row or column to filter
// (with the named line highlighted while the user types), the filter text of
// one row or column, the list of filters to edit, and the list to remove them
// from one at a time.
//
// The table keeps its filters on raw rows and columns. Options name a filter
// by its label ("Row 5", "Column C") and its text; a chosen option is found
// again among the table's filters by its whole response, since a letter label
// counts displayed columns and cannot be read back once columns are hidden.

#include "mainwindow.h"

#include <algorithm>
#include <climits>

#include "filterdata.h"
#include "launcher.h"
#include "locations.h"
#include "paneview.h"
#include "tablemodel.h"
#include "tableview.h"

namespace {

// The option's text is also the response that onViewEditFiltersPromptReceived compares against. It
// holds no bar, whereas a filter's response always has one, so the two cannot be mistaken for each
// other.
QString const filter_add_new_option = QStringLiteral("Add new filter");

bool filterLetters(Settings const& settings)
{
    return settings.getValueBool(SettingType::COLUMNS_AS_LETTERS);
}

// The filter text as an option shows it: rich text, so the characters that
// would start or close a tag are escaped (ampersands are left as typed).
QString filterEscapedText(QString text)
{
    // Works on its own copy, so the filter's stored text and its response keep the characters as
    // typed. The order of the replacements does not matter: none of them produces a character that
    // another one looks for.
    return text.replace(QLatin1String("<"), QLatin1String("&lt;"))
        .replace(QLatin1String(">"), QLatin1String("&gt;"))
        .replace(QLatin1String("\""), QLatin1String("&quot;"))
        .replace(QLatin1String("'"), QLatin1String("&#39;"));
}

// Splits a response into its label and filter text at the first "|"; the
// text may hold "|" itself.
void filterSplitResponse(QString const& response, QString& label, QString& text)
{
    // Only the first bar separates: "Column C|*abc*|*ghi" gives the label "Column C" and the text
    // "*abc*|*ghi". A response without a bar is all label, so a typed "Row 5" names its line with
    // an empty text.
    int const bar = response.indexOf(QLatin1Char('|'));
    label = bar < 0 ? response : response.left(bar);
    text = bar < 0 ? QString() : response.mid(bar + 1);
}

// Whether two raw ranges name the same filtered row or column.
bool filterSameLine(Range const& a, Range const& b)
{
    if (a.type != b.type)
        return false;
    // Only the index along the filtered direction counts; the other coordinate may differ between
    // two ranges for the same line. Both ranges must be raw, since the index type is not compared
    // here.
    if (a.type == RangeType::ROW)
        return a.row == b.row;
    if (a.type == RangeType::COLUMN)
        return a.col == b.col;
    return a == b;
}

// While found is false, the other two fields carry no meaning and callers must not read them.
struct FilterTarget {
    bool found = false;
    Range raw;
    // The number the feedback line shows.
    int shown = 0;
};

// The row or column a typed answer names. A lone number is a column; a row
// wins over a column. Letters are the column the header labels with them,
// which is the raw column.
FilterTarget filterReadTarget(TableModel const* model, QString const& text, bool letters)
{
    // Both start at the marker, so a value still equal to it after parsing means that the text
    // named no such line.
    int row = Utilities::absent_marker;
    int col = Utilities::absent_marker;
    Utilities::parseCellLocationString(row, col, text.trimmed(), letters, false);
    FilterTarget target;
    if (row != Utilities::absent_marker) {
        // The typed number counts from the table's first row index, the raw one from zero: with a
        // first index of 1, "25" becomes raw row 24. The subtraction is done in long long because
        // it could overflow an int near the ends of its range; the check below guards the
        // narrowing back to int, not the size of the table.
        long long const raw = (long long)row - model->getFirstRowIndex();
        if (raw < INT_MIN || raw > INT_MAX)
            return target;
        target.found = true;
        target.raw = Range(int(raw), RangeType::ROW, RangeIndexType::RAW);
        target.shown = row;
        return target;
    }
    if (col != Utilities::absent_marker) {
        // A letter has already been parsed to the raw column, so nothing is subtracted. A number
        // is shifted like a row: with a first column index of 1, "8" becomes raw column 7.
        long long const raw = letters ? (long long)col : (long long)col - model->getFirstColIndex();
        if (raw < INT_MIN || raw > INT_MAX)
            return target;
        target.found = true;
        target.raw = Range(int(raw), RangeType::COLUMN, RangeIndexType::RAW);
        target.shown = col;
    }
    return target;
}

QString filterHelpText(bool row_filter)
{
    // The nouns are crossed on purpose: a row filter tests the cells along one row, so what it
    // keeps or drops are columns, and a column filter keeps or drops rows.
    QString text = QStringLiteral("Will show only %1 that match one of the filter strings.")
                       .arg(row_filter ? QStringLiteral("columns") : QStringLiteral("rows"));
    text += QStringLiteral("<br><b>*</b> is the wildcard character. Example: <b>abc*</b> matches <b>abcdef</b>.");
    text += QStringLiteral("<br><b>|</b> and <b>&</b> are OR and AND operators. Example: <b>*abc*&*def*|*ghi</b> "
                           "matches <b>def123abc</b> or <b>ghi</b> but not <b>abc</b> or <b>def</b>.");
    text += QStringLiteral("<br><b>!</b> (NOT) matches only phrases that don't meet the conditional. Example: "
                           "<b>!*abc*</b> matches <b>def</b> but not <b>abcdef</b>.");
    text += QStringLiteral("<br><b>&lt;</b> and <b>&gt;</b> are LESS THAN and GREATER THAN. Example: "
                           "<b>&lt;50</b> matches <b>30</b>, but not <b>70</b>.");
    text += QStringLiteral("<br><b>&lt;=</b> and <b>&gt;=</b> are LESS THAN OR EQUAL and GREATER THAN OR EQUAL.");
    text += QStringLiteral("<br><tab>Example: <b>&lt;=50</b> matches <b>50</b> and <b>30</b>, but not <b>70</b>.");
    text += QStringLiteral("<br><b>+</b> and <b>-</b> after a number are also LESS THAN OR EQUAL and GREATER "
                           "THAN OR EQUAL.");
    text += QStringLiteral("<br><tab>Example: <b>50+</b> matches <b>50</b> and <b>70</b>, but not <b>30</b>.");
    text += QStringLiteral("<br><b>-</b> between two numbers matches numbers BETWEEN the two (inclusive).");
    text += QStringLiteral("<br><tab>Example: <b>0-10</b> matches <b>0</b>, <b>4.2</b>, and <b>10</b>, but not "
                           "<b>12</b>.");
    text += QStringLiteral("<br><b>#</b> as the first character uses regular expressions and ignores all of the "
                           "above syntax.");
    // Each pair of backslashes in the literal is one in the shown text, so four of them here
    // display the two a user types to match a single backslash.
    text += QStringLiteral("<br><b>\\</b> is the escape character. Use it to match the above characters (i.e. "
                           "<b>\\\\</b>, <b>\\*</b>, <b>\\|</b>, <b>\\&</b>, <b>\\&lt;</b>, <b>\\&gt;</b>, "
                           "<b>\\+</b>, <b>\\-</b>, or <b>\\#</b>).");
    text += QStringLiteral("<br>Note: <b>#</b> only needs to be escaped if it's the first character.");
    text += QStringLiteral("<br>Except for regex, matching is case insensitive. Spaces before and after filter "
                           "strings are ignored.");
    // The tab mark is a placeholder of this function, not something rich text knows. It becomes
    // four non-breaking spaces, since rich text would collapse ordinary ones.
    return text.replace(QLatin1String("<tab>"), QLatin1String("&nbsp;&nbsp;&nbsp;&nbsp;"));
}

} // namespace

// ---- Options and responses ----------------------------------------------------------------------

QString MainWindow::getFilterResponseString(FilterData filter) const
{
    // The empty result can never select a filter, because findFilterByResponse turns an empty
    // response away.
    if (!current_table_model)
        return QString();
    // Both values go into one arg call, which fills the places in a single pass. With chained
    // calls, a filter text that itself holds "%1" or "%2" could be taken for a place to fill. The
    // range is turned from raw to user numbering so that the label reads as the user knows the
    // line.
    return QStringLiteral("%1|%2").arg(cellDataToString(current_table_model->getUserFromRawRange(filter.range)),
                                       filter.filter_string);
}

// Builds one option per filter for the edit and clear lists. The list is taken by value because it
// is sorted here; the order of the table's own filter_list must not change with it.
std::vector<OptionData> MainWindow::populateFilterOptionsList(std::vector<FilterData> filters) const
{
    std::vector<OptionData> options;
    if (filters.empty() || !current_table_model)
        return options;
    // Orders by raw row, then raw column, so a filter on row 3 comes before one on row 9 whichever
    // was added first. Filters with equal positions keep their order in the list.
    std::stable_sort(filters.begin(), filters.end(), [](FilterData const& a, FilterData const& b) {
        return a.range.row != b.range.row ? a.range.row < b.range.row : a.range.col < b.range.col;
    });
    options.reserve(filters.size());
    for (FilterData const& filter : filters) {
        OptionData option;
        // The shown text and the response differ on purpose: the first is escaped and joined with
        // a colon, the second unescaped and joined with a bar. Only the response can be matched
        // against the filters again.
        option.text =
            QStringLiteral("%1: %2").arg(cellDataToString(current_table_model->getUserFromRawRange(filter.range)),
                                         filterEscapedText(filter.filter_string));
        option.response = getFilterResponseString(filter);
        options.push_back(std::move(option));
    }
    return options;
}

// Rebuilds the response of each filter and compares it whole, so the label is never parsed. The
// output argument is written only on a match, and the first match wins.
bool MainWindow::findFilterByResponse(QString const& response, FilterData& filter) const
{
    if (!current_table_model || response.isEmpty())
        return false;
    for (FilterData const& candidate : current_table_model->filter_list) {
        // The text must agree as well as the label: "Column C|abc" does not find a filter on that
        // column whose text has become "abcd". Callers then fall back to reading the label.
        if (getFilterResponseString(candidate) == response) {
            filter = candidate;
            return true;
        }
    }
    return false;
}

// Highlights the line of the selected option. An existing filter is looked up first, which stays
// correct with hidden columns; reading the label is the fallback for responses that match no
// filter.
void MainWindow::highlightRangeFromFilterString(QString response)
{
    if (!current_table_view || !current_table_model)
        return;
    FilterData filter;
    if (findFilterByResponse(response, filter)) {
        current_table_view->setHighlightedRange(filter.range);
        return;
    }
    QString label;
    QString text;
    filterSplitResponse(response, label, text);
    Range const range = stringToCellData(label);
    // Clearing here keeps the line of the previously selected option from staying lit when the new
    // selection names no line.
    if (range.type == RangeType::INVALID) {
        current_table_view->clearHighlightedRange();
        return;
    }
    // A label is in user numbering and has to be converted, unlike the range of a found filter
    // above, which is raw already.
    current_table_view->setHighlightedRange(current_table_model->getRawFromUserRange(range));
}

// ---- "Column or Row to Filter:" -----------------------------------------------------------------

bool MainWindow::onAddFilterPrompt()
{
    Launcher* new_launcher = makePromptLauncher(QStringLiteral("Column or Row to Filter:"));
    QString description = QStringLiteral("Examples:");
    // The examples follow the setting because it changes what a lone number means: a row when
    // columns have letters, otherwise a column.
    if (filterLetters(settings)) {
        description +=
            QStringLiteral("<br><b>25</b> -> Row 25") + QStringLiteral("<br><b>g</b> or <b>G</b> -> Column G");
    } else {
        description += QStringLiteral("<br><b>8</b> or <b>c8</b> or <b>col8</b> -> Column 8")
            + QStringLiteral("<br><b>r25</b> or <b>row25</b> -> Row 25");
    }
    new_launcher->setQueryDescription(description);
    new_launcher->adjustHeight(0);
    new_launcher->setupEntryFeedback();
    // The set-up run writes its feedback line into the new launcher.
    launcher = new_launcher;
    // The edit signal is not connected yet, so the slot is run by hand with an empty text. The
    // feedback line and the highlight thus match the empty editor before the first key press.
    onAddFilterPromptEdited(QString());
    // Signal and slot are named by strings that Qt resolves at run time. Renaming either one still
    // compiles, but the connection then fails.
    connect(new_launcher, SIGNAL(promptEditedSignal(QString)), this, SLOT(onAddFilterPromptEdited(QString)));
    posePromptLauncher(new_launcher, SLOT(onAddFilterPromptReceived(QString)));
    return true;
}

// Runs on every edit and reads the text with the same helper as onAddFilterPromptReceived, so the
// line highlighted while typing is the one that the answer will pick.
void MainWindow::onAddFilterPromptEdited(QString text)
{
    if (!current_table_view || !current_table_model)
        return;
    FilterTarget const target = filterReadTarget(current_table_model, text, filterLetters(settings));
    if (!target.found) {
        if (launcher)
            launcher->setEntryFeedbackText(QStringLiteral("(No row or column selected)"));
        // The text may have named a line one key press earlier, so the old highlight has to go.
        current_table_view->clearHighlightedRange();
        return;
    }
    if (launcher) {
        QString const form = target.raw.type == RangeType::ROW ? QStringLiteral("Row %1") : QStringLiteral("Column %1");
        launcher->setEntryFeedbackText(form.arg(target.shown));
    }
    current_table_view->setHighlightedRange(target.raw);
}

bool MainWindow::onAddFilterPromptReceived(QString answer)
{
    // An answer ends in one of three ways: it names no line and the prompts stop, it names a
    // filtered line and that filter is edited, or it names an unfiltered line and a new text is
    // asked for.
    if (!current_table_view || !current_table_model)
        return false;
    FilterTarget const target = filterReadTarget(current_table_model, answer, filterLetters(settings));
    if (!target.found) {
        current_pane_view->clearPrevOptionList();
        current_table_view->clearHighlightedRange();
        return false;
    }
    current_table_view->setHighlightedRange(target.raw);

    // A line that has a filter already goes on to that filter's text.
    std::vector<FilterData> const filters = current_table_model->filter_list;
    for (FilterData const& filter : filters) {
        // The filter's own response is passed on, so its present text opens for editing even when
        // filter_with_regex is set. That path records its own prompt step, which is why none is
        // recorded before this loop.
        if (filterSameLine(filter.range, target.raw))
            return onViewEditFiltersPromptReceived(getFilterResponseString(filter));
    }

    recordPromptStep(nullptr, cellDataToString(target.raw), SLOT(onAddFilterPrompt()));
    // A new filter starts empty, or with the "#" that marks a regular expression if the command
    // that opened the prompt asked for one.
    return onEditSpecificFilterPrompt(current_table_model->getUserFromRawRange(target.raw),
                                      filter_with_regex ? QStringLiteral("#") : QString());
}

// ---- The filter text of one row or column -------------------------------------------------------

bool MainWindow::onEditSpecificFilterPrompt(Range range, QString text)
{
    if (!current_table_view || !current_table_model)
        return false;
    // Callers pass ranges in different numberings: the command slots give model indexes, the edit
    // list a raw or a user range. Everything below relies on the raw form, as hiding lines does
    // not shift it.
    Range const raw = current_table_model->getRawRange(range);
    if (raw.type != RangeType::ROW && raw.type != RangeType::COLUMN) {
        current_pane_view->clearPrevOptionList();
        current_table_view->clearHighlightedRange();
        return false;
    }
    // The answer slot receives only the typed text, so the line has to be remembered here until
    // then. Opening this prompt for another line replaces it.
    edit_filter_range = raw;
    current_table_view->setHighlightedRange(raw);

    Launcher* new_launcher = makePromptLauncher(QStringLiteral("Edit Filter for %1:").arg(cellDataToString(raw)));
    new_launcher->setQueryDescription(filterHelpText(raw.type == RangeType::ROW));
    new_launcher->setEditorText(text);
    new_launcher->adjustHeight(0);
    posePromptLauncher(new_launcher, SLOT(onEditSpecificFilterPromptReceived(QString)));
    return true;
}

bool MainWindow::onEditSpecificFilterPromptReceived(QString answer)
{
    // Done ahead of the table check, so the list is cleared even if the table has gone since the
    // prompt was opened.
    current_pane_view->clearPrevOptionList();
    if (!current_table_view)
        return false;
    FilterData filter;
    filter.range = edit_filter_range;
    // Stored as typed: spaces around a filter text are the matcher's to
    // ignore.
    filter.filter_string = answer;
    // Has to come after the text is set, since the expressions are built from it, and before the
    // filter is handed to the table.
    filter.convertFilterStrToRegexList();
    current_table_view->includeFilterInList(filter);
    current_table_view->clearHighlightedRange();
    return true;
}

// ---- "Edit Filter:" -----------------------------------------------------------------------------

bool MainWindow::onViewEditFiltersPrompt()
{
    std::vector<OptionData> options =
        current_table_model ? populateFilterOptionsList(current_table_model->filter_list) : std::vector<OptionData>();
    // Appended after the sorted filters, so it stays last, and it is the only option when there is
    // no table or no filter.
    options.emplace_back(filter_add_new_option);
    Launcher* new_launcher = makePromptLauncher(QStringLiteral("Edit Filter:"));
    new_launcher->setOptions(std::move(options));
    connect(new_launcher, SIGNAL(selectionChangedSignal(QString)), this, SLOT(highlightRangeFromFilterString(QString)));
    // The options were set before the signal was connected, so the option selected at the start is
    // highlighted by a direct call.
    highlightRangeFromFilterString(new_launcher->getSelectedResponseString());
    posePromptLauncher(new_launcher, SLOT(onViewEditFiltersPromptReceived(QString)));
    return true;
}

bool MainWindow::onViewEditFiltersPromptReceived(QString response)
{
    if (!current_table_view || !current_table_model)
        return false;
    // Tested before any parsing, because this response stands for a command and not for a line.
    if (response == filter_add_new_option) {
        current_table_view->clearHighlightedRange();
        return onAddFilterPrompt();
    }
    Range range;
    QString text;
    FilterData filter;
    if (findFilterByResponse(response, filter)) {
        range = filter.range;
        text = filter.filter_string;
    } else {
        QString label;
        filterSplitResponse(response, label, text);
        // Reached when the user typed something instead of taking an option: "Row 5|abc" opens row
        // 5 with "abc" as its text, and "Row 5" opens it with an empty one.
        range = stringToCellData(label);
    }
    // No option matched what the user typed: nothing to edit.
    if (range.type != RangeType::ROW && range.type != RangeType::COLUMN) {
        current_pane_view->clearPrevOptionList();
        current_table_view->clearHighlightedRange();
        return false;
    }
    recordPromptStep(nullptr, response, SLOT(onViewEditFiltersPrompt()));
    onEditSpecificFilterPrompt(range, text);
    return true;
}

// ---- "Clear Filter:" ----------------------------------------------------------------------------

bool MainWindow::onRemoveIndividualFiltersPrompt()
{
    Launcher* new_launcher = makePromptLauncher(QStringLiteral("Clear Filter:"));
    // The options are built afresh at each opening, so when the prompt returns after a removal the
    // removed filter is no longer offered.
    if (current_table_model)
        new_launcher->setOptions(populateFilterOptionsList(current_table_model->filter_list));
    highlightRangeFromFilterString(new_launcher->getSelectedResponseString());
    connect(new_launcher, SIGNAL(selectionChangedSignal(QString)), this, SLOT(highlightRangeFromFilterString(QString)));
    posePromptLauncher(new_launcher, SLOT(onRemoveIndividualFiltersPromptReceived(QString)));
    return true;
}

bool MainWindow::onRemoveIndividualFiltersPromptReceived(QString response)
{
    current_pane_view->clearPrevOptionList();
    if (!current_table_view || !current_table_model)
        return false;
    FilterData filter;
    if (findFilterByResponse(response, filter)) {
        // The range of the found filter is used rather than its label, so the right filter goes
        // even if hidden columns have changed what the label's letter refers to.
        current_table_view->removeRangeFromFilterList(filter.range);
    } else {
        QString label;
        QString text;
        filterSplitResponse(response, label, text);
        Range const range = stringToCellData(label);
        if (range.type == RangeType::ROW || range.type == RangeType::COLUMN)
            current_table_view->removeRangeFromFilterList(range);
    }
    // The prompt returns while filters remain: with three filters, the first removal brings it
    // back with two. Removing the last one falls through and ends with the highlight cleared. A
    // response that removed nothing also brings the list back.
    if (!current_table_model->filter_list.empty())
        return onRemoveIndividualFiltersPrompt();
    current_pane_view->clearPrevOptionList();
    current_table_view->clearHighlightedRange();
    return true;
}
