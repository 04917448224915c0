#include <QtGui/QKeyEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "editorpane.h"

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

} // namespace

class TestEditorPane : public QObject {
    Q_OBJECT

private slots:
    void keys_data();
    void keys();
    void keyThatStartsAnEditIsTyped();
    void focusReasons();
};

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
    const int no = Qt::NoModifier;
    const int ctrl = Qt::ControlModifier;
    const int shift = Qt::ShiftModifier;
    const int keypad = Qt::KeypadModifier;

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

QTEST_MAIN(TestEditorPane)
#include "tst_editorpane.moc"
