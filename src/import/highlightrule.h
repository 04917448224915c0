#pragma once

#include <QtCore/QRegularExpression>
#include <QtCore/QString>

// One pattern of a highlighter and the name of the scheme style that its
// matches take.
struct HighlightRule {
    QRegularExpression pattern;
    QString formatName;
};
