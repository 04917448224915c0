/*
 * Drives a SideBar through its public calls, through triggered actions and through simulated mouse
 * and wheel events, then checks its rows, tree heights, icons, menu entries and emitted signals.
 * One Commands object is filled once for the whole run, while each test function gets a new bar
 * built from it. Tables come from a helper that keeps ownership, so the bar works with raw
 * pointers and has to be destroyed before them. Tests that aim at a row's rectangle first show the
 * bar and force a resize pass, since a row needs a laid-out place before a point can hit it.
 */
#include <memory>
#include <vector>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>

#include "../view/viewtestutil.h"
#include "commands.h"
#include "msgbox.h"
#include "sidebar.h"
#include "tablemodel.h"
#include "testutil.h"
#include "theme.h"

namespace {

// A null entry stands for a separator and is written as "-", so one list comparison covers texts,
// order and separators together. For example an action "Refresh", a null and an action "Hide Side
// Bar" give "Refresh", "-", "Hide Side Bar".
QStringList entryTexts(std::vector<QAction*> const& entries)
{
    QStringList texts;
    for (QAction* action : entries)
        texts << (action ? action->text() : QStringLiteral("-"));
    return texts;
}

// Reads column 0 of the top-level items only. That is enough for the flat Open Files list;
// children, as in the Folders tree, would be left out.
QStringList itemTexts(QTreeWidget* tree)
{
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        texts << tree->topLevelItem(i)->text(0);
    return texts;
}

// QIcon has no equality operator, so icons are compared by their pixels. Both sides of a
// comparison must be rendered at the same size, hence the one fixed size here.
QImage iconImage(QIcon const& icon)
{
    return icon.pixmap(15, 15).toImage();
}

// The whole menu expected on a file, whether it is a row of Open Files or a file in the Folders
// tree. The comparison is exact, so an entry that is added, moved or renamed in the menu must be
// changed here too.
QStringList const file_menu {QStringLiteral("Open File"),
                             QStringLiteral("-"),
                             QStringLiteral("Rename File"),
                             QStringLiteral("Duplicate File"),
                             QStringLiteral("Move File"),
                             QStringLiteral("Delete File"),
                             QStringLiteral("-"),
                             QStringLiteral("Copy File Path to Clipboard"),
                             QStringLiteral("Copy Folder Path to Clipboard"),
                             QStringLiteral("Copy File Name to Clipboard"),
                             QStringLiteral("-"),
                             QStringLiteral("Show File in File System"),
                             QStringLiteral("Open Terminal to File's Directory"),
                             QStringLiteral("Open File in Text Editor"),
                             QStringLiteral("-"),
                             QStringLiteral("Hide Side Bar")};

} // namespace

// The side bar's widget: the Open Files list, tree sizing, icons, context
// menus and the command signals.
class TestSideBar : public QObject {
    Q_OBJECT

private slots:
    // Qt Test finds these four slots by name: the first pair runs once around the whole suite,
    // init and cleanup run around every test function.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void newTableGoesBelowTheSelectedRow();
    void removeAndRename();
    void treesAreSizedToTheirVisibleRows();
    void resizeRequestsAreCoalesced();
    void iconsFollowTheTheme();
    void menus();
    void menuOnEmptyPlaceKeepsThePath();
    void togglesFollowTheLists();
    void closeFolderStandsInNoMenu();
    void commandsCarryTheMenuPath();
    void commandOnUntitledRowActivatesItFirst();
    void clickActivatesTheTable();
    void selectItemMarksBothTrees();
    void wheelIsLeftToTheScrollArea();

private:
    // Without a name the table has no file, and the menu path of its row is then empty.
    TableView* table(QString const& name = QString());

    // Lives as long as the test object, so files written by one test function are still on disk
    // for those that follow.
    QTemporaryDir dir;
    Commands commands;
    // Owns the tables handed to the bar. Growing the vector moves the unique_ptrs and not the
    // views, so raw pointers taken earlier stay valid until cleanup.
    std::vector<std::unique_ptr<TableView>> views;
    std::unique_ptr<SideBar> bar;
};

void TestSideBar::initTestCase()
{
    QVERIFY(dir.isValid());
    commands.populate(nullptr);
    // Installed for the whole run, so the lambda captures nothing that belongs to a single test
    // function.
    MsgBox::setAnswerer([](MsgBox&) { return nullptr; });
}

void TestSideBar::cleanupTestCase()
{
    // The answerer is set through a static call and would otherwise outlast this suite's setup.
    MsgBox::setAnswerer({});
    commands.clear();
}

void TestSideBar::init()
{
    // A new bar per test function keeps rows, selection and menu path from carrying over into the
    // next one.
    bar = std::make_unique<SideBar>(commands);
    bar->resize(300, 600);
}

void TestSideBar::cleanup()
{
    // The bar goes first because it was given raw pointers to the tables. In the other order it
    // would hold dangling pointers while being destroyed.
    bar.reset();
    views.clear();
}

TableView* TestSideBar::table(QString const& name)
{
    auto view = ViewTestUtil::fileView(dir.path(), name);
    if (!view)
        return nullptr;
    views.push_back(std::move(view));
    // The pointer is read from the vector because the local unique_ptr is empty after the move.
    return views.back().get();
}

void TestSideBar::newTableGoesBelowTheSelectedRow()
{
    TableView* a = table(QStringLiteral("a.csv"));
    TableView* b = table(QStringLiteral("b.csv"));
    TableView* c = table(QStringLiteral("c.csv"));
    // Created before the first row is added, so the zero count at the end covers every addTable
    // and selectItem call in this test.
    QSignalSpy activated(bar.get(), &SideBar::sideBarItemActivatedSignal);
    bar->addTable(a);
    bar->addTable(b);
    QCOMPARE(itemTexts(bar->openFilesTree()), (QStringList {"a.csv", "b.csv"}));

    // With row 0 selected, the new table lands at index 1 and pushes b.csv down to index 2,
    // instead of going to the end.
    bar->selectItem(a);
    bar->addTable(c);
    QCOMPARE(itemTexts(bar->openFilesTree()), (QStringList {"a.csv", "c.csv", "b.csv"}));
    QCOMPARE(bar->tableOfItem(bar->openFilesTree()->topLevelItem(1)), c);

    // With nothing selected the new row goes last.
    bar->selectItem(nullptr);
    // Makes sure the selection is really gone; otherwise the position of the next row would say
    // nothing about the case without a selection.
    QVERIFY(bar->openFilesTree()->selectedItems().isEmpty());
    TableView* d = table(QStringLiteral("d.csv"));
    bar->addTable(d);
    QCOMPARE(itemTexts(bar->openFilesTree()), (QStringList {"a.csv", "c.csv", "b.csv", "d.csv"}));
    QCOMPARE(activated.count(), 0);
}

void TestSideBar::removeAndRename()
{
    TableView* a = table(QStringLiteral("r1.csv"));
    TableView* b = table(QStringLiteral("r2.csv"));
    bar->addTable(a);
    bar->addTable(b);
    // QFile::copy does not overwrite, so this name must not be used by any other test sharing the
    // directory.
    QString const renamed = dir.filePath(QStringLiteral("renamed.csv"));
    QVERIFY(QFile::copy(dir.filePath(QStringLiteral("r2.csv")), renamed));
    // renameTable takes no name, so the table has to show the new file first; the row's text is
    // then brought in line with it.
    b->loadCSV(renamed, false);
    bar->renameTable(b);
    QCOMPARE(itemTexts(bar->openFilesTree()), (QStringList {"r1.csv", "renamed.csv"}));
    bar->removeTable(a);
    QCOMPARE(itemTexts(bar->openFilesTree()), QStringList {"renamed.csv"});
    // The pointer is still good here: removeTable drops the row, while the table itself stays
    // owned by views.
    QCOMPARE(bar->itemOfTable(a), nullptr);
    // A table without a row is left alone.
    bar->renameTable(a);
    bar->removeTable(a);
    QCOMPARE(bar->openFilesTree()->topLevelItemCount(), 1);
}

void TestSideBar::treesAreSizedToTheirVisibleRows()
{
    // Runs the resize pass at once instead of waiting for the queued one. With no rows a tree
    // keeps its base height of 15 pixels.
    bar->resizeTreesNow();
    QCOMPARE(bar->openFilesTree()->height(), 15);
    QCOMPARE(bar->foldersTree()->height(), 15);

    bar->addTable(table(QStringLiteral("h1.csv")));
    bar->addTable(table(QStringLiteral("h2.csv")));
    bar->resizeTreesNow();
    int const row = bar->openFilesTree()->sizeHintForRow(0);
    // sizeHintForRow gives -1 when there is no such row, which would make the height formula below
    // meaningless. With a row height of 20, two rows give 15 + 2 * 20 = 55.
    QVERIFY(row >= 1);
    QCOMPARE(bar->openFilesTree()->height(), 15 + 2 * row);

    // Folders: a root with a collapsed subfolder of three files and one
    // file of its own shows three rows (root, subfolder, file).
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("sub")));
    // The files are empty because the tree is checked only for their names and number.
    for (QString const name : {"sub/x.csv", "sub/y.csv", "sub/z.csv", "top.csv"})
        QVERIFY(TestUtil::writeFile(folder.filePath(name), ""));
    QVERIFY(bar->openFolder(folder.path(), -1, FolderFileInfo()));
    bar->resizeTreesNow();
    QCOMPARE(SideBar::visibleRowCount(bar->foldersTree()), 3);
    QCOMPARE(bar->foldersTree()->height(), 15 + 3 * bar->foldersTree()->sizeHintForRow(0));

    // Expanding the subfolder adds its three rows on the next pass.
    QTreeWidgetItem* sub = bar->foldersTree()->topLevelItem(0)->child(0);
    // Confirms that child 0 is the folder and not top.csv, since the expected counts below depend
    // on it.
    QCOMPARE(sub->text(0), QStringLiteral("sub"));
    // Requests made before the direct calls above are still queued.
    QCoreApplication::processEvents();
    int const before = bar->resizeCount();
    sub->setExpanded(true);
    // Expanding only queues a pass; the count can change once the event loop runs, which the next
    // line lets it do.
    QCOMPARE(bar->resizeCount(), before);
    QTRY_COMPARE(bar->resizeCount(), before + 1);
    // The six rows are the root, sub, its three files and top.csv.
    QCOMPARE(SideBar::visibleRowCount(bar->foldersTree()), 6);
    QCOMPARE(bar->foldersTree()->height(), 15 + 6 * bar->foldersTree()->sizeHintForRow(0));

    // A hidden item and the rows below it do not count.
    sub->setHidden(true);
    // sub is still expanded, so hiding it takes away its own row and three children: 6 - 4 = 2,
    // the root and top.csv.
    QCOMPARE(SideBar::visibleRowCount(bar->foldersTree()), 2);
}

void TestSideBar::resizeRequestsAreCoalesced()
{
    // Lets the pass requested while the bar was being set up finish, so that it is not counted
    // among the requests made below.
    QTRY_VERIFY(bar->resizeCount() >= 1);
    int const before = bar->resizeCount();
    // Two direct requests and two calls that ask for a resize on their own must share a single
    // pass, and none of them may run it immediately.
    bar->resizeTrees();
    bar->resizeTrees();
    bar->showOpenFiles(true);
    bar->addTable(table());
    QCOMPARE(bar->resizeCount(), before);
    QTRY_COMPARE(bar->resizeCount(), before + 1);
    // QTRY_COMPARE stops as soon as the count matches. The extra wait gives a wrongly queued
    // second pass time to show up before the count is checked again.
    QTest::qWait(20);
    QCOMPARE(bar->resizeCount(), before + 1);
}

void TestSideBar::iconsFollowTheTheme()
{
    bar->addTable(table(QStringLiteral("i.csv")));
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("closed")));
    QVERIFY(TestUtil::writeFile(folder.filePath(QStringLiteral("f.csv")), ""));
    QVERIFY(bar->openFolder(folder.path(), -1, FolderFileInfo()));
    QTreeWidgetItem* root = bar->foldersTree()->topLevelItem(0);
    // Folders come before files here, so child 0 is the folder and child 1 the file; the text
    // check below confirms the latter.
    QTreeWidgetItem* closed = root->child(0);
    QTreeWidgetItem* file = root->child(1);
    QCOMPARE(file->text(0), QStringLiteral("f.csv"));

    QScrollBar* first_bar = bar->verticalScrollBar();
    // Dark text picks the Black set and light text the White one. The third colour is nearly but
    // not exactly black, so it shows that the choice goes by darkness and not by equality with one
    // colour, and it also covers the way back from White to Black.
    for (auto const& [text_color, set] : {std::pair {QColor(Qt::black), QStringLiteral("Black")},
                                          std::pair {QColor(Qt::white), QStringLiteral("White")},
                                          std::pair {QColor(20, 20, 20), QStringLiteral("Black")}}) {
        Theme theme;
        theme.textColor = text_color;
        QScrollBar* old_bar = bar->verticalScrollBar();
        bar->setTheme(theme);
        // setTheme installs a different vertical scroll bar, so a pointer to it must not be kept
        // across a theme change.
        QVERIFY(bar->verticalScrollBar() != old_bar);
        QImage const file_image = iconImage(QIcon(QStringLiteral(":images/File - %1.png").arg(set)));
        // A missing image resource would render to a null image, and two null images compare
        // equal. This check keeps the comparisons below from passing on nothing.
        QVERIFY(!file_image.isNull());
        QCOMPARE(iconImage(bar->openFilesTree()->topLevelItem(0)->icon(0)), file_image);
        QCOMPARE(iconImage(file->icon(0)), file_image);
        // The root is expanded once the folder is opened and so carries the opened icon, while its
        // subfolder starts collapsed and carries the plain one.
        QCOMPARE(iconImage(root->icon(0)), iconImage(QIcon(QStringLiteral(":images/Folder Opened - %1.png").arg(set))));
        QCOMPARE(iconImage(closed->icon(0)), iconImage(QIcon(QStringLiteral(":images/Folder - %1.png").arg(set))));
    }
    QVERIFY(bar->verticalScrollBar() != first_bar);
    // The two sets differ.
    QVERIFY(iconImage(QIcon(QStringLiteral(":images/File - Black.png")))
            != iconImage(QIcon(QStringLiteral(":images/File - White.png"))));

    // Expanding and collapsing switch the folder icon.
    closed->setExpanded(true);
    // The bar's own icons serve as reference here, as they belong to the theme set last.
    QCOMPARE(iconImage(closed->icon(0)), iconImage(bar->folderOpenedIcon()));
    closed->setExpanded(false);
    QCOMPARE(iconImage(closed->icon(0)), iconImage(bar->folderIcon()));
}

void TestSideBar::menus()
{
    TableView* t = table(QStringLiteral("m.csv"));
    bar->addTable(t);
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("sub")));
    QVERIFY(TestUtil::writeFile(folder.filePath(QStringLiteral("in.csv")), ""));
    QVERIFY(bar->openFolder(folder.path(), -1, FolderFileInfo()));
    bar->showOpenFiles(true);
    bar->showFolders(true);
    bar->show();
    // Item rectangles are meaningful only once the window is laid out and the trees have their
    // height, so both steps come before any position is computed.
    QVERIFY(QTest::qWaitForWindowExposed(bar.get()));
    bar->resizeTreesNow();

    QTreeWidget* open_files = bar->openFilesTree();
    QTreeWidget* folders = bar->foldersTree();
    // visualItemRect answers in viewport coordinates, which is why the viewport, and not the tree,
    // is passed along with the point.
    QPoint const table_row = open_files->visualItemRect(open_files->topLevelItem(0)).center();
    QCOMPARE(entryTexts(bar->contextMenuEntries(open_files->viewport(), table_row)), file_menu);
    // contextMenuEntries does more than return the entries: it also stores the path of the item
    // under the point, and this reads it back.
    QCOMPARE(bar->contextMenuPath(), dir.filePath(QStringLiteral("m.csv")));

    QTreeWidgetItem* root = folders->topLevelItem(0);
    QTreeWidgetItem* sub = root->child(0);
    QTreeWidgetItem* file = root->child(1);
    QCOMPARE(entryTexts(bar->contextMenuEntries(folders->viewport(), folders->visualItemRect(file).center())),
             file_menu);
    QCOMPARE(bar->contextMenuPath(), QDir(folder.path()).absoluteFilePath(QStringLiteral("in.csv")));

    // Expected on a folder. Unlike the file menu it holds no command that opens, moves or deletes.
    QStringList const folder_menu {QStringLiteral("Rename Folder"),
                                   QStringLiteral("Copy Folder Path to Clipboard"),
                                   QStringLiteral("Reveal Folder in File System"),
                                   QStringLiteral("Refresh"),
                                   QStringLiteral("-"),
                                   QStringLiteral("Hide Side Bar")};
    QCOMPARE(entryTexts(bar->contextMenuEntries(folders->viewport(), folders->visualItemRect(sub).center())),
             folder_menu);
    QCOMPARE(bar->contextMenuPath(), QDir(folder.path()).absoluteFilePath(QStringLiteral("sub")));

    // A heading offers the toggle of its own list only, next to hiding the whole bar.
    QCOMPARE(entryTexts(bar->contextMenuEntries(bar->openFilesLabel(), QPoint(2, 2))),
             (QStringList {"Hide Open Files", "-", "Hide Side Bar"}));
    QCOMPARE(entryTexts(bar->contextMenuEntries(bar->foldersLabel(), QPoint(2, 2))),
             (QStringList {"Hide Folders", "-", "Hide Side Bar"}));
    // Only the item menus change the path.
    QCOMPARE(bar->contextMenuPath(), QDir(folder.path()).absoluteFilePath(QStringLiteral("sub")));
}

void TestSideBar::menuOnEmptyPlaceKeepsThePath()
{
    TableView* t = table(QStringLiteral("e.csv"));
    bar->addTable(t);
    bar->showOpenFiles(true);
    bar->showFolders(true);
    bar->show();
    QVERIFY(QTest::qWaitForWindowExposed(bar.get()));
    bar->resizeTreesNow();
    QTreeWidget* open_files = bar->openFilesTree();
    // Called for its side effect: it stores the row's path, so that there is something to keep
    // when empty places are asked later.
    bar->contextMenuEntries(open_files->viewport(), open_files->visualItemRect(open_files->topLevelItem(0)).center());
    QString const path = bar->contextMenuPath();
    // With an empty path the final comparison could not tell a kept path from a cleared one.
    QVERIFY(!path.isEmpty());

    QStringList const general {"Hide Open Files", "Hide Folders", "-", "Hide Side Bar"};
    // The tree is 15 pixels taller than its rows, and this point lies in that spare strip. With
    // one row of 20 the height is 35 and the point is at y = 32, below the row. The itemAt check
    // confirms it.
    QPoint const below_last_row(5, open_files->height() - 3);
    QCOMPARE(open_files->itemAt(below_last_row), nullptr);
    QCOMPARE(entryTexts(bar->contextMenuEntries(open_files->viewport(), below_last_row)), general);
    // No folder was opened, so any point in this tree is an empty place.
    QCOMPARE(entryTexts(bar->contextMenuEntries(bar->foldersTree()->viewport(), QPoint(5, 5))), general);
    QCOMPARE(entryTexts(bar->contextMenuEntries(bar->widget(), QPoint(5, 5))), general);
    QCOMPARE(bar->contextMenuPath(), path);
}

void TestSideBar::togglesFollowTheLists()
{
    // Built while hidden: both toggles start as "Show".
    QVERIFY(bar->actionWithText(QStringLiteral("Show Open Files")));
    // Actions are looked up by their current text, so finding one under "Show" or "Hide" is itself
    // the check of the toggle's state.
    QVERIFY(bar->actionWithText(QStringLiteral("Show Folders")));
    bar->showOpenFiles(true);
    bar->showFolders(true);
    QVERIFY(bar->openFilesVisible());
    QVERIFY(bar->actionWithText(QStringLiteral("Hide Open Files")));
    QVERIFY(bar->actionWithText(QStringLiteral("Hide Folders")));

    bar->showOpenFiles(false);
    bar->showFolders(false);
    QVERIFY(!bar->openFilesVisible());
    QVERIFY(!bar->foldersVisible());
    // The bar is never shown in this test, so isVisible would be false in either state. isHidden
    // tells whether the widget itself was hidden.
    QVERIFY(bar->openFilesLabel()->isHidden());
    QVERIFY(bar->openFilesTree()->isHidden());
    // Both lists hidden: the empty area still offers to show them.
    QCOMPARE(entryTexts(bar->contextMenuEntries(bar->widget(), QPoint(5, 5))),
             (QStringList {"Show Open Files", "Show Folders", "-", "Hide Side Bar"}));

    // propagateSettings applies the two switches.
    Settings settings;
    // The two switches get opposite values, so mixing them up would be noticed. Both lists are
    // hidden at this point, so the first one has to change.
    settings.setValue(SettingType::SHOW_SIDE_BAR_OPEN_FILES, true);
    settings.setValue(SettingType::SHOW_SIDE_BAR_FOLDERS, false);
    bar->propagateSettings(settings);
    QVERIFY(bar->openFilesVisible());
    QVERIFY(!bar->foldersVisible());
}

void TestSideBar::closeFolderStandsInNoMenu()
{
    // Found through the command's own name, so the test does not depend on the wording.
    QAction* close_folder = bar->actionWithText(commands.closeFolder.name);
    QVERIFY(close_folder);
    TableView* t = table(QStringLiteral("cf.csv"));
    bar->addTable(t);
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("sub")));
    QVERIFY(bar->openFolder(folder.path(), -1, FolderFileInfo()));
    bar->show();
    QVERIFY(QTest::qWaitForWindowExposed(bar.get()));
    bar->resizeTreesNow();
    QTreeWidget* folders = bar->foldersTree();
    // One point on the root folder's row and one far below the last row, which covers both the
    // folder menu and the general menu.
    for (QPoint const pos : {folders->visualItemRect(folders->topLevelItem(0)).center(), QPoint(5, 400)}) {
        for (QAction* entry : bar->contextMenuEntries(folders->viewport(), pos))
            QVERIFY(entry != close_folder);
    }
    // It is still built and connected.
    QSignalSpy closed(bar.get(), &SideBar::closeFolderCommandSignal);
    // Triggering the action directly is the way to reach it here, as no menu tried above offers
    // it.
    close_folder->trigger();
    QCOMPARE(closed.count(), 1);
}

void TestSideBar::commandsCarryTheMenuPath()
{
    TableView* t = table(QStringLiteral("c.csv"));
    bar->addTable(t);
    bar->show();
    QVERIFY(QTest::qWaitForWindowExposed(bar.get()));
    bar->resizeTreesNow();
    QTreeWidget* open_files = bar->openFilesTree();
    // The returned entries are not needed; the call sets the menu path that the triggered commands
    // are expected to carry.
    bar->contextMenuEntries(open_files->viewport(), open_files->visualItemRect(open_files->topLevelItem(0)).center());
    QString const path = dir.filePath(QStringLiteral("c.csv"));

    // Pairs an action's text with a pointer to the signal it should emit, so that one loop can
    // check all commands that carry a path.
    struct Row {
        QString text;
        void (SideBar::*signal)(QString);
    };
    // The folder commands are listed too although the menu was asked on a file row: the path
    // belongs to the bar and not to an action, so every command here sends the same one.
    std::vector<Row> const rows {
        {commands.openFile.name, &SideBar::openFileCommandSignal},
        {QStringLiteral("Rename File"), &SideBar::renameFileCommandSignal},
        {QStringLiteral("Duplicate File"), &SideBar::duplicateFileCommandSignal},
        {QStringLiteral("Move File"), &SideBar::moveFileCommandSignal},
        {QStringLiteral("Delete File"), &SideBar::deleteFileCommandSignal},
        {QStringLiteral("Copy File Path to Clipboard"), &SideBar::copyFilePathToClipboardCommandSignal},
        {QStringLiteral("Copy Folder Path to Clipboard"), &SideBar::copyFolderPathToClipboardCommandSignal},
        {QStringLiteral("Copy File Name to Clipboard"), &SideBar::copyFileNameToClipboardCommandSignal},
        {QStringLiteral("Show File in File System"), &SideBar::showFileInFileSystemCommandSignal},
        {QStringLiteral("Open Terminal to File's Directory"), &SideBar::openTerminalToFilesDirectoryCommandSignal},
        {QStringLiteral("Open File in Text Editor"), &SideBar::openFileInTextEditorCommandSignal},
        {QStringLiteral("Rename Folder"), &SideBar::renameFolderCommandSignal},
        {QStringLiteral("Reveal Folder in File System"), &SideBar::revealFolderInFileSystemCommandSignal},
    };
    for (Row const& row : rows) {
        // A new spy for each row limits the count to the action triggered in this round.
        QSignalSpy spy(bar.get(), row.signal);
        QAction* action = bar->actionWithText(row.text);
        QVERIFY2(action, qPrintable(row.text));
        action->trigger();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), path);
    }
    // These are checked only for being emitted once. Both lists are still hidden in a new bar, so
    // their toggles are found under "Show".
    for (auto const& [text, signal] :
         {std::pair {QStringLiteral("Hide Side Bar"), &SideBar::hideSideBarCommandSignal},
          std::pair {QStringLiteral("Show Open Files"), &SideBar::toggleOpenFilesCommandSignal},
          std::pair {QStringLiteral("Show Folders"), &SideBar::toggleFoldersCommandSignal}}) {
        QSignalSpy spy(bar.get(), signal);
        QAction* action = bar->actionWithText(text);
        QVERIFY2(action, qPrintable(text));
        action->trigger();
        QCOMPARE(spy.count(), 1);
    }
}

// The row of a table without a file carries an empty path, which the
// window's slots take for the current table: the row's table is activated
// first, so that the command acts on it.
void TestSideBar::commandOnUntitledRowActivatesItFirst()
{
    TableView* named = table(QStringLiteral("n.csv"));
    TableView* untitled = table();
    bar->addTable(named);
    bar->addTable(untitled);
    bar->show();
    QVERIFY(QTest::qWaitForWindowExposed(bar.get()));
    bar->resizeTreesNow();
    QTreeWidget* open_files = bar->openFilesTree();
    // Both signals write to one log, which records their order relative to each other; two
    // separate spies would only give counts.
    QStringList log;
    connect(bar.get(), &SideBar::sideBarItemActivatedSignal, this, [&](TableView* t) {
        log << (t == untitled ? QStringLiteral("activated untitled") : QStringLiteral("activated other"));
    });
    connect(bar.get(), &SideBar::renameFileCommandSignal, this,
            [&](QString path) { log << QStringLiteral("rename '%1'").arg(path); });

    // Row 1 is the untitled table, because it was added after the named one.
    bar->contextMenuEntries(open_files->viewport(), open_files->visualItemRect(open_files->topLevelItem(1)).center());
    QCOMPARE(bar->contextMenuPath(), QString());
    bar->actionWithText(QStringLiteral("Rename File"))->trigger();
    QCOMPARE(log, (QStringList {"activated untitled", "rename ''"}));

    // A row with a file is not activated: its path says which file.
    log.clear();
    bar->contextMenuEntries(open_files->viewport(), open_files->visualItemRect(open_files->topLevelItem(0)).center());
    bar->actionWithText(QStringLiteral("Rename File"))->trigger();
    QCOMPARE(log, QStringList {QStringLiteral("rename '%1'").arg(dir.filePath(QStringLiteral("n.csv")))});
}

void TestSideBar::clickActivatesTheTable()
{
    TableView* t = table(QStringLiteral("k.csv"));
    bar->addTable(t);
    bar->show();
    QVERIFY(QTest::qWaitForWindowExposed(bar.get()));
    bar->resizeTreesNow();
    QSignalSpy activated(bar.get(), &SideBar::sideBarItemActivatedSignal);
    QTreeWidget* open_files = bar->openFilesTree();
    // The click goes to the viewport, since that is the widget that receives a tree's mouse events
    // and whose coordinates the rectangle uses.
    QTest::mouseClick(open_files->viewport(), Qt::LeftButton, Qt::NoModifier,
                      open_files->visualItemRect(open_files->topLevelItem(0)).center());
    QCOMPARE(activated.count(), 1);
    QCOMPARE(activated.at(0).at(0).value<TableView*>(), t);
    // The click also moves the tree's current item, besides emitting the signal.
    QCOMPARE(open_files->currentItem(), open_files->topLevelItem(0));
}

void TestSideBar::selectItemMarksBothTrees()
{
    QTemporaryDir folder;
    QString const inside = folder.filePath(QStringLiteral("in.csv"));
    QVERIFY(TestUtil::writeFile(inside, "a\n"));
    QVERIFY(TestUtil::writeFile(folder.filePath(QStringLiteral("other.csv")), "a\n"));
    QVERIFY(bar->openFolder(folder.path(), -1, FolderFileInfo()));

    // The table() helper works in the shared directory, so a table whose file lies in the opened
    // folder is built by hand and then handed to views like the others.
    auto view = ViewTestUtil::makeView(3, 3);
    view->loadCSV(inside, false);
    // Taken before the move below, which empties the local pointer.
    TableView* in_folder = view.get();
    views.push_back(std::move(view));
    TableView* outside = table(QStringLiteral("out.csv"));
    TableView* untitled = table();
    for (TableView* t : {in_folder, outside, untitled})
        bar->addTable(t);

    QSignalSpy activated(bar.get(), &SideBar::sideBarItemActivatedSignal);
    bar->selectItem(in_folder);
    QCOMPARE(bar->tableOfItem(bar->openFilesTree()->currentItem()), in_folder);
    QTreeWidgetItem* folder_item = bar->foldersTree()->currentItem();
    QVERIFY(folder_item);
    // The folder item is found by the table's file, without any click in the Folders tree.
    QCOMPARE(folder_item->text(0), QStringLiteral("in.csv"));

    // Outside every folder, or untitled: the Folders tree keeps its mark.
    bar->selectItem(outside);
    QCOMPARE(bar->tableOfItem(bar->openFilesTree()->currentItem()), outside);
    QCOMPARE(bar->foldersTree()->currentItem(), folder_item);
    bar->selectItem(untitled);
    QCOMPARE(bar->tableOfItem(bar->openFilesTree()->currentItem()), untitled);
    QCOMPARE(bar->foldersTree()->currentItem(), folder_item);
    // Three selections in a row leave one row marked, so each replaces the one before.
    QCOMPARE(bar->openFilesTree()->selectedItems().size(), 1);
    // Selecting from code stays silent, unlike a user's click, which emits the activation signal.
    QCOMPARE(activated.count(), 0);
}

void TestSideBar::wheelIsLeftToTheScrollArea()
{
    // A vertical angle delta of -120 is one usual wheel step downwards.
    QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // Starts from the accepted state, so the final check passes only if handling the event clears
    // the flag. An ignored wheel event is what lets the surrounding scroll area take it.
    event.accept();
    QCoreApplication::sendEvent(bar->foldersTree()->viewport(), &event);
    QVERIFY(!event.isAccepted());
}

// Supplies main with a QApplication, which widgets need. The moc output is included below because
// a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestSideBar)
#include "tst_sidebar.moc"
