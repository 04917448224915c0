// The filter list: removing a line's filter, applying the filters again,
// removing them all, looking one up, adding or replacing filters, and
// filters made from the selected cells' contents. Each change installs a
// whole new list with one ApplyFiltersCommand, so that one undo step brings
// back the list from before, exceptions included. The list keeps its order:
// a replaced filter stays in its place, a new one goes last.

#include "tableview.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>
#include <unordered_map>

#include <QtCore/QScopeGuard>
#include <QtCore/QSet>

#include "filtercommands.h"
#include "memoryguard.h"
#include "selectedcellrows.h"
#include "storedtextcells.h"
#include "tabledata.h"
#include "tablemodel.h"
#include "waitprogress.h"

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
    pushFilters(
        [](std::vector<FilterData> const& restored, std::vector<FilterData>& filters, std::atomic<bool> const*) {
            filters = restored;
            for (FilterData& filter : filters)
                filter.violation_list.clear();
            return true;
        });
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
    // Applying the list marks and hides lines, and the step keeps what it
    // shows and hides for undo: 12 to 22 bytes a line measured on large
    // tables, weighed before any of it is made. Only the lines of an axis
    // that is concealed before or after count: column filters and hidden
    // rows conceal rows, row filters and hidden columns conceal columns.
    constexpr std::int64_t filtered_line_bytes = 32;
    bool conceals_rows = !table_model->getHiddenRows().empty();
    bool conceals_cols = !table_model->getHiddenCols().empty();
    for (std::vector<FilterData> const* list : {&table_model->filter_list, &filters}) {
        for (FilterData const& filter : *list) {
            conceals_rows = conceals_rows || filter.range.type == RangeType::COLUMN;
            conceals_cols = conceals_cols || filter.range.type == RangeType::ROW;
        }
    }
    std::int64_t const lines = (conceals_rows ? std::int64_t(table_model->rowCountRaw()) : 0)
        + (conceals_cols ? std::int64_t(table_model->columnCountRaw()) : 0);
    runUnlessOutOfMemory(QStringLiteral("filter the table"), [&] {
        weighCellStep(lines, filtered_line_bytes);
        applyFilterList(std::move(filters));
    });
}

namespace {

// The list with each given filter in place of every filter of its line,
// without exceptions, or at the end with its own.
std::vector<FilterData> mergedFilterList(TableModel const& model, std::vector<FilterData> list,
                                         std::vector<FilterData> filters)
{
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
        given.range = rawRangeOf(model, given.range);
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
    return list;
}

} // namespace

void TableView::applyFilterList(std::vector<FilterData> filters)
{
    pushFilters([&](std::vector<FilterData> const& restored, std::vector<FilterData>& list, std::atomic<bool> const*) {
        list = mergedFilterList(*table_model, restored, std::move(filters));
        return true;
    });
}

void TableView::pushFilters(
    std::function<bool(std::vector<FilterData> const&, std::vector<FilterData>&, std::atomic<bool> const*)> const& make)
{
    // The list to restore keeps the lines that are shown now although they
    // fail their filters; a step that ends without a command puts the
    // exceptions back as they were.
    std::vector<std::vector<int>> exceptions;
    exceptions.reserve(table_model->filter_list.size());
    for (FilterData const& filter : table_model->filter_list)
        exceptions.push_back(filter.violation_list);
    bool pushed = false;
    auto const put_back = qScopeGuard([&] {
        if (pushed || exceptions.size() != table_model->filter_list.size())
            return;
        for (std::size_t i = 0; i < exceptions.size(); ++i)
            table_model->filter_list[i].violation_list = std::move(exceptions[i]);
    });
    table_model->updateFilterViolationList();
    std::vector<FilterData> restored = table_model->filter_list;

    // The new list is matched against the cells once, here, and the command
    // keeps what it conceals, so that its redo and undo read no cell. Undo
    // conceals what the filters conceal now: the list from before, applied
    // again, would let through a line that passes it or is a header line
    // now (a data line that a removal made the first), and the steps below
    // on the undo stack would find other lines where they left theirs.
    std::vector<FilterData> list;
    TableModel::FilterConcealment concealed;
    TableModel::FilterConcealment restored_concealed {table_model->filtered_rows, table_model->filtered_cols};
    std::atomic<bool> stop {false};
    // Matching costs a few microseconds a cell: from a tenth of a million
    // cells on, the step would hold the window for a visible time.
    constexpr std::int64_t beside_cells = 100000;
    bool const beside = table_model->rowCountRaw() >= TableData::kOffThreadRows
        || std::int64_t(table_model->rowCountRaw()) * table_model->columnCountRaw() >= beside_cells;
    std::atomic<bool> const* const flag = beside ? &stop : nullptr;
    bool made = false;
    auto work = [&] {
        made = make(restored, list, flag) && table_model->concealedByFilters(list, concealed, flag, 0.5f, 1.0f);
    };
    if (beside) {
        // Nothing the user does reaches the table meanwhile, but a reload
        // begun by other means would leave lines of a table that is gone.
        quint64 const generation = table_model->tableData.loadGeneration();
        table_model->runStoppableReadingStep(tr("Filtering..."), stop, work);
        made = made && !stop.load() && table_model->tableData.loadGeneration() == generation;
    } else {
        work();
    }
    if (!made)
        return;
    pushed = true;
    pushUndoCommand(new ApplyFiltersCommand(table_model, table_model->selection, std::move(list), std::move(restored),
                                            std::move(concealed), std::move(restored_concealed), true));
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

// The texts of one filter made from cell contents: each cell's stored text
// escaped so that it matches only itself, then lower-cased (the filter
// ignores case), without repeats, in the order met.
class ContentsTexts {
public:
    // The length of the text kept, or -1 when it repeats one kept before.
    qsizetype add(QString const& stored)
    {
        QString text = Utilities::applyEscapeCharsToFilterStr(stored).toLower();
        if (seen.contains(text))
            return -1;
        seen.insert(text);
        qsizetype const length = text.size();
        texts << std::move(text);
        return length;
    }
    bool empty() const { return texts.isEmpty(); }
    FilterData filter(Range range) &&
    {
        FilterData made;
        made.range = range;
        made.filter_string = texts.join(QLatin1Char('|'));
        seen = {};
        texts = {};
        made.convertFilterStrToRegexList();
        return made;
    }

private:
    QStringList texts;
    QSet<QString> seen;
};

// What filtering by the selected cells holds, measured on tables of texts
// each of its own and on tables of repeated ones. For each filter (a
// selected line) its place and list entry, which the model and the undo
// step hand to each other; for each line of the other axis what the
// filters conceal there; for each cell read the look-up of its text; and
// for each text kept (a text repeated along a line is kept once) its
// escaped and parsed forms, its place in the filter's text and, while the
// filter is matched, its folded form in the matcher's set: a part for the
// text and a part for each of its characters.
constexpr std::int64_t kFilterLineBytes = 1024;
constexpr std::int64_t kFilterCrossLineBytes = 32;
constexpr std::int64_t kFilterCellBytes = 16;
constexpr std::int64_t kFilterTextBytes = 224;
constexpr std::int64_t kFilterCharBytes = 7;

// The texts' part of the figure, weighed as the texts are kept: their
// lengths are not known before they are read. The figure grows a quarter
// mebibyte ahead of what the texts take, so that a refusal comes before
// they take more than that.
class ContentsWeigher {
public:
    ContentsWeigher(MemoryGuard::Claim& claim, std::int64_t fixed)
        : m_claim(claim)
        , m_weighed(fixed)
        , m_total(fixed)
    {
    }
    // A text of length characters was kept; throws std::bad_alloc when the
    // figure no longer fits.
    void kept(qsizetype length)
    {
        if (length < 0)
            return;
        m_total += kFilterTextBytes + kFilterCharBytes * std::int64_t(length);
        if (m_total <= m_weighed)
            return;
        m_weighed = m_total + kAhead;
        if (!m_claim.fits(m_weighed))
            throw std::bad_alloc();
    }

private:
    static constexpr std::int64_t kAhead = std::int64_t(1) << 18;
    MemoryGuard::Claim& m_claim;
    std::int64_t m_weighed;
    std::int64_t m_total;
};

// One filter per selected row (or column) with a selected cell, in the
// order of the lines: its selected cells' texts along the line. Stored
// texts, not display texts: a cell over 4,096 characters is displayed cut
// short, and one under a replace preview shows its replacement, and neither
// would pass a filter made from what is displayed. The cells are walked row
// by row without a Range per cell. Reads only the table; false once stop
// (null: none) is set.
bool filtersFromContents(TableModel const& model, RangeVector const& selection, bool rows,
                         std::vector<FilterData>& filters, ContentsWeigher& weigher, std::atomic<bool> const* stop)
{
    SelectedCellRows cells(selection, model.rowCountModel(), model.columnCountModel());
    int top = 0;
    int left = 0;
    int bottom = -1;
    int right = -1;
    if (!cells.bounds(top, left, bottom, right))
        return true;
    // The columns' texts gather as the rows go by.
    std::vector<ContentsTexts> by_column(rows ? 0 : std::size_t(right - left + 1));
    std::vector<int> cols;
    if (rows) {
        // A filter is large and moved by copy: the list grows once.
        SelectedCellRows counted(selection, model.rowCountModel(), model.columnCountModel());
        std::size_t lines = 0;
        for (int row = top; row <= bottom; ++row) {
            counted.columnsOfRow(row, cols);
            lines += cols.empty() ? 0 : 1;
        }
        filters.reserve(filters.size() + lines);
    }
    std::int64_t const all = std::int64_t(bottom) - top + 1;
    for (int row = top; row <= bottom; ++row) {
        if (((row - top) & 0x3fff) == 0x3fff && stop) {
            if (stop->load(std::memory_order_relaxed))
                return false;
            WaitProgress::setProportion(0.5f * float(double(row - top) / double(all)));
        }
        cells.columnsOfRow(row, cols);
        if (cols.empty())
            continue;
        if (!rows) {
            for (int col : cols)
                weigher.kept(by_column[std::size_t(col - left)].add(StoredTextCells::storedText(model, row, col)));
            continue;
        }
        ContentsTexts texts;
        for (int col : cols)
            weigher.kept(texts.add(StoredTextCells::storedText(model, row, col)));
        filters.push_back(std::move(texts).filter(
            Range(model.tableData.getRawFromModelRow(row, false), RangeType::ROW, RangeIndexType::RAW)));
    }
    for (std::size_t i = 0; i < by_column.size(); ++i) {
        if (by_column[i].empty())
            continue;
        int const col = left + int(i);
        filters.push_back(
            std::move(by_column[i])
                .filter(Range(model.tableData.getRawFromModelCol(col, false), RangeType::COLUMN, RangeIndexType::RAW)));
    }
    return true;
}

} // namespace

void TableView::filterSelectedRowWithContents()
{
    filterSelectionWithContents(true);
}

void TableView::filterSelectedColWithContents()
{
    filterSelectionWithContents(false);
}

void TableView::filterSelectionWithContents(bool rows)
{
    if (!table_model)
        return;
    runUnlessOutOfMemory(QStringLiteral("filter by these cells"), [&] {
        RangeVector const selection = table_model->selection;
        // The lines are counted by the selection's bounds, which hold every
        // selected line and are found without walking the cells.
        int top = 0;
        int left = 0;
        int bottom = -1;
        int right = -1;
        SelectedCellRows(selection, table_model->rowCountModel(), table_model->columnCountModel())
            .bounds(top, left, bottom, right);
        std::int64_t const lines = rows ? std::int64_t(bottom) - top + 1 : std::int64_t(right) - left + 1;
        std::int64_t const cross_lines = rows ? table_model->columnCountRaw() : table_model->rowCountRaw();
        std::int64_t const fixed = std::max<std::int64_t>(lines, 0) * kFilterLineBytes
            + cross_lines * kFilterCrossLineBytes + selectedDataCells() * kFilterCellBytes;
        MemoryGuard::Claim claim;
        if (!claim.fits(fixed))
            throw std::bad_alloc();
        ContentsWeigher weigher(claim, fixed);
        pushFilters(
            [&](std::vector<FilterData> const& restored, std::vector<FilterData>& list, std::atomic<bool> const* stop) {
                std::vector<FilterData> filters;
                if (!filtersFromContents(*table_model, selection, rows, filters, weigher, stop))
                    return false;
                list = mergedFilterList(*table_model, restored, std::move(filters));
                return true;
            });
    });
}
