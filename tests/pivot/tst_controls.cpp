/*
 * Drives the pivot strip through its lists, boxes, buttons and drop handlers, and the drag overlay
 * through the pixels it paints. Before each test a ten-column model and a shown strip are built
 * anew, so a test may leave the strip in any state. A typical test fills the lists with
 * setColumns, attaches a StripSignals only then so that the set-up is not counted, acts, and
 * compares the lists as text and the signals by number. The move and drop tests run once for each
 * row of their data tables.
 */
#include <memory>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>

#include "columnlisttablewidget.h"
#include "deletebutton.h"
#include "enablecheckbox.h"
#include "overlaywidget.h"
#include "pivotdragdata.h"
#include "pivottablecontrolswidget.h"
#include "settings.h"
#include "tablemodel.h"
#include "togglebutton.h"
#include "togglebuttonbase.h"

namespace {

// A table whose only row holds the column labels "c0", "c1", ….
std::unique_ptr<TableModel> labelledModel(int cols)
{
    auto model = std::make_unique<TableModel>(false);
    for (int c = 0; c < cols; ++c)
        model->tableData.setValueRaw(0, c, QStringLiteral("c%1").arg(c), false);
    // The values above were written straight into the table data, so the table size is settled
    // before the model is used.
    model->enforceTableSize();
    // With the only row taken as header, column 5 shows as "c5" in the lists, which lets the tests
    // compare labels instead of indices.
    model->setNumberOfHeaderRows(1);
    return model;
}

// "label" for a checked entry, "(label)" for an unchecked one.
QStringList entries(ColumnListTableWidget const* list)
{
    // Relies on the cell layout of the lists: check box in column 0, label in column 1, delete
    // button in column 2.
    QStringList texts;
    for (int row = 0; row < list->rowCount(); ++row) {
        // A row without a label item gives "?", so the comparison fails with a readable text
        // instead of dereferencing null.
        const QString label = list->item(row, 1) ? list->item(row, 1)->text() : QStringLiteral("?");
        auto const* box = qobject_cast<EnableCheckBox*>(list->cellWidget(row, 0));
        // A row whose first cell holds no EnableCheckBox reads as unchecked. A checked c5 gives
        // "c5", an unchecked one "(c5)".
        texts << (box && box->isChecked() ? label : QStringLiteral("(%1)").arg(label));
    }
    return texts;
}

// Counts every signal of the strip.
struct StripSignals {
    // The spies listen from construction on, so create this after the set-up calls whose signals
    // should not count.
    explicit StripSignals(PivotTableControlsWidget* w)
        : add(w, &PivotTableControlsWidget::addSelectedColsSignal)
        , refresh(w, &PivotTableControlsWidget::refreshSignal)
        , cleared(w, &PivotTableControlsWidget::clearSignal)
        , enabled(w, &PivotTableControlsWidget::itemEnabledChangedSignal)
        , deleted(w, &PivotTableControlsWidget::itemDeletedSignal)
        , cols(w, &PivotTableControlsWidget::colsChangedSignal)
        , config(w, &PivotTableControlsWidget::configChangedSignal)
        , thousands(w, &PivotTableControlsWidget::thousandsSeparatorsToggledSignal)
    {
    }
    // Comparing this with the count of one signal shows that no other signal was sent. Entries
    // removed with takeFirst() are no longer counted.
    int total() const
    {
        return int(add.count() + refresh.count() + cleared.count() + enabled.count() + deleted.count() + cols.count()
                   + config.count() + thousands.count());
    }
    QSignalSpy add, refresh, cleared, enabled, deleted, cols, config, thousands;
};

} // namespace

// Qt Test runs each private slot as a test, except init, cleanup and the _data functions. The
// tests reach into the strip's own widgets, such as left_list and measure_boxes, to act as a user
// would and to read back what is shown.
class TestControls : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function and again before each row of a data-driven one, so the rows
    // do not affect each other.
    void init();
    void cleanup();

    void configurationCountsCheckedEntries();
    void measureFlagsFollowBoxes();
    void setConfigurationShowsEnabledEntriesSilently();
    void swapExchangesListsWithOneSignal();
    void moves_data();
    void moves();
    void payloadIsDecimalRow();
    void foreignOrCraftedDropsAreIgnored_data();
    void foreignOrCraftedDropsAreIgnored();
    void signalsCarryRowAtSignalTime();
    void clearEmptiesStrip();
    void thousandsSwitch();
    void themeColoursOverlay();
    void overlayPaintsBoxTextAndLine();
    void overlayPaintsNothingWhileIdle();

private:
    // Kept out of the slots section, since Qt Test would otherwise take it for a test.
    ColumnListTableWidget* list(QString const& name) const;

    // Declared before the strip, so it is destroyed after it: the strip is built on a raw pointer
    // to this model.
    std::unique_ptr<TableModel> model;
    std::unique_ptr<PivotTableControlsWidget> strip;
};

void TestControls::init()
{
    model = labelledModel(10);
    strip = std::make_unique<PivotTableControlsWidget>(model.get());
    // A fixed size and a shown strip give the lists real geometry, which the drop tests need for
    // their row positions.
    strip->resize(1200, 200);
    strip->show();
}

void TestControls::cleanup()
{
    // The strip goes first because it was given a plain pointer to the model.
    strip.reset();
    model.reset();
}

// Turns the list names in the rows of moves_data into widgets of the current strip. They are
// looked up at run time because init builds a new strip for each row. Any name other than "left"
// and "top" gives the data list.
ColumnListTableWidget* TestControls::list(QString const& name) const
{
    if (name == QLatin1String("left"))
        return strip->left_list;
    if (name == QLatin1String("top"))
        return strip->top_list;
    return strip->data_list;
}

void TestControls::configurationCountsCheckedEntries()
{
    strip->setColumns({3}, {5, 7, 6}, {2});
    QCOMPARE(entries(strip->top_list), QStringList({"c5", "c7", "c6"}));
    // Row 2 of the top list is c6. Unchecked, it stays in the list but must drop out of the
    // configuration.
    qobject_cast<EnableCheckBox*>(strip->top_list->cellWidget(2, 0))->setChecked(false);
    const Configuration c = strip->getConfigurationBasedOnState();
    QCOMPARE(c.left_cols, std::vector<int>({3}));
    QCOMPARE(c.top_cols, std::vector<int>({5, 7}));
    QCOMPARE(c.data_cols, std::vector<int>({2}));
    // The relevant columns number the checked entries in one run across left, top and data. Here
    // column 3 gets 0, columns 5 and 7 get 1 and 2, the unchecked 6 gets no number, and column 2
    // gets 3.
    QCOMPARE(c.left_relevant_cols, std::vector<int>({0}));
    QCOMPARE(c.top_relevant_cols, std::vector<int>({1, 2}));
    QCOMPARE(c.data_relevant_cols, std::vector<int>({3}));
}

void TestControls::measureFlagsFollowBoxes()
{
    QCOMPARE(strip->measure_boxes.size(), 6);
    for (int i = 0; i < 6; ++i) {
        // A new set of spies for each pass, so the signal sent by unchecking the box at the end of
        // the previous pass is not counted.
        StripSignals spy(strip.get());
        strip->measure_boxes[i]->setChecked(true);
        QCOMPARE(spy.config.count(), 1);
        const Configuration c = strip->getConfigurationBasedOnState();
        // The order must match that of measure_boxes, as box i is expected to set flag i and no
        // other.
        bool const flags[] = {c.show_sum, c.show_mean, c.show_median, c.show_count, c.show_variance, c.show_std_dev};
        for (int j = 0; j < 6; ++j)
            QCOMPARE(flags[j], j == i);
        // Switched off again so that the next pass finds a single box checked.
        strip->measure_boxes[i]->setChecked(false);
    }
    QCOMPARE(strip->measure_boxes[5]->text(), QStringLiteral("Std Dev"));
}

void TestControls::setConfigurationShowsEnabledEntriesSilently()
{
    // Gives the left list an entry that setConfiguration must replace rather than add to.
    strip->setColumns({1}, {}, {});
    Configuration c;
    // The same column twice is kept as two entries, not merged.
    c.left_cols = {4, 4};
    c.top_cols = {2};
    c.data_cols = {9, 0};
    c.top_relevant_cols = {7}; // ignored
    c.show_median = true;
    c.show_std_dev = true;
    StripSignals spy(strip.get());
    strip->setConfiguration(c);
    // Showing a configuration is not a user's change, so none of the strip's signals may be sent.
    QCOMPARE(spy.total(), 0);
    QCOMPARE(entries(strip->left_list), QStringList({"c4", "c4"}));
    QCOMPARE(entries(strip->top_list), QStringList({"c2"}));
    QCOMPARE(entries(strip->data_list), QStringList({"c9", "c0"}));
    const Configuration read = strip->getConfigurationBasedOnState();
    QCOMPARE(read.left_cols, c.left_cols);
    // The 7 given above is not taken over; the number is worked out anew. The two left entries
    // take 0 and 1, although both are column 4, so the top entry gets 2.
    QCOMPARE(read.top_relevant_cols, std::vector<int>({2}));
    QVERIFY(read.show_median && read.show_std_dev && !read.show_sum);
}

void TestControls::swapExchangesListsWithOneSignal()
{
    strip->setColumns({1, 2}, {3, 4, 5}, {6});
    // c4 is unchecked to show that the check state travels with its entry to the other list.
    qobject_cast<EnableCheckBox*>(strip->top_list->cellWidget(1, 0))->setChecked(false);
    StripSignals spy(strip.get());
    strip->swapLeftAndTop();
    QCOMPARE(entries(strip->left_list), QStringList({"c3", "(c4)", "c5"}));
    QCOMPARE(entries(strip->top_list), QStringList({"c1", "c2"}));
    QCOMPARE(entries(strip->data_list), QStringList({"c6"}));
    QCOMPARE(spy.config.count(), 1);
    QCOMPARE(spy.cols.count(), 0);
    // Together with the count of 1 above, this rules out extra signals from the rows being
    // removed, inserted or checked during the swap.
    QCOMPARE(spy.total(), 1);

    // The button takes the same path as the direct call. A second swap restores the first order,
    // and the spy, still attached, now stands at 2.
    strip->swap_button->click();
    QCOMPARE(entries(strip->left_list), QStringList({"c1", "c2"}));
    QCOMPARE(spy.config.count(), 2);
}

void TestControls::moves_data()
{
    QTest::addColumn<bool>("by_drop");
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("from_row");
    QTest::addColumn<QString>("to");
    // The target row counts the rows as they are before the move, and the entry lands above the
    // one found there; -1 means below the last. Moving row 0 to row 2 in c0, c1, c2 therefore
    // gives c1, c0, c2.
    QTest::addColumn<int>("to_row");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QStringList>("top");
    QTest::addColumn<QStringList>("data");
    // How many colsChangedSignal are expected. Row 1 moved to row 2 leaves the order as it was but
    // still sends one; row 1 moved to row 1 sends none.
    QTest::addColumn<int>("emitted");
    const QStringList abc {"c0", "c1", "c2"};
    // Each case runs both ways, by moveItems and by a drop, because the drop has to work out the
    // target row from a position in pixels.
    for (bool by_drop : {false, true}) {
        char const* how = by_drop ? "drop" : "move";
        QTest::addRow("%s: onto its own row", how)
            << by_drop << "left" << 1 << "left" << 1 << abc << QStringList {"c3"} << QStringList {} << 0;
        QTest::addRow("%s: onto the row below", how)
            << by_drop << "left" << 1 << "left" << 2 << abc << QStringList {"c3"} << QStringList {} << 1;
        QTest::addRow("%s: down, above the entry under the line", how)
            << by_drop << "left" << 0 << "left" << 2 << QStringList {"c1", "c0", "c2"} << QStringList {"c3"}
            << QStringList {} << 1;
        QTest::addRow("%s: up", how) << by_drop << "left" << 2 << "left" << 0 << QStringList {"c2", "c0", "c1"}
                                     << QStringList {"c3"} << QStringList {} << 1;
        QTest::addRow("%s: below the last entry", how)
            << by_drop << "left" << 0 << "left" << -1 << QStringList {"c1", "c2", "c0"} << QStringList {"c3"}
            << QStringList {} << 1;
        QTest::addRow("%s: into an empty list", how)
            << by_drop << "left" << 1 << "data" << -1 << QStringList {"c0", "c2"} << QStringList {"c3"}
            << QStringList {"c1"} << 1;
        QTest::addRow("%s: below another list's last entry", how)
            << by_drop << "left" << 2 << "top" << -1 << QStringList {"c0", "c1"} << QStringList {"c3", "c2"}
            << QStringList {} << 1;
        QTest::addRow("%s: onto another list's first entry", how)
            << by_drop << "top" << 0 << "left" << 0 << QStringList {"c3", "c0", "c1", "c2"} << QStringList {}
            << QStringList {} << 1;
    }
}

void TestControls::moves()
{
    QFETCH(bool, by_drop);
    QFETCH(QString, from);
    QFETCH(int, from_row);
    QFETCH(QString, to);
    QFETCH(int, to_row);
    QFETCH(QStringList, left);
    QFETCH(QStringList, top);
    QFETCH(QStringList, data);
    QFETCH(int, emitted);
    strip->setColumns({0, 1, 2}, {3}, {});
    ColumnListTableWidget* target = list(to);
    StripSignals spy(strip.get());
    if (by_drop) {
        // A drop on row r lands at its top half; below the last entry (or
        // in an empty list) it lands under the last row.
        int y = 0;
        if (to_row >= 0) {
            // Five pixels below the row's upper edge, so the drop means "above this entry".
            y = target->rowViewportPosition(to_row) + 5;
        } else {
            int const rows = target->rowCount();
            y = rows == 0 ? 5 : target->rowViewportPosition(rows - 1) + target->rowHeight(rows - 1) + 5;
            // The line shown for such a drop is held to the end of the entries: at 0 in an empty
            // list, otherwise 20 pixels below the top of the last row, however far down the
            // pointer is.
            QCOMPARE(target->dropLineY(y), rows == 0 ? 0 : target->rowViewportPosition(rows - 1) + 20);
        }
        // The drop counts as handled even for an entry dropped onto its own row, where nothing
        // changes and no signal follows.
        QVERIFY(strip->handleDrop(list(from), PivotDragData::payload(from_row), target, y));
    } else {
        strip->moveItems(list(from), from_row, target, to_row);
    }
    QCOMPARE(entries(strip->left_list), left);
    QCOMPARE(entries(strip->top_list), top);
    QCOMPARE(entries(strip->data_list), data);
    QCOMPARE(spy.cols.count(), emitted);
    // Moves report through colsChangedSignal alone, so the total must equal that count.
    QCOMPARE(spy.total(), emitted);
}

void TestControls::payloadIsDecimalRow()
{
    QCOMPARE(PivotDragData::payload(12), QByteArray("12"));
    // The byte 0x30 is the character "0": row 0 travels as a digit, not as a zero byte or an empty
    // payload.
    QCOMPARE(PivotDragData::payload(0), QByteArray("\x30"));
    QCOMPARE(PivotDragData::mime_type, QStringLiteral("application/column-list-data"));
}

void TestControls::foreignOrCraftedDropsAreIgnored_data()
{
    QTest::addColumn<int>("source"); // 0 own left list, 1 another strip's list, 2 none, 3 the strip itself
    QTest::addColumn<QByteArray>("payload");
    // The first three cases carry a valid row, so only the source can be the reason for refusing
    // them.
    QTest::newRow("another strip") << 1 << QByteArray("0");
    QTest::newRow("no source") << 2 << QByteArray("0");
    QTest::newRow("not a list") << 3 << QByteArray("0");
    // From here on the source is the strip's own left list and only the payload is wrong. The list
    // holds three entries, so rows 0 to 2 exist and 3 is the first one past the end.
    QTest::newRow("row past the end") << 0 << QByteArray("3");
    QTest::newRow("negative") << 0 << QByteArray("-1");
    QTest::newRow("letters") << 0 << QByteArray("1a");
    QTest::newRow("empty") << 0 << QByteArray();
    // Without the space this would be a valid row, so the payload has to be digits only.
    QTest::newRow("space") << 0 << QByteArray(" 1");
    QTest::newRow("beyond int") << 0 << QByteArray("99999999999");
}

void TestControls::foreignOrCraftedDropsAreIgnored()
{
    QFETCH(int, source);
    QFETCH(QByteArray, payload);
    strip->setColumns({0, 1, 2}, {3}, {});
    // A second strip over the same model: its list has the right type and a valid row 0, and
    // differs only in belonging to another strip.
    PivotTableControlsWidget other(model.get());
    other.setColumns({5}, {}, {});
    // The order follows the numbers in the "source" column of the data.
    QObject* sources[] = {strip->left_list, other.left_list, nullptr, strip.get()};
    StripSignals spy(strip.get());
    // Both entry points are asked, since handleDrop must refuse by itself and not count on
    // acceptsDrop having been called first.
    QVERIFY(!strip->acceptsDrop(sources[source], payload));
    QVERIFY(!strip->handleDrop(sources[source], payload, strip->top_list, 5));
    QCOMPARE(entries(strip->left_list), QStringList({"c0", "c1", "c2"}));
    QCOMPARE(entries(strip->top_list), QStringList({"c3"}));
    QCOMPARE(spy.total(), 0);
    // The same drop from its own list is taken.
    QVERIFY(strip->acceptsDrop(strip->left_list, "2"));
}

void TestControls::signalsCarryRowAtSignalTime()
{
    strip->setColumns({0, 1, 2}, {}, {});
    StripSignals spy(strip.get());
    auto* first_delete = qobject_cast<DeleteButton*>(strip->left_list->cellWidget(0, 2));
    QVERIFY(first_delete);
    first_delete->click();
    QCOMPARE(spy.deleted.count(), 1);
    // takeFirst also empties the spy, so each later check sees only the newest signal.
    QCOMPARE(spy.deleted.takeFirst().at(0).toInt(), 0);
    QCOMPARE(entries(strip->left_list), QStringList({"c1", "c2"}));

    // c2 was inserted at row 2 and now sits at row 1; moved to the top it
    // reports row 0.
    auto* box = qobject_cast<EnableCheckBox*>(strip->left_list->cellWidget(1, 0));
    box->setChecked(false);
    QCOMPARE(spy.enabled.takeFirst().at(0).toInt(), 1);
    strip->moveItems(strip->left_list, 1, strip->left_list, 0);
    QCOMPARE(entries(strip->left_list), QStringList({"(c2)", "c1"}));
    // The box is fetched again by its cell, so the check is about whatever now stands in row 0.
    qobject_cast<EnableCheckBox*>(strip->left_list->cellWidget(0, 0))->setChecked(true);
    QCOMPARE(spy.enabled.takeFirst().at(0).toInt(), 0);
    qobject_cast<DeleteButton*>(strip->left_list->cellWidget(1, 2))->click();
    QCOMPARE(spy.deleted.takeFirst().at(0).toInt(), 1);
    QCOMPARE(entries(strip->left_list), QStringList({"c2"}));
}

void TestControls::clearEmptiesStrip()
{
    strip->setColumns({0}, {1}, {2});
    strip->measure_boxes[0]->setChecked(true);
    StripSignals spy(strip.get());
    strip->clear_button->click();
    QCOMPARE(strip->left_list->rowCount() + strip->top_list->rowCount() + strip->data_list->rowCount(), 0);
    QVERIFY(!strip->measure_boxes[0]->isChecked());
    QCOMPARE(spy.cleared.count(), 1);
    // Emptying the lists and unchecking the measure box must not send signals of their own: one
    // click gives one clearSignal.
    QCOMPARE(spy.total(), 1);
    strip->add_button->click();
    strip->refresh_button->click();
    QCOMPARE(spy.add.count(), 1);
    QCOMPARE(spy.refresh.count(), 1);
}

void TestControls::thousandsSwitch()
{
    StripSignals spy(strip.get());
    // Setting the value from code is silent. It also makes sure the switch is on, so that turning
    // it off below is a real change.
    strip->setUseThousandsSeparators(true);
    QVERIFY(strip->getUseThousandsSeparators());
    QCOMPARE(spy.total(), 0);
    strip->thousands_switch->toggle_switch->setChecked(false);
    QCOMPARE(spy.thousands.count(), 1);
    QCOMPARE(spy.thousands.first().at(0).toBool(), false);
    QVERIFY(!strip->getUseThousandsSeparators());
}

void TestControls::themeColoursOverlay()
{
    Theme theme = Settings().getTheme();
    // Two different colours, so that mixing up box and line would show.
    theme.setStaticTextColor(QStringLiteral("#102030"));
    theme.setHighlightedLineColor(QStringLiteral("#405060"));
    strip->setTheme(theme);
    QCOMPARE(strip->overlay->box_color, QColor(QStringLiteral("#102030")));
    QCOMPARE(strip->overlay->line_color, QColor(QStringLiteral("#405060")));
}

void TestControls::overlayPaintsBoxTextAndLine()
{
    OverlayWidget overlay;
    overlay.resize(300, 100);
    // Painting depends on this flag; the idle test below leaves it unset and expects an untouched
    // image.
    overlay.dragging = true;
    overlay.drag_text = QStringLiteral("WWWW");
    overlay.box_color = QColor(Qt::red);
    overlay.line_color = QColor(Qt::blue);
    // The arguments are the box's top left corner, the start of the line and its length, so the
    // line ends at x = 5 + 200 = 205.
    overlay.onDragMoved(QPoint(20, 10), QPoint(5, 60), 200);
    QCOMPARE(overlay.line_end, QPoint(205, 60));
    QImage image(300, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Leaves out the window background, so whatever the overlay does not paint keeps the white
    // fill.
    overlay.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);

    const QRgb red = QColor(Qt::red).rgb();
    const QRgb blue = QColor(Qt::blue).rgb();
    const QRgb white = QColor(Qt::white).rgb();
    // The box covers x 20 to 149 and y 10 to 29, that is 130 by 20 pixels. The three white pixels
    // checked next lie just outside it.
    for (QPoint const& corner : {QPoint(20, 10), QPoint(149, 10), QPoint(20, 29), QPoint(149, 29)})
        QCOMPARE(image.pixel(corner), red);
    QCOMPARE(image.pixel(150, 10), white);
    QCOMPARE(image.pixel(20, 30), white);
    QCOMPARE(image.pixel(19, 10), white);

    // The text's pixels lie inside the box, around its centre.
    int left = 300, right = -1, top = 100, bottom = -1;
    // The loops leave out the outermost pixels, which belong to the red frame.
    for (int y = 11; y < 29; ++y) {
        for (int x = 21; x < 149; ++x) {
            if (image.pixel(x, y) == white)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    QVERIFY2(right >= 0, "no text painted");
    // The middle of 20 to 149 is 84.5 and that of 10 to 29 is 19.5, hence 85 and 20. The 3 pixels
    // of leeway allow for the shapes of the letters in different fonts.
    QVERIFY2(std::abs((left + right) / 2 - 85) <= 3, qPrintable(QStringLiteral("%1..%2").arg(left).arg(right)));
    QVERIFY2(std::abs((top + bottom) / 2 - 20) <= 3, qPrintable(QStringLiteral("%1..%2").arg(top).arg(bottom)));

    // A 4 px line from (5, 60) to (205, 60).
    for (int y : {58, 59, 60, 61})
        QCOMPARE(image.pixel(100, y), blue);
    // Rows 57 and 62, right next to the line, are not checked, which leaves room for how the edge
    // is rounded.
    QCOMPARE(image.pixel(100, 56), white);
    QCOMPARE(image.pixel(100, 63), white);
    QCOMPARE(image.pixel(5, 60), blue);
    QCOMPARE(image.pixel(205, 60), blue);
    QCOMPARE(image.pixel(210, 60), white);
}

void TestControls::overlayPaintsNothingWhileIdle()
{
    OverlayWidget overlay;
    overlay.resize(300, 100);
    overlay.drag_text = QStringLiteral("WWWW");
    overlay.box_color = QColor(Qt::red);
    overlay.line_color = QColor(Qt::blue);
    overlay.onDragMoved(QPoint(20, 10), QPoint(5, 60), 200);
    QImage image(300, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    overlay.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    QImage blank(300, 100, QImage::Format_RGB32);
    blank.fill(Qt::white);
    // QImage compares the pixels, so a single painted one would fail this.
    QCOMPARE(image, blank);

    // The strip starts idle and returns to idle when a drop ends the drag.
    QVERIFY(!strip->overlay->dragging);
    strip->onDragStarted(QStringLiteral("c1"));
    QVERIFY(strip->overlay->dragging);
    QVERIFY(strip->overlay->isVisible());
    // A null target stands for a drag that ended on none of the lists; the overlay must go away
    // then too.
    strip->onItemDropped(nullptr);
    QVERIFY(!strip->overlay->dragging);
    QVERIFY(!strip->overlay->isVisible());
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestControls)
#include "tst_controls.moc"
