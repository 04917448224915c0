/*
 * Pins down how text is cut into left, right and middle parts and how it is converted between
 * letter cases. The cutting tests concentrate on negative, oversized and extreme int arguments.
 * The case tests start with separateWords, whose rows fix what counts as a separator, a camel
 * boundary and a minor word. The title, camel, snake and acronym rows then show the same splitting
 * rules through joined results, so a change to the splitting is likely to show up in several
 * tables at once.
 */
#include <QtTest/QtTest>

#include <climits>

#include "textcase.h"

class TestTextCase : public QObject {
    Q_OBJECT

private slots:
    // A positive n is the number of characters to keep; a negative n is the number to drop from
    // the other end. With 11 characters, -4 keeps 11 - 4 = 7, so left is "Lorem I" and right is "m
    // Ipsum". A count above the length keeps the whole text, and one below -length keeps nothing.
    void leftRight_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        const QString lorem = "Lorem Ipsum";
        QTest::newRow("4") << lorem << 4 << "Lore"
                           << "psum";
        QTest::newRow("-4") << lorem << -4 << "Lorem I"
                            << "m Ipsum";
        QTest::newRow("0") << lorem << 0 << ""
                           << "";
        QTest::newRow("length") << lorem << 11 << lorem << lorem;
        QTest::newRow("beyond") << lorem << 50 << lorem << lorem;
        QTest::newRow("-length") << lorem << -11 << ""
                                 << "";
        QTest::newRow("below -length") << lorem << -12 << ""
                                       << "";
        QTest::newRow("-1") << lorem << -1 << "Lorem Ipsu"
                            << "orem Ipsum";
        QTest::newRow("int max") << lorem << INT_MAX << lorem << lorem;
        // INT_MIN has no positive counterpart in int, so negating n before clamping would
        // overflow.
        QTest::newRow("int min") << lorem << INT_MIN << ""
                                 << "";
        QTest::newRow("empty text") << QString() << 3 << ""
                                    << "";
        QTest::newRow("empty text negative") << QString() << -3 << ""
                                             << "";
    }
    void leftRight()
    {
        QFETCH(QString, text);
        QFETCH(int, n);
        QFETCH(QString, left);
        QFETCH(QString, right);
        QCOMPARE(Utilities::keepLeftPart(text, n), left);
        QCOMPARE(Utilities::keepRightPart(text, n), right);
    }

    // The start counts from 0, or back from the end if negative: -5 means 11 - 5 = 6, the "I". A
    // positive count takes the window [start, start + count), a negative one [start + count,
    // start), so 7 and -4 give [3, 7), "em I". Whatever lies outside the text is cut off the
    // window.
    void middle_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("result");
        QTest::newRow("2, 5") << 2 << 5 << "rem I";
        QTest::newRow("-5, 3") << -5 << 3 << "Ips";
        QTest::newRow("7, -4") << 7 << -4 << "em I";
        QTest::newRow("0, -1") << 0 << -1 << "";
        QTest::newRow("0, -100") << 0 << -100 << "";
        QTest::newRow("-11, 3 (first character)") << -11 << 3 << "Lor";
        // The start is 11 - 13 = -2, so the window is [-2, 1) and only the character at 0 remains.
        // Moving the start to 0 before adding the count would wrongly give three characters.
        QTest::newRow("-13, 3 (window starts before)") << -13 << 3 << "L";
        QTest::newRow("11, -2") << 11 << -2 << "um";
        QTest::newRow("12, -1") << 12 << -1 << "";
        QTest::newRow("0, 0") << 0 << 0 << "";
        QTest::newRow("5, 0") << 5 << 0 << "";
        QTest::newRow("-3, 0") << -3 << 0 << "";
        QTest::newRow("3, past the end") << 3 << 100 << "em Ipsum";
        // Both signs combined: the start is 11 - 1 = 10 and the window [7, 10), which leaves out
        // the last character.
        QTest::newRow("-1, -3 (left of the last)") << -1 << -3 << "psu";
        // INT_MAX + INT_MAX does not fit in an int, so the window ends need a wider type or
        // clamping before they are added.
        QTest::newRow("extremes do not overflow") << INT_MAX << INT_MAX << "";
        QTest::newRow("extremes do not overflow 2") << INT_MIN << INT_MIN << "";
        // The window [INT_MAX + INT_MIN, INT_MAX) covers the whole text.
        QTest::newRow("int max, int min") << INT_MAX << INT_MIN << "Lorem Ipsum";
        // The position 11 + INT_MIN and INT_MAX to its right end at 10.
        QTest::newRow("int min, int max") << INT_MIN << INT_MAX << "Lorem Ipsu";
    }
    void middle()
    {
        QFETCH(int, start);
        QFETCH(int, count);
        QFETCH(QString, result);
        QCOMPARE(Utilities::keepMiddlePart("Lorem Ipsum", start, count), result);
    }

    // An entry's first letter is raised and the rest lowered, except that minor words such as "of"
    // and "the" stay lower unless they are the first or last entry. Separators are dropped, but
    // the empty entries between them are kept.
    void separateWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        // Even an empty text yields one entry, so the list itself is not empty.
        QTest::newRow("empty") << "" << QStringList {""};
        QTest::newRow("minor words inside stay lower")
            << "the lord of the rings" << QStringList {"The", "Lord", "of", "the", "Rings"};
        QTest::newRow("minor word last is capitalised") << "what on" << QStringList {"What", "On"};
        // The trailing separator makes an empty last entry, so "of" is no longer last.
        QTest::newRow("empty entries count as first and last") << "of " << QStringList {"Of", ""};
        QTest::newRow("minor before a trailing separator") << "end of-" << QStringList {"End", "of", ""};
        // The comma and the space each separate, which leaves an empty entry between the two
        // words.
        QTest::newRow("doubled separators") << "hello, world" << QStringList {"Hello", "", "World"};
        QTest::newRow("camel boundary") << "helloWorld" << QStringList {"Hello", "World"};
        // A camel boundary needs a lower-case letter directly before an upper-case one. In
        // "abc1Def" a digit stands before the D, so the text stays one word and the D is lowered.
        QTest::newRow("digit makes no boundary") << "abc1Def" << QStringList {"Abc1def"};
        QTest::newRow("upper runs are not split") << "JSONParserTest" << QStringList {"Jsonparser", "Test"};
        // Apostrophe, tab and full stop are not separators, so this is one entry with only its
        // first letter raised.
        QTest::newRow("other characters stay in words") << "it's\ta.b" << QStringList {"It's\ta.b"};
        QTest::newRow("unicode camel boundary")
            << QString::fromUtf8("éÉtude") << QStringList {QString::fromUtf8("É"), QString::fromUtf8("Étude")};
        QTest::newRow("one character") << "x" << QStringList {"X"};
    }
    void separateWords()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        QCOMPARE(Utilities::separateWords(text), words);
    }

    // The title keeps the original separators, apart from the underscore, and puts a space at
    // camel boundaries, where the text has no character of its own. Words can also change length:
    // "İX" is two code units in the text but three in the title, so positions in the text can't be
    // reused for the result.
    void titleCase_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("minor words") << "the lord of the rings"
                                     << "The Lord of the Rings";
        QTest::newRow("minor word first") << "of mice and men"
                                          << "Of Mice and Men";
        QTest::newRow("camel") << "helloWorld"
                               << "Hello World";
        QTest::newRow("separators kept") << "hello-world/foo,bar"
                                         << "Hello-World/Foo,Bar";
        QTest::newRow("underscore becomes space") << "hello_world"
                                                  << "Hello World";
        QTest::newRow("rest lower-cased") << "NASA rocket"
                                          << "Nasa Rocket";
        QTest::newRow("only lower then upper splits") << "JSONParserTest"
                                                      << "Jsonparser Test";
        // Empty entries count: "a" is neither the first nor the last entry.
        QTest::newRow("separators at the ends") << " -a b- "
                                                << " -a B- ";
        // Four words but only one separator in the text: the spaces at the two camel boundaries
        // are added, and the hyphen must still land between "Bar" and "Baz".
        QTest::newRow("camel next to separator") << "fooBar-bazQux"
                                                 << "Foo Bar-Baz Qux";
        // Lower-casing "İ" gives two code units; the separators must still
        // land between the words.
        QTest::newRow("length-changing case") << QString::fromUtf8("İX-y") << QString::fromUtf8("I\u0307x-Y");
        QTest::newRow("font name") << "dejavu sans mono"
                                   << "Dejavu Sans Mono";
    }
    void titleCase()
    {
        QFETCH(QString, text);
        QFETCH(QString, title);
        QCOMPARE(Utilities::convertToTitleCase(text), title);
    }

    void otherCases_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("upperCamel");
        QTest::addColumn<QString>("lowerCamel");
        QTest::addColumn<QString>("upperSnake");
        QTest::addColumn<QString>("lowerSnake");
        QTest::newRow("empty") << ""
                               << ""
                               << ""
                               << ""
                               << "";
        QTest::newRow("two words") << "hello world"
                                   << "HelloWorld"
                                   << "helloWorld"
                                   << "HELLO_WORLD"
                                   << "hello_world";
        QTest::newRow("camel input") << "helloWorld"
                                     << "HelloWorld"
                                     << "helloWorld"
                                     << "HELLO_WORLD"
                                     << "hello_world";
        // The empty entry between comma and space vanishes in the camel forms but is still joined
        // in the snake forms, which gives the double underscore.
        QTest::newRow("comma and space") << "hello, world"
                                         << "HelloWorld"
                                         << "helloWorld"
                                         << "HELLO__WORLD"
                                         << "hello__world";
        // The camel forms join the words as separateWords cases them, so "of" and "the" inside
        // stay lower and run into "Lord".
        QTest::newRow("minor words") << "the lord of the rings"
                                     << "TheLordoftheRings"
                                     << "theLordoftheRings"
                                     << "THE_LORD_OF_THE_RINGS"
                                     << "the_lord_of_the_rings";
        // A lone hyphen splits into two empty entries. Joined without a separator they give
        // nothing, joined with one they give a single underscore.
        QTest::newRow("only separators") << "-"
                                         << ""
                                         << ""
                                         << "_"
                                         << "_";
    }
    void otherCases()
    {
        QFETCH(QString, text);
        QFETCH(QString, upperCamel);
        QFETCH(QString, lowerCamel);
        QFETCH(QString, upperSnake);
        QFETCH(QString, lowerSnake);
        QCOMPARE(Utilities::convertToUpperCamelCase(text), upperCamel);
        QCOMPARE(Utilities::convertToLowerCamelCase(text), lowerCamel);
        QCOMPARE(Utilities::convertToUpperSnakeCase(text), upperSnake);
        QCOMPARE(Utilities::convertToLowerSnakeCase(text), lowerSnake);
    }

    void acronym_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("acronym");
        QTest::newRow("empty") << ""
                               << "";
        // The initials P, N and G come from the first three words. The word opening with a
        // parenthesis adds nothing, and the number is taken whole.
        QTest::newRow("parenthesis skipped, number whole") << "Portable Network Graphics (PNG) 2"
                                                           << "PNG2";
        QTest::newRow("decimal number whole") << "version 3.5 release"
                                              << "V3.5R";
        QTest::newRow("minor words count") << "the lord of the rings"
                                           << "TLOTR";
        QTest::newRow("empty entries add nothing") << "a,  b"
                                                   << "AB";
        QTest::newRow("camel parts") << "helloWorld"
                                     << "HW";
        // The four UTF-8 bytes are one character that takes two code units in a QString; taking
        // just one would leave half a surrogate pair. The x and Y after \x80 are no hex digits, so
        // they end the escape.
        QTest::newRow("astral first character kept whole")
            << QString::fromUtf8("\xF0\x9D\x90\x80x yz") << QString::fromUtf8("\xF0\x9D\x90\x80Y");
    }
    void acronym()
    {
        QFETCH(QString, text);
        QFETCH(QString, acronym);
        QCOMPARE(Utilities::convertToAcronym(text), acronym);
    }
};

QTEST_GUILESS_MAIN(TestTextCase)
#include "tst_textcase.moc"
