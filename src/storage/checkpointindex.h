#pragma once

#include <cstdint>
#include <limits>
#include <memory>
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
    void append(Checkpoint const& checkpoint)
    {
        // Within a block the bytes go straight in: the block's room was made
        // when it began.
        if (m_count % kBlock != 0 && std::size_t(m_writeEnd - m_write) >= kMostCheckpointBytes)
            appendPacked(checkpoint);
        else
            appendSlowly(checkpoint);
    }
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
    // Bytes held, reserved room included. Cheap: the indexer asks as it
    // goes.
    std::size_t memoryBytes() const;
    // Bytes filled: memoryBytes less the room reserved beyond the last
    // checkpoint and block.
    std::size_t usedBytes() const;

private:
    static constexpr std::size_t kBlock = 64;
    static constexpr std::size_t kChunk = 1024 * 1024;
    // The most bytes a checkpoint after a block's first one can take: a
    // packed byte and three varints of at most ten bytes each.
    static constexpr std::size_t kMostCheckpointBytes = 31;
    static constexpr std::size_t kMostBlockBytes = (kBlock - 1) * kMostCheckpointBytes;
    // The row step and the column share one byte when both are below 15; 15
    // in either half means the value follows as a varint.
    static constexpr unsigned kEscape = 15;

    struct Block {
        Checkpoint first;
        std::uint32_t chunk = 0;  // in m_chunks, of the block's later checkpoints
        std::uint32_t offset = 0; // where they start in it
    };

    // Packed bytes, allocated whole; the last chunk is filled up to m_write.
    struct Chunk {
        std::unique_ptr<std::uint8_t[]> bytes;
        std::size_t size = 0;
    };

    std::uint8_t const* dataOf(Block const& block) const { return m_chunks[block.chunk].bytes.get() + block.offset; }
    // Decodes the checkpoint after `from` at p, moving p on.
    static Checkpoint decodeNext(Checkpoint const& from, std::uint8_t const*& p);
    static std::uint64_t getVarint(std::uint8_t const*& p);

    void putVarint(std::uint64_t value)
    {
        while (value >= 0x80) {
            *m_write++ = static_cast<std::uint8_t>(value | 0x80);
            value >>= 7;
        }
        *m_write++ = static_cast<std::uint8_t>(value);
    }

    // A checkpoint after the first of its block, with room for it.
    void appendPacked(Checkpoint const& c)
    {
        // Checkpoints come in file order: rows and positions never go back,
        // and within a row the column grows.
        auto const rowStep = std::uint64_t(c.row - m_last.row);
        auto const col = std::uint64_t(c.col);
        unsigned const high = rowStep < kEscape ? unsigned(rowStep) : kEscape;
        unsigned const low = col < kEscape ? unsigned(col) : kEscape;
        *m_write++ = static_cast<std::uint8_t>(high << 4 | low);
        if (high == kEscape)
            putVarint(rowStep);
        if (low == kEscape)
            putVarint(col);
        putVarint(std::uint64_t(c.offset - m_last.offset));
        m_last = c;
        ++m_count;
    }

    // The first checkpoint of a block, or one appended after squeeze.
    void appendSlowly(Checkpoint const& c);
    // Makes room for the later checkpoints of a new block in the last chunk.
    void startBlockRoom();
    void addChunk(std::size_t size);
    // Bytes filled in the last chunk.
    std::size_t lastChunkUsed() const
    {
        return m_chunks.empty() ? 0 : std::size_t(m_write - m_chunks.back().bytes.get());
    }

    std::vector<Block> m_blocks;
    std::vector<Chunk> m_chunks;
    std::uint8_t* m_write = nullptr; // the next byte of the last chunk
    std::uint8_t* m_writeEnd = nullptr;
    std::size_t m_count = 0;
    // The bytes of the chunks, kept as they change.
    std::size_t m_chunkBytes = 0;
    Checkpoint m_last;
};
