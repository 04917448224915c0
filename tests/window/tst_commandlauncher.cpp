/*
 * Drives a real MainWindow with Qt Test and compares the rows of its launcher with the window's
 * own command list. Small helpers copy those rows into plain values and look commands up by name,
 * so the tests compare strings and not widgets. Each run of a test works on a fresh window with
 * one active table, built by init() and deleted by cleanup(). Tests that need a launcher open it
 * by a direct call or by a mouse press on a status bar label, then read its rows or send it an
 * answer and watch the commands' QAction signals. What is offered depends on the window's context,
 * so table state is changed before the launcher under test is opened.
 */
#include <QtGui/QAction>
#include <QtGui/QUndoStack>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include "filterdata.h"
#include "launcher.h"
#include "optionlistwidget.h"
#include "optionwidget.h"
#include "prevoptionwidget.h"
#include "setting.h"
#include "windowtestaccess.h"
#include "windowtestutil.h"

// The command launcher and the status bar's lists of commands: what they
// offer and in which form, and which answer runs which command.

namespace CommandLauncherTest {

// A copy of one row's strings, so it can still be read once the launcher and its widgets are gone.
// A default one, with three empty strings, stands for a row that was not found.
struct Offered {
    QString text;
    QString primary_tag;
    QString secondary_tag;
};

// The options of the window's launcher, in the order given to it.
std::vector<Offered> offeredOptions(MainWindow const& window)
{
    std::vector<Offered> offered;
    // A window with no launcher gives the same empty result as a launcher with no rows. A test
    // that must tell the two apart checks the launcher pointer itself.
    if (!access(window).launcher() || !access(window).launcher()->getOptionList())
        return offered;
    for (OptionWidget const* row : access(window).launcher()->getOptionList()->getRows())
        offered.push_back({row->getText(), row->getPrimaryTag(), row->getSecondaryTag()});
    return offered;
}

// Keeps the order of the rows and any duplicates, so comparing the result with an expected list
// checks order and count as well as content.
QStringList launcherOptionTexts(MainWindow const& window)
{
    QStringList texts;
    for (Offered const& option : offeredOptions(window))
        texts << option.text;
    return texts;
}

// The text must match exactly, menu path included. A missing row comes back blank, so callers that
// expect an empty tag first compare the text; otherwise a missing row would pass.
Offered offeredNamed(MainWindow const& window, QString const& text)
{
    for (Offered const& option : offeredOptions(window)) {
        if (option.text == text)
            return option;
    }
    return {};
}

// Looks for the bare name, without the menu path. The pointer leads into the window's own list, so
// it is good only while that window lives and the list is unchanged. Null means that no command
// has the name.
Command const* commandNamed(MainWindow const& window, QString const& name)
{
    for (Command const& command : window.commands.command_list) {
        if (command.name == name)
            return &command;
    }
    return nullptr;
}

} // namespace CommandLauncherTest

using CommandLauncherTest::commandNamed;
using CommandLauncherTest::launcherOptionTexts;
using CommandLauncherTest::offeredNamed;
using CommandLauncherTest::offeredOptions;
using LauncherOffered = CommandLauncherTest::Offered;
using namespace WindowTest;

class TestCommandLauncher : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Qt Test calls a function ending in _data once, before the init() of the first row, so such a
    // function must not use window or table.
    void launcherName_data();
    void launcherName();
    void paletteOffersWhatTheContextAllows();
    void paletteTags();
    void openEditIsCommittedFirst();
    void answers_data();
    void answers();
    void statusBarLists_data();
    void statusBarLists();
    void filterListFollowsFilters();
    void readOnlyTable();

private:
    // Becomes null by itself when the window is destroyed, so a second delete in cleanup() would
    // do no harm.
    QPointer<MainWindow> window;
    // The table added by the last init(). cleanup() does not reset it, so it has a meaning only
    // between the two.
    TableView* table = nullptr;
};

void TestCommandLauncher::initTestCase()
{
    // When this check fails Qt Test runs none of the test functions, so no window is ever built
    // without the test's app data.
    QVERIFY(useTestAppData());
}

void TestCommandLauncher::init()
{
    window = new MainWindow;
    window->resize(900, 600);
    table = addTable(*window, 6, 4);
    window->setActiveTable(table);
}

void TestCommandLauncher::cleanup()
{
    // Deletes at once and not through the event loop, so the old window is gone before the next
    // init() builds another.
    delete window.data();
}

void TestCommandLauncher::launcherName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("launcher_name");
    // The expected form is the menu path with its levels joined by a slash, then a colon, a blank
    // and the bare name. A command without a menu keeps its bare name alone, with no colon.
    QTest::newRow("menu path") << "Move Row(s) Up"
                               << "Data/Move: Move Row(s) Up";
    QTest::newRow("mnemonic dropped") << "Remove Extraneous Rows and Columns"
                                      << "Data: Remove Extraneous Rows and Columns";
    QTest::newRow("no menu") << "Close All Files Except Current"
                             << "Close All Files Except Current";
    QTest::newRow("no menu, setting") << "Toggle Enable Check for Updates"
                                      << "Toggle Enable Check for Updates";
    QTest::newRow("no menu, long") << "Toggle Detect Imported File Type Upon Opening File"
                                   << "Toggle Detect Imported File Type Upon Opening File";
}

void TestCommandLauncher::launcherName()
{
    QFETCH(QString, name);
    QFETCH(QString, launcher_name);
    Command const* command = commandNamed(*window, name);
    // Ends the run here on an unknown name, before the pointer is dereferenced.
    QVERIFY2(command, qPrintable(name));
    QCOMPARE(window->makeCommandLauncherName(*command), launcher_name);

    // An answer names one command only.
    QSet<QString> names;
    for (Command const& each : window->commands.command_list)
        names.insert(window->makeCommandLauncherName(each));
    // The set drops duplicates, so the sizes agree only if every name is distinct: two commands
    // sharing a name would leave the set one short. The cast gives both sides the same type.
    QCOMPARE(names.size(), qsizetype(window->commands.command_list.size()));
}

// With one table and no editor: every command that the context enables and
// the launcher may show, in name order, and nothing else.
void TestCommandLauncher::paletteOffersWhatTheContextAllows()
{
    QVERIFY(window->commandCommandLauncher());
    QVERIFY(access(*window).launcher());
    QCOMPARE(access(*window).launcher()->getTitleLabel()->text(), QStringLiteral("Command:"));
    QStringList const texts = launcherOptionTexts(*window);
    // A lower bound on the rows, since the exact comparison further down would also succeed if
    // both lists were empty.
    QVERIFY2(texts.size() > 150, qPrintable(QString::number(texts.size())));

    QStringList expected;
    QStringList enabled_but_hidden;
    for (Command const& command : window->commands.command_list) {
        // The context set the actions' enabled state.
        bool const allowed = command.action && command.action->isEnabled();
        // Two sources must agree for every command: the enabled flag of its action, and a fresh
        // match against the present context. A command without an action counts as not allowed, so
        // it must not match the context either.
        QCOMPARE(allowed, command.matchesContext(access(*window).window_context()));
        // The expected list is filled in the order of command_list, so the comparison below also
        // ties the rows to that order.
        if (allowed && command.show_in_launcher)
            expected << window->makeCommandLauncherName(command);
        else if (allowed)
            enabled_but_hidden << command.name;
    }
    QCOMPARE(texts, expected);

    QStringList never {QStringLiteral("Tools: Command Launcher"), QStringLiteral("Edit/Find: Find All Matches"),
                       QStringLiteral("Edit/Find: Replace All Matches")};
    // Builds the full launcher names of the ten tab commands. The lookup result is dereferenced
    // directly, so all ten must exist in the command list.
    for (int tab = 1; tab <= 10; ++tab)
        never << window->makeCommandLauncherName(*commandNamed(*window, QStringLiteral("Switch to Tab %1").arg(tab)));
    for (QString const& text : never)
        QVERIFY2(!texts.contains(text), qPrintable(text));
    // The launcher's own command is enabled here, so it is show_in_launcher and not the context
    // that keeps it out of the rows.
    QVERIFY(enabled_but_hidden.contains(QStringLiteral("Command Launcher")));

    // Name order, whatever the menu paths.
    for (int i = 1; i < texts.size(); ++i) {
        // Each row's text is traced back to its command, which works because launcher names are
        // unique, as launcherName() checks.
        Command const* before = nullptr;
        Command const* after = nullptr;
        for (Command const& command : window->commands.command_list) {
            QString const name = window->makeCommandLauncherName(command);
            if (name == texts.at(i - 1))
                before = &command;
            if (name == texts.at(i))
                after = &command;
        }
        QVERIFY(before && after);
        // The arguments are swapped on purpose: the later row must not sort before the earlier
        // one, so two that rank as equal still pass. Checking neighbours is enough to prove the
        // order of the whole list.
        QVERIFY2(!sortCommandByName(*after, *before), qPrintable(texts.at(i)));
    }
    // A command the context disables: without filters nothing removes them.
    QVERIFY(!texts.contains(QStringLiteral("Data/Filter: Remove All Filters")));
    QVERIFY(texts.contains(QStringLiteral("Data/Move: Move Row(s) Up")));
    QVERIFY(texts.contains(QStringLiteral("Close All Files Except Current")));
}

void TestCommandLauncher::paletteTags()
{
    // Gives the table a value that differs from the window's setting, which is confirmed below.
    // With equal values the tag could not show which of the two it came from.
    table->setNumberOfHeaderRows(2, false);
    window->onCommandLauncher();

    // A window setting carries the window's value and its shortcut text.
    LauncherOffered const tab_bar = offeredNamed(*window, QStringLiteral("View: Toggle Show Tab Bar"));
    QCOMPARE(tab_bar.text, QStringLiteral("View: Toggle Show Tab Bar"));
    QString const window_label = window->settings.settings_by_type.at(SettingType::SHOW_TAB_BAR)->value_label();
    // An empty label would equal the blank tag of a command without a value, and the next
    // comparison would prove nothing.
    QVERIFY(!window_label.isEmpty());
    QCOMPARE(tab_bar.primary_tag, window_label);
    QCOMPARE(tab_bar.secondary_tag, QStringLiteral("ctrl+k,ctrl+t"));

    // A table setting carries the table's own value, not the window's.
    LauncherOffered const header_rows =
        offeredNamed(*window, QStringLiteral("View/Headers: Set Number of Header Rows"));
    QCOMPARE(header_rows.primary_tag, QStringLiteral("2"));
    QVERIFY(window->settings.getValueInt(SettingType::HEADER_ROWS) != 2);

    // A plain command carries no value.
    LauncherOffered const move_up = offeredNamed(*window, QStringLiteral("Data/Move: Move Row(s) Up"));
    QCOMPARE(move_up.text, QStringLiteral("Data/Move: Move Row(s) Up"));
    QCOMPARE(move_up.primary_tag, QString());
}

void TestCommandLauncher::openEditIsCommittedFirst()
{
    window->show();
    window->activateWindow();
    // The application reports a focus widget only while one of its windows is active, and the
    // editor is found through the focus.
    QVERIFY(QTest::qWaitForWindowActive(window));
    table->setMainCellAsSelection(Range(1, 1, RangeIndexType::MODEL));
    table->startEditing(true, true);
    QWidget* editor = QApplication::focusWidget();
    // The focus must have moved to a separate editor widget; if it were still on the table, the
    // keys below would go there.
    QVERIFY(editor && editor != table);
    QVERIFY(has(access(*window).window_context(), Context::CELL_EDITING));
    QTest::keyClicks(editor, QStringLiteral("typed"));
    // Counted after the typing and before the launcher opens, so the one additional step found
    // afterwards is the commit of the edit.
    int const steps = table->getUndoStack()->count();

    QVERIFY(window->onCommandLauncher());
    QCOMPARE(table->getUndoStack()->count(), steps + 1);
    QCOMPARE(table->getModel()->tableData.getValueModel(1, 1).toString(), QStringLiteral("typed"));
    // The edit must be over and not just saved, so the context no longer holds the editing flag
    // while the launcher is open.
    QVERIFY(!has(access(*window).window_context(), Context::CELL_EDITING));
    QVERIFY(access(*window).launcher());
}

void TestCommandLauncher::answers_data()
{
    QTest::addColumn<QString>("answer");
    // The bare name of the command that must run. An empty string means that the answer runs
    // nothing.
    QTest::addColumn<QString>("runs");
    QTest::newRow("launcher name") << "Data/Move: Move Row(s) Up"
                                   << "Move Row(s) Up";
    QTest::newRow("bare name of a command without menu") << "Close All Files Except Current"
                                                         << "Close All Files Except Current";
    // The launcher never offers it, but the name still answers.
    QTest::newRow("command not offered") << "Tools: Command Launcher"
                                         << "Command Launcher";
    // A bare name answers only when it is the whole launcher name, as in the row for a command
    // without a menu. The rows below show that the match is exact in case and blanks too.
    QTest::newRow("name without its menu path") << "Move Row(s) Up"
                                                << "";
    QTest::newRow("lower case") << "data/move: move row(s) up"
                                << "";
    QTest::newRow("trailing blank") << "Data/Move: Move Row(s) Up "
                                    << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestCommandLauncher::answers()
{
    QFETCH(QString, answer);
    QFETCH(QString, runs);
    window->show();
    window->activateWindow();
    // The last check reads the focus widget, which needs an active window.
    QVERIFY(QTest::qWaitForWindowActive(window));

    // Every command gets a spy, so the test sees a wrong command run as well as the right one. The
    // spies are held by pointer because a QSignalSpy, being a QObject, cannot be copied into the
    // vector.
    std::vector<std::pair<QAction*, QSignalSpy*>> spies;
    for (Command const& command : window->commands.command_list)
        spies.emplace_back(command.action, new QSignalSpy(command.action, &QAction::triggered));
    // Rows of earlier answers go, whatever the answer.
    access(*window).current_pane_view()->addPrevOption(
        new PrevOptionWidget(QStringLiteral("Title:"), QStringLiteral("x")));
    window->onCommandLauncher();
    // Takes the focus away from the table, so that finding it there at the end is an effect of the
    // answer.
    access(*window).launcher()->getPromptEditor()->setFocus();

    bool const ran = window->onCommandLauncherResponseReceived(answer);
    QCOMPARE(ran, !runs.isEmpty());
    QVERIFY(access(*window).current_pane_view()->getPrevOptions().empty());
    QStringList triggered;
    for (auto const& [action, spy] : spies) {
        // An action adds one entry however often it fired, so the size compared below counts
        // different commands and not signals.
        if (!spy->isEmpty())
            triggered << action->text();
        delete spy;
    }
    QCOMPARE(triggered.size(), runs.isEmpty() ? 0 : 1);
    // The action's text may hold the ampersand that marks a mnemonic, while the expected bare name
    // has none, so it is removed first.
    if (!runs.isEmpty())
        QCOMPARE(triggered.first().remove(u'&'), runs);
    else
        QCOMPARE(QApplication::focusWidget(), table);
}

void TestCommandLauncher::statusBarLists_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("title");
    // The full list in its own order, before the context removes anything; statusBarLists() works
    // out which of these may be shown.
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("file mode") << "mode"
                               << "File Mode Commands:"
                               << QStringList {"Edit: Toggle Read-Only",
                                               "Edit: Set Minimum File Size for Read-Only Mode Query (MB)"};
    QTest::newRow("encoding") << "encoding"
                              << "Encoding Commands:"
                              << QStringList {"File/Reload: Reload File with Encoding",
                                              "File/Save Options: Set Encoding for File Save"};
    QTest::newRow("delimiter") << "delimiter"
                               << "Delimiter Commands:"
                               << QStringList {"File/Reload: Reload File with Delimiter",
                                               "File/Save Options: Set Delimiter for File Save"};
    QTest::newRow("table dimensions") << "size"
                                      << "Table Dimensions Commands:"
                                      << QStringList {"Data: Remove Extraneous Rows and Columns",
                                                      "View/Table Size: Set Minimum Number of Table Rows",
                                                      "View/Table Size: Set Minimum Number of Table Columns",
                                                      "View/Table Size: Set Number of Buffer Rows",
                                                      "View/Table Size: Set Number of Buffer Columns"};
}

// A press on a label opens its list: the commands in the list's order that
// the context allows, under the list's title, at a fixed height.
void TestCommandLauncher::statusBarLists()
{
    QFETCH(QString, label);
    QFETCH(QString, title);
    QFETCH(QStringList, texts);
    // The keys must match the label column of the data. An unknown key would yield a null label
    // and the press would have no target.
    QMap<QString, QLabel*> const labels {{QStringLiteral("mode"), access(*window).mode_label()},
                                         {QStringLiteral("encoding"), access(*window).encoding_label()},
                                         {QStringLiteral("delimiter"), access(*window).delimiter_label()},
                                         {QStringLiteral("size"), access(*window).table_size_label()}};
    QTest::mousePress(labels.value(label), Qt::LeftButton);
    QVERIFY(access(*window).launcher());
    QCOMPARE(access(*window).launcher()->getTitleLabel()->text(), title);
    QStringList allowed;
    // The list's texts form the outer loop, so the allowed ones stay in the list's order and not
    // in that of command_list.
    for (QString const& text : texts) {
        for (Command const& command : window->commands.command_list) {
            if (window->makeCommandLauncherName(command) == text
                && command.matchesContext(access(*window).window_context()))
                allowed << text;
        }
    }
    // An empty result would make the comparison weak, and allowed.first() below needs at least one
    // entry.
    QVERIFY(!allowed.isEmpty());
    QCOMPARE(launcherOptionTexts(*window), allowed);
    // Equal minimum and maximum heights are how a fixed height shows on a widget.
    QCOMPARE(access(*window).launcher()->minimumHeight(), access(*window).launcher()->maximumHeight());

    // The answer runs through the palette's own answer slot.
    QAction* first = nullptr;
    for (Command const& command : window->commands.command_list) {
        if (window->makeCommandLauncherName(command) == allowed.first())
            first = command.action;
    }
    QVERIFY(first);
    // The enabled state is now set by hand, whatever the context chose. The same spy covers both
    // answers: a disabled action emits nothing, so the count stays 0, and once enabled it rises to
    // 1.
    first->setEnabled(true);
    QSignalSpy spy(first, &QAction::triggered);
    first->setEnabled(false);
    // The signal is emitted in place of typing, so the window's own connection carries the answer.
    // The launcher has to survive this first answer, as it is used again for the second.
    emit access(*window).launcher()->launcherResponseSignal(allowed.first());
    QCOMPARE(spy.count(), 0);
    first->setEnabled(true);
    emit access(*window).launcher()->launcherResponseSignal(allowed.first());
    QCOMPARE(spy.count(), 1);
}

void TestCommandLauncher::filterListFollowsFilters()
{
    // Listed in the order of the rows, because the last comparison of this test is exact. The same
    // holds for the three names in about_filters.
    QStringList const always {"Data/Filter: Add Filter",
                              "Data/Filter: Add Filter with Regular Expressions",
                              "Data/Filter: Filter Selected Row",
                              "Data/Filter: Filter Selected Column",
                              "Data/Filter: Filter Selected Row(s) with Selected Cell Contents",
                              "Data/Filter: Filter Selected Column(s) with Selected Cell Contents",
                              "Data/Filter: Filter Selected Row with Regular Expressions",
                              "Data/Filter: Filter Selected Column with Regular Expressions",
                              "Data/Filter: Select Values in Selected Column to Filter"};
    QStringList const about_filters {"Data/Filter: View/Edit Filter(s)", "Data/Filter: Remove Individual Filter(s)",
                                     "Data/Filter: Remove All Filters"};

    QTest::mousePress(access(*window).filters_label(), Qt::LeftButton);
    QVERIFY(access(*window).launcher());
    QCOMPARE(access(*window).launcher()->getTitleLabel()->text(), QStringLiteral("Filter Commands:"));
    QStringList const unfiltered = launcherOptionTexts(*window);
    // Without a filter the context may leave out some of the nine, so only membership is checked,
    // not the full list.
    QVERIFY(unfiltered.size() <= 9);
    for (QString const& text : unfiltered)
        QVERIFY2(always.contains(text), qPrintable(text));
    QCOMPARE(access(*window).launcher()->minimumHeight(), access(*window).launcher()->maximumHeight());
    // Closes the first launcher, so the one found after the next press was opened with the filter
    // in place.
    window->closeLauncher();

    FilterData filter;
    filter.range = Range(0, RangeType::COLUMN, RangeIndexType::RAW);
    filter.filter_string = QStringLiteral("1");
    // The regex list is derived from filter_string, so this comes after the string is set and
    // before the filter is handed to the table.
    filter.convertFilterStrToRegexList();
    table->includeFilterInList(filter);
    QVERIFY(has(access(*window).window_context(), Context::FILTERED));
    QTest::mousePress(access(*window).filters_label(), Qt::LeftButton);
    QVERIFY(access(*window).launcher());
    // With a filter present all nine general commands are allowed and the three about filters come
    // before them, 12 rows in all. That is enough to leave the fixed height which a list of at
    // most nine had.
    QCOMPARE(launcherOptionTexts(*window), about_filters + always);
    QVERIFY(!launcherOptionTexts(*window).contains(QStringLiteral("Data/Filter: Refresh Filters")));
    // The longer list keeps the height of its layout.
    QVERIFY(access(*window).launcher()->minimumHeight() != access(*window).launcher()->maximumHeight());
}

void TestCommandLauncher::readOnlyTable()
{
    // The flag is set on the table directly. Activating another table and then this one again
    // makes the window take up the new state, which the context check confirms.
    ViewTestAccess::setReadOnly(*table, true);
    window->setActiveTable(addTable(*window));
    window->setActiveTable(table);
    QVERIFY(has(access(*window).window_context(), Context::READ_ONLY));

    QTest::mousePress(access(*window).table_size_label(), Qt::LeftButton);
    // The press must leave no launcher at all, not one without rows.
    QVERIFY(!access(*window).launcher());

    QTest::mousePress(access(*window).mode_label(), Qt::LeftButton);
    QVERIFY(access(*window).launcher());
    // Read-only mode keeps the command that can switch it off again within reach.
    QVERIFY(launcherOptionTexts(*window).contains(QStringLiteral("Edit: Toggle Read-Only")));
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because a class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestCommandLauncher)
#include "tst_commandlauncher.moc"
