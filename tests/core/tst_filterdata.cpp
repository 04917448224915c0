/*
 * Checks how a filter text is parsed and escaped, and how filters are compared, sorted and turned
 * into a list of violations. parsed() stores the text in a fresh FilterData and runs the
 * conversion; describe() then flattens the nested result into one string, so that the parse table
 * can hold its expectations as plain text. columnFilter() skips parsing and builds filters from a
 * row, a type and a violation list for the equality, sorting and violation tests. The tests share
 * no state: each slot builds its own filters.
 */
#include <QtTest/QtTest>

#include "filterdata.h"

namespace {

using Piece = FilterData::ParsedFilterData;

// A compact picture of a parsed filter: alternatives joined by " | ", terms by
// " & ", pieces by " * "; a piece is its kind and values, "!" when negated.
QString describe(FilterData::ParsedFilter const& parsed)
{
    // Indexed by the numeric value of piece.type, so the order here must follow that enum. A kind
    // added there needs an entry here, or the lookup runs past the end of the array.
    static char const* kinds[] = {"T", "L", "LE", "G", "GE", "IN"};
    QStringList alternatives;
    for (auto const& alternative : parsed) {
        QStringList terms;
        for (auto const& term : alternative) {
            QStringList pieces;
            for (Piece const& piece : term) {
                QString text = QString::fromLatin1(kinds[piece.type]) + '[' + piece.value1;
                // A range prints both of its bounds. A second value on another kind is printed as
                // a marker that no table row expects, so a stray value2 fails the comparison
                // instead of going unnoticed.
                if (piece.type == Piece::BETWEEN)
                    text += ',' + piece.value2;
                else if (!piece.value2.isEmpty())
                    text += ",<unexpected>";
                text += ']';
                // The negation flag sits on each piece, not on the term, so a negated term of two
                // pieces shows two marks.
                pieces << (piece.negate ? '!' + text : text);
            }
            terms << pieces.join(" * ");
        }
        alternatives << terms.join(" & ");
    }
    return alternatives.join(" | ");
}

FilterData parsed(QString const& text)
{
    FilterData filter;
    filter.filter_string = text;
    filter.convertFilterStrToRegexList();
    return filter;
}

// The type can be ROW as well, whatever the function's name says; violationList() uses that to mix
// both kinds. The filter text stays unset unless the caller fills it in.
FilterData columnFilter(int row, std::vector<int> violations, RangeType type = RangeType::COLUMN)
{
    FilterData filter;
    filter.range = Range(0, type, RangeIndexType::RAW);
    filter.range.row = row;
    filter.violation_list = std::move(violations);
    return filter;
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table for
// the slot it is named after. parse() therefore runs once for each row of parse_data().
class TestFilterData : public QObject {
    Q_OBJECT

private slots:
    // In the filter texts, B stands for a backslash.
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("structure");
        // Empty text still gives one alternative with one term and one empty text piece, not an
        // empty list.
        QTest::newRow("empty") << ""
                               << "T[]";
        QTest::newRow("or") << "apple|pear"
                            << "T[apple] | T[pear]";
        QTest::newRow("and not") << "a&!b"
                                 << "T[a] & !T[b]";
        QTest::newRow("empty alternative kept") << "a||b"
                                                << "T[a] | T[] | T[b]";
        QTest::newRow("lone not") << "!"
                                  << "!T[]";
        // The mark is read before the term is split at the star, and is then copied to both
        // pieces.
        QTest::newRow("negation covers every piece") << "!a*b"
                                                     << "!T[a] * !T[b]";
        // The mark counts only as the very first character of the term. Here a space comes first,
        // so the mark is text, and trimming afterwards removes just the space.
        QTest::newRow("not after space") << " !x"
                                         << "T[!x]";
        QTest::newRow("not inside") << "a!b"
                                    << "T[a!b]";
        QTest::newRow("wildcard") << "a*b"
                                  << "T[a] * T[b]";
        // A star at either end leaves an empty piece on that side, so the stars are not lost from
        // the parsed form.
        QTest::newRow("wildcards at ends") << "*ab*"
                                           << "T[] * T[ab] * T[]";
        QTest::newRow("pieces trimmed") << " a * b "
                                        << "T[a] * T[b]";
        QTest::newRow("slash") << "a/b"
                               << "T[a/b]";
        QTest::newRow("two slashes") << "//"
                                     << "T[//]";
        QTest::newRow(">= 10") << ">= 10"
                               << "GE[10]";
        QTest::newRow("< 2.5") << "< 2.5"
                               << "L[2.5]";
        // With the number on the left the comparison is read from the number's side: 7 > value
        // means value < 7, hence L and not G.
        QTest::newRow("7 >") << "7 >"
                             << "L[7]";
        // The number is kept as typed; it is not rewritten as 0.5.
        QTest::newRow("<=.5") << "<=.5"
                              << "LE[.5]";
        QTest::newRow("4>=") << "4>="
                             << "LE[4]";
        // A trailing minus means "5 or less"; the trailing plus further down means "5 or more".
        QTest::newRow("5-") << "5-"
                            << "LE[5]";
        QTest::newRow("> 1") << "> 1"
                             << "G[1]";
        QTest::newRow("1e3<") << "1e3<"
                              << "G[1e3]";
        QTest::newRow("4<=") << "4<="
                             << "GE[4]";
        QTest::newRow("5+") << "5+"
                            << "GE[5]";
        QTest::newRow("3-7") << "3-7"
                             << "IN[3,7]";
        QTest::newRow("spaced between") << " 5 - 7 "
                                        << "IN[5,7]";
        // The first minus is a sign, the second separates the bounds and the third is again a
        // sign, giving -2 and -1.
        QTest::newRow("-2--1") << "-2--1"
                               << "IN[-2,-1]";
        QTest::newRow("exponents") << "1E+2 - 2.e-1"
                                   << "IN[1E+2,2.e-1]";
        // There is no number before the minus, so it is neither a range nor "or less", and the
        // whole stays text.
        QTest::newRow("bare negative is text") << "-5"
                                               << "T[-5]";
        // The split at the star comes first and each piece is then tested for a comparison, so one
        // term can mix kinds.
        QTest::newRow("comparison per piece") << "<5*x"
                                              << "L[5] * T[x]";
        QTest::newRow("comparison per alternative") << "<5|>10"
                                                    << "L[5] | G[10]";
        QTest::newRow("not a number") << "abc<"
                                      << "T[abc<]";
        QTest::newRow("escaped minus") << "B-5"
                                       << "T[-5]";
        QTest::newRow("escaped less") << "B<5"
                                      << "T[<5]";
        QTest::newRow("escaped not") << "B!x"
                                     << "T[!x]";
        // The first mark negates; the escaped one is the text being negated.
        QTest::newRow("escaped not after not") << "!B!"
                                               << "!T[!]";
        QTest::newRow("escaped bar") << "aB|b"
                                     << "T[a|b]";
        QTest::newRow("escaped and") << "a B& b"
                                     << "T[a & b]";
        QTest::newRow("escaped star") << "aB*b"
                                      << "T[a*b]";
        // Without the backslash this would be GE[5], as in the "5+" row.
        QTest::newRow("escaped plus") << "5B+"
                                      << "T[5+]";
        // An unescaped hash at the start would switch to a regular expression, which parse() rules
        // out for its rows.
        QTest::newRow("escaped hash") << "B#x"
                                      << "T[#x]";
        QTest::newRow("hash inside") << "x#"
                                     << "T[x#]";
        QTest::newRow("escaped backslash") << "BBn"
                                           << "T[Bn]";
        // A backslash before a character with no special meaning is not dropped: it comes out as
        // two. The row above differs, as there two typed backslashes give one.
        QTest::newRow("lone backslash stays doubled") << "Bn"
                                                      << "T[BBn]";
        // The first backslash escapes the second, which leaves the bar free to split the
        // alternatives.
        QTest::newRow("escaped backslash before bar") << "BB|x"
                                                      << "T[B] | T[x]";
        QTest::newRow("placeholder look-alike") << "Bvb/vb"
                                                << "T[BBvb/vb]";
        QTest::newRow("escaped look-alike") << "B|vb/vb"
                                            << "T[|vb/vb]";
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QString, structure);
        // Both columns are translated, so a row cannot use a capital B as an ordinary letter.
        text.replace('B', '\\');
        structure.replace('B', '\\');
        const FilterData filter = parsed(text);
        QVERIFY(!filter.is_regex);
        QCOMPARE(describe(filter.parsed_filter), structure);
    }

    void regex()
    {
        // A leading hash makes the rest of the text the pattern, and no pieces are produced.
        FilterData filter = parsed(QStringLiteral("#^a.*z$"));
        QVERIFY(filter.is_regex);
        QVERIFY(filter.parsed_filter.empty());
        QCOMPARE(filter.regex.pattern(), QStringLiteral("^a.*z$"));
        QVERIFY(filter.regex.match("abcz").hasMatch());
        QVERIFY(!filter.regex.match("Abcz").hasMatch()); // patterns are case-sensitive

        // Nothing after the hash gives an empty pattern, which matches every text.
        filter = parsed(QStringLiteral("#"));
        QVERIFY(filter.is_regex);
        QVERIFY(filter.regex.match("").hasMatch());
        QVERIFY(filter.regex.match("anything").hasMatch());

        // Parsing again replaces the earlier result.
        filter.filter_string = QStringLiteral("a|b");
        filter.convertFilterStrToRegexList();
        // The second call in a row shows that the list is rebuilt: if the parse appended, four
        // alternatives would be left.
        filter.convertFilterStrToRegexList();
        QVERIFY(!filter.is_regex);
        QCOMPARE(describe(filter.parsed_filter), QStringLiteral("T[a] | T[b]"));
    }

    void invalidRegexMatchesNothing()
    {
        const FilterData filter = parsed(QStringLiteral("#(unclosed"));
        QVERIFY(filter.is_regex);
        QVERIFY(!filter.regex.isValid());
        // Matching with an invalid pattern makes Qt print a warning. It has to be announced before
        // match() is called, and the test fails if the warning does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("invalid QRegularExpression"));
        QVERIFY(!filter.regex.match("(unclosed").hasMatch());
    }

    void escaping()
    {
        QCOMPARE(Utilities::applyEscapeCharsToFilterStr("a|b-c"), QStringLiteral("a\\|b\\-c"));
        // Two characters become four: the backslash turns into two, and the hash gains one in
        // front.
        QCOMPARE(Utilities::applyEscapeCharsToFilterStr("\\#"), QStringLiteral("\\\\\\#"));
        QCOMPARE(describe(parsed(Utilities::applyEscapeCharsToFilterStr("a|b-c")).parsed_filter),
                 QStringLiteral("T[a|b-c]"));
        const FilterData hash = parsed(Utilities::applyEscapeCharsToFilterStr("#x"));
        QVERIFY(!hash.is_regex);
        QCOMPARE(describe(hash.parsed_filter), QStringLiteral("T[#x]"));
    }

    // Any text, escaped, parses to one literal piece holding the text.
    void escapingRoundTripsRandomText()
    {
        // Mixes the operators with digits, spaces and short words, so that random joins form
        // things like "5-" or a backslash before a letter.
        const QStringList atoms {"a", "Z", " ", "\\", "/",   "|",   "&",  "*",   "<",   ">",   "+",  "-",  "!", "#",
                                 "5", ".", "e", "vb", "not", "min", "lb", "and", "ast", "pls", "gt", "lt", "é"};
        // The fixed seed gives the same texts on each run, so a failure can be repeated.
        QRandomGenerator random(20240607);
        for (int round = 0; round < 3000; ++round) {
            QString text;
            // Lengths run from 0 to 11 atoms, so the empty text is covered too and must give T[].
            int const length = int(random.bounded(12));
            for (int i = 0; i < length; ++i)
                text += atoms[int(random.bounded(atoms.size()))];
            const FilterData filter = parsed(Utilities::applyEscapeCharsToFilterStr(text));
            QVERIFY2(!filter.is_regex, qPrintable(text));
            // The expected text is trimmed because parsing trims pieces, and escaping does not
            // protect outer spaces.
            QCOMPARE(describe(filter.parsed_filter), QStringLiteral("T[%1]").arg(text.trimmed()));
        }
    }

    void equality()
    {
        FilterData a = columnFilter(0, {1, 2});
        a.filter_string = QStringLiteral("x");
        a.convertFilterStrToRegexList();
        FilterData b = columnFilter(0, {1, 2, 3, 4});
        b.filter_string = QStringLiteral("x");
        QVERIFY(a == b); // parsed form and violation list do not count
        QVERIFY(!(a != b));

        // c is reset to b before each change, so a single field differs in each comparison.
        FilterData c = b;
        c.filter_string = QStringLiteral("X");
        QVERIFY(a != c);
        c = b;
        c.case_sensitive = true;
        QVERIFY(a != c);
        c = b;
        c.is_regex = true;
        QVERIFY(a != c);
        c = b;
        c.range.col = 1;
        QVERIFY(a != c);
        c = b;
        c.range.type = RangeType::ROW;
        QVERIFY(a != c);
    }

    void sortOrders()
    {
        FilterData a = columnFilter(1, {});
        FilterData b = columnFilter(2, {});
        // The columns run against the rows (5 and 3 against 1 and 2), so a comparison that looked
        // at the wrong field would give the opposite answer.
        a.range.col = 5;
        b.range.col = 3;
        QVERIFY(sortFilterRowAscending(a, b));
        QVERIFY(!sortFilterRowAscending(b, a));
        QVERIFY(sortFilterColAscending(b, a));
        QVERIFY(!sortFilterColAscending(a, b));
    }

    void violationList()
    {
        std::vector<FilterData> filters {
            columnFilter(3, {2, 9, 5}),
            columnFilter(1, {5, 7}),
            columnFilter(2, {1, 1, 4}, RangeType::ROW),
            columnFilter(2, {7, 7, 2}),
        };
        // The COLUMN filters are taken in row order: 5 7, then 7 7 2, then 2 9 5. Equal neighbours
        // collapse, even across two filters, while the last 5 stays because 9 stands between it
        // and any other 5.
        QCOMPARE(Utilities::computeViolationList(filters, Axis::VERTICAL), (std::vector<int> {5, 7, 2, 9, 5}));
        // The call sorts the caller's vector in place, so the later calls start from a different
        // order than the one written above.
        QVERIFY(std::is_sorted(filters.begin(), filters.end(), sortFilterRowAscending));
        QCOMPARE(Utilities::computeViolationList(filters, Axis::BOTH), (std::vector<int> {5, 7, 2, 9, 5}));
        // Here the ROW filter alone counts, and its 1 1 4 shrinks to 1 4.
        QCOMPARE(Utilities::computeViolationList(filters, Axis::HORIZONTAL), (std::vector<int> {1, 4}));

        std::vector<FilterData> none;
        QVERIFY(Utilities::computeViolationList(none, Axis::VERTICAL).empty());
    }

    void metaType()
    {
        const FilterData filter = parsed(QStringLiteral("a"));
        const QVariant variant = QVariant::fromValue(filter);
        // The comparison uses FilterData's own ==, which looks at the text, flags and range but
        // not at the parsed pieces.
        QCOMPARE(variant.value<FilterData>(), filter);
    }
};

// The tests run under a QCoreApplication and need no display. The generated .moc is included after
// the class because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestFilterData)
#include "tst_filterdata.moc"
