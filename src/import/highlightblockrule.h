#pragma once

#include <QtCore/QRegularExpression>
#include <QtCore/QString>

// A highlighter rule for a stretch that may span lines: from a match of the
// start pattern to the next match of the end pattern, in the named style.
struct HighlightBlockRule {
    QRegularExpression startPattern;
    QRegularExpression endPattern;
    QString formatName;
};
