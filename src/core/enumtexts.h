#pragma once

#include <cstdint>

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/Qt>

#include "fielddatatype.h"

// What to do when an open file is changed by another program.
enum class RefreshBehavior : std::int32_t {
    REFRESH = 0,
    ASK = 1,
    IGNORE = 2,
    INVALID = 3,
};

// Where a setting applies.
enum class ScopeType : std::int32_t {
    COMMAND = 0,
    GLOBAL = 1,
    TABLE = 2,
};

// The kind of UUID the program generates.
enum class UuidType : std::int32_t {
    RANDOM_V4 = 0,
    TIME_ORDERED_V7 = 1,
};

// Texts of the smaller enumerations, boolean setting texts, the web-service
// option lists and version numbers. Stateless; any thread.
namespace Utilities {

QString convertRefreshBehaviorTypeToString(RefreshBehavior behavior, bool lower_case);
// Exact match after lower-casing (no trimming); INVALID otherwise.
RefreshBehavior convertRefreshBehaviorStringToType(QString const& text);
QString convertScopeToString(ScopeType scope);
QString convertUuidTypeToString(UuidType type);
// "true" or "false" in any case and with surrounding white space; anything
// else gives the default.
bool convertStringToBool(QString text, bool default_value);
// The names of the flags set, "Numeric, Date, String" in that order; "-" for
// none.
QString convertDataTypeToString(FieldDataType types);
// Host names of web search services; the first is the default setting.
QList<QString> getSearchEngineOptions();
// Host names of online map services: the first three search hosts.
QList<QString> getOnlineMapOptions();
// The number before the first "." of a version text; -1 when it is none.
int majorVersion(QString version);
// The major number of this program's own version.
int majorVersion();
// This program's version: three decimal numbers joined by ".".
QString programVersion();
// The key code and Shift modifier that typing the character would produce.
void convertCharToKey(QChar character, int& key, QFlags<Qt::KeyboardModifier>& modifiers);

} // namespace Utilities
