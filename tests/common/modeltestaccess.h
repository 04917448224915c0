#pragma once

#include "tablemodel.h"

// Reaches the private state of a TableModel from tests and benchmarks:
// access(model).numHeaderRows() is a reference to the member of that name
// (const for a const model).
// clang-format off
#define GRIDLARK_TABLE_MODEL_PRIVATE_MEMBERS(X) \
    X(colSubsetDone) X(savedNumRows) X(savedNumCols) X(number_regex) X(number_match) \
    X(max_double_compare_length) X(theme) X(context) X(shadeEveryOtherRow) X(shadeEveryOtherColumn) \
    X(highlightMainCellRow) X(highlightMainCellColumn) X(font) X(headerFont) X(readOnly) X(extension) \
    X(delimiter) X(saveDelimiter) X(delimiterChangedByCommand) X(lineEnding) X(lineEndingChangedByCommand) \
    X(encoding) X(encodingChangedByCommand) X(parsingStandard) X(parsingStandardChangedByCommand) \
    X(numHeaderRows) X(numHeaderCols) X(minNumTableRows) X(minNumTableCols) X(numBufferRows) X(numBufferCols) \
    X(saveAfterEachEdit) X(highlightHeaderRows) X(highlightHeaderColumns) X(freezeHeaderRows) \
    X(freezeHeaderColumns) X(firstRowIndex) X(firstColIndex) X(representColumnsAsLetters) X(maxRowHeight) \
    X(maxColumnWidth) X(autoFitRowHeight) X(autoFitColumnWidth) X(pendingAnchorCorner) X(pendingMovingCorner) \
    X(shiftSelectBase) X(shiftSelectDirection) X(shiftSelectHistory) X(highlighted_ranges) X(find_replace_query) \
    X(filtered_rows) X(filtered_cols) X(hidden_rows) X(hidden_cols) X(progressBoundaries) X(progressMutex) \
    X(progressWaitCondition) X(headerFontPointSize)
// clang-format on

template <typename Model> class TableModelTestAccess {
public:
    explicit TableModelTestAccess(Model& model)
        : m_model(model)
    {
    }

    // clang-format off
#define GRIDLARK_TABLE_MODEL_ACCESSOR(name) auto& name() const { return m_model.name; }
    // clang-format on
    GRIDLARK_TABLE_MODEL_PRIVATE_MEMBERS(GRIDLARK_TABLE_MODEL_ACCESSOR)
#undef GRIDLARK_TABLE_MODEL_ACCESSOR

private:
    Model& m_model;
};

inline TableModelTestAccess<TableModel> access(TableModel& model)
{
    return TableModelTestAccess<TableModel>(model);
}
inline TableModelTestAccess<const TableModel> access(TableModel const& model)
{
    return TableModelTestAccess<const TableModel>(model);
}
