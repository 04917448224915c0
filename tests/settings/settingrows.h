/*
 * Fills a data-driven Qt test with the expected default state of the settings, one row per
 * setting. addSettingRows() first declares the columns, then sends literal expectations through
 * two local helpers, one for general rows and one for switches, which stream the values in column
 * order. It has to run while Qt Test is collecting data, so that the test function can then fetch
 * the columns by name. Both helpers pass the row name through settingName(), so a load/save pair
 * has two row names but one setting name.
 */
#pragma once

#include <QtTest/QtTest>

#include "enumtexts.h"
#include "settingdatatype.h"
#include "settingmetatypes.h"
#include "settingtype.h"

// The row name without the "(load)" / "(save)" that keeps the twins' rows apart.
inline QString settingName(QString const& rowName)
{
    // remove() edits the string in place, so it works on a copy and leaves the caller's name
    // intact. Both suffixes start with a space, which goes too: "Delimiter (save)" becomes
    // "Delimiter" with no trailing blank. A name with neither suffix comes back unchanged.
    return QString(rowName).remove(QStringLiteral(" (load)")).remove(QStringLiteral(" (save)"));
}

// The 59 settings as a fresh set holds them: type, name, scope, data type,
// whether the settings file lists it, the file text and label of its default,
// and for a switch the label of the opposite value.
inline void addSettingRows()
{
    // The columns have to exist before the first newRow(), and each row must stream eight values
    // of exactly these types in this order. Qt Test checks that at run time; the compiler does
    // not. A change here needs the same change in both helpers below and in the QFETCH lines of
    // the tests that use the rows.
    QTest::addColumn<SettingType>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<ScopeType>("scope");
    QTest::addColumn<SettingDataType>("dataType");
    QTest::addColumn<bool>("inFile");
    QTest::addColumn<QString>("fileText");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("toggledLabel");

    using ST = SettingType;
    using DT = SettingDataType;
    const ScopeType T = ScopeType::TABLE;
    const ScopeType G = ScopeType::GLOBAL;
    // The default host comes from the program's own list, so reordering that list moves the
    // expectation of both rows that use it. constFirst() needs a list with at least one entry.
    const QString host = Utilities::getSearchEngineOptions().constFirst();
    // Callers leave out toggled for a setting that is no switch; the last column then holds an
    // empty string, so the row still has a value for every column.
    auto const row = [](ST type, char const* name, ScopeType scope, DT dataType, bool inFile, QString const& fileText,
                        QString const& label, QString const& toggled = QString()) {
        // The name is used twice: whole as the row name, which should be unique so that a failure
        // points to one row, and stripped of its suffix as the "name" column.
        QTest::newRow(name) << type << settingName(QString::fromUtf8(name)) << scope << dataType << inFile << fileText
                            << label << toggled;
    };
    // A switch: its default, then the words for true and false.
    auto const sw = [](ST type, char const* name, ScopeType scope, bool inFile, bool value, char const* on,
                       char const* off) {
        // The default picks the file word and also the order of the two labels. Auto-Fit Row
        // Height passes false, so its row gets "false", the label "Not Auto-Fit" and the toggled
        // label "Auto-Fit".
        QTest::newRow(name) << type << settingName(QString::fromUtf8(name)) << scope << DT::BOOL << inFile
                            << QString::fromLatin1(value ? "true" : "false") << QString::fromUtf8(value ? on : off)
                            << QString::fromUtf8(value ? off : on);
    };

    // The word for true comes first whatever the default is. Swapping the words of a switch would
    // swap its expected label and toggled label.
    sw(ST::AUTO_FIT_COLUMN_WIDTH, "Auto-Fit Column Width", T, true, true, "Auto-Fit", "Not Auto-Fit");
    sw(ST::AUTO_FIT_ROW_HEIGHT, "Auto-Fit Row Height", T, true, false, "Auto-Fit", "Not Auto-Fit");
    sw(ST::CASE_SENSITIVE_SORTING, "Case Sensitive Sorting", G, true, true, "Case Sensitive", "Case Insensitive");
    row(ST::DEFAULT_COLUMN_WIDTH, "Default Column Width", G, DT::POSITIVE_INTEGER, true, "80", "80");
    row(ST::DEFAULT_ROW_HEIGHT, "Default Row Height", G, DT::POSITIVE_INTEGER, true, "24", "24");
    // The twins differ only in type and suffix. They are not listed in the settings file, yet they
    // still carry the text of their default, as the encoding and parsing standard twins do.
    row(ST::SAVE_DELIMITER, "Delimiter (save)", T, DT::STRING, false, ",", ",");
    row(ST::LOAD_DELIMITER, "Delimiter (load)", T, DT::STRING, false, ",", ",");
    sw(ST::DETECT_IMPORTED_FILE_TYPE, "Detect Imported File Type Upon Opening File", G, true, true, "Detect",
       "Don't Detect");
    sw(ST::LET_EDITOR_PANE_CONSUME_NAVIGATION_KEYSTROKES, "Let Editor Pane Consume Navigation Keystrokes", G, true,
       true, "Enabled", "Disabled");
    sw(ST::ENABLE_CHECK_FOR_UPDATES, "Enable Check for Updates", G, true, true, "Enabled", "Disabled");
    row(ST::SAVE_ENCODING, "Encoding (save)", T, DT::ENCODING, false, "UTF-8", "UTF-8");
    row(ST::LOAD_ENCODING, "Encoding (load)", T, DT::ENCODING, false, "UTF-8", "UTF-8");
    row(ST::FIRST_COLUMN_INDEX, "First Column Index", T, DT::INTEGER, true, "0", "0");
    row(ST::FIRST_ROW_INDEX, "First Row Index", T, DT::INTEGER, true, "0", "0");
    row(ST::FONT, "Font", G, DT::FONT, true, "Liberation Sans", "Liberation Sans");
    sw(ST::FREEZE_HEADER_COLUMNS, "Freeze Header Columns", T, true, false, "Frozen", "Not Frozen");
    sw(ST::FREEZE_HEADER_ROWS, "Freeze Header Rows", T, true, true, "Frozen", "Not Frozen");
    sw(ST::HIGHLIGHT_HEADER_COLUMNS, "Highlight Header Columns", T, true, true, "Highlighted", "Not Highlighted");
    sw(ST::HIGHLIGHT_HEADER_ROWS, "Highlight Header Rows", T, true, true, "Highlighted", "Not Highlighted");
    sw(ST::HIGHLIGHT_MAIN_CELL_COLUMN, "Highlight Main Selected Cell's Column", G, true, false, "Highlighted",
       "Not Highlighted");
    sw(ST::HIGHLIGHT_MAIN_CELL_ROW, "Highlight Main Selected Cell's Row", G, true, false, "Highlighted",
       "Not Highlighted");
    // Only a save type has a row here, so the name needs no suffix.
    row(ST::SAVE_LINE_ENDING, "Line Ending", T, DT::LINE_ENDING, false, "Unix", "Unix");
    row(ST::MAX_COLUMN_WIDTH_FOR_AUTO_FIT, "Maximum Column Width for Auto-Fit", T, DT::POSITIVE_INTEGER, true, "800",
        "800");
    row(ST::MAX_ROW_HEIGHT_FOR_AUTO_FIT, "Maximum Row Height for Auto-Fit", T, DT::POSITIVE_INTEGER, true, "240",
        "240");
    row(ST::MIN_TABLE_COLUMNS, "Minimum Number of Table Columns", G, DT::POSITIVE_INTEGER, true, "50", "50");
    row(ST::MIN_TABLE_ROWS, "Minimum Number of Table Rows", G, DT::POSITIVE_INTEGER, true, "50", "50");
    row(ST::MIN_FILE_SIZE_FOR_READ_ONLY_QUERY, "Minimum File Size for Read-Only Mode Query (MB)", G,
        DT::NON_NEGATIVE_INTEGER, true, "100", "100");
    row(ST::BUFFER_COLUMNS, "Number of Buffer Columns", G, DT::NON_NEGATIVE_INTEGER, true, "2", "2");
    row(ST::BUFFER_ROWS, "Number of Buffer Rows", G, DT::NON_NEGATIVE_INTEGER, true, "2", "2");
    // The default is 0, which a POSITIVE_INTEGER could not hold; the rows of that type all start
    // at 1 or more.
    row(ST::HEADER_COLUMNS, "Number of Header Columns", T, DT::NON_NEGATIVE_INTEGER, true, "0", "0");
    row(ST::HEADER_ROWS, "Number of Header Rows", T, DT::NON_NEGATIVE_INTEGER, true, "1", "1");
    row(ST::ONLINE_MAP, "Online Map", G, DT::DOMAIN, true, host, host);
    row(ST::SAVE_PARSING_STANDARD, "Parsing Standard (save)", T, DT::PARSING_STANDARD, false, "RFC 4180", "RFC 4180");
    row(ST::LOAD_PARSING_STANDARD, "Parsing Standard (load)", T, DT::PARSING_STANDARD, false, "RFC 4180", "RFC 4180");
    sw(ST::READ_ONLY, "Read-Only", T, true, false, "Read-only", "Editable");
    // Outside the switches, this is the one row whose file text and label differ, and only by the
    // capital letter.
    row(ST::FILE_CHANGED_EXTERNALLY_BEHAVIOR, "Behavior When File Is Changed Externally", G, DT::REFRESH_BEHAVIOR, true,
        "refresh", "Refresh");
    sw(ST::REMOVE_EXTRANEOUS_ROWS_COLS_ON_SAVE, "Remove Extraneous Rows/Columns on File Save", G, true, false, "True",
       "False");
    sw(ST::COLUMNS_AS_LETTERS, "Represent Columns as Letters", G, true, false, "Letters", "Numbers");
    sw(ST::RETAIN_SORT_AND_FILTERS_ON_REFRESH, "Retain Sort and Filters Upon File Refresh", G, true, true, "Retained",
       "Not Retained");
    sw(ST::SAVE_AFTER_EACH_EDIT, "Save After Each Edit", G, true, false, "Enabled", "Disabled");
    sw(ST::SAVE_WITH_TRAILING_DELIMITERS, "Save With Trailing Delimiters", G, true, true, "Enabled", "Disabled");
    row(ST::SEARCH_ENGINE, "Search Engine", G, DT::DOMAIN, true, host, host);
    sw(ST::SHADE_EVERY_OTHER_COLUMN, "Shade Every Other Column", G, true, false, "Shaded", "Not Shaded");
    sw(ST::SHADE_EVERY_OTHER_ROW, "Shade Every Other Row", G, true, false, "Shaded", "Not Shaded");
    sw(ST::SHOW_COLUMN_LABELS, "Show Column Labels", G, true, true, "Show", "Hide");
    // The false before the default marks a switch the settings file does not list; the second one
    // is the default itself.
    sw(ST::SHOW_EDITOR_PANE, "Show Editor Pane", G, false, false, "Shown", "Hidden");
    sw(ST::SHOW_FILE_METADATA, "Show File Metadata", G, false, false, "Shown", "Hidden");
    sw(ST::SHOW_ROW_LABELS, "Show Row Labels", G, true, true, "Show", "Hide");
    sw(ST::SHOW_SIDE_BAR_FOLDERS, "Show Side Bar Folders", G, false, true, "Shown", "Hidden");
    sw(ST::SHOW_SIDE_BAR_OPEN_FILES, "Show Side Bar Open Files", G, false, true, "Shown", "Hidden");
    sw(ST::SHOW_SIDE_BAR, "Show Side Bar", G, false, true, "Shown", "Hidden");
    sw(ST::SHOW_TAB_BAR, "Show Tab Bar", G, true, true, "Shown", "Hidden");
    sw(ST::SNAP_TO_COLUMN_AFTER_SCROLLING, "Snap to Column After Scrolling", G, true, false, "Snap", "Don't Snap");
    sw(ST::SNAP_TO_ROW_AFTER_SCROLLING, "Snap to Row After Scrolling", G, true, true, "Snap", "Don't Snap");
    sw(ST::SUPPRESS_AUTO_FIT_WARNINGS, "Suppress Auto-Fit Warnings", G, true, false, "Suppress", "Don't Suppress");
    // A literal path, unlike host above, so the row holds only where the default editor is this
    // one.
    row(ST::TEXT_EDITOR, "Text Editor", G, DT::FILEPATH, true, "/usr/bin/gedit", "/usr/bin/gedit");
    row(ST::TEXT_SIZE, "Text Size", G, DT::POSITIVE_INTEGER, true, "13", "13");
    row(ST::THEME, "Theme", G, DT::THEME, true, "Dark", "Dark");
    row(ST::UUID_TYPE, "UUID Type", G, DT::UUID_TYPE, true, "Random (v4)", "Random (v4)");
}
