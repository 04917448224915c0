/*
 * Checks how a table model's filters accept or reject cells, and how the filtered, hidden and
 * excepted line numbers follow changes to the table. The first half hands single texts to
 * filterMatch and compares the answers with tables of expected results, or with a deliberately
 * longer way of evaluating the same filter. The second half fills small tables, applies filter and
 * hidden lists, and reads back which raw rows and columns are concealed. Each test builds its own
 * model, so no state passes from one to the next. A filter on a column conceals rows, and a filter
 * on a row conceals columns.
 */
#include <QtCore/QRandomGenerator>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include "modeltestaccess.h"
#include "modeltestutil.h"
#include "tablemodel.h"

namespace {

using ModelTest::makeFilter;

// Writes the rows of cells given as "a,b,c;d,e,f" at raw (0, 0).
void fillRaw(TableModel& model, QString const& table)
{
    // Nothing is quoted, so a cell cannot contain a comma or a semicolon. Empty parts are kept:
    // "a,,b" writes an empty middle cell.
    const QStringList rows = table.split(QLatin1Char(';'));
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList cells = rows[r].split(QLatin1Char(','));
        for (int c = 0; c < cells.size(); ++c)
            model.tableData.setValueRaw(r, c, cells[c], false);
    }
}

using ModelTest::concealedRows;

// Works as concealedRows does, for columns: the model's storage fills the list with raw indexes,
// so the result still names a column by its place before anything was concealed.
std::vector<int> concealedCols(TableModel const& model)
{
    std::vector<int> cols;
    model.tableData.getConcealedColsRaw(cols, false);
    return cols;
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot whose name ends in _data is
// not a test: it fills the table for the slot of the same name without the ending, which then runs
// once per row.
class TestFilters : public QObject {
    Q_OBJECT

private slots:
    void filterMatch_data();
    void filterMatch();
    void emptyParsedListRejectsEverything();
    void wholeTextAlternatives_data();
    void wholeTextAlternatives();
    void wholeTextAlternativesForEveryCodePoint();
    void contentsFiltersMatchAsWalked();
    void numericPiecesAreNormalizedInPlaceConsistently();
    void conditionNumberString_data();
    void conditionNumberString();

    void applyColumnFilter();
    void applyRowFilterConcealsColumns();
    void filtersOfOneAxisListEachLineOnce();
    void applyCombinesHiddenAndFiltered();
    void applyNothingDropsContextBits();
    void invalidRegexConcealsEveryDataRow();
    void hiddenIndexesBeyondTableAreIgnored();
    void filterOnTransposedTable();
    void violationListKeepsShownRows();
    void listKeepingShownLines();

    void reorderingCarriesIndexes();
    void structuralEditsShiftStoredIndexes();
};

// The column names and types must agree with the QFETCH lines in filterMatch, which look the
// values up by name.
void TestFilters::filterMatch_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<bool>("passes");

    // One text piece covers the whole cell, ignoring case.
    QTest::newRow("text exact") << "abc"
                                << "abc" << true;
    QTest::newRow("text other case") << "abc"
                                     << "ABC" << true;
    QTest::newRow("text longer cell") << "abc"
                                      << "abcd" << false;
    QTest::newRow("text prefixed cell") << "abc"
                                        << "xabc" << false;
    // The spaces belong to the filter text and are dropped when it is parsed; the cell has none.
    QTest::newRow("spaces trimmed") << "  abc "
                                    << "abc" << true;
    // Wildcards: first piece at the start, last at the end, no backtracking.
    QTest::newRow("prefix") << "abc*"
                            << "abcdef" << true;
    QTest::newRow("prefix misses") << "abc*"
                                   << "xabc" << false;
    QTest::newRow("suffix") << "*abc"
                            << "xyzabc" << true;
    // The piece is found at position 0 and ends at 3, but the cell is 6 long, so the last piece
    // does not reach the end. A matcher that tried later occurrences would accept this cell.
    QTest::newRow("suffix first occurrence") << "*abc"
                                             << "abcabc" << false;
    QTest::newRow("inner pieces") << "a*c*e"
                                  << "abcde" << true;
    // The "e" is found at position 4, and the search for "c" goes on from there, so the "c" at
    // position 2 no longer counts.
    QTest::newRow("inner pieces out of order") << "a*e*c"
                                               << "abcde" << false;
    QTest::newRow("star alone") << "*"
                                << "anything" << true;
    QTest::newRow("star alone empty cell") << "*"
                                           << "" << true;
    // An empty filter text is a whole-text match with the empty cell, not the absence of a filter:
    // it rejects the cell "a" below.
    QTest::newRow("empty filter empty cell") << ""
                                             << "" << true;
    QTest::newRow("empty filter text cell") << ""
                                            << "a" << false;
    // And, or, not.
    QTest::newRow("and/or first alt") << "*abc*&*def*|*ghi"
                                      << "def123abc" << true;
    // And binds tighter than or: the filter reads as (*abc* and *def*) or *ghi. "ghi" needs the
    // second alternative alone, while "abc" and "def" below each meet just one of the two and-ed
    // terms.
    QTest::newRow("and/or second alt") << "*abc*&*def*|*ghi"
                                       << "ghi" << true;
    QTest::newRow("and/or half") << "*abc*&*def*|*ghi"
                                 << "abc" << false;
    QTest::newRow("and/or other half") << "*abc*&*def*|*ghi"
                                       << "def" << false;
    QTest::newRow("not passes") << "!*abc*"
                                << "def" << true;
    QTest::newRow("not rejects") << "!*abc*"
                                 << "abcdef" << false;
    // Each "!" negates its own term. "cat" starts with neither letter and passes both; "bat"
    // passes the first term and fails the second.
    QTest::newRow("not and") << "!a*&!b*"
                             << "cat" << true;
    QTest::newRow("not and rejects") << "!a*&!b*"
                                     << "bat" << false;
    // In the filter itself there is one backslash, which turns the star into an ordinary
    // character.
    QTest::newRow("escaped star literal") << "a\\*b"
                                          << "a*b" << true;
    QTest::newRow("escaped star not wildcard") << "a\\*b"
                                               << "axb" << false;
    // Comparisons over the whole cell.
    QTest::newRow("less") << "<50"
                          << "30" << true;
    QTest::newRow("less rejects") << "<50"
                                  << "70" << false;
    // A cell that is no number fails a comparison. The empty cell below fails too: it is not read
    // as 0, which would pass.
    QTest::newRow("less rejects text") << "<50"
                                       << "x" << false;
    QTest::newRow("less rejects empty") << "<50"
                                        << "" << false;
    QTest::newRow("less equal bound") << "<=50"
                                      << "50" << true;
    // A minus after the number means up to and including it, and a plus means from it upwards, so
    // 50 passes both "50-" and "50+".
    QTest::newRow("trailing minus bound") << "50-"
                                          << "50" << true;
    QTest::newRow("trailing minus above") << "50-"
                                          << "51" << false;
    QTest::newRow("plus bound") << "50+"
                                << "50" << true;
    QTest::newRow("plus above") << "50+"
                                << "70" << true;
    QTest::newRow("plus below") << "50+"
                                << "30" << false;
    QTest::newRow("greater strict") << ">50"
                                    << "50" << false;
    QTest::newRow("greater exponent") << ">1e3"
                                      << "1500" << true;
    // Both ends belong to the range: 0 and 10 pass "0-10".
    QTest::newRow("between low") << "0-10"
                                 << "0" << true;
    QTest::newRow("between inside") << "0-10"
                                    << "4.2" << true;
    QTest::newRow("between high") << "0-10"
                                  << "10" << true;
    QTest::newRow("between above") << "0-10"
                                   << "12" << false;
    // The bounds may come in either order: "10-0" accepts 4.2 and rejects 12 just as "0-10" does.
    QTest::newRow("between reversed") << "10-0"
                                      << "4.2" << true;
    QTest::newRow("between reversed above") << "10-0"
                                            << "12" << false;
    // The first and third minus are signs and the second separates the bounds, giving the range
    // from -2 to -1.
    QTest::newRow("between negatives") << "-2--1"
                                       << "-1.5" << true;
    // The next rows fix what counts as a number in a cell: one sign, surrounding spaces, an
    // exponent (4e1 is 40) and a leading point are accepted. Two signs, trailing text or a point
    // without digits are not.
    QTest::newRow("less signed") << "<50"
                                 << "+30" << true;
    QTest::newRow("less spaced") << "<50"
                                 << " 30 " << true;
    QTest::newRow("less exponent cell") << "<50"
                                        << "4e1" << true;
    QTest::newRow("less two signs") << "<50"
                                    << "+-30" << false;
    QTest::newRow("less trailing text") << "<50"
                                        << "30kg" << false;
    QTest::newRow("less point only") << "<50"
                                     << "." << false;
    QTest::newRow("less leading point") << "<50"
                                        << ".5" << true;
    // Negation turns the answer of the comparison around, so "!<50" is wider than "50+": the text
    // "x" is not below 50 and passes.
    QTest::newRow("not less") << "!<50"
                              << "70" << true;
    QTest::newRow("not less text") << "!<50"
                                   << "x" << true;
    // Past 16 characters the digits themselves are compared.
    QTest::newRow("20 digits less") << "<5"
                                    << "12345678901234567890" << false;
    QTest::newRow("20 digits greater") << ">5"
                                       << "12345678901234567890" << true;
    // As doubles both numbers round to the same value, since neighbouring doubles of this size lie
    // 2048 apart. This row passes only if the last digit is really compared.
    QTest::newRow("20 digits last digit") << ">12345678901234567890"
                                          << "12345678901234567891" << true;
    QTest::newRow("20 digits equal") << ">12345678901234567890"
                                     << "12345678901234567890" << false;
    // Among negative numbers the larger digits make the smaller number, so the order of the digits
    // has to be turned around.
    QTest::newRow("20 digits negative") << "<-12345678901234567890"
                                        << "-12345678901234567891" << true;
    // Zero normalizes to exponent 0 while the tiny value has a negative exponent. Going by
    // exponents alone would put the tiny positive value below zero.
    QTest::newRow("tiny positive above zero") << ">0"
                                              << "0.00000000000000001234" << true;
    QTest::newRow("tiny positive not below zero") << "<0"
                                                  << "0.00000000000000001234" << false;
    QTest::newRow("tiny negative below zero") << "<0"
                                              << "-0.0000000000000000123" << true;
    // A comparison among wildcard pieces matches the number at that place.
    QTest::newRow("number in text") << "x*>5"
                                    << "x7" << true;
    QTest::newRow("number in text too small") << "x*>5"
                                              << "x3" << false;
    // The comparison is the last piece, so its number has to run to the end of the cell; here an
    // "a" is left over after the 7.
    QTest::newRow("number in text not at end") << "x*>5"
                                               << "x7a" << false;
    // The comparison is the first piece, so the number stands at the start of the cell, and "kg"
    // must then close it.
    QTest::newRow("number then text") << "<10*kg"
                                      << "7kg" << true;
    QTest::newRow("number then text no number") << "<10*kg"
                                                << "kg" << false;
    // Regular expressions: case-sensitive, unanchored.
    QTest::newRow("regex anchored") << "#^a.*z$"
                                    << "abcz" << true;
    // Unlike the wildcard texts above, the pattern minds case: "^a" does not find "A".
    QTest::newRow("regex case") << "#^a.*z$"
                                << "Abcz" << false;
    QTest::newRow("regex unanchored") << "#b"
                                      << "abc" << true;
    // A pattern that does not compile matches nothing, not even the cell with the same text as the
    // pattern.
    QTest::newRow("regex invalid") << "#("
                                   << "(" << false;
    // The empty pattern is found in any text, so "#" passes "abc" where the empty filter text
    // rejects it.
    QTest::newRow("regex empty") << "#"
                                 << "abc" << true;
}

void TestFilters::filterMatch()
{
    QFETCH(QString, filter);
    QFETCH(QString, cell);
    QFETCH(bool, passes);
    TableModel model(false);
    // The model holds no cells here: filterMatch gets the text to test as an argument and does not
    // have to read it from column 0.
    FilterData data = makeFilter(RangeType::COLUMN, 0, filter);
    QCOMPARE(model.filterMatch(data, cell), passes);
    // A second look, with the pieces possibly normalized, answers the same.
    QCOMPARE(model.filterMatch(data, cell), passes);
}

namespace {

// The filter with an always satisfied condition (a lone "*": two empty
// pieces, both skipped) added to each alternative: no alternative accepts a
// single whole text any more, so every one is walked piece by piece, as it
// is written. The answers must not change.
FilterData walkedAsWritten(FilterData filter)
{
    using Piece = FilterData::ParsedFilterData;
    // The nesting is alternative, and-ed term, piece, so "alpha|beta" becomes the equivalent of
    // "alpha&*|beta&*". The parameter is a copy, which leaves the caller's filter in its short
    // form for comparison.
    for (auto& alternative : filter.parsed_filter)
        alternative.push_back({Piece(), Piece()});
    return filter;
}

// A filter of one alternative of one literal piece, built without the text
// parser so that any text, operators included, stands as it is.
FilterData wholeTextFilter(QString const& text)
{
    FilterData filter;
    filter.range = Range(0, RangeType::COLUMN, RangeIndexType::RAW);
    FilterData::ParsedFilterData piece;
    piece.value1 = text;
    // The braces build one alternative with one term with one piece. The text is not trimmed
    // either, so a lone space stays a space.
    filter.parsed_filter = {{{piece}}};
    return filter;
}

// The filter text that filtering by cell contents makes from these texts.
QString contentsFilterText(QStringList const& texts)
{
    QStringList parts;
    for (QString const& text : texts) {
        // Escaping has to come before the join below: a "|" inside a cell's text would otherwise
        // read as the separator of two alternatives.
        QString const part = Utilities::applyEscapeCharsToFilterStr(text).toLower();
        // Duplicates are looked for after lower-casing, so "Ab" and "aB" give the single part
        // "ab". An empty cell gives an empty part, which is an alternative that passes empty
        // cells.
        if (!parts.contains(part))
            parts << part;
    }
    return parts.join(QLatin1Char('|'));
}

} // namespace

// Most filters here have alternatives that are plain whole texts. Rows with a negation, wildcard
// or comparison beside them check that mixing the kinds does not change the answer.
void TestFilters::wholeTextAlternatives_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<bool>("passes");

    QTest::newRow("one of many, case aside") << "alpha|beta|gamma" << false << "BETA" << true;
    QTest::newRow("whole text only") << "alpha|beta" << false << "betas" << false;
    QTest::newRow("not a part") << "alpha|beta" << false << "xbeta" << false;
    // Between the two bars stands an empty alternative, which accepts the empty cell just as the
    // empty filter text does.
    QTest::newRow("empty alternative passes the empty cell") << "a||b" << false << "" << true;
    QTest::newRow("no empty alternative") << "a|b" << false << "" << false;
    QTest::newRow("lone empty text") << "" << false << "" << true;
    // The cell is not trimmed for a text match: one space is not the empty text.
    QTest::newRow("lone empty text, a cell") << "" << false << " " << false;
    // The parser trims each piece: a cell with the spaces does not pass.
    QTest::newRow("trimmed piece, bare cell") << "a |b" << false << "a" << true;
    QTest::newRow("trimmed piece, spaced cell") << "a |b" << false << "a " << false;
    // Without the backslash "1-2" would be a range and accept 1.5, which the next row rules out.
    QTest::newRow("escaped minus is text") << "1\\-2|x" << false << "1-2" << true;
    QTest::newRow("escaped minus is not a range") << "1\\-2|x" << false << "1.5" << false;
    // Once the C++ escapes are resolved, a backslash stands before each operator character and
    // before the backslash itself, so the first alternative is the plain text of the cell.
    QTest::newRow("escaped operators") << "\\|\\&\\*\\<\\>\\+\\!\\#\\\\|q" << false << "|&*<>+!#\\" << true;
    QTest::newRow("negated alternative is walked") << "a|!b" << false << "c" << true;
    // "B" fails the first alternative, and it equals the negated "b" once case is ignored, so the
    // second fails as well.
    QTest::newRow("negated alternative rejects") << "a|!b" << false << "B" << false;
    QTest::newRow("wildcard beside whole texts") << "a|b*" << false << "Bee" << true;
    QTest::newRow("number beside whole texts") << "a|<5" << false << "3" << true;
    QTest::newRow("number beside whole texts rejects") << "a|<5" << false << "7" << false;
    // "bxa" is not "ab", but it contains both an "a" and a "b", in whatever order, so the and-ed
    // alternative accepts it.
    QTest::newRow("and-ed terms are walked") << "ab|*a*&*b*" << false << "bxa" << true;
    QTest::newRow("case-sensitive, same case") << "Ab|c" << true << "Ab" << true;
    QTest::newRow("case-sensitive, other case") << "Ab|c" << true << "ab" << false;
    // Each code unit is folded alone: no letter becomes two.
    QTest::newRow("sharp s is not ss") << QStringLiteral("stra\u00dfe|x") << false << "STRASSE" << false;
    // The capital sharp s folds to the small one, a single character each, so the lengths still
    // agree.
    QTest::newRow("sharp s upper") << QStringLiteral("stra\u00dfe|x") << false << QStringLiteral("STRA\u1e9eE") << true;
    // Final sigma and capital sigma both fold to the ordinary small sigma. Lower-casing the cell
    // alone would leave it different from the filter's final form.
    QTest::newRow("final sigma") << QStringLiteral("\u03c2|x") << false << QStringLiteral("\u03a3") << true;
    QTest::newRow("kelvin sign") << "k|x" << false << QStringLiteral("\u212a") << true;
    // Lower-casing the dotted capital I makes two characters: its own cell
    // does not pass the filter made from it.
    QTest::newRow("dotted capital I") << QStringLiteral("\u0130").toLower() + "|x" << false << QStringLiteral("\u0130")
                                      << false;
    // In UTF-16 these are D801 DC28 and D801 DC00. The second units differ and have no case of
    // their own, so the pair has to be folded as one code point.
    QTest::newRow("surrogate pair folded")
        << QStringLiteral("\U00010428|x") << false << QStringLiteral("\U00010400") << true;
    // The unpaired surrogate is put in place of the "a" afterwards, because a string literal
    // cannot name one. It must match itself and not be dropped or replaced.
    QTest::newRow("lone surrogate") << QStringLiteral("a|x").replace(0, 1, QChar(0xd801)) << false
                                    << QString(QChar(0xd801)) << true;
}

void TestFilters::wholeTextAlternatives()
{
    QFETCH(QString, filter);
    QFETCH(bool, caseSensitive);
    QFETCH(QString, cell);
    QFETCH(bool, passes);
    TableModel model(false);
    FilterData data = makeFilter(RangeType::COLUMN, 0, filter);
    data.case_sensitive = caseSensitive;
    // Copied before any matching, because filterMatch may rewrite the numeric pieces of the filter
    // it is given.
    FilterData walked = walkedAsWritten(data);
    // The walk is checked first: a failure here points at the expected value or the walk, a
    // failure on the next line alone at the handling of whole texts.
    QCOMPARE(model.filterMatch(walked, cell), passes);
    QCOMPARE(model.filterMatch(data, cell), passes);
}

// Every assigned code point as a filter's one whole text, against the
// cells that differ from it in case only: the answers are those of the
// walk, which searches with QString's own case-insensitive comparison.
void TestFilters::wholeTextAlternativesForEveryCodePoint()
{
    TableModel model(false);
    int differences = 0;
    QStringList first_differences;
    for (char32_t point = 0; point <= QChar::LastValidCodePoint; ++point) {
        // Unassigned and private-use code points have no case mappings, and leaving them out
        // shortens the loop a great deal.
        if (QChar::category(point) == QChar::Other_NotAssigned || QChar::category(point) == QChar::Other_PrivateUse)
            continue;
        QString const text = QString::fromUcs4(&point, 1);
        // These map one code point to one, while the QString functions may change the length: the
        // sharp s stays itself under QChar::toUpper but becomes "SS" under QString::toUpper. Both
        // kinds go into the cells.
        char32_t const folded = QChar::toCaseFolded(point);
        char32_t const upper = QChar::toUpper(point);
        char32_t const title = QChar::toTitleCase(point);
        QStringList cells {text,
                           text.toUpper(),
                           text.toLower(),
                           text.toCaseFolded(),
                           QString::fromUcs4(&folded, 1),
                           QString::fromUcs4(&upper, 1),
                           QString::fromUcs4(&title, 1)};
        // For a character without case all seven forms are equal, and one cell remains.
        cells.removeDuplicates();
        QStringList filter_texts {text, text.toLower(), QString::fromUcs4(&folded, 1)};
        filter_texts.removeDuplicates();
        for (QString const& filter_text : filter_texts) {
            FilterData filter = wholeTextFilter(filter_text);
            FilterData walked = walkedAsWritten(filter);
            // Taken by value, so that the list keeps its texts whatever a call does with its
            // argument.
            for (QString cell : cells) {
                bool const expected = model.filterMatch(walked, cell);
                if (model.filterMatch(filter, cell) != expected) {
                    // All differences are counted but only the first five are described. The two
                    // texts go into one arg call, so a "%" in one of them is not taken for a place
                    // marker.
                    if (++differences <= 5)
                        first_differences << QStringLiteral("U+%1 %2/%3")
                                                 .arg(uint(point), 4, 16, QLatin1Char('0'))
                                                 .arg(filter_text, cell);
                }
            }
        }
    }
    // Checked after the loop, so that one failure shows several code points and not just the
    // first.
    QVERIFY2(differences == 0, qPrintable(first_differences.join(QLatin1String(", "))));
}

// Filters made as filtering by cell contents makes them, from random texts
// of letters that change length or meet others when folded, operator
// characters, spaces, numbers and surrogates: every cell gets the walk's
// answer.
void TestFilters::contentsFiltersMatchAsWalked()
{
    // Characters are drawn as single UTF-16 units, so the two surrogate pairs also come apart: a
    // text may hold a lone half, or halves that happen to form a pair.
    static const QString alphabet =
        QStringLiteral("aAbB \u00df\u1e9eSs\u0130iI\u0131\u212akK\u03c3\u03c2\u03a3|&*<>+-!#\\.5e0")
        + QStringLiteral("\U00010400\U00010428") + QChar(0xdc00);
    // The fixed seed gives the same texts on every run, so a reported round can be repeated.
    QRandomGenerator random(20261217);
    auto randomText = [&] {
        QString text;
        // bounded(5) yields 0 to 4, so empty texts occur as well.
        int const length = random.bounded(5);
        for (int i = 0; i < length; ++i)
            text += alphabet.at(random.bounded(int(alphabet.size())));
        return text;
    };
    TableModel model(false);
    for (int round = 0; round < 200; ++round) {
        QStringList texts;
        int const count = 1 + random.bounded(12);
        for (int i = 0; i < count; ++i)
            texts << randomText();
        FilterData filter = makeFilter(RangeType::COLUMN, 0, contentsFilterText(texts));
        FilterData walked = walkedAsWritten(filter);
        QStringList cells = texts;
        // Each text comes back in its case variants, which may be longer than the original, and
        // with a trailing space, which the parser would have trimmed from a filter piece.
        for (QString const& text : texts)
            cells << text.toUpper() << text.toLower() << text.toCaseFolded() << text + QLatin1Char(' ');
        for (int i = 0; i < 40; ++i)
            cells << randomText();
        for (QString cell : cells) {
            bool const expected = model.filterMatch(walked, cell);
            QVERIFY2(
                model.filterMatch(filter, cell) == expected,
                qPrintable(QStringLiteral("round %1, filter %2, cell %3").arg(round).arg(filter.filter_string, cell)));
        }
    }
}

// No alternatives at all is not the same as one empty alternative: with nothing to satisfy, even
// the empty cell fails, though it passes a filter parsed from the empty text.
void TestFilters::emptyParsedListRejectsEverything()
{
    TableModel model(false);
    FilterData filter;
    filter.range = Range(0, RangeType::COLUMN, RangeIndexType::RAW);
    QString empty;
    QString text = QStringLiteral("abc");
    QVERIFY(!model.filterMatch(filter, empty));
    QVERIFY(!model.filterMatch(filter, text));
}

void TestFilters::numericPiecesAreNormalizedInPlaceConsistently()
{
    // A long cell rewrites the piece's bound; short cells compared afterwards
    // must give the results they gave before.
    TableModel model(false);
    FilterData filter = makeFilter(RangeType::COLUMN, 0, QStringLiteral("100-250"));
    QStringList cells {QStringLiteral("150"), QStringLiteral("99"), QStringLiteral("250"), QStringLiteral("251")};
    QList<bool> before;
    for (QString& cell : cells)
        before << model.filterMatch(filter, cell);
    // More than 16 characters long, so the digits are compared and the bounds are brought into
    // normalized form for it. The value lies just above 200, inside the range.
    QString long_cell = QStringLiteral("200.00000000000000001");
    QVERIFY(model.filterMatch(filter, long_cell));
    // The indexes pick the first alternative, its first term and that term's first piece, which
    // carries both bounds of the range: 100 is now +1.0E+2 and 250 is +2.5E+2.
    QCOMPARE(filter.parsed_filter[0][0][0].value1, QStringLiteral("+1.0E+2"));
    QCOMPARE(filter.parsed_filter[0][0][0].value2, QStringLiteral("+2.5E+2"));
    QList<bool> after;
    for (QString& cell : cells)
        after << model.filterMatch(filter, cell);
    QCOMPARE(after, before);
    // Comparing the two lists alone would also pass if both were wrong in the same way, so the
    // answers are pinned here. 250 passes as the upper bound and 251 does not.
    QCOMPARE(before, (QList<bool> {true, false, true, false}));
}

// The normalized form is a sign, one digit other than zero before the point, at least one digit
// after it, and a signed exponent: 123.45 moves the point two places and becomes +1.2345E+2. Zero
// is the exception to the first digit.
void TestFilters::conditionNumberString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("normalized");
    QTest::newRow("decimal") << "123.45"
                             << "+1.2345E+2";
    QTest::newRow("negative fraction") << "-0.5"
                                       << "-5.0E-1";
    QTest::newRow("leading fraction zeros") << "0.05"
                                            << "+5.0E-2";
    QTest::newRow("trailing zeros") << "1000"
                                    << "+1.0E+3";
    QTest::newRow("exponent") << "1.5e-3"
                              << "+1.5E-3";
    // The exponent given and the shift of the point add up: 12.5 moves by one place, and 3 + 1
    // gives E+4.
    QTest::newRow("exponent with integer digits") << "12.5E+3"
                                                  << "+1.25E+4";
    QTest::newRow("zero") << "0.0"
                          << "+0.0E+0";
    // Zero has a single form with a plus sign, so -0 and 0 compare as equal.
    QTest::newRow("negative zero") << "-0"
                                   << "+0.0E+0";
    QTest::newRow("single digit") << "7"
                                  << "+7.0E+0";
    QTest::newRow("leading zeros") << "-0012.50"
                                   << "-1.25E+1";
    // All 17 digits are kept, which a conversion through a double would not guarantee.
    QTest::newRow("17 digits") << "12345678901234567"
                               << "+1.2345678901234567E+16";
    QTest::newRow("already normalized") << "+1.2345E+2"
                                        << "+1.2345E+2";
    QTest::newRow("normalized negative exponent") << "-5.0E-1"
                                                  << "-5.0E-1";
}

void TestFilters::conditionNumberString()
{
    QFETCH(QString, text);
    QFETCH(QString, normalized);
    TableModel model(false);
    // The text is rewritten in place. The second call below must change nothing, because a
    // filter's bounds stay normalized after a long cell and may meet the function again.
    model.conditionNumberString(text);
    QCOMPARE(text, normalized);
    model.conditionNumberString(text);
    QCOMPARE(text, normalized);
}

void TestFilters::applyColumnFilter()
{
    TableModel model(false);
    // Header row "name"; the data rows a1, b1, a2, b2, a3.
    fillRaw(model, QStringLiteral("name,n;a1,1;b1,2;a2,3;b2,4;a3,5"));
    // access reaches members of the model that are not public. Row 0 now counts as a header and is
    // exempt from column filters.
    access(model).numHeaderRows() = 1;
    QSignalSpy added(&model, &TableModel::addContextSignal);
    QSignalSpy status(&model, &TableModel::updateStatusBarSignal);

    FilterData filter = makeFilter(RangeType::COLUMN, 0, QStringLiteral("a*"));
    // The exceptions are raw row numbers, and a repeated one does no harm. Rows 2 and 4 fail "a*";
    // 4 is excepted, which leaves 2 concealed.
    filter.violation_list = {4, 4}; // b2 stays shown
    model.setAndApplyFilterList({filter});

    QCOMPARE(concealedRows(model), (std::vector<int> {2}));
    QCOMPARE(access(model).filtered_rows(), (std::vector<int> {2}));
    // The model counts only what is shown: 6 raw rows less the concealed one.
    QCOMPARE(model.rowCountModel(), 5);
    QCOMPARE(model.tableData.getValueModel(0, 0).toString(), QStringLiteral("name"));
    QCOMPARE(added.count(), 1);
    QCOMPARE(added.at(0).at(0).value<Context>(), Context::FILTERED);
    QCOMPARE(status.count(), 1);

    // The header row survives a filter that it fails, even with no exception.
    model.setAndApplyFilterList({makeFilter(RangeType::COLUMN, 1, QStringLiteral(">2"))});
    // The new list replaces the old one, exceptions included. The values 1 and 2 in rows 1 and 2
    // fail ">2"; the header's "n" is no number and fails too, yet stays.
    QCOMPARE(concealedRows(model), (std::vector<int> {1, 2}));
    QCOMPARE(model.numVisibleHeaderRows, 1);

    // A column past the stored ones holds empty cells.
    model.setAndApplyFilterList({makeFilter(RangeType::COLUMN, 9, QString())});
    // The empty filter accepts the empty cells, so nothing is concealed, while "x" below rejects
    // them in each data row.
    QCOMPARE(concealedRows(model), std::vector<int>());
    model.setAndApplyFilterList({makeFilter(RangeType::COLUMN, 9, QStringLiteral("x"))});
    QCOMPARE(concealedRows(model), (std::vector<int> {1, 2, 3, 4, 5}));
}

void TestFilters::applyRowFilterConcealsColumns()
{
    TableModel model(false);
    fillRaw(model, QStringLiteral("5,1,9,3;x,y,z,w"));
    access(model).numHeaderCols() = 1;
    model.setAndApplyFilterList({makeFilter(RangeType::ROW, 0, QStringLiteral("<4"))});
    // Column 0 is a header column and stays; column 2 (9) fails.
    QCOMPARE(concealedCols(model), (std::vector<int> {2}));
    QCOMPARE(concealedRows(model), std::vector<int>());
    QCOMPARE(access(model).filtered_cols(), (std::vector<int> {2}));
}

// Two filters of an axis that conceal some of the same lines: the filtered
// lines are a set, ascending, whatever the order of the filters.
void TestFilters::filtersOfOneAxisListEachLineOnce()
{
    TableModel model(false);
    fillRaw(model, QStringLiteral("name,n;a1,1;b1,2;a2,3;b2,4;a3,5"));
    access(model).numHeaderRows() = 1;
    model.setAndApplyFilterList({makeFilter(RangeType::COLUMN, 1, QStringLiteral("<3")),
                                 makeFilter(RangeType::COLUMN, 0, QStringLiteral("a*"))});
    // "<3" conceals rows 3, 4 and 5, and "a*" conceals 2 and 4. Row 4 fails both and is listed
    // once.
    QCOMPARE(access(model).filtered_rows(), (std::vector<int> {2, 3, 4, 5}));
    QCOMPARE(concealedRows(model), (std::vector<int> {2, 3, 4, 5}));

    model.setAndApplyFilterList(
        {makeFilter(RangeType::ROW, 1, QStringLiteral("a*")), makeFilter(RangeType::ROW, 2, QStringLiteral("<3"))});
    // Filters on rows leave no filtered rows behind from the list they replace.
    QCOMPARE(access(model).filtered_rows(), std::vector<int>());
    // Row 1 ("a1", "1") keeps column 0; row 2 ("b1", "2") keeps column 1.
    QCOMPARE(access(model).filtered_cols(), (std::vector<int> {0, 1}));
}

void TestFilters::applyCombinesHiddenAndFiltered()
{
    TableModel model(false);
    fillRaw(model, QStringLiteral("h,h;1,a;2,b;3,a;4,b"));
    QSignalSpy added(&model, &TableModel::addContextSignal);
    // The filter conceals rows 2 and 4 ("b"), and the hidden list, given out of order, adds 3 and
    // 1. Row 0 holds "h" and stays although it fails.
    model.setAndApplyFilterAndHiddenArraysList({makeFilter(RangeType::COLUMN, 1, QStringLiteral("a"))}, {3, 1}, {0});
    QCOMPARE(concealedRows(model), (std::vector<int> {1, 2, 3, 4}));
    QCOMPARE(concealedCols(model), (std::vector<int> {0}));
    // One signal for the filter and one for the hidden lines, in that order.
    QCOMPARE(added.count(), 2);
    QCOMPARE(added.at(1).at(0).value<Context>(), Context::HIDDEN);

    // Changing only the hidden rows keeps the filter.
    model.setAndApplyHiddenRowsList({});
    // Rows 1 and 3 come back, while 2 and 4 remain concealed by the filter alone.
    QCOMPARE(concealedRows(model), (std::vector<int> {2, 4}));
    model.setAndApplyHiddenColsList({});
    QCOMPARE(concealedCols(model), std::vector<int>());

    // Storing a list without applying it leaves the concealment alone.
    model.setFilterListDontApply({});
    QVERIFY(model.filter_list.empty());
    QCOMPARE(concealedRows(model), (std::vector<int> {2, 4}));
}

void TestFilters::applyNothingDropsContextBits()
{
    TableModel model(false);
    fillRaw(model, QStringLiteral("h;1;2"));
    model.setAndApplyFilterAndHiddenArraysList({}, {2}, {});
    // The spies are set up after the first call, so the signals from hiding row 2 are not counted.
    QSignalSpy added(&model, &TableModel::addContextSignal);
    QSignalSpy removed(&model, &TableModel::removeContextSignal);
    model.setAndApplyFilterAndHiddenArraysList({}, {}, {});
    QCOMPARE(added.count(), 0);
    // Both contexts are withdrawn, the filter's too, although no filter had been applied before.
    QCOMPARE(removed.count(), 2);
    QCOMPARE(removed.at(0).at(0).value<Context>(), Context::FILTERED);
    QCOMPARE(removed.at(1).at(0).value<Context>(), Context::HIDDEN);
    QCOMPARE(concealedRows(model), std::vector<int>());
    QCOMPARE(concealedCols(model), std::vector<int>());
}

void TestFilters::invalidRegexConcealsEveryDataRow()
{
    TableModel model(false);
    fillRaw(model, QStringLiteral("h;(;x;y"));
    FilterData filter = makeFilter(RangeType::COLUMN, 0, QStringLiteral("#("));
    filter.violation_list = {2};
    model.setAndApplyFilterList({filter});
    // Row 1 holds the very text "(" and still fails; row 2 stays as an exception and row 0 as the
    // header.
    QCOMPARE(concealedRows(model), (std::vector<int> {1, 3}));
}

void TestFilters::hiddenIndexesBeyondTableAreIgnored()
{
    TableModel model(false);
    fillRaw(model, QStringLiteral("a,b;c,d"));
    model.setAndApplyFilterAndHiddenArraysList({}, {1, 7, -1}, {5});
    // The table has two rows and two columns, so of the rows 1, 7 and -1 only 1 exists, and column
    // 5 does not.
    QCOMPARE(concealedRows(model), (std::vector<int> {1}));
    QCOMPARE(concealedCols(model), std::vector<int>());
    // The lists themselves are kept as given.
    QCOMPARE(access(model).hidden_rows(), (std::vector<int> {1, 7, -1}));
}

void TestFilters::filterOnTransposedTable()
{
    TableModel model(false);
    // Stored: a column per record. Transposed, each record is a row.
    fillRaw(model, QStringLiteral("h,a,b,a;x,1,2,3"));
    // The cells are written before this call, because raw indexes follow the transposition: the
    // two stored rows of four cells now read as four rows of two.
    model.tableData.toggleTranspose();
    access(model).numHeaderRows() = 1;
    QCOMPARE(model.rowCountRaw(), 4);
    model.setAndApplyFilterList({makeFilter(RangeType::COLUMN, 0, QStringLiteral("a"))});
    QCOMPARE(concealedRows(model), (std::vector<int> {2}));
    // With raw row 2 concealed, model row 2 is raw row 3, the second record "a", whose value is 3.
    QCOMPARE(model.tableData.getValueModel(2, 1).toString(), QStringLiteral("3"));
}

void TestFilters::violationListKeepsShownRows()
{
    TableModel model(false);
    fillRaw(model, QStringLiteral("h;a;b;a;b"));
    model.setAndApplyFilterList({makeFilter(RangeType::COLUMN, 0, QStringLiteral("a"))});
    QCOMPARE(concealedRows(model), (std::vector<int> {2, 4}));

    // An edit makes a shown row fail; refreshing records it (and the header).
    model.tableData.setValueRaw(3, 0, QStringLiteral("b"), false);
    model.updateFilterViolationList();
    // The second call must not enter the same rows again.
    model.updateFilterViolationList();
    // Only shown rows that fail are entered: the header 0 and the edited row 3. Rows 2 and 4 fail
    // as well but are concealed, and listing them would bring them back.
    QCOMPARE(model.filter_list[0].violation_list, (std::vector<int> {0, 3}));
    model.setAndApplyFilterList(model.filter_list);
    QCOMPARE(concealedRows(model), (std::vector<int> {2, 4}));
}

// The list that keeps the shown lines: a copy with only the data lines that
// now fail added to the exceptions, the model's own list untouched; a list
// every shown line passes comes back as it is.
void TestFilters::listKeepingShownLines()
{
    TableModel model(false);
    fillRaw(model, QStringLiteral("h,k;a,1;b,2;a,3;b,4"));
    FilterData on_column = makeFilter(RangeType::COLUMN, 0, QStringLiteral("a"));
    on_column.violation_list = {4};
    // The pattern "." matches any cell with a character in it, so the filter on row 1 conceals no
    // column. It is there to show that a second filter comes back unchanged.
    model.setAndApplyFilterList({on_column, makeFilter(RangeType::ROW, 1, QStringLiteral("#."))});
    QCOMPARE(concealedRows(model), (std::vector<int> {2}));
    std::vector<FilterData> kept = model.filtersKeepingShownLines();
    QCOMPARE(kept.size(), std::size_t(2));
    // The header "h" fails the filter as well but is not added, in contrast to
    // updateFilterViolationList.
    QCOMPARE(kept[0].violation_list, (std::vector<int> {4}));
    QVERIFY(kept[1].violation_list.empty());

    model.tableData.setValueRaw(3, 0, QStringLiteral("z"), false);
    kept = model.filtersKeepingShownLines();
    // Row 3 now fails with "z" and joins the exceptions in ascending place before 4, while the
    // concealed row 2 stays out.
    QCOMPARE(kept[0].violation_list, (std::vector<int> {3, 4}));
    QCOMPARE(model.filter_list[0].violation_list, (std::vector<int> {4}));
    model.setAndApplyFilterList(kept);
    QCOMPARE(concealedRows(model), (std::vector<int> {2}));
}

void TestFilters::reorderingCarriesIndexes()
{
    TableModel model(false);
    FilterData row_filter = makeFilter(RangeType::ROW, 1, QStringLiteral("x"));
    FilterData col_filter = makeFilter(RangeType::COLUMN, 0, QStringLiteral("x"));
    col_filter.violation_list = {1, 2};
    // Set directly and not applied: the model has no cells, and only the stored indexes are looked
    // at.
    model.filter_list = {row_filter, col_filter};
    access(model).hidden_rows() = {0, 3, 9};

    std::vector<int> order {2, 0, 3, 1};
    model.sortFilterRows(order);
    model.sortHiddenRows(order);
    QCOMPARE(model.filter_list[0].range.row, 0);
    // A column filter keeps its column when rows move; what moves are its exceptions, which are
    // rows: 1 and 2 become 0 and 3.
    QCOMPARE(model.filter_list[1].range.col, 0);
    QCOMPARE(model.filter_list[1].violation_list, (std::vector<int> {0, 3}));
    // The hidden rows 0 and 3 move to 2 and 1 and stay listed in order.
    QCOMPARE(access(model).hidden_rows(), (std::vector<int> {1, 2, 9}));

    // Undoing needs the same order: the position that holds the index is the old one, so 0 goes
    // back to 1. The hidden row 9 lies beyond the four entries and is left alone both ways.
    model.unsortFilterRows(order);
    model.unsortHiddenRows(order);
    QCOMPARE(model.filter_list[0].range.row, 1);
    QCOMPARE(model.filter_list[1].violation_list, (std::vector<int> {1, 2}));
    QCOMPARE(access(model).hidden_rows(), (std::vector<int> {0, 3, 9}));

    access(model).hidden_cols() = {1};
    model.sortFilterColumns(order);
    model.sortHiddenCols(order);
    // For columns the roles change: the column filter's own index moves from 0 to order[0], which
    // is 2, and the row filter's exceptions would be the ones to follow.
    QCOMPARE(model.filter_list[1].range.col, 2);
    QCOMPARE(model.filter_list[0].violation_list, std::vector<int>());
    QCOMPARE(access(model).hidden_cols(), (std::vector<int> {0}));
    model.unsortFilterColumns(order);
    model.unsortHiddenCols(order);
    QCOMPARE(model.filter_list[1].range.col, 0);
    QCOMPARE(access(model).hidden_cols(), (std::vector<int> {1}));
}

void TestFilters::structuralEditsShiftStoredIndexes()
{
    TableModel model(false);
    fillRaw(model, QStringLiteral("h,h,h;a,1,x;b,2,y;a,3,z;b,4,w;a,5,v"));
    FilterData filter = makeFilter(RangeType::COLUMN, 2, QStringLiteral("!w"));
    filter.violation_list = {5};
    // "!w" rejects row 4 only. Row 5 passes by itself, so its exception has no effect and serves
    // to show how the index is moved.
    model.setAndApplyFilterAndHiddenArraysList({filter}, {2}, {});
    QCOMPARE(concealedRows(model), (std::vector<int> {2, 4}));

    // A row inserted above the hidden one moves every stored row index on.
    QVERIFY(model.insertRows(1, 1));
    QCOMPARE(access(model).hidden_rows(), (std::vector<int> {3}));
    QCOMPARE(access(model).filtered_rows(), (std::vector<int> {5}));
    QCOMPARE(model.filter_list[0].violation_list, (std::vector<int> {6}));
    // Applying again works from the moved indexes. The new row 1 is empty, which is not "w", so it
    // is shown.
    model.setAndApplyFilterList(model.filter_list);
    QCOMPARE(concealedRows(model), (std::vector<int> {3, 5}));

    // Removing the model row in front of the hidden one moves it back; the
    // storage's own concealment agrees.
    QVERIFY(model.removeRows(1, 1));
    QCOMPARE(access(model).hidden_rows(), (std::vector<int> {2}));
    QCOMPARE(concealedRows(model), (std::vector<int> {2, 4}));
    model.setAndApplyFilterList(model.filter_list);
    QCOMPARE(concealedRows(model), (std::vector<int> {2, 4}));

    // Columns: the filter follows its column, and goes with it.
    QVERIFY(model.insertColumnsRaw(0, 2));
    // Two columns are inserted in front, so column 2 becomes 4; removing column 0 next makes it 3.
    QCOMPARE(model.filter_list[0].range.col, 4);
    QVERIFY(model.removeColumnsFromDataRaw(0, 1));
    QCOMPARE(model.filter_list[0].range.col, 3);
    QVERIFY(model.removeColumnsFromDataRaw(3, 1));
    // The filter's own column 3 was removed, so there is nothing left for it to test.
    QVERIFY(model.filter_list.empty());

    // Rows removed from storage directly drop the hidden index they held.
    QVERIFY(model.removeRowsFromDataRaw(2, 1));
    QCOMPARE(access(model).hidden_rows(), std::vector<int>());
}

// Supplies main, which creates the application object and runs the slots of the class.
QTEST_MAIN(TestFilters)
#include "tst_filters.moc"
