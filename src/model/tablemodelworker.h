#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <QtCore/QMetaType>
#include <QtCore/QString>

#include "rangevector.h"
#include "tabledata.h"
#include "worker.h"

class TableDataWorker;

// What the edge-index job did to the table and what it found there: plain
// values, handed to the GUI thread, which carries its own state along.
struct SortedRowEdges {
    // The model rows below the visible header rows where a key value
    // changes, ascending, with the model row count last when it was asked
    // for. Empty unless completed.
    std::vector<int> edges;
    // For each raw row before the job, its raw row after it; empty when no
    // row moved. Covers the sorts that were applied, also when the job was
    // cancelled between two of them.
    std::vector<int> moved;
    // The raw key column of the last sort applied (the primary key once all
    // of them ran); -1 when none was.
    int last_sorted_col = -1;
    // Every sort ran and the edges were found.
    bool completed = false;
};
Q_DECLARE_METATYPE(SortedRowEdges)

// A find's answer travels shared, so that a long list of matches is never
// copied on its way to the waiting caller.
using SharedFindAnswer = std::shared_ptr<TableData::FindAnswer>;
Q_DECLARE_METATYPE(SharedFindAnswer)

// A search for repeated lines: the model rows (or columns) 0 to count - 1,
// each compared by its cells in the model lines across that `across` lists
// (with ONLY_LISTED) or in every shown one (ALL_EXCEPT_CONCEALED).
struct RepeatedLinesRequest {
    bool rows = true;
    int count = 0;
    GetRowColMaskType mask = GetRowColMaskType::ALL_EXCEPT_CONCEALED;
    std::vector<int> across;
};
Q_DECLARE_METATYPE(RepeatedLinesRequest)

// The model lines whose cells an earlier line already had, ascending.
// Empty unless completed.
struct RepeatedLinesAnswer {
    std::vector<int> repeats;
    bool completed = true;
    bool outOfMemory = false;
};
using SharedRepeatedLinesAnswer = std::shared_ptr<RepeatedLinesAnswer>;
Q_DECLARE_METATYPE(SharedRepeatedLinesAnswer)

// Runs the table-wide jobs of one TableModel on the model's worker thread:
// whether a column holds only numbers, a copy of some columns into a new
// table, the sorts by key columns with the rows where their values change,
// the sum and mean of the selected numbers, and the finds of a read-only
// table.
//
// A job touches nothing but TableData: it reads the table only while it
// holds the table's lock for reading, writes it only through the storage's
// own locked operations, and never reaches the model, its fields or its
// signals. Whatever the model needs comes with the request as plain values,
// and the result goes back by value in the end signal, with the generation of
// the request so that the waiting caller takes only its own.
//
// Created and owned by the model, moved to the model's worker thread for its
// whole life. Its slots run there; shareCancelPointers and the static
// statistics may be called from any thread.
class TableModelWorker : public Worker {
    Q_OBJECT

public:
    explicit TableModelWorker(QObject* parent = nullptr);

    // Hands the cancel flag and its mutex to this worker and to the sorter its
    // edge-index job uses, so that a cancel also stops a sort half-way.
    void shareCancelPointers(std::shared_ptr<bool> cancel_flag, std::shared_ptr<QMutex> cancel_mutex);

    // Nothing a job throws leaves its slot: on this thread it would end the
    // process. A job that runs out of memory ends as one that was stopped
    // (not completed; a find's answer says outOfMemory, the statistics send
    // nothing), with every row in its place or, for the edge-index job, at
    // the place of the last sort applied (the moves it reports). Whether the
    // last isColumnAllNumbers, getModelWithColModelSubset or
    // getEdgeIndexesOfSortedColumns job ran out of memory; read by the
    // waiting caller once its end signal has come.
    bool lastJobRanOutOfMemory() const { return m_outOfMemory.load(); }

    // Called on the worker thread by each job once it holds the table lock,
    // before it reads (the statistics, the finds and the repeated lines,
    // which take the lock as they read: as they start): lets a test look at
    // the table from inside a job, or hold the job there.
    std::function<void()> onTableLocked;

    // The status-bar text of the numbers among the model cells that
    // `selection` covers (model indexes, exclusions honoured, each cell once,
    // within the stored lines): "Sum: …      Mean: …", or dashes when none is
    // a number. Reads the cells under the table's lock; any thread. A write
    // meanwhile goes first whenever it asks, and the sum then starts over on
    // the table that write left. With `superseded` given, gives up
    // (answering an empty text) as soon as it returns true.
    static QString selectionSumMeanText(TableData const& table, RangeVector const& selection,
                                        std::function<bool()> const& superseded = {});

    // A selection as the statistics read it: the rectangle of each range (an
    // open end stays open until the job knows the table's size) and, for the
    // few ranges that cut cells out, their exclusions, sorted. A job holds it
    // for as long as it runs: about twenty bytes a range where the range
    // itself takes a few hundred, so that a selection of millions of cells
    // is not held again, and again per pass, beside the model's own.
    struct StatsSelection {
        struct Rect {
            int row0;
            int row1;
            int col0;
            int col1;
            int exclusions; // index into exclusions; -1: none
        };
        struct Exclusions {
            std::vector<int> rows;
            std::vector<int> cols;
            std::vector<std::pair<int, int>> cells;
        };
        std::vector<Rect> rects;
        std::vector<Exclusions> exclusions;
        // Appends the range's rectangle, and its exclusions if it has any;
        // an invalid range adds nothing.
        void add(Range const& range);
    };
    using SharedStatsSelection = std::shared_ptr<StatsSelection const>;
    static StatsSelection statsSelectionOf(RangeVector const& selection);
    // About the memory a statistics job of the selection holds at its height:
    // statsRangesBytes of its size and statsExclusionBytes of each range.
    static std::int64_t statsSelectionBytes(RangeVector const& selection);
    static std::int64_t statsRangesBytes(std::int64_t ranges);
    static std::int64_t statsExclusionBytes(Range const& range);
    static QString selectionSumMeanText(TableData const& table, StatsSelection const& selection,
                                        std::function<bool()> const& superseded = {});

    // The lines of the request whose key (TableData::getRowKeys) an earlier
    // line's key equals: the first line of each group of equal lines is no
    // repeat. The keys are read a batch of lines at a time, each batch under
    // the table's read lock; report, when given, hears of the part done (0
    // to 1) between batches and stops the search by answering false (the
    // answer is then not completed). Any thread; throws std::bad_alloc when
    // the keys do not fit (the caller weighs them first).
    static RepeatedLinesAnswer repeatedLinesOf(TableData const& table, RepeatedLinesRequest const& request,
                                               std::function<bool(float)> const& report = {});
    // The statistics of the selection given; a request that a newer one has
    // replaced (latest_generation moved on) stops early and sends nothing.
    // Queued to this thread by the model, which hands over the selection
    // before the call: the call's own copy is read here, not copied again.
    void computeSelectionStats(SharedStatsSelection const& selection, quint64 generation, TableData const* table,
                               std::atomic<quint64> const* latest_generation);

public slots:
    // Whether every non-empty cell of the model column from first_row down is
    // a number, with at least one of them.
    void isColumnAllNumbers(int col_model, int first_row, TableData* table, quint64 generation);
    // Copies the listed model columns of table_data's first num_rows model
    // rows into the cells of new_table, which nobody else knows yet.
    void getModelWithColModelSubset(TableData* new_table, TableData* table_data, std::vector<int> col_model_list,
                                    int num_rows, int num_cols, quint64 generation);
    // Sorts the rows ascending by each listed model column, the last listed
    // first (each sort keeps equal keys in order, so the first listed is the
    // primary key), keeping num_header_rows raw rows in place, then finds the
    // model rows from first_row down where a key value changes.
    void getEdgeIndexesOfSortedColumns(std::vector<int> col_model_list, bool include_end_index, int num_header_rows,
                                       int first_row, TableData* table, quint64 generation);
    // A find step or find all (see TableData::find); stops, answering an
    // incomplete search, once *cancel is set. A find all asked in user
    // indexes has its results numbered so here.
    void find(TableData::FindRequest request, TableData const* table, std::atomic<bool> const* cancel,
              quint64 generation);
    // The repeated lines of the request (see repeatedLinesOf); stops,
    // answering an incomplete search, once *cancel is set.
    void repeatedLines(RepeatedLinesRequest request, TableData const* table, std::atomic<bool> const* cancel,
                       quint64 generation);

signals:
    void isColumnAllNumbersFinishedSignal(bool completed, bool all_numbers, quint64 generation);
    void getModelWithColSubsetFinishedSignal(bool completed, quint64 generation);
    void getEdgeIndexesOfSortedColumnsFinishedSignal(bool completed, SortedRowEdges result, quint64 generation);
    void selectionStatsFinishedSignal(QString stats_str, quint64 generation);
    void findFinishedSignal(SharedFindAnswer answer, quint64 generation);
    void repeatedLinesFinishedSignal(SharedRepeatedLinesAnswer answer, quint64 generation);

private:
    // Sorts for the edge-index job on this thread: the table's own sort
    // workers serve the GUI thread's calls. A child, so it moves with us.
    TableDataWorker* m_sorter = nullptr;
    std::atomic<bool> m_outOfMemory {false};
};
Q_DECLARE_METATYPE(TableModelWorker::SharedStatsSelection)
