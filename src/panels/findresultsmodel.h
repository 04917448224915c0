#pragma once

#include <vector>

#include <QtCore/QAbstractTableModel>
#include <QtGui/QColor>
#include <QtGui/QFont>

#include "findresult.h"

// The lines of the find-all list as a table of two columns: row 0 is the
// heading with the number of matches, row i (from 1) shows result i - 1 as
// its "r… c…:" label and its cell text. Items carry no flags, so none can be
// selected, edited or focused. Texts are made when a line is painted, so a
// list of a million results costs only the results themselves. Owned by
// FindResultsWidget; GUI thread only.
class FindResultsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    // Replaces every line; no line is chosen afterwards. A long list
    // replaced (kDisposedBeside results or more) is freed on the disposal
    // thread (BackgroundDisposal).
    void setResults(std::vector<FindResult> new_results);
    static constexpr std::size_t kDisposedBeside = 100000;
    std::vector<FindResult> const& getResults() const { return results; }
    QString headingText() const;

    // Applied to every line at once.
    void setTextColor(QColor color);
    void setFont(QFont new_font);
    // Colours the background of one result row (1 for the first result) and
    // puts the previously chosen row back to transparent; only those two rows
    // are repainted.
    void chooseRow(int row, QColor color);
    int getChosenRow() const { return chosen_row; }

    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    int columnCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;

private:
    void rowChanged(int row);

    std::vector<FindResult> results;
    QColor text_color;
    QFont font;
    // 0 while no result row is chosen.
    int chosen_row = 0;
    QColor chosen_color;
};
