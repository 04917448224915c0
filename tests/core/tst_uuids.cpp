/*
 * Tests the making, recognising, finding and replacing of UUID texts, and the reading of a UUID
 * kind from a label. Generated values are random, so they are checked by layout: length, hyphens,
 * version digit, variant digit, letter case and, for the time-ordered kind, the leading timestamp.
 * Several tests feed generated or replaced values back into isUuid, so a fault there can fail them
 * as well. Out-flags are preset to the opposite of the expected value, so that a flag left
 * unwritten is noticed.
 */
#include <QtTest/QtTest>

#include <QtCore/QDateTime>

#include <set>

#include "uuids.h"

// Lets UuidType travel in a QVariant, which the test table columns and QFETCH need. It has to
// stand at global scope, before the type is first used that way.
Q_DECLARE_METATYPE(UuidType)

class TestUuids : public QObject {
    Q_OBJECT

private slots:
    void timeOrderedLayout();
    void timeOrderedUsesTheClock();
    void generatedForm_data();
    void generatedForm();
    void generatedValuesDiffer();
    void isUuid_data();
    void isUuid();
    void isUuidLeavesFlagsOnFailure();
    void containsUuid_data();
    void containsUuid();
    void replaceUuidInString_data();
    void replaceUuidInString();
    void convertUuidStringToType_data();
    void convertUuidStringToType();
};

// The 48-bit millisecond prefix of a time-ordered UUID text without braces.
static qint64 timestampOf(QString const& uuid)
{
    // Eight digits, a hyphen and four more digits make 13 characters, so 12 hex digits or 48 bits
    // remain once the hyphen is gone. An opening brace would make the conversion fail and return
    // 0.
    QString hex = uuid.left(13);
    hex.remove(u'-');
    return hex.toLongLong(nullptr, 16);
}

void TestUuids::timeOrderedLayout()
{
    // 1'700'000'000'000 is 0x018BCFE56800, which fills the first two groups; the 7 that opens the
    // third group is the version digit.
    const QString lower = Utilities::generateTimeOrderedUuid(1'700'000'000'000, false, false);
    QVERIFY2(lower.startsWith(u"018bcfe5-6800-7"), qPrintable(lower));
    // Index 19 opens the fourth group. Its top two bits are fixed to 10, which leaves 8, 9, a or
    // b.
    QVERIFY(QStringLiteral("89ab").contains(lower[19]));

    const QString upper = Utilities::generateTimeOrderedUuid(1'700'000'000'000, true, true);
    QVERIFY2(upper.startsWith(u"{018BCFE5-6800-7"), qPrintable(upper));
    // The opening brace moves the variant digit from index 19 to 20.
    QVERIFY(QStringLiteral("89AB").contains(upper[20]));
    QVERIFY(upper.endsWith(u'}'));

    // The top of the 48-bit field, and a time whose low bytes are all set.
    QVERIFY(Utilities::generateTimeOrderedUuid(0xFFFF'FFFF'FFFF, false, false).startsWith(u"ffffffff-ffff-7"));
    // Time 0 shows that leading zeros are written out and the groups keep their width.
    QVERIFY(Utilities::generateTimeOrderedUuid(0, false, false).startsWith(u"00000000-0000-7"));
}

void TestUuids::timeOrderedUsesTheClock()
{
    // The clock is read on both sides of the call, so the embedded time must lie between the two
    // readings. The bounds are inclusive because all three can fall in the same millisecond.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const QString uuid = Utilities::generateUuid(false, false, UuidType::TIME_ORDERED_V7);
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    const qint64 stamp = timestampOf(uuid);
    QVERIFY2(stamp >= before && stamp <= after, qPrintable(uuid));
}

void TestUuids::generatedForm_data()
{
    QTest::addColumn<UuidType>("type");
    QTest::addColumn<bool>("braces");
    QTest::addColumn<bool>("upper");
    QTest::addColumn<QChar>("version");

    // Two kinds, two brace settings and two cases give eight rows, each named from its settings.
    for (UuidType type : {UuidType::RANDOM_V4, UuidType::TIME_ORDERED_V7}) {
        const QChar version = type == UuidType::RANDOM_V4 ? u'4' : u'7';
        for (bool braces : {false, true}) {
            for (bool upper : {false, true}) {
                QTest::addRow("v%c braces=%d upper=%d", version.toLatin1(), braces, upper)
                    << type << braces << upper << version;
            }
        }
    }
    // Any kind other than 0 is made time-ordered.
    QTest::newRow("kind 5") << static_cast<UuidType>(5) << false << false << QChar(u'7');
}

void TestUuids::generatedForm()
{
    QFETCH(UuidType, type);
    QFETCH(bool, braces);
    QFETCH(bool, upper);
    QFETCH(QChar, version);

    // Repeated because the digits are random: the variant digit alone has four valid values, and a
    // single sample could hit a good one by chance.
    for (int i = 0; i < 50; ++i) {
        const QString uuid = Utilities::generateUuid(braces, upper, type);
        // 32 hex digits and 4 hyphens make 36 characters, and braces add 2.
        QCOMPARE(uuid.size(), braces ? 38 : 36);
        bool braced = !braces;
        bool upperCase = !upper;
        // The upperCase result is not compared. The case is checked on the text itself further
        // down, since isUuid reports a text of digits only as not upper.
        QVERIFY2(Utilities::isUuid(uuid, &braced, &upperCase), qPrintable(uuid));
        QCOMPARE(braced, braces);
        // Stripping the braces lets the same indexes, 14 for the version and 19 for the variant,
        // serve both forms.
        const QString body = braces ? uuid.mid(1, 36) : uuid;
        QCOMPARE(body[14], version);
        QVERIFY2(QStringLiteral("89abAB").contains(body[19]), qPrintable(uuid));
        // Letters in one case only.
        if (upper)
            QCOMPARE(uuid, uuid.toUpper());
        else
            QCOMPARE(uuid, uuid.toLower());
    }
}

void TestUuids::generatedValuesDiffer()
{
    for (UuidType type : {UuidType::RANDOM_V4, UuidType::TIME_ORDERED_V7}) {
        // The size of the vector sets how many values are made; generateUuids fills the existing
        // elements.
        std::vector<QString> values(2000);
        Utilities::generateUuids(values, false, false, type);
        std::set<QString> distinct(values.begin(), values.end());
        // A set drops duplicates, so equal sizes mean that all 2000 values differ. Time-ordered
        // values from the same millisecond share their first 12 digits and must differ in the
        // rest.
        QCOMPARE(distinct.size(), values.size());
        QVERIFY(Utilities::isUuid(values.front()));
        QVERIFY(Utilities::isUuid(values.back()));
    }
    std::vector<QString> none;
    Utilities::generateUuids(none, true, true, UuidType::RANDOM_V4);
    QVERIFY(none.empty());
}

// A text is valid with or without a matching pair of braces, and white space around it is ignored.
// The upper flag needs letters that are all upper-case, so mixed case and digits only both give
// false. In rows marked invalid the two flags are filler, as isUuid() compares them only for valid
// texts.
void TestUuids::isUuid_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("braced");
    QTest::addColumn<bool>("upper");

    QTest::newRow("plain") << "0f8fad5b-d9cb-469f-a165-70867728950e" << true << false << false;
    QTest::newRow("braced upper") << "{0F8FAD5B-D9CB-469F-A165-70867728950E}" << true << true << true;
    QTest::newRow("leading space") << " 0f8fad5b-d9cb-469f-a165-70867728950e" << true << false << false;
    QTest::newRow("trailing newline") << "0f8fad5b-d9cb-469f-a165-70867728950e\n" << true << false << false;
    QTest::newRow("digits only") << "01234567-0123-0123-0123-012345678901" << true << false << false;
    QTest::newRow("mixed case") << "0F8fad5b-d9cb-469f-a165-70867728950e" << true << false << false;
    QTest::newRow("hyphen missing at 13") << "0f8fad5b-d9cbx469f-a165-70867728950e" << false << false << false;
    // The length is still 36 and there are four hyphens, but the first stands at index 9 instead
    // of 8.
    QTest::newRow("hyphen moved") << "0f8fad5bd-9cb-469f-a165-70867728950e" << false << false << false;
    QTest::newRow("closing brace missing") << "{0f8fad5b-d9cb-469f-a165-70867728950e" << false << false << false;
    QTest::newRow("opening brace missing") << "0f8fad5b-d9cb-469f-a165-70867728950e}" << false << false << false;
    QTest::newRow("braces wrong way") << "}0f8fad5b-d9cb-469f-a165-70867728950e{" << false << false << false;
    QTest::newRow("letter g") << "0f8fad5b-d9cb-469f-a165-70867728950g" << false << false << false;
    QTest::newRow("too short") << "0f8fad5b-d9cb-469f-a165-70867728950" << false << false << false;
    QTest::newRow("text around") << "x0f8fad5b-d9cb-469f-a165-70867728950e" << false << false << false;
    QTest::newRow("empty") << "" << false << false << false;
}

void TestUuids::isUuid()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(bool, braced);
    QFETCH(bool, upper);

    bool gotBraced = !braced;
    bool gotUpper = !upper;
    QCOMPARE(Utilities::isUuid(text, &gotBraced, &gotUpper), valid);
    if (valid) {
        QCOMPARE(gotBraced, braced);
        QCOMPARE(gotUpper, upper);
    }
    // Null out-pointers are allowed.
    QCOMPARE(Utilities::isUuid(text, nullptr, nullptr), valid);
}

void TestUuids::isUuidLeavesFlagsOnFailure()
{
    // Both flags start as true, so a failing call that resets them to false would be caught.
    bool braced = true;
    bool upper = true;
    QVERIFY(!Utilities::isUuid(QStringLiteral("not a uuid"), &braced, &upper));
    QVERIFY(braced);
    QVERIFY(upper);
}

void TestUuids::containsUuid_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("found");

    // Unlike isUuid, the search accepts other text on both sides of the match.
    QTest::newRow("inside text") << "id=0f8fad5b-d9cb-469f-a165-70867728950e;" << true;
    QTest::newRow("braced") << "{0F8FAD5B-D9CB-469F-A165-70867728950E}" << true;
    QTest::newRow("group too short") << "0f8fad5b-d9c-469f-a165-70867728950e" << false;
    QTest::newRow("no hyphens") << "0f8fad5bd9cb469fa16570867728950e" << false;
    QTest::newRow("empty") << "" << false;
}

void TestUuids::containsUuid()
{
    QFETCH(QString, text);
    QFETCH(bool, found);
    QCOMPARE(Utilities::containsUuid(text), found);
}

// The expected result is prefix, new UUID, suffix. The new value takes over braces and case from
// the one it replaces, upper only if the old letters were all upper-case.
void TestUuids::replaceUuidInString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("braced");
    QTest::addColumn<bool>("upper");

    const QString a = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
    const QString b = QStringLiteral("7c9e6679-7425-40de-944b-e07fc1f90ae7");
    QTest::newRow("lower") << "id=" + a + ";"
                           << "id="
                           << ";" << false << false;
    // Only the first match is replaced, so the second UUID belongs to the expected suffix.
    QTest::newRow("two, first replaced") << a + " " + b << ""
                                         << " " + b << false << false;
    QTest::newRow("braced upper") << "x{" + a.toUpper() + "}y"
                                  << "x"
                                  << "y" << true << true;
    QTest::newRow("mixed case gives lower") << "0F8fad5b-d9cb-469f-a165-70867728950e"
                                            << ""
                                            << "" << false << false;
    QTest::newRow("digits only gives lower") << "01234567-0123-0123-0123-012345678901"
                                             << ""
                                             << "" << false << false;
    // A match with one brace is replaced whole, so the brace goes.
    QTest::newRow("opening brace only") << "<{" + a + ">"
                                        << "<"
                                        << ">" << false << false;
    QTest::newRow("closing brace only") << "<" + a + "}>"
                                        << "<"
                                        << ">" << false << false;
}

void TestUuids::replaceUuidInString()
{
    QFETCH(QString, text);
    QFETCH(QString, prefix);
    QFETCH(QString, suffix);
    QFETCH(bool, braced);
    QFETCH(bool, upper);

    for (UuidType type : {UuidType::RANDOM_V4, UuidType::TIME_ORDERED_V7}) {
        const QString result = Utilities::replaceUuidInString(text, type);
        QVERIFY2(result.startsWith(prefix) && result.endsWith(suffix), qPrintable(result));
        // Cuts out what stands between prefix and suffix, whose ends were checked just before.
        const QString uuid = result.mid(prefix.size(), result.size() - prefix.size() - suffix.size());
        // Shows that the old value is gone. An empty replacement fails here too, since every
        // string contains the empty string.
        QVERIFY(!text.contains(uuid));
        bool gotBraced = !braced;
        bool gotUpper = !upper;
        QVERIFY2(Utilities::isUuid(uuid, &gotBraced, &gotUpper), qPrintable(uuid));
        QCOMPARE(gotBraced, braced);
        QCOMPARE(gotUpper, upper);
        QCOMPARE(uuid[braced ? 15 : 14], type == UuidType::RANDOM_V4 ? QChar(u'4') : QChar(u'7'));
    }
}

// Matching ignores case and surrounding text. Where a label should be recognised, the fallback is
// the other kind, so returning the fallback by mistake fails the row. The last two rows recognise
// nothing and expect the fallback itself.
void TestUuids::convertUuidStringToType_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<UuidType>("fallback");
    QTest::addColumn<UuidType>("expected");

    auto const v4 = UuidType::RANDOM_V4;
    auto const v7 = UuidType::TIME_ORDERED_V7;
    QTest::newRow("label v7") << "Time-ordered (v7)" << v4 << v7;
    QTest::newRow("label v4") << "Random (v4)" << v7 << v4;
    QTest::newRow("RANDOM") << "RANDOM" << v7 << v4;
    QTest::newRow("ordered") << "  Ordered " << v4 << v7;
    QTest::newRow("V7") << "V7" << v4 << v7;
    // The text names both kinds and v4 wins although v7 comes first, so the order of the checks
    // decides, not the position in the text.
    QTest::newRow("v4 before v7") << "v7 or v4" << v7 << v4;
    QTest::newRow("empty") << "" << v7 << v7;
    QTest::newRow("other") << "v5" << v4 << v4;
}

void TestUuids::convertUuidStringToType()
{
    QFETCH(QString, text);
    QFETCH(UuidType, fallback);
    QFETCH(UuidType, expected);
    QCOMPARE(Utilities::convertUuidStringToType(text, fallback), expected);
}

QTEST_GUILESS_MAIN(TestUuids)
#include "tst_uuids.moc"
