/*
 * Checks the two converter maps of Settings, text to value and value to text, and then the round
 * trip of a stored value through its file text and back into the setting. The converter tests call
 * the functions straight from the maps, so a default that a setting's hook would apply plays no
 * part in them. The round trip goes through a Setting instead: store a value, take the file text,
 * reset to the default, read the text back. Its rows are generated from the settings table, so a
 * setting added there is covered without an edit here if its data type has a case. Each test run
 * builds its own Settings and leaves nothing behind for the next one.
 */
#include <QtTest/QtTest>

#include <limits>

#include "settingcompare.h"
#include "settinghooks.h"
#include "settingrows.h"
#include "settings.h"

// Qt Test finds the private slots through the meta-object. A slot ending in _data fills the rows
// for the slot whose name it extends, so the two names must change together.
class TestSettingConverters : public QObject {
    Q_OBJECT

private slots:
    void sixteenConvertersEach();
    void textToValue_data();
    void textToValue();
    void valueToText_data();
    void valueToText();
    void copiedConvertersBehaveAlike();
    void fileTextReadsBackThroughHook_data();
    void fileTextReadsBackThroughHook();
};

void TestSettingConverters::sixteenConvertersEach()
{
    // Comparing keys with a counter needs the map to iterate in ascending key order. With the keys
    // 0, 1, 3 the third comparison fails, 3 against 2.
    const Settings settings;
    int key = 0;
    for (auto const& [type, convert] : settings.string_to_val_functions) {
        QCOMPARE(static_cast<int>(type), key++);
        // A key may be present and still hold an empty function; this catches it before a caller
        // does.
        QVERIFY(convert);
    }
    // The loop passes on an empty or short map too, so only this count proves that the keys 0 to
    // 15 were met.
    QCOMPARE(key, 16);
    key = 0;
    for (auto const& [type, convert] : settings.val_to_string_functions) {
        QCOMPARE(static_cast<int>(type), key++);
        QVERIFY(convert);
    }
    QCOMPARE(key, 16);
}

void TestSettingConverters::textToValue_data()
{
    // Column names and types must agree with the << chains below and with the QFETCH lines of
    // textToValue; Qt checks this at run time, not when compiling.
    QTest::addColumn<SettingDataType>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("expected");

    using DT = SettingDataType;
    // An invalid QVariant is the expected result for number text that is refused. It has to stay
    // distinct from 0, which is a proper result in the row "non-negative 0".
    const QVariant null;
    QTest::newRow("bool TRUE") << DT::BOOL << "TRUE" << QVariant(true);
    QTest::newRow("bool True") << DT::BOOL << "True" << QVariant(true);
    // Case is ignored but blanks are not trimmed, and an unknown word is false rather than an
    // error. The hook of a switch differs: it trims, and gives the setting's default for other
    // words.
    QTest::newRow("bool untrimmed") << DT::BOOL << " true" << QVariant(false);
    QTest::newRow("bool yes") << DT::BOOL << "yes" << QVariant(false);
    QTest::newRow("bool empty") << DT::BOOL << "" << QVariant(false);
    // Text kinds pass through unchanged, blanks and tabs included. Empty text gives a valid
    // variant holding an empty string, not the invalid one of a refused number.
    QTest::newRow("domain empty") << DT::DOMAIN << "" << QVariant(QString());
    QTest::newRow("filepath") << DT::FILEPATH << " /bin/vi " << QVariant(QStringLiteral(" /bin/vi "));
    QTest::newRow("string") << DT::STRING << "\t" << QVariant(QStringLiteral("\t"));
    QTest::newRow("double") << DT::DOUBLE << "0.25" << QVariant(0.25);
    QTest::newRow("double letters") << DT::DOUBLE << "abc" << null;
    QTest::newRow("float") << DT::FLOAT << "1.5" << QVariant(1.5f);
    QTest::newRow("float letters") << DT::FLOAT << "x" << null;
    QTest::newRow("non-negative 0") << DT::NON_NEGATIVE_INTEGER << "0" << QVariant(0);
    QTest::newRow("non-negative -1") << DT::NON_NEGATIVE_INTEGER << "-1" << null;
    // One more than the largest 32-bit int: it must be refused, not wrapped round to a negative
    // number.
    QTest::newRow("non-negative too big") << DT::NON_NEGATIVE_INTEGER << "2147483648" << null;
    // Trailing letters refuse the whole text; the leading 12 is not kept.
    QTest::newRow("non-negative trailing letters") << DT::NON_NEGATIVE_INTEGER << "12ab" << null;
    QTest::newRow("positive 0") << DT::POSITIVE_INTEGER << "0" << null;
    QTest::newRow("positive 1") << DT::POSITIVE_INTEGER << "1" << QVariant(1);
    QTest::newRow("integer -5") << DT::INTEGER << "-5" << QVariant(-5);
    // The lowest int is still accepted, and the next row, one lower, is refused.
    QTest::newRow("integer min") << DT::INTEGER << "-2147483648" << QVariant(std::numeric_limits<int>::min());
    QTest::newRow("integer below min") << DT::INTEGER << "-2147483649" << null;
    QTest::newRow("encoding utf-8") << DT::ENCODING << "utf-8" << QVariant::fromValue(EncodingType::UTF_8);
    // Enum kinds report unknown text with their INVALID member instead of an invalid variant. UUID
    // types and themes have no such result and fall back to random v4 and to dark.
    QTest::newRow("encoding unknown") << DT::ENCODING << "klingon" << QVariant::fromValue(EncodingType::INVALID);
    // CRLF is a second name on input only: the same line ending is written as "Windows" in
    // valueToText_data.
    QTest::newRow("line ending CRLF") << DT::LINE_ENDING << "CRLF" << QVariant::fromValue(LineEndingType::WINDOWS);
    QTest::newRow("line ending unknown") << DT::LINE_ENDING << "?" << QVariant::fromValue(LineEndingType::INVALID);
    QTest::newRow("parsing") << DT::PARSING_STANDARD << "RFC 4180" << QVariant::fromValue(ParsingStandard::RFC_4180);
    QTest::newRow("parsing unknown") << DT::PARSING_STANDARD << "?" << QVariant::fromValue(ParsingStandard::INVALID);
    QTest::newRow("refresh Ask") << DT::REFRESH_BEHAVIOR << "Ask" << QVariant::fromValue(RefreshBehavior::ASK);
    QTest::newRow("refresh untrimmed") << DT::REFRESH_BEHAVIOR << "ask "
                                       << QVariant::fromValue(RefreshBehavior::INVALID);
    QTest::newRow("uuid v7") << DT::UUID_TYPE << "Time-ordered (v7)" << QVariant::fromValue(UuidType::TIME_ORDERED_V7);
    QTest::newRow("uuid unknown") << DT::UUID_TYPE << "v5" << QVariant::fromValue(UuidType::RANDOM_V4);
    QTest::newRow("theme") << DT::THEME << "solarized dark"
                           << QVariant::fromValue(Theme(QStringLiteral("solarized dark")));
    // The bare converter turns an unknown theme name into dark at once, whereas the theme hook can
    // keep the name until theme files are known.
    QTest::newRow("theme unknown") << DT::THEME << "My Theme" << QVariant::fromValue(Theme(QStringLiteral("dark")));
    // This is the comma list that QFont::toString writes; the expected font is built from its
    // first field alone.
    QTest::newRow("font description") << DT::FONT << "Some Family,11,-1,5,400,0,0,0,0,0,0,0,0,0,0,1"
                                      << QVariant::fromValue(QFont(QStringLiteral("Some Family")));
    QTest::newRow("font refused") << DT::FONT << "" << QVariant::fromValue(QFont());
}

void TestSettingConverters::textToValue()
{
    QFETCH(SettingDataType, type);
    QFETCH(QString, text);
    QFETCH(QVariant, expected);
    const Settings settings;
    const QVariant value = settings.string_to_val_functions.at(type)(text);
    COMPARE_SETTING_VALUE(value, expected);
}

void TestSettingConverters::valueToText_data()
{
    QTest::addColumn<SettingDataType>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");

    using DT = SettingDataType;
    QTest::newRow("bool") << DT::BOOL << QVariant(true) << "true";
    QTest::newRow("bool from int") << DT::BOOL << QVariant(0) << "false";
    QTest::newRow("domain") << DT::DOMAIN << QVariant(QStringLiteral("example.org")) << "example.org";
    QTest::newRow("double 0.1") << DT::DOUBLE << QVariant(0.1) << "0.1";
    // Doubles are written with six significant digits, so 1234567 becomes 1.23457e+06, which would
    // read back as 1234570.
    QTest::newRow("double big") << DT::DOUBLE << QVariant(1234567.0) << "1.23457e+06";
    QTest::newRow("float") << DT::FLOAT << QVariant(0.1f) << "0.1";
    // Enum settings may hold a plain int or the enum itself, so the converter has to accept both
    // forms.
    QTest::newRow("encoding int") << DT::ENCODING << QVariant(3) << "UTF-16LE";
    QTest::newRow("encoding enum") << DT::ENCODING << QVariant::fromValue(EncodingType::UTF_32) << "UTF-32";
    QTest::newRow("encoding invalid") << DT::ENCODING << QVariant(44) << "";
    QTest::newRow("font text") << DT::FONT << QVariant(QStringLiteral("Liberation Sans")) << "Liberation Sans";
    // The family ends at the first comma, whether the value is text or a QFont; the row with
    // family "A,B" gives "A" for the same reason.
    QTest::newRow("font text with comma") << DT::FONT << QVariant(QStringLiteral("Noto Sans,12")) << "Noto Sans";
    // The size of 20 is dropped, since only the family is written.
    QTest::newRow("font value") << DT::FONT << QVariant::fromValue(QFont(QStringLiteral("Some Family"), 20))
                                << "Some Family";
    QTest::newRow("font family with comma") << DT::FONT << QVariant::fromValue(QFont(QStringLiteral("A,B"))) << "A";
    QTest::newRow("non-negative") << DT::NON_NEGATIVE_INTEGER << QVariant(7) << "7";
    QTest::newRow("integer negative") << DT::INTEGER << QVariant(-3) << "-3";
    QTest::newRow("line ending 0") << DT::LINE_ENDING << QVariant(0) << "Windows";
    QTest::newRow("line ending 2") << DT::LINE_ENDING << QVariant(2) << "Unix";
    QTest::newRow("line ending 3") << DT::LINE_ENDING << QVariant(3) << "Unix";
    QTest::newRow("line ending 4") << DT::LINE_ENDING << QVariant(4) << "Record Separator";
    // Numbers past the known ones still give some text: empty for line endings, a word of its own
    // for parsing standards and refresh behaviour.
    QTest::newRow("line ending 5") << DT::LINE_ENDING << QVariant(5) << "";
    QTest::newRow("parsing 0") << DT::PARSING_STANDARD << QVariant(0) << "RFC 4180";
    QTest::newRow("parsing invalid") << DT::PARSING_STANDARD << QVariant(9) << "Invalid standard";
    QTest::newRow("refresh ask") << DT::REFRESH_BEHAVIOR << QVariant(1) << "ask";
    QTest::newRow("refresh invalid") << DT::REFRESH_BEHAVIOR << QVariant(3) << "invalid";
    QTest::newRow("theme") << DT::THEME << QVariant::fromValue(Theme(QStringLiteral("dracula"))) << "Dracula";
    QTest::newRow("uuid 0") << DT::UUID_TYPE << QVariant(0) << "Random (v4)";
    // 7 is neither of the two numbers the round trip stores, 0 and 1, yet it is labelled as
    // time-ordered and not as invalid.
    QTest::newRow("uuid 7") << DT::UUID_TYPE << QVariant(7) << "Time-ordered (v7)";
}

void TestSettingConverters::valueToText()
{
    QFETCH(SettingDataType, type);
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    const Settings settings;
    QCOMPARE(settings.val_to_string_functions.at(type)(value), text);
}

void TestSettingConverters::copiedConvertersBehaveAlike()
{
    Settings original;
    // The copy is taken before clear() so that a converter still leaning on the original's
    // contents would show. The original is asked as well, because its converters have to survive
    // clear().
    const Settings copy = original;
    original.clear();
    QCOMPARE(copy.val_to_string_functions.at(SettingDataType::REFRESH_BEHAVIOR)(QVariant(2)), QStringLiteral("ignore"));
    QCOMPARE(original.val_to_string_functions.at(SettingDataType::REFRESH_BEHAVIOR)(QVariant(2)),
             QStringLiteral("ignore"));
    QCOMPARE(original.string_to_val_functions.at(SettingDataType::INTEGER)(QStringLiteral("4")), QVariant(4));
}

// Every value a setting's hook can store, written with the file converter and
// read back through the hook, comes back as itself, except where two values
// share one text.
void TestSettingConverters::fileTextReadsBackThroughHook_data()
{
    QTest::addColumn<SettingType>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("readBack");

    // qPrintable and constData point into temporaries that live until the end of the statement, so
    // both must stay inside the addRow call.
    auto const add = [](Setting const* s, QVariant const& value, QVariant const& readBack) {
        QTest::addRow("%s: %s", qPrintable(s->name), describeSettingValue(value).constData())
            << s->type << value << readBack;
    };
    auto const same = [&](Setting const* s, QVariant const& value) { add(s, value, value); };
    int const intMax = std::numeric_limits<int>::max();

    // This object is gone by the time the test slot runs. The rows therefore carry the setting's
    // type, not its pointer, and the test looks the setting up again.
    const Settings settings;
    for (Setting const* s : settings.setting_list) {
        switch (s->data_type) {
        case SettingDataType::BOOL:
            same(s, true);
            same(s, false);
            break;
        case SettingDataType::NON_NEGATIVE_INTEGER:
        case SettingDataType::POSITIVE_INTEGER: {
            // The upper bound belongs to the single setting, the lower one to the data type. With
            // a largest of 1000 and a smallest of 1 the rows are 1, 13, 250 and 1000. The loop
            // does not compare with the upper bound, so it relies on bounds of at least 250.
            int const largest = SettingHooks::maximumNumber(s->type);
            int const smallest = SettingHooks::minimumNumber(s->data_type);
            for (int n : {0, 1, 13, 250, largest}) {
                if (n >= smallest)
                    same(s, n);
            }
            // Above a setting's bound the file text reads back as the default.
            if (largest < intMax)
                add(s, intMax, s->default_value);
            break;
        }
        case SettingDataType::INTEGER:
            for (int n : {std::numeric_limits<int>::min(), -1, 0, 1, intMax})
                same(s, n);
            break;
        case SettingDataType::ENCODING:
            // 44 is what the hook stores for an unknown encoding name. Its text is empty, and
            // empty text reads as 44 again, so it survives the trip.
            for (int n = 0; n <= 44; ++n) {
                // The detected byte orders are written as their plain encoding.
                int const back = n == 4 || n == 5 ? 1 : n == 9 || n == 10 ? 6 : n;
                add(s, n, back);
            }
            break;
        case SettingDataType::LINE_ENDING:
            // 2 and 3 are both written as "Unix", which reads back as 1.
            for (int n = 0; n <= 5; ++n)
                add(s, n, n == 2 || n == 3 ? 1 : n);
            break;
        case SettingDataType::PARSING_STANDARD:
            for (int n = 0; n <= 5; ++n)
                same(s, n);
            break;
        case SettingDataType::REFRESH_BEHAVIOR:
            for (int n = 0; n <= 2; ++n)
                same(s, n);
            break;
        case SettingDataType::UUID_TYPE:
            // Higher numbers are left out: 7 is written as "Time-ordered (v7)", and the hook reads
            // that text as 1.
            same(s, 0);
            same(s, 1);
            break;
        case SettingDataType::STRING:
            // Empty text is a real value for these settings and must not turn into the default.
            for (char const* text : {",", "", "\t", " ", "a,b", "\xe2\x80\x96"})
                same(s, QString::fromUtf8(text));
            break;
        case SettingDataType::FILEPATH:
        case SettingDataType::DOMAIN:
            // No empty text here: the hook of the text editor, for one, takes it as a request for
            // the default path.
            for (char const* text : {"/usr/bin/vim", "  ", "example.org", "C:\\Program Files\\x.exe"})
                same(s, QString::fromUtf8(text));
            break;
        case SettingDataType::FONT:
            // Size and weight stay unset because the file text holds the family alone; a font with
            // a size would not come back equal. The last family shows that a missing font is not
            // replaced by another.
            for (char const* family : {"Liberation Sans", "DejaVu Serif", "Not Installed Anywhere"})
                same(s, QVariant::fromValue(QFont(QString::fromUtf8(family), -1, -1, false)));
            break;
        case SettingDataType::THEME:
            for (QString const& name : Theme(QStringLiteral("dark")).getNamesList())
                same(s, QVariant::fromValue(Theme(name)));
            break;
        default:
            // QFAIL also leaves the function, so no further rows are added. DOUBLE and FLOAT have
            // converters but no case here; a setting using one needs its own case first.
            QFAIL("no setting of the table uses this data type");
        }
    }
}

void TestSettingConverters::fileTextReadsBackThroughHook()
{
    QFETCH(SettingType, type);
    QFETCH(QVariant, value);
    QFETCH(QVariant, readBack);

    Settings settings;
    Setting* s = settings.settings_by_type.at(type);
    // Written past the hook, so the file converter meets exactly the number of the row.
    s->value = value;
    const QString text = settings.convertValueToStringForFile(type);
    // Without this reset, a hook that did nothing would leave the old value in place and the
    // comparison would pass.
    s->value = s->default_value;
    s->set_from_text(text);
    COMPARE_SETTING_VALUE(s->value, readBack);
}

// QFont needs a GUI application object, which this macro creates when Qt GUI is linked; the
// guiless variant would not do.
QTEST_MAIN(TestSettingConverters)
#include "tst_settingconverters.moc"
