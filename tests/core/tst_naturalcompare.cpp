/*
 * Checks that two ways of ordering texts agree: the direct comparison qStringCompare and the
 * prebuilt NaturalSortKey. A table of hand-written pairs pins the expected order, and a generated
 * corpus then compares the two implementations pair by pair, with no expected values of its own.
 * Both paths reduce a pair of yes/no answers to -1, 0 or 1, so they can be compared directly with
 * a key's three-way result. A separate table covers the splitting of a text into digit and
 * non-digit pieces.
 */
#include <QtTest/QtTest>

#include <algorithm>
#include <random>

#include "naturalcompare.h"
#include "naturalsortkey.h"

namespace {

// The three-way order that qStringCompare gives, from its two answers.
int orderOf(QString const& a, QString const& b)
{
    // Asking in both directions is what tells "equivalent" from "after": a single false answer
    // could mean either. For "2" and "10" the answers are true and false, giving -1; for "1.0" and
    // "1" both are false, giving 0.
    bool const before = Utilities::qStringCompare(a, b, false);
    bool const after = Utilities::qStringCompare(b, a, false);
    // A strict order can't put each text before the other. The 99 matches neither an expected -1,
    // 0 or 1 nor its negation, so the row fails instead of hiding the contradiction.
    if (before && after)
        return 99; // never valid: caught by the caller's comparison
    return before ? -1 : (after ? 1 : 0);
}

QStringList randomCorpus(int count)
{
    // The seed is fixed and the standard defines the output of mt19937, so a failing pair turns up
    // again on the next run. Taking remainders keeps that property; the standard's distribution
    // classes may give different values per library.
    std::mt19937 random(20240611);
    const QStringList parts {"",
                             "0",
                             "00",
                             "1",
                             "7",
                             "9",
                             "10",
                             "99999999999999999999",
                             ".",
                             ",",
                             "-",
                             "e",
                             "E",
                             "_",
                             " ",
                             "a",
                             "A",
                             "b",
                             "file",
                             "x",
                             "z",
                             "1.9",
                             "1.10",
                             QString::fromUtf8("é"),
                             QString::fromUtf8("٣"),
                             "0.5",
                             "1e3",
                             "2021-03-04",
                             "iota theta",
                             "iota th",
                             "Kappa",
                             QString(QChar(0))};
    QStringList corpus;
    for (int i = 0; i < count; ++i) {
        QString text;
        // Between zero and three parts are joined, so empty texts and repeats are to be expected.
        // Joining also makes forms that aren't in the list, such as "1", "e" and "10" giving
        // "1e10".
        int const length = int(random() % 4);
        for (int k = 0; k < length; ++k)
            text += parts[int(random() % parts.size())];
        corpus.append(text);
    }
    return corpus;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot named with the suffix _data fills the table
// for the slot it is named after. Because Q_OBJECT stands in a .cpp file, the generated .moc has
// to be included after the class.
class TestNaturalCompare : public QObject {
    Q_OBJECT

private slots:
    // order: -1 when a sorts before b, 1 after, 0 equivalent; the second
    // column is the order once both texts are lower-cased.
    void order_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::addColumn<int>("orderIgnoringCase");
        QTest::newRow("numbers") << "2"
                                 << "10" << -1 << -1;
        // Read as numbers this is 1000 against 999, hence 1. Comparing digit pieces would set 1
        // against 999 and give -1, so the row shows which reading was used.
        QTest::newRow("exponent") << "1e3"
                                  << "999" << 1 << 1;
        QTest::newRow("upper-case exponent") << "1E3"
                                             << "999" << 1 << 1;
        QTest::newRow("negative") << "-5"
                                  << "3" << -1 << -1;
        QTest::newRow("decimal below one") << "0.5"
                                           << "1" << -1 << -1;
        // As numbers both would be 7 and the result 0; the expected -1 therefore rules out a
        // numeric comparison.
        QTest::newRow("leading zero is text") << "007"
                                              << "7" << -1 << -1;
        QTest::newRow("leading zero in b") << "5"
                                           << "05" << 1 << 1;
        // Numerically 0 is below 0.5, which would give -1. The expected 1 follows the characters
        // instead, since '0' has a higher code than '.'.
        QTest::newRow("lone zero is text") << "0"
                                           << ".5" << 1 << 1;
        // The counterpart of the row above: a zero followed by a point does count as a number, so
        // 0.5 is below 0.7, although '0' has a higher code than '.'.
        QTest::newRow("zero point is a number") << "0.5"
                                                << ".7" << -1 << -1;
        QTest::newRow("leading zero after spaces") << " 0"
                                                   << " .5" << 1 << 1;
        QTest::newRow("pieces") << "file2"
                                << "file10" << -1 << -1;
        QTest::newRow("underscore") << "file_2"
                                    << "file10" << 1 << 1;
        // Piece by piece, 1 is below 5. Skipping the underscore and reading 10 would give 1
        // instead.
        QTest::newRow("underscore rules numbers out") << "1_0"
                                                      << "5" << -1 << -1;
        QTest::newRow("digit piece inside") << "a2b"
                                            << "a10" << -1 << -1;
        QTest::newRow("digit against letter start") << "10a"
                                                    << "b" << -1 << -1;
        // The code of 'B' is 0x42 and that of 'a' is 0x61, so the capital comes first. Once
        // lower-cased, 'b' follows 'a' and the sign flips.
        QTest::newRow("case") << "B"
                              << "a" << -1 << 1;
        QTest::newRow("case in pieces") << "File2"
                                        << "file10" << -1 << -1;
        // Plain code unit order would put the space first. Here the text with more leading spaces
        // goes last, even though an empty text sorts after a lone space in a later row.
        QTest::newRow("more leading spaces after") << " b"
                                                   << "a" << 1 << 1;
        QTest::newRow("spaces only") << "  "
                                     << " " << 1 << 1;
        QTest::newRow("space before empty") << " "
                                            << "" << -1 << -1;
        // Both digit pieces have the value 7, so different texts can be equivalent. A result of 0
        // must not be taken to mean that the texts are identical.
        QTest::newRow("equal digit values") << "a07"
                                            << "a7" << 0 << 0;
        QTest::newRow("equal numbers") << "1.0"
                                       << "1" << 0 << 0;
        QTest::newRow("negative zero") << "-0"
                                       << "0.0" << 0 << 0;
        QTest::newRow("empty last") << "x"
                                    << "" << -1 << -1;
        QTest::newRow("identical") << "abc"
                                   << "abc" << 0 << 0;
        QTest::newRow("fewer pieces first") << "abc"
                                            << "abc1" << -1 << -1;
        // The first pieces are "ab" and "abc". The shorter one is a prefix of the other and
        // decides before the digit is looked at.
        QTest::newRow("text piece ends at a digit") << "ab1"
                                                    << "abc" << -1 << -1;
        QTest::newRow("text piece longer") << "abc"
                                           << "ab1" << 1 << 1;
        QTest::newRow("later text piece decides") << "a1bd"
                                                  << "a1bc" << 1 << 1;
        QTest::newRow("words sharing a prefix") << "beta kappa"
                                                << "beta iota" << 1 << 1;
        QTest::newRow("space makes no number") << " 5"
                                               << " 10" << -1 << -1;
        // As numbers 1.5 is above 1.10 and the result would be 1. By pieces the 1 and the point
        // tie, then 5 is below 10, giving -1.
        QTest::newRow("trailing space makes no number") << "1.5 "
                                                        << "1.10" << -1 << -1;
        // Reading the space as a group separator would make this 5000 and give 1; by pieces, 5 is
        // below 10.
        QTest::newRow("inner space makes no number") << "5 000"
                                                     << "10" << -1 << -1;
        // Texts without a digit are no numbers: by pieces, "-" has fewer.
        QTest::newRow("lone minus is no number") << "-"
                                                 << "-1" << -1 << -1;
        QTest::newRow("lone group separator is no number") << ","
                                                           << "-1" << -1 << -1;
        QTest::newRow("plus in the exponent") << "1e+3"
                                              << "999" << 1 << 1;
        QTest::newRow("group separators") << "1,000"
                                          << "999" << 1 << 1;
        // Twenty nines don't fit in a signed 64-bit integer, and such a piece counts as 0, which
        // ties with "a0".
        QTest::newRow("overlong digit pieces read as zero") << "a99999999999999999999"
                                                            << "a0" << 0 << 0;
        // The left value is 2^63 - 1, the largest signed 64-bit integer. The two differ only in
        // the last digit, which a double could not keep apart.
        QTest::newRow("longest digit piece") << "a9223372036854775807"
                                             << "a9223372036854775806" << 1 << 1;
        QTest::newRow("other digits are not digits") << QString::fromUtf8("٣") << "2" << 1 << 1;
        // U+FFFF against U+10000 (the units D800 DC00): code units, not code points.
        QTest::newRow("code unit order") << QString(QChar(0xFFFF)) << QString::fromUtf8("\xF0\x90\x80\x80") << 1 << 1;
        // Both texts are too long for a 64-bit integer, so as digit pieces they would both read as
        // 0 and tie. The result 1 needs the comparison as floating-point numbers.
        QTest::newRow("long number text") << QString(70, u'9') << QString(69, u'9') << 1 << 1;
        // Not a number: the overlong digit piece reads as 0, below 1.
        QTest::newRow("long digit piece against text") << QString(70, u'1') << "1a" << -1 << -1;
        // Texts whose first eight units decide, and texts where they do not.
        QTest::newRow("word before longer words") << "iota"
                                                  << "iota theta" << -1 << -1;
        QTest::newRow("difference after eight units") << "iota theta kappa"
                                                      << "iota theta alpha" << 1 << 1;
        // Comparing raw characters would put '2' after '1' and give 1. A shortcut over the first
        // units must therefore not decide once it meets a digit.
        QTest::newRow("digit piece among the first units") << "ab2c"
                                                           << "ab10" << -1 << -1;
        QTest::newRow("digit piece after eight units") << "abcdefgh2"
                                                       << "abcdefgh10" << -1 << -1;
        // A NUL is a real character here, so the longer text sorts after. Padding the shorter text
        // with zeros and comparing only that would wrongly tie them.
        QTest::newRow("nul against the end") << QString("ab") + QChar(0) << "ab" << 1 << 1;
        QTest::newRow("letter beyond ascii") << QString::fromUtf8("é") << "z" << 1 << 1;
        QTest::newRow("inner space") << "a b"
                                     << "ab" << -1 << -1;
        QTest::newRow("case in the first units") << "Zeta"
                                                 << "alpha" << -1 << 1;
        QTest::newRow("nul is no number") << QString("1.5") + QChar(0) << "1.10" << -1 << -1;
    }
    void order()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        QFETCH(int, orderIgnoringCase);

        QCOMPARE(orderOf(a, b), order);
        QCOMPARE(orderOf(b, a), -order);
        // Descending reverses every answer and keeps equivalence.
        QCOMPARE(Utilities::qStringCompare(a, b, true), order > 0);
        QCOMPARE(Utilities::qStringCompare(b, a, true), order < 0);

        // The keys must repeat the direct comparison's answers exactly, in both directions and for
        // both sort directions. An equivalent pair has to give false from lessThan either way.
        const NaturalSortKey ka(a), kb(b);
        QCOMPARE(NaturalSortKey::compare(ka, kb), order);
        QCOMPARE(NaturalSortKey::compare(kb, ka), -order);
        QCOMPARE(ka.lessThan(kb, false), order < 0);
        QCOMPARE(ka.lessThan(kb, true), order > 0);

        // Ignoring case is defined here as comparing the lower-cased texts. A key built with false
        // as second argument must match that order, and its text() returns the lower-cased form,
        // not the original.
        QCOMPARE(orderOf(a.toLower(), b.toLower()), orderIgnoringCase);
        const NaturalSortKey la(a, false), lb(b, false);
        QCOMPARE(NaturalSortKey::compare(la, lb), orderIgnoringCase);
        QCOMPARE(la.text(), a.toLower());
    }

    // The order is not transitive; sorting must therefore use a stable sort.
    void notTransitive()
    {
        // Two different rules close the cycle. The first pair compares as numbers, 1.1 below 1.9.
        // The 'z' makes the other two pairs compare by pieces: "1.9" has fewer pieces than "1.9z",
        // and then 9 is below 10.
        QVERIFY(Utilities::qStringCompare("1.10", "1.9", false));
        QVERIFY(Utilities::qStringCompare("1.9", "1.9z", false));
        QVERIFY(Utilities::qStringCompare("1.9z", "1.10", false));
    }

    void properties()
    {
        const QStringList corpus = randomCorpus(400);
        // Built in corpus order, so keys[i] belongs to corpus[i]; the loops and the sort below
        // rely on the shared index.
        std::vector<NaturalSortKey> keys;
        for (QString const& text : corpus)
            keys.emplace_back(text);
        for (int i = 0; i < corpus.size(); ++i) {
            QVERIFY(!Utilities::qStringCompare(corpus[i], corpus[i], false));
            QVERIFY(!Utilities::qStringCompare(corpus[i], corpus[i], true));
            // Starts at 0, not at i + 1, so each pair is met in both orders and each text is also
            // compared with itself. QFAIL leaves the slot, so only the first mismatch is reported.
            for (int j = 0; j < corpus.size(); ++j) {
                QString const& a = corpus[i];
                QString const& b = corpus[j];
                bool const before = Utilities::qStringCompare(a, b, false);
                bool const after = Utilities::qStringCompare(b, a, false);
                if (before && after)
                    QFAIL(qPrintable(QString("both before: \"%1\" \"%2\"").arg(a, b)));
                // Descending order must equal ascending order with the arguments swapped. Negating
                // the ascending answer would be wrong for equivalent texts, where both directions
                // have to be false.
                if (Utilities::qStringCompare(a, b, true) != after)
                    QFAIL(qPrintable(QString("descending differs: \"%1\" \"%2\"").arg(a, b)));
                int const order = NaturalSortKey::compare(keys[i], keys[j]);
                if (order != (before ? -1 : (after ? 1 : 0)))
                    QFAIL(qPrintable(QString("key differs: \"%1\" \"%2\"").arg(a, b)));
            }
        }

        // A stable sort over the corpus keeps equivalent neighbours in input order.
        std::vector<int> order(corpus.size());
        // Indexes are sorted instead of texts, so each entry still tells its input position
        // afterwards.
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return keys[x].lessThan(keys[y], false); });
        QCOMPARE(int(order.size()), int(corpus.size()));
        for (std::size_t k = 1; k < order.size(); ++k) {
            QVERIFY(!keys[order[k]].lessThan(keys[order[k - 1]], false)
                    || !keys[order[k - 1]].lessThan(keys[order[k]], false));
            // Only neighbours with identical text are checked for input order. Their indexes must
            // rise: if the same text stood at 3 and 8, then 3 has to come first.
            if (NaturalSortKey::compare(keys[order[k - 1]], keys[order[k]]) == 0
                && corpus[order[k - 1]] == corpus[order[k]])
                QVERIFY(order[k - 1] < order[k]);
        }
    }

    void split_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<bool>("startsWithNumber");
        QTest::newRow("empty") << "" << QStringList {} << false;
        QTest::newRow("letters first") << "a2b10" << QStringList {"a", "2", "b", "10"} << false;
        QTest::newRow("digits first") << "10kg" << QStringList {"10", "kg"} << true;
        // Pieces keep their characters as written, so the leading zeros survive the split; values
        // such as 42 come into play only when pieces are compared.
        QTest::newRow("digits only") << "0042" << QStringList {"0042"} << true;
        QTest::newRow("other digits are text")
            << QString::fromUtf8("x٣4") << QStringList {QString::fromUtf8("x٣"), "4"} << false;
        // Only runs of digits are cut out, so the sign joins the space before it and the point
        // becomes a piece of its own.
        QTest::newRow("spaces and signs are text") << " -1.5" << QStringList {" -", "1", ".", "5"} << false;
    }
    void split()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, pieces);
        QFETCH(bool, startsWithNumber);
        // The list is appended to, not cleared; the flag is always set.
        QList<QString> list {"kept"};
        // Preset to the opposite of the expected value, so a call that left the flag untouched
        // would fail. For "10kg" it goes in as false and must come back true.
        bool flag = !startsWithNumber;
        Utilities::splitStringByNumberBoundaries(list, flag, text);
        QCOMPARE(list, QStringList {"kept"} + pieces);
        QCOMPARE(flag, startsWithNumber);
    }
};

// Creates a QCoreApplication and no GUI application, so the tests run without a display.
QTEST_GUILESS_MAIN(TestNaturalCompare)
#include "tst_naturalcompare.moc"
