#pragma once

#include <algorithm>
#include <array>
#include <variant>

#include <QtCore/QMetaType>
#include <QtCore/QString>

class QSettings;

// Every option of the print dialog: page setup, printer options and the table
// options. A plain value; a main window keeps one and hands copies to its print
// dialogs. The lengths carry no unit of their own: they are in `page_units`.
// Any thread may use a copy.
struct PrintSettings {
    QString page_size = QStringLiteral("Letter");
    double custom_width = 8.5;
    double custom_height = 11.0;
    bool is_portrait = true;
    double margin_left = 0.5;
    double margin_right = 0.5;
    double margin_top = 0.5;
    double margin_bottom = 0.5;
    QString page_units = QStringLiteral("Inches");
    QString printer_name;
    int copies = 1;
    bool collate = false;
    bool reverse = false;
    QString duplex_mode = QStringLiteral("Off");
    bool show_title = true;
    bool show_page_numbers = true;
    bool show_row_headers = true;
    bool show_column_headers = true;
    bool show_row_labels = false;
    bool show_column_labels = false;
    bool row_wise = true;
    bool selected_rows_only = false;
    bool selected_columns_only = false;
    bool show_row_gridlines = true;
    bool show_column_gridlines = true;
    bool center_vertically = false;
    bool center_horizontally = false;

    // Stores every field under its "print/..." key, in field order, and drops
    // the unit key of older files.
    void writeToConfig(QSettings& config) const;
    // A record from the "print/..." keys: a missing key keeps the field's
    // default; the older unit key counts only when the current one is absent.
    static PrintSettings readFromConfig(QSettings const& config);

    bool operator==(PrintSettings const&) const = default;
};

Q_DECLARE_METATYPE(PrintSettings)

// The kind of value a print key holds in the INI file; the order is that of
// the alternatives of PrintSettingKey::field.
enum class PrintSettingKind { Text, Number, Boolean, Integer };

// One INI key of the record: its name, the field it holds and the kind of
// value stored under it.
struct PrintSettingKey {
    char const* key;
    std::variant<QString PrintSettings::*, double PrintSettings::*, bool PrintSettings::*, int PrintSettings::*> field;
    PrintSettingKind kind;
};

// The 27 keys in field order. Reading and writing the INI file both walk this
// table, so a key cannot be written under one name and read under another.
inline constexpr std::array<PrintSettingKey, 27> print_setting_keys {{
    {"print/page_setup/page_size", &PrintSettings::page_size, PrintSettingKind::Text},
    {"print/page_setup/custom_width", &PrintSettings::custom_width, PrintSettingKind::Number},
    {"print/page_setup/custom_height", &PrintSettings::custom_height, PrintSettingKind::Number},
    {"print/page_setup/is_portrait", &PrintSettings::is_portrait, PrintSettingKind::Boolean},
    {"print/page_setup/margin_left", &PrintSettings::margin_left, PrintSettingKind::Number},
    {"print/page_setup/margin_right", &PrintSettings::margin_right, PrintSettingKind::Number},
    {"print/page_setup/margin_top", &PrintSettings::margin_top, PrintSettingKind::Number},
    {"print/page_setup/margin_bottom", &PrintSettings::margin_bottom, PrintSettingKind::Number},
    {"print/page_setup/page_units", &PrintSettings::page_units, PrintSettingKind::Text},
    {"print/printer_settings/printer_name", &PrintSettings::printer_name, PrintSettingKind::Text},
    {"print/printer_settings/copies", &PrintSettings::copies, PrintSettingKind::Integer},
    {"print/printer_settings/collate", &PrintSettings::collate, PrintSettingKind::Boolean},
    {"print/printer_settings/reverse", &PrintSettings::reverse, PrintSettingKind::Boolean},
    {"print/printer_settings/duplex_mode", &PrintSettings::duplex_mode, PrintSettingKind::Text},
    {"print/csv_options/show_title", &PrintSettings::show_title, PrintSettingKind::Boolean},
    {"print/csv_options/show_page_numbers", &PrintSettings::show_page_numbers, PrintSettingKind::Boolean},
    {"print/csv_options/show_row_headers", &PrintSettings::show_row_headers, PrintSettingKind::Boolean},
    {"print/csv_options/show_column_headers", &PrintSettings::show_column_headers, PrintSettingKind::Boolean},
    {"print/csv_options/show_row_labels", &PrintSettings::show_row_labels, PrintSettingKind::Boolean},
    {"print/csv_options/show_column_labels", &PrintSettings::show_column_labels, PrintSettingKind::Boolean},
    {"print/csv_options/row_wise", &PrintSettings::row_wise, PrintSettingKind::Boolean},
    {"print/csv_options/selected_rows_only", &PrintSettings::selected_rows_only, PrintSettingKind::Boolean},
    {"print/csv_options/selected_columns_only", &PrintSettings::selected_columns_only, PrintSettingKind::Boolean},
    {"print/csv_options/show_row_gridlines", &PrintSettings::show_row_gridlines, PrintSettingKind::Boolean},
    {"print/csv_options/show_column_gridlines", &PrintSettings::show_column_gridlines, PrintSettingKind::Boolean},
    {"print/csv_options/center_vertically", &PrintSettings::center_vertically, PrintSettingKind::Boolean},
    {"print/csv_options/center_horizontally", &PrintSettings::center_horizontally, PrintSettingKind::Boolean},
}};

// A row's kind must name the type of its field.
static_assert(std::ranges::all_of(print_setting_keys, [](PrintSettingKey const& row) {
    return row.field.index() == std::size_t(row.kind);
}));
