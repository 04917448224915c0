#pragma once

#include <QtCore/QString>

#include <vector>

// Fuzzy matching of a typed query against option texts, as the launcher and
// the preference pages rank and filter their lists on every keystroke, and
// the rich-text markup of the matched characters.
// Pure functions; any thread may call them.
namespace Utilities {

// Scores text against query, spaces ignored on both sides and letter case
// ignored. On a match score is 0 or more (60 per query character, less for
// gaps) and match holds the matched positions in text, ascending. Without a
// match score is -1 and match is empty.
void fuzzySearchScoreAndMatch(int& score, std::vector<int>& match, QString query, QString const& text);

// Rich text of an option: prefix, then text with every run of adjacent
// positions wrapped in the tags, then suffix. The text itself is escaped, so
// "a<b.csv" or "R&D" show as they are; prefix, suffix and tags are markup.
QString highlightOption(QString const& text, std::vector<int> const& positions, QString const& prefix,
                        QString const& suffix, QString const& open_tag, QString const& close_tag);
QString highlightOption(QString const& text, QString const& prefix, QString const& suffix);

// The opening tag of bold text in the given colour, <b style="color:#rrggbb;">.
QString getBoldColorTag(QString const& colour);

} // namespace Utilities
