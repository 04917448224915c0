/*
 * Pins the operators and comparators of small value types: bit arithmetic on an enum, equality of
 * search settings, ordering of file and folder entries, and sorting of number pairs. Equality and
 * entry ordering are table-driven, with each row feeding one comparison; the others use fixed
 * values inline. Every slot builds its own objects, so the order in which they run does not
 * matter.
 */
#include <QtTest/QtTest>

#include <algorithm>
#include <cmath>
#include <limits>

#include "fielddatatype.h"
#include "findreplacequery.h"
#include "folderfileinfo.h"
#include "paircomparators.h"
#include "recordcomparators.h"

#include "flagbits.h"

namespace {
// Builds enum values from raw bits, which allows combinations such as 5 or 7 and the empty value
// 0.
FieldDataType t(quint32 v)
{
    return static_cast<FieldDataType>(v);
}
} // namespace

class TestSmallTypes : public QObject {
    Q_OBJECT

private slots:
    // The expected numbers rest on NUMERIC being 1, DATE 2 and STRING 4, so renumbering the enum
    // breaks these checks: 1 | 4 is 5, and 7 & 2 is 2.
    void fieldDataTypeOperators()
    {
        QCOMPARE(v(FieldDataType::NUMERIC | FieldDataType::STRING), 5u);
        QCOMPARE(v(t(7) & FieldDataType::DATE), 2u);
        QCOMPARE(v(FieldDataType::NUMERIC + FieldDataType::NUMERIC), 2u);       // integer sum, not union
        QCOMPARE(v(FieldDataType::NUMERIC - FieldDataType::DATE), 0xFFFFFFFFu); // wraps modulo 2^32
        QCOMPARE(v(~FieldDataType::NUMERIC), 0xFFFFFFFEu);
        FieldDataType x = t(0);
        x |= FieldDataType::DATE;
        QCOMPARE(v(x), 2u);
        x |= FieldDataType::STRING;
        // Before this step x is 2 | 4 = 6. The returned value is checked here and x itself on the
        // next line, so the operator must both store and return its result.
        QCOMPARE(v(x &= FieldDataType::STRING), 4u);
        QCOMPARE(v(x), 4u);
        QVERIFY(t(5) == (FieldDataType::NUMERIC | FieldDataType::STRING));
        QVERIFY(t(5) != FieldDataType::NUMERIC);
    }

    void findReplaceQueryEquality_data()
    {
        // This number picks the switch case that alters one member of the copy; -1 falls to
        // default and leaves it unchanged. A new row needs a matching case, or it compares two
        // identical objects.
        QTest::addColumn<int>("field");
        QTest::addColumn<bool>("equal");
        QTest::newRow("unchanged") << -1 << true;
        QTest::newRow("mode") << 0 << false;
        // The texts differ only in the case of one letter and still count as different, whatever
        // case_sensitive says.
        QTest::newRow("find text case") << 1 << false;
        QTest::newRow("replace text") << 2 << false;
        QTest::newRow("file filter") << 3 << false;
        QTest::newRow("case sensitive") << 4 << false;
        QTest::newRow("whole word") << 5 << false;
        QTest::newRow("whole cell") << 6 << false;
        QTest::newRow("regular expressions") << 7 << false;
        QTest::newRow("in selected cells") << 8 << false;
        QTest::newRow("highlight matches") << 9 << false;
        // Toggling the preview does not make a different query, so this member must stay out of
        // the comparison.
        QTest::newRow("preview replacements is ignored") << 10 << true;
    }
    void findReplaceQueryEquality()
    {
        QFETCH(int, field);
        QFETCH(bool, equal);
        FindReplaceQuery a;
        a.mode = FindReplaceQuery::REPLACE_QUERY;
        a.find_text = "Needle";
        a.replace_text = "pin";
        a.file_filter = "*.csv";
        a.whole_word = true;
        // Copying first means any inequality comes from the single member changed below.
        FindReplaceQuery b = a;
        switch (field) {
        case 0:
            b.mode = FindReplaceQuery::FIND_QUERY;
            break;
        case 1:
            b.find_text = "needle";
            break;
        case 2:
            b.replace_text = "pins";
            break;
        case 3:
            b.file_filter = "*.tsv";
            break;
        case 4:
            // Flags are inverted rather than set, so the copy differs whatever the default is.
            b.case_sensitive = !b.case_sensitive;
            break;
        case 5:
            b.whole_word = !b.whole_word;
            break;
        case 6:
            b.whole_cell = !b.whole_cell;
            break;
        case 7:
            b.regex = !b.regex;
            break;
        case 8:
            b.in_selected_cells = !b.in_selected_cells;
            break;
        case 9:
            b.highlight_matches = !b.highlight_matches;
            break;
        case 10:
            b.preview_replace = !b.preview_replace;
            break;
        default:
            break;
        }
        // Both directions and both operators are checked, so equality must be symmetric and != its
        // exact opposite.
        QCOMPARE(a == b, equal);
        QCOMPARE(b == a, equal);
        QCOMPARE(a != b, !equal);
        QCOMPARE(b != a, !equal);
    }

    void folderFileInfoOrder_data()
    {
        QTest::addColumn<bool>("aIsFile");
        QTest::addColumn<QString>("aKey");
        QTest::addColumn<bool>("bIsFile");
        QTest::addColumn<QString>("bKey");
        QTest::addColumn<bool>("less");
        QTest::newRow("files by path") << true << "/d/a.csv" << true << "/d/b.csv" << true;
        QTest::newRow("files reversed") << true << "/d/b.csv" << true << "/d/a.csv" << false;
        // B is 0x42 and a is 0x61, so upper case sorts first.
        QTest::newRow("case-sensitive") << true << "/d/B.csv" << true << "/d/a.csv" << true;
        QTest::newRow("folder before its file") << false << "/d" << true << "/d/a.csv" << true;
        // The path alone decides: folders are not grouped ahead of files.
        QTest::newRow("folder and file mix") << true << "/c.csv" << false << "/d" << true;
        // With the next row this shows that neither entry is less when the paths match, so an
        // ordered set or map using this operator would treat the folder and the file as one key.
        QTest::newRow("folder equal to a file path") << false << "/d/x" << true << "/d/x" << false;
        QTest::newRow("file equal to a folder path") << true << "/d/x" << false << "/d/x" << false;
        // U+FFFF against U+10000 (units D800 DC00): code units, not code points.
        QTest::newRow("code units") << true << QString::fromUtf8("\xF0\x90\x80\x80") << true << QString(QChar(0xFFFF))
                                    << true;
    }
    void folderFileInfoOrder()
    {
        QFETCH(bool, aIsFile);
        QFETCH(QString, aKey);
        QFETCH(bool, bIsFile);
        QFETCH(QString, bKey);
        QFETCH(bool, less);
        // The other path field holds a decoy that must not be looked at.
        FolderFileInfo a;
        a.is_file = aIsFile;
        (aIsFile ? a.file_path : a.folder_path) = aKey;
        (aIsFile ? a.folder_path : a.file_path) = "~decoy";
        // For keys starting with a slash, '~' sorts after it and '!' before it, so reading either
        // decoy makes a < b false and the rows expecting true fail.
        FolderFileInfo b;
        b.is_file = bIsFile;
        (bIsFile ? b.file_path : b.folder_path) = bKey;
        (bIsFile ? b.folder_path : b.file_path) = "!decoy";
        QCOMPARE(a < b, less);
    }

    void intPairs()
    {
        using P = std::pair<int, int>;
        // Chosen so that a and c tie on the first member, and b and c on the second. Row compares
        // the first, Col the second.
        const P a {1, 5}, b {2, 9}, c {1, 9};
        QVERIFY(sortIntPairsRowAscending(a, b));
        QVERIFY(!sortIntPairsRowAscending(b, a));
        QVERIFY(sortIntPairsColAscending(a, b));
        QVERIFY(sortIntPairsRowDescending(b, a));
        QVERIFY(sortIntPairsColDescending(b, a));
        QVERIFY(!sortIntPairsColDescending(a, b));
        // One member only: pairs that agree on it are equivalent.
        QVERIFY(!sortIntPairsRowAscending(a, c) && !sortIntPairsRowAscending(c, a));
        QVERIFY(!sortIntPairsColAscending(b, c) && !sortIntPairsColAscending(c, b));

        std::vector<P> pairs {a, b};
        std::stable_sort(pairs.begin(), pairs.end(), sortIntPairsColDescending);
        QCOMPARE(pairs, (std::vector<P> {b, a}));
        // Equal keys keep their input order: {3, 1} stays ahead of {3, 0}. A comparator that also
        // looked at the second member would swap them.
        std::vector<P> stable {{3, 1}, {1, 2}, {3, 0}, {1, 7}};
        std::stable_sort(stable.begin(), stable.end(), sortIntPairsRowAscending);
        QCOMPARE(stable, (std::vector<P> {{1, 2}, {1, 7}, {3, 1}, {3, 0}}));
    }

    void doublePairs()
    {
        using P = std::pair<double, double>;
        double const nan = std::numeric_limits<double>::quiet_NaN();
        // The first members rise while the second ones fall, so a comparator that reads the wrong
        // member gives the opposite answer.
        const P a {0.5, -1}, b {1.5, -2};
        QVERIFY(sortDoublePairsFirstAscending(a, b));
        QVERIFY(sortDoublePairsSecondAscending(b, a));
        QVERIFY(sortDoublePairsFirstDescending(b, a));
        QVERIFY(sortDoublePairsSecondDescending(a, b));
        QVERIFY(!sortDoublePairsSecondDescending(b, a));
        // Comparisons with NaN are false both ways, so NaN looks equivalent to 0.5 and to 1.5
        // although 0.5 < 1.5. That is not a strict weak ordering, so data passed to std::sort with
        // these comparators must hold no NaN.
        const P n {nan, nan};
        // The braced list compiles only while all four functions have the same signature.
        for (auto cmp : {sortDoublePairsFirstAscending, sortDoublePairsSecondAscending, sortDoublePairsFirstDescending,
                         sortDoublePairsSecondDescending}) {
            QVERIFY(!cmp(n, a));
            QVERIFY(!cmp(a, n));
        }
    }
};

// No GUI application object is created, so the types tested here must work without one.
QTEST_GUILESS_MAIN(TestSmallTypes)
#include "tst_smalltypes.moc"
