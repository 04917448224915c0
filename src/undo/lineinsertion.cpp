#include "lineinsertion.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "tablemodel.h"

LineInsertion::LineInsertion(TableModel* model, Qt::Orientation orientation, RangeVector const& cells, int count,
                             bool before, bool copies)
    : model(model)
    , orientation(orientation)
    , count(count)
    , before(before)
{
    auto list = [&] {
        if (rows())
            model->getOrderedSetOfRows(selectedLines, cells, RangeIndexType::MODEL);
        else
            model->getOrderedSetOfCols(selectedLines, cells, RangeIndexType::MODEL);
        std::erase_if(selectedLines, [](int line) { return line < 0; });
        // Selected line i lands count places on for each block before it: i
        // blocks before it after the insert, one more when its own block goes
        // before it.
        insertionPoints.reserve(selectedLines.size());
        for (int line : selectedLines)
            insertionPoints.push_back(before ? line : line + 1);
        populateFilterLists();
        std::sort(insertionPoints.begin(), insertionPoints.end());
    };
    // The selected rows of a large table number millions, and listing,
    // ordering and mapping them takes a while: beside the window, which goes
    // on painting the table meanwhile, under the label of the step they
    // begin. A table has few columns.
    if (rows())
        model->runReadingStep(copies ? QStringLiteral("Copying the rows...") : QStringLiteral("Inserting the rows..."),
                              list);
    else
        list();
}

// The model moves the raw indexes of its filters and hidden lines with every
// insertion: an index at or after the raw line where a block goes in moves on
// by the block's size. The list after is computed the same way, in raw
// indexes, so that a filter on a concealed line moves with its line too.
void LineInsertion::populateFilterLists()
{
    filtersBefore = model->filter_list;
    std::stable_sort(filtersBefore.begin(), filtersBefore.end(),
                     rows() ? sortFilterRowAscending : sortFilterColAscending);
    filtersAfter = filtersBefore;

    std::vector<int> raw_points =
        rows() ? model->getRawFromModelRows(insertionPoints) : model->getRawFromModelCols(insertionPoints);
    std::sort(raw_points.begin(), raw_points.end());
    auto shifted = [&](int raw) {
        const auto blocks_at_or_before =
            std::upper_bound(raw_points.begin(), raw_points.end(), raw) - raw_points.begin();
        return raw + int(blocks_at_or_before) * count;
    };

    const RangeType on_line = rows() ? RangeType::ROW : RangeType::COLUMN;
    for (FilterData& filter : filtersAfter) {
        if (filter.range.type == on_line) {
            int& line = rows() ? filter.range.row : filter.range.col;
            line = shifted(line);
        } else {
            // A filter of the other kind lists the lines of this axis that
            // stay shown although they fail it.
            for (int& line : filter.violation_list)
                line = shifted(line);
        }
    }
}

int LineInsertion::shiftOf(std::size_t index) const
{
    return int(index + (before ? 1 : 0)) * count;
}

int LineInsertion::computeNew(int old, int offset) const
{
    auto const after = std::upper_bound(selectedLines.begin(), selectedLines.end(), old);
    if (after == selectedLines.begin())
        return old + offset;
    return old + shiftOf(std::size_t(after - selectedLines.begin()) - 1) + offset;
}

RewriteOutcome LineInsertion::buildColumnRows(std::atomic<bool>* stop, bool copies)
{
    if (rows() || !ColumnRowsSwap::worthBuilding(*model))
        return RewriteOutcome::Unsupported;
    std::vector<int> raw_points;
    std::vector<int> raw_sources;
    if (insertionPoints.empty()
        || !model->columnBlocksRaw(insertionPoints, count, copies ? selectedLines : std::vector<int>(), raw_points,
                                   raw_sources))
        return RewriteOutcome::Unsupported;
    return columnRows.build(*model, ColumnRowPlan::insertBlocks(std::move(raw_points), count, std::move(raw_sources)),
                            stop);
}

void LineInsertion::insertBlocks() const
{
    columnRows.run(*model, [&] { onePass = model->insertLineBlocks(orientation, insertionPoints, count, {}); });
    if (!onePass)
        insertBlocksOneByOne();
    model->setFilterListDontApply(filtersAfter);
}

void LineInsertion::insertCopies() const
{
    // Copies of stored columns reach every row up to the last new column:
    // the rows they pad keep their counts of cells, which removeBlocks gives
    // them back.
    model->tableData.recordingRowLengths(rowLengths, [&] {
        // The insertion points ascend as the selected lines do, one each.
        columnRows.run(*model,
                       [&] { onePass = model->insertLineBlocks(orientation, insertionPoints, count, selectedLines); });
        if (!onePass)
            insertBlocksOneByOne();
        model->setFilterListDontApply(filtersAfter);
        if (!onePass)
            copyIntoBlocks();
    });
}

// Each block on its own, the last first, so that every lower point stays
// valid: a pass over the lines after each point.
void LineInsertion::insertBlocksOneByOne() const
{
    for (auto it = insertionPoints.rbegin(); it != insertionPoints.rend(); ++it) {
        if (rows())
            model->insertRows(*it, count, QModelIndex());
        else
            model->insertColumns(*it, count, QModelIndex());
    }
}

void LineInsertion::removeBlocks() const
{
    // The blocks go as they came: those put in in one pass are taken out in
    // one.
    bool removed = false;
    if (onePass)
        columnRows.run(*model, [&] { removed = model->removeLineBlocks(orientation, insertionPoints, count); });
    if (!removed) {
        for (int point : insertionPoints) {
            if (rows())
                model->removeRows(point, count, QModelIndex());
            else
                model->removeColumns(point, count, QModelIndex());
        }
    }
    model->tableData.restoreRowLengths(rowLengths);
    model->setFilterListDontApply(filtersBefore);
}

void LineInsertion::copyIntoBlocks() const
{
    for (std::size_t i = 0; i < selectedLines.size(); ++i) {
        int const now = selectedLines[i] + shiftOf(i);
        for (int k = 1; k <= count; ++k) {
            int const offset = before ? -k : k;
            if (rows())
                model->duplicateRow(now, offset);
            else
                model->duplicateColumn(now, offset);
        }
    }
}

std::size_t LineInsertion::linesWithin(Range const& range, int line_count) const
{
    int const first = std::max(rows() ? range.row : range.col, 0);
    int const last = std::min(rows() ? range.end_row : range.end_col, line_count - 1);
    if (last < first)
        return 0;
    return std::size_t(std::upper_bound(selectedLines.begin(), selectedLines.end(), last)
                       - std::lower_bound(selectedLines.begin(), selectedLines.end(), first));
}

RangeVector LineInsertion::walkSelection(RangeVector list, bool keep_block_runs) const
{
    if (list.empty()) {
        Range cell(0, 0, RangeIndexType::MODEL);
        cell.has_main_cell = true;
        list.push_back(cell);
        return list;
    }
    // Row commands split columns into cells and blocks into rows on the
    // selected rows; column commands split rows into cells and blocks into
    // columns.
    const RangeType line_type = rows() ? RangeType::ROW : RangeType::COLUMN;
    const RangeType across_type = rows() ? RangeType::COLUMN : RangeType::ROW;
    int const line_count = rows() ? model->rowCountModel() : model->columnCountModel();

    // A whole table or column splits into a range per selected line: room
    // for the splits up front, since a range is dear to move.
    std::size_t splits = 0;
    for (Range const& range : list) {
        if (range.type == RangeType::TABLE || range.type == across_type)
            splits += 2 * linesWithin(range, line_count) + 1;
    }
    list.reserve(list.size() + splits);
    // The split ranges leave the list in one pass at the end: taking each
    // out where it stands would move every range after it.
    std::vector<std::size_t> split_places;
    bool main_placed = false;
    std::size_t const walked = list.size();
    std::size_t i = 0;
    while (i < list.size()) {
        // The main cell's offsets from the split range's start: along this
        // command's axis, then across it.
        int ref_along = 0;
        int ref_across = 0;
        bool kept_main = false;
        if (i < walked && (list[i].type == RangeType::TABLE || list[i].type == across_type)) {
            const Range range = std::move(list[i]);
            if (range.has_main_cell) {
                if (range.type == RangeType::TABLE) {
                    ref_along = rows() ? range.main_cell_row : range.main_cell_col;
                    ref_across = rows() ? range.main_cell_col : range.main_cell_row;
                } else {
                    ref_along = range.main_cell_index;
                    ref_across = rows() ? range.col : range.row;
                }
            }
            split_places.push_back(i++);
            int const first = rows() ? range.row : range.col;
            // A set end keeps the pieces inside the range along this axis.
            int const last = std::min(rows() ? range.end_row : range.end_col, line_count - 1);
            // A block whose end is set along this axis also keeps its lines
            // between the selected ones, as blocks of their runs: its cells
            // stay selected as they would one by one, where the selection to
            // restore is not the command's own cells. The runs are walked
            // no further.
            bool const keeps_runs = keep_block_runs && range.type == RangeType::TABLE
                && (rows() ? range.end_row : range.end_col) != INT_MAX;
            int next_run = first;
            auto keepRun = [&](int run_last) {
                if (!keeps_runs || next_run > run_last)
                    return;
                Range& block = list.emplace_back(RangeType::TABLE, RangeIndexType::MODEL);
                block.row = rows() ? next_run : range.row;
                block.end_row = rows() ? run_last : range.end_row;
                block.col = rows() ? range.col : next_run;
                block.end_col = rows() ? range.end_col : run_last;
                int const main_along = first + ref_along;
                if (range.has_main_cell && main_along >= next_run && main_along <= run_last) {
                    block.has_main_cell = true;
                    block.main_cell_row = rows() ? main_along - next_run : ref_across;
                    block.main_cell_col = rows() ? ref_across : main_along - next_run;
                    main_placed = true;
                }
            };
            auto const from = std::lower_bound(selectedLines.begin(), selectedLines.end(), std::max(first, 0));
            for (auto it = from; it != selectedLines.end() && *it <= last; ++it) {
                int const line = *it;
                keepRun(line - 1);
                next_run = line + 1;
                // Each piece made in its place: a range is dear to copy.
                if (range.type == RangeType::TABLE) {
                    // The cells the block cuts out of this line stay cut out
                    // of its piece; a line cut out whole gives none.
                    std::vector<int> cut;
                    bool whole_line_cut = false;
                    std::size_t const n = std::min(range.excluded_rows.size(), range.excluded_cols.size());
                    for (std::size_t k = 0; k < n; ++k) {
                        int const cut_along = rows() ? range.excluded_rows[k] : range.excluded_cols[k];
                        int const cut_across = rows() ? range.excluded_cols[k] : range.excluded_rows[k];
                        if (cut_along == line && cut_across == -1)
                            whole_line_cut = true;
                        else if ((cut_along == line || cut_along == -1) && cut_across != -1)
                            cut.push_back(cut_across);
                    }
                    if (whole_line_cut)
                        continue;
                    // The line starts and ends where the block did across it.
                    Range& piece = list.emplace_back(line, line_type, RangeIndexType::MODEL);
                    if (rows()) {
                        piece.col = range.col;
                        piece.end_col = range.end_col;
                        piece.excluded_cols = std::move(cut);
                    } else {
                        piece.row = range.row;
                        piece.end_row = range.end_row;
                        piece.excluded_rows = std::move(cut);
                    }
                } else {
                    // A line cut out of a whole column (row) gives no cell.
                    std::vector<int> const& cut = rows() ? range.excluded_rows : range.excluded_cols;
                    if (std::find(cut.begin(), cut.end(), line) != cut.end())
                        continue;
                    if (rows())
                        list.emplace_back(line, range.col, RangeIndexType::MODEL);
                    else
                        list.emplace_back(range.row, line, RangeIndexType::MODEL);
                }
                if (line - first == ref_along) {
                    Range& piece = list.back();
                    piece.has_main_cell = true;
                    if (piece.type != RangeType::CELL)
                        piece.main_cell_index = ref_across;
                    main_placed = true;
                }
            }
            keepRun(last);
        } else {
            kept_main = list[i].has_main_cell;
            ++i;
        }
        if (!kept_main && !main_placed && !list.empty()) {
            Range& last = list.back();
            last.has_main_cell = true;
            if (last.type != RangeType::CELL)
                last.main_cell_index = std::max(ref_across, 0);
        }
        main_placed = true;
    }
    if (!split_places.empty()) {
        std::size_t next = 0;
        std::size_t write = 0;
        for (std::size_t read = 0; read < list.size(); ++read) {
            if (next < split_places.size() && split_places[next] == read) {
                ++next;
                continue;
            }
            if (write != read)
                list[write] = std::move(list[read]);
            ++write;
        }
        list.erase(list.begin() + std::ptrdiff_t(write), list.end());
    }
    return list;
}

TableModel::PreparedSelection LineInsertion::builtBeside(std::function<RangeVector()> const& build) const
{
    // A range for each selected line of a large table takes seconds to
    // build and order: beside the window, which goes on painting the table
    // meanwhile, so that only moves are left for the window's thread.
    Range const main_cell = model->mainCell;
    TableModel::PreparedSelection prepared;
    model->runReadingStep(
        rows() ? QStringLiteral("Selecting the new rows...") : QStringLiteral("Selecting the new columns..."),
        [&] { prepared = model->prepareSelection(build(), main_cell); },
        std::int64_t(selectedLines.size()) * kCellsPerSelectedLine);
    return prepared;
}

TableModel::PreparedSelection LineInsertion::selectionAfterInsert(RangeVector const& source, int before_offset,
                                                                  bool keep_block_runs) const
{
    if (source.empty())
        return model->prepareSelection(walkSelection(source), model->mainCell);
    int const offset = before ? before_offset : count;
    return builtBeside([&] {
        RangeVector list = walkSelection(source, keep_block_runs);
        for (Range& range : list) {
            int& line = lineOf(range);
            line = computeNew(line, offset);
            // A block left of a run of lines between the selected ones
            // moves whole: no insertion point lies inside it.
            if (range.type == RangeType::TABLE) {
                int& end_line = rows() ? range.end_row : range.end_col;
                end_line = computeNew(end_line, offset);
            }
        }
        return list;
    });
}

TableModel::PreparedSelection LineInsertion::selectionAfterDuplicate(RangeVector const& source) const
{
    if (source.empty())
        return model->prepareSelection(walkSelection(source), model->mainCell);
    return builtBeside([&] {
        RangeVector list = walkSelection(source);
        for (Range& range : list) {
            int& line = lineOf(range);
            auto const it = std::lower_bound(selectedLines.begin(), selectedLines.end(), line);
            if (it != selectedLines.end() && *it == line) {
                int const now = line + shiftOf(std::size_t(it - selectedLines.begin()));
                line = before ? now - count : now + count;
            }
        }
        return list;
    });
}
