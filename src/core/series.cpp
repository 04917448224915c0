/*
 * Turns the short texts typed for filling cells into values. A series text is read once, in the
 * SeriesValues constructor, which settles on whole-number, decimal or list form; at() then
 * computes or looks up one value, and the string functions are built on that. The random-value
 * parsers take a separate path: they split the text into items, sort these into ranges and single
 * values, fall back to a default when there is no range, merge, and write a feedback text of what
 * was understood.
 */
#include "series.h"

#include <QtCore/QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Appends the fields of a text outside double quotes: its words.
void appendWords(QStringList& fields, QString const& part)
{
    // Skipping empty parts makes a run of spaces count as one, and a blank stretch between two
    // quoted fields adds nothing.
    for (QString const& word : part.split(u' ', Qt::SkipEmptyParts))
        fields.append(word);
}

// The list form: words separated by spaces, double quotes grouping words into
// one field (also an empty one), a backslash before a double quote making the
// quote part of the text. An unclosed quote runs to the end of the text.
QStringList splitSeriesList(QString const& series_text, int count)
{
    QStringList fields;
    QString part;
    bool quoted = false;
    const qsizetype size = series_text.size();
    for (qsizetype i = 0; i < size && fields.size() < count; ++i) {
        const QChar c = series_text.at(i);
        // A backslash before anything else falls through to the last branch and stays in the text.
        if (c == u'\\' && i + 1 < size && series_text.at(i + 1) == u'"') {
            part.append(u'"');
            ++i;
        } else if (c == u'"') {
            // A quote ends the part before it even without a space: ab"c d"e gives the fields ab,
            // c d and e.
            if (quoted)
                fields.append(part);
            else
                appendWords(fields, part);
            part.clear();
            quoted = !quoted;
        } else {
            part.append(c);
        }
    }
    // What follows the last quote has not been added yet, as only a quote closes a part inside the
    // loop.
    if (fields.size() < count) {
        if (quoted)
            fields.append(part);
        else
            appendWords(fields, part);
    }
    // One unquoted part can add several words at once: with a count of 2, "a b c" arrives here as
    // three fields.
    if (fields.size() > count)
        fields.resize(count);
    return fields;
}

// Splits a random-value text into items; "1 - 5" is one item "1-5".
// Single regular-expression passes instead of replacing pairs until none is
// left, which is quadratic in a long run of spaces.
QStringList randomItems(QString series_text)
{
    static const QRegularExpression spaces_before(QStringLiteral(" +-"));
    static const QRegularExpression spaces_after(QStringLiteral("- +"));
    // The spaces around a minus must go before the other spaces become commas, or "1 - 5" would
    // fall into three items. For the same reason "3 -5" is the range 3 to 5, while "3, -5" is two
    // values.
    series_text.replace(spaces_before, QStringLiteral("-"));
    series_text.replace(spaces_after, QStringLiteral("-"));
    series_text.replace(u' ', u',');
    return series_text.split(u',', Qt::SkipEmptyParts);
}

// Joins ranges that overlap or share an end, in place: 1-5 and 3-8 become 1-8, while 1-5 and 6-8
// stay apart. Each pair must already have its smaller end first.
template <typename T> void mergeRanges(std::vector<std::pair<T, T>>& ranges)
{
    std::sort(ranges.begin(), ranges.end(),
              [](std::pair<T, T> const& a, std::pair<T, T> const& b) { return a.first < b.first; });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        // Sorted by start, a range can only meet the last one kept. kept never passes i, so
        // writing at kept overwrites no range still to be read.
        if (kept > 0 && ranges[i].first <= ranges[kept - 1].second)
            ranges[kept - 1].second = std::max(ranges[kept - 1].second, ranges[i].second);
        else
            ranges[kept++] = ranges[i];
    }
    ranges.resize(kept);
}

// std::unique removes only neighbouring duplicates, so the sort has to come first.
template <typename T> void sortDistinct(std::vector<T>& values)
{
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
}

// Lists the ranges before the single values, as in "1 - 5, 7". For whole numbers this text can be
// typed in again and reads as the same set.
template <typename T, typename Format>
QString randomFeedback(std::vector<std::pair<T, T>> const& ranges, std::vector<T> const& values, Format format)
{
    QStringList items;
    items.reserve(qsizetype(ranges.size() + values.size()));
    for (auto const& range : ranges)
        items.append(format(range.first) + QStringLiteral(" - ") + format(range.second));
    for (T value : values)
        items.append(format(value));
    return items.join(QStringLiteral(", "));
}

} // namespace

namespace Utilities {

SeriesValues::SeriesValues(QString const& series_text, qint64 count)
{
    // The members keep their defaults here, which makes an empty list of size 0.
    if (count <= 0)
        return;
    // Empty parts are kept, so only two numbers with exactly one space between them make a series;
    // with two spaces there are three parts and the text is read as a list.
    const QStringList parts = series_text.split(u' ');
    if (parts.size() == 2) {
        bool ok_first = false;
        bool ok_interval = false;
        int const first = parts.at(0).toInt(&ok_first);
        int const interval = parts.at(1).toInt(&ok_interval);
        // Whole numbers are tried first. "1 2.5" fails here and goes on as decimals (1, 3.5, 6),
        // as does a whole number outside the int range.
        if (ok_first && ok_interval) {
            m_kind = Kind::INTEGER;
            m_first = first;
            m_interval = interval;
            m_size = count;
            return;
        }
        double const first_d = parts.at(0).toDouble(&ok_first);
        double const interval_d = parts.at(1).toDouble(&ok_interval);
        if (ok_first && ok_interval) {
            m_kind = Kind::DECIMAL;
            m_firstDecimal = first_d;
            m_intervalDecimal = interval_d;
            m_size = count;
            return;
        }
    }
    // A list holds no more values than the text has fields.
    m_list = splitSeriesList(series_text, int(std::min<qint64>(count, std::numeric_limits<int>::max())));
    // Can be less than the requested count, and is 0 for an empty text, so loops must run to
    // size() and not to count.
    m_size = m_list.size();
}

QString SeriesValues::at(qint64 k) const
{
    switch (m_kind) {
    case Kind::INTEGER:
        // 64-bit steps: a series that leaves the int range keeps counting
        // instead of wrapping around.
        return QString::number(m_first + k * m_interval);
    case Kind::DECIMAL:
        // Multiplying from the start, rather than adding step by step, keeps rounding errors from
        // piling up. The text has six significant digits, so 1234567 reads 1.23457e+06.
        return QString::number(double(k) * m_intervalDecimal + m_firstDecimal, 'g', 6);
    case Kind::LIST:
        break;
    }
    return m_list.at(qsizetype(k));
}

QStringList computeSeriesStrings(QString const& series_text, int count)
{
    const SeriesValues series(series_text, count);
    if (series.size() <= 0)
        return {};
    QStringList values;
    values.reserve(qsizetype(series.size()));
    for (qint64 k = 0; k < series.size(); ++k)
        values.append(series.at(k));
    return values;
}

QString computeSeriesExampleString(QString const& series_text, int count)
{
    QStringList values = computeSeriesStrings(series_text, count);
    // Missing fields still get their column: "a b" with a count of 3 gives "| a | b |  |".
    while (values.size() < count)
        values.append(QString());
    return QStringLiteral("| ") + values.join(QStringLiteral(" | ")) + QStringLiteral(" |");
}

void parseRandomIntString(std::vector<std::pair<int, int>>& ranges, std::vector<int>& values, QString& feedback,
                          QString series_text)
{
    // The first minus after the digits separates the ends, and each end may have its own sign:
    // "-5--1" is -5 to -1. A lone "-5" does not match and is read as a single value.
    static const QRegularExpression range_pattern(QStringLiteral(R"(^(?<val1>-?\d+)-(?<val2>-?\d+)$)"));

    // Only the values start afresh. Ranges the caller passes in take part in the merge and keep
    // the defaults below from applying.
    values.clear();
    for (QString const& item : randomItems(std::move(series_text))) {
        const QRegularExpressionMatch match = range_pattern.match(item);
        if (match.hasMatch()) {
            bool ok_a = false;
            bool ok_b = false;
            int a = match.captured(u"val1").toInt(&ok_a);
            int b = match.captured(u"val2").toInt(&ok_b);
            // The pattern accepts digits of any length, so a number too large for int is caught
            // here and its whole item is skipped.
            if (!ok_a || !ok_b)
                continue;
            if (a > b)
                std::swap(a, b);
            // Ends may come in either order, and "3-3" counts as the single value 3.
            if (a == b)
                values.push_back(a);
            else
                ranges.emplace_back(a, b);
        } else {
            bool ok = false;
            int const value = item.toInt(&ok);
            if (ok)
                values.push_back(value);
        }
    }

    if (ranges.empty()) {
        if (values.empty()) {
            ranges.emplace_back(0, 100);
        } else if (values.size() == 1) {
            // A lone value becomes a range that starts or ends at zero: 7 gives 0-7 and -4 gives
            // -4-0. Two or more values stay as they are.
            int const v = values.front();
            ranges.emplace_back(std::min(0, v), std::max(0, v));
            values.clear();
        }
    }
    mergeRanges(ranges);

    sortDistinct(values);
    // Both lists are sorted, so one walk finds the values inside a range.
    std::size_t r = 0;
    std::size_t kept = 0;
    for (int value : values) {
        // r only moves forward, since a range that ends below this value also ends below the later
        // ones. With ranges 1-5 and 8-9, the value 3 is dropped, and 7 moves r on to 8-9 and is
        // kept.
        while (r < ranges.size() && ranges[r].second < value)
            ++r;
        if (r < ranges.size() && ranges[r].first <= value)
            continue;
        values[kept++] = value;
    }
    values.resize(kept);

    feedback = randomFeedback(ranges, values, [](int v) { return QString::number(v); });
}

void parseRandomDoubleString(std::vector<std::pair<double, double>>& ranges, std::vector<double>& values,
                             QString& feedback, QString series_text)
{
    // An end may have a fraction but no exponent, so "1e-3" is not split at its minus and is read
    // as the single value 0.001.
    static const QRegularExpression range_pattern(QStringLiteral(R"(^(?<val1>-?\d+(\.\d*)?)-(?<val2>-?\d+(\.\d*)?)$)"));

    // "nan" and "inf" read as numbers but have no place in a range to draw from
    // (and NaN would break the sorting below).
    auto const read = [](QString const& text, double& out) {
        bool ok = false;
        out = text.toDouble(&ok);
        return ok && std::isfinite(out);
    };

    values.clear();
    for (QString const& item : randomItems(std::move(series_text))) {
        const QRegularExpressionMatch match = range_pattern.match(item);
        if (match.hasMatch()) {
            double a = 0;
            double b = 0;
            if (!read(match.captured(u"val1"), a) || !read(match.captured(u"val2"), b))
                continue;
            if (a > b)
                std::swap(a, b);
            if (a == b)
                values.push_back(a);
            else
                ranges.emplace_back(a, b);
        } else {
            double value = 0;
            if (read(item, value))
                values.push_back(value);
        }
    }

    if (ranges.empty()) {
        if (values.empty()) {
            ranges.emplace_back(0.0, 10.0);
        } else if (values.size() == 1) {
            double const v = values.front();
            ranges.emplace_back(std::min(0.0, v), std::max(0.0, v));
            values.clear();
        } else {
            sortDistinct(values);
        }
    } else {
        // This also drops items whose two ends are equal: "1-2, 3-3" leaves only 1-2.
        values.clear();
    }
    mergeRanges(ranges);

    // Only the feedback is rounded to six significant digits; the ranges and values keep their
    // full precision.
    feedback = randomFeedback(ranges, values, [](double v) { return QString::number(v, 'g', 6); });
}

} // namespace Utilities
