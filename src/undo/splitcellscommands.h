#pragma once

#include <utility>
#include <vector>

#include <QtCore/QString>
#include <QtCore/QStringList>

#include "filterdata.h"
#include "tableundocommand.h"

// Splits the text of every selected cell into pieces, at each occurrence of a
// delimiter (letter case ignored; an empty delimiter splits every character
// off) or at character positions, and lays the pieces out across (horizontal)
// or down (vertical): what the two split commands share.
//
// Everything is counted when the command is built: each line holding split
// cells gets as many new lines after it as its cells' most extra pieces.
// Redo inserts them (the horizontal split without insertion writes over the
// cells to the right instead), writes the pieces and selects the split cells
// at their new places; undo removes the new lines, writes the old texts back
// and reselects the cells from before. Owned by the undo stack; GUI thread.
class SplitCellsCommand : public TableUndoCommand {
public:
    // From this many split rows with new rows, a vertical split inserts and
    // removes all its new rows in one pass over the stored rows instead of
    // one insertion per split row.
    static constexpr int rowListThreshold = 16;

    ~SplitCellsCommand() override;

    void undo() override;
    void redo() override;

    // Append one model cell per piece of each split cell, carrying the piece
    // in its value.
    void splitByDelimiter(RangeVector& out) const;
    void splitByIndex(RangeVector& out) const;
    void populateFilterLists();

    // How many cells a split sets aside beside (below) a cell for the further
    // parts of its text: the count by which the split commands make room.
    // Callers that make the room themselves count with it too.
    static int splitCount(QString const& text, QString const& delimiter, std::vector<int> const& positions,
                          bool by_delimiter);

protected:
    SplitCellsCommand(TableModel* model, RangeVector cells, QString delimiter, std::vector<int> positions,
                      bool by_delimiter, bool horizontal, bool insert, bool select, QUndoCommand* parent);

private:
    QStringList pieces(QString const& text) const;
    int extraPieces(QString const& text) const;
    // The cuts of a text of the given length, ascending and distinct, none
    // at 0.
    std::vector<int> cutsFor(qsizetype length) const;
    static std::vector<int> cutsOf(std::vector<int> const& positions, qsizetype length);
    // The line a split line (or any line between them) is at after redo, and
    // the count of new lines after a split line.
    int newPlace(int line) const;
    int newCount(int line) const;
    // (raw place, count) of each run of new lines, ascending.
    std::vector<std::pair<int, int>> rawInsertions() const;
    void insertNewLines();
    void removeNewLines();
    void appendPieces(RangeVector& out, bool by_delimiter) const;
    void buildSplitSelection();
    void fitLines(RangeVector const& written);

    QString delimiter;
    std::vector<int> positions;
    // One model cell per selected cell, its text at construction in its
    // second value set; by split line, then along it.
    RangeVector splitCells;
    bool byDelimiter;
    // (split line, new lines after it), ascending by line, and the running
    // sum of the counts before each.
    std::vector<std::pair<int, int>> newCounts;
    std::vector<int> countsBefore;
    std::size_t piecesTotal = 0;
    bool insertLines;
    std::vector<FilterData> filtersBefore;
    std::vector<FilterData> filtersAfter;
    bool horizontal;
    // The raw rows of all new rows after redo, ascending, when they are
    // inserted in one pass; empty otherwise.
    std::vector<int> newRawRows;
    // The selection after redo.
    RangeVector splitSelection;
};

// Pieces laid out to the right, each column of split cells followed by its
// new columns (or, without insertion, over the cells to its right). Clears
// only the row sort mark.
class SplitCellsHorizontallyCommand : public SplitCellsCommand {
public:
    SplitCellsHorizontallyCommand(TableModel* model, RangeVector cells, QString delimiter, bool insert_columns,
                                  bool select, QUndoCommand* parent = nullptr);
    SplitCellsHorizontallyCommand(TableModel* model, RangeVector cells, std::vector<int> positions, bool insert_columns,
                                  bool select, QUndoCommand* parent = nullptr);
    ~SplitCellsHorizontallyCommand() override;
};

// Pieces laid out downwards into new rows under each row of split cells.
// Clears only the column sort mark.
class SplitCellsVerticallyCommand : public SplitCellsCommand {
public:
    SplitCellsVerticallyCommand(TableModel* model, RangeVector cells, QString delimiter, bool select,
                                QUndoCommand* parent = nullptr);
    SplitCellsVerticallyCommand(TableModel* model, RangeVector cells, std::vector<int> positions, bool select,
                                QUndoCommand* parent = nullptr);
    ~SplitCellsVerticallyCommand() override;
};
