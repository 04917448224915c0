#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

class RowArena;

// One stored row of an editable table, kept in a single heap block so that a
// table of millions of cells costs one allocation per row instead of one per
// cell.
//
// Block layout:
//   uint32   header: the cell count in the low 29 bits; bit 31 set when the
//            offsets are 32-bit (the row's bytes exceed 65,535), bit 29 set
//            when they are 8-bit (the row's bytes fit in 255), 16-bit when
//            neither; bit 30 set when the block lies in a RowArena and is not
//            freed with the row
//   offsets  one end offset per cell, uint8, uint16 or uint32, counted from
//            the start of the byte area; cell i spans [end(i - 1), end(i))
// Most rows of most files are short: one byte per offset keeps the stored
// table close to the file's own size.
//   bytes    the cells' bytes back to back, in the file's encoding
// A row with no cells holds no block at all.
//
// Rows are rebuilt whole on every change: they are short, and reads (the hot
// path of loading, saving, sorting and display) stay a pointer and two offsets.
// A plain value owned by its container; no locking.
class CellRow {
public:
    // The most cells a row holds.
    static constexpr int kMaxCells = 0x1FFFFFFF;

    CellRow() = default;
    CellRow(CellRow const& other);
    CellRow(CellRow&& other) noexcept
        : m_block(other.m_block)
    {
        other.m_block = nullptr;
    }
    CellRow& operator=(CellRow const& other);
    CellRow& operator=(CellRow&& other) noexcept;
    // Inline: rows moved from, which hold no block, go by millions in loads.
    ~CellRow()
    {
        if (m_block)
            release();
    }

    // A row of count cells, whose bytes lie back to back in bytes and whose
    // end offsets (from the start of bytes) are given in ends; its block is
    // taken from the arena when one is given.
    static CellRow fromPacked(char const* bytes, std::uint32_t const* ends, int count, RowArena* arena = nullptr);
    // The size of the block that fromPacked makes for count cells of bytes
    // bytes in all (zero for a row without cells).
    static std::size_t packedBlockSize(int count, std::size_t bytes)
    {
        return count > 0 ? blockSize(std::uint32_t(count) | widthFlags(bytes), bytes) : 0;
    }
    // A row of count cells cut from one line at separator bytes of one byte
    // each: cuts[i] is the position in line of the byte that ends cell i (a
    // separator, or the end of the last cell), so that cell 0 spans
    // [0, cuts[0]) and cell i [cuts[i - 1] + 1, cuts[i]). Its block is taken
    // from the arena. Each cell is copied in pieces of sixteen bytes, two at
    // least, so the line must be followed by 32 readable bytes.
    static CellRow fromCuts(char const* line, std::uint32_t const* cuts, int count, RowArena& arena);
    static CellRow fromCells(std::vector<std::string_view> const& cells);
    static CellRow fromVectors(std::vector<std::vector<char>> const& cells);

    int size() const { return m_block ? static_cast<int>(header() & kCountMask) : 0; }
    bool empty() const { return m_block == nullptr; }
    // Cell i; i must lie below size().
    std::string_view cell(int i) const
    {
        std::uint32_t const h = header();
        std::uint32_t const begin = i > 0 ? endOffset(h, i - 1) : 0;
        std::uint32_t const end = endOffset(h, i);
        return std::string_view(byteArea(h) + begin, end - begin);
    }
    // Where cell i ends among the row's bytes; i must lie below size().
    std::uint32_t cellEnd(int i) const { return endOffset(i); }
    // The end offsets of a row's cells in the row's offset width: ends[i] is
    // where cell i ends among the row's bytes.
    template <typename Offset> class CellEnds {
    public:
        explicit CellEnds(char const* offsets)
            : m_offsets(offsets)
        {
        }
        std::uint32_t operator[](int i) const
        {
            Offset v;
            std::memcpy(&v, m_offsets + sizeof(Offset) * std::size_t(i), sizeof v);
            return v;
        }

    private:
        char const* m_offsets;
    };
    // Calls visit(ends) once with the row's CellEnds (visit takes any of the
    // three widths), for loops that walk every cell: the offset width is
    // tested once for the row, not once per cell, and each width's loop
    // reads its offsets inline. Does nothing for a row without cells.
    template <typename Visit> void withCellEnds(Visit visit) const
    {
        if (!m_block)
            return;
        std::uint32_t const h = header();
        char const* const offsets = m_block + sizeof(std::uint32_t);
        if (h & kByteFlag)
            visit(CellEnds<std::uint8_t>(offsets));
        else if (h & kWideFlag)
            visit(CellEnds<std::uint32_t>(offsets));
        else
            visit(CellEnds<std::uint16_t>(offsets));
    }
    // Cell i, or an empty cell when i lies outside the row.
    std::string_view cellOrEmpty(int i) const { return (i >= 0 && i < size()) ? cell(i) : std::string_view(); }
    std::vector<char> cellVector(int i) const;
    std::vector<std::vector<char>> toVectors() const;
    std::vector<std::string_view> views() const;
    // Bytes held by all cells together.
    std::size_t byteCount() const;
    // The bytes of all cells back to back.
    std::string_view bytes() const
    {
        if (!m_block)
            return {};
        std::uint32_t const h = header();
        int const n = static_cast<int>(h & kCountMask);
        return std::string_view(byteArea(h), n > 0 ? endOffset(h, n - 1) : 0);
    }
    // The position after the last non-empty cell (0 when none holds a byte).
    int lengthWithoutTrailingEmpty() const;

    // The row's block as it lies in memory, for an edit that rewrites a row
    // within its own block (HeldRows' shrunk rows): its address (null for a
    // row without cells), the bytes of one end offset, and the writable end
    // offsets and byte area. The block's bytes belong to this row alone.
    char const* blockAddress() const { return m_block; }
    std::size_t offsetBytes() const { return m_block ? offsetWidth(header()) : 0; }
    char* offsetArea() { return m_block ? m_block + sizeof(std::uint32_t) : nullptr; }
    char* byteAreaForWrite() { return m_block ? const_cast<char*>(byteArea()) : nullptr; }
    // A copy of row in a block of its own whose end offsets take width
    // bytes each (1, 2 or 4; wide enough for room) and whose byte area has
    // room for room bytes (at least the row's own; the rest is zeros). With
    // cells, the copy stores that many cells: cells past the row's own are
    // empty, and the row's cells past that many are left out (the caller
    // leaves out empty ones only).
    static CellRow withRoom(CellRow const& row, std::size_t width, std::size_t room, int cells = -1);
    // Writes end offset e as one of width bytes at out.
    static void putOffset(char* out, std::size_t width, std::uint32_t e)
    {
        if (width == 4) {
            std::memcpy(out, &e, 4);
        } else if (width == 1) {
            *out = static_cast<char>(static_cast<std::uint8_t>(e));
        } else {
            std::uint16_t const v = static_cast<std::uint16_t>(e);
            std::memcpy(out, &v, 2);
        }
    }

    // Empties every row of rows. Blocks that lie in arena are left to it,
    // told apart by their address alone: the rows' blocks are not read, so
    // dropping a table of millions of rows costs a walk over the row list
    // rather than a memory read per row.
    static void releaseAll(std::vector<CellRow>& rows, RowArena const* arena);

    // Changes; each rebuilds the block.
    void setCell(int i, std::string_view bytes); // pads with empty cells up to i
    // Several cells at once, as setCell would leave them written one by one
    // (cells: (position, bytes), positions ascending and distinct; an empty
    // cell past the row's end adds nothing), with the block rebuilt at most
    // once: a row written cell by cell as it grows would be rebuilt for
    // every cell.
    void setCells(std::vector<std::pair<int, std::string_view>> const& cells);
    void resize(int n); // cuts or pads with empty cells
    void insertCells(int at, std::vector<std::string_view> const& cells);
    void eraseCells(int at, int count);

private:
    static constexpr std::uint32_t kCountMask = 0x1FFFFFFFu;
    static constexpr std::uint32_t kWideFlag = 0x80000000u;
    static constexpr std::uint32_t kArenaFlag = 0x40000000u;
    static constexpr std::uint32_t kByteFlag = 0x20000000u;
    static constexpr std::uint32_t kWidthFlags = kWideFlag | kByteFlag;

    // The width flags for a row of total bytes.
    static std::uint32_t widthFlags(std::size_t total)
    {
        return total > 0xFFFF ? kWideFlag : (total > 0xFF ? 0u : kByteFlag);
    }
    // Bytes per end offset.
    static std::size_t offsetWidth(std::uint32_t h) { return (h & kWideFlag) ? 4 : ((h & kByteFlag) ? 1 : 2); }
    // Writes end offset j among the offsets of a row whose header is h.
    static void writeOffset(char* offsets, std::uint32_t h, int j, std::uint32_t e)
    {
        if (h & kWideFlag) {
            std::memcpy(offsets + 4 * std::size_t(j), &e, 4);
        } else if (h & kByteFlag) {
            offsets[j] = static_cast<char>(static_cast<std::uint8_t>(e));
        } else {
            std::uint16_t const v = static_cast<std::uint16_t>(e);
            std::memcpy(offsets + 2 * std::size_t(j), &v, 2);
        }
    }

    // Reads go through memcpy: arena blocks are only 4-byte aligned, and the
    // compiler turns these into plain loads.
    std::uint32_t header() const
    {
        std::uint32_t h;
        std::memcpy(&h, m_block, sizeof h);
        return h;
    }
    std::uint32_t endOffset(std::uint32_t h, int i) const
    {
        char const* offsets = m_block + sizeof(std::uint32_t);
        if (h & kByteFlag)
            return static_cast<std::uint8_t>(offsets[i]);
        if (h & kWideFlag) {
            std::uint32_t v;
            std::memcpy(&v, offsets + 4 * std::size_t(i), sizeof v);
            return v;
        }
        std::uint16_t v;
        std::memcpy(&v, offsets + 2 * std::size_t(i), sizeof v);
        return v;
    }
    std::uint32_t endOffset(int i) const { return endOffset(header(), i); }
    char const* byteArea(std::uint32_t h) const
    {
        return m_block + sizeof(std::uint32_t) + (h & kCountMask) * offsetWidth(h);
    }
    char const* byteArea() const { return byteArea(header()); }
    static std::size_t blockSize(std::uint32_t header, std::size_t bytes)
    {
        return sizeof(std::uint32_t) + (header & kCountMask) * offsetWidth(header) + bytes;
    }
    // Whether bytes lie in this row's block.
    bool pointsIntoBlock(std::string_view bytes) const;
    void replace(CellRow&& other);
    void release();

    char* m_block = nullptr;
};
