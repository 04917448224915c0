/*
 * Checks that a configuration record survives the trip through an INI file and that single keys
 * are read by their rules. changedConfig builds one record with altered fields; written,
 * noOtherKeys and readBack write it and compare the file with expectedKeys or the values read back
 * with the record. readTests and legacyUnitKey start from INI text written by hand. The tests
 * share one file path, and each removes the old file first, so none depends on the order of the
 * others.
 */
#include <QtTest/QtTest>

#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

#include "configdata.h"
#include "configfile.h"
#include "encodings.h"
#include "enumtexts.h"

namespace {

// A record with every field away from its default.
ConfigData changedConfig()
{
    // A new field needs a changed value here, its key in expectedKeys, a check in readBack and a
    // higher count in noOtherKeys.
    ConfigData data;
    // The explicit length keeps the two NULs: 6 bytes, 8 letters and 2 bytes more make 16. Without
    // it the array would end before the first NUL, after 4 bytes.
    data.window_geometry = QByteArray("\x01\xd9\xd0\xcb\x00\x03geometry\x00\xff", 16);
    data.window_state = int(Qt::WindowMaximized | Qt::WindowFullScreen);
    data.side_bar_show_width = 321;
    data.editor_pane_show_height = -4;
    // A comma separates list entries in the INI notation, so this path must come back as one
    // string and not as a list.
    data.default_open_folderpath = QStringLiteral("/data/open, here");
    // A comma and a quote inside entries must not change where the list is split; three entries go
    // in and three come out.
    data.sidebar_folderpath_list = {QStringLiteral("/a"), QStringLiteral("/b, c"), QStringLiteral("/d\"e")};
    data.recent_filepath_list = {QStringLiteral("/r/1.csv"), QStringLiteral("/r/ü=2.tsv")};
    data.settings.setValue(SettingType::SHOW_TAB_BAR, false);
    data.settings.setValue(SettingType::SHOW_SIDE_BAR, true);
    data.settings.setValue(SettingType::SHOW_FILE_METADATA, true);
    data.settings.setValue(SettingType::SHOW_SIDE_BAR_OPEN_FILES, true);
    data.settings.setValue(SettingType::SHOW_SIDE_BAR_FOLDERS, true);
    data.settings.setValue(SettingType::SHOW_EDITOR_PANE, true);
    data.use_thousands_separator = true;
    data.hide_cols_with_no_data = true;
    data.exclude_empty_cells = true;
    data.import_extension_data.extension = QStringLiteral("psv");
    // The file has one key for both delimiters and reading fills both from it, so they have to be
    // equal here for readBack to hold.
    data.import_extension_data.delimiter = QStringLiteral("|");
    data.import_extension_data.save_delimiter = QStringLiteral("|");
    data.import_extension_data.line_ending = LineEndingType::WINDOWS;
    data.import_extension_data.encoding = EncodingType::ISO_8859_2;
    data.import_extension_data.parsing_standard = ParsingStandard::SPARSE_QUOTES;
    data.save_local_in_originating_dir = true;
    data.open_files_after_import = true;
    data.preserve_structure = true;
    PrintSettings& print = data.print_settings;
    print.page_size = QStringLiteral("A4");
    // Halves and quarters are exact in binary, so comparing the doubles after the way through text
    // is not upset by rounding.
    print.custom_width = 210.5;
    print.custom_height = 297.25;
    print.is_portrait = false;
    // Four different numbers, so that two swapped margins would show.
    print.margin_left = 1;
    print.margin_right = 2;
    print.margin_top = 3;
    print.margin_bottom = 4;
    print.page_units = QStringLiteral("Millimeters");
    print.printer_name = QStringLiteral("Desk");
    print.copies = 3;
    print.collate = true;
    print.reverse = true;
    print.duplex_mode = QStringLiteral("Short Edge (Landscape)");
    print.show_title = false;
    print.show_page_numbers = false;
    print.show_row_headers = false;
    print.show_column_headers = false;
    print.show_row_labels = true;
    print.show_column_labels = true;
    print.row_wise = false;
    print.selected_rows_only = true;
    print.selected_columns_only = true;
    print.show_row_gridlines = false;
    print.show_column_gridlines = false;
    print.center_vertically = true;
    print.center_horizontally = true;
    return data;
}

// One line of the expected file content. The type held by the value matters: written picks its
// comparison by it.
struct KeyValue {
    char const* key;
    QVariant value; // as read back from the file
};

// Every key the file holds after changedConfig() is written, and its value.
QList<KeyValue> const& expectedKeys()
{
    // Built once, on the first call, and kept to the end of the program, so the returned reference
    // stays valid.
    static QList<KeyValue> const keys = [] {
        ConfigData const d = changedConfig();
        // Margins stand as 1.0 and not 1, because an int would make written compare them as whole
        // numbers. Enumerations stand as texts, since that is how the file holds them.
        return QList<KeyValue> {
            {"main/preference_file_version", Utilities::programVersion()},
            {"main/update_ignore_version", QStringLiteral("9.9.9")},
            {"main/window_geometry", d.window_geometry},
            {"main/window_state", d.window_state},
            {"main/default_open_folderpath", d.default_open_folderpath},
            {"main/sidebar_folderpath_list", d.sidebar_folderpath_list},
            {"main/recent_filepath_list", d.recent_filepath_list},
            {"main/show_tab_bar", false},
            {"main/show_side_bar", true},
            {"main/show_file_metadata", true},
            {"main/show_side_bar_open_files", true},
            {"main/show_side_bar_folders", true},
            {"main/show_editor_pane", true},
            {"main/side_bar_show_width", 321},
            {"main/editor_pane_show_height", -4},
            {"analysis/use_thousands_separator", true},
            {"analysis/hide_cols_with_no_data", true},
            {"analysis/exclude_empty_cells", true},
            {"import/extension", QStringLiteral("psv")},
            {"import/delimiter", QStringLiteral("|")},
            {"import/line_ending", QStringLiteral("Windows")},
            {"import/encoding", Utilities::convertEncodingTypeToString(EncodingType::ISO_8859_2)},
            {"import/parsing_standard", QStringLiteral("Sparse Quotes")},
            {"import/save_local_in_originating_dir", true},
            {"import/open_files_after_import", true},
            {"import/preserve_structure", true},
            {"print/page_setup/page_size", QStringLiteral("A4")},
            {"print/page_setup/custom_width", 210.5},
            {"print/page_setup/custom_height", 297.25},
            {"print/page_setup/is_portrait", false},
            {"print/page_setup/margin_left", 1.0},
            {"print/page_setup/margin_right", 2.0},
            {"print/page_setup/margin_top", 3.0},
            {"print/page_setup/margin_bottom", 4.0},
            {"print/page_setup/page_units", QStringLiteral("Millimeters")},
            {"print/printer_settings/printer_name", QStringLiteral("Desk")},
            {"print/printer_settings/copies", 3},
            {"print/printer_settings/collate", true},
            {"print/printer_settings/reverse", true},
            {"print/printer_settings/duplex_mode", QStringLiteral("Short Edge (Landscape)")},
            {"print/csv_options/show_title", false},
            {"print/csv_options/show_page_numbers", false},
            {"print/csv_options/show_row_headers", false},
            {"print/csv_options/show_column_headers", false},
            {"print/csv_options/show_row_labels", true},
            {"print/csv_options/show_column_labels", true},
            {"print/csv_options/row_wise", false},
            {"print/csv_options/selected_rows_only", true},
            {"print/csv_options/selected_columns_only", true},
            {"print/csv_options/show_row_gridlines", false},
            {"print/csv_options/show_column_gridlines", false},
            {"print/csv_options/center_vertically", true},
            {"print/csv_options/center_horizontally", true},
        };
    }();
    return keys;
}

// A field of a read result by name; an invalid QVariant for an absent one.
QVariant field(QString const& name, WindowConfig const& w, AppConfig const& a)
{
    // An absent value becomes an invalid QVariant, so a row can tell it from a stored 0 or false.
    auto opt = [](auto const& value) { return value ? QVariant::fromValue(*value) : QVariant(); };
    // The fields of AppConfig used here are plain values, so they give a valid QVariant in any
    // case; a key that is absent shows by the starting value being kept.
    if (name == u"ignore_version")
        return a.ignore_version;
    if (name == u"preference_file_version")
        return a.preference_file_version;
    if (name == u"show_editor_pane")
        return a.show_editor_pane;
    if (name == u"side_bar_show_width")
        return opt(w.side_bar_show_width);
    if (name == u"editor_pane_show_height")
        return opt(w.editor_pane_show_height);
    if (name == u"window_state")
        return w.window_state ? QVariant(w.window_state->toInt()) : QVariant();
    if (name == u"show_side_bar")
        return opt(w.show_side_bar);
    if (name == u"recent_filepath_list")
        return opt(w.recent_filepath_list);
    // Both delimiters in one text, so one row checks the pair: a tab in each gives tab, bar, tab.
    if (name == u"delimiters")
        return a.import_extension_data.delimiter + u'|' + a.import_extension_data.save_delimiter;
    if (name == u"line_ending")
        return int(a.import_extension_data.line_ending);
    if (name == u"encoding")
        return int(a.import_extension_data.encoding);
    if (name == u"parsing_standard")
        return int(a.import_extension_data.parsing_standard);
    // Ends the program, so a misspelt field name in a row cannot pass as an absent value; it also
    // does not return, which is why no value follows.
    qFatal("unknown field %s", qPrintable(name));
}

} // namespace

class TestConfigFile : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    QString iniPath() const { return dir.filePath(QStringLiteral("Gridlark.ini")); }

    void writeIni(QByteArray const& text)
    {
        QFile::remove(iniPath());
        QFile file(iniPath());
        // On failure QVERIFY returns from this helper and not from the calling test, which goes on
        // marked as failed.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    void writeChanged()
    {
        // QSettings merges its changes into an existing file, so keys left by an earlier test
        // could otherwise survive.
        QFile::remove(iniPath());
        QSettings config(iniPath(), QSettings::IniFormat);
        // The ignored version is handed over separately and ends up under
        // main/update_ignore_version. The destructor of config then writes the file, so callers
        // can open it at once.
        ConfigFile::write(config, changedConfig(), QStringLiteral("9.9.9"));
    }

private slots:
    void written_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        for (KeyValue const& entry : expectedKeys())
            QTest::newRow(entry.key) << QString::fromLatin1(entry.key) << entry.value;
    }

    // Every key reaches the file with its value, whatever type QSettings
    // gives it back as.
    void written()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        writeChanged();
        QSettings config(iniPath(), QSettings::IniFormat);
        QVariant const stored = config.value(key);
        // A missing key must be caught first: its invalid QVariant turns into false, 0 or an empty
        // text and would match an expected false such as main/show_tab_bar.
        QVERIFY2(stored.isValid(), "key missing");
        // The type of the expected value decides, not that of the stored one, because the INI
        // format gives numbers and flags back as strings.
        switch (value.typeId()) {
        case QMetaType::Bool:
            QCOMPARE(stored.toBool(), value.toBool());
            break;
        case QMetaType::Int:
            QCOMPARE(stored.toInt(), value.toInt());
            break;
        case QMetaType::Double:
            QCOMPARE(stored.toDouble(), value.toDouble());
            break;
        case QMetaType::QStringList:
            QCOMPARE(stored.toStringList(), value.toStringList());
            break;
        case QMetaType::QByteArray:
            QCOMPARE(stored.toByteArray(), value.toByteArray());
            break;
        default:
            QCOMPARE(stored.toString(), value.toString());
        }
    }

    // The counterpart of written: that test finds missing keys and wrong values, this one finds
    // keys that nobody expects.
    void noOtherKeys()
    {
        writeChanged();
        QSettings config(iniPath(), QSettings::IniFormat);
        QStringList expected;
        for (KeyValue const& entry : expectedKeys())
            expected << QString::fromLatin1(entry.key);
        QStringList keys = config.allKeys();
        keys.sort();
        expected.sort();
        QCOMPARE(keys, expected);
        // 15 keys in main, 3 in analysis, 8 in import and 27 in print. The fixed number catches a
        // key that vanished from both the writer and expectedKeys.
        QCOMPARE(keys.size(), 53);
    }

    void readBack()
    {
        writeChanged();
        ConfigData const data = changedConfig();
        QSettings config(iniPath(), QSettings::IniFormat);
        // Reading has two results: app is filled in place, since its values may keep what they
        // had, and the window's part is returned with optionals.
        AppConfig app;
        WindowConfig const window = ConfigFile::read(config, app);

        QCOMPARE(app.preference_file_version, Utilities::programVersion());
        QCOMPARE(app.ignore_version, QStringLiteral("9.9.9"));
        QCOMPARE(app.show_editor_pane, true);
        ExtensionData const& import = app.import_extension_data;
        ExtensionData const& expected = data.import_extension_data;
        QCOMPARE(import.extension, expected.extension);
        QCOMPARE(import.delimiter, expected.delimiter);
        QCOMPARE(import.save_delimiter, expected.save_delimiter);
        QCOMPARE(import.line_ending, expected.line_ending);
        QCOMPARE(import.encoding, expected.encoding);
        QCOMPARE(import.parsing_standard, expected.parsing_standard);
        QVERIFY(app.save_local_in_originating_dir && app.open_files_after_import && app.preserve_structure);

        // Comparing with an optional that holds the value makes an absent field fail, even if the
        // expected value is false or 0.
        QCOMPARE(window.window_geometry, std::optional(data.window_geometry));
        QCOMPARE(window.window_state, std::optional(Qt::WindowStates::fromInt(data.window_state)));
        QCOMPARE(window.default_open_folderpath, std::optional(data.default_open_folderpath));
        QCOMPARE(window.sidebar_folderpath_list, std::optional(data.sidebar_folderpath_list));
        QCOMPARE(window.recent_filepath_list, std::optional(data.recent_filepath_list));
        QCOMPARE(window.show_tab_bar, std::optional(false));
        QCOMPARE(window.show_side_bar, std::optional(true));
        QCOMPARE(window.show_file_metadata, std::optional(true));
        QCOMPARE(window.show_side_bar_open_files, std::optional(true));
        QCOMPARE(window.show_side_bar_folders, std::optional(true));
        QCOMPARE(window.side_bar_show_width, std::optional(321));
        QCOMPARE(window.editor_pane_show_height, std::optional(-4));
        QCOMPARE(window.use_thousands_separator, std::optional(true));
        QCOMPARE(window.hide_cols_with_no_data, std::optional(true));
        QCOMPARE(window.exclude_empty_cells, std::optional(true));
        // Compared as a whole, so this relies on the equality operator of PrintSettings covering
        // all its fields.
        QVERIFY(window.print_settings == data.print_settings);
    }

    // Without a file nothing of the window changes, the application's
    // values keep their starting values and the print record is the default.
    void noFile()
    {
        QFile::remove(iniPath());
        QSettings config(iniPath(), QSettings::IniFormat);
        AppConfig app;
        WindowConfig const window = ConfigFile::read(config, app);
        QVERIFY(app.preference_file_version.isEmpty());
        QVERIFY(app.ignore_version.isEmpty());
        QVERIFY(!app.show_editor_pane);
        QVERIFY(!app.save_local_in_originating_dir && !app.open_files_after_import && !app.preserve_structure);
        ExtensionData const defaults;
        QCOMPARE(app.import_extension_data.delimiter, defaults.delimiter);
        QCOMPARE(app.import_extension_data.line_ending, LineEndingType::UNIX);
        QVERIFY(!window.window_geometry && !window.window_state && !window.default_open_folderpath);
        QVERIFY(!window.sidebar_folderpath_list && !window.recent_filepath_list);
        QVERIFY(!window.show_tab_bar && !window.show_side_bar && !window.show_file_metadata);
        QVERIFY(!window.show_side_bar_open_files && !window.show_side_bar_folders);
        QVERIFY(!window.side_bar_show_width && !window.editor_pane_show_height);
        QVERIFY(!window.use_thousands_separator && !window.hide_cols_with_no_data && !window.exclude_empty_cells);
        // The print record is no optional, so absent keys cannot be told from stored defaults.
        QVERIFY(window.print_settings == PrintSettings());
    }

    void readTests_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");

        // The longest version accepted has 63 characters: 60 ones and the three of "0.1"; v64 has
        // one more and is refused, which leaves the 1.0.0 set before reading.
        QByteArray const v63 = QByteArray(60, '1') + "0.1";
        QByteArray const v64 = QByteArray(61, '1') + "0.1";
        // The application starts each row from: ignore "1.0.0", Windows,
        // UTF-16LE, "All Quotes" (see readTests).
        QTest::newRow("ignore 63 chars") << "[main]\nupdate_ignore_version=" + v63 << "ignore_version"
                                         << QVariant(QString::fromLatin1(v63));
        QTest::newRow("ignore 64 chars") << "[main]\nupdate_ignore_version=" + v64 << "ignore_version"
                                         << QVariant(QStringLiteral("1.0.0"));
        QTest::newRow("empty version counts")
            << QByteArray("[main]\npreference_file_version=\n") << "preference_file_version" << QVariant(QString());
        QTest::newRow("side bar 250") << QByteArray("[main]\nside_bar_show_width=250\n") << "side_bar_show_width"
                                      << QVariant(250);
        // A width of 0 or less, or one that is no number, counts as absent.
        QTest::newRow("side bar 0") << QByteArray("[main]\nside_bar_show_width=0\n") << "side_bar_show_width"
                                    << QVariant();
        QTest::newRow("side bar -3") << QByteArray("[main]\nside_bar_show_width=-3\n") << "side_bar_show_width"
                                     << QVariant();
        QTest::newRow("side bar text") << QByteArray("[main]\nside_bar_show_width=wide\n") << "side_bar_show_width"
                                       << QVariant();
        QTest::newRow("pane height any value")
            << QByteArray("[main]\neditor_pane_show_height=-7\n") << "editor_pane_show_height" << QVariant(-7);
        QTest::newRow("state as unsigned")
            << QByteArray("[main]\nwindow_state=2\n") << "window_state" << QVariant(int(Qt::WindowMaximized));
        // Without a comma QSettings gives back a plain string, which still has to become a list of
        // one entry.
        QTest::newRow("one recent file") << QByteArray("[main]\nrecent_filepath_list=/a.csv\n")
                                         << "recent_filepath_list" << QVariant(QStringList {"/a.csv"});
        QTest::newRow("side bar flag") << QByteArray("[main]\nshow_side_bar=false\n") << "show_side_bar"
                                       << QVariant(false);
        QTest::newRow("editor pane") << QByteArray("[main]\nshow_editor_pane=true\n") << "show_editor_pane"
                                     << QVariant(true);
        // The word tab stands for the character, and one key sets both delimiters.
        QTest::newRow("delimiter tab") << QByteArray("[import]\ndelimiter=tab\n") << "delimiters"
                                       << QVariant(QStringLiteral("\t|\t"));
        // The C++ literal puts a backslash and a t into the file, and the INI notation turns these
        // into a tab.
        QTest::newRow("delimiter tab character")
            << QByteArray("[import]\ndelimiter=\\t\n") << "delimiters" << QVariant(QStringLiteral("\t|\t"));
        QTest::newRow("delimiter (auto)")
            << QByteArray("[import]\ndelimiter=(auto)\n") << "delimiters" << QVariant(QStringLiteral("(auto)|(auto)"));
        // The quotes are needed, as a bare semicolon starts a comment in the INI notation and
        // would leave the value empty.
        QTest::newRow("delimiter semicolon")
            << QByteArray("[import]\ndelimiter=\";\"\n") << "delimiters" << QVariant(QStringLiteral(";|;"));
        QTest::newRow("line ending Unix")
            << QByteArray("[import]\nline_ending=Unix\n") << "line_ending" << QVariant(int(LineEndingType::UNIX));
        // An unknown text does not keep the Windows ending set before reading but falls back to
        // Unix. The encoding and the parsing standard below behave alike, with UTF-8 and RFC 4180.
        QTest::newRow("line ending unknown")
            << QByteArray("[import]\nline_ending=sideways\n") << "line_ending" << QVariant(int(LineEndingType::UNIX));
        QTest::newRow("encoding unknown")
            << QByteArray("[import]\nencoding=Klingon\n") << "encoding" << QVariant(int(EncodingType::UTF_8));
        QTest::newRow("standard known") << QByteArray("[import]\nparsing_standard=Delimiter Only\n")
                                        << "parsing_standard" << QVariant(int(ParsingStandard::DELIMITER_ONLY));
        QTest::newRow("standard unknown") << QByteArray("[import]\nparsing_standard=strict\n") << "parsing_standard"
                                          << QVariant(int(ParsingStandard::RFC_4180));
        // The counterpart of the unknown texts: a key that is not there leaves the starting value
        // alone, even when its group exists.
        QTest::newRow("absent import key keeps")
            << QByteArray("[import]\nextension=txt\n") << "encoding" << QVariant(int(EncodingType::UTF_16LE));
    }

    void readTests()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        writeIni(ini);
        QSettings config(iniPath(), QSettings::IniFormat);
        AppConfig app;
        // Starting values unlike the fallbacks, so a row can tell a value that was kept from one
        // that was replaced.
        app.ignore_version = QStringLiteral("1.0.0");
        app.import_extension_data.line_ending = LineEndingType::WINDOWS;
        app.import_extension_data.encoding = EncodingType::UTF_16LE;
        app.import_extension_data.parsing_standard = ParsingStandard::ALL_QUOTES;
        WindowConfig const window = ConfigFile::read(config, app);
        // The leading :: is needed because the local variable made by QFETCH hides the function of
        // the same name.
        QCOMPARE(::field(field, window, app), expected);
    }

    // The save delimiter comes back as both delimiters, whatever characters
    // the INI notation has to quote.
    void delimiterRoundTrip_data()
    {
        QTest::addColumn<QString>("delimiter");
        // Percent encoding makes readable row names of control characters, as in %09 for a tab.
        // The name goes through %s, since its own percent signs would be taken for format
        // directives.
        for (char const* delimiter : {",", ";", "\t", " ", "", "|", "\x1f", "#", "=", "\\", "\"", "ab"})
            QTest::addRow("%s", QByteArray(delimiter).toPercentEncoding().constData())
                << QString::fromLatin1(delimiter);
    }

    void delimiterRoundTrip()
    {
        QFETCH(QString, delimiter);
        QFile::remove(iniPath());
        ConfigData data;
        // Unlike save_delimiter, so the checks below show which of the two gets written: (auto)
        // does not come back.
        data.import_extension_data.delimiter = QStringLiteral("(auto)");
        data.import_extension_data.save_delimiter = delimiter;
        {
            // The inner block ends the writer's life, which puts the changes on disk before the
            // file is opened again.
            QSettings config(iniPath(), QSettings::IniFormat);
            ConfigFile::write(config, data, QString());
        }
        QSettings config(iniPath(), QSettings::IniFormat);
        AppConfig app;
        ConfigFile::read(config, app);
        QCOMPARE(app.import_extension_data.save_delimiter, delimiter);
        QCOMPARE(app.import_extension_data.delimiter, delimiter);
    }

    // A file of an older version gives its unit through the old key, and the
    // next write leaves only the new one.
    void legacyUnitKey()
    {
        // In the file a backslash separates groups within a section, so this is the key
        // print/page_setup/margin_units.
        writeIni("[print]\npage_setup\\margin_units=Millimeters\n");
        // The same object reads and writes, so the old key is still in it and goes away only if
        // write removes it.
        QSettings config(iniPath(), QSettings::IniFormat);
        AppConfig app;
        WindowConfig const window = ConfigFile::read(config, app);
        QCOMPARE(window.print_settings.page_units, QStringLiteral("Millimeters"));

        ConfigData data;
        data.print_settings = window.print_settings;
        ConfigFile::write(config, data, app.ignore_version);
        // config is still alive, so its changes have to be pushed to disk before a second object
        // reads the file.
        config.sync();
        QSettings reread(iniPath(), QSettings::IniFormat);
        QVERIFY(!reread.contains(QStringLiteral("print/page_setup/margin_units")));
        QCOMPARE(reread.value(QStringLiteral("print/page_setup/page_units")).toString(), QStringLiteral("Millimeters"));
    }
};

QTEST_GUILESS_MAIN(TestConfigFile)
#include "tst_configfile.moc"
