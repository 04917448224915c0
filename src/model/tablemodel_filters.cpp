#include "tablemodel.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <numeric>

#include "filtermatcher.h"
#include "numbertext.h"
#include "rawlinereader.h"
#include "waitprogress.h"

// Filters and hidden rows and columns: which raw lines to conceal, how a cell
// text is matched against a filter, and how the stored raw indexes follow
// reorderings and structural edits.

namespace {

using Piece = FilterData::ParsedFilterData;

// QString::toDouble without its allocation, for the texts a numeric filter
// meets in nearly every cell: short ASCII. Anything else, and every text the
// quick parse does not take whole, goes to QString::toDouble itself, so the
// answers are the same.
double toDouble(QString const& text, bool& ok)
{
    constexpr qsizetype quick_limit = 64;
    const qsizetype size = text.size();
    char bytes[quick_limit];
    qsizetype begin = 0;
    qsizetype end = size;
    if (size <= quick_limit) {
        QChar const* chars = text.constData();
        bool ascii = true;
        for (qsizetype i = 0; i < size && ascii; ++i) {
            char16_t const u = chars[i].unicode();
            ascii = u < 0x80;
            bytes[i] = char(u);
        }
        if (ascii) {
            auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
            while (begin < end && space(bytes[begin]))
                ++begin;
            while (end > begin && space(bytes[end - 1]))
                --end;
            if (begin == end) {
                ok = false;
                return 0.0;
            }
            char const first = bytes[begin];
            // A text that cannot start a number needs no second opinion.
            if (!(first >= '0' && first <= '9') && first != '-' && first != '+' && first != '.' && first != 'i'
                && first != 'I' && first != 'n' && first != 'N') {
                ok = false;
                return 0.0;
            }
            // Plain decimal numbers only; the spellings of infinity and
            // not-a-number go to QString::toDouble.
            const qsizetype from = first == '+' ? begin + 1 : begin;
            const qsizetype digits = from < end && bytes[from] == '-' && from == begin ? from + 1 : from;
            if (digits < end && ((bytes[digits] >= '0' && bytes[digits] <= '9') || bytes[digits] == '.')) {
                double value = 0.0;
                auto const [last, error] = std::from_chars(bytes + from, bytes + end, value);
                if (error == std::errc() && last == bytes + end) {
                    ok = true;
                    return value;
                }
            }
        }
    }
    return text.toDouble(&ok);
}

bool isNumericPiece(Piece const& piece)
{
    return piece.type >= Piece::LESS && piece.type <= Piece::BETWEEN;
}

// A normalized number text whose mantissa is all zeros.
bool isNormalizedZero(QString const& text)
{
    const qsizetype e = text.indexOf(u'E');
    for (qsizetype i = 1; i < (e < 0 ? text.size() : e); ++i) {
        if (text[i] != u'0' && text[i] != u'.')
            return false;
    }
    return true;
}

// Normalized texts order by exponent first, which zero ("+0.0E+0") does not
// fit: it would rank above every number with a negative exponent. Zero is
// therefore compared by the other number's sign.
int compareNormalized(QString const& a, QString const& b)
{
    bool const zero_a = isNormalizedZero(a);
    bool const zero_b = isNormalizedZero(b);
    if (zero_a && zero_b)
        return 0;
    if (zero_a)
        return b.startsWith(u'-') ? 2 : 1;
    if (zero_b)
        return a.startsWith(u'-') ? 1 : 2;
    return Utilities::compareNumberStrings(a, b);
}

// Raw indexes stored for one axis, shifted for count lines inserted at at.
void shiftForInsert(std::vector<int>& indexes, int at, int count)
{
    for (int& i : indexes) {
        if (i >= at)
            i = int(std::min<qint64>(qint64(i) + count, INT_MAX));
    }
}

// Drops the removed indexes (sorted ascending) and moves the later ones back
// by the number removed below them.
void shiftForRemove(std::vector<int>& indexes, std::vector<int> const& removed)
{
    std::erase_if(indexes, [&](int i) { return std::binary_search(removed.begin(), removed.end(), i); });
    for (int& i : indexes)
        i -= int(std::lower_bound(removed.begin(), removed.end(), i) - removed.begin());
}

// Maps each index in [0, order size) through order; others stay.
void mapThrough(std::vector<int>& indexes, std::vector<int> const& order)
{
    for (int& i : indexes) {
        if (i >= 0 && std::size_t(i) < order.size())
            i = order[std::size_t(i)];
    }
}

// The indexes 0..n-1 sorted by their order values: the inverse of a
// permutation.
std::vector<int> inverseOrder(std::vector<int> const& order)
{
    std::vector<int> inverse(order.size());
    std::iota(inverse.begin(), inverse.end(), 0);
    std::stable_sort(inverse.begin(), inverse.end(),
                     [&](int a, int b) { return order[std::size_t(a)] < order[std::size_t(b)]; });
    return inverse;
}

void sortUnique(std::vector<int>& indexes)
{
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
}

// Whether the filter tests a row (a ROW filter, which conceals columns) or a
// column along the given axis of concealment.
RangeType filterKindConcealing(Qt::Orientation orientation)
{
    return orientation == Qt::Vertical ? RangeType::COLUMN : RangeType::ROW;
}

} // namespace

// ---- Applying -------------------------------------------------------------------

void TableModel::setAndApplyFilterAndHiddenArraysList(std::vector<FilterData> filters, std::vector<int> rows,
                                                      std::vector<int> cols)
{
    installFilterAndHiddenArrays(std::move(filters), std::move(rows), std::move(cols), nullptr);
}

bool TableModel::concealedByFilters(std::vector<FilterData>& filters, FilterConcealment& out,
                                    std::atomic<bool> const* stop, float from, float to) const
{
    out.rows.clear();
    out.cols.clear();
    int const raw_rows = rowCountRaw();
    // Progress by the cells read (a column filter reads a column, a row
    // filter a row), told only by a step that can be stopped: one beside
    // the window.
    std::int64_t all = 0;
    for (FilterData const& filter : filters) {
        if (filter.range.type == RangeType::COLUMN)
            all += raw_rows;
        else if (filter.range.type == RangeType::ROW)
            all += columnCountRaw();
    }
    std::int64_t done = 0;
    std::int64_t next_look = 0;
    constexpr std::int64_t cells_per_look = 1 << 16;
    auto stopped = [&] {
        if (done < next_look)
            return false;
        next_look = done + cells_per_look;
        if (stop && all > 0)
            WaitProgress::setProportion(from + (to - from) * float(double(done) / double(all)));
        return stop && stop->load(std::memory_order_relaxed);
    };
    for (FilterData& filter : filters) {
        bool const column_filter = filter.range.type == RangeType::COLUMN;
        if (!column_filter && filter.range.type != RangeType::ROW)
            continue;
        if (stopped())
            return false;
        int const line = column_filter ? filter.range.col : filter.range.row;
        int const first = std::max(column_filter ? numHeaderRows : numHeaderCols, 0);
        std::vector<int>& concealed = column_filter ? out.rows : out.cols;
        if (column_filter)
            concealed.reserve(std::size_t(raw_rows));

        // Exceptions in ascending order, walked with the scan: one step each.
        std::vector<int> exceptions = filter.violation_list;
        sortUnique(exceptions);
        auto next_exception = std::lower_bound(exceptions.begin(), exceptions.end(), first);

        const FilterMatcher matcher(filter);
        RawLineReader cells(tableData, column_filter ? Qt::Vertical : Qt::Horizontal, line);
        auto const earlier = std::ptrdiff_t(concealed.size());
        for (int i = first; i < cells.count(); ++i) {
            if ((i & 0xffff) == 0xffff && stop && stop->load(std::memory_order_relaxed))
                return false;
            while (next_exception != exceptions.end() && *next_exception < i)
                ++next_exception;
            if (next_exception != exceptions.end() && *next_exception == i)
                continue;
            if (!filterMatch(filter, matcher, cells.text(i)))
                concealed.push_back(i);
        }
        // A line that fails several filters is concealed once: the lines
        // stay one ascending list, as the edits that follow inserted and
        // removed lines take it. Each filter's lines come in order, so two
        // ordered runs are merged.
        if (earlier > 0) {
            std::inplace_merge(concealed.begin(), concealed.begin() + earlier, concealed.end());
            concealed.erase(std::unique(concealed.begin(), concealed.end()), concealed.end());
        }
        done += cells.count();
    }
    return true;
}

void TableModel::installFilterAndHiddenArrays(std::vector<FilterData> filters, std::vector<int> rows,
                                              std::vector<int> cols, FilterConcealment const* concealed,
                                              bool fit_display)
{
    filter_list = std::move(filters);
    hidden_rows = std::move(rows);
    hidden_cols = std::move(cols);

    showAllRows();
    showAllCols();

    if (filter_list.empty())
        emit removeContextSignal(Context::FILTERED);
    else
        emit addContextSignal(Context::FILTERED);
    if (hidden_rows.empty() && hidden_cols.empty())
        emit removeContextSignal(Context::HIDDEN);
    else
        emit addContextSignal(Context::HIDDEN);
    emit updateStatusBarSignal();

    if (concealed) {
        filtered_rows = concealed->rows;
        filtered_cols = concealed->cols;
    } else {
        FilterConcealment found;
        concealedByFilters(filter_list, found);
        filtered_rows = std::move(found.rows);
        filtered_cols = std::move(found.cols);
    }

    // Hidden indexes beyond the stored lines (such as a hidden buffer row, or
    // a list kept across a transposition) name nothing that can be concealed.
    auto within = [](std::vector<int> indexes, int count) {
        std::erase_if(indexes, [count](int i) { return i < 0 || i >= count; });
        return indexes;
    };
    std::vector<int> conceal_rows = within(hidden_rows, rowCountRaw());
    conceal_rows.insert(conceal_rows.end(), filtered_rows.begin(), filtered_rows.end());
    concealRawRows(std::move(conceal_rows));
    std::vector<int> conceal_cols = within(hidden_cols, columnCountRaw());
    conceal_cols.insert(conceal_cols.end(), filtered_cols.begin(), filtered_cols.end());
    concealRawCols(std::move(conceal_cols));

    if (fit_display)
        enforceTableSize();
}

void TableModel::setAndApplyFilterList(std::vector<FilterData> filters)
{
    setAndApplyFilterAndHiddenArraysList(std::move(filters), hidden_rows, hidden_cols);
}

void TableModel::setAndApplyFilterList(std::vector<FilterData> filters, FilterConcealment const& concealed)
{
    installFilterAndHiddenArrays(std::move(filters), hidden_rows, hidden_cols, &concealed);
}

// The filters are not run again: a line edited since their last application
// so that it fails them stays shown, as it was. Hiding lines and undoing it
// then conceal exactly what was concealed before, and the steps below on the
// undo stack find their cells where they left them.
void TableModel::setAndApplyHiddenRowsList(std::vector<int> rows, bool fit_display)
{
    FilterConcealment const filtered {filtered_rows, filtered_cols};
    installFilterAndHiddenArrays(filter_list, std::move(rows), hidden_cols, &filtered, fit_display);
}

void TableModel::setAndApplyHiddenColsList(std::vector<int> cols, bool fit_display)
{
    FilterConcealment const filtered {filtered_rows, filtered_cols};
    installFilterAndHiddenArrays(filter_list, hidden_rows, std::move(cols), &filtered, fit_display);
}

void TableModel::setFilterListDontApply(std::vector<FilterData> filters)
{
    filter_list = std::move(filters);
    emit updateStatusBarSignal();
}

// ---- Matching -------------------------------------------------------------------

bool TableModel::filterMatch(FilterData& filter, QString& text)
{
    const FilterMatcher matcher(filter);
    return filterMatch(filter, matcher, text);
}

bool TableModel::filterMatch(FilterData& filter, FilterMatcher const& matcher, QString& text) const
{
    if (filter.is_regex) {
        // An invalid pattern matches nothing; asking it would also warn once
        // per cell.
        return filter.regex.isValid() && filter.regex.match(text).hasMatch();
    }
    // The alternatives are or-ed, so their order does not change the answer:
    // the whole-text ones are asked all at once, the others one by one.
    if (matcher.matchesWholeText(text))
        return true;
    const Qt::CaseSensitivity case_sensitivity = filter.case_sensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (std::size_t i : matcher.otherAlternatives()) {
        if (alternativeMatches(filter.parsed_filter[i], text, case_sensitivity))
            return true;
    }
    return false;
}

bool TableModel::alternativeMatches(std::vector<std::vector<Piece>>& alternative, QString& text,
                                    Qt::CaseSensitivity case_sensitivity) const
{
    for (auto& condition : alternative) {
        if (condition.empty())
            continue;
        bool const matches = conditionMatches(condition, text, case_sensitivity);
        if (matches == condition.front().negate)
            return false;
    }
    return true;
}

bool TableModel::conditionMatches(std::vector<Piece>& pieces, QString& text, Qt::CaseSensitivity case_sensitivity) const
{
    if (pieces.size() == 1 && isNumericPiece(pieces.front())) {
        QString whole = text;
        return numberPieceMatches(whole, pieces.front());
    }
    // Each piece is taken at its first occurrence after the previous one,
    // without backtracking.
    bool const several = pieces.size() > 1;
    const std::size_t last = pieces.size() - 1;
    qsizetype p = 0;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        Piece& piece = pieces[k];
        if (several && piece.value1.isEmpty())
            continue;
        if (isNumericPiece(piece)) {
            QRegularExpressionMatch const number_match = number_regex.match(text, p);
            QString number = number_match.captured(1);
            const qsizetype length = number.size();
            if (length == 0 || !numberPieceMatches(number, piece))
                return false;
            p += length;
        } else {
            const qsizetype found = text.indexOf(piece.value1, p, case_sensitivity);
            if (found < 0 || (k == 0 && found != 0))
                return false;
            p = found + piece.value1.size();
        }
        if (k == last && p != text.size())
            return false;
    }
    return true;
}

bool TableModel::parsedFilterMatch(QString& text, Piece& piece)
{
    return numberPieceMatches(text, piece);
}

bool TableModel::numberPieceMatches(QString& text, Piece& piece) const
{
    bool ok = false;
    double const number = toDouble(text, ok);
    if (!ok)
        return false;
    bool const between = piece.type == Piece::BETWEEN;
    int c1 = 2;
    int c2 = 2;
    if (text.size() > max_double_compare_length || piece.value1.size() > max_double_compare_length
        || (between && piece.value2.size() > max_double_compare_length)) {
        // Past the precision of a double: compare the digits themselves.
        conditionNumberString(text);
        conditionNumberString(piece.value1);
        c1 = compareNormalized(text, piece.value1);
        if (between) {
            conditionNumberString(piece.value2);
            c2 = compareNormalized(text, piece.value2);
        }
    } else {
        c1 = Utilities::compareNumbers(number, toDouble(piece.value1, ok));
        if (between)
            c2 = Utilities::compareNumbers(number, toDouble(piece.value2, ok));
    }
    switch (piece.type) {
    case Piece::LESS:
        return c1 == 1;
    case Piece::LESS_EQUAL:
        return c1 == 0 || c1 == 1;
    case Piece::GREATER:
        return c1 == 2;
    case Piece::GREATER_EQUAL:
        return c1 == 0 || c1 == 2;
    case Piece::BETWEEN:
        // Inclusive, with the bounds in either order.
        return ((c1 == 0 || c1 == 2) && (c2 == 0 || c2 == 1)) || ((c1 == 0 || c1 == 1) && (c2 == 0 || c2 == 2));
    default:
        return false;
    }
}

void TableModel::conditionNumberString(QString& text) const
{
    static const QRegularExpression normalized(QStringLiteral("^(\\+|-)(\\d\\.\\d+)E(\\+|-)\\d+$"));
    if (normalized.match(text).hasMatch())
        return;

    QString in = text.toUpper();
    if (in.isEmpty() || (in.front() != u'+' && in.front() != u'-'))
        in.prepend(u'+');

    // Sign, mantissa digits (and any stray characters), then the exponent.
    QString out;
    out.reserve(in.size() + 8);
    out += in.front();
    qsizetype i = 1;
    while (i < in.size() && in[i] == u'0')
        ++i;
    qint64 exponent = -1;
    bool in_integer_part = true;
    bool in_leading_fraction_zeros = false;
    bool has_exponent_mark = false;
    int mantissa_digits = 0;
    for (; i < in.size(); ++i) {
        const QChar ch = in[i];
        if (ch == u'.') {
            // Directly after the sign the whole part was zero: the zeros that
            // open the fraction only lower the exponent.
            in_leading_fraction_zeros = in_integer_part && out.size() == 1;
            in_integer_part = false;
            continue;
        }
        if (ch == u'E') {
            has_exponent_mark = true;
            out += u'E';
            bool fits = false;
            int const written = QStringView(in).sliced(i + 1).toInt(&fits);
            if (fits)
                exponent += written;
            else
                out += QStringView(in).sliced(i + 1);
            break;
        }
        if (ch >= u'0' && ch <= u'9') {
            if (in_integer_part) {
                ++exponent;
            } else if (in_leading_fraction_zeros) {
                if (ch == u'0') {
                    --exponent;
                    continue;
                }
                in_leading_fraction_zeros = false;
            }
            ++mantissa_digits;
        }
        out += ch;
    }

    // Nothing but the sign (and perhaps the exponent mark) left: the number
    // was zero.
    if (mantissa_digits == 0) {
        text = QStringLiteral("+0.0E+0");
        return;
    }
    if (!has_exponent_mark)
        out += u'E';
    if (exponent >= 0)
        out += u'+';
    out += QString::number(exponent);
    out.insert(2, u'.');
    const qsizetype mark = out.indexOf(u'E');
    if (mantissa_digits == 1) {
        out.insert(3, u'0');
    } else if (mantissa_digits >= 3) {
        qsizetype end = mark;
        while (end > 4 && out[end - 1] == u'0')
            --end;
        out.remove(end, mark - end);
    }
    text = out;
}

RangeVector TableModel::updateFilterViolationList()
{
    addShownFailures(filter_list, false);
    RangeVector none;
    return none;
}

std::vector<FilterData> TableModel::filtersKeepingShownLines() const
{
    std::vector<FilterData> filters = filter_list;
    addShownFailures(filters, true);
    return filters;
}

void TableModel::addShownFailures(std::vector<FilterData>& filters, bool data_lines_only) const
{
    for (FilterData& filter : filters) {
        bool const column_filter = filter.range.type == RangeType::COLUMN;
        if (!column_filter && filter.range.type != RangeType::ROW)
            continue;
        // A line hidden by the user that the filters did not conceal is
        // shown as far as they go: once the hidden list no longer names it,
        // it is shown again. Passed by as concealed, a list applied again
        // would filter it out although its last application let it through.
        std::vector<int> const& concealed = column_filter ? filtered_rows : filtered_cols;
        RawLineReader cells(tableData, column_filter ? Qt::Vertical : Qt::Horizontal,
                            column_filter ? filter.range.col : filter.range.row);

        // Merged into a sorted list without duplicates, so that refreshing
        // the filters again and again never grows it.
        std::vector<int> known = filter.violation_list;
        sortUnique(known);
        std::vector<int> failing;
        const FilterMatcher matcher(filter);
        auto next_concealed = concealed.begin();
        auto next_known = known.begin();
        int const first = data_lines_only ? std::max(column_filter ? numHeaderRows : numHeaderCols, 0) : 0;
        for (int i = first; i < cells.count(); ++i) {
            while (next_concealed != concealed.end() && *next_concealed < i)
                ++next_concealed;
            if (next_concealed != concealed.end() && *next_concealed == i)
                continue;
            while (next_known != known.end() && *next_known < i)
                ++next_known;
            if (next_known != known.end() && *next_known == i)
                continue;
            if (!filterMatch(filter, matcher, cells.text(i)))
                failing.push_back(i);
        }
        // Only the data lines' new exceptions change a list kept as it is
        // otherwise.
        if (data_lines_only && failing.empty())
            continue;
        std::vector<int> merged;
        merged.reserve(known.size() + failing.size());
        std::set_union(known.begin(), known.end(), failing.begin(), failing.end(), std::back_inserter(merged));
        filter.violation_list = std::move(merged);
    }
}

// ---- Reorderings ------------------------------------------------------------------

void TableModel::sortFilterRows(std::vector<int>& order)
{
    for (FilterData& filter : filter_list) {
        if (filter.range.type == RangeType::ROW) {
            if (filter.range.row >= 0 && std::size_t(filter.range.row) < order.size())
                filter.range.row = order[std::size_t(filter.range.row)];
        } else if (filter.range.type == RangeType::COLUMN) {
            // A column filter's exceptions are rows: they move with them.
            mapThrough(filter.violation_list, order);
            sortUnique(filter.violation_list);
        }
    }
}

void TableModel::sortFilterColumns(std::vector<int>& order)
{
    for (FilterData& filter : filter_list) {
        if (filter.range.type == RangeType::COLUMN) {
            if (filter.range.col >= 0 && std::size_t(filter.range.col) < order.size())
                filter.range.col = order[std::size_t(filter.range.col)];
        } else if (filter.range.type == RangeType::ROW) {
            mapThrough(filter.violation_list, order);
            sortUnique(filter.violation_list);
        }
    }
}

void TableModel::unsortFilterRows(std::vector<int>& order)
{
    // The inverse of a large table's order costs a sort of it: made only
    // for a filter whose exceptions move.
    std::vector<int> inverse;
    bool inverted = false;
    for (FilterData& filter : filter_list) {
        if (filter.range.type == RangeType::COLUMN && !inverted) {
            inverse = inverseOrder(order);
            inverted = true;
        }
        if (filter.range.type == RangeType::ROW) {
            // The first k with order[k] equal to the filter's row.
            auto const found = std::find(order.begin(), order.end(), filter.range.row);
            if (found != order.end())
                filter.range.row = int(found - order.begin());
        } else if (filter.range.type == RangeType::COLUMN) {
            mapThrough(filter.violation_list, inverse);
            sortUnique(filter.violation_list);
        }
    }
}

void TableModel::unsortFilterColumns(std::vector<int>& order)
{
    // The inverse of a large table's order costs a sort of it: made only
    // for a filter whose exceptions move.
    std::vector<int> inverse;
    bool inverted = false;
    for (FilterData& filter : filter_list) {
        if (filter.range.type == RangeType::ROW && !inverted) {
            inverse = inverseOrder(order);
            inverted = true;
        }
        if (filter.range.type == RangeType::COLUMN) {
            auto const found = std::find(order.begin(), order.end(), filter.range.col);
            if (found != order.end())
                filter.range.col = int(found - order.begin());
        } else if (filter.range.type == RangeType::ROW) {
            mapThrough(filter.violation_list, inverse);
            sortUnique(filter.violation_list);
        }
    }
}

// The hidden lines move with the sort and stay listed in ascending order,
// which the look-ups of concealed lines rely on.
void TableModel::sortHiddenRows(std::vector<int>& order)
{
    mapThrough(hidden_rows, order);
    std::sort(hidden_rows.begin(), hidden_rows.end());
}

void TableModel::sortHiddenCols(std::vector<int>& order)
{
    mapThrough(hidden_cols, order);
    std::sort(hidden_cols.begin(), hidden_cols.end());
}

void TableModel::unsortHiddenRows(std::vector<int>& order)
{
    if (hidden_rows.empty())
        return;
    mapThrough(hidden_rows, inverseOrder(order));
    std::sort(hidden_rows.begin(), hidden_rows.end());
}

void TableModel::unsortHiddenCols(std::vector<int>& order)
{
    if (hidden_cols.empty())
        return;
    mapThrough(hidden_cols, inverseOrder(order));
    std::sort(hidden_cols.begin(), hidden_cols.end());
}

// ---- Structural edits -------------------------------------------------------------

void TableModel::shiftStoredIndexesForInsert(Qt::Orientation orientation, int raw_at, int count)
{
    if (raw_at < 0 || count < 1)
        return;
    bool const rows = orientation == Qt::Vertical;
    shiftForInsert(rows ? hidden_rows : hidden_cols, raw_at, count);
    shiftForInsert(rows ? filtered_rows : filtered_cols, raw_at, count);
    const RangeType on_line = rows ? RangeType::ROW : RangeType::COLUMN;
    for (FilterData& filter : filter_list) {
        if (filter.range.type == on_line) {
            int& line = rows ? filter.range.row : filter.range.col;
            if (line >= raw_at)
                line += count;
        } else if (filter.range.type == filterKindConcealing(orientation)) {
            shiftForInsert(filter.violation_list, raw_at, count);
        }
    }
}

void TableModel::shiftStoredIndexesForRemove(Qt::Orientation orientation, std::vector<int> const& removed_raw)
{
    if (removed_raw.empty())
        return;
    bool const rows = orientation == Qt::Vertical;
    shiftForRemove(rows ? hidden_rows : hidden_cols, removed_raw);
    shiftForRemove(rows ? filtered_rows : filtered_cols, removed_raw);
    const RangeType on_line = rows ? RangeType::ROW : RangeType::COLUMN;
    // A filter whose line is gone would otherwise test whatever line moves
    // into its place.
    std::erase_if(filter_list, [&](FilterData const& filter) {
        return filter.range.type == on_line
            && std::binary_search(removed_raw.begin(), removed_raw.end(), rows ? filter.range.row : filter.range.col);
    });
    for (FilterData& filter : filter_list) {
        if (filter.range.type == on_line) {
            int& line = rows ? filter.range.row : filter.range.col;
            line -= int(std::lower_bound(removed_raw.begin(), removed_raw.end(), line) - removed_raw.begin());
        } else if (filter.range.type == filterKindConcealing(orientation)) {
            shiftForRemove(filter.violation_list, removed_raw);
        }
    }
}

void TableModel::dropStoredIndexesFrom(Qt::Orientation orientation, int first_gone)
{
    auto const from = [first_gone](int line) { return line >= first_gone; };
    bool const rows = orientation == Qt::Vertical;
    std::erase_if(rows ? filtered_rows : filtered_cols, from);
    for (FilterData& filter : filter_list) {
        if (filter.range.type == filterKindConcealing(orientation))
            std::erase_if(filter.violation_list, from);
    }
}

std::vector<int> TableModel::rawLinesOfModelRange(Qt::Orientation orientation, int at, int count) const
{
    std::vector<int> raws;
    if (at < 0 || count < 1)
        return raws;
    bool const rows = orientation == Qt::Vertical;
    int const stored = rows ? rowCountRaw() : columnCountRaw();
    for (int m = at; m < at + count && m >= 0; ++m) {
        int const raw = rows ? tableData.getRawFromModelRow(m, false) : tableData.getRawFromModelCol(m, false);
        if (raw < 0 || raw >= stored)
            break;
        raws.push_back(raw);
    }
    return raws;
}

std::vector<int> TableModel::rawLinesOfRawRange(Qt::Orientation orientation, int raw_at, int count) const
{
    std::vector<int> raws;
    int const stored = orientation == Qt::Vertical ? rowCountRaw() : columnCountRaw();
    if (raw_at < 0 || count < 1 || raw_at >= stored)
        return raws;
    raws.resize(std::size_t(std::min(count, stored - raw_at)));
    std::iota(raws.begin(), raws.end(), raw_at);
    return raws;
}

// ---- Relays -----------------------------------------------------------------------

void TableModel::concealRawRow(int row)
{
    tableData.concealRawRow(row, false);
}

void TableModel::concealRawCol(int col)
{
    tableData.concealRawCol(col, false);
}

void TableModel::concealRawRows(std::vector<int> rows)
{
    tableData.concealRawRows(std::move(rows), false);
    refreshVisibleHeaderRows();
    emit refreshHeadersSignal();
}

void TableModel::concealRawCols(std::vector<int> cols)
{
    tableData.concealRawCols(std::move(cols), false);
}

void TableModel::showRawRow(int row)
{
    tableData.showRawRow(row, false);
}

void TableModel::showRawCol(int col)
{
    tableData.showRawCol(col, false);
}

void TableModel::showRawRows(std::vector<int> rows)
{
    tableData.showRawRows(std::move(rows), false);
}

void TableModel::showRawCols(std::vector<int> cols)
{
    tableData.showRawCols(std::move(cols), false);
}

void TableModel::showAllRows()
{
    tableData.showAllRows(false);
}

void TableModel::showAllCols()
{
    tableData.showAllCols(false);
}
