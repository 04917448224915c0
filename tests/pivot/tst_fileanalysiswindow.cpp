/*
 * Builds the analysis window over a small CSV table and checks it from the outside: switches are
 * found by their label text, the current tab through the tab widget, and copied numbers through
 * the clipboard. Every test makes its own window, while init reloads the table before each. The
 * option tests share showsEverywhere, which is also called from inside signal handlers to see what
 * the tabs show at the moment the window reports a change. The last test needs real geometry and
 * therefore shows the window on screen.
 */
#include <memory>

#include <QtCore/QTemporaryDir>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabWidget>

#include "clippedwidgets.h"
#include "columnanalysiswidget.h"
#include "englishlocale.h"
#include "fileanalysiswindow.h"
#include "pivottablecontrolswidget.h"
#include "pivottablewidget.h"
#include "pivottestutil.h"
#include "statisticswidget.h"
#include "togglebutton.h"
#include "uniquevalueswidget.h"

// The four-tab analysis window over a real table: its tabs, where Copy goes,
// and how the three display options are kept in step and reported.

namespace AnalysisWindowTest {

// The switch of a panel whose label holds the word.
ToggleButton* switchOf(QWidget* panel, QString const& word)
{
    // Goes by the visible label, so no access to the panel's members is needed. The match is
    // case-sensitive, the first one wins, and the result is null when no label holds the word.
    for (ToggleButton* button : panel->findChildren<ToggleButton*>()) {
        for (QLabel const* label : button->findChildren<QLabel*>()) {
            if (label->text().contains(word))
                return button;
        }
    }
    return nullptr;
}

bool isOn(QWidget* panel, QString const& word)
{
    ToggleButton const* button = switchOf(panel, word);
    // A panel without such a switch reads as off.
    return button && button->toggle_switch->isChecked();
}

// The thousands switch of each of the four tabs, in tab order.
QList<bool> thousandsStates(FileAnalysisWindow& window)
{
    // The first three tabs are searched for their switch; the pivot tab is asked through its strip
    // of controls.
    return {isOn(window.getStatisticsWidget(), QStringLiteral("Thousands")),
            isOn(window.getColumnAnalysisWidget(), QStringLiteral("Thousands")),
            isOn(window.getUniqueValuesWidget(), QStringLiteral("Thousands")),
            window.getPivotTableWidget()->getControls()->getUseThousandsSeparators()};
}

// Selects which of the window's three setters, signals and sets of switches a data row is about.
enum class Option { THOUSANDS, HIDE_COLUMNS, EXCLUDE_EMPTY };

// Whether every tab that shows the option shows the value.
bool showsEverywhere(FileAnalysisWindow& window, Option option, bool value)
{
    switch (option) {
    case Option::THOUSANDS:
        // The parentheses matter: this is a list of four copies of the value, not a list of two
        // elements.
        return thousandsStates(window) == QList<bool>(4, value);
    case Option::HIDE_COLUMNS:
        // This option is read from the statistics tab alone, and the next one from the unique
        // values tab alone.
        return isOn(window.getStatisticsWidget(), QStringLiteral("Hide")) == value;
    case Option::EXCLUDE_EMPTY:
        return isOn(window.getUniqueValuesWidget(), QStringLiteral("Exclude")) == value;
    }
    // Not reached for the three enumerators, but the function needs a return after the switch.
    return false;
}

} // namespace AnalysisWindowTest

// Lets the enum travel through QVariant, which addColumn and QFETCH use. The macro has to stand at
// global scope, outside the namespace.
Q_DECLARE_METATYPE(AnalysisWindowTest::Option)

class TestFileAnalysisWindow : public QObject {
    Q_OBJECT

public:
    // Number texts follow the system locale: fix it before anything reads it.
    static void initMain() { pinEnglishLocale(); }

private slots:
    void init();
    void tabsInOrder();
    void copyGoesToTheCurrentTab();
    void settersKeepTabsInStep_data();
    void settersKeepTabsInStep();
    void switchInOnePanelFlipsAllTabs();
    void pivotControlsFitTheDefaultWindow();

private:
    // Declared before the model, so at the end the model is destroyed before the directory with
    // its CSV file is removed.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TableModel> model;
};

// Gives each test a new directory and model. loadTable returns null when the file cannot be
// written; the check then fails here and Qt Test skips the test function instead of running it on
// a null model.
void TestFileAnalysisWindow::init()
{
    dir = std::make_unique<QTemporaryDir>();
    model = PivotTestUtil::loadTable(*dir, PivotTestUtil::twelve_rows);
    QVERIFY(model);
}

void TestFileAnalysisWindow::tabsInOrder()
{
    FileAnalysisWindow window(model.get(), Settings());
    QTabWidget* tabs = window.getTabWidget();
    QCOMPARE(tabs->count(), 4);
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts << tabs->tabText(i);
    QCOMPARE(texts, (QStringList {"Statistics", "Column Analysis", "Unique Values", "Pivot Table"}));
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(tabs->widget(3), window.getPivotTableWidget());

    window.openTab(FileAnalysisWindow::PIVOT_TABLE_TAB);
    QCOMPARE(tabs->currentIndex(), 3);
    // NO_TAB must keep the current tab. It is tried from two different tabs, so falling back to a
    // fixed one would be noticed.
    window.openTab(FileAnalysisWindow::NO_TAB);
    QCOMPARE(tabs->currentIndex(), 3);
    window.openTab(FileAnalysisWindow::UNIQUE_VALUES_TAB);
    window.openTab(FileAnalysisWindow::NO_TAB);
    QCOMPARE(tabs->currentIndex(), 2);
}

void TestFileAnalysisWindow::copyGoesToTheCurrentTab()
{
    FileAnalysisWindow window(model.get(), Settings());
    // Fills the statistics table by a direct call, so the numbers are there to copy below.
    window.getStatisticsWidget()->populateTableWithStats(StatisticsWidget::ALL_COLUMNS);
    QClipboard* clipboard = QGuiApplication::clipboard();

    // A marker text: if it is still there after Copy, nothing was written to the clipboard.
    clipboard->setText(QStringLiteral("untouched"));
    // The test has set up no pivot table, so Copy has nothing to take here and must not fall back
    // to the filled statistics tab.
    window.openTab(FileAnalysisWindow::PIVOT_TABLE_TAB);
    window.onSelectAll();
    window.onCopy();
    QCOMPARE(clipboard->text(), QStringLiteral("untouched"));

    window.openTab(FileAnalysisWindow::STATISTICS_TAB);
    window.onSelectAll();
    window.onCopy();
    QVERIFY(clipboard->text() != QStringLiteral("untouched"));
    // The sum of the amount column: 10+20+5+7+1+3+100+2+4 is 152, and 1234567 makes it 1234719.
    // The "x" and the empty cell add nothing.
    QVERIFY(clipboard->text().contains(QStringLiteral("1234719")));
}

void TestFileAnalysisWindow::settersKeepTabsInStep_data()
{
    QTest::addColumn<AnalysisWindowTest::Option>("option");
    QTest::newRow("thousands separators") << AnalysisWindowTest::Option::THOUSANDS;
    QTest::newRow("hide columns with no data") << AnalysisWindowTest::Option::HIDE_COLUMNS;
    QTest::newRow("exclude empty cells") << AnalysisWindowTest::Option::EXCLUDE_EMPTY;
}

void TestFileAnalysisWindow::settersKeepTabsInStep()
{
    using AnalysisWindowTest::Option;
    QFETCH(Option, option);
    FileAnalysisWindow window(model.get(), Settings());
    // The string form lets the signal to spy on be chosen at run time from the option.
    char const* signal = option == Option::THOUSANDS ? SIGNAL(thousandsSeparatorsToggledSignal(bool))
        : option == Option::HIDE_COLUMNS             ? SIGNAL(hideColsWithNoDataToggledSignal(bool))
                                                     : SIGNAL(excludeEmptyCellsToggledSignal(bool));
    auto set = [&window, option](bool value, bool emit_signal) {
        switch (option) {
        case Option::THOUSANDS:
            window.setUseThousandsSeparators(value, emit_signal, true);
            break;
        case Option::HIDE_COLUMNS:
            window.setHideColsWithNoData(value, emit_signal, true);
            break;
        case Option::EXCLUDE_EMPTY:
            window.setExcludeEmptyCells(value, emit_signal, true);
            break;
        }
    };
    // Hears only the signal of the option under test; the connections below listen to all three.
    QSignalSpy spy(&window, signal);
    QList<bool> seen_when_told;
    // Context object of the connections. It is destroyed before the list and the window, which
    // ends the connections while everything the lambdas refer to still exists.
    QObject observer;
    // The handlers record whether the tabs already show the new value while the signal is being
    // sent. As all three signals add to one list, a signal of another option would make it too
    // long for the final check.
    QObject::connect(&window, &FileAnalysisWindow::thousandsSeparatorsToggledSignal, &observer,
                     [&](bool value) { seen_when_told << AnalysisWindowTest::showsEverywhere(window, option, value); });
    QObject::connect(&window, &FileAnalysisWindow::hideColsWithNoDataToggledSignal, &observer,
                     [&](bool value) { seen_when_told << AnalysisWindowTest::showsEverywhere(window, option, value); });
    QObject::connect(&window, &FileAnalysisWindow::excludeEmptyCellsToggledSignal, &observer,
                     [&](bool value) { seen_when_told << AnalysisWindowTest::showsEverywhere(window, option, value); });

    // Takes the starting value as found, so the test works with either setting. If it is off, the
    // steps are: on without a signal, then off with one.
    bool const start = AnalysisWindowTest::showsEverywhere(window, option, true);
    set(!start, false);
    QVERIFY(AnalysisWindowTest::showsEverywhere(window, option, !start));
    QCOMPARE(spy.count(), 0);

    set(start, true);
    QVERIFY(AnalysisWindowTest::showsEverywhere(window, option, start));
    // The silent change before has left no trace, so this one signal belongs to the second call.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), start);
    // Told after every tab had changed.
    QCOMPARE(seen_when_told, QList<bool> {true});
}

void TestFileAnalysisWindow::switchInOnePanelFlipsAllTabs()
{
    FileAnalysisWindow window(model.get(), Settings());
    window.getStatisticsWidget()->populateTableWithStats(StatisticsWidget::ALL_COLUMNS);
    QList<bool> const before = AnalysisWindowTest::thousandsStates(window);
    // All four tabs have to agree at the start, or "flipped" would have no single meaning below.
    QCOMPARE(before, QList<bool>(4, before.first()));
    QSignalSpy told(&window, &FileAnalysisWindow::thousandsSeparatorsToggledSignal);

    ToggleButton* button = AnalysisWindowTest::switchOf(window.getColumnAnalysisWidget(), QStringLiteral("Thousands"));
    QVERIFY(button);
    // A click on the switch itself, as a user would do it, in a tab other than the one whose
    // numbers are checked later.
    button->toggle_switch->click();
    QCOMPARE(AnalysisWindowTest::thousandsStates(window), QList<bool>(4, !before.first()));
    // Four switches change but the window reports once, so the tabs do not answer each other's
    // changes with further signals.
    QCOMPARE(told.count(), 1);
    QCOMPARE(told.at(0).at(0).toBool(), !before.first());
    // The statistics tab shows its numbers again in the new form.
    window.openTab(FileAnalysisWindow::STATISTICS_TAB);
    // Copy takes from the current tab, which is why the statistics tab was opened first.
    window.onSelectAll();
    window.onCopy();
    QString const copied = QGuiApplication::clipboard()->text();
    // Exactly one form may appear. If separators were off before, "1,234,719" must be present and
    // "1234719" absent; if they were on, the other way round.
    QCOMPARE(copied.contains(QStringLiteral("1,234,719")), !before.first());
    QCOMPARE(copied.contains(QStringLiteral("1234719")), before.first());
}

// Calls initMain before the application object is made, which is what puts the locale in place in
// time. The test defined further down is still run, as its slot is declared in the class above.
QTEST_MAIN(TestFileAnalysisWindow)
#include "tst_fileanalysiswindow.moc"

void TestFileAnalysisWindow::pivotControlsFitTheDefaultWindow()
{
    // The window as the main window shows it: a tool window holding the
    // analysis window, at 1125 x 650.
    QStackedWidget stack;
    // Set before show(), because changing the flags of a visible widget hides it.
    stack.setWindowFlags(Qt::Tool);
    auto* window = new FileAnalysisWindow(model.get(), Settings());
    // The stack becomes the parent and deletes the window, so the plain new above needs no delete.
    stack.addWidget(window);
    window->openTab(FileAnalysisWindow::PIVOT_TABLE_TAB);
    stack.resize(1125, 650);
    stack.show();
    // Layouts and widths are final only once the window is on screen; measuring earlier could give
    // sizes that are never shown.
    QVERIFY(QTest::qWaitForWindowExposed(&stack));

    PivotTableControlsWidget* controls = window->getPivotTableWidget()->getControls();
    QVERIFY(controls->isVisible());
    // Every text of the strip is whole: the measure boxes, the switch's label,
    // the buttons and the group titles.
    QStringList const clipped = clippedTextWidgets(controls);
    // The failure message names the clipped widgets, so a run on another platform or font tells
    // which text did not fit.
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
    for (QCheckBox const* box : controls->measure_boxes)
        QVERIFY2(box->width() >= box->sizeHint().width(), qPrintable(box->text()));
    // The strip is as wide as its contents, and the window shows all of it.
    QVERIFY(controls->width() >= controls->minimumSizeHint().width());
    // The strip's rectangle in the coordinates of the outer window, so that the two can be
    // compared whatever lies between them.
    QRect const inWindow(controls->mapTo(&stack, QPoint(0, 0)), controls->size());
    QVERIFY2(
        stack.rect().contains(inWindow),
        qPrintable(QStringLiteral("strip right edge %1, window width %2").arg(inWindow.right()).arg(stack.width())));
}
