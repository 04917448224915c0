/*
 * Exercises TabBar through Qt Test with real tables, mouse events and menu entries, and checks the
 * signals it emits. The bar keeps a list of tables parallel to the tabs of its inner QTabBar, so
 * many tests compare both after adding, removing or dragging. Tests get tables from table(), show
 * them in order with fill() and attach their signal spies after that, when setup is over. Menu
 * commands take two steps: contextMenuEntries records which tab was clicked, and the action
 * triggered afterwards works on that tab. The bar asks for files to be closed by signal only; its
 * tabs stay until removeTable is called.
 */
#include <memory>
#include <vector>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtGui/QTextDocument>
#include <QtGui/QUndoStack>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabBar>

#include "../view/viewtestutil.h"
#include "commands.h"
#include "msgbox.h"
#include "tabbar.h"
#include "testutil.h"
#include "theme.h"

// Lets a QVariant carry a list of tables, which is how a signal spy stores the argument of
// closeFilesSignal.
Q_DECLARE_METATYPE(std::vector<TableView*>)

namespace {

using Tables = std::vector<TableView*>;

// Texts of the menu entries, "-" for a separator.
QStringList tabEntryTexts(std::vector<QAction*> const& entries)
{
    QStringList texts;
    // A null entry stands for a separator, so code that triggers the entries has to test each
    // pointer first.
    for (QAction* action : entries)
        texts << (action ? action->text() : QStringLiteral("-"));
    return texts;
}

// The point is in the coordinates of the inner tab bar, which is where the tests send their mouse
// events.
QPoint tabCenter(TabBar& bar, int index)
{
    return bar.tabs->tabRect(index).center();
}

// Gives nullptr if the tab has no such button. Fetch it again after anything that replaces
// buttons, since the old pointer may be dead by then.
QPushButton* closeButton(TabBar& bar, int index)
{
    return qobject_cast<QPushButton*>(bar.tabs->tabButton(index, QTabBar::RightSide));
}

} // namespace

// Holds one tab bar at a time, rebuilt by init for each test and data row, and reads the bar's
// members directly to compare them with what its tabs show.
class TestTabBar : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void newTabGoesAfterTheCurrentOne();
    void removeAndRename();
    void stepping_data();
    void stepping();
    void middleClick_data();
    void middleClick();
    void closeFilesLeftAndRight_data();
    void closeFilesLeftAndRight();
    void closeButtonEmitsOnce();
    void dragKeepsTablesInTabOrder();
    void closeIconFollowsTheSavedState();
    void unknownRingColourIsDrawn();
    void menuEntries();
    void commandOnUntitledTabSelectsItFirst();
    void commandOnFileTabCarriesItsPath();
    void toolTipShowsThePathAsWritten();

private:
    // A table opened from DIR/name, or an untitled one for an empty name.
    TableView* table(QString const& name = QString());
    // A shown tab bar holding the given tables in order; the first table's
    // tab is current.
    void fill(Tables const& list);

    // Shared by all tests, so a.csv and its like may already exist when a later test opens them.
    QTemporaryDir dir;
    Commands commands;
    // Owns the tables; the bar and the tests hold plain pointers. Because unique_ptr is stored,
    // those pointers survive when the vector grows.
    std::vector<std::unique_ptr<TableView>> views;
    // Declared after commands and views, so it is destroyed before them.
    std::unique_ptr<TabBar> bar;
};

void TestTabBar::initTestCase()
{
    QVERIFY(dir.isValid());
    qRegisterMetaType<std::vector<TableView*>>();
    commands.populate(nullptr);
    // An automatic save failure tells the user; answer without a dialog.
    MsgBox::setAnswerer([](MsgBox&) { return nullptr; });
}

void TestTabBar::cleanupTestCase()
{
    // Puts the message boxes back to having no answerer once the tests are over.
    MsgBox::setAnswerer({});
    commands.clear();
}

void TestTabBar::init()
{
    bar = std::make_unique<TabBar>(commands);
    // A fixed theme, since the icon names checked below depend on its colours.
    bar->setTheme(Theme(QStringLiteral("Dark")));
    // Wide enough for three short tabs to leave free space on the right, where some tests click
    // beside the tabs.
    bar->resize(800, 28);
}

void TestTabBar::cleanup()
{
    // The bar goes first because it holds plain pointers to the tables deleted next.
    bar.reset();
    views.clear();
}

// The view is stored in views and only lent to the caller. If it cannot be made the result is
// nullptr and nothing is stored.
TableView* TestTabBar::table(QString const& name)
{
    auto view = ViewTestUtil::fileView(dir.path(), name);
    if (!view)
        return nullptr;
    views.push_back(std::move(view));
    return views.back().get();
}

void TestTabBar::fill(Tables const& list)
{
    // As the window does: each new table is activated, its tab selected.
    for (TableView* t : list) {
        // A new tab goes after the current one, so each has to be selected before the next is
        // added. Without that, a, b, c would end up as a, c, b.
        bar->addTable(t);
        bar->selectTable(t);
    }
    QCOMPARE(bar->tables, list);
    // Back to the first tab without a report, so every test starts from index 0.
    bar->selectTabOnly(0);
    bar->show();
    QVERIFY(QTest::qWaitForWindowExposed(bar.get()));
}

void TestTabBar::newTabGoesAfterTheCurrentOne()
{
    // Attached before the first tab exists: the test also shows that adding and selecting through
    // these calls reports nothing.
    QSignalSpy reported(bar.get(), &TabBar::tabBarIndexChangedSignal);
    TableView* a = table(QStringLiteral("a.csv"));
    TableView* b = table(QStringLiteral("b.csv"));
    TableView* c = table(QStringLiteral("c.csv"));
    TableView* d = table(QStringLiteral("d.csv"));

    bar->addTable(a);
    QCOMPARE(bar->getIndexFromTable(a), 0);
    bar->addTable(b);
    // Adding does not select: a is still current here, which is why b is selected before c is
    // added.
    QCOMPARE(bar->tables, (Tables {a, b}));
    bar->selectTable(b);
    bar->addTable(c);
    QCOMPARE(bar->tables, (Tables {a, b, c}));

    // The second of three is current: the new tab becomes the third.
    bar->selectTabOnly(1);
    bar->addTable(d);
    QCOMPARE(bar->tables, (Tables {a, b, d, c}));
    QCOMPARE(bar->tabs->tabText(2), QStringLiteral("d.csv"));
    // The insertion lies behind the current tab, so b stays current at index 1.
    QCOMPARE(bar->currentIndex(), 1);

    // A table that has a tab keeps its one tab.
    bar->addTable(a);
    // Still four tabs after a is added a second time.
    QCOMPARE(bar->count(), 4);
    QCOMPARE(reported.count(), 0);
}

void TestTabBar::removeAndRename()
{
    TableView* a = table(QStringLiteral("a.csv"));
    TableView* b = table(QStringLiteral("b.csv"));
    TableView* c = table();
    fill({a, b, c});
    QSignalSpy reported(bar.get(), &TabBar::tabBarIndexChangedSignal);

    // Removing the current tab moves the current index without a report.
    bar->removeTable(a);
    QCOMPARE(bar->tables, (Tables {b, c}));
    QCOMPARE(bar->tabs->tabText(0), QStringLiteral("b.csv"));
    QCOMPARE(bar->tabs->tabText(1), QStringLiteral("untitled"));
    // Removing a table that has no tab changes nothing.
    bar->removeTable(a);
    QCOMPARE(bar->count(), 2);
    QCOMPARE(reported.count(), 0);

    // Renaming reads the new name from the table; the tooltip keeps the old path.
    const QString old_tip = bar->tabs->tabToolTip(0);
    const QString renamed = dir.filePath(QStringLiteral("renamed.csv"));
    // The new file must exist before the table can load it.
    QVERIFY(QFile::copy(dir.filePath(QStringLiteral("b.csv")), renamed));
    b->loadCSV(renamed, false);
    // Loading alone does not reach the bar here; this call makes the tab read its table's name
    // again.
    bar->renameTable(b);
    QCOMPARE(bar->tabs->tabText(0), QStringLiteral("renamed.csv"));
    QCOMPARE(bar->tabs->tabToolTip(0), old_tip);
}

// Each row gives the number of tabs, the current one, the direction and the index expected after
// one step. With three tabs, next from 2 goes to 0 and previous from 0 goes to 2.
void TestTabBar::stepping_data()
{
    QTest::addColumn<int>("tab_count");
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("next");
    QTest::addColumn<int>("expected");

    QTest::newRow("next from the middle") << 3 << 1 << true << 2;
    QTest::newRow("next wraps to the first") << 3 << 2 << true << 0;
    QTest::newRow("previous from the middle") << 3 << 1 << false << 0;
    QTest::newRow("previous wraps to the last") << 3 << 0 << false << 2;
    QTest::newRow("next with one tab") << 1 << 0 << true << 0;
    QTest::newRow("previous with one tab") << 1 << 0 << false << 0;
}

void TestTabBar::stepping()
{
    QFETCH(int, tab_count);
    QFETCH(int, current);
    QFETCH(bool, next);
    QFETCH(int, expected);

    Tables list;
    for (int i = 0; i < tab_count; ++i)
        list.push_back(table());
    fill(list);
    bar->selectTabOnly(current);
    // Created after the setup, so only the step itself is counted.
    QSignalSpy reported(bar.get(), &TabBar::tabBarIndexChangedSignal);

    if (next)
        bar->selectNextTab();
    else
        bar->selectPrevTab();
    QCOMPARE(bar->currentIndex(), expected);
    // With a single tab the step wraps onto itself; nothing changes, so nothing is reported.
    if (expected == current) {
        QCOMPARE(reported.count(), 0);
    } else {
        QCOMPARE(reported.count(), 1);
        // The report carries the table, not its index.
        QCOMPARE(reported.at(0).at(0).value<TableView*>(), list[static_cast<std::size_t>(expected)]);
    }

    // A reported selection by position, and none outside the tabs.
    reported.clear();
    // tab_count is one past the last tab, -1 one before the first; both are ignored and the
    // current tab stays.
    bar->selectTabByIndex(tab_count);
    bar->selectTabByIndex(-1);
    QCOMPARE(reported.count(), 0);
    QCOMPARE(bar->currentIndex(), expected);
}

// A press tab of -1 means beside the tabs; a closed value of -1 means that no signal may come.
// Only a press and release on the same tab without a modifier closes it.
void TestTabBar::middleClick_data()
{
    QTest::addColumn<int>("press_tab");
    QTest::addColumn<int>("release_tab");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("closed");

    QTest::newRow("pressed and released on tab 2") << 1 << 1 << Qt::KeyboardModifiers() << 1;
    QTest::newRow("pressed on tab 2, released over tab 3") << 1 << 2 << Qt::KeyboardModifiers() << -1;
    QTest::newRow("pressed off the tabs, released on tab 3") << -1 << 2 << Qt::KeyboardModifiers() << -1;
    QTest::newRow("with Ctrl") << 1 << 1 << Qt::KeyboardModifiers(Qt::ControlModifier) << -1;
}

void TestTabBar::middleClick()
{
    QFETCH(int, press_tab);
    QFETCH(int, release_tab);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, closed);

    const Tables list {table(), table(), table()};
    fill(list);
    QSignalSpy close(bar.get(), &TabBar::closeFileSignal);

    // Off the tabs: the empty end of the inner tab bar.
    const QRect last = bar->tabs->tabRect(2);
    // Twenty pixels past the last tab, at the same height.
    const QPoint off_tabs(last.right() + 20, last.center().y());
    // The point must still lie in the inner bar, or the row that presses beside the tabs would not
    // test the bar's own handling.
    QVERIFY(bar->tabs->rect().contains(off_tabs));
    QCOMPARE(bar->tabs->tabAt(off_tabs), -1);

    const QPoint press = press_tab < 0 ? off_tabs : tabCenter(*bar, press_tab);
    // Press and release are sent separately so that they can hit different tabs.
    QTest::mousePress(bar->tabs, Qt::MiddleButton, modifiers, press);
    QTest::mouseRelease(bar->tabs, Qt::MiddleButton, modifiers, tabCenter(*bar, release_tab));

    if (closed < 0) {
        QCOMPARE(close.count(), 0);
    } else {
        QCOMPARE(close.count(), 1);
        QCOMPARE(close.at(0).at(0).value<TableView*>(), list[static_cast<std::size_t>(closed)]);
    }
    // The remembered press must be cleared after each release, or a later release could pair with
    // an old press.
    QCOMPARE(bar->pressed_tab_index, -1);
    // The middle click only asks for closing; the tab is still there.
    QCOMPARE(bar->count(), 3);
}

// The expected values are tab indexes in the order in which their tables must be reported.
void TestTabBar::closeFilesLeftAndRight_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("left");
    QTest::addColumn<QList<int>>("expected");

    QTest::newRow("left of the first") << 0 << true << QList<int> {};
    QTest::newRow("right of the first") << 0 << false << QList<int> {1, 2};
    QTest::newRow("left of the last") << 2 << true << QList<int> {0, 1};
    QTest::newRow("right of the last") << 2 << false << QList<int> {};
    QTest::newRow("left of the middle") << 1 << true << QList<int> {0};
}

void TestTabBar::closeFilesLeftAndRight()
{
    QFETCH(int, tab);
    QFETCH(bool, left);
    QFETCH(QList<int>, expected);

    const Tables list {table(QStringLiteral("a.csv")), table(), table(QStringLiteral("c.csv"))};
    fill(list);
    QSignalSpy close(bar.get(), &TabBar::closeFilesSignal);

    // Has to come before the trigger: it stores the clicked tab, from which the two actions work
    // out their left and right side.
    const std::vector<QAction*> entries = bar->contextMenuEntries(tabCenter(*bar, tab));
    QCOMPARE(bar->context_menu_index, tab);
    (left ? bar->close_files_left_action : bar->close_files_right_action)->trigger();

    // One signal comes even when there is nothing on that side; its list is then empty.
    QCOMPARE(close.count(), 1);
    Tables wanted;
    for (int i : expected)
        wanted.push_back(list[static_cast<std::size_t>(i)]);
    QCOMPARE(close.at(0).at(0).value<Tables>(), wanted);

    // Indexes outside the tabs are skipped; the order given is kept.
    close.clear();
    // With three tabs, 5 and -1 name no table. What remains is 2 and then 0, in that order and not
    // sorted.
    bar->onTabsCloseRequested({2, 5, 0, -1});
    QCOMPARE(close.at(0).at(0).value<Tables>(), (Tables {list[2], list[0]}));
}

void TestTabBar::closeButtonEmitsOnce()
{
    const Tables list {table(), table(), table()};
    fill(list);
    QSignalSpy close(bar.get(), &TabBar::closeFileSignal);

    // Kept to prove the replacement later; it is only compared by address after that, not used.
    QPushButton* first = closeButton(*bar, 1);
    QVERIFY(first);
    QTest::mouseClick(first, Qt::LeftButton);
    QCOMPARE(close.count(), 1);
    QCOMPARE(close.at(0).at(0).value<TableView*>(), list[1]);

    // Replaced (as on every saved-state change): one click, one signal.
    bar->setTabCloseButton(1);
    // Replaced twice in a row, so connections left over from earlier buttons would show as extra
    // signals.
    bar->setTabCloseButton(1);
    QPushButton* replacement = closeButton(*bar, 1);
    QVERIFY(replacement && replacement != first);
    close.clear();
    QTest::mouseClick(replacement, Qt::LeftButton);
    // The close request must still name the same table through the new button.
    QCOMPARE(close.count(), 1);
    QCOMPARE(close.at(0).at(0).value<TableView*>(), list[1]);

    // The replaced buttons are gone and the tab bar keeps only its own.
    QTRY_COMPARE(bar->tabs->findChildren<QPushButton*>().size(), qsizetype(3));
}

void TestTabBar::dragKeepsTablesInTabOrder()
{
    TableView* a = table(QStringLiteral("a.csv"));
    TableView* b = table(QStringLiteral("b.csv"));
    TableView* c = table(QStringLiteral("c.csv"));
    fill({a, b, c});
    QSignalSpy reported(bar.get(), &TabBar::tabBarIndexChangedSignal);
    QSignalSpy close(bar.get(), &TabBar::closeFileSignal);

    // A finished drag moves the tab and reports the move. The current tab
    // (b) changes its index, which is reported: it must still name b.
    bar->selectTabOnly(1);
    // Turns a, b, c into b, c, a. The list of tables has to follow, or every later index would
    // name the wrong table.
    bar->tabs->moveTab(0, 2);
    QCOMPARE(bar->tabs->tabText(2), QStringLiteral("a.csv"));
    QCOMPARE(bar->tables, (Tables {b, c, a}));
    QCOMPARE(bar->currentIndex(), 0);
    // How many reports the move causes is left open; each one must name b, which stayed current
    // while its index went from 1 to 0.
    for (QList<QVariant> const& report : reported)
        QCOMPARE(report.at(0).value<TableView*>(), b);
    reported.clear();

    // A click on the moved tab reports the dragged table, and its close
    // button still closes it.
    QTest::mouseClick(bar->tabs, Qt::LeftButton, {}, tabCenter(*bar, 2));
    QCOMPARE(reported.count(), 1);
    QCOMPARE(reported.at(0).at(0).value<TableView*>(), a);
    // The button travelled with its tab, so it has to find its table by where the tab is now and
    // not by the index it had when made.
    QTest::mouseClick(closeButton(*bar, 2), Qt::LeftButton);
    QCOMPARE(close.count(), 1);
    QCOMPARE(close.at(0).at(0).value<TableView*>(), a);
}

void TestTabBar::closeIconFollowsTheSavedState()
{
    // A cross marks a saved table and a ring an unsaved one; the ring's name ends in the theme's
    // highlight colour.
    const QString cross = QStringLiteral(":images/Close File X- Windows- White.png");
    const QString ring = QStringLiteral(":images/Close File O- 99bbff.png");
    TableView* a = table(QStringLiteral("a.csv"));
    fill({a});
    QCOMPARE(bar->closeIconName(0), cross);
    // Both images must be in the resources, or the comparison of names would pass for icons that
    // cannot be shown.
    QVERIFY(QFile::exists(cross));
    QVERIFY(QFile::exists(ring));

    // Edited.
    a->setLineEndingSaveSlot(LineEndingType::WINDOWS);
    // The test calls the handler itself, passing the saved state and the table it concerns.
    bar->onSavedStatusChanged(false, a);
    QCOMPARE(bar->closeIconName(0), ring);
    QVERIFY(!closeButton(*bar, 0)->icon().isNull());

    // Saved.
    a->onTableSavedOrLoaded();
    bar->onSavedStatusChanged(true, a);
    QCOMPARE(bar->closeIconName(0), cross);

    // Saving after each edit: an edit that is saved never shows as unsaved,
    // one whose automatic save failed does.
    a->setSaveAfterEachEdit(true);
    // A different line ending from the one set before, so this is a real change.
    a->setLineEndingSaveSlot(LineEndingType::UNIX);
    // The undo stack does hold an unsaved change, so the cross below comes from the
    // save-after-each-edit setting and not from a clean stack.
    QVERIFY(!a->getUndoStack()->isClean());
    bar->onSavedStatusChanged(false, a);
    QCOMPARE(bar->closeIconName(0), cross);
    // After a failed automatic save the setting no longer hides the change, and the same call now
    // gives the ring.
    a->onAutoSaveFailed(QString(), QString());
    bar->onSavedStatusChanged(false, a);
    QCOMPARE(bar->closeIconName(0), ring);

    // A theme change replaces the button in the theme's colours.
    bar->setTheme(Theme(QStringLiteral("Light")));
    // The table is still unsaved, so the ring stays and only its colour changes.
    QCOMPARE(bar->closeIconName(0), QStringLiteral(":images/Close File O- ff8800.png"));
    a->onTableSavedOrLoaded();
    bar->onSavedStatusChanged(true, a);
    QCOMPARE(bar->closeIconName(0), QStringLiteral(":images/Close File X- Windows- Black.png"));
}

void TestTabBar::unknownRingColourIsDrawn()
{
    TableView* a = table(QStringLiteral("a.csv"));
    fill({a});
    Theme theme(QStringLiteral("Dark"));
    // A colour chosen because no ring image exists for it.
    theme.setHighlightedButtonColor(QStringLiteral("#123456"));
    bar->setTheme(theme);
    a->setLineEndingSaveSlot(LineEndingType::WINDOWS);
    bar->onSavedStatusChanged(false, a);

    QCOMPARE(bar->closeIconName(0), QStringLiteral(":images/Close File O- 123456.png"));
    // Makes sure of that: with an image present, the pixels below would say nothing about drawing.
    QVERIFY(!QFile::exists(bar->closeIconName(0)));
    // The user's colour has no image: the ring is drawn in it.
    const QImage image = closeButton(*bar, 0)->icon().pixmap(16, 16).toImage();
    QVERIFY(!image.isNull());
    bool found = false;
    // Looks for one pixel in exactly the chosen colour. The alpha is tested separately because
    // QColor::rgb() leaves it out, and smoothed edge pixels may be only partly opaque.
    for (int y = 0; y < image.height() && !found; ++y) {
        for (int x = 0; x < image.width() && !found; ++x)
            found = image.pixelColor(x, y).alpha() == 255 && image.pixelColor(x, y).rgb() == QColor(0x123456).rgb();
    }
    QVERIFY(found);
}

void TestTabBar::menuEntries()
{
    const Tables list {table(QStringLiteral("a.csv")), table()};
    fill(list);

    const QStringList on_tab {QStringLiteral("Close File"),
                              QStringLiteral("Close All Files"),
                              QStringLiteral("Close All Files to the Left"),
                              QStringLiteral("Close All Files to the Right"),
                              QStringLiteral("-"),
                              QStringLiteral("Copy File Path to Clipboard"),
                              QStringLiteral("Copy Folder Path to Clipboard"),
                              QStringLiteral("Copy File Name to Clipboard"),
                              QStringLiteral("-"),
                              QStringLiteral("Rename File"),
                              QStringLiteral("Duplicate File"),
                              QStringLiteral("Move File"),
                              QStringLiteral("Delete File"),
                              QStringLiteral("-"),
                              QStringLiteral("Show File in File System"),
                              QStringLiteral("Open Terminal to File's Directory"),
                              QStringLiteral("Open File in Text Editor"),
                              QStringLiteral("-"),
                              QStringLiteral("Hide Tab Bar")};
    QCOMPARE(tabEntryTexts(bar->contextMenuEntries(tabCenter(*bar, 0))), on_tab);
    QCOMPARE(bar->context_menu_index, 0);
    QCOMPARE(bar->context_menu_path, dir.filePath(QStringLiteral("a.csv")));

    // An untitled tab offers the same entries as one with a file; only the stored path differs,
    // being empty.
    QCOMPARE(tabEntryTexts(bar->contextMenuEntries(tabCenter(*bar, 1))), on_tab);
    QCOMPARE(bar->context_menu_index, 1);
    QVERIFY(bar->context_menu_path.isEmpty());

    const QRect last = bar->tabs->tabRect(1);
    const QStringList off_tabs {QStringLiteral("New File"), QStringLiteral("-"), QStringLiteral("Hide Tab Bar")};
    QCOMPARE(tabEntryTexts(bar->contextMenuEntries(QPoint(last.right() + 30, last.center().y()))), off_tabs);
    // Beside the tabs there is no target, and the index left by the previous menu must not remain.
    QCOMPARE(bar->context_menu_index, -1);

    // The entries are the tab bar's own actions: the window's actions would
    // run on the current table.
    for (Command const& command : bar->menu_commands) {
        QVERIFY(command.action);
        QCOMPARE(command.action->parent(), bar.get());
        // A shortcut here could clash with the same shortcut on the window's action.
        QVERIFY(command.action->shortcuts().isEmpty());
    }
    QCOMPARE(bar->menu_commands.size(), std::size_t(13));

    QSignalSpy new_file(bar.get(), &TabBar::newFileCommandSignal);
    QSignalSpy hide(bar.get(), &TabBar::hideTabBarCommandSignal);
    QSignalSpy close_all(bar.get(), &TabBar::closeAllFilesCommandSignal);
    // Triggers both entries of the menu beside the tabs, New File and Hide Tab Bar, and steps over
    // the separator.
    for (QAction* action : bar->contextMenuEntries(QPoint(last.right() + 30, last.center().y()))) {
        if (action)
            action->trigger();
    }
    // Entry 1 of the tab menu is "Close All Files".
    bar->contextMenuEntries(tabCenter(*bar, 0))[1]->trigger();
    QCOMPARE(new_file.count(), 1);
    QCOMPARE(hide.count(), 1);
    QCOMPARE(close_all.count(), 1);
}

// A command on an untitled tab carries an empty path, which means "the
// current table": the right-clicked tab becomes current, reported, first.
void TestTabBar::commandOnUntitledTabSelectsItFirst()
{
    TableView* a = table(QStringLiteral("a.csv"));
    TableView* untitled = table();
    fill({a, untitled});

    // One list for all the signals, since the order between them matters and separate spies would
    // not show it.
    QStringList order;
    connect(bar.get(), &TabBar::tabBarIndexChangedSignal, this, [&](TableView* t) {
        order << (t == untitled ? QStringLiteral("select untitled") : QStringLiteral("select other"));
    });
    connect(bar.get(), &TabBar::closeFileCommandSignal, this,
            [&](QString const& path) { order << QStringLiteral("close '%1'").arg(path); });
    connect(bar.get(), &TabBar::deleteFileCommandSignal, this,
            [&](QString const& path) { order << QStringLiteral("delete '%1'").arg(path); });

    // Makes the untitled tab the target while a is still current.
    bar->contextMenuEntries(tabCenter(*bar, 1));
    bar->menu_commands[0].action->trigger();
    // Selection has to come first: a receiver that gets the empty path acts on whatever table is
    // current at that moment.
    QCOMPARE(order, (QStringList {QStringLiteral("select untitled"), QStringLiteral("close ''")}));
    QCOMPARE(bar->currentIndex(), 1);

    // Already current: nothing more to report.
    order.clear();
    bar->contextMenuEntries(tabCenter(*bar, 1));
    bar->onDeleteFileCommand();
    QCOMPARE(order, (QStringList {QStringLiteral("delete ''")}));

    // Moved between the right click and the command: still that table.
    bar->selectTabOnly(0);
    bar->contextMenuEntries(tabCenter(*bar, 1));
    // The untitled tab moves from 1 to 0 after it was clicked. An index kept from the click would
    // now point at a.
    bar->tabs->moveTab(1, 0);
    // The move changes the index of the current tab and may report it, so the record is emptied
    // after the move.
    order.clear();
    bar->onCloseFileCommand();
    QCOMPARE(order, (QStringList {QStringLiteral("select untitled"), QStringLiteral("close ''")}));
    // The selected tab is the clicked table at its new index.
    QCOMPARE(bar->currentIndex(), 0);
}

void TestTabBar::commandOnFileTabCarriesItsPath()
{
    TableView* a = table(QStringLiteral("a.csv"));
    TableView* b = table(QStringLiteral("b.csv"));
    fill({a, b});
    QSignalSpy reported(bar.get(), &TabBar::tabBarIndexChangedSignal);
    const QString path = dir.filePath(QStringLiteral("b.csv"));

    using Signal = void (TabBar::*)(QString);
    using Slot = void (TabBar::*)();
    // Pairs each command slot with the signal it must emit; a new file command belongs in this
    // list.
    const std::vector<std::pair<Slot, Signal>> pairs {
        {&TabBar::onCloseFileCommand, &TabBar::closeFileCommandSignal},
        {&TabBar::onCopyFilePathToClipboardCommand, &TabBar::copyFilePathToClipboardCommandSignal},
        {&TabBar::onCopyFolderPathToClipboardCommand, &TabBar::copyFolderPathToClipboardCommandSignal},
        {&TabBar::onCopyFileNameToClipboardCommand, &TabBar::copyFileNameToClipboardCommandSignal},
        {&TabBar::onRenameFileCommand, &TabBar::renameFileCommandSignal},
        {&TabBar::onDuplicateFileCommand, &TabBar::duplicateFileCommandSignal},
        {&TabBar::onMoveFileCommand, &TabBar::moveFileCommandSignal},
        {&TabBar::onDeleteFileCommand, &TabBar::deleteFileCommandSignal},
        {&TabBar::onShowFileInFileSystemCommand, &TabBar::showFileInFileSystemCommandSignal},
        {&TabBar::onOpenTerminalToFilesDirectoryCommand, &TabBar::openTerminalToFilesDirectoryCommandSignal},
        {&TabBar::onOpenFileInTextEditorCommand, &TabBar::openFileInTextEditorCommandSignal},
    };
    // One right click serves the whole loop: running a command must not clear the target.
    bar->contextMenuEntries(tabCenter(*bar, 1));
    for (auto const& [slot, signal] : pairs) {
        // A new spy for each pair, so the count is that of a single call.
        QSignalSpy spy(bar.get(), signal);
        (bar.get()->*slot)();
        QCOMPARE(spy.count(), 1);
        // The commands for the folder path and the file name carry the full file path as well.
        QCOMPARE(spy.at(0).at(0).toString(), path);
    }
    // The path names the table: no selection needed.
    QCOMPARE(reported.count(), 0);
    QCOMPARE(bar->currentIndex(), 0);
}

void TestTabBar::toolTipShowsThePathAsWritten()
{
    // Markup without closing tags: "/" cannot be part of a file name.
    const QString safe_name = QStringLiteral("<b>bold & <i>x.csv");
    TableView* t = table(safe_name);
    QVERIFY(t);
    // The untitled table gives a second tab for the check without a tooltip.
    fill({t, table()});

    const QString tip = bar->tabs->tabToolTip(0);
    // Qt shows a tooltip as HTML when it looks like rich text, so the path has to be escaped to
    // appear as it is.
    QVERIFY(Qt::mightBeRichText(tip));
    QTextDocument document;
    document.setHtml(tip);
    // Converting back to plain text must give the path unchanged; without escaping, the "<b>"
    // would be read as a tag and vanish.
    QCOMPARE(document.toPlainText(), dir.filePath(safe_name));
    // The tab's own label holds the bare name, with no escaping.
    QCOMPARE(bar->tabs->tabText(0), safe_name);
    // An untitled table has no tooltip.
    QVERIFY(bar->tabs->tabToolTip(1).isEmpty());
}

// Provides main and the application object the widgets need; the moc output is included after it
// because the class is declared in this source file.
QTEST_MAIN(TestTabBar)
#include "tst_tabbar.moc"
