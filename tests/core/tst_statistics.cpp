/*
 * Checks the sum, population variance and percentile functions of Utilities against tables of
 * inputs and expected results. Qt Test calls the slot ending in _data first to fill a table, then
 * runs the slot of the same base name once per row, where QFETCH reads the columns by name. Column
 * names and types must therefore agree between the two slots of a pair. QCOMPARE on doubles is
 * approximate, so a result such as 1.6 need not match to the last bit.
 */
#include <QtTest/QtTest>

#include <cmath>
#include <limits>

#include "statistics.h"

using Values = std::vector<double>;

class TestStatistics : public QObject {
    Q_OBJECT

private slots:
    void sum_data()
    {
        QTest::addColumn<Values>("values");
        QTest::addColumn<double>("sum");
        QTest::newRow("empty") << Values {} << 0.0;
        QTest::newRow("one") << Values {-3.25} << -3.25;
        QTest::newRow("halves") << Values {1.5, 2.5} << 4.0;
        QTest::newRow("mixed signs") << Values {10, -4, 0.5, -0.5} << 6.0;
    }
    void sum()
    {
        QFETCH(Values, values);
        QFETCH(double, sum);
        QCOMPARE(Utilities::computeSum(values), sum);
    }

    void sumPropagatesNan()
    {
        const Values values {1.0, std::numeric_limits<double>::quiet_NaN()};
        // NaN is unequal even to itself under ==, so the result is tested with isnan.
        QVERIFY(std::isnan(Utilities::computeSum(values)));
    }

    void variance_data()
    {
        QTest::addColumn<Values>("values");
        QTest::addColumn<double>("mean");
        QTest::addColumn<double>("variance");
        // An empty list gives 0 even with a mean of 3, so its size must not end up as a divisor.
        QTest::newRow("empty") << Values {} << 3.0 << 0.0;
        QTest::newRow("one at its mean") << Values {7} << 7.0 << 0.0;
        // Population variance: divided by 8, not 7 (which would give 4.571...).
        QTest::newRow("population") << Values {2, 4, 4, 4, 5, 5, 7, 9} << 5.0 << 4.0;
        // The caller's mean is used as given, not recomputed.
        QTest::newRow("caller's mean") << Values {1, 3} << 0.0 << 5.0;
    }
    void variance()
    {
        QFETCH(Values, values);
        QFETCH(double, mean);
        QFETCH(double, variance);
        QCOMPARE(Utilities::computeVariance(values, mean), variance);
    }

    void percentile_data()
    {
        QTest::addColumn<Values>("values");
        QTest::addColumn<int>("percent");
        QTest::addColumn<double>("result");
        QTest::newRow("empty") << Values {} << 50 << 0.0;
        QTest::newRow("empty at 100") << Values {} << 100 << 0.0;
        QTest::newRow("single at 0") << Values {7} << 0 << 7.0;
        QTest::newRow("single at 60") << Values {7} << 60 << 7.0;
        QTest::newRow("single at 100") << Values {7} << 100 << 7.0;
        // The rank is percent / 100 * (n - 1), counted from 0: 0.5 * 3 = 1.5 lies halfway between
        // 2 and 3, hence 2.5. At 20 percent the rank is 0.6, hence 1 + 0.6 = 1.6.
        QTest::newRow("even median") << Values {1, 2, 3, 4} << 50 << 2.5;
        QTest::newRow("minimum") << Values {1, 2, 3, 4} << 0 << 1.0;
        QTest::newRow("maximum") << Values {1, 2, 3, 4} << 100 << 4.0;
        QTest::newRow("20 interpolated") << Values {1, 2, 3, 4} << 20 << 1.6;
        QTest::newRow("odd median on a rank") << Values {10, 20, 30} << 50 << 20.0;
        QTest::newRow("equal neighbours") << Values {5, 5, 9} << 25 << 5.0;
        QTest::newRow("interpolated between 20 and 30") << Values {10, 20, 30} << 75 << 25.0;
        // 0.6 * 5 is 2.9999999999999996 in doubles: the tolerance puts it on rank 3.
        QTest::newRow("fraction just below a rank") << Values {0, 1, 2, 3, 4, 5} << 60 << 3.0;
        QTest::newRow("above 100 gives the last") << Values {1, 2, 3} << 150 << 3.0;
        QTest::newRow("below 0 gives the first") << Values {1, 2, 3} << -20 << 1.0;
    }
    void percentile()
    {
        QFETCH(Values, values);
        QFETCH(int, percent);
        QFETCH(double, result);
        QCOMPARE(Utilities::computePercentile(values, percent), result);
    }
};

QTEST_GUILESS_MAIN(TestStatistics)
#include "tst_statistics.moc"
