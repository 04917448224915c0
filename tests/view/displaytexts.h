#pragma once

#include <QtCore/QString>
#include <QtTest/QTest>

#include "tableopsfixture.h"

// Cells whose display text differs from their stored text: a text longer
// than the display shows whole, and a cell under a find/replace preview.
// Operations that write texts back must carry the stored ones.
namespace DisplayTexts {

// A text of `length` characters that ends in `tail`.
inline QString longText(int length, QString const& tail)
{
    return QString(length - tail.size(), QLatin1Char('x')) + tail;
}

// Shows `shown` in place of the text of the model cell, as the find/replace
// bar's preview does, and checks that the display really differs.
inline bool previewReplacement(TableOpsFixture& fx, int row, int col, QString const& shown)
{
    FindReplaceQuery query;
    query.mode = FindReplaceQuery::REPLACE_QUERY;
    query.find_text = fx.cell(row, col);
    query.replace_text = shown;
    query.highlight_matches = true;
    query.preview_replace = true;
    fx.model().setFindReplaceQuery(query);
    Range cell = fx.model().getRawRange(Range(row, col, RangeIndexType::MODEL));
    cell.value = shown;
    fx.model().setHighlightedRange(RangeVector {cell});
    const QString display = fx.model().data(fx.model().index(row, col), Qt::DisplayRole).toString();
    return QTest::qCompare(display, shown, "display", "shown", __FILE__, __LINE__);
}

// Checks that the display cuts the long model cell short.
inline bool displayIsCut(TableOpsFixture& fx, int row, int col)
{
    const QString display = fx.model().data(fx.model().index(row, col), Qt::DisplayRole).toString();
    return QTest::qVerify(display.size() < fx.cell(row, col).size() && display.endsWith(QLatin1String("...")),
                          "display cut short", "", __FILE__, __LINE__);
}

} // namespace DisplayTexts
