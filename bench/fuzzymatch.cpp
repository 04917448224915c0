// Scores 10,000 option texts against a 5-character query, as the launcher
// does on every keystroke, and highlights the matches.
// Prints: options, matches and the time per query.

#include <QtCore/QElapsedTimer>
#include <QtCore/QRandomGenerator>
#include <QtCore/QStringList>

#include <cstdio>

#include "fuzzymatch.h"

int main()
{
    // Both this table and the next hold 16 entries and the tails hold 10; the literal bounds
    // passed to bounded() below must change with them, or an index could run past the end.
    static char const* const verbs[] = {"Insert", "Remove", "Toggle", "Set",  "Sort",    "Fill",  "Copy", "Move",
                                        "Select", "Open",   "Hide",   "Show", "Convert", "Split", "Trim", "Find"};
    static char const* const things[] = {"Rows",    "Columns", "Cells",   "Selected Cells", "Header Rows",     "File",
                                         "Table",   "Theme",   "Filters", "Series",         "Random Integers", "UUIDs",
                                         "Letters", "Dates",   "Numbers", "Markdown"};
    static char const* const tails[] = {"Before",   "After",    "Ascending",      "Descending",     "to Upper Case",
                                        "as Table", "in Place", "from Clipboard", "with Delimiter", ""};
    // The fixed seed makes a build produce the same texts on every run, so its timings can be
    // compared.
    QRandomGenerator random(42);
    QStringList options;
    for (int i = 0; i < 10000; ++i) {
        // The first call fills %1 to %3 together and the second puts the index into %4, which
        // keeps every text unique even when the words repeat, as in "Sort Rows Before (7)".
        options.append(QStringLiteral("%1 %2 %3 (%4)")
                           .arg(QLatin1String(verbs[random.bounded(16)]), QLatin1String(things[random.bounded(16)]),
                                QLatin1String(tails[random.bounded(10)]))
                           .arg(i));
    }

    const QString query = QStringLiteral("insro");
    constexpr int queries = 50;
    int matches = 0;
    std::vector<int> positions;
    QElapsedTimer timer;
    timer.start();
    for (int q = 0; q < queries; ++q) {
        // Reset for each query, so the printed count is that of one pass, not 50 times as many.
        matches = 0;
        for (QString const& option : std::as_const(options)) {
            int score = 0;
            Utilities::fuzzySearchScoreAndMatch(score, positions, query, option);
            // A score of 0 still counts as a match; only negative scores are rejected.
            if (score >= 0)
                ++matches;
        }
    }
    // Nanoseconds to milliseconds, then the mean: 500,000,000 ns over 50 queries gives 10 ms.
    double const score_ms = timer.nsecsElapsed() / 1e6 / queries;

    // This single pass scores again because highlighting needs each option's own positions, so its
    // time includes the scoring.
    timer.restart();
    qsizetype length = 0;
    for (QString const& option : std::as_const(options)) {
        int score = 0;
        Utilities::fuzzySearchScoreAndMatch(score, positions, query, option);
        if (score >= 0)
            length += Utilities::highlightOption(option, positions, QString(), QString(), "<b>", "</b>").size();
    }
    double const highlight_ms = timer.nsecsElapsed() / 1e6;

    std::printf("options=%lld query_chars=%lld matches=%d score_ms_per_query=%.2f "
                "score_and_highlight_ms=%.2f highlight_chars=%lld\n",
                static_cast<long long>(options.size()), static_cast<long long>(query.size()), matches, score_ms,
                highlight_ms, static_cast<long long>(length));
    return 0;
}
