#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include "fileimportwidget.h"
#include "importwindow.h"
#include "savetestutil.h"
#include "tutorialfile.h"
#include "tutorialwindow.h"
#include "windowtestaccess.h"

using namespace SaveTest;

// The windows a main window opens over itself that no other test follows
// from the window's side: the tutorial window with its example file (each
// closes the other, once), and the import window reached by opening a
// document the program offers to import.
class TestSecondaryWindows : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { useTestAppData(); }
    void init();
    void cleanup();

    void tutorialPlacement_data();
    void tutorialPlacement();
    void closingTheTutorialWindowClosesItsFileOnce();
    void closingTheTutorialFileClosesTheWindowFirst();
    void openingAJsonFileOffersTheImport();

private:
    // The tutorial's table, or null.
    TableView* tutorialTable() const { return window->getTableView(Utilities::getTutorialFilepath()); }

    std::unique_ptr<QTemporaryDir> dir;
    QPointer<MainWindow> window;
};

void TestSecondaryWindows::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    makeTutorialFile();
    QVERIFY(QFile::exists(Utilities::getTutorialFilepath()));
    window = new MainWindow;
    setExtensions(*window);
}

void TestSecondaryWindows::cleanup()
{
    MsgBox::setAnswerer({});
    delete window.data();
    dir.reset();
}

void TestSecondaryWindows::tutorialPlacement_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("expected_x");
    // 20 px inside the right edge ...
    QTest::newRow("wide") << 1200 << 100 + 1200 - 620;
    // ... but never less than 400 px right of the left edge.
    QTest::newRow("narrow") << 900 << 100 + 400;
}

void TestSecondaryWindows::tutorialPlacement()
{
    QFETCH(int, width);
    QFETCH(int, expected_x);
    window->move(100, 50);
    window->resize(width, 700);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.data()));
    // The placement works from the frame's position; offscreen it is the
    // position asked for.
    int const mx = window->x();
    int const my = window->y();
    window->showTutorial(true, false);
    QPointer<TutorialWindow> const tutorial = access(*window).tutorial_window();
    QVERIFY(tutorial);
    QVERIFY(tutorial->isVisible());
    QCOMPARE(tutorial->size(), QSize(600, 600));
    QCOMPARE(tutorial->pos(), QPoint(expected_x - 100 + mx, my + 40));
    QVERIFY(tutorialTable());

    // Only the window: the file stays.
    window->showTutorial(false, true);
    QTRY_VERIFY(tutorial.isNull());
    QVERIFY(!access(*window).tutorial_window());
    QVERIFY(tutorialTable());
}

void TestSecondaryWindows::closingTheTutorialWindowClosesItsFileOnce()
{
    window->show();
    window->showTutorial(true, false);
    TableView* table = tutorialTable();
    QVERIFY(table);
    editCell(table, 0, 0, QStringLiteral("changed"));
    QPointer<TutorialWindow> const tutorial = access(*window).tutorial_window();

    BoxAnswers boxes;
    boxes.script << QStringLiteral("&Cancel");
    tutorial->close();
    QTRY_VERIFY(tutorial.isNull());
    // One question for the edited file, kept by the cancel; the window is
    // gone and forgotten.
    QCOMPARE(boxes.texts.size(), 1);
    QCOMPARE(tutorialTable(), table);
    QVERIFY(!access(*window).tutorial_window());

    // Without edits the file simply closes with it.
    table->getUndoStack()->setClean();
    window->showTutorial(true, true);
    QPointer<TutorialWindow> const again = access(*window).tutorial_window();
    again->close();
    QTRY_VERIFY(again.isNull());
    QVERIFY(!tutorialTable());
    QCOMPARE(boxes.texts.size(), 1);
}

void TestSecondaryWindows::closingTheTutorialFileClosesTheWindowFirst()
{
    window->show();
    QString const other_path = dir->filePath(QStringLiteral("other.csv"));
    QVERIFY(writeFile(other_path, "a\n"));
    QVERIFY(window->openFiles({other_path}));
    QPointer<TableView> const other = window->getTableView(other_path);
    window->showTutorial(true, false);
    QPointer<TableView> const table = tutorialTable();
    QVERIFY(table && other && table != other);
    editCell(table, 0, 0, QStringLiteral("changed"));
    QPointer<TutorialWindow> const tutorial = access(*window).tutorial_window();

    BoxAnswers boxes;
    boxes.script << QStringLiteral("&Cancel");
    bool window_gone_when_asked = false;
    boxes.on_ask = [&] { window_gone_when_asked = !access(*window).tutorial_window(); };
    QVERIFY(!window->closeFile(table));
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY(window_gone_when_asked);
    // The close was cancelled: the table stays, the window does not come
    // back, and closing it asked nothing more.
    QTRY_VERIFY(tutorial.isNull());
    QVERIFY(table);
    QCOMPARE(tutorialTable(), table.data());
    QCOMPARE(boxes.texts.size(), 1);

    // Closed for good: the other tables stay.
    boxes.script << QStringLiteral("Do&n't Save");
    QVERIFY(window->closeFile(table));
    QVERIFY(!tutorialTable());
    QVERIFY(other);
    QCOMPARE(window->getTableView(other_path), other.data());
}

void TestSecondaryWindows::openingAJsonFileOffersTheImport()
{
    window->settings.setValue(SettingType::DETECT_IMPORTED_FILE_TYPE, true);
    QString const json = dir->filePath(QStringLiteral("people.json"));
    QVERIFY(writeFile(json, "[{\"name\": \"Ada\"}]"));
    BoxAnswers boxes;
    boxes.script << QStringLiteral("&Import");
    window->openFiles({json});
    QCOMPARE(boxes.texts,
             QStringList {QStringLiteral("This appears to be a JSON file.\nWould you like to import it?")});
    QVERIFY(!window->getTableView(json));
    QPointer<ImportWindow> const import = access(*window).import_window();
    QVERIFY(import);
    QVERIFY(import->isVisible());
    QCOMPARE(import->tabWidget()->count(), 1);
    QCOMPARE(import->tabAt(0)->getFile().source, json);
    import->close();
    QTRY_VERIFY(import.isNull());
}

QTEST_MAIN(TestSecondaryWindows)
#include "tst_secondarywindows.moc"
