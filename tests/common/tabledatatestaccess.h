#pragma once

#include "tabledata.h"
#include "testaccess.h"

// access(tableData).m_dataContainer() and the like: the storage's own state,
// for checks of its invariants.
// clang-format off
#define GRIDLARK_TABLE_DATA_PRIVATE_MEMBERS(X) \
    X(m_dataContainer) X(m_numRawRows) X(m_numRawCols) X(m_transposed) X(m_concealedRawRows) \
    X(m_concealedRawCols)
// clang-format on

GRIDLARK_DEFINE_TEST_ACCESS(TableDataTestAccess, TableData, GRIDLARK_TABLE_DATA_PRIVATE_MEMBERS)
