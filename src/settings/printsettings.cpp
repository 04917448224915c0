/*
 * Saves and loads the print options by walking one key table, with std::visit turning each row's
 * member pointer into a typed field access.
 */
#include "printsettings.h"

#include <QtCore/QSettings>

namespace {

// Older files stored the unit of the page setup under this name.
QString const legacy_units_key = QStringLiteral("print/page_setup/margin_units");

// The overloads are chosen by the field's type, so a new type in the key table needs one here.
void readValue(QVariant const& value, QString& out)
{
    out = value.toString();
}
void readValue(QVariant const& value, double& out)
{
    out = value.toDouble();
}
void readValue(QVariant const& value, bool& out)
{
    out = value.toBool();
}
void readValue(QVariant const& value, int& out)
{
    out = value.toInt();
}

} // namespace

void PrintSettings::writeToConfig(QSettings& config) const
{
    for (PrintSettingKey const& row : print_setting_keys) {
        std::visit([&](auto member) { config.setValue(QString::fromLatin1(row.key), this->*member); }, row.field);
    }
    // Page_units was just written, so the old key has nothing left to supply.
    config.remove(legacy_units_key);
}

PrintSettings PrintSettings::readFromConfig(QSettings const& config)
{
    PrintSettings settings;
    for (PrintSettingKey const& row : print_setting_keys) {
        QVariant const value = config.value(QString::fromLatin1(row.key));
        // Converting an absent value would replace the default with an empty string, zero or
        // false.
        if (value.isValid())
            std::visit([&](auto member) { readValue(value, settings.*member); }, row.field);
    }
    // Asks the config, not the field, which already holds its default.
    if (!config.value(QStringLiteral("print/page_setup/page_units")).isValid()) {
        QVariant const legacy = config.value(legacy_units_key);
        if (legacy.isValid())
            settings.page_units = legacy.toString();
    }
    return settings;
}
