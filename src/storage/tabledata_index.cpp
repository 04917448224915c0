// Raw and model indexes, concealment, transposition and structural edits.
#include "tabledata.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include <QtCore/QReadLocker>
#include <QtCore/QScopeGuard>

#include "editabledatacontainer.h"
#include "linecopy.h"
#include "offthreadstep.h"
#include "rangevector.h"

namespace {

using Lines = std::vector<std::vector<std::vector<char>>>;

} // namespace

// ---------------------------------------------------------------- axes

TableData::Dim TableData::dimOf(Dim asked, bool ignoreTranspose) const
{
    // Maps the axis the caller sees onto the stored axis. On a transposed table a request for rows
    // yields the stored columns, unless ignoreTranspose says the caller already means the stored
    // axis. It reads m_transposed without locking, so the caller must hold m_tableLock.
    if (m_transposed && !ignoreTranspose)
        return asked == Dim::Row ? Dim::Col : Dim::Row;
    return asked;
}

// Takes a stored axis, the result of dimOf, not the axis the view shows. The reference lets the
// edits below adjust the count in place; they must do so in the same locked step that changes the
// container, or the index mapping would disagree with the data.
int& TableData::rawCount(Dim dim)
{
    return dim == Dim::Row ? m_numRawRows : m_numRawCols;
}

int TableData::rawCount(Dim dim) const
{
    return dim == Dim::Row ? m_numRawRows : m_numRawCols;
}

// The list holds raw indexes of a stored axis, ascending and without duplicates. The binary
// searches in this class depend on that order, so an edit that rewrites entries has to preserve
// it.
std::vector<int>& TableData::concealedOf(Dim dim)
{
    return dim == Dim::Row ? m_concealedRawRows : m_concealedRawCols;
}

std::vector<int> const& TableData::concealedOf(Dim dim) const
{
    return dim == Dim::Row ? m_concealedRawRows : m_concealedRawCols;
}

// ---------------------------------------------------------------- mapping

int TableData::rawFromModel(Dim dim, int model) const
{
    // Takes no lock, so that it can run inside an edit that already holds one. With raw 2, 5 and 6
    // concealed, the values c[j] - j are 2, 4 and 4: model 3 has one of them at or below it and
    // maps to raw 4, while model 4 has all three and maps to raw 7.
    if (model < 0)
        return -1;
    // Concealed index j stands in front of model position c[j] - j, which
    // never decreases with j: the raw index is model plus the number of j
    // with c[j] - j <= model.
    std::vector<int> const& c = concealedOf(dim);
    // Search for the first j whose c[j] - j exceeds model; low ends as the number of concealed
    // indexes in front of the wanted line.
    int low = 0;
    int high = int(c.size());
    while (low < high) {
        int const mid = low + (high - low) / 2;
        if (c[std::size_t(mid)] - mid <= model)
            low = mid + 1;
        else
            high = mid;
    }
    // The result is not limited to the table: a model index past the last shown line gives a raw
    // index at or past the raw count, which callers such as removeModel and moveRelative test for.
    return model + low;
}

// The inverse of rawFromModel. A concealed raw index has no model position, so it gives -1, or
// with nearest the position of a shown line close to it. Takes no lock itself.
int TableData::modelFromRaw(Dim dim, int raw, bool nearest) const
{
    if (raw < 0)
        return -1;
    std::vector<int> const& c = concealedOf(dim);
    auto const it = std::lower_bound(c.begin(), c.end(), raw);
    int const below = int(it - c.begin());
    // No concealed index lies at or after raw, so all of them are below it. With 10 lines and 2, 5
    // and 6 concealed, raw 12 gives 9; nearest limits that to the last shown position, 10 - 3 - 1
    // = 6. If nothing is shown, the limit is -1.
    if (it == c.end()) {
        int const model = raw - below;
        if (nearest)
            return std::min(model, rawCount(dim) - int(c.size()) - 1);
        return model;
    }
    // raw is shown, and each concealed index below it takes one position away: with 2, 5 and 6
    // concealed, raw 4 is model 3.
    if (*it != raw)
        return raw - below;
    if (!nearest)
        return -1;
    // Walk back over the run of concealed indexes that holds raw.
    int j = below;
    while (j > 0 && c[std::size_t(j - 1)] == c[std::size_t(j)] - 1)
        --j;
    // The run starts at the lowest concealed index, so nothing is concealed before it and the line
    // in front has equal raw and model indexes. A run that starts at raw 0 has no line in front,
    // and position 0, the first shown line after the run, is used instead.
    if (j == 0)
        return std::max(c[0] - 1, 0);
    // c[j] - 1 is shown; j concealed indexes lie below it.
    return c[std::size_t(j)] - 1 - j;
}

int TableData::getRawFromModelRow(int model, bool ignoreTranspose) const
{
    QReadLocker lock(&m_tableLock);
    return rawFromModel(dimOf(Dim::Row, ignoreTranspose), model);
}

int TableData::getRawFromModelCol(int model, bool ignoreTranspose) const
{
    QReadLocker lock(&m_tableLock);
    return rawFromModel(dimOf(Dim::Col, ignoreTranspose), model);
}

// The whole list is translated under one lock, so no edit can fall between two entries. The result
// keeps the order and length of the input, with -1 for a negative model index.
std::vector<int> TableData::getRawFromModelRows(std::vector<int> const& models, bool ignoreTranspose) const
{
    std::vector<int> raws;
    raws.reserve(models.size());
    QReadLocker lock(&m_tableLock);
    Dim const dim = dimOf(Dim::Row, ignoreTranspose);
    for (int model : models)
        raws.push_back(rawFromModel(dim, model));
    return raws;
}

std::vector<int> TableData::getRawFromModelCols(std::vector<int> const& models, bool ignoreTranspose) const
{
    std::vector<int> raws;
    raws.reserve(models.size());
    QReadLocker lock(&m_tableLock);
    Dim const dim = dimOf(Dim::Col, ignoreTranspose);
    for (int model : models)
        raws.push_back(rawFromModel(dim, model));
    return raws;
}

int TableData::getModelFromRawRow(int raw, bool nearest, bool ignoreTranspose) const
{
    QReadLocker lock(&m_tableLock);
    return modelFromRaw(dimOf(Dim::Row, ignoreTranspose), raw, nearest);
}

int TableData::getModelFromRawCol(int raw, bool nearest, bool ignoreTranspose) const
{
    QReadLocker lock(&m_tableLock);
    return modelFromRaw(dimOf(Dim::Col, ignoreTranspose), raw, nearest);
}

// Row and column are translated under a single lock, so both belong to the same state of the
// table. Each goes through dimOf, which makes a transposed table look up the row in the stored
// columns' list. Without nearest, a concealed coordinate becomes -1; the incoming index_type is
// not checked, only replaced.
Range TableData::getModelFromRawRange(Range range, bool nearest) const
{
    QReadLocker lock(&m_tableLock);
    range.row = modelFromRaw(dimOf(Dim::Row, false), range.row, nearest);
    range.col = modelFromRaw(dimOf(Dim::Col, false), range.col, nearest);
    range.index_type = RangeIndexType::MODEL;
    return range;
}

Range TableData::getRawFromModelRange(Range range) const
{
    QReadLocker lock(&m_tableLock);
    range.row = rawFromModel(dimOf(Dim::Row, false), range.row);
    range.col = rawFromModel(dimOf(Dim::Col, false), range.col);
    range.index_type = RangeIndexType::RAW;
    return range;
}

// ---------------------------------------------------------------- counts

int TableData::numRawRows(bool ignoreTranspose) const
{
    QReadLocker lock(&m_tableLock);
    return rawCount(dimOf(Dim::Row, ignoreTranspose));
}

int TableData::numRawCols(bool ignoreTranspose) const
{
    QReadLocker lock(&m_tableLock);
    return rawCount(dimOf(Dim::Col, ignoreTranspose));
}

// Shown lines are the raw count less the concealed ones, which is right only while each concealed
// index occurs once and lies inside the table.
int TableData::numModelRows(bool ignoreTranspose) const
{
    QReadLocker lock(&m_tableLock);
    Dim const dim = dimOf(Dim::Row, ignoreTranspose);
    return rawCount(dim) - int(concealedOf(dim).size());
}

int TableData::numModelCols(bool ignoreTranspose) const
{
    QReadLocker lock(&m_tableLock);
    Dim const dim = dimOf(Dim::Col, ignoreTranspose);
    return rawCount(dim) - int(concealedOf(dim).size());
}

int TableData::numConcealedRows(bool ignoreTranspose) const
{
    QReadLocker lock(&m_tableLock);
    return int(concealedOf(dimOf(Dim::Row, ignoreTranspose)).size());
}

int TableData::numConcealedCols(bool ignoreTranspose) const
{
    QReadLocker lock(&m_tableLock);
    return int(concealedOf(dimOf(Dim::Col, ignoreTranspose)).size());
}

int TableData::numEmptyRowsRawAtEnd(bool ignoreTranspose) const
{
    QReadLocker lock(&m_tableLock);
    // Without a container, or while a load is running, the container is not asked and the answer
    // is 0.
    if (!m_dataContainer || m_loading)
        return 0;
    return dimOf(Dim::Row, ignoreTranspose) == Dim::Row ? m_dataContainer->numEmptyRowsAtEnd()
                                                        : m_dataContainer->numEmptyColsAtEnd();
}

int TableData::numEmptyColsRawAtEnd(bool ignoreTranspose) const
{
    QReadLocker lock(&m_tableLock);
    if (!m_dataContainer || m_loading)
        return 0;
    return dimOf(Dim::Col, ignoreTranspose) == Dim::Row ? m_dataContainer->numEmptyRowsAtEnd()
                                                        : m_dataContainer->numEmptyColsAtEnd();
}

// ---------------------------------------------------------------- concealment

void TableData::concealRaw(Dim dim, std::vector<int> indexes)
{
    std::vector<int>& concealed = concealedOf(dim);
    // The present entries are joined to the new ones before the list is rebuilt, so earlier
    // concealment survives and an index concealed twice still counts once. Counting it twice would
    // put the model count and rawFromModel off by one.
    indexes.insert(indexes.end(), concealed.begin(), concealed.end());
    Utilities::getOrderedSet(concealed, indexes);
}

// The lock's scope closes before the size is announced, because a receiver that asks for the
// counts takes the same lock. The other concealment methods follow the same order.
void TableData::concealRawRows(std::vector<int> rows, bool ignoreTranspose)
{
    {
        TableLock::Writer lock(m_tableLock);
        concealRaw(dimOf(Dim::Row, ignoreTranspose), std::move(rows));
    }
    emitTableSize();
}

void TableData::concealRawCols(std::vector<int> cols, bool ignoreTranspose)
{
    {
        TableLock::Writer lock(m_tableLock);
        concealRaw(dimOf(Dim::Col, ignoreTranspose), std::move(cols));
    }
    emitTableSize();
}

void TableData::concealRawRow(int row, bool ignoreTranspose)
{
    concealRawRows({row}, ignoreTranspose);
}

void TableData::concealRawCol(int col, bool ignoreTranspose)
{
    concealRawCols({col}, ignoreTranspose);
}

void TableData::concealModelRows(std::vector<int> rows, bool ignoreTranspose)
{
    {
        TableLock::Writer lock(m_tableLock);
        Dim const dim = dimOf(Dim::Row, ignoreTranspose);
        // Every position is translated before any line is concealed, since concealing shifts the
        // positions after it. Model rows 0 and 1 of a table with nothing concealed become raw 0
        // and 1; done one at a time, the second would hit raw 2.
        for (int& row : rows)
            row = rawFromModel(dim, row);
        concealRaw(dim, std::move(rows));
    }
    emitTableSize();
}

void TableData::concealModelCols(std::vector<int> cols, bool ignoreTranspose)
{
    {
        TableLock::Writer lock(m_tableLock);
        Dim const dim = dimOf(Dim::Col, ignoreTranspose);
        for (int& col : cols)
            col = rawFromModel(dim, col);
        concealRaw(dim, std::move(cols));
    }
    emitTableSize();
}

void TableData::concealModelRow(int row, bool ignoreTranspose)
{
    concealModelRows({row}, ignoreTranspose);
}

void TableData::concealModelCol(int col, bool ignoreTranspose)
{
    concealModelCols({col}, ignoreTranspose);
}

void TableData::showRawRow(int row, bool ignoreTranspose)
{
    showRawRows({row}, ignoreTranspose);
}

void TableData::showRawCol(int col, bool ignoreTranspose)
{
    showRawCols({col}, ignoreTranspose);
}

void TableData::showAllRows(bool ignoreTranspose)
{
    {
        TableLock::Writer lock(m_tableLock);
        concealedOf(dimOf(Dim::Row, ignoreTranspose)).clear();
    }
    emitTableSize();
}

void TableData::showAllCols(bool ignoreTranspose)
{
    {
        TableLock::Writer lock(m_tableLock);
        concealedOf(dimOf(Dim::Col, ignoreTranspose)).clear();
    }
    emitTableSize();
}

// The list forms show every listed index, as the single forms show theirs.
void TableData::showRawRows(std::vector<int> rows, bool ignoreTranspose)
{
    {
        TableLock::Writer lock(m_tableLock);
        Utilities::removeItemsInVec2FromVec1(concealedOf(dimOf(Dim::Row, ignoreTranspose)), rows);
    }
    emitTableSize();
}

void TableData::showRawCols(std::vector<int> cols, bool ignoreTranspose)
{
    {
        TableLock::Writer lock(m_tableLock);
        Utilities::removeItemsInVec2FromVec1(concealedOf(dimOf(Dim::Col, ignoreTranspose)), cols);
    }
    emitTableSize();
}

bool TableData::isRowConcealed(int row, bool ignoreTranspose) const
{
    QReadLocker lock(&m_tableLock);
    std::vector<int> const& c = concealedOf(dimOf(Dim::Row, ignoreTranspose));
    // The index is a raw one. The search is valid because the concealed list is kept in ascending
    // order.
    return std::binary_search(c.begin(), c.end(), row);
}

bool TableData::isColConcealed(int col, bool ignoreTranspose) const
{
    QReadLocker lock(&m_tableLock);
    std::vector<int> const& c = concealedOf(dimOf(Dim::Col, ignoreTranspose));
    return std::binary_search(c.begin(), c.end(), col);
}

void TableData::getConcealedRowsRaw(std::vector<int>& out, bool ignoreTranspose) const
{
    QReadLocker lock(&m_tableLock);
    out = concealedOf(dimOf(Dim::Row, ignoreTranspose));
}

void TableData::getConcealedColsRaw(std::vector<int>& out, bool ignoreTranspose) const
{
    QReadLocker lock(&m_tableLock);
    out = concealedOf(dimOf(Dim::Col, ignoreTranspose));
}

// Only the flag changes. Cells, counts and concealed lists stay on their stored axes, and dimOf
// redirects each later call, so a row concealed before the switch appears afterwards as a
// concealed column.
void TableData::toggleTranspose()
{
    {
        TableLock::Writer lock(m_tableLock);
        m_transposed = !m_transposed;
    }
    emitTableSize();
}

bool TableData::isTransposed() const
{
    QReadLocker lock(&m_tableLock);
    return m_transposed;
}

// ---------------------------------------------------------------- structural edits

bool TableData::insertEmpty(Dim dim, int at, int count)
{
    // Shared by the raw and model insertions. It runs inside the caller's locked edit, takes a
    // stored axis, and reports whether the size changed so that the caller knows whether to
    // announce it.
    if (count < 1 || at < 0 || !m_dataContainer || m_loading || isReadOnly())
        return false;
    // Concealed indexes are raw positions, so those at or after the insertion point move along
    // with their lines. Inserting 2 lines at 3 turns concealed 1, 3 and 5 into 1, 5 and 7.
    for (int& c : concealedOf(dim)) {
        if (c >= at)
            c += count;
    }
    if (at > rawCount(dim))
        return false;
    if (dim == Dim::Row)
        m_dataContainer->insertEmptyRows(at, count);
    else
        m_dataContainer->insertEmptyCols(at, count);
    rawCount(dim) += count;
    return true;
}

// Like insertEmpty, but the number of lines comes from the outer vector and their cells are handed
// to the container. The lines run along the stored axis, so on a transposed table the rows a
// caller passes are stored as columns.
bool TableData::insertGiven(Dim dim, int at, Lines& lines)
{
    int const count = int(lines.size());
    if (count < 1 || at < 0 || !m_dataContainer || m_loading || isReadOnly())
        return false;
    for (int& c : concealedOf(dim)) {
        if (c >= at)
            c += count;
    }
    if (at > rawCount(dim))
        return false;
    if (dim == Dim::Row)
        m_dataContainer->insertRows(at, lines);
    else
        m_dataContainer->insertCols(at, lines);
    rawCount(dim) += count;
    return true;
}

bool TableData::removeRaw(Dim dim, int start, int count)
{
    if (count < 1 || start < 0 || start >= rawCount(dim) || !m_dataContainer || m_loading || isReadOnly())
        return false;
    // A count that runs past the end is cut to what exists: start 8 with count 5 on 10 lines
    // removes 2. The raw count must fall by this same number.
    int const n = std::min(count, rawCount(dim) - start);
    if (dim == Dim::Row)
        m_dataContainer->removeRows(start, n);
    else
        m_dataContainer->removeCols(start, n);
    for (int& c : concealedOf(dim)) {
        if (c >= start)
            c -= n;
    }
    rawCount(dim) -= n;
    return true;
}

// Expects raws in ascending order. When taken is given, dim must be Row, because the container
// then hands over stored rows whatever dim says.
bool TableData::removeRawList(Dim dim, std::vector<int> const& raws, std::vector<CellRow>* taken)
{
    if (raws.empty() || !m_dataContainer || m_loading || isReadOnly())
        return false;
    int const total = rawCount(dim);
    std::vector<int> listed;
    listed.reserve(raws.size());
    for (int raw : raws) {
        // Keeps only indexes that are inside the table and greater than the last one kept. This
        // leaves out duplicates and gives the strictly ascending list that the searches and the
        // count below need.
        if (raw >= 0 && raw < total && (listed.empty() || raw > listed.back()))
            listed.push_back(raw);
    }
    if (listed.empty())
        return false;
    if (taken)
        static_cast<EditableDataContainer*>(m_dataContainer)->takeRowList(listed, *taken);
    else if (dim == Dim::Row)
        m_dataContainer->removeRowList(listed);
    else
        m_dataContainer->removeColList(listed);
    std::vector<int>& concealed = concealedOf(dim);
    // Entries for removed lines go first; only then are the rest moved down by the number of
    // removed lines below them. Removing 1 and 4 with 2, 4 and 6 concealed drops 4 and leaves 1
    // and 4, the new places of the old 2 and 6.
    std::erase_if(concealed, [&](int c) { return std::binary_search(listed.begin(), listed.end(), c); });
    for (int& c : concealed)
        c -= int(std::lower_bound(listed.begin(), listed.end(), c) - listed.begin());
    rawCount(dim) -= int(listed.size());
    return true;
}

// Checks the positions for a list insertion and moves the concealed indexes, but stores nothing
// and leaves the count alone. After true, the caller must insert the lines and raise rawCount
// under the same lock. A refusal changes nothing, because all positions are checked before the
// first index moves.
bool TableData::placeGivenList(Dim dim, std::vector<int> const& at, std::size_t count)
{
    if (at.empty() || at.size() != count || !m_dataContainer || m_loading || isReadOnly())
        return false;
    // Each position must follow the previous one and leave no gap past the
    // lines stored before it.
    int const before = rawCount(dim);
    // Positions are those the lines have after the insertion. On a table of 3 lines, 1 and 3 are
    // accepted: the second may be as high as 3 + 1, because one line has already been added by
    // then. Equal or falling positions are refused.
    for (std::size_t i = 0; i < at.size(); ++i) {
        if (at[i] < 0 || at[i] > before + int(i) || (i > 0 && at[i] <= at[i - 1]))
            return false;
    }
    // A concealed line moves on by the number of lines that land at or before
    // its new place.
    std::size_t landed = 0;
    // Both lists ascend, so landed only grows and one pass is enough. With lines landing at 1 and
    // 3, concealed 1 has one line at or before it and becomes 2; concealed 2 then sits at 3, is
    // pushed by the second line as well, and becomes 4.
    for (int& c : concealedOf(dim)) {
        while (landed < at.size() && at[landed] <= c + int(landed))
            ++landed;
        c += int(landed);
    }
    return true;
}

bool TableData::insertGivenList(Dim dim, std::vector<int> const& at, Lines& lines)
{
    // This must succeed before the container is touched, since it also moves the concealed indexes
    // to match the insertion that follows.
    if (!placeGivenList(dim, at, lines.size()))
        return false;
    if (dim == Dim::Row)
        m_dataContainer->insertRowList(at, lines);
    else
        m_dataContainer->insertColList(at, lines);
    rawCount(dim) += int(lines.size());
    return true;
}

bool TableData::removeModel(Dim dim, int start, int count)
{
    if (count < 1 || start < 0 || !m_dataContainer || m_loading || isReadOnly())
        return false;
    int const total = rawCount(dim);
    std::vector<int> raws;
    raws.reserve(std::size_t(count));
    // Model positions are turned into raw ones one by one, because concealed lines may split the
    // range. With 2 concealed, removing two lines from model 1 lists raw 1 and 3. The whole list
    // is built before anything is removed, as a removal would change the mapping.
    for (int m = start; m < start + count; ++m) {
        int const raw = rawFromModel(dim, m);
        // Raw indexes rise with the model index, so the first one past the end means the rest are
        // past it too.
        if (raw >= total)
            break;
        raws.push_back(raw);
    }
    if (raws.empty())
        return false;
    // Concealed lines between the removed ones stay; many scattered lines
    // (all that a filter hides) go in one pass.
    if (dim == Dim::Row)
        m_dataContainer->removeRowList(raws);
    else
        m_dataContainer->removeColList(raws);
    // A concealed index moves up by the number of removed indexes below it.
    for (int& c : concealedOf(dim))
        c -= int(std::lower_bound(raws.begin(), raws.end(), c) - raws.begin());
    rawCount(dim) -= int(raws.size());
    return true;
}

// Moves one shown line by offset shown positions. The concealed list is left unchanged: concealed
// lines keep their raw places and only shown lines trade contents. grew tells the caller whether
// the table had to be enlarged, the one way a move changes its size.
bool TableData::moveRelative(Dim dim, int model, int offset, bool& grew)
{
    grew = false;
    if (!m_dataContainer || m_loading || isReadOnly() || model < 0 || model + offset < 0)
        return false;
    int const src = rawFromModel(dim, model);
    int const dst = rawFromModel(dim, model + offset);
    // The target may lie past the last line; the table is enlarged until dst is a valid index. dst
    // + 1 lines are needed because indexes start at 0.
    if (dst >= rawCount(dim)) {
        if (dim == Dim::Row)
            m_dataContainer->resizeRows(dst + 1);
        else
            m_dataContainer->resizeCols(dst + 1);
        rawCount(dim) = dst + 1;
        grew = true;
    }
    // The moving line is copied out first, because the shifts below overwrite its place.
    std::vector<std::vector<char>> saved;
    if (dim == Dim::Row)
        m_dataContainer->getRow(saved, src, false, GetRowColMaskType::ALL, {});
    else
        m_dataContainer->getCol(saved, src, false, GetRowColMaskType::ALL, {});

    auto copyLine = [&](int from, int to) {
        if (dim == Dim::Row)
            m_dataContainer->copyRowContentsToAnotherRow(from, to);
        else
            m_dataContainer->copyColContentsToAnotherCol(from, to);
    };

    // With nothing concealed between them, a downward move has a raw distance equal to offset and
    // takes the shorter insert and remove path. For a negative offset this test is always true. An
    // offset of 0 meets neither branch and leaves the line where it is.
    if (std::abs(src - dst) > offset) {
        // Concealed lines lie between (or the move goes up): the shown lines
        // between shift by one shown position; concealed ones stay put.
        if (offset < 1) {
            // Going up, the copies start at the moved line's own place so that each line is read
            // before it is overwritten. Model 5 with offset -2 copies 4 to 5, then 3 to 4, which
            // frees position 3 for the saved line.
            for (int k = model; k >= model + offset + 1; --k)
                copyLine(rawFromModel(dim, k - 1), rawFromModel(dim, k));
        } else {
            // Going down, the order is reversed for the same reason: model 2 with offset 2 copies
            // 3 to 2, then 4 to 3, and the saved line goes to 4.
            for (int k = model; k <= model + offset - 1; ++k)
                copyLine(rawFromModel(dim, k + 1), rawFromModel(dim, k));
        }
        if (dim == Dim::Row)
            m_dataContainer->setRow(dst, std::move(saved));
        else
            m_dataContainer->setCol(dst, std::move(saved));
    } else if (offset > 0) {
        // Inserting first keeps src valid, since the new line lands behind it. Moving raw 2 to raw
        // 4 inserts at 5 and removes 2, after which the saved line sits at 4.
        if (dim == Dim::Row) {
            m_dataContainer->insertRow(dst + 1, std::move(saved));
            m_dataContainer->removeRows(src, 1);
        } else {
            m_dataContainer->insertCol(dst + 1, std::move(saved));
            m_dataContainer->removeCols(src, 1);
        }
    }
    return true;
}

// Overwrites the line at model + offset with the contents of the line at model; no line is
// inserted here. Making room for the copy is a separate step.
void TableData::duplicate(Dim dim, int model, int offset)
{
    if (!m_dataContainer || m_loading || isReadOnly() || model < 0)
        return;
    int const src = rawFromModel(dim, model);
    // A target in front of the table translates to -1 and is replaced by the first shown line.
    // With raw 0 concealed, model 1 with offset -3 therefore writes to raw 1.
    int const dst = std::max(rawFromModel(dim, model + offset), rawFromModel(dim, 0));
    int const needed = std::max(src, dst) + 1;
    int const stored = dim == Dim::Row ? m_dataContainer->numRows() : m_dataContainer->numCols();
    // A source past the stored lines is empty, and so is its copy: the
    // table does not grow for it (the undo of a duplicate takes back only
    // the lines it inserted, so a table grown here would stay larger than
    // the file); a stored target is emptied.
    if (src >= stored && dst >= stored)
        return;
    // Only a source that has stored data can enlarge the table, and just far enough to hold both
    // lines. If the source is stored, the line that is missing must be the target.
    if (src < stored && stored < needed) {
        if (dim == Dim::Row)
            m_dataContainer->resizeRows(needed);
        else
            m_dataContainer->resizeCols(needed);
        rawCount(dim) = needed;
    }
    if (dim == Dim::Row)
        m_dataContainer->copyRowContentsToAnotherRow(src, dst);
    else
        m_dataContainer->copyColContentsToAnotherCol(src, dst);
}

bool TableData::insertRowsRaw(int at, int count, bool ignoreTranspose)
{
    // dimOf runs inside the edit, so the orientation is read in the same step that uses it and not
    // before a possible transposition.
    editAndAnnounceSize([&] { return insertEmpty(dimOf(Dim::Row, ignoreTranspose), at, count); });
    return true;
}

bool TableData::insertColsRaw(int at, int count, bool ignoreTranspose)
{
    editAndAnnounceSize([&] { return insertEmpty(dimOf(Dim::Col, ignoreTranspose), at, count); });
    return true;
}

bool TableData::insertRowsRaw(int at, Lines& rows, bool ignoreTranspose)
{
    TableLock::Writer lock(m_tableLock);
    insertGiven(dimOf(Dim::Row, ignoreTranspose), at, rows);
    return true;
}

bool TableData::insertColsRaw(int at, Lines& cols, bool ignoreTranspose)
{
    TableLock::Writer lock(m_tableLock);
    insertGiven(dimOf(Dim::Col, ignoreTranspose), at, cols);
    return true;
}

bool TableData::removeRowsRaw(std::vector<int> const& raws, bool ignoreTranspose)
{
    bool removed = false;
    // The assignment serves two readers: its value tells editAndAnnounceSize whether the size
    // changed, and removed carries the same answer to the caller.
    editAndAnnounceSize([&] { return removed = removeRawList(dimOf(Dim::Row, ignoreTranspose), raws); });
    return removed;
}

bool TableData::removeColsRaw(std::vector<int> const& raws, bool ignoreTranspose)
{
    bool removed = false;
    editAndAnnounceSize([&] { return removed = removeRawList(dimOf(Dim::Col, ignoreTranspose), raws); });
    return removed;
}

bool TableData::insertRowsRaw(std::vector<int> const& at, Lines& rows, bool ignoreTranspose)
{
    bool inserted = false;
    editAndAnnounceSize([&] { return inserted = insertGivenList(dimOf(Dim::Row, ignoreTranspose), at, rows); });
    return inserted;
}

// Runs an edit under the write lock, beside the calling thread when asked. The lock is taken
// within run, so the thread that performs the edit also holds and releases it. The lambda refers
// to local variables and changed is read straight afterwards, so OffThreadStep::run must not
// return before the step has ended. The size is announced after the lock is released.
void TableData::editBesideAndAnnounceSize(bool beside, QString const& label, std::function<bool()> const& edit)
{
    bool changed = false;
    auto run = [&] {
        TableLock::Writer lock(m_tableLock);
        changed = edit();
    };
    if (beside)
        OffThreadStep::run(label, run);
    else
        run();
    if (changed)
        emitTableSize();
}

bool TableData::insertEmptyRowsRaw(std::vector<int> const& at, bool beside)
{
    bool inserted = false;
    editBesideAndAnnounceSize(beside, tr("Inserting the rows..."), [&] {
        Dim const dim = dimOf(Dim::Row, false);
        // For empty lines the count to match is the size of the position list itself, so only the
        // positions are tested here.
        if (!placeGivenList(dim, at, at.size()))
            return false;
        if (dim == Dim::Row) {
            m_dataContainer->insertEmptyRowList(at);
        } else {
            // On a transposed table the new rows are stored columns, which go in as one empty line
            // for each position.
            Lines empty(at.size());
            m_dataContainer->insertColList(at, empty);
        }
        rawCount(dim) += int(at.size());
        return inserted = true;
    });
    return inserted;
}

// Works only while the view's rows are the stored rows; a transposed table gets false. Each source
// row yields times copies in succession, so rows 4 and 7 taken twice come out as 4, 4, 7, 7.
bool TableData::rowCopiesRaw(std::vector<int> const& raws, int times, std::vector<CellRow>& out) const
{
    QReadLocker lock(&m_tableLock);
    out.clear();
    if (times < 1 || !m_dataContainer || m_loading || isReadOnly() || dimOf(Dim::Row, false) != Dim::Row)
        return false;
    auto const* editable = static_cast<EditableDataContainer const*>(m_dataContainer);
    // All indexes are checked before the first copy, so a bad one leaves out empty and not partly
    // filled.
    for (int raw : raws) {
        if (raw < 0 || raw >= editable->numRows())
            return false;
    }
    out.reserve(raws.size() * std::size_t(times));
    for (int raw : raws) {
        for (int k = 0; k < times; ++k) {
            // A row may lie inside the table yet past the rows that hold data; it is copied as an
            // empty row.
            if (raw < editable->numStoredRows())
                out.push_back(editable->storedRow(raw));
            else
                out.emplace_back();
        }
    }
    return true;
}

bool TableData::insertRowsRawTaking(std::vector<int> const& at, std::vector<CellRow>& rows, bool beside)
{
    bool inserted = false;
    editBesideAndAnnounceSize(beside, tr("Inserting the rows..."), [&] {
        // The orientation is tested first because placeGivenList moves concealed indexes when it
        // succeeds, and nothing here would move them back if a later condition failed.
        if (!storesAsRows(true) || !placeGivenList(Dim::Row, at, rows.size()))
            return false;
        static_cast<EditableDataContainer*>(m_dataContainer)->insertTakenRows(at, rows);
        rawCount(Dim::Row) += int(at.size());
        return inserted = true;
    });
    return inserted;
}

bool TableData::insertColsRaw(std::vector<int> const& at, Lines& cols, bool ignoreTranspose)
{
    bool inserted = false;
    editAndAnnounceSize([&] { return inserted = insertGivenList(dimOf(Dim::Col, ignoreTranspose), at, cols); });
    return inserted;
}

// Copies lines without changing the table, giving out one entry for each index in raws, in the
// same order. insertLineCopiesRaw needs that pairing, since it matches copies to positions by
// place.
bool TableData::copyLinesRaw(bool rows, std::vector<int> const& raws, std::vector<LineCopy>& out) const
{
    QReadLocker lock(&m_tableLock);
    out.clear();
    if (!m_dataContainer || m_loading || isReadOnly())
        return false;
    auto const* editable = static_cast<EditableDataContainer const*>(m_dataContainer);
    bool const stored_rows = dimOf(rows ? Dim::Row : Dim::Col, false) == Dim::Row;
    out.reserve(raws.size());
    for (int raw : raws) {
        LineCopy& copy = out.emplace_back();
        // A view line that is a stored column is gathered through the container. A stored row is a
        // single piece, and an index outside the stored rows leaves its copy without pieces,
        // keeping the entries aligned with raws.
        if (!stored_rows)
            copy = editable->copyOfCol(raw);
        else if (raw >= 0 && raw < editable->numStoredRows())
            copy.pieces.push_back(editable->storedRow(raw));
    }
    return true;
}

namespace {

// The stored rows' blocks, and their bytes.
void storedSizes(EditableDataContainer const& editable, std::int64_t& blocks, std::int64_t& bytes)
{
    // The two sums differ: bytes counts only the cell contents, while blocks counts the packed
    // blocks that hold them. The caller must hold the table lock during the walk.
    blocks = 0;
    bytes = 0;
    for (int r = 0; r < editable.numStoredRows(); ++r) {
        CellRow const& row = editable.storedRow(r);
        std::size_t const row_bytes = row.bytes().size();
        blocks += std::int64_t(CellRow::packedBlockSize(row.size(), row_bytes));
        bytes += std::int64_t(row_bytes);
    }
}

// A heap block's chunk beyond the block itself.
constexpr std::int64_t kHeapBlockOverhead = 16;

} // namespace

// Estimates the memory needed to keep removed lines for a later return. It walks every stored row
// when the lines are stored columns, so the cost grows with the table.
std::int64_t TableData::removalBytes(bool rows, std::int64_t lines) const
{
    QReadLocker lock(&m_tableLock);
    if (!m_dataContainer || m_loading || isReadOnly() || lines <= 0)
        return 0;
    // Taken rows keep the blocks they already have, as removeRawTaking shows by holding on to
    // their arena, so only the list entries are counted.
    if (storesAsRows(rows))
        return lines * std::int64_t(sizeof(CellRow));
    auto const* editable = static_cast<EditableDataContainer const*>(m_dataContainer);
    std::int64_t const stored = editable->numStoredRows();
    std::int64_t blocks = 0;
    std::int64_t bytes = 0;
    storedSizes(*editable, blocks, bytes);
    // A column's copy holds a cell for each stored row, with offsets four
    // bytes wide once its bytes pass 65,535 (an upper bound below that), in
    // a block beside its piece list and its list entry; and every stored row
    // is rebuilt without the columns.
    constexpr std::int64_t kCopyOverhead = kHeapBlockOverhead + 32 + std::int64_t(sizeof(LineCopy));
    // At least 1, so that the average below never divides by zero.
    std::int64_t const columns = std::max<std::int64_t>(rawCount(Dim::Col), 1);
    // The average column content stands for each removed column. With 1,000 stored rows, 10
    // columns and 200,000 bytes, a column counts as 20,000 + 4,000 plus the fixed overhead. The
    // rebuilt rows are added once, however many columns go, as their blocks plus 16,000.
    return (bytes / columns + 4 * stored + kCopyOverhead) * lines + blocks + kHeapBlockOverhead * stored;
}

// Estimates a rebuild of every stored row at its present size: the packed blocks plus the heap
// overhead of each. This is the same row term that removalBytes adds for columns.
std::int64_t TableData::rebuiltRowsBytes() const
{
    QReadLocker lock(&m_tableLock);
    if (!m_dataContainer || m_loading || isReadOnly())
        return 0;
    auto const* editable = static_cast<EditableDataContainer const*>(m_dataContainer);
    std::int64_t blocks = 0;
    std::int64_t bytes = 0;
    storedSizes(*editable, blocks, bytes);
    return blocks + kHeapBlockOverhead * editable->numStoredRows();
}

// Puts back copies such as those from copyLinesRaw, at positions counted after the insertion.
// lengths is used only when the lines are stored columns; for stored rows it is ignored.
bool TableData::insertLineCopiesRaw(bool rows, std::vector<int> const& at, std::vector<LineCopy> const& lines,
                                    RowLengths const* lengths)
{
    bool inserted = false;
    editAndAnnounceSize([&] {
        Dim const dim = dimOf(rows ? Dim::Row : Dim::Col, false);
        if (!placeGivenList(dim, at, lines.size()))
            return false;
        auto* editable = static_cast<EditableDataContainer*>(m_dataContainer);
        if (dim == Dim::Row)
            editable->insertRowCopies(at, lines);
        else
            editable->insertColCopies(at, lines, lengths);
        rawCount(dim) += int(lines.size());
        return inserted = true;
    });
    return inserted;
}

// Tells whether the lines a caller calls rows, or columns, are the container's stored rows. It
// takes no lock, because the edits here call it while they already hold one.
bool TableData::storesAsRows(bool rows) const
{
    return dimOf(rows ? Dim::Row : Dim::Col, false) == Dim::Row;
}

// Runs change while the container notes row lengths into lengths, for a later restoreRowLengths.
// change runs in every case; without an editable container it simply runs unrecorded and lengths
// stays empty.
void TableData::recordingRowLengths(RowLengths& lengths, std::function<void()> const& change)
{
    lengths.clear();
    EditableDataContainer* editable = nullptr;
    {
        // The lock covers only the look at the container. Holding it through change would block
        // any edit in there that needs the write lock.
        QReadLocker lock(&m_tableLock);
        if (!m_loading && m_dataContainer && m_dataContainerType != DataContainerType::READ_ONLY)
            editable = static_cast<EditableDataContainer*>(m_dataContainer);
    }
    if (!editable) {
        change();
        return;
    }
    editable->recordRowLengths(&lengths);
    // The guard also ends the recording when change leaves by an exception, so the container does
    // not go on writing to a lengths object that may be gone.
    auto const stop = qScopeGuard([&] {
        // A load during the change (a sort's wait) replaced the rows the
        // lengths were counted in: they name nothing of the new table.
        if (m_dataContainer == editable)
            editable->recordRowLengths(nullptr);
        else
            lengths.clear();
    });
    change();
}

void TableData::restoreRowLengths(RowLengths const& lengths)
{
    // Nothing was recorded, so the write lock is not taken at all.
    if (lengths.empty())
        return;
    TableLock::Writer lock(m_tableLock);
    if (!m_loading && m_dataContainer && m_dataContainerType != DataContainerType::READ_ONLY)
        static_cast<EditableDataContainer*>(m_dataContainer)->restoreRowLengths(lengths);
}

// Removes rows by handing them to the caller instead of copying them, which is possible only for
// lines stored as rows. For others it returns false and leaves the table alone. insertTakenRaw is
// the way back.
bool TableData::removeRawTaking(bool rows, std::vector<int> const& raws, TakenRows& taken, bool beside)
{
    bool removed = false;
    editBesideAndAnnounceSize(beside, rows ? tr("Removing the rows...") : tr("Removing the columns..."), [&] {
        if (!storesAsRows(rows))
            return false;
        removed = removeRawList(Dim::Row, raws, &taken.rows);
        if (removed) {
            // The taken rows go with the arena that holds their blocks, and with the load they
            // came from. insertTakenRaw compares that generation before it accepts them.
            taken.arena = static_cast<EditableDataContainer*>(m_dataContainer)->rowArena();
            taken.loadGeneration = m_loadGeneration;
        }
        return removed;
    });
    return removed;
}

bool TableData::insertTakenRaw(bool rows, std::vector<int> const& at, TakenRows& lines)
{
    bool inserted = false;
    editAndAnnounceSize([&] {
        // Rows taken before another load are refused. Both tests stand in front of placeGivenList
        // because that call already moves the concealed indexes; a refusal after it would leave
        // them shifted with no rows inserted.
        if (!storesAsRows(rows) || lines.loadGeneration != m_loadGeneration
            || !placeGivenList(Dim::Row, at, lines.rows.size()))
            return false;
        static_cast<EditableDataContainer*>(m_dataContainer)->insertTakenRows(at, lines.rows);
        rawCount(Dim::Row) += int(at.size());
        // The rows are the table's again, and so are their blocks.
        lines.arena.reset();
        return inserted = true;
    });
    return inserted;
}

// Inserts count columns at each point. It works on the stored columns whatever the orientation,
// and points must ascend, since the last one is taken as the highest and the list is searched
// below.
bool TableData::insertColBlocksRaw(std::vector<int> const& points, int count, std::vector<int> const& sources)
{
    bool inserted = false;
    editAndAnnounceSize([&] {
        if (count < 1 || points.empty() || !m_dataContainer || m_loading || isReadOnly())
            return false;
        if (points.back() > rawCount(Dim::Col))
            return false;
        // The container may still refuse, so the concealed indexes and the count change only after
        // it has accepted.
        if (!m_dataContainer->insertColBlocks(points, count, sources))
            return false;
        // A concealed column moves on by the blocks at or before it.
        for (int& c : concealedOf(Dim::Col))
            c += int(std::upper_bound(points.begin(), points.end(), c) - points.begin()) * count;
        rawCount(Dim::Col) += int(points.size()) * count;
        return inserted = true;
    });
    return inserted;
}

bool TableData::insertRowsModel(int at, int count, bool ignoreTranspose)
{
    editAndAnnounceSize([&] {
        Dim const dim = dimOf(Dim::Row, ignoreTranspose);
        // The model position is translated within the edit, under the same state it is used in.
        // The new lines go directly in front of the shown line at that position, behind any
        // concealed ones before it: with raw 2 concealed, model 2 inserts at raw 3.
        return insertEmpty(dim, rawFromModel(dim, at), count);
    });
    return true;
}

bool TableData::insertColsModel(int at, int count, bool ignoreTranspose)
{
    editAndAnnounceSize([&] {
        Dim const dim = dimOf(Dim::Col, ignoreTranspose);
        return insertEmpty(dim, rawFromModel(dim, at), count);
    });
    return true;
}

bool TableData::removeRowsRaw(int start, int count, bool ignoreTranspose)
{
    TableLock::Writer lock(m_tableLock);
    removeRaw(dimOf(Dim::Row, ignoreTranspose), start, count);
    return true;
}

bool TableData::removeColsRaw(int start, int count, bool ignoreTranspose)
{
    TableLock::Writer lock(m_tableLock);
    removeRaw(dimOf(Dim::Col, ignoreTranspose), start, count);
    return true;
}

bool TableData::removeRowsModel(int start, int count, bool ignoreTranspose)
{
    editAndAnnounceSize([&] { return removeModel(dimOf(Dim::Row, ignoreTranspose), start, count); });
    return true;
}

bool TableData::removeColsModel(int start, int count, bool ignoreTranspose)
{
    editAndAnnounceSize([&] { return removeModel(dimOf(Dim::Col, ignoreTranspose), start, count); });
    return true;
}

bool TableData::moveRowRelative(int model, int offset, bool ignoreTranspose)
{
    editAndAnnounceSize([&] {
        bool grew = false;
        // The edit passes on grew and not the result of the move, because a move inside the table
        // leaves its size unchanged and needs no announcement.
        moveRelative(dimOf(Dim::Row, ignoreTranspose), model, offset, grew);
        return grew;
    });
    return true;
}

bool TableData::moveColRelative(int model, int offset, bool ignoreTranspose)
{
    editAndAnnounceSize([&] {
        bool grew = false;
        moveRelative(dimOf(Dim::Col, ignoreTranspose), model, offset, grew);
        return grew;
    });
    return true;
}

bool TableData::duplicateRow(int model, int offset, bool ignoreTranspose)
{
    TableLock::Writer lock(m_tableLock);
    duplicate(dimOf(Dim::Row, ignoreTranspose), model, offset);
    return true;
}

bool TableData::duplicateCol(int model, int offset, bool ignoreTranspose)
{
    TableLock::Writer lock(m_tableLock);
    duplicate(dimOf(Dim::Col, ignoreTranspose), model, offset);
    return true;
}

// ---------------------------------------------------------------- queries

std::vector<int> TableData::emptyLines(Dim dim, int start, RangeIndexType type, GetRowColMaskType mask,
                                       std::vector<int> const& list) const
{
    // The caller holds the lock. Without a container or during a load the list is empty, the same
    // answer as for a table without empty lines.
    if (!m_dataContainer || m_loading)
        return {};
    std::vector<int> raws =
        dim == Dim::Row ? m_dataContainer->emptyRows(start, mask, list) : m_dataContainer->emptyCols(start, mask, list);
    if (type != RangeIndexType::MODEL)
        return raws;
    std::vector<int> models;
    models.reserve(raws.size());
    for (int raw : raws) {
        // Concealed lines have no model position and are dropped, so the model list can be shorter
        // than the raw one.
        int const model = modelFromRaw(dim, raw, false);
        if (model >= 0)
            models.push_back(model);
    }
    return models;
}

std::vector<int> TableData::getEmptyRows(int start, RangeIndexType type, GetRowColMaskType mask,
                                         std::vector<int> const& cols, bool ignoreTranspose) const
{
    QReadLocker lock(&m_tableLock);
    return emptyLines(dimOf(Dim::Row, ignoreTranspose), start, type, mask, cols);
}

std::vector<int> TableData::getEmptyCols(int start, RangeIndexType type, GetRowColMaskType mask,
                                         std::vector<int> const& rows, bool ignoreTranspose) const
{
    QReadLocker lock(&m_tableLock);
    return emptyLines(dimOf(Dim::Col, ignoreTranspose), start, type, mask, rows);
}

// Finds where a jump in the given direction ends: at the edge of a filled block, at the start of
// the next one, or at the edge of the table. With rows 0 to 3 and 6 filled out of 10, going down
// from 1 stops at 3, from 3 at 6, and from 6 at 9.
Range TableData::getNextBlockLocation(Range const& cell, Direction direction) const
{
    QReadLocker lock(&m_tableLock);
    bool const vertical = direction == Direction::UP || direction == Direction::DOWN;
    int const step = (direction == Direction::UP || direction == Direction::LEFT) ? -1 : 1;
    int const pos = vertical ? cell.row : cell.col;
    int const other = vertical ? cell.col : cell.row;
    int const next = pos + step;
    Range result = cell;
    // A step past the first or last line, or a negative coordinate, returns the cell unchanged.
    if (next < 0 || other < 0)
        return result;
    // Bounds in the view's model space, so that they match the positions
    // tested (the stored counts would be off on a transposed table or one
    // with concealed lines).
    Dim const dim = dimOf(vertical ? Dim::Row : Dim::Col, false);
    int const count = rawCount(dim) - int(concealedOf(dim).size());
    if (step > 0 && next >= count)
        return result;
    // Going backwards the end is the test for p >= 0, so the upper limit is set where it cannot
    // interfere.
    int const limit = step > 0 ? count - 1 : INT_MAX;
    auto filled = [&](int p) { return vertical ? cellPopulatedLocked(p, other) : cellPopulatedLocked(other, p); };

    bool const cur = filled(pos);
    bool const nxt = filled(next);
    int p = pos + 2 * step;
    // The cell and its neighbour are alike, so the scan starts one further and looks for the first
    // change. Leaving a filled block, it steps back to the last filled cell; leaving a gap, it
    // stays on the first filled one.
    if (cur == nxt) {
        while (p >= 0 && p <= limit) {
            if (filled(p) != cur) {
                if (!filled(p))
                    p -= step;
                break;
            }
            p += step;
        }
    } else if (!cur) {
        p = next;
    } else {
        // The cell is the last of its block and a gap follows, so the scan crosses the gap to the
        // next filled cell. It may stop at limit without testing it, since limit is the answer
        // whether that cell is filled or not.
        while (p >= 0 && p < limit) {
            if (filled(p))
                break;
            p += step;
        }
    }
    // A scan that found nothing has run one step past the edge, and near the edge pos + 2 * step
    // can start there; both are brought back to the first or last line.
    p = std::clamp(p, 0, std::max(limit, 0));
    if (vertical)
        result.row = p;
    else
        result.col = p;
    return result;
}
