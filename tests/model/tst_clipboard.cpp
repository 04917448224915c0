/*
 * Exercises TableModel's clipboard code in both directions: the formats a selection is copied
 * into, and the cells read back from formats offered for pasting. The usual path is a small model
 * built from "|"-separated lines, a selection parsed from a short string, a call of copy(), and
 * exact comparison of the resulting texts or of the cells convertMimeToCellData() returns. Reading
 * is also tested alone, on hand-made QMimeData with competing, empty or broken payloads. The last
 * tests cover the parts underneath: the walker that lists the selected columns of a row, the byte
 * count of the selected cells, and the copy that gives up when its texts would not fit in the room
 * given.
 */
#include <memory>

#include <QtCore/QDataStream>
#include <QtCore/QMimeData>
#include <QtCore/QRandomGenerator>
#include <QtTest/QtTest>

#include "filledmodel.h"
#include "memoryguard.h"
#include "modeltestutil.h"
#include "selectedcellrows.h"

using FilledModel::modelCell;

// Qt Test finds the private slots by name: a slot ending in _data fills a table first, and its
// namesake then runs once per row of that table, taking the values with QFETCH. Column names and
// types in the two must therefore agree exactly. Slots without such a partner run once.
class TestClipboard : public QObject {
    Q_OBJECT

private slots:
    void copyTexts_data();
    void copyTexts();
    void copyHtml_data();
    void copyHtml();
    void formatsPresent_data();
    void formatsPresent();
    void headerRow_data();
    void headerRow();
    void itemModelListWritten();
    void roundTrip_data();
    void roundTrip();
    void randomRoundTrip();
    void readPriority_data();
    void readPriority();
    void malformedItemModelList_data();
    void malformedItemModelList();
    void rowWalkerMatchesCellArrays();
    void selectedCellsSize_data();
    void selectedCellsSize();
    void copyWeighsItself();
    void copyWeighsItsTextsAgainAsTheyGrow();
};

namespace {

// The part of an HTML copy between the fixed head and tail, or a note that
// one of them is wrong.
QString htmlBody(QString const& html);

// The head ends with an opened first row, so a body as compared in these tests starts at the first
// cell, while later rows bring their own <tr>.
const QString kHead = QStringLiteral(
    "<!DOCTYPE html>\n<html>\n<style>\ntable {\nborder: 1px solid black;\nborder-style: solid;\npadding: 0px;\n"
    "border-collapse: collapse;\n}\ntd {\nborder: 1px solid black;\nborder-style: solid;\npadding: 4px;\n}\n"
    "</style>\n<body>\n<table>\n<tr>");
const QString kTail = QStringLiteral("</table>\n</body>\n</html>\n");
// The type under which Qt's item views exchange dragged items. Its payload is a plain run of
// entries, each a row, a column and a map from role to value, with no count in front.
const QString kItemList = QStringLiteral("application/x-qabstractitemmodeldatalist");

// Selects the ranges, the main cell at the start of the first.
void selectWithMainCell(TableModel& model, QString const& selection)
{
    RangeVector ranges = ModelTest::parseRanges(selection);
    // The string must give at least one range, since front() of an empty vector is undefined.
    ranges.front().has_main_cell = true;
    // A whole row or column places its main cell by one index along its length, a block by row and
    // column. A single cell needs neither, as it is its own position.
    if (ranges.front().type == RangeType::ROW || ranges.front().type == RangeType::COLUMN)
        ranges.front().main_cell_index = 0;
    if (ranges.front().type == RangeType::TABLE) {
        ranges.front().main_cell_row = 0;
        ranges.front().main_cell_col = 0;
    }
    model.setSelection(ranges, true);
}

// A model of the given "|"-separated rows with the given selection; no
// header rows unless a test asks for them.
std::unique_ptr<TableModel> modelWith(QStringList const& lines, QString const& selection)
{
    // The order matters: header rows are set to none before the selection is made, so row 0 of the
    // lines is an ordinary data row in the expectations.
    auto model = FilledModel::make(lines);
    model->setNumberOfHeaderRows(0);
    selectWithMainCell(*model, selection);
    return model;
}

// convertCellDataToMime() hands over a raw pointer that the caller owns; wrapping it here frees it
// even when a failing check returns early from the test.
std::unique_ptr<QMimeData> copy(TableModel const& model, bool header)
{
    return std::unique_ptr<QMimeData>(model.convertCellDataToMime(header));
}

// "row,col=value" per cell, in order, separated by "; ".
QString describe(RangeVector const& cells)
{
    // The order of the cells is kept and not sorted, so comparing the string also checks the order
    // in which they were delivered.
    QStringList parts;
    for (Range const& cell : cells)
        parts << QStringLiteral("%1,%2=%3").arg(cell.row).arg(cell.col).arg(cell.value.toString());
    return parts.join(QStringLiteral("; "));
}

// Wrong ends come back as a note instead of a failed check, because a QCOMPARE in here could not
// return from the calling test; the caller's comparison then fails and shows the note.
QString htmlBody(QString const& html)
{
    if (!html.startsWith(kHead))
        return QStringLiteral("(wrong head)");
    if (!html.endsWith(kTail))
        return QStringLiteral("(wrong tail)");
    return html.mid(kHead.size(), html.size() - kHead.size() - kTail.size());
}

// Writes one entry of the item-model list by hand: row, column, then the role map as its count
// (1), its key and its value. These are the bytes QDataStream writes for a QMap<int, QVariant>
// with one element, so entries can simply be joined with + to make a longer list.
QByteArray listEntry(qint32 row, qint32 col, QVariant const& display)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << row << col << qint32(1) << qint32(Qt::DisplayRole) << display;
    return bytes;
}

} // namespace

void TestClipboard::copyTexts_data()
{
    QTest::addColumn<QStringList>("lines");
    // A selection is a list of ranges, each a letter and "row.col": c for a cell, r for a row, k
    // for a column and t for a block. A block may name its last cell too, as in "t3.1-4.2"; a bare
    // "t0.0" here takes in the whole table.
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("csv");
    QTest::addColumn<QString>("plain");

    const QStringList abcd {"a|b", "c|d"};
    // Lines are joined by a line feed with none after the last one, so two rows give exactly one.
    QTest::newRow("2x2 block as cells") << abcd << "c0.0 c0.1 c1.0 c1.1"
                                        << "a,b\nc,d"
                                        << "a\tb\nc\td";
    QTest::newRow("2x2 block as a block range") << abcd << "t0.0"
                                                << "a,b\nc,d"
                                                << "a\tb\nc\td";
    // The copied block is the rectangle around the selected cells. Here that is rows 0 to 1 and
    // columns 0 to 1, so the unselected (1, 1) still takes up a field and the second line is "c,"
    // and not "c".
    QTest::newRow("missing last cell is an empty field") << abcd << "c0.0 c0.1 c1.0"
                                                         << "a,b\nc,"
                                                         << "a\tb\nc\t";
    // The corners (0, 0) and (1, 1) span a 2x2 rectangle. Row 0 needs its trailing separator
    // before the line feed, and row 1 a leading one, or d would slide into column 0.
    QTest::newRow("unfinished row finished before the next") << abcd << "c0.0 c1.1"
                                                             << "a,\n,d"
                                                             << "a\t\n\td";
    // The rectangle is 3x3. Row 1 has no selected cell but keeps its two separators, which holds h
    // on the third line.
    QTest::newRow("gaps and an empty row") << QStringList {"a|b|c", "d|e|f", "g|h|i"} << "c0.0 c0.2 c2.1"
                                           << "a,,c\n,,\n,h,"
                                           << "a\t\tc\n\t\t\n\th\t";
    QTest::newRow("whole row") << QStringList {"a|b|c", "d|e|f"} << "r1.0"
                               << "d,e,f"
                               << "d\te\tf";
    // The block's bounds are the edge finders': a whole column (row) reaches
    // the last model row (column) and ends the block there, so a selected
    // cell beyond the data (an empty buffer cell) is left out, and a row of
    // the block without selected cells is a row of empty fields.
    QTest::newRow("whole column and a cell below the data") << QStringList {"a|b", "c|d"} << "k0.0 c3.1"
                                                            << "a,\nc,"
                                                            << "a\t\nc\t";
    QTest::newRow("whole row and a cell right of the data") << QStringList {"a|b", "c|d"} << "r0.0 c1.3"
                                                            << "a,b\n,"
                                                            << "a\tb\n\t";
    // A column range may start below the top: "k1.1" is column 1 from row 1 on, so b is left out.
    // With one column there are no separators at all.
    QTest::newRow("whole column from row 1") << QStringList {"a|b", "c|d", "e|f"} << "k1.1"
                                             << "d\nf"
                                             << "d\nf";
    QTest::newRow("comma quoted only in the comma text") << QStringList {"x,y|z"} << "c0.0 c0.1"
                                                         << "\"x,y\",z"
                                                         << "x,y\tz";
    // The tab text is written raw, so its line feed inside a value looks like a row end. Only the
    // comma text keeps such a value whole, which is why the two expectations differ.
    QTest::newRow("quotes doubled, line feed quoted") << QStringList {"say \"hi\"|two\nlines"} << "c0.0 c0.1"
                                                      << "\"say \"\"hi\"\"\",\"two\nlines\""
                                                      << "say \"hi\"\ttwo\nlines";
    // The literals are split after \x1e because a hex escape takes in every hex digit that
    // follows: "\x1ed" would be one escape, not the separator and a d.
    QTest::newRow("lone carriage return and record separator quoted") << QStringList {"a\rb|c\x1e"
                                                                                      "d"}
                                                                      << "c0.0 c0.1"
                                                                      << "\"a\rb\",\"c\x1e"
                                                                         "d\""
                                                                      << "a\rb\tc\x1e"
                                                                         "d";
    // One cell gives no comma text. The empty expectation works because QMimeData::data() returns
    // an empty array for a format it does not hold.
    QTest::newRow("single cell") << QStringList {"a|b"} << "c0.1"
                                 << ""
                                 << "b";
    // The tab text ends in "b\n" before trimming and loses that line feed although it belongs to
    // the value. In the comma text it stands inside quotes and stays.
    QTest::newRow("plain text loses only its final line feed") << QStringList {"a|b\n"} << "c0.0 c0.1"
                                                               << "a,\"b\n\""
                                                               << "a\tb";
}

void TestClipboard::copyTexts()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, selection);
    QFETCH(QString, csv);
    QFETCH(QString, plain);

    auto model = modelWith(lines, selection);
    auto mime = copy(*model, false);
    // This cannot tell a missing comma text from an empty one; formatsPresent() checks which
    // formats exist.
    QCOMPARE(QString::fromUtf8(mime->data(QStringLiteral("text/csv"))), csv);
    QCOMPARE(mime->text(), plain);
}

void TestClipboard::copyHtml_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("body");

    // White space is compared too: a selected cell is followed by a line feed, a skipped one is a
    // bare <td></td> with none.
    QTest::newRow("2x2 block") << QStringList {"a|b", "c|d"} << "t0.0"
                               << "<td>a</td>\n<td>b</td>\n</tr>\n<tr><td>c</td>\n<td>d</td>\n</tr>\n";
    // The rectangle is rows 0 to 2 and columns 0 to 1. Row 1 has no selected cell and is written
    // with line feeds after its <tr> and before its </tr>, unlike the rows around it.
    QTest::newRow("skipped cells and an empty row")
        << QStringList {"a|b", "c|d", "e|f"} << "c0.0 c2.1"
        << "<td>a</td>\n<td></td></tr>\n<tr>\n<td></td><td></td>\n</tr>\n<tr><td></td><td>f</td>\n</tr>\n";
    QTest::newRow("escaped") << QStringList {"<b>&|\"x\""} << "c0.0 c0.1"
                             << "<td>&lt;b&gt;&amp;</td>\n<td>&quot;x&quot;</td>\n</tr>\n";
    const QString longText(5000, QLatin1Char('x'));
    // A long value is cut to 4096 characters with its dots: 4093 kept plus 3. The neighbour y
    // shows that the cut ends with its own cell.
    QTest::newRow("display text is cut") << QStringList {longText + "|y"} << "c0.0 c0.1"
                                         << "<td>" + longText.left(4093) + "...</td>\n<td>y</td>\n</tr>\n";
}

void TestClipboard::copyHtml()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, selection);
    QFETCH(QString, body);

    auto model = modelWith(lines, selection);
    auto mime = copy(*model, false);
    QVERIFY(mime->hasHtml());
    QCOMPARE(htmlBody(mime->html()), body);
}

void TestClipboard::formatsPresent_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<bool>("header");
    // The letters must stand in the order c, t, h, l, as formatsPresent() appends them in that
    // order and compares the whole string.
    QTest::addColumn<QString>("formats"); // c csv, t text, h html, l item-model list

    QTest::newRow("single cell") << 3 << "c1.1" << false << "tl";
    // Asking for the header drops the item-model list, even here where the model has no header
    // rows.
    QTest::newRow("single cell with header") << 3 << "c1.1" << true << "t";
    QTest::newRow("two cells") << 3 << "c1.0 c1.1" << false << "cth";
    // The model has two columns, but "k0.0" selects one, so the number of cells equals the number
    // of rows. This row and the next sit on both sides of the limit: HTML is still made for 9,999
    // cells and no longer for 10,000.
    QTest::newRow("9,999 cells") << 9999 << "k0.0" << false << "cth";
    QTest::newRow("10,000 cells") << 10000 << "k0.0" << false << "ct";
    QTest::newRow("column of 20,000 cells") << 20000 << "k0.0" << false << "ct";
}

void TestClipboard::formatsPresent()
{
    QFETCH(int, rows);
    QFETCH(QString, selection);
    QFETCH(bool, header);
    QFETCH(QString, formats);

    auto model = std::make_unique<TableModel>(false);
    ModelTest::fill(*model, rows, 2);
    model->enforceTableSize();
    model->setNumberOfHeaderRows(0);
    RangeVector ranges = ModelTest::parseRanges(selection);
    ranges.front().has_main_cell = true;
    ranges.front().main_cell_index = 0;
    model->setSelection(ranges, true);

    auto mime = copy(*model, header);
    QString present;
    if (mime->hasFormat(QStringLiteral("text/csv")))
        present += QLatin1Char('c');
    if (mime->hasText())
        present += QLatin1Char('t');
    if (mime->hasHtml())
        present += QLatin1Char('h');
    if (mime->hasFormat(kItemList))
        present += QLatin1Char('l');
    QCOMPARE(present, formats);
    // Counts the lines of the large copies without writing out their text: 10,000 rows must give
    // 9,999 line feeds, as the last line has none.
    if (selection.startsWith(QLatin1Char('k')))
        QCOMPARE(mime->text().count(QLatin1Char('\n')), rows - 1);
}

void TestClipboard::headerRow_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("csv");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("expectedHtml");

    // The header line follows the block's columns: column 1 is not selected, so h1 is missing and
    // its field is empty, just as in the data lines. An empty expectedHtml means the HTML is not
    // compared.
    QTest::newRow("rows 3 to 5 of columns 0 and 2") << "c3.0 c4.0 c5.0 c3.2 c4.2 c5.2"
                                                    << "\"h,0\",,h2\nr3c0,,r3c2\nr4c0,,r4c2\nr5c0,,r5c2"
                                                    << "h,0\t\th2\nr3c0\t\tr3c2\nr4c0\t\tr4c2\nr5c0\t\tr5c2"
                                                    << "";
    // The header adds a second line to the plain text, yet the copy still counts as a single cell
    // and has no comma text.
    QTest::newRow("one cell") << "c2.1"
                              << ""
                              << "h1\nr2c1"
                              << "";
    // With row 0 in the selection the header is already the first line; adding it again would copy
    // it twice.
    QTest::newRow("header row selected too: no header") << "c0.0 c1.0"
                                                        << "\"h,0\"\nr1c0"
                                                        << "h,0\nr1c0"
                                                        << "";
    QTest::newRow("html carries the header")
        << "c1.0 c1.2"
        << "\"h,0\",,h2\nr1c0,,r1c2"
        << "h,0\t\th2\nr1c0\t\tr1c2"
        << "<td>h,0</td>\n<td></td><td>h2</td>\n</tr>\n<tr><td>r1c0</td>\n<td></td><td>r1c2</td>\n</tr>\n";
}

void TestClipboard::headerRow()
{
    QFETCH(QString, selection);
    QFETCH(QString, csv);
    QFETCH(QString, plain);
    QFETCH(QString, expectedHtml);

    auto model = std::make_unique<TableModel>(false);
    ModelTest::fill(*model, 6, 3);
    // The header texts replace what fill() wrote into row 0. The comma in the first one makes the
    // header line pass through the quoting of the comma text as well.
    model->tableData.setValueRaw(0, 0, QStringLiteral("h,0"), false);
    model->tableData.setValueRaw(0, 1, QStringLiteral("h1"), false);
    model->tableData.setValueRaw(0, 2, QStringLiteral("h2"), false);
    model->enforceTableSize();
    model->setNumberOfHeaderRows(1);
    // The expectations hold only with one visible header row, so this stops the test here if the
    // model did not take the setting.
    QCOMPARE(model->numVisibleHeaderRows, 1);
    RangeVector ranges = ModelTest::parseRanges(selection);
    ranges.front().has_main_cell = true;
    model->setSelection(ranges, true);

    auto mime = copy(*model, true);
    QCOMPARE(QString::fromUtf8(mime->data(QStringLiteral("text/csv"))), csv);
    QCOMPARE(mime->text(), plain);
    // A copy with a header never offers the item-model list here, not even for one cell.
    QVERIFY(!mime->hasFormat(kItemList));
    if (!expectedHtml.isEmpty())
        QCOMPARE(htmlBody(mime->html()), expectedHtml);

    // Without the flag the header line stays out.
    if (!selection.startsWith(QStringLiteral("c0."))) {
        // The expected text is the one with the header, from just after its first line feed:
        // "h1\nr2c1" becomes "r2c1". Selections starting in row 0 are excluded above because their
        // first line is a selected cell and not an added header.
        auto without = copy(*model, false);
        QCOMPARE(without->text(), plain.mid(plain.indexOf(QLatin1Char('\n')) + 1));
    }
}

void TestClipboard::itemModelListWritten()
{
    // One entry at (0, 0) in the layout every Qt item view reads, carrying
    // the cell's whole text (the plain text loses the final line feed).
    auto model = modelWith({"a|two\n"}, "c0.1");
    auto mime = copy(*model, false);
    QCOMPARE(mime->text(), QStringLiteral("two"));
    QDataStream stream(mime->data(kItemList));
    int row = -1;
    int col = -1;
    QMap<int, QVariant> roles;
    stream >> row >> col >> roles;
    // The status has to be checked along with the numbers: a failed integer read leaves 0 in its
    // target, which would pass as row 0 or column 0. Being at the end then shows that exactly one
    // entry was written.
    QCOMPARE(stream.status(), QDataStream::Ok);
    QVERIFY(stream.atEnd());
    QCOMPARE(row, 0);
    QCOMPARE(col, 0);
    QCOMPARE(roles.size(), 1);
    QCOMPARE(roles.value(Qt::DisplayRole).toString(), QStringLiteral("two\n"));

    RangeVector cells;
    // Reading back gives "two\n" and not "two", which shows that the item-model list is used ahead
    // of the trimmed plain text. The cell came from column 1 and arrives at (0, 0).
    TableModel::convertMimeToCellData(mime.get(), cells);
    QCOMPARE(describe(cells), QStringLiteral("0,0=two\n"));

    // An empty selection copies one empty entry and an empty text.
    model->selection.clear();
    // The selection was changed directly and not through setSelection(), so what is looked up from
    // it has to be brought up to date by hand.
    model->refreshSelectionLookup();
    auto empty = copy(*model, false);
    QCOMPARE(empty->text(), QString());
    // The vector still holds the cell read before; the exact comparison also shows that it was
    // replaced and not added to.
    TableModel::convertMimeToCellData(empty.get(), cells);
    QCOMPARE(describe(cells), QStringLiteral("0,0="));
}

void TestClipboard::roundTrip_data()
{
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("plain values") << QStringList {"a|b|c", "d|e|f"};
    QTest::newRow("lone carriage returns") << QStringList {"a\rb|c", "d|\r"};
    QTest::newRow("record separators") << QStringList {"a\x1e"
                                                       "b|c",
                                                       "\x1e|e"};
    // Covers values that look like structure in a delimited text: a cell that is only a line feed,
    // one that is only a comma, and a CR LF inside a value. The "|" cannot be used in a value
    // here, since it separates the cells of the lines.
    QTest::newRow("line ends, quotes, commas, tabs") << QStringList {"a\r\nb|\"q\"|x,y", "t\tu|\n|,"};
    QTest::newRow("non-ASCII") << QStringList {"äöü|日本", "€|𝄞"};
    QTest::newRow("empty cells inside") << QStringList {"a||c", "|e|"};
}

void TestClipboard::roundTrip()
{
    // Cells copied and pasted come back with the same texts at the same
    // places: no value is split or merged on the way.
    QFETCH(QStringList, lines);
    auto model = modelWith(lines, "t0.0");
    auto mime = copy(*model, false);
    RangeVector cells;
    TableModel::convertMimeToCellData(mime.get(), cells);

    QStringList got;
    for (Range const& cell : cells) {
        while (got.size() <= cell.row)
            got << QString();
        // An empty string has to become no fields, because split() would return one empty field
        // for it. Row "|e|" shows the steps: its first empty cell leaves the string empty, e is
        // then padded by one field to "|e", and the last empty cell makes "|e|". This relies on
        // the cells of a row arriving from left to right.
        QStringList fields = got[cell.row].isEmpty() ? QStringList() : got[cell.row].split(QLatin1Char('|'));
        while (fields.size() < cell.col)
            fields << QString();
        fields << cell.value.toString();
        got[cell.row] = fields.join(QLatin1Char('|'));
    }
    QCOMPARE(got, lines);
}

void TestClipboard::randomRoundTrip()
{
    // Random tables of the characters that steer the delimited texts: each
    // copied block pastes back cell for cell.
    static const QStringList pieces {"a", ",", "\"", "\n", "\r", "\x1e", "\t", " ", "é", "\r\n", "|"};
    // The seed is fixed, so a failing round comes back with the same table on every run.
    QRandomGenerator rng(77);
    for (int round = 0; round < 200; ++round) {
        // Tables are 1 to 4 cells each way. A 1x1 table copies as a single cell, so some rounds
        // can go through the item-model list instead of the comma text.
        int const rows = 1 + int(rng.bounded(4));
        int const cols = 1 + int(rng.bounded(4));
        auto model = std::make_unique<TableModel>(false);
        model->setNumberOfHeaderRows(0);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c) {
                QString value;
                // A value is made of 0 to 3 pieces, so empty cells turn up often, and pairs such
                // as a quote next to a line feed arise by chance.
                for (int n = int(rng.bounded(4)); n > 0; --n)
                    value += pieces[qsizetype(rng.bounded(quint32(pieces.size())))];
                model->tableData.setValueRaw(r, c, value, false);
            }
        }
        model->enforceTableSize();
        Range block(RangeType::TABLE, RangeIndexType::MODEL);
        block.has_main_cell = true;
        block.main_cell_row = 0;
        block.main_cell_col = 0;
        model->setSelection(block);

        auto mime = copy(*model, false);
        RangeVector cells;
        TableModel::convertMimeToCellData(mime.get(), cells);
        // The loop over the pasted cells below sees only what came back, so a value lost on the
        // way would go unnoticed. Counting the non-empty cells on both sides closes that gap,
        // while empty cells may be left out of the paste without failing.
        int filled = 0;
        for (int r = 0; r < model->rowCountModel(); ++r) {
            for (int c = 0; c < model->columnCountModel(); ++c)
                filled += model->tableData.getValueModel(r, c).toString().isEmpty() ? 0 : 1;
        }
        int pasted_filled = 0;
        for (Range const& cell : cells) {
            // The block starts at (0, 0), so a pasted position is also the position in the model
            // and no offset is needed.
            const QString stored = model->tableData.getValueModel(cell.row, cell.col).toString();
            // The comma text is percent-encoded in the message, since the control characters being
            // tested would be invisible or break up the output.
            QVERIFY2(
                cell.value.toString() == stored,
                qPrintable(QStringLiteral("(%1, %2): %3")
                               .arg(cell.row)
                               .arg(cell.col)
                               .arg(QString::fromLatin1(mime->data(QStringLiteral("text/csv")).toPercentEncoding()))));
            pasted_filled += stored.isEmpty() ? 0 : 1;
        }
        QCOMPARE(pasted_filled, filled);
    }
}

void TestClipboard::readPriority_data()
{
    QTest::addColumn<QStringList>("types");
    QTest::addColumn<QList<QByteArray>>("payloads");
    QTest::addColumn<QString>("cells");

    const QByteArray table = "<table><tr><td>h1</td><td>h2</td></tr><tr><td>x</td></tr></table>";
    QTest::newRow("comma text before plain text")
        << QStringList {"text/csv", "text/plain"} << QList<QByteArray> {"a,b", "x\ty"} << "0,0=a; 0,1=b";
    // Positions are made relative to the smallest row and column: (4, 2) and (5, 3) become (0, 0)
    // and (1, 1).
    QTest::newRow("item-model list before comma text")
        << QStringList {kItemList, "text/csv"} << QList<QByteArray> {listEntry(4, 2, "L") + listEntry(5, 3, "M"), "a,b"}
        << "0,0=L; 1,1=M";
    // The marker counts by being present, as its payload is empty. The comma in "a,b" stays in the
    // value and only the tab divides.
    QTest::newRow("Csv marker reads the plain text by tabs")
        << QStringList {"Csv", "text/plain"} << QList<QByteArray> {"", "a,b\tc\n\n"} << "0,0=a,b; 0,1=c";
    // Everything after d is dropped, including a line that holds just a tab. The CR before the
    // line feed belongs to the line end and does not stick to d.
    QTest::newRow("trailing line ends add no empty row")
        << QStringList {"text/plain"} << QList<QByteArray> {"a\tb\nc\td\r\n\n\t\r\n"} << "0,0=a; 0,1=b; 1,0=c; 1,1=d";
    QTest::newRow("utf-8 plain type when plain is empty")
        << QStringList {"text/plain", "text/plain;charset=utf-8"} << QList<QByteArray> {"", "é\tü"} << "0,0=é; 0,1=ü";
    // HTML is used only in the next row's situation, where a plain text is offered too but has
    // nothing in it.
    QTest::newRow("HTML alone gives nothing") << QStringList {"text/html"} << QList<QByteArray> {table} << "";
    // The second table row has one cell, and no empty (1, 1) is made up to fill the rectangle.
    QTest::newRow("blank plain text falls back to the HTML table")
        << QStringList {"text/plain", "text/html"} << QList<QByteArray> {"\n\t\r\n", table} << "0,0=h1; 0,1=h2; 1,0=x";
    QTest::newRow("plain text that parses wins over HTML")
        << QStringList {"text/plain", "text/html"} << QList<QByteArray> {"p", table} << "0,0=p";
    QTest::newRow("unknown formats give nothing") << QStringList {"image/png"} << QList<QByteArray> {"\x89PNG"} << "";
    QTest::newRow("quoted fields of the comma text")
        << QStringList {"text/csv"} << QList<QByteArray> {"\"a\rb\",\"c\nd\"\n"} << "0,0=a\rb; 0,1=c\nd";
}

void TestClipboard::readPriority()
{
    QFETCH(QStringList, types);
    QFETCH(QList<QByteArray>, payloads);
    QFETCH(QString, cells);

    QMimeData mime;
    // Types and payloads are paired by index, so both lists of a row must have the same length.
    for (qsizetype i = 0; i < types.size(); ++i)
        mime.setData(types[i], payloads[i]);
    // Starts with a stale cell, so that the rows expecting no cells fail if the output is left
    // untouched when nothing can be read.
    RangeVector out {modelCell(9, 9)}; // emptied first
    TableModel::convertMimeToCellData(&mime, out);
    QCOMPARE(describe(out), cells);
}

void TestClipboard::malformedItemModelList_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QString>("cells");

    const QByteArray good = listEntry(2, 3, QStringLiteral("g"));
    // Writes any fields one after another through a fold over <<, with no check that they form a
    // whole entry. That lets a row stop or go wrong at a chosen field.
    auto raw = [](auto... fields) {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        (stream << ... << fields);
        return bytes;
    };

    // Nine bytes are the row (4), the column (4) and the first byte of the role count. The
    // complete first entry is kept, and its (2, 3) becomes (0, 0), as in the other rows that start
    // with it.
    QTest::newRow("truncated second entry") << good + listEntry(3, 3, QStringLiteral("h")).left(9) << "0,0=g";
    QTest::newRow("role count of four billion") << good + raw(qint32(0), qint32(0), quint32(0xFFFFFFF0)) << "0,0=g";
    // A QVariant is streamed as its type number, a null flag and the value. Here the string's
    // length claims about two billion bytes and none follow, so the length must not be used to
    // reserve memory.
    QTest::newRow("string longer than the data") << good
            + raw(qint32(3), qint32(3), qint32(1), qint32(0), quint32(QMetaType::QString), qint8(0),
                  quint32(0x7FFFFFF0)) << "0,0=g";
    QTest::newRow("string list claiming a billion strings") << good
            + raw(qint32(3), qint32(3), qint32(1), qint32(0), quint32(QMetaType::QStringList), qint8(0),
                  quint32(0x3C000000), QStringLiteral("x")) << "0,0=g";
    QTest::newRow("negative row") << good + listEntry(-1, 3, QStringLiteral("n")) << "0,0=g";
    // An entry without roles is still a cell, only with an empty text: (4, 3) relative to (2, 3)
    // is (2, 0).
    QTest::newRow("a role without a display role") << good + raw(qint32(4), qint32(3), qint32(0)) << "0,0=g; 2,0=";

    // A list nested a hundred thousand deep would recurse the stack away in
    // a generic reader.
    QByteArray nested = raw(qint32(5), qint32(3), qint32(1), qint32(0));
    // Each pass adds 9 bytes: the type (4), the null flag (1) and a count of one element (4), that
    // element being the next list. The 900,000 bytes end inside the innermost list, so the value
    // is never complete.
    for (int i = 0; i < 100000; ++i)
        nested += raw(quint32(QMetaType::QVariantList), qint8(0), quint32(1));
    QTest::newRow("deeply nested list") << good + nested << "0,0=g";
    // The value stands under role 1 and not under the display role; the entry is dropped all the
    // same, since the reader cannot get past a value it does not read.
    QTest::newRow("image type") << good
            + raw(qint32(5), qint32(3), qint32(1), qint32(1), quint32(QMetaType::QImage), qint8(0), quint32(0x7FFFFFF0))
                                << "0,0=g";
    QTest::newRow("user type") << good
            + raw(qint32(5), qint32(3), qint32(1), qint32(0), quint32(QMetaType::User), qint8(0), QByteArray("Range"))
                               << "0,0=g";
    // There is no good entry in front this time, so the list yields no cells and the plain text
    // set by the test is read instead.
    QTest::newRow("nothing readable falls through to the text")
        << raw(qint32(0), qint32(0), qint32(1), qint32(1), quint32(QMetaType::QImage)) << "0,0=t";
}

void TestClipboard::malformedItemModelList()
{
    QFETCH(QByteArray, list);
    QFETCH(QString, cells);

    QMimeData mime;
    mime.setData(kItemList, list);
    // The text makes the two outcomes distinguishable: "g" means the readable part of the list was
    // used, "t" that the list was passed over.
    mime.setText(QStringLiteral("t"));
    RangeVector out;
    TableModel::convertMimeToCellData(&mime, out);
    QCOMPARE(describe(out), cells);
}

void TestClipboard::rowWalkerMatchesCellArrays()
{
    // The copy walks rows without expanding whole lines into cells; it must
    // cover exactly the cells the model's cell arrays expand the same
    // ranges into, buffer cells and negative starts included.
    auto model = std::make_unique<TableModel>(false);
    ModelTest::fill(*model, 9, 7);
    model->enforceTableSize();
    QRandomGenerator rng(1234);
    for (int round = 0; round < 400; ++round) {
        RangeVector ranges;
        int const count = 1 + int(rng.bounded(6));
        for (int i = 0; i < count; ++i) {
            Range range(RangeType(rng.bounded(5)), RangeIndexType::MODEL);
            // Rows run from -2 to 10 and columns from -2 to 8 against a table of 9 by 7, so ranges
            // start before, inside and past the data.
            range.row = int(rng.bounded(13)) - 2;
            range.col = int(rng.bounded(11)) - 2;
            ranges.push_back(range);
        }
        // The model's expansion works on its own list, so the walker gets the ranges exactly as
        // they were drawn.
        RangeVector copy = ranges;
        std::vector<RangeVector> expected;
        model->getCellArrayByRows(expected, copy, false, false);

        SelectedCellRows rows(ranges, model->rowCountModel(), model->columnCountModel());
        std::vector<RangeVector> got;
        std::vector<int> cols;
        // Goes from the lowest row drawn, -2, to one past the highest, 10. Rows without columns
        // are skipped, as the model's arrays have no element for them either.
        for (int row = -2; row < 12; ++row) {
            rows.columnsOfRow(row, cols);
            if (cols.empty())
                continue;
            RangeVector element;
            for (int col : cols)
                element.emplace_back(row, col, RangeIndexType::MODEL);
            got.push_back(element);
        }
        // Has to come before the loop: on a mismatch it returns from the test, which keeps
        // expected[i] within its bounds.
        QCOMPARE(got.size(), expected.size());
        int top = INT_MAX;
        int left = INT_MAX;
        int bottom = INT_MIN;
        int right = INT_MIN;
        for (std::size_t i = 0; i < got.size(); ++i) {
            QCOMPARE(ModelTest::formatRanges(got[i]), ModelTest::formatRanges(expected[i]));
            top = std::min(top, got[i].front().row);
            bottom = std::max(bottom, got[i].front().row);
            // Taking the first and last column as the extremes needs them in ascending order.
            left = std::min(left, got[i].front().col);
            right = std::max(right, got[i].back().col);
        }
        int b_top = 0, b_left = 0, b_bottom = 0, b_right = 0;
        // Asks a fresh walker, so the bounds cannot depend on the rows walked before. It returns
        // false when nothing is covered, and the four numbers are then not compared.
        QCOMPARE(SelectedCellRows(ranges, model->rowCountModel(), model->columnCountModel())
                     .bounds(b_top, b_left, b_bottom, b_right),
                 !got.empty());
        if (!got.empty()) {
            QCOMPARE(QList<int>({b_top, b_left, b_bottom, b_right}), QList<int>({top, left, bottom, right}));
        }
    }
}

void TestClipboard::selectedCellsSize_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("selection");
    const QStringList setups {QString(), QStringLiteral("concealed column"), QStringLiteral("transposed"),
                              QStringLiteral("UTF-16")};
    const QStringList selections {QStringLiteral("t0.0-4.3"), QStringLiteral("k0.1"), QStringLiteral("c0.0 c0.2 c0.3"),
                                  QStringLiteral("r1.0 t3.1-4.2 c2.3"), QStringLiteral("t1.2-3.3")};
    // Crosses 4 setups with 5 selections into 20 rows. The empty setup leaves the model as built
    // and appears as "stored rows" in the row names.
    for (QString const& setup : setups) {
        for (QString const& selection : selections)
            QTest::addRow("%s %s", qPrintable(setup.isEmpty() ? QStringLiteral("stored rows") : setup),
                          qPrintable(selection))
                << setup << selection;
    }
}

void TestClipboard::selectedCellsSize()
{
    // What a copy weighs itself by: the selected cells' UTF-8 bytes, from
    // the rows' cell ends where the table keeps them (concealed cells left
    // out), else from the cells' texts; both give every byte of a small table.
    QFETCH(QString, setup);
    QFETCH(QString, selection);
    // The lines mix lengths on purpose: characters of two and three bytes, quotes and commas,
    // empty cells, and a fourth line with two of the four cells. The "c0.0" is only a placeholder
    // until the setup is done.
    auto model = modelWith({QStringLiteral("id|n\u00e4me|\u20acuro|x"), QStringLiteral("1|quoted, text|\"q\"|"),
                            QStringLiteral("22|b|ccc|dddd"), QStringLiteral("333|\u00e9"),
                            QStringLiteral("|a long cell of forty bytes and some|y|z")},
                           QStringLiteral("c0.0"));
    if (setup == QLatin1String("concealed column"))
        model->tableData.concealModelCol(1, false);
    else if (setup == QLatin1String("transposed"))
        model->toggleTranspose();
    else if (setup == QLatin1String("UTF-16"))
        QVERIFY(model->tableData.setEncoding(EncodingType::UTF_16LE, true));
    // Selected after the setup, because concealing or transposing changes what a row and column
    // number refers to.
    selectWithMainCell(*model, selection);

    // Read after the setup as well, since that can change the counts.
    int const rows = model->rowCountModel();
    int const cols = model->columnCountModel();
    SelectedCellRows walker(model->selection, rows, cols);
    std::vector<int> covered;
    std::int64_t cells = 0;
    std::int64_t bytes = 0;
    for (int row = 0; row < rows; ++row) {
        walker.columnsOfRow(row, covered);
        // A single cell left past the last column by the concealment is not
        // copied.
        for (int const col : covered) {
            if (col >= cols)
                continue;
            ++cells;
            // Sizes are counted in UTF-8 whatever the table's own encoding, so the euro sign is 3
            // bytes in the UTF-16 setup too.
            bytes += model->tableData.getValueModel(row, col).toString().toUtf8().size();
        }
    }
    // Without this, a walker that found nothing would agree with a size of zero and the test would
    // prove nothing.
    QVERIFY(cells > 0);
    // The last row and column are included in the bounds, hence the minus one.
    TableModel::CellsSize const size = model->selectedCellsSize(0, 0, rows - 1, cols - 1);
    QCOMPARE(size.cells, cells);
    QCOMPARE(size.bytes, bytes);
}

void TestClipboard::copyWeighsItself()
{
    // A copy weighs its texts before it builds them: refused (null) where
    // they cannot fit, made as ever where they can. 12,000 cells: no HTML.
    QStringList lines;
    // A row is its number, 100 letters of one byte, 100 of two bytes, three single letters and
    // five tabs: 308 bytes plus the digits. All 2000 rows come to about 625,000 bytes, so the
    // estimate should be a little over 3.1 million.
    for (int row = 0; row < 2000; ++row)
        lines << QStringLiteral("%1|%2|%3|b|c|d").arg(row).arg(QString(100, QLatin1Char('a')), QString(100, u'\u00e9'));
    auto model = modelWith(lines, QStringLiteral("t0.0-1999.5"));
    std::int64_t const estimate = model->copyBytes(false);
    std::unique_ptr<QMimeData> const unweighed(model->convertCellDataToMime(false));
    QVERIFY(!unweighed->hasHtml());
    qsizetype const text_bytes = unweighed->text().toUtf8().size();
    // The tab and comma texts as bytes, the text as a QString, the bytes of
    // it handed to another program, and the tab text's bytes not yet back
    // from the copy's thread then: five times the text, a little more for
    // the line ends.
    QVERIFY2(estimate >= 5 * text_bytes && estimate <= 5 * text_bytes + 5 * 2000,
             qPrintable(QStringLiteral("%1 for %2").arg(estimate).arg(text_bytes)));

    // With half the estimate as room the copy must be refused, and the result is null rather than
    // a shortened copy.
    QCOMPARE(model->convertCellDataToMime(false, estimate / 2), nullptr);
    // The cast comes before the shift because shifting a 32-bit int by 40 is undefined.
    std::unique_ptr<QMimeData> const weighed(model->convertCellDataToMime(false, std::int64_t(1) << 40));
    QVERIFY(weighed);
    // A limit decides only whether the copy is made; both texts must be the same as without one.
    QCOMPARE(weighed->text(), unweighed->text());
    QCOMPARE(weighed->data(QStringLiteral("text/csv")), unweighed->data(QStringLiteral("text/csv")));
}

void TestClipboard::copyWeighsItsTextsAgainAsTheyGrow()
{
    // Cells of quotes: the comma text doubles each one, the HTML table
    // writes each as six characters, far past the estimate made from the
    // cells' bytes. With room for the estimate but not for the texts, the
    // copy stops as they outgrow it.
    QStringList lines;
    // Each cell is 300 quotes: 300 bytes in the tab text, 602 in the comma text once doubled and
    // enclosed, and 1800 characters in the HTML. With 4000 cells the selection is below the limit
    // for HTML, so that part is built too.
    for (int row = 0; row < 2000; ++row)
        lines << QString(300, QLatin1Char('"')) + QLatin1Char('|') + QString(300, QLatin1Char('"'));
    auto model = modelWith(lines, QStringLiteral("t0.0-1999.1"));
    std::int64_t const estimate = model->copyBytes(false);
    std::int64_t room = estimate;
    // Raises the room by a sixteenth at a time until the guard accepts the estimate, which may
    // take more room than the estimate itself. The room found is barely enough for the first
    // weighing, so the null below must come from weighing the texts again as they grow.
    while (!MemoryGuard::fits(estimate, room))
        room += room / 16;
    QCOMPARE(model->convertCellDataToMime(false, room), nullptr);
    // Eight times that room holds the grown texts too, so the same selection is copied in full,
    // HTML included.
    std::unique_ptr<QMimeData> const made(model->convertCellDataToMime(false, 8 * room));
    QVERIFY(made);
    QVERIFY(made->hasHtml());
    // A line is 300 + 1 + 300 characters and a line feed, 602 in all; the minus one is the last
    // line feed, which the plain text drops.
    QCOMPARE(made->text().size(), 2000 * 602 - 1);
}

// Supplies main(). The moc output is included below because the Q_OBJECT class is defined in this
// source file and not in a header; without it the class's meta-object would be undefined at link
// time.
QTEST_MAIN(TestClipboard)
#include "tst_clipboard.moc"
