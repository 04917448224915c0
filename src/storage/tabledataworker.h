#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "axis.h"
#include "encodings.h"
#include "sorttype.h"
#include "worker.h"

namespace MemoryGuard {
class Claim;
}

#include <memory>

#include "sortjob.h"

class AbstractDataContainer;
class CellRow;
class EditableDataContainer;
class TableLock;
class QTextCodec;
class TableData;

// Sorts the lines of a table: computes the order of its rows by a key column
// (or of its columns by a key row) from keys prepared once per line, and
// moves the rows of an editable container into a computed order.
//
// An order comes in two forms. The destination form (editable tables) gives
// for each line its new position; the view form (read-only tables) gives for
// each position the stored line shown there. Header lines keep their places
// in both.
//
// TableData owns two: one on its worker thread, reached through queued
// signals and cancelable through the shared cancel flag, and one on
// TableData's own thread, called directly. The static helpers are pure
// functions of their arguments and run on any thread.
class TableDataWorker : public Worker {
    Q_OBJECT

public:
    explicit TableDataWorker(QObject* parent = nullptr);
    ~TableDataWorker() override;

    // With the flag set, lines whose keys the cell ordering holds equivalent
    // but whose texts differ ("1" and "1.0", "a7" and "a07") are ordered by
    // their stored bytes, so that equal texts end up next to each other. The
    // jobs that look for changes between neighbouring keys need that; the
    // user's sorts keep such lines in their old order. Set before a job.
    void setExactTextTies(bool exact) { m_exactTextTies = exact; }

    // The lock of the table this worker serves: held for reading while the
    // keys are read and for writing while rows move. Not owned; may be null.
    void setTableLock(TableLock* lock) { m_tableLock = lock; }

    // Whether the last order or move of this worker (computeSortIndexes,
    // getSortIndexes, sortRowsEditable) stopped for want of memory: the
    // system refused an allocation, or the order's keys and lists would not
    // fit in what it could give (MemoryGuard). The order is then empty, and
    // no row has moved. The worker's own thread.
    bool ranOutOfMemory() const { return m_outOfMemory; }

    // What a sort reads of a table: where its cells are and how to decode them.
    struct Source {
        AbstractDataContainer const* container = nullptr;
        bool read_only = false;
        bool transposed = false;
        bool case_sensitive = true;
        EncodingType encoding = EncodingType::UTF_8;
        QTextCodec* codec = nullptr;
    };

    // The order of the lines along sort_axis keyed on the line `index` (as
    // the table is presented), in destination form for an editable container
    // and in view form for a read-only one; empty when the key line has no
    // cells. Returns true only for a finished order of an editable table (the
    // flag of getSortIndexesFinishedSignal); after a cancel the order is
    // unusable.
    bool computeSortIndexes(std::vector<int>& indexes, int index, Axis sort_axis, SortType sort_type,
                            int num_header_rows_or_cols, Source const& source);

    // Moves the stored rows so that the row at i ends at destination[i], each
    // row once, cells untouched. Reports progress but cannot be cancelled: a
    // permutation stopped half-way would lose rows. False, with nothing moved,
    // when destination is not a permutation of 0..n-1 within the row count.
    bool permuteRows(EditableDataContainer& container, std::vector<int> const& destination);
    // The same for columns, within every stored row; no progress. The rows
    // are all built before the first one is replaced: std::bad_alloc leaves
    // the table as it was.
    static bool permuteCols(EditableDataContainer& container, std::vector<int> const& destination);
    // The two halves of permuteCols, for a table whose rows are built beside
    // the window: the new rows, read from the container (an empty row left
    // unbuilt), under the caller's read lock; nothing when destination is no
    // permutation within the column count (false). Then, under the caller's
    // write lock, the new rows swapped in, the old ones left in rebuilt.
    // The rows a filled cell moves past the end of go into the container's
    // record of row lengths, when it keeps one (recordRowLengths).
    static bool permutedColRows(EditableDataContainer const& container, std::vector<int> const& destination,
                                std::vector<CellRow>& rebuilt);
    static void swapInRows(EditableDataContainer& container, std::vector<CellRow>& rebuilt);

    // The inverse of a permutation of 0..n-1 (the destination form of a view
    // form and back); empty when order is no such permutation.
    static std::vector<int> inverseOrder(std::vector<int> const& order);

public slots:
    // Fills *indexes as computeSortIndexes does, reading data under its lock,
    // and ends with getSortIndexesFinishedSignal.
    void getSortIndexes(std::vector<int>* indexes, int index, Axis sort_axis, SortType sort_type,
                        int num_header_rows_or_cols, TableData const* data);
    // Applies a destination-form order to the rows and ends with
    // finishedSignal.
    void sortRowsEditable(std::vector<int>* indexes, EditableDataContainer* data_container);
    // The same for the job of that number in the table's list of jobs; each
    // ends with sortJobFinishedSignal(id) once the job is marked done (at
    // once for a job no longer listed).
    void runSortIndexesJob(quint64 id, int index, Axis sort_axis, SortType sort_type, int num_header_rows_or_cols,
                           TableData const* data);
    void runSortRowsEditableJob(quint64 id, EditableDataContainer* data_container, TableData const* data);

signals:
    void finishedSignal(bool completed);
    void getSortIndexesFinishedSignal(bool completed);
    void sortJobFinishedSignal(quint64 id);

private:
    // The key cells' bytes, copied out of the table so that it is locked
    // only while they are read: cell i (of the lines after the headers) is
    // bytes[ends[i - 1], ends[i]).
    struct KeyCells {
        std::string bytes;
        std::vector<std::size_t> ends;
        int num_values = 0; // lines along the sorted axis, headers included
        int num_headers = 0;

        std::string_view cell(std::size_t i) const
        {
            const std::size_t begin = i == 0 ? 0 : ends[i - 1];
            return std::string_view(bytes).substr(begin, ends[i] - begin);
        }
    };

    void readKeys(KeyCells& keys, int index, Axis sort_axis, int num_header_rows_or_cols, Source const& source);
    bool orderKeys(std::vector<int>& indexes, KeyCells const& keys, SortType sort_type, Source const& source);
    // What an order takes beyond the table, weighed as it goes against what
    // the system could give when it started, less what other running steps
    // take meanwhile (its claim, which tells them what the order holds):
    // weigh adds bytes that the order is about to hold and throws
    // std::bad_alloc when they would not fit; unweigh takes back what it has
    // freed. The claim ends with the order (endWeighing).
    void startWeighing();
    void weigh(std::int64_t bytes);
    void unweigh(std::int64_t bytes);
    void endWeighing();
    // The lists of an order of n lines after the headers, v lines in all:
    // weighed once the key bytes are known, before they are copied.
    void weighLines(std::size_t n, int v, std::size_t key_bytes, bool read_only);
    // The sorted lines (indexes from the first line after the headers);
    // false when cancelled.
    bool sortNumbers(std::vector<int>& sorted, KeyCells const& keys, bool descending, bool& all_numbers);
    bool sortTexts(std::vector<int>& sorted, KeyCells const& keys, bool descending, Source const& source);
    // Throws SortCanceledException when a due progress report finds the
    // sort cancelled.
    void countComparison(std::uint64_t& comparisons, std::uint64_t expected);

    TableLock* m_tableLock = nullptr;
    bool m_exactTextTies = false;
    bool m_outOfMemory = false;
    std::unique_ptr<MemoryGuard::Claim> m_claim;
    std::int64_t m_weighed = 0;
};
