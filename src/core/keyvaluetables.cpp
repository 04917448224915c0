#include "keyvaluetables.h"

#include <QtCore/QHash>

namespace Utilities {

void findHeaderRow(int& header_row, std::vector<int>& positions, std::vector<QString> const& titles, int minimum_found,
                   int rows, int columns, CellTextFunction const& text)
{
    header_row = -1;
    positions.assign(titles.size(), -1);

    // Equal titles share one entry: a cell matching it fills all their
    // positions and counts once.
    QHash<QString, int> distinct;
    std::vector<std::vector<std::size_t>> members;
    for (std::size_t t = 0; t < titles.size(); ++t) {
        auto const found = distinct.constFind(titles[t]);
        if (found != distinct.cend()) {
            members[std::size_t(*found)].push_back(t);
            continue;
        }
        distinct.insert(titles[t], int(members.size()));
        members.push_back({t});
    }
    int const needed = minimum_found < 0 ? int(titles.size()) : minimum_found;

    std::vector<int> row_positions;
    std::vector<int> seen_in_row(members.size(), -1);
    for (int row = 0; row < rows; ++row) {
        // Positions start afresh in every row, so that a title seen only
        // above the header row never lends the header row its column.
        row_positions.assign(titles.size(), -1);
        int found_in_row = 0;
        for (int column = 0; column < columns; ++column) {
            auto const found = distinct.constFind(text(row, column));
            if (found == distinct.cend())
                continue;
            const std::size_t id = std::size_t(*found);
            for (std::size_t t : members[id])
                row_positions[t] = column;
            if (seen_in_row[id] != row) {
                seen_in_row[id] = row;
                ++found_in_row;
            }
        }
        if (found_in_row >= needed) {
            header_row = row;
            positions = std::move(row_positions);
            return;
        }
    }
}

} // namespace Utilities
