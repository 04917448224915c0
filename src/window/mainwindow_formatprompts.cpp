// The prompts that change how the current table's file is read (a reload
// with another delimiter, encoding or parsing standard) or written (the
// delimiter, encoding, line ending and parsing standard of the next save),
// and the list of encodings whose chosen name goes to the clipboard.
//
// Each is one step: the answer slot acts on the current table at once. A
// reload rereads the file; a save option is an undo step of the table and
// writes nothing until the table is saved.

#include "mainwindow.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include "encodings.h"
#include "fileformats.h"
#include "launcher.h"
#include "paneview.h"
#include "tableview.h"

namespace {

// Answer text that stands for the line ending of the running platform. It is compared exactly, so
// it must match the offered option character for character.
QString const format_platform_line_ending = QStringLiteral("(platform)");

// Makes one option per text in the same order, setting nothing but its text; an empty list gives
// no options.
std::vector<OptionData> formatOptions(QList<QString> const& texts)
{
    std::vector<OptionData> options;
    options.reserve(std::size_t(texts.size()));
    for (QString const& text : texts)
        options.emplace_back(text);
    return options;
}

// The standards a table can be read and written in from these prompts; the
// ASCII-separated form is left to the file-extension options.
QList<QString> formatParsingStandardTexts()
{
    return {QStringLiteral("RFC 4180"), QStringLiteral("Delimiter Only"), QStringLiteral("All Quotes"),
            QStringLiteral("Sparse Quotes")};
}

// Pairs text and standard by position: "All Quotes" is found at index 2 and gives ALL_QUOTES, the
// third entry of the array. The loop is bounded by the texts alone, so the two lists must keep the
// same length and order. The match is exact; an unknown answer returns false and leaves the
// caller's value as it was.
bool formatParsingStandardFromAnswer(QString const& answer, ParsingStandard& standard)
{
    static ParsingStandard const standards[] = {ParsingStandard::RFC_4180, ParsingStandard::DELIMITER_ONLY,
                                                ParsingStandard::ALL_QUOTES, ParsingStandard::SPARSE_QUOTES};
    QList<QString> const texts = formatParsingStandardTexts();
    for (int i = 0; i < texts.size(); ++i) {
        if (answer == texts[i]) {
            standard = standards[i];
            return true;
        }
    }
    return false;
}

// The text holds markup, and its backslashes are doubled in the source so that the user reads \t
// and \s. The spellings it promises are decoded in formatDelimiterFromAnswer, so the two must
// change together.
QString formatDelimiterDescription()
{
    return QStringLiteral("The delimiter can be one or more characters.")
        + QStringLiteral("<br>For no delimiter, press enter. All data will show in column 0.")
        + QStringLiteral("<br>For tab, type <b>\\t</b> or <b>tab</b>.")
        + QStringLiteral("<br>For space, type a space or <b>\\s</b> or <b>space</b>.");
}

// The delimiter a typed answer stands for. "(auto)" is the delimiter found
// in the table's file (a comma without a file): an empty delimiter here
// would save every row's cells joined with nothing.
QString formatDelimiterFromAnswer(QString const& answer, TableView const* table)
{
    // Case and surrounding blanks are ignored for this one word, so " (AUTO) " also asks for
    // detection. A null table is allowed: its path is empty and its encoding is taken as UTF-8.
    if (answer.trimmed().compare(QLatin1String("(auto)"), Qt::CaseInsensitive) == 0)
        return Utilities::getDelimiterFromAutoDetect(MainWindow::filepathOfTable(table),
                                                     table ? table->getEncoding() : EncodingType::UTF_8);
    QString delimiter;
    // The answer goes in untrimmed, because a single typed space is itself a delimiter and
    // trimming would turn it into an empty one.
    Utilities::convertDelimiterFromShortReadableToActual(answer, delimiter);
    return delimiter;
}

// Builds and shows one prompt. With options the user picks from a list; with none the answer is
// typed. The answer arrives later through answer_slot, which must be a SLOT() string naming a slot
// of the window that takes a QString. The returned true therefore says that the prompt was posed,
// not that it was answered.
bool poseFormatPrompt(MainWindow& window, QString const& title, char const* answer_slot, QList<QString> const& options,
                      bool fit_height, QString const& description = QString())
{
    Launcher* launcher = window.makePromptLauncher(title);
    // The description is set in one of two places: here for a typed prompt, and after the list for
    // a prompt with options.
    if (options.isEmpty() && !description.isEmpty())
        launcher->setQueryDescription(description);
    if (!options.isEmpty())
        launcher->setOptions(formatOptions(options));
    if (!options.isEmpty() && !description.isEmpty())
        launcher->setQueryDescription(description);
    // The height is adjusted once the description and options are in place and before the launcher
    // is shown.
    if (fit_height)
        launcher->adjustHeight(0);
    window.posePromptLauncher(launcher, answer_slot);
    return true;
}

} // namespace

// ---- Delimiter ----------------------------------------------------------------------------------

bool MainWindow::onReloadFileWithDelimiterPrompt()
{
    // The empty option list makes this a typed prompt, so any text can come back as the answer.
    return poseFormatPrompt(*this, QStringLiteral("Set Delimiter:"),
                            SLOT(onReloadFileWithDelimiterPromptReceived(QString)), {}, true,
                            formatDelimiterDescription());
}

// The previous option list is cleared before the table is checked, so it goes even when there is
// no table and false is returned. The other answer slots here keep the same order.
bool MainWindow::onReloadFileWithDelimiterPromptReceived(QString answer)
{
    current_pane_view->clearPrevOptionList();
    if (!current_table_view)
        return false;
    // The answer is resolved before the reload starts, so for "(auto)" the table receives the
    // delimiter that was detected, not the word.
    current_table_view->reloadFileWithDelimiter(formatDelimiterFromAnswer(answer, current_table_view));
    return true;
}

bool MainWindow::onSetDelimiterForFileSavePrompt()
{
    // Title and description are the same as for the reload; only the slot decides whether the
    // answer rereads the file or changes the next save.
    return poseFormatPrompt(*this, QStringLiteral("Set Delimiter:"),
                            SLOT(onSetDelimiterForFileSavePromptReceived(QString)), {}, true,
                            formatDelimiterDescription());
}

// Reads the answer by the same rules as the reload, so "tab" means the same in both. Here "(auto)"
// is settled at once: the save option holds the delimiter found now and is not detected again when
// the table is saved.
bool MainWindow::onSetDelimiterForFileSavePromptReceived(QString answer)
{
    current_pane_view->clearPrevOptionList();
    if (!current_table_view)
        return false;
    current_table_view->setDelimiterForFileSaveCommand(formatDelimiterFromAnswer(answer, current_table_view), true);
    return true;
}

// ---- Encoding -----------------------------------------------------------------------------------

bool MainWindow::onReloadFileWithEncodingPrompt()
{
    return poseFormatPrompt(*this, QStringLiteral("Set Encoding:"),
                            SLOT(onReloadFileWithEncodingPromptReceived(QString)), Utilities::getEncodingOptions(),
                            false);
}

// A name that converts to no encoding, or a missing table, ends with false before the file is
// looked at. The encoding is not const because a UTF-16 or UTF-32 answer without a byte order may
// be replaced below.
bool MainWindow::onReloadFileWithEncodingPromptReceived(QString answer)
{
    current_pane_view->clearPrevOptionList();
    EncodingType encoding = Utilities::convertEncodingStringToType(answer);
    if (encoding == EncodingType::INVALID || !current_table_view)
        return false;
    // A byte order left open is settled by the file's content.
    if (encoding == EncodingType::UTF_16 || encoding == EncodingType::UTF_32)
        encoding = getEncodingFromBom(encoding, filepathOfTable(current_table_view));
    current_table_view->reloadFileWithEncoding(encoding);
    return true;
}

bool MainWindow::onSetEncodingForFileSavePrompt()
{
    return poseFormatPrompt(*this, QStringLiteral("Set Encoding:"),
                            SLOT(onSetEncodingForFileSavePromptReceived(QString)), Utilities::getEncodingOptions(),
                            false);
}

// Unlike the reload, this does not consult the file for a byte order: an answer of plain UTF-16 is
// passed on as UTF_16. The result is that of setSaveEncodingOf, so false can also mean that the
// table refused the encoding.
bool MainWindow::onSetEncodingForFileSavePromptReceived(QString answer)
{
    current_pane_view->clearPrevOptionList();
    EncodingType const encoding = Utilities::convertEncodingStringToType(answer);
    if (encoding == EncodingType::INVALID || !current_table_view)
        return false;
    return setSaveEncodingOf(current_table_view, encoding);
}

// Sets the encoding of the next save and reports a refusal to the user. The table must not be
// null; the prompt's slot checks this before calling.
bool MainWindow::setSaveEncodingOf(TableView* table, EncodingType encoding)
{
    if (table->setEncodingForFileSaveCommand(encoding, true))
        return true;
    // The reason is kept by the table's data, so it is read straight after the failed call, before
    // the message and the refresh. It may be empty, and a general sentence then stands in so that
    // the message is never blank.
    QString reason = table->getModel()->tableData.getLastEncodingError();
    if (reason.isEmpty())
        reason = QStringLiteral("The encoding was not changed.");
    showMessage(reason);
    refreshFileMetadataFor(table);
    return false;
}

// ---- Line ending --------------------------------------------------------------------------------

bool MainWindow::onSetLineEndingForFileSavePrompt()
{
    return poseFormatPrompt(*this, QStringLiteral("Set Line Ending:"),
                            SLOT(onSetLineEndingForFileSavePromptReceived(QString)),
                            Utilities::getLineEndingOptions(true), false);
}

bool MainWindow::onSetLineEndingForFileSavePromptReceived(QString answer)
{
    current_pane_view->clearPrevOptionList();
    // The platform choice is resolved when the answer arrives, so the table is given a definite
    // line ending. Any other text is converted by name, and an unknown one gives INVALID and is
    // refused below.
    LineEndingType const line_ending = answer == format_platform_line_ending
        ? Utilities::getLineEndingFromPlatform()
        : Utilities::convertLineEndingStringToType(answer);
    if (line_ending == LineEndingType::INVALID || !current_table_view)
        return false;
    current_table_view->setLineEndingForFileSaveCommand(line_ending, true);
    return true;
}

// ---- Parsing standard ---------------------------------------------------------------------------

bool MainWindow::onReloadFileWithParsingStandardPrompt()
{
    return poseFormatPrompt(*this, QStringLiteral("Select a Parsing Option:"),
                            SLOT(onReloadFileWithParsingStandardPromptReceived(QString)), formatParsingStandardTexts(),
                            true);
}

bool MainWindow::onReloadFileWithParsingStandardPromptReceived(QString answer)
{
    current_pane_view->clearPrevOptionList();
    // This starting value only initializes the variable. An answer that matches none of the texts
    // returns false below, so RFC 4180 is not applied by default.
    ParsingStandard standard = ParsingStandard::RFC_4180;
    if (!formatParsingStandardFromAnswer(answer, standard) || !current_table_view)
        return false;
    current_table_view->reloadFileWithParsingStandard(standard);
    return true;
}

bool MainWindow::onSetParsingStandardForFileSavePrompt()
{
    return poseFormatPrompt(*this, QStringLiteral("Select a Parsing Option:"),
                            SLOT(onSetParsingStandardForFileSavePromptReceived(QString)), formatParsingStandardTexts(),
                            false);
}

// Accepts the same four texts as the reload. "Sparse Quotes", for example, sits at index 3 and
// sets SPARSE_QUOTES for the next save, while the rows already loaded are not parsed again.
bool MainWindow::onSetParsingStandardForFileSavePromptReceived(QString answer)
{
    current_pane_view->clearPrevOptionList();
    ParsingStandard standard = ParsingStandard::RFC_4180;
    if (!formatParsingStandardFromAnswer(answer, standard) || !current_table_view)
        return false;
    current_table_view->setParsingStandardForFileSaveCommand(standard, true);
    return true;
}

// ---- Encoding names -----------------------------------------------------------------------------

bool MainWindow::onListCharacterEncodingsPrompt()
{
    // The one prompt here with both a list and a description, so it is the one that takes the
    // later description branch of poseFormatPrompt.
    return poseFormatPrompt(*this, QStringLiteral("Character Encodings:"),
                            SLOT(onListCharacterEncodingsPromptReceived(QString)), Utilities::getEncodingOptions(),
                            false, QStringLiteral("Select one to copy to the clipboard."));
}

// Needs no table and changes none. The answer is copied as it stands, without being converted to
// an encoding first, and the result is true in every case.
bool MainWindow::onListCharacterEncodingsPromptReceived(QString answer)
{
    current_pane_view->clearPrevOptionList();
    // The Clipboard mode is the one used by ordinary copy and paste; on X11 the mouse selection is
    // separate and stays untouched.
    QGuiApplication::clipboard()->setText(answer, QClipboard::Clipboard);
    return true;
}
