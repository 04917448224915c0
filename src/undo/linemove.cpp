/*
 * Carries the line numbers that filters hold through a block move. Filters name raw lines while
 * the move is given in model lines, so each number is turned from raw to model, moved, and turned
 * back to raw.
 */
#include "linemove.h"

#include <algorithm>

#include "tablemodel.h"

LineMove::LineMove(Qt::Orientation orientation, std::vector<int> lines, std::vector<int> places)
    : orientation(orientation)
    , lines(std::move(lines))
    , places(std::move(places))
{
}

LineMove LineMove::byOffset(Qt::Orientation orientation, std::vector<int> lines, int offset)
{
    std::vector<int> places = lines;
    for (int& place : places)
        place += offset;
    return LineMove(orientation, std::move(lines), std::move(places));
}

int LineMove::newPosition(int line) const
{
    return TableData::positionAfterMove(lines, places, line);
}

std::vector<FilterData> LineMove::carryFilters(TableModel const& model, std::vector<FilterData> filters,
                                               bool exceptions) const
{
    bool const rows = orientation == Qt::Vertical;
    auto carried = [&](int raw) {
        const int line = rows ? model.tableData.getModelFromRawRow(raw, false, false)
                              : model.tableData.getModelFromRawCol(raw, false, false);
        if (line < 0)
            return raw;
        const int moved = newPosition(line);
        return rows ? model.tableData.getRawFromModelRow(moved, false)
                    : model.tableData.getRawFromModelCol(moved, false);
    };
    const RangeType on_line = rows ? RangeType::ROW : RangeType::COLUMN;
    for (FilterData& filter : filters) {
        if (filter.range.type == on_line) {
            int& line = rows ? filter.range.row : filter.range.col;
            line = carried(line);
        } else if (exceptions && !filter.violation_list.empty()) {
            for (int& line : filter.violation_list)
                line = carried(line);
            // Carrying can break the ascending order: in that same move, with nothing concealed,
            // exceptions 3, 4 become 5, 2.
            std::sort(filter.violation_list.begin(), filter.violation_list.end());
        }
    }
    return filters;
}
