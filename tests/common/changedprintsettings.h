#pragma once

#include <QtCore/QString>

#include "printsettings.h"

// A print settings record with every field away from its default:
// millimetres, a custom size, landscape, margins, several copies and every
// option turned. Tests change the fields their case needs.
inline PrintSettings changedPrintSettings()
{
    PrintSettings s;
    s.page_size = QStringLiteral("Custom");
    s.custom_width = 210.25;
    s.custom_height = 297.5;
    s.is_portrait = false;
    s.margin_left = 12.7;
    s.margin_right = 1.0 / 3.0;
    s.margin_top = 0;
    s.margin_bottom = 25.4;
    s.page_units = QStringLiteral("Millimeters");
    s.printer_name = QStringLiteral("Office, 2nd floor = \"color\"");
    s.copies = 7;
    s.collate = true;
    s.reverse = true;
    s.duplex_mode = QStringLiteral("Long Edge (Portrait)");
    s.show_title = false;
    s.show_page_numbers = false;
    s.show_row_headers = false;
    s.show_column_headers = false;
    s.show_row_labels = true;
    s.show_column_labels = true;
    s.row_wise = false;
    s.selected_rows_only = true;
    s.selected_columns_only = true;
    s.show_row_gridlines = false;
    s.show_column_gridlines = false;
    s.center_vertically = true;
    s.center_horizontally = true;
    return s;
}
