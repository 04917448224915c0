#pragma once

#include <functional>
#include <vector>

#include <QtCore/QString>

#include "rangevector.h"
#include "worker.h"

class TableData;
class TableModel;

// Runs the table-wide jobs of one TableModel on the model's worker thread:
// whether a column holds only numbers, a copy of some columns into a new
// model, the rows where sorted key columns change value, and the sum and mean
// of the selected numbers. Each job reads the table only while it holds the
// table's lock for reading, so that nothing changes the cells under it, and
// hands its result back by member and end signal (by value, with a
// generation, for the statistics).
//
// Created and owned by the model, moved to the model's worker thread for its
// whole life. Its slots run there; the members hold a job's result until the
// next job of the same kind and are read by the model after the end signal.
class TableModelWorker : public Worker {
    Q_OBJECT

public:
    explicit TableModelWorker(QObject* parent = nullptr);

    std::vector<int> edgeIndexes;
    // Whether the last edge-index job ran to its end: a cancelled sort leaves
    // the table partly sorted and its edges unusable.
    bool edgeIndexesCompleted = false;
    bool columnAllNumbers = false;

    // Called on the worker thread by each job once it holds the table lock,
    // before it reads: lets a test look at the table from inside a job.
    std::function<void()> onTableLocked;

    // The status-bar text of the numbers among the model cells that
    // `selection` covers (model indexes, exclusions honoured, each cell once,
    // within the stored lines): "Sum: …      Mean: …", or dashes when none is
    // a number. Reads the cells under the table's lock; any thread. With
    // `superseded` given, gives up (answering an empty text) as soon as it
    // returns true.
    static QString selectionSumMeanText(const TableData& table, const RangeVector& selection,
        const std::function<bool()>& superseded = {});

public slots:
    void isColumnAllNumbers(int col_model, TableModel* model);
    void getModelWithColModelSubset(TableModel* new_model, TableData* table_data, std::vector<int>* col_model_list,
        int num_rows, int num_cols);
    void getEdgeIndexesOfSortedColumns(std::vector<int> col_model_list, bool include_end_index, TableModel* model);
    // The statistics of a copy of the selection; a request that a newer one
    // has replaced (the model's statistics generation moved on) stops early.
    void computeSelectionStats(RangeVector selection, quint64 generation, TableModel* model);

signals:
    void isColumnAllNumbersFinishedSignal(bool completed);
    void getModelWithColSubsetFinishedSignal(bool completed);
    void getEdgeIndexesOfSortedColumnsFinishedSignal(bool completed);
    void selectionStatsFinishedSignal(QString stats_str, quint64 generation);
};
