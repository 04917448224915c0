/*
 * Calls the window's prompt slots by name, types answers into the launcher and compares the
 * outcome with copies taken beforehand. One data table goes the whole way from prompt to answer,
 * another hands refused texts straight to the receiving slots, and the remaining cases cover
 * themes, fonts and the two-step domain prompts. The cases share the settings file on disk, which
 * is made anew before each data row and deleted after it, so nothing stored by one row reaches the
 * next. A value can live in the window's settings, in the table's settings and in the file, and
 * the checks keep these three apart.
 */
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtGui/QFontDatabase>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include "launcher.h"
#include "msgbox.h"
#include "optionlistwidget.h"
#include "optionwidget.h"
#include "preferencefiles.h"
#include "preferencetable.h"
#include "prevoptionwidget.h"
#include "settingmetatypes.h"
#include "windowtestaccess.h"
#include "windowtestutil.h"

// The prompts that change one setting: what each answer does to the window's
// settings, the settings file and the current table, which message a refused
// answer shows and whether the question comes again.

namespace {

// A file that cannot be opened reads as empty. Whole contents are returned so that "nothing was
// written" can be checked by comparing the bytes from before and after.
QByteArray readSettingsFile()
{
    QFile file(Utilities::getSettingsFilepath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The "User Value" cell of the setting's row in the settings file.
QString fileUserValue(QString const& name)
{
    // Parsed afresh on each call, so the value comes from the disk and not from settings a window
    // holds in memory.
    PreferenceTable table;
    table.load(Utilities::getSettingsFilepath());
    // Doubles as the "not found" mark: while it is negative the loop below does not run, and
    // columns is not indexed.
    int header_row = -1;
    std::vector<int> columns;
    // The order of the titles fixes the order of the indexes: columns[0] is then the setting's
    // name and columns[1] its user value.
    table.getHeaderRowInformation(header_row, columns, {PreferenceFiles::settingTitle, PreferenceFiles::userValueTitle},
                                  -1, 100, 100);
    // Tells a missing row from an empty cell, which is how a default value is written.
    QString value = QStringLiteral("(no row)");
    // Starts just below the header. There is no break, so if a name occurred twice the last row
    // would win.
    for (int row = header_row + 1; header_row >= 0 && row < table.rowCount(); ++row) {
        if (table.text(row, columns[0]) == name)
            value = table.text(row, columns[1]);
    }
    return value;
}

// What the settings file holds for a setting's value: nothing when it is the
// default.
QString expectedFileValue(Settings const& settings, SettingType type)
{
    // Both sides are compared in their file form, so one rule serves numbers, lists and fonts. A
    // row height of 40 against a default of 24 gives "40", while 24 would give an empty text.
    QString const value = settings.convertValueToStringForFile(type);
    return value == settings.convertDefaultValueToStringForFile(type) ? QString() : value;
}

using WindowTest::answer;
using WindowTest::processDeferredDeletes;

QStringList rowTexts(MainWindow const& window)
{
    // One "title | answer" text for each recorded step, in the pane's order, so that a single
    // comparison checks the number, the order and the wording of the steps.
    QStringList texts;
    for (PrevOptionWidget const* row : access(window).current_pane_view()->getPrevOptions())
        texts << row->getTitle() + QStringLiteral(" | ") + row->getAnswer();
    return texts;
}

// Answers every message box with Ok and keeps its text.
struct MessageRecorder {
    MessageRecorder()
    {
        // The answerer keeps a pointer to this recorder, so a recorder must stay where it was
        // constructed and must exist before the code that may show a box runs.
        MsgBox::setAnswerer([this](MsgBox& box) -> QAbstractButton* {
            messages << box.text();
            return box.button(QMessageBox::Ok);
        });
    }
    // Takes the answerer back, so that no later box reaches a recorder that is gone.
    ~MessageRecorder() { MsgBox::setAnswerer({}); }
    QStringList messages;
};

// A shown window whose active table is known to the test. Both settings holders are at hand: the
// window's through window.settings and the table's through table.
struct SettingPromptsFixture {
    SettingPromptsFixture()
    {
        // The table is made active before the window is shown, because some of the prompts change
        // the settings of the current table and the tests look for the result in this one.
        table = WindowTest::addTable(window, 20, 6);
        window.setActiveTable(table);
        window.resize(1000, 700);
        window.show();
    }
    // Kept out of the constructor because a QVERIFY there would leave only the constructor, not
    // the test. Each test therefore checks this itself; false means the window was not exposed
    // within Qt's time limit.
    bool ready() { return QTest::qWaitForWindowExposed(&window); }
    // Returns a text even when no launcher is open, so one comparison can check either which
    // question is posed or that there is none.
    QString launcherTitle() const
    {
        return access(window).launcher() ? access(window).launcher()->getTitleLabel()->text()
                                         : QStringLiteral("(none)");
    }

    MainWindow window;
    TableView* table = nullptr;
};

} // namespace

// Qt Test runs the private slots as tests, pairs a function with the one of the same name ending
// in _data, and calls init() and cleanup() around every data row.
class TestSettingPrompts : public QObject {
    Q_OBJECT

private slots:
    // Comes before the first init(), which already asks for the settings path. If it fails, Qt
    // Test runs none of the tests.
    void initTestCase() { QVERIFY(WindowTest::useTestAppData()); }
    void init()
    {
        // Removed first so that makeSettingsFile() starts without a file, even if an earlier run
        // was broken off before its cleanup().
        QFile::remove(Utilities::getSettingsFilepath());
        PreferenceFiles::makeSettingsFile();
    }
    void cleanup() { QFile::remove(Utilities::getSettingsFilepath()); }

    void answers_data();
    void answers();
    void rejections_data();
    void rejections();
    void userThemeIsStoredByName();
    void fontAnswer();
    void globalSettingsReachTheWidgetsThroughTheFile();
    void customSearchEngine();
    void customOnlineMap();
};

// Rows for answers(): which prompt to pose, what to type, and what must hold afterwards. A row is
// either an accepted answer, with a value and no message, or a refused one, with a message and no
// value.
void TestSettingPrompts::answers_data()
{
    QTest::addColumn<QByteArray>("builder");
    // Typed into the launcher, then Enter.
    QTest::addColumn<QString>("typed");
    // Used to look the setting up in the window's, the table's and the default values alike, so a
    // row needs no separate name for the file.
    QTest::addColumn<SettingType>("setting");
    // A setting of the current table (else of the window, written to the file).
    QTest::addColumn<bool>("table_setting");
    // Set from this text before the prompt; empty: the default.
    QTest::addColumn<QString>("start");
    // The setting as the settings file writes it, afterwards; a refused
    // answer leaves it as it was.
    QTest::addColumn<QString>("value");
    // Also decides how a row is judged: an empty message means the answer was accepted, any other
    // text means it was refused and nothing may have changed.
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("asked_again");

    // Both are empty texts and differ only for the reader of the rows. Where a row says unchanged,
    // answers() puts the value from before the prompt in its place.
    QString const none;
    QString const unchanged;
    // Messages are compared in full, so a change of wording in the window has to be repeated here.
    QString const row_height = QStringLiteral("Invalid row height. Enter a value greater than 0.");
    QString const col_width = QStringLiteral("Invalid column width. Enter a value greater than 0.");
    QString const max_row = QStringLiteral("Invalid maximum row height. Enter a value greater than 0.");
    QString const max_col = QStringLiteral("Invalid maximum column width. Enter a value greater than 0.");
    QString const one_or_more = QStringLiteral("Must be a whole number 1 or greater.");
    QString const zero_or_more = QStringLiteral("Must be a whole number 0 or greater.");
    QString const whole = QStringLiteral("Must be a whole number.");
    using ST = SettingType;

    auto row = [&](char const* name, char const* builder, QString typed, ST setting, bool table_setting, QString value,
                   QString message = QString(), bool asked_again = false, QString start = QString()) {
        // The values must be streamed in the order of the addColumn() calls. That is not the order
        // of the lambda's parameters, where start comes last because few rows need it.
        QTest::newRow(name) << QByteArray(builder) << typed << setting << table_setting << start << value << message
                            << asked_again;
    };
    // Decimal answers: truncated toward zero; a refusal ends the command.
    row("row height 12.7", "onSetDefaultRowHeightPrompt", "12.7", ST::DEFAULT_ROW_HEIGHT, false, "12");
    // Truncation comes before the check: 0.4 becomes 0, which is not greater than 0.
    row("row height 0.4", "onSetDefaultRowHeightPrompt", "0.4", ST::DEFAULT_ROW_HEIGHT, false, unchanged, row_height);
    row("row height -3", "onSetDefaultRowHeightPrompt", "-3", ST::DEFAULT_ROW_HEIGHT, false, unchanged, row_height);
    // A valid number as a double, but far beyond what an int can hold. It is refused, not cut down
    // to the largest int.
    row("row height 1e20", "onSetDefaultRowHeightPrompt", "1e20", ST::DEFAULT_ROW_HEIGHT, false, unchanged, row_height);
    // Qt's text to double conversion accepts "inf" and "nan", so these reach the range check as
    // numbers and have to be refused there.
    row("row height inf", "onSetDefaultRowHeightPrompt", "inf", ST::DEFAULT_ROW_HEIGHT, false, unchanged, row_height);
    row("row height nan", "onSetDefaultRowHeightPrompt", "nan", ST::DEFAULT_ROW_HEIGHT, false, unchanged, row_height);
    // Just past the largest 32-bit int, 2147483647, so a conversion that wraps around would show
    // here.
    row("row height 3e9", "onSetDefaultRowHeightPrompt", "3e9", ST::DEFAULT_ROW_HEIGHT, false, unchanged, row_height);
    row("row height text", "onSetDefaultRowHeightPrompt", "tall", ST::DEFAULT_ROW_HEIGHT, false, unchanged, row_height);
    // Cut, not rounded: 99.99 gives 99 and not 100.
    row("column width 99.99", "onSetDefaultColumnWidthPrompt", "99.99", ST::DEFAULT_COLUMN_WIDTH, false, "99");
    row("column width 0", "onSetDefaultColumnWidthPrompt", "0", ST::DEFAULT_COLUMN_WIDTH, false, unchanged, col_width);
    // From here table_setting is true: the limits for auto fit belong to the current table, while
    // the default sizes above belong to the window.
    row("max row height 40.9", "onSetMaxRowHeightPrompt", "40.9", ST::MAX_ROW_HEIGHT_FOR_AUTO_FIT, true, "40");
    row("max row height 1e20", "onSetMaxRowHeightPrompt", "1e20", ST::MAX_ROW_HEIGHT_FOR_AUTO_FIT, true, unchanged,
        max_row);
    row("max column width 300", "onSetMaxColWidthPrompt", "300", ST::MAX_COLUMN_WIDTH_FOR_AUTO_FIT, true, "300");
    row("max column width -inf", "onSetMaxColWidthPrompt", "-inf", ST::MAX_COLUMN_WIDTH_FOR_AUTO_FIT, true, unchanged,
        max_col);
    // Whole-number answers: a refusal asks again.
    row("text size 15", "onSetTextSizePrompt", "15", ST::TEXT_SIZE, false, "15");
    // Zero is a whole number but below the minimum of 1; the next row is above the minimum but not
    // whole. Both get the same message, and 12.5 is not truncated as a height would be.
    row("text size 0", "onSetTextSizePrompt", "0", ST::TEXT_SIZE, false, unchanged, one_or_more, true);
    row("text size 12.5", "onSetTextSizePrompt", "12.5", ST::TEXT_SIZE, false, unchanged, one_or_more, true);
    row("header rows 2", "onSetNumberOfHeaderRowsPrompt", "2", ST::HEADER_ROWS, true, "2");
    // Header counts may be 0, so their message names 0 as the lowest value.
    row("header rows -1", "onSetNumberOfHeaderRowsPrompt", "-1", ST::HEADER_ROWS, true, unchanged, zero_or_more, true);
    row("header columns 3", "onSetNumberOfHeaderColsPrompt", "3", ST::HEADER_COLUMNS, true, "3");
    // An index is only a starting number and has no lower bound: -5 is stored as it is, and just a
    // text that is no whole number is refused.
    row("first row index -5", "onSetFirstRowIndexPrompt", "-5", ST::FIRST_ROW_INDEX, true, "-5");
    row("first row index x", "onSetFirstRowIndexPrompt", "x", ST::FIRST_ROW_INDEX, true, unchanged, whole, true);
    row("first column index -5", "onSetFirstColIndexPrompt", "-5", ST::FIRST_COLUMN_INDEX, true, "-5");
    row("min table rows 10", "onSetMinNumTableRowsPrompt", "10", ST::MIN_TABLE_ROWS, false, "10");
    row("min table rows 0", "onSetMinNumTableRowsPrompt", "0", ST::MIN_TABLE_ROWS, false, unchanged, one_or_more, true);
    row("min table columns 7", "onSetMinNumTableColsPrompt", "7", ST::MIN_TABLE_COLUMNS, false, "7");
    // No buffer rows at all is a valid choice, whereas a table must keep at least one row.
    row("buffer rows 0", "onSetNumBufferRowsPrompt", "0", ST::BUFFER_ROWS, false, "0");
    row("buffer rows -1", "onSetNumBufferRowsPrompt", "-1", ST::BUFFER_ROWS, false, unchanged, zero_or_more, true);
    row("buffer columns 5", "onSetNumBufferColsPrompt", "5", ST::BUFFER_COLUMNS, false, "5");
    // The counts of lines every table shows have an upper bound.
    row("min table rows 100000", "onSetMinNumTableRowsPrompt", "100000", ST::MIN_TABLE_ROWS, false, "100000");
    // With the row before it this pins the bound as inclusive: 100000 is stored and 100001 is not.
    // The message names both ends here, unlike the one for a value that is too low.
    row("min table rows 100001", "onSetMinNumTableRowsPrompt", "100001", ST::MIN_TABLE_ROWS, false, unchanged,
        QStringLiteral("Must be a whole number from 1 to 100000."), true);
    row("min table columns 1000", "onSetMinNumTableColsPrompt", "1000", ST::MIN_TABLE_COLUMNS, false, "1000");
    // Still fits a 32-bit int, so it is the bound of 1000 that refuses it and not the conversion
    // from text.
    row("min table columns 2000000000", "onSetMinNumTableColsPrompt", "2000000000", ST::MIN_TABLE_COLUMNS, false,
        unchanged, QStringLiteral("Must be a whole number from 1 to 1000."), true);
    row("buffer rows 100001", "onSetNumBufferRowsPrompt", "100001", ST::BUFFER_ROWS, false, unchanged,
        QStringLiteral("Must be a whole number from 0 to 100000."), true);
    row("buffer columns 1001", "onSetNumBufferColsPrompt", "1001", ST::BUFFER_COLUMNS, false, unchanged,
        QStringLiteral("Must be a whole number from 0 to 1000."), true);
    row("min file size 0", "onSetMinFileSizeReadOnlyQuery", "0", ST::MIN_FILE_SIZE_FOR_READ_ONLY_QUERY, false, "0");
    // Too large for an int, so the conversion itself fails and the message is the one for a
    // negative number. No upper bound is named for this setting.
    row("min file size past int", "onSetMinFileSizeReadOnlyQuery", "99999999999", ST::MIN_FILE_SIZE_FOR_READ_ONLY_QUERY,
        false, unchanged, zero_or_more, true);
    // Lists: an answer that matches no option falls back.
    row("uuid time-ordered", "onSetUuidTypePrompt", "time", ST::UUID_TYPE, false, "Time-ordered (v7)");
    // Starts at the other option, so that ending at v4 proves the answer was stored.
    row("uuid random", "onSetUuidTypePrompt", "rand", ST::UUID_TYPE, false, "Random (v4)", none, false,
        "Time-ordered (v7)");
    // The fallback of this list is the time-ordered type, not whatever was set before.
    row("uuid no match", "onSetUuidTypePrompt", "qqq", ST::UUID_TYPE, false, "Time-ordered (v7)");
    row("behaviour ignore", "onSetBehaviorWhenFileIsChangedExternally", "ignore", ST::FILE_CHANGED_EXTERNALLY_BEHAVIOR,
        false, "ignore");
    row("behaviour ask", "onSetBehaviorWhenFileIsChangedExternally", "ask", ST::FILE_CHANGED_EXTERNALLY_BEHAVIOR, false,
        "ask");
    // Starts at "ignore" so that the fallback to "refresh" can be told from a value simply left
    // alone.
    row("behaviour no match", "onSetBehaviorWhenFileIsChangedExternally", "qqq", ST::FILE_CHANGED_EXTERNALLY_BEHAVIOR,
        false, "refresh", none, false, "ignore");
    row("theme light", "onSetThemePrompt", "light", ST::THEME, false, "Light");
    // The typed text need not be one connected piece of the name: "sol" and "d" together pick the
    // dark variant over the light one.
    row("theme solarized dark", "onSetThemePrompt", "sol d", ST::THEME, false, "Solarized Dark");
    // From Dracula to Dark: the fallback is a fixed theme and does not keep the current one.
    row("theme no match", "onSetThemePrompt", "qqq", ST::THEME, false, "Dark", none, false, "Dracula");
    // A listed domain is stored in one step. The entry for a custom domain poses a second question
    // and is covered by tests of its own.
    row("search engine from the list", "onSetSearchEnginePrompt", "bing", ST::SEARCH_ENGINE, false, "www.bing.com");
    row("online map from the list", "onSetOnlineMapPrompt", "google", ST::ONLINE_MAP, false, "www.google.com");
}

// Poses one prompt, types one answer, then checks the messages, the launcher, the recorded steps
// and finally where the value went. An accepted answer must reach exactly the place the row names,
// the table or the window with its file, and leave the other alone.
void TestSettingPrompts::answers()
{
    QFETCH(QByteArray, builder);
    QFETCH(QString, typed);
    QFETCH(SettingType, setting);
    QFETCH(bool, table_setting);
    QFETCH(QString, start);
    QFETCH(QString, value);
    QFETCH(QString, message);
    QFETCH(bool, asked_again);

    SettingPromptsFixture f;
    QVERIFY(f.ready());
    MainWindow& window = f.window;
    // Changes only the settings in memory, not the file, and must come before the copies below.
    // Rows with a start have to be window settings, since the check for table settings expects the
    // window to be at its default.
    if (!start.isEmpty())
        window.settings.settings_by_type.at(setting)->set_from_text(start);
    QByteArray const file_before = readSettingsFile();
    // A copy, so the answer cannot change what the table's settings are compared with later.
    Settings const table_before = f.table->getSettings(false);
    QString const window_before = window.settings.convertValueToStringForFile(setting);
    MessageRecorder recorder;

    // Starts false, so that the check fails unless the slot reports success. The call itself
    // returns false when no slot has this name or return type.
    bool posed = false;
    QVERIFY(QMetaObject::invokeMethod(&window, builder.constData(), Qt::DirectConnection, Q_RETURN_ARG(bool, posed)));
    QVERIFY(posed);
    // Turns null once this launcher is destroyed, which tells a newly built launcher from the old
    // one left open.
    QPointer<Launcher> const first = access(window).launcher();
    // Read before the answer, while the launcher that shows it surely exists.
    QString const title = f.launcherTitle();
    answer(window, typed);
    processDeferredDeletes();

    // Compares the whole list, so a second box, or a box after an accepted answer, fails as well.
    QCOMPARE(recorder.messages, message.isEmpty() ? QStringList() : QStringList {message});
    if (asked_again) {
        // The same question, with an empty editor.
        QVERIFY(!first);
        QVERIFY(access(window).launcher());
        QCOMPARE(f.launcherTitle(), title);
        QCOMPARE(access(window).launcher()->getPromptEditor()->text(), QString());
    } else {
        // The widget and the window's context have to agree: a launcher that is gone while its
        // context flag stays set would leave the window in the wrong state.
        QCOMPARE(access(window).launcher(), nullptr);
        QVERIFY(!WindowTest::has(access(window).window_context(), Context::LAUNCHER));
    }
    // A prompt of a single step leaves no recorded row behind, whether it ended or was posed
    // again.
    QVERIFY(access(window).current_pane_view()->getPrevOptions().empty());

    // Refused rows carry no value of their own, so the earlier one is expected. "header rows -1"
    // thus expects the table's header count from before, "row height 0.4" the window's earlier
    // height.
    if (!message.isEmpty())
        value = table_setting ? table_before.convertValueToStringForFile(setting) : window_before;
    if (table_setting) {
        // The settings are fetched again, as table_before is a fixed copy. For "max row height
        // 40.9" the table must now give "40" while the window still gives its default.
        QCOMPARE(f.table->getSettings(false).convertValueToStringForFile(setting), value);
        // The window's settings and the file stay as they were.
        QCOMPARE(window.settings.convertValueToStringForFile(setting),
                 window.settings.convertDefaultValueToStringForFile(setting));
        QCOMPARE(readSettingsFile(), file_before);
    } else {
        // The window's value changes at once. The file is then looked up by the setting's own name
        // after an accepted answer, and compared byte for byte after a refused one.
        QCOMPARE(window.settings.convertValueToStringForFile(setting), value);
        if (message.isEmpty())
            QCOMPARE(fileUserValue(window.settings.settings_by_type.at(setting)->name),
                     expectedFileValue(window.settings, setting));
        else
            QCOMPARE(readSettingsFile(), file_before);
        // No widget was told: the table keeps its own value until the file
        // is read again.
        QCOMPARE(f.table->getSettings(false).convertValueToStringForFile(setting),
                 table_before.convertValueToStringForFile(setting));
    }
}

// Rows for rejections(): one refused text for each receiving slot, with the message and what
// follows. No prompt is posed beforehand, so each slot has to know its own question in order to
// ask it again.
void TestSettingPrompts::rejections_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("message");
    // The title of the question posed again; empty: the command ends.
    QTest::addColumn<QString>("asked_again");

    // The slot's name is also the row's name, so a second row for the same slot would need a name
    // of its own. Leaving out the last argument means the command ends.
    auto row = [](char const* slot, char const* answer, char const* message, char const* asked_again = "") {
        QTest::newRow(slot) << QByteArray(slot) << QString::fromUtf8(answer) << QString::fromUtf8(message)
                            << QString::fromUtf8(asked_again);
    };
    char const* const one_or_more = "Must be a whole number 1 or greater.";
    char const* const zero_or_more = "Must be a whole number 0 or greater.";
    row("onSetTextSizePromptReceived", "0", one_or_more, "Text Size (Whole Number):");
    row("onSetNumberOfHeaderRowsPromptReceived", "-1", zero_or_more, "Number of Header Rows:");
    row("onSetNumberOfHeaderColsPromptReceived", "x", zero_or_more, "Number of Header Columns:");
    // 1.5 is refused here, though the decimal prompts would cut it to 1.
    row("onSetFirstRowIndexPromptReceived", "1.5", "Must be a whole number.", "First Row Index:");
    // An empty answer is refused, not read as 0.
    row("onSetFirstColIndexPromptReceived", "", "Must be a whole number.", "First Column Index:");
    row("onSetMinNumTableRowsPromptReceived", "0", one_or_more, "Minimum Number of Table Rows:");
    row("onSetMinNumTableColsPromptReceived", "-2", one_or_more, "Minimum Number of Table Columns:");
    row("onSetNumBufferRowsPromptReceived", "-1", zero_or_more, "Number of Buffer Rows:");
    row("onSetNumBufferColsPromptReceived", "b", zero_or_more, "Number of Buffer Columns:");
    row("onSetMinFileSizeReadOnlyQueryReceived", "-1", zero_or_more,
        "Min File Size (MB) to Launch a Read Only Mode Query:");
    row("onSetDefaultRowHeightPromptReceived", "0", "Invalid row height. Enter a value greater than 0.");
    // 0.9 is cut to 0 before the check, so it fails although it is greater than 0 as typed.
    row("onSetDefaultColumnWidthPromptReceived", "0.9", "Invalid column width. Enter a value greater than 0.");
    row("onSetMaxRowHeightPromptReceived", "-4", "Invalid maximum row height. Enter a value greater than 0.");
    row("onSetMaxColWidthPromptReceived", "inf", "Invalid maximum column width. Enter a value greater than 0.");
}

void TestSettingPrompts::rejections()
{
    QFETCH(QByteArray, slot);
    // Hides the answer() helper within this function, which hands over the text directly and types
    // nothing.
    QFETCH(QString, answer);
    QFETCH(QString, message);
    QFETCH(QString, asked_again);

    SettingPromptsFixture f;
    QVERIFY(f.ready());
    QByteArray const file_before = readSettingsFile();
    Settings const table_before = f.table->getSettings(false);
    MessageRecorder recorder;
    bool result = true;
    // The slot runs within the call, so its return value and the messages are there on the next
    // line. The argument type is part of the lookup: a slot that takes no QString would not be
    // found.
    QVERIFY(QMetaObject::invokeMethod(&f.window, slot.constData(), Qt::DirectConnection, Q_RETURN_ARG(bool, result),
                                      Q_ARG(QString, answer)));
    QCOMPARE(recorder.messages, QStringList {message});
    // A question posed again answers for the slot: true; an end is false.
    QCOMPARE(result, !asked_again.isEmpty());
    // No launcher was open before the call, so a title seen here can only come from the question
    // being posed again.
    QCOMPARE(f.launcherTitle(), asked_again.isEmpty() ? QStringLiteral("(none)") : asked_again);
    QCOMPARE(readSettingsFile(), file_before);
    // These are the six settings the prompts store in the table. Each is checked for every slot,
    // so a refused text that reached a neighbouring setting shows too.
    for (SettingType type : {SettingType::HEADER_ROWS, SettingType::HEADER_COLUMNS, SettingType::FIRST_ROW_INDEX,
                             SettingType::FIRST_COLUMN_INDEX, SettingType::MAX_ROW_HEIGHT_FOR_AUTO_FIT,
                             SettingType::MAX_COLUMN_WIDTH_FOR_AUTO_FIT})
        QCOMPARE(f.table->getSettings(false).convertValueToStringForFile(type),
                 table_before.convertValueToStringForFile(type));
}

// A theme added at run time must be offered, found by a few typed letters and written to the file
// by its name, just like a built-in one.
void TestSettingPrompts::userThemeIsStoredByName()
{
    SettingPromptsFixture f;
    QVERIFY(f.ready());
    // Works on a copy that is put back with setTheme(). It has to happen before the prompt, which
    // builds its list from the themes known at that time.
    Theme theme = f.window.settings.getTheme();
    theme.addOrReplaceTheme(QStringLiteral("Sunrise"), {{QStringLiteral("text"), {QStringLiteral("#102030")}}});
    f.window.settings.setTheme(theme);
    QVERIFY(f.window.onSetThemePrompt());
    QStringList offered;
    for (OptionWidget const* row : access(f.window).launcher()->getOptionList()->getRows())
        offered << row->getText();
    // The added theme follows the five built-in ones, and the order is part of the check.
    QCOMPARE(offered, (QStringList {"Dark", "Light", "Dracula", "Solarized Dark", "Solarized Light", "Sunrise"}));
    answer(f.window, QStringLiteral("sunr"));
    QCOMPARE(f.window.settings.getTheme().name, QStringLiteral("Sunrise"));
    QCOMPARE(fileUserValue(QStringLiteral("Theme")), QStringLiteral("Sunrise"));
    // The theme keeps knowing the user themes.
    QCOMPARE(f.window.settings.getTheme().getNamesList().back(), QStringLiteral("Sunrise"));
}

// The installed fonts differ from machine to machine, so the expected values are taken from the
// same font database, and a machine without fonts takes a path of its own.
void TestSettingPrompts::fontAnswer()
{
    SettingPromptsFixture f;
    QVERIFY(f.ready());
    QStringList const families = QFontDatabase::families();
    QVERIFY(f.window.onSetFontPrompt());
    // The font list keeps the launcher's first height.
    QCOMPARE(access(f.window).launcher()->height(), 350);
    if (families.isEmpty()) {
        // No fonts: no list, and the typed text is the answer.
        QVERIFY(!access(f.window).launcher()->getOptionList());
        answer(f.window, QStringLiteral("Typed Sans"));
        QCOMPARE(f.window.settings.getFont().family(), QStringLiteral("Typed Sans"));
        return;
    }
    // An equal count shows that each family has its row. The cast matches the list's int with Qt's
    // size type.
    QCOMPARE(access(f.window).launcher()->getOptionList()->getRowCount(), int(families.size()));
    // Typed in full, the first family ranks first: no other scores higher,
    // and ties keep the given order.
    answer(f.window, families.first());
    QCOMPARE(f.window.settings.getFont().family(), families.first());
    // The first family may happen to be the default font, and then the cell must be empty; the
    // helper covers both cases.
    QCOMPARE(fileUserValue(QStringLiteral("Font")), expectedFileValue(f.window.settings, SettingType::FONT));

    // Nothing matches: a font of no family is stored.
    QVERIFY(f.window.onSetFontPrompt());
    // Relies on no installed family matching these letters. Unlike the theme list, the font list
    // has no fixed fallback.
    answer(f.window, QStringLiteral("qqqqzzzz"));
    QCOMPARE(f.window.settings.getFont().family(), QString());
}

// Follows one value along its path: the answer goes into the window's settings and the file, and
// only reading the file again carries it to the table.
void TestSettingPrompts::globalSettingsReachTheWidgetsThroughTheFile()
{
    SettingPromptsFixture f;
    QVERIFY(f.ready());
    QVERIFY(f.window.onSetDefaultRowHeightPrompt());
    answer(f.window, QStringLiteral("40"));
    QCOMPARE(f.window.settings.getValueInt(SettingType::DEFAULT_ROW_HEIGHT), 40);
    QCOMPARE(fileUserValue(QStringLiteral("Default Row Height")), QStringLiteral("40"));
    QCOMPARE(f.table->getSettings(false).getValueInt(SettingType::DEFAULT_ROW_HEIGHT), 24);

    // What the preference watcher does once it sees the write.
    f.window.onPreferenceChanged(Utilities::getSettingsFilepath());
    // The table went from 24 to 40 through the file alone, as nothing else was set since the check
    // above.
    QCOMPARE(f.table->getSettings(false).getValueInt(SettingType::DEFAULT_ROW_HEIGHT), 40);
}

// Covers a prompt of two steps: choosing from the list, going back to it, and typing a domain of
// one's own.
void TestSettingPrompts::customSearchEngine()
{
    SettingPromptsFixture f;
    QVERIFY(f.ready());
    MainWindow& window = f.window;
    QString const list_title = QStringLiteral("Select a Search Engine Domain:");
    QVERIFY(window.onSetSearchEnginePrompt());
    // Belongs to the launcher now open, so it is used only until the first answer below.
    OptionListWidget const* list = access(window).launcher()->getOptionList();
    QStringList offered;
    for (OptionWidget const* row : list->getRows())
        offered << row->getText();
    // The custom entry stands first, before the known domains, which is why an empty answer will
    // choose it.
    QCOMPARE(offered, QStringList {QStringLiteral("Enter Custom Domain")} + Utilities::getSearchEngineOptions());
    QVERIFY(list->getRows().front()->getDescription().startsWith(QStringLiteral("Example: ")));
    // Every row has room for a description, as the first option has one.
    QVERIFY(list->getRows().back()->getDescriptionHeight() > 0);
    // No height fitting: the list keeps the launcher's first height.
    QCOMPARE(access(window).launcher()->height(), 350);

    // The custom step, under the recorded row.
    answer(window, QString());
    // With nothing typed the first row is taken, and that is the custom entry.
    QCOMPARE(f.launcherTitle(), QStringLiteral("Enter Custom Search Engine Domain:"));
    // The command goes on, so the first step is recorded and can be returned to. A listed domain
    // would have ended the command without a row.
    QCOMPARE(rowTexts(window), QStringList {list_title + QStringLiteral(" | Enter Custom Domain")});
    QString const description = access(window).launcher()->getDescriptionLabel()->text();
    QCOMPARE(description.count(QStringLiteral("<br>")), 3);
    // The launcher supplies its own opening tag for bold text. A plain one anywhere in the
    // description means that tag was bypassed.
    QVERIFY(description.contains(access(window).launcher()->getBoldTag() + QStringLiteral("/search?q=</b>")));
    QVERIFY(!description.contains(QStringLiteral("<b>")));

    // Going back poses the list again.
    processDeferredDeletes();
    // The press makes this row go away, so it is held by a pointer that turns null when the widget
    // is destroyed.
    QPointer<PrevOptionWidget> row = access(window).current_pane_view()->getPrevOptions().front();
    QTest::mousePress(row.data(), Qt::LeftButton);
    QCOMPARE(f.launcherTitle(), list_title);
    QVERIFY(access(window).current_pane_view()->getPrevOptions().empty());
    // The row leaves the pane's list at once but is destroyed later, so this waits while events
    // are processed.
    QTRY_VERIFY(!row);

    // The typed domain is stored as typed.
    answer(window, QStringLiteral("custom"));
    QCOMPARE(f.launcherTitle(), QStringLiteral("Enter Custom Search Engine Domain:"));
    answer(window, QStringLiteral(" Find.Example.org/?s= "));
    // Neither the blanks at both ends nor the capital letters are touched, and the next line shows
    // that they survive writing and reading the file.
    QCOMPARE(window.settings.getValueString(SettingType::SEARCH_ENGINE), QStringLiteral(" Find.Example.org/?s= "));
    QCOMPARE(fileUserValue(QStringLiteral("Search Engine")), QStringLiteral(" Find.Example.org/?s= "));
    // The last answer ends the command, and the recorded first step goes with it.
    QVERIFY(access(window).current_pane_view()->getPrevOptions().empty());
    processDeferredDeletes();
    QCOMPARE(access(window).launcher(), nullptr);
}

// The same two steps for maps. Here the custom entry is chosen by typing part of its name, where
// the search engine test also leaves the text empty.
void TestSettingPrompts::customOnlineMap()
{
    SettingPromptsFixture f;
    QVERIFY(f.ready());
    MainWindow& window = f.window;
    QVERIFY(window.onSetOnlineMapPrompt());
    QStringList offered;
    for (OptionWidget const* row : access(window).launcher()->getOptionList()->getRows())
        offered << row->getText();
    QCOMPARE(offered, QStringList {QStringLiteral("Enter Custom Domain")} + Utilities::getOnlineMapOptions());
    answer(window, QStringLiteral("enter"));
    QCOMPARE(f.launcherTitle(), QStringLiteral("Enter Custom Map Domain:"));
    // The recorded title is that of the list, the launcher's title that of the second question.
    QCOMPARE(rowTexts(window), QStringList {QStringLiteral("Select a Map Domain: | Enter Custom Domain")});
    answer(window, QStringLiteral("maps.example.org"));
    QCOMPARE(window.settings.getValueString(SettingType::ONLINE_MAP), QStringLiteral("maps.example.org"));
    QCOMPARE(fileUserValue(QStringLiteral("Online Map")), QStringLiteral("maps.example.org"));
    QVERIFY(access(window).current_pane_view()->getPrevOptions().empty());
}

// Makes the application object and runs the class. The include below is needed because a class
// with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestSettingPrompts)
#include "tst_settingprompts.moc"
