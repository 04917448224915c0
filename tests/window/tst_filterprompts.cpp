/*
 * Drives the window's filter prompts by simulated key presses and by direct calls to their
 * handlers, then compares what the launcher shows with what the table model holds. Each test
 * builds its own fixture with a shown window and one table, sets up column naming, index bases,
 * hidden columns or stored filters, and only then poses a prompt. An answer passes from the
 * launcher's editor through the window to the next prompt or the model's filter list. Expected
 * lines are given as raw indexes, while labels and typed answers follow the header numbering or
 * letters, so the two may differ for the same line.
 */
#include <QtCore/QPointer>
#include <QtGui/QUndoStack>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include "filterdata.h"
#include "launcher.h"
#include "modeltestaccess.h"
#include "optionlistwidget.h"
#include "optionwidget.h"
#include "prevoptionwidget.h"
#include "windowtestaccess.h"
#include "windowtestutil.h"

// The filter prompts: which row or column a typed answer names, the filter-text
// step and what it stores, the lists of filters to edit and to remove, and
// that a chosen option acts on the filter it shows even when columns are
// hidden or numbered from another index.

namespace {

// Gives each test a fresh window, table and launcher state, plus readers that turn what is on
// screen into plain strings. A test must check exposed before it goes on, because the constructor
// cannot end the test itself.
struct FilterPromptsFixture {
    FilterPromptsFixture()
    {
        // The table has to reach row 5 and column 8, the highest lines the tests name.
        table = WindowTest::addTable(window, 20, 10);
        window.setActiveTable(table);
        window.resize(1000, 700);
        window.show();
        // The result is kept rather than verified here: QVERIFY only returns from the function it
        // stands in, so a failure would leave the constructor and let the test run on.
        exposed = QTest::qWaitForWindowExposed(&window);
        model = table->getModel();
    }
    // The window's setting and the table view each take the value separately, so both are changed
    // together to keep them in agreement.
    void setLetters(bool letters)
    {
        window.settings.settings_by_type.at(SettingType::COLUMNS_AS_LETTERS)->value = letters;
        table->setRepresentColumnsAsLetters(letters);
    }
    // Hides by way of the selection: one cell of model column 0 is selected, then the view hides
    // the selected columns. Afterwards the model position of a later column is one less than its
    // raw index, so raw column 3 sits at position 2.
    void hideFirstColumn()
    {
        Range cell(0, 0, RangeIndexType::MODEL);
        model->setSelection(cell);
        table->hideSelectedColumns();
    }
    // Stores a filter without going through the prompts, so a test can start from a known list.
    // The range is passed in raw indexes, which stay the same when columns are hidden.
    void addFilter(Range raw, QString const& text)
    {
        FilterData filter;
        filter.range = raw;
        filter.filter_string = text;
        // Takes no argument, so the filter text must already be set when this runs, and it must
        // run before the filter is handed to the table.
        filter.convertFilterStrToRegexList();
        table->includeFilterInList(filter);
    }
    // Without a launcher this gives "(none)", so a failed comparison prints a readable value
    // instead of dereferencing null. editorText() does the same.
    QString title() const
    {
        return access(window).launcher() ? access(window).launcher()->getTitleLabel()->text()
                                         : QStringLiteral("(none)");
    }
    QString editorText() const
    {
        return access(window).launcher() ? access(window).launcher()->getPromptEditor()->text()
                                         : QStringLiteral("(none)");
    }
    // Checks the label as well as the launcher, since a prompt may have no feedback line. "(no
    // line)" differs from an empty label, which would give an empty string.
    QString feedback() const
    {
        return access(window).launcher() && access(window).launcher()->getEntryFeedbackLabel()
            ? access(window).launcher()->getEntryFeedbackLabel()->text()
            : QStringLiteral("(no line)");
    }
    // Keeps the order of the launcher's rows, which the sorting test relies on. A missing launcher
    // or list gives an empty result, the same as a list without rows.
    QStringList options() const
    {
        QStringList texts;
        if (access(window).launcher() && access(window).launcher()->getOptionList()) {
            for (OptionWidget const* row : access(window).launcher()->getOptionList()->getRows())
                texts << row->getText();
        }
        return texts;
    }
    // The strings an option stands for when chosen, in the same order as options(). A filter on
    // row 5 with text abc shows "Row 5: abc" but responds with "Row 5|abc", and the handlers
    // expect the second form.
    QStringList responses() const
    {
        QStringList texts;
        if (access(window).launcher() && access(window).launcher()->getOptionList()) {
            for (OptionWidget const* row : access(window).launcher()->getOptionList()->getRows())
                texts << row->getResponse();
        }
        return texts;
    }
    // The steps already answered, as shown in the current pane. The separator has spaces around
    // it, so it can be told from the bare bar inside an answer such as "Row 5|abc".
    QStringList stepRows() const
    {
        QStringList texts;
        for (PrevOptionWidget const* row : access(window).current_pane_view()->getPrevOptions())
            texts << row->getTitle() + QStringLiteral(" | ") + row->getAnswer();
        return texts;
    }
    // Each filter as "ROW 5: text" or "COLUMN 3: text", raw indexes, sorted.
    QStringList filters() const
    {
        QStringList texts;
        for (FilterData const& filter : model->filter_list) {
            bool const row = filter.range.type == RangeType::ROW;
            // The filter text is inserted last on purpose: a percent marker inside it would
            // otherwise be replaced by a later arg() call.
            texts << QStringLiteral("%1 %2: %3")
                         .arg(row ? QStringLiteral("ROW") : QStringLiteral("COLUMN"))
                         .arg(row ? filter.range.row : filter.range.col)
                         .arg(filter.filter_string);
        }
        // Makes the result independent of the order in which filters were stored. As plain
        // strings, COLUMN entries come before ROW entries.
        texts.sort();
        return texts;
    }
    // Sends keys to the editor one by one without clearing it first, so the text is added to a
    // prefilled answer: "x" typed after "*3" gives "*3x". A launcher must be present, as the
    // pointer is not checked.
    void type(QString const& text) { QTest::keyClicks(access(window).launcher()->getPromptEditor(), text); }
    void enter() { QTest::keyClick(access(window).launcher()->getPromptEditor(), Qt::Key_Return); }
    void answer(QString const& text)
    {
        type(text);
        enter();
    }
    // The highlighted raw range, or an invalid one.
    Range highlighted() const
    {
        // Two or more highlighted ranges also give the invalid range, so a stale highlight left
        // beside the new one shows up as "none" in lineName().
        return access(*model).highlighted_ranges().size() == 1 ? access(*model).highlighted_ranges().front() : Range();
    }

    // The fixture owns only the window; table and model are plain pointers that it never deletes.
    MainWindow window;
    TableView* table = nullptr;
    TableModel* model = nullptr;
    bool exposed = false;
};

// Uses the same wording as filters() puts before the colon, so one expected string serves for both
// the highlight and the stored filter. It prints the index as held in the range, without applying
// the first row or column index.
QString lineName(Range const& range)
{
    if (range.type == RangeType::ROW)
        return QStringLiteral("ROW %1").arg(range.row);
    if (range.type == RangeType::COLUMN)
        return QStringLiteral("COLUMN %1").arg(range.col);
    return QStringLiteral("none");
}

} // namespace

// Qt Test finds the private slots by name: a slot ending in _data fills a table, and the slot
// without that ending then runs once per row. The others run once.
class TestFilterPrompts : public QObject {
    Q_OBJECT

private slots:
    // Runs before the tests, and a failure here stops them from running, so no window is built
    // unless the test application data was set up.
    void initTestCase() { QVERIFY(WindowTest::useTestAppData()); }

    void addFilter_data();
    void addFilter();
    void lineWithFilterOpensItsText_data();
    void lineWithFilterOpensItsText();
    void regexPrefillOnlyForNewFilters();
    void filterTextWithBarComesBackWhole();
    void optionTextIsEscaped();
    void optionsAreSortedByRowThenColumn();
    void withoutFiltersOnlyAddNew();
    void clearFilterTwice();
    void emptyTextStoresEmptyFilter();
    void unmatchedEditAnswerEndsTheChain();
    void chosenOptionActsOnItsFilter_data();
    void chosenOptionActsOnItsFilter();
    void helpText();
};

// ---- "Column or Row to Filter:" -----------------------------------------------------------------

void TestFilterPrompts::addFilter_data()
{
    // Values streamed into a row must match these column types and their order, and QFETCH must
    // use the same names; Qt Test checks this at run time, not at compile time. String literals
    // are accepted for QString columns.
    QTest::addColumn<bool>("letters");
    QTest::addColumn<int>("first_row_index");
    QTest::addColumn<int>("first_col_index");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("feedback");
    // The highlighted and filtered line, raw; "none" for no line.
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("title");

    // With numbered columns, a bare number names a column, so a row needs its "r" prefix.
    QTest::newRow("8 is a column") << false << 0 << 0 << "8"
                                   << "Column 8"
                                   << "COLUMN 8"
                                   << "Edit Filter for Column 8:";
    QTest::newRow("c8") << false << 0 << 0 << "c8"
                        << "Column 8"
                        << "COLUMN 8"
                        << "Edit Filter for Column 8:";
    QTest::newRow("col8") << false << 0 << 0 << "col8"
                          << "Column 8"
                          << "COLUMN 8"
                          << "Edit Filter for Column 8:";
    QTest::newRow("r5") << false << 0 << 0 << "r5"
                        << "Row 5"
                        << "ROW 5"
                        << "Edit Filter for Row 5:";
    // When an answer names both a row and a column, the row is taken and the column is ignored.
    QTest::newRow("row wins: r3 c4") << false << 0 << 0 << "r3 c4"
                                     << "Row 3"
                                     << "ROW 3"
                                     << "Edit Filter for Row 3:";
    // Once columns go by letters, a bare number is free to mean a row.
    QTest::newRow("letters: 5 is a row") << true << 0 << 0 << "5"
                                         << "Row 5"
                                         << "ROW 5"
                                         << "Edit Filter for Row 5:";
    // Letters count from A as 0, so g is raw column 6. The feedback gives the number while the
    // next step's title gives the letter; the capital G row expects the same result.
    QTest::newRow("letters: g") << true << 0 << 0 << "g"
                                << "Column 6"
                                << "COLUMN 6"
                                << "Edit Filter for Column G:";
    QTest::newRow("letters: G") << true << 0 << 0 << "G"
                                << "Column 6"
                                << "COLUMN 6"
                                << "Edit Filter for Column G:";
    // The typed number follows the header, so the raw index is the number less the first index: 1
    // - 1 = 0 here, and 3 - 1 = 2 for the column case below.
    QTest::newRow("first row index 1: r1") << false << 1 << 0 << "r1"
                                           << "Row 1"
                                           << "ROW 0"
                                           << "Edit Filter for Row 1:";
    QTest::newRow("first col index 1: c3") << false << 0 << 1 << "c3"
                                           << "Column 3"
                                           << "COLUMN 2"
                                           << "Edit Filter for Column 3:";
    // Letters name the column their header shows, whatever the numbering.
    QTest::newRow("letters, first col index 1: c") << true << 0 << 1 << "c"
                                                   << "Column 2"
                                                   << "COLUMN 2"
                                                   << "Edit Filter for Column C:";
    // The empty title is never compared, because the test returns before the second step for
    // "none".
    QTest::newRow("names nothing") << false << 0 << 0 << "xyz"
                                   << "(No row or column selected)"
                                   << "none"
                                   << "";
}

// Follows one answer through the whole chain: live feedback while typing, the filter-text step,
// the stored filter, and the label that the edit list later gives it.
void TestFilterPrompts::addFilter()
{
    QFETCH(bool, letters);
    QFETCH(int, first_row_index);
    QFETCH(int, first_col_index);
    QFETCH(QString, text);
    QFETCH(QString, feedback);
    QFETCH(QString, line);
    QFETCH(QString, title);

    FilterPromptsFixture f;
    QVERIFY(f.exposed);
    f.setLetters(letters);
    f.table->setFirstRowIndex(first_row_index, false);
    f.table->setFirstColIndex(first_col_index, false);
    // Must be off before the prompt is posed, as the filter-text step would otherwise open with
    // "#" and the empty editor expected below would fail.
    access(f.window).filter_with_regex() = false;
    QVERIFY(f.window.onAddFilterPrompt());
    QCOMPARE(f.title(), QStringLiteral("Column or Row to Filter:"));
    QCOMPARE(f.feedback(), QStringLiteral("(No row or column selected)"));
    f.type(text);
    // Return has not been pressed yet, so feedback and highlight must follow the typing itself.
    QCOMPARE(f.feedback(), feedback);
    QCOMPARE(lineName(f.highlighted()), line);

    if (line == QLatin1String("none")) {
        // Calls the handler directly to see its return value: an answer that names no line is
        // refused and its highlight is cleared.
        QVERIFY(!f.window.onAddFilterPromptReceived(text));
        QVERIFY(access(*f.model).highlighted_ranges().empty());
        return;
    }
    f.enter();
    QCOMPARE(f.title(), title);
    QCOMPARE(f.editorText(), QString());
    QCOMPARE(lineName(f.highlighted()), line);
    // "Edit Filter for " has 16 characters, so mid(16) leaves "Column 8:" and chopped(1) drops the
    // colon, giving "Column 8".
    QCOMPARE(f.stepRows(), QStringList {QStringLiteral("Column or Row to Filter: | ") + title.mid(16).chopped(1)});
    f.answer(QStringLiteral("abc"));
    QCOMPARE(f.filters(), QStringList {line + QStringLiteral(": abc")});
    QVERIFY(access(*f.model).highlighted_ranges().empty());
    QVERIFY(f.stepRows().isEmpty());
    // The two prompts together make a single undo step; choosing the line alone adds none.
    QCOMPARE(f.table->getUndoStack()->count(), 1);
    // The option names the line as the step's title did.
    QVERIFY(f.window.onViewEditFiltersPrompt());
    QCOMPARE(f.options().front(), title.mid(16).chopped(1) + QStringLiteral(": abc"));
}

void TestFilterPrompts::lineWithFilterOpensItsText_data()
{
    QTest::addColumn<bool>("regex");
    QTest::newRow("Add Filter") << false;
    QTest::newRow("Add Filter with Regular Expressions") << true;
}

// Naming a line that already has a filter edits that filter. Its text is shown even with the regex
// flag on, so the "#" prefill must not replace it.
void TestFilterPrompts::lineWithFilterOpensItsText()
{
    QFETCH(bool, regex);
    FilterPromptsFixture f;
    QVERIFY(f.exposed);
    f.addFilter(Range(5, RangeType::ROW, RangeIndexType::RAW), QStringLiteral("abc"));
    access(f.window).filter_with_regex() = regex;
    QVERIFY(f.window.onAddFilterPrompt());
    f.answer(QStringLiteral("r5"));
    QCOMPARE(f.title(), QStringLiteral("Edit Filter for Row 5:"));
    QCOMPARE(f.editorText(), QStringLiteral("abc"));
    // The recorded answer is the filter's full response, text included, not just the "Row 5" that
    // a line without a filter would leave.
    QCOMPARE(f.stepRows(), QStringList {QStringLiteral("Column or Row to Filter: | Row 5|abc")});

    // Going back re-poses the list of filters.
    emit access(f.window).current_pane_view()->getPrevOptions().back()->expandThisSignal();
    QCOMPARE(f.title(), QStringLiteral("Edit Filter:"));
}

// Poses the filter-text step for row 4 three times without ever submitting a text, so the row has
// no filter and counts as new each time. Only the regex flag decides between "#" and an empty
// editor.
void TestFilterPrompts::regexPrefillOnlyForNewFilters()
{
    FilterPromptsFixture f;
    QVERIFY(f.exposed);
    access(f.window).filter_with_regex() = true;
    QVERIFY(f.window.onAddFilterPrompt());
    f.answer(QStringLiteral("r4"));
    QCOMPARE(f.editorText(), QStringLiteral("#"));

    // "Add new filter" keeps the flag the last filter command left.
    QVERIFY(f.window.onViewEditFiltersPrompt());
    f.answer(QStringLiteral("Add new filter"));
    QCOMPARE(f.title(), QStringLiteral("Column or Row to Filter:"));
    f.answer(QStringLiteral("r4"));
    QCOMPARE(f.editorText(), QStringLiteral("#"));

    access(f.window).filter_with_regex() = false;
    QVERIFY(f.window.onViewEditFiltersPrompt());
    f.answer(QStringLiteral("Add new filter"));
    f.answer(QStringLiteral("r4"));
    QCOMPARE(f.title(), QStringLiteral("Edit Filter for Row 4:"));
    QCOMPARE(f.editorText(), QString());
}

// Only the first bar separates the line from the text: "Row 5|a|b" splits into "Row 5" and "a|b".
// Splitting at each bar would lose part of a filter that contains one.
void TestFilterPrompts::filterTextWithBarComesBackWhole()
{
    FilterPromptsFixture f;
    QVERIFY(f.exposed);
    // Without a filter of that row the label is read back.
    QVERIFY(f.window.onViewEditFiltersPromptReceived(QStringLiteral("Row 5|a|b")));
    QCOMPARE(f.title(), QStringLiteral("Edit Filter for Row 5:"));
    QCOMPARE(f.editorText(), QStringLiteral("a|b"));
    QCOMPARE(lineName(access(f.window).edit_filter_range()), QStringLiteral("ROW 5"));

    // With one, its option's response opens it.
    f.addFilter(Range(5, RangeType::ROW, RangeIndexType::RAW), QStringLiteral("a|b"));
    QVERIFY(f.window.onViewEditFiltersPrompt());
    QCOMPARE(f.responses(), (QStringList {QStringLiteral("Row 5|a|b"), QStringLiteral("Add new filter")}));
    QVERIFY(f.window.onViewEditFiltersPromptReceived(QStringLiteral("Row 5|a|b")));
    QCOMPARE(f.editorText(), QStringLiteral("a|b"));
}

// Angle brackets and quotes become entities in the displayed option only. The response keeps the
// raw text, so choosing the option opens the filter exactly as it was stored.
void TestFilterPrompts::optionTextIsEscaped()
{
    FilterPromptsFixture f;
    QVERIFY(f.exposed);
    QString const text = QStringLiteral("<5 & >2 \"x\" 'y'");
    f.addFilter(Range(5, RangeType::ROW, RangeIndexType::RAW), text);
    QVERIFY(f.window.onViewEditFiltersPrompt());
    QCOMPARE(f.options().front(), QStringLiteral("Row 5: &lt;5 & &gt;2 &quot;x&quot; &#39;y&#39;"));
    QCOMPARE(f.responses().front(), QStringLiteral("Row 5|") + text);
    // Nothing was typed, so Return takes the first option.
    f.enter();
    QCOMPARE(f.title(), QStringLiteral("Edit Filter for Row 5:"));
    QCOMPARE(f.editorText(), text);
}

// Filters are added in mixed order to show that the list does its own sorting: columns come before
// rows, each by ascending index. Unlike the edit list, the clear list has no "Add new filter"
// entry.
void TestFilterPrompts::optionsAreSortedByRowThenColumn()
{
    FilterPromptsFixture f;
    QVERIFY(f.exposed);
    f.addFilter(Range(5, RangeType::ROW, RangeIndexType::RAW), QStringLiteral("e"));
    f.addFilter(Range(3, RangeType::COLUMN, RangeIndexType::RAW), QStringLiteral("c"));
    f.addFilter(Range(1, RangeType::ROW, RangeIndexType::RAW), QStringLiteral("a"));
    f.addFilter(Range(2, RangeType::COLUMN, RangeIndexType::RAW), QStringLiteral("b"));
    QVERIFY(f.window.onRemoveIndividualFiltersPrompt());
    QCOMPARE(f.title(), QStringLiteral("Clear Filter:"));
    QCOMPARE(f.options(), (QStringList {"Column 2: b", "Column 3: c", "Row 1: a", "Row 5: e"}));
    // The first option's line is highlighted at once.
    QCOMPARE(lineName(f.highlighted()), QStringLiteral("COLUMN 2"));
}

void TestFilterPrompts::withoutFiltersOnlyAddNew()
{
    FilterPromptsFixture f;
    QVERIFY(f.exposed);
    QVERIFY(f.window.onViewEditFiltersPrompt());
    QCOMPARE(f.title(), QStringLiteral("Edit Filter:"));
    QCOMPARE(f.options(), QStringList {QStringLiteral("Add new filter")});
    QVERIFY(access(*f.model).highlighted_ranges().empty());
    f.enter();
    QCOMPARE(f.title(), QStringLiteral("Column or Row to Filter:"));
    // Choosing "Add new filter" leaves no answered step behind, so the line prompt looks the same
    // as when opened directly.
    QVERIFY(f.stepRows().isEmpty());
}

// Clearing one filter poses the list again with what is left, and clearing the last one ends the
// chain.
void TestFilterPrompts::clearFilterTwice()
{
    FilterPromptsFixture f;
    QVERIFY(f.exposed);
    f.addFilter(Range(5, RangeType::ROW, RangeIndexType::RAW), QStringLiteral("e"));
    f.addFilter(Range(3, RangeType::COLUMN, RangeIndexType::RAW), QStringLiteral("c"));
    QVERIFY(f.window.onRemoveIndividualFiltersPrompt());
    // The list opens with Column 3 first, so the typed text has to move the choice to Row 5 before
    // Return is sent.
    f.answer(QStringLiteral("Row 5"));
    QCOMPARE(f.filters(), QStringList {QStringLiteral("COLUMN 3: c")});
    QCOMPARE(f.title(), QStringLiteral("Clear Filter:"));
    QCOMPARE(f.options(), QStringList {QStringLiteral("Column 3: c")});
    QCOMPARE(lineName(f.highlighted()), QStringLiteral("COLUMN 3"));
    // Kept only to compare addresses. It must not be dereferenced after the answer, because the
    // launcher may be gone by then.
    Launcher const* last = access(f.window).launcher();
    f.enter();
    QVERIFY(f.filters().isEmpty());
    QVERIFY(access(*f.model).highlighted_ranges().empty());
    // No new list is posed.
    QVERIFY(!access(f.window).launcher() || access(f.window).launcher() == last);
    // Two filters added by the fixture and two cleared through the prompt, one undo step each.
    QCOMPARE(f.table->getUndoStack()->count(), 4);
}

// An empty answer is still an answer: the filter is stored with empty text rather than dropped.
// The expected string therefore ends in the space that follows the colon.
void TestFilterPrompts::emptyTextStoresEmptyFilter()
{
    FilterPromptsFixture f;
    QVERIFY(f.exposed);
    QVERIFY(f.window.onAddFilterPrompt());
    f.answer(QStringLiteral("c2"));
    f.enter();
    QCOMPARE(f.filters(), QStringList {QStringLiteral("COLUMN 2: ")});
}

void TestFilterPrompts::unmatchedEditAnswerEndsTheChain()
{
    FilterPromptsFixture f;
    QVERIFY(f.exposed);
    f.addFilter(Range(5, RangeType::ROW, RangeIndexType::RAW), QStringLiteral("e"));
    QVERIFY(f.window.onViewEditFiltersPrompt());
    QCOMPARE(lineName(f.highlighted()), QStringLiteral("ROW 5"));
    // Held for the address comparison below, which accepts either no launcher or this same one,
    // but not a newly posed prompt.
    Launcher const* list = access(f.window).launcher();
    f.answer(QStringLiteral("qqqqzzzz"));
    // The launcher sent the empty text: nothing is posed, nothing stays lit.
    QVERIFY(!access(f.window).launcher() || access(f.window).launcher() == list);
    QVERIFY(access(*f.model).highlighted_ranges().empty());
    QVERIFY(f.stepRows().isEmpty());
    // The same empty answer given straight to the handler, where its refusal can be seen in the
    // return value. The stored filter must survive both attempts.
    QVERIFY(!f.window.onViewEditFiltersPromptReceived(QString()));
    QCOMPARE(f.filters(), QStringList {QStringLiteral("ROW 5: e")});

    // A range with no index space poses nothing either.
    QVERIFY(!f.window.onEditSpecificFilterPrompt(Range(), QStringLiteral("x")));
}

// Each label is what the header shows for raw column 3. Numbers add the first index, so 3 + 1
// gives Column 4, while letters ignore it and stay at D. Hiding the first column moves raw column
// 3 to position 2, which is C.
void TestFilterPrompts::chosenOptionActsOnItsFilter_data()
{
    QTest::addColumn<bool>("letters");
    QTest::addColumn<bool>("hide_first_col");
    QTest::addColumn<int>("first_col_index");
    QTest::addColumn<QString>("label");

    QTest::newRow("numbers") << false << false << 0 << "Column 3";
    QTest::newRow("numbers, first col index 1") << false << false << 1 << "Column 4";
    QTest::newRow("letters") << true << false << 0 << "Column D";
    QTest::newRow("letters, hidden first column") << true << true << 0 << "Column C";
    QTest::newRow("letters, first col index 2") << true << false << 2 << "Column D";
}

// Passes the option's own response through highlighting, editing and clearing, and checks that raw
// column 3 is hit each time. Reading the label back with the wrong index base or without regard to
// hidden columns would hit a neighbour, such as the filter on raw column 2.
void TestFilterPrompts::chosenOptionActsOnItsFilter()
{
    QFETCH(bool, letters);
    QFETCH(bool, hide_first_col);
    QFETCH(int, first_col_index);
    QFETCH(QString, label);

    FilterPromptsFixture f;
    QVERIFY(f.exposed);
    f.setLetters(letters);
    f.table->setFirstColIndex(first_col_index, false);
    if (hide_first_col)
        f.hideFirstColumn();
    // Filters on raw columns 3 and 2 that keep every row.
    f.addFilter(Range(3, RangeType::COLUMN, RangeIndexType::RAW), QStringLiteral("*3"));
    f.addFilter(Range(2, RangeType::COLUMN, RangeIndexType::RAW), QStringLiteral("*2"));

    QVERIFY(f.window.onViewEditFiltersPrompt());
    // Two filters plus "Add new filter". The filter on column 2 sorts first although it was added
    // second, so index 1 is column 3.
    QCOMPARE(f.options().size(), 3);
    QCOMPARE(f.options().at(1), label + QStringLiteral(": *3"));
    f.window.highlightRangeFromFilterString(f.responses().at(1));
    QCOMPARE(lineName(f.highlighted()), QStringLiteral("COLUMN 3"));
    QVERIFY(f.window.onViewEditFiltersPromptReceived(f.responses().at(1)));
    QCOMPARE(f.editorText(), QStringLiteral("*3"));
    QCOMPARE(lineName(access(f.window).edit_filter_range()), QStringLiteral("COLUMN 3"));
    // The editor already holds "*3", so the typed letter extends it.
    f.answer(QStringLiteral("x"));
    QCOMPARE(f.filters(), (QStringList {"COLUMN 2: *2", "COLUMN 3: *3x"}));

    QVERIFY(f.window.onRemoveIndividualFiltersPrompt());
    // The response is read again from the newly posed list, because the edit changed the text in
    // it; the one used before still carried "*3".
    QVERIFY(f.window.onRemoveIndividualFiltersPromptReceived(f.responses().at(1)));
    QCOMPARE(f.filters(), QStringList {QStringLiteral("COLUMN 2: *2")});
}

// Opens the filter-text step directly with model ranges. The help must name the other direction,
// since a filter on a row chooses columns and one on a column chooses rows.
void TestFilterPrompts::helpText()
{
    FilterPromptsFixture f;
    QVERIFY(f.exposed);
    QVERIFY(f.window.onEditSpecificFilterPrompt(Range(4, RangeType::ROW, RangeIndexType::MODEL), QStringLiteral("q")));
    QCOMPARE(f.title(), QStringLiteral("Edit Filter for Row 4:"));
    QCOMPARE(f.editorText(), QStringLiteral("q"));
    QString const row_help = access(f.window).launcher()->getDescriptionLabel()->text();
    QVERIFY(row_help.startsWith(QStringLiteral("Will show only columns that match one of the filter strings.")));
    // Pins the layout of the help: 14 line breaks, no literal "<tab>" marker left in the text, and
    // three examples indented by four non-breaking spaces. Changing the wording or the line count
    // of the help means updating these numbers.
    QCOMPARE(row_help.count(QStringLiteral("<br>")), 14);
    QVERIFY(!row_help.contains(QStringLiteral("<tab>")));
    QCOMPARE(row_help.count(QStringLiteral("<br>&nbsp;&nbsp;&nbsp;&nbsp;Example:")), 3);

    QVERIFY(f.window.onEditSpecificFilterPrompt(Range(2, RangeType::COLUMN, RangeIndexType::MODEL), QString()));
    QVERIFY(access(f.window).launcher()->getDescriptionLabel()->text().startsWith(
        QStringLiteral("Will show only rows that match one of the filter strings.")));
    // The range was passed as a model index; with no column hidden, model column 2 and raw column
    // 2 are the same.
    QCOMPARE(lineName(access(f.window).edit_filter_range()), QStringLiteral("COLUMN 2"));
}

// Supplies main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestFilterPrompts)
#include "tst_filterprompts.moc"
