#include "filtermatcher.h"

#include <QtCore/QChar>

namespace {

using Piece = FilterData::ParsedFilterData;

// An alternative that a cell passes only by being its one literal text,
// case aside: the walk searches the piece from position 0, needs it found
// at 0 and needs it to end at the end of the cell. An empty piece alone
// passes only the empty cell, which the empty key stands for.
bool isWholeText(std::vector<std::vector<Piece>> const& alternative)
{
    if (alternative.size() != 1 || alternative.front().size() != 1)
        return false;
    Piece const& piece = alternative.front().front();
    return piece.type == Piece::TEXT_MATCH && !piece.negate;
}

} // namespace

FilterMatcher::FilterMatcher(FilterData const& filter)
    : caseSensitive(filter.case_sensitive)
{
    if (filter.is_regex)
        return;
    FilterData::ParsedFilter const& parsed = filter.parsed_filter;
    for (std::size_t i = 0; i < parsed.size(); ++i) {
        if (parsed[i].empty())
            continue;
        if (isWholeText(parsed[i])) {
            key(parsed[i].front().front().value1, caseSensitive, scratch);
            whole.insert(scratch);
        } else {
            others.push_back(i);
        }
    }
}

bool FilterMatcher::matchesWholeText(QStringView text) const
{
    if (whole.empty())
        return false;
    key(text, caseSensitive, scratch);
    return whole.find(scratch) != whole.end();
}

void FilterMatcher::key(QStringView text, bool case_sensitive, std::u32string& out)
{
    out.clear();
    out.reserve(std::size_t(text.size()));
    char16_t previous = 0;
    for (QChar const ch : text) {
        char16_t const unit = ch.unicode();
        if (case_sensitive) {
            out.push_back(unit);
            continue;
        }
        char32_t point = unit;
        if (QChar::isLowSurrogate(unit) && QChar::isHighSurrogate(previous))
            point = QChar::surrogateToUcs4(previous, unit);
        out.push_back(QChar::toCaseFolded(point));
        previous = unit;
    }
}
