/*
 * Drives the main window's format prompts in two ways: by typing into the launcher that a prompt
 * method opens, or by handing an answer straight to the matching "Received" handler. init() gives
 * each test a fresh folder and a shown window, and most tests then open a small semicolon file in
 * that folder. The results are read back from the table's delimiters, encoding, cells and undo
 * stack. An accepted save setting must leave one undo step, while a reload answer changes how the
 * file itself is read. Tests about message boxes keep a SaveTest::BoxAnswers alive and look at the
 * texts it gathered.
 */
#include <memory>

#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QUndoStack>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include "coremetatypes.h"
#include "encodings.h"
#include "filemetadatawidget.h"
#include "launcher.h"
#include "optionlistwidget.h"
#include "optionwidget.h"
#include "savetestutil.h"
#include "windowtestaccess.h"
#include "windowtestutil.h"

// The prompts that reload the current table's file with another delimiter,
// encoding or parsing standard, set the save options, and copy an encoding's
// name: what each answer does to the table, and that unknown answers change
// nothing.

namespace {

// Sends real key events, so the launcher sees the answer one character at a time, and an empty
// text sends just Return. QVERIFY leaves only this helper: with no launcher open the failure is
// recorded, but the calling test runs on.
void typeAnswer(MainWindow& window, QString const& text)
{
    QVERIFY(access(window).launcher());
    QTest::keyClicks(access(window).launcher()->getPromptEditor(), text);
    QTest::keyClick(access(window).launcher()->getPromptEditor(), Qt::Key_Return);
}

// Gives the row texts in their shown order. The list is empty both when no launcher is open and
// when the launcher has no option list, as in the delimiter prompt, so a caller's comparison fails
// instead of following a null pointer.
QStringList offeredTexts(MainWindow const& window)
{
    QStringList texts;
    if (access(window).launcher() && access(window).launcher()->getOptionList()) {
        for (OptionWidget const* row : access(window).launcher()->getOptionList()->getRows())
            texts << row->getText();
    }
    return texts;
}

// Row and column count from zero: in a file "a;b;c" read with ";", cell (0, 1) is "b".
QString modelText(TableView* view, int row, int col)
{
    TableModel* model = view->getModel();
    return model->data(model->index(row, col), Qt::DisplayRole).toString();
}

} // namespace

class TestFormatPrompts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(WindowTest::useTestAppData()); }
    void init();
    void cleanup();

    void delimiterAnswers_data();
    void delimiterAnswers();
    void emptyReloadAnswerPutsEachLineInColumnZero();
    void unchangedReloadAsksNothing();
    void autoDelimiterWithoutFileIsComma();
    void autoSaveDelimiterIsWritten();
    void delimiterStep();
    void reloadUtf16SettlesByteOrder();
    void saveUtf16StaysOpen();
    void unknownEncodingChangesNothing();
    void refusedSaveEncodingIsReported_data();
    void refusedSaveEncodingIsReported();
    void lineEndingAnswers_data();
    void lineEndingAnswers();
    void parsingStandardAnswers_data();
    void parsingStandardAnswers();
    void optionLists();
    void listCharacterEncodings();

private:
    // Usable only between init() and cleanup(), since dir is null outside them.
    QString path(QString const& name) const { return dir->filePath(name); }
    // A table of "a;b;c" lines, read with ";".
    TableView* openSemicolonFile();

    std::unique_ptr<QTemporaryDir> dir;
    // Turns null by itself if the window is deleted elsewhere, so the delete in cleanup() cannot
    // hit the same window twice.
    QPointer<MainWindow> window;
};

// Runs before every test function and every data row, so no row sees the table or undo steps of
// the one before it.
void TestFormatPrompts::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    window = new MainWindow;
    // Must be set before a file is opened: openSemicolonFile() counts on .csv files being split at
    // ";".
    access(*window).user_extensions() = {
        ExtensionData(QStringLiteral("csv"), QStringLiteral(";"), QStringLiteral(";"))};
    window->resize(900, 600);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.data()));
}

// Runs after a failed test too, so an answerer that was left installed does not reach the next
// one. The window is deleted before the folder, which keeps its open files in place while it is
// torn down.
void TestFormatPrompts::cleanup()
{
    MsgBox::setAnswerer({});
    delete window.data();
    dir.reset();
}

// Returns null when the file cannot be written or opened, so callers check the result first.
// QVERIFY is not usable here because it needs a function that returns void.
TableView* TestFormatPrompts::openSemicolonFile()
{
    QString const file = path(QStringLiteral("semi.csv"));
    if (!SaveTest::writeFile(file, "a;b;c\n1;2;3\n") || !window->openFiles({file}))
        return nullptr;
    return access(*window).current_table_view();
}

// The second column is the delimiter that a reload must store, where an empty string means that
// cells are not split at all. Names are expected to match in more than one spelling, as "TAB" and
// "Tab" show, and blanks around an answer are dropped.
void TestFormatPrompts::delimiterAnswers_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("delimiter");
    QTest::newRow("TAB") << "TAB"
                         << "\t";
    // Two typed characters, a backslash and a T, not a tab character.
    QTest::newRow("\\T") << "\\T"
                         << "\t";
    QTest::newRow("Tab") << "Tab"
                         << "\t";
    QTest::newRow("Space") << "Space"
                           << " ";
    QTest::newRow("\\S") << "\\S"
                         << " ";
    QTest::newRow("Unit Separator") << "Unit Separator"
                                    << "\x1F";
    QTest::newRow("NONE") << "NONE"
                          << "";
    QTest::newRow("(none)") << "(none)"
                            << "";
    QTest::newRow("semicolon between spaces") << " ; "
                                              << ";";
    // A lone space is itself the delimiter, while two spaces in the next row count as an empty
    // answer. Trimming every answer alike would break this row.
    QTest::newRow("one space") << " "
                               << " ";
    QTest::newRow("two spaces") << "  "
                                << "";
    QTest::newRow("two colons") << "::"
                                << "::";
    QTest::newRow("empty") << ""
                           << "";
    // Detected in the file: the file's semicolons.
    QTest::newRow("(auto)") << "(auto)"
                            << ";";
    QTest::newRow("(AUTO) spaced") << " (AUTO) "
                                   << ";";
    // Text that matches no name is taken literally, with its case and its full length.
    QTest::newRow("kept as typed") << "Xy"
                                   << "Xy";
}

// Puts one answer through both prompts. They differ for an empty result: "NONE" leaves ";" as the
// save delimiter, but a reload stores the empty string for both opening and saving.
void TestFormatPrompts::delimiterAnswers()
{
    QFETCH(QString, typed);
    QFETCH(QString, delimiter);
    TableView* table = openSemicolonFile();
    QVERIFY(table);
    SaveTest::BoxAnswers boxes;

    // Save: one undo step, the file is read as before.
    QVERIFY(window->onSetDelimiterForFileSavePrompt());
    QCOMPARE(access(*window).launcher()->getTitleLabel()->text(), QStringLiteral("Set Delimiter:"));
    typeAnswer(*window, typed);
    // The view saves with the file's own delimiter rather than joining cells
    // with nothing.
    QCOMPARE(table->getSaveDelimiter(), delimiter.isEmpty() ? QStringLiteral(";") : delimiter);
    QCOMPARE(table->getOpenDelimiter(), QStringLiteral(";"));
    // The step is expected even when the value ends up the same, as with " ; " on this file, whose
    // save delimiter is ";" already.
    QCOMPARE(table->getUndoStack()->count(), 1);
    // Undoing brings back ";" for the reload half, and puts the stack back at its starting point,
    // so the reload is expected to go ahead without a message box.
    table->getUndoStack()->undo();
    QCOMPARE(table->getSaveDelimiter(), QStringLiteral(";"));

    // Reload: the file is read again with the delimiter.
    QVERIFY(window->onReloadFileWithDelimiterPrompt());
    typeAnswer(*window, typed);
    QCOMPARE(table->getOpenDelimiter(), delimiter);
    QCOMPARE(table->getSaveDelimiter(), delimiter);
    QVERIFY(boxes.texts.isEmpty());
}

void TestFormatPrompts::emptyReloadAnswerPutsEachLineInColumnZero()
{
    TableView* table = openSemicolonFile();
    QVERIFY(table);
    // Shows that the file was split before the reload, so the single column found afterwards is
    // the work of the empty answer.
    QCOMPARE(modelText(table, 0, 1), QStringLiteral("b"));
    QVERIFY(window->onReloadFileWithDelimiterPrompt());
    typeAnswer(*window, QString());
    QCOMPARE(table->getOpenDelimiter(), QString());
    QCOMPARE(modelText(table, 0, 0), QStringLiteral("a;b;c"));
    QCOMPARE(modelText(table, 1, 0), QStringLiteral("1;2;3"));
    QCOMPARE(table->getModel()->tableData.numRawCols(false), 1);
}

// Each answer names a setting the table already has. It counts as accepted, yet the file must not
// be read again: a reread would replace "edited" with the "a" from the file.
void TestFormatPrompts::unchangedReloadAsksNothing()
{
    TableView* table = openSemicolonFile();
    QVERIFY(table);
    SaveTest::editCell(table, 0, 0, QStringLiteral("edited"));
    SaveTest::BoxAnswers boxes;
    QVERIFY(window->onReloadFileWithDelimiterPromptReceived(QStringLiteral(";")));
    QVERIFY(window->onReloadFileWithEncodingPromptReceived(QStringLiteral("UTF-8")));
    QVERIFY(window->onReloadFileWithParsingStandardPromptReceived(QStringLiteral("RFC 4180")));
    QVERIFY(boxes.texts.isEmpty());
    QCOMPARE(modelText(table, 0, 0), QStringLiteral("edited"));
    QCOMPARE(table->getUndoStack()->count(), 1);
}

// With no file there is nothing to detect a delimiter from. The result is "," even though init()
// registered ";" for csv, so the extension setting plays no part here.
void TestFormatPrompts::autoDelimiterWithoutFileIsComma()
{
    TableView* table = access(*window).current_table_view();
    QVERIFY(table);
    QVERIFY(MainWindow::filepathOfTable(table).isEmpty());
    QVERIFY(window->onSetDelimiterForFileSavePromptReceived(QStringLiteral("(auto)")));
    QCOMPARE(table->getSaveDelimiter(), QStringLiteral(","));
}

void TestFormatPrompts::autoSaveDelimiterIsWritten()
{
    // A file read with "," whose detected delimiter is "|": the save writes
    // the cells joined with it, never with nothing.
    QString const file = path(QStringLiteral("bars.csv"));
    QVERIFY(SaveTest::writeFile(file, "a,b|c|d\n1,2|3|4\n"));
    // Replaces the ";" entry from init() before the file is opened. Split at ",", the first line
    // gives the two cells "a" and "b|c|d".
    access(*window).user_extensions() = {
        ExtensionData(QStringLiteral("csv"), QStringLiteral(","), QStringLiteral(","))};
    QVERIFY(window->openFiles({file}));
    TableView* table = access(*window).current_table_view();
    QCOMPARE(modelText(table, 0, 1), QStringLiteral("b|c|d"));
    QVERIFY(window->onSetDelimiterForFileSavePromptReceived(QStringLiteral("(auto)")));
    QCOMPARE(table->getSaveDelimiter(), QStringLiteral("|"));
    SaveTest::BoxAnswers boxes;
    QVERIFY(window->saveFile(table));
    // The second cell contains the new delimiter, so it has to be quoted: "a" and "b|c|d" become
    // a|"b|c|d". Without the quotes the line would read back as four cells.
    QCOMPARE(SaveTest::readFile(file), QByteArray("a|\"b|c|d\"\n1|\"2|3|4\"\n"));
}

// Works on the empty table the window starts with. The delimiter is free text, so this launcher
// has a description but no option list.
void TestFormatPrompts::delimiterStep()
{
    QVERIFY(window->onReloadFileWithDelimiterPrompt());
    Launcher* launcher = access(*window).launcher();
    QVERIFY(launcher);
    QVERIFY(!launcher->getOptionList());
    QCOMPARE(launcher->getPromptEditor()->text(), QString());
    QString const description = launcher->getDescriptionLabel()->text();
    QVERIFY(description.contains(QStringLiteral("The delimiter can be one or more characters.")));
    QVERIFY(description.contains(QStringLiteral("For no delimiter, press enter. All data will show in column 0.")));
    // Looks for a backslash followed by a letter, as the user would type it, not for a real tab.
    QVERIFY(description.contains(QStringLiteral("\\t")));
    QVERIFY(description.contains(QStringLiteral("\\s")));
    // The answer closes the step and records no row.
    typeAnswer(*window, QStringLiteral(","));
    QVERIFY(access(*window).current_pane_view()->getPrevOptions().empty());
}

void TestFormatPrompts::reloadUtf16SettlesByteOrder()
{
    QString const text = QStringLiteral("a,b\n1,2\n");
    // Copies the text's 16-bit units as they lie in memory, with no byte order mark: 8 characters
    // give 16 bytes. The order is that of the machine, so the little-endian result expected below
    // holds on a little-endian one.
    QByteArray const bytes(reinterpret_cast<char const*>(text.utf16()), text.size() * 2);
    QString const file = path(QStringLiteral("wide.csv"));
    QVERIFY(SaveTest::writeFile(file, bytes));
    access(*window).user_extensions() = {
        ExtensionData(QStringLiteral("csv"), QStringLiteral(","), QStringLiteral(","))};
    QVERIFY(window->openFiles({file}));
    TableView* table = access(*window).current_table_view();
    QCOMPARE(table->getEncoding(), EncodingType::UTF_8);

    QVERIFY(window->onReloadFileWithEncodingPrompt());
    QVERIFY(window->onReloadFileWithEncodingPromptReceived(QStringLiteral("UTF-16")));
    // "UTF-16" names no byte order, so the reload has to settle one from the file's bytes and
    // store that more exact encoding.
    QCOMPARE(table->getEncoding(), EncodingType::UTF_16_DETECTED_LE);
    QCOMPARE(modelText(table, 0, 0), QStringLiteral("a"));
    QCOMPARE(modelText(table, 1, 1), QStringLiteral("2"));
}

// Choosing a save encoding reads no bytes, so there is no byte order to detect and the table keeps
// the plain UTF_16 value, unlike after a reload.
void TestFormatPrompts::saveUtf16StaysOpen()
{
    TableView* table = openSemicolonFile();
    QVERIFY(table);
    QVERIFY(window->onSetEncodingForFileSavePromptReceived(QStringLiteral("UTF-16")));
    QCOMPARE(table->getEncoding(), EncodingType::UTF_16);
    QCOMPARE(table->getUndoStack()->count(), 1);
    table->getUndoStack()->undo();
    QCOMPARE(table->getEncoding(), EncodingType::UTF_8);
}

void TestFormatPrompts::unknownEncodingChangesNothing()
{
    TableView* table = openSemicolonFile();
    QVERIFY(table);
    SaveTest::BoxAnswers boxes;
    // Covers an empty answer and a name that is no encoding. Both handlers must return false and
    // stay silent, so the four calls together leave no undo step.
    for (QString const& answer : {QString(), QStringLiteral("Klingon")}) {
        QVERIFY(!window->onReloadFileWithEncodingPromptReceived(answer));
        QVERIFY(!window->onSetEncodingForFileSavePromptReceived(answer));
    }
    QCOMPARE(table->getEncoding(), EncodingType::UTF_8);
    QCOMPARE(table->getUndoStack()->count(), 0);
    QVERIFY(boxes.texts.isEmpty());
}

// Storage refuses an encoding that cannot hold every cell: the user reads its
// reason in a message box, and the table keeps its encoding, its undo stack
// and its saved state.
void TestFormatPrompts::refusedSaveEncodingIsReported_data()
{
    // The same refusal is reached by two routes: the prompt's handler and the signal of the
    // metadata panel.
    QTest::addColumn<bool>("from_panel");
    QTest::newRow("prompt") << false;
    QTest::newRow("metadata panel") << true;
}

void TestFormatPrompts::refusedSaveEncodingIsReported()
{
    QFETCH(bool, from_panel);
    QString const file = path(QStringLiteral("cyrillic.csv"));
    // The second cell holds five Cyrillic letters, written as ten UTF-8 bytes. ISO 8859-1 has none
    // of them, while ISO 8859-5, used further down, has them all.
    QVERIFY(SaveTest::writeFile(file, "a;\xd0\x96\xd0\xb8\xd0\xb7\xd0\xbd\xd1\x8c\n1;2\n"));
    QVERIFY(window->openFiles({file}));
    TableView* table = access(*window).current_table_view();
    QVERIFY(table);
    QCOMPARE(table->getEncoding(), EncodingType::UTF_8);
    QVERIFY(table->getUndoStack()->isClean());

    SaveTest::BoxAnswers boxes;
    // A signal hands back no result, so the panel route is judged by the message and the table's
    // state alone, while the prompt route must also return false.
    if (from_panel)
        emit access(*window).file_metadata_widget()->encodingSavedChangedSignal(EncodingType::ISO_8859_1);
    else
        QVERIFY(!window->onSetEncodingForFileSavePromptReceived(QStringLiteral("ISO 8859-1")));

    QCOMPARE(boxes.texts.size(), 1);
    // The message counts from one: model cell (0, 1) is reported as row 1, column 2.
    QVERIFY2(boxes.texts.first().contains(QStringLiteral("row 1, column 2")), qPrintable(boxes.texts.first()));
    QVERIFY(boxes.texts.first().endsWith(QStringLiteral("the encoding was not changed.")));
    QCOMPARE(table->getEncoding(), EncodingType::UTF_8);
    QCOMPARE(table->getUndoStack()->count(), 0);
    QVERIFY(table->getUndoStack()->isClean());
    QCOMPARE(modelText(table, 0, 1), QString::fromUtf8("\xd0\x96\xd0\xb8\xd0\xb7\xd0\xbd\xd1\x8c"));

    // An encoding that holds every cell is still taken as one undo step.
    boxes.texts.clear();
    QVERIFY(window->onSetEncodingForFileSavePromptReceived(QStringLiteral("ISO 8859-5")));
    QVERIFY(boxes.texts.isEmpty());
    QCOMPARE(table->getEncoding(), EncodingType::ISO_8859_5);
    QCOMPARE(table->getUndoStack()->count(), 1);
    QCOMPARE(modelText(table, 0, 1), QString::fromUtf8("\xd0\x96\xd0\xb8\xd0\xb7\xd0\xbd\xd1\x8c"));
}

// For refused answers the third column repeats WINDOWS, the value the test starts from. The
// "(platform)" row expects LF, so it fits platforms whose own line ending is LF.
void TestFormatPrompts::lineEndingAnswers_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<LineEndingType>("line_ending");
    QTest::newRow("(platform)") << "(platform)" << true << LineEndingType::UNIX;
    QTest::newRow("CR LF") << "Windows (CR LF)" << true << LineEndingType::WINDOWS;
    QTest::newRow("LF") << "Mac/Linux (LF)" << true << LineEndingType::UNIX;
    QTest::newRow("record separator") << "Record Separator" << true << LineEndingType::RECORD_SEPARATOR;
    QTest::newRow("no option matched") << "" << false << LineEndingType::WINDOWS;
    QTest::newRow("unknown") << "Teletype" << false << LineEndingType::WINDOWS;
}

void TestFormatPrompts::lineEndingAnswers()
{
    QFETCH(QString, answer);
    QFETCH(bool, accepted);
    QFETCH(LineEndingType, line_ending);
    TableView* table = openSemicolonFile();
    QVERIFY(table);
    // Start from CR LF so that every accepted answer but one changes it.
    table->setLineEnding(LineEndingType::WINDOWS, false);
    QCOMPARE(window->onSetLineEndingForFileSavePromptReceived(answer), accepted);
    QCOMPARE(table->getLineEnding(), line_ending);
    // Setting the starting value with false must add no undo step, or a refused answer could not
    // leave zero. "Windows (CR LF)" still counts one, though the table already has that ending.
    QCOMPARE(table->getUndoStack()->count(), accepted ? 1 : 0);
}

// Names must match exactly: "all quotes" is refused because of its case. Refused rows expect
// RFC_4180, the standard a newly opened table has.
void TestFormatPrompts::parsingStandardAnswers_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<ParsingStandard>("standard");
    QTest::newRow("RFC 4180") << "RFC 4180" << true << ParsingStandard::RFC_4180;
    QTest::newRow("Delimiter Only") << "Delimiter Only" << true << ParsingStandard::DELIMITER_ONLY;
    QTest::newRow("All Quotes") << "All Quotes" << true << ParsingStandard::ALL_QUOTES;
    QTest::newRow("Sparse Quotes") << "Sparse Quotes" << true << ParsingStandard::SPARSE_QUOTES;
    QTest::newRow("other case") << "all quotes" << false << ParsingStandard::RFC_4180;
    QTest::newRow("not offered") << "ASCII Separated Values" << false << ParsingStandard::RFC_4180;
    QTest::newRow("no option matched") << "" << false << ParsingStandard::RFC_4180;
}

void TestFormatPrompts::parsingStandardAnswers()
{
    QFETCH(QString, answer);
    QFETCH(bool, accepted);
    QFETCH(ParsingStandard, standard);
    TableView* table = openSemicolonFile();
    QVERIFY(table);
    QCOMPARE(window->onSetParsingStandardForFileSavePromptReceived(answer), accepted);
    QCOMPARE(table->getParsingStandard(), standard);
    QCOMPARE(table->getUndoStack()->count(), accepted ? 1 : 0);
    // Back to a freshly opened state before the reload half. If "All Quotes" stayed set from the
    // save half, the comparison after the reload would hold even if the reload did nothing.
    table->getUndoStack()->clear();
    table->setParsingStandard(ParsingStandard::RFC_4180, false);

    SaveTest::BoxAnswers boxes;
    QCOMPARE(window->onReloadFileWithParsingStandardPromptReceived(answer), accepted);
    QCOMPARE(table->getParsingStandard(), standard);
    QVERIFY(boxes.texts.isEmpty());
}

// The prompts are opened one after another without being answered. The launcher is therefore
// fetched anew for each check, as every prompt puts up its own title and options.
void TestFormatPrompts::optionLists()
{
    QList<QString> const standards {"RFC 4180", "Delimiter Only", "All Quotes", "Sparse Quotes"};
    QVERIFY(window->onReloadFileWithParsingStandardPrompt());
    QCOMPARE(access(*window).launcher()->getTitleLabel()->text(), QStringLiteral("Select a Parsing Option:"));
    QCOMPARE(offeredTexts(*window), standards);
    QVERIFY(window->onSetParsingStandardForFileSavePrompt());
    QCOMPARE(offeredTexts(*window), standards);

    QVERIFY(window->onSetLineEndingForFileSavePrompt());
    QCOMPARE(access(*window).launcher()->getTitleLabel()->text(), QStringLiteral("Set Line Ending:"));
    QCOMPARE(offeredTexts(*window),
             (QStringList {"(platform)", "Windows (CR LF)", "Mac/Linux (LF)", "Record Separator"}));

    // Both encoding prompts must offer the same list. QPointer converts to a plain MainWindow
    // pointer, which is what lets ->* call the member function.
    for (auto builder : {&MainWindow::onReloadFileWithEncodingPrompt, &MainWindow::onSetEncodingForFileSavePrompt}) {
        QVERIFY((window->*builder)());
        QCOMPARE(access(*window).launcher()->getTitleLabel()->text(), QStringLiteral("Set Encoding:"));
        QStringList const offered = offeredTexts(*window);
        // The count and both ends are written out because the comparison with getEncodingOptions()
        // alone would not notice an entry dropped from that shared list.
        QCOMPARE(offered.size(), 40);
        QCOMPARE(offered.front(), QStringLiteral("UTF-8"));
        QCOMPARE(offered.back(), QStringLiteral("KOI8-R (Russian)"));
        QCOMPARE(offered, Utilities::getEncodingOptions());
    }
}

void TestFormatPrompts::listCharacterEncodings()
{
    // The test platform's clipboard lives in this process.
    QClipboard* clipboard = QGuiApplication::clipboard();
    // A known text, so that the later comparison cannot pass on something already in the
    // clipboard.
    clipboard->setText(QStringLiteral("before"));
    QVERIFY(window->onListCharacterEncodingsPrompt());
    QCOMPARE(access(*window).launcher()->getTitleLabel()->text(), QStringLiteral("Character Encodings:"));
    QCOMPARE(access(*window).launcher()->getDescriptionLabel()->text(),
             QStringLiteral("Select one to copy to the clipboard."));
    QCOMPARE(offeredTexts(*window).size(), 40);
    // The full name is typed, then Return takes the matching row and its text is copied. That
    // leaves a non-empty clipboard for the second half to clear.
    typeAnswer(*window, QStringLiteral("ISO 8859-7 (Latin/Greek)"));
    QCOMPARE(clipboard->text(), QStringLiteral("ISO 8859-7 (Latin/Greek)"));

    // Enter with no matching option empties the clipboard.
    QVERIFY(window->onListCharacterEncodingsPrompt());
    typeAnswer(*window, QStringLiteral("zzzzqqq"));
    QCOMPARE(clipboard->text(), QString());
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestFormatPrompts)
#include "tst_formatprompts.moc"
