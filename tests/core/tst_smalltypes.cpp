#include <QtTest/QtTest>

#include <algorithm>
#include <cmath>
#include <limits>

#include "fielddatatype.h"
#include "paircomparators.h"

namespace {
FieldDataType t(quint32 v) { return static_cast<FieldDataType>(v); }
quint32 v(FieldDataType t) { return static_cast<quint32>(t); }
} // namespace

class TestSmallTypes : public QObject {
    Q_OBJECT

private slots:
    void fieldDataTypeOperators()
    {
        QCOMPARE(v(FieldDataType::NUMERIC | FieldDataType::STRING), 5u);
        QCOMPARE(v(t(7) & FieldDataType::DATE), 2u);
        QCOMPARE(v(FieldDataType::NUMERIC + FieldDataType::NUMERIC), 2u); // integer sum, not union
        QCOMPARE(v(FieldDataType::NUMERIC - FieldDataType::DATE), 0xFFFFFFFFu); // wraps modulo 2^32
        QCOMPARE(v(~FieldDataType::NUMERIC), 0xFFFFFFFEu);
        FieldDataType x = t(0);
        x |= FieldDataType::DATE;
        QCOMPARE(v(x), 2u);
        x |= FieldDataType::STRING;
        QCOMPARE(v(x &= FieldDataType::STRING), 4u);
        QCOMPARE(v(x), 4u);
        QVERIFY(t(5) == (FieldDataType::NUMERIC | FieldDataType::STRING));
        QVERIFY(t(5) != FieldDataType::NUMERIC);
    }

    void intPairs()
    {
        using P = std::pair<int, int>;
        const P a{1, 5}, b{2, 9}, c{1, 9};
        QVERIFY(sortIntPairsRowAscending(a, b));
        QVERIFY(!sortIntPairsRowAscending(b, a));
        QVERIFY(sortIntPairsColAscending(a, b));
        QVERIFY(sortIntPairsRowDescending(b, a));
        QVERIFY(sortIntPairsColDescending(b, a));
        QVERIFY(!sortIntPairsColDescending(a, b));
        // One member only: pairs that agree on it are equivalent.
        QVERIFY(!sortIntPairsRowAscending(a, c) && !sortIntPairsRowAscending(c, a));
        QVERIFY(!sortIntPairsColAscending(b, c) && !sortIntPairsColAscending(c, b));

        std::vector<P> pairs{a, b};
        std::stable_sort(pairs.begin(), pairs.end(), sortIntPairsColDescending);
        QCOMPARE(pairs, (std::vector<P>{b, a}));
        std::vector<P> stable{{3, 1}, {1, 2}, {3, 0}, {1, 7}};
        std::stable_sort(stable.begin(), stable.end(), sortIntPairsRowAscending);
        QCOMPARE(stable, (std::vector<P>{{1, 2}, {1, 7}, {3, 1}, {3, 0}}));
    }

    void doublePairs()
    {
        using P = std::pair<double, double>;
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const P a{0.5, -1}, b{1.5, -2};
        QVERIFY(sortDoublePairsFirstAscending(a, b));
        QVERIFY(sortDoublePairsSecondAscending(b, a));
        QVERIFY(sortDoublePairsFirstDescending(b, a));
        QVERIFY(sortDoublePairsSecondDescending(a, b));
        QVERIFY(!sortDoublePairsSecondDescending(b, a));
        const P n{nan, nan};
        for (auto cmp : {sortDoublePairsFirstAscending, sortDoublePairsSecondAscending,
                         sortDoublePairsFirstDescending, sortDoublePairsSecondDescending}) {
            QVERIFY(!cmp(n, a));
            QVERIFY(!cmp(a, n));
        }
    }
};

QTEST_GUILESS_MAIN(TestSmallTypes)
#include "tst_smalltypes.moc"
