#pragma once

#include <functional>

#include <QtCore/QString>

#include "settingdatatype.h"
#include "settingtype.h"

struct Setting;

// The set-from-text and value-label hooks that Settings installs on its
// records. Each hook is bound to one record and reads or writes that record
// only.
namespace SettingHooks {

// How a setting takes its value from a user's text.
enum class SetFamily {
    VERBATIM_TEXT,   // the text as it is, the empty text included
    TEXT_OR_DEFAULT, // the text, or the default for the empty text
    ENCODING_NAME,
    PARSING_STANDARD_NAME,
    LINE_ENDING_NAME,
    REFRESH_KEYWORD, // exactly "refresh", "ask" or "ignore", else the default
    SWITCH,          // "true" / "false" in any case and spacing, else the default
    NUMBER,          // a 32-bit decimal number within the data type's bounds, else the default
    FONT_FAMILY,
    THEME_NAME,
    UUID_KIND,
};

// How a setting's current value is named.
enum class LabelFamily {
    TEXT,
    ENCODING_TEXT,
    PARSING_STANDARD_TEXT,
    LINE_ENDING_TEXT,
    REFRESH_BEHAVIOR_TEXT,
    NUMBER,
    SWITCH_WORDS,
    FONT_FAMILY,
    THEME_NAME,
    UUID_KIND_TEXT,
};

// The smallest and the largest number a numeric setting takes; a text
// outside them gives the default. The smallest follows from the data type,
// which the settings file names for every reader. The largest bounds the
// settings whose size is work the program does for every table it shows,
// at start-up too: above it one value would keep the window from appearing.
int minimumNumber(SettingDataType type);
int maximumNumber(SettingType type);

std::function<void(QString)> makeSetFromText(Setting* setting, SetFamily family);
// onWord and offWord are used by SWITCH_WORDS only.
std::function<QString()> makeValueLabel(Setting* setting, LabelFamily family, char const* onWord = nullptr,
                                        char const* offWord = nullptr);

} // namespace SettingHooks
