/*
 * Feeds queries, key moves and scrolling to an option list and checks the ranking, the selection,
 * which rows are built and shown, and how their text is marked. Two orders matter throughout:
 * getRows() keeps the options as given, while getDisplayOrder() is the ranked order, whose first
 * getVisibleCount() entries are the matches. The first 20 rows are built with the list and the
 * rest from the event loop, so a test that never runs the loop sees the early state. Tests of
 * visibility need a shown window around the list. Nothing is shared between the tests.
 */
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QFontMetrics>
#include <QtTest/QtTest>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>

#include "fuzzymatch.h"
#include "highlightlabel.h"
#include "launcher.h"
#include "listwidget.h"
#include "optionlistwidget.h"
#include "optionwidget.h"
#include "pilllabel.h"

// The launcher's option list: ranking by fuzzy match from the order left by
// the previous keystroke, the selection, building the rows lazily, the
// highlighted text and the rows' style sheets.

namespace {

// Makes options that have a text and nothing else, so their answer is that text.
std::vector<OptionData> textOptions(QStringList const& texts)
{
    std::vector<OptionData> options;
    for (QString const& text : texts)
        options.emplace_back(text);
    return options;
}

QStringList numberedOptions(int count)
{
    // Numbers are padded to three digits, so 28 gives "option 028" and the texts have the same
    // length for counts up to 1000.
    QStringList texts;
    for (int i = 0; i < count; ++i)
        texts << QStringLiteral("option %1").arg(i, 3, 10, QLatin1Char('0'));
    return texts;
}

// The texts of the rows shown, in display order.
QStringList shownTexts(OptionListWidget const& list)
{
    // The display order also holds the rows that do not match, behind the matches, so the loop has
    // to stop at the visible count.
    QStringList texts;
    for (int i = 0; i < list.getVisibleCount(); ++i)
        texts << list.getDisplayOrder().at(std::size_t(i))->getText();
    return texts;
}

// The columns of the image that hold a pixel near the colour.
QList<int> columnsInColour(QImage const& image, QColor const& colour)
{
    // The distance is the sum of the differences in red, green and blue, and below 40 counts as
    // near. Against pure red, (250, 10, 10) is 25 away and counts; an edge pixel blended to (255,
    // 30, 30) is 60 away and does not.
    QList<int> columns;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            QColor const pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green())
                    + std::abs(pixel.blue() - colour.blue())
                < 40) {
                columns << x;
                // One pixel is enough, so a column is listed once and the list comes out in
                // ascending order.
                break;
            }
        }
    }
    return columns;
}

} // namespace

class TestOptionList : public QObject {
    Q_OBJECT

private slots:
    void ranking_data();
    void ranking();
    void noMatchLeavesNothingSelected();
    void reselectingSendsNothing();
    void rowsAreBuiltFromTheEventLoop();
    void closingWhileBuilding();
    void onlyRowsInViewAreShown();
    void selectionStaysInView();
    void textIsEscapedAndMatchesMarked_data();
    void textIsEscapedAndMatchesMarked();
    void labelDrawsMatchesInTheirColour_data();
    void labelDrawsMatchesInTheirColour();
    void styleStrings();
    void primaryPillAloneKeepsRoomForTheSecond();
    void descriptionsNeedTheFirstOption();
    void currentFileOptionFollowsTheTable();
};

void TestOptionList::ranking_data()
{
    // The queries are typed one after the other into the same list; "shown" is what must be
    // displayed after the last of them.
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("queries");
    QTest::addColumn<QStringList>("shown");

    QStringList const pair {QStringLiteral("a_b"), QStringLiteral("ab")};
    // "ab" scores higher in "ab" than in "a_b"; a single "a" scores the same
    // in both.
    QTest::newRow("ties keep the given order") << pair << QStringList {QStringLiteral("a")} << pair;
    QTest::newRow("better match first") << pair << QStringList {QStringLiteral("ab")}
                                        << QStringList {QStringLiteral("ab"), QStringLiteral("a_b")};
    // The first query puts "ab" before "a_b". The second scores both the same, so the order left
    // by the first remains, not the given one.
    QTest::newRow("ties keep the previous keystroke's order")
        << pair << QStringList {QStringLiteral("ab"), QStringLiteral("a")}
        << QStringList {QStringLiteral("ab"), QStringLiteral("a_b")};
    // Clearing the text undoes the reordering by the query before it.
    QTest::newRow("an empty query restores the given order")
        << pair << QStringList {QStringLiteral("ab"), QString()} << pair;
    // Spaces in the option do not count, so "x a b" is a run of "ab" too.
    QStringList const four {QStringLiteral("x a b"), QStringLiteral("b"), QStringLiteral("a_b"), QStringLiteral("ab")};
    // After "a" the option "b" is out. For "ab" the two runs score the same and keep their order,
    // and "a_b" falls behind them.
    QTest::newRow("second keystroke from the first's order")
        << four << QStringList {QStringLiteral("a"), QStringLiteral("ab")}
        << QStringList {QStringLiteral("x a b"), QStringLiteral("ab"), QStringLiteral("a_b")};
    // The first query hides "b". The second matches all four equally, and the returning row lines
    // up behind those that stayed.
    QTest::newRow("rows that stop matching come back in order")
        << four << QStringList {QStringLiteral("ab"), QStringLiteral("b")}
        << QStringList {QStringLiteral("x a b"), QStringLiteral("ab"), QStringLiteral("a_b"), QStringLiteral("b")};
    // "dr" is a run in "dracula", while in "Dark" another letter lies between the two, so the
    // later option moves up.
    QTest::newRow("letter case is ignored")
        << QStringList {QStringLiteral("Dark"), QStringLiteral("dracula")} << QStringList {QStringLiteral("DR")}
        << QStringList {QStringLiteral("dracula"), QStringLiteral("Dark")};
    QTest::newRow("no match") << pair << QStringList {QStringLiteral("zz")} << QStringList();
}

void TestOptionList::ranking()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, queries);
    QFETCH(QStringList, shown);
    OptionListWidget list(textOptions(options), Settings());
    // The queries must go to one list in turn, since each ranking starts from the order the
    // previous one left.
    for (QString const& query : queries)
        list.updateOptionList(query);

    QCOMPARE(shownTexts(list), shown);
    QCOMPARE(list.getVisibleCount(), int(shown.size()));
    // Without a match there is no row to ask for a response, and the expected list has no first
    // text to compare with.
    if (shown.isEmpty()) {
        QCOMPARE(list.getCurrentIndex(), -1);
        QCOMPARE(list.getSelectedRow(), nullptr);
    } else {
        // A query moves the selection to the best match, which is always display row 0.
        QCOMPARE(list.getCurrentIndex(), 0);
        QCOMPARE(list.getSelectedResponseString(), shown.first());
        QVERIFY(list.getSelectedRow()->isSelected());
    }
    // Exactly one row is selected, or none.
    int const selected = int(std::count_if(list.getRows().begin(), list.getRows().end(),
                                           [](OptionWidget const* row) { return row->isSelected(); }));
    // Counted over the rows in the given order, hidden ones included, so a row that kept its
    // selected state after being filtered out is found.
    QCOMPARE(selected, shown.isEmpty() ? 0 : 1);
    // Shown rows carry the last query's matches; an empty query clears them.
    QString const last = queries.last();
    for (int i = 0; i < list.getVisibleCount(); ++i) {
        OptionWidget const* row = list.getDisplayOrder().at(std::size_t(i));
        // The matches must be empty exactly when the last query was. With no row shown the loop
        // does not run.
        QCOMPARE(row->getMatches().empty(), last.isEmpty());
        QCOMPARE(row->getHighlightedText().contains(list.getMatchOpenTag()), !last.isEmpty());
    }
}

void TestOptionList::noMatchLeavesNothingSelected()
{
    OptionListWidget list(textOptions({QStringLiteral("one"), QStringLiteral("two")}), Settings());
    // Connected after the list is made, so the selection of the first row at the start is not
    // counted.
    QSignalSpy changes(&list, &OptionListWidget::selectionChangedSignal);
    list.updateOptionList(QStringLiteral("zz"));
    QCOMPARE(list.getCurrentIndex(), -1);
    list.onPressDown();
    list.onPressUp();
    // With no row shown even index 0 is out of range: the call must change nothing and not fall
    // back on a hidden row.
    list.selectIndex(0);
    QCOMPARE(list.getCurrentIndex(), -1);
    QCOMPARE(list.getSelectedResponseString(), QString());
    // Losing the selection sends no signal either; the first one comes when there is a row to name
    // again.
    QCOMPARE(changes.count(), 0);

    // A match again selects its best row and says so.
    list.updateOptionList(QStringLiteral("tw"));
    // The index counts display rows: "two" is the second option but the only match, so it stands
    // at 0.
    QCOMPARE(list.getCurrentIndex(), 0);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(0).toString(), QStringLiteral("two"));
}

void TestOptionList::reselectingSendsNothing()
{
    OptionListWidget list(textOptions({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}),
                          Settings());
    QSignalSpy changes(&list, &OptionListWidget::selectionChangedSignal);
    // Row 0 is selected from the start, so selecting it again, through the list or on the row
    // itself, is no change.
    list.selectIndex(0);
    list.getSelectedRow()->setSelected(true);
    QCOMPARE(changes.count(), 0);
    // At the top the move stops instead of wrapping round to the last row.
    list.onPressUp();
    QCOMPARE(changes.count(), 0);

    list.onPressDown();
    list.onPressDown();
    list.onPressDown();
    QCOMPARE(list.getCurrentIndex(), 2);
    // Three presses but two signals: the selection goes from 0 to 1 and 2, and the third press is
    // stopped at the end.
    QCOMPARE(changes.count(), 2);
    QCOMPARE(changes.at(1).at(0).toString(), QStringLiteral("three"));
    QVERIFY(!list.getRows().at(0)->isSelected());
    // A query whose best row is the selected one keeps it without a signal.
    list.updateOptionList(QStringLiteral("thr"));
    // "three" moves from display row 2 to 0, yet it is still the same option, so listeners are not
    // told.
    QCOMPARE(changes.count(), 2);
}

void TestOptionList::rowsAreBuiltFromTheEventLoop()
{
    OptionListWidget list(textOptions(numberedOptions(30)), Settings());
    // No event loop has run yet, so these 20 rows were built while the list was being made.
    for (int i = 0; i < 30; ++i)
        QCOMPARE(list.getRows().at(std::size_t(i))->isBuilt(), i < 20);
    QVERIFY(!list.allRowsBuilt());

    // Typed before the event loop ran: the best rows are unbuilt ones, and
    // they are built before they are shown on top.
    list.updateOptionList(QStringLiteral("2 8"));
    QStringList const shown = shownTexts(list);
    QCOMPARE(shown.first(), QStringLiteral("option 028"));
    for (int i = 0; i < list.getVisibleCount() && i < 20; ++i)
        QVERIFY2(list.getDisplayOrder().at(std::size_t(i))->isBuilt(), qPrintable(shown.at(i)));
    // Row 29 is not among the rows put on top, so the query has left it for the event loop:
    // filtering builds what it shows, not the whole list.
    QVERIFY(!list.getRows().at(29)->isBuilt());

    // The macro runs the event loop while it waits, which lets the remaining rows be built.
    QTRY_VERIFY(list.allRowsBuilt());
    for (OptionWidget const* row : list.getRows())
        QVERIFY(row->isBuilt());
    // A row built after the query shows that query's matches.
    QVERIFY(!list.getRows().at(28)->getMatches().empty());
    // The label holds its own copy of the match positions for drawing, which has to agree with the
    // row's.
    QCOMPARE(list.getRows().at(28)->getTextLabel()->matches(), list.getRows().at(28)->getMatches());
}

void TestOptionList::closingWhileBuilding()
{
    // The building yields to the event loop; the launcher is closed there.
    // Under AddressSanitizer a touch of the dead list is a report.
    QWidget window;
    window.resize(600, 400);
    QPointer<Launcher> launcher = new Launcher(Settings(), &window);
    // Two hundred options leave 180 rows to the event loop, so there is time to close in between.
    launcher->setOptions(textOptions(numberedOptions(200)));
    launcher->resize(500, 350);
    window.show();
    QPointer<OptionListWidget> list = launcher->getOptionList();
    bool closed_while_building = false;
    QTimer watch;
    // An interval of 0 makes the timer fire on each turn of the event loop, so it gets its chance
    // between two steps of the building.
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, this, [&] {
        // The timer can fire once more after the delete and before it is stopped.
        if (!launcher)
            return;
        OptionListWidget const* options = launcher->getOptionList();
        // Index 21 lies past the 20 rows built at the start, so once that row is built the event
        // loop's share has begun; the second condition makes sure it has not ended.
        if (options->getRows().at(21)->isBuilt() && !options->allRowsBuilt()) {
            closed_while_building = true;
            // Deletes at once rather than through close(), so the list is gone before its next
            // building step could run.
            delete launcher;
        }
    });
    watch.start();
    QTRY_VERIFY(!launcher);
    watch.stop();
    // Makes sure that the launcher went by the delete above, in the middle of the building, and
    // not in some other way.
    QVERIFY(closed_while_building);
    // The list is deleted together with its launcher.
    QVERIFY(!list);
}

void TestOptionList::onlyRowsInViewAreShown()
{
    QWidget window;
    OptionListWidget* list = new OptionListWidget(textOptions(numberedOptions(500)), Settings(), &window);
    list->resize(400, 300);
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    int const pitch = list->getRowPitch();
    QVERIFY(pitch > 0);

    // isVisible() stays true for a widget that is merely scrolled out of sight, so this counts the
    // rows that have not been hidden, not the ones a user sees.
    auto shownRows = [list] {
        int shown = 0;
        for (OptionWidget const* row : list->getRows())
            shown += row->isVisible() ? 1 : 0;
        return shown;
    };
    // The rows in view, two of them perhaps cut by the edges.
    int const in_view = list->viewport()->height() / pitch + 2;
    QVERIFY(shownRows() <= in_view);
    // The inner widget has the height of all 500 rows, so the scroll bar covers the whole list
    // although few rows are shown.
    QCOMPARE(list->getListWidget()->height(), 500 * pitch);

    // Scrolled to the end: the last rows are placed and built.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    // The event loop does not run between the scrolling and these checks, so the rows must be
    // placed and built while the scroll bar's change is handled.
    OptionWidget* last = list->getRows().back();
    QVERIFY(last->isVisible());
    QVERIFY(last->isBuilt());
    // A row's place follows from its display index alone: index times pitch down, the full width,
    // one pitch high.
    QCOMPARE(last->geometry(), QRect(0, 499 * pitch, list->getListWidget()->width(), pitch));
    QVERIFY(!list->getRows().front()->isVisible());
    QVERIFY(shownRows() <= in_view);

    // A query places the rows that now stand in view, wherever the scroll
    // bar ends up, with the query's highlight in their labels.
    QString const query = QStringLiteral("option 49");
    // The expected number is counted with the fuzzy match function itself, so it follows the
    // matching rules instead of repeating them here. The score starts at -1, and 0 or more counts
    // as a match.
    int matching = 0;
    for (QString const& text : numberedOptions(500)) {
        int score = -1;
        std::vector<int> positions;
        Utilities::fuzzySearchScoreAndMatch(score, positions, query, text);
        matching += score >= 0 ? 1 : 0;
    }
    QVERIFY(matching > 11);
    list->updateOptionList(query);
    QCOMPARE(list->getVisibleCount(), matching);
    QCOMPARE(list->getListWidget()->height(), matching * pitch);
    // Read after the query, because the shorter list may have moved the scroll bar.
    int const top = list->verticalScrollBar()->value();
    int const bottom = top + list->viewport()->height();
    for (int i = 0; i < matching; ++i) {
        OptionWidget const* row = list->getDisplayOrder().at(std::size_t(i));
        // Passes over rows wholly outside the view. With rows of 40 px and a view from 100 to 400,
        // row 1 ends at 80 and row 10 starts at 400, so both are skipped, while row 2, from 80 to
        // 120, is checked.
        if ((i + 1) * pitch <= top || i * pitch >= bottom)
            continue;
        QVERIFY(row->isVisible());
        QCOMPARE(row->y(), i * pitch);
        QCOMPARE(row->getTextLabel()->matches(), row->getMatches());
    }
    // Behind the matches stand the rows that the query filtered out; none of them may remain on
    // the screen.
    for (int i = matching; i < 500; ++i)
        QVERIFY(!list->getDisplayOrder().at(std::size_t(i))->isVisible());
    QVERIFY(shownRows() <= in_view);
}

void TestOptionList::selectionStaysInView()
{
    QWidget window;
    OptionListWidget* list = new OptionListWidget(textOptions(numberedOptions(60)), Settings(), &window);
    list->resize(400, 200);
    window.resize(400, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    int const pitch = list->getRowPitch();
    int const view = list->viewport()->height();
    // The selection starts at row 0, so 30 presses end on row 30.
    for (int i = 0; i < 30; ++i)
        list->onPressDown();
    QCOMPARE(list->getCurrentIndex(), 30);
    // The row's bottom at the view's bottom edge.
    QCOMPARE(list->verticalScrollBar()->value(), 31 * pitch - view);
    QVERIFY(list->getSelectedRow()->isVisible());
    list->selectIndex(2);
    // Row 2 lies above the view, so this time its top edge is brought to the view's top: 80 with
    // rows of 40 px.
    QCOMPARE(list->verticalScrollBar()->value(), 2 * pitch);
}

void TestOptionList::textIsEscapedAndMatchesMarked_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("query");
    // The rich text between the span tags, with B( and )B for the match tags.
    QTest::addColumn<QString>("marked");
    // The space between the two matched characters does not match, so each gets its own pair of
    // tags. The "<" before them is escaped although it is no match.
    QTest::newRow("angle bracket and ampersand")
        << QStringLiteral("a<b & c.csv") << QStringLiteral("b&") << QStringLiteral("a&lt;B(b)B B(&amp;)B c.csv");
    // Neighbouring matches share one pair of tags, and the escaping happens inside it.
    QTest::newRow("matched bracket") << QStringLiteral("x<y>.csv") << QStringLiteral("<y>")
                                     << QStringLiteral("xB(&lt;y&gt;)B.csv");
    // The name's own tags must come out as text, and the match has to fall on the word, not on the
    // "b" of the first tag.
    QTest::newRow("tag-like name") << QStringLiteral("<b>bold</b>") << QStringLiteral("bold")
                                   << QStringLiteral("&lt;b&gt;B(bold)B&lt;/b&gt;");
    // Without a query no match tags are written, but the ampersand is escaped all the same.
    QTest::newRow("no query") << QStringLiteral("R&D") << QString() << QStringLiteral("R&amp;D");
}

void TestOptionList::textIsEscapedAndMatchesMarked()
{
    QFETCH(QString, text);
    QFETCH(QString, query);
    QFETCH(QString, marked);
    OptionListWidget list(textOptions({text}), Settings());
    list.updateOptionList(query);
    OptionWidget const* row = list.getRows().front();
    QVERIFY(row->isBuilt());
    QString const open = list.getMatchOpenTag();
    QString expected = marked;
    // Puts the real tags in place of the short marks. None of the texts in the table contains "B("
    // or ")B" itself, which would be replaced as well.
    expected.replace(QStringLiteral("B("), open).replace(QStringLiteral(")B"), QStringLiteral("</b>"));
    expected = list.getTextSpanOpenTag() + expected + QStringLiteral("</span>");
    QCOMPARE(row->getHighlightedText(), expected);
    // The label shows the text as it is named, with the same matches.
    QCOMPARE(row->getTextLabel()->text(), text);
    QCOMPARE(row->getTextLabel()->matches(), row->getMatches());
}

void TestOptionList::styleStrings()
{
    Settings settings;
    Theme const theme = settings.getTheme();
    OptionListWidget list(textOptions({QStringLiteral("one"), QStringLiteral("two")}), settings);
    QString const pill =
        QStringLiteral("PillLabel {background-color: %1; border-radius: 3px; margin: 0px 3px 0px 3px;}")
            .arg(theme.hoverItemColor.name());
    QCOMPARE(list.getNormalStyleSheet(), QStringLiteral("OptionWidget {background-color: transparent;}\n") + pill);
    // QColor::name() gives "#rrggbb", and the last six characters drop the "#" so that the opacity
    // can go in front: "#3a4b5c" becomes "#8c3a4b5c", which Qt reads as alpha first, here 140 of
    // 255.
    QString const selected =
        QStringLiteral("OptionWidget {background-color: #8c%1;}\n").arg(theme.selectedItemColor.name().right(6));
    QCOMPARE(list.getSelectedStyleSheet(), selected + pill);
    // The expected text above is built from the same theme, so this checks the form on its own:
    // the opacity followed by exactly six hex digits.
    QVERIFY(QRegularExpression(QStringLiteral("^OptionWidget \\{background-color: #8c[0-9a-f]{6};\\}\n"))
                .match(list.getSelectedStyleSheet())
                .hasMatch());
    QCOMPARE(list.getTextSpanOpenTag(), QStringLiteral("<span style=\"color:%1;\">").arg(theme.textColor.name()));
    QCOMPARE(list.getMatchOpenTag(),
             QStringLiteral("<b style=\"color:%1;\">").arg(theme.fuzzySearchHighlightedTextColor.name()));

    // The rows show them: the selected one the selected sheet.
    QCOMPARE(list.getRows().at(0)->styleSheet(), list.getSelectedStyleSheet());
    QCOMPARE(list.getRows().at(1)->styleSheet(), list.getNormalStyleSheet());
    list.onPressDown();
    // A move has to change two rows: the one left goes back to the normal sheet and the one
    // reached takes the selected sheet.
    QCOMPARE(list.getRows().at(0)->styleSheet(), list.getNormalStyleSheet());
    QCOMPARE(list.getRows().at(1)->styleSheet(), list.getSelectedStyleSheet());
}

void TestOptionList::primaryPillAloneKeepsRoomForTheSecond()
{
    std::vector<OptionData> options(4);
    options[0].text = QStringLiteral("both");
    options[0].primary_tag = QStringLiteral("On");
    options[0].secondary_tag = QStringLiteral("Ctrl+B");
    options[1].text = QStringLiteral("primary");
    options[1].primary_tag = QStringLiteral("12");
    options[2].text = QStringLiteral("secondary");
    options[2].secondary_tag = QStringLiteral("Ctrl+S");
    options[3].text = QStringLiteral("plain");
    OptionListWidget list(options, Settings());

    // The widgets of the top line after the spacer that pushes the pills
    // right; "75" for a fixed spacing of that width.
    auto tail = [](OptionWidget const* row) {
        auto const* line = qobject_cast<QHBoxLayout*>(row->layout());
        QStringList items;
        // Starts at 2 to leave out the first item and the spacer.
        for (int i = 2; i < line->count(); ++i) {
            QLayoutItem* item = line->itemAt(i);
            // A spacer has no widget, and the cast of null gives null, so it goes on to the next
            // branch.
            if (auto const* pill = qobject_cast<PillLabel*>(item->widget()))
                items << pill->text();
            else if (item->spacerItem())
                items << QString::number(item->spacerItem()->sizeHint().width());
        }
        return items;
    };
    QCOMPARE(tail(list.getRows().at(0)), (QStringList {QStringLiteral("On"), QStringLiteral("Ctrl+B")}));
    // The place of the missing second pill is kept free by 75 px, so the first one does not slide
    // to the right edge.
    QCOMPARE(tail(list.getRows().at(1)), (QStringList {QStringLiteral("12"), QStringLiteral("75")}));
    // A second pill alone stands at the right edge anyway and needs no spacing before it.
    QCOMPARE(tail(list.getRows().at(2)), QStringList {QStringLiteral("Ctrl+S")});
    QCOMPARE(tail(list.getRows().at(3)), QStringList());
    // The pills' own bottom margins; the style sheet adds its side margins.
    QCOMPARE(list.getRows().at(0)->getPrimaryPill()->contentsMargins().bottom(), 1);
    QCOMPARE(list.getRows().at(0)->getSecondaryPill()->contentsMargins().bottom(), 2);
}

void TestOptionList::descriptionsNeedTheFirstOption()
{
    // The first option decides for the whole list: as it has no description, the second one's is
    // not shown and takes no height.
    std::vector<OptionData> without {OptionData(QStringLiteral("first")),
                                     OptionData(QStringLiteral("second"), QStringLiteral("help"))};
    OptionListWidget plain(without, Settings());
    for (OptionWidget const* row : plain.getRows())
        QCOMPARE(row->getDescriptionHeight(), 0);
    QCOMPARE(plain.getRowPitch(), plain.getRows().at(0)->getTextHeight() + 5);

    std::vector<OptionData> with {OptionData(QStringLiteral("first"), QStringLiteral("help")),
                                  OptionData(QStringLiteral("second"))};
    OptionListWidget described(with, Settings());
    int const description = described.getRows().at(0)->getDescriptionHeight();
    QVERIFY(description > 0);
    // One pitch holds for all rows, so the second option gets the taller row although it has no
    // label for a description. With a text of 22 px and a description of 16 the pitch is 43,
    // against 27 without descriptions.
    QCOMPARE(described.getRowPitch(), described.getRows().at(0)->getTextHeight() + description + 5);
    QCOMPARE(described.getRows().at(0)->getDescriptionLabel()->text(), QStringLiteral("help"));
    QCOMPARE(described.getRows().at(1)->getDescriptionLabel(), nullptr);
}

void TestOptionList::currentFileOptionFollowsTheTable()
{
    std::vector<OptionData> options {OptionData(QStringLiteral("(Current file)"), QStringLiteral("/a.csv")),
                                     OptionData(QStringLiteral("b.csv"))};
    OptionListWidget list(options, Settings());
    list.onCurrentTableChanged(QStringLiteral("/c.csv"));
    QCOMPARE(list.getRows().at(0)->getDescription(), QStringLiteral("/c.csv"));
    // The label is compared as well, since the first row is already built and has to be updated
    // along with its data.
    QCOMPARE(list.getRows().at(0)->getDescriptionLabel()->text(), QStringLiteral("/c.csv"));

    // Another first option, or one without a description, keeps its own.
    std::vector<OptionData> others {OptionData(QStringLiteral("(current file)")), OptionData(QStringLiteral("x"))};
    // The first option here differs in letter case and has no description, so the change of table
    // must not give it one.
    OptionListWidget other_list(others, Settings());
    other_list.onCurrentTableChanged(QStringLiteral("/c.csv"));
    QCOMPARE(other_list.getRows().at(0)->getDescription(), QString());
}

// Slots defined below this line still run: Qt Test finds them through the class's meta-object, in
// the order of their declarations.
QTEST_MAIN(TestOptionList)
void TestOptionList::labelDrawsMatchesInTheirColour_data()
{
    // A match is the index of a character in the text, counted from 0: in the first row the two
    // letters M stand at 4 and 5.
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::vector<int>>("matches");
    QTest::newRow("middle run") << QStringLiteral("WWWWMMWWWW") << std::vector<int> {4, 5};
    QTest::newRow("two runs") << QStringLiteral("MWWWWWWWWM") << std::vector<int> {0, 9};
    QTest::newRow("none") << QStringLiteral("WWWWWW") << std::vector<int> {};
    // Positions outside the text are passed over.
    QTest::newRow("outside") << QStringLiteral("WWMW") << std::vector<int> {2, 7, 9};
    // Markup in an option's text is text.
    QTest::newRow("markup") << QStringLiteral("<b>W</b>") << std::vector<int> {};
}

void TestOptionList::labelDrawsMatchesInTheirColour()
{
    QFETCH(QString, text);
    QFETCH(std::vector<int>, matches);
    // Blue, red and the white background are each 510 apart in the sum that columnsInColour()
    // compares with 40, so no pixel can count for two of them.
    QColor const ink(Qt::blue);
    QColor const marked(Qt::red);
    HighlightLabel label;
    QFont font = label.font();
    // A size in pixels keeps the drawing independent of the screen's resolution in dots per inch.
    font.setPixelSize(24);
    label.setFont(font);
    label.setAutoFillBackground(true);
    QPalette palette = label.palette();
    palette.setColor(QPalette::Window, Qt::white);
    label.setPalette(palette);
    label.setText(text);
    label.setMatches(matches);
    label.setColors(ink, marked);
    // Ten pixels more than the label asks for, so the text is not shortened.
    label.resize(label.sizeHint() + QSize(10, 10));
    // grab() draws the label into a pixmap, so no window has to be shown.
    QImage const image = label.grab().toImage();

    // Where each character is drawn, from the text laid out as the label does
    // (matched characters bold).
    QFont bold = font;
    bold.setBold(true);
    QList<int> const red = columnsInColour(image, marked);
    QList<int> const blue = columnsInColour(image, ink);
    // A position at or past the end of the text marks nothing, so a row with only such positions
    // would expect no red at all.
    bool const any_inside = std::any_of(matches.begin(), matches.end(), [&](int p) { return p < text.size(); });
    QCOMPARE(!red.isEmpty(), any_inside);
    // Blue is required only when nothing is matched, since a text matched from end to end would
    // have none.
    QVERIFY(!blue.isEmpty() || any_inside);
    // Every red column lies over a matched character.
    int x = 0;
    QList<QPair<int, int>> matched_spans;
    for (int i = 0; i < text.size(); ++i) {
        bool const is_match = std::find(matches.begin(), matches.end(), i) != matches.end();
        // Bold characters may be wider than normal ones, so the walk must measure each in the font
        // it is drawn in, or the later spans would drift.
        int const advance = QFontMetrics(is_match ? bold : font).horizontalAdvance(text.at(i));
        if (is_match)
            matched_spans.append({x - 1, x + advance + 1});
        x += advance;
    }
    // Red outside these spans would mean that an unmatched character was drawn in the match
    // colour.
    for (int column : red) {
        bool const inside = std::any_of(matched_spans.begin(), matched_spans.end(), [column](auto const& span) {
            return column >= span.first && column <= span.second;
        });
        QVERIFY2(inside, qPrintable(QString::number(column)));
    }
    // Marking and drawing must leave the text as it was set, the "<b>" of the markup row included.
    QCOMPARE(label.text(), text);
}

#include "tst_optionlist.moc"
