/*
 * Drives cell editing at three levels: a bare QuickEdit, a TableDelegate with an editor, and a
 * shown TableView that turns a key press or a start call into an edit. The view tests share one
 * path: a selection string sets the cells and the main cell, a start opens an editor or hands the
 * edit to the pane, the typed text is previewed in the model, and the end of the edit pushes an
 * undo command or none. Untouched grid cells hold their own position, such as r2c1 for row 2,
 * column 1, counted from 0, so expected old texts are computed from it.
 */
#include <QtTest/QtTest>

#include <QtGui/QUndoStack>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include "../model/modeltestutil.h"
#include "frozentableview.h"
#include "msgbox.h"
#include "quickedit.h"
#include "testgrid.h"
#include "viewtestutil.h"

// The cell editor, its delegate and the view's edit flow: live text, one undo
// command per edit, large cells, the editor pane and the frozen strips.
class TestEditing : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    // The editor and its delegate on their own.
    void quickEditKeys_data();
    // Qt Test pairs a slot with the one of the same name plus _data, runs it once per row of that
    // table and does not run the _data slot as a test. Renaming only one of a pair leaves QFETCH
    // without its data.
    void quickEditKeys();
    void quickEditTypingFlagAndClose();
    void quickEditFocusInPutsCursorAtEnd();
    void quickEditComposition();
    void quickEditColors();
    void delegateKeys_data();
    void delegateKeys();
    void delegateEditorFont_data();
    void delegateEditorFont();
    void delegateFillsEditor();

    // The view's edit flow.
    void typingIntoSelectedCellsIsOneUndoStep();
    void typingBackToOldTextMakesNoCommand();
    void escapeCommitsWithoutMoving();
    void returnWithModifierEndsThroughDelegate();
    void commandStartReducesSelection();
    void readOnlyStartsNothing();
    void largeCellBoundary_data();
    void largeCellBoundary();
    void largeCellQuestionIsNotAskedTwice();
    void typingOnLargeCellStartsBlank();
    void editorPaneTakesTheEdit();
    void editorPaneTakesTypedKey();
    void frozenHeaderEditUsesStripDelegate();
    void reopenWithAutoFitKeepsTextAndCursor();
    void wholeColumnPreviewsOnlyVisibleCells();
    void unchangedWholeColumnRestoresPreview();
    void stopWithoutCommandLeavesTableUnchanged();
    void newStartCommitsRunningEdit();
    void excludedCellsKeepTheirText_data();
    void excludedCellsKeepTheirText();
    void lineAndBlockEditsWriteEveryCell_data();
    void lineAndBlockEditsWriteEveryCell();
    void inputMethodStartOnLargeCellIsBlank();
    void itemViewEditGoesToPane();
    void pendingCornerScrollsUnlessFrozen_data();
    void pendingCornerScrollsUnlessFrozen();
};

namespace {

// A shown, active main view whose Context follows its own add and remove
// signals, as the main window keeps it.
struct EditFixture {
    explicit EditFixture(int rows = 20, int cols = 6, QSize size = QSize(640, 480))
        : view(ViewTestUtil::makeView(rows, cols, size))
    {
        model = view->getModel();
        TableView* v = view.get();
        // These two handlers write the announced bit into the view's context, and editing() reads
        // it back from there. They touch the given bit alone, so a READ_ONLY or EDITOR_PANE that a
        // test has set outlives the start and the end of an edit.
        QObject::connect(v, &AbstractTableView::addContextSignal, v,
                         [v](Context bit) { v->setContext(v->getContext() | bit); });
        QObject::connect(v, &AbstractTableView::removeContextSignal, v,
                         [v](Context bit) { v->setContext(v->getContext() & ~bit); });
        // Listens to the main view's own delegate only. An editor opened in a frozen strip comes
        // from the strip's delegate and leaves this pointer null, which the frozen header test
        // relies on. The lambda holds this, so the fixture must stay where it was built.
        QObject::connect(v->getItemDelegate(), &TableDelegate::editorCreatedSignal, v,
                         [this](QWidget* made) { editor = qobject_cast<QuickEdit*>(made); });
        view->show();
        view->activateWindow();
        // Stored instead of checked here: a QVERIFY in a constructor would return from the
        // constructor alone, and the test would go on with an inactive window.
        shown = QTest::qWaitForWindowActive(view.get());
    }

    // In these strings c is a cell written as row.column, k a column, r a row and t a block. The
    // star marks the main cell, for the larger ranges as an offset from their start: t1.1-3.2*1.0
    // is rows 1 to 3 and columns 1 to 2 with the main cell at row 2, column 1.
    void select(QString const& ranges)
    {
        RangeVector selection = ModelTest::parseRanges(ranges);
        model->setSelection(selection, true);
    }
    // Reads the model and not the editor, so during an edit it returns the previewed text.
    QString text(int row, int col) const { return model->index(row, col).data(Qt::EditRole).toString(); }
    // Writes to the model directly, past the undo stack, so cells prepared this way leave the
    // stack's count at 0 for the test to count from.
    void setText(int row, int col, QString const& value) { model->setData(model->index(row, col), value); }
    bool editing() const { return (view->getContext() & Context::CELL_EDITING) != Context::NONE; }
    QUndoStack* stack() const { return view->getUndoStack(); }

    std::unique_ptr<TableView> view;
    TableModel* model = nullptr;
    // Turns null by itself once Qt has deleted the editor, and is set again when the delegate
    // makes the next one. A test that types many keys must therefore read it afresh for each key.
    QPointer<QuickEdit> editor;
    bool shown = false;
};

// A macro because QVERIFY returns from the function it stands in: only when expanded in the test
// does a window that failed to become active end that test. The arguments go to the constructor in
// order, so EDIT_FIXTURE(f) gives 20 rows by 6 columns and EDIT_FIXTURE(f, 400, 3) gives 400 by 3.
#define EDIT_FIXTURE(name, ...)                                                                                        \
    EditFixture name {__VA_ARGS__};                                                                                    \
    QVERIFY(name.shown)

// Every signal of a delegate, in the order emitted.
void recordDelegate(TableDelegate& delegate, QStringList& log)
{
    // The log is captured by reference and the connections name no receiver, so they last as long
    // as the delegate. The log must be alive whenever the delegate emits.
    QObject::connect(&delegate, &TableDelegate::stopEditingSignal, [&log] { log << "stop"; });
    QObject::connect(&delegate, &TableDelegate::nextColumnWithColumnResetSignal, [&log] { log << "next column"; });
    QObject::connect(&delegate, &TableDelegate::previousColumnWithColumnResetSignal,
                     [&log] { log << "previous column"; });
    QObject::connect(&delegate, &TableDelegate::nextRowWithColumnResetSignal, [&log] { log << "next row"; });
}

} // namespace

void TestEditing::cleanup()
{
    // Qt Test calls this after each test function and each data row, also after a failed one. The
    // answerers capture locals of their test by reference, so one left in place would point at
    // variables that are gone.
    MsgBox::setAnswerer({});
}

// ---- QuickEdit ------------------------------------------------------------------------

void TestEditing::quickEditKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // Qt Test checks the type of each streamed value against its column. That is why the rows cast
    // the key and modifier enums to int and write the native key as 0u or 229u.
    QTest::addColumn<quint32>("native_key");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("text_after");

    QTest::newRow("letter types") << int(Qt::Key_A) << int(Qt::NoModifier) << 0u << true << "abca";
    // The same key as in the row above with another native key. The editor accepts the event but
    // inserts nothing, so the text stays abc instead of becoming abca.
    QTest::newRow("input-method key is swallowed") << int(Qt::Key_A) << int(Qt::NoModifier) << 229u << true << "abc";
    // From here on accepted is false: the editor leaves these keys to others. Qt offers an ignored
    // key event to the parent widget next.
    QTest::newRow("Return goes on") << int(Qt::Key_Return) << int(Qt::NoModifier) << 0u << false << "abc";
    QTest::newRow("keypad Enter goes on") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 0u << false << "abc";
    QTest::newRow("Up goes on") << int(Qt::Key_Up) << int(Qt::ShiftModifier) << 0u << false << "abc";
    QTest::newRow("Down goes on") << int(Qt::Key_Down) << int(Qt::NoModifier) << 0u << false << "abc";
}

void TestEditing::quickEditKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(quint32, native_key);
    QFETCH(bool, accepted);
    QFETCH(QString, text_after);

    QuickEdit editor;
    editor.setText(QStringLiteral("abc"));
    // Only the letter rows carry text. A line edit inserts the text of the event and not its key
    // code, so without it the first row could not turn abc into abca.
    const QString text = key == Qt::Key_A ? QStringLiteral("a") : QString();
    QCOMPARE(sendKey(&editor, key, Qt::KeyboardModifiers(modifiers), text, native_key), accepted);
    QCOMPARE(editor.text(), text_after);
}

void TestEditing::quickEditTypingFlagAndClose()
{
    QuickEdit editor;
    QSignalSpy typing(&editor, &QuickEdit::unicodeTypingSignal);
    // Sends a press without its release. The press sets the typing flag and the release clears it,
    // each with one signal, so the spy holds true at index 0 and false at index 1.
    sendKey(&editor, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    QVERIFY(editor.isTyping());
    QCOMPARE(typing.count(), 1);
    QCOMPARE(typing.at(0).at(0).toBool(), true);

    // A close between a key's press and its release is refused.
    QCloseEvent refused;
    // A QCloseEvent starts out accepted, so finding it not accepted afterwards shows that the
    // editor itself ignored it. The same event after the release keeps its accepted state.
    QCoreApplication::sendEvent(&editor, &refused);
    QVERIFY(!refused.isAccepted());

    sendKey(&editor, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"), 0, QEvent::KeyRelease);
    QVERIFY(!editor.isTyping());
    QCOMPARE(typing.count(), 2);
    QCOMPARE(typing.at(1).at(0).toBool(), false);
    QCloseEvent allowed;
    QCoreApplication::sendEvent(&editor, &allowed);
    QVERIFY(allowed.isAccepted());
}

void TestEditing::quickEditFocusInPutsCursorAtEnd()
{
    QuickEdit editor;
    editor.setText(QStringLiteral("hello"));

    // Keeping the selection leaves the text selected.
    editor.setKeepSelection(true);
    editor.selectAll();
    // The editor is never shown and so gets no real focus; the events are sent by hand. sendEvent
    // delivers at once, so the result can be checked on the next line.
    QFocusEvent kept(QEvent::FocusIn, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(&editor, &kept);
    QCOMPARE(editor.selectedText(), QStringLiteral("hello"));

    editor.setKeepSelection(false);
    editor.setCursorPosition(1);
    // Gives the focus event a selection to clear. Afterwards nothing is selected and the cursor
    // stands at 5, the length of hello.
    editor.selectAll();
    QFocusEvent moved(QEvent::FocusIn, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(&editor, &moved);
    QVERIFY(!editor.hasSelectedText());
    QCOMPARE(editor.cursorPosition(), 5);
    QVERIFY(!editor.isTyping());

    // After a right-click the focus coming back leaves the cursor alone.
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&editor, &right);
    // Set after the press, so that 2 is the position the focus event finds. Without the remembered
    // right-click the cursor would jump to 5, as in the step before.
    editor.setCursorPosition(2);
    QFocusEvent back(QEvent::FocusIn, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(&editor, &back);
    QCOMPARE(editor.cursorPosition(), 2);
}

void TestEditing::quickEditComposition()
{
    QuickEdit editor;
    editor.setText(QStringLiteral("ab"));
    editor.setCursorPosition(1);
    QSignalSpy edited(&editor, &QLineEdit::textEdited);

    // The composed text is not part of text() yet, which is still ab with the cursor at 1. The
    // editor puts xy in at the cursor itself and reports axyb, so that whoever listens to
    // textEdited can show the unfinished composition too.
    QInputMethodEvent composing(QStringLiteral("xy"), {});
    QCoreApplication::sendEvent(&editor, &composing);
    QCOMPARE(edited.count(), 1);
    QCOMPARE(edited.last().at(0).toString(), QStringLiteral("axyb"));

    // Cancelled: the table goes back to the editor's own text.
    QInputMethodEvent cancelled;
    // An event with neither composed nor committed text ends the composition. The listeners last
    // heard axyb, so the editor must report ab once more or they would keep the abandoned text.
    QCoreApplication::sendEvent(&editor, &cancelled);
    QCOMPARE(edited.count(), 2);
    QCOMPARE(edited.last().at(0).toString(), QStringLiteral("ab"));

    // Without a composition before, an empty event reports nothing.
    QInputMethodEvent nothing;
    QCoreApplication::sendEvent(&editor, &nothing);
    QCOMPARE(edited.count(), 2);
}

void TestEditing::quickEditColors()
{
    QuickEdit editor;
    editor.setEditorColors(QColor(10, 20, 30), QColor(Qt::white));
    // The first color is the background, the second the text. The components 10, 20 and 30 are 0a,
    // 14 and 1e in hexadecimal. The string is compared whole, line breaks included.
    QCOMPARE(editor.styleSheet(), QStringLiteral("QLineEdit {background: #0a141e;\ncolor: #ffffff;}\n"));
}

// ---- TableDelegate --------------------------------------------------------------------

void TestEditing::delegateKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QStringList>("signals_emitted");
    QTest::addColumn<bool>("consumed");

    // In the rows with two signals stop comes first: the edit has to be over before the selection
    // moves. The log is compared as a list, so the reverse order would fail.
    QTest::newRow("Tab") << int(Qt::Key_Tab) << int(Qt::NoModifier) << QStringList {"stop", "next column"} << true;
    QTest::newRow("Backtab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier)
                             << QStringList {"stop", "previous column"} << true;
    // Shift makes no difference to the keypad Enter, while Return with Shift, further down, is not
    // taken by the delegate's own handling.
    QTest::newRow("keypad Enter with Shift") << int(Qt::Key_Enter) << int(Qt::KeypadModifier | Qt::ShiftModifier)
                                             << QStringList {"stop", "next row"} << true;
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << QStringList {"stop", "next row"} << true;
    QTest::newRow("Escape commits") << int(Qt::Key_Escape) << int(Qt::NoModifier) << QStringList {"stop"} << true;
    // No signal of the delegate's own and the key is not consumed. What ends the edit then is the
    // standard delegate handling, which returnWithModifierEndsThroughDelegate follows in a full
    // view.
    QTest::newRow("Return with Shift") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << QStringList {} << false;
    QTest::newRow("Tab with Ctrl") << int(Qt::Key_Tab) << int(Qt::ControlModifier) << QStringList {} << false;
    QTest::newRow("letter") << int(Qt::Key_A) << int(Qt::NoModifier) << QStringList {} << false;
}

void TestEditing::delegateKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QStringList, signals_emitted);
    QFETCH(bool, consumed);

    TableDelegate delegate;
    QStringList log;
    recordDelegate(delegate, log);
    QuickEdit editor;
    editor.setText(QStringLiteral("kept"));
    // Installed by hand because no view opened this editor. An event filter sees the event before
    // its target does and can keep it from arriving.
    editor.installEventFilter(&delegate);

    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers),
                    key == Qt::Key_A ? QStringLiteral("a") : QString());
    QCoreApplication::sendEvent(&editor, &press);
    QCOMPARE(log, signals_emitted);
    // A consumed key never reaches the line edit.
    QCOMPARE(editor.text() == QStringLiteral("kept"), consumed || key != Qt::Key_A);
}

void TestEditing::delegateEditorFont_data()
{
    QTest::addColumn<bool>("highlight_rows");
    QTest::addColumn<bool>("highlight_cols");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<bool>("bold");

    // With two header rows and one header column set in the test, row 1 is the last header row and
    // row 2 the first one below. This row and the next pin that boundary.
    QTest::newRow("header row highlighted") << true << false << 1 << 4 << true;
    QTest::newRow("below the header rows") << true << false << 2 << 0 << false;
    QTest::newRow("header row not highlighted") << false << false << 0 << 0 << false;
    QTest::newRow("header column highlighted") << false << true << 9 << 0 << true;
    // Column 0 is a header column, but only the rows are highlighted, and row 9 is no header row.
    // Each highlight flag counts for its own kind of header alone.
    QTest::newRow("header column, rows highlighted only") << true << false << 9 << 0 << false;
}

void TestEditing::delegateEditorFont()
{
    QFETCH(bool, highlight_rows);
    QFETCH(bool, highlight_cols);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(bool, bold);

    auto model = FilledModel::grid(12, 6);
    TableDelegate delegate;
    QFont font(QStringLiteral("Sans"));
    font.setPixelSize(10);
    delegate.setFont(font);
    // The font arrives with 10 pixels and the text size is 17. An editor font of 17 pixels shows
    // that the text size wins over the size within the font.
    delegate.setTextSize(17);
    delegate.setNumHeaderRows(2);
    delegate.setNumHeaderCols(1);
    delegate.setHighlightHeaderRows(highlight_rows);
    delegate.setHighlightHeaderCols(highlight_cols);
    delegate.setKeepSelection(false);
    QSignalSpy created(&delegate, &TableDelegate::editorCreatedSignal);

    QWidget parent;
    QStyleOptionViewItem option;
    option.rect = QRect(5, 6, 70, 20);
    // The caller owns the editor here, although it also has a parent. Declared after the parent,
    // it is destroyed first and takes itself off the parent's children; in the other order the
    // parent would delete it and the pointer would delete it again.
    std::unique_ptr<QWidget> made(delegate.createEditor(&parent, option, model->index(row, col)));
    auto* editor = qobject_cast<QuickEdit*>(made.get());
    QVERIFY(editor);
    QCOMPARE(created.count(), 1);
    QCOMPARE(created.at(0).at(0).value<QWidget*>(), made.get());
    QCOMPARE(editor->font().bold(), bold);
    QCOMPARE(editor->font().pixelSize(), 17);
    QCOMPARE(editor->geometry(), option.rect);
    QVERIFY(!editor->getKeepSelection());
}

void TestEditing::delegateFillsEditor()
{
    auto model = FilledModel::grid(3, 3);
    TableDelegate delegate;
    QuickEdit editor;
    QSignalSpy echoed(&delegate, &TableDelegate::textEditedSignal);

    // Filling the editor also reports its text once through textEditedSignal, hence the count of
    // 1.
    delegate.setEditorData(&editor, model->index(1, 2));
    QCOMPARE(editor.text(), QStringLiteral("r1c2"));
    QCOMPARE(echoed.count(), 1);

    // With the echo suppressed the second filling is not reported and the count stays at 1. The
    // blank start is a separate switch: it leaves the editor empty although the cell holds r1c2.
    delegate.setEchoSuppressed(true);
    delegate.setBlankStart(true);
    delegate.setEditorData(&editor, model->index(1, 2));
    QCOMPARE(editor.text(), QString());
    QCOMPARE(echoed.count(), 1);
    // Blank start is used up by one editor.
    QVERIFY(!delegate.isBlankStart());
    delegate.setEditorData(&editor, model->index(1, 2));
    QCOMPARE(editor.text(), QStringLiteral("r1c2"));

    // setModelData writes nothing: the view's command does.
    editor.setText(QStringLiteral("other"));
    delegate.setModelData(&editor, model.get(), model->index(1, 2));
    QCOMPARE(model->index(1, 2).data().toString(), QStringLiteral("r1c2"));
}

// ---- The view's edit flow -----------------------------------------------------------

void TestEditing::typingIntoSelectedCellsIsOneUndoStep()
{
    EDIT_FIXTURE(f);
    f.select(QStringLiteral("c1.1* c2.1 c3.1"));

    // The first key goes to the view and opens the editor; the later ones go to the editor. The
    // key's text replaces the cell's text, so the editor holds x and not r1c1x.
    QTest::keyClick(f.view.get(), Qt::Key_X);
    QVERIFY(f.editor);
    QVERIFY(f.editing());
    QVERIFY(f.view->isEditInProgress());
    QCOMPARE(f.editor->text(), QStringLiteral("x"));
    QTest::keyClicks(f.editor, QStringLiteral("yz"));

    // Shown live in every selected cell, the main cell under the editor.
    QCOMPARE(f.text(2, 1), QStringLiteral("xyz"));
    QCOMPARE(f.text(3, 1), QStringLiteral("xyz"));
    // The preview changes the model without a command. Only the end of the edit pushes one, for
    // all three cells together.
    QCOMPARE(f.stack()->count(), 0);

    QTest::keyClick(f.editor, Qt::Key_Return);
    QVERIFY(!f.editing());
    QVERIFY(!f.view->isEditInProgress());
    QCOMPARE(f.stack()->count(), 1);
    for (int row = 1; row <= 3; ++row)
        QCOMPARE(f.text(row, 1), QStringLiteral("xyz"));

    // By now the model had held xyz in these cells before the command was made. Getting r1c1 to
    // r3c1 back means the command carries the texts from before the preview and not those it found
    // at the end.
    f.view->undo();
    for (int row = 1; row <= 3; ++row)
        QCOMPARE(f.text(row, 1), QStringLiteral("r%1c1").arg(row));
    f.view->redo();
    for (int row = 1; row <= 3; ++row)
        QCOMPARE(f.text(row, 1), QStringLiteral("xyz"));
}

void TestEditing::typingBackToOldTextMakesNoCommand()
{
    EDIT_FIXTURE(f);
    f.select(QStringLiteral("c2.2*"));
    // A command's start keeps the text, with the cursor after it.
    f.view->startEditing(false);
    QVERIFY(f.editor);
    QCOMPARE(f.editor->text(), QStringLiteral("r2c2"));
    QTest::keyClicks(f.editor, QStringLiteral("q"));
    QCOMPARE(f.editor->text(), QStringLiteral("r2c2q"));
    QTest::keyClick(f.editor, Qt::Key_Backspace);
    QCOMPARE(f.editor->text(), QStringLiteral("r2c2"));

    // The edit has ended by the time the selection moves.
    int moves = 0;
    bool editing_at_move = true;
    // editing_at_move starts as true, so a handler that never runs cannot pass the check; it turns
    // false only if both the context bit and the view's own state are cleared when the move is
    // asked for.
    connect(f.view->getItemDelegate(), &TableDelegate::nextColumnWithColumnResetSignal, this, [&] {
        ++moves;
        editing_at_move = f.editing() || f.view->isEditInProgress();
    });
    QTest::keyClick(f.editor, Qt::Key_Tab);
    QCOMPARE(moves, 1);
    QVERIFY(!editing_at_move);
    QVERIFY(!f.editing());
    // Something was typed, but the final text r2c2 equals the old one. The comparison is between
    // the texts at the start and the end, not a matter of whether keys were pressed.
    QCOMPARE(f.stack()->count(), 0);
    QCOMPARE(f.text(2, 2), QStringLiteral("r2c2"));

    // Nothing typed at all: no command either.
    f.view->startEditing(false);
    QVERIFY(f.editor);
    f.view->stopEditing(true);
    QCOMPARE(f.stack()->count(), 0);
    QVERIFY(!f.editing());
}

void TestEditing::escapeCommitsWithoutMoving()
{
    EDIT_FIXTURE(f);
    f.select(QStringLiteral("c4.3*"));
    QTest::keyClick(f.view.get(), Qt::Key_Q);
    QVERIFY(f.editor);
    QPointer<QuickEdit> editor = f.editor;
    QTest::keyClick(f.editor, Qt::Key_Escape);

    QVERIFY(!f.editing());
    QCOMPARE(f.stack()->count(), 1);
    QCOMPARE(f.text(4, 3), QStringLiteral("q"));
    QCOMPARE(f.model->mainCell.row, 4);
    QCOMPARE(f.model->mainCell.col, 3);
    // The end of the edit is checked at once, the editor's deletion is polled: it happens later,
    // in the event loop. The local QPointer follows this one editor, whatever the fixture's
    // pointer is set to.
    QTRY_VERIFY(!editor);
}

void TestEditing::returnWithModifierEndsThroughDelegate()
{
    EDIT_FIXTURE(f);
    f.select(QStringLiteral("c1.0*"));
    QTest::keyClick(f.view.get(), Qt::Key_W);
    QVERIFY(f.editor);
    QSignalSpy closed(f.view->getItemDelegate(), &QAbstractItemDelegate::closeEditor);
    QTest::keyClick(f.editor, Qt::Key_Return, Qt::ShiftModifier);
    // The standard handling closes the editor a moment later.
    QVERIFY(closed.count() > 0 || closed.wait(2000));
    QVERIFY(!f.editing());
    QVERIFY(!f.view->isEditInProgress());
    QCOMPARE(f.stack()->count(), 1);
    QCOMPARE(f.text(1, 0), QStringLiteral("w"));
    QCOMPARE(f.model->mainCell.row, 1);
}

void TestEditing::commandStartReducesSelection()
{
    EDIT_FIXTURE(f);
    // The main cell is the start 1.1 plus the offset 1.0, so row 2, column 1.
    f.select(QStringLiteral("t1.1-3.2*1.0"));
    QCOMPARE(f.model->mainCell.row, 2);
    // A start without a key narrows the selection to the main cell, so the n typed below reaches
    // row 2, column 1 but not row 1. A key typed into the view, by contrast, edits the whole
    // selection.
    f.view->startEditing(true);
    QVERIFY(f.editor);
    QVERIFY(f.model->isCellSelected(2, 1));
    QVERIFY(!f.model->isCellSelected(1, 1));
    QVERIFY(!f.model->isCellSelected(3, 2));
    // A blank start keeps the text selected, so that typing replaces it.
    QCOMPARE(f.editor->selectedText(), QStringLiteral("r2c1"));
    QTest::keyClicks(f.editor, QStringLiteral("n"));
    f.view->stopEditing(true);
    QCOMPARE(f.text(2, 1), QStringLiteral("n"));
    QCOMPARE(f.text(1, 1), QStringLiteral("r1c1"));
}

void TestEditing::readOnlyStartsNothing()
{
    EDIT_FIXTURE(f);
    // Set directly, before the spy exists, so the spy counts only what the two attempts would
    // announce. Both ways in are tried: the start call and a typed key.
    f.view->setContext(f.view->getContext() | Context::READ_ONLY);
    QSignalSpy added(f.view.get(), &AbstractTableView::addContextSignal);
    f.view->startEditing(false);
    QTest::keyClick(f.view.get(), Qt::Key_A);
    QVERIFY(!f.editor);
    QVERIFY(!f.editing());
    QCOMPARE(added.count(), 0);
    QCOMPARE(f.text(0, 0), QStringLiteral("r0c0"));
}

void TestEditing::largeCellBoundary_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("cell_editor");
    QTest::addColumn<bool>("pane");

    // 32,767 characters is the default maximum length of a QLineEdit, which cuts off anything
    // longer. One character more could not be shown whole in the cell, and committing the cut text
    // would lose the rest, so 32,768 is the first length that needs the pane.
    QTest::newRow("32,767 opens in the cell") << 32767 << QString() << false << true << false;
    QTest::newRow("32,768, pane declined") << 32768 << QStringLiteral("Do&n't Open") << true << false << false;
    // An empty answer makes the answerer return no button at all, as when the box is closed. It
    // must end like a refusal: no editor, no pane and no edit running.
    QTest::newRow("32,768, box closed") << 32768 << QString() << true << false << false;
    QTest::newRow("32,768, pane opened") << 32768 << QStringLiteral("&Open") << true << false << true;
}

void TestEditing::largeCellBoundary()
{
    QFETCH(int, length);
    QFETCH(QString, answer);
    QFETCH(bool, asked);
    QFETCH(bool, cell_editor);
    QFETCH(bool, pane);

    EDIT_FIXTURE(f);
    const QString long_text(length, QLatin1Char('L'));
    f.setText(1, 1, long_text);
    f.select(QStringLiteral("c1.1*"));

    QString question;
    QStringList buttons;
    bool was_asked = false;
    // Runs inside startEditing below, so what it collects is complete once that call returns.
    // was_asked keeps a box that never appeared apart from one with an empty text.
    MsgBox::setAnswerer([&](MsgBox& box) -> QAbstractButton* {
        was_asked = true;
        question = box.text();
        for (QAbstractButton* button : box.buttons())
            buttons << button->text();
        return answer.isEmpty() ? nullptr : box.buttonWithText(answer);
    });
    QSignalSpy show_pane(f.view.get(), &TableView::showEditorPaneSignal);
    // The signal has a second form that takes a key event, so its address is ambiguous unless the
    // overload is named.
    QSignalSpy off_cell(f.view.get(), qOverload<bool, bool>(&TableView::startOffCellEditSignal));

    f.view->startEditing(false);

    QCOMPARE(was_asked, asked);
    if (asked) {
        QCOMPARE(question,
                 QStringLiteral("This is a large cell which can only be edited in the editor pane.\n"
                                "Would you like to open the editor pane?"));
        QVERIFY(buttons.contains(QStringLiteral("&Open")));
        QVERIFY(buttons.contains(QStringLiteral("Do&n't Open")));
    }
    QCOMPARE(bool(f.editor), cell_editor);
    if (cell_editor)
        QCOMPARE(f.editor->text().size(), length);
    QCOMPARE(show_pane.count(), pane ? 1 : 0);
    QCOMPARE(off_cell.count(), pane ? 1 : 0);
    QCOMPARE(f.view->isLargeCellEdit(), pane);
    // An edit runs if either the cell editor or the pane took it. When the question was declined
    // both are false, and the view must not keep the editing bit.
    QCOMPARE(f.editing(), cell_editor || pane);
    if (pane) {
        QCOMPARE(show_pane.at(0).at(0).toBool(), true);
        QCOMPARE(show_pane.at(0).at(1).toBool(), false);
        // The pane puts its cursor at the start of a large cell.
        QCOMPARE(off_cell.at(0).at(1).toBool(), false);
    }
}

void TestEditing::largeCellQuestionIsNotAskedTwice()
{
    EDIT_FIXTURE(f);
    f.setText(0, 0, QString(32768, QLatin1Char('L')));
    f.select(QStringLiteral("c0.0*"));
    int questions = 0;
    bool second_refused = false;
    MsgBox::setAnswerer([&](MsgBox& box) -> QAbstractButton* {
        ++questions;
        // A second start while the question is open is refused silently.
        bool use_pane = false;
        // Returns whether the edit may go on. While the first question is open it must be refused
        // without a box, since a second box would call this answerer again, which would start once
        // more, and so on. The counter must therefore stay at 1.
        second_refused = !f.view->resolveEditPathForLargeMainCell(use_pane);
        f.view->startEditing(false);
        return box.buttonWithText(QStringLiteral("Do&n't Open"));
    });
    f.view->startEditing(false);
    QCOMPARE(questions, 1);
    QVERIFY(second_refused);
    QVERIFY(!f.editing());
    QVERIFY(!f.editor);

    // With the pane in use nothing is asked.
    f.view->setContext(f.view->getContext() | Context::EDITOR_PANE);
    QSignalSpy off_cell(f.view.get(), qOverload<bool, bool>(&TableView::startOffCellEditSignal));
    f.view->startEditing(false);
    QCOMPARE(questions, 1);
    QCOMPARE(off_cell.count(), 1);
    QVERIFY(f.view->isLargeCellEdit());
}

void TestEditing::typingOnLargeCellStartsBlank()
{
    EDIT_FIXTURE(f);
    const QString long_text(40000, QLatin1Char('L'));
    f.setText(1, 1, long_text);
    f.select(QStringLiteral("c1.1*"));
    bool asked = false;
    MsgBox::setAnswerer([&](MsgBox&) -> QAbstractButton* {
        asked = true;
        return nullptr;
    });

    // A typed key replaces the old text, so the 40,000 characters never have to fit into the line
    // edit and there is nothing to ask. The undo below must still bring all of them back.
    QTest::keyClick(f.view.get(), Qt::Key_K);
    QVERIFY(!asked);
    QVERIFY(f.editor);
    QCOMPARE(f.editor->text(), QStringLiteral("k"));
    QTest::keyClick(f.editor, Qt::Key_Return);
    QCOMPARE(f.text(1, 1), QStringLiteral("k"));
    QCOMPARE(f.stack()->count(), 1);
    f.view->undo();
    QCOMPARE(f.text(1, 1), long_text);

    // The next editor of the same delegate starts with the cell's text.
    f.select(QStringLiteral("c2.1*"));
    f.view->startEditing(false);
    QVERIFY(f.editor);
    QCOMPARE(f.editor->text(), QStringLiteral("r2c1"));
    f.view->stopEditing(true);
}

void TestEditing::editorPaneTakesTheEdit()
{
    EDIT_FIXTURE(f);
    f.view->setContext(f.view->getContext() | Context::EDITOR_PANE);
    f.select(QStringLiteral("c3.2*"));
    // The two flags are a blank start and the cursor at the end. Both are false here: the cell's
    // text is kept, and the pane is not told to move its cursor.
    QSignalSpy off_cell(f.view.get(), qOverload<bool, bool>(&TableView::startOffCellEditSignal));
    QSignalSpy length(f.view.get(), &TableView::mainCellLengthChangedSignal);

    // The pane calls this when it takes the focus.
    f.view->startEditing(false, false);
    QCOMPARE(off_cell.count(), 1);
    QCOMPARE(off_cell.at(0).at(0).toBool(), false);
    QCOMPARE(off_cell.at(0).at(1).toBool(), false);
    QVERIFY(!f.editor);
    QVERIFY(f.editing());

    // The pane's text reaches every edited cell, the main cell included.
    f.view->onCellTextEdited(QStringLiteral("from pane"));
    QCOMPARE(length.count(), 1);
    // The length of "from pane": four letters, a space and four letters.
    QCOMPARE(length.at(0).at(0).toInt(), 9);
    QCOMPARE(f.text(3, 2), QStringLiteral("from pane"));
    QCOMPARE(f.stack()->count(), 0);

    f.view->stopEditing(true);
    QVERIFY(!f.editing());
    QCOMPARE(f.stack()->count(), 1);
    f.view->undo();
    QCOMPARE(f.text(3, 2), QStringLiteral("r3c2"));
}

void TestEditing::editorPaneTakesTypedKey()
{
    EDIT_FIXTURE(f);
    f.view->setContext(f.view->getContext() | Context::EDITOR_PANE);
    f.select(QStringLiteral("c0.1* c0.2"));
    QSignalSpy off_cell_key(f.view.get(), qOverload<bool, QKeyEvent*>(&TableView::startOffCellEditSignal));

    QTest::keyClick(f.view.get(), Qt::Key_P);
    // Only the flag is read from this signal. The spy stores the QKeyEvent pointer and not the
    // event, which is gone once keyClick has returned.
    QCOMPARE(off_cell_key.count(), 1);
    QCOMPARE(off_cell_key.at(0).at(0).toBool(), true);
    QVERIFY(!f.editor);
    // The key's text is the new text of both cells at once.
    QCOMPARE(f.text(0, 1), QStringLiteral("p"));
    QCOMPARE(f.text(0, 2), QStringLiteral("p"));
    f.view->stopEditing(true);
    QCOMPARE(f.stack()->count(), 1);
}

void TestEditing::frozenHeaderEditUsesStripDelegate()
{
    EDIT_FIXTURE(f);
    // Rows 0 and 1 become header rows and are frozen, so the strip shows them and an edit of row 1
    // has to open there.
    f.view->setNumberOfHeaderRows(2, false);
    f.view->setHighlightHeaderRows(true, false);
    f.view->setFreezeHeaderRows(true, false);
    FrozenTableView* strip = f.view->getHorizontalFrozenTable();
    QVERIFY(strip->isVisible());
    QPointer<QuickEdit> strip_editor;
    // The strip has a delegate of its own, so its editors are announced separately from those of
    // the fixture.
    connect(qobject_cast<TableDelegate*>(strip->itemDelegate()), &TableDelegate::editorCreatedSignal, this,
            [&](QWidget* made) { strip_editor = qobject_cast<QuickEdit*>(made); });
    f.select(QStringLiteral("c1.2*"));

    f.view->startEditing(false);
    QVERIFY(strip_editor);
    QVERIFY(!f.editor);
    // QCOMPARE needs both sides to have the same type, hence the cast to the base class.
    QCOMPARE(f.view->getCurrentlyEditedView(), static_cast<AbstractTableView*>(strip));
    QCOMPARE(strip_editor->parentWidget(), strip->viewport());
    QVERIFY(strip_editor->font().bold());
    QTest::keyClicks(strip_editor, QStringLiteral("!"));
    f.view->stopEditing(true);
    // Waits for the strip's editor to be deleted, so the next start begins without a leftover.
    QTRY_VERIFY(!strip_editor);
    QCOMPARE(f.text(1, 2), QStringLiteral("r1c2!"));
    QCOMPARE(f.stack()->count(), 1);

    // Below the header rows the main view edits, in the normal weight.
    f.select(QStringLiteral("c5.2*"));
    f.view->startEditing(false);
    QVERIFY(f.editor);
    QVERIFY(!f.editor->font().bold());
    f.view->stopEditing(true);

    // A main cell in both the header rows and columns is the corner's.
    f.view->setNumberOfHeaderColumns(1, false);
    f.view->setFreezeHeaderColumns(true, false);
    FrozenTableView* corner = f.view->getCornerFrozenTable();
    QPointer<QWidget> corner_editor;
    connect(qobject_cast<TableDelegate*>(corner->itemDelegate()), &TableDelegate::editorCreatedSignal, this,
            [&](QWidget* made) { corner_editor = made; });
    // Row 0 is a header row and column 0 a header column. Both strips could claim such a cell, but
    // the editor must sit in the corner's viewport, the view that lies on top there.
    f.select(QStringLiteral("c0.0*"));
    f.view->startEditing(false);
    QVERIFY(corner_editor);
    QCOMPARE(corner_editor->parentWidget(), corner->viewport());
    f.view->stopEditing(true);
    QVERIFY(!f.editing());
}

void TestEditing::reopenWithAutoFitKeepsTextAndCursor()
{
    EDIT_FIXTURE(f, 10, 6, QSize(400, 300));
    f.view->setAutoFitColWidth(true, false);
    // A narrow start, so that the text soon outgrows the column and auto-fit has to widen it
    // during the edit.
    f.view->setColumnWidth(1, 60);
    f.select(QStringLiteral("c1.1*"));
    f.view->startEditing(false);
    QVERIFY(f.editor);
    QPointer<QuickEdit> first = f.editor;
    f.editor->setCursorPosition(2);
    // Typing in the middle widens the column past the viewport's right edge.
    const QString typed(50, QLatin1Char('w'));
    for (int i = 0; i < typed.size(); ++i) {
        // Checked before each key because widening the column can replace the editor in the middle
        // of the typing. The next key has to go to the editor that is open now.
        QVERIFY(f.editor);
        QTest::keyClick(f.editor, Qt::Key_W);
    }

    QVERIFY(f.editor);
    // The first editor must be gone, which proves that a reopening took place and that the checks
    // below are about a later editor.
    QTRY_VERIFY(!first);
    QCOMPARE(f.editor->text(), QStringLiteral("r1") + typed + QStringLiteral("c1"));
    // The cursor started between r1 and c1, at 2, and moved on with the 50 typed letters to 52.
    // Had a new editor put it at the end, the later letters would have landed after c1.
    QCOMPARE(f.editor->cursorPosition(), 2 + int(typed.size()));
    QVERIFY(f.view->columnWidth(1) > 60);
    QVERIFY(f.editing());

    QTest::keyClick(f.editor, Qt::Key_Return);
    QVERIFY(!f.editing());
    // Reopening the editor is not an end of the edit: however many editors were used, there is one
    // command.
    QCOMPARE(f.stack()->count(), 1);
    QCOMPARE(f.text(1, 1), QStringLiteral("r1") + typed + QStringLiteral("c1"));
}

void TestEditing::wholeColumnPreviewsOnlyVisibleCells()
{
    int const rows = 3000;
    EDIT_FIXTURE(f, rows, 4);
    // Selects the whole of column 1 with the main cell five rows down, which is still on screen.
    f.select(QStringLiteral("k0.1*5"));
    QCOMPARE(f.model->mainCell.row, 5);
    QSignalSpy changed(f.model, &QAbstractItemModel::dataChanged);

    QTest::keyClick(f.view.get(), Qt::Key_V);
    QVERIFY(f.editor);
    QTest::keyClicks(f.editor, QStringLiteral("al"));
    // Each keystroke writes the cells on screen, not the column.
    int const shown_rows = f.view->rowAt(f.view->viewport()->height() - 1) + 1;
    QVERIFY(shown_rows > 5 && shown_rows < 100);
    // Three keys, v, a and l, with at most one change signal per visible row each. With 20 rows on
    // screen that allows 60, where writing the column each time would take 9,000.
    QVERIFY2(changed.count() <= 3 * shown_rows, qPrintable(QString::number(changed.count())));
    QCOMPARE(f.text(0, 1), QStringLiteral("val"));
    QCOMPARE(f.text(rows - 1, 1), QStringLiteral("r%1c1").arg(rows - 1));
    QCOMPARE(f.stack()->count(), 0);

    // The commit writes the whole column once, as one command.
    QTest::keyClick(f.editor, Qt::Key_Return);
    QCOMPARE(f.stack()->count(), 1);
    // Rows 0 and 5 were previewed on screen, 1500 and 2999 were never touched before the commit.
    // Both kinds must be written, and both restored by undo.
    for (int row : {0, 5, 1500, rows - 1})
        QCOMPARE(f.text(row, 1), QStringLiteral("val"));
    QCOMPARE(f.text(1500, 2), QStringLiteral("r1500c2"));

    f.view->undo();
    for (int row : {0, 5, 1500, rows - 1})
        QCOMPARE(f.text(row, 1), QStringLiteral("r%1c1").arg(row));
    // The raw row count shows that neither the edit of a full column nor its undo added or removed
    // rows.
    QCOMPARE(f.model->rowCountRaw(), rows);
}

void TestEditing::unchangedWholeColumnRestoresPreview()
{
    EDIT_FIXTURE(f, 400, 3);
    // A column whose cells all hold the same text.
    for (int row = 0; row < 400; ++row)
        f.setText(row, 0, QStringLiteral("same"));
    // The main cell is row 12, far enough down to stay visible after the scrolling below.
    f.select(QStringLiteral("k0.0*12"));

    QTest::keyClick(f.view.get(), Qt::Key_S);
    QVERIFY(f.editor);
    QCOMPARE(f.text(3, 0), QStringLiteral("s"));
    // Row 3 was written while on screen and then scrolls away; the main
    // cell stays in view.
    f.view->verticalScrollBar()->setValue(f.view->rowViewportPosition(8) + f.view->verticalScrollBar()->value());
    // The scroll value was set to row 8's distance from the top of the table, so row 8 now heads
    // the viewport and row 3 lies above it, out of reach of the preview.
    QVERIFY(f.view->rowViewportPosition(3) < 0);
    QTest::keyClicks(f.editor, QStringLiteral("ame"));
    QVERIFY(f.editing());
    QTest::keyClick(f.editor, Qt::Key_Return);

    // The final text equals the old one, so no command is made. Row 3 had still shown s, because
    // the last keys wrote only visible cells; ending the edit must put back every cell the preview
    // touched, not just those on screen.
    QCOMPARE(f.stack()->count(), 0);
    for (int row : {3, 12, 200, 399})
        QCOMPARE(f.text(row, 0), QStringLiteral("same"));
}

void TestEditing::stopWithoutCommandLeavesTableUnchanged()
{
    EDIT_FIXTURE(f);
    f.select(QStringLiteral("c1.1* c2.1"));
    QTest::keyClick(f.view.get(), Qt::Key_D);
    QVERIFY(f.editor);
    QCOMPARE(f.text(2, 1), QStringLiteral("d"));
    // No command records such an end, so the typed text must not stay.
    f.view->stopEditing(false);
    // The argument decides what becomes of the preview: with true the d would stay in both cells
    // as one command, with false both get their old texts back.
    QVERIFY(!f.editing());
    QCOMPARE(f.stack()->count(), 0);
    QCOMPARE(f.text(1, 1), QStringLiteral("r1c1"));
    QCOMPARE(f.text(2, 1), QStringLiteral("r2c1"));
}

void TestEditing::newStartCommitsRunningEdit()
{
    EDIT_FIXTURE(f);
    f.select(QStringLiteral("c1.1* c2.1"));
    QTest::keyClick(f.view.get(), Qt::Key_E);
    QVERIFY(f.editor);
    // A start that arrives while the edit runs (from the pane taking the
    // focus, say) first ends it with its command.
    f.view->startEditing(false);
    // The e is committed by the second start. From here on a new edit runs, this time of the main
    // cell alone, since the start came without a key.
    QCOMPARE(f.stack()->count(), 1);
    QVERIFY(f.editing());
    f.view->stopEditing(true);
    // The second edit changed nothing and adds no command, so the single undo below takes back the
    // first edit in both cells.
    QCOMPARE(f.stack()->count(), 1);
    f.view->undo();
    QCOMPARE(f.text(1, 1), QStringLiteral("r1c1"));
    QCOMPARE(f.text(2, 1), QStringLiteral("r2c1"));
}

void TestEditing::excludedCellsKeepTheirText_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<int>("excluded_row");
    QTest::addColumn<int>("excluded_col");
    QTest::addColumn<int>("written_row");
    QTest::addColumn<int>("written_col");

    // The part after the slash is left out of the range: k0.1/r3 is column 1 without row 3,
    // r2.0/c3 row 2 without column 3, and the last two are blocks without a cell or a column. The
    // written cell is in each case a direct neighbor of the excluded one, so an exclusion that is
    // off by one shows up.
    QTest::newRow("column") << "k0.1/r3*1" << 3 << 1 << 4 << 1;
    QTest::newRow("row") << "r2.0/c3*1" << 2 << 3 << 2 << 4;
    QTest::newRow("block cell") << "t1.1-3.2/x2.2*0.0" << 2 << 2 << 3 << 2;
    QTest::newRow("block column") << "t1.1-3.3/c2*0.0" << 3 << 2 << 3 << 3;
}

void TestEditing::excludedCellsKeepTheirText()
{
    QFETCH(QString, selection);
    QFETCH(int, excluded_row);
    QFETCH(int, excluded_col);
    QFETCH(int, written_row);
    QFETCH(int, written_col);

    EDIT_FIXTURE(f);
    f.select(selection);
    // Makes sure the string really excludes the cell; otherwise the checks below would be about
    // the wrong thing.
    QVERIFY(!f.model->isCellSelected(excluded_row, excluded_col));
    QTest::keyClick(f.view.get(), Qt::Key_H);
    QVERIFY(f.editor);
    // Checked twice, here during the preview and again after the commit, as the two write their
    // cells at different times and both have to skip the exclusion.
    QCOMPARE(f.text(excluded_row, excluded_col), QStringLiteral("r%1c%2").arg(excluded_row).arg(excluded_col));
    QTest::keyClick(f.editor, Qt::Key_Return);
    QCOMPARE(f.stack()->count(), 1);
    QCOMPARE(f.text(written_row, written_col), QStringLiteral("h"));
    QCOMPARE(f.text(excluded_row, excluded_col), QStringLiteral("r%1c%2").arg(excluded_row).arg(excluded_col));
    // The written cell showed the text while typing; undo still knows what
    // it held before.
    f.view->undo();
    QCOMPARE(f.text(written_row, written_col), QStringLiteral("r%1c%2").arg(written_row).arg(written_col));
}

void TestEditing::lineAndBlockEditsWriteEveryCell_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QRect>("written"); // columns as x, rows as y

    // Column 1 over the full height: x 1, y 0, one wide and 20 high, in the fixture's default
    // grid.
    QTest::newRow("column") << "k0.1*3" << QRect(1, 0, 1, 20);
    QTest::newRow("row") << "r2.0*1" << QRect(0, 2, 6, 1);
    QTest::newRow("block") << "t1.1-3.2*0.0" << QRect(1, 1, 2, 3);
    // Without a second corner the block runs to the last cell. From row 17, column 4 that leaves
    // rows 17 to 19 and columns 4 to 5, so two wide and three high.
    QTest::newRow("block to the end") << "t17.4*0.0" << QRect(4, 17, 2, 3);
}

// A line or block without exclusions carries the typed text once, not per
// cell: commit, undo and redo must still write exactly its cells.
void TestEditing::lineAndBlockEditsWriteEveryCell()
{
    QFETCH(QString, selection);
    QFETCH(QRect, written);

    EDIT_FIXTURE(f);
    f.select(selection);
    // Returns the first wrong cell as "row,column: text", or an empty string if all 120 cells are
    // right, so that a failing QCOMPARE prints the place. Cells outside the rectangle must hold
    // their old text, which also catches writing too much.
    auto check = [&](bool edited) {
        for (int row = 0; row < 20; ++row) {
            for (int col = 0; col < 6; ++col) {
                const QString expected = edited && written.contains(col, row)
                    ? QStringLiteral("hi")
                    : QStringLiteral("r%1c%2").arg(row).arg(col);
                if (f.text(row, col) != expected)
                    return QStringLiteral("%1,%2: %3").arg(row).arg(col).arg(f.text(row, col));
            }
        }
        return QString();
    };
    QTest::keyClick(f.view.get(), Qt::Key_H);
    QVERIFY(f.editor);
    QTest::keyClick(f.editor, Qt::Key_I);
    QTest::keyClick(f.editor, Qt::Key_Return);
    QCOMPARE(f.stack()->count(), 1);
    QCOMPARE(check(true), QString());
    // An edit of a full line or of a block up to the last cell must not make the table grow.
    QCOMPARE(f.model->rowCountRaw(), 20);
    QCOMPARE(f.model->columnCountRaw(), 6);
    f.view->undo();
    QCOMPARE(check(false), QString());
    f.view->redo();
    QCOMPARE(check(true), QString());
}

void TestEditing::inputMethodStartOnLargeCellIsBlank()
{
    EDIT_FIXTURE(f);
    f.setText(0, 0, QString(32768, QLatin1Char('L')));
    bool asked = false;
    MsgBox::setAnswerer([&](MsgBox&) -> QAbstractButton* {
        asked = true;
        return nullptr;
    });
    // An input method's commit starts the edit with an unknown key.
    QKeyEvent start(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier);
    // The event carries no text, so the editor opens empty and waits for what the input method
    // delivers. As with a typed key, the old text is to be replaced, and the large cell raises no
    // question.
    f.view->startEditing(true, &start);
    QVERIFY(!asked);
    QVERIFY(f.editor);
    QCOMPARE(f.editor->text(), QString());
    f.editor->insert(QStringLiteral("\u3042"));
    emit f.editor->textEdited(f.editor->text());
    f.view->stopEditing(true);
    // The 32,768 letters are replaced by the one character and not extended by it.
    QCOMPARE(f.text(0, 0), QStringLiteral("\u3042"));
}

void TestEditing::itemViewEditGoesToPane()
{
    EDIT_FIXTURE(f);
    f.view->setContext(f.view->getContext() | Context::EDITOR_PANE);
    f.setText(2, 2, QString());
    f.select(QStringLiteral("c2.2*"));
    QSignalSpy off_cell(f.view.get(), qOverload<bool, bool>(&TableView::startOffCellEditSignal));
    // Enters through the item view's own edit() and not through startEditing. With the pane in use
    // this way must lead to the same signal and must not open an editor in the cell.
    f.view->edit(f.model->index(2, 2));
    QVERIFY(!f.editor);
    QCOMPARE(off_cell.count(), 1);
    // The cell is empty: a blank start, the cursor at the end.
    QCOMPARE(off_cell.at(0).at(0).toBool(), true);
    QCOMPARE(off_cell.at(0).at(1).toBool(), true);
    QVERIFY(f.editing());
    f.view->stopEditing(true);
    QVERIFY(!f.editing());
}

void TestEditing::pendingCornerScrollsUnlessFrozen_data()
{
    QTest::addColumn<bool>("frozen");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("scrolls");

    QTest::newRow("data row") << false << 150 << true;
    QTest::newRow("frozen header row") << true << 1 << false;
    // The same row as above without freezing. Being a header row is not enough to stay on screen,
    // so here the view has to scroll up to it.
    QTest::newRow("unfrozen header row") << false << 1 << true;
}

void TestEditing::pendingCornerScrollsUnlessFrozen()
{
    QFETCH(bool, frozen);
    QFETCH(int, row);
    QFETCH(bool, scrolls);

    EDIT_FIXTURE(f, 200, 4);
    QScrollBar* bar = f.view->verticalScrollBar();
    // The table is not scrolled yet, so row 100's viewport position is also its distance from the
    // top. Used as the scroll value it brings row 100 to the top, with row 1 far above and row 150
    // far below.
    bar->setValue(f.view->rowViewportPosition(100));
    int const before = bar->value();
    // Guards the test itself: at 0 the view would already show row 1, and no scrolling would prove
    // nothing.
    QVERIFY(before > 0);
    f.view->setNumberOfHeaderRows(2, false);
    f.view->setFreezeHeaderRows(frozen, false);
    // The corner is given in model rows and columns. A frozen row is visible in its strip wherever
    // the main view stands, so scrolling to it would only move the user's place.
    f.view->onNewPendingSelectionCorner(Range(row, 0, RangeIndexType::MODEL));
    QCOMPARE(bar->value() != before, scrolls);
}

// Supplies a main() that creates the application object and runs the slots. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header, so
// its meta-object code has to be compiled here.
QTEST_MAIN(TestEditing)
#include "tst_editing.moc"
