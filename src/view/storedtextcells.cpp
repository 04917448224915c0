/*
 * Reduces a set of possibly overlapping ranges to disjoint bands of rows with merged column runs,
 * then walks those bands to read, measure or rewrite the stored texts. The constructor does the
 * set arithmetic once. Each cell walk afterwards goes by band, row, run and column, so that an
 * index k names the same cell in storedTexts, forEachCell and writes. That shared order lets a
 * caller read the texts first and hand them to writes. The bulk readers hold the table's read lock
 * for their whole walk and use the accessors whose names end in Locked.
 */
#include "storedtextcells.h"

#include <algorithm>
#include <string>
#include <string_view>

#include <QtCore/QReadLocker>

#include "storedcell.h"
#include "tablemodel.h"

namespace {

// The data cells a range spans, before its exclusions: rows r0..r1 and
// columns c0..c1, inclusive.
struct Rect {
    // The default ends lie before the starts, so an unfilled rectangle is empty.
    int r0 = 0;
    int r1 = -1;
    int c0 = 0;
    int c1 = -1;
    // Borrowed from the constructor's ranges argument, and used only while the constructor runs.
    Range const* range = nullptr;
};

// False when the range covers no cell: it is invalid, or clipping leaves its end before its start.
// With 10 data rows, a column range that starts at row 12 gets r0 = 12 and r1 = 9 at most, and is
// dropped.
bool rectOf(Range const& range, int rows, int cols, Rect& out)
{
    switch (range.type) {
    case RangeType::CELL:
    case RangeType::ROW:
    case RangeType::COLUMN:
    case RangeType::TABLE:
        break;
    case RangeType::INVALID:
        return false;
    }
    out.r0 = std::max(range.row, 0);
    out.c0 = std::max(range.col, 0);
    // A selected cell counts wherever it is, a buffer cell too; lines and
    // blocks reach only as far as the data.
    out.r1 = range.type == RangeType::CELL ? range.row : std::min(lastRowIn(range, rows), rows - 1);
    out.c1 = range.type == RangeType::CELL ? range.col : std::min(lastColIn(range, cols), cols - 1);
    out.range = &range;
    return out.r0 <= out.r1 && out.c0 <= out.c1;
}

bool has(std::vector<int> const& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// The rows at which a range's exclusions start or end a band of their own.
void addExclusionBounds(Rect const& rect, std::vector<int>& bounds)
{
    Range const& range = *rect.range;
    // Two bounds isolate the row as a band one row high. A column over rows 0..9 that excludes row
    // 4 has the bounds 0, 4, 5 and 10, hence the bands 0..3, 4..4 and 5..9. Exclusions outside the
    // rectangle must not add bounds.
    auto add = [&](int row) {
        if (row >= rect.r0 && row <= rect.r1) {
            bounds.push_back(row);
            bounds.push_back(row + 1);
        }
    };
    if (range.type == RangeType::COLUMN) {
        for (int row : range.excluded_rows)
            add(row);
    } else if (range.type == RangeType::TABLE) {
        // A block's two lists are read in pairs, entry i of both naming one exclusion; the smaller
        // size keeps the index within both.
        const std::size_t n = std::min(range.excluded_rows.size(), range.excluded_cols.size());
        for (std::size_t i = 0; i < n; ++i) {
            // A row of -1 applies to every row of the block, so it needs no band of its own:
            // addRuns cuts that column in each band.
            if (range.excluded_rows[i] >= 0)
                add(range.excluded_rows[i]);
        }
    }
}

// The column runs a range contributes to the band that starts at row `row`:
// its columns less the ones it excludes there. A band holding an excluded
// row or cell is one row high, so `row` stands for the whole band.
void addRuns(Rect const& rect, int row, std::vector<std::pair<int, int>>& runs)
{
    Range const& range = *rect.range;
    std::vector<int> cut;
    switch (range.type) {
    case RangeType::ROW:
        cut = range.excluded_cols;
        break;
    case RangeType::COLUMN:
        if (has(range.excluded_rows, row))
            return;
        break;
    case RangeType::TABLE: {
        const std::size_t n = std::min(range.excluded_rows.size(), range.excluded_cols.size());
        for (std::size_t i = 0; i < n; ++i) {
            int const er = range.excluded_rows[i];
            int const ec = range.excluded_cols[i];
            // A column of -1 excludes the whole row, so the range adds nothing to this band,
            // whatever its other pairs say.
            if (ec == -1) {
                if (er == row)
                    return;
            } else if (er == -1 || er == row) {
                // Either the column is cut in every row (er is -1) or this one cell is cut in the
                // band's single row.
                cut.push_back(ec);
            }
        }
        break;
    }
    case RangeType::CELL:
    case RangeType::INVALID:
        break;
    }
    // Sorting lets one pass cut the columns from left to right. Columns 2..8 with the cuts 4, 4
    // and 8 give the runs 2..3 and 5..7: the second 4 lies before from, which is 5 by then, and is
    // skipped.
    std::sort(cut.begin(), cut.end());
    int from = rect.c0;
    for (int col : cut) {
        if (col < from || col > rect.c1)
            continue;
        if (col > from)
            runs.emplace_back(from, col - 1);
        from = col + 1;
    }
    if (from <= rect.c1)
        runs.emplace_back(from, rect.c1);
}

// Joins overlapping and touching runs in place, so that a cell covered by several ranges is walked
// once. The runs 0..3, 2..5, 6..7 and 9..9 become 0..7 and 9..9. The first kept entries are the
// finished runs, and the rest is cut off at the end.
void mergeRuns(std::vector<std::pair<int, int>>& runs)
{
    std::sort(runs.begin(), runs.end());
    std::size_t kept = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        // Widened to 64 bits because a run may end at INT_MAX, where adding 1 would overflow an
        // int.
        if (kept > 0 && qint64(runs[i].first) <= qint64(runs[kept - 1].second) + 1) {
            runs[kept - 1].second = std::max(runs[kept - 1].second, runs[i].second);
            continue;
        }
        runs[kept++] = runs[i];
    }
    runs.resize(kept);
}

} // namespace

// The model is held by reference and must outlive this object; the ranges are needed only during
// construction.
StoredTextCells::StoredTextCells(TableModel const& model, RangeVector const& ranges, Reach reach)
    : model(model)
{
    bool const displayed = reach == Reach::Displayed;
    int const rows = displayed ? model.rowCount() : model.rowCountModel();
    int const cols = displayed ? model.columnCount() : model.columnCountModel();
    std::vector<Rect> rects;
    rects.reserve(ranges.size());
    std::vector<int> bounds;
    for (Range const& range : ranges) {
        Rect rect;
        if (!rectOf(range, rows, cols, rect))
            continue;
        rects.push_back(rect);
        bounds.push_back(rect.r0);
        // A bound is the first row of a possible band, so a range's end enters as the row after
        // its last one.
        bounds.push_back(rect.r1 + 1);
        addExclusionBounds(rect, bounds);
    }
    std::sort(bounds.begin(), bounds.end());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
    // Ordered by first row, so that the sweep admits ranges with a single advancing index. The
    // active list points into rects, which must therefore not grow or be sorted again after this.
    std::sort(rects.begin(), rects.end(), [](Rect const& a, Rect const& b) { return a.r0 < b.r0; });

    // A sweep down the rows: every range that starts at or before a band
    // and ends at or after it covers the whole band, since each range's
    // first and last rows are bounds.
    std::vector<Rect const*> active;
    std::size_t next = 0;
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
        int const first = bounds[i];
        int const last = bounds[i + 1] - 1;
        while (next < rects.size() && rects[next].r0 <= first)
            active.push_back(&rects[next++]);
        active.erase(
            std::remove_if(active.begin(), active.end(), [first](Rect const* rect) { return rect->r1 < first; }),
            active.end());
        if (active.empty())
            continue;
        std::vector<std::pair<int, int>> runs;
        for (Rect const* rect : active)
            addRuns(*rect, first, runs);
        if (runs.empty())
            continue;
        mergeRuns(runs);
        // A bound need not change the covered columns. Two ranges of the same column over rows
        // 0..4 and 5..9 meet at bound 5 with equal runs, and are joined here into one band 0..9.
        if (!bands.empty() && bands.back().last_row + 1 == first && bands.back().runs == runs) {
            bands.back().last_row = last;
            continue;
        }
        // Summed after the merge, so overlapping ranges do not count a cell twice.
        std::int64_t width = 0;
        for (auto const& [from, to] : runs)
            width += std::int64_t(to) - from + 1;
        bands.push_back(Band {first, last, std::move(runs), width});
    }
    // Counted only now, since a band's last row may still move down while the sweep runs.
    for (Band const& band : bands)
        cell_count += (std::int64_t(band.last_row) - band.first_row + 1) * band.width;
}

QString StoredTextCells::storedText(TableModel const& model, int row, int col)
{
    return model.tableData.getValueModel(row, col).toString();
}

RangeVector StoredTextCells::writes(MakeText const& make, std::int64_t limit, std::vector<QString> const* stored_texts,
                                    KeptCells const* kept) const
{
    RangeVector out;
    std::int64_t k = 0;
    auto reached = [&] { return limit >= 0 && k >= limit; };
    // The kept list is ascending, so one cursor is enough. This holds only while stored() is
    // called exactly once per cell and before k is raised; a skipped or repeated call would pair
    // values with the wrong cells.
    std::size_t next_kept = 0;
    auto stored = [&](int row, int col) -> QVariant {
        if (!stored_texts)
            return model.tableData.getStoredValueModel(row, col);
        if (kept && next_kept < kept->size() && (*kept)[next_kept].first == k)
            return (*kept)[next_kept++].second;
        QString const& text = (*stored_texts)[std::size_t(k)];
        // An empty cell is read again: past the end of its row it comes back
        // with the row's length, which the undo gives the row back.
        if (text.isEmpty())
            return model.tableData.getStoredValueModel(row, col);
        return text;
    };
    for (Band const& band : bands) {
        if (reached())
            break;
        const std::int64_t height = std::int64_t(band.last_row) - band.first_row + 1;
        // Tall bands are written as one column range per column, wide ones
        // as one row range per run of each row.
        if (height > 1 && height >= band.width) {
            // Where this band's column ranges begin in out, so that j can return to the first
            // column for each row. A band of 1000 rows and 3 columns yields 3 ranges here instead
            // of 1000.
            const std::size_t first_line = out.size();
            for (auto const& [from, to] : band.runs) {
                for (int col = from; col <= to; ++col) {
                    Range& line = out.emplace_back(col, RangeType::COLUMN, RangeIndexType::MODEL);
                    line.row = band.first_row;
                    line.values.reserve(std::size_t(height));
                    line.prev_values.reserve(std::size_t(height));
                }
            }
            // The ranges are columns, yet the walk stays row by row: make and stored_texts depend
            // on k following the common order.
            for (int row = band.first_row; row <= band.last_row && !reached(); ++row) {
                std::size_t j = first_line;
                for (auto const& [from, to] : band.runs) {
                    for (int col = from; col <= to && !reached(); ++col, ++j) {
                        Range& line = out[j];
                        QVariant old_value = stored(row, col);
                        // The new text must be made before the next line moves the old value away.
                        line.values.emplace_back(make(k, old_value.toString()));
                        line.prev_values.push_back(std::move(old_value));
                        ++k;
                    }
                }
            }
            // A walk that ended inside the band leaves the later columns
            // shorter, or empty.
            for (std::size_t j = first_line; j < out.size(); ++j)
                out[j].end_row = out[j].row + int(out[j].values.size()) - 1;
            // With a limit of 2 in a band of 3 columns, the third column receives no value and its
            // end would lie before its start, so the range is removed.
            out.erase(std::remove_if(out.begin() + std::ptrdiff_t(first_line), out.end(),
                                     [](Range const& line) { return line.values.empty(); }),
                      out.end());
            continue;
        }
        for (int row = band.first_row; row <= band.last_row && !reached(); ++row) {
            for (auto const& [from, to] : band.runs) {
                // Without this look before each run, a limit reached at the end of one run would
                // leave an empty range for the next.
                if (reached())
                    break;
                // A run of one column becomes a cell range, which carries its value in the single
                // fields and not in the lists.
                if (from == to) {
                    Range& cell = out.emplace_back(row, from, RangeIndexType::MODEL);
                    QVariant old_value = stored(row, from);
                    cell.value = make(k, old_value.toString());
                    cell.prev_value = std::move(old_value);
                    ++k;
                    continue;
                }
                Range& line = out.emplace_back(row, RangeType::ROW, RangeIndexType::MODEL);
                line.col = from;
                for (int col = from; col <= to && !reached(); ++col) {
                    QVariant old_value = stored(row, col);
                    line.values.emplace_back(make(k, old_value.toString()));
                    line.prev_values.push_back(std::move(old_value));
                    ++k;
                }
                // The end follows from the values gathered, so a limit that falls inside the run
                // shortens the range to match.
                line.end_col = line.col + int(line.values.size()) - 1;
            }
        }
    }
    return out;
}

std::vector<QString> StoredTextCells::storedTexts(KeptCells* kept) const
{
    std::vector<QString> texts;
    texts.reserve(std::size_t(cell_count));
    // Each text is decoded straight from the cell's bytes: no lock and no
    // value wrapper per cell.
    TableData const& data = model.tableData;
    // Taken before the sizes are read, so that the sizes and the cells belong to the same state of
    // the table.
    QReadLocker lock(&data.tableLock());
    int const rows = data.numModelRowsLocked();
    int const cols = data.numModelColsLocked();
    bool const utf8 = data.getEncoding() == EncodingType::UTF_8;
    std::string scratch;
    std::int64_t k = 0;
    forEachCell([&](int row, int col) {
        // A selected cell past the data still adds an empty text; otherwise the later texts would
        // no longer sit at their index k.
        if (row >= rows || col >= cols) {
            texts.emplace_back();
        } else if (utf8) {
            const std::string_view bytes = data.getValueModelUtf8Locked(row, col, scratch);
            QString& text = texts.emplace_back(QString::fromUtf8(bytes.data(), qsizetype(bytes.size())));
            // Bytes that are not UTF-8 read as the replacement character.
            if (kept && text.contains(QChar::ReplacementCharacter))
                kept->emplace_back(k, StoredCells::keep(text, QByteArray(bytes.data(), qsizetype(bytes.size()))));
        } else {
            QVariant value = data.getStoredValueModelLocked(row, col);
            texts.push_back(value.toString());
            // The value is moved only after its text was taken, and only when it carries bytes of
            // its own.
            if (kept && StoredCells::bytesOf(value))
                kept->emplace_back(k, std::move(value));
        }
        ++k;
    });
    return texts;
}

bool StoredTextCells::forEachStoredText(std::function<void(int row, QString&& text)> const& visit,
                                        std::atomic<bool> const* stop) const
{
    constexpr std::int64_t kCellsPerLook = 4096;
    TableData const& data = model.tableData;
    // Held while visit runs, so visit must not write to this table: it would wait for a lock that
    // its own walk holds.
    QReadLocker lock(&data.tableLock());
    int const rows = data.numModelRowsLocked();
    int const cols = data.numModelColsLocked();
    bool const utf8 = data.getEncoding() == EncodingType::UTF_8;
    std::string scratch;
    std::int64_t until_look = kCellsPerLook;
    // The loops are written out because forEachCell has no way to end early.
    for (Band const& band : bands) {
        for (int row = band.first_row; row <= band.last_row; ++row) {
            for (auto const& [from, to] : band.runs) {
                for (int col = from; col <= to; ++col) {
                    // The first look comes at the 4096th cell, before that cell is visited;
                    // shorter walks rely on the look after the loops.
                    if (--until_look == 0) {
                        if (stop && stop->load(std::memory_order_relaxed))
                            return false;
                        until_look = kCellsPerLook;
                    }
                    if (row >= rows || col >= cols) {
                        visit(row, QString());
                    } else if (utf8) {
                        const std::string_view bytes = data.getValueModelUtf8Locked(row, col, scratch);
                        visit(row, QString::fromUtf8(bytes.data(), qsizetype(bytes.size())));
                    } else {
                        visit(row, data.getStoredValueModelLocked(row, col).toString());
                    }
                }
            }
        }
    }
    // A stop set since the last look still answers false, even though all cells were visited by
    // then.
    return !(stop && stop->load());
}

StoredTextCells::TextsSize StoredTextCells::storedTextsSize() const
{
    TextsSize size;
    TableData const& data = model.tableData;
    QReadLocker lock(&data.tableLock());
    int const rows = data.numModelRowsLocked();
    int const cols = data.numModelColsLocked();
    // A UTF-8 sequence never decodes to more UTF-16 code units than it has
    // bytes.
    std::string scratch;
    forEachCell([&](int row, int col) {
        if (row >= rows || col >= cols)
            return;
        // The byte count is an upper bound: a single four-byte character counts as 4 units here
        // and decodes to 2.
        std::size_t const bytes = data.getValueModelUtf8Locked(row, col, scratch).size();
        if (bytes > 0) {
            size.units += std::int64_t(bytes);
            ++size.filled;
        }
    });
    return size;
}

std::int64_t StoredTextCells::largestLine(bool columns) const
{
    std::int64_t largest = 0;
    if (!columns) {
        // Bands share no rows, so the fullest row is simply one of the widest band.
        for (Band const& band : bands)
            largest = std::max(largest, band.width);
        return largest;
    }
    // Each band adds its height to the columns of its runs: a sweep over the
    // runs' ends, as many as the runs, whatever the table's width.
    std::vector<std::pair<std::int64_t, std::int64_t>> ends;
    for (Band const& band : bands) {
        std::int64_t const height = std::int64_t(band.last_row) - band.first_row + 1;
        for (auto const& [from, to] : band.runs) {
            // A run adds its band's height at its first column and takes it back after its last. A
            // band 3 rows high over columns 1..4 and one 5 rows high over columns 3..6 give the
            // running sums 3, 8, 5 and 0, so the largest is 8, in columns 3 and 4.
            ends.emplace_back(from, height);
            ends.emplace_back(std::int64_t(to) + 1, -height);
        }
    }
    std::sort(ends.begin(), ends.end());
    std::int64_t cells = 0;
    for (std::size_t i = 0; i < ends.size();) {
        std::int64_t const col = ends[i].first;
        // All changes at one column are applied before the comparison; the sum then holds for
        // every column up to the next change.
        for (; i < ends.size() && ends[i].first == col; ++i)
            cells += ends[i].second;
        largest = std::max(largest, cells);
    }
    return largest;
}

// This nesting defines the index k. The loops in writes and forEachStoredText repeat it, so a
// change of order here has to be made there too.
void StoredTextCells::forEachCell(std::function<void(int row, int col)> const& visit) const
{
    for (Band const& band : bands) {
        for (int row = band.first_row; row <= band.last_row; ++row) {
            for (auto const& [from, to] : band.runs) {
                for (int col = from; col <= to; ++col)
                    visit(row, col);
            }
        }
    }
}

CellBands StoredTextCells::cellBands() const
{
    CellBands out;
    out.reserve(bands.size());
    for (Band const& band : bands)
        out.push_back(CellBand {band.first_row, band.last_row, band.runs});
    return out;
}
