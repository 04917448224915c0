#include "preferencefiles.h"

#include <map>

#include <QtCore/QFileInfo>

#include "appdata.h"
#include "enumtexts.h"
#include "preferencetable.h"
#include "settingdatatype.h"
#include "settings.h"

namespace {

constexpr int kSettingsHelpLines = 6;
// Help lines, the marker row and the header row.
constexpr int kRowsBeforeSettings = kSettingsHelpLines + 2;

// Lays the file out; a setting in `kept` gets that text as its user value
// instead of its own value's text.
void layOutSettings(PreferenceTable& table, Settings const& settings, std::map<SettingType, QString> const& kept)
{
    std::vector<Setting const*> listed;
    for (Setting const* setting : settings.setting_list) {
        if (setting->in_settings_file)
            listed.push_back(setting);
    }
    table.insertRows(0, int(listed.size()) + kRowsBeforeSettings);
    table.insertColumns(0, 5);

    QString const& user_value = PreferenceFiles::userValueTitle;
    QString const type_title = QStringLiteral("Type");
    QString const default_title = QStringLiteral("Default Value");
    QString const help[kSettingsHelpLines] = {
        QStringLiteral("Place your desired setting in the \"%1\" column.").arg(user_value),
        QStringLiteral("If \"%1\" is blank or invalid, the default value will be used.").arg(user_value),
        QStringLiteral("The \"%1\" and \"%2\" columns are for informative").arg(type_title, default_title),
        QStringLiteral("purposes only. Changing them won't make any difference."),
        QStringLiteral("Scope: Global applies immediately to the whole program."),
        QStringLiteral("Table scope Settings are defaults for newly opened files."),
    };
    for (int i = 0; i < kSettingsHelpLines; ++i)
        table.setText(i, 0, help[i]);
    table.setText(kSettingsHelpLines, 4, PreferenceFiles::changesMarker);
    int const header = kSettingsHelpLines + 1;
    table.setText(header, 0, PreferenceFiles::settingTitle);
    table.setText(header, 1, QStringLiteral("Scope"));
    table.setText(header, 2, type_title);
    table.setText(header, 3, default_title);
    table.setText(header, 4, user_value);

    int row = kRowsBeforeSettings;
    for (Setting const* setting : listed) {
        QString const default_text = settings.convertDefaultValueToStringForFile(setting->type);
        QString value_text;
        auto const keep = kept.find(setting->type);
        if (keep != kept.end())
            value_text = keep->second;
        else {
            value_text = settings.convertValueToStringForFile(setting->type);
            if (value_text.toLower() == default_text.toLower())
                value_text.clear();
        }
        table.setText(row, 0, setting->name);
        table.setText(row, 1, Utilities::convertScopeToString(setting->scope));
        table.setText(row, 2, convertSettingDataTypeToString(setting->data_type));
        table.setText(row, 3, default_text);
        table.setText(row, 4, value_text);
        ++row;
    }
}

void findSettingsHeader(PreferenceTable const& table, int& header_row, int& name_column, int& value_column)
{
    std::vector<int> columns;
    table.getHeaderRowInformation(header_row, columns, {PreferenceFiles::settingTitle, PreferenceFiles::userValueTitle},
                                  -1, PreferenceFiles::kHeaderSearchRows, PreferenceFiles::kHeaderSearchColumns);
    name_column = columns[0];
    value_column = columns[1];
}

} // namespace

void PreferenceFiles::makeSettingsTable(PreferenceTable& table, Settings const& settings)
{
    layOutSettings(table, settings, {});
}

void PreferenceFiles::makeSettingsFile(Settings const& settings)
{
    PreferenceTable table;
    makeSettingsTable(table, settings);
    table.save(Utilities::getSettingsFilepath());
}

void PreferenceFiles::makeSettingsFile()
{
    makeSettingsFile(Settings());
}

bool PreferenceFiles::testSettingsFileValidity()
{
    PreferenceTable table;
    table.load(Utilities::getSettingsFilepath());
    int header_row = -1;
    int name_column = -1;
    int value_column = -1;
    findSettingsHeader(table, header_row, name_column, value_column);
    return header_row != -1;
}

void PreferenceFiles::writeSettingToFile(Settings const& settings, SettingType type)
{
    Setting const* setting = settings.settings_by_type.at(type);
    QString const value_text = settings.convertValueToStringForFile(type);
    QString const default_text = settings.convertDefaultValueToStringForFile(type);
    QString const text = value_text == default_text ? QString() : value_text;

    QString const path = Utilities::getSettingsFilepath();
    PreferenceTable table;
    table.load(path);
    int header_row = -1;
    int name_column = -1;
    int value_column = -1;
    findSettingsHeader(table, header_row, name_column, value_column);
    if (header_row == -1) {
        // A file removed or emptied while the program runs is written anew
        // from the current settings. One that still holds something but lost
        // its header is left for the user to repair: it is not overwritten.
        if (table.rowCount() == 0 || !QFileInfo::exists(path))
            makeSettingsFile(settings);
        return;
    }

    // Readers let the last row of a name win, so that is the row to change.
    int target = -1;
    for (int row = header_row + 1; row < table.rowCount(); ++row) {
        if (table.text(row, name_column) == setting->name)
            target = row;
    }
    if (target == -1) {
        target = table.rowCount();
        table.setText(target, name_column, setting->name);
    }
    table.setText(target, value_column, text);
    table.save(path);
}

void PreferenceFiles::updateSettingsFile()
{
    QString const path = Utilities::getSettingsFilepath();
    if (!QFileInfo::exists(path))
        return;
    PreferenceTable table;
    table.load(path);
    int header_row = -1;
    int name_column = -1;
    int value_column = -1;
    findSettingsHeader(table, header_row, name_column, value_column);
    if (header_row == -1) {
        makeSettingsFile();
        return;
    }

    // A fresh set, so that defaults are this version's. A value the fresh set
    // cannot hold as written (a user theme it does not know, say) would come
    // back as another text and be lost; such texts are written back as the
    // user wrote them, and keep the meaning they have at load.
    Settings settings;
    std::map<SettingType, QString> kept;
    for (int row = header_row + 1; row < table.rowCount(); ++row) {
        QString const value = table.text(row, value_column);
        if (value.isEmpty())
            continue;
        Setting* setting = settings.find(table.text(row, name_column));
        if (!setting || !setting->set_from_text)
            continue;
        setting->set_from_text(value);
        if (settings.convertValueToStringForFile(setting->type).toLower() != value.toLower())
            kept[setting->type] = value;
        else
            kept.erase(setting->type);
    }
    PreferenceTable remade;
    layOutSettings(remade, settings, kept);
    remade.save(path);
}
