// Find and replace over the model: the main cell and the selection are turned
// into raw indexes for the storage's search, and the matches come back in the
// index space each caller works in. Also the highlighted ranges that the cell
// display paints, and the block jump.

#include "tablemodel.h"

#include "indexlist.h"

#include <algorithm>

namespace {

// A block's two exclusion lists run in parallel: (r, c) cuts out one cell,
// (r, -1) the whole row r and (-1, c) the whole column c.
bool blockExcludes(Range const& range, int row, int col)
{
    const std::size_t n = std::min(range.excluded_rows.size(), range.excluded_cols.size());
    for (std::size_t i = 0; i < n; ++i) {
        int const r = range.excluded_rows[i];
        int const c = range.excluded_cols[i];
        if (r == -1 && c == -1)
            continue;
        if ((r == -1 || r == row) && (c == -1 || c == col))
            return true;
    }
    return false;
}

// Whether a range holds a cell between its start and its end fields, less
// what it excludes.
bool rangeHoldsCell(Range const& range, int row, int col)
{
    switch (range.type) {
    case RangeType::CELL:
        return range.row == row && range.col == col;
    case RangeType::ROW:
        return range.row == row && range.col <= col && col <= range.end_col && !listHas(range.excluded_cols, col);
    case RangeType::COLUMN:
        return range.col == col && range.row <= row && row <= range.end_row && !listHas(range.excluded_rows, row);
    case RangeType::TABLE:
        return range.row <= row && row <= range.end_row && range.col <= col && col <= range.end_col
            && !blockExcludes(range, row, col);
    case RangeType::INVALID:
        break;
    }
    return false;
}

} // namespace

// ---- The find bar's query -------------------------------------------------------------

void TableModel::setFindReplaceQuery(FindReplaceQuery query)
{
    find_replace_query = std::move(query);
}

void TableModel::onFindReplaceClosed()
{
    find_replace_query = FindReplaceQuery();
}

QString TableModel::findQueryError(FindReplaceQuery const& query) const
{
    // Storage tests a plain text, and the empty text, without an expression.
    if (!query.regex || query.find_text.isEmpty())
        return QString();
    // The same cached expression the search then uses, so that the pattern
    // is compiled once for the check and every cell after it.
    bool valid = false;
    QRegularExpression const& regex = tableData.getOrCreateRegex(query, valid);
    return valid ? QString() : regex.errorString();
}

// ---- Matching ---------------------------------------------------------------------------

bool TableModel::determineMatch(FindReplaceQuery query, int row, int col) const
{
    return tableData.determineMatch(std::move(query), row, col);
}

bool TableModel::determineMatch(FindReplaceQuery query, int row, int col, std::vector<int>& positions) const
{
    return tableData.determineMatch(std::move(query), row, col, positions);
}

Range TableModel::findStep(FindReplaceQuery query, bool include_start, bool forward)
{
    const Range start = getRawRange(mainCell);
    // Only a search on the worker can be stopped, and runFindJob says so: a
    // stop from before the table was loaded editable is no answer here.
    lastFindDone = true;
    Range match;
    if (tableData.isReadOnly()) {
        // Read from the file: a search of the whole table reads all of it.
        TableData::FindRequest request;
        request.start = start;
        request.includeStart = include_start;
        request.forward = forward;
        request.inSelection = query.in_selected_cells;
        if (request.inSelection)
            request.selection = getRawRange(selection);
        request.query = std::move(query);
        match = runFindJob(std::move(request)).match;
    } else if (query.in_selected_cells) {
        // Converting a large selection costs a pass over it: only a search
        // within it needs the raw form.
        RangeVector raw_selection = getRawRange(selection);
        match = forward ? tableData.findNextMatch(std::move(query), start, include_start, raw_selection)
                        : tableData.findPrevMatch(std::move(query), start, include_start, raw_selection);
    } else {
        match = forward ? tableData.findNextMatch(std::move(query), start, include_start)
                        : tableData.findPrevMatch(std::move(query), start, include_start);
    }
    return endStep(getModelRange(std::move(match)));
}

Range TableModel::endStep(Range match)
{
    lastFindMatch = match != Range();
    return match;
}

Range TableModel::findNextMatch(FindReplaceQuery query, bool include_start)
{
    return findStep(std::move(query), include_start, true);
}

Range TableModel::findPrevMatchMatch(FindReplaceQuery query, bool include_start)
{
    return findStep(std::move(query), include_start, false);
}

// ---- Replacing ----------------------------------------------------------------------------

namespace {

// The replaced cell becomes the main cell of whoever applies it.
Range markedAsMainCell(Range replaced)
{
    if (replaced != Range())
        replaced.has_main_cell = true;
    return replaced;
}

} // namespace

Range TableModel::replaceNextMatch(FindReplaceQuery query, bool include_start)
{
    lastFindDone = true;
    const Range start = getRawRange(mainCell);
    if (query.in_selected_cells) {
        RangeVector raw_selection = getRawRange(selection);
        return endStep(
            markedAsMainCell(tableData.replaceNextMatch(std::move(query), start, include_start, raw_selection)));
    }
    return endStep(markedAsMainCell(tableData.replaceNextMatch(std::move(query), start, include_start)));
}

Range TableModel::replacePrevMatch(FindReplaceQuery query, bool include_start)
{
    lastFindDone = true;
    const Range start = getRawRange(mainCell);
    if (query.in_selected_cells) {
        RangeVector raw_selection = getRawRange(selection);
        return endStep(
            markedAsMainCell(tableData.replacePrevMatch(std::move(query), start, include_start, raw_selection)));
    }
    return endStep(markedAsMainCell(tableData.replacePrevMatch(std::move(query), start, include_start)));
}

Range TableModel::replace(FindReplaceQuery query, Range cell, std::vector<int> positions, bool all)
{
    return tableData.replace(std::move(query), std::move(cell), std::move(positions), all);
}

std::vector<FindResult> TableModel::findAll(FindReplaceQuery query, bool user_indexes)
{
    // A read-only table is read from its file, and a large editable one
    // holds the window for seconds: both are searched, and their list
    // numbered, on the worker.
    if (tableData.isReadOnly() || rowCountRaw() >= TableData::kOffThreadRows
        || std::int64_t(rowCountRaw()) * columnCountRaw() >= kOffThreadCells) {
        TableData::FindRequest request;
        request.all = true;
        request.inSelection = query.in_selected_cells;
        if (request.inSelection)
            request.selection = getRawRange(selection);
        request.query = std::move(query);
        request.userIndexes = user_indexes;
        request.firstUserRow = firstRowIndex;
        request.firstUserCol = firstColIndex;
        return runFindJob(std::move(request)).results;
    }
    // Not ended until the list is whole: a search refused for want of
    // memory did not look everywhere either.
    lastFindDone = false;
    std::vector<FindResult> results;
    if (query.in_selected_cells) {
        RangeVector raw_selection = getRawRange(selection);
        results = tableData.findAll(std::move(query), raw_selection);
    } else {
        results = tableData.findAll(std::move(query));
    }
    if (user_indexes) {
        for (FindResult& result : results)
            result.range = getUserFromRawRange(std::move(result.range));
    }
    lastFindDone = true;
    return results;
}

RangeVector TableModel::replaceAll(FindReplaceQuery query)
{
    std::vector<FindResult> found;
    if (query.in_selected_cells) {
        RangeVector raw_selection = getRawRange(selection);
        found = tableData.replaceAll(std::move(query), raw_selection);
    } else {
        found = tableData.replaceAll(std::move(query));
    }
    RangeVector cells;
    cells.reserve(found.size());
    for (FindResult& result : found)
        cells.push_back(std::move(result.range));
    return cells;
}

// ---- Highlighted ranges --------------------------------------------------------------------

void TableModel::setHighlightedRange(RangeVector ranges)
{
    highlighted_ranges = getRawRange(std::move(ranges));
}

void TableModel::setHighlightedRange(Range range)
{
    setHighlightedRange(RangeVector {std::move(range)});
}

void TableModel::clearHighlightedRange()
{
    highlighted_ranges.clear();
}

bool TableModel::cellInHighlightedRange(Range const& cell) const
{
    for (Range const& range : highlighted_ranges) {
        // A concealed row or column maps to -1, so that a cell, row or
        // column range on it holds no shown cell.
        Range model = range;
        model.row = tableData.getModelFromRawRow(range.row, false, false);
        model.col = tableData.getModelFromRawCol(range.col, false, false);
        // A block's last row or column is raw too: with lines concealed inside
        // the block it lies further down than the shown line it ends on.
        if (model.end_row != INT_MAX)
            model.end_row = modelEndFromRawRow(range.end_row);
        if (model.end_col != INT_MAX)
            model.end_col = modelEndFromRawCol(range.end_col);
        model.index_type = RangeIndexType::MODEL;
        if (rangeHoldsCell(model, cell.row, cell.col))
            return true;
    }
    return false;
}

// ---- Block jump ------------------------------------------------------------------------------

bool TableModel::getNextBlockLocation(Range const& start, Range& target, Direction direction) const
{
    target = tableData.getNextBlockLocation(start, direction);
    return true;
}
