#pragma once

#include <cstddef>
#include <vector>

// Bump allocator for the row blocks of one load: a file of a million rows
// becomes a few dozen large allocations instead of a million small ones, which
// loads several times faster and saves the allocator's per-block overhead.
//
// Its blocks are mapped directly and, where the system allows, backed by huge
// pages: filling fresh memory a small page at a time costs one page fault per
// 4 KiB, which on some machines takes longer than reading the file.
//
// Memory is given back only when the arena is destroyed, together with the
// container that owns it; rows that are changed later move to blocks of their
// own (see CellRow). Used by one thread at a time.
class RowArena {
public:
    RowArena() = default;
    RowArena(RowArena const&) = delete;
    RowArena& operator=(RowArena const&) = delete;
    ~RowArena();

    char* allocate(std::size_t size);

private:
    // Blocks grow from the first size to the largest, doubling, so that a
    // small table does not hold a large block.
    static constexpr std::size_t kFirstBlockSize = 64 * 1024;
    static constexpr std::size_t kBlockSize = 8 * 1024 * 1024;

    struct Block {
        char* start;
        std::size_t size;
    };

    static Block mapBlock(std::size_t size);

    std::vector<Block> m_blocks;
    std::size_t m_nextBlockSize = kFirstBlockSize;
    char* m_next = nullptr;
    std::size_t m_left = 0;
};
