#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <future>
#include <vector>

// Bump allocator for the row blocks of one load: a file of a million rows
// becomes a few dozen large allocations instead of a million small ones, which
// loads several times faster and saves the allocator's per-block overhead.
//
// Its blocks are mapped directly and, where the system allows, backed by huge
// pages: filling fresh memory a small page at a time costs one page fault per
// 4 KiB, which on some machines takes longer than reading the file.
//
// The kernel clears every fresh page before it is first used, which can cost
// as much as reading and parsing the file. Once the blocks have reached their
// full size (a large load), the next blocks are mapped and touched ahead of
// need on helper threads, so that the clearing runs beside the parse instead
// of inside it.
//
// Memory is given back only when the arena is destroyed, together with the
// container that owns it; rows that are changed later move to blocks of their
// own (see CellRow). Used by one thread at a time; the helpers only prepare
// blocks that nothing else sees until allocate takes them.
class RowArena {
public:
    RowArena() = default;
    RowArena(RowArena const&) = delete;
    RowArena& operator=(RowArena const&) = delete;
    ~RowArena();

    // Room for size bytes. A writer that copies in fixed-size pieces may ask
    // for slack: that many bytes after the room are writable too, until the
    // next allocation takes them.
    char* allocate(std::size_t size, std::size_t slack = 0)
    {
        // Row blocks are read with memcpy, so they need no alignment;
        // rounding to 4 keeps the headers aligned all the same.
        size = (size + 3) & ~std::size_t(3);
        if (size + slack > m_left)
            return allocateInNewBlock(size, slack);
        char* const result = m_next;
        m_next += size;
        m_left -= size;
        m_used += size;
        return result;
    }
    // How many bytes the rows will take in all, as far as the loader can
    // tell; blocks are prepared ahead only up to that. Zero (the start)
    // prepares none.
    // A figure of a full block or more starts preparing blocks at once, and
    // the arena then hands out full blocks from the start.
    void setExpectedBytes(std::size_t bytes);
    // Bytes handed out so far.
    std::size_t usedBytes() const { return m_used; }
    // Gives back the blocks prepared ahead and not taken, once the load
    // needs no more.
    void dropPrepared();

    // The address range of one block.
    struct Range {
        std::uintptr_t start;
        std::uintptr_t end;
    };
    // The ranges of the blocks handed out from, in address order.
    std::vector<Range> blockRanges() const;
    // The bytes that all arenas of the process have mapped now, blocks
    // prepared ahead included: memory that the heap's own figures leave out.
    // Any thread.
    static std::size_t mappedBytesOfAll();

private:
    // Blocks grow from the first size to the largest, doubling, so that a
    // small table does not hold a large block.
    static constexpr std::size_t kFirstBlockSize = 64 * 1024;
    static constexpr std::size_t kBlockSize = 8 * 1024 * 1024;

    struct Block {
        char* start;
        std::size_t size;
    };

    // Full-size blocks being prepared ahead of need, each on a helper of its
    // own: clearing fresh memory can take as long per byte as the parse
    // (inside a virtual machine, first use of a page is slower still), so
    // one or two helpers fall behind and leave the loader to clear blocks
    // itself.
    static constexpr std::size_t kBlocksAhead = 4;

    // allocate when the current block has no room left.
    char* allocateInNewBlock(std::size_t size, std::size_t slack);
    static Block mapBlock(std::size_t size);
    static Block mapTouchedBlock(std::size_t size);
    // The next full-size block: one prepared ahead when there is one, and
    // the preparation of the ones after it started.
    Block takeFullBlock();
    // Starts preparing full blocks, as many as are ahead and expected.
    void prepareAhead(std::size_t taking);

    std::vector<Block> m_blocks;
    std::deque<std::future<Block>> m_ahead;
    std::size_t m_mapped = 0;
    std::size_t m_used = 0;
    std::size_t m_expected = 0;
    std::size_t m_nextBlockSize = kFirstBlockSize;
    char* m_next = nullptr;
    std::size_t m_left = 0;
};
