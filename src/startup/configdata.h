#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include "extensiondata.h"
#include "printsettings.h"
#include "settings.h"

// What a main window hands to the application to be kept in the INI file: its
// geometry and layout, folders and recent files, and the defaults of its
// analysis, import and print windows. A plain value, copied into the signal
// that carries it. GUI thread (it holds a Settings handle).
struct ConfigData {
    QByteArray window_geometry; // QWidget::saveGeometry
    qint32 window_state = 0;    // Qt::WindowStates flags
    int side_bar_show_width = 0;
    int editor_pane_show_height = 0;
    QString default_open_folderpath;
    QStringList sidebar_folderpath_list;
    QStringList recent_filepath_list;
    Settings settings; // the six panel-visibility settings are stored
    bool use_thousands_separator = false;
    bool hide_cols_with_no_data = false;
    bool exclude_empty_cells = false;
    ExtensionData import_extension_data;
    bool save_local_in_originating_dir = false;
    bool open_files_after_import = false;
    bool preserve_structure = false;
    PrintSettings print_settings;
};

Q_DECLARE_METATYPE(ConfigData)
