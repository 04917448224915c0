/*
 * Puts a MainWindow into a known state, has it write its configuration and compares the ConfigData
 * that comes out with what was set. Most tests reach it through gather(), which records the write
 * that updateConfigFile() triggers; the last one listens to the window's signal itself, since
 * there the write comes from the destructor. Each test makes its own window, so no window state
 * passes from one to the next. Tests about geometry or splitter widths call showWindow() first.
 */
#include <vector>

#include <QtTest/QtTest>
#include <QtWidgets/QSplitter>

#include "configrecorder.h"
#include "windowtestaccess.h"
#include "windowtestutil.h"

namespace {

// Expects exactly one write per call. With none or several it returns a default ConfigData, so the
// caller's comparisons fail instead of front() being called on an empty list. The recorder is
// local, so a second call in the same test counts only its own write.
ConfigData gather(MainWindow& window)
{
    ConfigRecorder recorder(window);
    window.updateConfigFile();
    // Delivered directly: written before updateConfigFile returns.
    return recorder.written.size() == 1 ? recorder.written.front() : ConfigData();
}

// Returns false if the window is not exposed before the wait times out. Callers wrap it in QVERIFY
// themselves, because a QVERIFY in here would leave only this helper and let the test go on.
bool showWindow(MainWindow& window)
{
    window.resize(1200, 700);
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

} // namespace

class TestWindowState : public QObject {
    Q_OBJECT

private slots:
    // Runs before the first window is made; if it fails, Qt Test runs none of the tests.
    void initTestCase() { QVERIFY(WindowTest::useTestAppData()); }

    void everyFieldComesFromTheWindow()
    {
        MainWindow window;
        QVERIFY(showWindow(window));
        window.default_open_folderpath = QStringLiteral("/data/in");
        window.setRecentFiles({QStringLiteral("/data/a.csv"), QStringLiteral("/data/b.csv")});
        window.setEditorPaneShowHeight(123);
        // These three calls set the opposite of what analysisTogglesOfATableAreSavedNextTime finds
        // in a new window (true, false, false), so a value that was not passed on shows up.
        window.setUseThousandsSeparators(false, true);
        window.setHideColsWithNoData(true, true);
        window.setExcludeEmptyCells(true, true);
        // The delimiter and the save delimiter differ, so swapping them on the way to the
        // configuration would fail below.
        ExtensionData import_data(QStringLiteral("txt"), QStringLiteral(";"), QStringLiteral("|"));
        import_data.line_ending = LineEndingType::WINDOWS;
        import_data.encoding = EncodingType::UTF_16LE;
        import_data.parsing_standard = ParsingStandard::DELIMITER_ONLY;
        // Only the last of the three flags is true, and it must arrive as preserve_structure.
        window.setImportDefaults(import_data, false, false, true);
        window.print_settings.copies = 4;
        window.print_settings.page_units = QStringLiteral("Millimeters");
        window.showSideBar(false, false);

        const ConfigData config = gather(window);
        QCOMPARE(config.window_geometry, window.saveGeometry());
        QCOMPARE(config.window_state, qint32(window.windowState().toInt()));
        QCOMPARE(config.editor_pane_show_height, 123);
        QCOMPARE(config.default_open_folderpath, QStringLiteral("/data/in"));
        QVERIFY(config.sidebar_folderpath_list.isEmpty());
        // Compared with the window's own list, not with the two literals: what counts here is that
        // the list is handed over unchanged.
        QCOMPARE(config.recent_filepath_list, access(window).recent_filepaths());
        QCOMPARE(config.use_thousands_separator, false);
        QCOMPARE(config.hide_cols_with_no_data, true);
        QCOMPARE(config.exclude_empty_cells, true);
        QCOMPARE(config.import_extension_data.extension, QStringLiteral("txt"));
        QCOMPARE(config.import_extension_data.delimiter, QStringLiteral(";"));
        QCOMPARE(config.import_extension_data.save_delimiter, QStringLiteral("|"));
        QCOMPARE(config.import_extension_data.line_ending, LineEndingType::WINDOWS);
        QCOMPARE(config.import_extension_data.encoding, EncodingType::UTF_16LE);
        QCOMPARE(config.import_extension_data.parsing_standard, ParsingStandard::DELIMITER_ONLY);
        QCOMPARE(config.save_local_in_originating_dir, false);
        QCOMPARE(config.open_files_after_import, false);
        QCOMPARE(config.preserve_structure, true);
        QVERIFY(config.print_settings == window.print_settings);
        // The visibility settings travel in an independent copy.
        QCOMPARE(config.settings.getValueBool(SettingType::SHOW_SIDE_BAR), false);
        window.settings.setValue(SettingType::SHOW_SIDE_BAR, true);
        QCOMPARE(config.settings.getValueBool(SettingType::SHOW_SIDE_BAR), false);
    }

    void windowStateIsStored()
    {
        MainWindow window;
        QVERIFY(showWindow(window));
        window.setWindowState(Qt::WindowMaximized);
        // Compares the whole value, so a further state flag beside the maximized one would fail
        // too.
        QCOMPARE(gather(window).window_state, qint32(Qt::WindowMaximized));
    }

    void sideBarWidth_data()
    {
        QTest::addColumn<bool>("hide");
        QTest::newRow("shown") << false;
        // Hidden: the width it had, not 0.
        QTest::newRow("hidden") << true;
    }

    void sideBarWidth()
    {
        QFETCH(bool, hide);
        MainWindow window;
        QVERIFY(showWindow(window));
        // The width is set while the side bar is still shown. Hiding it then takes the splitter's
        // first size from 210 to 0, while the written width must stay 210 in both rows.
        window.setSidebarWidthSlot(210);
        if (hide)
            window.showSideBar(false, false);
        QCOMPARE(access(window).horizontal_splitter()->sizes().value(0), hide ? 0 : 210);
        QCOMPARE(gather(window).side_bar_show_width, 210);
    }

    // The limit applies to what is written, not to the window: of f0 to f59 the configuration gets
    // f0 to f49, and the window still holds all 60 in the same order.
    void configurationKeepsTheFirst50RecentFiles()
    {
        MainWindow window;
        QStringList paths;
        for (int i = 0; i < 60; ++i)
            paths.append(QStringLiteral("/data/f%1.csv").arg(i));
        window.setRecentFiles(paths);
        const ConfigData config = gather(window);
        QCOMPARE(config.recent_filepath_list, paths.first(50));
        QCOMPARE(access(window).recent_filepaths(), paths);
    }

    void printSettingsFromTheDialog_data()
    {
        QTest::addColumn<bool>("exporting_to_pdf");
        QTest::addColumn<QString>("printer_after");

        QTest::newRow("printed") << false << "Lab";
        QTest::newRow("exported to PDF") << true << "Office";
    }

    // Copies and orientation are taken over either way. Only the printer name depends on the flag:
    // "Lab" replaces "Office" after printing, but "Office" stays after an export to PDF.
    void printSettingsFromTheDialog()
    {
        QFETCH(bool, exporting_to_pdf);
        QFETCH(QString, printer_after);

        MainWindow window;
        window.print_settings.printer_name = QStringLiteral("Office");
        PrintSettings from_dialog;
        from_dialog.printer_name = QStringLiteral("Lab");
        from_dialog.copies = 3;
        from_dialog.is_portrait = false;
        window.takePrintSettingsFromDialog(from_dialog, exporting_to_pdf);

        const PrintSettings stored = gather(window).print_settings;
        QCOMPARE(stored.printer_name, printer_after);
        QCOMPARE(stored.copies, 3);
        QCOMPARE(stored.is_portrait, false);
    }

    void analysisTogglesOfATableAreSavedNextTime()
    {
        MainWindow window;
        QVERIFY(window.commandNewFile());
        TableView* table = access(window).current_table_view();
        QVERIFY(table);
        // The values before the toggles are checked first, so that the ones found afterwards can
        // only come from the three signals.
        const ConfigData before = gather(window);
        QCOMPARE(before.use_thousands_separator, true);
        QCOMPARE(before.hide_cols_with_no_data, false);
        QCOMPARE(before.exclude_empty_cells, false);

        emit table->thousandsSeparatorsToggledSignal(false);
        emit table->hideColsWithNoDataToggledSignal(true);
        emit table->excludeEmptyCellsToggledSignal(true);
        const ConfigData after = gather(window);
        QCOMPARE(after.use_thousands_separator, false);
        QCOMPARE(after.hide_cols_with_no_data, true);
        QCOMPARE(after.exclude_empty_cells, true);
    }

    void positionForSecondaryWindows()
    {
        MainWindow window;
        window.move(37, 52);
        QCOMPARE(window.mainWinX(), window.x());
        QCOMPARE(window.mainWinY(), window.y());
        // The literals are checked as well as x() and y(), so two equally wrong positions cannot
        // pass.
        QCOMPARE(window.mainWinX(), 37);
        QCOMPARE(window.mainWinY(), 52);
    }

    void destroyedWindowWritesItsState()
    {
        // On the heap, so that the test decides when the destructor runs, while the list that the
        // lambda refers to still exists.
        auto* window = new MainWindow;
        window->addFilepathToRecentFilepaths(QStringLiteral("/data/last.csv"));
        std::vector<ConfigData> written;
        QObject::connect(window, &MainWindow::updateConfigFileSignal, this,
                         [&written](ConfigData const& data) { written.push_back(data); });
        delete window;
        // Checked before front(), which must not be called on an empty vector; a failed QCOMPARE
        // leaves the test here.
        QCOMPARE(written.size(), 1u);
        QCOMPARE(written.front().recent_filepath_list, QStringList({QStringLiteral("/data/last.csv")}));
    }
};

// Supplies main() with an application object for the widgets. The moc include after it is needed
// because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestWindowState)
#include "tst_windowstate.moc"
