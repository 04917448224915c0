/*
 * Drives launchers and rows of earlier answers with synthetic keys, mouse clicks and direct calls,
 * then compares the signals sent, the editor's state, the layout and the heights with fixed
 * expectations. A launcher that answers asks for its own deletion but stays alive until deferred
 * deletes run. Tests of that path therefore make it on the heap, hold it in a QPointer, compare
 * the signals first, run the deferred deletes and only then look at whether the pointer turned
 * null. A spy has to be connected before the event it counts and after the setup it should ignore.
 * The tests share no state, since the class has no fields.
 */
#include <QtCore/QPointer>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "clippedwidgets.h"
#include "highlightlabel.h"
#include "launcher.h"
#include "optionlistwidget.h"
#include "optionwidget.h"
#include "pilllabel.h"
#include "prevoptionwidget.h"

// The prompt laid over the table and the rows of earlier answers: keys,
// answers and their order of effects, the parts and their order, the height
// fitting and closing.

namespace {

// Options that all match the editor text "abcdef" equally, so that the list
// keeps them in the given order.
std::vector<OptionData> matchingOptions(int count)
{
    // A count of 0 gives an empty vector, which keys() passes to setOptions() for its rows without
    // a list.
    std::vector<OptionData> options;
    for (int i = 0; i < count; ++i)
        options.emplace_back(QStringLiteral("abcdef %1").arg(i));
    return options;
}

// Delivers the pending deleteLater() requests at once, for receivers of any kind since the first
// argument is null. Qt holds such events back from a plain dispatch at the loop level where they
// were posted, so the event type has to be named for them to go through without an event loop.
void processDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The names of the launcher's layout rows, top to bottom.
QStringList layoutRows(Launcher const& launcher)
{
    QStringList rows;
    QVBoxLayout const* layout = launcher.getLayout();
    for (int i = 0; i < layout->count(); ++i) {
        QWidget const* widget = layout->itemAt(i)->widget();
        // The null check has to come first. The getters of the feedback label and the option list
        // return null while those parts do not exist, and a spacer's null widget would compare
        // equal to them and be listed under a wrong name.
        if (!widget)
            rows << QStringLiteral("stretch");
        else if (widget == launcher.getTitleLabel())
            rows << QStringLiteral("title");
        else if (widget == launcher.getDescriptionLabel())
            rows << QStringLiteral("description");
        else if (widget == launcher.getPromptEditor())
            rows << QStringLiteral("editor");
        else if (widget == launcher.getEntryFeedbackLabel())
            rows << QStringLiteral("feedback");
        else if (widget == launcher.getOptionList())
            rows << QStringLiteral("options");
        else
            rows << QStringLiteral("?");
    }
    // A widget that is none of the known parts shows up as "?", so an extra row in the layout
    // fails the comparison instead of being dropped.
    return rows;
}

} // namespace

class TestLauncher : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs a slot named with _data first and then calls the slot of the same name once for
    // each row of its table.
    void keys_data();
    void keys();
    void enterWithOptionsSendsTheSelectedResponse();
    void enterWithoutOptionsSendsTheTypedText();
    void answerSlotsFindTheLauncherAlive();
    void closeOnResponseOff();
    void heightFromTheParts();
    void partsKeepTheirOrder_data();
    void partsKeepTheirOrder();
    void entryFeedback();
    void longTextsFitTheLauncher_data();
    void longTextsFitTheLauncher();
    void descriptionBoldTakesTheHighlightColour();
    void clickingAnOptionAnswers();
    void prevOptionRow();
    void closingDeletes();
};

void TestLauncher::keys_data()
{
    // The first four columns set up the launcher and the key press; the ones from "cursor" on are
    // the state expected after it.
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("options");
    // Negative: no selection, the cursor at 3.
    QTest::addColumn<int>("selection_start");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<bool>("has_selection");
    QTest::addColumn<QString>("text");
    // The selected row afterwards; -2 without a list.
    QTest::addColumn<int>("current_index");
    QTest::addColumn<int>("go_backs");

    Qt::KeyboardModifiers const none = Qt::NoModifier;
    QString const typed = QStringLiteral("abcdef");
    // The list starts on row 0; moves stop at its ends.
    QTest::newRow("up, list") << int(Qt::Key_Up) << none << 8 << -1 << 3 << false << typed << 0 << 0;
    // With a list the arrow keys move the selected row and leave the editor alone, so the cursor
    // stays at 3.
    QTest::newRow("down, list") << int(Qt::Key_Down) << none << 8 << -1 << 3 << false << typed << 1 << 0;
    // A page is five rows: from row 0 of 8 the selection lands on row 5.
    QTest::newRow("page down, list") << int(Qt::Key_PageDown) << none << 8 << -1 << 3 << false << typed << 5 << 0;
    // Five rows down from row 0 would pass the end of a list of 3, so the move stops at its last
    // row, 2.
    QTest::newRow("page down, short list") << int(Qt::Key_PageDown) << none << 3 << -1 << 3 << false << typed << 2 << 0;
    QTest::newRow("page up, list") << int(Qt::Key_PageUp) << none << 8 << -1 << 3 << false << typed << 0 << 0;
    // Without a list these four keys change nothing: the cursor stays at 3 and no list comes into
    // being.
    QTest::newRow("up, no list") << int(Qt::Key_Up) << none << 0 << -1 << 3 << false << typed << -2 << 0;
    QTest::newRow("down, no list") << int(Qt::Key_Down) << none << 0 << -1 << 3 << false << typed << -2 << 0;
    QTest::newRow("page up, no list") << int(Qt::Key_PageUp) << none << 0 << -1 << 3 << false << typed << -2 << 0;
    QTest::newRow("page down, no list") << int(Qt::Key_PageDown) << none << 0 << -1 << 3 << false << typed << -2 << 0;
    // The selection covers characters 2, 3 and 4. Left drops it and puts the cursor at its start,
    // 2; Right puts it at its end, 5. Neither moves a further step.
    QTest::newRow("left, selection 2 to 5") << int(Qt::Key_Left) << none << 0 << 2 << 2 << false << typed << -2 << 0;
    QTest::newRow("right, selection 2 to 5") << int(Qt::Key_Right) << none << 0 << 2 << 5 << false << typed << -2 << 0;
    // With nothing selected the cursor moves by one character from 3, to 2 or to 4.
    QTest::newRow("left, no selection") << int(Qt::Key_Left) << none << 0 << -1 << 2 << false << typed << -2 << 0;
    QTest::newRow("right, no selection") << int(Qt::Key_Right) << none << 0 << -1 << 4 << false << typed << -2 << 0;
    // Shift+Left is the editor's own: the selection grows.
    QTest::newRow("shift+left, selection")
        << int(Qt::Key_Left) << Qt::KeyboardModifiers(Qt::ShiftModifier) << 0 << 2 << 4 << true << typed << -2 << 0;
    // The shortcut asks to go back one step and is kept from the editor, so no minus sign gets
    // into the text.
    QTest::newRow("ctrl+-") << int(Qt::Key_Minus) << Qt::KeyboardModifiers(Qt::ControlModifier) << 0 << -1 << 3 << false
                            << typed << -2 << 1;
    // Both modifiers count because Qt swaps them on macOS, where Control stands for the Command
    // key and Meta for the Control key.
    QTest::newRow("meta+-") << int(Qt::Key_Minus) << Qt::KeyboardModifiers(Qt::MetaModifier) << 0 << -1 << 3 << false
                            << typed << -2 << 1;
    // Going back works the same with a list open and leaves its selection on row 0.
    QTest::newRow("ctrl+-, list") << int(Qt::Key_Minus) << Qt::KeyboardModifiers(Qt::ControlModifier) << 8 << -1 << 3
                                  << false << typed << 0 << 1;
    // A minus without Ctrl or Meta is ordinary typing: put in at 3, it turns "abcdef" into
    // "abc-def" and moves the cursor to 4. Answers may hold negative numbers, so this key must
    // stay usable.
    QTest::newRow("plain -") << int(Qt::Key_Minus) << none << 0 << -1 << 4 << false << QStringLiteral("abc-def") << -2
                             << 0;
    QTest::newRow("alt+-") << int(Qt::Key_Minus) << Qt::KeyboardModifiers(Qt::AltModifier) << 0 << -1 << 4 << false
                           << QStringLiteral("abc-def") << -2 << 0;
}

void TestLauncher::keys()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, options);
    QFETCH(int, selection_start);
    QFETCH(int, cursor);
    QFETCH(bool, has_selection);
    QFETCH(QString, text);
    QFETCH(int, current_index);
    QFETCH(int, go_backs);

    Launcher launcher {Settings()};
    launcher.setOptions(matchingOptions(options));
    QLineEdit* editor = launcher.getPromptEditor();
    launcher.setEditorText(QStringLiteral("abcdef"));
    // The second argument is a length, so a start of 2 selects up to position 5, where the cursor
    // then stands.
    if (selection_start >= 0)
        launcher.setEditorSelection(selection_start, 3);
    else
        launcher.setEditorCursorPosition(3);
    // The spies are connected after the setup, so what they count comes from the one key press
    // alone.
    QSignalSpy go_back(&launcher, &Launcher::goBackSignal);
    QSignalSpy answers(&launcher, &Launcher::launcherResponseSignal);

    QTest::keyClick(editor, Qt::Key(key), modifiers);

    QCOMPARE(editor->cursorPosition(), cursor);
    QCOMPARE(editor->hasSelectedText(), has_selection);
    QCOMPARE(editor->text(), text);
    QCOMPARE(go_back.count(), go_backs);
    // None of the keys in the table is Return or Enter, so no row may produce an answer.
    QCOMPARE(answers.count(), 0);
    // The value -2 has to be handled apart, because there is no list whose index could be asked
    // for.
    if (current_index == -2)
        QVERIFY(!launcher.getOptionList());
    else
        QCOMPARE(launcher.getOptionList()->getCurrentIndex(), current_index);
}

void TestLauncher::enterWithOptionsSendsTheSelectedResponse()
{
    QPointer<Launcher> launcher = new Launcher(Settings());
    std::vector<OptionData> options = {OptionData(QStringLiteral("Dark")), OptionData(QStringLiteral("Light"))};
    // An option whose response is not set answers with its text. This one is given a response that
    // differs both from its text "Light" and from the typed "lig", so the checks can tell the
    // three apart.
    options[1].response = QStringLiteral("light theme");
    launcher->setOptions(options);
    QSignalSpy answers(launcher.data(), &Launcher::launcherResponseSignal);
    QSignalSpy states(launcher.data(), &Launcher::launcherResponseWithStateSignal);

    // The best match's response, never the typed text.
    QTest::keyClicks(launcher->getPromptEditor(), QStringLiteral("lig"));
    QCOMPARE(launcher->getSelectedResponseString(), QStringLiteral("light theme"));
    QTest::keyClick(launcher->getPromptEditor(), Qt::Key_Return);
    QCOMPARE(answers.count(), 1);
    QCOMPARE(answers.at(0).at(0).toString(), QStringLiteral("light theme"));
    // With a list the launcher sends the plain answer alone; the signal with the editor's state
    // belongs to typed answers.
    QCOMPARE(states.count(), 0);
    processDeferredDeletes();
    QVERIFY(!launcher);

    // Nothing matches: the answer is empty, and the launcher closes all the same.
    launcher = new Launcher(Settings());
    launcher->setOptions(options);
    // A new spy is needed, as the first one was connected to the launcher that is now deleted.
    QSignalSpy empty_answers(launcher.data(), &Launcher::launcherResponseSignal);
    QTest::keyClicks(launcher->getPromptEditor(), QStringLiteral("zzz"));
    QCOMPARE(launcher->getOptionList()->getCurrentIndex(), -1);
    // Key_Enter is the key of the number pad, Key_Return the main one used above; both have to
    // answer.
    QTest::keyClick(launcher->getPromptEditor(), Qt::Key_Enter);
    QCOMPARE(empty_answers.count(), 1);
    QCOMPARE(empty_answers.at(0).at(0).toString(), QString());
    processDeferredDeletes();
    QVERIFY(!launcher);
}

void TestLauncher::enterWithoutOptionsSendsTheTypedText()
{
    QPointer<Launcher> launcher = new Launcher(Settings());
    // An empty set of options makes no list at all, which is what switches the answer from the
    // selected response to the typed text.
    launcher->setOptions({});
    QVERIFY(!launcher->getOptionList());
    QSignalSpy answers(launcher.data(), &Launcher::launcherResponseSignal);
    QSignalSpy states(launcher.data(), &Launcher::launcherResponseWithStateSignal);
    QTest::keyClicks(launcher->getPromptEditor(), QStringLiteral("hello"));
    QTest::keyClick(launcher->getPromptEditor(), Qt::Key_Return);

    QCOMPARE(answers.count(), 1);
    QCOMPARE(answers.at(0).at(0).toString(), QStringLiteral("hello"));
    QCOMPARE(states.count(), 1);
    // The arguments are the text, the start and length of the selection and the cursor: -1 and 0
    // for no selection, and 5 behind the five typed letters. The extra parentheses keep the commas
    // in the braces from splitting the macro's arguments.
    QCOMPARE(states.at(0), (QList<QVariant> {QStringLiteral("hello"), -1, 0, 5}));
    processDeferredDeletes();
    QVERIFY(!launcher);
}

void TestLauncher::answerSlotsFindTheLauncherAlive()
{
    QPointer<Launcher> launcher = new Launcher(Settings());
    launcher->setQueryTitle(QStringLiteral("Step:"));
    QString title_seen;
    // Starts as false so that the test also fails when the signal is never sent.
    bool state_seen_alive = false;
    connect(launcher.data(), &Launcher::launcherResponseSignal, this, [&] {
        // Closing is already asked for, but deferred.
        title_seen = launcher ? launcher->getTitleLabel()->text() : QString();
    });
    connect(launcher.data(), &Launcher::launcherResponseWithStateSignal, this,
            [&] { state_seen_alive = !launcher.isNull(); });
    // Both slots are called directly, within this call, so their results can be compared as soon
    // as it returns. No options were set, hence the signal with the state is sent as well.
    launcher->returnPromptString();
    QCOMPARE(title_seen, QStringLiteral("Step:"));
    QVERIFY(state_seen_alive);
    processDeferredDeletes();
    QVERIFY(!launcher);
}

void TestLauncher::closeOnResponseOff()
{
    QPointer<Launcher> launcher = new Launcher(Settings());
    launcher->setCloseOnResponse(false);
    launcher->setEditorText(QStringLiteral("hello world"));
    // Selects "world", the characters 6 to 10, which leaves the cursor at 11.
    launcher->setEditorSelection(6, 5);
    QSignalSpy states(launcher.data(), &Launcher::launcherResponseWithStateSignal);
    QTest::keyClick(launcher->getPromptEditor(), Qt::Key_Return);
    QCOMPARE(states.count(), 1);
    QCOMPARE(states.at(0), (QList<QVariant> {QStringLiteral("hello world"), 6, 5, 11}));
    // Delivers deferred deletes all the same: had the answer asked for one, the launcher would be
    // gone at the next check.
    processDeferredDeletes();
    QVERIFY(launcher);
    // The launcher did not close itself and has no parent, so the test has to delete it.
    delete launcher;
}

void TestLauncher::heightFromTheParts()
{
    Launcher bare {Settings()};
    bare.setQueryTitle(QStringLiteral("Go to Cell:"));
    // A launcher starts at 350 px and setting the title does not refit it; the height follows the
    // parts only once adjustHeight() is called.
    QCOMPARE(bare.height(), 350);
    bare.adjustHeight(0);
    int const title = bare.getTitleLabel()->sizeHint().height();
    int const editor = bare.getPromptEditor()->sizeHint().height();
    // The parts' size hints are added up, scaled by 0.85 and given 70 px more, then cut to a whole
    // number. Hints of 20 and 36, for example, give 56 * 0.85 + 70 = 117.6, so 117 px.
    QCOMPARE(bare.height(), int((title + editor) * 0.85 + 70));
    // Equal limits mean the height is fixed, so a layout around the launcher cannot stretch it.
    QCOMPARE(bare.minimumHeight(), bare.maximumHeight());
    bare.adjustHeight(-20);
    // The argument is an offset in pixels added to the fitted height and may be negative: 117
    // would become 97.
    QCOMPARE(bare.height(), int((title + editor) * 0.85 + 70) - 20);

    // Every part counts once it exists; the list by its height capped at 300 px.
    Launcher full {Settings()};
    full.setQueryDescription(QStringLiteral("line one<br>line two"));
    full.setupEntryFeedback();
    full.setOptions(matchingOptions(40));
    int const list = full.getOptionList()->sizeHint().height();
    QCOMPARE(list, 300);
    full.adjustHeight(0);
    int const sum = full.getTitleLabel()->sizeHint().height() + full.getDescriptionLabel()->sizeHint().height()
        + full.getPromptEditor()->sizeHint().height() + full.getEntryFeedbackLabel()->sizeHint().height() + list;
    QCOMPARE(full.height(), int(sum * 0.85 + 70));

    Launcher few {Settings()};
    few.setOptions(matchingOptions(3));
    // Three rows stay below the cap, so the list asks for their exact height plus its frame at the
    // top and at the bottom.
    QCOMPARE(few.getOptionList()->sizeHint().height(),
             3 * few.getOptionList()->getRowPitch() + 2 * few.getOptionList()->frameWidth());
}

void TestLauncher::partsKeepTheirOrder_data()
{
    // Each letter is one call, in the order made: d sets the description, f the feedback line and
    // o the options.
    QTest::addColumn<QString>("calls");
    QTest::newRow("description, feedback, options") << QStringLiteral("dfo");
    QTest::newRow("options, feedback, description") << QStringLiteral("ofd");
    QTest::newRow("feedback, options, description") << QStringLiteral("fod");
    QTest::newRow("options, description, feedback") << QStringLiteral("odf");
    QTest::newRow("options only") << QStringLiteral("o");
    QTest::newRow("feedback, options") << QStringLiteral("fo");
    QTest::newRow("options, feedback") << QStringLiteral("of");
    QTest::newRow("description, options") << QStringLiteral("do");
}

void TestLauncher::partsKeepTheirOrder()
{
    QFETCH(QString, calls);
    Launcher launcher {Settings()};
    // The expected rows depend on which letters occur, never on their order. The title and the
    // editor are there without any call.
    QStringList expected {QStringLiteral("title")};
    if (calls.contains(u'd'))
        expected << QStringLiteral("description");
    expected << QStringLiteral("editor");
    if (calls.contains(u'f'))
        expected << QStringLiteral("feedback");
    // Added without a condition because each row of the table contains an "o"; a new row without
    // it would need a condition here.
    expected << QStringLiteral("options") << QStringLiteral("stretch");
    for (QChar const call : calls) {
        if (call == u'd')
            launcher.setQueryDescription(QStringLiteral("Help."));
        else if (call == u'f')
            launcher.setupEntryFeedback();
        else
            launcher.setOptions(matchingOptions(2));
    }
    QCOMPARE(layoutRows(launcher), expected);
}

void TestLauncher::entryFeedback()
{
    Launcher launcher {Settings()};
    QSignalSpy edits(&launcher, &Launcher::promptEditedSignal);
    // Before the feedback line exists: no line, no report of edits.
    launcher.setEntryFeedbackText(QStringLiteral("early"));
    // The text set too early must neither create the label nor fail on the missing one.
    QVERIFY(!launcher.getEntryFeedbackLabel());
    QTest::keyClick(launcher.getPromptEditor(), Qt::Key_A);
    QCOMPARE(edits.count(), 0);

    launcher.setupEntryFeedback();
    QVERIFY(launcher.getEntryFeedbackLabel());
    // The line starts empty: the text set before it existed was dropped, not kept for later.
    QCOMPARE(launcher.getEntryFeedbackLabel()->text(), QString());
    launcher.setEntryFeedbackText(QStringLiteral("Row 4"));
    QCOMPARE(launcher.getEntryFeedbackLabel()->text(), QStringLiteral("Row 4"));
    // User edits only; text set by the program is no edit.
    launcher.setEditorText(QStringLiteral("preset"));
    QCOMPARE(edits.count(), 0);
    // The preset text replaced the letter typed earlier and left the cursor at its end, so this
    // key gives "presetb".
    QTest::keyClick(launcher.getPromptEditor(), Qt::Key_B);
    QCOMPARE(edits.count(), 1);
    QCOMPARE(edits.at(0).at(0).toString(), QStringLiteral("presetb"));
}

void TestLauncher::longTextsFitTheLauncher_data()
{
    QTest::addColumn<int>("paneWidth");
    // The pane of a window on a 1600 px screen, and of a smaller window:
    // both give the launcher its widest place, 750 px.
    QTest::newRow("full screen") << 1600;
    // 80 % of 1000 is 800 and of 1600 is 1280; both are above the upper limit and come out as 750.
    QTest::newRow("smaller window") << 1000;
}

void TestLauncher::longTextsFitTheLauncher()
{
    QFETCH(int, paneWidth);
    // The launcher as the pane places it: a child of the pane, at 80 % of
    // its width between 400 and 750 px.
    QWidget pane;
    pane.resize(paneWidth, 900);
    // The pane owns the launcher and deletes it at the end of the test, so no QPointer or delete
    // is needed.
    auto* launcher = new Launcher(Settings(), &pane);
    launcher->setupEntryFeedback();
    launcher->setEntryFeedbackText(
        QStringLiteral("Rows 12 to 4,000,000 of column \"A very long column name that goes on\", then rows 7 to 9 "
                       "of column \"Another column with a long name\" and the rest of the selection"));
    OptionData longest(QStringLiteral("Edit > Cells > Split Selected Cells Horizontally, Move Rest of Row Right"));
    longest.primary_tag = QStringLiteral("Ctrl+Alt+Shift+Right");
    longest.secondary_tag = QStringLiteral("Split Cells");
    launcher->setOptions({longest, OptionData(QStringLiteral("short"))});
    int const width = std::clamp(int(paneWidth * 0.8), 400, 750);
    launcher->resize(width, 350);
    pane.show();
    // The widths and the shortened texts are read only after the window is shown, when the layout
    // has given the parts their places.
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    QCOMPARE(launcher->width(), width);

    QStringList const clipped = clippedTextWidgets(launcher);
    // The names of clipped widgets go into the failure message, which otherwise would only say
    // that the list is not empty.
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
    QLabel const* feedback = launcher->getEntryFeedbackLabel();
    // U+2026 is the ellipsis. The feedback label's own text is shortened, unlike an option's
    // label, which keeps the whole text and shortens just what it shows.
    QVERIFY(feedback->text().endsWith(QChar(0x2026)));
    QVERIFY(feedback->geometry().right() < launcher->width());

    auto const* row = launcher->getOptionList()->getRows().at(0);
    QVERIFY(row->isBuilt());
    HighlightLabel const* text = row->getTextLabel();
    // The text ends where the first pill starts and shows that it goes on.
    QVERIFY(text->geometry().right() < row->getPrimaryPill()->geometry().left());
    QVERIFY2(text->width() >= text->sizeHint().width() || text->shownText().endsWith(QChar(0x2026)),
             qPrintable(text->shownText()));
    // More than the ellipsis alone has to remain readable.
    QVERIFY(text->shownText().size() > 1);
    // Without its last character the shown text must be a beginning of the full one. This holds
    // whether that character is the ellipsis or, when the text fits, its own last letter.
    QVERIFY(text->text().startsWith(text->shownText().chopped(1)));
    // Every pill shows its whole text.
    for (QLabel const* pill :
         {static_cast<QLabel const*>(row->getPrimaryPill()), static_cast<QLabel const*>(row->getSecondaryPill())})
        QVERIFY2(pill->width() >= pill->sizeHint().width(), qPrintable(pill->text()));
}

void TestLauncher::descriptionBoldTakesTheHighlightColour()
{
    Settings settings;
    Launcher launcher {settings};
    QString const colour = settings.getTheme().fuzzySearchHighlightedTextColor.name();
    QCOMPARE(launcher.getBoldTag(), QStringLiteral("<b style=\"color:%1;\">").arg(colour));
    launcher.setQueryDescription(QStringLiteral("Example: <b>12</b> or <b>-3</b>"));
    // Both opening tags are replaced, and the one arg() call fills both places of %1 in the
    // expected text.
    QCOMPARE(launcher.getDescriptionLabel()->text(),
             QStringLiteral("Example: <b style=\"color:%1;\">12</b> or <b style=\"color:%1;\">-3</b>").arg(colour));
    // The label's height has to follow the new text, because adjustHeight() counts the labels by
    // their size hints.
    QCOMPARE(launcher.getDescriptionLabel()->height(), launcher.getDescriptionLabel()->sizeHint().height());

    // Another theme gives another colour.
    Theme light = settings.getTheme();
    // Changes a copy of the theme; the launcher sees it only through setTheme() below.
    light.convertStringToTheme(QStringLiteral("Light"));
    launcher.setTheme(light);
    QCOMPARE(launcher.getBoldTag(),
             QStringLiteral("<b style=\"color:%1;\">").arg(light.fuzzySearchHighlightedTextColor.name()));
}

void TestLauncher::clickingAnOptionAnswers()
{
    QPointer<Launcher> launcher = new Launcher(Settings());
    std::vector<OptionData> options = {OptionData(QStringLiteral("first")), OptionData(QStringLiteral("second"))};
    launcher->setOptions(options);
    launcher->resize(500, 300);
    launcher->show();
    QVERIFY(QTest::qWaitForWindowExposed(launcher.data()));
    QSignalSpy answers(launcher.data(), &Launcher::launcherResponseSignal);
    QWidget* second = launcher->getOptionList()->getRows().at(1);
    // Rows out of view are hidden, so the launcher must be large enough for the second row before
    // it can be clicked.
    QVERIFY(second->isVisible());

    // The right button comes first, while the launcher is sure to be open; the left one closes it.
    QTest::mouseClick(second, Qt::RightButton);
    QCOMPARE(answers.count(), 0);
    QTest::mouseClick(second, Qt::LeftButton);
    QCOMPARE(answers.count(), 1);
    QCOMPARE(answers.at(0).at(0).toString(), QStringLiteral("second"));
    processDeferredDeletes();
    QVERIFY(!launcher);
}

void TestLauncher::prevOptionRow()
{
    PrevOptionWidget row(QStringLiteral("Select a Search Engine Domain:"), QStringLiteral("Enter Custom Domain"));
    QCOMPARE(row.getTitleLabel()->text(), QStringLiteral("Select a Search Engine Domain:"));
    QCOMPARE(row.getAnswerLabel()->text(), QStringLiteral("Enter Custom Domain"));
    QCOMPARE(row.getTitleLabel()->height(), 20);
    QCOMPARE(row.getAnswerLabel()->height(), row.getAnswerLabel()->sizeHint().height());
    row.adjustHeight(20);
    int const labels = row.getTitleLabel()->sizeHint().height() + row.getAnswerLabel()->sizeHint().height();
    // The same scale of 0.85 as in the launcher, but the caller's number is the whole addition:
    // hints of 20 and 24 give 37.4, cut to 37, plus 20 makes 57.
    QCOMPARE(row.height(), int(labels * 0.85) + 20);
}

void TestLauncher::closingDeletes()
{
    QPointer<Launcher> launcher = new Launcher(Settings());
    launcher->show();
    launcher->closeLauncher();
    // Closing without an answer deletes the launcher too. The macro runs the event loop until the
    // pointer is null or its time is up.
    QTRY_VERIFY(!launcher);

    QPointer<PrevOptionWidget> row = new PrevOptionWidget(QStringLiteral("Step:"), QStringLiteral("answer"));
    row->show();
    QSignalSpy go_here(row.data(), &PrevOptionWidget::goHereSignal);
    // The press alone sends the signal, without a release, and the next check shows that the right
    // button does the same.
    QTest::mousePress(row.data(), Qt::LeftButton);
    QCOMPARE(go_here.count(), 1);
    QTest::mousePress(row.data(), Qt::RightButton);
    QCOMPARE(go_here.count(), 2);
    // A plain close() has to be enough to delete the row, not just hide it.
    row->close();
    QTRY_VERIFY(!row);
}

QTEST_MAIN(TestLauncher)
#include "tst_launcher.moc"
