/*
 * Splits the texts of cells at a delimiter or at given positions and lays the pieces out in
 * consecutive columns or rows. The constructor does the planning: it reads the texts, counts the
 * new lines each split line needs, and derives the moved selection and filter lists from those
 * counts. Redo makes room where lines are to be inserted, writes the pieces and applies these
 * results; undo takes the lines out before it writes the old texts back. Lines are kept under
 * their numbers from before the split and translated by newPlace, so redo must start from the
 * table the constructor saw.
 */
#include "splitcellscommands.h"

#include <algorithm>

#include "tablemodel.h"

namespace {

// Non-overlapping occurrences, as QString::split finds them.
int occurrences(QString const& text, QString const& delimiter)
{
    // The search resumes past the whole match, so "aaa" holds "aa" once. An empty delimiter would
    // match without moving on, which is why splitCount tests for it first.
    int n = 0;
    qsizetype from = 0;
    while ((from = text.indexOf(delimiter, from, Qt::CaseInsensitive)) >= 0) {
        ++n;
        from += delimiter.size();
    }
    return n;
}

// A line index moved by the new lines inserted at or before it: raw_at is
// each insertion's raw position (ascending), count_sum the running sum of
// the counts up to and including each.
int shifted(int raw, std::vector<int> const& raw_at, std::vector<int> const& count_sum)
{
    // With raw_at 3, 7 and count_sum 2, 3, index 2 stays, 3 becomes 5 and 7 becomes 10.
    auto const past = std::upper_bound(raw_at.begin(), raw_at.end(), raw);
    return past == raw_at.begin() ? raw : raw + count_sum[std::size_t(past - raw_at.begin() - 1)];
}

} // namespace

SplitCellsCommand::SplitCellsCommand(TableModel* model, RangeVector cells, QString delimiter,
                                     std::vector<int> positions, bool by_delimiter, bool horizontal, bool insert,
                                     bool select, QUndoCommand* parent)
    : TableUndoCommand(model, std::move(cells), select, parent)
    , delimiter(std::move(delimiter))
    , positions(std::move(positions))
    , byDelimiter(by_delimiter)
    , insertLines(insert || !horizontal)
    , horizontal(horizontal)
{
    // The parameter of the same name was moved into the base class, so the member has to be
    // reached through this. The selection, both before and after the split, is built from these
    // converted ranges.
    this->cells = model->getModelRange(this->cells);
    model->getCellOnlyRangeVector(splitCells, this->cells);
    // By split line, then along it: two stable sorts.
    auto const by_row = [](Range const& a, Range const& b) { return a.row < b.row; };
    auto const by_col = [](Range const& a, Range const& b) { return a.col < b.col; };
    std::stable_sort(splitCells.begin(), splitCells.end(), horizontal ? by_row : by_col);
    // The second sort keeps the order of the first within a line. Cells of one split line end up
    // side by side and the lines ascend, which the removal of duplicates, the grouping into
    // newCounts and the binary searches over it rely on.
    std::stable_sort(splitCells.begin(), splitCells.end(), horizontal ? by_col : by_row);
    // Overlapping ranges name a cell twice; it is split once.
    splitCells.erase(std::unique(splitCells.begin(), splitCells.end(),
                                 [](Range const& a, Range const& b) { return a.row == b.row && a.col == b.col; }),
                     splitCells.end());
    for (Range& cell : splitCells) {
        cell.value = QVariant();
        cell.has_main_cell = false;
    }
    // The full stored text: the display form is cut short for long cells.
    model->populateCellDataValues(splitCells, false, true);

    // A split line needs as many new lines as its most divided cell. Split horizontally at a
    // comma, column 2 with "a,b" and "a,b,c" asks for 1 and 2 and gets the entry (2, 2). A line
    // whose cells stay whole still gets an entry, with count 0.
    for (Range const& cell : splitCells) {
        int const line = horizontal ? cell.col : cell.row;
        const QString text = cell.prev_value.toString();
        int const count = extraPieces(text);
        // An empty text split per character has no piece at all.
        piecesTotal += byDelimiter && delimiter.isEmpty() && text.isEmpty() ? 0 : std::size_t(count) + 1;
        if (newCounts.empty() || newCounts.back().first != line)
            newCounts.emplace_back(line, count);
        else
            newCounts.back().second = std::max(newCounts.back().second, count);
    }
    // Holds for each entry the new lines that come before its line, its own not included: the
    // entries (2, 2) and (5, 1) give 0 and 2.
    countsBefore.reserve(newCounts.size());
    int sum = 0;
    for (auto const& [line, count] : newCounts) {
        countsBefore.push_back(sum);
        sum += count;
    }
    // Both calls read newCounts, and the selection needs countsBefore as well, so they wait until
    // the counts are complete.
    buildSplitSelection();
    populateFilterLists();

    const std::vector<std::pair<int, int>> insertions = rawInsertions();
    // Many separate runs of rows go in with one call that takes a list. The list names positions
    // in the finished table, so each run is moved on by the rows of the runs before it: 2 rows at
    // raw 3 and 1 at raw 7 become 3, 4 and 9.
    if (!horizontal && insertions.size() >= std::size_t(rowListThreshold)) {
        int before = 0;
        for (auto const& [raw, count] : insertions) {
            for (int k = 0; k < count; ++k)
                newRawRows.push_back(raw + before + k);
            before += count;
        }
    }
}

SplitCellsCommand::~SplitCellsCommand() = default;

// ---- Pieces -------------------------------------------------------------------------

std::vector<int> SplitCellsCommand::cutsFor(qsizetype length) const
{
    return cutsOf(positions, length);
}

// Turns positions into ascending cuts strictly inside the text, a negative position counting from
// its end. For length 5, the positions -2, 3, 0 and 7 leave the single cut 3: -2 becomes 3, its
// duplicate goes, and 0 and 7 would cut nothing off.
std::vector<int> SplitCellsCommand::cutsOf(std::vector<int> const& positions, qsizetype length)
{
    std::vector<int> cuts;
    cuts.reserve(positions.size());
    for (int const x : positions) {
        // Widened to 64 bits because the absolute value of the smallest int does not fit an int.
        if (qAbs(qint64(x)) >= length)
            continue;
        int const cut = x < 0 ? int(x + length) : x;
        // Only a position of 0 fails here, as a negative one that passed the length test lands at
        // 1 or more.
        if (cut > 0)
            cuts.push_back(cut);
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    return cuts;
}

// Must yield one piece more than extraPieces counts, since that count decided how many lines are
// inserted. The exception is an empty text split per character, which yields none.
QStringList SplitCellsCommand::pieces(QString const& text) const
{
    QStringList out;
    // Empty parts are kept so that the pieces agree with the counted delimiters: "a,,b" has two
    // commas and gives three pieces, the middle one empty.
    if (byDelimiter && !delimiter.isEmpty())
        return text.split(delimiter, Qt::KeepEmptyParts, Qt::CaseInsensitive);
    if (byDelimiter) {
        out.reserve(text.size());
        for (const QChar unit : text)
            out << QString(unit);
        return out;
    }
    // Each cut closes one piece and opens the next, and the rest of the text is the last: cuts 1
    // and 3 turn "abcde" into "a", "bc" and "de".
    qsizetype from = 0;
    for (int const cut : cutsFor(text.size())) {
        out << text.mid(from, cut - from);
        from = cut;
    }
    out << text.mid(from);
    return out;
}

int SplitCellsCommand::extraPieces(QString const& text) const
{
    return splitCount(text, delimiter, positions, byDelimiter);
}

// Counts the pieces beyond the first without building them, by the same three cases as pieces().
int SplitCellsCommand::splitCount(QString const& text, QString const& delimiter, std::vector<int> const& positions,
                                  bool by_delimiter)
{
    if (by_delimiter && !delimiter.isEmpty())
        return occurrences(text, delimiter);
    // The floor of 0 is for an empty text, whose size less one would be -1.
    if (by_delimiter)
        return int(std::max<qsizetype>(text.size() - 1, 0));
    return int(cutsOf(positions, text.size()).size());
}

void SplitCellsCommand::appendPieces(RangeVector& out, bool by_delimiter) const
{
    // Both forms read the same texts; the form was fixed when the command
    // was built, and only the matching call yields pieces.
    if (by_delimiter != byDelimiter)
        return;
    out.reserve(out.size() + piecesTotal);
    for (Range const& cell : splitCells) {
        // The text is the one captured at construction, not the table's present one, so a repeated
        // redo yields the same pieces.
        const QStringList parts = pieces(cell.prev_value.toString());
        // The first piece takes the cell's own line, wherever that has moved to, and the others
        // follow it.
        int const first = newPlace(horizontal ? cell.col : cell.row);
        for (qsizetype k = 0; k < parts.size(); ++k) {
            Range& piece = horizontal ? out.emplace_back(cell.row, first + int(k), RangeIndexType::MODEL)
                                      : out.emplace_back(first + int(k), cell.col, RangeIndexType::MODEL);
            piece.value = parts[k];
        }
    }
}

void SplitCellsCommand::splitByDelimiter(RangeVector& out) const
{
    appendPieces(out, true);
}

void SplitCellsCommand::splitByIndex(RangeVector& out) const
{
    appendPieces(out, false);
}

// ---- Places -------------------------------------------------------------------------

int SplitCellsCommand::newPlace(int line) const
{
    if (!insertLines)
        return line;
    auto const at = std::lower_bound(newCounts.begin(), newCounts.end(), line,
                                     [](std::pair<int, int> const& pair, int value) { return pair.first < value; });
    if (at == newCounts.end())
        return newCounts.empty() ? line : line + countsBefore.back() + newCounts.back().second;
    return line + countsBefore[std::size_t(at - newCounts.begin())];
}

int SplitCellsCommand::newCount(int line) const
{
    // The result is 0 for a line that is not split, as for one whose cells all stay whole.
    auto const at = std::lower_bound(newCounts.begin(), newCounts.end(), line,
                                     [](std::pair<int, int> const& pair, int value) { return pair.first < value; });
    return at != newCounts.end() && at->first == line ? at->second : 0;
}

void SplitCellsCommand::buildSplitSelection()
{
    // A block becomes its lines across the split (whole columns for a
    // horizontal split), so that the new lines between them stay unselected.
    int const last_line = horizontal ? model->columnCountModel() - 1 : model->rowCountModel() - 1;
    RangeVector lines;
    for (Range const& range : cells) {
        if (range.type != RangeType::TABLE) {
            lines.push_back(range);
            continue;
        }
        // Clamped to the lines the model has, so a block reaching beyond the table makes no ranges
        // outside it.
        int const first = std::max(horizontal ? range.col : range.row, 0);
        int const last = std::min(horizontal ? range.end_col : range.end_row, last_line);
        // The main cell is stored as offsets from the block's first row and column. The line it
        // falls on takes it over, keeping the offset along that line.
        int const main = horizontal ? range.col + range.main_cell_col : range.row + range.main_cell_row;
        for (int line = first; line <= last; ++line) {
            Range& out =
                lines.emplace_back(line, horizontal ? RangeType::COLUMN : RangeType::ROW, RangeIndexType::MODEL);
            if (horizontal) {
                out.row = range.row;
                out.end_row = range.end_row;
            } else {
                out.col = range.col;
                out.end_col = range.end_col;
            }
            if (range.has_main_cell && line == main) {
                out.has_main_cell = true;
                out.main_cell_index = horizontal ? range.main_cell_row : range.main_cell_col;
            }
        }
    }

    splitSelection.clear();
    splitSelection.reserve(lines.size());
    for (Range const& range : lines) {
        Range& out = splitSelection.emplace_back();
        copyWithoutValues(out, range);
        out.end_row = range.end_row;
        out.end_col = range.end_col;
        int& start = horizontal ? out.col : out.row;
        start = newPlace(start);
        // A line along the split keeps its main cell and its end on the
        // cells they were on.
        bool const along = horizontal ? range.type == RangeType::ROW : range.type == RangeType::COLUMN;
        if (!along)
            continue;
        // start refers to out's field and has already moved, so the old start comes from range.
        // With the entries (2, 2) and (5, 1), a row range from column 0 whose main cell is at
        // offset 5 gets offset 7.
        int const old_start = horizontal ? range.col : range.row;
        if (out.has_main_cell && out.main_cell_index >= 0)
            out.main_cell_index = newPlace(old_start + out.main_cell_index) - start;
        int& end = horizontal ? out.end_col : out.end_row;
        // An end of INT_MAX is left alone, as adding to it would overflow. Any other end also
        // takes in the new lines of its own line: with the same entries, end 5 becomes 7 + 1 = 8.
        if (end != INT_MAX)
            end = newPlace(end) + (insertLines ? newCount(end) : 0);
        for (int& excluded : horizontal ? out.excluded_cols : out.excluded_rows)
            excluded = newPlace(excluded);
    }
}

// ---- Filters ------------------------------------------------------------------------

void SplitCellsCommand::populateFilterLists()
{
    filtersBefore = model->filter_list;
    std::stable_sort(filtersBefore.begin(), filtersBefore.end(),
                     horizontal ? sortFilterColAscending : sortFilterRowAscending);
    filtersAfter = filtersBefore;
    // Without new lines no index moves, and the lists before and after stay equal.
    if (!insertLines)
        return;

    // Every raw index at or past the place of a run of new lines moves on by
    // their count, as the storage moves what it conceals. Filters whose line
    // is concealed are carried the same way.
    std::vector<int> raw_at;
    std::vector<int> count_sum;
    int sum = 0;
    for (auto const& [raw, count] : rawInsertions()) {
        raw_at.push_back(raw);
        sum += count;
        count_sum.push_back(sum);
    }
    if (raw_at.empty())
        return;
    const RangeType on_split_line = horizontal ? RangeType::COLUMN : RangeType::ROW;
    const RangeType across = horizontal ? RangeType::ROW : RangeType::COLUMN;
    for (FilterData& filter : filtersAfter) {
        if (filter.range.type == on_split_line) {
            int& line = horizontal ? filter.range.col : filter.range.row;
            // An insertion sits one past the split line's raw index, so a filter on the split line
            // itself stays where it is and the first one to move is on the line after it.
            line = shifted(line, raw_at, count_sum);
        } else if (filter.range.type == across) {
            // Its exceptions are lines of the split axis.
            for (int& line : filter.violation_list)
                line = shifted(line, raw_at, count_sum);
        }
    }
}

// ---- Redo and undo ------------------------------------------------------------------

std::vector<std::pair<int, int>> SplitCellsCommand::rawInsertions() const
{
    // The places are looked up in the model's present order, so this has to run before new lines
    // go in.
    std::vector<std::pair<int, int>> out;
    if (!insertLines)
        return out;
    for (auto const& [line, count] : newCounts) {
        if (count < 1)
            continue;
        // Right after the split line, before any concealed lines that follow
        // it: the pieces of a cell stay together in the file.
        out.emplace_back((horizontal ? model->tableData.getRawFromModelCol(line, false)
                                     : model->tableData.getRawFromModelRow(line, false))
                             + 1,
                         count);
    }
    return out;
}

void SplitCellsCommand::insertNewLines()
{
    if (!newRawRows.empty()) {
        std::vector<std::vector<std::vector<char>>> empty_rows(newRawRows.size());
        model->insertRowsInDataRaw(newRawRows, empty_rows);
        // The pieces are written at model rows that must be shown already:
        // beyond the shown rows the writing would grow the table again.
        model->enforceTableSize();
        return;
    }
    // From the last split line: the lines before each keep their places.
    const std::vector<std::pair<int, int>> insertions = rawInsertions();
    // The raw positions are those from before the first insertion. With runs of 2 at 3 and 1 at 7,
    // inserting at 3 first would make 7 the wrong place for the second, which would then belong at
    // 9.
    for (auto run = insertions.rbegin(); run != insertions.rend(); ++run) {
        if (horizontal)
            model->insertColumnsRaw(run->first, run->second, QModelIndex());
        else
            model->insertRowsRaw(run->first, run->second, QModelIndex());
    }
}

void SplitCellsCommand::removeNewLines()
{
    if (!newRawRows.empty()) {
        // The list names the rows where the insertion left them, so it serves for the removal
        // unchanged.
        model->removeRowsFromDataRaw(newRawRows);
        model->enforceTableSize();
        return;
    }
    // From the first split line: each is back at its old place when its turn
    // comes.
    for (auto const& [line, count] : newCounts) {
        if (horizontal)
            model->removeColumns(line + 1, count, QModelIndex());
        else
            model->removeRows(line + 1, count, QModelIndex());
    }
}

void SplitCellsCommand::fitLines(RangeVector const& written)
{
    std::vector<int> lines;
    lines.reserve(written.size());
    for (Range const& cell : written)
        lines.push_back(horizontal ? cell.col : cell.row);
    // Several cells can share a line, and sorting first lets unique drop every repeat, so each
    // line is fitted once.
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    if (horizontal)
        model->enforceAutoFitColWidths(std::move(lines));
    else
        model->enforceAutoFitRowHeights(std::move(lines));
}

void SplitCellsCommand::redo()
{
    // Room is made first because the pieces are addressed by the numbers lines have after the
    // insertion.
    if (insertLines)
        insertNewLines();
    RangeVector written;
    if (byDelimiter)
        splitByDelimiter(written);
    else
        splitByIndex(written);
    // Pieces written over the cells to the right may reach past the table.
    int const rows_before = model->rowCountRaw();
    // Counted after the insertion, so that only lines added by writing the pieces are recorded as
    // appended; the inserted ones are taken out by removeNewLines.
    int const cols_before = model->columnCountRaw();
    model->populateModel(written, false, Range(RangeType::INVALID), false);
    recordAppendedLines(rows_before, cols_before);
    model->setFilterListDontApply(filtersAfter);
    // A copy is handed over, so the stored selection is the same for the next redo.
    RangeVector selection = splitSelection;
    model->setSelection(selection, true);
    fitLines(written);
    model->enforceTableSize();
    // The record of a row sort names a key column, and a horizontal split rewrites and may shift
    // columns, so that record is dropped. A vertical split does the same to the key row of a
    // column sort.
    if (horizontal)
        clearModelRowSortData();
    else
        clearModelColSortData();
    emit model->updateFindReplaceMatchesSignal();
    model->saveAfterEdit();
}

void SplitCellsCommand::undo()
{
    // The appended lines are the last ones, past every inserted line.
    removeAppendedLines();
    if (insertLines)
        removeNewLines();
    // These cells carry their numbers from before the split, so they can be written only once the
    // added lines are gone.
    model->populateModel(splitCells, true, Range(RangeType::INVALID), false);
    model->setFilterListDontApply(filtersBefore);
    RangeVector selection = cells;
    model->setSelection(selection, true);
    fitLines(splitCells);
    model->enforceTableSize();
    if (horizontal)
        restoreRowSortDataToModel();
    else
        restoreColSortDataToModel();
    emit model->updateFindReplaceMatchesSignal();
    model->saveAfterEdit();
}

// ---- The two commands ---------------------------------------------------------------

SplitCellsHorizontallyCommand::SplitCellsHorizontallyCommand(TableModel* model, RangeVector cells, QString delimiter,
                                                             bool insert_columns, bool select, QUndoCommand* parent)
    : SplitCellsCommand(model, std::move(cells), std::move(delimiter), {}, true, true, insert_columns, select, parent)
{
}

// With by_delimiter false the positions decide the pieces, and the delimiter passed along is not
// consulted.
SplitCellsHorizontallyCommand::SplitCellsHorizontallyCommand(TableModel* model, RangeVector cells,
                                                             std::vector<int> positions, bool insert_columns,
                                                             bool select, QUndoCommand* parent)
    : SplitCellsCommand(model, std::move(cells), QString(), std::move(positions), false, true, insert_columns, select,
                        parent)
{
}

SplitCellsHorizontallyCommand::~SplitCellsHorizontallyCommand() = default;

// Insertion is not a choice here: the base class inserts rows for a vertical split whatever the
// flag says.
SplitCellsVerticallyCommand::SplitCellsVerticallyCommand(TableModel* model, RangeVector cells, QString delimiter,
                                                         bool select, QUndoCommand* parent)
    : SplitCellsCommand(model, std::move(cells), std::move(delimiter), {}, true, false, true, select, parent)
{
}

SplitCellsVerticallyCommand::SplitCellsVerticallyCommand(TableModel* model, RangeVector cells,
                                                         std::vector<int> positions, bool select, QUndoCommand* parent)
    : SplitCellsCommand(model, std::move(cells), QString(), std::move(positions), false, false, true, select, parent)
{
}

SplitCellsVerticallyCommand::~SplitCellsVerticallyCommand() = default;
