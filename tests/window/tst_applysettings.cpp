/*
 * Checks what MainWindow::propagateSettings() does with the values stored in the window's
 * settings: it hands them to the side bar, the pane view and the table, opens and closes the
 * panels, emits the theme signal, and shows or hides the update command. Each test writes to
 * window.settings, calls propagateSettings() and reads the outcome from the parts concerned.
 * Setting ignore_preference_change makes the next call do none of this; that call also clears the
 * flag, so the one after it applies the stored values.
 */
#include <QtGui/QAction>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QSplitter>

#include "paneview.h"
#include "sidebar.h"
#include "windowtestaccess.h"
#include "windowtestutil.h"

using WindowTest::addTable;

namespace {

// How far each panel is open, side bar, tab bar, metadata; 0 when hidden.
QList<int> panelExtents(MainWindow const& window)
{
    // The side bar and the metadata panel are entries 0 and 2 of the splitter, while the tab bar
    // lies outside it and is measured by its height. value() gives 0 for an entry that does not
    // exist, so a missing panel reads like a closed one.
    QList<int> const sizes = access(window).horizontal_splitter()->sizes();
    return {sizes.value(0), access(window).current_tab_bar()->height(), sizes.value(2)};
}

} // namespace

class TestApplySettings : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(WindowTest::useTestAppData()); }

    void panelsGetTheWindowsSettings()
    {
        MainWindow window;
        TableView* table = addTable(window);
        window.settings.setValue(SettingType::TEXT_SIZE, 21);
        // The stored 21 must not have reached the panels yet, otherwise the comparisons after the
        // call would prove nothing.
        QVERIFY(access(window).side_bar()->settings.getValueInt(SettingType::TEXT_SIZE) != 21);
        QVERIFY(access(window).current_pane_view()->getSettings().getValueInt(SettingType::TEXT_SIZE) != 21);

        window.propagateSettings();

        QCOMPARE(access(window).side_bar()->settings.getValueInt(SettingType::TEXT_SIZE), 21);
        QCOMPARE(access(window).current_pane_view()->getSettings().getValueInt(SettingType::TEXT_SIZE), 21);
        QCOMPARE(table->getSettings(false).getValueInt(SettingType::TEXT_SIZE), 21);
        // A handle, not a snapshot: later changes of the window's values are
        // read through it.
        window.settings.setValue(SettingType::TEXT_SIZE, 22);
        QCOMPARE(access(window).side_bar()->settings.getValueInt(SettingType::TEXT_SIZE), 22);
    }

    void panelsFollowTheirSettings()
    {
        MainWindow window;
        window.resize(1200, 600);
        window.show();
        // The layout gives the panels their real sizes once the window is shown, so no extent is
        // read before that.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.settings.setValue(SettingType::SHOW_SIDE_BAR, true);
        window.settings.setValue(SettingType::SHOW_TAB_BAR, true);
        window.settings.setValue(SettingType::SHOW_FILE_METADATA, true);
        window.propagateSettings();
        // Kept as the reference for two later checks: the skipped call must leave all three
        // extents as they are, and the side bar must come back with this same width.
        QList<int> const open = panelExtents(window);
        QVERIFY2(open.value(0) > 0 && open.value(1) > 0 && open.value(2) > 0, qPrintable(QDebug::toString(open)));

        window.settings.setValue(SettingType::SHOW_SIDE_BAR, false);
        window.settings.setValue(SettingType::SHOW_TAB_BAR, false);
        window.settings.setValue(SettingType::SHOW_FILE_METADATA, false);
        // Skipped while the preference files are migrated: nothing moves.
        window.ignore_preference_change = true;
        // This call uses the flag up, which is why the next one, with the same settings, closes
        // the panels.
        window.propagateSettings();
        QCOMPARE(panelExtents(window), open);

        // Without animation: closed when the call returns.
        window.propagateSettings();
        QCOMPARE(panelExtents(window), (QList<int> {0, 0, 0}));
        QCOMPARE(window.settings.getValueBool(SettingType::SHOW_SIDE_BAR), false);

        window.settings.setValue(SettingType::SHOW_SIDE_BAR, true);
        window.propagateSettings();
        QCOMPARE(panelExtents(window).value(0), open.value(0));
    }

    void themeGoesToTheApplication()
    {
        MainWindow window;
        window.settings.find(QStringLiteral("Theme"))->set_from_text(QStringLiteral("Solarized Light"));
        QSignalSpy applied(&window, &MainWindow::setThemeSignal);

        window.propagateSettings();
        window.propagateSettings();

        // Every call applies again.
        QCOMPARE(applied.count(), 2);
        // The emitted theme is compared with the window's current one and then with one built
        // directly from the text. If both the signal and the window had fallen back to another
        // theme, the second comparison would fail.
        QCOMPARE(applied.at(1).first().value<Theme>().name, window.settings.getTheme().name);
        QCOMPARE(applied.at(1).first().value<Theme>().name, Theme(QStringLiteral("Solarized Light")).name);
    }

    void migrationFlagSkipsOneCall()
    {
        MainWindow window;
        // An applying call emits this signal once, so its count tells whether a call was skipped.
        QSignalSpy applied(&window, &MainWindow::setThemeSignal);
        window.settings.setValue(SettingType::TEXT_SIZE, 21);
        window.ignore_preference_change = true;

        window.propagateSettings();
        QCOMPARE(applied.count(), 0);
        QVERIFY(!window.ignore_preference_change);
        QVERIFY(access(window).side_bar()->settings.getValueInt(SettingType::TEXT_SIZE) != 21);

        // The text size is not stored again: the skipped call must have left the value in place
        // for this one to deliver.
        window.propagateSettings();
        QCOMPARE(applied.count(), 1);
        QCOMPARE(access(window).side_bar()->settings.getValueInt(SettingType::TEXT_SIZE), 21);
    }

    // With both orders each state is also reached from its opposite, whatever state a new window
    // starts in.
    void checkForUpdatesFollowsTheSetting_data()
    {
        QTest::addColumn<bool>("first");
        QTest::addColumn<bool>("second");
        QTest::newRow("off, then on") << false << true;
        QTest::newRow("on, then off") << true << false;
    }

    void checkForUpdatesFollowsTheSetting()
    {
        QFETCH(bool, first);
        QFETCH(bool, second);
        MainWindow window;
        // Reads the flag from the entry in command_list, not from the checkForUpdates member, and
        // matches the two by the QAction they share. Without a matching entry the answer is false,
        // so the step with the setting on would fail.
        auto shownInLauncher = [&window] {
            for (Command const& command : window.commands.command_list) {
                if (command.action == window.commands.checkForUpdates.action)
                    return command.show_in_launcher;
            }
            return false;
        };
        QAction* action = window.commands.checkForUpdates.action;

        for (bool enabled : {first, second}) {
            window.settings.setValue(SettingType::ENABLE_CHECK_FOR_UPDATES, enabled);
            window.propagateSettings();
            QCOMPARE(action->isVisible(), enabled);
            QCOMPARE(shownInLauncher(), enabled);
        }
    }
};

QTEST_MAIN(TestApplySettings)
#include "tst_applysettings.moc"
