#pragma once

#include <utility>
#include <vector>

#include "rangevector.h"

// The model cells a list of ranges covers, handed out one row at a time in
// ascending row and column order, without turning whole rows, columns and
// blocks into one Range per cell. It covers exactly the cells that the
// model's cell arrays expand the same ranges into (exclusions and extents are
// not consulted; whole lines and blocks end at the model size), so that a
// copy of a column of a million rows costs a few integers per row, not a
// Range per cell.
//
// A plain helper built on the stack by the table model; it keeps no
// reference to the ranges or the model. Rows must be asked for in ascending
// order.
class SelectedCellRows {
public:
    SelectedCellRows(const RangeVector& ranges, int model_rows, int model_cols);

    // The smallest rectangle holding every covered cell; false, with the
    // arguments untouched, when the ranges cover no cell.
    bool bounds(int& top, int& left, int& bottom, int& right) const;

    // Replaces `cols` with the ascending distinct columns of `row` that the
    // ranges cover. Each call must name a row above every earlier one.
    void columnsOfRow(int row, std::vector<int>& cols);

private:
    int model_rows;
    int model_cols;
    std::vector<std::pair<int, int>> cells; // (row, col) of single cells, ascending
    std::vector<std::pair<int, int>> row_starts; // (row, first col) of whole rows, ascending
    std::vector<std::pair<int, int>> col_starts; // (first row, col) of whole columns, by first row
    std::vector<std::pair<int, int>> block_starts; // (first row, first col) of blocks, by first row
    std::size_t next_cell = 0;
    std::size_t next_row_start = 0;
    std::size_t next_col_start = 0;
    std::size_t next_block_start = 0;
    std::vector<int> active_cols; // columns of whole columns begun at or above the row, ascending
    int block_tail = 0; // blocks begun at or above the row cover their rows from this column on
    std::vector<int> merged; // scratch
};
