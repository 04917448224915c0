// The prompts that choose how cell data moves between the clipboard, the
// cells' own text and the table: the format (and delimiter) of a special
// paste, the format, delimiter and placement of a parse of the selected
// cells as a table, and whether a Markdown or HTML copy takes the header row.
//
// No answer is refused with a message: an unknown paste format pastes
// nothing, and the parse's placement and the copy's header question fall
// back to their second option.

#include "mainwindow.h"

#include "columnlists.h"
#include "launcher.h"
#include "paneview.h"
#include "tableview.h"

namespace {

QString const paste_auto_detect = QStringLiteral("Auto-Detect Format");
QString const paste_delimiter = QStringLiteral("Delimiter");
QString const paste_markdown = QStringLiteral("Markdown");
QString const paste_html = QStringLiteral("HTML");
QString const paste_straight_text_option = QStringLiteral("Straight Text (single column)");
QString const parse_insert_option = QStringLiteral("Insert New Columns");
QString const parse_overwrite_option = QStringLiteral("Overwrite Existing Data");
QString const include_header_option = QStringLiteral("Include Header");
QString const exclude_header_option = QStringLiteral("Exclude Header");

QString pasteDelimiterDescription()
{
    return QStringLiteral("For example, a comma, semicolon, or pipe.")
        + QStringLiteral("<br>For tab, type <b>\\t</b>. Hit enter for tab.");
}

// The typed delimiter after the \n, \t and \\ escapes; nothing, or only a
// line break, is a tab, since a line break cannot separate cells.
QString pasteDelimiterFromAnswer(QString const& answer)
{
    QString delimiter;
    Utilities::evaluateAndConvertSeparatorString(answer, delimiter);
    if (delimiter.isEmpty() || delimiter == QLatin1String("\n") || delimiter == QLatin1String("\r\n")
        || delimiter == QLatin1String("\r"))
        return QStringLiteral("\t");
    return delimiter;
}

bool posePasteDelimiterPrompt(MainWindow& window, char const* answer_slot)
{
    return window.poseTypedStep(QStringLiteral("Type in a Delimiter:"), pasteDelimiterDescription(), answer_slot);
}

} // namespace

// ---- Paste special ------------------------------------------------------------------------------

bool MainWindow::onPasteCellsSpecialPrompt()
{
    return poseOptionStep(QStringLiteral("Select Paste Format:"),
                          {paste_auto_detect, paste_delimiter, paste_markdown, paste_html, paste_straight_text_option},
                          SLOT(onPasteCellsSpecialPromptReceived(QString)));
}

bool MainWindow::onPasteCellsSpecialPromptReceived(QString answer)
{
    if (answer == paste_delimiter) {
        recordPromptStep(qobject_cast<Launcher*>(sender()), answer, SLOT(onPasteCellsSpecialPrompt()));
        return onPasteCellsSpecialDelimiterPrompt();
    }
    if (!current_table_view)
        return false;
    if (answer == paste_auto_detect)
        current_table_view->pasteCells();
    else if (answer == paste_markdown)
        current_table_view->pasteCellsWithFormat(paste_markdown, QString());
    else if (answer == paste_html)
        current_table_view->pasteCellsWithFormat(paste_html, QString());
    else if (answer == paste_straight_text_option)
        current_table_view->pasteCellsWithFormat(QStringLiteral("Straight Text"), QString());
    else
        return false;
    return true;
}

bool MainWindow::onPasteCellsSpecialDelimiterPrompt()
{
    return posePasteDelimiterPrompt(*this, SLOT(onPasteCellsSpecialDelimiterPromptReceived(QString)));
}

bool MainWindow::onPasteCellsSpecialDelimiterPromptReceived(QString answer)
{
    current_pane_view->clearPrevOptionList();
    if (!current_table_view)
        return false;
    current_table_view->pasteCellsWithFormat(paste_delimiter, pasteDelimiterFromAnswer(answer));
    return true;
}

// ---- Parse selected cell contents as a table -------------------------------------------------------
// The chosen format and delimiter stay in the window: a parse in another
// format leaves the delimiter of an earlier one, which that format ignores.

bool MainWindow::onParseSelectedCellContentsAsTablePrompt()
{
    return poseOptionStep(QStringLiteral("Select Parse Format:"),
                          {paste_auto_detect, paste_delimiter, paste_markdown, paste_html},
                          SLOT(onParseSelectedCellContentsAsTablePromptReceived(QString)));
}

bool MainWindow::onParseSelectedCellContentsAsTablePromptReceived(QString answer)
{
    recordPromptStep(qobject_cast<Launcher*>(sender()), answer, SLOT(onParseSelectedCellContentsAsTablePrompt()));
    parse_table_format = answer;
    if (answer == paste_delimiter)
        return onParseSelectedCellContentsAsTableDelimiterPrompt();
    return onParseSelectedCellContentsAsTableInsertPrompt();
}

bool MainWindow::onParseSelectedCellContentsAsTableDelimiterPrompt()
{
    return posePasteDelimiterPrompt(*this, SLOT(onParseSelectedCellContentsAsTableDelimiterPromptReceived(QString)));
}

bool MainWindow::onParseSelectedCellContentsAsTableDelimiterPromptReceived(QString answer)
{
    recordPromptStep(qobject_cast<Launcher*>(sender()), answer.isEmpty() ? QStringLiteral("(tab)") : answer,
                     SLOT(onParseSelectedCellContentsAsTableDelimiterPrompt()));
    parse_table_delimiter = pasteDelimiterFromAnswer(answer);
    return onParseSelectedCellContentsAsTableInsertPrompt();
}

bool MainWindow::onParseSelectedCellContentsAsTableInsertPrompt()
{
    return poseOptionStep(QStringLiteral("Insert or Overwrite?"), {parse_insert_option, parse_overwrite_option},
                          SLOT(onParseSelectedCellContentsAsTableInsertPromptReceived(QString)));
}

bool MainWindow::onParseSelectedCellContentsAsTableInsertPromptReceived(QString answer)
{
    current_pane_view->clearPrevOptionList();
    if (!current_table_view)
        return false;
    current_table_view->parseSelectedCellContentsAsTable(parse_table_format, parse_table_delimiter,
                                                         answer == parse_insert_option);
    return true;
}

// ---- Header row of the Markdown and HTML copies -----------------------------------------------

bool MainWindow::onCopyCellsToMarkdownHeaderPrompt()
{
    return poseOptionStep(QStringLiteral("Include Header Row?"), {include_header_option, exclude_header_option},
                          SLOT(onCopyCellsToMarkdownHeaderPromptReceived(QString)));
}

bool MainWindow::onCopyCellsToMarkdownHeaderPromptReceived(QString answer)
{
    if (!current_table_view)
        return false;
    current_table_view->copyCellsToMarkdown(answer == include_header_option);
    return true;
}

bool MainWindow::onCopyCellsToHtmlHeaderPrompt()
{
    return poseOptionStep(QStringLiteral("Include Header Row?"), {include_header_option, exclude_header_option},
                          SLOT(onCopyCellsToHtmlHeaderPromptReceived(QString)));
}

bool MainWindow::onCopyCellsToHtmlHeaderPromptReceived(QString answer)
{
    if (!current_table_view)
        return false;
    current_table_view->copyCellsToHtml(answer == include_header_option);
    return true;
}
