/*
 * Moves window state and dialog defaults between the program's values and a QSettings object.
 * write sets the keys from one ConfigData; read goes the other way and splits the result: values
 * for one window come back in a WindowConfig, while the import defaults, the editor-pane flag and
 * the version texts go into the caller's AppConfig. The small present functions keep an absent key
 * apart from a stored value, so that absence can leave an old value alone. A key must be spelled
 * the same in write and read, or the stored value is no longer found.
 */
#include "configfile.h"

#include <QtCore/QDir>
#include <QtCore/QSettings>

#include "appdata.h"
#include "configdata.h"
#include "encodings.h"
#include "enumtexts.h"
#include "fileformats.h"
#include "webaddresses.h"

namespace {

// Longer texts under the skipped version cannot be a version of ours.
constexpr qsizetype max_ignore_version_length = 63;

// convert points to a QVariant conversion without parameters, such as toBool. QSettings::value
// gives an invalid QVariant for an absent key, which becomes nullopt; a key stored with an empty
// text still counts as present and gives an empty QString.
template <typename T>
std::optional<T> present(QSettings const& config, QString const& key, T (QVariant::*convert)() const)
{
    QVariant const value = config.value(key);
    if (!value.isValid())
        return std::nullopt;
    return (value.*convert)();
}

// QVariant turns the texts "false", "0" and the empty one into false and other text into true, so
// a stray word reads as true.
std::optional<bool> presentBool(QSettings const& config, QString const& key)
{
    return present<bool>(config, key, &QVariant::toBool);
}

// Does not go through present because QVariant::toInt takes a bool pointer, which the member
// pointer type there does not allow. Text that is no number gives 0, not nullopt, so a caller that
// cannot use 0 has to test for it.
std::optional<int> presentInt(QSettings const& config, QString const& key)
{
    QVariant const value = config.value(key);
    if (!value.isValid())
        return std::nullopt;
    return value.toInt();
}

std::optional<QString> presentString(QSettings const& config, QString const& key)
{
    return present<QString>(config, key, &QVariant::toString);
}

} // namespace

// setValue changes only what the QSettings object holds; Qt brings the file up to date later, from
// the event loop, on sync or in the destructor.
void ConfigFile::write(QSettings& config, ConfigData const& data, QString const& ignore_version)
{
    Settings const& settings = data.settings;
    ExtensionData const& import = data.import_extension_data;

    config.setValue(QStringLiteral("main/preference_file_version"), Utilities::programVersion());
    config.setValue(QStringLiteral("main/update_ignore_version"), ignore_version);
    config.setValue(QStringLiteral("main/window_geometry"), data.window_geometry);
    config.setValue(QStringLiteral("main/window_state"), data.window_state);
    config.setValue(QStringLiteral("main/default_open_folderpath"), data.default_open_folderpath);
    config.setValue(QStringLiteral("main/sidebar_folderpath_list"), data.sidebar_folderpath_list);
    config.setValue(QStringLiteral("main/recent_filepath_list"), data.recent_filepath_list);
    config.setValue(QStringLiteral("main/show_tab_bar"), settings.getValueBool(SettingType::SHOW_TAB_BAR));
    config.setValue(QStringLiteral("main/show_side_bar"), settings.getValueBool(SettingType::SHOW_SIDE_BAR));
    config.setValue(QStringLiteral("main/show_file_metadata"), settings.getValueBool(SettingType::SHOW_FILE_METADATA));
    config.setValue(QStringLiteral("main/show_side_bar_open_files"),
                    settings.getValueBool(SettingType::SHOW_SIDE_BAR_OPEN_FILES));
    config.setValue(QStringLiteral("main/show_side_bar_folders"),
                    settings.getValueBool(SettingType::SHOW_SIDE_BAR_FOLDERS));
    // Taken from the window's settings here, but read puts it into AppConfig and not into
    // WindowConfig.
    config.setValue(QStringLiteral("main/show_editor_pane"), settings.getValueBool(SettingType::SHOW_EDITOR_PANE));
    config.setValue(QStringLiteral("main/side_bar_show_width"), data.side_bar_show_width);
    config.setValue(QStringLiteral("main/editor_pane_show_height"), data.editor_pane_show_height);

    config.setValue(QStringLiteral("analysis/use_thousands_separator"), data.use_thousands_separator);
    config.setValue(QStringLiteral("analysis/hide_cols_with_no_data"), data.hide_cols_with_no_data);
    config.setValue(QStringLiteral("analysis/exclude_empty_cells"), data.exclude_empty_cells);

    config.setValue(QStringLiteral("import/extension"), import.extension);
    // One key for both delimiters: the save delimiter is kept.
    config.setValue(QStringLiteral("import/delimiter"), import.save_delimiter);
    // Line ending, encoding and parsing standard are stored as text, not as enum numbers, so
    // renumbering an enum does not change what an existing file means.
    config.setValue(QStringLiteral("import/line_ending"),
                    Utilities::convertLineEndingTypeToShortString(import.line_ending, false));
    config.setValue(QStringLiteral("import/encoding"), Utilities::convertEncodingTypeToString(import.encoding));
    config.setValue(QStringLiteral("import/parsing_standard"),
                    Utilities::convertParsingStandardToString(import.parsing_standard));
    config.setValue(QStringLiteral("import/save_local_in_originating_dir"), data.save_local_in_originating_dir);
    config.setValue(QStringLiteral("import/open_files_after_import"), data.open_files_after_import);
    config.setValue(QStringLiteral("import/preserve_structure"), data.preserve_structure);

    data.print_settings.writeToConfig(config);
}

WindowConfig ConfigFile::read(QSettings const& config, AppConfig& app)
{
    WindowConfig window;

    if (auto version = presentString(config, QStringLiteral("main/preference_file_version")))
        app.preference_file_version = *version;
    // A text of 63 characters is taken; one of 64 leaves app.ignore_version as it was, just like
    // an absent key.
    if (auto version = presentString(config, QStringLiteral("main/update_ignore_version"));
        version && version->size() <= max_ignore_version_length)
        app.ignore_version = *version;
    window.window_geometry =
        present<QByteArray>(config, QStringLiteral("main/window_geometry"), &QVariant::toByteArray);
    // The number is a set of flags: 10, for example, is Qt::WindowMaximized (2) together with
    // Qt::WindowActive (8).
    if (QVariant const state = config.value(QStringLiteral("main/window_state")); state.isValid())
        window.window_state = Qt::WindowStates::fromInt(int(state.toUInt()));
    window.default_open_folderpath = presentString(config, QStringLiteral("main/default_open_folderpath"));
    // The INI format stores a list of one item as plain text; toStringList turns it back into a
    // list of one.
    window.sidebar_folderpath_list =
        present<QStringList>(config, QStringLiteral("main/sidebar_folderpath_list"), &QVariant::toStringList);
    window.recent_filepath_list =
        present<QStringList>(config, QStringLiteral("main/recent_filepath_list"), &QVariant::toStringList);
    window.show_tab_bar = presentBool(config, QStringLiteral("main/show_tab_bar"));
    window.show_side_bar = presentBool(config, QStringLiteral("main/show_side_bar"));
    window.show_file_metadata = presentBool(config, QStringLiteral("main/show_file_metadata"));
    window.show_side_bar_open_files = presentBool(config, QStringLiteral("main/show_side_bar_open_files"));
    window.show_side_bar_folders = presentBool(config, QStringLiteral("main/show_side_bar_folders"));
    // A width of 0, a negative one or text that is no number (read as 0) leaves the field empty.
    if (auto width = presentInt(config, QStringLiteral("main/side_bar_show_width")); width && *width > 0)
        window.side_bar_show_width = width;
    // Unlike the width, the height is passed on whatever its value, 0 and below included.
    window.editor_pane_show_height = presentInt(config, QStringLiteral("main/editor_pane_show_height"));
    if (auto show = presentBool(config, QStringLiteral("main/show_editor_pane")))
        app.show_editor_pane = *show;

    window.use_thousands_separator = presentBool(config, QStringLiteral("analysis/use_thousands_separator"));
    window.hide_cols_with_no_data = presentBool(config, QStringLiteral("analysis/hide_cols_with_no_data"));
    window.exclude_empty_cells = presentBool(config, QStringLiteral("analysis/exclude_empty_cells"));

    ExtensionData& import = app.import_extension_data;
    // A freshly built record supplies the fallback for text that names nothing known. That differs
    // from an absent key, which keeps the value app already has from an earlier read.
    ExtensionData const defaults;
    if (auto extension = presentString(config, QStringLiteral("import/extension")))
        import.extension = *extension;
    if (auto delimiter = presentString(config, QStringLiteral("import/delimiter"))) {
        // "(auto)" converts to nothing and so stays as it is.
        QString actual = *delimiter;
        Utilities::convertDelimiterFromShortReadableToActual(*delimiter, actual);
        import.delimiter = actual;
        import.save_delimiter = actual;
    }
    if (auto text = presentString(config, QStringLiteral("import/line_ending"))) {
        LineEndingType const type = Utilities::convertLineEndingStringToType(*text);
        import.line_ending = type == LineEndingType::INVALID ? defaults.line_ending : type;
    }
    if (auto text = presentString(config, QStringLiteral("import/encoding"))) {
        EncodingType const type = Utilities::convertEncodingStringToType(*text);
        import.encoding = type == EncodingType::INVALID ? defaults.encoding : type;
    }
    if (auto text = presentString(config, QStringLiteral("import/parsing_standard"))) {
        ParsingStandard const standard = Utilities::convertParsingStringToStandard(*text);
        import.parsing_standard = standard == ParsingStandard::INVALID ? defaults.parsing_standard : standard;
    }
    if (auto value = presentBool(config, QStringLiteral("import/save_local_in_originating_dir")))
        app.save_local_in_originating_dir = *value;
    if (auto value = presentBool(config, QStringLiteral("import/open_files_after_import")))
        app.open_files_after_import = *value;
    if (auto value = presentBool(config, QStringLiteral("import/preserve_structure")))
        app.preserve_structure = *value;

    window.print_settings = PrintSettings::readFromConfig(config);
    return window;
}

QString ConfigFile::filePath()
{
    return QDir(Utilities::getAppDataLocation()).filePath(QStringLiteral("Gridlark.ini"));
}

QUrl ConfigFile::updateServer(QSettings const& config)
{
    // A key stored with an empty text is present, so it gives an empty address and not the default
    // site.
    QVariant const value = config.value(QStringLiteral("network/update_server"));
    if (!value.isValid())
        return QUrl(WebAddresses::vendorSite());
    // StrictMode makes a malformed address an invalid QUrl instead of having Qt repair it; only
    // white space at the ends is forgiven.
    return QUrl(value.toString().trimmed(), QUrl::StrictMode);
}
