#include "lineinsertion.h"

#include <algorithm>

#include "tablemodel.h"

LineInsertion::LineInsertion(TableModel* model, Qt::Orientation orientation, RangeVector const& cells, int count,
                             bool before)
    : model(model)
    , orientation(orientation)
    , count(count)
    , before(before)
{
    std::vector<int> selected;
    if (rows())
        model->getOrderedSetOfRows(selected, cells, RangeIndexType::MODEL);
    else
        model->getOrderedSetOfCols(selected, cells, RangeIndexType::MODEL);
    insertionPoints.reserve(selected.size());
    int shift = 0;
    for (int line : selected) {
        if (line < 0)
            continue;
        if (before) {
            shift += count;
            positionMap[line] = line + shift;
            insertionPoints.push_back(line);
        } else {
            positionMap[line] = line + shift;
            insertionPoints.push_back(line + 1);
            shift += count;
        }
    }
    populateFilterLists();
    std::sort(insertionPoints.begin(), insertionPoints.end());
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

    std::vector<int> raw_points;
    raw_points.reserve(insertionPoints.size());
    for (int point : insertionPoints)
        raw_points.push_back(rows() ? model->tableData.getRawFromModelRow(point, false)
                                    : model->tableData.getRawFromModelCol(point, false));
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

int LineInsertion::computeNew(int old, int offset) const
{
    auto it = positionMap.upper_bound(old);
    if (it == positionMap.begin())
        return old + offset;
    --it;
    return old + (it->second - it->first) + offset;
}

void LineInsertion::insertBlocks() const
{
    onePass = model->insertLineBlocks(orientation, insertionPoints, count, {});
    if (!onePass)
        insertBlocksOneByOne();
    model->setFilterListDontApply(filtersAfter);
}

void LineInsertion::insertCopies() const
{
    // The insertion points ascend as the selected lines do, one each.
    std::vector<int> sources;
    sources.reserve(positionMap.size());
    for (auto const& [selected, now] : positionMap)
        sources.push_back(selected);
    onePass = model->insertLineBlocks(orientation, insertionPoints, count, sources);
    if (onePass) {
        model->setFilterListDontApply(filtersAfter);
        return;
    }
    insertBlocksOneByOne();
    model->setFilterListDontApply(filtersAfter);
    copyIntoBlocks();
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
    if (onePass && model->removeLineBlocks(orientation, insertionPoints, count)) {
        model->setFilterListDontApply(filtersBefore);
        return;
    }
    for (int point : insertionPoints) {
        if (rows())
            model->removeRows(point, count, QModelIndex());
        else
            model->removeColumns(point, count, QModelIndex());
    }
    model->setFilterListDontApply(filtersBefore);
}

void LineInsertion::copyIntoBlocks() const
{
    for (auto const& [selected, now] : positionMap) {
        for (int k = 1; k <= count; ++k) {
            int const offset = before ? -k : k;
            if (rows())
                model->duplicateRow(now, offset);
            else
                model->duplicateColumn(now, offset);
        }
    }
}

RangeVector LineInsertion::walkSelection(RangeVector list) const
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
    // for one such split up front, since a range is dear to move.
    list.reserve(list.size() + positionMap.size());
    bool main_placed = false;
    std::size_t i = 0;
    while (i < list.size()) {
        // The main cell's offsets from the split range's start: along this
        // command's axis, then across it.
        int ref_along = 0;
        int ref_across = 0;
        bool kept_main = false;
        if (list[i].type == RangeType::TABLE || list[i].type == across_type) {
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
            list.erase(list.begin() + std::ptrdiff_t(i));
            int const first = rows() ? range.row : range.col;
            // A set end keeps the pieces inside the range along this axis.
            int const last = std::min(rows() ? range.end_row : range.end_col, line_count - 1);
            for (auto it = positionMap.lower_bound(std::max(first, 0)); it != positionMap.end() && it->first <= last;
                 ++it) {
                int const line = it->first;
                Range piece = range.type == RangeType::TABLE ? Range(line, line_type, RangeIndexType::MODEL)
                                                             : (rows() ? Range(line, range.col, RangeIndexType::MODEL)
                                                                       : Range(range.row, line, RangeIndexType::MODEL));
                if (range.type == RangeType::TABLE) {
                    // The line starts and ends where the block did across it.
                    if (rows()) {
                        piece.col = range.col;
                        piece.end_col = range.end_col;
                    } else {
                        piece.row = range.row;
                        piece.end_row = range.end_row;
                    }
                }
                if (line - first == ref_along) {
                    piece.has_main_cell = true;
                    if (piece.type != RangeType::CELL)
                        piece.main_cell_index = ref_across;
                    main_placed = true;
                }
                list.push_back(std::move(piece));
            }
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
    return list;
}

RangeVector LineInsertion::selectionAfterInsert(RangeVector const& source, int before_offset) const
{
    if (source.empty())
        return walkSelection(source);
    int const offset = before ? before_offset : count;
    RangeVector list = walkSelection(source);
    for (Range& range : list) {
        int& line = lineOf(range);
        line = computeNew(line, offset);
    }
    return list;
}

RangeVector LineInsertion::selectionAfterDuplicate(RangeVector const& source) const
{
    if (source.empty())
        return walkSelection(source);
    RangeVector list = walkSelection(source);
    for (Range& range : list) {
        int& line = lineOf(range);
        auto const it = positionMap.find(line);
        if (it != positionMap.end())
            line = before ? it->second - count : it->second + count;
    }
    return list;
}
