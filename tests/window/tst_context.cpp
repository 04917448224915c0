/*
 * Checks how a main window's context bits are merged, applied and kept in step with its actions,
 * current pane, tables and settings. The window has one context and each table carries its own
 * copy; activating a table takes the table bits from that copy, keeps the window bits, and works
 * out the file and read-only bits from the table itself. Applying the result pushes it to the
 * pane, the table's copy and the actions. Tests that need a window build their own and reach its
 * internal state through access(), while the temporary CSV file is shared.
 */
#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>

#include "filemetadatawidget.h"
#include "paneview.h"
#include "testutil.h"
#include "windowtestaccess.h"
#include "windowtestutil.h"

using WindowTest::addTable;
using WindowTest::has;

namespace {

// Every action is enabled exactly when its command matches the context.
bool actionsFollow(MainWindow const& window, Context context, QString* mismatch)
{
    for (Command const& command : window.commands.command_list) {
        // Compares in both directions, so an action wrongly left enabled fails just like one
        // wrongly disabled. The search stops at the first difference and hands back that command's
        // name for the failure message; on success mismatch stays untouched.
        if (command.action->isEnabled() != command.matchesContext(context)) {
            *mismatch = command.name;
            return false;
        }
    }
    return true;
}

} // namespace

// QtTest calls initTestCase once before the other slots, and each _data slot ahead of the test it
// is named after.
class TestContext : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Comes before any MainWindow exists, so that all windows are built after the switch. A
        // QVERIFY that fails in this slot makes QtTest skip the remaining tests.
        QVERIFY(WindowTest::useTestAppData());
        QVERIFY(dir.isValid());
        csv_path = dir.filePath(QStringLiteral("data.csv"));
        QVERIFY(TestUtil::writeFile(csv_path, "a,b,c\n1,2,3\n4,5,6\n"));
    }

    // The two masks share no bit: 0x3C0E9 & 0x103F16 is 0. Each masked bit therefore has one
    // owner, and a merge can OR the two halves without one overruling the other. Moving a bit to
    // the other mask changes what survives a table switch, so the values are pinned.
    void masks()
    {
        QCOMPARE(std::uint32_t(table_context_mask), 0x3C0E9u);
        QCOMPARE(std::uint32_t(global_context_mask), 0x103F16u);
    }

    void setActiveTableMerges_data()
    {
        QTest::addColumn<uint>("window_before");
        QTest::addColumn<uint>("copy");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("with_file");
        QTest::addColumn<bool>("read_only");
        QTest::addColumn<uint>("expected");
        QTest::newRow("new table") << 0x5u << 0x5u << false << false << false << 0x5u;
        // The window's 0x5 keeps 0x4 under the global mask, the copy's 0x14021 lies wholly inside
        // the table mask, and together they give 0x14025.
        QTest::newRow("filtered copy") << 0x5u << 0x14021u << false << false << false << 0x14025u;
        // 0x34117 keeps 0x116 under the global mask. The other 0x34001 belongs to the table side
        // and is dropped, then the copy's 0x1 makes it 0x117.
        QTest::newRow("window bits stay, table bits come from the copy")
            << 0x34117u << 0x1u << false << false << false << 0x117u;
        QTest::newRow("copy's window bits are ignored") << 0x5u << 0x103u << false << false << false << 0x5u;
        // The find bar belongs to the window: a table last active with the
        // bar open does not bring it back.
        QTest::newRow("copy's find bar bits are ignored") << 0x5u << 0x601u << false << false << false << 0x5u;
        // The file bit 0x80 and the read-only bit 0x20000 come from the table's real state. Here
        // the copy holds neither and they still appear; in the stale row the copy holds both and
        // they vanish.
        QTest::newRow("file") << 0x5u << 0x1u << false << true << false << 0x85u;
        QTest::newRow("file, read-only") << 0x5u << 0x1u << false << true << true << 0x20085u;
        QTest::newRow("stale file and read-only bits in the copy")
            << 0x5u << 0x20081u << false << false << false << 0x5u;
        // While a table loads, the file bit stays off although a file was given: a copy of 0x81
        // ends as 0x5. A copy of 0x0 gets no table bit either, which leaves just the window's 0x4.
        QTest::newRow("loading, copy without table") << 0x5u << 0x0u << true << true << false << 0x4u;
        QTest::newRow("loading, copy with table and file") << 0x5u << 0x81u << true << true << false << 0x5u;
        QTest::newRow("cell editing in the copy") << 0x5u << 0x9u << false << false << false << 0xDu;
        // Activating a table closes the find bar, and taking FIND_REPLACE
        // away clears 0x1000 with it.
        QTest::newRow("reserved bits travel") << 0x103005u << 0x41u << false << false << false << 0x102045u;
    }

    void setActiveTableMerges()
    {
        QFETCH(uint, window_before);
        QFETCH(uint, copy);
        QFETCH(bool, loading);
        QFETCH(bool, with_file);
        QFETCH(bool, read_only);
        QFETCH(uint, expected);

        MainWindow window;
        TableView* table = addTable(window);
        if (with_file)
            table->loadCSV(csv_path, loading);
        // Looks before the event loop has run again, while a load started with loading set still
        // counts as unfinished. The expected bits depend on that state.
        QCOMPARE(table->isLoading(), loading);
        ViewTestAccess::setReadOnly(*table, read_only);
        table->setContext(Context(copy));
        // Assigned last and directly, so that whatever the setup calls did to the window's context
        // cannot leak into the merge.
        access(window).window_context() = Context(window_before);

        window.setActiveTable(table);
        QCOMPARE(uint(access(window).window_context()), expected);
        QCOMPARE(access(window).current_table_view(), table);
        QCOMPARE(access(window).current_table_model(), table->getModel());
        QVERIFY(access(window).current_table_delegate());
        // One apply reached the pane, the table's copy and every action.
        QCOMPARE(uint(access(window).current_pane_view()->getContext()), expected);
        QCOMPARE(uint(table->getContext()), expected);
        QString mismatch;
        QVERIFY2(actionsFollow(window, access(window).window_context(), &mismatch), qPrintable(mismatch));
        // The enabled state follows the TABLE bit, but the model is handed over regardless: the
        // row ending in 0x4 leaves the widget disabled with table_model already set.
        QCOMPARE(access(window).file_metadata_widget()->isEnabled(), has(Context(expected), Context::TABLE));
        QCOMPARE(access(window).file_metadata_widget()->table_model, table->getModel());

        // Runs the event loop until a running load has ended, so the window is not destroyed in
        // the middle of it. This has to stay behind the checks, which need the loading state.
        QTRY_VERIFY(!table->isLoading());
    }

    // Activates filtered, plain, then filtered again. Table bits must follow the active table,
    // while the three window bits set in between outlast the switch.
    void switchingTablesSwapsTheirBits()
    {
        MainWindow window;
        TableView* filtered = addTable(window);
        TableView* plain = addTable(window);
        filtered->setContext(Context::TABLE | Context::FILTERED | Context::DATA_CONCEALED);
        plain->setContext(Context::TABLE);
        QAction* remove_filters = window.commands.removeAllFilters.action;

        window.setActiveTable(filtered);
        window.onNumOpenFoldersChanged(2);
        window.addContext(Context::EDITOR_PANE);
        window.addContext(Context::LAUNCHER);
        QVERIFY(has(access(window).window_context(), Context::FILTERED));
        QVERIFY(remove_filters->isEnabled());

        window.setActiveTable(plain);
        QVERIFY(!has(access(window).window_context(), Context::FILTERED));
        QVERIFY(!has(access(window).window_context(), Context::DATA_CONCEALED));
        QVERIFY(!remove_filters->isEnabled());
        for (Context kept : {Context::FOLDERS, Context::EDITOR_PANE, Context::LAUNCHER})
            QVERIFY(has(access(window).window_context(), kept));

        // Shows that plain's turn did not overwrite the copy held by filtered, from which both
        // bits come back.
        window.setActiveTable(filtered);
        QVERIFY(has(access(window).window_context(), Context::FILTERED));
        QVERIFY(has(access(window).window_context(), Context::DATA_CONCEALED));
        QVERIFY(remove_filters->isEnabled());
    }

    void nullTableChangesNothing()
    {
        MainWindow window;
        TableView* table = addTable(window);
        window.setActiveTable(table);
        // Adds a bit by hand, so that before is more than the state the activation left behind.
        window.addContext(Context::MULTI_SELECTION);
        const Context before = access(window).window_context();
        const QString title = window.windowTitle();
        window.setActiveTable(nullptr);
        QCOMPARE(access(window).window_context(), before);
        QCOMPARE(access(window).current_table_view(), table);
        QCOMPARE(access(window).current_table_model(), table->getModel());
        QCOMPARE(window.windowTitle(), title);
    }

    void folders()
    {
        MainWindow window;
        window.setActiveTable(addTable(window));
        QAction* close_folder = window.commands.closeFolder.action;
        window.onNumOpenFoldersChanged(1);
        QVERIFY(has(access(window).window_context(), Context::FOLDERS));
        QVERIFY(close_folder->isEnabled());
        window.onNumOpenFoldersChanged(0);
        QVERIFY(!has(access(window).window_context(), Context::FOLDERS));
        QVERIFY(!close_folder->isEnabled());
        // The bit is already clear after the 0 above, so a positive count has to set it again for
        // the -1 to have something to clear. A plain test for non-zero would wrongly keep the bit
        // at -1.
        window.onNumOpenFoldersChanged(3);
        window.onNumOpenFoldersChanged(-1);
        QVERIFY(!has(access(window).window_context(), Context::FOLDERS));
    }

    // The setting is checked as true and later as false, so no stored or default value can pass
    // both checks by itself.
    void editorPaneSettingFollowsTheBit()
    {
        MainWindow window;
        window.setActiveTable(addTable(window));
        window.addContext(Context::EDITOR_PANE);
        QVERIFY(window.settings.getValueBool(SettingType::SHOW_EDITOR_PANE));
        // Whatever changed it: any later apply keeps it in step.
        window.addContext(Context::MULTI_SELECTION);
        QVERIFY(window.settings.getValueBool(SettingType::SHOW_EDITOR_PANE));
        window.removeContext(Context::EDITOR_PANE);
        QVERIFY(!window.settings.getValueBool(SettingType::SHOW_EDITOR_PANE));
    }

    void changesWithoutApplyWait()
    {
        MainWindow window;
        window.setActiveTable(addTable(window));
        QAction* close_folder = window.commands.closeFolder.action;
        // With false the bit enters the window's context at once, but the actions and the pane
        // keep their old state.
        window.addContext(Context::FOLDERS, false);
        QVERIFY(has(access(window).window_context(), Context::FOLDERS));
        QVERIFY(!close_folder->isEnabled());
        QVERIFY(!has(access(window).current_pane_view()->getContext(), Context::FOLDERS));
        // An apply works from the whole context, not just the bit being added, so this unrelated
        // change also carries out the waiting FOLDERS.
        window.addContext(Context::MULTI_SELECTION);
        QVERIFY(close_folder->isEnabled());
        QVERIFY(has(access(window).current_pane_view()->getContext(), Context::FOLDERS));
    }

    void deselectAllButTheMainCell()
    {
        MainWindow window;
        TableView* table = addTable(window);
        window.setActiveTable(table);
        table->selectEntireTable();
        // Set by hand, so the bit is there to be removed whether or not selecting the table has
        // already reported it.
        window.addContext(Context::MULTI_SELECTION);
        QVERIFY(window.deselectAllButTheMainCell());
        QVERIFY(!has(access(window).window_context(), Context::MULTI_SELECTION));
        QCOMPARE(table->getModel()->getSelectionSize().num_cells, 1);
    }

    void switchingEndsTheEditKeepingTheText()
    {
        MainWindow window;
        TableView* first = addTable(window);
        TableView* second = addTable(window);
        window.setActiveTable(first);
        window.resize(900, 600);
        window.show();
        // The editor is found through the keyboard focus below, which needs a window that is
        // really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        first->startEditing(true, true);
        QVERIFY(has(access(window).window_context(), Context::CELL_EDITING));
        QWidget* editor = QApplication::focusWidget();
        // If the focus were still on the view itself, the typed keys would go to the table and not
        // to an open editor.
        QVERIFY(editor && editor != first);
        QTest::keyClicks(editor, QStringLiteral("kept"));
        // Read before the switch, so the check afterwards looks at the cell that was being edited.
        const Range main_cell = first->getModel()->mainCell;
        window.setActiveTable(second);
        QCOMPARE(first->getModel()->index(main_cell.row, main_cell.col).data(Qt::EditRole).toString(),
                 QStringLiteral("kept"));
        QVERIFY(!has(access(window).window_context(), Context::CELL_EDITING));
    }

private:
    // Removed from disk together with the test object, so csv_path stays usable for the whole run.
    QTemporaryDir dir;
    QString csv_path;
};

QTEST_MAIN(TestContext)
#include "tst_context.moc"
