/*
 * Checks the fuzzy search that finds a query's characters in order within a text, and the HTML
 * marking of what it found. The search hands back a score and the matched positions;
 * highlightOption() takes such positions and wraps them in tags, and matchThenHighlight() runs the
 * two in that sequence. In the tables a matched character earns 60, and a step of d > 1 places
 * between two matches costs 3 * d + 20, with spaces left out of the distance. A failed search
 * reports -1 and no positions.
 */
#include <QtTest/QtTest>

#include "fuzzymatch.h"

using Positions = std::vector<int>;

class TestFuzzyMatch : public QObject {
    Q_OBJECT

private slots:
    void scoring_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("score");
        QTest::addColumn<Positions>("positions");
        QTest::newRow("exact") << "abc"
                               << "abc" << 180 << Positions {0, 1, 2};
        // Spaces do not count as gaps, so the score equals the exact match, yet the positions
        // refer to the text with its spaces.
        QTest::newRow("spaced text") << "abc"
                                     << "a b c" << 180 << Positions {0, 2, 4};
        // From 0 to 2 is a step of 2, which costs 3 * 2 + 20 = 26, leaving 120 - 26 = 94.
        QTest::newRow("one gap") << "ac"
                                 << "abc" << 94 << Positions {0, 2};
        QTest::newRow("case and late start") << "ABC"
                                             << "xabc" << 180 << Positions {1, 2, 3};
        // Starting at the first a, the b is two places on once spaces are dropped, for 94.
        // Starting at the second a, the b is next to it, for 120.
        QTest::newRow("later candidate wins") << "ab"
                                              << "a x b a b" << 120 << Positions {6, 8};
        QTest::newRow("tie goes to earliest") << "ab"
                                              << "abab" << 120 << Positions {0, 1};
        QTest::newRow("query spaces ignored") << "o p"
                                              << "open" << 120 << Positions {0, 1};
        QTest::newRow("spaces before match") << "cd"
                                             << "a b cd" << 120 << Positions {4, 5};
        // After the a, the first b is taken, at 1, and not the one beside the c. The step from 1
        // to 7 then costs 38.
        QTest::newRow("greedy not optimal") << "abc"
                                            << "abxxxxbc" << 180 - (3 * 6 + 20) << Positions {0, 1, 7};
        QTest::newRow("two gaps") << "ace"
                                  << "abcde" << 180 - 2 * 26 << Positions {0, 2, 4};
        // Positions count characters of the string, not UTF-8 bytes, so the two-byte letters take
        // one place each.
        QTest::newRow("non-ASCII case") << QString::fromUtf8("\xc3\xa9t\xc3\xa9")
                                        << QString::fromUtf8("\xc3\x89T\xc3\x89") << 180 << Positions {0, 1, 2};
        // The search for "b" starts after the first "a"; later candidates
        // still find their own "b".
        QTest::newRow("second start") << "ab"
                                      << "axxxxxxxxxxab" << 120 << Positions {11, 12};
        // The second candidate cannot be completed, which ends the search.
        QTest::newRow("incomplete later candidate") << "ab"
                                                    << "axxba" << 120 - (3 * 3 + 20) << Positions {0, 3};
    }
    void scoring()
    {
        QFETCH(QString, query);
        QFETCH(QString, text);
        QFETCH(int, score);
        QFETCH(Positions, positions);
        int s = 0;
        // The leftover 99 must be gone afterwards: the search replaces the vector's contents and
        // does not append to them.
        Positions p {99};
        Utilities::fuzzySearchScoreAndMatch(s, p, query, text);
        QCOMPARE(s, score);
        QCOMPARE(p, positions);
    }

    void noMatch_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty query") << ""
                                     << "abc";
        QTest::newRow("spaces only") << "   "
                                     << "abc";
        QTest::newRow("empty text") << "a"
                                    << "";
        // With spaces dropped, four characters are sought among three.
        QTest::newRow("longer than text") << "abcd"
                                          << "a b c";
        QTest::newRow("missing character") << "abz"
                                           << "abc";
        QTest::newRow("wrong order") << "ba"
                                     << "ab";
        // Nine gaps of 20 cost 9 * 80, more than the 600 the characters earn.
        QString spread;
        // Each letter is followed by 19 dots, which puts the next letter 20 places on.
        for (char c = 'a'; c <= 'j'; ++c)
            spread += QChar(c) + QString(19, u'.');
        QTest::newRow("spread too far") << "abcdefghij" << spread;
    }
    void noMatch()
    {
        QFETCH(QString, query);
        QFETCH(QString, text);
        // Both outputs start with values of a successful search, so the test shows that a failure
        // resets them.
        int s = 5;
        Positions p {1, 2};
        Utilities::fuzzySearchScoreAndMatch(s, p, query, text);
        QCOMPARE(s, -1);
        QVERIFY(p.empty());
    }

    void highlight_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Positions>("positions");
        QTest::addColumn<QString>("result");
        // Neighbouring positions 0 and 1 share one pair of tags.
        QTest::newRow("two runs") << "Hello World" << Positions {0, 1, 6} << "[<b>He</b>llo <b>W</b>orld]";
        QTest::newRow("none") << "Hello" << Positions {} << "[Hello]";
        QTest::newRow("whole text") << "abc" << Positions {0, 1, 2} << "[<b>abc</b>]";
        QTest::newRow("last character") << "abc" << Positions {2} << "[ab<b>c</b>]";
        // Positions refer to the raw text; each character is escaped as it is written out, and the
        // tags passed in are left as they are.
        QTest::newRow("escaped text") << "a<b&R>" << Positions {1, 3} << "[a<b>&lt;</b>b<b>&amp;</b>R&gt;]";
        // Positions may come in any order. Here -1 and 9 lie outside the text and are skipped, and
        // the repeated 2 counts once, which leaves 1 to 3.
        QTest::newRow("unordered and outside") << "abcd" << Positions {3, -1, 1, 9, 2, 2} << "[a<b>bcd</b>]";
    }
    void highlight()
    {
        QFETCH(QString, text);
        QFETCH(Positions, positions);
        QFETCH(QString, result);
        QCOMPARE(Utilities::highlightOption(text, positions, "[", "]", "<b>", "</b>"), result);
    }

    void highlightPlain()
    {
        // Without positions, the whole text is escaped and wrapped once.
        QCOMPARE(Utilities::highlightOption("R&D", "<i>", "</i>"), QStringLiteral("<i>R&amp;D</i>"));
    }

    void matchThenHighlight()
    {
        int s = 0;
        Positions p;
        Utilities::fuzzySearchScoreAndMatch(s, p, "sv", "Save As");
        QCOMPARE(p, (Positions {0, 2}));
        QCOMPARE(Utilities::highlightOption("Save As", p, "", "", "<u>", "</u>"),
                 QStringLiteral("<u>S</u>a<u>v</u>e As"));
    }

    void boldColorTag()
    {
        // The result is the opening tag alone; closing it is up to the caller.
        QCOMPARE(Utilities::getBoldColorTag("#ff0000"), QStringLiteral("<b style=\"color:#ff0000;\">"));
    }
};

QTEST_GUILESS_MAIN(TestFuzzyMatch)
#include "tst_fuzzymatch.moc"
