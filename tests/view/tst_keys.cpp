/*
 * Sends made-up key and focus events to a grid and checks what comes of them: the signals emitted,
 * the moves recorded, the main cell and whether the event ended accepted. Each test, and each data
 * row of one, builds its own GridFixture, so no state passes from one to the next. The tests put
 * the grid into a state by writing its fields directly (loading, edit_in_progress, cell_editor)
 * instead of going through the user steps that lead there. Signal spies are made before the event
 * is sent, as a spy records only what is emitted after it exists.
 */
#include <QtTest/QtTest>

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "quickedit.h"
#include "tabledelegate.h"
#include "testgrid.h"

// Keys of a grid: which keys start an edit, which move or scroll, which go
// on to the widgets around it; the focus gate. The Tab and Enter column
// reset runs through the real view in tst_navigation.
class TestKeys : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs a slot once for each row that the slot of the same name plus _data has added.
    // Renaming only one of the two breaks the pair, and QFETCH then finds no data.
    void typedKey_data();
    void typedKey();
    void keysTakenWhileBusy_data();
    void keysTakenWhileBusy();
    void altDigitWhileEditorTypes();
    void arrows_data();
    void arrows();
    void navigationKeysWhileEditing_data();
    void navigationKeysWhileEditing();
    void tabStaysInGridWithinWindow();
    void tabWhileLoadingIsLeftToBase();
    void autoRepeatReleaseWhileKeysHeld();
    void focusGate_data();
    void focusGate();
    void editMainCellAppend_data();
    void editMainCellAppend();
};

// Whether the event must end accepted, ignored (passed on to the parent), or
// either (left to the base item view).
enum class Outcome { Accepted, Ignored, Base };

// A row gives the key event to send, whether it must start an edit, and how the event must end.
// QFETCH finds the columns by name and type, so a change here needs the same change in typedKey().
void TestKeys::typedKey_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    // Qt Test checks the type of every value streamed into a row, which is why the rows write 0u
    // and not 0 for this column.
    QTest::addColumn<quint32>("native_virtual_key");
    QTest::addColumn<bool>("starts_edit");
    QTest::addColumn<Outcome>("outcome");

    // The flags are held as plain ints because the column is an int; typedKey() turns them back
    // into Qt::KeyboardModifiers.
    int const none = Qt::NoModifier;
    int const shift = Qt::ShiftModifier;
    int const ctrl = Qt::ControlModifier;
    int const alt = Qt::AltModifier;
    int const keypad = Qt::KeypadModifier;
    int const meta = Qt::MetaModifier;

    // A key with text starts an edit when it has no modifier, or Shift or the keypad flag alone.
    QTest::newRow("letter") << int(Qt::Key_A) << none << "a" << 0u << true << Outcome::Base;
    QTest::newRow("shift letter") << int(Qt::Key_A) << shift << "A" << 0u << true << Outcome::Base;
    QTest::newRow("keypad digit") << int(Qt::Key_5) << keypad << "5" << 0u << true << Outcome::Base;
    QTest::newRow("space") << int(Qt::Key_Space) << none << " " << 0u << true << Outcome::Base;
    QTest::newRow("non-latin character") << 0x00E9 << none << "\u00e9" << 0u << true << Outcome::Base;
    // Characters the input method is about to process arrive again as its
    // events; the key itself does not start an edit.
    QTest::newRow("letter for the input method") << int(Qt::Key_A) << none << "a" << 229u << false << Outcome::Base;
    // Shift and the keypad flag each allow an edit alone, as the rows above show, but not
    // together.
    QTest::newRow("shift keypad digit") << int(Qt::Key_5) << (shift | keypad) << "5" << 0u << false << Outcome::Base;
    QTest::newRow("meta letter") << int(Qt::Key_A) << meta << "a" << 0u << false << Outcome::Base;

    // Ctrl and Alt combinations other than the digits and function keys below must end ignored, so
    // that a parent widget can still act on them.
    QTest::newRow("ctrl letter") << int(Qt::Key_A) << ctrl << "" << 0u << false << Outcome::Ignored;
    QTest::newRow("alt letter") << int(Qt::Key_A) << alt << "" << 0u << false << Outcome::Ignored;
    QTest::newRow("ctrl shift letter") << int(Qt::Key_A) << (ctrl | shift) << "" << 0u << false << Outcome::Ignored;
    QTest::newRow("ctrl digit") << int(Qt::Key_5) << ctrl << "" << 0u << false << Outcome::Ignored;
    QTest::newRow("ctrl page down") << int(Qt::Key_PageDown) << ctrl << "" << 0u << false << Outcome::Ignored;

    // Alt with a digit starts an edit although the event carries no text, and adding Shift or Ctrl
    // does not change that.
    QTest::newRow("alt digit") << int(Qt::Key_5) << alt << "" << 0u << true << Outcome::Accepted;
    QTest::newRow("alt shift digit") << int(Qt::Key_0) << (alt | shift) << "" << 0u << true << Outcome::Accepted;
    QTest::newRow("ctrl alt digit") << int(Qt::Key_9) << (ctrl | alt) << "" << 0u << true << Outcome::Accepted;
    // The native key that holds back the plain letter above does not hold back Alt with a digit.
    QTest::newRow("alt digit for the input method") << int(Qt::Key_5) << alt << "" << 229u << true << Outcome::Accepted;

    // Function keys are accepted without any effect in the grid, even with Ctrl, whereas Ctrl with
    // Page Down is passed on.
    QTest::newRow("F1") << int(Qt::Key_F1) << none << "" << 0u << false << Outcome::Accepted;
    QTest::newRow("F35") << int(Qt::Key_F35) << none << "" << 0u << false << Outcome::Accepted;
    QTest::newRow("shift F5") << int(Qt::Key_F5) << shift << "" << 0u << false << Outcome::Accepted;
    QTest::newRow("ctrl F5") << int(Qt::Key_F5) << ctrl << "" << 0u << false << Outcome::Accepted;
    QTest::newRow("menu key") << int(Qt::Key_Menu) << none << "" << 0u << false << Outcome::Base;

    // The edges of the ranges of special keys that type nothing, and the
    // gaps between them, which do.
    struct Code {
        char const* name;
        int code;
        // Whether the code, sent without modifiers or text, must start an edit.
        bool types;
    };
    // The codes mostly come as the last one inside a range and the first one after it: 0x01000026
    // types nothing, 0x01000027 does. A gap can be a single code, as 0x010000E2 is between
    // 0x010000E1 and 0x010000E3. When a range changes, both sides of its edge need a row.
    const Code codes[] = {
        {"Escape", 0x01000000, false},
        {"ScrollLock", 0x01000026, false},
        {"after ScrollLock", 0x01000027, true},
        {"before F1", 0x0100002F, true},
        {"Direction_L", 0x01000059, false},
        {"after Direction_L", 0x0100005A, true},
        {"Direction_R", 0x01000060, false},
        {"Refresh", 0x01000064, false},
        {"after Refresh", 0x01000065, true},
        {"VolumeDown", 0x01000070, false},
        {"after treble", 0x01000078, true},
        {"MediaPlay", 0x01000080, false},
        {"after media", 0x01000087, true},
        {"OpenUrl", 0x01000094, false},
        {"after OpenUrl", 0x01000095, true},
        {"LaunchMail", 0x010000A0, false},
        {"0x010000E1", 0x010000E1, false},
        {"0x010000E2", 0x010000E2, true},
        {"0x010000E3", 0x010000E3, false},
        {"0x0100011E", 0x0100011E, false},
        {"0x0100011F", 0x0100011F, true},
        {"0x01000124", 0x01000124, false},
        {"after launch keys", 0x01000125, true},
        {"AltGr", 0x01001103, false},
        {"after AltGr", 0x01001104, true},
        {"Multi_key", 0x01001120, false},
        {"0x0100113F", 0x0100113F, false},
        {"after input-method keys", 0x01001140, true},
        {"Mode_switch", 0x0100117E, false},
        {"after Mode_switch", 0x0100117F, true},
        {"Dead_Grave", 0x01001250, false},
        {"0x01001262", 0x01001262, false},
        {"after dead keys", 0x01001263, true},
        {"before MediaLast", 0x0100FFFE, true},
        {"MediaLast", 0x0100FFFF, false},
        {"No", 0x01010002, false},
        {"after No", 0x01010003, true},
        {"Cancel", 0x01020001, false},
        {"Zoom", 0x01020006, false},
        {"after Zoom", 0x01020007, true},
        {"Exit", 0x0102000A, false},
        {"after Exit", 0x0102000B, true},
        {"Call", 0x01100000, false},
        {"0x01100009", 0x01100009, false},
        {"after telephone keys", 0x0110000A, true},
        {"Camera", 0x01100020, false},
        {"CameraFocus", 0x01100021, false},
        {"after CameraFocus", 0x01100022, true},
        {"Key_unknown", 0x01FFFFFF, false},
    };
    // The text is empty in all these rows, so only the key code can decide whether an edit starts.
    for (Code const& c : codes) {
        // F1 to F35 lie inside a non-typing range but are swallowed by a row
        // of their own; every other code is left to the base item view.
        QTest::addRow("code %s", c.name) << c.code << none << "" << 0u << c.types << Outcome::Base;
    }
}

void TestKeys::typedKey()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(quint32, native_virtual_key);
    QFETCH(bool, starts_edit);
    QFETCH(Outcome, outcome);

    GridFixture f;
    f.selectCell(3, 2);
    // The signal has two overloads. A typed key must use the one that carries the key event, so
    // this spy on the other one has to stay empty.
    QSignalSpy blank_spy(f.grid.get(), qOverload<bool>(&AbstractTableView::startEditingSignal));
    QSignalSpy spy(f.grid.get(), qOverload<bool, QKeyEvent*>(&AbstractTableView::startEditingSignal));
    int seen_key = 0;
    // The key is copied out while the signal is being delivered, because the spy keeps only the
    // pointer and the event need not outlive sendKey().
    connect(f.grid.get(), qOverload<bool, QKeyEvent*>(&AbstractTableView::startEditingSignal), this,
            [&](bool blank, QKeyEvent* ke) {
                // A failure here returns from the lambda only; the test function runs on, but the
                // test is still marked as failed.
                QVERIFY(blank);
                seen_key = ke->key();
            });

    bool const accepted = sendKey(f.grid.get(), key, Qt::KeyboardModifiers(modifiers), text, native_virtual_key);

    QCOMPARE(spy.size(), starts_edit ? 1 : 0);
    QCOMPARE(blank_spy.size(), 0);
    if (starts_edit)
        QCOMPARE(seen_key, key);
    // For Outcome::Base the result is up to the base item view, so it is not checked.
    if (outcome != Outcome::Base)
        QCOMPARE(accepted, outcome == Outcome::Accepted);
    // No editor is opened by this test, so the key must leave the main cell where it was, whether
    // or not it asked for an edit.
    QCOMPARE(f.mainCell(), std::make_pair(3, 2));
    QVERIFY(f.grid->moves.empty());
}

// Three busy states with three keys each give nine rows: one key that would type, one that would
// move by arrow and one that would move by Enter.
void TestKeys::keysTakenWhileBusy_data()
{
    QTest::addColumn<QString>("busy");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    for (char const* busy : {"mouse selection", "loading", "middle-button keys"}) {
        QTest::addRow("%s: letter", busy) << busy << int(Qt::Key_A) << "a";
        QTest::addRow("%s: arrow", busy) << busy << int(Qt::Key_Down) << "";
        QTest::addRow("%s: enter", busy) << busy << int(Qt::Key_Return) << "\r";
    }
}

void TestKeys::keysTakenWhileBusy()
{
    QFETCH(QString, busy);
    QFETCH(int, key);
    QFETCH(QString, text);

    GridFixture f;
    f.selectCell(3, 2);
    // The last branch takes every other name, so a new busy state needs a branch of its own here
    // as well as a row.
    if (busy == "mouse selection")
        f.model->setPendingSelectionCorner(Range(3, 2, RangeIndexType::MODEL), true);
    else if (busy == "loading")
        f.grid->loading = true;
    else
        f.grid->middle_button_key_pressed = true;
    QSignalSpy spy(f.grid.get(), qOverload<bool, QKeyEvent*>(&AbstractTableView::startEditingSignal));

    // The key must end accepted even though nothing happens, which keeps it from going on to the
    // parent widget.
    QVERIFY(sendKey(f.grid.get(), key, Qt::NoModifier, text));
    QCOMPARE(spy.size(), 0);
    QVERIFY(f.grid->moves.empty());
    QCOMPARE(f.mainCell(), std::make_pair(3, 2));
}

void TestKeys::altDigitWhileEditorTypes()
{
    GridFixture f;
    QuickEdit editor;
    f.grid->cell_editor = &editor;
    QSignalSpy spy(f.grid.get(), qOverload<bool, QKeyEvent*>(&AbstractTableView::startEditingSignal));

    // A key reaches the editor and is held: the Alt+digit is part of what is
    // being typed there.
    sendKey(&editor, Qt::Key_X, Qt::NoModifier, "x");
    // The editor counts as typing from the press of the key until its release, which is sent
    // further down.
    QVERIFY(editor.isTyping());
    // Alt+5 is accepted both now and after the release, so only the count of the spy tells the two
    // cases apart.
    QVERIFY(sendKey(f.grid.get(), Qt::Key_5, Qt::AltModifier));
    QCOMPARE(spy.size(), 0);

    sendKey(&editor, Qt::Key_X, Qt::NoModifier, "x", 0, QEvent::KeyRelease);
    QVERIFY(!editor.isTyping());
    QVERIFY(sendKey(f.grid.get(), Qt::Key_5, Qt::AltModifier));
    QCOMPARE(spy.size(), 1);
}

// All rows start from cell (3, 2). A plain arrow moves one cell, so left ends at (3, 1); with the
// keypad flag the main cell stays at (3, 2) and a scroll in that direction is asked for instead. A
// direction of -1 means that no scroll is expected, which works only while no Direction value is
// negative.
void TestKeys::arrows_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("keypad");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("direction");

    QTest::newRow("left") << int(Qt::Key_Left) << false << 3 << 1 << -1;
    QTest::newRow("right") << int(Qt::Key_Right) << false << 3 << 3 << -1;
    QTest::newRow("up") << int(Qt::Key_Up) << false << 2 << 2 << -1;
    QTest::newRow("down") << int(Qt::Key_Down) << false << 4 << 2 << -1;
    QTest::newRow("keypad left") << int(Qt::Key_Left) << true << 3 << 2 << int(Direction::LEFT);
    QTest::newRow("keypad right") << int(Qt::Key_Right) << true << 3 << 2 << int(Direction::RIGHT);
    QTest::newRow("keypad up") << int(Qt::Key_Up) << true << 3 << 2 << int(Direction::UP);
    QTest::newRow("keypad down") << int(Qt::Key_Down) << true << 3 << 2 << int(Direction::DOWN);
}

void TestKeys::arrows()
{
    QFETCH(int, key);
    QFETCH(bool, keypad);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(int, direction);

    GridFixture f;
    f.selectCell(3, 2);
    QSignalSpy scroll_spy(f.grid.get(), &AbstractTableView::scrollSignal);

    QVERIFY(sendKey(f.grid.get(), key, keypad ? Qt::KeypadModifier : Qt::NoModifier));

    QCOMPARE(f.mainCell(), std::make_pair(row, col));
    if (direction < 0) {
        QCOMPARE(scroll_spy.size(), 0);
    } else {
        QCOMPARE(scroll_spy.size(), 1);
        // The spy stores the arguments as QVariants, so the enum is taken out by its type before
        // the comparison.
        QCOMPARE(scroll_spy.at(0).at(0).value<Direction>(), Direction(direction));
        QCOMPARE(scroll_spy.at(0).at(1).toBool(), false);
    }
}

// Four keys with three rows each, and three arrow rows, give fifteen. Tab, Backtab, Return and
// Enter move the main cell during an edit unless the editor pane is in use and is set to consume
// them.
void TestKeys::navigationKeysWhileEditing_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("editor_pane");
    QTest::addColumn<bool>("pane_consumes");
    QTest::addColumn<bool>("moves");

    int const none = Qt::NoModifier;
    int const keypad = Qt::KeypadModifier;
    for (int key : {int(Qt::Key_Tab), int(Qt::Key_Backtab), int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        // Each key gets the modifier it comes with on a keyboard: Enter the keypad flag, Backtab
        // Shift.
        int const modifiers = key == Qt::Key_Enter ? keypad : key == Qt::Key_Backtab ? int(Qt::ShiftModifier) : none;
        const QString name = QKeySequence(key).toString();
        QTest::addRow("%s in the editor pane, pane takes it", qPrintable(name))
            << key << modifiers << true << true << false;
        QTest::addRow("%s in the editor pane, pane lets it go", qPrintable(name))
            << key << modifiers << true << false << true;
        // The consume setting is on here and the key must still move, because the setting counts
        // only while the edit is in the pane.
        QTest::addRow("%s in the cell", qPrintable(name)) << key << modifiers << false << true << true;
    }
    // Arrows belong to the editor while an edit goes on, wherever it is.
    QTest::newRow("arrow in the cell") << int(Qt::Key_Down) << none << false << true << false;
    // Letting the pane pass keys on frees only the four keys above; an arrow still does not move
    // the main cell.
    QTest::newRow("arrow in the editor pane") << int(Qt::Key_Down) << none << true << false << false;
    QTest::newRow("keypad arrow in the cell") << int(Qt::Key_Down) << keypad << false << true << false;
}

void TestKeys::navigationKeysWhileEditing()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, editor_pane);
    QFETCH(bool, pane_consumes);
    QFETCH(bool, moves);

    GridFixture f;
    f.selectCell(3, 2);
    // No real edit is started, so the flag and the context bits that go with one are both set by
    // hand and have to agree.
    f.grid->edit_in_progress = true;
    f.grid->setContext(Context::TABLE_FOCUSED | Context::CELL_EDITING
                       | (editor_pane ? Context::EDITOR_PANE : Context::NONE));
    f.grid->setLetEditorPaneConsumeNavigationKeystrokes(pane_consumes);
    QSignalSpy scroll_spy(f.grid.get(), &AbstractTableView::scrollSignal);

    bool const accepted = sendKey(f.grid.get(), key, Qt::KeyboardModifiers(modifiers));

    // A key that does not move the main cell must end ignored, not swallowed.
    QCOMPARE(accepted, moves);
    QCOMPARE(f.grid->moves.empty(), !moves);
    QCOMPARE(f.mainCell() != std::make_pair(3, 2), moves);
    // The keypad arrow, which scrolls when no edit goes on, must not scroll here either.
    QCOMPARE(scroll_spy.size(), 0);
}

void TestKeys::tabStaysInGridWithinWindow()
{
    // Next to another widget, Tab would move the focus there before a key
    // handler saw it. The keys take the platform's path to the focus widget.
    QWidget window; // outlives the grid, which leaves it when deleted
    GridFixture f;
    f.selectCell(3, 2);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(f.grid.get());
    // The layout makes the window the parent of the line edit, so the window deletes it.
    layout->addWidget(new QLineEdit);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The reason matters: setFocus() without one means Qt::OtherFocusReason, which the focus gate
    // holds back unless it was announced (see focusGate).
    f.grid->setFocus(Qt::TabFocusReason);
    QVERIFY(f.grid->hasFocus());

    QTest::keyClick(window.windowHandle(), Qt::Key_Tab);
    QTest::keyClick(window.windowHandle(), Qt::Key_Tab);
    QTest::keyClick(window.windowHandle(), Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(f.grid->hasFocus());
    // Two Tabs and one Backtab take the column from 2 to 3 to 4 and back to 3, so this fails if
    // either key is lost.
    QCOMPARE(f.mainCell(), std::make_pair(3, 3));
}

void TestKeys::tabWhileLoadingIsLeftToBase()
{
    GridFixture f;
    f.selectCell(3, 2);
    f.grid->loading = true;
    // Whether the event is accepted is not checked, since the base view decides that.
    sendKey(f.grid.get(), Qt::Key_Tab, Qt::NoModifier, "\t");
    QVERIFY(f.grid->moves.empty());
    // The Tab must not leave a start column for a later Enter to go back to.
    QCOMPARE(f.grid->column_reset_start_column, -1);
}

void TestKeys::autoRepeatReleaseWhileKeysHeld()
{
    GridFixture f;
    f.grid->middle_button_key_pressed = true;
    f.grid->middle_button_keys = "+5";

    // The last argument marks the release as an auto-repeat one. The key is still down then, so
    // the keys collected so far must be kept and the event ignored.
    QVERIFY(!sendKey(f.grid.get(), Qt::Key_5, Qt::NoModifier, "5", 0, QEvent::KeyRelease, true));
    QVERIFY(f.grid->middle_button_key_pressed);
    QCOMPARE(f.grid->middle_button_keys, QString("+5"));

    // The real release ends the held state and drops the collected keys.
    sendKey(f.grid.get(), Qt::Key_5, Qt::NoModifier, "5", 0, QEvent::KeyRelease, false);
    QVERIFY(!f.grid->middle_button_key_pressed);
    QVERIFY(f.grid->middle_button_keys.isEmpty());

    // Keys work again once every held key is up.
    QSignalSpy spy(f.grid.get(), qOverload<bool, QKeyEvent*>(&AbstractTableView::startEditingSignal));
    sendKey(f.grid.get(), Qt::Key_A, Qt::NoModifier, "a");
    QCOMPARE(spy.size(), 1);
}

void TestKeys::focusGate_data()
{
    QTest::addColumn<int>("reason");
    QTest::addColumn<bool>("permit");
    QTest::addColumn<bool>("reaches_base");

    QTest::newRow("other reason, unannounced") << int(Qt::OtherFocusReason) << false << false;
    QTest::newRow("other reason, announced") << int(Qt::OtherFocusReason) << true << true;
    QTest::newRow("tab") << int(Qt::TabFocusReason) << false << true;
    // The mouse does not need the permit, but a gain by mouse must use it up all the same, so that
    // it cannot let through a later one.
    QTest::newRow("mouse, with a permit") << int(Qt::MouseFocusReason) << true << true;
    QTest::newRow("active window") << int(Qt::ActiveWindowFocusReason) << false << true;
}

void TestKeys::focusGate()
{
    QFETCH(int, reason);
    QFETCH(bool, permit);
    QFETCH(bool, reaches_base);

    GridFixture f;
    // The base focus handling makes the first cell Qt's current index when
    // the grid has none: that is how a gain that reached it shows.
    QVERIFY(!f.grid->currentIndex().isValid());
    if (permit)
        f.grid->acceptOtherReasonFocusOnce();

    // The event is sent straight to the grid, so the test needs neither a shown window nor a real
    // change of focus.
    QFocusEvent event(QEvent::FocusIn, Qt::FocusReason(reason));
    QCoreApplication::sendEvent(f.grid.get(), &event);

    // Qt's item view does not set a current index on a gain by mouse, so that row shows that the
    // gain got through by the used permit checked next.
    QCOMPARE(f.grid->currentIndex().isValid(), reaches_base && reason != Qt::MouseFocusReason);
    // A gain that got through uses the permit up; one that did not keeps it.
    QCOMPARE(f.grid->accept_other_reason_focus, permit && !reaches_base);
    // The base handling switches input methods off when there is no valid current index, as in the
    // mouse row, so the grid has to have them on again afterwards.
    if (reaches_base)
        QVERIFY(f.grid->testAttribute(Qt::WA_InputMethodEnabled));
}

void TestKeys::editMainCellAppend_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("blank");
    QTest::newRow("cell with text") << "r3c2" << false;
    QTest::newRow("empty cell") << "" << true;
}

void TestKeys::editMainCellAppend()
{
    QFETCH(QString, text);
    QFETCH(bool, blank);

    GridFixture f;
    // The text is written before the edit is asked for, as it decides the blank argument of the
    // signal: false for "r3c2", true for an empty cell.
    f.model->tableData.setValueRaw(3, 2, text, false);
    f.selectCell(3, 2);
    TableDelegate delegate;
    // A view does not take ownership of its delegate, so this one can live on the stack.
    f.grid->setItemDelegate(&delegate);
    // The setting must be on at first, or the last check would pass without the call having
    // changed anything.
    QVERIFY(delegate.getKeepSelection());
    // This edit is not started by a key, so the overload without a key event is the one expected.
    QSignalSpy spy(f.grid.get(), qOverload<bool>(&AbstractTableView::startEditingSignal));
    f.grid->editMainCellAppend();
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), blank);
    // The editor then opens with the cursor after the text, not over it.
    QVERIFY(!delegate.getKeepSelection());
}

// Makes the QApplication that widgets need and runs the test slots. The moc output is included
// after it because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestKeys)
#include "tst_keys.moc"
