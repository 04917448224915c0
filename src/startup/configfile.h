#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtCore/Qt>

#include <optional>

#include "extensiondata.h"
#include "printsettings.h"

class QSettings;
struct ConfigData;

// The application's own values in the INI file. A read changes only what the
// file holds, so the values carry over to the reads for later windows.
struct AppConfig {
    QString preference_file_version; // of the program that wrote the file last
    QString ignore_version;          // the update the user chose to skip
    bool show_editor_pane = false;
    ExtensionData import_extension_data;
    bool save_local_in_originating_dir = false;
    bool open_files_after_import = false;
    bool preserve_structure = false;
};

// What the INI file holds for a main window. An empty field is a key the file
// lacks (or, for the side-bar width, a value that is not positive): the window
// keeps what it has. The print settings always replace the window's whole
// record.
struct WindowConfig {
    std::optional<QByteArray> window_geometry;
    std::optional<Qt::WindowStates> window_state;
    std::optional<QString> default_open_folderpath;
    std::optional<QStringList> sidebar_folderpath_list;
    std::optional<QStringList> recent_filepath_list;
    std::optional<bool> show_tab_bar;
    std::optional<bool> show_side_bar;
    std::optional<bool> show_file_metadata;
    std::optional<bool> show_side_bar_open_files;
    std::optional<bool> show_side_bar_folders;
    std::optional<int> side_bar_show_width;
    std::optional<int> editor_pane_show_height;
    std::optional<bool> use_thousands_separator;
    std::optional<bool> hide_cols_with_no_data;
    std::optional<bool> exclude_empty_cells;
    PrintSettings print_settings;
};

// Reading and writing "Gridlark.ini", the file of window state and dialog
// defaults (not the user's preference files). Static operations on a QSettings
// in INI format that the caller owns; GUI thread.
class ConfigFile {
public:
    ConfigFile() = delete;

    // Sets every key, in a fixed order, from data and from the application's
    // skipped version; the preference-file version is always this program's.
    // Drops the unit key of older files. Nothing is read back.
    static void write(QSettings& config, ConfigData const& data, QString const& ignore_version);

    // What the file holds for a window; the application's values in app are
    // updated from the keys present. A skipped version longer than 63
    // characters is ignored, and import texts that name no line ending,
    // encoding or parsing standard give that field's default.
    static WindowConfig read(QSettings const& config, AppConfig& app);

    // The base address of the update server: the key "network/update_server"
    // as written, or the project's own https site when the key is absent.
    // The program never writes the key; whether an address may be used is
    // the network code's decision.
    static QUrl updateServer(QSettings const& config);

    // "Gridlark.ini" in the application-data folder of the moment.
    static QString filePath();
};
