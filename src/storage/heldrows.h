#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QtCore/QByteArrayView>
#include <QtCore/QString>

#include "cellrow.h"
#include "heaptrim.h"

class RowArena;

// What a rewrite of every cell of a table's model gives each cell, walked row
// by row and left to right over the data cells (k counts them from 0).
struct CellRewrite {
    // A rewrite that writes text into every cell it reaches.
    static CellRewrite oneText(QString const& text)
    {
        CellRewrite rewrite;
        rewrite.make = [text](std::int64_t, QString const&) { return text; };
        rewrite.readsOldText = false;
        rewrite.sameForEveryCell = true;
        rewrite.bytesPerCell = text.toUtf8().size();
        return rewrite;
    }

    using MakeText = std::function<QString(std::int64_t k, QString const& old_text)>;
    // The new text of the k-th cell; none empties every cell.
    MakeText make;
    // Whether make looks at the old text at all; when not, it is not decoded.
    bool readsOldText = true;
    // Whether make gives every cell one text, whatever its place and old
    // text: the text is then made and encoded once.
    bool sameForEveryCell = false;
    // On a table stored as UTF-8: the new bytes of a non-empty cell straight
    // from its stored bytes, for an edit that can tell them without decoding
    // (the case of plain ASCII text, say). Appends them to the string and
    // answers true; or answers false, appending nothing, and the cell takes
    // make.
    using MakeBytes = std::function<bool(std::string_view old_bytes, std::string& out)>;
    MakeBytes makeBytes;
    // In place of make: the new text of the k-th cell as UTF-8 (a pasted
    // block's, read as UTF-8 already), written as it is on a table stored as
    // UTF-8. A cell whose bytes already read as the text keeps them.
    using MakeUtf8 = std::function<QByteArrayView(std::int64_t k)>;
    MakeUtf8 makeUtf8;
    // In place of make: the model cell whose stored bytes the cell at model
    // (row, col) of the band-th band takes, as they are, whatever they read
    // as (cells moved within the table keep their bytes). A negative row
    // empties the cell; a place past the stored table reads as empty.
    using SourceOf = std::function<std::pair<int, int>(std::size_t band, int row, int col)>;
    SourceOf sourceOf;
    // In place of make: what the cell at model (row, col) of the band-th
    // band takes, told from any cells, whose texts text reads (the stored
    // text, empty past the table): a text, set in out (a cell whose bytes
    // already read as it keeps them); the stored bytes of the model cell set
    // in from, as they are (as sourceOf gives them); or nothing, the cell
    // keeping what it holds.
    enum class Made { Kept, Text, Copied };
    using TextOfCell = std::function<QString(int row, int col)>;
    using MakeFromCells = std::function<Made(std::size_t band, int row, int col, TextOfCell const& text, QString& out,
                                             std::pair<int, int>& from)>;
    MakeFromCells makeFromCells;
    // Whether a text that makeFromCells gives keeps the bytes of a cell that
    // already reads as it; when not, the cell holds the text's own bytes
    // unless it holds them already (undecodable bytes then go, as a write
    // of the decoded text puts its own bytes in).
    bool keepsBytesReadingAsText = true;
    // Whether a cell that makeFromCells copies from within its stored row
    // keeps a place in the row built, empty or not, as cells moved on by
    // columns inserted before them do; when not, an empty one past the
    // row's end grows nothing, as a write of an empty text there.
    bool copiesKeepRowLength = false;
    // Heard between rows: once set, the build ends as Stopped, nothing kept.
    std::atomic<bool>* stop = nullptr;
    // The cells from this place in the walk on keep their texts; negative:
    // every cell is written.
    std::int64_t limit = -1;
    // About how many bytes make has a cell take once stored, when the edit
    // can tell before it starts (a stamp, a UUID); negative when it cannot.
    // A write that would need more memory than the system has free is then
    // refused before a row is built.
    std::int64_t bytesPerCell = -1;
};

// Model rows firstRow..lastRow (inclusive), each with the same selected model
// column runs (ascending, disjoint, inclusive): the cells a rewrite reaches,
// as bands in row order. Rows and columns past the stored table are the
// empty lines that the grid shows after it: a text written there grows the
// table, an empty one does not.
struct CellBand {
    int firstRow = 0;
    int lastRow = -1;
    std::vector<std::pair<int, int>> runs;
};
using CellBands = std::vector<CellBand>;

// How many cells bands reach.
inline std::int64_t cellsIn(CellBands const& bands)
{
    std::int64_t cells = 0;
    for (CellBand const& band : bands) {
        std::int64_t width = 0;
        for (auto const& [from, to] : band.runs)
            width += std::int64_t(to) - from + 1;
        cells += std::max<std::int64_t>(std::int64_t(band.lastRow) - band.firstRow + 1, 0) * width;
    }
    return cells;
}

// How a rewrite's build ended.
enum class RewriteOutcome {
    Built,
    // The table is not stored row by row as the model shows it.
    Unsupported,
    // The rows would need more memory than the system has free: none kept.
    OutOfMemory,
    // The rewrite's stop flag was set: none kept.
    Stopped,
};

// A block of model cells: rows firstRow..lastRow, columns firstCol..lastCol
// (inclusive); empty when either range is.
struct CellBlock {
    int firstRow = 0;
    int lastRow = -1;
    int firstCol = 0;
    int lastCol = -1;
};

// Model cells laid out anew, as a transposition, a reshape or a move to
// another place lays them, in the model's rows and columns (as the view
// shows them, whatever lines are concealed or however the table is turned):
// the cells of `emptied` are emptied first, then the moved cells written,
// and the cells of `cleared` that no moved cell lands on written empty. A
// transposition sends each cell (r, c) of the `turned` blocks to (top + c -
// left, left + r - top); a shift sends each cell (r, c) of the `shifted`
// blocks to (r + dRow, c + dCol), none of them landing before the table; a
// reshape lays the cells of `read`, read band by band, line by line and run
// by run (rows for a row-wise reshape, columns for a column-wise one: a
// band's rows are then columns and its runs rows), `width` to a row
// (column), from the corner (top, left). A moved cell takes the stored bytes
// of the cell it comes from; a cell that was not emptied and already reads
// as a moved text that its bytes write back keeps its own bytes, as a write
// of that text keeps them.
//
// The table grows as a write of the moved places one after the other grows
// it: `shows` lists, in the order the places are written, the lines each
// place (or run of single cells) shows before its texts are written (its
// last row and column, -1 for none) and the cells it writes. A line shown
// past the grid's lines (gridRows x gridCols, as the view shows them before
// the step) adds stored lines up to it only while the grid shows no line
// after the stored ones (the texts written so far may have reached past
// it); otherwise it is only shown. A text written past the stored lines
// adds lines up to its cell.
//
// A place whose cells are written one at a time (a run of single cells of
// which some share a place) shows and writes cell by cell instead: each cell
// of `written` shows its own row and column before its text is written,
// column by column (rows ascending within each) or row by row as `each`
// says; lastRow and lastCol are then the last of its cells'.
struct CellShow {
    enum class Each { No, ByCols, ByRows };
    int lastRow = -1;
    int lastCol = -1;
    std::vector<CellBlock> written;
    Each each = Each::No;
};

struct CellMoves {
    enum class Kind { Transpose, RowWise, ColumnWise, Shift };
    Kind kind = Kind::Transpose;
    std::vector<CellBlock> emptied;
    std::vector<CellBlock> cleared;
    std::vector<CellBlock> turned;
    std::vector<CellBlock> shifted;
    int dRow = 0;
    int dCol = 0;
    CellBands read;
    int top = 0;
    int left = 0;
    int width = 1;
    std::vector<CellShow> shows;
    int gridRows = 0;
    int gridCols = 0;
};

// Stored rows kept out of a table: for each place (a storage row index,
// ascending) the row that an exchange swaps with the table's row there, or
// only the bytes of it that differ. A whole-table edit holds the changed rows
// of one side this way, so its undo and redo move rows instead of copying
// cells, and a row that the edit left alone costs nothing.
//
// Rows may have their blocks in the RowArena of the load that made them:
// the arenas are kept alive here as long as the rows are. A plain value owned
// by one undo step; used on the table's thread.
class HeldRows {
public:
    HeldRows() = default;
    HeldRows(HeldRows&&) noexcept = default;
    HeldRows& operator=(HeldRows&& other) noexcept
    {
        // The rows go before the arenas that may hold their blocks.
        rows = std::move(other.rows);
        placeRuns = std::move(other.placeRuns);
        spans = std::move(other.spans);
        spanBlocks = std::move(other.spanBlocks);
        shrunk = std::move(other.shrunk);
        shrunkBlocks = std::move(other.shrunkBlocks);
        spanArena = std::move(other.spanArena);
        arenas = std::move(other.arenas);
        rowsNeeded = other.rowsNeeded;
        columnsNeeded = other.columnsNeeded;
        tableRowsNeeded = other.tableRowsNeeded;
        tableColumnsNeeded = other.tableColumnsNeeded;
        loadGeneration = other.loadGeneration;
        return *this;
    }
    HeldRows(HeldRows const&) = delete;
    HeldRows& operator=(HeldRows const&) = delete;
    ~HeldRows()
    {
        bool const many = rows.size() >= HeapTrim::kRowsWorthTrim;
        rows.clear();
        if (many)
            HeapTrim::schedule();
    }

    bool empty() const { return rows.empty() && spans.empty() && shrunk.empty(); }
    void clear()
    {
        rows.clear();
        placeRuns.clear();
        spans.clear();
        spanBlocks.clear();
        shrunk.clear();
        shrunkBlocks.clear();
        spanArena.reset();
        arenas.clear();
        rowsNeeded = 0;
        columnsNeeded = 0;
        tableRowsNeeded = 0;
        tableColumnsNeeded = 0;
        loadGeneration = 0;
    }

    // Declared first: destroyed after the rows.
    std::vector<std::shared_ptr<RowArena>> arenas;
    // The rows held whole, and their places as runs of consecutive places:
    // rows[i] goes to the i-th place that the runs list. Runs rather than a
    // place for each row, which an edit of every row would need.
    struct PlaceRun {
        int first = 0;
        int count = 0;
    };
    std::vector<PlaceRun> placeRuns;
    std::vector<CellRow> rows;
    // Holds row whole for place, after the places added before.
    void addWholeRow(int place, CellRow&& row)
    {
        if (placeRuns.empty() || placeRuns.back().first + placeRuns.back().count != place)
            placeRuns.push_back({place, 0});
        ++placeRuns.back().count;
        rows.push_back(std::move(row));
    }
    // Rows whose cells all keep their lengths (a case change, mostly) are not
    // held whole: only the bytes from the first to the last that differ,
    // [start, start + length) of the row's bytes, back to back in the order
    // of the spans in blocks of up to a few megabytes (a span never crosses
    // from one block to the next, and none is empty), and an exchange swaps
    // them in place. Blocks rather than one buffer: a buffer grown by
    // doubling copies what it holds at each step.
    struct Span {
        int place = 0;
        std::uint32_t start = 0;
        std::uint32_t length = 0;
    };
    std::vector<Span> spans;
    struct SpanBlock {
        char* data = nullptr;
        std::size_t size = 0;
        std::size_t capacity = 0;
        // The index of the first stretch whose bytes lie here: a walk over
        // the stretches can begin at any block without counting the ones
        // before it.
        std::size_t first = 0;
    };
    std::vector<SpanBlock> spanBlocks;
    // Rows whose cells take fewer bytes in all after the edit, with as many
    // cells as before, are rewritten within their own block when that holds
    // less than the new row would (the old row is then kept by the table, so
    // a row emptied or cut short from its first cells goes whole instead):
    // only the end offsets from the first changed cell on and the bytes from
    // that cell's start to the row's old end differ. Those two stretches are held back to
    // back in shrunkBlocks (the end offsets, then the bytes; the new bytes
    // made up to the old length with the old ones' tail), and an exchange
    // swaps them in place, as it swaps spans. The block is the one the row
    // had when the edit was made: a row that another step has moved to a
    // block of its own since gets a block of the old size again first.
    struct Shrunk {
        int place = 0;
        std::uint32_t firstCell = 0;
        // The cells the row stores, below 2^29 as every row's count is, and
        // above them the width of its end offsets (1, 2 or 4 bytes), in one
        // word so that a row held this way takes no more: a step since may
        // have left the row empty cells more or fewer at its end, and it
        // gets as many as the held stretches expect again first.
        std::uint32_t cellsAndWidth = 0;
        std::uint32_t oldBytes = 0;
        std::uint32_t newBytes = 0;
        // Where the first changed cell starts among the row's bytes.
        std::uint32_t byteStart = 0;
        char const* block = nullptr;

        static constexpr int kWidthShift = 29;
        static std::uint32_t packCells(int cells, std::size_t width)
        {
            return std::uint32_t(cells) | (std::uint32_t(width) << kWidthShift);
        }
        int cells() const { return int(cellsAndWidth & ((1u << kWidthShift) - 1)); }
        std::size_t width() const { return cellsAndWidth >> kWidthShift; }
        // The held end offsets' bytes: those of the cells from the first
        // changed one on.
        std::size_t offsetsLength() const { return std::size_t(cells() - int(firstCell)) * width(); }
    };
    std::vector<Shrunk> shrunk;
    std::vector<SpanBlock> shrunkBlocks;
    // Holds the span blocks: memory mapped in large pages, which fill
    // several times faster than the heap's small ones.
    std::shared_ptr<RowArena> spanArena;
    // The storage rows and columns the edit reached: the container counts at
    // least as many once the rows are in, as after a write of each cell.
    int rowsNeeded = 0;
    int columnsNeeded = 0;
    // The rows and columns the table counts once the rows are in, where a
    // text written past its end grows it (zero when none is).
    int tableRowsNeeded = 0;
    int tableColumnsNeeded = 0;
    // The load of the table the rows were made from (TableData's
    // loadGeneration): they go into no other.
    quint64 loadGeneration = 0;
};

// Called from a catch-all handler of a build of held rows: the system refused
// memory that the weighing thought was there (a limit on the address space,
// other programs meanwhile), or a list grew past what it can hold. The rows
// built so far go, and the table, which the build only reads, is as it was.
// Any other exception goes on to the caller.
RewriteOutcome heldRowsRefused(HeldRows& held);

// Packs the first count cells of a row anew into packed and ends (the end
// offset of each cell): the cells named in changes (column, start in fresh,
// ascending; each runs to the next one's start or fresh's end) take their
// bytes from fresh, the others keep old's. False when the row passes what
// 32-bit offsets reach.
bool packChangedRow(CellRow const& old, std::vector<std::pair<int, std::size_t>> const& changes,
                    std::string const& fresh, int count, std::string& packed, std::vector<std::uint32_t>& ends);
