// The prompts of the commands that write numbers, dates, random values and
// UUIDs into the selected cells: the number convention to convert to, the
// number of decimals or digits, the first ID number, the ranges of random
// values, the date/time forms to convert between, the form of a stamp of
// the present moment, and the form of new UUIDs.
//
// The date chains show examples of one moment, prompt_date_time, which the
// command sets before the first step: the examples in the descriptions, the
// live examples and the stamp that is finally placed all agree.

#include "mainwindow.h"

#include <climits>

#include <QtWidgets/QLabel>

#include "datetext.h"
#include "launcher.h"
#include "paneview.h"
#include "series.h"
#include "tablemodel.h"
#include "tableview.h"

namespace {

// These texts are both what the user sees and what the answer handlers compare with, so changing
// one changes the match as well. The source step of a conversion passes the chosen text to
// Utilities::convertStringToDateTimeFormatType instead, so a new wording has to be understood
// there too.
QString const value_custom_format_option = QStringLiteral("Custom Format");
QString const value_iso_option = QStringLiteral("ISO 8601 Format");
QString const value_iso_date_option = QStringLiteral("ISO 8601 Format (date only)");
QString const value_unix_seconds_option = QStringLiteral("Unix Epoch Time (seconds)");
QString const value_unix_ms_option = QStringLiteral("Unix Epoch Time (milliseconds)");
QString const value_excel_option = QStringLiteral("Excel Format");

// The five fixed forms, in the order offered after "Custom Format".
struct ValueDateFormOption {
    // Points at the constant above, so the text offered in a list and the text an answer is
    // compared with stay one and the same.
    QString const* text;
    DateTimeFormatType type;
};
// dateStampOptions builds its list by walking this table, while dateConversionOptions spells out
// its own entries in the same order. A new form therefore has to be added in both places.
ValueDateFormOption const value_date_form_options[] = {
    {&value_iso_option, DateTimeFormatType::ISO_8601},
    {&value_iso_date_option, DateTimeFormatType::ISO_8601_DATE_ONLY},
    {&value_unix_seconds_option, DateTimeFormatType::UNIX_SECONDS},
    {&value_unix_ms_option, DateTimeFormatType::UNIX_MILLISECONDS},
    {&value_excel_option, DateTimeFormatType::EXCEL},
};

// The fixed form an option text names exactly; false for any other text.
bool dateFormFromOption(QString const& answer, DateTimeFormatType& type)
{
    // The whole text must be equal, including case, so "ISO 8601 Format" does not pick the
    // date-only entry that begins with the same words. The type is written only on a match, which
    // lets callers put their fallback into it beforehand.
    for (ValueDateFormOption const& option : value_date_form_options) {
        if (answer == *option.text) {
            type = option.type;
            return true;
        }
    }
    return false;
}

QString const value_guide_example_format = QStringLiteral("yyyy-MM-dd h:mm:ss.zzz AP");

// Lines 2 to 10 of the format guide; the milliseconds line differs between
// reading (source) and writing (target) a format.
QString dateFormatGuideBody(bool source)
{
    // Starts with a line break because each caller puts its own heading in front. The values in
    // brackets are fixed samples of one moment, Wednesday 8 April 2020 at 5:03:09.372, and do not
    // follow the moment shown in the heading or in the closing example.
    return QStringLiteral("<br>Year: <b>yy</b> (20), <b>yyyy</b> (2020)")
        + QStringLiteral("<br>Month: <b>M</b> (4), <b>MM</b> (04), <b>MMM</b> (Apr), <b>MMMM</b> (April)")
        + QStringLiteral("<br>Day: <b>d</b> (8), <b>dd</b> (08), <b>ddd</b> (Wed), <b>dddd</b> (Wednesday)")
        + QStringLiteral("<br>Hour: <b>h</b> (5), <b>hh</b> (05), <b>H</b> (5, 24 hour clock only), <b>HH</b> (05, 24 "
                         "hour clock only)")
        + QStringLiteral("<br>Minutes: <b>m</b> (3), <b>mm</b> (03)")
        + QStringLiteral("<br>Seconds: <b>s</b> (9), <b>ss</b> (09)")
        + (source ? QStringLiteral("<br>Milliseconds: <b>z</b> or <b>zzz</b> (372)")
                  : QStringLiteral("<br>Fractional Seconds: <b>z</b> (3), <b>zz</b> (37), <b>zzz</b> (372)"))
        + QStringLiteral("<br>AM/PM: <b>AP</b> or <b>A</b> (AM), <b>ap</b> or <b>a</b> (am)")
        + QStringLiteral("<br>Use double quotes for text you don't want parsed. Escape character is \\.");
}

// Puts a heading with the moment written out before the shared body, and after it one sample
// format with its result for that same moment. The closing line fills both placeholders in a
// single arg call, so a percent sign followed by a digit in the first text could not be taken for
// the second placeholder.
QString dateFormatGuide(QDateTime const& moment, bool source)
{
    return QStringLiteral("Guide (Example date/time is now, %1):")
               .arg(Utilities::convertCustomDateTimeToString(moment, QStringLiteral("MMMM d, yyyy, h:mm:ss.zzz A")))
        + dateFormatGuideBody(source)
        + QStringLiteral("<br>Example: <b>%1</b> -> <b>%2</b>")
              .arg(value_guide_example_format,
                   Utilities::convertCustomDateTimeToString(moment, value_guide_example_format));
}

// The examples are fixed texts, and the source flag changes only the ISO line, where reading
// accepts more variants than writing produces. In the Excel example the whole part counts days and
// the fraction is the time of day: 0.3729166667 of 24 hours is 8.95 hours, or 8:57.
std::vector<OptionData> dateConversionOptions(bool source)
{
    return {
        OptionData(value_custom_format_option, QStringLiteral("Example: MMM. d, yyyy h:m ap -> Apr. 10, 2020 8:57 AM")),
        OptionData(value_iso_option,
                   source ? QStringLiteral("Example: 2020-04-10T08:57:02Z (T and Z optional, milliseconds "
                                           "allowed)")
                          : QStringLiteral("Example: 2020-04-10T08:57:02Z")),
        OptionData(value_iso_date_option, QStringLiteral("Example: 2020-04-10")),
        OptionData(value_unix_seconds_option, QStringLiteral("Example: 1586509063")),
        OptionData(value_unix_ms_option, QStringLiteral("Example: 1586509063578")),
        OptionData(value_excel_option, QStringLiteral("Example: 43931.3729166667")),
    };
}

// Unlike the conversion list, each example here is computed from the given moment, so the
// description of a fixed form shows the very text that choosing it places in the cells.
std::vector<OptionData> dateStampOptions(QDateTime const& moment)
{
    QString const custom_example = QStringLiteral("MM. d, yyyy h:m ap");
    std::vector<OptionData> options;
    options.emplace_back(value_custom_format_option,
                         QStringLiteral("Example: %1 -> %2")
                             .arg(custom_example, Utilities::convertCustomDateTimeToString(moment, custom_example)));
    // The last argument is the custom format, which is left empty because the table holds only
    // fixed forms.
    for (ValueDateFormOption const& option : value_date_form_options)
        options.emplace_back(
            *option.text,
            QStringLiteral("Example: %1").arg(Utilities::convertDateTimeToString(moment, option.type, QString())));
    return options;
}

bool valuePoseWholeNumberStep(MainWindow& window, QString const& title, char const* answer_slot)
{
    return window.poseTypedStep(title, QString(), answer_slot);
}

// The answer as a decimal int of at least `minimum`; otherwise the message
// and the step again, whose result the answer slot returns.
bool valueReadStepNumber(MainWindow& window, QString const& answer, qint64 minimum, QString const& message,
                         bool (MainWindow::*builder)(), int& number, bool& reposed)
{
    // Base 10 is given explicitly, so "010" reads as ten and "0x10" is refused. Empty text, "2.5"
    // and numbers outside the int range such as 3000000000 also leave ok false, and so get the
    // same message as a number below the minimum.
    bool ok = false;
    int const value = answer.toInt(&ok, 10);
    if (ok && value >= minimum) {
        number = value;
        return true;
    }
    // On this path number keeps its old value, and the function's own false means only that there
    // is nothing to apply. Callers must return reposed instead, since that says whether the
    // repeated step was posed.
    window.showMessage(message);
    reposed = (window.*builder)();
    return false;
}

// An option step: no fitted height, the launcher keeps its first one.
bool valuePoseOptionStep(MainWindow& window, QString const& title, QString const& description,
                         std::vector<OptionData> options, char const* answer_slot)
{
    Launcher* step = window.makePromptLauncher(title);
    if (!description.isEmpty())
        step->setQueryDescription(description);
    // The options are in place before the launcher is posed, and the pose itself is the last
    // action. There is no failure path here, so the result is true each time.
    step->setOptions(std::move(options));
    window.posePromptLauncher(step, answer_slot);
    return true;
}

// This is display text only; the ranges really used come from Utilities::parseRandomIntString. If
// the parser's default or its separators change, these lines have to be changed by hand to agree
// with it.
QString randomIntGuide()
{
    return QStringLiteral("Guide:") + QStringLiteral("<br>Press enter for 0 to 100.")
        + QStringLiteral("<br>Type a single number for the range of 0 to that number.")
        + QStringLiteral("<br>Range: Separate min and max with <b>-</b>. Example: <b>1-5</b>")
        + QStringLiteral("<br>Individual Values: Separate with a comma or space. Example: <b>1,3,5</b> or <b>1 3 5</b>")
        + QStringLiteral("<br>You can mix ranges and individual values. Example: <b>1-5,7,9,11</b>")
        + QStringLiteral("<br>You can also have multiple ranges. Example: <b>1-5, 15-20</b>")
        + QStringLiteral("<br>The numbers are decided according to a uniform distribution.");
}

// The decimal counterpart differs in more than its default range: by its last line, a mixed entry
// such as 1.2-5, 7 keeps the range and drops the 7, whereas the whole-number guide allows mixing.
QString randomDecimalGuide()
{
    return QStringLiteral("Guide:") + QStringLiteral("<br>Press enter for 0.0 to 10.0.")
        + QStringLiteral("<br>Type a single number for the range of 0.0 to that number.")
        + QStringLiteral("<br>Range: Separate min and max with <b>-</b>. Example: <b>1.2-5</b>")
        + QStringLiteral("<br>Individual Values: Separate with a comma or space. Example: <b>1.2,3.6,5</b> or <b>1.2 "
                         "3.6 5</b>")
        + QStringLiteral("<br>You can have multiple ranges. Example: <b>1.2-5, -15.754 - -20.4</b>")
        + QStringLiteral("<br>You cannot mix ranges and individual values. If you try, it will ignore the individual "
                         "values.");
}

// Runs the full parse but keeps only the feedback text; the ranges and values are thrown away.
// Because the answer handlers call the same parsers, the line under the entry describes what
// pressing enter would use. A null step is accepted and then nothing is shown.
void showRandomFeedback(Launcher* step, QString const& text, bool decimals)
{
    QString feedback;
    if (decimals) {
        std::vector<std::pair<double, double>> ranges;
        std::vector<double> values;
        Utilities::parseRandomDoubleString(ranges, values, feedback, text);
    } else {
        std::vector<std::pair<int, int>> ranges;
        std::vector<int> values;
        Utilities::parseRandomIntString(ranges, values, feedback, text);
    }
    if (step)
        step->setEntryFeedbackText(feedback);
}

// Builds the step for both kinds of random values. The string-based connections need a slot named
// in the code, so each kind has its own pair of slots, and the slot that is called tells which
// parser applies.
bool poseRandomStep(MainWindow& window, bool decimals)
{
    Launcher* step = window.makePromptLauncher(QStringLiteral("Enter the range or values to select from:"));
    step->setQueryDescription(decimals ? randomDecimalGuide() : randomIntGuide());
    step->setupEntryFeedback();
    step->adjustHeight(0);
    // Parsing an empty text fills the line with the parser's own default range before anything is
    // typed. The new step is passed directly here, while the edit slots reach it through the
    // window's launcher member.
    showRandomFeedback(step, QString(), decimals);
    if (decimals) {
        QObject::connect(step, SIGNAL(promptEditedSignal(QString)), &window,
                         SLOT(onRandomNumberDecimalPromptEdited(QString)));
        window.posePromptLauncher(step, SLOT(onRandomNumberDecimalPromptReceived(QString)));
    } else {
        QObject::connect(step, SIGNAL(promptEditedSignal(QString)), &window,
                         SLOT(onRandomNumberIntPromptEdited(QString)));
        window.posePromptLauncher(step, SLOT(onRandomNumberIntPromptReceived(QString)));
    }
    return true;
}

// A typed format step with the live example on its feedback line, empty
// until the first edit.
bool poseCustomFormatStep(MainWindow& window, QString const& title, QString const& description, char const* edited_slot,
                          char const* answer_slot)
{
    // The feedback line has to be set up before its label is fetched, as the label is used without
    // a null check. The edit signal is connected before the step is posed, so the first edit
    // already updates the example. Both slots arrive as SLOT strings, which Qt resolves at run
    // time, so a misspelt name still compiles.
    Launcher* step = window.makePromptLauncher(title);
    step->setQueryDescription(description);
    step->setupEntryFeedback();
    // The example repeats quoted text of the format: text, not markup.
    step->getEntryFeedbackLabel()->setTextFormat(Qt::PlainText);
    step->adjustHeight(0);
    QObject::connect(step, SIGNAL(promptEditedSignal(QString)), &window, edited_slot);
    window.posePromptLauncher(step, answer_slot);
    return true;
}

} // namespace

// ---- Number conventions -------------------------------------------------------------------------

bool MainWindow::onConvertNumberFormatTo()
{
    return valuePoseOptionStep(
        *this, QStringLiteral("Select Format to Convert To:"),
        QStringLiteral("(Assumes numbers are currently in the opposite format.)"),
        {OptionData(QStringLiteral("Dot Decimal"), QStringLiteral("Example: 42137.24 or 42,137.24")),
         OptionData(QStringLiteral("Comma Decimal"), QStringLiteral("Example: 42137,24 or 42.137,24"))},
        SLOT(onConvertNumberFormatToReceived(QString)));
}

// An answer naming neither convention repeats the window's last conversion.
bool MainWindow::onConvertNumberFormatToReceived(QString answer)
{
    // The pane view must exist whenever an answer arrives; only the table view may be absent. The
    // chosen pair is stored before that check, so it is remembered even when there is no table to
    // convert.
    current_pane_view->clearPrevOptionList();
    // Index 0 is the convention converted from and index 1 the one converted to. The user names
    // only the target and the source is taken as its opposite: "Dot Decimal" stores comma then
    // dot, for cells such as 42.137,24.
    if (answer == QLatin1String("Dot Decimal")) {
        number_convert_options[0] = NumberFormatType::COMMA_DECIMAL;
        number_convert_options[1] = NumberFormatType::DOT_DECIMAL;
    } else if (answer == QLatin1String("Comma Decimal")) {
        number_convert_options[0] = NumberFormatType::DOT_DECIMAL;
        number_convert_options[1] = NumberFormatType::COMMA_DECIMAL;
    } else {
        // The target stays as it was and only the source is derived again. With a last target of
        // dot decimal the source becomes comma decimal; with any other target it becomes dot
        // decimal.
        number_convert_options[0] = number_convert_options[1] == NumberFormatType::DOT_DECIMAL
            ? NumberFormatType::COMMA_DECIMAL
            : NumberFormatType::DOT_DECIMAL;
    }
    if (!current_table_view)
        return false;
    current_table_view->convertNumberFormat(number_convert_options[0], number_convert_options[1]);
    return true;
}

// ---- Whole numbers ------------------------------------------------------------------------------

bool MainWindow::onSetNumDecimals()
{
    return valuePoseWholeNumberStep(*this, QStringLiteral("Number of Decimals:"),
                                    SLOT(onSetNumDecimalsReceived(QString)));
}

bool MainWindow::onSetNumDecimalsReceived(QString answer)
{
    current_pane_view->clearPrevOptionList();
    int decimals = 0;
    bool reposed = false;
    // The minimum of 0 lets "0" through and refuses "-1". A refused answer leads back to
    // onSetNumDecimals, and its result is returned so that the caller sees a step still waiting
    // instead of a failed command.
    if (!valueReadStepNumber(*this, answer, 0, QStringLiteral("Must be a whole number 0 or greater."),
                             &MainWindow::onSetNumDecimals, decimals, reposed))
        return reposed;
    if (!current_table_view)
        return false;
    current_table_view->setNumDecimals(decimals);
    return true;
}

bool MainWindow::onZeroFillWholeNumbers()
{
    return valuePoseWholeNumberStep(*this, QStringLiteral("Total Number of Digits:"),
                                    SLOT(onZeroFillWholeNumbersReceived(QString)));
}

// Follows the same path as the decimals answer: read, ask again if refused, then hand the number
// to the table. There is no upper limit here beyond the int range, and 0 is passed on like any
// other count.
bool MainWindow::onZeroFillWholeNumbersReceived(QString answer)
{
    current_pane_view->clearPrevOptionList();
    int digits = 0;
    bool reposed = false;
    if (!valueReadStepNumber(*this, answer, 0, QStringLiteral("Must be a whole number 0 or greater."),
                             &MainWindow::onZeroFillWholeNumbers, digits, reposed))
        return reposed;
    if (!current_table_view)
        return false;
    current_table_view->setNumDigitsForZeroFill(digits);
    return true;
}

// Pre-filled with 1, all of it selected, so that typing replaces it.
bool MainWindow::onFirstIdValuePrompt()
{
    Launcher* step = makePromptLauncher(QStringLiteral("First ID Number:"));
    step->setEditorText(QStringLiteral("1"));
    // The selection covers exactly the one character set above, so a longer default text would
    // need a wider selection. A refused answer comes back through this method too, and therefore
    // shows 1 again instead of the refused text.
    step->setEditorSelection(0, 1);
    step->adjustHeight(0);
    posePromptLauncher(step, SLOT(onFirstIdValuePromptReceived(QString)));
    return true;
}

bool MainWindow::onFirstIdValuePromptReceived(QString answer)
{
    current_pane_view->clearPrevOptionList();
    int first_id = 0;
    bool reposed = false;
    // With the lowest int as minimum, the range test passes for each number that can be read, so
    // negative IDs such as -5 are accepted. What remains refused is text that is no whole number,
    // or one outside the int range such as 2147483648.
    if (!valueReadStepNumber(*this, answer, qint64(INT_MIN), QStringLiteral("Must be a whole number."),
                             &MainWindow::onFirstIdValuePrompt, first_id, reposed))
        return reposed;
    if (!current_table_view)
        return false;
    current_table_view->addIdColumn(first_id);
    return true;
}

// ---- Random values ------------------------------------------------------------------------------
// No answer is refused: the reader gives a text it cannot read its default
// range, which the feedback line shows.

bool MainWindow::onRandomNumberIntPrompt()
{
    return poseRandomStep(*this, false);
}

void MainWindow::onRandomNumberIntPromptEdited(QString text)
{
    showRandomFeedback(launcher, text, false);
}

bool MainWindow::onRandomNumberIntPromptReceived(QString answer)
{
    current_pane_view->clearPrevOptionList();
    std::vector<std::pair<int, int>> ranges;
    std::vector<int> values;
    QString feedback;
    // The answer is parsed afresh instead of reusing the result of the last edit, which
    // showRandomFeedback did not keep. The feedback is filled only because the parser asks for it,
    // and is dropped here.
    Utilities::parseRandomIntString(ranges, values, feedback, answer);
    if (!current_table_view)
        return false;
    current_table_view->placeRandomValuesInt(std::move(ranges), std::move(values), RangeVector());
    return true;
}

bool MainWindow::onRandomNumberDecimalPrompt()
{
    return poseRandomStep(*this, true);
}

void MainWindow::onRandomNumberDecimalPromptEdited(QString text)
{
    // The launcher member may be null; showRandomFeedback checks for that.
    showRandomFeedback(launcher, text, true);
}

bool MainWindow::onRandomNumberDecimalPromptReceived(QString answer)
{
    current_pane_view->clearPrevOptionList();
    std::vector<std::pair<double, double>> ranges;
    std::vector<double> values;
    QString feedback;
    Utilities::parseRandomDoubleString(ranges, values, feedback, answer);
    if (!current_table_view)
        return false;
    current_table_view->placeRandomValuesDouble(std::move(ranges), std::move(values), RangeVector());
    return true;
}

// ---- Date/time conversion -----------------------------------------------------------------------
// Source form, then (for a custom source) its format, then the target form,
// then (for a custom target) its format. The forms and formats stay in the
// window for the next conversion.

bool MainWindow::onConvertDateTimeFormatFrom()
{
    return valuePoseOptionStep(*this, QStringLiteral("Select Format to Convert From:"),
                               QStringLiteral("Hit enter for custom format."), dateConversionOptions(true),
                               SLOT(onConvertDateTimeFormatFromReceived(QString)));
}

bool MainWindow::onConvertDateTimeFormatFromReceived(QString answer)
{
    // The source form is stored at once, before the target is known, and stays in the window if
    // the chain is left here. A custom source goes on to its format step, which records itself, so
    // the target step is then preceded by the format and not by this list.
    date_time_convert_options[0] = Utilities::convertStringToDateTimeFormatType(answer);
    if (date_time_convert_options[0] == DateTimeFormatType::CUSTOM)
        return onCustomDateTimeFormatFrom();
    // The step is recorded before the next one is posed, together with its answer and the slot
    // that builds it. sender() gives the launcher only while this slot runs from a signal; on a
    // direct call it would be null.
    recordPromptStep(qobject_cast<Launcher*>(sender()), answer, SLOT(onConvertDateTimeFormatFrom()));
    return onConvertDateTimeFormatTo();
}

bool MainWindow::onCustomDateTimeFormatFrom()
{
    return poseCustomFormatStep(
        *this, QStringLiteral("Enter Current Date Format:"), dateFormatGuide(prompt_date_time, true),
        SLOT(onCustomDateTimeFormatEditedExample(QString)), SLOT(onCustomDateTimeFormatFromReceived(QString)));
}

bool MainWindow::onCustomDateTimeFormatFromReceived(QString answer)
{
    // The format is kept exactly as typed and is not checked here; the live example is the user's
    // guide to whether it reads as intended.
    custom_date_time_formats[0] = answer;
    recordPromptStep(qobject_cast<Launcher*>(sender()), answer, SLOT(onCustomDateTimeFormatFrom()));
    return onConvertDateTimeFormatTo();
}

bool MainWindow::onConvertDateTimeFormatTo()
{
    return valuePoseOptionStep(*this, QStringLiteral("Select Format to Convert To:"),
                               QStringLiteral("Hit enter for custom format."), dateConversionOptions(false),
                               SLOT(onConvertDateTimeFormatToReceived(QString)));
}

// A text naming no form keeps the target of the last conversion; before
// the first one that is no form at all, and no cell changes.
bool MainWindow::onConvertDateTimeFormatToReceived(QString answer)
{
    // The custom choice is handled before the option list is cleared, because the chain goes on to
    // one more step. The remaining answers end the chain here.
    if (answer == value_custom_format_option) {
        date_time_convert_options[1] = DateTimeFormatType::CUSTOM;
        return onCustomDateTimeFormatTo();
    }
    current_pane_view->clearPrevOptionList();
    // Starts from the last target, so an unmatched text changes nothing: after a conversion to
    // Excel, an unknown answer converts to Excel again. If the last target was custom, its stored
    // format is used again as well.
    DateTimeFormatType target = date_time_convert_options[1];
    if (dateFormFromOption(answer, target))
        date_time_convert_options[1] = target;
    if (!current_table_view)
        return false;
    // Both formats are passed whatever the forms are. For a fixed form the matching format may be
    // left over from an earlier conversion.
    current_table_view->convertDateTimeFormat(date_time_convert_options[0], date_time_convert_options[1],
                                              custom_date_time_formats[0], custom_date_time_formats[1]);
    return true;
}

bool MainWindow::onCustomDateTimeFormatTo()
{
    return poseCustomFormatStep(
        *this, QStringLiteral("Enter New Date Format:"), dateFormatGuide(prompt_date_time, false),
        SLOT(onCustomDateTimeFormatEditedExample(QString)), SLOT(onCustomDateTimeFormatToReceived(QString)));
}

bool MainWindow::onCustomDateTimeFormatToReceived(QString answer)
{
    current_pane_view->clearPrevOptionList();
    // The target form was already set to custom by the step before, so only the format is still to
    // be stored before the conversion runs with all four values.
    custom_date_time_formats[1] = answer;
    if (!current_table_view)
        return false;
    current_table_view->convertDateTimeFormat(date_time_convert_options[0], date_time_convert_options[1],
                                              custom_date_time_formats[0], custom_date_time_formats[1]);
    return true;
}

// The edit signal carries one text, so the prefix for the conversion steps is added by this
// separate slot, which passes on to the shared one.
void MainWindow::onCustomDateTimeFormatEditedExample(QString format)
{
    onCustomDateTimeFormatEdited(format, QStringLiteral("Example: "));
}

void MainWindow::onCustomDateTimeFormatEdited(QString format, QString prefix)
{
    // The example uses prompt_date_time and not the current clock, so it changes only with the
    // format and not between two key presses.
    if (launcher)
        launcher->setEntryFeedbackText(prefix + Utilities::convertCustomDateTimeToString(prompt_date_time, format));
}

// ---- Stamp of the present moment ----------------------------------------------------------------

bool MainWindow::onPlaceCurrentDateTimeStamp()
{
    current_pane_view->clearPrevOptionList();
    return valuePoseOptionStep(*this, QStringLiteral("Select Current Date/Time Format:"), QString(),
                               dateStampOptions(prompt_date_time), SLOT(onPlaceCurrentDateTimeStampReceived(QString)));
}

// A text naming no form places Unix milliseconds.
bool MainWindow::onPlaceCurrentDateTimeStampReceived(QString answer)
{
    // A custom stamp needs one more step, so it leaves before the option list is cleared and
    // before any cell is written.
    if (answer == value_custom_format_option)
        return onCustomPlaceCurrentDateTimeStamp();
    current_pane_view->clearPrevOptionList();
    // The fallback is set first and the result of the lookup is ignored, because a text that
    // matches no form leaves this value in place.
    DateTimeFormatType form = DateTimeFormatType::UNIX_MILLISECONDS;
    dateFormFromOption(answer, form);
    if (!current_table_view)
        return false;
    // Converts the moment stored before the list was shown, not the time of the answer. If the
    // list offered 1586509063578 and the user waits a minute before choosing, that same number is
    // placed.
    current_table_view->populateCells(Utilities::convertDateTimeToString(prompt_date_time, form, QString()),
                                      RangeVector());
    return true;
}

bool MainWindow::onCustomPlaceCurrentDateTimeStamp()
{
    QString const description = QStringLiteral("Guide:") + dateFormatGuideBody(true)
        + QStringLiteral("<br><b>%1</b> -> <b>%2</b>")
              .arg(value_guide_example_format,
                   Utilities::convertCustomDateTimeToString(prompt_date_time, value_guide_example_format));
    return poseCustomFormatStep(*this, QStringLiteral("Enter Date/Time Format:"), description,
                                SLOT(onCustomDateTimeFormatEdited(QString)),
                                SLOT(onCustomCurrentDateTimeStampReceived(QString)));
}

bool MainWindow::onCustomCurrentDateTimeStampReceived(QString answer)
{
    current_pane_view->clearPrevOptionList();
    if (!current_table_view)
        return false;
    // The typed format goes through the same conversion and the same moment as the live example,
    // so the cells receive the text that was last shown.
    current_table_view->populateCells(Utilities::convertCustomDateTimeToString(prompt_date_time, answer),
                                      RangeVector());
    return true;
}

// ---- UUIDs --------------------------------------------------------------------------------------

bool MainWindow::onFillSelectedCellsWithUuidGuidPrompt()
{
    // The answer handler reads these texts in pieces: it looks for "Braced" at the start and
    // "Upper case" anywhere. A new wording has to keep both parts, with the same capitals.
    return valuePoseOptionStep(
        *this, QStringLiteral("Select Format:"), QString(),
        {OptionData(QStringLiteral("Standard"), QStringLiteral("Example: b1b5cb6b-346b-49f4-9843-f5116e039e5a")),
         OptionData(QStringLiteral("Standard (Upper case)"),
                    QStringLiteral("Example: B1B5CB6B-346B-49F4-9843-F5116E039E5A")),
         OptionData(QStringLiteral("Braced"), QStringLiteral("Example: {b1b5cb6b-346b-49f4-9843-f5116e039e5a}")),
         OptionData(QStringLiteral("Braced (Upper case)"),
                    QStringLiteral("Example: {B1B5CB6B-346B-49F4-9843-F5116E039E5A}"))},
        SLOT(onFillSelectedCellsWithUuidGuidPromptReceived(QString)));
}

// Any other text gives standard lower-case UUIDs.
bool MainWindow::onFillSelectedCellsWithUuidGuidPromptReceived(QString answer)
{
    // Both are needed: the view does the filling, and the selection to fill is read from the
    // model.
    if (!current_table_view || !current_table_model)
        return false;
    // The two tests are independent, so "Braced (Upper case)" sets both flags, "Standard (Upper
    // case)" only the second and "Standard" neither. The kind of UUID is not asked for in the
    // prompt but comes from the settings.
    bool const braced = answer.startsWith(QLatin1String("Braced"));
    bool const upper_case = answer.contains(QLatin1String("Upper case"));
    current_table_view->fillCellsWithUuids(braced, upper_case, settings.getUuidType(), current_table_model->selection);
    return true;
}
