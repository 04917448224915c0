#pragma once

#include <climits>
#include <cstdint>
#include <vector>

#include <QtCore/QMetaType>
#include <QtCore/QVariant>

// The kind of place a Range names.
enum class RangeType : std::int32_t {
    CELL = 0,
    ROW = 1,    // one row, columns col..end_col
    COLUMN = 2, // one column, rows row..end_row
    TABLE = 3,  // a block; with the default extents the whole table
    INVALID = 4,
};

// The index space in which a Range counts its row and column.
enum class RangeIndexType : std::int32_t {
    RAW = 0,   // file order
    MODEL = 1, // displayed order after sorting, filtering and hiding
    USER = 2,  // raw plus the table's first-row and first-column numbering
    NONE = 4,  // not set; the table model refuses to convert it
};

// One place in a table: a cell, a row, a column or a block, optionally carrying
// the values to write there and the values it held before. A plain value: copies
// are deep, nothing owns it, and any thread may use its own copy.
class Range {
public:
    Range();
    // A cell.
    Range(int row, int col, RangeIndexType index_type);
    // ROW takes the index as its row, COLUMN as its column; every other type
    // takes it as both.
    Range(int index, RangeType type, RangeIndexType index_type);
    Range(RangeType type, RangeIndexType index_type);
    // An INVALID range made this way sits at (-1, -1); any other type at (0, 0).
    explicit Range(RangeType type);

    bool isValid() const;
    // Shifts row and col. A cell moved before the table becomes INVALID (keeping
    // its negative numbers) when invalidate_outside is set and is clamped to 0
    // otherwise; rows, columns and blocks always clamp. Extents, main-cell fields
    // and exclusions stay put.
    void moveRelative(int d_row, int d_col, bool invalidate_outside);
    // Whether this range covers other. Exclusions are not consulted.
    bool containsRange(Range const& other) const;

    RangeType type = RangeType::INVALID;
    RangeIndexType index_type = RangeIndexType::NONE;
    int row = 0;
    int col = 0;
    int end_row = INT_MAX; // last row of a COLUMN or TABLE range; INT_MAX: to the end
    int end_col = INT_MAX; // last column of a ROW or TABLE range; INT_MAX: to the end

    // Write stores: what an edit puts into the table. A CELL uses value; a ROW or
    // COLUMN uses values (element i at col + i or row + i); a TABLE uses
    // values_2d (inner vector i is row row + i, element j column col + j).
    QVariant value;
    // Previous stores, laid out like the write stores: what an undo puts back.
    QVariant prev_value;
    std::vector<QVariant> values;
    std::vector<QVariant> prev_values;
    std::vector<std::vector<QVariant>> values_2d;
    std::vector<std::vector<QVariant>> prev_values_2d;

    // A CELL: it is the selection's main cell. Any other type: it contains it.
    bool has_main_cell = false;
    int main_cell_index = -1; // ROW: the main cell's column; COLUMN: its row
    int main_cell_row = -1;   // TABLE only
    int main_cell_col = -1;   // TABLE only

    // Cells cut out of the range. A COLUMN range lists rows and a ROW range
    // columns. In a TABLE range the lists run in parallel: entry i cuts out the
    // cell (excluded_rows[i], excluded_cols[i]); a row of -1 cuts out the whole
    // column and a column of -1 the whole row.
    std::vector<int> excluded_rows;
    std::vector<int> excluded_cols;
};

Q_DECLARE_METATYPE(Range)

// The value the range carries for the cell (row, col): from the previous stores
// when previous is set, from the write stores otherwise. An index outside the
// range's list falls back to value / prev_value.
QVariant valueAt(Range const& range, int row, int col, bool previous);

// The last row (column) a range reaches in a table of `count` rows (columns):
// a CELL or ROW range its own row, a COLUMN or TABLE range its end_row clamped
// to count - 1, so that an extent past the end means "to the end". The result
// lies below the range's start when the range covers no row of the table.
int lastRowIn(Range const& range, int count);
int lastColIn(Range const& range, int count);
// Whether a TABLE range's end_row or end_col is set: whether it is a block
// rather than everything from its start on.
bool isBoundedBlock(Range const& range);

// Copies everything but the extents and the value stores from source.
void copyWithoutValues(Range& destination, Range const& source);

// Same type and, unless both are INVALID, the same row and col. Index type,
// extents, values, main cell and exclusions are deliberately ignored: a
// selection or a filter is found again by where it is, not by what it carries.
bool operator==(Range const& a, Range const& b);
bool operator!=(Range const& a, Range const& b);

// Each compares one coordinate only.
bool sortRangeRowAscending(Range const& a, Range const& b);
bool sortRangeColAscending(Range const& a, Range const& b);
bool sortRangeRowDescending(Range const& a, Range const& b);
bool sortRangeColDescending(Range const& a, Range const& b);
