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
void fuzzySearchScoreAndMatch(int& score, std::vector<int>& match, QString query, const QString& text);

// Rich text of an option: prefix, then text with every run of adjacent
// positions wrapped in the tags, then suffix. The text itself is escaped, so
// "a<b.csv" or "R&D" show as they are; prefix, suffix and tags are markup.
QString highlightOption(const QString& text, const std::vector<int>& positions, const QString& prefix,
                        const QString& suffix, const QString& open_tag, const QString& close_tag);
QString highlightOption(const QString& text, const QString& prefix, const QString& suffix);

// The opening tag of bold text in the given colour, <b style="color:#rrggbb;">.
QString getBoldColorTag(const QString& colour);

} // namespace Utilities
