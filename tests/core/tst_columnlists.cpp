/*
 * Checks the parsers that turn typed text into column numbers, table shapes, positions, separators
 * and split pieces. Most are table-driven: a _data slot lists the inputs with the expected
 * results, and the slot of the same name runs once per row. Outputs of the list parsers are filled
 * with a marker value beforehand, so the rows also show whether old content is replaced or left
 * alone. The feedback text is checked along with the columns, since it echoes the input in its own
 * form.
 */
#include <QtTest/QtTest>

#include "columnlists.h"
#include "locations.h"

using Utilities::absent_marker;

using IntList = std::vector<int>;

class TestColumnLists : public QObject {
    Q_OBJECT

private slots:
    void numbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<IntList>("cols");
        QTest::addColumn<QString>("feedback");
        // The word "col" is dropped and 3-5 expands to 3, 4, 5, while the feedback keeps the range
        // short.
        QTest::newRow("mixed") << "1, 3-5, col 8" << IntList {1, 3, 4, 5, 8} << "Columns 1, 3-5, 8";
        QTest::newRow("word after") << "5 columns" << IntList {5} << "Column 5";
        // The columns come out ascending, but the feedback keeps the order as typed.
        QTest::newRow("reversed range") << "5-3" << IntList {3, 4, 5} << "Columns 5-3";
        QTest::newRow("spaces round hyphen") << "2 - 4" << IntList {2, 3, 4} << "Columns 2-4";
        // The end reads as -3, so the range gives no column and no feedback. In the next row -0
        // equals 0, and 1 to 0 is a valid reversed range.
        QTest::newRow("negative end") << "1--3" << IntList {} << "(unchanged)";
        QTest::newRow("negative end, zero") << "1--0" << IntList {0, 1} << "Columns 1-0";
        // A minus before a range is dropped, whereas the single "-4" below yields no column and is
        // only echoed.
        QTest::newRow("leading minus ignored") << "-1-3" << IntList {1, 2, 3} << "Columns 1-3";
        QTest::newRow("unreadable echoed") << "x" << IntList {} << "Column x";
        QTest::newRow("negative single echoed") << "-4, 2" << IntList {2} << "Columns -4, 2";
        QTest::newRow("duplicates kept in order") << "7 2 7" << IntList {7, 2, 7} << "Columns 7, 2, 7";
        QTest::newRow("stray c") << "c3c4" << IntList {3, 4} << "Columns 3, 4";
        QTest::newRow("cols word") << "cols 1,2" << IntList {1, 2} << "Columns 1, 2";
        QTest::newRow("empty") << "" << IntList {} << "(unchanged)";
        QTest::newRow("too large number") << "99999999999" << IntList {} << "Column 99999999999";
        // A range may hold as many columns as the table, here ten. 0-10 would be eleven and gives
        // none, though it is still echoed.
        QTest::newRow("range of the whole table") << "0-9" << IntList {0, 1, 2, 3, 4, 5, 6, 7, 8, 9} << "Columns 0-9";
        QTest::newRow("range wider than the table") << "0-10" << IntList {} << "Columns 0-10";
        // A refused range does not stop the parsing: the 4 after it is still read.
        QTest::newRow("huge range") << "0-2000000000, 4" << IntList {4} << "Columns 0-2000000000, 4";
        // The limit is on the width of a range, not on the column numbers, so 100-109 passes with
        // a table of ten.
        QTest::newRow("offset range") << "100-109" << IntList {100, 101, 102, 103, 104, 105, 106, 107, 108, 109}
                                      << "Columns 100-109";
    }
    void numbers()
    {
        QFETCH(QString, text);
        QFETCH(IntList, cols);
        QFETCH(QString, feedback);
        // The 42 must vanish even when no column is found: the list is replaced, not extended.
        IntList out {42};
        // Stays as it is when there is nothing to echo, as for empty text.
        QString fb = QStringLiteral("(unchanged)");
        Utilities::parseColsString(out, fb, text, 10, false);
        QCOMPARE(out, cols);
        QCOMPARE(fb, feedback);
    }

    void letters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<IntList>("cols");
        QTest::addColumn<QString>("feedback");
        // Letters count from zero: A is 0 and C-E is 2 to 4.
        QTest::newRow("list") << "a, c-e" << IntList {0, 2, 3, 4} << "Columns A, C-E";
        QTest::newRow("reversed") << "E-C" << IntList {2, 3, 4} << "Columns E-C";
        QTest::newRow("single") << "b" << IntList {1} << "Column B";
        // With letters, "col" is a column name and not a filler word: C, O, L are 3, 15, 12, so 3
        // x 676 + 15 x 26 + 12 - 1 = 2429. As a single column it may lie beyond the table width of
        // 2000.
        QTest::newRow("col is letters") << "col" << IntList {2429} << "Column COL";
        QTest::newRow("spaces round hyphen") << "a - b" << IntList {0, 1} << "Columns A-B";
        QTest::newRow("unreadable echoed") << "a1" << IntList {} << "Column A1";
        QTest::newRow("range wider than the table") << "A-ZZZZZZ" << IntList {} << "Columns A-ZZZZZZ";
        // Eight letters exceed the range of int, so this entry is left out of the feedback too,
        // unlike the merely too wide range above.
        QTest::newRow("range past the largest int") << "A-ZZZZZZZZ, b" << IntList {1} << "Column B";
    }
    void letters()
    {
        QFETCH(QString, text);
        QFETCH(IntList, cols);
        QFETCH(QString, feedback);
        IntList out {42};
        QString fb = QStringLiteral("(unchanged)");
        Utilities::parseColsString(out, fb, text, 2000, true);
        QCOMPARE(out, cols);
        QCOMPARE(fb, feedback);
    }

    void shapes_data()
    {
        QTest::addColumn<bool>("rowWise");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cols");
        // A bare number is the column count when reading row-wise and the row count when reading
        // column-wise.
        QTest::newRow("row-wise bare") << true << "3" << -1 << 3;
        QTest::newRow("row-wise cols") << true << "3 cols" << -1 << 3;
        QTest::newRow("row-wise col word first") << true << "column 3" << -1 << 3;
        // Before the number the singular "column" is understood but the plural is not, so both
        // values are marked absent. After the number the plural works, as in "4 rows".
        QTest::newRow("row-wise columns word first") << true << "columns 3" << absent_marker << absent_marker;
        QTest::newRow("row-wise r 4") << true << "r 4" << 4 << absent_marker;
        QTest::newRow("row-wise 4 rows") << true << "4 rows" << 4 << absent_marker;
        QTest::newRow("row-wise rows 4") << true << "rows 4" << absent_marker << absent_marker;
        QTest::newRow("col-wise bare") << false << "3" << 3 << -1;
        QTest::newRow("col-wise col 2") << false << "col 2" << absent_marker << 2;
        QTest::newRow("col-wise 2 columns") << false << "2 columns" << absent_marker << 2;
        QTest::newRow("col-wise row word") << false << "row 5" << 5 << -1;
        QTest::newRow("col-wise nothing") << false << "x" << absent_marker << absent_marker;
    }
    void shapes()
    {
        QFETCH(bool, rowWise);
        QFETCH(QString, text);
        QFETCH(int, rows);
        QFETCH(int, cols);
        int r = -1;
        int c = -1;
        if (rowWise)
            Utilities::parseShapeStringRowWise(r, c, text);
        else
            Utilities::parseShapeStringColWise(r, c, text);
        QCOMPARE(r, rows);
        QCOMPARE(c, cols);
    }

    void positions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<IntList>("values");
        QTest::newRow("commas and spaces") << "1,2 3" << IntList {1, 2, 3};
        // Unlike in column lists, a hyphen makes no range here. The piece as a whole is not an
        // integer and is skipped.
        QTest::newRow("range is no number") << "1-3" << IntList {};
        QTest::newRow("negative") << "-2" << IntList {-2};
        // Runs of blanks, tabs and commas leave no empty entries behind.
        QTest::newRow("white space runs") << "  4 ,\t, 5  " << IntList {4, 5};
        QTest::newRow("junk skipped") << "a 6 b" << IntList {6};
    }
    void positions()
    {
        QFETCH(QString, text);
        QFETCH(IntList, values);
        IntList out {99};
        // Success is reported even when pieces were skipped or no number was found.
        QVERIFY(Utilities::evaluateAndConvertIndexString(text, out));
        QCOMPARE(out, values);
    }

    void separators_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        // The C++ literal is a backslash and a t, two characters, which become one tab.
        QTest::newRow("tab") << "\\t"
                             << "\t";
        QTest::newRow("line feed") << "a\\nb"
                                   << "a\nb";
        QTest::newRow("escaped backslash before t") << "\\\\t"
                                                    << "\\t";
        // Read from the left: the first two backslashes give one, then the third forms a tab with
        // the t.
        QTest::newRow("three backslashes and t") << "\\\\\\t"
                                                 << "\\\t";
        // An unknown escape keeps its backslash.
        QTest::newRow("unknown escape") << "\\r"
                                        << "\\r";
        QTest::newRow("plain") << ";"
                               << ";";
    }
    void separators()
    {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QString out;
        QVERIFY(Utilities::evaluateAndConvertSeparatorString(text, out));
        QCOMPARE(out, separator);
    }

    void splitEscaped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("pieces");
        QTest::newRow("plain") << "a\"b\"c" << QStringList {"a", "b", "c"};
        QTest::newRow("escaped quote") << "a\\\"b\"c" << QStringList {"a\"b", "c"};
        // The two backslashes make one literal backslash, so the quote after them is free to
        // split. With three, in the next row, the last one escapes the quote.
        QTest::newRow("escaped backslash then quote") << "a\\\\\"b" << QStringList {"a\\", "b"};
        QTest::newRow("escaped backslash and quote") << "a\\\\\\\"b" << QStringList {"a\\\"b"};
        QTest::newRow("lone backslash") << "a\\b" << QStringList {"a\\b"};
        QTest::newRow("trailing backslash") << "a\\" << QStringList {"a\\"};
        QTest::newRow("slashes") << "a//b/\"c" << QStringList {"a//b/", "c"};
        // Escape-like text that touches neither the separator nor a double backslash must pass
        // through unchanged.
        QTest::newRow("placeholder-like text") << "\\ss\\ss\"\\/\\/" << QStringList {"\\ss\\ss", "\\/\\/"};
        // Three quotes give four pieces, the empty ones included.
        QTest::newRow("empty pieces kept") << "\"a\"\"" << QStringList {"", "a", "", ""};
        QTest::newRow("empty") << "" << QStringList {""};
    }
    void splitEscaped()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, pieces);
        QCOMPARE(Utilities::splitStringUseEscapeChar(text, QStringLiteral("\"")), pieces);
    }

    void splitEscapedLongSeparator()
    {
        // One backslash escapes the whole separator, not just its first character. The parentheses
        // keep the commas of the list from splitting the macro arguments.
        QCOMPARE(Utilities::splitStringUseEscapeChar(QStringLiteral("a::b\\::c"), QStringLiteral("::")),
                 (QStringList {"a", "b::c"}));
    }
};

QTEST_GUILESS_MAIN(TestColumnLists)
#include "tst_columnlists.moc"
