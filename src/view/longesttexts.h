#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

// The few longest texts met while sampling a column, kept for laying out with
// real font metrics: only they can decide the column's width, and laying out
// five texts is far cheaper than laying out every sampled cell. A text is
// taken only when strictly longer than the shortest one kept, so a column of
// similar lengths keeps little. Value type; any thread.
class LongestTexts {
public:
    static constexpr int capacity = 5;

    // Offers one text (its length in UTF-16 units decides).
    void offer(QString const& text);

    // The kept texts, longest first.
    QList<QString> const& texts() const { return kept; }

private:
    QList<QString> kept;
    qsizetype threshold = 0;
};
