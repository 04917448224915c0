#pragma once

#include <QtCore/QReadLocker>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <string>
#include <string_view>

#include "rangevector.h"
#include "tablemodel.h"

// Helpers shared by the table-model test programs.
//
// Selections are written in a short notation, one range per word, model
// indexes:
//   c2.3   cell (2, 3)          r4.3   row 4 from column 3
//   k1.5   column 5 from row 1  t0.0   block from (0, 0)
// with an optional end: t1.2-3.4 the block rows 1-3 x columns 2-4, r4.3-6
// row 4 columns 3-6, k1.5-2 column 5 rows 1-2; followed by exclusions /r3 (row), /c3 (column), /x3.4 (one cell of a
// block) and a main-cell mark: "*" on a cell, "*2" on a line (offset), "*1.2" on a block (row and column offsets).
namespace ModelTest {

inline Range parseRange(QString const& word)
{
    Range r;
    r.index_type = RangeIndexType::MODEL;
    switch (word.at(0).toLatin1()) {
    case 'c':
        r.type = RangeType::CELL;
        break;
    case 'r':
        r.type = RangeType::ROW;
        break;
    case 'k':
        r.type = RangeType::COLUMN;
        break;
    case 't':
        r.type = RangeType::TABLE;
        break;
    default:
        r.type = RangeType::INVALID;
        break;
    }
    QString rest = word.mid(1);
    QString mark;
    const qsizetype star = rest.indexOf(QLatin1Char('*'));
    if (star >= 0) {
        mark = rest.mid(star + 1);
        rest = rest.left(star);
        r.has_main_cell = true;
    }
    const QStringList parts = rest.split(QLatin1Char('/'));
    const QStringList bounds = parts.at(0).split(QLatin1Char('-'));
    const QStringList start = bounds.at(0).split(QLatin1Char('.'));
    r.row = start.at(0).toInt();
    r.col = start.at(1).toInt();
    if (bounds.size() > 1) {
        const QStringList end = bounds.at(1).split(QLatin1Char('.'));
        if (r.type == RangeType::TABLE) {
            r.end_row = end.at(0).toInt();
            r.end_col = end.at(1).toInt();
        } else if (r.type == RangeType::ROW) {
            r.end_col = end.at(0).toInt();
        } else if (r.type == RangeType::COLUMN) {
            r.end_row = end.at(0).toInt();
        }
    }
    for (qsizetype i = 1; i < parts.size(); ++i) {
        QString const& e = parts.at(i);
        const QString number = e.mid(1);
        if (e.startsWith(QLatin1Char('x'))) {
            const QStringList cell = number.split(QLatin1Char('.'));
            r.excluded_rows.push_back(cell.at(0).toInt());
            r.excluded_cols.push_back(cell.at(1).toInt());
        } else if (r.type == RangeType::TABLE) {
            r.excluded_rows.push_back(e.startsWith(QLatin1Char('r')) ? number.toInt() : -1);
            r.excluded_cols.push_back(e.startsWith(QLatin1Char('c')) ? number.toInt() : -1);
        } else if (e.startsWith(QLatin1Char('r'))) {
            r.excluded_rows.push_back(number.toInt());
        } else {
            r.excluded_cols.push_back(number.toInt());
        }
    }
    if (!mark.isEmpty()) {
        const QStringList offsets = mark.split(QLatin1Char('.'));
        if (r.type == RangeType::TABLE) {
            r.main_cell_row = offsets.at(0).toInt();
            r.main_cell_col = offsets.at(1).toInt();
        } else {
            r.main_cell_index = offsets.at(0).toInt();
        }
    }
    return r;
}

inline RangeVector parseRanges(QString const& text)
{
    RangeVector out;
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString const& w : words)
        out.push_back(parseRange(w));
    return out;
}

inline QString formatRange(Range const& r)
{
    static char const letters[] = {'c', 'r', 'k', 't', '?'};
    QString out = QString(QLatin1Char(letters[int(r.type)])) + QStringLiteral("%1.%2").arg(r.row).arg(r.col);
    if (r.type == RangeType::TABLE && (r.end_row != INT_MAX || r.end_col != INT_MAX))
        out += QStringLiteral("-%1.%2").arg(r.end_row).arg(r.end_col);
    else if (r.type == RangeType::ROW && r.end_col != INT_MAX)
        out += QStringLiteral("-%1").arg(r.end_col);
    else if (r.type == RangeType::COLUMN && r.end_row != INT_MAX)
        out += QStringLiteral("-%1").arg(r.end_row);
    if (r.type == RangeType::TABLE) {
        for (std::size_t i = 0; i < r.excluded_rows.size() && i < r.excluded_cols.size(); ++i) {
            int const er = r.excluded_rows[i];
            int const ec = r.excluded_cols[i];
            if (ec == -1)
                out += QStringLiteral("/r%1").arg(er);
            else if (er == -1)
                out += QStringLiteral("/c%1").arg(ec);
            else
                out += QStringLiteral("/x%1.%2").arg(er).arg(ec);
        }
    } else {
        for (int er : r.excluded_rows)
            out += QStringLiteral("/r%1").arg(er);
        for (int ec : r.excluded_cols)
            out += QStringLiteral("/c%1").arg(ec);
    }
    if (r.has_main_cell) {
        out += QLatin1Char('*');
        if (r.type == RangeType::ROW || r.type == RangeType::COLUMN)
            out += QString::number(r.main_cell_index);
        else if (r.type == RangeType::TABLE)
            out += QStringLiteral("%1.%2").arg(r.main_cell_row).arg(r.main_cell_col);
    }
    return out;
}

inline QString formatRanges(RangeVector const& ranges)
{
    QStringList words;
    for (Range const& r : ranges)
        words << formatRange(r);
    return words.join(QLatin1Char(' '));
}

// Fills model cell (r, c) of the first `rows` x `cols` cells with "r<r>c<c>".
inline void fill(TableModel& model, int rows, int cols)
{
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c)
            model.tableData.setValueRaw(r, c, QStringLiteral("r%1c%2").arg(r).arg(c), false);
    }
}

// The texts of model column 0, top to bottom, over the stored rows.
inline QStringList column0(TableModel& model)
{
    QStringList out;
    for (int r = 0; r < model.rowCountModel(); ++r)
        out << model.tableData.getValueModel(r, 0).toString();
    return out;
}

// The raw indexes of the rows that filters or hiding conceal.
inline std::vector<int> concealedRows(TableModel const& model)
{
    std::vector<int> rows;
    model.tableData.getConcealedRowsRaw(rows, false);
    return rows;
}

// A filter on the raw row or column `index` with its expression compiled.
inline FilterData makeFilter(RangeType type, int index, QString const& text)
{
    FilterData filter;
    filter.range = Range(index, type, RangeIndexType::RAW);
    filter.filter_string = text;
    filter.convertFilterStrToRegexList();
    return filter;
}

// Each shown cell as its first byte and its length in bytes, "|" between
// cells, a line per model row: for comparisons of tables whose long texts
// would be costly to read whole and to print.
inline QStringList cellLengths(TableModel const& model)
{
    TableData const& table = model.tableData;
    QReadLocker lock(&table.tableLock());
    QStringList lines;
    std::string scratch;
    for (int row = 0; row < table.numModelRowsLocked(); ++row) {
        QStringList cells;
        for (int col = 0; col < table.numModelColsLocked(); ++col) {
            std::string_view const bytes = table.getBytesModelLocked(row, col, scratch);
            cells << QStringLiteral("%1:%2")
                         .arg(QString::fromLatin1(bytes.data(), bytes.empty() ? 0 : 1))
                         .arg(bytes.size());
        }
        lines << cells.join(QLatin1Char('|'));
    }
    return lines;
}

} // namespace ModelTest
