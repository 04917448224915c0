#include "settinghooks.h"

#include <limits>

#include <QtGui/QFont>

#include "encodings.h"
#include "enumtexts.h"
#include "fileformats.h"
#include "setting.h"
#include "settingvariant.h"
#include "theme.h"
#include "uuids.h"

namespace SettingHooks {

int minimumNumber(SettingDataType type)
{
    switch (type) {
    case SettingDataType::NON_NEGATIVE_INTEGER:
        return 0;
    case SettingDataType::POSITIVE_INTEGER:
        return 1;
    default:
        return std::numeric_limits<int>::min();
    }
}

int maximumNumber(SettingType type)
{
    switch (type) {
    // Every table shows at least these lines, also an empty one at start-up,
    // and fits the width of every column it shows: a thousand columns cost
    // about a tenth of a second, ten thousand more than two seconds. Rows
    // cost little to show, but an edit of whole columns writes every one.
    case SettingType::MIN_TABLE_COLUMNS:
    case SettingType::BUFFER_COLUMNS:
        return 1'000;
    case SettingType::MIN_TABLE_ROWS:
    case SettingType::BUFFER_ROWS:
        return 100'000;
    default:
        return std::numeric_limits<int>::max();
    }
}

namespace {

void setTheme(Setting* s, QString const& text)
{
    if (text.isEmpty()) {
        s->value = s->default_value;
        return;
    }
    // Resolve on the current theme so that the user theme files it knows take
    // part. Before the themes folder has been read that list is still empty:
    // then keep the requested name with the fallback colours, so that the
    // refresh after the folder scan applies the user's theme.
    Theme theme = s->value.value<Theme>();
    bool const userThemesKnown = !theme.themeFileList.empty();
    theme.convertStringToTheme(text);
    const QString requested = text.trimmed();
    if (!userThemesKnown && !requested.isEmpty() && theme.name.toLower().trimmed() != requested.toLower())
        theme.name = requested;
    s->value = QVariant::fromValue(theme);
}

} // namespace

std::function<void(QString)> makeSetFromText(Setting* setting, SetFamily family)
{
    Setting* s = setting;
    switch (family) {
    case SetFamily::VERBATIM_TEXT:
        return [s](QString text) { s->value = text; };
    case SetFamily::TEXT_OR_DEFAULT:
        return [s](QString text) { s->value = text.isEmpty() ? s->default_value : QVariant(text); };
    case SetFamily::ENCODING_NAME:
        return [s](QString text) { s->value = static_cast<int>(Utilities::convertEncodingStringToType(text)); };
    case SetFamily::PARSING_STANDARD_NAME:
        return [s](QString text) { s->value = static_cast<int>(Utilities::convertParsingStringToStandard(text)); };
    case SetFamily::LINE_ENDING_NAME:
        return [s](QString text) { s->value = static_cast<int>(Utilities::convertLineEndingStringToType(text)); };
    case SetFamily::REFRESH_KEYWORD:
        // Exact words only: the capitalised label words set the default.
        return [s](QString text) {
            if (text == u"refresh")
                s->value = static_cast<int>(RefreshBehavior::REFRESH);
            else if (text == u"ask")
                s->value = static_cast<int>(RefreshBehavior::ASK);
            else if (text == u"ignore")
                s->value = static_cast<int>(RefreshBehavior::IGNORE);
            else
                s->value = s->default_value;
        };
    case SetFamily::SWITCH:
        return [s](QString text) { s->value = Utilities::convertStringToBool(text, s->default_value.toBool()); };
    case SetFamily::NUMBER:
        return [s](QString text) {
            bool ok = false;
            const int number = text.toInt(&ok, 10);
            const bool within = ok && number >= minimumNumber(s->data_type) && number <= maximumNumber(s->type);
            s->value = within ? QVariant(number) : s->default_value;
        };
    case SetFamily::FONT_FAMILY:
        // Whether the family is installed is left to the font machinery.
        return [s](QString text) {
            const QString family = text.isEmpty() ? s->default_value.toString() : text;
            s->value = QVariant::fromValue(QFont(family, -1, -1, false));
        };
    case SetFamily::THEME_NAME:
        return [s](QString text) { setTheme(s, text); };
    case SetFamily::UUID_KIND:
        return [s](QString text) {
            const auto fallback = SettingVariant::toEnum<UuidType>(s->default_value);
            s->value = static_cast<int>(Utilities::convertUuidStringToType(text, fallback));
        };
    }
    return {};
}

std::function<QString()> makeValueLabel(Setting* setting, LabelFamily family, char const* onWord, char const* offWord)
{
    Setting* s = setting;
    switch (family) {
    case LabelFamily::TEXT:
        return [s] { return s->value.toString(); };
    case LabelFamily::ENCODING_TEXT:
        return [s] { return Utilities::convertEncodingTypeToString(SettingVariant::toEnum<EncodingType>(s->value)); };
    case LabelFamily::PARSING_STANDARD_TEXT:
        return [s] {
            return Utilities::convertParsingStandardToString(SettingVariant::toEnum<ParsingStandard>(s->value));
        };
    case LabelFamily::LINE_ENDING_TEXT:
        return [s] {
            return Utilities::convertLineEndingTypeToShortString(SettingVariant::toEnum<LineEndingType>(s->value),
                                                                 false);
        };
    case LabelFamily::REFRESH_BEHAVIOR_TEXT:
        return [s] {
            return Utilities::convertRefreshBehaviorTypeToString(SettingVariant::toEnum<RefreshBehavior>(s->value),
                                                                 false);
        };
    case LabelFamily::NUMBER:
        return [s] { return QString::number(s->value.toInt()); };
    case LabelFamily::SWITCH_WORDS: {
        const QString on = QString::fromUtf8(onWord);
        const QString off = QString::fromUtf8(offWord);
        return [s, on, off] { return s->value.toBool() ? on : off; };
    }
    case LabelFamily::FONT_FAMILY:
        return [s] { return SettingVariant::fontFamily(s->value); };
    case LabelFamily::THEME_NAME:
        return [s] { return s->value.value<Theme>().name; };
    case LabelFamily::UUID_KIND_TEXT:
        return [s] { return Utilities::convertUuidTypeToString(SettingVariant::toEnum<UuidType>(s->value)); };
    }
    return {};
}

} // namespace SettingHooks
