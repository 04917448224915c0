#pragma once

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
