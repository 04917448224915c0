#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "cellrow.h"
#include "heaptrim.h"

class RowArena;

// A copy of one stored line set aside, as a removal keeps it for its undo:
// a stored row as it lies (one piece), or a stored column's cells, one for
// each stored row, packed in pieces of consecutive rows (a packed row holds
// at most 4 GiB of bytes). One block a piece instead of one a cell. A plain
// value.
struct LineCopy {
    std::vector<CellRow> pieces;
};

// Stored rows taken out of a table whole, as a removal keeps them for its
// undo, in the order of their places. Their blocks may lie in the arena of
// the load that made them, kept alive here as long as the rows are; they go
// back only into the table of that same load. A plain value owned by one
// undo step; used on the table's thread.
struct TakenRows {
    TakenRows() = default;
    TakenRows(TakenRows const&) = delete;
    TakenRows& operator=(TakenRows const&) = delete;
    // Moved whole (to be freed elsewhere), never assigned over: the rows
    // held would go after the arena their blocks lie in.
    TakenRows(TakenRows&&) noexcept = default;
    ~TakenRows()
    {
        bool const many = rows.size() >= HeapTrim::kRowsWorthTrim;
        rows.clear();
        if (many)
            HeapTrim::schedule();
    }

    // Declared first: destroyed after the rows.
    std::shared_ptr<RowArena> arena;
    std::vector<CellRow> rows;
    // The load the rows came from.
    std::uint64_t loadGeneration = 0;
};
