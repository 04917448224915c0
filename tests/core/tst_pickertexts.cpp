/*
 * Checks that option texts and the enum values behind them convert both ways without loss. Qt Test
 * runs a slot whose name ends in _data first, then its partner once per row added. roundTrip_data
 * puts several enum types into one table, and the kind column tells roundTrip which converters to
 * call; delimiters have their own table because both sides are strings there. The last two slots
 * check list entries that stand for a request rather than a value, and lists of host names.
 */
#include <QtTest/QtTest>

#include "encodings.h"
#include "enumtexts.h"
#include "fileformats.h"

// Every text a picker or prompt offers must read back as the value it names,
// and that value must show as the same text again.
class TestPickerTexts : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");

        // Picker order of the encodings: Big5 (40) before Big5-HKSCS (39).
        QList<int> encodings {0, 1, 2, 3, 6, 7, 8};
        // The finished list has 40 values: the seven above, 28 from 11 to 38, and five more.
        // Option i must convert to entry i, so a new encoding needs its value at the matching
        // position here.
        for (int v = 11; v <= 38; ++v)
            encodings << v;
        encodings << 40 << 39 << 41 << 42 << 43;
        QList<QString> const encoding_texts = Utilities::getEncodingOptions();
        // A failed QCOMPARE returns from the function, so the loop below cannot index past the
        // shorter list.
        QCOMPARE(encoding_texts.size(), encodings.size());
        for (int i = 0; i < encodings.size(); ++i)
            QTest::addRow("encoding %s", qPrintable(encoding_texts[i]))
                << "encoding" << encoding_texts[i] << encodings[i];

        QList<QString> const line_endings = Utilities::getLineEndingOptions(false);
        QCOMPARE(line_endings.size(), 3);
        // The third option has value 4, not 2, so a line ending's position cannot serve as its
        // value.
        int const line_ending_values[] = {0, 1, 4};
        for (int i = 0; i < 3; ++i)
            QTest::addRow("line ending %s", qPrintable(line_endings[i]))
                << "line ending" << line_endings[i] << line_ending_values[i];
        // The short texts that files and settings store.
        QTest::newRow("line ending Windows") << "line ending short"
                                             << "Windows" << 0;
        QTest::newRow("line ending Unix") << "line ending short"
                                          << "Unix" << 1;
        QTest::newRow("line ending RS") << "line ending short"
                                        << "Record Separator" << 4;

        QList<QString> const standards = Utilities::getParsingStandardOptions();
        QCOMPARE(standards.size(), 5);
        // Here the position is the value: the third standard must convert to 2, so reordering the
        // options fails these rows.
        for (int i = 0; i < standards.size(); ++i)
            QTest::addRow("standard %s", qPrintable(standards[i])) << "standard" << standards[i] << i;

        QTest::newRow("refresh") << "refresh"
                                 << "Refresh" << 0;
        QTest::newRow("ask") << "refresh"
                             << "Ask" << 1;
        QTest::newRow("ignore") << "refresh"
                                << "Ignore" << 2;
        QTest::newRow("refresh lower") << "refresh lower"
                                       << "refresh" << 0;
        QTest::newRow("ask lower") << "refresh lower"
                                   << "ask" << 1;
        QTest::newRow("ignore lower") << "refresh lower"
                                      << "ignore" << 2;

        QTest::newRow("true") << "bool"
                              << "true" << 1;
        QTest::newRow("false") << "bool"
                               << "false" << 0;
    }

    void roundTrip()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(int, value);

        if (kind == "encoding") {
            auto const type = static_cast<EncodingType>(value);
            QCOMPARE(Utilities::convertEncodingStringToType(text), type);
            QVERIFY(Utilities::encodingValid(text));
            QCOMPARE(Utilities::convertEncodingTypeToString(type), text);
        } else if (kind == "line ending") {
            auto const type = static_cast<LineEndingType>(value);
            QCOMPARE(Utilities::convertLineEndingStringToType(text), type);
            QVERIFY(Utilities::lineEndingValid(text));
            QCOMPARE(Utilities::convertLineEndingTypeToLongString(type), text);
        } else if (kind == "line ending short") {
            auto const type = static_cast<LineEndingType>(value);
            QCOMPARE(Utilities::convertLineEndingStringToType(text), type);
            // Long and short texts share one parser; they differ in the function that writes them.
            QCOMPARE(Utilities::convertLineEndingTypeToShortString(type, false), text);
        } else if (kind == "standard") {
            auto const standard = static_cast<ParsingStandard>(value);
            QCOMPARE(Utilities::convertParsingStringToStandard(text), standard);
            QVERIFY(Utilities::parsingStandardValid(text));
            QCOMPARE(Utilities::convertParsingStandardToString(standard), text);
        } else if (kind == "refresh" || kind == "refresh lower") {
            auto const behavior = static_cast<RefreshBehavior>(value);
            QCOMPARE(Utilities::convertRefreshBehaviorStringToType(text), behavior);
            // The flag selects the lower-case text, so value 0 must give "refresh" with it and
            // "Refresh" without.
            QCOMPARE(Utilities::convertRefreshBehaviorTypeToString(behavior, kind == "refresh lower"), text);
        } else if (kind == "bool") {
            // The second argument is the opposite of the expected result, so a function that
            // merely returned it would fail: "true" is passed with false and must give true.
            QCOMPARE(Utilities::convertStringToBool(text, !value), bool(value));
        } else {
            // A mistyped kind in the table fails here instead of passing with nothing compared.
            QFAIL("unknown kind");
        }
    }

    void delimiters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("actual");

        QList<QString> const options = Utilities::getDelimiterOptions(false);
        QList<QString> const actual {",", "\t", ";", "|", " ", QString(QChar(0x1F)), QString()};
        QCOMPARE(options.size(), actual.size());
        for (int i = 0; i < options.size(); ++i)
            QTest::addRow("%s", qPrintable(options[i])) << options[i] << actual[i];
    }

    // A delimiter reads back from its short readable text and from the user
    // string that the extension preferences file stores.
    void delimiters()
    {
        QFETCH(QString, text);
        QFETCH(QString, actual);
        QCOMPARE(Utilities::convertDelimiterFromShortReadableToActual(text), actual);
        QCOMPARE(Utilities::convertDelimiterFromActualToShortReadable(actual), text);
        QVERIFY(Utilities::delimiterValid(text));

        // The user string may differ from the short text; what counts is that the same reader
        // turns both into the same delimiter.
        const QString user = Utilities::convertDelimiterToUserString(actual);
        QVERIFY(Utilities::delimiterValid(user));
        QCOMPARE(Utilities::convertDelimiterFromShortReadableToActual(user), actual);
    }

    void autoAndPlatformAreRequests()
    {
        QList<QString> const delimiters = Utilities::getDelimiterOptions(true);
        QCOMPARE(delimiters.first(), QStringLiteral("(auto)"));
        QCOMPARE(delimiters.mid(1), Utilities::getDelimiterOptions(false));
        QString out = QStringLiteral("kept");
        // The call reports success yet leaves out alone, so a true result does not prove that out
        // was written.
        QVERIFY(Utilities::convertDelimiterFromShortReadableToActual(QStringLiteral("(auto)"), out));
        QCOMPARE(out, QStringLiteral("kept"));

        QList<QString> const endings = Utilities::getLineEndingOptions(true);
        QCOMPARE(endings.first(), QStringLiteral("(platform)"));
        QCOMPARE(endings.mid(1), Utilities::getLineEndingOptions(false));
        // "(platform)" is offered in the list but converts to no line ending, so it has to be
        // resolved before conversion.
        QCOMPARE(Utilities::convertLineEndingStringToType(endings.first()), LineEndingType::INVALID);
    }

    void webServices()
    {
        QList<QString> const search = Utilities::getSearchEngineOptions();
        QList<QString> const maps = Utilities::getOnlineMapOptions();
        QCOMPARE(search.size(), 4);
        QCOMPARE(maps, search.mid(0, 3));
        for (QString const& host : search) {
            QVERIFY2(!host.contains('/') && !host.contains(':') && host.contains('.'), qPrintable(host));
            // QUrl lower-cases a host while parsing, so an entry with capital letters would fail
            // here.
            QCOMPARE(QUrl(QStringLiteral("https://") + host).host(), host);
        }
    }
};

// The moc include that follows is needed because a Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestPickerTexts)
#include "tst_pickertexts.moc"
