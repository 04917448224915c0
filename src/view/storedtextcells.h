#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include <QtCore/QString>
#include <QtCore/QVariant>

#include "heldrows.h"
#include "rangevector.h"

class TableModel;

// The cells that a set of model ranges covers, each cell once and the cells
// the ranges exclude left out, walked row by row and left to right. Whole
// rows, columns and blocks reach only the data cells, never the buffer cells
// past them; a selected single cell counts wherever it is. Each cell is read as the text it stores: never the display
// text, which cuts long cells short and shows find/replace previews, since
// what an operation writes back must be built from what the cell holds.
//
// The cells are held as bands of rows that share one set of column runs, so
// a whole column of a million rows costs one band, and the writes come back
// as one line range per column (or per row) of a band rather than one range
// per cell.
//
// Built on the GUI thread for one operation, over a model that does not
// change while it lives.
class StoredTextCells {
public:
    // How far whole rows, columns and blocks reach: as far as the data, or
    // into the empty lines that the grid shows after it too (what a write of
    // one text into every selected cell fills).
    enum class Reach { Data, Displayed };

    StoredTextCells(TableModel const& model, RangeVector const& ranges, Reach reach = Reach::Data);

    // The text a model cell stores; empty past the stored data.
    static QString storedText(TableModel const& model, int row, int col);

    // The cells whose text would not give back their stored bytes, by
    // ascending walk index, each with the value that holds both (see
    // TableData::getStoredValueModel).
    using KeptCells = std::vector<std::pair<std::int64_t, QVariant>>;

    // The stored texts of all cells, in the walk's order, read under one
    // read lock of the table; with kept, the cells that need their bytes
    // kept are listed there too.
    std::vector<QString> storedTexts(KeptCells* kept = nullptr) const;

    // Calls visit(row, text) with each cell's stored text (as storedTexts
    // reads it), in the walk's order, under one read lock of the table,
    // building no list: for a step that keeps less than the texts. May run
    // off the GUI thread while the model does not change. Looks at stop
    // every few thousand cells and ends early, false, once it is set.
    bool forEachStoredText(std::function<void(int row, QString&& text)> const& visit,
                           std::atomic<bool> const* stop = nullptr) const;

    // What storedTexts would build, counted without building it: the
    // UTF-16 code units of the texts at most (their UTF-8 bytes) and the
    // cells whose text is not empty, each of which takes a block of its own.
    // Read under one read lock, no text decoded or kept, so that a step
    // weighs the texts before it reads them.
    struct TextsSize {
        std::int64_t units = 0;
        std::int64_t filled = 0;
    };
    TextsSize storedTextsSize() const;

    // How many cells the walk visits.
    std::int64_t count() const { return cell_count; }
    // The most cells the walk visits in one model column (columns true) or
    // in one model row.
    std::int64_t largestLine(bool columns) const;
    // The walk as bands of model rows sharing column runs, for a rewrite of
    // the stored rows (TableData::rewriteModelCells), which visits the cells
    // in the same order.
    CellBands cellBands() const;

    // The new text of the cell that is k-th in the walk, from its stored text.
    using MakeText = std::function<QString(std::int64_t k, QString const& old_text)>;

    // Walks the cells in row order and answers the writes as model ranges:
    // each carries the new texts in its first value store and the stored
    // values in its second (their bytes where their texts would not give
    // them back), so that a SetModelDataCommand needs to read nothing more
    // and its undo restores the bytes. The walk ends after `limit` cells (all
    // of them when negative); the cells after that are not written. A caller
    // that has read the stored texts already passes them in walk order as
    // `stored_texts`, with the cells storedTexts listed as `kept`, which then
    // stand for the cells' values (shared, not read and decoded again);
    // only an empty cell is read again, for the length of its row when it
    // lies past the row's end (StoredCells::pastRowEnd). The model does not
    // change between storedTexts and writes.
    RangeVector writes(MakeText const& make, std::int64_t limit = -1,
                       std::vector<QString> const* stored_texts = nullptr, KeptCells const* kept = nullptr) const;

    // Calls visit(row, col) for each cell, in the walk's order: the k-th call
    // names the cell that writes() gives index k.
    void forEachCell(std::function<void(int row, int col)> const& visit) const;

private:
    // Rows first_row..last_row, each with the same selected column runs
    // (ascending, disjoint, inclusive).
    struct Band {
        int first_row = 0;
        int last_row = 0;
        std::vector<std::pair<int, int>> runs;
        std::int64_t width = 0;
    };

    TableModel const& model;
    std::vector<Band> bands;
    std::int64_t cell_count = 0;
};
