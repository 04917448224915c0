/*
 * Checks how short typed texts turn into fill series, a one-line preview and sets of random-number
 * ranges. Qt Test calls the slot ending in _data first, then runs its partner once per row, so the
 * types and names given to addColumn must match those in QFETCH. The two parsing tests compare
 * three outputs: merged ranges, loose values and the feedback text built from them. No state is
 * shared between slots, so rows can be added or reordered freely.
 */
#include <QtTest/QtTest>

#include "series.h"

using IntRanges = std::vector<std::pair<int, int>>;
using IntValues = std::vector<int>;
using DoubleRanges = std::vector<std::pair<double, double>>;
using DoubleValues = std::vector<double>;

class TestSeries : public QObject {
    Q_OBJECT

private slots:
    void series_data()
    {
        QTest::addColumn<QString>("series_text");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("values");
        // Two numbers mean start and step, not the first two terms: 1, 1+2=3, 5, 7, until count
        // items exist.
        QTest::newRow("integers") << "1 2" << 4 << QStringList {"1", "3", "5", "7"};
        QTest::newRow("counting down") << "10 -3" << 4 << QStringList {"10", "7", "4", "1"};
        QTest::newRow("decimal interval") << "1 0.5" << 4 << QStringList {"1", "1.5", "2", "2.5"};
        QTest::newRow("decimals") << "0.1 0.2" << 3 << QStringList {"0.1", "0.3", "0.5"};
        QTest::newRow("six digits") << "0 0.1234567" << 2 << QStringList {"0", "0.123457"};
        // The sum 2147483647 + 1 no longer fits a 32-bit int, so the series must not be computed
        // in int.
        QTest::newRow("past the int range") << "2147483647 1" << 2 << QStringList {"2147483647", "2147483648"};
        QTest::newRow("list cut") << "a b c" << 2 << QStringList {"a", "b"};
        // A list is neither repeated nor padded, so count is only an upper limit here.
        QTest::newRow("list short") << "a b c" << 5 << QStringList {"a", "b", "c"};
        QTest::newRow("quoted field") << "red \"New York\" blue" << 5 << QStringList {"red", "New York", "blue"};
        QTest::newRow("escaped quote") << "\"say \\\"hi\\\"\" x" << 5 << QStringList {"say \"hi\"", "x"};
        QTest::newRow("escaped quote outside") << "a\\\"b" << 5 << QStringList {"a\"b"};
        // Unescaped, the text is a\b c/d \\"x". A backslash counts as an escape only right before
        // a quote: the first of the pair stays, the second makes the quote literal. The last quote
        // then opens a new field that ends at once, giving the final empty string.
        QTest::newRow("backslashes, slashes, final open quote")
            << "a\\b c/d \\\\\"x\"" << 5 << QStringList {"a\\b", "c/d", "\\\"x", ""};
        QTest::newRow("empty quotes") << "a \"\" b" << 5 << QStringList {"a", "", "b"};
        QTest::newRow("quote glued to words") << "a\"b c\"d" << 5 << QStringList {"a", "b c", "d"};
        QTest::newRow("unclosed quote") << "a \"b c" << 5 << QStringList {"a", "b c"};
        // Only a single space makes a start and step; read as numbers, this would give 1, 3, 5, 7,
        // 9.
        QTest::newRow("two spaces is a list") << "1  2" << 5 << QStringList {"1", "2"};
        QTest::newRow("three numbers is a list") << "1 2 3" << 5 << QStringList {"1", "2", "3"};
        QTest::newRow("number and word") << "1 x" << 5 << QStringList {"1", "x"};
        QTest::newRow("zero count") << "1 2" << 0 << QStringList {};
        QTest::newRow("negative count") << "a b" << -3 << QStringList {};
        QTest::newRow("nothing") << "   " << 3 << QStringList {};
    }
    void series()
    {
        QFETCH(QString, series_text);
        QFETCH(int, count);
        QFETCH(QStringList, values);
        QCOMPARE(Utilities::computeSeriesStrings(series_text, count), values);
    }

    void preview_data()
    {
        QTest::addColumn<QString>("series_text");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("preview");
        QTest::newRow("numbers") << "1 1" << 3 << "| 1 | 2 | 3 |";
        // Unlike the series itself, the preview is filled up to count cells; an empty cell leaves
        // its two padding spaces.
        QTest::newRow("padded") << "a" << 3 << "| a |  |  |";
        QTest::newRow("cut") << "a b c d" << 2 << "| a | b |";
    }
    void preview()
    {
        QFETCH(QString, series_text);
        QFETCH(int, count);
        QFETCH(QString, preview);
        QCOMPARE(Utilities::computeSeriesExampleString(series_text, count), preview);
    }

    void randomInt_data()
    {
        QTest::addColumn<QString>("series_text");
        QTest::addColumn<IntRanges>("ranges");
        QTest::addColumn<IntValues>("values");
        QTest::addColumn<QString>("feedback");
        QTest::newRow("empty") << "" << IntRanges {{0, 100}} << IntValues {} << "0 - 100";
        QTest::newRow("letters") << "abc" << IntRanges {{0, 100}} << IntValues {} << "0 - 100";
        // With nothing else in the text, a single number becomes a range whose other end is 0; for
        // -20 the 0 is the upper end.
        QTest::newRow("lone value") << "50" << IntRanges {{0, 50}} << IntValues {} << "0 - 50";
        QTest::newRow("lone negative") << "-20" << IntRanges {{-20, 0}} << IntValues {} << "-20 - 0";
        QTest::newRow("reversed") << "5-1" << IntRanges {{1, 5}} << IntValues {} << "1 - 5";
        // Equal ends collapse to the lone value 5, which then gets 0 as its other end.
        QTest::newRow("equal ends") << "5-5" << IntRanges {{0, 5}} << IntValues {} << "0 - 5";
        QTest::newRow("range and values")
            << "1-5,7,9,11" << IntRanges {{1, 5}} << IntValues {7, 9, 11} << "1 - 5, 7, 9, 11";
        QTest::newRow("merging") << "1-5, 3, 4-8" << IntRanges {{1, 8}} << IntValues {} << "1 - 8";
        QTest::newRow("touching merge") << "1-5 5-9" << IntRanges {{1, 9}} << IntValues {} << "1 - 9";
        // Ranges merge only when they share a number: 1-5 and 5-9 share 5, while 5 and 6 merely
        // adjoin.
        QTest::newRow("neighbours stay apart")
            << "1-5 6-9" << IntRanges {{1, 5}, {6, 9}} << IntValues {} << "1 - 5, 6 - 9";
        QTest::newRow("spaces round dash") << "1 - 5" << IntRanges {{1, 5}} << IntValues {} << "1 - 5";
        // After a space the minus still joins two numbers into a range; after a comma, as in the
        // next row, it is a sign.
        QTest::newRow("space before minus") << "3 -1" << IntRanges {{1, 3}} << IntValues {} << "1 - 3";
        QTest::newRow("comma before minus") << "3,-1" << IntRanges {} << IntValues {-1, 3} << "-1, 3";
        QTest::newRow("negative ends") << "-3--8" << IntRanges {{-8, -3}} << IntValues {} << "-8 - -3";
        // Input order is lost because values come back ascending and without repeats.
        QTest::newRow("values sorted and distinct") << "9 2 9 4" << IntRanges {} << IntValues {2, 4, 9} << "2, 4, 9";
        // Range ends are inclusive, so 2 and 4 are already covered by 2-4. Feedback lists ranges
        // before values, even when a value such as 0 is smaller.
        QTest::newRow("values at range ends dropped")
            << "0 10 2-4 4 2 11" << IntRanges {{2, 4}} << IntValues {0, 10, 11} << "2 - 4, 0, 10, 11";
        // The end exceeds int, so the whole pair goes, including its valid 1; otherwise the values
        // would be 1, 3, 4.
        QTest::newRow("too large end") << "1-99999999999, 3, 4" << IntRanges {} << IntValues {3, 4} << "3, 4";
        QTest::newRow("long run of spaces")
            << QString(20000, u' ') + "-7" << IntRanges {{-7, 0}} << IntValues {} << "-7 - 0";
    }
    void randomInt()
    {
        QFETCH(QString, series_text);
        // The alias is required: the comma inside std::pair<int, int> would split the macro
        // arguments.
        QFETCH(IntRanges, ranges);
        QFETCH(IntValues, values);
        QFETCH(QString, feedback);
        IntRanges outRanges;
        // Starts with a leftover value, so a parser that appends without clearing its output fails
        // on the rows.
        IntValues outValues {123};
        QString outFeedback;
        Utilities::parseRandomIntString(outRanges, outValues, outFeedback, series_text);
        QCOMPARE(outRanges, ranges);
        QCOMPARE(outValues, values);
        QCOMPARE(outFeedback, feedback);
    }

    void randomDouble_data()
    {
        QTest::addColumn<QString>("series_text");
        QTest::addColumn<DoubleRanges>("ranges");
        QTest::addColumn<DoubleValues>("values");
        QTest::addColumn<QString>("feedback");
        QTest::newRow("empty") << "" << DoubleRanges {{0.0, 10.0}} << DoubleValues {} << "0 - 10";
        QTest::newRow("lone value") << "2.5" << DoubleRanges {{0.0, 2.5}} << DoubleValues {} << "0 - 2.5";
        QTest::newRow("two ranges sorted") << "1.2-5, -15.754 - -20.4" << DoubleRanges {{-20.4, -15.754}, {1.2, 5.0}}
                                           << DoubleValues {} << "-20.4 - -15.754, 1.2 - 5";
        // Differs from the integer parser, which keeps loose values next to a range: here the 5
        // disappears.
        QTest::newRow("values dropped beside a range")
            << "0-1, 5" << DoubleRanges {{0.0, 1.0}} << DoubleValues {} << "0 - 1";
        QTest::newRow("no digit before point") << ".5-1" << DoubleRanges {{0.0, 10.0}} << DoubleValues {} << "0 - 10";
        QTest::newRow("values distinct") << "1.5,1.5,2" << DoubleRanges {} << DoubleValues {1.5, 2.0} << "1.5, 2";
        QTest::newRow("overlap merges") << "1-3 2.5-4" << DoubleRanges {{1.0, 4.0}} << DoubleValues {} << "1 - 4";
        // Only the feedback is shortened to six significant digits; the range keeps the full
        // 3.14159265.
        QTest::newRow("six digits") << "0-3.14159265" << DoubleRanges {{0.0, 3.14159265}} << DoubleValues {}
                                    << "0 - 3.14159";
        QTest::newRow("not a number ignored") << "nan inf 3 4" << DoubleRanges {} << DoubleValues {3.0, 4.0} << "3, 4";
    }
    void randomDouble()
    {
        QFETCH(QString, series_text);
        QFETCH(DoubleRanges, ranges);
        QFETCH(DoubleValues, values);
        QFETCH(QString, feedback);
        DoubleRanges outRanges;
        DoubleValues outValues {1.0};
        QString outFeedback;
        Utilities::parseRandomDoubleString(outRanges, outValues, outFeedback, series_text);
        QCOMPARE(outRanges, ranges);
        QCOMPARE(outValues, values);
        QCOMPARE(outFeedback, feedback);
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The moc include must stay
// after the class, since Q_OBJECT in a .cpp file needs its generated code in this same unit.
QTEST_GUILESS_MAIN(TestSeries)
#include "tst_series.moc"
