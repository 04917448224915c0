/*
 * Drives the metadata panel of a real MainWindow on files in a temporary folder that is new for
 * each test. Tables are opened through the window, the panel's child widgets are found by object
 * name, and the results are read from the models, the undo stacks and the disk. The rename tests
 * install their answers for the input dialog and the message boxes before they click, because they
 * check the outcome straight after the click.
 */
#include <memory>

#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QUndoStack>
#include <QtTest/QtTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "filemetadatawidget.h"
#include "inputdialog.h"
#include "modeltestaccess.h"
#include "savetestutil.h"
#include "windowtestaccess.h"
#include "windowtestutil.h"

using namespace SaveTest;

// The metadata panel inside the window: it follows the active table without
// sending it anything, and its rename reaches the file through the window,
// which never loses the file the user chose to overwrite without saying so.
class TestMetadataPanel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { useTestAppData(); }
    void init();
    void cleanup();

    void switchingTablesSendsNothing();
    void renameOverwritesThroughTheWindow();
    void failedRenameIsReported();

private:
    QString path(QString const& name) const { return dir->filePath(name); }
    TableView* open(QString const& name, QByteArray const& bytes);
    // The lookup goes by object name: if the panel's button is named otherwise, findChild()
    // returns null and the click crashes.
    void clickRename() { access(*window).file_metadata_widget()->findChild<QPushButton*>("renameButton")->click(); }

    std::unique_ptr<QTemporaryDir> dir;
    QPointer<MainWindow> window;
};

void TestMetadataPanel::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    window = new MainWindow;
    setExtensions(*window);
}

void TestMetadataPanel::cleanup()
{
    // The answerer is set on the class, not on one dialog, so it would otherwise carry over into
    // the next test.
    InputDialog::setAnswerer({});
    // The window goes before the folder that holds its open files. The QPointer is null
    // afterwards, so no stale pointer stays between tests.
    delete window.data();
    dir.reset();
}

TableView* TestMetadataPanel::open(QString const& name, QByteArray const& bytes)
{
    // QVERIFY returns without a value and cannot be used in a function that returns a pointer;
    // callers must check for null instead.
    if (!writeFile(path(name), bytes) || !window->openFiles({path(name)}))
        return nullptr;
    return access(*window).current_table_view();
}

void TestMetadataPanel::switchingTablesSendsNothing()
{
    TableView* plain = open(QStringLiteral("plain.csv"), "a,b\n1,2\n");
    TableView* tabbed = open(QStringLiteral("tabbed.tsv"), "a\tb\n1\t2\n");
    QVERIFY(plain && tabbed);
    FileMetadataWidget* panel = access(*window).file_metadata_widget();
    QComboBox* save_delimiter = panel->findChild<QComboBox*>("saveDelimiterCombo");
    QLabel* name = panel->findChild<QLabel*>("fileNameLabel");

    // The second file was opened last, so starting with the first makes each step a real switch.
    // Both tables are visited twice, which also covers coming back to one after the other has
    // filled the panel, and the loop ends on the tabbed table.
    for (TableView* table : {plain, tabbed, plain, tabbed}) {
        window->setActiveTable(table);
        QCOMPARE(panel->table_model, table->getModel());
        QCOMPARE(name->text(), QFileInfo(MainWindow::filepathOfTable(table)).fileName());
        // The combo box shows the word "tab" where the model holds the character "\t".
        QCOMPARE(save_delimiter->currentText(), table == plain ? QStringLiteral(",") : QStringLiteral("tab"));
    }
    // No save parameter went to either table: no undo step, no change.
    QVERIFY(plain->getUndoStack()->isClean() && plain->getUndoStack()->count() == 0);
    QVERIFY(tabbed->getUndoStack()->isClean() && tabbed->getUndoStack()->count() == 0);
    // A delimiter sent while the panel was being refilled would show here, for example as a tab on
    // the comma table.
    QCOMPARE(access(*plain->getModel()).saveDelimiter(), QStringLiteral(","));
    QCOMPARE(access(*tabbed->getModel()).saveDelimiter(), QStringLiteral("\t"));

    // A change by the user goes to the active table only.
    save_delimiter->setCurrentText(QStringLiteral(";"));
    // The loop left the tabbed table active, so ";" lands there while the other keeps ",".
    QCOMPARE(access(*tabbed->getModel()).saveDelimiter(), QStringLiteral(";"));
    QCOMPARE(access(*plain->getModel()).saveDelimiter(), QStringLiteral(","));
}

void TestMetadataPanel::renameOverwritesThroughTheWindow()
{
    TableView* table = open(QStringLiteral("a.csv"), "mine\n");
    QVERIFY(table);
    // Written straight to disk and never opened, so the rename meets a file that no table holds.
    QVERIFY(writeFile(path("b.csv"), "theirs\n"));
    InputDialog::setAnswerer([](InputDialog& dialog) {
        dialog.setTextValue(QStringLiteral("b.csv"));
        return true;
    });
    BoxAnswers boxes;
    boxes.script = {QStringLiteral("&Overwrite")};
    clickRename();
    QCOMPARE(boxes.texts, QStringList {QStringLiteral("A file already exists there. Do you want to overwrite it?")});
    // The old name is gone and the new one holds the old bytes: the file was moved over the other,
    // not copied.
    QVERIFY(!QFile::exists(path("a.csv")));
    QCOMPARE(readFile(path("b.csv")), QByteArray("mine\n"));
    QCOMPARE(MainWindow::filepathOfTable(table), path("b.csv"));
    QCOMPARE(access(*window).file_metadata_widget()->findChild<QLabel*>("fileNameLabel")->text(),
             QStringLiteral("b.csv"));
}

void TestMetadataPanel::failedRenameIsReported()
{
    TableView* table = open(QStringLiteral("a.csv"), "mine\n");
    QVERIFY(table);
    InputDialog::setAnswerer([](InputDialog& dialog) {
        // The folder "missing" is never created, so the rename has nowhere to put the file.
        dialog.setTextValue(QStringLiteral("missing/c.csv"));
        return true;
    });
    BoxAnswers boxes;
    clickRename();
    // QCOMPARE leaves the test on failure, so the index below is reached only when there is a text
    // to read.
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY(boxes.texts[0].startsWith(QStringLiteral("The file could not be renamed.")));
    // After the failure both the bytes on disk and the table's path must be the old ones, so that
    // the table still points at its file.
    QCOMPARE(readFile(path("a.csv")), QByteArray("mine\n"));
    QCOMPARE(MainWindow::filepathOfTable(table), path("a.csv"));
}

QTEST_MAIN(TestMetadataPanel)
#include "tst_metadatapanel.moc"
