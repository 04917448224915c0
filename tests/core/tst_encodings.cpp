#include <QtTest/QtTest>
#include <QtCore5Compat/QTextCodec>

#include "encodings.h"

Q_DECLARE_METATYPE(EncodingType)

class TestEncodings : public QObject {
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<EncodingType>("type");
        QTest::newRow("separators removed") << "Utf_16-LE" << EncodingType::UTF_16LE;
        QTest::newRow("plain utf16") << "UTF16" << EncodingType::UTF_16;
        QTest::newRow("spaced byte order") << "utf-32 be" << EncodingType::UTF_32BE;
        QTest::newRow("utf32le") << "UTF-32LE" << EncodingType::UTF_32LE;
        QTest::newRow("two-digit ISO part first") << "ISO-8859-15" << EncodingType::ISO_8859_15;
        QTest::newRow("iso 8859-1") << "iso 8859-1" << EncodingType::ISO_8859_1;
        QTest::newRow("iso 8859-10") << "ISO 8859-10 (Nordic)" << EncodingType::ISO_8859_10;
        QTest::newRow("hkscs before big5") << "Big5-HKSCS (Chinese)" << EncodingType::BIG5_HKSCS;
        QTest::newRow("big5") << "BIG5" << EncodingType::BIG5;
        QTest::newRow("codec name EUC_KR") << "EUC_KR" << EncodingType::EUC_KR;
        QTest::newRow("codec name CP949") << "CP949" << EncodingType::INVALID;
        QTest::newRow("windows-949") << "Windows-949" << EncodingType::WINDOWS_949;
        QTest::newRow("first key wins") << "utf8 or utf16" << EncodingType::UTF_8;
        QTest::newRow("substring") << "encoding: koi8-r!" << EncodingType::KOI8_R;
        QTest::newRow("empty") << "" << EncodingType::INVALID;
        QTest::newRow("nonsense") << "latin" << EncodingType::INVALID;
        QTest::newRow("greek label") << "ISO 8859-7 (Latin/Greek)" << EncodingType::ISO_8859_7;
        QTest::newRow("detected BE shows plain") << "UTF-16" << EncodingType::UTF_16;
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(EncodingType, type);
        const QString original = text;
        QCOMPARE(Utilities::convertEncodingStringToType(text), type);
        QCOMPARE(Utilities::encodingValid(text), type != EncodingType::INVALID);
        QCOMPARE(text, original);
    }

    // The byte orders found in files show as the plain encoding, so written as
    // text they read back as plain UTF-16 or UTF-32, while their codec names keep
    // the byte order.
    void byteOrderVariants_data()
    {
        QTest::addColumn<EncodingType>("type");
        QTest::addColumn<EncodingType>("plain");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("order");
        QTest::newRow("16 BE") << EncodingType::UTF_16_DETECTED_BE << EncodingType::UTF_16 << "UTF-16BE" << 2 << 1;
        QTest::newRow("16 LE") << EncodingType::UTF_16_DETECTED_LE << EncodingType::UTF_16 << "UTF-16LE" << 2 << 0;
        QTest::newRow("32 BE") << EncodingType::UTF_32_DETECTED_BE << EncodingType::UTF_32 << "UTF-32BE" << 4 << 1;
        QTest::newRow("32 LE") << EncodingType::UTF_32_DETECTED_LE << EncodingType::UTF_32 << "UTF-32LE" << 4 << 0;
    }

    void byteOrderVariants()
    {
        QFETCH(EncodingType, type);
        QFETCH(EncodingType, plain);
        QFETCH(QString, codec);
        QFETCH(int, unit);
        QFETCH(int, order);
        const QString text = Utilities::convertEncodingTypeToString(type);
        QCOMPARE(text, Utilities::convertEncodingTypeToString(plain));
        QCOMPARE(Utilities::convertEncodingStringToType(text), plain);
        QCOMPARE(Utilities::convertEncodingTypeToCodecName(type), codec);
        QCOMPARE(Utilities::numBytesPerChar(type), unit);
        QCOMPARE(Utilities::getEndianness(type), order);
        QCOMPARE(Utilities::numBytesPerChar(plain), unit);
        QCOMPARE(Utilities::getEndianness(plain), 2);
    }

    void layout_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("order");
        QTest::newRow("UTF-8") << 0 << 1 << 2;
        QTest::newRow("UTF-16BE") << 2 << 2 << 1;
        QTest::newRow("UTF-16LE") << 3 << 2 << 0;
        QTest::newRow("UTF-32LE") << 7 << 4 << 0;
        QTest::newRow("UTF-32BE") << 8 << 4 << 1;
        QTest::newRow("Latin-1") << 11 << 1 << 2;
        QTest::newRow("multi-byte Asian") << 41 << 1 << 2;
        QTest::newRow("invalid") << 44 << 1 << 2;
        QTest::newRow("beyond") << 99 << 1 << 2;
        QTest::newRow("negative") << -3 << 1 << 2;
    }

    void layout()
    {
        QFETCH(int, value);
        QFETCH(int, unit);
        QFETCH(int, order);
        QCOMPARE(Utilities::numBytesPerChar(static_cast<EncodingType>(value)), unit);
        QCOMPARE(Utilities::getEndianness(static_cast<EncodingType>(value)), order);
    }

    void invalidAndOutOfRange()
    {
        for (int value : {44, 45, -1}) {
            const auto type = static_cast<EncodingType>(value);
            QVERIFY(Utilities::convertEncodingTypeToString(type).isEmpty());
            QCOMPARE(Utilities::convertEncodingTypeToCodecName(type), QStringLiteral("UTF-8"));
        }
        QCOMPARE(Utilities::convertEncodingTypeToCodecName(EncodingType::WINDOWS_949), QStringLiteral("CP949"));
    }

    void listAppends()
    {
        QList<QString> list{QStringLiteral("one"), QStringLiteral("two")};
        Utilities::getEncodingStringList(list);
        QCOMPARE(list.size(), 42);
        QCOMPARE(list.mid(0, 2), (QList<QString>{"one", "two"}));
        QCOMPARE(list.mid(2), Utilities::getEncodingOptions());
        const QList<QString> options = Utilities::getEncodingOptions();
        QCOMPARE(QSet<QString>(options.begin(), options.end()).size(), 40);
        QVERIFY(options.indexOf("Big5 (Chinese)") + 1 == options.indexOf("Big5-HKSCS (Chinese)"));
    }

    // Depends on the codecs of this Qt installation: a missing codec would make
    // cells of that encoding silently decode as UTF-8.
    void everyCodecNameResolves()
    {
        for (int value = 0; value < 44; ++value) {
            const QString name = Utilities::convertEncodingTypeToCodecName(static_cast<EncodingType>(value));
            QVERIFY2(QTextCodec::codecForName(name.toUtf8()) != nullptr, qPrintable(name));
        }
    }
};

QTEST_GUILESS_MAIN(TestEncodings)
#include "tst_encodings.moc"
