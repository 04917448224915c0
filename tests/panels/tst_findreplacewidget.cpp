/*
 * Exercises a find/replace bar by clicking its buttons, typing into its fields and calling its
 * setters, then compares the signals, histories, layout and icons that result. Table functions
 * feed rows to the test of the same name, and the test reads the columns back by name. Signal
 * spies and small recording objects capture what the bar emits, and a recording parent widget
 * shows which keys travel past it. Tests that need a bar build a fresh one, so no state carries
 * over from one test or row to the next.
 */
#include <QtGui/QKeyEvent>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "findreplacewidget.h"
#include "keyrecorder.h"
#include "lineedit.h"
#include "recordcomparators.h"

namespace {

// Receives a query through a queued connection.
class QueryReceiver : public QObject {
    Q_OBJECT
public:
    // Starts as a default query, whose mode is NO_QUERY, so a test can tell "nothing delivered
    // yet" from a delivered query.
    FindReplaceQuery received;
signals:
    void send(FindReplaceQuery query);
public slots:
    void take(FindReplaceQuery query) { received = query; }
};

// Whether the widget sits in one of the rows of the bar's main layout.
bool isLaidOut(FindReplaceWidget& bar, QWidget* widget)
{
    // The layout is dereferenced at once, so the bar must already have been given a configuration.
    QLayout* main = bar.layout();
    for (int i = 0; i < main->count(); ++i) {
        // An item that is a plain widget or a spacer has no layout and yields null, so it is
        // skipped. Only direct rows are searched: a widget placed straight in the main layout or
        // nested deeper counts as not laid out.
        if (QLayout* row = main->itemAt(i)->layout(); row && row->indexOf(widget) >= 0)
            return true;
    }
    return false;
}

// Unpacks the first argument of the newest recorded signal. The spy must hold at least one signal,
// because last() on an empty list is invalid.
FindReplaceQuery lastQuery(QSignalSpy const& spy)
{
    return spy.last().at(0).value<FindReplaceQuery>();
}

} // namespace

// The find/replace bar: its query, its histories, its two layouts, its keys
// and the live queries it emits.
class TestFindReplaceWidget : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with its table through the "_data" suffix, so renaming one without the
    // other leaves the test without rows.
    void queryEqualityIgnoresPreview_data();
    void queryEqualityIgnoresPreview();
    void queryPassesQueuedSignals();
    void histories_data();
    void histories();
    void setFindReplaceQueryGrowsHistories_data();
    void setFindReplaceQueryGrowsHistories();
    void previewOnlyInReplaceMode();
    void modesAndHeights();
    void keys_data();
    void keys();
    void liveQueries();
    void showAndHide();
    void noMatchMessage();
    void themeIcons_data();
    void themeIcons();
};

void TestFindReplaceWidget::queryEqualityIgnoresPreview_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("equal");
    // The one row that expects equality: two queries that differ only in the preview flag count as
    // the same.
    QTest::newRow("preview_replace") << "preview" << true;
    QTest::newRow("mode") << "mode" << false;
    // Compares "abc" with "ABC", so texts that differ only in case make the queries unequal.
    QTest::newRow("find_text case") << "find" << false;
    QTest::newRow("replace_text") << "replace" << false;
    QTest::newRow("case_sensitive") << "case" << false;
    QTest::newRow("whole_word") << "word" << false;
    QTest::newRow("whole_cell") << "cell" << false;
    QTest::newRow("regex") << "regex" << false;
    QTest::newRow("in_selected_cells") << "selected" << false;
    QTest::newRow("highlight_matches") << "highlight" << false;
}

void TestFindReplaceWidget::queryEqualityIgnoresPreview()
{
    QFETCH(QString, field);
    QFETCH(bool, equal);
    FindReplaceQuery a;
    a.mode = FindReplaceQuery::REPLACE_QUERY;
    a.find_text = QStringLiteral("abc");
    a.replace_text = QStringLiteral("x");
    FindReplaceQuery b = a;
    // Changes exactly one member of the copy. A field name that matches no branch leaves both
    // queries equal, so a misspelt row that expects inequality fails instead of passing unnoticed.
    if (field == "preview")
        b.preview_replace = true;
    else if (field == "mode")
        b.mode = FindReplaceQuery::FIND_QUERY;
    else if (field == "find")
        b.find_text = QStringLiteral("ABC");
    else if (field == "replace")
        b.replace_text = QStringLiteral("y");
    else if (field == "case")
        b.case_sensitive = true;
    else if (field == "word")
        b.whole_word = true;
    else if (field == "cell")
        b.whole_cell = true;
    else if (field == "regex")
        b.regex = true;
    else if (field == "selected")
        b.in_selected_cells = true;
    else if (field == "highlight")
        b.highlight_matches = true;
    // Both operators are checked, since one could be changed without the other.
    QCOMPARE(a == b, equal);
    QCOMPARE(a != b, !equal);
}

void TestFindReplaceWidget::queryPassesQueuedSignals()
{
    // Pins the numeric value, because showAndHide() compares the mode as the literal text "3".
    QCOMPARE(int(FindReplaceQuery::NO_QUERY), 3);
    const FindReplaceQuery empty;
    QCOMPARE(empty.mode, int(FindReplaceQuery::NO_QUERY));
    QVERIFY(empty.find_text.isEmpty() && !empty.case_sensitive && !empty.preview_replace);

    QueryReceiver receiver;
    // A queued connection stores a copy of the argument in an event, which works only if the query
    // type is known to Qt's meta-type system.
    QVERIFY(connect(&receiver, &QueryReceiver::send, &receiver, &QueryReceiver::take, Qt::QueuedConnection));
    FindReplaceQuery query;
    query.mode = FindReplaceQuery::REPLACE_QUERY;
    query.find_text = QStringLiteral("needle");
    query.replace_text = QStringLiteral("pin");
    query.whole_cell = true;
    query.preview_replace = true;
    emit receiver.send(query);
    // No event loop has run since the emit, so the receiver still holds its default query. This
    // shows that delivery really was deferred.
    QCOMPARE(receiver.received.mode, int(FindReplaceQuery::NO_QUERY));
    // Keeps processing events until the text arrives or the timeout expires.
    QTRY_COMPARE(receiver.received.find_text, QStringLiteral("needle"));
    QVERIFY(receiver.received == query);
    // Needs its own check, because the equality above ignores the preview flag and would pass even
    // if it were lost on the way.
    QVERIFY(receiver.received.preview_replace);
}

void TestFindReplaceWidget::histories_data()
{
    // Each entry is the find field's text when "Find Next" is clicked.
    QTest::addColumn<QStringList>("searches");
    // The expected history has the newest entry first: searching "a" and then "A" gives "A", "a".
    QTest::addColumn<QStringList>("history");
    QTest::newRow("one text twice") << QStringList {"a", "a"} << QStringList {"a"};
    // An empty text is not recorded while the history is empty, but the next row shows that it is
    // recorded once another search came before it.
    QTest::newRow("empty field, empty history") << QStringList {""} << QStringList {};
    QTest::newRow("empty field after a search") << QStringList {"a", ""} << QStringList {"", "a"};
    // A text is dropped only when it equals the newest entry. The second "a" follows "b", so it is
    // added and the history holds three entries.
    QTest::newRow("only neighbours collapse") << QStringList {"a", "b", "a"} << QStringList {"a", "b", "a"};
    QTest::newRow("case counts") << QStringList {"a", "A"} << QStringList {"A", "a"};
}

void TestFindReplaceWidget::histories()
{
    QFETCH(QStringList, searches);
    QFETCH(QStringList, history);
    FindReplaceWidget bar;
    bar.setFindConfiguration();
    QSignalSpy next(&bar, &FindReplaceWidget::findNextMatchButtonClickedSignal);
    for (QString const& text : searches) {
        bar.find_edit->setText(text);
        QTest::mouseClick(bar.find_next_button, Qt::LeftButton);
    }
    QCOMPARE(bar.getFindHistory(), history);
    // The signal is emitted for every click, including those that add nothing to the history, such
    // as the second "a" in the first row.
    QCOMPARE(next.count(), searches.size());
    // The button's query comes from the history: its text is the newest
    // entry, the empty text without one.
    QCOMPARE(lastQuery(next).find_text, history.value(0));
    QCOMPARE(bar.getFindReplaceQuery(false).find_text, history.value(0));
    // Searching in find mode must not touch the replace history.
    QVERIFY(bar.getReplaceHistory().isEmpty());
}

void TestFindReplaceWidget::setFindReplaceQueryGrowsHistories_data()
{
    QTest::addColumn<bool>("case_sensitive");
    QTest::addColumn<bool>("regex");
    QTest::addColumn<bool>("highlight");
    // Counts the signals over both calls made by the test. It equals the number of toggles that
    // the row turns on, as all three start off.
    QTest::addColumn<int>("liveQueries");
    QTest::newRow("toggles as they are") << false << false << false << 0;
    QTest::newRow("one toggle changes") << true << false << false << 1;
    QTest::newRow("three toggles change") << true << true << true << 3;
}

void TestFindReplaceWidget::setFindReplaceQueryGrowsHistories()
{
    QFETCH(bool, case_sensitive);
    QFETCH(bool, regex);
    QFETCH(bool, highlight);
    QFETCH(int, liveQueries);
    FindReplaceWidget bar;
    bar.setReplaceConfiguration();
    bar.find_edit->setText(QStringLiteral("typed"));
    bar.replace_edit->setText(QStringLiteral("typed too"));
    // Starting from the bar's own query keeps the remaining options as they are, so only the three
    // toggles from the row can change.
    FindReplaceQuery query = bar.getFindReplaceQuery(true);
    query.find_text = QStringLiteral("T");
    query.replace_text = QStringLiteral("R");
    query.case_sensitive = case_sensitive;
    query.regex = regex;
    query.highlight_matches = highlight;

    // Created after the fields are filled, so the count covers nothing but the two calls below.
    QSignalSpy live(&bar, &FindReplaceWidget::findReplaceQuerySignal);
    bar.setFindReplaceQuery(query);
    // The toggles already match by now, so the second call emits nothing: three changed toggles
    // give 3 signals, not 6. The histories do grow again, unlike with repeated clicks on Find
    // Next.
    bar.setFindReplaceQuery(query);
    // Repeated texts still grow both histories, one entry per call.
    QCOMPARE(bar.getFindHistory(), (QStringList {"T", "T"}));
    QCOMPARE(bar.getReplaceHistory(), (QStringList {"R", "R"}));
    QCOMPARE(live.count(), liveQueries);
    // The texts of the query go to the histories alone; what the user has typed in the fields
    // stays.
    QCOMPARE(bar.find_edit->text(), QStringLiteral("typed"));
    QCOMPARE(bar.replace_edit->text(), QStringLiteral("typed too"));
    QCOMPARE(bar.case_sensitive_button->isChecked(), case_sensitive);
    QCOMPARE(bar.regex_button->isChecked(), regex);
    QCOMPARE(bar.highlight_matches_button->isChecked(), highlight);
    // Guarded because the spy is empty in the first row. The emitted query carries the field's
    // text "typed", not the "T" just added to the history.
    if (liveQueries > 0)
        QCOMPARE(lastQuery(live).find_text, QStringLiteral("typed"));
}

void TestFindReplaceWidget::previewOnlyInReplaceMode()
{
    FindReplaceWidget bar;
    bar.setReplaceConfiguration();
    bar.preview_replace_button->setChecked(true);
    QVERIFY(bar.getFindReplaceQuery(true).preview_replace);
    QCOMPARE(bar.getFindReplaceQuery(true).mode, int(FindReplaceQuery::REPLACE_QUERY));

    bar.setFindConfiguration();
    // The button stays checked while it is out of use. The query leaves the flag out in find mode,
    // so the choice is back when replace mode returns.
    QVERIFY(bar.preview_replace_button->isChecked());
    QVERIFY(!bar.getFindReplaceQuery(true).preview_replace);
    QVERIFY(!bar.getFindReplaceQuery(false).preview_replace);
    QCOMPARE(bar.getFindReplaceQuery(true).mode, int(FindReplaceQuery::FIND_QUERY));

    bar.setReplaceConfiguration();
    QVERIFY(bar.getFindReplaceQuery(true).preview_replace);
}

void TestFindReplaceWidget::modesAndHeights()
{
    KeyRecorder parent;
    // The parent owns the bar and deletes it at the end of the test.
    auto* bar = new FindReplaceWidget(&parent);
    // Until a configuration is set, the bar has no mode.
    QCOMPARE(bar->getMode(), int(FindReplaceQuery::NO_QUERY));
    QCOMPARE(bar->focusPolicy(), Qt::StrongFocus);

    // The first replace layout fills both rows.
    bar->setReplaceConfiguration();
    QCOMPARE(bar->height(), 120);
    // The maximum equals the height, so a surrounding layout cannot stretch the bar beyond its
    // rows.
    QCOMPARE(bar->maximumHeight(), 120);
    // The casts give the list one element type, which the compiler cannot deduce from a mix of
    // line edits and buttons.
    for (QWidget* widget : {static_cast<QWidget*>(bar->find_edit), static_cast<QWidget*>(bar->find_all_button),
                            static_cast<QWidget*>(bar->replace_edit), static_cast<QWidget*>(bar->replace_all_button)})
        QVERIFY(isLaidOut(*bar, widget));
    // The parent is never shown, so isVisible() would be false for every child. isHidden() still
    // tells which widgets were hidden on purpose.
    QVERIFY(!bar->preview_replace_button->isHidden());
    // Tab must lead from the find field straight to the replace field, past the buttons between
    // them.
    QCOMPARE(bar->find_edit->nextInFocusChain(), bar->replace_edit);

    bar->find_edit->setText(QStringLiteral("kept"));
    bar->setFindConfiguration();
    QCOMPARE(bar->height(), 80);
    QVERIFY(isLaidOut(*bar, bar->find_edit));
    // Leaving replace mode both takes the field out of the rows and hides it. Without hiding, it
    // would remain a visible child with no place in the layout.
    QVERIFY(!isLaidOut(*bar, bar->replace_edit));
    QVERIFY(bar->replace_edit->isHidden());
    QVERIFY(bar->preview_replace_button->isHidden());
    QCOMPARE(bar->find_edit->text(), QStringLiteral("kept"));

    // A second find layout rebuilds nothing.
    QLayout* layout = bar->layout();
    bar->setFindConfiguration();
    QCOMPARE(bar->layout(), layout);
    QCOMPARE(bar->height(), 80);

    bar->setReplaceConfiguration();
    // Comes before isLaidOut(), which would dereference a null layout.
    QVERIFY(bar->layout() != nullptr);
    QVERIFY(isLaidOut(*bar, bar->replace_edit));
    QVERIFY(!bar->replace_edit->isHidden());
    QCOMPARE(bar->height(), 120);

    // The fields keep their settings through the rebuilds.
    QCOMPARE(bar->find_edit->height(), 30);
    QCOMPARE(bar->find_edit->font().pointSize(), 12);
    QCOMPARE(bar->find_next_button->size(), QSize(85, 30));
    QCOMPARE(bar->case_sensitive_button->size(), QSize(30, 25));
    QCOMPARE(bar->case_sensitive_button->toolTip(), QStringLiteral("Case Sensitive (alt+a)"));
    QCOMPARE(bar->close_button->toolTip(), QStringLiteral("Close (esc)"));
}

void TestFindReplaceWidget::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("focus");
    // "find": one Find Next and the focus in the find field; "none": nothing;
    // "case", "regex", "word", "cell", "selected", "highlight", "preview":
    // that toggle flips; "window": nothing here, and the key travels on to
    // the parent (every key does: the bar leaves them all unaccepted);
    // "field": no option key, left to the field as any other key.
    QTest::addColumn<QString>("effect");
    // Modifiers are combined as plain integers to fit the int column; keys() casts them back to
    // Qt's flag type.
    int const alt = int(Qt::AltModifier);
    int const alt_shift = int(Qt::AltModifier | Qt::ShiftModifier);
    int const keypad = int(Qt::KeypadModifier);
    QTest::newRow("Return in the find field") << int(Qt::Key_Return) << 0 << "find"
                                              << "find";
    QTest::newRow("Return in the replace field") << int(Qt::Key_Return) << 0 << "replace"
                                                 << "find";
    QTest::newRow("Shift+Return") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << "find"
                                  << "none";
    QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier) << "replace"
                                 << "none";
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << keypad << "replace"
                                  << "find";
    // The keypad key searches even with Shift held, whereas Shift with the main Return key does
    // nothing.
    QTest::newRow("Shift+keypad Enter") << int(Qt::Key_Enter) << (keypad | int(Qt::ShiftModifier)) << "find"
                                        << "find";
    // Alt+A and Alt+/ work without Shift. The other options need Alt+Shift, and Alt+Shift+A flips
    // the same toggle as Alt+A.
    QTest::newRow("Alt+A") << int(Qt::Key_A) << alt << "find"
                           << "case";
    QTest::newRow("Alt+/") << int(Qt::Key_Slash) << alt << "find"
                           << "regex";
    QTest::newRow("Alt+Shift+A") << int(Qt::Key_A) << alt_shift << "replace"
                                 << "case";
    QTest::newRow("Alt+Shift+R") << int(Qt::Key_R) << alt_shift << "find"
                                 << "regex";
    QTest::newRow("Alt+Shift+W") << int(Qt::Key_W) << alt_shift << "find"
                                 << "word";
    QTest::newRow("Alt+Shift+L") << int(Qt::Key_L) << alt_shift << "find"
                                 << "cell";
    QTest::newRow("Alt+Shift+S") << int(Qt::Key_S) << alt_shift << "replace"
                                 << "selected";
    QTest::newRow("Alt+Shift+H") << int(Qt::Key_H) << alt_shift << "find"
                                 << "highlight";
    QTest::newRow("Alt+Shift+P") << int(Qt::Key_P) << alt_shift << "find"
                                 << "preview";
    // The whole modifier set counts: Alt+Ctrl+A is no option key.
    QTest::newRow("Alt+Ctrl+A") << int(Qt::Key_A) << (alt | int(Qt::ControlModifier)) << "find"
                                << "field";
    // R is an option key only together with Shift, so plain Alt+R flips nothing, although
    // Alt+Shift+R toggles regex.
    QTest::newRow("Alt+R") << int(Qt::Key_R) << alt << "find"
                           << "field";
    QTest::newRow("Escape") << int(Qt::Key_Escape) << 0 << "find"
                            << "window";
}

void TestFindReplaceWidget::keys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, focus);
    QFETCH(QString, effect);

    KeyRecorder parent;
    auto* bar = new FindReplaceWidget(&parent);
    auto* layout = new QVBoxLayout(&parent);
    layout->addWidget(bar);
    bar->setReplaceConfiguration();
    parent.resize(900, 200);
    parent.show();
    parent.activateWindow();
    // Keyboard focus is granted only inside an active window, so the focus steps below depend on
    // this wait.
    QVERIFY(QTest::qWaitForWindowActive(&parent));
    bar->find_edit->setText(QStringLiteral("abc"));
    bar->replace_edit->setText(QStringLiteral("xyz"));
    // Any value other than "find" selects the replace field.
    LineEdit* field = focus == "find" ? bar->find_edit : bar->replace_edit;
    field->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(field->hasFocus());

    QPushButton* toggles[] = {bar->case_sensitive_button,    bar->regex_button,
                              bar->whole_word_button,        bar->whole_cell_button,
                              bar->in_selected_cells_button, bar->highlight_matches_button,
                              bar->preview_replace_button};
    // Must keep the order of the toggles array, because the loop below pairs the two by index.
    const QStringList names {"case", "regex", "word", "cell", "selected", "highlight", "preview"};
    QSignalSpy next(bar, &FindReplaceWidget::findNextMatchButtonClickedSignal);
    QSignalSpy live(bar, &FindReplaceWidget::findReplaceQuerySignal);

    // The key is sent to the focused field rather than to the bar, as it would be when a user
    // types.
    QTest::keyClick(field, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    QCOMPARE(next.count(), effect == "find" ? 1 : 0);
    // A fresh bar has these toggles off, so checked means flipped by this key. For effects that
    // name no toggle, all of them must still be off.
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(toggles[i]->isChecked(), names[i] == effect);
    // Rows with "field" are left out: the field handles the key itself, and if that edits the text
    // a live query follows, so no count is fixed.
    if (effect != "field")
        QCOMPARE(live.count(), names.contains(effect) ? 1 : 0);
    if (effect == "window")
        QVERIFY(parent.keys.contains(key));
    if (names.contains(effect)) {
        // Option keys never reach the field's text.
        QCOMPARE(bar->find_edit->text(), QStringLiteral("abc"));
        QCOMPARE(bar->replace_edit->text(), QStringLiteral("xyz"));
    }
    if (effect == "find") {
        // For Return pressed in the replace field, this shows that the focus has moved over to the
        // find field.
        QVERIFY(bar->find_edit->hasFocus());
        // Return finds also in replace mode and records the find text only.
        QCOMPARE(bar->getFindHistory(), QStringList {"abc"});
        QVERIFY(bar->getReplaceHistory().isEmpty());
    }
}

void TestFindReplaceWidget::liveQueries()
{
    KeyRecorder parent;
    auto* bar = new FindReplaceWidget(&parent);
    bar->setFindConfiguration();
    // Puts up a message first, so that the check after typing can show that editing the find text
    // clears it.
    bar->noMatch(QStringLiteral("zz"));
    QSignalSpy live(bar, &FindReplaceWidget::findReplaceQuerySignal);

    QTest::keyClicks(bar->find_edit, QStringLiteral("abc"));
    // One query per keystroke, so "abc" gives three and the last one carries the full text.
    QCOMPARE(live.count(), 3);
    QCOMPARE(lastQuery(live).find_text, QStringLiteral("abc"));
    QCOMPARE(lastQuery(live).mode, int(FindReplaceQuery::FIND_QUERY));
    QVERIFY(bar->message_label->text().isEmpty());

    // Text set by code is no user edit.
    bar->find_edit->setText(QStringLiteral("other"));
    bar->replace_edit->setText(QStringLiteral("other"));
    QCOMPARE(live.count(), 3);

    // Editing the replace field leaves the message; toggles emit too.
    bar->noMatch(QStringLiteral("zz"));
    // The replace field is hidden in find mode, but the key events are sent to it directly and its
    // edits still count. The "r" lands behind "other", which gives "otherr".
    QTest::keyClicks(bar->replace_edit, QStringLiteral("r"));
    QCOMPARE(live.count(), 4);
    QCOMPARE(lastQuery(live).replace_text, QStringLiteral("otherr"));
    QVERIFY(!bar->message_label->text().isEmpty());
    bar->whole_word_button->click();
    QCOMPARE(live.count(), 5);
    QVERIFY(lastQuery(live).whole_word);
}

void TestFindReplaceWidget::showAndHide()
{
    KeyRecorder parent;
    auto* bar = new FindReplaceWidget(&parent);
    bar->setReplaceConfiguration();
    bar->find_edit->setText(QStringLiteral("needle"));
    // Hidden before the signals are connected, so this step is not recorded. An explicitly hidden
    // child also stays hidden when its parent is shown.
    bar->hide();
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));

    // Both signals write to one list, so their order is checked along with their content.
    QStringList events;
    connect(bar, &FindReplaceWidget::findReplaceQuerySignal, bar, [&events](FindReplaceQuery query) {
        events << QStringLiteral("query %1 %2").arg(query.mode).arg(query.find_text);
    });
    connect(bar, &FindReplaceWidget::closedSignal, bar, [&events] { events << QStringLiteral("closed"); });

    bar->show();
    // Showing the bar sends its current query at once: mode 1 is replace mode, followed by the
    // field's text.
    QCOMPARE(events, QStringList {"query 1 needle"});
    events.clear();
    bar->hide();
    // Hiding first sends a query with mode NO_QUERY (3) and an empty text, hence the trailing
    // space, and only then the closed signal.
    QCOMPARE(events, (QStringList {"query 3 ", "closed"}));
}

void TestFindReplaceWidget::noMatchMessage()
{
    FindReplaceWidget bar;
    bar.noMatch(QStringLiteral("a \"b\""));
    // The searched text is inserted as it is: its own quotes are not escaped and stand next to the
    // surrounding ones.
    QCOMPARE(bar.message_label->text(), QStringLiteral("No matches found for \"a \"b\"\"."));
    // Switching modes and toggling options leave the message.
    bar.setReplaceConfiguration();
    bar.setFindConfiguration();
    bar.regex_button->click();
    QCOMPARE(bar.message_label->text(), QStringLiteral("No matches found for \"a \"b\"\"."));
}

void TestFindReplaceWidget::themeIcons_data()
{
    QTest::addColumn<QString>("textColor");
    // The word in the icon's file name that belongs to the text colour: black text takes the
    // "Black" icons, white text the "White" ones.
    QTest::addColumn<QString>("word");
    QTest::newRow("dark text") << "#000000"
                               << "Black";
    QTest::newRow("light text") << "#ffffff"
                                << "White";
}

void TestFindReplaceWidget::themeIcons()
{
    QFETCH(QString, textColor);
    QFETCH(QString, word);
    FindReplaceWidget bar;
    Theme theme;
    theme.darkTheme();
    // Set after darkTheme(), so that it overrides the text colour of that theme. Both rows use the
    // dark theme, which shows that the text colour alone picks the icon.
    theme.setTextColor(textColor);
    bar.setTheme(theme);

    // Icons have no equality operator, so they are rendered at one common size and compared as
    // images.
    auto image = [](QIcon const& icon, QSize size) { return icon.pixmap(size).toImage(); };
    const QString toggle_path = QStringLiteral(":images/Case Sensitive- %1.png").arg(word);
    const QString close_path = QStringLiteral(":images/Close File X- Linux- %1.png").arg(word);
    // Without these checks a missing resource would render as an empty image on both sides, and
    // the comparisons below could pass without an icon.
    QVERIFY(!QPixmap(toggle_path).isNull());
    QVERIFY(!QPixmap(close_path).isNull());
    QCOMPARE(image(bar.case_sensitive_button->icon(), QSize(18, 13)), image(QIcon(toggle_path), QSize(18, 13)));
    QCOMPARE(image(bar.close_button->icon(), QSize(18, 13)), image(QIcon(close_path), QSize(18, 13)));
    // The icon must also differ from its counterpart, otherwise the test could not tell the two
    // variants apart.
    const QString other = word == "Black" ? QStringLiteral("White") : QStringLiteral("Black");
    QVERIFY(image(bar.case_sensitive_button->icon(), QSize(18, 13))
            != image(QIcon(QStringLiteral(":images/Case Sensitive- %1.png").arg(other)), QSize(18, 13)));
}

// Generates main() with a QApplication, which widgets require. The moc output is included below
// because the Q_OBJECT classes are defined in this source file and not in a header.
QTEST_MAIN(TestFindReplaceWidget)
#include "tst_findreplacewidget.moc"
