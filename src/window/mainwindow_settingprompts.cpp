// The prompts that change one setting each: a whole number typed into the
// launcher, or a choice from a list (font, theme, UUID type, behaviour on
// outside changes, search engine, online map).
//
// A window-wide setting is changed in `settings` and written to the settings
// file; no widget is told directly. The preference watcher sees the write,
// the window reads the file again and hands the settings to every widget, so
// a prompt and an edit of the file by hand take the same path. Settings of
// the current table go to its view and are written nowhere.

#include "mainwindow.h"

#include <climits>
#include <cmath>

#include <QtGui/QFontDatabase>

#include "enumtexts.h"
#include "launcher.h"
#include "optiondata.h"
#include "paneview.h"
#include "preferencefiles.h"
#include "settinghooks.h"
#include "tableview.h"

namespace {

// Picks how strictly an answer is parsed. "12.7" is refused under WHOLE but becomes 12 under
// DECIMAL. The four size prompts (default and maximum row height and column width) use DECIMAL;
// counts, indexes, the text size and the file size use WHOLE.
enum class Reading {
    // Optional sign and decimal digits only, within the range of int.
    WHOLE,
    // A decimal number, truncated toward zero.
    DECIMAL,
};

// Serves both as the text of the first row in the two domain lists and as the answer their
// receivers compare with, so the row and the test can't drift apart.
QString const custom_domain_option = QStringLiteral("Enter Custom Domain");

// The answer as a whole number. A decimal answer that is not finite or whose
// whole part does not fit an int is no number at all: converting it would be
// undefined.
bool readWholeNumber(QString const& answer, Reading reading, int& value)
{
    bool ok = false;
    if (reading == Reading::WHOLE) {
        // The fixed base 10 keeps a leading zero harmless and rules out prefixes: "010" is ten,
        // and "0x10" fails.
        int const number = answer.toInt(&ok, 10);
        // `value` is written on success alone; a failed toInt returns 0, which must not pass for a
        // typed zero.
        if (ok)
            value = number;
        return ok;
    }
    float const number = answer.toFloat(&ok);
    // Texts such as "nan" can parse with `ok` set. A NaN compares false with both bounds below and
    // would slip through to the cast, so it has to be caught here.
    if (!ok || !std::isfinite(number))
        return false;
    // The bounds are compared as double because a double holds INT_MAX exactly, while a float
    // rounds 2147483647 up to 2147483648. In float the test would let 2147483648 through, one more
    // than an int can hold.
    double const whole = std::trunc(double(number));
    if (whole < double(INT_MIN) || whole > double(INT_MAX))
        return false;
    // The fraction is already gone and the range checked, so the cast is exact: 12.9 arrives as
    // 12, and -0.5 as 0.
    value = int(whole);
    return true;
}

// Reads the answer and checks it against the smallest accepted value; a
// refused answer shows the message. True with `value` set when accepted.
bool acceptWholeNumber(MainWindow& window, QString const& answer, Reading reading, int minimum, QString const& message,
                       int& value)
{
    // Read into a local first, so that a refused answer leaves the caller's `value` as it was.
    int number = 0;
    // The minimum is tested after truncation. With a minimum of 1, "1.9" becomes 1 and passes,
    // while "0.9" becomes 0 and is refused. The reading has to come first in the condition, since
    // `number` means nothing until it succeeds.
    if (!readWholeNumber(answer, reading, number) || number < minimum) {
        window.showMessage(message);
        return false;
    }
    value = number;
    return true;
}

// The same for a setting with an upper bound (the counts of lines every
// table shows): a larger number is refused with the range, since the
// settings file would read it back as the default.
bool acceptBoundedNumber(MainWindow& window, QString const& answer, SettingType type, int minimum,
                         QString const& message, int& value)
{
    // Unreadable or too small answers end here, having shown `message`, so a refused answer shows
    // one message and not the range message as well.
    if (!acceptWholeNumber(window, answer, Reading::WHOLE, minimum, message, value))
        return false;
    // The limit is asked for by setting type rather than passed in like the minimum, so the
    // receivers hold no copy of it.
    int const maximum = SettingHooks::maximumNumber(type);
    if (value <= maximum)
        return true;
    // Unlike a refusal by acceptWholeNumber, this one leaves the too large number in `value`.
    // Callers have to go by the returned bool before using it.
    window.showMessage(QStringLiteral("Must be a whole number from %1 to %2.").arg(minimum).arg(maximum));
    return false;
}

// Shared first half of each whole-number prompt. It builds the launcher, names the slot that gets
// the answer and returns before anything is typed, so true means the prompt was posed, not that a
// setting changed. The SLOT text is matched by name at run time: renaming a receiver or changing
// its parameter means changing the text passed here too, and the compiler won't point it out.
bool poseWholeNumberPrompt(MainWindow& window, QString const& title, char const* answer_slot,
                           QString const& description = QString())
{
    Launcher* launcher = window.makePromptLauncher(title);
    // An omitted description arrives as an empty string and leaves the launcher without one; the
    // two first-index prompts are the ones that pass a text.
    if (!description.isEmpty())
        launcher->setQueryDescription(description);
    launcher->adjustHeight(0);
    window.posePromptLauncher(launcher, answer_slot);
    return true;
}

// Options that are their own response.
std::vector<OptionData> textOptions(QList<QString> const& texts)
{
    // Order and duplicates are kept as given, and an empty list gives an empty vector. Each option
    // gets its `text` and nothing else, so the receivers below compare or store that same text.
    std::vector<OptionData> options;
    options.reserve(std::size_t(texts.size()));
    for (QString const& text : texts) {
        OptionData option;
        option.text = text;
        options.push_back(std::move(option));
    }
    return options;
}

// Replaces the setting's value in the window's settings and writes that one
// setting to the settings file.
void writeGlobalSetting(MainWindow& window, SettingType type, QVariant value)
{
    // The variant keeps whatever type the caller passes: an int for numbers, the UUID type and the
    // file change behaviour, a QString for domains, a QFont for the font. A new caller should pass
    // the type that readers of the setting expect.
    window.settings.settings_by_type.at(type)->value = std::move(value);
    // The writer is given the settings and a type but no value, so the new value has to be in
    // place before this call.
    PreferenceFiles::writeSettingToFile(window.settings, type);
}

// One arg() call fills both places marked %1, so "maps.example.com" also yields
// "maps.example.com/search?q=". Any percent sign followed by a digit that is added to the text
// would be taken for a placeholder as well.
QString customDomainDescription(QString const& example_domain)
{
    return QStringLiteral("Example: <b>%1</b>"
                          "<br>The resource and parameter key part may be included: <b>%1/search?q=</b>"
                          "<br>If you don't include it, it's assumed to be <b>/search?q=</b>."
                          "<br>The scheme and the www prefix may optionally be included: <b>https://</b>, "
                          "<b>www.</b>")
        .arg(example_domain);
}

// Shown both beside the custom row of the list and in the description of the prompt that follows
// it, so the two steps give the same example.
QString const search_engine_example = QStringLiteral("search.example.com");
QString const online_map_example = QStringLiteral("maps.example.com");

} // namespace

// ---- Whole numbers ------------------------------------------------------------------------------

bool MainWindow::onSetDefaultRowHeightPrompt()
{
    return poseWholeNumberPrompt(*this, QStringLiteral("Set Default Row Height:"),
                                 SLOT(onSetDefaultRowHeightPromptReceived(QString)));
}

// A refused size ends the prompt with false after its message. The prompts that read with
// Reading::WHOLE differ: they pose themselves again.
bool MainWindow::onSetDefaultRowHeightPromptReceived(QString answer)
{
    current_pane_view->clearPrevOptionList();
    int value = 0;
    // Decimals are allowed but the stored value is an int: "20.7" is saved as 20, and "0.5"
    // truncates to 0 and is refused.
    if (!acceptWholeNumber(*this, answer, Reading::DECIMAL, 1,
                           QStringLiteral("Invalid row height. Enter a value greater than 0."), value))
        return false;
    writeGlobalSetting(*this, SettingType::DEFAULT_ROW_HEIGHT, value);
    return true;
}

bool MainWindow::onSetDefaultColumnWidthPrompt()
{
    return poseWholeNumberPrompt(*this, QStringLiteral("Set Default Column Width:"),
                                 SLOT(onSetDefaultColumnWidthPromptReceived(QString)));
}

// Same steps as for the default row height, the refusal without a second prompt included.
bool MainWindow::onSetDefaultColumnWidthPromptReceived(QString answer)
{
    current_pane_view->clearPrevOptionList();
    int value = 0;
    if (!acceptWholeNumber(*this, answer, Reading::DECIMAL, 1,
                           QStringLiteral("Invalid column width. Enter a value greater than 0."), value))
        return false;
    writeGlobalSetting(*this, SettingType::DEFAULT_COLUMN_WIDTH, value);
    return true;
}

bool MainWindow::onSetMaxRowHeightPrompt()
{
    return poseWholeNumberPrompt(*this, QStringLiteral("Set Maximum Row Height:"),
                                 SLOT(onSetMaxRowHeightPromptReceived(QString)));
}

bool MainWindow::onSetMaxRowHeightPromptReceived(QString answer)
{
    current_pane_view->clearPrevOptionList();
    int value = 0;
    if (!acceptWholeNumber(*this, answer, Reading::DECIMAL, 1,
                           QStringLiteral("Invalid maximum row height. Enter a value greater than 0."), value))
        return false;
    // The table is looked up when the answer arrives, not when the prompt was posed, so the height
    // goes to whichever table is current by then. Without one, a valid answer is dropped and false
    // returned.
    if (!current_table_view)
        return false;
    current_table_view->setMaximumRowHeight(value, true);
    return true;
}

bool MainWindow::onSetMaxColWidthPrompt()
{
    return poseWholeNumberPrompt(*this, QStringLiteral("Set Maximum Column Width:"),
                                 SLOT(onSetMaxColWidthPromptReceived(QString)));
}

bool MainWindow::onSetMaxColWidthPromptReceived(QString answer)
{
    current_pane_view->clearPrevOptionList();
    int value = 0;
    if (!acceptWholeNumber(*this, answer, Reading::DECIMAL, 1,
                           QStringLiteral("Invalid maximum column width. Enter a value greater than 0."), value))
        return false;
    // Checked after the number, so a bad width is reported even when no table is current.
    if (!current_table_view)
        return false;
    current_table_view->setMaximumColumnWidth(value, true);
    return true;
}

bool MainWindow::onSetTextSizePrompt()
{
    return poseWholeNumberPrompt(*this, QStringLiteral("Text Size (Whole Number):"),
                                 SLOT(onSetTextSizePromptReceived(QString)));
}

bool MainWindow::onSetTextSizePromptReceived(QString answer)
{
    // The only whole-number prompt that keeps the rows until it accepts.
    int value = 0;
    // A refusal returns the result of posing the prompt again, which is true. The returned value
    // therefore doesn't tell whether a size was stored.
    if (!acceptWholeNumber(*this, answer, Reading::WHOLE, 1, QStringLiteral("Must be a whole number 1 or greater."),
                           value))
        return onSetTextSizePrompt();
    current_pane_view->clearPrevOptionList();
    writeGlobalSetting(*this, SettingType::TEXT_SIZE, value);
    return true;
}

bool MainWindow::onSetNumberOfHeaderRowsPrompt()
{
    return poseWholeNumberPrompt(*this, QStringLiteral("Number of Header Rows:"),
                                 SLOT(onSetNumberOfHeaderRowsPromptReceived(QString)));
}

bool MainWindow::onSetNumberOfHeaderRowsPromptReceived(QString answer)
{
    current_pane_view->clearPrevOptionList();
    int value = 0;
    // Zero is a valid answer and means no header rows. The rows were already cleared above, so a
    // refused answer gets a fresh prompt without them.
    if (!acceptWholeNumber(*this, answer, Reading::WHOLE, 0, QStringLiteral("Must be a whole number 0 or greater."),
                           value))
        return onSetNumberOfHeaderRowsPrompt();
    if (!current_table_view)
        return false;
    current_table_view->setNumberOfHeaderRows(value, true);
    return true;
}

bool MainWindow::onSetNumberOfHeaderColsPrompt()
{
    return poseWholeNumberPrompt(*this, QStringLiteral("Number of Header Columns:"),
                                 SLOT(onSetNumberOfHeaderColsPromptReceived(QString)));
}

bool MainWindow::onSetNumberOfHeaderColsPromptReceived(QString answer)
{
    current_pane_view->clearPrevOptionList();
    int value = 0;
    // Same rule as for header rows: 0 is accepted, while "-1" and "1.5" bring the prompt back.
    if (!acceptWholeNumber(*this, answer, Reading::WHOLE, 0, QStringLiteral("Must be a whole number 0 or greater."),
                           value))
        return onSetNumberOfHeaderColsPrompt();
    if (!current_table_view)
        return false;
    current_table_view->setNumberOfHeaderColumns(value, true);
    return true;
}

bool MainWindow::onSetFirstRowIndexPrompt()
{
    return poseWholeNumberPrompt(*this, QStringLiteral("First Row Index:"),
                                 SLOT(onSetFirstRowIndexPromptReceived(QString)),
                                 QStringLiteral("It can be positive, negative, or 0."));
}

bool MainWindow::onSetFirstRowIndexPromptReceived(QString answer)
{
    current_pane_view->clearPrevOptionList();
    int value = 0;
    // INT_MIN as the minimum turns the lower bound off, as no int is below it. What remains is
    // refusing text that isn't a whole number or doesn't fit an int: "-5" passes, "2147483648"
    // does not.
    if (!acceptWholeNumber(*this, answer, Reading::WHOLE, INT_MIN, QStringLiteral("Must be a whole number."), value))
        return onSetFirstRowIndexPrompt();
    if (!current_table_view)
        return false;
    current_table_view->setFirstRowIndex(value, true);
    return true;
}

bool MainWindow::onSetFirstColIndexPrompt()
{
    return poseWholeNumberPrompt(*this, QStringLiteral("First Column Index:"),
                                 SLOT(onSetFirstColIndexPromptReceived(QString)),
                                 QStringLiteral("It can be positive, negative, or 0."));
}

bool MainWindow::onSetFirstColIndexPromptReceived(QString answer)
{
    current_pane_view->clearPrevOptionList();
    int value = 0;
    // Negative indexes are allowed here in the same way, through a minimum that no int can fall
    // below.
    if (!acceptWholeNumber(*this, answer, Reading::WHOLE, INT_MIN, QStringLiteral("Must be a whole number."), value))
        return onSetFirstColIndexPrompt();
    if (!current_table_view)
        return false;
    current_table_view->setFirstColIndex(value, true, false);
    return true;
}

bool MainWindow::onSetMinNumTableRowsPrompt()
{
    return poseWholeNumberPrompt(*this, QStringLiteral("Minimum Number of Table Rows:"),
                                 SLOT(onSetMinNumTableRowsPromptReceived(QString)));
}

bool MainWindow::onSetMinNumTableRowsPromptReceived(QString answer)
{
    current_pane_view->clearPrevOptionList();
    int value = 0;
    // Takes the upper limit that belongs to MIN_TABLE_ROWS. The type given here and the one
    // written below have to match, or the number would be checked against another setting's range.
    if (!acceptBoundedNumber(*this, answer, SettingType::MIN_TABLE_ROWS, 1,
                             QStringLiteral("Must be a whole number 1 or greater."), value))
        return onSetMinNumTableRowsPrompt();
    writeGlobalSetting(*this, SettingType::MIN_TABLE_ROWS, value);
    return true;
}

bool MainWindow::onSetMinNumTableColsPrompt()
{
    return poseWholeNumberPrompt(*this, QStringLiteral("Minimum Number of Table Columns:"),
                                 SLOT(onSetMinNumTableColsPromptReceived(QString)));
}

bool MainWindow::onSetMinNumTableColsPromptReceived(QString answer)
{
    current_pane_view->clearPrevOptionList();
    int value = 0;
    // At least one column is required, whereas the buffer counts below may be 0.
    if (!acceptBoundedNumber(*this, answer, SettingType::MIN_TABLE_COLUMNS, 1,
                             QStringLiteral("Must be a whole number 1 or greater."), value))
        return onSetMinNumTableColsPrompt();
    writeGlobalSetting(*this, SettingType::MIN_TABLE_COLUMNS, value);
    return true;
}

bool MainWindow::onSetNumBufferRowsPrompt()
{
    return poseWholeNumberPrompt(*this, QStringLiteral("Number of Buffer Rows:"),
                                 SLOT(onSetNumBufferRowsPromptReceived(QString)));
}

bool MainWindow::onSetNumBufferRowsPromptReceived(QString answer)
{
    current_pane_view->clearPrevOptionList();
    int value = 0;
    // A buffer of 0 rows is accepted. Both kinds of refusal, too small and too large, come back as
    // false and pose the prompt again.
    if (!acceptBoundedNumber(*this, answer, SettingType::BUFFER_ROWS, 0,
                             QStringLiteral("Must be a whole number 0 or greater."), value))
        return onSetNumBufferRowsPrompt();
    writeGlobalSetting(*this, SettingType::BUFFER_ROWS, value);
    return true;
}

bool MainWindow::onSetNumBufferColsPrompt()
{
    return poseWholeNumberPrompt(*this, QStringLiteral("Number of Buffer Columns:"),
                                 SLOT(onSetNumBufferColsPromptReceived(QString)));
}

bool MainWindow::onSetNumBufferColsPromptReceived(QString answer)
{
    current_pane_view->clearPrevOptionList();
    int value = 0;
    if (!acceptBoundedNumber(*this, answer, SettingType::BUFFER_COLUMNS, 0,
                             QStringLiteral("Must be a whole number 0 or greater."), value))
        return onSetNumBufferColsPrompt();
    writeGlobalSetting(*this, SettingType::BUFFER_COLUMNS, value);
    return true;
}

bool MainWindow::onSetMinFileSizeReadOnlyQuery()
{
    return poseWholeNumberPrompt(*this, QStringLiteral("Min File Size (MB) to Launch a Read Only Mode Query:"),
                                 SLOT(onSetMinFileSizeReadOnlyQueryReceived(QString)));
}

bool MainWindow::onSetMinFileSizeReadOnlyQueryReceived(QString answer)
{
    current_pane_view->clearPrevOptionList();
    int value = 0;
    // Has no maximum of its own, unlike the line counts above: any number from 0 up to the largest
    // int is taken.
    if (!acceptWholeNumber(*this, answer, Reading::WHOLE, 0, QStringLiteral("Must be a whole number 0 or greater."),
                           value))
        return onSetMinFileSizeReadOnlyQuery();
    // Stored in megabytes as typed; whoever compares it with a file's size has to convert one of
    // the two.
    writeGlobalSetting(*this, SettingType::MIN_FILE_SIZE_FOR_READ_ONLY_QUERY, value);
    return true;
}

// ---- Lists --------------------------------------------------------------------------------------

bool MainWindow::onSetFontPrompt()
{
    Launcher* new_launcher = makePromptLauncher(QStringLiteral("Select a Font:"));
    // Without fonts (a bare platform) the launcher has no list, and the
    // typed text is the answer.
    new_launcher->setOptions(textOptions(QFontDatabase::families()));
    posePromptLauncher(new_launcher, SLOT(onSetFontPromptReceived(QString)));
    return true;
}

// The QFont is built from the family name alone. The text size is a separate setting with its own
// prompt and isn't touched by this choice.
bool MainWindow::onSetFontPromptReceived(QString answer)
{
    current_pane_view->clearPrevOptionList();
    // Not checked against the list: a family no font has falls back where
    // the font is used.
    writeGlobalSetting(*this, SettingType::FONT, QVariant::fromValue(QFont(answer)));
    return true;
}

bool MainWindow::onSetThemePrompt()
{
    Launcher* new_launcher = makePromptLauncher(QStringLiteral("Select a Theme:"));
    std::vector<QString> const names = settings.getTheme().getNamesList();
    // The names come as a std::vector, while textOptions takes a QList, hence the copy through
    // iterators.
    new_launcher->setOptions(textOptions(QList<QString>(names.begin(), names.end())));
    new_launcher->adjustHeight(0);
    posePromptLauncher(new_launcher, SLOT(onSetThemePromptReceived(QString)));
    return true;
}

bool MainWindow::onSetThemePromptReceived(QString answer)
{
    current_pane_view->clearPrevOptionList();
    // The current theme knows the user themes; a name it does not know gives
    // the dark theme.
    Theme theme = settings.getTheme();
    theme.convertStringToTheme(answer);
    // The name was resolved on a local copy, so the settings still hold the old theme until this
    // call. It has to precede the write, which takes its value from `settings`.
    settings.setTheme(theme);
    PreferenceFiles::writeSettingToFile(settings, SettingType::THEME);
    return true;
}

bool MainWindow::onSetUuidTypePrompt()
{
    Launcher* new_launcher = makePromptLauncher(QStringLiteral("Select UUID type:"));
    // The receiver recognises the first option by its opening word "Random". Rewording it means
    // changing the test there too.
    new_launcher->setOptions(textOptions({QStringLiteral("Random (v4)"), QStringLiteral("Time-ordered (v7)")}));
    posePromptLauncher(new_launcher, SLOT(onSetUuidTypePromptReceived(QString)));
    return true;
}

bool MainWindow::onSetUuidTypePromptReceived(QString answer)
{
    current_pane_view->clearPrevOptionList();
    // Stores 0 for v4 and 1 for v7. The test is case-sensitive and looks at the start alone, so
    // any other text, an empty one included, counts as v7.
    int const type = answer.startsWith(QStringLiteral("Random")) ? 0 : 1;
    writeGlobalSetting(*this, SettingType::UUID_TYPE, type);
    return true;
}

bool MainWindow::onSetBehaviorWhenFileIsChangedExternally()
{
    Launcher* new_launcher = makePromptLauncher(QStringLiteral("Behavior When File Is Changed Externally:"));
    // The receiver compares the second and third texts literally, full stop included. A reworded
    // option that isn't changed there as well would silently count as the first one.
    new_launcher->setOptions(
        textOptions({QStringLiteral("Refresh automatically."), QStringLiteral("Ask me what to do."),
                     QStringLiteral("Ignore it (do nothing).")}));
    new_launcher->adjustHeight(0);
    posePromptLauncher(new_launcher, SLOT(onSetBehaviorWhenFileIsChangedExternallyReceived(QString)));
    return true;
}

bool MainWindow::onSetBehaviorWhenFileIsChangedExternallyReceived(QString answer)
{
    current_pane_view->clearPrevOptionList();
    // Anything but the last two options, an empty answer included, refreshes.
    int behavior = 0;
    if (answer == u"Ask me what to do.")
        behavior = 1;
    else if (answer == u"Ignore it (do nothing).")
        behavior = 2;
    // The stored number is the position in the list: 0 refreshes, 1 asks, 2 ignores. Reordering
    // the options must not renumber these, since settings files already hold them.
    writeGlobalSetting(*this, SettingType::FILE_CHANGED_EXTERNALLY_BEHAVIOR, behavior);
    return true;
}

// ---- Search engine and online map ---------------------------------------------------------------

bool MainWindow::onSetSearchEnginePrompt()
{
    Launcher* new_launcher = makePromptLauncher(QStringLiteral("Select a Search Engine Domain:"));
    // The custom row goes first, ahead of the known domains, and carries its example as a second
    // text. The answer it is recognised by is the first text.
    std::vector<OptionData> options {
        OptionData(custom_domain_option, QStringLiteral("Example: ") + search_engine_example)};
    // The loop keeps the temporary vector alive until it ends, so its options can be moved out
    // instead of copied.
    for (OptionData& option : textOptions(Utilities::getSearchEngineOptions()))
        options.push_back(std::move(option));
    new_launcher->setOptions(std::move(options));
    posePromptLauncher(new_launcher, SLOT(onSetSearchEnginePromptReceived(QString)));
    return true;
}

bool MainWindow::onSetSearchEnginePromptReceived(QString answer)
{
    // Has to run inside the slot call, because sender() is the launcher only while its signal is
    // being handled. It comes before the branch so that the step is recorded for both outcomes,
    // along with the slot that poses this list again.
    recordPromptStep(qobject_cast<Launcher*>(sender()), answer, SLOT(onSetSearchEnginePrompt()));
    // The custom row is a way to the next prompt, not a domain, so it must be caught before the
    // write. This path skips clearPrevOptionList(); the receiver of the second prompt calls it
    // instead.
    if (answer == custom_domain_option)
        return onCustomSearchEnginePrompt();
    current_pane_view->clearPrevOptionList();
    writeGlobalSetting(*this, SettingType::SEARCH_ENGINE, answer);
    return true;
}

// Second step of the search engine chain: no options are set, so the domain is typed, guided by
// the description.
bool MainWindow::onCustomSearchEnginePrompt()
{
    Launcher* new_launcher = makePromptLauncher(QStringLiteral("Enter Custom Search Engine Domain:"));
    new_launcher->setQueryDescription(customDomainDescription(search_engine_example));
    posePromptLauncher(new_launcher, SLOT(onCustomSearchEnginePromptReceived(QString)));
    return true;
}

// Stored exactly as typed. Neither a scheme nor the "/search?q=" part is added before saving, so
// readers of SEARCH_ENGINE have to cope with both a bare domain and a fuller address.
bool MainWindow::onCustomSearchEnginePromptReceived(QString answer)
{
    current_pane_view->clearPrevOptionList();
    writeGlobalSetting(*this, SettingType::SEARCH_ENGINE, answer);
    return true;
}

bool MainWindow::onSetOnlineMapPrompt()
{
    Launcher* new_launcher = makePromptLauncher(QStringLiteral("Select a Map Domain:"));
    std::vector<OptionData> options {
        OptionData(custom_domain_option, QStringLiteral("Example: ") + online_map_example)};
    // The known map domains follow the custom row in the order getOnlineMapOptions() gives them.
    for (OptionData& option : textOptions(Utilities::getOnlineMapOptions()))
        options.push_back(std::move(option));
    new_launcher->setOptions(std::move(options));
    posePromptLauncher(new_launcher, SLOT(onSetOnlineMapPromptReceived(QString)));
    return true;
}

bool MainWindow::onSetOnlineMapPromptReceived(QString answer)
{
    // Recorded before the branch, as for the search engine, but with the slot of the map list.
    recordPromptStep(qobject_cast<Launcher*>(sender()), answer, SLOT(onSetOnlineMapPrompt()));
    // Leaves the setting untouched for now; ONLINE_MAP is written once the custom domain has been
    // entered.
    if (answer == custom_domain_option)
        return onCustomOnlineMapPrompt();
    current_pane_view->clearPrevOptionList();
    writeGlobalSetting(*this, SettingType::ONLINE_MAP, answer);
    return true;
}

bool MainWindow::onCustomOnlineMapPrompt()
{
    Launcher* new_launcher = makePromptLauncher(QStringLiteral("Enter Custom Map Domain:"));
    // Uses the search engine's wording with the map example filled in, so the "/search?q=" default
    // is described for maps too.
    new_launcher->setQueryDescription(customDomainDescription(online_map_example));
    posePromptLauncher(new_launcher, SLOT(onCustomOnlineMapPromptReceived(QString)));
    return true;
}

// Ends the custom branch: clears what the first step left in place, then writes the same setting
// as a pick from the list, so a reader can't tell a typed domain from a listed one.
bool MainWindow::onCustomOnlineMapPromptReceived(QString answer)
{
    current_pane_view->clearPrevOptionList();
    writeGlobalSetting(*this, SettingType::ONLINE_MAP, answer);
    return true;
}
