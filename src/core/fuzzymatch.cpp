#include "fuzzymatch.h"

#include <QtCore/QVarLengthArray>

#include <algorithm>
#include <climits>
#include <iterator>

namespace {

constexpr int match_reward = 60;
constexpr int gap_base_penalty = 20;
constexpr int gap_step_penalty = 3;

// The case folding of QString's case-insensitive search, with a shortcut for
// ASCII, which nearly every option text is.
inline char16_t fold(char16_t c)
{
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
    return char16_t(QChar::toCaseFolded(char32_t(c)));
}

void appendEscaped(QString& out, QStringView text)
{
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'<':
            out += QLatin1String("&lt;");
            break;
        case u'>':
            out += QLatin1String("&gt;");
            break;
        case u'&':
            out += QLatin1String("&amp;");
            break;
        default:
            out += c;
        }
    }
}

} // namespace

namespace Utilities {

void fuzzySearchScoreAndMatch(int& score, std::vector<int>& match, QString query, QString const& text)
{
    score = -1;
    match.clear();

    // Called for every option on every keystroke: work in stack buffers, with
    // the folded characters of query and text and, for the text, the position
    // of each kept character in the text with its spaces.
    QVarLengthArray<char16_t, 32> q;
    for (const QChar c : std::as_const(query)) {
        if (c != u' ')
            q.append(fold(c.unicode()));
    }
    const qsizetype m = q.size();
    if (m == 0)
        return;

    QVarLengthArray<char16_t, 128> t;
    QVarLengthArray<int, 128> original;
    char16_t const* chars = reinterpret_cast<char16_t const*>(text.constData());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (chars[i] != u' ') {
            t.append(fold(chars[i]));
            original.append(int(i));
        }
    }
    const qsizetype n = t.size();
    if (m > n)
        return;

    // Occurrences of each query character, one list after the other in occ;
    // list j is occ[offset[j] .. offset[j + 1]). Each list starts one place
    // after the first occurrence of the character before.
    QVarLengthArray<int, 256> occ;
    QVarLengthArray<qsizetype, 33> offset(m + 1);
    qsizetype from = 0;
    for (qsizetype j = 0; j < m; ++j) {
        offset[j] = occ.size();
        char16_t const wanted = q[j];
        for (qsizetype p = from; p < n; ++p) {
            if (t[p] == wanted)
                occ.append(int(p));
        }
        if (occ.size() == offset[j])
            return;
        from = occ[offset[j]] + 1;
    }
    offset[m] = occ.size();

    // One greedy candidate per occurrence of the first character. Candidates
    // start further right one after another, so each list's cursor only moves
    // forward: all candidates together cost one walk over the lists.
    QVarLengthArray<qsizetype, 32> cursor(m);
    for (qsizetype j = 0; j < m; ++j)
        cursor[j] = offset[j];
    QVarLengthArray<int, 32> candidate(m);
    QVarLengthArray<int, 32> best(m);
    qint64 best_score = 0;
    bool found = false;
    for (qsizetype first = offset[0]; first < offset[1]; ++first) {
        candidate[0] = occ[first];
        qint64 candidate_score = qint64(match_reward) * m;
        bool complete = true;
        for (qsizetype j = 1; j < m; ++j) {
            int const previous = candidate[j - 1];
            qsizetype k = cursor[j];
            while (k < offset[j + 1] && occ[k] <= previous)
                ++k;
            cursor[j] = k;
            if (k == offset[j + 1]) {
                complete = false;
                break;
            }
            candidate[j] = occ[k];
            int const distance = candidate[j] - previous;
            if (distance > 1)
                candidate_score -= qint64(gap_step_penalty) * distance + gap_base_penalty;
        }
        // No later start can complete either, as its positions only lie
        // further right.
        if (!complete)
            break;
        if (!found || candidate_score > best_score) {
            found = true;
            best_score = candidate_score;
            std::copy(candidate.cbegin(), candidate.cend(), best.begin());
        }
    }
    if (!found || best_score < 0)
        return;

    score = int(std::min<qint64>(best_score, INT_MAX));
    match.resize(std::size_t(m));
    for (qsizetype j = 0; j < m; ++j)
        match[std::size_t(j)] = original[best[j]];
}

QString highlightOption(QString const& text, std::vector<int> const& positions, QString const& prefix,
                        QString const& suffix, QString const& open_tag, QString const& close_tag)
{
    // Positions normally come ascending and inside the text from the matcher;
    // anything else is put in order and cut to the text rather than giving
    // crossed tags.
    const qsizetype size = text.size();
    auto const inside = [size](int p) { return p >= 0 && p < size; };
    std::vector<int> const* ordered = &positions;
    std::vector<int> cleaned;
    if (!std::is_sorted(positions.begin(), positions.end())
        || std::adjacent_find(positions.begin(), positions.end()) != positions.end()
        || !std::all_of(positions.begin(), positions.end(), inside)) {
        std::copy_if(positions.begin(), positions.end(), std::back_inserter(cleaned), inside);
        std::sort(cleaned.begin(), cleaned.end());
        cleaned.erase(std::unique(cleaned.begin(), cleaned.end()), cleaned.end());
        ordered = &cleaned;
    }

    QString result;
    result.reserve(prefix.size() + text.size() + suffix.size() + 30 * qsizetype(positions.size()) + 33);
    result += prefix;
    const QStringView view(text);
    qsizetype done = 0;
    std::size_t k = 0;
    while (k < ordered->size()) {
        int const first = (*ordered)[k];
        int last = first;
        ++k;
        while (k < ordered->size() && (*ordered)[k] == last + 1)
            last = (*ordered)[k++];
        appendEscaped(result, view.sliced(done, first - done));
        result += open_tag;
        appendEscaped(result, view.sliced(first, last - first + 1));
        result += close_tag;
        done = last + 1;
    }
    appendEscaped(result, view.sliced(done));
    result += suffix;
    return result;
}

QString highlightOption(QString const& text, QString const& prefix, QString const& suffix)
{
    return highlightOption(text, {}, prefix, suffix, QString(), QString());
}

QString getBoldColorTag(QString const& colour)
{
    return QStringLiteral("<b style=\"color:%1;\">").arg(colour);
}

} // namespace Utilities
