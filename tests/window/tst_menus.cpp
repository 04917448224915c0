/*
 * Builds a MainWindow in each test and checks its menu bar against the window's command list. The
 * helpers walk the bar recursively and map each leaf action to the titles that lead to it, so a
 * test can look a command up by its action object and compare the path found with the one the
 * command declares. Other tests pin the order of entries, the deletion and rebuilding of the menus
 * by a second setupMenus(), and the enabled state of a command. The number of menus and the number
 * of commands without a leaf entry are fixed here, so adding a menu or such a command means
 * changing them.
 */
#include <QtGui/QAction>
#include <QtTest/QtTest>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include "windowtestaccess.h"
#include "windowtestutil.h"

namespace {

QString plainTitle(QString title)
{
    // Works on the by-value copy, so the menu keeps its mnemonic. Every mark goes, wherever it
    // stands: "Fi&nd" becomes "Find".
    return title.remove(u'&');
}

// Every command action in the menus, with the titles of the menus that lead
// to it joined by "/" (mnemonic marks removed).
void collect(QMenu* menu, QString const& path, QMultiHash<QAction*, QString>& found)
{
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        // An action that opens a submenu is not recorded itself, only the leaves below it; an
        // empty submenu therefore adds nothing.
        if (QMenu* submenu = action->menu())
            collect(submenu, path + u'/' + plainTitle(submenu->title()), found);
        else
            found.insert(action, path);
    }
}

QMultiHash<QAction*, QString> menuActions(MainWindow& window)
{
    // A multi-hash keeps one entry per occurrence, so an action placed twice, even under the same
    // path, yields two values instead of hiding the duplicate.
    QMultiHash<QAction*, QString> found;
    for (QAction* action : window.menuBar()->actions()) {
        if (QMenu* menu = action->menu())
            collect(menu, plainTitle(menu->title()), found);
    }
    return found;
}

} // namespace

class TestMenus : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(WindowTest::useTestAppData()); }

    void barAndFonts()
    {
        MainWindow window;
        QStringList titles;
        for (QAction* action : window.menuBar()->actions())
            titles << action->text();
        QCOMPARE(titles,
                 (QStringList {"&File", "&Edit", "&Data", "&Selection", "Fi&nd", "&View", "&Tools", "&Go To",
                               "&Preferences", "Contact &Us", "&Help"}));
        for (QMenu* menu : {access(window).file_menu(), access(window).help_menu()}) {
            QCOMPARE(menu->font().family(), QStringLiteral("Lucida Sans Unicode"));
            QCOMPARE(menu->font().pointSize(), 10);
        }
        // A QObject is deleted with its parent, so this also settles that the submenu goes when
        // the File menu does.
        QCOMPARE(access(window).reload_menu()->parent(), access(window).file_menu());
        QCOMPARE(access(window).headers_menu()->title(), QStringLiteral("&Headers"));
        QCOMPARE(access(window).headers_menu()->parent(), access(window).view_menu());
    }

    // Each command with a menu is there once, under its own path; the others
    // belong to the window.
    void everyCommandInItsMenuOnce()
    {
        MainWindow window;
        QMultiHash<QAction*, QString> const found = menuActions(window);
        int window_only = 0;
        for (Command const& command : window.commands.command_list) {
            QList<QString> const paths = found.values(command.action);
            // Neither kind has a leaf entry: "-" stands for a command without a menu, and
            // collect() steps into a submenu without recording its action.
            if (command.menu_path == u"-" || command.name == u"Open Recent File") {
                QVERIFY2(paths.isEmpty(), qPrintable(command.name));
                if (command.menu_path == u"-") {
                    ++window_only;
                    QVERIFY2(window.actions().count(command.action) == 1, qPrintable(command.name));
                }
                continue;
            }
            QVERIFY2(paths.size() == 1, qPrintable(QStringLiteral("%1: %2").arg(command.name).arg(paths.size())));
            QCOMPARE(paths.first(), command.menu_path);
        }
        // These 13 and "Open Recent File" make the 14 commands subtracted below. An entry in the
        // recent-files menu would count as a leaf and break that sum.
        QCOMPARE(window_only, 13);
        // Nothing in the menus that is not a command.
        QCOMPARE(found.size(), int(window.commands.command_list.size()) - 14);
    }

    void order()
    {
        MainWindow window;
        QStringList help;
        for (QAction* action : access(window).help_menu()->actions())
            help << (action->isSeparator() ? QStringLiteral("-") : plainTitle(action->text()));
        QCOMPARE(help,
                 (QStringList {"Documentation", "Open Tutorial", "Restore Tutorial to Default", "-", "About",
                               "Check for Updates", "View Changelog"}));
        QList<QAction*> const file = access(window).file_menu()->actions();
        // Positions count separators too, since actions() returns them like other entries.
        QCOMPARE(file.at(4)->menu(), access(window).recent_files_menu());
        QCOMPARE(file.at(5)->isSeparator(), true);
        QCOMPARE(file.last(), window.commands.exit.action);
        QStringList data_submenus;
        for (QAction* action : access(window).data_menu()->actions()) {
            if (action->menu())
                data_submenus << action->menu()->title();
        }
        QCOMPARE(data_submenus,
                 (QStringList {"&Move", "&Insert", "&Transpose", "&Case", "&Format", "&Numbers", "&Delete", "&Sort",
                               "Du&plicate", "&Multi-cell", "St&ring Manipulation", "Fi&lter", "&Hide/Show"}));
    }

    void rebuild()
    {
        MainWindow window;
        // QPointer turns null when its object is deleted, which a plain pointer could not show.
        QPointer<QMenu> old_file_menu = access(window).file_menu();
        int const window_actions = window.actions().size();
        // findChildren() searches the whole tree by default, so nested submenus count, and an old
        // menu left under the bar would raise the number after the rebuild.
        int const menus = window.menuBar()->findChildren<QMenu*>().size();
        QCOMPARE(menus, 31);
        // Gives the old menu an entry, so that finding the new one empty after the rebuild proves
        // something.
        access(window).recent_files_menu()->addAction(QStringLiteral("/tmp/a.csv"));
        QPointer<QMenu> old_recent = access(window).recent_files_menu();

        // Set at run time, so the shortcut survives only if setupMenus() reuses the action instead
        // of making a new one.
        window.commands.newFile.action->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+F12")));
        window.setupMenus();
        QVERIFY(old_file_menu.isNull()); // deleted, not merely replaced: a new menu may reuse its address
        QVERIFY(old_recent.isNull());
        QVERIFY(access(window).recent_files_menu()->actions().isEmpty());
        QCOMPARE(window.menuBar()->findChildren<QMenu*>().size(), 31);
        QCOMPARE(window.actions().size(), window_actions);
        // The same action objects, with their shortcuts.
        QCOMPARE(access(window).file_menu()->actions().first(), window.commands.newFile.action);
        QCOMPARE(access(window).file_menu()->actions().first()->shortcut(),
                 QKeySequence(QStringLiteral("Ctrl+Shift+F12")));
        QCOMPARE(menuActions(window).size(), int(window.commands.command_list.size()) - 14);
    }

    void disabledCommandsShowDisabled()
    {
        MainWindow window;
        window.setActiveTable(WindowTest::addTable(window));
        QAction* close_folder = window.commands.closeFolder.action;
        // Ties the action checked below to the one the menus hold: its enabled state is what the
        // menu entry shows.
        QVERIFY(menuActions(window).contains(close_folder));
        window.onNumOpenFoldersChanged(0);
        QVERIFY(!close_folder->isEnabled());
        window.onNumOpenFoldersChanged(1);
        QVERIFY(close_folder->isEnabled());
    }
};

QTEST_MAIN(TestMenus)
#include "tst_menus.moc"
