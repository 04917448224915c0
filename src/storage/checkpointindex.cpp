/*
 * Keeps file positions of fields in a packed, append-only sequence and answers lookups by cell or
 * by position. Appending writes differences against m_last at m_write, which must point into the
 * last chunk; each new block makes room for all its differences first. A lookup picks a block by
 * its header, then replays differences from that header's checkpoint. Both searches need
 * checkpoints appended in ascending order. Whatever replaces the last chunk's buffer must also
 * reset m_write, m_writeEnd and m_chunkBytes.
 */
#include "checkpointindex.h"

#include <algorithm>

namespace {

bool before(int row, int col, CheckpointIndex::Checkpoint const& c)
{
    return row < c.row || (row == c.row && col < c.col);
}

} // namespace

void CheckpointIndex::clear()
{
    // Clearing keeps the capacity of both vectors, which memoryBytes still counts. The chunk
    // buffers are freed, so the write pointers must go too.
    m_blocks.clear();
    m_chunks.clear();
    m_write = nullptr;
    m_writeEnd = nullptr;
    m_count = 0;
    m_chunkBytes = 0;
    m_last = {};
}

void CheckpointIndex::reserve(std::size_t count)
{
    m_blocks.reserve(count / kBlock + 1);
    // Three bytes cover a checkpoint of a narrow table with short fields.
    if (m_chunks.empty())
        addChunk(std::min(kChunk, std::max(4 * kMostBlockBytes, count * 3)));
}

void CheckpointIndex::addChunk(std::size_t size)
{
    m_chunks.push_back({std::unique_ptr<std::uint8_t[]>(new std::uint8_t[size]), size});
    m_chunkBytes += size;
    m_write = m_chunks.back().bytes.get();
    m_writeEnd = m_write + size;
}

void CheckpointIndex::squeeze()
{
    m_blocks.shrink_to_fit();
    m_chunks.shrink_to_fit();
    if (m_chunks.empty())
        return;
    Chunk& last = m_chunks.back();
    // Must be read before the buffer is replaced, since it is measured from the old buffer's
    // start.
    std::size_t const used = lastChunkUsed();
    if (used == last.size)
        return;
    std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[used]);
    std::copy(last.bytes.get(), last.bytes.get() + used, bytes.get());
    last.bytes = std::move(bytes);
    m_chunkBytes -= last.size - used;
    last.size = used;
    m_write = last.bytes.get() + used;
    // With no room left, the next append within a block fails its room check and goes to
    // appendSlowly, which reallocates.
    m_writeEnd = m_write;
}

void CheckpointIndex::startBlockRoom()
{
    // A block needs at most 63 * 31 = 1953 bytes. Checking for all of them here keeps a block
    // within one chunk. Chunk sizes run 7812, 15624 and so on up to kChunk.
    if (!m_chunks.empty() && std::size_t(m_writeEnd - m_write) >= kMostBlockBytes)
        return;
    // Chunks double up to full size, so that a small file keeps a small
    // index; none is ever copied.
    addChunk(m_chunks.empty() ? 4 * kMostBlockBytes : std::min(kChunk, 2 * m_chunks.back().size));
}

void CheckpointIndex::appendSlowly(Checkpoint const& c)
{
    if (m_count % kBlock == 0) {
        startBlockRoom();
        // The chunk number and offset are taken after startBlockRoom, which may have added a
        // chunk. The first checkpoint lives in the header alone and takes no packed bytes.
        m_blocks.push_back({c, std::uint32_t(m_chunks.size() - 1), std::uint32_t(lastChunkUsed())});
        m_last = c;
        ++m_count;
        return;
    }
    // Appended after squeeze: the last chunk grows by a block's room. Its
    // bytes move, but blocks name them by chunk and offset.
    Chunk& last = m_chunks.back();
    std::size_t const used = lastChunkUsed();
    std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[used + kMostBlockBytes]);
    std::copy(last.bytes.get(), last.bytes.get() + used, bytes.get());
    last.bytes = std::move(bytes);
    m_chunkBytes += used + kMostBlockBytes - last.size;
    last.size = used + kMostBlockBytes;
    m_write = last.bytes.get() + used;
    m_writeEnd = last.bytes.get() + last.size;
    // The new room covers a whole block, so the rest of this block is appended without coming back
    // here.
    appendPacked(c);
}

std::uint64_t CheckpointIndex::getVarint(std::uint8_t const*& p)
{
    std::uint64_t value = 0;
    int shift = 0;
    for (;;) {
        std::uint8_t const b = *p++;
        // Seven bits a byte, lowest first: 0xAC 0x02 gives 44 + (2 << 7) = 300.
        value |= std::uint64_t(b & 0x7F) << shift;
        if (!(b & 0x80))
            return value;
        shift += 7;
    }
}

CheckpointIndex::Checkpoint CheckpointIndex::decodeNext(Checkpoint const& from, std::uint8_t const*& p)
{
    // The read order must match appendPacked. A row step of 1, column 20 and position step of 130
    // are stored as 0x1F, 0x14, 0x82 0x01. The column is stored as it is, not as a difference.
    std::uint8_t const packed = *p++;
    unsigned const high = packed >> 4;
    unsigned const low = packed & 0x0F;
    std::uint64_t const rowStep = high == kEscape ? getVarint(p) : high;
    std::uint64_t const col = low == kEscape ? getVarint(p) : low;
    Checkpoint c;
    c.row = from.row + static_cast<std::int32_t>(rowStep);
    c.col = static_cast<std::int32_t>(col);
    c.offset = from.offset + static_cast<std::int64_t>(getVarint(p));
    return c;
}

CheckpointIndex::Checkpoint CheckpointIndex::at(std::size_t k) const
{
    // k must be below size(). For k = 130 this takes block 2 and decodes two differences.
    Block const& block = m_blocks[k / kBlock];
    Checkpoint c = block.first;
    std::uint8_t const* pos = dataOf(block);
    for (std::size_t i = k % kBlock; i > 0; --i)
        c = decodeNext(c, pos);
    return c;
}

std::size_t CheckpointIndex::lastAtOrBefore(int row, int col) const
{
    // The first block whose first checkpoint lies after (row, col).
    auto it = std::upper_bound(
        m_blocks.begin(), m_blocks.end(), std::make_pair(row, col),
        [](std::pair<int, int> const& cell, Block const& b) { return before(cell.first, cell.second, b.first); });
    if (it == m_blocks.begin())
        return npos;
    std::size_t const blockIndex = std::size_t(it - m_blocks.begin()) - 1;
    std::size_t k = blockIndex * kBlock;
    // The last block may be partly filled; decoding past m_count would read bytes that hold no
    // checkpoint.
    std::size_t const end = std::min(m_count, k + kBlock);
    Checkpoint c = m_blocks[blockIndex].first;
    std::uint8_t const* pos = dataOf(m_blocks[blockIndex]);
    while (k + 1 < end) {
        Checkpoint const next = decodeNext(c, pos);
        if (before(row, col, next))
            break;
        c = next;
        ++k;
    }
    return k;
}

std::size_t CheckpointIndex::firstAtOrAfterOffset(std::int64_t offset) const
{
    auto it = std::lower_bound(m_blocks.begin(), m_blocks.end(), offset,
                               [](Block const& b, std::int64_t o) { return b.first.offset < o; });
    // The answer lies in the block before `it` (its later checkpoints) or is
    // the first checkpoint of `it`.
    if (it == m_blocks.begin())
        return 0;
    std::size_t const blockIndex = std::size_t(it - m_blocks.begin()) - 1;
    std::size_t k = blockIndex * kBlock;
    std::size_t const end = std::min(m_count, k + kBlock);
    Checkpoint c = m_blocks[blockIndex].first;
    std::uint8_t const* pos = dataOf(m_blocks[blockIndex]);
    while (c.offset < offset && k + 1 < end) {
        c = decodeNext(c, pos);
        ++k;
    }
    // When the whole block lies before offset, end is the next block's first checkpoint, or size()
    // after the last block.
    return c.offset < offset ? end : k;
}

std::vector<CheckpointIndex::Checkpoint> CheckpointIndex::toVector() const
{
    std::vector<Checkpoint> all;
    all.reserve(m_count);
    for (std::size_t b = 0; b < m_blocks.size(); ++b) {
        Checkpoint c = m_blocks[b].first;
        std::uint8_t const* pos = dataOf(m_blocks[b]);
        all.push_back(c);
        for (std::size_t k = b * kBlock + 1; k < std::min(m_count, (b + 1) * kBlock); ++k) {
            c = decodeNext(c, pos);
            all.push_back(c);
        }
    }
    return all;
}

std::size_t CheckpointIndex::memoryBytes() const
{
    return m_blocks.capacity() * sizeof(Block) + m_chunks.capacity() * sizeof(Chunk) + m_chunkBytes;
}

std::size_t CheckpointIndex::usedBytes() const
{
    return m_blocks.size() * sizeof(Block) + m_chunks.size() * sizeof(Chunk) + m_chunkBytes
        - std::size_t(m_writeEnd - m_write);
}
