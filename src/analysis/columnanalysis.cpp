/*
 * Registers ColumnAnalysis with Qt's meta-type system during static initialisation, and maps each
 * analysis type to the fixed text used as its record's name and row label.
 */
#include "columnanalysis.h"

namespace {
[[maybe_unused]] int const column_analysis_type_id = qRegisterMetaType<ColumnAnalysis>("ColumnAnalysis");
} // namespace

QString convertAnalysisTypeToString(AnalysisType type)
{
    // Having no default case lets a compiler warn when a new enumerator has no text here.
    switch (type) {
    case AnalysisType::NUMBER_OF_FIELDS:
        return QStringLiteral("Number of Fields");
    case AnalysisType::NUMBER_OF_NON_EMPTY_FIELDS:
        return QStringLiteral("Number of Non-Empty Fields");
    case AnalysisType::NUMBER_OF_EMPTY_FIELDS:
        return QStringLiteral("Number of Empty Fields");
    case AnalysisType::PERCENT_NON_EMPTY_FIELDS:
        return QStringLiteral("Percent Non-Empty Fields");
    case AnalysisType::MINIMUM_FIELD_LENGTH:
        return QStringLiteral("Minimum Field Length");
    case AnalysisType::MAXIMUM_FIELD_LENGTH:
        return QStringLiteral("Maximum Field Length");
    case AnalysisType::DATA_TYPE:
        return QStringLiteral("Data Type");
    }
    return {};
}
