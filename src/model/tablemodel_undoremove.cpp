#include "tablemodel.h"

#include <algorithm>

namespace {

// The stored lines of an ascending list, without repeats.
std::vector<int> storedLines(const std::vector<int>& raws, int stored)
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
    explicit InsertedLinesMap(const std::vector<int>& at)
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

bool TableModel::removeRowsFromDataRaw(const std::vector<int>& raw_rows)
{
    const std::vector<int> raws = storedLines(raw_rows, rowCountRaw());
    if (raws.empty())
        return false;
    const bool ok = tableData.removeRowsRaw(raws, false);
    if (ok)
        shiftStoredIndexesForRemove(Qt::Vertical, raws);
    return ok;
}

bool TableModel::removeColumnsFromDataRaw(const std::vector<int>& raw_cols)
{
    const std::vector<int> raws = storedLines(raw_cols, columnCountRaw());
    if (raws.empty())
        return false;
    const bool ok = tableData.removeColsRaw(raws, false);
    if (ok)
        shiftStoredIndexesForRemove(Qt::Horizontal, raws);
    return ok;
}

bool TableModel::insertRowsInDataRaw(const std::vector<int>& at, std::vector<std::vector<std::vector<char>>>& rows)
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

bool TableModel::insertColumnsInDataRaw(const std::vector<int>& at, std::vector<std::vector<std::vector<char>>>& cols)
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
