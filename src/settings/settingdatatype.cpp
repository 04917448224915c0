/*
 * Gives each SettingDataType a fixed, untranslated label through one switch.
 */
#include "settingdatatype.h"

QString convertSettingDataTypeToString(SettingDataType type)
{
    // The switch has no default label, so a compiler that checks enum switches can report an
    // enumerator without a case.
    switch (type) {
    case SettingDataType::BOOL:
        return QStringLiteral("true|false");
    case SettingDataType::DOMAIN:
        return QStringLiteral("domain");
    case SettingDataType::DOUBLE:
        return QStringLiteral("double");
    case SettingDataType::ENCODING:
        return QStringLiteral("encoding");
    case SettingDataType::FILEPATH:
        return QStringLiteral("filepath");
    case SettingDataType::FLOAT:
        return QStringLiteral("float");
    case SettingDataType::FONT:
        return QStringLiteral("font");
    // This label and the next state the lower bounds 0 and 1 that SettingHooks::minimumNumber
    // applies, so they have to change together.
    case SettingDataType::NON_NEGATIVE_INTEGER:
        return QStringLiteral("integer >= 0");
    case SettingDataType::POSITIVE_INTEGER:
        return QStringLiteral("integer >= 1");
    case SettingDataType::INTEGER:
        return QStringLiteral("integer");
    case SettingDataType::LINE_ENDING:
        return QStringLiteral("line ending");
    case SettingDataType::PARSING_STANDARD:
        return QStringLiteral("parsing");
    // The words match the lower-case keywords that the REFRESH_KEYWORD hook compares exactly.
    case SettingDataType::REFRESH_BEHAVIOR:
        return QStringLiteral("refresh|ignore|ask");
    case SettingDataType::STRING:
        return QStringLiteral("string");
    case SettingDataType::THEME:
        return QStringLiteral("theme");
    case SettingDataType::UUID_TYPE:
        return QStringLiteral("v4|v7");
    }
    // Reached when a number cast to the enum matches no case.
    return QStringLiteral("Undefined");
}
