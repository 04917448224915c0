/*
 * Pins how delimiters, line endings, parsing standards and per-extension settings are converted
 * between readable text and actual values, and how a delimiter is guessed from a file's content.
 * Each data slot fills a table, and the slot of the same name runs once per row. The detection
 * tests write their bytes to a fresh temporary directory and pass the path to the guesser, which
 * falls back to a comma. The ExtensionData test at the end ties the parts together, since its
 * check covers delimiters, line ending, encoding and parsing standard in one row.
 */
#include <QtTest/QtTest>

#include <QtCore5Compat/QTextCodec>

#include "coremetatypes.h"
#include "encodings.h"
#include "extensiondata.h"
#include "fileformats.h"
#include "testutil.h"

namespace {
// Character 0x1F, built from its code because it cannot be seen when typed into the tables below.
const QString us(QChar(0x1F));

// The text in the encoding, after the byte-order mark of its codec when mark
// is set.
QByteArray encodedText(QString const& text, EncodingType encoding, bool mark)
{
    // Codecs belong to Qt, so the pointer is not deleted. codecForName returns null for a name it
    // does not know, so the encoding passed in must have a codec.
    QTextCodec* codec = QTextCodec::codecForName(Utilities::convertEncodingTypeToCodecName(encoding).toUtf8());
    // IgnoreHeader stops the Unicode codecs from writing a byte-order mark, and DefaultConversion
    // lets them write it. Encodings that have no mark, such as Shift-JIS, come out the same either
    // way.
    QTextCodec::ConverterState state(mark ? QTextCodec::DefaultConversion : QTextCodec::IgnoreHeader);
    return codec->fromUnicode(text.constData(), int(text.size()), &state);
}
} // namespace

class TestFileFormats : public QObject {
    Q_OBJECT

private slots:
    void shortReadableToActual_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("actual");
        QTest::newRow("padded tab") << "  tab  "
                                    << "\t";
        QTest::newRow("escaped tab") << "\\T"
                                     << "\t";
        QTest::newRow("tab character") << "\t"
                                       << "\t";
        // Trimming would leave nothing here, and an empty text means no delimiter, so a lone space
        // has to come back unchanged.
        QTest::newRow("single space kept") << " "
                                           << " ";
        QTest::newRow("escaped space") << "\\s"
                                       << " ";
        QTest::newRow("SPACE") << "SPACE"
                               << " ";
        QTest::newRow("unit separator") << "Unit Separator" << us;
        QTest::newRow("None") << "None"
                              << "";
        QTest::newRow("(none)") << "(none)"
                                << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("two colons") << "::"
                                    << "::";
        // Padding goes but capitals stay, so any case folding is for matching names and must not
        // reach the result.
        QTest::newRow("own case kept") << " Ab "
                                       << "Ab";
        QTest::newRow("semicolon") << ";"
                                   << ";";
        QTest::newRow("not a name") << "tabs"
                                    << "tabs";
        // There is no character for this name: the form that returns a string gives an empty one,
        // and the form with an output argument leaves that argument alone, as checked below.
        QTest::newRow("auto gives empty") << "(AUTO)"
                                          << "";
    }

    void shortReadableToActual()
    {
        QFETCH(QString, text);
        QFETCH(QString, actual);
        QCOMPARE(Utilities::convertDelimiterFromShortReadableToActual(text), actual);
        // A marker that tells "left untouched" from "set to empty". For "(AUTO)" it must survive
        // although the call returns true; for "None" it must become empty.
        QString out = QStringLiteral("previous");
        QVERIFY(Utilities::convertDelimiterFromShortReadableToActual(text, out));
        QCOMPARE(out, text.trimmed().toLower() == "(auto)" ? QStringLiteral("previous") : actual);
    }

    void readableForms_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("shortForm");
        QTest::addColumn<QString>("longForm");
        QTest::newRow("none") << ""
                              << "(none)"
                              << "(none)";
        QTest::newRow("space") << " "
                               << "space"
                               << "space";
        QTest::newRow("tab") << "\t"
                             << "tab"
                             << "tab";
        // The long form puts the character in brackets after its name for comma, semi-colon and
        // backslash. A delimiter without a name, such as the caret, reads the same in both forms.
        QTest::newRow("comma") << ","
                               << ","
                               << "comma (,)";
        QTest::newRow("semicolon") << ";"
                                   << ";"
                                   << "semi-colon (;)";
        QTest::newRow("backslash") << "\\"
                                   << "\\"
                                   << "back slash (\\)";
        QTest::newRow("unit separator") << us << "Unit Separator"
                                        << "Unit Separator";
        QTest::newRow("caret") << "^"
                               << "^"
                               << "^";
        QTest::newRow("several characters") << "::"
                                            << "::"
                                            << "::";
    }

    void readableForms()
    {
        QFETCH(QString, actual);
        QFETCH(QString, shortForm);
        QFETCH(QString, longForm);
        QCOMPARE(Utilities::convertDelimiterFromActualToShortReadable(actual), shortForm);
        QCOMPARE(Utilities::convertDelimiterFromActualToLongReadable(actual), longForm);
        QString out;
        QVERIFY(Utilities::convertDelimiterFromActualToLongReadable(actual, out));
        QCOMPARE(out, longForm);
    }

    void userString_data()
    {
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QString>("user");
        QTest::newRow("escaped tab") << "\\t"
                                     << "tab";
        QTest::newRow("tab") << "\t"
                             << "tab";
        QTest::newRow("escaped space") << "\\s"
                                       << "space";
        QTest::newRow("space") << " "
                               << "space";
        // A lone quote is shown as a comma, so this conversion can change the delimiter and not
        // just its spelling.
        QTest::newRow("lone quote is comma") << "\""
                                             << ",";
        QTest::newRow("unit separator named") << us << "Unit Separator";
        QTest::newRow("empty") << ""
                               << "(none)";
        QTest::newRow("case kept") << "Tab"
                                   << "Tab";
        // Text that matches no special case passes through exactly, padding included, while
        // convertDelimiterFromShortReadableToActual would trim it to ";".
        QTest::newRow("not trimmed") << " ; "
                                     << " ; ";
    }

    void userString()
    {
        QFETCH(QString, delimiter);
        QFETCH(QString, user);
        QCOMPARE(Utilities::convertDelimiterToUserString(delimiter), user);
    }

    void delimiterValid_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("empty") << "" << false;
        // Length matters for blank text: one space or one tab is a delimiter, but a longer run of
        // blanks is refused.
        QTest::newRow("three spaces") << "   " << false;
        QTest::newRow("space and tab") << " \t" << false;
        QTest::newRow("single space") << " " << true;
        QTest::newRow("single tab") << "\t" << true;
        QTest::newRow("(none)") << "(none)" << true;
        QTest::newRow("letter") << "x" << true;
        QTest::newRow("unit separator") << us << true;
    }

    void delimiterValid()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(Utilities::delimiterValid(text), valid);
    }

    void extensionDefaults_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("delimiter");
        QTest::newRow("csv") << "csv"
                             << ",";
        QTest::newRow("tsv") << "tsv"
                             << "\t";
        QTest::newRow("tab") << "tab"
                             << "\t";
        QTest::newRow("dsv") << "dsv"
                             << ";";
        QTest::newRow("psv") << "psv"
                             << "|";
        QTest::newRow("txt") << "txt"
                             << ",";
        QTest::newRow("TSV is case-sensitive") << "TSV"
                                               << ",";
        QTest::newRow("empty") << ""
                               << ",";
    }

    void extensionDefaults()
    {
        QFETCH(QString, extension);
        QFETCH(QString, delimiter);
        QCOMPARE(Utilities::getDefaultDelimiterFromExtension(extension), delimiter);
    }

    void extensionFromDelimiter()
    {
        QCOMPARE(Utilities::getDefaultExtensionFromDelimiter(","), QStringLiteral("csv"));
        // The way back is not one to one: the extensions "tsv" and "tab" both give a tab, but a
        // tab gives "tsv".
        QCOMPARE(Utilities::getDefaultExtensionFromDelimiter("\t"), QStringLiteral("tsv"));
        QCOMPARE(Utilities::getDefaultExtensionFromDelimiter(";"), QStringLiteral("dsv"));
        QCOMPARE(Utilities::getDefaultExtensionFromDelimiter("|"), QStringLiteral("psv"));
        // A delimiter with no extension of its own gives "txt", which is not among the options
        // listed next. That list is compared in order too.
        QCOMPARE(Utilities::getDefaultExtensionFromDelimiter("^"), QStringLiteral("txt"));
        QCOMPARE(Utilities::getExtensionOptions(), (QList<QString> {"csv", "tsv", "tab", "dsv", "psv"}));
    }

    void autoDetect_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("delimiter");
        QTest::newRow("semicolons") << QByteArray("a;b;c\n1;2;3\n") << ";";
        QTest::newRow("tie goes to comma") << QByteArray("a,b;c") << ",";
        QTest::newRow("caret") << QByteArray("a^b^c,d") << "^";
        QTest::newRow("tab") << QByteArray("a\tb\tc\n") << "\t";
        // One of each, and the pipe wins although the semicolon comes first in the text, so ties
        // go by a fixed order of candidates and not by position.
        QTest::newRow("pipe beats semicolon on tie") << QByteArray("a;b|c") << "|";
        // The literal is split because a hex escape takes every hex digit that follows: "\x1Fb"
        // would be read as one number, 0x1FB.
        QTest::newRow("unit separator") << QByteArray("a\x1F"
                                                      "b\x1F"
                                                      "c")
                                        << us;
        // Two commas inside the quotes beat one semicolon outside: the guess counts characters and
        // does not parse quotes.
        QTest::newRow("quoted cells count") << QByteArray("\"a,b,c\";d") << ",";
        QTest::newRow("empty file") << QByteArray() << ",";
        QTest::newRow("no candidate") << QByteArray("abc\n") << ",";
        // The 50 semicolons start at byte 10001, past the part that is counted, so nothing is
        // found and the comma is used. With 9999 fillers in the next row, the semicolon is byte
        // 10000 and still counts.
        QTest::newRow("beyond first 10000 bytes") << (QByteArray(10000, 'x') + QByteArray(50, ';')) << ",";
        QTest::newRow("last counted byte") << (QByteArray(9999, 'x') + ";") << ";";
        // UTF-16LE text: the zero bytes are no candidate.
        QTest::newRow("utf16") << QByteArray("a\0|\0b\0", 6) << "|";
    }

    void autoDetect()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, delimiter);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("sample.txt"));
        QVERIFY(TestUtil::writeFile(path, content));
        QCOMPARE(Utilities::getDelimiterFromAutoDetect(path), delimiter);
    }

    // Candidates are counted as characters of the file's encoding: bytes of
    // UTF-16 and UTF-32 code units (U+09xx holds a tab byte) and trail bytes
    // of legacy multi-byte characters ("ポ" is 83 7C in Shift-JIS) are no
    // delimiters. "markOnly": a byte-order mark names the encoding, so the
    // form without an encoding guesses the same.
    void autoDetectMultiByte_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<bool>("markOnly");
        QTest::addColumn<QString>("delimiter");
        // Two commas against twelve code points of the U+09xx block. In UTF-16 or UTF-32 each of
        // these has a byte 09, so counting bytes would see twelve tabs and guess a tab.
        QString const hindi = QStringLiteral("orig,हिन्दी\r\nहिन्दी,b\r\n");
        for (EncodingType enc :
             {EncodingType::UTF_16LE, EncodingType::UTF_16BE, EncodingType::UTF_32LE, EncodingType::UTF_32BE}) {
            QString const name = Utilities::convertEncodingTypeToCodecName(enc);
            // The options name UTF-8; the mark decides.
            QTest::addRow("%s Devanagari", qPrintable(name))
                << encodedText(hindi, enc, true) << int(EncodingType::UTF_8) << true << ",";
            // Three real tabs and one comma, so a guesser that ignored tabs in Devanagari text
            // would fail this row.
            QTest::addRow("%s Devanagari, tabs", qPrintable(name))
                << encodedText(QStringLiteral("हि\tन्\tदी\nहि,न्\tदी\n"), enc, true) << int(EncodingType::UTF_8) << true
                << "\t";
        }
        QTest::newRow("UTF-32BE Thai") << encodedText(QStringLiteral("ชื่อ,เมือง\r\nกรุงเทพ,ไทย\r\n"),
                                                      EncodingType::UTF_32BE, true)
                                       << int(EncodingType::UTF_32) << true << ",";
        // Five characters end in byte 7C, the code of the pipe, against two real commas. No mark
        // names the encoding here, so the form without an encoding is not compared.
        QTest::newRow("Shift-JIS trail bytes")
            << encodedText(QStringLiteral("orig,ポポポ\r\nポポ,b\r\n"), EncodingType::SHIFT_JIS, false)
            << int(EncodingType::SHIFT_JIS) << false << ",";
        // Two real pipes beat one comma. Counting the three trail bytes as well would give five
        // pipes and the same guess, so both forms can be compared although there is no mark.
        QTest::newRow("Shift-JIS pipes") << encodedText(QStringLiteral("ポ|ポ,ポ|b\r\n"), EncodingType::SHIFT_JIS,
                                                        false)
                                         << int(EncodingType::SHIFT_JIS) << true << "|";
        // B0 7C and A4 7C: characters whose trail byte equals "|".
        QTest::newRow("GB 18030 trail bytes")
            << QByteArray("orig;\xB0\x7C\xB0\x7C\xB0\x7C\n\xB0\x7C;b\n") << int(EncodingType::GB18030) << false << ";";
        QTest::newRow("Big5 trail bytes")
            << QByteArray("orig,\xA4\x7C\xA4\x7C\xA4\x7C\n\xA4\x7C,b\n") << int(EncodingType::BIG5) << false << ",";
        // The halves of "が" (JIS 24 2C) are no commas.
        QTest::newRow("ISO 2022-JP kanji halves")
            << encodedText(QStringLiteral("a|b\nががが|が\n"), EncodingType::ISO_2022_JP, false)
            << int(EncodingType::ISO_2022_JP) << false << "|";
        // UTF-8 uses only bytes from 80 up for such letters, so no part of them equals a
        // delimiter, and counting plain bytes already finds the two semicolons.
        QTest::newRow("UTF-8 stays bytes") << encodedText(QStringLiteral("हि;न्\nदी;b\n"), EncodingType::UTF_8, false)
                                           << int(EncodingType::UTF_8) << true << ";";
    }

    void autoDetectMultiByte()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, encoding);
        QFETCH(bool, markOnly);
        QFETCH(QString, delimiter);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("sample.txt"));
        QVERIFY(TestUtil::writeFile(path, content));
        QCOMPARE(Utilities::getDelimiterFromAutoDetect(path, EncodingType(encoding)), delimiter);
        if (markOnly)
            QCOMPARE(Utilities::getDelimiterFromAutoDetect(path), delimiter);
    }

    // No failure is reported for an empty path, a file that does not exist or a path that names a
    // directory. Each gives the comma, so a caller cannot tell these cases from a real guess.
    void autoDetectUnreadable()
    {
        QCOMPARE(Utilities::getDelimiterFromAutoDetect(QString()), QStringLiteral(","));
        QTemporaryDir dir;
        QCOMPARE(Utilities::getDelimiterFromAutoDetect(dir.filePath("missing.csv")), QStringLiteral(","));
        QCOMPARE(Utilities::getDelimiterFromAutoDetect(dir.path()), QStringLiteral(","));
    }

    void lineEndingParse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<LineEndingType>("type");
        QTest::newRow("long windows") << "Windows (CR LF)" << LineEndingType::WINDOWS;
        QTest::newRow("long unix") << "Mac/Linux (LF)" << LineEndingType::UNIX;
        QTest::newRow("crlf") << "CRLF" << LineEndingType::WINDOWS;
        QTest::newRow("spaced crlf") << "cr lf" << LineEndingType::WINDOWS;
        QTest::newRow("lf") << "lf" << LineEndingType::UNIX;
        QTest::newRow("Linux") << "Linux" << LineEndingType::UNIX;
        QTest::newRow("record") << "Record Separator" << LineEndingType::RECORD_SEPARATOR;
        // A carriage return alone is no supported ending, and "(platform)" is not resolved by this
        // conversion; both give INVALID.
        QTest::newRow("cr alone") << "cr" << LineEndingType::INVALID;
        QTest::newRow("platform") << "(platform)" << LineEndingType::INVALID;
        QTest::newRow("empty") << "" << LineEndingType::INVALID;
    }

    void lineEndingParse()
    {
        QFETCH(QString, text);
        QFETCH(LineEndingType, type);
        QCOMPARE(Utilities::convertLineEndingStringToType(text), type);
        // The validity check must accept exactly the texts that convert to a type, so a new
        // spelling has to be known to both.
        QCOMPARE(Utilities::lineEndingValid(text), type != LineEndingType::INVALID);
    }

    void lineEndingTexts_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("shortText");
        QTest::addColumn<QString>("shortest");
        QTest::addColumn<QString>("longText");
        QTest::newRow("windows") << 0 << "Windows"
                                 << "CRLF"
                                 << "Windows (CR LF)";
        QTest::newRow("unix") << 1 << "Unix"
                              << "LF"
                              << "Mac/Linux (LF)";
        QTest::newRow("unnamed 2") << 2 << "Unix"
                                   << "LF"
                                   << "Mac/Linux (LF)";
        QTest::newRow("unnamed 3") << 3 << "Unix"
                                   << "LF"
                                   << "Mac/Linux (LF)";
        // In the shortest form everything but Windows reads "LF": the record separator and even
        // the invalid value 5 do, though their other two texts differ from those of Unix.
        QTest::newRow("record separator") << 4 << "Record Separator"
                                          << "LF"
                                          << "Record Separator";
        QTest::newRow("invalid") << 5 << ""
                                 << "LF"
                                 << "";
    }

    void lineEndingTexts()
    {
        QFETCH(int, value);
        QFETCH(QString, shortText);
        QFETCH(QString, shortest);
        QFETCH(QString, longText);
        auto const type = static_cast<LineEndingType>(value);
        QCOMPARE(Utilities::convertLineEndingTypeToShortString(type, false), shortText);
        QCOMPARE(Utilities::convertLineEndingTypeToShortString(type, true), shortest);
        QCOMPARE(Utilities::convertLineEndingTypeToLongString(type), longText);
    }

    void lineEndingMisc()
    {
        // The expected value is fixed, so this line holds only where the function reports LF as
        // the platform's ending.
        QCOMPARE(Utilities::getLineEndingFromPlatform(), LineEndingType::UNIX);
        // The old entry shows that the call replaces the content of the list instead of adding to
        // it. The record separator is not offered there.
        std::vector<QString> list {QStringLiteral("old")};
        Utilities::getLineEndingStringList(list);
        QCOMPARE(list, (std::vector<QString> {"Windows (CR LF)", "Mac/Linux (LF)"}));
    }

    void parsingStandards_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<ParsingStandard>("standard");
        QTest::newRow("rfc-4180") << "rfc-4180" << ParsingStandard::RFC_4180;
        QTest::newRow("delimiter only") << "Delimiter Only" << ParsingStandard::DELIMITER_ONLY;
        QTest::newRow("ascii") << "ASCII Separated Values" << ParsingStandard::ASCII_SEPARATED_VALUES;
        QTest::newRow("all-quotes") << "ALL-QUOTES" << ParsingStandard::ALL_QUOTES;
        QTest::newRow("quotes alone") << "quotes" << ParsingStandard::INVALID;
        QTest::newRow("own invalid text") << "Invalid standard" << ParsingStandard::INVALID;
    }

    void parsingStandards()
    {
        QFETCH(QString, text);
        QFETCH(ParsingStandard, standard);
        QCOMPARE(Utilities::convertParsingStringToStandard(text), standard);
        QCOMPARE(Utilities::parsingStandardValid(text), standard != ParsingStandard::INVALID);
        QCOMPARE(Utilities::convertParsingStandardToString(static_cast<ParsingStandard>(9)),
                 QStringLiteral("Invalid standard"));
    }

    void extensionData()
    {
        const ExtensionData defaults;
        QVERIFY(defaults.extension.isEmpty());
        QCOMPARE(defaults.delimiter, QStringLiteral(","));
        QCOMPARE(defaults.save_delimiter, QStringLiteral(","));
        QCOMPARE(defaults.line_ending, LineEndingType::UNIX);
        QCOMPARE(defaults.encoding, EncodingType::UTF_8);
        QCOMPARE(defaults.parsing_standard, ParsingStandard::RFC_4180);
        // Fresh defaults do not pass: the extension is still empty and has to be set before a row
        // is usable.
        QVERIFY(!Utilities::extensionDataValid(defaults));

        // Passes the check and is the base for the copies below. "(none)" is accepted as a
        // delimiter because the row holds the readable text, not the empty string it stands for.
        ExtensionData row(QStringLiteral("csv"), QStringLiteral("(none)"), QStringLiteral(","));
        row.line_ending = LineEndingType::RECORD_SEPARATOR;
        row.parsing_standard = ParsingStandard::ASCII_SEPARATED_VALUES;
        QVERIFY(Utilities::extensionDataValid(row));

        ExtensionData broken = row;
        broken.delimiter.clear();
        QVERIFY(!Utilities::extensionDataValid(broken));
        // Starting again from the valid row leaves one bad field at a time, so a refusal can be
        // put down to that field.
        broken = row;
        broken.save_delimiter = QStringLiteral("  ");
        QVERIFY(!Utilities::extensionDataValid(broken));
        broken = row;
        broken.line_ending = LineEndingType::INVALID;
        QVERIFY(!Utilities::extensionDataValid(broken));
        broken = row;
        broken.encoding = EncodingType::INVALID;
        QVERIFY(!Utilities::extensionDataValid(broken));
        broken = row;
        broken.parsing_standard = ParsingStandard::INVALID;
        QVERIFY(!Utilities::extensionDataValid(broken));

        // A row whose save delimiter is the unit separator survives being
        // written as user strings and read back.
        ExtensionData us_row(QStringLiteral("usv"), us, us);
        // 0x1F is written as "Unit Separator", which passes the validity check as text and turns
        // back into the single character 0x1F.
        const QString written = Utilities::convertDelimiterToUserString(us_row.save_delimiter);
        ExtensionData read_back(QStringLiteral("usv"), written, written);
        QVERIFY(Utilities::extensionDataValid(read_back));
        QCOMPARE(Utilities::convertDelimiterFromShortReadableToActual(read_back.save_delimiter), us);
    }
};

// Starts with a QCoreApplication and no GUI, so the tests run without a display.
QTEST_GUILESS_MAIN(TestFileFormats)
#include "tst_fileformats.moc"
