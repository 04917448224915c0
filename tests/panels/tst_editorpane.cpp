#include <memory>

#include <QtCore/QElapsedTimer>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtGui/QTextLayout>
#include <QtGui/QUndoStack>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QVBoxLayout>

#include "../view/viewtestutil.h"
#include "commands.h"
#include "editorpane.h"
#include "modeltestaccess.h"
#include "msgbox.h"
#include "paneview.h"

namespace {

// Records the editor's signals by name, in the order they come.
QStringList* recordSignals(EditorPane& pane, QObject* context)
{
    auto* names = new QStringList;
    QObject::connect(context, &QObject::destroyed, [names] { delete names; });
    QObject::connect(&pane, &EditorPane::editingFinishedSignal, context, [names] { *names << "finished"; });
    QObject::connect(&pane, &EditorPane::nextRowWithColumnResetSignal, context, [names] { *names << "nextRow"; });
    QObject::connect(&pane, &EditorPane::nextColumnWithColumnResetSignal, context, [names] { *names << "nextColumn"; });
    QObject::connect(&pane, &EditorPane::previousColumnWithColumnResetSignal, context,
                     [names] { *names << "previousColumn"; });
    QObject::connect(&pane, &EditorPane::EditorPaneFocusInSignal, context, [names] { *names << "focusIn"; });
    return names;
}

Range cellHolding(QString const& text)
{
    Range cell(0, 0, RangeIndexType::MODEL);
    cell.value = text;
    return cell;
}

int editorHeight(PaneView const& pane)
{
    return pane.splitter->sizes().value(1);
}

// A shown pane whose context follows its own add and remove signals, as the
// main window passes them back.
struct PaneFixture {
    PaneFixture()
        : pane(std::make_unique<PaneView>(commands))
    {
        PaneView* p = pane.get();
        QObject::connect(p, &PaneView::addContextSignal, p, [p](Context bit) { p->setContext(p->getContext() | bit); });
        QObject::connect(p, &PaneView::removeContextSignal, p,
                         [p](Context bit) { p->setContext(p->getContext() & ~bit); });
        pane->resize(600, 400);
        pane->show();
        pane->activateWindow();
        shown = QTest::qWaitForWindowActive(pane.get());
        timer = pane->findChild<QTimer*>(QStringLiteral("editor_pane_chunk_timer"));
    }

    QTextDocument* document() const { return pane->editor_pane->document(); }
    QString text() const { return pane->editor_pane->toPlainText(); }
    // Waits until the fill asked for last has put all of its text in.
    bool settled(int length) const
    {
        return QTest::qWaitFor([&] { return !timer->isActive() && text().size() == length; }, 5000);
    }

    Commands commands;
    std::unique_ptr<PaneView> pane;
    QTimer* timer = nullptr;
    bool shown = false;
};

#define PANE_FIXTURE(name)                                                                                             \
    PaneFixture name;                                                                                                  \
    QVERIFY(name.shown);                                                                                               \
    QVERIFY(name.timer)

// Puts the table into the pane and makes it the active one.
bool activate(PaneView& pane, TableView* table)
{
    return pane.addTable(table) && pane.setActiveTable(table) && pane.active_table == table;
}

} // namespace

class TestEditorPane : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void keys_data();
    void keys();
    void keyThatStartsAnEditIsTyped();
    void focusReasons();

    void fillChunks_data();
    void fillChunks();
    void longFillLaidOutOnceShown();
    void mainCellMoveCancelsFill_data();
    void mainCellMoveCancelsFill();
    void userScrollHoldsView_data();
    void userScrollHoldsView();
    void manyChangesFillOnce();
    void showEditorPane_data();
    void showEditorPane();
    void animatedHide();
    void splitterHandleRelease();
    void typingOverLargeCellDuringFill();
    void typingDuringFillReachesTable();
    void typingDuringFillSurvivesEndOfEdit_data();
    void typingDuringFillSurvivesEndOfEdit();
    void followsMainCellTextAfterSort();
    void navigationAndFocusReachTable();
};

void TestEditorPane::initTestCase()
{
    // A large cell reaching the in-cell editor would ask the user; the
    // question counts as a failure here instead of waiting for an answer.
    MsgBox::setAnswerer([](MsgBox& box) -> QAbstractButton* {
        qWarning("unexpected question: %s", qPrintable(box.text()));
        return nullptr;
    });
}

void TestEditorPane::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^unexpected question")));
}

void TestEditorPane::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("consume");
    QTest::addColumn<QStringList>("emitted");
    QTest::addColumn<QString>("text");

    const QStringList none;
    const QStringList finished {"finished"};
    const QStringList right {"finished", "nextColumn"};
    const QStringList left {"finished", "previousColumn"};
    const QStringList down {"finished", "nextRow"};
    int const no = Qt::NoModifier;
    int const ctrl = Qt::ControlModifier;
    int const shift = Qt::ShiftModifier;
    int const keypad = Qt::KeypadModifier;

    QTest::newRow("tab, off") << int(Qt::Key_Tab) << no << false << right << "ab";
    QTest::newRow("tab, on") << int(Qt::Key_Tab) << no << true << none << "a\tb";
    QTest::newRow("ctrl+tab, off") << int(Qt::Key_Tab) << ctrl << false << none << "a\tb";
    QTest::newRow("backtab, off") << int(Qt::Key_Backtab) << shift << false << left << "ab";
    QTest::newRow("backtab without shift, off") << int(Qt::Key_Backtab) << no << false << left << "ab";
    QTest::newRow("backtab, on") << int(Qt::Key_Backtab) << shift << true << none << "ab";
    QTest::newRow("return, off") << int(Qt::Key_Return) << no << false << down << "ab";
    QTest::newRow("return, on") << int(Qt::Key_Return) << no << true << none << "a\nb";
    QTest::newRow("enter, off") << int(Qt::Key_Enter) << no << false << down << "ab";
    QTest::newRow("keypad enter, off") << int(Qt::Key_Enter) << keypad << false << down << "ab";
    QTest::newRow("keypad enter, on") << int(Qt::Key_Enter) << keypad << true << none << "a\nb";
    QTest::newRow("ctrl+return, off") << int(Qt::Key_Return) << ctrl << false << none << "a\nb";
    QTest::newRow("ctrl+return, on") << int(Qt::Key_Return) << ctrl << true << none << "ab";
    QTest::newRow("shift+enter, off") << int(Qt::Key_Enter) << shift << false << none << "a\nb";
    QTest::newRow("ctrl+keypad enter, off") << int(Qt::Key_Enter) << (ctrl | keypad) << false << none << "a\nb";
    QTest::newRow("escape, off") << int(Qt::Key_Escape) << no << false << finished << "ab";
    QTest::newRow("escape, on") << int(Qt::Key_Escape) << no << true << finished << "ab";
    QTest::newRow("letter, off") << int(Qt::Key_X) << no << false << none << "axb";
}

// Each key goes through event() as the application delivers it, with the
// cursor between "a" and "b".
void TestEditorPane::keys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, consume);
    QFETCH(QStringList, emitted);
    QFETCH(QString, text);

    EditorPane pane;
    pane.consume_navigation_keys = consume;
    pane.setPlainText(QStringLiteral("ab"));
    QTextCursor cursor = pane.textCursor();
    cursor.setPosition(1);
    pane.setTextCursor(cursor);
    QObject context;
    QStringList* names = recordSignals(pane, &context);

    // The texts a keyboard sends with these keys.
    QString typed;
    if (key == Qt::Key_X)
        typed = QStringLiteral("x");
    else if (key == Qt::Key_Tab)
        typed = QStringLiteral("\t");
    else if (key == Qt::Key_Return || key == Qt::Key_Enter)
        typed = QStringLiteral("\r");
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), typed);
    QApplication::sendEvent(&pane, &press);

    QCOMPARE(*names, emitted);
    QCOMPARE(pane.toPlainText(), text);
    // A navigation key the pane acted on must not travel on to the parents,
    // whose focus chain would take the focus away from the table.
    if (!emitted.isEmpty())
        QVERIFY(press.isAccepted());
}

// The key that starts an edit by typing goes straight to keyPressEvent.
void TestEditorPane::keyThatStartsAnEditIsTyped()
{
    EditorPane pane;
    pane.consume_navigation_keys = false;
    QObject context;
    QStringList* names = recordSignals(pane, &context);

    QKeyEvent letter(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, QStringLiteral("q"));
    pane.keyPressEvent(&letter);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    pane.keyPressEvent(&escape);

    QCOMPARE(pane.toPlainText(), QStringLiteral("q"));
    QCOMPARE(*names, QStringList {"finished"});
}

void TestEditorPane::focusReasons()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* above = new QLineEdit(&window);
    auto* pane = new EditorPane(&window);
    auto* below = new QLineEdit(&window);
    layout->addWidget(above);
    layout->addWidget(pane);
    layout->addWidget(below);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QObject context;
    QStringList* names = recordSignals(*pane, &context);

    // Shift+Tab from the widget below steps back into the pane: the edit
    // ends instead of starting, and the base handler leaves no cursor shown.
    below->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(below->hasFocus());
    QTest::keyClick(below, Qt::Key_Backtab, Qt::ShiftModifier);
    QTRY_VERIFY(pane->hasFocus());
    QCOMPARE(*names, QStringList {"finished"});

    // Leaving by the keyboard says nothing.
    names->clear();
    above->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(above->hasFocus());
    QCOMPARE(*names, QStringList());

    // A click into the pane starts an edit; a click elsewhere ends it.
    QTest::mouseClick(pane->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTRY_VERIFY(pane->hasFocus());
    QCOMPARE(*names, QStringList {"focusIn"});
    QTest::mouseClick(above, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTRY_VERIFY(above->hasFocus());
    QCOMPARE(*names, (QStringList {"focusIn", "finished"}));
}

// A fill never happens inside the main-cell change; long texts go in
// 16,384 characters per turn of the event loop, the first chunk at once.
void TestEditorPane::fillChunks_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QList<int>>("chunks");
    QTest::addColumn<QList<int>>("length_after_tick");

    QTest::newRow("65,536 at once") << 65'536 << QList<int> {65'536} << QList<int> {};
    QTest::newRow("65,537 in five chunks")
        << 65'537 << QList<int> {16'384, 16'384, 16'384, 16'384, 1} << QList<int> {32'768, 49'152, 65'536, 65'537};
}

void TestEditorPane::fillChunks()
{
    QFETCH(int, length);
    QFETCH(QList<int>, chunks);
    QFETCH(QList<int>, length_after_tick);
    PANE_FIXTURE(f);

    QList<int> inserted;
    int length_before = 0;
    connect(f.document(), &QTextDocument::contentsChanged, this, [&] {
        const int now = int(f.text().size());
        if (now > length_before)
            inserted << now - length_before;
        length_before = now;
    });
    QList<int> after_tick;
    connect(f.timer, &QTimer::timeout, this, [&] { after_tick << f.text().size(); });
    QSignalSpy changed(f.pane->editor_pane, &QPlainTextEdit::textChanged);
    QSignalSpy relayed(f.pane.get(), &PaneView::mainCellChangedSignal);

    const QString value(length, QLatin1Char('v'));
    f.pane->onMainCellChanged(cellHolding(value));
    QCOMPARE(relayed.count(), 1);
    QVERIFY(inserted.isEmpty());
    QVERIFY(f.settled(length));

    QCOMPARE(f.text(), value);
    QCOMPARE(inserted, chunks);
    QCOMPARE(after_tick, length_after_tick);
    QVERIFY(f.document()->isUndoRedoEnabled());
    // The fill is not an edit of the cell.
    QCOMPARE(changed.count(), 0);
}

// A fill of a cell of millions of characters into an editor pane that
// shows nothing (closed: no height) leaves its paragraph to be laid out
// until the pane opens: the layout takes seconds, held on the window.
void TestEditorPane::longFillLaidOutOnceShown()
{
    PANE_FIXTURE(f);
    QCOMPARE(editorHeight(*f.pane), 0);
    QString const value(300'000, QLatin1Char('v'));
    f.pane->onMainCellChanged(cellHolding(value));
    QVERIFY(f.settled(int(value.size())));
    QCoreApplication::processEvents();
    QCOMPARE(f.text(), value);
    QTextBlock const block = f.document()->lastBlock();
    QCOMPARE(block.layout()->lineCount(), 0);

    f.pane->setEditorPaneHeightSlot(150);
    QVERIFY(QTest::qWaitFor([&] { return block.layout()->lineCount() > 0; }, 5000));
    QCOMPARE(f.text(), value);
}

void TestEditorPane::mainCellMoveCancelsFill_data()
{
    QTest::addColumn<bool>("undo_redo");
    QTest::newRow("undo on") << true;
    QTest::newRow("undo off") << false;
}

void TestEditorPane::mainCellMoveCancelsFill()
{
    QFETCH(bool, undo_redo);
    PANE_FIXTURE(f);
    f.document()->setUndoRedoEnabled(undo_redo);

    f.pane->onMainCellChanged(cellHolding(QString(100'000, QLatin1Char('a'))));
    QTRY_VERIFY(f.timer->isActive());
    QVERIFY(!f.document()->isUndoRedoEnabled());
    QVERIFY(f.text().size() < 100'000);

    f.pane->onMainCellChanged(cellHolding(QStringLiteral("next cell")));
    QVERIFY(!f.timer->isActive());
    QCOMPARE(f.document()->isUndoRedoEnabled(), undo_redo);
    QVERIFY(f.settled(9));
    QCOMPARE(f.text(), QStringLiteral("next cell"));
    QCOMPARE(f.document()->isUndoRedoEnabled(), undo_redo);
}

void TestEditorPane::userScrollHoldsView_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::newRow("drag") << "drag";
    QTest::newRow("page step") << "page";
    QTest::newRow("none") << "none";
}

// Each chunk and the end of the fill scroll to the top of the text, unless
// the user has moved the scroll bar meanwhile.
void TestEditorPane::userScrollHoldsView()
{
    QFETCH(QString, gesture);
    PANE_FIXTURE(f);
    f.pane->showEditorPane(true, false);
    QVERIFY(editorHeight(*f.pane) > 0);
    QScrollBar* bar = f.pane->editor_pane->verticalScrollBar();

    QString lines;
    while (lines.size() < 200'000)
        lines += QStringLiteral("line %1\n").arg(lines.size());
    f.pane->onMainCellChanged(cellHolding(lines));
    QTRY_VERIFY(f.timer->isActive());
    QVERIFY(bar->maximum() > 100);
    QCOMPARE(bar->value(), 0);

    if (gesture == QLatin1String("drag")) {
        bar->setSliderDown(true);
        bar->setSliderPosition(bar->maximum() / 2);
        bar->setSliderDown(false);
    } else if (gesture == QLatin1String("page")) {
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    } else {
        // The pane's own moves do not count as the user's.
        bar->setValue(bar->maximum() / 2);
    }
    int const position = bar->value();
    QVERIFY(position > 0);
    QVERIFY(f.timer->isActive());

    QVERIFY(f.settled(int(lines.size())));
    QCOMPARE(bar->value(), gesture == QLatin1String("none") ? 0 : position);
    QCOMPARE(f.pane->editor_pane->textCursor().position(), 0);
}

void TestEditorPane::manyChangesFillOnce()
{
    // The document changes of one fill, for comparison.
    int single = 0;
    {
        PANE_FIXTURE(f);
        connect(f.document(), &QTextDocument::contentsChanged, this, [&] { ++single; });
        f.pane->onMainCellChanged(cellHolding(QStringLiteral("cell 999")));
        QVERIFY(f.settled(8));
    }
    QVERIFY(single > 0);

    PANE_FIXTURE(f);
    int changes = 0;
    connect(f.document(), &QTextDocument::contentsChanged, this, [&] { ++changes; });
    QSignalSpy relayed(f.pane.get(), &PaneView::mainCellChangedSignal);
    for (int i = 0; i < 1000; ++i)
        f.pane->onMainCellChanged(cellHolding(QStringLiteral("cell %1").arg(i)));
    QCOMPARE(relayed.count(), 1000);
    QCOMPARE(changes, 0);
    QVERIFY(f.settled(8));
    QCOMPARE(f.text(), QStringLiteral("cell 999"));
    QCoreApplication::processEvents();
    QCOMPARE(changes, single);
}

void TestEditorPane::showEditorPane_data()
{
    QTest::addColumn<int>("start_height");
    QTest::addColumn<bool>("show");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("show_height");
    QTest::addColumn<QString>("emitted");
    QTest::addColumn<bool>("visible");

    QTest::newRow("show hidden") << 0 << true << 80 << 80 << "add" << true;
    QTest::newRow("show visible") << 120 << true << 120 << 120 << "" << true;
    QTest::newRow("hide visible") << 120 << false << 0 << 120 << "remove" << false;
    QTest::newRow("hide hidden") << 0 << false << 0 << 80 << "remove" << false;
}

void TestEditorPane::showEditorPane()
{
    QFETCH(int, start_height);
    QFETCH(bool, show);
    QFETCH(int, height);
    QFETCH(int, show_height);
    QFETCH(QString, emitted);
    QFETCH(bool, visible);
    PANE_FIXTURE(f);
    PaneView& pane = *f.pane;
    if (start_height > 0) {
        pane.setEditorPaneShowHeight(start_height);
        pane.showEditorPane(true, false);
        pane.setEditorPaneShowHeight(80);
    }
    QCOMPARE(editorHeight(pane), start_height);

    QStringList log;
    connect(&pane, &PaneView::addContextSignal, this, [&](Context bit) {
        QCOMPARE(bit, Context::EDITOR_PANE);
        log << "add";
    });
    connect(&pane, &PaneView::removeContextSignal, this, [&](Context bit) {
        QCOMPARE(bit, Context::EDITOR_PANE);
        log << "remove";
    });
    pane.showEditorPane(show, false);

    QCOMPARE(editorHeight(pane), height);
    QCOMPARE(pane.editor_pane_show_height, show_height);
    QCOMPARE(log.join(' '), emitted);
    QCOMPARE(pane.editor_pane->isVisible(), visible);
    QCOMPARE(pane.getSettings().getValueBool(SettingType::SHOW_EDITOR_PANE), show);
    QCOMPARE((pane.getContext() & Context::EDITOR_PANE) != Context::NONE, visible);
}

void TestEditorPane::animatedHide()
{
    PANE_FIXTURE(f);
    PaneView& pane = *f.pane;
    pane.showEditorPane(true, false);
    QCOMPARE(editorHeight(pane), 80);

    QElapsedTimer clock;
    clock.start();
    pane.showEditorPane(false, true);
    // The height goes down over the animation, not at once.
    QCOMPARE(editorHeight(pane), 80);
    QVERIFY(pane.editor_pane->isVisible());
    QTRY_COMPARE(editorHeight(pane), 0);
    QVERIFY(clock.elapsed() >= 120);
    QVERIFY(!pane.editor_pane->isVisible());
    QCOMPARE(pane.editor_pane_show_height, 80);
}

void TestEditorPane::splitterHandleRelease()
{
    PANE_FIXTURE(f);
    PaneView& pane = *f.pane;
    QSignalSpy added(&pane, &PaneView::addContextSignal);
    QSignalSpy removed(&pane, &PaneView::removeContextSignal);
    QSplitterHandle* handle = pane.splitter->handle(1);

    pane.splitter->setSizes({pane.splitter->height() - 150, 150});
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, QPoint(2, 0));
    QCOMPARE(added.count(), 1);
    QCOMPARE(added.at(0).at(0).value<Context>(), Context::EDITOR_PANE);
    QCOMPARE(pane.editor_pane_show_height, 150);

    pane.splitter->setSizes({pane.splitter->height(), 0});
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, QPoint(2, 0));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(pane.editor_pane_show_height, 150);
}

namespace {

// A table in the pane whose first cell holds `big`, edited in the editor
// pane; its context follows its own signals.
std::unique_ptr<TableView> largeCellTable(PaneView& pane, QString const& big, bool& active, int rows = 3)
{
    auto table = ViewTestUtil::makeView(rows, 2);
    TableModel* model = table->getModel();
    model->setData(model->index(0, 0), big, Qt::EditRole);
    TableView* v = table.get();
    QObject::connect(v, &AbstractTableView::addContextSignal, v,
                     [v](Context bit) { v->setContext(v->getContext() | bit); });
    QObject::connect(v, &AbstractTableView::removeContextSignal, v,
                     [v](Context bit) { v->setContext(v->getContext() & ~bit); });
    v->setContext(Context::TABLE | Context::TABLE_FOCUSED | Context::EDITOR_PANE);
    v->setMainCell(Range(0, 0, RangeIndexType::MODEL));
    active = activate(pane, v);
    // The pane passes its context down to the active table from now on.
    pane.showEditorPane(true, false);
    return table;
}

} // namespace

// Typing over a large cell while its chunks still go in replaces the whole
// value: no rest of the old text follows the typed key, now or later.
void TestEditorPane::typingOverLargeCellDuringFill()
{
    PANE_FIXTURE(f);
    const QString big(100'000, QLatin1Char('o'));
    bool active = false;
    auto table = largeCellTable(*f.pane, big, active);
    QVERIFY(active);
    f.pane->onMainCellChanged(table->getMainCell(true));
    QTRY_VERIFY(f.timer->isActive());
    QVERIFY(!f.document()->isUndoRedoEnabled());

    QTest::keyClick(table.get(), Qt::Key_X);
    QCOMPARE(f.text(), QStringLiteral("x"));
    QVERIFY(!f.timer->isActive());
    QVERIFY(f.document()->isUndoRedoEnabled());
    QTest::qWait(20);
    QCOMPARE(f.text(), QStringLiteral("x"));

    QTest::keyClick(f.pane->editor_pane, Qt::Key_Y);
    QCOMPARE(f.text(), QStringLiteral("xy"));
    table->stopEditing(true);
    QCOMPARE(table->getModel()->index(0, 0).data(Qt::EditRole).toString(), QStringLiteral("xy"));
    table->undo();
    QCOMPARE(table->getModel()->index(0, 0).data(Qt::EditRole).toString(), big);
}

// An edit that keeps the old text, started while its chunks go in: what is
// typed meanwhile reaches the table once the editor holds the whole text.
void TestEditorPane::typingDuringFillReachesTable()
{
    PANE_FIXTURE(f);
    const QString big(100'000, QLatin1Char('o'));
    bool active = false;
    auto table = largeCellTable(*f.pane, big, active);
    QVERIFY(active);
    f.pane->onMainCellChanged(table->getMainCell(true));
    QTRY_VERIFY(f.timer->isActive());

    table->startEditing(false, false);
    QVERIFY(f.pane->editor_pane->hasFocus());
    // Starting the edit selects the main cell again, which starts the fill
    // anew; the user types once it is under way.
    QTRY_VERIFY(f.timer->isActive());
    QCOMPARE(f.pane->editor_pane->textCursor().position(), 0);
    QTest::keyClick(f.pane->editor_pane, Qt::Key_Z);
    QVERIFY(f.timer->isActive());
    QVERIFY(f.settled(100'001));
    QCOMPARE(f.text(), QStringLiteral("z") + big);
    table->stopEditing(true);
    QCOMPARE(table->getModel()->index(0, 0).data(Qt::EditRole).toString(), QStringLiteral("z") + big);
}

void TestEditorPane::typingDuringFillSurvivesEndOfEdit_data()
{
    QTest::addColumn<bool>("wait_for_fill");
    QTest::addColumn<QString>("end");
    for (bool wait : {false, true}) {
        for (char const* end : {"escape", "stop editing"}) {
            QTest::addRow("%s, %s", wait ? "typed once the fill runs" : "typed at once", end)
                << wait << QString::fromLatin1(end);
        }
    }
}

// The user starts an edit of a long cell while its text still goes into the
// editor, types and ends the edit at once (Escape in the editor, or a command
// that commits the edit, such as a save): the typed text is in the cell as one
// undo step, with the rest of the old text after it.
void TestEditorPane::typingDuringFillSurvivesEndOfEdit()
{
    QFETCH(bool, wait_for_fill);
    QFETCH(QString, end);
    PANE_FIXTURE(f);
    const QString big(300'000, QLatin1Char('o'));
    bool active = false;
    auto table = largeCellTable(*f.pane, big, active);
    QVERIFY(active);
    f.pane->onMainCellChanged(table->getMainCell(true));
    QTRY_VERIFY(f.timer->isActive());
    QVERIFY(f.text().size() < big.size());

    table->startEditing(false, false);
    QVERIFY(f.pane->editor_pane->hasFocus());
    if (wait_for_fill)
        QTRY_VERIFY(f.timer->isActive());
    QTest::keyClick(f.pane->editor_pane, Qt::Key_V);
    if (wait_for_fill)
        QVERIFY(f.timer->isActive());
    QVERIFY(f.text().startsWith(QStringLiteral("vo")));
    if (end == QLatin1String("escape"))
        QTest::keyClick(f.pane->editor_pane, Qt::Key_Escape);
    else
        table->stopEditing(true);

    QVERIFY((table->getContext() & Context::CELL_EDITING) == Context::NONE);
    const QString edited = QStringLiteral("v") + big;
    QCOMPARE(table->getModel()->index(0, 0).data(Qt::EditRole).toString(), edited);
    QCOMPARE(table->getUndoStack()->count(), 1);
    QVERIFY(!table->getUndoStack()->isClean());
    // The editor ends up with what the cell holds, and stays so.
    QVERIFY(f.settled(int(edited.size())));
    QCOMPARE(f.text(), edited);
    QTest::qWait(20);
    QCOMPARE(f.text(), edited);
    QCOMPARE(table->getModel()->index(0, 0).data(Qt::EditRole).toString(), edited);

    table->undo();
    QCOMPARE(table->getModel()->index(0, 0).data(Qt::EditRole).toString(), big);
    QTRY_COMPARE(f.text(), big);
}

// A sort that brings another row under the main cell changes the main cell's
// text without moving it: the editor shows the new text, and again the old
// one when the sort is undone.
void TestEditorPane::followsMainCellTextAfterSort()
{
    PANE_FIXTURE(f);
    bool active = false;
    // Row 0 is the header row, which a sort leaves in place.
    auto table = largeCellTable(*f.pane, QStringLiteral("fruit"), active, 4);
    QVERIFY(active);
    TableModel* model = table->getModel();
    QCOMPARE(access(*model).numHeaderRows(), 1);
    model->setData(model->index(1, 0), QStringLiteral("cherry"), Qt::EditRole);
    model->setData(model->index(2, 0), QStringLiteral("apple"), Qt::EditRole);
    model->setData(model->index(3, 0), QStringLiteral("banana"), Qt::EditRole);
    table->setMainCell(Range(1, 0, RangeIndexType::MODEL));
    QVERIFY(f.settled(6));
    QCOMPARE(f.text(), QStringLiteral("cherry"));
    QSignalSpy relayed(f.pane.get(), &PaneView::mainCellChangedSignal);

    table->sortRowsOrCols(Axis::VERTICAL, SortType::ASCENDING);
    QCOMPARE(model->index(1, 0).data(Qt::EditRole).toString(), QStringLiteral("apple"));
    QCOMPARE(table->getMainCell(false).row, 1);
    QTRY_COMPARE(f.text(), QStringLiteral("apple"));
    // The window hears of the new text too (the cell-length label).
    QVERIFY(!relayed.isEmpty());
    QCOMPARE(relayed.last().at(0).value<Range>().value.toString(), QStringLiteral("apple"));

    table->undo();
    QCOMPARE(model->index(1, 0).data(Qt::EditRole).toString(), QStringLiteral("cherry"));
    QTRY_COMPARE(f.text(), QStringLiteral("cherry"));
}

void TestEditorPane::navigationAndFocusReachTable()
{
    PANE_FIXTURE(f);
    bool active = false;
    auto table = largeCellTable(*f.pane, QStringLiteral("short"), active);
    QVERIFY(active);
    f.pane->setLetEditorPaneConsumeNavigationKeystrokes(false);
    f.pane->onMainCellChanged(table->getMainCell(true));
    QVERIFY(f.settled(5));
    table->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(table->hasFocus());

    // A click into the editor starts an edit of the main cell there.
    QTest::mouseClick(f.pane->editor_pane->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTRY_VERIFY((table->getContext() & Context::CELL_EDITING) != Context::NONE);
    QTest::keyClick(f.pane->editor_pane, Qt::Key_End);
    QTest::keyClick(f.pane->editor_pane, Qt::Key_S);
    QCOMPARE(table->getModel()->index(0, 0).data(Qt::EditRole).toString(), QStringLiteral("shorts"));

    // Tab finishes the edit, gives the table the focus and moves right.
    QTest::keyClick(f.pane->editor_pane, Qt::Key_Tab);
    QVERIFY((table->getContext() & Context::CELL_EDITING) == Context::NONE);
    QVERIFY(table->hasFocus());
    QCOMPARE(table->getMainCell(false).col, 1);
    QCOMPARE(table->getUndoStack()->count(), 1);
    // The new main cell reaches the editor through the pane's relay.
    QTRY_COMPARE(f.text(), QStringLiteral("r0c1"));
}

QTEST_MAIN(TestEditorPane)
#include "tst_editorpane.moc"
