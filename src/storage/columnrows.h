#pragma once

#include <string_view>
#include <vector>

#include "cellrow.h"

// What a change of whole stored columns makes of one stored row: an insert of
// blocks of empty or copied columns, a removal of columns, or a move of
// columns within a span. The table's own change (rebuilding each row in
// place) and a build of the new rows beside the window
// (TableData::buildColumnRows) both take a row's new cells from here, so that
// both make the same rows. A plain value; read from any thread.
class ColumnRowPlan {
public:
    // count columns before each of the stored columns points (ascending,
    // distinct): empty ones, or with sources (one for each point) copies of
    // the column sources[i] of the row as it was. Without copies a row whose
    // cells end at or before a point does not reach that block, and a row
    // that reaches none stays as it is; copies reach every row up to the
    // last new column.
    static ColumnRowPlan insertBlocks(std::vector<int> points, int count, std::vector<int> sources);
    // The stored columns cols (ascending, distinct) taken out; a row whose
    // cells end at or before the first stays as it is.
    static ColumnRowPlan removal(std::vector<int> cols);
    // The stored column storedAt[i] takes the cells of the stored column
    // storedAt[from[i]], for each i of changed (ascending); storedAt ascends
    // over the span of the move. A row keeps its stored length unless a
    // filled cell moves past it, and a row none of whose changed places holds
    // a byte stays as it is.
    static ColumnRowPlan move(std::vector<int> storedAt, std::vector<int> from, std::vector<int> changed);

    // Sets cells to the row's cells after the change and answers true; false
    // when the change leaves the row as it is (cells then undefined). cells
    // is the caller's, kept from row to row.
    bool rebuild(CellRow const& row, std::vector<std::string_view>& cells) const;

private:
    enum class Kind { InsertBlocks, Removal, Move };
    bool insertInto(CellRow const& row, std::vector<std::string_view>& cells) const;
    bool removeFrom(CellRow const& row, std::vector<std::string_view>& cells) const;
    bool moveWithin(CellRow const& row, std::vector<std::string_view>& cells) const;

    Kind kind = Kind::Removal;
    // Insert: the points and sources; removal: the columns in lines.
    std::vector<int> lines;
    std::vector<int> sources;
    int count = 0;
    // Move: the span's stored places, the sources and the changed places.
    std::vector<int> storedAt;
    std::vector<int> from;
    std::vector<int> changed;
};
