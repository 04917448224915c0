// The main window's side of the import window: opening it with the stored
// import defaults, handing it files, keeping its options when it closes and
// opening the tables it writes.

#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QTabWidget>

#include "configrecorder.h"
#include "fileimportwidget.h"
#include "importwindow.h"
#include "msgbox.h"
#include "testutil.h"
#include "windowtestaccess.h"
#include "windowtestutil.h"

// Each test gets a fresh main window from init, but the temporary directory and the files in it
// last for the whole run. A test that depends on a file being absent has to remove it first.
class TestImport : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir;
    std::unique_ptr<MainWindow> window;
    QString answer;

    QString file(QString const& name, QByteArray const& bytes)
    {
        QString const path = dir.filePath(name);
        TestUtil::writeFile(path, bytes);
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(WindowTest::useTestAppData());
        MsgBox::setAnswerer([this](MsgBox& box) -> QAbstractButton* {
            // Without an answer, a box with a single button gets that button. A box with a real
            // choice gets nullptr, so no button is picked on the test's behalf.
            if (answer.isEmpty())
                return box.buttons().size() == 1 ? box.buttons().first() : nullptr;
            return box.buttonWithText(answer);
        });
    }
    // The answerer captures this, so it is replaced before the test object goes away.
    void cleanupTestCase() { MsgBox::setAnswerer({}); }
    void init()
    {
        QVERIFY(dir.isValid());
        answer.clear();
        window = std::make_unique<MainWindow>();
        window->resize(1000, 800);
        window->show();
    }
    // Without this, init would build the next window before the assignment destroyed the old one,
    // and two would exist for a moment.
    void cleanup() { window.reset(); }

    void importFileOpensTheWindowOnce()
    {
        ExtensionData defaults(QStringLiteral("tsv"), QStringLiteral("|"), QStringLiteral("|"));
        window->setImportDefaults(defaults, false, false, false);
        QString const a = file(QStringLiteral("a.json"), "[{\"x\": 1}]");
        QString const b = file(QStringLiteral("b.xml"), "<r><x>1</x></r>");

        window->importFile(a);
        // A QPointer turns null when the window is deleted, which is checked further down. A raw
        // pointer would dangle there.
        QPointer<ImportWindow> const import = access(*window).import_window();
        QVERIFY(import);
        QVERIFY(import->isVisible());
        QCOMPARE(import->windowModality(), Qt::WindowModal);
        QCOMPARE(import->size(), QSize(850, 600));
        QVERIFY(import->testAttribute(Qt::WA_DeleteOnClose));
        // The stored defaults reach the window.
        ExtensionData const shown = import->getExtensionData();
        QCOMPARE(shown.extension, QStringLiteral("tsv"));
        QCOMPARE(shown.delimiter, QStringLiteral("|"));
        QVERIFY(!import->getSaveLocalToOriginating());
        QVERIFY(!import->getOpenFilesAfterImporting());
        QVERIFY(!import->getPreserveStructure());

        // A second file while the window is open must land in the same window, as its second tab.
        window->importFile(b);
        QCOMPARE(access(*window).import_window(), import.data());
        QCOMPARE(import->tabWidget()->count(), 2);
        QCOMPARE(import->tabAt(1)->getFile().source, b);

        // Closing from the title bar signals nothing; the window forgets it.
        ConfigRecorder config(*window);
        import->close();
        // WA_DeleteOnClose deletes through deleteLater, and no event loop runs between these
        // lines. Without delivering the event by hand, the window would still exist at the next
        // check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(import.isNull());
        QVERIFY(!access(*window).import_window());
        QVERIFY(config.written.empty());
        QVERIFY(window->commandImport());
        QVERIFY(access(*window).import_window());
    }

    void cancelKeepsTheOptions()
    {
        window->openImportWindow();
        ImportWindow* import = access(*window).import_window();
        ExtensionData options(QStringLiteral("psv"), QStringLiteral("|"), QStringLiteral("|"));
        options.line_ending = LineEndingType::WINDOWS;
        import->setDefaultOptions(options, false, true, false);
        // The recorder starts after the options are set, so the single write counted below belongs
        // to the cancel.
        ConfigRecorder config(*window);
        // The slot is called by name, so renaming it still compiles and fails only when the test
        // runs. In the same thread the call is direct, and the write is recorded before it
        // returns.
        QMetaObject::invokeMethod(import, "onCancelClicked");
        QCOMPARE(config.written.size(), std::size_t(1));
        ConfigData const& written = config.written.front();
        QCOMPARE(written.import_extension_data.extension, QStringLiteral("psv"));
        QCOMPARE(written.import_extension_data.line_ending, LineEndingType::WINDOWS);
        QVERIFY(!written.save_local_in_originating_dir);
        QVERIFY(written.open_files_after_import);
        QVERIFY(!written.preserve_structure);
    }

    void importedFilesOpen_data()
    {
        QTest::addColumn<bool>("openAfter");
        QTest::newRow("opened") << true;
        QTest::newRow("not opened") << false;
    }
    void importedFilesOpen()
    {
        QFETCH(bool, openAfter);
        QString const json = file(QStringLiteral("people.json"), "[{\"name\": \"Ann\"}, {\"name\": \"Bo\"}]");
        QString const output = dir.filePath(QStringLiteral("people.csv"));
        // Both rows write the same people.csv. A copy left by the first row would let the
        // existence check of the second pass without any import.
        QFile::remove(output);
        window->setImportDefaults(ExtensionData(QStringLiteral("csv"), QStringLiteral(","), QStringLiteral(",")), true,
                                  openAfter, false);
        // The offer to import a JSON file that is opened.
        answer = QStringLiteral("&Import");
        window->openFiles({json});
        answer.clear();
        QPointer<ImportWindow> const import = access(*window).import_window();
        QVERIFY(import);
        QCOMPARE(import->tabWidget()->count(), 1);

        // The checks follow without waiting, so the slot has to finish the import and close the
        // window before it returns.
        QMetaObject::invokeMethod(import, "onImportClicked");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(import.isNull());
        QVERIFY(QFileInfo::exists(output));
        TableView* table = access(*window).current_pane_view()->getTableView(output);
        // One comparison serves both rows: a table is expected for true and null for false.
        QCOMPARE(table != nullptr, openAfter);
        if (table) {
            // The rows may arrive after the table is opened, so this polls while events are
            // processed. Three rows are the header and two people, which puts Ann in row 1.
            QTRY_VERIFY(table->model()->rowCount() >= 3);
            QCOMPARE(table->model()->index(1, 0).data().toString(), QStringLiteral("Ann"));
        }
    }
};

QTEST_MAIN(TestImport)
#include "tst_import.moc"
