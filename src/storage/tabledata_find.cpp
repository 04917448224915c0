// Find and replace over the stored cells. Nothing here writes to the table:
// replacements come back as texts for the model to apply.
#include "tabledata.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <limits>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <QtCore/QReadLocker>

#include "blockexclusions.h"
#include "cellbytes.h"
#include "editabledatacontainer.h"
#include "heaptrim.h"
#include "memoryguard.h"
#include "readonlydatacontainer.h"
#include "recordcomparators.h"

namespace {

Qt::CaseSensitivity caseOf(FindReplaceQuery const& query)
{
    return query.case_sensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

// The raw indexes of an axis that are not concealed, ascending: entry k is
// the raw index of model index k.
std::vector<int> visibleIndexes(int count, std::vector<int> const& concealed)
{
    std::vector<int> visible;
    visible.reserve(std::size_t(std::max(0, count - int(concealed.size()))));
    auto next = concealed.begin();
    for (int i = 0; i < count; ++i) {
        while (next != concealed.end() && *next < i)
            ++next;
        if (next != concealed.end() && *next == i)
            continue;
        visible.push_back(i);
    }
    return visible;
}

bool contains(std::vector<int> const& sorted, int value)
{
    return std::binary_search(sorted.begin(), sorted.end(), value);
}

// Passes over cells that cannot hold the find text without decoding them:
// outside expressions every match contains the find text itself. Exact for
// UTF-8 and ISO 8859-1 cells; inactive (everything may match) otherwise.
class ByteFilter {
public:
    ByteFilter(FindReplaceQuery const& query, EncodingType encoding)
    {
        QString const& find = query.find_text;
        bool const asciiBytes = encoding == EncodingType::UTF_8 || encoding == EncodingType::ISO_8859_1;
        if (query.regex || find.isEmpty() || !asciiBytes)
            return;
        m_caseSensitive = query.case_sensitive;
        if (m_caseSensitive) {
            // An invalid sequence in a cell decodes to U+FFFD: such a find
            // text can match bytes that do not hold it.
            if (encoding == EncodingType::UTF_8 && !find.contains(QChar(0xFFFD))) {
                m_needle = find.toUtf8().toStdString();
                m_active = true;
            } else if (encoding == EncodingType::ISO_8859_1
                       && std::all_of(find.begin(), find.end(), [](QChar c) { return c.unicode() < 256; })) {
                m_needle = find.toLatin1().toStdString();
                m_active = true;
            }
            return;
        }
        // Ignoring case, only ASCII texts compare byte by byte.
        if (std::any_of(find.begin(), find.end(), [](QChar c) { return c.unicode() >= 0x80; }))
            return;
        for (QChar c : find)
            m_needle.push_back(char(c.toLower().unicode()));
        m_active = true;
    }

    bool mayMatch(std::string_view cell) const
    {
        if (!m_active)
            return true;
        // A match takes at least as many UTF-16 code units as the find text
        // has bytes, and a cell decodes to no more units than it has bytes.
        if (cell.size() < m_needle.size())
            return false;
        if (m_caseSensitive)
            return cell.find(m_needle) != std::string_view::npos;
        if (std::any_of(cell.begin(), cell.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
            return true;
        auto const lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c; };
        std::size_t const m = m_needle.size();
        for (std::size_t i = 0; i + m <= cell.size(); ++i) {
            std::size_t k = 0;
            while (k < m && lower(cell[i + k]) == m_needle[k])
                ++k;
            if (k == m)
                return true;
        }
        return false;
    }

private:
    std::string m_needle;
    bool m_caseSensitive = false;
    bool m_active = false;
};

// A find step's view of a cell's bytes before it decodes them: over a large
// table most cells cannot hold the find text, and only the others are
// decoded. Without an editable, untransposed container every cell may match.
class CellBytePrefilter {
public:
    CellBytePrefilter(EditableDataContainer const* editable, FindReplaceQuery const& query, EncodingType encoding)
        : m_editable(editable)
        , m_filter(query, encoding)
    {
    }

    // Raw row and column.
    bool mayMatch(int row, int col) const
    {
        if (!m_editable)
            return true;
        if (row >= m_editable->numStoredRows())
            return m_filter.mayMatch(std::string_view());
        return m_filter.mayMatch(m_editable->storedRow(row).cellOrEmpty(col));
    }

private:
    EditableDataContainer const* m_editable;
    ByteFilter m_filter;
};

} // namespace

// ---------------------------------------------------------------- matching

bool TableData::isWordDelimiter(QChar c) const
{
    char16_t const u = c.unicode();
    if (u < m_wordDelimiterLookup.size())
        return m_wordDelimiterLookup[u];
    return m_wordDelimiters.contains(c);
}

namespace {

QString patternOf(FindReplaceQuery const& query)
{
    // The anchors wrap the user's pattern as one group, so that an
    // alternation such as "a|b" is anchored as a whole and not per branch.
    if (query.whole_cell)
        return QStringLiteral("^(?:") + query.find_text + QStringLiteral(")$");
    if (query.whole_word)
        return QStringLiteral("\\b(?:") + query.find_text + QStringLiteral(")\\b");
    return query.find_text;
}

QRegularExpression expressionOf(QString const& pattern, FindReplaceQuery const& query, bool& valid)
{
    QRegularExpression regex(pattern);
    valid = regex.isValid();
    if (valid && !query.case_sensitive)
        regex.setPatternOptions(QRegularExpression::CaseInsensitiveOption);
    // Compiled now, once, rather than lazily by the first of many cells.
    regex.optimize();
    return regex;
}

// The expression of one search, built for it on the thread that runs it.
class SearchExpression {
public:
    explicit SearchExpression(FindReplaceQuery const& query)
    {
        if (query.regex && !query.find_text.isEmpty())
            m_regex = expressionOf(patternOf(query), query, m_valid);
    }
    QRegularExpression const* get() const { return m_valid ? &m_regex : nullptr; }

private:
    QRegularExpression m_regex;
    bool m_valid = false;
};

// Asks a search's report now and then whether to go on, telling it the part
// done; once told to stop, it stays stopped and marks the search incomplete.
class ProgressCheck {
public:
    ProgressCheck(TableData::FindReport const* report, bool* completed, long long total)
        : m_report(report && *report ? report : nullptr)
        , m_completed(completed)
        , m_total(std::max<long long>(total, 1))
    {
    }

    // The part done is known (0 to 1): asks at once; false: stop.
    bool at(float done)
    {
        if (!m_report || m_stopped)
            return !m_stopped;
        if (!(*m_report)(std::min(done, 1.0f))) {
            m_stopped = true;
            if (m_completed)
                *m_completed = false;
        }
        return !m_stopped;
    }

    // A row (or a cell, as the caller counts) begins; false: stop.
    bool row()
    {
        if (!m_report)
            return true;
        if (m_stopped)
            return false;
        if (++m_done % kStepsPerAsk != 0)
            return true;
        if (!(*m_report)(float(std::min(m_done, m_total)) / float(m_total))) {
            m_stopped = true;
            if (m_completed)
                *m_completed = false;
        }
        return !m_stopped;
    }

private:
    static constexpr long long kStepsPerAsk = 64;
    TableData::FindReport const* m_report;
    bool* m_completed;
    long long m_total;
    long long m_done = 0;
    bool m_stopped = false;
};

} // namespace

QRegularExpression const& TableData::getOrCreateRegex(FindReplaceQuery const& query, bool& valid) const
{
    if (!m_regexBuilt || query != m_cachedQuery) {
        m_cachedQuery = query;
        m_cachedPattern = patternOf(query);
        m_cachedRegex = expressionOf(m_cachedPattern, query, m_regexValid);
        m_regexBuilt = true;
    }
    valid = m_regexValid;
    return m_cachedRegex;
}

bool TableData::determineMatchInternal(FindReplaceQuery const& query, QString const& text,
                                       std::vector<int>* positions) const
{
    if (query.regex && !query.find_text.isEmpty()) {
        bool valid = false;
        QRegularExpression const& regex = getOrCreateRegex(query, valid);
        return matchText(query, valid ? &regex : nullptr, text, positions);
    }
    return matchText(query, nullptr, text, positions);
}

bool TableData::matchText(FindReplaceQuery const& query, QRegularExpression const* regex, QString const& text,
                          std::vector<int>* positions) const
{
    if (positions)
        positions->clear();
    QString const& find = query.find_text;
    if (find.isEmpty()) {
        if (!text.isEmpty())
            return false;
        if (positions)
            positions->push_back(0);
        return true;
    }

    if (query.regex) {
        if (!regex)
            return false;
        QRegularExpressionMatch const match = regex->match(text);
        if (!match.hasMatch())
            return false;
        if (positions) {
            for (int group = 0; group <= regex->captureCount(); ++group) {
                qsizetype start = match.capturedStart(group);
                if (start < 0)
                    break;
                // A whole-word match may begin on the space before its word.
                if (query.whole_word && start < text.size() && text.at(start) == QLatin1Char(' '))
                    ++start;
                positions->push_back(int(start));
            }
        }
        return true;
    }

    Qt::CaseSensitivity const cs = caseOf(query);
    if (query.whole_cell) {
        if (text.size() != find.size() || text.compare(find, cs) != 0)
            return false;
        if (positions)
            positions->push_back(0);
        return true;
    }

    // Whether the character at `at` ends a word; outside the text counts.
    auto edge = [&](qsizetype at) { return at < 0 || at >= text.size() || isWordDelimiter(text.at(at)); };
    bool found = false;
    for (qsizetype at = text.indexOf(find, 0, cs); at >= 0; at = text.indexOf(find, at + find.size(), cs)) {
        // The search resumes after every occurrence, a whole word or not, so
        // occurrences never overlap.
        if (query.whole_word && !(edge(at - 1) && edge(at + find.size())))
            continue;
        if (!positions)
            return true;
        positions->push_back(int(at));
        found = true;
    }
    return found;
}

bool TableData::determineMatch(FindReplaceQuery query, QString text) const
{
    return determineMatchInternal(query, text, nullptr);
}

bool TableData::determineMatch(FindReplaceQuery query, QString text, std::vector<int>& positions) const
{
    return determineMatchInternal(query, text, &positions);
}

bool TableData::determineMatch(FindReplaceQuery query, int modelRow, int modelCol) const
{
    QReadLocker lock(&m_tableLock);
    return determineMatchInternal(query, valueModelLocked(modelRow, modelCol).toString(), nullptr);
}

bool TableData::determineMatch(FindReplaceQuery query, int modelRow, int modelCol, std::vector<int>& positions) const
{
    QReadLocker lock(&m_tableLock);
    return determineMatchInternal(query, valueModelLocked(modelRow, modelCol).toString(), &positions);
}

// ---------------------------------------------------------------- replacing

bool TableData::replaceText(FindReplaceQuery const& query, QString& text, std::vector<int> const& positions,
                            bool all) const
{
    if (query.find_text.isEmpty()) {
        // An empty find text matches empty cells only; each becomes the
        // replace text, whatever the mode.
        if (text.isEmpty())
            text = query.replace_text;
        return true;
    }
    if (query.regex) {
        bool valid = false;
        QRegularExpression const& regex = getOrCreateRegex(query, valid);
        if (!valid)
            return false;
        text.replace(regex, query.replace_text);
        return true;
    }
    qsizetype const length = query.find_text.size();
    if (all) {
        // Last to first, so that the earlier offsets stay valid.
        for (auto it = positions.rbegin(); it != positions.rend(); ++it)
            text.replace(*it, length, query.replace_text);
    } else if (!positions.empty()) {
        text.replace(positions.front(), length, query.replace_text);
    }
    return true;
}

std::function<QString(QString const&)> TableData::replacerOf(FindReplaceQuery const& query) const
{
    auto const expression = std::make_shared<SearchExpression>(query);
    return [this, query, expression](QString const& text) {
        std::vector<int> positions;
        QRegularExpression const* regex = expression->get();
        if (!matchText(query, regex, text, &positions))
            return text;
        QString replaced = text;
        if (query.regex && !query.find_text.isEmpty()) {
            if (!regex)
                return text;
            replaced.replace(*regex, query.replace_text);
        } else if (!replaceText(query, replaced, positions, true)) {
            return text;
        }
        return replaced;
    };
}

Range TableData::replace(FindReplaceQuery query, Range cell, std::vector<int> positions, bool all)
{
    if (cell == Range())
        return Range();
    cell.prev_value = cell.value;
    QString text = cell.value.toString();
    if (!replaceText(query, text, positions, all))
        return Range();
    cell.value = text;
    return cell;
}

Range TableData::replaceNextMatch(FindReplaceQuery query, Range start, bool includeStart)
{
    std::vector<int> positions;
    Range const match = findNextMatch(query, start, includeStart, positions);
    return replace(query, match, positions, false);
}

Range TableData::replacePrevMatch(FindReplaceQuery query, Range start, bool includeStart)
{
    std::vector<int> positions;
    Range const match = findPrevMatch(query, start, includeStart, positions);
    return replace(query, match, positions, false);
}

Range TableData::replaceNextMatch(FindReplaceQuery query, Range start, bool includeStart, RangeVector& selection)
{
    std::vector<int> positions;
    Range const match = findNextMatch(query, start, includeStart, positions, selection);
    return replace(query, match, positions, false);
}

Range TableData::replacePrevMatch(FindReplaceQuery query, Range start, bool includeStart, RangeVector& selection)
{
    std::vector<int> positions;
    Range const match = findPrevMatch(query, start, includeStart, positions, selection);
    return replace(query, match, positions, false);
}

// ---------------------------------------------------------------- reading cells

QString TableData::cellTextLocked(int row, int col) const
{
    if (!m_dataContainer || m_loading || row < 0 || col < 0)
        return QString();
    if (m_transposed)
        std::swap(row, col);
    if (m_dataContainerType != DataContainerType::READ_ONLY) {
        // Straight from the stored row: no copy of the cell's bytes.
        auto const* editable = static_cast<EditableDataContainer const*>(m_dataContainer);
        if (row >= editable->numStoredRows())
            return QString();
        return Utilities::cellBytesToQString(editable->storedRow(row).cellOrEmpty(col), m_encoding, m_codec);
    }
    return decodeCell(m_dataContainer->getValue(row, col, false));
}

Range TableData::matchRange(int row, int col, QString const& text) const
{
    Range cell(row, col, RangeIndexType::RAW);
    cell.value = text;
    return cell;
}

int TableData::startColumnLocked(int row, int col) const
{
    // A transposed row is a stored column, whose last filled cell is not
    // known without reading it all: the presented row's last column stands
    // in for it.
    int const last = m_transposed ? rawCount(dimOf(Dim::Col, false)) - 1 : m_dataContainer->numColsInRow(row) - 1;
    return std::min(col, last);
}

int TableData::entryColumnLocked(int row) const
{
    if (m_transposed)
        return rawCount(dimOf(Dim::Col, false)) - 1;
    return m_dataContainer->numColsInRow(row) - 1;
}

// ---------------------------------------------------------------- whole table

Range TableData::findNextLocked(FindReplaceQuery const& query, Range const& start, bool includeStart,
                                std::vector<int>& positions, FindReport const* report, bool* completed) const
{
    positions.clear();
    if (completed)
        *completed = true;
    if (blockReadsApply() && !query.find_text.isEmpty())
        return findBlocksLocked(query, start, includeStart, true, positions, nullptr, report, completed);
    Dim const rowDim = dimOf(Dim::Row, false);
    Dim const colDim = dimOf(Dim::Col, false);
    int const rawRows = rawCount(rowDim);
    if (query.find_text.isEmpty() || !m_dataContainer || m_loading || rawRows == 0)
        return Range();
    std::vector<int> const rawCols = visibleIndexes(rawCount(colDim), concealedOf(colDim));
    int const modelRows = rawRows - int(concealedOf(rowDim).size());
    int const modelCols = int(rawCols.size());
    if (modelRows <= 0 || modelCols <= 0)
        return Range();

    Range found;
    // Stored rows read as bytes, unless the table is read-only or transposed.
    CellBytePrefilter const prefilter(m_transposed || m_dataContainerType == DataContainerType::READ_ONLY
                                          ? nullptr
                                          : static_cast<EditableDataContainer const*>(m_dataContainer),
                                      query, m_encoding);
    SearchExpression const expression(query);
    ProgressCheck check(report, completed, modelRows);
    auto test = [&](int modelRow, int from, int to) {
        if (!check.row())
            return true;
        int const row = rawFromModel(rowDim, modelRow);
        for (int mc = std::max(from, 0); mc < to; ++mc) {
            if (!prefilter.mayMatch(row, rawCols[std::size_t(mc)]))
                continue;
            QString const text = cellTextLocked(row, rawCols[std::size_t(mc)]);
            if (matchText(query, expression.get(), text, &positions)) {
                found = matchRange(row, rawCols[std::size_t(mc)], text);
                return true;
            }
        }
        return false;
    };

    if (start.row < 0 || start.row >= rawRows) {
        // From past the end (or before the start) the whole table is
        // searched once from its first visible cell.
        for (int mr = 0; mr < modelRows; ++mr) {
            if (test(mr, 0, modelCols))
                return found;
        }
        positions.clear();
        return Range();
    }

    int const col = startColumnLocked(start.row, start.col);
    int const sr = modelFromRaw(rowDim, start.row, true);
    // -1: before the first column (a row with no cells).
    int const sc = col < 0 ? -1 : std::min(modelFromRaw(colDim, col, true), modelCols - 1);
    if (includeStart && sc >= 0 && test(sr, sc, sc + 1))
        return found;
    if (test(sr, sc + 1, modelCols))
        return found;
    for (int mr = sr + 1; mr < modelRows; ++mr) {
        if (test(mr, 0, modelCols))
            return found;
    }
    // Wrapped: on to the start cell, not past it.
    for (int mr = 0; mr < sr; ++mr) {
        if (test(mr, 0, modelCols))
            return found;
    }
    if (test(sr, 0, sc))
        return found;
    positions.clear();
    return Range();
}

Range TableData::findPrevLocked(FindReplaceQuery const& query, Range const& start, bool includeStart,
                                std::vector<int>& positions, FindReport const* report, bool* completed) const
{
    positions.clear();
    if (completed)
        *completed = true;
    if (blockReadsApply() && !query.find_text.isEmpty())
        return findBlocksLocked(query, start, includeStart, false, positions, nullptr, report, completed);
    Dim const rowDim = dimOf(Dim::Row, false);
    Dim const colDim = dimOf(Dim::Col, false);
    int const rawRows = rawCount(rowDim);
    if (query.find_text.isEmpty() || !m_dataContainer || m_loading || rawRows == 0)
        return Range();
    std::vector<int> const rawCols = visibleIndexes(rawCount(colDim), concealedOf(colDim));
    int const modelRows = rawRows - int(concealedOf(rowDim).size());
    int const modelCols = int(rawCols.size());
    if (modelRows <= 0 || modelCols <= 0)
        return Range();

    Range found;
    // Stored rows read as bytes, unless the table is read-only or transposed.
    CellBytePrefilter const prefilter(m_transposed || m_dataContainerType == DataContainerType::READ_ONLY
                                          ? nullptr
                                          : static_cast<EditableDataContainer const*>(m_dataContainer),
                                      query, m_encoding);
    SearchExpression const expression(query);
    ProgressCheck check(report, completed, modelRows);
    // Tests the cells of a model row from column `from` down to `to`.
    auto test = [&](int modelRow, int from, int to) {
        if (!check.row())
            return true;
        int const row = rawFromModel(rowDim, modelRow);
        for (int mc = std::min(from, modelCols - 1); mc >= std::max(to, 0); --mc) {
            if (!prefilter.mayMatch(row, rawCols[std::size_t(mc)]))
                continue;
            QString const text = cellTextLocked(row, rawCols[std::size_t(mc)]);
            if (matchText(query, expression.get(), text, &positions)) {
                found = matchRange(row, rawCols[std::size_t(mc)], text);
                return true;
            }
        }
        return false;
    };
    // The model column a row is entered at going backwards: its last filled
    // cell, so that trailing empty cells are not read; -1 for a row without.
    auto entry = [&](int modelRow) {
        int const col = entryColumnLocked(rawFromModel(rowDim, modelRow));
        return col < 0 ? -1 : std::min(modelFromRaw(colDim, col, true), modelCols - 1);
    };

    if (start.row < 0 || start.row >= rawRows) {
        for (int mr = modelRows - 1; mr >= 0; --mr) {
            if (test(mr, entry(mr), 0))
                return found;
        }
        positions.clear();
        return Range();
    }

    int const col = startColumnLocked(start.row, start.col);
    int const sr = modelFromRaw(rowDim, start.row, true);
    int const sc = col < 0 ? -1 : std::min(modelFromRaw(colDim, col, true), modelCols - 1);
    if (includeStart && sc >= 0 && test(sr, sc, sc))
        return found;
    if (test(sr, sc - 1, 0))
        return found;
    for (int mr = sr - 1; mr >= 0; --mr) {
        if (test(mr, entry(mr), 0))
            return found;
    }
    // Wrapped: from the last row back to the start cell, not past it.
    for (int mr = modelRows - 1; mr > sr; --mr) {
        if (test(mr, entry(mr), 0))
            return found;
    }
    if (test(sr, entry(sr), sc + 1))
        return found;
    positions.clear();
    return Range();
}

Range TableData::findNextMatch(FindReplaceQuery query, Range start, bool includeStart,
                               std::vector<int>& positions) const
{
    QReadLocker lock(&m_tableLock);
    return findNextLocked(query, start, includeStart, positions);
}

Range TableData::findNextMatch(FindReplaceQuery query, Range start, bool includeStart) const
{
    std::vector<int> positions;
    return findNextMatch(query, start, includeStart, positions);
}

Range TableData::findPrevMatch(FindReplaceQuery query, Range start, bool includeStart,
                               std::vector<int>& positions) const
{
    QReadLocker lock(&m_tableLock);
    return findPrevLocked(query, start, includeStart, positions);
}

Range TableData::findPrevMatch(FindReplaceQuery query, Range start, bool includeStart) const
{
    std::vector<int> positions;
    return findPrevMatch(query, start, includeStart, positions);
}

// ---------------------------------------------------------------- selections without a list

// The cells of a selection as cellSequence lists them (a cell, a row's shown
// columns, a column's shown rows, a block's shown cells; less the cells each
// range cuts out of itself),
// answered from the ranges themselves: a whole column of millions of rows
// costs a few numbers, not a list of its cells. Built and used under the
// table's read lock, raw places as the table is presented.
class TableData::SelectionCells {
public:
    SelectionCells(RangeVector const& selection, int rows, int cols, std::vector<int> const& concealedRows,
                   std::vector<int> const& concealedCols)
        : m_rows(rows)
        , m_cols(cols)
        , m_concealedRows(concealedRows)
        , m_concealedCols(concealedCols)
    {
        for (Range const& range : selection) {
            switch (range.type) {
            case RangeType::CELL:
                m_cells.emplace_back(range.row, range.col);
                note(range.row, range.row, range.col, range.col, false, false);
                break;
            case RangeType::ROW: {
                Line const line {range.row, std::max(range.col, 0), lastColIn(range, cols), cutOf(range)};
                if (note(line.at, line.at, line.first, line.last, false, true, range.type, line.cut))
                    m_rowLines.push_back(line);
                break;
            }
            case RangeType::COLUMN: {
                Line const line {range.col, std::max(range.row, 0), lastRowIn(range, rows), cutOf(range)};
                if (note(line.first, line.last, line.at, line.at, true, false, range.type, line.cut))
                    m_colLines.push_back(line);
                break;
            }
            case RangeType::TABLE: {
                Block const block {std::max(range.row, 0), lastRowIn(range, rows), std::max(range.col, 0),
                                   lastColIn(range, cols), cutOf(range)};
                if (note(block.firstRow, block.lastRow, block.firstCol, block.lastCol, true, true, range.type,
                         block.cut))
                    m_blocks.push_back(block);
                break;
            }
            case RangeType::INVALID:
                break;
            }
        }
        std::sort(m_cells.begin(), m_cells.end());
        auto const byPlace = [](Line const& a, Line const& b) { return a.at < b.at; };
        std::sort(m_rowLines.begin(), m_rowLines.end(), byPlace);
        std::sort(m_colLines.begin(), m_colLines.end(), byPlace);
    }

    bool empty() const { return !m_any; }
    // Whether every listed cell lies in the table: a cell, row or column
    // range may name a line past it, whose cells the walks read as empty.
    bool inTable() const { return m_inTable; }
    // The ranges the membership test goes through one by one.
    std::size_t blockCount() const { return m_blocks.size(); }
    // At least the number of listed cells (overlaps count twice).
    long long cellCount() const { return m_cellCount; }

    // Whether cellSequence lists the cell, concealed or not.
    bool listed(int row, int col) const
    {
        if (std::binary_search(m_cells.begin(), m_cells.end(), std::make_pair(row, col)))
            return true;
        if (inLines(m_rowLines, row, col) && shown(m_concealedCols, col))
            return true;
        if (inLines(m_colLines, col, row) && shown(m_concealedRows, row))
            return true;
        return std::any_of(m_blocks.begin(), m_blocks.end(), [&](Block const& b) {
            return row >= b.firstRow && row <= b.lastRow && col >= b.firstCol && col <= b.lastCol
                && shown(m_concealedRows, row) && shown(m_concealedCols, col)
                && (b.cut < 0 || !m_cuts[std::size_t(b.cut)].cutsCell(row, col));
        });
    }

    // Whether a search step tests the cell: listed and shown.
    bool searched(int row, int col) const
    {
        return shown(m_concealedRows, row) && shown(m_concealedCols, col) && listed(row, col);
    }

    // The first listed cell, by rows (row, then column) or by columns; only
    // when not empty.
    std::pair<int, int> first(bool byRows) const
    {
        return byRows ? m_firstByRows : std::make_pair(m_firstByCols.second, m_firstByCols.first);
    }

    // The lines the listed cells lie on, as ascending, disjoint spans of
    // raw rows (columns).
    std::vector<std::pair<int, int>> spans(bool rows) const
    {
        std::vector<std::pair<int, int>> spans = rows ? m_rowSpans : m_colSpans;
        std::sort(spans.begin(), spans.end());
        std::vector<std::pair<int, int>> merged;
        for (auto const& span : spans) {
            if (!merged.empty() && (long long)span.first <= (long long)merged.back().second + 1)
                merged.back().second = std::max(merged.back().second, span.second);
            else
                merged.push_back(span);
        }
        return merged;
    }

private:
    // A row range (a row, its columns first..last) or a column range; cut
    // indexes the cells it cuts out of itself in m_cuts (-1: none).
    struct Line {
        int at;
        int first;
        int last;
        int cut;
    };
    struct Block {
        int firstRow;
        int lastRow;
        int firstCol;
        int lastCol;
        int cut;
    };

    int cutOf(Range const& range)
    {
        if (range.excluded_rows.empty() && range.excluded_cols.empty())
            return -1;
        m_cuts.emplace_back(range);
        return int(m_cuts.size()) - 1;
    }

    static bool shown(std::vector<int> const& concealed, int index)
    {
        return concealed.empty() || !contains(concealed, index);
    }

    // The first index of first..last not concealed, or -1.
    static int firstShown(std::vector<int> const& concealed, int first, int last)
    {
        int i = first;
        for (auto it = std::lower_bound(concealed.begin(), concealed.end(), first); it != concealed.end() && *it == i;
             ++it)
            ++i;
        return i <= last ? i : -1;
    }

    bool inLines(std::vector<Line> const& lines, int at, int index) const
    {
        auto it = std::lower_bound(lines.begin(), lines.end(), at, [](Line const& l, int v) { return l.at < v; });
        for (; it != lines.end() && it->at == at; ++it) {
            if (index >= it->first && index <= it->last
                && (it->cut < 0 || !m_cuts[std::size_t(it->cut)].cutsPosition(index)))
                return true;
        }
        return false;
    }

    // The first cell, by rows (row, then column) or by columns (column,
    // then row), of rows firstRow..lastRow by columns firstCol..lastCol
    // (the shown ones, where asked) that the range of the given type does
    // not cut out (cut indexes m_cuts; -1: it cuts out nothing); -1, -1
    // when it cuts them all. Cut-out lines and cells are few, and each is
    // passed over once.
    std::pair<int, int> firstListed(int firstRow, int lastRow, int firstCol, int lastCol, bool shownRows,
                                    bool shownCols, RangeType type, int cut, bool byRows) const
    {
        auto nextRow = [&](int from) { return shownRows ? firstShown(m_concealedRows, from, lastRow) : from; };
        auto nextCol = [&](int from) { return shownCols ? firstShown(m_concealedCols, from, lastCol) : from; };
        auto cutsOut = [&](int row, int col) {
            if (cut < 0)
                return false;
            RangeCut const& c = m_cuts[std::size_t(cut)];
            return type == RangeType::ROW   ? c.cutsPosition(col)
                : type == RangeType::COLUMN ? c.cutsPosition(row)
                                            : c.cutsCell(row, col);
        };
        int const outerLast = byRows ? lastRow : lastCol;
        int const innerLast = byRows ? lastCol : lastRow;
        for (int outer = byRows ? nextRow(firstRow) : nextCol(firstCol); outer >= 0 && outer <= outerLast;
             outer = outer == outerLast ? -1 : (byRows ? nextRow(outer + 1) : nextCol(outer + 1))) {
            for (int inner = byRows ? nextCol(firstCol) : nextRow(firstRow); inner >= 0 && inner <= innerLast;
                 inner = inner == innerLast ? -1 : (byRows ? nextCol(inner + 1) : nextRow(inner + 1))) {
                int const row = byRows ? outer : inner;
                int const col = byRows ? inner : outer;
                if (!cutsOut(row, col))
                    return {row, col};
            }
        }
        return {-1, -1};
    }

    // Takes in a range of the given type, rows firstRow..lastRow by columns
    // firstCol..lastCol, of which it lists the shown rows (columns) when
    // shownRows (shownCols) is set, less what it cuts out; false when it
    // lists no cell.
    bool note(int firstRow, int lastRow, int firstCol, int lastCol, bool shownRows, bool shownCols,
              RangeType type = RangeType::CELL, int cut = -1)
    {
        if (firstRow > lastRow || firstCol > lastCol)
            return false;
        auto const [row, col] =
            firstListed(firstRow, lastRow, firstCol, lastCol, shownRows, shownCols, type, cut, true);
        if (row < 0 || col < 0)
            return false;
        // Without cut-out cells a range's cells are a set of rows by a set of
        // columns, whose first cell is the same in either order.
        auto const [colRow, colCol] = cut < 0
            ? std::make_pair(row, col)
            : firstListed(firstRow, lastRow, firstCol, lastCol, shownRows, shownCols, type, cut, false);
        if (lastRow >= m_rows || lastCol >= m_cols || firstRow < 0 || firstCol < 0)
            m_inTable = false;
        m_cellCount += ((long long)lastRow - firstRow + 1) * ((long long)lastCol - firstCol + 1);
        m_rowSpans.emplace_back(firstRow, lastRow);
        m_colSpans.emplace_back(firstCol, lastCol);
        std::pair<int, int> const byRows(row, col);
        std::pair<int, int> const byCols(colCol, colRow);
        if (!m_any || byRows < m_firstByRows)
            m_firstByRows = byRows;
        if (!m_any || byCols < m_firstByCols)
            m_firstByCols = byCols;
        m_any = true;
        return true;
    }

    int m_rows;
    int m_cols;
    std::vector<int> const& m_concealedRows;
    std::vector<int> const& m_concealedCols;
    std::vector<std::pair<int, int>> m_cells; // sorted
    std::vector<Line> m_rowLines;             // by row
    std::vector<Line> m_colLines;             // by column
    std::vector<Block> m_blocks;
    std::vector<RangeCut> m_cuts;
    std::vector<std::pair<int, int>> m_rowSpans;
    std::vector<std::pair<int, int>> m_colSpans;
    std::pair<int, int> m_firstByRows;
    std::pair<int, int> m_firstByCols; // (column, row)
    long long m_cellCount = 0;
    bool m_any = false;
    bool m_inTable = true;
};

// ---------------------------------------------------------------- weighing a list

namespace {

// The block the allocator hands out for a request of `bytes`, its header
// and rounding included; none for nothing.
std::int64_t heapBlockBytes(std::int64_t bytes)
{
    return bytes <= 0 ? 0 : std::max<std::int64_t>(32, (bytes + 8 + 15) & ~std::int64_t(15));
}

// The block that holds a text's characters; none for an empty text.
std::int64_t textBlockBytes(QString const& text)
{
    std::int64_t const units = std::max<std::int64_t>(text.capacity(), text.size());
    return units > 0 ? heapBlockBytes(16 + 2 * (units + 1)) : 0;
}

} // namespace

// What the list of a find all (or a replace all) holds, weighed as it grows
// against the room there was when the search began, less what other running
// steps take meanwhile (MemoryGuard::Claim, which tells them what the list
// holds): each match as the list holds it at its largest, when its gathered
// form and its result stand side by side, with its text and its match
// offsets; and what the search holds beside the list (its index lists, a
// selection's cells). The room is measured once, and the list weighed with
// a quarter of a mebibyte more than it holds, again each time it grows past
// that, rather than at every match: a list refused has taken no more than
// its last figure. Once it does not fit,
// it stays refused. Used by one search, on its thread.
class TableData::FindListWeight {
public:
    // perMatch: what each match holds whatever its texts (its records).
    explicit FindListWeight(std::int64_t perMatch)
        : m_perMatch(perMatch)
    {
        m_claim.availableBytes();
    }
    // A refused list is freed: it gives back what it held.
    ~FindListWeight()
    {
        if (!m_fits)
            m_claim.update(0, 0);
    }
    FindListWeight(FindListWeight const&) = delete;
    FindListWeight& operator=(FindListWeight const&) = delete;

    // Bytes the search holds beside the list, weighed at once with the
    // quarter mebibyte the list may reach before it is weighed again.
    bool hold(std::int64_t bytes)
    {
        m_bytes += bytes;
        return weigh(std::max(m_bytes + kBytesPerWeighing, m_ahead));
    }
    // A match of text with `positions` offsets; false once the list does
    // not fit.
    bool addMatch(QString const& text, std::size_t positions)
    {
        m_bytes += m_perMatch + heapBlockBytes(std::int64_t(positions * sizeof(int))) + textBlockBytes(text);
        return grown();
    }
    // A replaced text: the list holds it, and its write puts about as many
    // bytes into the table.
    bool addReplaced(QString const& text)
    {
        m_bytes += textBlockBytes(text) + text.size();
        return grown();
    }
    // Weighs the list now, however little it grew, with the step it was
    // last weighed ahead by.
    bool fits() { return weigh(std::max(m_bytes, m_ahead)); }
    bool refused() const { return !m_fits; }

private:
    // A list that has grown past what was weighed for it is weighed again
    // with the next quarter mebibyte it will reach, so that it never holds
    // more than its figure.
    bool grown() { return m_bytes <= m_ahead ? m_fits : weigh(m_bytes + kBytesPerWeighing); }
    bool weigh(std::int64_t figure)
    {
        m_ahead = figure;
        m_fits = m_fits && m_claim.fits(figure, m_bytes);
        return m_fits;
    }

    static constexpr std::int64_t kBytesPerWeighing = std::int64_t(1) << 18;
    MemoryGuard::Claim m_claim;
    std::int64_t const m_perMatch;
    std::int64_t m_bytes = 0;
    std::int64_t m_ahead = 0;
    bool m_fits = true;
};

// ---------------------------------------------------------------- read-only blocks

namespace {

// Tests the cells of a read-only table as its file is read in blocks, in
// file order, and keeps the match that comes first in the search's own order
// (or every match, for a find all). A cell's place in that order is its key:
// for a step, the distance from the start cell along the walk of the
// search, wrapping at the walk's end; the cells the search does not take
// (concealed, or outside a selection searched) have none.
class BlockFindVisitor : public ReadOnlyDataContainer::CellVisitor {
public:
    struct Hit {
        long long key = 0;
        int row = 0; // raw, as the table is presented
        int col = 0;
        QString text;
        std::vector<int> positions;
    };
    // The match test of a cell text.
    using Test = std::function<bool(QString const&, std::vector<int>*)>;
    // A stored cell's raw place as the table is presented.
    using Place = std::function<void(int, int, int&, int&)>;

    BlockFindVisitor(Test test, Place place, ByteFilter const& filter, EncodingType encoding, QTextCodec* codec,
                     int storedCols, qint64 bytes, ProgressCheck& check)
        : m_test(std::move(test))
        , m_place(std::move(place))
        , m_filter(filter)
        , m_encoding(encoding)
        , m_codec(codec)
        , m_storedCols(storedCols)
        , m_bytes(std::max<qint64>(bytes, 1))
        , m_check(check)
    {
        m_emptyMatches = m_test(QString(), &m_emptyPositions);
    }

    // The key of a cell (raw, as presented), or -1 for a cell the search
    // does not take.
    std::function<long long(int, int)> keyOf;
    // The stored columns that hold cells the search may take, when not
    // null: the cells of the others are not even tested.
    std::vector<char> const* takenCols = nullptr;
    // Keys taken: [low, high).
    long long low = 0;
    long long high = std::numeric_limits<long long>::max();
    // Whether the rows come in the search's order, so that a row that held
    // a match ends the read.
    bool stopAtMatch = false;
    // Every match, when given; else only the first.
    std::vector<Hit>* hits = nullptr;
    // Told of every match kept in hits, when set; false stops the read.
    std::function<bool(QString const&, std::size_t)> kept;
    Hit best;
    bool found = false;

    bool cell(int row, int col, std::string_view value) override
    {
        if (!takes(col))
            return true;
        if (value.empty())
            return !m_emptyMatches || take(row, col, QString(), m_emptyPositions);
        if (!m_filter.mayMatch(value))
            return true;
        QString const text = Utilities::cellBytesToQString(value, m_encoding, m_codec);
        if (!m_test(text, &m_positions))
            return true;
        return take(row, col, text, m_positions);
    }

    bool rowEnd(int row, int fields) override
    {
        // The cells a short row lacks are empty cells of the table.
        if (m_emptyMatches) {
            for (int col = fields; col < m_storedCols; ++col) {
                if (takes(col) && !take(row, col, QString(), m_emptyPositions))
                    return false;
            }
        }
        return !(stopAtMatch && found);
    }

    // The searches read their rows about once, whatever their parts: the
    // part done is the part of those rows' bytes read so far.
    bool keepGoing(qint64 bytes) override
    {
        m_read += bytes;
        return m_check.at(float(double(m_read) / double(m_bytes)));
    }

private:
    bool takes(int storedCol) const
    {
        return !takenCols || (std::size_t(storedCol) < takenCols->size() && (*takenCols)[std::size_t(storedCol)]);
    }

    bool take(int storedRow, int storedCol, QString const& text, std::vector<int> const& positions)
    {
        int row = 0;
        int col = 0;
        m_place(storedRow, storedCol, row, col);
        long long const key = keyOf(row, col);
        if (key < 0 || key < low || key >= high)
            return true;
        if (hits) {
            hits->push_back({key, row, col, text, positions});
            return !kept || kept(text, positions.size());
        }
        if (!found || key < best.key) {
            best = {key, row, col, text, positions};
            found = true;
        }
        return true;
    }

    Test m_test;
    Place m_place;
    ByteFilter const& m_filter;
    EncodingType m_encoding;
    QTextCodec* m_codec;
    int m_storedCols;
    qint64 m_bytes;
    qint64 m_read = 0;
    ProgressCheck& m_check;
    bool m_emptyMatches = false;
    std::vector<int> m_emptyPositions;
    std::vector<int> m_positions;
};

std::vector<int> inverseOrder(std::vector<int> const& order)
{
    std::vector<int> place(order.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        place[std::size_t(order[i])] = int(i);
    return place;
}

// The distance along a walk of `total` places, from the place `anchor` to
// the place `at` (forward, or backward), wrapping at the end; the anchor
// itself is 0 when it counts and not taken (-1) otherwise.
long long walkDistance(long long at, long long anchor, long long total, bool forward, bool anchorCounts)
{
    long long distance = forward ? at - anchor : anchor - at;
    if (distance == 0)
        return anchorCounts ? 0 : -1;
    if (distance < 0)
        distance += total;
    return distance;
}

} // namespace

bool TableData::blockReadsApply() const
{
    return m_blockReads && m_dataContainer && !m_loading && m_dataContainerType == DataContainerType::READ_ONLY;
}

bool TableData::blockReadsSuit(SelectionCells const& cells) const
{
    // Each block in a selection's ranges is tried cell by cell for every
    // match: past a few, the cells are read one by one.
    constexpr std::size_t kMostBlocks = 64;
    // A cell read alone costs a system call and a scan from the nearest
    // checkpoint: about what reading another kilobyte of a block costs.
    constexpr double kCellReadBytes = 1024.0;
    if (!blockReadsApply() || cells.empty() || !cells.inTable() || cells.blockCount() > kMostBlocks)
        return false;
    auto const* container = static_cast<ReadOnlyDataContainer const*>(m_dataContainer);
    int const storedRows = container->numRows();
    if (storedRows <= 0)
        return false;
    // The stored rows read; rows shown in a sorted order may lie anywhere.
    long long spanRows = storedRows;
    if (!container->hasRowViewOrder()) {
        auto const spans = cells.spans(!m_transposed);
        spanRows = (long long)spans.back().second - spans.front().first + 1;
    }
    double const spanBytes = double(container->fileSize()) * double(spanRows) / double(storedRows);
    return double(cells.cellCount()) * kCellReadBytes >= spanBytes;
}

Range TableData::findBlocksLocked(FindReplaceQuery const& query, Range const& start, bool includeStart, bool forward,
                                  std::vector<int>& positions, std::vector<BlockHit>* all, FindReport const* report,
                                  bool* completed, SelectionCells const* selection, FindListWeight* weight) const
{
    positions.clear();
    if (completed)
        *completed = true;
    auto const* container = static_cast<ReadOnlyDataContainer const*>(m_dataContainer);
    Dim const rowDim = dimOf(Dim::Row, false);
    Dim const colDim = dimOf(Dim::Col, false);
    int const rawRows = rawCount(rowDim);
    int const rawCols = rawCount(colDim);
    long long const modelRows = rawRows - (long long)concealedOf(rowDim).size();
    long long const modelCols = rawCols - (long long)concealedOf(colDim).size();
    int const storedRows = container->numRows();
    // A selection may list concealed cells (a find all tests them).
    if (storedRows <= 0 || (selection ? selection->empty() : modelRows <= 0 || modelCols <= 0))
        return Range();

    // Stored lines to presented ones: the inverses of the view orders.
    std::vector<int> const rowPlaces =
        container->hasRowViewOrder() ? inverseOrder(container->rowViewOrder()) : std::vector<int>();
    std::vector<int> const colPlaces =
        container->hasColViewOrder() ? inverseOrder(container->colViewOrder()) : std::vector<int>();
    auto const placeOf = [](std::vector<int> const& places, int stored) {
        return places.empty() ? stored : places[std::size_t(stored)];
    };
    auto const place = [&](int storedRow, int storedCol, int& row, int& col) {
        row = placeOf(rowPlaces, storedRow);
        col = placeOf(colPlaces, storedCol);
        if (m_transposed)
            std::swap(row, col);
    };

    // The stored rows read, and for a selection the stored columns whose
    // cells it may hold: presented rows are stored rows unless transposed.
    int first = 0;
    int last = storedRows - 1;
    std::vector<char> takenCols;
    if (selection) {
        auto const rowSpans = selection->spans(!m_transposed);
        if (container->hasRowViewOrder()) {
            std::vector<int> const& order = container->rowViewOrder();
            first = storedRows - 1;
            last = 0;
            for (auto const& [from, to] : rowSpans) {
                for (int i = from; i <= to; ++i) {
                    first = std::min(first, order[std::size_t(i)]);
                    last = std::max(last, order[std::size_t(i)]);
                }
            }
        } else {
            first = rowSpans.front().first;
            last = rowSpans.back().second;
        }
        takenCols.assign(std::size_t(container->numCols()), 0);
        std::vector<int> const& order = container->colViewOrder();
        bool const ordered = container->hasColViewOrder();
        for (auto const& [from, to] : selection->spans(m_transposed)) {
            for (int i = from; i <= std::min(to, int(takenCols.size()) - 1); ++i)
                takenCols[std::size_t(ordered ? order[std::size_t(i)] : i)] = 1;
        }
    }

    SearchExpression const expression(query);
    ProgressCheck check(report, completed, storedRows);
    auto const test = [&](QString const& text, std::vector<int>* found) {
        return matchText(query, expression.get(), text, found);
    };
    ByteFilter const filter(query, m_encoding);
    qint64 const bytes = qint64(double(container->fileSize()) * double(last - first + 1) / double(storedRows));
    BlockFindVisitor visitor(test, place, filter, m_encoding, m_codec, container->numCols(), bytes, check);
    if (selection)
        visitor.takenCols = &takenCols;
    auto read = [&](int from, int to) { container->readRowsInOrder(from, to, visitor); };

    // A presented cell's place among the model cells, row by row; -1 for a
    // concealed cell.
    auto const linearOf = [this, rowDim, colDim, modelCols](int row, int col) {
        int const modelRow = modelFromRaw(rowDim, row, false);
        int const modelCol = modelFromRaw(colDim, col, false);
        return modelRow < 0 || modelCol < 0 ? -1LL : (long long)modelRow * modelCols + modelCol;
    };

    if (all) {
        // Every match, in the order of the table as presented (a
        // selection's cells as its cell lists go: row by row).
        std::vector<BlockFindVisitor::Hit> hits;
        visitor.hits = &hits;
        if (weight)
            visitor.kept = [weight](QString const& text, std::size_t count) { return weight->addMatch(text, count); };
        if (selection) {
            visitor.keyOf = [selection, rawCols](int row, int col) {
                return selection->listed(row, col) ? (long long)row * rawCols + col : -1LL;
            };
        } else {
            visitor.keyOf = linearOf;
        }
        read(first, last);
        // A list that no longer fits stopped the read: its caller refuses it.
        if (weight && weight->refused())
            return Range();
        std::sort(hits.begin(), hits.end(), [](auto const& a, auto const& b) { return a.key < b.key; });
        all->reserve(hits.size());
        for (auto& hit : hits)
            all->push_back({hit.row, hit.col, std::move(hit.text), std::move(hit.positions)});
        return Range();
    }

    // The walk of the step, as the cell-by-cell walks take it: its keys,
    // the stored row it starts in, the key its part after the wrap starts
    // at, and whether the rows come in its order (each row's cells then
    // come before those of the rows after it, in the step's direction).
    int startRow = 0;
    long long wrapKey = 0;
    bool wraps = true;
    bool inOrder = false;
    if (selection) {
        // The selection's cells by rows forwards, by columns backwards, from
        // the start cell when it is one of them, else from the first (a walk
        // backwards from there wraps at once).
        long long const total = (long long)rawRows * rawCols;
        auto const ordOf = [forward, rawRows, rawCols](int row, int col) {
            return forward ? (long long)row * rawCols + col : (long long)col * rawRows + row;
        };
        bool const fromStart = selection->listed(start.row, start.col);
        auto const anchorCell = fromStart ? std::make_pair(start.row, start.col) : selection->first(forward);
        long long const anchor = ordOf(anchorCell.first, anchorCell.second);
        visitor.keyOf = [selection, ordOf, anchor, total, forward, includeStart](int row, int col) {
            if (!selection->searched(row, col))
                return -1LL;
            return walkDistance(ordOf(row, col), anchor, total, forward, includeStart);
        };
        startRow = m_transposed ? anchorCell.second : anchorCell.first;
        wrapKey = forward ? total - anchor : anchor + 1;
        // Stored rows are presented rows, or columns when transposed; cells
        // on a single line of the walk's order (one column backwards, one
        // row forwards) come in either order alike.
        auto const lines = selection->spans(forward);
        bool const oneLine = lines.size() == 1 && lines.front().first == lines.front().second;
        inOrder = !container->hasRowViewOrder() && (forward != m_transposed || oneLine);
    } else {
        // A start past the table searches it once from its first cell
        // forwards or its last cell backwards; any other start searches
        // from the cell after (before) it, wraps, and ends at it.
        long long const cells = modelRows * modelCols;
        wraps = start.row >= 0 && start.row < rawRows;
        long long anchor = forward ? 0 : cells - 1;
        bool counts = true;
        startRow = forward ? 0 : storedRows - 1;
        if (wraps) {
            int const col = startColumnLocked(start.row, start.col);
            long long const sr = modelFromRaw(rowDim, start.row, true);
            long long const sc = col < 0 ? -1 : std::min<long long>(modelFromRaw(colDim, col, true), modelCols - 1);
            anchor = sr * modelCols + sc;
            counts = includeStart && sc >= 0;
            startRow = rawFromModel(rowDim, int(sr));
        }
        visitor.keyOf = [linearOf, anchor, cells, forward, counts](int row, int col) {
            long long const linear = linearOf(row, col);
            return linear < 0 ? -1LL : walkDistance(linear, anchor, cells, forward, counts);
        };
        // Keys of the first part of the walk (before it wraps) lie below this.
        wrapKey = !wraps ? cells : (forward ? cells - anchor : anchor + 1);
        inOrder = !m_transposed && !container->hasRowViewOrder();
    }

    auto answer = [&]() {
        if (!visitor.found || (completed && !*completed))
            return Range();
        positions = visitor.best.positions;
        return matchRange(visitor.best.row, visitor.best.col, visitor.best.text);
    };
    if (!inOrder) {
        // The walk's order is not the file's: one pass over the rows finds
        // the nearest match.
        read(first, last);
        return answer();
    }

    // The search reads from the start row on (back from it) and stops at the
    // first row that matches.
    startRow = std::clamp(startRow, first, last);
    visitor.stopAtMatch = true;
    if (forward) {
        visitor.high = wrapKey;
        read(startRow, last);
        if (visitor.found || !wraps || (completed && !*completed))
            return answer();
        visitor.low = wrapKey;
        visitor.high = std::numeric_limits<long long>::max();
        read(first, startRow);
        return answer();
    }
    // Backwards, in windows of rows read forwards, each a few blocks long:
    // the first window (the nearest rows) that holds a match holds the
    // nearest one.
    qint64 const rowBytes = std::max<qint64>(1, container->fileSize() / std::max(storedRows, 1));
    int const window = int(std::clamp<qint64>(4 * container->readChunkSize() / rowBytes, 1, storedRows));
    visitor.stopAtMatch = false;
    auto backFrom = [&](int from, int to) {
        for (int hi = from; hi >= to; hi -= window) {
            read(std::max(to, hi - window + 1), hi);
            if (visitor.found || (completed && !*completed))
                return true;
        }
        return false;
    };
    visitor.high = wrapKey;
    if (backFrom(startRow, first) || !wraps)
        return answer();
    visitor.low = wrapKey;
    visitor.high = std::numeric_limits<long long>::max();
    backFrom(last, startRow);
    return answer();
}

TableData::FindAnswer TableData::find(FindRequest request, FindReport const& report) const
{
    QReadLocker lock(&m_tableLock);
    FindAnswer answer;
    FindReplaceQuery const& query = request.query;
    if (request.all) {
        answer.results =
            findAllLocked(query, request.inSelection ? &request.selection : nullptr, false, &report, &answer.completed);
    } else if (request.inSelection) {
        answer.match = findInSelectionLocked(query, request.start, request.includeStart, answer.positions,
                                             request.selection, request.forward, &report, &answer.completed);
    } else if (request.forward) {
        answer.match =
            findNextLocked(query, request.start, request.includeStart, answer.positions, &report, &answer.completed);
    } else {
        answer.match =
            findPrevLocked(query, request.start, request.includeStart, answer.positions, &report, &answer.completed);
    }
    if (!answer.completed) {
        answer.match = Range();
        answer.positions.clear();
        answer.results.clear();
    }
    return answer;
}

// ---------------------------------------------------------------- selections

namespace {

// At least as many cells as cellSequence lists for the selection in a table
// of rows by cols (a cell that several ranges list counts once for each),
// from the ranges' extents alone.
std::int64_t selectionCellBound(RangeVector const& selection, int rows, int cols)
{
    auto const span = [](int first, int last) { return std::max<std::int64_t>(0, std::int64_t(last) - first + 1); };
    std::int64_t bound = 0;
    for (Range const& range : selection) {
        switch (range.type) {
        case RangeType::CELL:
            ++bound;
            break;
        case RangeType::ROW:
            bound += span(std::max(range.col, 0), lastColIn(range, cols));
            break;
        case RangeType::COLUMN:
            bound += span(std::max(range.row, 0), lastRowIn(range, rows));
            break;
        case RangeType::TABLE:
            bound += span(std::max(range.row, 0), lastRowIn(range, rows))
                * span(std::max(range.col, 0), lastColIn(range, cols));
            break;
        case RangeType::INVALID:
            break;
        }
    }
    return bound;
}

} // namespace

void TableData::cellLists(std::vector<CellList>& out, RangeVector& selection, bool byRows) const
{
    out.clear();
    CellList cells;
    cellSequence(cells, selection, byRows);
    auto const line = [byRows](std::pair<int, int> const& cell) { return byRows ? cell.first : cell.second; };
    for (std::size_t i = 0; i < cells.size();) {
        std::size_t j = i;
        while (j < cells.size() && line(cells[j]) == line(cells[i]))
            ++j;
        out.emplace_back(cells.begin() + std::ptrdiff_t(i), cells.begin() + std::ptrdiff_t(j));
        i = j;
    }
}

void TableData::cellSequence(CellList& cells, RangeVector& selection, bool byRows) const
{
    cells.clear();
    Dim const rowDim = dimOf(Dim::Row, false);
    Dim const colDim = dimOf(Dim::Col, false);
    std::vector<int> const& concealedRows = concealedOf(rowDim);
    std::vector<int> const& concealedCols = concealedOf(colDim);
    int const rawRows = rawCount(rowDim);
    int const rawCols = rawCount(colDim);

    // A selection of millions of cells makes a list of as many: it is
    // weighed before it is built (a selection too large for the room is
    // refused as a step out of memory), and made in one block rather than
    // grown by doubling, which would hold it up to three times over.
    constexpr std::int64_t kWeighedFrom = 65536;
    std::int64_t const bound = selectionCellBound(selection, rawRows, rawCols);
    if (bound >= kWeighedFrom) {
        if (!MemoryGuard::fits(bound * std::int64_t(sizeof(CellList::value_type)), MemoryGuard::availableBytes()))
            throw std::bad_alloc();
        cells.reserve(std::size_t(bound));
    }

    // Ordered by row, then column (by column, then row, for column lists).
    if (byRows) {
        std::stable_sort(selection.begin(), selection.end(), sortRangeColAscending);
        std::stable_sort(selection.begin(), selection.end(), sortRangeRowAscending);
    } else {
        std::stable_sort(selection.begin(), selection.end(), sortRangeRowAscending);
        std::stable_sort(selection.begin(), selection.end(), sortRangeColAscending);
    }

    // Most tables conceal nothing: no search then.
    auto const shownRow = [&](int r) { return concealedRows.empty() || !contains(concealedRows, r); };
    auto const shownCol = [&](int c) { return concealedCols.empty() || !contains(concealedCols, c); };
    std::vector<int> visibleCols;
    for (Range const& range : selection) {
        switch (range.type) {
        case RangeType::CELL:
            cells.emplace_back(range.row, range.col);
            break;
        case RangeType::ROW: {
            const RangeCut cut(range);
            int const last = lastColIn(range, rawCols);
            for (int c = std::max(range.col, 0); c <= last; ++c) {
                if (shownCol(c) && !cut.cutsPosition(c))
                    cells.emplace_back(range.row, c);
            }
            break;
        }
        case RangeType::COLUMN: {
            const RangeCut cut(range);
            int const first = std::max(range.row, 0);
            int const last = lastRowIn(range, rawRows);
            if (last >= first)
                cells.reserve(cells.size() + std::size_t(last - first + 1));
            for (int r = first; r <= last; ++r) {
                if (shownRow(r) && !cut.cutsPosition(r))
                    cells.emplace_back(r, range.col);
            }
            break;
        }
        case RangeType::TABLE: {
            const RangeCut cut(range);
            visibleCols.clear();
            int const lastCol = lastColIn(range, rawCols);
            for (int c = std::max(range.col, 0); c <= lastCol; ++c) {
                if (shownCol(c))
                    visibleCols.push_back(c);
            }
            int const lastRow = lastRowIn(range, rawRows);
            for (int r = std::max(range.row, 0); r <= lastRow; ++r) {
                if (!shownRow(r))
                    continue;
                for (int c : visibleCols) {
                    if (cut.empty() || !cut.cutsCell(r, c))
                        cells.emplace_back(r, c);
                }
            }
            break;
        }
        case RangeType::INVALID:
            break;
        }
    }

    // A cell covered by several ranges is listed once.
    auto const key = [byRows](std::pair<int, int> const& cell) {
        return byRows ? cell : std::make_pair(cell.second, cell.first);
    };
    auto const before = [&](auto const& a, auto const& b) { return key(a) < key(b); };
    // One range (a whole column, say) lists its cells in order already.
    if (!std::is_sorted(cells.begin(), cells.end(), before))
        std::sort(cells.begin(), cells.end(), before);
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
}

void TableData::getRowCellArray(std::vector<RangeVector>& out, RangeVector& selection) const
{
    std::vector<CellList> lists;
    {
        QReadLocker lock(&m_tableLock);
        cellLists(lists, selection, true);
    }
    out.clear();
    out.reserve(lists.size());
    for (CellList const& list : lists) {
        RangeVector& line = out.emplace_back();
        line.reserve(list.size());
        for (auto const& [row, col] : list)
            line.emplace_back(row, col, RangeIndexType::RAW);
    }
}

void TableData::getColCellArray(std::vector<RangeVector>& out, RangeVector& selection) const
{
    std::vector<CellList> lists;
    {
        QReadLocker lock(&m_tableLock);
        cellLists(lists, selection, false);
    }
    out.clear();
    out.reserve(lists.size());
    for (CellList const& list : lists) {
        RangeVector& line = out.emplace_back();
        line.reserve(list.size());
        for (auto const& [row, col] : list)
            line.emplace_back(row, col, RangeIndexType::RAW);
    }
}

Range TableData::findInSelectionLocked(FindReplaceQuery const& query, Range const& start, bool includeStart,
                                       std::vector<int>& positions, RangeVector& selection, bool forward,
                                       FindReport const* report, bool* completed) const
{
    positions.clear();
    if (completed)
        *completed = true;
    if (query.find_text.isEmpty() || !m_dataContainer || m_loading || rawCount(dimOf(Dim::Row, false)) == 0)
        return Range();
    if (blockReadsApply()) {
        SelectionCells const cells(selection, rawCount(dimOf(Dim::Row, false)), rawCount(dimOf(Dim::Col, false)),
                                   concealedOf(dimOf(Dim::Row, false)), concealedOf(dimOf(Dim::Col, false)));
        if (blockReadsSuit(cells))
            return findBlocksLocked(query, start, includeStart, forward, positions, nullptr, report, completed, &cells);
    }
    // Forward searches go row by row, backward ones column by column, through
    // the selection's cells as one sequence.
    CellList sequence;
    cellSequence(sequence, selection, forward);
    if (sequence.empty())
        return Range();

    auto const it = std::find(sequence.begin(), sequence.end(), std::make_pair(start.row, start.col));
    long long const n = (long long)sequence.size();
    long long const from = it == sequence.end() ? 0 : (long long)(it - sequence.begin());
    std::vector<int> const& concealedRows = concealedOf(dimOf(Dim::Row, false));
    std::vector<int> const& concealedCols = concealedOf(dimOf(Dim::Col, false));
    SearchExpression const expression(query);
    ProgressCheck check(report, completed, n);
    for (long long step = includeStart ? 0 : 1; step < n; ++step) {
        if (!check.row())
            break;
        long long const at = forward ? (from + step) % n : ((from - step) % n + n) % n;
        auto const [row, col] = sequence[std::size_t(at)];
        if (contains(concealedRows, row) || contains(concealedCols, col))
            continue;
        QString const text = cellTextLocked(row, col);
        if (matchText(query, expression.get(), text, &positions))
            return matchRange(row, col, text);
    }
    positions.clear();
    return Range();
}

Range TableData::findNextMatch(FindReplaceQuery query, Range start, bool includeStart, std::vector<int>& positions,
                               RangeVector& selection) const
{
    QReadLocker lock(&m_tableLock);
    return findInSelectionLocked(query, start, includeStart, positions, selection, true);
}

Range TableData::findNextMatch(FindReplaceQuery query, Range start, bool includeStart, RangeVector& selection) const
{
    std::vector<int> positions;
    return findNextMatch(query, start, includeStart, positions, selection);
}

Range TableData::findPrevMatch(FindReplaceQuery query, Range start, bool includeStart, std::vector<int>& positions,
                               RangeVector& selection) const
{
    QReadLocker lock(&m_tableLock);
    return findInSelectionLocked(query, start, includeStart, positions, selection, false);
}

Range TableData::findPrevMatch(FindReplaceQuery query, Range start, bool includeStart, RangeVector& selection) const
{
    std::vector<int> positions;
    return findPrevMatch(query, start, includeStart, positions, selection);
}

// ---------------------------------------------------------------- find all

namespace {

// How many results a find all makes between two asks whether to go on.
constexpr std::size_t kListedPerAsk = 4096;

// A match as a find all gathers it, before its result is made.
struct GatheredMatch {
    int row;
    int col;
    QString text;
    QString replaced;
    std::vector<int> positions;
};

// About the bytes of gathered matches that the standard deque puts in one
// of its blocks.
constexpr std::int64_t kDequeBlockBytes = 512;

} // namespace

std::int64_t TableData::findAllLeftBytes(std::int64_t matches, std::int64_t lines)
{
    std::int64_t const per_block = std::max<std::int64_t>(kDequeBlockBytes / std::int64_t(sizeof(GatheredMatch)), 1);
    std::int64_t const blocks = (std::max<std::int64_t>(matches, 0) + per_block - 1) / per_block;
    // Each block with its place in the deque's map.
    std::int64_t const gathered =
        blocks * (heapBlockBytes(per_block * std::int64_t(sizeof(GatheredMatch))) + std::int64_t(sizeof(void*)));
    return gathered + heapBlockBytes(std::max<std::int64_t>(lines, 0) * std::int64_t(sizeof(int)));
}

std::vector<FindResult> TableData::findAllLocked(FindReplaceQuery const& query, RangeVector* selection, bool replacing,
                                                 FindReport const* report, bool* completed) const
try {
    std::vector<FindResult> results;
    if (completed)
        *completed = true;
    if (!m_dataContainer || m_loading)
        return results;
    SearchExpression const expression(query);
    auto isMatch = [&](QString const& text, std::vector<int>& found) {
        return matchText(query, expression.get(), text, &found);
    };

    // Matches are gathered small and become results once their number is
    // known: a result carries a whole Range, and a growing vector of them
    // would move every result again at each reallocation (a find all may
    // list millions). The deque grows without moving them or keeping room
    // unused, and gives its blocks back as the results are made.
    using Match = GatheredMatch;
    std::deque<Match> matches;
    // At its largest the list holds each match both gathered and as a
    // result; a replace all's results become the model's ranges beside
    // them. A list that will not fit is refused before it takes the room
    // the program needs (in a memory cgroup the system would end the
    // process rather than refuse an allocation).
    FindListWeight weight(
        std::int64_t(sizeof(Match) + sizeof(FindResult) + (replacing ? sizeof(Range) : std::size_t(0))));
    auto const refuse = [] { throw std::bad_alloc(); };
    std::vector<int> positions;
    // weighed: the block read weighed the match as it kept it.
    auto add = [&](int row, int col, QString const& text, bool weighed) {
        QString replaced;
        if (replacing) {
            replaced = text;
            if (!replaceText(query, replaced, positions, true))
                return;
        }
        if (!(weighed || weight.addMatch(text, positions.size())) || (replacing && !weight.addReplaced(replaced)))
            refuse();
        matches.push_back({row, col, text, std::move(replaced), positions});
    };
    auto listed = [&] {
        if (!weight.fits())
            refuse();
        results.reserve(matches.size());
        // Making millions of results takes seconds: a stop asked meanwhile
        // is heard, as during the search.
        std::size_t made = 0;
        for (; !matches.empty(); matches.pop_front()) {
            if (report && *report && ++made % kListedPerAsk == 0 && !(*report)(1.0f)) {
                if (completed)
                    *completed = false;
                return std::vector<FindResult>();
            }
            Match& match = matches.front();
            FindResult& result = results.emplace_back();
            result.range = matchRange(match.row, match.col, match.text);
            result.positions = std::move(match.positions);
            if (!replacing)
                continue;
            if (selection == nullptr)
                result.range.prev_value = match.text;
            result.range.value = std::move(match.replaced);
        }
        return std::move(results);
    };

    if (blockReadsApply()) {
        std::optional<SelectionCells> cells;
        if (selection)
            cells.emplace(*selection, rawCount(dimOf(Dim::Row, false)), rawCount(dimOf(Dim::Col, false)),
                          concealedOf(dimOf(Dim::Row, false)), concealedOf(dimOf(Dim::Col, false)));
        if (!cells || blockReadsSuit(*cells)) {
            std::vector<BlockHit> found;
            findBlocksLocked(query, Range(), false, true, positions, &found, report, completed,
                             cells ? &*cells : nullptr, &weight);
            if (weight.refused())
                refuse();
            if (completed && !*completed)
                return {};
            for (BlockHit& hit : found) {
                positions = std::move(hit.positions);
                add(hit.row, hit.col, hit.text, true);
            }
            // Every hit is a match now: the hits go before the results come.
            std::vector<BlockHit>().swap(found);
            return listed();
        }
    }
    if (selection) {
        // The selection's cells by rows, row after row.
        CellList cells;
        cellSequence(cells, *selection, true);
        if (!weight.hold(std::int64_t(cells.capacity() * sizeof(CellList::value_type))))
            refuse();
        ProgressCheck check(report, completed, (long long)cells.size());
        for (auto const& [row, col] : cells) {
            if (!check.row())
                return {};
            QString const text = cellTextLocked(row, col);
            if (isMatch(text, positions))
                add(row, col, text, false);
        }
        return listed();
    }

    Dim const rowDim = dimOf(Dim::Row, false);
    Dim const colDim = dimOf(Dim::Col, false);
    // Weighed before they are made: a million rows make megabytes.
    if (!weight.hold((std::int64_t(rawCount(rowDim)) + rawCount(colDim)) * std::int64_t(sizeof(int))))
        refuse();
    std::vector<int> const rows = visibleIndexes(rawCount(rowDim), concealedOf(rowDim));
    std::vector<int> const cols = visibleIndexes(rawCount(colDim), concealedOf(colDim));
    // Most cells of a table are tested with a non-empty text; the verdict on
    // an empty cell is the same for all of them, so it is worked out once.
    std::vector<int> emptyPositions;
    bool const emptyMatches = isMatch(QString(), emptyPositions);
    auto testText = [&](int row, int col, QString const& text) {
        if (text.isEmpty()) {
            if (emptyMatches) {
                positions = emptyPositions;
                add(row, col, text, false);
            }
        } else if (isMatch(text, positions)) {
            add(row, col, text, false);
        }
    };

    ProgressCheck check(report, completed, (long long)rows.size());

    if (!m_transposed && m_dataContainerType != DataContainerType::READ_ONLY) {
        auto const* editable = static_cast<EditableDataContainer const*>(m_dataContainer);
        ByteFilter const filter(query, m_encoding);
        CellRow const noCells;
        for (int row : rows) {
            if (!check.row())
                return {};
            CellRow const& stored = row < editable->numStoredRows() ? editable->storedRow(row) : noCells;
            for (int col : cols) {
                std::string_view const bytes = stored.cellOrEmpty(col);
                if (bytes.empty() ? !emptyMatches : !filter.mayMatch(bytes))
                    continue;
                testText(row, col, Utilities::cellBytesToQString(bytes, m_encoding, m_codec));
            }
        }
        return listed();
    }

    // A presented row at a time: a read-only table reads it from the file in
    // one pass, in the view order in force.
    std::vector<std::vector<char>> line;
    for (int row : rows) {
        if (!check.row())
            return {};
        line.clear();
        if (m_transposed)
            m_dataContainer->getCol(line, row, false, GetRowColMaskType::ALL, {});
        else
            m_dataContainer->getRow(line, row, false, GetRowColMaskType::ALL, {});
        for (int col : cols) {
            QString const text = std::size_t(col) < line.size() ? decodeCell(line[std::size_t(col)]) : QString();
            testText(row, col, text);
        }
    }
    return listed();
} catch (std::bad_alloc const&) {
    // Refused by its weighing or by the system: what the search built went
    // with its frames, and the heap it leaves free goes back to the system,
    // for the message and whatever the user does next.
    HeapTrim::schedule();
    throw;
} catch (std::length_error const&) {
    HeapTrim::schedule();
    throw;
}

std::vector<FindResult> TableData::findAll(FindReplaceQuery query) const
{
    QReadLocker lock(&m_tableLock);
    return findAllLocked(query, nullptr, false);
}

std::vector<FindResult> TableData::replaceAll(FindReplaceQuery query)
{
    QReadLocker lock(&m_tableLock);
    return findAllLocked(query, nullptr, true);
}

std::vector<FindResult> TableData::findAll(FindReplaceQuery query, RangeVector& selection) const
{
    QReadLocker lock(&m_tableLock);
    return findAllLocked(query, &selection, false);
}

std::vector<FindResult> TableData::replaceAll(FindReplaceQuery query, RangeVector& selection)
{
    QReadLocker lock(&m_tableLock);
    return findAllLocked(query, &selection, true);
}
