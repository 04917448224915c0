/*
 * Checks the conversions between cell positions and the text users type or read: column letters to
 * numbers and back, typed locations to a row and column, and positions to labels. Columns count
 * from zero when written as letters, so A is 0, while numbers are taken and shown as they are.
 * absent_marker stands for a missing row or column throughout, both as a parse result and as input
 * to the feedback strings. The parsers write through reference arguments, so the tests fill these
 * with odd values first to see whether they were overwritten or left alone.
 */
#include <QtTest/QtTest>

#include "locations.h"

#include <climits>

using Utilities::absent_marker;

class TestLocations : public QObject {
    Q_OBJECT

private slots:
    void lettersBothWays_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("letters");
        QTest::newRow("0") << 0 << "A";
        QTest::newRow("25") << 25 << "Z";
        // There is no zero digit, so Z is followed by AA: 1 * 26 + 1, less one for counting from
        // zero, is 26.
        QTest::newRow("26") << 26 << "AA";
        QTest::newRow("51") << 51 << "AZ";
        QTest::newRow("52") << 52 << "BA";
        QTest::newRow("701") << 701 << "ZZ";
        QTest::newRow("702") << 702 << "AAA";
        QTest::newRow("16383") << 16383 << "XFD";
        // The largest int must survive both ways. Counted from one, as the letters are built, this
        // column is 2147483648, which no longer fits in an int.
        QTest::newRow("INT_MAX") << INT_MAX << "FXSHRXX";
    }
    void lettersBothWays()
    {
        QFETCH(int, number);
        QFETCH(QString, letters);
        QCOMPARE(Utilities::convertNumberToLetters(number), letters);
        QCOMPARE(Utilities::convertLettersToNumber(letters), number);
    }

    // A negative number has no letters and gives an empty string.
    void numberToLettersNegative() { QCOMPARE(Utilities::convertNumberToLetters(-1), QString()); }

    void lettersToNumber_data()
    {
        QTest::addColumn<QString>("letters");
        QTest::addColumn<int>("number");
        // Outer spaces are trimmed and case is ignored; the "inner space" row shows that a space
        // between letters is refused.
        QTest::newRow("lower case, padded") << " aa " << 26;
        QTest::newRow("empty") << "" << absent_marker;
        QTest::newRow("blank") << "   " << absent_marker;
        QTest::newRow("digit") << "A1" << absent_marker;
        QTest::newRow("inner space") << "A A" << absent_marker;
        QTest::newRow("sign") << "-A" << absent_marker;
        QTest::newRow("one past INT_MAX") << "FXSHRXY" << absent_marker;
        QTest::newRow("seven Z") << "ZZZZZZZ" << absent_marker;
        // Even the smallest eight-letter column, 8353082582, is beyond INT_MAX, so no eight
        // letters can be valid.
        QTest::newRow("eight letters") << "AAAAAAAA" << absent_marker;
        // Twenty letters would overflow a 64-bit sum as well, so a check made after adding
        // everything up would come too late.
        QTest::newRow("twenty letters") << QString(20, u'Z') << absent_marker;
        // A letter outside A to Z is refused, even though Unicode counts it as a letter.
        QTest::newRow("non-ASCII letter") << QString::fromUtf8("\xc3\x84") << absent_marker;
    }
    void lettersToNumber()
    {
        QFETCH(QString, letters);
        QFETCH(int, number);
        QCOMPARE(Utilities::convertLettersToNumber(letters), number);
    }

    void captureIntValue()
    {
        // The 7 is put back before each call, so that a value left over from the previous case
        // cannot pass for a result.
        int out = 7;
        QVERIFY(Utilities::captureIntValue(out, QStringLiteral(R"(x(?<n>-?\d+))"), "ax-12b", "n"));
        QCOMPARE(out, -12);
        out = 7;
        // The group captured digits, so the call succeeds, but they do not fit in an int and the
        // value becomes 0. A true result therefore does not prove that the number was in range.
        QVERIFY(Utilities::captureIntValue(out, QStringLiteral(R"(x(?<n>\d+))"), "x99999999999", "n"));
        QCOMPARE(out, 0);
        out = 7;
        QVERIFY(!Utilities::captureIntValue(out, QStringLiteral(R"(x(?<n>\d+))"), "y12", "n"));
        QCOMPARE(out, absent_marker);
        out = 7;
        // The pattern matches but its optional group takes no part, which counts as a failure just
        // like no match at all.
        QVERIFY(!Utilities::captureIntValue(out, QStringLiteral(R"(x(?<n>\d+)?)"), "x", "n"));
        QCOMPARE(out, absent_marker);
    }

    void numbersMode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("loneIsRow");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::newRow("r5c3") << "r5c3" << true << 5 << 3;
        QTest::newRow("row 5 col 3") << "row 5 col 3" << true << 5 << 3;
        QTest::newRow("rw5 cn3") << "rw5 cn3" << true << 5 << 3;
        QTest::newRow("two numbers") << "5 3" << true << 5 << 3;
        // The flag decides where a number without a label goes; the next row gives the same text
        // the other meaning.
        QTest::newRow("lone number as row") << "42" << true << 42 << absent_marker;
        QTest::newRow("lone number as column") << "42" << false << absent_marker << 42;
        // A label outweighs the flag: the number stays a row although lone numbers are set to mean
        // columns.
        QTest::newRow("row only") << "row 3" << false << 3 << absent_marker;
        QTest::newRow("col only") << "col 4" << true << absent_marker << 4;
        // Once one number is labelled, the other fills the remaining place, whether it stands
        // before or after the label.
        QTest::newRow("row before col word") << "5, col 2" << true << 5 << 2;
        QTest::newRow("row after col word") << "col 2, 5" << true << 5 << 2;
        QTest::newRow("col after row word") << "row 7 9" << true << 7 << 9;
        QTest::newRow("col before row word") << "9 row 7" << true << 7 << 9;
        // In this mode the minus belongs to the number, unlike in the letters mode below.
        QTest::newRow("negative row") << "row -1" << true << -1 << absent_marker;
        // The number is not taken as a lone column either, so both results are absent.
        QTest::newRow("capital R is not a row") << "R5" << false << absent_marker << absent_marker;
        QTest::newRow("nothing") << "hello" << true << absent_marker << absent_marker;
    }
    void numbersMode()
    {
        QFETCH(QString, text);
        QFETCH(bool, loneIsRow);
        QFETCH(int, row);
        QFETCH(int, col);
        // Both outputs must be overwritten in this mode, with absent_marker where the text names
        // no row or column.
        int r = 1234;
        int c = 5678;
        Utilities::parseCellLocationString(r, c, text, false, loneIsRow);
        QCOMPARE(r, row);
        QCOMPARE(c, col);
    }

    void lettersMode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        // The row is the number as typed, while the letter counts from zero, so B gives 1.
        QTest::newRow("B12") << "B12" << 12 << 1;
        QTest::newRow("b 12") << "b 12" << 12 << 1;
        QTest::newRow("12B") << "12B" << 12 << 1;
        QTest::newRow("12 b") << "12 b" << 12 << 1;
        QTest::newRow("AA10") << "AA10" << 10 << 26;
        // A part missing from the text leaves its output untouched, here at the starting -5, where
        // the numbers mode would write absent_marker.
        QTest::newRow("letter alone keeps row") << "c" << -5 << 2;
        QTest::newRow("number alone keeps column") << "7" << 7 << -5;
        // The minus is passed over as a separator, so the row is 3 and not -3.
        QTest::newRow("no minus sign") << "a-3" << 3 << 0;
        QTest::newRow("nothing keeps both") << "?? --" << -5 << -5;
        // Letters were found but are too many to convert, so the column is overwritten with
        // absent_marker and does not keep its old value.
        QTest::newRow("eight letters") << "aaaaaaaa1" << 1 << absent_marker;
    }
    void lettersMode()
    {
        QFETCH(QString, text);
        QFETCH(int, row);
        QFETCH(int, col);
        int r = -5;
        int c = -5;
        Utilities::parseCellLocationString(r, c, text, true, true);
        QCOMPARE(r, row);
        QCOMPARE(c, col);
    }

    void rowAndColumnWrappers()
    {
        int row = 0;
        Utilities::parseRowLocationString(row, "9");
        QCOMPARE(row, 9);
        int col = 0;
        // With letters off, a number without a label is read as a column, where the row wrapper
        // above reads the same text as a row.
        Utilities::parseColLocationString(col, "9", false);
        QCOMPARE(col, 9);
        col = 0;
        Utilities::parseColLocationString(col, "cd", true);
        // C and D are the 3rd and 4th letters: 3 * 26 + 4 - 1 = 81.
        QCOMPARE(col, 81);
    }

    void feedback_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<bool>("letters");
        QTest::addColumn<QString>("text");
        // With letters on, a full position is written as one cell name; with them off, row and
        // column are spelled out.
        QTest::newRow("cell, letters") << 12 << 1 << true << "Cell B12";
        QTest::newRow("cell, numbers") << 12 << 1 << false << "Row 12, Column 1";
        QTest::newRow("row, letters") << 4 << absent_marker << true << "Row 4";
        // A negative row is shown like any other, since absence is told by absent_marker and not
        // by the sign.
        QTest::newRow("row, numbers") << -4 << absent_marker << false << "Row -4";
        QTest::newRow("column, letters") << absent_marker << 2 << true << "Column C";
        QTest::newRow("column, numbers") << absent_marker << 2 << false << "Column 2";
        QTest::newRow("none") << absent_marker << absent_marker << true << "(No cell selected)";
    }
    void feedback()
    {
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(bool, letters);
        QFETCH(QString, text);
        QCOMPARE(Utilities::computeCellRangeFeedbackString(row, col, letters), text);
    }

    void feedbackWrappers()
    {
        QCOMPARE(Utilities::computeRowRangeFeedbackString(3), QStringLiteral("Row 3"));
        QCOMPARE(Utilities::computeRowRangeFeedbackString(absent_marker), QStringLiteral("(No cell selected)"));
        QCOMPARE(Utilities::computeColRangeFeedbackString(2, true), QStringLiteral("Column C"));
        QCOMPARE(Utilities::computeColRangeFeedbackString(2, false), QStringLiteral("Column 2"));
    }

    void columnLabels()
    {
        // The second argument adds the word in front, the third chooses letters over numbers.
        QCOMPARE(Utilities::makeColsStringFromCol(5, true, false), QStringLiteral("Column 5"));
        QCOMPARE(Utilities::makeColsStringFromCol(5, false, true), QStringLiteral("F"));
        // Consecutive columns are joined into a range and the rest are listed singly: 0, 1, 2
        // become A-C and 5 becomes F.
        QCOMPARE(Utilities::makeColsStringFromCols({0, 1, 2, 5}, true, true), QStringLiteral("Columns A-C, F"));
        QCOMPARE(Utilities::makeColsStringFromCols({3}, true, true), QStringLiteral("Column D"));
        // Two neighbours are enough to form a range.
        QCOMPARE(Utilities::makeColsStringFromCols({3, 4}, true, true), QStringLiteral("Columns D-E"));
        QCOMPARE(Utilities::makeColsStringFromCols({1, 2, 3}, false, false), QStringLiteral("1-3"));
        QCOMPARE(Utilities::makeColsStringFromCols({1, 2, 3}, true, false), QStringLiteral("Columns 1-3"));
        QCOMPARE(Utilities::makeColsStringFromCols({7, 9}, true, false), QStringLiteral("Columns 7, 9"));
        // No columns give an empty string, without the word in front even though it was asked for.
        QCOMPARE(Utilities::makeColsStringFromCols({}, true, false), QString());
        // The numbers keep the order given; they are not sorted.
        QCOMPARE(Utilities::convertNumberListsToString({3, -1, 20}), QStringLiteral("3, -1, 20"));
        QCOMPARE(Utilities::convertNumberListsToString({}), QString());
    }
};

QTEST_GUILESS_MAIN(TestLocations)
#include "tst_locations.moc"
