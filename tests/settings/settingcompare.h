#pragma once

#include <QtCore/QVariant>
#include <QtGui/QFont>

#include "theme.h"

// Whether two setting values are the same value of the same stored type. A
// Theme is compared by name and one colour, a QFont by family; everything else
// exactly (an int 1 is not a bool true).
inline bool sameSettingValue(QVariant const& a, QVariant const& b)
{
    if (a.metaType() != b.metaType())
        return false;
    if (a.metaType() == QMetaType::fromType<Theme>()) {
        const Theme ta = a.value<Theme>();
        const Theme tb = b.value<Theme>();
        return ta.name == tb.name && ta.background1Color == tb.background1Color;
    }
    if (a.metaType() == QMetaType::fromType<QFont>())
        return a.value<QFont>().family() == b.value<QFont>().family();
    return a == b;
}

inline QByteArray describeSettingValue(QVariant const& v)
{
    QString text;
    if (v.metaType() == QMetaType::fromType<Theme>())
        text = v.value<Theme>().name;
    else if (v.metaType() == QMetaType::fromType<QFont>())
        text = v.value<QFont>().family();
    else
        text = v.toString();
    return QByteArray(v.metaType().name() ? v.metaType().name() : "null") + "(" + text.toUtf8() + ")";
}

#define COMPARE_SETTING_VALUE(actual, expected)                                                                        \
    QVERIFY2(sameSettingValue(actual, expected),                                                                       \
             "got " + describeSettingValue(actual) + ", expected " + describeSettingValue(expected))
