#pragma once

#include "tablemodel.h"
#include "testaccess.h"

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

GRIDLARK_DEFINE_TEST_ACCESS(TableModelTestAccess, TableModel, GRIDLARK_TABLE_MODEL_PRIVATE_MEMBERS)
