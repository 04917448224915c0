/*
 * Feeds text to the hook of a setting, set_from_text, then checks the value it stored and the
 * label that value_label gives for it. One test walks the rows of a shared helper, one uses
 * handpicked text for named settings, and one puts in numbers that a hook would not store. Where
 * the bare converters report a bad number as an invalid value, the hooks here put the setting's
 * default in its place. The theme tests depend on call order: the same name gives different
 * results before and after setTheme brings in a theme that knows user files.
 */
#include <QtTest/QtTest>

#include "settingcompare.h"
#include "settingrows.h"
#include "settings.h"

class TestSettingHooks : public QObject {
    Q_OBJECT

private slots:
    void everySetting_data();
    void everySetting();
    void setFromText_data();
    void setFromText();
    void labelsOfValuesOutsideTables_data();
    void labelsOfValuesOutsideTables();
    void hookReplacesValueOutright();
    void themeHookFindsUserThemes();
    void themeHookKeepsNameUntilThemesAreRead();
};

// Per setting: the empty text, and the file text of the default read back.
void TestSettingHooks::everySetting_data()
{
    // The columns come from the shared helper, so the names fetched in everySetting must match the
    // ones it adds.
    addSettingRows();
}

void TestSettingHooks::everySetting()
{
    QFETCH(SettingType, type);
    QFETCH(SettingDataType, dataType);
    QFETCH(bool, inFile);
    QFETCH(QString, fileText);
    QFETCH(QString, label);

    Settings settings;
    Setting* s = settings.settings_by_type.at(type);

    // The empty text: the default for every setting of the settings file; the
    // seven table settings without a row take it as their own kind of text.
    QVariant afterEmpty = s->default_value;
    // A font's default is the family name as text, but its hook stores a QFont, so the expected
    // value has to be built from that name. This comes first because it holds whether or not the
    // setting is in the file.
    if (dataType == SettingDataType::FONT) {
        afterEmpty = QVariant::fromValue(QFont(s->default_value.toString(), -1, -1, false));
    } else if (!inFile) {
        // The hooks store enum settings as plain ints, hence the casts. A data type not listed
        // here is expected to give its default for empty text.
        switch (dataType) {
        case SettingDataType::STRING:
            afterEmpty = QString();
            break;
        case SettingDataType::ENCODING:
            afterEmpty = static_cast<int>(EncodingType::INVALID);
            break;
        case SettingDataType::PARSING_STANDARD:
            afterEmpty = static_cast<int>(ParsingStandard::INVALID);
            break;
        case SettingDataType::LINE_ENDING:
            afterEmpty = static_cast<int>(LineEndingType::INVALID);
            break;
        default:
            break;
        }
    }
    s->set_from_text(QString());
    COMPARE_SETTING_VALUE(s->value, afterEmpty);

    // The default's file text sets the default again and labels it the same.
    s->set_from_text(fileText);
    // After the empty text, a table setting such as the encoding holds its invalid number, so this
    // shows that the second call really writes the default.
    QVariant expected = s->default_value;
    if (dataType == SettingDataType::FONT)
        expected = QVariant::fromValue(QFont(s->default_value.toString(), -1, -1, false));
    COMPARE_SETTING_VALUE(s->value, expected);
    QCOMPARE(s->value_label(), label);
    // The text that went in must come out unchanged, so a default that is read from the file and
    // saved again stays the same.
    QCOMPARE(settings.convertValueToStringForFile(type), fileText);
}

void TestSettingHooks::setFromText_data()
{
    // The setting is found by its displayed name. Expected enum values are plain ints, as the
    // hooks store them, while the converter tests expect the enum types.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<QString>("label");

    // -1 leaves size and weight unset and false means upright, which matches a font the hook
    // builds from a family name alone.
    auto const font = [](char const* family) {
        return QVariant::fromValue(QFont(QString::fromUtf8(family), -1, -1, false));
    };
    auto const theme = [](char const* name) { return QVariant::fromValue(Theme(QString::fromUtf8(name))); };

    // Switches read "true" and "false" in any case and spacing; anything else,
    // their own label words included, gives the default.
    QTest::newRow("switch TRUE") << "Show Tab Bar"
                                 << " TRUE " << QVariant(true) << "Shown";
    QTest::newRow("switch false") << "Show Tab Bar"
                                  << "false" << QVariant(false) << "Hidden";
    // The default is shown, so "yes" gives true here, though the bare bool converter reads the
    // same word as false.
    QTest::newRow("switch yes") << "Show Tab Bar"
                                << "yes" << QVariant(true) << "Shown";
    // This switch is off by default, so reading "Enabled" as true would show up.
    QTest::newRow("switch own label") << "Save After Each Edit"
                                      << "Enabled" << QVariant(false) << "Disabled";
    QTest::newRow("switch True") << "Remove Extraneous Rows/Columns on File Save"
                                 << "True" << QVariant(true) << "True";

    // Exact lower-case words only.
    QTest::newRow("refresh ask") << "Behavior When File Is Changed Externally"
                                 << "ask" << QVariant(1) << "Ask";
    QTest::newRow("refresh ignore") << "Behavior When File Is Changed Externally"
                                    << "ignore" << QVariant(2) << "Ignore";
    // The converter ignores case and would read this as ask; the hook does not, and falls back to
    // 0, Refresh.
    QTest::newRow("refresh Ask") << "Behavior When File Is Changed Externally"
                                 << "Ask" << QVariant(0) << "Refresh";
    QTest::newRow("refresh blank ask") << "Behavior When File Is Changed Externally"
                                       << " ask" << QVariant(0) << "Refresh";

    // Whole numbers: any 32-bit number for a signed setting.
    QTest::newRow("index negative") << "First Row Index"
                                    << "-3" << QVariant(-3) << "-3";
    // A leading plus is accepted but not kept: the label is written from the number.
    QTest::newRow("index plus") << "First Column Index"
                                << "+7" << QVariant(7) << "7";
    QTest::newRow("index too big") << "First Row Index"
                                   << "4294967296" << QVariant(0) << "0";
    // Settings of at least 0 or 1 never take a number below their bound.
    QTest::newRow("header rows 4") << "Number of Header Rows"
                                   << "4" << QVariant(4) << "4";
    // 0 is within the range of a header count and is stored as it stands, not replaced by the
    // default of 1.
    QTest::newRow("header rows 0") << "Number of Header Rows"
                                   << "0" << QVariant(0) << "0";
    QTest::newRow("header rows negative") << "Number of Header Rows"
                                          << "-3" << QVariant(1) << "1";
    // This is 2 to the power of 32, which would wrap to 0 in 32 bits. As 0 is a permitted header
    // count and the default is 1, a wrap would be noticed.
    QTest::newRow("header rows too big") << "Number of Header Rows"
                                         << "4294967296" << QVariant(1) << "1";
    QTest::newRow("header rows letters") << "Number of Header Rows"
                                         << "abc" << QVariant(1) << "1";
    QTest::newRow("buffer rows negative") << "Number of Buffer Rows"
                                          << "-1" << QVariant(2) << "2";
    QTest::newRow("file size negative") << "Minimum File Size for Read-Only Mode Query (MB)"
                                        << "-1" << QVariant(100) << "100";
    QTest::newRow("file size 0") << "Minimum File Size for Read-Only Mode Query (MB)"
                                 << "0" << QVariant(0) << "0";
    // A text size starts at 1, so 0 gives the default of 13, while the file size above accepts 0.
    QTest::newRow("text size 0") << "Text Size"
                                 << "0" << QVariant(13) << "13";
    QTest::newRow("text size too big") << "Text Size"
                                       << "99999999999" << QVariant(13) << "13";
    QTest::newRow("text size letters") << "Text Size"
                                       << "abc" << QVariant(13) << "13";
    QTest::newRow("text size negative") << "Text Size"
                                        << "-5" << QVariant(13) << "13";
    QTest::newRow("text size 20") << "Text Size"
                                  << "20" << QVariant(20) << "20";
    QTest::newRow("row height negative") << "Default Row Height"
                                         << "-24" << QVariant(24) << "24";
    QTest::newRow("minimum rows negative") << "Minimum Number of Table Rows"
                                           << "-1" << QVariant(50) << "50";
    // The counts of lines every table shows have an upper bound too: above
    // it the default, as below the lower one.
    QTest::newRow("minimum columns 1000") << "Minimum Number of Table Columns"
                                          << "1000" << QVariant(1000) << "1000";
    // A number above the bound is not cut down to it: 1001 gives the default of 50, not 1000.
    QTest::newRow("minimum columns 1001") << "Minimum Number of Table Columns"
                                          << "1001" << QVariant(50) << "50";
    // Two billion still fits in an int, so it is the setting's own bound that refuses it, not the
    // number parsing.
    QTest::newRow("minimum columns two billion") << "Minimum Number of Table Columns"
                                                 << "2000000000" << QVariant(50) << "50";
    QTest::newRow("buffer columns 1000") << "Number of Buffer Columns"
                                         << "1000" << QVariant(1000) << "1000";
    QTest::newRow("buffer columns 1001") << "Number of Buffer Columns"
                                         << "1001" << QVariant(2) << "2";
    // Rows have a bound of their own, 100000, a hundred times that of the columns.
    QTest::newRow("minimum rows 100000") << "Minimum Number of Table Rows"
                                         << "100000" << QVariant(100000) << "100000";
    QTest::newRow("minimum rows 100001") << "Minimum Number of Table Rows"
                                         << "100001" << QVariant(50) << "50";
    QTest::newRow("buffer rows 100000") << "Number of Buffer Rows"
                                        << "100000" << QVariant(100000) << "100000";
    QTest::newRow("buffer rows two billion") << "Number of Buffer Rows"
                                             << "2000000000" << QVariant(2) << "2";
    // A header count costs nothing beyond the table's lines: any number.
    QTest::newRow("header columns two billion") << "Number of Header Columns"
                                                << "2000000000" << QVariant(2000000000) << "2000000000";

    // Empty text means the default path here, but blanks count as text and are kept untrimmed.
    QTest::newRow("editor empty") << "Text Editor"
                                  << "" << QVariant(QStringLiteral("/usr/bin/gedit")) << "/usr/bin/gedit";
    QTest::newRow("editor blanks") << "Text Editor"
                                   << "  " << QVariant(QStringLiteral("  ")) << "  ";
    // For a delimiter, empty text is a value in its own right, so it is stored and no default
    // steps in.
    QTest::newRow("delimiter empty") << "Delimiter"
                                     << "" << QVariant(QString()) << "";
    QTest::newRow("delimiter tab") << "Delimiter"
                                   << "\t" << QVariant(QStringLiteral("\t")) << "\t";

    // The name is matched without regard to case, and the label shows the usual spelling, not the
    // text typed.
    QTest::newRow("encoding utf-16le") << "Encoding"
                                       << "utf-16le" << QVariant(3) << "UTF-16LE";
    // An unknown encoding does not fall back to the default: it is stored as 44, whose label is
    // empty.
    QTest::newRow("encoding unknown") << "Encoding"
                                      << "klingon" << QVariant(44) << "";
    QTest::newRow("line ending CRLF") << "Line Ending"
                                      << "CRLF" << QVariant(0) << "Windows";
    QTest::newRow("line ending RS") << "Line Ending"
                                    << "Record Separator" << QVariant(4) << "Record Separator";
    QTest::newRow("parsing unknown") << "Parsing Standard"
                                     << "?" << QVariant(5) << "Invalid standard";

    QTest::newRow("font empty") << "Font"
                                << "" << font("Liberation Sans") << "Liberation Sans";
    QTest::newRow("font not installed") << "Font"
                                        << "Not Installed Anywhere" << font("Not Installed Anywhere")
                                        << "Not Installed Anywhere";
    // The stored font keeps the whole text as its family, comma included, but the label stops at
    // the comma.
    QTest::newRow("font with comma") << "Font"
                                     << "Fam,ily" << font("Fam,ily") << "Fam";

    QTest::newRow("theme dracula") << "Theme"
                                   << "dracula" << theme("dracula") << "Dracula";
    // Theme names are trimmed and matched in any case, and the label takes the theme's own
    // spelling.
    QTest::newRow("theme spaced") << "Theme"
                                  << "  Solarized LIGHT " << theme("solarized light") << "Solarized Light";
    QTest::newRow("theme empty") << "Theme"
                                 << "" << theme("dark") << "Dark";

    // The short form and the full label both give 1; other text gives 0 without any sign of an
    // error.
    QTest::newRow("uuid v7") << "UUID Type"
                             << "v7" << QVariant(1) << "Time-ordered (v7)";
    QTest::newRow("uuid label") << "UUID Type"
                                << "Time-ordered (v7)" << QVariant(1) << "Time-ordered (v7)";
    QTest::newRow("uuid other") << "UUID Type"
                                << "something" << QVariant(0) << "Random (v4)";
}

void TestSettingHooks::setFromText()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QVariant, expected);
    QFETCH(QString, label);

    Settings settings;
    Setting* s = settings.find(name);
    // A setting renamed in the table makes find fail; stopping here avoids using a null pointer
    // below.
    QVERIFY(s);
    s->set_from_text(text);
    COMPARE_SETTING_VALUE(s->value, expected);
    QCOMPARE(s->value_label(), label);
}

void TestSettingHooks::labelsOfValuesOutsideTables_data()
{
    QTest::addColumn<SettingType>("type");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("label");

    // Refresh numbers on both sides of the range are labelled "Invalid", so the lookup has to test
    // for negative numbers as well as large ones.
    QTest::newRow("refresh 3") << SettingType::FILE_CHANGED_EXTERNALLY_BEHAVIOR << 3 << "Invalid";
    QTest::newRow("refresh -1") << SettingType::FILE_CHANGED_EXTERNALLY_BEHAVIOR << -1 << "Invalid";
    // UUID types have no label for invalid numbers: 5 is shown just like 1.
    QTest::newRow("uuid 5") << SettingType::UUID_TYPE << 5 << "Time-ordered (v7)";
    QTest::newRow("encoding 44") << SettingType::LOAD_ENCODING << 44 << "";
    QTest::newRow("encoding 99") << SettingType::LOAD_ENCODING << 99 << "";
    QTest::newRow("line ending 2") << SettingType::SAVE_LINE_ENDING << 2 << "Unix";
    QTest::newRow("line ending 9") << SettingType::SAVE_LINE_ENDING << 9 << "";
    QTest::newRow("parsing 9") << SettingType::LOAD_PARSING_STANDARD << 9 << "Invalid standard";
}

void TestSettingHooks::labelsOfValuesOutsideTables()
{
    QFETCH(SettingType, type);
    QFETCH(int, value);
    QFETCH(QString, label);
    Settings settings;
    // The number is set directly because the hook would not produce most of these from text.
    settings.setValue(type, value);
    QCOMPARE(settings.settings_by_type.at(type)->value_label(), label);
}

void TestSettingHooks::hookReplacesValueOutright()
{
    Settings settings;
    Setting* font = settings.find(QStringLiteral("Font"));
    // Starts from a large, bold, italic font, so that any style carried over from the old value
    // would be seen after the hook has run.
    font->value = QVariant::fromValue(QFont(QStringLiteral("Old"), 30, QFont::Bold, true));
    font->set_from_text(QStringLiteral("New"));
    const QFont result = font->value.value<QFont>();
    QCOMPARE(result.family(), QStringLiteral("New"));
    QVERIFY(!result.bold());
    QVERIFY(!result.italic());
    // The default stays the family name as text.
    QCOMPARE(font->default_value, QVariant(QStringLiteral("Liberation Sans")));
}

// A theme that knows user theme files, as after the main window's folder scan.
static Theme themeWithUserFile(Settings const& settings, QString const& fileName, QString const& colour)
{
    // Works on a copy of the current theme, which still carries the chosen name. refresh() has to
    // come last, since it looks that name up in the list just filled: "Ocean" finds its file,
    // "Nowhere" ends as Dark.
    Theme theme = settings.getTheme();
    theme.clearThemeFileList();
    // The colour is given as bare hex digits; 123456 is later compared with the QColor #123456.
    theme.addOrReplaceTheme(fileName, {{QStringLiteral("Background1Color"), {colour, QStringLiteral("0")}}});
    theme.refresh();
    return theme;
}

void TestSettingHooks::themeHookFindsUserThemes()
{
    Settings settings;
    // Must come before the hook is called, because the hook looks the name up among the files
    // known to the theme already in the settings.
    settings.setTheme(themeWithUserFile(settings, QStringLiteral("Ocean"), QStringLiteral("123456")));
    Setting* s = settings.find(QStringLiteral("Theme"));

    s->set_from_text(QStringLiteral(" ocean "));
    // The label shows the name as the file list spells it, not the trimmed lower-case text that
    // was passed in.
    QCOMPARE(s->value_label(), QStringLiteral("Ocean"));
    QCOMPARE(settings.getTheme().background1Color, QColor(QStringLiteral("#123456")));
    // The file list survives, so the user theme also reads back from its file text.
    s->set_from_text(QStringLiteral("light"));
    // Going through another theme matters: had the hook put a fresh Theme in place, the user file
    // would be forgotten and Ocean could not be found again.
    QCOMPARE(settings.getTheme().name, QStringLiteral("Light"));
    s->set_from_text(QStringLiteral("Ocean"));
    QCOMPARE(settings.convertValueToStringForFile(SettingType::THEME), QStringLiteral("Ocean"));
    QCOMPARE(settings.getTheme().background1Color, QColor(QStringLiteral("#123456")));
}

void TestSettingHooks::themeHookKeepsNameUntilThemesAreRead()
{
    // At start the settings file is read before the themes folder: the theme
    // knows no user files yet, so the name is kept for the refresh after the
    // scan. The colours meanwhile are the fallback theme's.
    Settings settings;
    Setting* s = settings.find(QStringLiteral("Theme"));
    s->set_from_text(QStringLiteral("Ocean"));
    QCOMPARE(s->value_label(), QStringLiteral("Ocean"));
    QCOMPARE(settings.getTheme().background1Color, Theme(QStringLiteral("dark")).background1Color);

    // No second set_from_text is needed. The helper copies the theme already named Ocean, and its
    // refresh now finds the colour 654321 for that name.
    settings.setTheme(themeWithUserFile(settings, QStringLiteral("Ocean"), QStringLiteral("654321")));
    QCOMPARE(settings.getTheme().name, QStringLiteral("Ocean"));
    QCOMPARE(settings.getTheme().background1Color, QColor(QStringLiteral("#654321")));

    // Once the files are known, a name that none of them gives is Dark at once.
    s->set_from_text(QStringLiteral("Nowhere"));
    QCOMPARE(settings.getTheme().name, QStringLiteral("Dark"));

    // A kept name that no file gives falls back to Dark at the scan.
    Settings other;
    // A new Settings is needed here, since the first one already knows a user file and would no
    // longer keep an unknown name.
    other.find(QStringLiteral("Theme"))->set_from_text(QStringLiteral("Nowhere"));
    QCOMPARE(other.getTheme().name, QStringLiteral("Nowhere"));
    // The helper runs before setTheme and copies the theme while it is still named "Nowhere", so
    // that name is the one looked up.
    other.setTheme(themeWithUserFile(other, QStringLiteral("Ocean"), QStringLiteral("654321")));
    QCOMPARE(other.getTheme().name, QStringLiteral("Dark"));

    // Blanks alone name nothing and give the fallback's own name.
    s->set_from_text(QStringLiteral("   "));
    QCOMPARE(s->value_label(), QStringLiteral("Dark"));
}

// The class with Q_OBJECT is declared in a .cpp file, so the moc output has to be included below
// for its meta-object to be compiled.
QTEST_MAIN(TestSettingHooks)
#include "tst_settinghooks.moc"
