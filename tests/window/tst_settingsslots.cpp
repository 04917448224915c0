#include <QtCore/QFile>
#include <QtCore/QUrl>
#include <QtCore/QVariantAnimation>
#include <QtGui/QDesktopServices>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>

#include "filedialoghelper.h"
#include "launcher.h"
#include "modeltestaccess.h"
#include "preferencefiles.h"
#include "preferencetable.h"
#include "settingmetatypes.h"
#include "tablemodel.h"
#include "testutil.h"
#include "windowtestaccess.h"
#include "windowtestutil.h"

// The command slots of the application and the window: stored toggles that
// rewrite the settings file and reach every window through its watcher,
// panel toggles that write nothing, tabs, the text editor, the pages opened
// in the desktop's browser and file manager, the tutorial file and the first
// prompts of the value settings.

namespace {

// The content as raw bytes, for tests that require a command to leave the file as it was.
QByteArray readSlotSettingsFile()
{
    return TestUtil::readFile(Utilities::getSettingsFilepath());
}

// The "User Value" cell of the setting's row in the settings file.
QString slotFileUserValue(QString const& name)
{
    PreferenceTable table;
    table.load(Utilities::getSettingsFilepath());
    // Stays negative if the titles are not found; the loop is then skipped and the result says
    // that there is no row.
    int header_row = -1;
    std::vector<int> columns;
    table.getHeaderRowInformation(header_row, columns, {PreferenceFiles::settingTitle, PreferenceFiles::userValueTitle},
                                  -1, 100, 100);
    QString value = QStringLiteral("(no row)");
    for (int row = header_row + 1; header_row >= 0 && row < table.rowCount(); ++row) {
        // columns follows the order in which the titles were asked for: the name first, then the
        // user value.
        if (table.text(row, columns[0]) == name)
            value = table.text(row, columns[1]);
    }
    return value;
}

// Tells two outcomes apart: the return value says whether such a slot exists, result what the slot
// answered. For an unknown slot result is set to false.
bool invoke(MainWindow& window, QByteArray const& slot, bool* result = nullptr)
{
    bool returned = false;
    bool const found =
        QMetaObject::invokeMethod(&window, slot.constData(), Qt::DirectConnection, Q_RETURN_ARG(bool, returned));
    if (result)
        *result = returned;
    return found;
}

using WindowTest::waitForAnimation;

} // namespace

// Receives the addresses QDesktopServices would hand to the desktop.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    // Qt finds the handler by its name, so open() has to remain a slot taking a QUrl. Only these
    // two schemes are caught; an address of another kind would still go to the desktop.
    UrlCatcher()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open");
    }
    // Handlers are registered for the whole process, so they are withdrawn together with the
    // catcher.
    ~UrlCatcher() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    }
    // In the order of arrival and with repeats kept, so the tests can require exactly one opened
    // address.
    QList<QUrl> urls;

public slots:
    void open(QUrl const& url) { urls << url; }
};

// Each test makes its own windows; what they share is the settings file, the dialog answerer and
// the application's name, which have to be put back after use.
class TestSettingsSlots : public QObject {
    Q_OBJECT

private slots:
    // Must precede init(), which deletes and writes files at the path in use.
    void initTestCase() { QVERIFY(WindowTest::useTestAppData()); }
    void init()
    {
        QFile::remove(Utilities::getSettingsFilepath());
        PreferenceFiles::makeSettingsFile();
    }
    // Runs after a failed test too. An answerer set by a test may refer to that test's local
    // variables, so it must not stay in place once the test has returned.
    void cleanup()
    {
        FileDialogHelper::setAnswerer({});
        QFile::remove(Utilities::getSettingsFilepath());
    }

    void storedToggles_data();
    void storedToggles();
    void toggleReachesEveryWindowThroughTheFile();
    void panelTogglesWriteNothing_data();
    void panelTogglesWriteNothing();
    void tabBarToggleAnimates();
    void switchingTabs();
    void textEditor();
    void cancelledTextEditorChangesNothing();
    void vendorPages_data();
    void vendorPages();
    void preferenceFolder_data();
    void preferenceFolder();
    void restoreTutorialRewritesTheFile();
    void valuePromptsArePosed_data();
    void valuePromptsArePosed();
    void signalsToTheApplication();
};

// Needs no expected values: storedToggles() works them out from the value before and the default.
void TestSettingsSlots::storedToggles_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<SettingType>("type");

    using ST = SettingType;
    QTest::newRow("shade rows") << QByteArray("commandToggleShadeEveryOtherRow") << ST::SHADE_EVERY_OTHER_ROW;
    QTest::newRow("shade columns") << QByteArray("commandToggleShadeEveryOtherColumn") << ST::SHADE_EVERY_OTHER_COLUMN;
    QTest::newRow("row labels") << QByteArray("commandToggleShowRowLabels") << ST::SHOW_ROW_LABELS;
    QTest::newRow("column labels") << QByteArray("commandToggleShowColumnLabels") << ST::SHOW_COLUMN_LABELS;
    QTest::newRow("editor pane keys") << QByteArray("commandToggleLetEditorPaneConsumeNavigationKeystrokes")
                                      << ST::LET_EDITOR_PANE_CONSUME_NAVIGATION_KEYSTROKES;
    QTest::newRow("retain sort") << QByteArray("commandToggleRetainSortAndFiltersUponFileRefresh")
                                 << ST::RETAIN_SORT_AND_FILTERS_ON_REFRESH;
    QTest::newRow("save after edit") << QByteArray("commandToggleSaveAfterEachEdit") << ST::SAVE_AFTER_EACH_EDIT;
    QTest::newRow("trailing delimiters") << QByteArray("commandToggleSaveWithTrailingDelimiters")
                                         << ST::SAVE_WITH_TRAILING_DELIMITERS;
    QTest::newRow("case sorting") << QByteArray("commandToggleCaseSensitiveSorting") << ST::CASE_SENSITIVE_SORTING;
    QTest::newRow("extraneous") << QByteArray("commandToggleRemoveExtraneousRowsColumnsOnFileSave")
                                << ST::REMOVE_EXTRANEOUS_ROWS_COLS_ON_SAVE;
    QTest::newRow("main cell row") << QByteArray("commandToggleHighlightMainSelectedCellsRow")
                                   << ST::HIGHLIGHT_MAIN_CELL_ROW;
    QTest::newRow("main cell column") << QByteArray("commandToggleHighlightMainSelectedCellsColumn")
                                      << ST::HIGHLIGHT_MAIN_CELL_COLUMN;
    QTest::newRow("letters") << QByteArray("commandToggleRepresentColumnsAsLetters") << ST::COLUMNS_AS_LETTERS;
    QTest::newRow("snap rows") << QByteArray("commandToggleSnapToRowAfterScrolling") << ST::SNAP_TO_ROW_AFTER_SCROLLING;
    QTest::newRow("snap columns") << QByteArray("commandToggleSnapToColumnAfterScrolling")
                                  << ST::SNAP_TO_COLUMN_AFTER_SCROLLING;
    QTest::newRow("updates") << QByteArray("commandToggleEnableCheckForUpdates") << ST::ENABLE_CHECK_FOR_UPDATES;
    QTest::newRow("imported type") << QByteArray("commandToggleDetectImportedFileTypeUponOpeningFile")
                                   << ST::DETECT_IMPORTED_FILE_TYPE;
}

// Toggles twice, so that one of the two writes brings the setting away from its default and the
// other brings it back.
void TestSettingsSlots::storedToggles()
{
    QFETCH(QByteArray, slot);
    QFETCH(SettingType, type);
    MainWindow window;
    bool const before = window.settings.getValueBool(type);
    const QString name = window.settings.settings_by_type.at(type)->name;
    const QString default_text = window.settings.convertDefaultValueToStringForFile(type);
    // A fresh file has an empty cell for each default. The check also proves that the row exists,
    // as a missing one would give "(no row)".
    QCOMPARE(slotFileUserValue(name), QString());

    bool result = false;
    QVERIFY(invoke(window, slot, &result));
    QVERIFY(result);
    QCOMPARE(window.settings.getValueBool(type), !before);
    // The file holds the new value; a value equal to the default is written
    // as an empty cell.
    const QString after_first = slotFileUserValue(name);
    // For a setting whose default is on, the first toggle turns it off and the cell must hold
    // text; the second turns it on again and the cell must be empty.
    QCOMPARE(after_first.isEmpty(), window.settings.convertValueToStringForFile(type) == default_text);
    if (!after_first.isEmpty())
        QCOMPARE(after_first, window.settings.convertValueToStringForFile(type));

    QVERIFY(invoke(window, slot, &result));
    QCOMPARE(window.settings.getValueBool(type), before);
    // Written again: the cell follows the value back.
    QCOMPARE(slotFileUserValue(name).isEmpty(), window.settings.convertValueToStringForFile(type) == default_text);
    // The value is the default after just one of the two toggles, so the two cells must differ.
    QVERIFY(slotFileUserValue(name) != after_first);
}

// Two windows that know nothing of each other: the toggle in the first can reach the second only
// through the file both of them read.
void TestSettingsSlots::toggleReachesEveryWindowThroughTheFile()
{
    MainWindow first;
    MainWindow second;
    TableView* first_table = WindowTest::addTable(first);
    TableView* second_table = WindowTest::addTable(second);
    first.setActiveTable(first_table);
    second.setActiveTable(second_table);
    // Read from the model and not from the settings, since it is the table that has to change in
    // the end.
    bool const before = access(*second_table->getModel()).shadeEveryOtherRow();
    // Without this watch the waits below could only run into their time limit, so a missing watch
    // is reported here first.
    QVERIFY(access(second).preference_watcher()->files().contains(Utilities::getSettingsFilepath()));

    QVERIFY(first.commandToggleShadeEveryOtherRow());
    // Nothing is told directly: the window's own table waits for the file too.
    QCOMPARE(access(*first_table->getModel()).shadeEveryOtherRow(), before);
    // Notices of file changes arrive through the event loop, which keeps running while this waits.
    QTRY_COMPARE(access(*second_table->getModel()).shadeEveryOtherRow(), !before);
    QTRY_COMPARE(access(*first_table->getModel()).shadeEveryOtherRow(), !before);
    // The second window takes over the value itself too, so its next toggle starts from the right
    // state.
    QCOMPARE(second.settings.getValueBool(SettingType::SHADE_EVERY_OTHER_ROW), !before);
}

void TestSettingsSlots::panelTogglesWriteNothing_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<SettingType>("type");
    QTest::newRow("tab bar") << QByteArray("commandToggleShowTabBar") << SettingType::SHOW_TAB_BAR;
    QTest::newRow("side bar") << QByteArray("commandToggleShowSideBar") << SettingType::SHOW_SIDE_BAR;
    QTest::newRow("editor pane") << QByteArray("commandToggleShowEditorPane") << SettingType::SHOW_EDITOR_PANE;
    QTest::newRow("folders") << QByteArray("commandToggleShowSideBarFolders") << SettingType::SHOW_SIDE_BAR_FOLDERS;
    QTest::newRow("open files") << QByteArray("commandToggleShowSideBarOpenFiles")
                                << SettingType::SHOW_SIDE_BAR_OPEN_FILES;
}

// These toggles change what one window shows. The setting flips in that window's memory, and the
// file must keep its bytes.
void TestSettingsSlots::panelTogglesWriteNothing()
{
    QFETCH(QByteArray, slot);
    QFETCH(SettingType, type);
    MainWindow window;
    window.setActiveTable(WindowTest::addTable(window));
    window.resize(1000, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Taken after the window is shown, so that only the toggle can account for a difference.
    const QByteArray file = readSlotSettingsFile();
    bool const before = window.settings.getValueBool(type);
    bool result = false;
    QVERIFY(invoke(window, slot, &result));
    QVERIFY(result);
    QCOMPARE(window.settings.getValueBool(type), !before);
    QCOMPARE(readSlotSettingsFile(), file);
}

// Hiding and showing the tab bar runs through its height, so the end of each animation is judged
// by that height.
void TestSettingsSlots::tabBarToggleAnimates()
{
    MainWindow window;
    window.setActiveTable(WindowTest::addTable(window));
    window.resize(1000, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The first toggle has to be the one that hides the bar; with another default the heights
    // expected below would be reversed.
    QVERIFY(window.settings.getValueBool(SettingType::SHOW_TAB_BAR));
    // The bar gets its height from the layout some time after the window is exposed.
    QTRY_VERIFY(access(window).current_tab_bar()->height() > 0);
    const QByteArray file = readSlotSettingsFile();

    QVERIFY(window.commandToggleShowTabBar());
    // Checked before events are processed again, so it shows that the command starts the animation
    // and returns without waiting for it.
    QCOMPARE(access(window).tab_bar_animation()->state(), QAbstractAnimation::Running);
    QVERIFY(waitForAnimation(access(window).tab_bar_animation()));
    QCOMPARE(access(window).current_tab_bar()->height(), 0);

    QVERIFY(window.commandToggleShowTabBar());
    QCOMPARE(access(window).tab_bar_animation()->state(), QAbstractAnimation::Running);
    QVERIFY(waitForAnimation(access(window).tab_bar_animation()));
    // The full height depends on style and font, so only a height above zero is required.
    QVERIFY(access(window).current_tab_bar()->height() > 0);
    QVERIFY(window.settings.getValueBool(SettingType::SHOW_TAB_BAR));
    QCOMPARE(readSlotSettingsFile(), file);
}

// The tab bar and the pane each know the current table, and the tests compare the two, since a
// switch that moved only the tab would leave the wrong table active.
void TestSettingsSlots::switchingTabs()
{
    MainWindow window;
    // A new window holds one empty table; two more make three tabs.
    for (int i = 0; i < 2; ++i)
        WindowTest::addTable(window);
    TabBar* bar = access(window).current_tab_bar();
    QCOMPARE(bar->count(), 3);
    // The middle tab is a useful start: had the commands below gone to the nearest existing tab,
    // the index would be 2 and not 1.
    bar->selectTabByIndex(1);
    QCOMPARE(bar->currentIndex(), 1);
    QCOMPARE(access(window).current_pane_view()->activeTable(), bar->tableAt(1));

    // Beyond the last tab: nothing.
    QVERIFY(window.commandSwitchToTab10());
    // The command still returns true: a number without a tab counts as handled.
    QCOMPARE(bar->currentIndex(), 1);
    QCOMPARE(access(window).current_pane_view()->activeTable(), bar->tableAt(1));
    // The fourth tab would have index 3, the first one that does not exist with three tabs.
    QVERIFY(window.commandSwitchToTab4());
    QCOMPARE(bar->currentIndex(), 1);

    QVERIFY(window.commandSwitchToTab3());
    QCOMPARE(bar->currentIndex(), 2);
    QCOMPARE(access(window).current_pane_view()->activeTable(), bar->tableAt(2));
    // On the last tab, "right" goes round to the first; "left" back again.
    QVERIFY(window.commandSwitchToTabOnTheRight());
    // One step right of index 2 would be 3, which equals the count, so it becomes 0. The step left
    // of 0 becomes 2 in the same way.
    QCOMPARE(bar->currentIndex(), 0);
    QVERIFY(window.commandSwitchToTabOnTheLeft());
    QCOMPARE(bar->currentIndex(), 2);
    QVERIFY(window.commandSwitchToTab1());
    QCOMPARE(bar->currentIndex(), 0);
    QCOMPARE(access(window).current_pane_view()->activeTable(), bar->tableAt(0));
}

void TestSettingsSlots::textEditor()
{
    MainWindow window;
    QList<FileDialogHelper::Request> requests;
    // Stored as chosen, unchecked: the program does not exist.
    const QString chosen = QStringLiteral("/opt/no such editor/edit; rm -rf ~");
    // Stands in for the file dialog and keeps the request, so that both the question and the
    // handling of the answer can be checked.
    FileDialogHelper::setAnswerer([&](FileDialogHelper::Request const& request) {
        requests << request;
        return QStringList {chosen};
    });
    QVERIFY(window.commandSetTextEditor());
    // Checked before requests[0] is used, and proof that the choice was asked for only once.
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].caption, QStringLiteral("Select a text editor."));
    QCOMPARE(requests[0].dir, QStringLiteral("/bin/"));
    QCOMPARE(requests[0].filter, QStringLiteral("Any files(*)"));
    QCOMPARE(window.settings.getValueString(SettingType::TEXT_EDITOR), chosen);
    // The path has blanks and punctuation in it and must come back from the file unaltered.
    QCOMPARE(slotFileUserValue(QStringLiteral("Text Editor")), chosen);
}

void TestSettingsSlots::cancelledTextEditorChangesNothing()
{
    MainWindow window;
    const QString before = window.settings.getValueString(SettingType::TEXT_EDITOR);
    const QByteArray file = readSlotSettingsFile();
    // An empty list is how the dialog reports that nothing was chosen.
    FileDialogHelper::setAnswerer([](FileDialogHelper::Request const&) { return QStringList(); });
    // The command answers false here, the sign that it stored nothing.
    QVERIFY(!window.commandSetTextEditor());
    QCOMPARE(window.settings.getValueString(SettingType::TEXT_EDITOR), before);
    QCOMPARE(readSlotSettingsFile(), file);
}

void TestSettingsSlots::vendorPages_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<QString>("path");
    // The column is a QString; Qt Test turns the plain literal into one when it is streamed.
    QTest::newRow("documentation") << QByteArray("commandDocumentation") << "/documentation/";
    QTest::newRow("bug") << QByteArray("commandReportABug") << "/report-a-bug/";
    QTest::newRow("feature") << QByteArray("commandRequestAFeature") << "/request-a-feature/";
    QTest::newRow("survey") << QByteArray("commandTakeASurvey") << "/survey/";
    QTest::newRow("feedback") << QByteArray("commandGeneralFeedbackQuestions") << "/contact-us/";
}

void TestSettingsSlots::vendorPages()
{
    QFETCH(QByteArray, slot);
    QFETCH(QString, path);
    MainWindow window;
    // Has to exist before the slot is invoked, or the address would go to the desktop's browser.
    UrlCatcher catcher;
    bool result = false;
    QVERIFY(invoke(window, slot, &result));
    QVERIFY(result);
    QCOMPARE(catcher.urls.size(), 1);
    const QUrl url = catcher.urls.front();
    QVERIFY(url.isValid());
    QCOMPARE(url.scheme(), QStringLiteral("https"));
    // The host is only required to be there. What tells the pages apart is the path.
    QVERIFY(!url.host().isEmpty());
    QCOMPARE(url.path(), path);
    QVERIFY(!url.hasQuery() && !url.hasFragment());
}

// The name becomes part of the folder's path, so a row can put characters into that path which
// have a meaning in an address.
void TestSettingsSlots::preferenceFolder_data()
{
    QTest::addColumn<QString>("application_name");
    QTest::newRow("plain") << "Gridlark";
    // Characters that a text address would take for a fragment or an escape.
    QTest::newRow("hash and percent") << "Grid#lark 100%41";
}

void TestSettingsSlots::preferenceFolder()
{
    QFETCH(QString, application_name);
    MainWindow window;
    // The folder's path is worked out from the application's name, so it is changed for just the
    // two calls that need it.
    QCoreApplication::setApplicationName(application_name);
    const QString folder = Utilities::getAppDataLocation();
    UrlCatcher catcher;
    bool const result = window.commandOpenPreferenceFileFolder();
    // Put back before the first check, because a failing QVERIFY leaves the function at once, and
    // cleanup() would then look for the settings file under the wrong name.
    QCoreApplication::setApplicationName(QStringLiteral("Gridlark"));
    QVERIFY(result);
    QCOMPARE(catcher.urls.size(), 1);
    const QUrl url = catcher.urls.front();
    QCOMPARE(url.scheme(), QStringLiteral("file"));
    QVERIFY(!url.hasFragment());
    // With "Grid#lark 100%41", an address built from unescaped text would end at the "#", and
    // "%41" would turn into "A". Getting the same path back shows that neither happened.
    QCOMPARE(url.toLocalFile(), folder);
    // Makes sure the special name really reached the path; otherwise the second row would test
    // nothing new.
    QVERIFY(folder.contains(application_name));
}

void TestSettingsSlots::restoreTutorialRewritesTheFile()
{
    MainWindow window;
    const QString path = Utilities::getTutorialFilepath();
    // Leaves known text in the file, so that its absence later proves a rewrite and not an append.
    QVERIFY(TestUtil::writeFile(path, "edited by the user\n"));
    QVERIFY(window.commandRestoreTutorialToDefault());
    const QByteArray restored = TestUtil::readFile(path);
    QVERIFY(!restored.contains("edited by the user"));
    QVERIFY(restored.startsWith("ID,Last Name,First Name,Birthdate,Income"));
    // One of these line ends belongs to the header, the other 100 to the lines after it. A file
    // cut short or written twice would give another count.
    QCOMPARE(restored.count('\n'), 101);
}

// Each command has to open its own question, so the title alone identifies the prompt.
void TestSettingsSlots::valuePromptsArePosed_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<QString>("title");
    QTest::newRow("row height") << QByteArray("commandSetDefaultRowHeight") << "Set Default Row Height:";
    QTest::newRow("column width") << QByteArray("commandSetDefaultColumnWidth") << "Set Default Column Width:";
    QTest::newRow("font") << QByteArray("commandSetFont") << "Select a Font:";
    QTest::newRow("text size") << QByteArray("commandSetTextSize") << "Text Size (Whole Number):";
    QTest::newRow("theme") << QByteArray("commandSetTheme") << "Select a Theme:";
    QTest::newRow("behaviour") << QByteArray("commandSetBehaviorWhenFileIsChangedExternally")
                               << "Behavior When File Is Changed Externally:";
    QTest::newRow("min rows") << QByteArray("commandSetMinimumNumberOfTableRows") << "Minimum Number of Table Rows:";
    QTest::newRow("min columns") << QByteArray("commandSetMinimumNumberOfTableColumns")
                                 << "Minimum Number of Table Columns:";
    QTest::newRow("buffer rows") << QByteArray("commandSetNumberOfBufferRows") << "Number of Buffer Rows:";
    QTest::newRow("buffer columns") << QByteArray("commandSetNumberOfBufferColumns") << "Number of Buffer Columns:";
    QTest::newRow("read-only size") << QByteArray("commandSetMinFileSizeReadOnlyModeQueryMb")
                                    << "Min File Size (MB) to Launch a Read Only Mode Query:";
    QTest::newRow("search engine") << QByteArray("commandSetSearchEngine") << "Select a Search Engine Domain:";
    QTest::newRow("online map") << QByteArray("commandSetOnlineMap") << "Select a Map Domain:";
    QTest::newRow("uuid") << QByteArray("commandSetUuidType") << "Select UUID type:";
}

void TestSettingsSlots::valuePromptsArePosed()
{
    QFETCH(QByteArray, slot);
    QFETCH(QString, title);
    MainWindow window;
    // Gives the window an active table before the command is invoked.
    window.setActiveTable(WindowTest::addTable(window));
    const QByteArray file = readSlotSettingsFile();
    bool result = false;
    QVERIFY(invoke(window, slot, &result));
    QVERIFY(result);
    // Checked on its own first, since the next line reads the title through this pointer.
    QVERIFY(access(window).launcher());
    QCOMPARE(access(window).launcher()->getTitleLabel()->text(), title);
    // Only posed: nothing is stored before the answer.
    QCOMPARE(readSlotSettingsFile(), file);
}

// The window does not act on these two commands itself but emits a signal for each, which the
// spies record.
void TestSettingsSlots::signalsToTheApplication()
{
    MainWindow window;
    QSignalSpy about(&window, &MainWindow::aboutWindowSignal);
    QSignalSpy updates(&window, &MainWindow::checkForUpdatesSignal);
    QVERIFY(window.commandAbout());
    QVERIFY(window.commandCheckForUpdates());
    QCOMPARE(about.count(), 1);
    QCOMPARE(updates.count(), 1);
    // The first argument of the first signal carries the window's settings. One field is compared
    // as a sample, not the whole object.
    QCOMPARE(about.at(0).at(0).value<Settings>().getValueInt(SettingType::TEXT_SIZE),
             window.settings.getValueInt(SettingType::TEXT_SIZE));
}

// The tests need widgets, so the application made here has to be more than a console one; Qt Test
// picks it by the modules linked in.
QTEST_MAIN(TestSettingsSlots)
#include "tst_settingsslots.moc"
