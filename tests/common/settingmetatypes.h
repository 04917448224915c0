#pragma once

#include <QtCore/QMetaType>

#include "enumtexts.h"
#include "settingdatatype.h"
#include "settingtype.h"

// The settings enums that data-driven tests put in their tables, declared once
// for every test file that includes this.
Q_DECLARE_METATYPE(SettingType)
Q_DECLARE_METATYPE(SettingDataType)
Q_DECLARE_METATYPE(ScopeType)
