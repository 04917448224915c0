/*
 * Drives a MainWindow's value prompts under Qt Test and checks the questions, the live feedback
 * and the resulting table. A test builds a small table through PromptTest::Window, usually selects
 * cells, poses a question through a command or prompt method, answers it, then reads back cells,
 * title and often the undo count. The _data functions supply the rows for the data-driven tests.
 * Date tests overwrite the window's prompt_date_time with a fixed moment so that texts can be
 * compared exactly. Where a command starts the prompt, that must happen after the command and
 * before the first answer; where the prompt method is called directly, before it.
 */
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtGui/QUndoStack>
#include <QtTest/QtTest>

#include "datetext.h"
#include "enumtexts.h"
#include "numbertext.h"
#include "optionlistwidget.h"
#include "optionwidget.h"
#include "prompttestutil.h"
#include "windowtestaccess.h"

// The prompts of the commands that write numbers, dates, random values and
// UUIDs: which whole numbers are taken and which are refused and asked
// again, which conversion each option (or an unknown answer) asks for, the
// examples of one fixed moment and the stamp that agrees with them, the
// random ranges, and the four UUID forms.

namespace ValuePromptsTest {

// A moment with every field distinct: April 8, 2020, 5:03:09.372 PM.
QDateTime fixedMoment()
{
    // QTime counts hours from 0 to 23, so 17 is 5 PM. The moment is in local time, so its epoch
    // values depend on the machine's time zone and expected texts derive them from this value
    // instead of spelling them out.
    return QDateTime(QDate(2020, 4, 8), QTime(17, 3, 9, 372));
}

// "text: description" of each offered option.
QStringList offered(MainWindow const& window)
{
    QStringList texts;
    // With no launcher or no option list the result is an empty list, so a caller's comparison
    // fails with a readable difference instead of dereferencing null.
    if (access(window).launcher() && access(window).launcher()->getOptionList()) {
        for (OptionWidget const* row : access(window).launcher()->getOptionList()->getRows())
            texts << row->getText() + QStringLiteral(": ") + row->getDescription();
    }
    return texts;
}

// Selects which of three prompt methods a data row exercises, so one test body can serve them all.
enum class NumberPrompt { DECIMALS, ZERO_FILL, FIRST_ID };

// Passes on the prompt method's own result, which wholeNumbers() requires to be true before it
// looks at the title.
bool poseNumber(MainWindow& window, NumberPrompt prompt)
{
    switch (prompt) {
    case NumberPrompt::DECIMALS:
        return window.onSetNumDecimals();
    case NumberPrompt::ZERO_FILL:
        return window.onZeroFillWholeNumbers();
    case NumberPrompt::FIRST_ID:
        return window.onFirstIdValuePrompt();
    }
    // Reached just for a value outside the enumerators. The switch has no default, so compilers
    // that check enum switches can report an enumerator added without a case.
    return false;
}

} // namespace ValuePromptsTest

using ValuePromptsTest::NumberPrompt;
// Lets addColumn and QFETCH carry the enum through Qt's meta-type system. The macro has to stand
// at global scope, outside the namespace that holds the enum.
Q_DECLARE_METATYPE(ValuePromptsTest::NumberPrompt)

class TestValuePrompts : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other slots, and a failure here keeps the tests from
    // running at all.
    void initTestCase() { QVERIFY(WindowTest::useTestAppData()); }

    // Qt Test finds the slots by name: a slot ending in _data fills the table for the test of the
    // same name, which then runs once per row. Renaming one without the other breaks the pairing.
    void wholeNumbers_data();
    void wholeNumbers();
    void refusedNumberReturnsTheNewQuestion();
    void firstIdIsPrefilledAndSelected();
    void numberConversion();
    void randomValues_data();
    void randomValues();
    void dateConversion_data();
    void dateConversion();
    void dateFormatGuides();
    void dateStamp_data();
    void dateStamp();
    void stampOptionsShowTheMoment();
    void uuids_data();
    void uuids();
};

// ---- Whole numbers ------------------------------------------------------------------------------

void TestValuePrompts::wholeNumbers_data()
{
    // Columns come before rows, and each row must stream its values in this order and with these
    // types. Plain string literals are stored as QString.
    QTest::addColumn<NumberPrompt>("prompt");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("typed");
    // The cell "7.25" afterwards; empty: refused with the message.
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("message");

    // Shared by the decimals and zero fill questions. The first ID question takes negative
    // numbers, so its refusal has a different text.
    QString const zero_or_more = QStringLiteral("Must be a whole number 0 or greater.");
    QTest::newRow("decimals 3") << NumberPrompt::DECIMALS << "Number of Decimals:"
                                << "3"
                                << "7.250"
                                << "";
    // Zero is the lowest accepted answer and leaves neither decimals nor a decimal point: 7.25
    // becomes 7.
    QTest::newRow("decimals 0") << NumberPrompt::DECIMALS << "Number of Decimals:"
                                << "0"
                                << "7"
                                << "";
    // A fraction, a negative number, a word and an empty answer are refused alike. The typed text
    // goes into the row name to keep the names distinct.
    for (char const* typed : {"2.5", "-1", "two", ""})
        QTest::addRow("decimals '%s'", typed)
            << NumberPrompt::DECIMALS << "Number of Decimals:" << typed << "" << zero_or_more;
    // Zero digits is accepted but pads nothing, so the cell keeps its text.
    QTest::newRow("zero fill 0") << NumberPrompt::ZERO_FILL << "Total Number of Digits:"
                                 << "0"
                                 << "7.25"
                                 << "";
    QTest::newRow("zero fill -3") << NumberPrompt::ZERO_FILL << "Total Number of Digits:"
                                  << "-3"
                                  << "" << zero_or_more;
    // A new first column "ID", in the first row as the table has no header
    // rows, numbered from the answer below it.
    QTest::newRow("first id -10") << NumberPrompt::FIRST_ID << "First ID Number:"
                                  << "-10"
                                  << "ID"
                                  << "";
    QTest::newRow("first id 1.5") << NumberPrompt::FIRST_ID << "First ID Number:"
                                  << "1.5"
                                  << ""
                                  << "Must be a whole number.";
}

// Follows one answer down one of two paths, chosen by whether the row expects a message: refused,
// with the question posed again and the table untouched, or accepted, with the prompt closed and
// the cell changed.
void TestValuePrompts::wholeNumbers()
{
    QFETCH(NumberPrompt, prompt);
    QFETCH(QString, title);
    QFETCH(QString, typed);
    QFETCH(QString, cell);
    QFETCH(QString, message);

    // The second row, with its leading zeros, shows that a refused answer changes nothing and
    // gives the first ID case a row to number.
    PromptTest::Window w({"7.25", "00012"});
    QVERIFY(w.exposed);
    w.select(QStringLiteral("c0.0*"));
    // Has to exist before the answer is given, as the text of a refusal is read from it
    // afterwards.
    PromptTest::Messages boxes;
    QVERIFY(ValuePromptsTest::poseNumber(w.window, prompt));
    QCOMPARE(w.title(), title);
    // This question opens with "1" already in its editor. Clearing it leaves the typed text as the
    // whole answer.
    if (prompt == NumberPrompt::FIRST_ID)
        access(w.window).launcher()->getPromptEditor()->clear();
    w.answer(typed);

    if (!message.isEmpty()) {
        QCOMPARE(boxes.texts, QStringList {message});
        // The same question again, its editor as first posed.
        QCOMPARE(w.title(), title);
        // The refused text is not kept: the first ID editor is back to its "1", the other two are
        // empty.
        QCOMPARE(access(w.window).launcher()->getPromptEditor()->text(),
                 prompt == NumberPrompt::FIRST_ID ? QStringLiteral("1") : QString());
        QCOMPARE(w.cells(), QStringLiteral("7.25/00012"));
        return;
    }
    QVERIFY(boxes.texts.isEmpty());
    // "(none)" is what title() gives once no question is open.
    QCOMPARE(w.title(), QStringLiteral("(none)"));
    QCOMPARE(w.cell(0, 0), cell);
    // The new column pushes the old one to the right. Answering -10 turns 7.25/00012 into
    // ID|7.25/-10|00012, so the heading takes row 0 and the numbering starts in row 1.
    if (prompt == NumberPrompt::FIRST_ID) {
        QCOMPARE(w.cell(1, 0), QStringLiteral("-10"));
        QCOMPARE(w.cell(0, 1), QStringLiteral("7.25"));
    }
}

// A refused answer returns what posing the question again returns.
void TestValuePrompts::refusedNumberReturnsTheNewQuestion()
{
    // Calls the handler for a received answer directly, without posing the question first, so that
    // its return value can be checked.
    PromptTest::Window w({"5"});
    QVERIFY(w.exposed);
    PromptTest::Messages boxes;
    // True here means that a question is open again, which the title confirms.
    QVERIFY(w.window.onZeroFillWholeNumbersReceived(QStringLiteral("-1")));
    QCOMPARE(w.title(), QStringLiteral("Total Number of Digits:"));
    // An accepted answer returns true as well. Three digits pad 5 to 005.
    QVERIFY(w.window.onZeroFillWholeNumbersReceived(QStringLiteral("3")));
    QCOMPARE(w.cells(), QStringLiteral("005"));
    // The single message belongs to -1; the accepted 3 adds none.
    QCOMPARE(boxes.texts.size(), 1);
}

// The default answer is selected so that typing replaces it: the keys -10 must leave "-10" in the
// editor, not the old 1 joined to them.
void TestValuePrompts::firstIdIsPrefilledAndSelected()
{
    PromptTest::Window w({"a"});
    QVERIFY(w.exposed);
    QVERIFY(w.window.onFirstIdValuePrompt());
    QLineEdit* editor = access(w.window).launcher()->getPromptEditor();
    QCOMPARE(editor->text(), QStringLiteral("1"));
    QCOMPARE(editor->selectedText(), QStringLiteral("1"));
    QTest::keyClicks(editor, QStringLiteral("-10"));
    QCOMPARE(editor->text(), QStringLiteral("-10"));
}

// ---- Number conventions -------------------------------------------------------------------------

// "Dot Decimal" converts from the comma convention; an answer naming no
// option repeats the last conversion, and before any conversion asks for
// none.
void TestValuePrompts::numberConversion()
{
    // One window serves the whole test because the remembered conversion carries over from step to
    // step. Each step converts a different row, so earlier results do not get in the way, and the
    // unknown answer has to come first, while nothing is remembered yet.
    PromptTest::Window w({"1.234,5", "2,5", "3.5", "4.5"});
    QVERIFY(w.exposed);
    QVERIFY(w.window.onConvertNumberFormatTo());
    QCOMPARE(w.title(), QStringLiteral("Select Format to Convert To:"));
    QCOMPARE(
        ValuePromptsTest::offered(w.window),
        (QStringList {"Dot Decimal: Example: 42137.24 or 42,137.24", "Comma Decimal: Example: 42137,24 or 42.137,24"}));
    // Before any choice: from the dot convention to no named target, which
    // the operation reads as it will.
    w.select(QStringLiteral("c2.0*"));
    w.answer(QStringLiteral("no such option"));
    // Element 0 holds the source convention and element 1 the target. The 2 matches neither option
    // offered.
    QCOMPARE(access(w.window).number_convert_options()[0], NumberFormatType::DOT_DECIMAL);
    QCOMPARE(int(access(w.window).number_convert_options()[1]), 2);
    QString const unnamed = Utilities::convertNumberFormat(QStringLiteral("3.5"), NumberFormatType::DOT_DECIMAL,
                                                           static_cast<NumberFormatType>(2));
    // An empty result from the conversion means the cell is expected to keep its text.
    QCOMPARE(w.cell(2, 0), unnamed.isEmpty() ? QStringLiteral("3.5") : unnamed);
    // Taken as a baseline because the unnamed conversion may or may not have changed the cell.
    // Later counts are relative to it.
    int const steps = w.undoCount();

    w.select(QStringLiteral("c0.0*"));
    QVERIFY(w.window.onConvertNumberFormatTo());
    w.answer(QStringLiteral("Dot Decimal"));
    // The expected text comes from the same utility, so this checks that "Dot Decimal" asks for
    // the comma convention as source and dot as target.
    QString const first = Utilities::convertNumberFormat(QStringLiteral("1.234,5"), NumberFormatType::COMMA_DECIMAL,
                                                         NumberFormatType::DOT_DECIMAL);
    QVERIFY(!first.isEmpty());
    QCOMPARE(w.cell(0, 0), first);

    w.select(QStringLiteral("c1.0*"));
    QVERIFY(w.window.onConvertNumberFormatTo());
    w.answer(QStringLiteral("zzz"));
    // "zzz" repeats comma to dot, the conversion of the step before: 2,5 becomes 2.5.
    QCOMPARE(w.cell(1, 0), QStringLiteral("2.5"));
    // One undo step for the "Dot Decimal" answer and one for its repetition.
    QCOMPARE(w.undoCount(), steps + 2);

    w.select(QStringLiteral("c3.0*"));
    QVERIFY(w.window.onConvertNumberFormatTo());
    // A named option overrides the remembered conversion and turns its direction round: 4.5
    // becomes 4,5.
    w.answer(QStringLiteral("Comma Decimal"));
    QCOMPARE(w.cell(3, 0), QStringLiteral("4,5"));
}

// ---- Random values ------------------------------------------------------------------------------

void TestValuePrompts::randomValues_data()
{
    QTest::addColumn<bool>("decimals");
    QTest::addColumn<QString>("typed");
    // An empty feedback means that typing must leave the opening feedback as it was.
    QTest::addColumn<QString>("feedback");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");

    // An empty answer stands for the default range, which the prompt already shows as its
    // feedback.
    QTest::newRow("integers, nothing typed") << false << ""
                                             << "0 - 100" << 0.0 << 100.0;
    QTest::newRow("integers 5-7") << false << "5-7"
                                  << "5 - 7" << 5.0 << 7.0;
    // Numbers separated by a space are a list of values, shown with a comma, where a hyphen makes
    // a range. With integers the bounds 3 and 4 admit just the two listed values.
    QTest::newRow("integers 3 4") << false << "3 4"
                                  << "3, 4" << 3.0 << 4.0;
    QTest::newRow("decimals 1.5-2") << true << "1.5-2"
                                    << "1.5 - 2" << 1.5 << 2.0;
    QTest::newRow("decimals, nothing typed") << true << ""
                                             << "" << 0.0 << 10.0;
}

// Every selected cell gets its own draw from what the answer reads as.
void TestValuePrompts::randomValues()
{
    QFETCH(bool, decimals);
    QFETCH(QString, typed);
    QFETCH(QString, feedback);
    QFETCH(double, low);
    QFETCH(double, high);

    // Forty rows give forty draws to hold against the bounds in a single run.
    QStringList lines;
    for (int row = 0; row < 40; ++row)
        lines << QStringLiteral("x");
    PromptTest::Window w(lines);
    QVERIFY(w.exposed);
    w.select(QStringLiteral("t0.0-39.0*0.0"));
    QVERIFY(decimals ? w.window.commandRandomDecimalsFloatsInSelectedCells()
                     : w.window.commandRandomIntegersInSelectedCells());
    QCOMPARE(w.title(), QStringLiteral("Enter the range or values to select from:"));
    QVERIFY(w.description().contains(decimals ? QStringLiteral("Press enter for 0.0 to 10.0.")
                                              : QStringLiteral("Press enter for 0 to 100.")));
    // Read before typing, since a row without expected feedback is compared with this text.
    QString const opening = w.feedback();
    if (!decimals)
        QCOMPARE(opening, QStringLiteral("0 - 100"));
    w.type(typed);
    if (!feedback.isEmpty())
        QCOMPARE(w.feedback(), feedback);
    else
        QCOMPARE(w.feedback(), opening);
    // The empty answer adds nothing and submits what type() left in the editor.
    w.answer(QString());

    // Filling forty cells is a single undo step.
    QCOMPARE(w.undoCount(), 1);
    for (int row = 0; row < 40; ++row) {
        bool ok = false;
        QString const text = w.cell(row, 0);
        // Integers are parsed with toInt, so a text such as 5.5 fails even though it lies between
        // 5 and 7.
        double const value = decimals ? text.toDouble(&ok) : double(text.toInt(&ok));
        QVERIFY2(ok && value >= low && value <= high, qPrintable(text));
    }
}

// ---- Date/time conversion -----------------------------------------------------------------------

void TestValuePrompts::dateConversion_data()
{
    QTest::addColumn<QString>("cell");
    // Typed into each step in turn.
    QTest::addColumn<QStringList>("answers");
    // The rows above the target step while it is open.
    QTest::addColumn<QStringList>("rows_at_target");
    // Numeric DateTimeFormatType values. In these rows 0 is custom, 1 ISO 8601, 2 ISO date only, 3
    // epoch seconds and 5 Excel; 6 lies past the six options and names no form.
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("custom_from");
    QTest::addColumn<QString>("custom_to");

    // A custom source takes three answers instead of two, as its format is asked for in between.
    // At the target step the row above shows that format question, not the option list before it.
    QTest::newRow("custom to ISO") << "08/04/2020 17:03"
                                   << QStringList {"Custom Format", "dd/MM/yyyy HH:mm", "ISO 8601 Format"}
                                   << QStringList {"Enter Current Date Format: | dd/MM/yyyy HH:mm"} << 0 << 1
                                   << "dd/MM/yyyy HH:mm"
                                   << "";
    // Nothing matching a source option is the custom format.
    QTest::newRow("unmatched source") << "2020/04/08" << QStringList {"?!", "yyyy/MM/dd", "Excel Format"}
                                      << QStringList {"Enter Current Date Format: | yyyy/MM/dd"} << 0 << 5
                                      << "yyyy/MM/dd"
                                      << "";
    // A custom target keeps its spaces.
    QTest::newRow("seconds to custom") << "1586365389"
                                       << QStringList {"Unix Epoch Time (seconds)", "Custom Format", " yyyy MMM "}
                                       << QStringList {"Select Format to Convert From: | Unix Epoch Time (seconds)"}
                                       << 3 << 0 << ""
                                       << " yyyy MMM ";
    // "ISO 8601 Format" is also the beginning of the date-only option's text. The expected 1 and 2
    // show that each answer picks its own option.
    QTest::newRow("ISO to date only") << "2020-04-08T17:03:09"
                                      << QStringList {"ISO 8601 Format", "ISO 8601 Format (date only)"}
                                      << QStringList {"Select Format to Convert From: | ISO 8601 Format"} << 1 << 2
                                      << ""
                                      << "";
    // Before any conversion an unknown target names no form: nothing changes.
    QTest::newRow("unmatched target") << "2020-04-08" << QStringList {"ISO 8601 Format (date only)", "??"}
                                      << QStringList {"Select Format to Convert From: | ISO 8601 Format (date only)"}
                                      << 2 << 6 << ""
                                      << "";
}

// Answers the steps in turn, then checks the remembered source, target and custom formats before
// the cell itself. A wrong choice therefore shows up apart from a wrong conversion.
void TestValuePrompts::dateConversion()
{
    QFETCH(QString, cell);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, rows_at_target);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, custom_from);
    QFETCH(QString, custom_to);

    PromptTest::Window w({cell});
    QVERIFY(w.exposed);
    w.select(QStringLiteral("c0.0*"));
    QVERIFY(w.window.commandConvertDateTimeFormat());
    access(w.window).prompt_date_time() = ValuePromptsTest::fixedMoment();
    QCOMPARE(w.title(), QStringLiteral("Select Format to Convert From:"));
    QCOMPARE(ValuePromptsTest::offered(w.window).size(), 6);
    for (QString const& answer : answers) {
        // Recognised by title because the target step is the second answer for a named source and
        // the third for a custom one. The rows are read before answering, while the step is still
        // open.
        if (w.title() == QLatin1String("Select Format to Convert To:"))
            QCOMPARE(w.rows(), rows_at_target);
        w.answer(answer);
    }

    QCOMPARE(w.title(), QStringLiteral("(none)"));
    QCOMPARE(w.rows(), QStringList());
    QCOMPARE(int(access(w.window).date_time_convert_options()[0]), from);
    QCOMPARE(int(access(w.window).date_time_convert_options()[1]), to);
    QCOMPARE(access(w.window).custom_date_time_formats()[0], custom_from);
    QCOMPARE(access(w.window).custom_date_time_formats()[1], custom_to);
    // The expected text comes from the conversion utility, given the row's own formats, so the
    // test checks which conversion is requested. Target 6 names no form, and the cell must stay as
    // it was.
    QString expected = cell;
    if (to != 6) {
        expected = Utilities::convertDateTimeFormat(cell, DateTimeFormatType(from), DateTimeFormatType(to), custom_from,
                                                    custom_to);
        // Keeps an empty, failed conversion from becoming the expected text.
        QVERIFY(!expected.isEmpty());
    }
    QCOMPARE(w.cell(0, 0), expected);
}

// The guides show the command's moment; the two format steps differ in the
// milliseconds line; the live example is empty until the first edit.
void TestValuePrompts::dateFormatGuides()
{
    // The prompt methods are called directly here, so the moment is put in place before the guide
    // text is built from it.
    PromptTest::Window w({"x"});
    QVERIFY(w.exposed);
    access(w.window).prompt_date_time() = ValuePromptsTest::fixedMoment();
    QVERIFY(w.window.onCustomDateTimeFormatFrom());
    QCOMPARE(w.title(), QStringLiteral("Enter Current Date Format:"));
    QString const source = w.description();
    QVERIFY2(source.startsWith(QStringLiteral("Guide (Example date/time is now, April 8, 2020, 5:03:09.372 PM):")),
             qPrintable(source));
    // The label tells the two guides apart: "Milliseconds" for the current format, "Fractional
    // Seconds" for the new one. The checks below the second prompt are the reverse of these.
    QVERIFY(source.contains(QStringLiteral("Milliseconds: ")));
    QVERIFY(!source.contains(QStringLiteral("Fractional Seconds: ")));
    QVERIFY(source.contains(QStringLiteral("2020-04-08 5:03:09.372 PM")));
    QVERIFY(source.contains(QStringLiteral("Escape character is \\.")));
    QCOMPARE(w.feedback(), QString());
    // The first edit brings up the live example, made from the fixed moment: day 8 and the short
    // month name give "8 Apr".
    w.type(QStringLiteral("d MMM"));
    QCOMPARE(w.feedback(), QStringLiteral("Example: 8 Apr"));

    QVERIFY(w.window.onCustomDateTimeFormatTo());
    QCOMPARE(w.title(), QStringLiteral("Enter New Date Format:"));
    QVERIFY(w.description().contains(QStringLiteral("Fractional Seconds: ")));
    QVERIFY(!w.description().contains(QStringLiteral("Milliseconds: ")));
}

// ---- Stamp of the present moment ----------------------------------------------------------------

void TestValuePrompts::dateStamp_data()
{
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("cell");

    // Epoch and utility results are computed from the moment because they can depend on the local
    // time zone. The date-only and custom texts do not, and are written out.
    QDateTime const moment = ValuePromptsTest::fixedMoment();
    QTest::newRow("ISO") << QStringList {"ISO 8601 Format"}
                         << Utilities::convertDateTimeToString(moment, DateTimeFormatType::ISO_8601, QString());
    QTest::newRow("date only") << QStringList {"ISO 8601 Format (date only)"} << "2020-04-08";
    QTest::newRow("seconds") << QStringList {"Unix Epoch Time (seconds)"} << QString::number(moment.toSecsSinceEpoch());
    // The millisecond value is the seconds value times 1000 plus the moment's 372.
    QTest::newRow("milliseconds") << QStringList {"Unix Epoch Time (milliseconds)"}
                                  << QString::number(moment.toMSecsSinceEpoch());
    // An answer naming no form places milliseconds.
    QTest::newRow("unmatched") << QStringList {"nothing like it"} << QString::number(moment.toMSecsSinceEpoch());
    QTest::newRow("custom") << QStringList {"Custom Format", "yyyy-MM-dd HH:mm:ss.zzz"} << "2020-04-08 17:03:09.372";
}

// The stamp is the command's moment, not the time of the answer.
void TestValuePrompts::dateStamp()
{
    QFETCH(QStringList, answers);
    QFETCH(QString, cell);

    PromptTest::Window w({"a|b", "c|d"});
    QVERIFY(w.exposed);
    // Covers both cells of the first row and leaves the second row as a control.
    w.select(QStringLiteral("t0.0-0.1*0.0"));
    QVERIFY(w.window.commandPlaceCurrentDateTimeStampNowInSelectedCells());
    // Shows that the command itself stores the present moment. The minute of tolerance allows for
    // a slow run.
    QVERIFY(qAbs(access(w.window).prompt_date_time().secsTo(QDateTime::currentDateTime())) < 60);
    // Replaces the moment the command has just stored. Done earlier, it would be overwritten; done
    // after an answer, the stamp could already be placed.
    access(w.window).prompt_date_time() = ValuePromptsTest::fixedMoment();
    for (QString const& answer : answers) {
        // True for the format text of the custom row, the one row with two answers. It is typed
        // first and submitted separately so that the live example can be read in between.
        if (answer == answers.last() && answers.size() > 1) {
            QCOMPARE(w.title(), QStringLiteral("Enter Date/Time Format:"));
            QVERIFY(w.description().startsWith(QStringLiteral("Guide:")));
            w.type(answer);
            // No prefix before the live example here.
            QCOMPARE(w.feedback(), cell);
            w.answer(QString());
        } else {
            w.answer(answer);
        }
    }
    // Both selected cells receive the same stamp, and c|d is untouched.
    QCOMPARE(w.cells(), cell + QLatin1Char('|') + cell + QStringLiteral("/c|d"));
    QCOMPARE(w.rows(), QStringList());
    QCOMPARE(w.undoCount(), 1);
}

// The examples are part of the option descriptions, so the fixed moment must be in place before
// the question is posed. The custom example shows the padding: MM gives 04, while d, h and m give
// 8, 5 and 3.
void TestValuePrompts::stampOptionsShowTheMoment()
{
    PromptTest::Window w({"a"});
    QVERIFY(w.exposed);
    access(w.window).prompt_date_time() = ValuePromptsTest::fixedMoment();
    QVERIFY(w.window.onPlaceCurrentDateTimeStamp());
    QCOMPARE(w.title(), QStringLiteral("Select Current Date/Time Format:"));
    QDateTime const moment = ValuePromptsTest::fixedMoment();
    QCOMPARE(ValuePromptsTest::offered(w.window),
             (QStringList {
                 "Custom Format: Example: MM. d, yyyy h:m ap -> 04. 8, 2020 5:3 pm",
                 "ISO 8601 Format: Example: "
                     + Utilities::convertDateTimeToString(moment, DateTimeFormatType::ISO_8601, QString()),
                 "ISO 8601 Format (date only): Example: 2020-04-08",
                 "Unix Epoch Time (seconds): Example: " + QString::number(moment.toSecsSinceEpoch()),
                 "Unix Epoch Time (milliseconds): Example: " + QString::number(moment.toMSecsSinceEpoch()),
                 "Excel Format: Example: "
                     + Utilities::convertDateTimeToString(moment, DateTimeFormatType::EXCEL, QString()),
             }));
}

// ---- UUIDs --------------------------------------------------------------------------------------

void TestValuePrompts::uuids_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("v7");
    QTest::addColumn<QString>("pattern");

    // The %1 takes the version digit, 4 or 7, that opens the third group. The fourth group begins
    // with 8, 9, a or b, the standard UUID variant.
    QString const lower = QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-%1[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    QString const upper = QStringLiteral("[0-9A-F]{8}-[0-9A-F]{4}-%1[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    // The anchors matter because match() also finds a pattern inside a longer text: without them a
    // braced UUID would pass as a standard one.
    QTest::newRow("Standard") << "Standard" << false << "^" + lower.arg(4) + "$";
    QTest::newRow("Standard (Upper case)") << "Standard (Upper case)" << false << "^" + upper.arg(4) + "$";
    QTest::newRow("Braced") << "Braced" << false << "^\\{" + lower.arg(4) + "\\}$";
    QTest::newRow("Braced (Upper case)") << "Braced (Upper case)" << false << "^\\{" + upper.arg(4) + "\\}$";
    // An unknown answer falls back to the standard lower-case form.
    QTest::newRow("unmatched") << "zzz" << false << "^" + lower.arg(4) + "$";
    // The version comes from the setting and the form from the answer, so braces must work with
    // version 7 too.
    QTest::newRow("Braced, version 7") << "Braced" << true << "^\\{" + lower.arg(7) + "\\}$";
}

void TestValuePrompts::uuids()
{
    QFETCH(QString, answer);
    QFETCH(bool, v7);
    QFETCH(QString, pattern);

    PromptTest::Window w({"a|b", "c|d", "e|f"});
    QVERIFY(w.exposed);
    // Set before the command runs, so that the UUIDs are made with the version this row expects.
    w.window.settings.settings_by_type.at(SettingType::UUID_TYPE)->value =
        QVariant::fromValue(v7 ? UuidType::TIME_ORDERED_V7 : UuidType::RANDOM_V4);
    w.select(QStringLiteral("t0.0-2.0*0.0"));
    QVERIFY(w.window.commandFillSelectedCellsWithUuidGuid());
    QCOMPARE(w.title(), QStringLiteral("Select Format:"));
    QCOMPARE(ValuePromptsTest::offered(w.window).size(), 4);
    w.answer(answer);

    QRegularExpression const form(pattern);
    // Collects the texts to prove them distinct: one UUID copied into all three cells would leave
    // a single entry.
    QSet<QString> seen;
    for (int row = 0; row < 3; ++row) {
        QString const text = w.cell(row, 0);
        QVERIFY2(form.match(text).hasMatch(), qPrintable(text));
        seen.insert(text);
    }
    QCOMPARE(seen.size(), 3);
    // The column beside the selection keeps its text, and the whole fill is one undo step.
    QCOMPARE(w.cell(0, 1), QStringLiteral("b"));
    QCOMPARE(w.undoCount(), 1);
}

// Supplies main() with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestValuePrompts)
#include "tst_valueprompts.moc"
