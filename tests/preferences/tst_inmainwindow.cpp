/*
 * Opens the preferences window from a real MainWindow and checks what passes between the two. For
 * the text size, Apply writes the settings file, the main window's watcher notices the change and
 * the window takes the value from the file. That happens in the event loop, so such checks wait
 * with the QTRY macros. Other tests cover which window and tab the commands show, the relay of the
 * metadata signal, and Cancel leaving the main window's settings alone.
 */
#include <algorithm>

#include <QtCore/QFileSystemWatcher>
#include <QtCore/QPointer>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>

#include "fileextensionswidget.h"
#include "mainwindow.h"
#include "msgbox.h"
#include "pagetestutil.h"
#include "preferenceswindow.h"
#include "settingswidget.h"
#include "windowtestaccess.h"

// The preferences window opened by a real main window, in the test-mode
// application-data folder under the temporary HOME.
class TestInMainWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(PrefTest::useTestAppData()); }

    void init()
    {
        // The files a start-up leaves, so that the window watches them.
        PreferenceFiles::makeSettingsFile();
        PreferenceFiles::makeShortcutsFile();
        PreferenceFiles::makeExtensionsFile();
        // The standard shortcuts hold no duplicate; a question would fail
        // the test.
        MsgBox::setAnswerer([](MsgBox& box) -> QAbstractButton* {
            qWarning("unexpected question: %s", qPrintable(box.text()));
            return nullptr;
        });
    }
    // The answerer is set on the MsgBox class, not on one box, so it would otherwise carry over to
    // the next test.
    void cleanup() { MsgBox::setAnswerer({}); }

    void textSizeReachesTheWindow()
    {
        MainWindow window;
        window.commandPreferences();
        PreferencesWindow* preferences = access(window).preferences_window();
        QVERIFY(preferences);
        // 850 x 600, wider only when its pages' contents need more.
        QCOMPARE(preferences->size(), QSize(std::max(850, preferences->minimumSize().width()), 600));
        QVERIFY(preferences->minimumSize().width() <= 950);

        QTableWidget* table = nullptr;
        // rowOf() returns the row and hands back its table through the pointer; the row number is
        // to be used with that table.
        int const row = preferences->settingsPage()->rowOf(QStringLiteral("Text Size"), &table);
        auto* spin = qobject_cast<QSpinBox*>(table->cellWidget(row, 1));
        QVERIFY(spin);
        // The first round replaces the watched file, so the second shows that changes are still
        // noticed afterwards.
        for (int const size : {14, 15}) {
            spin->setValue(size);
            preferences->applyButton()->click();
            PreferenceTable file;
            QVERIFY(file.load(Utilities::getSettingsFilepath()));
            // The file is read by fixed position, name in column 0 and value in column 4. Checking
            // the name first shows a shifted table for what it is.
            QCOMPARE(file.text(52, 0), QStringLiteral("Text Size"));
            QCOMPARE(file.text(52, 4), QString::number(size));
            // Taken from the file: the watcher follows the file after each
            // atomic replace.
            QTRY_COMPARE(window.settings.getValueInt(SettingType::TEXT_SIZE), size);
            QTRY_VERIFY(access(window).preference_watcher()->files().contains(Utilities::getSettingsFilepath()));
        }
        // Apply leaves the window open, unlike OK.
        QVERIFY(access(window).preferences_window());
    }

    void editCommandsReuseTheOpenWindow()
    {
        MainWindow window;
        QVERIFY(window.commandEditFileExtensionOptions());
        // The QPointer turns null when the window is deleted, which is awaited further down.
        QPointer<PreferencesWindow> first = access(window).preferences_window();
        QCOMPARE(first->tabWidget()->currentIndex(), int(PreferencesWindow::FILE_EXTENSIONS_TAB));
        QVERIFY(window.commandEditKeyboardShortcuts());
        QCOMPARE(access(window).preferences_window(), first.data());
        QCOMPARE(first->tabWidget()->currentIndex(), int(PreferencesWindow::SHORTCUTS_TAB));
        QVERIFY(window.commandPreferences());
        // The general command picks no tab, so an open window stays on the one last shown.
        QCOMPARE(first->tabWidget()->currentIndex(), int(PreferencesWindow::SHORTCUTS_TAB));
        QCOMPARE(window.findChildren<PreferencesWindow*>().size(), 1);

        // Closing forgets the window; the next command builds a new one on
        // the settings tab.
        first->cancelButton()->click();
        QTRY_VERIFY(first.isNull());
        QVERIFY(!access(window).preferences_window());
        QVERIFY(window.commandEditSettings());
        QVERIFY(access(window).preferences_window());
        QCOMPARE(access(window).preferences_window()->tabWidget()->currentIndex(),
                 int(PreferencesWindow::SETTINGS_TAB));
    }

    void metadataButtonOpensThePanel()
    {
        MainWindow window;
        window.settings.setValue(SettingType::SHOW_FILE_METADATA, false);
        window.openPreferencesWindow();
        // Emitted directly in place of pressing the page's button. The signal has to pass from the
        // page through the preferences window to the main window.
        emit access(window).preferences_window()->settingsPage()->openFileMetadataSignal();
        QVERIFY(window.settings.getValueBool(SettingType::SHOW_FILE_METADATA));
    }

    void asciiSeparatedRowReachesTheWindow()
    {
        MainWindow window;
        window.commandEditFileExtensionOptions();
        FileExtensionsWidget* page = access(window).preferences_window()->fileExtensionsPage();
        int row = -1;
        // The rows come from the file, so psv is looked up by its text instead of by a fixed
        // number.
        for (int r = 0; r < page->table()->rowCount(); ++r) {
            if (page->comboAt(r, FileExtensionsWidget::EXTENSION_COLUMN)->currentText() == QLatin1String("psv"))
                row = r;
        }
        QVERIFY(row >= 0);
        page->comboAt(row, FileExtensionsWidget::PARSING_STANDARD_COLUMN)
            ->setCurrentText(QStringLiteral("ASCII Separated Values"));
        access(window).preferences_window()->okButton()->click();
        QTRY_VERIFY(!access(window).preferences_window());

        // Searches the list anew at each call, which lets the QTRY macro poll until the new values
        // are in. Without a psv entry it returns an empty record, so the comparison simply keeps
        // failing.
        auto psv = [&window]() -> ExtensionData {
            for (ExtensionData const& data : access(window).user_extensions()) {
                if (data.extension == QLatin1String("psv"))
                    return data;
            }
            return {};
        };
        QTRY_COMPARE(psv().delimiter, QString(QChar(0x1F)));
        QCOMPARE(psv().line_ending, LineEndingType::RECORD_SEPARATOR);
        QCOMPARE(psv().parsing_standard, ParsingStandard::ASCII_SEPARATED_VALUES);
    }

    void cancelLeavesTheWindowsSettings()
    {
        MainWindow window;
        // The value is set before the window opens. Restoring the defaults then changes what the
        // page shows, and after Cancel the main window must still hold 20.
        window.settings.setValue(SettingType::TEXT_SIZE, 20);
        window.openPreferencesWindow();
        access(window).preferences_window()->settingsPage()->restoreDefaultsButton()->click();
        access(window).preferences_window()->cancelButton()->click();
        QTRY_VERIFY(!access(window).preferences_window());
        QCOMPARE(window.settings.getValueInt(SettingType::TEXT_SIZE), 20);
    }
};

QTEST_MAIN(TestInMainWindow)
#include "tst_inmainwindow.moc"
