#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include "paneview.h"
#include "savetestutil.h"
#include "windowtestaccess.h"

using namespace SaveTest;

// The window's saves: its own file, Save As with the dialog and the new
// extension's options, the visible-data copy, the filters and the failure
// message.
class TestSave : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { useTestAppData(); }
    void init();
    void cleanup();

    void unchangedFileSavesByteIdentical();
    void ctrlSOnJustOpenedTableWritesNothing_data();
    void ctrlSOnJustOpenedTableWritesNothing();
    void changedSaveOptionIsWritten();
    void missingFileIsWrittenAgain();
    void untitledTableSavesThroughDialog();
    void filterStrings_data();
    void filterStrings();
    void failureShowsFileAndReason();
    void failedSaveAsKeepsOldFormat();
    void userLineEndingSurvivesSaveAs();
    void visibleDataSaveAsOpensCopy();
    void visibleDataLargeFileQuestion_data();
    void visibleDataLargeFileQuestion();
    void extraneousLinesGoBeforeTheWrite_data();
    void extraneousLinesGoBeforeTheWrite();
    void undoneKeySequenceSavesTheFile_data();
    void undoneKeySequenceSavesTheFile();

private:
    QString path(QString const& name) const { return dir->filePath(name); }
    // Opens the file in the window and answers its active table.
    TableView* open(QString const& filepath);

    std::unique_ptr<QTemporaryDir> dir;
    QPointer<MainWindow> window;
};

void TestSave::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    window = new MainWindow;
    setExtensions(*window);
}

void TestSave::cleanup()
{
    delete window.data();
    dir.reset();
}

TableView* TestSave::open(QString const& filepath)
{
    if (!window->openFiles({filepath}))
        return nullptr;
    return access(*window).current_table_view();
}

void TestSave::unchangedFileSavesByteIdentical()
{
    // UTF-16LE with its mark, CR LF, and a line break inside a quoted field.
    const QString text = QStringLiteral("name,note\r\nAnn,\"two\nlines\"\r\nBo\u00e9,x\r\n");
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<char const*>(text.utf16()), text.size() * 2);
    const QString file = path(QStringLiteral("wide.csv"));
    QVERIFY(writeFile(file, bytes));
    access(*window).user_extensions()[0].line_ending = LineEndingType::WINDOWS;
    access(*window).user_extensions()[0].encoding = EncodingType::UTF_16LE;

    BoxAnswers boxes;
    TableView* table = open(file);
    QVERIFY(table);
    QCOMPARE(cellText(table, 1, 1), QStringLiteral("two\nlines"));
    QVERIFY(window->saveFile(table));
    QVERIFY(boxes.texts.isEmpty());
    QCOMPARE(readFile(file), bytes);
    QVERIFY(table->getUndoStack()->isClean());
}

void TestSave::ctrlSOnJustOpenedTableWritesNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The csv options save LF, RFC 4180 quoting and trailing delimiters.
    QTest::newRow("CR LF") << QByteArray("a,b\r\n1,2\r\n");
    QTest::newRow("short rows") << QByteArray("a,b,c\n1\n2,3\n");
    QTest::newRow("needless quotes") << QByteArray("\"a\",b\n\"1\",\"x\"\"y\"\n");
    QTest::newRow("no final line break") << QByteArray("a,b\n1,2");
    QByteArray binary("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x01\0", 20);
    for (int i = 0; i < 512; ++i)
        binary.append(char((i * 37 + 11) % 256));
    QTest::newRow("binary file") << binary;
}

// A table just opened and saved with Ctrl+S leaves its file as it is: the
// save options would rewrite line endings, quoting and short rows, and a
// file that is no table at all would be destroyed.
void TestSave::ctrlSOnJustOpenedTableWritesNothing()
{
    QFETCH(QByteArray, bytes);
    const QString file = path(QStringLiteral("a.csv"));
    QVERIFY(writeFile(file, bytes));
    const QDateTime old_time = QDateTime::currentDateTimeUtc().addDays(-30);
    {
        QFile touch(file);
        QVERIFY(touch.open(QIODevice::ReadWrite));
        QVERIFY(touch.setFileTime(old_time, QFileDevice::FileModificationTime));
    }
    const QDateTime written = QFileInfo(file).lastModified();

    BoxAnswers boxes;
    TableView* table = open(file);
    QVERIFY(table);
    QVERIFY(table->getUndoStack()->isClean());
    window->commands.saveFile.action->trigger();
    QVERIFY(boxes.texts.isEmpty());
    QCOMPARE(readFile(file), bytes);
    QCOMPARE(QFileInfo(file).lastModified(), written);
    QVERIFY(table->getUndoStack()->isClean());
    QVERIFY((access(*window).window_context() & Context::FILE_BACKED) != Context::NONE);
    QVERIFY(window->commandSaveFile());
}

// A save option chosen for the table is a change: the save writes it, and
// undoing it back to the saved state writes the file as it was.
void TestSave::changedSaveOptionIsWritten()
{
    const QString file = path(QStringLiteral("a.csv"));
    QVERIFY(writeFile(file, "a,b\n1,2\n"));
    TableView* table = open(file);
    QVERIFY(table);

    table->setLineEndingForFileSaveCommand(LineEndingType::WINDOWS, false);
    QVERIFY(!table->getUndoStack()->isClean());
    QVERIFY(window->commandSaveFile());
    QCOMPARE(readFile(file), QByteArray("a,b\r\n1,2\r\n"));

    // Saved: a second save has nothing to write.
    QVERIFY(window->commandSaveFile());
    QCOMPARE(readFile(file), QByteArray("a,b\r\n1,2\r\n"));

    table->undo();
    QVERIFY(!table->getUndoStack()->isClean());
    QVERIFY(window->commandSaveFile());
    QCOMPARE(readFile(file), QByteArray("a,b\n1,2\n"));
}

void TestSave::missingFileIsWrittenAgain()
{
    const QString file = path(QStringLiteral("a.csv"));
    QVERIFY(writeFile(file, "a,b\n1,2\n"));
    TableView* table = open(file);
    QVERIFY(table);
    QVERIFY(QFile::remove(file));
    QVERIFY(window->commandSaveFile());
    QCOMPARE(readFile(file), QByteArray("a,b\n1,2\n"));
}

void TestSave::untitledTableSavesThroughDialog()
{
    TableView* table = access(*window).current_table_view();
    QVERIFY(table);
    QCOMPARE(table->getModel()->getTableName(), QStringLiteral("untitled"));
    QCOMPARE(access(*window).window_context() & Context::FILE_BACKED, Context::NONE);
    editCell(table, 0, 0, QStringLiteral("hello"));

    DialogAnswers dialogs;
    dialogs.paths << path(QStringLiteral("fresh"));
    QVERIFY(window->commandSaveFile());
    QCOMPARE(dialogs.requests.size(), 1);
    QCOMPARE(dialogs.requests[0].kind, FileDialogHelper::Kind::SAVE_FILE_NAME);
    QCOMPARE(dialogs.requests[0].caption, QStringLiteral("Save File"));
    QCOMPARE(dialogs.requests[0].dir, QString());
    QCOMPARE(dialogs.selected_filters[0], QStringLiteral("CSV File (*.csv)"));

    // The bare name took the selected filter's suffix.
    const QString written = path(QStringLiteral("fresh.csv"));
    QCOMPARE(MainWindow::filepathOfTable(table), written);
    QCOMPARE(readFile(written), QByteArray("hello\n"));
    QCOMPARE(access(*window).window_context() & Context::FILE_BACKED, Context::FILE_BACKED);
    QVERIFY(table->getUndoStack()->isClean());
    QCOMPARE(table->getModel()->getTableName(), QStringLiteral("fresh.csv"));
    QVERIFY(window->windowTitle().contains(QStringLiteral("fresh.csv")));

    // A cancelled dialog changes nothing.
    editCell(table, 0, 0, QStringLiteral("again"));
    QVERIFY(!window->commandSaveFileAs());
    QCOMPARE(MainWindow::filepathOfTable(table), written);
    QVERIFY(!table->getUndoStack()->isClean());
}

void TestSave::filterStrings_data()
{
    QTest::addColumn<QStringList>("extensions");
    QTest::addColumn<QString>("save_filter");
    QTest::addColumn<QString>("open_filter");

    QTest::newRow("csv and tsv") << QStringList {"csv", "tsv"}
                                 << "All Files (*.*);;CSV File (*.csv);;TSV File (*.tsv);;No Extension (*.)"
                                 << "All Files (*.*);;Table Files (*.csv *.tsv)";
    QTest::newRow("none, empty and upper case")
        << QStringList {"(none)", "", "TXT", "txt"}
        << "All Files (*.*);; File (*.);;TXT File (*.txt);;TXT File (*.txt);;No Extension (*.)"
        << "All Files (*.*);;Table Files (* * *.txt *.txt)";
    QTest::newRow("no extensions") << QStringList {} << "All Files (*.*);;No Extension (*.)"
                                   << "All Files (*.*);;Table Files ()";
}

void TestSave::filterStrings()
{
    QFETCH(QStringList, extensions);
    QFETCH(QString, save_filter);
    QFETCH(QString, open_filter);
    access(*window).user_extensions().clear();
    for (QString const& extension : extensions)
        access(*window).user_extensions().emplace_back(extension, QStringLiteral(","), QStringLiteral(","));
    QCOMPARE(window->getFiletypeFilter(false), save_filter);
    QCOMPARE(window->getFiletypeFilter(true), open_filter);
}

void TestSave::failureShowsFileAndReason()
{
    const QString file = path(QStringLiteral("a.csv"));
    QVERIFY(writeFile(file, "x,y\n"));
    const QString regular = path(QStringLiteral("plain.txt"));
    QVERIFY(writeFile(regular, "not a folder"));
    TableView* table = open(file);
    QVERIFY(table);
    editCell(table, 0, 0, QStringLiteral("z"));

    // A path below a regular file cannot be written, also by root.
    const QString impossible = regular + QStringLiteral("/b.csv");
    table->getModel()->tableData.getDataContainer()->setFilepath(impossible);
    BoxAnswers boxes;
    QVERIFY(!window->saveFile(table));
    QCOMPARE(boxes.texts.size(), 1);
    const QStringList lines = boxes.texts[0].split(u'\n');
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], QStringLiteral("File failed to save."));
    QCOMPARE(boxes.formats, QList<Qt::TextFormat> {Qt::PlainText}); // the path shows as written
    QCOMPARE(lines[1], QString());
    QCOMPARE(lines[2], QStringLiteral("File: ") + impossible);
    QVERIFY(lines[3].startsWith(QStringLiteral("Reason: ")));
    QVERIFY(lines[3].size() > QStringLiteral("Reason: ").size());
    QCOMPARE(boxes.buttons[0], QStringList {QStringLiteral("OK")});
    QVERIFY(!table->getUndoStack()->isClean());
    QCOMPARE(readFile(file), QByteArray("x,y\n"));
}

// A Save As whose write fails leaves the table as it was: the next save
// writes its own file in its own format.
void TestSave::failedSaveAsKeepsOldFormat()
{
    const QString file = path(QStringLiteral("a.csv"));
    QVERIFY(writeFile(file, "x,y\n"));
    const QString regular = path(QStringLiteral("plain.txt"));
    QVERIFY(writeFile(regular, "not a folder"));
    access(*window).user_extensions()[1].line_ending = LineEndingType::WINDOWS;
    TableView* table = open(file);
    QVERIFY(table);
    editCell(table, 0, 0, QStringLiteral("z"));

    BoxAnswers boxes;
    DialogAnswers dialogs;
    const QString impossible = regular + QStringLiteral("/b.tsv");
    dialogs.paths << impossible;
    QVERIFY(!window->commandSaveFileAs());
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY(boxes.texts[0].contains(QStringLiteral("\n\nFile: ") + impossible + QStringLiteral("\nReason: ")));
    QCOMPARE(table->getExtension(), QStringLiteral("csv"));
    QCOMPARE(table->getOpenDelimiter(), QStringLiteral(","));
    QCOMPARE(table->getSaveDelimiter(), QStringLiteral(","));
    QCOMPARE(table->getLineEnding(), LineEndingType::UNIX);
    QCOMPARE(MainWindow::filepathOfTable(table), file);

    QVERIFY(window->saveFile(table));
    QCOMPARE(readFile(file), QByteArray("z,y\n"));
}

void TestSave::userLineEndingSurvivesSaveAs()
{
    const QString file = path(QStringLiteral("a.csv"));
    QVERIFY(writeFile(file, "x,y\n1,2\n"));
    TableView* table = open(file);
    QVERIFY(table);
    table->setLineEndingForFileSaveCommand(LineEndingType::WINDOWS, true);

    DialogAnswers dialogs;
    const QString target = path(QStringLiteral("b.tsv"));
    dialogs.paths << target;
    QVERIFY(window->commandSaveFileAs());
    // The user's line ending stays; the delimiter follows the new extension.
    QCOMPARE(readFile(target), QByteArray("x\ty\r\n1\t2\r\n"));
    QCOMPARE(table->getLineEnding(), LineEndingType::WINDOWS);
    QCOMPARE(table->getSaveDelimiter(), QStringLiteral("\t"));
    QCOMPARE(table->getExtension(), QStringLiteral("tsv"));
    QCOMPARE(MainWindow::filepathOfTable(table), target);
    QVERIFY(table->getUndoStack()->isClean());
    QCOMPARE(readFile(file), QByteArray("x,y\n1,2\n"));
}

void TestSave::visibleDataSaveAsOpensCopy()
{
    const QString file = path(QStringLiteral("a.csv"));
    QVERIFY(writeFile(file, "h1,h2\nkeep,1\ndrop,2\nkeep,3\n"));
    TableView* table = open(file);
    QVERIFY(table);
    table->getModel()->concealRawRow(2);
    editCell(table, 0, 0, QStringLiteral("H1"));
    int const tables_before = access(*window).current_pane_view()->getNumTables();

    DialogAnswers dialogs;
    BoxAnswers boxes;
    const QString target = path(QStringLiteral("b.tsv"));
    dialogs.paths << target;
    QVERIFY(window->commandSaveVisibleDataAs());
    QVERIFY(boxes.texts.isEmpty());
    QCOMPARE(readFile(target), QByteArray("H1\th2\nkeep\t1\nkeep\t3\n"));

    // The source stays on its file, unsaved, in its own format.
    QCOMPARE(MainWindow::filepathOfTable(table), file);
    QVERIFY(!table->getUndoStack()->isClean());
    QCOMPARE(table->getExtension(), QStringLiteral("csv"));
    QCOMPARE(table->getSaveDelimiter(), QStringLiteral(","));
    QCOMPARE(readFile(file), QByteArray("h1,h2\nkeep,1\ndrop,2\nkeep,3\n"));

    // The copy is a table of its own, active and saved.
    QCOMPARE(access(*window).current_pane_view()->getNumTables(), tables_before + 1);
    TableView* copy = access(*window).current_table_view();
    QVERIFY(copy != table);
    QCOMPARE(MainWindow::filepathOfTable(copy), target);
    QVERIFY(copy->getUndoStack()->isClean());
    QCOMPARE(cellText(copy, 2, 0), QStringLiteral("keep"));
}

void TestSave::visibleDataLargeFileQuestion_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<bool>("read_only");

    QTest::newRow("read-only") << "&Read-Only\nMode" << true << true;
    QTest::newRow("edit") << "&Edit Mode" << true << false;
    QTest::newRow("don't open") << "Do&n't Open" << false << false;
    QTest::newRow("closed") << "" << false << false;
}

void TestSave::visibleDataLargeFileQuestion()
{
    QFETCH(QString, answer);
    QFETCH(bool, opened);
    QFETCH(bool, read_only);
    const QString file = path(QStringLiteral("a.csv"));
    QVERIFY(writeFile(file, "x,y\n"));
    TableView* table = open(file);
    QVERIFY(table);
    // With the threshold at 0 every copy counts as large, even a tiny one.
    window->settings.setValue(SettingType::MIN_FILE_SIZE_FOR_READ_ONLY_QUERY, 0);
    int const tables_before = access(*window).current_pane_view()->getNumTables();

    DialogAnswers dialogs;
    BoxAnswers boxes;
    boxes.script << answer;
    const QString target = path(QStringLiteral("b.csv"));
    dialogs.paths << target;
    // The file is written whatever the answer.
    QVERIFY(window->commandSaveVisibleDataAs());
    QCOMPARE(readFile(target), QByteArray("x,y\n"));
    QCOMPARE(boxes.texts,
             QStringList {QStringLiteral("The new file is large (0 MB).\nHow would you like to open it?")});
    QCOMPARE(boxes.buttons[0],
             (QStringList {QStringLiteral("&Read-Only\nMode"), QStringLiteral("&Edit Mode"),
                           QStringLiteral("Do&n't Open")}));
    QCOMPARE(boxes.defaults[0], QStringLiteral("&Read-Only\nMode"));

    QCOMPARE(access(*window).current_pane_view()->getNumTables(), tables_before + (opened ? 1 : 0));
    if (opened) {
        QCOMPARE(MainWindow::filepathOfTable(access(*window).current_table_view()), target);
        QCOMPARE(access(*window).current_table_view()->isReadOnly(), read_only);
    } else {
        QCOMPARE(access(*window).current_table_view(), table);
    }
}

void TestSave::extraneousLinesGoBeforeTheWrite_data()
{
    QTest::addColumn<bool>("setting");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("saved");
    QTest::addColumn<int>("steps");
    QTest::addColumn<bool>("changed");
    QTest::newRow("on, trailing empty lines")
        << true << QByteArray("a,b,\n1,2,\n,,\n") << QByteArray("a,b\n1,2\n") << 1 << true;
    QTest::newRow("on, nothing trailing") << true << QByteArray("a,b\n1,2\n") << QByteArray("a,b\n1,2\n") << 0 << true;
    QTest::newRow("off") << false << QByteArray("a,b,\n1,2,\n,,\n") << QByteArray("a,b,\n1,2,\n,,\n") << 0 << true;
    // A table unchanged since it was read is not written at all, so its
    // file keeps its trailing lines.
    QTest::newRow("on, unchanged table") << true << QByteArray("a,b,\n1,2,\n,,\n") << QByteArray("a,b,\n1,2,\n,,\n")
                                         << 0 << false;
}

// With "remove extraneous rows and columns on save" on, the empty rows and
// columns at the table's end are removed as one undo step before the file
// is written; undo brings them back into the table.
void TestSave::extraneousLinesGoBeforeTheWrite()
{
    QFETCH(bool, setting);
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, saved);
    QFETCH(int, steps);
    QFETCH(bool, changed);
    const QString filepath = path(QStringLiteral("t.csv"));
    QVERIFY(writeFile(filepath, file));
    TableView* table = open(filepath);
    QVERIFY(table);
    window->settings.setValue(SettingType::REMOVE_EXTRANEOUS_ROWS_COLS_ON_SAVE, setting);
    // The table no longer matches its file, as after an edit, so the save
    // writes it.
    if (changed)
        table->getUndoStack()->resetClean();
    int const rows = table->getModel()->rowCountRaw();
    int const cols = table->getModel()->columnCountRaw();

    QVERIFY(window->saveFile(table));
    QCOMPARE(readFile(filepath), saved);
    QCOMPARE(table->getUndoStack()->count(), steps);
    QVERIFY(table->getUndoStack()->isClean());
    if (steps == 0)
        return;
    table->undo();
    QCOMPARE(table->getModel()->rowCountRaw(), rows);
    QCOMPARE(table->getModel()->columnCountRaw(), cols);
}

void TestSave::undoneKeySequenceSavesTheFile_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QByteArray>("saved"); // the file after the sequence

    // Keys apart by spaces: ^X is Ctrl+X, Del, Bksp, Esc and Enter are those
    // keys, any other word is typed. Ctrl+A selects the whole table, the
    // display's buffer rows and columns with it, and the typed text shows in
    // every cell on screen, which grows the stored table.
    const QByteArray file("a,b,c,d,e,f,g,h,i,j\n1,2,3,4,5,6,7,8,9,10\n");
    const QByteArray emptied(",,,,,,,,,\n,,,,,,,,,\n");
    // In the cell editor Ctrl+Z and Ctrl+Y take back and redo typing; Escape
    // ends the edit with its text.
    QTest::newRow("delete, type, undo in the editor and in the table")
        << "^A Del abc ^Z ^Y Esc ^Z ^Y ^S ^Z ^S" << emptied;
    QTest::newRow("type into everything, undo, redo, save") << "^A abc Esc ^Z ^Y ^S" << QByteArray();
    QTest::newRow("type, save, undo, save") << "^A abc Enter ^S ^Z ^S" << file;
    QTest::newRow("delete, undo, redo, save") << "^A Del ^Z ^Y ^S" << emptied;
    // Typing taken back in the editor: the edit changes no cell and ends
    // without a command (where Ctrl+Y is no redo in the editor, as on X11,
    // the sequence takes this way).
    QTest::newRow("delete, type, undo in the editor, escape") << "^A Del abc ^Z Esc ^S" << emptied;
    QTest::newRow("delete, type, erase, escape, undo") << "^A Del ab Bksp Bksp Esc ^Z ^S" << file;
    QTest::newRow("type, erase, escape") << "^A ab Bksp Bksp Esc ^S" << QByteArray();
    QTest::newRow("type twice, undo both, save") << "^A abc Esc ^A xy Esc ^Z ^Z ^S" << file;
    QTest::newRow("delete, type, save, undo twice, redo") << "^A Del xy Esc ^S ^Z ^Z ^Y ^S" << emptied;
}

// Whatever an edit of the whole table wrote, undoing every step brings the
// stored table back to its size and cells, and the save writes the file as
// it was read.
void TestSave::undoneKeySequenceSavesTheFile()
{
    QFETCH(QString, keys);
    QFETCH(QByteArray, saved);
    const QByteArray original("a,b,c,d,e,f,g,h,i,j\n1,2,3,4,5,6,7,8,9,10\n");
    const QString file = path(QStringLiteral("a.csv"));
    QVERIFY(writeFile(file, original));
    TableView* table = open(file);
    QVERIFY(table);
    window->resize(900, 600);
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    table->setFocus();
    TableModel* model = table->getModel();
    QCOMPARE(model->rowCountRaw(), 2);
    QCOMPARE(model->columnCountRaw(), 10);
    // The buffer rows and columns are what the fault wrote into the file.
    QVERIFY(model->rowCount() > 2);
    QVERIFY(model->columnCount() > 10);

    // Each key goes where the focus is, as the user's keys do: the first
    // typed key opens the cell editor, and the next ones go into it.
    auto target = [&]() -> QWidget* { return QApplication::focusWidget() ? QApplication::focusWidget() : table; };
    auto press = [&](QString const& key) {
        if (key.size() == 2 && key[0] == u'^')
            QTest::keyClick(target(), char(key[1].toLower().toLatin1()), Qt::ControlModifier);
        else if (key == QStringLiteral("Del"))
            QTest::keyClick(target(), Qt::Key_Delete);
        else if (key == QStringLiteral("Bksp"))
            QTest::keyClick(target(), Qt::Key_Backspace);
        else if (key == QStringLiteral("Esc"))
            QTest::keyClick(target(), Qt::Key_Escape);
        else if (key == QStringLiteral("Enter"))
            QTest::keyClick(target(), Qt::Key_Return);
        else
            for (QChar const c : key)
                QTest::keyClicks(target(), QString(c));
    };
    BoxAnswers boxes;
    for (QString const& key : keys.split(u' '))
        press(key);
    QVERIFY(boxes.texts.isEmpty());
    if (!saved.isEmpty())
        QCOMPARE(readFile(file), saved);

    QUndoStack* stack = table->getUndoStack();
    while (stack->canUndo()) {
        int const index = stack->index();
        press(QStringLiteral("^Z"));
        QCOMPARE(stack->index(), index - 1);
    }
    QCOMPARE(model->rowCountRaw(), 2);
    QCOMPARE(model->columnCountRaw(), 10);
    press(QStringLiteral("^S"));
    QCOMPARE(readFile(file), original);
}

QTEST_MAIN(TestSave)
#include "tst_save.moc"
