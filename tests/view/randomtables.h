#pragma once

#include <algorithm>
#include <iterator>
#include <random>

#include <QtCore/QByteArray>
#include <QtCore/QStringList>

#include "rangevector.h"
#include "storedcell.h"
#include "tablemodel.h"

// Small random tables and selections for the tests that run a step two ways
// and compare what each leaves, and the stored bytes they compare.
namespace RandomTables {

// The stored bytes of every cell, raw row by raw row (the rows a filter
// conceals too), after a first line with the stored size: what two ways of
// one step must leave alike. A UTF-8 table's cell holds its text's bytes
// unless it keeps others. Each cell percent-encoded, cells joined by "|".
inline QStringList storedBytes(TableModel& model)
{
    QStringList out;
    out << QStringLiteral("%1x%2").arg(model.rowCountRaw()).arg(model.columnCountRaw());
    for (int row = 0; row < model.rowCountRaw(); ++row) {
        QStringList line;
        for (int col = 0; col < model.columnCountRaw(); ++col) {
            QVariant const value = model.tableData.getStoredValueRaw(row, col);
            QByteArray const* kept = StoredCells::bytesOf(value);
            line << QString::fromLatin1((kept ? *kept : value.toString().toUtf8()).toPercentEncoding());
        }
        out << line.join(QLatin1Char('|'));
    }
    return out;
}

// Takes two fixtures that did one step two ways through its undo, its redo
// and its undo again, and gives the first pass (0 after the step) at which
// their stored bytes or what snapshot() shows differ, with both; an empty
// text when they agree throughout.
template <typename Fixture> QString firstDifferenceOverUndoRedo(Fixture& expected, Fixture& got)
{
    for (int pass = 0; pass < 4; ++pass) {
        if (pass == 1 || pass == 3) {
            expected.view().undo();
            got.view().undo();
        } else if (pass == 2) {
            expected.view().redo();
            got.view().redo();
        }
        QStringList const want = storedBytes(expected.model()) + expected.snapshot();
        QStringList const have = storedBytes(got.model()) + got.snapshot();
        if (have != want)
            return QStringLiteral(" pass %1:\n%2\nexpected\n%3")
                .arg(pass)
                .arg(have.join(QLatin1Char('\n')), want.join(QLatin1Char('\n')));
    }
    return {};
}

// A random table of rows x cols texts, some empty, some not UTF-8 at all;
// ragged, a row in four (drawn) is shorter.
inline QByteArray table(std::mt19937& random, int rows, int cols, bool ragged)
{
    static char const* const texts[] = {"", "a", "bc", "x\xffy", "\xc3\xa9", "long text", "\xfe"};
    QByteArray csv;
    for (int row = 0; row < rows; ++row) {
        int const width = ragged && random() % 4 == 0 ? 1 + int(random() % cols) : cols;
        for (int col = 0; col < width; ++col) {
            if (col > 0)
                csv += ',';
            csv += texts[random() % std::size(texts)];
        }
        csv += '\n';
    }
    return csv;
}

// The ranges a random selection draws from.
struct SelectionShape {
    // Up to this many ranges.
    int ranges = 4;
    // A block spans up to this many rows after its first.
    int block_rows = 4;
    // Whole rows among the ranges, and blocks with a cell cut out (one in
    // two, drawn).
    bool rows_and_cuts = true;
};

// A random selection over rows x cols: single cells, whole columns, whole
// rows and blocks as shape says, the main cell in the first range. Of five
// draws (three without rows) one is a cell, one a column, one a row, the
// rest blocks.
inline RangeVector selection(std::mt19937& random, int rows, int cols, SelectionShape shape)
{
    RangeVector ranges;
    int const count = 1 + int(random() % unsigned(shape.ranges));
    for (int i = 0; i < count; ++i) {
        int const row = int(random() % unsigned(rows));
        int const col = int(random() % unsigned(cols));
        unsigned const kind = random() % (shape.rows_and_cuts ? 5U : 3U);
        if (kind == 0) {
            ranges.push_back(Range(row, col, RangeIndexType::MODEL));
        } else if (kind == 1) {
            ranges.push_back(Range(col, RangeType::COLUMN, RangeIndexType::MODEL));
        } else if (kind == 2 && shape.rows_and_cuts) {
            ranges.push_back(Range(row, RangeType::ROW, RangeIndexType::MODEL));
        } else {
            Range block(row, col, RangeIndexType::MODEL);
            block.type = RangeType::TABLE;
            block.end_row = std::min(rows - 1, row + int(random() % unsigned(shape.block_rows)));
            block.end_col = std::min(cols - 1, col + int(random() % 3));
            if (shape.rows_and_cuts && random() % 2 && block.end_row > row) {
                block.excluded_rows.push_back(row + 1);
                block.excluded_cols.push_back(col);
            }
            ranges.push_back(block);
        }
    }
    Range& first = ranges.front();
    first.has_main_cell = true;
    if (first.type == RangeType::TABLE) {
        first.main_cell_row = 0;
        first.main_cell_col = 0;
    } else if (first.type != RangeType::CELL) {
        first.main_cell_index = 0;
    }
    return ranges;
}

} // namespace RandomTables
