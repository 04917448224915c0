/*
 * Pins what the Utilities conversions return for good, odd and out-of-range input: enumeration
 * texts, data type bits, booleans, major versions and key codes. QtTest runs a slot whose name
 * ends in _data first, then calls the slot of the same name once per row, where QFETCH reads the
 * cells by column name and type. Names and types must therefore agree between the two slots. The
 * slots share no state.
 */
#include <QtTest/QtTest>

#include "enumtexts.h"

// Lets RefreshBehavior be held in a QVariant, which QtTest uses for the cells of a row.
Q_DECLARE_METATYPE(RefreshBehavior)

class TestEnumTexts : public QObject {
    Q_OBJECT

private slots:
    void refreshBehavior_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<RefreshBehavior>("behavior");
        QTest::newRow("Ask") << "Ask" << RefreshBehavior::ASK;
        QTest::newRow("IGNORE") << "IGNORE" << RefreshBehavior::IGNORE;
        QTest::newRow("not trimmed") << "ask " << RefreshBehavior::INVALID;
        QTest::newRow("empty") << "" << RefreshBehavior::INVALID;
        QTest::newRow("own invalid text") << "Invalid" << RefreshBehavior::INVALID;
    }

    void refreshBehavior()
    {
        QFETCH(QString, text);
        QFETCH(RefreshBehavior, behavior);
        QCOMPARE(Utilities::convertRefreshBehaviorStringToType(text), behavior);
    }

    void smallEnumerationTexts()
    {
        // 7 is cast in as a value without a text of its own. It takes the same fallback as
        // INVALID, and the flag picks the case: false gives "Invalid", true gives "invalid".
        QCOMPARE(Utilities::convertRefreshBehaviorTypeToString(static_cast<RefreshBehavior>(7), false),
                 QStringLiteral("Invalid"));
        QCOMPARE(Utilities::convertRefreshBehaviorTypeToString(RefreshBehavior::INVALID, true),
                 QStringLiteral("invalid"));
        QCOMPARE(Utilities::convertScopeToString(ScopeType::COMMAND), QStringLiteral("Command"));
        QCOMPARE(Utilities::convertScopeToString(ScopeType::GLOBAL), QStringLiteral("Global"));
        QCOMPARE(Utilities::convertScopeToString(ScopeType::TABLE), QStringLiteral("Table"));
        QCOMPARE(Utilities::convertScopeToString(static_cast<ScopeType>(3)), QStringLiteral("Invalid"));
        QCOMPARE(Utilities::convertUuidTypeToString(UuidType::RANDOM_V4), QStringLiteral("Random (v4)"));
        QCOMPARE(Utilities::convertUuidTypeToString(UuidType::TIME_ORDERED_V7), QStringLiteral("Time-ordered (v7)"));
        // An unknown UUID type falls back to the v7 text, whereas an unknown scope reads
        // "Invalid".
        QCOMPARE(Utilities::convertUuidTypeToString(static_cast<UuidType>(5)), QStringLiteral("Time-ordered (v7)"));
    }

    void dataTypeToString_data()
    {
        QTest::addColumn<quint32>("bits");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0u << "-";
        QTest::newRow("numeric") << 1u << "Numeric";
        QTest::newRow("date") << 2u << "Date";
        QTest::newRow("numeric and string") << 5u << "Numeric, String";
        QTest::newRow("all") << 7u << "Numeric, Date, String";
        QTest::newRow("other bits ignored") << 0xF8u << "-";
        // 0x1A is 16 + 8 + 2, and of these just the 2 has a name, so the result is "Date". 0xF8 in
        // the row above has none of the lowest three bits set and gives "-".
        QTest::newRow("other bits with date") << 0x1Au << "Date";
    }

    void dataTypeToString()
    {
        QFETCH(quint32, bits);
        QFETCH(QString, text);
        QCOMPARE(Utilities::convertDataTypeToString(static_cast<FieldDataType>(bits)), text);
    }

    void stringToBool_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("defaultValue");
        QTest::addColumn<bool>("result");
        QTest::newRow("padded TRUE") << " TRUE " << false << true;
        QTest::newRow("false over default") << "false" << true << false;
        QTest::newRow("yes gives default") << "yes" << true << true;
        QTest::newRow("yes gives default false") << "yes" << false << false;
        QTest::newRow("empty gives default") << "" << true << true;
        QTest::newRow("digit gives default") << "1" << false << false;
    }

    void stringToBool()
    {
        QFETCH(QString, text);
        QFETCH(bool, defaultValue);
        QFETCH(bool, result);
        QCOMPARE(Utilities::convertStringToBool(text, defaultValue), result);
    }

    void majorVersion_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("major");
        QTest::newRow("three parts") << "10.2.1" << 10;
        QTest::newRow("no dot") << "7" << 7;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("leading dot") << ".5" << -1;
        QTest::newRow("letter") << "v1.2" << -1;
        // 3000000000 is above 2147483647, the largest 32-bit int, so the result is -1 as for text
        // without a number.
        QTest::newRow("too large") << "3000000000.1" << -1;
    }

    void majorVersion()
    {
        QFETCH(QString, version);
        QFETCH(int, major);
        QCOMPARE(Utilities::majorVersion(version), major);
    }

    void ownVersion() { QVERIFY(Utilities::majorVersion() >= 0); }

    void charToKey_data()
    {
        QTest::addColumn<QChar>("character");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("shift");
        QTest::newRow("a") << QChar('a') << 65 << false;
        QTest::newRow("A") << QChar('A') << 65 << true;
        QTest::newRow("plus") << QChar('+') << 43 << false;
        QTest::newRow("less-than") << QChar('<') << 60 << true;
        QTest::newRow("greater-than") << QChar('>') << 62 << false;
        QTest::newRow("digit") << QChar('7') << 55 << false;
        QTest::newRow("exclamation") << QChar('!') << 33 << true;
        QTest::newRow("apostrophe") << QChar('\'') << 39 << false;
        QTest::newRow("underscore") << QChar('_') << 95 << true;
        QTest::newRow("open brace") << QChar('{') << 123 << true;
        QTest::newRow("tilde") << QChar('~') << 126 << true;
        QTest::newRow("E acute capital") << QChar(0x00C9) << 0xC9 << true;
        // Both cases of a letter share the key code of the capital, 0xC9 here; the shift flag
        // tells them apart.
        QTest::newRow("e acute small") << QChar(0x00E9) << 0xC9 << false;
        // U+03A9 does not fit in one byte: the expected key keeps the low byte 0xA9 and drops the
        // 0x03.
        QTest::newRow("omega capital low byte") << QChar(0x03A9) << 0xA9 << true;
    }

    void charToKey()
    {
        QFETCH(QChar, character);
        QFETCH(int, key);
        QFETCH(bool, shift);
        int out_key = -1;
        // Starts with Control set so that the comparison below proves the modifiers are replaced,
        // not added to: the result must be Shift alone or nothing.
        QFlags<Qt::KeyboardModifier> modifiers = Qt::ControlModifier;
        Utilities::convertCharToKey(character, out_key, modifiers);
        QCOMPARE(out_key, key);
        QCOMPARE(modifiers, shift ? QFlags<Qt::KeyboardModifier>(Qt::ShiftModifier) : QFlags<Qt::KeyboardModifier>());
    }
};

// The class is declared in a .cpp file, so its moc output has to be included below it.
QTEST_GUILESS_MAIN(TestEnumTexts)
#include "tst_enumtexts.moc"
