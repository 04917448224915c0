#pragma once

#include <memory>

#include <QtCore/QString>
#include <QtCore/QStringList>

#include "tablemodel.h"

// Small tables for the display, range-value and cell-array tests.
namespace FilledModel {

// A temporary table whose raw rows are the given lines, cells separated by
// "|", shown at exactly its stored size.
inline std::unique_ptr<TableModel> make(QStringList const& lines)
{
    auto model = std::make_unique<TableModel>(false);
    for (int row = 0; row < lines.size(); ++row) {
        const QStringList cells = lines[row].split(QLatin1Char('|'));
        for (int col = 0; col < cells.size(); ++col)
            model->tableData.setValueRaw(row, col, cells[col], false);
    }
    model->enforceTableSize();
    return model;
}

// rows x cols cells, each holding "r<row>c<col>" of its raw position.
inline QStringList gridLines(int rows, int cols)
{
    QStringList lines;
    for (int row = 0; row < rows; ++row) {
        QStringList cells;
        for (int col = 0; col < cols; ++col)
            cells << QStringLiteral("r%1c%2").arg(row).arg(col);
        lines << cells.join(QLatin1Char('|'));
    }
    return lines;
}

inline std::unique_ptr<TableModel> grid(int rows, int cols)
{
    return make(gridLines(rows, cols));
}

// Every stored cell, row by row, cells separated by "|".
inline QStringList rawCells(TableModel const& model)
{
    QStringList lines;
    for (int row = 0; row < model.rowCountRaw(); ++row) {
        QStringList cells;
        for (int col = 0; col < model.columnCountRaw(); ++col)
            cells << model.tableData.getValueRaw(row, col).toString();
        lines << cells.join(QLatin1Char('|'));
    }
    return lines;
}

inline Range modelCell(int row, int col)
{
    return Range(row, col, RangeIndexType::MODEL);
}

inline Range line(RangeType type, int row, int col, RangeIndexType index_type = RangeIndexType::MODEL)
{
    Range range(type, index_type);
    range.row = row;
    range.col = col;
    return range;
}

} // namespace FilledModel
