/*
 * Checks the main window as a whole: how it is built and laid out, which signals are wired to it,
 * and how it answers tab numbers, drags, Escape, closing, resizing and activation. Many events are
 * built on the stack and passed to sendEvent(), so the handler has run, and the accepted flag can
 * be read, when the call returns. The wiring is tested from a table of checks, each of which cuts
 * one connection and succeeds only if it was there. Tests build their own windows, so a cut
 * connection or an added table stays within one test or data row.
 */
#include <QtCore/QFileSystemWatcher>
#include <QtCore/QMimeData>
#include <QtCore/QVariantAnimation>
#include <QtGui/QAction>
#include <QtGui/QUndoCommand>
#include <QtGui/QUndoStack>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QVBoxLayout>

#include "filemetadatawidget.h"
#include "findreplacewidget.h"
#include "findresultswidget.h"
#include "modeltestaccess.h"
#include "msgbox.h"
#include "sidebar.h"
#include "sidebutton.h"
#include "tablemodel.h"
#include "testutil.h"
#include "windowtestaccess.h"
#include "windowtestutil.h"

using WindowTest::addTable;

namespace {

// Each check disconnects one connection; that succeeds only when it
// exists.
struct ConnectionCheck {
    // Becomes the tag of the data row, so a failing connection is reported by its sender and
    // signal.
    char const* name;
    // A plain function pointer, so the lambdas stored here cannot capture anything; the window
    // reaches them as their argument.
    bool (*disconnect)(MainWindow& window);
};

// Built on the first call and then kept, so an index handed out by connections_data() still means
// the same check when connections() looks it up.
std::vector<ConnectionCheck> const& connectionChecks()
{
// Takes the bare name of an accessor and adds the call itself. The row name joins sender and
// signal, as in "side_bar SideBar::renameFileCommandSignal", which keeps it apart from the tab
// bar's signal of the same name. A misspelled signal or slot does not compile.
#define BY_POINTER(sender, signal, slot)                                                                               \
    ConnectionCheck                                                                                                    \
    {                                                                                                                  \
#sender " " #signal,                                                                                           \
            [](MainWindow & w) { return QObject::disconnect(access(w).sender(), &signal, &w, &MainWindow::slot); }     \
    }
// Names the signal and slot by signature text. The "2" and "1" put in front are the codes that
// Qt's SIGNAL() and SLOT() macros add, so the text passed is, for example,
// "2addContextSignal(Context)". Such names are looked up at run time: a wrong one makes
// disconnect() return false and shows up as a failing row, not as a compile error.
#define BY_SIGNATURE(sender, signal, slot)                                                                             \
    ConnectionCheck                                                                                                    \
    {                                                                                                                  \
#sender " " signal, [](MainWindow& w) {                                                   \
                        return QObject::disconnect(access(w).sender(), QByteArray("2" signal).constData(), &w, \
                                                   QByteArray("1" slot).constData());                          \
                    }                            \
    }
    // One entry for each connection to the window. A signal wired to the window under a new name
    // or slot needs its entry changed here too, or its row fails. The slot of a text entry may
    // take fewer arguments than the signal, as commandFindNextMatch() does.
    static const std::vector<ConnectionCheck> checks = {
        BY_POINTER(tab_bar_animation, QVariantAnimation::valueChanged, setTabbarHeightSlot),
        BY_POINTER(side_bar_animation, QVariantAnimation::valueChanged, setSidebarWidthSlot),
        BY_POINTER(metadata_animation, QVariantAnimation::valueChanged, setMetadataWidthSlot),
        BY_POINTER(metadata_animation, QVariantAnimation::finished, onFinishedMetadataAnimation),
        BY_POINTER(horizontal_splitter, QSplitter::splitterMoved, onHorizontalSplitterMoved),
        BY_POINTER(left_bar_button, QPushButton::clicked, commandToggleShowSideBar),
        BY_POINTER(right_bar_button, QPushButton::clicked, commandToggleShowFileMetadata),
        BY_POINTER(current_tab_bar, TabBar::tabBarIndexChangedSignal, onTabIndexChanged),
        ConnectionCheck {"current_tab_bar TabBar::closeFileSignal",
                         [](MainWindow& w) {
                             // closeFile is overloaded, so its address is ambiguous until
                             // qOverload picks the version taking a TableView. BY_POINTER has no
                             // room for that, which is why this entry is written out.
                             return QObject::disconnect(access(w).current_tab_bar(), &TabBar::closeFileSignal, &w,
                                                        qOverload<TableView*>(&MainWindow::closeFile));
                         }},
        BY_POINTER(current_tab_bar, TabBar::closeFilesSignal, closeFiles),
        BY_POINTER(current_tab_bar, TabBar::closeFileCommandSignal, commandCloseFile),
        BY_POINTER(current_tab_bar, TabBar::closeAllFilesCommandSignal, commandCloseAllFiles),
        BY_POINTER(current_tab_bar, TabBar::copyFilePathToClipboardCommandSignal, commandCopyFilePathToClipboard),
        BY_POINTER(current_tab_bar, TabBar::copyFolderPathToClipboardCommandSignal, commandCopyFolderPathToClipboard),
        BY_POINTER(current_tab_bar, TabBar::copyFileNameToClipboardCommandSignal, commandCopyFileNameToClipboard),
        BY_POINTER(current_tab_bar, TabBar::duplicateFileCommandSignal, commandDuplicateFile),
        BY_POINTER(current_tab_bar, TabBar::moveFileCommandSignal, commandMoveFile),
        BY_POINTER(current_tab_bar, TabBar::renameFileCommandSignal, commandRenameFile),
        BY_POINTER(current_tab_bar, TabBar::deleteFileCommandSignal, commandDeleteFile),
        BY_POINTER(current_tab_bar, TabBar::showFileInFileSystemCommandSignal, commandShowFileInFileSystem),
        BY_POINTER(current_tab_bar, TabBar::openTerminalToFilesDirectoryCommandSignal,
                   commandOpenTerminalToFilesDirectory),
        BY_POINTER(current_tab_bar, TabBar::openFileInTextEditorCommandSignal, commandOpenFileInTextEditor),
        BY_POINTER(current_tab_bar, TabBar::newFileCommandSignal, commandNewFile),
        BY_POINTER(current_tab_bar, TabBar::hideTabBarCommandSignal, commandToggleShowTabBar),
        BY_POINTER(side_bar, SideBar::sideBarItemActivatedSignal, onSideBarItemActivated),
        BY_POINTER(side_bar, SideBar::openNewFileSignal, openFile),
        BY_POINTER(side_bar, SideBar::numOpenFoldersChangedSignal, onNumOpenFoldersChanged),
        BY_POINTER(side_bar, SideBar::openFileCommandSignal, commandOpenFile),
        BY_POINTER(side_bar, SideBar::closeFolderCommandSignal, commandCloseFolder),
        BY_POINTER(side_bar, SideBar::renameFolderCommandSignal, commandRenameFolder),
        BY_POINTER(side_bar, SideBar::revealFolderInFileSystemCommandSignal, commandRevealFolderInFileSystem),
        BY_POINTER(side_bar, SideBar::renameFileCommandSignal, commandRenameFile),
        BY_POINTER(side_bar, SideBar::duplicateFileCommandSignal, commandDuplicateFile),
        BY_POINTER(side_bar, SideBar::moveFileCommandSignal, commandMoveFile),
        BY_POINTER(side_bar, SideBar::deleteFileCommandSignal, commandDeleteFile),
        BY_POINTER(side_bar, SideBar::copyFilePathToClipboardCommandSignal, commandCopyFilePathToClipboard),
        BY_POINTER(side_bar, SideBar::copyFolderPathToClipboardCommandSignal, commandCopyFolderPathToClipboard),
        BY_POINTER(side_bar, SideBar::copyFileNameToClipboardCommandSignal, commandCopyFileNameToClipboard),
        BY_POINTER(side_bar, SideBar::showFileInFileSystemCommandSignal, commandShowFileInFileSystem),
        BY_POINTER(side_bar, SideBar::openTerminalToFilesDirectoryCommandSignal, commandOpenTerminalToFilesDirectory),
        BY_POINTER(side_bar, SideBar::openFileInTextEditorCommandSignal, commandOpenFileInTextEditor),
        BY_POINTER(side_bar, SideBar::hideSideBarCommandSignal, commandToggleShowSideBar),
        BY_POINTER(side_bar, SideBar::toggleOpenFilesCommandSignal, commandToggleShowSideBarOpenFiles),
        BY_POINTER(side_bar, SideBar::toggleFoldersCommandSignal, commandToggleShowSideBarFolders),
        BY_POINTER(find_replace_widget, FindReplaceWidget::closedSignal, onFindReplaceClosed),
        BY_SIGNATURE(find_replace_widget, "findNextMatchButtonClickedSignal(FindReplaceQuery)",
                     "commandFindNextMatch()"),
        BY_SIGNATURE(find_replace_widget, "findPrevMatchClickedSignal(FindReplaceQuery)", "commandFindPrevMatch()"),
        BY_SIGNATURE(find_replace_widget, "findAllButtonClickedSignal(FindReplaceQuery)", "commandFindAllMatches()"),
        BY_SIGNATURE(find_replace_widget, "replaceNextMatchButtonClickedSignal(FindReplaceQuery)",
                     "commandReplaceNextMatch()"),
        BY_SIGNATURE(find_replace_widget, "replacePrevButtonClickedSignal(FindReplaceQuery)",
                     "commandReplacePreviousMatch()"),
        BY_SIGNATURE(find_replace_widget, "replaceAllButtonClickedSignal(FindReplaceQuery)",
                     "commandReplaceAllMatches()"),
        BY_POINTER(find_replace_widget, FindReplaceWidget::findReplaceQuerySignal, onFindReplaceEdited),
        BY_POINTER(find_replace_widget, FindReplaceWidget::closeButtonClickedSignal, closeFindReplace),
        BY_POINTER(find_results_widget, FindResultsWidget::findAllResultSelected, onFindAllResultSelected),
        BY_POINTER(file_watcher, QFileSystemWatcher::fileChanged, onFileChanged),
        BY_POINTER(preference_watcher, QFileSystemWatcher::fileChanged, onPreferenceChanged),
        BY_SIGNATURE(current_pane_view, "addContextSignal(Context)", "addContext(Context)"),
        BY_SIGNATURE(current_pane_view, "removeContextSignal(Context)", "removeContext(Context)"),
        BY_POINTER(current_pane_view, PaneView::launcherDestroyedSignal, onLauncherDestroyed),
        BY_POINTER(current_pane_view, PaneView::tableSizeChangedSignal, onTableSizeChanged),
        BY_POINTER(current_pane_view, PaneView::selectionSizeChangedSignal, onSelectionSizeChanged),
        BY_POINTER(current_pane_view, PaneView::mainCellChangedSignal, onMainCellChanged),
        BY_POINTER(current_pane_view, PaneView::selectionChangedSignal, onSelectionChanged),
        BY_POINTER(current_pane_view, PaneView::selectionExpandingSignal, onSelectionExpanding),
        BY_POINTER(current_pane_view, PaneView::mainCellLengthChangedSignal, onMainCellLengthChanged),
        BY_POINTER(current_pane_view, PaneView::loadFinishedSignal, onLoadFinished),
    };
#undef BY_POINTER
#undef BY_SIGNATURE
    return checks;
}

} // namespace

class TestFrame : public QObject {
    Q_OBJECT

private slots:
    // Runs before the first window is built, because the settings, shortcuts and extensions paths
    // a window picks up are compared with those of the application-data folder.
    void initTestCase() { QVERIFY(WindowTest::useTestAppData()); }

    void construction()
    {
        MainWindow window;
        QVERIFY(window.testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(window.acceptDrops());
        QCOMPARE(window.minimumWidth(), 200);
        QCOMPARE(access(window).window_title(), QStringLiteral("Gridlark"));
        // Vectors are compared element by element, so the order of the three paths counts as well.
        QCOMPARE(access(window).preference_filepaths(),
                 (std::vector<QString> {Utilities::getSettingsFilepath(), Utilities::getShortcutsFilepath(),
                                        Utilities::getExtensionsFilepath()}));
        // The command actions belong to the window.
        QCOMPARE(window.commands.newFile.action->parent(), &window);
        // Compares with the setting's present value, so the check holds whether update checks are
        // switched on or off.
        QCOMPARE(window.commands.checkForUpdates.action->isVisible(),
                 window.settings.getValueBool(SettingType::ENABLE_CHECK_FOR_UPDATES));
        for (QVariantAnimation* animation : {access(window).tab_bar_animation(), access(window).side_bar_animation(),
                                             access(window).metadata_animation()}) {
            QVERIFY(animation);
            // Without a parent, Qt's object tree does not delete these animations together with
            // the window.
            QCOMPARE(animation->parent(), nullptr);
            QCOMPARE(animation->duration(), 125);
            QCOMPARE(animation->easingCurve().type(), QEasingCurve::Linear);
        }
        // The window opens with one empty table, active.
        QVERIFY(access(window).current_table_view());
        QCOMPARE(access(window).current_pane_view()->activeTable(), access(window).current_table_view());
        QCOMPARE(window.windowTitle(), QStringLiteral("untitled - Gridlark"));
        // No "Themes" folder in the fresh application-data folder: nothing
        // of that name is watched yet.
        QVERIFY(access(window).themes_watcher());
        QVERIFY(!access(window).themes_watcher()->directories().contains(
            QDir(Utilities::getThemesFolderpath()).absolutePath()));
    }

    void themesFolderIsWatchedWhenItExists()
    {
        // The folder has to exist before the window is built, since the test looks at what the
        // window watches right after construction.
        QVERIFY(QDir().mkpath(Utilities::getThemesFolderpath()));
        {
            // The inner scope destroys the window, and its watcher with it, before the folder is
            // removed. Removing the folder again restores the state that construction() expects,
            // where nothing of that name is watched.
            MainWindow window;
            QVERIFY(access(window).themes_watcher());
            QCOMPARE(access(window).themes_watcher()->directories(),
                     QStringList {QDir(Utilities::getThemesFolderpath()).absolutePath()});
        }
        QVERIFY(QDir(Utilities::getThemesFolderpath()).removeRecursively());
    }

    // Follows the nesting from the outside in. The vertical splitter holds the editor area above
    // the find results; the editor area holds the horizontal splitter above the find bar; and the
    // horizontal splitter holds the side bar, the pane and the metadata panel from left to right.
    // Indexes are checked along with the pointers, so swapped neighbours fail.
    void widgetTree()
    {
        MainWindow window;
        QCOMPARE(window.centralWidget(), access(window).central_widget());
        QCOMPARE(access(window).central_layout()->count(), 1);
        QCOMPARE(access(window).central_layout()->itemAt(0)->widget(), access(window).vertical_splitter());

        QCOMPARE(access(window).vertical_splitter()->orientation(), Qt::Vertical);
        QCOMPARE(access(window).vertical_splitter()->handleWidth(), 5);
        QCOMPARE(access(window).vertical_splitter()->count(), 2);
        QCOMPARE(access(window).vertical_splitter()->widget(0), access(window).editor_area_widget());
        QCOMPARE(access(window).vertical_splitter()->widget(1), access(window).find_results_widget());

        QCOMPARE(access(window).editor_area_layout()->count(), 2);
        QCOMPARE(access(window).editor_area_layout()->itemAt(0)->widget(), access(window).horizontal_splitter());
        QCOMPARE(access(window).editor_area_layout()->itemAt(1)->widget(), access(window).find_replace_widget());
        QCOMPARE(access(window).editor_area_layout()->spacing(), 0);

        QCOMPARE(access(window).horizontal_splitter()->orientation(), Qt::Horizontal);
        QCOMPARE(access(window).horizontal_splitter()->handleWidth(), 5);
        QCOMPARE(access(window).horizontal_splitter()->count(), 3);
        QCOMPARE(access(window).horizontal_splitter()->widget(0), access(window).side_bar());
        QCOMPARE(access(window).horizontal_splitter()->widget(1), access(window).current_pane_view());
        QCOMPARE(access(window).horizontal_splitter()->widget(2), access(window).metadata_scroll_area());

        QCOMPARE(access(window).metadata_scroll_area()->widget(), access(window).file_metadata_widget());
        QCOMPARE(access(window).metadata_scroll_area()->frameShape(), QFrame::NoFrame);
        QCOMPARE(access(window).metadata_scroll_area()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(access(window).file_metadata_widget()->maximumHeight(), 10000);

        // The window is not shown in this test, so isVisible() would be false for every widget in
        // it. isHidden() tells whether the widget itself was hidden, which is what matters here.
        QVERIFY(access(window).find_replace_widget()->isHidden());
        QVERIFY(access(window).find_results_widget()->isHidden());

        QCOMPARE(access(window).pane_views().size(), std::size_t(1));
        QCOMPARE(access(window).pane_views().front(), access(window).current_pane_view());
        // The window's "current" members must point at the pane's own objects, not at others of
        // the same type, so the pointers themselves are compared.
        QCOMPARE(access(window).current_tab_bar(), access(window).current_pane_view()->tab_bar);
        QCOMPARE(access(window).current_table_container(), access(window).current_pane_view()->table_stack_widget);
        QCOMPARE(access(window).current_table_stack(), access(window).current_pane_view()->table_stack);
    }

    void statusBar()
    {
        MainWindow window;
        QCOMPARE(window.statusBar(), access(window).status_bar());
        QVERIFY(!access(window).status_bar()->isSizeGripEnabled());
        QCOMPARE(access(window).status_bar()->contentsMargins(), QMargins(10, 0, 10, 0));

        QCOMPARE(access(window).left_bar_button()->objectName(), QStringLiteral("left_bar_button"));
        QCOMPARE(access(window).right_bar_button()->objectName(), QStringLiteral("right_bar_button"));
        // The expected text is put together from the command's shortcut, so the test still fits
        // when a shortcut is changed, but fails if the tooltip leaves it out.
        QCOMPARE(access(window).left_bar_button()->toolTip(),
                 QStringLiteral("Open or Close the Sidebar (%1)").arg(window.commands.toggleShowSideBar.shortcut));
        QCOMPARE(
            access(window).right_bar_button()->toolTip(),
            QStringLiteral("Open or Close File Metadata (%1)").arg(window.commands.toggleShowFileMetadata.shortcut));
        for (SideButton* button : {access(window).left_bar_button(), access(window).right_bar_button()}) {
            QVERIFY(button->isFlat());
            QVERIFY(button->isCheckable());
            // One pixel more than the icon in each direction.
            QCOMPARE(button->size(), QSize(17, 13));
            QCOMPARE(button->iconSize(), QSize(16, 12));
            // The buttons take the focus on a click but are left out when the user moves through
            // the window with Tab.
            QCOMPARE(button->focusPolicy(), Qt::ClickFocus);
        }

        const std::vector<QLabel*> right_labels = {access(window).mode_label(), access(window).encoding_label(),
                                                   access(window).line_ending_label(), access(window).delimiter_label(),
                                                   access(window).filters_label()};
        for (QLabel* label : right_labels) {
            QCOMPARE(label->alignment(), Qt::AlignRight);
            QCOMPARE(label->indent(), 30);
        }
        for (QLabel* label : {access(window).selection_size_label(), access(window).cell_length_label(),
                              access(window).stats_label()}) {
            QCOMPARE(label->alignment(), Qt::AlignLeft);
            QCOMPARE(label->indent(), 30);
        }
        QCOMPARE(access(window).table_size_label()->alignment(), Qt::AlignLeft);
        // -1 is QLabel's default, meaning that no indent was set, unlike the 30 of the other
        // labels.
        QCOMPARE(access(window).table_size_label()->indent(), -1);
        // font() returns the family that was asked for, not the one found on the system, so this
        // holds even where the font is not installed.
        QCOMPARE(access(window).table_size_label()->font().family(), QStringLiteral("Lucida Sans Unicode"));
        QCOMPARE(access(window).table_size_label()->font().pointSize(), 10);

        // Left to right, as shown.
        const std::vector<QWidget*> order = {access(window).left_bar_button(),      access(window).table_size_label(),
                                             access(window).selection_size_label(), access(window).cell_length_label(),
                                             access(window).stats_label(),          access(window).filters_label(),
                                             access(window).delimiter_label(),      access(window).encoding_label(),
                                             access(window).line_ending_label(),    access(window).mode_label(),
                                             access(window).right_bar_button()};
        // An empty label can shrink to no width and then share its left edge with its neighbour,
        // which would fail the strict comparison below. One letter gives each label some width.
        for (QWidget* widget : order) {
            if (auto* label = qobject_cast<QLabel*>(widget))
                label->setText(QStringLiteral("x"));
        }
        // The positions exist only after a layout pass, so the window is shown, and it is made
        // wide enough for the whole row of labels.
        window.resize(1600, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (std::size_t i = 1; i < order.size(); ++i) {
            // mapTo() brings both positions into the status bar's coordinates, so the comparison
            // holds even for widgets that sit in different parents.
            int const left = order[i - 1]->mapTo(access(window).status_bar(), QPoint(0, 0)).x();
            int const right = order[i]->mapTo(access(window).status_bar(), QPoint(0, 0)).x();
            QVERIFY2(left < right, qPrintable(QStringLiteral("widget %1 is not left of widget %2").arg(i - 1).arg(i)));
        }
    }

    void connections_data()
    {
        QTest::addColumn<int>("index");
        std::vector<ConnectionCheck> const& checks = connectionChecks();
        // The rows carry an index instead of the check itself, because a data column needs a type
        // known to Qt's meta-type system and an int already is one.
        for (std::size_t i = 0; i < checks.size(); ++i)
            QTest::newRow(checks[i].name) << int(i);
    }

    // Builds a new window for each row, as a successful check leaves its window with one
    // connection fewer.
    void connections()
    {
        QFETCH(int, index);
        MainWindow window;
        ConnectionCheck const& check = connectionChecks()[std::size_t(index)];
        QVERIFY(check.disconnect(window));
        // Exactly one: a second disconnect finds nothing left.
        QVERIFY(!check.disconnect(window));
    }

    // Two tables are open and the second is active, so a change sent to the wrong table, or to
    // both, is caught by the check on the first.
    void metadataEditsGoToTheActiveTable()
    {
        MainWindow window;
        TableView* first = addTable(window);
        TableView* second = addTable(window);
        window.setActiveTable(second);
        emit access(window).file_metadata_widget()->readOnlyChangedSignal(true);
        QVERIFY(second->isReadOnly());
        QVERIFY(!first->isReadOnly());
    }

    void title()
    {
        MainWindow window;
        TableView* table = addTable(window);
        window.setActiveTable(table);
        QCOMPARE(window.windowTitle(), QStringLiteral("untitled - Gridlark"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("data.csv"));
        QVERIFY(TestUtil::writeFile(path, "a,b\n1,2\n"));
        TableView* file_table = addTable(window);
        // The file is loaded before the table is made active, so the title set on activation can
        // already use its name. The title shows "data.csv" without the folder.
        file_table->loadCSV(path, false);
        window.setActiveTable(file_table);
        QCOMPARE(window.windowTitle(), QStringLiteral("data.csv - Gridlark"));
    }

    // n counts tabs from one while the expected index counts from zero: with three tabs, n = 3 is
    // index 2, and n = 4 lies past the end.
    void switchToTab_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("expected_index"); // -1: the active table stays
        QTest::newRow("zero") << 0 << -1;
        QTest::newRow("negative") << -2 << -1;
        QTest::newRow("past the last") << 4 << -1;
        QTest::newRow("first") << 1 << 0;
        QTest::newRow("last") << 3 << 2;
    }

    void switchToTab()
    {
        QFETCH(int, n);
        QFETCH(int, expected_index);
        MainWindow window;
        // The window brings a table of its own, so with one tab present the loop adds two. The
        // count is taken beforehand because it grows with each table added.
        int const before = access(window).current_tab_bar()->count();
        for (int i = 0; i < 3 - before; ++i)
            addTable(window);
        QCOMPARE(access(window).current_tab_bar()->count(), 3);
        TableView* middle = access(window).current_tab_bar()->tableAt(1);
        // Starting in the middle makes both "first" and "last" a real move. It also exposes an
        // out-of-range number that is clamped: 0 would land on the first tab and 4 on the last,
        // instead of leaving the middle one active.
        window.setActiveTable(middle);
        access(window).current_tab_bar()->selectTable(middle);
        window.switchToTab(n);
        TableView* expected = expected_index < 0 ? middle : access(window).current_tab_bar()->tableAt(expected_index);
        QCOMPARE(access(window).current_table_view(), expected);
        // The active table and the selected tab are separate pieces of state, so both must have
        // moved, or both stayed.
        QCOMPARE(access(window).current_tab_bar()->currentIndex(),
                 access(window).current_tab_bar()->getIndexFromTable(expected));
    }

    // One local file is enough for the drag to be taken, even next to a web address. Nothing is
    // dropped or opened, so the local path does not have to exist.
    void drag_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<bool>("accepted");
        const QUrl web(QStringLiteral("https://example.com/a.csv"));
        const QUrl local = QUrl::fromLocalFile(QStringLiteral("/tmp/a.csv"));
        QTest::newRow("web only") << QList<QUrl> {web} << false;
        QTest::newRow("web and local") << QList<QUrl> {web, local} << true;
        QTest::newRow("local") << QList<QUrl> {local} << true;
        QTest::newRow("no urls") << QList<QUrl> {} << false;
    }

    void drag()
    {
        QFETCH(QList<QUrl>, urls);
        QFETCH(bool, accepted);
        MainWindow window;
        // The drag events keep just a pointer to this object, so it has to outlive both of them.
        QMimeData mime_data;
        if (urls.isEmpty())
            mime_data.setText(QStringLiteral("a,b"));
        else
            mime_data.setUrls(urls);
        // A drag event starts out ignored, so a true isAccepted() comes from the window's
        // handling. The move event is checked separately, because accepting the enter event does
        // not accept the moves that follow it.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime_data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &enter);
        QCOMPARE(enter.isAccepted(), accepted);
        QDragMoveEvent move(QPoint(6, 6), Qt::CopyAction, &mime_data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &move);
        QCOMPARE(move.isAccepted(), accepted);
    }

    // The last column shows what took the key. If the launcher or the find bar handles it, the
    // multi-selection must survive, so one press of Escape undoes one thing at a time. The
    // selection is given up when neither of the two is open and the table has the focus.
    void escape_data()
    {
        QTest::addColumn<int>("context");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<bool>("multi_selection_after");
        // The columns hold plain ints, so the combined flags are converted here and turned back
        // into a Context in escape().
        int const focused = int(Context::TABLE | Context::TABLE_FOCUSED);
        int const multi = focused | int(Context::MULTI_SELECTION);
        QTest::newRow("launcher and find bar: launcher first")
            << (multi | int(Context::LAUNCHER | Context::FIND_REPLACE)) << true << true;
        QTest::newRow("find bar") << (multi | int(Context::FIND_REPLACE)) << true << true;
        QTest::newRow("multi-selection") << multi << true << false;
        QTest::newRow("main cell only: base class") << focused << false << false;
        QTest::newRow("read-only editing: base class")
            << (focused | int(Context::CELL_EDITING | Context::READ_ONLY)) << false << false;
        QTest::newRow("table not focused: base class")
            << (int(Context::TABLE | Context::MULTI_SELECTION)) << false << true;
    }

    void escape()
    {
        QFETCH(int, context);
        QFETCH(bool, handled);
        QFETCH(bool, multi_selection_after);
        MainWindow window;
        window.setActiveTable(addTable(window));
        // The state is written directly into the window instead of being reached by opening a
        // launcher or an editor, which lets each row test the choice between the cases by itself.
        access(window).window_context() = Context(context);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &key);
        // The base class ignores the key and lets it travel on.
        QCOMPARE(key.isAccepted(), handled);
        QCOMPARE(WindowTest::has(access(window).window_context(), Context::MULTI_SELECTION), multi_selection_after);
    }

    void escapeWhileEditingKeepsTheTypedText()
    {
        MainWindow window;
        TableView* table = addTable(window);
        window.setActiveTable(table);
        window.resize(900, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The window was shown and exposed first, because the editor is found through the
        // application's focus widget below.
        table->startEditing(true, true);
        QVERIFY(WindowTest::has(access(window).window_context(), Context::CELL_EDITING));
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor);
        // If the focus were still on the table, the keys typed next would go to the view and not
        // to a cell editor.
        QVERIFY(editor != table);
        QTest::keyClicks(editor, QStringLiteral("typed"));
        // Sent to the window and not to the editor, so it is the window's own handling of Escape
        // that ends the edit. Qt's usual item delegates discard the text on Escape; here it has to
        // be kept.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &key);
        QVERIFY(!WindowTest::has(access(window).window_context(), Context::CELL_EDITING));
        const Range main_cell = table->getModel()->mainCell;
        QCOMPARE(table->getModel()->index(main_cell.row, main_cell.col).data(Qt::EditRole).toString(),
                 QStringLiteral("typed"));
        // Kept as one undoable edit.
        QVERIFY(table->getUndoStack()->canUndo());
    }

    void closeStopsAtTheFirstCancel()
    {
        MainWindow window;
        TableView* edited = addTable(window);
        TableView* last_clean = addTable(window);
        // A bare command changes no cell but makes the undo stack unclean, which is enough for the
        // table to count as edited. The stack takes ownership of the command.
        edited->getUndoStack()->push(new QUndoCommand(QStringLiteral("edit")));
        window.setActiveTable(last_clean);
        int const before = access(window).current_pane_view()->getNumTables();
        // The window's first table plus the two added here.
        QCOMPARE(before, 3);

        int questions = 0;
        // Counts the boxes and picks Cancel by its label, where the "&" of the keyboard shortcut
        // is part of the text. The lambda refers to the local counter, so it must be taken out
        // again before this test returns.
        MsgBox::setAnswerer([&questions](MsgBox& box) -> QAbstractButton* {
            ++questions;
            for (QAbstractButton* button : box.buttons()) {
                if (button->text() == u"&Cancel")
                    return button;
            }
            return nullptr;
        });
        QSignalSpy closed_spy(&window, &MainWindow::mainWindowClosedSignal);
        QCloseEvent close;
        QCoreApplication::sendEvent(&window, &close);
        MsgBox::setAnswerer({});

        QVERIFY(!close.isAccepted());
        QCOMPARE(closed_spy.count(), 0);
        // One question shows that closing ended at the refusal and did not go on to ask again.
        QCOMPARE(questions, 1);
        QVERIFY(access(window).current_pane_view()->getTableIndex(edited) >= 0);
        // The clean table was active at the start, so the window must have switched to the edited
        // table, the one the question was about.
        QCOMPARE(access(window).current_table_view(), edited);
        // Tables closed before the refusal stay closed.
        QVERIFY(access(window).current_pane_view()->getNumTables() < before);
    }

    void closeWithEveryTableClean()
    {
        MainWindow window;
        addTable(window);
        QSignalSpy closed_spy(&window, &MainWindow::mainWindowClosedSignal);
        // The event is sent directly and close() is not called. The window has WA_DeleteOnClose
        // and lives on the stack here, so a real close() would also try to delete it.
        QCloseEvent close;
        QCoreApplication::sendEvent(&window, &close);
        QVERIFY(close.isAccepted());
        QCOMPARE(closed_spy.count(), 1);
    }

    void resizeCapsTheFindResults()
    {
        MainWindow window;
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A second resize, once the window is on screen, gives the handler a splitter that has
        // been laid out.
        window.resize(800, 900);
        // The limit is half the splitter's height in whole pixels, so a height of 871 gives 435.
        // Both sides are read again on each try, as the layout may settle a little later.
        QTRY_COMPARE(access(window).find_results_widget()->maximumHeight(),
                     access(window).vertical_splitter()->height() / 2);
        // Without this, two zeros would pass the comparison above.
        QVERIFY(access(window).vertical_splitter()->height() > 0);
    }

    void activationEmitsFocusSignalAndFocusesTheTable()
    {
        MainWindow window;
        TableView* table = addTable(window);
        window.setActiveTable(table);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        access(window).find_replace_widget()->clearFocus();
        // Moves the focus away from the table first, so finding it there at the end shows that the
        // activation brought it back.
        access(window).left_bar_button()->setFocus();
        // Created after the window became active, so the signal of that real activation is not
        // counted.
        QSignalSpy focus_spy(&window, &MainWindow::mainWindowFocusChangedSignal);
        // The window is active already, so the event sent by hand is handled as gaining the
        // activation, not as losing it.
        QEvent activation(QEvent::ActivationChange);
        QCoreApplication::sendEvent(&window, &activation);
        QCOMPARE(focus_spy.count(), 1);
        // Polls for the focus, which also allows it to arrive through the event loop after
        // sendEvent() has returned.
        QTRY_VERIFY(table->hasFocus());
    }

    // Activation with the keyboard in the find bar still reports the focus,
    // but leaves the keyboard where the user was typing.
    void activationLeavesTheFindBarItsFocus()
    {
        MainWindow window;
        TableView* table = addTable(window);
        window.setActiveTable(table);
        // The find bar is its parent and deletes it. The focus then lies inside the bar, on a
        // child, and not on the bar itself.
        auto* find_field = new QLineEdit(access(window).find_replace_widget());
        // The bar starts hidden, and a child of a hidden widget cannot receive the focus.
        access(window).find_replace_widget()->show();
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        find_field->setFocus();
        QTRY_VERIFY(find_field->hasFocus());
        QSignalSpy focus_spy(&window, &MainWindow::mainWindowFocusChangedSignal);
        QEvent activation(QEvent::ActivationChange);
        QCoreApplication::sendEvent(&window, &activation);
        QCOMPARE(focus_spy.count(), 1);
        // Gives any queued change of focus the chance to run. Without it the two checks below
        // could pass merely because the change had not happened yet.
        QCoreApplication::processEvents();
        QVERIFY(find_field->hasFocus());
        QVERIFY(!table->hasFocus());
    }

    // A press whose release goes to another window (the switch happens with
    // the button down) is released by the deactivation, so the table does
    // not stay in the middle of a mouse selection.
    void deactivationReleasesAPendingPress()
    {
        MainWindow window;
        // Large enough to contain row 3 and column 2, where the mouse is pressed.
        TableView* table = addTable(window, 20, 6);
        window.setActiveTable(table);
        window.resize(900, 700);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        TableModel* model = table->getModel();
        // The centre of the cell in viewport coordinates, which are the ones mousePress() needs
        // for the viewport.
        const QPoint cell(table->columnViewportPosition(2) + table->columnWidth(2) / 2,
                          table->rowViewportPosition(3) + table->rowHeight(3) / 2);
        QTest::mousePress(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
        // Makes sure there is a press to release. No mouse release is sent in this test, so the
        // flag can only be cleared by the change of window.
        QVERIFY(model->isMousePressed());

        QSignalSpy focus_spy(&window, &MainWindow::mainWindowFocusChangedSignal);
        // A separate top-level window, so activating it takes the activation away from the main
        // window.
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QTRY_VERIFY(!window.isActiveWindow());
        QTRY_VERIFY(!model->isMousePressed());
        // Row -1 means that no anchor corner is left waiting for a release.
        QCOMPARE(access(*model).pendingAnchorCorner().row, -1);
        // The press is finished, not thrown away: the cell it selected stays selected.
        QVERIFY(model->isCellSelected(3, 2));
        // Losing the activation is not a focus change to report.
        QCOMPARE(focus_spy.count(), 0);
    }
};

QTEST_MAIN(TestFrame)
#include "tst_frame.moc"
