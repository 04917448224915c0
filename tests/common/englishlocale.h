#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QtGlobal>

// Number texts follow the system locale, which the process reads once: tests
// that compare them pin it to English before the application exists (from
// their class's static initMain()).
inline void pinEnglishLocale()
{
    qputenv("LC_ALL", "en_US.UTF-8");
    qputenv("LANG", "en_US.UTF-8");
}
