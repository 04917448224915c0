#pragma once

#include <cstdint>

#include <QtCore/QString>

// The kind of value a setting holds. It picks the setting's file-text
// converter and decides which typed getters accept the setting.
enum class SettingDataType : std::int32_t {
    BOOL = 0,
    DOMAIN = 1,
    DOUBLE = 2,
    ENCODING = 3,
    FILEPATH = 4,
    FLOAT = 5,
    FONT = 6,
    NON_NEGATIVE_INTEGER = 7,
    POSITIVE_INTEGER = 8,
    INTEGER = 9,
    LINE_ENDING = 10,
    PARSING_STANDARD = 11,
    REFRESH_BEHAVIOR = 12,
    STRING = 13,
    THEME = 14,
    UUID_TYPE = 15,
};

// The label of a data type as written in the settings file's "Data Type"
// column; "Undefined" for a value outside the enumeration.
QString convertSettingDataTypeToString(SettingDataType type);
