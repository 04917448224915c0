#include <QtTest/QtTest>

#include <QtGui/QInputMethodEvent>
#include <QtWidgets/QLineEdit>

#include "quickedit.h"
#include "testgrid.h"

// Input methods in a grid: the composition is kept for painting while no
// edit goes on, a commit starts an edit that ends up with exactly the
// committed text, and the candidate window opens below the main cell.
class TestInputMethod : public QObject {
    Q_OBJECT

private slots:
    void compositionIsKept();
    void commitStartsEditInCell();
    void commitStartsEditInPane();
    void commitInReadOnlyTable();
    void eventsDuringEditGoToEditor();
    void busyGridLeavesEventsToBase_data();
    void busyGridLeavesEventsToBase();
    void candidateWindowBelowMainCell();
    void inputMethodsStayOn();
};

namespace {

// Each sends one input-method event to the widget and tells whether the
// widget accepted it.
bool sendPreedit(QWidget* widget, QString const& preedit)
{
    QList<QInputMethodEvent::Attribute> attributes;
    attributes << QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, int(preedit.size()), 1);
    QInputMethodEvent event(preedit, attributes);
    QCoreApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

bool sendCommit(QWidget* widget, QString const& commit)
{
    QInputMethodEvent event;
    event.setCommitString(commit);
    QCoreApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

} // namespace

void TestInputMethod::compositionIsKept()
{
    GridFixture f;
    QSignalSpy spy(f.grid.get(), qOverload<bool, QKeyEvent*>(&AbstractTableView::startEditingSignal));

    QVERIFY(sendPreedit(f.grid.get(), QStringLiteral("ni")));
    QCOMPARE(f.grid->ime_preedit, QStringLiteral("ni"));

    sendPreedit(f.grid.get(), QStringLiteral("\u4f60"));
    QCOMPARE(f.grid->ime_preedit, QStringLiteral("\u4f60"));

    // A cancelled composition: empty pre-edit, nothing committed.
    QInputMethodEvent cancel;
    QCoreApplication::sendEvent(f.grid.get(), &cancel);
    QVERIFY(f.grid->ime_preedit.isEmpty());
    QCOMPARE(spy.size(), 0);
}

void TestInputMethod::commitStartsEditInCell()
{
    GridFixture f;
    f.selectCell(3, 2);
    sendPreedit(f.grid.get(), QStringLiteral("nihao"));

    // Stands in for the table view's start of an edit: it opens the cell
    // editor, empty for a blank start. An input method that reacts to the
    // new editor by sending the commit again must not type it twice.
    std::unique_ptr<QuickEdit> editor;
    QKeyEvent* start_key = nullptr;
    bool forwarding_during_start = false;
    connect(f.grid.get(), qOverload<bool, QKeyEvent*>(&AbstractTableView::startEditingSignal), this,
            [&](bool blank, QKeyEvent* ke) {
                QVERIFY(blank);
                start_key = ke;
                QCOMPARE(ke->key(), int(Qt::Key_unknown));
                QCOMPARE(ke->modifiers(), Qt::NoModifier);
                QVERIFY(ke->text().isEmpty());
                forwarding_during_start = f.grid->ime_forwarding;
                editor = std::make_unique<QuickEdit>();
                f.grid->cell_editor = editor.get();
                f.grid->edit_in_progress = true;
                QVERIFY(sendCommit(f.grid.get(), QStringLiteral("\u4f60\u597d")));
            });

    QSignalSpy start_spy(f.grid.get(), qOverload<bool, QKeyEvent*>(&AbstractTableView::startEditingSignal));
    std::unique_ptr<QSignalSpy> edited_spy;
    // The spy on the editor can only be made once the editor exists.
    connect(f.grid.get(), qOverload<bool, QKeyEvent*>(&AbstractTableView::startEditingSignal), this,
            [&] { edited_spy = std::make_unique<QSignalSpy>(editor.get(), &QLineEdit::textEdited); });
    QVERIFY(sendCommit(f.grid.get(), QStringLiteral("\u4f60\u597d")));

    QCOMPARE(start_spy.size(), 1);
    QVERIFY(start_key != nullptr);
    QVERIFY(forwarding_during_start);
    QVERIFY(!f.grid->ime_forwarding);
    QVERIFY(f.grid->ime_preedit.isEmpty());
    QCOMPARE(editor->text(), QStringLiteral("\u4f60\u597d"));
    QVERIFY(edited_spy);
    QCOMPARE(edited_spy->size(), 1);
    QCOMPARE(edited_spy->at(0).at(0).toString(), QStringLiteral("\u4f60\u597d"));
}

void TestInputMethod::commitStartsEditInPane()
{
    QWidget window; // outlives the grid, which leaves it when deleted
    GridFixture f;
    f.grid->setParent(&window);
    auto* pane = new QLineEdit(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // The start goes to the editor pane, which takes the focus.
    connect(f.grid.get(), qOverload<bool, QKeyEvent*>(&AbstractTableView::startEditingSignal), this, [&] {
        f.grid->edit_in_progress = true;
        pane->setFocus();
    });
    QVERIFY(sendCommit(f.grid.get(), QStringLiteral("\u00e9t\u00e9")));

    QCOMPARE(pane->text(), QStringLiteral("\u00e9t\u00e9"));
}

void TestInputMethod::commitInReadOnlyTable()
{
    GridFixture f;
    f.grid->setContext(Context::TABLE_FOCUSED | Context::READ_ONLY);
    QSignalSpy spy(f.grid.get(), qOverload<bool, QKeyEvent*>(&AbstractTableView::startEditingSignal));
    QVERIFY(sendCommit(f.grid.get(), QStringLiteral("x")));
    QCOMPARE(spy.size(), 0);
}

void TestInputMethod::eventsDuringEditGoToEditor()
{
    GridFixture f;
    QuickEdit editor;
    editor.setText(QStringLiteral("ab"));
    f.grid->cell_editor = &editor;
    f.grid->edit_in_progress = true;
    QSignalSpy spy(f.grid.get(), qOverload<bool, QKeyEvent*>(&AbstractTableView::startEditingSignal));

    QVERIFY(sendCommit(f.grid.get(), QStringLiteral("c")));
    QCOMPARE(editor.text(), QStringLiteral("abc"));
    QCOMPARE(spy.size(), 0);
    // The grid paints no composition of its own over an edit.
    sendPreedit(f.grid.get(), QStringLiteral("d"));
    QVERIFY(f.grid->ime_preedit.isEmpty());
}

void TestInputMethod::busyGridLeavesEventsToBase_data()
{
    QTest::addColumn<QString>("busy");
    QTest::newRow("mouse selection") << "mouse selection";
    QTest::newRow("loading") << "loading";
    QTest::newRow("middle-button keys") << "middle-button keys";
}

void TestInputMethod::busyGridLeavesEventsToBase()
{
    QFETCH(QString, busy);
    GridFixture f;
    if (busy == "mouse selection")
        f.model->setPendingSelectionCorner(Range(1, 1, RangeIndexType::MODEL), true);
    else if (busy == "loading")
        f.grid->loading = true;
    else
        f.grid->middle_button_key_pressed = true;
    QSignalSpy spy(f.grid.get(), qOverload<bool, QKeyEvent*>(&AbstractTableView::startEditingSignal));

    sendPreedit(f.grid.get(), QStringLiteral("ni"));
    sendCommit(f.grid.get(), QStringLiteral("x"));
    QVERIFY(f.grid->ime_preedit.isEmpty());
    QCOMPARE(spy.size(), 0);
}

void TestInputMethod::candidateWindowBelowMainCell()
{
    GridFixture f;
    f.grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.grid.get()));
    f.selectCell(3, 2);

    const QRect cell = f.grid->visualRect(f.model->index(3, 2));
    QVERIFY(cell.isValid());
    const QPoint bottom_left = f.grid->viewport()->mapTo(f.grid.get(), cell.bottomLeft());
    const QRect expected(bottom_left + QPoint(0, 1), QSize(1, 1));
    QCOMPARE(f.grid->inputMethodQuery(Qt::ImCursorRectangle).toRect(), expected);

    // The headers put the viewport off the grid's origin, so the rectangle
    // is seen to be in the grid's coordinates, not the viewport's.
    QVERIFY(f.grid->viewport()->pos().x() > 0 && f.grid->viewport()->pos().y() > 0);

    // Other queries are the base item view's.
    QCOMPARE(f.grid->inputMethodQuery(Qt::ImEnabled), f.grid->QTableView::inputMethodQuery(Qt::ImEnabled));
}

void TestInputMethod::inputMethodsStayOn()
{
    // The item view switches input methods off when Qt's current index is
    // unset; the grid keeps its selection elsewhere and needs them.
    GridFixture f;
    QVERIFY(f.grid->testAttribute(Qt::WA_InputMethodEnabled));
    f.grid->setCurrentIndex(f.model->index(1, 1));
    f.grid->selectionModel()->clearCurrentIndex();
    QVERIFY(!f.grid->currentIndex().isValid());
    QVERIFY(f.grid->testAttribute(Qt::WA_InputMethodEnabled));

    QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(f.grid.get(), &focus);
    QVERIFY(f.grid->testAttribute(Qt::WA_InputMethodEnabled));
}

QTEST_MAIN(TestInputMethod)
#include "tst_inputmethod.moc"
