#pragma once

#include <QtCore/QStringList>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTableWidget>

#include "preferencefiles.h"
#include "preferencetable.h"
#include "preftestutil.h"

// Helpers of the tests of the preference pages and their window.
namespace PageTest {

// The labels of the rows that are not hidden, in row order.
inline QStringList visibleLabels(QTableWidget const* table)
{
    QStringList labels;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->isRowHidden(row))
            continue;
        auto const* label = qobject_cast<QLabel const*>(table->cellWidget(row, 0));
        labels << (label ? label->text() : QString());
    }
    return labels;
}

// One more than the heights of the visible rows: the height a fitted table
// with hidden headers must have.
inline int fittedHeight(QTableWidget const* table)
{
    int height = 1;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (!table->isRowHidden(row))
            height += table->rowHeight(row);
    }
    return height;
}

// The user value the settings file holds for a setting, or "<missing>".
inline QString settingInFile(QString const& name)
{
    PreferenceTable table;
    if (!table.load(Utilities::getSettingsFilepath()))
        return QStringLiteral("<missing>");
    for (int row = 0; row < table.rowCount(); ++row) {
        if (table.text(row, 0) == name)
            return table.text(row, 4);
    }
    return QStringLiteral("<missing>");
}

// The user shortcut the shortcuts file holds for a command, or "<missing>".
inline QString shortcutInFile(QString const& name)
{
    PreferenceTable table;
    if (!table.load(Utilities::getShortcutsFilepath()))
        return QStringLiteral("<missing>");
    for (int row = 0; row < table.rowCount(); ++row) {
        if (table.text(row, 0) == name)
            return table.text(row, 2);
    }
    return QStringLiteral("<missing>");
}

} // namespace PageTest
