#pragma once

#include <functional>

#include <QtCore/QString>
#include <QtCore/QVariant>

#include "enumtexts.h"
#include "settingdatatype.h"
#include "settingtype.h"

// One user setting: identity, shown name, current and default value, scope,
// kind of value, whether the settings file lists it, and two text hooks bound
// to this record. Records are made only by Settings and shared by every
// handle on that set; GUI thread only. Not copyable, since a copy's hooks
// would still write the original record.
struct Setting {
    Setting() = default;
    Setting(Setting const&) = delete;
    Setting& operator=(Setting const&) = delete;

    SettingType type = SettingType::NONE;
    QString name;
    QVariant value;
    QVariant default_value;
    ScopeType scope = ScopeType::GLOBAL;
    SettingDataType data_type = SettingDataType::STRING;
    bool in_settings_file = false;
    // Sets value from a user's text, with this setting's checks and fallbacks.
    std::function<void(QString)> set_from_text;
    // A short text naming the current value.
    std::function<QString()> value_label;
};
