/*
 * Stores an analysis grid as one row-major vector of cells, each with its text, a bar fraction and
 * optional extra values reached through custom roles. The row and column counts give that vector
 * its meaning, so a resize changes both between Qt's begin and end calls. setCell() and
 * setPercentCell() announce their own change, whereas setData() writes silently and leaves the
 * announcement to notifyAllDataChanged(). Header labels and column selectability are kept apart
 * from the cells and stay put when rows are swapped.
 */
#include "analysistablemodel.h"

#include <cmath>

// Creates the extra values on the first write, so that a cell with just text or a bar carries only
// a null pointer. Readers test the pointer instead of calling this, or mere reading would
// allocate.
AnalysisTableModel::CellData::Payloads& AnalysisTableModel::CellData::writablePayloads()
{
    if (!payloads)
        payloads = std::make_unique<Payloads>();
    return *payloads;
}

AnalysisTableModel::AnalysisTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

AnalysisTableModel::~AnalysisTableModel() = default;

int AnalysisTableModel::rowCount(QModelIndex const&) const
{
    return m_rowCount;
}

int AnalysisTableModel::columnCount(QModelIndex const&) const
{
    return m_columnCount;
}

bool AnalysisTableModel::inside(int row, int column) const
{
    return row >= 0 && column >= 0 && row < m_rowCount && column < m_columnCount;
}

bool AnalysisTableModel::inside(QModelIndex const& index) const
{
    return index.isValid() && inside(index.row(), index.column());
}

QVariant AnalysisTableModel::data(QModelIndex const& index, int role) const
{
    if (!inside(index))
        return {};
    CellData const& c = cell(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
        return c.text;
    case Qt::FontRole:
        return font;
    case StatisticRole:
        return c.payloads ? c.payloads->statistic : QVariant();
    case ColumnAnalysisRole:
        return c.payloads ? c.payloads->column_analysis : QVariant();
    case PercentRole:
        // A negative fraction (or NaN) means the cell has no bar.
        if (std::isnan(c.percent) || c.percent < 0.0)
            return {};
        return c.percent;
    case PivotValueRole:
        return c.payloads ? c.payloads->pivot_value : QVariant();
    case PivotIsIntegerRole:
        return c.payloads ? c.payloads->pivot_is_integer : false;
    default:
        return {};
    }
}

bool AnalysisTableModel::setData(QModelIndex const& index, QVariant const& value, int role)
{
    if (!inside(index))
        return false;
    CellData& c = cell(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        c.text = value.toString();
        return true;
    case StatisticRole:
        c.writablePayloads().statistic = value;
        return true;
    case ColumnAnalysisRole:
        c.writablePayloads().column_analysis = value;
        return true;
    case PercentRole: {
        bool ok = false;
        // A value that is no number leaves the old fraction in place; a negative number is
        // accepted and removes the bar, as data() then returns nothing.
        double const percent = value.toDouble(&ok);
        if (!ok)
            return false;
        c.percent = percent;
        return true;
    }
    case PivotValueRole:
        c.writablePayloads().pivot_value = value;
        return true;
    case PivotIsIntegerRole:
        // A cleared flag on a cell without payloads is what it reads already.
        if (c.payloads || value.toBool())
            c.writablePayloads().pivot_is_integer = value.toBool();
        return true;
    default:
        return false;
    }
}

Qt::ItemFlags AnalysisTableModel::flags(QModelIndex const& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled;
    int const column = index.column();
    // Columns beyond the list count as selectable. This covers the time after clear(), when the
    // list is empty but the column count remains.
    if (column < 0 || std::size_t(column) >= m_selectable.size() || m_selectable[std::size_t(column)])
        result |= Qt::ItemIsSelectable;
    return result;
}

QVariant AnalysisTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    QList<QString> const& labels = orientation == Qt::Horizontal ? m_horizontalLabels : m_verticalLabels;
    // Labels inside the list are shown as they are, empty ones included;
    // only sections past its end are numbered.
    if (section >= 0 && section < labels.size())
        return labels[section];
    return QString::number(section + 1);
}

bool AnalysisTableModel::setHeaderData(int section, Qt::Orientation orientation, QVariant const& value, int role)
{
    if ((role != Qt::DisplayRole && role != Qt::EditRole) || section < 0)
        return false;
    QList<QString>& labels = orientation == Qt::Horizontal ? m_horizontalLabels : m_verticalLabels;
    // Growing the list fills the gap with empty labels, which headerData() shows as blanks:
    // labelling section 3 of an empty list turns sections 0 to 2 from "1", "2" and "3" into
    // nothing.
    if (labels.size() < section + 1)
        labels.resize(section + 1);
    labels[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

// Labels past the grid's count are ignored. On false, the sections before the failing one already
// carry their new labels.
bool AnalysisTableModel::setHeaderData(Qt::Orientation orientation, QList<QString> const& labels)
{
    int const count = orientation == Qt::Horizontal ? m_columnCount : m_rowCount;
    for (int section = 0; section < count; ++section) {
        // A list shorter than the grid leaves the remaining sections as they
        // were instead of reading past its end.
        if (section >= labels.size())
            return false;
        if (!setHeaderData(section, orientation, labels[section], Qt::DisplayRole))
            return false;
    }
    return true;
}

void AnalysisTableModel::setRowCount(int rows)
{
    rows = std::max(rows, 0);
    if (rows == m_rowCount)
        return;
    if (rows > m_rowCount) {
        beginInsertRows(QModelIndex(), m_rowCount, rows - 1);
        // Rows are added or dropped at the end of the vector, so the cells of the remaining rows
        // keep their positions.
        m_cells.resize(std::size_t(rows) * std::size_t(m_columnCount));
        m_rowCount = rows;
        endInsertRows();
    } else {
        beginRemoveRows(QModelIndex(), rows, m_rowCount - 1);
        m_cells.resize(std::size_t(rows) * std::size_t(m_columnCount));
        m_rowCount = rows;
        endRemoveRows();
    }
}

void AnalysisTableModel::setColumnCount(int columns)
{
    columns = std::max(columns, 0);
    if (columns == m_columnCount)
        return;
    bool const growing = columns > m_columnCount;
    if (growing)
        beginInsertColumns(QModelIndex(), m_columnCount, columns - 1);
    else
        beginRemoveColumns(QModelIndex(), columns, m_columnCount - 1);

    // Each row keeps its first cells; rows grow with default cells.
    std::vector<CellData> cells(std::size_t(m_rowCount) * std::size_t(columns));
    // A new width shifts the start of each row after the first: row 1 begins at slot 3 with 3
    // columns but at slot 5 with 5. The cells therefore move to a fresh vector, and m_columnCount
    // keeps the old width until they are out.
    int const kept = std::min(columns, m_columnCount);
    for (int row = 0; row < m_rowCount; ++row) {
        for (int column = 0; column < kept; ++column)
            cells[std::size_t(row) * std::size_t(columns) + column] = std::move(cell(row, column));
    }
    m_cells = std::move(cells);
    m_columnCount = columns;
    m_selectable.resize(std::size_t(columns), true);

    if (growing)
        endInsertColumns();
    else
        endRemoveColumns();
}

void AnalysisTableModel::setColumnSelectable(int column, bool selectable)
{
    if (column < 0 || column >= m_columnCount)
        return;
    // clear() empties the flags while the columns remain, so the list may be too short to index.
    if (m_selectable.size() < std::size_t(m_columnCount))
        m_selectable.resize(std::size_t(m_columnCount), true);
    m_selectable[std::size_t(column)] = selectable;
}

void AnalysisTableModel::clear()
{
    beginResetModel();
    m_cells.clear();
    m_cells.shrink_to_fit();
    // m_columnCount is left alone, so setRowCount() is enough to make room for new cells.
    m_rowCount = 0;
    m_horizontalLabels.clear();
    m_verticalLabels.clear();
    m_selectable.clear();
    endResetModel();
}

void AnalysisTableModel::swapRows(AnalysisTableModel& other)
{
    // The vectors are exchanged whole, and where a row starts follows from the column count, so
    // both grids need the same width. The check vanishes when Qt's assertions are disabled.
    Q_ASSERT(other.m_columnCount == m_columnCount);
    // Both models reset, since views of either may hold indexes to rows that are now in the other.
    beginResetModel();
    other.beginResetModel();
    m_cells.swap(other.m_cells);
    std::swap(m_rowCount, other.m_rowCount);
    other.endResetModel();
    endResetModel();
}

void AnalysisTableModel::setCell(int row, int column, QString const& text)
{
    if (!inside(row, column))
        return;
    CellData& c = cell(row, column);
    c.text = text;
    // A negative fraction means no bar; extra values written through setData() stay in the cell.
    c.percent = -1.0;
    const QModelIndex at = index(row, column);
    emit dataChanged(at, at);
}

void AnalysisTableModel::setPercentCell(int row, int column, double percent, QString const& text)
{
    if (!inside(row, column))
        return;
    CellData& c = cell(row, column);
    c.percent = percent;
    c.text = text;
    const QModelIndex at = index(row, column);
    emit dataChanged(at, at);
}

void AnalysisTableModel::notifyAllDataChanged()
{
    if (m_rowCount <= 0 || m_columnCount <= 0)
        return;
    // The empty role list tells views that any role may have changed.
    emit dataChanged(index(0, 0), index(m_rowCount - 1, m_columnCount - 1), {});
}
