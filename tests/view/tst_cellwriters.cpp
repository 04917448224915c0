/*
 * Drives a table view's cell-filling calls through a fixture and compares the stored texts, the
 * undo stack and the selection with what is expected. The view tests load a small CSV into a fresh
 * fixture, set the selection from a compact notation, run a writer and read the rows back as
 * strings with their cells joined by a bar. The selection has to be set before the writer runs,
 * because it decides which cells are written. The random draws are also tested without the view,
 * by calling RandomValues with a generator the test seeds itself.
 */
#include <QtCore/QRegularExpression>
#include <QtTest/QtTest>

#include <set>

#include "randomvalues.h"
#include "tableopsfixture.h"

// The cell value writers: deleting, copying the main cell, one text
// everywhere, appending and prepending, series, UUIDs and random values. Each
// is one undo step; the texts they extend or copy are the stored ones.
class TestCellWriters : public QObject {
    Q_OBJECT

private slots:
    // QtTest pairs slots by name: the `_data` slot fills a table, then the slot of the same name
    // runs once for each row of it. Renaming one of a pair without the other breaks the link.
    void writers_data();
    void writers();
    void wholeRowFillsReachBufferCells_data();
    void wholeRowFillsReachBufferCells();
    void bracedUpperCaseUuids();
    void randomIntegersDrawFromThePool();
    void randomDecimalsUseOnlyTheRanges();
    void randomDecimalFromOneValue();
    void restoredSelection_data();
    void restoredSelection();
    void emptySeriesWithPrependOrAppend_data();
    void emptySeriesWithPrependOrAppend();
    void integerPoolBeyond32Bits();
    void decimalDrawsLandInARange_data();
    void decimalDrawsLandInARange();
    void storedTextsAreWritten_data();
    void storedTextsAreWritten();
    void clearCellContentsIsNoStep();
};

using DecimalRanges = std::vector<std::pair<double, double>>;

namespace {

// Long enough that the display role cuts it short, so a writer that took its text from the display
// would store a shortened copy.
const QString long_text = QString(5000, QLatin1Char('L'));

// Maps the operation name of a data row to the view call. The text is ignored by "delete" and
// "copyMain". QFAIL returns from this helper only, so after an unknown name the calling test still
// goes on to its own checks.
void runWriter(TableView& view, QString const& op, QString const& text)
{
    if (op == QLatin1String("delete"))
        view.deleteCells();
    else if (op == QLatin1String("copyMain"))
        view.copyMainCellContentsToAllSelectedCells();
    else if (op == QLatin1String("populate"))
        view.populateCells(text, RangeVector());
    else if (op == QLatin1String("append"))
        view.appendSingleValueToSelectedCells(text);
    else if (op == QLatin1String("prepend"))
        view.prependSingleValueToSelectedCells(text);
    else if (op == QLatin1String("series"))
        view.fillSelectedCellsWithSeries(text, false, false);
    else if (op == QLatin1String("seriesPrepend"))
        view.fillSelectedCellsWithSeries(text, true, false);
    else if (op == QLatin1String("seriesAppend"))
        view.fillSelectedCellsWithSeries(text, false, true);
    else
        QFAIL(qPrintable(QStringLiteral("unknown writer ") + op));
}

// The stored texts of every cell, in raw row order.
QStringList allTexts(TableOpsFixture const& fx)
{
    // Splits on the bar that joins a row's cells, so it suits only texts that contain no bar
    // themselves. Empty cells are kept as empty strings.
    QStringList out;
    for (QString const& row : fx.cells())
        out += row.split(QLatin1Char('|'));
    return out;
}

// The significant digits a number text shows.
int significantDigits(QString const& text)
{
    // Only the part before the exponent counts, without sign, point and leading zeros: "0.1235"
    // becomes "01235", then "1235", which gives 4. Trailing zeros are counted, and a plain "0"
    // gives 0.
    QString mantissa = text.section(QLatin1Char('e'), 0, 0);
    mantissa.remove(QLatin1Char('-')).remove(QLatin1Char('.'));
    while (mantissa.startsWith(QLatin1Char('0')))
        mantissa.remove(0, 1);
    return int(mantissa.size());
}

} // namespace

// Each expected string is one stored row, so "|" stands for a row of two empty cells. In the
// selections, a part after a slash is taken out again, and the star after a cell marks the main
// cell.
void TestCellWriters::writers_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("cells");

    QTest::newRow("delete a whole row") << QByteArray("a,b\nc,d\n") << "r0.0*0"
                                        << "delete" << QString() << QStringList {"|", "c|d"};
    // The block covers all four cells and the part after the slash takes out row 1, column 0, so
    // "c" survives while "d" is emptied.
    QTest::newRow("delete a block less a cell") << QByteArray("a,b\nc,d\n") << "t0.0-1.1/x1.0*0.0"
                                                << "delete" << QString() << QStringList {"|", "c|"};
    // The main cell is row 0, column 1. Row 1, column 0 is selected twice, by itself and through
    // the column, while the slash keeps row 0 out of the column, so "x" stays.
    QTest::newRow("copy a 5000-character main cell")
        << QByteArray("x,") + long_text.toLatin1() + "\ny,z\n"
        << "c0.1* c1.0 k0.0/r0"
        << "copyMain" << QString() << QStringList {"x|" + long_text, long_text + "|z"};
    QTest::newRow("one text everywhere") << QByteArray("a,b\nc,d\n") << "c0.0* c1.1"
                                         << "populate"
                                         << "now" << QStringList {"now|b", "c|now"};
    QTest::newRow("append") << QByteArray("a,\n") << "r0.0*0"
                            << "append"
                            << "x" << QStringList {"ax|x"};
    QTest::newRow("prepend") << QByteArray("a,\n") << "c0.0* c0.1"
                             << "prepend"
                             << "x" << QStringList {"xa|x"};
    // Row 0, column 0 lies in all three ranges, yet the text is appended once: "ax", not "axxx".
    // Overlapping ranges must be reduced to distinct cells before a text is extended.
    QTest::newRow("append to a cell covered twice") << QByteArray("a,b\nc,d\n") << "k0.0*0 c0.0 t0.0-1.0"
                                                    << "append"
                                                    << "x" << QStringList {"ax|b", "cx|d"};
    // The data has one row, so the second cell is not stored yet. It counts as empty, and the
    // write adds a row that holds just "x".
    QTest::newRow("append to a single cell past the data") << QByteArray("a\n") << "c0.0* c1.0"
                                                           << "append"
                                                           << "x" << QStringList {"ax", "x"};
    QTest::newRow("append to a column less a row") << QByteArray("a\nb\nc\n") << "k0.0/r1*0"
                                                   << "append"
                                                   << "x" << QStringList {"ax", "b", "cx"};
    // Three values for six cells: x and y fill row 0, z goes to row 1, column 0, and the cells
    // after it keep their texts instead of being emptied or filled by repetition.
    QTest::newRow("a short series fills the first cells in row order") << QByteArray("a,b\nc,d\ne,f\n") << "t0.0*0.0"
                                                                       << "series"
                                                                       << "x y z" << QStringList {"x|y", "z|d", "e|f"};
    // Two numbers are a start and a step, here 1, 2, 3 and so on. Row 0 takes 1 to 3, then column
    // 1 goes on with 4 and 5. The cell where row and column cross uses up one value only.
    QTest::newRow("a series over a row and a column, in row order")
        << QByteArray("a,b,c\nd,e,f\ng,h,i\n") << "r0.0*0 k0.1"
        << "series"
        << "1 1" << QStringList {"1|2|3", "d|4|f", "g|5|i"};
    QTest::newRow("a short series over a wide block") << QByteArray("a,b,c\nd,e,f\n") << "t0.0*0.0"
                                                      << "series"
                                                      << "p q r s" << QStringList {"p|q|r", "s|e|f"};
    // Start 1 and step 2 give 1, 3, 5, which tells the step apart from a second listed value.
    QTest::newRow("a counting series") << QByteArray("a\nb\nc\n") << "k0.0*0"
                                       << "series"
                                       << "1 2" << QStringList {"1", "3", "5"};
    QTest::newRow("a series prepended") << QByteArray("a,b\nc,d\n") << "t0.0*0.0"
                                        << "seriesPrepend"
                                        << "1 1" << QStringList {"1a|2b", "3c|4d"};
    // Unlike a counting series, a list of words ends: p and q go to the first row, and the second
    // row gets nothing appended.
    QTest::newRow("a series appended stops after its last value") << QByteArray("a,b\nc,d\n") << "t0.0*0.0"
                                                                  << "seriesAppend"
                                                                  << "p q" << QStringList {"ap|bq", "c|d"};
    // An empty series is a real write here and pushes a step. With prepend or append it changes
    // nothing, which emptySeriesWithPrependOrAppend checks.
    QTest::newRow("an empty plain series empties the cells") << QByteArray("a,b\nc,d\n") << "r1.0*0"
                                                             << "series" << QString() << QStringList {"a|b", "|"};
}

void TestCellWriters::writers()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, selection);
    QFETCH(QString, op);
    QFETCH(QString, text);
    QFETCH(QStringList, cells);

    TableOpsFixture fx;
    QVERIFY(fx.load(csv));
    fx.select(selection);
    // The second argument is the number of undo steps the call has to push, here one, however many
    // cells are written.
    CHECK_ONE_STEP(fx, 1, runWriter(fx.view(), op, text));
    QCOMPARE(fx.cells(), cells);
}

// The expected number of stored columns differs by writer: a file of two columns with two buffer
// columns stays at 2 after an append, but grows to 4 after a UUID or random fill of the whole row.
void TestCellWriters::wholeRowFillsReachBufferCells_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("stored_cols");
    // Append and prepend expand over the data cells only.
    QTest::newRow("append") << "append" << 2;
    QTest::newRow("uuids") << "uuids" << 4;
    QTest::newRow("random integers") << "integers" << 4;
    QTest::newRow("random decimals") << "decimals" << 4;
}

void TestCellWriters::wholeRowFillsReachBufferCells()
{
    QFETCH(QString, op);
    QFETCH(int, stored_cols);
    TableOpsFixture fx;
    QVERIFY(fx.load("a,b\nc,d\n"));
    fx.view().setNumBufferCols(2);
    QCOMPARE(fx.model().columnCount(), 4);
    fx.select(QStringLiteral("r0.0*0"));
    CHECK_ONE_STEP(fx, 1, {
        if (op == QLatin1String("append"))
            fx.view().appendSingleValueToSelectedCells(QStringLiteral("x"));
        else if (op == QLatin1String("uuids"))
            fx.view().fillCellsWithUuids(false, false, UuidType::RANDOM_V4, RangeVector());
        else if (op == QLatin1String("integers"))
            fx.view().placeRandomValuesInt({{5, 9}}, {}, RangeVector());
        else
            fx.view().placeRandomValuesDouble({{1.0, 2.0}}, {}, RangeVector());
    });
    // The raw count covers stored columns only, so it tells whether the fill turned the two buffer
    // columns into data. Before the call the model already showed four columns.
    QCOMPARE(fx.model().columnCountRaw(), stored_cols);
    for (int col = 0; col < stored_cols; ++col)
        QVERIFY2(!fx.cell(0, col).isEmpty(), qPrintable(QString::number(col)));
    // Full rows can be compared only for the append, as the other fills write texts that differ
    // from run to run.
    if (op == QLatin1String("append"))
        QCOMPARE(fx.cells(), (QStringList {QStringLiteral("ax|bx"), QStringLiteral("c|d")}));
    // The second row is untouched.
    QCOMPARE(fx.cell(1, 0), QStringLiteral("c"));
    QCOMPARE(fx.cell(1, 1), QStringLiteral("d"));
}

void TestCellWriters::bracedUpperCaseUuids()
{
    TableOpsFixture fx;
    QVERIFY(fx.load("a\nb\nc\n"));
    fx.select(QStringLiteral("c0.0* c1.0 c2.0"));
    CHECK_ONE_STEP(fx, 1, fx.view().fillCellsWithUuids(true, true, UuidType::RANDOM_V4, RangeVector()));
    static const QRegularExpression braced_upper(
        QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    const QStringList texts = allTexts(fx);
    QCOMPARE(texts.size(), 3);
    for (QString const& text : texts) {
        // 32 hex digits, 4 hyphens and 2 braces make 38 characters.
        QCOMPARE(text.size(), 38);
        QVERIFY2(braced_upper.match(text).hasMatch(), qPrintable(text));
    }
    // A set drops duplicates, so a size of 3 proves that each cell got a UUID of its own and not
    // one shared by the whole fill.
    QCOMPARE(std::set<QString>(texts.begin(), texts.end()).size(), std::size_t(3));
}

void TestCellWriters::randomIntegersDrawFromThePool()
{
    TableOpsFixture fx;
    QVERIFY(fx.load(QByteArray("a\n").repeated(40)));
    // The seed has to be set before the fill; it makes the outcome repeatable, so the check below
    // that all four pool values turn up cannot fail by chance from run to run.
    ViewTestAccess::setRandomSeed(fx.view(), 7);
    fx.select(QStringLiteral("k0.0*0"));
    CHECK_ONE_STEP(fx, 1, fx.view().placeRandomValuesInt({{1, 3}}, {10}, RangeVector()));
    std::set<QString> seen;
    for (QString const& text : allTexts(fx)) {
        QVERIFY2(QStringList({"1", "2", "3", "10"}).contains(text), qPrintable(text));
        seen.insert(text);
    }
    // The range 1 to 3 includes both ends and the single value 10 joins the same pool, which makes
    // four distinct texts. Forty draws leave ample room to meet each of them.
    QCOMPARE(seen.size(), std::size_t(4));

    // The same seed draws the same numbers.
    const QStringList first = allTexts(fx);
    // The seed is not set again before the second fill, so this also requires each fill to start
    // afresh from it and not to carry on where the last one ended. The undo brings back the
    // original texts first.
    fx.view().undo();
    fx.view().placeRandomValuesInt({{1, 3}}, {10}, RangeVector());
    QCOMPARE(allTexts(fx), first);
}

void TestCellWriters::randomDecimalsUseOnlyTheRanges()
{
    TableOpsFixture fx;
    QVERIFY(fx.load(QByteArray("a\n").repeated(50)));
    fx.select(QStringLiteral("k0.0*0"));
    // When ranges are given, the single values 100 and 200 take no part in the draw, unlike the
    // integer pool, where ranges and values mix.
    CHECK_ONE_STEP(fx, 1, fx.view().placeRandomValuesDouble({{0.0, 1.0}, {5.0, 6.0}}, {100.0, 200.0}, RangeVector()));
    for (QString const& text : allTexts(fx)) {
        bool ok = false;
        double const number = text.toDouble(&ok);
        QVERIFY2(ok, qPrintable(text));
        // The bounds can be compared without slack: 0, 1, 5 and 6 are exact at five digits, so
        // rounding a number inside a range can reach a bound but not cross it.
        QVERIFY2((number >= 0.0 && number <= 1.0) || (number >= 5.0 && number <= 6.0), qPrintable(text));
        QVERIFY2(significantDigits(text) <= 5, qPrintable(text));
    }
}

void TestCellWriters::randomDecimalFromOneValue()
{
    TableOpsFixture fx;
    QVERIFY(fx.load("a,b\nc,d\n"));
    fx.select(QStringLiteral("t0.0*0.0"));
    // Without ranges the draw falls back to the single values. With just one there is no chance
    // left, so the rounding shows exactly: 0.123456 is written as 0.1235 in all four cells.
    CHECK_ONE_STEP(fx, 1, fx.view().placeRandomValuesDouble({}, {0.123456}, RangeVector()));
    QCOMPARE(fx.cells(), (QStringList {QStringLiteral("0.1235|0.1235"), QStringLiteral("0.1235|0.1235")}));
}

void TestCellWriters::restoredSelection_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("cells");
    QTest::addColumn<QString>("restored");
    QTest::newRow("integers, cells given") << "integers"
                                           << "c2.0*"
                                           << "c2.0*";
    // With no cells given, the selection present at the time of the call is the one restored.
    QTest::newRow("integers, no cells") << "integers" << QString() << "k0.0*1";
    QTest::newRow("decimals, cells given") << "decimals"
                                           << "c1.0* c2.0"
                                           << "c1.0* c2.0";
    QTest::newRow("decimals, no cells") << "decimals" << QString() << "k0.0*1";
    QTest::newRow("uuids, cells given") << "uuids"
                                        << "c2.0*"
                                        << "c2.0*";
}

// Random values always go into the selected cells; the cells argument names
// the selection that undo and redo restore.
void TestCellWriters::restoredSelection()
{
    QFETCH(QString, op);
    QFETCH(QString, cells);
    QFETCH(QString, restored);
    TableOpsFixture fx;
    QVERIFY(fx.load("a\nb\nc\n"));
    fx.select(QStringLiteral("k0.0*1"));
    const RangeVector given = ModelTest::parseRanges(cells);
    if (op == QLatin1String("integers"))
        fx.view().placeRandomValuesInt({{100, 200}}, {}, given);
    else if (op == QLatin1String("decimals"))
        fx.view().placeRandomValuesDouble({{100.0, 200.0}}, {}, given);
    else
        fx.view().fillCellsWithUuids(false, false, UuidType::RANDOM_V4, given);
    QCOMPARE(fx.stack().count(), 1);
    const QStringList written = fx.cells();
    if (op != QLatin1String("uuids")) {
        // Every selected cell got a number, whatever the cells argument.
        for (QString const& text : written)
            QVERIFY2(text.toDouble() >= 100.0 && text.toDouble() <= 200.0, qPrintable(text));
    }
    // The restored selection is in place right after the fill as well, not only after undo and
    // redo.
    QCOMPARE(fx.selection(), restored);
    fx.view().undo();
    QCOMPARE(fx.cells(), (QStringList {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    QCOMPARE(fx.selection(), restored);
    fx.view().redo();
    QCOMPARE(fx.cells(), written);
    QCOMPARE(fx.selection(), restored);
}

void TestCellWriters::emptySeriesWithPrependOrAppend_data()
{
    QTest::addColumn<bool>("prepend");
    QTest::addColumn<QString>("series");
    QTest::newRow("prepend, empty") << true << QString();
    QTest::newRow("append, empty") << false << QString();
    // A series of spaces only holds no values and is treated like an empty one.
    QTest::newRow("append, blank") << false << QStringLiteral("   ");
}

// Nothing to put before or after the texts: no cell changes and no step is
// pushed.
void TestCellWriters::emptySeriesWithPrependOrAppend()
{
    QFETCH(bool, prepend);
    QFETCH(QString, series);
    TableOpsFixture fx;
    QVERIFY(fx.load("a,b\nc,d\n"));
    fx.select(QStringLiteral("t0.0*0.0"));
    // Passing the flag and its negation sets exactly one of prepend and append. With neither set,
    // an empty series would empty the cells instead.
    CHECK_ONE_STEP(fx, 0, fx.view().fillSelectedCellsWithSeries(series, prepend, !prepend));
    QCOMPARE(fx.cells(), (QStringList {QStringLiteral("a|b"), QStringLiteral("c|d")}));
}

void TestCellWriters::integerPoolBeyond32Bits()
{
    const std::vector<std::pair<int, int>> ranges {{-2'000'000'000, 2'000'000'000}};
    // Both ends count: 2,000,000,000 below zero, as many above, and zero itself make
    // 4,000,000,001. The size needs 64 bits, since the full int range holds 2^32 values, one more
    // than an unsigned 32-bit number can show.
    QCOMPARE(RandomValues::integerPoolSize(ranges, {}), std::int64_t(4'000'000'001));
    // Single values are counted as listed: both fives add to the size, although they repeat each
    // other and already lie in the range.
    QCOMPARE(RandomValues::integerPoolSize(ranges, {5, 5}), std::int64_t(4'000'000'003));
    QCOMPARE(RandomValues::integerPoolSize({{INT_MIN, INT_MAX}}, {}), std::int64_t(4'294'967'296));

    TableOpsFixture fx;
    QVERIFY(fx.load(QByteArray("a\n").repeated(64)));
    fx.select(QStringLiteral("k0.0*0"));
    CHECK_ONE_STEP(fx, 1, fx.view().placeRandomValuesInt(ranges, {}, RangeVector()));
    std::set<QString> distinct;
    bool negative = false;
    bool positive = false;
    for (QString const& text : allTexts(fx)) {
        bool ok = false;
        // Read as 64 bits, so that a number outside int is still parsed and then judged by the
        // range check.
        const qint64 number = text.toLongLong(&ok);
        QVERIFY2(ok && number >= -2'000'000'000 && number <= 2'000'000'000, qPrintable(text));
        negative = negative || number < 0;
        positive = positive || number > 0;
        distinct.insert(text);
    }
    // Draws spread over the whole pool, not a 32-bit wrap of it.
    QVERIFY(negative && positive);
    // 64 draws from four billion values should hardly ever repeat; the limit still tolerates three
    // repeats, as no seed is set for this fill.
    QVERIFY(distinct.size() > 60);

    std::mt19937 generator(3);
    for (QString const& text : RandomValues::drawIntegers({{INT_MIN, INT_MAX}}, {}, 1000, generator)) {
        bool ok = false;
        // toInt reports failure for a number that does not fit in an int, so the flag alone checks
        // both ends of the range.
        text.toInt(&ok);
        QVERIFY2(ok, qPrintable(text));
    }
}

void TestCellWriters::decimalDrawsLandInARange_data()
{
    QTest::addColumn<DecimalRanges>("ranges");
    QTest::newRow("two ranges") << DecimalRanges {{0.0, 1.0}, {5.0, 6.0}};
    QTest::newRow("negative and tiny") << DecimalRanges {{-3.0, -2.5}, {0.25, 0.5}};
    // A running sum of many tenths is not exactly their count over ten.
    DecimalRanges tenths;
    // Builds 0 to 0.1, 10 to 10.1 and on up to 290 to 290.1. The wide gaps make a draw that falls
    // between two ranges, or past the last, stand out clearly.
    for (int i = 0; i < 30; ++i)
        tenths.emplace_back(i * 10.0, i * 10.0 + 0.1);
    QTest::newRow("thirty tenths") << tenths;
    QTest::newRow("huge widths") << DecimalRanges {{-1e15, 1e15}, {3e15, 3.5e15}};
}

void TestCellWriters::decimalDrawsLandInARange()
{
    QFETCH(DecimalRanges, ranges);
    std::mt19937 generator(11);
    // The single value 42 lies outside the ranges of the first three data rows, so drawing it
    // there would fail the check below.
    const std::vector<QString> texts = RandomValues::drawDecimals(ranges, {42.0}, 20000, generator);
    QCOMPARE(texts.size(), std::size_t(20000));
    for (QString const& text : texts) {
        bool ok = false;
        double const number = text.toDouble(&ok);
        QVERIFY2(ok, qPrintable(text));
        // Written with five significant digits: a bound is met to that
        // precision.
        bool const inside = std::any_of(ranges.begin(), ranges.end(), [&](auto const& range) {
            // Rounding to five significant digits shifts a number by at most 0.00005 of its size,
            // and the slack allows twice that. For 290 to 290.1 it is about 0.029, far less than
            // the gap to the next range. The 1.0 keeps a minimum slack for ranges near zero.
            const double slack = 1e-4 * std::max({std::abs(range.first), std::abs(range.second), 1.0});
            return number >= range.first - slack && number <= range.second + slack;
        });
        QVERIFY2(inside, qPrintable(text));
    }
}

void TestCellWriters::storedTextsAreWritten_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QStringList>("cells");
    QTest::newRow("append") << "append"
                            << "x"
                            << "r0.0*0" << QStringList {long_text + "x|storedx", "q|r"};
    QTest::newRow("prepend") << "prepend"
                             << "x"
                             << "r0.0*0" << QStringList {"x" + long_text + "|xstored", "q|r"};
    QTest::newRow("series appended") << "seriesAppend"
                                     << "x y"
                                     << "r0.0*0" << QStringList {long_text + "x|storedy", "q|r"};
    QTest::newRow("series prepended") << "seriesPrepend"
                                      << "x y"
                                      << "r0.0*0" << QStringList {"x" + long_text + "|ystored", "q|r"};
    // The main cell shows PREVIEW but stores "stored"; the copy below it must get the stored text,
    // and the main cell itself must keep it.
    QTest::newRow("copy a previewed main cell")
        << "copyMain" << QString() << "c0.1* c1.1" << QStringList {long_text + "|stored", "q|stored"};
    QTest::newRow("copy a long main cell")
        << "copyMain" << QString() << "c0.0* c1.0" << QStringList {long_text + "|stored", long_text + "|r"};
}

// A cell longer than the display shows, and a cell under an active replace
// preview, are written from what they store.
void TestCellWriters::storedTextsAreWritten()
{
    QFETCH(QString, op);
    QFETCH(QString, text);
    QFETCH(QString, selection);
    QFETCH(QStringList, cells);
    TableOpsFixture fx;
    QVERIFY(fx.load(long_text.toLatin1() + ",stored\nq,r\n"));
    // The preview takes both parts: a replace query with previewing switched on, and a highlighted
    // range that carries the replacement for row 0, column 1.
    FindReplaceQuery query;
    query.mode = FindReplaceQuery::REPLACE_QUERY;
    query.find_text = QStringLiteral("stored");
    query.replace_text = QStringLiteral("PREVIEW");
    query.preview_replace = true;
    fx.model().setFindReplaceQuery(query);
    Range preview(0, 1, RangeIndexType::RAW);
    preview.value = QStringLiteral("PREVIEW");
    fx.model().setHighlightedRange(preview);
    TableModel& model = fx.model();
    // These checks make sure the trap is set: both the display and the edit role return the
    // preview, and the long text is shown cut off. Otherwise a writer reading through the model's
    // roles would pass unnoticed.
    QCOMPARE(model.data(model.index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("PREVIEW"));
    QCOMPARE(model.data(model.index(0, 1), Qt::EditRole).toString(), QStringLiteral("PREVIEW"));
    QVERIFY(model.data(model.index(0, 0), Qt::DisplayRole).toString().endsWith(QStringLiteral("...")));

    fx.select(selection);
    CHECK_ONE_STEP(fx, 1, runWriter(fx.view(), op, text));
    QCOMPARE(fx.cells(), cells);
}

// Clearing changes the stored texts directly and leaves the undo stack empty, in contrast to
// deleteCells, which pushes a step.
void TestCellWriters::clearCellContentsIsNoStep()
{
    TableOpsFixture fx;
    QVERIFY(fx.load("a,b\nc,d\n"));
    fx.select(QStringLiteral("r1.0*0 c0.1"));
    fx.view().clearCellContents();
    QCOMPARE(fx.stack().count(), 0);
    // The range on row 1 loses only the cell it names, in column 0, and "d" stays. Deleting with
    // such a whole-row range empties the entire row, as the first row of writers_data shows.
    QCOMPARE(fx.cells(), (QStringList {QStringLiteral("a|"), QStringLiteral("|d")}));
}

// Supplies main(), which runs the private slots. The class is declared in a source file, so its
// moc output has to be included after it.
QTEST_MAIN(TestCellWriters)
#include "tst_cellwriters.moc"
