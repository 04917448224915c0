// Whole-table rewrites: every data cell of the model rewritten at once, built
// row by row beside the table and swapped in, so that the edit's undo step
// keeps rows rather than a value per cell.

#include "tabledata.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include <sys/prctl.h>

#include <QtCore/QByteArrayView>
#include <QtCore/QFile>
#include <QtCore/QReadLocker>

#include "cellbytes.h"
#include "columnrows.h"
#include "editabledatacontainer.h"
#include "heldrows.h"
#include "memoryguard.h"
#include "rowarena.h"
#include "waitprogress.h"

namespace {

// Whether the system may back memory advised for huge pages with them: the
// arena's large blocks then become resident 2 MiB at a time.
bool hugePagesPossible()
{
    static bool const possible = [] {
        int const disabled = ::prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0);
        if (disabled > 0)
            return false;
        QFile mode(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
        if (!mode.open(QIODevice::ReadOnly))
            return false;
        return !mode.readAll().contains("[never]");
    }();
    return possible;
}

// The memory that the held spans' blocks make resident: each block's pages,
// a page shared by two blocks counted once. A block in one of the arena's
// large blocks (advised for huge pages) takes whole huge pages, whatever
// part of them it fills: some megabytes that the bytes written leave out.
struct SpanPages {
    std::int64_t bytes = 0;
    std::uintptr_t countedEnd = 0;

    void add(RowArena const& arena, HeldRows::SpanBlock const& block)
    {
        constexpr std::uintptr_t small_page = 4096;
        constexpr std::uintptr_t huge_page = 2 * 1024 * 1024;
        auto const start = reinterpret_cast<std::uintptr_t>(block.data);
        std::uintptr_t page = small_page;
        if (hugePagesPossible()) {
            for (RowArena::Range const& range : arena.blockRanges()) {
                if (start >= range.start && start < range.end && range.end - range.start >= huge_page)
                    page = huge_page;
            }
        }
        std::uintptr_t first = start & ~(page - 1);
        std::uintptr_t const end = (start + block.capacity + page - 1) & ~(page - 1);
        // Blocks follow each other within an arena block: the page the last
        // one ended in is counted.
        if (first < countedEnd && first + page >= countedEnd)
            first = countedEnd;
        if (end > first)
            bytes += std::int64_t(end - first);
        countedEnd = std::max(end, first);
    }
};

// Appends the bytes of the index-th span (or shrunk row) to blocks, after
// those of the ones before it; a new block's pages are counted in pages.
void appendSpan(HeldRows& held, std::vector<HeldRows::SpanBlock>& blocks, std::size_t index, char const* bytes,
                std::size_t size, SpanPages& pages)
{
    // Blocks double from a few kilobytes, so that a small edit keeps a small
    // block, up to the largest the arena packs into its own blocks.
    constexpr std::size_t first_block = 4 * 1024;
    constexpr std::size_t largest_block = 2 * 1024 * 1024;
    if (blocks.empty() || blocks.back().size + size > blocks.back().capacity) {
        if (!held.spanArena)
            held.spanArena = std::make_shared<RowArena>();
        std::size_t const last = blocks.empty() ? first_block / 2 : blocks.back().capacity;
        std::size_t const capacity = std::max(size, std::min(2 * last, largest_block));
        blocks.push_back({held.spanArena->allocate(capacity), 0, capacity, index});
        pages.add(*held.spanArena, blocks.back());
    }
    HeldRows::SpanBlock& block = blocks.back();
    std::memcpy(block.data + block.size, bytes, size);
    block.size += size;
}

// Gives back the room reserved for a change of every row when most rows kept
// their texts; a list mostly used stays as it is (a copy would touch it all
// again).
template <typename List> void shrinkIfMostlyEmpty(List& list)
{
    if (list.size() < list.capacity() / 2)
        list.shrink_to_fit();
}

// What shrinkIfMostlyEmpty's copy of list takes beside the list (zero when
// the list stays as it is).
template <typename List> std::int64_t shrunkCopyBytes(List const& list)
{
    return list.size() < list.capacity() / 2 ? std::int64_t(list.size() * sizeof(typename List::value_type)) : 0;
}

// About what the heap takes for a block of size bytes: a word of its own
// before it, rounded up to 16 bytes, 32 at least (as glibc's allocator does;
// others are close).
std::size_t heapBytes(std::size_t size)
{
    return std::max<std::size_t>(32, (size + 8 + 15) & ~std::size_t(15));
}

// Whether a row of the cell ends given holds its cells where old holds
// them: then only bytes differ.
bool sameLayout(CellRow const& old, std::vector<std::uint32_t> const& ends)
{
    if (old.size() != int(ends.size()))
        return false;
    for (int i = 0; i < old.size(); ++i) {
        if (old.cellEnd(i) != ends[std::size_t(i)])
            return false;
    }
    return true;
}

// Calls step(i, kept) for each of count held stretches whose bytes lie back
// to back in blocks (stretch i taking length(i) bytes, starting at kept). A
// walk over millions of rows is bound by reading their memory, and one over
// many thousands by waiting for each row's: it is shared out among a few
// threads, each taking the stretches of a run of blocks (a block names its
// first stretch, so no thread counts the ones before its own).
//
// step swaps its stretch and answers true, or answers false, having changed
// nothing, when the system refuses it memory. The walk then stops, each
// stretch already swapped is stepped again, which swaps it back and needs
// no memory, and the answer is false: the stretches are as they were.
// Throws nothing, so that an exchange never stops half done: without the
// memory for the threads' list, or a thread the system refuses, the walk (or
// that run) goes on this thread.
template <typename Length, typename Step>
bool walkStretches(std::vector<HeldRows::SpanBlock> const& blocks, std::size_t count, Length length, Step step) noexcept
{
    if (count == 0 || blocks.empty())
        return true;
    struct Run {
        std::size_t firstBlock = 0;
        std::size_t endBlock = 0;
        // Where the walk of the run stopped: the stretches before it are
        // swapped.
        std::size_t stopped = 0;
    };
    std::atomic<bool> refused {false};
    auto walk = [&](Run& run, bool back) {
        std::size_t i = blocks[run.firstBlock].first;
        std::size_t const end = back ? run.stopped : run.endBlock < blocks.size() ? blocks[run.endBlock].first : count;
        std::size_t block = run.firstBlock;
        std::size_t offset = 0;
        for (; i < end; ++i) {
            if (offset == blocks[block].size) {
                ++block;
                offset = 0;
            }
            if (back) {
                step(i, blocks[block].data + offset);
            } else if (refused.load(std::memory_order_relaxed) || !step(i, blocks[block].data + offset)) {
                refused.store(true, std::memory_order_relaxed);
                break;
            }
            offset += length(i);
        }
        if (!back)
            run.stopped = i;
    };
    // Threads for a walk of some tens of thousands of rows: each row's
    // bytes lie elsewhere in memory, and a thread mostly waits for them.
    constexpr std::size_t stretches_per_thread = 1 << 15;
    std::size_t const threads = std::min({std::size_t(std::max(1u, std::thread::hardware_concurrency())),
                                          std::max<std::size_t>(count / stretches_per_thread, 1), blocks.size()});
    std::vector<Run> runs;
    std::vector<std::thread> helpers;
    try {
        runs.reserve(threads);
        helpers.reserve(threads);
    } catch (std::exception const&) {
        Run whole {0, blocks.size(), 0};
        walk(whole, false);
        if (!refused.load())
            return true;
        walk(whole, true);
        return false;
    }
    // Runs of whole blocks, each beginning at the first block whose first
    // stretch reaches its share of the stretches (the first block begins
    // with stretch 0).
    std::size_t const share = (count + threads - 1) / threads;
    for (std::size_t t = 0, block = 0; t < threads && block < blocks.size(); ++t) {
        while (block < blocks.size() && blocks[block].first < t * share)
            ++block;
        if (block == blocks.size())
            break;
        if (!runs.empty() && runs.back().firstBlock == block)
            continue;
        if (!runs.empty())
            runs.back().endBlock = block;
        runs.push_back({block, blocks.size(), 0});
    }
    auto walkRuns = [&](bool back) {
        helpers.clear();
        for (std::size_t r = 1; r < runs.size(); ++r) {
            try {
                helpers.emplace_back(walk, std::ref(runs[r]), back);
            } catch (std::exception const&) {
                walk(runs[r], back);
            }
        }
        walk(runs.front(), back);
        for (std::thread& helper : helpers)
            helper.join();
    };
    walkRuns(false);
    if (!refused.load())
        return true;
    walkRuns(true);
    return false;
}

// Swaps the held spans' bytes with the rows' bytes at their places.
void swapSpans(HeldRows const& held, std::vector<CellRow>& rows)
{
    std::vector<HeldRows::Span> const& spans = held.spans;
    walkStretches(
        held.spanBlocks, spans.size(), [&spans](std::size_t i) { return std::size_t(spans[i].length); },
        [&](std::size_t i, char* kept) {
            HeldRows::Span const& span = spans[i];
            // A row let go of since reads as empty: no bytes to swap.
            if (std::size_t(span.place) >= rows.size())
                return true;
            std::string_view const now = rows[std::size_t(span.place)].bytes();
            if (std::size_t(span.start) + span.length > now.size())
                return true;
            char* const at = const_cast<char*>(now.data()) + span.start;
            std::swap_ranges(at, at + span.length, kept);
            return true;
        });
}

// Swaps the held stretches of the shrunk rows with the rows' own, in the
// blocks the rows were rewritten in. A row that another step has moved to a
// block of its own, and back to the text it had, first gets a block that
// holds the old bytes again, in the old offset width and with as many cells
// as when the row was rewritten, as the held stretches expect (its texts
// stay: another step may have left it empty cells more or fewer at its
// end). False when the system refuses such a block: every stretch is then
// as it was, and no cell has changed.
bool swapShrunk(HeldRows& held, std::vector<CellRow>& rows)
{
    std::vector<HeldRows::Shrunk>& shrunk = held.shrunk;
    return walkStretches(
        held.shrunkBlocks, shrunk.size(),
        [&shrunk](std::size_t i) {
            HeldRows::Shrunk const& row = shrunk[i];
            return row.offsetsLength() + row.oldBytes - row.byteStart;
        },
        [&](std::size_t i, char* kept) {
            HeldRows::Shrunk& held_row = shrunk[i];
            CellRow& row = rows[std::size_t(held_row.place)];
            int const cells = held_row.cells();
            if (cells <= int(held_row.firstCell) || row.lengthWithoutTrailingEmpty() > cells)
                return true;
            std::size_t const width = held_row.width();
            if (row.blockAddress() != held_row.block || row.size() != cells) {
                std::size_t const now = row.bytes().size();
                if (now != held_row.oldBytes && now != held_row.newBytes)
                    return true;
                if (now != held_row.oldBytes || row.offsetBytes() != width || row.size() != cells) {
                    try {
                        row = CellRow::withRoom(row, width, held_row.oldBytes, cells);
                    } catch (std::bad_alloc const&) {
                        return false;
                    }
                }
                held_row.block = row.blockAddress();
            }
            if (held_row.firstCell > 0 && row.cellEnd(int(held_row.firstCell) - 1) != held_row.byteStart)
                return true;
            char* const offsets = row.offsetArea() + std::size_t(held_row.firstCell) * width;
            std::swap_ranges(offsets, offsets + held_row.offsetsLength(), kept);
            char* const bytes = row.byteAreaForWrite() + held_row.byteStart;
            std::swap_ranges(bytes, bytes + (held_row.oldBytes - held_row.byteStart), kept + held_row.offsetsLength());
            return true;
        });
}

} // namespace

RewriteOutcome heldRowsRefused(HeldRows& held)
{
    try {
        throw;
    } catch (std::bad_alloc const&) {
    } catch (std::length_error const&) {
    }
    held.clear();
    return RewriteOutcome::OutOfMemory;
}

bool packChangedRow(CellRow const& old, std::vector<std::pair<int, std::size_t>> const& changes,
                    std::string const& fresh, int count, std::string& packed, std::vector<std::uint32_t>& ends)
{
    packed.clear();
    ends.clear();
    std::size_t next = 0;
    for (int c = 0; c < count; ++c) {
        if (next < changes.size() && changes[next].first == c) {
            std::size_t const from = changes[next].second;
            std::size_t const to = next + 1 < changes.size() ? changes[next + 1].second : fresh.size();
            packed.append(fresh, from, to - from);
            ++next;
        } else {
            std::string_view const kept = old.cellOrEmpty(c);
            packed.append(kept.data(), kept.size());
        }
        if (packed.size() > std::numeric_limits<std::uint32_t>::max())
            return false;
        ends.push_back(std::uint32_t(packed.size()));
    }
    return true;
}

RewriteOutcome TableData::rewriteModelCells(CellRewrite const& rewrite, CellBands const* bands, HeldRows& held) const
try {
    held.clear();
    QReadLocker lock(&m_tableLock);
    auto const* editable = dynamic_cast<EditableDataContainer const*>(m_dataContainer);
    if (!editable || m_loading || isReadOnly())
        return RewriteOutcome::Unsupported;
    held.loadGeneration = m_loadGeneration;
    if (editable->rowArena())
        held.arenas.push_back(editable->rowArena());
    // The model's rows and columns as the view shows them: on a turned table
    // its columns are the stored rows.
    int const modelRows = numModelRowsLocked();
    int const modelCols = numModelColsLocked();
    // Without bands, every data cell of the model.
    CellBands const whole {CellBand {0, modelRows - 1, {{0, modelCols - 1}}}};
    if (!bands)
        bands = &whole;

    std::int64_t rowCount = 0;
    for (CellBand const& band : *bands)
        rowCount += std::max<std::int64_t>(std::int64_t(band.lastRow) - band.firstRow + 1, 0);
    std::int64_t cellCount = cellsIn(*bands);
    if (rewrite.limit >= 0)
        cellCount = std::min(cellCount, rewrite.limit);
    // What the new rows may take: an edit that can tell its texts' size is
    // weighed before a row is built (its texts and an end offset for each
    // cell, and its row), and every edit as its rows grow, against the room
    // less what other running steps take meanwhile (its claim tells them
    // what the edit expects and holds).
    MemoryGuard::Claim claim;
    claim.availableBytes();
    // An empty text written into the empty lines after the table grows
    // nothing: such an edit counts the table's own cells and rows.
    std::int64_t weighedRows = rowCount;
    std::int64_t weighedCells = cellCount;
    if (rewrite.bytesPerCell == 0) {
        weighedRows = 0;
        weighedCells = 0;
        for (CellBand const& band : *bands) {
            std::int64_t const rows = std::max<std::int64_t>(
                std::int64_t(std::min(band.lastRow, modelRows - 1)) - std::max(band.firstRow, 0) + 1, 0);
            std::int64_t cols = 0;
            for (auto const& [from, to] : band.runs)
                cols += std::max<std::int64_t>(std::int64_t(std::min(to, modelCols - 1)) - std::max(from, 0) + 1, 0);
            if (cols > 0) {
                weighedRows += rows;
                weighedCells += rows * cols;
            }
        }
        if (rewrite.limit >= 0)
            weighedCells = std::min(weighedCells, rewrite.limit);
    }
    constexpr std::int64_t row_overhead = 48;
    std::int64_t const expected = rewrite.bytesPerCell >= 0
        ? weighedCells * (rewrite.bytesPerCell + 2) + std::min(weighedRows, weighedCells) * row_overhead
        : 0;
    if (rewrite.bytesPerCell >= 0 && !claim.fits(expected))
        return RewriteOutcome::OutOfMemory;
    // The rows' places and whole rows built so far; the spans' bytes in
    // their blocks' pages.
    std::int64_t used = 0;
    SpanPages pages;
    // What the build takes as its rows grow: those, with what it takes
    // beside them that no row counts (its working buffers, its thread's
    // first heap pages, the step's command; the heap's spare room around
    // the blocks), a fixed part and a thirty-second. A build of a few rows
    // sets up little of that: its fixed part is at most what it holds, so
    // that a write of a few cells still fits in a small room.
    static constexpr std::int64_t build_fixed = std::int64_t(256) << 10;
    auto const grown = [&used, &pages](std::int64_t extra) {
        std::int64_t const held_now = used + pages.bytes + extra;
        return held_now + held_now / 32 + std::min(build_fixed, held_now);
    };

    // Room for a change of every row: growing the lists by doubling would
    // touch twice the memory.
    std::int64_t storedRowsReached = rowCount;
    if (m_transposed) {
        storedRowsReached = 0;
        for (CellBand const& band : *bands) {
            for (auto const& [from, to] : band.runs)
                storedRowsReached += std::max<std::int64_t>(std::int64_t(to) - std::max(from, 0) + 1, 0);
        }
    }
    std::size_t const reserved = std::size_t(
        std::min<std::int64_t>(storedRowsReached, m_numRawRows - std::int64_t(m_concealedRawRows.size()) + 1024));
    held.rows.reserve(reserved);
    held.spans.reserve(reserved);
    held.shrunk.reserve(reserved);
    CellRow const none;
    // As encodeText writes texts, and whether the cells are read as UTF-8.
    bool const writesUtf8 = m_encoding == EncodingType::UTF_8 || !m_codec;
    bool const readsUtf8 = m_encoding == EncodingType::UTF_8;

    // The new bytes of the row's changed cells back to back, where each
    // starts, and the row they make up.
    std::string fresh;
    std::vector<std::pair<int, std::size_t>> changes;
    std::string packed;
    std::vector<std::uint32_t> ends;
    std::vector<int> columns;
    std::string region;
    // What each form of a shorter row newly holds. Whole: the new row's
    // block and its place in the lists. Shrunk: the copy of the end offsets
    // and old bytes from the first changed cell on (the row keeps its block).
    // A row emptied, or cut short from its first cells, is cheaper whole.
    auto const wholeCost = [](int count, std::size_t bytes) {
        return heapBytes(CellRow::packedBlockSize(count, bytes)) + sizeof(int) + sizeof(CellRow);
    };
    auto const shrunkCost = [](CellRow const& old, int first) {
        std::size_t const start = first > 0 ? old.cellEnd(first - 1) : 0;
        return std::size_t(old.size() - first) * old.offsetBytes() + (old.bytes().size() - start)
            + sizeof(HeldRows::Shrunk);
    };

    // Whether a cell's bytes, other than the UTF-8 text's own, read as that
    // text: the cell then keeps them, as a write of the text keeps them. On a
    // table stored as UTF-8, only bytes that are not UTF-8 can, and they
    // read as a text holding the replacement character.
    auto const readsAsUtf8 = [this, readsUtf8](std::string_view bytes, QByteArrayView utf8) {
        if (bytes.empty() || utf8.empty() || (readsUtf8 && !utf8.contains("\xef\xbf\xbd")))
            return false;
        return bytesReadAs(bytes, QString::fromUtf8(utf8));
    };

    // One text for every cell, encoded once.
    std::optional<std::string> fixed;
    if (rewrite.sameForEveryCell && rewrite.make) {
        QString const text = rewrite.make(0, QString());
        if (writesUtf8) {
            QByteArray const bytes = text.toUtf8();
            fixed.emplace(bytes.constData(), std::size_t(bytes.size()));
        } else {
            std::vector<char> const bytes = encodeText(text, m_encoding, m_codec);
            fixed.emplace(bytes.data(), bytes.size());
        }
    }

    // The stored bytes of a model cell, empty past the stored table.
    auto const storedBytes = [this, editable, &none](int modelRow, int modelCol) {
        if (modelRow < 0 || modelCol < 0)
            return std::string_view();
        auto const [r, c] = storedPlaceOfModel(modelRow, modelCol);
        CellRow const& row = r < editable->numStoredRows() ? editable->storedRow(r) : none;
        return row.cellOrEmpty(c);
    };
    // Whether a model cell lies within its stored row, empty or not.
    auto const reachesIntoRow = [this, editable](int modelRow, int modelCol) {
        if (modelRow < 0 || modelCol < 0)
            return false;
        auto const [r, c] = storedPlaceOfModel(modelRow, modelCol);
        return r < editable->numStoredRows() && c < editable->storedRow(r).size();
    };
    std::vector<int> modelColumns;
    CellRewrite::TextOfCell const textOf = [this, &storedBytes](int modelRow, int modelCol) {
        std::string_view const bytes = storedBytes(modelRow, modelCol);
        return bytes.empty() ? QString() : Utilities::cellBytesToQString(bytes, m_encoding, m_codec);
    };
    QString made;

    // The new bytes of the cell at stored column c of the stored row old
    // (model cell (modelRow, modelCol) of the band-th band, the cellK-th
    // cell of the walk) go to fresh, the cell listed in changes, unless the
    // cell keeps what it holds. Drawn, when given: the cell's text already
    // made, encoded.
    int count = 0;
    auto const visitCell = [&](std::size_t bandIndex, int modelRow, int modelCol, std::int64_t cellK, int c,
                               CellRow const& old, std::string_view const* drawnBytes) {
        std::string_view const before = old.cellOrEmpty(c);
        std::size_t const start = fresh.size();
        if (fixed) {
            if (before.empty() && fixed->empty())
                return;
            fresh.append(*fixed);
        } else if (drawnBytes) {
            // Made without reading the cell: an empty text leaves an empty
            // cell as it is.
            if (before.empty() && drawnBytes->empty())
                return;
            fresh.append(drawnBytes->data(), drawnBytes->size());
        } else if (rewrite.sourceOf) {
            auto const [fromRow, fromCol] = rewrite.sourceOf(bandIndex, modelRow, modelCol);
            std::string_view const bytes = storedBytes(fromRow, fromCol);
            if (bytes == before)
                return;
            fresh.append(bytes.data(), bytes.size());
        } else if (rewrite.makeFromCells) {
            made.clear();
            std::pair<int, int> from {-1, -1};
            CellRewrite::Made const kind = rewrite.makeFromCells(bandIndex, modelRow, modelCol, textOf, made, from);
            if (kind == CellRewrite::Made::Kept)
                return;
            if (kind == CellRewrite::Made::Copied) {
                std::string_view const bytes = storedBytes(from.first, from.second);
                if (rewrite.copiesKeepRowLength && bytes == before && reachesIntoRow(from.first, from.second))
                    count = std::max(count, c + 1);
                fresh.append(bytes.data(), bytes.size());
            } else if (!made.isEmpty()) {
                // A cell whose bytes read as the text keeps them, as a write
                // of the text keeps them.
                if (rewrite.keepsBytesReadingAsText && !before.empty()
                    && Utilities::cellBytesToQString(before, m_encoding, m_codec) == made)
                    return;
                appendEncoded(made, fresh);
            }
        } else if (rewrite.makeUtf8) {
            QByteArrayView const utf8 = rewrite.makeUtf8(cellK);
            if (writesUtf8) {
                fresh.append(utf8.data(), std::size_t(utf8.size()));
            } else {
                std::vector<char> const bytes = encodeText(QString::fromUtf8(utf8), m_encoding, m_codec);
                fresh.append(bytes.data(), bytes.size());
            }
            if (std::string_view(fresh).substr(start) != before && readsAsUtf8(before, utf8)) {
                fresh.resize(start);
                return;
            }
        } else if (bool const byBytes = rewrite.makeBytes && readsUtf8 && writesUtf8 && !before.empty()
                       && rewrite.makeBytes(before, fresh);
                   !byBytes && rewrite.make) {
            // Whether text is what the cell holds, rather than a stand-in.
            bool const read = rewrite.readsOldText || before.empty();
            QString const text = rewrite.readsOldText && !before.empty()
                ? Utilities::cellBytesToQString(before, m_encoding, m_codec)
                : QString();
            QString const after = rewrite.make(cellK, text);
            // Most cells of most edits keep their text, and a cell whose
            // text stays keeps its bytes: those its encoding cannot decode
            // too. It need not be encoded again to be compared.
            if (read && after == text)
                return;
            appendEncoded(after, fresh);
        }
        if (std::string_view(fresh).substr(start) == before) {
            fresh.resize(start);
            return;
        }
        changes.emplace_back(c, start);
        count = std::max(count, c + 1);
    };

    // Stored row r (old), its cells visited (the last of them within the
    // table's columns at lastTableColumn, -1 for none), rebuilt from the
    // changes and held in the cheapest form; Built to go on.
    auto const holdRow = [&](int r, CellRow const& old, int visited, int lastTableColumn) {
        // A row of the table counts as reached, as a write of each of its
        // cells leaves the container; an empty line after the table only
        // where a text goes into it, as a write of an empty text there
        // grows nothing.
        bool const inTable = r < m_numRawRows;
        if (inTable && visited > 0) {
            held.rowsNeeded = std::max(held.rowsNeeded, r + 1);
            held.columnsNeeded = std::max(held.columnsNeeded, lastTableColumn + 1);
        }
        // A row whose empty cells moved on past its end grows without a
        // changed cell.
        if (changes.empty() && count == old.size())
            return RewriteOutcome::Built;
        held.rowsNeeded = std::max(held.rowsNeeded, r + 1);
        held.columnsNeeded = std::max(held.columnsNeeded, count);
        if (!inTable)
            held.tableRowsNeeded = std::max(held.tableRowsNeeded, r + 1);
        if (count > m_numRawCols)
            held.tableColumnsNeeded = std::max(held.tableColumnsNeeded, count);

        // The row anew: its old cells where nothing changed.
        if (!packChangedRow(old, changes, fresh, count, packed, ends)) {
            held.clear();
            return RewriteOutcome::Unsupported;
        }
        if (sameLayout(old, ends)) {
            // Only the bytes that differ, swapped in place.
            std::string_view const now = old.bytes();
            std::size_t first = 0;
            while (packed[first] == now[first])
                ++first;
            std::size_t last = packed.size();
            while (packed[last - 1] == now[last - 1])
                --last;
            held.spans.push_back({r, std::uint32_t(first), std::uint32_t(last - first)});
            appendSpan(held, held.spanBlocks, held.spans.size() - 1, packed.data() + first, last - first, pages);
            used += std::int64_t(sizeof(HeldRows::Span));
        } else if (count == old.size() && packed.size() < old.bytes().size()
                   && shrunkCost(old, changes.front().first) < wholeCost(count, packed.size())) {
            // Shorter in all, and the old bytes from the first changed cell
            // on take less than the new row: rewritten within the row's own
            // block, only the end offsets and bytes from that cell on held
            // (the new bytes made up to the old length with the old tail).
            int const first = changes.front().first;
            std::size_t const width = old.offsetBytes();
            std::string_view const before = old.bytes();
            std::uint32_t const start = first > 0 ? old.cellEnd(first - 1) : 0;
            region.assign(std::size_t(count - first) * width, '\0');
            for (int c = first; c < count; ++c)
                CellRow::putOffset(region.data() + std::size_t(c - first) * width, width, ends[std::size_t(c)]);
            region.append(packed, start, std::string::npos);
            region.append(before.substr(packed.size()));
            held.shrunk.push_back({r, std::uint32_t(first), HeldRows::Shrunk::packCells(count, width),
                                   std::uint32_t(before.size()), std::uint32_t(packed.size()), start,
                                   old.blockAddress()});
            appendSpan(held, held.shrunkBlocks, held.shrunk.size() - 1, region.data(), region.size(), pages);
            used += std::int64_t(sizeof(HeldRows::Shrunk));
        } else {
            // Held whole: the exchange leaves the step the old row, which
            // costs nothing new (it mostly lies in the load's arena).
            held.addWholeRow(r, CellRow::fromPacked(packed.data(), ends.data(), count));
            // Its block as the heap hands it out (offsets of two bytes each
            // once a row passes 255 bytes) and its place in the lists: a row
            // emptied takes the heap's least block, not a row's worth of
            // bytes.
            used += std::int64_t(wholeCost(count, packed.size()));
        }
        if (!claim.fits(std::max(grown(0), expected), used + pages.bytes)) {
            held.clear();
            claim.update(0, 0);
            return RewriteOutcome::OutOfMemory;
        }
        return RewriteOutcome::Built;
    };
    auto const stopped = [&rewrite] { return rewrite.stop && rewrite.stop->load(std::memory_order_relaxed); };

    if (!m_transposed) {
        std::int64_t k = 0;
        bool reached = false;
        for (std::size_t bandIndex = 0; bandIndex < bands->size(); ++bandIndex) {
            CellBand const& band = (*bands)[bandIndex];
            if (reached)
                break;
            // The band's storage columns, in the model's order (which keeps
            // theirs).
            columns.clear();
            modelColumns.clear();
            for (auto const& [from, to] : band.runs) {
                for (int c = std::max(from, 0); c <= to; ++c) {
                    columns.push_back(rawFromModel(Dim::Col, c));
                    modelColumns.push_back(c);
                }
            }
            if (columns.empty())
                continue;
            std::int64_t const width = std::int64_t(columns.size());
            for (int modelRow = std::max(band.firstRow, 0); modelRow <= band.lastRow; ++modelRow) {
                if (rewrite.limit >= 0 && k >= rewrite.limit) {
                    reached = true;
                    break;
                }
                if (stopped()) {
                    held.clear();
                    return RewriteOutcome::Stopped;
                }
                int const r = rawFromModel(Dim::Row, modelRow);
                CellRow const& old = r < editable->numStoredRows() ? editable->storedRow(r) : none;
                fresh.clear();
                changes.clear();
                count = old.size();
                int visited = 0;
                int lastTableColumn = -1;
                for (std::int64_t j = 0; j < width; ++j, ++visited) {
                    if (rewrite.limit >= 0 && k + j >= rewrite.limit)
                        break;
                    int const c = columns[std::size_t(j)];
                    if (c < m_numRawCols)
                        lastTableColumn = c;
                    visitCell(bandIndex, modelRow, modelColumns[std::size_t(j)], k + j, c, old, nullptr);
                }
                k += visited;
                if (RewriteOutcome const outcome = holdRow(r, old, visited, lastTableColumn);
                    outcome != RewriteOutcome::Built)
                    return outcome;
            }
        }
    } else {
        // A turned table stores each model column as a row, and each model
        // row as a stored column: every stored row is built once, from the
        // cells of every band that reaches its model column, bands in row
        // order (stored columns ascending). The cells keep their places in
        // the walk of the model (k, band by band, row by row, left to
        // right).
        struct Reach {
            int from = 0;
            int to = -1;
            std::size_t band = 0;
            // The place of column from among the band's columns.
            std::int64_t along = 0;
        };
        std::vector<Reach> reaches;
        std::vector<std::int64_t> bandStart(bands->size(), 0);
        std::vector<std::int64_t> bandWidth(bands->size(), 0);
        std::int64_t walked = 0;
        int lastRowSeen = -1;
        for (std::size_t b = 0; b < bands->size(); ++b) {
            CellBand const& band = (*bands)[b];
            int const firstRow = std::max(band.firstRow, 0);
            std::int64_t width = 0;
            for (auto const& [from, to] : band.runs) {
                int const first = std::max(from, 0);
                if (first > to)
                    continue;
                reaches.push_back({first, to, b, width});
                width += std::int64_t(to) - first + 1;
            }
            std::int64_t const lines = std::max<std::int64_t>(std::int64_t(band.lastRow) - firstRow + 1, 0);
            bandStart[b] = walked;
            bandWidth[b] = width;
            walked += lines * width;
            if (lines == 0 || width == 0)
                continue;
            // Bands that share rows would write a stored row's cells twice.
            if (firstRow <= lastRowSeen)
                return RewriteOutcome::Unsupported;
            lastRowSeen = band.lastRow;
        }
        std::stable_sort(reaches.begin(), reaches.end(),
                         [](Reach const& a, Reach const& b) { return a.from < b.from; });

        // A make that does not read the cells may draw its texts (random
        // values): they are made first, in the walk's order, as a write of
        // each cell in turn makes them.
        std::string drawn;
        std::vector<std::uint64_t> drawnEnds;
        bool const draws = !fixed && rewrite.make && !rewrite.readsOldText && !rewrite.makeBytes && !rewrite.sourceOf
            && !rewrite.makeFromCells && !rewrite.makeUtf8;
        if (draws) {
            std::int64_t const drawnCells = rewrite.limit >= 0 ? std::min(walked, rewrite.limit) : walked;
            drawnEnds.reserve(std::size_t(drawnCells));
            used += drawnCells * std::int64_t(sizeof(std::uint64_t));
            for (std::int64_t cell = 0; cell < drawnCells; ++cell) {
                if (cell % 4096 == 0) {
                    if (stopped()) {
                        held.clear();
                        return RewriteOutcome::Stopped;
                    }
                    if (!claim.fits(std::max(grown(std::int64_t(drawn.capacity())), expected),
                                    used + pages.bytes + std::int64_t(drawn.capacity()))) {
                        held.clear();
                        claim.update(0, 0);
                        return RewriteOutcome::OutOfMemory;
                    }
                }
                appendEncoded(rewrite.make(cell, QString()), drawn);
                drawnEnds.push_back(drawn.size());
            }
            used += std::int64_t(drawn.capacity());
        }

        std::vector<Reach const*> active;
        std::size_t next = 0;
        std::int64_t col = reaches.empty() ? 0 : reaches.front().from;
        while (true) {
            if (active.empty()) {
                if (next == reaches.size())
                    break;
                col = std::max<std::int64_t>(col, reaches[next].from);
            }
            while (next < reaches.size() && reaches[next].from <= col)
                active.push_back(&reaches[next++]);
            std::sort(active.begin(), active.end(), [](Reach const* a, Reach const* b) { return a->band < b->band; });
            // The model columns from col on that the same reaches cover.
            std::int64_t until = std::numeric_limits<int>::max();
            for (Reach const* reach : active)
                until = std::min<std::int64_t>(until, reach->to);
            if (next < reaches.size())
                until = std::min<std::int64_t>(until, std::int64_t(reaches[next].from) - 1);
            for (std::int64_t modelCol = col; modelCol <= until; ++modelCol) {
                if (stopped()) {
                    held.clear();
                    return RewriteOutcome::Stopped;
                }
                int const r = rawFromModel(Dim::Row, int(modelCol));
                CellRow const& old = r < editable->numStoredRows() ? editable->storedRow(r) : none;
                fresh.clear();
                changes.clear();
                count = old.size();
                int visited = 0;
                int lastTableColumn = -1;
                for (Reach const* reach : active) {
                    CellBand const& band = (*bands)[reach->band];
                    int const firstRow = std::max(band.firstRow, 0);
                    std::int64_t const across = reach->along + (modelCol - reach->from);
                    for (int modelRow = firstRow; modelRow <= band.lastRow; ++modelRow) {
                        std::int64_t const cellK = bandStart[reach->band]
                            + std::int64_t(modelRow - firstRow) * bandWidth[reach->band] + across;
                        if (rewrite.limit >= 0 && cellK >= rewrite.limit)
                            break;
                        int const c = rawFromModel(Dim::Col, modelRow);
                        if (c < m_numRawCols)
                            lastTableColumn = c;
                        ++visited;
                        std::string_view drawnBytes;
                        if (draws) {
                            std::size_t const begin = cellK > 0 ? drawnEnds[std::size_t(cellK - 1)] : 0;
                            drawnBytes = std::string_view(drawn).substr(begin, drawnEnds[std::size_t(cellK)] - begin);
                        }
                        visitCell(reach->band, modelRow, int(modelCol), cellK, c, old, draws ? &drawnBytes : nullptr);
                    }
                }
                if (RewriteOutcome const outcome = holdRow(r, old, visited, lastTableColumn);
                    outcome != RewriteOutcome::Built)
                    return outcome;
            }
            std::erase_if(active, [until](Reach const* reach) { return reach->to <= until; });
            if (until >= std::numeric_limits<int>::max())
                break;
            col = until + 1;
        }
    }
    // A list given back its spare room is copied first: for a moment both
    // copies are held.
    std::int64_t const copies = shrunkCopyBytes(held.placeRuns) + shrunkCopyBytes(held.rows)
        + shrunkCopyBytes(held.spans) + shrunkCopyBytes(held.shrunk);
    if (copies > 0 && !claim.fits(std::max(grown(copies), expected), used + pages.bytes)) {
        held.clear();
        claim.update(0, 0);
        return RewriteOutcome::OutOfMemory;
    }
    shrinkIfMostlyEmpty(held.placeRuns);
    shrinkIfMostlyEmpty(held.rows);
    shrinkIfMostlyEmpty(held.spans);
    shrinkIfMostlyEmpty(held.shrunk);
    return RewriteOutcome::Built;
} catch (...) {
    return heldRowsRefused(held);
}

namespace {

// A row of cells as views, the cells' new bytes written over the old ones.
struct MovedRow {
    std::vector<std::string_view> views;
    // The row's cells and bytes once written.
    int width = 0;
    std::size_t bytes = 0;
    bool changed = false;
    // The last cell written with bytes, or -1.
    int lastFilled = -1;
};

// The column runs [first, last] of a row that a step writes, ascending and
// disjoint.
using Runs = std::vector<std::pair<int, int>>;

void addRun(Runs& runs, int first, int last)
{
    if (first <= last)
        runs.emplace_back(first, last);
}

void mergeRuns(Runs& runs)
{
    std::sort(runs.begin(), runs.end());
    std::size_t out = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (out > 0 && runs[i].first <= runs[out - 1].second + 1)
            runs[out - 1].second = std::max(runs[out - 1].second, runs[i].second);
        else
            runs[out++] = runs[i];
    }
    runs.resize(out);
}

// The blocks that cover each row in turn, asked with rows ascending: the
// blocks sorted by their first row, and those reached whose last row is
// still to come.
class BlockSweep {
public:
    explicit BlockSweep(std::vector<CellBlock> blocks)
        : m_blocks(std::move(blocks))
    {
        std::erase_if(m_blocks, [](CellBlock const& b) { return b.firstRow > b.lastRow || b.firstCol > b.lastCol; });
        std::sort(m_blocks.begin(), m_blocks.end(),
                  [](CellBlock const& a, CellBlock const& b) { return a.firstRow < b.firstRow; });
    }
    bool empty() const { return m_blocks.empty(); }
    int firstRow() const { return m_blocks.front().firstRow; }
    int lastRow() const
    {
        int last = -1;
        for (CellBlock const& block : m_blocks)
            last = std::max(last, block.lastRow);
        return last;
    }
    void restart()
    {
        m_next = 0;
        m_active.clear();
    }
    // Adds the columns of the blocks covering row r to runs.
    void addRunsAt(int r, Runs& runs)
    {
        while (m_next < m_blocks.size() && m_blocks[m_next].firstRow <= r)
            m_active.push_back(&m_blocks[m_next++]);
        std::erase_if(m_active, [r](CellBlock const* b) { return b->lastRow < r; });
        for (CellBlock const* block : m_active)
            addRun(runs, block->firstCol, block->lastCol);
    }

private:
    std::vector<CellBlock> m_blocks;
    std::size_t m_next = 0;
    std::vector<CellBlock const*> m_active;
};

// The cells of bands in the order a reshape reads them: band by band, line
// by line, run by run.
class ReadOrder {
public:
    explicit ReadOrder(CellBands const& bands)
    {
        for (CellBand const& band : bands) {
            std::int64_t width = 0;
            for (auto const& [from, to] : band.runs)
                width += std::int64_t(to) - from + 1;
            std::int64_t const lines = std::int64_t(band.lastRow) - band.firstRow + 1;
            if (width <= 0 || lines <= 0)
                continue;
            m_bands.push_back(&band);
            m_starts.push_back(m_count);
            m_widths.push_back(width);
            m_count += width * lines;
        }
    }
    std::int64_t count() const { return m_count; }
    // The line and the position along it of the k-th cell read.
    std::pair<int, int> at(std::int64_t k) const
    {
        std::size_t const i = std::size_t(std::upper_bound(m_starts.begin(), m_starts.end(), k) - m_starts.begin()) - 1;
        std::int64_t const offset = k - m_starts[i];
        CellBand const& band = *m_bands[i];
        int const line = band.firstRow + int(offset / m_widths[i]);
        std::int64_t along = offset % m_widths[i];
        for (auto const& [from, to] : band.runs) {
            std::int64_t const length = std::int64_t(to) - from + 1;
            if (along < length)
                return {line, from + int(along)};
            along -= length;
        }
        return {line, band.runs.back().second};
    }

private:
    std::vector<CellBand const*> m_bands;
    std::vector<std::int64_t> m_starts;
    std::vector<std::int64_t> m_widths;
    std::int64_t m_count = 0;
};

// Calls visit(r, c) for each cell of blocks that do not overlap, column by
// column (rows ascending within each), or row by row (columns ascending)
// when by_rows, until it answers false.
template <typename Visit> void forEachCellOf(std::vector<CellBlock> blocks, bool by_rows, Visit visit)
{
    if (by_rows) {
        for (CellBlock& block : blocks) {
            std::swap(block.firstRow, block.firstCol);
            std::swap(block.lastRow, block.lastCol);
        }
    }
    std::erase_if(blocks, [](CellBlock const& block) {
        return block.firstRow > block.lastRow || block.firstCol > block.lastCol;
    });
    std::sort(blocks.begin(), blocks.end(),
              [](CellBlock const& a, CellBlock const& b) { return a.firstCol < b.firstCol; });
    std::vector<CellBlock const*> active;
    std::size_t next = 0;
    int col = blocks.empty() ? 0 : blocks.front().firstCol;
    while (true) {
        if (active.empty()) {
            if (next == blocks.size())
                return;
            col = std::max(col, blocks[next].firstCol);
        }
        while (next < blocks.size() && blocks[next].firstCol <= col)
            active.push_back(&blocks[next++]);
        std::sort(active.begin(), active.end(),
                  [](CellBlock const* a, CellBlock const* b) { return a->firstRow < b->firstRow; });
        // The columns from col on over which the blocks held stay the same.
        int until = std::numeric_limits<int>::max();
        for (CellBlock const* block : active)
            until = std::min(until, block->lastCol);
        if (next < blocks.size())
            until = std::min(until, blocks[next].firstCol - 1);
        for (int c = col; c <= until; ++c) {
            for (CellBlock const* block : active) {
                for (int r = block->firstRow; r <= block->lastRow; ++r) {
                    if (!(by_rows ? visit(c, r) : visit(r, c)))
                        return;
                }
            }
        }
        std::erase_if(active, [until](CellBlock const* block) { return block->lastCol <= until; });
        if (until == std::numeric_limits<int>::max())
            return;
        col = until + 1;
    }
}

// Whether column c lies in runs, walked with c ascending from at.
bool inRuns(Runs const& runs, std::size_t& at, int c)
{
    while (at < runs.size() && runs[at].second < c)
        ++at;
    return at < runs.size() && runs[at].first <= c;
}

} // namespace

RewriteOutcome TableData::moveModelCells(CellMoves const& asked, HeldRows& held, std::atomic<bool> const* stop) const
try {
    using Kind = CellMoves::Kind;
    held.clear();
    QReadLocker lock(&m_tableLock);
    auto const* editable = dynamic_cast<EditableDataContainer const*>(m_dataContainer);
    if (!editable || m_loading || isReadOnly() || asked.top < 0 || asked.left < 0 || asked.width < 1)
        return RewriteOutcome::Unsupported;
    // The step in the model's lines as the table stores them: a turned
    // table holds the rows it shows as its stored columns, so the step's
    // rows and columns trade places, and a row-wise reshape reads and lays
    // out the stored table column-wise (the lines it reads are the same).
    CellMoves moves = asked;
    if (m_transposed) {
        auto turn = [](CellBlock& block) {
            std::swap(block.firstRow, block.firstCol);
            std::swap(block.lastRow, block.lastCol);
        };
        std::for_each(moves.emptied.begin(), moves.emptied.end(), turn);
        std::for_each(moves.cleared.begin(), moves.cleared.end(), turn);
        std::for_each(moves.turned.begin(), moves.turned.end(), turn);
        std::for_each(moves.shifted.begin(), moves.shifted.end(), turn);
        std::swap(moves.dRow, moves.dCol);
        std::swap(moves.top, moves.left);
        for (CellShow& show : moves.shows) {
            std::swap(show.lastRow, show.lastCol);
            std::for_each(show.written.begin(), show.written.end(), turn);
            if (show.each != CellShow::Each::No)
                show.each = show.each == CellShow::Each::ByCols ? CellShow::Each::ByRows : CellShow::Each::ByCols;
        }
        std::swap(moves.gridRows, moves.gridCols);
        if (moves.kind == Kind::RowWise)
            moves.kind = Kind::ColumnWise;
        else if (moves.kind == Kind::ColumnWise)
            moves.kind = Kind::RowWise;
    }
    held.loadGeneration = m_loadGeneration;
    if (editable->rowArena())
        held.arenas.push_back(editable->rowArena());
    ReadOrder const order(moves.read);
    bool const byBlocks = moves.kind == Kind::Transpose || moves.kind == Kind::Shift;
    std::int64_t const count = byBlocks ? 0 : order.count();
    std::int64_t const n = moves.width;
    std::int64_t const lines = (count + n - 1) / n;
    int const top = moves.top;
    int const left = moves.left;

    // Where the cells land: a transposition's turned blocks, or the rows a
    // reshape fills from its corner.
    std::vector<CellBlock> landed;
    for (CellBlock const& block : moves.turned) {
        if (block.firstRow > block.lastRow || block.firstCol > block.lastCol)
            continue;
        std::int64_t const lastRow = std::int64_t(top) + block.lastCol - left;
        std::int64_t const lastCol = std::int64_t(left) + block.lastRow - top;
        if (block.firstRow < top || block.firstCol < left || lastRow > std::numeric_limits<int>::max() - 1
            || lastCol > std::numeric_limits<int>::max() - 1)
            return RewriteOutcome::Unsupported;
        landed.push_back({top + block.firstCol - left, int(lastRow), left + block.firstRow - top, int(lastCol)});
    }
    for (CellBlock const& block : moves.shifted) {
        if (block.firstRow > block.lastRow || block.firstCol > block.lastCol)
            continue;
        std::int64_t const firstRow = std::int64_t(block.firstRow) + moves.dRow;
        std::int64_t const firstCol = std::int64_t(block.firstCol) + moves.dCol;
        std::int64_t const lastRow = std::int64_t(block.lastRow) + moves.dRow;
        std::int64_t const lastCol = std::int64_t(block.lastCol) + moves.dCol;
        if (firstRow < 0 || firstCol < 0 || lastRow > std::numeric_limits<int>::max() - 1
            || lastCol > std::numeric_limits<int>::max() - 1)
            return RewriteOutcome::Unsupported;
        landed.push_back({int(firstRow), int(lastRow), int(firstCol), int(lastCol)});
    }
    int landFirst = 0;
    int landLast = -1;
    if (count > 0) {
        landFirst = top;
        std::int64_t const reach = moves.kind == Kind::RowWise ? lines : std::min(n, count);
        landLast = int(std::min<std::int64_t>(top + reach - 1, std::numeric_limits<int>::max() - 1));
    }
    // The columns row r takes a reshape's cells in (first, last).
    auto landing = [&](int r) -> std::pair<int, int> {
        if (r < landFirst || r > landLast)
            return {0, -1};
        if (moves.kind == Kind::RowWise) {
            std::int64_t const k = std::int64_t(r - top) * n;
            return {left, int(left + std::min(n, count - k) - 1)};
        }
        std::int64_t const m = r - top;
        // Cells k = q * n + m, q from 0, below count.
        std::int64_t const q_count = m < count ? (count - m + n - 1) / n : 0;
        return {left, int(left + q_count - 1)};
    };
    // The model cell whose bytes the cell at (r, c) takes.
    auto sourceOf = [&](int r, int c) -> std::pair<int, int> {
        switch (moves.kind) {
        case Kind::Transpose:
            return {top + c - left, left + r - top};
        case Kind::Shift:
            return {r - moves.dRow, c - moves.dCol};
        case Kind::RowWise:
            return order.at(std::int64_t(r - top) * n + (c - left));
        case Kind::ColumnWise: {
            auto const [line, along] = order.at(std::int64_t(c - left) * n + (r - top));
            return {along, line};
        }
        }
        return {0, 0};
    };
    auto rawRow = [&](int r) { return rawFromModel(Dim::Row, r); };
    auto rawCol = [&](int c) { return rawFromModel(Dim::Col, c); };
    // A cell that was not emptied and reads as the text a moved cell's
    // bytes give back keeps its bytes, as a write of that text would leave
    // them; bytes and texts go one to one in UTF-8 and Latin-1.
    bool const oneToOne = m_encoding == EncodingType::UTF_8 || m_encoding == EncodingType::ISO_8859_1;
    auto keeps = [&](std::string_view before, std::string_view bytes) {
        if (oneToOne || before.empty() || bytes.empty() || before == bytes)
            return false;
        QString const text = Utilities::cellBytesToQString(bytes, m_encoding, m_codec);
        return textGivesBack(text, bytes) && bytesReadAs(before, text);
    };

    BlockSweep emptiedSweep(moves.emptied);
    BlockSweep clearedSweep(moves.cleared);
    BlockSweep landedSweep(landed);
    int first = std::numeric_limits<int>::max();
    int last = -1;
    for (BlockSweep const* sweep : {&emptiedSweep, &clearedSweep, &landedSweep}) {
        if (!sweep->empty()) {
            first = std::min(first, sweep->firstRow());
            last = std::max(last, sweep->lastRow());
        }
    }
    if (landFirst <= landLast) {
        first = std::min(first, landFirst);
        last = std::max(last, landLast);
    }
    // A column-wise reshape's row reads its cells down the stored columns,
    // each from another stored row: at a table larger than the caches each
    // read would wait for its row's block, so the block of the cell a few
    // places ahead is asked for early.
    bool const readsDown = moves.kind == Kind::ColumnWise;
    constexpr int kReadAhead = 12;
    auto fetchSource = [&](int r, int c) {
        int const row = rawRow(sourceOf(r, c).first);
        if (row >= 0 && row < editable->numStoredRows()) {
            char const* const block = editable->storedRow(row).blockAddress();
            if (block) {
                __builtin_prefetch(block);
                __builtin_prefetch(block + 64);
            }
        }
    };
    CellRow const none;
    Runs emptiedRuns;
    Runs movedRuns;
    Runs runs;
    // The stored columns written and their new bytes.
    std::vector<std::pair<int, std::string_view>> written;
    // Model row r as the step leaves it, as its stored row: its old cells,
    // the emptied ones emptied and the moved ones written over them, as a
    // write of each would leave them (an empty cell past the row's end adds
    // nothing). Without views, only the row's size is told: what the
    // weighing needs. Rows are asked in ascending order.
    auto build = [&](int r, int stored, MovedRow& out, bool views) {
        CellRow const& old = editable->numStoredRows() > stored ? editable->storedRow(stored) : none;
        int const size = old.size();
        emptiedRuns.clear();
        movedRuns.clear();
        emptiedSweep.addRunsAt(r, emptiedRuns);
        mergeRuns(emptiedRuns);
        if (byBlocks) {
            landedSweep.addRunsAt(r, movedRuns);
            mergeRuns(movedRuns);
        } else {
            auto const [from, to] = landing(r);
            addRun(movedRuns, from, to);
        }
        runs = emptiedRuns;
        clearedSweep.addRunsAt(r, runs);
        runs.insert(runs.end(), movedRuns.begin(), movedRuns.end());
        mergeRuns(runs);
        written.clear();
        out.changed = false;
        out.lastFilled = -1;
        out.bytes = old.bytes().size();
        int width = size;
        std::size_t inMoved = 0;
        std::size_t inEmptied = 0;
        int const lastMoved = movedRuns.empty() ? -1 : movedRuns.back().second;
        for (auto const& [from, to] : runs) {
            for (int c = from; c <= to; ++c) {
                bool const moved = inRuns(movedRuns, inMoved, c);
                bool const emptied = inRuns(emptiedRuns, inEmptied, c);
                int const col = rawCol(c);
                std::string_view const before = col < size ? old.cell(col) : std::string_view();
                std::string_view bytes;
                if (moved && readsDown && c + kReadAhead <= lastMoved)
                    fetchSource(r, c + kReadAhead);
                if (moved) {
                    auto const [sr, sc] = sourceOf(r, c);
                    bytes = editable->cellView(rawRow(sr), rawCol(sc));
                    if (!emptied && keeps(before, bytes))
                        bytes = before;
                }
                if (col < size) {
                    out.changed = out.changed || before != bytes;
                    out.bytes -= before.size();
                } else if (!bytes.empty()) {
                    out.changed = true;
                }
                out.bytes += bytes.size();
                if (!bytes.empty()) {
                    out.lastFilled = col;
                    width = std::max(width, col + 1);
                }
                if (views)
                    written.emplace_back(col, bytes);
            }
        }
        out.width = width;
        if (!out.changed || !views)
            return;
        out.views.resize(std::size_t(width));
        for (int c = 0; c < size; ++c)
            out.views[std::size_t(c)] = old.cell(c);
        for (int c = size; c < width; ++c)
            out.views[std::size_t(c)] = std::string_view();
        for (auto const& [col, bytes] : written) {
            if (col < width)
                out.views[std::size_t(col)] = bytes;
        }
    };
    auto stopped = [&] { return stop && stop->load(std::memory_order_relaxed); };

    // Weighed before a row is built: the new rows' blocks as the heap gives
    // them, and their places in the step.
    constexpr std::int64_t held_row_bytes = std::int64_t(sizeof(CellRow));
    auto heapBytes = [](std::size_t block) {
        return block == 0 ? std::int64_t(0)
                          : std::int64_t(std::max<std::size_t>((block + 8 + 15) & ~std::size_t(15), 32));
    };
    MemoryGuard::Claim claim;
    claim.availableBytes();
    MovedRow row;
    std::int64_t expected = 0;
    std::int64_t changedRows = 0;
    // The widest row's cells, listed while it is built.
    int widest = 0;
    // The lines the step's shows add, as model lines: the write of each
    // place in turn, told in model lines along each stored axis (the grid's
    // lines and the stored ones less those concealed).
    auto linesShownBy = [&](CellMoves const& asked_moves, auto const& filled) -> std::pair<int, int> {
        int stored[2] = {m_numRawRows - int(concealedOf(Dim::Row).size()),
                         m_numRawCols - int(concealedOf(Dim::Col).size())};
        int const before[2] = {stored[0], stored[1]};
        int grid[2] = {asked_moves.gridRows, asked_moves.gridCols};
        // Whether any show reaches past the grid: if none does, texts alone
        // grow the table, which the rows built tell.
        bool const past = std::any_of(asked_moves.shows.begin(), asked_moves.shows.end(), [&](CellShow const& show) {
            return show.lastRow >= grid[0] || show.lastCol >= grid[1];
        });
        if (!past)
            return {0, 0};
        for (CellShow const& show : asked_moves.shows) {
            if (show.each != CellShow::Each::No) {
                // Each cell shows its lines, then takes its text.
                bool stopped_here = false;
                forEachCellOf(show.written, show.each == CellShow::Each::ByRows, [&](int r, int c) {
                    if ((r & 4095) == 0 && stop && stop->load(std::memory_order_relaxed))
                        stopped_here = true;
                    int const at[2] = {r, c};
                    for (int axis = 0; axis < 2; ++axis) {
                        if (at[axis] < grid[axis])
                            continue;
                        if (grid[axis] <= stored[axis])
                            stored[axis] = std::max(stored[axis], at[axis] + 1);
                        grid[axis] = at[axis] + 1;
                    }
                    if ((r >= stored[0] || c >= stored[1]) && filled(r, c)) {
                        stored[0] = std::max(stored[0], r + 1);
                        stored[1] = std::max(stored[1], c + 1);
                    }
                    return !stopped_here;
                });
                if (stopped_here)
                    return {0, 0};
                continue;
            }
            int const last[2] = {show.lastRow, show.lastCol};
            for (int axis = 0; axis < 2; ++axis) {
                if (last[axis] < grid[axis])
                    continue;
                if (grid[axis] <= stored[axis])
                    stored[axis] = std::max(stored[axis], last[axis] + 1);
                grid[axis] = last[axis] + 1;
            }
            for (CellBlock const& block : show.written) {
                // Only cells past the stored lines can add any.
                for (int r = block.firstRow; r <= block.lastRow; ++r) {
                    if ((r & 4095) == 0 && stop && stop->load(std::memory_order_relaxed))
                        return {0, 0};
                    int const from = r >= stored[0] ? block.firstCol : std::max(block.firstCol, stored[1]);
                    for (int c = block.lastCol; c >= from; --c) {
                        if (filled(r, c)) {
                            stored[0] = std::max(stored[0], r + 1);
                            stored[1] = std::max(stored[1], c + 1);
                            break;
                        }
                    }
                }
            }
        }
        return {stored[0] > before[0] ? stored[0] : 0, stored[1] > before[1] ? stored[1] : 0};
    };
    auto const [modelRowsShown, modelColsShown] = linesShownBy(moves, [&](int r, int c) {
        auto const [sr, sc] = sourceOf(r, c);
        return !editable->cellView(rawRow(sr), rawCol(sc)).empty();
    });
    int const shownRows = modelRowsShown > 0 ? rawRow(modelRowsShown - 1) + 1 : 0;
    int const shownCols = modelColsShown > 0 ? rawCol(modelColsShown - 1) + 1 : 0;
    int rowsReached = std::max(m_numRawRows, shownRows);
    int colsReached = std::max(m_numRawCols, shownCols);
    for (int r = first; r <= last; ++r) {
        if ((r & 4095) == 0 && stopped())
            return RewriteOutcome::Stopped;
        int const stored = rawRow(r);
        build(r, stored, row, false);
        if (!row.changed)
            continue;
        expected += heapBytes(CellRow::packedBlockSize(row.width, row.bytes)) + held_row_bytes;
        widest = std::max(widest, row.width);
        ++changedRows;
        if (row.lastFilled >= 0) {
            rowsReached = std::max(rowsReached, stored + 1);
            colsReached = std::max(colsReached, row.lastFilled + 1);
        }
    }
    // Each line the table gains is numbered and sized where it is shown:
    // about what a view makes for a line of a table that turns.
    constexpr std::int64_t shown_line_bytes = 96;
    expected += (std::int64_t(rowsReached - m_numRawRows) + (colsReached - m_numRawCols)) * shown_line_bytes
        + std::int64_t(widest) * std::int64_t(sizeof(std::string_view) + sizeof(std::pair<int, std::string_view>));
    if (!claim.fits(expected))
        return RewriteOutcome::OutOfMemory;
    held.rows.reserve(std::size_t(changedRows));
    emptiedSweep.restart();
    clearedSweep.restart();
    landedSweep.restart();
    for (int r = first; r <= last; ++r) {
        if ((r & 4095) == 0 && stopped()) {
            held.clear();
            return RewriteOutcome::Stopped;
        }
        int const stored = rawRow(r);
        build(r, stored, row, true);
        if (!row.changed)
            continue;
        held.addWholeRow(stored, CellRow::fromCells(row.views));
        if (row.lastFilled >= 0) {
            held.tableRowsNeeded = std::max(held.tableRowsNeeded, stored + 1);
            held.tableColumnsNeeded = std::max(held.tableColumnsNeeded, row.lastFilled + 1);
        }
    }
    // Lines past the table that the step shows count, as those its texts
    // reach do.
    if (held.tableRowsNeeded > 0 || held.tableColumnsNeeded > 0 || shownRows > m_numRawRows
        || shownCols > m_numRawCols) {
        held.tableRowsNeeded = std::max({held.tableRowsNeeded, shownRows, m_numRawRows});
        held.tableColumnsNeeded = std::max({held.tableColumnsNeeded, shownCols, m_numRawCols});
    }
    held.rowsNeeded = held.tableRowsNeeded;
    held.columnsNeeded = held.tableColumnsNeeded;
    return RewriteOutcome::Built;
} catch (...) {
    return heldRowsRefused(held);
}

bool TableData::exchangeHeldRows(HeldRows& held)
{
    bool grew = false;
    if (!exchangeHeldRowsLocked(held, grew))
        return false;
    if (grew)
        emitTableSize();
    return true;
}

bool TableData::exchangeHeldRowsLocked(HeldRows& held, bool& grew)
{
    TableLock::Writer lock(m_tableLock);
    auto* editable = dynamic_cast<EditableDataContainer*>(m_dataContainer);
    if (!editable || m_loading || held.loadGeneration != m_loadGeneration)
        return false;
    // What needs memory comes first, so that a step the system refuses
    // memory throws (std::bad_alloc) with the table as it was; the steps
    // after the shrunk rows' swap allocate nothing.
    std::vector<CellRow>& rows = editable->storedRows();
    std::size_t end = 0;
    for (HeldRows::PlaceRun const& run : held.placeRuns)
        end = std::max(end, std::size_t(run.first) + std::size_t(run.count));
    // A row rewritten within its own block may have been let go of since,
    // its cells all empty (the rows after the last stored one read as
    // empty): it is stored again, to get its texts back.
    for (HeldRows::Shrunk const& row : held.shrunk)
        end = std::max(end, std::size_t(row.place) + 1);
    if (end > rows.size())
        rows.resize(end);
    held.arenas.reserve(held.arenas.size() + 1);
    // A shrunk row that needs a block again gets it as its stretch is
    // swapped, in the one walk over the rows; a block refused swaps every
    // stretch back.
    if (!swapShrunk(held, rows))
        throw std::bad_alloc();
    // Texts written into the empty lines after the table make them its own,
    // as a write of each cell would.
    if (held.tableRowsNeeded > m_numRawRows || held.tableColumnsNeeded > m_numRawCols) {
        m_numRawRows = std::max(m_numRawRows, held.tableRowsNeeded);
        m_numRawCols = std::max(m_numRawCols, held.tableColumnsNeeded);
        grew = true;
    }
    if (held.rowsNeeded > editable->numRows())
        editable->resizeRows(held.rowsNeeded);
    if (held.columnsNeeded > editable->numCols())
        editable->resizeCols(held.columnsNeeded);
    std::size_t i = 0;
    for (HeldRows::PlaceRun const& run : held.placeRuns) {
        for (int place = run.first; place < run.first + run.count; ++place, ++i)
            std::swap(rows[std::size_t(place)], held.rows[i]);
    }
    // The block of a row belongs to that row alone, in an arena or not: its
    // bytes may change in place while the cell ends stay.
    swapSpans(held, rows);
    // The rows taken out may lie in the table's arena.
    std::shared_ptr<RowArena> const& arena = editable->rowArena();
    if (arena && std::find(held.arenas.begin(), held.arenas.end(), arena) == held.arenas.end())
        held.arenas.push_back(arena);
    return true;
}

RewriteOutcome TableData::buildColumnRows(ColumnRowPlan const& plan, HeldRows& held,
                                          std::atomic<bool> const* stop) const
try {
    held.clear();
    QReadLocker lock(&m_tableLock);
    auto const* editable = dynamic_cast<EditableDataContainer const*>(m_dataContainer);
    if (!editable || m_loading || isReadOnly() || !storesAsRows(true))
        return RewriteOutcome::Unsupported;
    std::vector<CellRow> const& rows = editable->storedRows();
    // The views of a row's new cells go into one list kept from row to row.
    std::vector<std::string_view> cells;
    constexpr std::size_t kRowsPerCheck = 16384;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (r % kRowsPerCheck == 0) {
            if (stop && stop->load(std::memory_order_relaxed)) {
                held.clear();
                return RewriteOutcome::Stopped;
            }
            WaitProgress::setProportion(float(r) / float(rows.size()));
        }
        if (plan.rebuild(rows[r], cells))
            held.addWholeRow(int(r), CellRow::fromCells(cells));
    }
    held.loadGeneration = m_loadGeneration;
    return RewriteOutcome::Built;
} catch (...) {
    return heldRowsRefused(held);
}

bool TableData::offerColumnRows(HeldRows* held)
{
    TableLock::Writer lock(m_tableLock);
    auto* editable = dynamic_cast<EditableDataContainer*>(m_dataContainer);
    if (!editable || m_loading || (held && held->loadGeneration != m_loadGeneration))
        return false;
    editable->offerPrebuiltRows(held);
    return true;
}

bool TableData::withdrawColumnRows()
{
    TableLock::Writer lock(m_tableLock);
    auto* editable = dynamic_cast<EditableDataContainer*>(m_dataContainer);
    // Rows offered to a container that has gone since were not taken.
    if (!editable)
        return true;
    bool const waiting = editable->hasPrebuiltRows();
    editable->offerPrebuiltRows(nullptr);
    return waiting;
}
