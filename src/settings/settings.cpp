/*
 * Builds the set of user settings from one table and gives typed access to their values. The
 * constructor turns each row into a heap record, binds its text hooks and indexes it by type, by
 * shown name and in a name-sorted list; those three hold plain pointers, while the shared records
 * vector owns the records. Typed reads go through record or typedRecord, which throw on a missing
 * setting or an unfitting data type, while the plain setters skip a missing one. Handles that
 * share the records see each other's changes; copySettings makes an independent set.
 */
#include "settings.h"

#include <algorithm>
#include <stdexcept>

#include <QtCore/QCoreApplication>

#include "settinghooks.h"
#include "settingvariant.h"

namespace {

using SettingHooks::LabelFamily;
using SettingHooks::SetFamily;

// One row of the settings table. The default is built at run time since some
// defaults (the theme, the web hosts) are not literals.
struct Row {
    // Key of the record. It also selects the default in defaultValue and, for a number, the upper
    // bound in maximumNumber, so neither has a column here.
    SettingType type;
    // Source text in the translation context "Settings". The constructor looks it up in the same
    // context, and the two must stay equal for a translation to be found.
    char const* name;
    ScopeType scope;
    // For NUMBER rows this sets the lower bound: TEXT_SIZE is POSITIVE_INTEGER, so the text "0"
    // gives its default 13, while FIRST_ROW_INDEX is INTEGER and takes "-1".
    SettingDataType data_type;
    bool in_settings_file;
    // Must store the form that the label family and the getter read back. ENCODING_NAME, for
    // example, stores an int, which ENCODING_TEXT and getValueEncoding turn into the enum again.
    SetFamily set_family;
    LabelFamily label_family;
    // Both words stay null except in SWITCH rows, the only ones whose label family reads them.
    // They are used as written, whereas the name is translated.
    char const* on_word = nullptr;
    char const* off_word = nullptr;
};

constexpr ScopeType TABLE = ScopeType::TABLE;
constexpr ScopeType GLOBAL = ScopeType::GLOBAL;
using DT = SettingDataType;
using ST = SettingType;

// The switch words of a row: the label for true, then for false.
#define SWITCH(on, off) SetFamily::SWITCH, LabelFamily::SWITCH_WORDS, on, off

// In the order the records are added: each load setting before the save
// setting of the same name, so that the name finds the save setting.
const Row rows[] = {
    {ST::LOAD_DELIMITER, QT_TRANSLATE_NOOP("Settings", "Delimiter"), TABLE, DT::STRING, false, SetFamily::VERBATIM_TEXT,
     LabelFamily::TEXT},
    {ST::LOAD_ENCODING, QT_TRANSLATE_NOOP("Settings", "Encoding"), TABLE, DT::ENCODING, false, SetFamily::ENCODING_NAME,
     LabelFamily::ENCODING_TEXT},
    {ST::LOAD_PARSING_STANDARD, QT_TRANSLATE_NOOP("Settings", "Parsing Standard"), TABLE, DT::PARSING_STANDARD, false,
     SetFamily::PARSING_STANDARD_NAME, LabelFamily::PARSING_STANDARD_TEXT},
    {ST::SAVE_DELIMITER, QT_TRANSLATE_NOOP("Settings", "Delimiter"), TABLE, DT::STRING, false, SetFamily::VERBATIM_TEXT,
     LabelFamily::TEXT},
    {ST::SAVE_LINE_ENDING, QT_TRANSLATE_NOOP("Settings", "Line Ending"), TABLE, DT::LINE_ENDING, false,
     SetFamily::LINE_ENDING_NAME, LabelFamily::LINE_ENDING_TEXT},
    {ST::SAVE_ENCODING, QT_TRANSLATE_NOOP("Settings", "Encoding"), TABLE, DT::ENCODING, false, SetFamily::ENCODING_NAME,
     LabelFamily::ENCODING_TEXT},
    {ST::SAVE_PARSING_STANDARD, QT_TRANSLATE_NOOP("Settings", "Parsing Standard"), TABLE, DT::PARSING_STANDARD, false,
     SetFamily::PARSING_STANDARD_NAME, LabelFamily::PARSING_STANDARD_TEXT},
    {ST::SAVE_WITH_TRAILING_DELIMITERS, QT_TRANSLATE_NOOP("Settings", "Save With Trailing Delimiters"), GLOBAL,
     DT::BOOL, true, SWITCH("Enabled", "Disabled")},
    {ST::FILE_CHANGED_EXTERNALLY_BEHAVIOR, QT_TRANSLATE_NOOP("Settings", "Behavior When File Is Changed Externally"),
     GLOBAL, DT::REFRESH_BEHAVIOR, true, SetFamily::REFRESH_KEYWORD, LabelFamily::REFRESH_BEHAVIOR_TEXT},
    {ST::TEXT_EDITOR, QT_TRANSLATE_NOOP("Settings", "Text Editor"), GLOBAL, DT::FILEPATH, true,
     SetFamily::TEXT_OR_DEFAULT, LabelFamily::TEXT},
    {ST::SAVE_AFTER_EACH_EDIT, QT_TRANSLATE_NOOP("Settings", "Save After Each Edit"), GLOBAL, DT::BOOL, true,
     SWITCH("Enabled", "Disabled")},
    {ST::REMOVE_EXTRANEOUS_ROWS_COLS_ON_SAVE,
     QT_TRANSLATE_NOOP("Settings", "Remove Extraneous Rows/Columns on File Save"), GLOBAL, DT::BOOL, true,
     SWITCH("True", "False")},
    {ST::READ_ONLY, QT_TRANSLATE_NOOP("Settings", "Read-Only"), TABLE, DT::BOOL, true, SWITCH("Read-only", "Editable")},
    {ST::MIN_FILE_SIZE_FOR_READ_ONLY_QUERY,
     QT_TRANSLATE_NOOP("Settings", "Minimum File Size for Read-Only Mode Query (MB)"), GLOBAL, DT::NON_NEGATIVE_INTEGER,
     true, SetFamily::NUMBER, LabelFamily::NUMBER},
    {ST::RETAIN_SORT_AND_FILTERS_ON_REFRESH, QT_TRANSLATE_NOOP("Settings", "Retain Sort and Filters Upon File Refresh"),
     GLOBAL, DT::BOOL, true, SWITCH("Retained", "Not Retained")},
    {ST::LET_EDITOR_PANE_CONSUME_NAVIGATION_KEYSTROKES,
     QT_TRANSLATE_NOOP("Settings", "Let Editor Pane Consume Navigation Keystrokes"), GLOBAL, DT::BOOL, true,
     SWITCH("Enabled", "Disabled")},
    {ST::CASE_SENSITIVE_SORTING, QT_TRANSLATE_NOOP("Settings", "Case Sensitive Sorting"), GLOBAL, DT::BOOL, true,
     SWITCH("Case Sensitive", "Case Insensitive")},
    {ST::SHOW_TAB_BAR, QT_TRANSLATE_NOOP("Settings", "Show Tab Bar"), GLOBAL, DT::BOOL, true,
     SWITCH("Shown", "Hidden")},
    {ST::SHOW_SIDE_BAR, QT_TRANSLATE_NOOP("Settings", "Show Side Bar"), GLOBAL, DT::BOOL, false,
     SWITCH("Shown", "Hidden")},
    {ST::SHOW_FILE_METADATA, QT_TRANSLATE_NOOP("Settings", "Show File Metadata"), GLOBAL, DT::BOOL, false,
     SWITCH("Shown", "Hidden")},
    {ST::SHOW_SIDE_BAR_OPEN_FILES, QT_TRANSLATE_NOOP("Settings", "Show Side Bar Open Files"), GLOBAL, DT::BOOL, false,
     SWITCH("Shown", "Hidden")},
    {ST::SHOW_SIDE_BAR_FOLDERS, QT_TRANSLATE_NOOP("Settings", "Show Side Bar Folders"), GLOBAL, DT::BOOL, false,
     SWITCH("Shown", "Hidden")},
    {ST::SHOW_ROW_LABELS, QT_TRANSLATE_NOOP("Settings", "Show Row Labels"), GLOBAL, DT::BOOL, true,
     SWITCH("Show", "Hide")},
    {ST::SHOW_COLUMN_LABELS, QT_TRANSLATE_NOOP("Settings", "Show Column Labels"), GLOBAL, DT::BOOL, true,
     SWITCH("Show", "Hide")},
    {ST::SHOW_EDITOR_PANE, QT_TRANSLATE_NOOP("Settings", "Show Editor Pane"), GLOBAL, DT::BOOL, false,
     SWITCH("Shown", "Hidden")},
    {ST::FIRST_ROW_INDEX, QT_TRANSLATE_NOOP("Settings", "First Row Index"), TABLE, DT::INTEGER, true, SetFamily::NUMBER,
     LabelFamily::NUMBER},
    {ST::FIRST_COLUMN_INDEX, QT_TRANSLATE_NOOP("Settings", "First Column Index"), TABLE, DT::INTEGER, true,
     SetFamily::NUMBER, LabelFamily::NUMBER},
    {ST::COLUMNS_AS_LETTERS, QT_TRANSLATE_NOOP("Settings", "Represent Columns as Letters"), GLOBAL, DT::BOOL, true,
     SWITCH("Letters", "Numbers")},
    {ST::FONT, QT_TRANSLATE_NOOP("Settings", "Font"), GLOBAL, DT::FONT, true, SetFamily::FONT_FAMILY,
     LabelFamily::FONT_FAMILY},
    {ST::TEXT_SIZE, QT_TRANSLATE_NOOP("Settings", "Text Size"), GLOBAL, DT::POSITIVE_INTEGER, true, SetFamily::NUMBER,
     LabelFamily::NUMBER},
    {ST::THEME, QT_TRANSLATE_NOOP("Settings", "Theme"), GLOBAL, DT::THEME, true, SetFamily::THEME_NAME,
     LabelFamily::THEME_NAME},
    {ST::SHADE_EVERY_OTHER_ROW, QT_TRANSLATE_NOOP("Settings", "Shade Every Other Row"), GLOBAL, DT::BOOL, true,
     SWITCH("Shaded", "Not Shaded")},
    {ST::SHADE_EVERY_OTHER_COLUMN, QT_TRANSLATE_NOOP("Settings", "Shade Every Other Column"), GLOBAL, DT::BOOL, true,
     SWITCH("Shaded", "Not Shaded")},
    {ST::HIGHLIGHT_MAIN_CELL_ROW, QT_TRANSLATE_NOOP("Settings", "Highlight Main Selected Cell's Row"), GLOBAL, DT::BOOL,
     true, SWITCH("Highlighted", "Not Highlighted")},
    {ST::HIGHLIGHT_MAIN_CELL_COLUMN, QT_TRANSLATE_NOOP("Settings", "Highlight Main Selected Cell's Column"), GLOBAL,
     DT::BOOL, true, SWITCH("Highlighted", "Not Highlighted")},
    {ST::SNAP_TO_ROW_AFTER_SCROLLING, QT_TRANSLATE_NOOP("Settings", "Snap to Row After Scrolling"), GLOBAL, DT::BOOL,
     true, SWITCH("Snap", "Don't Snap")},
    {ST::SNAP_TO_COLUMN_AFTER_SCROLLING, QT_TRANSLATE_NOOP("Settings", "Snap to Column After Scrolling"), GLOBAL,
     DT::BOOL, true, SWITCH("Snap", "Don't Snap")},
    {ST::SUPPRESS_AUTO_FIT_WARNINGS, QT_TRANSLATE_NOOP("Settings", "Suppress Auto-Fit Warnings"), GLOBAL, DT::BOOL,
     true, SWITCH("Suppress", "Don't Suppress")},
    {ST::MIN_TABLE_ROWS, QT_TRANSLATE_NOOP("Settings", "Minimum Number of Table Rows"), GLOBAL, DT::POSITIVE_INTEGER,
     true, SetFamily::NUMBER, LabelFamily::NUMBER},
    {ST::MIN_TABLE_COLUMNS, QT_TRANSLATE_NOOP("Settings", "Minimum Number of Table Columns"), GLOBAL,
     DT::POSITIVE_INTEGER, true, SetFamily::NUMBER, LabelFamily::NUMBER},
    {ST::BUFFER_ROWS, QT_TRANSLATE_NOOP("Settings", "Number of Buffer Rows"), GLOBAL, DT::NON_NEGATIVE_INTEGER, true,
     SetFamily::NUMBER, LabelFamily::NUMBER},
    {ST::BUFFER_COLUMNS, QT_TRANSLATE_NOOP("Settings", "Number of Buffer Columns"), GLOBAL, DT::NON_NEGATIVE_INTEGER,
     true, SetFamily::NUMBER, LabelFamily::NUMBER},
    {ST::DEFAULT_ROW_HEIGHT, QT_TRANSLATE_NOOP("Settings", "Default Row Height"), GLOBAL, DT::POSITIVE_INTEGER, true,
     SetFamily::NUMBER, LabelFamily::NUMBER},
    {ST::DEFAULT_COLUMN_WIDTH, QT_TRANSLATE_NOOP("Settings", "Default Column Width"), GLOBAL, DT::POSITIVE_INTEGER,
     true, SetFamily::NUMBER, LabelFamily::NUMBER},
    {ST::MAX_ROW_HEIGHT_FOR_AUTO_FIT, QT_TRANSLATE_NOOP("Settings", "Maximum Row Height for Auto-Fit"), TABLE,
     DT::POSITIVE_INTEGER, true, SetFamily::NUMBER, LabelFamily::NUMBER},
    {ST::MAX_COLUMN_WIDTH_FOR_AUTO_FIT, QT_TRANSLATE_NOOP("Settings", "Maximum Column Width for Auto-Fit"), TABLE,
     DT::POSITIVE_INTEGER, true, SetFamily::NUMBER, LabelFamily::NUMBER},
    {ST::AUTO_FIT_ROW_HEIGHT, QT_TRANSLATE_NOOP("Settings", "Auto-Fit Row Height"), TABLE, DT::BOOL, true,
     SWITCH("Auto-Fit", "Not Auto-Fit")},
    {ST::AUTO_FIT_COLUMN_WIDTH, QT_TRANSLATE_NOOP("Settings", "Auto-Fit Column Width"), TABLE, DT::BOOL, true,
     SWITCH("Auto-Fit", "Not Auto-Fit")},
    {ST::HEADER_ROWS, QT_TRANSLATE_NOOP("Settings", "Number of Header Rows"), TABLE, DT::NON_NEGATIVE_INTEGER, true,
     SetFamily::NUMBER, LabelFamily::NUMBER},
    {ST::HEADER_COLUMNS, QT_TRANSLATE_NOOP("Settings", "Number of Header Columns"), TABLE, DT::NON_NEGATIVE_INTEGER,
     true, SetFamily::NUMBER, LabelFamily::NUMBER},
    {ST::HIGHLIGHT_HEADER_ROWS, QT_TRANSLATE_NOOP("Settings", "Highlight Header Rows"), TABLE, DT::BOOL, true,
     SWITCH("Highlighted", "Not Highlighted")},
    {ST::HIGHLIGHT_HEADER_COLUMNS, QT_TRANSLATE_NOOP("Settings", "Highlight Header Columns"), TABLE, DT::BOOL, true,
     SWITCH("Highlighted", "Not Highlighted")},
    {ST::FREEZE_HEADER_ROWS, QT_TRANSLATE_NOOP("Settings", "Freeze Header Rows"), TABLE, DT::BOOL, true,
     SWITCH("Frozen", "Not Frozen")},
    {ST::FREEZE_HEADER_COLUMNS, QT_TRANSLATE_NOOP("Settings", "Freeze Header Columns"), TABLE, DT::BOOL, true,
     SWITCH("Frozen", "Not Frozen")},
    {ST::SEARCH_ENGINE, QT_TRANSLATE_NOOP("Settings", "Search Engine"), GLOBAL, DT::DOMAIN, true,
     SetFamily::TEXT_OR_DEFAULT, LabelFamily::TEXT},
    {ST::ONLINE_MAP, QT_TRANSLATE_NOOP("Settings", "Online Map"), GLOBAL, DT::DOMAIN, true, SetFamily::TEXT_OR_DEFAULT,
     LabelFamily::TEXT},
    {ST::ENABLE_CHECK_FOR_UPDATES, QT_TRANSLATE_NOOP("Settings", "Enable Check for Updates"), GLOBAL, DT::BOOL, true,
     SWITCH("Enabled", "Disabled")},
    {ST::DETECT_IMPORTED_FILE_TYPE, QT_TRANSLATE_NOOP("Settings", "Detect Imported File Type Upon Opening File"),
     GLOBAL, DT::BOOL, true, SWITCH("Detect", "Don't Detect")},
    {ST::UUID_TYPE, QT_TRANSLATE_NOOP("Settings", "UUID Type"), GLOBAL, DT::UUID_TYPE, true, SetFamily::UUID_KIND,
     LabelFamily::UUID_KIND_TEXT},
};

#undef SWITCH

// Ties the number of rows to the numeric value of NONE, so a row added or dropped on its own stops
// the build. It compares counts only; that each type has its own row is up to whoever edits the
// table.
static_assert(std::size(rows) == static_cast<std::size_t>(SettingType::NONE));

// Returns the value a record starts with and the one its hook falls back to. The form inside the
// QVariant matters as much as the value, since hooks, labels and getters convert from it without a
// further check.
QVariant defaultValue(SettingType type)
{
    switch (type) {
    case ST::AUTO_FIT_COLUMN_WIDTH:
    case ST::CASE_SENSITIVE_SORTING:
    case ST::DETECT_IMPORTED_FILE_TYPE:
    case ST::LET_EDITOR_PANE_CONSUME_NAVIGATION_KEYSTROKES:
    case ST::ENABLE_CHECK_FOR_UPDATES:
    case ST::FREEZE_HEADER_ROWS:
    case ST::HIGHLIGHT_HEADER_COLUMNS:
    case ST::HIGHLIGHT_HEADER_ROWS:
    case ST::RETAIN_SORT_AND_FILTERS_ON_REFRESH:
    case ST::SAVE_WITH_TRAILING_DELIMITERS:
    case ST::SHOW_COLUMN_LABELS:
    case ST::SHOW_ROW_LABELS:
    case ST::SHOW_SIDE_BAR_FOLDERS:
    case ST::SHOW_SIDE_BAR_OPEN_FILES:
    case ST::SHOW_SIDE_BAR:
    case ST::SHOW_TAB_BAR:
    case ST::SNAP_TO_ROW_AFTER_SCROLLING:
        return true;
    case ST::AUTO_FIT_ROW_HEIGHT:
    case ST::FREEZE_HEADER_COLUMNS:
    case ST::HIGHLIGHT_MAIN_CELL_COLUMN:
    case ST::HIGHLIGHT_MAIN_CELL_ROW:
    case ST::READ_ONLY:
    case ST::REMOVE_EXTRANEOUS_ROWS_COLS_ON_SAVE:
    case ST::COLUMNS_AS_LETTERS:
    case ST::SAVE_AFTER_EACH_EDIT:
    case ST::SHADE_EVERY_OTHER_COLUMN:
    case ST::SHADE_EVERY_OTHER_ROW:
    case ST::SHOW_EDITOR_PANE:
    case ST::SHOW_FILE_METADATA:
    case ST::SNAP_TO_COLUMN_AFTER_SCROLLING:
    case ST::SUPPRESS_AUTO_FIT_WARNINGS:
        return false;
    // Defaults do not pass through the text hooks, so a number here has to respect minimumNumber
    // and maximumNumber by itself.
    case ST::DEFAULT_COLUMN_WIDTH:
        return 80;
    case ST::DEFAULT_ROW_HEIGHT:
        return 24;
    case ST::SAVE_DELIMITER:
    case ST::LOAD_DELIMITER:
        return QStringLiteral(",");
    // Enum defaults are stored as int, the same form the name hooks write, so that
    // SettingVariant::toEnum can read a value from either source.
    case ST::SAVE_ENCODING:
    case ST::LOAD_ENCODING:
        return static_cast<int>(EncodingType::UTF_8);
    case ST::FIRST_COLUMN_INDEX:
    case ST::FIRST_ROW_INDEX:
        return 0;
    // A family name as text, although the FONT_FAMILY hook later stores a QFont. Readers of the
    // font value therefore have to handle both forms, as getFont does.
    case ST::FONT:
        return QStringLiteral("Liberation Sans");
    case ST::SAVE_LINE_ENDING:
        return static_cast<int>(LineEndingType::UNIX);
    case ST::MAX_COLUMN_WIDTH_FOR_AUTO_FIT:
        return 800;
    case ST::MAX_ROW_HEIGHT_FOR_AUTO_FIT:
        return 240;
    // Lies within both ranges: 1 to 1,000 for columns and 1 to 100,000 for rows. A text of "1001"
    // for the columns brings back this 50.
    case ST::MIN_TABLE_COLUMNS:
    case ST::MIN_TABLE_ROWS:
        return 50;
    case ST::MIN_FILE_SIZE_FOR_READ_ONLY_QUERY:
        return 100;
    case ST::BUFFER_COLUMNS:
    case ST::BUFFER_ROWS:
        return 2;
    case ST::HEADER_COLUMNS:
        return 0;
    case ST::HEADER_ROWS:
        return 1;
    // The first host offered is the default, so reordering that list changes the default, and the
    // list must not be empty because constFirst needs an element.
    case ST::SEARCH_ENGINE:
        return Utilities::getSearchEngineOptions().constFirst();
    case ST::ONLINE_MAP:
        return Utilities::getOnlineMapOptions().constFirst();
    case ST::SAVE_PARSING_STANDARD:
    case ST::LOAD_PARSING_STANDARD:
        return static_cast<int>(ParsingStandard::RFC_4180);
    // Also the result for a text that is not an exact keyword: "ask" selects ASK, but "Ask" ends
    // up here.
    case ST::FILE_CHANGED_EXTERNALLY_BEHAVIOR:
        return static_cast<int>(RefreshBehavior::REFRESH);
    case ST::TEXT_EDITOR:
        return QStringLiteral("/usr/bin/gedit");
    case ST::TEXT_SIZE:
        return 13;
    // The record holds a whole Theme object, not its name. The THEME_NAME hook resolves later
    // names on that object and the label reads the name from it.
    case ST::THEME:
        return QVariant::fromValue(Theme(QStringLiteral("dark")));
    case ST::UUID_TYPE:
        return static_cast<int>(UuidType::RANDOM_V4);
    // NONE is no setting and has no row; it leaves the switch and yields an invalid QVariant.
    case ST::NONE:
        break;
    }
    return {};
}

// Shared by the lookups by type and by data type. The noreturn mark tells the compiler that code
// after a call may rely on the lookup having succeeded.
[[noreturn]] void throwMissing()
{
    // Spelled out rather than left to std::map::at, whose message differs
    // between standard libraries.
    throw std::out_of_range("map::at");
}

} // namespace

// Creates a full, independent set with every value at its default. Names are translated here once,
// so translators have to be installed beforehand; a later change of language does not rename
// existing records.
Settings::Settings()
    : records(std::make_shared<std::vector<std::unique_ptr<Setting>>>())
{
    // Only saves reallocations. Pointers to the records would survive growth anyway, because each
    // record has its own heap allocation.
    records->reserve(std::size(rows));
    setting_list.reserve(std::size(rows));
    for (Row const& row : rows) {
        // One QVariant serves as both current and default value, so a setting starts out equal to
        // its default.
        const QVariant value = defaultValue(row.type);
        Setting* s = addSetting(row.type, QCoreApplication::translate("Settings", row.name), value, value, row.scope,
                                row.data_type, row.in_settings_file);
        // The hooks capture the record's address and therefore come after addSetting. They read
        // its type, data type and default when called, not when made.
        s->set_from_text = SettingHooks::makeSetFromText(s, row.set_family);
        s->value_label = SettingHooks::makeValueLabel(s, row.label_family, row.on_word, row.off_word);
    }
    // Converters are kept per data type, not per setting. The two file-text methods throw when the
    // data type has no entry in val_to_string_functions.
    populateDataTypeStringToValFunctionMap();
    populateDataTypeValToStringFunctionMap();
    // Stable, so the load and save settings of one name keep their order in
    // every set.
    std::stable_sort(setting_list.begin(), setting_list.end(), sortSettingByName);
}

// Makes a record, hands its ownership to the shared vector and indexes it in this handle. The new
// record goes to the end of the list and its hooks stay empty: the constructor sorts and fills
// them afterwards, and calling an empty hook throws std::bad_function_call.
Setting* Settings::addSetting(SettingType type, QString name, QVariant value, QVariant defaultValue, ScopeType scope,
                              SettingDataType dataType, bool inSettingsFile)
{
    // After clear there is no vector left, so adding a setting starts a new one that is not shared
    // with former handles.
    if (!records)
        records = std::make_shared<std::vector<std::unique_ptr<Setting>>>();
    auto owned = std::make_unique<Setting>();
    Setting* s = owned.get();
    s->type = type;
    s->name = std::move(name);
    s->value = std::move(value);
    s->default_value = std::move(defaultValue);
    s->scope = scope;
    s->data_type = dataType;
    s->in_settings_file = inSettingsFile;
    // The vector takes over the ownership; s stays valid because moving the unique_ptr does not
    // move the record.
    records->push_back(std::move(owned));

    setting_list.push_back(s);
    // For a type added twice, lookups find the newer record, while the older one remains in the
    // list.
    settings_by_type[type] = s;
    // Uses s->name because the parameter has been moved from. A later record replaces an earlier
    // one of the same name: LOAD_DELIMITER and SAVE_DELIMITER are both "Delimiter", so the name
    // ends up at the save setting and the load setting is reached by type or through the list.
    settings_by_name[s->name] = s;
    return s;
}

// Returns a set with its own records, so edits to either side leave the other alone. Only current
// values are carried over; defaults, names and hooks are those of the new set. Called on a cleared
// handle, it returns plain defaults.
Settings Settings::copySettings() const
{
    // Built by the constructor rather than by copying this handle, which gives the new records
    // hooks bound to themselves.
    Settings fresh;
    // Paired by type rather than by list position: the same pairs for a full
    // set, and independent of how the list happens to be ordered.
    for (Setting const* s : setting_list) {
        // A type the new set does not have is skipped, so a record added beyond the table is not
        // copied.
        if (Setting* target = fresh.recordOrNull(s->type))
            target->value = s->value;
    }
    // The hooks point to heap records, not to the Settings object, so returning it by value keeps
    // them valid.
    return fresh;
}

// Empties this handle. Afterwards lookups by name return null, typed getters throw, and the plain
// setters do nothing until records are added again.
void Settings::clear()
{
    // The plain pointers go first, so that none of them outlives the records they point to.
    setting_list.clear();
    settings_by_type.clear();
    settings_by_name.clear();
    // Frees the records unless another handle still shares them.
    records.reset();
}

// Looks up the translated, shown name by exact match and returns null if there is none. The
// pointer is owned by the set and is valid only while some handle keeps the records. Writing
// through it changes the value for every handle that shares them.
Setting* Settings::find(QString const& name)
{
    auto const it = settings_by_name.find(name);
    return it == settings_by_name.end() ? nullptr : it->second;
}

// Same lookup for a const handle; the pointer to const keeps such a caller from changing the
// record.
Setting const* Settings::find(QString const& name) const
{
    auto const it = settings_by_name.find(name);
    return it == settings_by_name.end() ? nullptr : it->second;
}

// Tells whether a shown name is known. It cannot tell a load setting from the save setting of the
// same name.
bool Settings::contains(QString const& name) const
{
    return settings_by_name.find(name) != settings_by_name.end();
}

// The lookup behind the getters and setters. It is const because it leaves the index alone, yet
// the record it returns can be changed; null means that the type is absent.
Setting* Settings::recordOrNull(SettingType type) const
{
    auto const it = settings_by_type.find(type);
    return it == settings_by_type.end() ? nullptr : it->second;
}

// For callers that cannot go on without the setting: a missing type throws std::out_of_range
// instead of giving null. The reference is valid as long as the record.
Setting const& Settings::record(SettingType type) const
{
    Setting const* s = recordOrNull(type);
    if (!s)
        throwMissing();
    return *s;
}

// Guards the typed getters against a setting of another kind, which QVariant would otherwise
// convert quietly, for example a switch read as the number 1.
Setting const& Settings::typedRecord(SettingType type, std::initializer_list<SettingDataType> accepted) const
{
    // Comes first, so a missing setting gives std::out_of_range and only an existing one can give
    // the std::runtime_error below.
    Setting const& s = record(type);
    // Compares the declared data type, not the type held in the QVariant.
    if (std::find(accepted.begin(), accepted.end(), s.data_type) == accepted.end())
        throw std::runtime_error("Invalid type");
    return s;
}

// Accepts BOOL settings only; a number setting throws even if it holds 0 or 1.
bool Settings::getValueBool(SettingType type) const
{
    return typedRecord(type, {SettingDataType::BOOL}).value.toBool();
}

// Accepts the three integer kinds. Settings that store an enum as int are refused, so getValueInt
// on SAVE_ENCODING throws and getValueEncoding has to be used.
int Settings::getValueInt(SettingType type) const
{
    return typedRecord(
               type,
               {SettingDataType::NON_NEGATIVE_INTEGER, SettingDataType::POSITIVE_INTEGER, SettingDataType::INTEGER})
        .value.toInt();
}

// A DOUBLE setting is accepted too, and its value is narrowed to float.
float Settings::getValueFloat(SettingType type) const
{
    return typedRecord(type, {SettingDataType::FLOAT, SettingDataType::DOUBLE}).value.toFloat();
}

// Accepts the kinds kept as text, and FONT. After a font has been set from text the record holds a
// QFont, so getFont is the way to obtain the bare family.
QString Settings::getValueString(SettingType type) const
{
    return typedRecord(
               type,
               {SettingDataType::DOMAIN, SettingDataType::FILEPATH, SettingDataType::FONT, SettingDataType::STRING})
        .value.toString();
}

// This getter and the next three differ only in the data type they demand and the enum they
// return: typedRecord checks the kind, then toEnum turns the stored value into the enum.
RefreshBehavior Settings::getValueRefreshBehavior(SettingType type) const
{
    return SettingVariant::toEnum<RefreshBehavior>(typedRecord(type, {SettingDataType::REFRESH_BEHAVIOR}).value);
}

LineEndingType Settings::getValueLineEnding(SettingType type) const
{
    return SettingVariant::toEnum<LineEndingType>(typedRecord(type, {SettingDataType::LINE_ENDING}).value);
}

EncodingType Settings::getValueEncoding(SettingType type) const
{
    return SettingVariant::toEnum<EncodingType>(typedRecord(type, {SettingDataType::ENCODING}).value);
}

ParsingStandard Settings::getValueParsingStandard(SettingType type) const
{
    return SettingVariant::toEnum<ParsingStandard>(typedRecord(type, {SettingDataType::PARSING_STANDARD}).value);
}

// Names its own setting, so there is no caller's choice to check and record is enough; a cleared
// set still throws.
UuidType Settings::getUuidType() const
{
    return SettingVariant::toEnum<UuidType>(record(SettingType::UUID_TYPE).value);
}

// Returns a font that carries the family only. Size, weight and style of a stored QFont are
// dropped; the text size is a setting of its own.
QFont Settings::getFont() const
{
    QVariant const& value = record(SettingType::FONT).value;
    // True once the FONT_FAMILY hook has run; the default is text and takes the path below.
    if (value.metaType() == QMetaType::fromType<QFont>())
        return QFont(value.value<QFont>().family());
    // Keeps the part before the first comma, so "Liberation Sans,13" gives "Liberation Sans", and
    // a text without a comma is taken whole.
    return QFont(value.toString().section(u',', 0, 0));
}

// Returns a copy; changes to it reach the settings only through setTheme. A value that is not a
// Theme would give a default-constructed one.
Theme Settings::getTheme() const
{
    return record(SettingType::THEME).value.value<Theme>();
}

// Stores the value without looking at the data type, so the caller has to pass a BOOL setting. A
// missing type is ignored.
void Settings::setValue(SettingType type, bool value)
{
    if (Setting* s = recordOrNull(type))
        s->value = value;
}

// Stores the number as given. The bounds apply to text only: for MIN_TABLE_COLUMNS the text "5000"
// gives the default 50, while this call stores 5000, so the caller keeps the range. Enum settings
// are written here as their int value.
void Settings::setValue(SettingType type, int value)
{
    if (Setting* s = recordOrNull(type))
        s->value = value;
}

// Replaces the whole Theme, its themeFileList included. The THEME_NAME hook resolves the next name
// against that list, so the theme passed in should carry the user theme files already found.
void Settings::setTheme(Theme const& theme)
{
    if (Setting* s = recordOrNull(SettingType::THEME))
        s->value = QVariant::fromValue(theme);
}

// Unlike setValue, throws for a missing setting or one that is not BOOL, since there is no old
// value to invert.
void Settings::toggleBoolValue(SettingType type)
{
    // Called for its checks alone; once it returns, the lookup below cannot give null.
    typedRecord(type, {SettingDataType::BOOL});
    Setting* s = recordOrNull(type);
    s->value = !s->value.toBool();
}

// Turns the current value into its settings-file text with the converter of its data type. Throws
// std::out_of_range if either the setting or the converter is absent.
QString Settings::convertValueToStringForFile(SettingType type) const
{
    Setting const& s = record(type);
    auto const it = val_to_string_functions.find(s.data_type);
    if (it == val_to_string_functions.end())
        throwMissing();
    return it->second(s.value);
}

// Same path for the default. The two can differ in form: a FONT default is text while its current
// value may be a QFont, so the FONT converter has to take both.
QString Settings::convertDefaultValueToStringForFile(SettingType type) const
{
    Setting const& s = record(type);
    auto const it = val_to_string_functions.find(s.data_type);
    if (it == val_to_string_functions.end())
        throwMissing();
    return it->second(s.default_value);
}

// Strict ordering for the sort in the constructor; both pointers must be non-null. Equal names
// compare as neither before the other, which leaves their order to the stable sort.
bool sortSettingByName(Setting const* a, Setting const* b)
{
    // QString compares UTF-16 code units, not by locale: upper case comes before lower case, and a
    // translated name starting with "É" (U+00C9) comes after one starting with "z" (U+007A).
    return a->name < b->name;
}
