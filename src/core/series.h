#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <utility>
#include <vector>

// The small languages typed to fill cells: a series ("1 2" counts up by 2,
// anything else is a list of texts, double quotes grouping words) and a set
// of random-value ranges and single values ("1-5, 7, 9").
// Pure functions; any thread may call them.
namespace Utilities {

// At most count values of the series; fewer when a list holds fewer fields.
QStringList computeSeriesStrings(QString const& series_text, int count);

// The same values made one at a time, for fills of more cells than a list
// of texts should hold: at(k) is what computeSeriesStrings gives at k.
class SeriesValues {
public:
    SeriesValues(QString const& series_text, qint64 count);

    qint64 size() const { return m_size; }
    // k must lie below size().
    QString at(qint64 k) const;

private:
    enum class Kind { INTEGER, DECIMAL, LIST };

    Kind m_kind = Kind::LIST;
    qint64 m_size = 0;
    qint64 m_first = 0;
    qint64 m_interval = 0;
    double m_firstDecimal = 0;
    double m_intervalDecimal = 0;
    QStringList m_list;
};

// The first count values as "| a | b | c |", padded with empty values.
QString computeSeriesExampleString(QString const& series_text, int count);

// Ranges are appended (merged and sorted by minimum), values replaced (sorted,
// distinct, none inside a range). Nothing readable gives the range 0-100.
void parseRandomIntString(std::vector<std::pair<int, int>>& ranges, std::vector<int>& values, QString& feedback,
                          QString series_text);

// As above for decimals; single values are dropped as soon as any range is
// given. Nothing readable gives the range 0-10.
void parseRandomDoubleString(std::vector<std::pair<double, double>>& ranges, std::vector<double>& values,
                             QString& feedback, QString series_text);

} // namespace Utilities
