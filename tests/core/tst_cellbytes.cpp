/*
 * Checks the conversions between the bytes a cell holds and text, over the encodings with values 0
 * to 43, and the quoting of cells for CSV. The round trips turn text into UTF-8 bytes, re-encode
 * these in place with a codec, decode them to text, and finally convert them back to UTF-8 to
 * compare with the start. Decoding takes both an encoding type and a codec that may be null, so it
 * is checked with the codec and by type alone. The quoting test puts each text through four
 * functions that have to agree.
 */
#include <QtCore5Compat/QTextCodec>
#include <QtTest/QtTest>

#include "cellbytes.h"
#include "coremetatypes.h"

namespace {

// Copies by the array's length, so zero bytes inside a cell are kept.
std::vector<char> bytes(QByteArray const& array)
{
    return std::vector<char>(array.begin(), array.end());
}

// Null when Qt has no codec of that name, so callers check the result or skip the encoding. Qt
// owns the codec; it is not to be deleted here.
QTextCodec* codecFor(EncodingType type)
{
    return QTextCodec::codecForName(Utilities::convertEncodingTypeToCodecName(type).toUtf8());
}

} // namespace

class TestCellBytes : public QObject {
    Q_OBJECT

private slots:
    void emptyCellIsNull()
    {
        // Goes one value further than the round trips, which stop at 43. The result has to be
        // null, not merely empty, also when the codec given does not match the type.
        for (int value = 0; value <= 44; ++value) {
            auto const type = static_cast<EncodingType>(value);
            QVERIFY(Utilities::charVecToQString({}, type, nullptr).isNull());
            QVERIFY(Utilities::charVecToQString({}, type, codecFor(EncodingType::UTF_16BE)).isNull());
        }
    }

    // Rows where type and codec disagree show which of the two decides: Latin-1 and UTF-8 go by
    // the type whatever codec is given, while plain UTF-16 and UTF-32 follow the codec.
    void decode_data()
    {
        QTest::addColumn<QByteArray>("cell");
        QTest::addColumn<EncodingType>("type");
        QTest::addColumn<QByteArray>("codecName"); // empty: no codec given
        QTest::addColumn<QString>("text");
        QTest::newRow("latin-1 without codec")
            << QByteArray("\x41\xE9") << EncodingType::ISO_8859_1 << QByteArray() << QString::fromUtf8("A\xC3\xA9");
        QTest::newRow("latin-1 ignores codec") << QByteArray("\x41\xE9") << EncodingType::ISO_8859_1
                                               << QByteArray("UTF-16BE") << QString::fromUtf8("A\xC3\xA9");
        QTest::newRow("utf-8 ignores codec") << QByteArray("\xC3\xA9") << EncodingType::UTF_8
                                             << QByteArray("Windows-1252") << QString::fromUtf8("\xC3\xA9");
        QTest::newRow("windows-1252 by name")
            << QByteArray("\x80") << EncodingType::WINDOWS_1252 << QByteArray() << QString::fromUtf8("\xE2\x82\xAC");
        // The length is given because the literal holds zero bytes, at the first of which
        // QByteArray would otherwise stop. The pairs 41 00 and E9 00 read as U+0041 and U+00E9.
        QTest::newRow("utf-16le by name")
            << QByteArray("A\0\xE9\0", 4) << EncodingType::UTF_16LE << QByteArray() << QString::fromUtf8("A\xC3\xA9");
        QTest::newRow("detected BE by name")
            << QByteArray("\0A\0B", 4) << EncodingType::UTF_16_DETECTED_BE << QByteArray() << QStringLiteral("AB");
        // Read as big-endian, 00 41 00 42 is "AB"; the other byte order would give U+4100 and
        // U+4200.
        QTest::newRow("given codec decides byte order")
            << QByteArray("\0A\0B", 4) << EncodingType::UTF_16 << QByteArray("UTF-16BE") << QStringLiteral("AB");
        QTest::newRow("invalid falls back to utf-8")
            << QByteArray("\xC3\xA9") << EncodingType::INVALID << QByteArray() << QString::fromUtf8("\xC3\xA9");
        QTest::newRow("zero byte inside utf-8")
            << QByteArray("a\0b", 3) << EncodingType::UTF_8 << QByteArray() << QStringView(u"a\0b", 3).toString();
        // Three units of four bytes each. The middle one is the character U+0000, which must not
        // end the text.
        QTest::newRow("zero unit inside utf-32le") << QByteArray("a\0\0\0\0\0\0\0b\0\0\0", 12) << EncodingType::UTF_32LE
                                                   << QByteArray() << QStringView(u"a\0b", 3).toString();
        // A UTF-32 unit that is no character is one replacement character.
        QTest::newRow("utf-32le unit above U+10FFFF")
            << QByteArray("a\0\0\0\x41\xFF\xFF\xFF", 8) << EncodingType::UTF_32LE << QByteArray()
            << QStringLiteral("a\uFFFD");
        // The units are 0000D800, a surrogate, then 00110000, one above the highest code point,
        // and 00000062, the letter b. Each bad unit becomes one replacement character and decoding
        // goes on after it.
        QTest::newRow("utf-32 surrogate unit, given BE codec")
            << QByteArray("\0\0\xD8\0\0\x11\0\0\0\0\0b", 12) << EncodingType::UTF_32 << QByteArray("UTF-32BE")
            << QStringLiteral("\uFFFD\uFFFDb");
    }

    void decode()
    {
        QFETCH(QByteArray, cell);
        QFETCH(EncodingType, type);
        QFETCH(QByteArray, codecName);
        QFETCH(QString, text);
        QTextCodec* codec = codecName.isEmpty() ? nullptr : QTextCodec::codecForName(codecName);
        // A codec name unknown to Qt would give null, and the row would then quietly test decoding
        // by type instead.
        QVERIFY(codecName.isEmpty() || codec);
        const std::vector<char> vec = bytes(cell);
        QCOMPARE(Utilities::charVecToQString(vec, type, codec), text);
        QCOMPARE(vec, bytes(cell)); // decoding never changes the cell
    }

    // Text to cell bytes and back, for every encoding, on text of its own
    // repertoire; and no byte-order mark is put in front of a cell.
    void roundTrip_data()
    {
        QTest::addColumn<EncodingType>("type");
        QTest::addColumn<QString>("sample");
        // Has characters of one, two, three and four bytes in UTF-8. The last, U+1D11E, also takes
        // a surrogate pair in UTF-16.
        char const* unicode = "Ab, \xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD\xF0\x9D\x84\x9E";
        // Indexed by the numeric value of EncodingType, so the entries have to stay in the order
        // of that enumeration. Values 0 to 10 share the Unicode sample; the others have text their
        // own character set can hold.
        char const* samples[44] = {
            unicode,
            unicode,
            unicode,
            unicode,
            unicode,
            unicode, // 0-5
            unicode,
            unicode,
            unicode,
            unicode,
            unicode,                        // 6-10
            "caf\xC3\xA9",                  // ISO 8859-1
            "\xC5\x99\x65\x70\x61",         // -2 ř
            "\xC4\x9D",                     // -3 ĝ
            "\xC4\x85",                     // -4 ą
            "\xD0\x96\xD0\xB8",             // -5 Жи
            "\xD8\xB4",                     // -6 ش
            "\xCE\xA9\xCE\xB1",             // -7 Ωα
            "\xD7\xA9",                     // -8 ש
            "\xC5\x9F",                     // -9 ş
            "\xC5\x8B",                     // -10 ŋ
            "\xC4\x85",                     // -13 ą
            "\xC5\xB5",                     // -14 ŵ
            "\xE2\x82\xAC",                 // -15 €
            "\xC8\x99",                     // -16 ș
            "\xC5\x99",                     // 1250 ř
            "\xD0\x96",                     // 1251 Ж
            "\xE2\x82\xAC\xC3\xA9",         // 1252 €é
            "\xCE\xA9",                     // 1253 Ω
            "\xC5\x9F",                     // 1254 ş
            "\xD7\xA9",                     // 1255 ש
            "\xD8\xB4",                     // 1256 ش
            "\xC4\x85",                     // 1257 ą
            "\xC4\x91",                     // 1258 đ
            "\xED\x95\x9C\xEA\xB8\x80",     // 949 한글
            "\xED\x95\x9C\xEA\xB8\x80",     // EUC-KR 한글
            "\xE6\x97\xA5\xE6\x9C\xAC",     // EUC-JP 日本
            "\xE6\x97\xA5\xE6\x9C\xAC",     // ISO 2022-JP 日本
            "\xE6\x97\xA5\xE6\x9C\xAC",     // Shift-JIS 日本
            "\xE4\xB8\xAD\xE6\x96\x87",     // Big5-HKSCS 中文
            "\xE4\xB8\xAD\xE6\x96\x87",     // Big5 中文
            "\xE4\xB8\xAD\xF0\x9D\x84\x9E", // GB 18030 中𝄞
            "\xD1\x97",                     // KOI8-U ї
            "\xD0\x96",                     // KOI8-R Ж
        };
        for (int value = 0; value < 44; ++value) {
            auto const type = static_cast<EncodingType>(value);
            // The prefix puts plain ASCII, with a possible delimiter, in front of each sample.
            QTest::addRow("%s", qPrintable(Utilities::convertEncodingTypeToCodecName(type)))
                << type << QStringLiteral("x;") + QString::fromUtf8(samples[value]);
        }
    }

    void roundTrip()
    {
        QFETCH(EncodingType, type);
        QFETCH(QString, sample);
        QTextCodec* codec = codecFor(type);
        QVERIFY(codec);
        // A character the codec lacks would be replaced on encoding, and the round trip would fail
        // because of the sample rather than the conversion.
        QVERIFY(codec->canEncode(sample));

        // Kept unchanged as the reference for the way back, since the conversions below rewrite
        // the cell in place.
        const std::vector<char> utf8 = Utilities::qStringToCharVec(sample);
        std::vector<char> cell = utf8;
        Utilities::convertUtf8ToEncoding(cell, codec);
        QCOMPARE(Utilities::charVecToQString(cell, type, codec), sample);
        // With no codec given, the type alone has to lead to the same text.
        QCOMPARE(Utilities::charVecToQString(cell, type, nullptr), sample);

        // A byte-order mark would make the cell one unit too long. The Unicode sample with its
        // prefix has 10 characters, of which one is a surrogate pair: 11 units or 22 bytes in
        // UTF-16, and 40 bytes in UTF-32. That is why the first case counts QString units and the
        // second counts code points.
        int const unit = Utilities::numBytesPerChar(type);
        if (unit == 2)
            QCOMPARE(cell.size(), std::size_t(sample.size()) * 2);
        else if (unit == 4)
            QCOMPARE(cell.size(), std::size_t(sample.toUcs4().size()) * 4);

        Utilities::convertEncodingToUtf8(cell, codec);
        QCOMPARE(cell, utf8);
    }

    // A cell may begin with U+FEFF (a quoted cell at the start of a file, or
    // typed text): decoding and re-encoding keep it as a character rather
    // than taking it for a byte-order mark.
    void leadingMarkCharacterKept_data()
    {
        QTest::addColumn<EncodingType>("type");
        QTest::addColumn<QString>("sample");
        QString const mark(QChar(0xFEFF));
        for (int value = 0; value < 44; ++value) {
            auto const type = static_cast<EncodingType>(value);
            QTextCodec* codec = codecFor(type);
            // Encodings that cannot express U+FEFF have nothing to keep and get no rows.
            if (!codec || !codec->canEncode(mark))
                continue;
            QByteArray const name = Utilities::convertEncodingTypeToCodecName(type).toUtf8();
            // The mark alone would turn into an empty cell if it were dropped. With two marks, a
            // decoder that drops just the first one is caught as well.
            QTest::addRow("%s, mark alone", name.constData()) << type << mark;
            QTest::addRow("%s, mark and text", name.constData()) << type << mark + QStringLiteral("ab");
            QTest::addRow("%s, two marks", name.constData()) << type << mark + mark + QStringLiteral("c");
        }
    }

    void leadingMarkCharacterKept()
    {
        QFETCH(EncodingType, type);
        QFETCH(QString, sample);
        QTextCodec* codec = codecFor(type);

        std::vector<char> const utf8 = Utilities::qStringToCharVec(sample);
        // In UTF-8 the mark is the bytes EF BB BF, so this checks that plain UTF-8 decoding keeps
        // them as a character too.
        QCOMPARE(Utilities::charVecToQString(utf8, EncodingType::UTF_8, nullptr), sample);
        std::vector<char> cell = utf8;
        Utilities::convertUtf8ToEncoding(cell, codec);
        QCOMPARE(Utilities::charVecToQString(cell, type, codec), sample);
        QCOMPARE(Utilities::charVecToQString(cell, type, nullptr), sample);
        // The way back has its own decoding step, which could also lose the mark; comparing the
        // bytes shows that it does not.
        Utilities::convertEncodingToUtf8(cell, codec);
        QCOMPARE(cell, utf8);
    }

    void reencodeEdges()
    {
        QTextCodec* codec = codecFor(EncodingType::UTF_16LE);
        // An empty cell stays empty in both directions, even with a UTF-16 codec, where a
        // byte-order mark would add two bytes.
        std::vector<char> empty;
        Utilities::convertEncodingToUtf8(empty, codec);
        QVERIFY(empty.empty());
        Utilities::convertUtf8ToEncoding(empty, codec);
        QVERIFY(empty.empty());

        std::vector<char> cell = bytes("ab");
        // A null codec means no conversion: the bytes stay as they are, in both directions.
        Utilities::convertUtf8ToEncoding(cell, nullptr);
        QCOMPARE(cell, bytes("ab"));
        Utilities::convertEncodingToUtf8(cell, nullptr);
        QCOMPARE(cell, bytes("ab"));
    }

    void byteCopies()
    {
        // The length of 4 takes in the zero byte at the end, so a copy that stopped at a zero or
        // trimmed the last one would fail.
        const QByteArray array("a\0b\0", 4);
        const std::vector<char> vec = Utilities::qByteArrayToCharVec(array);
        QCOMPARE(vec.size(), std::size_t(4));
        QCOMPARE(vec, bytes(array));
        QCOMPARE(Utilities::charVecToQByteArray(vec), array);
        QVERIFY(Utilities::charVecToQByteArray({}).isEmpty());
        // Text always becomes UTF-8 here, whatever the table's encoding: one character gives two
        // bytes. Another encoding takes the separate re-encoding step.
        QCOMPARE(Utilities::qStringToCharVec(QString::fromUtf8("\xC3\xA9")), bytes("\xC3\xA9"));
    }

    // Both rules; a cell holding a line break is quoted by both, because the
    // paste parser ends a record at CR, LF and the record separator.
    void quoting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("comma") << "a,b"
                               << "\"a,b\"";
        QTest::newRow("quote") << "x\"y"
                               << "\"x\"\"y\"";
        // One quote becomes four: the opening quote, the doubled one and the closing quote.
        QTest::newRow("lone quote") << "\""
                                    << "\"\"\"\"";
        QTest::newRow("quote after comma") << ",\""
                                           << "\",\"\"\"";
        QTest::newRow("letters") << "abc"
                                 << "abc";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("line feed") << "a\nb"
                                   << "\"a\nb\"";
        QTest::newRow("carriage return") << "a\rb"
                                         << "\"a\rb\"";
        // The literal is split because a hexadecimal escape takes in every hex digit that follows,
        // and the letter b is one.
        QTest::newRow("record separator") << QStringLiteral("a\x1E"
                                                            "b")
                                          << QStringLiteral("\"a\x1E"
                                                            "b\"");
        // The delimiter that calls for quotes is the comma; a tab or a semicolon leaves the cell
        // as it is.
        QTest::newRow("tab and semicolon") << "a\tb;c"
                                           << "a\tb;c";
        // Here quotes stand next to characters of two bytes in UTF-8, so a byte-wise version has
        // to double the quotes without splitting a character.
        QTest::newRow("quotes around non-ASCII") << QStringLiteral("\"é\"ü") << QStringLiteral("\"\"\"é\"\"ü\"");
    }

    // Runs the same text through two functions that change a string in place, one that appends
    // UTF-8 bytes and one that returns a new string.
    void quoting()
    {
        QFETCH(QString, text);
        QFETCH(QString, quoted);

        QString a = text;
        Utilities::convertCellValueRawToQuotes(a);
        QCOMPARE(a, quoted);

        // The buffer starts with some text to show that the function appends and leaves earlier
        // cells alone.
        QByteArray bytes("kept:");
        Utilities::appendCellValueRawQuoted(bytes, text.toUtf8());
        QCOMPARE(QString::fromUtf8(bytes), QStringLiteral("kept:") + quoted);

        QString b = text;
        Utilities::convertStringToCsvCellByRef(b);
        QCOMPARE(b, quoted);

        // The returning version must not alter its argument, so the text is compared with a copy
        // afterwards.
        const QString original = text;
        QCOMPARE(Utilities::convertStringToCsvCell(text), quoted);
        QCOMPARE(text, original);
    }
};

QTEST_GUILESS_MAIN(TestCellBytes)
#include "tst_cellbytes.moc"
