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
// one block.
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

    struct Block {
        Checkpoint first;
        std::uint64_t dataStart = 0; // in m_data, of the block's second checkpoint
    };

    // Decodes the checkpoint after `from` at m_data[pos], moving pos on.
    Checkpoint decodeNext(Checkpoint const& from, std::size_t& pos) const;
    void putVarint(std::uint64_t value);
    std::uint64_t getVarint(std::size_t& pos) const;

    std::vector<Block> m_blocks;
    std::vector<std::uint8_t> m_data;
    std::size_t m_count = 0;
    Checkpoint m_last;
};
