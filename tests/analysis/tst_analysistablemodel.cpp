/*
 * Checks a result-grid model and its percent-bar delegate without a view or window. Most model
 * rules are small callables in a data table, run one at a time against a fresh model, while
 * signals and resizing have test functions of their own. The painting tests store a fraction and
 * text in a one-cell model, let the delegate draw that cell into an image and compare exact pixel
 * colours. Whether a cell has a fraction at all links the two halves: the model keeps it under a
 * user role, and its presence decides between bar painting and standard painting.
 */
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyleOptionViewItem>
#include <QtWidgets/QStyledItemDelegate>

#include "analysistablemodel.h"
#include "percentbardelegate.h"

// The result grid's cells, labels and flags, and the bars its delegate paints.
class TestAnalysisTableModel : public QObject {
    Q_OBJECT

private slots:
    void edgeCases_data();
    void edgeCases();
    void settersSignalOnlyWhenAsked();
    void resizeKeepsCells();
    void barCoversItsFraction_data();
    void barCoversItsFraction();
    void zeroFractionFillsBackgroundOnly();
    void noBarPaintsAsStandardDelegate();
    void barTextIsBlackWithoutSelectionDrawing();
};

namespace {

// A grid of rows x columns, every cell at its defaults.
void shape(AnalysisTableModel& model, int rows, int columns)
{
    // Both dimensions start from whatever the model has, so on a freshly built model this is the
    // step that makes index() return valid cells.
    model.setRowCount(rows);
    model.setColumnCount(columns);
}

using Check = std::function<bool(AnalysisTableModel&)>;

} // namespace

// Each row carries a whole scenario as a callable instead of input and output values, so that
// unrelated rules share one driver. A scenario returns false at its first broken expectation,
// which leaves the row name as the main clue; the name should therefore state the rule.
void TestAnalysisTableModel::edgeCases_data()
{
    QTest::addColumn<Check>("check");

    // The lambda is wrapped in Check because the stream operator goes by the static type of its
    // argument, which has to match the column's type. Among the extra roles, UserRole + 4 alone is
    // valid on a fresh cell, reading false instead of an invalid value. EditRole reads as invalid
    // here, although a write through it lands in the display text.
    QTest::newRow("fresh cell: empty text, no bar, only the whole-number flag valid")
        << Check([](AnalysisTableModel& m) {
               shape(m, 2, 2);
               const QModelIndex at = m.index(1, 1);
               return m.data(at, Qt::DisplayRole).toString().isEmpty() && !m.data(at, Qt::UserRole).isValid()
                   && !m.data(at, Qt::UserRole + 1).isValid() && !m.data(at, Qt::UserRole + 2).isValid()
                   && !m.data(at, Qt::UserRole + 3).isValid() && m.data(at, Qt::UserRole + 4).isValid()
                   && m.data(at, Qt::UserRole + 4).toBool() == false && !m.data(at, Qt::EditRole).isValid();
           });
    // In a 2 x 2 grid the valid positions are 0 and 1, so row 2 and column 2 are the first ones
    // outside. Such a write must neither grow the grid nor emit a signal. The spy is attached
    // after shape(), so signals from the sizing itself are not counted.
    QTest::newRow("outside the grid: nothing written, writes refused") << Check([](AnalysisTableModel& m) {
        shape(m, 2, 2);
        QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
        m.setCell(2, 0, QStringLiteral("x"));
        m.setPercentCell(0, 2, 0.5, QStringLiteral("x"));
        return changed.isEmpty() && m.rowCount() == 2 && m.columnCount() == 2
            && !m.setData(QModelIndex(), QStringLiteral("x"), Qt::DisplayRole)
            && !m.data(QModelIndex(), Qt::DisplayRole).isValid();
    });
    // The fallback label is the section number plus one: section 0 reads "1" and section 2 reads
    // "3". It applies to the display role; a tooltip request for the same section stays invalid.
    QTest::newRow("unlabelled sections are numbered from 1") << Check([](AnalysisTableModel& m) {
        shape(m, 3, 3);
        return m.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString() == QLatin1String("1")
            && m.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString() == QLatin1String("2")
            && m.headerData(2, Qt::Vertical, Qt::DisplayRole).toString() == QLatin1String("3")
            && !m.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid();
    });
    // After clear() there are 0 rows but still 5 columns.
    QTest::newRow("clear keeps the column count") << Check([](AnalysisTableModel& m) {
        shape(m, 4, 5);
        m.setCell(1, 1, QStringLiteral("gone"));
        m.clear();
        if (m.rowCount() != 0 || m.columnCount() != 5)
            return false;
        // Growing again shows both halves of the rule: cell (2, 4) exists because the width of 5
        // applies to the new rows, and (1, 1) is empty because the old text was discarded, not
        // just hidden.
        m.setRowCount(3);
        return m.rowCount() == 3 && m.data(m.index(2, 4), Qt::DisplayRole).isValid()
            && m.data(m.index(1, 1), Qt::DisplayRole).toString().isEmpty();
    });
    // Selectability belongs to the column, so both rows follow it. The flags are compared for
    // equality, not by a mask, so an additional flag such as editable would fail this row as well.
    QTest::newRow("column 3 enabled but not selectable") << Check([](AnalysisTableModel& m) {
        shape(m, 2, 4);
        m.setColumnSelectable(3, false);
        m.setColumnSelectable(7, false); // outside: ignored
        const Qt::ItemFlags both = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        return m.flags(m.index(0, 3)) == Qt::ItemIsEnabled && m.flags(m.index(0, 0)) == both
            && m.flags(m.index(1, 2)) == both && m.flags(QModelIndex()) == Qt::NoItemFlags;
    });
    // A refused write must leave the previous fraction in place: after "half" the cell still reads
    // 0.5, and a later 0.25 is accepted. Both numbers are exact in binary, so comparing doubles
    // with == is reliable here.
    QTest::newRow("a fraction that is no number is refused") << Check([](AnalysisTableModel& m) {
        shape(m, 1, 1);
        const QModelIndex at = m.index(0, 0);
        if (!m.setData(at, 0.5, Qt::UserRole + 2))
            return false;
        return !m.setData(at, QStringLiteral("half"), Qt::UserRole + 2)
            && m.data(at, Qt::UserRole + 2).toDouble() == 0.5 && m.setData(at, 0.25, Qt::UserRole + 2)
            && m.data(at, Qt::UserRole + 2).toDouble() == 0.25;
    });
    // The refusal covers cells and header labels alike, and is reported through the return value.
    QTest::newRow("other roles are refused") << Check([](AnalysisTableModel& m) {
        shape(m, 1, 1);
        return !m.setData(m.index(0, 0), QStringLiteral("tip"), Qt::ToolTipRole)
            && !m.setHeaderData(0, Qt::Horizontal, QStringLiteral("x"), Qt::ToolTipRole);
    });
    // The user roles return an int, a string and a double with their values intact, while UserRole
    // + 4 is read as a flag: the stored 1 comes back as true. Text written under EditRole is read
    // back under DisplayRole.
    QTest::newRow("payloads come back as stored") << Check([](AnalysisTableModel& m) {
        shape(m, 1, 1);
        const QModelIndex at = m.index(0, 0);
        return m.setData(at, 42, Qt::UserRole) && m.setData(at, QStringLiteral("ca"), Qt::UserRole + 1)
            && m.setData(at, 3.5, Qt::UserRole + 3) && m.setData(at, 1, Qt::UserRole + 4)
            && m.setData(at, QStringLiteral("edit"), Qt::EditRole) && m.data(at, Qt::UserRole).toInt() == 42
            && m.data(at, Qt::UserRole + 1).toString() == QLatin1String("ca")
            && m.data(at, Qt::UserRole + 3).toDouble() == 3.5 && m.data(at, Qt::UserRole + 4).toBool()
            && m.data(at, Qt::DisplayRole).toString() == QLatin1String("edit");
    });
    // Setting label 5 on a list of two has to lengthen the list to six entries. Sections 2 to 4
    // are then filled with empty labels, and section 6, still beyond the list, keeps its number
    // "7".
    QTest::newRow("vertical label 5 on a two-label list") << Check([](AnalysisTableModel& m) {
        shape(m, 7, 1);
        m.setHeaderData(0, Qt::Vertical, QStringLiteral("a"));
        m.setHeaderData(1, Qt::Vertical, QStringLiteral("b"));
        if (!m.setHeaderData(5, Qt::Vertical, QStringLiteral("f")))
            return false;
        // An empty label is a valid value holding an empty text. It differs from an absent label,
        // which would show as the number "3", "4" or "5".
        for (int section = 2; section <= 4; ++section) {
            const QVariant label = m.headerData(section, Qt::Vertical, Qt::DisplayRole);
            if (!label.isValid() || !label.toString().isEmpty())
                return false;
        }
        return m.headerData(5, Qt::Vertical, Qt::DisplayRole).toString() == QLatin1String("f")
            && m.headerData(6, Qt::Vertical, Qt::DisplayRole).toString() == QLatin1String("7");
    });
    // With no sections there is nothing to label, so the call succeeds and the surplus "x" is
    // dropped; otherwise section 0 would read "x" instead of its number.
    QTest::newRow("the list form on 0 columns") << Check([](AnalysisTableModel& m) {
        shape(m, 2, 0);
        return m.setHeaderData(Qt::Horizontal, QList<QString> {QStringLiteral("x")})
            && m.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString() == QLatin1String("1");
    });
    QTest::newRow("the list form sets every section") << Check([](AnalysisTableModel& m) {
        shape(m, 1, 2);
        return m.setHeaderData(Qt::Horizontal, QList<QString> {QStringLiteral("x"), QStringLiteral("y")})
            && m.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString() == QLatin1String("y");
    });
    // A false result does not mean that nothing changed: the one label given is applied to section
    // 0, and the sections without an entry keep their numbers.
    QTest::newRow("a list shorter than the grid is refused, not read past") << Check([](AnalysisTableModel& m) {
        shape(m, 1, 3);
        return !m.setHeaderData(Qt::Horizontal, QList<QString> {QStringLiteral("x")})
            && m.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString() == QLatin1String("x")
            && m.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString() == QLatin1String("2");
    });
    // Plain text must make the fraction invalid, not zero. A fraction of 0 still counts as a bar
    // cell and gets its background painted, as zeroFractionFillsBackgroundOnly() shows.
    QTest::newRow("setCell removes the bar") << Check([](AnalysisTableModel& m) {
        shape(m, 1, 1);
        m.setPercentCell(0, 0, 0.4, QStringLiteral("40%"));
        const bool had_bar = m.data(m.index(0, 0), Qt::UserRole + 2).toDouble() == 0.4;
        m.setCell(0, 0, QStringLiteral("plain"));
        return had_bar && !m.data(m.index(0, 0), Qt::UserRole + 2).isValid()
            && m.data(m.index(0, 0)).toString() == QLatin1String("plain");
    });
}

// Every data row gets its own model, so sizes, labels and flags left by one scenario cannot reach
// the next.
void TestAnalysisTableModel::edgeCases()
{
    QFETCH(Check, check);
    AnalysisTableModel model;
    QVERIFY(check(model));
}

// The model has two ways of writing: setData() is silent, so that many cells can be filled and
// announced together by notifyAllDataChanged(), while setCell() and setPercentCell() announce
// their own cell at once.
void TestAnalysisTableModel::settersSignalOnlyWhenAsked()
{
    AnalysisTableModel model;
    shape(model, 3, 2);
    // The spies are attached after shape(), so the counts below start from zero whatever the
    // sizing emitted.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy header(&model, &QAbstractItemModel::headerDataChanged);

    // Unlike the usual Qt convention, a successful setData() emits no dataChanged. Code that
    // writes this way under a live view has to notify afterwards, or the view keeps showing the
    // old contents.
    QVERIFY(model.setData(model.index(0, 0), QStringLiteral("quiet"), Qt::EditRole));
    QVERIFY(model.setData(model.index(0, 0), 0.5, Qt::UserRole + 2));
    QCOMPARE(changed.count(), 0);

    model.setCell(1, 1, QStringLiteral("a"));
    QCOMPARE(changed.count(), 1);
    // Arguments 0 and 1 of dataChanged are the top-left and bottom-right corners; for a single
    // cell they are the same index.
    QCOMPARE(changed.at(0).at(0).toModelIndex(), model.index(1, 1));
    QCOMPARE(changed.at(0).at(1).toModelIndex(), model.index(1, 1));

    model.setPercentCell(2, 0, 0.75, QStringLiteral("b"));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(1).at(0).toModelIndex(), model.index(2, 0));

    model.notifyAllDataChanged();
    QCOMPARE(changed.count(), 3);
    // For 3 rows and 2 columns the announced block runs from (0, 0) to (2, 1), the last valid
    // cell.
    QCOMPARE(changed.at(2).at(0).toModelIndex(), model.index(0, 0));
    QCOMPARE(changed.at(2).at(1).toModelIndex(), model.index(2, 1));

    QVERIFY(model.setHeaderData(1, Qt::Horizontal, QStringLiteral("h")));
    QCOMPARE(header.count(), 1);
    // Argument 0 of headerDataChanged is the orientation; 1 and 2 are the first and last section,
    // both 1 for a single label.
    QCOMPARE(header.at(0).at(1).toInt(), 1);
    QCOMPARE(header.at(0).at(2).toInt(), 1);

    // A grid without cells has no valid corner indexes to report, so the notification has to stay
    // silent.
    AnalysisTableModel empty;
    QSignalSpy nothing(&empty, &QAbstractItemModel::dataChanged);
    empty.notifyAllDataChanged();
    QCOMPARE(nothing.count(), 0);
}

void TestAnalysisTableModel::resizeKeepsCells()
{
    AnalysisTableModel model;
    shape(model, 2, 2);
    model.setCell(1, 1, QStringLiteral("keep"));
    model.setData(model.index(1, 1), 7, Qt::UserRole);
    // Set before the grid grows: column 1 must keep its setting through the resize, while the
    // added column 3 starts out selectable.
    model.setColumnSelectable(1, false);
    model.setColumnCount(4);
    QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("keep"));
    QCOMPARE(model.data(model.index(1, 1), Qt::UserRole).toInt(), 7);
    QVERIFY(model.flags(model.index(0, 3)) & Qt::ItemIsSelectable);
    QVERIFY(!(model.flags(model.index(0, 1)) & Qt::ItemIsSelectable));
    model.setRowCount(5);
    QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("keep"));
    QVERIFY(model.data(model.index(4, 3)).toString().isEmpty());
    // Narrowing to one column discards the cell at (1, 1), so asking for it yields an invalid
    // value and not an empty text.
    model.setColumnCount(1);
    QCOMPARE(model.columnCount(), 1);
    QVERIFY(!model.data(model.index(1, 1)).isValid());
    model.setColumnCount(2);
    QVERIFY(model.data(model.index(1, 1)).toString().isEmpty()); // a new cell, not the old one
}

namespace {

// The tests compare colours exactly, and none of them sets the bar colour, so kBar has to equal
// the delegate's default.
const QColor kPaper(Qt::white);
const QColor kBar(Qt::blue);

// One cell of `width` x 20 pixels painted by the delegate onto white paper.
QImage paintCell(QStyledItemDelegate const& delegate, QModelIndex const& index, int width,
                 QStyle::State extra_state = {})
{
    // A new QImage has undefined contents, so it is filled before painting; pixels the delegate
    // leaves alone then read as paper.
    QImage image(width, 20, QImage::Format_ARGB32);
    image.fill(kPaper);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, width, 20);
    // No widget prepares this option, so the state, font and rectangle a view would normally
    // supply are set by hand.
    option.state = QStyle::State_Enabled | extra_state;
    option.font = QApplication::font();
    delegate.paint(&painter, option, index);
    // Painting ends before the image is returned, so the caller gets a finished image without an
    // active painter.
    painter.end();
    return image;
}

} // namespace

void TestAnalysisTableModel::barCoversItsFraction_data()
{
    QTest::addColumn<double>("fraction");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("lastBarPixel"); // -1: no bar

    // The bar is the fraction times the width, cut to whole pixels, and its last pixel is one
    // less: 0.25 x 101 = 25.25 gives 25 pixels, 0 to 24, and 0.3 x 91 = 27.3 gives 27 pixels, 0 to
    // 26.
    QTest::newRow("quarter of 100") << 0.25 << 100 << 24;
    QTest::newRow("quarter of 101 truncates") << 0.25 << 101 << 24;
    QTest::newRow("0.3 of 91 truncates") << 0.3 << 91 << 26;
    QTest::newRow("whole cell") << 1.0 << 60 << 59;
    QTest::newRow("zero") << 0.0 << 60 << -1;
}

void TestAnalysisTableModel::barCoversItsFraction()
{
    QFETCH(double, fraction);
    QFETCH(int, width);
    QFETCH(int, lastBarPixel);
    AnalysisTableModel model;
    shape(model, 1, 1);
    // The text is empty so that no glyph can cover a pixel of the bar.
    model.setPercentCell(0, 0, fraction, QString());
    PercentBarDelegate delegate;
    const QImage image = paintCell(delegate, model.index(0, 0), width);
    for (int x = 0; x < width; ++x) {
        // With lastBarPixel at -1 the comparison fails for every x, so the whole cell is expected
        // to stay paper.
        const QColor expected = x <= lastBarPixel ? kBar : kPaper;
        QVERIFY2(image.pixelColor(x, 10) == expected, qPrintable(QStringLiteral("pixel %1").arg(x)));
        // The top and bottom pixel rows are probed too, which shows that the bar fills the full 20
        // pixels of height.
        QVERIFY(image.pixelColor(x, 0) == expected && image.pixelColor(x, 19) == expected);
    }
}

void TestAnalysisTableModel::zeroFractionFillsBackgroundOnly()
{
    AnalysisTableModel model;
    shape(model, 1, 1);
    model.setPercentCell(0, 0, 0.0, QString());
    PercentBarDelegate delegate;
    // A colour that is neither paper nor bar, so that each pixel tells which of the three was
    // painted last.
    delegate.background_color = QColor(200, 255, 200);
    const QImage image = paintCell(delegate, model.index(0, 0), 50);
    for (int x = 0; x < 50; ++x)
        QCOMPARE(image.pixelColor(x, 10), QColor(200, 255, 200));
}

void TestAnalysisTableModel::noBarPaintsAsStandardDelegate()
{
    AnalysisTableModel model;
    shape(model, 1, 1);
    model.setCell(0, 0, QStringLiteral("text"));
    PercentBarDelegate delegate;
    // A cell without a fraction must ignore this red entirely; any trace of it would make the two
    // images differ.
    delegate.background_color = QColor(Qt::red);
    QStyledItemDelegate standard;
    // The selected state is compared as well, because plain cells must keep the style's own
    // highlight, which bar cells do without.
    for (QStyle::State state : {QStyle::State(), QStyle::State(QStyle::State_Selected)}) {
        const QImage ours = paintCell(delegate, model.index(0, 0), 80, state);
        const QImage theirs = paintCell(standard, model.index(0, 0), 80, state);
        QCOMPARE(ours, theirs);
    }
    // The text was painted at all: the image is not blank paper.
    const QImage painted = paintCell(delegate, model.index(0, 0), 80);
    QImage blank(80, 20, QImage::Format_ARGB32);
    blank.fill(kPaper);
    QVERIFY(painted != blank);
}

void TestAnalysisTableModel::barTextIsBlackWithoutSelectionDrawing()
{
    AnalysisTableModel model;
    shape(model, 1, 1);
    QFont font = QApplication::font();
    font.setPixelSize(16);
    // Without antialiasing a glyph pixel is fully black or not painted. Blended edge pixels would
    // be neither black nor blue and would fail the loop below.
    font.setStyleStrategy(QFont::NoAntialias);
    // paintCell() puts the application font into the option, so this font can reach the delegate
    // only by way of the model.
    model.font = font;
    // A fraction of 1.0 puts bar colour under the whole cell, so two colours are allowed: black
    // for text and blue elsewhere. A highlight or a focus frame would bring in a third.
    model.setPercentCell(0, 0, 1.0, QStringLiteral("WWWW"));
    PercentBarDelegate delegate;
    const QImage image = paintCell(delegate, model.index(0, 0), 120, QStyle::State_Selected | QStyle::State_HasFocus);

    int black = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel == QColor(Qt::black))
                ++black;
            else
                QVERIFY2(pixel == kBar, qPrintable(QStringLiteral("pixel %1,%2 %3").arg(x).arg(y).arg(pixel.name())));
        }
    }
    // Shows that text was drawn at all; the exact number of black pixels depends on the font in
    // use, so a low bound is enough.
    QVERIFY(black > 10);
}

QTEST_MAIN(TestAnalysisTableModel)
#include "tst_analysistablemodel.moc"
