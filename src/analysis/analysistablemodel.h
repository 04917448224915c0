#pragma once

#include <memory>
#include <vector>

#include <QtCore/QAbstractTableModel>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtGui/QFont>

// The result grid of the analysis panels and the pivot tables: a small
// in-memory table of text cells with header labels. Besides its text a cell
// carries hidden payloads under the user roles (a statistics record, a
// column-analysis record, a bar fraction, a pivot number and its whole-number
// flag), so that a panel can render its texts again without recomputing.
// The user never edits it; the panel that owns it fills it. Writes through
// setData are not announced: a panel that writes many cells calls
// notifyAllDataChanged() once afterwards. GUI thread only.
class AnalysisTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // The roles of the hidden payloads.
    static constexpr int StatisticRole = Qt::UserRole;
    static constexpr int ColumnAnalysisRole = Qt::UserRole + 1;
    static constexpr int PercentRole = Qt::UserRole + 2;
    static constexpr int PivotValueRole = Qt::UserRole + 3;
    static constexpr int PivotIsIntegerRole = Qt::UserRole + 4;

    // One cell. The three variant payloads and the pivot flag live in a
    // block of their own that exists only once one of them is written, so
    // that a grid of a million rows of plain texts and bars (the unique
    // values of a column) stays small: 40 bytes a cell.
    struct CellData {
        struct Payloads {
            QVariant statistic;
            QVariant column_analysis;
            QVariant pivot_value;
            bool pivot_is_integer = false;
        };

        QString text;
        std::unique_ptr<Payloads> payloads;
        double percent = -1.0; // fraction of the cell's width; negative: no bar

        Payloads& writablePayloads();
    };

    explicit AnalysisTableModel(QObject* parent = nullptr);
    ~AnalysisTableModel() override;

    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    int columnCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    bool setData(QModelIndex const& index, QVariant const& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, QVariant const& value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;

    // Sets the label of every section of the orientation, from 0 to the row
    // or column count; the list must hold at least that many labels.
    bool setHeaderData(Qt::Orientation orientation, QList<QString> const& labels);

    void setRowCount(int rows);
    void setColumnCount(int columns);
    void setColumnSelectable(int column, bool selectable);
    // Drops every row, label and selectable flag; the column count stays.
    void clear();
    // Exchanges the rows (cells and row count) with other's, a grid of as
    // many columns, as one reset of each; labels and flags stay. A panel
    // builds its new grid aside and swaps it in, so that the grid it shows
    // stays whole while the new one is made.
    void swapRows(AnalysisTableModel& other);
    // Each sets one cell inside the grid and announces it; outside, nothing.
    void setCell(int row, int column, QString const& text);
    void setPercentCell(int row, int column, double percent, QString const& text);
    void notifyAllDataChanged();

    // The font of every cell; the owning panel sets it.
    QFont font;

private:
    bool inside(int row, int column) const;
    bool inside(QModelIndex const& index) const;
    CellData& cell(int row, int column) { return m_cells[std::size_t(row) * std::size_t(m_columnCount) + column]; }
    CellData const& cell(int row, int column) const
    {
        return m_cells[std::size_t(row) * std::size_t(m_columnCount) + column];
    }

    // Row after row, m_columnCount cells each.
    std::vector<CellData> m_cells;
    QList<QString> m_horizontalLabels;
    QList<QString> m_verticalLabels;
    int m_rowCount = 0;
    int m_columnCount = 0;
    // One flag per column from column 0; a column past the end is selectable.
    std::vector<bool> m_selectable;
};
