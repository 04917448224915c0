#include "tablemodel.h"

#include <algorithm>

namespace {

// The stored lines of an ascending list, without repeats.
std::vector<int> storedLines(std::vector<int> const& raws, int stored)
{
    std::vector<int> out;
    out.reserve(raws.size());
    for (int raw : raws) {
        if (raw >= 0 && raw < stored && (out.empty() || raw > out.back()))
            out.push_back(raw);
    }
    return out;
}

// Where an old raw index goes when lines land at the final positions `at`
// (ascending, distinct): on by the number of them that land at or before its
// new place. at[i] - i never decreases, so one halving search answers it.
class InsertedLinesMap {
public:
    explicit InsertedLinesMap(std::vector<int> const& at)
    {
        steps.reserve(at.size());
        for (std::size_t i = 0; i < at.size(); ++i)
            steps.push_back(at[i] - int(i));
    }
    int operator()(int old_index) const
    {
        if (old_index < 0)
            return old_index;
        return old_index + int(std::upper_bound(steps.begin(), steps.end(), old_index) - steps.begin());
    }
    void apply(std::vector<int>& indexes) const
    {
        for (int& i : indexes)
            i = (*this)(i);
    }

private:
    std::vector<int> steps;
};

} // namespace

bool TableModel::removeRowsFromDataRaw(std::vector<int> const& raw_rows)
{
    const std::vector<int> raws = storedLines(raw_rows, rowCountRaw());
    if (raws.empty())
        return false;
    bool const ok = tableData.removeRowsRaw(raws, false);
    if (ok)
        shiftStoredIndexesForRemove(Qt::Vertical, raws);
    return ok;
}

bool TableModel::removeColumnsFromDataRaw(std::vector<int> const& raw_cols)
{
    const std::vector<int> raws = storedLines(raw_cols, columnCountRaw());
    if (raws.empty())
        return false;
    bool const ok = tableData.removeColsRaw(raws, false);
    if (ok)
        shiftStoredIndexesForRemove(Qt::Horizontal, raws);
    return ok;
}

bool TableModel::insertRowsInDataRaw(std::vector<int> const& at, std::vector<std::vector<std::vector<char>>>& rows)
{
    if (!tableData.insertRowsRaw(at, rows, false))
        return false;
    // The raw indexes kept beside the storage follow the lines, as for a
    // single run.
    const InsertedLinesMap moved(at);
    moved.apply(hidden_rows);
    moved.apply(filtered_rows);
    for (FilterData& filter : filter_list) {
        if (filter.range.type == RangeType::ROW)
            filter.range.row = moved(filter.range.row);
        else if (filter.range.type == RangeType::COLUMN)
            moved.apply(filter.violation_list);
    }
    return true;
}

bool TableModel::insertColumnsInDataRaw(std::vector<int> const& at, std::vector<std::vector<std::vector<char>>>& cols)
{
    if (!tableData.insertColsRaw(at, cols, false))
        return false;
    const InsertedLinesMap moved(at);
    moved.apply(hidden_cols);
    moved.apply(filtered_cols);
    for (FilterData& filter : filter_list) {
        if (filter.range.type == RangeType::COLUMN)
            filter.range.col = moved(filter.range.col);
        else if (filter.range.type == RangeType::ROW)
            moved.apply(filter.violation_list);
    }
    return true;
}
