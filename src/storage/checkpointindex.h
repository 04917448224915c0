#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include <QtCore/QtGlobal>

// The checkpoints of a read-only file index, packed so that a file of many
// millions of rows costs well under one percent of its size in memory.
//
// A checkpoint names a field by its stored row and column and gives the file
// position (in code units) of its first character. Checkpoints are appended
// in file order. Every 64th one is kept whole in a block header; the ones
// between are stored as a variable-length difference to the one before (row
// step and column in one byte where they are small, then the position step),
// so a lookup is a binary search over the headers and a short walk through
// one block. The packed bytes lie in chunks of up to 1 MiB that never move
// once full, and a block never spans two chunks: an index of a file of many
// gigabytes grows without copying what it holds again and again.
//
// Filled by the indexer on the load thread, then only read; reading is safe
// from several threads at once.
class CheckpointIndex {
public:
    struct Checkpoint {
        std::int32_t row = 0;
        std::int32_t col = 0;
        std::int64_t offset = 0;
    };

    static constexpr std::size_t npos = std::numeric_limits<std::size_t>::max();

    void clear();
    void reserve(std::size_t count);
    void append(Checkpoint const& checkpoint);
    // Frees the room reserved beyond what was appended.
    void squeeze();

    std::size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    Checkpoint at(std::size_t k) const;
    // The last checkpoint at or before field (row, col) in file order; npos
    // when the first checkpoint lies after it.
    std::size_t lastAtOrBefore(int row, int col) const;
    // The first checkpoint whose position is at least offset; size() when
    // there is none.
    std::size_t firstAtOrAfterOffset(std::int64_t offset) const;
    // Every checkpoint, unpacked.
    std::vector<Checkpoint> toVector() const;
    // Bytes held, reserved room included.
    std::size_t memoryBytes() const;

private:
    static constexpr std::size_t kBlock = 64;
    static constexpr std::size_t kChunk = 1024 * 1024;
    // The most bytes the checkpoints after a block's first one can take: a
    // packed byte and three varints of at most ten bytes each.
    static constexpr std::size_t kMostBlockBytes = (kBlock - 1) * 31;

    struct Block {
        Checkpoint first;
        std::uint32_t chunk = 0;  // in m_chunks, of the block's later checkpoints
        std::uint32_t offset = 0; // where they start in it
    };

    std::uint8_t const* dataOf(Block const& block) const { return m_chunks[block.chunk].data() + block.offset; }
    // Decodes the checkpoint after `from` at p, moving p on.
    static Checkpoint decodeNext(Checkpoint const& from, std::uint8_t const*& p);
    static std::uint64_t getVarint(std::uint8_t const*& p);
    void putVarint(std::uint64_t value);
    // Makes room for the later checkpoints of a new block in the last chunk.
    void startBlockRoom();

    std::vector<Block> m_blocks;
    std::vector<std::vector<std::uint8_t>> m_chunks;
    std::size_t m_count = 0;
    Checkpoint m_last;
};
