#pragma once

#include <cstdint>

#include <QtCore/QMetaType>
#include <QtCore/QString>

// The statistics of one analysed column, in the order of the rows that show
// them.
enum class StatisticType : std::int32_t {
    NUMBER_OF_DATA_POINTS = 0,
    SUM = 1,
    MEAN = 2,
    VARIANCE = 3,
    STANDARD_DEVIATION = 4,
    MEDIAN = 5,
    MIN = 6,
    MAX = 7,
    PERCENTILE_20 = 8,
    PERCENTILE_40 = 9,
    PERCENTILE_60 = 10,
    PERCENTILE_80 = 11,
};

inline constexpr int kNumStatisticTypes = 12;

// The row text of a statistic; empty for a value outside the enumeration.
QString convertStatisticTypeToString(StatisticType type);

// One statistic of one analysed column, kept as a grid cell's payload so that
// its text can be written again (with or without group separators) without
// recomputing. A plain value; any thread.
struct Statistic {
    StatisticType type = StatisticType::NUMBER_OF_DATA_POINTS;
    QString name;
    double doubleValue = 0.0;
    int intValue = 0;
    // 0: doubleValue holds the value, 1: intValue does, 2: neither yet.
    int valueKind = 2;
    // The analysed column held no number.
    bool noData = false;
};

Q_DECLARE_METATYPE(Statistic)
