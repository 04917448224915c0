#pragma once

#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtGui/QFont>

// Readings of setting values shared by the getters, the file converters and
// the text hooks.
namespace SettingVariant {

// An enumeration value from a variant. Settings hold enumerations as plain
// ints; a variant of the enumeration type itself is read directly. Anything
// that is not a number gives the enumerator 0.
template <typename Enum> Enum toEnum(QVariant const& value)
{
    if (value.metaType() == QMetaType::fromType<Enum>())
        return value.value<Enum>();
    bool ok = false;
    int const number = value.toInt(&ok);
    return static_cast<Enum>(ok ? number : 0);
}

// The font family a FONT value names: the text before the first comma of the
// value's text form. That is the family for a QFont value (its string form
// starts with the family) and for a plain family name.
inline QString fontFamily(QVariant const& value)
{
    const QString text =
        value.metaType() == QMetaType::fromType<QFont>() ? value.value<QFont>().toString() : value.toString();
    return text.section(u',', 0, 0);
}

} // namespace SettingVariant
