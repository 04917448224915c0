/*
 * Shows, hides and resizes the side bar, metadata panel, tab bar and editor pane of a real
 * MainWindow and checks the sizes, remembered sizes and stored settings that follow. The test
 * bodies build their own window, act on it through its methods or command actions, and read the
 * result from the splitter, the widgets and the test access object. Where a change is animated,
 * the test waits for the animation before it measures the final size. Some data rows hold
 * callables, so that one body serves several panels.
 */
#include <functional>

#include <QtCore/QScopeGuard>
#include <QtCore/QVariantAnimation>
#include <QtGui/QAction>
#include <QtGui/QUndoStack>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSplitter>

#include "filemetadatawidget.h"
#include "settingmetatypes.h"
#include "sidebar.h"
#include "theme.h"
#include "windowtestaccess.h"
#include "windowtestutil.h"

using WindowTest::addTable;

namespace {

// The side bar is pane 0 of the horizontal splitter. QSplitter reports a hidden or collapsed pane
// as 0, so 0 stands for "not open" throughout these tests.
int sideBarWidth(MainWindow const& window)
{
    return access(window).horizontal_splitter()->sizes().value(0);
}
// The metadata panel is pane 2, with the table area between it and the side bar. Like value(0)
// above, value(2) gives 0 instead of asserting when the list is too short.
int metadataWidth(MainWindow const& window)
{
    return access(window).horizontal_splitter()->sizes().value(2);
}

// The size is set before the first show, so the splitter is laid out for this width from the
// start. Widths read before the window is exposed are not settled, so callers wrap the result in
// QVERIFY and measure only afterwards.
bool showWindow(MainWindow& window, int width)
{
    window.resize(width, 600);
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

using WindowTest::waitForAnimation;

// The parts of the metadata panel that the window cuts at the left or right:
// the panel, its group boxes and its push buttons that are not wholly inside
// both the panel and its scroll area's viewport (the area never scrolls
// sideways), or narrower than they need.
QStringList cutMetadataParts(MainWindow const& window)
{
    QScrollArea const* area = access(window).metadata_scroll_area();
    QWidget const* panel = access(window).file_metadata_widget();
    QWidget const* viewport = area->viewport();
    // The viewport's origin is moved into the panel's coordinates, so the intersection is the
    // visible part as the panel sees it. Only its left and right edges are used below; a part
    // scrolled out at the bottom is not reported. QRect::right() is left + width - 1: a 420 px
    // panel in a 400 px viewport at offset 0 is seen from 0 to 399.
    QRect const seen = panel->rect() & QRect(panel->mapFrom(viewport, QPoint(0, 0)), viewport->size());
    QStringList cut;
    // Position and width are tested apart, because a layout can squeeze a part below its needed
    // width while it still lies wholly inside the visible range. For example, a part from 0 to 399
    // with 0 to 389 seen is reported as cut at the right.
    auto const check = [&](QWidget const* part, QString const& name, int needed) {
        // Group boxes and buttons may be nested, so their own pos() would be relative to some
        // inner parent. mapTo brings them all into the panel's coordinates, the ones that "seen"
        // uses.
        QRect const at(part->mapTo(panel, QPoint(0, 0)), part->size());
        if (at.left() < seen.left() || at.right() > seen.right() || part->width() < needed)
            cut << QStringLiteral("%1: %2 to %3, %4 px of %5 needed, seen %6 to %7")
                       .arg(name)
                       .arg(at.left())
                       .arg(at.right())
                       .arg(part->width())
                       .arg(needed)
                       .arg(seen.left())
                       .arg(seen.right());
    };
    check(panel, QStringLiteral("panel"), panel->minimumSizeHint().width());
    // findChildren searches the whole tree below the panel, so boxes and buttons at any depth are
    // held to the rule.
    for (QGroupBox const* group : panel->findChildren<QGroupBox*>())
        check(group, group->title(), group->minimumSizeHint().width());
    // The size hint makes room for the button's text, so a button narrower than it would cut its
    // label.
    for (QPushButton const* button : panel->findChildren<QPushButton*>())
        check(button, button->text(), button->sizeHint().width());
    return cut;
}

using ShowOperation = std::function<void(MainWindow&, bool show)>;
// How far a panel is open: above 0 when shown.
using Extent = std::function<int(MainWindow const&)>;

} // namespace

// Test tables keep their cells by meta type, which is how columns of these two types are added and
// fetched. The macro specialises a template of the global namespace, so it has to stand outside
// the anonymous one.
Q_DECLARE_METATYPE(ShowOperation)
Q_DECLARE_METATYPE(Extent)

class TestPanels : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the other slots, so it takes effect before the first MainWindow is built.
    // If it fails, QTest skips the test functions.
    void initTestCase() { QVERIFY(WindowTest::useTestAppData()); }

    // Each row gives the state before the call (window width, open width, remembered width), the
    // call itself, and the two widths expected after it. The remembered width is what a later show
    // goes back to.
    void sideBarWidthRules_data()
    {
        QTest::addColumn<int>("window_width");
        QTest::addColumn<int>("open_width"); // 0: hidden
        QTest::addColumn<int>("remembered");
        QTest::addColumn<bool>("show");
        QTest::addColumn<bool>("animate");
        QTest::addColumn<int>("expected_width");
        QTest::addColumn<int>("expected_remembered");

        // Every rule is run with and without animation, because both ways must end at the same
        // widths. The suffix keeps the row names distinct.
        for (bool animate : {false, true}) {
            char const* how = animate ? " (animated)" : "";
            // The remembered 100 is stale on purpose. Hiding must take over the current 250, so
            // that the next show returns to the width last seen.
            QTest::addRow("open, hide%s", how) << 1200 << 250 << 100 << false << animate << 0 << 250;
            // Nothing moves; only the remembered width follows the panel.
            QTest::addRow("open, show%s", how) << 1200 << 250 << 100 << true << animate << 250 << 250;
            QTest::addRow("hidden, show%s", how) << 1200 << 0 << 250 << true << animate << 250 << 250;
            // In a 600 px window the bar opens at 400 although 500 is remembered. The cap applies
            // to the shown width only: 500 stays remembered and is not lowered to 400.
            QTest::addRow("hidden, show, capped%s", how) << 600 << 0 << 500 << true << animate << 400 << 500;
            // Hiding a hidden bar must not record its present width of 0, or the next show would
            // have no width to open to.
            QTest::addRow("hidden, hide%s", how) << 1200 << 0 << 250 << false << animate << 0 << 250;
        }
    }

    void sideBarWidthRules()
    {
        QFETCH(int, window_width);
        QFETCH(int, open_width);
        QFETCH(int, remembered);
        QFETCH(bool, show);
        QFETCH(bool, animate);
        QFETCH(int, expected_width);
        QFETCH(int, expected_remembered);

        MainWindow window;
        QVERIFY(showWindow(window, window_width));
        // With the metadata panel closed, only the side bar and the middle pane share the window's
        // width, as the expected widths assume.
        window.showMetadata(false, false);
        window.setSidebarWidthSlot(open_width);
        QCOMPARE(sideBarWidth(window), open_width);
        // Set after the splitter has been moved, so that this value stands whatever the earlier
        // calls have stored.
        window.side_bar_width = remembered;

        window.showSideBar(show, animate);
        // This is also reached by the rows without animation, so the wait has to succeed when
        // nothing is running.
        QVERIFY(waitForAnimation(access(window).side_bar_animation()));
        QCOMPARE(sideBarWidth(window), expected_width);
        QCOMPARE(window.side_bar_width, expected_remembered);
        // The setting follows the request even where no width changes, as in the rows "open, show"
        // and "hidden, hide".
        QCOMPARE(window.settings.getValueBool(SettingType::SHOW_SIDE_BAR), show);
    }

    void sideBarComesBackAtTheWidthItWasHiddenAt()
    {
        MainWindow window;
        QVERIFY(showWindow(window, 1200));
        // Never shown by the window: the splitter's own first width counts.
        int const first = sideBarWidth(window);
        // Without this check a first width of 0 would make the comparison after the second show
        // hold for a bar that never opened.
        QVERIFY(first > 0);
        window.showSideBar(false, false);
        QCOMPARE(sideBarWidth(window), 0);
        window.showSideBar(true, false);
        QCOMPARE(sideBarWidth(window), first);

        // The second round uses a chosen width and animates both ways. The hide has to note 250
        // before the bar starts to shrink; a width read on the way or at the end would be too
        // small.
        window.setSidebarWidthSlot(250);
        window.showSideBar(false, true);
        QVERIFY(waitForAnimation(access(window).side_bar_animation()));
        window.showSideBar(true, true);
        QVERIFY(waitForAnimation(access(window).side_bar_animation()));
        QCOMPARE(sideBarWidth(window), 250);
    }

    // The 60 px must come from the middle pane alone. Panes of 250, 570 and 380 px, for instance,
    // would become 310, 510 and 380.
    void sideBarWidthChangeLeavesTheMetadataPanelAlone()
    {
        MainWindow window;
        QVERIFY(showWindow(window, 1200));
        window.showMetadata(true, false);
        QList<int> const before = access(window).horizontal_splitter()->sizes();
        window.setSidebarWidthSlot(before[0] + 60);
        QList<int> const after = access(window).horizontal_splitter()->sizes();
        QCOMPARE(after[0], before[0] + 60);
        QCOMPARE(after[1], before[1] - 60);
        QCOMPARE(after[2], before[2]);
    }

    // The call sets the remembered width to 300 in both states, but changes the visible width only
    // if the bar is open: 120 becomes 300, while a hidden bar stays at 0 and only its remembered
    // 50 is replaced.
    void initializeSidebarWidth()
    {
        MainWindow window;
        QVERIFY(showWindow(window, 1200));
        window.setSidebarWidthSlot(120);
        window.initializeSidebarWidth();
        QCOMPARE(sideBarWidth(window), 300);
        QCOMPARE(window.side_bar_width, 300);

        window.side_bar_width = 50;
        window.setSidebarWidthSlot(0);
        window.initializeSidebarWidth();
        QCOMPARE(sideBarWidth(window), 0);
        QCOMPARE(window.side_bar_width, 300);
    }

    void metadataHiddenWithoutAnimation()
    {
        MainWindow window;
        QVERIFY(showWindow(window, 1200));
        window.showMetadata(true, false);
        int const open_width = metadataWidth(window);
        QVERIFY(open_width > 0);

        window.showMetadata(false, false);
        QCOMPARE(metadataWidth(window), 0);
        // The scroll area's minimum is the larger of 380 and the content's minimum plus the
        // vertical scroll bar. A content minimum of 350 with a 15 px bar makes 365, so 380 holds;
        // 400 with the same bar makes 415. The minimum is in place although the pane itself has
        // collapsed to 0.
        QCOMPARE(access(window).metadata_scroll_area()->minimumWidth(),
                 std::max(380,
                          access(window).file_metadata_widget()->minimumSizeHint().width()
                              + access(window).metadata_scroll_area()->verticalScrollBar()->sizeHint().width()));
        // The width is kept from before the hide, so that a later show can go back to it.
        QCOMPARE(access(window).metadata_width(), open_width);
        QVERIFY(!window.settings.getValueBool(SettingType::SHOW_FILE_METADATA));
    }

    void metadataAnimationFreesTheScrollAreaUntilItEnds()
    {
        MainWindow window;
        TableView* table = addTable(window);
        window.setActiveTable(table);
        QVERIFY(showWindow(window, 1200));
        window.showMetadata(false, false);
        // metadata_width() gives a reference, so this assignment sets the width that the panel is
        // about to open to.
        access(window).metadata_width() = 420;
        // Cleared so that only the show below can put the active table's model back.
        access(window).file_metadata_widget()->table_model = nullptr;

        window.showMetadata(true, true);
        // The panel shows the active table from the start of the animation.
        QCOMPARE(access(window).file_metadata_widget()->table_model, table->getModel());
        // Proves that the next check is made while the panel is still opening. If the animation
        // had already ended, the minimum would be back at its normal value.
        QCOMPARE(access(window).metadata_animation()->state(), QAbstractAnimation::Running);
        // With a minimum of 0 the pane can pass through the small widths. The normal minimum of at
        // least 380 would stop it from growing smoothly from nothing, so it returns only at the
        // end.
        QCOMPARE(access(window).metadata_scroll_area()->minimumWidth(), 0);
        QVERIFY(waitForAnimation(access(window).metadata_animation()));
        QCOMPARE(access(window).metadata_scroll_area()->minimumWidth(),
                 std::max(380,
                          access(window).file_metadata_widget()->minimumSizeHint().width()
                              + access(window).metadata_scroll_area()->verticalScrollBar()->sizeHint().width()));
        QCOMPARE(metadataWidth(window), 420);
        // The content is fitted to the panel's final width.
        QCOMPARE(access(window).file_metadata_widget()->width(), 420);
    }

    void metadataPanelIsWholeOnItsFirstShow_data()
    {
        // One row opens the panel through the command with its animation, the other by a direct
        // call. Both have to leave the content fitted to the panel.
        QTest::addColumn<bool>("animate");
        QTest::newRow("toggle command") << true;
        QTest::newRow("shown without animation") << false;
    }

    // The panel's first show in a window that started without it: the
    // window at its default size on a 1600 x 1000 screen with the side bar
    // shown, as the application starts it, then the panel.
    void metadataPanelIsWholeOnItsFirstShow()
    {
        QFETCH(bool, animate);
        MainWindow window;
        // The theme's style sheet sizes the panel's parts, as in the program.
        qApp->setStyleSheet(window.settings.getTheme().getStyleSheet());
        // The style sheet belongs to the application and would outlive this window. The guard also
        // runs when a QVERIFY returns early, so later tests never measure styled widgets.
        auto const plain = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        window.setActiveTable(addTable(window));
        window.resize(1520, 920);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.propagateSettings();
        window.showSideBar(true, false);
        // The panel is closed before the sizes are initialised. This also clears the setting, so
        // the toggle command below opens the panel instead of closing it.
        window.showMetadata(false, false);
        window.adjustMetadataPaneSize();
        window.initializeSidebarWidth();

        if (animate) {
            QVERIFY(window.commandToggleShowFileMetadata());
            QVERIFY(waitForAnimation(access(window).metadata_animation()));
        } else {
            window.showMetadata(true, false);
        }
        // The layouts that the panel's new size asked for.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // An open panel is a condition for the next check: the cut parts are measured against what
        // the viewport shows.
        QVERIFY(metadataWidth(window) > 0);
        QStringList const cut = cutMetadataParts(window);
        // The message lists each cut part with its edges and needed width, so a failure can be
        // understood without running the window by hand.
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }

    // setSizes does not emit splitterMoved, so the test emits it by hand. Both signals carry the
    // same position and differ only in the handle index: handle 1 lies between side bar and middle
    // pane, handle 2 between middle pane and metadata panel.
    void onlyThePaneMetadataHandleRefitsThePanel()
    {
        MainWindow window;
        QVERIFY(showWindow(window, 1200));
        window.showMetadata(true, false);
        QList<int> sizes = access(window).horizontal_splitter()->sizes();
        int const fitted = access(window).file_metadata_widget()->width();

        sizes[1] -= 40;
        sizes[2] += 40;
        access(window).horizontal_splitter()->setSizes(sizes);
        emit access(window).horizontal_splitter()->splitterMoved(sizes[0] + sizes[1], 1);
        // The pane is 40 px wider by now, but the content keeps its old width, since the side
        // bar's handle has no say in it.
        QCOMPARE(access(window).file_metadata_widget()->width(), fitted);
        emit access(window).horizontal_splitter()->splitterMoved(sizes[0] + sizes[1], 2);
        QCOMPARE(access(window).file_metadata_widget()->width(), sizes[2]);
    }

    // Up to and including 100 the measured height is remembered as it is; a taller one is replaced
    // by 21.
    void tabBarHeightRules_data()
    {
        QTest::addColumn<int>("measured");
        QTest::addColumn<int>("expected_remembered");

        QTest::newRow("ordinary") << 28 << 28;
        QTest::newRow("at the limit") << 100 << 100;
        // Taller than any tab bar the user keeps: it comes back at 21.
        QTest::newRow("stretched") << 120 << 21;
    }

    void tabBarHeightRules()
    {
        QFETCH(int, measured);
        QFETCH(int, expected_remembered);

        MainWindow window;
        QVERIFY(showWindow(window, 1200));
        // The fixed height stands in for a measured one. Showing a bar that is already visible
        // leaves its height alone and only records it, so 120 stays on screen while 21 is
        // remembered.
        access(window).current_tab_bar()->setFixedHeight(measured);
        window.showTabBar(true, false);
        QCOMPARE(access(window).current_tab_bar()->height(), measured);
        QCOMPARE(access(window).tab_bar_height(), expected_remembered);

        window.showTabBar(false, true);
        QVERIFY(waitForAnimation(access(window).tab_bar_animation()));
        QCOMPARE(access(window).current_tab_bar()->height(), 0);
        QVERIFY(!window.settings.getValueBool(SettingType::SHOW_TAB_BAR));

        // The bar returns at the remembered height: 28 comes back as 28, 120 as 21. The hide in
        // between must not have recorded its final 0.
        window.showTabBar(true, false);
        QCOMPARE(access(window).current_tab_bar()->height(), expected_remembered);
        QVERIFY(window.settings.getValueBool(SettingType::SHOW_TAB_BAR));
    }

    void showOperationsRecordTheSetting_data()
    {
        QTest::addColumn<SettingType>("setting");
        QTest::addColumn<ShowOperation>("operation");

        // The lambdas are wrapped explicitly, because the row's << operator goes by the argument's
        // own type and a bare closure would not match the ShowOperation column. They also hide
        // that some methods take an animate flag and others do not.
        QTest::newRow("side bar") << SettingType::SHOW_SIDE_BAR
                                  << ShowOperation([](MainWindow& w, bool s) { w.showSideBar(s, false); });
        QTest::newRow("metadata") << SettingType::SHOW_FILE_METADATA
                                  << ShowOperation([](MainWindow& w, bool s) { w.showMetadata(s, false); });
        QTest::newRow("tab bar") << SettingType::SHOW_TAB_BAR
                                 << ShowOperation([](MainWindow& w, bool s) { w.showTabBar(s, false); });
        QTest::newRow("editor pane") << SettingType::SHOW_EDITOR_PANE
                                     << ShowOperation([](MainWindow& w, bool s) { w.showEditorPane(s, false); });
        QTest::newRow("open files") << SettingType::SHOW_SIDE_BAR_OPEN_FILES
                                    << ShowOperation([](MainWindow& w, bool s) { w.showSideBarOpenFiles(s); });
        QTest::newRow("folders") << SettingType::SHOW_SIDE_BAR_FOLDERS
                                 << ShowOperation([](MainWindow& w, bool s) { w.showSideBarFolders(s); });
    }

    void showOperationsRecordTheSetting()
    {
        QFETCH(SettingType, setting);
        QFETCH(ShowOperation, operation);

        MainWindow window;
        window.setActiveTable(addTable(window));
        QVERIFY(showWindow(window, 1200));
        // Whatever the setting is at first, this order contains a change from hidden to shown and
        // one from shown to hidden.
        for (bool show : {false, true, false}) {
            operation(window, show);
            QCOMPARE(window.settings.getValueBool(setting), show);
        }
    }

    void toggleCommandsFlipThePanels_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<SettingType>("setting");
        QTest::addColumn<Extent>("extent");

        QTest::newRow("side bar") << "Toggle Show Side Bar" << SettingType::SHOW_SIDE_BAR << Extent(sideBarWidth);
        QTest::newRow("metadata") << "Toggle Show File Metadata" << SettingType::SHOW_FILE_METADATA
                                  << Extent(metadataWidth);
        QTest::newRow("tab bar") << "Toggle Show Tab Bar" << SettingType::SHOW_TAB_BAR
                                 << Extent([](MainWindow const& w) { return access(w).current_tab_bar()->height(); });
        // This panel and the two below report visibility as 1 or 0 instead of a size, so that the
        // same "above 0" test fits every row.
        QTest::newRow("editor pane") << "Toggle Show Editor Pane" << SettingType::SHOW_EDITOR_PANE
                                     << Extent([](MainWindow const& w) {
                                            return WindowTest::has(access(w).window_context(), Context::EDITOR_PANE)
                                                ? 1
                                                : 0;
                                        });
        QTest::newRow("open files") << "Toggle Show Side Bar Open Files" << SettingType::SHOW_SIDE_BAR_OPEN_FILES
                                    << Extent([](MainWindow const& w) {
                                           return access(w).side_bar()->openFilesVisible() ? 1 : 0;
                                       });
        QTest::newRow("folders") << "Toggle Show Side Bar Folders" << SettingType::SHOW_SIDE_BAR_FOLDERS
                                 << Extent([](MainWindow const& w) {
                                        return access(w).side_bar()->foldersVisible() ? 1 : 0;
                                    });
    }

    void toggleCommandsFlipThePanels()
    {
        QFETCH(QString, command);
        QFETCH(SettingType, setting);
        QFETCH(Extent, extent);

        MainWindow window;
        window.setActiveTable(addTable(window));
        QVERIFY(showWindow(window, 1200));
        // The action is looked up by the command's name, as given in the row. A name that matches
        // no command leaves the pointer null, and the check after the loop ends the test before it
        // is used.
        QAction* action = nullptr;
        for (Command const& c : window.commands.command_list) {
            if (c.name == command)
                action = c.action;
        }
        QVERIFY(action);

        bool const initially = window.settings.getValueBool(setting);
        // Starting from a shown panel this expects hidden, shown, hidden; from a hidden one the
        // reverse. The settings at the start therefore do not matter.
        for (bool expected : {!initially, initially, !initially}) {
            action->trigger();
            QCOMPARE(window.settings.getValueBool(setting), expected);
            // All three are waited for, whichever panel the row is about, so the next trigger
            // never starts from a half-open panel.
            for (QVariantAnimation* a : {access(window).side_bar_animation(), access(window).metadata_animation(),
                                         access(window).tab_bar_animation()})
                QVERIFY(waitForAnimation(a));
            // The comparison is retried for a while, which leaves time for changes that none of
            // the three animations covers.
            if (extent)
                QTRY_COMPARE(extent(window) > 0, expected);
        }
    }

    void editorPaneEndsCellEditingAndKeepsTheEdit()
    {
        MainWindow window;
        TableView* table = addTable(window);
        window.setActiveTable(table);
        QVERIFY(showWindow(window, 900));
        table->startEditing(true, true);
        QVERIFY(WindowTest::has(access(window).window_context(), Context::CELL_EDITING));
        // The cell editor is found by its keyboard focus. It has to be a widget other than the
        // table, or the typed text would not go into an open editor.
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor && editor != table);
        QTest::keyClicks(editor, QStringLiteral("kept"));

        window.showEditorPane(true, false);
        QVERIFY(!WindowTest::has(access(window).window_context(), Context::CELL_EDITING));
        QVERIFY(WindowTest::has(access(window).window_context(), Context::EDITOR_PANE));
        // The typed text has to be in the model itself, at the main cell, and not just in an
        // editor that has been closed.
        const Range main_cell = table->getModel()->mainCell;
        QCOMPARE(table->getModel()->index(main_cell.row, main_cell.col).data(Qt::EditRole).toString(),
                 QStringLiteral("kept"));
        // The edit is committed as an undoable step, so the user can still take it back after the
        // pane has opened.
        QVERIFY(table->getUndoStack()->canUndo());
    }

    // The window passes the height on to its current pane view, which holds the value. No shown
    // window is needed for that.
    void editorPaneShowHeightIsThePanes()
    {
        MainWindow window;
        window.setEditorPaneShowHeight(144);
        QCOMPARE(access(window).current_pane_view()->editor_pane_show_height, 144);
    }
};

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included below it; otherwise its meta-object would be missing at link time.
QTEST_MAIN(TestPanels)
#include "tst_panels.moc"
