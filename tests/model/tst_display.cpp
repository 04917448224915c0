/*
 * Checks what TableModel answers when a view asks for text, colours, fonts and header captions,
 * and how it derives column labels. The tests build small models with FilledModel, set their state
 * through setters or access(), and compare what data(), headerData() and the label getters return.
 * Drags and searches are imitated by writing their ranges into the model, so no view is needed.
 * The test functions share no model, so their order does not matter.
 */
#include <QtTest/QtTest>

#include <QtGui/QBrush>
#include <QtGui/QFont>

#include "filledmodel.h"
#include "modeltestaccess.h"

using FilledModel::line;
using FilledModel::modelCell;

// Qt Test runs a slot once for each row added by its partner ending in _data. The names and types
// given to addColumn must match those in QFETCH, or the fetch fails.
class TestDisplay : public QObject {
    Q_OBJECT

private slots:
    void longTexts_data();
    void longTexts();
    void replacePreview_data();
    void replacePreview();
    void background_data();
    void background();
    void foregroundAndFont();
    void headers_data();
    void headers();
    void columnLabels();
    void columnLabelEdges();
    void fonts();
};

namespace {

// Every colour distinct, so that a wrong branch shows in the comparison.
Theme distinctTheme()
{
    // The number tells the field: 1 and 2 are text, 3 the selection, 100 to 120 body cells, 130 to
    // 150 headers and 160 to 180 highlights. A failed comparison thus shows which branch was
    // taken.
    Theme theme;
    theme.textColor = QColor(1, 1, 1);
    theme.highlightedCellTextColor = QColor(2, 2, 2);
    theme.selectedCellColor = QColor(3, 3, 3);
    theme.cellColor = QColor(100, 100, 100);
    theme.cellShade1Color = QColor(110, 110, 110);
    theme.cellShade2Color = QColor(120, 120, 120);
    theme.headerCellColor = QColor(130, 130, 130);
    theme.headerCellShade1Color = QColor(140, 140, 140);
    theme.headerCellShade2Color = QColor(150, 150, 150);
    theme.highlightedCellColor = QColor(160, 160, 160);
    theme.highlightedCellShade1Color = QColor(170, 170, 170);
    theme.highlightedCellShade2Color = QColor(180, 180, 180);
    // Three different channels, so that a blend which mixes up red, green and blue gives a wrong
    // colour.
    theme.setMainCellColor(QStringLiteral("#c80032")); // (200, 0, 50)
    // A tinted cell takes a quarter of the main colour: red is 100 * 0.75 + 200 * 0.25 = 125,
    // green 75, and blue 87.5, which the tint rows expect as 87.
    theme.mainCellBlendFactor = 0.25f;
    return theme;
}

// If the model returns no colour, value<QColor>() yields an invalid QColor, which equals none of
// the theme's colours, so the comparison fails.
QColor backgroundOf(TableModel const& model, int row, int col)
{
    return model.data(model.index(row, col), Qt::BackgroundRole).value<QColor>();
}

} // namespace

// The limit of 4096 characters includes the three dots: a text of 4097 keeps its first 4093
// characters and gains the dots, which makes 4096 again. The lengths 4096 and 4097 stand on either
// side of the boundary.
void TestDisplay::longTexts_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("shownLength");
    QTest::addColumn<bool>("cut");

    QTest::newRow("short") << 10 << 10 << false;
    QTest::newRow("exactly the limit") << 4096 << 4096 << false;
    QTest::newRow("one over") << 4097 << 4096 << true;
    QTest::newRow("5000") << 5000 << 4096 << true;
}

void TestDisplay::longTexts()
{
    QFETCH(int, length);
    QFETCH(int, shownLength);
    QFETCH(bool, cut);

    QString text;
    // The letters cycle from a to z, so a cut at the wrong place changes the text and not just its
    // length.
    for (int i = 0; i < length; ++i)
        text += QChar(u'a' + i % 26);
    auto model = FilledModel::make({QStringLiteral("h"), text});
    const QModelIndex cell = model->index(1, 0);

    const QString shown = model->data(cell, Qt::DisplayRole).toString();
    QCOMPARE(shown.size(), shownLength);
    QCOMPARE(shown, cut ? text.left(4093) + QStringLiteral("...") : text);
    // The edit role must give the full text, since an editor opened on the shortened one would
    // write the dots back and lose the rest.
    QCOMPARE(model->data(cell, Qt::EditRole).toString(), text);
}

// A replacement shows when preview is on and the match carries a value. An invalid QVariant means
// there is none, so the cell keeps its own text even with preview on.
void TestDisplay::replacePreview_data()
{
    QTest::addColumn<bool>("preview");
    QTest::addColumn<QVariant>("replacement");
    QTest::addColumn<QString>("shown");

    QTest::newRow("preview on") << true << QVariant(QStringLiteral("new")) << QStringLiteral("new");
    QTest::newRow("preview off") << false << QVariant(QStringLiteral("new")) << QStringLiteral("old");
    QTest::newRow("no replacement carried") << true << QVariant() << QStringLiteral("old");
}

void TestDisplay::replacePreview()
{
    QFETCH(bool, preview);
    QFETCH(QVariant, replacement);
    QFETCH(QString, shown);

    // Raw row 1 is concealed, so the match at raw row 2 shows at model row 1.
    auto model = FilledModel::make({QStringLiteral("h|h"), QStringLiteral("x|x"), QStringLiteral("y|old")});
    model->tableData.concealRawRow(1, false);
    // The match is in raw coordinates while data() is asked in model ones: raw (2, 1) is model (1,
    // 1) here. A lookup without the conversion would miss it.
    Range match(2, 1, RangeIndexType::RAW);
    match.value = replacement;
    access(*model).highlighted_ranges() = RangeVector {match};
    access(*model).find_replace_query().preview_replace = preview;

    QCOMPARE(model->data(model->index(1, 1), Qt::DisplayRole).toString(), shown);
    // Unlike the cut of long texts, the preview reaches the edit role too.
    QCOMPARE(model->data(model->index(1, 1), Qt::EditRole).toString(), shown);
    QCOMPARE(model->data(model->index(1, 0), Qt::DisplayRole).toString(), QStringLiteral("y"));
}

// The rows pin down which colour wins: the main cell beats a highlight and the row tint, and a
// highlight beats the header. Banding counts odd rows and odd columns: one of the two gives shade
// 1, both give shade 2, neither leaves the base colour.
void TestDisplay::background_data()
{
    QTest::addColumn<bool>("shadeRows");
    QTest::addColumn<bool>("shadeCols");
    QTest::addColumn<bool>("tintRow");
    QTest::addColumn<RangeVector>("extraSelection"); // beside the main cell (2, 2)
    QTest::addColumn<Range>("anchor");
    QTest::addColumn<Range>("moving");
    QTest::addColumn<RangeVector>("highlighted"); // raw
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<QColor>("expected");

    const Theme t = distinctTheme();
    // A corner at (-1, -1) stands for no drag corner.
    const Range none(-1, -1, RangeIndexType::MODEL);
    const RangeVector nothing;
    Range anchor_on_main = modelCell(2, 2);
    anchor_on_main.has_main_cell = true;
    Range marked_anchor = modelCell(4, 0);
    marked_anchor.has_main_cell = true;
    // Row 3 is selected from column 1 on, with column 4 taken out. So column 5 is selected, while
    // column 4 and column 0, left of the start, are not.
    Range row3 = line(RangeType::ROW, 3, 1);
    row3.excluded_cols = {4};

    QTest::newRow("plain cell") << false << false << false << nothing << none << none << nothing << 1 << 1
                                << t.cellColor;
    QTest::newRow("both bands, (1,1)") << true << true << false << nothing << none << none << nothing << 1 << 1
                                       << t.cellShade2Color;
    QTest::newRow("both bands, (1,0)") << true << true << false << nothing << none << none << nothing << 1 << 0
                                       << t.cellShade1Color;
    QTest::newRow("both bands, (4,1)") << true << true << false << nothing << none << none << nothing << 4 << 1
                                       << t.cellShade1Color;
    QTest::newRow("both bands, (4,4)") << true << true << false << nothing << none << none << nothing << 4 << 4
                                       << t.cellColor;
    QTest::newRow("header row") << false << false << false << nothing << none << none << nothing << 0 << 1
                                << t.headerCellColor;
    QTest::newRow("banded header") << true << true << false << nothing << none << none << nothing << 0 << 1
                                   << t.headerCellShade1Color;
    QTest::newRow("main cell") << true << true << true << nothing << none << none << nothing << 2 << 2
                               << t.mainCellColor;
    QTest::newRow("main cell inside a highlight")
        << false << false << false << nothing << none << none
        << RangeVector {line(RangeType::TABLE, 0, 0, RangeIndexType::RAW)} << 2 << 2 << t.mainCellColor;
    QTest::newRow("selected row") << false << false << false << RangeVector {row3} << none << none << nothing << 3 << 5
                                  << t.selectedCellColor;
    QTest::newRow("excluded column of selected row")
        << false << false << false << RangeVector {row3} << none << none << nothing << 3 << 4 << t.cellColor;
    QTest::newRow("left of selected row")
        << false << false << false << RangeVector {row3} << none << none << nothing << 3 << 0 << t.cellColor;
    // The tint belongs to the row of a main cell that stands alone. A second range or a drag begun
    // on another cell drops it, but a drag begun on the main cell keeps it.
    QTest::newRow("tint: row of main cell")
        << false << false << true << nothing << none << none << nothing << 2 << 4 << QColor(125, 75, 87);
    QTest::newRow("tint: gone with a second range")
        << false << false << true << RangeVector {modelCell(4, 4)} << none << none << nothing << 2 << 4 << t.cellColor;
    QTest::newRow("tint: other row") << false << false << true << nothing << none << none << nothing << 3 << 4
                                     << t.cellColor;
    QTest::newRow("tint: drag on main cell keeps it")
        << false << false << true << nothing << anchor_on_main << none << nothing << 2 << 4 << QColor(125, 75, 87);
    QTest::newRow("tint: drag elsewhere drops it")
        << false << false << true << nothing << modelCell(4, 0) << none << nothing << 2 << 4 << t.cellColor;
    // The anchor (4, 0) lies below the moving corner (3, 1), so the corners have to be ordered
    // first. The rectangle spans rows 3 to 4 and columns 0 to 1, with (3, 0) inside and (3, 2)
    // outside.
    QTest::newRow("drag rectangle") << false << false << false << nothing << modelCell(4, 0) << modelCell(3, 1)
                                    << nothing << 3 << 0 << t.selectedCellColor;
    QTest::newRow("outside drag rectangle")
        << false << false << false << nothing << modelCell(4, 0) << modelCell(3, 1) << nothing << 3 << 2 << t.cellColor;
    QTest::newRow("anchor alone") << false << false << false << nothing << modelCell(4, 0) << none << nothing << 4 << 0
                                  << t.selectedCellColor;
    // The marked anchor takes the main cell colour although the stored selection has its main cell
    // at (2, 2).
    QTest::newRow("anchor marked as main cell") << false << false << false << nothing << marked_anchor
                                                << modelCell(3, 1) << nothing << 4 << 0 << t.mainCellColor;
    QTest::newRow("highlighted cell") << false << false << false << nothing << none << none
                                      << RangeVector {Range(3, 1, RangeIndexType::RAW)} << 3 << 1
                                      << t.highlightedCellColor;
    // Column 1 is highlighted from row 1 down. Cell (3, 1) is odd both ways, so row banding alone
    // gives shade 1 and both bandings give shade 2.
    QTest::newRow("highlighted, banded once")
        << true << false << false << nothing << none << none
        << RangeVector {line(RangeType::COLUMN, 1, 1, RangeIndexType::RAW)} << 3 << 1 << t.highlightedCellShade1Color;
    QTest::newRow("highlighted, banded twice")
        << true << true << false << nothing << none << none
        << RangeVector {line(RangeType::COLUMN, 1, 1, RangeIndexType::RAW)} << 3 << 1 << t.highlightedCellShade2Color;
    QTest::newRow("highlight wins over header")
        << false << false << false << nothing << none << none << RangeVector {Range(0, 3, RangeIndexType::RAW)} << 0
        << 3 << t.highlightedCellColor;
    // Rows and columns 5 and 6 are the buffer beyond the data. Their cells still take part in
    // banding and selection.
    QTest::newRow("buffer cell is banded")
        << true << true << false << nothing << none << none << nothing << 5 << 5 << t.cellShade2Color;
    QTest::newRow("buffer cell is selected") << false << false << false << RangeVector {modelCell(6, 6)} << none << none
                                             << nothing << 6 << 6 << t.selectedCellColor;
}

void TestDisplay::background()
{
    QFETCH(bool, shadeRows);
    QFETCH(bool, shadeCols);
    QFETCH(bool, tintRow);
    QFETCH(RangeVector, extraSelection);
    QFETCH(Range, anchor);
    QFETCH(Range, moving);
    QFETCH(RangeVector, highlighted);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(QColor, expected);

    // 5 x 5 data shown as 7 x 7 with the buffer.
    auto model = FilledModel::grid(5, 5);
    model->setNumBufferRows(2);
    model->setNumBufferCols(2);
    access(*model).theme() = distinctTheme();
    access(*model).shadeEveryOtherRow() = shadeRows;
    access(*model).shadeEveryOtherColumn() = shadeCols;
    access(*model).highlightMainCellRow() = tintRow;
    Range main = modelCell(2, 2);
    RangeVector selection = extraSelection;
    model->setSelection(main, selection);
    access(*model).pendingAnchorCorner() = anchor;
    access(*model).pendingMovingCorner() = moving;
    access(*model).highlighted_ranges() = highlighted;

    QCOMPARE(backgroundOf(*model, row, col), expected);
}

// With two header rows and one header column, (1, 3) is a header by its row, (3, 0) by its column,
// and (3, 3) is a body cell.
void TestDisplay::foregroundAndFont()
{
    auto model = FilledModel::grid(4, 4);
    access(*model).theme() = distinctTheme();
    model->setFont(QFont(QStringLiteral("Sans"), 11));
    access(*model).highlighted_ranges() = RangeVector {Range(2, 2, RangeIndexType::RAW)};
    model->setNumberOfHeaderRows(2);
    access(*model).numHeaderCols() = 1;

    // The branches return different types, a QColor for a highlighted cell and a QBrush for a
    // plain one. The type is checked before the value because value<>() may convert and hide a
    // mismatch.
    const QVariant highlighted = model->data(model->index(2, 2), Qt::ForegroundRole);
    QCOMPARE(highlighted.metaType().id(), QMetaType::QColor);
    QCOMPARE(highlighted.value<QColor>(), access(*model).theme().highlightedCellTextColor);
    const QVariant plain = model->data(model->index(2, 3), Qt::ForegroundRole);
    QCOMPARE(plain.metaType().id(), QMetaType::QBrush);
    QCOMPARE(plain.value<QBrush>().color(), access(*model).theme().textColor);

    auto fontAt = [&](int row, int col) { return model->data(model->index(row, col), Qt::FontRole).value<QFont>(); };
    QCOMPARE(fontAt(1, 3).weight(), QFont::Bold);
    QCOMPARE(fontAt(3, 0).weight(), QFont::Bold);
    QCOMPARE(fontAt(3, 3).weight(), QFont::Normal);
    QCOMPARE(backgroundOf(*model, 1, 3), access(*model).theme().headerCellColor);
    // Two header rows are still set, yet with the flags off their cells look like body cells.
    access(*model).highlightHeaderRows() = false;
    access(*model).highlightHeaderColumns() = false;
    QCOMPARE(fontAt(1, 3).weight(), QFont::Normal);
    QCOMPARE(backgroundOf(*model, 1, 3), access(*model).theme().cellColor);

    // An invalid QVariant is how a Qt model says it has nothing to offer, here for an invalid
    // index and for a role it does not serve.
    QVERIFY(!model->data(QModelIndex(), Qt::DisplayRole).isValid());
    QVERIFY(!model->data(model->index(1, 1), Qt::ToolTipRole).isValid());
}

// A row number is the raw row plus the first index: with raw rows 1 to 3 concealed, section 1 is
// raw row 4 and shows 5. Letters start at A whatever the first index is.
void TestDisplay::headers_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("section");
    QTest::addColumn<bool>("letters");
    QTest::addColumn<bool>("columnSort"); // the mark of a sort of columns: its key row
    QTest::addColumn<int>("sortType");    // 2: unsorted
    QTest::addColumn<int>("sortKey");
    QTest::addColumn<QString>("text");

    int const v = Qt::Vertical;
    int const h = Qt::Horizontal;
    QTest::newRow("row, first index 1") << v << 0 << false << true << 2 << -1 << QStringLiteral("1");
    QTest::newRow("row after concealed rows") << v << 1 << false << true << 2 << -1 << QStringLiteral("5");
    // The sort key is a raw index as well: key 4 matches section 1, where raw row 4 shows.
    QTest::newRow("row key of a column sort, down") << v << 1 << false << true << 1 << 4 << QStringLiteral("5 \u2193");
    // The smallest int is shown as it is. Adding the first index of 1 would give -2147483647.
    QTest::newRow("row, no raw row") << v << -1 << false << true << 2 << -1 << QStringLiteral("-2147483648");
    QTest::newRow("column sorted up") << h << 2 << false << false << 0 << 2 << QStringLiteral("3 \u2191");
    QTest::newRow("column sorted up, letters") << h << 2 << true << false << 0 << 2 << QStringLiteral("C \u2191");
    QTest::newRow("other column") << h << 3 << false << false << 0 << 2 << QStringLiteral("4");
    QTest::newRow("letters ignore the first index") << h << 0 << true << false << 2 << -1 << QStringLiteral("A");
    // Key 0 equals the section, but a sort of rows is keyed by a column, so the arrow must not
    // appear on a row header.
    QTest::newRow("row header ignores a sort of rows") << v << 0 << false << false << 0 << 0 << QStringLiteral("1");
    QTest::newRow("column header ignores a sort of columns")
        << h << 2 << false << true << 0 << 2 << QStringLiteral("3");
    QTest::newRow("letters, no raw column") << h << -1 << true << false << 2 << -1 << QString();
}

void TestDisplay::headers()
{
    QFETCH(int, orientation);
    QFETCH(int, section);
    QFETCH(bool, letters);
    QFETCH(bool, columnSort);
    QFETCH(int, sortType);
    QFETCH(int, sortKey);
    QFETCH(QString, text);

    auto model = FilledModel::grid(8, 5);
    model->tableData.concealRawRows({1, 2, 3}, false);
    access(*model).firstRowIndex() = 1;
    access(*model).firstColIndex() = 1;
    access(*model).representColumnsAsLetters() = letters;
    SortData sort;
    // Type 0 brings the up arrow, 1 the down arrow and 2 none.
    sort.type = SortType(sortType);
    sort.index = sortKey;
    (columnSort ? model->col_sort_data : model->row_sort_data) = sort;

    QCOMPARE(model->headerData(section, Qt::Orientation(orientation), Qt::DisplayRole).toString(), text);
    const QFont font = model->headerData(section, Qt::Orientation(orientation), Qt::FontRole).value<QFont>();
    QCOMPARE(font.family(), QStringLiteral("Lucida Sans Unicode"));
    QCOMPARE(font.pointSize(), access(*model).headerFontPointSize());
    QVERIFY(!model->headerData(section, Qt::Orientation(orientation), Qt::ToolTipRole).isValid());
}

void TestDisplay::columnLabels()
{
    // Longer than the 4096 characters of a display text, so a label read through the display role
    // would come back cut.
    QString long_label(5000, QLatin1Char('x'));
    auto model =
        FilledModel::make({QStringLiteral("top|top2|"), QStringLiteral("id|") + long_label + QStringLiteral("|id"),
                           QStringLiteral("1|2|3")});
    model->setNumberOfHeaderRows(2);

    // Labels are the stored texts of the last header row: no display cut,
    // empty and repeated labels as they are.
    QCOMPARE(model->getAllColumnLabels(), (QList<QString> {QStringLiteral("id"), long_label, QStringLiteral("id")}));
    QCOMPARE(model->getColumnLabels({2, 0}), (QList<QString> {QStringLiteral("id"), QStringLiteral("id")}));

    // Without header rows the first row still supplies the labels.
    model->setNumberOfHeaderRows(0);
    QCOMPARE(model->getAllColumnLabels(), (QList<QString> {QStringLiteral("top"), QStringLiteral("top2"), QString()}));

    model->setNumberOfHeaderRows(1);
    Range column = line(RangeType::COLUMN, 0, 2);
    column.main_cell_index = 0;
    model->setSelection(column);
    // The entry already in the list shows that labels are appended. Column 2 has an empty header
    // in row 0, and that empty label is added rather than skipped.
    QList<QString> selected {QStringLiteral("kept")};
    model->getSelectedColumnLabels(selected);
    QCOMPARE(selected, (QList<QString> {QStringLiteral("kept"), QString()}));
}

// The start text shows whether the label was written. Column -2 leaves it alone and -1 empties it,
// while an empty table leaves it alone even for column 7.
void TestDisplay::columnLabelEdges()
{
    auto model = FilledModel::make({QStringLiteral("a|b")});
    QString label = QStringLiteral("unchanged");
    model->getColumnLabel(label, -2);
    QCOMPARE(label, QStringLiteral("unchanged"));
    model->getColumnLabel(label, 1);
    QCOMPARE(label, QStringLiteral("b"));
    model->getColumnLabel(label, -1);
    QCOMPARE(label, QString());

    auto empty = std::make_unique<TableModel>(false);
    label = QStringLiteral("unchanged");
    empty->getColumnLabel(label, 7);
    QCOMPARE(label, QStringLiteral("unchanged"));
    QVERIFY(empty->getAllColumnLabels().isEmpty());
}

// The header font follows the table font in family and size but stays bold, also after a change of
// size. setTextSize() works in pixels, hence pixelSize(), which Qt reports as -1 for a font sized
// in points.
void TestDisplay::fonts()
{
    TableModel model(false);
    model.setFont(QFont(QStringLiteral("Serif"), 12));
    QCOMPARE(access(model).font().family(), QStringLiteral("Serif"));
    QCOMPARE(access(model).font().weight(), QFont::Normal);
    QCOMPARE(access(model).headerFont().family(), QStringLiteral("Serif"));
    QCOMPARE(access(model).headerFont().weight(), QFont::Bold);
    model.setTextSize(17);
    QCOMPARE(access(model).font().pixelSize(), 17);
    QCOMPARE(access(model).headerFont().pixelSize(), 17);
    QCOMPARE(access(model).headerFont().weight(), QFont::Bold);
}

// QTEST_MAIN creates the application object that Qt fonts rely on. The moc file is included
// because the Q_OBJECT class is declared in this source file, not in a header.
QTEST_MAIN(TestDisplay)
#include "tst_display.moc"
