/*
 * Checks the bytes that a table container writes as delimited text, line by line through
 * getRowCSVString and getColCSVString and as whole files through saveCSV. A slot ending in _data
 * supplies the rows for the slot named without that suffix, which builds a container, writes it,
 * and compares the result with literal text, with a second way of writing, or with what loadCSV
 * reads back. Enum values travel through the rows as int and are cast back after fetching. The
 * slots share one temporary directory and reuse fixed file names in it, so a slot has to write a
 * file itself before reading it.
 */
#include <QtTest/QtTest>

#include <limits>

#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>

#include "readonlydatacontainer.h"
#include "storagetestutil.h"

using namespace StorageTest;

namespace {

// The order is part of the contract: writeCell_data uses a position in this list as the index into
// its five expected outputs. Moving an entry here without moving the columns there would pair a
// standard with another standard's text. The other users only iterate over the list.
QList<ParsingStandard> allWriteStandards()
{
    return {ParsingStandard::RFC_4180, ParsingStandard::DELIMITER_ONLY, ParsingStandard::ALL_QUOTES,
            ParsingStandard::SPARSE_QUOTES, ParsingStandard::ASCII_SEPARATED_VALUES};
}

QString standardName(ParsingStandard standard)
{
    return Utilities::convertParsingStandardToString(standard);
}

// Fills a container with rows of text cells, encoded cell by cell as the
// table's front end encodes them. A null text leaves the cell unstored.
void fill(EditableDataContainer& c, QList<QStringList> const& rows, EncodingType encoding, int cols = -1)
{
    // An empty text that is not null is still stored, as a cell of zero bytes. That difference
    // matters to the writers, which treat a stored empty cell and an absent one by separate rules
    // in some encodings. Rows may differ in length, and an empty row stores nothing at all, so
    // callers that need trailing empty rows call resizeRows afterwards.
    for (int r = 0; r < rows.size(); ++r) {
        for (int col = 0; col < rows[r].size(); ++col) {
            if (!rows[r][col].isNull())
                c.setValue(r, col, bytes(encode(rows[r][col], encoding)));
        }
    }
    // The default of -1 leaves the width as the stored cells made it. The resize comes after the
    // cells are set, so it can widen a table whose rows are all shorter than the wanted width.
    if (cols >= 0)
        c.resizeCols(cols);
}

} // namespace

class TestDelimitedWrite : public QObject {
    Q_OBJECT

private:
    // Qt removes the directory and its contents when this member is destroyed with the test
    // object, so no slot cleans up after itself.
    QTemporaryDir m_dir;
    QString path(QString const& name) const { return m_dir.filePath(name); }

private slots:
    // Qt Test runs this slot before the others and runs none of them if it fails, so path() is not
    // used on a directory that could not be created.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // One cell written alone under every standard.
    void writeCell_data()
    {
        // The columns are declared in the order in which the values are streamed below, and the
        // names have to match the QFETCH calls in writeCell, because Qt Test looks the values up
        // by name.
        QTest::addColumn<QString>("cell");
        QTest::addColumn<int>("standard");
        QTest::addColumn<QString>("expected");
        struct Case {
            char const* name;
            char const* cell;
            char const* out[5]; // RFC 4180, Delimiter Only, All Quotes, Sparse Quotes, ASCII Separated Values
        };
        // The standards part ways on the quote character. For the cell a"b, RFC 4180 writes "a""b"
        // because it quotes a cell for a quote anywhere in it, while Sparse Quotes writes a"b
        // unchanged, since the quote is not at the start and there is no delimiter or line break.
        // With a,"b the delimiter forces quotes under Sparse Quotes too, and then the inner quote
        // is doubled as well.
        static Case const cases[] = {
            {"delimiter", "a,b", {"\"a,b\"", "a,b", "\"a,b\"", "\"a,b\"", "a,b"}},
            {"quote", "a\"b", {"\"a\"\"b\"", "a\"b", "\"a\"\"b\"", "a\"b", "a\"b"}},
            {"line feed", "a\nb", {"\"a\nb\"", "a\nb", "\"a\nb\"", "\"a\nb\"", "a\nb"}},
            {"carriage return", "a\rb", {"\"a\rb\"", "a\rb", "\"a\rb\"", "\"a\rb\"", "a\rb"}},
            {"plain", "abc", {"abc", "abc", "\"abc\"", "abc", "abc"}},
            {"empty", "", {"", "", "\"\"", "", ""}},
            {"delimiter and quote", "a,\"b", {"\"a,\"\"b\"", "a,\"b", "\"a,\"\"b\"", "\"a,\"\"b\"", "a,\"b"}},
            // Quoted so that the reader does not end the row there.
            {"record separator",
             "a\x1e"
             "b",
             {"\"a\x1e"
              "b\"",
              "a\x1e"
              "b",
              "\"a\x1e"
              "b\"",
              "\"a\x1e"
              "b\"",
              "a\x1e"
              "b"}},
            // Quoted so that the reader does not open a quoted field there;
            // "ASCII Separated Values" reads quoted fields too.
            {"leading quote", "\"b", {"\"\"\"b\"", "\"b", "\"\"\"b\"", "\"\"\"b\"", "\"\"\"b\""}},
            {"quoted text", "\"x\"", {"\"\"\"x\"\"\"", "\"x\"", "\"\"\"x\"\"\"", "\"\"\"x\"\"\"", "\"\"\"x\"\"\""}},
            {"leading quote and delimiter",
             "\"a,b",
             {"\"\"\"a,b\"", "\"a,b", "\"\"\"a,b\"", "\"\"\"a,b\"", "\"\"\"a,b\""}},
        };
        // Eleven cells under five standards give 55 rows. The index s selects both the standard
        // and its expected text, which is why the two lists must stay in step.
        for (Case const& c : cases) {
            for (int s = 0; s < 5; ++s) {
                QTest::addRow("%s: %s", qPrintable(standardName(allWriteStandards()[s])), c.name)
                    << QString::fromUtf8(c.cell) << int(allWriteStandards()[s]) << QString::fromUtf8(c.out[s]);
            }
        }
    }

    void writeCell()
    {
        QFETCH(QString, cell);
        QFETCH(int, standard);
        QFETCH(QString, expected);
        // One encoding each with units of one, two and four bytes, so the same expected text also
        // checks that quotes, doubled quotes and line ends are written at the encoding's own
        // width.
        for (EncodingType enc : {EncodingType::UTF_8, EncodingType::UTF_16LE, EncodingType::UTF_32BE}) {
            auto c = makeContainer(QString(), QStringLiteral(","), enc, ParsingStandard(standard));
            c->setValue(0, 0, bytes(encode(cell, enc)));
            std::vector<char> out;
            c->getRowCSVString(out, 0, GetRowColMaskType::ALL, {});
            QString want = expected;
            // ALL_QUOTES is left out of the exception because it puts quotes around a cell
            // whatever the cell holds. For Delimiter Only and ASCII Separated Values the
            // assignment changes nothing, as their expected text for this cell is already the bare
            // cell; it matters for RFC 4180 and Sparse Quotes.
            if (enc != EncodingType::UTF_8 && cell.contains(QChar(0x1E))
                && ParsingStandard(standard) != ParsingStandard::ALL_QUOTES) {
                // In UTF-16 and UTF-32 the record separator is data and needs
                // no quotes.
                want = cell;
            }
            // The written line includes its line end, so one is added to the expected cell. The
            // output is decoded first, which lets one text serve all three encodings.
            QCOMPARE(decode(out, enc), want + QLatin1Char('\n'));
        }
    }

    // Whole rows and columns: trailing delimiters, filling, line ends, masks.
    void writeLine_data()
    {
        QTest::addColumn<QStringList>("cells"); // one stored row; a null text is not stored
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<int>("standard");
        QTest::addColumn<bool>("trailing");
        QTest::addColumn<int>("lineEnding");
        QTest::addColumn<QString>("saveDelimiter");
        QTest::addColumn<QString>("expected");
        int const utf8 = int(EncodingType::UTF_8);
        int const utf16 = int(EncodingType::UTF_16LE);
        int const rfc = int(ParsingStandard::RFC_4180);
        int const lf = int(LineEndingType::UNIX);
        QStringList const a {QStringLiteral("a")};
        QStringList const aEmpties {QStringLiteral("a"), QString(""), QString("")};
        QStringList const empties {QString(""), QString(""), QString("")};
        QString const comma = QStringLiteral(",");
        // The first two rows differ only in the trailing flag. One stored cell in a table three
        // columns wide gives "a,," when the flag is set, with the two absent cells filled in, and
        // plain "a" when it is not.
        QTest::newRow("fill to column count") << a << 3 << utf8 << rfc << true << lf << comma << "a,,\n";
        QTest::newRow("no trailing delimiters") << a << 3 << utf8 << rfc << false << lf << comma << "a\n";
        QTest::newRow("All Quotes fill") << a << 3 << utf8 << int(ParsingStandard::ALL_QUOTES) << true << lf << comma
                                         << "\"a\",\"\",\"\"\n";
        // With trailing delimiters off, stored cells that are empty are dropped from the end of
        // the line just like absent ones. A row of nothing but empty cells shrinks to a bare line
        // end, so the row still takes up a line in the file.
        QTest::newRow("stored empties trimmed") << aEmpties << 3 << utf8 << rfc << false << lf << comma << "a\n";
        QTest::newRow("only empties: empty line") << empties << 3 << utf8 << rfc << false << lf << comma << "\n";
        // The trimming is not done in UTF-16. These rows have the trailing flag off and still
        // expect the full width, whether the empty cells are stored or, as in "UTF-16 fills under
        // ALL", only implied by the column count. Code that unifies the encodings would change
        // these lines.
        QTest::newRow("UTF-16 keeps stored empties")
            << aEmpties << 3 << utf16 << rfc << false << lf << comma << "a,,\n";
        QTest::newRow("UTF-16 only empties") << empties << 3 << utf16 << rfc << false << lf << comma << ",,\n";
        QTest::newRow("UTF-16 fills under ALL") << a << 3 << utf16 << rfc << false << lf << comma << "a,,\n";
        // Without a delimiter the cells are simply run together and no quotes are added, even
        // under All Quotes: a, then b with its comma, then "c gives ab,"c. The comma and the quote
        // are ordinary data here.
        QTest::newRow("no save delimiter") << QStringList {"a", "b,", "\"c"} << 3 << utf8
                                           << int(ParsingStandard::ALL_QUOTES) << true << lf << QString() << "ab,\"c\n";
        // The cell a::b holds the whole delimiter and is quoted, while c is not, so the quoting
        // test has to look for the full two characters.
        QTest::newRow("two-byte save delimiter")
            << QStringList {"a::b", "c"} << 2 << utf8 << rfc << true << lf << QStringLiteral("::") << "\"a::b\"::c\n";
        QTest::newRow("CR LF") << a << 1 << utf8 << rfc << true << int(LineEndingType::WINDOWS) << comma << "a\r\n";
        QTest::newRow("record separator")
            << a << 1 << utf8 << rfc << true << int(LineEndingType::RECORD_SEPARATOR) << comma << "a\x1e";
        // The record separator is written as a line end only where the encoding has one-byte
        // units. In UTF-16 the character is data, so the line falls back to LF, whereas CR LF is
        // written in UTF-16 as asked.
        QTest::newRow("record separator in UTF-16")
            << a << 1 << utf16 << rfc << true << int(LineEndingType::RECORD_SEPARATOR) << comma << "a\n";
        QTest::newRow("CR LF in UTF-16") << a << 1 << utf16 << rfc << true << int(LineEndingType::WINDOWS) << comma
                                         << "a\r\n";
    }

    void writeLine()
    {
        QFETCH(QStringList, cells);
        QFETCH(int, cols);
        QFETCH(int, encoding);
        QFETCH(int, standard);
        QFETCH(bool, trailing);
        QFETCH(int, lineEnding);
        QFETCH(QString, saveDelimiter);
        QFETCH(QString, expected);
        auto const enc = EncodingType(encoding);
        auto c = makeContainer(QString(), saveDelimiter, enc, ParsingStandard(standard), LineEndingType(lineEnding),
                               trailing);
        // The row is handed over whole, cell by cell in order, so the empty texts in the data
        // become stored cells of zero bytes. This is what lets "stored empties trimmed" differ
        // from "no trailing delimiters", where the cells past the first are absent.
        c->setRow(0, [&] {
            std::vector<std::vector<char>> row;
            for (QString const& cell : cells)
                row.push_back(bytes(encode(cell, enc)));
            return row;
        }());
        // The size is set after the row because the expected filling depends on the column count
        // and not on the number of cells in the row. In the fill cases the row holds one cell and
        // the width is three.
        c->resizeRows(1);
        c->resizeCols(cols);
        std::vector<char> out;
        c->getRowCSVString(out, 0, GetRowColMaskType::ALL, {});
        QCOMPARE(decode(out, enc), expected);
    }

    // Rows that need no quotes are written from their bytes in pieces of a
    // fixed size: cells of every length around the piece size, rows shorter
    // and longer than a piece, with and without trailing delimiters, come
    // out as the cells joined by the delimiter, and a saved file is the
    // lines joined.
    void plainRows_data()
    {
        QTest::addColumn<QList<int>>("lengths"); // of the cells of one row
        QTest::addColumn<bool>("trailing");
        // The lengths gather around 16 and its multiples, one below, equal and one above, alone
        // and in combination, because a copy in fixed pieces goes wrong at such edges. Zero
        // lengths at the front, in the middle and at the end test delimiters without bytes between
        // them, and the 70000 byte cell needs a great many pieces.
        QList<QList<int>> const rows {
            {0},         {1},      {15},           {16},      {17},      {1, 1, 1},
            {15, 1},     {16, 16}, {31, 2, 0, 33}, {0, 0, 5}, {5, 0, 0}, {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3},
            {40, 1, 40}, {300, 2}, {70000, 1}};
        for (QList<int> const& lengths : rows) {
            QStringList names;
            for (int n : lengths)
                names << QString::number(n);
            for (bool trailing : {true, false})
                QTest::addRow("%s%s", qPrintable(names.join(QLatin1Char(' '))), trailing ? " trailing" : "")
                    << lengths << trailing;
        }
    }

    void plainRows()
    {
        QFETCH(QList<int>, lengths);
        QFETCH(bool, trailing);
        // The first letter depends on the row and the column, so a cell copied from the wrong
        // place shows up as a mismatch and not only as a wrong length. Row 1, column 2 starts at
        // (7 + 6) % 26 = 13, the letter n. Only lower case letters occur, which keeps the cells
        // free of bytes that would call for quotes.
        auto const pattern = [](int row, int col, int length) {
            QByteArray cell;
            for (int i = 0; i < length; ++i)
                cell += char('a' + (row * 7 + col * 3 + i) % 26);
            return cell;
        };
        // The same row three times: the lines must not run into each other.
        QString const file = path(QStringLiteral("plain.csv"));
        auto c = makeContainer(file, QStringLiteral(","), EncodingType::UTF_8, ParsingStandard::RFC_4180,
                               LineEndingType::UNIX, trailing);
        QByteArray expectedFile;
        for (int r = 0; r < 3; ++r) {
            std::vector<std::vector<char>> row;
            QList<QByteArray> cells;
            for (int col = 0; col < lengths.size(); ++col) {
                cells << pattern(r, col, lengths[col]);
                row.push_back(bytes(cells.back()));
            }
            c->setRow(r, row);
            // The expected line is trimmed after the full row was built for setRow, so the
            // container still holds the empty cells and has to drop them itself. Lengths 5, 0, 0
            // in row 0 give "abcde,," with trailing delimiters and "abcde" without. Lengths 0, 0,
            // 5 keep both leading delimiters either way, as only the end is trimmed.
            if (!trailing) {
                while (!cells.isEmpty() && cells.back().isEmpty())
                    cells.removeLast();
            }
            QByteArray line;
            // The delimiter goes in front of each cell but the first, so a line whose cells were
            // all trimmed away is left as just the line end added below.
            for (qsizetype i = 0; i < cells.size(); ++i)
                line += (i > 0 ? "," : "") + cells[i];
            line += '\n';
            std::vector<char> out;
            c->getRowCSVString(out, r, GetRowColMaskType::ALL, {});
            QCOMPARE(toBytes(out), line);
            expectedFile += line;
        }
        // The row count is fixed before the save, so that the file must consist of exactly the
        // three lines already checked one at a time. This ties saveCSV to getRowCSVString: both
        // have to give the same bytes for the same rows.
        c->resizeRows(3);
        QVERIFY(c->saveCSV(false, false, {}, {}));
        QCOMPARE(readFile(file), expectedFile);
    }

    // Lines written from their rows' bytes in pieces (cells tested for the
    // bytes that can ask for quotes as they are copied) are the lines the
    // quoting test writes cell by cell, in every standard, line end and
    // trailing setting, for delimiters that are control characters, the
    // quote or longer than one byte, and in encodings that take the pieces
    // and ones that do not: rows built cell by cell, and the same rows read
    // back from a file (whose blocks lie in the load's arena).
    void pieceWritesMatchCellWrites_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<int>("standard");
        QTest::addColumn<int>("lineEnding");
        QTest::addColumn<bool>("trailing");
        EncodingType const encodings[] = {EncodingType::UTF_8, EncodingType::ISO_8859_1, EncodingType::SHIFT_JIS,
                                          EncodingType::UTF_16LE};
        QString const delimiters[] = {QStringLiteral(","), QStringLiteral("\t"), QStringLiteral("\""),
                                      QStringLiteral("||"), QStringLiteral("\x1f")};
        LineEndingType const lineEndings[] = {LineEndingType::UNIX, LineEndingType::WINDOWS,
                                              LineEndingType::RECORD_SEPARATOR};
        // Four encodings, five delimiters, five standards, three line ends and two trailing
        // settings make 600 rows. A value added to one of the lists multiplies the rest, and each
        // row writes the table four times.
        for (EncodingType enc : encodings) {
            for (QString const& delimiter : delimiters) {
                for (ParsingStandard standard : allWriteStandards()) {
                    for (LineEndingType lineEnding : lineEndings) {
                        for (bool trailing : {true, false}) {
                            // The delimiter is named by the hexadecimal code of its first
                            // character, since a tab or another control character would not be
                            // readable in a test name. The two-character delimiter "||" shows as
                            // "7c (two)".
                            QTest::addRow("%s, delimiter %02x%s, %s, line end %d%s",
                                          qPrintable(Utilities::convertEncodingTypeToCodecName(enc)),
                                          int(delimiter[0].unicode()), delimiter.size() > 1 ? " (two)" : "",
                                          qPrintable(standardName(standard)), int(lineEnding),
                                          trailing ? ", trailing" : "")
                                << int(enc) << delimiter << int(standard) << int(lineEnding) << trailing;
                        }
                    }
                }
            }
        }
    }

    void pieceWritesMatchCellWrites()
    {
        QFETCH(int, encoding);
        QFETCH(QString, delimiter);
        QFETCH(int, standard);
        QFETCH(int, lineEnding);
        QFETCH(bool, trailing);
        auto const enc = EncodingType(encoding);
        QString const q = QStringLiteral("\"");
        QString const bom = QString(QChar(0xFEFF));
        // Runs through the alphabet and starts again after z, so a piece copied twice or skipped
        // changes the text, which a run of one repeated letter would not reveal unless the length
        // changed too.
        auto const repeated = [](int n) {
            QString cell;
            for (int i = 0; i < n; ++i)
                cell += QChar(u'a' + i % 26);
            return cell;
        };
        // No expected text is needed for these rows, because the two ways of writing are only
        // compared with each other. That allows text which an encoding may not be able to hold,
        // such as Japanese under ISO 8859-1, and delimiters that also occur in the cells: both
        // ways start from the same stored bytes.
        QList<QStringList> const rows {
            // A header whose first cell begins with U+FEFF, which a reader
            // would take for a byte-order mark at the start of the file.
            {bom + QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("note"), QStringLiteral("amount")},
            {QStringLiteral("1"), QStringLiteral("say ") + q + QStringLiteral("hi") + q, q + QStringLiteral("lead"),
             QStringLiteral("trail") + q},
            {QStringLiteral("2"), QStringLiteral("a,b"), QStringLiteral("a\tb"), QStringLiteral("a||b"),
             QStringLiteral("a|"), QStringLiteral("|"),
             QStringLiteral("a\x1f"
                            "b")},
            {QStringLiteral("3"), QStringLiteral("line\nbreak"), QStringLiteral("cr\rhere"), QStringLiteral("\r\n"),
             QStringLiteral("rs\x1e"
                            "here"),
             QStringLiteral("\x01")},
            {QString(""), QString(""), QString(""), QString("")},
            {QStringLiteral("5"), QString(""), QString(), QString("")},
            {},
            {QStringLiteral("6")},
            {bom + QStringLiteral("not first"), QStringLiteral("Zürich"), QStringLiteral("日本語"),
             QStringLiteral("ÆØÅ") + q},
            {repeated(15), repeated(16), repeated(17), repeated(31), repeated(32), repeated(33)},
            {repeated(15) + QStringLiteral(","), QStringLiteral(",") + repeated(16), repeated(16) + q,
             repeated(17) + QStringLiteral("\n"), repeated(40) + QStringLiteral("\x1f")},
            {repeated(300), QString(""), repeated(2) + q},
            {repeated(70000), QStringLiteral("x")},
            {QStringLiteral("7"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
             QStringLiteral("e"), QStringLiteral("f"), QStringLiteral("g")},
            {q, q + q, QStringLiteral("plain"), QStringLiteral("end")},
        };

        // The file and every row's line, written both ways.
        auto const written = [&](EditableDataContainer& c, QString const& name, bool pieces, QByteArray& file) {
            // The switch is set before the lines and the file are written, and it stays set on the
            // container, so each call of this helper has to state the way it wants. The same
            // container can therefore be written both ways without being rebuilt.
            c.setPieceWrites(pieces);
            QByteArrayList lines;
            for (int r = 0; r < c.numRows(); ++r) {
                std::vector<char> out;
                c.getRowCSVString(out, r, GetRowColMaskType::ALL, {});
                lines << toBytes(out);
            }
            // A failed save is reported as an empty list, because QVERIFY returns without a value
            // and so cannot be used in a lambda that returns one. The callers turn the empty list
            // into a failure through their comparisons.
            if (!c.saveCSV(path(name), false, false, {}, {}))
                return QByteArrayList();
            file = readFile(path(name));
            return lines;
        };

        auto built =
            makeContainer(QString(), delimiter, enc, ParsingStandard(standard), LineEndingType(lineEnding), trailing);
        fill(*built, rows, enc);
        // The explicit row count keeps one line for each entry of the list, including the empty
        // one, which stored no cell.
        built->resizeRows(int(rows.size()));
        QByteArray cellFile;
        QByteArrayList const cellLines = written(*built, QStringLiteral("cells.csv"), false, cellFile);
        // Rules out a failed save in the reference run, which would return no lines. The size
        // check on the file that follows makes sure that the cell of 70000 letters really got
        // there, so that the later comparison is not between two short files.
        QCOMPARE(cellLines.size(), rows.size());
        QVERIFY(cellFile.size() > 70000);
        QByteArray pieceFile;
        QCOMPARE(written(*built, QStringLiteral("pieces.csv"), true, pieceFile), cellLines);
        QCOMPARE(pieceFile, cellFile);

        // The cell-written file is read with the same settings. The loaded table need not equal
        // the built one: Delimiter Only leaves line breaks unquoted, for example, so such a cell
        // comes back as parts of two rows. The loaded table is for that reason compared only with
        // itself, written in the two ways.
        auto loaded = makeContainer(path(QStringLiteral("cells.csv")), delimiter, enc, ParsingStandard(standard),
                                    LineEndingType(lineEnding), trailing);
        QVERIFY(loaded->loadCSV());
        QByteArray loadedCellFile;
        QByteArrayList const loadedCellLines =
            written(*loaded, QStringLiteral("loaded-cells.csv"), false, loadedCellFile);
        // Without this check two failed saves would both return an empty list, and the comparison
        // of the lines would pass.
        QVERIFY(!loadedCellLines.isEmpty());
        QByteArray loadedPieceFile;
        QCOMPARE(written(*loaded, QStringLiteral("loaded-pieces.csv"), true, loadedPieceFile), loadedCellLines);
        QCOMPARE(loadedPieceFile, loadedCellFile);
    }

    // A cell that ends with the first bytes of a delimiter of several
    // characters is quoted when the delimiter written after it would be found
    // earlier, and only then. In the legacy multi-byte encodings that test
    // looks only where a character begins: a trail byte "|" of Shift-JIS,
    // Big5 or GB 18030 before "||" is not the start of a delimiter.
    void cellEndingInDelimiterStart_data()
    {
        QTest::addColumn<QByteArray>("cell");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<int>("standard");
        QTest::addColumn<QByteArray>("expected"); // the row [cell][z]
        int const utf8 = int(EncodingType::UTF_8);
        int const sjis = int(EncodingType::SHIFT_JIS);
        int const rfc = int(ParsingStandard::RFC_4180);
        int const sparse = int(ParsingStandard::SPARSE_QUOTES);
        int const asv = int(ParsingStandard::ASCII_SEPARATED_VALUES);
        QString const bars = QStringLiteral("||");
        QString const dashBar = QStringLiteral("-|-");
        // Written bare, a| followed by || would read a|||z, and a reader that takes the first
        // match would split it into a and |z. The quotes fix where the cell ends.
        QTest::newRow("utf-8 a| before ||") << QByteArray("a|") << bars << utf8 << rfc << QByteArray("\"a|\"||z\n");
        // The same happens without a repeated character: x-| before -|- would read x-|-|-z, where
        // the delimiter is first found right after the x. In the next row x- gives x--|-z, whose
        // first match is the real delimiter, so no quotes are expected although the cell ends in
        // the delimiter's first character.
        QTest::newRow("utf-8 x-| before -|-")
            << QByteArray("x-|") << dashBar << utf8 << rfc << QByteArray("\"x-|\"-|-z\n");
        QTest::newRow("utf-8 x- before -|-") << QByteArray("x-") << dashBar << utf8 << rfc << QByteArray("x--|-z\n");
        QTest::newRow("utf-8 x-|- holds -|-")
            << QByteArray("x-|-") << dashBar << utf8 << sparse << QByteArray("\"x-|-\"-|-z\n");
        QTest::newRow("ascii separated a: before ::")
            << QByteArray("a:") << QStringLiteral("::") << utf8 << asv << QByteArray("\"a:\"::z\n");
        QTest::newRow("ascii separated a:b before ::")
            << QByteArray("a:b") << QStringLiteral("::") << utf8 << asv << QByteArray("a:b::z\n");
        // The bytes 83 and 7C form one Shift-JIS character, so the bar in it must not count as the
        // start of a delimiter and the cell stays bare. A test that looked at the bytes alone
        // would add quotes here.
        QTest::newRow("shift-jis trail bar") << QByteArray("\x83|") << bars << sjis << rfc << QByteArray("\x83|||z\n");
        QTest::newRow("shift-jis trail bar, sparse")
            << QByteArray("a\x93|") << bars << sjis << sparse << QByteArray("a\x93|||z\n");
        QTest::newRow("shift-jis trail bar, ascii separated")
            << QByteArray("\x83|") << bars << sjis << asv << QByteArray("\x83|||z\n");
        // Here a real bar follows the two-byte character. Four bars in a row would result, the
        // first belonging to the character, and the delimiter would be found one byte too early,
        // so quotes are needed. The next row holds a complete delimiter after the character and is
        // quoted for that reason.
        QTest::newRow("shift-jis trail bar, then a bar")
            << QByteArray("\x83||") << bars << sjis << rfc << QByteArray("\"\x83||\"||z\n");
        QTest::newRow("shift-jis trail bar, then ||")
            << QByteArray("\x83|||") << bars << sjis << rfc << QByteArray("\"\x83|||\"||z\n");
        QTest::newRow("big5 trail bar") << QByteArray("\xa3|") << bars << int(EncodingType::BIG5) << rfc
                                        << QByteArray("\xa3|||z\n");
        QTest::newRow("gb 18030 trail bar")
            << QByteArray("\x81|") << bars << int(EncodingType::GB18030) << rfc << QByteArray("\x81|||z\n");
        // The counterpart to the Shift-JIS row with the same bytes: in ISO 8859-1 each byte is a
        // character of its own, so the bar can begin a delimiter and the cell is quoted. The
        // answer depends on the encoding and not only on the bytes.
        QTest::newRow("latin-1 byte 83 then bar")
            << QByteArray("\x83|") << bars << int(EncodingType::ISO_8859_1) << rfc << QByteArray("\"\x83|\"||z\n");
    }

    void cellEndingInDelimiterStart()
    {
        QFETCH(QByteArray, cell);
        QFETCH(QString, delimiter);
        QFETCH(int, encoding);
        QFETCH(int, standard);
        QFETCH(QByteArray, expected);
        auto const enc = EncodingType(encoding);
        QString const file = path(QStringLiteral("tail.csv"));
        auto c = makeContainer(file, delimiter, enc, ParsingStandard(standard));
        // The cell is stored as raw bytes with no encoding step, so the data rows control exactly
        // which lead and trail bytes the writer sees.
        c->setValue(0, 0, bytes(cell));
        c->setValue(0, 1, bytes("z"));
        std::vector<char> out;
        c->getRowCSVString(out, 0, GetRowColMaskType::ALL, {});
        QCOMPARE(toBytes(out), expected);

        // What is written reads back as the same two cells.
        QVERIFY(c->saveCSV(false, false, {}, {}));
        // A separate container with the same settings does the reading, so nothing can be left
        // over from the one that wrote. The checks for one row and two columns catch a split in
        // the wrong place even before the cell bytes are compared.
        auto back = makeContainer(file, delimiter, enc, ParsingStandard(standard));
        QVERIFY(back->loadCSV());
        QCOMPARE(back->numRows(), 1);
        QCOMPARE(back->numCols(), 2);
        QCOMPARE(toBytes(back->getValue(0, 0, false)), cell);
        QCOMPARE(toBytes(back->getValue(0, 1, false)), QByteArray("z"));
    }

    void masks()
    {
        auto c = makeContainer(QString());
        fill(*c, {{"a", "b", "c", "d"}}, EncodingType::UTF_8);
        std::vector<char> out;
        // Listed columns are written in the order of the list and not in table order, so 3 before
        // 0 gives d before a. Column 7 does not exist in this table and still takes a field, an
        // empty one, which explains the final delimiter.
        c->getRowCSVString(out, 0, GetRowColMaskType::ONLY_LISTED, {3, 0, 7});
        QCOMPARE(toBytes(out), QByteArray("d,a,\n"));
        out.clear();
        c->getRowCSVString(out, 0, GetRowColMaskType::ALL_EXCEPT_LISTED, {1, 2});
        QCOMPARE(toBytes(out), QByteArray("a,d\n"));
        // A column line ends with LF whatever the line ending, and has one
        // field per row.
        c->setLineEnding(LineEndingType::WINDOWS);
        // Fills over the existing table, so row 0 keeps b, c and d beside the rewritten a, and two
        // shorter rows are added below. Column 1 is then b, f and nothing, hence "b,f,". The
        // output vector is cleared between calls so that each comparison sees a single line.
        fill(*c, {{"a"}, {"e", "f"}, {"x"}}, EncodingType::UTF_8);
        out.clear();
        c->getColCSVString(out, 1, GetRowColMaskType::ALL, {});
        QCOMPARE(toBytes(out), QByteArray("b,f,\n"));
        out.clear();
        c->getColCSVString(out, 0, GetRowColMaskType::ALL_EXCEPT_LISTED, {1});
        QCOMPARE(toBytes(out), QByteArray("a,x\n"));
    }

    void saveTransposedAndExcluded()
    {
        QString const file = path(QStringLiteral("transposed.csv"));
        auto c = makeContainer(file, QStringLiteral(","), EncodingType::UTF_8, ParsingStandard::RFC_4180,
                               LineEndingType::WINDOWS);
        fill(*c, {{"a", "b", "c"}, {"d", "e", "f"}, {"g", "h", "i"}}, EncodingType::UTF_8);
        // The last two arguments leave out rows and columns, in that order, and both refer to the
        // table before it is transposed. Without row 1 and column 0, b c and h i remain, and
        // transposing them gives b,h and c,i. The transposed lines end with LF although the
        // container is set to CR LF; the plain save further down does use CR LF.
        QVERIFY(c->saveCSV(false, true, {1}, {0}));
        QCOMPARE(readFile(file), QByteArray("b,h\nc,i\n"));
        QVERIFY(c->saveCSV(false, false, {0}, {1}));
        QCOMPARE(readFile(file), QByteArray("d,f\r\ng,i\r\n"));
    }

    void byteOrderMarkOnSave()
    {
        QString const in = path(QStringLiteral("bom-in.csv"));
        QString const out = path(QStringLiteral("bom-out.csv"));
        // The literal is split after the mark because a hexadecimal escape takes in as many
        // hexadecimal digits as follow it, and the a of the first cell is one.
        QVERIFY(writeFile(in,
                          QByteArray("\xef\xbb\xbf"
                                     "a,b\n")));
        auto c = makeContainer(in);
        QVERIFY(c->loadCSV());
        // The mark in the input is not part of any cell. The container remembers that the file had
        // one and writes it again, even though the output goes to a different path.
        QVERIFY(c->saveCSV(out, false, false, {}, {}));
        QCOMPARE(readFile(out),
                 QByteArray("\xef\xbb\xbf"
                            "a,b\n"));
        // The mark no longer fits UTF-16LE.
        c->setEncoding(EncodingType::UTF_16LE);
        QVERIFY(c->saveCSV(out, false, false, {}, {}));
        QVERIFY(!readFile(out).startsWith("\xff\xfe"));
        // A table never read from a file gets no mark.
        auto fresh = makeContainer(out);
        fill(*fresh, {{"a"}}, EncodingType::UTF_8);
        // The target still exists from the saves above, so this also shows that a save replaces
        // the old contents and that the mark depends on what the container has loaded and not on
        // what lies at the path.
        QVERIFY(fresh->saveCSV(false, false, {}, {}));
        QCOMPARE(readFile(out), QByteArray("a\n"));
    }

    // A first cell that begins with U+FEFF is written quoted wherever the
    // save's standard quotes at all: unquoted at the very start of the file,
    // its bytes would be read back as the file's byte-order mark and the
    // character lost. The same character anywhere else is written as it is.
    void leadingMarkCharacterIsQuoted_data()
    {
        QTest::addColumn<QString>("file"); // the text read, encoded in the encoding
        QTest::addColumn<int>("encoding");
        QTest::addColumn<bool>("mark"); // the file read starts with a byte-order mark
        QTest::addColumn<int>("standard");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("transposed");
        QTest::addColumn<bool>("excludeFirst"); // row 0 and column 0 are left out
        QTest::addColumn<QString>("expected");  // the text written, after the mark if any
        QTest::addColumn<bool>("readsBack");
        QString const m(QChar(0xFEFF));
        int const utf8 = int(EncodingType::UTF_8);
        int const rfc = int(ParsingStandard::RFC_4180);
        // The character stands inside the quotes, so the file does not start with it: the first
        // byte is the quote. A reader then finds no mark, and the character stays in the cell.
        QString const quotedFirst = "\"" + m + "a\",b\nc,d\n";
        QTest::newRow("utf-8") << quotedFirst << utf8 << false << rfc << false << false << false << quotedFirst << true;
        QTest::newRow("utf-8 with mark") << quotedFirst << utf8 << true << rfc << false << false << false << quotedFirst
                                         << true;
        // The input starts with U+FEFF twice. The first is taken as the mark and the second is
        // data of the first cell, which is written back in quotes even though a mark stands in
        // front of it.
        QTest::newRow("utf-8 with mark, unquoted in the file")
            << (m + "a,b\nc,d\n") << utf8 << true << rfc << false << false << false << quotedFirst << true;
        QTest::newRow("utf-16le") << quotedFirst << int(EncodingType::UTF_16LE) << false << rfc << false << false
                                  << false << quotedFirst << true;
        QTest::newRow("utf-16be with mark") << quotedFirst << int(EncodingType::UTF_16BE) << true << rfc << false
                                            << false << false << quotedFirst << true;
        QTest::newRow("utf-32le") << quotedFirst << int(EncodingType::UTF_32LE) << false << rfc << false << false
                                  << false << quotedFirst << true;
        QTest::newRow("sparse quotes") << quotedFirst << utf8 << false << int(ParsingStandard::SPARSE_QUOTES) << false
                                       << false << false << quotedFirst << true;
        QTest::newRow("ascii separated values")
            << quotedFirst << utf8 << false << int(ParsingStandard::ASCII_SEPARATED_VALUES) << false << false << false
            << quotedFirst << true;
        QTest::newRow("all quotes") << quotedFirst << utf8 << false << int(ParsingStandard::ALL_QUOTES) << false
                                    << false << false << ("\"" + m + "a\",\"b\"\n\"c\",\"d\"\n") << true;
        // Without quotes there is no way to keep the character.
        QTest::newRow("delimiter only") << (m + "a,b\nc,d\n") << utf8 << true << int(ParsingStandard::DELIMITER_ONLY)
                                        << false << false << false << (m + "a,b\nc,d\n") << false;
        QTest::newRow("transposed") << quotedFirst << utf8 << false << rfc << false << true << false
                                    << ("\"" + m + "a\",c\nb,d\n") << true;
        // What counts is the cell that comes first in the output, not cell (0, 0) of the table.
        // With row 0 and column 0 left out, the cell in row 1, column 1 opens the file and has to
        // be quoted.
        QTest::newRow("first row and column left out") << ("x,y\nz,\"" + m + "a\"\n") << utf8 << false << rfc << false
                                                       << false << true << ("\"" + m + "a\"\n") << true;
        QTest::newRow("transposed, first row and column left out")
            << ("x,y\nz,\"" + m + "a\"\n") << utf8 << false << rfc << false << true << true << ("\"" + m + "a\"\n")
            << true;
        QTest::newRow("read-only") << quotedFirst << utf8 << false << rfc << true << false << false << quotedFirst
                                   << true;
        QTest::newRow("read-only with mark, unquoted in the file")
            << (m + "a,b\nc,d\n") << utf8 << true << rfc << true << false << false << quotedFirst << true;
        QTest::newRow("read-only utf-16le transposed") << quotedFirst << int(EncodingType::UTF_16LE) << false << rfc
                                                       << true << true << false << ("\"" + m + "a\",c\nb,d\n") << true;
        QTest::newRow("read-only transposed, first row and column left out")
            << ("x,y\nz,\"" + m + "a\"\n") << utf8 << false << rfc << true << true << true << ("\"" + m + "a\"\n")
            << true;
        QTest::newRow("not at the start of the first cell") << ("a" + m + ",b\nc,d\n") << utf8 << false << rfc << false
                                                            << false << false << ("a" + m + ",b\nc,d\n") << true;
        // In these rows the character begins a cell that does not open the file, including one
        // that opens a later line. Quotes would be harmless to a reader, but the expected text
        // pins down that none are added.
        QTest::newRow("in another cell") << ("a," + m + "b\n" + m + "c,d\n") << utf8 << false << rfc << false << false
                                         << false << ("a," + m + "b\n" + m + "c,d\n") << true;
        // Transposing moves the two marked cells but puts neither of them first. The quotes that
        // one of them has in the input are not carried over, since quoting is decided anew for
        // each save.
        QTest::newRow("read-only, in another cell")
            << ("a,\"" + m + "b\"\n" + m + "c,d\n") << utf8 << false << rfc << true << true << false
            << ("a," + m + "c\n" + m + "b,d\n") << true;
    }

    void leadingMarkCharacterIsQuoted()
    {
        QFETCH(QString, file);
        QFETCH(int, encoding);
        QFETCH(bool, mark);
        QFETCH(int, standard);
        QFETCH(bool, readOnly);
        QFETCH(bool, transposed);
        QFETCH(bool, excludeFirst);
        QFETCH(QString, expected);
        QFETCH(bool, readsBack);
        auto const enc = EncodingType(encoding);
        QByteArray const markBytes = mark ? encode(QString(QChar(0xFEFF)), enc) : QByteArray();
        QString const in = path(QStringLiteral("mark-char-in.csv"));
        QString const out = path(QStringLiteral("mark-char-out.csv"));
        QVERIFY(writeFile(in, markBytes + encode(file, enc)));
        // This container is loaded in the read-only cases as well, because it supplies the cells
        // that the second half of the test expects to read back.
        auto const original = makeContainer(in, QStringLiteral(","), enc, ParsingStandard(standard));
        QVERIFY(original->loadCSV());
        std::vector<int> const left = excludeFirst ? std::vector<int> {0} : std::vector<int> {};
        if (readOnly) {
            // The read-only container is set up by hand with the settings that the other one
            // receives through makeContainer. They have to be in place before loadCSV, since the
            // load splits and decodes the file by them.
            ReadOnlyDataContainer c;
            c.setFilepath(in);
            c.setDelimiter(QStringLiteral(","), QStringLiteral(","));
            c.setLineEnding(LineEndingType::UNIX);
            c.setEncoding(enc);
            c.setParsingStandard(ParsingStandard(standard));
            QVERIFY(c.loadCSV());
            QVERIFY(c.saveCSV(out, false, transposed, left, left));
        } else {
            QVERIFY(original->saveCSV(out, false, transposed, left, left));
        }
        QByteArray const saved = readFile(out);
        // U+FEFF cannot be seen when printed, so the saved bytes are shown percent-encoded if the
        // comparison fails.
        QVERIFY2(saved == markBytes + encode(expected, enc), saved.toPercentEncoding().constData());
        if (!readsBack)
            return;
        QList<QStringList> want;
        QList<QStringList> const table = cells(*original, enc);
        int const from = excludeFirst ? 1 : 0;
        // Rebuilds by hand what the save should have written: lines run over columns when
        // transposed, and the two indexes swap places. Starting both loops at 1 mirrors the
        // exclusion of index 0. For a table of two by two, transposed and with the first row and
        // column left out, only the cell at [1][1] remains.
        int const lines = transposed ? original->numCols() : original->numRows();
        int const perLine = transposed ? original->numRows() : original->numCols();
        for (int i = from; i < lines; ++i) {
            QStringList line;
            for (int j = from; j < perLine; ++j)
                line << (transposed ? table[j][i] : table[i][j]);
            want << line;
        }
        auto const again = makeContainer(out, QStringLiteral(","), enc, ParsingStandard(standard));
        QVERIFY(again->loadCSV());
        QCOMPARE(cells(*again, enc), want);
    }

    // An empty last line without a line end keeps the line end it is saved
    // with, wherever the save's blocks start: only a mark alone reads back as
    // one empty row. Tiny blocks and empty lines before it (short lines with
    // room kept for quotes) put a block start before the last line for some
    // of the sizes below.
    void emptyUnterminatedLastLineAfterAMarkAtAnyBlockStart()
    {
        QString const in = path(QStringLiteral("bom-last-in.csv"));
        QString const out = path(QStringLiteral("bom-last-out.csv"));
        for (int lines = 1; lines <= 8; ++lines) {
            for (std::size_t blockSize = 4; blockSize <= 24; ++blockSize) {
                // With trailing delimiters off, each "," line holds two empty cells and is saved
                // as a bare line end. One such line in the middle gives "a,b", an empty line and
                // the unterminated last one, so the table has lines + 2 rows, as checked after the
                // load.
                QByteArray const body = QByteArray("a,b\n") + QByteArray(",\n").repeated(lines);
                QVERIFY(writeFile(in, QByteArray("\xef\xbb\xbf") + body + ","));
                auto c = makeContainer(in, QStringLiteral(","), EncodingType::UTF_8, ParsingStandard::RFC_4180,
                                       LineEndingType::UNIX, false);
                QVERIFY(c->loadCSV());
                QCOMPARE(c->numRows(), lines + 2);
                c->setWriteBlockSize(blockSize);
                QVERIFY(c->saveCSV(out, false, false, {}, {}));
                QByteArray const saved = readFile(out);
                // One line end more than the input had: the last line keeps its own. Without it an
                // empty last line would leave no trace in the file. For lines = 1 the output would
                // be "a,b" and one empty line, which reads back as two rows instead of three.
                QByteArray const expected = QByteArray("\xef\xbb\xbf"
                                                       "a,b\n")
                    + QByteArray("\n").repeated(lines + 1);
                QVERIFY2(saved == expected,
                         qPrintable(QStringLiteral("%1 lines, blocks of %2: %3")
                                        .arg(lines)
                                        .arg(blockSize)
                                        .arg(QString::fromUtf8(saved.toPercentEncoding()))));
            }
        }
    }

    // A save that writes whole blocks straight to the disk writes the same
    // bytes as one through the page cache, whatever the block the lines are
    // gathered in, where the file's size falls against the disk's blocks,
    // with or without a mark and a last line end.
    void directWritesGiveTheSameBytes_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("mark");
        QTest::addColumn<bool>("lastLineEnd");
        QTest::addColumn<int>("blockSize");
        // The loops give 96 rows. A block size of 0 stands for leaving the container's own setting
        // alone. The sizes 100 and 5000 are not multiples of 4096, so the blocks in which lines
        // are gathered end at other places than 4096 byte boundaries.
        for (int lines : {0, 1, 90, 91, 400, 3000}) {
            for (bool mark : {false, true}) {
                for (bool lastLineEnd : {false, true}) {
                    for (int blockSize : {0, 100, 4096, 5000}) {
                        QTest::addRow("%d lines, mark %d, line end %d, blocks of %d", lines, int(mark),
                                      int(lastLineEnd), blockSize)
                            << lines << mark << lastLineEnd << blockSize;
                    }
                }
            }
        }
    }

    void directWritesGiveTheSameBytes()
    {
        QFETCH(int, lines);
        QFETCH(bool, mark);
        QFETCH(bool, lastLineEnd);
        QFETCH(int, blockSize);
        QByteArray content = mark ? QByteArray("\xef\xbb\xbf") : QByteArray();
        for (int i = 0; i < lines; ++i) {
            // Lines of varying length, some with quoted cells.
            content += QByteArray::number(i) + ",abc" + QByteArray(i % 37, 'x');
            content += i % 5 == 0 ? ",\"q,\"\"d\"\"\"" : ",p";
            content += ",z\n";
        }
        // The last line is never empty, so a missing line end is expected to stay missing after
        // the save. It also carries a line break inside quotes, which must not be taken for the
        // end of the row.
        content += "end,\"last\nline\",e,f";
        if (lastLineEnd)
            content += '\n';
        QString const in = path(QStringLiteral("direct-in.csv"));
        QVERIFY(writeFile(in, content));
        auto c = makeContainer(in);
        QVERIFY(c->loadCSV());
        if (blockSize > 0)
            c->setWriteBlockSize(std::size_t(blockSize));
        // The two extremes force the choice whatever the size of the file, so even the shortest
        // content goes through both ways of writing. Each result goes to a file of its own and is
        // compared with the input, which makes the two equal to each other as well.
        for (qint64 threshold : {qint64(0), std::numeric_limits<qint64>::max()}) {
            c->setDirectWriteFileSize(threshold);
            QString const out = path(QStringLiteral("direct-out-%1.csv").arg(threshold == 0));
            QVERIFY(c->saveCSV(out, false, false, {}, {}));
            QCOMPARE(readFile(out), content);
        }
    }

    void saveFailures()
    {
        auto c = makeContainer(QString());
        fill(*c, {{"a"}}, EncodingType::UTF_8);
        // The container was made without a path, so the form of saveCSV that takes none has
        // nowhere to write and must say so.
        QVERIFY(!c->saveCSV(false, false, {}, {}));
        QCOMPARE(c->getLastSaveError(), QStringLiteral("No file path was specified."));

        QString const regular = path(QStringLiteral("regular-file"));
        QVERIFY(writeFile(regular, "old contents"));
        QString const good = path(QStringLiteral("good.csv"));
        QVERIFY(c->saveCSV(good, false, false, {}, {}));
        // A save to a given path that succeeds also makes it the container's path. The failing
        // saves below rely on this, as they check that this path is restored.
        QCOMPARE(c->getFilepath(), good);
        QVERIFY(c->getLastSaveError().isEmpty());

        // Both paths fail because their parent is not a directory: one is a regular file and the
        // other does not exist. This holds for any user, while a test based on file permissions
        // would not fail for root.
        for (QString const& bad : {regular + QStringLiteral("/under.csv"), path(QStringLiteral("missing/x.csv"))}) {
            QVERIFY(!c->saveCSV(bad, false, false, {}, {}));
            QString const reason = c->getLastSaveError();
            // The reason has to be a sentence that does not include the path, so a caller that
            // shows the path itself will not show it twice.
            QVERIFY(!reason.isEmpty());
            QVERIFY(reason.endsWith(QLatin1Char('.')));
            QVERIFY2(!reason.contains(bad), qPrintable(reason));
            // The old path comes back, and nothing was touched.
            QCOMPARE(c->getFilepath(), good);
            QCOMPARE(readFile(regular), QByteArray("old contents"));
            QCOMPARE(readFile(good), QByteArray("a\n"));
            QVERIFY(!QFileInfo::exists(bad));
        }
    }

    // Load, then save with the same settings and no edit: the same bytes.
    void byteIdenticalRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<int>("lineEnding");
        // The text is already in the form that RFC 4180 writing gives, since any other quoting
        // would not survive unchanged. Its quoted cell spans two lines and holds doubled quotes.
        // The letters beyond ASCII all exist in ISO 8859-1, the narrowest encoding used with it.
        QString const text = QStringLiteral("id,name,note\r\n1,Zoë,\"line one\r\nsaid \"\"hi\"\"\"\r\n"
                                            "2,ÅÆ,plain\r\n");
        struct Enc {
            char const* name;
            EncodingType type;
            QByteArray bom;
        };
        Enc const encodings[] = {
            {"UTF-16LE with mark", EncodingType::UTF_16LE, QByteArray("\xff\xfe")},
            {"UTF-8 with mark", EncodingType::UTF_8, QByteArray("\xef\xbb\xbf")},
            {"UTF-32BE", EncodingType::UTF_32BE, QByteArray()},
            {"ISO 8859-1", EncodingType::ISO_8859_1, QByteArray()},
        };
        int const crlf = int(LineEndingType::WINDOWS);
        for (Enc const& e : encodings)
            QTest::newRow(e.name) << e.bom + encode(text, e.type) << int(e.type) << QStringLiteral(",") << crlf;
        QString const japanese = QStringLiteral("番号,名前,メモ\r\n1,表ソ,\"能\r\n\"\"申\"\"\"\r\n");
        QTest::newRow("Shift-JIS") << encode(japanese, EncodingType::SHIFT_JIS) << int(EncodingType::SHIFT_JIS)
                                   << QStringLiteral(",") << crlf;
        // The second line splits into a:b, an empty cell and x: a single colon inside a cell is
        // data, and the four colons in a row are two delimiters. Only c::d needs quotes.
        QTest::newRow("two-character delimiter") << QByteArray("a::b::\"c::d\"\na:b::::x\n") << int(EncodingType::UTF_8)
                                                 << QStringLiteral("::") << int(LineEndingType::UNIX);
        // The missing last line end has to be remembered by the load, or the save would make the
        // file one byte longer.
        QTest::newRow("no final line end") << QByteArray("a,b\nc,\"d\"\"\"") << int(EncodingType::UTF_8)
                                           << QStringLiteral(",") << int(LineEndingType::UNIX);
        QTest::newRow("mark only") << QByteArray("\xef\xbb\xbf") << int(EncodingType::UTF_8) << QStringLiteral(",")
                                   << int(LineEndingType::UNIX);
    }

    void byteIdenticalRoundTrip()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, encoding);
        QFETCH(QString, delimiter);
        QFETCH(int, lineEnding);
        QString const in = path(QStringLiteral("round-in.csv"));
        QString const out = path(QStringLiteral("round-out.csv"));
        QVERIFY(writeFile(in, content));
        auto c =
            makeContainer(in, delimiter, EncodingType(encoding), ParsingStandard::RFC_4180, LineEndingType(lineEnding));
        QVERIFY(c->loadCSV());
        QVERIFY(c->saveCSV(out, false, false, {}, {}));
        QCOMPARE(readFile(out), content);
    }

    // Random tables of awkward cells, saved and read back in every encoding
    // and standard: the cells come back. "Delimiter Only" and "ASCII Separated
    // Values" leave delimiters and line breaks in cells unquoted, so their
    // tables leave those out; cells that begin with a quote are in every table.
    void randomizedRoundTrip_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::addColumn<int>("standard");
        QTest::addColumn<QString>("delimiter");
        EncodingType const encodings[] = {
            EncodingType::UTF_8,       EncodingType::UTF_16LE,   EncodingType::UTF_16BE,     EncodingType::UTF_32LE,
            EncodingType::UTF_32BE,    EncodingType::ISO_8859_1, EncodingType::WINDOWS_1252, EncodingType::SHIFT_JIS,
            EncodingType::BIG5,        EncodingType::GB18030,    EncodingType::EUC_JP,       EncodingType::EUC_KR,
            EncodingType::ISO_2022_JP, EncodingType::KOI8_R,
        };
        for (EncodingType enc : encodings) {
            for (ParsingStandard standard : allWriteStandards()) {
                // Which delimiters are tried depends on the encoding. The comparison with one byte
                // per character also takes in the multi-byte encodings, as it refers to the
                // smallest unit, and leaves out UTF-16 and UTF-32.
                QStringList delimiters {QStringLiteral(",")};
                if (enc == EncodingType::UTF_8)
                    delimiters << QStringLiteral("::");
                else if (Utilities::numBytesPerChar(enc) == 1)
                    delimiters << QStringLiteral("|"); // a trail byte in Shift-JIS and Big5
                if (enc == EncodingType::SHIFT_JIS || enc == EncodingType::BIG5 || enc == EncodingType::GB18030)
                    delimiters << QStringLiteral("||");
                for (QString const& delimiter : delimiters) {
                    QTest::addRow("%s %s %s", qPrintable(Utilities::convertEncodingTypeToCodecName(enc)),
                                  qPrintable(standardName(standard)), qPrintable(delimiter))
                        << int(enc) << int(standard) << delimiter;
                }
            }
        }
    }

    void randomizedRoundTrip()
    {
        QFETCH(int, encoding);
        QFETCH(int, standard);
        QFETCH(QString, delimiter);
        auto const enc = EncodingType(encoding);
        auto const std_ = ParsingStandard(standard);
        // The name covers ASCII Separated Values too, although that standard does quote a cell
        // that begins with a quote. What matters here is that neither of the two quotes a cell for
        // a delimiter or a line break inside it, so such pieces must stay out of their tables.
        bool const neverQuotes =
            std_ == ParsingStandard::DELIMITER_ONLY || std_ == ParsingStandard::ASCII_SEPARATED_VALUES;
        bool const singleByte = Utilities::numBytesPerChar(enc) == 1;
        QString nonAscii;
        // Each encoding gets characters that it can represent. A character it lacks could not come
        // back from the file, and the test would fail without the writer being at fault.
        switch (enc) {
        case EncodingType::ISO_8859_1:
        case EncodingType::WINDOWS_1252:
            nonAscii = QStringLiteral("éÿÆ");
            break;
        case EncodingType::KOI8_R:
            nonAscii = QStringLiteral("жЯё");
            break;
        case EncodingType::BIG5:
            nonAscii = QStringLiteral("功許蓋ㄍ"); // trail bytes "\\" and "|"
            break;
        case EncodingType::EUC_KR:
            nonAscii = QStringLiteral("한국어");
            break;
        case EncodingType::GB18030:
            nonAscii = QStringLiteral("丂€𝄞亅"); // 亅: trail byte "|"
            break;
        case EncodingType::SHIFT_JIS:
        case EncodingType::EUC_JP:
        case EncodingType::ISO_2022_JP:
            nonAscii = QStringLiteral("ポ表ソ唖穐");
            break;
        default:
            nonAscii = QStringLiteral("é€𝄞ポ");
            break;
        }
        QStringList pieces {QStringLiteral("a"), QStringLiteral("bc"), QStringLiteral(" "), QStringLiteral("\""),
                            QStringLiteral("\"\"")};
        // The loop goes through UTF-16 units, so a character outside the basic plane appears as
        // two surrogates. Half a pair cannot be encoded, so both halves are skipped and the whole
        // character is added as one piece after the loop.
        for (QChar ch : nonAscii) {
            if (!ch.isSurrogate())
                pieces << QString(ch);
        }
        if (nonAscii.contains(QStringLiteral("𝄞")))
            pieces << QStringLiteral("𝄞");
        if (!neverQuotes) {
            pieces << delimiter << QStringLiteral("\n") << QStringLiteral("\r") << QStringLiteral("\r\n");
            pieces << QString(QChar(0x1E));
            if (delimiter.size() > 1)
                pieces << delimiter.left(1); // cells that end in the delimiter's start
        } else if (!singleByte) {
            // In encodings with one-byte units the record separator ends a row when it is not
            // quoted, so these two standards can carry it in a cell only where the units are
            // wider.
            pieces << QString(QChar(0x1E)); // data in UTF-16 and UTF-32
        }

        // The global generator is seeded by the system, so each run tries different tables and a
        // failure cannot be repeated from a seed. That is why the saved bytes are printed on a
        // mismatch.
        auto* random = QRandomGenerator::global();
        QString const file = path(QStringLiteral("random.csv"));
        for (int round = 0; round < 4; ++round) {
            int const rows = 1 + int(random->bounded(8));
            int const cols = 1 + int(random->bounded(5));
            QList<QStringList> table;
            for (int r = 0; r < rows; ++r) {
                QStringList row;
                // bounded() excludes its upper limit, so a row has between 1 and cols cells. The
                // column count itself may not be reached by any row, which is why it is passed to
                // fill.
                int const length = 1 + int(random->bounded(cols)); // ragged rows
                for (int col = 0; col < length; ++col) {
                    QString cell;
                    // Between none and three pieces are joined. With none the text stays null, and
                    // fill leaves the cell unstored, so the tables contain gaps as well as short
                    // rows.
                    int const n = int(random->bounded(4));
                    for (int i = 0; i < n; ++i)
                        cell += pieces[int(random->bounded(pieces.size()))];
                    row << cell;
                }
                table << row;
            }
            auto c = makeContainer(file, delimiter, enc, std_);
            fill(*c, table, enc, cols);
            // Needed because a last row whose cells are all null stores nothing, and the table
            // would otherwise end up with fewer rows than expected below.
            c->resizeRows(rows);
            QVERIFY(c->saveCSV(false, false, {}, {}));
            QByteArray const saved = readFile(file);

            auto back = makeContainer(file, delimiter, enc, std_);
            QVERIFY(back->loadCSV());
            QList<QStringList> expected;
            // The rows are copied because they are padded here to the full width. The reader
            // returns a full table, and Qt compares a null string as equal to an empty one, so
            // cells that were never stored match the empty fields read for them.
            for (QStringList row : table) {
                while (row.size() < cols)
                    row << QString();
                expected << row;
            }
            QList<QStringList> const actual = cells(*back, enc);
            // The comparison is made first by hand so that the saved bytes can be printed, because
            // QCOMPARE leaves the function when it fails.
            if (actual != expected) {
                qDebug() << "saved:" << saved;
                QCOMPARE(actual, expected);
            }
            // Saving what was read gives the same bytes again.
            QVERIFY(back->saveCSV(false, false, {}, {}));
            // The second save starts from the loaded cells, where a gap has become a field read
            // from the file. Equal bytes show that this makes no difference to the writer and that
            // the loaded settings lead to the same quoting.
            QCOMPARE(readFile(file), saved);
        }
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The moc output is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDelimitedWrite)
#include "tst_delimitedwrite.moc"
