/*
 * Checks how encoding types are mapped to display texts, codec names, unit sizes and byte orders,
 * and how free text is turned back into a type. A second group checks how a byte-order mark
 * overrides a chosen encoding, first on raw bytes and then through a real file. The tests keep no
 * state between them; those with files make a temporary folder of their own. Several rows and
 * loops rely on the numbers behind EncodingType, so renumbering or adding a type affects them.
 */
#include <QtCore5Compat/QTextCodec>
#include <QtTest/QtTest>

#include "coremetatypes.h"
#include "encodings.h"
#include "testutil.h"

class TestEncodings : public QObject {
    Q_OBJECT

private slots:
    // Parsing ignores case, spaces, dashes and underscores and looks for a known name anywhere in
    // the text, so "Utf_16-LE" and "encoding: koi8-r!" both work.
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<EncodingType>("type");
        QTest::newRow("separators removed") << "Utf_16-LE" << EncodingType::UTF_16LE;
        QTest::newRow("plain utf16") << "UTF16" << EncodingType::UTF_16;
        QTest::newRow("spaced byte order") << "utf-32 be" << EncodingType::UTF_32BE;
        QTest::newRow("utf32le") << "UTF-32LE" << EncodingType::UTF_32LE;
        // ISO 8859-15 begins with the whole name of ISO 8859-1, so the longer name has to be tried
        // first. The same goes for Big5-HKSCS, which contains Big5.
        QTest::newRow("two-digit ISO part first") << "ISO-8859-15" << EncodingType::ISO_8859_15;
        QTest::newRow("iso 8859-1") << "iso 8859-1" << EncodingType::ISO_8859_1;
        QTest::newRow("iso 8859-10") << "ISO 8859-10 (Nordic)" << EncodingType::ISO_8859_10;
        QTest::newRow("hkscs before big5") << "Big5-HKSCS (Chinese)" << EncodingType::BIG5_HKSCS;
        QTest::newRow("big5") << "BIG5" << EncodingType::BIG5;
        QTest::newRow("codec name EUC_KR") << "EUC_KR" << EncodingType::EUC_KR;
        // Codec names are not all accepted as input: CP949 is the codec name of WINDOWS_949, yet
        // it parses as INVALID, while EUC_KR works.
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
        // Keeps the text as it was, to show that neither call changes its argument while removing
        // separators and case.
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
        // Order 0 is little endian, 1 is big endian and 2 means that the type fixes none. The unit
        // is the number of bytes in one code unit.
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
        // Going through text loses the byte order: UTF_16_DETECTED_BE is shown as plain UTF-16 and
        // reads back as UTF_16. Code that still needs the order has to keep the type or the codec
        // name.
        const QString text = Utilities::convertEncodingTypeToString(type);
        QCOMPARE(text, Utilities::convertEncodingTypeToString(plain));
        QCOMPARE(Utilities::convertEncodingStringToType(text), plain);
        QCOMPARE(Utilities::convertEncodingTypeToCodecName(type), codec);
        QCOMPARE(Utilities::numBytesPerChar(type), unit);
        QCOMPARE(Utilities::getEndianness(type), order);
        QCOMPARE(Utilities::numBytesPerChar(plain), unit);
        QCOMPARE(Utilities::getEndianness(plain), 2);
    }

    // A byte-order mark decides both the family and the byte order of a
    // Unicode encoding; the encodings of other character sets keep their
    // bytes as text.
    void byteOrderMarkDecides_data()
    {
        QTest::addColumn<EncodingType>("chosen");
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<EncodingType>("expected");
        // The literal is split after \xBF because a hex escape takes in all hex digits that
        // follow, and the letter a is one. The length is given so that arrays with zero bytes,
        // like those below, don't end at the first zero.
        const QByteArray utf8("\xEF\xBB\xBF"
                              "a,b",
                              6);
        const QByteArray le16("\xFF\xFE"
                              "a\0",
                              4);
        const QByteArray be16("\xFE\xFF\0"
                              "a",
                              4);
        // Begins with FF FE, the whole UTF-16LE mark, so the four-byte mark has to be tested
        // before the two-byte one.
        const QByteArray le32("\xFF\xFE\0\0"
                              "a\0\0\0",
                              8);
        const QByteArray be32("\0\0\xFE\xFF\0\0\0"
                              "a",
                              8);
        const QByteArray plain("a,b\n");
        using E = EncodingType;
        // A chosen type without an open byte order takes the fixed form of the marked family:
        // UTF_8 with FF FE becomes UTF_16LE, not UTF_16_DETECTED_LE.
        QTest::newRow("utf-8, utf-16le mark") << E::UTF_8 << le16 << E::UTF_16LE;
        QTest::newRow("utf-8, utf-16be mark") << E::UTF_8 << be16 << E::UTF_16BE;
        QTest::newRow("utf-8, utf-32le mark") << E::UTF_8 << le32 << E::UTF_32LE;
        QTest::newRow("utf-8, utf-32be mark") << E::UTF_8 << be32 << E::UTF_32BE;
        QTest::newRow("utf-8, utf-8 mark") << E::UTF_8 << utf8 << E::UTF_8;
        QTest::newRow("utf-8, no mark") << E::UTF_8 << plain << E::UTF_8;
        QTest::newRow("utf-16le, utf-8 mark") << E::UTF_16LE << utf8 << E::UTF_8;
        QTest::newRow("utf-16le, utf-16be mark") << E::UTF_16LE << be16 << E::UTF_16BE;
        QTest::newRow("utf-16le, utf-32le mark") << E::UTF_16LE << le32 << E::UTF_32LE;
        QTest::newRow("utf-16be, no mark") << E::UTF_16BE << plain << E::UTF_16BE;
        QTest::newRow("utf-32be, utf-16le mark") << E::UTF_32BE << le16 << E::UTF_16LE;
        // An open byte order stays the detected form of the marked family.
        QTest::newRow("utf-16, utf-16be mark") << E::UTF_16 << be16 << E::UTF_16_DETECTED_BE;
        QTest::newRow("utf-16, utf-32le mark") << E::UTF_16 << le32 << E::UTF_32_DETECTED_LE;
        QTest::newRow("utf-32, utf-16le mark") << E::UTF_32 << le16 << E::UTF_16_DETECTED_LE;
        QTest::newRow("utf-32, utf-8 mark") << E::UTF_32 << utf8 << E::UTF_8;
        QTest::newRow("utf-16, no mark") << E::UTF_16 << plain << E::UTF_16;
        // FF FE alone, or followed by anything but two zero bytes, is UTF-16.
        QTest::newRow("utf-16le mark only") << E::UTF_8 << QByteArray("\xFF\xFE", 2) << E::UTF_16LE;
        // Three bytes are too few for the UTF-32LE mark, so this stays UTF-16LE. The length has to
        // be checked before a fourth byte is looked at.
        QTest::newRow("ff fe 00 then end") << E::UTF_8 << QByteArray("\xFF\xFE\0", 3) << E::UTF_16LE;
        QTest::newRow("00 00 fe then end") << E::UTF_8 << QByteArray("\0\0\xFE", 3) << E::UTF_8;
        QTest::newRow("empty") << E::UTF_16LE << QByteArray() << E::UTF_16LE;
        QTest::newRow("half a utf-8 mark") << E::UTF_16BE << QByteArray("\xEF\xBB", 2) << E::UTF_16BE;
        // The same bytes are ordinary text in a single-byte or legacy encoding.
        QTest::newRow("latin-1 keeps") << E::ISO_8859_1 << le16 << E::ISO_8859_1;
        QTest::newRow("windows-1252 keeps") << E::WINDOWS_1252 << utf8 << E::WINDOWS_1252;
        QTest::newRow("shift-jis keeps") << E::SHIFT_JIS << be16 << E::SHIFT_JIS;
        QTest::newRow("gb 18030 keeps") << E::GB18030 << le32 << E::GB18030;
        QTest::newRow("invalid keeps") << E::INVALID << le16 << E::INVALID;
    }

    void byteOrderMarkDecides()
    {
        QFETCH(EncodingType, chosen);
        QFETCH(QByteArray, head);
        QFETCH(EncodingType, expected);
        QCOMPARE(Utilities::getEncodingFromByteOrderMark(chosen, head), expected);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("data.csv"));
        // The file gets 64 letters x after the head. An x is 0x78 and can't complete a cut-off
        // mark: FF FE 00 78 is still UTF-16LE. The same expected type therefore holds for the
        // bytes and for the file.
        QVERIFY(TestUtil::writeFile(path, head + QByteArray(64, 'x')));
        QCOMPARE(Utilities::getEncodingFromFileByteOrderMark(chosen, path), expected);
    }

    // If no bytes can be read, the chosen type comes back unchanged. That covers a missing file, a
    // folder in place of a file and an empty path; an open type such as UTF_32 stays open.
    void byteOrderMarkOfUnreadableFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString missing = dir.filePath(QStringLiteral("missing.csv"));
        QCOMPARE(Utilities::getEncodingFromFileByteOrderMark(EncodingType::UTF_8, missing), EncodingType::UTF_8);
        QCOMPARE(Utilities::getEncodingFromFileByteOrderMark(EncodingType::UTF_32, missing), EncodingType::UTF_32);
        QCOMPARE(Utilities::getEncodingFromFileByteOrderMark(EncodingType::UTF_16LE, dir.path()),
                 EncodingType::UTF_16LE);
        QCOMPARE(Utilities::getEncodingFromFileByteOrderMark(EncodingType::UTF_16BE, QString()),
                 EncodingType::UTF_16BE);
    }

    // Uses plain numbers because the table also covers values outside the enum. It ties types to
    // their numbers, such as 2 to UTF-16BE and 11 to Latin-1. Values from 44 on and negative ones
    // count as one byte per unit with no order.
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

    // The two lookups fail differently: an unknown type has an empty display text, but its codec
    // name is UTF-8, so a codec can still be looked up.
    void invalidAndOutOfRange()
    {
        for (int value : {44, 45, -1}) {
            auto const type = static_cast<EncodingType>(value);
            QVERIFY(Utilities::convertEncodingTypeToString(type).isEmpty());
            QCOMPARE(Utilities::convertEncodingTypeToCodecName(type), QStringLiteral("UTF-8"));
        }
        QCOMPARE(Utilities::convertEncodingTypeToCodecName(EncodingType::WINDOWS_949), QStringLiteral("CP949"));
    }

    void listAppends()
    {
        QList<QString> list {QStringLiteral("one"), QStringLiteral("two")};
        Utilities::getEncodingStringList(list);
        // Two entries were there before and 40 are added behind them, which makes 42. A new option
        // changes this count and the 40 below.
        QCOMPARE(list.size(), 42);
        QCOMPARE(list.mid(0, 2), (QList<QString> {"one", "two"}));
        QCOMPARE(list.mid(2), Utilities::getEncodingOptions());
        QList<QString> const options = Utilities::getEncodingOptions();
        // A set drops duplicates, so a size of 40 shows that no option appears twice.
        QCOMPARE(QSet<QString>(options.begin(), options.end()).size(), 40);
        // The list shows Big5 directly before Big5-HKSCS, the reverse of the order in which
        // parsing has to try them.
        QVERIFY(options.indexOf("Big5 (Chinese)") + 1 == options.indexOf("Big5-HKSCS (Chinese)"));
    }

    // Depends on the codecs of this Qt installation: a missing codec would make
    // cells of that encoding silently decode as UTF-8.
    void everyCodecNameResolves()
    {
        // Relies on the types being numbered 0 to 43 without gaps, with 44 as the first invalid
        // one. A type added at the end is checked only once this bound is raised.
        for (int value = 0; value < 44; ++value) {
            const QString name = Utilities::convertEncodingTypeToCodecName(static_cast<EncodingType>(value));
            // codecForName returns null for a name it doesn't know; the message then names the
            // codec that is missing.
            QVERIFY2(QTextCodec::codecForName(name.toUtf8()) != nullptr, qPrintable(name));
        }
    }
};

// Makes a main() with a QCoreApplication, so the program runs without a display.
QTEST_GUILESS_MAIN(TestEncodings)
#include "tst_encodings.moc"
