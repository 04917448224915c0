#pragma once

#include <vector>

#include <QtCore/Qt>

#include "filterdata.h"

class TableModel;

// A move of whole shown rows (Qt::Vertical) or columns (Qt::Horizontal) as
// the model's block moves make it: the model lines `lines` land on `places`,
// and the other lines between keep their order in the places left. The move
// commands keep one to carry the filter list along with the lines. A plain
// value; GUI thread.
class LineMove {
public:
    // Both ascending and distinct, of the same size.
    LineMove(Qt::Orientation orientation, std::vector<int> lines, std::vector<int> places);
    // Every line moved by offset.
    static LineMove byOffset(Qt::Orientation orientation, std::vector<int> lines, int offset);

    // The model line where the move takes a model line.
    int newPosition(int line) const;
    // The filters with the lines they name carried along: each filter on a
    // line of this axis and, with exceptions set, the exception lists of the
    // other kind of filter, which name lines of this axis. Raw indexes; a
    // concealed line does not move, and neither does what names it.
    std::vector<FilterData> carryFilters(TableModel const& model, std::vector<FilterData> filters,
                                         bool exceptions) const;

private:
    Qt::Orientation orientation;
    std::vector<int> lines;
    std::vector<int> places;
};
