// The per-data-type converters between setting values and their texts. The
// value-to-text table writes the settings file; the text-to-value table states
// which texts are valid values of each kind.

#include "settings.h"

#include <limits>

#include "settingvariant.h"
#include "uuids.h"

namespace {

// A decimal 32-bit number no smaller than minimum, else a null variant.
QVariant boundedInt(QString const& text, int minimum)
{
    // The ok test has to come first: a failed parse leaves number at 0, which would pass a minimum
    // of 0. With minimum 1, "7" gives 7 while "0", "abc" and "2147483648" (one past the 32-bit
    // range) all give a null variant.
    bool ok = false;
    int const number = text.toInt(&ok, 10);
    return ok && number >= minimum ? QVariant(number) : QVariant();
}

// A value with no integer reading, a null variant included, comes out as "0", because toInt()
// returns 0 on failure.
QString intText(QVariant const& value)
{
    return QString::number(value.toInt(), 10);
}

} // namespace

// Fills the map with capture-free functions, so copies of the map do not depend on the Settings
// that made them. The numeric kinds report a bad text as a null variant, while the BOOL and THEME
// kinds turn any text into a value. The keys here and in populateDataTypeValToStringFunctionMap()
// are the same, so a new data type needs an entry in both.
void Settings::populateDataTypeStringToValFunctionMap()
{
    auto& map = string_to_val_functions;
    // Case is ignored but blanks are not: "TRUE" is true, while " true", "1" and "yes" are false.
    map[SettingDataType::BOOL] = [](QString text) { return QVariant(text.toLower() == u"true"); };
    map[SettingDataType::DOMAIN] = [](QString text) { return QVariant(text); };
    map[SettingDataType::DOUBLE] = [](QString text) {
        bool ok = false;
        const double number = text.toDouble(&ok);
        return ok ? QVariant(number) : QVariant();
    };
    // The variant holds the enumeration type itself, unlike the plain int that the setters store;
    // toEnum reads both forms.
    map[SettingDataType::ENCODING] = [](QString text) {
        return QVariant::fromValue(Utilities::convertEncodingStringToType(text));
    };
    map[SettingDataType::FILEPATH] = [](QString text) { return QVariant(text); };
    // Parsed as a float, not narrowed from a double, so a number beyond the float range clears ok
    // and gives a null variant.
    map[SettingDataType::FLOAT] = [](QString text) {
        bool ok = false;
        const float number = text.toFloat(&ok);
        return ok ? QVariant(number) : QVariant();
    };
    map[SettingDataType::FONT] = [](QString text) {
        // A description QFont refuses leaves the default font.
        QFont font;
        font.fromString(text);
        return QVariant::fromValue(font);
    };
    map[SettingDataType::NON_NEGATIVE_INTEGER] = [](QString text) { return boundedInt(text, 0); };
    map[SettingDataType::POSITIVE_INTEGER] = [](QString text) { return boundedInt(text, 1); };
    // With the smallest int as minimum the range test passes every number, so only a failed parse
    // gives null.
    map[SettingDataType::INTEGER] = [](QString text) { return boundedInt(text, std::numeric_limits<int>::min()); };
    map[SettingDataType::LINE_ENDING] = [](QString text) {
        return QVariant::fromValue(Utilities::convertLineEndingStringToType(text));
    };
    map[SettingDataType::PARSING_STANDARD] = [](QString text) {
        return QVariant::fromValue(Utilities::convertParsingStringToStandard(text));
    };
    map[SettingDataType::REFRESH_BEHAVIOR] = [](QString text) {
        return QVariant::fromValue(Utilities::convertRefreshBehaviorStringToType(text));
    };
    map[SettingDataType::STRING] = [](QString text) { return QVariant(text); };
    map[SettingDataType::THEME] = [](QString text) {
        // A theme without user theme files: only the built-in names resolve.
        Theme theme;
        // A name that is not built in ends up as Dark, so the resulting theme's name can differ
        // from the text.
        theme.convertStringToTheme(text);
        return QVariant::fromValue(theme);
    };
    map[SettingDataType::UUID_TYPE] = [](QString text) {
        return QVariant::fromValue(Utilities::convertUuidStringToType(text, UuidType::RANDOM_V4));
    };
}

// Fills the map that turns a stored value into its file text. The functions do not test the
// value's range or type: a POSITIVE_INTEGER holding 0 is written as "0".
void Settings::populateDataTypeValToStringFunctionMap()
{
    using SettingVariant::toEnum;
    auto& map = val_to_string_functions;
    map[SettingDataType::BOOL] = [](QVariant value) {
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    };
    map[SettingDataType::DOMAIN] = [](QVariant value) { return value.toString(); };
    // Six significant digits are kept, so 0.1234567 is written as "0.123457" and 1234567 as
    // "1.23457e+06".
    map[SettingDataType::DOUBLE] = [](QVariant value) { return QString::number(value.toDouble(), 'g', 6); };
    map[SettingDataType::ENCODING] = [](QVariant value) {
        return Utilities::convertEncodingTypeToString(toEnum<EncodingType>(value));
    };
    map[SettingDataType::FILEPATH] = [](QVariant value) { return value.toString(); };
    // Widening 0.1f to double gives about 0.1000000015; six digits hide that tail, and the file
    // gets "0.1".
    map[SettingDataType::FLOAT] = [](QVariant value) {
        return QString::number(static_cast<double>(value.toFloat()), 'g', 6);
    };
    // Only the family reaches the file; size, weight and style are dropped.
    map[SettingDataType::FONT] = [](QVariant value) { return SettingVariant::fontFamily(value); };
    map[SettingDataType::NON_NEGATIVE_INTEGER] = [](QVariant value) { return intText(value); };
    map[SettingDataType::POSITIVE_INTEGER] = [](QVariant value) { return intText(value); };
    map[SettingDataType::INTEGER] = [](QVariant value) { return intText(value); };
    // The settings file takes the plain line-ending names, not the short forms.
    map[SettingDataType::LINE_ENDING] = [](QVariant value) {
        return Utilities::convertLineEndingTypeToShortString(toEnum<LineEndingType>(value), false);
    };
    map[SettingDataType::PARSING_STANDARD] = [](QVariant value) {
        return Utilities::convertParsingStandardToString(toEnum<ParsingStandard>(value));
    };
    // Lower case: the refresh hook reads back only the lower-case words.
    map[SettingDataType::REFRESH_BEHAVIOR] = [](QVariant value) {
        return Utilities::convertRefreshBehaviorTypeToString(toEnum<RefreshBehavior>(value), true);
    };
    map[SettingDataType::STRING] = [](QVariant value) { return value.toString(); };
    // A theme is stored by name alone, without its colours. A variant that holds no Theme yields a
    // default one, whose name is empty.
    map[SettingDataType::THEME] = [](QVariant value) { return value.value<Theme>().name; };
    map[SettingDataType::UUID_TYPE] = [](QVariant value) {
        return Utilities::convertUuidTypeToString(toEnum<UuidType>(value));
    };
}
