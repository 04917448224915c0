/*
 * Stores and loads the print options through one table that pairs each settings key with a field
 * of PrintSettings. The table takes a visitor, so writing and reading walk the same pairs and
 * cannot drift apart: the writer hands const fields to QSettings, the reader converts stored
 * values into mutable ones. Reading starts from a default record and ends with a fallback for the
 * units.
 */
#include "printsettings.h"

#include <QtCore/QSettings>

namespace {

// Older files stored the unit of the page setup under this name.
QString const legacy_units_key = QStringLiteral("print/page_setup/margin_units");

// One key per field, in field order; the same table writes and reads.
template <typename Visitor>
void visitFields(Visitor&& visit, auto& s)
{
    // A field missing here is neither saved nor loaded, and renaming a key orphans the values
    // already stored under its old name unless the reader gets a fallback, as the units have.
    visit(QStringLiteral("print/page_setup/page_size"), s.page_size);
    visit(QStringLiteral("print/page_setup/custom_width"), s.custom_width);
    visit(QStringLiteral("print/page_setup/custom_height"), s.custom_height);
    visit(QStringLiteral("print/page_setup/is_portrait"), s.is_portrait);
    visit(QStringLiteral("print/page_setup/margin_left"), s.margin_left);
    visit(QStringLiteral("print/page_setup/margin_right"), s.margin_right);
    visit(QStringLiteral("print/page_setup/margin_top"), s.margin_top);
    visit(QStringLiteral("print/page_setup/margin_bottom"), s.margin_bottom);
    visit(QStringLiteral("print/page_setup/page_units"), s.page_units);
    visit(QStringLiteral("print/printer_settings/printer_name"), s.printer_name);
    visit(QStringLiteral("print/printer_settings/copies"), s.copies);
    visit(QStringLiteral("print/printer_settings/collate"), s.collate);
    visit(QStringLiteral("print/printer_settings/reverse"), s.reverse);
    visit(QStringLiteral("print/printer_settings/duplex_mode"), s.duplex_mode);
    visit(QStringLiteral("print/csv_options/show_title"), s.show_title);
    visit(QStringLiteral("print/csv_options/show_page_numbers"), s.show_page_numbers);
    visit(QStringLiteral("print/csv_options/show_row_headers"), s.show_row_headers);
    visit(QStringLiteral("print/csv_options/show_column_headers"), s.show_column_headers);
    visit(QStringLiteral("print/csv_options/show_row_labels"), s.show_row_labels);
    visit(QStringLiteral("print/csv_options/show_column_labels"), s.show_column_labels);
    visit(QStringLiteral("print/csv_options/row_wise"), s.row_wise);
    visit(QStringLiteral("print/csv_options/selected_rows_only"), s.selected_rows_only);
    visit(QStringLiteral("print/csv_options/selected_columns_only"), s.selected_columns_only);
    visit(QStringLiteral("print/csv_options/show_row_gridlines"), s.show_row_gridlines);
    visit(QStringLiteral("print/csv_options/show_column_gridlines"), s.show_column_gridlines);
    visit(QStringLiteral("print/csv_options/center_vertically"), s.center_vertically);
    visit(QStringLiteral("print/csv_options/center_horizontally"), s.center_horizontally);
}

// The field's type picks the overload, so a field of a new type needs its own. A stored value that
// does not convert gives zero or false rather than the default: copies stored as "abc" reads as 0.
void readValue(QVariant const& value, QString& out) { out = value.toString(); }
void readValue(QVariant const& value, double& out) { out = value.toDouble(); }
void readValue(QVariant const& value, bool& out) { out = value.toBool(); }
void readValue(QVariant const& value, int& out) { out = value.toInt(); }

} // namespace

void PrintSettings::writeToConfig(QSettings& config) const
{
    visitFields([&config](QString const& key, auto const& field) { config.setValue(key, field); }, *this);
    // The units have just been stored under page_units, so dropping the old key loses nothing.
    config.remove(legacy_units_key);
}

PrintSettings PrintSettings::readFromConfig(QSettings const& config)
{
    PrintSettings settings;
    visitFields(
        [&config](QString const& key, auto& field) {
            QVariant const value = config.value(key);
            // An absent key yields an invalid QVariant; converting it would replace a default, for
            // example copies = 1, with 0.
            if (value.isValid())
                readValue(value, field);
        },
        settings);
    // Asks the store again because the field cannot tell: it holds "Inches" both when that was
    // saved and when the key is absent.
    if (!config.value(QStringLiteral("print/page_setup/page_units")).isValid()) {
        QVariant const legacy = config.value(legacy_units_key);
        if (legacy.isValid())
            settings.page_units = legacy.toString();
    }
    return settings;
}
