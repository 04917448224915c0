#pragma once

#include <cstddef>
#include <string>
#include <unordered_set>
#include <vector>

#include <QtCore/QStringView>

#include "filterdata.h"

// One filter prepared for matching many cells. The alternatives that accept
// exactly one text, whole (one condition of one literal piece that is not
// negated, as every alternative of a filter made from cell contents is), go
// into a hash set, so that a cell is looked up once however many of them
// there are; the other alternatives are walked as written, by their
// positions in the filter's parsed list. Made by the table model for one
// pass over a line, while the filter's parsed list stays as it is. Not
// shared between threads.
class FilterMatcher {
public:
    explicit FilterMatcher(FilterData const& filter);

    // Whether the text passes one of the whole-text alternatives.
    bool matchesWholeText(QStringView text) const;
    // Positions in the parsed list of the alternatives to walk, in order.
    std::vector<std::size_t> const& otherAlternatives() const { return others; }

    // A text's key: two texts have the same key exactly when one of them,
    // searched for in the other from position 0, is found there and covers
    // it, with that case sensitivity. Without it, each code unit is folded
    // as QString's case-insensitive comparison folds it: a low surrogate
    // after a high one as the code point of the pair, any other unit alone.
    static void key(QStringView text, bool case_sensitive, std::u32string& out);

private:
    std::unordered_set<std::u32string> whole;
    std::vector<std::size_t> others;
    bool caseSensitive = false;
    mutable std::u32string scratch;
};
