/*
 * Drives the main window's prompt launcher with scripted chains and checks the recorded rows, the
 * window context, the table state and the focus. A FakeChain poses a step through the window; the
 * answer comes back to its slot, which records a row with the slot that poses the same step again,
 * then poses the next step. The chain logs poses and answers in calls, so a test can compare the
 * whole order of events. Replaced and answered launchers are destroyed later, so the tests process
 * deferred deletes before checking that a widget is gone.
 */
#include <QtCore/QPointer>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>

#include "launcher.h"
#include "prevoptionwidget.h"
#include "tablemodel.h"
#include "windowtestaccess.h"
#include "windowtestutil.h"

// The protocol of the prompt chains: posing steps in the pane, recording the
// answered steps above the launcher, going back, replacing a prompt by a new
// one, closing with Escape, and the focus while a launcher is open.

namespace {

// A chain of three steps that only records what happens to it. Each step's
// answer records the step and poses the next; the third step ends the chain.
class FakeChain : public QObject {
    Q_OBJECT

public:
    // The chain keeps a reference to the window, so the window must outlive it. The tests declare
    // the fixture first and the chain after it, which destroys the chain first.
    FakeChain(MainWindow& window, QString name)
        : window(window)
        , name(std::move(name))
    {
    }

    // For a chain named A, title(2) gives "A step 2:". The tests compare it with both the
    // launcher's label and the recorded rows.
    QString title(int step) const { return QStringLiteral("%1 step %2:").arg(name).arg(step); }

    QStringList calls;
    // Read while a step is posed, so it has to be set before the step is called.
    bool keep_open = false;

public slots:
    // The answer slot is passed as text and looked up at run time. Renaming a slot or changing its
    // parameters without changing this text still compiles, but the answer no longer arrives.
    bool step1() { return pose(1, SLOT(step1Received(QString))); }
    bool step2() { return pose(2, SLOT(step2Received(QString))); }
    bool step3() { return pose(3, SLOT(step3Received(QString))); }

    bool step1Received(QString answer)
    {
        calls << QStringLiteral("answer 1: ") + answer;
        // sender() is the answering launcher only while this slot runs from its signal; in a
        // direct call it is null. The step1 slot stored with the row is what going back calls.
        // Recording comes before step2() so that the row is there when the next launcher is posed.
        window.recordPromptStep(qobject_cast<Launcher*>(sender()), answer, this, SLOT(step1()));
        return step2();
    }
    bool step2Received(QString answer)
    {
        calls << QStringLiteral("answer 2: ") + answer;
        window.recordPromptStep(qobject_cast<Launcher*>(sender()), answer, this, SLOT(step2()));
        return step3();
    }
    // The last step records no row and poses nothing. It clears the rows of the earlier steps
    // itself, since no further step follows to do so.
    bool step3Received(QString answer)
    {
        calls << QStringLiteral("answer 3: ") + answer;
        access(window).current_pane_view()->clearPrevOptionList();
        return true;
    }
    void stateReceived(QString answer, int selection_start, int selection_length, int cursor)
    {
        calls
            << QStringLiteral("state: %1 %2 %3 %4").arg(answer).arg(selection_start).arg(selection_length).arg(cursor);
    }

private:
    // Logs the pose before creating the launcher, so calls shows the step even if posing it goes
    // wrong. The answer slot must come from the SLOT macro, as the connection is made by text.
    bool pose(int step, char const* answer_slot)
    {
        calls << QStringLiteral("pose %1").arg(step);
        Launcher* launcher = window.makePromptLauncher(title(step));
        launcher->adjustHeight(0);
        // An open launcher also reports its editor state, and the connection has to exist before
        // the launcher can be answered.
        if (keep_open) {
            launcher->setCloseOnResponse(false);
            connect(launcher, &Launcher::launcherResponseWithStateSignal, this, &FakeChain::stateReceived);
        }
        window.posePromptLauncher(launcher, this, answer_slot);
        return true;
    }

    MainWindow& window;
    QString name;
};

using WindowTest::answer;
using WindowTest::processDeferredDeletes;

// Joins title and answer with a space, in the order of the pane's list, such as "A step 1: one".
// Without rows the list is empty.
QStringList rowTitles(MainWindow const& window)
{
    QStringList titles;
    for (PrevOptionWidget const* row : access(window).current_pane_view()->getPrevOptions())
        titles << row->getTitle() + QStringLiteral(" ") + row->getAnswer();
    return titles;
}

// With no launcher open this gives "(none)", so a comparison fails with a readable text instead of
// dereferencing null.
QString launcherTitle(MainWindow const& window)
{
    return access(window).launcher() ? access(window).launcher()->getTitleLabel()->text() : QStringLiteral("(none)");
}

// A shown window with one large table, active.
struct PromptsFixture {
    PromptsFixture()
    {
        // 300 rows are far more than a window 700 pixels high can show, which leaves the vertical
        // scroll bar room to move.
        table = WindowTest::addTable(window, 300, 40);
        window.setActiveTable(table);
        window.resize(1000, 700);
        window.show();
    }
    // Kept apart from the constructor because QVERIFY has to run in the test function to end the
    // test.
    bool ready() { return QTest::qWaitForWindowExposed(&window); }

    MainWindow window;
    TableView* table = nullptr;
};

} // namespace

class TestPrompts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(WindowTest::useTestAppData()); }

    void stepsAreRecordedAboveTheLauncher()
    {
        PromptsFixture f;
        QVERIFY(f.ready());
        FakeChain chain(f.window, QStringLiteral("A"));
        QVERIFY(chain.step1());
        QVERIFY(WindowTest::has(access(f.window).window_context(), Context::LAUNCHER));
        QCOMPARE(access(f.window).launcher()->parentWidget(), access(f.window).current_pane_view());
        answer(f.window, QStringLiteral("one"));
        answer(f.window, QStringLiteral("two"));

        // Read before any deferred deletes: the next launcher must be in place as soon as the
        // answer has been handled.
        QCOMPARE(launcherTitle(f.window), chain.title(3));
        QCOMPARE(rowTitles(f.window),
                 (QStringList {chain.title(1) + QStringLiteral(" one"), chain.title(2) + QStringLiteral(" two")}));
        processDeferredDeletes();
        // The rows stand above the launcher, in order.
        std::vector<PrevOptionWidget*> const rows = access(f.window).current_pane_view()->getPrevOptions();
        QVERIFY(rows[0]->isVisible() && rows[1]->isVisible());
        QVERIFY(rows[0]->y() < rows[1]->y());
        // bottom() is the last pixel line inside the row, so a launcher starting directly below it
        // would still pass.
        QVERIFY(rows[1]->geometry().bottom() < access(f.window).launcher()->y());

        answer(f.window, QStringLiteral("three"));
        QCOMPARE(chain.calls,
                 (QStringList {QStringLiteral("pose 1"), QStringLiteral("answer 1: one"), QStringLiteral("pose 2"),
                               QStringLiteral("answer 2: two"), QStringLiteral("pose 3"),
                               QStringLiteral("answer 3: three")}));
        // The rows must go at once with the last answer, while the launcher and its context are
        // checked only after the deferred deletes.
        QVERIFY(access(f.window).current_pane_view()->getPrevOptions().empty());
        processDeferredDeletes();
        QCOMPARE(access(f.window).launcher(), nullptr);
        QCOMPARE(access(f.window).current_pane_view()->launcher, nullptr);
        QVERIFY(!WindowTest::has(access(f.window).window_context(), Context::LAUNCHER));
    }

    void escapeAtStepThreeEndsEverything()
    {
        PromptsFixture f;
        QVERIFY(f.ready());
        FakeChain chain(f.window, QStringLiteral("A"));
        chain.step1();
        answer(f.window, QStringLiteral("one"));
        answer(f.window, QStringLiteral("two"));
        processDeferredDeletes();
        QPointer<PrevOptionWidget> first = access(f.window).current_pane_view()->getPrevOptions().at(0);
        QPointer<PrevOptionWidget> second = access(f.window).current_pane_view()->getPrevOptions().at(1);
        QPointer<Launcher> third = access(f.window).launcher();

        // What a step with live highlighting leaves on the table, and a
        // scroll away from where the prompt began.
        f.table->setInitialScrollBarLocations();
        f.table->setHighlightedRange(Range(2, 2, RangeIndexType::MODEL));
        f.table->setRowLineHighlightIndexes({3});
        f.table->setColLineHighlightIndexes({1});
        // The initial scroll locations were stored above, before this move by 200. Storing them
        // after it would make the moved position the one to return to.
        int const scroll = f.table->verticalScrollBar()->value();
        f.table->verticalScrollBar()->setValue(scroll + 200);
        // Confirms that the highlight is there before Escape; otherwise the check for its absence
        // below would prove nothing.
        QVERIFY(f.table->getModel()->cellInHighlightedRange(Range(2, 2, RangeIndexType::MODEL)));

        QVERIFY(WindowTest::has(access(f.window).window_context(), Context::TABLE_FOCUSED));
        // The log holds pose 1, answer 1, pose 2, answer 2 and pose 3 by now. Escape must leave it
        // at these five entries.
        QTest::keyClick(third->getPromptEditor(), Qt::Key_Escape);

        QVERIFY(access(f.window).current_pane_view()->getPrevOptions().empty());
        QTRY_VERIFY(!first && !second && !third);
        QCOMPARE(access(f.window).launcher(), nullptr);
        QVERIFY(!WindowTest::has(access(f.window).window_context(), Context::LAUNCHER));
        QVERIFY(!f.table->getModel()->cellInHighlightedRange(Range(2, 2, RangeIndexType::MODEL)));
        QVERIFY(f.table->getRowLineHighlightIndexes().empty());
        QVERIFY(f.table->getColLineHighlightIndexes().empty());
        QCOMPARE(f.table->verticalScrollBar()->value(), scroll);
        // No answer slot ran.
        QCOMPARE(chain.calls.count(), 5);
    }

    void goingBack()
    {
        PromptsFixture f;
        QVERIFY(f.ready());
        FakeChain chain(f.window, QStringLiteral("A"));
        chain.step1();
        // Without rows, Ctrl+- changes nothing.
        QPointer<Launcher> step1 = access(f.window).launcher();
        // The empty editor checked below also shows that the key was not typed as a minus sign.
        QTest::keyClick(step1->getPromptEditor(), Qt::Key_Minus, Qt::ControlModifier);
        processDeferredDeletes();
        QCOMPARE(access(f.window).launcher(), step1.data());
        QCOMPARE(step1->getPromptEditor()->text(), QString());
        QCOMPARE(chain.calls, QStringList {QStringLiteral("pose 1")});

        answer(f.window, QStringLiteral("one"));
        answer(f.window, QStringLiteral("two"));
        processDeferredDeletes();
        // Ctrl+- goes back one step: the second row goes, the first stays.
        QPointer<PrevOptionWidget> first = access(f.window).current_pane_view()->getPrevOptions().at(0);
        QPointer<PrevOptionWidget> second = access(f.window).current_pane_view()->getPrevOptions().at(1);
        QTest::keyClick(access(f.window).launcher()->getPromptEditor(), Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(launcherTitle(f.window), chain.title(2));
        QCOMPARE(rowTitles(f.window), QStringList {chain.title(1) + QStringLiteral(" one")});
        QTRY_VERIFY(!second);
        QVERIFY(first);
        // bottom() is y + height - 1, so adding 1 gives the first line below the row, and 10 is
        // the gap. A row at y 0 with height 30 has bottom 29 and puts the launcher at 40.
        QCOMPARE(access(f.window).launcher()->y(), first->geometry().bottom() + 1 + 10);

        // A click on the first row poses step 1 again, with no rows.
        answer(f.window, QStringLiteral("deux"));
        processDeferredDeletes();
        QCOMPARE(rowTitles(f.window),
                 (QStringList {chain.title(1) + QStringLiteral(" one"), chain.title(2) + QStringLiteral(" deux")}));
        // Fetched again because the earlier pointer turned null with the old row; answering step 2
        // again made a new one.
        second = access(f.window).current_pane_view()->getPrevOptions().at(1);
        // A press without a release has to be enough to go back.
        QTest::mousePress(first.data(), Qt::LeftButton);
        QCOMPARE(launcherTitle(f.window), chain.title(1));
        QVERIFY(access(f.window).current_pane_view()->getPrevOptions().empty());
        QTRY_VERIFY(!first && !second);
        QCOMPARE(chain.calls.last(), QStringLiteral("pose 1"));
        QVERIFY(WindowTest::has(access(f.window).window_context(), Context::LAUNCHER));
    }

    void aSecondCommandReplacesTheFirst()
    {
        PromptsFixture f;
        QVERIFY(f.ready());
        FakeChain first_chain(f.window, QStringLiteral("A"));
        FakeChain second_chain(f.window, QStringLiteral("B"));
        first_chain.step1();
        QPointer<Launcher> first = access(f.window).launcher();
        // Posed while the first launcher is still open and unanswered, which is the replacement
        // under test.
        second_chain.step1();
        QPointer<Launcher> second = access(f.window).launcher();
        QVERIFY(first != second);
        QCOMPARE(access(f.window).current_pane_view()->launcher, second.data());

        answer(f.window, QStringLiteral("x"));
        QCOMPARE(first_chain.calls, QStringList {QStringLiteral("pose 1")});
        // Index 0 is the chain's own pose 1, so the answer is at index 1.
        QCOMPARE(second_chain.calls.at(1), QStringLiteral("answer 1: x"));
        // Both are due by now: the first launcher was replaced and the second was answered, which
        // leaves step 2 of the second chain open.
        processDeferredDeletes();
        QVERIFY(!first && !second);
        QCOMPARE(launcherTitle(f.window), second_chain.title(2));

        // Escape, and the window is back to no launcher.
        QTest::keyClick(access(f.window).launcher()->getPromptEditor(), Qt::Key_Escape);
        processDeferredDeletes();
        QCOMPARE(access(f.window).launcher(), nullptr);
        QVERIFY(!WindowTest::has(access(f.window).window_context(), Context::LAUNCHER));
        QVERIFY(access(f.window).current_pane_view()->getPrevOptions().empty());
    }

    void stepThatStaysOpen()
    {
        PromptsFixture f;
        QVERIFY(f.ready());
        FakeChain chain(f.window, QStringLiteral("A"));
        chain.keep_open = true;
        // Starts at the last step because its answer slot poses nothing, so no new launcher takes
        // the place of the open one.
        chain.step3();
        QPointer<Launcher> launcher = access(f.window).launcher();
        launcher->setEditorText(QStringLiteral("hello world"));
        // Selects "world", which starts at index 6 and is 5 long. The cursor ends up at 6 + 5 =
        // 11, the last number in the state entry below.
        launcher->setEditorSelection(6, 5);
        QTest::keyClick(launcher->getPromptEditor(), Qt::Key_Return);
        processDeferredDeletes();
        QVERIFY(launcher);
        QCOMPARE(access(f.window).launcher(), launcher.data());
        QVERIFY(WindowTest::has(access(f.window).window_context(), Context::LAUNCHER));
        QCOMPARE(chain.calls,
                 (QStringList {QStringLiteral("pose 3"), QStringLiteral("answer 3: hello world"),
                               QStringLiteral("state: hello world 6 5 11")}));
        // Answering did not close this launcher, so the test closes it explicitly.
        QVERIFY(f.window.closeLauncher());
        processDeferredDeletes();
        QVERIFY(!launcher);
    }

    void focusGoesToTheLauncher()
    {
        PromptsFixture f;
        f.window.activateWindow();
        // A widget has the focus only in an active window, so being exposed is not enough here.
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        FakeChain chain(f.window, QStringLiteral("A"));
        chain.step1();
        QLineEdit* editor = access(f.window).launcher()->getPromptEditor();
        QTRY_VERIFY(editor->hasFocus());

        // Activating the window again.
        f.table->setFocus(Qt::OtherFocusReason);
        QVERIFY(!editor->hasFocus());
        // A made-up event stands for the window being activated again. sendEvent delivers it
        // before returning and does not take ownership, so it can live on the stack and the focus
        // can be checked right away.
        QEvent activation(QEvent::ActivationChange);
        QCoreApplication::sendEvent(&f.window, &activation);
        QVERIFY(editor->hasFocus());

        // Focusing the pane.
        f.table->setFocus(Qt::OtherFocusReason);
        QVERIFY(!editor->hasFocus());
        access(f.window).current_pane_view()->setFocus(Qt::OtherFocusReason);
        QVERIFY(editor->hasFocus());

        // Once the launcher is gone the table has the focus again.
        QVERIFY(f.window.closeLauncher());
        QTRY_VERIFY(f.table->hasFocus());
    }
};

QTEST_MAIN(TestPrompts)
#include "tst_prompts.moc"
