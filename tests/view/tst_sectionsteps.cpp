/*
 * Checks pure index arithmetic with plain numbers: how far a snapped step goes, which indexes a
 * sampling walk visits and which texts are kept as the longest. Section sizes come in through a
 * callback, so no view or model is needed. Each test function takes its inputs and its expected
 * result from the data slot named after it, and the cases do not share any state.
 */
#include <vector>

#include <QtTest/QtTest>

#include "longesttexts.h"
#include "sectionsteps.h"

// The arithmetic of snapped steps, sampling walks and the longest-text pick,
// apart from any widget.
class TestSectionSteps : public QObject {
    Q_OBJECT

private slots:
    void stepForward_data();
    void stepForward();
    void stepBackward_data();
    void stepBackward();
    void sampledIndexes_data();
    void sampledIndexes();
    void longestTexts_data();
    void longestTexts();
};

namespace {

// Gives every section the same size, whatever its index. The size is captured by value, so the
// callback stays valid after this function returns.
SectionSteps::SizeOf uniform(int size)
{
    return [size](int) { return size; };
}

} // namespace

void TestSectionSteps::stepForward_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("amount");
    QTest::addColumn<int>("expected");
    // 24 + 24 + 24 = 72 < 75; a fourth row would pass the amount.
    QTest::newRow("75 px: three rows") << 10 << 1000 << 75 << 13;
    // A total equal to the amount is not allowed.
    QTest::newRow("72 px: two rows") << 10 << 1000 << 72 << 12;
    // Nine tenths of a 500 px screen: 18 x 24 = 432 < 450 < 456.
    QTest::newRow("450 px: eighteen rows") << 0 << 1000 << 450 << 18;
    // A step has to make progress: 10 px is less than one row of 24 px, yet the view still moves
    // on by one.
    QTest::newRow("less than a row still steps one") << 5 << 1000 << 10 << 6;
    // The 450 px would allow eighteen rows, but the result is capped at the last index.
    QTest::newRow("stops at the last row") << 995 << 997 << 450 << 997;
    QTest::newRow("already on the last row") << 997 << 997 << 75 << 997;
}

void TestSectionSteps::stepForward()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, amount);
    QFETCH(int, expected);
    // The result is the index of the new first row, not a count of rows: 10 plus three rows gives
    // 13.
    QCOMPARE(SectionSteps::stepForward(first, last, amount, uniform(24)), expected);
}

void TestSectionSteps::stepBackward_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("amount");
    QTest::addColumn<int>("expected");
    QTest::newRow("75 px: three rows") << 10 << 75 << 7;
    QTest::newRow("72 px: two rows") << 10 << 72 << 8;
    QTest::newRow("450 px: eighteen rows") << 30 << 450 << 12;
    // Rows 1 and 0 take only 48 of the 450 px, so the walk ends at row 0 before the amount is used
    // up.
    QTest::newRow("never above row 0") << 2 << 450 << 0;
    // Row 0 partly scrolled away: the step back shows it whole.
    QTest::newRow("row 0 cut by the edge") << 0 << 75 << 0;
}

void TestSectionSteps::stepBackward()
{
    QFETCH(int, first);
    QFETCH(int, amount);
    QFETCH(int, expected);
    QCOMPARE(SectionSteps::stepBackward(first, amount, uniform(24)), expected);
}

void TestSectionSteps::sampledIndexes_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("precision");
    QTest::addColumn<std::vector<int>>("head");
    QTest::addColumn<int>("total");
    std::vector<int> all_250(250);
    for (int i = 0; i < 250; ++i)
        all_250[std::size_t(i)] = i;
    // 250 / 500 is 0 in integers, so the step has to be held at 1 or more, or the walk would never
    // advance.
    QTest::newRow("250 rows, precision 500: every row") << 0 << 250 << 500 << all_250 << 250;

    // One header row, 1,000,000 rows, precision 50: rows 1 to 100, then every
    // 20,000th row counted from 100.
    std::vector<int> head;
    for (int i = 1; i <= 100; ++i)
        head.push_back(i);
    // The step is 1,000,000 / 50 = 20,000. The last sample is 980,100, which makes 49 rows after
    // the first hundred and 149 in all.
    for (int i = 20100; i < 1000000; i += 20000)
        head.push_back(i);
    QTest::newRow("1,000,000 rows, precision 50") << 1 << 1000000 << 50 << head << int(head.size());
}

void TestSectionSteps::sampledIndexes()
{
    QFETCH(int, start);
    QFETCH(int, count);
    QFETCH(int, precision);
    // Holds the complete expected walk, not just its beginning.
    QFETCH(std::vector<int>, head);
    QFETCH(int, total);
    int const step = SectionSteps::sampleStep(count, precision);
    std::vector<int> seen;
    // The count is the end of the walk, not the number of rows from the start on: starting at 1,
    // the last possible index is count - 1. The loop relies on nextSample() growing with each
    // call.
    for (int i = start; i < count; i = SectionSteps::nextSample(i, step))
        seen.push_back(i);
    QCOMPARE(int(seen.size()), total);
    QCOMPARE(seen, head);
}

void TestSectionSteps::longestTexts_data()
{
    QTest::addColumn<QList<int>>("lengths");
    QTest::addColumn<QList<int>>("kept");
    // Nothing later is longer than the shortest kept text (10).
    QTest::newRow("only the first") << QList<int> {10, 5, 7, 8, 9} << QList<int> {10};
    QTest::newRow("rising lengths keep the five longest")
        << QList<int> {1, 2, 3, 4, 5, 6, 7} << QList<int> {7, 6, 5, 4, 3};
    // After five texts the list is 7 6 5 4 3. The 9 pushes out the 3, then the 8 pushes out the 4.
    QTest::newRow("a longer text replaces the shortest")
        << QList<int> {3, 4, 5, 6, 7, 9, 8} << QList<int> {9, 8, 7, 6, 5};
    QTest::newRow("empty texts are never kept") << QList<int> {0, 0} << QList<int> {};
}

void TestSectionSteps::longestTexts()
{
    QFETCH(QList<int>, lengths);
    QFETCH(QList<int>, kept);
    LongestTexts longest;
    for (int length : lengths)
        longest.offer(QString(length, QLatin1Char('x')));
    QList<int> got;
    // The order matters as well as the choice: the texts come back longest first.
    for (QString const& text : longest.texts())
        got << int(text.size());
    QCOMPARE(got, kept);
}

// Runs without an application object. A test added here that needs widgets or an event loop would
// need QTEST_MAIN instead.
QTEST_APPLESS_MAIN(TestSectionSteps)
#include "tst_sectionsteps.moc"
