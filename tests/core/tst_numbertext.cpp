/*
 * Checks functions of Utilities that read, write, compare and edit numbers held as text, by
 * feeding them fixed inputs and comparing the results exactly where possible. Tables in the _data
 * slots supply named rows, and the slot of the same name fetches one row at a time and makes the
 * calls. main() sets the locale variables, then builds the application object, then runs the test
 * object, and that order must hold because the locale decides which character is the decimal
 * point. The tests share no state besides that locale, so they can be run one by one.
 */
#include <QtCore/QCoreApplication>
#include <QtCore/QRandomGenerator>
#include <QtTest/QtTest>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "numbertext.h"

// The number functions read the system locale once per process, so the
// locale is fixed in main() before anything reads it: English by default,
// another one through GRIDLARK_TEST_LOCALE (tests.cmake runs this program a
// second time under a comma-decimal locale). Tables written for one locale
// skip themselves under the other.

namespace {

// Doubles as the expected value for text that is no number. It equals nothing, not even itself, so
// rows holding it are checked through sameDouble rather than ==.
double const nan_value = std::numeric_limits<double>::quiet_NaN();
double const inf_value = std::numeric_limits<double>::infinity();

// Both characters are checked, because a locale that shares the decimal point but groups digits
// with something else would still break rows such as "1,234.5".
bool dotLocale()
{
    return Utilities::getLocalDecimalChar() == '.' && Utilities::getLocalThousandsSeparatorChar() == ',';
}
bool commaLocale()
{
    return Utilities::getLocalDecimalChar() == ',' && Utilities::getLocalThousandsSeparatorChar() == '.';
}

// Exact equality that tells the zeros apart and lets NaN equal NaN.
bool sameDouble(double a, double b)
{
    // NaN never compares equal to itself, so it needs its own branch: two NaNs match, and one NaN
    // against a number does not.
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    // 0.0 == -0.0 is true in C++, so the sign bit is compared as well. Without it the "-0" row
    // would also accept a plain 0.
    return a == b && std::signbit(a) == std::signbit(b);
}

QByteArray describe(double actual, double expected)
{
    // 17 significant digits are enough to tell apart any two different finite doubles, so a
    // failure by one last bit still shows up in the message.
    return QByteArray::number(actual, 'g', 17) + " expected " + QByteArray::number(expected, 'g', 17);
}

} // namespace

// QtTest runs the private slots as tests in the order they are declared. A slot ending in _data is
// not a test itself: it fills the table for the slot named without the suffix, which then runs
// once per row.
class TestNumberText : public QObject {
    Q_OBJECT

private slots:
    // Without this check, a locale that matches neither helper would make the locale-bound tests
    // skip themselves, and the run could pass having tested little.
    void localeIsPinned() { QVERIFY2(dotLocale() || commaLocale(), "the test locale was not applied"); }

    void doubleToString_data()
    {
        // A skip inside the _data slot skips the whole test it feeds, so doubleToString() needs no
        // check of its own.
        if (!dotLocale())
            QSKIP("table written for an English locale");
        // Columns have to be declared before the first row. Each row then streams its values in
        // column order, and QFETCH must name the same type as the column.
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("group");
        QTest::addColumn<QString>("text");
        QTest::newRow("grouped") << 1234.5 << true << "1,234.5";
        QTest::newRow("ungrouped") << 1234.5 << false << "1234.5";
        QTest::newRow("whole") << 100.0 << true << "100";
        QTest::newRow("five decimals rounded") << 1234.567891 << true << "1,234.56789";
        QTest::newRow("negative") << -9876543.25 << true << "-9,876,543.25";
        // From 1e15 up, the text changes to exponent form and keeps at least one decimal, so 1e15
        // becomes "1.0e+15" and not "1e+15". The row "below 1e15" holds the last whole number
        // before the switch, which is still written out and grouped.
        QTest::newRow("1e15") << 1e15 << true << "1.0e+15";
        QTest::newRow("1.5e15") << 1.5e15 << true << "1.5e+15";
        QTest::newRow("-2.25e20") << -2.25e20 << true << "-2.25e+20";
        QTest::newRow("below 1e15") << 999999999999999.0 << true << "999,999,999,999,999";
        // Small values also go to exponent form: 0.0000015 does, with five decimals, while 0.00001
        // and 0.000015 further down are still written out in full.
        QTest::newRow("tiny") << 0.0000015 << true << "1.50000e-06";
        // Below 1 the digits are cut after the sixth decimal, not rounded: rounding 0.1234567
        // would give 0.123457.
        QTest::newRow("six digits cut") << 0.1234567 << true << "0.123456";
        // The case that shows why cutting matters: rounding 0.99999999 to six decimals would give
        // 1.000000 and show a fraction as a whole.
        QTest::newRow("never rounds up to 1") << 0.99999999 << true << "0.999999";
        QTest::newRow("small") << 0.000015 << true << "0.000015";
        QTest::newRow("1e-5") << 1e-5 << true << "0.00001";
        QTest::newRow("negative fraction") << -0.5 << true << "-0.5";
        QTest::newRow("zero") << 0.0 << true << "0";
        // The sign of a negative zero is dropped in the output, though the reader keeps it when
        // given "-0".
        QTest::newRow("negative zero") << -0.0 << true << "0";
        // NaN is written as a lone "-", which stringToDouble() expects to be read back as NaN, so
        // the two directions agree.
        QTest::newRow("NaN") << nan_value << true << "-";
        QTest::newRow("Inf") << inf_value << true << "Inf";
        QTest::newRow("-Inf") << -inf_value << false << "-Inf";
    }
    void doubleToString()
    {
        QFETCH(double, value);
        QFETCH(bool, group);
        QFETCH(QString, text);
        QCOMPARE(Utilities::convertNumberToString(value, group), text);
    }

    void intToString()
    {
        if (!dotLocale())
            QSKIP("written for an English locale");
        // An int argument, not a double, is passed here: whole numbers have to be grouped without
        // gaining any decimals.
        int const value = 1234567;
        QCOMPARE(Utilities::convertNumberToString(value, true), QStringLiteral("1,234,567"));
        QCOMPARE(Utilities::convertNumberToString(value, false), QStringLiteral("1234567"));
        int const negative = -1000;
        QCOMPARE(Utilities::convertNumberToString(negative, true), QStringLiteral("-1,000"));
    }

    void stringToDouble_data()
    {
        if (!dotLocale())
            QSKIP("table written for an English locale");
        // The column is QByteArray because the reader takes UTF-8 bytes. A bare string literal
        // streamed into a row is stored as a QString, so each row has to wrap its text explicitly.
        QTest::addColumn<QByteArray>("text");
        // Each text has two expected results: "plain" with the currency flag off, "withCurrency"
        // with it on. For text without a currency sign the two are the same.
        QTest::addColumn<double>("plain");
        QTest::addColumn<double>("withCurrency");
        QTest::newRow("empty") << QByteArray("") << nan_value << nan_value;
        QTest::newRow("12.50") << QByteArray("12.50") << 12.5 << 12.5;
        QTest::newRow("-0") << QByteArray("-0") << -0.0 << -0.0;
        QTest::newRow("1,000") << QByteArray("1,000") << 1000.0 << 1000.0;
        // Group separators are skipped wherever they stand, even among the decimals: "1.23,4"
        // reads as 1.234.
        QTest::newRow("group after point") << QByteArray("1.23,4") << 1.234 << 1.234;
        // A second decimal point is passed over and its digits carry on the fraction, so "1.2.3"
        // gives 1.23. setNumDecimals() is stricter and leaves the same text alone.
        QTest::newRow("1.2.3") << QByteArray("1.2.3") << 1.23 << 1.23;
        QTest::newRow(".5") << QByteArray(".5") << 0.5 << 0.5;
        QTest::newRow("2e3") << QByteArray("2e3") << 2000.0 << 2000.0;
        QTest::newRow("2E-3") << QByteArray("2E-3") << 0.002 << 0.002;
        // An exponent mark without digits is tolerated and counts as no exponent, so "1e" and
        // "1e-" both give 1. Anything else after the mark, as in "1e--5", spoils the whole text.
        QTest::newRow("1e") << QByteArray("1e") << 1.0 << 1.0;
        QTest::newRow("1e-") << QByteArray("1e-") << 1.0 << 1.0;
        QTest::newRow("1e+5") << QByteArray("1e+5") << 100000.0 << 100000.0;
        QTest::newRow("written form of 1e15") << QByteArray("1.0e+15") << 1e15 << 1e15;
        // Out of range is not an error: too large gives infinity, and too small, as in the next
        // row, gives zero.
        QTest::newRow("1e400") << QByteArray("1e400") << inf_value << inf_value;
        QTest::newRow("1e-400") << QByteArray("1e-400") << 0.0 << 0.0;
        // The exponent itself does not fit a 64-bit integer. If it wrapped around while being
        // gathered, the result could be any size instead of infinity.
        QTest::newRow("huge exponent") << QByteArray("1e99999999999999999999999") << inf_value << inf_value;
        // Zero stays zero under any exponent. Treating a large exponent as overflow without
        // looking at the digits would give infinity here.
        QTest::newRow("exponent of a zero") << QByteArray("0e999") << 0.0 << 0.0;
        QTest::newRow("1e5x") << QByteArray("1e5x") << nan_value << nan_value;
        QTest::newRow("1e--5") << QByteArray("1e--5") << nan_value << nan_value;
        // No digit, no number: these must not count as 0 in sums.
        QTest::newRow("-") << QByteArray("-") << nan_value << nan_value;
        QTest::newRow("lone point") << QByteArray(".") << nan_value << nan_value;
        QTest::newRow("lone comma") << QByteArray(",") << nan_value << nan_value;
        QTest::newRow("lone e") << QByteArray("e") << nan_value << nan_value;
        QTest::newRow("e5") << QByteArray("e5") << nan_value << nan_value;
        // The euro sign takes three bytes in UTF-8, while the pound and yen signs take two, so the
        // reader has to match byte sequences rather than single characters.
        QTest::newRow("euro alone") << QByteArray("€") << nan_value << nan_value;
        QTest::newRow("dollar alone") << QByteArray("$") << nan_value << nan_value;
        QTest::newRow("+5") << QByteArray("+5") << nan_value << nan_value;
        QTest::newRow("--5") << QByteArray("--5") << nan_value << nan_value;
        QTest::newRow("leading space") << QByteArray(" 12") << nan_value << nan_value;
        QTest::newRow("trailing space") << QByteArray("12 ") << nan_value << nan_value;
        QTest::newRow("$1,234.50") << QByteArray("$1,234.50") << nan_value << 1234.5;
        QTest::newRow("£") << QByteArray("£7") << nan_value << 7.0;
        // The minus sign goes before the currency sign: "-¥7" is -7, while "$-5" in a later row is
        // refused.
        QTest::newRow("¥") << QByteArray("-¥7") << nan_value << -7.0;
        QTest::newRow("-€5") << QByteArray("-€5") << nan_value << -5.0;
        QTest::newRow("$-5") << QByteArray("$-5") << nan_value << nan_value;
        // Behind the number only the euro is accepted, with or without a space before it. "5$"
        // below is refused even with the currency flag on.
        QTest::newRow("5€") << QByteArray("5€") << nan_value << 5.0;
        QTest::newRow("5 €") << QByteArray("5 €") << nan_value << 5.0;
        QTest::newRow("5€ and a space") << QByteArray("5€ ") << nan_value << 5.0;
        // Once the euro sign is followed by a space, the rest is not held against the number, so
        // "5 € x" gives 5. Text touching the sign, as in "5€x", still makes it invalid.
        QTest::newRow("5 € x") << QByteArray("5 € x") << nan_value << 5.0;
        QTest::newRow("5€x") << QByteArray("5€x") << nan_value << nan_value;
        QTest::newRow("5 x") << QByteArray("5 x") << nan_value << nan_value;
        QTest::newRow("5$") << QByteArray("5$") << nan_value << nan_value;
        // A euro sign is accepted after plain digits but not after an exponent.
        QTest::newRow("1e5€") << QByteArray("1e5€") << nan_value << nan_value;
        QTest::newRow("other currency sign") << QByteArray("₹5") << nan_value << nan_value;
        QTest::newRow("letters") << QByteArray("abc") << nan_value << nan_value;
        QTest::newRow("0.1") << QByteArray("0.1") << 0.1 << 0.1;
        // Leading zeros must not use up the digits the reader can hold, or the 42.5 at the end
        // would lose precision.
        QTest::newRow("leading zeros") << QByteArray("000000000000000000000000000042.5") << 42.5 << 42.5;
        // This is the double right after 0.3, so a reader that is off by one last bit fails here.
        QTest::newRow("many decimals") << QByteArray("0.30000000000000004") << 0.30000000000000004
                                       << 0.30000000000000004;
        // Thirty digits are more than a 64-bit integer can hold, yet the result must still be the
        // nearest double.
        QTest::newRow("30 digits") << QByteArray("123456789012345678901234567890") << 123456789012345678901234567890.0
                                   << 123456789012345678901234567890.0;
        QTest::newRow("largest double") << QByteArray("1.7976931348623157e308") << std::numeric_limits<double>::max()
                                        << std::numeric_limits<double>::max();
        // The lowest positive double there is. Flushing subnormals to zero, or scaling in steps
        // that underflow on the way, would turn it into 0.
        QTest::newRow("smallest subnormal")
            << QByteArray("4.9406564584124654e-324") << std::numeric_limits<double>::denorm_min()
            << std::numeric_limits<double>::denorm_min();
    }
    void stringToDouble()
    {
        QFETCH(QByteArray, text);
        QFETCH(double, plain);
        QFETCH(double, withCurrency);
        double const read_plain = Utilities::convertStringToDouble(text.constData(), false);
        double const read_currency = Utilities::convertStringToDouble(text.constData(), true);
        QVERIFY2(sameDouble(read_plain, plain), describe(read_plain, plain));
        QVERIFY2(sameDouble(read_currency, withCurrency), describe(read_currency, withCurrency));
    }

    // A null pointer must count as no number, like the empty text, and must not be dereferenced.
    void stringToDoubleNull() { QVERIFY(std::isnan(Utilities::convertStringToDouble(nullptr, true))); }

    // Whatever the digits, the result is the double nearest to them, as the
    // C library's reader gives it.
    void stringToDoubleIsCorrectlyRounded()
    {
        // strtod() takes its decimal point from the process locale, and the texts below are built
        // with '.', so the comparison only holds where that is the point.
        if (!dotLocale())
            QSKIP("written for an English locale");
        // The fixed seed gives the same 20000 texts on every run, so a failure can be repeated.
        QRandomGenerator random(20240517);
        for (int i = 0; i < 20000; ++i) {
            QByteArray text;
            if (random.bounded(2) == 0) {
                // Shortest form of a random double.
                double value = 0;
                // Random bits with all exponent bits set are infinity or NaN, which have no digits
                // to write, so such draws are thrown away.
                do {
                    const quint64 bits = random.generate64();
                    // Copying the bytes gives the double these exact bits without reading an
                    // integer through a pointer of another type, which C++ leaves undefined.
                    std::memcpy(&value, &bits, sizeof value);
                } while (!std::isfinite(value));
                text = QByteArray::number(std::fabs(value), 'g', 17);
            } else {
                // Random digit strings with a point and an exponent.
                int const digits = 1 + random.bounded(40);
                // The position runs from 0 to digits inclusive. With 3 digits, 0 gives ".ddd" and
                // 1 gives "d.dd", while 3 is never reached by the loop and leaves a text without a
                // point.
                int const point = random.bounded(digits + 1);
                for (int d = 0; d < digits; ++d) {
                    if (d == point)
                        text += '.';
                    text += char('0' + random.bounded(10));
                }
                // The upper bound is exclusive, so exponents run from -330 to 309. With up to 40
                // digits in front, this reaches past both ends of the double range, into overflow,
                // subnormals and zero.
                text += 'e' + QByteArray::number(random.bounded(-330, 310));
            }
            double const expected = std::strtod(text.constData(), nullptr);
            double const actual = Utilities::convertStringToDouble(text.constData(), false);
            QVERIFY2(sameDouble(actual, expected), text + ": " + describe(actual, expected));
        }
    }

    // What the program writes for display it must read back.
    void displayTextReadsBack_data()
    {
        // No locale check is needed: writer and reader use the same separators, whichever they
        // are. The values have few digits, so the decimals lost in display do not matter.
        QTest::addColumn<double>("value");
        QTest::newRow("grouped") << 1234567.25;
        QTest::newRow("exponent") << 2.5e18;
        QTest::newRow("tiny") << -3.25e-9;
        QTest::newRow("fraction") << 0.125;
    }
    void displayTextReadsBack()
    {
        QFETCH(double, value);
        const QByteArray text = Utilities::convertNumberToString(value, true).toUtf8();
        double const read = Utilities::convertStringToDouble(text.constData(), false);
        // Compares with a relative tolerance, since display text is rounded. That tolerance is
        // useless around zero, so the table must not hold a zero.
        QVERIFY2(qFuzzyCompare(read, value), text + ": " + describe(read, value));
    }

    // Runs under both locales: the flexible reader tries the point first,
    // then the comma, whatever the system locale.
    void flexible_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("currency");
        QTest::addColumn<double>("value");
        // With the point tried first, a comma is a group separator, so "3,5" already reads as 35
        // and the comma attempt never happens.
        QTest::newRow("3,5 between spaces") << " 3,5 " << false << 35.0;
        // Same rule: the point makes 1.234, the comma is skipped, and the 5 becomes the next
        // decimal, giving 1.2345.
        QTest::newRow("1.234,5") << "1.234,5" << false << 1.2345;
        QTest::newRow("1,234.5") << "1,234.5" << false << 1234.5;
        QTest::newRow("3,5x") << "3,5x" << false << nan_value;
        QTest::newRow("space groups") << "12 345,6" << false << 123456.0;
        QTest::newRow("no-break space groups") << QStringLiteral("12\u00A0345") << false << 12345.0;
        QTest::newRow("narrow no-break space groups") << QStringLiteral("1\u202F234\u202F567") << false << 1234567.0;
        // Spaces between digits are dropped wherever they stand, not just between groups of three.
        QTest::newRow("inner space, nothing else") << "1 2" << false << 12.0;
        QTest::newRow("trimmed tab") << "\t42\n" << false << 42.0;
        QTest::newRow("1.2.3") << "1.2.3" << false << 1.23;
        QTest::newRow("exponent") << "1.0e+15" << false << 1e15;
        QTest::newRow("empty") << "" << false << nan_value;
        QTest::newRow("only spaces") << "   " << false << nan_value;
        QTest::newRow("-") << "-" << false << nan_value;
        QTest::newRow("lone comma") << "," << false << nan_value;
        QTest::newRow("word") << "abc" << false << nan_value;
        // The zero character sits between 1 and 2. A reader that stopped at it, as with C strings,
        // would return 1 instead of refusing the text.
        QTest::newRow("embedded zero") << QStringLiteral("1\u00002") << false << nan_value;
        QTest::newRow("currency refused") << "$5" << false << nan_value;
        QTest::newRow("dollar") << "$1,234.50" << true << 1234.5;
        QTest::newRow("point first with euro") << "1.234,50 €" << true << 1.2345;
        QTest::newRow("euro prefix and space") << "€ 5" << true << 5.0;
        QTest::newRow("pound") << QStringLiteral("£3,5") << true << 35.0;
        // A character outside the 16-bit range takes two units in a QString and four bytes in
        // UTF-8. It must be refused even with currency signs allowed.
        QTest::newRow("surrogate pair") << QStringLiteral("5\U0001F600") << true << nan_value;
    }
    void flexible()
    {
        QFETCH(QString, text);
        QFETCH(bool, currency);
        QFETCH(double, value);
        double const read = Utilities::convertStringToDoubleFlexible(text, currency);
        QVERIFY2(sameDouble(read, value), describe(read, value));
        // The same reader on the trimmed text's UTF-8 bytes.
        const QByteArray utf8 = text.trimmed().toUtf8();
        // The view carries its own length, which is what takes the row with the embedded zero
        // through to its end.
        double const from_bytes = Utilities::convertUtf8ToDoubleFlexible(
            std::string_view(utf8.constData(), std::size_t(utf8.size())), currency);
        QVERIFY2(sameDouble(from_bytes, value), describe(from_bytes, value));
    }

    // The readers and writers under a comma-decimal locale.
    void commaLocaleForms()
    {
        if (!commaLocale())
            QSKIP("written for a comma-decimal locale");
        // The roles swap here: the point groups and the comma starts the decimals, so the text
        // that flexible() reads as 1.2345 gives 1234.5.
        QCOMPARE(Utilities::convertStringToDouble("1.234,5", false), 1234.5);
        QVERIFY(std::isnan(Utilities::convertStringToDouble("1,2x", false)));
        QCOMPARE(Utilities::convertStringToDouble("2,5 €", true), 2.5);
        QCOMPARE(Utilities::convertNumberToString(1234.5, true), QStringLiteral("1.234,5"));
        QCOMPARE(Utilities::convertNumberToString(1234.5, false), QStringLiteral("1234,5"));
        QCOMPARE(Utilities::convertNumberToString(1.5e15, false), QStringLiteral("1,5e+15"));
        QCOMPARE(Utilities::setNumDecimals(QStringLiteral("1.234,5"), 2), QStringLiteral("1.234,50"));
        QCOMPARE(Utilities::setNumDecimals(QStringLiteral("9,96"), 1), QStringLiteral("10,0"));
        QCOMPARE(Utilities::setNumDecimals(QStringLiteral("3"), 1), QStringLiteral("3,0"));
    }

    void stringToInt_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("value");
        // The smallest int doubles as the error result. The text "-2147483648" therefore gives the
        // same answer as text that cannot be read.
        int const invalid = std::numeric_limits<int>::min();
        QTest::newRow("-12") << QByteArray("-12") << -12;
        QTest::newRow("€7") << QByteArray("€7") << 7;
        QTest::newRow("-$7") << QByteArray("-$7") << -7;
        QTest::newRow("1.5") << QByteArray("1.5") << invalid;
        // Empty text, or signs without digits, gives 0 here, unlike the double reader, which
        // answers NaN.
        QTest::newRow("empty") << QByteArray("") << 0;
        QTest::newRow("signs only") << QByteArray("-£") << 0;
        QTest::newRow("largest") << QByteArray("2147483647") << 2147483647;
        QTest::newRow("smallest") << QByteArray("-2147483648") << invalid;
        QTest::newRow("too large") << QByteArray("2147483648") << invalid;
        QTest::newRow("far too large") << QByteArray("99999999999999999999999") << invalid;
        QTest::newRow("space") << QByteArray("1 ") << invalid;
    }
    void stringToInt()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, value);
        QCOMPARE(Utilities::convertStringToInt(text.constData()), value);
    }

    void smallHelpers()
    {
        // A leading '0' does not count as the start of a number, only the digits after it in the
        // range do.
        QCOMPARE(Utilities::startsWithNumChar(std::string("0123")), false);
        QCOMPARE(Utilities::startsWithNumChar(std::string("9abc")), true);
        QCOMPARE(Utilities::startsWithNumChar(std::string()), false);
        // The result is 0 for equal, 1 when the first is smaller and 2 when it is larger. NaN on
        // either side gives 2, so swapping the arguments does not swap the answer in that case.
        QCOMPARE(Utilities::compareNumbers(nan_value, 1.0), 2);
        QCOMPARE(Utilities::compareNumbers(1.0, nan_value), 2);
        QCOMPARE(Utilities::compareNumbers(1.0, 2.0), 1);
        QCOMPARE(Utilities::compareNumbers(2.0, 1.0), 2);
        QCOMPARE(Utilities::compareNumbers(2.0, 2.0), 0);
    }

    void compareNumberStrings_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("result");
        // Same codes as compareNumbers(): -150 is below -120, so the first is smaller and the
        // answer is 1. For negatives the larger mantissa or exponent means the smaller number.
        QTest::newRow("negatives") << "-1.5E+2"
                                   << "-1.2E+2" << 1;
        QTest::newRow("positives") << "+1.25E+0"
                                   << "+1.3E+0" << 1;
        // 0.99 against 1.0: the exponent has to be compared before the mantissa, because 9.9 alone
        // would beat 1.0.
        QTest::newRow("exponent decides") << "+9.9E-1"
                                          << "+1.0E+0" << 1;
        QTest::newRow("missing digits are zeros") << "+1.5E+0"
                                                  << "+1.500E+0" << 0;
        QTest::newRow("identical") << "-2.0E+3"
                                   << "-2.0E+3" << 0;
        QTest::newRow("signs") << "+1.0E+0"
                               << "-9.0E+9" << 2;
        QTest::newRow("signs reversed") << "-9.0E+9"
                                        << "+1.0E+0" << 1;
        QTest::newRow("negative exponent decides") << "-1.0E+3"
                                                   << "-9.0E+2" << 1;
        QTest::newRow("longer mantissa larger") << "+1.51E+0"
                                                << "+1.5E+0" << 2;
        QTest::newRow("big exponents") << "+1.0E+300"
                                       << "+1.0E+299" << 2;
    }
    void compareNumberStrings()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(int, result);
        QCOMPARE(Utilities::compareNumberStrings(first, second), result);
        // The reversed order gives the reversed answer.
        int const reversed = result == 0 ? 0 : 3 - result;
        QCOMPARE(Utilities::compareNumberStrings(second, first), reversed);
    }

    void removeLeadingZeros_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        QTest::newRow("007") << "007"
                             << "7";
        QTest::newRow("-007") << "-007"
                              << "-7";
        QTest::newRow("abc007def") << "abc007def"
                                   << "abc7def";
        // One zero must survive when there is nothing but zeros, and likewise before a decimal
        // point, as in "000.5".
        QTest::newRow("00") << "00"
                            << "0";
        QTest::newRow("000.5") << "000.5"
                               << "0.5";
        QTest::newRow("0") << "0"
                           << "0";
        QTest::newRow("0.5") << "0.5"
                             << "0.5";
        QTest::newRow("1 and 00.5") << "1 and 00.5"
                                    << "1 and 0.5";
        QTest::newRow("-00.5 inside") << "x -00.5"
                                      << "x -0.5";
        QTest::newRow("no zeros") << "123"
                                  << "123";
        QTest::newRow("empty") << ""
                               << "";
        // Zeros inside or after the start of a number stay.
        QTest::newRow("100.5") << "100.5"
                               << "100.5";
        QTest::newRow("$1000.00") << "$1000.00"
                                  << "$1000.00";
        // The zeros follow a separator but belong to the number begun by the 1. Stripping them
        // would turn 1,000.5 into 1,0.5.
        QTest::newRow("1,000.5") << "1,000.5"
                                 << "1,000.5";
        QTest::newRow("1 000.5") << "1 000.5"
                                 << "1 000.5";
        // Zeros right after a point are decimals even with no whole part before it: ".05" would
        // otherwise become ".5", ten times as much.
        QTest::newRow(".05") << ".05"
                             << ".05";
        QTest::newRow("-.05") << "-.05"
                              << "-.05";
        QTest::newRow("$.005") << "$.005"
                               << "$.005";
        QTest::newRow("2.005 later") << "a 2.005"
                                     << "a 2.005";
    }
    void removeLeadingZeros()
    {
        QFETCH(QString, text);
        QFETCH(QString, result);
        QCOMPARE(Utilities::removeLeadingZeros(text), result);
    }

    void zeroFill_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("result");
        QTest::newRow("42") << "42" << 5 << "00042";
        QTest::newRow("0042") << "0042" << 5 << "00042";
        QTest::newRow("000") << "000" << 5 << "00000";
        // A sign, point or space means the text is not made of digits alone, so it comes back
        // unchanged, as does text already at or over the width.
        QTest::newRow("-42") << "-42" << 5 << "-42";
        QTest::newRow("4.2") << "4.2" << 5 << "4.2";
        QTest::newRow("123456") << "123456" << 5 << "123456";
        QTest::newRow("width reached") << "00001" << 5 << "00001";
        QTest::newRow("empty") << "" << 5 << "";
        QTest::newRow("space") << "4 2" << 5 << "4 2";
        // Digits of other scripts count as digits too, and the padding is made of ASCII zeros.
        QTest::newRow("Arabic-Indic digits") << QStringLiteral("\u0664\u0662") << 4 << QStringLiteral("00\u0664\u0662");
    }
    void zeroFill()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, result);
        QCOMPARE(Utilities::zeroFillWholeNumbers(text, width), result);
    }

    void setNumDecimals_data()
    {
        if (!dotLocale())
            QSKIP("table written for an English locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("result");
        QTest::newRow("1,234.5") << "1,234.5" << 2 << "1,234.50";
        QTest::newRow("$3") << "$3" << 2 << "$3.00";
        QTest::newRow("2.5 €") << "2.5 €" << 2 << "2.50 €";
        QTest::newRow("2.5€") << "2.5€" << 1 << "2.5€";
        QTest::newRow("abc5") << "abc5" << 2 << "abc5";
        // The exponent is carried along as a suffix, and only the decimals before it are changed.
        QTest::newRow("1.5e10") << "1.5e10" << 3 << "1.500e10";
        QTest::newRow("9.6") << "9.6" << 0 << "10";
        QTest::newRow("1,234.4") << "1,234.4" << 0 << "1,234";
        QTest::newRow("-123,456.7") << "-123,456.7" << 0 << "-123,457";
        QTest::newRow("whole to none") << "5" << 0 << "5";
        QTest::newRow("point to none") << "5." << 0 << "5";
        QTest::newRow("already right") << "1.25" << 2 << "1.25";
        // A half rounds away from zero, so 2.345 gives 2.35 and the negative gives -2.35.
        QTest::newRow("half away from zero") << "2.345" << 2 << "2.35";
        QTest::newRow("negative half") << "-2.345" << 2 << "-2.35";
        QTest::newRow("0.5") << "0.5" << 0 << "1";
        QTest::newRow("below half") << "0.4999" << 0 << "0";
        // The carry runs through the point: dropping the last 9 rounds 9.9 up to 10.0, which makes
        // the whole part one digit longer.
        QTest::newRow("carry") << "9.99" << 1 << "10.0";
        QTest::newRow("carry through groups") << "999,999.5" << 0 << "1,000,000";
        QTest::newRow("carry negative") << "-9.95" << 1 << "-10.0";
        QTest::newRow("carry without whole part") << ".96" << 1 << "1.0";
        // These 20 digits exceed what a double can hold. Going through one would alter the whole
        // part, so the rounding has to work on the digits themselves.
        QTest::newRow("long digits kept") << "12345678901234567.125" << 2 << "12345678901234567.13";
        QTest::newRow("long fraction") << "0.123456789012345678901" << 20 << "0.12345678901234567890";
        QTest::newRow("spaces kept") << " 1.26 " << 1 << " 1.3 ";
        // A negative count acts like 0, so 1.5 rounds to 2.
        QTest::newRow("negative decimals") << "1.5" << -1 << "2";
        QTest::newRow("1.2.3") << "1.2.3" << 2 << "1.2.3";
        QTest::newRow("lone point") << "." << 2 << ".";
        QTest::newRow("empty") << "" << 2 << "";
        QTest::newRow("no digit") << "abc" << 2 << "abc";
        QTest::newRow("sign only") << "-e5" << 2 << "-e5";
        // If the whole part had separators, it is grouped afresh: 12345,678.9 rounds to 12345679
        // and is written "12,345,679", whatever the old positions were.
        QTest::newRow("regrouped") << "12345,678.9" << 0 << "12,345,679";
    }
    void setNumDecimals()
    {
        QFETCH(QString, text);
        QFETCH(int, decimals);
        QFETCH(QString, result);
        QCOMPARE(Utilities::setNumDecimals(text, decimals), result);
    }

    void convertNumberFormat_data()
    {
        QTest::addColumn<QString>("text");
        // Kept as an int so that a row can also pass 7, which has to be treated like the dot
        // format.
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("result");
        int const dot = int(NumberFormatType::DOT_DECIMAL);
        int const comma = int(NumberFormatType::COMMA_DECIMAL);
        // An empty result means there is nothing to convert: 1234 has no separator and looks the
        // same in both formats. Text that is not a valid number gives the same answer.
        QTest::newRow("1234") << "1234" << dot << "";
        QTest::newRow("1,234") << "1,234" << dot << "1.234";
        QTest::newRow("1,234.5") << "1,234.5" << dot << "1.234,5";
        QTest::newRow("1.5") << "1.5" << dot << "1,5";
        QTest::newRow("a word") << "a word" << dot << "";
        // A group separator needs three digits behind it, so "1,23" is not a number in the dot
        // format.
        QTest::newRow("misplaced group") << "1,23" << dot << "";
        QTest::newRow("unknown source is dot") << "1.5" << 7 << "1,5";
        QTest::newRow("comma 1234") << "1234" << comma << "";
        QTest::newRow("comma 1.234") << "1.234" << comma << "1,234";
        QTest::newRow("comma 1.234,5") << "1.234,5" << comma << "1,234.5";
        QTest::newRow("comma 1,5") << "1,5" << comma << "1.5";
        QTest::newRow("comma word") << "x" << comma << "";
    }
    void convertNumberFormat()
    {
        QFETCH(QString, text);
        QFETCH(int, from);
        QFETCH(QString, result);
        auto const source = static_cast<NumberFormatType>(from);
        // The target is the opposite of the source. Everything that is not COMMA_DECIMAL, the
        // value 7 included, converts to the comma format.
        auto const target =
            source == NumberFormatType::COMMA_DECIMAL ? NumberFormatType::DOT_DECIMAL : NumberFormatType::COMMA_DECIMAL;
        QCOMPARE(Utilities::convertNumberFormat(text, source, target), result);
    }

    void modifyNumberInString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("result");
        // A leading zero keeps the width: 7 + 1 is written as "008". In the row "05 - 10" the
        // width counts digits only, so -5 becomes "-05".
        QTest::newRow("007") << "007" << 1 << "008";
        QTest::newRow("099") << "099" << 1 << "100";
        QTest::newRow("0999") << "0999" << 1 << "1000";
        QTest::newRow("05 - 10") << "05" << -10 << "-05";
        QTest::newRow("5 - 10") << "5" << -10 << "-5";
        QTest::newRow("-5 + 10") << "-5" << 10 << "5";
        // Only the first run of digits changes, and the 20 stays. For the same reason 1.5 becomes
        // 2.5.
        QTest::newRow("Item 9 of 20") << "Item 9 of 20" << 1 << "Item 10 of 20";
        QTest::newRow("1.5") << "1.5" << 1 << "2.5";
        // A hyphen right after a letter joins words and is no minus sign, so 5 goes up to 6. After
        // a space, as in "x -5", it is a sign and -5 goes up to -4.
        QTest::newRow("ID-5") << "ID-5" << 1 << "ID-6";
        // The hyphen stays as text and the number is 1: 1 - 2 = -1 is put behind it, which gives
        // two hyphens.
        QTest::newRow("a-1") << "a-1" << -2 << "a--1";
        QTest::newRow("hyphen after a non-ASCII letter") << QStringLiteral("Ü-1") << 1 << QStringLiteral("Ü-2");
        QTest::newRow("x -5") << "x -5" << 1 << "x -4";
        QTest::newRow("step 0") << "007" << 0 << "007";
        QTest::newRow("no digits") << "abc" << 1 << "abc";
        QTest::newRow("empty") << "" << 1 << "";
        // If the number, or the number plus the step, does not fit a signed 64-bit integer, the
        // text comes back unchanged rather than wrapped around.
        QTest::newRow("beyond 64 bits") << "a99999999999999999999b" << 1 << "a99999999999999999999b";
        QTest::newRow("overflow") << "9223372036854775807" << 1 << "9223372036854775807";
        QTest::newRow("largest") << "9223372036854775806" << 1 << "9223372036854775807";
    }
    void modifyNumberInString()
    {
        QFETCH(QString, text);
        QFETCH(int, step);
        QFETCH(QString, result);
        QCOMPARE(Utilities::modifyNumberInString(text, step), result);
    }
};

int main(int argc, char* argv[])
{
    QByteArray locale = qgetenv("GRIDLARK_TEST_LOCALE");
    // Covers a variable that is unset as well as one that is set but empty.
    if (locale.isEmpty())
        locale = "en_US.UTF-8";
    // LC_ALL overrides LANG and the other LC_ variables, so settings of the machine running the
    // tests cannot leak in. Both are set before the application object exists, since its
    // constructor sets up the locale from the environment.
    qputenv("LC_ALL", locale);
    qputenv("LANG", locale);
    QCoreApplication app(argc, argv);
    TestNumberText test;
    // The return value becomes the exit code: it is zero only if no test failed, which is how a
    // test runner sees the result.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_numbertext.moc"
