#pragma once

#include <utility>
#include <vector>

#include "rangevector.h"

// The model cells a list of ranges covers, handed out one row at a time in
// ascending row and column order, without turning whole rows, columns and
// blocks into one Range per cell. It covers exactly the cells that the
// model's cell arrays expand the same ranges into (exclusions are not
// consulted; lines and blocks end at their end fields, clamped to the model
// size), so that a
// copy of a column of a million rows costs a few integers per row, not a
// Range per cell.
//
// A plain helper built on the stack by the table model; it keeps no
// reference to the ranges or the model. Rows must be asked for in ascending
// order.
class SelectedCellRows {
public:
    SelectedCellRows(RangeVector const& ranges, int model_rows, int model_cols);

    // The smallest rectangle holding every covered cell; false, with the
    // arguments untouched, when the ranges cover no cell.
    bool bounds(int& top, int& left, int& bottom, int& right) const;

    // Replaces `cols` with the ascending distinct columns of `row` that the
    // ranges cover. Each call must name a row above every earlier one.
    void columnsOfRow(int row, std::vector<int>& cols);

private:
    struct Span {
        int first;
        int last;
    };
    struct ColSpan {
        int first_row;
        int last_row;
        int col;
    };
    struct BlockSpan {
        int first_row;
        int last_row;
        Span cols;
    };

    int model_rows;
    int model_cols;
    std::vector<std::pair<int, int>> cells;      // (row, col) of single cells, ascending
    std::vector<std::pair<int, Span>> row_spans; // (row, its columns) of row ranges, by row
    std::vector<ColSpan> col_spans;              // column ranges, by first row
    std::vector<BlockSpan> block_spans;          // blocks, by first row
    std::size_t next_cell = 0;
    std::size_t next_row_span = 0;
    std::size_t next_col_span = 0;
    std::size_t next_block_span = 0;
    std::vector<ColSpan> active_cols;     // column ranges that reach the row, ascending by column
    std::vector<BlockSpan> active_blocks; // blocks that reach the row
    std::vector<int> singles;             // scratch
    std::vector<Span> spans;              // scratch
};
