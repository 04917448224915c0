#pragma once

#include <cstdint>

#include <QtCore/QMetaType>
#include <QtCore/QString>

// The analyses of one column, in the order of the grid rows that show them.
enum class AnalysisType : std::int32_t {
    NUMBER_OF_FIELDS = 0,
    NUMBER_OF_NON_EMPTY_FIELDS = 1,
    NUMBER_OF_EMPTY_FIELDS = 2,
    PERCENT_NON_EMPTY_FIELDS = 3,
    MINIMUM_FIELD_LENGTH = 4,
    MAXIMUM_FIELD_LENGTH = 5,
    DATA_TYPE = 6,
};

inline constexpr int kNumAnalysisTypes = 7;

// The row text of an analysis; empty for a value outside the enumeration.
QString convertAnalysisTypeToString(AnalysisType type);

// One analysis of one column, kept as a grid cell's payload so that its text
// can be written again (with or without group separators) without reading
// the table again. A plain value; any thread.
struct ColumnAnalysis {
    AnalysisType type = AnalysisType::NUMBER_OF_FIELDS;
    QString name;
    std::int32_t int_value = 0;
    double double_value = 0.0;
    QString string_value;
    // Which value is set: 0 int_value, 1 double_value, 2 string_value, 3 none.
    std::int32_t value_kind = 3;
};

Q_DECLARE_METATYPE(ColumnAnalysis)
