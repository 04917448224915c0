/*
 * Drives the readers that split pasted delimited, Markdown and HTML text into cells, and the
 * helpers that pick a delimiter, spot a table, strip tags and decode entities. The data rows for
 * the three readers are read twice, into a RangeVector and into PastedCells, and each result is
 * flattened to one string, so a single comparison covers places, order and contents. Random texts
 * are checked against expectations built here or against a second reading. The last tests compare
 * the sizes measured before a reading with the cells it yields and the memory it takes.
 */
#include <QtTest/QtTest>

#include <algorithm>
#include <iterator>

#include "pastedcells.h"
#include "pastedtables.h"
#include "peakresident.h"
#include "rangevector.h"

namespace {

// A parsed table written out as "row,col=value" items joined by "; ", which
// makes every cell's place and bytes visible in one comparison.
QString describe(RangeVector const& cells)
{
    // An empty table gives an empty string, which is what data rows with no cells expect.
    QStringList items;
    for (Range const& cell : cells) {
        // A range of another kind turns the whole result into this sentence. It equals no expected
        // table, so the comparison fails and shows the reason.
        if (cell.type != RangeType::CELL || cell.index_type != RangeIndexType::RAW)
            return QStringLiteral("not a raw cell");
        // The value's type is part of the result: bytes are written bare, anything else gets the
        // prefix S:. So the CSV and Markdown rows also prove that their values are QByteArray, and
        // the HTML rows that theirs are not.
        const QString value = cell.value.typeId() == QMetaType::QByteArray
            ? QString::fromUtf8(cell.value.toByteArray())
            : QStringLiteral("S:") + cell.value.toString();
        items.append(QStringLiteral("%1,%2=%3").arg(cell.row).arg(cell.col).arg(value));
    }
    return items.join(QStringLiteral("; "));
}

// The same for compact cells, whose texts are always bytes.
QString describePastedCells(PastedCells const& cells)
{
    QStringList items;
    // The callback gets the cell's index along with its place, and the index is what finds its
    // bytes in the shared text store. There is no type to mark here, so callers strip S: from an
    // expected HTML result before comparing.
    cells.forEachCell([&](qsizetype cell, qint64 row, qint64 col) {
        items.append(QStringLiteral("%1,%2=%3").arg(row).arg(col).arg(QString::fromUtf8(cells.texts().utf8(cell))));
    });
    return items.join(QStringLiteral("; "));
}

// Markdown read as the lines' list marks them: every line listed, the
// separators marked, then the rows next to them; the reference for the
// reading that marks each line as it passes.
void readMarkdownByLists(QByteArray const& text, RangeVector& out)
{
    // Cleared before the early return, so an empty text also leaves no cells from an earlier
    // reading.
    out.clear();
    if (text.isEmpty())
        return;
    // Splitting a text that ends in a line feed gives one empty piece too many: "a\n" becomes "a"
    // and "". That last piece is dropped below, but only one, so "a\n\n" still has a blank second
    // line.
    QList<QByteArray> lines = text.split('\n');
    if (text.endsWith('\n'))
        lines.removeLast();
    for (QByteArray& line : lines) {
        // Takes off every carriage return at the line's end, not just the one of a CRLF, before
        // the line is judged or stored.
        while (line.endsWith('\r'))
            line.chop(1);
    }
    // A separator needs at least one hyphen and one bar, and nothing but hyphens, bars, colons and
    // spaces once its ends are trimmed. So "|:---|---:|" is one, while "---" (no bar) and "|:|"
    // (no hyphen) are plain lines.
    auto const separator = [](QByteArray const& line) {
        QByteArray const t = line.trimmed();
        return !t.isEmpty() && t.contains('-') && t.contains('|')
            && std::all_of(t.begin(), t.end(), [](char c) { return c == '-' || c == '|' || c == ':' || c == ' '; });
    };
    enum Kind { Text, Separator, Row };
    // One mark per line, Text until shown otherwise. The separators are all marked before any row
    // is, because the marking of rows looks at the lines on both sides and must stop at the next
    // separator.
    std::vector<Kind> kind(std::size_t(lines.size()), Text);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (separator(lines[i]))
            kind[std::size_t(i)] = Separator;
    }
    for (qsizetype s = 0; s < lines.size(); ++s) {
        if (kind[std::size_t(s)] != Separator)
            continue;
        // Only the line directly above can be the header, and only if it holds a bar. Without one
        // the separator still claims the rows below it.
        if (s > 0 && kind[std::size_t(s - 1)] != Separator && lines[s - 1].contains('|'))
            kind[std::size_t(s - 1)] = Row;
        // Rows run down from the separator until a line without a bar or another separator. In
        // "|h|", "|-|", "plain", "|x|" the run ends at once, so the last line stays Text and keeps
        // its bars.
        for (qsizetype i = s + 1; i < lines.size() && kind[std::size_t(i)] != Separator && lines[i].contains('|'); ++i)
            kind[std::size_t(i)] = Row;
    }
    // Counts the rows written, not the lines read: a separator takes no number, so the row under
    // it follows the header directly.
    int row = 0;
    // The value is stored as a QByteArray, so describe() writes it without the S: prefix, the same
    // as it writes the byte values of the reader under test.
    auto const put = [&out](int r, int c, QByteArray const& value) {
        Range cell(r, c, RangeIndexType::RAW);
        cell.value = value;
        out.push_back(cell);
    };
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (kind[std::size_t(i)] == Separator)
            continue;
        if (kind[std::size_t(i)] == Text) {
            // A line outside a table becomes a single cell in column 0 with its leading and
            // trailing spaces kept, unlike table cells, which are trimmed.
            put(row++, 0, lines[i]);
            continue;
        }
        // One outer bar goes from each end and the rest is split. "||x||" becomes "|x|" and gives
        // three cells: empty, x, empty. A lone "|" becomes an empty text, and since splitting that
        // still yields one piece, the row keeps one empty cell.
        QByteArray cells = lines[i].trimmed();
        if (cells.startsWith('|'))
            cells.remove(0, 1);
        if (!cells.isEmpty() && cells.endsWith('|'))
            cells.chop(1);
        int col = 0;
        for (QByteArray const& piece : cells.split('|'))
            put(row, col++, piece.trimmed());
        ++row;
    }
}

} // namespace

// Qt Test calls each slot ending in _data first and then runs the slot of the same name once per
// row, so the columns fetched there must match the names and types added here. Slots without such
// a partner run once.
class TestPastedTables : public QObject {
    Q_OBJECT

private slots:
    void csv_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("quoting");
        QTest::addColumn<QString>("cells");
        QTest::newRow("two fields") << QByteArray("a,b") << true << "0,0=a; 0,1=b";
        QTest::newRow("final line feed") << QByteArray("a,b\n") << true << "0,0=a; 0,1=b";
        QTest::newRow("final CRLF") << QByteArray("a,b\r\n") << true << "0,0=a; 0,1=b";
        // A delimiter at the very end opens one more field, which is empty, so n delimiters always
        // make n + 1 cells. The rows below check that a line end after it changes nothing.
        QTest::newRow("final delimiter") << QByteArray("a,") << true << "0,0=a; 0,1=";
        QTest::newRow("two final delimiters") << QByteArray("a,,") << true << "0,0=a; 0,1=; 0,2=";
        QTest::newRow("two delimiters, more lines") << QByteArray("a,,\nb") << true << "0,0=a; 0,1=; 0,2=; 1,0=b";
        QTest::newRow("final delimiter, line feed") << QByteArray("a,\n") << true << "0,0=a; 0,1=";
        QTest::newRow("final delimiter, CRLF") << QByteArray("a,\r\n") << true << "0,0=a; 0,1=";
        QTest::newRow("empty middle") << QByteArray("a,,b") << true << "0,0=a; 0,1=; 0,2=b";
        QTest::newRow("empty") << QByteArray() << true << "";
        // A quote with nothing after it gives no cell at all. An unclosed quote followed by text,
        // as in the rows further down, gives a cell that keeps the quote.
        QTest::newRow("lone quote") << QByteArray("\"") << true << "";
        QTest::newRow("lone quote after field") << QByteArray("a,\"") << true << "0,0=a";
        QTest::newRow("quoted delimiter and quote") << QByteArray("\"x,y\"\"z\"") << true << "0,0=x,y\"z";
        QTest::newRow("quoted line end") << QByteArray("\"a\nb\",c\n") << true << "0,0=a\nb; 0,1=c";
        QTest::newRow("quoted CRLF kept") << QByteArray("\"a\r\nb\"") << true << "0,0=a\r\nb";
        // A closing quote must be followed by a delimiter or a line end. Here c follows, so the
        // field is taken as plain text, with all its quotes, up to the next comma.
        QTest::newRow("quoted then text") << QByteArray("\"ab\"c\"d,e") << true << "0,0=\"ab\"c\"d; 0,1=e";
        // With no closing quote the field runs to the end of the text and is kept raw: the opening
        // quote stays and the doubled quote is not reduced to one.
        QTest::newRow("unclosed quote") << QByteArray("a,\"b\"\"c") << true << "0,0=a; 0,1=\"b\"\"c";
        // The comma belongs to the open field, but the final CRLF is still dropped from it.
        QTest::newRow("unclosed quote, final line end") << QByteArray("\"b,c\r\n") << true << "0,0=\"b,c";
        QTest::newRow("closing quote last") << QByteArray("a,\"b\"") << true << "0,0=a; 0,1=b";
        QTest::newRow("empty quoted field") << QByteArray("\"\",x") << true << "0,0=; 0,1=x";
        QTest::newRow("quote inside unquoted") << QByteArray("a\"b,c") << true << "0,0=a\"b; 0,1=c";
        QTest::newRow("CR-only lines") << QByteArray("a,b\rc\rd") << true << "0,0=a; 0,1=b; 1,0=c; 2,0=d";
        // Only a carriage return followed by a line feed counts as one line end. In the reverse
        // order each ends a line, which leaves an empty row 1 between a and b.
        QTest::newRow("LF CR is two line ends") << QByteArray("a\n\rb") << true << "0,0=a; 1,0=; 2,0=b";
        QTest::newRow("blank line inside") << QByteArray("a\n\nb") << true << "0,0=a; 1,0=; 2,0=b";
        // Line ends and blank lines at the end of the text add no row.
        QTest::newRow("blank last line") << QByteArray("a\n\n") << true << "0,0=a";
        QTest::newRow("line end only") << QByteArray("\n") << true << "";
        QTest::newRow("blank CRLF lines at the end") << QByteArray("a,b\r\n\r\n\r\n") << true << "0,0=a; 0,1=b";
        QTest::newRow("blank lines inside and at the end") << QByteArray("a\n\nb\n\n") << true << "0,0=a; 1,0=; 2,0=b";
        // The line feed inside the quotes is content and must survive the dropping of line ends at
        // the end of the text; only the one after the closing quote goes.
        QTest::newRow("quoted line end at the end") << QByteArray("a,\"b\n\"\n") << true << "0,0=a; 0,1=b\n";
        QTest::newRow("ragged rows") << QByteArray("a\nb,c,d\ne,f") << true
                                     << "0,0=a; 1,0=b; 1,1=c; 1,2=d; 2,0=e; 2,1=f";
        QTest::newRow("quoting off") << QByteArray("\"a,b\",c") << false << "0,0=\"a; 0,1=b\"; 0,2=c";
        // The length is given because the constructor would otherwise stop at the zero byte itself
        // and the reader would never see it. The seven bytes are a,b then the zero then c,d, and
        // nothing after the zero is read.
        QTest::newRow("zero byte ends input") << QByteArray("a,b\0c,d", 7) << true << "0,0=a; 0,1=b";
        QTest::newRow("zero byte first") << QByteArray("\0a", 2) << true << "";
        QTest::newRow("final record separator") << QByteArray("a,b\x1e") << true << "0,0=a; 0,1=b";
        // The literal is cut in two because a hexadecimal escape takes in every hex digit that
        // follows, and b is one. Inside a text this byte is ordinary content; only as the last
        // byte is it dropped.
        QTest::newRow("record separator inside") << QByteArray("a\x1e"
                                                               "b")
                                                 << true
                                                 << "0,0=a\x1e"
                                                    "b";
        QTest::newRow("record separator after delimiter") << QByteArray("a,\x1e") << true << "0,0=a; 0,1=";
        QTest::newRow("record separator closes quote") << QByteArray("\"a\x1e") << true << "0,0=\"a";
    }
    void csv()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, quoting);
        QFETCH(QString, cells);
        RangeVector out;
        // The list starts with a stale cell at 9,9, so the comparison also proves that the reader
        // replaces what it is given instead of adding to it. The compact cells below start with
        // one for the same reason.
        out.push_back(Range(9, 9, RangeIndexType::MODEL));
        Utilities::parseCsvByteArray(text, out, ',', quoting);
        QCOMPARE(describe(out), cells);
        // A paste reads the same cells into compact form.
        PastedCells compact;
        compact.append(9, 9, QByteArrayView("old"));
        Utilities::parseCsvByteArray(text, compact, ',', quoting);
        QCOMPARE(describePastedCells(compact), cells);
    }

    // Random ragged tables written with quoting where needed (each record
    // ended by a line feed or CRLF) read back cell for cell.
    void csvRandomRoundTrip()
    {
        // A brace list has no terminating zero, so its size in bytes is exactly the number of
        // characters to draw from. They are mostly those that a reader of delimited text must
        // treat specially.
        static char const alphabet[] = {'a', 'b', ' ', ',', '"', '\n', '\r', '\x1e', '|'};
        // The fixed seed gives the same 300 tables on every run, so a failure can be repeated.
        QRandomGenerator random(4711);
        for (int round = 0; round < 300; ++round) {
            QByteArray text;
            QString expected;
            // The bound is exclusive: one to six rows, each of one to five cells, each cell of
            // zero to four characters.
            int const rows = 1 + int(random.bounded(6));
            for (int r = 0; r < rows; ++r) {
                int const cols = 1 + int(random.bounded(5));
                for (int c = 0; c < cols; ++c) {
                    QByteArray cell;
                    int const length = int(random.bounded(5));
                    for (int i = 0; i < length; ++i)
                        cell += alphabet[random.bounded(int(sizeof alphabet))];
                    // A last line of one unquoted empty field would be a
                    // blank line at the end, which is no row.
                    bool const quote = cell.contains(',') || cell.contains('"') || cell.contains('\n')
                        || cell.contains('\r') || random.bounded(4) == 0
                        || (r == rows - 1 && cols == 1 && cell.isEmpty());
                    if (c > 0)
                        text += ',';
                    // Quotes inside a cell are doubled before the outer pair goes on: a cell of
                    // one quote is written as four, and a"b as "a""b".
                    text += quote ? '"' + QByteArray(cell).replace("\"", "\"\"") + '"' : cell;
                    // Every item holds at least its place, so an empty string can only mean that
                    // no cell has been written yet, even when the first cell itself is empty.
                    if (!expected.isEmpty())
                        expected += QStringLiteral("; ");
                    expected += QStringLiteral("%1,%2=%3").arg(r).arg(c).arg(QString::fromUtf8(cell));
                }
                // The last record gets its line end too. A record separator at the end of the last
                // cell is therefore never the last byte of the text, where it would be dropped.
                text += random.bounded(2) ? "\n" : "\r\n";
            }
            RangeVector out;
            Utilities::parseCsvByteArray(text, out, ',', true);
            QCOMPARE(describe(out), expected);
            PastedCells compact;
            Utilities::parseCsvByteArray(text, compact, ',', true);
            QCOMPARE(describePastedCells(compact), expected);
        }
    }

    void csvOtherDelimiter()
    {
        RangeVector out;
        // With a tab as delimiter the comma in the last field is plain text, and the quoted tab
        // stays inside its cell.
        Utilities::parseCsvByteArray("a\t\"b\tc\"\td,e", out, '\t', true);
        QCOMPARE(describe(out), QStringLiteral("0,0=a; 0,1=b\tc; 0,2=d,e"));
    }

    // A delimiter of several bytes splits only where its whole sequence
    // stands: the bytes of other characters that share its first byte stay
    // whole.
    void csvMultiByteDelimiter_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QString>("cells");
        // The delimiter is the bytes c2 a7 and the other character c2 a8. A reader that split on
        // the first byte alone would cut the second character in half.
        QTest::newRow("Latin-1 character") << QByteArray("a\xc2\xa7"
                                                         "b\xc2\xa8"
                                                         "c")
                                           << QStringLiteral("\u00a7")
                                           << QString::fromUtf8("0,0=a; 0,1=b\xc2\xa8"
                                                                "c");
        QTest::newRow("character beyond Latin-1")
            << QByteArray("x\xe2\x80\xa2y\ne\xe2\x80\xa2\"f\xe2\x80\xa2g\"") << QStringLiteral("\u2022")
            << QString::fromUtf8("0,0=x; 0,1=y; 1,0=e; 1,1=f\xe2\x80\xa2g");
        // The two characters share three of their four bytes and differ only in the last, so the
        // whole sequence has to be compared.
        QTest::newRow("character beyond the basic plane") << QByteArray("1\xf0\x9f\x98\x80"
                                                                        "2\xf0\x9f\x98\x81"
                                                                        "3")
                                                          << QString::fromUtf8("\xf0\x9f\x98\x80")
                                                          << QString::fromUtf8("0,0=1; 0,1=2\xf0\x9f\x98\x81"
                                                                               "3");
        // The text ends after the delimiter's first byte, so the comparison must stop at the end
        // of the text. The cut sequence is no valid UTF-8, but both sides of the check decode it
        // to the same replacement character.
        QTest::newRow("first byte at the end")
            << QByteArray("a\xe2") << QStringLiteral("\u2022") << QString::fromUtf8("0,0=a\xe2");
    }
    void csvMultiByteDelimiter()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, delimiter);
        QFETCH(QString, cells);
        RangeVector out;
        // The delimiter is handed over as UTF-8 bytes because the text is searched as bytes. The
        // single character used in csv() could not hold these.
        Utilities::parseCsvByteArray(text, out, delimiter.toUtf8(), true);
        QCOMPARE(describe(out), cells);
        PastedCells compact;
        Utilities::parseCsvByteArray(text, compact, delimiter.toUtf8(), true);
        QCOMPARE(describePastedCells(compact), cells);
    }

    void sniffer_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<char>("delimiter");
        // All three lines agree on two tabs and also on one comma, so agreement alone cannot
        // decide and the larger number per line does.
        QTest::newRow("tabs beat a comma") << QByteArray("a\tb\tc,d\ne\tf\tg,h\ni\tj\tk,l") << '\t';
        // The semicolons per line are 1, 1, 2 and 2. Two lines of four agreeing is just enough.
        QTest::newRow("half the lines") << QByteArray("a;b\nc;d\ne;f;g\nh;i;j") << ';';
        QTest::newRow("one bar") << QByteArray("a|b") << '|';
        // Tab is the answer when nothing qualifies, so the rows below that expect a tab without
        // holding one check this fallback.
        QTest::newRow("nothing") << QByteArray("abc\ndef") << '\t';
        QTest::newRow("empty") << QByteArray() << '\t';
        QTest::newRow("blank only") << QByteArray(" \n\t\n") << '\t';
        QTest::newRow("commas") << QByteArray("a,b,c\n1,2,3\n4,5,6\n") << ',';
        QTest::newRow("trailing blank lines dropped") << QByteArray("a,b\nc,d\n\n  \n\n") << ',';
        // An inner blank line counts, so two of five lines is not enough.
        QTest::newRow("inner blank lines count") << QByteArray("a,b\n\n\n\nc,d") << '\t';
        // The commas per line are 1, 2, 3 and 0: no two lines agree on a number, so the comma is
        // refused although three lines hold one.
        QTest::newRow("too few lines agree") << QByteArray("a,b\nc,d,e\nf,g,h,i\nj") << '\t';
        QTest::newRow("equal scores keep the earlier") << QByteArray("a,b;c\nd,e;f") << ',';
        // Commas stand in two of the three lines and semicolons in all three, one each time, so
        // the wider agreement wins over the comma that won the tie above.
        QTest::newRow("higher score wins") << QByteArray("a,b;c\nd,e;f\ng;h") << ';';
    }
    void sniffer()
    {
        QFETCH(QByteArray, text);
        QFETCH(char, delimiter);
        QCOMPARE(Utilities::detectDelimiterInByteArray(text), delimiter);
    }

    void markdownDetection_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("table");
        QTest::newRow("table") << QByteArray("| a | b |\n|---|:-:|\n| 1 | 2 |") << true;
        QTest::newRow("CRLF separator") << QByteArray("a | b\r\n--|--\r\n") << true;
        // A carriage return in the middle of the line does not spoil the separator.
        QTest::newRow("CR inside separator") << QByteArray("a|b\n-\r|-") << true;
        // Detection asks for a header line with a bar right above the separator. The reading is
        // more lenient: markdown_data() has a separator without a header whose rows are still
        // split into cells.
        QTest::newRow("separator first") << QByteArray("|---|---|\n| 1 | 2 |") << false;
        QTest::newRow("header without bar") << QByteArray("title\n|---|\n| 1 |") << false;
        QTest::newRow("separator without hyphen") << QByteArray("a|b\n|:|") << false;
        QTest::newRow("separator without bar") << QByteArray("a|b\n---") << false;
        QTest::newRow("blank line before separator") << QByteArray("a|b\n\n|---|") << false;
        QTest::newRow("plain text") << QByteArray("just text\nmore") << false;
    }
    void markdownDetection()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, table);
        QCOMPARE(Utilities::containsMarkdownTable(text), table);
    }

    void markdown_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("cells");
        QTest::newRow("table") << QByteArray("| h1 | h2 |\n|:---|---:|\n| a | b |\n| c | d |")
                               << "0,0=h1; 0,1=h2; 1,0=a; 1,1=b; 2,0=c; 2,1=d";
        QTest::newRow("final line feed") << QByteArray("|h|\n|-|\n|x|\n") << "0,0=h; 1,0=x";
        // Lines around the table become rows of one cell with their spaces kept, and the blank
        // line is a row too, so 3,0 is there and empty.
        QTest::newRow("prose around") << QByteArray("  Intro text \n|h|\n|-|\n|x|\n\nafter")
                                      << "0,0=  Intro text ; 1,0=h; 2,0=x; 3,0=; 4,0=after";
        QTest::newRow("CRLF") << QByteArray("a | b\r\n--|--\r\n1 | 2\r\n") << "0,0=a; 0,1=b; 1,0=1; 1,1=2";
        QTest::newRow("no outer bars") << QByteArray("a|b\n-|-\n1|") << "0,0=a; 0,1=b; 1,0=1";
        QTest::newRow("empty cells") << QByteArray("|a||b|\n|-|-|-|\n||x||") << "0,0=a; 0,1=; 0,2=b; 1,0=; 1,1=x; 1,2=";
        QTest::newRow("lone bar row") << QByteArray("h|\n-|\n|") << "0,0=h; 1,0=";
        QTest::newRow("line without bar ends table")
            << QByteArray("|h|\n|-|\nplain\n|x|") << "0,0=h; 1,0=plain; 2,0=|x|";
        // A backslash does not protect the bar: the row splits there and the backslash stays in
        // the first cell.
        QTest::newRow("escaped bar splits") << QByteArray("|a\\|b|\n|-|\n") << "0,0=a\\; 0,1=b";
        QTest::newRow("no table") << QByteArray("one\ntwo") << "0,0=one; 1,0=two";
        QTest::newRow("two tables") << QByteArray("|a|\n|-|\n\n|b|\n|-|\n|c|") << "0,0=a; 1,0=; 2,0=b; 3,0=c";
        QTest::newRow("separator without header") << QByteArray("|-|\n|x|") << "0,0=x";
        QTest::newRow("empty") << QByteArray() << "";
    }
    void markdown()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, cells);
        RangeVector out;
        out.push_back(Range(9, 9, RangeIndexType::MODEL));
        Utilities::parseMarkdownTableByteArray(text, out);
        QCOMPARE(describe(out), cells);
        // The compact reading gives the same cells, in the same order.
        PastedCells compact;
        compact.append(9, 9, QByteArrayView("x"));
        Utilities::parseMarkdownTableByteArray(QByteArrayView(text), compact);
        QCOMPARE(describePastedCells(compact), cells);
    }

    void htmlDetection_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("table");
        QTest::newRow("lower") << QByteArray("<table><tr><td>a</td></tr></table>") << true;
        QTest::newRow("upper") << QByteArray("<TABLE><TR><TD>a</TD></TR></TABLE>") << true;
        QTest::newRow("mixed, attributes") << QByteArray("<Table border=1></tAbLe>") << true;
        // Only the presence of both tags counts, not their order, and the start is found without
        // its closing bracket, since attributes may follow it.
        QTest::newRow("end before start") << QByteArray("</table><table") << true;
        QTest::newRow("no end") << QByteArray("<table><tr>") << false;
        QTest::newRow("no start") << QByteArray("</table>") << false;
        QTest::newRow("plain") << QByteArray("a,b") << false;
    }
    void htmlDetection()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, table);
        QCOMPARE(Utilities::containsHtmlTable(text), table);
    }

    void html_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("cells");
        QTest::newRow("header and body") << QByteArray(
            "<table><tr><th>Name</th><th>Age</th></tr><tr><td>Ann</td><td>31</td></tr></table>")
                                         << "0,0=S:Name; 0,1=S:Age; 1,0=S:Ann; 1,1=S:31";
        // Decoding happens in one pass: &amp;lt; gives &lt; and stops. A second pass over the
        // result would turn it into a bare < that the source never meant.
        QTest::newRow("entity decoded once") << QByteArray("<table><tr><td>&amp;lt;</td></tr></table>") << "0,0=S:&lt;";
        QTest::newRow("entities") << QByteArray(
            "<table><tr><td>&lt;a&gt; &quot;b&quot; &apos;c&#39; &copy;</td></tr></table>")
                                  << "0,0=S:<a> \"b\" 'c' &copy;";
        // Each no-break space becomes a plain space first and then runs of white space shrink to
        // one, so two of them leave a single space.
        QTest::newRow("bold and spaces") << QByteArray("<table><tr><td><b>x</b>&nbsp;&nbsp;y</td></tr></table>")
                                         << "0,0=S:x y";
        // The tags turn into line feeds, which then count as white space like any other. The run
        // after c, made of a line feed from the tag, another line feed, a tab and a space, becomes
        // one space.
        QTest::newRow("line breaks become spaces")
            << QByteArray("<table><tr><td>a<br>b<BR/>c</p>\n\t d</td></tr></table>") << "0,0=S:a b c d";
        QTest::newRow("empty row skipped") << QByteArray("<table><tr></tr><tr><td>a</td></tr></table>") << "0,0=S:a";
        QTest::newRow("empty cell kept") << QByteArray("<table><tr><td></td><td> </td><td>x</td></tr></table>")
                                         << "0,0=S:; 0,1=S:; 0,2=S:x";
        // Text outside a table gives one row per line, in column 0. The end of the paragraph and
        // the line feed after it make a blank line between them, and blank lines here add no row,
        // unlike in Markdown.
        QTest::newRow("text before and after")
            << QByteArray("<p>Title</p>\n<div>Second line</div><table><tr><td>a</td></tr></table>tail")
            << "0,0=S:Title; 1,0=S:Second line; 2,0=S:a; 3,0=S:tail";
        // Tags match in any case and with attributes. A colspan is not applied: B lands in column
        // 1, right after A, not in column 2.
        QTest::newRow("attributes and case")
            << QByteArray("<TABLE class=\"x\"><TR style=\"a\"><TD colspan=\"2\">A</TD><Th>B</tH></TR></TABLE>")
            << "0,0=S:A; 0,1=S:B";
        // Without "</tr>" a row runs to the end of the table.
        QTest::newRow("no closing tags") << QByteArray("<table><tr><td>a</td><td>b</td><tr><td>c</td>")
                                         << "0,0=S:a; 0,1=S:b; 0,2=S:c";
        // The end of the row comes before any end tag for the second cell, so that cell is left
        // out rather than kept with what it holds.
        QTest::newRow("cell without end dropped") << QByteArray("<table><tr><td>a</td><td>b</tr></table>") << "0,0=S:a";
        QTest::newRow("two tables") << QByteArray(
            "<table><tr><td>1</td></tr></table>mid<table><tr><td>2</td></tr></table>")
                                    << "0,0=S:1; 1,0=S:mid; 2,0=S:2";
        // The outer cell runs only to the first </td>, which belongs to the inner table. What lies
        // between loses its tags and leaves the single word in.
        QTest::newRow("first end tag closes")
            << QByteArray("<table><tr><td><table><tr><td>in</td></tr></table></td></tr><tr><td>out</td></tr></table>")
            << "0,0=S:in; 1,0=S:out";
        QTest::newRow("utf-8") << QByteArray("<table><tr><td>\xc3\xa9t\xc3\xa9</td></tr></table>")
                               << QString::fromUtf8("0,0=S:\xc3\xa9t\xc3\xa9");
        QTest::newRow("no table") << QByteArray("one<br>two\n\n three ") << "0,0=S:one; 1,0=S:two; 2,0=S:three";
        QTest::newRow("empty") << QByteArray() << "";
    }
    void html()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, cells);
        RangeVector out;
        out.push_back(Range(9, 9, RangeIndexType::MODEL));
        Utilities::parseHtmlTableByteArray(text, out);
        QCOMPARE(describe(out), cells);
        PastedCells compact;
        compact.append(9, 9, QByteArrayView("x"));
        Utilities::parseHtmlTableByteArray(QByteArrayView(text), compact);
        // Compact cells hold bytes only, so the type prefix is taken out of the expected text and
        // places and contents are compared alone.
        QCOMPARE(describePastedCells(compact), QString(cells).remove(QStringLiteral("S:")));
    }

    // A table whose rows hold no th cells and whose cells never close makes
    // every search fail; the parse must still be quick (linear).
    void htmlManyRows()
    {
        // Each cell's text is its own row number, so the last row's place and value, both 19999,
        // show that no row was lost or doubled on the way.
        QByteArray text("<table>");
        for (int i = 0; i < 20000; ++i)
            text += "<tr><td>" + QByteArray::number(i) + "</td></tr>";
        text += "</table>";
        RangeVector out;
        Utilities::parseHtmlTableByteArray(text, out);
        QCOMPARE(out.size(), std::size_t(20000));
        QCOMPARE(out.back().row, 19999);
        QCOMPARE(out.back().value.toString(), QStringLiteral("19999"));
    }

    void stripTags_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        QTest::newRow("block ends") << "a</P>b</div>c</LI>d"
                                    << "a\nb\nc\nd";
        QTest::newRow("br forms") << "a<br>b<BR/>c<br />d"
                                  << "a\nb\nc\nd";
        QTest::newRow("tags removed") << "<span class=\"x\">a</span><p>b"
                                      << "ab";
        // A closing bracket with no opening one is removed by itself, which leaves the spaces on
        // both sides of it.
        QTest::newRow("stray gt removed") << "a > b"
                                          << "a  b";
        QTest::newRow("unclosed lt kept") << "a < b"
                                          << "a < b";
        // Once a closing bracket follows, everything from the opening one on counts as a tag, b
        // included. In the row above there is none, so the text stays.
        QTest::newRow("lt closed later") << "a < b > c"
                                         << "a  c";
    }
    void stripTags()
    {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QCOMPARE(stripHtmlTags(html), text);
    }

    // Named references in their exact case and numeric references, decimal
    // and hexadecimal, are decoded once each; a numeric reference that names
    // no character fit for a cell (none, a surrogate, a control character, or
    // past the last code point) or lacks its semicolon stays as it is.
    void decodeEntities_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        QTest::newRow("each named once, case exact") << "&amp;amp; &AMP; &lt;&gt;&quot;&apos;"
                                                     << "&amp; &AMP; <>\"'";
        // The named form gives a plain space, while the numeric &#160; further down gives the real
        // no-break space U+00A0.
        QTest::newRow("no-break space as a space") << "a&nbsp;b"
                                                   << "a b";
        QTest::newRow("decimal") << "&#60;&#39;&#067;"
                                 << "<'C";
        QTest::newRow("hexadecimal, either x") << "O&#x27;Neil &#x41;&#X42;&#x0043;&#x6a;"
                                               << "O'Neil ABCj";
        QTest::newRow("beyond the basic plane") << "&#x1F600;&#128512;" << QStringLiteral("\U0001F600\U0001F600");
        QTest::newRow("tab and line ends") << "a&#9;b&#10;c&#xD;"
                                           << "a\tb\nc\r";
        QTest::newRow("a reference written as text") << "&amp;#x27; &amp;#39;"
                                                     << "&#x27; &#39;";
        // The first ampersand starts no reference and is kept, and the search goes on at the very
        // next character, so the reference right behind it is still found.
        QTest::newRow("after a lone ampersand") << "&&#65;&"
                                                << "&A&";
        QTest::newRow("no semicolon") << "&#65 &#x41 &#65"
                                      << "&#65 &#x41 &#65";
        QTest::newRow("no digits") << "&#; &#x; &#X;"
                                   << "&#; &#x; &#X;";
        QTest::newRow("digits of the other base") << "&#x4G; &#6A;"
                                                  << "&#x4G; &#6A;";
        // Qt's number conversions accept a leading sign, so the digits have to be checked by
        // themselves for these to stay as they are.
        QTest::newRow("signs") << "&#-65; &#+65; &#x-41;"
                               << "&#-65; &#+65; &#x-41;";
        QTest::newRow("nothing") << "&#0; &#x0;"
                                 << "&#0; &#x0;";
        QTest::newRow("surrogates") << "&#xD800; &#xDFFF; &#55296;"
                                    << "&#xD800; &#xDFFF; &#55296;";
        // 1114112 is hexadecimal 110000, one past the last code point 10FFFF. The long run of
        // nines would overflow an int, and must not wrap round to some valid character.
        QTest::newRow("past the last code point") << "&#x110000; &#1114112; &#99999999999999999999;"
                                                  << "&#x110000; &#1114112; &#99999999999999999999;";
        QTest::newRow("last code point") << "&#x10FFFF;" << QStringLiteral("\U0010FFFF");
        // Covers both control ranges, below the space and from 127 to 159. Tab, line feed and
        // carriage return are the exceptions, decoded in a row above, and 160 is the first value
        // after the upper range.
        QTest::newRow("control characters") << "&#1; &#x1B; &#127; &#x80; &#159;"
                                            << "&#1; &#x1B; &#127; &#x80; &#159;";
        QTest::newRow("first after the controls") << "&#160;&#xA9;" << QStringLiteral("\u00a0\u00a9");
    }
    void decodeEntities()
    {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QCOMPARE(decodeHtmlEntities(html), text);
    }

    // Random Markdown and HTML texts read into compact cells: the same cells
    // as the reference reading (Markdown's lines listed and marked first,
    // HTML's cells decoded as text one by one), and the count that sizes the
    // lists gives their exact number of cells and runs and at least their
    // bytes.
    void markupRandomReadings()
    {
        QRandomGenerator random(20261216);
        // The bar and the line feed are listed twice to be drawn twice as often, which makes rows
        // and separators likely enough to meet.
        static char const* const markdown_pieces[] = {"|",  "|",    "-", "--", ":",  " ",       "\n",
                                                      "\n", "\r\n", "a", "bc", "\t", "\xc3\xa9"};
        // Besides tags, the pieces include a byte that is no valid UTF-8, white space of several
        // bytes, a reference that must stay undecoded, and a bare "&#" that whatever is drawn next
        // may or may not complete.
        static char const* const html_pieces[] = {
            "<table>",      "</table>", "<tr>",  "</tr>",     "<td>",   "</td>",    "<th>",     "</th>", "<TD class=x>",
            "<br>",         "</p>",     "<b>",   "</b>",      "&amp;",  "&lt;",     "&nbsp;",   " ",     "  ",
            "\n",           "\r\n",     "\t",    "\v",        "x",      "yz",       "\xc3\xa9", "\xff",  ">",
            "\xe2\x80\x83", "&#x27;",   "&#65;", "&#x1F600;", "&#160;", "&#xD800;", "&#10;",    "&#"};
        // Even rounds read Markdown and odd ones HTML, 1500 of each, with up to 59 pieces per
        // text. No pieces at all is possible too, so the empty text is covered.
        for (int round = 0; round < 3000; ++round) {
            bool const html = round % 2 == 1;
            QByteArray text;
            int const pieces = int(random.bounded(60));
            for (int i = 0; i < pieces; ++i) {
                if (html)
                    text += html_pieces[random.bounded(int(std::size(html_pieces)))];
                else
                    text += markdown_pieces[random.bounded(int(std::size(markdown_pieces)))];
            }
            RangeVector expected;
            // For HTML the reference is the reading into a RangeVector, so the two readings check
            // each other. For Markdown it is the separate reader at the top.
            if (html)
                Utilities::parseHtmlTableByteArray(text, expected);
            else
                readMarkdownByLists(text, expected);
            PastedCells compact;
            if (html)
                Utilities::parseHtmlTableByteArray(QByteArrayView(text), compact);
            else
                Utilities::parseMarkdownTableByteArray(QByteArrayView(text), compact);
            QCOMPARE(describePastedCells(compact), describe(expected).remove(QStringLiteral("S:")));
            PastedCells::Size const size =
                html ? Utilities::measureHtmlTableByteArray(text) : Utilities::measureMarkdownTableByteArray(text);
            // Cells and runs must be counted exactly, while the bytes may be overestimated but
            // never fall short of what the texts take.
            QCOMPARE(size.cells, compact.size());
            QCOMPARE(size.runs, qsizetype(compact.runs().size()));
            // A failure prints the text percent-encoded, so line ends, tabs and invalid bytes can
            // be read off the message and used to repeat the case.
            QVERIFY2(size.bytes >= compact.texts().byteSize(), text.toPercentEncoding().constData());
        }
    }

    void weightCoversTheReading_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("text");
        // The texts are this large so that the memory their cells take stands well above the fixed
        // allowance in the check; with small ones a wrong weight could pass unnoticed.
        constexpr int lines = 400'000;
        QByteArray markdown = "| a | b | c |\n|---|---|---|\n";
        QByteArray table = "<table>\n";
        QByteArray spaced = "<table>\n";
        QByteArray loose;
        QByteArray delimited;
        for (int i = 0; i < lines; ++i) {
            QByteArray const n = QByteArray::number(i);
            markdown += "| " + n + " | x | \xc3\xa9t\xc3\xa9 |\n";
            table += "<tr><td>" + n + "</td><td>x</td><td>\xc3\xa9t\xc3\xa9 &amp; <b>y</b></td></tr>\n";
            // Most of this text is white space that the cells lose, so its size in bytes says
            // little about what the reading keeps.
            spaced += "<tr>\n  <td>\n    " + n + "  x\n  </td>\n</tr>\n";
            loose += "<p>line " + n + " &amp; <i>more</i></p>\n";
            delimited += n + ",\"x \"\"y\"\"\"," + n + "\n";
        }
        table += "</table>\n";
        spaced += "</table>\n";
        // The opposite shape: all 400,000 lines go into one cell, so the weight rests on the
        // text's bytes and hardly on the number of cells or runs.
        QByteArray cell = "<table><tr><td>";
        for (int i = 0; i < lines; ++i)
            cell += "w\xc3\xa9<b>" + QByteArray::number(i) + "</b> &lt;\n";
        cell += "</td></tr></table>";
        QTest::newRow("Markdown") << "Markdown" << markdown;
        QTest::newRow("HTML table") << "HTML" << table;
        QTest::newRow("HTML table, white space") << "HTML" << spaced;
        QTest::newRow("HTML without a table") << "HTML" << loose;
        QTest::newRow("HTML, one large cell") << "HTML" << cell;
        QTest::newRow("delimited") << "Delimiter" << delimited;
    }

    // What a reading weighs before it reads is at least what it takes.
    void weightCoversTheReading()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, text);
        // Measured before the memory watch starts, so that whatever the measuring itself takes is
        // not counted as part of the reading.
        PastedCells::Size const size = format == QLatin1String("HTML") ? Utilities::measureHtmlTableByteArray(text)
            : format == QLatin1String("Markdown")                      ? Utilities::measureMarkdownTableByteArray(text)
                                                  : Utilities::measureCsvByteArray(text, ",", true);
        std::int64_t const weight = PastedCells::bytesFor(size);
        PastedCells cells;
        // The watch starts right before the reading and is read right after it, with nothing but
        // the parse between. Work moved in between would be charged to the reading.
        PeakResident peak;
        if (format == QLatin1String("HTML"))
            Utilities::parseHtmlTableByteArray(QByteArrayView(text), cells);
        else if (format == QLatin1String("Markdown"))
            Utilities::parseMarkdownTableByteArray(QByteArrayView(text), cells);
        else
            Utilities::parseCsvByteArray(QByteArrayView(text), cells, ',', true);
        std::int64_t const grown = peak.grownBytes();
        // Text outside tables is bounded where it is large.
        QVERIFY(cells.size() > 0);
        QVERIFY(size.cells >= cells.size());
        // The casts are needed because the format expects long long, while std::int64_t is plain
        // long on some platforms.
        qInfo("weighed %lld bytes, took %lld", static_cast<long long>(weight), static_cast<long long>(grown));
        // Skipping comes after the checks on the cell counts, so those still run where the memory
        // cannot be watched.
        if (!peak.active())
            QSKIP("the resident high-water mark cannot be watched here");
        // The allocator's rounding aside: a page or so a block.
        std::int64_t const slack = (std::int64_t(1) << 20) + weight / 64;
        // The allowance is 1 MiB plus a sixty-fourth of the weight: a reading weighed at 64 MiB
        // may grow the process by up to 66 MiB.
        QVERIFY2(grown <= weight + slack,
                 qPrintable(QStringLiteral("took %1 bytes, weighed %2").arg(grown).arg(weight)));
    }
};

// Runs the tests under a core application without a GUI, so no display is needed. The moc output
// is included after the class because a class with Q_OBJECT defined in a source file must be
// visible to it.
QTEST_GUILESS_MAIN(TestPastedTables)
#include "tst_pastedtables.moc"
