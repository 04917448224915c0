/*
 * Maps each statistic to its row text and registers the Statistic payload type with Qt's meta-type
 * system.
 */
#include "statistic.h"

namespace {
// Kept for its initialiser's side effect: the type is registered by name during static
// initialisation, and nothing here reads the id.
[[maybe_unused]] int const statistic_type_id = qRegisterMetaType<Statistic>("Statistic");
} // namespace

QString convertStatisticTypeToString(StatisticType type)
{
    switch (type) {
    case StatisticType::NUMBER_OF_DATA_POINTS:
        return QStringLiteral("Number Of Data Points");
    case StatisticType::SUM:
        return QStringLiteral("Sum");
    case StatisticType::MEAN:
        return QStringLiteral("Mean");
    case StatisticType::VARIANCE:
        return QStringLiteral("Variance");
    case StatisticType::STANDARD_DEVIATION:
        return QStringLiteral("Standard Deviation");
    case StatisticType::MEDIAN:
        return QStringLiteral("Median");
    case StatisticType::MIN:
        return QStringLiteral("Min");
    case StatisticType::MAX:
        return QStringLiteral("Max");
    case StatisticType::PERCENTILE_20:
        return QStringLiteral("20th Percentile");
    case StatisticType::PERCENTILE_40:
        return QStringLiteral("40th Percentile");
    case StatisticType::PERCENTILE_60:
        return QStringLiteral("60th Percentile");
    case StatisticType::PERCENTILE_80:
        return QStringLiteral("80th Percentile");
    }
    // Reached only when no case matches, as for StatisticType(12); without a default label,
    // compilers can warn about an enumerator left out above.
    return {};
}
