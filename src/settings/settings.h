#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtGui/QFont>

#include "encodings.h"
#include "enumtexts.h"
#include "fileformats.h"
#include "setting.h"
#include "theme.h"

// The table of the 59 user settings: one Setting record per setting, found by
// type or by name, with typed getters, setters and the texts of the settings
// file.
//
// A Settings is a handle: copying it shares the records, so a change made
// through one copy is seen through all (copySettings() makes an independent
// set). The records are owned jointly by every handle that shares them, so
// destroying or clearing one handle never pulls them from under another.
// GUI thread only.
class Settings {
public:
    // A full set: 59 records at their defaults, sorted by name.
    Settings();

    Setting* addSetting(SettingType type, QString name, QVariant value, QVariant defaultValue, ScopeType scope,
                        SettingDataType dataType, bool inSettingsFile);
    // An independent set with new records holding this set's current values.
    Settings copySettings() const;
    // Lets go of this handle's records and empties the list and lookup maps;
    // the converter maps stay.
    void clear();

    // The record of that exact (case-sensitive) name, or null. For the three
    // names shared by a load and a save setting this is the save setting.
    Setting* find(QString const& name);
    Setting const* find(QString const& name) const;
    bool contains(QString const& name) const;

    // Typed getters. They throw std::out_of_range "map::at" for a type the set
    // lacks and std::runtime_error "Invalid type" when the setting's data type
    // does not fit the getter.
    bool getValueBool(SettingType type) const;
    int getValueInt(SettingType type) const;
    float getValueFloat(SettingType type) const;
    QString getValueString(SettingType type) const;
    RefreshBehavior getValueRefreshBehavior(SettingType type) const;
    LineEndingType getValueLineEnding(SettingType type) const;
    EncodingType getValueEncoding(SettingType type) const;
    ParsingStandard getValueParsingStandard(SettingType type) const;
    // These three read their fixed setting without testing its data type.
    UuidType getUuidType() const;
    QFont getFont() const;
    Theme getTheme() const;

    // Setters store the value as given, without testing the data type; enum
    // values go in as plain ints. A type the set lacks is ignored.
    void setValue(SettingType type, bool value);
    void setValue(SettingType type, int value);
    void setTheme(Theme const& theme);
    void toggleBoolValue(SettingType type);

    // The texts of the settings file, made by the converter of the setting's
    // data type.
    QString convertValueToStringForFile(SettingType type) const;
    QString convertDefaultValueToStringForFile(SettingType type) const;

    std::vector<Setting*> setting_list;
    std::map<SettingType, Setting*> settings_by_type;
    std::map<QString, Setting*> settings_by_name;
    std::map<SettingDataType, std::function<QVariant(QString)>> string_to_val_functions;
    std::map<SettingDataType, std::function<QString(QVariant)>> val_to_string_functions;

private:
    void populateDataTypeStringToValFunctionMap();
    void populateDataTypeValToStringFunctionMap();
    // The record of a type; throws std::out_of_range "map::at" when absent.
    Setting const& record(SettingType type) const;
    // The record of a type after checking its data type against accepted.
    Setting const& typedRecord(SettingType type, std::initializer_list<SettingDataType> accepted) const;
    Setting* recordOrNull(SettingType type) const;

    std::shared_ptr<std::vector<std::unique_ptr<Setting>>> records;
};

Q_DECLARE_METATYPE(Settings)

// Orders records by name, comparing UTF-16 code units (case-sensitive).
bool sortSettingByName(Setting const* a, Setting const* b);
