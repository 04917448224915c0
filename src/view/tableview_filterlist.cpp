// The filter list: removing a line's filter, applying the filters again,
// removing them all, looking one up, adding or replacing filters, and
// filters made from the selected cells' contents. Each change installs a
// whole new list with one ApplyFiltersCommand, so that one undo step brings
// back the list from before, exceptions included. The list keeps its order:
// a replaced filter stays in its place, a new one goes last.

#include "tableview.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_map>

#include <QtCore/QSet>

#include "filtercommands.h"
#include "storedtextcells.h"
#include "tablemodel.h"

namespace {

// The range in raw indexes. A range without an index space is taken as
// raw, as stored filters are.
Range rawRangeOf(TableModel const& model, Range const& range)
{
    if (range.index_type == RangeIndexType::RAW || range.index_type == RangeIndexType::NONE)
        return range;
    return model.getRawRange(range);
}

// Whether two raw ranges name the same filtered line. A line range also
// carries an index of the other axis, which says nothing about the line: a
// model column range at row 0 converts to the raw row of the first shown
// row, which is not 0 when row 0 is hidden. Other ranges compare whole.
bool sameLine(Range const& a, Range const& b)
{
    if (a.type != b.type)
        return false;
    if (a.type == RangeType::COLUMN)
        return a.col == b.col;
    if (a.type == RangeType::ROW)
        return a.row == b.row;
    return a == b;
}

// The line a row or column filter sits on, as a key of its kind and index;
// none for other ranges.
std::optional<std::uint64_t> lineKey(Range const& range)
{
    if (range.type == RangeType::COLUMN)
        return (std::uint64_t(1) << 32) | std::uint32_t(range.col);
    if (range.type == RangeType::ROW)
        return std::uint64_t(std::uint32_t(range.row));
    return std::nullopt;
}

} // namespace

void TableView::removeRangeFromFilterList(Range range)
{
    if (!table_model)
        return;
    const Range raw = rawRangeOf(*table_model, range);
    std::vector<FilterData> filters = table_model->filter_list;
    auto const found = std::find_if(filters.begin(), filters.end(),
                                    [&raw](FilterData const& filter) { return sameLine(filter.range, raw); });
    if (found == filters.end())
        return;
    filters.erase(found);
    pushUndoCommand(new ApplyFiltersCommand(table_model, table_model->selection, std::move(filters), true));
}

void TableView::removeFilterSlot(Range range)
{
    removeRangeFromFilterList(range);
}

void TableView::refreshFilters()
{
    if (!table_model)
        return;
    // The lines shown now that fail their filters become exceptions of the
    // list that undo restores; the new list has none, so redo conceals them.
    table_model->updateFilterViolationList();
    std::vector<FilterData> restored = table_model->filter_list;
    std::vector<FilterData> filters = restored;
    for (FilterData& filter : filters)
        filter.violation_list.clear();
    pushUndoCommand(
        new ApplyFiltersCommand(table_model, table_model->selection, std::move(filters), std::move(restored), true));
}

void TableView::clearFilterList()
{
    if (!table_model)
        return;
    emit removeContextSignal(Context::FILTERED);
    pushUndoCommand(new ApplyFiltersCommand(table_model, table_model->selection, {}, true));
}

FilterData TableView::getFilterData(Range range)
{
    if (!table_model)
        return FilterData();
    const Range raw = rawRangeOf(*table_model, range);
    for (FilterData const& filter : table_model->filter_list) {
        if (sameLine(filter.range, raw))
            return filter;
    }
    return FilterData();
}

void TableView::includeFiltersInList(std::vector<FilterData> filters)
{
    if (!table_model)
        return;
    // Applying the list marks and hides lines of the whole table, and the
    // step keeps what it shows and hides for undo: about 12 bytes a line
    // measured on large tables, weighed before any of it is made.
    constexpr std::int64_t filtered_line_bytes = 32;
    runUnlessOutOfMemory(QStringLiteral("filter the table"), [&] {
        weighCellStep(std::int64_t(table_model->rowCountModel()) + table_model->columnCountModel(),
                      filtered_line_bytes);
        applyFilterList(std::move(filters));
    });
}

void TableView::applyFilterList(std::vector<FilterData> filters)
{
    // The list to restore, which the command copies when it is built, keeps
    // the lines that are shown now although they fail their filters.
    table_model->updateFilterViolationList();
    std::vector<FilterData> list = table_model->filter_list;
    // Where each line's filters sit in the list, so that a list of a filter
    // per row of a large table is merged in one pass. Filters of any other
    // kind compare whole and are few: they are looked through one by one.
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> on_line;
    std::vector<std::size_t> others;
    auto note = [&](std::size_t at) {
        if (std::optional<std::uint64_t> const key = lineKey(list[at].range))
            on_line[*key].push_back(at);
        else
            others.push_back(at);
    };
    for (std::size_t at = 0; at < list.size(); ++at)
        note(at);
    list.reserve(list.size() + filters.size());
    for (FilterData& given : filters) {
        given.range = rawRangeOf(*table_model, given.range);
        std::optional<std::uint64_t> const key = lineKey(given.range);
        std::vector<std::size_t> const* places = &others;
        if (key) {
            auto const found = on_line.find(*key);
            places = found == on_line.end() ? nullptr : &found->second;
        }
        bool replaced = false;
        if (places) {
            for (std::size_t at : *places) {
                FilterData& filter = list[at];
                if (!sameLine(filter.range, given.range))
                    continue;
                filter = given;
                filter.violation_list.clear();
                replaced = true;
            }
        }
        if (!replaced) {
            list.push_back(std::move(given));
            note(list.size() - 1);
        }
    }
    pushUndoCommand(new ApplyFiltersCommand(table_model, table_model->selection, std::move(list), true));
}

void TableView::includeFilterInList(FilterData filter)
{
    includeFiltersInList({std::move(filter)});
}

void TableView::includeFilterInListSlot(FilterData filter)
{
    includeFilterInList(std::move(filter));
}

namespace {

// One filter per group of selected cells (a row's or a column's): the
// cells' stored texts, each escaped so that it matches only itself, then
// lower-cased (the filter ignores case), without repeats, joined with "|".
// Stored texts, not display texts: a cell over 4,096 characters is displayed
// cut short, and one under a replace preview shows its replacement, and
// neither would pass a filter made from what is displayed.
std::vector<FilterData> filtersFromContents(TableModel const& model, std::vector<RangeVector> const& groups, bool rows)
{
    std::vector<FilterData> filters;
    filters.reserve(groups.size());
    for (RangeVector const& group : groups) {
        if (group.empty())
            continue;
        QStringList texts;
        QSet<QString> seen;
        for (Range const& cell : group) {
            const QString text =
                Utilities::applyEscapeCharsToFilterStr(StoredTextCells::storedText(model, cell.row, cell.col))
                    .toLower();
            if (seen.contains(text))
                continue;
            seen.insert(text);
            texts << text;
        }
        FilterData filter;
        Range const& first = group.front();
        filter.range = rows
            ? Range(model.tableData.getRawFromModelRow(first.row, false), RangeType::ROW, RangeIndexType::RAW)
            : Range(model.tableData.getRawFromModelCol(first.col, false), RangeType::COLUMN, RangeIndexType::RAW);
        filter.filter_string = texts.join(QLatin1Char('|'));
        filter.convertFilterStrToRegexList();
        filters.push_back(std::move(filter));
    }
    return filters;
}

} // namespace

namespace {

// What filtering by the selected cells holds for each cell: its place with
// its value, its text in the filter's alternatives and the compiled filter,
// 1,000 to 1,500 bytes measured, and while the filter is applied its folded
// text in the matcher's set, about a hundred bytes more for a short text.
constexpr std::int64_t kFilterCellBytes = 2048;

} // namespace

void TableView::filterSelectedRowWithContents()
{
    if (!table_model)
        return;
    runUnlessOutOfMemory(QStringLiteral("filter by these cells"), [&] {
        weighCellStep(selectedDataCells(), kFilterCellBytes);
        std::vector<RangeVector> groups;
        RangeVector selection = table_model->selection;
        table_model->getCellArrayByRows(groups, selection, false, false);
        includeFiltersInList(filtersFromContents(*table_model, groups, true));
    });
}

void TableView::filterSelectedColWithContents()
{
    if (!table_model)
        return;
    runUnlessOutOfMemory(QStringLiteral("filter by these cells"), [&] {
        weighCellStep(selectedDataCells(), kFilterCellBytes);
        std::vector<RangeVector> groups;
        RangeVector selection = table_model->selection;
        table_model->getCellArrayByCols(groups, selection, false, false);
        includeFiltersInList(filtersFromContents(*table_model, groups, false));
    });
}
