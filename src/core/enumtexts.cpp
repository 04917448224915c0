/*
 * Converts between small settings values and their texts: refresh behaviour, scope, UUID kind,
 * booleans, column data types and version numbers. Unrecognised text is not reported as an error
 * but ends in an INVALID value, the caller's default or -1. The map hosts are cut from the search
 * host list, and the program's own major number is parsed from its version text, so each pair has
 * a single source.
 */
#include "enumtexts.h"

#include <QtCore/QStringList>

#ifndef GRIDLARK_VERSION
#error "GRIDLARK_VERSION must be defined by the build"
#endif

namespace Utilities {

QString convertRefreshBehaviorTypeToString(RefreshBehavior behavior, bool lower_case)
{
    switch (behavior) {
    case RefreshBehavior::REFRESH:
        return lower_case ? QStringLiteral("refresh") : QStringLiteral("Refresh");
    case RefreshBehavior::ASK:
        return lower_case ? QStringLiteral("ask") : QStringLiteral("Ask");
    case RefreshBehavior::IGNORE:
        return lower_case ? QStringLiteral("ignore") : QStringLiteral("Ignore");
    default:
        return lower_case ? QStringLiteral("invalid") : QStringLiteral("Invalid");
    }
}

RefreshBehavior convertRefreshBehaviorStringToType(QString const& text)
{
    const QString lower = text.toLower();
    if (lower == QLatin1String("refresh"))
        return RefreshBehavior::REFRESH;
    if (lower == QLatin1String("ask"))
        return RefreshBehavior::ASK;
    if (lower == QLatin1String("ignore"))
        return RefreshBehavior::IGNORE;
    return RefreshBehavior::INVALID;
}

QString convertScopeToString(ScopeType scope)
{
    switch (scope) {
    case ScopeType::COMMAND:
        return QStringLiteral("Command");
    case ScopeType::GLOBAL:
        return QStringLiteral("Global");
    case ScopeType::TABLE:
        return QStringLiteral("Table");
    default:
        return QStringLiteral("Invalid");
    }
}

QString convertUuidTypeToString(UuidType type)
{
    // Anything other than RANDOM_V4, an out-of-range value included, gets the v7 text.
    return type == UuidType::RANDOM_V4 ? QStringLiteral("Random (v4)") : QStringLiteral("Time-ordered (v7)");
}

bool convertStringToBool(QString text, bool default_value)
{
    text = text.toLower().trimmed();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return default_value;
}

QString convertDataTypeToString(FieldDataType types)
{
    // Bits outside the three flags are skipped: 0x5 gives "Numeric, String", while 0x8 gives "-"
    // just as 0 does.
    auto const bits = static_cast<std::uint32_t>(types);
    QStringList names;
    if (bits & static_cast<std::uint32_t>(FieldDataType::NUMERIC))
        names << QStringLiteral("Numeric");
    if (bits & static_cast<std::uint32_t>(FieldDataType::DATE))
        names << QStringLiteral("Date");
    if (bits & static_cast<std::uint32_t>(FieldDataType::STRING))
        names << QStringLiteral("String");
    return names.isEmpty() ? QStringLiteral("-") : names.join(QStringLiteral(", "));
}

QList<QString> getSearchEngineOptions()
{
    // Each of the first three also serves maps, so the map list can repeat them.
    return {QStringLiteral("duckduckgo.com"), QStringLiteral("www.google.com"), QStringLiteral("www.bing.com"),
            QStringLiteral("search.brave.com")};
}

QList<QString> getOnlineMapOptions()
{
    // Depends on the order above: moving or inserting a host among the first three changes the map
    // choices too.
    return getSearchEngineOptions().mid(0, 3);
}

int majorVersion(QString version)
{
    // "12.3.1" is cut to "12" and gives 12; a text without a dot is parsed whole, while "" and
    // "v2.1" fail and give -1.
    bool ok = false;
    int const major = version.section(QLatin1Char('.'), 0, 0).toInt(&ok, 10);
    return ok ? major : -1;
}

int majorVersion()
{
    return majorVersion(programVersion());
}

QString programVersion()
{
    return QStringLiteral(GRIDLARK_VERSION);
}

void convertCharToKey(QChar character, int& key, QFlags<Qt::KeyboardModifier>& modifiers)
{
    // Qt's letter key codes are those of the capitals, so 'a' and 'A' both give 0x41; the case
    // survives only in the modifier.
    key = character.toUpper().unicode() & 0xFF;

    // Keys typed with Shift on a US layout.
    auto shifted_symbol = [](int k) {
        switch (k) {
        case '!':
        case '"':
        case '#':
        case '$':
        case '%':
        case '&':
        case '(':
        case ')':
        case '*':
        case ':':
        case '<':
        case '?':
        case '@':
        case '^':
        case '_':
        case '{':
        case '|':
        case '}':
        case '~':
            return true;
        default:
            return false;
        }
    };

    // The case test reads the original character, since key is already upper-cased: 'A' needs
    // Shift and 'a' does not.
    char16_t const code = character.unicode();
    bool const shift = (code >= u'A' && code <= u'Z')
        || (code > 0x7F && character.category() == QChar::Letter_Uppercase) || shifted_symbol(key);
    modifiers = shift ? QFlags<Qt::KeyboardModifier>(Qt::ShiftModifier) : QFlags<Qt::KeyboardModifier>();
}

} // namespace Utilities
