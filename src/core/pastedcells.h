#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include <QtCore/QByteArrayView>
#include <QtCore/QString>

#include "celltexts.h"

class RangeVector;

// Cells read from pasted data, held compactly: runs of neighbouring cells,
// each run at its own row and column and going right along its row or down
// its column, and the texts of all cells in one CellTexts, in the order they
// were read. A pasted table of a million cells thus costs its text and a few
// bytes per cell, not a Range per cell; a pasted column is a single run.
// Cells may leave gaps and may repeat a place (a later one then wins when
// the cells are written in order). A plain value; any thread may use its own
// copy.
class PastedCells {
public:
    // Cells first .. the next run's first (or the end) lie at (row, col),
    // (row, col + 1), … or, going down, at (row, col), (row + 1, col), …
    struct Run {
        qsizetype first = 0;
        int row = 0;
        int col = 0;
        bool down = false;
    };

    // What cells read from a text hold, as a first pass that holds nothing
    // counts them: so many cells, runs and text bytes (at most), and what
    // the reading takes beside them while it runs and gives back as it goes
    // (a cell's text decoded on its own, say).
    struct Size {
        qsizetype cells = 0;
        qsizetype runs = 0;
        qsizetype bytes = 0;
        std::int64_t beside = 0;
    };

    // Counts the cells that append would add and the runs they would make,
    // holding none of them.
    class Tally {
    public:
        void add(int row, int col, qsizetype bytes);
        // Cells that the count can only bound: so many at most, from (row,
        // 0) down, with bytes of text at most in all.
        void addBound(int row, qsizetype cells, qsizetype bytes);
        // The reading holds `bytes` for a while, and gives them back.
        void holdBeside(std::int64_t bytes);
        // The reading keeps a buffer of `bytes` to the end, and reuses it.
        void keepBeside(std::int64_t bytes);
        Size const& size() const { return m_size; }

    private:
        Size m_size;
        std::int64_t m_held = 0;
        std::int64_t m_kept = 0;
        Run m_last;
        qsizetype m_lastCount = 0;
    };

    // The memory that cells of that size take, what the reading holds beside
    // them included.
    static std::int64_t bytesFor(Size const& size);

    qsizetype size() const { return m_texts.size(); }
    bool isEmpty() const { return m_texts.isEmpty(); }
    void clear();
    // Room for cells more cells, runs more runs and bytes more text bytes.
    // A large reservation that would not fit in the memory the program can
    // be given (MemoryGuard) throws std::bad_alloc before it allocates.
    void reserve(qsizetype cells, qsizetype runs, qsizetype bytes);
    // The same for cells of that size, weighed with what the reading holds
    // beside them.
    void reserve(Size const& size);

    // A cell at (row, col): it continues the last run when it stands right
    // after that run's last cell (or below it, in a run going down or of
    // one cell).
    void append(int row, int col, QByteArrayView utf8);
    // A quoted field's inside: each doubled quote becomes one.
    void appendUnquoted(int row, int col, QByteArrayView inner);
    void append(int row, int col, QString const& text);

    std::vector<Run> const& runs() const { return m_runs; }
    // One past the last cell of run i.
    qsizetype runEnd(std::size_t i) const { return i + 1 < m_runs.size() ? m_runs[i + 1].first : size(); }
    CellTexts const& texts() const { return m_texts; }

    // Calls visit(cell, row, col) for every cell in order, row and col as
    // qint64.
    template <typename Visit> void forEachCell(Visit visit) const
    {
        for (std::size_t i = 0; i < m_runs.size(); ++i) {
            Run const& run = m_runs[i];
            const qsizetype end = runEnd(i);
            for (qsizetype cell = run.first; cell < end; ++cell) {
                const qint64 step = cell - run.first;
                visit(cell, run.row + (run.down ? step : 0), run.col + (run.down ? 0 : step));
            }
        }
    }

    // The largest row and column of a cell; -1 for no cells.
    int lastRow() const;
    int lastCol() const;
    // Shifts the cells so that their smallest row and column are 0.
    void makeRelative();

    // One raw cell range per cell, in order, carrying its text as a QString.
    void toRanges(RangeVector& out) const;
    // The cells of the cell ranges, in order, their values as texts; ranges
    // of other types are left out.
    static PastedCells fromRanges(RangeVector const& cells);

private:
    // Whether a cell at (row, col) continues last, a run of count cells (and
    // then whether it goes down).
    static bool continues(Run& last, qsizetype count, int row, int col);
    void startCell(int row, int col);

    std::vector<Run> m_runs;
    CellTexts m_texts;
};
